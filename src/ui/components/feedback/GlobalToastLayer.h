#pragma once
// GlobalToastLayer: short titled messages shown one at a time at the top of
// the screen. The app's instance is the child "GlobalToastLayer" of the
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
//  - The layer fills its parent, ignores the pointer and draws above its
//    siblings (z 60).

#include <deque>
#include <string>
#include <string_view>

#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class Label;
}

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
  void layout_panel(const std::string& body);

  std::deque<Entry> queue_;
  Entry current_;
  bool showing_ = false;
  gfx::Control* frame_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::Tween::Ref tween_;
};

}  // namespace tv::ui
