/*
 * Checks how household events are raised, settled and closed during the long form of chapter 1.
 * Game state is plain JSON: helpers build a base state, a row's merge patch bends it to one case,
 * and with_pending stores the event that a choice answers. ensure_pending_event writes the next
 * event into the phase, settle turns a resolve command into a result and an effects object, and
 * preview tells beforehand whether the choice is available. Successful effects are compared path
 * by path, while a refusal must leave them empty. The last test holds the packaged balance data
 * against the event table.
 */
#include "ui/gameplay/longform/Chapter1HouseholdEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/longform/Chapter1LongformSystem.h"

namespace tv {
namespace {

Value J(const char* text) { return *parse_json(text); }

// Bean is the only item with a ration value, 0.5 per jin, so the 10 jin in rich_state are worth
// 5.0 of food. The object is built on the first call and shared by later ones.
const Value& catalog() {
  static const Value c = J(R"({"items": [
    {"id": "bean", "inventory_unit": "jin", "ration_value_per_jin": 0.5, "tags": ["dry_staple"]},
    {"id": "wood_bundle", "inventory_unit": "unit"}, {"id": "stone_chunk", "inventory_unit": "unit"},
    {"id": "wild_herbs", "inventory_unit": "unit"}, {"id": "animal_bone", "inventory_unit": "unit"}
  ]})");
  return c;
}

// Only three event and choice pairs have an event score rule here. fortify raises the guards from
// 1 to 3 and still expects defense_builder 3, so the separate guards_recruited rule is not added
// on top. public_unrest.public_accounting expects people_leader 1 although it has no entry in this
// table.
Value config() {
  return J(R"({"enabled": true, "food_consumption_order": ["bean"],
    "event_route_score_rules": {"refugee_arrival.relief": {"people_leader": 2},
                                "bandit_warning.fortify": {"defense_builder": 3},
                                "liu_rent.pay_rent": {"market_operator": 1, "hard_survivor": 1}},
    "route_score_rules": {"guards_recruited": {"defense_builder": 1}},
    "route_tie_priority": ["food_guardian", "market_operator", "defense_builder", "people_leader", "hard_survivor"]})");
}

// A test that settles choices builds its own system and uses it for all its rows, so no row may
// depend on something the system remembers from the one before.
struct Economy {
  Chapter1LongformSystem longform{config(), catalog(), Value::object()};
};

// Long form started on day 1, so the absolute day is the long-form day.
Value active_state(int64_t day) {
  // The defaults keep the conditional events quiet: one bone in stock holds back the hunt, five
  // food days keep the guards content, and threat carries no pressures. A row's patch then wakes
  // just the conditions it names.
  Value state = J(R"({"story_flags": {"chapter1_first_hour_complete": true}, "longform_start_day": 1,
    "calendar_clock": {"shichen": 0}, "population": {"family": 3}, "threat": {}, "economy": {"food_days": 5.0},
    "market": {}, "inventory": {"animal_bone": 1}, "chapter1_phase": {"milestones": {}}})");
  state["calendar_clock"]["absolute_day"] = day;
  return state;
}

// A household in the middle of the long form, able to pay for every choice.
Value rich_state() {
  // The refusal table lowers one of these amounts at a time. The single wild_herbs is exactly what
  // brew_herbs uses up, and the two sick leave room both for a recovery and for a further case.
  return J(R"({"story_flags": {"chapter1_first_hour_complete": true}, "longform_start_day": 1,
    "calendar_clock": {"absolute_day": 20, "shichen": 4}, "grain_sheng": 5.0, "labor": 10,
    "village_attitude": 20, "inventory": {"wood_bundle": 5, "stone_chunk": 3, "wild_herbs": 1, "bean": 10},
    "market": {"silver_wen": 500, "counting_house_level": 2}, "manor": {"defense_score": 5},
    "storage": {}, "roster": {},
    "population": {"family": 3, "refugees": 0, "workers": 2, "guards": 1, "craftsmen": 0, "stewards": 0, "sick": 2},
    "threat": {"famine_pressure": 20, "public_unrest": 30, "official_attention": 10, "liu_pressure": 40,
               "bandit_threat": 20},
    "economy": {"food_remainder": 0.0, "daily_labor_income": 6},
    "chapter1_phase": {"milestones": {}, "route_scores": {"food_guardian": 0, "market_operator": 0,
        "defense_builder": 0, "people_leader": 0, "hard_survivor": 0}}})");
}

