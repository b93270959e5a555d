/*
 * Turns bracket markup into spans of uniform style. The parser decodes UTF-8 to code points and
 * gathers characters into a run, which it flushes with the style on top of a stack whenever a tag
 * changes that style. Stripping tags goes through the same parser, so both agree on what counts as
 * a tag.
 */
#include "engine/gfx/RichText.h"

#include "engine/core/Text.h"

namespace tv::gfx {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Style {
  std::optional<Color> color;
  bool bold = false, emphasis = false;
  std::optional<HAlign> align;
};

enum class TagKind { None, Center, Right, Color, Bold, Emphasis };

struct Tag {
  TagKind kind = TagKind::None;
  bool closing = false;
  Color color{};
};

// Reads the tag that starts at `s[i] == '['`; None when not one of ours.
Tag read_tag(std::u32string_view body) {
  // The body comes without its brackets. Matching is exact and case-sensitive, so "B" or "b "
  // gives None and stays in the text.
  std::string t = utf8_encode(body);
  Tag tag;
  if (!t.empty() && t[0] == '/') {
    tag.closing = true;
    t = t.substr(1);
  }
  if (t == "center")
    tag.kind = TagKind::Center;
  else if (t == "right")
    tag.kind = TagKind::Right;
  else if (t == "b")
    tag.kind = TagKind::Bold;
  else if (t == "em")
    tag.kind = TagKind::Emphasis;
  else if (tag.closing && t == "color")
    tag.kind = TagKind::Color;
  else if (!tag.closing && t.rfind("color=", 0) == 0) {
    // A malformed colour leaves the kind at None, so the whole tag is shown as text.
    if (auto c = parse_hex_color(t.substr(6))) {
      tag.kind = TagKind::Color;
      tag.color = *c;
    }
  }
  return tag;
}

}  // namespace

std::optional<Color> parse_hex_color(std::string_view s) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  // This check also keeps the index below within the eight digits of v.
  if (s.size() != 3 && s.size() != 6 && s.size() != 8) return std::nullopt;
  int v[8];
  for (size_t i = 0; i < s.size(); ++i)
    if ((v[i] = hex_digit(s[i])) < 0) return std::nullopt;
  // Multiplying by 17 doubles a digit, as f becomes ff: 15 * 17 = 255. So "f80" gives 255, 136 and
  // 0, each over 255.
  if (s.size() == 3) return Color{v[0] * 17 / 255.f, v[1] * 17 / 255.f, v[2] * 17 / 255.f, 1.f};
  auto byte = [&](int i) { return (v[2 * i] * 16 + v[2 * i + 1]) / 255.f; };
  return Color{byte(0), byte(1), byte(2), s.size() == 8 ? byte(3) : 1.f};
}

std::vector<RichSpan> parse_rich_text(std::string_view utf8) {
  std::u32string s = utf8_decode(utf8);
  std::vector<RichSpan> out;
  // The stack stays one entry longer than open: the plain style at the bottom is never popped, and
  // stack[k + 1] belongs to open[k].
  std::vector<Style> stack{Style{}};
  std::vector<TagKind> open;  // kinds in opening order, for closing
  std::u32string run;
  auto flush = [&] {
    if (run.empty()) return;
    const Style& st = stack.back();
    out.push_back({run, st.color, st.bold, st.emphasis, st.align});
    run.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == U'[') {
      // When the text up to the next ']' is no known tag, only this '[' is taken as a character
      // and scanning goes on right after it. In "[x [b]" the inner [b] is therefore still found.
      size_t end = s.find(U']', i + 1);
      if (end != std::u32string::npos) {
        Tag tag = read_tag(std::u32string_view(s).substr(i + 1, end - i - 1));
        if (tag.kind != TagKind::None) {
          if (!tag.closing) {
            // The run so far must go out before the new style is pushed, or it would take on the
            // new style.
            flush();
            Style st = stack.back();
            switch (tag.kind) {
              case TagKind::Center:
                st.align = HAlign::Center;
                break;
              case TagKind::Right:
                st.align = HAlign::Right;
                break;
              case TagKind::Color:
                st.color = tag.color;
                break;
              case TagKind::Bold:
                st.bold = true;
                break;
              case TagKind::Emphasis:
                st.emphasis = true;
                break;
              case TagKind::None:
                break;
            }
            stack.push_back(st);
            open.push_back(tag.kind);
            i = end;
            continue;
          }
          // A closing tag pops back to its opening; a stray one is dropped.
          for (size_t k = open.size(); k-- > 0;) {
            if (open[k] != tag.kind) continue;
            flush();
            // Closing a tag also closes those opened inside it. In "[b][em]x[/b]y" the match is at
            // k = 0, so the stack shrinks to the plain style, y is plain, and a later [/em] is
            // dropped.
            stack.resize(k + 1);
            open.resize(k);
            break;
          }
          i = end;
          continue;
        }
      }
    }
    run.push_back(s[i]);
  }
  // Writes out the last run, still in the style of tags that were never closed.
  flush();
  return out;
}

std::string strip_rich_tags(std::string_view utf8) {
  std::u32string all;
  for (const auto& span : parse_rich_text(utf8)) all += span.text;
  return utf8_encode(all);
}

}  // namespace tv::gfx
