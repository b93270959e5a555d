/*
 * Keeps a list of household events that came up during the mainline, each with a snapshot of where
 * the mainline stood. Both operations take the stack out of the state, repair its shape, change
 * that copy and return it whole, so the caller has to store the result. Syncing adds or refreshes
 * the entry of the pending event, and completing moves entries into a bounded history. Event id is
 * what ties the two steps together.
 */
#include "ui/gameplay/mainline/MainlineInterruptionStack.h"

#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

constexpr const char* STACK_KEY = "mainline_interruption_stack";
constexpr const char* FIRST_HOUR_FLAG = "chapter1_first_hour_complete";

std::string event_policy(const Value& event) {
  // `interrupt_policy` wins; the other spelling is read when the first is missing or empty.
  std::string policy = get_string(event, "interrupt_policy");
  if (policy.empty()) policy = get_string(event, "interruption_policy");
  return policy;
}

}  // namespace

Value MainlineInterruptionStack::initial_state() const {
  return Value{{"revision", REVISION}, {"entries", Value::array()}, {"completed", Value::array()}};
}

Value MainlineInterruptionStack::ensure_state_defaults(const Value& raw) const {
  if (!raw.is_object()) return initial_state();
  Value stack = raw;
  // A list of the wrong type is replaced by an empty one, which lets the callers loop and append
  // without checking again.
  if (!stack.contains("entries") || !stack["entries"].is_array()) stack["entries"] = Value::array();
  if (!stack.contains("completed") || !stack["completed"].is_array()) stack["completed"] = Value::array();
  stack["revision"] = REVISION;
  return stack;
}

bool MainlineInterruptionStack::mainline_active(const Value& state) {
  const Value& flow = dict_ref(state, "mainline_flow");
  return !get_string(flow, "active_beat_id").empty() && get_string(flow, "phase") != "complete" &&
         !get_bool(dict_ref(state, "story_flags"), FIRST_HOUR_FLAG);
}

Value MainlineInterruptionStack::sync_pending_event(const Value& state) const {
  Value stack = ensure_state_defaults(get_value(state, STACK_KEY));
  const Value& event = dict_ref(dict_ref(state, "chapter1_phase"), "pending_event");
  // With no event pending, or the mainline over, the entries stay as they are: an event that
  // vanished from the state is not taken out here, that is left to complete_event.
  if (event.empty() || !mainline_active(state)) return stack;
  const std::string id = get_string(event, "id");
  if (id.empty()) return stack;

  // Syncing the same event again refreshes status and policy but keeps the saved_* fields and the
  // day, which describe the moment it first arose.
  for (Value& entry : stack["entries"]) {
    if (entry.is_object() && get_string(entry, "event_id") == id) {
      entry["status"] = "pending";
      entry["interrupt_policy"] = event_policy(event);
      return stack;
    }
  }
  const Value& flow = dict_ref(state, "mainline_flow");
  Value pending = Value::array();
  for (const Value& story : array_ref(flow, "pending_story_ids")) {
    if (story.is_string()) pending.push_back(story);
  }
  stack["entries"].push_back(Value{{"event_id", id},
                                   {"title", get_string(event, "title")},
                                   {"status", "pending"},
                                   {"interrupt_policy", event_policy(event)},
                                   {"saved_beat_id", get_string(flow, "active_beat_id")},
                                   {"saved_phase", get_string(flow, "phase")},
                                   {"saved_quest_id", get_string(flow, "active_quest_id")},
                                   {"saved_pending_story_ids", std::move(pending)},
                                   {"created_day", TimeProgressionSystem::absolute_day_from_state(state)}});
  return stack;
}

Value MainlineInterruptionStack::complete_event(const Value& state, const std::string& event_id) const {
  Value stack = ensure_state_defaults(get_value(state, STACK_KEY));
  if (event_id.empty()) return stack;
  const Value& flow = dict_ref(state, "mainline_flow");
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  Value kept = Value::array();
  for (const Value& entry : stack["entries"]) {
    // Entries that are not records are dropped here, since `kept` replaces the list.
    if (!entry.is_object()) continue;
    if (get_string(entry, "event_id") != event_id) {
      kept.push_back(entry);
      continue;
    }
    Value resolved = entry;
    resolved["status"] = "resolved";
    resolved["resolved_day"] = today;
    resolved["restored_beat_id"] = get_string(flow, "active_beat_id");
    resolved["restored_phase"] = get_string(flow, "phase");
    // Both lists exist after the repair above, so this lookup adds no key to the stack while the
    // loop is walking `entries`.
    stack["completed"].push_back(std::move(resolved));
  }
  stack["entries"] = std::move(kept);
  // The oldest go first: with 12 in the history and one more resolved, the size is 13 and the
  // front one is erased.
  Value& completed = stack["completed"];
  while (completed.size() > MAX_HISTORY) completed.erase(completed.begin());
  return stack;
}

}  // namespace tv
