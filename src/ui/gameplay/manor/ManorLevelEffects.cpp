/*
 * Turns a building's level into display rows and pairs the rows of two levels, so an upgrade card
 * can show what changes. level_rows picks one branch by id and multiplies the level by rates read
 * from the balance or roster data, and build_comparison runs it for both levels and joins the
 * results by position. That join holds because the number and order of rows depend on the id
 * alone, never on the level. Nothing is kept here between calls.
 */
#include "ui/gameplay/manor/ManorLevelEffects.h"

#include <algorithm>

#include "ui/gameplay/core/WaterEconomyResolver.h"

namespace tv {

namespace {

Value row(const char* label, int64_t value, const std::string& text, const char* unit) {
  Value r{{"label", label}, {"value", value}, {"value_text", text}};
  if (unit != nullptr) r["delta_unit"] = unit;
  return r;
}

// The value is 1 for each level above 0, so raising an opened building further changes nothing
// here. The unlock flag makes delta_text leave the difference blank, as the change from 未开启 to 已开启
// already says it.
Value unlock_row(const char* label, int64_t level) {
  const bool open = level > 0;
  return Value{{"label", label},
               {"value", open ? 1 : 0},
               {"value_text", open ? "已开启" : "未开启"},
               {"unlock", true}};
}

std::string fmt(const char* pattern, int64_t v) {
  // Replaces the first %d alone and leaves the rest as it stands: "+%d" with 8 gives "+8".
  std::string p = pattern;
  const size_t at = p.find("%d");
  return at == std::string::npos ? p : p.replace(at, 2, std::to_string(v));
}

// An entry of chapter1_longform.building_daily_effects; a non-dictionary counts as empty.
const Value& daily(const Value& balance, const char* id) {
  return dict_ref(dict_ref(dict_ref(balance, "chapter1_longform"), "building_daily_effects"), id);
}

// A difference is shown only for a higher target with two integer values that differ. A warehouse
// going from level 1 to 2 at the default rate holds 4 and 8, so the text is "+4", without a unit
// because its row has none.
std::string delta_text(const Value& current, const Value& target, int64_t current_level,
                       int64_t target_level) {
  if (target_level <= current_level) return "";
  if (get_bool(target, "unlock")) return "";
  const Value a = get_value(current, "value");
  const Value b = get_value(target, "value");
  if (!a.is_number_integer() || !b.is_number_integer()) return "";
  const int64_t diff = as_int(b) - as_int(a);
  if (diff == 0) return "";
  return (diff > 0 ? "+" : "") + std::to_string(diff) + get_string(target, "delta_unit");
}

}  // namespace

Value ManorLevelEffects::level_rows(const Value& balance, const Value& roster, const std::string& id,
                                    int64_t L) {
  Value rows = Value::array();
  if (id == "well") {
    const Value& water = dict_ref(dict_ref(balance, "chapter1_longform"), "water");
    const int64_t supply = WaterEconomyResolver::well_daily_supply(water, L);
    rows.push_back(row("日供水", supply, fmt(L <= 0 ? "%d份·村口" : "%d份", supply), "份"));
    const int64_t cut = L * get_int(water, "well_need_reduction_per_level", 1);
    rows.push_back(row("需水减免", cut, fmt("%d份", cut), "份"));
  } else if (id == "house") {
    // Level 1 adds no beds, so levels 0 and 1 both give the base. With the defaults level 3 gives
    // 5 + 2 * 2 = 9.
    const int64_t beds = get_int(roster, "base_beds", 5) +
                         std::max<int64_t>(0, L - 1) * get_int(roster, "beds_per_house_level", 2);
    rows.push_back(row("容纳床位", beds, fmt("%d张", beds), "张"));
  } else if (id == "worker_shed") {
    const int64_t beds = L * get_int(roster, "beds_per_shed_level", 3);
    rows.push_back(row("容纳床位", beds, fmt("%d张", beds), "张"));
    const int64_t calm = L * get_int(daily(balance, "worker_shed"), "unrest_reduction_per_level", 2);
    rows.push_back(row("民乱平息", calm, fmt("%d/日", calm), "/日"));
  } else if (id == "warehouse") {
    const int64_t load = L * get_int(dict_ref(balance, "storage"), "warehouse_load_per_level", 4);
    rows.push_back(row("仓储负重", load, fmt("+%d", load), nullptr));
  } else if (id == "workshop") {
    const int64_t income = L * get_int(daily(balance, "workshop"), "labor_income_bonus_per_level", 0);
    rows.push_back(row("劳力收入", income, fmt("%d/日", income), "/日"));
  } else if (id == "watchtower" || id == "barracks") {
    const int64_t cut = L * get_int(daily(balance, id.c_str()), "bandit_threat_reduction_per_level", 0);
    rows.push_back(row("匪患压制", cut, fmt("%d/日", cut), "/日"));
    if (id == "barracks") {
      const int64_t calm = L * get_int(daily(balance, "barracks"), "public_unrest_reduction_per_level", 0);
      rows.push_back(row("民乱平息", calm, fmt("%d/日", calm), "/日"));
    }
  } else if (id == "wall") {
    const Value& rates = dict_ref(dict_ref(dict_ref(balance, "manor"), "level_effect_rates"), "wall");
    // ManorNightRaid::_initial_wall reads the same keys with the same defaults, so a change to
    // either must be made in both. Level 2 gives 58 + 36 = 94.
    const int64_t hp = get_int(rates, "hp_base", 58) + L * get_int(rates, "hp_per_level", 18);
    rows.push_back(row("城墙耐久", hp, std::to_string(hp), nullptr));
  } else if (id == "farm") {
    rows.push_back(unlock_row("田垄经营", L));
  } else if (id == "forge") {
    rows.push_back(unlock_row("铁器维护", L));
  } else if (id == "observatory") {
    rows.push_back(unlock_row("天象预警", L));
  }
  return rows;
}

Value ManorLevelEffects::build_comparison(const Value& balance, const Value& roster_config,
                                          const std::string& building_id, int64_t current_level,
                                          int64_t target_level) {
  const Value now = level_rows(balance, roster_config, building_id, current_level);
  const Value later = level_rows(balance, roster_config, building_id, target_level);
  Value current = Value::array();
  Value next = Value::array();
  for (size_t i = 0; i < now.size(); ++i) {
    const Value& a = now[i];
    // A row without a partner is paired with itself, which keeps both lists the same length.
    const Value& b = i < later.size() ? later[i] : a;
    current.push_back(Value{
        {"label", get_string(a, "label")}, {"value_text", get_string(a, "value_text")}, {"delta_text", ""}});
    next.push_back(Value{{"label", get_string(b, "label")},
                         {"value_text", get_string(b, "value_text")},
                         {"delta_text", delta_text(a, b, current_level, target_level)}});
  }
  return Value{{"current", std::move(current)}, {"next", std::move(next)}};
}

}  // namespace tv
