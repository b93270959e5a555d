/*
 * Keeps a drawing and a glyph disc as children under a texture node and switches between them as
 * pictures load or fail. set_picture() and set_stand_in() store what they are given and both end
 * in show_missing(), which chooses afresh, so they may be called in either order.
 */
#include "ui/components/world_hub/HubIcon.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

HubIcon::HubIcon(std::string name, std::string glyph) : gfx::TextureRect(nullptr, std::move(name)) {
  set_expand(true);
  set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  set_mouse_filter(gfx::MouseFilter::Ignore);
  disc_ = make_child<GlyphDisc>(std::move(glyph), "StandInGlyph");
  disc_->set_full_rect();
  disc_->set_disc_color(UIStyle::COLOR_OLD_WOOD);
  drawing_ = make_child<StandInIcon>("", "StandInDrawing");
  drawing_->set_full_rect();
  // With no texture and no key yet, the disc is what shows first.
  drawing_->hide();
}

bool HubIcon::set_picture(const std::string& path, const std::string& glyph) {
  path_ = path;
  // An empty glyph keeps the earlier one.
  if (!glyph.empty()) set_glyph(glyph);
  gfx::TextureRef tex = UIStyle::load_texture(path);
  set_texture(tex);
  show_missing();
  return tex != nullptr;
}

void HubIcon::set_stand_in(std::string key, Value params) {
  stand_in_ = std::move(key);
  stand_in_params_ = std::move(params);
  show_missing();
}

bool HubIcon::shows_drawing() const { return drawing_->is_visible(); }

void HubIcon::show_missing() {
  const bool shipped = texture() != nullptr;
  const std::string key = shipped             ? std::string()
                          : stand_in_.empty() ? StandInIcons::key_for_picture(path_)
                                              : stand_in_;
  // A person's picture in the hub's chrome is a round medallion (the avatar's ring, a marker in the room).
  Value params = stand_in_params_;
  // Only a default: params given through set_stand_in() are left as they are.
  if (params.is_null() && starts_with(key, "portrait/")) params = Value{{"round", true}};
  drawing_->set_key(key, std::move(params));
  // Asks the drawing for its key after set_key(), so an empty key there brings up the disc
  // instead.
  drawing_->set_visible(!shipped && !drawing_->key().empty());
  disc_->set_visible(!shipped && drawing_->key().empty());
}

void HubIcon::set_glyph(const std::string& glyph) { disc_->set_text(glyph); }
void HubIcon::set_disc_color(gfx::Color color) { disc_->set_disc_color(color); }
void HubIcon::set_square(bool square) { disc_->set_square(square); }

void HubIcon::_resized() {
  // The glyph fills about half the disc whatever the icon's size.
  const float side = std::min(size().x, size().y);
  // A 100 by 60 icon gets size 30, a 20 by 20 one the minimum of 12; at a side of 4 or less the
  // font size is left alone.
  if (side > 4) disc_->set_font_size(std::max(12, int(side * 0.5f)));
}

}  // namespace tv::ui
