/*
 * Builds a complete WorkshopSystem from literal data, together with a state for it to work on, and
 * plays the hub's role when a test wants effects carried out. The recipes, squad and catalog go
 * into the module once, at construction, while the household state stays with the test, which may
 * change it freely between calls. Effects returned by the module change nothing until
 * apply_effects folds them into that state. Data is parsed anew on each call, so tests share no
 * mutable values.
 */
#pragma once
// A small workshop the workshop tests share: recipes that exercise rolls, fuel,
// failure, requirements, an empty output, a paused industry line and the
// fireseed tags; a squad with one craftsman; and the hub's part of applying the
// effects the module sends.

#include "engine/core/Value.h"
#include "ui/gameplay/workshop/WorkshopSystem.h"

namespace tv::workshop_test {

// The text must be valid JSON, since the parse result is dereferenced without a check. Use it for
// literals only.
inline Value J(const char* text) { return *parse_json(text); }

// Fields left out are part of the fixture: rope_bag names neither time nor rate, so it runs on the
// module's defaults, which the read model shows as 90 minutes and 80%.
inline Value fixture_recipes() {
  return J(R"({"recipes": [
    {"id": "rope_bag", "name": "绳袋", "materials": {"cloth": 2}, "output": {"water_bag": 1}},
    {"id": "brick", "name": "砖坯", "time_minutes": 60, "success_rate": 50,
     "materials": {"clay_lump": 2, "fuel": 1}, "output": {"fired_brick": 2}},
    {"id": "doomed", "name": "废炉", "time_minutes": 30, "success_rate": 0,
     "materials": {"cloth": 1}, "output": {"storage_box": 1}},
    {"id": "hollow", "name": "空单", "time_minutes": 200},
    {"id": "gated", "name": "门槛", "materials": {}, "output": {"charcoal": 1},
     "requirements": {"unlock": "tech_kiln", "tech": ["kiln"], "story_flag": "met_smith",
                      "manor_building": {"forge": 1}, "resource_economy_flag": "household_compost_prepared",
                      "expedition_completed": "salvage", "venture_stage": {"soap": "prototype"},
                      "food_days_at_least": 3}},
    {"id": "week2_industry_soap", "name": "成批皂", "time_minutes": 60, "materials": {"cloth": 1},
     "output": {"soap_bar": 1}},
    {"id": "brew", "name": "浊酒", "time_minutes": 90, "success_rate": 60,
     "materials": {"millet_grain": 4, "fuel": 2}, "output": {"rough_wine": 1}, "xinhuo_effect_tags": ["fermentation"]},
    {"id": "fittings", "name": "铁件", "time_minutes": 20, "materials": {"wrought_iron_billet": 2,
     "standard_iron_fittings": 2}, "output": {"scrap_iron": 1}, "xinhuo_effect_tags": ["precision_metalwork"]},
    {"id": "scaled", "name": "称料", "materials": {"fuel": 2, "cloth": 4}, "output": {"herbal_pack": 1},
     "xinhuo_effect_tags": ["precision_measurement"]},
    {"id": "pinch", "name": "一撮", "materials": {"cloth": 1}, "output": {"herbal_pack": 1},
     "xinhuo_effect_tags": ["precision_measurement"]}
  ]})");
}

// Being listed here is not enough to help: a member counts once the state's
// squad.active_member_ids names him. A plain household names nobody, so its times are unreduced.
inline Value fixture_squad() {
  return J(R"({"members": [{"id": "gong", "profession": "工匠"}, {"id": "zu", "profession": "劳工"}]})");
}

// An item listed here keeps the catalog's picture even when "icon" is empty, as for fuel, or
// absent, as for clay_lump.
inline Value fixture_catalog() {
  return J(
      R"({"items": [{"id": "cloth", "name": "布料", "icon": "cloth.png"}, {"id": "clay_lump", "name": "黏土"},
                         {"id": "water_bag", "name": "粗布水囊"}, {"id": "fuel", "name": "柴炭燃料", "icon": ""}]})");
}

// The "week2_industry_" prefix matches one fixture recipe, week2_industry_soap, which is the
// paused line.
inline WorkshopSystem fixture_workshop(const Value& balance = Value::object()) {
  return WorkshopSystem(fixture_recipes(), balance, Value::array({"week2_industry_"}), fixture_squad(),
                        fixture_catalog());
}

/// A day-3 household with a workshop of `level`, plenty of cloth, clay and fuel, and strength to spare.
inline Value household(int64_t level = 1) {
  Value s =
      J(R"({"calendar_clock": {"absolute_day": 3, "shichen": 2}, "energy": 20, "labor": 10, "labor_max": 20,
                  "inventory": {"cloth": 20, "clay_lump": 10, "fuel": 5, "millet_grain": 8}})");
  // Level 0 stands for a workshop not yet built; the key is written all the same.
  s["manor"]["building_levels"]["workshop"] = level;
  return s;
}

/// The hub's part for the keys the workshop sends.
inline void apply_effects(Value& state, const Value& effects) {
  // Workshop values replace the stored key whole, whereas the inventory and resource numbers below
  // are differences to add.
  for (const auto& [key, value] : dict_ref(effects, "workshop_change").items())
    state["workshop"][key] = value;
  for (const auto& [item, delta] : dict_ref(effects, "inventory_change").items()) {
    const int64_t n = get_int(dict_ref(state, "inventory"), item, 0) + as_int(delta);
    if (n > 0) {
      state["inventory"][item] = n;
    } else if (Value* inv = find(state, "inventory")) {
      // An item that reaches zero or less is removed, not kept as 0: 20 cloth with a change of -20
      // leaves no "cloth" key. Going through find avoids creating an inventory just to erase from
      // it.
      inv->erase(item);
    }
  }
  for (const auto& [key, delta] : dict_ref(effects, "resource_change").items())
    state[key] = get_int(state, key, 0) + as_int(delta);
}

}  // namespace tv::workshop_test
