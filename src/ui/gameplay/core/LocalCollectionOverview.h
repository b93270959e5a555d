#pragma once
// LocalCollectionOverview: the "今日劳作账" panel of the home hub
// (`local_collection_overview`): the household compost while it is due, one
// entry per near-home collection command, and hunting, always last.
//
// Pure: built from the refined resource-source overview, the clock overview,
// the hunting overview and the state; the compost gate is the hub's preview.

#include "ui/gameplay/core/GameModule.h"
#include "ui/gameplay/core/ResourceSourceOverview.h"

#include <string>
#include <vector>

namespace tv {

class LocalCollectionOverview {
 public:
  /// What the panel reads beside the clock and hunting overviews it is
  /// handed: its near-home gatherings (the rows and their gates) and the
  /// compost heap's gate. Of the run it reads whether it has ended (`run_ended`).
  static const SectionReads& sections_read() {
    static const SectionReads reads = section_reads(
        {"resource_economy", "energy", "inventory", "tech_tree", "unlocks", "story_flags", "squad"},
        {&clock_reads()});
    return reads;
  }
  using PreviewFn = ResourceSourceOverview::PreviewFn;

  static constexpr const char* TITLE = "今日劳作账";
  static constexpr const char* SUMMARY = "按体力和时辰安排近处采集，所得都走正式仓簿。";
  static constexpr const char* HUNTING_BODY_EARLY = "第3日后再循着后山兽踪出猎。";
  static constexpr const char* HUNTING_BODY_SPENT = "今日兽踪已经惊散，可到后山看广告刷新，或明日再来。";

  static Value build(const Value& source_overview, const Value& clock_overview, const Value& hunting_overview,
                     const Value& state, const PreviewFn& preview);

  /// The same, the members only the panel reads (the entries' ids, costs,
  /// repeats and bonus texts, the notices) moved out of the rows instead of copied: what
  /// is left of them is what their gates and `write_gates` read.
  static Value build_taking(Value& source_overview, const Value& clock_overview,
                            const Value& hunting_overview, const Value& state, const PreviewFn& preview);
  /// A panel built from `source_overview` (or taken out of it), its entries'
  /// gates (available, acquisition_state, blocked_title, blocked_body,
  /// remaining_today, unlock_text) written
  /// again from their first sources after those sources' gates moved: what
  /// `build` gives from the rows now, but what `refresh` writes. With
  /// `moved_items`, only the entries whose first rows list under one of those
  /// items are written (the rows of every other item as they were).
  static void write_gates(Value& panel, Value& source_overview,
                          const std::vector<std::string>* moved_items = nullptr);

  /// The first source of every group of the rows, in order: where the kept
  /// entries' sources lie, for `regroup`.
  static std::vector<const Value*> group_firsts(Value& source_overview);

  /// The group entries made over after the rows of the items `set_items`
  /// names were set anew (`ResourceSourceOverview::set_raw_items`, refined
  /// since), a row found among them: a group still headed by a kept row keeps
  /// its entry (its focus ids, yield lines and gates made again), any other is
  /// built out of its new first row, in the rows' order: what `build` gives
  /// from the rows, no `write_gates` after it. False, the panel as it was,
  /// when the kept entries cannot be told (the caller builds it whole).
  static bool regroup(Value& panel, Value& source_overview, const std::vector<const Value*>& firsts_before,
                      const Value& set_items);

  /// A panel `build` gave, made what `build` gives now from the same source
  /// overview: what follows the hour, the energy and the hunt is written
  /// again (the day, the hour, the energy, the heap, the compost's gate, the
  /// new sources' notices and the hunting entry), the collection entries are
  /// left as they stand.
  /// Call only while the rows and the compost heap are as when it was built.
  static void refresh(Value& panel, const Value& clock_overview, const Value& hunting_overview,
                      const Value& state, const PreviewFn& preview);

  /// The compost entry (call only while the compost is not yet prepared) on `day`.
  static Value compost_entry(const PreviewFn& preview, int64_t day);
  /// The hunting entry from the hunting overview's animals and attempts.
  static Value hunting_entry(const Value& hunting_overview);

 private:
  static Value build_from(Value& source_overview, bool take, const Value& clock_overview,
                          const Value& hunting_overview, const Value& state, const PreviewFn& preview);
  static void write_hours(Value& panel, const Value& clock_overview, const Value& state);
};

}  // namespace tv
