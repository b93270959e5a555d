// The banner's one active objective (mainline, quest, event, raid) and the
// tracked side quest payload, including the call's match against the bar.

#include "ui/gameplay/objective/ActiveObjectiveResolver.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Parses a JSON literal into a Value. The text must be valid JSON, because the parse result is
// dereferenced with no check.
Value J(const char* text) { return *parse_json(text); }

// One const resolver serves all the tests in this file. Each call gets its state, quests, context,
// mainline and bar as arguments, so a test sets up its whole case in the call itself.
const ActiveObjectiveResolver resolver;

// Two quests in one payload: a main quest and a village side quest with the id "side_x". The main
// quest's call carries the action id "plant_go", which some tests repeat as a bar card id to
// exercise the match, and its objective id "o1" shows when quest data reaches a mainline payload.
const char* MAIN_QUEST =
    R"({"active_main":{"id":"plant","quest_type":"main","scope":"home","title":"种下红薯",
  "description":"把薯苗种进荒地","progress_text":"0/1","current_objective_id":"o1",
  "objective":{"done":0,"total":1,"items":[{"id":"o1","text":"种薯","completed":false,"current":0,"target":1}]},
  "cta":{"action_id":"plant_go","title":"前往后山","target_route":"farm_field"}},
  "active_village":{"id":"side_x","quest_type":"side","title":"支线"}})";

// A mainline in its choice phase wins over both an open quest and a bar card that would match that
// quest's call. Title and quest id come from the mainline value; the quest still supplies the
// current objective id, since the mainline has none.
TEST(ActiveObjectiveResolverTest, MainlineChoiceOverridesQuestAndBar) {
  // The beat id and the choice script id given here must come back inside the call's params, as
  // beat_id and script_id, next to the mainline_choice flag.
  const Value mainline = J(R"({"active_beat_id":"beat_first_meal","phase":"choice_active",
      "current_beat":{"title":"第一餐","choice_script_id":"ch1_meal_choice"},"active_quest_id":"first_meal"})");
  const Value bar = J(R"([{"id":"plant_go","title":"种地","command":{"type":"x"}}])");
  const Value ctx =
      J(R"({"stage_id":"beat_first_meal","stage_source":"mainline","reason":"第一章主线阶段决定当前行动条",
      "pending_event_id":""})");
  const Value p = resolver.resolve(Value::object(), nullptr, J(MAIN_QUEST), ctx, mainline, bar);
  EXPECT_EQ(get_string(p, "source"), "mainline");
  EXPECT_EQ(get_string(p, "title"), "第一餐");
  EXPECT_EQ(get_string(p, "quest_id"), "first_meal");
  EXPECT_EQ(get_string(p, "cta_text"), "进入剧情抉择");
  EXPECT_EQ(get_string(p, "target_route"), "story_cinematic");
  EXPECT_EQ(get_string(p, "target_action_id"), "read_mainline_choice");
  EXPECT_EQ(p["params"],
            J(R"({"mainline_choice":true,"beat_id":"beat_first_meal","script_id":"ch1_meal_choice"})"));
  EXPECT_EQ(get_string(p, "status"), "available");  // no pending event
  EXPECT_EQ(get_string(p, "type_label"), "当前主线");
  EXPECT_EQ(get_int(p, "revision"), 2);
  EXPECT_EQ(get_string(p, "current_objective_id"), "o1");
  EXPECT_EQ(get_string(p, "stage_id"), "beat_first_meal");
}

