/*
 * Builds the whole status panel once, in its wide form, and then only rewrites and rearranges the
 * same nodes. apply_view() turns the view's values into texts, pictures and colours, while
 * set_narrow() moves existing nodes between rows, so the member pointers stay good in both
 * layouts. The two meet in show_date(), which lays out the stored day and remaining time according
 * to narrow_; either may therefore run first. Presses on the two buttons and on the food and water
 * labels leave as signals without touching the panel's state.
 */
#include "ui/components/world_hub/PersistentWorldHUD.h"

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;

// A present text as it is; another kind of value in its text form; absent: the default.
std::string shown(const Value& data, std::string_view key, const std::string& def) {
  // Null counts as absent, but an empty string is a present text and comes back empty instead of
  // as the default. That is how a view can blank a text, as apply_view() relies on for the
  // weather.
  const Value* v = find(data, key);
  if (v == nullptr || v->is_null()) return def;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return number_text(*v);
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  // Arrays and objects are shown as JSON text, so a value of an unexpected kind still yields
  // something to display.
  return compact_json(*v);
}

// The HUD's buttons: a faint dark pill (a tab's top corners round), its gold line brighter when touched.
gfx::StyleBoxFlat hud_button_box(bool strong, bool tab) {
  // The strong form doubles the border from 1 to 2 and raises its opacity from 0.36 to 0.78; the
  // fill stays the same. Only a tab passes its own four corner values, a plain button leaves them
  // unset and uses the radius.
  return PaperPanel::board({.fill = tab ? UIStyle::COLOR_HUD_TAB : UIStyle::COLOR_HUD_BUTTON,
                            .border = UIStyle::COLOR_GRAIN_GOLD.with_alpha(strong ? 0.78f : 0.36f),
                            .border_width = strong ? 2.f : 1.f,
                            .radius = 64,
                            .corners = tab ? std::optional(std::array<float, 4>{26, 26, 8, 8}) : std::nullopt,
                            .margin = 0});
}

void style_hud_button(gfx::Button* b, bool tab) {
  // Hover and press share the strong box, so a touch that never hovers gets the same highlight as
  // a mouse.
  ButtonLook::uniform(hud_button_box(false, tab))
      .hover(hud_button_box(true, tab))
      .pressed(hud_button_box(true, tab))
      .apply(b);
}

}  // namespace

