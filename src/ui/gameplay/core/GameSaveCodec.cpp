// GameSaveCodec. Sections: versions and their upgrades; outcomes; to_save;
// load_save; the defaults pass.

#include "ui/gameplay/core/GameSaveCodec.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/core/Chapter1InitialState.h"
#include "ui/gameplay/core/CommonEffectAppliers.h"
#include "ui/gameplay/core/GameModules.h"
#include "ui/gameplay/core/HubConfig.h"
#include "ui/gameplay/core/ISaveCodecHub.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/core/StoryLogAppliers.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/pawn/IPawnSystem.h"
#include "ui/gameplay/quest/IChapter1QuestSystem.h"
#include "ui/gameplay/roster/IRosterSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/survival/IHouseholdHealthSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv {

namespace {

const std::vector<std::string>& release_feature_ids() {
  static const std::vector<std::string> ids = {"week4_tea_requests", "week2_industry_orders",
                                               "week3_wasteland_story", "month1_raid_trials"};
  return ids;
}

const std::vector<std::string>& legacy_release_feature_ids() {
  static const std::vector<std::string> ids = {"tea_commission", "workshop_orders", "wasteland_side_venture",
                                               "night_raid_challenge"};
  return ids;
}

bool is_dict(const Value& state, std::string_view key) {
  const Value* v = find(state, key);
  return v != nullptr && v->is_object();
}

bool is_list(const Value& state, std::string_view key) {
  const Value* v = find(state, key);
  return v != nullptr && v->is_array();
}

bool fits_record(const Value& state, const Value& milestones);

}  // namespace

// ============================================================================
// Versions and their upgrades
// ============================================================================

namespace {

struct SaveUpgrade {
  SaveVersion from;
  const char* reason;
  void (*apply)(Value& state, const GameModules* modules, const GameSaveCodec::UpgradeOptions& options);
};

// Upgrades chained by version: each row brings a state of `from` to the next
// version. Versions below 11 never get here (they restart the chapter).
const std::vector<SaveUpgrade>& save_upgrades() {
  static const std::vector<SaveUpgrade> upgrades = {
      {SaveVersion::SingleGrainLedger, "the roster takes in the members the squad listed alone",
       [](Value& state, const GameModules* modules, const GameSaveCodec::UpgradeOptions&) {
         // The roster's own defaults fold the squad's members in; without a
         // roster module the section stays as saved and is completed later.
         if (modules == nullptr || !modules->roster || !is_dict(state, "roster")) return;
         state["roster"] = modules->roster->ensure_state_defaults(state["roster"], state);
       }},
      // The seal lives in the file, not in the state.
      {SaveVersion::RosterHoldsSquad, "the checksum seals the whole record",
       [](Value&, const GameModules*, const GameSaveCodec::UpgradeOptions&) {}},
      {SaveVersion::SealedRecord, "the hired hands take ids of their own; stored texts name people",
       [](Value& state, const GameModules*, const GameSaveCodec::UpgradeOptions& options) {
         GameSaveCodec::move_member_ids(state, options.name_people_in_texts);
       }},
  };
  return upgrades;
}

}  // namespace

// --- People's ids ------------------------------------------------------------------

namespace {

// Sections that keep members by id, as keys or as values.
constexpr const char* MEMBER_SECTIONS[] = {"roster", "squad", "farm", "explore", "manor"};
// Ids that stood for people in player texts before the texts named them.
constexpr const char* PERSON_IDS[] = {"vuz", "doz", "duz", "zu"};
// The boy's old name, which the player now has.
constexpr const char* BOYS_OLD_NAME = "阿祖";
constexpr const char* BOYS_ID = "shi_tou";

const std::string* moved_id(const std::string& id) {
  for (const auto& [from, to] : GameSaveCodec::MOVED_MEMBER_IDS())
    if (id == from) return &to;
  return nullptr;
}

void move_ids_in(Value& v) {
  if (v.is_string()) {
    if (const std::string* to = moved_id(v.get_ref<const std::string&>())) v = *to;
  } else if (v.is_array()) {
    for (Value& e : v) move_ids_in(e);
  } else if (v.is_object()) {
    // Appended, never looked up: a wide map would make every insertion a search.
    Value out = Value::object();
    auto& members = out.get_ref<Value::object_t&>();
    members.reserve(v.size());
    bool renamed = false;
    for (auto& [key, child] : v.items()) {
      move_ids_in(child);
      const std::string* to = moved_id(key);
      renamed = renamed || to != nullptr;
      members.emplace_back(to != nullptr ? *to : key, std::move(child));
    }
    if (renamed) {
      // A moved key may meet one already there: one entry, in the first
      // place, with the value met last.
      std::unordered_map<std::string, size_t> first;
      Value merged = Value::object();
      auto& kept = merged.get_ref<Value::object_t&>();
      kept.reserve(members.size());
      for (auto& [key, child] : members) {
        const auto [at, fresh] = first.emplace(key, kept.size());
        if (fresh) {
          kept.emplace_back(key, std::move(child));
        } else {
          std::next(kept.begin(), static_cast<std::ptrdiff_t>(at->second))->second = std::move(child);
        }
      }
      out = std::move(merged);
    }
    v = std::move(out);
  }
}

bool id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The names the texts get, looked up once per upgrade.
struct PeopleNames {
  std::string boy;                            // the boy's name, for his old one
  std::string person[std::size(PERSON_IDS)];  // by PERSON_IDS, looked up when first met
  const std::string& of(size_t i) {
    if (person[i].empty()) person[i] = PlayerFacingNames::person_name(PERSON_IDS[i]);
    return person[i];
  }
};

/// The index in PERSON_IDS of a whole run of id characters, or -1.
int person_index(std::string_view run) {
  for (size_t i = 0; i < std::size(PERSON_IDS); ++i)
    if (run == PERSON_IDS[i]) return static_cast<int>(i);
  return -1;
}

// One pass over the text, so a long text costs its length: the boy's old
// name becomes his new one, and each person id standing on its own (a whole
// run of Latin letters, digits and underscores, nothing of an id beside it)
// becomes the person's name. A name written in is never read again.
std::string named_people(const std::string& text, PeopleNames& names) {
  const std::string_view old_name = BOYS_OLD_NAME;
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, old_name.size(), old_name) == 0) {
      out += names.boy;
      at += old_name.size();
      continue;
    }
    if (!id_char(text[at])) {
      out.push_back(text[at++]);
      continue;
    }
    size_t end = at;
    while (end < text.size() && id_char(text[end])) ++end;
    const std::string_view run(text.data() + at, end - at);
    const int person = person_index(run);
    if (person >= 0) {
      out += names.of(static_cast<size_t>(person));
    } else {
      out.append(run);
    }
    at = end;
  }
  return out;
}

