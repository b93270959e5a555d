/*
 * Turns a stored quest_state of any revision into completed ids, accepted side quests, objective
 * states and a log. completed_on_load maps old ids, adds inferred completions for old revisions
 * and closes prerequisites. accepted_on_load needs a completed list and migration_log the repaired
 * ids, both of which completed_on_load yields, so it comes first. Objective states take their own
 * path through normalise and need neither. Quest lookups go through _by_id, filled once in the
 * constructor, and the last answer for a current section stays in mutable members, so const calls
 * do write to the object.
 */
#include "ui/gameplay/quest/QuestStateMigration.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/quest/QuestObjectiveEvaluator.h"

namespace tv {

namespace {

constexpr const char* MIGRATION_REASON = "irreversible_gameplay_evidence_recovery";

bool holds(const Value& list, const std::string& id) { return kit::list_has_text(list, id); }

bool flag(const Value& state, const std::string& name) {
  return get_bool(dict_ref(state, "story_flags"), name);
}

// A quest without a type counts as "main", so its prerequisites are closed and it can't be
// recovered as an accepted side quest.
bool is_side(const Value& quest) { return text_ref(quest, "type", "main") == "side"; }

}  // namespace

QuestStateMigration::QuestStateMigration(const Value& quests, const QuestObjectiveEvaluator& evaluator)
    : _quests(quests), _evaluator(evaluator) {
  // The map keeps addresses of the list's own elements, so growing or reordering the list
  // afterwards would leave them dangling. Records without an id stay out of the map and can't be
  // found by any lookup here.
  for (const Value& q : _quests) {
    if (!q.is_object()) continue;
    const std::string id = get_string(q, "id");
    if (!id.empty()) _by_id[id] = &q;
  }
}

// One stored id can stand for several quests: "first_public_build" yields itself plus the shed and
// the wall. completed_on_load expands both stored and inferred ids through this.
std::vector<std::string> QuestStateMigration::legacy_targets(const std::string& id) {
  if (id == "first_public_build") return {id, "build_worker_shed", "build_first_wall"};
  if (id == "first_sale") return {id, "sell_first_harvest"};
  if (id == "first_order") return {id, "complete_first_order"};
  return {id};
}

std::vector<std::string> QuestStateMigration::legacy_sources(const std::string& id) {
  const std::string_view source = legacy_source(id);
  if (source.empty()) return {};
  return {std::string(source)};
}

// Not the inverse of legacy_targets: here "first_public_build" is vouched for by
// "build_first_wall", while there the same id vouches for the wall. Change the two tables
// separately and check both directions.
std::string_view QuestStateMigration::legacy_source(std::string_view id) {
  if (id == "first_public_build") return "build_first_wall";
  if (id == "sell_first_harvest") return "first_sale";
  if (id == "complete_first_order") return "first_order";
  return {};
}

void QuestStateMigration::add_unique(Value& list, const std::string& id) {
  if (!id.empty() && !holds(list, id)) list.push_back(id);
}

const Value* QuestStateMigration::quest_by_id(std::string_view id) const {
  const auto it = _by_id.find(id);
  return it == _by_id.end() ? nullptr : it->second;
}

Value QuestStateMigration::completed_on_load(const Value& state, int64_t revision, Value* repaired) const {
  const Value& section = dict_ref(state, "quest_state");
  // A current section loads from its list alone: the same list, the same answer.
  const bool current = revision >= STATE_REVISION;
  // The cache is compared with the raw stored list, not the cleaned one, so a hit skips the id
  // mapping as well as the closure. It holds only for current revisions, because older ones also
  // depend on flags and inventory.
  const Value& stored = value_ref(section, "completed_ids");
  if (current && _completed_held && identical_values(_completed_from, stored)) {
    if (repaired != nullptr) *repaired = Value::array();
    return _completed_as;
  }
  Value completed = Value::array();
  for (const Value& v : array_ref(section, "completed_ids")) {
    if (!v.is_string()) continue;
    const std::string& id = v.get_ref<const std::string&>();
    // Most ids stand for themselves alone: no list of targets is made for them.
    if (id == "first_public_build" || id == "first_sale" || id == "first_order") {
      for (const auto& target : legacy_targets(id)) add_unique(completed, target);
    } else {
      add_unique(completed, id);
    }
  }
  Value added = Value::array();
  if (revision < STATE_REVISION) {
    // Inferred ids are mapped too, and only those not yet completed are reported. If "first_sale"
    // is stored and inferred again, it adds nothing to the repaired list.
    for (const Value& v : infer_completed(state)) {
      for (const auto& id : legacy_targets(as_string(v))) {
        if (!holds(completed, id)) {
          completed.push_back(id);
          added.push_back(id);
        }
      }
    }
  }
  // Runs after the repaired list is filled, so prerequisites supplied here for stored ids are not
  // reported as repaired. Prerequisites of inferred quests are, since infer_completed has closed
  // its own list already.
  close_prerequisites(completed);
  if (repaired != nullptr) *repaired = std::move(added);
  if (current) {
    _completed_from = stored;
    _completed_as = completed;
    _completed_held = true;
  }
  return completed;
}

void QuestStateMigration::close_prerequisites(Value& completed) const {
  // One walk over the growing list adds each quest's prerequisites in the
  // order that repeating whole passes until none grows would.
  for (size_t i = 0; i < completed.size(); ++i) {
    // Ids read in place (the list grows only after the quest is found).
    const Value& done = completed[i];
    const Value* quest =
        done.is_string() ? quest_by_id(done.get_ref<const std::string&>()) : quest_by_id(as_string(done));
    // Unknown ids stay in the list but bring nothing with them, and a completed side quest does
    // not vouch for what it requires.
    if (quest == nullptr || is_side(*quest)) continue;
    for (const Value& r : array_ref(*quest, "requires")) {
      if (r.is_string()) {
        const std::string& rid = r.get_ref<const std::string&>();
        if (quest_by_id(rid) != nullptr && !holds(completed, rid)) completed.push_back(rid);
        continue;
      }
      const std::string rid = as_string(r);
      if (quest_by_id(rid) != nullptr && !holds(completed, rid)) completed.push_back(rid);
    }
  }
}

Value QuestStateMigration::infer_completed(const Value& state) const {
  Value out = Value::array();
  const Value no_states = Value::object();
  for (const Value& q : _quests) {
    const std::string id = get_string(q, "id");
    if (!q.is_object() || id.empty()) continue;
    // Any one completion flag is enough, and the objectives are evaluated only when no flag is set
    // and the quest asks for it.
    bool done = flag(state, "quest_completed_" + id);
    for (const Value& f : array_ref(q, "completion_flags")) done = done || flag(state, as_string(f));
    if (!done && get_bool(q, "infer_from_state")) {
      int checked = 0;
      bool all = true;
      const Value& objectives = array_ref(q, "objectives");
      for (size_t i = 0; i < objectives.size(); ++i) {
        const Value& o = objectives[i];
        // Command objectives are left out of the count. With one command step and two state steps,
        // checked ends at 2 and both state steps must hold; with command steps alone it stays 0
        // and the quest is not inferred.
        if (!o.is_object() || get_string(o, "type") == "command_success") continue;
        ++checked;
        // The probe carries the resolved id, because the copy alone no longer tells its position.
        // Empty objective states are passed so that the answer rests on the game state, not on the
        // states stored in quest_state.
        Value probe = o;
        probe["id"] = QuestObjectiveEvaluator::objective_id(o, i);
        all = all && _evaluator.is_met(state, q, probe, &no_states);
      }
      done = checked > 0 && all;
    }
    if (done) add_unique(out, id);
  }
  const Value& inv = dict_ref(state, "inventory");
  // These fixed rules add ids whether or not the quest list holds them. The first pair of flags
  // vouches for shed and wall together, while first_public_build_completed vouches for the shed
  // alone.
  if (flag(state, "quest_completed_first_public_build") || flag(state, "cement_wall_started")) {
    add_unique(out, "build_worker_shed");
    add_unique(out, "build_first_wall");
  }
  if (flag(state, "first_public_build_completed")) add_unique(out, "build_worker_shed");
  if (flag(state, "quest_completed_first_sale") || flag(state, "first_trade_sale"))
    add_unique(out, "sell_first_harvest");
  if (flag(state, "quest_completed_first_order") || flag(state, "first_order_done"))
    add_unique(out, "complete_first_order");
  // Later steps of the root chain prove the earlier ones: 2 processed roots with no raw ones left
  // still complete find_roots and process_roots, and a served meal completes all three.
  const bool served = flag(state, "first_meal_served_by_storage");
  const bool processed = get_float(inv, "processed_wild_roots", 0.0) > 0.0;
  if (get_float(inv, "wild_roots", 0.0) > 0.0 || processed || served) add_unique(out, "find_roots");
  if (processed || served) add_unique(out, "process_roots");
  if (served) add_unique(out, "first_meal");
  close_prerequisites(out);
  return out;
}

Value QuestStateMigration::migrate_entry(const Value& entry) {
  // Only a done entry is copied: the rest give nothing.
  if (!entry.is_object()) return nullptr;
  if (!(has(entry, "completed") ? get_bool(entry, "completed") : get_bool(entry, "met"))) return nullptr;
  return migrate_entry(Value(entry));
}

// "completed" decides when present, even against "met": {completed: false, met: true} gives null,
// while {met: true} alone comes back with both set. Other fields, such as evidence, are kept.
Value QuestStateMigration::migrate_entry(Value&& entry) {
  if (!entry.is_object()) return nullptr;
  const bool done = has(entry, "completed") ? get_bool(entry, "completed") : get_bool(entry, "met");
  if (!done) return nullptr;
  Value out = std::move(entry);
  out["completed"] = true;
  out["met"] = true;
  return out;
}

Value QuestStateMigration::normalise_objective_states(const Value& stored) const { return normalise(stored); }

Value QuestStateMigration::normalise_objective_states(Value&& stored) const {
  return normalise(std::move(stored));
}

// One walk for both forms: a stored table handed over gives up its entries
// instead of having them copied.
template <typename Stored>
Value QuestStateMigration::normalise(Stored&& stored) const {
  // A const Value& makes Stored a reference type and entries are copied; a moved table makes it
  // plain Value and entries are moved out. The caller must then not read the table again.
  constexpr bool owned = !std::is_lvalue_reference_v<Stored>;
  const auto take = [](auto& entry) {
    if constexpr (owned) {
      return migrate_entry(std::move(entry));
    } else {
      return migrate_entry(static_cast<const Value&>(entry));
    }
  };
  Value out = Value::object();
  if (!stored.is_object()) return out;
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    const std::string& key = it.key();
    // Two key shapes are accepted: a quest id holding a record of objectives, and
    // "quest.position". For "first_meal.1", an objective at position 1 of type farm_plot_state
    // without an id ends up as farm_plot_state_1 under first_meal.
    const size_t dot = key.find('.');
    if (dot != std::string::npos) {
      if (key.find('.', dot + 1) != std::string::npos) continue;
      const std::string qid = key.substr(0, dot);
      const std::string pos_text = key.substr(dot + 1);
      // Only a number names an objective: "quest.x" or "quest." names none.
      int64_t pos = -1;
      // At most nine digits reach stoll, so it can't overflow; a longer number leaves -1 and the
      // range test below drops the entry.
      if (!pos_text.empty() &&
          std::all_of(pos_text.begin(), pos_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        pos = pos_text.size() > 9 ? -1 : std::stoll(pos_text);
      const Value* quest = quest_by_id(qid);
      if (quest == nullptr) continue;
      const Value& objectives = array_ref(*quest, "objectives");
      if (pos < 0 || pos >= static_cast<int64_t>(objectives.size()) || !objectives[pos].is_object()) continue;
      Value& rec = ensure_dict(out, qid);
      Value migrated = take(it.value());
      if (!migrated.is_null())
        rec[QuestObjectiveEvaluator::objective_id(objectives[pos], pos)] = std::move(migrated);
      continue;
    }
    if (quest_by_id(key) == nullptr || !it.value().is_object()) continue;
    Value rec = Value::object();
    for (auto inner = it.value().begin(); inner != it.value().end(); ++inner) {
      auto& e = inner.value();
      if (!e.is_object() || (!has(e, "completed") && !has(e, "met"))) continue;
      Value migrated = take(e);
      if (!migrated.is_null()) rec[inner.key()] = std::move(migrated);
    }
    if (!rec.empty()) {
      Value& target = ensure_dict(out, key);
      // Both key shapes may name the same quest, so records are merged by objective id and the
      // entry walked later wins.
      if (target.empty()) {
        target = std::move(rec);
      } else {
        for (auto r = rec.begin(); r != rec.end(); ++r) target[r.key()] = std::move(r.value());
      }
    }
  }
  return out;
}

Value QuestStateMigration::accepted_on_load(const Value& section, int64_t revision,
                                            const Value& completed) const {
  Value out = Value::array();
  for (const Value& v : array_ref(section, "accepted_side_ids")) {
    const std::string id = as_string(v);
    const Value* q = quest_by_id(id);
    // Accepted ids are kept only while they name a known side quest that is not completed;
    // duplicates and unknown ids drop out.
    if (q != nullptr && is_side(*q) && !holds(completed, id)) add_unique(out, id);
  }
  if (revision >= STATE_REVISION) return out;
  const Value& stored = dict_ref(section, "objective_states");
  for (const Value& q : _quests) {
    const std::string id = get_string(q, "id");
    if (!q.is_object() || id.empty() || !is_side(q) || holds(completed, id)) continue;
    // For old revisions, one finished objective is enough to show that a side quest had been taken
    // up, even if its id is not in the accepted list.
    bool progress = false;
    for (const Value& e : dict_ref(stored, id)) {
      if (!e.is_object()) continue;
      const bool c = has(e, "completed") ? get_bool(e, "completed") : get_bool(e, "met");
      progress = progress || c;
    }
    if (progress) add_unique(out, id);
  }
  return out;
}

Value QuestStateMigration::migration_log(const Value& section, int64_t revision, const Value& repaired) {
  Value log = get_array(section, "migration_log");
  if (revision > 0 && revision < STATE_REVISION && repaired.is_array() && !repaired.empty()) {
    // Earlier records stay in front. Going from revision 3 with two repaired ids appends one
    // record that lists both.
    log.push_back(Value{{"from_revision", revision},
                        {"to_revision", STATE_REVISION},
                        {"repaired_quest_ids", repaired},
                        {"reason", MIGRATION_REASON}});
  }
  return log;
}

}  // namespace tv
