// Font: glyph lookup through the face chain, rasterisation (plain, bold by
// FreeType, stroked outline) into the shared atlas, metrics and measurement.

#include "engine/gfx/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_PARAMETER_TAGS_H
#include FT_SIZES_H
#include FT_STROKER_H

#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/FontFace.h"
#include "engine/gfx/FontLibrary.h"
#include "engine/gfx/GlyphAtlas.h"

namespace tv::gfx {

namespace {
// Controls, joiners and variation selectors take no room and draw nothing.
bool invisible(char32_t cp) {
  // Tab falls in the first range too, which is why advance() tests for it before calling this.
  return cp < 0x20 || cp == 0x7F || (cp >= 0x200B && cp <= 0x200F) || cp == 0x2060 || cp == 0xFEFF ||
         (cp >= 0xFE00 && cp <= 0xFE0F);
}
}  // namespace

// Releases just the FT_Size objects that init() made; the faces are left alone, as other sizes use
// them.
Font::Impl::~Impl() {
  for (auto& u : chain)
    if (u.size) FT_Done_Size(u.size);
}

// Gives each face in the chain its own FT_Size at this pixel size and drops the faces that fail,
// so later code can use size without a null check. Returns false when no face is left.
bool Font::Impl::init(int pixel_size) {
  bool any = false;
  for (auto& u : chain) {
    if (FT_New_Size(u.face, &u.size) != 0) {
      u.size = nullptr;
      continue;
    }
    FT_Activate_Size(u.size);
    if (FT_Set_Pixel_Sizes(u.face, 0, FT_UInt(pixel_size)) != 0) {
      FT_Done_Size(u.size);
      u.size = nullptr;
      continue;
    }
    any = true;
  }
  std::erase_if(chain, [](const Use& u) { return u.size == nullptr; });
  return any;
}

// Chain order is priority: the first face with a nonzero glyph index wins, and -1 means none has
// the character.
int Font::Impl::face_for(char32_t cp) {
  for (size_t i = 0; i < chain.size(); ++i)
    if (FT_Get_Char_Index(chain[i].face, FT_ULong(cp)) != 0) return int(i);
  return -1;
}

Font::Font(FontLibrary& lib, FontRole role, int size, std::unique_ptr<Impl> impl)
    : lib_(lib), role_(role), size_(size), impl_(std::move(impl)) {
  // Estimates from the nominal size, kept when there is no face or its metrics have an unexpected
  // sign. FreeType metrics are in 1/64 pixel, and its descender is negative below the baseline,
  // while descent_ is positive.
  ascent_ = size * 0.88f;
  descent_ = size * 0.24f;
  if (!impl_->chain.empty()) {
    const FT_Size_Metrics& m = impl_->chain[0].size->metrics;
    if (m.ascender > 0) ascent_ = std::round(m.ascender / 64.f);
    if (m.descender < 0) descent_ = std::round(-m.descender / 64.f);
  }
  impl_->box_advance = std::round(size * 0.7f);
}

Font::~Font() = default;

const std::string& Font::face_path() const {
  // Static so that the returned reference outlives the call when the chain is empty.
  static const std::string none;
  return impl_->chain.empty() ? none : impl_->chain[0].path;
}

std::shared_ptr<Font> Font::at_pixel_size(int pixel_size) { return lib_.get(role_, pixel_size); }

std::shared_ptr<Font> Font::for_raster_scale(float pixels_per_unit) {
  // Size 20 at 1.5 pixels per unit asks for 30. The flag passed next is true only when shrinking,
  // with a 0.001 tolerance so that rounding error around 1 does not count.
  const int px = int(std::lround(float(size_) * pixels_per_unit));
  return lib_.get(role_, px, pixels_per_unit < 1.f - 1e-3f);
}

bool Font::darkened_stems() const { return impl_->darken_stems; }

bool Font::has_glyph(char32_t cp) { return impl_->face_for(cp) >= 0; }

// Width in whole pixels, cached per code point. A character no face has, or that fails to load,
// gets box_advance.
float Font::advance(char32_t cp) {
  if (cp != U'\t' && invisible(cp)) return 0;
  auto it = impl_->advances.find(cp);
  if (it != impl_->advances.end()) return it->second;
  float adv = impl_->box_advance;
  if (cp == U'\t') {
    adv = advance(U' ') * 4;
  } else {
    int fi = impl_->face_for(cp);
    if (fi >= 0) {
      auto& u = impl_->chain[size_t(fi)];
      FT_Activate_Size(u.size);
      if (FT_Load_Char(u.face, FT_ULong(cp), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
        adv = std::round(u.face->glyph->advance.x / 64.f);
        // Room for the emboldening that glyph() applies: one pixel at size 24, none at 11.
        // Zero-width marks stay at zero.
        if (u.embolden && adv > 0) adv += std::round(size_ / 24.f);
      }
    }
  }
  impl_->advances[cp] = adv;
  return adv;
}

Vec2 Font::measure(std::string_view utf8) {
  std::u32string s = utf8_decode(utf8);
  float w = 0, best = 0;
  // Empty text has no lines and no height, but a trailing newline counts as another line: "a\n"
  // measures two.
  int lines = s.empty() ? 0 : 1;
  for (char32_t c : s) {
    if (c == U'\n') {
      best = std::max(best, w);
      w = 0;
      ++lines;
      continue;
    }
    w += advance(c);
  }
  best = std::max(best, w);
  return {best, lines * line_height()};
}

namespace {

// Copies a FreeType grey bitmap into an R8 image.
Image to_image(const FT_Bitmap& bm) {
  Image img(int(bm.width), int(bm.rows), PixelFormat::R8);
  for (unsigned y = 0; y < bm.rows; ++y)
    for (unsigned x = 0; x < bm.width; ++x) {
      uint8_t v;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        v = (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
      else
        v = bm.buffer[y * bm.pitch + x];
      img.data()[y * bm.width + x] = v;
    }
  return img;
}

// A hollow box for code points no face has.
Image box_image(int w, int h, int line) {
  Image img(w, h, PixelFormat::R8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < line || y < line || x >= w - line || y >= h - line) img.data()[y * w + x] = 255;
  return img;
}

}  // namespace

const Glyph& Font::glyph(char32_t cp, float outline) {
  // Rounding before building the key makes outlines 1.6 and 2.4 share one entry. The pixel count
  // sits above the 32 bits of the code point, so the two cannot collide.
  int outline_px = std::clamp(int(std::lround(outline)), 0, 64);
  uint64_t key = uint64_t(cp) | (uint64_t(outline_px) << 32);
  auto it = impl_->glyphs.find(key);
  if (it != impl_->glyphs.end()) return it->second;

  Glyph g;
  g.advance = advance(cp);
  GlyphAtlas& atlas = lib_.atlas();
  // -2 marks characters that draw nothing; they skip both branches below and are cached with their
  // advance alone.
  int fi = (cp == U' ' || cp == 0x3000 || invisible(cp)) ? -2 : impl_->face_for(cp);
  if (fi == -1) {
    // Drawn stand-in: a box the size of a character.
    int w = std::max(3, int(size_ * 0.56f)), h = std::max(3, int(size_ * 0.72f));
    int line = std::max(1, size_ / 14);
    // The frame grows outwards by the outline and thickens by as much: size 20 with outline 2
    // turns an 11 by 14 box with a 1 pixel line into 15 by 18 with a 3 pixel line.
    Image img = box_image(w + 2 * outline_px, h + 2 * outline_px, line + outline_px);
    if (auto slot = atlas.insert(img)) {
      g.page = slot->page;
      g.src = slot->rect;
      g.offset = {(g.advance - w) * 0.5f - outline_px, -float(h) - outline_px};
    }
  } else if (fi >= 0) {
    auto& u = impl_->chain[size_t(fi)];
    // The face has one active size at a time, and other Fonts may have switched it since the last
    // load.
    FT_Activate_Size(u.size);
    // The face is shared by every size of it: darken for this load only.
    FT_Bool darken = 1;
    FT_Parameter on{FT_PARAM_TAG_STEM_DARKENING, &darken}, reset{FT_PARAM_TAG_STEM_DARKENING, nullptr};
    if (impl_->darken_stems) FT_Face_Properties(u.face, 1, &on);
    const FT_Error loaded = FT_Load_Char(u.face, FT_ULong(cp), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
    if (impl_->darken_stems) FT_Face_Properties(u.face, 1, &reset);
    if (loaded == 0) {
      FT_GlyphSlot slot = u.face->glyph;
      // Strength is in 1/64 pixel, so this is 1/24 of the size. It must come before FT_Get_Glyph,
      // which copies the outline out of the slot.
      if (u.embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&slot->outline, FT_Pos(size_ * 64 / 24));
      FT_Glyph ft_glyph = nullptr;
      if (FT_Get_Glyph(slot, &ft_glyph) == 0) {
        if (outline_px > 0 && ft_glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
          FT_Stroker stroker = nullptr;
          if (FT_Stroker_New(static_cast<FT_Library>(lib_.ft_library()), &stroker) == 0) {
            FT_Stroker_Set(stroker, FT_Fixed(outline_px * 64), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            // Keeps the outer border alone, a filled shape that includes the letter's body. The
            // last argument frees the old glyph and puts the new one in ft_glyph.
            FT_Glyph_StrokeBorder(&ft_glyph, stroker, 0, 1);
            FT_Stroker_Done(stroker);
          }
        }
        // On success this replaces ft_glyph with a bitmap glyph and frees the outline; on failure
        // it leaves it as it was. Either way one FT_Done_Glyph below releases it.
        if (FT_Glyph_To_Bitmap(&ft_glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
          auto* bg = reinterpret_cast<FT_BitmapGlyph>(ft_glyph);
          if (bg->bitmap.width > 0 && bg->bitmap.rows > 0) {
            if (auto s = atlas.insert(to_image(bg->bitmap))) {
              g.page = s->page;
              g.src = s->rect;
              // FreeType measures top upwards from the baseline, while y grows downwards here,
              // hence the sign.
              g.offset = {float(bg->left), -float(bg->top)};
            }
          }
        }
        FT_Done_Glyph(ft_glyph);
      }
    }
  }
  // Glyphs that could not be drawn are stored as well, so later calls return the same entry
  // without trying again.
  return impl_->glyphs.emplace(key, g).first->second;
}

}  // namespace tv::gfx
