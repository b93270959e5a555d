/*
 * Stacks a picture, a drawing and a lettered disc at full size in one control and shows at most
 * one of them after each set_icon(). The choice falls through in that order, and the drawing's key
 * carries the result from one step to the next.
 */
#include "ui/components/workshop/WorkshopIcon.h"

#include "engine/core/Text.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

WorkshopIcon::WorkshopIcon(std::string name) : gfx::Control(std::move(name)) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* picture = make_child<gfx::TextureRect>(nullptr, "Picture");
  picture->set_full_rect();
  picture->set_expand(true);
  picture->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  picture->set_mouse_filter(gfx::MouseFilter::Ignore);
  picture->hide();
  picture_ = picture;
  drawing_ = make_child<StandInIcon>("", "Drawing");
  drawing_->set_full_rect();
  drawing_->hide();
  glyph_ = make_child<GlyphDisc>("", "Glyph");
  glyph_->set_full_rect();
  glyph_->set_font(UIStyle::brush_title_font(), 40);
  glyph_->set_color(UIStyle::COLOR_CARD_PAPER);
  glyph_->set_disc_color(UIStyle::COLOR_MUD_WALL);
  glyph_->set_mouse_filter(gfx::MouseFilter::Ignore);
}

void WorkshopIcon::set_icon(const std::string& path, const std::string& label, const std::string& key) {
  gfx::TextureRef tex = path.empty() ? nullptr : UIStyle::load_texture(path);
  // picture_ is declared as a plain Control; the cast holds because only the constructor sets it,
  // to a TextureRect.
  static_cast<gfx::TextureRect*>(picture_)->set_texture(tex);
  picture_->set_visible(tex != nullptr);
  // A loaded picture clears the key, which hides the drawing below and also wipes a key left by an
  // earlier call.
  drawing_->set_key(tex != nullptr ? std::string() : key.empty() ? StandInIcons::key_for_picture(path) : key);
  drawing_->set_visible(!drawing_->key().empty());
  const std::string first = text_cut(label, 1, "");
  glyph_->set_text(first);
  // An empty label leaves the disc hidden too, so the control then shows nothing.
  glyph_->set_visible(tex == nullptr && drawing_->key().empty() && !first.empty());
}

// The tint sits on the icon itself, so it lasts through later set_icon() calls whichever child
// they show.
void WorkshopIcon::set_dimmed(bool dimmed, gfx::Color tint) {
  set_modulate(dimmed ? tint : UIStyle::COLOR_NO_TINT);
}

void WorkshopIcon::set_disc_color(gfx::Color c) { glyph_->set_disc_color(c); }

void WorkshopIcon::set_glyph_size(int size) { glyph_->set_font(UIStyle::brush_title_font(), size); }

bool WorkshopIcon::shows_picture() const { return picture_->is_visible(); }
bool WorkshopIcon::shows_drawing() const { return drawing_->is_visible(); }

}  // namespace tv::ui
