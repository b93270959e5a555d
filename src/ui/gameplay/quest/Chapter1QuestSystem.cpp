/*
 * Turns the quest catalogue and the game state into the `quest_state` section, and finished quests
 * into effects such as flags, unlocks and rewards. A build runs from load_lists, which repairs the
 * stored ids and replays the action log, through select, which chooses the open quests, to
 * build_section, which writes the entries. After a command, observe_command records evidence and
 * completes at most two quests; reconcile_state works without a command and completes at most one;
 * both hand over to update_effects. The state is read as const, so changes leave as returned
 * records. `_kept`, set by keep_objectives, lets passes over the live state skip rebuilds.
 */
#include "ui/gameplay/quest/Chapter1QuestSystem.h"

// Sections: HANDLED and texts; schema; small helpers (completion, activation,
// gate reason); building the section and quest entries; protocol (preview,
// settle, ensure_state_defaults); evidence passes (observe, reconcile); update
// effects and rewards; queries.

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

using namespace kit;

// None takes a roll or costs time; marking the new ones seen is never refused.
const CommandTable<Chapter1QuestSystem>& Chapter1QuestSystem::command_table() {
  // The rows share build_side and preview_side, which branch on the command's `type`. A new row
  // therefore needs a branch in both: an unknown type would fall through to "mark seen" in
  // build_side and to the tracking text in preview_side, which also looks up a `quest_id`.
  static const CommandTable<Chapter1QuestSystem> table{
      {"quest.accept_side", &Chapter1QuestSystem::check_accept, &Chapter1QuestSystem::build_side,
       &Chapter1QuestSystem::preview_side},
      {"quest.track_side", &Chapter1QuestSystem::check_track, &Chapter1QuestSystem::build_side,
       &Chapter1QuestSystem::preview_side},
      {"quest.untrack_side", &Chapter1QuestSystem::check_untrack, &Chapter1QuestSystem::build_side,
       &Chapter1QuestSystem::preview_side},
      {"quest.mark_available_seen", nullptr, &Chapter1QuestSystem::build_side,
       &Chapter1QuestSystem::preview_side},
  };
  return table;
}

namespace {

// The keys validate_config accepts on a quest. A key outside this list is reported in the log and
// otherwise left as it is, so a field newly read by the code belongs here too, or each quest using
// it logs an error at start.
const std::vector<std::string> ALLOWED_QUEST_FIELDS = {"id",
                                                       "type",
                                                       "scope",
                                                       "infer_from_state",
                                                       "title",
                                                       "description",
                                                       "requires",
                                                       "objectives",
                                                       "completion_flags",
                                                       "unlocks",
                                                       "npc_change",
                                                       "resource_change",
                                                       "currency_change",
                                                       "inventory_change",
                                                       "inventory_ensure_min",
                                                       "farm_change",
                                                       "storage_change",
                                                       "manor_change",
                                                       "chapter1_longform_change",
                                                       "chapter1_longform_delta",
                                                       "active_when",
                                                       "cta",
                                                       "cta_by_objective",
                                                       "chain_id",
                                                       "chain_order",
                                                       "story_progress_ids",
                                                       "story_intro_id",
                                                       "story_complete_id",
                                                       "source_npc",
                                                       "source_system",
                                                       "recommended_day",
                                                       "expires_day",
                                                       "rewards_preview",
                                                       "world_changes",
                                                       "linked_content"};

// The same check for the members of `objectives`. It looks at an objective's own keys and does not
// descend into nested values such as `match`, `state_match` or `items`.
const std::vector<std::string> ALLOWED_OBJECTIVE_FIELDS = {"id",
                                                           "type",
                                                           "text",
                                                           "flag",
                                                           "item_id",
                                                           "amount",
                                                           "resource",
                                                           "plot_id",
                                                           "match_command_plot",
                                                           "match",
                                                           "building_id",
                                                           "level",
                                                           "field",
                                                           "group",
                                                           "day",
                                                           "count",
                                                           "value",
                                                           "venture_id",
                                                           "stage",
                                                           "command_type",
                                                           "match_any",
                                                           "after_objective",
                                                           "state_match",
                                                           "prepared",
                                                           "settled",
                                                           "aftermath_pending",
                                                           "deployment_ready",
                                                           "raid_count_at_least",
                                                           "wave_count_at_least",
                                                           "player_decision_count_at_least",
                                                           "node_id",
                                                           "recipe_id",
                                                           "crop_id",
                                                           "member_id",
                                                           "order_id",
                                                           "requires_fireseed_calibration",
                                                           "items"};

// Resources a quest's reward names: the wife's relation, under her name as
// the catalogue has it, so it is looked up when a reward is shown.
Value reward_resource_names() {
  // Returned by value, unlike the static tables that follow, so a caller that keeps a pointer to
  // it has to hold the result in a local first, as reward_preview does.
  return Value{{"qingyi_relation", PlayerFacingNames::safe_label("qingyi_relation")}};
}
// The keys double as a filter: reward_preview skips a currency with no name here, although
// update_effects still pays it.
const Value& REWARD_CURRENCY_NAMES() {
  static const Value v = {{"silver_wen", "银钱"}};
  return v;
}
// Filters item rewards in the same way: an item without a row is granted but gets no preview line.
const Value& REWARD_INVENTORY_NAMES() {
  static const Value v = {{"sweet_potato", "红薯"}};
  return v;
}
// Names for the unlock lines of a preview. An unlock id without a row is left out of the preview,
// while update_effects still puts it into the `unlock` list.
const Value& REWARD_UNLOCK_NAMES() {
  static const Value v = {{"accounting_house", "账房"},
                          {"battle_log", "战报"},
                          {"black_wind_main_force", "黑风寨主力线索"},
                          {"captive_labor", "俘虏劳力"},
                          {"cement_workshop", "水泥工坊"},
                          {"clinic_soap_bar", "皂坊医用供给"},
                          {"crop_sweet_potato", "红薯种植"},
                          {"farm", "农田"},
                          {"market", "集市"},
                          {"kitchen_salt_pack", "厨户盐包"},
                          {"labor_queue", "劳力队列"},
                          {"main_quest_black_wind", "黑风寨主线"},
                          {"manor", "庄园营建"},
                          {"manor_defense", "庄园防御"},
                          {"manor_stage_two_defense", "庄园二阶防御"},
                          {"map_wasteland", "后山荒滩"},
                          {"market_second_round", "粮市第二轮"},
                          {"processing_queue", "加工队列"},
                          {"public_support", "村民拥护"},
                          {"reputation", "村望"},
                          {"reputation_ladder", "村望阶梯"},
                          {"role_bai_susu", "白素素"},
                          {"role_niu_mancang", "牛满仓"},
                          {"role_shen_ruoyi", "沈如意"},
                          {"role_suwan", "苏婉"},
                          {"role_tieniu", "铁牛"},
                          {"roster_jobs", "村民岗位"},
                          {"seed_reserve", "种子储备"},
                          {"soil_amendment", "土壤改良"},
                          {"storage", "仓库"},
                          {"storage_preservation", "粮食保鲜"},
                          {"tea_house", "茶馆"},
                          {"trade_orders", "商路订单"},
                          {"warehouse", "大仓"}};
  return v;
}

constexpr const char* SCHEMA_PREFIX = "Chapter1 quest schema: ";
// What a quest's entry reads beside its objectives.
constexpr uint8_t SHOWS_HEAD_COUNT = 1;  // a progress line's head count: the population
// The three masks are separate bits, so one byte in `_shows` holds any mix of them: a quest with a
// head count and a waiting crop has 1 | 4 = 5. A value of 0 lets shown_entries_hold accept an
// entry without recomputing it.
constexpr uint8_t SHOWS_STOCK = 2;       // a call to action short of supplies: the stock and the stove
constexpr uint8_t SHOWS_FIELD = 4;       // a call to action for a waiting crop: the field and the dew
// The story flag of a finished quest is this prefix and its id, so quest `a` has
// `quest_completed_a`. completed_in takes the flag as proof of completion, so with another prefix
// it would no longer recognise flags already set in a saved state.
constexpr const char* COMPLETED_FLAG_PREFIX = "quest_completed_";

// Command texts.
constexpr const char* T_UNTRACK = "暂不追踪";
constexpr const char* B_UNTRACK = "支线仍会保留在纪事中。";
constexpr const char* T_SEEN = "纪事已阅";
constexpr const char* B_SEEN = "新出现的支线已经翻阅。";
constexpr const char* T_ACCEPT = "接下支线";
constexpr const char* T_ACCEPT_NO = "暂不能接取";
constexpr const char* T_TRACK = "追踪支线";
constexpr const char* T_TRACK_NO = "支线尚未接取";
constexpr const char* T_UNKNOWN = "支线无从查起";
constexpr const char* B_UNKNOWN = "这条支线没有写进当前纪事。";
constexpr const char* EMPHASIS_SIDE = "支线";
constexpr const char* T_ACCEPTED = "支线已接下";
// Takes one text: the quest's title, or D_ACCEPTED when the title is empty. B_TRACKED works the
// same way with D_TRACKED.
constexpr const char* B_ACCEPTED = "%s已经写进当前纪事，下一步会直指真实经营页面。";
constexpr const char* D_ACCEPTED = "这桩事";
constexpr const char* T_TRACKED = "开始追踪";
constexpr const char* B_TRACKED = "%s会与主线同时显示在首页。";
constexpr const char* D_TRACKED = "这条支线";
constexpr const char* T_UNTRACKED = "已取消追踪";
constexpr const char* B_UNTRACKED = "支线没有消失，仍可随时在纪事里重新追踪。";
constexpr const char* T_MARKED = "纪事已更新";
constexpr const char* B_MARKED = "支线状态已经写入纪事。";
// Both gate sentences take the quest title first and the reason second; the reason comes from
// gate_reason, built from one of the three texts below. gate_notice uses this one for a matching
// command and GATE_STATE for a step the state already meets.
constexpr const char* GATE_COMMAND = "「%s」%s——这一步今日先不算数，任务开启后再做一次才能计入。";
constexpr const char* GATE_STATE = "「%s」%s——方才这步的成果已记在账上，任务开启后即可交付。";
constexpr const char* GATE_DAY = "第 %d 日开启";
constexpr const char* GATE_QUEST = "先完成「%s」";
constexpr const char* GATE_OTHER = "还未到开启条件";

bool holds(const Value& list, const std::string& id) { return list_has_text(list, id); }
// Ignores an empty id and one already listed, so the first position of an id is kept and adding
// twice is harmless.
void add_unique(Value& list, const std::string& id) {
  if (!id.empty() && !holds(list, id)) list.push_back(id);
}
// A stored list of quest ids, each once, in order.
// Strings are copied straight across: a list read on every pass is rarely anything else.
Value id_set(const Value& v) {
  // Anything but an array yields an empty list. For example ["a", "", "a", "b"] comes out as ["a",
  // "b"].
  Value out = Value::array();
  if (!v.is_array()) return out;
  out.get_ref<Value::array_t&>().reserve(v.size());
  for (const Value& entry : v) {
    if (entry.is_string()) {
      const std::string& id = entry.get_ref<const std::string&>();
      // The same two tests as add_unique, but the stored value itself is appended instead of a new
      // one made from its text.
      if (!id.empty() && !holds(out, id)) out.push_back(entry);
      continue;
    }
    // An entry that is not a string is turned into text first, so it can match a string id listed
    // earlier.
    add_unique(out, text_of(entry));
  }
  return out;
}

// A quest without a `type` counts as a main quest.
bool is_side(const Value& q) { return text_ref(q, "type", "main") == "side"; }

// The member `id` of a table keyed by quest, tried first at `at`: the tables
// built here hold the quests in file order, so a walk in that order finds each
// where the last one ended. `at` counts the members so found in a row from the
// first (each another quest's, so none is `id`); once one is missed it searches.
const Value* member_in_order(const Value& table, const std::string& id, size_t& at) {
  // The largest size_t marks a walk that has been given up. A real position cannot reach it, since
  // positions are compared with the member count before use.
  constexpr size_t SEARCH = static_cast<size_t>(-1);
  if (at != SEARCH && table.is_object()) {
    const auto& members = table.get_ref<const Value::object_t&>();
    if (at < members.size()) {
      const auto& member = *(members.begin() + static_cast<std::ptrdiff_t>(at));
      if (member.first == id) {
        ++at;
        // Found at the expected place, so the next call looks one member further. With members a,
        // b, c and calls for a, b, c, each is found by one comparison and `at` ends at 3.
        return &member.second;
      }
    }
    // One miss ends the walk for good, because the positions of later quests are no longer known.
    // The result stays right for a table in another order or with gaps; it just costs a search per
    // call.
    at = SEARCH;
  }
  return find(table, id);
}

// Reads a loose config value as yes or no: a number other than zero, a text that is not empty and
// a filled array or object are true, null is false. The text "false" is therefore true.
bool truth(const Value& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (is_number(v)) return as_float(v) != 0.0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  return !(v.is_null() || ((v.is_array() || v.is_object()) && v.empty()));
}

// Objects on both sides are merged member by member; any other value, arrays included, replaces
// what was there. Merging {a: {y: 2}} into {a: {x: 1}} gives {a: {x: 1, y: 2}}, while merging {a:
// 5} gives {a: 5}. With two quests merged in turn, the later one wins a conflict.
void merge_into(Value& into, const Value& from) {
  for (auto it = from.begin(); it != from.end(); ++it) {
    if (it.value().is_object() && find(into, it.key()) != nullptr && into[it.key()].is_object()) {
      merge_into(into[it.key()], it.value());
    } else {
      into[it.key()] = it.value();
    }
  }
}

// Adds numbers key by key, a missing key counting as 0, and skips members that are not numbers.
// Rewards of 50 and 30 for the same key become 80.
void sum_into(Value& into, const Value& from) {
  for (auto it = from.begin(); it != from.end(); ++it) {
    if (!is_number(it.value())) continue;
    into[it.key()] = number_value(get_float(into, it.key(), 0.0) + as_float(it.value()));
  }
}

}  // namespace

