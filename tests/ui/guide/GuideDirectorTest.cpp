// The first-session guide without a display: a sample guide walked by each
// kind of wait, its progress kept in the save, a new game taken over, a save
// without progress of its own opened where the game stands, and a missing
// guide file.

#include "ui/guide/GuideDirector.h"

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Button.h"
#include "services/session/GameSession.h"
#include "support/PlayedGame.h"
#include "ui/components/farm/FarmPlotButton.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/TempUserDir.h"
#include "ui/routing/GuideWidgetHooks.h"

namespace tv::ui {
namespace {

Value step(const char* title, Value wait = nullptr, const char* target = "") {
  Value s{{"title", title}, {"body", "……"}};
  if (!wait.is_null()) s["wait"] = std::move(wait);
  if (*target != '\0') s["target_id"] = target;
  return s;
}

const Value& sample_guide() {
  static const Value guide{
      {"id", "chapter1_first_session"},
      {"steps",
       Value::array({
           step("read"),
           step("plot 3", {{"type", "command"}, {"command_type", "farm.select_plot"}, {"plot_id", 3}}),
           step("button", {{"type", "target_click"}}, "hub_crisis_action"),
           step("plot tap", {{"type", "target_click"}}, "farm_plot_2"),
           step("flag", {{"type", "flag_set"}, {"flag", "guide_test_flag"}}),
           step("route", {{"type", "route"}, {"route", "farm_field"}}),
           step("day", {{"type", "day_reached"}, {"min_day", 2}}),
           step("last"),
       })}};
  return guide;
}

class GuideDirectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_guide_widget_hooks();  // as the app shell does: plots tell the guide of their taps
    project_settings::set(GuideDirector::AUTO_START_SETTING, true);
    ASSERT_TRUE(files::write_text("user://guide.json", sample_guide().dump()));
    mount_session();
    mount_director();
  }
  void TearDown() override { GuideTargetRegistry::widgets().clear(); }

  void mount_session() { session = tree.root()->add_child(std::make_unique<GameSession>()); }
  void mount_director(const std::string& path = "user://guide.json") {
    auto d = std::make_unique<GuideDirector>();
    d->guide_path = path;
    director = tree.root()->add_child(std::move(d));
  }
  void frame() { tree.process_frame(1.0 / 60.0); }
  GameDataCenter* hub() { return session->center(); }
  Value dispatch(const Value& command) {
    Value r = hub()->dispatch(command);
    frame();
    return r;
  }
  std::string title() const { return get_string(director->shown_step(), "title"); }
  Value saved() { return session->guide_state(); }

  test::TempUserDir user;
  SceneTree tree;
  GameSession* session = nullptr;
  GuideDirector* director = nullptr;
};

