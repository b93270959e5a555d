// TeaCommissionSystem: see the header.

#include "ui/gameplay/tea/TeaCommissionSystem.h"

#include <utility>

#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using kit::member_text;
using kit::member_text_or;

// Carries one tea house commission at a time from a daily draw through three player commands to
// its end. The check_ method of a command reads the stored runtime and either refuses or lets it
// pass; the build_ method then edits its own copy of the runtime and returns it as effects, so the
// state passed in is not written. A build_ method repeats none of the tests and relies on its
// check having passed for the same state and command. The status on the record is the link between
// the steps: each check demands the status that the previous step wrote, and the draw waits until
// that status is no longer open.
const CommandTable<TeaCommissionSystem>& TeaCommissionSystem::command_table() {
  static const CommandTable<TeaCommissionSystem> table{
      {"tea.accept_request", &TeaCommissionSystem::check_accept, &TeaCommissionSystem::build_accept, nullptr},
      {"tea.resolve_request_choice", &TeaCommissionSystem::check_resolve, &TeaCommissionSystem::build_resolve,
       nullptr},
      {"tea.complete_request", &TeaCommissionSystem::check_complete, &TeaCommissionSystem::build_complete,
       nullptr},
  };
  return table;
}

namespace {

// The absolute day completes the id, so day 12 gives "week4_tea_request_day_12". completed_ids
// stores these texts, so with another prefix the ids already stored would no longer match.
const char* const DAY_ID_PREFIX = "week4_tea_request_day_";

// The three checks refuse through here, so each of their refusals carries "available": false.
kit::Refusal tea_refusal(const char* title, const char* body) {
  return kit::with_extra(kit::quiet_refusal(title, body), Value{{"available", false}});
}

int64_t today(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

// "completed" and a missing status both count as closed, which lets daily_effects put a new record
// in place.
bool open_status(const std::string& status) {
  return status == "available" || status == "accepted" || status == "resolved";
}

}  // namespace

// A config that is not an object becomes an empty one, which leaves daily_effects without
// templates and so without a draw.
TeaCommissionSystem::TeaCommissionSystem(Value config) : _config(std::move(config)) {
  if (!_config.is_object()) _config = Value::object();
}

// When both keys are present, "request_templates" wins; the two lists are not joined.
const Value& TeaCommissionSystem::templates() const {
  if (has(_config, "request_templates")) return array_ref(_config, "request_templates");
  return array_ref(_config, "commission_templates");
}

// Returns a copy, so the builders may edit the result freely before handing it to runtime_change.
Value TeaCommissionSystem::runtime_of(const Value& state) {
  const Value* runtime = find_path(state, {"feature_progress", FEATURE_ID, "runtime"});
  return runtime != nullptr && runtime->is_object() ? *runtime : Value::object();
}

// The change writes the runtime whole. The feature entry is also replaced as a
// whole (through the shallow long-form merge), because the deep merge of
// feature_progress alone would keep every key of the previous record that the
// new one lacks.
Value TeaCommissionSystem::runtime_change(const Value& state, const Value& runtime) {
  // Starting from the stored entry keeps whatever else it holds beside "runtime" when the entry is
  // replaced.
  Value entry = get_dict(dict_ref(state, "feature_progress"), FEATURE_ID);
  entry["runtime"] = runtime;
  return Value{
      {"feature_progress_change", Value{{FEATURE_ID, Value{{"runtime", runtime}}}}},
      {"chapter1_longform_change", Value{{"feature_progress", Value{{FEATURE_ID, std::move(entry)}}}}}};
}

// Only the keys named here pass through. A choice can therefore be handed in whole: its id, title
// and items are left behind.
Value TeaCommissionSystem::_effects_from_data(const Value& data) {
  Value out = Value::object();
  if (!data.is_object()) return out;
  for (const char* key : {"inventory_change", "currency_change", "set_flag", "resource_source_discovery"}) {
    if (const Value* v = find(data, key)) out[key] = *v;
  }
  // The village's attitude travels inside the NPC map: {"a": 2} with village_attitude 3 becomes
  // npc_change {"a": 2, "village_attitude": 3}. Zero adds nothing, and an empty map is not sent.
  Value npc = get_dict(data, "npc_affection_change");
  const int64_t attitude = get_int(data, "village_attitude", 0);
  if (attitude != 0) npc["village_attitude"] = attitude;
  if (!npc.empty()) out["npc_change"] = std::move(npc);
  return out;
}

Value TeaCommissionSystem::daily_effects(const Value& state, const Value& /*balance*/) const {
  const Value& list = templates();
  if (!list.is_array() || list.empty()) return Value::object();
  Value runtime = runtime_of(state);
  const Value& active = dict_ref(runtime, "active_commission");
  // An open commission has no expiry here: it blocks the draw on later days too, until it is
  // completed.
  if (!active.empty() && open_status(member_text(active, "status"))) return Value::object();
  const int64_t day = today(state);
  const std::string id = DAY_ID_PREFIX + std::to_string(day);
  // The id depends on the day alone, so finishing today's commission does not bring a second one
  // the same day.
  if (kit::list_has_text(array_ref(runtime, "completed_ids"), id)) return Value::object();
  // Templates take turns by day: with three of them, day 1 uses index 0, day 3 index 2 and day 4
  // index 0 again.
  const Value& tmpl = list[static_cast<size_t>((day - 1) % static_cast<int64_t>(list.size()))];
  Value record = tmpl.is_object() ? tmpl : Value::object();
  const std::string template_id = member_text_or(tmpl, "template_id", member_text(tmpl, "id"));
  // The day id replaces the template's own id in the copy; the template's identity lives on in
  // "template_id".
  record["id"] = id;
  record["template_id"] = template_id;
  record["status"] = "available";
  record["generated_day"] = day;
  runtime["active_commission"] = std::move(record);
  runtime["last_generated_day"] = day;
  if (!runtime["completed_ids"].is_array()) runtime["completed_ids"] = Value::array();
  return runtime_change(state, runtime);
}

// A command may name the commission by either key. If it names none, the active id is compared
// with itself, so the command means whatever is active.
bool TeaCommissionSystem::matches(const Value& runtime, const Value& command) {
  const Value& active = dict_ref(runtime, "active_commission");
  if (active.empty()) return false;
  std::string id = member_text(command, "request_id");
  if (id.empty()) id = member_text(command, "commission_id");
  if (id.empty()) id = member_text(active, "id");
  return member_text(active, "id") == id;
}

// The pointer leads into `record` and is good only while that record lives unchanged.
const Value* TeaCommissionSystem::find_choice(const Value& record, const std::string& choice_id) {
  for (const Value& choice : array_ref(record, "choices")) {
    if (choice.is_object() && member_text(choice, "id") == choice_id) return &choice;
  }
  return nullptr;
}

kit::Verdict TeaCommissionSystem::check_accept(const Value& state, const Value& command) const {
  const Value runtime = runtime_of(state);
  if (!matches(runtime, command) ||
      member_text(dict_ref(runtime, "active_commission"), "status") != "available")
    return tea_refusal("委托已撤", "掌柜翻遍账页，也没找到这份委托。");
  return std::nullopt;
}

Value TeaCommissionSystem::build_accept(const Value& state, const Value& /*command*/,
                                        Value& /*rolls*/) const {
  Value runtime = runtime_of(state);
  // A reference into the local copy: the edits below must come before runtime_change, which copies
  // the runtime into the effects.
  Value& record = runtime["active_commission"];
  record["status"] = "accepted";
  record["accepted_day"] = today(state);
  const std::string body = member_text_or(record, "accept_text", "掌柜把委托页递过来，等你拿定主意。");
  return kit::accepted(runtime_change(state, runtime),
                       kit::success_result("接下茶馆委托", body, Value::array()));
}

kit::Verdict TeaCommissionSystem::check_resolve(const Value& state, const Value& command) const {
  const Value runtime = runtime_of(state);
  const Value& record = dict_ref(runtime, "active_commission");
  if (!matches(runtime, command) || member_text(record, "status") != "accepted")
    return tea_refusal("没有待决委托", "这桩人情不在待办账页上。");
  const Value* choice = find_choice(record, member_text(command, "choice_id"));
  if (choice == nullptr) return tea_refusal("没有这个选择", "掌柜没有记下这条处置办法。");
  for (const auto& [item, count] : dict_ref(*choice, "items").items()) {
    // Holding exactly the required count is enough, and an item absent from the inventory counts
    // as 0.
    if (get_int(dict_ref(state, "inventory"), item, 0) < as_int(count))
      return tea_refusal("物资不足", "这条处置办法需要的物资还没有备齐。");
  }
  return std::nullopt;
}

Value TeaCommissionSystem::build_resolve(const Value& state, const Value& command, Value& /*rolls*/) const {
  Value runtime = runtime_of(state);
  Value& record = runtime["active_commission"];
  // Copied because the record gains keys below, which could invalidate a pointer into it. The
  // dereference relies on check_resolve having found this choice.
  const Value choice = *find_choice(record, member_text(command, "choice_id"));
  record["status"] = "resolved";
  record["selected_choice_id"] = member_text(choice, "id");
  record["resolved_day"] = today(state);

  // A choice without an "effects" map is read as its own effects.
  Value effects = _effects_from_data(has(choice, "effects") ? dict_ref(choice, "effects") : choice);
  for (const auto& [item, count] : dict_ref(choice, "items").items()) {
    Value& inv = ensure_dict(effects, "inventory_change");
    // The price is netted against any gain of the same item: an effect of +5 with a price of 2
    // leaves +3.
    inv[item] = get_int(inv, item, 0) - as_int(count);
  }
  Value change = runtime_change(state, runtime);
  // The runtime keys do not clash with those _effects_from_data can produce, so nothing is
  // overwritten.
  for (auto& [key, value] : change.items()) effects[key] = std::move(value);
  const std::string title = member_text_or(choice, "title", "主意已定");
  Value narration = get_dict(choice, "narration");
  if (narration.empty()) {
    narration = Value{{"title", title},
                      {"body", member_text_or(choice, "result_text", "掌柜点头，把你的选择记进茶馆账页。")}};
  }
  const std::string body = member_text_or(narration, "body", "选择已经生效。");
  effects["narration"] = std::move(narration);
  return kit::accepted(std::move(effects), kit::success_result(title, body, Value::array()));
}

kit::Verdict TeaCommissionSystem::check_complete(const Value& state, const Value& command) const {
  const Value runtime = runtime_of(state);
  if (!matches(runtime, command) ||
      member_text(dict_ref(runtime, "active_commission"), "status") != "resolved")
    return tea_refusal("委托尚未了结", "先替这桩事拿定主意，再来听后续消息。");
  return std::nullopt;
}

Value TeaCommissionSystem::build_complete(const Value& state, const Value& /*command*/,
                                          Value& /*rolls*/) const {
  Value runtime = runtime_of(state);
  Value& record = runtime["active_commission"];
  const std::string id = member_text(record, "id");
  if (!runtime["completed_ids"].is_array()) runtime["completed_ids"] = Value::array();
  // The id is added once only, since daily_effects just asks whether it is there.
  if (!kit::list_has_text(runtime["completed_ids"], id)) runtime["completed_ids"].push_back(id);
  // The completed record stays in "active_commission" until a later draw replaces it.
  record["status"] = "completed";
  record["completed_day"] = today(state);
  const std::string followup = member_text(record, "followup_request_id");
  if (!followup.empty()) runtime["followup_request_id"] = followup;

  Value effects = _effects_from_data(dict_ref(record, "completion_effects"));
  Value narration = get_dict(record, "completion_narration");
  if (narration.empty()) {
    narration = Value{{"title", "委托了结"},
                      {"body", member_text_or(record, "completion_text", "这桩人情已经有了结果。")}};
  }
  const std::string body = member_text_or(narration, "body", "这桩人情已经有了结果。");
  Value change = runtime_change(state, runtime);
  for (auto& [key, value] : change.items()) effects[key] = std::move(value);
  effects["narration"] = std::move(narration);
  return kit::accepted(std::move(effects), kit::success_result("委托了结", body, Value::array()));
}

}  // namespace tv
