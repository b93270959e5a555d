#pragma once
// Finds controls by the text a player sees on them, for screen tests and the
// screen harness: "tap 继续", "is 粮仓已满 shown"; and lists every text a
// player reads on a frame with what cuts or covers it (`tolvash --texts`).
//
// A control is seen when it is visible in the tree, not faded out (its own
// and its ancestors' alpha multiply to more than 0.01), and some of it lies
// inside the viewport and inside every clipping ancestor (a row scrolled out
// of its scroll container is not seen). Its text is Control::visible_text()
// (markup stripped). Controls covered by others still count as seen; where a
// tap lands is the viewport's hit test (Viewport::control_at). Everything is
// read-only and walks in tree order.

#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Control.h"

namespace tv::gfx {

/// A text as a player meets it on screen (see TextFinder::seen_texts).
struct SeenText {
  Control* control = nullptr;
  std::string text;
  /// The whole text where it is drawn, hidden parts included (viewport coordinates).
  Rect2 rect;
  /// The box of the control that draws it.
  Rect2 box;
  /// The part of `rect` left to see after the clips and the screen's edge.
  Rect2 shown;
  bool cut_by_control = false;  ///< its control cut it: an ellipsis, lines dropped, its own clip
  bool cut_by_clip = false;     ///< a clipping ancestor (not a scroll view) hides part of it
  bool cut_by_scroll = false;   ///< part of it is scrolled out of a scroll container's view
  bool cut_by_screen = false;   ///< part of it lies past the screen's edge
  /// Translucent covers drawn above it lie over all its ink (a popup's dimmer, or the
  /// pieces of a scrim round a cut-out together; a label's ink is each line's glyphs).
  bool dimmed = false;
  /// An opaque box drawn above it hides part of it (nullptr when none does).
  const Control* covered_by = nullptr;
  /// Part of the text is hidden from the player by how it is drawn.
  bool clipped() const { return cut_by_control || cut_by_clip || cut_by_scroll || cut_by_screen; }
};

enum class TextMatch : uint8_t {
  Exact,     ///< the whole text, ignoring surrounding white space
  Contains,  ///< anywhere in the text
};

class TextFinder {
 public:
  /// Seen controls under `root` (itself included) whose text matches, in tree
  /// order. An empty `text` matches nothing.
  static std::vector<Control*> find_all(const Control* root, std::string_view text,
                                        TextMatch match = TextMatch::Exact);
  /// The first of find_all, or nullptr.
  static Control* find(const Control* root, std::string_view text, TextMatch match = TextMatch::Exact);
  /// The texts of every seen control under `root` that shows one, in tree order.
  static std::vector<std::string> visible_texts(const Control* root);
  /// Every text drawn under `root` that a player can see, in tree order: where
  /// it is drawn, what hides part of it. A text that an opaque box drawn above
  /// it hides whole (a popup's panel over the page) is left out.
  static std::vector<SeenText> seen_texts(const Control* root);
  /// One JSON object a line for each of `texts`:
  /// {"text": "…", "rect": [x, y, w, h], "clipped": true|false} (rect rounded to whole units).
  static std::string json_lines(const std::vector<SeenText>& texts);

  /// The part of `c` a player can see, in viewport coordinates: its bounding
  /// box cut by the viewport and by every clipping ancestor. Empty when the
  /// control is not seen at all.
  static Rect2 visible_rect(const Control* c);
  /// Whether `c` is seen (see above).
  static bool is_seen(const Control* c);
  /// Where to aim a tap at `c`: the centre of its visible rect ({-1,-1} when
  /// it is not seen).
  static Vec2 tap_point(const Control* c);
};

}  // namespace tv::gfx
