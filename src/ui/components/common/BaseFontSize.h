#pragma once
// BaseFontSize: sets a text control's base size the way the font-size service
// wants it recorded, so the player's preset scales it; without the service in
// the tree the size is set on the control directly.

namespace tv::gfx {
class Control;
}

namespace tv::ui {

class BaseFontSize {
 public:
  BaseFontSize() = delete;
  /// A label's or a button's base text size (other controls are left alone).
  static void set(gfx::Control* control, int base_size);
};

}  // namespace tv::ui