// The quest's call and the mainline's action ids both name "daily_food_plan", and the bar offers
// it with a command. The pending story still wins, and the call is taken from the
// "read_mainline_story" card, even though that card is locked.
TEST(ActiveObjectiveResolverTest, StoryPendingTakesTheLockedStoryCard) {
  const Value mainline = J(R"({"active_beat_id":"b","phase":"story_pending","pending_story_id":"first_meal",
      "objective_action_ids":["daily_food_plan"]})");
  const Value bar =
      J(R"([{"id":"daily_food_plan","title":"挖根","command":{"type":"survival.execute_action"}},
      {"id":"read_mainline_story","title":"翻开主线","state":"locked","type":"disabled",
       "disabled_reason":"这段纪事还未到落页的时候。"}])");
  // The quest's own call carries a command on purpose: it is what could leak into the result when
  // the locked card is laid over it.
  const Value quests = J(R"({"active_main":{"id":"q","title":"吃上一顿","cta":{"action_id":"daily_food_plan",
      "title":"去挖根","command":{"type":"survival.execute_action"}}}})");
  const Value p =
      resolver.resolve(Value::object(), nullptr, quests, J(R"({"stage_source":"mainline"})"), mainline, bar);
  const Value& cta = p["cta"];
  EXPECT_EQ(get_string(cta, "action_id"), "read_mainline_story");
  EXPECT_EQ(get_string(cta, "title"), "翻开主线");
  EXPECT_EQ(get_string(cta, "state"), "locked");
  EXPECT_EQ(get_string(cta, "disabled_reason"), "这段纪事还未到落页的时候。");
  // The locked card has no command, so the result must have none either. A command left over from
  // the quest would make a locked button runnable.
  EXPECT_FALSE(has(cta, "command"));
  EXPECT_EQ(get_string(p, "pending_story_id"), "first_meal");
  // The card replaces the call alone. The mainline names no current beat, so the banner title is
  // still the quest's.
  EXPECT_EQ(get_string(p, "title"), "吃上一顿");
}

// With no quest and no matching bar card, the call is derived from the mainline's action id. Three
// ids have routes of their own and an unknown one falls back to the home page; title and
// description take their default texts.
TEST(ActiveObjectiveResolverTest, MainlineDefaultCallRoutes) {
  struct Case {
    const char* action;
    const char* route;
    const char* params;
    const char* cta_text;
  };
  const Case cases[] = {
      {"inspect_weather_and_price", "grain_market",
       R"({"active_tab":"contracts","focus_id":"weather_market"})", "前往粮市"},
      {"settle_market_contracts", "grain_market", R"({"active_tab":"contracts"})", "前往粮市"},
      {"survive_night_raid", "defense_event", "{}", "前往防务"},
      {"anything_else", "village_home", "{}", "回家处理"},
  };
  for (const Case& c : cases) {
    Value mainline = J(R"({"active_beat_id":"b","phase":"task_active"})");
    // The action id is the one input that varies between rows. The bar passed below holds just
    // "other", so a match can't hide the default route.
    mainline["objective_action_ids"] = Value::array({c.action});
    const Value p = resolver.resolve(Value::object(), nullptr, Value::object(), Value::object(), mainline,
                                     J(R"([{"id":"other"}])"));
    EXPECT_EQ(get_string(p, "target_route"), c.route) << c.action;
    EXPECT_EQ(p["params"], J(c.params)) << c.action;
    EXPECT_EQ(get_string(p, "cta_text"), c.cta_text) << c.action;
    EXPECT_EQ(get_string(p, "description"), "按当前主线急务继续推进。") << c.action;
    EXPECT_EQ(get_string(p, "title"), "当前主线") << c.action;
  }
  // Same action with the bar argument left out. The focus id must also be readable at the top
  // level of the payload, not just inside params.
  const Value weather = resolver.resolve(Value::object(), nullptr, Value::object(), Value::object(),
                                         J(R"({"active_beat_id":"b","phase":"task_active",
                                               "objective_action_ids":["inspect_weather_and_price"]})"));
  EXPECT_EQ(get_string(weather, "focus_id"), "weather_market");
}

