/*
 * Lays out a price card and feeds its chart from a copied data value. `setup` replaces the data
 * and the texts, `select_tab` changes the selected grain, and both end in `redraw`, which picks
 * the series and hands it to the chart area. That area computes its points with `chart_points`
 * both when drawing and when placing labels, so the two agree for the same size and series. The
 * constructor builds all children first, because `setup` and `select_tab` write to them without
 * checking for null.
 */
#include "ui/components/market/PriceChartCard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Files.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using gfx::Color;

constexpr Color PAPER_WHITE = UIStyle::COLOR_MARKET_CHART_PAPER;
constexpr Color WHEAT = UIStyle::COLOR_STAMP_RED;
constexpr Color POTATO = UIStyle::COLOR_MARKET_CHART_POTATO;
constexpr Color BADGE_GREEN = UIStyle::COLOR_MARKET_CHART_BADGE;
constexpr Color TAB_ON = UIStyle::COLOR_MARKET_CHART_TAB;
constexpr Color TAB_OFF = UIStyle::COLOR_BG_PAPER;

// Gives null for an unusable path or a file that does not exist, so callers can use the result as
// a plain test before asking for a style made from the same picture.
gfx::TextureRef packaged_texture(std::string_view path) {
  const std::string p = UIStyle::packaged_path(path);
  return !p.empty() && files::exists(p) ? UIStyle::load_texture(p) : nullptr;
}