TEST_F(GuideDirectorTest, ASampleGuideAdvancesByEachWaitAndOnlyByItsOwnEvent) {
  director->on_route_changed("world_hub");  // the guide starts on the hub
  ASSERT_TRUE(director->running());
  EXPECT_EQ(title(), "read");
  director->advance_step();

  // A command step: a blocked one of the type, or another plot, does not count.
  director->on_command_dispatched(Value{{"type", "farm.select_plot"}, {"plot_id", 3}},
                                  Value{{"blocked", true}});
  director->on_command_dispatched(Value{{"type", "farm.select_plot"}, {"plot_id", 4}}, Value::object());
  EXPECT_EQ(title(), "plot 3");
  dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", "3"}});  // ids compare as text
  EXPECT_EQ(title(), "button");

  // A click on a button target advances after the button's own reaction.
  auto* button = tree.root()->add_child(std::make_unique<gfx::Button>("翻开主线"));
  GuideTargetRegistry::widgets().register_target("hub_crisis_action", button);
  frame();  // the director meets its target
  button->pressed.emit();
  EXPECT_EQ(title(), "button");
  frame();
  EXPECT_EQ(title(), "plot tap");

  // A plot widget has no pressed signal; its tap still completes the step.
  auto* plot = tree.root()->add_child(std::make_unique<FarmPlotButton>());
  plot->setup(Value{{"id", 2}});
  GuideTargetRegistry::widgets().register_target("farm_plot_2", plot);
  frame();
  plot->plot_clicked.emit(2);
  frame();
  EXPECT_EQ(title(), "flag");

  // The result the hub announces carries no effects: a flag set shows in the state.
  dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", 1}});
  EXPECT_EQ(title(), "flag");
  const_cast<Value&>(hub()->state())["story_flags"]["guide_test_flag"] = true;
  dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", 1}});
  EXPECT_EQ(title(), "route");

  director->on_route_changed("inventory");
  EXPECT_EQ(title(), "route");
  director->on_route_changed("farm_field");
  EXPECT_EQ(title(), "day");

  dispatch(Value{{"type", "mainline.consume_story"}});  // the rest opens once the waking story is read
  for (int i = 0; i < 14 && get_int(*hub()->snapshot(), "day") < 2; ++i)
    dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  EXPECT_EQ(title(), "last");

  director->advance_step();
  EXPECT_TRUE(director->completed());
  EXPECT_FALSE(director->running());
  EXPECT_EQ(saved(), (Value{{"guide_id", "chapter1_first_session"},
                            {"current_step", 8},
                            {"completed", true},
                            {"skipped", false},
                            {"rewatch", false}}));
  director->on_route_changed("world_hub");
  EXPECT_FALSE(director->running()) << "a finished guide stays closed";
}

TEST_F(GuideDirectorTest, ProgressSurvivesASaveAndReloadAndAClickStepWithoutItsTargetOffersTheButton) {
  director->on_route_changed("world_hub");
  director->advance_step();
  dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", 3}});
  ASSERT_EQ(director->current_step_index(), 2);
  // The click step's target is not on screen: the card asks for "我知道了" instead.
  EXPECT_FALSE(director->shown_step().contains("wait"));
  EXPECT_FALSE(director->shown_step().contains("target_id"));
  ASSERT_TRUE(session->persist_current());

  // A new process: the session reads the slot back, the guide resumes where it was.
  tree.root()->remove_child(director);
  tree.root()->remove_child(session);
  mount_session();
  mount_director();
  EXPECT_EQ(get_int(saved(), "current_step"), 2);
  director->on_route_changed("world_hub");
  EXPECT_TRUE(director->running());
  EXPECT_EQ(title(), "button");

  // Saved progress of another guide, or past the end, is read as such.
  session->update_guide_state(Value{{"guide_id", "chapter1_first_session"}, {"current_step", 99}});
  director->start_guide(true);
  EXPECT_EQ(title(), "last");
  session->update_guide_state(Value{{"guide_id", "other_guide"}, {"current_step", 5}});
  director->start_guide(true);
  EXPECT_EQ(title(), "read");
  director->rewatch_guide();
  EXPECT_TRUE(get_bool(saved(), "rewatch"));
  director->advance_step();
  EXPECT_FALSE(get_bool(saved(), "rewatch"));
  director->skip_guide();
  EXPECT_TRUE(get_bool(saved(), "skipped"));
  EXPECT_TRUE(get_bool(saved(), "completed"));
}

TEST_F(GuideDirectorTest, ANewGameIsNotDrivenByTheOldHubNorGivenItsProgress) {
  director->on_route_changed("world_hub");
  director->advance_step();
  dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", 3}});
  ASSERT_EQ(director->current_step_index(), 2);
  GameDataCenter* fresh = session->reset_chapter1();
  ASSERT_EQ(director->hub(), fresh);
  EXPECT_FALSE(director->running()) << "the new game starts its own guide on the hub";
  EXPECT_EQ(get_int(saved(), "current_step"), 0);
  director->on_route_changed("world_hub");
  EXPECT_EQ(title(), "read");
  director->advance_step();
  EXPECT_EQ(get_int(saved(), "current_step"), 1);
  dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", 3}});
  EXPECT_EQ(get_int(saved(), "current_step"), 2) << "the new hub's commands drive it";
}