// A beat whose quest has not opened (its day has not come) sends the player
// to bed, not to a home page with nothing on it; an open quest leads as ever.
TEST(ActiveObjectiveResolverTest, ABeatWaitingForItsQuestPointsAtTheNight) {
  // The beat names the quest "build_first_wall" while the action ids are empty, so whether that
  // quest is among the quests passed in decides the result.
  const Value mainline = J(R"({"active_beat_id":"beat_first_wall","phase":"task_active",
                               "current_beat":{"id":"beat_first_wall","quest_id":"build_first_wall"},
                               "objective_action_ids":[]})");
  const Value waiting =
      resolver.resolve(Value::object(), nullptr, Value::object(), Value::object(), mainline, Value::array());
  // The route is empty because the call is the action "rest", not a page to open.
  EXPECT_EQ(get_string(waiting, "target_action_id"), "rest");
  EXPECT_EQ(get_string(waiting, "cta_text"), "先歇一夜");
  EXPECT_EQ(get_string(waiting, "target_route"), "");
  // The mainline is unchanged; adding the quest the beat names is enough to replace the rest call
  // with the quest's own route and focus.
  const Value open =
      resolver.resolve(Value::object(), nullptr,
                       J(R"({"active_main":{"id":"build_first_wall","title":"立起篱墙","quest_type":"main",
             "cta":{"title":"去营建","target_route":"village_build","focus_id":"wall"}}})"),
                       Value::object(), mainline, Value::array());
  EXPECT_EQ(get_string(open, "target_route"), "village_build");
  EXPECT_EQ(get_string(open, "focus_id"), "wall");
}

// A pending event can be shown in two ways, and matches_active_quest in the context picks one: the
// active quest's payload when true, the event's own payload when false.
TEST(ActiveObjectiveResolverTest, PendingEventQuestOrEventPayload) {
  const Value state = J(
      R"({"chapter1_phase":{"pending_event":{"id":"liu_rent","title":"刘家催租","body":"刘管家上门了。"}}})");
  const Value quests = J(R"({"active_main":{"id":"rent","title":"应付刘家","scope":"home",
      "cta":{"title":"去拍板","command":{"type":"chapter1.resolve_event","event_id":"liu_rent"}}}})");
  Value ctx =
      J(R"({"stage_id":"pending_liu_rent","stage_source":"pending_event","pending_event_id":"liu_rent",
      "reason":"主线空档时处理已批准插曲","matches_active_quest":true})");
  // The quest leads here, but its status is blocked and the context's reason becomes the blocked
  // reason.
  const Value quest = resolver.resolve(state, nullptr, quests, ctx);
  EXPECT_EQ(get_string(quest, "quest_id"), "rent");
  EXPECT_EQ(get_string(quest, "status"), "blocked");
  EXPECT_EQ(get_string(quest, "blocked_reason"), "主线空档时处理已批准插曲");
  EXPECT_EQ(get_string(quest, "source_label"), "主线");

  // Flipping this flag is the one change. Title and description now come from the pending event in
  // the state, and the event id stands in as the quest id.
  ctx["matches_active_quest"] = false;
  const Value event = resolver.resolve(state, nullptr, quests, ctx);
  EXPECT_EQ(get_string(event, "source"), "interruption");
  EXPECT_EQ(get_string(event, "quest_id"), "liu_rent");
  EXPECT_EQ(get_string(event, "quest_type"), "event");
  EXPECT_EQ(get_string(event, "title"), "刘家催租");
  EXPECT_EQ(get_string(event, "description"), "刘管家上门了。");
  EXPECT_EQ(get_string(event, "cta_text"), "前往抉择");
  EXPECT_EQ(get_string(event, "target_route"), "village_home");
  EXPECT_EQ(get_string(event, "type_label"), "当日急报");
  EXPECT_EQ(get_string(event, "pending_event_id"), "liu_rent");
  // An event has no checklist step, so the key must be absent rather than empty.
  EXPECT_FALSE(has(event, "current_objective_id"));

  // The context still names the pending event, but the state no longer holds it and there is no
  // quest, so the result is empty instead of a card without text.
  EXPECT_TRUE(resolver.resolve(Value::object(), nullptr, Value::object(), ctx).empty());
}

// A raid displaces the open main quest, including its "home" scope. The reason in the context is
// empty, so the blocked reason falls back to a default text.
TEST(ActiveObjectiveResolverTest, RaidPayload) {
  const Value p =
      resolver.resolve(Value::object(), nullptr, J(MAIN_QUEST),
                       J(R"({"stage_id":"round9_active_raid","stage_source":"raid","reason":""})"));
  EXPECT_EQ(get_string(p, "quest_id"), "handle_active_raid");
  EXPECT_EQ(get_string(p, "cta_text"), "前往防务");
  EXPECT_EQ(get_string(p, "target_route"), "defense_event");
  EXPECT_EQ(get_string(p, "target_action_id"), "handle_active_raid");
  EXPECT_EQ(get_string(p, "status"), "blocked");
  EXPECT_EQ(get_string(p, "blocked_reason"), "先把守夜、布阵和战后账处理完。");
  EXPECT_EQ(get_string(p, "scope"), "village");
  EXPECT_EQ(get_string(p, "source"), "interruption");
  EXPECT_EQ(get_string(p, "type_label"), "守庄急务");
}

