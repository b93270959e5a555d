#include "ui/gameplay/core/LocalCollectionOverview.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {

namespace {

constexpr const char* GROUP_TITLE_DEFAULT = "今日劳作";
constexpr const char* YIELD_TITLE_DEFAULT = "物资";

constexpr const char* COMPOST_ID = "prepare_household_compost";
constexpr const char* COMPOST_TITLE = "准备家庭肥堆";
constexpr const char* COMPOST_COMMAND = "resource.prepare_household_compost";
constexpr const char* COMPOST_FOCUS = "household_manure";
constexpr const char* COMPOST_YIELD = "准备后每日积下一份粪肥";
constexpr const char* COMPOST_UNLOCK = "第2日开放";
constexpr int64_t COMPOST_UNLOCK_DAY = 2;

constexpr const char* HUNTING_ID = "hunting";
constexpr const char* HUNTING_TITLE = "外出狩猎";
constexpr const char* HUNTING_YIELD = "依猎物获得鲜肉、皮毛、骨头或油脂";
constexpr const char* HUNTING_BLOCKED_TITLE = "今日不能出猎";
constexpr const char* HUNTING_BONUS = "进入猎场后再选择猎物并完成追捕";

// Room for every key of an action entry, made up front: a growing record
// copies every member it already holds.
constexpr size_t ENTRY_KEYS = 20;

const char* state_by(bool available) {
  return available ? ResourceSourceOverview::AVAILABLE : ResourceSourceOverview::BLOCKED;
}

// A source's title as a player reads it: never its id.
std::string source_title(const Value& source, const char* fallback) {
  return PlayerFacingNames::display_name(text_ref(source, "source_id"), text_ref(source, "title"), fallback);
}

// The member at `key` moved out of `source` when `take`, else copied.
Value member_of(Value& source, std::string_view key, bool take, Value fallback) {
  Value* at = find(source, key);
  if (at == nullptr) return fallback;
  return take ? std::move(*at) : *at;
}

// A text member, moved out when `take`; `fallback` when it is missing or no text.
Value text_of_source(Value& source, std::string_view key, bool take, std::string_view fallback = "") {
  Value* at = find(source, key);
  if (at == nullptr || !at->is_string()) return Value(fallback);
  return take ? std::move(*at) : *at;
}

// The group's entry out of its first source. With `take` the members only the
// entry reads are moved out of the source (the rows kept beside the panel go on
// to hold what their gates and `write_gates` read: the command, the flags,
// the counts, the gate's fields and the texts the gate falls back on).
Value group_entry(Value& source, const std::string& title, bool take) {
  const Value* cost = find(source, "cost");
  const bool cost_record = cost != nullptr && cost->is_object();
  Value entry = Value::object();
  reserve_members(entry, ENTRY_KEYS);
  // A fresh record of distinct keys: appended without a search each.
  const Value* exec = find(source, "execution_source_id");
  add_member(entry, "id",
             exec != nullptr && exec->is_string() ? text_of_source(source, "execution_source_id", take)
                                                  : Value(get_string(source, "source_id")));
  add_member(entry, "title", title);
  add_member(entry, "command", get_dict(source, "command"));
  add_member(entry, "focus_ids", Value::array());
  add_member(entry, "yield_lines", Value::array());
  add_member(entry, "available", get_bool(source, "available"));
  add_member(entry, "acquisition_state", get_string(source, "acquisition_state", "locked"));
  add_member(entry, "blocked_title", get_string(source, "blocked_title"));
  add_member(entry, "blocked_body", get_string(source, "blocked_body"));
  add_member(entry, "remaining_today", get_int(source, "remaining_today", -1));
  add_member(entry, "cost", cost_record ? member_of(source, "cost", take, Value::object()) : Value::object());
  add_member(entry, "repeat", text_of_source(source, "repeat", take));
  add_member(entry, "daily_times", get_int(source, "daily_times", 1));
  add_member(entry, "profession_bonus_text", text_of_source(source, "profession_bonus_text", take));
  add_member(entry, "item_bonus_text", text_of_source(source, "item_bonus_text", take));
  add_member(entry, "unlock_text", get_string(source, "unlock_text"));
  return entry;
}

// The entry's focus ids and yield lines, where group_entry puts them.
constexpr size_t FOCUS_IDS_AT = 3;
constexpr size_t YIELD_LINES_AT = 4;

void add_source_to_group(Value& entry, const Value& source, const std::string& title) {
  auto& members = entry.get_ref<Value::object_t&>();
  const Value* focus_at = find(source, "focus_id");
  const std::string_view focus = focus_at != nullptr && focus_at->is_string()
                                     ? std::string_view(focus_at->get_ref<const std::string&>())
                                     : text_ref(source, "source_id");
  Value& focus_ids = (members.begin() + FOCUS_IDS_AT)->second;
  if (!focus.empty() && std::none_of(focus_ids.begin(), focus_ids.end(), [&](const Value& id) {
        return id.is_string() && id.get_ref<const std::string&>() == focus;
      })) {
    focus_ids.push_back(focus);
  }
  const std::string_view yield = text_ref(source, "yield_text");
  std::string line;
  line.reserve(title.size() + 1 + yield.size());
  line.append(title).append(" ").append(yield);
  (members.begin() + YIELD_LINES_AT)->second.push_back(std::move(line));
}

// The panel's near-home gatherings: each kept source (discovered, worked at
// home through "resource.collect") with the index of its group, and the first
// source of every group, in the order of the rows.
struct Groups {
  std::vector<std::pair<Value*, size_t>> sources;
  std::vector<Value*> firsts;
  std::vector<const std::string*> first_items;  // the item each first source lists under
};

Groups groups_of(Value& source_overview) {
  Groups g;
  Value* items = find(source_overview, "items");
  if (items == nullptr || !items->is_object()) return g;
  // Each first source's command and the source it names, looked up once for
  // every later source compared with it.
  struct FirstCommand {
    const Value* command;
    const std::string* source_id;
  };
  std::vector<FirstCommand> first_commands;
  for (auto& [item_id, item] : items->items()) {
    Value* sources = find(item, "sources");
    if (sources == nullptr || !sources->is_array()) continue;
    for (Value& source : *sources) {
      if (!source.is_object() || !get_bool(source, "discovered")) continue;
      if (text_ref(source, "target_route") != "village_home") continue;
      const Value& command = dict_ref(source, "command");
      if (text_ref(command, "type") != "resource.collect") continue;
      // Sources that share one command (the same printed text) are one
      // action; groups keep the order of their first source.
      // Two commands naming different sources never match: most pairs are
      // told apart without printing them.
      const Value* id_at = find(command, "source_id");
      const std::string* source_id =
          id_at != nullptr && id_at->is_string() ? &id_at->get_ref<const std::string&>() : nullptr;
      auto at = std::find_if(first_commands.begin(), first_commands.end(), [&](const FirstCommand& first) {
        if (source_id != nullptr && first.source_id != nullptr && *source_id != *first.source_id)
          return false;
        return canonical_equal(*first.command, command);
      });
      const size_t index = static_cast<size_t>(at - first_commands.begin());
      if (at == first_commands.end()) {
        first_commands.push_back({&command, source_id});
        g.firsts.push_back(&source);
        g.first_items.push_back(&item_id);
      }
      g.sources.emplace_back(&source, index);
    }
  }
  return g;
}

// What of the compost entry follows its gate and the day; the rest is fixed.
struct CompostGate {
  bool available = false;
  std::string title;
  std::string body;
  const char* unlock_text = "";
};

CompostGate compost_gate(const Value& command, const LocalCollectionOverview::PreviewFn& preview,
                         int64_t day) {
  const Value gate = preview ? preview(command) : Value::object();
  CompostGate g;
  g.available = get_bool(gate, "available");
  g.title = get_string(gate, "title");
  g.body = get_string(gate, "body");
  // Only the day that is still ahead: once it has come, the refusal says why.
  g.unlock_text = day < COMPOST_UNLOCK_DAY ? COMPOST_UNLOCK : "";
  return g;
}

// What of the hunting entry follows the hunt's cards and attempts.
struct HuntingGate {
  bool available = false;
  std::string body;
  int64_t attempts = 0;
};

HuntingGate hunting_gate(const Value& hunting_overview) {
  HuntingGate g;
  g.body = LocalCollectionOverview::HUNTING_BODY_EARLY;
  for (const Value& animal : array_ref(hunting_overview, "animals")) {
    if (!animal.is_object()) continue;
    if (get_bool(animal, "available")) {
      g.available = true;
      g.body.clear();
      break;
    }
    // The last unlocked animal before the first open one explains the wait.
    if (get_bool(animal, "unlocked")) g.body = get_string(animal, "blocked_text", g.body);
  }
  g.attempts = get_int(hunting_overview, "daily_attempts_remaining", 0);
  if (g.attempts <= 0) {
    g.available = false;
    g.body = LocalCollectionOverview::HUNTING_BODY_SPENT;
  }
  return g;
}

}  // namespace

