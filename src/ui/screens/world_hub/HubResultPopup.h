#pragma once
// HubResultPopup: the world hub's one result card — a dimmed backdrop, a
// parchment card with an optional scene picture, a badge, a title, a body
// written in from nothing, a row of effect chips, one confirm button and a
// close button. The hub shows every command result and the rest settlement in
// it; it is driven by one view per showing and never frees itself.
//
// Invariants:
//  - While shown it takes every pointer event over its host; hidden (and
//    while it fades out) it lets them through.
//  - Confirm emits action_confirmed (only with a non-empty action id) and then
//    dismissed; close emits dismissed; hide_popup emits nothing.
//  - A press on the card while the body is still being written shows it whole
//    at once; once whole, a press does nothing.
//  - show_action before the popup is ready keeps the view and shows it once
//    ready; a later call replaces it. While shown the back key closes it as
//    the close button does.
// Nodes by name: Dim, CardRoot, SceneImg, ActionBadge, TitleLabel, BodyText,
// ResultVBox, EffectRow, ConfirmBtn, CloseBtn.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class ColorRect;
class FlowContainer;
class Label;
class PanelContainer;
class TextureRect;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class HubResultPopup : public KitWidget<PopupShell> {
 public:
  static constexpr double APPEAR_DIM_SECONDS = 0.12;
  static constexpr double APPEAR_CARD_SECONDS = 0.18;
  static constexpr double BODY_REVEAL_DELAY_SECONDS = 0.06;
  static constexpr double BODY_REVEAL_SECONDS = 0.42;
  static constexpr double CONFIRM_REVEAL_DELAY_SECONDS = 0.08;
  static constexpr double CONFIRM_REVEAL_SECONDS = 0.12;
  static constexpr double HIDE_SECONDS = 0.12;

  HubResultPopup();
  ~HubResultPopup() override;

  void show_action(const Value& data);
  void hide_popup();
  /// Shown and not fading out.
  bool is_shown() const { return shown_; }
  /// Closes as the close button does (dismissed, then hidden).
  void close();
  /// The close button and the back key close it; a confirm emits dismissed too, after action_confirmed.
  void dismiss() override { close(); }
  const std::string& action_id() const { return action_id_; }

  Signal<const std::string&> action_confirmed;

 protected:
  void apply_view(const Value& data) override;
  bool takes_back_key() const override { return shown_; }

 private:
  void build();
  void apply(const Value& data);
  void kill_tweens();
  void complete_body();
  void confirm();

  bool shown_ = false;
  std::string action_id_;
  gfx::ColorRect* dim_ = nullptr;
  gfx::PanelContainer* card_ = nullptr;
  gfx::TextureRect* scene_ = nullptr;
  gfx::Label* badge_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::VBoxContainer* result_box_ = nullptr;
  gfx::FlowContainer* effects_ = nullptr;
  gfx::Button* confirm_ = nullptr;
  gfx::Button* close_ = nullptr;
  gfx::Tween::Ref appear_, body_tween_, pulse_, hide_;
};

}  // namespace tv::ui
