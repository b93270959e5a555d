/*
 * Builds a page header row once in the constructor and then refills the same widgets from each
 * view, so the pointers to them stay put while text, pictures and visibility change. apply_view
 * decides what shows, and fit_bare_tag then reads those results to size the weather side, which is
 * why it runs last there. Width is handled on two paths: the resized signal drives fit_day from
 * the header's own size, while configure_for_width takes a width from its caller for spacing and
 * icon size. Presses of the back button are passed on as back_pressed.
 */
#include "ui/components/navigation/LocalBackHeader.h"

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// The first key when present (even empty), else the fallback key, else the default.
std::string text_of(const Value& data, std::string_view key, std::string_view fallback_key,
                    const std::string& def) {
  // Presence decides, not content: with day_text "" and title "A" the result is "", so a host can
  // blank a label on purpose. An empty fallback_key means there is no second key to try.
  if (has(data, key)) return get_string(data, key);
  if (!fallback_key.empty() && has(data, fallback_key)) return get_string(data, fallback_key);
  return def;
}

// Lets a label give up width: the 1 px minimum replaces only the width and keeps the height
// already set, and text that no longer fits is cut with an ellipsis.
void shrinkable(gfx::Label* l) {
  if (l == nullptr) return;
  l->set_custom_minimum_size({1, l->custom_minimum_size().y});
  l->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  l->set_clip_text(true);
  l->set_ellipsis(true);
}

}  // namespace

LocalBackHeader::LocalBackHeader() : KitWidget("LocalBackHeader") {
  set_style(gfx::StyleBoxEmpty{});
  // Connected before day_ exists; fit_day returns on a null label, so an early resize does no
  // harm.
  resized.connect(this, [this] { fit_day(); });
  row_ = add_child(std::make_unique<gfx::HBoxContainer>("HBox"));
  row_->set_separation(16);
  back_ = row_->add_child(std::make_unique<gfx::Button>(DEFAULT_BACK_LABEL, "BackButton"));
  back_->set_h_size_flags(gfx::SIZE_SHRINK_BEGIN);
  back_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  back_->pressed.connect(this, [this] { back_pressed.emit(); });
  day_ = KitText::add(row_, TextRole::Body, "", "DayLabel");
  day_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  logo_ = row_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "TitleLogo"));
  logo_->set_expand(true);
  // The zero width asks for height only: the logo takes whatever width the row leaves and stays at
  // least 72 px high.
  logo_->set_custom_minimum_size({0, 72});
  logo_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  logo_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  logo_->hide();
  badge_ = row_->add_child(std::make_unique<gfx::PanelContainer>("TitleTextBadge"));
  badge_->set_style(PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER,
                                       .border = UIStyle::COLOR_MUD_WALL,
                                       .border_width = 3,
                                       .radius = 10,
                                       .margin_x = 20,
                                       .margin_y = 6,
                                       .shadow_size = 4,
                                       .shadow = UIStyle::COLOR_SHADOW,
                                       .shadow_offset = {0, 3}}));
  // Expand claims the spare width, while shrink-centre keeps the board at its own size in the
  // middle of it.
  badge_->set_h_size_flags(gfx::SIZE_EXPAND | gfx::SIZE_SHRINK_CENTER);
  badge_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  badge_label_ = badge_->add_child(std::make_unique<gfx::Label>("", "TitleTextLabel"));
  badge_->hide();
  weather_section_ = row_->add_child(std::make_unique<gfx::HBoxContainer>("WeatherSection"));
  weather_section_->set_separation(8);
  weather_section_->set_alignment(gfx::BoxAlignment::End);
  weather_section_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  weather_section_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  weather_ = KitText::add(weather_section_, TextRole::Body, "", "WeatherLabel");
  weather_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  weather_->set_h_align(gfx::HAlign::Right);
  weather_icon_ = weather_section_->add_child(std::make_unique<gfx::TextureRect>(nullptr, "WeatherIcon"));
  weather_icon_->set_expand(true);
  weather_icon_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  weather_icon_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  weather_icon_->set_custom_minimum_size({54, 54});
  // Shares the icon's place and its 54 px size, so swapping picture for drawing does not shift the
  // row. apply_view shows at most one of the two.
  weather_glyph_ = weather_section_->add_child(std::make_unique<StandInIcon>("", "WeatherDrawing"));
  weather_glyph_->set_custom_minimum_size({54, 54});
  weather_glyph_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  weather_glyph_->hide();
  temperature_ = KitText::add(weather_section_, TextRole::Body, "", "TemperatureLabel");
  temperature_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  temperature_->set_h_align(gfx::HAlign::Right);
  style_back_button();
  shrink_labels();
  // A first view of defaults, so the header never shows empty before its host's.
  apply_view(Value::object());
}

void LocalBackHeader::_on_ready() {
  style_back_button();
  shrink_labels();
}

