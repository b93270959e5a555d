#pragma once
// A nine-patch picture: corners keep their size, edges stretch one way, the
// centre both ways (or is left out).

#include <array>

#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {

class NinePatchRect : public Control {
 public:
  explicit NinePatchRect(TextureRef tex = nullptr, std::string name = "NinePatchRect");

  void set_texture(TextureRef tex) { texture_ = std::move(tex); }
  const TextureRef& texture() const { return texture_; }
  /// Part of the texture used (empty = whole).
  void set_region(Rect2 r) { region_ = r; }
  /// Patch margins in Side order (texture pixels).
  void set_patch_margin(Side s, float m);
  void set_patch_margins(std::array<float, 4> m);
  void set_draw_center(bool on) { draw_center_ = on; }
  void set_tint(Color c) { tint_ = c; }

  Vec2 get_minimum_size() const override;
  void draw(Canvas& canvas) override;

 private:
  TextureRef texture_;
  Rect2 region_{};
  std::array<float, 4> margins_{0, 0, 0, 0};
  bool draw_center_ = true;
  Color tint_{1, 1, 1, 1};
};

}  // namespace tv::gfx
