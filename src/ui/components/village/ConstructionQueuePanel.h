#pragma once
// ConstructionQueuePanel: the construction queue, one row per slot with its
// icon, name, hint, a progress bar, and its state over its time.
//
// Invariants: display only; each setup replaces every row; a progress outside
// 0..1 is held to it; a setup before the panel is in the tree waits, as a copy.

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ConstructionQueuePanel : public KitWidget<gfx::PanelContainer> {
 public:
  ConstructionQueuePanel();

 protected:
  void apply_view(const Value& data) override;

 private:
  gfx::Label* title_ = nullptr;
  gfx::VBoxContainer* items_ = nullptr;
};

}  // namespace tv::ui
