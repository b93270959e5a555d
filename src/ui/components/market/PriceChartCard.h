#pragma once
// PriceChartCard: the recent grain prices as a filled line chart, with a tab
// for wheat and one for sweet potato, a forecast badge with its weather icon
// and a short market comment. It keeps a copy of the chart data it was given
// and its selected tab, reads no game state and emits nothing.
//
// The chart's placement of points is a pure function (`chart_points`), so it
// can be checked without drawing.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Button;
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class PriceChartCard : public gfx::PanelContainer {
 public:
  static constexpr const char* BACKGROUND = "assets/images/transparent/05_market/001_chart_panel.png";
  static constexpr const char* WEATHER_DIR = "assets/images/transparent/02_survival/";

  struct ChartPoint {
    gfx::Vec2 at;
    int64_t value = 0;
    std::string day;
  };

  PriceChartCard();
  ~PriceChartCard() override;

  void setup(const Value& data);
  /// 0 wheat, 1 sweet potato.
  void select_tab(int tab);
  int selected_tab() const { return tab_; }

  /// The series of the tab, else `points`.
  static std::vector<int64_t> series_for(const Value& data, int tab);
  /// max(10, ceil(1.15 × the largest absolute value)).
  static int64_t top_of(const std::vector<int64_t>& series);
  static std::vector<ChartPoint> chart_points(gfx::Vec2 size, const std::vector<int64_t>& series);
  /// The weather picture a forecast text names ("" for an empty text).
  static std::string weather_icon_for(std::string_view forecast_text);

  gfx::Control* chart_area() const { return chart_; }

 private:
  void restyle_tabs();
  void redraw();

  Value data_ = Value::object();
  int tab_ = 0;
  gfx::Label* title_ = nullptr;
  gfx::Label* badge_ = nullptr;
  gfx::TextureRect* weather_ = nullptr;
  gfx::Label* summary_ = nullptr;
  gfx::Button* tabs_[2] = {nullptr, nullptr};
  gfx::Control* chart_ = nullptr;
};

}  // namespace tv::ui
