/*
 * Fills in the four keys that say how a command went and how to show it. The rules form a chain:
 * execution status feeds outcome, and outcome feeds severity, so normalize must run them in that
 * order. A key the module set itself is kept and steers the later rules just as a derived one
 * would. Feedback mode comes from the command instead, and is checked at the end against the final
 * status.
 */
#include "ui/gameplay/core/ResultSchema.h"

#include "engine/core/Text.h"

namespace tv {

namespace {

// A resource delta this large (cut toward zero) reads as a reward on its own.
constexpr int64_t BIG_GAIN = 10;

bool non_empty_array(const Value& result, std::string_view key) {
  const Value* v = find(result, key);
  return v != nullptr && v->is_array() && !v->empty();
}

// A missing key gives false here, so a result that says nothing about crafting is not taken for a
// failed craft.
bool present_and_false(const Value& result, std::string_view key) {
  const Value* v = find(result, key);
  return v != nullptr && !as_bool(*v, true);
}

}  // namespace

const std::vector<std::string>& ResultSchema::silent_command_prefixes() {
  static const std::vector<std::string> prefixes = {
      "ui.",
      "navigate.",
      "calendar.advance_period",
      "chapter1.resolve_event",
      "story.mark_script_read",
      "story.clear_cinematic_checkpoint",
      "workshop.select_recipe",
      "tech.select_node",
      "farm.select_plot",
      "manor.select_building",
      "manor.select_category",
      "squad.select_task",
      "squad.select_member",
      "venture.focus",
      "roster.view_guest_book",
      "storage.select_",
      "market.select_",
  };
  return prefixes;
}

std::string ResultSchema::derive_execution_status(const Value& result) {
  if (get_bool(result, "blocked")) return "blocked";
  if (get_bool(result, "success")) return "accepted";
  return "error";
}

// The two flags are tested before "accepted" because a command can run and still fail: success
// true with craft_success false gives "failure". Blocked comes first, so a refusal stays neutral
// whatever the flags say.
std::string ResultSchema::derive_outcome(const Value& result) {
  const std::string status = get_string(result, "execution_status");
  if (status == "blocked") return "neutral";
  if (present_and_false(result, "craft_success")) return "failure";
  if (present_and_false(result, "expedition_success")) return "failure";
  if (status == "accepted") return "success";
  return "neutral";
}

// The order of the returns is the precedence. With outcome "success", deltas of +12 and -3 give
// "reward", but +9 and -3 give "warning", since the small gain does not outweigh the loss.
std::string ResultSchema::derive_severity(const Value& result) {
  bool big_gain = false;
  bool loss = false;
  const Value& changes = dict_ref(result, "changes");
  const Value& resources = dict_ref(changes, "resources");
  for (const auto& [key, entry] : resources.items()) {
    if (!entry.is_object()) continue;
    const Value* delta = find(entry, "delta");
    if (delta == nullptr || !is_number(*delta)) continue;
    // The cut means 9.9 counts as 9 and is no big gain, and -0.5 counts as 0 and is no loss.
    const int64_t cut = as_int(*delta);  // truncates toward zero
    if (cut >= BIG_GAIN) big_gain = true;
    if (cut < 0) loss = true;
  }
  if (non_empty_array(result, "triggered_milestones") || non_empty_array(result, "xinhuo_milestones")) {
    return "critical";
  }
  const std::string outcome = get_string(result, "outcome");
  if (outcome == "failure") return "loss";
  // derive_outcome does not return "partial"; it gets here when the result brought its own
  // outcome.
  if (outcome == "partial") return "warning";
  if (big_gain) return "reward";
  if (loss) return "warning";
  if (outcome == "success") return "reward";
  return "info";
}

// A recognised request wins over the prefixes, so a "ui." command can ask for "global". Other text
// is ignored and the type decides.
std::string ResultSchema::derive_feedback_mode(const Value& command) {
  const std::string asked = trim(get_string(command, "feedback_mode"));
  if (asked == "silent" || asked == "page_custom" || asked == "global") return asked;
  const std::string type = get_string(command, "type");
  for (const auto& prefix : silent_command_prefixes()) {
    if (starts_with(type, prefix)) return "silent";
  }
  return "global";
}

Value& ResultSchema::normalize(Value& result, const Value& command) {
  // Anything but an object is replaced by an empty one, which then derives to error, neutral and
  // info.
  if (!result.is_object()) result = Value::object();
  if (!has(result, "execution_status")) result["execution_status"] = derive_execution_status(result);
  if (!has(result, "outcome")) result["outcome"] = derive_outcome(result);
  if (!has(result, "severity")) result["severity"] = derive_severity(result);
  if (!has(result, "feedback_mode")) result["feedback_mode"] = derive_feedback_mode(command);
  // A refusal is never swallowed, whoever chose the silence.
  const std::string status = get_string(result, "execution_status");
  // Only "silent" is lifted; a refusal with "page_custom" stays with its page.
  if ((status == "blocked" || status == "error") && get_string(result, "feedback_mode") == "silent") {
    result["feedback_mode"] = "global";
  }
  return result;
}

}  // namespace tv
