#pragma once
// SystemGuideCoach: the pointing tour of a screen's intro, one step at a
// time, in the cyan look of the xinhuo system — a card with the guide's
// portrait, "薪火引导 n/m", the step's text and "跳过引导"; a scrim with a
// cut-out on the step's target, a pulsing cyan frame and a tail from the card
// to the target.
//
// Invariants:
//  - While it is up nothing beneath it can be operated: it covers the whole
//    screen and takes every press its pieces and card do not. A press inside
//    the framed target completes the step without operating the target.
//  - "知道了" shows exactly when the step has no target; completing a step
//    reports step_completed at the end of the frame, skipping at once.
//  - The target is not owned; a freed or hidden one reads as no target.
// Main thread only.

#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"
#include "ui/components/kit/SpotlightDim.h"
#include "ui/tokens/UIStyle.h"

namespace tv::gfx {
class Button;
class Label;
class PanelContainer;
}  // namespace tv::gfx

namespace tv::ui {

class SystemGuideCoach : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "SystemGuideCoach";
  static constexpr const char* SHEN_LIN_PORTRAIT = "res://assets/images/transparent/00_npc/000_ShenLin.png";
  static constexpr gfx::Color CYAN = UIStyle::COLOR_COACH_CYAN;
  static constexpr gfx::Color CYAN_DEEP = UIStyle::COLOR_COACH_CYAN_DEEP;
  static constexpr gfx::Color CYAN_TEXT = UIStyle::COLOR_COACH_CYAN_TEXT;
  static constexpr gfx::Color PANEL_BG = UIStyle::COLOR_COACH_PANEL;
  static constexpr gfx::Color SCRIM = UIStyle::COLOR_COACH_SCRIM;
  static constexpr float TARGET_PADDING = 12.f;
  static constexpr float AVATAR_SIZE = 132.f;
  static constexpr const char* NEXT_TEXT = "知道了";
  static constexpr const char* SKIP_TEXT = "跳过引导";
  /// The guide's name under the portrait.
  static constexpr const char* GUIDE_NAME = "阿祖";

  SystemGuideCoach();
  ~SystemGuideCoach() override;

  void setup_step(const Value& step, Node* target, int index, int total);
  void close();

  bool has_target() const { return has_target_; }
  gfx::Rect2 target_rect() const { return target_rect_; }
  bool tail_points_down() const { return tail_down_; }
  gfx::PanelContainer* card() const { return card_; }
  gfx::Button* next_button() const { return next_; }
  gfx::Button* skip_button() const { return skip_; }
  gfx::Label* step_label() const { return step_label_; }

  Signal<> step_completed;
  Signal<> skipped;

 protected:
  void _ready() override;
  void _process(double delta) override;
  void _input(const gfx::InputEvent& e) override;
  void _exit_tree() override;

 private:
  class Frame;
  class Tail;
  class Ring;
  void build();
  void refresh_target_rect(bool force);
  void layout();
  void complete_step();
  gfx::Vec2 screen_size() const;

  SpotlightDim dim_;
  Frame* frame_ = nullptr;
  gfx::PanelContainer* card_ = nullptr;
  Tail* tail_ = nullptr;
  gfx::Label* step_label_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::Button* next_ = nullptr;
  gfx::Button* skip_ = nullptr;

  Node* target_ = nullptr;
  std::weak_ptr<void> target_life_;
  gfx::Rect2 target_rect_{};
  bool has_target_ = false;
  bool watch_presses_ = false;
  bool tail_down_ = false;
  bool completing_ = false;
  gfx::Tween::Ref pulse_;
};

}  // namespace tv::ui
