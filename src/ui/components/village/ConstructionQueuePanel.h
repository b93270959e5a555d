#pragma once
// ConstructionQueuePanel: the construction queue, one row per slot with its
// icon, name, hint, a progress bar, and its state over its time.
//
// Invariants: display only; each setup replaces every row; a progress outside
// 0..1 is held to it; a setup before the panel is in the tree waits, as a copy.

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ConstructionQueuePanel : public gfx::PanelContainer {
 public:
  ConstructionQueuePanel();
  void setup(const Value& data);

 protected:
  void _ready() override;

 private:
  void apply(const Value& data);

  bool ready_ = false;
  Value pending_;
  gfx::Label* title_ = nullptr;
  gfx::VBoxContainer* items_ = nullptr;
};

}  // namespace tv::ui