Value with_pending(Value state, const std::string& event_id) {
  // The state is taken by value, so the caller's base is not touched and only the returned copy
  // has the event. The full record is stored, not just the id, which matches what
  // ensure_pending_event writes.
  state["chapter1_phase"]["pending_event"] = Chapter1HouseholdEvents::event_record(event_id);
  return state;
}

// The command names the event as well as the choice, so a command meant for another event can be
// told apart from an answer to the pending one.
Value resolve_command(const std::string& event_id, const std::string& choice_id) {
  return Value{{"type", "chapter1.resolve_event"}, {"event_id", event_id}, {"choice_id", choice_id}};
}

// Checks {"a/b/c": value} paths of `root`, naming the row on failure.
void expect_paths(const Value& root, const Value& expected, const std::string& row) {
  // Only the listed paths are compared; an effect that a row does not mention goes unnoticed. Null
  // stands for an absent path, so a row cannot use it to expect a stored null.
  for (const auto& [path, value] : expected.items()) {
    const Value* got = find_path(root, path);
    if (value.is_null()) {
      EXPECT_EQ(got, nullptr) << row << ": " << path << " should be absent";
      continue;
    }
    // A failed ASSERT leaves only this helper. The remaining paths of the row are skipped, while
    // the calling test goes on with its next row.
    ASSERT_NE(got, nullptr) << row << ": " << path << " missing";
    EXPECT_TRUE(values_equal(*got, value))
        << row << ": " << path << " = " << got->dump() << ", want " << value.dump();
  }
}

TEST(Chapter1HouseholdEventsTest, EventsArriveOnTheirDaysAndConditions) {
  struct Row {
    const char* name;
    int64_t day;
    const char* patch;
    std::vector<std::string> resolved;
    const char* expected;  // "" for none
  };
  // Rows that look at a later event count these three as settled. Otherwise refugee_arrival, due
  // since day 8, would turn up where a row expects nothing.
  const std::vector<std::string> early = {"wilderness_hunt", "refugee_arrival", "bandit_warning"};
  // The rows fix precedence as well as limits. On day 11 without bones the hunt goes ahead of the
  // refugees, although both are due; on day 18 unrest beats sickness, and sickness still beats
  // refugees that are not settled. The near misses pin the limits: 2.9 food days raise the guards'
  // complaint and 3.0 do not, a pressure of 80 does not bring Liu on day 17 while 36 does on day
  // 18, and an attention of 90 brings no audit on day 23 while 30 does on day 24.
  const std::vector<Row> rows = {
      {"day 7 is too early", 7, "{}", {}, ""},
      {"refugees come on day 8", 8, "{}", {}, "refugee_arrival"},
      {"day 11 without bones", 11, R"({"inventory": {"animal_bone": 0}})", {}, "wilderness_hunt"},
      {"day 11 with a bone in stock", 11, "{}", {}, "refugee_arrival"},
      {"bandits follow the refugees", 15, "{}", {"refugee_arrival"}, "bandit_warning"},
      {"bandits never before the refugees", 30, "{}", {"wilderness_hunt"}, "refugee_arrival"},
      {"bandits wait for day 15", 14, "{}", {"refugee_arrival"}, ""},
      {"unrest first on day 18",
       18,
       R"({"threat": {"public_unrest": 60}, "population": {"sick": 3}})",
       {},
       "public_unrest"},
      {"sickness once unrest is settled",
       18,
       R"({"threat": {"public_unrest": 60}, "population": {"sick": 3}})",
       {"public_unrest"},
       "sickness_spread"},
      {"unrest 54 is not enough", 18, R"({"threat": {"public_unrest": 54}})", early, ""},
      {"hungry guards", 18, R"({"population": {"guards": 2}, "economy": {"food_days": 2.9}})", early,
       "guard_ration_complaint"},
      {"guards with three food days", 18, R"({"population": {"guards": 2}, "economy": {"food_days": 3.0}})",
       early, ""},
      {"a counting house without a steward", 18, R"({"market": {"counting_house_level": 1}})", early,
       "steward_accounting"},
      {"a steward stops the accounting event", 18,
       R"({"market": {"counting_house_level": 1}, "population": {"stewards": 1}})", early, ""},
      {"liu presses at 36", 18, R"({"threat": {"liu_pressure": 36}})", early, "liu_rent"},
      {"liu waits for day 18", 17, R"({"threat": {"liu_pressure": 80}})", early, ""},
      {"audit on day 24", 24, R"({"threat": {"official_attention": 30}})", early, "official_audit"},
      {"no audit on day 23", 23, R"({"threat": {"official_attention": 90}})", early, ""},
      {"nothing before the long form",
       20,
       R"({"story_flags": {"chapter1_first_hour_complete": false}})",
       {},
       ""},
  };
  for (const Row& row : rows) {
    Value state = active_state(row.day);
    // A merge patch keeps the keys it leaves out: setting guards to 2 leaves the family at 3.
    state.merge_patch(J(row.patch));
    // This is a copy, and the resolved marks go only into it while the milestones inside state
    // stay empty. ensure_pending_event therefore has to read them from the phase it is handed, and
    // it writes pending_event there too.
    Value phase = state["chapter1_phase"];
    for (const std::string& id : row.resolved) phase["milestones"][id + "_resolved"] = true;
    Chapter1HouseholdEvents::ensure_pending_event(phase, state);
    // The phase starts without a pending_event, so an empty value here means that the day raised
    // nothing.
    const Value& pending = dict_ref(phase, "pending_event");
    if (std::string(row.expected).empty()) {
      EXPECT_TRUE(pending.empty()) << row.name << ": raised " << pending.dump();
    } else {
      EXPECT_EQ(get_string(pending, "id"), row.expected) << row.name;
      EXPECT_EQ(pending, Chapter1HouseholdEvents::event_record(row.expected)) << row.name;
    }
  }

  // One event at a time: a pending one is never replaced.
  Value state = active_state(18);
  // Unrest 90 on day 18 would raise public_unrest, as 60 does in the table. The unchanged id below
  // therefore comes from the event already pending, not from a lack of candidates.
  state["threat"]["public_unrest"] = 90;
  Value phase = with_pending(state, "refugee_arrival")["chapter1_phase"];
  Chapter1HouseholdEvents::ensure_pending_event(phase, state);
  EXPECT_EQ(phase["pending_event"]["id"], "refugee_arrival");

  // The stored record is what the player reads.
  const Value bandits = Chapter1HouseholdEvents::event_record("bandit_warning");
  EXPECT_EQ(bandits["title"], "山路脚印逼近院门");
  ASSERT_EQ(bandits["options"].size(), 4u);
  // The option is compared whole, so it must hold id, title and desc and nothing else.
  EXPECT_EQ(bandits["options"][0],
            J(R"({"id": "fortify", "title": "加固院门", "desc": "耗木石和劳力，组织两名守夜人。"})"));
  EXPECT_EQ(Chapter1HouseholdEvents::event_ids().size(), 9u);
}

