#pragma once
// MarketLedgerViewModel: the whole market on one page: the market read model
// with its metrics, three tabs of action cards (grain contracts, spot trade
// and orders, pawning), the grain market's actions of the current story beat
// and the street news.
//
// Static functions without state: it reads only its arguments, copies what
// it takes and never changes the snapshot. The market hub takes only its
// `mainline_actions`; the other keys are built whole for any later reader.

#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {

class MarketLedgerViewModel {
 public:
  /// The ledger view. `route_focus_id` marks the story action it names; the
  /// spot-trade tab's focus is the route focus, else `focus_item_id`.
  static Value build_market_view(const Value& snapshot, std::string_view focus_item_id = "",
                                 std::string_view route_focus_id = "");
  /// The stand-in read model of a market that has not opened its books.
  static Value fallback_read_model();
  /// The identity under which a card is gathered once (from its command, else its id).
  static std::string card_identity(const Value& card);
  /// "rise", "fall" or "flat" by the words of a news text.
  static std::string news_impact(std::string_view content);
};

}  // namespace tv
