/*
 * Answers what the manor's buildings are, what raising them costs, whether an upgrade may start,
 * and what their levels bring against raids. The constructor builds one table of building records,
 * either from the balance or from the built-in list, and the later questions combine it with the
 * balance and the manor passed in. Levels are the shared thread: a stored level, or else the
 * record's default, gives the target for costs, while its distance above a baseline gives the
 * strength of effects. Nothing here changes the state or the manor; callers get values, verdicts
 * and texts, and apply them themselves.
 */
#include "ui/gameplay/manor/ManorBuildingCatalog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {

namespace {

// --- Built-in buildings, used when the balance lists none -----------------------
struct FallbackBuilding {
  // Also the key of the record and the first part of its picture's file name, so a new id needs a
  // matching image.
  const char* id;
  const char* name;
  const char* category;
  const char* level;
  // Goes into the image file name as it stands: "house" with "complete" ends in
  // house_complete.png.
  const char* image_state;
  const char* status_icon;  // "start", "attention" or "complete"
  int x, y;
  const char* action_kind;
  const char* state_text;
  const char* effect;
  const char* upgrade_title;
  const char* upgrade_effect;
  const char* time;
  const char* requirement;
};

// Used as a whole or not at all: one valid configured building is enough to leave this list out.
constexpr std::array<FallbackBuilding, 10> FALLBACK_BUILDINGS = {{
    {"house", "民居", "house", "等级 2", "complete", "complete", 450, 250, "primary",
     "屋梁还漏风，但已能安置一家人。", "人口上限添一户，夜里不再四面透风。", "升级预览：添一户",
     "人口上限添一户 · 亲眷安定", "约半个时辰", "需先稳住粮仓，不可让家人饿着开工。"},
    {"warehouse", "仓库", "production", "等级 1", "complete", "complete", 585, 170, "primary",
     "新仓还在夯土，麦麸不能再散放屋角。", "余粮不易返潮，红薯收获后有处可藏。", "升级预览：防潮仓",
     "粮食损耗减少 · 可囤荒年底粮", "余一炷香", "需木材、石料和一名可用劳力。"},
    {"workshop", "工坊", "production", "等级 2", "complete", "complete", 745, 250, "secondary",
     "土灶和木案已经搭好，可试制草木灰肥。", "农具修补更快，现代土法能慢慢落地。", "升级预览：匠棚",
     "生产效率提升 · 工匠愿意靠近", "约二刻", "前置：民居等级 2。"},
    {"well", "水井", "livelihood", "等级 1", "complete", "attention", 215, 190, "secondary",
     "井绳粗糙，旱天水位还在往下退。", "每日取水更稳，家里不必总去村口求水。", "升级预览：深井",
     "干旱抗性提升 · 家人缺水风险下降", "约一时辰", "需石料加固井壁。"},
    {"watchtower", "瞭望塔", "defense", "等级 1", "complete", "complete", 175, 370, "danger",
     "望台只立起半截，夜里仍看不清山道。", "提前发现流寇，给拒马和家人转移争取时间。", "升级预览：高哨",
     "预警更早 · 夜袭惊慌下降", "约半个时辰", "需工坊备好绳索和木料。"},
    {"farm", "农田", "production", "可建造", "start", "start", 330, 380, "secondary",
     "院外荒地还未翻开，粮根暂时扎不下去。", "扩出稳定田垄，让红薯苗和粟种有长线落脚处。",
     "修筑预览：稳产田垄", "农事余地扩大 · 荒年有新粮路", "约一时辰", "需先有工坊修好犁锄。"},
    {"forge", "铁匠铺", "production", "可建造", "start", "start", 705, 130, "secondary",
     "炉坑还没立烟，破铁只能堆在角落。", "能修铁器与防具，工坊产物不再全靠木作。", "修筑预览：土炉打铁",
     "铁器维护开启 · 防务器械更稳", "约一时辰", "需工坊等级 1，并备足废铁。"},
    {"observatory", "观星台", "livelihood", "可建造", "start", "start", 330, 120, "secondary",
     "高台还只是木桩线，天象只能靠眼猜。", "提前辨风雨，农田、粮市和守夜都能少走弯路。", "修筑预览：看云测雨",
     "天气判断更早 · 经营风险下降", "约一时辰", "需民居等级 2，先稳住人手。"},
    {"barracks", "兵营", "defense", "可建造", "start", "start", 635, 380, "danger",
     "护院还没成队，夜里只能各守各门。", "训练守夜人，庄园防务从临时应付变成轮值守备。", "修筑预览：护院营房",
     "守夜组织成形 · 防御行动更有底气", "约一时辰", "需哨塔或篱墙先立住。"},
    {"wall", "篱墙", "defense", "可建造", "start", "start", 780, 390, "danger",
     "院外还空着，夜里一阵脚步声就能惊醒全家。", "挡住第一波流寇，给庄园防御争取布置时间。",
     "修筑预览：外防线", "家眷安全感提升 · 流寇迫近速度下降", "约一时辰", "需先备足木材。"},
}};

// Ids that have a picture for each state. An id missing here gets the general queue-slot image
// from image_for.
constexpr std::array<const char*, 10> STATE_IMAGE_BUILDINGS = {
    "house",      "workshop", "barracks",  "forge", "observatory",
    "watchtower", "farm",     "warehouse", "wall",  "well"};

// An unknown kind falls back to the start icon.
const char* status_icon_path(const std::string& kind) {
  if (kind == "complete") return ManorBuildingCatalog::ICON_COMPLETE;
  if (kind == "attention") return ManorBuildingCatalog::ICON_ATTENTION;
  if (kind == "building") return ManorBuildingCatalog::ICON_BUILDING;
  return ManorBuildingCatalog::ICON_START;
}

// Status icon of a configured entry from its level text.
std::string configured_status_icon(const std::string& id, const std::string& level_text) {
  // The order of these tests matters. Text saying the building can still be built decides first,
  // then a top level, and the id counts last: a well at "等级 3" shows complete, at "等级 1"
  // attention.
  if (level_text.find("可建造") != std::string::npos) return ManorBuildingCatalog::ICON_START;
  if (level_text.find('3') != std::string::npos || level_text.find("max") != std::string::npos) {
    return ManorBuildingCatalog::ICON_COMPLETE;
  }
  if (id == "well") return ManorBuildingCatalog::ICON_ATTENTION;
  if (id == "warehouse" || id == "wall") return ManorBuildingCatalog::ICON_BUILDING;
  if (ManorBuildingCatalog::uses_state_images(id)) return ManorBuildingCatalog::ICON_COMPLETE;
  return ManorBuildingCatalog::ICON_START;
}

// Turns a pair such as [450, 250] into {x: 450, y: 250}. Anything else, including a record already
// in that form, is handed back unchanged.
Value position_of(const Value& raw) {
  if (raw.is_array() && raw.size() == 2 && is_number(raw[0]) && is_number(raw[1])) {
    return Value{{"x", raw[0]}, {"y", raw[1]}};
  }
  return raw;
}

// The configured building table: a dictionary of id -> entry, or an array of entries with ids.
Value configured_buildings(const Value& balance) {
  // An empty table counts as absent, so an empty top-level `buildings` still lets
  // `manor.buildings` be used.
  auto usable = [](const Value& v) { return (v.is_object() || v.is_array()) && !v.empty(); };
  const Value* raw = find(balance, "buildings");
  if (raw == nullptr || !usable(*raw)) raw = find(dict_ref(balance, "manor"), "buildings");
  Value out = Value::object();
  if (raw == nullptr || !usable(*raw)) return out;
  if (raw->is_object()) {
    for (const auto& [id, entry] : raw->items()) {
      if (entry.is_object() && !id.empty()) out[id] = entry;
    }
  } else {
    for (const Value& entry : *raw) {
      const std::string id = get_string(entry, "id");
      // Entries without an id are skipped, and of two with the same id the later one replaces the
      // earlier.
      if (entry.is_object() && !id.empty()) out[id] = entry;
    }
  }
  return out;
}

// The highest level named by the keys of one building's table, 0 if there is none. Keys "2", "3"
// and "4" give 4.
int64_t level_key_max(const Value& table, const std::string& building_id) {
  int64_t best = 0;
  for (const auto& [key, value] : dict_ref(table, building_id).items()) {
    (void)value;
    char* end = nullptr;
    const long long parsed = std::strtoll(key.c_str(), &end, 10);
    // The whole key must be a number: "3a" stops before its end and is ignored, and an empty key
    // parses nothing.
    if (end != key.c_str() && *end == '\0') best = std::max<int64_t>(best, parsed);
  }
  return best;
}

}  // namespace

