#pragma once
// GuideOverlay: what a first-session guide step puts over the screen — a dark
// scrim everywhere but a padded cut-out around the step's target, a gold frame
// on the cut-out, and a parchment card with the step's title, body and hint
// and the buttons "我知道了" and "跳过引导".
//
// Invariants:
//  - The overlay decides nothing on a press in code: the scrim (whole, or its
//    four pieces around the cut-out) and the card swallow presses; the cut-out
//    holds nothing of the overlay, so a press there reaches the real control.
//  - It knows nothing of progress: it shows what it is given and reports the
//    two buttons. "我知道了" shows only for a step without a wait; for a
//    waiting step "跳过引导" works from the frame after the step was set.
//  - The card lies beside the cut-out, never over it, and beside the card the
//    target sits on (or is drawn over) when there is room; over a card that opened
//    on the page (frame only) there is neither card nor scrim.
//  - The target is not owned; a freed, hidden or departed target reads as no
//    target (the whole screen dimmed, no frame).
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/SpotlightDim.h"
#include "ui/tokens/UIStyle.h"

namespace tv::gfx {
class Button;
class ColorRect;
class Label;
class Panel;
class PanelContainer;
}  // namespace tv::gfx

namespace tv::ui {

class GuideOverlay : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "GuideOverlay";
  static constexpr gfx::Color SCRIM_COLOR = UIStyle::COLOR_GUIDE_SCRIM;
  static constexpr float TARGET_PADDING = 12.f;
  static constexpr float CARD_HEIGHT = 372.f;
  static constexpr float CARD_EDGE = 48.f;
  static constexpr float CARD_WIDTH = 936.f;
  /// Between the card and the cut-out it points at.
  static constexpr float CARD_GAP = 24.f;
  static constexpr const char* NEXT_TEXT = "我知道了";
  static constexpr const char* SKIP_TEXT = "跳过引导";
  static constexpr const char* DEFAULT_TITLE = "荒年第一步";
  static constexpr const char* DEFAULT_BODY = "跟着指引往前走就好。";

  GuideOverlay();
  ~GuideOverlay() override;

  void setup_step(const Value& step, Node* target = nullptr);
  void set_target(Node* target);
  /// Only the frame round the target, no scrim and no card: while the target is
  /// the button of a card that opened over the page (a result, a confirmation),
  /// which the player must read. Presses go where they fall.
  void set_frame_only(bool on);
  bool frame_only() const { return frame_only_; }
  bool has_active_highlight() const { return has_target_; }
  gfx::Rect2 get_cutout_rect() const { return target_rect_; }
  bool is_position_blocked(gfx::Vec2 pos) const;
  bool blocks_click_at(gfx::Vec2 pos) const { return is_position_blocked(pos); }
  /// Emits skip_requested unless "跳过引导" is disabled.
  void skip_guide();
  void close_guide();

  /// The node pointed at (nullptr when none or freed).
  Node* target() const;
  gfx::Button* next_button() const { return next_; }
  gfx::Button* skip_button() const { return skip_; }
  gfx::PanelContainer* card() const { return card_; }

  Signal<> next_requested;
  Signal<> skip_requested;

  void draw(gfx::Canvas& canvas) override;

 protected:
  void _ready() override;
  void _process(double delta) override;
  void _resized() override;

 private:
  void build();
  void configure_buttons(bool waits);
  /// Works the target's rectangle out again; lays out when it changed.
  void refresh_target_rect(bool force);
  void layout();
  gfx::Vec2 screen_size() const;
  float card_height() const;

  gfx::ColorRect* blocker_ = nullptr;
  SpotlightDim dim_;
  gfx::Panel* highlight_ = nullptr;
  gfx::PanelContainer* card_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::Label* hint_ = nullptr;
  gfx::Button* next_ = nullptr;
  gfx::Button* skip_ = nullptr;

  Node* target_ = nullptr;
  std::weak_ptr<void> target_life_;
  gfx::Rect2 target_rect_{};
  /// The target with the card it sits on, which the guide's card keeps off too.
  gfx::Rect2 context_rect_{};
  /// The panel the target is drawn over when no card holds it (not owned).
  const gfx::Control* beneath_ = nullptr;
  std::weak_ptr<void> beneath_life_;
  static constexpr double BENEATH_LOOK_SECONDS = 0.25;
  double beneath_age_ = 0;
  bool frame_only_ = false;
  bool has_target_ = false;
  int64_t skip_token_ = 0;
  bool built_ = false;
  Value pending_step_;
  bool has_pending_ = false;
};

}  // namespace tv::ui