// What is open right now, as select or pick_main finds it. `main` and `first_open` point into
// `_quests`, which stays fixed after construction, and pick_main sets at most one of the two.
// `first_open_home` has a meaning only when `first_open` is set.
struct Chapter1QuestSystem::Selection {
  Value accepted = Value::array();
  Value failed = Value::array();
  const Value* main = nullptr;        // the mainline's active quest, open and unlocked
  const Value* first_open = nullptr;  // else the first open main quest (home, then village)
  bool first_open_home = true;
  Value active_ids = Value::array();
  Value available_ids = Value::array();
  std::string tracked;
};

// The input of build_section: the remembered part of the section, from which everything else in it
// is derived. It is passed by value so that the build can move its lists out. When
// `states_in_place` is set, the build reads that table and ignores `objective_states`.
struct Chapter1QuestSystem::Lists {
  Value completed = Value::array();
  Value objective_states = Value::object();
  Value accepted = Value::array();
  Value failed = Value::array();
  Value seen = Value::array();
  std::string tracked;
  Value migration_log = Value::array();
  bool normalised = false;  // objective_states already normalised (and replayed)
  // Objective states read where they are instead of `objective_states` (not
  // normalised); they outlive the build.
  const Value* states_in_place = nullptr;
};

// Objective states read where they are stored and copied only on the first
// write: most passes write none.
class Chapter1QuestSystem::StatesView {
 public:
  // Keeps a pointer to the stored table, so that table has to outlive the view and stay unchanged
  // while it is read.
  explicit StatesView(const Value& stored) : _read(&stored) {}
  // Refers to the stored table before the first write and to the private copy after it. A
  // reference taken before a write keeps showing the old table, so ask again after writing.
  const Value& get() const { return _owned ? _own : *_read; }
  Value& write() {
    if (!_owned) {
      // The whole table is copied once; later writes go straight to that copy.
      _own = *_read;
      _owned = true;
    }
    return _own;
  }
  bool written() const { return _owned; }
  // To be called last, since the private copy may be moved out and the view is then no longer fit
  // for reading.
  Value take() { return _owned ? std::move(_own) : *_read; }

 private:
  const Value* _read;
  Value _own;
  bool _owned = false;
};

// --- Construction and schema -----------------------------------------------------

Chapter1QuestSystem::Chapter1QuestSystem(const Value& quest_data, const Value& tech_tree_data) {
  // Schema errors are logged and do not stop the load: the quests are taken over as they are.
  for (const auto& message : validate_config(quest_data)) log::error(std::string(SCHEMA_PREFIX) + message);
  _quests = get_array(quest_data, "quests");
  for (size_t i = 0; i < _quests.size(); ++i) {
    const std::string id = get_string(_quests[i], "id");
    // With two quests of one id, the later one replaces the earlier in the index. A quest without
    // an id gets no place in it and cannot be looked up.
    if (!id.empty()) _index[id] = i;
  }
  // Gathers the ids of nodes that list calibration items. Nodes without an id or with an empty
  // list are passed over.
  const auto collect = [this](const Value& nodes) {
    for (const Value& n : nodes) {
      const Value& items = array_ref(n, "fireseed_calibration_items");
      const std::string id = get_string(n, "id");
      if (!items.empty() && !id.empty()) _fireseed_ids.push_back(id);
    }
  };
  collect(array_ref(tech_tree_data, "nodes"));  // the hub appends the cooking nodes
  // The id list is handed over at construction, so the collecting above has to come first.
  _evaluator = std::make_unique<QuestObjectiveEvaluator>(_fireseed_ids);
  // True as soon as one quest id holds a dot. Normalising can read such an id as a key of an old
  // save, so objective states are then normalised once more before a build.
  for (const auto& [id, index] : _index) _dotted_ids = _dotted_ids || id.find('.') != std::string::npos;
  for (size_t i = 0; i < _quests.size(); ++i) {
    // Just side quests with a positive `expires_day` can run out; 0 or a missing value means no
    // last day. Keeping their positions spares the expiry loops a walk over the full catalogue.
    if (is_side(_quests[i]) && get_int(_quests[i], "expires_day", 0) > 0) _expiring.push_back(i);
  }
  _ids.assign(_quests.size(), std::string());
  _completed_flags.assign(_quests.size(), std::string());
  for (size_t i = 0; i < _quests.size(); ++i) {
    std::string id = get_string(_quests[i], "id");
    // Leaves the name empty for a quest with no id and for an earlier duplicate. If quests 0 and 3
    // share an id, `_index` points at 3 and `_ids[0]` stays empty, so loops that skip empty ids
    // treat the pair as one quest, the one quest() returns.
    if (id.empty() || _index.at(id) != i) continue;
    // Put together once here, so completed_at can look the flag up without building a string for
    // each quest in each pass.
    _completed_flags[i] = COMPLETED_FLAG_PREFIX + id;
    _ids[i] = std::move(id);
  }
  _shows.assign(_quests.size(), 0);
  // Works out for each quest which parts of the state its entry reads, and which days, flags and
  // ventures can open or close it. The caches depend on these lists: a new condition in
  // active_when_holds, or a new state read in entry_cta, has to be added here, or a stored section
  // could be taken for current after that value moved.
  for (size_t i = 0; i < _quests.size(); ++i) {
    const Value& q = _quests[i];
    for (const Value& o : array_ref(q, "objectives"))
      if (get_string(o, "type") == "population_at_least") _shows[i] |= SHOWS_HEAD_COUNT;
    const auto cta_reads = [&](const Value& cta) {
      if (has(cta, "while_short")) _shows[i] |= SHOWS_STOCK;
      if (has(cta, "while_growing") || has(cta, "while_sown") || has(cta, "while_ripe"))
        _shows[i] |= SHOWS_FIELD;
    };
    cta_reads(dict_ref(q, "cta"));
    // Every step's call to action counts, even of steps not yet reached. The bits may so name more
    // than the current entry reads, which costs a recheck but misses no change.
    for (const auto& [objective, cta] : dict_ref(q, "cta_by_objective").items()) cta_reads(cta);
    const Value& aw = dict_ref(q, "active_when");
    if (const Value* min_day = find(aw, "min_day"); min_day != nullptr)
      _day_marks.push_back(as_int(*min_day, 0));
    if (const std::string id = get_string(q, "id"); !id.empty())
      _flags_read.push_back(COMPLETED_FLAG_PREFIX + id);
    // `quest_completed` names quests, so their completion flags are watched; the two story flag
    // conditions name flags directly. Those flags also go into `_gate_flags`, which
    // flags_pick_nothing searches before a completion sets new ones.
    for (const char* key : {"story_flag_present", "story_flag_absent", "quest_completed"}) {
      if (const Value* v = find(aw, key)) {
        for (const auto& f : id_list(*v)) {
          _flags_read.push_back(std::string(key) == "quest_completed" ? COMPLETED_FLAG_PREFIX + f : f);
          if (std::string(key) != "quest_completed") _gate_flags.push_back(f);
        }
      }
    }
    if (const Value* v = find(aw, "venture_unlocked")) _ventures_read.push_back(text_of(*v));
  }
  // A quest is still open on its last day and fails on the day after, hence the + 1, while
  // `min_day` counts from that day itself. With a `min_day` of 4 and an `expires_day` of 9, the
  // marks are 4 and 10.
  for (const size_t i : _expiring) _day_marks.push_back(get_int(_quests[i], "expires_day", 0) + 1);
  // Sorting has to come first, since std::unique drops neighbouring duplicates only.
  std::sort(_day_marks.begin(), _day_marks.end());
  _day_marks.erase(std::unique(_day_marks.begin(), _day_marks.end()), _day_marks.end());
  // Made last, because it is given the filled quest list and the evaluator.
  _migration = std::make_unique<QuestStateMigration>(_quests, *_evaluator);
}

// Collects one message per problem instead of stopping at the first. A config that is not an
// object gives no message at all.
std::vector<std::string> Chapter1QuestSystem::validate_config(const Value& quest_data) {
  std::vector<std::string> out;
  if (!quest_data.is_object()) return out;
  for (auto it = quest_data.begin(); it != quest_data.end(); ++it) {
    if (it.key() != "revision" && it.key() != "quests")
      out.push_back("unknown root field '" + it.key() + "'");
  }
  const Value& quests = array_ref(quest_data, "quests");
  for (size_t i = 0; i < quests.size(); ++i) {
    const Value& q = quests[i];
    if (!q.is_object()) {
      // A quest that is not an object has no fields to check, so it is reported by position and
      // skipped.
      out.push_back("quests[" + std::to_string(i) + "] must be an object");
      continue;
    }
    std::string name = get_string(q, "id");
    // A quest without an id is named by its position in the messages, for example quests[2].
    if (name.empty()) name = "quests[" + std::to_string(i) + "]";
    for (auto it = q.begin(); it != q.end(); ++it) {
      if (std::find(ALLOWED_QUEST_FIELDS.begin(), ALLOWED_QUEST_FIELDS.end(), it.key()) ==
          ALLOWED_QUEST_FIELDS.end())
        out.push_back("quest '" + name + "' has unknown field '" + it.key() + "'");
    }
    const Value& objectives = array_ref(q, "objectives");
    for (size_t j = 0; j < objectives.size(); ++j) {
      const Value& o = objectives[j];
      if (!o.is_object()) {
        out.push_back("quest '" + name + "' objective[" + std::to_string(j) + "] must be an object");
        continue;
      }
      for (auto it = o.begin(); it != o.end(); ++it) {
        if (std::find(ALLOWED_OBJECTIVE_FIELDS.begin(), ALLOWED_OBJECTIVE_FIELDS.end(), it.key()) ==
            ALLOWED_OBJECTIVE_FIELDS.end())
          out.push_back("quest '" + name + "' objective[" + std::to_string(j) + "] has unknown field '" +
                        it.key() + "'");
      }
    }
  }
  return out;
}

void Chapter1QuestSystem::set_story_node_order(const Value& order) {
  _story_node_order = order.is_array() ? order : Value::array();
}

// --- Small helpers ---------------------------------------------------------------

const Value* Chapter1QuestSystem::quest(const std::string& id) const {
  // Null for an unknown or empty id, so callers check the result unless the id came from `_index`
  // or a list built from it. The pointer goes into `_quests` and stays valid as long as the system
  // does.
  const auto it = _index.find(id);
  return it == _index.end() ? nullptr : &_quests[it->second];
}

// A quest counts as done by any one of three signs: its id in the list, the id it had in older
// saves in the list, or its completion flag in the state. A quest can so be done although
// `completed` does not hold it, which is why callers ask here instead of searching the list.
bool Chapter1QuestSystem::completed_in(const Value& state, const Value& completed,
                                       const std::string& id) const {
  if (id.empty()) return false;
  if (holds(completed, id)) return true;
  if (const std::string_view src = QuestStateMigration::legacy_source(id);
      !src.empty() && kit::list_has_text(completed, src))
    return true;
  // The flag's name put together in one buffer: this is asked for every quest on every pass.
  thread_local std::string flag;
  // assign reuses the buffer's memory from the call before. The text is valid until the next call
  // on the same thread, and it does not leave this method.
  flag.assign(COMPLETED_FLAG_PREFIX).append(id);
  return get_bool(dict_ref(state, "story_flags"), flag);
}

bool Chapter1QuestSystem::completed_at(const Value& flags, const Value& completed, size_t index) const {
  // completed_in for the quest at an index, over the story flags looked up
  // once by a pass that asks every quest.
  const std::string& id = _ids[index];
  // Empty for quests without an id and for earlier duplicates; these count as not done.
  if (id.empty()) return false;
  if (holds(completed, id)) return true;
  if (const std::string_view src = QuestStateMigration::legacy_source(id);
      !src.empty() && kit::list_has_text(completed, src))
    return true;
  return get_bool(flags, _completed_flags[index]);
}