Value LocalCollectionOverview::compost_entry(const PreviewFn& preview, int64_t day) {
  Value command = Value{{"type", COMPOST_COMMAND}};
  CompostGate gate = compost_gate(command, preview, day);
  Value entry = Value::object();
  reserve_members(entry, ENTRY_KEYS);
  // A fresh record of distinct keys: appended without a search each.
  add_member(entry, "id", COMPOST_ID);
  add_member(entry, "title", COMPOST_TITLE);
  add_member(entry, "command", std::move(command));
  add_member(entry, "focus_ids", Value::array({COMPOST_FOCUS}));
  add_member(entry, "yield_lines", Value::array({COMPOST_YIELD}));
  add_member(entry, "available", gate.available);
  add_member(entry, "acquisition_state", state_by(gate.available));
  add_member(entry, "blocked_title", std::move(gate.title));
  add_member(entry, "blocked_body", std::move(gate.body));
  add_member(entry, "remaining_today", 1);
  add_member(entry, "cost", Value{{"energy", 2}, {"hours", 1}});
  add_member(entry, "repeat", "once");
  add_member(entry, "profession_bonus_text", "");
  add_member(entry, "unlock_text", gate.unlock_text);
  return entry;
}

Value LocalCollectionOverview::hunting_entry(const Value& hunting_overview) {
  HuntingGate gate = hunting_gate(hunting_overview);
  const bool available = gate.available;
  const int64_t attempts = gate.attempts;
  Value entry = Value::object();
  reserve_members(entry, ENTRY_KEYS);
  // A fresh record of distinct keys: appended without a search each.
  add_member(entry, "id", HUNTING_ID);
  add_member(entry, "title", HUNTING_TITLE);
  add_member(entry, "command", Value::object());
  add_member(entry, "focus_ids", Value::array({HUNTING_ID}));
  add_member(entry, "yield_lines", Value::array({HUNTING_YIELD}));
  add_member(entry, "available", available);
  add_member(entry, "acquisition_state", state_by(available));
  add_member(entry, "blocked_title", HUNTING_BLOCKED_TITLE);
  add_member(entry, "blocked_body", std::move(gate.body));
  add_member(entry, "remaining_today", attempts);
  add_member(entry, "cost", Value::object());
  add_member(entry, "repeat", "daily");
  add_member(entry, "profession_bonus_text", HUNTING_BONUS);
  add_member(entry, "unlock_text", "");
  add_member(entry, "target_route", "hunting");
  add_member(entry, "params", Value::object());
  return entry;
}

