#pragma once
// ForecastCurveChart: one grain index of the forecast popup, its recent daily
// prices as a solid line continued by a dashed line through the forecast
// days, a price above every point and a day name below it.
//
// The geometry is a pure function of the size and the two series
// (`geometry`), so it can be checked without drawing; the chart only draws
// what it returns. It takes no input and keeps no game state.

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv::ui {

class ForecastCurveChart : public gfx::Control {
 public:
  static constexpr float TOP_MARGIN = 48;
  static constexpr float BOTTOM_MARGIN = 48;
  static constexpr float SIDE_MARGIN = 40;
  static constexpr float POINT_RADIUS = 6;
  static constexpr float LABEL_WIDTH = 88;
  static constexpr float MIN_HEIGHT = 430;
  static constexpr const char* EMPTY_TEXT = "推演账本还没有足够的牌价记录";

  struct Point {
    gfx::Vec2 at;
    int64_t value = 0;
    bool forecast = false;
    std::string price;  // compact money text
    std::string day;    // 今日, -2日, 明日 …
  };
  struct Geometry {
    bool drawn = false;  // false when the chart is smaller than 60 px either way
    std::vector<float> guide_ys;
    bool enough = false;  // at least two points
    std::vector<Point> points;
    size_t history_count = 0;
    bool divider = false;
    float divider_x = 0;
    float step = 0;
  };

  ForecastCurveChart();
  ~ForecastCurveChart() override;

  /// Takes the series of `kind` ("wheat", any other is the potato) from the forecast view.
  void setup(const Value& forecast, const std::string& series_kind = "wheat");
  const std::string& series_kind() const { return kind_; }

  static Geometry geometry(gfx::Vec2 size, const std::vector<int64_t>& history,
                           const std::vector<int64_t>& forecast);
  /// "今日" / "-%d日" for history, "明日" / "后日" / "大后日" for forecast points.
  static std::string day_label(size_t index, size_t history_count);

  gfx::Vec2 get_minimum_size() const override { return {0, MIN_HEIGHT}; }

 protected:
  void draw(gfx::Canvas& canvas) override;
  void _resized() override;

 private:
  void rebuild_labels();

  std::vector<int64_t> history_;
  std::vector<int64_t> forecast_;
  std::string kind_ = "wheat";
  gfx::Control* labels_ = nullptr;
};

}  // namespace tv::ui