// The conditions are joined by "and": each key present has to hold, and an absent key asks
// nothing. Anything but an object means no gate. A new condition also needs its entry in the
// constructor's watch lists, and one in gate_reason if the player should be told about it.
bool Chapter1QuestSystem::active_when_holds(const Value& state, const Value& aw,
                                            const Value& completed) const {
  if (!aw.is_object()) return true;
  const Value& flags = dict_ref(state, "story_flags");
  if (const Value* v = find(aw, "min_day")) {
    // The day itself is enough: with a `min_day` of 3 the gate is shut on day 2 and open on day 3.
    if (TimeProgressionSystem::absolute_day_from_state(state) < as_int(*v, 0)) return false;
  }
  if (const Value* v = find(aw, "xinhuo_activated")) {
    // Compared in both directions, so a config value of false asks that it is not activated yet.
    if (get_bool(dict_ref(state, "xinhuo"), "activated") != truth(*v)) return false;
  }
  if (const Value* v = find(aw, "story_flag_present")) {
    for (const auto& f : id_list(*v)) {
      if (!get_bool(flags, f)) return false;
    }
  }
  if (const Value* v = find(aw, "story_flag_absent")) {
    for (const auto& f : id_list(*v)) {
      if (get_bool(flags, f)) return false;
    }
  }
  if (const Value* v = find(aw, "quest_completed")) {
    for (const auto& q : id_list(*v)) {
      if (!completed_in(state, completed, q)) return false;
    }
  }
  if (const Value* v = find(aw, "venture_unlocked")) {
    const Value& ventures = dict_ref(dict_ref(state, "ventures"), "ventures");
    // A venture the state does not know reads as locked and keeps the gate shut.
    if (!get_bool(dict_ref(ventures, text_of(*v)), "unlocked")) return false;
  }
  return true;
}

// Two separate gates: the quests named in `requires` and the conditions of `active_when`.
// Completing a quest needs both, while record_for can be told to ask for the second alone.
bool Chapter1QuestSystem::prerequisites_met(const Value& state, const Value& q,
                                            const Value& completed) const {
  for (const Value& r : array_ref(q, "requires")) {
    if (!completed_in(state, completed, as_string(r))) return false;
  }
  return active_when_holds(state, get_value(q, "active_when"), completed);
}

// Meant for a gate already known to be shut. It names the first unmet of two conditions, the day
// before the quest; an unmet flag, activation or venture gets the general text.
std::string Chapter1QuestSystem::gate_reason(const Value& state, const Value& aw,
                                             const Value& completed) const {
  if (const Value* v = find(aw, "min_day")) {
    if (TimeProgressionSystem::absolute_day_from_state(state) < as_int(*v, 0))
      return fmt(GATE_DAY, as_int(*v, 0));
  }
  if (const Value* v = find(aw, "quest_completed")) {
    for (const auto& id : id_list(*v)) {
      if (completed_in(state, completed, id)) continue;
      const Value* q = quest(id);
      // An id missing from the catalogue is shown as it is, and so is the id of a quest with an
      // empty title.
      const std::string title = q != nullptr ? get_string(*q, "title", id) : id;
      return fmt(GATE_QUEST, title.empty() ? id : title);
    }
  }
  return GATE_OTHER;
}

// --- Building the section ----------------------------------------------------------

// The crop grows in some bed, none of it is ripe and the dew is spent:
// nothing on the field brings it in today.
Chapter1QuestSystem::CropBed Chapter1QuestSystem::crop_bed(const Value& state, const std::string& crop) {
  // One ripe bed settles the answer at once, whatever the other beds hold. Beds growing, ripe give
  // Ripe; beds growing, growing give Growing; no bed with this crop gives None.
  CropBed bed = CropBed::None;
  for (const Value& plot : array_ref(dict_ref(state, "farm"), "plots")) {
    if (get_string(plot, "crop_id") != crop) continue;
    if (get_bool(plot, "harvest_ready")) return CropBed::Ripe;
    bed = CropBed::Growing;
  }
  return bed;
}

// Without the activation there is no dew to spend, so a growing crop waits whatever `dew_current`
// says. With it, the crop waits from 0 downwards.
bool Chapter1QuestSystem::crop_waits(const Value& state, const std::string& crop) {
  const Value& xinhuo = dict_ref(state, "xinhuo");
  return crop_bed(state, crop) == CropBed::Growing &&
         (!get_bool(xinhuo, "activated") || get_int(xinhuo, "dew_current") <= 0);
}

namespace {

// The step a quest's progress is at: its first one not done.
std::string current_of(const Value& progress) {
  for (const Value& item : array_ref(progress, "items"))
    if (!get_bool(item, "completed")) return get_string(item, "id");
  // Empty when every step is done or there are none; entry_cta then falls back to the quest's
  // general call to action.
  return "";
}

}  // namespace

// Chooses the words that tell the player what to do next. The record for the current step comes
// before the quest's general `cta`; on top of it a shortage, and then the state of the bed, can
// change the words. Without either record the result is an empty object.
Value Chapter1QuestSystem::entry_cta(const Value& state, const Value& q, const std::string& current) const {
  const Value* from = nullptr;
  const Value& by_objective = dict_ref(q, "cta_by_objective");
  if (const Value* c = find(by_objective, current); !current.empty() && c != nullptr && c->is_object()) {
    from = c;
  } else if (const Value* c = find(q, "cta"); c != nullptr && c->is_object()) {
    from = c;
  }
  if (from == nullptr) return Value::object();
  // Short of what the step uses (fuel for the stove, say): the way to it first;
  // not once a dish is on the stove, which has taken its share already.
  const Value* picked = nullptr;
  if (const Value* shorts = find(*from, "while_short");
      shorts != nullptr && shorts->is_array() &&
      dict_ref(dict_ref(state, "cooking"), "active_session").empty()) {
    // Entries are tried in the order written and the first shortage wins, so the most pressing one
    // belongs at the front. An entry without `needs` is not short of anything and is passed over.
    for (const Value& entry : *shorts) {
      bool short_of = false;
      // One item below its need is enough: a need of 2 with 1 in stock is a shortage, with 2 in
      // stock it is not.
      for (const auto& [item, need] : dict_ref(entry, "needs").items())
        short_of = short_of || get_int(dict_ref(state, "inventory"), item) < as_int(need, 0);
      if (!short_of || !entry.is_object()) continue;
      picked = &entry;
      break;
    }
    // A pick holding nothing but its needs leaves the words as they were.
    if (picked != nullptr && picked->size() == (has(*picked, "needs") ? 1U : 0U)) picked = nullptr;
  }
  // The record the words come from, less what only chooses them (read in
  // place: only what goes out is copied).
  const Value& base = picked != nullptr ? *picked : *from;
  // The key that chose this record is bookkeeping and is left out of the result: `needs` in a
  // shortage entry, `while_short` in a normal one.
  const char* chooser = picked != nullptr ? "needs" : "while_short";
  // A crop in the ground is not to be sown again: the words follow the bed (ripe: pick it; still
  // growing: hurry it), and once nothing can hurry it today the way on is the night.
  const Value* waiting = find(base, "while_growing");
  const Value* sown = find(base, "while_sown");
  const Value* ripe = find(base, "while_ripe");
  const Value* over = nullptr;
  if (waiting != nullptr || sown != nullptr || ripe != nullptr) {
    // The crop comes from the current step. A step without a `crop_id` leaves the bed at None, and
    // the base words stand.
    std::string crop;
    for (const Value& o : array_ref(q, "objectives"))
      if (get_string(o, "id") == current) crop = get_string(o, "crop_id");
    const CropBed bed = crop.empty() ? CropBed::None : crop_bed(state, crop);
    // `while_growing` replaces the base words completely, whereas `while_sown` and `while_ripe`
    // are laid over them. For a growing crop with the dew at 0 this returns `while_growing`; with
    // the power activated and a dew of 3 it goes on to `while_sown`.
    if (waiting != nullptr && bed == CropBed::Growing && crop_waits(state, crop))
      return waiting->is_object() ? *waiting : Value::object();
    over = bed == CropBed::Growing ? sown : bed == CropBed::Ripe ? ripe : nullptr;
  }
  Value cta = Value::object();
  reserve_members(cta, base.size());
  for (auto it = base.begin(); it != base.end(); ++it) {
    const std::string& key = it.key();
    // The crop variants are choices, not words for the player, and are left out even when none
    // applied.
    if (key == chooser || key == "while_growing" || key == "while_sown" || key == "while_ripe") continue;
    add_member(cta, key, it.value());
  }
  // Laid on top at the end, so a key found in both takes the value that fits the bed and the other
  // base keys remain.
  if (over != nullptr && over->is_object())
    for (const auto& [key, value] : over->items()) cta[key] = value;
  return cta;
}

// Builds the record shown for one quest. Its progress and its call to action depend on the state;
// the other members are copied from the catalogue. `quest_states` are expected to be rebuilt
// already, as nothing is rebuilt here.
Value Chapter1QuestSystem::quest_entry(const Value& state, const Value& q, const Value& quest_states) const {
  Value progress = _evaluator->progress(state, q, quest_states);
  const std::string current = current_of(progress);
  Value cta = entry_cta(state, q, current);
  Value entry = Value::object();
  reserve_members(entry, 21);  // a growing record would copy the members (a listed one adds two)
  // Each key once, in order: appended without a search.
  add_member(entry, "id", get_string(q, "id"));
  add_member(entry, "quest_type", get_string(q, "type", "main"));
  add_member(entry, "scope", get_string(q, "scope", "home"));
  add_member(entry, "title", get_string(q, "title"));
  add_member(entry, "description", get_string(q, "description"));
  add_member(entry, "source_npc", get_string(q, "source_npc"));
  add_member(entry, "source_system", get_string(q, "source_system"));
  add_member(entry, "recommended_day", get_int(q, "recommended_day", 0));
  add_member(entry, "expires_day", get_int(q, "expires_day", 0));
  add_member(entry, "rewards_preview", preview_of(q));
  add_member(entry, "world_changes", get_array(q, "world_changes"));
  add_member(entry, "linked_content", get_dict(q, "linked_content"));
  add_member(entry, "story_intro_id", get_string(q, "story_intro_id"));
  add_member(entry, "story_complete_id", get_string(q, "story_complete_id"));
  // Read before `progress` is moved into the entry below. One step done of three gives "1/3".
  std::string progress_text =
      std::to_string(get_int(progress, "done", 0)) + "/" + std::to_string(get_int(progress, "total", 0));
  add_member(entry, "objective", std::move(progress));
  add_member(entry, "current_objective_id", current);
  add_member(entry, "cta", std::move(cta));
  add_member(entry, "progress_text", std::move(progress_text));
  return entry;
}

// The copying form of states_of, for build_section, which needs a value of its own to put into the
// table.
Value Chapter1QuestSystem::objective_states(const Value& state, size_t index, bool completed,
                                            const Value& stored) const {
  Value rebuilt;
  const Value& states = states_of(state, index, completed, stored, rebuilt);
  if (&states == &rebuilt) return rebuilt;  // moved out: a local
  return states;
}

// The result refers either to the cache or to `rebuilt`, so the caller keeps `rebuilt` alive as
// long as it uses the result, and should not hold the reference across another call that may fill
// the cache.
const Value& Chapter1QuestSystem::states_of(const Value& state, size_t index, bool completed,
                                            const Value& stored, Value& rebuilt) const {
  const bool kept = kept_for(state);
  if (kept) {
    // A hit spares the evaluator's rebuild. The question carries the quest, its completion and the
    // stored states along with the live state, as the rebuilt states follow from these.
    if (const Value* held = _kept->find(index, _quests[index], completed, stored, &state, _evaluator.get()))
      return *held;
  }
  rebuilt = _evaluator->rebuild_states(state, _quests[index], completed, stored);
  if (kept) _kept->keep(index, completed, stored, rebuilt);
  return rebuilt;
}

// The reference points to a member that the next call with a different table overwrites, so use it
// before calling again.
const Value& Chapter1QuestSystem::normalised_of(const Value& stored) const {
  // Normalising is a function of the stored table alone: the last one is kept.
  if (!_normalised_held || !identical_values(_normalised_from, stored)) {
    _normalised = _migration->normalise_objective_states(stored);
    _normalised_from = stored;
    _normalised_held = true;
  }
  return _normalised;
}

// Asks whether rebuilding the objective states would give back exactly the stored ones, quest by
// quest, stopping at the first that differs. It reads `_kept` without a check, so callers first
// make sure with kept_for that the cache serves this state.
bool Chapter1QuestSystem::objectives_hold(const Value& state, const Value& completed,
                                          const Value& states) const {
  static const Value none = Value::object();
  const Value& flags = dict_ref(state, "story_flags");
  size_t at = 0;
  for (size_t i = 0; i < _quests.size(); ++i) {
    const std::string& id = _ids[i];
    if (id.empty()) continue;
    // A dotted id reads as an old save's "quest.position" key when normalised.
    if (id.find('.') != std::string::npos) return false;
    const Value* member = member_in_order(states, id, at);
    // A quest missing from the table, or stored as something else than an object, is compared as
    // having empty states.
    const Value& stored = member != nullptr && member->is_object() ? *member : none;
    const bool done = completed_at(flags, completed, i);
    // What the cache lacks is rebuilt and kept here, so the next pass over the same state finds
    // it.
    if (_kept->find(i, _quests[i], done, stored, &state, _evaluator.get()) == nullptr) {
      const Value fresh = _evaluator->rebuild_states(state, _quests[i], done, stored);
      _kept->keep(i, done, stored, fresh);
    }
    // A single quest whose rebuild differs from what is stored makes the whole table out of date.
    if (!_kept->kept_as_stored(i)) return false;
  }
  return true;
}