Value LocalCollectionOverview::build(const Value& source_overview, const Value& clock_overview,
                                     const Value& hunting_overview, const Value& state,
                                     const PreviewFn& preview) {
  // Read only: no member is taken out of the overview.
  return build_from(const_cast<Value&>(source_overview), false, clock_overview, hunting_overview, state,
                    preview);
}

Value LocalCollectionOverview::build_taking(Value& source_overview, const Value& clock_overview,
                                            const Value& hunting_overview, const Value& state,
                                            const PreviewFn& preview) {
  return build_from(source_overview, true, clock_overview, hunting_overview, state, preview);
}

Value LocalCollectionOverview::build_from(Value& source_overview, bool take, const Value& clock_overview,
                                          const Value& hunting_overview, const Value& state,
                                          const PreviewFn& preview) {
  const Groups g = groups_of(source_overview);
  std::vector<Value> groups(g.firsts.size());
  for (const auto& [source, index] : g.sources) {
    // The source's title as a player reads it (never its id), worked out once
    // for its yield line and, for a group's first source, the entry's title.
    const std::string title = source_title(*source, YIELD_TITLE_DEFAULT);
    if (groups[index].is_null()) {
      // Only a title that fell back on the yield line's default differs.
      groups[index] = group_entry(
          *source, title != YIELD_TITLE_DEFAULT ? title : source_title(*source, GROUP_TITLE_DEFAULT), take);
    }
    add_source_to_group(groups[index], *source, title);
  }

  Value actions = Value::array();
  if (!get_bool(dict_ref(state, "resource_economy"), "household_compost_prepared")) {
    actions.push_back(compost_entry(preview, get_int(clock_overview, "current_day", 1)));
  }
  for (auto& group : groups) actions.push_back(std::move(group));
  actions.push_back(hunting_entry(hunting_overview));

  Value out = Value::object();
  reserve_members(out, 9);
  out["title"] = TITLE;
  out["summary"] = SUMMARY;
  write_hours(out, clock_overview, state);
  out["actions"] = std::move(actions);
  Value* notices = take ? find(source_overview, "new_source_notices") : nullptr;
  out["new_source_notices"] = notices != nullptr && notices->is_array()
                                  ? std::move(*notices)
                                  : get_array(source_overview, "new_source_notices");
  return out;
}

