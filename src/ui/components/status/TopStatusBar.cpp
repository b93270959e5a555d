/*
 * Builds a header band and a chip panel once, in the constructor, and from then on refills and
 * resizes them. A view's data runs through apply_view, which sets the words, picks a weather sign,
 * rebuilds the chips and ends in configure_for_width once a width is known. Each resize runs that
 * same width pass, so width_ is the state both paths share, with 0 meaning that no width is known
 * yet. Looks that depend on the tree or the router wait for _enter_tree and _on_ready.
 */
#include "ui/components/status/TopStatusBar.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Container.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextLayout.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/common/BaseFontSize.h"
#include "ui/components/common/DeviceForm.h"
#include "ui/components/common/IAppRouter.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/status/ResourceChip.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// Lets a label give up its width: a floor of 1 replaces whatever minimum width it had, while its
// minimum height is kept.
void shrinkable(gfx::Label* l) {
  l->set_custom_minimum_size({1, l->custom_minimum_size().y});
  l->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  l->set_clip_text(true);
  l->set_ellipsis(true);
}

}  // namespace

// The outer max keeps the result at 1 even without chips, because configure_for_width divides by
// it. Width 300 with 5 chips gives min(3, 5) = 3; width 500 with 2 chips gives 2.
int TopStatusBar::columns_for(float width, int chip_count) {
  const int most = width >= 440 ? 6 : width >= 280 ? 3 : 2;
  return std::max(1, std::min(most, chip_count));
}

std::string TopStatusBar::weather_icon_for(std::string_view weather_text) {
  if (weather_text.empty()) return "";
  // One of the two characters anywhere in the words is enough for the rain picture. Other words,
  // cloudy ones included, get the sun.
  const bool wet =
      weather_text.find("雨") != std::string_view::npos || weather_text.find("雷") != std::string_view::npos;
  return wet ? RAIN_ICON : SUN_ICON;
}

TopStatusBar::TopStatusBar() : KitWidget("TopStatusBar") {
  set_separation(8);
  // The members only borrow: add_child takes the unique_ptr and hands back a plain pointer, so the
  // tree owns the nodes.
  header_panel_ = add_child(std::make_unique<gfx::PanelContainer>("HeaderPanel"));
  header_ = header_panel_->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  header_->set_separation(14);
  day_column_ = header_->add_child(std::make_unique<gfx::VBoxContainer>("DayColumn"));
  day_column_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  day_column_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  day_column_->set_separation(0);
  day_column_->set_custom_minimum_size({1, 0});
  day_ = day_column_->add_child(std::make_unique<gfx::Label>("", "DayLabel"));
  day_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  day_->set_font_role(UIStyle::sans_bold_font());
  weather_section_ = header_->add_child(std::make_unique<gfx::HBoxContainer>("WeatherSection"));
  weather_section_->set_separation(8);
  weather_section_->set_h_size_flags(gfx::SIZE_SHRINK_END);
  weather_section_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  weather_icon_ = weather_section_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "WeatherIcon"));
  weather_icon_->set_expand(true);
  weather_icon_->set_custom_minimum_size({48, 48});
  weather_icon_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  weather_icon_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  // Both weather signs start hidden; apply_view shows at most one of them.
  weather_icon_->hide();
  weather_drawing_ = weather_section_->add_child(std::make_unique<StandInIcon>("", "WeatherDrawing"));
  weather_drawing_->set_custom_minimum_size({48, 48});
  weather_drawing_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  weather_drawing_->hide();
  weather_ = weather_section_->add_child(std::make_unique<gfx::Label>("", "WeatherLabel"));
  weather_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  weather_->set_font_role(UIStyle::serif_regular_font());
  settings_ = header_->add_child(std::make_unique<gfx::Button>("设置", "SettingsButton"));
  settings_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  chip_panel_ = add_child(std::make_unique<gfx::PanelContainer>("ChipBarPanel"));
  grid_ = chip_panel_->add_child(std::make_unique<gfx::GridContainer>("ChipGrid"));
  grid_->set_columns(1);
  grid_->set_v_separation(6);
  // Connected after the nodes are built, since the width pass uses the labels and the header
  // without a null check.
  resized.connect(this, [this] { configure_for_width(size().x); });
  // The router is not asked during construction, so the band starts with the 18 margin; _on_ready
  // and each view decide again.
  style_band(false);
}

