#pragma once
// FontScaleServiceNode: the process-wide node "FontScaleService" that makes
// every text follow the player's size preset ("small" 1.0, "medium" 1.15,
// "large" 1.3) and never shows a base size below 28.
//
// Invariants:
//  - Shown size = round(max(base, 28) x scale), halves away from zero: the
//    scaling rides on the theme of every top control of the UI (the viewport),
//    so each label and button keeps its own size as its base, a control added
//    later follows at once, and preset changes never compound.
//  - The preset is stored as `font_size` in user://main_menu_settings.json,
//    written whole through a temporary file and a rename; other keys of the
//    file are kept.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"

namespace tv::gfx {
class Control;
}

namespace tv::ui {

class FontScaleServiceNode : public Node {
 public:
  static constexpr const char* NODE_NAME = "FontScaleService";
  static constexpr const char* DEFAULT_PRESET = "medium";
  static constexpr int MIN_READABLE_BASE_SIZE = 28;
  static constexpr const char* STANDARD_FONT_ITEM = "font_size";
  static constexpr const char* SETTINGS_PATH = "user://main_menu_settings.json";

  /// The factor of a preset name (after trimming and lower-casing); unknown names are "medium".
  static double scale_for_preset(std::string_view preset);
  /// Trimmed, lower-cased, and "medium" when not a preset.
  static std::string normalize_preset(std::string_view preset);
  /// round(max(base, 28) x scale).
  static int scaled_size(int base_size, double scale);

  FontScaleServiceNode();

  const std::string& get_preset() const { return preset_; }
  double get_scale() const { return scale_; }
  int scaled_size(int base_size) const { return scaled_size(base_size, scale_); }

  /// Takes the preset, rescales the whole tree, stores it (with `persist`) and
  /// emits font_size_changed when it differs from the one before.
  void set_preset(std::string_view value, bool persist = true);
  /// Brings `root` and its descendants to the current preset now (a themed
  /// subtree that scales on its own takes the preset too).
  void apply_subtree(Node* root);
  /// Sets max(base, 28) as the control's base size; it shows scaled at once.
  void set_base_font_size(gfx::Control* control, std::string_view theme_item, int base_size);
  /// The control's own size is its base; nothing is recorded to forget.
  void clear_control_baseline(gfx::Control* control);

  /// (preset, scale) after the preset changed to a different value.
  Signal<const std::string&, double> font_size_changed;

  /// Reads the stored preset ("medium" for a missing or broken file).
  static std::string read_stored_preset();

 protected:
  void _ready() override;
  void _enter_tree() override;
  void _process(double delta) override;

 private:
  void apply_to_ui_roots();
  bool persist_preset() const;

  std::string preset_ = DEFAULT_PRESET;
  double scale_ = 1.15;
  size_t roots_seen_ = 0;
};

}  // namespace tv::ui