// ============================================================================
// Construction
// ============================================================================

Value ManorBuildingCatalog::Method::to_value() const {
  // Room for its keys: a braced list grows member by member, copying them.
  Value v = Value::object();
  reserve_members(v, 6);
  v["id"] = id;
  v["label"] = label;
  v["description"] = description;
  v["labor_cost"] = labor_cost;
  v["energy_cost"] = energy_cost;
  v["days_required"] = days_required;
  return v;
}

// Inputs that are not objects become empty ones, so later lookups fall to their defaults. The
// configured table is read from `_balance`, after that member has been set.
ManorBuildingCatalog::ManorBuildingCatalog(const Value& balance, const Value& tech_effect_configs,
                                           const Value& workshop_output_effects)
    : _balance(balance.is_object() ? balance : Value::object()),
      _tech_configs(tech_effect_configs.is_object() ? tech_effect_configs : Value::object()),
      _workshop_effects(workshop_output_effects.is_object() ? workshop_output_effects : Value::object()) {
  const Value configured = configured_buildings(_balance);
  _configured = !configured.empty();
  if (_configured) {
    for (const auto& [id, raw] : configured.items()) {
      Value e = raw;
      e["id"] = id;
      if (const Value* p = find(e, "position")) e["position"] = position_of(*p);
      // The picture fields are worked out from default_level and the id, and overwrite any
      // configured values of the same names. A default_level of 1 gives "complete", 0 or none
      // gives "start".
      const bool built = get_int(e, "default_level", 0) > 0;
      const std::string state = built ? "complete" : "start";
      e["image_state"] = state;
      e["uses_state_images"] = uses_state_images(id);
      e["image"] = image_for(id, state);
      e["status_icon"] = configured_status_icon(id, get_string(e, "level"));
      _buildings[id] = std::move(e);
    }
    // Configured and built-in buildings are not mixed.
    return;
  }
  for (const FallbackBuilding& f : FALLBACK_BUILDINGS) {
    Value e = Value::object();
    e["id"] = f.id;
    e["name"] = f.name;
    e["category"] = f.category;
    e["level"] = f.level;
    e["image_state"] = f.image_state;
    // Set directly because each built-in id is also in STATE_IMAGE_BUILDINGS; a new built-in
    // building has to be added to both lists.
    e["uses_state_images"] = true;
    e["image"] = std::string(CONSTRUCTION_DIR) + f.id + "_" + f.image_state + ".png";
    e["status_icon"] = status_icon_path(f.status_icon);
    e["position"] = Value{{"x", f.x}, {"y", f.y}};
    e["action_kind"] = f.action_kind;
    e["state_text"] = f.state_text;
    e["effect"] = f.effect;
    e["upgrade_title"] = f.upgrade_title;
    e["upgrade_effect"] = f.upgrade_effect;
    e["time"] = f.time;
    e["requirement"] = f.requirement;
    _buildings[f.id] = std::move(e);
  }
}

