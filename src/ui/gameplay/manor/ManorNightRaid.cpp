/*
 * Runs a night raid from the first warning to the choice made after it, as one record inside the
 * manor section whose stage says which commands are open. check and build both complete the stored
 * record through with_defaults, then _check judges the command or _apply edits its own copies and
 * returns the whole section as a change; the state passed in is not written. _apply relies on
 * _check having accepted the same command. daily_step moves the raid on with the calendar, and
 * overview shows it with the same defense_score and enemy_pressure that settle a wave.
 */
#include "ui/gameplay/manor/ManorNightRaid.h"

// Sections: fixed tables (slots, defenders, nodes, items, tactics); small
// helpers; records and defaults; defenders, nodes and scores; checks;
// settlements; the settled raid; the day step; the read model.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

using namespace kit;
using Rec = Record;

// ============================================================================
// Fixed tables
// ============================================================================

struct SlotDef {
  const char* id;
  const char* name;
  // Unused places are nullptr, as in the tower row, so a loop over the list has to test for null
  // before comparing.
  std::array<const char*, 4> fits;
  int64_t bonus;
  const char* fit_text;
};
// The order counts: auto_deploy fills empty slots from the top, and a wave wounds the first unhurt
// defender in this order, so whoever holds the gate is hit before the tower and the reserve.
// with_defaults spells out the same three ids and has to follow a change here.
constexpr std::array<SlotDef, 3> SLOTS = {{
    {"gate", "正门", {"tie_niu", "niu_mancang", "luo_qingshuang", "zheng_hu"}, 5, "擅守硬门"},
    {"tower", "哨塔", {"lei_heng", "luo_qingshuang", "meng_shan", nullptr}, 6, "擅长哨望"},
    {"reserve", "机动位", {"bai_susu", "shen_ruoyi", "qiao_muyan", "wen_shiyu"}, 5, "擅长机动支援"},
}};

struct DefenderDef {
  const char* id;
  const char* name;
  // Strength at health 70; _defender_power scales it by health and then adds gear. A member
  // outside the table counts 10.
  int64_t power;
};
constexpr std::array<DefenderDef, 13> DEFENDERS = {{
    {"tie_niu", "铁牛", 18},
    {"lei_heng", "石坚", 15},
    {"bai_susu", "白素素", 10},
    {"niu_mancang", "牛满仓", 14},
    {"shen_ruoyi", "沈如意", 9},
    {"qiao_muyan", "乔木烟", 14},
    {"luo_qingshuang", "罗青霜", 18},
    {"han_qiu", "韩秋", 8},
    {"wen_shiyu", "温时雨", 10},
    {"sun_duoliang", "孙多粮", 8},
    {"meng_shan", "孟山", 15},
    {"tian_yunniang", "田芸娘", 8},
    {"zheng_hu", "郑虎", 17},
}};
constexpr std::array<const char*, 3> SCOUTS = {"lei_heng", "meng_shan", "luo_qingshuang"};

struct NodeDef {
  const char* id;
  const char* name;
  int64_t bonus;
};
// auto_deploy tries nodes in this order. The first two are offered without a condition, so with
// both node slots empty it places caltrop and granary_shift and does not reach the ones below.
constexpr std::array<NodeDef, 5> NODES = {{
    {"caltrop", "拒马", 10},
    {"granary_shift", "粮仓转移", 6},
    {"wall_line", "篱墙外线", 12},
    {"watchtower", "瞭望塔", 9},
    {"powder_trap", "火药陷坑", 16},
}};
// with_defaults, _check and _apply also write these two ids out by hand, so a further slot needs
// more than a new entry here.
constexpr std::array<const char*, 2> NODE_SLOTS = {"node_1", "node_2"};

struct ItemDef {
  const char* id;
  const char* name;
  int64_t bonus;
  // True means that units used up in the fight are taken from the inventory at settlement; items
  // marked false come back untouched when the raid settles.
  bool consumable;
};
// commit_defense_item accepts these ids alone. The bonus counts once for each kind committed,
// however many units there are: three charcoal add 10, not 30.
constexpr std::array<ItemDef, 6> ITEMS = {{
    {"simple_spear", "简易长矛", 8, false},
    {"wooden_shield", "木制盾牌", 6, false},
    {"herbal_pack", "草药包", 4, true},
    {"water_bag", "粗布水囊", 4, false},
    {"charcoal", "火药炭包", 10, true},
    {"rough_black_powder", "粗制黑火药", 16, true},
}};

struct TacticDef {
  const char* id;
  const char* icon;
  const char* title;
  const char* description;
  const char* cost;
  const char* type;
  // Signed amounts added on top of what the wave's margin does: wall and guard belong to the
  // defenders, enemy is the attackers' morale, so a negative value there helps. score raises the
  // defence score for this one wave, before the margin is taken.
  int64_t wall, guard, enemy, score;
  const char* required_node;  // nullptr: none
  const char* node_or_role;   // nullptr: none
  bool injury_risk;
  bool protect_inventory;
  // One unit is spent from consumable_uses_remaining each time the tactic is used.
  const char* required_item;  // nullptr: none
  bool protect_family;
};
// The position is the rule for when a tactic appears: _wave_actions offers the first four rows on
// the first wave and the last four on later ones. A row inserted in the middle pushes a tactic
// into the other half.
constexpr std::array<TacticDef, 8> TACTICS = {{
    {"hold_wall", "守", "固守墙头", "稳住墙线，少伤人但墙吃力", "墙耐久换士气", "primary", -6, 8, -10, 8,
     nullptr, nullptr, false, false, nullptr, false},
    {"lure_caltrop", "拒", "诱敌撞拒马", "把第一波引到拒马前，敌胆降得更快", "需拒马节点", "secondary", -4, 5,
     -18, 12, "caltrop", nullptr, false, false, nullptr, false},
    {"tower_suppress", "箭", "哨塔压制", "从高处先压乱来路", "需哨塔或斥候", "secondary", -3, 4, -15, 11,
     nullptr, "watchtower", false, false, nullptr, false},
    {"counter_push", "冲", "开门短击", "冒险反冲，成则敌胆大落", "伤员风险", "danger", 2, -5, -22, 9, nullptr,
     nullptr, true, false, nullptr, false},
    {"rescue_fire", "救", "优先救火", "保住屋内和伤员，士气更稳", "可耗草药包", "primary", -5, 10, -8, 7,
     nullptr, nullptr, false, false, nullptr, false},
    {"move_granary", "仓", "转移粮仓", "先护粮袋，减少战后货损", "需粮仓节点更稳", "secondary", -8, 3, -9, 8,
     nullptr, nullptr, false, true, nullptr, false},
    {"powder_deterrence", "雷", "火药震慑", "以粗制黑火药和陷坑压碎第二波胆气", "消耗粗制黑火药1", "danger",
     4, 7, -30, 18, nullptr, nullptr, false, false, "rough_black_powder", false},
    {"fall_back_family", "护", "放弃外墙保家眷", "墙线吃亏，但家人少受惊吓", "墙耐久下降", "secondary", -16,
     6, -12, 6, nullptr, nullptr, false, false, nullptr, true},
}};

constexpr const char* DEFAULT_VARIANT_TITLE = "流寇探路";
constexpr const char* DEFAULT_WARNING_BODY = "旧脚印刚被风埋，新脚印又绕到院外，夜里恐怕还要来人。";
constexpr const char* DEFAULT_DIRECTION = "西山小路";
constexpr const char* WARNING_RESULT_TEXT = "拒马未立，家里只能靠人醒着守。";
constexpr const char* DUE_STATE = "夜袭已至，须先布阵再逐波应对";
// The wife and the child, by their catalogue names.
std::string prepared_line() {
  return "你把拒马拖到院门外，" + PlayerFacingNames::person_name("vuz") + "终于敢把" +
         PlayerFacingNames::person_name("doz") + "往屋里带。";
}
constexpr const char* DUE_LOG = "夜袭已至，守夜名册和工事账摊到院门前。";
constexpr size_t LOG_LIMIT = 6;

// Returns a pointer into the constant table, or nullptr for an unknown or empty id. The checks use
// that null to refuse a command, and the four lookups after this one work the same way.
const SlotDef* slot_def(const std::string& id) {
  for (const SlotDef& s : SLOTS) {
    if (id == s.id) return &s;
  }
  return nullptr;
}
const DefenderDef* defender_def(const std::string& id) {
  for (const DefenderDef& d : DEFENDERS) {
    if (id == d.id) return &d;
  }
  return nullptr;
}
const NodeDef* node_def(const std::string& id) {
  for (const NodeDef& n : NODES) {
    if (id == n.id) return &n;
  }
  return nullptr;
}
const ItemDef* item_def(const std::string& id) {
  for (const ItemDef& i : ITEMS) {
    if (id == i.id) return &i;
  }
  return nullptr;
}
const TacticDef* tactic_def(const std::string& id) {
  for (const TacticDef& t : TACTICS) {
    if (id == t.id) return &t;
  }
  return nullptr;
}

// ============================================================================
// Small helpers
// ============================================================================

bool in(const std::string& s, std::initializer_list<const char*> list) {
  for (const char* e : list) {
    if (s == e) return true;
  }
  return false;
}

bool contains_text(const std::string& hay, const std::string& needle) {
  // find would report an empty needle at position 0; here it counts as not contained, so an empty
  // text is not mistaken for one already present.
  return !needle.empty() && hay.find(needle) != std::string::npos;
}

// A successful settlement: the whole manor section, the extra effects, the narration.
Value accept(const Value& manor, Value effects, const std::string& title, const std::string& body,
             const std::vector<std::string>& emphasis) {
  // The section is sent whole, so the caller must have put its finished raid into manor before
  // calling.
  Value result = success_result(title, body, words(emphasis));
  effects["manor_change"] = manor;
  // Copied before the move in the next line; with the order reversed the narration would have lost
  // its text.
  effects["narration"] = result;
  return accepted(std::move(effects), std::move(result));
}

// The manor's log with `line` on top, the oldest past the limit dropped.
Value log_with(const Value& manor, const std::string& line) {
  const Value& old = array_ref(manor, "defense_log");
  Value log = Value::array();
  log.get_ref<Value::array_t&>().reserve(std::min<size_t>(old.size() + 1, LOG_LIMIT));
  log.push_back(line);
  for (const Value& entry : old) {
    // Tested before each append, so six old entries leave the newest five below the new line.
    if (log.size() >= LOG_LIMIT) break;
    log.push_back(entry);
  }
  return log;
}

void push_log(Value& manor, const std::string& line) { manor["defense_log"] = log_with(manor, line); }

std::string defender_name(const std::string& id) {
  if (const DefenderDef* d = defender_def(id)) return d->name;
  return PlayerFacingNames::safe_label(id, "未命名守卫");
}

std::string node_label(const std::string& id) {
  if (const NodeDef* n = node_def(id)) return n->name;
  return PlayerFacingNames::safe_label(id, "未命名防线");
}

std::string item_name(const std::string& id, const char* fallback = PlayerFacingNames::UNKNOWN_ITEM_NAME) {
  const ItemDef* d = item_def(id);
  return PlayerFacingNames::display_name(id, d != nullptr ? d->name : "", fallback);
}

// An unknown slot or an unlisted member gives 0. luo_qingshuang is in two lists and gets 5 at the
// gate but 6 on the tower.
int64_t fit_bonus(const std::string& slot_id, const std::string& member_id) {
  const SlotDef* s = slot_def(slot_id);
  if (s == nullptr) return 0;
  for (const char* m : s->fits) {
    if (m != nullptr && member_id == m) return s->bonus;
  }
  return 0;
}

std::string fit_text(const std::string& slot_id, const std::string& member_id) {
  const SlotDef* s = slot_def(slot_id);
  const int64_t bonus = fit_bonus(slot_id, member_id);
  if (s == nullptr) return bonus > 0 ? "岗位适配" : "平常适配";
  return bonus > 0 ? s->fit_text : "平常适配";
}

std::string slot_name(const std::string& id) {
  if (const SlotDef* s = slot_def(id)) return s->name;
  return "守位";
}

std::string node_slot_name(const std::string& id) {
  if (id == "node_1") return "第一节点";
  if (id == "node_2") return "第二节点";
  return "防御节点";
}

bool is_scout(const std::string& id) {
  return std::find_if(SCOUTS.begin(), SCOUTS.end(), [&](const char* s) { return id == s; }) != SCOUTS.end();
}

