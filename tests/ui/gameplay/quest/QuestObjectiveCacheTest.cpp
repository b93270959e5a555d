// The quest module's kept objectives: each quest is evaluated again when a
// section its objectives read moves, and a pass over a section that is its own
// rebuild writes nothing only while nothing the rebuild reads moved. Every
// case moves one input (bumping its section, as the hub does) and expects
// what a module without kept objectives answers.

#include "ui/gameplay/quest/QuestObjectiveCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/gameplay/quest/Chapter1QuestSystem.h"
#include "ui/gameplay/quest/QuestObjectiveEvaluator.h"

namespace tv {
namespace {

Value J(const char* text) { return *parse_json(text); }

// The hub's revisions, by name.
class Revisions : public SectionRevisionReader {
 public:
  int section_id(std::string_view name) const override {
    const auto [it, added] = _ids.emplace(std::string(name), static_cast<int>(_ids.size()));
    return it->second;
  }
  uint64_t now() const override { return _now; }
  bool changed_since(const std::vector<int>& sections, uint64_t revision) const override {
    if (_all > revision) return true;
    for (int s : sections) {
      const auto it = _bumped.find(s);
      if (it != _bumped.end() && it->second > revision) return true;
    }
    return false;
  }
  void bump(const std::string& section) { _bumped[section_id(section)] = ++_now; }
  // As a settled day does.
  void bump_all() { _all = ++_now; }

 private:
  mutable std::map<std::string, int> _ids;
  std::map<int, uint64_t> _bumped;
  uint64_t _now = 1;
  uint64_t _all = 0;
};

// One open side quest per row, accepted, with the row's objective.
Value quest_table(const Value& objective) {
  Value q = J(R"({"id":"q","type":"side","title":"试","objectives":[]})");
  q["objectives"].push_back(objective);
  Value table = J(R"({"revision":4,"quests":[]})");
  table["quests"].push_back(q);
  return table;
}

const char* BASE_STATE = R"({
  "calendar_clock":{"absolute_day":2},"mainline_flow":{"active_quest_id":"","active_beat_id":"b"},
  "story_flags":{},"inventory":{"egg":0,"fuel":0,"wood_bundle":0},"population":{"workers":0},
  "tech_tree":{"completed_nodes":[],"current_research_id":""},"workshop":{"completed_recipe_counts":{}},
  "market":{"closed_ticket_history":[],"counting_house_level":0},
  "trade":{"order_history":[],"accepted_orders":[]},
  "farm":{"plots":[{"id":1,"crop_id":""}],"planted_crop_counts":{},"harvested_crop_counts":{},
          "roster_settlement_days":{}},
  "roster":{"owned_member_ids":[],"contracts":{},"assignments":{},"guest_book_seen":false},
  "cooking":{"recipe_mastery":{}},"manor":{"building_levels":{},"night_raid":{"prepared":false}},
  "storage":{"organized_level":0,"processing_started_counts":{}},"grain_sheng":0,
  "ventures":{"ventures":{"soap":{"unlocked":true,"stage":"clue"}}},
  "quest_state":{"revision":4,"accepted_side_ids":["q"]}})";

struct Row {
  const char* group;
  const char* objective;
  const char* section;  // bumped with the change; "" for the clock, which is compared by day
  const char* change;   // merged into the state
};

const Row ROWS[] = {
    {"story flag", R"({"id":"o","type":"story_flag","flag":"met"})", "story_flags",
     R"({"story_flags":{"met":true}})"},
    {"tech", R"({"id":"o","type":"tech_completed","node_id":"n"})", "tech_tree",
     R"({"tech_tree":{"completed_nodes":["n"]}})"},
    {"tech research", R"({"id":"o","type":"tech_research_active"})", "tech_tree",
     R"({"tech_tree":{"current_research_id":"n"}})"},
    {"workshop", R"({"id":"o","type":"workshop_output_received","recipe_id":"r"})", "workshop",
     R"({"workshop":{"completed_recipe_counts":{"r":1}}})"},
    {"market", R"({"id":"o","type":"market_counting_house_level"})", "market",
     R"({"market":{"counting_house_level":1}})"},
    {"trade", R"({"id":"o","type":"trade_spot_sale_count_at_least"})", "trade",
     R"({"trade":{"order_history":[{"type":"spot_sale"}]}})"},
    {"farm counts", R"({"id":"o","type":"crop_planted_count_at_least","crop_id":"yam"})", "farm",
     R"({"farm":{"planted_crop_counts":{"yam":1}}})"},
    {"farm plot", R"({"id":"o","type":"farm_plot_state","match":{"crop_id":"yam"}})", "farm",
     R"({"farm":{"plots":[{"id":1,"crop_id":"yam"}]}})"},
    {"roster", R"({"id":"o","type":"roster_member_owned","member_id":"zu"})", "roster",
     R"({"roster":{"owned_member_ids":["zu"]}})"},
    {"inventory", R"({"id":"o","type":"inventory_at_least","item_id":"egg"})", "inventory",
     R"({"inventory":{"egg":1}})"},
    {"inventory fuel", R"({"id":"o","type":"inventory_has_all","items":{"fuel":1}})", "inventory",
     R"({"inventory":{"wood_bundle":1}})"},
    {"cooking", R"({"id":"o","type":"cooking_recipe_completed","recipe_id":"stew"})", "cooking",
     R"({"cooking":{"recipe_mastery":{"stew":1}}})"},
    {"top-level resource", R"({"id":"o","type":"resource_at_least","resource":"grain_sheng","amount":1})",
     "grain_sheng", R"({"grain_sheng":2})"},
    {"manor", R"({"id":"o","type":"building_level","building_id":"wall"})", "manor",
     R"({"manor":{"building_levels":{"wall":1}}})"},
    {"raid", R"({"id":"o","type":"manor_raid_state","prepared":true})", "manor",
     R"({"manor":{"night_raid":{"prepared":true}}})"},
    {"raid won", R"({"id":"o","type":"manor_raid_state","prepared":true})", "story_flags",
     R"({"story_flags":{"first_defense_won":true}})"},
    {"storage", R"({"id":"o","type":"storage_level","field":"organized_level"})", "storage",
     R"({"storage":{"organized_level":1}})"},
    {"population", R"({"id":"o","type":"population_at_least","amount":1})", "population",
     R"({"population":{"workers":1}})"},
    {"day", R"({"id":"o","type":"day_reached","day":3})", "", R"({"calendar_clock":{"absolute_day":3}})"},
    {"ventures", R"({"id":"o","type":"venture_stage_at_least","venture_id":"soap","stage":"research"})",
     "ventures", R"({"ventures":{"ventures":{"soap":{"stage":"research"}}}})"},
};

const Value& objective_of(const Value& section) {
  return dict_ref(dict_ref(dict_ref(section, "objective_states"), "q"), "o");
}

TEST(QuestObjectiveCacheTest, AQuestIsEvaluatedAgainWhenWhatItsObjectiveReadsMoves) {
  for (const Row& row : ROWS) {
    SCOPED_TRACE(row.group);
    const Value table = quest_table(J(row.objective));
    Chapter1QuestSystem kept(table, J(R"({"nodes":[]})"));
    const Chapter1QuestSystem fresh(table, J(R"({"nodes":[]})"));
    Revisions revisions;
    Value state = J(BASE_STATE);
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    ASSERT_FALSE(get_bool(objective_of(state["quest_state"]), "completed"));

    // A write elsewhere leaves the kept evaluation in place.
    revisions.bump("weather");
    const uint64_t served = kept.kept_objectives()->served();
    EXPECT_EQ(kept.ensure_state_defaults(state), fresh.ensure_state_defaults(state));
    EXPECT_GT(kept.kept_objectives()->served(), served);

    // Its own section written with nothing changed: evaluated again to the same,
    // which must not hold back the change that follows.
    if (*row.section != '\0') revisions.bump(row.section);
    EXPECT_EQ(kept.ensure_state_defaults(state), fresh.ensure_state_defaults(state));

    state.merge_patch(J(row.change));
    if (*row.section != '\0') revisions.bump(row.section);
    const Value section = kept.ensure_state_defaults(state);
    EXPECT_TRUE(get_bool(objective_of(section), "completed"));
    EXPECT_EQ(section, fresh.ensure_state_defaults(state));
    // And what is kept from that pass is the moved evaluation.
    EXPECT_EQ(kept.ensure_state_defaults(state), section);
  }
}