// Points into the catalog's own table, so the pointer must not outlive the catalog. Null for an
// unknown id.
const Value* ManorBuildingCatalog::entry(const std::string& building_id) const {
  const Value* e = find(_buildings, building_id);
  return e != nullptr && e->is_object() ? e : nullptr;
}

// ============================================================================
// Levels
// ============================================================================

Value ManorBuildingCatalog::initial_levels() const {
  Value levels = Value::object();
  for (const auto& [id, e] : _buildings.items()) {
    const int64_t level = get_int(e, "default_level", 0);
    // Level 0 is left out, as level() falls back to the record's default for a missing id.
    if (level > 0) levels[id] = level;
  }
  // Overrides come last and win. They may name ids outside the table, and a 0 is stored on
  // purpose: with default_level 2 and override 0, level() finds the stored 0 instead of falling
  // back to 2.
  for (const auto& [id, level] : dict_ref(_balance, "initial_building_level_overrides").items()) {
    if (is_number(level)) levels[id] = std::max<int64_t>(0, as_int(level));
  }
  return levels;
}

// A stored number wins, even 0; the default serves a building the manor has no level for. An
// unknown building is at level 0.
int64_t ManorBuildingCatalog::level(const Value& manor, const std::string& building_id) const {
  const Value* stored = find(dict_ref(manor, "building_levels"), building_id);
  if (stored != nullptr && is_number(*stored)) return as_int(*stored);
  const Value* e = entry(building_id);
  return e != nullptr ? get_int(*e, "default_level", 0) : 0;
}

// A positive configured maximum decides. Otherwise the top is the highest level that the
// materials, labor or days table has a key for, so adding a row there raises the limit: materials
// up to "3" and days up to "4" give 4. With no rows at all it is 3.
int64_t ManorBuildingCatalog::max_level(const std::string& building_id) const {
  const Value* e = entry(building_id);
  if (e != nullptr && get_int(*e, "max_level", 0) > 0) return get_int(*e, "max_level", 0);
  int64_t best = 0;
  for (const char* key :
       {"upgrade_materials_by_level", "upgrade_labor_costs_by_level", "upgrade_days_by_level"}) {
    best = std::max(best, level_key_max(dict_ref(_balance, key), building_id));
  }
  return best > 0 ? best : 3;
}

