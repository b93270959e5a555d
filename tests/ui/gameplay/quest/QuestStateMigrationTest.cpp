// Old quest_state sections read back through the quest module: legacy ids,
// inferred completions, the migration log, legacy objective keys and
// recovered side quests.

#include "ui/gameplay/quest/QuestStateMigration.h"

#include <gtest/gtest.h>

#include "ui/gameplay/quest/Chapter1QuestSystem.h"
#include "ui/gameplay/quest/QuestObjectiveEvaluator.h"

namespace tv {
namespace {

// Builds saved states from JSON literals, loads them through Chapter1QuestSystem or hands them
// straight to QuestStateMigration, and compares the resulting quest section with expected JSON.
// The loading tests share one small quest list at revision 4, so a stored section at revision 2 or
// 3 counts as old and one at 4 as current. ensure_state_defaults returns the section itself, which
// is why results are read without a "quest_state" step. J dereferences the parse result unchecked,
// so each literal passed to it must be valid JSON.
Value J(const char* text) { return *parse_json(text); }

// The flag "never" stays unset unless a test sets it, so a completed quest here must come from
// stored ids, inference or a prerequisite. The second "stock" objective has no id; its key is
// built from type and index, giving "inventory_at_least_1".
const char* QUESTS = R"({"revision":4,"quests":[
  {"id":"sell_first_harvest","objectives":[{"type":"story_flag","flag":"never"}]},
  {"id":"complete_first_order","requires":["sell_first_harvest"],"objectives":[{"type":"story_flag","flag":"never"}]},
  {"id":"stock","infer_from_state":true,"objectives":[{"id":"o0","type":"story_flag","flag":"never"},
     {"type":"inventory_at_least","item_id":"egg","amount":2}]},
  {"id":"side","type":"side","objectives":[{"id":"a","type":"story_flag","flag":"never"}]}
]})";

class MigrationFixture : public ::testing::Test {
 protected:
  MigrationFixture() : quests(J(QUESTS), Value::object()) {}
  Value load(const char* state) { return quests.ensure_state_defaults(J(state)); }
  Chapter1QuestSystem quests;
};

TEST_F(MigrationFixture, StoredLegacyIdMapsWithoutALogRecord) {
  // The stored id stays in the list and the id it maps to is added after it. Translating an id is
  // not a repair, so the log stays empty even though the revision moves from 2 to 4.
  const Value s = load(R"({"quest_state":{"revision":2,"completed_ids":["first_sale"]}})");
  EXPECT_EQ(s["completed_ids"], J(R"(["first_sale","sell_first_harvest"])"));
  EXPECT_TRUE(s["migration_log"].empty());
  EXPECT_EQ(get_int(s, "revision"), 4);
}

// One module loads one section after another: each loads as it would alone
// (a current section's list read before is no answer for the next one).
TEST_F(MigrationFixture, EachSectionsCompletedListLoadsAsItIs) {
  struct Case {
    const char* section;
    const char* completed;
  };
  // The row order matters. The first two rows repeat one section, the third changes the ids at the
  // same revision, and the next two hold the same empty list at revisions 4 and 2, so an answer
  // kept from an earlier row would show up as a wrong list.
  const Case cases[] = {
      {R"({"revision":4,"completed_ids":["complete_first_order"]})",
       R"(["complete_first_order","sell_first_harvest"])"},
      {R"({"revision":4,"completed_ids":["complete_first_order"]})",
       R"(["complete_first_order","sell_first_harvest"])"},
      {R"({"revision":4,"completed_ids":["first_sale"]})", R"(["first_sale","sell_first_harvest"])"},
      {R"({"revision":4,"completed_ids":[]})", R"([])"},
      {R"({"revision":2,"completed_ids":[]})", R"([])"},
      {R"({"revision":4,"completed_ids":["side"]})", R"(["side"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    Value state = Value::object();
    state["quest_state"] = J(c.section);
    // A module built for this row has no earlier loads behind it, so comparing whole sections
    // shows that the shared one carries nothing over.
    const Chapter1QuestSystem fresh(J(QUESTS), Value::object());
    EXPECT_EQ(quests.ensure_state_defaults(state)["completed_ids"], J(c.completed));
    EXPECT_EQ(quests.ensure_state_defaults(state), fresh.ensure_state_defaults(state));
  }
}

TEST_F(MigrationFixture, InferredCompletionIsLoggedOnce) {
  // The stored list is empty, so the story flag is the evidence for complete_first_order, and
  // "requires" then brings in sell_first_harvest. Both count as repaired in the log.
  Value state =
      J(R"({"story_flags":{"first_order_done":true},"quest_state":{"revision":3,"completed_ids":[]}})");
  const Value s = quests.ensure_state_defaults(state);
  // The order's prerequisite is closed over as well.
  EXPECT_EQ(s["completed_ids"], J(R"(["complete_first_order","sell_first_harvest"])"));
  ASSERT_EQ(s["migration_log"].size(), 1u);
  EXPECT_EQ(s["migration_log"][0], J(R"({"from_revision":3,"to_revision":4,
      "repaired_quest_ids":["complete_first_order","sell_first_harvest"],
      "reason":"irreversible_gameplay_evidence_recovery"})"));
  // The migrated section goes back in with the evidence flag still set. It is now at revision 4
  // and already lists both quests, so the log must keep its single record.
  state["quest_state"] = s;
  EXPECT_EQ(quests.ensure_state_defaults(state)["migration_log"].size(), 1u);  // not again at revision 4
}

TEST_F(MigrationFixture, NoSectionInfersFromStateButLogsNothing) {
  // One wild root is enough to infer find_roots, an id absent from QUESTS, so this inference does
  // not depend on the quest list. Without a stored section there is no earlier revision to log a
  // move from.
  const Value s = load(R"({"inventory":{"wild_roots":1,"egg":2}})");
  // "stock": its only non-command objective... o0 is a story flag, so not all are met.
  EXPECT_EQ(s["completed_ids"], J(R"(["find_roots"])"));
  EXPECT_TRUE(s["migration_log"].empty());
  // Setting the flag meets o0 as well, so both "stock" objectives hold and infer_from_state
  // completes it. The check asks for membership, leaving room for other inferred ids.
  const Value flagged = load(R"({"inventory":{"egg":2},"story_flags":{"never":true}})");
  EXPECT_NE(std::find(flagged["completed_ids"].begin(), flagged["completed_ids"].end(), "stock"),
            flagged["completed_ids"].end());
}

TEST_F(MigrationFixture, LegacyObjectiveKeysAndRecoveredSideQuests) {
  // "stock.1" means objective 1 of "stock". Index 7 is past its two objectives, "a.b.c" has too
  // many parts and "nobody" is no known quest. Progress stored under "side" implies that the side
  // quest had been accepted.
  const Value s = load(R"({"quest_state":{"revision":3,"objective_states":{
      "stock.1":{"completed":true},"stock.7":{"completed":true},"a.b.c":{"met":true},"nobody":{"x":{"met":true}},
      "side":{"a":{"met":true}}}}})");
  EXPECT_TRUE(get_bool(s["objective_states"]["stock"]["inventory_at_least_1"], "completed"));
  EXPECT_FALSE(get_bool(s["objective_states"]["stock"]["o0"], "completed"));
  EXPECT_FALSE(has(s["objective_states"], "nobody"));
  EXPECT_EQ(s["accepted_side_ids"], J(R"(["side"])"));
  // The same progress at revision 4 does not imply acceptance: recovery applies to older sections,
  // and a current one is taken at its word.
  const Value current =
      load(R"({"quest_state":{"revision":4,"objective_states":{"side":{"a":{"met":true}}}}})");
  EXPECT_TRUE(current["accepted_side_ids"].empty());
}