// A quest marked completed while what its objectives read stays put (a load
// closing the completed list, a follow-up's news) shows its objectives as a
// completed quest does, not as they were kept while it was open.
// The states a pass gave, written into the section after the day, are served
// again when the next pass evaluates from them, but only for a quest whose
// every step follows one before it: a step following a later one reads that
// one as stored, so evaluating the new states over again may give more.
TEST(QuestObjectiveCacheTest, TheStatesAPassGaveServeThePassFromThemOnlyWhereTheyAreTheirOwnRebuild) {
  struct Case {
    const char* what;
    const char* objectives;
    bool served;
  };
  const Case cases[] = {
      {"the steps in order",
       R"([{"id":"a","type":"day_reached","day":1},{"id":"b","type":"day_reached","day":1,"after_objective":"a"}])",
       true},
      {"a step following a later one",
       R"([{"id":"b","type":"day_reached","day":1,"after_objective":"a"},{"id":"a","type":"day_reached","day":1}])",
       false},
  };
  const QuestObjectiveEvaluator evaluator;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Revisions revisions;
    const Value state = J(BASE_STATE);
    QuestObjectiveCache cache(revisions, state);
    Value quest = J(R"({"id":"q","type":"side"})");
    quest["objectives"] = J(c.objectives);
    const Value stored = J(R"({"a":{"note":1}})");
    ASSERT_EQ(cache.find(0, quest, false, stored), nullptr);
    const Value given = evaluator.rebuild_states(state, quest, false, stored);
    cache.keep(0, false, stored, given);
    // A fresh evaluation from the states it gave, against what is served.
    const Value again = evaluator.rebuild_states(state, quest, false, given);
    const Value* served = cache.find(0, quest, false, given);
    EXPECT_EQ(served != nullptr, c.served);
    if (served != nullptr) {
      EXPECT_EQ(*served, again);
      EXPECT_TRUE(cache.kept_as_stored(0));
    }
    if (!c.served) {
      EXPECT_NE(again, given);  // where serving them would be wrong
    }
  }
}

// Of a quest whose steps follow in order, an evaluation reads only the steps
// it evaluated: one not done as stored whose earlier step is done (as this
// evaluation gave it). A write of what no such step reads leaves the kept
// states served; a written section whose steps give what they gave serves
// them too. Each row is held to a fresh evaluation after its change.
TEST(QuestObjectiveCacheTest, AKeptEvaluationIsServedOverWritesOfStepsItDidNotEvaluate) {
  struct Case {
    const char* what;
    const char* stored;
    bool completed;
    const char* before;   // merged into the state before the evaluation is kept
    const char* change;   // merged after it
    const char* section;  // bumped with the change ("": the clock)
    bool served;
  };
  const char* objectives =
      R"([{"id":"a","type":"inventory_at_least","item_id":"egg"},
          {"id":"b","type":"building_level","building_id":"wall","after_objective":"a"},
          {"id":"c","type":"day_reached","day":3,"after_objective":"b"}])";
  const Case cases[] = {
      {"the first step open, the later step's section written", "{}", false, "{}",
       R"({"manor":{"building_levels":{"wall":1}}})", "manor", true},
      {"the first step open, its stock written and short still", "{}", false, "{}",
       R"({"inventory":{"wood_bundle":1}})", "inventory", true},
      {"the first step open, its stock written and met", "{}", false, "{}", R"({"inventory":{"egg":1}})",
       "inventory", false},
      {"the first step done as stored, its stock written", R"({"a":{"completed":true}})", false, "{}",
       R"({"inventory":{"egg":1}})", "inventory", true},
      {"the first step done as stored, the next one's section written", R"({"a":{"completed":true}})", false,
       "{}", R"({"manor":{"building_levels":{"wall":1}}})", "manor", false},
      {"the first step met by this evaluation, the next one's section written", "{}", false,
       R"({"inventory":{"egg":1}})", R"({"manor":{"building_levels":{"wall":1}}})", "manor", false},
      {"the last step reached, the day passing", R"({"a":{"completed":true},"b":{"completed":true}})", false,
       "{}", R"({"calendar_clock":{"absolute_day":3}})", "", false},
      {"the last step not reached, the day passing", R"({"a":{"completed":true}})", false, "{}",
       R"({"calendar_clock":{"absolute_day":3}})", "", true},
      {"a completed quest, every step's section written", "{}", true, "{}",
       R"({"inventory":{"egg":1},"manor":{"building_levels":{"wall":1}}})", "inventory", true},
  };
  const QuestObjectiveEvaluator evaluator;
  Value quest = J(R"({"id":"q","type":"side"})");
  quest["objectives"] = J(objectives);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Revisions revisions;
    Value state = J(BASE_STATE);
    state.merge_patch(J(c.before));
    QuestObjectiveCache cache(revisions, state);
    const Value stored = J(c.stored);
    ASSERT_EQ(cache.find(0, quest, c.completed, stored, &state, &evaluator), nullptr);
    cache.keep(0, c.completed, stored, evaluator.rebuild_states(state, quest, c.completed, stored));
    revisions.bump("manor");  // the walls: read by the second step alone
    revisions.bump("inventory");
    const Value* settled = cache.find(0, quest, c.completed, stored, &state, &evaluator);
    ASSERT_NE(settled, nullptr);  // nothing moved: each step gives what it gave
    state.merge_patch(J(c.change));
    if (*c.section != '\0') revisions.bump(c.section);
    const Value fresh = evaluator.rebuild_states(state, quest, c.completed, stored);
    const Value* served = cache.find(0, quest, c.completed, stored, &state, &evaluator);
    EXPECT_EQ(served != nullptr, c.served);
    if (served != nullptr) {
      EXPECT_EQ(*served, fresh);
    }
    // Where none is served the change did move the states: serving the kept ones would be wrong.
    if (served == nullptr) {
      EXPECT_NE(fresh, evaluator.rebuild_states(J(BASE_STATE), quest, c.completed, stored));
    }
  }
}

TEST(QuestObjectiveCacheTest, AQuestMarkedCompletedIsEvaluatedAgain) {
  const Value table = quest_table(J(R"({"id":"o","type":"inventory_at_least","item_id":"egg"})"));
  Chapter1QuestSystem kept(table, J(R"({"nodes":[]})"));
  const Chapter1QuestSystem fresh(table, J(R"({"nodes":[]})"));
  Revisions revisions;
  Value state = J(BASE_STATE);
  kept.keep_objectives(&revisions, &state);
  state["quest_state"] = kept.ensure_state_defaults(state);
  ASSERT_FALSE(get_bool(objective_of(state["quest_state"]), "completed"));

  state["quest_state"]["completed_ids"] = Value::array({"q"});
  revisions.bump("quest_state");
  const Value section = kept.ensure_state_defaults(state);
  EXPECT_EQ(section, fresh.ensure_state_defaults(state));
  EXPECT_TRUE(get_bool(objective_of(section), "completed"));
}

// A loaded or restored state is put in place before the hub bumps its
// revisions: the defaults pass over the state's own section evaluates afresh.
TEST(QuestObjectiveCacheTest, TheDefaultsPassOverAStateBeingPutInPlaceEvaluatesAfresh) {
  const Value table = quest_table(J(R"({"id":"o","type":"inventory_at_least","item_id":"egg"})"));
  Chapter1QuestSystem kept(table, J(R"({"nodes":[]})"));
  const Chapter1QuestSystem fresh(table, J(R"({"nodes":[]})"));
  Revisions revisions;
  Value state = J(BASE_STATE);
  kept.keep_objectives(&revisions, &state);
  state["quest_state"] = kept.ensure_state_defaults(state);
  ASSERT_FALSE(get_bool(objective_of(state["quest_state"]), "completed"));

  state["inventory"]["egg"] = 1;  // the loaded game's stock, not bumped yet
  const Value section = kept.ensure_state_defaults(state["quest_state"], state);
  EXPECT_TRUE(get_bool(objective_of(section), "completed"));
  EXPECT_EQ(section, fresh.ensure_state_defaults(state["quest_state"], state));
}

TEST(QuestObjectiveCacheTest, EveryObjectiveTypeButCommandEvidenceNamesWhatItReads) {
  for (const std::string& type : QuestObjectiveEvaluator::objective_types()) {
    if (type == "command_success") continue;
    Value objective = {{"type", type}};
    EXPECT_FALSE(QuestObjectiveEvaluator::sections_read(objective).empty()) << type;
  }
}

