#pragma once
// DefenseSelectionPopup: the modal list of choices for one deployment slot —
// "安排<slot>", what the slot holds now, one action button per option and,
// for a filled slot, the choice that empties it. Picking an enabled choice
// hides the popup and hands its command to the host; the popup never
// dispatches and never closes on its own when the host rebuilds its rows.
//
// Invariants:
//  - Hidden until setup; each setup replaces the list in place and shows it.
//  - `command_selected` carries a copy of the chosen command, after hiding.
//  - A disabled choice, or one without a command, keeps the popup open and
//    emits nothing.
//  - A vertical drag over the list scrolls it and never takes a choice.
//  - Height: 330 + 170 per choice, at least 760, at most the smaller of 1420
//    and 86% of the viewport (and the shared popup cap of 84%).
// Parts by name: Dim, PopupMargin, Panel, Title, Hint, ChoiceScroll,
// ChoiceList, EmptyLine, CloseButton.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class Label;
class MarginContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PaperPanel;

class DefenseSelectionPopup : public PopupShell {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/components/defense/DefenseSelectionPopup";
  static constexpr const char* PANEL_IMAGE = "assets/images/transparent/01_defense/028_panel_large.png";
  static constexpr const char* EMPTY_TEXT = "当前没有可安排的人手或物资。";
  static constexpr float PREFERRED_WIDTH = 920.f;
  static constexpr float SIDE_MARGIN = 28.f;

  /// The panel's wanted height for `choices` choices on a viewport `viewport_height` tall.
  static float desired_height(int choices, float viewport_height);

  DefenseSelectionPopup();

  void setup(const Value& row);
  /// Choices now listed (the remove choice included).
  int choice_count() const { return choices_; }

  Signal<const Value&> command_selected;
  Signal<> closed;

 protected:
  void _enter_tree() override;
  void _resized() override;

 private:
  void build();
  void rebuild();
  void resize_panel();
  void choose(const Value& choice);

  Value row_ = Value::object();
  int choices_ = 0;
  gfx::MarginContainer* margin_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* hint_ = nullptr;
  PaperPanel* brief_ = nullptr;
  gfx::VBoxContainer* brief_lines_ = nullptr;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
  gfx::Button* close_ = nullptr;
};

}  // namespace tv::ui