// Missing keys fall back to the defaults, not to the previous view, so a host must pass the full
// set of values each time.
void LocalBackHeader::apply_view(const Value& data) {
  day_->set_text(text_of(data, "day_text", "title", DEFAULT_DAY_TEXT));
  const std::string weather = text_of(data, "weather_detail", "weather_text", DEFAULT_WEATHER_TEXT);
  weather_->set_text(weather);
  temperature_->set_text(text_of(data, "temperature_text", "", DEFAULT_TEMPERATURE));
  back_->set_text(text_of(data, "back_label", "back_text", DEFAULT_BACK_LABEL));

  const std::string title = get_string(data, "title_text");
  const std::string logo_path = get_string(data, "title_logo");
  // The logo is loaded only when there is no title text. From here exactly one of badge, logo and
  // day is visible: a title gives the badge, a loaded logo comes next, and a logo path that yields
  // no texture falls back to the day.
  gfx::TextureRef logo = title.empty() && !logo_path.empty() ? UIStyle::load_texture(logo_path) : nullptr;
  badge_label_->set_text(title);
  badge_->set_visible(!title.empty());
  logo_->set_texture(logo);
  logo_->set_visible(logo != nullptr);
  day_->set_visible(title.empty() && logo == nullptr);

  // Three cases: a missing key uses the default picture, an empty path shows neither picture nor
  // drawing, and a path without a texture shows the drawing.
  const std::string icon_path = text_of(data, "weather_icon", "", DEFAULT_WEATHER_ICON);
  gfx::TextureRef icon = icon_path.empty() ? nullptr : UIStyle::load_texture(icon_path);
  weather_icon_->set_texture(icon);
  weather_icon_->set_visible(icon != nullptr);
  // Without the weather's picture, the kit's drawn sign of the weather its words name.
  weather_glyph_->set_key(StandInIcons::weather_key(weather.empty() ? std::string("晴") : weather));
  weather_glyph_->set_visible(icon == nullptr && !icon_path.empty());

  day_->set_font(UIStyle::sans_bold_font(), 34);
  day_->set_color(UIStyle::COLOR_INK);
  weather_->set_font(UIStyle::serif_regular_font(), 18);
  weather_->set_color(UIStyle::COLOR_INK);
  temperature_->set_font(UIStyle::sans_bold_font(), 22);
  temperature_->set_color(UIStyle::COLOR_FAMINE_RED);
  badge_label_->set_font(UIStyle::brush_title_font(), 38);
  badge_label_->set_color(UIStyle::COLOR_INK);
  style_back_button();
  // Must follow the icon, drawing and temperature updates above, since it reads all three.
  fit_bare_tag();
}

// Sets fixed values only, so running it again from the constructor, at ready and on each view
// changes nothing further.
void LocalBackHeader::style_back_button() {
  back_->set_custom_minimum_size({208, 92});
  back_->set_h_size_flags(gfx::SIZE_SHRINK_BEGIN);
  back_->set_font(UIStyle::sans_bold_font(), 30);
  using gfx::ButtonState;
  const struct {
    ButtonState state;
    const char* name;
  } states[] = {{ButtonState::Normal, "normal"},
                {ButtonState::Hover, "hover"},
                {ButtonState::Pressed, "pressed"},
                {ButtonState::Disabled, "disabled"}};
  for (const auto& s : states) {
    back_->set_style(s.state, UIStyle::back_button_style(s.name));
    back_->set_font_color(s.state, UIStyle::COLOR_INK);
  }
  // Focus has its own setter because it is not one of the button states in the table.
  back_->set_focus_style(UIStyle::back_button_style("focus"));
}

// The order matters: shrinkable turns clipping on without conditions, then fit_day and
// fit_bare_tag turn it off again where the text should read whole.
void LocalBackHeader::shrink_labels() {
  shrinkable(day_);
  fit_day();
  shrinkable(weather_);
  shrinkable(temperature_);
  fit_bare_tag();
}

void LocalBackHeader::fit_bare_tag() {
  // A bare tag (no weather picture, no temperature) takes its own width only,
  // so the day beside it reads whole on a narrow screen.
  if (weather_section_ == nullptr || weather_ == nullptr) return;
  // A view gets here by passing both weather_icon and temperature_text as "". Leaving either key
  // out brings in its default, and the section then counts as full.
  const bool bare =
      !weather_icon_->is_visible() && !weather_glyph_->is_visible() && temperature_->text().empty();
  weather_section_->set_h_size_flags(bare ? gfx::SIZE_FILL : gfx::SIZE_EXPAND_FILL);
  // Clipping goes off together with the expansion: a clipped label that no longer expands could be
  // squeezed to its 1 px minimum.
  weather_->set_clip_text(!bare);
  weather_->set_ellipsis(!bare);
  weather_->set_h_size_flags(bare ? gfx::SIZE_FILL : gfx::SIZE_EXPAND_FILL);
}

// A header narrower than NARROW_WIDTH wraps a long day onto a second line
// rather than cutting it short: the date is what the band is for.
void LocalBackHeader::fit_day() {
  if (day_ == nullptr) return;
  // A width of 1 or less is taken as not laid out yet and treated as wide. At 600 the day wraps;
  // at 620 it stays on one line with an ellipsis.
  const bool narrow = size().x > 1 && size().x < NARROW_WIDTH;
  day_->set_autowrap(narrow);
  day_->set_clip_text(!narrow);
  day_->set_ellipsis(!narrow);
}

void LocalBackHeader::configure_for_width(float available_width) {
  shrink_labels();
  // Zero or a negative width counts as unknown and gets the wide layout. This test uses the
  // argument, whereas the wrapping of the day follows the header's actual size.
  const bool narrow = available_width > 0 && available_width < NARROW_WIDTH;
  if (row_) row_->set_separation(narrow ? 8.f : 16.f);
  if (back_) back_->set_custom_minimum_size({208, 92});
  const float icon = narrow ? 40.f : 54.f;
  if (weather_icon_) weather_icon_->set_custom_minimum_size({icon, icon});
  if (weather_glyph_) weather_glyph_->set_custom_minimum_size({icon, icon});
  if (weather_section_) weather_section_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // Has to come after the section is set to expand just above, or a bare tag would be left holding
  // half-empty space beside the day.
  fit_bare_tag();
}

}  // namespace tv::ui
