#pragma once
// DefenseSlotButton: one deployment slot of the night raid (a defender post,
// a defence-work slot or the supplies): its name, what it holds and a second
// line. Pressing it asks the host to open the choices for the slot; the
// button itself never dispatches.
//
// Invariants:
//  - It keeps a deep copy of its row; a row given before the button is in
//    the tree shows when it enters, a later setup replaces it.
//  - `slot_selected` carries a fresh copy of the row on every press.
//  - The slot's id rides as the metadata `slot_id`.
// Parts by name: Content, SlotName, SlotValue, SlotDetail.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class DefenseSlotButton : public gfx::Button {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/components/defense/DefenseSlotButton";
  static constexpr const char* DEFAULT_NAME = "守位";
  static constexpr const char* DEFAULT_VALUE = "未安排";
  static constexpr const char* DEFAULT_DETAIL = "点击选择";

  DefenseSlotButton();

  void setup(const Value& row);
  const Value& row() const { return row_; }

  Signal<const Value&> slot_selected;

  /// Tall enough for its three lines at the player's font size.
  gfx::Vec2 get_minimum_size() const override;

 protected:
  void _enter_tree() override;

 private:
  void build();
  void apply();

  Value row_ = Value::object();
  gfx::Control* content_ = nullptr;
  gfx::Label* name_ = nullptr;
  gfx::Label* value_ = nullptr;
  gfx::Label* detail_ = nullptr;
};

}  // namespace tv::ui
