#pragma once
// StoryChoiceBox: the reader's "做出你的选择" with the page's choice cards.
// An open choice reports its id; a closed one (state "locked") stays
// pressable and reports why it is closed, so a tap is never met with silence.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/VBoxContainer.h"

namespace tv::ui {

class ActionChoiceList;

class StoryChoiceBox : public gfx::VBoxContainer {
 public:
  StoryChoiceBox(float box_height, float button_height);
  ~StoryChoiceBox() override;

  /// The page's choice cards (action cards; a refused one carries `state` "locked" and
  /// `disabled_reason`). The same cards keep their buttons.
  void set_choices(const Value& choices);

  Signal<const std::string&> chosen;
  /// A closed choice pressed: its reason.
  Signal<const std::string&> refused;

 private:
  float button_height_;
  Value shown_ = Value::array();
  ActionChoiceList* list_ = nullptr;
};

}  // namespace tv::ui
