#pragma once
// Internal to the font code (FontLibrary.cpp, Font.cpp): the FreeType side of
// a Font. Not for controls.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gfx/Font.h"

namespace tv::gfx {

/// A face file (and face index inside a collection).
struct FaceSpec {
  std::string path;
  int index = 0;
  bool embolden = false;  ///< make bold by FreeType (no bold file installed)
};

struct Font::Impl {
  struct Use {
    FT_Face face = nullptr;  // owned by FontLibrary
    FT_Size size = nullptr;  // owned here
    std::string path;
    bool embolden = false;
  };
  std::vector<Use> chain;  // primary first, then fallbacks
  std::unordered_map<uint64_t, Glyph> glyphs;
  std::unordered_map<char32_t, float> advances;
  float box_advance = 0;
  /// Stems darkened as FreeType does for small sizes (CFF faces): set for a
  /// font that draws design text smaller than designed.
  bool darken_stems = false;

  ~Impl();
  /// Creates the sizes; false when no face could be sized.
  bool init(int pixel_size);
  /// Index into chain of the first face having `cp`, -1 when none.
  int face_for(char32_t cp);
};

}  // namespace tv::gfx
