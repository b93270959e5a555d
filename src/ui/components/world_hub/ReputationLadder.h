#pragma once
// ReputationLadder: the current prestige and the row of prestige stages with
// their threshold texts (the reputation read model's `stages`). It emits
// nothing.
//
// Invariants: a setup before ready is held as a copy (an empty one is not
// applied); each setup replaces every stage cell; the progress picture stays
// hidden.
// Nodes by name: VBox/ProgressTexture, VBox/CurrentLabel, VBox/StagesContainer.

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class HBoxContainer;
class Label;
}  // namespace tv::gfx

namespace tv::ui {

class ReputationLadder : public gfx::PanelContainer {
 public:
  ReputationLadder();
  void setup(const Value& data);

 protected:
  void _ready() override;

 private:
  void apply(const Value& data);

  Value pending_ = Value::object();
  gfx::Label* current_ = nullptr;
  gfx::HBoxContainer* stages_ = nullptr;
};

}  // namespace tv::ui