bool value_not_empty(const Value& v) {
  if (v.is_null()) return false;
  if (v.is_string()) return !v.get<std::string>().empty();
  if (v.is_object() || v.is_array()) return !v.empty();
  if (v.is_boolean()) return v.get<bool>();
  return true;
}

// Owning one piece is enough and nothing is used up. The raw count is asked, not the available
// one, so a reserved piece still works; a positive entry in xinhuo_buffs does the same without the
// item.
bool buff_active(const Value& state, const std::string& id) {
  return InventoryReservationResolver::raw_count(state, id) > 0 ||
         get_float(dict_ref(state, "xinhuo_buffs"), id) > 0.0;
}

// Matches parts of the key and stops at the first hit, so the order matters: a key such as
// "rainstorm" holds both words and gives -6, not -3.
int64_t weather_delta(const std::string& key) {
  if (key.find("storm") != std::string::npos) return -6;
  if (key.find("rain") != std::string::npos) return -3;
  if (key.find("drought") != std::string::npos) return 2;
  return 0;
}

// A state without weather reads as drought_heat, which weather_delta turns into +2 defence.
std::string weather_key(const Value& state) { return get_string(state, "weather", "drought_heat"); }

// The one gate for the commands that change the layout. It closes when begin_raid sets
// wave_choice, so slots, nodes and commitments stay fixed while waves are scored.
bool accepts_deployment(const Value& raid) {
  return !get_bool(raid, "settled") &&
         in(get_string(raid, "stage"), {"warning", "prepared", "deployment", "ready"});
}

// The least a raid needs is one defender and one node, in whatever slot; committed items do not
// count towards it.
bool deployment_ready(const Value& raid) {
  bool defender = false, node = false;
  for (const auto& [k, v] : dict_ref(raid, "defender_slots").items())
    defender = defender || !as_string(v).empty();
  for (const auto& [k, v] : dict_ref(raid, "defense_nodes").items()) node = node || !as_string(v).empty();
  return defender && node;
}

// Works in both directions: taking away the last node turns ready back into deployment. It also
// replaces warning and prepared, so the first layout command moves the raid into the deployment
// stage.
void set_stage_after_deployment(Value& raid) {
  raid["stage"] = deployment_ready(raid) ? "ready" : "deployment";
}

int64_t clamp_int(int64_t v, int64_t lo, int64_t hi) { return std::clamp(v, lo, hi); }

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

// slot_id wins over slot when both are given. An empty result means the command named no slot,
// which some commands accept.
std::string command_slot(const Value& command) {
  std::string slot = get_string(command, "slot_id");
  if (slot.empty()) slot = get_string(command, "slot");
  return slot;
}

// A missing, zero or negative count is read as 1, so a commit cannot lower what is already
// committed.
int64_t command_count(const Value& command) { return std::max<int64_t>(1, get_int(command, "count", 1)); }

}  // namespace

// ============================================================================
// Records and defaults
// ============================================================================

ManorNightRaid::ManorNightRaid(const ManorBuildingCatalog& catalog, const Value& trial_templates)
    : _catalog(catalog) {
  // Entries that are not objects are dropped here, so the later loops over _trials read fields
  // without testing the type. Anything but an array leaves the list empty, and start_raid_trial is
  // then refused for every id.
  if (trial_templates.is_array()) {
    for (const Value& t : trial_templates) {
      if (t.is_object()) _trials.push_back(t);
    }
  }
}

// A new raid command needs an entry here, a branch in _check and a branch in _apply; a type
// without its branch falls through to the refusal at the end of either.
bool ManorNightRaid::handles(const std::string& type) {
  return in(type, {"manor.prepare_defense", "manor.assign_defender", "manor.remove_defender",
                   "manor.assign_defense_node", "manor.remove_defense_node", "manor.commit_defense_item",
                   "manor.remove_defense_item", "manor.auto_deploy", "manor.begin_raid",
                   "manor.start_raid_trial", "manor.resolve_wave", "manor.resolve_aftermath"});
}

// Never returns an empty list: the built-in raid stands in when the balance holds no usable entry.
// Callers depend on this, as they take element 0 or divide by the size.
Value ManorNightRaid::_variants() const {
  Value out = Value::array();
  for (const Value& v : array_ref(_catalog.balance(), "raid_variants")) {
    if (v.is_object()) out.push_back(v);
  }
  if (out.empty()) {
    out.push_back(Value{{"id", "bandit_scout"},
                        {"title", "流寇探路"},
                        {"body", "西山脚印乱，像有人摸清了仓门和井口。"},
                        {"risk", 2},
                        {"enemy_count", 18},
                        {"waves", 2},
                        {"direction", "西山小路"},
                        {"prepared_result", "拒马拖慢第一波脚步，守夜人终于没有空手发抖。"},
                        {"unprepared_result", "院外一阵乱砸，粮袋破了口，丫丫抱着被角一夜没睡。"},
                        {"log_prepared", "流寇探路撞上拒马，没能摸清仓门。"},
                        {"loss", get_dict(_catalog.balance(), "unprepared_loss")}});
  }
  return out;
}

// Returns a copy, because a reference could point into the local scratch and would end with it.
Value ManorNightRaid::_variant_for(const Value& raid) const {
  Value scratch;
  return _variant_ref(raid, scratch);
}

// The configured variants are read in place; only the built-in one is built, into `scratch`.
const Value& ManorNightRaid::_variant_ref(const Value& raid, Value& scratch) const {
  // The reference may point into the balance, a trial or `scratch`, so the caller must keep
  // scratch alive as long as it uses the result.
  const Value& configured = array_ref(_catalog.balance(), "raid_variants");
  const Value* first = nullptr;
  for (const Value& v : configured) {
    if (v.is_object()) {
      first = &v;
      break;
    }
  }
  // Looked up by id among the variants first and the trials after them, so a variant wins over a
  // trial with the same id. An empty or unknown id falls back to the first variant, which means a
  // raid record is never without one.
  const std::string id = get_string(raid, "variant_id");
  if (!id.empty()) {
    if (first != nullptr) {
      for (const Value& v : configured) {
        if (v.is_object() && get_string(v, "id") == id) return v;
      }
    } else {
      scratch = _variants()[0];
      if (get_string(scratch, "id") == id) return scratch;
    }
    for (const Value& t : _trials) {
      if (get_string(t, "id") == id) return t;
    }
  }
  if (first != nullptr) return *first;
  if (scratch.is_null()) scratch = _variants()[0];
  return scratch;
}

Value ManorNightRaid::_weather(const Value& state) const {
  Value effect = _weather_effect ? _weather_effect(weather_key(state)) : Value::object();
  return effect.is_object() ? effect : Value::object();
}

// The catalogue's own balance comes first, then the manor part of the balance passed in, then day
// 3. A value that is not a number is passed over.
int64_t ManorNightRaid::night_raid_day(const Value& whole_balance) const {
  const Value& b = _catalog.balance();
  if (const Value* v = find(b, "night_raid_day"); v != nullptr && is_number(*v)) return as_int(*v);
  if (const Value* v = find(dict_ref(whole_balance, "manor"), "night_raid_day");
      v != nullptr && is_number(*v)) {
    return as_int(*v);
  }
  return 3;
}

// Starts from an empty object and carries over raid_count alone, so slots, items, wall and morale
// of the previous raid are gone. The result is incomplete until with_defaults has filled in those
// fields from the present state.
Value ManorNightRaid::make_warning(const Value& manor, const Value& previous, const Value& variant,
                                   int64_t day) const {
  Value raid = Value::object();
  const std::string title = get_string(variant, "title", DEFAULT_VARIANT_TITLE);
  raid["stage"] = "warning";
  raid["title"] = "夜袭预警 · " + title;
  std::string body = get_string(variant, "body", DEFAULT_WARNING_BODY);
  const std::string scout = _catalog.watchtower_scout_text(manor);
  if (!scout.empty() && !contains_text(body, scout)) body += "\n\n" + scout;
  raid["body"] = body;
  const int64_t risk = clamp_int(get_int(variant, "risk", 2) - _catalog.building_risk_reduction(manor), 0, 4);
  raid["risk"] = ManorBuildingCatalog::risk_text(risk);
  raid["prepared"] = false;
  raid["settled"] = false;
  raid["warning_day"] = day;
  // Set to the warning day, so a raid can be started by hand as soon as its layout is ready.
  // daily_step still waits out the warning days: a warning on day 5 with one warning day comes due
  // on day 6.
  raid["next_raid_day"] = day;
  // daily_step picks the next variant from this count; without it the sequence would start over
  // with each warning.
  raid["raid_count"] = get_int(previous, "raid_count", 0);
  raid["variant_id"] = get_string(variant, "id");
  raid["variant_title"] = title;
  raid["enemy_count"] = get_int(variant, "enemy_count", 18);
  raid["waves"] = get_int(variant, "waves", 2);
  raid["direction"] = get_string(variant, "direction", DEFAULT_DIRECTION);
  raid["result_text"] = WARNING_RESULT_TEXT;
  raid["aftermath_pending"] = false;
  raid["aftermath_choice_id"] = "";
  raid["aftermath_result_text"] = "";
  return raid;
}

Value ManorNightRaid::initial_raid(const Value& manor) const {
  Value raid = make_warning(manor, Value::object(), _variants()[0], 1);
  // Replaces the warning's same-day value, so the first raid keeps to the configured day, 3 by
  // default, unless prepare_defense moves it.
  raid["next_raid_day"] = night_raid_day();
  return raid;
}

// Level 2 gives 58 + 36 = 94 with the defaults, and the extra 8 would bring it to 102, which the
// clamp cuts to 100. The lower bound of 35 holds even if the configured rates are small.
int64_t ManorNightRaid::_initial_wall(const Value& manor) const {
  const Value& rates = dict_ref(dict_ref(_catalog.balance(), "level_effect_rates"), "wall");
  int64_t hp =
      get_int(rates, "hp_base", 58) + _catalog.level(manor, "wall") * get_int(rates, "hp_per_level", 18);
  // The bonus hangs on these words in defense_state, so the text that carries them cannot be
  // reworded without changing the wall.
  if (contains_text(get_string(manor, "defense_state"), "缝隙已补")) hp += 8;
  return clamp_int(hp, 35, 100);
}

// Fills in fields that are absent or of the wrong type and keeps the ones that are valid. check,
// build and overview pass the raid through here first, which is why the code after them indexes
// slots, nodes and items directly.
Value ManorNightRaid::with_defaults(const Value& state, const Value& manor, Value raid_in) const {
  Value raid = raid_in.is_object() ? std::move(raid_in) : Value::object();
  const std::string stage = get_string(raid, "stage");
  Value variant_scratch;
  const Value& variant = _variant_ref(raid, variant_scratch);
  auto number_or = [&raid](const char* key, int64_t def) {
    if (!is_number(value_ref(raid, key))) raid[key] = def;
  };
  auto dict_with = [&raid](const char* key, std::initializer_list<const char*> keys) {
    if (!value_ref(raid, key).is_object()) raid[key] = Value::object();
    Value& dict = raid[key];
    for (const char* k : keys) {
      const Value* v = find(dict, k);
      if (v == nullptr || !v->is_string()) dict[k] = "";
    }
  };
  number_or("wave_index", 0);
  if (!value_ref(raid, "wave_history").is_array()) raid["wave_history"] = Value::array();
  dict_with("defender_slots", {"gate", "tower", "reserve"});
  dict_with("defense_nodes", {"node_1", "node_2"});
  if (!value_ref(raid, "committed_items").is_object()) raid["committed_items"] = Value::object();
  // Taken once: when the raid already stores a wall_hp it stays, so a wall built later does not
  // strengthen that raid.
  number_or("wall_hp", _initial_wall(manor));
  // Squad morale, 62 when absent, plus the patrol bonus. The clamp to at least 35 starts even a
  // worn-out squad well above the 10 at which a wave ends the raid early.
  const int64_t morale = get_int(dict_ref(state, "squad"), "morale", 62) +
                         get_int(dict_ref(dict_ref(state, "roster"), "job_effects"), "patrol_guard_bonus", 0);
  number_or("guard_morale", clamp_int(morale, 35, 100));
  number_or("enemy_morale", 100);
  if (!value_ref(raid, "injured_member_ids").is_array()) raid["injured_member_ids"] = Value::array();
  if (!value_ref(raid, "injury_damage_by_member").is_object())
    raid["injury_damage_by_member"] = Value::object();
  if (!value_ref(raid, "consumable_uses_remaining").is_object()) {
    Value uses = Value::object();
    // Derived from the commitments only while waves are being fought. In other stages the table
    // starts empty, and begin_raid fills it.
    if (stage == "wave_choice") {
      for (const auto& [id, count] : raid["committed_items"].items()) {
        const ItemDef* d = item_def(id);
        if (d != nullptr && d->consumable && as_int(count) > 0) uses[id] = as_int(count);
      }
    }
    raid["consumable_uses_remaining"] = std::move(uses);
  }
  number_or("player_decision_count", 0);
  if (!value_ref(raid, "requires_player_action").is_boolean()) {
    raid["requires_player_action"] = in(stage, {"deployment", "ready", "wave_choice"});
  }
  number_or("waves", get_int(variant, "waves", 2));
  number_or("enemy_count", get_int(variant, "enemy_count", 18));
  if (!value_ref(raid, "direction").is_string())
    raid["direction"] = get_string(variant, "direction", DEFAULT_DIRECTION);
  // During the fight the tactics are rebuilt at each read, so their locks follow the nodes and
  // uses of the moment. This has to come last, because _wave_actions reads wave_index, slots,
  // nodes and uses that are filled above. A settled raid keeps its stored empty list.
  if (!value_ref(raid, "wave_actions").is_array() || stage == "wave_choice") {
    raid["wave_actions"] = _wave_actions(state, raid);
  }
  return raid;
}

