#pragma once
// SaveSlotDialog: the three save slots with their summaries, opened from the
// main menu to start a new game in a slot ("new") or to continue one
// ("continue"). It reads no save itself: the router hands it
// GameSession's slot list and acts on the choice.
//
// Invariants: a press only reports (slot_selected once per tap, with the
// values of the last set-up); setup rebuilds the list; the backdrop stops
// every pointer event under it.

#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceButton;

class SaveSlotDialog : public PopupShell {
 public:
  static constexpr const char* NODE_NAME = "SaveSlotDialog";
  static constexpr const char* LAYOUT_PATH = "ui/save/SaveSlotDialog";
  static constexpr const char* TITLE_TEXT = "选择档案";
  static constexpr const char* CANCEL_TEXT = "取消";
  static constexpr const char* BODY_CONTINUE =
      "选择一条世界线继续写下去。每条档案独立自动记录，不会互相覆盖。";
  static constexpr const char* BODY_NEW = "选择一条世界线开局。已有旧账的档案会先请你确认。";
  static constexpr const char* EMPTY_SLOT_TEXT = "尚未写下这条世界线";

  SaveSlotDialog();

  void setup(const Value& slot_summaries, const std::string& mode = "continue");

  /// "第%d日 · %d分钟 · %s" of a save summary.
  static std::string summary_line(const Value& summary);

  gfx::Label* desc_label() const { return desc_; }
  const std::vector<ActionChoiceButton*>& slot_buttons() const { return buttons_; }

  Signal<const std::string&, bool> slot_selected;
  Signal<> cancel_selected;

 private:
  gfx::Label* desc_ = nullptr;
  gfx::VBoxContainer* slots_ = nullptr;
  gfx::Button* cancel_ = nullptr;
  std::vector<ActionChoiceButton*> buttons_;
};

}  // namespace tv::ui
