#pragma once
// BuildModalShell: the frame every construction popup sits in — a full-screen
// dim that swallows the pointer, a centred card with a title and a close
// button over a vertically scrolling content column, entering by fading in
// over 0.18 s while growing from 94 % with an overshoot over 0.24 s.
//
// Invariants: a tap on the dim does nothing; the close button and the back
// key emit dismissed (the host closes it); the card is never wider than
// the screen minus 48 (at least 480) nor taller than 95 % of it.
// Parts by name: Dim, Card/Column/{Header/{TitleLabel, CloseButton}, Scroll/Content}.

#include <string>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Label;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class BuildModalShell : public PopupShell {
 public:
  BuildModalShell(std::string name, float dim_alpha, std::string close_tip);

  void set_title(const std::string& title);
  gfx::VBoxContainer* content() const { return content_; }
  /// Sizes and centres the card on the screen: width min(max_width, max(480, w − 48)), height from the
  /// content's minimum plus `extra`, held to [min_height, max_height] and 95 % of the screen.
  void layout_card(float max_width, float min_height, float max_height, float extra);
  void play_entrance();
  gfx::PanelContainer* card() const { return card_; }

 protected:
  void _process(double delta) override;
  bool is_animating() const override { return refit_frames_ > 0; }

 private:
  void fit_height();

  float max_width_ = 760, min_height_ = 560, max_height_ = 1180, extra_ = 260;
  int refit_frames_ = 0;
  gfx::PanelContainer* card_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* content_ = nullptr;
};

}  // namespace tv::ui
