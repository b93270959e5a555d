#pragma once
// StoryActionPopup: the shared modal card that reports an action's outcome or
// asks for one confirmation — a dimmed backdrop, a parchment card with an
// optional scene picture, a badge, a title, a body revealed like writing, a
// row of change chips, the confirm button and a close button. One data
// dictionary per showing; hosts own it, place it over their page and listen
// to the two signals.
//
// Invariants:
//  - `action_confirmed` (only with a non-empty action id) comes before
//    `dismissed`; hide_popup emits neither.
//  - While shown it takes every press over its host; while hiding and hidden
//    it lets them through.
//  - Data shown before the popup is ready is kept (a later call replaces it)
//    and shown once it is; nothing is shown twice. While shown the back key
//    closes it as the close button does.
//  - The badge keeps the last colour a host gave it.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Types.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class ColorRect;
class FlowContainer;
class Label;
class PanelContainer;
class RichTextLabel;
class TextureRect;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class StoryActionPopup : public KitWidget<PopupShell> {
 public:
  static constexpr const char* NODE_NAME = "StoryActionPopup";
  static constexpr double APPEAR_DIM_SECONDS = 0.12;
  static constexpr double APPEAR_CARD_SECONDS = 0.18;
  static constexpr double BODY_REVEAL_DELAY_SECONDS = 0.06;
  static constexpr double BODY_REVEAL_SECONDS = 0.42;
  static constexpr double CONFIRM_REVEAL_DELAY_SECONDS = 0.08;
  static constexpr double CONFIRM_REVEAL_SECONDS = 0.12;
  static constexpr double HIDE_SECONDS = 0.12;
  static constexpr const char* BODY_COLOR = "#3E2A1F";

  StoryActionPopup();
  ~StoryActionPopup() override;

  void show_action(const Value& data);
  void hide_popup();
  bool is_shown() const { return shown_; }
  /// The body is still being revealed.
  bool revealing() const;
  gfx::Color badge_color() const { return badge_color_; }
  float card_min_width() const;
  /// The close button and the back key: dismissed, then hidden (a confirm emits dismissed too).
  void dismiss() override;

  Signal<const std::string&> action_confirmed;

 protected:
  void apply_view(const Value& data) override;
  bool takes_back_key() const override { return shown_; }
  void _process(double delta) override;
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  void finish_reveal();

  bool shown_ = false;
  bool hiding_ = false;
  double t_ = 0.0;
  std::string action_id_;
  gfx::Color badge_color_;
  gfx::ColorRect* backdrop_ = nullptr;
  gfx::PanelContainer* card_ = nullptr;
  gfx::TextureRect* scene_ = nullptr;
  gfx::PanelContainer* badge_ = nullptr;
  gfx::Label* badge_label_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::RichTextLabel* body_ = nullptr;
  gfx::VBoxContainer* result_box_ = nullptr;
  gfx::FlowContainer* effects_ = nullptr;
  gfx::Button* confirm_ = nullptr;
  gfx::Button* close_ = nullptr;
};

}  // namespace tv::ui
