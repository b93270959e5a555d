/*
 * Turns a list of slot entries into one button each and passes a press on as slot_selected with
 * the slot's id and whether it holds a save. The frame and the cancel button are made once; setup
 * replaces the text and the slot buttons at each call.
 */
#include "ui/save/SaveSlotDialog.h"

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/save/SaveDialogFrame.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

SaveSlotDialog::SaveSlotDialog() : PopupShell(NODE_NAME, PopupShell::DIM_COLOR, "Backdrop") {
  SaveDialogFrame f = SaveDialogFrame::build(*this, TITLE_TEXT, 860);
  desc_ = f.desc;
  slots_ = f.column->make_child<gfx::VBoxContainer>("SlotsVBox");
  slots_->set_separation(16);
  slots_->set_mouse_filter(gfx::MouseFilter::Ignore);
  cancel_ = SaveDialogFrame::popup_button(f.column, "CancelButton", CANCEL_TEXT, "yellow");
  cancel_->pressed.connect(this, [this] { cancel_selected.emit(); });
}

std::string SaveSlotDialog::summary_line(const Value& summary) {
  std::string route = trim(get_string(summary, "route"));
  if (route.empty()) route = "未定路线";
  // A negative playtime counts as 0 and part minutes are dropped: 3599 seconds read as 59 minutes.
  // An empty summary gives "第1日 · 0分钟 · 未定路线".
  const int64_t minutes = std::max<int64_t>(0, get_int(summary, "playtime_seconds", 0)) / 60;
  return fmt("第%d日 · %d分钟 · %s", get_int(summary, "day", 1), minutes, route);
}

void SaveSlotDialog::setup(const Value& slot_summaries, const std::string& mode) {
  // Every mode other than "continue" gets the text for a new game.
  desc_->set_text(mode == "continue" ? BODY_CONTINUE : BODY_NEW);
  for (ActionChoiceButton* old : buttons_) {
    old->hide();
    old->queue_free();
  }
  buttons_.clear();
  // Anything but an array leaves the dialog with no slot buttons; the old ones are already gone
  // and cancel still works.
  if (!slot_summaries.is_array()) return;
  int i = 0;
  for (const Value& entry : slot_summaries) {
    // The number shown follows the position in the list, starting at 1, and is not taken from
    // slot_id.
    ++i;
    const std::string slot_id = get_string(entry, "slot_id", "slot_01");
    const bool exists = get_bool(entry, "exists");
    const Value& summary = dict_ref(entry, "summary");
    auto* button = slots_->add_child(ActionChoiceButton::instantiate());
    button->set_name("SlotButton_" + slot_id);
    button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    button->setup(Value{{"icon_text", std::to_string(i)},
                        {"title", fmt("档案 %d", i)},
                        {"description", exists ? summary_line(summary) : std::string(EMPTY_SLOT_TEXT)},
                        {"cost", exists ? "续写" : "开局"},
                        {"type", exists ? "primary" : "secondary"},
                        {"readable_font", true},
                        // "续写" under the line, so the day, the time and the route keep one line.
                        {"narrow_stack_layout", true}});
    // The id and the flag are captured by value, since the entry belongs to the caller's list and
    // may be gone at the press.
    button->action_selected.connect(
        this, [this, slot_id, exists](const Value&) { slot_selected.emit(slot_id, exists); });
    buttons_.push_back(button);
  }
}

}  // namespace tv::ui
