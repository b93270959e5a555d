#pragma once
// MarketHubViewModel: one game snapshot in, the view of one market page out
// (the square with its four shops, the grain market, the general store, the
// broker's orders, the pawn shop), and which page holds a focus id.
//
// A class of static functions without state. It reads only its arguments:
// rows of the read models are copied whole and keys are added to the copy,
// so the snapshot is never changed; entries that are not dictionaries are
// passed over and a missing read model reads as empty. Art paths are relative
// to the market art folder (MARKET_ART_DIR) unless they already name a
// packaged file.
//
// The grain market, the general store and the order board each carry
// `mainline_actions`: the action cards of the current objective that this
// page answers (the story beat's on the grain market; the objective's sale on
// the store, the order to take or hand over on the board), empty when the
// page has nothing to do for it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {

class MarketHubViewModel {
 public:
  static constexpr const char* MARKET_ART_DIR = "assets/images/transparent/31_market_v3/";
  static constexpr const char* GRAIN_BAG_ICON = "icons/grain_bag.png";
  static constexpr const char* DEFAULT_TITLE = "临安县集市";

  /// The view of `page_id` ("overview", "grain_market", "general_store",
  /// "trade_orders", "pawn_shop"); any other id gets the five common keys.
  /// The overview's `focus_route` is the page its focus id leads to ("" for none);
  /// each `closed_history` row of the grain market names its grain (`commodity_name`).
  static Value build(const Value& snapshot, std::string_view page_id, std::string_view focus_id = "");
  /// The page (equal to its route) that holds `focus_id`, or "".
  static std::string route_for_focus(const Value& snapshot, std::string_view focus_id);

  /// The art of an item: its table image, else `icon` when that file is packaged, else the grain bag.
  static std::string item_art(std::string_view item_id, std::string_view icon = "");
  /// The store category of a stall row by the words of its id and name.
  static std::string store_category_for(std::string_view item_id, std::string_view name);
  /// What a confirmation shows the player gives and gets: rows {`label`, `value`, `kind`} with
  /// kind "give", "get" or "note", from the command, its preview and the row of the page `view`
  /// it names (the store item, the order, the pledge or ticket, the open contract). Empty for
  /// commands that trade nothing.
  static Value confirmation_ledger(const Value& view, const Value& command, const Value& preview);
  /// The most a quantity command may ask for (at least 1).
  static int64_t quantity_max(const Value& command);
  /// Whether a command of `type` is confirmed with a quantity slider.
  static bool uses_quantity_slider(std::string_view type);
  /// Whether a preview lets its command go ahead.
  static bool preview_available(const Value& preview);
  /// "military_ration" and "sweet_potato" by their aliases; anything else is "millet".
  static std::string normalize_commodity(const Value& commodity);
};

}  // namespace tv
