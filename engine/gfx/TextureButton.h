#pragma once
// A button drawn with a picture per state (normal, hover, pressed, disabled;
// a missing one falls back to normal). Presses work as for Button.

#include "engine/gfx/Button.h"
#include "engine/gfx/TextureRect.h"

namespace tv::gfx {

class TextureButton : public Button {
 public:
  explicit TextureButton(TextureRef normal = nullptr, std::string name = "TextureButton");

  void set_texture(ButtonState state, TextureRef tex);
  const TextureRef& texture(ButtonState state) const { return textures_[int(state)]; }
  /// Ignore the picture's size for the minimum size.
  void set_ignore_texture_size(bool on);
  void set_stretch_mode(StretchMode m) { stretch_ = m; }

  std::span<const std::string_view> theme_types() const override;
  Vec2 get_minimum_size() const override;
  void draw(Canvas& canvas) override;
  /// Only the picture is drawn: a text set on it is for finding the button, no player reads it.
  std::optional<DrawnText> drawn_text() const override { return std::nullopt; }

 private:
  TextureRef textures_[4];
  bool ignore_size_ = false;
  StretchMode stretch_ = StretchMode::KeepAspectCentered;
};

}  // namespace tv::gfx