// What the section reads beyond its objectives, and an objective of its own:
// a pass still writes when one of these moved (what a shown quest's entry
// reads, a day on which a pick turns, either way).
TEST(QuestObjectiveCacheTest, APassWritesTheSectionWhenWhatItShowsMoved) {
  const char* QUESTS = R"({"revision":4,"quests":[
    {"id":"main","title":"主","objectives":[{"id":"hands","type":"population_at_least","amount":5}],
     "cta":{"action_id":"go","while_short":[{"needs":{"egg":1},"action_id":"buy_egg"}]}},
    {"id":"gated","type":"side","title":"闸","active_when":{"story_flag_present":"open"},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"late","type":"side","title":"迟","expires_day":2,
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"learn","type":"side","title":"学","objectives":[{"id":"node","type":"tech_completed","node_id":"n"}]},
    {"id":"grow","type":"side","title":"种","objectives":[{"id":"ripe","type":"command_success","command_type":"never",
     "crop_id":"yam"}],"cta":{"action_id":"tend","while_growing":{"action_id":"sleep"}}},
    {"id":"soon","type":"side","title":"候","active_when":{"min_day":2},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]}]})";
  struct Case {
    const char* what;
    const char* section;  // "" for the clock
    const char* change;
  };
  const Case cases[] = {
      {"the head count a progress line shows", "population", R"({"population":{"workers":2}})"},
      {"the stock a call to action looks at", "inventory", R"({"inventory":{"egg":1}})"},
      {"the stove a call to action looks at", "cooking", R"({"cooking":{"active_session":{"id":"s"}}})"},
      {"the crop a call to action waits on", "farm",
       R"({"farm":{"plots":[{"crop_id":"yam","harvest_ready":true}]}})"},
      {"the mainline's quest", "mainline_flow", R"({"mainline_flow":{"active_quest_id":"main"}})"},
      {"an activation flag", "story_flags", R"({"story_flags":{"open":true}})"},
      {"the day a side quest expires after", "", R"({"calendar_clock":{"absolute_day":3}})"},
      {"a rewind to before a gate's first day", "", R"({"calendar_clock":{"absolute_day":1}})"},
      {"an objective's own section", "tech_tree", R"({"tech_tree":{"completed_nodes":["n"]}})"},
  };
  const Value command = J(R"({"type":"survival.rest"})");
  const Value ok = J(R"({"success":true,"title":"好"})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chapter1QuestSystem kept(J(QUESTS), J(R"({"nodes":[]})"));
    const Chapter1QuestSystem fresh(J(QUESTS), J(R"({"nodes":[]})"));
    Revisions revisions;
    Value state = J(R"({"calendar_clock":{"absolute_day":2},"population":{"workers":1},"inventory":{"egg":0},
                        "cooking":{"active_session":{}},"farm":{"plots":[{"crop_id":"yam"}]},
                        "mainline_flow":{"active_quest_id":"","active_beat_id":""},"story_flags":{},
                        "quest_state":{"revision":4,"accepted_side_ids":["late"]}})");
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    // The stored section is its own rebuild: a pass has nothing to write.
    ASSERT_EQ(kept.observe_command(state, state, command, ok), Value::object());

    const Value before = state;
    state.merge_patch(J(c.change));
    if (*c.section != '\0') revisions.bump(c.section);
    const Value expected = fresh.observe_command(before, state, command, ok);
    ASSERT_TRUE(has(expected, "quest_state"));
    EXPECT_EQ(kept.observe_command(before, state, command, ok), expected);
  }
}

// After a settled day, which marks every section as moved, the section is
// seen through by value: a pass writes when a value its picks read moved,
// the stored section is not the one rebuilt, or a day a pick turns on
// passed, and writes nothing when none of these did.
TEST(QuestObjectiveCacheTest, AfterADayMarksEverySectionMovedAPassComparesWhatThePicksRead) {
  const char* QUESTS = R"({"revision":4,"quests":[
    {"id":"main","title":"主","objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"gated","type":"side","title":"闸","active_when":{"story_flag_present":"open"},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"late","type":"side","title":"迟","expires_day":2,
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"soon","type":"side","title":"候","active_when":{"min_day":2},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"soap","type":"side","title":"皂","active_when":{"venture_unlocked":"soap"},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"fire","type":"side","title":"火","active_when":{"xinhuo_activated":true},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]}]})";
  struct Case {
    const char* what;
    const char* change;
    bool writes;
  };
  const Case cases[] = {
      {"nothing the section reads", R"({"inventory":{"egg":3},"population":{"workers":4}})", false},
      {"an activation flag", R"({"story_flags":{"open":true}})", true},
      {"a completion flag", R"({"story_flags":{"quest_completed_late":true}})", true},
      {"the mainline's quest", R"({"mainline_flow":{"active_quest_id":"main"}})", true},
      {"the fire awakened", R"({"xinhuo":{"activated":true}})", true},
      {"a venture unlocked", R"({"ventures":{"ventures":{"soap":{"unlocked":true}}}})", true},
      {"the stored section written", R"({"quest_state":{"tracked_side_id":"late"}})", true},
      {"the day a side quest expires after", R"({"calendar_clock":{"absolute_day":3}})", true},
      {"a rewind to before a gate's first day", R"({"calendar_clock":{"absolute_day":1}})", true},
  };
  const Value command = J(R"({"type":"survival.rest"})");
  const Value ok = J(R"({"success":true,"title":"好"})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chapter1QuestSystem kept(J(QUESTS), J(R"({"nodes":[]})"));
    const Chapter1QuestSystem fresh(J(QUESTS), J(R"({"nodes":[]})"));
    Revisions revisions;
    Value state = J(R"({"calendar_clock":{"absolute_day":2},"population":{"workers":1},"inventory":{"egg":0},
                        "mainline_flow":{"active_quest_id":"","active_beat_id":"b"},"story_flags":{},
                        "xinhuo":{"activated":false},"ventures":{"ventures":{"soap":{"unlocked":false}}},
                        "quest_state":{"revision":4,"accepted_side_ids":["late"]}})");
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    ASSERT_EQ(kept.observe_command(state, state, command, ok), Value::object());

    const Value before = state;
    state.merge_patch(J(c.change));
    revisions.bump_all();
    const Value expected = fresh.observe_command(before, state, command, ok);
    ASSERT_EQ(has(expected, "quest_state"), c.writes);
    EXPECT_EQ(kept.observe_command(before, state, command, ok), expected);
  }
}

// A day a gate opens on, passed, leaves the section as it stands when the
// quests its lists pick are the same that day (the gate still shut by another
// condition); when the day opens a quest or runs one out, the pass writes what
// a module without kept objectives writes.
TEST(QuestObjectiveCacheTest, ADayAGateTurnsOnStandsWhileTheSamePicksHold) {
  const char* QUESTS = R"({"revision":4,"quests":[
    {"id":"main","title":"主","objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"shut","type":"side","title":"锁","active_when":{"min_day":4,"story_flag_present":"never"},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"opens","type":"side","title":"开","active_when":{"min_day":5},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"ends","type":"side","title":"终","expires_day":6,
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]}]})";
  struct Case {
    const char* what;
    int day;
    bool writes;
  };
  const Case cases[] = {
      {"the first day of a gate still shut", 4, false},
      {"the first day of a quest that opens", 5, true},
      {"past an accepted quest's last day", 7, true},
      {"a rewind over a gate still shut", 2, false},
  };
  const Value command = J(R"({"type":"survival.rest"})");
  const Value ok = J(R"({"success":true,"title":"好"})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chapter1QuestSystem kept(J(QUESTS), J(R"({"nodes":[]})"));
    const Chapter1QuestSystem fresh(J(QUESTS), J(R"({"nodes":[]})"));
    Revisions revisions;
    Value state = J(R"({"calendar_clock":{"absolute_day":3},"mainline_flow":{"active_quest_id":"main",
                        "active_beat_id":"b"},"story_flags":{},
                        "quest_state":{"revision":4,"accepted_side_ids":["ends"]}})");
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    ASSERT_EQ(kept.observe_command(state, state, command, ok), Value::object());

    const Value before = state;
    state["calendar_clock"]["absolute_day"] = c.day;
    revisions.bump_all();
    const Value expected = fresh.observe_command(before, state, command, ok);
    ASSERT_EQ(has(expected, "quest_state"), c.writes);
    EXPECT_EQ(kept.observe_command(before, state, command, ok), expected);
    EXPECT_EQ(kept.ensure_state_defaults(state), fresh.ensure_state_defaults(state));
  }
}

