// Interruption stack: a pending household event is recorded once against the
// running mainline, and moves to the capped history when resolved.

#include "ui/gameplay/mainline/MainlineInterruptionStack.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON.
Value J(const char* text) { return *parse_json(text); }

// A null event_id leaves chapter1_phase out altogether, while an empty string gives a pending
// event whose id is empty; the rows further down need both shapes.
Value state_with_event(const char* event_id, const char* policy_key = "interrupt_policy") {
  // The 7 among the story ids is deliberate: saved_pending_story_ids is later expected to hold
  // just "first_field", so entries that are not strings must be dropped.
  Value state = J(R"({"calendar_clock":{"absolute_day":6,"shichen":4},"story_flags":{},
                      "mainline_flow":{"active_beat_id":"beat_first_field","phase":"story_pending",
                                       "active_quest_id":"","pending_story_ids":["first_field",7]}})");
  if (event_id != nullptr) {
    state["chapter1_phase"]["pending_event"] =
        Value{{"id", event_id}, {"title", "流民叩门"}, {policy_key, "soft"}};
  }
  return state;
}

TEST(MainlineInterruptionStackTest, PendingEventRecordedOnceWhileMainlineRuns) {
  const MainlineInterruptionStack stack;
  Value state = state_with_event("refugees_at_gate");
  // The sync returns the new stack rather than writing it into the state, so the caller has to
  // store it for the next call to see the entry.
  state["mainline_interruption_stack"] = stack.sync_pending_event(state);
  const Value& entries = state["mainline_interruption_stack"]["entries"];
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["event_id"], "refugees_at_gate");
  EXPECT_EQ(entries[0]["title"], "流民叩门");
  EXPECT_EQ(entries[0]["status"], "pending");
  EXPECT_EQ(entries[0]["interrupt_policy"], "soft");
  EXPECT_EQ(entries[0]["saved_beat_id"], "beat_first_field");
  EXPECT_EQ(entries[0]["saved_phase"], "story_pending");
  EXPECT_EQ(entries[0]["saved_pending_story_ids"], J(R"(["first_field"])"));
  EXPECT_EQ(entries[0]["created_day"], 6);

  // Seen again (every apply syncs): still one entry, its policy refreshed.
  state["chapter1_phase"]["pending_event"] = J(R"({"id":"refugees_at_gate","interruption_policy":"hard"})");
  // The beat moves on between the two syncs, so that a saved beat wrongly overwritten by the
  // second sync would show.
  state["mainline_flow"]["active_beat_id"] = "beat_weather_market_plan";
  const Value again = stack.sync_pending_event(state);
  ASSERT_EQ(again["entries"].size(), 1u);
  // The policy came under "interrupt_policy" the first time and under "interruption_policy" now;
  // both keys must be read into the same field.
  EXPECT_EQ(again["entries"][0]["interrupt_policy"], "hard");
  // The saved fields describe the mainline as it stood when the event was first seen, so a refresh
  // must leave them alone.
  EXPECT_EQ(again["entries"][0]["saved_beat_id"], "beat_first_field");
}

TEST(MainlineInterruptionStackTest, NothingRecordedWhenMainlineIsNotRunning) {
  const MainlineInterruptionStack stack;
  struct Row {
    const char* name;
    Value state;
  } rows[] = {
      {"first hour over",
       [] {
         // A valid event stays in place here, so the flag alone has to stop the recording.
         Value s = state_with_event("e1");
         s["story_flags"]["chapter1_first_hour_complete"] = true;
         return s;
       }()},
      {"flow complete",
       [] {
         Value s = state_with_event("e1");
         s["mainline_flow"]["phase"] = "complete";
         return s;
       }()},
      {"no beat",
       [] {
         Value s = state_with_event("e1");
         s["mainline_flow"]["active_beat_id"] = "";
         return s;
       }()},
      {"no event", state_with_event(nullptr)},
      {"event without id", state_with_event("")},
      {"phase record not a map",
       [] {
         // A string stands where a map is expected; the sync must treat it as no event instead of
         // failing on the lookup.
         Value s = state_with_event(nullptr);
         s["chapter1_phase"] = "broken";
         return s;
       }()},
  };
  for (const Row& row : rows) {
    const Value out = stack.sync_pending_event(row.state);
    EXPECT_TRUE(out["entries"].empty()) << row.name;
    // None of the rows holds a stored stack, so the sync must build a complete default one even
    // when it records nothing.
    EXPECT_EQ(out["revision"], 1) << row.name;
  }
}

