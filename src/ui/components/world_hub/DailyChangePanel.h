#pragma once
// DailyChangePanel: today's prestige changes, one row each (icon, what
// happened, why, the signed value and its caption); a row that carries a
// command hands it back on a tap (item_clicked) and does nothing else.
//
// Invariants: a setup before ready is held as a copy (an empty one is not
// applied); each setup replaces every row. A row without a command cannot be
// tapped. A tappable row lets drags pass on, so a scrolling list scrolls.
// Nodes by name: VBox/TitleLabel, VBox/TotalLabel, VBox/ItemList.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class DailyChangePanel : public KitWidget<gfx::PanelContainer> {
 public:
  /// "+0", "+5", "-3".
  static std::string signed_text(int64_t value);

  DailyChangePanel();

  Signal<const Value&> item_clicked;

 protected:
  void apply_view(const Value& data) override;

 private:
  void add_row(const Value& item);

  gfx::Label* title_ = nullptr;
  gfx::Label* total_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
};

}  // namespace tv::ui