// A module keeping its objectives through a day with the side quest "late"
// accepted, then the night it runs out; `fresh` keeps nothing.
struct SideQuestRunOut {
  Chapter1QuestSystem kept;
  const Chapter1QuestSystem fresh;
  Revisions revisions;
  Value state = J(R"({"calendar_clock":{"absolute_day":2},"mainline_flow":{"active_quest_id":"",
                      "active_beat_id":"b"},"story_flags":{},
                      "quest_state":{"revision":4,"accepted_side_ids":["late"]}})");
  Value overnight;  // the night's pass: it fails the side quest
  const Value command = J(R"({"type":"survival.rest"})");
  const Value ok = J(R"({"success":true,"title":"好"})");

  explicit SideQuestRunOut(const char* quests)
      : kept(J(quests), J(R"({"nodes":[]})")), fresh(J(quests), J(R"({"nodes":[]})")) {
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    EXPECT_EQ(kept.observe_command(state, state, command, ok), Value::object());
    state["calendar_clock"]["absolute_day"] = 3;
    revisions.bump_all();
    overnight = kept.reconcile_state(state);
    EXPECT_TRUE(has(overnight, "quest_state"));
  }
  // The night's section put into the state, as the day's pass writes it.
  void write_overnight() {
    state["quest_state"] = overnight.at("quest_state");
    revisions.bump("quest_state");
  }
};

// A pass that rebuilds the section into something else (a side quest run out
// overnight) keeps what it built: the next pass over that section as written
// writes nothing, and over one the write never reached, or with a pick moved
// since, writes what a module without kept objectives writes.
TEST(QuestObjectiveCacheTest, ASectionRebuiltIntoAnotherIsKeptOnlyAsWritten) {
  const char* QUESTS = R"({"revision":4,"quests":[
    {"id":"late","type":"side","title":"迟","expires_day":2,
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"gated","type":"side","title":"闸","active_when":{"story_flag_present":"open"},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]}]})";
  struct Case {
    const char* what;
    bool written;         // the pass's section put into the state
    const char* section;  // moved after it ("" for none)
    const char* change;   // merged with it
    bool writes;
  };
  const Case cases[] = {
      {"written, nothing moved since", true, "", "{}", false},
      {"never written", false, "", "{}", true},
      {"written, a pick moved since", true, "story_flags", R"({"story_flags":{"open":true}})", true},
      {"written, then written over", true, "quest_state", R"({"quest_state":{"tracked_side_id":"gated"}})",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SideQuestRunOut q(QUESTS);
    if (c.written) q.write_overnight();
    const Value before = q.state;
    q.state.merge_patch(J(c.change));
    if (*c.section != '\0') q.revisions.bump(c.section);
    const Value expected = q.fresh.observe_command(before, q.state, q.command, q.ok);
    ASSERT_EQ(has(expected, "quest_state"), c.writes);
    EXPECT_EQ(q.kept.observe_command(before, q.state, q.command, q.ok), expected);
  }
}

// Once the observers after the day have seen the written section stand, the
// revisions hold it: every later pass still answers as a fresh module does
// when what the section reads moves.
TEST(QuestObjectiveCacheTest, AWrittenSectionSeenToStandIsHeldByTheRevisionsAfter) {
  const char* QUESTS = R"({"revision":4,"quests":[
    {"id":"late","type":"side","title":"迟","expires_day":2,
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"gated","type":"side","title":"闸","active_when":{"story_flag_present":"open"},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"later","type":"side","title":"后","active_when":{"min_day":5},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]}]})";
  struct Case {
    const char* what;
    const char* section;  // moved after the section was seen to stand ("" for none)
    const char* change;   // merged with it
    bool writes;
  };
  const Case cases[] = {
      {"nothing moved", "", "{}", false},
      {"a pick moved", "story_flags", R"({"story_flags":{"open":true}})", true},
      {"the section written over", "quest_state", R"({"quest_state":{"tracked_side_id":"gated"}})", true},
      {"a day a gate opens on", "", R"({"calendar_clock":{"absolute_day":5}})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SideQuestRunOut q(QUESTS);
    q.write_overnight();
    ASSERT_EQ(q.kept.observe_command(q.state, q.state, q.command, q.ok), Value::object());  // seen to stand
    const Value before = q.state;
    q.state.merge_patch(J(c.change));
    if (*c.section != '\0') q.revisions.bump(c.section);
    const Value expected = q.fresh.observe_command(before, q.state, q.command, q.ok);
    ASSERT_EQ(has(expected, "quest_state"), c.writes);
    EXPECT_EQ(q.kept.observe_command(before, q.state, q.command, q.ok), expected);
    EXPECT_EQ(q.kept.ensure_state_defaults(q.state), q.fresh.ensure_state_defaults(q.state));
  }
}

// The section written overnight (a side quest run out, another still
// tracked) keeps which quests its lists picked that night: on a later day
// a pick turns on, it stands as written exactly when its lists pick the
// same quests that day, and the section handed out is a fresh module's.
TEST(QuestObjectiveCacheTest, AWrittenSectionStandsOnADayAPickTurnsOnOnlyWhileItsListsPickTheSame) {
  const char* QUESTS = R"({"revision":4,"quests":[
    {"id":"late","type":"side","title":"迟","expires_day":2,
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"held","type":"side","title":"持",
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"waits","type":"side","title":"候","active_when":{"min_day":9},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"shut","type":"side","title":"锁","active_when":{"min_day":4,"story_flag_present":"never"},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"opens","type":"side","title":"开","active_when":{"min_day":5},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"ends","type":"side","title":"终","expires_day":5,
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]}]})";
  struct Case {
    const char* what;
    int day;
    bool stands;
  };
  const Case cases[] = {
      {"the first day of a gate still shut", 4, true},
      {"the first day of a quest that opens", 5, false},
      {"past the tracked quest's last day", 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SideQuestRunOut q(QUESTS);
    // The night's pass read the lists it was given: the run-out quest still
    // accepted, one tracked, one accepted before it opens.
    q.state["quest_state"]["accepted_side_ids"] = J(R"(["late","held","waits","ends"])");
    q.state["quest_state"]["tracked_side_id"] = "ends";
    q.revisions.bump("quest_state");
    q.overnight = q.kept.reconcile_state(q.state);
    ASSERT_TRUE(has(q.overnight, "quest_state"));
    q.write_overnight();
    q.state["calendar_clock"]["absolute_day"] = c.day;
    q.revisions.bump_all();
    const Value* standing = q.kept.standing_snapshot(q.state);
    EXPECT_EQ(standing, c.stands ? &q.state["quest_state"] : nullptr);
    EXPECT_EQ(q.kept.ensure_state_defaults(q.state), q.fresh.ensure_state_defaults(q.state));
  }
}

// A completion writes the section it built with the quest's flags: the pass
// after the write (and after the mainline steps on) answers as a module
// without kept objectives does, whether the flags pick another quest, the
// mainline steps past the quest or onto the next one, or a pick moves since.
TEST(QuestObjectiveCacheTest, ASectionACompletionWroteStandsOnlyWhileItsPicksHold) {
  const char* PLAIN = R"({"revision":4,"quests":[
    {"id":"m","title":"主","objectives":[{"id":"x","type":"command_success","command_type":"x.do"}]},
    {"id":"n","title":"次","requires":["m"],
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"side","type":"side","title":"旁","active_when":{"story_flag_present":"open"},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]}]})";
  // The same, the completion setting the flag the side quest's gate reads.
  const char* GATE = R"({"revision":4,"quests":[
    {"id":"m","title":"主","completion_flags":["open"],
     "objectives":[{"id":"x","type":"command_success","command_type":"x.do"}]},
    {"id":"n","title":"次","requires":["m"],
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]},
    {"id":"side","type":"side","title":"旁","active_when":{"story_flag_present":"open"},
     "objectives":[{"id":"x","type":"command_success","command_type":"never"}]}]})";
  struct Case {
    const char* what;
    const char* quests;
    const char* section;  // moved after the write ("" for none)
    const char* change;   // merged with it
  };
  const Case cases[] = {
      {"nothing moved", PLAIN, "", "{}"},
      {"the mainline past the quest", PLAIN, "mainline_flow", R"({"mainline_flow":{"active_quest_id":""}})"},
      {"the mainline onto the next quest", PLAIN, "mainline_flow",
       R"({"mainline_flow":{"active_quest_id":"n","active_beat_id":""}})"},
      {"a gate's flag set since", PLAIN, "story_flags", R"({"story_flags":{"open":true}})"},
      {"the completion's flag opens a gate", GATE, "", "{}"},
      {"the section written over", PLAIN, "quest_state", R"({"quest_state":{"tracked_side_id":"side"}})"},
  };
  const Value command = J(R"({"type":"x.do"})");
  const Value ok = J(R"({"success":true,"title":"好"})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chapter1QuestSystem kept(J(c.quests), J(R"({"nodes":[]})"));
    const Chapter1QuestSystem fresh(J(c.quests), J(R"({"nodes":[]})"));
    Revisions revisions;
    Value state = J(R"({"calendar_clock":{"absolute_day":2},"mainline_flow":{"active_quest_id":"m",
                        "active_beat_id":"b"},"story_flags":{},"quest_state":{"revision":4}})");
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    // The completion, put in as the hub puts its follow-up.
    const Value done = kept.observe_command(state, state, command, ok);
    ASSERT_EQ(done, fresh.observe_command(state, state, command, ok));
    ASSERT_EQ(get_array(done, "quest_progress").size(), 1u);
    state["quest_state"] = done.at("quest_state");
    for (const Value& f : done.at("set_flag")) state["story_flags"][as_string(f)] = true;
    revisions.bump("quest_state");
    revisions.bump("story_flags");

    state.merge_patch(J(c.change));
    if (*c.section != '\0') revisions.bump(c.section);
    EXPECT_EQ(kept.ensure_state_defaults(state), fresh.ensure_state_defaults(state));
    const Value rest = J(R"({"type":"survival.rest"})");
    EXPECT_EQ(kept.observe_command(state, state, rest, ok), fresh.observe_command(state, state, rest, ok));
    EXPECT_EQ(kept.reconcile_state(state), fresh.reconcile_state(state));
  }
}