// ============================================================================
// Defenders, nodes and scores
// ============================================================================

std::vector<std::string> ManorNightRaid::available_defenders(const Value& state) const {
  // Owned members come first in their stored order, then members of the active squad who are not
  // among them. auto_deploy takes people from the front, so this order decides who is posted.
  const Value& squad = dict_ref(state, "squad");
  const Value& roster = dict_ref(state, "roster");
  const Value& station = dict_ref(dict_ref(state, "explore"), "station");
  // Both signs are needed: a status of out without a pending expedition leaves the squad at home.
  const bool out = get_string(squad, "expedition_status") == "out" &&
                   value_not_empty(get_value(squad, "pending_expedition"));
  std::vector<std::string> active;
  for (const Value& id : array_ref(squad, "active_member_ids")) {
    if (id.is_string()) active.push_back(id.get<std::string>());
  }
  // Three things keep someone off the list: holding the active station, two or more unpaid days,
  // or health below 40. Exactly 40 still serves, and an unrecorded health counts as 70.
  auto unavailable = [&](const std::string& id) {
    if (get_bool(station, "active") && get_string(station, "member_id") == id) return true;
    if (get_int(dict_ref(roster, "unpaid_days"), id, 0) >= 2) return true;
    return get_float(dict_ref(squad, "member_health"), id, 70.0) < 40.0;
  };
  std::vector<std::string> list;
  auto listed = [&](const std::string& id) { return std::find(list.begin(), list.end(), id) != list.end(); };
  for (const Value& v : array_ref(roster, "owned_member_ids")) {
    const std::string id = as_string(v);
    if (id.empty() || listed(id) || unavailable(id)) continue;
    if (out && std::find(active.begin(), active.end(), id) != active.end()) continue;
    list.push_back(id);
  }
  if (!out) {
    for (const std::string& id : active) {
      if (!id.empty() && !listed(id) && !unavailable(id)) list.push_back(id);
    }
  }
  return list;
}

std::vector<ManorNightRaid::Node> ManorNightRaid::_offered_nodes(const Value& state,
                                                                 const Value& manor) const {
  std::vector<Node> out;
  const bool wall =
      _catalog.level(manor, "wall") > 0 || contains_text(get_string(manor, "defense_state"), "篱墙");
  const bool tower = _catalog.level(manor, "watchtower") > 0;
  // Searches the list in its written form. The quotes are part of the search, so an entry
  // "rough_black_powder" does not match "black_powder". The unlock flag opens the node as well.
  const bool powder =
      contains_text(canonical_json(array_ref(dict_ref(state, "tech_tree"), "completed_nodes")),
                    "\"black_powder\"") ||
      get_bool(dict_ref(state, "unlocks"), "tech_black_powder");
  for (const NodeDef& n : NODES) {
    const std::string id = n.id;
    bool offered = true;
    bool placeable = true;
    if (id == "wall_line") offered = wall;
    if (id == "watchtower") offered = tower;
    if (id == "powder_trap") {
      offered = powder;
      // Known but out of powder: the node stays in the list with available false, so it can be
      // shown, while assigning it is refused.
      placeable = InventoryReservationResolver::available_count(state, "rough_black_powder") >= 1;
    }
    if (offered) out.push_back(Node{id, n.name, n.bonus, placeable});
  }
  return out;
}

bool ManorNightRaid::_node_offered(const Value& state, const Value& manor, const std::string& node_id,
                                   bool need_placeable) const {
  for (const Node& n : _offered_nodes(state, manor)) {
    if (n.id == node_id) return !need_placeable || n.available;
  }
  return false;
}

int64_t ManorNightRaid::_defender_power(const Value& state, const std::string& member_id) const {
  const DefenderDef* d = defender_def(member_id);
  const double base = d != nullptr ? static_cast<double>(d->power) : 10.0;
  const double health =
      std::clamp(get_float(dict_ref(dict_ref(state, "squad"), "member_health"), member_id, 70.0), 1.0, 100.0);
  // The factor runs from 0.655 at health 1 through 1.0 at 70 to 1.15 at 100, so a power of 18
  // becomes 21 at full health and 15 at 40.
  int64_t power = round_to_int(base * (0.65 + health / 200.0));
  // Gear is added after the health factor, so a wounded member's gear keeps its full worth. It is
  // counted per equipment slot: the same item in two slots counts twice.
  for (const auto& [slot, item] :
       dict_ref(dict_ref(dict_ref(state, "squad"), "equipment"), member_id).items()) {
    (void)slot;
    const std::string id = as_string(item);
    if (id == "simple_spear")
      power += 5;
    else if (id == "wooden_shield")
      power += 3;
    else if (id == "simple_bow")
      power += 4;
    else if (id == "herbal_pack")
      power += 2;
  }
  return power;
}

