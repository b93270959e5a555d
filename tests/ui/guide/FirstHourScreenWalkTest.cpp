// The first hour as a new player meets it on screen: from the main menu into a
// new game, through the opening pages, then tapping only what is highlighted —
// the guide's cut-out (or its "我知道了"; over an opened card or dialog the
// cut-out moves to its button), the open result card's button, the crisis
// card's recommended action, and in the story reader its own "继续" or first
// choice. A tap the game refuses, or one that changes nothing, fails the walk. One picture a step goes to
// <build>/screens/first_hour_NN_*.png, and all of them onto one contact sheet,
// first_hour_contact_sheet.png (docs/first_hour.png is a copy).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Image.h"
#include "services/session/GameSession.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide/GuideOverlay.h"
#include "ui/guide/GuidedAppTest.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"

namespace tv::ui::test {
namespace {

class FirstHourScreenWalkTest : public GuidedAppTest {
 protected:
  // The walk is long and drawn in software: its frames put nothing on the
  // window, only its pictures are drawn: the design page at half size (the
  // contact sheet shrinks them further anyway).
  FirstHourScreenWalkTest() : GuidedAppTest({540, 960}, ScreenHarness::PORTRAIT) {
    h.app().set_presenting(false);
  }
  std::string route() const { return router->current_screen_name(); }
  void shot(const std::string& what) {
    char name[96];
    std::snprintf(name, sizeof name, "first_hour_%02d_%s", ++shots, what.c_str());
    const std::string path = h.screenshot(name);
    if (!path.empty()) pictures.push_back(path);
  }
  // Every picture of the walk at 144 × 256, ten to a row.
  std::string contact_sheet() const {
    constexpr int kW = 144, kH = 256, kCols = 10, kGap = 6;
    const int rows = (int(pictures.size()) + kCols - 1) / kCols;
    gfx::Image sheet(kCols * (kW + kGap) + kGap, rows * (kH + kGap) + kGap);
    sheet.fill({26, 20, 15, 255});
    for (size_t i = 0; i < pictures.size(); ++i) {
      auto picture = gfx::Image::load(pictures[i]);
      if (!picture) continue;
      sheet.blit(picture->resized(kW, kH), kGap + int(i % kCols) * (kW + kGap),
                 kGap + int(i / kCols) * (kH + kGap));
    }
    const std::string path =
        pictures.empty() ? ""
                         : pictures[0].substr(0, pictures[0].rfind('/') + 1) + "first_hour_contact_sheet.png";
    return !path.empty() && sheet.save_png(path) ? path : "";
  }
  static gfx::Control* seen_target(const char* id) {
    auto* c = dynamic_cast<gfx::Control*>(GuideTargetRegistry::widgets().get_target(id));
    return c != nullptr && c->is_visible_in_tree() ? c : nullptr;
  }
  // What the screen highlights now, in the order a player's eye meets it.
  gfx::Control* highlighted(std::string& why) const {
    if (route() == "story_cinematic") {
      // The reader's own way on: its continue button, or the first offered choice (a closed one
      // stays pressable to say why, but is not offered).
      if (gfx::Control* c = seen_target("story_continue")) {
        why = "continue";
        return c;
      }
      if (auto* list =
              dynamic_cast<ActionChoiceList*>(router->current_screen()->find_child("ActionChoiceList"))) {
        for (ActionChoiceButton* b : list->buttons()) {
          if (b->is_visible_in_tree() && !b->disabled() && !b->is_locked()) {
            why = "choice";
            return b;
          }
        }
      }
      return nullptr;
    }
    GuideOverlay* o = director() != nullptr ? director()->overlay() : nullptr;
    if (o != nullptr && o->is_visible_in_tree()) {
      if (o->has_active_highlight()) {
        why = "guide";
        return dynamic_cast<gfx::Control*>(o->target());
      }
      if (o->next_button()->is_visible_in_tree()) {
        why = "guide_card";
        return o->next_button();
      }
    }
    if (gfx::Control* c = seen_target("result_popup_card")) {
      why = "result";
      return c;
    }
    // The objective's own action: the hub's crisis card, a page's "当前主线行动".
    if (gfx::Control* c = seen_target(guide_ids::MAINLINE_ACTION)) {
      why = "objective";
      return c;
    }
    return nullptr;
  }
  static Value guide_steps() {
    const auto text = files::read_text(GuideDirector::DEFAULT_GUIDE_PATH);
    const auto parsed = text ? parse_json(*text) : std::nullopt;
    return parsed ? *parsed : Value::object();
  }
  // The hint page asks for a press anywhere.
  void past_the_hint_page() {
    for (int i = 0; i < 10 && route() == "headphone_hint"; ++i) {
      h.tap_at({540, 960});
      h.advance(0.5);
    }
  }

