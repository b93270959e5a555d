// Sections: text scales; member, slot, task and bond views; the supply bar and
// party status; the whole read model.

#include "ui/gameplay/squad/SquadReadModel.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/core/WaterEconomyResolver.h"
#include "ui/gameplay/squad/SquadExpeditions.h"
#include "ui/gameplay/squad/SquadSystem.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"

namespace tv {

namespace {

// Stands in when a bond has no "icon" or an empty one, so bond_view always hands the page an icon
// path.
constexpr const char* DEFAULT_BOND_ICON = "assets/images/transparent/08_squad/026_bond_friendly.png";
constexpr const char* UNNAMED_GEAR = "未命名装备";

// Formats through a fixed buffer. snprintf cuts a longer result at 63 characters instead of
// writing past the end, so a huge value loses digits but stays in bounds.
std::string fixed(double x, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.*f", digits, x);
  return buf;
}

// --- Text scales -------------------------------------------------------------------
std::string health_text(int64_t v) {
  // The cuts are tested from the top down, so each one only needs its lower bound: 82 is steady,
  // 81 falls to the next text, 39 to the last. The 40 here equals
  // SquadExpeditions::MIN_EXPEDITION_HEALTH but is a separate literal, so changing one does not
  // move the other.
  return v >= 82 ? "气息很稳" : v >= 65 ? "还能赶路" : v >= 40 ? "脚下发虚" : "不宜远行";
}
std::string power_text(int64_t v) {
  return v >= 85 ? "能压险路" : v >= 65 ? "足以护队" : v >= 50 ? "还需照应" : "只宜后排";
}
std::string morale_text(int64_t v) {
  return v >= 80 ? "人心很旺" : v >= 60 ? "士气稳住" : v >= 35 ? "心里打鼓" : "不宜硬走";
}
std::string loyalty_text(int64_t v) { return v >= 70 ? "愿意跟随" : v >= 55 ? "尚能听令" : "还在观望"; }
std::string load_text(int64_t used, int64_t limit) {
  // The limit is raised to at least 1 so that a party with no carrying room does not divide by
  // zero. 18 of 25 gives 0.72 and reads "行囊偏沉"; anything above the limit stays in the heaviest
  // band.
  const double r = static_cast<double>(used) / static_cast<double>(std::max<int64_t>(1, limit));
  return r >= 0.95 ? "压得过沉" : r >= 0.72 ? "行囊偏沉" : r >= 0.45 ? "尚能加物" : "脚步还轻";
}
std::string risk_label(int64_t effective, const Value& task) {
  // Takes the effective risk, not the level shown beside it, which is one higher. Negative values
  // count as the calmest step, and 4 or more falls through to "极险".
  if (effective <= 0) return "稳妥";
  if (effective == 1) return "谨慎";
  // Only the middle step lets the task speak for itself. The default covers a missing "risk_text",
  // the check below it a text that is present but empty.
  if (effective == 2) {
    const std::string own = get_string(task, "risk_text", "谨慎");
    return own.empty() ? "谨慎" : own;
  }
  if (effective == 3) return "危险";
  return "极险";
}

// Matches in both directions, so "旧布" and "旧布料" pair up whichever side is longer. Empty names are
// turned away first because find("") succeeds at position 0, and a nameless item would then match
// every reward.
bool contains_either(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// Second choice in reward_entries, used when the item table yields no icon. Names must match
// exactly here, and an empty result passes the search on to the reward's own icon.
std::string fixed_reward_icon(const std::string& name) {
  if (name == "浑水一囊") return "assets/images/transparent/06_explore/037_supply_water.png";
  if (name == "旧布" || name == "旧布料") return "assets/images/transparent/07_workshop/009_icon_cloth.png";
  if (name == "麻绳" || name == "草绳") return "assets/images/transparent/07_workshop/026_icon_rope.png";
  if (name == "木料" || name == "木柴") return "assets/images/transparent/06_explore/036_supply_wood.png";
  if (name == "野鸡肉") return "assets/images/transparent/30_food_chain/items/pheasant_meat.png";
  if (name == "石料") return "assets/images/transparent/09_construction/015_building_part_stone_pile.png";
  return "";
}

// Keeps the order of the ids, so each name list in the overview lines up index by index with the
// id list it was made from.
Value names_of(const SquadSystem& sys, const std::vector<std::string>& ids) {
  Value out = Value::array();
  for (const auto& id : ids) out.push_back(sys.member_name(id));
  return out;
}

Value ids_of(const std::vector<std::string>& ids) {
  Value out = Value::array();
  for (const auto& id : ids) out.push_back(id);
  return out;
}

// --- Task view ------------------------------------------------------------------------

// Every item of the table with its player-facing name, in table order: named
// once per overview instead of once per reward of every task.
struct NamedItem {
  std::string name;
  // Borrowed from the system's item table, not owned: a NamedItem must not outlive that table or
  // be kept across a change to it.
  const Value* record;
};

std::vector<NamedItem> named_items(const SquadSystem& sys) {
  std::vector<NamedItem> out;
  out.reserve(sys.item_table().size());
  for (const auto& [id, item] : sys.item_table().items()) {
    out.push_back({PlayerFacingNames::display_name(id, get_string(item, "name")), &item});
  }
  return out;
}

// Resolves each reward by name in two separate searches: its count from the task's own
// "reward_items", its icon from the whole item table. Rewards that are not objects are dropped, so
// the result can be shorter than the task's list.
Value reward_entries(const SquadSystem& sys, const Value& task, const std::vector<NamedItem>& named) {
  Value out = Value::array();
  const Value& items = dict_ref(task, "reward_items");
  for (const Value& raw : array_ref(task, "rewards")) {
    if (!raw.is_object()) continue;
    // Starts from a copy, so fields not rewritten below reach the page as the task has them.
    Value entry = raw;
    const std::string name = get_string(raw, "name");
    int64_t count = 0;
    bool matched = false;
    // The first item whose name overlaps wins, in the order of "reward_items". A match ends the
    // search even when its count is 0, which is why a flag is kept instead of testing the count
    // afterwards.
    for (const auto& [id, n] : items.items()) {
      if (contains_either(sys.item_name(id), name)) {
        count = as_int(n);
        matched = true;
        break;
      }
    }
    // Covers rewards whose label overlapped no item name. "木料草绳" stands for two items, so their
    // counts are added: 2 wood_bundle and 1 moldy_rope show as "木料草绳 x3".
    if (!matched) {
      if (name == "浑水一囊") count = get_int(items, "dirty_water", 0);
      if (name == "木料草绳") count = get_int(items, "wood_bundle", 0) + get_int(items, "moldy_rope", 0);
      if (name == "旧布料") count = get_int(items, "cloth", 0);
    }
    // With no positive count the name keeps its plain form, with no " x0" after it.
    if (count > 0) {
      entry["name"] = name + " x" + std::to_string(count);
      entry["count"] = count;
    }
    std::string icon;
    // Searches with the plain name, not the one that may now end in " x3", since the suffix would
    // spoil the overlap. The first match ends the loop even if its record has no icon; the two
    // fallbacks below then take over.
    for (const NamedItem& item : named) {
      if (contains_either(item.name, name)) {
        icon = get_string(*item.record, "icon");
        break;
      }
    }
    if (icon.empty()) icon = fixed_reward_icon(name);
    if (icon.empty()) icon = get_string(raw, "icon");
    if (!icon.empty()) entry["icon"] = icon;
    out.push_back(std::move(entry));
  }
  return out;
}

std::string supply_text(const SquadSystem& sys, const Value& state, const Value& squad, const Value& task) {
  const Value& cost = dict_ref(task, "supply_cost");
  std::vector<std::string> parts;
  const double grain = get_float(cost, "grain_sheng", 0.0);
  if (grain > 0.0) parts.push_back("粮" + fixed(grain, 2) + "升");
  const int64_t herbs = get_int(cost, "wild_herbs", 0);
  if (herbs > 0) parts.push_back("草药" + std::to_string(herbs) + "份");
  // The task's raw energy only decides whether the part is listed. The number comes from
  // energy_cost, the same figure a departure asks for, so the page shows the cost for this squad
  // and state, not the table's value.
  if (get_int(cost, "energy", 0) > 0) {
    parts.push_back("体力" + std::to_string(SquadExpeditions::energy_cost(sys, state, squad, task)));
  }
  std::string list;
  // The separator goes in front of every part but the first, giving for example "粮1.50升、草药2份".
  for (size_t i = 0; i < parts.size(); ++i) list += (i > 0 ? "、" : "") + parts[i];
  if (list.empty()) list = "少量补给";
  // Only one note fits after the bar, so the order is a priority: the meal bonus hides the
  // equipment discount when both apply.
  if (SquadExpeditions::meal_bonus(state) > 0) return "补给 " + list + "｜热饭余力，仅本次";
  if (SquadExpeditions::equipment_energy_discount(sys, squad) > 0) return "补给 " + list + "｜器物省力";
  return "补给 " + list + "｜别空手上路";
}

// Room made up front for the keys of a task view (with "selected") and of the
// overview: a growing record copies every member it already holds.
constexpr size_t TASK_VIEW_KEYS = 28;
constexpr size_t OVERVIEW_KEYS = 48;

// `now`: the state's absolute shichen, read once per overview.
// `rewards`: the task's kept reward rows (none for a missing task).
Value task_view(const SquadSystem& sys, const Value& state, const Value& squad, const Value* task,
                const Value& rewards, int64_t now) {
  static const Value empty_task = Value::object();
  // Lets the rest of the function read a missing task as an empty one and fall back to the
  // defaults. The empty object is static so that the reference stays valid.
  const Value& t = task != nullptr ? *task : empty_task;
  Value v = Value::object();
  reserve_members(v, TASK_VIEW_KEYS);
  v["id"] = kit::member_text(t, "id");
  std::string destination = get_string(t, "destination", "远路");
  // The default above covers a missing key only; a destination stored as an empty string needs
  // this second check.
  v["destination"] = destination.empty() ? "远路" : destination;
  const std::string distance = get_string(t, "distance_text", "半日可回");
  // rfind with position 0 is a prefix test, so "半日可回" becomes "0.5日｜可回" whatever follows the first
  // two characters. A text with neither prefix is shown unchanged.
  v["distance"] = distance.rfind("半日", 0) == 0   ? std::string("0.5日｜可回")
                  : distance.rfind("一日", 0) == 0 ? std::string("1日｜往返")
                                                   : distance;
  const Value risk = SquadExpeditions::risk_data(sys, squad, t);
  const int64_t effective = as_int(risk["effective_risk"]);
  // The text shows the same level as the skulls, not the task's raw risk.
  const int64_t level = std::clamp<int64_t>(effective + 1, 1, 5);
  // The number is clamped to 1 to 5, while the label is chosen from the unclamped risk. An
  // effective risk of 2 reads as level 3; one of 6 stops at level 5 with "极险".
  v["risk_text"] = "风险" + std::to_string(level) + "｜" + risk_label(effective, t);
  v["risk_skulls"] = level;
  v["target"] = get_string(t, "target");
  v["min_members"] = get_int(t, "min_members", 1);
  v["duration_hours"] = get_int(t, "duration_hours", 6);
  v["cooldown_hours"] = get_int(t, "cooldown_hours", 12);
  v["unlock_day"] = get_int(t, "unlock_day", 1);
  // Built once from the current time plus the duration and used twice, so the return field and the
  // status text cannot disagree.
  const std::string expected = SquadExpeditions::time_text(now + get_int(t, "duration_hours", 6));
  v["expected_return_text"] = expected;
  v["rewards"] = rewards;
  v["supply_text"] = supply_text(sys, state, squad, t);
  // Shown as a whole percentage. SCOUT_RARE_CHANCE holds the same chance as a fraction in its own
  // constant, so the two have to be changed together.
  v["scout_rare_chance_percent"] = SquadExpeditions::profession_active(sys, squad, "斥候")
                                       ? SquadExpeditions::SCOUT_RARE_CHANCE_PERCENT
                                       : 0;
  const Value reason = SquadExpeditions::block_reason(sys, state, squad, task);
  v["available"] = reason.empty();
  v["blocked_title"] = get_string(reason, "title");
  v["blocked_body"] = get_string(reason, "body");
  v["status_text"] = reason.empty() ? "预计" + expected + "归来" : get_string(reason, "title");
  // The page reads these display fields when the task carries them.
  for (const char* key : {"preview_image", "recommended_formation", "target_node_id"}) {
    // Copied only when present, so the page can tell an absent field from an empty one.
    if (has(t, key)) v[key] = t[key];
  }
  return v;
}

Value bond_view(const SquadSystem& sys, const Value& squad, const Value& bond) {
  const Value& pair = array_ref(bond, "members");
  // Reads two entries without checking the size: the caller must pass a bond with at least two
  // members, which build ensures before calling.
  const std::string left = kit::text_of(pair[0]);
  const std::string right = kit::text_of(pair[1]);
  // A bond counts only while both members are in the active party; one of them alone leaves it
  // dormant.
  const bool active = SquadSystem::is_active(squad, left) && SquadSystem::is_active(squad, right);
  std::string effect = get_string(bond, "effect_text");
  // A bond without its own text gets one put together from label and value, each with its own
  // default, so the least it can read is "协作 +0%".
  if (effect.empty()) {
    std::string label = get_string(bond, "effect_label", "协作");
    if (label.empty()) label = "协作";
    std::string value = get_string(bond, "effect_value", "+0%");
    if (value.empty()) value = "+0%";
    effect = label + " " + value;
  }
  std::string icon = get_string(bond, "icon");
  if (icon.empty()) icon = DEFAULT_BOND_ICON;
  // A dormant bond hides its title and description behind fixed texts but still shows the effect,
  // prefixed as something to be gained. The names, icon and raw effect value are the same in both
  // states.
  return Value{{"left_name", sys.member_name(left)},
               {"right_name", sys.member_name(right)},
               {"buff_title", active ? get_string(bond, "title") : std::string("情义未成阵")},
               {"buff_desc", active ? get_string(bond, "desc") : std::string("两人同队时才能互相照应。")},
               {"effect_text", active ? effect : "同队激活：" + effect},
               {"effect_value", get_string(bond, "effect_value")},
               {"icon", icon},
               {"active", active}};
}

}  // namespace

std::string SquadReadModel::ratio_text(int64_t value, int64_t maximum) {
  // Negative values show as 0 and the maximum is at least 1, so (-3, 0) gives "0/1". The value is
  // not capped by the maximum: a load of 30 against 25 reads "30/25", which lets an overload show.
  return std::to_string(std::max<int64_t>(0, value)) + "/" + std::to_string(std::max<int64_t>(1, maximum));
}

Value SquadReadModel::member_view(const SquadSystem& sys, const Value& squad, const std::string& id) {
  // An id without a configuration entry yields a null value, not a partly filled record, so
  // callers that may hold such ids have to expect null.
  if (!sys.is_configured(id)) return Value();
  const Value& entry = sys.member_entry(id);
  const int64_t experience = get_int(dict_ref(squad, "member_experience"), id, 0);
  const int64_t carry_bonus = get_int(dict_ref(squad, "member_carry_bonus"), id, 0);
  const int64_t base_carry = get_int(entry, "carry", 0);
  // Experience already turned into full carry steps drops out. With 120 points the rest is 20 and
  // 30 are still missing; at exactly 100 the rest is 0 and the next step needs the full 50 again.
  const int64_t rest = experience % SquadExpeditions::EXPERIENCE_PER_CARRY;
  const int64_t health = sys.current_health(squad, id);
  const int64_t power = SquadExpeditions::member_power(sys, squad, id);
  Value v = Value::object();
  v["id"] = id;
  v["name"] = sys.member_name(id);
  v["level"] = get_string(entry, "level_text");
  v["profession"] = get_string(entry, "profession");
  v["experience"] = experience;
  v["proficiency"] = get_dict(dict_ref(squad, "member_proficiency"), id);
  v["carry_bonus"] = carry_bonus;
  v["base_carry"] = base_carry;
  v["total_carry"] = base_carry + carry_bonus;
  v["experience_to_next_carry"] =
      rest == 0 ? SquadExpeditions::EXPERIENCE_PER_CARRY : SquadExpeditions::EXPERIENCE_PER_CARRY - rest;
  v["injury_state"] = get_string(dict_ref(squad, "member_injuries"), id, "healthy");
  v["profession_icon"] = get_string(entry, "profession_icon");
  v["portrait"] = get_string(entry, "portrait");
  v["health_text"] = health_text(health);
  v["health_value_text"] = ratio_text(health, 100);
  v["health_percent"] = health;
  v["power_text"] = power_text(power);
  v["power_value_text"] = ratio_text(power, 100);
  // Clamped because it is a percentage, unlike the text above: a power of 110 reads "110/100" but
  // fills only 100 percent.
  v["power_percent"] = std::clamp<int64_t>(power, 0, 100);
  v["characteristic"] = get_string(entry, "trait");
  Value icons = Value::array();
  Value names = Value::array();
  const Value& gear = dict_ref(dict_ref(squad, "equipment"), id);
  const Value& empty_icons = dict_ref(sys.config(), "empty_equipment_icons");
  // Each slot adds exactly one icon, in slot order, but a name is added only for gear with a
  // definition. The two arrays can differ in length, so a name's index does not tell its slot.
  for (const auto& slot : SquadSystem::EQUIPMENT_SLOT_ORDER()) {
    const std::string empty_icon = get_string(empty_icons, slot);
    const std::string item = kit::text_of(get_value(gear, slot));
    if (item.empty()) {
      icons.push_back(empty_icon);
      continue;
    }
    const Value& def = sys.equipment_def(item);
    const std::string icon = get_string(def, "icon");
    // Gear without an icon of its own borrows the empty slot's picture, which keeps the icon row
    // aligned with the slots.
    icons.push_back(icon.empty() ? empty_icon : icon);
    if (def.is_object() && !def.empty()) {
      names.push_back(PlayerFacingNames::display_name(item, get_string(def, "name"), UNNAMED_GEAR));
    }
  }
  v["equipments"] = std::move(icons);
  v["equipment_names"] = std::move(names);
  return v;
}

// Depends on the system's tables alone and not on any state, so the rows can be reused between
// overviews. There is one row per task in task order, and build relies on that when it pairs them
// by index.
std::vector<Value> SquadReadModel::task_reward_rows(const SquadSystem& sys) {
  const std::vector<NamedItem> named = named_items(sys);
  std::vector<Value> rows;
  rows.reserve(sys.tasks().size());
  for (const Value& t : sys.tasks()) rows.push_back(reward_entries(sys, t, named));
  return rows;
}

Value SquadReadModel::build(const SquadSystem& sys, const Value& state) {
  // Read once and handed to every helper below, so all sections of one overview describe the same
  // squad section.
  const Value squad = sys.squad_state(state);
  const auto active = SquadSystem::active_ids(squad);
  const auto eligible = sys.eligible_member_ids(state, squad);
  const auto locked = sys.locked_member_ids(state, squad);
  // The camp names the weather as every page does, in the weather's own words.
  const std::string weather =
      IWeatherSystem::weather_text_for_weather(get_string(state, "weather", "drought_heat"));
  const Value& inventory = dict_ref(state, "inventory");
  const int64_t cap = SquadSystem::slot_cap(squad);
  const int64_t count = static_cast<int64_t>(active.size());

  Value out = Value::object();
  reserve_members(out, OVERVIEW_KEYS);
  out["day_text"] =
      "第" + std::to_string(TimeProgressionSystem::absolute_day_from_state(state)) + "日 · 平陂营地";
  out["weather_text"] = weather;

  // Supply bar.
  const double food_value = FoodEconomyResolver::total_food_value(inventory, sys.item_table());
  const double grain = get_float(state, "grain_sheng", 0.5);
  const double ration = get_float(dict_ref(sys.balance(), "squad"), "ration_per_person", 0.15);
  // Days are all food divided by what the party eats in a day. With 0.5 grain, 0.4 food value, a
  // ration of 0.15 and two members, 0.9 / 0.3 gives 3.0. The floors keep an empty party or a zero
  // ration from dividing by zero, and negative grain counts as none.
  const double days = std::max(
      0.0, (std::max(0.0, grain) + food_value) / (std::max(0.0001, ration) * std::max<int64_t>(1, count)));
  const int64_t water = WaterEconomyResolver::total_water(state);
  const int64_t used = SquadExpeditions::load_used(sys, squad);
  const int64_t limit = SquadExpeditions::load_limit(sys, squad);
  const Value& scores = dict_ref(dict_ref(sys.balance(), "squad"), "supply_scores");
  const bool pack_worn = SquadSystem::anyone_wears(squad, "herbal_pack");
  const int64_t herbs = InventoryReservationResolver::raw_count(state, "wild_herbs");
  const int64_t packs = InventoryReservationResolver::raw_count(state, "herbal_pack");
  // Stock and worn gear add up before the clamp. With the default weights, 2 herbs, 1 pack in
  // stock and one worn make 36 + 35 + 45 = 116, shown as 100.
  const int64_t meds = std::clamp<int64_t>(herbs * get_int(scores, "wild_herbs", 18) +
                                               packs * get_int(scores, "herbal_pack_item", 35) +
                                               (pack_worn ? get_int(scores, "herbal_pack_equipped", 45) : 0),
                                           0, 100);
  // Looks at every configured member, eligible or not, so the "尚可补人" hint means that somebody is
  // outside the party, not that they can join now.
  bool someone_outside = false;
  for (const Value& entry : sys.members()) {
    someone_outside = someone_outside || !SquadSystem::is_active(squad, kit::member_text(entry, "id"));
  }
  Value bar = Value::object();
  bar["food"] = fixed(days, 1) + "日";
  bar["food_hint"] = food_value >= 3.0                   ? "粮袋压手"
                     : grain <= 0.5 && food_value <= 0.0 ? "只剩半升"
                                                         : "薄粮可带";
  bar["water"] = std::to_string(water) + "份";
  // Ordered from most to least ready: a bag being worn, a bag in stock, loose water, nothing. The
  // first that holds decides the hint.
  bar["water_hint"] = SquadSystem::anyone_wears(squad, "water_bag")                     ? "水囊贴腰"
                      : InventoryReservationResolver::raw_count(state, "water_bag") > 0 ? "水囊待分"
                      : water > 0                                                       ? "仓里有水"
                                                                                        : "水声发空";
  bar["meds"] = ratio_text(meds, 100);
  bar["meds_hint"] = pack_worn ? "药包随队" : packs > 0 ? "药包待分" : herbs >= 3 ? "草药够煎" : "药篮偏轻";
  bar["load"] = ratio_text(used, limit);
  bar["load_hint"] = load_text(used, limit);
  bar["people"] = ratio_text(count, cap);
  // A full party is tested first, so members left outside do not prompt for more people when no
  // slot is free.
  bar["people_hint"] = count >= cap ? "人手排满" : someone_outside ? "尚可补人" : "人手紧着";
  out["resource_bar"] = std::move(bar);

  out["active_member_ids"] = get_array(squad, "active_member_ids");
  out["eligible_member_ids"] = ids_of(eligible);
  out["locked_member_ids"] = ids_of(locked);
  out["active_member_names"] = names_of(sys, active);
  out["eligible_member_names"] = names_of(sys, eligible);
  out["locked_member_names"] = names_of(sys, locked);
  // A member in several places (the party list, a position) is viewed once per overview.
  std::map<std::string, Value> viewed;
  // Active ids without a configuration entry are skipped, so this list may be shorter than the
  // people count in the supply bar.
  Value members = Value::array();
  for (const auto& id : active) {
    if (sys.is_configured(id))
      members.push_back(viewed.emplace(id, member_view(sys, squad, id)).first->second);
  }
  out["squad_members"] = std::move(members);
  Value eligible_views = Value::array();
  for (const auto& id : eligible) eligible_views.push_back(member_view(sys, squad, id));
  out["eligible_members"] = std::move(eligible_views);

  // Shares the cache of member views with the party list. A member who holds a position but was
  // not viewed above is added on first use.
  auto slot_view = [&](const std::string& slot) {
    const std::string id = kit::text_of(get_value(dict_ref(squad, "positions"), slot));
    Value v = Value::object();
    reserve_members(v, 4);
    // stoll throws on text that is not a number, so the slot names in FRONT_SLOTS and BACK_SLOTS
    // must stay numeric.
    v["index"] = std::stoll(slot);
    if (id.empty()) {
      v["member"] = Value();
    } else {
      auto it = viewed.find(id);
      if (it == viewed.end()) it = viewed.emplace(id, member_view(sys, squad, id)).first;
      v["member"] = it->second;
    }
    v["locked"] = SquadSystem::slot_locked(squad, slot);
    // Filled for open slots too; only "locked" tells whether it applies.
    v["locked_text"] = slot + "号位待庄园扩建";
    return v;
  };
  Value front = Value::array(), back = Value::array();
  for (const auto& slot : SquadSystem::FRONT_SLOTS()) front.push_back(slot_view(slot));
  for (const auto& slot : SquadSystem::BACK_SLOTS()) back.push_back(slot_view(slot));
  out["positions"] = Value{{"front_row", std::move(front)}, {"back_row", std::move(back)}};

  const std::string selected = get_string(squad, "selected_task_id");
  const Value* current = sys.task(selected);
  // An empty or unknown selection falls back to the first task for the detail view. The stored id
  // is left alone, so in that case the fallback task is not marked as selected in the list.
  if (current == nullptr && !sys.tasks().empty()) current = &sys.tasks()[0];
  // The current task's view is the one in the list, taken before it is marked.
  const std::vector<Value>& rewards = sys.task_reward_rows();
  const int64_t now = TimeProgressionSystem::absolute_shichen_from_state(state);
  Value task;
  Value tasks = Value::array();
  // Runs by index because the reward rows are matched to the tasks by position alone.
  for (size_t i = 0; i < sys.tasks().size(); ++i) {
    const Value& t = sys.tasks()[i];
    Value view = task_view(sys, state, squad, &t, rewards[i], now);
    // Compares addresses, so t has to be a reference to the stored task; a copy would never equal
    // the current one.
    if (&t == current) task = view;
    view["selected"] = kit::member_text(t, "id") == selected;
    tasks.push_back(std::move(view));
  }
  // Without a task there is nothing to reward.
  out["task"] = current != nullptr && !task.is_null()
                    ? std::move(task)
                    : task_view(sys, state, squad, current, Value::array(), now);
  out["tasks"] = std::move(tasks);
  Value bonds = Value::array();
  for (const Value& bond : sys.bonds()) {
    // Keeps out malformed bonds, since bond_view reads the first two members unchecked.
    if (bond.is_object() && array_ref(bond, "members").size() >= 2)
      bonds.push_back(bond_view(sys, squad, bond));
  }
  out["bonds"] = std::move(bonds);

  const int64_t morale = std::clamp<int64_t>(get_int(squad, "morale", SquadSystem::DEFAULT_MORALE), 0, 100);
  int64_t health_sum = 0, loyalty_sum = 0;
  for (const auto& id : active) {
    health_sum += sys.current_health(squad, id);
    // A member without a loyalty value counts as 50, so a gap in the table does not drag the
    // average down to 0.
    loyalty_sum += get_int(sys.member_entry(id), "loyalty", 50);
  }
  // Integer division drops the fraction: 70, 81 and 60 add up to 211 and average 70. An empty
  // party reports 0 for both averages instead of dividing by zero.
  const int64_t party_health = count > 0 ? health_sum / count : 0;
  const int64_t party_loyalty = count > 0 ? std::clamp<int64_t>(loyalty_sum / count, 0, 100) : 0;
  out["status_overview"] = Value{{"health", ratio_text(party_health, 100)},
                                 {"health_hint", health_text(party_health)},
                                 {"morale", ratio_text(morale, 100)},
                                 {"morale_hint", morale_text(morale)},
                                 {"load", ratio_text(used, limit)},
                                 {"load_hint", load_text(used, limit)},
                                 {"loyalty", ratio_text(party_loyalty, 100)},
                                 {"loyalty_hint", loyalty_text(party_loyalty)},
                                 {"weather", weather}};
  out["morale"] = morale;
  const Value& logs = array_ref(squad, "logs");
  out["logs"] = logs;
  // The first log entry is taken as the latest, so whoever writes the logs has to put new ones at
  // the front.
  const std::string latest = logs.empty() ? "" : kit::text_of(logs[0]);
  out["latest_log"] = latest;
  const std::string status = get_string(squad, "expedition_status", "idle");
  // Only the three named states have a fixed text. Idle, and any other status, shows the latest
  // log line, which is empty when there are no logs.
  out["map_status_text"] = status == "out"             ? std::string("队伍正在路上")
                           : status == "returned"      ? std::string("远征队已归")
                           : status == "risk_returned" ? std::string("队伍带伤折回")
                                                       : latest;
  out["expedition_status"] = status;
  out["pending_expedition"] = get_dict(squad, "pending_expedition");
  out["last_result"] = get_dict(squad, "last_result");
  out["task_usage"] = get_dict(squad, "task_usage");
  out["cooldown_state"] = get_dict(squad, "cooldown_state");
  // For this and the two times below, -1 means that the squad section holds no such value.
  out["last_completed_at"] = get_int(squad, "last_completed_at", -1);
  out["expedition_departed_at"] = get_int(squad, "expedition_departed_at", -1);
  out["expedition_return_at"] = get_int(squad, "expedition_return_at", -1);
  out["current_slot_cap"] = cap;
  out["next_unlock_prestige"] = sys.next_unlock_prestige(state);
  // Off for a party of one, so the page does not offer to bench the last member.
  out["bench_enabled"] = count > 1;
  Value formations = Value::array();
  for (const Value& f : array_ref(sys.config(), "formations")) {
    // Entries without an id are left out, since "selected_formation_id" could not refer to them.
    if (f.is_object() && !kit::member_text(f, "id").empty()) formations.push_back(f);
  }
  out["formations"] = std::move(formations);
  out["selected_formation_id"] =
      get_string(squad, "selected_formation_id", SquadSystem::DEFAULT_FORMATION_ID);
  return out;
}

}  // namespace tv
