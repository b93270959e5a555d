#pragma once
// The hub's own family status and rest popups, used until the village area
// registers its own (WorldHubPopups). Plain dialogs on the kit's home popup
// style: they show the views the hub builds and hand the rest command back.
//
// Invariants:
//  - Confirming the rest emits rest_confirmed once, with the rest command,
//    and frees the popup without closed; closing emits closed and frees it.
//  - A setup before the popup is ready is kept and applied once it is.
//  - Escape that no control took closes either popup as its close button does.
// Nodes by name: DialogPanel, TitleLabel, CloseXButton; the rest popup's
// EnergyCurrentLabel, EnergyNextLabel, YayaSatietyValue, GuRelationChange,
// ConsumeNote, WarningCard (WarnTitle, WarnBody), CancelButton,
// ConfirmButton; the family popup's PlayerCard, YayaCard, GuCard and
// BottomCloseButton.

#include "ui/screens/world_hub/WorldHubPopups.h"

namespace tv::gfx {
class Button;
struct InputEvent;
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class HubRestPanel : public HubRestPopupBase {
 public:
  /// The command a confirmed rest hands back.
  static Value rest_command();
  /// "确认歇息", "仍要歇息", "推进一旬" or "仍要推进一旬".
  static std::string confirm_text(bool monthly, bool warning);

  HubRestPanel();
  void setup(const Value& view) override;

 protected:
  void _ready() override;
  void _unhandled_input(const gfx::InputEvent& e) override;

 private:
  void apply(const Value& view);
  void finish(bool confirmed);

  gfx::VBoxContainer* content_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Button* confirm_ = nullptr;
  Value pending_ = Value::object();
  bool done_ = false;
};

class HubFamilyStatusPanel : public HubFamilyStatusPopupBase {
 public:
  /// "◆ ◆ ◇ ◇ ◇": five marks by affection.
  static std::string affection_marks(int64_t affection);

  HubFamilyStatusPanel();
  void setup(const Value& view) override;

 protected:
  void _ready() override;
  void _unhandled_input(const gfx::InputEvent& e) override;

 private:
  void apply(const Value& view);
  void close();

  gfx::VBoxContainer* content_ = nullptr;
  Value pending_ = Value::object();
  bool done_ = false;
};

}  // namespace tv::ui