bool has_any(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

/// The drawing area: guide lines, the filled series, its line and its dots.
class PriceChartArea : public gfx::Control {
 public:
  PriceChartArea() : gfx::Control("ChartArea") {
    set_mouse_filter(gfx::MouseFilter::Ignore);
    set_custom_minimum_size({0, 320});
    labels_ = make_child<gfx::Control>("Labels");
    labels_->set_full_rect();
    labels_->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  ~PriceChartArea() override { end_lifetime(); }

  // The series has to be stored before `relabel`, which reads it back to place the labels.
  void set_series(std::vector<int64_t> series, int tab) {
    series_ = std::move(series);
    tab_ = tab;
    relabel();
  }

 protected:
  void _resized() override { relabel(); }

  void draw(gfx::Canvas& canvas) override {
    const gfx::Vec2 s = size();
    const Color guide{UIStyle::COLOR_BG_PAPER.r, UIStyle::COLOR_BG_PAPER.g, UIStyle::COLOR_BG_PAPER.b, 0.4f};
    for (int i = 1; i <= 3; ++i) canvas.draw_line({0, s.y * i / 4}, {s.x, s.y * i / 4}, guide, 1, false);
    const auto points = PriceChartCard::chart_points(s, series_);
    if (points.empty()) return;
    const Color colour = tab_ == 0 ? WHEAT : POTATO;
    // The outline starts in the bottom left corner, follows the prices and ends in the bottom
    // right corner, so the closing edge runs along the bottom.
    std::vector<gfx::Vec2> area{{0, s.y}};
    for (const auto& p : points) area.push_back(p.at);
    area.push_back({s.x, s.y});
    const std::vector<Color> fill{{colour.r, colour.g, colour.b, 0.15f}};
    canvas.draw_polygon(area, fill);
    // Starts at 1 because each segment joins a point to the one before it; a single price gives a
    // dot and no line.
    for (size_t i = 1; i < points.size(); ++i) canvas.draw_line(points[i - 1].at, points[i].at, colour, 3.5f);
    // The dots come after the fill and line so that they lie on top; the smaller paper-coloured
    // circle turns each one into a ring.
    for (const auto& p : points) {
      canvas.draw_circle(p.at, 5, tab_ == 0 ? UIStyle::COLOR_STAMP_RED : POTATO);
      canvas.draw_circle(p.at, 2.5f, PAPER_WHITE);
    }
  }

 private:
  void relabel() {
    // Old labels are hidden before they are queued for deletion, so they do not show beside their
    // replacements while the deletion is pending.
    for (Node* n : labels_->get_children()) {
      if (auto* c = dynamic_cast<gfx::Control*>(n)) c->hide();
      n->queue_free();
    }
    for (const auto& p : PriceChartCard::chart_points(size(), series_)) {
      // The price label's top lies 46 above its point and moves with it, while the day label's top
      // is 40 above the bottom edge at every point, which keeps the days in one row.
      add_label(std::to_string(p.value) + "文", {p.at.x - 22, p.at.y - 12 - 34});
      add_label(p.day, {p.at.x - 30, size().y - 6 - 34});
    }
  }
  void add_label(const std::string& text, gfx::Vec2 at) {
    auto* l = labels_->make_child<gfx::Label>(text);
    l->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
    l->set_color(UIStyle::COLOR_INK);
    l->set_autowrap(false);
    l->set_mouse_filter(gfx::MouseFilter::Ignore);
    l->set_anchors_preset(gfx::LayoutPreset::TopLeft);
    l->set_position(at);
  }

  std::vector<int64_t> series_;
  int tab_ = 0;
  gfx::Control* labels_ = nullptr;
};

}  // namespace

PriceChartCard::PriceChartCard() : gfx::PanelContainer("PriceChartCard") {
  // Looked up first: a picture that is not packaged stays quiet.
  if (packaged_texture(BACKGROUND))
    set_style(UIStyle::texture_stylebox(BACKGROUND, 0, 12));
  else
    set_style(UIStyle::parchment_style(UIStyle::COLOR_OLD_WOOD, PAPER_WHITE));
  auto* col = make_child<gfx::VBoxContainer>("Column");
  col->set_separation(10);
  auto* head = col->make_child<gfx::HBoxContainer>("Head");
  head->set_separation(10);
  title_ = head->make_child<gfx::Label>("", "Title");
  title_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_SECTION_TITLE);
  title_->set_color(UIStyle::COLOR_INK);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  weather_ = head->make_child<gfx::TextureRect>(nullptr, "WeatherIcon");
  weather_->set_expand(true);
  weather_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  weather_->set_custom_minimum_size({44, 44});
  weather_->hide();
  badge_ = head->make_child<gfx::Label>("", "ForecastBadge");
  auto* tabs = col->make_child<gfx::HBoxContainer>("Tabs");
  tabs->set_separation(10);
  const char* captions[2] = {"麦价", "红薯价"};
  for (int i = 0; i < 2; ++i) {
    tabs_[i] = tabs->make_child<gfx::Button>(captions[i], i == 0 ? "WheatTab" : "PotatoTab");
    tabs_[i]->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BODY);
    // `i` is captured by value, since the loop variable is gone by the time a tab is pressed.
    tabs_[i]->pressed.connect(this, [this, i] { select_tab(i); });
  }
  // Held as a plain `gfx::Control`, because the header does not know the area's type; `redraw`
  // casts it back, so nothing but a `PriceChartArea` may be stored here.
  chart_ = col->add(std::make_unique<PriceChartArea>());
  chart_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  summary_ = col->make_child<gfx::Label>("", "Summary");
  summary_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  summary_->set_color(UIStyle::COLOR_OLD_WOOD);
  summary_->set_autowrap(true);
  restyle_tabs();
}

PriceChartCard::~PriceChartCard() { end_lifetime(); }

// Falls back to `points` when the tab's own list yields nothing. If neither grain has a list, both
// tabs therefore show the same prices, differing in colour.
std::vector<int64_t> PriceChartCard::series_for(const Value& data, int tab) {
  std::vector<int64_t> out;
  for (const Value& v : R::list(data, tab == 0 ? "wheat_points" : "potato_points")) out.push_back(as_int(v));
  if (out.empty())
    for (const Value& v : R::list(data, "points")) out.push_back(as_int(v));
  return out;
}

// Leaves headroom above the highest price: for 40 and 52 it is 1.15 × 52 = 59.8, rounded up to 60.
// The minimum of 10 keeps the divisor in `chart_points` from being zero when the series is empty
// or all zeros.
int64_t PriceChartCard::top_of(const std::vector<int64_t>& series) {
  int64_t largest = 0;
  for (int64_t v : series) largest = std::max<int64_t>(largest, std::llabs(v));
  return std::max<int64_t>(10, int64_t(std::ceil(1.15 * double(largest))));
}

