/*
 * Finds and places the picture for a ledger entry. add_icon tries the packaged texture, then the
 * kit's drawing, then a disc with one character, and gives whichever it makes the same size,
 * centring and indifference to touches. The other functions answer the single questions behind
 * that choice, and no state is kept.
 */
#include "ui/components/ledger/LedgerArt.h"

#include <algorithm>
#include <utility>

#include "engine/core/Text.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

std::string LedgerArt::packaged_path(const std::string& path) {
  // `rfind` from position 0 tests the prefix only. "05_market/a.png" gains ART_DIR, while full
  // paths pass unchanged.
  if (path.empty() || path.rfind("assets/", 0) == 0 || path.rfind("res://", 0) == 0) return path;
  return ART_DIR + path;
}

bool LedgerArt::has_image(const std::string& path) {
  return !path.empty() && UIStyle::load_texture(packaged_path(path)) != nullptr;
}

// `std::string::substr` counts bytes and would cut a Chinese character in UTF-8 apart.
std::string LedgerArt::first_char(const std::string& text) { return text_substr(text, 0, 1); }

std::string LedgerArt::stand_in_glyph(const std::string& path, const std::string& name) {
  // What the ledger's pictures show, for the ones that would otherwise read alike.
  static const std::pair<const char*, const char*> known[] = {
      {"resource_water_bowl", "水"},
      {"copper_coin", "钱"},
      {"silver_ingot", "银"},
      {"gold_ingot", "金"},
      {"tech_lock_badge", "锁"},
      {"building_farm_plot", "田"},
      {"seal_knowledge_mark", "知"},
      {"seal_family_trust", "份"},
      {"icon_village_affairs_scroll", "契"},
      {"badge_construction_fence_hammer", "垦"},
      {"v3_001", "肥"},
      {"building_kiln_workshop", "窑"},
  };
  // A stem may stand anywhere in the path and the first match in table order wins, so a stem
  // contained in a longer one must come after it.
  for (const auto& [stem, glyph] : known)
    if (path.find(stem) != std::string::npos) return glyph;
  return first_char(name);
}

std::string LedgerArt::drawn_key(const std::string& path, const std::string& name, bool person) {
  const std::string key = StandInIcons::key_for_picture(path);
  // An empty key for anything but a person sends add_icon on to the disc.
  if (!key.empty() || !person) return key;
  return StandInIcons::portrait_key(name);
}

// `stand_in_when_empty` also goes to drawn_key as `person`, so it affects paths that are named but
// not packaged too.
gfx::Control* LedgerArt::add_icon(gfx::Control* parent, const std::string& path, const std::string& name,
                                  float side, gfx::Color disc, bool stand_in_when_empty) {
  if (path.empty() && !stand_in_when_empty) return nullptr;
  gfx::Control* made = nullptr;
  if (gfx::TextureRef tex = path.empty() ? nullptr : UIStyle::load_texture(packaged_path(path))) {
    auto* rect = parent->add_child(std::make_unique<gfx::TextureRect>(tex, "Icon"));
    rect->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
    made = rect;
  } else if (const std::string key = drawn_key(path, name, stand_in_when_empty); !key.empty()) {
    auto* drawn = parent->add_child(std::make_unique<StandInIcon>("", "Icon"));
    drawn->set_key(key, key.rfind("portrait/", 0) == 0 ? Value{{"round", true}} : Value());
    made = drawn;
  } else {
    auto* glyph = parent->add_child(std::make_unique<GlyphDisc>(stand_in_glyph(path, name), "Icon"));
    // The character scales with the disc: a side of 64 asks for int(28.8) = 28, unless the
    // readable minimum is larger.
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
