#pragma once
// DefenseResultCard: the paper card that shows what one defence command
// answered — a seal, the title and the body — until the player taps it.
// A refused command shows here like any other answer.
//
// Invariants: `clicked` fires once per tap whose pointer moved at most
// 12 px between press and release; a drag never fires it.
// Parts by name: Row, Seal, Column, Title, Body, Prompt.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class GlyphDisc;

class DefenseResultCard : public gfx::PanelContainer {
 public:
  static constexpr float TAP_TRAVEL = 12.f;
  static constexpr const char* PROMPT = "点击收起";

  DefenseResultCard();

  /// A command's result: `title`, `body` (or `text`), and `success`/`blocked` for the seal.
  void setup(const Value& result);

  Signal<> clicked;

 protected:
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  GlyphDisc* seal_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  bool pressing_ = false;
  gfx::Vec2 press_at_{};
};

}  // namespace tv::ui
