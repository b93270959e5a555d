#pragma once
// The named effects a Material can ask for, their parameters and defaults,
// and the GLSL ES 3.00 code the renderer splices into its fragment program.
//
//   dissolve        progress 0..1 (0 shows all) or dissolve_amount 1..0 (1
//                   shows all; whichever hides more wins), edge_width,
//                   edge_color, noise_scale           fallback: fades out
//   ink_dissolve    dissolve_progress 1..0 (1 clear, 0 covered: ink spreads
//                   from `origin`, fractions of the drawn box), screen_size
//                   (keeps the spread round), ink_color, softness; ink over
//                   what is drawn, so a transparent rect is a cover
//                                                     fallback: ink fades in
//   ink_transition  progress 0..1 (ink floods from `center` until it covers
//                   all), softness, center (vec2, 0..1 of the drawn box),
//                   ink_color                         fallback: blends to ink
//   reveal          reveal_progress 0..1 (0 nothing, 1 all), reveal_origin
//                   (vec2), mask_texture (only where it is opaque),
//                   noise_texture (optional), softness   fallback: fades in
//   reveal_mask     progress 0..1 (0 hidden), softness, direction (vec2),
//                   mask (texture, optional)          fallback: fades in
//   glow            intensity x glow_intensity, glow_color  fallback: brightens
//   scan            progress 0..1, line_width, scan_color  fallback: plain
//   system_scan     reveal 0..1 (shown from the top down to it), scan_y (the
//                   line), flicker 0..1, line_width, scan_color
//                                                     fallback: reveal only
//   luma_to_alpha   strength 0..1 (1: alpha = luminance)   fallback: plain
// Every program also gets `u_time` (seconds) for effects that move.
// Effect uv: the texture coordinate of the drawn vertex (0..1 over a texture
// rect), so masks follow the picture.

#include <string>
#include <string_view>
#include <vector>

namespace tv::gfx {

struct EffectParamInfo {
  std::string name;
  int components = 1;  ///< 1, 2 or 4
  float defaults[4] = {0, 0, 0, 0};
};

struct EffectInfo {
  std::string name;
  std::vector<EffectParamInfo> params;
  /// Names of sampler parameters (bound to texture units 1..).
  std::vector<std::string> textures;
  /// GLSL: body of `vec4 effect(vec4 base, vec2 uv)`; `base` is the plain
  /// result with premultiplied alpha, and so must the return be. Uniforms
  /// are `u_<param>`; a texture also gets `int u_has_<name>`.
  std::string glsl;
  /// GLSL for the fallback program (must compile anywhere).
  std::string fallback_glsl;
};

/// Every effect known to the renderer.
const std::vector<EffectInfo>& effect_table();
/// The effect named `name`, or nullptr.
const EffectInfo* find_effect(std::string_view name);

}  // namespace tv::gfx