TEST(Chapter1HouseholdEventsTest, EveryChoiceSettlesWithItsEffects) {
  struct Row {
    const char* event;
    const char* choice;
    const char* patch;
    const char* title;
    const char* effects;  // {"path": value}; null means absent
  };
  // Two kinds of number appear here. inventory_change, resource_change and npc_change hold
  // differences, such as wood_bundle -4, while resource_set, market_change and the long-form
  // population and threat hold new totals: bribe_scouts costs 80, so 500 wen becomes 420, and
  // counting_house_level is carried along unchanged at 2. A null in a patch deletes the key, so
  // those rows start from a default: ignore takes a missing bandit_threat to 20.
  const std::vector<Row> rows = {
      {"refugee_arrival", "relief", "{}", "薄粥留人",
       R"({"resource_set/grain_sheng": 3.5, "chapter1_longform_change/population/refugees": 3,
           "chapter1_longform_change/threat/public_unrest": 22, "npc_change/village_attitude": 6,
           "chapter1_longform_change/economy/food_days": 3.1,
           "chapter1_longform_change/chapter1_phase/route_scores/people_leader": 2})"},
      {"refugee_arrival", "recruit_workers", "{}", "以工换粮",
       R"({"chapter1_longform_change/population/refugees": 1, "chapter1_longform_change/population/workers": 4,
           "market_change": null, "npc_change": null})"},
      {"refugee_arrival", "refuse", R"({"threat": {"public_unrest": null}})", "院门合上",
       R"({"chapter1_longform_change/threat/public_unrest": 16, "npc_change/village_attitude": -4})"},
      {"bandit_warning", "fortify", "{}", "木桩立在夜色里",
       R"({"inventory_change/wood_bundle": -4, "inventory_change/stone_chunk": -2, "resource_change/labor": -4,
           "chapter1_longform_change/population/guards": 3, "chapter1_longform_change/threat/bandit_threat": 28,
           "manor_change/defense_score": 25, "manor_change/defense_state": "木桩加固，已有两人轮夜守门",
           "chapter1_longform_change/chapter1_phase/route_scores/defense_builder": 3})"},
      {"bandit_warning", "bribe_scouts", R"({"threat": {"bandit_threat": null}})", "铜钱买来山路",
       R"({"market_change/silver_wen": 420, "market_change/counting_house_level": 2,
           "chapter1_longform_change/threat/bandit_threat": 0, "chapter1_longform_change/threat/official_attention": 12})"},
      {"bandit_warning", "share_rations", "{}", "守夜碗里有热气",
       R"({"resource_set/grain_sheng": 3.0, "chapter1_longform_change/threat/public_unrest": 26,
           "npc_change/village_attitude": 4})"},
      {"bandit_warning", "ignore", R"({"threat": {"bandit_threat": null}})", "黑夜自己落下",
       R"({"chapter1_longform_change/threat/bandit_threat": 20})"},
      {"liu_rent", "pay_rent", "{}", "旧契暂压",
       R"({"market_change/silver_wen": 380, "chapter1_longform_change/threat/liu_pressure": 28,
           "chapter1_longform_change/threat/official_attention": 12,
           "chapter1_longform_change/chapter1_phase/route_scores/market_operator": 1})"},
      {"liu_rent", "public_resist", "{}", "村口替沈家说话",
       R"({"chapter1_longform_change/threat/liu_pressure": 48, "chapter1_longform_change/threat/public_unrest": 24,
           "npc_change/village_attitude": 4})"},
      {"liu_rent", "market_trick", "{}", "粮契反压旧契",
       R"({"chapter1_longform_change/threat/liu_pressure": 36,
           "chapter1_longform_change/threat/official_attention": 16})"},
      {"official_audit", "bribe_clerk", "{}", "袖口吞下铜钱",
       R"({"market_change/silver_wen": 340, "chapter1_longform_change/threat/official_attention": 0,
           "chapter1_longform_change/threat/liu_pressure": 43})"},
      {"official_audit", "show_books",
       R"({"market": {"counting_house_level": 3}, "threat": {"official_attention": 20}})", "账页摊开无乱墨",
       R"({"chapter1_longform_change/threat/official_attention": 4, "market_change": null})"},
      {"official_audit", "offer_grain", "{}", "一份官粮换过册",
       R"({"resource_set/grain_sheng": 3.0, "chapter1_longform_change/threat/official_attention": 2})"},
      {"public_unrest", "share_food", "{}", "稠粥压住怨声",
       R"({"resource_set/grain_sheng": 3.5, "chapter1_longform_change/threat/public_unrest": 20,
           "npc_change/village_attitude": 3})"},
      {"public_unrest", "public_accounting", "{}", "工票仓账摊给众人看",
       R"({"chapter1_longform_change/threat/public_unrest": 22, "chapter1_longform_change/threat/official_attention": 13,
           "chapter1_longform_change/threat/liu_pressure": 42, "npc_change/village_attitude": 2,
           "chapter1_longform_change/chapter1_phase/route_scores/people_leader": 1})"},
      {"public_unrest", "strict_rules", "{}", "规矩压过怨声",
       R"({"chapter1_longform_change/threat/public_unrest": 36, "npc_change/village_attitude": -3})"},
      {"sickness_spread", "brew_herbs", "{}", "苦汤压住热症",
       R"({"inventory_change/wild_herbs": -1, "chapter1_longform_change/population/sick": 1,
           "chapter1_longform_change/population/workers": 3, "chapter1_longform_change/threat/famine_pressure": 17,
           "npc_change/vuz": 2})"},
      {"sickness_spread", "isolate_rest", "{}", "暖角留给病人",
       R"({"resource_change/labor": -3, "chapter1_longform_change/population/sick": 1,
           "chapter1_longform_change/population/workers": 3, "chapter1_longform_change/threat/public_unrest": 32,
           "npc_change/vuz": 1})"},
      {"sickness_spread", "endure_sickness", "{}", "热症硬熬过去",
       R"({"chapter1_longform_change/population/sick": 3, "chapter1_longform_change/population/workers": 1,
           "chapter1_longform_change/threat/famine_pressure": 24, "npc_change/vuz": -2})"},
      {"sickness_spread", "endure_sickness", R"({"population": {"workers": 0, "guards": 0, "refugees": 2}})",
       "热症硬熬过去",
       R"({"chapter1_longform_change/population/refugees": 1, "chapter1_longform_change/population/sick": 3})"},
      {"guard_ration_complaint", "add_rations", "{}", "守夜锅里添了粮",
       R"({"resource_set/grain_sheng": 3.5, "chapter1_longform_change/threat/public_unrest": 24,
           "chapter1_longform_change/threat/bandit_threat": 16, "npc_change/village_attitude": 2})"},
      {"guard_ration_complaint", "rotate_watch", "{}", "守夜班重新排过",
       R"({"resource_change/labor": -3, "chapter1_longform_change/threat/public_unrest": 26,
           "chapter1_longform_change/threat/bandit_threat": 22})"},
      {"guard_ration_complaint", "dismiss_guard", "{}", "院门少了一名守夜人",
       R"({"chapter1_longform_change/population/guards": 0, "chapter1_longform_change/threat/public_unrest": 28,
           "chapter1_longform_change/threat/bandit_threat": 28, "manor_change/defense_score": 0,
           "manor_change/defense_state": "守夜人少了一名，院门风声重新变硬"})"},
      {"steward_accounting", "appoint", "{}", "账房正式立了管事",
       R"({"chapter1_longform_change/population/stewards": 1, "chapter1_longform_change/economy/daily_labor_income": 7,
           "chapter1_longform_change/threat/public_unrest": 24, "chapter1_longform_change/threat/official_attention": 6,
           "market_change/silver_wen": 380})"},
      {"steward_accounting", "suwan_temp", "{}", "苏婉暂管账页",
       R"({"chapter1_longform_change/threat/official_attention": 5, "chapter1_longform_change/threat/public_unrest": 28,
           "npc_change/vuz": 1})"},
      {"steward_accounting", "delay", "{}", "账页继续堆着",
       R"({"chapter1_longform_change/threat/public_unrest": 36,
           "chapter1_longform_change/threat/official_attention": 14})"},
      {"wilderness_hunt", "leave_bones", "{}", "绕开荒沟",
       R"({"chapter1_longform_change/economy": null, "chapter1_longform_change/threat": null,
           "inventory_change": null, "npc_change": null})"},
  };
  Economy e;
  // The sickness rows move people between groups without changing their number. From 2 sick and 2
  // workers, brew_herbs makes 1 and 3, and endure_sickness makes 3 and 1. When there are neither
  // workers nor guards, a refugee falls ill instead, so 2 refugees become 1.
  for (const Row& row : rows) {
    const std::string name = std::string(row.event) + "." + row.choice;
    Value state = rich_state();
    state.merge_patch(J(row.patch));
    state = with_pending(state, row.event);
    // One spare roll is offered so that a choice which wrongly takes one is caught by the size
    // check below. leave_bones belongs to the hunt but must not take it either.
    Value rolls = J("[0.9]");
    const Value out = e.longform.settle(state, resolve_command(row.event, row.choice), rolls);
    ASSERT_TRUE(get_bool(out["result"], "success")) << name << ": " << out["result"].dump();
    // Preview and settle have to agree on the same state: a choice that succeeds must also be
    // offered.
    EXPECT_TRUE(get_bool(e.longform.preview(state, resolve_command(row.event, row.choice)), "available"))
        << name;
    EXPECT_EQ(out["result"]["title"], row.title) << name;
    // The result is delivered twice, once for the caller and once as narration inside the effects,
    // and the two must not drift apart.
    EXPECT_EQ(out["effects"]["narration"], out["result"]) << name;
    EXPECT_EQ(rolls.size(), 1u) << name << ": only the hunt takes a roll";
    expect_paths(out["effects"], J(row.effects), name);
  }
}