// style_chip_bar does nothing outside the tree, so the chip panel gets its look here.
void TopStatusBar::_enter_tree() { style_chip_bar(); }

void TopStatusBar::_on_ready() {
  // The empty object carries no view keys, so only the router can ask for the back button's space
  // at this point.
  style_band(back_button_visible(Value::object()));
  style_chip_bar();
  shrink_labels();
  // Settings: flat, gold serif text, paper-coloured under the pointer and when pressed.
  settings_->set_custom_minimum_size({96, 72});
  ButtonLook::bare()
      .text(UIStyle::COLOR_GRAIN_GOLD)
      .hover_text(UIStyle::COLOR_CARD_PAPER)
      .pressed_text(UIStyle::COLOR_CARD_PAPER)
      .apply(settings_);
  settings_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  settings_->pressed.connect(this, [this] { on_settings(); });
}

void TopStatusBar::apply_view(const Value& data) {
  const std::string day = get_string(data, "day_text");
  const std::string weather = get_string(data, "weather_text");
  // An explicit show_header wins. Without it the header shows only for a day text that starts with
  // 第, so "第3天" shows it and "春" does not. Even an explicit true cannot show a header whose day
  // and weather are both empty.
  const bool show_header = has(data, "show_header") ? get_bool(data, "show_header") : starts_with(day, "第");
  const bool header_visible = show_header && (!day.empty() || !weather.empty());
  header_->set_visible(header_visible);
  header_panel_->set_visible(header_visible);

  day_->set_text(day);
  weather_->set_text(weather);
  place_weather(get_bool(data, "weather_below", false));
  // A negative limit becomes 0, which the width pass reads as no limit.
  max_columns_ = static_cast<int>(std::max<int64_t>(0, get_int(data, "max_columns", 0)));
  // This also puts the day's font back to the section title size. The width pass at the end sets
  // it to 35 again on a narrow bar, so it has to come later.
  style_band(back_button_visible(data));

  const std::string given = get_string(data, "weather_icon");
  // The loaded texture is tested, not the path: a given picture that yields no texture falls
  // through to the one chosen by the weather words.
  gfx::TextureRef icon = given.empty() ? nullptr : UIStyle::load_texture(given);
  // Hidden up front so that a drawn sign from an earlier view cannot stand beside a picture.
  weather_drawing_->hide();
  if (icon) {
    weather_icon_->set_texture(icon);
    weather_icon_->show();
  } else if (!weather.empty()) {
    if (gfx::TextureRef picked = UIStyle::load_texture(weather_icon_for(weather))) {
      weather_icon_->set_texture(picked);
      weather_icon_->show();
    } else {
      // No weather picture shipped: the kit's drawn sign of the weather its words name.
      weather_icon_->hide();
      weather_drawing_->set_key(StandInIcons::weather_key(weather));
      weather_drawing_->show();
    }
  } else {
    weather_icon_->hide();
  }

  // remove_child hands back ownership and the result is dropped, so the old chips are destroyed
  // here. Pointers taken earlier from chips() do not outlive a new view.
  for (tv::Node* chip : grid_->get_children()) grid_->remove_child(chip);
  // Set before any styling, because style_chip_bar reads it and leaves the panel alone when the
  // cards stand on their own.
  independent_cards_ = get_bool(data, "independent_cards", false);
  if (independent_cards_) {
    chip_panel_->set_style(gfx::StyleBoxEmpty{});
  } else {
    style_chip_bar();
  }
  int count = 0;
  for (const Value& chip_data : array_ref(data, "chips")) {
    // An entry that is not an object still takes a place, as a chip of defaults. The copy lets
    // "compact" be written without touching the view's data, and it overrides whatever the entry
    // said.
    Value copy = chip_data.is_object() ? chip_data : Value::object();
    copy["compact"] = !independent_cards_;
    ResourceChip* chip = grid_->add_child(ResourceChip::instantiate());
    chip->setup(copy);
    ++count;
  }
  chip_panel_->set_visible(count > 0);
  // Without a width there is no room per chip to work out, so only the columns are set; clamp
  // turns 0 chips into 1 column.
  if (width_ <= 0) {
    grid_->set_columns(std::clamp(count, 1, 6));
  } else {
    configure_for_width(width_);
  }
}

