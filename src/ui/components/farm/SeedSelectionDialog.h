#pragma once
// SeedSelectionDialog: the popup list of seeds that can go into the selected
// plot, opened by the sowing tool. It covers the page and stops every press
// from reaching what lies behind it; the host shows and hides it.
//
// Invariants: setup before the dialog is in the tree keeps the list and draws
// it on entry; each render replaces every row; a drag over the list scrolls
// it even when it starts on a seed button.
// Parts by name: Dim, Panel, TitleLabel, DescriptionLabel, SeedScroll,
// SeedList (SeedButton_<crop>, EmptyLabel), CancelButton.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
class Button;
class Label;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class SeedSelectionDialog : public gfx::Control {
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
  void _enter_tree() override;
  void _input(const gfx::InputEvent& e) override;

 private:
  void render();

  Value actions_ = Value::array();
  std::string guided_crop_;
  bool dirty_ = false;
  gfx::Label* description_ = nullptr;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
  gfx::Button* cancel_ = nullptr;
};

}  // namespace tv::ui
