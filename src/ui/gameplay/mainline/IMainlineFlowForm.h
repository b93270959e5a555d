#pragma once

#include "engine/core/Value.h"

namespace tv {

// Whether a stored mainline flow is already what working it out gives back:
// the command road then keeps of the state before a command the flow alone,
// not the flags it would be worked out from.
class IMainlineFlowForm {
 public:
  virtual ~IMainlineFlowForm() = default;
  virtual bool flow_in_form(const Value& stored) const = 0;
};

}  // namespace tv
