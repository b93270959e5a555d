#pragma once
// GossipFeed: a titled panel listing village talk, one GossipEntryItem per
// entry of its data (the reputation read model's `gossip` has its shape).
//
// Invariants: a setup before ready is held as a copy (an empty one is not
// applied); each setup replaces every row. It emits nothing.
// Nodes by name: VBox/TitleLabel, VBox/EntryList.

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class GossipFeed : public KitWidget<gfx::PanelContainer> {
 public:
  static constexpr const char* DEFAULT_TITLE = "村里闲话";

  GossipFeed();

 protected:
  void apply_view(const Value& data) override;

 private:
  gfx::Label* title_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
};

}  // namespace tv::ui