// A section written over the one kept reuses what it can of it; what is then
// seen by value is the new section, whatever shape the two differ in.
// A section written after the day whose shown quests read beyond the picks
// (a progress line with the stock) stands for the records after it only
// while none of those sections is written after it; the others it is seen by
// value through.
TEST(QuestObjectiveCacheTest, AWrittenSectionShowingAQuestThatReadsTheStockStandsTillTheStockMoves) {
  const Value picks = J(R"(["", "b", false])");
  const Value written = J(R"({"active_main":{"id":"a","progress_text":"1/3"}})");
  for (const char* moved : {"", "inventory", "story_flags", "farm"}) {
    SCOPED_TRACE(moved);
    Revisions revisions;
    const Value state = J(R"({"calendar_clock":{"absolute_day":3}})");
    QuestObjectiveCache cache(revisions, state);
    cache.section_written({"inventory"}, {}, written, picks, Value());
    revisions.bump("quest_state");  // the write itself
    if (*moved != '\0') revisions.bump(moved);
    EXPECT_EQ(cache.section_seen_as(written, picks, [] { return Value(); }),
              std::string(moved) != "inventory");
  }
}

TEST(QuestObjectiveCacheTest, ASectionWrittenOverAnotherIsSeenAsTheNewOneOnly) {
  struct Case {
    const char* what;
    const char* kept;
    const char* written;
  };
  const Case cases[] = {
      {"the same", R"({"failed_side_ids":["a"],"tracked_side_id":""})",
       R"({"failed_side_ids":["a"],"tracked_side_id":""})"},
      {"a list grown", R"({"failed_side_ids":["a"]})", R"({"failed_side_ids":["a","late"]})"},
      {"a list shrunk", R"({"failed_side_ids":["a","late"]})", R"({"failed_side_ids":["a"]})"},
      {"a record dropped from a list", R"({"quests":[{"id":"a","n":1},{"id":"b","n":2}]})",
       R"({"quests":[{"id":"b","n":2}]})"},
      {"a member added", R"({"active_main":{"id":"a"}})", R"({"active_main":{"id":"a","cta":"去"}})"},
      {"a member gone", R"({"active_main":{"id":"a","cta":"去"}})", R"({"active_main":{"id":"a"}})"},
      {"the members in another order", R"({"a":1,"b":2})", R"({"b":2,"a":1})"},
      {"a member renamed", R"({"a":1,"b":2})", R"({"a":1,"c":2})"},
      {"a text longer", R"({"title":"迟"})", R"({"title":"迟了三日的差事"})"},
      {"a number for a text", R"({"tracked_side_id":"a"})", R"({"tracked_side_id":3})"},
      {"a whole number for a fraction", R"({"progress":0.5})", R"({"progress":1})"},
      {"a record for a list", R"({"objective_states":[]})", R"({"objective_states":{"q":{"x":true}}})"},
  };
  const Value picks = J(R"(["", "b", false])");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Revisions revisions;
    const Value state = J(R"({"calendar_clock":{"absolute_day":3}})");
    QuestObjectiveCache cache(revisions, state);
    const Value kept = J(c.kept), written = J(c.written);
    cache.section_written({}, {}, kept, picks, Value());
    cache.section_written({}, {}, written, picks, Value());
    EXPECT_TRUE(cache.section_seen_as(written, picks, [] { return Value(); }));
    EXPECT_EQ(cache.section_seen_as(kept, picks, [] { return Value(); }), identical_values(kept, written));
  }
}

// A rebuild showing a quest that reads the stock keeps no section to be seen
// by value: neither the one written before it nor itself stands, and the next
// section written (over the one left where it lay) is seen as itself alone.
TEST(QuestObjectiveCacheTest, ARebuildShowingAStockQuestLeavesNoSectionToBeSeen) {
  const Value picks = J(R"(["", "b", false])");
  const char* sections[][3] = {
      // written before, rebuilt showing the stock quest, written after
      {R"({"active_main":{"id":"a","progress_text":"1/3"}})",
       R"({"active_main":{"id":"a","progress_text":"2/3"}})",
       R"({"active_main":{"id":"a","progress_text":"3/3"}})"},
      {R"({"ids":["a","b"],"t":"a"})", R"({"ids":["a"],"t":"a"})", R"({"ids":["a","b","c"]})"},
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})", R"({"a":1,"b":2})"},
  };
  for (const auto& row : sections) {
    SCOPED_TRACE(row[0]);
    const Value before = J(row[0]), rebuilt = J(row[1]), after = J(row[2]);
    Revisions revisions;
    const Value state = J(R"({"calendar_clock":{"absolute_day":3}})");
    QuestObjectiveCache cache(revisions, state);
    cache.section_written({}, {}, before, picks, Value());
    revisions.bump("quest_state");
    cache.section_rebuilt({"inventory"}, {}, rebuilt, Value(), Value());
    EXPECT_FALSE(cache.section_seen_as(before, picks, [] { return Value(); }));
    EXPECT_FALSE(cache.section_seen_as(rebuilt, picks, [] { return Value(); }));
    cache.section_written({}, {}, after, picks, Value());
    revisions.bump("quest_state");
    EXPECT_EQ(cache.section_seen_as(before, picks, [] { return Value(); }), identical_values(before, after));
    EXPECT_TRUE(cache.section_seen_as(after, picks, [] { return Value(); }));
  }
}

