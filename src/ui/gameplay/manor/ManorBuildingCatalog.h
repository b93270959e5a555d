#pragma once
// ManorBuildingCatalog: the manor's buildings as the balance describes them
// (or the built-in table when it describes none), their levels, maximum
// levels, upgrade costs and methods, the refusal order of an upgrade, the
// effects that building levels, manor tech and workshop goods have on raids,
// and the text formats the manor shows.
//
// Invariants: built once from configuration and never changed; every
// operation reads the manor section or the state it is given and writes
// nothing. A building id outside the catalogue has no entry (nullptr) and a
// level of 0.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

class ManorBuildingCatalog {
 public:
  static constexpr const char* CONSTRUCTION_DIR = "assets/images/transparent/09_construction/";
  static constexpr const char* ICON_START =
      "assets/images/transparent/09_construction/012_building_part_blueprint_scroll.png";
  static constexpr const char* ICON_BUILDING =
      "assets/images/transparent/09_construction/019_building_part_scaffolding.png";
  static constexpr const char* ICON_ATTENTION =
      "assets/images/transparent/09_construction/013_building_part_toolbox.png";
  static constexpr const char* ICON_COMPLETE =
      "assets/images/transparent/09_construction/017_building_part_granary.png";
  static constexpr const char* QUEUE_SLOT_IMAGE =
      "assets/images/transparent/09_construction/020_building_queue_slot.png";

  using Refusal = kit::Refusal;

  /// One upgrade method with its costs for a building's next level.
  struct Method {
    std::string id;
    std::string label;
    std::string description;
    int64_t labor_cost = 0;
    int64_t energy_cost = 0;
    int64_t days_required = 1;
    Value to_value() const;
  };

  /// `balance` is the manor section; the two others the balance's
  /// `tech_effects` and `workshop_output_effects`.
  ManorBuildingCatalog(const Value& balance, const Value& tech_effect_configs,
                       const Value& workshop_output_effects);

  const Value& balance() const { return _balance; }
  /// Building id -> completed entry, in catalogue order.
  const Value& buildings() const { return _buildings; }
  const Value* entry(const std::string& building_id) const;
  bool contains(const std::string& building_id) const { return entry(building_id) != nullptr; }
  /// True when the balance supplied its own buildings.
  bool configured() const { return _configured; }

  // --- Levels ----------------------------------------------------------------
  /// The starting `building_levels` of a new game.
  Value initial_levels() const;
  /// The building's level in the manor section (missing: its default level, else 0).
  int64_t level(const Value& manor, const std::string& building_id) const;
  int64_t max_level(const std::string& building_id) const;
  /// The level from which building effects count.
  int64_t baseline_level(const std::string& building_id) const;
  /// Current level minus baseline, at least 0.
  int64_t effect_level(const Value& manor, const std::string& building_id) const;

  // --- Costs of the next level (target = current + 1) -------------------------
  int64_t upgrade_days(const std::string& building_id, int64_t target_level) const;
  /// Item id -> count.
  Value upgrade_materials(const std::string& building_id, int64_t target_level) const;
  int64_t upgrade_labor(const std::string& building_id, int64_t target_level) const;
  int64_t upgrade_silver(int64_t target_level) const;
  int64_t upgrade_energy() const;
  int64_t repair_energy() const;
  int64_t prepare_energy() const;
  /// "normal" or "rush" for the building's next level.
  Method method(const Value& state, const std::string& building_id, const std::string& method_id) const;
  /// The same with `manor` standing for the state's section (no patched copy of the state).
  Method method(const Value& state, const Value& manor, const std::string& building_id,
                const std::string& method_id) const;
  /// The first failing test of an upgrade, or none.
  kit::Verdict upgrade_block(const Value& state, const Value& manor, const std::string& building_id,
                             const std::string& method_id = "normal") const;

  // --- Queue -----------------------------------------------------------------
  static Value idle_slot();
  /// The building a slot names ("" for none).
  static std::string slot_building(const Value& slot);
  /// Index of the building's slot, or -1.
  static int64_t queue_index(const Value& manor, const std::string& building_id);
  /// Lowest free slot index, or -1.
  static int64_t free_slot(const Value& manor);
  /// Ready flag, full progress or enough days passed.
  static bool slot_ready(const Value& slot, int64_t today);

  // --- Images ----------------------------------------------------------------
  static bool uses_state_images(const std::string& building_id);
  static std::string image_for(const std::string& building_id, const std::string& visual_state);
  static std::string material_source(const std::string& item_id);
  static std::string material_icon(const std::string& item_id);

  // --- Effects on raids and prosperity -----------------------------------------
  int64_t building_risk_reduction(const Value& manor) const;
  /// Resource absorption and inventory absorption with their texts.
  struct Absorption {
    int64_t resource = 0;
    int64_t inventory = 0;
    std::vector<std::string> texts;
  };
  Absorption absorption(const Value& manor, int64_t defense_item_bonus) const;
  std::string watchtower_scout_text(const Value& manor) const;
  /// The manor's tech effects: its own merged with the tech tree's manor effects.
  static Value manor_tech_effects(const Value& state, const Value& manor);
  static int64_t tech_reduction(const Value& tech_effects);
  /// The defence state text of the strongest present tech effect, else "".
  std::string tech_state_text(const Value& tech_effects) const;
  std::string tech_raid_result_text(const Value& tech_effects, const std::string& fallback) const;
  const Value& first_raid_resistance_config() const;
  /// Workshop gear in available stock: their summed raid_loss_reduction and texts.
  int64_t defense_item_bonus(const Value& state) const;
  std::string defense_item_text(const Value& state) const;
  int64_t prosperity_percent(const Value& state, const Value& manor) const;

  // --- Text formats --------------------------------------------------------------
  static std::string level_text(int64_t level);
  static std::string compact_count(double value);
  static std::string risk_text(int64_t risk);
  static std::string grain_amount(double sheng);

 private:
  Value _by_level(const char* key, const std::string& building_id, int64_t level) const;

  Value _balance;
  Value _tech_configs;
  Value _workshop_effects;
  Value _buildings = Value::object();
  bool _configured = false;
};

}  // namespace tv
