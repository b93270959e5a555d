#pragma once
// The rich-text subset used by the game's texts:
//   [center]…[/center]  [right]…[/right]  paragraph alignment
//   [color=#rrggbb]…[/color] (also #rgb, #rrggbbaa)
//   [b]…[/b]            bold face
//   [em]…[/em]          emphasis: highlight colour and a soft band behind
// Tags nest; an unknown or malformed tag is kept as plain text; a missing
// closing tag runs to the end.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Types.h"

namespace tv::gfx {

enum class HAlign : uint8_t { Left, Center, Right };

struct RichSpan {
  std::u32string text;
  std::optional<Color> color;  ///< set by [color] (innermost wins)
  bool bold = false;
  bool emphasis = false;
  std::optional<HAlign> align;  ///< set by [center] / [right]
};

/// Splits marked-up text into spans of uniform style.
std::vector<RichSpan> parse_rich_text(std::string_view utf8);
/// The text with every recognised tag removed.
std::string strip_rich_tags(std::string_view utf8);
/// "#rgb", "#rrggbb", "#rrggbbaa" (with or without '#'); nullopt when malformed.
std::optional<Color> parse_hex_color(std::string_view s);

}  // namespace tv::gfx
