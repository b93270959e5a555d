#pragma once
// StorageReadModel: builds `storage_overview`, the store's read model: the
// header chips, the summary of load and food, the stock sorted into six
// category lists of item cards, the drying queue as cards, one risk banner and
// four bottom action cards.
//
// Pure: reads the state and the store's rules and writes nothing. Every text a
// player reads on the storage page is produced here; the page only lays it out.
// Meal availability, ration choice, the drying preview and the supply previews
// come from the StorageSystem it is built over, so cards and commands agree.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class StorageSystem;

class StorageReadModel {
 public:
  // Pictures of the storage art set (stand-ins are drawn when missing).
  static constexpr const char* ICON_WAREHOUSE = "res://assets/images/transparent/06_storage/warehouse.png";
  static constexpr const char* ICON_DRYING_RACK =
      "res://assets/images/transparent/06_storage/drying_rack.png";
  static constexpr const char* ICON_RICE_BOWL = "res://assets/images/transparent/06_storage/rice_bowl.png";
  static constexpr const char* ICON_CART = "res://assets/images/transparent/06_storage/cart.png";
  static constexpr const char* ICON_GRAIN_BOWL = "res://assets/images/transparent/06_storage/grain_bowl.png";
  static constexpr const char* ICON_HERB = "res://assets/images/transparent/06_storage/herb.png";
  static constexpr const char* ICON_XINHUO_LIBRARY =
      "res://assets/images/transparent/27_system/xinhuo_library.png";
  static constexpr const char* ICON_CALTROP = "res://assets/images/transparent/13_defense/caltrop_badge.png";
  static constexpr const char* ICON_BLUEPRINT =
      "res://assets/images/transparent/06_storage/blueprint_scroll.png";
  static constexpr const char* ILLUSTRATION =
      "res://assets/images/transparent/06_storage/warehouse_background.png";
  static constexpr const char* ICON_SWEET_POTATO_SEED =
      "res://assets/images/transparent/09_farm/sweet_potato_seed.png";
  static constexpr const char* ICON_WHEAT_CROP = "res://assets/images/transparent/09_farm/wheat_crop.png";
  static constexpr const char* ICON_RADISH_CROP = "res://assets/images/transparent/09_farm/radish_crop.png";

  explicit StorageReadModel(const StorageSystem& storage) : _storage(storage) {}

  /// The whole `storage_overview` of the state.
  Value build(const Value& state) const;
  /// "粮食", "材料", "军备", "药草", "契约", "火种", each a list of item cards.
  Value categories(const Value& state) const;
  /// What the overview reads of the market but the purse: the counting
  /// house's level and the contracts (compared whole).
  static Value market_reads(const Value& state);
  /// The purse's piece of an overview (the money chip) worked out again for `state`.
  static void refresh_purse(Value& overview, const Value& state);
  /// The storage tab of a catalog category ("材料" for anything unlisted).
  static std::string storage_category_of(const std::string& catalog_category);

  // Text rules shared by the chips, the summary and the cards.
  static std::string food_days_text(int64_t food_days);
  static std::string capacity_text(int64_t used, int64_t capacity);
  static std::string money_text(int64_t silver_wen);
  static std::string weather_text(const std::string& weather_key);
  static std::string queue_time_text(int64_t minutes);
  static Value money_chip(int64_t silver_wen);
  static int64_t purse(const Value& state);
  /// Whole days the stock, the loose grain and the last remainder feed the household.
  int64_t food_days(const Value& state, const Value& stock) const;
  std::string grain_amount_text(const Value& state, const Value& stock) const;

 private:
  // What several cards of one overview read: the meal rule and the ration a
  // meal would serve now, worked out once per build.
  struct Meal {
    bool allowed = false;
    std::string body;
    std::string ration_item;
  };
  Meal _meal(const Value& state) const;
  Value _categories(const Value& state, const Value& stock, const Meal& meal) const;
  Value _item_card(const Value& state, const Value& stock, const std::string& list, const std::string& id,
                   bool meal_allowed, const std::string& meal_body) const;
  Value _grain_card(const Value& state, const Value& stock, const Meal& meal) const;
  Value _fireseed_list(const Value& state, const Value& stock) const;
  Value _contract_cards(const Value& state) const;
  Value _bottom_actions(const Value& state, const Value& stock, const Meal& meal) const;
  Value _queue_cards(const Value& state) const;

  const StorageSystem& _storage;
};

}  // namespace tv