// Normalising a table the caller hands over gives what normalising a copy
// gives: legacy "quest.index" keys merged with the quest's own record (in
// either order), unfinished, unknown and malformed entries dropped.
TEST(QuestStateMigrationTest, NormalisedStatesAreTheSameCopiedOrHandedOver) {
  const Value quests = J(QUESTS)["quests"];
  const QuestObjectiveEvaluator evaluator;
  const QuestStateMigration migration(quests, evaluator);
  struct Case {
    const char* name;
    const char* stored;
    const char* expected;
  };
  // "met" and "completed" imply each other: whichever is stored true, the other is added, and
  // other fields such as "evidence" survive. An entry left with no kept objective disappears, so
  // "side" is absent rather than an empty object.
  const Case cases[] = {
      {"legacy key, then the quest's record",
       R"({"stock.1":{"completed":true,"evidence":{"n":1}},"stock":{"o0":{"met":true},"x":{"completed":false}}})",
       R"({"stock":{"inventory_at_least_1":{"completed":true,"evidence":{"n":1},"met":true},
           "o0":{"met":true,"completed":true}}})"},
      {"the quest's record, then a legacy key",
       R"({"stock":{"o0":{"completed":true}},"stock.1":{"met":true}})",
       R"({"stock":{"o0":{"completed":true,"met":true},"inventory_at_least_1":{"met":true,"completed":true}}})"},
      {"nothing kept",
       R"({"nobody":{"a":{"completed":true}},"side":{"a":{"completed":false},"b":3},"stock.9":{"met":true},
           "stock.1.2":{"met":true}})",
       R"({})"},
      {"an index that is no number names no objective",
       R"({"stock.x":{"completed":true},"stock.":{"met":true},"stock.-1":{"met":true}})", R"({})"},
  };
  for (const Case& c : cases) {
    const Value stored = J(c.stored);
    const Value copied = migration.normalise_objective_states(stored);
    EXPECT_EQ(compact_json(copied), compact_json(J(c.expected))) << c.name;
    // Value(stored) is a temporary the call may take over, while the const original above has to
    // be copied. Both must serialise to the same text.
    EXPECT_EQ(compact_json(migration.normalise_objective_states(Value(stored))), compact_json(copied))
        << c.name;
  }
}

TEST(QuestStateMigrationTest, LegacyTables) {
  // The legacy id itself comes first among its targets, which is why a migrated list keeps the old
  // id beside the new ones.
  EXPECT_EQ(QuestStateMigration::legacy_targets("first_public_build"),
            (std::vector<std::string>{"first_public_build", "build_worker_shed", "build_first_wall"}));
  // With an empty quest list, completion still resolves through the legacy table and through the
  // "quest_completed_" flag prefix, straight from a state that was not migrated first.
  Chapter1QuestSystem quests(J(R"({"quests":[]})"), Value::object());
  EXPECT_TRUE(
      quests.is_completed(J(R"({"quest_state":{"completed_ids":["first_order"]}})"), "complete_first_order"));
  EXPECT_TRUE(quests.is_completed(J(R"({"story_flags":{"quest_completed_x":true}})"), "x"));
}

}  // namespace
}  // namespace tv
