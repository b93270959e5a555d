#pragma once
// A named shader effect with its parameters, attached to drawing through
// Canvas::set_material. Effects (see Effects.h): "dissolve", "ink_transition",
// "reveal_mask", "glow", "scan", "luma_to_alpha". Parameters are looked up by
// name by the renderer; ones an effect does not know are ignored; missing
// ones take the effect's default. When an effect's program cannot be built
// the renderer uses that effect's plain fallback instead.
//
// Shared by pointer so that a tween can change a parameter and the next frame
// draws with it.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/gfx/Texture.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

struct ShaderParam {
  int components = 1;  ///< 1 float, 2 vec2, 4 vec4/colour
  float v[4] = {0, 0, 0, 0};
};

class Material {
 public:
  explicit Material(std::string effect = {}) : effect_(std::move(effect)) {}

  const std::string& effect() const { return effect_; }

  void set_param(std::string_view name, float value);
  void set_param(std::string_view name, Vec2 value);
  void set_param(std::string_view name, Color value);
  /// A texture parameter (e.g. a noise or mask picture).
  void set_texture(std::string_view name, TextureRef tex);

  /// Float value of a parameter (first component), or `fallback`.
  float get_float(std::string_view name, float fallback = 0) const;
  Vec2 get_vec2(std::string_view name, Vec2 fallback = {}) const;
  Color get_color(std::string_view name, Color fallback = {}) const;
  TextureRef get_texture(std::string_view name) const;
  bool has_param(std::string_view name) const;

  /// Counts the changes of parameters and textures (setting a value it
  /// already has is none): a picture with this material differs from one
  /// drawn before a change.
  uint64_t revision() const { return revision_; }

  const std::map<std::string, ShaderParam, std::less<>>& params() const { return params_; }
  const std::map<std::string, TextureRef, std::less<>>& textures() const { return textures_; }

 private:
  std::string effect_;
  std::map<std::string, ShaderParam, std::less<>> params_;
  std::map<std::string, TextureRef, std::less<>> textures_;
  uint64_t revision_ = 0;
  void store(std::string_view name, const ShaderParam& p);
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace tv::gfx
