#pragma once
// A toggle with a text on the left and a switch on the right; each tap flips
// it and emits `toggled` with the new state.

#include "engine/gfx/Button.h"

namespace tv::gfx {

class CheckButton : public Button {
 public:
  explicit CheckButton(std::string text = {}, std::string name = "CheckButton");

  std::span<const std::string_view> theme_types() const override;
  Vec2 get_minimum_size() const override;
  void draw(Canvas& canvas) override;
};

}  // namespace tv::gfx