  int shots = 0;
  std::vector<std::string> pictures;
};

TEST_F(FirstHourScreenWalkTest, ANewPlayerIsLedFromTheMenuByWhatIsHighlighted) {
  shot("main_menu");
  ASSERT_TRUE(h.tap_text("开始游戏"));
  shot("slots");
  ASSERT_TRUE(h.tap_text("档案 1"));
  h.frames(3);
  shot("headphone_hint");
  past_the_hint_page();
  GameDataCenter* hub = router->game_data_center();
  int refused = 0;
  std::string refused_title;
  int commands = 0;
  hub->command_dispatched.connect([&](const Value& command, const Value& result) {
    ++commands;
    std::printf("[walk] command %s -> %s (energy %lld, day %lld)\n", get_string(command, "type").c_str(),
                get_string(result, "title").c_str(), (long long)get_int(hub->state(), "energy"),
                (long long)get_int(dict_ref(hub->state(), "calendar_clock"), "absolute_day"));
    if (get_bool(result, "blocked")) ++refused, refused_title = get_string(result, "title");
  });

  // Where the walk ends: the guide's last step, the night raid's preparation,
  // once the wall stands (on the fifteenth day, the wall's own).
  constexpr const char* kGoalTitle = "夜防布置";
  const Value guide = guide_steps();
  int kGoalStep = -1;
  for (size_t i = 0; i < array_ref(guide, "steps").size(); ++i)
    if (get_string(array_ref(guide, "steps")[i], "title") == kGoalTitle) kGoalStep = int(i);
  ASSERT_GT(kGoalStep, 0);
  int reached = 0;
  int stuck = 0, since_progress = 0;
  int64_t last_day = 0;
  std::string last_where;
  for (int step = 0; step < 400 && reached < kGoalStep; ++step) {
    std::string why;
    gfx::Control* pick = highlighted(why);
    const int guide_step = director()->current_step_index();
    shot(route() + "_" + why);
    ASSERT_NE(pick, nullptr) << "nothing highlighted on " << route() << " at guide step " << guide_step;
    const auto* pick_button = dynamic_cast<const gfx::Button*>(pick);
    const std::string picked = pick->name() + (pick_button != nullptr ? " " + pick_button->text() : "");
    ASSERT_TRUE(h.tap(pick)) << why << " on " << route();
    h.frames(5, 0.14);  // 0.7 s of play, in few frames
    ASSERT_EQ(refused, 0) << "a highlighted tap was refused: " << refused_title;
    // A refusal the screen explains without sending the command wears one of
    // these: the result card's badge, the farm card's, the warning toast's title.
    for (const char* refusal : {"暂缓", "暂不能下手", "条件提醒"})
      ASSERT_THAT(h.visible_texts(), ::testing::Not(::testing::Contains(refusal)))
          << why << " (" << picked << ") on " << route() << " was refused";
    // On: the guide's next step, or a new day (the wall waits for its days).
    const int64_t day = get_int(dict_ref(hub->state(), "calendar_clock"), "absolute_day");
    since_progress = director()->current_step_index() > reached || day > last_day ? 0 : since_progress + 1;
    last_day = day;
    reached = std::max(reached, director()->current_step_index());
    ASSERT_LT(since_progress, 40)
        << "the highlighted taps go round without the guide or the days moving on, at step " << reached
        << " on " << route();
    std::string where = route() + "|" + why + "|" + std::to_string(director()->current_step_index()) + "|" +
                        std::to_string(commands);
    for (const std::string& t : h.visible_texts()) where += "|" + t;
    stuck = where == last_where ? stuck + 1 : 0;
    last_where = where;
    ASSERT_LT(stuck, 8) << "the highlighted tap changes nothing: " << why << " on " << route()
                        << " at guide step " << director()->current_step_index();
    std::printf("[walk] step %d: %s (%s), now on %s, guide step %d\n", step, why.c_str(), picked.c_str(),
                route().c_str(), director()->current_step_index());
    std::fflush(stdout);
    if (director()->completed()) break;
  }
  shot(route() + "_end");
  EXPECT_GE(reached, kGoalStep);
  EXPECT_NE(contact_sheet(), "");
}

}  // namespace
}  // namespace tv::ui::test
