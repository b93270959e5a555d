#include "ui/components/xinhuo/XinhuoLibraryItemCard.h"

#include "engine/core/Text.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/ItemIconBox.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// The drawn icon of an entry, from its key ("paid:glass_pane", "starter:starter_suihua_bottle"): the item it
// gives, or the silver and the knowledge the rare exchanges give.
std::string stand_in_of(const std::string& key, const std::string& icon) {
  // The part after the first colon is the item's id: "paid:glass_pane" gives "glass_pane". A key
  // without a colon is taken whole.
  std::string id = key.substr(key.find(':') == std::string::npos ? 0 : key.find(':') + 1);
  // 8 is the length of "starter_", so "starter:starter_suihua_bottle" ends as "suihua_bottle". The
  // two rare tests below look at the whole key instead, prefix included.
  if (starts_with(id, "starter_")) id = id.substr(8);
  if (starts_with(key, "rare_silver")) return StandInIcons::key("thing", "silver_ingot");
  if (starts_with(key, "rare_knowledge")) return StandInIcons::key("thing", "knowledge_seal");
  return StandInIcons::item_key(id, icon);
}

// A locked entry's picture sinks into the grey-brown of the unopened shelf.
constexpr gfx::Color LOCKED_TINT = UIStyle::COLOR_XINHUO_LOCKED_TINT;

// A tone not listed here, the empty one included, gets the OTHER colour instead of failing.
gfx::Color tone_color(const std::string& tone) {
  if (tone == "available") return UIStyle::COLOR_XINHUO_STATUS_AVAILABLE;
  if (tone == "owned") return UIStyle::COLOR_XINHUO_STATUS_OWNED;
  if (tone == "short") return UIStyle::COLOR_XINHUO_STATUS_SHORT;
  if (tone == "locked") return UIStyle::COLOR_OLD_WOOD;
  if (tone == "selected") return UIStyle::COLOR_INK;
  return UIStyle::COLOR_XINHUO_STATUS_OTHER;
}

// The card's frame: a gold, thicker border when chosen; a pressed card's paper darkens.
gfx::StyleBox card_frame(bool selected, bool pressed) {
  // The border colour and the paper both follow the choice: gold on a paper lightened by 0.25, or
  // mud-wall on the plain card paper.
  const gfx::StyleBoxFlat paper =
      selected ? PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD,
                                       UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.25f), 0)
               : PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 0);
  // Only the chosen frame asks for a width, 6; the other passes none. The negative lighten is what
  // darkens the pressed paper.
  return PaperPanel::reshaped(paper, {.border_width = selected ? std::optional<float>(6.f) : std::nullopt,
                                      .radius = 18.f,
                                      .lighten = pressed ? -0.08f : 0.f});
}

}  // namespace