std::vector<ResourceChip*> TopStatusBar::chips() const {
  std::vector<ResourceChip*> out;
  for (tv::Node* n : grid_->get_children())
    if (auto* chip = dynamic_cast<ResourceChip*>(n)) out.push_back(chip);
  return out;
}

void TopStatusBar::configure_for_width(float available_width) {
  // A negative width is stored as 0, that is, unknown: the labels are still set up, but the grid
  // keeps its columns.
  width_ = std::max(0.f, available_width);
  shrink_labels();
  if (grid_ == nullptr || width_ <= 0) return;
  const auto all = chips();
  int columns = columns_for(width_, int(all.size()));
  // Applied only above 0, so the column count stays at 1 or more for the division below.
  if (max_columns_ > 0) columns = std::min(columns, max_columns_);
  grid_->set_columns(columns);
  const float gap = width_ < 620 ? 8.f : 12.f;
  grid_->set_h_separation(gap);
  grid_->set_v_separation(6);
  // The room left for one chip after 24 for the sides and the gaps between columns. At width 640
  // five chips get (640 - 24 - 48) / 5 = 113.6 and keep their size; six get (640 - 24 - 60) / 6,
  // about 92.7, which is under the chip's 112 limit and narrows them.
  const float per_chip = std::max(1.f, (width_ - 24 - (columns - 1) * gap) / columns);
  for (ResourceChip* chip : all) chip->configure_for_available_width(per_chip);
  header_->set_separation(width_ < 620 ? 8.f : 14.f);
  // The 700 matches NARROW_DAY_WIDTH, which shrink_labels uses, so the smaller font and the
  // wrapping start at the same width. Change both together.
  BaseFontSize::set(day_, width_ < 700 ? 35 : UIStyle::FONT_SECTION_TITLE);

  // The weather words take what they need, never more than 0.38 of the width.
  gfx::TextParams natural;
  natural.text = weather_->text();
  natural.role = weather_->font_role();
  natural.font_size = weather_->font_size();
  natural.wrap = false;
  // Measured on one unwrapped line in the label's current font. At width 600 the cap is 228: words
  // of 150 get 150, words of 300 get 228 and end in an ellipsis.
  const float words = weather_->text().empty() ? 0.f : gfx::TextLayout(natural).size().x;
  // Under the date it takes the date's column as it is: a floor there would widen the whole page.
  const bool below = weather_section_->get_parent() == day_column_;
  weather_->set_custom_minimum_size({below ? 0.f : std::min(words, 0.38f * width_), 0});
}

// Moves the existing section instead of building another, so the pointers to the signs and the
// label inside it stay valid.
void TopStatusBar::place_weather(bool below) {
  gfx::Container* wanted = below ? static_cast<gfx::Container*>(day_column_) : header_;
  if (weather_section_->get_parent() == wanted) return;
  // Between removal and adding, this local is the section's only owner.
  std::unique_ptr<Node> moved = weather_section_->get_parent()->remove_child(weather_section_);
  if (moved == nullptr) return;
  wanted->add_child_node(std::move(moved));
  // Beside the date it stands before the settings button; under it, at the column's start.
  if (!below) header_->move_child(weather_section_, 1);
  // Under the date the words take the column's width left of the sign: with no floor of their own
  // they would otherwise get none, and only the sign would show.
  weather_section_->set_h_size_flags(below ? gfx::SIZE_FILL : gfx::SIZE_SHRINK_END);
  weather_->set_h_size_flags(below ? gfx::SIZE_EXPAND_FILL : gfx::SIZE_FILL);
  shrink_labels();
}

