#pragma once
// GlobalToastLayer: short titled messages shown one at a time under the
// page's header band, clear of the guide's cards and result cards, where they
// cover the fewest of the page's texts. The app's instance is the child "GlobalToastLayer" of the
// feedback presenter; other code finds it by that name and class
// (find_in_tree).
//
// Invariants:
//  - First in, first out, unbounded; a toast lasts 2.6 s (0.18 in, 2.2 held,
//    0.22 out) and the next follows without a gap.
//  - Title and body are trimmed; an empty body drops the call; a call equal
//    (title, body, severity) to the toast on screen or to the last queued one
//    is dropped.
//  - One panel and two labels, built on the first toast, serve every toast.
//  - A toast is placed when shown and once more when the page's texts have
//    settled after it (a tap's texts wrap only in the next layout, a page
//    opened meanwhile builds its own), unless a full-screen overlay is up by
//    then or the hold is over. A page opened under a toast within its hold
//    (most of the page's texts new since it was placed) places it again, by
//    the same rules.
//  - Where every full-width place would cover some of the page's texts, a
//    narrower toast takes a free column down the page's middle; where none
//    is free, a page's ToastBand opens for the toast (its list ends above
//    it); the bands close when the queue runs dry.
//  - The layer fills its parent, ignores the pointer and draws above its
//    siblings (z 60).

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class Label;
class MarginContainer;
}  // namespace tv::gfx

namespace tv::ui {

class GlobalToastLayer : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "GlobalToastLayer";
  static constexpr const char* TOAST_FRAME = "assets/images/transparent/27_system/xinhuo_005.png";
  static constexpr float MAX_TOAST_WIDTH = 820.f;
  static constexpr float MIN_TOAST_HEIGHT = 176.f;
  static constexpr int MAX_BODY_LINES = 4;
  static constexpr double FADE_IN = 0.18, HOLD = 2.2, FADE_OUT = 0.22;
  /// Inner margins of the frame around the title and body.
  static constexpr float CONTENT_LEFT = 152, CONTENT_TOP = 24, CONTENT_RIGHT = 30, CONTENT_BOTTOM = 22;
  /// Where no full-width place is free: a narrower toast (down to this width, in these steps), its
  /// seal in a narrower gutter and its body on up to six lines.
  static constexpr float MIN_NARROW_WIDTH = 360.f, NARROW_STEP = 40.f, NARROW_CONTENT_LEFT = 104.f;
  static constexpr int MAX_NARROW_BODY_LINES = 6;
  /// The top of the screen kept for page headers; toasts start below it.
  static constexpr float HEADER_SHARE = 0.16f;
  static constexpr float TOAST_GAP = 16.f;
  static constexpr float TOAST_STEP = 24.f;
  /// The bottom share of the screen where a page keeps its action buttons.
  static constexpr float ACTION_BAND = 0.85f;

  struct Entry {
    std::string title, body, severity, key;
  };

  /// The default title of a severity ("烬原提示" for anything unknown).
  static std::string default_title(std::string_view severity);
  static gfx::Color title_color(std::string_view severity);
  /// Estimated body lines and the panel height for a body at a viewport width.
  static int estimated_lines(std::string_view body, float viewport_width);
  static float panel_height(std::string_view body, float viewport_width);
  /// The first node named GlobalToastLayer of this class under `root`, or nullptr.
  static GlobalToastLayer* find_in_tree(Node* root);
  /// The layer in `page`'s tree, else the page's own: added to it once, then kept in `own`.
  static GlobalToastLayer* find_or_add(gfx::Control& page, GlobalToastLayer*& own);
  /// Where a toast of `height` spanning left..right starts: below the header
  /// band, over none of `avoid` (FeedbackClearance), and over the fewest of
  /// `texts` (the first such place going down); a text high on the screen
  /// counts for more than one low on it. `cost_out` gets what the place
  /// still covers (0 when it covers no text).
  static float toast_top(float viewport_height, float height, float left, float right,
                         const std::vector<gfx::Rect2>& avoid, const std::vector<gfx::Rect2>& texts,
                         float* cost_out = nullptr);

  /// Whether a visible control outside `own` covers most of `root`'s
  /// viewport above the page's texts (a cinematic, a dimmer).
  static bool full_screen_overlay_up(const gfx::Control* root, const gfx::Control* own);

  GlobalToastLayer();

  void show_message(std::string_view text, std::string_view severity = "info");
  void show_titled_message(std::string_view title, std::string_view body, std::string_view severity = "info");

  bool is_showing() const { return showing_; }
  size_t queued() const { return queue_.size(); }
  const std::deque<Entry>& queue() const { return queue_; }
  /// The toast on screen (empty key when none).
  const Entry& current() const { return current_; }

 private:
  void show_next();
  void build_panel();
  void layout_panel();
  void place_panel();
  /// Whether the body shows whole in a narrow toast of `width`.
  bool body_fits(float width) const;
  float shape_height(float width, bool narrow) const;
  float content_left(bool narrow) const;
  void apply_shape(float width, float height, bool narrow, float top);
  void _process(double delta) override;
  /// What a toast over `box` costs: the texts it covers, weighed by height; infinite over `avoid`.
  static float place_cost(float viewport_height, const gfx::Rect2& box, const std::vector<gfx::Rect2>& avoid,
                          const std::vector<gfx::Rect2>& texts);
  std::vector<gfx::Rect2> page_text_rects(const gfx::Control* root) const;
  struct SeenText {
    std::string text;
    gfx::Rect2 rect;
    bool operator==(const SeenText&) const = default;
  };
  std::vector<SeenText> page_texts(const gfx::Control* root) const;
  bool page_swapped(const std::vector<SeenText>& now) const;

  std::deque<Entry> queue_;
  Entry current_;
  bool showing_ = false;
  // Placed again once after this layout pass; -1 when done.
  int placed_at_pass_ = -1;
  // The last layout pass looked at for a page opened under the toast.
  int placed_pass_seen_ = -1;
  double shown_for_ = 0;
  // Time since the toast came up, and the page's texts when it was last placed.
  double age_ = 0;
  std::vector<SeenText> placed_over_;
  std::vector<gfx::Rect2> last_texts_;
  gfx::Control* frame_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::MarginContainer* margin_ = nullptr;
  gfx::Control* seal_ = nullptr;
  gfx::Label* seal_glyph_ = nullptr;
  gfx::Tween::Ref tween_;
};

}  // namespace tv::ui
