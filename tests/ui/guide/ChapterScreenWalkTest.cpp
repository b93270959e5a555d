// The whole chapter as a new player meets it on screen, with the first-session
// guide and the pages' own introductions on as a new game has them: from the
// main menu into a new game, through the first night raid, to the chapter's
// ending page for the thirtieth day (破屋生根). The player taps only what the
// game highlights, in the order the eye meets it:
//  - an introduction's "开始引导", then its coach: the middle of its frame, or
//    its "知道了" when it points at nothing;
//  - the guide's card: the middle of its cut-out, or its "我知道了";
//  - in the story reader its own "继续" or first offered choice, on the ledger
//    page its first action;
//  - an open result or confirm card's button;
//  - the objective's own action (the hub's crisis card, a page's main action);
//  - on a page that holds nothing for the objective, its way home.
// Time runs on the harness's quick frames. A tap the game refuses, or a round
// of taps that changes nothing, fails the walk; so does a screen with nothing
// highlighted on it. One picture every few steps goes to
// <build>/screens/chapter_walk_NNN_*.png.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/ProjectSettings.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ScrollContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/system_popup/SystemScanPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide/GuideOverlay.h"
#include "ui/guide/GuidedAppTest.h"
#include "ui/guide/SystemGuideCoach.h"
#include "ui/guide/SystemGuideManager.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/view_models/home/SurvivalViewModel.h"
#include "ui/view_models/world_hub/WorldHubViewModel.h"

namespace tv::ui::test {
namespace {

constexpr const char* ENDING = "chapter1_roots_taken";

class ChapterScreenWalkTest : public GuidedAppTest {
 protected:
  // Drawn in software at half size: only the pictures are drawn.
  ChapterScreenWalkTest() : GuidedAppTest({540, 960}, ScreenHarness::PORTRAIT) {
    h.app().set_presenting(false);
  }
  void SetUp() override {
    project_settings::set(ScreenHarness::INTROS_SETTING, true);
    GuidedAppTest::SetUp();
  }
  void TearDown() override {
    GuidedAppTest::TearDown();
    project_settings::set(ScreenHarness::INTROS_SETTING, false);
  }

  std::string route() const { return router->current_screen_name(); }
  SystemGuideManager* intros() const {
    return dynamic_cast<SystemGuideManager*>(router->find_child(SystemGuideManager::NODE_NAME));
  }
  static gfx::Control* seen_target(const char* id) {
    auto* c = dynamic_cast<gfx::Control*>(GuideTargetRegistry::widgets().get_target(id));
    return c != nullptr && c->is_visible_in_tree() ? c : nullptr;
  }
  static gfx::Vec2 middle(const gfx::Rect2& r) { return r.pos + r.size * 0.5f; }

  // What the screen highlights now: a point to tap and what it is.
  bool highlighted(gfx::Vec2& at, std::string& what) {
    const auto button = [&](gfx::Control* c, const char* why) {
      if (c == nullptr || !c->is_visible_in_tree()) return false;
      // A player scrolls a page's list to the highlighted button.
      for (Node* up = c->get_parent(); !h.is_seen(c) && up != nullptr; up = up->get_parent())
        if (auto* scroll = dynamic_cast<gfx::ScrollContainer*>(up)) {
          scroll->ensure_control_visible(c);
          h.frames(2);
          break;
        }
      if (!h.is_seen(c)) return false;
      const auto* b = dynamic_cast<const gfx::Button*>(c);
      what = std::string(why) + " " + c->name() + (b != nullptr ? " " + b->text() : "");
      at = middle(c->global_rect());
      return true;
    };
    if (SystemGuideManager* m = intros()) {
      if (SystemScanPopup* p = m->popup(); p != nullptr && p->is_visible_in_tree())
        return button(p->confirm_button(), "intro");
      if (SystemGuideCoach* c = m->coach(); c != nullptr && c->is_visible_in_tree()) {
        if (c->has_target()) {
          at = middle(c->target_rect());
          what = "coach frame";
          return true;
        }
        return button(c->next_button(), "coach");
      }
    }
    // The reader's and the ledger page's own way on: "继续", else the first offered choice (a
    // closed one stays pressable to say why, but is not offered).
    const auto first_offered = [&](const char* why) {
      if (auto* list =
              dynamic_cast<ActionChoiceList*>(router->current_screen()->find_child("ActionChoiceList"))) {
        for (ActionChoiceButton* b : list->buttons())
          if (b->is_visible_in_tree() && !b->disabled() && !b->is_locked()) return button(b, why);
      }
      return false;
    };
    if (route() == "story_cinematic")
      return button(seen_target("story_continue"), "continue") || first_offered("choice");
    if (route() == "chapter_ending") return first_offered("ledger");
    GuideOverlay* o = director() != nullptr ? director()->overlay() : nullptr;
    if (o != nullptr && o->is_visible_in_tree()) {
      if (o->has_active_highlight()) {
        at = middle(o->get_cutout_rect());
        what = "guide frame";
        if (auto* t = dynamic_cast<gfx::Control*>(o->target())) what += " " + t->name();
        return true;
      }
      if (o->next_button()->is_visible_in_tree()) return button(o->next_button(), "guide");
      return false;  // the guide dims the page and points at nothing
    }
    return button(seen_target(guide_ids::RESULT_CARD), "result") ||
           button(seen_target(guide_ids::CONFIRM_CARD), "confirm") ||
           button(seen_target(guide_ids::MAINLINE_ACTION), "objective") ||
           (route() != "world_hub" && button(seen_target(guide_ids::PAGE_BACK), "way home"));
  }

