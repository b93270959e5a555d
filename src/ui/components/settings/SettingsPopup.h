#pragma once
// SettingsPopup: the player's settings panel: music, sound effects, screen
// flashes, master volume and font size. Audio and font changes apply at once
// through the audio manager and the font scaling service; the settings are
// stored in user://main_menu_settings.json. The main menu carries one in its
// own layout; elsewhere the router mounts a fresh one as an overlay.
//
// Invariants:
//  - The file is read once, when the popup becomes ready: defaults, then the
//    file's object over them, `volume` clamped to 0..1, `font_size` trimmed,
//    lower-cased and "medium" unless a preset. Keys the popup does not know
//    survive every write.
//  - The file is written whole through a temporary file and a rename, on
//    every close; a write that fails leaves the old file as it was.
//  - Music, effects and volume are live at once; the flash setting takes
//    effect when it is stored; a font preset is stored by the font service at once.
//  - A missing audio manager or font service is skipped; the controls still work.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Button;
class CheckButton;
class HSlider;
class Label;
}  // namespace tv::gfx

namespace tv::ui {

class SettingsPopup : public gfx::PanelContainer {
 public:
  static constexpr const char* NODE_NAME = "SettingsPopup";
  static constexpr const char* SETTINGS_PATH = "user://main_menu_settings.json";
  static constexpr double DEFAULT_VOLUME = 0.85;

  /// The defaults: music, effects and flashes on, volume 0.85, "medium".
  static Value default_settings();
  /// The stored settings by the reading rules (defaults for a missing or broken file).
  static Value read_settings();
  /// Writes the whole dictionary (temporary file and rename); false when it could not.
  static bool write_settings(const Value& settings);

  SettingsPopup();

  void open();
  void close();
  bool is_open() const { return is_visible(); }
  const Value& settings() const { return settings_; }

  gfx::CheckButton* music_toggle() const { return music_; }
  gfx::CheckButton* sfx_toggle() const { return sfx_; }
  gfx::CheckButton* flash_toggle() const { return flash_; }
  gfx::HSlider* volume_slider() const { return volume_; }

  Signal<> closed;

 protected:
  void _ready() override;

 private:
  void fill_controls();
  void push_audio_settings();
  void choose_font(const std::string& preset);
  void mark_size_buttons();

  Value settings_ = Value::object();
  gfx::Label* title_ = nullptr;
  gfx::CheckButton* music_ = nullptr;
  gfx::CheckButton* sfx_ = nullptr;
  gfx::CheckButton* flash_ = nullptr;
  gfx::HSlider* volume_ = nullptr;
  gfx::Button* small_ = nullptr;
  gfx::Button* medium_ = nullptr;
  gfx::Button* large_ = nullptr;
  gfx::Button* close_ = nullptr;
  bool connected_ = false;
  bool ready_ = false;
};

}  // namespace tv::ui
