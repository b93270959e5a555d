#pragma once
// Finds controls by the text a player sees on them, for screen tests and the
// screen harness: "tap 继续", "is 粮仓已满 shown".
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