  bool at_the_ending() const {
    GameDataCenter* hub = router->game_data_center();
    const Value& run = dict_ref(hub->state(), "run_state");
    return route() == "chapter_ending" && has(dict_ref(run, "ending_collection"), ENDING);
  }
};

TEST_F(ChapterScreenWalkTest, ANewPlayerFollowsTheHighlightsThroughTheFirstRaidToTheMonthsEnd) {
  ASSERT_TRUE(h.tap_text("开始游戏"));
  ASSERT_TRUE(h.tap_text("档案 1"));
  h.frames(3);
  for (int i = 0; i < 10 && route() == "headphone_hint"; ++i) {
    h.tap_at({540, 960});
    h.advance(0.5);
  }
  GameDataCenter* hub = router->game_data_center();
  ASSERT_NE(hub, nullptr);
  std::string refused;
  int commands = 0;
  hub->command_dispatched.connect([&](const Value& command, const Value& result) {
    ++commands;
    std::printf("[chapter walk]   sent %s -> %s\n", get_string(command, "type").c_str(),
                get_string(result, "title").c_str());
    if (get_bool(result, "blocked"))
      refused =
          get_string(command, "type") + ": " + get_string(result, "title") + " " + get_string(result, "body");
  });
  const auto day = [hub] { return get_int(dict_ref(hub->state(), "calendar_clock"), "absolute_day"); };
  const auto shichen = [hub] { return get_int(dict_ref(hub->state(), "calendar_clock"), "shichen"); };
  bool raided = false;
  int same = 0, idle = 0, commands_then = 0;
  std::string last;
  for (int step = 0; step < 3000 && !at_the_ending(); ++step) {
    gfx::Vec2 at;
    std::string what;
    // A player waits a moment for a page or a card to come up.
    for (int wait = 0; wait < 20 && !highlighted(at, what); ++wait) h.frames(5, 0.1);
    if (!highlighted(at, what)) {
      h.screenshot("chapter_walk_stuck");
      std::string seen;
      for (const std::string& t : h.visible_texts()) seen += t + " | ";
      FAIL() << "nothing highlighted on " << route() << " on day " << day() << " at guide step "
             << director()->current_step_index() << ": " << seen << "\nsummary: "
             << get_value(dict_ref(hub->state(), "chapter1_phase"), "latest_summary").dump().substr(0, 600)
             << "\ncrisis: "
             << get_value(WorldHubViewModel::build(*hub->snapshot_home(),
                                                   SurvivalViewModel::build_home_view(*hub->snapshot_home())),
                          "crisis")
                    .dump()
                    .substr(0, 1500)
             << "\nbar: " <<
          [&] {
            std::string o;
            for (const Value& a : array_ref(*hub->snapshot_home(), "actions"))
              o += get_string(a, "id") + ":" + get_string(a, "state") + " ";
            return o;
          }()
             << "\nplots: " << [&] {
                  std::string o;
                  for (const Value& p : array_ref(dict_ref(*hub->snapshot(), "farm_overview"), "plots"))
                    o += get_string(p, "crop_id") + (get_bool(p, "harvest_ready") ? ":ripe:" : ":") +
                         get_string(p, "water_state") + " ";
                  return o;
                }();
    }
    if (step % 10 == 0 || same > 2) {
      char name[96];
      std::snprintf(name, sizeof name, "chapter_walk_%03d_%s", step, route().c_str());
      h.screenshot(name);
    }
    h.tap_at(at);
    h.frames(5, 0.14);
    ASSERT_EQ(refused, "") << "a highlighted tap was refused: " << what << " on " << route();
    for (const char* refusal : {"暂缓", "暂不能下手", "条件提醒"})
      ASSERT_THAT(h.visible_texts(), ::testing::Not(::testing::Contains(refusal)))
          << what << " on " << route() << " was refused";
    raided = raided || get_bool(dict_ref(hub->state(), "story_flags"), "first_defense_won");
    std::string where = route() + "|" + what + "|" + std::to_string(director()->current_step_index()) + "|" +
                        std::to_string(day()) + "|" + std::to_string(shichen());
    for (const std::string& t : h.visible_texts()) where += "|" + t;
    same = where == last ? same + 1 : 0;
    last = where;
    ASSERT_LT(same, 8) << "the highlighted tap changes nothing: " << what << " on " << route() << " on day "
                       << day() << "\ncrisis: "
                       << get_value(WorldHubViewModel::build(
                                        *hub->snapshot_home(),
                                        SurvivalViewModel::build_home_view(*hub->snapshot_home())),
                                    "crisis")
                              .dump()
                              .substr(0, 2500);
    // Round and round between pages without a command: the highlights lead nowhere.
    idle = commands == commands_then ? idle + 1 : 0;
    commands_then = commands;
    if (idle >= 30) {
      const auto snap = hub->snapshot_home();
      FAIL() << "the highlights go round without sending anything, on " << route() << " on day " << day()
             << "\nobjective: " << dict_ref(*snap, "active_objective").dump()
             << "\nbar: " << get_value(*snap, "actions").dump()
             << "\nraid: " << get_value(*snap, "action_context").dump().substr(0, 3000);
    }
    std::printf("[chapter walk] %d day %lld: %s on %s (guide step %d)\n", step, (long long)day(),
                what.c_str(), route().c_str(), director()->current_step_index());
    std::fflush(stdout);
  }
  h.screenshot("chapter_walk_end");
  EXPECT_TRUE(raided) << "the first raid was met and won on the way";
  EXPECT_TRUE(at_the_ending()) << "on " << route() << " on day " << day();
  EXPECT_THAT(h.visible_texts(), ::testing::Contains(::testing::HasSubstr("破屋生根")));
}

}  // namespace
}  // namespace tv::ui::test
