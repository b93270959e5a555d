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
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class HBoxContainer;
class Label;
}  // namespace tv::gfx

namespace tv::ui {

class ReputationLadder : public KitWidget<gfx::PanelContainer> {
 public:
  ReputationLadder();

 protected:
  void apply_view(const Value& data) override;

 private:
  gfx::Label* current_ = nullptr;
  gfx::HBoxContainer* stages_ = nullptr;
};

}  // namespace tv::ui
