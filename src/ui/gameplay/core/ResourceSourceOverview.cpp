#include "ui/gameplay/core/ResourceSourceOverview.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tv {

namespace {

// --- Texts ---------------------------------------------------------------------

constexpr const char* GATE_CLOSED_TITLE = "尚未开放";
constexpr const char* GATE_CLOSED_BODY = "这条来源尚未开放。";
constexpr const char* BLOCKED_TITLE_DEFAULT = "当前受阻";
constexpr const char* BLOCKED_BODY_DEFAULT = "当前条件未齐。";
constexpr const char* PLOT_FOCUS_PREFIX = "plot_";
constexpr const char* CROP_RESIDUE = "crop_residue";

struct StateRow {
  const char* id;
  const char* text;
};
// In rising priority.
constexpr std::array<StateRow, 5> STATES = {{
    {ResourceSourceOverview::UNDISCOVERED, "尚未发现"},
    {ResourceSourceOverview::KNOWN_LOCKED, "已知但系统未解锁"},
    {ResourceSourceOverview::EXHAUSTED, "今日已耗尽"},
    {ResourceSourceOverview::BLOCKED, "已解锁但材料或人员不足"},
    {ResourceSourceOverview::AVAILABLE, "当前可执行"},
}};

// Crops whose harvest yields an item of another id; every other crop yields itself.
constexpr std::pair<const char*, const char*> CROP_ITEMS[] = {
    {"sweet_potato", "sweet_potato"},
    {"millet", "millet_grain"},
    {"radish", "radish"},
    {"potato", "potato"},
    {"scallion", "scallion"},
    {"pumpkin", "pumpkin"},
    {"cabbage", "cabbage"},
    {"soybean", "soybean"},
    {"corn", "corn"},
    {"sorghum", "sorghum"},
    {"tomato", "tomato"},
    {"pepper", "pepper"},
    {"cotton", "cotton_boll"},
};

// The text at `key` when it is one, else nothing.
const std::string* text_at(const Value& dict, const char* key) {
  const Value* v = find(dict, key);
  return v != nullptr && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

std::string first_text(const Value& dict, std::initializer_list<const char*> keys, const char* fallback) {
  for (const char* key : keys) {
    if (const std::string* t = text_at(dict, key)) return *t;
  }
  return fallback;
}

// A member replaced where it stands, or appended when the record lacks it.
void put_member(Value& record, std::string_view key, Value value) {
  if (Value* at = find(record, key)) {
    *at = std::move(value);
  } else {
    add_member(record, key, std::move(value));
  }
}

bool gate_open(const Value& gate) {
  if (has(gate, "available")) return get_bool(gate, "available");
  return get_bool(gate, "success");
}

// The keys refine_source may add to a source (two by resolve_runtime_target).
constexpr size_t REFINED_KEYS = 8;

constexpr const char* STALL_COMMAND = "market.buy_material";

// A stall source: what is left of it today is the market's to say (its read
// adds a story's row the stored stall may lack), so its gate is asked even
// when the raw row counts none left.
bool stall_source(const Value& source) {
  return text_ref(dict_ref(source, "command"), "type") == STALL_COMMAND;
}

// Whether the gate of an aimed source is asked (else it stays closed without asking).
bool asks_gate(const Value& source, bool can_preview) {
  return can_preview && get_bool(source, "unlocked") &&
         (get_int(source, "remaining_today", -1) != 0 || stall_source(source)) &&
         !dict_ref(source, "command").empty();
}

// Aims the source and gives the command its gate is asked of, or null when the
// gate stays closed without asking.
// `refined`: the source was finished before and holds its refined keys already.
const Value* prepare_source(Value& source, const Value& state, bool can_preview, bool refined = false) {
  if (!refined) reserve_members(source, source.size() + REFINED_KEYS);
  ResourceSourceOverview::resolve_runtime_target(source, state);
  if (!asks_gate(source, can_preview)) return nullptr;
  return &dict_ref(source, "command");
}

// `asked`: the preview of the source's command, or null when none was asked.
// Gives the priority of the state it settles on.
int finish_source(Value& source, const Value* asked) {
  static const Value no_answer = Value::object();
  const bool discovered = get_bool(source, "discovered");
  const bool unlocked = get_bool(source, "unlocked");
  // A stall's answer says how much it has left today; one with none left
  // reads as used up, its gate unasked.
  if (asked != nullptr && stall_source(source)) {
    if (const Value* left = find(*asked, "quantity"); left != nullptr && is_whole(*left))
      put_member(source, "remaining_today", Value(std::max<int64_t>(0, as_int(*left))));
    if (get_int(source, "remaining_today", -1) == 0) asked = nullptr;
  }
  const int64_t remaining = get_int(source, "remaining_today", -1);

  // The answer is read where it lies: the caller may keep it.
  Value closed;
  const Value* answer = asked == nullptr ? nullptr : asked->is_object() ? asked : &no_answer;
  if (answer == nullptr) {
    closed = Value{
        {"available", false},
        {"title", GATE_CLOSED_TITLE},
        {"body", has(source, "unlock_text") ? value_ref(source, "unlock_text") : Value(GATE_CLOSED_BODY)}};
    answer = &closed;
  }
  const Value& gate = *answer;

  const bool available = discovered && unlocked && remaining != 0 && gate_open(gate);
  // Index into STATES (rising priority).
  size_t state = 4;  // available
  if (!available) {
    if (!discovered) {
      state = 0;
    } else if (!unlocked) {
      state = 1;
    } else if (remaining == 0) {
      state = 2;
    } else {
      state = 3;
    }
  }
  put_member(source, "available", available);
  put_member(source, "blocked_title",
             available ? std::string() : first_text(gate, {"title"}, BLOCKED_TITLE_DEFAULT));
  put_member(source, "blocked_body",
             available ? std::string() : first_text(gate, {"body", "disabled_reason"}, BLOCKED_BODY_DEFAULT));
  put_member(source, "acquisition_state", STATES[state].id);
  put_member(source, "acquisition_state_text", STATES[state].text);
  put_member(source, "navigable",
             discovered && state >= 3 && ResourceSourceOverview::has_runtime_navigation(source, gate));
  return static_cast<int>(state);
}

// The source rows of each item id, looked up once per id however many
// records name it; every id asked for is noted once.
class SourceRows {
 public:
  SourceRows(const Value& items, std::vector<std::string>* looked_up)
      : _items(items), _looked_up(looked_up) {}

  // What the item's row in the refined overview attaches, or null when it has
  // no row. Each row's two keys are looked up once, however many records name it.
  struct Attached {
    const Value* sources;  // null when the row's are not a list
    std::string_view state;
  };
  const Attached* item(std::string_view item_id) {
    for (const Seen& seen : _seen) {
      if (seen.id == item_id) return seen.found ? &seen.attached : nullptr;
    }
    const Value* row = find(_items, item_id);
    Seen& seen = _seen.emplace_back();
    seen.id = item_id;
    if (row != nullptr) {
      const Value* sources = find(*row, "sources");
      seen.found = true;
      seen.attached = {sources != nullptr && sources->is_array() ? sources : nullptr,
                       text_ref(*row, "acquisition_state", "locked")};
    }
    if (_looked_up != nullptr) _looked_up->emplace_back(item_id);
    return seen.found ? &seen.attached : nullptr;
  }

 private:
  struct Seen {
    std::string id;
    bool found = false;
    Attached attached{nullptr, {}};
  };
  const Value& _items;
  std::vector<std::string>* _looked_up;
  // Few distinct ids per overview: a short list beats a hash.
  std::vector<Seen> _seen;
};

// The item's sources and state as the enrichment attaches them to `record`,
// the copy of `raw`. `record` may be `raw` itself: the id is read before
// anything is written.
void attach_sources(Value& record, const Value& raw, SourceRows& rows) {
  const std::string_view item_id = text_ref(raw, "item_id");
  if (item_id.empty()) return;
  const auto* item = rows.item(item_id);
  if (item == nullptr) return;
  put_member(record, "sources", item->sources != nullptr ? *item->sources : Value::array());
  put_member(record, "acquisition_state", Value(item->state));
}

// enrich_materials below, noting the ids in the order asked (repeats kept).
Value enrich(const Value& value, SourceRows& rows);
void enrich_in_place(Value& value, SourceRows& rows);

}  // namespace

int ResourceSourceOverview::state_priority(const std::string& state) {
  for (size_t i = 0; i < STATES.size(); ++i) {
    if (state == STATES[i].id) return static_cast<int>(i);
  }
  return 0;
}

std::string ResourceSourceOverview::state_text(const std::string& state) {
  for (const auto& row : STATES) {
    if (state == row.id) return row.text;
  }
  return "";
}

bool ResourceSourceOverview::crop_produces_item(const std::string& crop_id, const std::string& item_id) {
  for (const auto& [crop, item] : CROP_ITEMS) {
    if (crop_id == crop) return item_id == item;
  }
  return crop_id == item_id;
}

void ResourceSourceOverview::resolve_runtime_target(Value& source, const Value& state) {
  const Value& command = dict_ref(source, "command");
  if (text_ref(command, "type") != "farm.harvest_plot" || get_int(command, "plot_id", 0) > 0) return;
  const std::string item_id = get_string(source, "item_id");
  for (const Value& plot : array_ref(dict_ref(state, "farm"), "plots")) {
    if (!plot.is_object() || !get_bool(plot, "harvest_ready")) continue;
    const int64_t plot_id = get_int(plot, "id", 0);
    if (plot_id <= 0) continue;
    if (item_id != CROP_RESIDUE && !crop_produces_item(get_string(plot, "crop_id"), item_id)) continue;
    Value aimed = command;
    aimed["plot_id"] = plot_id;
    source["command"] = std::move(aimed);
    source["focus_id"] = PLOT_FOCUS_PREFIX + std::to_string(plot_id);
    return;
  }
}

bool ResourceSourceOverview::has_runtime_navigation(const Value& source, const Value& gate) {
  const Value& command = dict_ref(source, "command");
  const std::string_view type = text_ref(command, "type");
  const std::string_view route = text_ref(source, "target_route");
  const std::string_view focus = text_ref(source, "focus_id");
  auto routed = [&](const char* want_route, const char* command_key) {
    return route == want_route && focus == text_ref(command, command_key);
  };
  if (type == "resource.collect") return routed("village_home", "source_id");
  if (type == "workshop.craft") return routed("workshop", "recipe_id");
  if (type == "squad.start_expedition") return routed("squad_formation", "task_id");
  if (type == "market.buy_material" || type == "market.buy_spot_grain")
    return routed("general_store", "item_id");
  if (type == "farm.harvest_plot") {
    const int64_t plot_id = get_int(command, "plot_id", 0);
    return route == "farm_field" && plot_id > 0 && focus == PLOT_FOCUS_PREFIX + std::to_string(plot_id);
  }
  if (type == "chapter1.resolve_event")
    return routed("village_home", "event_id") && get_bool(gate, "available");
  return false;
}

Value ResourceSourceOverview::build(Value raw_overview, const Value& state, const PreviewFn& preview) {
  PreviewEachFn each;
  if (preview) {
    each = [&preview](const std::vector<const Value*>& commands) {
      std::vector<Value> out;
      out.reserve(commands.size());
      for (const Value* command : commands) out.push_back(preview(*command));
      return out;
    };
  }
  return build_each(std::move(raw_overview), state, each);
}

Value ResourceSourceOverview::build_each(Value raw_overview, const Value& state,
                                         const PreviewEachFn& preview_each,
                                         std::vector<Value>* kept_answers) {
  // Refined in place: the raw view is ours (moved in by the callers), so no
  // item or source is copied on the way.
  Value out = raw_overview.is_object() ? std::move(raw_overview) : Value::object();
  reserve_members(out, out.size() + 2);
  Value* raw_items = find(out, "items");
  const bool has_items = raw_items != nullptr && raw_items->is_object();

  // First every source is aimed and its command collected, then all gates are
  // asked at once (a module normalises its section once for all its rows).
  // Nothing is added to an item or a source list until the answers are in, so
  // the collected commands stay where they are.
  std::vector<const Value*> commands;
  std::vector<Value*> asking;
  if (has_items) {
    for (auto& [item_key, item] : raw_items->items()) {
      if (!item.is_object()) continue;
      Value* raw_sources = find(item, "sources");
      if (raw_sources == nullptr || !raw_sources->is_array()) continue;
      for (Value& source : *raw_sources) {
        if (!source.is_object()) continue;
        if (const Value* command = prepare_source(source, state, static_cast<bool>(preview_each))) {
          commands.push_back(command);
          asking.push_back(&source);
        }
      }
    }
  }
  std::vector<Value> answers = commands.empty() ? std::vector<Value>() : preview_each(commands);
  answers.resize(commands.size());

  // Finished where they lie; what is not a record is dropped after.
  if (has_items) {
    size_t next = 0;
    bool dropped = false;
    for (auto& [item_key, item] : raw_items->items()) {
      if (!item.is_object()) {
        dropped = true;
        continue;
      }
      reserve_members(item, item.size() + 2);
      int best = 0;
      if (Value* raw_sources = find(item, "sources"); raw_sources != nullptr && raw_sources->is_array()) {
        auto& list = raw_sources->get_ref<Value::array_t&>();
        bool odd = false;
        for (Value& source : list) {
          if (!source.is_object()) {
            odd = true;
            continue;
          }
          Value* asked = next < asking.size() && asking[next] == &source ? &answers[next++] : nullptr;
          const int priority = finish_source(source, asked);
          if (priority > best) best = priority;
        }
        if (odd)
          list.erase(std::remove_if(list.begin(), list.end(), [](const Value& v) { return !v.is_object(); }),
                     list.end());
      } else {
        put_member(item, "sources", Value::array());
      }
      put_member(item, "acquisition_state", STATES[static_cast<size_t>(best)].id);
    }
    if (dropped) {
      std::vector<std::string> odd;
      for (const auto& [item_key, item] : raw_items->items())
        if (!item.is_object()) odd.push_back(item_key);
      for (const std::string& key : odd) raw_items->erase(key);
    }
  } else {
    out["items"] = Value::object();
  }
  out["new_source_notices"] = get_array(dict_ref(state, "resource_economy"), "new_source_notices");
  if (kept_answers != nullptr) *kept_answers = std::move(answers);
  return out;
}

void ResourceSourceOverview::refresh_gates(Value& overview, const Value& state,
                                           const PreviewEachFn& preview_each, std::vector<Value>& answers,
                                           std::vector<std::string>& moved) {
  refresh_rows(overview, nullptr, state, preview_each, answers, moved);
}

void ResourceSourceOverview::refresh_counts(Value& overview, const Value& remaining, const Value& state,
                                            const PreviewEachFn& preview_each, std::vector<Value>& answers,
                                            std::vector<std::string>& moved, const HeldFn& held) {
  refresh_rows(overview, &remaining, state, preview_each, answers, moved, held);
}

namespace {

// A row set raw into a refined overview: it holds none of the keys a refinement adds.
bool raw_row(const Value& source) { return find(source, "acquisition_state") == nullptr; }

}  // namespace

void ResourceSourceOverview::set_raw_items(Value& overview, Value& raw_items, bool can_preview,
                                           std::vector<Value>& answers) {
  Value* items = find(overview, "items");
  if (items == nullptr || !items->is_object() || !raw_items.is_object()) return;
  // Which answers were the replaced rows': each row's place in `answers` is
  // counted as refresh_counts counts it, over the refined rows before it.
  std::vector<size_t> dropped;
  size_t asked = 0;
  for (auto& [item_key, item] : items->items()) {
    Value* raw = find(raw_items, item_key);
    Value* sources = find(item, "sources");
    for (const Value& source : *sources) {
      if (raw_row(source) || !asks_gate(source, can_preview)) continue;
      if (raw != nullptr) dropped.push_back(asked);
      ++asked;
    }
    if (raw != nullptr) *sources = std::move((*raw)["sources"]);
  }
  for (auto at = dropped.rbegin(); at != dropped.rend(); ++at)
    if (*at < answers.size()) answers.erase(answers.begin() + static_cast<std::ptrdiff_t>(*at));
}

void ResourceSourceOverview::refresh_rows(Value& overview, const Value* remaining, const Value& state,
                                          const PreviewEachFn& preview_each, std::vector<Value>& answers,
                                          std::vector<std::string>& moved, const HeldFn& held) {
  Value* items = find(overview, "items");
  if (items == nullptr || !items->is_object()) return;
  const bool can_preview = static_cast<bool>(preview_each);
  const Value::array_t* left =
      remaining != nullptr && remaining->is_array() ? &remaining->get_ref<const Value::array_t&>() : nullptr;
  // Each source's last answer (its place in `answers`, -1: none asked) and
  // whether its count left moved. Without new counts the rows ask what
  // build_each asked: their commands, the aim and the flags that decide
  // whether a gate is asked have not moved.
  struct Row {
    int asked_before = -1;
    int asked_now = -1;
    bool count_moved = false;
    bool raw = false;   // set raw by set_raw_items: refined whatever it is asked
    bool kept = false;  // its answer held: the last one moved to its new place unasked
  };
  std::vector<Row> rows;
  std::vector<const Value*> commands;
  // Where each answer asked now goes among all the answers, held ones included.
  std::vector<int> slots;
  int asked_now = 0;
  int before = 0;
  size_t next_left = 0;
  for (auto& [item_key, item] : items->items()) {
    for (Value& source : *find(item, "sources")) {
      Row& row = rows.emplace_back();
      row.raw = raw_row(source);
      if (remaining != nullptr) {
        if (!row.raw && asks_gate(source, can_preview)) row.asked_before = before++;
        if (left != nullptr && next_left < left->size()) {
          const Value& now = (*left)[next_left++];
          const Value* held = find(source, "remaining_today");
          if (held == nullptr || !identical_values(*held, now)) {
            put_member(source, "remaining_today", now);
            row.count_moved = true;
          }
        }
      }
      if (const Value* command = prepare_source(source, state, can_preview, !row.raw)) {
        if (remaining == nullptr && !row.raw) row.asked_before = before++;
        row.asked_now = asked_now++;
        row.kept = held && !row.raw && !row.count_moved && row.asked_before >= 0 &&
                   static_cast<size_t>(row.asked_before) < answers.size() && held(*command);
        if (!row.kept) {
          slots.push_back(row.asked_now);
          commands.push_back(command);
        }
      }
    }
  }
  std::vector<Value> fresh = commands.empty() ? std::vector<Value>() : preview_each(commands);
  fresh.resize(commands.size());
  std::vector<Value> now(static_cast<size_t>(asked_now));
  for (size_t k = 0; k < slots.size(); ++k) now[static_cast<size_t>(slots[k])] = std::move(fresh[k]);
  for (const Row& row : rows)
    if (row.kept)
      now[static_cast<size_t>(row.asked_now)] = std::move(answers[static_cast<size_t>(row.asked_before)]);
  size_t next = 0;
  for (auto& [item_key, item] : items->items()) {
    Value& sources = (*find(item, "sources"));
    bool item_moved = false;
    for (Value& source : sources) {
      const Row& row = rows[next++];
      if (row.kept) continue;  // its answer and count as they were
      const Value* was = row.asked_before >= 0 && static_cast<size_t>(row.asked_before) < answers.size()
                             ? &answers[static_cast<size_t>(row.asked_before)]
                             : nullptr;
      Value* is = row.asked_now >= 0 ? &now[static_cast<size_t>(row.asked_now)] : nullptr;
      const bool same_answer =
          (was == nullptr) == (is == nullptr) && (is == nullptr || identical_values(*was, *is));
      if (!row.raw && same_answer && !row.count_moved && (row.asked_before >= 0) == (row.asked_now >= 0))
        continue;
      finish_source(source, is);
      item_moved = true;
    }
    if (!item_moved) continue;
    int best = 0;
    for (const Value& source : sources)
      best = std::max(best, state_priority(get_string(source, "acquisition_state")));
    item["acquisition_state"] = STATES[static_cast<size_t>(best)].id;
    moved.push_back(item_key);
  }
  answers = std::move(now);
}

namespace {

Value enrich(const Value& value, SourceRows& rows) {
  if (value.is_array()) {
    Value list = Value::array();
    for (const Value& entry : value) list.push_back(enrich(entry, rows));
    return list;
  }
  if (!value.is_object()) return value;

  // Built member by member in the record's order (a copy refined afterwards
  // would copy every member twice); the attached keys replace theirs in place
  // or follow at the end, as on a copy.
  Value out = Value::object();
  reserve_members(out, value.size() + 2);
  for (const auto& [key, member] : value.items()) {
    if (key == "sources" || key == "acquisition_state") {
      out[key] = member;
    } else if (key == "materials" && member.is_array()) {
      Value materials = Value::array();
      for (const Value& material : member) {
        Value copy = material;
        if (copy.is_object()) attach_sources(copy, material, rows);  // not searched deeper
        materials.push_back(std::move(copy));
      }
      out[key] = std::move(materials);
    } else {
      out[key] = enrich(member, rows);
    }
  }
  attach_sources(out, value, rows);
  return out;
}

// What enrich gives, walked in the same order over the record itself: the
// attached keys replace theirs in place or follow at the end.
void enrich_in_place(Value& value, SourceRows& rows) {
  if (value.is_array()) {
    for (Value& entry : value) enrich_in_place(entry, rows);
    return;
  }
  if (!value.is_object()) return;
  for (auto& [key, member] : value.get_ref<Value::object_t&>()) {
    // Texts and numbers hold no records: most members are passed at once.
    if (!member.is_object() && !member.is_array()) continue;
    if (key == "sources" || key == "acquisition_state") continue;
    if (key == "materials" && member.is_array()) {
      for (Value& material : member) {
        if (material.is_object()) attach_sources(material, material, rows);
      }
    } else {
      enrich_in_place(member, rows);
    }
  }
  attach_sources(value, value, rows);
}

void unique_ids(std::vector<std::string>* looked_up) {
  if (looked_up == nullptr) return;
  std::sort(looked_up->begin(), looked_up->end());
  looked_up->erase(std::unique(looked_up->begin(), looked_up->end()), looked_up->end());
}

}  // namespace

Value ResourceSourceOverview::enrich_materials(const Value& value, const Value& source_items,
                                               std::vector<std::string>* looked_up) {
  SourceRows rows(source_items, looked_up);
  Value out = enrich(value, rows);
  unique_ids(looked_up);
  return out;
}

Value ResourceSourceOverview::enrich_materials(Value&& value, const Value& source_items,
                                               std::vector<std::string>* looked_up) {
  Value out = std::move(value);
  SourceRows rows(source_items, looked_up);
  enrich_in_place(out, rows);
  unique_ids(looked_up);
  return out;
}

namespace {

// What attach_sources would write into `record` now equals what it holds.
bool attached_holds(const Value& record, const Value& source_items) {
  const std::string_view item_id = text_ref(record, "item_id");
  if (item_id.empty()) return true;
  const Value* row = find(source_items, item_id);
  if (row == nullptr) return true;  // nothing attached; whether it was is the caller's to know
  static const Value empty = Value::array();
  const Value* sources = find(*row, "sources");
  const Value* held = find(record, "sources");
  const Value& now = sources != nullptr && sources->is_array() ? *sources : empty;
  if (held == nullptr || !identical_values(*held, now)) return false;
  const Value* state = find(record, "acquisition_state");
  return state != nullptr && state->is_string() &&
         state->get_ref<const std::string&>() == text_ref(*row, "acquisition_state", "locked");
}

// Walks `value` as enrich_in_place does.
bool attachments_hold_in(const Value& value, const Value& source_items) {
  if (value.is_array()) {
    for (const Value& entry : value)
      if (!attachments_hold_in(entry, source_items)) return false;
    return true;
  }
  if (!value.is_object()) return true;
  for (const auto& [key, member] : value.items()) {
    if (!member.is_object() && !member.is_array()) continue;
    if (key == "sources" || key == "acquisition_state") continue;
    if (key == "materials" && member.is_array()) {
      for (const Value& material : member)
        if (material.is_object() && !attached_holds(material, source_items)) return false;
    } else if (!attachments_hold_in(member, source_items)) {
      return false;
    }
  }
  return attached_holds(value, source_items);
}

}  // namespace

bool ResourceSourceOverview::attachments_hold(const Value& enriched, const Value& source_items) {
  return attachments_hold_in(enriched, source_items);
}

Value ResourceSourceOverview::collection_sources_only(Value raw_overview) {
  Value* items = find(raw_overview, "items");
  if (items == nullptr || !items->is_object()) return raw_overview;
  for (auto& [item_key, item] : items->items()) {
    Value* sources = find(item, "sources");
    if (sources == nullptr || !sources->is_array()) continue;
    Value kept = Value::array();
    for (Value& source : *sources) {
      if (!source.is_object() || !get_bool(source, "discovered")) continue;
      if (text_ref(source, "target_route") != "village_home") continue;
      if (text_ref(dict_ref(source, "command"), "type") != "resource.collect") continue;
      kept.push_back(std::move(source));
    }
    *sources = std::move(kept);
  }
  return raw_overview;
}

}  // namespace tv