// The level a building starts from, which earns no effect by itself. Configured records use their
// default_level; the fixed numbers below serve the built-in list and ids the configured table
// lacks.
int64_t ManorBuildingCatalog::baseline_level(const std::string& building_id) const {
  if (_configured) {
    if (const Value* e = entry(building_id)) return get_int(*e, "default_level", 0);
  }
  if (building_id == "house" || building_id == "workshop") return 2;
  if (building_id == "well" || building_id == "watchtower") return 1;
  return 0;
}

// Counts the levels gained above the baseline. A building with default_level 1 now at 3 yields 2;
// one at or below its baseline yields 0, so effects never turn negative.
int64_t ManorBuildingCatalog::effect_level(const Value& manor, const std::string& building_id) const {
  return std::max<int64_t>(0, level(manor, building_id) - baseline_level(building_id));
}

// ============================================================================
// Costs
// ============================================================================

Value ManorBuildingCatalog::_by_level(const char* key, const std::string& building_id, int64_t level) const {
  // Reads balance[key][building][level], with the level as text because the tables use string
  // keys. Callers check the type of the result before they use it.
  return get_value(dict_ref(dict_ref(_balance, key), building_id), std::to_string(level));
}

// The row for the target level goes first, then the building's flat number, then 1. Zero or
// negative configured days are raised to 1; finishing on the same day is possible through the rush
// method alone.
int64_t ManorBuildingCatalog::upgrade_days(const std::string& building_id, int64_t target_level) const {
  const Value by_level = _by_level("upgrade_days_by_level", building_id, target_level);
  if (is_number(by_level)) return std::max<int64_t>(1, as_int(by_level));
  const Value* flat = find(dict_ref(_balance, "upgrade_days"), building_id);
  if (flat != nullptr && is_number(*flat)) return std::max<int64_t>(1, as_int(*flat));
  return 1;
}

Value ManorBuildingCatalog::upgrade_materials(const std::string& building_id, int64_t target_level) const {
  Value by_level = _by_level("upgrade_materials_by_level", building_id, target_level);
  // An empty object is an answer too: it makes this level free of materials, and the flat table is
  // not asked.
  if (by_level.is_object()) return by_level;
  return get_dict(dict_ref(_balance, "upgrade_materials"), building_id);
}

// Same lookup order as upgrade_days, but the floor and the last resort are 0, so an upgrade may
// need no labor.
int64_t ManorBuildingCatalog::upgrade_labor(const std::string& building_id, int64_t target_level) const {
  const Value by_level = _by_level("upgrade_labor_costs_by_level", building_id, target_level);
  if (is_number(by_level)) return std::max<int64_t>(0, as_int(by_level));
  const Value* flat = find(dict_ref(_balance, "upgrade_labor_costs"), building_id);
  if (flat != nullptr && is_number(*flat)) return std::max<int64_t>(0, as_int(*flat));
  return 0;
}

// Depends on the target level alone, so buildings going to the same level cost the same silver.
int64_t ManorBuildingCatalog::upgrade_silver(int64_t target_level) const {
  return std::max<int64_t>(
      0, get_int(dict_ref(_balance, "upgrade_silver_costs_by_level"), std::to_string(target_level), 0));
}

// Missing means 0, and upgrade_block then skips its energy check.
int64_t ManorBuildingCatalog::upgrade_energy() const { return get_int(_balance, "upgrade_energy_cost", 0); }
int64_t ManorBuildingCatalog::repair_energy() const { return get_int(_balance, "repair_energy_cost", 4); }
int64_t ManorBuildingCatalog::prepare_energy() const {
  return get_int(_balance, "prepare_defense_energy_cost", 8);
}

ManorBuildingCatalog::Method ManorBuildingCatalog::method(const Value& state, const std::string& building_id,
                                                          const std::string& method_id) const {
  // Uses the manor held in the state; the other overload takes the manor separately.
  return method(state, dict_ref(state, "manor"), building_id, method_id);
}