TEST(Chapter1HouseholdEventsTest, ClosingWritesMilestonesAndClearsTheEvent) {
  Economy e;
  Value rolls = Value::array();
  // A household event: no threat mark; a threat event: the mark; both listed once.
  Value state = with_pending(rich_state(), "refugee_arrival");
  // The id is in the list before the event closes, so appending without a check would leave it
  // there twice.
  state["chapter1_phase"]["resolved_threat_events"] = J(R"(["refugee_arrival"])");
  // The milestones are compared as a whole below, so a stray threat_event_refugee_arrival key
  // would fail the test.
  Value phase = e.longform.settle(state, resolve_command("refugee_arrival", "refuse"),
                                  rolls)["effects"]["chapter1_longform_change"]["chapter1_phase"];
  EXPECT_EQ(phase["milestones"],
            J(R"({"refugee_arrival_resolved": true, "refugee_arrival_choice": "refuse"})"));
  EXPECT_EQ(phase["resolved_threat_events"], J(R"(["refugee_arrival"])"));
  EXPECT_EQ(phase["pending_event"], Value::object());
  // No rule for refugee_arrival.refuse in this config: logged, scores kept, still a success.
  EXPECT_EQ(phase["route_scores"]["hard_survivor"], 0);

  state = with_pending(rich_state(), "liu_rent");
  const Value out = e.longform.settle(state, resolve_command("liu_rent", "pay_rent"), rolls);
  phase = out["effects"]["chapter1_longform_change"]["chapter1_phase"];
  EXPECT_EQ(phase["milestones"]["threat_event_liu_rent"], true);
  EXPECT_EQ(phase["milestones"]["liu_rent_choice"], "pay_rent");
  EXPECT_EQ(phase["resolved_threat_events"], J(R"(["liu_rent"])"));
  EXPECT_EQ(phase["route_scores"]["hard_survivor"], 1);
  // An ordinary settlement also writes the economy back, unlike the hunt below, whose long-form
  // change has a single entry.
  EXPECT_TRUE(out["effects"]["chapter1_longform_change"].contains("economy"));

  // The hunt: one roll, below 0.5 one bone, from 0.5 two; only the phase is written.
  struct Roll {
    const char* rolls;
    int64_t bones;
  };
  // From [0.49, 0.7] comes one bone, which shows that the roll is taken from the front, since 0.7
  // would give two. With no roll left the hunt falls back to one bone instead of failing.
  for (const Roll& roll : std::vector<Roll>{{"[0.49, 0.7]", 1}, {"[0.5]", 2}, {"[]", 1}}) {
    Value list = J(roll.rolls);
    const size_t before = list.size();
    const Value hunt = e.longform.settle(with_pending(rich_state(), "wilderness_hunt"),
                                         resolve_command("wilderness_hunt", "recover_bones"), list);
    const Value& effects = hunt["effects"];
    EXPECT_EQ(effects["inventory_change"]["animal_bone"], roll.bones) << roll.rolls;
    // The ledger files the gain under the item and then under its source, here event. Its count
    // must equal the inventory change.
    const Value ledger = Value{{"animal_bone", Value{{"event", roll.bones}}}};
    EXPECT_EQ(effects["acquisition_ledger_change"], ledger) << roll.rolls;
    // The drawn number is also written into the text, so body, emphasis, stock and ledger all have
    // to show the same count.
    EXPECT_EQ(hunt["result"]["body"], "众人赶在野狗围来前翻出" + std::to_string(roll.bones) +
                                          "份完整兽骨，磨骨肥料终于多了一条应急来源。");
    EXPECT_EQ(hunt["result"]["emphasis"][0], std::to_string(roll.bones) + "份兽骨");
    // size_t is unsigned, so before - 1 would wrap around for the empty list; that case expects 0
    // separately.
    EXPECT_EQ(list.size(), before == 0 ? 0u : before - 1) << roll.rolls;
    EXPECT_EQ(effects["chapter1_longform_change"].size(), 1u);
    const Value& hunt_phase = effects["chapter1_longform_change"]["chapter1_phase"];
    EXPECT_EQ(hunt_phase["milestones"]["wilderness_hunt_resolved"], true);
    EXPECT_FALSE(hunt_phase["milestones"].contains("threat_event_wilderness_hunt"));
  }

  // Rations already served today cover the draw: grain and stock stay.
  state = with_pending(rich_state(), "refugee_arrival");
  // Relief normally draws 1.5, which takes the grain from 5.0 to 3.5 in the table above. The 2.0
  // served here is more than that draw, so nothing remains to be taken from the stores.
  state["storage"]["household_food_served_value"] = 2.0;
  // The effects are copied into a Value of their own, because the object settle returns is gone
  // once this statement ends.
  const Value relief =
      e.longform.settle(state, resolve_command("refugee_arrival", "relief"), rolls)["effects"];
  EXPECT_EQ(relief["resource_set"]["grain_sheng"], 5.0);
  EXPECT_EQ(relief["inventory_set"], state["inventory"]);
}

