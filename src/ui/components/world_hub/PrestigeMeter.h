#pragma once
// PrestigeMeter: the household's prestige at a glance — a badge, the value
// and the title of its stage. It emits nothing and keeps no state.
// Nodes by name: HBox/BadgeTexture, HBox/VBox/ValueLabel, HBox/VBox/TitleLabel.

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class PrestigeMeter : public gfx::PanelContainer {
 public:
  PrestigeMeter();
  /// Fills the meter at once; a badge path without a packaged picture keeps the badge shown so far.
  void setup(const Value& data);

 private:
  gfx::TextureRect* badge_ = nullptr;
  gfx::Label* value_ = nullptr;
  gfx::Label* title_ = nullptr;
};

}  // namespace tv::ui
