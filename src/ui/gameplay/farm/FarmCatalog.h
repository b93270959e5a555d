#pragma once
// FarmCatalog: what the farm is built from, read once at construction — the
// crop definitions in file order, the roster and squad members the farm reads,
// the item table and the balance's farm keys.
//
// Invariants: holds configuration only, copied in and never changed; every
// lookup answers a default (nullptr, "", {}) for an id it does not know.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class FarmCatalog {
 public:
  /// Folder of the farm's art (tools, crops, the plot building).
  static constexpr const char* ART_DIR = "res://assets/images/transparent/20_farm/";
  static std::string art(const char* file) { return std::string(ART_DIR) + file; }

  /// See FarmSystem's constructor for the arguments.
  FarmCatalog(const Value& tech_effect_configs, Value crop_data, const Value& balance_data,
              const Value& squad_config, const Value& roster_config, const Value& item_catalog);

  /// The crop definition of an id, or nullptr.
  const Value* crop(const std::string& crop_id) const;
  /// The same, an empty record for an unknown id.
  const Value& crop_or_empty(const std::string& crop_id) const;
  /// Crop ids in file order: the order wherever crops are listed.
  const std::vector<std::string>& crop_order() const { return _crop_order; }

  /// The roster config member of an id, or nullptr.
  const Value* member(const std::string& member_id) const;
  /// "" for no id; the member's name, else the id itself.
  std::string member_name(const std::string& member_id) const;
  /// The member's `job_effects` → `farm` (farm_yield_bonus, farm_fertility_save).
  Value member_farm_effects(const std::string& member_id) const;
  /// The squad profession of a member ("" when unknown).
  const std::string& profession(const std::string& member_id) const;

  const Value& balance() const { return _balance; }
  const Value& tech_effect_configs() const { return _tech_effect_configs; }
  /// Item id -> catalog record.
  const Value& items() const { return _items; }
  /// `workshop_output_effects` → `field_kit` of the balance ({} without one).
  const Value& field_kit() const { return _field_kit; }

 private:
  Value _tech_effect_configs;
  Value _balance;
  Value _items;
  Value _field_kit;
  std::unordered_map<std::string, Value> _crops;
  std::vector<std::string> _crop_order;
  std::unordered_map<std::string, std::string> _squad_professions;
  std::unordered_map<std::string, Value> _roster_members;
};

}  // namespace tv
