#include "ui/components/ledger/LedgerArt.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

std::string LedgerArt::packaged_path(const std::string& path) {
  if (path.empty() || path.rfind("assets/", 0) == 0 || path.rfind("res://", 0) == 0) return path;
  return ART_DIR + path;
}

bool LedgerArt::has_image(const std::string& path) {
  return !path.empty() && UIStyle::load_texture(packaged_path(path)) != nullptr;
}

std::string LedgerArt::first_char(const std::string& text) { return text_substr(text, 0, 1); }

gfx::Control* LedgerArt::add_icon(gfx::Control* parent, const std::string& path, const std::string& name,
                                  float side, gfx::Color disc, bool stand_in_when_empty) {
  if (path.empty() && !stand_in_when_empty) return nullptr;
  gfx::Control* made = nullptr;
  if (gfx::TextureRef tex = path.empty() ? nullptr : UIStyle::load_texture(packaged_path(path))) {
    auto* rect = parent->add_child(std::make_unique<gfx::TextureRect>(tex, "Icon"));
    rect->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
    made = rect;
  } else {
    auto* glyph = parent->add_child(std::make_unique<GlyphDisc>(first_char(name), "Icon"));
    glyph->set_font(UIStyle::serif_bold_font(), std::max<int>(UIStyle::FONT_MIN_READABLE, int(side * 0.45f)));
    glyph->set_disc_color(disc);
    glyph->set_color(UIStyle::COLOR_CARD_PAPER);
    made = glyph;
  }
  made->set_custom_minimum_size({side, side});
  made->set_mouse_filter(gfx::MouseFilter::Ignore);
  made->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  made->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  return made;
}

}  // namespace tv::ui