// Reports a section that equals its own rebuild to the cache, together with what it rests on: the
// state sections its entries read, the days on which picks can change, the picks' inputs and, if
// given, the picks themselves.
void Chapter1QuestSystem::section_rebuilt(const Value& state, const std::vector<std::string>& shown,
                                          const Value& section, const Value& chosen) const {
  _kept->section_rebuilt(shown, _day_marks, section, picks_read(state, value_ref(section, "completed_ids")),
                         chosen);
}

bool Chapter1QuestSystem::shown_entries_hold(const Value& state, const Value& section) const {
  // Only an entry whose quest reads beyond the picks can have moved; a copy
  // of one (the scope's slot of the main quest, the tracked side quest) with
  // it. Of an entry only its progress and its call to action read the state:
  // the rest is the quest's own, and its place in the lists the picks'.
  const Value& states = dict_ref(section, "objective_states");
  // Recomputes the two members that can move and compares them with the stored ones. A quest that
  // is no longer in the catalogue fails the test, so the section is built again.
  const auto holds_entry = [&](const Value& stored) {
    const std::string id = get_string(stored, "id");
    const Value* q = quest(id);
    if (q == nullptr) return false;
    if (_shows[_index.at(id)] == 0) return true;
    const Value progress = _evaluator->progress(state, *q, dict_ref(states, id));
    return canonical_equal(progress, value_ref(stored, "objective")) &&
           canonical_equal(entry_cta(state, *q, current_of(progress)), value_ref(stored, "cta"));
  };
  // A filled main entry is also what the home or village slot holds, so checking it covers both.
  // Without one, the slots are checked on their own, as the first open quest may sit in either.
  const Value& main = dict_ref(section, "active_main");
  if (!main.empty()) {
    if (!holds_entry(main)) return false;
  } else {
    for (const char* slot : {"active_home", "active_village"}) {
      const Value& entry = dict_ref(section, slot);
      if (!entry.empty() && !holds_entry(entry)) return false;
    }
  }
  for (const char* list : {"active_side_quests", "available_side_quests"})
    for (const Value& e : array_ref(section, list))
      if (!holds_entry(e)) return false;
  return true;
}

// The stored section can serve as its own rebuild for its lists and objective states if three
// things are true: its completed and accepted lists load unchanged, replaying the action log
// writes nothing, and the objective states equal their rebuild.
bool Chapter1QuestSystem::stored_objectives_hold(const Value& state, const Value& stored) const {
  // The lists as the observers read them, which a load reads the same.
  const Value completed = id_set(value_ref(stored, "completed_ids"));
  const Lists lists = load_lists(state, false);
  if (!identical_values(lists.completed, completed) ||
      !identical_values(lists.accepted, value_ref(stored, "accepted_side_ids")))
    return false;
  const Value& states = dict_ref(stored, "objective_states");
  StatesView replayed(states);
  replay_stored_log(state, stored, completed, replayed);
  // The order matters for cost: a replay that wrote something settles the answer before any quest
  // is rebuilt.
  return !replayed.written() && objectives_hold(state, completed, states);
}

// Asks the cache for a quick answer first. Otherwise the section is compared by value; choosing
// the quests again and recomputing entries are passed as functions, so that work is done only if
// the comparison gets that far.
bool Chapter1QuestSystem::section_stands(const Value& state, const Value& stored) const {
  return _kept->section_holds() ||
         _kept->section_seen_as(
             stored, picks_read(state, value_ref(stored, "completed_ids")),
             [&] { return chosen_read(state, stored); }, [&] { return shown_entries_hold(state, stored); });
}

// Selects again from the lists in a section and flattens the outcome into eight values. chosen_in
// writes the same eight in the same order, and the two are compared as wholes, so a change to one
// has to be made in the other.
Value Chapter1QuestSystem::chosen_read(const Value& state, const Value& section) const {
  Lists lists;
  lists.completed = get_array(section, "completed_ids");
  lists.accepted = get_array(section, "accepted_side_ids");
  lists.failed = get_array(section, "failed_side_ids");
  lists.tracked = get_string(section, "tracked_side_id");
  Selection sel = select(state, lists);
  Value chosen = Value::array();
  chosen.get_ref<Value::array_t&>().reserve(8);
  chosen.push_back(sel.main != nullptr ? get_string(*sel.main, "id") : "");
  chosen.push_back(sel.first_open != nullptr ? get_string(*sel.first_open, "id") : "");
  chosen.push_back(sel.first_open_home);
  chosen.push_back(std::move(sel.accepted));
  chosen.push_back(std::move(sel.failed));
  chosen.push_back(std::move(sel.active_ids));
  chosen.push_back(std::move(sel.available_ids));
  chosen.push_back(std::move(sel.tracked));
  return chosen;
}

// The counterpart of chosen_read for a section just built: it takes the result from `picked` and
// the section instead of selecting a second time.
Value Chapter1QuestSystem::chosen_in(const Picked& picked, const Value& section) {
  // Selecting again over the lists the build wrote picks what the build
  // picked: expiry is applied already, and the tracked quest is an active one.
  Value chosen = Value::array();
  chosen.get_ref<Value::array_t&>().reserve(8);
  chosen.push_back(picked.main);
  chosen.push_back(picked.first_open);
  chosen.push_back(picked.first_open_home);
  for (const char* key : {"accepted_side_ids", "failed_side_ids", "active_side_ids", "available_side_ids"})
    chosen.push_back(array_ref(section, key));
  chosen.push_back(get_string(section, "tracked_side_id"));
  return chosen;
}

// Lists all that the choice of quests rests on, apart from the day: the main pick, the activation,
// the watched flags and the watched ventures. The watch lists are fixed after construction, so
// equal positions mean the same thing in two results. Three flags and one venture give 4 + 3 + 1 =
// 8 values.
Value Chapter1QuestSystem::picks_read(const Value& state, const Value& completed,
                                      const Value* set_flags) const {
  const Value& flags = dict_ref(state, "story_flags");
  // Flags about to be set count as set already, so a section written together with them matches
  // the state that holds once both are applied.
  const auto flag = [&](const std::string& f) {
    return get_bool(flags, f) || (set_flags != nullptr && list_has_text(*set_flags, f));
  };
  const Value& ventures = dict_ref(dict_ref(state, "ventures"), "ventures");
  // The mainline's quest and beat as the main pick reads them: a step of the
  // mainline past a quest the section lists as done picks what it picked.
  Selection sel;
  pick_main(state, completed, sel);
  Value picks = Value::array();
  picks.get_ref<Value::array_t&>().reserve(4 + _flags_read.size() + _ventures_read.size());
  picks.push_back(sel.main != nullptr ? get_string(*sel.main, "id") : "");
  picks.push_back(sel.first_open != nullptr ? get_string(*sel.first_open, "id") : "");
  picks.push_back(sel.first_open_home);
  picks.push_back(get_bool(dict_ref(state, "xinhuo"), "activated"));
  for (const std::string& f : _flags_read) picks.push_back(flag(f));
  for (const std::string& v : _ventures_read) picks.push_back(get_bool(dict_ref(ventures, v), "unlocked"));
  return picks;
}

// Tells whether setting these flags would leave the open quests as they are. If not, what was
// picked before the flags are in must not be remembered as the picks after it.
bool Chapter1QuestSystem::flags_pick_nothing(const Value& state, const Value& completed,
                                             const Value& set_flags) const {
  // A flag a gate reads by name, or the completion mark of a quest the list
  // does not hold, would pick otherwise once set.
  const Value& flags = dict_ref(state, "story_flags");
  for (const Value& v : set_flags) {
    const std::string f = as_string(v);
    // A flag that is already set changes nothing by being set again.
    if (get_bool(flags, f)) continue;
    if (std::find(_gate_flags.begin(), _gate_flags.end(), f) != _gate_flags.end()) return false;
    const std::string_view prefix = COMPLETED_FLAG_PREFIX;
    // The completion flag of a quest already in the list says nothing new. `quest_completed_a`
    // passes if `completed` holds `a`; otherwise it could open quests that wait for `a`, and the
    // answer is no.
    if (f.compare(0, prefix.size(), prefix) == 0 && !holds(completed, f.substr(prefix.size()))) return false;
  }
  return true;
}

// The cache may be used when there is one, no rebuild from scratch is under way, and the given
// state is the one it serves. Copies and trial states are so kept from reading or filling it.
bool Chapter1QuestSystem::kept_for(const Value& state) const {
  return _kept != nullptr && !_afresh && _kept->serves(state);
}

// With either pointer null the cache is dropped and each pass rebuilds in full. With both, a new
// cache replaces the old one, and with it all that was remembered.
void Chapter1QuestSystem::keep_objectives(const SectionRevisionReader* revisions, const Value* live_state) {
  _kept = revisions != nullptr && live_state != nullptr
              ? std::make_unique<QuestObjectiveCache>(*revisions, *live_state)
              : nullptr;
}

// Decides the lists in a fixed order: expiry, the main quest, the side quests, the tracked one.
// Expiry comes first because the side quest loop leaves out failed quests, and tracking comes last
// because it has to be one of the active ones.
Chapter1QuestSystem::Selection Chapter1QuestSystem::select(const Value& state, const Lists& in) const {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  const Value& completed = in.completed;
  Selection sel;
  sel.accepted = in.accepted;
  sel.failed = in.failed;
  // Expiry: an unfinished side quest past its day fails, accepted or not.
  for (const size_t i : _expiring) {
    const Value& q = _quests[i];
    // The last day still counts: with an `expires_day` of 5 the quest is open on day 5 and fails
    // on day 6.
    if (day <= get_int(q, "expires_day", 0)) continue;
    const std::string& id = _ids[i];
    if (id.empty() || completed_in(state, completed, id)) continue;
    // An expired quest leaves the accepted list and joins the failed one, so no id stays in both
    // through expiry.
    Value kept = Value::array();
    for (const Value& a : sel.accepted) {
      if (as_string(a) != id) kept.push_back(a);
    }
    sel.accepted = std::move(kept);
    add_unique(sel.failed, id);
  }

  pick_main(state, completed, sel);

  for (size_t i = 0; i < _quests.size(); ++i) {
    const Value& q = _quests[i];
    const std::string& id = _ids[i];
    // Main quests are chosen by pick_main alone and do not appear in the side lists.
    if (id.empty() || !is_side(q)) continue;
    // An accepted quest whose conditions no longer hold is missing from the active list but stays
    // in `accepted`, so it becomes active again by itself once they hold.
    if (completed_in(state, completed, id) || holds(sel.failed, id) ||
        !prerequisites_met(state, q, completed))
      continue;
    (holds(sel.accepted, id) ? sel.active_ids : sel.available_ids).push_back(id);
  }
  // Tracking is dropped when the quest is no longer active, be it finished, expired or shut off by
  // its conditions.
  sel.tracked = holds(sel.active_ids, in.tracked) ? in.tracked : "";
  return sel;
}

// The quest named by the mainline flow comes first if it exists, is unfinished and may start.
// Otherwise the first open main quest stands in, but not while a story beat is active: then both
// pointers stay null and no main quest is shown.
void Chapter1QuestSystem::pick_main(const Value& state, const Value& completed, Selection& sel) const {
  const Value& flow = dict_ref(state, "mainline_flow");
  const std::string main_id = get_string(flow, "active_quest_id");
  if (const Value* q = quest(main_id);
      q != nullptr && !completed_in(state, completed, main_id) && prerequisites_met(state, *q, completed)) {
    sel.main = q;
  } else if (get_string(flow, "active_beat_id").empty()) {
    // All home quests are tried before any village quest, so an open home quest wins even over a
    // village quest listed earlier. Within one scope the order of the catalogue decides.
    for (const char* scope : {"home", "village"}) {
      for (size_t i = 0; i < _quests.size(); ++i) {
        const Value& q = _quests[i];
        const std::string id = get_string(q, "id");
        if (id.empty() || is_side(q) || completed_in(state, completed, id)) continue;
        if (get_string(q, "scope", "home") != scope || !prerequisites_met(state, q, completed)) continue;
        sel.first_open = &q;
        sel.first_open_home = std::string(scope) == "home";
        break;
      }
      // Leaves the scope loop too, or the village round would overwrite the home quest just found.
      if (sel.first_open != nullptr) break;
    }
  }
}

// The id of the quest the player is working on, or an empty text. It answers without building
// entries, and its gates have to agree with select, or evidence would go to another quest than the
// one shown.
std::string Chapter1QuestSystem::active_objective_id(const Value& state) const {
  // The same order as active_objective_for_state: main, home, village, tracked
  // side; of the side lists only the tracked quest's place is looked up, and
  // with none tracked only the completed list is loaded.
  const Value& section = dict_ref(state, "quest_state");
  // Nothing tracked, so the accepted and failed lists cannot matter and are not loaded.
  if (get_string(section, "tracked_side_id").empty()) {
    Value repaired = Value::array();
    const Value completed = _migration->completed_on_load(state, get_int(section, "revision", 0), &repaired);
    Selection sel;
    pick_main(state, completed, sel);
    if (sel.main != nullptr) return get_string(*sel.main, "id");
    if (sel.first_open != nullptr) return get_string(*sel.first_open, "id");
    return "";
  }
  const Lists lists = load_lists(state, false);
  Selection sel;
  pick_main(state, lists.completed, sel);
  if (sel.main != nullptr) return get_string(*sel.main, "id");
  if (sel.first_open != nullptr) return get_string(*sel.first_open, "id");
  const std::string& id = lists.tracked;
  const Value* q = quest(id);
  // Repeats for this one quest what select asks of an active side quest: known, a side quest,
  // unfinished, not failed and accepted. Expiry and the opening conditions follow below.
  if (q == nullptr || !is_side(*q) || completed_in(state, lists.completed, id) || holds(lists.failed, id) ||
      !holds(lists.accepted, id))
    return "";
  const int64_t expires = get_int(*q, "expires_day", 0);
  if (expires > 0 && TimeProgressionSystem::absolute_day_from_state(state) > expires) return "";
  return prerequisites_met(state, *q, lists.completed) ? id : "";
}