XinhuoLibraryItemCard::XinhuoLibraryItemCard() : gfx::Button("", "XinhuoLibraryItemCard") {
  set_custom_minimum_size({0, CARD_HEIGHT});
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  set_focus_mode(gfx::FocusMode::None);
  set_long_press_time(HOLD_TIME);
  // The key is empty until the first setup, so a tap before that reports nothing.
  pressed.connect(this, [this] {
    if (!key_.empty()) card_selected.emit(key_);
  });

  auto* margin = make_child<gfx::MarginContainer>("Margin");
  margin->set_full_rect();
  // Narrow sides leave a line room for eight characters, so a fifteen-character condition reads in two.
  margin->set_margin_all(14);
  // Set after the all-round 14, which would otherwise overwrite them; top and bottom keep the 14.
  margin->set_margin(gfx::Side::Left, 8);
  margin->set_margin(gfx::Side::Right, 8);
  // The layout boxes and the cost parts ignore the pointer so that a press on them counts as a
  // press on the card.
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* column = margin->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(6);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  name_ = KitText::add(column, TextRole::Tag, "", "Name")->sized(NAME_SIZE)->aligned(gfx::HAlign::Center);
  name_->set_max_lines(1);
  name_->set_ellipsis(true);
  name_->set_clip_text(true);
  // The width is known only after layout and changes with the grid, so the fit is measured again
  // at each resize.
  name_->resized.connect(this, [this] { fit_name(); });

  icon_ = column->add_child(std::make_unique<ItemIconBox>(
      gfx::Vec2{0, 96}, ItemIconLook{52, UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_OLD_WOOD}));

  auto* cost_row = column->make_child<gfx::HBoxContainer>("CostRow");
  cost_row->set_alignment(gfx::BoxAlignment::Center);
  cost_row->set_separation(8);
  cost_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The flame mark beside the cost: a drawn flame of the fire seed.
  auto* flame = cost_row->make_child<StandInIcon>(StandInIcons::key("thing", "flame"), "Flame");
  flame->set_custom_minimum_size({40, 40});
  cost_ = cost_row->make_child<gfx::Label>("0", "Cost");
  cost_->set_font(UIStyle::sans_bold_font(), 30);
  cost_->set_color(UIStyle::COLOR_FAMINE_RED);
  cost_->set_mouse_filter(gfx::MouseFilter::Ignore);

  effect_ = KitText::add(column, TextRole::Body, "", "Effect")->aligned(gfx::HAlign::Center);
  effect_->set_color(UIStyle::COLOR_INK);
  effect_->set_autowrap(true);
  effect_->set_max_lines(3);
  effect_->set_ellipsis(true);
  effect_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  status_ = KitText::add(column, TextRole::Tag, "", "Status")->aligned(gfx::HAlign::Center);
  status_->set_autowrap(true);
  status_->set_max_lines(2);
  status_->set_ellipsis(true);
  // Gives the card a frame before its first setup.
  restyle(false);
}

void XinhuoLibraryItemCard::setup(const Value& card) {
  key_ = get_string(card, "key");
  locked_ = get_bool(card, "locked");
  name_->set_text(get_string(card, "name"));
  // A new text in a box of the same width brings no resize, so the fit is asked for here too.
  fit_name();
  icon_->set_glyph(get_string(card, "glyph", "火"));
  icon_->set_stand_in(stand_in_of(key_, get_string(card, "icon")));
  cost_->set_text(std::to_string(get_int(card, "cost", 0)));
  effect_->set_text(get_string(card, "effect"));
  status_->set_text(get_string(card, "status_text"));
  status_->set_color(tone_color(get_string(card, "tone")));
  const std::string path = get_string(card, "icon");
  // The loaded picture is dropped only when the path changes. A setup that merely moves the
  // selection keeps it, and XinhuoLibraryPopup::select_entry relies on that: it calls setup
  // without apply_icon.
  if (path != icon_path_) {
    icon_path_ = path;
    icon_->set_picture(nullptr);
  }
  // White is set explicitly, so a reused card loses the locked tint once its entry is unlocked.
  icon_->set_tint(locked_ ? LOCKED_TINT : gfx::Color{1, 1, 1, 1});
  set_tooltip_text(get_string(card, "name"));
  restyle(get_bool(card, "selected"));
}

void XinhuoLibraryItemCard::apply_icon(const std::string& path, gfx::TextureRef texture) {
  if (path != icon_path_ || texture == nullptr) return;
  icon_->set_picture(std::move(texture));
}

// Starts from the full size each time, so a card that has grown wider, or got a shorter name,
// returns to 30 instead of staying at the floor.
void XinhuoLibraryItemCard::fit_name() {
  // A narrow phone's third of the grid is a glyph short of a five-character name: the name steps
  // down to the readable floor before it is cut.
  name_->set_font_size(NAME_SIZE);
  // Before the first layout the width is 0 and there is nothing to measure; the name then keeps 30
  // until the resize brings it back here.
  if (name_->size().x > 0 && name_->text_layout().truncated())
    name_->set_font_size(UIStyle::FONT_MIN_READABLE);
}

void XinhuoLibraryItemCard::restyle(bool selected) {
  ButtonLook::uniform(card_frame(selected, false)).pressed(card_frame(selected, true)).apply(this);
}

}  // namespace tv::ui
