#pragma once
// A font of one role at one pixel size. Glyphs come from the role's face,
// then the CJK fallback faces, then the symbol fallback; a code point no face
// has is drawn as an outlined box. Glyph bitmaps are rasterised once into the
// shared GlyphAtlas and reused by every draw.
//
// Fonts are made by FontLibrary::get and live as long as the library. Main
// thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/gfx/Texture.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

enum class FontRole : uint8_t { SansRegular, SansBold, SerifRegular, SerifBold, Kaiti, Brush };

/// A rasterised glyph in the atlas. `page` is null for glyphs with no pixels
/// (spaces). Offsets are from the pen position on the baseline to the
/// bitmap's top-left corner.
struct Glyph {
  TextureRef page;
  Rect2 src{};        ///< pixels in `page`
  Vec2 offset{};      ///< bitmap top-left relative to the pen on the baseline
  float advance = 0;  ///< horizontal pen advance
};

class FontLibrary;

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  FontRole role() const { return role_; }
  int pixel_size() const { return size_; }
  /// Distance from the baseline up to the top of the line.
  float ascent() const { return ascent_; }
  /// Distance from the baseline down to the bottom of the line (positive).
  float descent() const { return descent_; }
  /// ascent + descent: the height of one line without extra spacing.
  float line_height() const { return ascent_ + descent_; }

  /// Pen advance of a code point (falls back through the chain).
  float advance(char32_t cp);
  /// Size of the text laid out on one line per '\n', no wrapping. Equals the
  /// size of a TextLayout of the same text with no width limit.
  Vec2 measure(std::string_view utf8);
  /// True when some face in the chain (not the drawn box) has the code point.
  bool has_glyph(char32_t cp);
  /// The glyph of a code point; `outline` > 0 gives the glyph stroked by that
  /// many pixels (for outlined text). Rasterised into the atlas on first use.
  const Glyph& glyph(char32_t cp, float outline = 0);

  /// The same face chain at another pixel size (from the library's cache;
  /// fonts given by override keep their face).
  std::shared_ptr<Font> at_pixel_size(int pixel_size);
  /// The font whose glyphs draw this one's text at `pixels_per_unit` pixels a
  /// design unit: the same faces at that many pixels, and below the design
  /// size with their stems darkened, so the hair-thin horizontals of a CJK
  /// face keep their ink in a small window. 1 gives this font.
  std::shared_ptr<Font> for_raster_scale(float pixels_per_unit);
  /// True for a font whose stems are darkened (see for_raster_scale).
  bool darkened_stems() const;

  /// Path of the primary face file (empty when none was found).
  const std::string& face_path() const;

 private:
  friend class FontLibrary;
  struct Impl;
  Font(FontLibrary& lib, FontRole role, int size, std::unique_ptr<Impl> impl);
  FontLibrary& lib_;
  FontRole role_;
  int size_;
  float ascent_ = 0, descent_ = 0;
  std::unique_ptr<Impl> impl_;
};

using FontRef = std::shared_ptr<Font>;

}  // namespace tv::gfx
