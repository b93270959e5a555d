#pragma once
// The hub's own family status and rest popups, used until the village area
// registers its own (WorldHubPopups). Plain dialogs on the kit's home popup
// style: they show the views the hub builds and hand the rest command back.
//
// Invariants:
//  - Confirming the rest emits rest_confirmed once, with the rest command,
//    and frees the popup without closed; closing emits closed and frees it.
//  - A locked rest (the view's rest_locked) cannot be confirmed: the confirm
//    button is disabled beside the locked reason.
//  - A setup before the popup is ready is kept and applied once it is.
//  - Escape that no control took closes either popup as its close button does.
//  - The rest popup's buttons stay on screen on every phone: its cards scroll
//    (ScrollArea) where the phone is too short for them, and a shown warning
//    is scrolled into view.
// Nodes by name: DialogPanel, TitleLabel, CloseXButton; the rest popup's
// ScrollArea, EnergyCurrentLabel, EnergyNextLabel, YayaSatietyValue,
// GuRelationChange, ConsumeNote, WarningCard (WarnTitle, WarnBody), ButtonRow
// (CancelButton, ConfirmButton); the family popup's PlayerCard, YayaCard, GuCard and
// BottomCloseButton.

#include "ui/components/kit/KitWidget.h"
#include "ui/components/world_hub/HubPopupContracts.h"

namespace tv::gfx {
class Button;
class HBoxContainer;
class Label;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class HubRestPanel : public KitWidget<HubRestPopupBase> {
 public:
  /// The command a confirmed rest hands back.
  static Value rest_command();
  /// "确认歇息", "仍要歇息", "推进一旬" or "仍要推进一旬".
  static std::string confirm_text(bool monthly, bool warning);

  HubRestPanel();

 protected:
  void _on_ready() override;
  void _resized() override;
  void apply_view(const Value& view) override;

 private:
  void finish(bool confirmed);
  void fit_scroll();

  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* content_ = nullptr;  ///< the cards, in the scroll area
  gfx::HBoxContainer* buttons_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Button* confirm_ = nullptr;
  bool locked_ = false;        // the view's rest is locked: nothing to confirm
  bool show_warning_ = false;  // the warning card is to be scrolled into view
  bool done_ = false;
};

class HubFamilyStatusPanel : public KitWidget<HubFamilyStatusPopupBase> {
 public:
  /// "◆ ◆ ◇ ◇ ◇": five marks by affection.
  static std::string affection_marks(int64_t affection);

  HubFamilyStatusPanel();

 protected:
  void _on_ready() override;
  void apply_view(const Value& view) override;

 private:
  void close();

  gfx::VBoxContainer* content_ = nullptr;
  bool done_ = false;
};

}  // namespace tv::ui