// Chooses between wrapping and cutting from width_ and from the section's parent, so it must run
// again when either changes; configure_for_width and place_weather both see to that.
void TopStatusBar::shrink_labels() {
  // Comes first because it turns clipping and the ellipsis on, which the lines below may turn off
  // again.
  shrinkable(day_);
  // A narrow bar wraps a long day onto a second line rather than cutting it short.
  const bool wrap_day = width_ > 0 && width_ < NARROW_DAY_WIDTH;
  day_->set_autowrap(wrap_day);
  day_->set_clip_text(!wrap_day);
  day_->set_ellipsis(!wrap_day);
  // Beside the date the weather's words are cut short to leave it room; under it they wrap, whole.
  const bool below = weather_section_->get_parent() == day_column_;
  weather_->set_autowrap(below);
  weather_->set_clip_text(!below);
  weather_->set_ellipsis(!below);
}

bool TopStatusBar::back_button_visible(const Value& data) const {
  // The view's own keys win and work without a router. After them a back button visible in the
  // tree decides, and failing that the router's rule for the current screen.
  if (get_bool(data, "reserve_back_space") || get_bool(data, "has_back_button")) return true;
  IAppRouter* router = IAppRouter::find(this);
  if (router == nullptr) return false;
  if (gfx::Control* back = router->world_hub_back_button(); back != nullptr && back->is_visible_in_tree())
    return true;
  return router->should_show_world_hub_back_button(router->current_screen_name());
}

float TopStatusBar::header_left_margin() const {
  // Read from the style in force, so it follows the last style_band call.
  const auto& box = header_panel_->style();
  return gfx::style_margin(box, gfx::Side::Left);
}

void TopStatusBar::style_band(bool back_space) {
  const gfx::StyleBoxFlat band = PaperPanel::board({.fill = UIStyle::COLOR_FRAME_DARK,
                                                    .border = UIStyle::COLOR_OLD_WOOD,
                                                    .border_width = 3,
                                                    .radius = 10,
                                                    .margin_x = 18,
                                                    .margin_y = 8,
                                                    .shadow_size = 4,
                                                    .shadow = UIStyle::COLOR_SHADOW,
                                                    .shadow_offset = {0, 2}});
  // The back button sits over the band's left end: only that side makes room for it.
  header_panel_->set_style(PaperPanel::margined(band, back_space ? BACK_BUTTON_SPACE : 18, 8, 18, 8));
  day_->set_color(UIStyle::COLOR_CARD_PAPER);
  weather_->set_color(UIStyle::COLOR_GRAIN_GOLD);
  BaseFontSize::set(day_, UIStyle::FONT_SECTION_TITLE);
  BaseFontSize::set(weather_, 28);
}

void TopStatusBar::style_chip_bar() {
  // A call outside the tree is dropped and made up for by _enter_tree. With independent cards,
  // apply_view has given the panel an empty style that must not be painted over.
  if (!is_inside_tree() || independent_cards_) return;
  const bool phone = DeviceForm::is_mobile();
  chip_panel_->set_style(PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER,
                                            .border = UIStyle::COLOR_MUD_WALL,
                                            .border_width = 3,
                                            .radius = UIStyle::CARD_RADIUS,
                                            .margin_x = phone ? 8.f : 12.f,
                                            .margin_y = 8,
                                            .shadow_size = phone ? 2.f : 4.f,
                                            .shadow = UIStyle::COLOR_SHADOW,
                                            .shadow_offset = {0, 3}}));
}

void TopStatusBar::on_settings() {
  IAppRouter* router = IAppRouter::find(this);
  if (router == nullptr) return;
  // open_settings reports whether it took the request, so the signal goes out only on false and
  // never as a second notice.
  if (!router->open_settings()) settings_requested.emit();
}

}  // namespace tv::ui