namespace {

// A text written into the text an entry holds already (most gates answer as they did).
void write_text(Value& entry, const char* key, std::string_view text) {
  if (Value* held = find(entry, key); held != nullptr && held->is_string()) {
    auto& kept = held->get_ref<std::string&>();
    if (kept != text) kept.assign(text);
    return;
  }
  entry[key] = std::string(text);
}

void write_bool(Value& entry, const char* key, bool value) { *find(entry, key) = value; }

// Whether the fixed entry holds, in kind, every field refresh writes into it
// (the compost's or, with `hunt`, the hunting entry's): one that does not is built anew.
bool has_entry_fields(const Value& entry, bool hunt) {
  if (!entry.is_object()) return false;
  auto is = [&](const char* key, bool (Value::*kind)() const noexcept) {
    const Value* at = find(entry, key);
    return at != nullptr && ((*at).*kind)();
  };
  return is("available", &Value::is_boolean) && is("acquisition_state", &Value::is_string) &&
         is("blocked_body", &Value::is_string) &&
         (hunt ? is("remaining_today", &Value::is_number)
               : is("blocked_title", &Value::is_string) && is("unlock_text", &Value::is_string));
}

// The entry's gate fields as its first source holds them now.
void write_gate(Value& entry, const Value& first) {
  entry["available"] = get_bool(first, "available");
  write_text(entry, "acquisition_state", text_ref(first, "acquisition_state", "locked"));
  write_text(entry, "blocked_title", text_ref(first, "blocked_title"));
  write_text(entry, "blocked_body", text_ref(first, "blocked_body"));
  entry["remaining_today"] = get_int(first, "remaining_today", -1);
  // A source that opened drops its opening day.
  write_text(entry, "unlock_text", text_ref(first, "unlock_text"));
}

}  // namespace

void LocalCollectionOverview::write_gates(Value& panel, Value& source_overview,
                                          const std::vector<std::string>* moved_items) {
  Value* actions = find(panel, "actions");
  if (actions == nullptr || !actions->is_array()) return;
  auto& list = actions->get_ref<Value::array_t&>();
  const Groups g = groups_of(source_overview);
  size_t at = !list.empty() && text_ref(list.front(), "id") == COMPOST_ID ? 1 : 0;
  for (size_t i = 0; i < g.firsts.size(); ++i, ++at) {
    if (at >= list.size()) return;
    // An entry reads its first row alone: one of an item whose rows held holds too.
    if (moved_items != nullptr &&
        std::find(moved_items->begin(), moved_items->end(), *g.first_items[i]) == moved_items->end())
      continue;
    write_gate(list[at], *g.firsts[i]);
  }
}

std::vector<const Value*> LocalCollectionOverview::group_firsts(Value& source_overview) {
  const Groups g = groups_of(source_overview);
  return {g.firsts.begin(), g.firsts.end()};
}