// Starts at 32 with an empty layout and adds people, nodes, items, patrol, buffs, techniques and
// weather. With tie_niu at the gate at health 70 (18 + 5), caltrop placed (10), a spear committed
// (8) and drought weather (2), and nothing else, the score is 75.
int64_t ManorNightRaid::defense_score(const Value& state, const Value& manor, const Value& raid) const {
  int64_t score = 32;
  for (const auto& [slot, member] : dict_ref(raid, "defender_slots").items()) {
    const std::string id = as_string(member);
    if (!id.empty()) score += _defender_power(state, id) + fit_bonus(slot, id);
  }
  std::vector<std::string> seen;
  // The offered nodes are the same for every slot: worked out once, when a slot holds one.
  std::optional<std::vector<Node>> offered;
  for (const auto& [slot, node] : dict_ref(raid, "defense_nodes").items()) {
    const std::string id = as_string(node);
    if (id.empty() || std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    if (!offered) offered = _offered_nodes(state, manor);
    const bool listed =
        std::any_of(offered->begin(), offered->end(), [&id](const Node& n) { return n.id == id; });
    // A placed node that is no longer on offer adds nothing, although it still fills its slot.
    if (listed) {
      if (const NodeDef* n = node_def(id)) score += n->bonus;
    }
  }
  for (const auto& [id, count] : dict_ref(raid, "committed_items").items()) {
    const ItemDef* d = item_def(id);
    if (d != nullptr && as_int(count) > 0) score += d->bonus;
  }
  score += get_int(dict_ref(dict_ref(state, "roster"), "job_effects"), "patrol_guard_bonus", 0);
  if (buff_active(state, "spring_steel_strip")) score += 6;
  score += 5 * ManorBuildingCatalog::tech_reduction(ManorBuildingCatalog::manor_tech_effects(state, manor));
  score += weather_delta(weather_key(state));
  return std::max<int64_t>(1, score);
}

// Uses the variant's own risk, not the reduced risk shown to the player. With the built-in raid,
// 18 enemies in 2 waves at risk 2 and morale 100 give 9 + 16 + 0 + 8 = 33 for the first wave; the
// second adds 7 and loses what the enemy's morale has dropped.
int64_t ManorNightRaid::enemy_pressure(const Value& raid, int64_t enemy_morale) const {
  Value scratch;
  const Value& variant = _variant_ref(raid, scratch);
  const int64_t enemies = get_int(raid, "enemy_count", get_int(variant, "enemy_count", 18));
  const int64_t waves = std::max<int64_t>(1, get_int(raid, "waves", get_int(variant, "waves", 2)));
  // Rounds up, so 19 enemies in 2 waves press with 10 each time. waves is at least 1 here, which
  // rules out a division by zero.
  const int64_t per_wave = (enemies + waves - 1) / waves;
  const int64_t pressure = per_wave + 8 * get_int(variant, "risk", 2) + 7 * get_int(raid, "wave_index", 0) +
                           round_to_int(static_cast<double>(enemy_morale) / 12.0);
  return std::max<int64_t>(8, pressure);
}

int64_t ManorNightRaid::additional_commit(const Value& state, const Value& raid,
                                          const std::string& item_id) const {
  const int64_t raw = InventoryReservationResolver::raw_count(state, item_id);
  // The flag leaves this raid's commitments out of the reserved count, since they are subtracted
  // below from the raid record in hand; counted in both places they would shrink the stock twice.
  // With 5 owned, 1 reserved elsewhere and 2 committed, 2 more can be added.
  const int64_t reserved =
      InventoryReservationResolver::reserved_count(state, item_id, Value{{"ignore_raid_committed", true}});
  const int64_t committed = get_int(dict_ref(raid, "committed_items"), item_id, 0);
  return std::max<int64_t>(0, raw - reserved - committed);
}

// Returns the reason a tactic is locked, or "" when it can be used. _wave_actions shows the text
// on the row and _check refuses the command with the same words, so both agree.
std::string ManorNightRaid::_tactic_block(const Value& raid, const Value& tactic) const {
  const Value& nodes = dict_ref(raid, "defense_nodes");
  auto node_placed = [&nodes](const std::string& id) {
    for (const auto& [k, v] : nodes.items()) {
      if (as_string(v) == id) return true;
    }
    return false;
  };
  const std::string need_node = get_string(tactic, "required_node");
  if (!need_node.empty() && !node_placed(need_node)) return "需先布置" + node_label(need_node);
  const std::string node_or_role = get_string(tactic, "required_node_or_role");
  if (!node_or_role.empty() && !node_placed(node_or_role)) {
    bool scout = false;
    for (const auto& [k, v] : dict_ref(raid, "defender_slots").items())
      scout = scout || is_scout(as_string(v));
    if (!scout) return "需哨塔或斥候压住来路";
  }
  const std::string need_item = get_string(tactic, "required_item");
  if (!need_item.empty()) {
    // Costs are stored as negative amounts, so -1 means one unit; the lower bound keeps a cost of
    // 0 from lifting the demand for the item.
    const int64_t size = std::max<int64_t>(1, -get_int(dict_ref(tactic, "item_cost"), need_item, -1));
    if (get_int(dict_ref(raid, "consumable_uses_remaining"), need_item, 0) < size) {
      const ItemDef* d = item_def(need_item);
      return std::string("需先提交") + (d != nullptr ? d->name : "物资");
    }
  }
  return "";
}

// The rows are stored in the raid and read back by _check and _apply, which find the tactic by id
// there, so the keys written here and those read by _tactic_block must match.
Value ManorNightRaid::_wave_actions(const Value& state, const Value& raid) const {
  (void)state;
  Value out = Value::array();
  const bool first = get_int(raid, "wave_index", 0) == 0;
  for (size_t i = 0; i < TACTICS.size(); ++i) {
    if (first ? i >= 4 : i < 4) continue;
    const TacticDef& t = TACTICS[i];
    // Room for every key below: a braced list grows member by member, copying
    // them. Each key is new to the record, so it is appended without a search.
    Value a = Value::object();
    reserve_members(a, 21);
    add_member(a, "id", t.id);
    add_member(a, "icon_text", t.icon);
    add_member(a, "title", t.title);
    add_member(a, "description", t.description);
    add_member(a, "cost", t.cost);
    add_member(a, "type", t.type);
    add_member(a, "wall_delta", t.wall);
    add_member(a, "guard_delta", t.guard);
    add_member(a, "enemy_delta", t.enemy);
    add_member(a, "score_bonus", t.score);
    if (t.required_node != nullptr) add_member(a, "required_node", t.required_node);
    if (t.node_or_role != nullptr) add_member(a, "required_node_or_role", t.node_or_role);
    if (t.injury_risk) add_member(a, "injury_risk", 1);
    if (t.protect_inventory) add_member(a, "protect_inventory", true);
    if (t.required_item != nullptr) {
      add_member(a, "required_item", t.required_item);
      Value cost = Value::object();
      add_member(cost, t.required_item, -1);
      add_member(a, "item_cost", std::move(cost));
    }
    if (t.protect_family) add_member(a, "protect_family", true);
    // Has to follow the required_ keys above, which it reads from the row, and precede enabled and
    // state, which depend on it.
    const std::string block = _tactic_block(raid, a);
    Value command = Value::object();
    reserve_members(command, 2);
    add_member(command, "type", "manor.resolve_wave");
    add_member(command, "tactic_id", t.id);
    add_member(a, "command", std::move(command));
    add_member(a, "enabled", block.empty());
    add_member(a, "state", block.empty() ? "available" : "locked");
    // The key is already present, and add_member appends without looking, so the value is changed
    // in place to avoid a second type.
    if (!block.empty()) *find(a, "type") = "disabled";
    add_member(a, "disabled_reason", block);
    out.push_back(std::move(a));
  }
  return out;
}

std::string ManorNightRaid::_deployment_summary(const Value& state, const Value& raid) const {
  std::vector<std::string> people, nodes, items;
  for (const SlotDef& s : SLOTS) {
    const std::string id = get_string(dict_ref(raid, "defender_slots"), s.id);
    if (!id.empty()) people.push_back(defender_name(id));
  }
  for (const char* slot : NODE_SLOTS) {
    const std::string id = get_string(dict_ref(raid, "defense_nodes"), slot);
    if (!id.empty()) nodes.push_back(node_label(id));
  }
  for (const auto& [id, count] : dict_ref(raid, "committed_items").items()) {
    const ItemDef* d = item_def(id);
    if (as_int(count) > 0)
      items.push_back(item_name(id) + " +" + std::to_string(d != nullptr ? d->bonus : 0));
  }
  if (buff_active(state, "spring_steel_strip")) items.push_back("弹簧钢片常驻 +6");
  const std::string p = join(people, "、"), n = join(nodes, "、"), i = join(items, "、");
  return "人手" + (p.empty() ? std::string("未定") : p) + "；工事" + (n.empty() ? std::string("未定") : n) +
         "；物资" + (i.empty() ? std::string("暂不消耗") : i);
}

Value ManorNightRaid::_choice(const std::string& choice_id) const {
  for (const Value& c : array_ref(_catalog.balance(), "post_raid_choices")) {
    if (c.is_object() && !choice_id.empty() && get_string(c, "id") == choice_id) return c;
  }
  return Value();
}

bool ManorNightRaid::_choice_allowed(const Value& raid, const std::string& choice_id) const {
  if (_choice(choice_id).is_null()) return false;
  const Value& ids = array_ref(raid, "aftermath_choice_ids");
  // No stored list means no restriction: each configured choice is then allowed.
  if (ids.empty()) return true;
  for (const Value& id : ids) {
    if (as_string(id) == choice_id) return true;
  }
  return false;
}

// Costs are written as positive amounts. Items are compared with the free stock and resources with
// the numbers at the top of the state; what the choice itself gives back is not counted towards
// its price.
bool ManorNightRaid::_choice_payable(const Value& state, const Value& choice) const {
  for (const auto& [item, amount] : dict_ref(choice, "inventory_cost").items()) {
    if (InventoryReservationResolver::available_count(state, item) < as_int(amount)) return false;
  }
  for (const auto& [key, amount] : dict_ref(choice, "resource_cost").items()) {
    if (get_float(state, key, 0.0) < as_float(amount)) return false;
  }
  return true;
}

// ============================================================================
// Checks (shared by preview and settle)
// ============================================================================

Verdict ManorNightRaid::_check(const Value& state, const Value& manor, const Value& raid,
                               const Value& command) const {
  // An empty verdict means accepted. Within a branch the first failed test speaks, so the order of
  // the tests decides which reason the player reads. `raid` must already have passed through
  // with_defaults.
  const std::string type = get_string(command, "type");
  const std::string stage = get_string(raid, "stage");
  const bool settled = get_bool(raid, "settled");
  auto no = [](std::string t, std::string b, std::initializer_list<std::string_view> e) -> Verdict {
    return refusal(std::move(t), std::move(b), words(e));
  };
  const bool open = accepts_deployment(raid);

  if (type == "manor.prepare_defense") {
    if (get_int(state, "energy", 0) < _catalog.prepare_energy()) {
      return no("撑不起防务", "你眼前发黑，今晚只能先保住最后一口气。", {"撑不起"});
    }
    if (settled) return no("夜袭已过", "院门外脚步已经散去，这一场不能再补写布防。", {"夜袭已过"});
    // Once the first wave is at the gate the stage must stay in the fight.
    if (stage == "wave_choice") return no("战线已动", "第一波已经压上来，拒马来不及再挪。", {"战线"});
    // Assigning a defender and auto_deploy set this flag too, so barricades can be prepared only
    // before either of them.
    if (get_bool(raid, "prepared")) {
      return no("拒马已立", "第一道拒马已经落位，接下来要把人手和工事排进守夜名册。", {"拒马已立"});
    }
    return {};
  }
  if (type == "manor.assign_defender") {
    if (!open) return no("战线已动", "第一波已经压上来，不能临阵改守夜名册。", {"战线"});
    const std::string member = get_string(command, "member_id");
    const auto defenders = available_defenders(state);
    if (member.empty() || std::find(defenders.begin(), defenders.end(), member) == defenders.end()) {
      return no("人手不在", "这位不在庄中可用名册，不能安排守夜。", {"名册"});
    }
    const std::string slot = command_slot(command);
    if (slot.empty()) return no("位置未定", "要先说明他守正门、哨塔还是机动位。", {"位置"});
    if (slot_def(slot) == nullptr) return no("无此守位", "这处守位没有写进今夜防线。", {"守位"});
    return {};
  }
  if (type == "manor.remove_defender") {
    if (!open) return no("战线已动", "第一波已经压上来，不能临阵撤下守夜人。", {"战线"});
    const std::string slot = command_slot(command);
    const std::string member = get_string(command, "member_id");
    bool removes = false;
    // A known slot decides alone and member_id is ignored. Without one the member is searched in
    // all slots, and _apply makes the same choice.
    if (slot_def(slot) != nullptr) {
      removes = !get_string(dict_ref(raid, "defender_slots"), slot).empty();
    } else if (!member.empty()) {
      for (const auto& [k, v] : dict_ref(raid, "defender_slots").items())
        removes = removes || as_string(v) == member;
    }
    if (!removes) return no("未在防线", "这位人手没有压在守夜名册上。", {"守夜名册"});
    return {};
  }
  if (type == "manor.assign_defense_node") {
    if (!open) return no("战线已动", "第一波已经撞上来，工事不能再重新挪位。", {"战线"});
    const std::string node = get_string(command, "node_id");
    if (!_node_offered(state, manor, node, true))
      return no("工事未备", "这处工事还没备好，不能写进今夜防线。", {"工事"});
    const std::string slot = command_slot(command);
    // Only a command without a slot needs a free one. Naming a slot that is taken is allowed and
    // replaces the node in it.
    if (slot.empty()) {
      bool free = false;
      for (const char* s : NODE_SLOTS) free = free || get_string(dict_ref(raid, "defense_nodes"), s).empty();
      if (!free) return no("节点已满", "今夜只能押两处防御节点，先取舍轻重。", {"两处"});
    } else if (slot != "node_1" && slot != "node_2") {
      // Only two node slots exist; a third would be counted nowhere.
      return no("无此节点", "今夜防线只有第一、第二两处节点可押工事。", {"节点"});
    }
    return {};
  }
  if (type == "manor.remove_defense_node") {
    if (!open) return no("战线已动", "第一波已经撞上来，工事必须留在原位。", {"战线"});
    const std::string slot = command_slot(command);
    const std::string node = get_string(command, "node_id");
    bool removes = false;
    if (slot == "node_1" || slot == "node_2") {
      removes = !get_string(dict_ref(raid, "defense_nodes"), slot).empty();
    } else if (!node.empty()) {
      for (const auto& [k, v] : dict_ref(raid, "defense_nodes").items())
        removes = removes || as_string(v) == node;
    }
    if (!removes) return no("工事未落位", "这处工事没有写在今夜军令簿上。", {"军令簿"});
    return {};
  }
  if (type == "manor.commit_defense_item") {
    if (!open) return no("战线已动", "消耗物要在开战前备好，眼下已经来不及翻仓。", {"开战前"});
    const std::string item = get_string(command, "item_id");
    if (item_def(item) == nullptr) return no("物资不合", "这件东西不能直接写进守夜消耗账。", {"守夜"});
    // additional_commit already leaves out what this raid holds, so repeated commits cannot add up
    // to more than the stock.
    if (additional_commit(state, raid, item) < command_count(command)) {
      return no("库存不足", "仓里这件守夜物资不够，不能空手落账。", {"库存"});
    }
    return {};
  }
  if (type == "manor.remove_defense_item") {
    if (!open) return no("战线已动", "第一波已经撞上来，备战物资必须留在防线。", {"战线"});
    if (get_int(dict_ref(raid, "committed_items"), get_string(command, "item_id"), 0) <= 0) {
      return no("物资未提交", "这件东西没有写进守夜消耗账。", {"消耗账"});
    }
    return {};
  }
  if (type == "manor.auto_deploy") {
    if (!open) return no("战线已动", "第一波已经压上来，不能重新排整套防线。", {"第一波"});
    return {};
  }
  if (type == "manor.begin_raid") {
    if (settled) return no("夜袭已过", "这场夜袭已经落定，只剩战后账可处置。", {"夜袭已过"});
    // The day is tested before the layout: people and nodes may be placed in advance, but the
    // first wave waits for next_raid_day.
    if (TimeProgressionSystem::absolute_day_from_state(state) <
        get_int(raid, "next_raid_day", night_raid_day())) {
      return no("夜色未至", "火把还没压到院外，守夜阵可以先排，第一波不能提前开打。", {"夜色未至"});
    }
    if (stage != "deployment" && stage != "ready")
      return no("时机未到", "外头脚步还没压上来，先等夜色逼近。", {"时机"});
    if (!deployment_ready(raid)) {
      return no("布阵未定", "至少要点一名守夜人、一处防御节点，才能让第一波撞上来。", {"守夜人", "防御节点"});
    }
    return {};
  }
  if (type == "manor.start_raid_trial") {
    const std::string id = get_string(command, "trial_id");
    bool exists = false;
    for (const Value& t : _trials) exists = exists || (!id.empty() && get_string(t, "id") == id);
    // A warned or prepared raid may be replaced by a trial; one that is being laid out, fought or
    // still awaits its aftermath may not.
    if (!exists || get_bool(raid, "aftermath_pending") || in(stage, {"deployment", "ready", "wave_choice"})) {
      return no("试炼暂不可开", "当前夜袭仍在进行，或这份试炼敌情尚未接入。", {"试炼"});
    }
    return {};
  }
  if (type == "manor.resolve_wave") {
    if (stage != "wave_choice") return no("未到波次", "现在还没有可结算的夜袭波次。", {"波次"});
    const int64_t index = get_int(raid, "wave_index", 0);
    if (index < 0 || index >= std::max<int64_t>(1, get_int(raid, "waves", 2))) {
      return no("波次已乱", "战报波次对不上，不能重复落账。", {"波次"});
    }
    // An entry in the history closes its wave, so the same wave cannot be settled twice. An entry
    // without an index reads as -1 and matches none, as index is 0 or more here.
    for (const Value& h : array_ref(raid, "wave_history")) {
      if (get_int(h, "wave_index", -1) == index)
        return no("此波已结", "这一波已经写入战报，不能重复结算。", {"战报"});
    }
    const std::string tactic_id = get_string(command, "tactic_id");
    const Value* tactic = nullptr;
    // The rows belong to the present wave alone, so a tactic from the other half of the table is
    // refused as unknown.
    for (const Value& a : array_ref(raid, "wave_actions")) {
      if (get_string(a, "id") == tactic_id) tactic = &a;
    }
    if (tactic == nullptr || tactic_id.empty())
      return no("无此战术", "这条临场命令不在今夜可选战术里。", {"战术"});
    const std::string block = _tactic_block(raid, *tactic);
    if (!block.empty()) return no("条件未齐", block, {"条件"});
    return {};
  }
  if (type == "manor.resolve_aftermath") {
    if (!settled || !get_bool(raid, "aftermath_pending")) {
      return no("战后未定", "院门外还没落定，不能凭空处置战后账。", {"战后未定"});
    }
    const std::string id = get_string(command, "choice_id");
    if (!_choice_allowed(raid, id))
      return no("无此抉择", "这条战后账没有写进庄园规矩，不能乱落笔。", {"无此抉择"});
    const Value choice = _choice(id);
    if (!_choice_payable(state, choice)) {
      return no("余粮不足", get_string(choice, "blocked_text", "粮袋和气力撑不起这条战后处置。"),
                {"余粮不足"});
    }
    return {};
  }
  return no("暂不能行动", "这条夜防命令没有写进庄园规矩。", {"夜防"});
}

// ============================================================================
// Preview and settle
// ============================================================================

Value ManorNightRaid::preview_texts(const std::string& type) const {
  if (type == "manor.prepare_defense") return Value{{"energy_cost", _catalog.prepare_energy()}};
  if (type == "manor.begin_raid")
    return Value{{"title", "开战"}, {"body", "让第一波敌人撞上已经排好的防线。"}};
  if (type == "manor.assign_defender")
    return Value{{"title", "守夜点将"}, {"body", "把具名人手压到防线节点。"}};
  if (type == "manor.auto_deploy")
    return Value{{"title", "一键布阵"}, {"body", "按现有人手、工事和物资排好守夜账。"}};
  if (in(type, {"manor.remove_defender", "manor.assign_defense_node", "manor.remove_defense_node",
                "manor.commit_defense_item", "manor.remove_defense_item"})) {
    return Value{{"title", "夜袭布阵"}, {"body", "夜袭前的布阵命令。"}};
  }
  if (type == "manor.resolve_wave")
    return Value{{"title", "波次决策"}, {"body", "每一波只能落下一次临场命令。"}};
  if (type == "manor.start_raid_trial") {
    return Value{{"title", "开启夜袭试炼"}, {"body", "按试炼敌情重置本次夜袭预警，后续沿用正式守夜流程。"}};
  }
  if (type == "manor.resolve_aftermath") {
    return Value{{"title", "战后抉择"}, {"body", "夜袭之后，人心、粮袋和庄园账都要重新落一笔。"}};
  }
  return Value::object();
}

Verdict ManorNightRaid::check(const Value& state, const Value& manor, const Value& command) const {
  return _check(state, manor, with_defaults(state, manor, get_dict(manor, "night_raid")), command);
}

// Does not test the command: check must have accepted it for the same state.
Value ManorNightRaid::build(const Value& state, const Value& manor, const Value& command) const {
  return _apply(state, manor, with_defaults(state, manor, get_dict(manor, "night_raid")), command);
}

// manor and raid are copies, edited freely and handed back inside the effects; state stays as it
// is. The branches take for granted what _check has tested, such as a known slot or enough stock.
Value ManorNightRaid::_apply(const Value& state, Value manor, Value raid, const Value& command) const {
  const std::string type = get_string(command, "type");
  const int64_t today = TimeProgressionSystem::absolute_day_from_state(state);
  // Captures by reference, so it sends manor and raid as they are when it is called; edits made
  // after it would be lost. That is why it stands at the end of a branch.
  auto finish = [&](Value extra, const std::string& title, const std::string& body,
                    const std::vector<std::string>& emphasis) {
    manor["night_raid"] = raid;
    return accept(manor, std::move(extra), title, body, emphasis);
  };

  if (type == "manor.prepare_defense") {
    const Value variant = _variant_for(raid);
    const Value tech = ManorBuildingCatalog::manor_tech_effects(state, manor);
    // The first text found wins: the variant's, the weather's, then the stock line. The raid
    // technique replaces whichever was chosen, and the item text is appended to the result.
    std::string line = get_string(variant, "log_prepared");
    if (line.empty()) line = get_string(_weather(state), "prepare_text");
    if (line.empty()) line = prepared_line();
    if (has(tech, "first_raid_resistance")) line = "拒马阵列按斜角排开，院门外的脚步被迫慢了下来。";
    if (_catalog.defense_item_bonus(state) > 0) line += " " + _catalog.defense_item_text(state);
    raid["stage"] = "prepared";
    raid["prepared"] = true;
    raid["prepared_day"] = today;
    // Preparing fixes the raid for the next day, even if a later day was set: prepared on day 1,
    // it comes due on day 2 instead of the default day 3.
    raid["next_raid_day"] = today + 1;
    raid["settled"] = false;
    raid["risk"] = "降";
    raid["result_text"] = "拒马已经落位，入夜后还要亲自部署人手、工事与消耗物。";
    raid["aftermath_pending"] = false;
    raid["requires_player_action"] = false;
    raid = with_defaults(state, manor, raid);
    const std::string tech_text = _catalog.tech_state_text(tech);
    manor["defense_state"] = tech_text.empty() ? "拒马已布，夜里能挡第一波" : tech_text;
    push_log(manor, line);
    return finish(Value{{"resource_change", Value{{"energy", -_catalog.prepare_energy()}}}}, "拒马落位",
                  "你把拒马拖到院门外，木刺斜斜压住山道。今夜还没过去，守夜名册也该开始点人。",
                  {"木刺", "硬骨头"});
  }
  if (type == "manor.assign_defender") {
    const std::string member = get_string(command, "member_id");
    const std::string slot = command_slot(command);
    Value& slots = raid["defender_slots"];
    // Cleared before the new slot is written, so nobody stands in two places and is scored twice.
    // Whoever held the target slot is simply replaced and free again.
    for (auto& [k, v] : slots.items()) {
      if (as_string(v) == member) v = "";
    }
    slots[slot] = member;
    raid["prepared"] = true;
    raid["requires_player_action"] = true;
    set_stage_after_deployment(raid);
    manor["defense_state"] = "守夜名册已点到" + defender_name(member);
    return finish(Value::object(), "守夜点将",
                  defender_name(member) + "被安排到" + slot_name(slot) + "，今晚这处防线有了活人盯着。",
                  {defender_name(member), slot_name(slot)});
  }
  if (type == "manor.remove_defender") {
    const std::string slot = command_slot(command);
    std::string member = get_string(command, "member_id");
    Value& slots = raid["defender_slots"];
    if (slot_def(slot) != nullptr) {
      // Read before the slot is emptied, since the message needs the name.
      member = as_string(slots[slot]);
      slots[slot] = "";
    } else {
      for (auto& [k, v] : slots.items()) {
        if (as_string(v) == member) v = "";
      }
    }
    set_stage_after_deployment(raid);
    return finish(Value::object(), "撤下守夜人", defender_name(member) + "从防线撤下，院门前又空出一处位置。",
                  {defender_name(member)});
  }
  if (type == "manor.assign_defense_node") {
    const std::string node = get_string(command, "node_id");
    std::string slot = command_slot(command);
    Value& nodes = raid["defense_nodes"];
    // The free slot is chosen before the node's old place is cleared, so a node sent without a
    // slot moves over: standing in node_1 with node_2 free, it ends in node_2.
    if (slot.empty()) {
      for (const char* s : NODE_SLOTS) {
        if (slot.empty() && get_string(nodes, s).empty()) slot = s;
      }
    }
    for (auto& [k, v] : nodes.items()) {
      if (as_string(v) == node) v = "";
    }
    nodes[slot] = node;
    set_stage_after_deployment(raid);
    const std::string name = node_label(node);
    return finish(Value::object(), "工事落位",
                  name + "压到" + node_slot_name(slot) + "，来人要先撞上这一道硬处。", {name});
  }
  if (type == "manor.remove_defense_node") {
    const std::string slot = command_slot(command);
    std::string node = get_string(command, "node_id");
    Value& nodes = raid["defense_nodes"];
    if (slot == "node_1" || slot == "node_2") {
      node = as_string(nodes[slot]);
      nodes[slot] = "";
    } else {
      for (auto& [k, v] : nodes.items()) {
        if (as_string(v) == node) v = "";
      }
    }
    set_stage_after_deployment(raid);
    const std::string name = node_label(node);
    return finish(Value::object(), "撤下工事", name + "已经撤出今夜防线，可以换一处更合适的工事。", {name});
  }
  if (type == "manor.commit_defense_item") {
    const std::string item = get_string(command, "item_id");
    // The items are not charged here; only used consumables are, and that happens in _settle_raid.
    raid["committed_items"][item] = get_int(raid["committed_items"], item, 0) + command_count(command);
    set_stage_after_deployment(raid);
    const std::string name = item_name(item);
    return finish(Value::object(), "消耗物备妥", name + "先摆到防线边，真到紧要处就不用再翻仓。", {name});
  }
  if (type == "manor.remove_defense_item") {
    const std::string item = get_string(command, "item_id");
    const int64_t committed = get_int(raid["committed_items"], item, 0);
    // Limited to what is committed, so the message names the true amount: asking for 5 of 3 takes
    // back 3.
    const int64_t taken = std::min(command_count(command), committed);
    if (committed - taken <= 0) {
      raid["committed_items"].erase(item);
    } else {
      raid["committed_items"][item] = committed - taken;
    }
    set_stage_after_deployment(raid);
    const std::string name = item_name(item, "守夜物资");
    return finish(Value::object(), "物资归仓",
                  name + "×" + std::to_string(taken) + "从防线边收回，仓账已经恢复。", {name});
  }
  if (type == "manor.auto_deploy") {
    // Fills gaps only: slots, nodes and items chosen by the player stay as they are.
    Value& slots = raid["defender_slots"];
    const auto defenders = available_defenders(state);
    size_t next = 0;
    auto placed = [&slots](const std::string& id) {
      for (const auto& [k, v] : slots.items()) {
        if (as_string(v) == id) return true;
      }
      return false;
    };
    for (const SlotDef& s : SLOTS) {
      if (!get_string(slots, s.id).empty()) continue;
      while (next < defenders.size() && placed(defenders[next])) ++next;
      if (next >= defenders.size()) break;
      slots[s.id] = defenders[next++];
    }
    Value& nodes = raid["defense_nodes"];
    auto node_count = [&nodes]() {
      std::vector<std::string> distinct;
      for (const auto& [k, v] : nodes.items()) {
        const std::string id = as_string(v);
        if (!id.empty() && std::find(distinct.begin(), distinct.end(), id) == distinct.end())
          distinct.push_back(id);
      }
      return distinct.size();
    };
    for (const Node& n : _offered_nodes(state, manor)) {
      if (node_count() >= 2) break;
      bool already = false;
      for (const auto& [k, v] : nodes.items()) already = already || as_string(v) == n.id;
      if (already || !n.available) continue;
      for (const char* s : NODE_SLOTS) {
        if (get_string(nodes, s).empty()) {
          nodes[s] = n.id;
          break;
        }
      }
    }
    Value& committed = raid["committed_items"];
    auto kinds = [&committed]() {
      int64_t k = 0;
      for (const auto& [id, c] : committed.items()) k += as_int(c) > 0 ? 1 : 0;
      return k;
    };
    // The order is a preference: with a spear and a shield in stock and nothing committed yet, no
    // consumable is touched. Charcoal goes in with up to 3 units, so 5 free pieces commit 3; the
    // others go in singly.
    for (const char* id :
         {"simple_spear", "wooden_shield", "herbal_pack", "rough_black_powder", "charcoal"}) {
      if (kinds() >= 2) break;
      if (get_int(committed, id, 0) > 0) continue;
      const int64_t free = additional_commit(state, raid, id);
      if (free <= 0) continue;
      committed[id] = std::string(id) == "charcoal" ? std::min<int64_t>(3, free) : 1;
    }
    raid["prepared"] = true;
    raid["requires_player_action"] = true;
    set_stage_after_deployment(raid);
    manor["defense_state"] = "守夜名册、工事和消耗物已按当前条件排好";
    return finish(Value::object(), "一键布阵",
                  "你按现有人手和工事排好守夜账：" + _deployment_summary(state, raid) + "。", {"守夜账"});
  }
  if (type == "manor.begin_raid") {
    raid["stage"] = "wave_choice";
    raid["wave_index"] = std::max<int64_t>(0, get_int(raid, "wave_index", 0));
    raid["requires_player_action"] = true;
    // Needed although with_defaults has set this table, because outside the fight it sets it
    // empty. Without the refill an item tactic would stay locked for the whole raid.
    Value uses = Value::object();
    for (const auto& [id, count] : raid["committed_items"].items()) {
      const ItemDef* d = item_def(id);
      if (d != nullptr && d->consumable && as_int(count) > 0) uses[id] = as_int(count);
    }
    raid["consumable_uses_remaining"] = std::move(uses);
    // Comes after the uses, as the locks on the rows are worked out from them.
    raid["wave_actions"] = _wave_actions(state, raid);
    raid["body"] = "第一波脚步已经到院门外。守军士气、围墙耐久和敌军胆气都写在这口气里。";
    manor["defense_state"] = "第一波来袭，等待临场战术";
    push_log(manor, "第一波火把压到院门外，守夜人各就各位。");
    return finish(Value::object(), "夜袭开战", "院门外的脚步忽然加快，第一波已经撞到拒马前。该下临场命令了。",
                  {"第一波", "临场命令"});
  }
  if (type == "manor.start_raid_trial") {
    const std::string id = get_string(command, "trial_id");
    Value tmpl;
    for (const Value& t : _trials) {
      if (get_string(t, "id") == id) tmpl = t;
    }
    // The running warning is given up for the trial. The variant id becomes the trial's id,
    // through which _variant_ref finds the template again, and next_raid_day is today, so the
    // trial can be fought on the same day.
    Value warning = make_warning(manor, raid, tmpl, today);
    warning["trial_id"] = id;
    warning["is_trial"] = true;
    raid = with_defaults(state, manor, warning);
    manor["defense_state"] = "试炼敌情已下，须按正式夜袭流程布防";
    manor["night_raid"] = raid;
    Value narration{{"title", "试炼敌情下达"},
                    {"body", get_string(tmpl, "body", "敌情已经摊开，先配守夜人与工事。")},
                    {"emphasis", Value::array({"正式布防"})}};
    Value result{{"success", true},
                 {"title", get_string(tmpl, "title", "夜袭试炼")},
                 {"body", "试炼已写入本次夜袭，接下来使用正式部署、逐波结算和战后处理。"},
                 {"emphasis", Value::array({"正式布防"})}};
    return Value{{"effects", Value{{"manor_change", manor}, {"narration", narration}}}, {"result", result}};
  }
  if (type == "manor.resolve_wave") {
    const std::string tactic_id = get_string(command, "tactic_id");
    Value tactic;
    for (const Value& a : array_ref(raid, "wave_actions")) {
      if (get_string(a, "id") == tactic_id) tactic = a;
    }
    const TacticDef* def = tactic_def(tactic_id);
    const int64_t index = get_int(raid, "wave_index", 0);
    const Value& flags = dict_ref(state, "story_flags");
    int64_t score = defense_score(state, manor, raid) + (def != nullptr ? def->score : 0);
    // One flag is enough, and both together still add 12.
    if (get_bool(flags, "black_wind_intel_found") || get_bool(flags, "scout_lure_set")) score += 12;
    // Taken with the morale from before this wave; the new value counts from the next wave on.
    const int64_t pressure = enemy_pressure(raid, get_int(raid, "enemy_morale", 100));
    const int64_t margin = score - pressure;
    // A strong defence lowers the damage but at least 4 remain. Pressure 33 against score 83 gives
    // 10.89 - 9.96, about 1, so 4; pressure 60 against 40 gives 19.8 - 4.8 = 15.
    const int64_t damage = std::max<int64_t>(4, round_to_int(pressure * 0.33 - score * 0.12));
    const int64_t wall = clamp_int(get_int(raid, "wall_hp", 0) - damage + (def ? def->wall : 0), 0, 100);
    // The margin works both ways. At margin 50 hold_wall takes 62 to 62 + 8 + 8 = 78, while a
    // clearly negative margin wears the guard down.
    const int64_t guard = clamp_int(get_int(raid, "guard_morale", 0) + (def ? def->guard : 0) +
                                        round_to_int(static_cast<double>(margin) / 6.0),
                                    0, 100);
    // A lost wave does not give the enemy courage back, as the margin's part is cut off at 0. At
    // margin 50 hold_wall takes 100 to 100 - 10 - 10 = 80.
    const int64_t enemy = clamp_int(get_int(raid, "enemy_morale", 100) + (def ? def->enemy : 0) -
                                        std::max<int64_t>(0, round_to_int(static_cast<double>(margin) / 5.0)),
                                    0, 120);
    raid["wall_hp"] = wall;
    raid["guard_morale"] = guard;
    raid["enemy_morale"] = enemy;
    const bool risky = def != nullptr && def->injury_risk;
    // One defender at most is wounded per wave, the first in slot order who is not hurt yet. When
    // all posted defenders are wounded, the wave hurts nobody more.
    if (margin < -8 || risky) {
      Value& injured = raid["injured_member_ids"];
      std::string victim;
      for (const SlotDef& s : SLOTS) {
        const std::string id = get_string(raid["defender_slots"], s.id);
        if (id.empty() || !victim.empty()) continue;
        bool hurt = false;
        for (const Value& v : injured) hurt = hurt || as_string(v) == id;
        if (!hurt) victim = id;
      }
      if (!victim.empty()) {
        // The wound starts at 14, or 20 for a risky tactic or a margin under -15, and each remedy
        // takes something off, down to 4. With counter_push, a medical bonus of 3 and a herbal
        // pack it is 20 - 3 - 6 = 11.
        int64_t dmg = 14;
        if (margin < -15 || risky) dmg += 6;
        dmg -= std::min<int64_t>(
            8, std::max<int64_t>(0, get_int(dict_ref(dict_ref(state, "roster"), "job_effects"),
                                            "medical_recovery_bonus", 0)));
        Value& uses = raid["consumable_uses_remaining"];
        if (get_int(uses, "herbal_pack", 0) > 0) {
          // Spends the pack, which _settle_raid later finds gone from the uses and takes from the
          // stock.
          uses["herbal_pack"] = get_int(uses, "herbal_pack", 0) - 1;
          dmg -= 6;
        }
        if (buff_active(state, "suture_needle") || buff_active(state, "steel_suture_needle")) {
          dmg -= 6;
          raid["suture_needle_mitigated"] = true;
        }
        dmg = std::max<int64_t>(4, dmg);
        injured.push_back(victim);
        raid["injury_damage_by_member"][victim] = get_int(raid["injury_damage_by_member"], victim, 0) + dmg;
      }
    }
    if (def != nullptr && def->protect_family) raid["family_protected"] = true;
    if (def != nullptr && def->protect_inventory) raid["inventory_protected"] = true;
    // Only negative entries are costs. One committed unit of powder goes from 1 to 0 here, and
    // _tactic_block then locks the tactic.
    for (const auto& [item, cost] : dict_ref(tactic, "item_cost").items()) {
      if (as_int(cost) >= 0) continue;
      Value& uses = raid["consumable_uses_remaining"];
      const int64_t left = get_int(uses, item, 0);
      if (left > 0) uses[item] = std::max<int64_t>(0, left + as_int(cost));
    }
    std::string wave_text;
    if (wall <= 0)
      wave_text = "外墙被撞开，守夜人只能往内院退。";
    else if (margin >= 12)
      wave_text = "敌人阵脚乱了，守军心里有了底。";
    else if (margin >= 0)
      wave_text = "这一波被压住，但墙根已经吃力。";
    else if (guard < 30)
      wave_text = "守夜人气息发抖，下一波再来会很危险。";
    else
      wave_text = "敌势比预想更硬，墙和人都被磨掉一截。";
    const std::string number = std::to_string(index + 1);
    const std::string title = def != nullptr ? def->title : get_string(tactic, "title");
    push_log(manor, "第" + number + "波：" + title + "。墙势" + std::to_string(wall) + "/100，士气" +
                        std::to_string(guard) + "/100，敌胆" + std::to_string(enemy) + "/120。");
    // Besides being shown, this entry is what _check looks for when it refuses to settle the same
    // wave again.
    raid["wave_history"].push_back(Value{{"wave_index", index},
                                         {"tactic_id", tactic_id},
                                         {"tactic_title", title},
                                         {"defense_score", score},
                                         {"enemy_pressure", pressure},
                                         {"margin", margin},
                                         {"wall_hp", wall},
                                         {"guard_morale", guard},
                                         {"enemy_morale", enemy},
                                         {"injured_count", raid["injured_member_ids"].size()}});
    raid["player_decision_count"] = get_int(raid, "player_decision_count", 0) + 1;
    // A fallen wall or a guard of 10 or less ends the raid at once, whatever waves remain. A guard
    // of 11 to 15 fights on, but after the last wave _settle_raid counts it as a breach.
    const bool broken = wall <= 0 || guard <= 10;
    if (index + 1 < std::max<int64_t>(1, get_int(raid, "waves", 2)) && !broken) {
      raid["wave_index"] = index + 1;
      raid["stage"] = "wave_choice";
      raid["requires_player_action"] = true;
      // Built after wave_index has been raised, otherwise the tactics of the first wave would be
      // offered again.
      raid["wave_actions"] = _wave_actions(state, raid);
      raid["body"] = "上一波退开不远，下一波又在聚拢。墙、士气和敌胆都还没有落定。";
      manor["defense_state"] = "第" + std::to_string(index + 2) + "波将至，等待下一道命令";
      return finish(Value::object(), "第" + number + "波战报", title + "后，" + wave_text,
                    {"第" + number + "波", title});
    }
    return _settle_raid(state, manor, raid, today);
  }
  if (type == "manor.resolve_aftermath") {
    const Value choice = _choice(get_string(command, "choice_id"));
    const std::string result_text = get_string(choice, "result_text", get_string(choice, "text"));
    raid["aftermath_pending"] = false;
    raid["aftermath_choice_id"] = get_string(choice, "id");
    raid["aftermath_result_text"] = result_text;
    if (!result_text.empty()) {
      const std::string old = get_string(raid, "result_text");
      raid["result_text"] = old.empty() ? result_text : old + " " + result_text;
    }
    manor["defense_state"] = get_string(choice, "defense_state", "战后账已落，院门可以重新修整");
    // A number is added to a number already in the section; anything else replaces or creates the
    // entry. Coming after defense_state above, the table may overwrite it, whereas a night_raid
    // entry would itself be overwritten by finish.
    for (const auto& [key, value] : dict_ref(choice, "manor_delta").items()) {
      const Value* current = find(manor, key);
      if (is_number(value) && current != nullptr && is_number(*current)) {
        manor[key] = add_numbers(*current, value);
      } else {
        manor[key] = value;
      }
    }
    const std::string log = get_string(choice, "log_text", result_text);
    if (!log.empty()) push_log(manor, log);
    Value extra = Value::object();
    // Cost and gain of the same key are netted into one amount: cost 3 and change 5 give +2. The
    // full cost must still have been at hand, because _choice_payable compares it alone.
    Value resources = Value::object();
    for (const auto& [k, v] : dict_ref(choice, "resource_cost").items())
      resources[k] = add_numbers(get_value(resources, k, 0), -as_float(v));
    for (const auto& [k, v] : dict_ref(choice, "resource_change").items())
      resources[k] = add_numbers(get_value(resources, k, 0), v);
    Value items = Value::object();
    for (const auto& [k, v] : dict_ref(choice, "inventory_cost").items())
      items[k] = get_int(items, k, 0) - as_int(v);
    for (const auto& [k, v] : dict_ref(choice, "inventory_change").items())
      items[k] = get_int(items, k, 0) + as_int(v);
    if (!resources.empty()) extra["resource_change"] = resources;
    if (!items.empty()) extra["inventory_change"] = items;
    for (const char* key : {"npc_change", "market_change", "reputation_event"}) {
      if (const Value* v = find(choice, key); v != nullptr && !v->is_null()) extra[key] = *v;
    }
    std::vector<std::string> emphasis;
    for (const Value& e : array_ref(choice, "emphasis")) emphasis.push_back(as_string(e));
    if (emphasis.empty()) emphasis = {"战后", "庄园"};
    return finish(std::move(extra), get_string(choice, "title", "战后抉择"),
                  get_string(choice, "result_text", "你把这场夜袭后的账落下，庄园走向也跟着偏了一分。"),
                  emphasis);
  }
  return refused(refusal("暂不能行动", "这条夜防命令没有写进庄园规矩。", words({"夜防"})));
}

// ============================================================================
// The settled raid
// ============================================================================

Value ManorNightRaid::_settle_raid(const Value& state, Value& manor, Value& raid, int64_t today) const {
  // Called by _apply after the last wave has been written, so wall, guard and enemy below are
  // final. manor and raid are _apply's copies, edited in place.
  const Value variant = _variant_for(raid);
  raid["prepared"] = get_bool(raid, "prepared") || deployment_ready(raid);
  const int64_t wall = get_int(raid, "wall_hp", 0);
  const int64_t guard = get_int(raid, "guard_morale", 0);
  const int64_t enemy = get_int(raid, "enemy_morale", 100);
  std::string outcome, label, text, defense_state;
  // Share of the variant's losses that falls due: 0 for a clean win, 0.25 for a costly one, 0.5
  // for a hold and 1 for a breach.
  double ratio = 0.0;
  // The breach is tested first, then the best result and the weaker ones after it, so the order
  // counts. Wall 66, guard 78 and enemy 80 miss the clean win because of the enemy's 80 and end as
  // costly_win; wall 50 with guard 30 falls through to hold.
  if (wall <= 0 || guard <= 15) {
    outcome = "breach";
    ratio = 1.0;
    label = "破";
    text = get_string(variant, "unprepared_result", "院外一阵乱砸，粮袋破了口，丫丫抱着被角一夜没睡。");
    defense_state = "夜袭险破，院门仍要补牢";
  } else if (wall >= 65 && guard >= 65 && enemy <= 45) {
    outcome = "clean_win";
    label = "稳";
    text = get_string(variant, "prepared_result", "拒马挡住第一波脚步，院门稳稳守住了。") +
           " 守夜人连压数波，敌胆先散。";
    defense_state = "防线稳住，战后还能从容落账";
  } else if (wall >= 35 && guard >= 35) {
    outcome = "costly_win";
    ratio = 0.25;
    label = "险";
    text = "这一夜守得不轻松，墙线多处松动，但粮袋和家人都还在屋里。";
    defense_state = "夜袭守住，外墙和人心都要修";
  } else {
    outcome = "hold";
    ratio = 0.5;
    label = "伤";
    text = "外墙几乎被挤开，守夜人退到内院才稳住最后一口气。战后要尽快补账。";
    defense_state = "勉强守住内院，战后损失必须处置";
  }

  // Losses, scaled by the outcome, then absorbed by gear and buildings.
  const Value loss = get_value(variant, "loss").is_object() ? get_dict(variant, "loss")
                                                            : get_dict(_catalog.balance(), "unprepared_loss");
  // The protecting tactics lower the share: 0.25 off resources for the family, 0.35 off the
  // inventory for the granary. After a costly win either one brings its side down to 0; after a
  // breach 0.75 or 0.65 remains.
  const double res_ratio = std::max(0.0, ratio - (get_bool(raid, "family_protected") ? 0.25 : 0.0));
  const double inv_ratio = std::max(0.0, ratio - (get_bool(raid, "inventory_protected") ? 0.35 : 0.0));
  Value resource_change = Value::object();
  Value inventory_change = Value::object();
  std::vector<std::string> absorb_texts;
  if (res_ratio > 0.0 || inv_ratio > 0.0) {
    ManorBuildingCatalog::Absorption a = _catalog.absorption(manor, _catalog.defense_item_bonus(state));
    const Value tech = ManorBuildingCatalog::manor_tech_effects(state, manor);
    if (has(tech, "first_raid_resistance")) {
      a.resource += get_int(_catalog.first_raid_resistance_config(), "resource_absorb_bonus", 1);
      a.inventory += get_int(_catalog.first_raid_resistance_config(), "inventory_absorb_bonus", 2);
    }
    absorb_texts = a.texts;
    auto scale = [](const Value& table, double r, int64_t absorb) {
      Value out = Value::object();
      if (r <= 0.0) return out;  // a protected side loses nothing
      for (const auto& [k, v] : table.items()) {
        if (!is_number(v)) continue;
        const double x = as_float(v);
        // A loss is scaled to at least 1, so a small one does not round away: -3 at 0.25 gives -1,
        // and so does -1. A gain has no such minimum.
        out[k] = x >= 0 ? round_to_int(x * r) : -std::max<int64_t>(1, round_to_int(std::fabs(x) * r));
      }
      Value kept = Value::object();
      // The absorbed units are one pool spent in table order, so earlier keys are spared first.
      // Losses of -3 and -2 with a pool of 4 become 0 and -1, and the 0 is left out.
      for (auto& [k, v] : out.items()) {
        int64_t x = as_int(v);
        if (x < 0 && absorb > 0) {
          const int64_t used = std::min(absorb, -x);
          x += used;
          absorb -= used;
        }
        if (x != 0) kept[k] = x;
      }
      return kept;
    };
    resource_change = scale(dict_ref(loss, "resource_change"), res_ratio, a.resource);
    inventory_change = scale(dict_ref(loss, "inventory_change"), inv_ratio, a.inventory);
  }
  // Consumables used in the fight leave the stores; everything else goes back to free stock.
  for (const auto& [id, count] : dict_ref(raid, "committed_items").items()) {
    const ItemDef* d = item_def(id);
    if (d == nullptr || !d->consumable) continue;
    // Counts the uses that are gone, not the committed amount: 2 packs committed and 1 left charge
    // 1. This is added after the scaling, so absorption does not reduce it, and it must come
    // before the two tables are emptied below.
    const int64_t used =
        std::max<int64_t>(0, as_int(count) - get_int(dict_ref(raid, "consumable_uses_remaining"), id, 0));
    if (used > 0) inventory_change[id] = get_int(inventory_change, id, 0) - used;
  }

  Value effects = Value::object();
  if (!resource_change.empty()) effects["resource_change"] = resource_change;
  if (!inventory_change.empty()) effects["inventory_change"] = inventory_change;
  // Only a breach reaches 0.75, and it does so exactly even with the family protected, so people
  // react to a breach alone.
  if (res_ratio >= 0.75 && get_value(loss, "npc_change").is_object() && !loss["npc_change"].empty()) {
    effects["npc_change"] = loss["npc_change"];
  }
  Value health = Value::object();
  std::vector<std::string> hurt;
  for (const auto& [id, dmg] : dict_ref(raid, "injury_damage_by_member").items()) {
    if (as_int(dmg) <= 0) continue;
    health[id] = -as_int(dmg);
    if (hurt.size() < 3) hurt.push_back(defender_name(id));
  }
  if (!health.empty()) {
    std::string log = "夜袭伤势落账：" + join(hurt, "、") + "需要静养数日。";
    if (get_bool(raid, "suture_needle_mitigated")) log += " 钢制缝合针稳住了最凶的伤口。";
    effects["squad_change"] = Value{{"member_health_delta", health}, {"append_log", log}};
  }

  std::vector<std::string> mitigation{_catalog.defense_item_text(state)};
  for (const auto& t : absorb_texts) mitigation.push_back(t);
  const std::string mitigation_text = join(mitigation, " ");
  if (!mitigation_text.empty() && !contains_text(text, mitigation_text)) text += " " + mitigation_text;

  raid["stage"] = "settled";
  raid["settled"] = true;
  raid["requires_player_action"] = false;
  raid["wave_actions"] = Value::array();
  // Moves daily_step on to the next variant; a trial counts here as well.
  raid["raid_count"] = get_int(raid, "raid_count", 0) + 1;
  const Value& b = _catalog.balance();
  // The day of the next warning, not of the next fight: settled on day 6 with the default of 3,
  // the warning comes on day 9 once the aftermath is decided.
  raid["next_raid_day"] = today + std::max<int64_t>(1, get_int(b, "raid_cooldown_days", 3));
  raid["risk"] = label;
  raid["outcome"] = outcome;
  raid["result_text"] = text;
  // Emptied only now that the used amounts have been read.
  raid["committed_items"] = Value::object();
  raid["consumable_uses_remaining"] = Value::object();
  raid["aftermath_pending"] = true;
  raid["aftermath_title"] = "战后抉择 · " + get_string(raid, "variant_title", "夜袭");
  raid["aftermath_body"] = "院门外的脚步散了，但粮袋、俘虏和村里眼神还等你落账。";
  Value ids = Value::array();
  const std::string variant_id = get_string(raid, "variant_id");
  for (const Value& c : array_ref(b, "post_raid_choices")) {
    const Value& allowed = array_ref(c, "variant_ids");
    // A choice without variant_ids fits every raid; one with them must name this raid's variant.
    bool ok = allowed.empty();
    for (const Value& v : allowed) ok = ok || as_string(v) == variant_id;
    if (ok && !get_string(c, "id").empty()) ids.push_back(get_string(c, "id"));
  }
  raid["aftermath_choice_ids"] = std::move(ids);
  manor["defense_state"] = defense_state;
  push_log(manor, text);
  manor["night_raid"] = raid;
  return accept(manor, std::move(effects), outcome == "breach" ? "夜袭险破" : "夜袭守住", text,
                {"夜袭", "战后账"});
}

// ============================================================================
// The day step (raid part)
// ============================================================================

Value ManorNightRaid::daily_step(const Value& state, const Value& manor, int64_t today,
                                 const Value& whole_balance, Value& change) const {
  // Read in place; the raid is copied only when the day rewrites it.
  const Value& stored_raid = dict_ref(manor, "night_raid");
  // Declared out here because current may refer to it until the end of the function.
  Value fresh_raid;
  if (stored_raid.empty()) fresh_raid = initial_raid(manor);
  const Value& current = stored_raid.empty() ? fresh_raid : stored_raid;
  const bool settled = get_bool(current, "settled");
  // An undecided aftermath holds everything up, so no new warning can overwrite the pending
  // choices.
  if (settled && get_bool(current, "aftermath_pending")) return Value();
  const int64_t first_day = night_raid_day(whole_balance);
  const int64_t due_day = get_int(current, "next_raid_day", first_day);
  if (settled) {
    if (today < due_day) return Value();
    const Value variants = _variants();
    const int64_t n = static_cast<int64_t>(variants.size());
    const int64_t count = get_int(current, "raid_count", 0);
    // Walks through the variants in turn: with 3 variants and a count of 4 it takes index 1. The
    // second modulo keeps the index in range for a negative stored count.
    const Value variant = variants[static_cast<size_t>(((count % n) + n) % n)];
    // The new warning is handed over in change while the return value stays null, so a caller
    // cannot take null to mean that nothing happened.
    change["night_raid"] = with_defaults(state, manor, make_warning(manor, current, variant, today));
    return Value();
  }
  const int64_t warning_day = get_int(current, "warning_day", 1);
  int64_t warning_days = get_int(_catalog.balance(), "night_raid_warning_days",
                                 get_int(dict_ref(whole_balance, "manor"), "night_raid_warning_days", 1));
  warning_days = std::max<int64_t>(1, warning_days);
  bool due = today >= due_day && today - warning_day >= warning_days;
  // Preparation replaces the warning rule: prepared on day 4, the raid comes due on day 5 however
  // many warning days are configured.
  if (get_bool(current, "prepared"))
    due = today >= due_day && today > get_int(current, "prepared_day", warning_day);
  // A raid already laid out or under way is left alone, so its stage is not reset and the
  // narration is not repeated each day.
  if (!due || in(get_string(current, "stage"), {"deployment", "ready", "wave_choice", "aftermath"}))
    return Value();
  Value raid = with_defaults(state, manor, current);
  // Turns warning or prepared into deployment; the player then has to place people and nodes
  // before begin_raid is accepted.
  set_stage_after_deployment(raid);
  raid["requires_player_action"] = true;
  raid["settled"] = false;
  raid["aftermath_pending"] = false;
  // Built before the raid is moved into change, since it reads the raid's fields.
  Value narration{{"title", "夜袭逼近"},
                  {"body", "山道上火把已经压近。" + get_string(raid, "variant_title", DEFAULT_VARIANT_TITLE) +
                               "约" + std::to_string(get_int(raid, "enemy_count", 18)) + "人、" +
                               std::to_string(get_int(raid, "waves", 2)) + "波，从" +
                               get_string(raid, "direction", DEFAULT_DIRECTION) + "逼来。"},
                  {"emphasis", Value::array({"守夜人", "第一波"})}};
  change["night_raid"] = std::move(raid);
  // Only the rewritten keys go into change, unlike a command, which sends the whole section.
  change["defense_state"] = DUE_STATE;
  change["defense_log"] = log_with(manor, DUE_LOG);
  return narration;
}

// ============================================================================
// Read model
// ============================================================================

Value ManorNightRaid::trial_views(const Value& manor) const {
  Value out = Value::array();
  const Value& raid = dict_ref(manor, "night_raid");
  for (const Value& t : _trials) {
    const std::string id = get_string(t, "id");
    if (id.empty()) continue;
    std::string description = get_string(t, "description");
    if (description.empty()) description = get_string(t, "body", "复用庄园夜袭部署与结算。");
    // The same condition as in _check for start_raid_trial; the two must stay alike, or an enabled
    // row would be refused.
    const bool enabled = !get_bool(raid, "aftermath_pending") &&
                         !in(get_string(raid, "stage"), {"deployment", "ready", "wave_choice"});
    out.push_back(Value{{"id", id},
                        {"title", get_string(t, "title", "夜袭试炼")},
                        {"description", description},
                        {"risk", ManorBuildingCatalog::risk_text(clamp_int(get_int(t, "risk", 2), 0, 4))},
                        {"enemy_count", get_int(t, "enemy_count", 0)},
                        {"waves", get_int(t, "waves", 1)},
                        {"enabled", enabled},
                        {"command", Value{{"type", "manor.start_raid_trial"}, {"trial_id", id}}}});
  }
  return out;
}

Value ManorNightRaid::overview(const Value& state, const Value& manor) const {
  // A completed copy made for showing; it is not stored, so absent fields are worked out again at
  // each call.
  Value raid = with_defaults(state, manor, get_dict(manor, "night_raid"));
  Value variant_scratch;
  const Value& variant = _variant_ref(raid, variant_scratch);
  const Value weather = _weather(state);
  const Value tech = ManorBuildingCatalog::manor_tech_effects(state, manor);
  const int64_t tech_cut = ManorBuildingCatalog::tech_reduction(tech);
  const int64_t item_bonus = _catalog.defense_item_bonus(state);
  const bool settled = get_bool(raid, "settled");
  Value out = Value::object();
  reserve_members(out, 48);  // room for every key below: no growth copies of the lists
  out["stage"] = get_string(raid, "stage", "warning");
  out["title"] = get_string(raid, "title", "夜袭预警");
  for (const char* key : {"prepared", "settled", "aftermath_pending", "requires_player_action"}) {
    out[key] = get_bool(raid, key);
  }
  out["next_raid_day"] = get_int(raid, "next_raid_day", night_raid_day());
  for (const char* key : {"result_text", "aftermath_title", "aftermath_body", "aftermath_choice_id",
                          "aftermath_result_text", "outcome", "variant_id", "variant_title", "direction"}) {
    out[key] = get_string(raid, key);
  }
  for (const char* key : {"enemy_count", "waves", "wave_index", "player_decision_count", "wall_hp",
                          "guard_morale", "enemy_morale"}) {
    out[key] = get_int(raid, key, 0);
  }
  out["wave_number"] = get_int(raid, "wave_index", 0) + 1;
  // Both are arrays once defaulted, and nothing below reads them: moved, not copied.
  out["wave_history"] = std::move(raid["wave_history"]);
  out["injured_member_ids"] = std::move(raid["injured_member_ids"]);

  // After settlement risk holds the outcome's label. Before it the figure is worked out afresh:
  // variant 2, weather +1, technique 1, items 1 and no building give 2 + 1 - 1 - 1 = 1, which
  // risk_text puts into words.
  if (settled) {
    out["risk"] = get_string(raid, "risk");
  } else {
    const int64_t risk = clamp_int(get_int(variant, "risk", 2) + get_int(weather, "raid_risk_delta", 0) -
                                       tech_cut - item_bonus - _catalog.building_risk_reduction(manor),
                                   0, 4);
    out["risk"] = ManorBuildingCatalog::risk_text(risk);
  }
  std::string body = get_string(raid, "body", "西山脚印乱，夜里可能有流寇摸到院外。");
  // Weather, technique, scout and item texts are added only while the raid is still ahead or under
  // way. Weather and scout texts are first searched in the body, since make_warning may already
  // have written the scout's.
  if (!settled) {
    const std::string wb = get_string(weather, "body");
    if (body.empty())
      body = wb;
    else if (!wb.empty() && !contains_text(body, wb))
      body += " " + wb;
    if (tech_cut > 0) body += " 现代工事已经入账，院门外多了几分底气。";
    const std::string scout = _catalog.watchtower_scout_text(manor);
    if (!scout.empty() && !contains_text(body, scout)) body += " " + scout;
    if (item_bonus > 0) body += " " + _catalog.defense_item_text(state);
  }
  out["body"] = body;

  // The score before a tactic is chosen: the wave itself adds the tactic's bonus and any
  // story-flag points, so it is settled on a higher margin than the one shown.
  const int64_t score = defense_score(state, manor, raid);
  const int64_t pressure = enemy_pressure(raid, get_int(raid, "enemy_morale", 100));
  const int64_t margin = score - pressure;
  out["defense_score"] = score;
  out["enemy_pressure"] = pressure;
  out["defense_margin"] = margin;
  // The bands meet without gaps: 25 and up, 8 to 24, -7 to 7, and below. A score of 75 against 33
  // gives 42 and reads as secure.
  if (margin >= 25) {
    out["outlook"] = Rec(4)("id", "secure")("label", "稳守")("tone", "positive")(
                         "body", "防线明显占优，可以把临场命令留给突发处。")
                         .v;
  } else if (margin >= 8) {
    out["outlook"] = Rec(4)("id", "advantage")("label", "占优")("tone", "positive")(
                         "body", "布阵压过敌势，仍要留意下一波变化。")
                         .v;
  } else if (margin >= -7) {
    out["outlook"] = Rec(4)("id", "even")("label", "相持")("tone", "warning")(
                         "body", "双方接近，一道临场命令就会改变结果。")
                         .v;
  } else {
    out["outlook"] = Rec(4)("id", "strained")("label", "吃紧")("tone", "danger")(
                         "body", "敌势压过当前布阵，最好再换人、加工事或备物资。")
                         .v;
  }
  out["deployment_ready"] = deployment_ready(raid);
  out["deployment_summary"] = _deployment_summary(state, raid);

  Value slots = Value::array();
  for (const SlotDef& s : SLOTS) {
    const std::string member = get_string(dict_ref(raid, "defender_slots"), s.id);
    const bool filled = !member.empty();
    slots.push_back(Rec(8)("id", s.id)("name", s.name)("member_id", member)(
                        "member_name", filled ? defender_name(member) : std::string("未安排"))(
                        "filled", filled)("power", filled ? _defender_power(state, member) : 0)(
                        "fit_bonus", filled ? fit_bonus(s.id, member) : 0)(
                        "fit_text", filled ? fit_text(s.id, member) : std::string("点击点将"))
                        .v);
  }
  out["defender_slots"] = std::move(slots);
  Value nodes = Value::array();
  for (const char* s : NODE_SLOTS) {
    const std::string node = get_string(dict_ref(raid, "defense_nodes"), s);
    const bool filled = !node.empty();
    const NodeDef* d = node_def(node);
    nodes.push_back(Rec(6)("id", s)("name", node_slot_name(s))("node_id", node)(
                        "node_name", filled ? node_label(node) : std::string("未布置"))("filled", filled)(
                        "bonus", filled && d != nullptr ? d->bonus : 0)
                        .v);
  }
  out["defense_nodes"] = std::move(nodes);
  Value committed = Value::array();
  for (const auto& [id, count] : dict_ref(raid, "committed_items").items()) {
    if (as_int(count) <= 0) continue;
    const ItemDef* d = item_def(id);
    const int64_t bonus = d != nullptr ? d->bonus : 0;
    committed.push_back(Value{
        {"id", id},
        {"name", item_name(id)},
        {"count", as_int(count)},
        {"bonus", bonus},
        {"text", item_name(id) + " x" + std::to_string(as_int(count)) + "｜守备 +" + std::to_string(bonus)}});
  }
  out["committed_items"] = std::move(committed);
  Value defenders = Value::array();
  // People already posted stay in the list and are marked deployed. Someone posted who has since
  // become unavailable does not appear here but still stands in the slots above and still counts
  // in the score.
  for (const std::string& id : available_defenders(state)) {
    bool deployed = false;
    for (const auto& [k, v] : dict_ref(raid, "defender_slots").items())
      deployed = deployed || as_string(v) == id;
    Value fits = Value::object();
    reserve_members(fits, SLOTS.size());
    for (const SlotDef& s : SLOTS)
      fits[s.id] = Rec(2)("bonus", fit_bonus(s.id, id))("text", fit_text(s.id, id)).v;
    const int64_t power = _defender_power(state, id);
    defenders.push_back(
        Rec(6)("id", id)("name", defender_name(id))("power", power)(
            "power_text", "守备 " + std::to_string(power))("deployed", deployed)("slot_fits", std::move(fits))
            .v);
  }
  out["available_defenders"] = std::move(defenders);
  Value offered = Value::array();
  for (const Node& n : _offered_nodes(state, manor)) {
    offered.push_back(Rec(4)("id", n.id)("name", n.name)("bonus", n.bonus)("available", n.available).v);
  }
  out["available_nodes"] = std::move(offered);
  Value items = Value::array();
  for (const ItemDef& d : ITEMS) {
    const int64_t stock = InventoryReservationResolver::raw_count(state, d.id);
    if (stock <= 0) continue;
    const int64_t done = get_int(dict_ref(raid, "committed_items"), d.id, 0);
    items.push_back(Rec(7)("id", d.id)("name", item_name(d.id))("stock", stock)("committed", done)(
                        "available", additional_commit(state, raid, d.id))("bonus", d.bonus)(
                        "text", item_name(d.id) + " " + std::to_string(done) + "/" + std::to_string(stock) +
                                    "｜守备 +" + std::to_string(d.bonus))
                        .v);
  }
  out["available_items"] = std::move(items);
  Value actions = Value::array();
  // A row is open exactly when its command would be taken: before the first
  // wave (or after the last) it says why not, in the command's own words.
  std::vector<std::string> blocks;
  for (const Value& listed : array_ref(raid, "wave_actions")) {
    if (!listed.is_object()) continue;
    // All verdicts are collected before a row is moved, because _check looks the tactic up in
    // these same rows.
    const Verdict verdict = _check(
        state, manor, raid, Rec(2)("type", "manor.resolve_wave")("tactic_id", get_string(listed, "id")).v);
    blocks.push_back(verdict ? verdict->body : std::string());
  }
  // The defaulted actions are the raid's own copy: each is moved out and finished in place.
  size_t row = 0;
  for (Value& listed : raid["wave_actions"]) {
    if (!listed.is_object()) continue;
    Value a = std::move(listed);
    // Both loops skip the same non-objects, so each object row meets its own verdict.
    const std::string block = blocks[row++];
    a["command"] = Rec(2)("type", "manor.resolve_wave")("tactic_id", get_string(a, "id")).v;
    a["enabled"] = block.empty();
    a["state"] = block.empty() ? "available" : "locked";
    if (!block.empty()) a["type"] = "disabled";
    if (get_string(a, "cost").empty()) a["cost"] = "临场命令";
    if (get_string(a, "description").empty()) a["description"] = "改变这一波的墙、士气和敌胆。";
    a["disabled_reason"] = block;
    actions.push_back(std::move(a));
  }
  out["wave_actions"] = std::move(actions);
  Value choices = Value::array();
  if (get_bool(raid, "aftermath_pending")) {
    for (const Value& c : array_ref(_catalog.balance(), "post_raid_choices")) {
      const std::string id = get_string(c, "id");
      if (!c.is_object() || !_choice_allowed(raid, id)) continue;
      // A choice that cannot be paid stays visible, locked and with its reason, rather than being
      // dropped.
      const bool payable = _choice_payable(state, c);
      choices.push_back(
          Value{{"id", id},
                {"command", Value{{"type", "manor.resolve_aftermath"}, {"choice_id", id}}},
                {"icon_text", get_string(c, "icon_text", "账")},
                {"title", get_string(c, "title", "战后处置")},
                {"description", get_string(c, "description")},
                {"cost", get_string(c, "cost_text", "落下战后账")},
                {"type", payable ? get_string(c, "type", "secondary") : std::string("disabled")},
                {"state", payable ? get_string(c, "state", "available") : std::string("locked")},
                {"enabled", payable},
                {"disabled_reason",
                 payable ? std::string() : get_string(c, "blocked_text", "资源不足，暂不能这样处置")}});
    }
  }
  out["aftermath_choices"] = std::move(choices);
  return out;
}

}  // namespace tv
