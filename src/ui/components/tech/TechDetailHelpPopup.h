#pragma once
// TechDetailHelpPopup: the tech page's help card for the selected node: its
// name, where it sits in the tree, what it is and what its research does, in
// large readable type over a dimmed backdrop. Shows five texts and reports a
// dismissal with `closed`; it never hides or frees itself (its host does).
//
// Invariants:
//  - setup before ready keeps a copy and shows it once ready; later calls
//    show at once. Missing keys take "薪火技艺", "研究效果" or "".
//  - `closed` on the close button, the acknowledge button, or a primary press
//    on the backdrop; a release, a move or another button there does nothing.
// Parts by name: Scrim, Card, TitleLabel, MetaLabel, BodyLabel, EffectTitle,
// EffectBody, CloseButton, AckButton.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class TechDetailHelpPopup : public KitWidget<PopupShell> {
 public:
  TechDetailHelpPopup();

  Signal<> closed;  ///< the close and acknowledge buttons, a press on the backdrop, the back key

 protected:
  void _on_ready() override;
  void apply_view(const Value& data) override;
  bool shows_defaults_at_ready() const override { return true; }

 private:
  void fit_width();

  gfx::Control* card_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* meta_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::Label* effect_title_ = nullptr;
  gfx::Label* effect_body_ = nullptr;
};

}  // namespace tv::ui