TEST(Chapter1HouseholdEventsTest, RefusalsChangeNothing) {
  struct Row {
    const char* event;
    const char* choice;
    const char* patch;
    const char* title;
    const char* body;  // nullptr: not checked
  };
  // Relief alone draws 1.5, so 0.5 is too little. The patch has to cut the beans as well as the
  // grain, because the 10 jin in rich_state would still be worth 5.0 of food.
  const char* hungry = R"({"grain_sheng": 0.0, "inventory": {"bean": 1}})";  // 0.5 of food value
  // The silver, labor, wood and stone rows sit one unit below the price: 79 wen against 80, 119
  // against 120, 159 against 160, labor 3 against 4. Appointing a steward with 119 wen and
  // attitude 0 falls short twice and expects the purse title, so money is checked before attitude.
  // A choice the event does not have, the empty id included, gets one common title and a body that
  // names the choices of that event.
  const std::vector<Row> rows = {
      {"refugee_arrival", "relief", hungry, "粮袋太薄", "锅里连自家明日的口粮都凑不齐，眼下开不了赈济锅。"},
      {"bandit_warning", "fortify", R"({"inventory": {"wood_bundle": 3}})", "木石人手不足", nullptr},
      {"bandit_warning", "fortify", R"({"inventory": {"stone_chunk": 1}})", "木石人手不足", nullptr},
      {"bandit_warning", "fortify", R"({"labor": 3})", "木石人手不足", nullptr},
      {"bandit_warning", "bribe_scouts", R"({"market": {"silver_wen": 79}})", "钱袋不够", nullptr},
      {"bandit_warning", "share_rations", hungry, "口粮不够", nullptr},
      {"liu_rent", "pay_rent", R"({"market": {"silver_wen": 119}})", "钱袋压不住旧契", nullptr},
      {"liu_rent", "public_resist", R"({"village_attitude": 9})", "村口声势不够", nullptr},
      {"official_audit", "bribe_clerk", R"({"market": {"silver_wen": 159}})", "打点不够", nullptr},
      {"official_audit", "show_books", R"({"market": {"counting_house_level": 0}})", "账房还没立稳", nullptr},
      {"official_audit", "offer_grain", hungry, "官粮凑不齐", nullptr},
      {"public_unrest", "share_food", hungry, "锅里添不出稠粥", nullptr},
      {"sickness_spread", "brew_herbs", R"({"inventory": {"wild_herbs": null}})", "药篮空着", nullptr},
      {"sickness_spread", "isolate_rest", R"({"labor": 2})", "人手挪不开", nullptr},
      {"guard_ration_complaint", "add_rations", hungry, "守夜锅添不满", nullptr},
      {"guard_ration_complaint", "rotate_watch", R"({"labor": 2})", "排不开守夜班", nullptr},
      {"guard_ration_complaint", "dismiss_guard", R"({"population": {"guards": 0}})", "无人可散", nullptr},
      {"steward_accounting", "appoint", R"({"market": {"silver_wen": 119}, "village_attitude": 0})",
       "钱袋不够立管事", nullptr},
      {"steward_accounting", "appoint", R"({"village_attitude": 9})", "村口还不服账",
       "村里还没真信沈家账房，硬立管事只会被说成关门做账。"},
      {"refugee_arrival", "open_gate", "{}", "没有这条处置", "这桩事只能赈济、招工或闭门拒绝。"},
      {"wilderness_hunt", "dig", "{}", "没有这条处置", "这桩事只能拾回兽骨或绕开荒沟。"},
      {"steward_accounting", "", "{}", "没有这条处置", "这次只能正式任命管事、请苏婉暂管，或暂缓不立。"},
  };
  Economy e;
  for (const Row& row : rows) {
    const std::string name = std::string(row.event) + "." + row.choice + " " + row.patch;
    Value state = rich_state();
    // Null in a patch removes wild_herbs altogether, and an item missing from the inventory must
    // count as none in stock.
    state.merge_patch(J(row.patch));
    state = with_pending(state, row.event);
    Value rolls = J("[0.3]");
    const Value out = e.longform.settle(state, resolve_command(row.event, row.choice), rolls);
    // Empty effects also mean that no phase is written, so a refusal does not clear the pending
    // event or mark it as resolved.
    EXPECT_EQ(out["effects"], Value::object()) << name;
    EXPECT_EQ(out["result"]["success"], false) << name;
    EXPECT_EQ(out["result"]["blocked"], true) << name;
    EXPECT_EQ(out["result"]["title"], row.title) << name;
    EXPECT_EQ(out["result"]["emphasis"], Value::array({row.title})) << name;
    if (row.body != nullptr) {
      EXPECT_EQ(out["result"]["body"], row.body) << name;
    }
    EXPECT_EQ(rolls.size(), 1u) << name << ": a refusal takes no roll";
    // The preview greys the choice out with the same title: a shortfall is not offered first.
    const Value preview = e.longform.preview(state, resolve_command(row.event, row.choice));
    EXPECT_EQ(preview["available"], false) << name;
    EXPECT_EQ(preview["title"], row.title) << name;
  }

  // Nothing pending, another event pending, or a pending id without rules.
  Value rolls = Value::array();
  // liu_rent has rules of its own, so these first two refusals depend only on the pending event:
  // there is none, or its id differs from the one in the command.
  const Value none = e.longform.settle(rich_state(), resolve_command("liu_rent", "pay_rent"), rolls);
  EXPECT_EQ(none["result"]["title"], "事已错过");
  EXPECT_EQ(none["effects"], Value::object());
  const Value other = e.longform.settle(with_pending(rich_state(), "bandit_warning"),
                                        resolve_command("liu_rent", "pay_rent"), rolls);
  EXPECT_EQ(other["result"]["title"], "事已错过");
  // Here the ids match and the stored record even lists the option, yet there are no rules for
  // locusts. The stored options alone do not make a choice valid, and the player gets a different
  // title from the one for a missed event.
  Value strange = rich_state();
  strange["chapter1_phase"]["pending_event"] =
      J(R"({"id": "locusts", "title": "蝗灾", "options": [{"id": "burn"}]})");
  EXPECT_EQ(e.longform.settle(strange, resolve_command("locusts", "burn"), rolls)["result"]["title"],
            "尚无章法");
  EXPECT_EQ(e.longform.preview(strange, resolve_command("locusts", "burn"))["title"], "尚无章法");
  EXPECT_EQ(e.longform.preview(rich_state(), resolve_command("liu_rent", "pay_rent"))["title"], "事已错过");
}

