#pragma once
// WorkshopRecipeBook: what the workshop knows before it looks at a game: the
// recipes in their order, the balance, the paused recipe prefixes, the squad's
// professions and the item names and pictures. It answers the rules a recipe
// obeys in a given state: its requirements, and its effective materials,
// time, output and success once a squad craftsman and the fireseed tools have
// had their say. Also the four workshop craftsmen and how their list reads.
//
// Invariants:
//  - Holds configuration only; every answer is a fresh value.
//  - Without recipe data the one built-in recipe stands in; the first recipe
//    is the default one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class WorkshopRecipeBook {
 public:
  static constexpr int64_t DEFAULT_DAILY_MINUTES = 120;
  static constexpr int64_t DEFAULT_RUSH_ENERGY_COST = 4;
  static constexpr int64_t DEFAULT_RUSH_MINUTES_SAVED = 120;
  static constexpr int64_t DEFAULT_TIME_MINUTES = 90;
  static constexpr int64_t SHOWN_BASE_SUCCESS_RATE = 80;
  static constexpr int64_t MIN_EFFECTIVE_MINUTES = 15;
  static constexpr const char* CRAFTSMAN_PROFESSION = "工匠";
  static constexpr const char* ITEM_SLOT_ICON = "assets/images/workshop/item_slot.png";

  /// The five set-up values, in the hub's order: the recipe data, the
  /// balance's `workshop`, the paused recipe prefixes, the squad configuration
  /// and the merged item catalog.
  WorkshopRecipeBook(const Value& recipe_data, const Value& balance, const Value& paused_prefixes,
                     const Value& squad_config, const Value& item_catalog);

  // --- Recipes and balance -----------------------------------------------------------
  /// The recipes, in order (entries with an id only).
  const Value& recipes() const { return _recipes; }
  const Value* recipe(const std::string& id) const;
  std::string default_recipe_id() const;
  /// A recipe's name in texts and slot names ("器物" when it has none).
  static std::string recipe_name(const Value* recipe);
  static int64_t time_minutes(const Value& recipe);
  /// The stored and shown base rate: `success_rate` clamped, 80 when missing.
  static int64_t base_success_rate(const Value& recipe);
  int64_t daily_minutes() const;
  int64_t rush_energy_cost() const;
  int64_t rush_minutes_saved() const;
  /// Work minutes per shichen at the base rate (craftsman and roster bonuses left out).
  int64_t work_minutes_per_shichen() const;
  /// True while the release of the recipe's line is held back.
  bool paused(const std::string& recipe_id) const;

  // --- Requirements --------------------------------------------------------------------
  /// The manor's workshop building level: the one the workshop works at.
  static int64_t workshop_level(const Value& state);
  /// Why the recipe cannot be started now (its first failing requirement), or
  /// nullopt when it can.
  std::optional<std::string> requirement_failure(const Value& state, const Value& recipe) const;

  // --- Modifiers -------------------------------------------------------------------------
  /// A member of the active formation is a craftsman by profession.
  bool squad_craftsman_present(const Value& state) const;
  /// The fireseed tool is held and its tags meet the recipe's.
  static bool tool_acts(const Value& state, const Value& recipe, const std::string& tool_id);
  Value effective_materials(const Value& state, const Value& recipe) const;
  int64_t effective_time(const Value& state, const Value& recipe) const;
  static Value effective_output(const Value& state, const Value& recipe);
  static int64_t effective_success_rate(const Value& state, const Value& recipe);
  static std::string fireseed_effect_text(const Value& state, const Value& recipe);

  // --- Names and pictures -------------------------------------------------------------
  std::string material_name(const std::string& item_id) const;
  std::string material_icon(const std::string& item_id) const;

  // --- Craftsmen -------------------------------------------------------------------------
  static Value initial_craftsmen();
  /// The list as every reader sees it at `level`: non-records dropped, the old
  /// "locked" placeholder turned into 鲁石匠, locked people whose level has come
  /// made "hired". `lu_arrived` tells whether 鲁石匠 was stored locked and is
  /// hired by this reading.
  static Value normalized_craftsmen(const Value& stored, int64_t level, bool* lu_arrived = nullptr);
  static bool craftsman_available(const Value& craftsman);

 private:
  Value _recipes = Value::array();
  Value _index = Value::object();  // id -> position
  Value _balance = Value::object();
  std::vector<std::string> _paused_prefixes;
  Value _professions = Value::object();  // squad member id -> profession
  Value _names = Value::object();        // item id -> display name
  Value _icons = Value::object();        // item id -> picture (possibly "")
};

}  // namespace tv
