/*
 * Turns choice cards into buttons and splits their presses into two signals: `chosen` with the
 * card's id, or `refused` with a reason. The cards last set are kept for comparison, so setting
 * equal ones again leaves the buttons alone.
 */
#include "ui/screens/story/StoryChoiceBox.h"

#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/kit/KitText.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

StoryChoiceBox::StoryChoiceBox(float box_height, float button_height)
    : gfx::VBoxContainer("ChoiceBox"), button_height_(button_height) {
  set_separation(12);
  set_custom_minimum_size({0, box_height});
  KitText::add(this, TextRole::Subtitle, "做出你的选择", "ChoiceHeading")
      ->sized(36)
      ->tinted(UIStyle::COLOR_STORY_GOLD);
  list_ = make_child<ActionChoiceList>();
  // Without this flag the locked branch of the handler below would have nothing to report.
  list_->emit_locked_actions = true;
  list_->action_selected.connect(this, [this](const Value& card) {
    if (get_string(card, "state") == "locked" || get_string(card, "type") == "disabled") {
      refused.emit(ViewReads::text(card, "disabled_reason", "选择暂时办不成"));
      return;
    }
    chosen.emit(get_string(card, "id"));
  });
}

StoryChoiceBox::~StoryChoiceBox() { end_lifetime(); }

void StoryChoiceBox::set_choices(const Value& choices) {
  // A refresh during a press must not replace the buttons under the finger.
  if (choices == shown_) return;
  shown_ = choices;
  list_->setup(choices.is_array() ? choices : Value::array());
  // The buttons belong to the cards just set up, so their height is given after each setup.
  for (ActionChoiceButton* b : list_->buttons()) b->set_custom_minimum_size({0, button_height_});
}

}  // namespace tv::ui
