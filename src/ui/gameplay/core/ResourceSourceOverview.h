#pragma once
// ResourceSourceOverview: for every material, every way to obtain it and
// whether that way is open right now (`resource_source_overview`), and the
// material enrichment of the tech and workshop overviews.
//
// Pure reads: a source's gate is the hub's own preview of the source's
// command (global gates, then the module's preview), handed in as `preview`,
// which never writes. Sources and items that are not records are dropped.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/core/GameModule.h"

namespace tv {

class ResourceSourceOverview {
 public:
  /// What the rows read beside the module's raw rows and their gates: the
  /// farm a harvest row is aimed at. Of the market they read the stock alone.
  static const SectionReads& sections_read() {
    static const SectionReads reads = {"farm"};
    return reads;
  }
  using PreviewFn = std::function<Value(const Value& command)>;
  /// The previews of several commands at once, in order (the same answers as PreviewFn one by one).
  using PreviewEachFn = std::function<std::vector<Value>(const std::vector<const Value*>& commands)>;

  static constexpr const char* UNDISCOVERED = "undiscovered";
  static constexpr const char* KNOWN_LOCKED = "known_locked";
  static constexpr const char* EXHAUSTED = "exhausted";
  static constexpr const char* BLOCKED = "blocked";
  static constexpr const char* AVAILABLE = "available";

  /// The raw source view of the resource economy refined: every source gains
  /// available, blocked_title, blocked_body, acquisition_state(_text) and
  /// navigable; every item the highest state of its sources; the overview the
  /// state's `new_source_notices`. An empty `preview` keeps every gate closed.
  /// Takes the raw view by value: hand it over with std::move to spare a copy.
  static Value build(Value raw_overview, const Value& state, const PreviewFn& preview);
  /// The same, every source's gate asked in one batch. With `answers`, the
  /// gates' answers are kept there, in the order asked.
  static Value build_each(Value raw_overview, const Value& state, const PreviewEachFn& preview_each,
                          std::vector<Value>* answers = nullptr);
  /// An overview `build_each` gave, made what it gives now while its raw rows
  /// still hold (they read the day, the flags, the goods, the gathering
  /// record, the party and the farm): every gate is asked again, and only the
  /// sources whose answer differs from `answers` (the last ones, updated) are
  /// refined again, with their items' states. The ids of the items whose rows
  /// moved are added to `moved`.
  static void refresh_gates(Value& overview, const Value& state, const PreviewEachFn& preview_each,
                            std::vector<Value>& answers, std::vector<std::string>& moved);
  /// The same after the rows' counts left today moved (a gathering, a new
  /// day's reset) while all else they read holds: `remaining`, every
  /// source's count in the rows' order (collection_remaining), is written
  /// first; a source whose count or answer moved is refined again, a gate
  /// asked or left unasked as build_each would now.
  /// `held`, when given, says of a command whose gate was asked last time
  /// and is asked now, its row's count unmoved, that its answer holds: that
  /// row keeps its last answer without asking it again.
  using HeldFn = std::function<bool(const Value& command)>;
  static void refresh_counts(Value& overview, const Value& remaining, const Value& state,
                             const PreviewEachFn& preview_each, std::vector<Value>& answers,
                             std::vector<std::string>& moved, const HeldFn& held = {});
  /// Sets the raw rows of some items (`raw_items`: item id -> {sources}, as
  /// the raw view holds them) into an overview build_each gave, in place of
  /// their refined ones, and takes those rows' answers out of `answers`
  /// (kept in the order asked), so that refresh_counts, run next, refines
  /// them as build_each would and keeps every other row's answer in place.
  static void set_raw_items(Value& overview, Value& raw_items, bool can_preview, std::vector<Value>& answers);

  /// Aims a harvest source without a plot at the first ready plot whose crop
  /// yields the source's item (any crop for "crop_residue"), in place.
  static void resolve_runtime_target(Value& source, const Value& state);
  /// True when harvesting `crop_id` yields `item_id`.
  static bool crop_produces_item(const std::string& crop_id, const std::string& item_id);
  /// Whether the screens can take the player straight to where the source is worked.
  static bool has_runtime_navigation(const Value& source, const Value& gate);
  /// 0 for "undiscovered" (and anything unknown) up to 4 for "available".
  static int state_priority(const std::string& state);
  /// The player-facing text of a source state ("" for an unknown one).
  static std::string state_text(const std::string& state);

  /// A copy of `value` in which every record naming a known `item_id`, and
  /// every record of a `materials` list, gains `sources` and `acquisition_state`
  /// from `source_items` (the refined overview's `items`). With `looked_up`,
  /// every item id asked for is noted there once: the copy depends on nothing
  /// else of `source_items`.
  static Value enrich_materials(const Value& value, const Value& source_items,
                                std::vector<std::string>* looked_up = nullptr);
  /// The same, enriching `value` where it stands (nothing is copied).
  static Value enrich_materials(Value&& value, const Value& source_items,
                                std::vector<std::string>* looked_up = nullptr);
  /// True when `enriched`, what enrich_materials gave of an overview, holds at
  /// every record it attached to the sources and state that `source_items`
  /// would attach now. Enriching that overview again gives `enriched` when
  /// this holds and the ids looked up are found (or missing) as they were.
  /// Compares where the enrichment would write; copies nothing.
  static bool attachments_hold(const Value& enriched, const Value& source_items);

  /// Only the sources the home's collection panel groups (discovered, worked
  /// at "village_home" through "resource.collect"), so their gates alone are
  /// asked. The panel built from the refined result is the one the whole
  /// view gives.
  static Value collection_sources_only(Value raw_overview);

 private:
  static void refresh_rows(Value& overview, const Value* remaining, const Value& state,
                           const PreviewEachFn& preview_each, std::vector<Value>& answers,
                           std::vector<std::string>& moved, const HeldFn& held = {});
};

}  // namespace tv
