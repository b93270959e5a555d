/*
 * Builds the badge's parts once in the constructor and fills them from a row of data. setup stores
 * the row and apply reads it into the parts, either at once or on entering the tree; a press then
 * sends the same row back through node_selected. The drawn glyph and the badge picture share one
 * place, and the glyph shows until a picture has loaded.
 */
#include "ui/components/defence/DefenseNodeButton.h"

#include "engine/core/Text.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;

// An empty name falls back to a fixed character, so the disc is not left blank.
std::string first_char(const std::string& text) {
  const std::string cut = text_cut(text, 1, "");
  return cut.empty() ? std::string("防") : cut;
}

gfx::StyleBox banner_style() {
  return PaperPanel::margined(
      PaperPanel::picture_or(std::string(DefenseNodeButton::ART_DIR) + "031_panel_small_2.png", 12, 6, 0,
                             PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 0)),
      8, 4);
}

}  // namespace

// Any state other than "active" and "locked" gets the plain dark frame. A row with no state at all
// is read as "active" in apply and so gets the gold one.
std::string DefenseNodeButton::frame_image_for(std::string_view state) {
  const std::string dir = ART_DIR;
  if (state == "active") return dir + "025_icon_frame_gold_1.png";
  if (state == "locked") return dir + "026_icon_frame_dark_2.png";
  return dir + "024_icon_frame_dark_1.png";
}

DefenseNodeButton::DefenseNodeButton() : Control("DefenseNodeButton") {
  set_custom_minimum_size({140, 148});
  set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  set_mouse_filter(gfx::MouseFilter::Stop);
  build();
}

// A fixed size, so neither a long name nor a large picture can change the badge's place in its
// container.
gfx::Vec2 DefenseNodeButton::get_minimum_size() const { return {140, 148}; }

void DefenseNodeButton::build() {
  auto ignore = [](gfx::Control* c) { c->set_mouse_filter(gfx::MouseFilter::Ignore); };
  frame_ = add_child(std::make_unique<gfx::TextureRect>(nullptr, "Frame"));
  frame_->set_full_rect();
  frame_->set_expand(true);
  ignore(frame_);
  // The drawn stand-in of the badge: the work's first character on a disc.
  glyph_ = add_child(std::make_unique<GlyphDisc>("防", "BadgeGlyph"));
  glyph_->set_anchor(gfx::Side::Left, 0.5f);
  glyph_->set_anchor(gfx::Side::Right, 0.5f);
  glyph_->set_offset(gfx::Side::Left, -42);
  glyph_->set_offset(gfx::Side::Right, 42);
  glyph_->set_offset(gfx::Side::Top, 8);
  glyph_->set_offset(gfx::Side::Bottom, 92);
  glyph_->set_font(UIStyle::brush_title_font(), 40);
  glyph_->set_disc_color(UIStyle::COLOR_OLD_WOOD);
  glyph_->set_color(UIStyle::COLOR_GRAIN_GOLD);
  ignore(glyph_);
  // Same 84 x 84 px rect as the glyph (-42 to 42 across, 8 to 92 down), so the picture takes
  // exactly the place of the disc it replaces.
  badge_ = add_child(std::make_unique<gfx::TextureRect>(nullptr, "Badge"));
  badge_->set_anchor(gfx::Side::Left, 0.5f);
  badge_->set_anchor(gfx::Side::Right, 0.5f);
  badge_->set_offset(gfx::Side::Left, -42);
  badge_->set_offset(gfx::Side::Right, 42);
  badge_->set_offset(gfx::Side::Top, 8);
  badge_->set_offset(gfx::Side::Bottom, 92);
  badge_->set_expand(true);
  ignore(badge_);

  banner_ = add_child(std::make_unique<gfx::PanelContainer>("Banner"));
  banner_->set_anchors_preset(gfx::LayoutPreset::BottomWide);
  // At the minimum height of 148 the banner starts at 148 - 56 = 92, right where the badge ends.
  banner_->set_offset(gfx::Side::Top, -56);
  banner_->set_style(banner_style());
  ignore(banner_);
  auto* column = banner_->add_child(std::make_unique<gfx::VBoxContainer>("BannerColumn"));
  column->set_separation(0);
  ignore(column);
  name_ = column->add_child(std::make_unique<gfx::Label>("", "NameLabel"));
  level_ = column->add_child(std::make_unique<gfx::Label>("", "LevelLabel"));
  for (gfx::Label* l : {name_, level_}) {
    l->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
    l->set_h_align(gfx::HAlign::Center);
    // Long texts are cut with an ellipsis to stay inside the banner.
    l->set_ellipsis(true);
    l->set_clip_text(true);
    ignore(l);
  }
  built_ = true;
}

// A value that is not an object becomes an empty one, so apply and the listeners of node_selected
// can count on an object. Outside the tree the row is only stored; _enter_tree applies it later.
void DefenseNodeButton::setup(const Value& row) {
  row_ = row.is_object() ? row : Value::object();
  if (is_inside_tree()) apply();
}

void DefenseNodeButton::_enter_tree() { apply(); }

// Runs after each setup in the tree and on each entry into it, so it must stay repeatable: it only
// sets properties and adds no nodes.
void DefenseNodeButton::apply() {
  const std::string name = R::text(row_, "name");
  const std::string state = R::text(row_, "state", "active");
  name_->set_text(name);
  level_->set_text(R::text(row_, "level"));
  glyph_->set_text(first_char(name));
  const std::string badge = R::text(row_, "badge");
  if (!badge.empty())
    if (gfx::TextureRef tex = UIStyle::load_texture(badge)) {
      // The glyph is hidden only once a texture has really loaded; a path that fails to load
      // leaves the disc in view.
      badge_->set_texture(tex);
      glyph_->hide();
    }
  if (gfx::TextureRef frame = UIStyle::load_texture(frame_image_for(state))) frame_->set_texture(frame);
  const bool locked = state == "locked";
  const gfx::Color tint = locked ? UIStyle::COLOR_DEFENCE_LOCKED_TINT : UIStyle::COLOR_PEOPLE_WHITE;
  // Both get the tint, so a locked work looks locked whether its picture or its glyph is showing.
  badge_->set_modulate(tint);
  glyph_->set_modulate(tint);
  name_->set_color(locked ? UIStyle::COLOR_DISABLED : UIStyle::COLOR_INK);
  level_->set_color(locked ? UIStyle::COLOR_DISABLED : UIStyle::COLOR_MUD_WALL);
  set_tooltip_text(locked ? std::string(LOCKED_TIP) : fmt("点击把%s写入今夜防线", name));
}

void DefenseNodeButton::_gui_input(const gfx::InputEvent& e) {
  if (!e.is_pointer_press()) return;
  accept_event();
  // Listeners get a reference to the stored row, so one that needs it after the call must take a
  // copy.
  node_selected.emit(row_);
}

}  // namespace tv::ui
