#pragma once
// Services of the story node engine that the hub calls besides the module
// protocol: script lookup by id and the side-story record (its initial form,
// its normalisation for loaded saves and the applier hook, its read model).
// `initial_state` / `ensure_state_defaults` of the module protocol answer
// for the `side_story_state` section.

#include <string>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IStoryEventNodeEngine : public GameModule {
 public:
  /// The resolved script of that id, or {}.
  virtual Value script_for_id(const std::string& script_id) const = 0;
  /// A fresh `side_story_state`.
  virtual Value side_story_initial_state() const = 0;
  /// A normalised deep copy of a `side_story_state` (a non-record counts as empty).
  virtual Value ensure_side_story_state(const Value& value) const = 0;
  /// The read model published as `story.side_story`.
  virtual Value side_story_snapshot(const Value& state) const = 0;
  /// The next-story result of the current node: {advanced, blocked, node, cursor, current_node_id}.
  virtual Value next_story_result(const Value& state) const = 0;
  /// `kept` (an overview this engine built) made into the overview of `state`.
  virtual void remake_story_snapshot(Value& kept, const Value& state) const { kept = build_snapshot(state); }
};

}  // namespace tv
