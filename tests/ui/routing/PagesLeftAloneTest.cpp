// Every route of a new game left alone, as `tolvash --route NAME` opens it
// (the first-session guide and the screens' intros on, as a player meets
// them), through the game's own loop on the stepped clock: a page where
// nothing moves runs no frames but its timers' and draws none; a page with a
// small moving effect mends only the boxes it moves in, at the rate the
// effect asked for; an intro that opens by itself does so on its timer.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/WorkerPool.h"
#include "engine/gfx/TextureCache.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/MenuParticleField.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide/SystemGuideManager.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/AppServices.h"
#include "ui/routing/RouteTable.h"
#include "ui/screens/menu/MainMenuScreen.h"

namespace tv::ui::test {
namespace {

using IdleRun = ScreenHarness::IdleRun;

// How a page rests.
enum class Rest {
  Still,  // nothing moves: no frame drawn, frames run for its timers alone
  Mends,  // a small effect moves: every frame mended in small boxes, at the effect's own rate
};

constexpr double kSettle = 8.0;  // the opening, an intro's start, a hint that moves on
constexpr double kWatch = 10.0;
// A mended frame redraws no more of the window than this: an intro card's
// embers are scattered over its 700 x 860 px, each mended in its own box.
constexpr double kSmallShare = 0.10;
// Embers and motes drift at this rate at most: a player cannot tell it from
// the display's, and it costs a third of it.
constexpr double kDriftRate = 20;
// The menu's motes burst three times as fast through each cross-fade, at the
// same rate, and all 120 of them show, over the whole page.
constexpr double kBurstShare = 0.15;

std::string told(const IdleRun& r) {
  return std::to_string(r.frames_run) + " run, " + std::to_string(r.frames_drawn) + " drawn (" +
         std::to_string(r.drawn_whole) + " whole, the largest " + std::to_string(r.largest_share) +
         " of the window)";
}

void expect_rest(Rest rest, const IdleRun& r, double seconds, double rate = kDriftRate,
                 double share = kSmallShare) {
  switch (rest) {
    case Rest::Still:
      EXPECT_EQ(r.frames_drawn, 0u) << told(r);
      EXPECT_LE(double(r.frames_run), seconds)
          << "a still page runs frames for its timers alone; " << told(r);
      break;
    case Rest::Mends:
      EXPECT_GT(r.frames_drawn, 0u) << "its effect moves";
      EXPECT_EQ(r.drawn_whole, 0u) << told(r);
      EXPECT_LE(r.largest_share, share) << told(r);
      EXPECT_LE(double(r.frames_run), seconds * rate + 2)
          << "embers ask for their own rate, not the display's; " << told(r);
      break;
  }
}

class PagesLeftAloneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    project_settings::set(ScreenHarness::GUIDE_SETTING, true);
    project_settings::set(ScreenHarness::INTROS_SETTING, true);
    RouteScreens::register_all();
  }
  void TearDown() override {
    project_settings::set(ScreenHarness::GUIDE_SETTING, false);
    project_settings::set(ScreenHarness::INTROS_SETTING, false);
  }

  // A new game's app, opening `route` after the main menu as the game's command line does.
  void open(const std::string& route) {
    gfx::Tween::kill_all();
    for (Node* child : h.viewport().get_children()) h.viewport().remove_child(child);
    for (Node* child : h.tree().root()->get_children())
      if (child != &h.viewport()) h.tree().root()->remove_child(child);
    h.tree().deferred_queue().clear();
    for (const auto& entry : std::filesystem::directory_iterator(h.user_dir().path()))
      std::filesystem::remove_all(entry.path());  // nothing saved by the last game
    h.install_services();
    AppServices::mount(h.tree());
    auto router = std::make_unique<AppRouter>();
    router->set_initial_route(route);
    router_ = h.mount(std::move(router));
  }

