// The objective view from real snapshots, its fallbacks to the quest entries and
// the pending household event, and the filling rules over a table of payloads.

#include <gtest/gtest.h>

#include <string>

#include "../ViewModelGames.h"
#include "ui/view_models/objective/ActiveObjectiveViewModel.h"

namespace tv {
namespace {

using VM = ActiveObjectiveViewModel;

// A real home snapshot with its objective replaced by `payload`.
Value with_objective(const Value& payload) {
  // Only the active_objective key is replaced, so the rest of the snapshot is what a first-day
  // game gives, and the view is built from the same mix of keys as in play.
  Value snapshot = games::first_day().home;
  snapshot["active_objective"] = payload;
  return snapshot;
}

// Each row pairs a played scene with the button its objective should turn into. All three share
// the label 当前主线, while text, route and action change with the story: the new game opens the story
// cinematic, and the two later scenes lead back to the village home.
TEST(ActiveObjectiveViewModelTest, RealObjectivesBecomeButtons) {
  struct Row {
    const games::Scene& scene;
    const char* type_label;
    const char* cta_text;
    const char* route;
    const char* action_id;
  };
  const Row rows[] = {
      {games::new_game(), "当前主线", "翻开主线", "story_cinematic", "read_mainline_story"},
      {games::first_day(), "当前主线", "荒滩挖根", "village_home", "daily_food_plan"},
      {games::month_event(), "当前主线", "回家处理", "village_home", "daily_food_plan"},
  };
  for (const Row& row : rows) {
    // Puts the scene's name into any failure message of this pass, since the expectations below
    // are the same lines for every row.
    SCOPED_TRACE(row.scene.name);
    const Value view = VM::build_active_objective_view(row.scene.home);
    EXPECT_EQ(view["type_label"], row.type_label);
    EXPECT_EQ(view["cta_text"], row.cta_text);
    EXPECT_EQ(view["target_route"], row.route);
    EXPECT_EQ(view["target_action_id"], row.action_id);
    // The action id stands both at the top level and inside cta. The two have to agree, or a
    // button reading one would do something else than a button reading the other.
    EXPECT_EQ(view["cta"]["action_id"], row.action_id);
    // Only the types are checked here, because the contents depend on the scene. The filling rules
    // below check exact contents.
    EXPECT_TRUE(view["params"].is_object());
    EXPECT_TRUE(view["checklist"].is_array());
    // Keys the view does not fill pass through.
    EXPECT_EQ(view["beat_id"], row.scene.home["active_objective"]["beat_id"]);
  }
}

// Takes one snapshot through the order of fallbacks. With no objective of its own the pending
// event is shown; once a main quest entry is added, the quest is shown although the event is still
// there.
TEST(ActiveObjectiveViewModelTest, OlderSnapshotsFallBackToQuestsThenTheEvent) {
  // The refugees at the gate, with no objective of the snapshot's own.
  Value snapshot = games::month_event().home;
  // The key is removed, not set to an empty object, so this is the case of a snapshot that never
  // had one.
  snapshot.erase("active_objective");
  const Value event_view = VM::build_active_objective_view(snapshot);
  EXPECT_EQ(event_view["source"], "interruption");
  EXPECT_EQ(event_view["type_label"], "当日急报");
  EXPECT_EQ(event_view["cta_text"], "前往抉择");
  EXPECT_EQ(event_view["target_route"], "village_home");
  // Title and description are compared with the event inside the snapshot, not with literals, so a
  // change to the event's wording does not break the test. The labels above are the view's own
  // texts and are spelled out.
  EXPECT_EQ(event_view["title"], snapshot["chapter1_phase"]["pending_event"]["title"]);
  EXPECT_EQ(event_view["description"], snapshot["chapter1_phase"]["pending_event"]["body"]);
  EXPECT_EQ(event_view["progress_text"], "待你当场决断");

  // A main quest entry wins over the event; without the legacy road there is nothing.
  snapshot["quest_state"]["active_main"] = Value{
      {"id", "find_roots"}, {"title", "寻一把草根"}, {"quest_type", "main"}, {"target_route", "inventory"}};
  // The quest entry gives no button text, so 前往仓库 has to come from its inventory route, as in the
  // first row of the filling rules.
  const Value quest_view = VM::build_active_objective_view(snapshot);
  EXPECT_EQ(quest_view["id"], "find_roots");
  EXPECT_EQ(quest_view["cta_text"], "前往仓库");
  // The last argument switches the fallbacks off. The snapshot still holds both a main quest and
  // an event, so an empty object shows that neither was consulted.
  EXPECT_EQ(VM::build_objective_view(snapshot, "active_objective", "当前急务", "处理急务", false),
            Value::object());
  // The main quest entry added above must not stand in for a tracked side objective, even with the
  // last argument left at its default.
  EXPECT_EQ(VM::build_objective_view(snapshot, "tracked_side_objective", "追踪支线", "前往处理"),
            Value::object());
}

TEST(ActiveObjectiveViewModelTest, FillingRules) {
  // A row looks at one key of the view, so a failure points to one rule.
  struct Row {
    const char* name;
    const char* payload;
    const char* key;
    // Held as a Value because a row may expect a string, an object or an array.
    Value expected;
  };
  // Empty is not treated alike for every key. A present empty cta_text is kept, but an empty
  // target_action_id gives way to the call's action_id and an empty description to a non-empty
  // blocked_reason. In the checklist row four items become three: the bare string is dropped, the
  // completed item without counts becomes 1 of 1, 担水 stays 3 of 5, and 生火 with target 0 is raised
  // to 0 of 1 and stays open.
  const Row rows[] = {
      {"a known route names the button", R"({"target_route":"inventory"})", "cta_text", "前往仓库"},
      {"and the call to action", R"({"target_route":"inventory"})", "cta",
       Value{{"title", "前往仓库"},
             {"target_route", "inventory"},
             {"action_id", ""},
             {"focus_id", ""},
             {"params", Value::object()}}},
      {"another route takes the fallback", R"({"target_route":"quest_journal"})", "cta_text", "处理急务"},
      {"a present empty button text stays empty", R"({"target_route":"quest_journal","cta_text":""})",
       "cta_text", ""},
      {"the call to action's id is the target",
       R"({"target_action_id":"","cta":{"action_id":"read_mainline_choice"}})", "target_action_id",
       "read_mainline_choice"},
      {"the call to action's route is the route", R"({"cta":{"title":"去看看","target_route":"market"}})",
       "target_route", "market"},
      {"the call to action's params", R"({"cta":{"title":"去","params":{"tab":"side"}}})", "params",
       Value{{"tab", "side"}}},
      {"a blocked reason stands in for the description",
       R"({"description":"","blocked_reason":"还缺两把柴"})", "description", "还缺两把柴"},
      {"no reason leaves the description empty", R"({"description":"","blocked_reason":""})", "description",
       ""},
      {"village matters", R"({"scope":"village","source":"mainline"})", "type_label", "村庄要务"},
      {"side quests whatever the scope", R"({"scope":"village","source":"side"})", "type_label", "支线任务"},
      {"interruptions", R"({"source":"interruption"})", "type_label", "当日急报"},
      {"the fallback label", R"({"source":"mainline"})", "type_label", "当前急务"},
      {"a label of its own", R"({"source":"side","type_label":"追踪支线"})", "type_label", "追踪支线"},
      {"a checklist from the objective's items",
       R"({"objective":{"items":[{"text":"挖三把草根","completed":true},"skip",{"id":"w","name":"担水","current":3,"target":5},{"name":"生火","target":0}]}})",
       "checklist",
       Value::array({Value{{"id", "挖三把草根"},
                           {"name", "挖三把草根"},
                           {"text", "挖三把草根"},
                           {"current", 1},
                           {"target", 1},
                           {"completed", true}},
                     Value{{"id", "w"},
                           {"name", "担水"},
                           {"text", "担水"},
                           {"current", 3},
                           {"target", 5},
                           {"completed", false}},
                     Value{{"id", "生火"},
                           {"name", "生火"},
                           {"text", "生火"},
                           {"current", 0},
                           {"target", 1},
                           {"completed", false}}})},
      {"a checklist of its own stays", R"({"checklist":[{"id":"x"}],"objective":{"items":[{"name":"y"}]}})",
       "checklist", Value::array({Value{{"id", "x"}}})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The parse result is dereferenced at once, so every payload in the table has to be valid
    // JSON.
    Value payload = *parse_json(row.payload);
    // Every payload gets the same title here, so the rows need to state only the keys their rule
    // is about.
    payload["title"] = "示例";
    const Value view = VM::build_active_objective_view(with_objective(payload));
    EXPECT_EQ(view[row.key], row.expected);
  }
}

}  // namespace
}  // namespace tv