TEST(MainlineInterruptionStackTest, ResolvingMovesEntriesToCappedHistory) {
  const MainlineInterruptionStack stack;
  Value state = state_with_event("e1");
  state["mainline_interruption_stack"] = stack.sync_pending_event(state);
  state["mainline_interruption_stack"] = stack.sync_pending_event(state);  // pending twice under one id
  // Phase and day change before the event is resolved, so the values saved at its start
  // (story_pending, day 6) can be told apart from those taken at its end (task_active, day 8).
  state["mainline_flow"]["phase"] = "task_active";
  state["calendar_clock"]["absolute_day"] = 8;

  // An empty id and an unknown id change nothing.
  EXPECT_EQ(stack.complete_event(state, "")["entries"].size(), 1u);
  const Value unknown = stack.complete_event(state, "other");
  EXPECT_EQ(unknown["entries"].size(), 1u);
  EXPECT_TRUE(unknown["completed"].empty());

  // Resolving leaves chapter1_phase.pending_event in place, which is why the later sync can raise
  // "e1" again.
  state["mainline_interruption_stack"] = stack.complete_event(state, "e1");
  const Value& done = state["mainline_interruption_stack"];
  EXPECT_TRUE(done["entries"].empty());
  ASSERT_EQ(done["completed"].size(), 1u);
  EXPECT_EQ(done["completed"][0]["status"], "resolved");
  EXPECT_EQ(done["completed"][0]["resolved_day"], 8);
  EXPECT_EQ(done["completed"][0]["restored_phase"], "task_active");
  EXPECT_EQ(done["completed"][0]["saved_phase"], "story_pending");

  // Raised again under the same id: a new entry.
  state["mainline_interruption_stack"] = stack.sync_pending_event(state);
  EXPECT_EQ(state["mainline_interruption_stack"]["entries"].size(), 1u);
  EXPECT_EQ(state["mainline_interruption_stack"]["entries"][0]["created_day"], 8);

  // Thirteen resolutions keep the last twelve, oldest first.
  for (int i = 0; i < 13; ++i) {
    // The history already holds "e1" from above. Adding ev0 to ev12 makes fourteen, and a cap of
    // twelve drops "e1" and ev0, leaving ev1 first and ev12 last.
    const std::string id = "ev" + std::to_string(i);
    state["chapter1_phase"]["pending_event"]["id"] = id;
    state["mainline_interruption_stack"] = stack.sync_pending_event(state);
    // The sync just before this adds the new id to the entries; completing it removes that id and
    // leaves the pending "e1" untouched.
    state["mainline_interruption_stack"] = stack.complete_event(state, id);
  }
  const Value& history = state["mainline_interruption_stack"]["completed"];
  ASSERT_EQ(history.size(), MainlineInterruptionStack::MAX_HISTORY);
  EXPECT_EQ(history[0]["event_id"], "ev1");
  EXPECT_EQ(history.back()["event_id"], "ev12");
  EXPECT_EQ(state["mainline_interruption_stack"]["entries"].size(), 1u);  // "e1" is still pending
}

TEST(MainlineInterruptionStackTest, DefaultsRepairStoredStacks) {
  const MainlineInterruptionStack stack;
  // A stored stack that is not a map cannot be repaired field by field, so the whole initial state
  // takes its place.
  EXPECT_EQ(stack.ensure_state_defaults(J(R"("bad")")), stack.initial_state());
  const Value fixed =
      stack.ensure_state_defaults(J(R"({"revision":4,"entries":{},"completed":null,"note":"kept"})"));
  // Revision 4 goes back to 1 and the two wrongly typed lists become empty arrays, while the
  // unknown key "note" survives the repair.
  EXPECT_EQ(fixed, J(R"({"revision":1,"entries":[],"completed":[],"note":"kept"})"));
}

}  // namespace
}  // namespace tv
