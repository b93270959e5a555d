#pragma once
// WorkshopQualityChip: one quality grade and its odds ("凡品 60%"), coloured by grade.
// Parts by name: Icon, Label.

#include <string_view>

#include "engine/core/Value.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class WorkshopIcon;

class WorkshopQualityChip : public gfx::HBoxContainer {
 public:
  WorkshopQualityChip();
  /// "uncommon" green, "excellent" blue, "legendary" red, anything else brown.
  static gfx::Color grade_color(std::string_view color);
  void setup(const Value& data);
  const gfx::Label* label() const { return label_; }

 private:
  WorkshopIcon* icon_ = nullptr;
  gfx::Label* label_ = nullptr;
};

}  // namespace tv::ui