// Once the live section was seen to be the kept one, it is taken as that one
// while it is not written; written over, or another section handed in, it is
// compared again.
TEST(QuestObjectiveCacheTest, ALiveSectionSeenAsTheKeptOneStaysSoOnlyWhileUnwritten) {
  const Value picks = J(R"(["", "b", false])");
  const Value kept = J(R"({"active_main":{"id":"a","progress_text":"1/3"},"ids":["a","b"]})");
  const Value other = J(R"({"active_main":{"id":"a","progress_text":"2/3"},"ids":["a","b"]})");
  struct Case {
    const char* what;
    bool write_live;   // the live section written over with `other` (and marked)
    bool hand_other;   // `other` handed in, not the live section
    bool mark_others;  // everything else marked, as a rest does
    bool keep_other;   // `other` kept as written since, the live section left as it is
    bool stands;
  };
  const Case cases[] = {
      {"nothing written", false, false, false, false, true},
      {"everything else marked", false, false, true, false, true},
      {"the live section written over", true, false, false, false, false},
      {"another section handed in", false, true, false, false, false},
      {"another section kept since", false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Revisions revisions;
    Value state = J(R"({"calendar_clock":{"absolute_day":3}})");
    state["quest_state"] = kept;
    QuestObjectiveCache cache(revisions, state);
    cache.section_written({}, {}, kept, picks, Value());
    revisions.bump("quest_state");
    ASSERT_TRUE(cache.section_seen_as(state["quest_state"], picks, [] { return Value(); }));
    if (c.mark_others) {
      for (const char* s : {"mainline_flow", "story_flags", "xinhuo", "ventures", "inventory"})
        revisions.bump(s);
    }
    if (c.write_live) {
      state["quest_state"] = other;
      revisions.bump("quest_state");
    }
    if (c.keep_other) cache.section_written({}, {}, other, picks, Value());
    const Value& handed = c.hand_other ? other : state["quest_state"];
    EXPECT_EQ(cache.section_seen_as(handed, picks, [] { return Value(); }), c.stands);
  }
}

// A rebuild showing a quest that reads the stock keeps no copy: the live
// section, which the rebuild gave back, stands for it while it is not
// written, its picks read the same, no day a pick turns on passed, and (once
// what the shown quests read was written) their entries come back as stored.
TEST(QuestObjectiveCacheTest, ARebuildShowingAStockQuestStandsAsTheLiveSectionOnly) {
  const Value picks = J(R"(["", "b", false])");
  const Value kept = J(R"({"active_main":{"id":"a","progress_text":"1/3"}})");
  const Value rebuilt = J(R"({"active_main":{"id":"a","progress_text":"2/3"}})");
  struct Case {
    const char* what;
    const char* moved;  // a section marked written ("" none)
    bool write_back;    // the live section written back to the one kept before
    bool other_picks;   // a value the picks read moved
    int64_t day;        // the day asked on (rebuilt on day 3; a pick turns on day 5)
    bool entries_hold;  // the shown quests' entries built again as stored
    bool stands;
  };
  const Case cases[] = {
      {"nothing moved", "", false, false, 3, false, true},
      {"a day on which nothing turns", "", false, false, 4, false, true},
      {"the stock written, the entries as stored", "inventory", false, false, 3, true, true},
      {"the stock written, an entry otherwise", "inventory", false, false, 3, false, false},
      {"the live section written over", "quest_state", false, false, 3, true, false},
      {"written back to the section kept before", "quest_state", true, false, 3, true, false},
      {"a value the picks read moved", "", false, true, 3, true, false},
      {"the day a pick turns on", "", false, false, 5, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Revisions revisions;
    Value state = J(R"({"calendar_clock":{"absolute_day":3}})");
    QuestObjectiveCache cache(revisions, state);
    cache.section_written({}, {5}, kept, picks, Value());
    state["quest_state"] = rebuilt;
    revisions.bump("quest_state");
    cache.section_rebuilt({"inventory"}, {5}, state["quest_state"], picks, Value());
    if (*c.moved != '\0') revisions.bump(c.moved);
    if (c.write_back) state["quest_state"] = kept;
    state["calendar_clock"]["absolute_day"] = c.day;
    const Value asked = c.other_picks ? J(R"(["a", "b", false])") : picks;
    EXPECT_EQ(cache.section_seen_as(
                  state["quest_state"], asked, [] { return Value(); }, [&] { return c.entries_hold; }),
              c.stands);
    // Seen to stand, it is held by the revisions until the stock is written again.
    if (!c.stands) continue;
    EXPECT_TRUE(cache.section_holds());
    revisions.bump("inventory");
    EXPECT_FALSE(cache.section_holds());
    EXPECT_FALSE(cache.section_seen_as(state["quest_state"], picks, [] { return Value(); }));
  }
}

// Through two writes of what its quests read (the first leaving every entry as
// it was, the second not), a module with kept objectives writes what one
// without them writes: nothing, then the section with the moved entry.
TEST(QuestObjectiveCacheTest, AQuestReadingTheStockOrTheFieldIsShownAsAFreshBuildShowsIt) {
  const char* QUESTS = R"({"revision":4,"quests":[
    {"id":"main","title":"主","objectives":[{"id":"hands","type":"population_at_least","amount":5}],
     "cta":{"action_id":"go","while_short":[{"needs":{"egg":2},"action_id":"buy_egg"}]}},
    {"id":"grow","type":"side","title":"种","objectives":[{"id":"ripe","type":"command_success",
     "command_type":"never","crop_id":"yam"}],"cta":{"action_id":"tend","while_growing":{"action_id":"sleep"},
     "while_ripe":{"action_id":"pick"}}}]})";
  struct Case {
    const char* what;
    const char* section;
    const char* first;   // leaves every entry as it was
    const char* second;  // moves one
  };
  const Case cases[] = {
      {"the stock", "inventory", R"({"inventory":{"egg":1,"fuel":4}})", R"({"inventory":{"egg":2}})"},
      {"the stove", "cooking", R"({"cooking":{"recipe_mastery":{"stew":1}}})",
       R"({"cooking":{"active_session":{"id":"s"}}})"},
      {"the field", "farm", R"({"farm":{"plots":[{"crop_id":"yam"},{"crop_id":"bean"}]}})",
       R"({"farm":{"plots":[{"crop_id":"yam","harvest_ready":true}]}})"},
      {"the head count", "population", R"({"population":{"soldiers":3}})", R"({"population":{"workers":2}})"},
      // The dew left decides whether a growing crop waits for the night.
      {"the dew", "xinhuo", R"({"xinhuo":{"heat":2}})", R"({"xinhuo":{"dew_current":0}})"},
  };
  const Value command = J(R"({"type":"survival.rest"})");
  const Value ok = J(R"({"success":true,"title":"好"})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chapter1QuestSystem kept(J(QUESTS), J(R"({"nodes":[]})"));
    const Chapter1QuestSystem fresh(J(QUESTS), J(R"({"nodes":[]})"));
    Revisions revisions;
    Value state = J(R"({"calendar_clock":{"absolute_day":2},"population":{"workers":1},"inventory":{"egg":0},
                        "cooking":{"active_session":{}},"farm":{"plots":[{"crop_id":"yam"}]},
                        "mainline_flow":{"active_quest_id":"main","active_beat_id":""},"story_flags":{},
                        "xinhuo":{"activated":true,"dew_current":1},
                        "quest_state":{"revision":4,"accepted_side_ids":["grow"]}})");
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    ASSERT_EQ(kept.observe_command(state, state, command, ok), Value::object());
    for (const char* change : {c.first, c.second}) {
      SCOPED_TRACE(change);
      const Value before = state;
      state.merge_patch(J(change));
      revisions.bump(c.section);
      const Value expected = fresh.observe_command(before, state, command, ok);
      EXPECT_EQ(has(expected, "quest_state"), change == c.second);
      EXPECT_EQ(kept.observe_command(before, state, command, ok), expected);
      EXPECT_EQ(kept.ensure_state_defaults(state), fresh.ensure_state_defaults(state));
    }
  }
}

// The log replay an observer made is reused by the reconcile after it only
// while nothing at all was written in between; each step of a tap (the
// observer, what the other modules write, the reconcile, the log's new entry,
// the overview) answers as a module without kept objectives does.
TEST(QuestObjectiveCacheTest, TheLogReplayedByTheObserverServesTheReconcileOnlyWhileNothingMoved) {
  const char* QUESTS = R"({"revision":4,"quests":[
    {"id":"a","title":"甲","objectives":[{"id":"w","type":"command_success","command_type":"farm.water"},
                                        {"id":"h","type":"command_success","command_type":"farm.harvest"}]},
    {"id":"b","title":"乙","objectives":[{"id":"c","type":"command_success","command_type":"cooking.cook"}]}]})";
  struct Case {
    const char* what;
    const char* earlier;  // the log before the tap
    const char* command;
    const char* section;  // written between the observer and the reconcile ("" for none, "*" for a load)
    const char* change;   // merged with it
    bool completes;       // the reconcile (or the observer) completes a quest
  };
  const Case cases[] = {
      {"the log meets a step", R"([{"type":"farm.water","success":true}])", "survival.rest", "", "{}", false},
      {"the log moves, no step met", R"([{"type":"story.advance","success":true}])", "survival.rest", "",
       "{}", false},
      {"the command completes the quest, the next one met by the log",
       R"([{"type":"farm.water","success":true},{"type":"cooking.cook","success":true}])", "farm.harvest",
       "mainline_flow", R"({"mainline_flow":{"active_quest_id":"b"}})", true},
      {"the main quest moves with nothing written by the observer",
       R"([{"type":"cooking.cook","success":true}])", "survival.rest", "mainline_flow",
       R"({"mainline_flow":{"active_quest_id":"b"}})", true},
      {"a load of a game whose log meets the step", R"([{"type":"story.advance","success":true}])",
       "survival.rest", "*", R"({"action_log":[{"type":"cooking.cook","success":true}],
                                 "mainline_flow":{"active_quest_id":"b"}})",
       true},
  };
  const Value ok = J(R"({"success":true,"title":"好"})");
  const auto apply = [](Value& state, Revisions& revisions, const Value& effects) {
    for (const Value& f : array_ref(effects, "set_flag")) {
      ensure_dict(state, "story_flags")[as_string(f)] = true;
      revisions.bump("story_flags");
    }
    if (const Value* s = find(effects, "quest_state")) {
      state["quest_state"] = *s;
      revisions.bump("quest_state");
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chapter1QuestSystem kept(J(QUESTS), J(R"({"nodes":[]})"));
    const Chapter1QuestSystem fresh(J(QUESTS), J(R"({"nodes":[]})"));
    Revisions revisions;
    Value state = J(R"({"calendar_clock":{"absolute_day":2},"story_flags":{},
                        "mainline_flow":{"active_quest_id":"a","active_beat_id":"b"},"action_log":[]})");
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    // The earlier commands' entries, appended after their observers.
    state["action_log"] = J(c.earlier);
    revisions.bump("action_log");

    const Value command = Value{{"type", c.command}};
    const Value before = state;
    const Value observed = kept.observe_command(before, state, command, ok);
    ASSERT_EQ(observed, fresh.observe_command(before, state, command, ok));
    apply(state, revisions, observed);
    if (std::string(c.section) == "*") {
      state.merge_patch(J(c.change));
      revisions.bump_all();
    } else if (*c.section != '\0') {
      state.merge_patch(J(c.change));
      revisions.bump(c.section);
    }
    const Value reconciled = kept.reconcile_state(state);
    const Value expected = fresh.reconcile_state(state);
    ASSERT_EQ(reconciled, expected);
    // A second reconcile with nothing written between serves the first's replay.
    apply(state, revisions, reconciled);
    ASSERT_EQ(kept.reconcile_state(state), fresh.reconcile_state(state));
    const Value& done = array_ref(dict_ref(state, "quest_state"), "completed_ids");
    EXPECT_EQ(!done.empty(), c.completes);

    state["action_log"].push_back(Value{{"type", c.command}, {"success", true}});
    revisions.bump("action_log");
    EXPECT_EQ(kept.ensure_state_defaults(state), fresh.ensure_state_defaults(state));
  }
}