TEST(Chapter1HouseholdEventsTest, KeyChoicesFollowTheEventTable) {
  // Four choices go in and two rows come out. The hunt is left out although recover_bones is a
  // real choice, and a choice id that the event does not have is dropped without an error.
  // steward_accounting stands first in the input and still comes out second.
  const Value rows = Chapter1HouseholdEvents::key_choices(
      J(R"({"steward_accounting_choice": "delay", "refugee_arrival_choice": "recruit_workers",
            "wilderness_hunt_choice": "recover_bones", "liu_rent_choice": "no_such_choice"})"));
  ASSERT_EQ(rows.size(), 2u);
  // The row id joins the event id and the choice id. The choice text is the same as the title that
  // settle gives for recruit_workers.
  EXPECT_EQ(rows[0], J(R"({"id": "refugee_arrival_recruit_workers", "title": "流民来投", "choice": "以工换粮",
                           "consequence": "你留下肯做活的人，庄上多了手，也多了每日要添的饭。", "tone": "leader"})"));
  EXPECT_EQ(rows[1]["id"], "steward_accounting_delay");
  EXPECT_EQ(rows[1]["title"], "管事荐账");
}

// The packaged balance scores every scored choice (a missing key would only be logged).
TEST(Chapter1HouseholdEventsTest, PackagedBalanceScoresEveryScoredChoice) {
  // Reads the packaged file directly instead of using config() above, so a change to the balance
  // data or to the event table is caught when the two no longer match.
  const auto text =
      files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/balance_chapter1.json");
  ASSERT_TRUE(text.has_value());
  const Value rules = dict_ref(dict_ref(*parse_json(*text), "chapter1_longform"), "event_route_score_rules");
  const std::vector<std::string> routes = {"food_guardian", "market_operator", "defense_builder",
                                           "people_leader", "hard_survivor"};
  size_t scored = 0;
  for (const std::string& id : Chapter1HouseholdEvents::event_ids()) {
    // The hunt and public_unrest.public_accounting, skipped further down, have no entry in the
    // packaged rules. Both must also stay out of scored, or the count at the end would not match.
    if (id == "wilderness_hunt") continue;
    // Held in a local so that the options stay alive while the loop walks through them.
    const Value record = Chapter1HouseholdEvents::event_record(id);
    for (const Value& option : record["options"]) {
      const std::string key = id + "." + get_string(option, "id");
      if (key == "public_unrest.public_accounting") continue;
      ++scored;
      // A missing key shows up as an empty rule, so the check below names the pair that lacks one.
      const Value& rule = dict_ref(rules, key);
      EXPECT_FALSE(rule.empty()) << key;
      for (const auto& [route, delta] : rule.items()) {
        // A misspelt route would still make the rule non-empty, so the names are held against the
        // five keys that route_scores has in rich_state.
        EXPECT_NE(std::find(routes.begin(), routes.end(), route), routes.end()) << key << ": " << route;
        EXPECT_TRUE(delta.is_number_integer()) << key;
      }
    }
  }
  // The loop has already required a rule for each scored pair. Equal counts then leave no room for
  // a leftover key, such as one for a choice that has since been renamed.
  EXPECT_EQ(scored, rules.size()) << "no rule for a pair that is never scored";
}

}  // namespace
}  // namespace tv
