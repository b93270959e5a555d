#pragma once
// A picture in a box. Stretch modes: Scale (fill the box), Tile (repeat at the
// picture's size), Keep (top-left, own size), KeepCentered, KeepAspect (fit,
// top-left), KeepAspectCentered (fit, centred), KeepAspectCovered (fill,
// cropped, centred). With no texture nothing is drawn. The minimum size is
// the picture's size unless expand is on.

#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {

enum class StretchMode : uint8_t {
  Scale,
  Tile,
  Keep,
  KeepCentered,
  KeepAspect,
  KeepAspectCentered,
  KeepAspectCovered
};

class TextureRect : public Control {
 public:
  explicit TextureRect(TextureRef tex = nullptr, std::string name = "TextureRect");

  void set_texture(TextureRef tex);
  const TextureRef& texture() const { return texture_; }
  void set_stretch_mode(StretchMode m) { stretch_ = m; }
  StretchMode stretch_mode() const { return stretch_; }
  /// Ignore the picture's size for the minimum size.
  void set_expand(bool on);
  void set_flip(bool h, bool v) { flip_h_ = h, flip_v_ = v; }

  /// Where the picture lands (local) and which part of it, for a mode.
  static void place(StretchMode mode, Vec2 box, Vec2 tex, Rect2& dst, Rect2& src);

  Vec2 get_minimum_size() const override;
  void draw(Canvas& canvas) override;

 private:
  TextureRef texture_;
  StretchMode stretch_ = StretchMode::Scale;
  bool expand_ = false, flip_h_ = false, flip_v_ = false;
};

}  // namespace tv::gfx
