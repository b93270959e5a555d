// VentureSystem: see the header. The rows first, then the section, the step
// rules, the progress rules, the stage choices and the read model.

#include "ui/gameplay/venture/VentureSystem.h"

#include <algorithm>
#include <utility>

#include "engine/core/Text.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using kit::member_text;
using kit::member_text_or;
using kit::text_of;

// The table is built once, on the first call, and the same object is returned after that. Each row
// ties a command name to its check, build and preview. The builds look up the line or choice again
// and dereference it without a null test, so they count on their check having passed.
const CommandTable<VentureSystem>& VentureSystem::command_table() {
  static const CommandTable<VentureSystem> table{
      {"venture.focus", &VentureSystem::check_focus, &VentureSystem::build_focus,
       &VentureSystem::preview_focus},
      {"venture.resolve_stage_choice", &VentureSystem::check_stage_choice, &VentureSystem::build_stage_choice,
       &VentureSystem::preview_stage_choice},
  };
  return table;
}

const char* const VentureSystem::DEFAULT_IMAGE = "07_workshop/029_icon_medicine_pack.png";

namespace {

// Position of a stage in `stages()`, from 0 for "clue" to 4 for "scale". Text not in the list,
// "locked" included, gives -1. That value is used: -1 + 1 is 0, which is how a locked line can
// step to "clue".
int64_t stage_index(const std::string& stage) {
  const auto& all = VentureSystem::stages();
  const auto it = std::find(all.begin(), all.end(), stage);
  return it == all.end() ? -1 : static_cast<int64_t>(it - all.begin());
}

// An item missing from the inventory counts as 0.
int64_t held(const Value& state, const std::string& item_id) {
  return get_int(dict_ref(state, "inventory"), item_id, 0);
}

int64_t held_in(const Value& inventory, const std::string& item_id) { return get_int(inventory, item_id, 0); }

// Strict on purpose of type: a stored boolean true counts, while a missing key, a number such as 1
// or the text "true" reads as false.
bool truthy(const Value& dict, const std::string& key) {
  const Value* v = find(dict, key);
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

int64_t today(const Value& state) { return TimeProgressionSystem::absolute_day_from_state(state); }

}  // namespace

// The order of this list is the rule of progress. `_advance_venture` allows a step to the next
// position, a stage choice infers its required stage from the position before its target, and the
// overview draws its chain in this order.
const std::vector<std::string>& VentureSystem::stages() {
  static const std::vector<std::string> all = {"clue", "research", "prototype", "proof", "scale"};
  return all;
}

std::string VentureSystem::stage_label(const std::string& stage) {
  if (stage == "clue") return "线索";
  if (stage == "research") return "研究";
  if (stage == "prototype") return "试制";
  if (stage == "proof") return "证明";
  if (stage == "scale") return "规模化";
  // "locked" lands here too, since it is a state of an entry and not a member of `stages()`.
  return "未解锁";
}

VentureSystem::VentureSystem(Value config) : _config(std::move(config)) {
  // A config that is not a dictionary becomes an empty one, which leaves the module with no lines;
  // lookups then return null and the overview has no selected line to show.
  if (!_config.is_object()) _config = Value::object();
  _default_selected = member_text_or(_config, "default_selected_venture_id", "soap");
  for (const Value& def : array_ref(_config, "ventures")) {
    if (!def.is_object()) continue;
    const std::string id = member_text(def, "id");
    // A definition without an id is dropped, and of two with the same id the first one stays.
    if (id.empty() || _index.count(id) != 0) continue;
    // The size is taken before the push below, so it is the slot the definition is about to get.
    // Swapping the two lines would make each id point one place too far.
    _index[id] = _lines.size();
    _lines.push_back(def);
  }
}

// The pointer leads into `_lines`, so it must not outlive this object or a change of that vector.
// An unknown id gives null, which the commands turn into a refusal and the step rules into empty
// effects.
const Value* VentureSystem::definition(const std::string& id) const {
  const auto it = _index.find(id);
  return it == _index.end() ? nullptr : &_lines[it->second];
}

// --- Section -----------------------------------------------------------------

Value VentureSystem::entry_defaults() const {
  // `complete_section` adds these keys to entries that lack them, and `section_in_form` tests for
  // the same set. A key added here therefore reaches stored sections without a change in either
  // method.
  return Value{{"id", ""},
               {"stage_revision", STAGE_REVISION},
               {"unlocked", false},
               {"stage", "locked"},
               {"completed_stages", Value::array()},
               {"objectives", Value::object()},
               {"monthly_profit_wen", 0},
               {"last_event_day", 0}};
}

// Each configured line starts locked. The default selection is written as configured, without a
// test that such a line exists; `build_snapshot` falls back to the first line when it does not.
Value VentureSystem::initial_state() const {
  Value lines = Value::object();
  for (const Value& def : _lines) {
    Value entry = entry_defaults();
    entry["id"] = member_text(def, "id");
    lines[member_text(def, "id")] = std::move(entry);
  }
  return Value{{"stage_revision", STAGE_REVISION},
               {"selected_venture_id", _default_selected},
               {"ventures", std::move(lines)},
               {"logs", Value::array()}};
}

// Works on a copy and fills gaps without overwriting stored values. It also stamps the current
// revision on the section and its entries but moves no stage, so a caller that must migrate has to
// read the stored revision before calling this.
Value VentureSystem::complete_section(const Value& section) const {
  Value out = section.is_object() ? section : Value::object();
  const Value initial = initial_state();
  for (const auto& [key, value] : initial.items()) {
    if (!has(out, key)) out[key] = value;
  }
  // A value of the wrong type under an existing key passes the loop above, because that loop tests
  // presence alone. The dictionary type is restored here, before the lines are filled in.
  if (!out["ventures"].is_object()) out["ventures"] = Value::object();
  Value& lines = out["ventures"];
  for (const Value& def : _lines) {
    const std::string id = member_text(def, "id");
    // An entry that is missing or not a dictionary is replaced by a fresh locked one, while a
    // stored dictionary keeps its values and gains the missing keys.
    Value* entry = find(lines, id);
    if (entry == nullptr || !entry->is_object()) {
      Value fresh = entry_defaults();
      fresh["id"] = id;
      lines[id] = std::move(fresh);
      continue;
    }
    Value defaults = entry_defaults();
    defaults["id"] = id;
    for (const auto& [key, value] : defaults.items()) {
      if (!has(*entry, key)) (*entry)[key] = value;
    }
  }
  if (!out["logs"].is_array()) out["logs"] = Value::array();
  out["stage_revision"] = STAGE_REVISION;
  // This runs over the stored entries and not over the definitions, so entries whose id has no
  // definition are kept and stamped as well. `section_in_form` tests them the same way.
  for (auto& [id, entry] : lines.items()) {
    if (entry.is_object()) entry["stage_revision"] = STAGE_REVISION;
  }
  return out;
}

// A stored section of an older stage revision migrates here as well, since the
// save loader completes every section with the whole state at hand.
Value VentureSystem::ensure_state_defaults(const Value& section, const Value& state) const {
  // A section without a revision counts as revision 1. The migration needs the inventory, the
  // unlocks and the finished side arcs, so it runs on a copy of the whole state holding the
  // section that was passed in, and the given state stays as it was.
  if (section.is_object() && get_int(section, "stage_revision", 1) < STAGE_REVISION && state.is_object()) {
    Value copy = state;
    copy["ventures"] = section;
    migrate_global_state(copy);
    return copy["ventures"];
  }
  return complete_section(section);
}

// Gives a completed copy and does not migrate. The result is a new value, so a reference taken
// into it must not outlive the expression unless the copy is first kept in a variable.
Value VentureSystem::section_of(const Value& state) const {
  return complete_section(dict_ref(state, "ventures"));
}

// True when `complete_section` would have nothing to add, retype or stamp, which lets the read
// model skip that copy. The top-level keys are listed here by hand: a key added to `initial_state`
// needs its own test here, while keys of `entry_defaults` are picked up by the loop.
bool VentureSystem::section_in_form(const Value& section) const {
  if (!section.is_object()) return false;
  const Value* revision = find(section, "stage_revision");
  const Value* lines = find(section, "ventures");
  const Value* logs = find(section, "logs");
  if (revision == nullptr || *revision != Value(STAGE_REVISION) || !has(section, "selected_venture_id") ||
      lines == nullptr || !lines->is_object() || logs == nullptr || !logs->is_array())
    return false;
  const Value defaults = entry_defaults();
  for (const Value& def : _lines) {
    const Value* entry = find(*lines, member_text(def, "id"));
    if (entry == nullptr || !entry->is_object()) return false;
    for (const auto& [key, value] : defaults.items()) {
      if (!has(*entry, key)) return false;
    }
  }
  // Entries without a definition were not covered by the loop above, yet completion would stamp
  // them too, so their revision is tested here.
  for (const auto& [id, entry] : lines->items()) {
    if (!entry.is_object()) continue;
    const Value* at = find(entry, "stage_revision");
    if (at == nullptr || *at != Value(STAGE_REVISION)) return false;
  }
  return true;
}

void VentureSystem::migrate_global_state(Value& state) const {
  if (!state.is_object() || !state["ventures"].is_object()) return;
  // Read before `complete_section`, which overwrites it with the current revision. In the other
  // order the comparison below would never hold and no stage would be moved.
  const int64_t stored_revision = get_int(state["ventures"], "stage_revision", 1);
  Value section = complete_section(state["ventures"]);
  if (stored_revision < STAGE_REVISION) {
    const Value& completed_arcs = array_ref(dict_ref(state, "side_story_state"), "completed_arc_ids");
    const Value& unlocks = dict_ref(state, "unlocks");
    for (auto& [id, entry] : section["ventures"].items()) {
      if (!entry.is_object()) continue;
      const Value* def_ptr = definition(id);
      // Gives the reference below something to bind to for an entry with no definition. Its goods
      // then read as empty text, so neither rule below matches and the stage stays.
      static const Value no_definition = Value::object();
      const Value& def = def_ptr != nullptr ? *def_ptr : no_definition;
      const std::string stage = member_text(entry, "stage");
      const std::string good = member_text(def, "trade_good_id");
      const std::string prototype = member_text(def, "prototype_item_id");
      const std::string arc = member_text(def, "proof_arc_id");
      // A line at "scale" stays there if some of its trade good is in stock or its scaled unlock
      // is set. With 0 held and no unlock it goes back to "proof" and loses its monthly profit.
      // The second rule is an else branch, so one migration moves a line back by one stage at
      // most.
      if (stage == "scale" && !good.empty() && held(state, good) <= 0 &&
          !truthy(unlocks, "venture_" + id + "_scaled")) {
        entry["stage"] = "proof";
        entry["monthly_profit_wen"] = 0;
      } else if (stage == "proof" && !prototype.empty() && held(state, prototype) > 0 &&
                 !kit::list_has_text(completed_arcs, arc)) {
        // The sample is still in stock and the proof arc is not finished, so the proof has yet to
        // be given and the line returns to the stage before it.
        entry["stage"] = "prototype";
      }
    }
  }
  state["ventures"] = complete_section(section);
}

// Four keys have a meaning of their own: one update, a list of updates, one log and a list of
// logs. Any other key replaces the section's key of that name. The work is done on a completed
// copy that is put back at the end, so the state's own section is not half changed along the way.
void VentureSystem::apply_section_change(Value& state, const Value& change) const {
  if (!change.is_object()) return;
  Value section = section_of(state);
  auto apply_update = [&section](const Value& update) {
    if (!update.is_object()) return;
    const std::string id = member_text(update, "id");
    if (id.empty()) return;
    // The entry is edited as a copy and written back after its keys are handled. An id the section
    // does not hold starts a new entry.
    Value entry = get_dict(section["ventures"], id);
    for (const auto& [key, value] : update.items()) {
      // The id names the entry to change, and is not itself a value to store.
      if (key == "id") continue;
      if (key == "complete_stage") {
        // Finished stages form a set kept as a list: completing a stage that is already there
        // changes nothing.
        const std::string stage = text_of(value);
        if (!stage.empty() && !kit::list_has_text(array_ref(entry, "completed_stages"), stage))
          ensure_array(entry, "completed_stages").push_back(stage);
      } else if (key == "set_objective") {
        const std::string objective = member_text(value, "id");
        if (objective.empty()) continue;
        const Value* v = find(value, "value");
        // An objective sent without a value is marked as done.
        ensure_dict(entry, "objectives")[objective] = v != nullptr ? *v : Value(true);
      } else {
        // Plain keys such as `stage`, `unlocked` or `monthly_profit_wen` overwrite the stored
        // value, so a sender must give the final figure and not a difference.
        entry[key] = value;
      }
    }
    if (!has(entry, "id")) entry["id"] = id;
    entry["stage_revision"] = STAGE_REVISION;
    section["ventures"][id] = std::move(entry);
  };
  // Builds the list anew with the new line first and then copies old lines until LOG_LIMIT is
  // reached, so the oldest fall off. The day is taken from the state when the change is applied.
  auto append_log = [&section, &state](const Value& text) {
    Value logs = Value::array();
    logs.push_back(
        Value{{"day", today(state)}, {"text", text.is_string() ? text.get<std::string>() : text_of(text)}});
    for (const Value& old : array_ref(section, "logs")) {
      if (static_cast<int64_t>(logs.size()) >= LOG_LIMIT) break;
      logs.push_back(old);
    }
    section["logs"] = std::move(logs);
  };
  for (const auto& [key, value] : change.items()) {
    if (key == "venture_update") {
      apply_update(value);
    } else if (key == "venture_updates") {
      if (value.is_array())
        for (const Value& update : value) apply_update(update);
    } else if (key == "append_log") {
      append_log(value);
    } else if (key == "append_logs") {
      // Each text goes in at the head, so the last of the list ends up newest.
      if (value.is_array())
        for (const Value& text : value) append_log(text);
    } else {
      section[key] = value;
    }
  }
  // Completed once more because a plain key may have replaced a whole part of the section. A
  // `logs` value that is not a list, for instance, becomes an empty list here.
  state["ventures"] = complete_section(section);
}

// --- Step rules ----------------------------------------------------------------

std::string VentureSystem::display_name(const Value& def) const {
  return PlayerFacingNames::display_name(member_text(def, "id"), member_text(def, "name"), "未命名产业");
}

std::string VentureSystem::stage_log(const Value& def, const std::string& stage) const {
  // The line's own text for the stage wins. Without one, a line with no name that reaches
  // "research" gets "产业推进到研究。".
  const std::string custom = member_text(dict_ref(def, "stage_logs"), stage);
  if (!custom.empty()) return custom;
  return member_text_or(def, "name", "产业") + "推进到" + stage_label(stage) + "。";
}

Value VentureSystem::_advance_venture(const Value& state, const std::string& venture_id,
                                      const std::string& target, const std::string& log_text) const {
  const Value* def = definition(venture_id);
  const int64_t target_index = stage_index(target);
  if (def == nullptr || target_index < 0) return Value::object();
  const Value section = section_of(state);
  const Value& entry = dict_ref(dict_ref(section, "ventures"), venture_id);
  const std::string current = member_text(entry, "stage");
  const int64_t current_index = stage_index(current);
  // The one gate for stage steps: the target must be the stage right after the current one. From
  // "research" (1) a call for "prototype" (2) passes, while "scale" (4) or "research" again
  // returns empty effects. Rules may therefore ask for the same step on each command without
  // repeating it.
  if (target_index != current_index + 1) return Value::object();

  Value update{{"id", venture_id},
               {"stage_revision", STAGE_REVISION},
               {"unlocked", true},
               {"stage", target},
               {"last_event_day", today(state)}};
  // A locked line has index -1 and leaves no stage behind, so there is nothing to record as
  // finished.
  if (current_index >= 0) update["complete_stage"] = current;
  Value effects = Value::object();
  if (target == "scale") {
    // The larger of the configured profit and the entry's own is kept, so reaching "scale" does
    // not lower a figure already stored: 300 configured against 450 stored gives 450.
    update["monthly_profit_wen"] = std::max(get_int(*def, "monthly_profit_wen", DEFAULT_MONTHLY_PROFIT_WEN),
                                            get_int(entry, "monthly_profit_wen", 0));
    const Value& deltas = dict_ref(*def, "scale_threat_delta");
    if (!deltas.empty()) {
      Value threat = Value::object();
      for (const auto& [id, delta] : deltas.items()) {
        const int64_t now = get_int(dict_ref(state, "threat"), id, 0);
        // The effect carries the new level and not the difference, held within 0 to 100. A level
        // of 95 with a delta of 10 gives 100, and 3 with a delta of -5 gives 0.
        threat[id] = std::clamp<int64_t>(now + as_int(delta), 0, 100);
      }
      effects["chapter1_longform_change"] = Value{{"threat", std::move(threat)}};
    }
    Value unlocks = Value::array();
    for (const std::string& id : kit::id_list(value_ref(*def, "scale_unlocks"))) unlocks.push_back(id);
    // A line that names no unlocks of its own still leaves a mark of having scaled, under a name
    // built from its id. `migrate_global_state` looks for a name of this form.
    if (unlocks.empty()) unlocks.push_back("venture_" + venture_id + "_scaled");
    effects["unlock"] = std::move(unlocks);
  }
  // A step also moves the selection to the line that stepped, so the overview opens on it.
  effects["venture_change"] = Value{
      {"venture_update", std::move(update)}, {"selected_venture_id", venture_id}, {"append_log", log_text}};
  if (!log_text.empty()) {
    effects["narration"] = Value{{"title", "产业线推进"},
                                 {"body", log_text},
                                 {"emphasis", kit::words({member_text_or(*def, "name", "产业")})}};
  }
  return effects;
}

// Sets the objective without touching the stage or the selection, and sends no narration. An
// objective already true gives empty effects, so the daily pass does not log it again.
Value VentureSystem::_mark_objective(const Value& state, const std::string& venture_id,
                                     const std::string& objective_id, const std::string& log_text) const {
  if (definition(venture_id) == nullptr || objective_id.empty()) return Value::object();
  const Value section = section_of(state);
  const Value& entry = dict_ref(dict_ref(section, "ventures"), venture_id);
  if (truthy(dict_ref(entry, "objectives"), objective_id)) return Value::object();
  return Value{
      {"venture_change",
       Value{{"venture_update",
              Value{{"id", venture_id}, {"set_objective", Value{{"id", objective_id}, {"value", true}}}}},
             {"append_log", log_text}}}};
}

// Dictionaries merge key by key, lists gain the items they do not hold yet, and in other cases the
// incoming value replaces the old one. Numbers are not added up: 10 merged with 20 under the same
// key leaves 20, so the order of merging matters.
void VentureSystem::_merge_effects(Value& target, const Value& source) {
  if (!source.is_object()) return;
  if (!target.is_object()) target = Value::object();
  for (const auto& [key, incoming] : source.items()) {
    Value* current = find(target, key);
    if (current != nullptr && current->is_object() && incoming.is_object()) {
      _merge_effects(*current, incoming);
    } else if (current != nullptr && current->is_array() && incoming.is_array()) {
      for (const Value& item : incoming) {
        if (std::find(current->begin(), current->end(), item) == current->end()) current->push_back(item);
      }
    } else {
      target[key] = incoming;
    }
  }
}

// Each line's effects merge into one dictionary, except their venture changes:
// those stay one update and one log per line, so a line stepping beside
// another keeps its own step.
Value VentureSystem::combine_lines(const std::vector<Value>& per_line) {
  Value merged = Value::object();
  Value updates = Value::array();
  Value logs = Value::array();
  std::string selected;
  for (const Value& effects : per_line) {
    if (!effects.is_object() || effects.empty()) continue;
    // The venture change is taken out of this copy before the merge. Left in, the updates of two
    // lines would fold into one dictionary with a single id, and one line would receive the
    // other's stage.
    Value rest = effects;
    if (const Value* change = find(effects, "venture_change"); change != nullptr && change->is_object()) {
      if (const Value* u = find(*change, "venture_update"); u != nullptr && u->is_object())
        updates.push_back(*u);
      if (const Value* l = find(*change, "append_log")) logs.push_back(*l);
      // When several lines step at once, the last of them in configured order keeps the selection.
      if (const Value* s = find(*change, "selected_venture_id")) selected = text_of(*s);
      rest.erase("venture_change");
    }
    _merge_effects(merged, rest);
  }
  // With no update, log or selection the key is left out, so a quiet command yields no venture
  // change.
  if (updates.empty() && logs.empty() && selected.empty()) return merged;
  Value change = Value::object();
  if (!updates.empty()) change["venture_updates"] = std::move(updates);
  if (!selected.empty()) change["selected_venture_id"] = selected;
  // Oldest first, so the last line's log ends up newest, as a fold would leave it.
  if (!logs.empty()) change["append_logs"] = std::move(logs);
  merged["venture_change"] = std::move(change);
  return merged;
}

// --- Progress rules ----------------------------------------------------------------

VentureSystem::LineReads::LineReads(const Value& before, const Value& after)
    : inventory_before(dict_ref(before, "inventory")),
      inventory_after(dict_ref(after, "inventory")),
      story_flags(dict_ref(after, "story_flags")),
      unlocks(dict_ref(after, "unlocks")),
      completed_nodes(array_ref(dict_ref(after, "tech_tree"), "completed_nodes")) {}

bool VentureSystem::clue_triggered(const LineReads& reads, const std::string& command_type,
                                   const Value& def) const {
  // One matching condition is enough, whichever kind it is. A line without a trigger never gets
  // its clue here and would need a stage choice to leave "locked".
  const Value& trigger = dict_ref(def, "clue_trigger");
  if (trigger.empty()) return false;
  // The daily pass has no command type, so this test is skipped and the flags, unlocks and stock
  // decide.
  if (!command_type.empty() && kit::list_has_text(array_ref(trigger, "command_types"), command_type))
    return true;
  for (const std::string& flag : kit::id_list(value_ref(trigger, "story_flags")))
    if (truthy(reads.story_flags, flag)) return true;
  for (const std::string& unlock : kit::id_list(value_ref(trigger, "unlocks")))
    if (truthy(reads.unlocks, unlock)) return true;
  const Value& at_least = dict_ref(trigger, "inventory_at_least");
  // Without this guard an empty map would leave `all` true and give the clue on any command.
  if (!at_least.empty()) {
    bool all = true;
    for (const auto& [item, amount] : at_least.items())
      all = all && held_in(reads.inventory_after, item) >= as_int(amount);
    if (all) return true;
  }
  // One item is enough here, but it must have risen during the command and have reached the
  // amount. For an amount of 3, going from 2 to 3 fires and so does 5 to 6, while 3 to 3 and 1 to
  // 2 do not.
  for (const auto& [item, amount] : dict_ref(trigger, "inventory_increase").items()) {
    const int64_t now = held_in(reads.inventory_after, item);
    if (now >= as_int(amount) && now > held_in(reads.inventory_before, item)) return true;
  }
  return false;
}

Value VentureSystem::objective_inventory_effect(const LineReads& reads, const Value& after,
                                                const std::string& id, const Value& def) const {
  for (const auto& [objective, needs] : dict_ref(def, "objective_inventory").items()) {
    // An objective with no needs would count as met at once, so it is passed over.
    if (!needs.is_object() || needs.empty()) continue;
    bool met = true;
    bool rose = false;
    for (const auto& [item, amount] : needs.items()) {
      const int64_t now = held_in(reads.inventory_after, item);
      met = met && now >= as_int(amount);
      rose = rose || now > held_in(reads.inventory_before, item);
    }
    if (!met) continue;
    // Whether stock rose affects the wording alone, not whether the objective is met. This text
    // stays for an objective that the line's `objectives` list does not hold; a listed one is
    // logged by its title instead.
    std::string log = rose ? "产业目标有了着落。" : "产业目标条件已经齐备。";
    for (const Value& listed : array_ref(def, "objectives")) {
      if (listed.is_object() && member_text(listed, "id") == objective) {
        log = member_text_or(listed, "title", "产业目标") + "有了着落。";
        break;
      }
    }
    return _mark_objective(after, id, objective, log);
  }
  return Value::object();
}

// The rules of one line for one observed command (or the day, with an empty
// command), merged as the step rules give them, against the same after state.
Value VentureSystem::line_effects(const Value& before, const Value& after, const LineReads& reads,
                                  const Value& command, const Value& def) const {
  const std::string id = member_text(def, "id");
  const std::string type = member_text(command, "type");
  const bool daily = type.empty();
  // The rules below read the stage from `after`, which does not change between them, so at most
  // one of their steps can pass. A locked line whose clue and tech are both ready gets "clue" now
  // and "research" on a later command or day.
  Value effects = Value::object();
  if (clue_triggered(reads, type, def))
    _merge_effects(effects, _advance_venture(after, id, "clue", stage_log(def, "clue")));
  _merge_effects(effects, objective_inventory_effect(reads, after, id, def));
  const std::string tech = member_text(def, "tech_id");
  // The knowledge counts as known from either source: the tech tree's finished nodes or an unlock
  // named "tech_" plus the node id.
  if (!tech.empty() &&
      (kit::list_has_text(reads.completed_nodes, tech) || truthy(reads.unlocks, "tech_" + tech))) {
    _merge_effects(effects, _advance_venture(after, id, "research", stage_log(def, "research")));
  }
  // The steps to "prototype", "proof" and "scale" each need a certain command, so the day cannot
  // bring them about.
  if (daily) return effects;
  const std::string recipe = member_text(def, "prototype_recipe_id");
  // The empty test matters: a line without a recipe and a command without a `recipe_id` would both
  // read as empty text and compare equal. The arc and order rules below guard against the same
  // match.
  if (type == "workshop.craft" && !recipe.empty() && member_text(command, "recipe_id") == recipe)
    _merge_effects(effects, _advance_venture(after, id, "prototype", stage_log(def, "prototype")));
  const std::string arc = member_text(def, "proof_arc_id");
  if (type == "story.complete_side_arc" && !arc.empty() && member_text(command, "arc_id") == arc)
    _merge_effects(effects, _advance_venture(after, id, "proof", stage_log(def, "proof")));
  const std::string good = member_text(def, "trade_good_id");
  const std::string order_id = member_text(command, "order_id");
  if (type == "trade.fulfill_order" && !good.empty() && !order_id.empty()) {
    // The goods are read from the accepted orders as they stood before the command, found by the
    // command's order id. An order that holds none of this line's good leaves the line as it is.
    for (const Value& order : array_ref(dict_ref(before, "trade"), "accepted_orders")) {
      if (!order.is_object() || member_text(order, "id") != order_id) continue;
      if (get_int(dict_ref(order, "items"), good, 0) > 0) {
        _merge_effects(effects, _advance_venture(after, id, "scale", stage_log(def, "scale")));
        // Merged after the step, so when both apply this text takes the place of the stage log in
        // `append_log`, while the narration keeps the stage text. The objective can also be marked
        // when the step itself is not allowed.
        _merge_effects(effects, _mark_objective(after, id, "first_order_done",
                                                "第一笔" + member_text_or(def, "tag", "产业") +
                                                    "订单收了钱，也收回了买主的眼神。"));
      }
      break;
    }
  }
  return effects;
}

Value VentureSystem::observe_command(const Value& before, const Value& state, const Value& command,
                                     const Value& result) const {
  // A failed command moves no line, even if its type and ids match a rule.
  if (!get_bool(result, "success", false)) return Value::object();
  std::vector<Value> per_line;
  per_line.reserve(_lines.size());
  // The parts of both states that the rules consult are looked up once and shared by the lines in
  // the loop below.
  const LineReads reads(before, state);
  for (const Value& def : _lines) per_line.push_back(line_effects(before, state, reads, command, def));
  return combine_lines(per_line);
}

Value VentureSystem::daily_effects(const Value& state, const Value& /*balance*/) const {
  std::vector<Value> per_line;
  per_line.reserve(_lines.size());
  // The same state serves as before and after, so nothing can appear to have risen: clues that
  // need an increase stay quiet, while flags, unlocks, stock levels and finished tech still count.
  const LineReads reads(state, state);
  static const Value no_command = Value::object();
  for (const Value& def : _lines) per_line.push_back(line_effects(state, state, reads, no_command, def));
  return combine_lines(per_line);
}

// --- Commands ------------------------------------------------------------------

kit::Verdict VentureSystem::check_focus(const Value& /*state*/, const Value& command) const {
  // Any configured line can be brought into focus, a locked one included; the stage is not looked
  // at.
  if (definition(member_text(command, "venture_id")) == nullptr)
    return kit::refusal("产业未明", "这条产业线还没有写进沈家的经营账。", kit::words({"产业"}));
  return std::nullopt;
}

Value VentureSystem::build_focus(const Value& /*state*/, const Value& command, Value& /*rolls*/) const {
  const std::string id = member_text(command, "venture_id");
  // Dereferenced without a test because `check_focus` has already refused ids with no definition.
  const std::string name = display_name(*definition(id));
  return kit::accepted(
      Value{{"venture_change", Value{{"selected_venture_id", id}}}},
      kit::success_result("聚焦产业", "你把" + name + "这一页翻到眼前。", kit::words({name})));
}

Value VentureSystem::preview_focus(const Value& /*state*/, const Value& /*command*/,
                                   const kit::Verdict& verdict) const {
  if (verdict) return Value::object();
  return Value{{"title", "聚焦产业线"}, {"body", "把这条现代产业线压到眼前，按阶段推进。"}};
}

// The command's own id comes first, then the stored selection, then the configured default. The
// result may name no known line, so `check_stage_choice` tests the definition for null. Check,
// preview and build all use this method and thus agree on the line.
std::string VentureSystem::selected_id_for_command(const Value& state, const Value& command) const {
  const std::string given = member_text(command, "venture_id");
  if (!given.empty()) return given;
  return member_text_or(dict_ref(state, "ventures"), "selected_venture_id", _default_selected);
}

// Returns the first choice with that id as a pointer into the definition, or null.
const Value* VentureSystem::find_choice(const Value& def, const std::string& choice_id) const {
  for (const Value& choice : array_ref(def, "choices")) {
    if (choice.is_object() && member_text(choice, "id") == choice_id) return &choice;
  }
  return nullptr;
}

// The groups are joined by "and": unlocks, tech, stock, objectives and flags must each hold in
// full. An absent group asks for nothing, and requirements that are not a dictionary count as met.
bool VentureSystem::requirements_met(const Value& state, const std::string& id,
                                     const Value& requirements) const {
  if (!requirements.is_object()) return true;
  // A copy on purpose of lifetime: `section_of` returns a temporary, and a reference into it would
  // dangle after this statement.
  const Value entry = dict_ref(dict_ref(section_of(state), "ventures"), id);
  for (const std::string& unlock : kit::id_list(value_ref(requirements, "unlock")))
    if (!truthy(dict_ref(state, "unlocks"), unlock)) return false;
  for (const std::string& node : kit::id_list(value_ref(requirements, "tech")))
    if (!kit::list_has_text(array_ref(dict_ref(state, "tech_tree"), "completed_nodes"), node)) return false;
  for (const auto& [item, amount] : dict_ref(requirements, "inventory").items())
    if (held(state, item) < as_int(amount)) return false;
  for (const std::string& objective : kit::id_list(value_ref(requirements, "objective")))
    if (!truthy(dict_ref(entry, "objectives"), objective)) return false;
  for (const std::string& flag : kit::id_list(value_ref(requirements, "story_flag")))
    if (!truthy(dict_ref(state, "story_flags"), flag)) return false;
  return true;
}

// "" when the choice can be taken now.
std::string VentureSystem::choice_block_reason(const Value& state, const std::string& id,
                                               const Value* choice) const {
  if (choice == nullptr) return "这条产业线暂时没有这个推进方案。";
  // The stage a choice needs is its `stage`, else its `current_stage`, else the one before its
  // `advance_to`. A choice that advances to "proof" (3) needs `stages()[2]`, "prototype". One that
  // advances to "clue" (0), or names no stage at all, gets no stage test.
  std::string required = member_text(*choice, "stage");
  if (required.empty()) required = member_text(*choice, "current_stage");
  if (required.empty()) {
    const int64_t to = stage_index(member_text(*choice, "advance_to"));
    if (to > 0) required = stages()[static_cast<size_t>(to - 1)];
  }
  const std::string current = member_text(dict_ref(dict_ref(section_of(state), "ventures"), id), "stage");
  if (!required.empty() && required != current)
    return "当前仍在" + stage_label(current) + "，不能越过产业阶段直接推进。";
  // Tested after the stage, so a choice that fails both shows the stage as the reason.
  if (const Value* requirements = find(*choice, "requirements");
      requirements != nullptr && !requirements_met(state, id, *requirements))
    return "前置任务、材料或知识还没齐，不能把产业账翻到下一页。";
  return "";
}

kit::Verdict VentureSystem::check_stage_choice(const Value& state, const Value& command) const {
  const std::string id = selected_id_for_command(state, command);
  const Value* def = definition(id);
  // An unknown line and an unknown choice both end as a null choice, and share one refusal.
  const Value* choice = def != nullptr ? find_choice(*def, member_text(command, "choice_id")) : nullptr;
  if (choice == nullptr)
    return kit::refusal("方案未定", "这条产业线暂时没有这个推进方案。", kit::words({"方案"}));
  const std::string reason = choice_block_reason(state, id, choice);
  if (!reason.empty()) return kit::refusal("阶段未到", reason, kit::words({"阶段"}));
  return std::nullopt;
}

Value VentureSystem::preview_stage_choice(const Value& state, const Value& command,
                                          const kit::Verdict& verdict) const {
  // A refused choice shows its refusal; a passing one its own words.
  if (verdict) return Value{{"blocked", true}};
  // A passing verdict means the check found both the line and the choice in this state, so neither
  // lookup can return null here.
  const Value& choice =
      *find_choice(*definition(selected_id_for_command(state, command)), member_text(command, "choice_id"));
  return Value{{"title", member_text_or(choice, "title", "推进产业")},
               {"body", member_text_or(choice, "body", "让这条产业线往前走一步。")}};
}

Value VentureSystem::build_stage_choice(const Value& state, const Value& command, Value& /*rolls*/) const {
  const std::string id = selected_id_for_command(state, command);
  const Value& choice = *find_choice(*definition(id), member_text(command, "choice_id"));
  // Starts from a copy of the choice's own effects, so the configuration stays unchanged. The step
  // is merged in afterwards, and its values win where both set the same plain key.
  Value effects = get_dict(choice, "effects");
  const std::string advance_to = member_text(choice, "advance_to");
  if (!advance_to.empty())
    _merge_effects(effects, _advance_venture(state, id, advance_to, member_text(choice, "log")));
  // The result text comes first, then the body already shown in the preview, then a fixed
  // sentence.
  std::string body = member_text(choice, "result_text");
  if (body.empty()) body = member_text_or(choice, "body", "产业账往前翻了一页。");
  Value emphasis = get_array(choice, "emphasis");
  if (emphasis.empty()) emphasis = kit::words({"产业"});
  Value result = kit::success_result(member_text_or(choice, "title", "产业推进"), body, std::move(emphasis));
  // Set after the merge, so the choice's own result replaces the narration that the step may have
  // brought along.
  effects["narration"] = result;
  return kit::accepted(std::move(effects), std::move(result));
}

// --- Read model ------------------------------------------------------------------

Value VentureSystem::action_card(const Value& state, const Value& def, const Value& entry) const {
  const std::string id = member_text(def, "id");
  const std::string stage = member_text(entry, "stage");
  // The rows below fill these fields by position, so a new or moved field must be matched in each
  // of them. `key` picks the block of the line's `action_texts` that may replace the wording.
  struct Row {
    const char* key;
    std::string card_id, title, description, cost, type, icon, route;
    bool available;
    Value command;
  };
  Row row;
  if (stage == "locked") {
    row = {"locked",
           "venture_focus_" + id,
           "等待线索",
           "先完成前置经营，村里才会暴露新需求",
           "第一章经营中触发",
           "disabled",
           "线",
           "",
           false,
           Value()};
  } else if (stage == "clue") {
    // The command is built even when no tech is configured, but `available` is then false and the
    // card shows as locked.
    const std::string tech = member_text(def, "tech_id");
    row = {"clue",         "venture_open_tech_" + id,
           "推演关键知识", "去科技树研究这条产业的关键知识",
           "科技树",       "primary",
           "研",           "tech_tree",
           !tech.empty(),  Value{{"type", "tech.select_node"}, {"node_id", tech}}};
  } else if (stage == "research") {
    const std::string recipe = member_text(def, "prototype_recipe_id");
    row = {"workshop",
           "venture_make_" + id,
           "去工坊试制",
           "按产业配方做第一件样品",
           "工坊配方",
           "primary",
           "作",
           "workshop",
           !recipe.empty(),
           Value{{"type", "workshop.select_recipe"}, {"recipe_id", recipe}}};
  } else if (stage == "prototype") {
    // The card opens when the line names a sample and at least one is in stock.
    // `migrate_global_state` relies on the same stock when it sends a line back to this stage.
    const std::string item = member_text(def, "prototype_item_id");
    row = {"proof",
           "venture_prove_" + id,
           "当众证明",
           "让村里亲眼看见产业样品的用处",
           "样品1份",
           "primary",
           "证",
           "",
           !item.empty() && held(state, item) > 0,
           Value{{"type", "story.complete_side_arc"}, {"arc_id", member_text(def, "proof_arc_id")}}};
  } else if (stage == "proof") {
    // Without a recipe of its own for the trade good, the line uses the good's id as the recipe
    // id.
    const std::string recipe = member_text_or(def, "trade_recipe_id", member_text(def, "trade_good_id"));
    row = {"standard",
           "venture_make_standard_" + id,
           "去工坊做标准商品",
           "证明已过，下一步要做出买主愿意收的成品",
           "标准配方",
           "primary",
           "货",
           "workshop",
           !recipe.empty(),
           Value{{"type", "workshop.select_recipe"}, {"recipe_id", recipe}}};
  } else {
    // The last branch takes "scale" and also any stage text not named above. It has no condition
    // of its own, and leads to the orders without a command.
    row = {"scale",
           "venture_trade_" + id,
           "去粮市接产业订单",
           "买主开始愿意收这件新货",
           "产业商品",
           "primary",
           "商",
           "trade_orders",
           true,
           Value()};
  }
  // A line can replace the title, description and cost. The type, icon, route and command come
  // from the row alone.
  const Value& texts = dict_ref(dict_ref(def, "action_texts"), row.key);
  Value card{{"id", row.card_id},
             {"title", member_text_or(texts, "title", row.title)},
             {"description", member_text_or(texts, "description", row.description)},
             {"cost", member_text_or(texts, "cost", row.cost)},
             {"type", row.type},
             {"state", row.available ? "available" : "locked"},
             {"icon_text", row.icon}};
  // A card without a route or a command lacks the key altogether, so a reader tests for presence
  // and not for empty text.
  if (!row.route.empty()) card["target_route"] = row.route;
  if (row.command.is_object()) card["command"] = row.command;
  return card;
}

// Lists the state sections that the overview draws on, together with the clock's. The inventory is
// here because the proof card looks at the stock. A section newly read by `build_snapshot` or
// `action_card` belongs in this list as well.
const SectionReads& VentureSystem::overview_reads() const {
  // The threat is read by a stage's advance, not the overview.
  static const SectionReads reads = section_reads(
      {"ventures", "venture", "inventory", "side_story_state", "story_flags", "tech_tree", "unlocks"},
      {&clock_reads()});
  return reads;
}

Value VentureSystem::build_snapshot(const Value& state) const {
  // A stored section in form is read where it lies; only one out of form is completed.
  const Value& stored = dict_ref(state, "ventures");
  // Declared outside the expression below so that it outlives it: `section` refers either to the
  // stored value or to this one, and the rest of the method reads through that reference.
  Value completed;
  const Value& section = section_in_form(stored) ? stored : (completed = complete_section(stored));
  const Value& entries = dict_ref(section, "ventures");
  std::string selected = member_text_or(section, "selected_venture_id", _default_selected);
  // A stored selection with no definition falls back to the first line. With no lines configured
  // it stays as it is, and the selected view, the actions and the risk text remain empty.
  if (definition(selected) == nullptr && !_lines.empty()) selected = member_text(_lines.front(), "id");

  Value cards = Value::array();
  for (const Value& def : _lines) {
    const std::string id = member_text(def, "id");
    const Value& entry = dict_ref(entries, id);
    // Built key by key: a braced record copies every pair.
    cards.push_back(
        kit::Record(8)("id", id)("name", display_name(def))("tag", member_text_or(def, "tag", "产业"))(
            "stage_text", stage_label(member_text(entry, "stage")))(
            "unlocked", get_bool(entry, "unlocked", false))("selected", id == selected)(
            "summary", member_text(def, "summary"))(
            "action", kit::Record(2)("type", "venture.focus")("venture_id", id).v)
            .v);
  }
  int64_t income = 0;
  // Sums over the stored entries, so one whose line has no definition still adds its profit
  // although it has no card.
  for (const auto& [id, entry] : entries.items()) income += get_int(entry, "monthly_profit_wen", 0);

  Value out = Value::object();
  // Matches the nine keys set on `out` in this method; keep the number in step when adding one.
  reserve_members(out, 9);
  out["selected_venture_id"] = selected;
  Value view = Value::object();
  Value actions = Value::array();
  std::string risk;
  if (const Value* def = definition(selected)) {
    const Value& entry = dict_ref(entries, selected);
    const std::string stage = member_text(entry, "stage");
    Value chain = Value::array();
    for (const std::string& s : stages()) {
      std::string status = "locked";
      // Tested before the current stage, so a stage that is both finished and current shows as
      // completed.
      if (kit::list_has_text(array_ref(entry, "completed_stages"), s)) {
        status = "completed";
      } else if (s == stage) {
        status = "active";
      }
      chain.push_back(
          kit::Record(3)("id", s)("label", member_text_or(dict_ref(*def, "stage_labels"), s, stage_label(s)))(
              "status", std::move(status))
              .v);
    }
    Value objectives = Value::array();
    for (const Value& o : array_ref(*def, "objectives")) {
      if (!o.is_object()) continue;
      objectives.push_back(kit::Record(4)("id", member_text(o, "id"))("title", member_text(o, "title"))(
                               "body", member_text(o, "body"))(
                               "done", truthy(dict_ref(entry, "objectives"), member_text(o, "id")))
                               .v);
    }
    view =
        kit::Record(11)("id", selected)("name", display_name(*def))("summary", member_text(*def, "summary"))(
            "stage", stage)("stage_text", stage_label(stage))("stage_chain", std::move(chain))(
            "objectives", std::move(objectives))("related_tech_ids", get_array(*def, "related_tech_ids"))(
            "related_item_ids", get_array(*def, "related_item_ids"))("monthly_profit_wen",
                                                                     get_int(entry, "monthly_profit_wen", 0))(
            "image", member_text_or(*def, "image", DEFAULT_IMAGE))
            .v;
    risk = member_text(*def, "risk_text");
    std::vector<std::string> parts;
    for (const auto& [key, value] : dict_ref(entry, "risk_modifiers").items()) {
      // Modifiers that are zero or not whole numbers are left out of the text.
      if (!is_whole(value) || as_int(value) == 0) continue;
      const int64_t n = as_int(value);
      // A negative number brings its own minus sign, so the plus is added for positive ones alone.
      // Modifiers a = 2 and b = -1 end up as "（受a +2、b -1影响）" after the line's risk text.
      parts.push_back(key + (n > 0 ? " +" : " ") + std::to_string(n));
    }
    if (!parts.empty()) {
      std::string joined;
      for (size_t i = 0; i < parts.size(); ++i) joined += (i == 0 ? "" : "、") + parts[i];
      risk += "（受" + joined + "影响）";
    }
    // The overview offers one action, the next step of the selected line; the other lines get a
    // focus command on their cards.
    actions.push_back(action_card(state, *def, entry));
  }
  out["selected"] = std::move(view);
  out["ventures"] = std::move(cards);
  out["logs"] = get_array(section, "logs");
  out["monthly_income_wen"] = income;
  // An income of 0 or less shows the fixed text, while 120 shows "每月约120文".
  out["monthly_income_text"] =
      income <= 0 ? std::string("产业收益未成") : "每月约" + std::to_string(income) + "文";
  Value order = Value::array();
  for (const std::string& s : stages()) order.push_back(s);
  out["stage_order"] = std::move(order);
  out["risk_text"] = risk;
  out["actions"] = std::move(actions);
  return out;
}

}  // namespace tv
