/*
 * Keeps three children stacked in one box, a disc, a drawing and a picture, and shows one at most.
 * The setters store their value in the child concerned and then call refresh, which works out
 * visibility again from what the children hold. A value set while another child is on show is
 * therefore kept and appears once the preferred ones are cleared.
 */
#include "ui/components/common/ItemIconBox.h"

#include "engine/gfx/TextureRect.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

ItemIconBox::ItemIconBox(gfx::Vec2 min_size, const ItemIconLook& look, std::string name)
    : gfx::Control(std::move(name)) {
  set_custom_minimum_size(min_size);
  set_mouse_filter(gfx::MouseFilter::Ignore);
  // A square as tall as the box, so a wide box keeps a round disc in its middle.
  const float half = min_size.y / 2;
  // With both side anchors at the middle, the offsets alone set the width: a minimum height of 64
  // gives -32 and +32, a width of 64 however wide the box is. The drawing below is placed the same
  // way.
  glyph_ = make_child<GlyphDisc>("", "IconGlyph");
  glyph_->set_anchor(gfx::Side::Left, 0.5f);
  glyph_->set_anchor(gfx::Side::Right, 0.5f);
  glyph_->set_anchor(gfx::Side::Bottom, 1.f);
  glyph_->set_offset(gfx::Side::Left, -half);
  glyph_->set_offset(gfx::Side::Right, half);
  glyph_->set_font(UIStyle::brush_title_font(), look.glyph_size);
  glyph_->set_color(look.ink);
  glyph_->set_disc_color(look.disc);
  // All three children start hidden because the constructor does not call refresh; the first
  // setter that does decides what appears.
  glyph_->hide();
  drawing_ = make_child<StandInIcon>("", "IconDrawing");
  drawing_->set_anchor(gfx::Side::Left, 0.5f);
  drawing_->set_anchor(gfx::Side::Right, 0.5f);
  drawing_->set_anchor(gfx::Side::Bottom, 1.f);
  drawing_->set_offset(gfx::Side::Left, -half);
  drawing_->set_offset(gfx::Side::Right, half);
  drawing_->hide();
  picture_ = make_child<gfx::TextureRect>(nullptr, "Icon");
  picture_->set_full_rect();
  picture_->set_expand(true);
  picture_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  picture_->set_mouse_filter(gfx::MouseFilter::Ignore);
  picture_->hide();
}

void ItemIconBox::show_item(gfx::TextureRef picture, const std::string& glyph) {
  picture_->set_texture(std::move(picture));
  glyph_->set_text(glyph);
  refresh();
}

void ItemIconBox::set_picture(gfx::TextureRef picture) {
  picture_->set_texture(std::move(picture));
  refresh();
}

void ItemIconBox::set_glyph(const std::string& glyph) {
  glyph_->set_text(glyph);
  refresh();
}

void ItemIconBox::set_stand_in(std::string key) {
  drawing_->set_key(std::move(key));
  refresh();
}

// Hidden children are tinted too, so the tint still holds when refresh switches to another one.
void ItemIconBox::set_tint(gfx::Color tint) {
  picture_->set_modulate(tint);
  drawing_->set_modulate(tint);
  glyph_->set_modulate(tint);
}

bool ItemIconBox::shows_picture() const { return picture_->is_visible(); }
bool ItemIconBox::shows_drawing() const { return drawing_->is_visible(); }

// Has to run after any change of texture, key or character. With no texture, a key and the
// character "米", the drawing shows; clearing the key brings up the disc, and setting a texture
// hides both.
void ItemIconBox::refresh() {
  const bool has_picture = picture_->texture() != nullptr;
  // A non-empty key is enough to choose the drawing over the disc; the key itself is not looked up
  // here.
  const bool drawn = !has_picture && !drawing_->key().empty();
  picture_->set_visible(has_picture);
  drawing_->set_visible(drawn);
  glyph_->set_visible(!has_picture && !drawn && !glyph_->text().empty());
}

}  // namespace tv::ui
