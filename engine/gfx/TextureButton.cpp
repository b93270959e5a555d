/*
 * Draws one picture per button state, using slot 0 when the state's own slot is empty, and takes
 * its minimum size from slot 0 alone. Placement is left to TextureRect::place, so both controls
 * stretch alike.
 */
#include "engine/gfx/TextureButton.h"

#include "engine/gfx/Canvas.h"

namespace tv::gfx {

TextureButton::TextureButton(TextureRef normal, std::string name) : Button({}, std::move(name)) {
  textures_[int(ButtonState::Normal)] = std::move(normal);
}

std::span<const std::string_view> TextureButton::theme_types() const {
  static constexpr std::string_view kTypes[] = {"TextureButton", "Button"};
  return kTypes;
}

void TextureButton::set_texture(ButtonState state, TextureRef tex) {
  textures_[int(state)] = std::move(tex);
  notify_minimum_size_changed();
}

void TextureButton::set_ignore_texture_size(bool on) {
  ignore_size_ = on;
  notify_minimum_size_changed();
}

Vec2 TextureButton::get_minimum_size() const {
  if (ignore_size_ || !textures_[0]) return {};
  return textures_[0]->size();
}

void TextureButton::draw(Canvas& canvas) {
  ButtonState st = draw_state();
  const TextureRef& tex = textures_[int(st)] ? textures_[int(st)] : textures_[0];
  if (!tex) return;
  Rect2 dst, src;
  // With the default mode a 200x100 picture in a 100x100 box is scaled by 0.5 and lands at (0,
  // 25), sized 100x50.
  TextureRect::place(stretch_, size(), tex->size(), dst, src);
  // Without a picture of its own, a disabled button dims the normal one.
  Color tint =
      (st == ButtonState::Disabled && !textures_[int(st)]) ? Color{1, 1, 1, 0.5f} : Color{1, 1, 1, 1};
  canvas.draw_texture_rect(tex, dst, src, tint);
}

}  // namespace tv::gfx
