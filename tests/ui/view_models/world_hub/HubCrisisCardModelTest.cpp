// The crisis card from real games (a waiting story, the first day's task, a
// run crisis, month mode with and without an emphasis, a household event), the
// labour entry as the hub's own popup, and the source, lock, replacement and
// alert rules over tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ViewModelGames.h"
#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/view_models/home/SurvivalViewModel.h"
#include "ui/view_models/world_hub/HubCrisisCardModel.h"

namespace tv {
namespace {

using VM = HubCrisisCardModel;

// Checks which matter the hub's crisis card picks and what its button does. VM::build takes a raw
// snapshot and the home view made from it and returns one record with a source, a text and an
// action; crisis_of makes both from the same snapshot so that they agree. To reach a later source,
// tests empty the earlier ones: the mainline, then the active objective, then the urgent matter.
// follow_the_raid and follow_the_field are tried on handmade records, which they change in place.
// alert_hotspot_ids and action_requests_chronicle then read the finished record.
Value crisis_of(const Value& snapshot) {
  return VM::build(snapshot, SurvivalViewModel::build_home_view(snapshot));
}

// A home action that is open by default: it has no state, route or command. The keys in extra are
// written last, so they add to the defaults or replace them; card("dig", {{"state", "locked"}}) is
// the same chore, locked.
Value card(const std::string& id, Value extra = Value::object()) {
  Value c = Value{{"id", id}, {"title", "示例" + id}, {"description", "做一件事"}};
  for (const auto& [key, value] : extra.items()) c[key] = value;
  return c;
}

// A real daily snapshot without a mainline objective, for the later sources.
Value no_mainline() {
  // Taken by value, so the edits stay out of the fixture that other tests read.
  Value snapshot = games::first_day().home;
  // The waiting story and the quests are both cleared, so that neither shapes the record a later
  // source makes.
  snapshot["mainline"]["pending_story_id"] = "";
  snapshot["quest_state"] = Value::object();
  return snapshot;
}

TEST(HubCrisisCardModelTest, RealGames) {
  // snapshot is a reference, so the table copies no game; the games' snapshots must outlive it.
  struct Row {
    const char* name;
    const Value& snapshot;
    const char* source;
    std::string title;
    const char* action_id;
    const char* mode;
  };
  // The last row has the same title and action id as the first day's row; the mode alone tells
  // them apart, navigate in place of direct. The two council rows likewise share an action and
  // differ in source and title.
  const Row rows[] = {
      {"a waiting story", games::new_game().home, "mainline", "残宅醒来", "read_mainline_story", "cinematic"},
      {"the first day's task", games::first_day().home, "mainline", "残宅醒来", "daily_food_plan", "direct"},
      // The hub's home snapshot carries the run crisis too.
      {"a run crisis on the hub", games::crisis().home, "run_lifecycle", "破屋告急", "trade_cloth_for_gruel",
       "direct"},
      {"a run crisis", games::crisis().full, "run_lifecycle", "破屋告急", "trade_cloth_for_gruel", "direct"},
      {"month mode", games::month_mode().home, "monthly_pending_policy", "本旬尚未议定侧重",
       "monthly_council", "navigate"},
      {"an emphasis", games::month_policy().home, "monthly_ten_day", "本旬经营 · 主攻粮食", "monthly_council",
       "navigate"},
      // Month mode while the council is still shut (the day is early): the card keeps the day's
      // sources (home, to the household event) and never leads to the council's locked door.
      {"month mode before the council sits", games::month_event().home, "mainline", "残宅醒来",
       "daily_food_plan", "navigate"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value crisis = crisis_of(row.snapshot);
    EXPECT_EQ(crisis["source"], row.source);
    EXPECT_EQ(crisis["title"], row.title);
    EXPECT_EQ(crisis["action"]["id"], row.action_id);
    EXPECT_EQ(crisis["action"]["execute_mode"], row.mode);
    EXPECT_EQ(crisis["icon"], VM::DEFAULT_ICON);
    // Some of these actions navigate, and still no place is marked: navigating alone does not
    // raise an alert.
    EXPECT_EQ(VM::alert_hotspot_ids(crisis), Value::array());
  }

  // The story's action carries a route to the cinematic and also the command that consumes the
  // story, plus the id of the waiting one.
  const Value story = crisis_of(games::new_game().home);
  EXPECT_EQ(story["body"], "残宅醒来已解锁，点击播放当前主线剧情。");
  EXPECT_EQ(story["action"]["target_route"], "story_cinematic");
  EXPECT_EQ(story["action"]["command"],
            (Value{{"type", "mainline.consume_story"}, {"feedback_mode", "page_custom"}}));
  EXPECT_EQ(story["action"]["pending_story_id"], "wake");
  EXPECT_EQ(story["action"]["quest_source"], "mainline");

  // Settling a crisis takes both ids in the command. The choice's id also serves as the action's
  // id.
  const Value run = crisis_of(games::crisis().full);
  EXPECT_EQ(run["eyebrow"], "命运节点");
  EXPECT_EQ(run["crisis_id"], "starved_house");
  EXPECT_EQ(run["action"]["command"], (Value{{"type", "run.resolve_crisis"},
                                             {"crisis_id", "starved_house"},
                                             {"choice_id", "trade_cloth_for_gruel"}}));

  // The emphasis changes the card's words but not its button, which is compared whole with the
  // council action.
  const Value month = crisis_of(games::month_policy().home);
  EXPECT_EQ(month["eyebrow"], "月度经营 · 第1旬");
  EXPECT_EQ(month["body"], "田垄优先，先把仓底压实。");
  EXPECT_EQ(month["action"], VM::council_action());
}

// Carried out as a survival action, the labour entry would be refused by the
// game; the card opens the labour popup instead.
TEST(HubCrisisCardModelTest, TheLabourEntryOpensTheLabourPopup) {
  Value view = SurvivalViewModel::build_home_view(no_mainline());
  // With the mainline gone and the objective emptied, the choice falls to the urgent matter, which
  // takes its action from the bar below.
  view["active_objective"] = Value::object();
  // The bar is built anew: the rest is left out, the other chores are locked, and the labour entry
  // is added last. It is then the one open action, so the card has to take it.
  Value bar = Value::array();
  for (const Value& action : view["actions"]) {
    if (action["id"] == "open_local_gathering" || action["id"] == "rest_conserve") continue;
    Value locked = action;
    locked["state"] = "locked";
    bar.push_back(locked);
  }
  bar.push_back(card(SurvivalViewModel::LABOUR_ENTRY_ID));
  view["actions"] = bar;
  const Value crisis = VM::build(no_mainline(), view);
  EXPECT_EQ(crisis["source"], "today_urgent");
  EXPECT_EQ(crisis["action"]["id"], "open_local_gathering");
  EXPECT_EQ(crisis["action"]["execute_mode"], "modal");
  // The popup is opened by the page, so there must be no command that a press could send to the
  // game.
  EXPECT_FALSE(has(crisis["action"], "command"));
  EXPECT_EQ(VM::alert_hotspot_ids(crisis), Value::array());

  files::set_res_root(TOLVASH_TEST_RES_DIR);
  // The other half of the rule, asked of the game itself: sent as a survival action, the entry
  // comes back blocked. Should the game ever accept it, this check fails and the popup rule can be
  // looked at again.
  auto hub = GameDataCenter::new_chapter1();
  const Value refused = hub->dispatch(
      Value{{"type", "survival.execute_action"}, {"action_id", SurvivalViewModel::LABOUR_ENTRY_ID}});
  EXPECT_TRUE(get_bool(refused, "blocked"));
}

TEST(HubCrisisCardModelTest, RunCrisisChoices) {
  // A copy, from which the variants are made. all_locked starts from first_locked, so it has both
  // the first and the second choice locked.
  const Value crisis = games::crisis().full["run_overview"]["pending_crisis"];
  Value first_locked = crisis;
  first_locked["choices"][0]["state"] = "locked";
  Value all_locked = first_locked;
  all_locked["choices"][1]["state"] = "locked";
  Value none = crisis;
  // A choice that is plain text and not a record must be passed over, which leaves the card
  // without an action.
  none["choices"] = Value::array({"not a choice"});
  struct Row {
    const char* name;
    Value crisis;
    // A Value and not a string, so that null can stand for a card with no action.
    Value action_id;
  };
  // With the first choice locked the next is taken, and its action becomes the home chore
  // beg_water. With both locked the first is shown after all, so the card still names a remedy.
  const Row rows[] = {
      // The remedy that sends the player home is carried out there, by the chore the home offers.
      {"the first available, leading home", first_locked, "beg_water"},
      {"all locked: the first", all_locked, "trade_cloth_for_gruel"},
      {"no choice", none, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value snapshot = games::crisis().full;
    snapshot["run_overview"]["pending_crisis"] = row.crisis;
    const Value record = crisis_of(snapshot);
    EXPECT_EQ(record["source"], "run_lifecycle");
    // get_value gives null for an absent key, which is what the row without a choice expects of
    // its empty action.
    EXPECT_EQ(get_value(record["action"], "id"), row.action_id);
    if (row.action_id.is_null()) {
      EXPECT_EQ(record["action"], Value::object());
      EXPECT_FALSE(VM::action_requests_chronicle(record["action"], "run_lifecycle"));
    }
  }
  // The remedy that leads home names no place of the alert tables.
  Value snapshot = games::crisis().full;
  snapshot["run_overview"]["pending_crisis"] = first_locked;
  EXPECT_EQ(VM::alert_hotspot_ids(crisis_of(snapshot)), Value::array());
}

// The raid is set and only its night is missing: the card offers the night's
// rest, not the defence page where nothing can be done yet.
TEST(HubCrisisCardModelTest, ARaidThatWaitsForItsNightLeadsToTheRest) {
  struct Row {
    const char* name;
    Value raid;
    const char* action_id;
  };
  // The one state that leads to the rest: prepared, posts filled, not settled, and a raid day of 5
  // while the snapshot's day is 4.
  const Value set{{"stage", "ready"}, {"prepared", true}, {"deployment_ready", true}, {"next_raid_day", 5}};
  // Each variant changes one field of set, so each row shows that this field by itself keeps the
  // card on the raid.
  Value unprepared = set, posts_open = set, tonight = set, fought = set;
  unprepared["prepared"] = false;
  posts_open["deployment_ready"] = false;
  // The raid day now equals the snapshot's day 4: the night is tonight, and there is nothing left
  // to rest for.
  tonight["next_raid_day"] = 4;
  fought["settled"] = true;
  const Row rows[] = {
      {"set, the night to come", set, "rest"},
      {"the caltrops still to lay", unprepared, "handle_active_raid"},
      {"posts still open", posts_open, "handle_active_raid"},
      {"the night has come", tonight, "handle_active_raid"},
      {"the raid is over", fought, "handle_active_raid"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Made anew for each row, since follow_the_raid rewrites the record it is given.
    Value record{
        {"source", "mainline"},
        {"action",
         {{"id", "handle_active_raid"}, {"execute_mode", "navigate"}, {"target_route", "defense_event"}}}};
    const Value snapshot{{"day", 4}, {"manor_overview", {{"night_raid", row.raid}}}};
    // The home offers no chores here, so a recommended one cannot take the place of the rest.
    VM::follow_the_raid(record, snapshot, Value{{"actions", Value::array()}});
    EXPECT_EQ(record["action"]["id"], row.action_id);
  }
  // A chore the home recommends comes before that night.
  Value record{{"action", {{"id", "handle_active_raid"}}}};
  VM::follow_the_raid(record, Value{{"day", 4}, {"manor_overview", {{"night_raid", set}}}},
                      Value{{"actions", Value::array({card("brew_herb_tea", {{"state", "recommended"}})})}});
  EXPECT_EQ(record["action"]["id"], "brew_herb_tea");
}

// A crop the card leads to stands dry and the store holds too little water to
// pour: the way on is the water, not the field (where the guide could point
// only back home).
TEST(HubCrisisCardModelTest, ADryCropWithNoWaterToPourLeadsToTheWater) {
  // An empty crop id stands for a bed with nothing planted, which asks for no water even when dry.
  const auto plot = [](const char* crop, const char* water, bool ripe = false) {
    return Value{{"crop_id", crop}, {"water_state", water}, {"harvest_ready", ripe}};
  };
  // Two empty strings have meanings of their own: no crop named in call_crop, and an action left
  // as it was in id. focus defaults to planting, so the one row about lifting a crop sets it.
  struct Row {
    const char* name;
    const char* call_crop;  // the crop the card's call names ("" for none)
    Value plots;
    int64_t water;
    bool water_labour_open;
    const char* id;  // the card's action: "" for the way to the field unchanged
    const char* focus = "plant_crop";
  };
  // A bed costs 3 water. With 1 in the store the card turns to the labour; with exactly 3 it stays
  // on the field. Even with 0 it stays when the named crop is watered or just another crop is dry.
  const Row rows[] = {
      {"the tomato dry, one scoop in the store", "tomato", Value::array({plot("tomato", "dry")}), 1, true,
       "labor"},
      {"the tomato dry, water for a bed", "tomato", Value::array({plot("tomato", "dry")}), 3, true, ""},
      {"the tomato watered", "tomato", Value::array({plot("tomato", "watered")}), 0, true, ""},
      {"only another crop dry", "tomato", Value::array({plot("sweet_potato", "dry")}), 0, true, ""},
      {"nothing planted yet", "tomato", Value::array({plot("", "dry")}), 0, true, ""},
      // The call to lift a ripe bed: the field can do that, whatever else stands dry.
      {"a ripe bed beside a dry one", "",
       Value::array({plot("sweet_potato", "dry", true), plot("tomato", "dry")}), 0, true, ""},
      {"the call to lift the crop, still dry", "", Value::array({plot("sweet_potato", "dry")}), 0, true, "",
       "harvest"},
      // The day's water is fetched: the card leads to the night, not to a spent labour.
      {"the tomato dry, the day's water fetched", "tomato", Value::array({plot("tomato", "dry")}), 0, false,
       "rest"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value params = Value::object();
    // Without a crop the key is left out altogether, not set to an empty string.
    if (*row.call_crop != 0) params["crop_id"] = row.call_crop;
    Value record{{"action",
                  {{"id", "tend_field"},
                   {"target_route", "farm_field"},
                   {"focus_id", row.focus},
                   {"params", params}}}};
    // The labour that fetches water, marked by its focus id. available is false once the day's
    // water is in, and then the card must offer the rest instead.
    const Value labour{{"id", "muddy_hollow_water"},
                       {"focus_ids", Value::array({VM::WATER_SOURCE_FOCUS})},
                       {"available", row.water_labour_open}};
    const Value snapshot{
        {"farm_overview",
         {{"plots", row.plots}, {"irrigation_water", {{"amount", row.water}, {"cost_per_plot", 3}}}}},
        {"local_collection_overview", {{"actions", Value::array({labour})}}}};
    VM::follow_the_field(record, snapshot);
    if (*row.id == 0) {
      EXPECT_EQ(record["action"]["id"], "tend_field");
      EXPECT_EQ(get_string(record["action"], "target_route"), "farm_field");
      // For an unchanged row both id and route have been checked; the checks below are for
      // replaced actions.
      continue;
    }
    EXPECT_EQ(record["action"]["id"], row.id);
    // The old route has to go along with the old action, or the button would still lead to the
    // field.
    EXPECT_EQ(get_string(record["action"], "target_route"), "");
    if (std::string(row.id) == "labor") {
      EXPECT_EQ(record["action"]["focus_id"], VM::WATER_FOCUS);
    }
  }
}

// The labour ledger only lists the day's optional chores: with a chore or the
// rest open, the card offers that instead.
TEST(HubCrisisCardModelTest, TheLabourLedgerIsPickedOnlyWhenNothingElseIsOpen) {
  // The labour entry stands first in both lists, so position would favour it. An open rest behind
  // it still wins, while a locked chore does not.
  const Value labour = card(SurvivalViewModel::LABOUR_ENTRY_ID);
  EXPECT_EQ(VM::recommended_action(Value::array({labour, card("rest_conserve")}))["id"], "rest_conserve");
  EXPECT_EQ(VM::recommended_action(Value::array({labour, card("locked", {{"state", "locked"}})}))["id"],
            SurvivalViewModel::LABOUR_ENTRY_ID);
}

TEST(HubCrisisCardModelTest, MainlineRecord) {
  // A waiting story without any mainline objective gives no mainline record.
  Value snapshot = games::new_game().home;
  // The story is still waiting in this game. With the quests and the objective emptied, the card
  // passes over it to the urgent matter.
  snapshot["quest_state"] = Value::object();
  Value view = SurvivalViewModel::build_home_view(snapshot);
  view["active_objective"] = Value::object();
  EXPECT_EQ(VM::build(snapshot, view)["source"], "today_urgent");

  // An interruption while a main quest runs: the card follows the main quest.
  snapshot = games::first_day().home;
  // Cleared so that the record comes from the running quest and not from a story to be played.
  snapshot["mainline"]["pending_story_id"] = "";
  snapshot["quest_state"]["active_main"] =
      Value{{"id", "find_roots"},
            {"title", "寻一把草根"},
            {"description", "去河滩挖草根"},
            {"quest_type", "main"},
            {"cta", {{"title", "去河滩"}, {"target_route", "village_home"}}}};
  view = SurvivalViewModel::build_home_view(snapshot);
  // Set after the view is built, since it overrides what the view made of the quest. The card must
  // then show the quest's own title and text, not the interruption's.
  view["active_objective"]["source"] = "interruption";
  view["active_objective"]["source_label"] = "插曲";
  const Value record = VM::build(snapshot, view);
  EXPECT_EQ(record["source"], "mainline");
  EXPECT_EQ(record["title"], "寻一把草根");
  EXPECT_EQ(record["body"], "去河滩挖草根");
  EXPECT_EQ(record["quest_id"], "find_roots");
  EXPECT_EQ(record["action"]["title"], "去河滩");
  // The quest's call has a route and no command, which makes the action one that navigates.
  EXPECT_EQ(record["action"]["execute_mode"], "navigate");
  EXPECT_EQ(record["action"]["target_route"], "village_home");
}

// A mainline waiting for the night still lets a recommended chore go first;
// with none recommended, the card rests.
TEST(HubCrisisCardModelTest, AWaitingMainlineTakesTheRecommendedChoreBeforeTheRest) {
  Value snapshot = games::first_day().home;
  snapshot["mainline"]["pending_story_id"] = "";
  Value view = SurvivalViewModel::build_home_view(snapshot);
  // The mainline's own call is the rest. It is what the card keeps unless a recommended chore
  // comes before it.
  view["active_objective"] = Value{
      {"source", "mainline"}, {"title", "立起篱墙"}, {"cta", {{"title", "先歇一夜"}, {"action_id", "rest"}}}};
  const Value water = card(
      "beg_water", Value{{"state", "recommended"},
                         {"command", {{"type", "survival.execute_action"}, {"action_id", "beg_water"}}}});
  struct Case {
    const char* name;
    Value actions;
    const char* action;
  };
  // In the first case the rest is recommended too and stands first, but it does not count as a
  // chore, so the water is taken. An open chore that isn't recommended changes nothing, and
  // neither does a recommended one that is locked.
  const Case cases[] = {
      {"water recommended", Value::array({card("rest_conserve", Value{{"state", "recommended"}}), water}),
       "beg_water"},
      {"nothing recommended", Value::array({card("beg_water"), card("rest_conserve")}), "rest"},
      {"the recommended one is locked",
       Value::array({card("beg_water", Value{{"state", "locked"}, {"recommended", true}})}), "rest"},
  };
  for (const Case& c : cases) {
    // The view is reused, and its actions are replaced whole so that no case sees the cards of the
    // one before.
    view["actions"] = c.actions;
    EXPECT_EQ(VM::build(snapshot, view)["action"]["id"], c.action) << c.name;
  }
}

TEST(HubCrisisCardModelTest, ActiveObjectiveRecord) {
  const Value live =
      card("beg_water", {{"command", {{"type", "survival.execute_action"}, {"action_id", "beg_water"}}}});
  // state, description and command are Values so that a row can expect null, meaning the key is
  // absent from the action.
  struct Row {
    const char* name;
    Value cta;
    Value home_actions;
    const char* action_id;
    Value state;
    Value description;
    Value command;
  };
  // A bare id such as dig becomes a survival action. A lock is read from the state or from the
  // type disabled; its reason is trimmed of spaces, and without one the progress text stands in.
  // The id family gives way to an open home action and takes over its description, but a call with
  // a route keeps its id even beside a recommended chore.
  const Row rows[] = {
      {"an id without route or command is a survival action", Value{{"title", "挖根"}, {"action_id", "dig"}},
       Value::array({card("dig")}), "dig", nullptr, "已挖一把",
       Value{{"type", "survival.execute_action"}, {"action_id", "dig"}}},
      {"a locked home action locks the card", Value{{"title", "挖根"}, {"action_id", "dig"}},
       Value::array({card("dig", {{"state", "locked"}, {"disabled_reason", "  先歇口气  "}})}), "dig",
       "locked", "先歇口气", Value{{"type", "survival.execute_action"}, {"action_id", "dig"}}},
      {"without a reason the progress text explains", Value{{"title", "挖根"}, {"action_id", "dig"}},
       Value::array({card("dig", {{"type", "disabled"}})}), "dig", "locked", "已挖一把",
       Value{{"type", "survival.execute_action"}, {"action_id", "dig"}}},
      {"a generic id gives way to a live action", Value{{"title", "看看家人"}, {"action_id", "family"}},
       Value::array({live}), "beg_water", nullptr, "做一件事",
       Value{{"type", "survival.execute_action"}, {"action_id", "beg_water"}}},
      {"a route is never replaced",
       Value{{"title", "去仓房"}, {"action_id", "family"}, {"target_route", "inventory"}},
       Value::array({card("beg_water", {{"recommended", true}})}), "family", nullptr, "已挖一把",
       Value::object()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value view = SurvivalViewModel::build_home_view(no_mainline());
    // Replaces whatever objective the view found. The daily source keeps the record out of the
    // mainline branch.
    view["active_objective"] =
        Value{{"source", "daily"},           {"title", "今日家务"},      {"description", "把家里撑过今天"},
              {"progress_text", "已挖一把"}, {"type_label", "当日急报"}, {"cta", row.cta}};
    view["actions"] = row.home_actions;
    const Value record = VM::build(no_mainline(), view);
    EXPECT_EQ(record["source"], "active_objective");
    EXPECT_EQ(record["eyebrow"], "当日急报");
    EXPECT_EQ(record["action"]["id"], row.action_id);
    EXPECT_EQ(get_value(record["action"], "state"), row.state);
    // A locked action is also toned down to a secondary button.
    if (row.state == "locked") {
      EXPECT_EQ(record["action"]["type"], "secondary");
    }
    EXPECT_EQ(get_value(record["action"], "description"), row.description);
    EXPECT_EQ(get_value(record["action"], "command"), row.command);
  }
}

TEST(HubCrisisCardModelTest, LaterSources) {
  // urgent tells whether the view keeps its today_urgent entry.
  struct Row {
    const char* name;
    Value actions;
    bool urgent;
    const char* source;
    Value action_id;
  };
  // The urgent matter comes before the recommended action, and the chronicle is the last resort. A
  // recommended action is shown even when locked. In the third row the first card is open but has
  // a route, so the urgent matter goes on to dig, which has none.
  const Row rows[] = {
      {"only locked actions: the recommended one",
       Value::array(
           {card("a", {{"state", "locked"}}), card("b", {{"state", "locked"}, {"recommended", true}})}),
       false, "recommended_action", "b"},
      {"nothing recommended: the chronicle", Value::array({card("a", {{"state", "locked"}})}), false,
       "fallback_route", "open_chronicle"},
      {"the urgent matter takes the first live action",
       Value::array({card("go", {{"target_route", "market"}}), card("dig")}), true, "today_urgent", "dig"},
      {"the urgent matter without actions: the chronicle", Value::array(), true, "today_urgent",
       "open_chronicle"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value view = SurvivalViewModel::build_home_view(no_mainline());
    view["active_objective"] = Value::object();
    view["actions"] = row.actions;
    // The urgent matter would win if it stayed, so it is taken out to let the later sources show.
    if (!row.urgent) view.erase("today_urgent");
    const Value record = VM::build(no_mainline(), view);
    EXPECT_EQ(record["source"], row.source);
    EXPECT_EQ(record["action"]["id"], row.action_id);
    const bool chronicle = VM::action_requests_chronicle(record["action"], get_string(record, "source"));
    // open_chronicle turns up under two sources, but it counts as a request for the chronicle
    // under today_urgent and not when it is the mere fallback.
    EXPECT_EQ(chronicle, row.action_id == "open_chronicle" && std::string(row.source) != "fallback_route");
  }
}

TEST(HubCrisisCardModelTest, AlertHotspots) {
  struct Row {
    const char* name;
    Value action;
    std::vector<std::string> ids;
  };
  // The focus decides before the route: river_water marks the jar and the riverbed though the
  // route says hunting. Where the id riverbed would add a place the focus already gave, it is
  // listed once. An attempted action, or one that doesn't navigate, marks nothing even if its
  // focus or route would match.
  const Row rows[] = {
      {"river water by focus, whatever the route",
       Value{{"id", "x"},
             {"execute_mode", "navigate"},
             {"focus_id", "river_water"},
             {"target_route", "hunting"}},
       {"water_jar", "riverbed"}},
      {"a harvest by its id",
       Value{{"id", "harvest"}, {"execute_mode", "navigate"}, {"target_route", "farm"}},
       {"farm"}},
      {"focus then id, once each",
       Value{{"id", "riverbed"}, {"execute_mode", "navigate"}, {"focus_id", "river_water"}},
       {"water_jar", "riverbed"}},
      {"the grain market by its route",
       Value{{"id", "sell"}, {"execute_mode", "navigate"}, {"target_route", "grain_market"}},
       {"trade", "county"}},
      {"an attempted one marks nothing",
       Value{{"id", "sell"},
             {"execute_mode", "navigate"},
             {"target_route", "grain_market"},
             {"state", "attempted"}},
       {}},
      {"a direct one marks nothing", Value{{"id", "harvest"}, {"focus_id", "river_water"}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Compared as an array, so the order of the places counts as well.
    Value expected = Value::array();
    for (const std::string& id : row.ids) expected.push_back(id);
    EXPECT_EQ(VM::alert_hotspot_ids(Value{{"source", "active_objective"}, {"action", row.action}}), expected);
  }
  // The same action is asked about twice with a different source, which shows that the source
  // settles the answer.
  const Value journal = Value{{"id", "open_chronicle"}, {"target_route", "quest_journal"}};
  EXPECT_FALSE(VM::action_requests_chronicle(journal, "fallback_route"));
  EXPECT_TRUE(VM::action_requests_chronicle(journal, "today_urgent"));
  EXPECT_EQ(
      VM::alert_hotspot_ids(Value{{"source", "fallback_route"},
                                  {"action", {{"execute_mode", "navigate"}, {"target_route", "inventory"}}}}),
      Value::array());
}

// The run crisis card says what is wrong as the stores show it: a household
// fallen ill beside a full granary and jar is not told the pot and jar are
// empty, while a hungry or a thirsty one is told what it lacks.
TEST(HubCrisisCardModelTest, TheRunCrisisSpeaksOfTheStockThereIs) {
  // The five numbers are written into the save before the day is ended. A word in said may stand
  // in the title or the body; a word in unsaid may stand in neither.
  struct Row {
    const char* name;
    int64_t health, satiety, illness, grain, water;
    std::vector<std::string> said;    // the card names these
    std::vector<std::string> unsaid;  // and claims none of these
  };
  // The ill household has 43 grain and 8 water, so the card may speak of the illness but not of
  // hunger or thirst. An empty granary reads as day 1 of 3 without food, and an empty jar as day 1
  // of 3 without water.
  const Row rows[] = {
      {"ill beside full stores", 40, 60, 1, 43, 8, {"病症1级"}, {"一粒米", "见了底", "断炊", "断粮", "缺水"}},
      {"hungry", 80, 0, 0, 0, 30, {"断粮第1/3天"}, {"缺水"}},
      {"thirsty", 80, 60, 0, 43, 0, {"缺水第1/3天"}, {"断粮"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    // A new game for each row, since the crisis raised by one would carry over into the next.
    auto hub = GameDataCenter::new_chapter1();
    hub->dispatch(Value{{"type", "mainline.consume_story"}});
    // The stocks are set by editing a save and loading it back, so the hub takes them in through
    // its own loading and may refuse them, which the check below would catch.
    Value save = hub->to_save();
    Value& state = save["state"];
    state["household_health"] = row.health;
    state["household_satiety"] = row.satiety;
    state["illness_stage"] = row.illness;
    state["grain_sheng"] = row.grain;
    state["inventory"]["clean_water"] = row.water;
    // Set to 0 in each row, so that the row's clean water is all the water the household has.
    state["inventory"]["dirty_water"] = 0;
    ASSERT_TRUE(get_bool(hub->load_save(save), "success"));
    // The rest brings the crisis on; the edited numbers alone are not yet a pending crisis.
    ASSERT_TRUE(
        get_bool(hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}),
                 "success"));
    // The same crisis id is expected for illness, hunger and thirst, so the id cannot tell the
    // card what to say. The words have to come from the stocks.
    ASSERT_EQ(hub->state()["run_state"]["pending_crisis_id"], "starved_house");
    const Value crisis = crisis_of(*hub->snapshot_home());
    // Stops here if another matter holds the card, since the words below would then be sought in
    // the wrong text.
    ASSERT_EQ(crisis["source"], "run_lifecycle");
    const std::string text = get_string(crisis, "title") + get_string(crisis, "body");
    for (const std::string& word : row.said)
      EXPECT_NE(text.find(word), std::string::npos) << word << ": " << text;
    for (const std::string& word : row.unsaid)
      EXPECT_EQ(text.find(word), std::string::npos) << word << ": " << text;
  }
}

}  // namespace
}  // namespace tv
