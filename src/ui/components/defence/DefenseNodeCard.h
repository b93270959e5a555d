#pragma once
// DefenseNodeCard: a paper card naming one defence work, its level and what
// it does in a line. Filled only through setup; a card set up before it is in
// the tree keeps the texts (its labels are built with it).
// Parts by name: Column, NodeName, NodeLevel, NodeDescription.

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class DefenseNodeCard : public gfx::PanelContainer {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/components/defense/DefenseNodeCard";

  DefenseNodeCard();

  /// {node_name, level, description}; each missing text takes its default.
  void setup(const Value& data);

 private:
  gfx::Label* name_ = nullptr;
  gfx::Label* level_ = nullptr;
  gfx::Label* description_ = nullptr;
};

}  // namespace tv::ui
