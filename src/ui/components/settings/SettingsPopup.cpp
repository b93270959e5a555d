/*
 * Reads the player's settings from a JSON file into settings_, shows them in controls the
 * constructor builds, and merges them back into the file on close. _ready loads, fills the
 * controls, connects the signals and then pushes the audio values. While the panel is open, the
 * music, effects and volume controls drive the audio manager and leave settings_ alone; close()
 * gathers their values. Flash and font choices go into settings_ at once. So settings_ is complete
 * only after close(), which must run for the audio values to be stored.
 */
#include "ui/components/settings/SettingsPopup.h"

#include <algorithm>

#include "engine/core/Files.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/CheckButton.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/HSlider.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/settings/FontScaleServiceNode.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// Looks the service up by name under the tree root on each call, so no pointer is kept that could
// outlive the node. It gives null while the popup is outside a scene tree, so callers test the
// result.
FontScaleServiceNode* font_service(const Node* from) {
  if (from == nullptr || from->get_tree() == nullptr) return nullptr;
  return from->get_tree()->root()->get_node_as<FontScaleServiceNode>(FontScaleServiceNode::NODE_NAME);
}

// Pressed reuses the hover style, which differs from the resting one only in its first colour; the
// switch itself has to show whether the setting is on.
gfx::CheckButton* toggle(gfx::Control* parent, const char* name, const char* text) {
  auto* t = parent->make_child<gfx::CheckButton>(text, name);
  t->set_toggle_mode(true);
  t->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  const gfx::StyleBox off = PaperPanel::margined(
      PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 0), 24, 14);
  const gfx::StyleBox hover = PaperPanel::margined(
      PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER, 0), 24, 14);
  ButtonLook::of(off).hover(hover).pressed(hover).text(UIStyle::COLOR_INK).apply(t);
  t->set_custom_minimum_size({0, 84});
  return t;
}

}  // namespace

Value SettingsPopup::default_settings() {
  return Value{{"music_enabled", true},
               {"sfx_enabled", true},
               {"flash_enabled", true},
               {"volume", DEFAULT_VOLUME},
               {"font_size", FontScaleServiceNode::DEFAULT_PRESET}};
}

Value SettingsPopup::read_settings() {
  // Starting from the defaults means a file that lacks a key, say one written before that setting
  // existed, still yields a complete object.
  Value settings = default_settings();
  if (std::optional<std::string> text = files::read_player_file(SETTINGS_PATH)) {
    // Text that does not parse, or parses to something other than an object such as an array, is
    // ignored as a whole and the defaults stand.
    if (std::optional<Value> parsed = parse_json(*text); parsed && parsed->is_object())
      for (const auto& [key, value] : parsed->items()) settings[key] = value;
  }
  // A flag of the wrong type, such as 0 or "false" in quotes, counts as on; only a real JSON false
  // switches it off.
  for (const char* key : {"music_enabled", "sfx_enabled", "flash_enabled"})
    if (!settings[key].is_boolean()) settings[key] = true;
  // A stored 1.7 becomes 1.0 and -0.2 becomes 0.0.
  settings["volume"] = std::clamp(as_float(settings["volume"], DEFAULT_VOLUME), 0.0, 1.0);
  settings["font_size"] = FontScaleServiceNode::normalize_preset(as_string(settings["font_size"]));
  return settings;
}

// The given value replaces the whole file, so a caller that wants to keep other keys must merge
// them in first, as close() does.
bool SettingsPopup::write_settings(const Value& settings) {
  return files::write_atomic(SETTINGS_PATH, compact_json(settings));
}

// Builds the controls only: no file is read and no signal connected until _ready, so the toggles,
// slider and size buttons carry no stored values before then.
SettingsPopup::SettingsPopup() : gfx::PanelContainer(NODE_NAME) {
  set_style(PaperPanel::margined(
      PaperPanel::reshaped(PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER, 0),
                           {.border_width = 4}),
      48, 40));
  // Presses that land on the panel between its controls stop here and do not reach what lies
  // behind.
  set_mouse_filter(gfx::MouseFilter::Stop);
  auto* column = make_child<gfx::VBoxContainer>("Column");
  column->set_separation(22);
  title_ = column->make_child<gfx::Label>("设置", "SettingsTitle");
  title_->set_font(UIStyle::brush_title_font(), UIStyle::FONT_SECTION_TITLE);
  title_->set_color(UIStyle::COLOR_INK);
  title_->set_h_align(gfx::HAlign::Center);
  music_ = toggle(column, "MusicToggle", "背景音乐");
  sfx_ = toggle(column, "SfxToggle", "音效");
  flash_ = toggle(column, "FlashToggle", "闪电与闪屏");
  KitText::add(column, TextRole::Body, "字号", "FontSizeLabel");
  auto* sizes = column->make_child<gfx::HBoxContainer>("FontSizeRow");
  sizes->set_separation(20);
  auto size_button = [sizes](const char* name, const char* text) {
    auto* b = sizes->make_child<gfx::Button>("", name);
    b->set_text(text);
    b->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
    // Each of the three buttons expands, so they share the width of the row.
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_custom_minimum_size({0, float(UIStyle::BUTTON_HEIGHT)});
    return b;
  };
  small_ = size_button("FontSizeSmall", "小");
  medium_ = size_button("FontSizeMedium", "中");
  large_ = size_button("FontSizeLarge", "大");
  KitText::add(column, TextRole::Body, "音量", "VolumeLabel");
  volume_ = column->make_child<gfx::HSlider>("VolumeSlider");
  volume_->set_range(0.0, 1.0);
  // The range splits into 20 steps, and the default 0.85 is the 17th, so it lies on the slider's
  // grid.
  volume_->set_step(0.05);
  volume_->set_custom_minimum_size({0, 64});
  close_ = column->make_child<gfx::Button>("", "CloseButton");
  close_->set_text("关闭");
  close_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  close_->set_custom_minimum_size({0, float(UIStyle::BUTTON_HEIGHT)});
  close_->set_style(gfx::ButtonState::Normal, UIStyle::button_style("secondary"));
  close_->set_style(gfx::ButtonState::Hover, UIStyle::button_style("secondary"));
  close_->set_style(gfx::ButtonState::Pressed, UIStyle::button_style("primary"));
  close_->set_font_color(gfx::ButtonState::Normal, UIStyle::COLOR_INK);
  close_->set_font_color(gfx::ButtonState::Hover, UIStyle::COLOR_INK);
  close_->set_font_color(gfx::ButtonState::Pressed, UIStyle::COLOR_CARD_PAPER);
}

