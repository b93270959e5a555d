/*
 * Walks the plots once and sorts the planted ones by whether the crop is ripe by the last day. A
 * ripe plot adds a simple yield to an inventory tally and gets an update that clears its crop; one
 * still growing gets an update with its new stage. The updates are keyed by plot id and returned
 * with the totals and log texts. Nothing is written to the state, so the changes count only once
 * the caller applies them.
 */
#include "ui/gameplay/farm/FarmMonthlyPlan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

using kit::member_text;
using kit::member_text_or;
using Farm = FarmSection;

// Keeps references, not copies, so all four objects must outlive the plan.
FarmMonthlyPlan::FarmMonthlyPlan(const FarmCatalog& catalog, const FarmSection& section,
                                 const FarmGrowth& growth, const FarmHarvest& harvest)
    : _catalog(catalog), _section(section), _growth(growth), _harvest(harvest) {}

Value FarmMonthlyPlan::plan(const Value& state, int64_t end_day) const {
  Value farm_scratch;
  const Value& farm = _section.read(state, farm_scratch);
  Value inventory = Value::object();
  Value updates = Value::object();
  int64_t gain = 0, harvested = 0, growing = 0;
  for (const Value& plot : array_ref(farm, "plots")) {
    // Updates are keyed by plot id, so a plot with id 0 is passed over along with bare ground.
    if (!plot.is_object() || !Farm::planted(plot) || Farm::plot_id(plot) == 0) continue;
    const Value* c = _catalog.crop(member_text(plot, "crop_id"));
    if (c == nullptr) continue;
    const Value* stored = find(plot, "growth_days");
    // A number stored on the plot wins over the crop's own growth time, and 60 stands in when
    // neither is given. The floor of 1 keeps the period positive for the clamp and the stage calls
    // below.
    const int64_t g = std::max<int64_t>(
        1, stored != nullptr && is_number(*stored) ? as_int(*stored) : get_int(*c, "growth_days", 60));
    const int64_t planted = get_int(plot, "planted_day");
    // The last day counts: planted on day 10 with 60 growth days, a crop is harvested when end_day
    // is 70 but not when it is 69. Without a positive planted_day, only a plot that is already
    // ripe qualifies.
    const bool ripens = Farm::ripe(plot) || (planted > 0 && planted + g <= end_day);
    const std::string key = std::to_string(Farm::plot_id(plot));
    if (!ripens) {
      // Taking the larger of the stored stage and the days since sowing keeps growth from moving
      // backwards. With stage 12, planted on day 10, end_day 40 and 60 growth days, elapsed is 30
      // and 30 remain.
      const int64_t elapsed = std::clamp<int64_t>(
          std::max(get_int(plot, "growth_stage"), std::max<int64_t>(0, end_day - planted)), 0, g);
      const int64_t remaining = std::max<int64_t>(0, g - elapsed);
      // Appended with room for all: a braced list copies every member once more, and a
      // lookup by name searches the keys set before.
      Value& update = updates[key];
      update = Value::object();
      reserve_members(update, 6);
      add_member(update, "growth_stage", elapsed);
      add_member(update, "stage", _growth.stage_name(*c, elapsed));
      add_member(update, "progress",
                 _growth.stage_progress(*c, elapsed) + FarmGrowth::remaining_note(remaining));
      add_member(update, "state", "normal");
      add_member(update, "texture_type", "growing");
      add_member(update, "harvest_ready", false);
      ++growing;
      continue;
    }
    // A plainer yield than the daily harvest's: no weather, manager or soil factor.
    const std::string fertility_state = member_text(plot, "fertility_state");
    // With the fallback numbers, rich or ash soil and a watered plot give 3 + 1 + 1 = 5.
    int64_t yield = get_int(*c, "base_yield", 3);
    if (fertility_state == "rich" || fertility_state == "ash")
      yield += get_int(*c, "fertility_bonus_yield", 1);
    if (member_text(plot, "water_state") == "watered") yield += get_int(*c, "water_bonus_yield", 1);
    yield = std::max<int64_t>(1, yield);
    const std::string item = member_text_or(*c, "harvest_item_id", member_text(*c, "id"));
    inventory[item] = get_int(inventory, item) + yield;
    gain += yield;
    ++harvested;
    // fertility_loss gets the plot as it stood before the harvest, crop still in place. From 70, a
    // loss of 12 leaves 58.
    const int64_t fertility = std::clamp<int64_t>(
        get_int(plot, "fertility", 70) - _harvest.fertility_loss(state, farm, plot, *c), 0, 100);
    Value& update = updates[key];
    update = Value::object();
    reserve_members(update, 19);
    add_member(update, "crop_id", "");
    add_member(update, "crop", "");
    add_member(update, "planted_day", 0);
    add_member(update, "harvest_ready", false);
    add_member(update, "growth_stage", 0);
    add_member(update, "growth_acceleration_days", 0);
    add_member(update, "growth_days_delayed", 0);
    add_member(update, "stage", "已收垄");
    add_member(update, "state", "tilled");
    add_member(update, "texture_type", "tilled");
    add_member(update, "progress", "本月已收垄，须重新播种才会再长。");
    add_member(update, "water_state", "dry");
    add_member(update, "crop_icon", "");
    add_member(update, "tool_state", "");
    add_member(update, "fertility", fertility);
    add_member(update, "fertility_state", Farm::fertility_state_for_value(fertility));
    // The finished crop and its run count stay on the plot while the rest of the planting is
    // cleared.
    add_member(update, "last_crop_id", member_text(*c, "id"));
    add_member(update, "consecutive_crop_count", get_int(plot, "consecutive_crop_count", 1));
    add_member(update, "compound_fertilized", false);
  }
  Value farm_change = Value::object();
  if (!updates.empty()) {
    std::vector<std::string> parts;
    if (harvested > 0) parts.push_back(fmt("月账收垄：%d块地成熟入仓", harvested));
    if (growing > 0) parts.push_back(fmt("%d块地仍在田里等下一月", growing));
    farm_change["plot_updates"] = std::move(updates);
    // Each update raised one of the two counts, so parts is never empty here and the record is
    // never a lone full stop.
    farm_change["append_growth_record"] = join(parts, "，") + "。";
  }
  Value summary = Value::array();
  if (harvested > 0) summary.push_back(fmt("农田：%d块地月内收垄", harvested));
  Value out = Value::object();
  reserve_members(out, 5);
  add_member(out, "grain_gain", gain);
  add_member(out, "inventory_change", std::move(inventory));
  add_member(out, "farm_change", std::move(farm_change));
  add_member(out, "summary", std::move(summary));
  add_member(out, "harvested_count", harvested);
  return out;
}

}  // namespace tv