Value Chapter1QuestSystem::build_section(const Value& state, Lists in, std::vector<std::string>* shown,
                                         Picked* picked) const {
  // Refers to `in.completed`, which is moved into the section near the end; nothing may read it
  // after that.
  const Value& completed = in.completed;
  // The choice comes first, as everything below describes the quests it picked.
  Selection sel = select(state, in);
  if (picked != nullptr) {
    picked->main = sel.main != nullptr ? get_string(*sel.main, "id") : "";
    picked->first_open = sel.first_open != nullptr ? get_string(*sel.first_open, "id") : "";
    picked->first_open_home = sel.first_open_home;
  }
  if (shown != nullptr) {
    // Joins the needs of all quests that get an entry. With one quest showing a head count (1) and
    // another reading the field (4) the sum is 5, so `shown` becomes population, farm, xinhuo.
    uint8_t bits = 0;
    const auto shows = [&](const Value* q) {
      if (q != nullptr) bits |= _shows[_index.at(get_string(*q, "id"))];
    };
    shows(sel.main);
    shows(sel.first_open);
    for (const Value* ids : {&sel.active_ids, &sel.available_ids})
      for (const Value& id : *ids) shows(quest(id.get<std::string>()));
    // Cleared first, so the caller's list names just what this build reads. An empty list means
    // that no shown entry reads the state beyond the picks.
    shown->clear();
    if (bits & SHOWS_HEAD_COUNT) shown->push_back("population");
    if (bits & SHOWS_STOCK) {
      shown->push_back("inventory");
      shown->push_back("cooking");
    }
    if (bits & SHOWS_FIELD) {
      shown->push_back("farm");
      shown->push_back("xinhuo");  // the dew left: whether a growing crop waits for the night
    }
  }
  Value& accepted = sel.accepted;
  Value& failed = sel.failed;
  // Objective states of every quest, in file order. Normalised once: what the
  // replay adds is of the rebuilt form, which a rebuild reads as normalising
  // would leave it (unless a dotted quest id would read as an old save's key).
  // States read in place are normalised through the kept copy (a section's
  // states seldom move between commands); each quest's are then only read.
  Value owned = in.states_in_place != nullptr ? Value()
                : in.normalised && !_dotted_ids
                    ? std::move(in.objective_states)
                    : _migration->normalise_objective_states(std::move(in.objective_states));
  // In place, the table goes through the kept normalised copy. Otherwise it is the local `owned`,
  // which has to live as long as this reference is used.
  const Value& normalised = in.states_in_place != nullptr ? normalised_of(*in.states_in_place) : owned;
  static const Value none = Value::object();
  Value states = Value::object();
  reserve_members(states, _quests.size());  // a growing table copies the states already in it
  const Value& flags = dict_ref(state, "story_flags");
  size_t at = 0;
  // States are built for the whole catalogue, not just for open quests, so evidence already
  // recorded for a closed quest is carried on. The entries further down read from this table, so
  // it has to be complete before them.
  for (size_t i = 0; i < _quests.size(); ++i) {
    const std::string& id = _ids[i];
    if (id.empty()) continue;
    const Value* own = &none;
    if (const Value* member = member_in_order(normalised, id, at); member != nullptr && member->is_object())
      own = member;
    add_member(states, id, objective_states(state, i, completed_at(flags, completed, i), *own));
  }
  // Every entry of the section is made here from the rebuilt states, so the same quest shows the
  // same progress wherever it appears.
  const auto entry_of = [&](const Value& q) {
    return quest_entry(state, q, dict_ref(states, get_string(q, "id")));
  };

  Value active_main = Value::object();
  if (sel.main != nullptr) active_main = entry_of(*sel.main);
  // At most one of the two slots is filled: by a copy of the main quest according to its scope, or
  // else by the first open quest. Any scope other than home goes to the village slot when the main
  // quest is copied.
  Value active_home = Value::object();
  Value active_village = Value::object();
  if (!active_main.empty()) {
    (get_string(active_main, "scope") == "home" ? active_home : active_village) = active_main;
  } else if (sel.first_open != nullptr) {
    (sel.first_open_home ? active_home : active_village) = entry_of(*sel.first_open);
  }

  const Value& active_ids = sel.active_ids;
  const Value& available_ids = sel.available_ids;
  const std::string& tracked = sel.tracked;
  Value active_entries = Value::array(), available_entries = Value::array(), tracked_entry = Value::object();
  for (const Value& id : active_ids) {
    Value e = entry_of(*quest(id.get<std::string>()));
    add_member(e, "status", "active");
    add_member(e, "tracked", id.get<std::string>() == tracked);
    // Copied before the next line moves the entry into the list. `tracked_entry` stays an empty
    // object when nothing is tracked.
    if (id.get<std::string>() == tracked) tracked_entry = e;
    active_entries.push_back(std::move(e));
  }
  for (const Value& id : available_ids) {
    Value e = entry_of(*quest(id.get<std::string>()));
    add_member(e, "status", "available");
    add_member(e, "tracked", false);
    available_entries.push_back(std::move(e));
  }
  // Available quests the player has not looked at yet. Accepting a quest or marking the list as
  // seen adds ids to `seen`, and they disappear from here.
  Value new_ids = Value::array();
  for (const Value& id : available_ids) {
    if (!holds(in.seen, id.get<std::string>())) new_ids.push_back(id);
  }
  Value completed_entries = Value::array();
  for (const Value& v : completed) {
    const Value* q = quest(as_string(v));
    // An id without a quest in the catalogue gets no entry, but it stays in `completed_ids`, so
    // the fact of its completion is not lost.
    if (q == nullptr) continue;
    // Built key by key: a braced record copies every pair.
    Value done = Value::object();
    reserve_members(done, 7);
    add_member(done, "id", get_string(*q, "id"));
    add_member(done, "quest_type", get_string(*q, "type", "main"));
    add_member(done, "title", get_string(*q, "title"));
    add_member(done, "description", get_string(*q, "description"));
    add_member(done, "source_npc", get_string(*q, "source_npc"));
    add_member(done, "rewards_preview", preview_of(*q));
    add_member(done, "world_changes", get_array(*q, "world_changes"));
    completed_entries.push_back(std::move(done));
  }

  // From here on, the lists are moved into the section one after another. Read anything still
  // needed before its own line: the id of `active_main`, for instance, is taken before the entry
  // itself is moved.
  Value s = Value::object();
  reserve_members(s, 19);  // a growing record would copy the members already in
  add_member(s, "revision", STATE_REVISION);
  add_member(s, "active_main_id", get_string(active_main, "id"));
  add_member(s, "active_side_ids", std::move(sel.active_ids));
  add_member(s, "available_side_ids", std::move(sel.available_ids));
  add_member(s, "accepted_side_ids", std::move(accepted));
  add_member(s, "failed_side_ids", std::move(failed));
  add_member(s, "seen_available_side_ids", std::move(in.seen));
  add_member(s, "new_available_side_ids", std::move(new_ids));
  add_member(s, "tracked_side_id", tracked);
  add_member(s, "tracked_side", std::move(tracked_entry));
  add_member(s, "active_side_quests", std::move(active_entries));
  add_member(s, "available_side_quests", std::move(available_entries));
  add_member(s, "completed_quests", std::move(completed_entries));
  add_member(s, "active_main", std::move(active_main));
  add_member(s, "active_home", std::move(active_home));
  add_member(s, "active_village", std::move(active_village));
  add_member(s, "completed_ids", std::move(in.completed));
  add_member(s, "objective_states", std::move(states));
  add_member(s, "migration_log", in.migration_log.is_array() ? std::move(in.migration_log) : Value::array());
  return s;
}

// --- Protocol --------------------------------------------------------------------

Value Chapter1QuestSystem::initial_state() const { return initial_state_for(Value::object()); }

// Starts from empty lists. Completion flags already set in the given state still count, so a quest
// marked there is not offered again, although its id is not added to `completed_ids`.
Value Chapter1QuestSystem::initial_state_for(const Value& state) const {
  Lists lists;
  return build_section(state, std::move(lists));
}

Value Chapter1QuestSystem::ensure_state_defaults(const Value& section, const Value& state) const {
  // The state's own section (or its equal) stands in as it is: no copy of the
  // whole state. The kept objectives stay out of it, as they do for a copy: the
  // hub calls this while it puts a loaded or restored state in place.
  if (const Value* own = find(state, "quest_state");
      own != nullptr && section.is_object() && (own == &section || identical_values(*own, section))) {
    // Switches the cache off for this call and back on when the scope is left, also by an
    // exception. Were the flag to stay set, kept_for would refuse the live state from then on.
    struct Afresh {
      bool& flag;
      explicit Afresh(bool& f) : flag(f) { flag = true; }
      ~Afresh() { flag = false; }
    } afresh(_afresh);
    return ensure_state_defaults(state);
  }
  // A section that differs from the state's own is put into a copy of the state, because the
  // loaders read the section from there.
  Value copy = state.is_object() ? state : Value::object();
  copy["quest_state"] = section.is_object() ? section : Value::object();
  return ensure_state_defaults(copy);
}

// Reads the remembered lists from the stored section and repairs them. Without `with_states` it
// stops after the tracked id, which is enough for callers that just ask what is open; the seen
// list, the log and the objective states then stay empty.
Chapter1QuestSystem::Lists Chapter1QuestSystem::load_lists(const Value& state, bool with_states,
                                                           StatesView* states_in_place) const {
  const Value& section = dict_ref(state, "quest_state");
  const int64_t revision = get_int(section, "revision", 0);
  Lists lists;
  Value repaired = Value::array();
  // Has to come first: the accepted and failed lists are both cleared of completed quests with its
  // help.
  lists.completed = _migration->completed_on_load(state, revision, &repaired);
  lists.accepted = _migration->accepted_on_load(section, revision, lists.completed);
  for (const Value& v : id_set(value_ref(section, "failed_side_ids"))) {
    const Value* q = quest(v.get<std::string>());
    // Keeps just known side quests that are not finished, so a failed quest that was completed
    // after all does not stay failed.
    if (q != nullptr && is_side(*q) && !completed_in(state, lists.completed, v.get<std::string>()))
      lists.failed.push_back(v);
  }
  const std::string tracked = get_string(section, "tracked_side_id");
  // A tracked quest has to be accepted and not failed; otherwise tracking is cleared.
  lists.tracked = holds(lists.accepted, tracked) && !holds(lists.failed, tracked) ? tracked : "";
  // Only a build shows which side quests were seen.
  if (!with_states) return lists;
  for (const Value& v : id_set(value_ref(section, "seen_available_side_ids"))) {
    const Value* q = quest(v.get<std::string>());
    if (q != nullptr && is_side(*q)) lists.seen.push_back(v);
  }
  lists.migration_log = QuestStateMigration::migration_log(section, revision, repaired);
  if (states_in_place != nullptr) {
    // Replayed where they are stored, as an observer's pass reads them: the
    // build normalises them through the kept copy.
    replay_log(state, lists.completed, lists.accepted, *states_in_place);
    lists.states_in_place = &states_in_place->get();
    return lists;
  }
  lists.objective_states = _migration->normalise_objective_states(value_ref(section, "objective_states"));
  StatesView replayed(lists.objective_states);
  replay_log(state, lists.completed, lists.accepted, replayed);
  // When the replay wrote nothing, `lists.objective_states` is already the result and is not
  // copied.
  if (replayed.written()) lists.objective_states = replayed.take();
  // Tells build_section that it can move this table as it stands instead of normalising it again.
  lists.normalised = true;
  return lists;
}

// Returns the stored section itself when rebuilding it would change nothing, or null when that is
// not certain. Both tests have to pass: the first covers the picks and the shown entries, the
// second the lists and objective states. The pointer goes into `state`.
const Value* Chapter1QuestSystem::standing_snapshot(const Value& state) const {
  const Value* stored = kept_for(state) ? find(state, "quest_state") : nullptr;
  if (stored != nullptr && stored->is_object() && section_stands(state, *stored) &&
      stored_objectives_hold(state, *stored))
    return stored;
  return nullptr;
}