// The log read once and found to change nothing is not read again: only the
// entries added since are. Each row moves one thing that replay reads (one
// section bumped as the hub does, or the day, or a new entry) with the log's
// old entries left as they were, and the section rebuilt over it must be what
// a module without kept objectives gives.
TEST(QuestObjectiveCacheTest, TheLogIsReadAgainWhenWhatItsReplayReadsMoves) {
  struct FoldRow {
    const char* what;
    const char* objectives;
    const char* log;
    const char* section;  // bumped with the change; "" for the day, "action_log" for a new entry
    const char* change;   // merged into the state
  };
  const FoldRow rows[] = {
      {"an objective's own read opens a logged step",
       R"([{"id":"egg","type":"inventory_at_least","item_id":"egg"},
           {"id":"w","type":"command_success","command_type":"farm.water","after_objective":"egg"}])",
       R"([{"type":"farm.water","success":true}])", "inventory", R"({"inventory":{"egg":1}})"},
      {"the field a field step matches", R"([{"id":"p","type":"farm_plot_state","match":{"crop_id":"yam"}}])",
       R"([{"type":"story.advance","success":true}])", "farm",
       R"({"farm":{"plots":[{"id":1,"crop_id":"yam"}]}})"},
      {"the field a logged entry's plot is found on",
       R"([{"id":"c","type":"command_success","command_type":"farm.plant_crop","match":{"plot_id":2}}])",
       R"([{"type":"farm.plant_crop","crop_id":"yam","success":true}])", "farm",
       R"({"farm":{"plots":[{"id":1,"crop_id":""},{"id":2,"crop_id":"yam"}]}})"},
      {"a flag a gate of the step reads",
       R"([{"id":"f","type":"story_flag","flag":"met"},
           {"id":"w","type":"command_success","command_type":"farm.water","after_objective":"f"}])",
       R"([{"type":"farm.water","success":true}])", "story_flags", R"({"story_flags":{"met":true}})"},
      {"the day",
       R"([{"id":"d","type":"day_reached","day":3},
           {"id":"w","type":"command_success","command_type":"farm.water","after_objective":"d"}])",
       R"([{"type":"farm.water","success":true}])", "", R"({"calendar_clock":{"absolute_day":3}})"},
      {"the command's own entry meets the step",
       R"([{"id":"w","type":"command_success","command_type":"farm.water"}])",
       R"([{"type":"story.advance","success":true}])", "action_log",
       R"({"action_log":[{"type":"story.advance","success":true},{"type":"farm.water","success":true}]})"},
      {"the oldest entry dropped as a new one comes",
       R"([{"id":"w","type":"command_success","command_type":"farm.water"}])",
       R"([{"type":"story.advance","success":true},{"type":"story.advance","title":"2","success":true}])",
       "action_log",
       R"({"action_log":[{"type":"story.advance","title":"2","success":true},{"type":"farm.water","success":true}]})"},
  };
  for (const FoldRow& row : rows) {
    SCOPED_TRACE(row.what);
    Value q = J(R"({"id":"q","type":"side","title":"试"})");
    q["objectives"] = J(row.objectives);
    Value table = J(R"({"revision":4,"quests":[]})");
    table["quests"].push_back(q);
    Chapter1QuestSystem kept(table, J(R"({"nodes":[]})"));
    const Chapter1QuestSystem fresh(table, J(R"({"nodes":[]})"));
    Revisions revisions;
    Value state = J(BASE_STATE);
    state["action_log"] = J(row.log);
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    revisions.bump("quest_state");
    // Read over its own rebuild: the replay wrote nothing and is kept.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(kept.ensure_state_defaults(state), state["quest_state"]);
    ASSERT_GT(kept.kept_objectives()->log_entries_skipped(), 0u);

    state.merge_patch(J(row.change));
    if (*row.section != '\0') revisions.bump(row.section);
    const Value section = kept.ensure_state_defaults(state);
    EXPECT_EQ(section, fresh.ensure_state_defaults(state));
    EXPECT_NE(section, state["quest_state"]);  // the row's change meets a step
  }
}

// A log read once with a step left open, then one more entry: the new entry
// is read over the kept fold, and the open steps take it as a module without
// kept objectives does, whichever command type they ask for (or none).
TEST(QuestObjectiveCacheTest, AnEntryAddedAfterAKeptFoldMeetsTheStepsLeftOpen) {
  struct Row {
    const char* what;
    const char* objectives;
    const char* entry;
    bool completes;
  };
  const Row rows[] = {
      {"a step asking for no command type, only a tool",
       R"([{"id":"s","type":"command_success","match":{"tool_id":"water"}}])",
       R"({"type":"farm.apply_tool","tool_id":"water","success":true})", true},
      {"a step asking for no command type, another tool",
       R"([{"id":"s","type":"command_success","match":{"tool_id":"water"}}])",
       R"({"type":"farm.apply_tool","tool_id":"till","success":true})", false},
      {"a step asking for the entry's type",
       R"([{"id":"s","type":"command_success","command_type":"cooking.cook"}])",
       R"({"type":"cooking.cook","success":true})", true},
      {"a step asking for another type",
       R"([{"id":"s","type":"command_success","command_type":"cooking.cook"}])",
       R"({"type":"story.advance","success":true})", false},
      {"a step opened by a flag the state holds",
       R"([{"id":"f","type":"story_flag","flag":"lit"},
           {"id":"s","type":"command_success","command_type":"cooking.cook","after_objective":"f"}])",
       R"({"type":"cooking.cook","success":true})", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Value quest = J(R"({"id":"a","title":"甲"})");
    quest["objectives"] = J(row.objectives);
    Value table = J(R"({"revision":4})");
    table["quests"] = Value::array();
    table["quests"].push_back(quest);
    Chapter1QuestSystem kept(table, J(R"({"nodes":[]})"));
    const Chapter1QuestSystem fresh(table, J(R"({"nodes":[]})"));
    Revisions revisions;
    Value state = J(R"({"calendar_clock":{"absolute_day":2},"story_flags":{"lit":true},
                        "mainline_flow":{"active_quest_id":"a","active_beat_id":"b"},
                        "action_log":[{"type":"cooking.cook","success":false},
                                      {"type":"story.advance","success":true}]})");
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    revisions.bump("quest_state");
    // Read over its own rebuild: the replay wrote nothing and is kept.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(kept.ensure_state_defaults(state), state["quest_state"]);
    ASSERT_GT(kept.kept_objectives()->log_entries_skipped(), 0u);
    state["action_log"].push_back(J(row.entry));
    revisions.bump("action_log");
    const Value section = kept.ensure_state_defaults(state);
    EXPECT_EQ(section, fresh.ensure_state_defaults(state));
    EXPECT_EQ(get_bool(section["objective_states"]["a"]["s"], "completed"), row.completes);
  }
}