ManorBuildingCatalog::Method ManorBuildingCatalog::method(const Value& state, const Value& manor,
                                                          const std::string& building_id,
                                                          const std::string& method_id) const {
  // Costs are those of the next level, counted from the manor passed in.
  const int64_t target = level(manor, building_id) + 1;
  int64_t base_days = upgrade_days(building_id, target);
  // Two or more workers save one day, but the base stays at least 1. Three configured days become
  // 2, one day stays 1.
  if (get_int(dict_ref(state, "population"), "workers", 0) >= 2) base_days -= 1;
  base_days = std::max<int64_t>(1, base_days);
  const int64_t labor = upgrade_labor(building_id, target);
  Method m;
  m.energy_cost = upgrade_energy();
  // Rushing adds half the labor rounded up, and at least 2, to save a day: labor 6 costs 9, labor
  // 3 costs 5, labor 0 costs 2. A base of one day drops to 0, which slot_ready treats as ready on
  // the day it starts.
  if (method_id == "rush") {
    m.id = "rush";
    m.label = "赶工";
    m.description = "多调人手，工期缩短一日";
    m.labor_cost = labor + std::max<int64_t>(2, (labor + 1) / 2);
    m.days_required = std::max<int64_t>(0, base_days - 1);
  } else {
    // Any other method id, even an unknown or empty one, gets the standard terms; `id` in the
    // result tells which method was applied.
    m.id = "normal";
    m.label = "稳扎稳打";
    m.description = "标准工期，消耗较少";
    m.labor_cost = labor;
    m.days_required = base_days;
  }
  return m;
}

// Returns the first reason against starting the upgrade, or nullopt if there is none. The order of
// the checks decides which message the player sees when several things are lacking. It takes
// nothing from the stores and reserves no slot.
kit::Verdict ManorBuildingCatalog::upgrade_block(const Value& state, const Value& manor,
                                                 const std::string& building_id,
                                                 const std::string& method_id) const {
  // One job per building: the target is worked out from the current level, so a second job would
  // aim at the same level as the first.
  if (queue_index(manor, building_id) >= 0) {
    return kit::refusal("工事已排上", "这处营建已经有人手在收尾，先去验看落成。", kit::words({"已排上"}));
  }
  const int64_t current = level(manor, building_id);
  const int64_t top = max_level(building_id);
  if (current >= top) {
    return kit::refusal("本章已达满级",
                        "这处工事已达到本章最高等级 " + std::to_string(top) + " 级，不会再吞掉木石和人手。",
                        kit::words({"最高等级"}));
  }
  // The chosen method matters for the labor check further down, since a rush needs more hands. Its
  // energy cost is the same either way.
  const Method m = method(state, manor, building_id, method_id);
  if (m.energy_cost > 0 && get_int(state, "energy", 0) < m.energy_cost) {
    return kit::refusal("气力不足", "你脚下发软，今天再硬排营建，只会误了家里的命。",
                        kit::words({"气力不足"}));
  }
  std::string shortage;
  bool short_of_materials = false;
  const Value materials = upgrade_materials(building_id, current + 1);
  // Goes on past the first shortage so that one message names each missing material. Need 5 and
  // have 2 reads as 5 needed, 2 in store, 3 still lacking, followed by where to find it.
  for (const auto& [item, need_v] : materials.items()) {
    const int64_t need = as_int(need_v);
    const int64_t have = InventoryReservationResolver::available_count(state, item);
    if (have >= need) continue;
    short_of_materials = true;
    if (!shortage.empty()) shortage += "；";
    shortage += PlayerFacingNames::display_name(item) + "需" + std::to_string(need) + "、现有" +
                std::to_string(have) + "、还差" + std::to_string(need - have) + "（" + material_source(item) +
                "）";
  }
  if (short_of_materials) {
    if (shortage.empty()) shortage = "营建物资尚未齐备";
    return kit::refusal("营建物资未齐", shortage + "。点右侧问号可重看各类物资来源。",
                        kit::words({"物资未齐"}));
  }
  // Compared with the method's labor, not the plain upgrade labor: a job of 6 passes with 6 hands
  // as normal but needs 9 as a rush.
  const int64_t labor = get_int(state, "labor", 0);
  if (labor < m.labor_cost) {
    return kit::refusal("人手未齐",
                        "开工需" + std::to_string(m.labor_cost) + "点劳力，当前只有" + std::to_string(labor) +
                            "点，还差" + std::to_string(m.labor_cost - labor) +
                            "点。劳力会在次日按庄户、岗位和建筑加成重新结算。",
                        kit::words({"人手未齐"}));
  }
  const int64_t silver_cost = upgrade_silver(current + 1);
  const int64_t silver = get_int(dict_ref(state, "market"), "silver_wen", 0);
  if (silver < silver_cost) {
    return kit::refusal("银钱不够",
                        "营建要雇短工、买石灰，这处升级还需" + std::to_string(silver_cost) +
                            "文，眼下账上只够" + std::to_string(silver) + "文。",
                        kit::words({"银钱不够"}));
  }
  // Comes last, so a full queue is reported when the upgrade could otherwise be paid for.
  if (free_slot(manor) < 0) {
    return kit::refusal("队列已满", "营建人手都在忙，先等一处工事收尾。", kit::words({"队列已满"}));
  }
  return std::nullopt;
}

