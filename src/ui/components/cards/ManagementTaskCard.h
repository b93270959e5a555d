#pragma once
// ManagementTaskCard: one farm task from the farm's read model — its name,
// description, remaining time, a state word and an icon picture or character.
//
// Invariants: the state word and its colour come from one table ("待看" for
// any state it does not name); the picture shows only when it exists, else
// the character.
// Parts by name: IconTexture, IconLabel, TitleLabel, DescriptionLabel,
// StateLabel, TimeLabel.

#include <string_view>

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class GlyphDisc;

class ManagementTaskCard : public gfx::PanelContainer {
 public:
  struct StateWord {
    const char* word;
    gfx::Color color;
  };
  /// "in_progress" 进行中, "pending" 安排, "done" 已完成, "recommended" 先做, else 待看.
  static StateWord state_word(std::string_view state);

  ManagementTaskCard();

  /// `task_name`, `description`, `remaining_time`, `state` ("pending"), `icon`, `task_icon` ("工").
  void setup(const Value& data);

 protected:
  void _ready() override;

 private:
  gfx::TextureRect* icon_texture_ = nullptr;
  GlyphDisc* icon_label_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* description_ = nullptr;
  gfx::Label* state_ = nullptr;
  gfx::Label* time_ = nullptr;
};

}  // namespace tv::ui
