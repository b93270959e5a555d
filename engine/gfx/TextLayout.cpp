// TextLayout: characters -> paragraphs -> wrapped lines -> truncation ->
// alignment.

#include "engine/gfx/TextLayout.h"

#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/FontLibrary.h"

namespace tv::gfx {

namespace {

struct Ch {
  char32_t cp;
  Font* font;
  bool has_color;
  Color color;
  bool emphasis;
  std::optional<HAlign> align;
  int index;  // visible character index
  float advance;
};

// Characters that may not start a line (kept with the one before).
bool no_line_start(char32_t c) {
  static const std::u32string s = U"，。、！？；：）》」』】〕〉”’…—・,.!?;:)]}%";
  return s.find(c) != std::u32string::npos;
}
// Characters that may not end a line (kept with the one after).
bool no_line_end(char32_t c) {
  static const std::u32string s = U"（《「『【〔〈“‘([{";
  return s.find(c) != std::u32string::npos;
}
bool is_space(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
bool wide(char32_t c) { return is_cjk(c) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0xFF00 && c <= 0xFFEF); }

bool digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Marks and spaces: a line holding one character and these says one character.
bool mark(char32_t c) {
  static const std::u32string s = U"～％·\"'";
  return no_line_start(c) || is_space(c) || s.find(c) != std::u32string::npos;
}

// May a line break fall between a and b? A number keeps the unit after it (41文) and a rate stays whole
// round its slash (文/斤).
bool break_between(char32_t a, char32_t b) {
  if (no_line_start(b) || no_line_end(a)) return false;
  if ((digit(a) && wide(b)) || a == U'/' || b == U'/') return false;
  if (is_space(a)) return true;
  // Two narrow characters in a row offer no break, so a Latin word is split only by the forced cut
  // in build().
  return wide(a) || wide(b);
}

FontRole bold_of(FontRole r) {
  switch (r) {
    case FontRole::SansRegular:
      return FontRole::SansBold;
    case FontRole::SerifRegular:
      return FontRole::SerifBold;
    default:
      return r;
  }
}

}  // namespace

TextLayout::TextLayout(const TextParams& params) : params_(params) { build(); }

void TextLayout::set_visible_ratio(float ratio) {
  visible_ratio_ = std::clamp(ratio, 0.f, 1.f);
  // -1 stands for all characters. Half of 7 gives 4, since lround takes 3.5 away from zero.
  visible_chars_ = visible_ratio_ >= 1.f ? -1 : int(std::lround(visible_ratio_ * total_chars_));
}

void TextLayout::set_visible_characters(int n) {
  visible_chars_ = n < 0 ? -1 : n;
  // An empty text counts as fully shown, which also avoids dividing by zero. The count above is
  // not capped, so an n past the end keeps its value while the ratio stops at 1.
  visible_ratio_ = n < 0 || total_chars_ == 0 ? 1.f : std::clamp(float(n) / total_chars_, 0.f, 1.f);
}

// Recomputes the whole layout from params_. Breaking, mending and truncating only move range
// bounds over the character array; glyphs are made once the final ranges are known, and after that
// only the alignment shift moves them.
void TextLayout::build() {
  const TextParams& p = params_;
  FontLibrary& lib = FontLibrary::shared();
  FontRef base = p.font ? p.font : lib.get(p.role, p.font_size);
  FontRef bold = lib.get(bold_of(base->role()), base->pixel_size());
  fonts_ = {base, bold};
  font_ = base.get();

  // 1. characters with their style
  std::vector<Ch> chars;
  int index = 0;
  auto add = [&](const std::u32string& text, Font* f, std::optional<Color> color, bool em,
                 std::optional<HAlign> align) {
    for (char32_t c : text) {
      if (c == U'\r') continue;
      Ch ch{c,  f,     color.has_value() || em, color.value_or(p.emphasis_color),
            em, align, c == U'\n' ? -1 : index, 0};
      if (em && !color) ch.color = p.emphasis_color;
      ch.advance = c == U'\n' ? 0 : f->advance(c);
      if (c != U'\n') ++index;
      chars.push_back(ch);
    }
  };
  if (p.rich) {
    for (const auto& span : parse_rich_text(p.text))
      add(span.text, span.bold ? bold.get() : base.get(), span.color, span.emphasis, span.align);
  } else {
    add(utf8_decode(p.text), base.get(), std::nullopt, false, std::nullopt);
  }
  // Taken before truncation, so characters cut off later still count toward the visible ratio.
  total_chars_ = index;

  // 2. paragraphs -> lines (ranges into chars)
  struct Range {
    size_t begin, end;
  };
  std::vector<Range> lines;
  auto range_width = [&](size_t b, size_t e) {
    float w = 0;
    for (size_t k = b; k < e; ++k) w += chars[k].advance;
    return w;
  };
  auto words = [&](size_t b, size_t e) {
    int n = 0;
    for (size_t k = b; k < e; ++k) n += mark(chars[k].cp) ? 0 : 1;
    return n;
  };
  // A wrapped paragraph should not end on one character and its closing marks ("进。"): the last break
  // moves earlier while the new last line still fits, so the paragraph keeps its line count.
  auto mend_last_line = [&](size_t first_line) {
    if (lines.size() - first_line < 2) return;
    Range& prev = lines[lines.size() - 2];
    Range& last = lines.back();
    if (words(last.begin, last.end) > 1) return;
    // Walks back from the current break and stops at prev.begin + 1, so the previous line keeps at
    // least one character. With four CJK characters 10 wide and max_width 30, the greedy split 3+1
    // becomes 2+2.
    for (size_t b = prev.end; b-- > prev.begin + 1;) {
      if (!break_between(chars[b - 1].cp, chars[b].cp)) continue;
      size_t s = b;
      while (s < last.end && is_space(chars[s].cp)) ++s;
      // An earlier break only makes the last line wider, so nothing further back can fit either.
      if (range_width(s, last.end) > p.max_width) return;
      if (words(s, last.end) > 1) {
        prev.end = b;
        last.begin = s;
        return;
      }
    }
  };
  bool wrap = p.wrap && p.max_width > 0;
  size_t pstart = 0;
  // i runs one past the last character so that the final paragraph is flushed without a newline. A
  // text ending in a newline therefore yields an extra empty line.
  for (size_t i = 0; i <= chars.size(); ++i) {
    if (i < chars.size() && chars[i].cp != U'\n') continue;
    size_t pend = i;
    size_t ls = pstart;
    const size_t first_line = lines.size();
    while (true) {
      float w = 0;
      size_t j = ls, last_break = SIZE_MAX;
      bool broke = false;
      for (; j < pend; ++j) {
        // Recorded before the width test, so a break right before the overflowing character can be
        // used.
        if (j > ls && break_between(chars[j - 1].cp, chars[j].cp)) last_break = j;
        // j > ls puts at least one character on each wrapped line, even one wider than max_width,
        // so the outer loop advances. Spaces may hang past the edge rather than start a new line.
        if (wrap && j > ls && w + chars[j].advance > p.max_width && !is_space(chars[j].cp)) {
          size_t cut = last_break != SIZE_MAX ? last_break : j;
          lines.push_back({ls, cut});
          ls = cut;
          while (ls < pend && is_space(chars[ls].cp)) ++ls;  // spaces at a break vanish
          broke = true;
          break;
        }
        w += chars[j].advance;
      }
      if (!broke) {
        lines.push_back({ls, pend});
        break;
      }
      if (ls >= pend) break;
    }
    if (wrap) mend_last_line(first_line);
    pstart = i + 1;
  }
  // Empty text still produced one empty range above; dropping it gives no lines and zero height.
  if (chars.empty()) lines.clear();

  // 3. truncation
  const char32_t kEllipsis = U'…';
  truncated_ = false;
  if (p.max_lines > 0 && int(lines.size()) > p.max_lines) {
    lines.resize(size_t(p.max_lines));
    truncated_ = true;
  }
  std::vector<int> ellipsis_on(lines.size(), 0);
  for (size_t li = 0; li < lines.size(); ++li) {
    bool last = li + 1 == lines.size();
    // The small tolerance keeps rounding in the summed advances from cutting a line that exactly
    // fills max_width.
    bool too_wide = p.max_width > 0 && range_width(lines[li].begin, lines[li].end) > p.max_width + 0.01f;
    // The last line kept after others were dropped is handled even if it fits; without wrapping,
    // each line that is too wide is cut on its own.
    bool cut_here = (truncated_ && last) || (!wrap && too_wide);
    if (!cut_here) continue;
    if (too_wide || p.ellipsis) truncated_ = true;
    if (!p.ellipsis && !too_wide) continue;
    if (!p.ellipsis) {  // no ellipsis: drop what does not fit
      while (lines[li].end > lines[li].begin && range_width(lines[li].begin, lines[li].end) > p.max_width)
        --lines[li].end;
      continue;
    }
    Font* ef = lines[li].end > lines[li].begin ? chars[lines[li].end - 1].font : base.get();
    float ew = ef->advance(kEllipsis);
    // Makes room for the ellipsis: six characters 10 wide, with a 10-wide ellipsis and max_width
    // 50, shrink to four. The range may become empty, leaving the ellipsis alone on the line.
    while (lines[li].end > lines[li].begin && p.max_width > 0 &&
           range_width(lines[li].begin, lines[li].end) + ew > p.max_width)
      --lines[li].end;
    while (lines[li].end > lines[li].begin && is_space(chars[lines[li].end - 1].cp)) --lines[li].end;
    ellipsis_on[li] = 1;
  }

  // 4. placement
  float lh = base->line_height() + p.line_spacing;
  glyphs_.clear();
  lines_.clear();
  content_width_ = 0;
  bool any_aligned = false;
  for (size_t li = 0; li < lines.size(); ++li) {
    TextLine line;
    line.top = li * lh;
    line.baseline = line.top + base->ascent();
    line.glyph_begin = int(glyphs_.size());
    float x = 0;
    int last_index = -1;
    for (size_t k = lines[li].begin; k < lines[li].end; ++k) {
      const Ch& c = chars[k];
      if (c.cp == U'\n') continue;
      PlacedGlyph g{c.font, c.cp, {x, line.baseline}, c.advance, c.index, c.has_color, c.color, c.emphasis};
      glyphs_.push_back(g);
      x += c.advance;
      last_index = c.index;
    }
    if (ellipsis_on[li]) {
      Font* ef = lines[li].end > lines[li].begin ? chars[lines[li].end - 1].font : base.get();
      PlacedGlyph g{ef, kEllipsis, {x, line.baseline}, ef->advance(kEllipsis), last_index + 1, false,
                    {}, false};
      if (lines[li].end > lines[li].begin) {
        const Ch& prev = chars[lines[li].end - 1];
        g.has_color = prev.has_color;
        g.color = prev.color;
      }
      glyphs_.push_back(g);
      x += g.advance;
    }
    // Trailing spaces do not count toward the width used for alignment.
    float w = x;
    for (int gi = int(glyphs_.size()) - 1; gi >= line.glyph_begin && is_space(glyphs_[size_t(gi)].cp); --gi)
      w -= glyphs_[size_t(gi)].advance;
    line.width = w;
    line.glyph_end = int(glyphs_.size());
    content_width_ = std::max(content_width_, w);
    lines_.push_back(line);
  }
  float box_w = content_width_;
  for (size_t li = 0; li < lines_.size(); ++li) {
    // lines and lines_ run in parallel by index. The first character's span alignment decides for
    // the whole line; an empty line uses the default.
    const Ch* first = lines[li].begin < lines[li].end ? &chars[lines[li].begin] : nullptr;
    HAlign a = first && first->align ? *first->align : p.align;
    if (a != HAlign::Left) any_aligned = true;
    // Taking the larger of max_width and the content width keeps room from going negative when a
    // line overflows.
    float room =
        (p.max_width > 0 ? std::max(p.max_width, content_width_) : content_width_) - lines_[li].width;
    // Flooring gives a centred line a whole offset: room 25 shifts it by 12.
    float dx = a == HAlign::Center ? std::floor(room * 0.5f) : a == HAlign::Right ? room : 0.f;
    lines_[li].x = dx;
    for (int gi = lines_[li].glyph_begin; gi < lines_[li].glyph_end; ++gi) glyphs_[size_t(gi)].pen.x += dx;
  }
  // Offsets were measured against max_width, so the box must span it: content 120 in max_width 200
  // gives 200 once a line is centred, but 120 when all are left-aligned.
  if (any_aligned && p.max_width > 0) box_w = std::max(p.max_width, content_width_);
  float h = lines_.empty() ? 0.f : lines_.size() * base->line_height() + (lines_.size() - 1) * p.line_spacing;
  size_ = {box_w, h};
  // The ratio survives a rebuild; the visible count is derived again from the new total.
  set_visible_ratio(visible_ratio_);
}

}  // namespace tv::gfx