TEST_F(GuideDirectorTest, ASaveWithoutProgressOfItsOwnOpensAtTheStepTheGameStandsAt) {
  struct Case {
    const char* name;
    Value flags;       // the story flags the save holds
    int64_t day;       // its day
    Value progress;    // its guide section
    std::string step;  // the step shown ("" when the guide is done)
  };
  const Value untouched{{"guide_id", "chapter1_first_session"}, {"current_step", 0}};
  const Case cases[] = {
      {"a new game", Value::object(), 1, untouched, "read"},
      {"past the flag", Value{{"guide_test_flag", true}}, 1, untouched, "route"},
      {"past the flag and the day", Value{{"guide_test_flag", true}}, 2, untouched, "last"},
      {"written progress is kept", Value{{"guide_test_flag", true}}, 2,
       Value{{"guide_id", "chapter1_first_session"}, {"current_step", 1}}, "plot 3"},
      {"a rewatch starts at the top", Value{{"guide_test_flag", true}}, 2,
       Value{{"guide_id", "chapter1_first_session"}, {"current_step", 0}, {"rewatch", true}}, "read"},
  };
  for (const Case& c : cases) {
    Value state = hub()->state();
    state["story_flags"] = c.flags;
    state["calendar_clock"]["absolute_day"] = c.day;
    state["day"] = c.day;
    state["guide_state"] = c.progress;
    hub()->replace_state(std::move(state));
    director->start_guide(false);
    EXPECT_TRUE(director->running()) << c.name;
    EXPECT_EQ(title(), c.step) << c.name;
    EXPECT_EQ(get_int(saved(), "current_step"), director->current_step_index()) << c.name;
  }

  // A game past the last step of a guide has it done, with nothing shown.
  const Value two_steps{
      {"id", "chapter1_first_session"},
      {"steps", Value::array({step("read"), step("day", {{"type", "day_reached"}, {"min_day", 2}})})}};
  ASSERT_TRUE(files::write_text("user://short_guide.json", two_steps.dump()));
  tree.root()->remove_child(director);
  mount_director("user://short_guide.json");
  Value state = hub()->state();
  state["calendar_clock"]["absolute_day"] = 3;
  state["day"] = 3;
  state["guide_state"] = untouched;
  hub()->replace_state(std::move(state));
  director->start_guide(false);
  EXPECT_FALSE(director->running());
  EXPECT_TRUE(get_bool(saved(), "completed"));
  EXPECT_FALSE(get_bool(saved(), "skipped"));
}

TEST_F(GuideDirectorTest, ThePlayedTenthDaysSaveDoesNotOpenOnTheFirstMorning) {
  tree.root()->remove_child(director);
  mount_director(GuideDirector::DEFAULT_GUIDE_PATH);
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto played = GameDataCenter::new_chapter1(play::play_options());
  // Played by commands alone, as the runner plays a save: its guide section is a new game's.
  const play::PlayedMoment day10 = play::play_moments(*played, {{"day10", 10}}).front();
  ASSERT_EQ(get_int(dict_ref(day10.state, "guide_state"), "current_step", -1), 0);
  hub()->replace_state(day10.state);
  director->on_route_changed("world_hub");
  ASSERT_TRUE(director->running());
  EXPECT_GT(director->current_step_index(), 0);
  EXPECT_EQ(get_string(director->shown_step(), "body").find("冷灶"), std::string::npos)
      << "a lit stove and 202 jin of grain, and the guide spoke of a cold one";
}

TEST_F(GuideDirectorTest, AMissingGuideFileEndsTheGuideSoNothingWaitsForIt) {
  tree.root()->remove_child(director);
  mount_director("user://no_such_guide.json");
  director->on_route_changed("world_hub");
  EXPECT_FALSE(director->running());
  EXPECT_FALSE(get_bool(saved(), "completed")) << "nothing is written over the save";
}

}  // namespace
}  // namespace tv::ui
