#pragma once
// EmptyStateCard: what a list shows when it has nothing yet — a large seal
// character, a title, a wrapped body and, when the row names one, a compact
// action button. The card connects nothing to the button: a host that wants
// the press listens to action_button()->action_selected.
//
// Invariants: setup before ready keeps a deep copy (a later one replaces it);
// each applied row destroys the previous button at once, and ActionSlot is
// shown exactly when the row has a non-empty action.
// Parts by name: IconLabel, TitleLabel, BodyLabel, ActionSlot.

#include "engine/core/Value.h"
#include "ui/components/cards/BaseParchmentCard.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceButton;

class EmptyStateCard : public KitWidget<BaseParchmentCard> {
 public:
  static constexpr const char* DEFAULT_ICON = "卷";
  static constexpr const char* DEFAULT_TITLE = "暂无内容";
  static constexpr const char* DEFAULT_BODY = "等时机成熟，这里会添上新记录。";

  EmptyStateCard();

  ActionChoiceButton* action_button() const { return action_; }

 protected:
  void _on_ready() override;
  void apply_view(const Value& data) override;
  bool shows_defaults_at_ready() const override { return true; }

 private:
  gfx::Label* icon_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::VBoxContainer* slot_ = nullptr;
  ActionChoiceButton* action_ = nullptr;
};

}  // namespace tv::ui