PersistentWorldHUD::PersistentWorldHUD(std::string name) : KitWidget(std::move(name)) {
  set_style(PaperPanel::board({.fill = UIStyle::COLOR_HUD_BAR,
                               .border = UIStyle::COLOR_STORY_BORDER.with_alpha(0.8f),
                               .border_width = 2,
                               .radius = 26,
                               .margin = 0}));
  // The panel and its layout containers all ignore the pointer, which leaves presses to the
  // buttons and to the labels given a filter of their own. A container added here needs the same
  // setting to keep to this.
  set_mouse_filter(gfx::MouseFilter::Ignore);

  auto* margin = make_child<gfx::MarginContainer>("Margin");
  margin->set_margin(gfx::Side::Left, 18);
  margin->set_margin(gfx::Side::Right, 18);
  margin->set_margin(gfx::Side::Top, 14);
  margin->set_margin(gfx::Side::Bottom, 14);
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* vbox = margin->make_child<gfx::VBoxContainer>("VBox");
  vbox_ = vbox;
  vbox->set_separation(10);
  vbox->set_mouse_filter(gfx::MouseFilter::Ignore);

  auto* header = vbox->make_child<gfx::HBoxContainer>("HeaderRow");
  header->set_separation(16);
  header->set_mouse_filter(gfx::MouseFilter::Ignore);
  operator_button_ = header->make_child<gfx::Button>("", "OperatorButton");
  operator_button_->set_custom_minimum_size({116, 116});
  operator_button_->set_clip_contents(true);
  operator_button_->set_meta("ui_sound", "silent");
  style_hud_button(operator_button_, false);
  operator_button_->pressed.connect(this, [this] { operator_switch_requested.emit(); });
  avatar_ = operator_button_->make_child<HubIcon>("OperatorAvatar", "翎");
  avatar_->set_full_rect(7);

  auto* who = header->make_child<gfx::VBoxContainer>("OperatorColumn");
  who->set_separation(2);
  who->set_alignment(gfx::BoxAlignment::Center);
  who->set_mouse_filter(gfx::MouseFilter::Ignore);
  name_ = KitText::add(who, TextRole::Heading, "", "OperatorNameLabel")
              ->tinted(UIStyle::COLOR_STORY_GOLD)
              ->outlined(3, UIStyle::COLOR_INK.with_alpha(0.85f));
  hint_ = KitText::add(who, TextRole::Body, "", "OperatorHintLabel")
              ->sized(20)
              ->tinted(UIStyle::COLOR_STORY_MUTED)
              ->outlined(3, UIStyle::COLOR_INK.with_alpha(0.85f));

  auto* when = header->make_child<gfx::VBoxContainer>("DateColumn");
  when->set_separation(4);
  when->set_alignment(gfx::BoxAlignment::Center);
  when->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  when->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Kept because set_narrow() takes the weather row out of this column and has to put it back
  // here.
  date_column_ = when;
  date_ = KitText::add(when, TextRole::Tag, "", "DateLabel")
              ->tinted(UIStyle::COLOR_STORY_TEXT)
              ->outlined(3, UIStyle::COLOR_INK.with_alpha(0.85f));
  date_->set_autowrap(true);
  remaining_ = KitText::add(when, TextRole::Tag, "", "RemainingLabel")
                   ->sized(24)
                   ->tinted(UIStyle::COLOR_STORY_TEXT)
                   ->outlined(3, UIStyle::COLOR_INK.with_alpha(0.85f));
  auto* weather_row = when->make_child<gfx::HBoxContainer>("WeatherRow");
  weather_row->set_separation(8);
  weather_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  weather_row_ = weather_row;
  weather_icon_ = weather_row->make_child<HubIcon>("WeatherIcon", "天");
  weather_icon_->set_custom_minimum_size({40, 40});
  weather_icon_->set_disc_color(UIStyle::COLOR_STATUS_WARNING);
  weather_ = KitText::add(weather_row, TextRole::Heading, "", "WeatherLabel")
                 ->sized(UIStyle::FONT_BODY)
                 ->tinted(UIStyle::COLOR_GRAIN_GOLD)
                 ->outlined(3, UIStyle::COLOR_INK.with_alpha(0.85f));

  chronicle_ = header->make_child<gfx::Button>("", "ChronicleButton");
  chronicle_->set_custom_minimum_size({128, 128});
  chronicle_->set_meta("ui_sound", "page");
  chronicle_->set_tooltip_text("烬原纪事");
  style_hud_button(chronicle_, true);
  chronicle_->pressed.connect(this, [this] { chronicle_requested.emit(); });
  auto* chronicle_icon = chronicle_->make_child<HubIcon>("ChronicleIcon", "纪");
  chronicle_icon->set_full_rect(-5);
  chronicle_icon->set_disc_color(UIStyle::COLOR_STAMP_RED);
  chronicle_icon->set_square(true);
  chronicle_icon->set_picture(CHRONICLE_ICON, "纪");
  // Drawn as a plain red seal dot: a glyph would sit on the chronicle's own.
  alert_ = chronicle_->make_child<HubIcon>("ChronicleAlert", "");
  // Anchors are fractions of the button, so the badge scales with it. At 128 by 128 it runs from
  // about 90 to 136 across and from 3 to 44 down, standing out some 8 beyond the right edge.
  alert_->set_anchor(gfx::Side::Left, 0.70f);
  alert_->set_anchor(gfx::Side::Right, 1.06f);
  alert_->set_anchor(gfx::Side::Top, 0.02f);
  alert_->set_anchor(gfx::Side::Bottom, 0.34f);
  alert_->set_disc_color(UIStyle::COLOR_STAMP_RED);
  alert_->set_picture(ALERT_ICON, "");
  alert_->hide();

  auto* figures = vbox->make_child<gfx::HBoxContainer>("FiguresRow");
  figures->set_separation(10);
  figures->set_mouse_filter(gfx::MouseFilter::Ignore);
  figures_ = figures;
  // The order of these calls is the wide layout's order, and set_narrow() depends on it: health is
  // slot 2 and silver slot 4 when they return to this row.
  food_ = figure(figures, "FoodIcon", "FoodLabel", FOOD_ICON, "粮");
  water_ = figure(figures, "WaterIcon", "WaterLabel", WATER_ICON, "水");
  health_ = figure(figures, "HealthIcon", "HealthLabel", HEALTH_ICON, "康");
  energy_ = figure(figures, "EnergyIcon", "EnergyLabel", ENERGY_ICON, "力");
  silver_ = figure(figures, "SilverIcon", "SilverLabel", COPPER_ICON, "文");
  auto* figures2 = vbox->make_child<gfx::HBoxContainer>("FiguresRow2");
  figures2->set_separation(10);
  figures2->set_mouse_filter(gfx::MouseFilter::Ignore);
  figures2->hide();
  figures2_ = figures2;
  // Made after the five figures so that it ends the row. It is hidden itself, whereas its twin in
  // the second row is hidden through that row.
  corner_ = figures->make_child<gfx::Control>("ShortcutCorner");
  corner_->set_mouse_filter(gfx::MouseFilter::Ignore);
  corner_->hide();
  corner2_ = figures2->make_child<gfx::Control>("ShortcutCorner2");
  corner2_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // figure() hands back only the label, so the icon that apply_view() may change is looked up by
  // its node name. A failed lookup or cast leaves null, which apply_view() checks.
  silver_icon_ = dynamic_cast<HubIcon*>(figures->find_child("SilverIcon", true));
  food_->set_tooltip_text(FOOD_TOOLTIP);
  water_->set_tooltip_text(WATER_TOOLTIP);
  make_pressable(food_, food_ledger_requested);
  make_pressable(water_, water_ledger_requested);
}

