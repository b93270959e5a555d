#pragma once
// RewardedAdConfirmDialog: the yes/no question a screen may ask before it
// requests a rewarded video. A dark veil covers the whole parent and takes
// every tap; a parchment panel holds the title, the body and two buttons
// (decline first, confirm second).
//
// Invariants:
//  - The texts are fixed at creation; the content is built on entering the tree.
//  - The first press of either button emits `confirmed` or `cancelled` once
//    and frees the dialog at the end of the frame; later presses do nothing.
//  - There is no other way out (no back key, no tap outside); the host may free it.
// Parts by name: Veil, Center/Panel/Margin/Column (TitleLabel, BodyLabel,
// Buttons: CancelButton, ConfirmButton).

#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
}

namespace tv::ui {

class RewardedAdConfirmDialog : public PopupShell {
 public:
  static constexpr gfx::Color VEIL{0.08f, 0.05f, 0.03f, 0.72f};
  static constexpr gfx::Color PANEL_TINT{1.0f, 0.98f, 0.91f, 1.0f};
  static constexpr float PANEL_MIN_WIDTH = 720;
  static constexpr float BUTTON_WIDTH = 250;
  static constexpr const char* PANEL_TEXTURE = "assets/images/transparent/02_survival/050_blank_card.png";

  /// {title "确认", body "", confirm_text "确定", cancel_text "再想想"}.
  static std::unique_ptr<RewardedAdConfirmDialog> create(const Value& config);

  RewardedAdConfirmDialog();

  const std::string& title() const { return title_; }
  const std::string& body() const { return body_; }
  bool answered() const { return answered_; }
  gfx::Button* confirm_button() const { return confirm_; }
  gfx::Button* cancel_button() const { return cancel_; }

  Signal<> confirmed;
  Signal<> cancelled;

 protected:
  void _enter_tree() override;

 private:
  void build();
  void answer(bool yes);

  std::string title_ = "确认";
  std::string body_;
  std::string confirm_text_ = "确定";
  std::string cancel_text_ = "再想想";
  bool built_ = false;
  bool answered_ = false;
  gfx::Button* confirm_ = nullptr;
  gfx::Button* cancel_ = nullptr;
};

}  // namespace tv::ui