  // Lets the page settle on the stepped clock, and the work it left on other
  // threads (pictures and screens loading, in real time) come in before it is
  // watched: the stepped clock would run frames for it as fast as it can.
  void settle() {
    h.idle(kSettle);
    for (int i = 0; i < 2000; ++i) {
      if (gfx::TextureCache::shared().pending() == 0 && h.tree().worker_pool().pending_count() == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      h.frame();
    }
    h.idle(1.0);
  }

  ScreenHarness h;
  AppRouter* router_ = nullptr;
};

TEST_F(PagesLeftAloneTest, EveryRouteOfANewGameRestsAsWhatMovesOnItAsks) {
  // The routes whose page moves at rest, and why; every other page is still.
  struct Moves {
    Rest rest;
    double rate = kDriftRate;
    double share = kSmallShare;
  };
  const std::map<std::string, Moves> moving = {
      // The slideshow cross-fades without end, but its pictures are not
      // packaged: what moves is its motes, through the cross-fade's burst too.
      {"main_menu", {Rest::Mends, kDriftRate, kBurstShare}},
      // The first visit's intro: the scan card's embers rise and its button pulses.
      {"farm_field", {Rest::Mends}},
      {"grain_market", {Rest::Mends}},
      {"role_book", {Rest::Mends}},
      {"inventory", {Rest::Mends}},
      {"cooking", {Rest::Mends}},
      {"defense_event", {Rest::Mends}},
  };
  std::vector<std::string> routes = RouteTable::route_names();
  routes.push_back("village_home");
  for (const std::string& route : routes) {
    SCOPED_TRACE(route);
    open(route);
    settle();
    const auto it = moving.find(route);
    const Moves m = it == moving.end() ? Moves{Rest::Still} : it->second;
    expect_rest(m.rest, h.idle(kWatch), kWatch, m.rate, m.share);
  }
}

TEST_F(PagesLeftAloneTest, TheHubRestsUntilItsIntroOpensOnItsTimerAboveTheGuide) {
  open("world_hub");
  settle();
  ASSERT_EQ(router_->current_screen_name(), "world_hub");
  ASSERT_NE(GuideDirector::find(router_), nullptr);
  ASSERT_TRUE(GuideDirector::find(router_)->running()) << "the first-session guide's card is up";
  SystemGuideManager* intros = router_->system_guide_manager();
  ASSERT_EQ(intros->pending_route(), "world_hub") << "the hub's intro waits for the guide";

  // Until the intro's wait runs out the hub is a still picture; the loop sleeps until then.
  const double before = double(SystemGuideManager::PENDING_TIMEOUT_MS) / 1000.0 - kSettle - 4.0;
  expect_rest(Rest::Still, h.idle(before), before);
  EXPECT_EQ(intros->popup(), nullptr);

  h.idle(6.0);  // the wait runs out, the card opens
  ASSERT_NE(intros->popup(), nullptr) << "the intro opened over the guide when its wait ran out";
  expect_rest(Rest::Mends, h.idle(kWatch), kWatch);

  // Its embers and pulse stop with it: begun and skipped, the hub under the guide is still again.
  ASSERT_TRUE(h.tap_text(SystemGuideManager::CONFIRM_TEXT));
  h.idle(2.0);
  ASSERT_TRUE(h.tap_text("跳过引导"));
  settle();
  EXPECT_EQ(intros->popup(), nullptr);
  EXPECT_EQ(intros->coach(), nullptr);
  expect_rest(Rest::Still, h.idle(kWatch), kWatch);
}

TEST_F(PagesLeftAloneTest, TheMenuMendsItsMotesAtTheirOwnPaceThroughACycle) {
  // A cycle of the slideshow: 5 s on one picture, 3 s of cross-fade. The slow
  // zoom, the motes, the cross-fade and the motes' burst all ask for the drift
  // rate, and share its ticks: the loop wakes once a tick for all of them, not
  // at the display's rate nor at a faster one through the cross-fade.
  // Every frame is mended in the motes' boxes, the burst's too.
  open("main_menu");
  settle();
  ASSERT_EQ(router_->current_screen_name(), "main_menu");
  constexpr double kCycle = 8.0, kFade = 3.0;
  const IdleRun r = h.idle(kCycle);
  const gfx::App::FrameTally& tally = h.app().frame_tally();
  const double mean_share = tally.changed > 0 ? tally.shares / double(tally.changed) : 0;
  EXPECT_LE(double(r.frames_run), kCycle * kDriftRate + 4) << told(r);
  EXPECT_GE(double(r.frames_run), kFade * kDriftRate) << "the cross-fade is drawn through; " << told(r);
  EXPECT_EQ(r.drawn_whole, 0u) << told(r);
  EXPECT_LE(r.largest_share, kBurstShare) << told(r);
  // Each mote in its own box, not in unions that take in the page between them.
  EXPECT_LE(mean_share, 0.05) << told(r);

  // What a software rasteriser shades for the motes each frame: a mote's
  // halos and core are one quad, no larger than the pixels its discs can
  // change, not a quad for every disc over it.
  auto* menu = dynamic_cast<MainMenuScreen*>(router_->current_screen());
  ASSERT_NE(menu, nullptr);
  const MenuParticleField* field = menu->particle_field();
  const gfx::DrawList& list = h.app().build_draw_list();
  const auto drawn = std::find_if(list.watched.begin(), list.watched.end(),
                                  [&](const gfx::DrawList::Drawn& d) { return d.by == field; });
  ASSERT_NE(drawn, list.watched.end());
  size_t shown = 0;
  for (size_t i = 0; i < field->particles().size(); ++i) shown += field->drawn_alpha(i) > 0;
  double area = 0;
  for (uint32_t k = drawn->first_index; k + 3 <= drawn->end_index; k += 3) {
    const gfx::Vec2 a = list.vertices[list.indices[k]].pos, b = list.vertices[list.indices[k + 1]].pos,
                    c = list.vertices[list.indices[k + 2]].pos;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  const double page = double(h.viewport().viewport_size().x) * h.viewport().viewport_size().y;
  EXPECT_EQ(drawn->end_index - drawn->first_index, 6 * shown) << "a quad a mote";
  EXPECT_LE(area / page, 0.04) << shown << " motes shaded over " << area / page << " of the page";
}

}  // namespace
}  // namespace tv::ui::test
