#pragma once
// TopStatusBar: the header strip of the gameplay pages (farm, storage,
// defence, village build and overview): the date and the weather on a dark
// band, a grid of resource chips under it, and a settings button that opens
// the settings popup through the router. It fits its chip grid to the width
// it is given and leaves room at the band's left for the router's floating
// back button when that button is on screen.
//
// Invariants:
//  - setup before ready keeps a copy and applies it when ready; each setup
//    replaces every chip.
//  - Columns: up to 6 from a width of 440, up to 3 from 280, else 2, never
//    more than there are chips; before any width is known, one per chip (1..6).
//  - The bar follows its own size changes (configure_for_width).
//  - A view may ask for the weather under the date ("weather_below") and for
//    fewer chip columns ("max_columns"), where a page's words need the room.
//  - Settings: the router's open_settings when it offers one, else the
//    signal; without a router nothing happens.
// Parts by name: HeaderPanel, Header, DayColumn, DayLabel, WeatherSection, WeatherIcon,
// WeatherDrawing, WeatherLabel, SettingsButton, ChipBarPanel, ChipGrid.

#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Button;
class GridContainer;
class HBoxContainer;
class Label;
class PanelContainer;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class StandInIcon;
class ResourceChip;

class TopStatusBar : public KitWidget<gfx::VBoxContainer> {
 public:
  /// Under this width the day wraps onto a second line instead of being cut short.
  static constexpr float NARROW_DAY_WIDTH = 700.f;
  static constexpr const char* RAIN_ICON = "assets/images/transparent/23_assetV2/asset2.0_076.png";
  static constexpr const char* SUN_ICON = "assets/images/transparent/23_assetV2/asset2.0_074.png";
  static constexpr float BACK_BUTTON_SPACE = 264.f;

  /// Columns of the chip grid for a width and a chip count.
  static int columns_for(float width, int chip_count);
  /// The packaged icon picked by the weather words ("" for no words).
  static std::string weather_icon_for(std::string_view weather_text);

  TopStatusBar();

  void configure_for_width(float available_width);

  gfx::GridContainer* chip_grid() const { return grid_; }
  std::vector<ResourceChip*> chips() const;
  /// The band's left inner margin now (264 with the back button on screen, else 18).
  float header_left_margin() const;

  Signal<> settings_requested;

 protected:
  void _enter_tree() override;
  void _on_ready() override;
  void apply_view(const Value& data) override;

 private:
  void style_band(bool back_space);
  void style_chip_bar();
  void shrink_labels();
  bool back_button_visible(const Value& data) const;
  void on_settings();

  void place_weather(bool below);

  bool independent_cards_ = false;
  int max_columns_ = 0;  // 0: as the width allows
  float width_ = 0;
  gfx::VBoxContainer* day_column_ = nullptr;
  gfx::PanelContainer* header_panel_ = nullptr;
  gfx::HBoxContainer* header_ = nullptr;
  gfx::Label* day_ = nullptr;
  gfx::HBoxContainer* weather_section_ = nullptr;
  gfx::TextureRect* weather_icon_ = nullptr;
  StandInIcon* weather_drawing_ = nullptr;
  gfx::Label* weather_ = nullptr;
  gfx::Button* settings_ = nullptr;
  gfx::PanelContainer* chip_panel_ = nullptr;
  gfx::GridContainer* grid_ = nullptr;
};

}  // namespace tv::ui
