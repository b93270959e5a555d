#pragma once
// HubCrisisCardModel: the one matter the world hub puts in front of the player,
// the `crisis` record of the hub view, and the two signals derived from it:
// the hotspots that carry an alert mark and whether the chronicle lights up.
//
// Invariants:
//  - Static and pure: the snapshot and the home view are only read; the record
//    holds deep copies.
//  - The sources are tried in a fixed order (a run crisis, month mode, the
//    mainline, the active objective, today's urgent matter, the recommended
//    action) and the chronicle is the last resort, so a record always exists
//    and has one action (empty only for a run crisis without choices).
//  - The labour entry of the home bar opens the labour popup (mode "modal"):
//    it names no command that the game would settle.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class HubCrisisCardModel {
 public:
  static constexpr const char* DEFAULT_ICON =
      "assets/images/transparent/23_assetV2/badge_warning_triangle.png";

  /// The crisis record of the snapshot and the home view built from it.
  static Value build(const Value& snapshot, const Value& survival_view);
  /// The hotspot ids to mark, in order, without repeats.
  static Value alert_hotspot_ids(const Value& crisis);
  /// Whether the card's action leads to the chronicle.
  static bool action_requests_chronicle(const Value& action, const std::string& crisis_source);

  /// The action of the home bar the card falls back on (a deep copy, or {}).
  static Value recommended_action(const Value& actions);
  /// Carried out on the spot: a survival action, or a bare id without route.
  static bool live_survival_action(const Value& action);
  static bool recommended(const Value& action);
  static bool more_concrete(const Value& candidate, const Value& objective_action);
  /// The fixed action that opens the household chronicle.
  static Value chronicle_action();
  /// The fixed action that opens the monthly council.
  static Value council_action();
  /// Whether the calendar holds the monthly council now (it opens on the thirtieth day): until then
  /// nothing points at it.
  static bool council_open(const Value& snapshot);
  /// Whether the night raid is set and only waits for its night: nothing left on the defence page
  /// before the first wave, which its day has not yet brought. Reads `manor_overview` (the full
  /// snapshot's; the home snapshot carries none).
  static bool raid_waits_for_night(const Value& snapshot);
  /// The id of the home's action that leads to the night raid.
  static constexpr const char* RAID_ACTION_ID = "handle_active_raid";
  /// A record whose action leads to a raid that waits for its night: the action becomes the night's
  /// rest (a chore the home recommends first). `snapshot` is one that carries `manor_overview`.
  static void follow_the_raid(Value& record, const Value& snapshot, const Value& survival_view);
  /// A record whose action leads to the field to tend a crop that stands dry while the store holds
  /// too little water to pour: the action becomes the day's labour at the water, or the rest once
  /// that labour is spent for the day; a ripe bed of the crop keeps the way to the field (`snapshot`
  /// carries `farm_overview` and `local_collection_overview`, the full snapshot's).
  static void follow_the_field(Value& record, const Value& snapshot);
  /// Whether a labour at the water (`WATER_FOCUS`) is open today.
  static bool water_to_fetch(const Value& snapshot);
  /// The labour focus of the household's water source (the water jar's).
  static constexpr const char* WATER_FOCUS = "river_water";
  /// The labour focus of the source the household's water is fetched at (the muddy hollow's): the
  /// labour ledger opened at `WATER_FOCUS` highlights it.
  static constexpr const char* WATER_SOURCE_FOCUS = "muddy_hollow_water";
  /// A record whose action is the rest: a live chore the home recommends comes first.
  static void prefer_chores_to_the_night(Value& record, const Value& survival_view);
};

}  // namespace tv