// ============================================================================
// Queue
// ============================================================================

Value ManorBuildingCatalog::idle_slot() {
  // Bears both marks free_slot looks for, the id and the waiting state. It has no start day or
  // length, so slot_ready counts zero days passed of one needed and answers false.
  return Value{{"id", "idle_slot"},
               {"name", "空闲中"},
               {"state", "待安排"},
               {"time", "可插入新工"},
               {"hint", "若今夜有余力，可先补篱墙。"},
               {"icon", "assets/images/transparent/23_assetV2/icon_construction_scaffold_tools.png"},
               {"progress", 0.0}};
}

// Finds the building a slot works on. An explicit building_id wins; otherwise the id is taken
// apart, "upgrade_house" giving "house" and "wall_task" giving "wall". An idle slot yields "".
std::string ManorBuildingCatalog::slot_building(const Value& slot) {
  const std::string building = get_string(slot, "building_id");
  if (!building.empty()) return building;
  const std::string id = get_string(slot, "id");
  const std::string prefix = "upgrade_";
  // The size test keeps a bare "upgrade_" from counting as a match with an empty name.
  if (id.rfind(prefix, 0) == 0 && id.size() > prefix.size()) return id.substr(prefix.size());
  const std::string suffix = "_task";
  if (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return id.substr(0, id.size() - suffix.size());
  }
  return "";
}

int64_t ManorBuildingCatalog::queue_index(const Value& manor, const std::string& building_id) {
  const Value& queue = array_ref(manor, "queue");
  for (size_t i = 0; i < queue.size(); ++i) {
    // The check for an empty id is needed because idle slots also resolve to "", and an empty id
    // would match the first of them.
    if (!building_id.empty() && slot_building(queue[i]) == building_id) return static_cast<int64_t>(i);
  }
  return -1;
}

// The first slot that can take a job, recognised by either mark. The queue's own length sets how
// many jobs fit, so an empty or missing queue gives -1, the same as a full one.
int64_t ManorBuildingCatalog::free_slot(const Value& manor) {
  const Value& queue = array_ref(manor, "queue");
  for (size_t i = 0; i < queue.size(); ++i) {
    if (get_string(queue[i], "state") == "待安排" || get_string(queue[i], "id") == "idle_slot") {
      return static_cast<int64_t>(i);
    }
  }
  return -1;
}

// Any of three signs is enough: the flag, full progress, or enough days passed. Started on day 5
// with 2 days required, a slot is ready from day 7 on.
bool ManorBuildingCatalog::slot_ready(const Value& slot, int64_t today) {
  if (get_bool(slot, "ready")) return true;
  if (get_float(slot, "progress", 0.0) >= 1.0) return true;
  // Without a start day the job counts as begun today, so it is ready at once only if it needs 0
  // days.
  const int64_t started = get_int(slot, "started_day", today);
  const int64_t days = std::max<int64_t>(0, get_int(slot, "days_required", 1));
  return today - started >= days;
}

// ============================================================================
// Images and material sources
// ============================================================================

bool ManorBuildingCatalog::uses_state_images(const std::string& building_id) {
  return std::find(STATE_IMAGE_BUILDINGS.begin(), STATE_IMAGE_BUILDINGS.end(), building_id) !=
         STATE_IMAGE_BUILDINGS.end();
}

std::string ManorBuildingCatalog::image_for(const std::string& building_id, const std::string& visual_state) {
  if (!uses_state_images(building_id)) return QUEUE_SLOT_IMAGE;
  // Any state other than "start" and "building" shows the finished picture.
  const std::string state =
      (visual_state == "start" || visual_state == "building") ? visual_state : "complete";
  return std::string(CONSTRUCTION_DIR) + building_id + "_" + state + ".png";
}

// Tells the player where to get an item; upgrade_block puts it in brackets after each shortage.
// Unlisted items get a general phrase, so the brackets are not left empty.
std::string ManorBuildingCatalog::material_source(const std::string& item_id) {
  if (item_id == "wood_bundle") return "后山采木或粮市材料摊";
  if (item_id == "stone_chunk") return "荒坡采石或粮市材料摊";
  if (item_id == "cloth") return "粮市材料摊或订单";
  if (item_id == "scrap_iron") return "废墟搜寻、粮市或订单";
  if (item_id == "moldy_rope") return "芦苇加工或粮市材料摊";
  if (item_id == "wood_ash") return "烧火与工坊生产";
  if (item_id == "wall_material" || item_id == "fired_brick" || item_id == "quicklime")
    return "工坊加工或粮市材料摊";
  if (item_id == "charcoal") return "工坊烧炭";
  return "仓库来源说明";
}

