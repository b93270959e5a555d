#pragma once
// The milestone detector as the hub calls it after every settled command (see
// ui/gameplay/core/GameModule.h). It holds the reached milestones itself.

#include "engine/core/Value.h"

namespace tv {

class IMilestoneDetector {
 public:
  virtual ~IMilestoneDetector() = default;
  /// The milestones newly reached by the state (array; each with "id" and maybe "on_reach").
  virtual Value check_milestones(const Value& state) = 0;

  // Additions for the save record's "achieved_milestones".
  /// Replaces the achieved set with these ids (as text).
  virtual void load_achieved(const Value& /*ids*/) {}
  /// The achieved ids, in the order they were reached or loaded (array of texts).
  virtual Value get_achieved_ids() const { return Value::array(); }
};

}  // namespace tv
