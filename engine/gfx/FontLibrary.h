#pragma once
// Finds the face file of each font role through fontconfig and hands out
// Font objects per (role, pixel size).
//
//   sans (bold, regular)  -> Noto Sans CJK SC
//   serif (bold, regular) -> Noto Serif CJK SC
//   kaiti, brush          -> AR PL UKai
//   missing               -> WenQuanYi Micro Hei, then any CJK font
//   symbols (✓ ● ♥ ▶)     -> DejaVu Sans (then Noto Color Emoji)
// A role override (a res:// path or a file path, e.g. from a setting) wins
// over fontconfig. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Font.h"

namespace tv::gfx {

class GlyphAtlas;

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// The process-wide library used by controls.
  static FontLibrary& shared();

  /// The font of `role` at `pixel_size` (clamped to 4..512). Never null: with
  /// no face at all the font draws boxes. `darken_stems` gives the font that
  /// draws text below its design size (Font::for_raster_scale).
  FontRef get(FontRole role, int pixel_size, bool darken_stems = false);

  /// Uses the font file at `path` for `role` from now on (fonts already handed
  /// out keep their face). An empty path removes the override. Returns false
  /// (and keeps the old choice) when the file cannot be opened as a font.
  bool set_override(FontRole role, std::string_view path);

  /// The face file used for a role ("" when none was found).
  std::string role_path(FontRole role);
  /// Fallback face files in the order they are tried after the role's face.
  const std::vector<std::string>& fallback_paths();
  /// True when at least one CJK face was found.
  bool has_cjk_face();

  GlyphAtlas& atlas();
  /// Opaque FreeType library handle (FT_Library) for Font.
  void* ft_library();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::gfx
