#pragma once
// LocalBackHeader: the header strip of a full page with its own way back — a
// back button, the page's title (a text badge or a logo picture) or else the
// day, and the weather with its icon and the temperature. It shows what it is
// given and reports presses of its back button; where back leads is the
// host's business. A visible header at AppShell/SafeAreaMargin/MainVBox/
// BackHeader makes the router hide its own back button.
//
// Invariants:
//  - setup before ready keeps a deep copy and applies it when ready; later
//    calls apply at once. A fallback key is read only when the first key is
//    missing, never when it is empty.
//  - Title: the text badge when `title_text` is set, else the logo when its
//    picture exists, else the day label.
//  - The labels never widen the row: they shrink to 1 px and end an
//    overflowing text with "…".
//  - A weather icon path we have no picture for shows the weather's first
//    character on a gold disc; an empty path shows nothing.
// Parts by name: HBox, BackButton, DayLabel, TitleLogo, TitleTextBadge,
// TitleTextLabel, WeatherSection, WeatherLabel, WeatherIcon,
// WeatherDrawing, TemperatureLabel.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Button;
class HBoxContainer;
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class StandInIcon;

class LocalBackHeader : public KitWidget<gfx::PanelContainer> {
 public:
  static constexpr const char* DEFAULT_DAY_TEXT = "第1日 · 大旱";
  static constexpr const char* DEFAULT_WEATHER_TEXT = "晴 / 酷热";
  static constexpr const char* DEFAULT_TEMPERATURE = "42℃";
  static constexpr const char* DEFAULT_BACK_LABEL = "← 村庄";
  static constexpr const char* DEFAULT_WEATHER_ICON =
      "assets/images/transparent/02_survival/045_weather_sun.png";
  static constexpr float NARROW_WIDTH = 620.f;

  LocalBackHeader();

  /// Narrow (above 0 and below 620): spacing 8 and a 40 px icon; else 16 and 54 px.
  void configure_for_width(float available_width);

  gfx::Button* back_button() const { return back_; }

  Signal<> back_pressed;

 protected:
  void _on_ready() override;
  void apply_view(const Value& data) override;

 private:
  void style_back_button();
  void shrink_labels();
  void fit_bare_tag();
  void fit_day();

  gfx::HBoxContainer* row_ = nullptr;
  gfx::Button* back_ = nullptr;
  gfx::Label* day_ = nullptr;
  gfx::TextureRect* logo_ = nullptr;
  gfx::PanelContainer* badge_ = nullptr;
  gfx::Label* badge_label_ = nullptr;
  gfx::HBoxContainer* weather_section_ = nullptr;
  gfx::Label* weather_ = nullptr;
  gfx::TextureRect* weather_icon_ = nullptr;
  StandInIcon* weather_glyph_ = nullptr;
  gfx::Label* temperature_ = nullptr;
};

}  // namespace tv::ui
