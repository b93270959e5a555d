/*
 * Charts a price history as a solid line and its forecast as dashes running on from the last real
 * point. setup reads both series of one crop, and geometry turns them and a size into guides,
 * points and a divider, using its arguments alone. The texts are child labels, rebuilt at setup
 * and on resize, while draw computes the geometry again for the strokes. Both pass the same size
 * and series, which keeps labels and points aligned.
 */
#include "ui/components/market/ForecastCurveChart.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/Label.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

constexpr gfx::Color WHEAT = UIStyle::COLOR_MARKET_FORECAST_WHEAT;
constexpr gfx::Color POTATO = UIStyle::COLOR_MARKET_FORECAST_POTATO;
constexpr gfx::Color LABEL_INK = UIStyle::COLOR_MARKET_FORECAST_INK;
constexpr gfx::Color MUTED = UIStyle::COLOR_MARKET_FORECAST_MUTED;

gfx::Color with_alpha(gfx::Color c, float a) { return {c.r, c.g, c.b, a}; }

// An absent key or a value that is not an array gives an empty series, which geometry accepts.
std::vector<int64_t> series(const Value& forecast, const char* key) {
  std::vector<int64_t> out;
  if (const Value* list = find(forecast, key); list != nullptr && list->is_array())
    for (const Value& v : *list) out.push_back(as_int(v));
  return out;
}

/// Dashes of 10 px with 7 px gaps, restarted at every segment; segments of 1 px or less are skipped.
void dashed(gfx::Canvas& canvas, gfx::Vec2 a, gfx::Vec2 b, gfx::Color color, float width) {
  const gfx::Vec2 d{b.x - a.x, b.y - a.y};
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Also keeps a zero length out of the divisions below.
  if (len <= 1) return;
  const gfx::Vec2 u{d.x / len, d.y / len};
  // The step of 17 is dash plus gap: a 40 px segment gets 0–10, 17–27 and 34–40.
  for (float s = 0; s < len; s += 17) {
    const float e = std::min(len, s + 10);
    canvas.draw_line({a.x + u.x * s, a.y + u.y * s}, {a.x + u.x * e, a.y + u.y * e}, color, width);
  }
}

}  // namespace

ForecastCurveChart::ForecastCurveChart() : gfx::Control("ForecastCurveChart") {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // This layer holds nothing but the texts, so rebuild_labels can clear all of its children;
  // filling the chart, it shares the chart's coordinates.
  labels_ = make_child<gfx::Control>("Labels");
  labels_->set_mouse_filter(gfx::MouseFilter::Ignore);
  labels_->set_full_rect();
}

ForecastCurveChart::~ForecastCurveChart() { end_lifetime(); }

void ForecastCurveChart::setup(const Value& forecast, const std::string& series_kind) {
  kind_ = series_kind;
  // Any kind other than "wheat" reads the potato series, and draw chooses the colour by the same
  // test.
  const bool wheat = series_kind == "wheat";
  history_ = series(forecast, wheat ? "wheat_points" : "potato_points");
  forecast_ = series(forecast, wheat ? "wheat_forecast" : "potato_forecast");
  rebuild_labels();
}

// `index` runs through the history and on into the forecast. With three history points, indices 0
// to 5 read -2日, -1日, 今日, 明日, 后日 and 大后日, and anything later stays 大后日.
std::string ForecastCurveChart::day_label(size_t index, size_t history_count) {
  if (index < history_count) {
    const size_t d = history_count - 1 - index;
    return d == 0 ? "今日" : "-" + std::to_string(d) + "日";
  }
  const size_t a = index - history_count + 1;
  if (a == 1) return "明日";
  if (a == 2) return "后日";
  return "大后日";
}

ForecastCurveChart::Geometry ForecastCurveChart::geometry(gfx::Vec2 size, const std::vector<int64_t>& history,
                                                          const std::vector<int64_t>& forecast) {
  Geometry g;
  // Callers must test two flags: a size under 60 either way leaves `drawn` unset, and fewer than
  // two values give the guides but leave `enough` unset, with no points.
  if (size.x < 60 || size.y < 60) return g;
  g.drawn = true;
  for (int i = 1; i <= 3; ++i) g.guide_ys.push_back(size.y * float(i) / 4.f);
  std::vector<int64_t> all = history;
  all.insert(all.end(), forecast.begin(), forecast.end());
  g.history_count = history.size();
  if (all.size() < 2) return g;
  g.enough = true;
  int64_t hi = *std::max_element(all.begin(), all.end());
  const int64_t lo = *std::min_element(all.begin(), all.end());
  // Equal prices would divide by zero below. With the range widened to 1 they all get share 0, so
  // a flat line runs near the foot.
  if (hi == lo) hi = lo + 1;
  const float usable = size.y - (TOP_MARGIN + BOTTOM_MARGIN);
  g.step = (size.x - 2 * SIDE_MARGIN) / float(std::max<size_t>(1, all.size() - 1));
  for (size_t i = 0; i < all.size(); ++i) {
    // Keeps the extremes off the margins: prices 100, 150 and 200 give 0.06, 0.5 and 0.94. The
    // share is subtracted from 1 because y grows downwards.
    const float r = std::clamp(float(all[i] - lo) / float(hi - lo), 0.06f, 0.94f);
    Point p;
    p.at = {SIDE_MARGIN + float(i) * g.step, TOP_MARGIN + usable * (1 - r)};
    p.value = all[i];
    p.forecast = i >= history.size();
    p.price = PlayerFacingNames::format_money_wen(all[i], true);
    p.day = day_label(i, history.size());
    g.points.push_back(std::move(p));
  }
  if (!history.empty() && !forecast.empty()) {
    g.divider = true;
    // Half a step past the last real point: with five history points that is 4.5 steps in, midway
    // between indices 4 and 5.
    g.divider_x = SIDE_MARGIN + (float(history.size()) - 0.5f) * g.step;
  }
  return g;
}