// Rebuilds the section from what is stored in the state, or copies the stored one when it still
// stands. The commands' checks go through here, so they see a quest expire on the day it does,
// even before the stored section is written again.
Value Chapter1QuestSystem::ensure_state_defaults(const Value& state) const {
  if (const Value* standing = standing_snapshot(state)) return *standing;
  const bool live = kept_for(state);
  const Value* stored = live ? find(state, "quest_state") : nullptr;
  // What the build read is noted only for a live section the cache does not already vouch for;
  // otherwise there would be nothing new to report.
  const bool watch = live && !_kept->section_holds();
  std::vector<std::string> shown;
  // A live section this module built has its states read where they lie, as
  // the observers' passes read them: their replay's fold then serves this one.
  std::optional<StatesView> in_place;
  if (stored != nullptr && stored->is_object() && _kept->live_built(*stored))
    in_place.emplace(dict_ref(*stored, "objective_states"));
  // Filled by the build and used afterwards to describe the picks without selecting twice.
  Picked picked;
  Value section = build_section(state, load_lists(state, true, in_place ? &*in_place : nullptr),
                                watch ? &shown : nullptr, watch ? &picked : nullptr);
  // The live section that is its own rebuild stays so while nothing it reads moves.
  if (watch && stored != nullptr && canonical_equal(section, *stored))
    section_rebuilt(state, shown, section, shown.empty() ? chosen_in(picked, section) : Value());
  return section;
}

const SectionReads& Chapter1QuestSystem::overview_reads() const {
  // The clock for its day alone, and the action log only while a quest it
  // replays the log for is open (overview_reads_action_log).
  static const SectionReads reads =
      section_reads({"action_log", "quest_state", "farm", "inventory", "mainline_flow", "manor", "population",
                     "story_flags", "trade", "ventures", "xinhuo", "chapter1_phase", "unlocks"},
                    {&clock_reads()});
  return reads;
}

Value Chapter1QuestSystem::build_snapshot(const Value& state) const { return ensure_state_defaults(state); }

// Shared test of accepting and tracking: the quest has to be a known side quest and stand in the
// given list of the rebuilt section. An empty verdict means accepted. A refusal for a quest
// outside the list shows that quest's description as its body.
Verdict Chapter1QuestSystem::check_listed(const Value& state, const Value& command, const char* list,
                                          const char* refused_title) const {
  const std::string id = get_string(command, "quest_id");
  const Value* q = quest(id);
  if (q == nullptr || !is_side(*q)) return refusal(T_UNKNOWN, B_UNKNOWN, words({EMPHASIS_SIDE}));
  // The rebuilt section is a temporary that lives until the end of this condition, so the
  // reference into it is not kept.
  if (!holds(array_ref(ensure_state_defaults(state), list), id))
    return refusal(refused_title, get_string(*q, "description"), words({EMPHASIS_SIDE}));
  return {};
}

Verdict Chapter1QuestSystem::check_accept(const Value& state, const Value& command) const {
  // An accepted quest moves from the available to the active list, so accepting it a second time
  // is refused.
  return check_listed(state, command, "available_side_ids", T_ACCEPT_NO);
}

Verdict Chapter1QuestSystem::check_track(const Value& state, const Value& command) const {
  // Just active quests can be tracked, so a quest has to be accepted first.
  return check_listed(state, command, "active_side_ids", T_TRACK_NO);
}

Verdict Chapter1QuestSystem::check_untrack(const Value& state, const Value& /*command*/) const {
  // Refused when nothing is tracked; the `quest_id` of the command plays no part.
  if (get_string(ensure_state_defaults(state), "tracked_side_id").empty())
    return refusal(T_UNTRACK, B_UNTRACK, words({EMPHASIS_SIDE}));
  return {};
}

// {blocked, title, body}: a refusal's own words, else what the command is about to do.
Value Chapter1QuestSystem::preview_side(const Value& /*state*/, const Value& command,
                                        const Verdict& verdict) const {
  // A verdict that holds something is a refusal.
  if (verdict) return Value{{"blocked", true}, {"title", verdict->title}, {"body", verdict->body}};
  const std::string type = get_string(command, "type");
  const auto shown = [](const char* title, const std::string& body) {
    return Value{{"blocked", false}, {"title", title}, {"body", body}};
  };
  if (type == "quest.untrack_side") return shown(T_UNTRACK, B_UNTRACK);
  if (type == "quest.mark_available_seen") return shown(T_SEEN, B_SEEN);
  // Dereferenced without a test: accepting and tracking get this far only after check_listed has
  // found the quest, and the other two commands have returned above.
  const std::string body = get_string(*quest(get_string(command, "quest_id")), "description");
  return shown(type == "quest.accept_side" ? T_ACCEPT : T_TRACK, body);
}

// Carries out all four side quest commands. It takes the lists of the rebuilt section, changes the
// few that the command concerns and builds the section anew, so the entries and derived lists
// follow from the change and need no care here.
Value Chapter1QuestSystem::build_side(const Value& state, const Value& command, Value& /*rolls*/) const {
  const Value section = ensure_state_defaults(state);
  Lists lists;
  lists.completed = get_array(section, "completed_ids");
  lists.objective_states = get_dict(section, "objective_states");
  lists.accepted = get_array(section, "accepted_side_ids");
  lists.failed = get_array(section, "failed_side_ids");
  lists.seen = get_array(section, "seen_available_side_ids");
  lists.tracked = get_string(section, "tracked_side_id");
  lists.migration_log = get_array(section, "migration_log");

  const std::string type = get_string(command, "type");
  const std::string id = get_string(command, "quest_id");
  const Value* q = quest(id);
  const std::string quest_title = q != nullptr ? get_string(*q, "title") : "";
  std::string title, body;
  if (type == "quest.accept_side") {
    add_unique(lists.accepted, id);
    // Marked as seen too, so the quest does not count as new should it become available again.
    add_unique(lists.seen, id);
    // The first accepted quest is tracked by itself; a quest tracked already keeps its place.
    if (lists.tracked.empty()) lists.tracked = id;
    title = T_ACCEPTED;
    body = fmt(B_ACCEPTED, quest_title.empty() ? D_ACCEPTED : quest_title);
  } else if (type == "quest.track_side") {
    // There is one tracked id, so tracking a quest ends the tracking of another.
    lists.tracked = id;
    title = T_TRACKED;
    body = fmt(B_TRACKED, quest_title.empty() ? D_TRACKED : quest_title);
  } else if (type == "quest.untrack_side") {
    lists.tracked.clear();
    title = T_UNTRACKED;
    body = B_UNTRACKED;
  } else {
    // Adds all quests available now to those already seen, so quests that appear later still show
    // as new.
    for (const Value& v : array_ref(section, "available_side_ids")) add_unique(lists.seen, as_string(v));
    title = T_MARKED;
    body = B_MARKED;
  }
  const std::string emphasis = q != nullptr && !quest_title.empty() ? quest_title : EMPHASIS_SIDE;
  // The effect carries the whole new section, not a difference, next to the result shown to the
  // player.
  return accepted(Value{{"quest_state", build_section(state, std::move(lists))}},
                  Value{{"success", true},
                        {"blocked", false},
                        {"title", title},
                        {"body", body},
                        {"emphasis", words({emphasis})}});
}

// --- Evidence passes ---------------------------------------------------------------

Value Chapter1QuestSystem::target_ids(const Value& state, const Value& section, const Value& completed,
                                      std::optional<std::string>& active_id) const {
  // The quests that take evidence from a command: the mainline's quest and the active side quests,
  // as far as they are known and unfinished. If none remains, the quest the player is shown stands
  // in.
  Value out = Value::array();
  const auto consider = [&](const std::string& id) {
    if (quest(id) != nullptr && !completed_in(state, completed, id)) add_unique(out, id);
  };
  consider(get_string(dict_ref(state, "mainline_flow"), "active_quest_id"));
  for (const Value& v : array_ref(section, "active_side_ids")) consider(as_string(v));
  if (out.empty()) {
    // Read off the stored section, so the same for every pass over one state.
    if (!active_id) active_id = active_objective_id(state);
    consider(*active_id);
  }
  return out;
}

void Chapter1QuestSystem::record_for(const Value& state, const Value& ids, bool prerequisites_required,
                                     const Value& command, const Value& result, int64_t plot,
                                     const Value& completed, StatesView& objective_states) const {
  // Offers one command to each of the given quests and keeps what the evaluator records. With
  // `prerequisites_required` false, `requires` is left out of the test and `active_when` alone
  // decides, which lets a later quest gather evidence in advance.
  for (const Value& v : ids) {
    const std::string id = as_string(v);
    const Value* q = quest(id);
    if (q == nullptr || completed_in(state, completed, id)) continue;
    const bool allowed = prerequisites_required
                             ? prerequisites_met(state, *q, completed)
                             : active_when_holds(state, get_value(*q, "active_when"), completed);
    if (!allowed) continue;
    // The evaluator works on a copy of this quest's states. The copy goes back only if something
    // was recorded, so a pass without evidence does not make the view copy its table.
    Value held = get_dict(objective_states.get(), id);
    if (_evaluator->record_evidence(state, *q, command, result, plot, held))
      objective_states.write()[id] = std::move(held);
  }
}

// Has to name the same quests as replay_log does. If it left one out, a change of the log alone
// would not refresh an overview that depends on it.
bool Chapter1QuestSystem::overview_reads_action_log(const Value& state) const {
  // The quests replay_log would replay for, as the overview's lists name them.
  const Lists lists = load_lists(state, false);
  const std::string main_id = get_string(dict_ref(state, "mainline_flow"), "active_quest_id");
  if (quest(main_id) != nullptr && !completed_in(state, lists.completed, main_id)) return true;
  for (const Value& v : lists.accepted) {
    const std::string id = as_string(v);
    if (quest(id) != nullptr && !completed_in(state, lists.completed, id)) return true;
  }
  return false;
}

// Reads the action log again for the open quests and records evidence their states lack. It
// alternates two steps per entry and quest: rebuild the states until they no longer change, then
// offer the entry as evidence. The result reaches the view at the end, and only for quests that
// changed.
void Chapter1QuestSystem::replay_log(const Value& state, const Value& completed, const Value& accepted,
                                     StatesView& objective_states) const {
  const Value& log = array_ref(state, "action_log");
  if (log.empty()) return;
  Value targets = Value::array();
  const std::string main_id = get_string(dict_ref(state, "mainline_flow"), "active_quest_id");
  // The mainline's quest and the accepted side quests are replayed for, the same choice as in
  // overview_reads_action_log.
  if (quest(main_id) != nullptr && !completed_in(state, completed, main_id)) targets.push_back(main_id);
  for (const Value& v : accepted) {
    const std::string id = as_string(v);
    if (quest(id) != nullptr && !completed_in(state, completed, id)) add_unique(targets, id);
  }
  if (targets.empty()) return;
  // The state and the completed list stand still for the whole replay, so each
  // target's gate is read once, and its states are rebuilt only until they are
  // their own rebuild again (after evidence was written, once more).
  struct Target {
    const Value* quest;
    std::string id;
    Value held;
    bool changed = false;
    bool settled = false;                        // `held` is its own rebuild
    QuestObjectiveEvaluator::EvidenceGate gate;  // of `held`
  };
  std::vector<Target> open;
  for (const Value& v : targets) {
    const std::string id = as_string(v);
    const Value* q = quest(id);
    // A quest whose `active_when` is shut takes nothing from the log, as in record_for. `requires`
    // is not asked here.
    if (!active_when_holds(state, get_value(*q, "active_when"), completed)) continue;
    open.push_back(Target{q, id, Value(), false, false, {}});
  }
  // The live state's log read before over the same states with nothing it
  // reads moved: only the entries added since are read.
  const bool kept = kept_for(state) && !open.empty();
  std::vector<QuestObjectiveCache::LogTarget> folded;
  size_t seen = 0;
  if (kept) {
    // The pointers go into the table the view shows now. They stay good because nothing is written
    // to the view until the last loop.
    for (const Target& t : open)
      folded.push_back({_index.at(t.id), t.quest, &dict_ref(objective_states.get(), t.id)});
    std::vector<bool> settled;
    // The number of entries at the start of the log that were read before with the same outcome.
    // With 40 entries and 38 covered, reading begins at position 38; 0 means the whole log is
    // read.
    seen = _kept->log_fold_covers(folded, completed, accepted, log, settled);
    for (size_t i = 0; seen > 0 && i < open.size(); ++i) open[i].settled = settled[i];
  }
  // Each target's states are copied only when an entry is left to read.
  if (seen < log.size())
    for (Target& t : open) {
      // With no entry left to read, `held` stays null, which is why the code after the loop looks
      // at the view instead in that case.
      t.held = get_dict(objective_states.get(), t.id);
      t.gate = QuestObjectiveEvaluator::evidence_gate(*t.quest, t.held);
    }
  for (size_t at = seen; at < log.size(); ++at) {
    const Value& entry = log[at];
    // Nothing left that a rebuild or evidence could change: the rest of the log changes nothing.
    bool any = false;
    // A quest still matters if its states are not settled or a step of it is open for evidence.
    // When none matters, the remaining entries are skipped.
    for (const Target& t : open)
      any = any || !t.settled || QuestObjectiveEvaluator::open_for_evidence(*t.quest, t.held);
    if (!any) break;
    const std::string type = QuestObjectiveEvaluator::log_entry_type(entry);
    if (type.empty()) continue;
    // With every target its own rebuild, an entry no open step asks for
    // changes nothing: its command is not rebuilt.
    bool wanted = false;
    // While a quest is unsettled, an entry of any type is worth a visit, because the visit also
    // rebuilds its states.
    for (const Target& t : open) wanted = wanted || !t.settled || t.gate.admits(type);
    if (!wanted) continue;
    const Value command = QuestObjectiveEvaluator::command_from_log_entry(state, entry);
    const Value result = {{"title", get_string(entry, "title")}};
    // The same state is passed as before and after, since a replay has no earlier state to compare
    // with.
    const int64_t plot = QuestObjectiveEvaluator::affected_plot_id(state, state, command);
    for (Target& t : open) {
      if (!t.settled) {
        Value rebuilt = _evaluator->rebuild_states(state, *t.quest, false, t.held);
        // Compares the rebuild with its input. If they differ, the rebuild takes its place and is
        // itself checked at the next entry that is not skipped, until one comes out equal.
        t.settled = canonical_equal(rebuilt, t.held);
        if (!t.settled) {
          t.held = std::move(rebuilt);
          t.changed = true;
          t.gate = QuestObjectiveEvaluator::evidence_gate(*t.quest, t.held);
        }
      }
      if (_evaluator->write_evidence(state, *t.quest, command, result, plot, t.held)) {
        t.changed = true;
        // New evidence can change what a rebuild gives, so the states count as unsettled again. If
        // this was the last entry, the rebuild is left to build_section or complete_one, which
        // rebuild before they use the states.
        t.settled = false;
        t.gate = QuestObjectiveEvaluator::evidence_gate(*t.quest, t.held);
      }
    }
  }
  bool wrote = false;
  for (Target& t : open) wrote = wrote || t.changed;
  if (kept && !wrote) {
    std::vector<bool> settled;
    // Stays true only if every quest is settled and has no step open for evidence, so that later
    // entries could not matter to any of them.
    bool spent = true;
    for (const Target& t : open) {
      settled.push_back(t.settled);
      const Value& held = seen < log.size() ? t.held : dict_ref(objective_states.get(), t.id);
      spent = spent && t.settled && !QuestObjectiveEvaluator::open_for_evidence(*t.quest, held);
    }
    // Remembered only when no quest changed, for then the states read are the ones still stored,
    // and the next pass can begin after these entries.
    _kept->log_folded(folded, completed, accepted, log, seen, settled, spent);
  } else if (kept) {
    // The states are about to be replaced, so what was remembered about the old ones no longer
    // fits.
    _kept->drop_log_fold();
  }
  // Written back at the end, after the cache has used the pointers into the old table.
  for (Target& t : open) {
    if (t.changed) objective_states.write()[t.id] = std::move(t.held);
  }
}