std::vector<PriceChartCard::ChartPoint> PriceChartCard::chart_points(gfx::Vec2 size,
                                                                     const std::vector<int64_t>& series) {
  std::vector<ChartPoint> points;
  if (series.empty()) return points;
  const double top = double(top_of(series));
  const size_t n = series.size();
  // Spreads the points over the full width, the first at 0 and the last at the right edge. The
  // `max` avoids a division by zero for a single price, which then sits at the left edge.
  const float step = size.x / float(std::max<size_t>(1, n - 1));
  for (size_t i = 0; i < n; ++i) {
    // The share of the height is limited so that zero and negative prices still sit a little above
    // the bottom. With a top of 60 and a height of 320, a price of 52 has f = 0.867 and y of about
    // 43, as y grows downwards. `value` keeps the unclamped price for the label.
    const float f = std::clamp(float(double(series[i]) / top), 0.08f, 0.88f);
    // Days are counted back from the end, so the series must run from oldest to newest: three
    // prices are labelled "-2日", "-1日" and "今日".
    const size_t before = n - 1 - i;
    points.push_back({{float(i) * step, size.y * (1 - f)},
                      series[i],
                      before == 0 ? std::string("今日") : "-" + std::to_string(before) + "日"});
  }
  return points;
}

// The order of the tests decides mixed forecasts: "阴转小雨" is rainy, and "多云转阴" is cloudy rather
// than partly cloudy. Text that matches no word, such as the default "天象微明", gets the sun.
std::string PriceChartCard::weather_icon_for(std::string_view text) {
  if (text.empty()) return {};
  const std::string dir = WEATHER_DIR;
  if (has_any(text, {"暴雨", "暴风", "雨", "雷"})) return dir + "048_weather_rainy.png";
  if (has_any(text, {"翳", "阴"})) return dir + "047_weather_cloudy.png";
  if (has_any(text, {"多云"})) return dir + "046_weather_partly_cloudy.png";
  return dir + "045_weather_sun.png";
}

void PriceChartCard::setup(const Value& data) {
  // Anything but an object is replaced by an empty one, so the reads below fall back to their
  // default texts.
  data_ = data.is_object() ? data : Value::object();
  title_->set_text(R::text(data_, "title", "临安官渡粮市行情"));
  const std::string forecast = R::text(data_, "forecast_text", "天象微明");
  badge_->set_text(forecast);
  badge_->set_font(UIStyle::sans_bold_font(), UIStyle::readable_font_size(18));
  badge_->set_color(BADGE_GREEN);
  summary_->set_text(R::text(data_, "summary", "粮价随灾荒波动，顺势者昌。"));
  // The default forecast text would name the sun, so empty data is checked first and shows no icon
  // at all.
  gfx::TextureRef icon = data_.empty() ? nullptr : packaged_texture(weather_icon_for(forecast));
  weather_->set_texture(icon);
  weather_->set_visible(icon != nullptr);
  redraw();
}

// Any value other than 1 selects wheat, which keeps `tab_` a valid choice for the two-button
// arrays. It is set before the two calls because both read it.
void PriceChartCard::select_tab(int tab) {
  tab_ = tab == 1 ? 1 : 0;
  restyle_tabs();
  redraw();
}

void PriceChartCard::restyle_tabs() {
  const char* art[2] = {"assets/images/transparent/05_market/005_tag_btn_wheat.png",
                        "assets/images/transparent/05_market/006_tag_btn_sweetpotato.png"};
  for (int i = 0; i < 2; ++i) {
    const bool on = i == tab_;
    gfx::StyleBox look;
    // Tested for each tab by itself, so one tab can use its picture while the other falls back to
    // the kit's button style.
    if (packaged_texture(art[i])) {
      look = PaperPanel::margined(
          PaperPanel::tinted(UIStyle::texture_stylebox(art[i], 0, -1), on ? TAB_ON : TAB_OFF, false), 12, 4);
    } else {
      look = PaperPanel::reshaped(UIStyle::button_style(on ? "primary" : "secondary"),
                                  {.fill = on ? TAB_ON : TAB_OFF});
    }
    ButtonLook::of(look).text(on ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK).apply(tabs_[i]);
  }
}

void PriceChartCard::redraw() {
  static_cast<PriceChartArea*>(chart_)->set_series(series_for(data_, tab_), tab_);
}

}  // namespace tv::ui