void SettingsPopup::_ready() {
  settings_ = read_settings();
  // Filled before the first connect below, so setting the controls calls no handler on the first
  // run.
  fill_controls();
  // A running font service outranks the file: its current preset is the one marked and later
  // stored.
  if (FontScaleServiceNode* fonts = font_service(this)) settings_["font_size"] = fonts->get_preset();
  // Must come before mark_size_buttons, which returns at once while this is false.
  ready_ = true;
  mark_size_buttons();
  // Keeps the handlers from being connected a second time if _ready runs again; a double
  // connection would run each of them twice per press.
  if (!connected_) {
    connected_ = true;
    music_->toggled.connect(this, [this](bool on) {
      if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->set_music_enabled(on);
    });
    sfx_->toggled.connect(this, [this](bool on) {
      if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->set_sfx_enabled(on);
    });
    // Nothing is driven live here, so the flag just waits in settings_ for close() to write it.
    flash_->toggled.connect(this, [this](bool on) { settings_["flash_enabled"] = on; });
    volume_->value_changed.connect(this, [this](double v) {
      if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->set_master_volume(float(v));
    });
    small_->pressed.connect(this, [this] { choose_font("small"); });
    medium_->pressed.connect(this, [this] { choose_font("medium"); });
    large_->pressed.connect(this, [this] { choose_font("large"); });
    close_->pressed.connect(this, [this] { close(); });
  }
  push_audio_settings();
}

void SettingsPopup::fill_controls() {
  music_->set_button_pressed(get_bool(settings_, "music_enabled", true));
  sfx_->set_button_pressed(get_bool(settings_, "sfx_enabled", true));
  flash_->set_button_pressed(get_bool(settings_, "flash_enabled", true));
  volume_->set_value(get_float(settings_, "volume", DEFAULT_VOLUME));
}

// Needed because the controls were first filled with no handlers connected, so the loaded values
// have not reached the audio manager yet. Without a manager it does nothing.
void SettingsPopup::push_audio_settings() {
  AudioManagerClass* audio = AudioManagerClass::find(this);
  if (audio == nullptr) return;
  audio->set_music_enabled(get_bool(settings_, "music_enabled", true));
  audio->set_sfx_enabled(get_bool(settings_, "sfx_enabled", true));
  audio->set_master_volume(float(get_float(settings_, "volume", DEFAULT_VOLUME)));
}

void SettingsPopup::open() {
  show();
  // The controls show what plays now, whatever the file says.
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) {
    // Only the controls change here; settings_ catches up in close(). The flash toggle and the
    // size buttons are left as they were.
    music_->set_button_pressed(audio->is_music_enabled());
    sfx_->set_button_pressed(audio->is_sfx_enabled());
    volume_->set_value(audio->get_master_volume());
  }
}

void SettingsPopup::close() {
  hide();
  // The audio handlers never touch settings_, so the controls are the only record of what the
  // player chose.
  settings_["music_enabled"] = music_->button_pressed();
  settings_["sfx_enabled"] = sfx_->button_pressed();
  settings_["flash_enabled"] = flash_->button_pressed();
  settings_["volume"] = volume_->value();
  // Asks the service again, since its preset may have been changed from elsewhere since _ready.
  if (FontScaleServiceNode* fonts = font_service(this)) settings_["font_size"] = fonts->get_preset();
  // The font service may have written the file meanwhile; keep what it holds that we do not.
  Value stored = read_settings();
  // A key held by both ends up with the value from settings_, so the popup's choices win over the
  // file's.
  for (const auto& [key, value] : settings_.items()) stored[key] = value;
  write_settings(stored);
  // Emitted last, so a listener finds the panel hidden and settings_ up to date.
  closed.emit();
}

void SettingsPopup::choose_font(const std::string& preset) {
  // Set before mark_size_buttons, which reads the preset from settings_; the marking therefore
  // follows the press even with no font service.
  settings_["font_size"] = preset;
  if (FontScaleServiceNode* fonts = font_service(this)) fonts->set_preset(preset, true);
  mark_size_buttons();
}

// Restyles all three buttons on each call, so the one chosen before loses its active look. With
// "large" current, large_ is pressed with paper-coloured text and the other two go back to ink.
void SettingsPopup::mark_size_buttons() {
  if (!ready_) return;
  const std::string current = get_string(settings_, "font_size", "medium");
  for (auto [button, preset] : {std::pair{small_, "small"}, {medium_, "medium"}, {large_, "large"}}) {
    const bool on = current == preset;
    button->set_button_pressed(on);
    ButtonLook::stamp(on ? "active" : "normal")
        .text(on ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK)
        .apply(button);
  }
}

}  // namespace tv::ui