std::string ManorBuildingCatalog::material_icon(const std::string& item_id) {
  if (item_id == "wood_bundle") return std::string(CONSTRUCTION_DIR) + "014_building_part_wood_pile.png";
  if (item_id == "stone_chunk") return std::string(CONSTRUCTION_DIR) + "015_building_part_stone_pile.png";
  if (item_id == "scrap_iron") return "assets/images/transparent/07_workshop/010_icon_scrap_iron.png";
  if (item_id == "moldy_rope") return "assets/images/transparent/07_workshop/026_icon_rope.png";
  // Items without an icon of their own share the queue-slot image.
  return QUEUE_SLOT_IMAGE;
}

// ============================================================================
// Effects on raids and prosperity
// ============================================================================

int64_t ManorBuildingCatalog::building_risk_reduction(const Value& manor) const {
  int64_t total = 0;
  for (const auto& [id, effect] : dict_ref(_balance, "building_effects").items()) {
    // A negative setting counts as 0, so a building cannot raise the risk. With 1 per level, a
    // building two levels above its baseline takes off 2.
    total += std::max<int64_t>(0, get_int(effect, "risk_reduction_per_level", 0)) * effect_level(manor, id);
  }
  return total;
}

ManorBuildingCatalog::Absorption ManorBuildingCatalog::absorption(const Value& manor,
                                                                  int64_t defense_item_bonus) const {
  Absorption a;
  // The bonus from gear goes into the resource share alone; inventory is covered by buildings
  // only.
  a.resource = std::max<int64_t>(0, defense_item_bonus);
  for (const auto& [id, effect] : dict_ref(_balance, "building_effects").items()) {
    const int64_t lvl = effect_level(manor, id);
    if (lvl <= 0) continue;
    // With a bonus of 3 and a building at effect level 2 that absorbs 4 resource and 1 inventory
    // per level, the totals are 3 + 8 = 11 and 2.
    const int64_t res = std::max<int64_t>(0, get_int(effect, "resource_absorb_per_level", 0)) * lvl;
    const int64_t inv = std::max<int64_t>(0, get_int(effect, "inventory_absorb_per_level", 0)) * lvl;
    a.resource += res;
    a.inventory += inv;
    const std::string text = get_string(effect, "text");
    // A building that absorbs nothing adds no line, even if it has a text.
    if (res + inv > 0 && !text.empty()) a.texts.push_back(text);
  }
  return a;
}

std::string ManorBuildingCatalog::watchtower_scout_text(const Value& manor) const {
  // A tower at its baseline level says nothing; the text starts with the first level gained above
  // it.
  if (effect_level(manor, "watchtower") <= 0) return "";
  return get_string(dict_ref(dict_ref(_balance, "building_effects"), "watchtower"), "scout_text",
                    "哨塔上的人先看见火把来路，院门前终于不是闭眼等撞。");
}

// Starts from a copy of the manor's own effects and lays the tech tree's manor effects over it.
// Where both have an id, the tree's entry wins; effects of other modules are left out.
Value ManorBuildingCatalog::manor_tech_effects(const Value& state, const Value& manor) {
  Value effects = get_dict(manor, "tech_effects");
  const Value& tree_effects = dict_ref(dict_ref(state, "tech_tree"), "effects");
  for (const auto& [id, effect] : tree_effects.items()) {
    if (get_string(effect, "module") == "manor") effects[id] = effect;
  }
  return effects;
}

// Adds up what is present; the content of an effect is not read. All five together give 1 + 1 + 2
// + 2 + 1 = 7.
int64_t ManorBuildingCatalog::tech_reduction(const Value& tech_effects) {
  int64_t total = 0;
  if (has(tech_effects, "first_raid_resistance")) total += 1;
  if (has(tech_effects, "wall_foundation")) total += 1;
  if (has(tech_effects, "bastion_defense")) total += 2;
  if (has(tech_effects, "powder_trap")) total += 2;
  if (has(tech_effects, "ranged_defense")) total += 1;
  return total;
}

const Value& ManorBuildingCatalog::first_raid_resistance_config() const {
  return dict_ref(_tech_configs, "first_raid_resistance");
}

// One text is shown though several effects may hold, so the order of the tests is the ranking,
// with powder_trap first. Ranged defense has no line here and by itself gives "".
std::string ManorBuildingCatalog::tech_state_text(const Value& tech_effects) const {
  if (has(tech_effects, "powder_trap")) return "土法火药已入防务账，院门外多了一道雷声";
  if (has(tech_effects, "bastion_defense")) return "棱堡工事压住外线，豪强也要绕着走";
  if (has(tech_effects, "wall_foundation")) return "石灰墙基已稳，篱墙不再只是木桩";
  if (has(tech_effects, "first_raid_resistance")) {
    return get_string(first_raid_resistance_config(), "state_text", "拒马阵列已按现代法子排开");
  }
  return "";
}

