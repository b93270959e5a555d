#pragma once
// WorldHubViewModel: what the world hub screen shows, from the home snapshot
// and the home view built from it — the operator, the status HUD, the crisis
// card, the three scene layers with their hotspots, the context actions under
// the scene, and the weather and time-of-day keys of the hub's atmosphere.
//
// Invariants:
//  - Static and pure: neither argument is changed; every call works on fresh
//    copies of the constant tables, so a caller may change what it gets.
//  - The layers are always "home", "manor" and "world"; the operators are only
//    zu ("shen_ling") and vuz ("gu_qingyi"); any other id means zu, any home
//    space but "outer" means the inside of the home.
//  - Hotspot rows keep their order: where tap areas overlap the first row wins.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class WorldHubViewModel {
 public:
  static constexpr const char* OPERATOR_SHEN = "shen_ling";
  static constexpr const char* OPERATOR_GU = "gu_qingyi";

  /// The hub view: {operator, hud, crisis, context_actions, layer_actions
  /// (the strip's cards of each layer), layers, weather_key, day (the day
  /// the snapshot stands on, 1 when absent), day_phase, monthly_active}.
  static Value build(const Value& snapshot, const Value& survival_view,
                     const std::string& operator_id = OPERATOR_SHEN, const std::string& home_space = "inner");
  /// The context action cards of a layer ("manor", "world", anything else: home).
  static Value context_actions_for_layer(const std::string& layer_id);
  /// The same, as the strip shows them: in month mode the rest advances a
  /// ten-day and, while the council sits, the labour card opens it.
  static Value context_actions_for_layer(const std::string& layer_id, bool monthly, bool council_open);
  /// The water and food ledger views behind the HUD's figures (ResourceLedgerViewModel).
  static Value build_water_ledger_view(const Value& snapshot);
  static Value build_food_ledger_view(const Value& snapshot);

  /// The crisis record, its alert hotspots and its chronicle request (HubCrisisCardModel).
  static Value _build_crisis(const Value& snapshot, const Value& survival_view);
  static Value _alert_hotspot_ids(const Value& crisis);
  static bool _action_requests_chronicle(const Value& action, const std::string& crisis_source);

  /// The hotspot rows of a home space and operator, of the manor and of the world.
  static Value home_hotspots(const std::string& home_space, const std::string& operator_id);
  static Value manor_hotspots();
  static Value world_hotspots();
  /// {key, text, icon} of a weather key: the weather's own words; unknown keys read as an unknown sky.
  static Value weather_row(const std::string& weather_key);

  // What the hub asks of a fresh home snapshot when a tap is handled.
  /// A household event waits for the player's decision.
  static bool household_event_pending(const Value& snapshot);
  /// The mainline's pending story has its branch already chosen, so its
  /// result is read on the hub rather than in the story reader.
  static bool mainline_result_read_directly(const Value& snapshot);
  /// The home bar's card of an action id (matched on the card's id or its
  /// command's action id); empty when the bar holds none.
  static Value home_bar_action(const Value& snapshot, const std::string& id);
};

}  // namespace tv