void Chapter1QuestSystem::replay_stored_log(const Value& state, const Value& section, const Value& completed,
                                            StatesView& objective_states) const {
  replay_log(state, completed, array_ref(section, "accepted_side_ids"), objective_states);
}

// Completes the first target whose gates are open and whose objectives are all met, and adds it to
// `completed`. It does one per call on purpose: a second call sees the first quest as done, so a
// quest that waited for it can follow. Returns an empty id when none is ready.
std::string Chapter1QuestSystem::complete_one(const Value& state, const Value& targets, Value& completed,
                                              const Value& objective_states) const {
  for (const Value& v : targets) {
    const std::string id = as_string(v);
    const Value* q = quest(id);
    if (q == nullptr || completed_in(state, completed, id) || !prerequisites_met(state, *q, completed))
      continue;
    Value rebuilt;
    const Value& held = states_of(state, _index.at(id), false, dict_ref(objective_states, id), rebuilt);
    if (!_evaluator->objectives_complete(state, *q, held)) continue;
    completed.push_back(id);
    return id;
  }
  return "";
}

// Runs after a command and returns the effects it has on the quests, or an empty object. The log
// is replayed first, then the command is offered to the current quests, then to later ones that
// may gather evidence early, and at last up to two quests are completed.
Value Chapter1QuestSystem::observe_command(const Value& before, const Value& state, const Value& command,
                                           const Value& result) const {
  // A refused or failed command is no evidence.
  if (!get_bool(result, "success")) return Value::object();
  const Value* stored = find(state, "quest_state");
  Value fresh;  // only when nothing is stored yet
  const Value& section = stored != nullptr && stored->is_object() && !stored->empty()
                             ? *stored
                             : (fresh = ensure_state_defaults(state));
  // A copy, since complete_one appends to it while the stored section has to stay as it is for
  // comparison.
  Value completed = id_set(value_ref(section, "completed_ids"));
  StatesView states(dict_ref(section, "objective_states"));
  replay_stored_log(state, section, completed, states);

  const int64_t plot = QuestObjectiveEvaluator::affected_plot_id(before, state, command);
  std::optional<std::string> active_id;
  Value targets = target_ids(state, section, completed, active_id);
  record_for(state, targets, true, command, result, plot, completed, states);
  // Deferred quests bank matching commands while their activation holds.
  Value deferred = Value::array();
  // A quest gathers in advance when it is neither a target nor done, is accepted if it is a side
  // quest, has an open `active_when`, and one of its `command_success` steps matches this command.
  // Its `requires` may still be unmet.
  for (size_t i = 0; i < _quests.size(); ++i) {
    const Value& q = _quests[i];
    const std::string& id = _ids[i];
    if (id.empty() || holds(targets, id) || completed_in(state, completed, id)) continue;
    if (is_side(q) && !holds(array_ref(section, "accepted_side_ids"), id)) continue;
    if (!active_when_holds(state, get_value(q, "active_when"), completed)) continue;
    bool matches = false;
    for (const Value& o : array_ref(q, "objectives")) {
      matches = matches || (get_string(o, "type") == "command_success" &&
                            QuestObjectiveEvaluator::command_matches(o, command));
    }
    if (matches) deferred.push_back(id);
  }
  // Passes false because these quests are the ones whose prerequisites may be missing.
  record_for(state, deferred, false, command, result, plot, completed, states);

  Value newly = Value::array();
  const std::string first = complete_one(state, targets, completed, states.get());
  if (!first.empty()) {
    newly.push_back(first);
    // Read again because the finished quest drops out of the targets; with no target left, the
    // fallback quest is considered. The command is then offered to the new list, so one action can
    // finish a quest and also its successor.
    targets = target_ids(state, section, completed, active_id);
    record_for(state, targets, true, command, result, plot, completed, states);
    const std::string second = complete_one(state, targets, completed, states.get());
    if (!second.empty()) newly.push_back(second);
  }
  // Asked after the completions, so a gate that opened through them gives no notice.
  const std::string notice = gate_notice(state, command, completed);
  Value effects = update_effects(state, section, completed, states.get(), newly);
  // Added to the effects even when nothing else changed, so the returned record can hold the
  // notice alone.
  if (!notice.empty()) effects["quest_gate_notice"] = notice;
  return effects;
}

// Checks the quests when no command was given, for instance after the state moved in another way.
// It completes at most one quest per call, so a caller that wants a chain of them has to apply the
// effects and call again. An empty object means nothing to write.
Value Chapter1QuestSystem::reconcile_state(const Value& state) const {
  const Value* stored = find(state, "quest_state");
  Value fresh;  // only when nothing is stored yet
  const Value& section = stored != nullptr && stored->is_object() && !stored->empty()
                             ? *stored
                             : (fresh = ensure_state_defaults(state));
  Value completed = id_set(value_ref(section, "completed_ids"));
  StatesView states(dict_ref(section, "objective_states"));
  replay_stored_log(state, section, completed, states);
  std::optional<std::string> active_id;
  const Value targets = target_ids(state, section, completed, active_id);
  const std::string done = complete_one(state, targets, completed, states.get());
  // The completed quest has been added to `completed` already; the list passed here names it as
  // the one to reward.
  if (!done.empty()) return update_effects(state, section, completed, states.get(), Value::array({done}));
  // A side quest whose day has passed is failed from that midnight on, as a
  // reload would rebuild it, not only once the next command is observed.
  if (newly_expired(state, section, completed))
    return update_effects(state, section, completed, states.get(), Value::array());
  return Value::object();
}

// Uses the same day test as select and looks the quest up in the stored failed list. With an
// `expires_day` of 7 it answers true from day 8 on, until the section with the failure is stored.
bool Chapter1QuestSystem::newly_expired(const Value& state, const Value& section,
                                        const Value& completed) const {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  const Value& failed = array_ref(section, "failed_side_ids");
  for (const size_t i : _expiring) {
    const Value& q = _quests[i];
    if (day <= get_int(q, "expires_day", 0)) continue;
    const std::string id = get_string(q, "id");
    if (id.empty() || completed_in(state, completed, id)) continue;
    bool listed = false;
    for (const Value& f : failed) listed = listed || as_string(f) == id;
    if (!listed) return true;
  }
  return false;
}

// --- Update effects and rewards ----------------------------------------------------

Value Chapter1QuestSystem::update_effects(const Value& state, const Value& previous,
                                          const Value& completed_given, const Value& objective_states,
                                          const Value& newly) const {
  // Every rebuild closes the list over the main quests' prerequisites, as a
  // load does: a completed main quest's prerequisites count as completed at
  // once, with their flags and unlocks (a reload sets those from the list),
  // though no reward of theirs is paid.
  Value completed = completed_given;
  // Appends the missing prerequisites, which can make the list longer than the one given.
  _migration->close_prerequisites(completed);
  Value closed_in = Value::array();
  // Relies on new ids being appended behind the given ones: with 3 ids given and 5 after closing,
  // positions 3 and 4 are those added.
  for (size_t i = completed_given.size(); i < completed.size(); ++i) closed_in.push_back(completed[i]);
  // The live section, rebuilt from its own lists with nothing written since it
  // last matched its rebuild, is that rebuild again.
  const bool from_live = kept_for(state) && find(state, "quest_state") == &previous;
  // Compares addresses: `previous` has to be the very section in the live state, not an equal
  // copy. With a completion there is something to write in any case, so the shortcut below is not
  // for that.
  const bool live = newly.empty() && from_live;
  // An observer that wrote no state hands the stored table itself: no need to walk it.
  const Value& stored_states = value_ref(previous, "objective_states");
  // Skips the build when the picks, the completed list and the objective states all still hold.
  // The tests run from cheap to costly, and the first that fails leads to a normal build.
  if (live && section_stands(state, previous) &&
      identical_values(completed, id_set(value_ref(previous, "completed_ids"))) &&
      (&objective_states == &stored_states || identical_values(objective_states, stored_states)) &&
      objectives_hold(state, completed, objective_states))
    return Value::object();
  // Puts the stored lists together for a rebuild. `states_in_place` points at the caller's table,
  // which has to live until build_section returns.
  Lists lists;
  lists.completed = completed;
  lists.states_in_place = &objective_states;
  lists.accepted = id_set(get_value(previous, "accepted_side_ids"));
  lists.failed = id_set(get_value(previous, "failed_side_ids"));
  lists.seen = id_set(get_value(previous, "seen_available_side_ids"));
  lists.tracked = get_string(previous, "tracked_side_id");
  lists.migration_log = get_array(previous, "migration_log");
  // A completed side quest leaves the accepted list.
  Value accepted = Value::array();
  for (const Value& v : lists.accepted) {
    if (!completed_in(state, completed, as_string(v))) accepted.push_back(v);
  }
  lists.accepted = std::move(accepted);
  std::vector<std::string> shown;
  Picked picked;
  Value section =
      build_section(state, std::move(lists), from_live ? &shown : nullptr, from_live ? &picked : nullptr);
  // Room for every key below and the gate notice: growing would copy the
  // section each time (the members' keys are const, so a grown vector copies).
  Value effects = Value::object();
  reserve_members(effects, 16);
  // Collected by flag_quest, which takes each flag and unlock once, even if two quests name the
  // same one.
  Value flags = Value::array(), unlocks = Value::array();
  const auto flag_quest = [this, &flags, &unlocks](const Value& id_value) {
    const Value* q = quest(as_string(id_value));
    if (q == nullptr) return;
    add_unique(flags, COMPLETED_FLAG_PREFIX + get_string(*q, "id"));
    for (const Value& f : array_ref(*q, "completion_flags")) add_unique(flags, as_string(f));
    for (const Value& u : array_ref(*q, "unlocks")) add_unique(unlocks, as_string(u));
  };
  // Nothing was completed, so there is no reward: the section is written if it changed, and left
  // out of the effects if it equals the stored one.
  if (newly.empty()) {
    if (!canonical_equal(section, previous)) {
      // Written as built (a side quest run out overnight, a progress line the
      // day moved): the observers and the home record after the day see it by
      // value instead of rebuilding it to learn it stands, while nothing its
      // shown quests read is written after it.
      if (live && closed_in.empty())
        _kept->section_written(shown, _day_marks, section,
                               picks_read(state, value_ref(section, "completed_ids")),
                               chosen_in(picked, section));
      effects["quest_state"] = std::move(section);
      // Quests closed in as prerequisites still need their flags and unlocks, though they are not
      // announced as progress.
      if (!closed_in.empty()) {
        for (const Value& v : closed_in) flag_quest(v);
        effects["set_flag"] = std::move(flags);
        effects["unlock"] = std::move(unlocks);
      }
    } else if (live) {
      section_rebuilt(state, shown, section, shown.empty() ? chosen_in(picked, section) : Value());
    }
    return effects;
  }
  Value progress = Value::array();
  Value npc = Value::object(), resource = Value::object(), currency = Value::object(),
        inventory = Value::object();
  Value ensure_min = Value::object(), delta = Value::object();
  Value merged = {{"farm_change", Value::object()},
                  {"storage_change", Value::object()},
                  {"manor_change", Value::object()},
                  {"chapter1_longform_change", Value::object()}};
  // Pays the quests completed in this pass. With two at once their rewards are joined into one
  // record, by adding, by the greatest minimum or by merging, depending on the kind.
  for (const Value& v : newly) {
    const Value& q = *quest(as_string(v));
    const std::string id = get_string(q, "id");
    flag_quest(v);
    progress.push_back(Value{{"id", id},
                             {"title", get_string(q, "title")},
                             {"scope", get_string(q, "scope", "home")},
                             {"description", get_string(q, "description")}});
    // Added up: two quests paying 100 and 50 of one currency give 150.
    sum_into(npc, dict_ref(q, "npc_change"));
    sum_into(resource, dict_ref(q, "resource_change"));
    sum_into(currency, dict_ref(q, "currency_change"));
    sum_into(inventory, dict_ref(q, "inventory_change"));
    const Value& mins = dict_ref(q, "inventory_ensure_min");
    for (auto it = mins.begin(); it != mins.end(); ++it) {
      if (!is_whole(it.value())) continue;
      // A minimum is a level to reach, not an amount to add, so the greater one wins: 3 and 5 give
      // 5, not 8.
      ensure_min[it.key()] = std::max(get_int(ensure_min, it.key(), as_int(it.value())), as_int(it.value()));
    }
    // These changes are nested records, so they are merged instead of summed; on a conflict the
    // quest completed second wins.
    for (auto it = merged.begin(); it != merged.end(); ++it) merge_into(it.value(), dict_ref(q, it.key()));
    // One level deeper than the sums above: each group in the delta is added up on its own, and a
    // member that is not an object is skipped.
    const Value& d = dict_ref(q, "chapter1_longform_delta");
    for (auto it = d.begin(); it != d.end(); ++it) {
      if (!it.value().is_object()) continue;
      Value& into = ensure_dict(delta, it.key());
      sum_into(into, it.value());
    }
  }
  // Comes after the rewards and adds flags and unlocks alone; nothing is paid for these quests.
  for (const Value& v : closed_in) flag_quest(v);
  // Written as built, the completion's flags set with it: the records after
  // it see it by value instead of rebuilding it to learn it stands. Kept only
  // where those flags pick no other quest (so what the lists pick now is what
  // they pick once the flags are in), its picks read as the flags will be.
  if (from_live && shown.empty() && flags_pick_nothing(state, completed, flags))
    _kept->section_written(shown, _day_marks, section, picks_read(state, completed, &flags),
                           chosen_in(picked, section));
  // Moved only now, because the cache call above still reads the section.
  effects["quest_state"] = std::move(section);
  effects["set_flag"] = flags;
  effects["unlock"] = unlocks;
  effects["quest_progress"] = progress;
  // Leaves out empty rewards, so a caller sees a key only when there is something to apply.
  const auto put = [&effects](const char* key, const Value& v) {
    if (!v.empty()) effects[key] = v;
  };
  put("npc_change", npc);
  put("resource_change", resource);
  put("currency_change", currency);
  put("inventory_change", inventory);
  put("inventory_ensure_min", ensure_min);
  for (auto it = merged.begin(); it != merged.end(); ++it) put(it.key().c_str(), it.value());
  put("chapter1_longform_delta", delta);
  return effects;
}