// Without a mainline the main quest is shown. Its call id "plant_go" equals a bar card's id, so
// the card's title, execute mode and command are used in place of the quest's own title and
// route-based call.
TEST(ActiveObjectiveResolverTest, QuestPayloadSkipsSideQuestsAndMatchesBar) {
  const Value ctx = J(
      R"({"stage_id":"fallback_daily","stage_source":"fallback","reason":"未命中专属阶段，回到通用每日经营"})");
  const Value bar = J(R"([{"id":"plant_go","title":"荒地起垄","execute_mode":"direct","state":"recommended",
      "command":{"type":"survival.execute_action","action_id":"plant_go"},"icon_text":"田"}])");
  const Value p = resolver.resolve(Value::object(), nullptr, J(MAIN_QUEST), ctx, Value::object(), bar);
  EXPECT_EQ(get_string(p, "quest_id"), "plant");
  EXPECT_EQ(get_string(p, "source"), "mainline");
  EXPECT_EQ(get_string(p, "type_label"), "当前急务");
  EXPECT_EQ(get_string(p, "status"), "blocked");
  EXPECT_EQ(get_string(p, "cta_text"), "荒地起垄");
  EXPECT_EQ(get_string(p["cta"], "execute_mode"), "direct");
  EXPECT_EQ(get_string(p["cta"]["command"], "type"), "survival.execute_action");
  EXPECT_EQ(get_string(p, "progress_text"), "0/1");

  // Only a side quest: nothing to show.
  EXPECT_TRUE(
      resolver.resolve(Value::object(), nullptr, J(R"({"active_main":{"id":"s","type":"side"}})"), ctx)
          .empty());
  // With every other argument left at its default the result is an empty value, which callers can
  // test with empty().
  EXPECT_TRUE(resolver.resolve(Value::object()).empty());
}

// The side quest's call has no title, so the default text is expected. The blocked reason is
// filled in even though the status is active.
TEST(ActiveObjectiveResolverTest, TrackedSideAndChecklist) {
  const Value quests =
      J(R"({"tracked_side":{"id":"side_pepper","quest_type":"side","scope":"village","title":"辣酱",
      "objective":{"done":0,"total":2,"items":[{"id":"a","text":"晒椒","completed":true},
        {"name":"研磨","target":0,"current":3},{}]},"cta":{"action_id":"x"}}})");
  const Value p = resolver.resolve_tracked_side(Value::object(), quests);
  EXPECT_EQ(get_string(p, "source"), "side");
  EXPECT_EQ(get_string(p, "source_label"), "支线");
  EXPECT_EQ(get_string(p, "type_label"), "追踪支线");
  EXPECT_EQ(get_string(p, "status"), "active");
  EXPECT_EQ(get_string(p, "blocked_reason"), "这一步还差些条件，先看看缺什么，或到对应的页面走一趟。");
  EXPECT_EQ(get_string(p, "cta_text"), "继续支线");
  // Each item is normalized. The first has no counts, so completed gives 1 of 1. The second has no
  // id or text, so its name serves for both; its target of 0 is raised to 1, while current stays 3
  // and completed stays false, as the count does not decide completion. The empty item gets a
  // default name, an empty id and 0 of 1.
  EXPECT_EQ(p["checklist"], J(R"([
      {"id":"a","name":"晒椒","text":"晒椒","current":1,"target":1,"completed":true},
      {"id":"研磨","name":"研磨","text":"研磨","current":3,"target":1,"completed":false},
      {"id":"","name":"完成目标","text":"完成目标","current":0,"target":1,"completed":false}])"));
  EXPECT_TRUE(resolver.resolve_tracked_side(Value::object(), Value::object()).empty());
}

}  // namespace
}  // namespace tv
