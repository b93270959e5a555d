#pragma once
// Lays out UTF-8 text (plain or the rich subset) into lines of placed glyphs.
//
// Wrapping: between any two CJK characters, at spaces for Latin words (a word
// longer than the width is broken between letters); line-start punctuation
// such as "，。、！？" is kept with the character before it. '\n' always breaks.
// A wrapped paragraph never ends on a line of one character and its closing
// marks when an earlier break lets the last line fit two or more.
// With `max_lines` the lines past the limit are dropped and, with `ellipsis`,
// the last kept line ends in "…" (fitting the width). Without wrapping, a line
// wider than `max_width` is cut with "…" when `ellipsis` is on.
//
// Coordinates: origin at the top-left of the text block; `size()` is the
// block's size (widest line x number of lines). The visible-characters ratio
// hides glyphs from the end without laying out again (typewriter reveals).

#include <string>
#include <vector>

#include "engine/gfx/Font.h"
#include "engine/gfx/RichText.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

struct TextParams {
  std::string text;
  FontRole role = FontRole::SansRegular;
  int font_size = 28;
  /// Optional explicit font; when set, `role` and `font_size` are ignored
  /// (except that [b] switches to the bold role at the same size).
  FontRef font;
  /// Width available for lines; <= 0 means unlimited.
  float max_width = 0;
  /// Wrap at max_width (otherwise lines run on / are cut with an ellipsis).
  bool wrap = true;
  HAlign align = HAlign::Left;
  /// Extra pixels between lines (may be negative).
  float line_spacing = 0;
  /// 0 = no limit.
  int max_lines = 0;
  /// End a cut text with "…".
  bool ellipsis = false;
  /// Parse [center] [right] [color] [b] [em].
  bool rich = false;
  /// Colour of [em] text (the band behind it uses it at low alpha).
  Color emphasis_color{0.69f, 0.16f, 0.13f, 1.f};
};

struct PlacedGlyph {
  Font* font = nullptr;  ///< font that shapes it (bold for [b])
  char32_t cp = 0;
  Vec2 pen{};  ///< pen position on the baseline, block coordinates
  float advance = 0;
  int char_index = 0;      ///< index among the text's visible characters
  bool has_color = false;  ///< true: `color` replaces the draw colour (alpha multiplied)
  Color color{};
  bool emphasis = false;
};

struct TextLine {
  float top = 0;       ///< y of the line's top
  float baseline = 0;  ///< y of its baseline
  float width = 0;     ///< advance width of its glyphs
  float x = 0;         ///< x where it starts (alignment within max width)
  int glyph_begin = 0, glyph_end = 0;
};

class TextLayout {
 public:
  TextLayout() = default;
  explicit TextLayout(const TextParams& params);

  const TextParams& params() const { return params_; }
  const std::vector<TextLine>& lines() const { return lines_; }
  const std::vector<PlacedGlyph>& glyphs() const { return glyphs_; }
  int line_count() const { return int(lines_.size()); }
  /// Width of the widest line (or max_width when aligned within it and
  /// `align` is not Left) by the height of all lines.
  Vec2 size() const { return size_; }
  /// Width of the widest line only.
  float content_width() const { return content_width_; }
  /// True when lines or characters were dropped by max_lines / ellipsis.
  bool truncated() const { return truncated_; }
  /// Visible characters of the whole text (tags, '\n' not counted; counted
  /// before any truncation).
  int total_characters() const { return total_chars_; }
  /// The font of the main text (for line metrics).
  Font* font() const { return font_; }

  /// Shows only the first `ratio` (0..1) of the characters; 1 shows all.
  void set_visible_ratio(float ratio);
  float visible_ratio() const { return visible_ratio_; }
  /// Shows only the first n characters; negative shows all.
  void set_visible_characters(int n);
  /// Characters shown now (for drawing), -1 when all.
  int visible_characters() const { return visible_chars_; }

 private:
  void build();
  TextParams params_;
  Font* font_ = nullptr;
  std::vector<FontRef> fonts_;  // keeps the fonts glyphs point to alive
  std::vector<TextLine> lines_;
  std::vector<PlacedGlyph> glyphs_;
  Vec2 size_{};
  float content_width_ = 0;
  bool truncated_ = false;
  int total_chars_ = 0;
  float visible_ratio_ = 1.f;
  int visible_chars_ = -1;
};

}  // namespace tv::gfx
