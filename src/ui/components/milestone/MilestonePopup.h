#pragma once
// MilestonePopup: the drawer announcing a reached milestone: a centred
// parchment panel (moved aside when a result card, a guide card or the toast
// on screen lies there; FeedbackClearance) with a category line, a title and a body, shown 0.3 s in,
// 4.0 s held, 0.18 s out (4.48 s untouched), dismissed early by a tap.
// Milestones queue up and show one after another, each with its opening
// sound. The app's drawer is the presenter's child "GlobalMilestonePopup".
//
// Invariants: one drawer on screen at a time; `dismissed` after each one has
// faded out, before the next starts; a tap stops the running animation and
// fades out from the present opacity, and is consumed.

#include <deque>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class MilestonePopup : public gfx::PanelContainer {
 public:
  static constexpr double AUTO_DISMISS_DELAY = 4.0;
  static constexpr double SLIDE_DURATION = 0.3;
  static constexpr double FADE_OUT_DURATION = SLIDE_DURATION * 0.6;
  /// Kept from the screen's top and bottom edges when it moves aside.
  static constexpr float EDGE = 24.f;
  static constexpr int PLACE_EVERY_FRAMES = 6;

  /// The category line of a category ("" when it has none).
  static std::string category_line(std::string_view category);
  /// The body with the points line after an empty line when points > 0.
  static std::string body_text(const Value& milestone);

  explicit MilestonePopup(std::string name = "MilestonePopup");

  void show_milestone(const Value& milestone);
  /// Appends each dictionary entry in order; other entries are skipped.
  void show_milestones(const Value& milestones);

  bool is_showing() const { return showing_; }
  size_t queued() const { return queue_.size(); }
  gfx::Label* category_label() const { return category_; }
  gfx::Label* title_label() const { return title_; }
  gfx::Label* body_label() const { return body_; }

  Signal<> dismissed;

 protected:
  void _gui_input(const gfx::InputEvent& e) override;
  void _process(double delta) override;

 private:
  void show_next();
  void fade_out();

  std::deque<Value> queue_;
  bool showing_ = false;
  int place_frames_ = 0;
  gfx::Label* category_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::Tween::Ref in_tween_, out_tween_;
};

}  // namespace tv::ui