void name_people_in(Value& v, PeopleNames& names) {
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    if (!contains_cjk(text)) return;
    std::string renamed = named_people(text, names);
    if (renamed != text) v = std::move(renamed);
  } else if (v.is_array() || v.is_object()) {
    for (Value& e : v) name_people_in(e, names);
  }
}

void move_ids_in_sections(Value& state) {
  if (!state.is_object()) return;
  for (const char* section : MEMBER_SECTIONS) {
    if (Value* s = find(state, section); s != nullptr && s->is_object()) move_ids_in(*s);
  }
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& GameSaveCodec::MOVED_MEMBER_IDS() {
  static const std::vector<std::pair<std::string, std::string>> moved = {{"doz", "lao_dou"},
                                                                         {"zu", "shi_tou"}};
  return moved;
}

void GameSaveCodec::move_member_ids(Value& state, bool name_people_in_texts) {
  if (!state.is_object()) return;
  if (Value* run = find(state, "run_state"); run != nullptr && run->is_object()) {
    if (Value* saved = find(*run, "checkpoints"); saved != nullptr && saved->is_object()) {
      for (Value& checkpoint : *saved) {
        if (Value* copy = find(checkpoint, "state")) move_ids_in_sections(*copy);
      }
    }
  }
  move_ids_in_sections(state);
  if (!name_people_in_texts) return;
  // Once over everything, checkpoints included: a name filled in is never
  // taken for the boy's old one.
  PeopleNames names;
  names.boy = PlayerFacingNames::person_name(BOYS_ID);
  name_people_in(state, names);
}

void GameSaveCodec::upgrade_state(Value& state, int64_t from_version, const GameModules* modules,
                                  const UpgradeOptions& options) {
  for (const SaveUpgrade& step : save_upgrades()) {
    if (static_cast<int64_t>(step.from) >= from_version && static_cast<int64_t>(step.from) < SAVE_VERSION) {
      step.apply(state, modules, options);
    }
  }
}

int64_t GameSaveCodec::save_version_of(const Value& save) {
  const Value* v = find(save, "version");
  if (v == nullptr || !is_whole(*v)) return MISSING_VERSION;
  return as_int(*v);
}

// ============================================================================
// Outcomes
// ============================================================================

GameSaveCodec::Outcome GameSaveCodec::judge(const Value& save) {
  const int64_t version = save_version_of(save);
  if (version >= static_cast<int64_t>(SaveVersion::FirstLedger) &&
      version <= static_cast<int64_t>(SaveVersion::LastBatchLedger)) {
    return Outcome::Reset;
  }
  if (version < OLDEST_LOADABLE_VERSION || version > SAVE_VERSION) return Outcome::RefusedVersion;
  if (!is_dict(save, "state")) return Outcome::RefusedContent;
  return Outcome::Loaded;
}

Value GameSaveCodec::outcome_result(Outcome outcome) {
  Value r = Value::object();
  switch (outcome) {
    case Outcome::Reset:
      r["success"] = true;
      r["reset"] = true;
      r["title"] = RESET_TITLE;
      r["body"] = RESET_BODY;
      r["emphasis"] = kit::words({"重开本章", "局外记录"});
      break;
    case Outcome::RefusedVersion:
      r["success"] = false;
      r["blocked"] = true;
      r["title"] = REFUSED_VERSION_TITLE;
      r["body"] = REFUSED_VERSION_BODY;
      r["emphasis"] = kit::words({"年代对不上"});
      break;
    case Outcome::RefusedContent:
      r["success"] = false;
      r["blocked"] = true;
      r["title"] = REFUSED_CONTENT_TITLE;
      r["body"] = REFUSED_CONTENT_BODY;
      r["emphasis"] = kit::words({"主账页"});
      break;
    case Outcome::RefusedSize:
      r["success"] = false;
      r["blocked"] = true;
      r["too_large"] = true;
      r["title"] = REFUSED_SIZE_TITLE;
      r["body"] = REFUSED_SIZE_BODY;
      r["emphasis"] = kit::words({"存档上限"});
      break;
    case Outcome::Loaded:
      r["success"] = true;
      r["title"] = LOADED_TITLE;
      r["body"] = LOADED_BODY;
      r["emphasis"] = kit::words({"旧账"});
      break;
  }
  return r;
}

Value GameSaveCodec::milestones_of(const Value& save) {
  Value list = Value::array();
  for (const Value& id : array_ref(save, "achieved_milestones")) {
    if (id.is_string()) list.push_back(id);
  }
  return list;
}

// ============================================================================
// to_save
// ============================================================================

namespace {

constexpr const char* RELEASE_KEYS[] = {"release_config", "release_overview"};

bool is_release_key(const std::string& key) {
  return std::any_of(std::begin(RELEASE_KEYS), std::end(RELEASE_KEYS),
                     [&key](const char* k) { return key == k; });
}

// The run record with its checkpoints left empty (they travel beside the state).
Value run_without_checkpoints(const Value& run) {
  Value out = Value::object();
  reserve_members(out, run.size());
  for (const auto& [key, value] : run.items()) out[key] = key == "checkpoints" ? Value::object() : value;
  return out;
}

}  // namespace

Value GameSaveCodec::to_save(const ISaveCodecHub& hub, const Value& achieved_milestones) {
  // One copy of the live state, key by key: the release keys and the stored
  // checkpoints (a whole game each) are never copied only to be dropped.
  const Value& live = hub.game_state();
  Value state = Value::object();
  Value checkpoints = Value::object();
  if (live.is_object()) {
    // The live keys are distinct: each is appended, never looked up (a wide
    // state would make every insertion a search).
    auto& members = state.get_ref<Value::object_t&>();
    members.reserve(live.size());
    for (const auto& [key, value] : live.items()) {
      if (is_release_key(key)) continue;
      const Value* saved =
          key == "run_state" && value.is_object() && !value.empty() ? find(value, "checkpoints") : nullptr;
      if (saved != nullptr && saved->is_object() && !saved->empty()) {
        members.emplace_back(key, run_without_checkpoints(value));
        checkpoints = *saved;
      } else {
        members.emplace_back(key, value);
      }
    }
  }
  Value record = Value::object();
  record["version"] = SAVE_VERSION;
  record["state"] = std::move(state);
  Value wrapped = Value::object();
  wrapped["achieved_milestones"] = achieved_milestones;
  record["achieved_milestones"] = milestones_of(wrapped);
  record["run_checkpoints"] = std::move(checkpoints);
  return record;
}

// ============================================================================
// load_save
// ============================================================================

void GameSaveCodec::apply_action_director_migration(Value& state, const Value& fix) {
  if (!fix.is_object() || fix.empty()) return;
  if (const Value* node = find(fix, "current_node_id")) {
    state["current_node_id"] = node->is_string() ? node->get<std::string>() : number_text(*node);
  }
  if (const Value* cursor = find(fix, "story_cursor"); cursor != nullptr && is_number(*cursor)) {
    state["story_cursor"] = round_to_int(as_float(*cursor));
  }
  if (const Value* log = find(fix, "migration_log")) {
    ensure_array(state, "migration_log").push_back(*log);
  }
}

namespace {

// Integers and reals are one kind: counts turn into reals and back in play.
enum class Kind { Null, Boolean, Number, Text, List, Dict };

Kind kind_of(const Value& v) {
  if (v.is_boolean()) return Kind::Boolean;
  if (v.is_number()) return Kind::Number;
  if (v.is_string()) return Kind::Text;
  if (v.is_array()) return Kind::List;
  if (v.is_object()) return Kind::Dict;
  return Kind::Null;
}

// Money is whole 文 and never below nothing.
struct WholeCount {
  const char* section;
  const char* key;
};
constexpr WholeCount WHOLE_NON_NEGATIVE[] = {{"market", "silver_wen"}, {"market", "unpaid_silver"}};

}  // namespace

void GameSaveCodec::repair_kinds(Value& loaded, const Value& fresh) {
  if (!loaded.is_object() || !fresh.is_object()) return;
  for (const auto& [key, want] : fresh.items()) {
    Value* got = find(loaded, key);
    if (got == nullptr || want.is_null()) continue;  // missing: the section's own defaults
    if (want.is_boolean() && got->is_number()) {
      *got = as_float(*got) != 0.0;  // older saves kept switches as 0 and 1
    } else if (kind_of(*got) != kind_of(want)) {
      *got = want;
    } else if (want.is_object() && !want.empty()) {
      repair_kinds(*got, want);
    }
  }
  for (const WholeCount& count : WHOLE_NON_NEGATIVE) {
    Value* section = find(loaded, count.section);
    Value* value = section != nullptr && section->is_object() ? find(*section, count.key) : nullptr;
    if (value == nullptr || (is_whole(*value) && as_float(*value) >= 0)) continue;
    const Value* fallback = find(dict_ref(fresh, count.section), count.key);
    *value = fallback != nullptr && is_whole(*fallback) && as_float(*fallback) >= 0 ? *fallback : Value(0);
  }
}

namespace {

// Seeds and generator states are bit patterns, not counts.
bool holds_bit_pattern(const std::string& key) {
  return ends_with(key, "seed") || ends_with(key, "rng_state");
}

// One number pulled back within the limit; written only when it moves, so a
// loaded game's numbers (all within it) cost a look each.
void clamp_number(Value& value) {
  constexpr int64_t LIMIT = GameSaveCodec::LOADED_NUMBER_LIMIT;
  switch (value.type()) {
    case Value::value_t::number_unsigned:
      if (value.get<uint64_t>() > static_cast<uint64_t>(LIMIT)) value = LIMIT;
      return;
    case Value::value_t::number_integer: {
      const int64_t x = value.get<int64_t>();
      if (x > LIMIT || x < -LIMIT) value = std::clamp(x, -LIMIT, LIMIT);
      return;
    }
    case Value::value_t::number_float: {
      const double x = value.get<double>();
      const double limit = static_cast<double>(LIMIT);
      if (std::isnan(x)) {
        value = 0;
      } else if (x > limit || x < -limit) {
        value = x > 0 ? LIMIT : -LIMIT;
      }
      return;
    }
    default:
      return;
  }
}

// The walk of a loaded state: every number clamped (but bit patterns), and,
// with `cut`, every list past MAX_LOADED_LIST_LENGTH cut to its first entries.
// The member vectors are walked themselves: the library's iterators cost more
// than the looks.
void clamp_and_cut(Value& value, bool cut) {
  if (value.is_object()) {
    for (auto& [key, child] : value.get_ref<Value::object_t&>()) {
      if (child.is_number()) {
        if (!holds_bit_pattern(key)) clamp_number(child);
      } else if (child.is_object() || child.is_array()) {
        clamp_and_cut(child, cut);
      }
    }
  } else if (value.is_array()) {
    auto& items = value.get_ref<Value::array_t&>();
    if (cut && items.size() > GameSaveCodec::MAX_LOADED_LIST_LENGTH)
      items.erase(items.begin() + GameSaveCodec::MAX_LOADED_LIST_LENGTH, items.end());
    for (Value& item : items) {
      if (item.is_number()) {
        clamp_number(item);
      } else if (item.is_object() || item.is_array()) {
        clamp_and_cut(item, cut);
      }
    }
  } else {
    clamp_number(value);
  }
}

}  // namespace

void GameSaveCodec::clamp_loaded_numbers(Value& value) { clamp_and_cut(value, false); }

namespace {

// The logs the game keeps oldest first, with their caps: a loaded one keeps
// its newest entries.
struct BoundedLog {
  const char* key;
  int64_t limit;
};
constexpr BoundedLog LOADED_LOGS[] = {
    {"event_log", StoryLogAppliers::EVENT_LOG_LIMIT},
    {"action_log", StoryLogAppliers::ACTION_LOG_LIMIT},
    {"reputation_events", CommonEffectAppliers::REPUTATION_EVENT_LIMIT},
    {"recent_milestone_gossip", StoryLogAppliers::MILESTONE_GOSSIP_LIMIT},
    {"narration_log", CommonEffectAppliers::NARRATION_LOG_LIMIT},
};

void bound_logs(Value& state) {
  if (!state.is_object()) return;
  for (const BoundedLog& log : LOADED_LOGS) {
    Value* list = find(state, log.key);
    if (list == nullptr || !list->is_array() || static_cast<int64_t>(list->size()) <= log.limit) continue;
    auto& items = list->get_ref<Value::array_t&>();
    items.erase(items.begin(), items.end() - log.limit);
  }
}

// The logs of the state and of its stored checkpoints, cut to their caps.
void bound_all_logs(Value& state) {
  bound_logs(state);
  if (Value* run = find(state, "run_state"); run != nullptr && run->is_object()) {
    if (Value* saved = find(*run, "checkpoints"); saved != nullptr && saved->is_object()) {
      for (auto& [id, checkpoint] : saved->items()) {
        if (Value* copy = find(checkpoint, "state")) bound_logs(*copy);
      }
    }
  }
}

// Lists only: the numbers are another walk's.
void cut_lists(Value& value) {
  if (value.is_array()) {
    auto& items = value.get_ref<Value::array_t&>();
    if (items.size() > GameSaveCodec::MAX_LOADED_LIST_LENGTH)
      items.erase(items.begin() + GameSaveCodec::MAX_LOADED_LIST_LENGTH, items.end());
    for (Value& item : items)
      if (item.is_object() || item.is_array()) cut_lists(item);
  } else if (value.is_object()) {
    for (auto& [key, child] : value.get_ref<Value::object_t&>())
      if (child.is_object() || child.is_array()) cut_lists(child);
  }
}

}  // namespace

void GameSaveCodec::bound_loaded_lists(Value& state) {
  bound_all_logs(state);
  cut_lists(state);
}

const std::vector<std::string>& GameSaveCodec::session_stamp_keys() {
  static const std::vector<std::string> keys = {"playtime_seconds", "updated_at"};
  return keys;
}

namespace {

void drop_session_stamps(Value& state) {
  if (!state.is_object()) return;
  for (const std::string& key : GameSaveCodec::session_stamp_keys()) state.erase(key);
}

}  // namespace

namespace {

// The state a record resumes with, from its state and its stored checkpoints
// (null: none), each already the loader's own.
Value resumed_state(const ISaveCodecHub& hub, Value state, Value checkpoints, int64_t version,
                    const GameModules* modules, const GameSaveCodec::UpgradeOptions& options) {
  drop_session_stamps(state);
  if (checkpoints.is_object() && !checkpoints.empty()) {
    if (!is_dict(state, "run_state")) state["run_state"] = Value::object();
    state["run_state"]["checkpoints"] = std::move(checkpoints);
  }
  // Checkpoints taken after an earlier load of an older build may hold them.
  if (Value* run = find(state, "run_state"); run != nullptr && run->is_object()) {
    if (Value* saved = find(*run, "checkpoints"); saved != nullptr && saved->is_object()) {
      for (Value& checkpoint : *saved) {
        if (Value* copy = find(checkpoint, "state")) drop_session_stamps(*copy);
      }
    }
  }
  // Logs first (they keep their newest entries), then one walk clamps the
  // numbers and cuts the other lists: the same as clamp_loaded_numbers and
  // bound_loaded_lists in turn, which neither lengthens nor renumbers the other.
  bound_all_logs(state);
  clamp_and_cut(state, true);
  GameSaveCodec::upgrade_state(state, version, modules, options);
  // Against a whole new game: what the set-up adds after the builder
  // (population, threat, the long-form phase, the interruption stack, ...)
  // has its kinds too.
  Value fresh = hub.new_game_state();
  if (modules != nullptr) Chapter1InitialState::complete_new_game(fresh, *modules);
  GameSaveCodec::repair_kinds(state, fresh);
  GameSaveCodec::ensure_loaded_state_defaults(state, hub, modules, version);
  return state;
}

// The record's stored checkpoints, when there are any to put back.
const Value* stored_checkpoints(const Value& save) {
  const Value* checkpoints = find(save, "run_checkpoints");
  return checkpoints != nullptr && checkpoints->is_object() && !checkpoints->empty() ? checkpoints : nullptr;
}

}  // namespace

Value GameSaveCodec::loaded_state(const ISaveCodecHub& hub, const Value& save, const GameModules* modules,
                                  const UpgradeOptions& options) {
  const Value* checkpoints = stored_checkpoints(save);
  return resumed_state(hub, deep_copy(dict_ref(save, "state")), checkpoints ? *checkpoints : Value(),
                       save_version_of(save), modules, options);
}

Value GameSaveCodec::load_save(ISaveCodecHub& hub, const Value& save, Value* achieved_milestones) {
  return load_record(hub, save, nullptr, achieved_milestones);
}

Value GameSaveCodec::load_save(ISaveCodecHub& hub, Value&& save, Value* achieved_milestones) {
  return load_record(hub, save, &save, achieved_milestones);
}

Value GameSaveCodec::load_record(ISaveCodecHub& hub, const Value& save_in, Value* owned,
                                 Value* achieved_milestones) {
  hub.wrote_all();
  static const Value no_record = Value::object();
  const Value& save = save_in.is_object() ? save_in : no_record;
  const Outcome outcome = judge(save);
  const Value milestones = milestones_of(save);
  if (outcome == Outcome::RefusedVersion || outcome == Outcome::RefusedContent)
    return outcome_result(outcome);
  if (achieved_milestones != nullptr && !milestones.empty()) *achieved_milestones = milestones;
  if (outcome == Outcome::Reset) return outcome_result(outcome);

  // The game must fit its save file once loaded, or every save would fail:
  // an upgrade that outgrows it leaves the people of old texts unnamed, and
  // what still does not fit is refused (the session keeps the file).
  // A record handed over gives up its state and checkpoints, unless an
  // upgrade may have to run again (below), which needs them as they were.
  const int64_t version = save_version_of(save);
  Value state;
  if (owned != nullptr && owned == &save && version >= static_cast<int64_t>(SaveVersion::OwnMemberIds)) {
    Value checkpoints = stored_checkpoints(*owned) ? std::move((*owned)["run_checkpoints"]) : Value();
    state = resumed_state(hub, std::move((*owned)["state"]), std::move(checkpoints), version,
                          &hub.module_slots(), {});
  } else {
    state = loaded_state(hub, save, &hub.module_slots());
  }
  bool names_kept = false;
  if (!fits_record(state, milestones)) {
    if (version < static_cast<int64_t>(SaveVersion::OwnMemberIds)) {
      state = Value();  // one loaded state in memory at a time
      state = loaded_state(hub, save, &hub.module_slots(), UpgradeOptions{false});
      names_kept = true;
    }
    if (!fits_record(state, milestones)) return outcome_result(Outcome::RefusedSize);
  }
  // Still to join as its module arrives: the action director's story fix.
  hub.resume_loaded_state(std::move(state));
  Value loaded = outcome_result(outcome);
  if (names_kept) loaded["notice"] = NOTICE_NAMES_KEPT;
  return loaded;
}

namespace {

// At least as many bytes as compact_json(v) prints, found without printing:
// a text takes at most 6 bytes for each of its own (a control byte as
// \u00XX; a bad byte becomes the 3 of U+FFFD), a number at most 32.
int64_t printed_bytes_at_most(const Value& v) {
  switch (v.type()) {
    case Value::value_t::object: {
      const auto& members = v.get_ref<const Value::object_t&>();
      int64_t bytes = 2 + static_cast<int64_t>(members.size());
      for (const auto& [key, member] : members)
        bytes += 2 + 6 * static_cast<int64_t>(key.size()) + printed_bytes_at_most(member);
      return bytes;
    }
    case Value::value_t::array: {
      const auto& items = v.get_ref<const Value::array_t&>();
      int64_t bytes = 2 + static_cast<int64_t>(items.size());
      for (const Value& item : items) bytes += printed_bytes_at_most(item);
      return bytes;
    }
    case Value::value_t::string:
      return 2 + 6 * static_cast<int64_t>(v.get_ref<const std::string&>().size());
    case Value::value_t::binary:
    case Value::value_t::discarded:
      return static_cast<int64_t>(compact_json(v).size());
    default:
      return 32;
  }
}

// record_bytes within MAX_RECORD_BYTES. The bound is tried first: a game far
// below the cap (every played one) is never printed to learn that it fits.
bool fits_record(const Value& state, const Value& milestones) {
  int64_t bound = 2 + printed_bytes_at_most(milestones) + 256;
  if (state.is_object()) {
    for (const auto& [key, member] : state.get_ref<const Value::object_t&>()) {
      if (is_release_key(key)) continue;
      bound += 2 + 6 * static_cast<int64_t>(key.size()) + 2 + printed_bytes_at_most(member);
      if (bound > GameSaveCodec::MAX_RECORD_BYTES) break;
    }
  }
  if (bound <= GameSaveCodec::MAX_RECORD_BYTES) return true;
  return GameSaveCodec::record_bytes(state, milestones) <= GameSaveCodec::MAX_RECORD_BYTES;
}

}  // namespace

int64_t GameSaveCodec::record_bytes(const Value& state, const Value& milestones) {
  // Member by member, as to_save copies them: no second copy of the state.
  int64_t bytes = 2;
  try {
    if (state.is_object()) {
      for (const auto& [key, member] : state.items()) {
        if (is_release_key(key)) continue;
        bytes += static_cast<int64_t>(compact_json(Value(key)).size() + compact_json(member).size()) + 2;
      }
    }
    bytes += static_cast<int64_t>(compact_json(milestones).size());
  } catch (...) {
    return 0;  // what cannot be printed is the writer's to refuse
  }
  // The record's own members: version, checksum, the session's stamps.
  return bytes + 256;
}

// ============================================================================
// The defaults pass
// ============================================================================

namespace {

// A module section: missing -> the module's initial state; present -> its
// defaults. Without the module the section is left as it is.
void module_section(Value& state, const char* key, const GameModule* module) {
  if (module == nullptr) return;
  if (is_dict(state, key)) {
    state[key] = module->ensure_state_defaults(state[key], state);
  } else {
    state[key] = module->initial_state();
  }
}

// A module section its module rebuilds from the whole state in every case (a
// missing one as an empty one), so old saves go through its migration.
// True when the section came out other than it went in.
bool rebuilt_section(Value& state, const char* key, const GameModule* module) {
  if (module == nullptr) return false;
  bool moved = false;
  if (!is_dict(state, key)) {
    state[key] = Value::object();
    moved = true;
  }
  Value rebuilt = module->ensure_state_defaults(state[key], state);
  if (!moved && identical_values(rebuilt, state[key])) return false;
  state[key] = std::move(rebuilt);
  return true;
}

// The run record, as module_section makes it, but for its stored checkpoints
// (a whole game each), which wait outside while the rest is completed: the
// run's defaults only ask that they be a map, and a map they stay.
void run_section(Value& state, const GameModule* module) {
  if (module == nullptr) return;
  Value* run = find(state, "run_state");
  if (run == nullptr || !run->is_object()) {
    module_section(state, "run_state", module);
    return;
  }
  Value stored = Value::object();
  Value* checkpoints = find(*run, "checkpoints");
  if (checkpoints != nullptr && checkpoints->is_object()) stored.swap(*checkpoints);
  Value completed = module->ensure_state_defaults(*run, state);
  Value* back = find(completed, "checkpoints");
  if (back == nullptr || !back->is_object() || !back->empty()) {
    // A run module that does more with an empty map gets them as they were.
    if (checkpoints != nullptr) checkpoints->swap(stored);
    module_section(state, "run_state", module);
    return;
  }
  back->swap(stored);
  state["run_state"] = std::move(completed);
}

// A module section the pass only creates when missing.
void module_section_if_missing(Value& state, const char* key, const GameModule* module) {
  if (module != nullptr && !is_dict(state, key)) state[key] = module->initial_state();
}

void default_if_missing_dict(Value& state, const char* key, Value def) {
  if (!is_dict(state, key)) state[key] = std::move(def);
}

void default_if_missing_list(Value& state, const char* key) {
  if (!is_list(state, key)) state[key] = Value::array();
}

void default_if_absent(Value& state, const char* key, Value def) {
  if (!has(state, key)) state[key] = std::move(def);
}

void sync_clock_mirrors(Value& state, const ISaveCodecHub& hub) {
  Value stored = get_value(state, "calendar_clock");
  if (!stored.is_object()) {
    // A state that lost its clock record still names its day in the mirrors;
    // starting it over at day 1 would throw the days played away.
    stored = Value{{"absolute_day", std::max<int64_t>(1, get_int(state, "day", 1))},
                   {"shichen", get_int(state, "hours_passed", 0)}};
  }
  const Value clock = hub.clock_rules().ensure_clock_defaults(stored);
  state["calendar_clock"] = clock;
  state["day"] = get_int(clock, "absolute_day", 1);
  state["hours_passed"] = get_int(clock, "shichen", 0);
  state["day_phase"] = hub.clock_rules().phase_for_shichen(get_int(clock, "shichen", 0));
}

void ensure_feature_progress(Value& state, const ISaveCodecHub& hub) {
  Value progress =
      is_dict(state, "feature_progress") ? deep_copy(state["feature_progress"]) : Value::object();
  for (const auto& id : legacy_release_feature_ids()) progress.erase(id);
  const Value& versions = dict_ref(hub.config().release_config, "content_version");
  for (const auto& id : release_feature_ids()) {
    Value record = is_dict(progress, id) ? deep_copy(progress[id]) : Value::object();
    if (!has(record, "intro_claimed")) record["intro_claimed"] = false;
    if (!is_dict(record, "runtime")) record["runtime"] = Value::object();
    const int64_t configured = std::max<int64_t>(1, get_int(versions, id, 0));
    record["content_version"] = std::max<int64_t>(get_int(record, "content_version", 0), configured);
    progress[id] = std::move(record);
  }
  state["feature_progress"] = std::move(progress);
  if (Value* manor = find(state, "manor"); manor != nullptr && manor->is_object())
    manor->erase("challenge_raid");
}

// The context the pass applies effects through: the same catalog play uses
// (without it the food value of every item reads 0 and legacy item aliases are
// not resolved).
EffectApplyContext loading_context(Value& state, const ISaveCodecHub& hub, const GameModules& mods) {
  EffectApplyContext ctx(state);
  ctx.balance = &hub.config().balance;
  ctx.item_catalog = &hub.config().item_catalog;
  ctx.roster_config = &hub.config().roster_config;
  if (mods.storage) {
    const IStorageSystem* storage = mods.storage.get();
    ctx.hooks.storage_overload_snapshot = [storage](const Value& s) {
      return storage->storage_overload_snapshot(s);
    };
  }
  return ctx;
}

Value default_guide_state() {
  return Value{{"guide_id", "chapter1_first_session"},
               {"current_step", 0},
               {"completed", false},
               {"skipped", false},
               {"rewatch", false}};
}

}  // namespace

void GameSaveCodec::rebuild_story_sections(EffectApplyContext& ctx, const GameModules& mods) {
  rebuild_story_sections(ctx, mods, false);
}

void GameSaveCodec::rebuild_story_sections(EffectApplyContext& ctx, const GameModules& mods, bool live) {
  Value& state = ctx.state;
  const auto* quests = dynamic_cast<const IChapter1QuestSystem*>(mods.quest.get());
  // Quests, mainline, evidence, in this order (quests twice), rebuilt in every
  // case: a save without a section migrates like one with an empty section
  // (its flags and state say how far the story went). On the live state the
  // quests' section that stands as its rebuild stays where it lies.
  const Value* own = find(state, "quest_state");
  const bool quests_stand = live && quests != nullptr && own != nullptr && own->is_object() &&
                            quests->standing_snapshot(state) == own;
  bool moved = !quests_stand && rebuilt_section(state, "quest_state", mods.quest.get());
  moved = rebuilt_section(state, "mainline_flow", mods.mainline.get()) || moved;
  moved = rebuilt_section(state, "gameplay_evidence", mods.evidence.get()) || moved;
  // With nothing moved the second pass reads the state the first read, and
  // gives what it gave.
  if (moved) rebuilt_section(state, "quest_state", mods.quest.get());
  // Completed quests' flags and unlocks hold even when an older save lacks them.
  if (quests != nullptr) {
    const Value completed = get_array(dict_ref(state, "quest_state"), "completed_ids");
    const Value flags = quests->flags_for_completed(completed);
    if (!flags.empty()) StoryLogAppliers::apply_set_flag(ctx, flags);
    const Value unlocks = quests->unlocks_for_completed(completed);
    if (!unlocks.empty()) StoryLogAppliers::apply_unlock(ctx, unlocks);
  }
}

void GameSaveCodec::rebuild_story_sections(Value& state, const ISaveCodecHub& hub) {
  EffectApplyContext ctx = loading_context(state, hub, hub.module_slots());
  rebuild_story_sections(ctx, hub.module_slots());
}

void GameSaveCodec::rebuild_live_story_sections(Value& state, const ISaveCodecHub& hub) {
  EffectApplyContext ctx = loading_context(state, hub, hub.module_slots());
  rebuild_story_sections(ctx, hub.module_slots(), true);
}

void GameSaveCodec::ensure_loaded_state_defaults(Value& state, const ISaveCodecHub& hub, const GameModules* m,
                                                 int64_t loading_version) {
  (void)loading_version;  // read by the roster's upgrade (upgrade_state), not by the rows below
  if (!state.is_object()) state = Value::object();
  const GameModules empty_modules_guard{};
  const GameModules& mods = m != nullptr ? *m : empty_modules_guard;
  EffectApplyContext ctx = loading_context(state, hub, mods);

  // 1-4: keys of older shapes.
  if (const Value* trust = find(state, "family_trust")) {
    Value affections = is_dict(state, "npc_affections") ? state["npc_affections"] : Value::object();
    if (is_whole(*trust)) affections["vuz"] = as_int(*trust);
    state.erase("family_trust");
    if (!affections.empty()) state["npc_affections"] = std::move(affections);
  }
  if (Value* threat = find(state, "threat"); threat != nullptr && threat->is_object())
    threat->erase("family_strain");
  ensure_feature_progress(state, hub);
  if (Value* ads = find(state, "rewarded_ad_state"); ads != nullptr && ads->is_object()) {
    const Value used = get_value(*ads, "run_rewind_once_used", false);
    (*ads)["run_rewind_once_used"] =
        used.is_boolean() ? used.get<bool>() : (is_number(used) && as_float(used) != 0.0);
    if (!is_list(*ads, "processed_transactions")) (*ads)["processed_transactions"] = Value::array();
  } else {
    state["rewarded_ad_state"] =
        Value{{"run_rewind_once_used", false}, {"processed_transactions", Value::array()}};
  }

  // 5-8: profile, labour cap, clock, rolls.
  default_if_absent(state, "build_profile", hub.config().build_profile);
  const int64_t balance_labor_max = get_int(dict_ref(hub.config().balance, "initial_state"), "labor_max", 0);
  if (balance_labor_max > 0 && has(state, "labor_max") &&
      get_int(state, "labor_max", 0) < balance_labor_max) {
    state["labor_max"] = balance_labor_max;
  }
  sync_clock_mirrors(state, hub);
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  if (!is_dict(state, "random_state")) {
    state["random_state"] = Value{{"seed", hub.legacy_material_seed(state)},
                                  {"generated_cursor", 0},
                                  {"remaining_rolls", Value::array()}};
  }

  // 9-24: module sections.
  if (mods.market) {
    if (is_dict(state, "market")) {
      if (!has(state["market"], "material_seed"))
        state["market"]["material_seed"] = hub.legacy_material_seed(state);
      state["market"] = mods.market->ensure_state_defaults(state["market"], state);
    } else {
      state["market"] = mods.market->initial_state();
    }
  } else if (Value* market = find(state, "market"); market != nullptr && market->is_object()) {
    if (!has(*market, "material_seed")) (*market)["material_seed"] = hub.legacy_material_seed(state);
  }
  module_section(state, "resource_economy", mods.resource_economy.get());
  module_section_if_missing(state, "manor", mods.manor.get());
  module_section(state, "farm", mods.farm.get());
  module_section_if_missing(state, "tech_tree", mods.tech.get());
  if (mods.storage) {
    if (is_dict(state, "storage")) {
      mods.storage->apply_section_change(state, Value::object());
    } else {
      state["storage"] = mods.storage->initial_state();
    }
  }
  module_section(state, "cooking", mods.cooking.get());
  rebuilt_section(state, "hunting", mods.hunting.get());
  module_section(state, "xinhuo", mods.xinhuo.get());
  default_if_missing_dict(state, "xinhuo_buffs", Value::object());
  module_section_if_missing(state, "explore", mods.explore.get());
  module_section_if_missing(state, "workshop", mods.workshop.get());
  module_section(state, "squad", mods.squad.get());
  module_section(state, "roster", mods.roster.get());
  module_section(state, "trade", mods.trade.get());
  if (const auto* pawn = dynamic_cast<const IPawnSystem*>(mods.pawn.get())) {
    // Loading reconciles the legacy initial holdings once.
    state["pawn"] =
        is_dict(state, "pawn") ? pawn->ensure_state_defaults(state["pawn"], true) : pawn->initial_state();
  } else {
    module_section(state, "pawn", mods.pawn.get());
  }

  // 25-32: guides, inventory, weather, household scalars.
  default_if_missing_dict(state, "guide_state", default_guide_state());
  default_if_missing_dict(state, "system_guide_state", Value{{"seen", Value::object()}});
  default_if_missing_dict(state, "inventory", Value::object());
  state["inventory"] = CommonEffectAppliers::normalize_inventory(ctx, state["inventory"]);
  if (mods.weather) {
    default_if_absent(state, "weather", mods.weather->weather_key_for_day(day));
    default_if_absent(state, "weather_forecast", mods.weather->initial_forecast(day));
    if (!is_list(state, "weather_tags")) {
      const Value hooks = mods.weather->story_hooks_for_weather(get_string(state, "weather"));
      state["weather_tags"] = hooks.is_array() ? hooks : Value::array();
      state["weather_tag"] = !state["weather_tags"].empty() && state["weather_tags"][0].is_string()
                                 ? state["weather_tags"][0]
                                 : Value("");
    }
  }
  default_if_absent(state, "satiety",
                    get_int(dict_ref(hub.config().balance, "survival"), "satiety_initial", 45));
  default_if_absent(state, "water", 0);

  // 33-35: live water, rebirth records, labour.
  CommonEffectAppliers::refresh_live_water(ctx);
  if (mods.household_health) mods.household_health->ensure_state_defaults(state);
  default_if_absent(state, "rebirth_count", 0);
  default_if_missing_list(state, "rebirth_memories");
  default_if_missing_list(state, "rebirth_history");
  const int64_t labor_max = get_int(state, "labor_max", 100);
  state["labor"] = std::clamp<int64_t>(get_int(state, "labor", 0), 0, std::max<int64_t>(0, labor_max));

  // 36-42: story bookkeeping.
  default_if_absent(state, "current_node_id", "wake");
  default_if_absent(state, "story_chapter_id", "chapter1");
  default_if_absent(state, "story_ending_type", "");
  for (const char* key : {"read_story_script_ids", "read_story_node_ids", "skipped_story_script_ids",
                          "skipped_story_node_ids", "story_chronicle_entries"}) {
    default_if_missing_list(state, key);
  }
  default_if_missing_dict(state, "pending_story_summary", Value::object());
  default_if_absent(state, "selected_story_choice_id", "");
  default_if_missing_dict(state, "story_branch_choices", Value::object());
  module_section(state, "side_story_state", mods.story.get());
  default_if_missing_dict(state, "cinematic_state", Value::object());

  // 43-47: run, ventures, calendar, period, long-form sections.
  run_section(state, mods.run_lifecycle.get());
  module_section(state, "ventures", mods.venture.get());
  module_section(state, "calendar", mods.calendar.get());
  sync_clock_mirrors(state, hub);
  if (mods.calendar && is_dict(state, "calendar")) mods.calendar->sync_clock_mirror(state);
  default_if_missing_dict(state, "period_result", Value::object());
  if (mods.longform) {
    const Value defaults = mods.longform->ensure_state_defaults(Value::object(), state);
    for (const char* key : {"economy", "population", "threat", "chapter1_phase"}) {
      if (!is_dict(state, key) && is_dict(defaults, key)) state[key] = defaults[key];
    }
  }

  // 48: the first hour already played.
  const Value& flags = dict_ref(state, "story_flags");
  if (get_bool(flags, "chapter1_first_hour_complete", false)) {
    const bool start_absent = !has(state, "longform_start_day");
    if (start_absent) state["longform_start_day"] = day;
    if (mods.longform) {
      if (start_absent) state["chapter1_phase"] = mods.longform->reconcile_longform_start(state);
      const bool month_mode =
          get_bool(dict_ref(state, "story_flags"), TimeProgressionSystem::MONTH_MODE_FLAG);
      const Value* summary = find(dict_ref(state, "chapter1_phase"), "latest_summary");
      const bool summary_empty = summary == nullptr || summary->is_null() ||
                                 (summary->is_object() && summary->empty()) ||
                                 (summary->is_string() && summary->get<std::string>().empty());
      if (!month_mode || summary_empty) {
        mods.longform->write_first_hour_final_summary(state);
        ensure_dict(state, "story_flags")[TimeProgressionSystem::MONTH_MODE_FLAG] = true;
      }
    }
  }

  // 49: quests, mainline, evidence.
  rebuild_story_sections(ctx, mods);

  // 50: derived values.
  CommonEffectAppliers::refresh_storage_overload_state(ctx);
  CommonEffectAppliers::refresh_live_food_days(ctx);
  CommonEffectAppliers::refresh_live_water(ctx);
}

}  // namespace tv
