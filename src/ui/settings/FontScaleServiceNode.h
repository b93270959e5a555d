#pragma once
// FontScaleServiceNode: the process-wide node "FontScaleService" that makes
// every text follow the player's size preset ("small" 1.0, "medium" 1.15,
// "large" 1.3) and never shows a base size below 28.
//
// Invariants:
//  - A control's base size is recorded once per font item, on the control
//    itself (meta "_tolvash_font_scale_base_<item>"), and is the only input of
//    every later rescale, so preset changes never compound.
//  - Shown size = round(max(base, 28) x scale), halves away from zero.
//  - New text controls are picked up once per frame, at the end of the frame
//    they entered in, after their own set-up code has run; each is touched
//    once however often it was queued; a control freed before that is skipped.
//  - The preset is stored as `font_size` in user://main_menu_settings.json,
//    written whole through a temporary file and a rename; other keys of the
//    file are kept.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  static constexpr const char* META_PREFIX = "_tolvash_font_scale_base_";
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
  /// Rescales `root` and its descendants now, parent before children.
  void apply_subtree(Node* root);
  /// Records max(base, 28) as the base of `item` and rescales that item now.
  void set_base_font_size(gfx::Control* control, std::string_view theme_item, int base_size);
  /// Forgets the recorded bases; the size at the next batch becomes the new base.
  void clear_control_baseline(gfx::Control* control);
  /// Queues a control for the end-of-frame batch.
  void queue_control(gfx::Control* control);

  /// (preset, scale) after the preset changed to a different value.
  Signal<const std::string&, double> font_size_changed;

  /// Reads the stored preset ("medium" for a missing or broken file).
  static std::string read_stored_preset();

 protected:
  void _enter_tree() override;
  void _ready() override;
  void _process(double delta) override;

 private:
  struct Pending {
    gfx::Control* control;
    std::weak_ptr<void> alive;
  };
  void schedule_batch();
  void run_batch();
  void sweep(Node* node);
  void rescale(gfx::Control* control);
  bool persist_preset() const;

  std::string preset_ = DEFAULT_PRESET;
  double scale_ = 1.15;
  std::vector<Pending> pending_;
  bool flush_scheduled_ = false;
  bool full_tree_pass_pending_ = false;
};

}  // namespace tv::ui