// Tells the player that an action fits the mainline's quest but comes too early. The text is empty
// when the quest is unknown, finished, without a gate or already open, and when no step fits.
std::string Chapter1QuestSystem::gate_notice(const Value& state, const Value& command,
                                             const Value& completed) const {
  const std::string id = get_string(dict_ref(state, "mainline_flow"), "active_quest_id");
  const Value* q = quest(id);
  if (q == nullptr || completed_in(state, completed, id)) return "";
  const Value& aw = dict_ref(*q, "active_when");
  if (aw.empty() || active_when_holds(state, aw, completed)) return "";
  std::string title = get_string(*q, "title");
  if (title.empty()) title = id;
  const std::string reason = gate_reason(state, aw, completed);
  const Value& objectives = array_ref(*q, "objectives");
  const Value no_states = Value::object();
  for (size_t i = 0; i < objectives.size(); ++i) {
    const Value& o = objectives[i];
    // A step that waits for another one is left out, as it could not be the next to do.
    if (!o.is_object() || has(o, "after_objective")) continue;
    if (get_string(o, "type") == "command_success") {
      if (QuestObjectiveEvaluator::command_matches(o, command) &&
          QuestObjectiveEvaluator::state_match_holds(state, get_value(o, "state_match")))
        return fmt(GATE_COMMAND, title, reason);
      continue;
    }
    // A copy, because the id is filled in: a step without its own id gets one from its position,
    // which the evaluator needs to name it.
    Value probe = o;
    probe["id"] = QuestObjectiveEvaluator::objective_id(o, i);
    // Checked against empty states, so only what the game state itself shows can meet the step,
    // not evidence recorded earlier. The first fitting step decides which text is used.
    if (_evaluator->is_met(state, *q, probe, &no_states)) return fmt(GATE_STATE, title, reason);
  }
  return "";
}

// Finds the quest by address, so `q` has to be an element of `_quests` to profit from the kept
// previews; for a copy the preview is worked out each time.
Value Chapter1QuestSystem::preview_of(const Value& q) const {
  // Quests are fixed after construction and their display names read once.
  size_t index = 0;
  while (index < _quests.size() && &_quests[index] != &q) ++index;
  if (index == _quests.size()) return reward_preview(q);
  if (_previews.size() != _quests.size()) _previews.assign(_quests.size(), Value());
  Value& kept = _previews[index];
  // Null means not built yet. reward_preview returns an array even when there is nothing to show,
  // so an empty preview is kept as well and not built again.
  if (kept.is_null()) kept = reward_preview(q);
  return kept;
}

// A list written in the catalogue is shown as it is. Otherwise the lines are derived from the
// rewards, in the order resources, currency, items, village standing, persons, unlocks.
Value Chapter1QuestSystem::reward_preview(const Value& q) {
  if (const Value* c = find(q, "rewards_preview"); c != nullptr && c->is_array() && !c->empty()) return *c;
  Value out = Value::array();
  const auto add = [&out](const std::string& text) {
    // Lines after the third are dropped, so the order of the sections below decides what the
    // player sees: with three lines from money, an item and standing, an unlock does not appear.
    if (out.size() < 3) out.push_back(text);
  };
  const Value resource_names = reward_resource_names();
  const std::pair<const char*, const Value*> tables[] = {{"resource_change", &resource_names},
                                                         {"currency_change", &REWARD_CURRENCY_NAMES()},
                                                         {"inventory_change", &REWARD_INVENTORY_NAMES()}};
  for (const auto& [key, names] : tables) {
    const Value& rec = dict_ref(q, key);
    for (auto it = rec.begin(); it != rec.end(); ++it) {
      // Shows whole, positive amounts with a known name. A currency change of 50 silver_wen gives
      // "银钱 +50"; costs and fractions are left out.
      if (!is_whole(it.value()) || as_int(it.value()) <= 0 || !has(*names, it.key())) continue;
      add(get_string(*names, it.key()) + " +" + std::to_string(as_int(it.value())));
    }
  }
  const Value& npc = dict_ref(q, "npc_change");
  if (get_float(npc, "village_attitude", 0.0) > 0) add("村望 +" + number_text(npc["village_attitude"]));
  for (auto it = npc.begin(); it != npc.end(); ++it) {
    // The village standing has its own line above, and a loss of favour is not advertised.
    if (it.key() == "village_attitude" || as_float(it.value()) <= 0) continue;
    add(PlayerFacingNames::person_name(it.key()) + "认可 +" + number_text(it.value()));
  }
  for (const Value& u : array_ref(q, "unlocks")) {
    const std::string id = as_string(u);
    if (has(REWARD_UNLOCK_NAMES(), id)) add("解锁" + get_string(REWARD_UNLOCK_NAMES(), id));
  }
  return out;
}

// --- Queries ---------------------------------------------------------------------------

bool Chapter1QuestSystem::is_completed(const Value& state, const std::string& quest_id) const {
  // Reads the stored list without rebuilding the section; the completion flag and the older id
  // count here too.
  return completed_in(state, array_ref(dict_ref(state, "quest_state"), "completed_ids"), quest_id);
}

// Reports `active_when` alone, not the quests in `requires`. An unknown quest and one without
// conditions count as met.
Value Chapter1QuestSystem::quest_activation_gate(const Value& state, const std::string& quest_id) const {
  const Value* q = quest(quest_id);
  const Value ok = {{"met", true}, {"reason", ""}};
  if (q == nullptr) return ok;
  const Value& aw = dict_ref(*q, "active_when");
  const Value& completed = array_ref(dict_ref(state, "quest_state"), "completed_ids");
  if (aw.empty() || active_when_holds(state, aw, completed)) return ok;
  return Value{{"met", false}, {"reason", gate_reason(state, aw, completed)}};
}

// Builds the entry of any known quest, open or not, without asking the selection. It carries no
// `status` or `tracked` member, and an unknown id gives an empty object.
Value Chapter1QuestSystem::quest_brief_by_id(const Value& state, const std::string& quest_id) const {
  const Value* q = quest(quest_id);
  if (q == nullptr) return Value::object();
  // Stored command evidence still counts; nothing else is passed in.
  const Value& stored = dict_ref(dict_ref(dict_ref(state, "quest_state"), "objective_states"), quest_id);
  const Value states = _evaluator->rebuild_states(
      state, *q, false, _migration->normalise_objective_states(Value{{quest_id, stored}})[quest_id]);
  return quest_entry(state, *q, states);
}

Value Chapter1QuestSystem::active_objective_for_state(const Value& state) const {
  // The first of the section's active main, home, village and tracked-side
  // entries, built alone instead of rebuilding every quest of the section.
  const Lists lists = load_lists(state, true);
  const Selection sel = select(state, lists);
  const Value* shown = sel.main != nullptr ? sel.main : sel.first_open;
  // Nothing is open and nothing is tracked, so there is no goal to show.
  if (shown == nullptr && sel.tracked.empty()) return Value::object();
  const Value normalised = _dotted_ids ? _migration->normalise_objective_states(lists.objective_states)
                                       : lists.objective_states;  // normalised by load_lists
  const auto entry_of = [&](const Value& q) {
    // The section keys objective states by id, built from the quest that id indexes.
    const std::string id = get_string(q, "id");
    // Rebuilt for this one quest, as build_section does for all, so the entry agrees with the
    // section's own.
    const Value states = _evaluator->rebuild_states(
        state, _quests[_index.at(id)], completed_in(state, lists.completed, id), dict_ref(normalised, id));
    return quest_entry(state, q, states);
  };
  if (shown != nullptr) return entry_of(*shown);
  // The members added here are the ones an active side quest carries in the section; a main quest
  // has neither.
  Value e = entry_of(*quest(sel.tracked));
  e["status"] = "active";
  e["tracked"] = true;
  return e;
}

Value Chapter1QuestSystem::recommended_action_for_state(const Value& state) const {
  return get_dict(active_objective_for_state(state), "cta");
}

// A list with the one action id of the current goal, or an empty list when the call to action has
// none.
Value Chapter1QuestSystem::objective_action_ids_for_state(const Value& state) const {
  const std::string id = get_string(recommended_action_for_state(state), "action_id");
  return id.empty() ? Value::array() : Value::array({id});
}

Value Chapter1QuestSystem::active_objective_in(const Value& section) { return active_objective_ref(section); }

// For a section that is already built: the first filled entry in the order main, home, village,
// tracked side. The reference goes into `section`, so it must not outlive it; with no goal it is a
// shared empty object.
const Value& Chapter1QuestSystem::active_objective_ref(const Value& section) {
  static const Value none = Value::object();
  // build_section fills these from the same selection active_objective_for_state makes.
  for (const char* key : {"active_main", "active_home", "active_village", "tracked_side"}) {
    const Value& entry = dict_ref(section, key);
    if (entry.is_object() && !entry.empty()) return entry;
  }
  return none;
}

Value Chapter1QuestSystem::objective_action_ids_in(const Value& section) {
  // Read where it lies: only the call's action id is wanted.
  const std::string id = get_string(dict_ref(active_objective_ref(section), "cta"), "action_id");
  return id.empty() ? Value::array() : Value::array({id});
}

// Derives the flags from the given list alone, without looking at the state. They come in the
// order of the catalogue, whatever the order of the ids, and ids without a quest are ignored.
Value Chapter1QuestSystem::flags_for_completed(const Value& completed_ids) const {
  Value out = Value::array();
  for (const Value& q : _quests) {
    const std::string id = get_string(q, "id");
    if (id.empty() || !holds(completed_ids, id)) continue;
    add_unique(out, COMPLETED_FLAG_PREFIX + id);
    for (const Value& f : array_ref(q, "completion_flags")) add_unique(out, as_string(f));
  }
  return out;
}

// The same for unlocks; one granted by two completed quests appears once.
Value Chapter1QuestSystem::unlocks_for_completed(const Value& completed_ids) const {
  Value out = Value::array();
  for (const Value& q : _quests) {
    const std::string id = get_string(q, "id");
    if (id.empty() || !holds(completed_ids, id)) continue;
    for (const Value& u : array_ref(q, "unlocks")) add_unique(out, as_string(u));
  }
  return out;
}

}  // namespace tv
