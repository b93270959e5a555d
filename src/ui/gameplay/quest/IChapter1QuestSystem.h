#pragma once
// The quest module's services beyond the module protocol (see
// ui/gameplay/core/GameModule.h): what a completed quest leaves behind, which
// loading restores for saves that predate it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

/// The hub's revisions of its live state's top-level sections, which it bumps
/// where it writes them.
class SectionRevisionReader {
 public:
  virtual ~SectionRevisionReader() = default;
  /// A small number per section name, the same for the whole process.
  virtual int section_id(std::string_view name) const = 0;
  virtual uint64_t now() const = 0;
  /// True when one of `sections` (ids) was written after `revision`.
  virtual bool changed_since(const std::vector<int>& sections, uint64_t revision) const = 0;
};

class IChapter1QuestSystem : public GameModule, public CommandObserver, public StateReconciler {
 public:
  /// The story flags the completed quests set ({} or a list).
  virtual Value flags_for_completed(const Value& completed_ids) const = 0;
  /// The unlocks the completed quests grant.
  virtual Value unlocks_for_completed(const Value& completed_ids) const = 0;
  /// False when the overview of `state` would not replay the action log (no
  /// quest it replays for is open), so a longer log leaves it as it is.
  virtual bool overview_reads_action_log(const Value& /*state*/) const { return true; }
  /// The section `state` holds when it is what build_snapshot gives now, so a
  /// caller may copy it where it likes; null when it has to be built.
  virtual const Value* standing_snapshot(const Value& /*state*/) const { return nullptr; }
  /// Keeps each quest's evaluated objectives between calls on `live_state`,
  /// which `revisions` follow; null drops them. Both outlive the module's use of them.
  virtual void keep_objectives(const SectionRevisionReader* /*revisions*/, const Value* /*live_state*/) {}
};

}  // namespace tv
