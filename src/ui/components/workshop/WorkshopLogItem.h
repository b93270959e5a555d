#pragma once
// WorkshopLogItem: one line of the workshop log: what happened and when.
// Parts by name: TextLabel, TimeLabel.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/HBoxContainer.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class WorkshopLogItem : public gfx::HBoxContainer {
 public:
  WorkshopLogItem();
  /// The time shown for a record: its "time", else "第%d日 · %s" of day and time_ago, or either alone.
  static std::string time_text(const Value& data);
  void setup(const Value& data);

 private:
  gfx::Label* text_ = nullptr;
  gfx::Label* time_ = nullptr;
};

}  // namespace tv::ui
