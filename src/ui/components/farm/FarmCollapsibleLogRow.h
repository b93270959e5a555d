#pragma once
// FarmCollapsibleLogRow: a one-line summary with a fold-out detail text (the
// farm's current arrangement and today's harvest). A press anywhere on the
// row folds it open or shut.
//
// Invariants: every setup folds the row again unless its data says expanded;
// set_expanded always reports, also when nothing changed; setup before ready
// is kept and shown once built.
// Parts by name: Header (IconBox (Icon, IconGlyph), SummaryLabel, FoldLabel),
// DetailsLabel, ToggleButton.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/components/cards/BaseParchmentCard.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Button;
class Label;
}  // namespace tv::gfx

namespace tv::ui {

class ItemIconBox;

class FarmCollapsibleLogRow : public KitWidget<BaseParchmentCard> {
 public:
  explicit FarmCollapsibleLogRow(std::string name = "FarmCollapsibleLogRow");

  void set_expanded(bool value);
  bool is_expanded() const { return expanded_; }
  /// A page short of height keeps the summary to one line (cut with an ellipsis); otherwise it wraps.
  void set_one_line(bool value);
  gfx::Label* summary() const { return summary_; }
  gfx::Label* details() const { return details_; }

  Signal<bool> expanded_changed;

 protected:
  void _on_ready() override;
  void apply_view(const Value& data) override;
  bool shows_defaults_at_ready() const override { return true; }

 private:
  bool expanded_ = false;
  bool one_line_ = false;
  ItemIconBox* icon_ = nullptr;
  gfx::Label* summary_ = nullptr;
  gfx::Label* fold_ = nullptr;
  gfx::Label* details_ = nullptr;
  gfx::Button* toggle_ = nullptr;
};

}  // namespace tv::ui
