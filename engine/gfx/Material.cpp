/*
 * Stores parameters and textures by name and raises a revision counter when a stored value really
 * changes. The set_param overloads pack their value into a four-float ShaderParam and hand it to
 * store, while the getters read the floats back or return the fallback.
 */
#include "engine/gfx/Material.h"

#include <algorithm>
#include <iterator>

namespace tv::gfx {

void Material::set_param(std::string_view name, float value) {
  ShaderParam p;
  p.components = 1;
  p.v[0] = value;
  store(name, p);
}

void Material::set_param(std::string_view name, Vec2 value) {
  ShaderParam p;
  p.components = 2;
  p.v[0] = value.x;
  p.v[1] = value.y;
  store(name, p);
}

void Material::set_param(std::string_view name, Color value) {
  ShaderParam p;
  p.components = 4;
  p.v[0] = value.r;
  p.v[1] = value.g;
  p.v[2] = value.b;
  p.v[3] = value.a;
  store(name, p);
}

void Material::store(std::string_view name, const ShaderParam& p) {
  auto it = params_.find(name);
  if (it != params_.end()) {
    const ShaderParam& was = it->second;
    // All four floats are compared. Overloads leave unused ones at 0, so equal values compare
    // equal and the revision stays put; a NaN differs from itself and counts as a change.
    if (was.components == p.components && std::equal(std::begin(was.v), std::end(was.v), std::begin(p.v)))
      return;
    it->second = p;
  } else {
    params_.emplace(std::string(name), p);
  }
  ++revision_;
}

void Material::set_texture(std::string_view name, TextureRef tex) {
  auto it = textures_.find(name);
  if (it != textures_.end() && it->second == tex) return;
  textures_.insert_or_assign(std::string(name), std::move(tex));
  ++revision_;
}

float Material::get_float(std::string_view name, float fallback) const {
  auto it = params_.find(name);
  return it == params_.end() ? fallback : it->second.v[0];
}

Vec2 Material::get_vec2(std::string_view name, Vec2 fallback) const {
  auto it = params_.find(name);
  return it == params_.end() ? fallback : Vec2{it->second.v[0], it->second.v[1]};
}

Color Material::get_color(std::string_view name, Color fallback) const {
  auto it = params_.find(name);
  if (it == params_.end()) return fallback;
  const auto& v = it->second.v;
  // A parameter without four components gives an opaque grey from its first one: 0.5 reads as
  // {0.5, 0.5, 0.5, 1}.
  return it->second.components == 4 ? Color{v[0], v[1], v[2], v[3]} : Color{v[0], v[0], v[0], 1};
}

TextureRef Material::get_texture(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

bool Material::has_param(std::string_view name) const { return params_.count(name) || textures_.count(name); }

}  // namespace tv::gfx
