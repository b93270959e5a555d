#pragma once
// StorageItemCard: one card of a storage list: icon, name, amount, status and
// the card's buttons, with a support line that a short tap on the card shows
// or hides. It dispatches nothing: a button press reports the button's map.
//
// Invariants:
//  - setup leaves the card exactly as the new card says (the page reuses a
//    card by position): the support line hides again, surplus buttons hide,
//    and a reused button reports its latest map.
//  - A button's look is rebuilt only when its type changes; its press is
//    connected once. A locked button looks like any other and stays
//    pressable: the page explains why it is locked.
//  - A tap toggles the support line only when it moved at most the kit's drag threshold and
//    lasted under 350 ms, so a drag across the card scrolls the list.
//  - A missing picture shows the name's first character on a disc.
// Parts by name: IconBox (Icon, IconGlyph), NameLabel, AmountLabel, SupportLabel,
// StatusLabel, ButtonsContainer.

#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Button;
class GridContainer;
class Label;
}  // namespace tv::gfx

namespace tv::ui {

class ItemIconBox;

class StorageItemCard : public gfx::PanelContainer {
 public:
  static constexpr uint64_t LONG_PRESS_MS = 350;
  /// Buttons of this title are never shown.
  static constexpr const char* HIDDEN_BUTTON_TITLE = "查看用途";

  StorageItemCard();

  void setup(const Value& data);
  /// On a narrow page the buttons stack, one to a row, and may narrow to the card.
  void set_compact(bool compact);
  const std::string& item_name() const { return name_; }
  const std::string& item_id() const { return id_; }
  bool support_shown() const;
  /// The button widgets made so far (shown or hidden).
  const std::vector<gfx::Button*>& button_widgets() const { return button_widgets_; }

  /// A button was pressed: its map from the card, and the card's name.
  Signal<const Value&, const std::string&> action_triggered;

 protected:
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  struct Slot {
    Value data = Value::object();
    std::string type;
  };
  gfx::Button* button_at(size_t index);
  void style_button(gfx::Button* b, const std::string& type);

  ItemIconBox* icon_ = nullptr;
  gfx::Label* name_label_ = nullptr;
  gfx::Label* amount_ = nullptr;
  gfx::Label* support_ = nullptr;
  gfx::Label* status_ = nullptr;
  gfx::GridContainer* buttons_ = nullptr;
  std::vector<gfx::Button*> button_widgets_;
  std::vector<Slot> slots_;
  std::string name_, id_;
  bool pressed_ = false, drag_ = false;
  bool compact_ = false;
  gfx::Vec2 press_pos_{};
  uint64_t press_ms_ = 0;
};

}  // namespace tv::ui