void ForecastCurveChart::_resized() { rebuild_labels(); }

void ForecastCurveChart::rebuild_labels() {
  for (Node* child : labels_->get_children()) child->queue_free();
  const Geometry g = geometry(size(), history_, forecast_);
  if (!g.drawn) return;
  auto add = [this](const std::string& text, gfx::Vec2 pos, gfx::Color color, gfx::HAlign align,
                    float width) {
    auto* l = labels_->make_child<gfx::Label>(text);
    l->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_MIN_READABLE);
    l->set_color(color);
    l->set_h_align(align);
    l->set_autowrap(false);
    l->set_mouse_filter(gfx::MouseFilter::Ignore);
    l->set_anchors_preset(gfx::LayoutPreset::TopLeft);
    l->set_position(pos);
    l->set_size({width, 40});
  };
  if (!g.enough) {
    add(EMPTY_TEXT, {0, size().y / 2 - 20}, MUTED, gfx::HAlign::Center, size().x);
    return;
  }
  for (const Point& p : g.points) {
    // The price sits above the point, the day name under it at the chart's foot.
    add(p.price, {p.at.x - LABEL_WIDTH / 2, p.at.y - 16 - 36}, LABEL_INK, gfx::HAlign::Center, LABEL_WIDTH);
    // The day names take their height from the chart, so they share one line while the prices
    // follow their points.
    add(p.day, {p.at.x - LABEL_WIDTH / 2, size().y - 14 - 34}, p.forecast ? MUTED : LABEL_INK,
        gfx::HAlign::Center, LABEL_WIDTH);
  }
}

void ForecastCurveChart::draw(gfx::Canvas& canvas) {
  const Geometry g = geometry(size(), history_, forecast_);
  if (!g.drawn) return;
  const gfx::Color guide = with_alpha(UIStyle::COLOR_MUD_WALL, 0.35f);
  for (float y : g.guide_ys) canvas.draw_line({0, y}, {size().x, y}, guide, 1);
  if (!g.enough) return;
  const gfx::Color colour = kind_ == "wheat" ? WHEAT : POTATO;
  const float floor_y = size().y - BOTTOM_MARGIN;
  if (g.divider) {
    canvas.draw_dashed_line({g.divider_x, 8}, {g.divider_x, floor_y + 10}, MUTED, 1.5f, 10, 7);
    // The divider exists only when both series have values, so this index cannot wrap below zero.
    const Point& last_history = g.points[g.history_count - 1];
    const Point& last = g.points.back();
    // The tint's upper edge runs straight from the last real point to the last forecast one, not
    // through the points between.
    const std::vector<gfx::Vec2> shade{
        last_history.at, last.at, {last.at.x, floor_y}, {last_history.at.x, floor_y}};
    const std::vector<gfx::Color> tint{with_alpha(colour, 0.07f)};
    canvas.draw_polygon(shade, tint);
  }
  std::vector<gfx::Vec2> solid;
  for (size_t i = 0; i < g.history_count; ++i) solid.push_back(g.points[i].at);
  if (solid.size() >= 2) canvas.draw_polyline(solid, colour, 4);
  // Starting from the point before joins the dashes to the solid line. With no history there is no
  // such point for index 0, so the loop is skipped and the forecast shows as rings alone.
  if (g.history_count > 0)
    for (size_t i = g.history_count; i < g.points.size(); ++i)
      dashed(canvas, g.points[i - 1].at, g.points[i].at, colour, 3);
  // Points come last so that their discs cover the line ends: forecasts are rings on paper colour,
  // real prices are filled with a pale centre.
  for (const Point& p : g.points) {
    if (p.forecast) {
      canvas.draw_circle(p.at, POINT_RADIUS, UIStyle::COLOR_CARD_PAPER);
      canvas.draw_arc(p.at, POINT_RADIUS, 0, 6.2832f, colour, 2.5f);
    } else {
      canvas.draw_circle(p.at, POINT_RADIUS, colour);
      canvas.draw_circle(p.at, 3, UIStyle::COLOR_CARD_PAPER);
    }
  }
}

}  // namespace tv::ui