// Makes one icon and label pair inside a slot of its own and returns the label. The label must
// stay a direct child of the slot, because set_narrow() reaches the slot through the label's
// parent. Each slot expands, so the figures share the row's width.
gfx::Label* PersistentWorldHUD::figure(gfx::HBoxContainer* row, const char* icon_node, const char* label_node,
                                       const char* icon, const char* glyph) {
  auto* slot = row->make_child<gfx::HBoxContainer>(std::string(label_node) + "Slot");
  slot->set_separation(6);
  slot->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  slot->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* pic = slot->make_child<HubIcon>(icon_node, glyph);
  pic->set_custom_minimum_size({44, 44});
  pic->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  pic->set_picture(icon, glyph);
  auto* label = KitText::add(slot, TextRole::Tag, "", label_node)
                    ->sized(24)
                    ->tinted(UIStyle::COLOR_STORY_TEXT)
                    ->outlined(3, UIStyle::COLOR_INK.with_alpha(0.85f));
  // Most figures are two lines, a caption over its value, and the negative spacing draws them
  // together.
  label->set_line_spacing(-4);
  return label;
}

// Turns a plain label into a link: it stops the pointer, and a press emits the given signal. The
// handler keeps a reference to that signal, not a copy, so the signal must last as long as the
// connection; the constructor passes the HUD's own members. The glow is a modulate, which leaves
// the label's text colour alone.
void PersistentWorldHUD::make_pressable(gfx::Label* label, Signal<>& request) {
  label->set_mouse_filter(gfx::MouseFilter::Stop);
  label->set_default_cursor_shape(gfx::CursorShape::PointingHand);
  label->gui_input.connect(this, [&request](const gfx::InputEvent& e) {
    if (e.is_pointer_press()) request.emit();
  });
  label->mouse_entered.connect(this, [label] { label->set_modulate(UIStyle::COLOR_HUD_LINK_GLOW); });
  label->mouse_exited.connect(this, [label] { label->set_modulate(UIStyle::COLOR_NO_TINT); });
}

void PersistentWorldHUD::_on_ready() { show_date(); }

// Moves a node to a place under a parent without destroying it: ownership passes from the old
// parent to the new one, so raw pointers to the node remain valid. Under the same parent it only
// reorders. A node with no parent is left alone, since there is no owner to take it from.
void PersistentWorldHUD::move_to(gfx::Control* node, gfx::Control* parent, int index) {
  if (node == nullptr || parent == nullptr) return;
  if (node->get_parent() != parent) {
    Node* from = node->get_parent();
    if (from == nullptr) return;
    std::unique_ptr<Node> moved = from->remove_child(node);
    if (moved == nullptr) return;
    parent->add_child_node(std::move(moved));
  }
  // The count is taken after the node has been added, so a negative index means the last place:
  // with 4 children, index 3.
  parent->move_child(node, index < 0 ? int(parent->get_child_count()) - 1 : index);
}