// Ranks the effects in the same order as tech_state_text; keep the two in step so that state and
// raid result speak of the same work. With none of them present the caller's fallback comes back.
std::string ManorBuildingCatalog::tech_raid_result_text(const Value& tech_effects,
                                                        const std::string& fallback) const {
  if (has(tech_effects, "powder_trap")) return "土法火药埋在院门侧，流寇听见第一声闷雷就乱了阵脚。";
  if (has(tech_effects, "bastion_defense")) return "棱堡角度卡住山道，来人不管从哪边贴近都会被侧面盯住。";
  if (has(tech_effects, "wall_foundation")) return "石灰墙基咬住地面，第一波撞门声没能撼动院墙。";
  if (has(tech_effects, "first_raid_resistance")) {
    return get_string(first_raid_resistance_config(), "raid_result",
                      "拒马阵列卡住院门，第一波脚步明显慢了下来。");
  }
  return fallback;
}

int64_t ManorBuildingCatalog::defense_item_bonus(const Value& state) const {
  int64_t total = 0;
  for (const char* id : {"simple_spear", "wooden_shield"}) {
    // Each kind of gear counts once, however many are in store: five spears help as much as one.
    if (InventoryReservationResolver::available_count(state, id) <= 0) continue;
    total += std::max<int64_t>(0, get_int(dict_ref(_workshop_effects, id), "raid_loss_reduction", 0));
  }
  return total;
}

std::string ManorBuildingCatalog::defense_item_text(const Value& state) const {
  std::string out;
  const std::array<std::pair<const char*, const char*>, 2> gear = {
      {{"simple_spear", "长矛分给守夜人，院门外多了硬家伙。"},
       {"wooden_shield", "木盾能挡住石块棍棒，屋里少受一截惊吓。"}}};
  for (const auto& [id, fallback] : gear) {
    if (InventoryReservationResolver::available_count(state, id) <= 0) continue;
    // The space goes between two texts, so a single one has none at its end.
    if (!out.empty()) out += " ";
    out += get_string(dict_ref(_workshop_effects, id), "defense_text", fallback);
  }
  return out;
}

int64_t ManorBuildingCatalog::prosperity_percent(const Value& state, const Value& manor) const {
  const Value& w = dict_ref(_balance, "prosperity_weights");
  double defense = 0.0;
  // The manor's own number wins, even when it is 0; the state's value is read if the manor has
  // none.
  if (const Value* v = find(manor, "defense_value"); v != nullptr && is_number(*v)) {
    defense = as_float(*v);
  } else {
    defense = get_float(state, "defense_value", 0.0);
  }
  // With the default weights, 10 mu of farmland, 3 laborers and defense 50 give 7 + 6 + 2 = 15. A
  // missing labor count is taken as 1. The sum is rounded and then held within 0 to 100.
  const double raw = get_float(manor, "farmland_mu", 0.0) * get_float(w, "farmland", 0.7) +
                     get_float(manor, "labor_count", 1.0) * get_float(w, "labor", 2.0) +
                     defense * get_float(w, "defense", 0.04);
  return std::clamp<int64_t>(round_to_int(raw), 0, 100);
}

// ============================================================================
// Text formats
// ============================================================================

std::string ManorBuildingCatalog::level_text(int64_t level) { return "等级 " + std::to_string(level); }

std::string ManorBuildingCatalog::compact_count(double value) {
  // The size is tested without the sign, so large negative amounts are shortened too: 12345 reads
  // "1.2万" and -20000 reads "-2.0万".
  if (std::fabs(value) >= 10000.0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f万", value / 10000.0);
    return buf;
  }
  return number_text(value);
}

// Has a word for any number: 0 and below is the lowest step, 3 and above the highest.
std::string ManorBuildingCatalog::risk_text(int64_t risk) {
  if (risk <= 0) return "低";
  if (risk == 1) return "中";
  if (risk == 2) return "高";
  return "极高";
}

std::string ManorBuildingCatalog::grain_amount(double sheng) {
  // Small amounts keep one decimal, where a fraction still matters: 9.5 reads "9.5升", while 12.4
  // is rounded to "12升".
  if (sheng < 10.0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f升", sheng);
    return buf;
  }
  return std::to_string(round_to_int(sheng)) + "升";
}

}  // namespace tv