bool LocalCollectionOverview::regroup(Value& panel, Value& source_overview,
                                      const std::vector<const Value*>& firsts_before,
                                      const Value& set_items) {
  Value* actions = find(panel, "actions");
  if (actions == nullptr || !actions->is_array()) return false;
  auto& list = actions->get_ref<Value::array_t&>();
  const size_t offset = !list.empty() && text_ref(list.front(), "id") == COMPOST_ID ? 1 : 0;
  if (list.size() != offset + firsts_before.size() + 1) return false;
  auto set_anew = [&](const std::string& item) {
    return set_items.is_array() &&
           std::any_of(set_items.begin(), set_items.end(), [&](const Value& id) { return id == item; });
  };
  const Groups g = groups_of(source_overview);
  // Which kept entry each group takes: only a first source that was not set
  // anew lies where it lay, and its entry holds what was taken out of it.
  std::vector<size_t> kept(g.firsts.size(), firsts_before.size());
  for (size_t i = 0; i < g.firsts.size(); ++i) {
    if (set_anew(*g.first_items[i])) continue;
    const auto at = std::find(firsts_before.begin(), firsts_before.end(), g.firsts[i]);
    // A kept row that heads a group it did not head holds no longer what its entry takes.
    if (at == firsts_before.end()) return false;
    kept[i] = static_cast<size_t>(at - firsts_before.begin());
  }
  std::vector<Value> groups(g.firsts.size());
  for (size_t i = 0; i < g.firsts.size(); ++i) {
    if (kept[i] == firsts_before.size()) continue;
    Value& entry = list[offset + kept[i]];
    auto& members = entry.get_ref<Value::object_t&>();
    if (members.size() <= YIELD_LINES_AT || (members.begin() + FOCUS_IDS_AT)->first != "focus_ids" ||
        (members.begin() + YIELD_LINES_AT)->first != "yield_lines")
      return false;
  }
  for (size_t i = 0; i < g.firsts.size(); ++i) {
    if (kept[i] == firsts_before.size()) continue;
    groups[i] = std::move(list[offset + kept[i]]);
    auto& members = groups[i].get_ref<Value::object_t&>();
    (members.begin() + FOCUS_IDS_AT)->second = Value::array();
    (members.begin() + YIELD_LINES_AT)->second = Value::array();
    // The entries built below hold their gates already: only the kept ones are written.
    write_gate(groups[i], *g.firsts[i]);
  }
  for (const auto& [source, index] : g.sources) {
    const std::string title = source_title(*source, YIELD_TITLE_DEFAULT);
    if (groups[index].is_null()) {
      groups[index] = group_entry(
          *source, title != YIELD_TITLE_DEFAULT ? title : source_title(*source, GROUP_TITLE_DEFAULT), true);
    }
    add_source_to_group(groups[index], *source, title);
  }
  Value::array_t made;
  made.reserve(offset + groups.size() + 1);
  if (offset == 1) made.push_back(std::move(list.front()));
  for (auto& group : groups) made.push_back(std::move(group));
  made.push_back(std::move(list.back()));
  list = std::move(made);
  return true;
}

void LocalCollectionOverview::refresh(Value& panel, const Value& clock_overview,
                                      const Value& hunting_overview, const Value& state,
                                      const PreviewFn& preview) {
  write_hours(panel, clock_overview, state);
  // The day's notices of new sources, written only when they moved (most taps none).
  const Value& notices = array_ref(dict_ref(state, "resource_economy"), "new_source_notices");
  if (Value* held = find(panel, "new_source_notices"); held != nullptr && !identical_values(*held, notices))
    *held = notices;
  Value* actions = find(panel, "actions");
  if (actions == nullptr || !actions->is_array() || actions->empty()) return;
  auto& list = actions->get_ref<Value::array_t&>();
  if (text_ref(list.front(), "id") == COMPOST_ID) {
    // Written where it stands: most taps leave the heap's gate as it was.
    Value& entry = list.front();
    Value* command = find(entry, "command");
    if (command != nullptr && command->is_object() && has_entry_fields(entry, false)) {
      CompostGate gate = compost_gate(*command, preview, get_int(clock_overview, "current_day", 1));
      write_bool(entry, "available", gate.available);
      write_text(entry, "acquisition_state", state_by(gate.available));
      write_text(entry, "blocked_title", gate.title);
      write_text(entry, "blocked_body", gate.body);
      write_text(entry, "unlock_text", gate.unlock_text);
    } else {
      entry = compost_entry(preview, get_int(clock_overview, "current_day", 1));
    }
  }
  Value& hunt = list.back();
  if (text_ref(hunt, "id") == HUNTING_ID && has_entry_fields(hunt, true)) {
    const HuntingGate gate = hunting_gate(hunting_overview);
    write_bool(hunt, "available", gate.available);
    write_text(hunt, "acquisition_state", state_by(gate.available));
    write_text(hunt, "blocked_body", gate.body);
    *find(hunt, "remaining_today") = gate.attempts;
  } else {
    hunt = hunting_entry(hunting_overview);
  }
}

// The panel's fields that follow the clock, the energy and the heap, in their places.
void LocalCollectionOverview::write_hours(Value& panel, const Value& clock_overview, const Value& state) {
  const int64_t shichen = get_int(clock_overview, "current_shichen", 0);
  panel["day"] = get_int(clock_overview, "current_day", 1);
  panel["period_name"] = get_string(clock_overview, "time_text");
  panel["energy"] = get_int(state, "energy", 100);
  panel["remaining_hours"] = std::clamp<int64_t>(12 - shichen, 0, 12);
  panel["pending_household_manure"] =
      get_int(dict_ref(state, "resource_economy"), "pending_household_manure", 0);
}

}  // namespace tv
