#pragma once
// SeedSelectionDialog: the popup list of seeds that can go into the selected
// plot, opened by the sowing tool. It covers the page and stops every press
// from reaching what lies behind it; the host shows and hides it.
//
// Invariants: setup before the dialog is ready keeps the list and draws it
// once ready; each render replaces every row; a drag over the list scrolls
// it even when it starts on a seed button; cancel and the back key emit
// cancelled.
// Parts by name: Dim, Panel, TitleLabel, DescriptionLabel, SeedScroll,
// SeedList (SeedButton_<crop>, EmptyLabel), CancelButton.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class Label;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class SeedSelectionDialog : public KitWidget<PopupShell> {
 public:
  static constexpr const char* TITLE_TEXT = "选择种子";

  /// A plant action's crop id: its own, else its command's.
  static std::string crop_of(const Value& action);

  SeedSelectionDialog();

  /// `guided_crop`: the seed the guide points at when it can go in (else the first that can).
  void setup(const std::string& plot_label, const Value& plant_actions, const std::string& guided_crop = "");
  gfx::Label* description() const { return description_; }
  gfx::VBoxContainer* list() const { return list_; }

  Signal<const std::string&> seed_selected;
  Signal<> cancelled;

 protected:
  void apply_view(const Value& view) override;

 private:
  void render();

  Value actions_ = Value::array();
  std::string guided_crop_;
  gfx::Label* description_ = nullptr;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
  gfx::Button* cancel_ = nullptr;
};

}  // namespace tv::ui