// After the mainline moves onto a quest the live section does not show, the
// home record's rebuild reads the live section's states where they lie and
// replays the log over them: it must give what a module without kept
// objectives builds from the same state.
TEST(QuestObjectiveCacheTest, TheLiveSectionRebuiltAfterTheMainlineMovesIsAFreshBuild) {
  const char* QUESTS = R"({"revision":4,"quests":[
    {"id":"a","title":"甲","objectives":[{"id":"w","type":"command_success","command_type":"farm.water"}]},
    {"id":"b","title":"乙","objectives":[{"id":"p","type":"command_success","command_type":"manor.prepare_defense"},
                                        {"id":"c","type":"command_success","command_type":"cooking.cook",
                                         "after_objective":"p"}]},
    {"id":"s","type":"side","title":"丙","objectives":[{"id":"t","type":"command_success","command_type":"cooking.cook"}]}]})";
  struct Case {
    const char* what;
    const char* stored;  // merged into the section the module wrote before the move
  };
  const Case cases[] = {
      {"states as the section was written", "{}"},
      {"a stored step holding neither mark", R"({"objective_states":{"b":{"p":{"progress":1}}}})"},
      {"a step of the new quest already marked", R"({"objective_states":{"b":{"p":{"completed":true}}}})"},
      {"an old section naming a step by its place",
       R"({"revision":3,"objective_states":{"b.1":{"completed":true},"b":null}})"},
      {"an accepted id that is no side quest", R"({"accepted_side_ids":["s","a"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chapter1QuestSystem kept(J(QUESTS), J(R"({"nodes":[]})"));
    const Chapter1QuestSystem fresh(J(QUESTS), J(R"({"nodes":[]})"));
    Revisions revisions;
    Value state = J(R"({"calendar_clock":{"absolute_day":2},"story_flags":{},
                        "mainline_flow":{"active_quest_id":"","active_beat_id":"x"},
                        "action_log":[{"type":"manor.prepare_defense","success":true},
                                      {"type":"cooking.cook","success":true}],
                        "quest_state":{"revision":4,"accepted_side_ids":["s"],"completed_ids":["a"]}})");
    kept.keep_objectives(&revisions, &state);
    state["quest_state"] = kept.ensure_state_defaults(state);
    state["quest_state"].merge_patch(J(c.stored));
    revisions.bump("quest_state");
    ASSERT_EQ(kept.ensure_state_defaults(state), fresh.ensure_state_defaults(state));
    ASSERT_EQ(kept.reconcile_state(state), fresh.reconcile_state(state));
    // The mainline's observer moves it onto the next quest after the quests' own.
    state["mainline_flow"]["active_quest_id"] = "b";
    revisions.bump("mainline_flow");
    ASSERT_EQ(kept.reconcile_state(state), fresh.reconcile_state(state));
    for (int i = 0; i < 2; ++i) {
      const Value section = kept.ensure_state_defaults(state);
      EXPECT_EQ(section, fresh.ensure_state_defaults(state));
      EXPECT_EQ(get_string(section, "active_main_id"), "b");
    }
  }
}

// A fold read again from the log's first entry (the day moved) holds the log
// it read, whatever the entries it held before (also across a fold between
// that found nothing left open, which reads no entry): a log read after it
// with one entry more is covered up to that entry, and one whose entry
// differs from the fold's is not covered whole.
TEST(QuestObjectiveCacheTest, AFoldReadAfreshHoldsTheLogItReadOverTheOneBefore) {
  struct Case {
    const char* what;
    const char* held;  // the log the fold read the day before
    const char* read;  // the log read from its start on the new day
  };
  const Case cases[] = {
      {"a shorter log", R"([{"type":"a","success":true},{"type":"b","success":true},{"type":"c"}])",
       R"([{"type":"b","success":true}])"},
      {"a longer log", R"([{"type":"a","success":true}])",
       R"([{"type":"a","success":true},{"type":"b","n":2},{"type":"c","list":[1,2]}])"},
      {"the oldest dropped: each entry where another was",
       R"([{"type":"a","plot_id":1},{"type":"b","tool_id":"water"},{"type":"c","success":true}])",
       R"([{"type":"b","tool_id":"water"},{"type":"c","success":true},{"type":"d","crop_id":"yam"}])"},
      {"entries of the same keys, other values",
       R"([{"type":"a","n":1,"list":[1,2,3]},{"type":"b","n":"x"}])",
       R"([{"type":"a","n":2,"list":[4]},{"type":"b","n":1.5}])"},
      {"an entry not a record", R"([{"type":"a"},"old",{"type":"b"}])", R"([[1],{"type":"a"},7])"},
      {"none read", R"([{"type":"a"}])", "[]"},
  };
  const Value quest = J(R"({"id":"q","title":"试","objectives":[
    {"id":"w","type":"command_success","command_type":"farm.water"}]})");
  const Value from = J(R"({"w":{"completed":false}})");
  const Value none = Value::array();
  for (const Case& c : cases)
    for (const bool spent_between : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (spent_between ? ", a spent fold between" : ""));
      Revisions revisions;
      Value state = J(R"({"calendar_clock":{"absolute_day":2}})");
      QuestObjectiveCache cache(revisions, state);
      const std::vector<QuestObjectiveCache::LogTarget> targets = {{0, &quest, &from}};
      const std::vector<bool> settled = {true};
      cache.log_folded(targets, none, none, J(c.held), 0, settled, false);
      if (spent_between) {
        revisions.bump("action_log");
        cache.log_folded(targets, none, none, J(R"([{"type":"y"}])"), 0, settled, true);
      }
      state["calendar_clock"]["absolute_day"] = 3;
      const Value read = J(c.read);
      cache.log_folded(targets, none, none, read, 0, settled, false);

      // The log written since: its entries are matched by value.
      revisions.bump("action_log");
      std::vector<bool> got;
      Value grown = read;
      grown.push_back(J(R"({"type":"e","success":true})"));
      EXPECT_EQ(cache.log_fold_covers(targets, none, none, grown, got), read.size());
      if (read.empty()) continue;
      Value moved = read;
      moved[moved.size() - 1] = J(R"({"type":"z"})");
      EXPECT_LT(cache.log_fold_covers(targets, none, none, moved, got), read.size());
    }
}

// The stored states the kept ones were evaluated from, seen equal once in the
// live section, are not walked again while the section is not written: a
// member written with the section, or states held elsewhere, are compared
// again. Each row is held to a fresh evaluation from what is stored then.
TEST(QuestObjectiveCacheTest, StoredStatesSeenInTheLiveSectionHoldOnlyWhileItIsUnwritten) {
  struct Case {
    const char* what;
    const char* written;  // merged into the live member ("": left)
    const char* bumped;   // the section bumped after
    bool elsewhere;       // asked with a copy of the member, not the member
    const char* copy;     // merged into that copy
    bool served;
  };
  const Case cases[] = {
      {"nothing written", "", "weather", false, "{}", true},
      {"the member written with the section", R"({"a":{"completed":true}})", "quest_state", false, "{}",
       false},
      {"the stock written, the member left", "", "inventory", false, "{}", true},
      {"states held elsewhere that differ", "", "weather", true, R"({"a":{"completed":true}})", false},
      {"states held elsewhere that agree", "", "weather", true, "{}", true},
  };
  const QuestObjectiveEvaluator evaluator;
  Value quest = J(R"({"id":"q","type":"side"})");
  quest["objectives"] = J(R"([{"id":"a","type":"inventory_at_least","item_id":"egg"},
                              {"id":"b","type":"day_reached","day":9,"after_objective":"a"}])");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Revisions revisions;
    Value state = J(BASE_STATE);
    state["quest_state"] = J(R"({"objective_states":{"p":{},"q":{},"r":{}}})");
    QuestObjectiveCache cache(revisions, state);
    const Value& member = state["quest_state"]["objective_states"]["q"];
    ASSERT_EQ(cache.find(0, quest, false, member, &state, &evaluator), nullptr);
    cache.keep(0, false, member, evaluator.rebuild_states(state, quest, false, member));
    ASSERT_NE(cache.find(0, quest, false, member, &state, &evaluator), nullptr);  // seen equal here
    if (*c.written != '\0') state["quest_state"]["objective_states"]["q"].merge_patch(J(c.written));
    revisions.bump(c.bumped);
    Value copy = member;
    copy.merge_patch(J(c.copy));
    const Value& stored = c.elsewhere ? copy : member;
    const Value fresh = evaluator.rebuild_states(state, quest, false, stored);
    const Value* served = cache.find(0, quest, false, stored, &state, &evaluator);
    EXPECT_EQ(served != nullptr, c.served);
    if (served != nullptr) {
      EXPECT_EQ(*served, fresh);
    } else {
      // Serving the kept states would be wrong: they were evaluated from other stored ones.
      EXPECT_NE(fresh, evaluator.rebuild_states(J(BASE_STATE), quest, false, J("{}")));
    }
  }
}

}  // namespace
}  // namespace tv