void PersistentWorldHUD::set_narrow(bool narrow, float corner) {
  // Done before the early return below, so that a new corner width takes effect even when the
  // layout itself does not change. A width of 0 hides the corner on a narrow panel too.
  for (gfx::Control* c : {corner_, corner2_}) {
    c->set_custom_minimum_size({narrow ? corner : 0.f, 0});
    c->set_visible(narrow && corner > 0);
  }
  if (narrow == narrow_) return;
  // Set before show_date() at the end, which reads it to choose between one line and two.
  narrow_ = narrow;
  operator_button_->set_custom_minimum_size(narrow ? gfx::Vec2{96, 96} : gfx::Vec2{116, 116});
  // The weather under the header, across the panel; beside the date on a wide page.
  if (narrow)
    move_to(weather_row_, vbox_, 1);
  else
    move_to(weather_row_, date_column_, -1);
  // Health and money make a second row of figures; on a wide panel all five stand in their order.
  auto slot_of = [](gfx::Label* label) { return dynamic_cast<gfx::Control*>(label->get_parent()); };
  if (narrow) {
    move_to(slot_of(health_), figures2_, 0);
    move_to(slot_of(silver_), figures2_, 1);
  } else {
    // With food, water, energy and the corner left in the row, putting health at 2 gives food,
    // water, health, energy, corner; silver at 4 then lands between energy and the corner, which
    // restores the order the constructor made.
    move_to(slot_of(health_), figures_, 2);
    move_to(slot_of(silver_), figures_, 4);
  }
  // The corner kept for the shortcut stays at each row's end.
  move_to(corner_, figures_, -1);
  move_to(corner2_, figures2_, -1);
  figures2_->set_visible(narrow);
  show_date();
}

// Joins the corners of both figure rows into one area, including the gap between them. With the
// first at (500, 200) and the second at (500, 260), both 90 by 50, the result starts at (500, 200)
// and measures 90 by 110. A hidden first corner gives an empty rectangle.
gfx::Rect2 PersistentWorldHUD::shortcut_corner() const {
  if (!corner_->is_visible()) return {};
  const gfx::Rect2 a = corner_->global_rect();
  const gfx::Rect2 b = corner2_->global_rect();
  return {a.pos, {std::max(a.size.x, b.size.x), b.end().y - a.pos.y}};
}

void PersistentWorldHUD::show_date() {
  // The time left reads on its own line on a narrow page, after the date on a wide one.
  if (narrow_) {
    date_->set_text(day_time_);
    remaining_->set_text(remaining_time_);
    remaining_->set_visible(!remaining_time_.empty());
  } else {
    // The defaults read "第1日 · 午后 · 尚余12时辰" here; the separate label is hidden so that the time
    // left does not appear twice.
    date_->set_text(fmt("%s · %s", day_time_, remaining_time_));
    remaining_->hide();
  }
}

void PersistentWorldHUD::apply_view(const Value& data) {
  const std::string name = shown(data, "operator_name", DEFAULT_OPERATOR);
  name_->set_text(fmt("%s ⇄", name));
  operator_button_->set_tooltip_text(fmt("切换角色：%s", name));
  hint_->set_text("切换角色");
  // The first character of the name goes along as the glyph, so the default name gives "当".
  avatar_->set_picture(shown(data, "operator_avatar", DEFAULT_AVATAR), text_left(name, 1));
  day_time_ = shown(data, "day_time", "第1日 · 午后");
  remaining_time_ = shown(data, "remaining_time", "尚余12时辰");
  show_date();
  // Without a weather text the whole row goes, icon included.
  const std::string weather = shown(data, "weather_text", "");
  weather_->set_text(weather);
  weather_row_->set_visible(!weather.empty());
  const bool sky = weather_icon_->set_picture(shown(data, "weather_icon", SUN_ICON), text_left(weather, 1));
  weather_icon_->set_visible(sky || !weather.empty());
  food_->set_text("粮食\n" + shown(data, "food_text", "0斤"));
  water_->set_text("饮水\n" + shown(data, "water_text", "0升"));
  health_->set_text("健康\n" + shown(data, "health_text", "100/100·安稳"));
  health_->set_tooltip_text(shown(data, "health_tooltip", "肠胃风险0/100"));
  const std::string status = shown(data, "health_status", "positive");
  // Only the three named states change the colour; an unknown state looks like the default
  // "positive".
  health_->set_color(status == "danger" || status == "critical" ? UIStyle::COLOR_STAMP_RED
                     : status == "warning"                      ? UIStyle::COLOR_GRAIN_GOLD
                                                                : UIStyle::COLOR_STORY_TEXT);
  energy_->set_text("体力\n" + shown(data, "energy_text", "0/100"));
  silver_->set_text(shown(data, "silver_text", "0文"));
  // An absent or empty key leaves the present coin picture in place, be it the one figure() set or
  // one from an earlier view.
  const std::string coin = shown(data, "silver_icon", "");
  // The coin, the silver or the gold the purse holds: shipped, or drawn by the kit.
  if (!coin.empty() && silver_icon_ != nullptr) silver_icon_->set_picture(coin, "文");
  alert_->set_visible(get_bool(data, "chronicle_alert"));
  // The faces of both buttons are drawn by their HubIcon children, so the buttons' own text and
  // icon are kept empty.
  for (gfx::Button* b : {operator_button_, chronicle_}) {
    b->set_text("");
    b->set_icon(nullptr);
  }
}

}  // namespace tv::ui
