#include "ui/components/world_hub/HubIcon.h"

#include <algorithm>

#include "ui/components/common/GlyphDisc.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

HubIcon::HubIcon(std::string name, std::string glyph) : gfx::TextureRect(nullptr, std::move(name)) {
  set_expand(true);
  set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  set_mouse_filter(gfx::MouseFilter::Ignore);
  disc_ = make_child<GlyphDisc>(std::move(glyph), "StandInGlyph");
  disc_->set_full_rect();
  disc_->set_disc_color(UIStyle::COLOR_OLD_WOOD);
}

bool HubIcon::set_picture(const std::string& path, const std::string& glyph) {
  path_ = path;
  if (!glyph.empty()) set_glyph(glyph);
  gfx::TextureRef tex = UIStyle::load_texture(path);
  set_texture(tex);
  disc_->set_visible(tex == nullptr);
  return tex != nullptr;
}

void HubIcon::set_glyph(const std::string& glyph) { disc_->set_text(glyph); }
void HubIcon::set_disc_color(gfx::Color color) { disc_->set_disc_color(color); }
void HubIcon::set_square(bool square) { disc_->set_square(square); }

void HubIcon::_resized() {
  // The glyph fills about half the disc whatever the icon's size.
  const float side = std::min(size().x, size().y);
  if (side > 4) disc_->set_font_size(std::max(12, int(side * 0.5f)));
}

}  // namespace tv::ui
