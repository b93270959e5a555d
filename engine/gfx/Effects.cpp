/*
 * Holds the effects as data: each entry pairs parameter defaults and sampler names with two GLSL
 * bodies, the full effect and a simpler fallback. The table is built once, on first use, and
 * lookups hand out pointers into it. The bodies work on premultiplied colour, so they scale rgb
 * and alpha together when hiding something and weight added light by base.a. The uniforms they
 * read are the parameter names with u_ in front, so renaming a parameter means editing both
 * bodies.
 */
#include "engine/gfx/Effects.h"

namespace tv::gfx {

namespace {

// Defaults beyond the first stay 0 from the struct's initialisers; components says how many of the
// four count.
EffectParamInfo p1(const char* name, float v) {
  EffectParamInfo p;
  p.name = name;
  p.components = 1;
  p.defaults[0] = v;
  return p;
}
EffectParamInfo p2(const char* name, float x, float y) {
  EffectParamInfo p;
  p.name = name;
  p.components = 2;
  p.defaults[0] = x;
  p.defaults[1] = y;
  return p;
}
// The colours given here have straight alpha: the shader bodies multiply rgb by a themselves.
EffectParamInfo p4(const char* name, float r, float g, float b, float a) {
  EffectParamInfo p;
  p.name = name;
  p.components = 4;
  p.defaults[0] = r;
  p.defaults[1] = g;
  p.defaults[2] = b;
  p.defaults[3] = a;
  return p;
}

// The braces fill EffectInfo by position: name, parameters, texture names, effect body, fallback
// body. Reordering the struct's members would silently swap the two strings.
std::vector<EffectInfo> build_table() {
  std::vector<EffectInfo> t;
  // Pixels whose noise is under a rising threshold vanish, and those just above it take the edge
  // colour. Stretching the threshold by edge_width lets the edge leave the picture too: at gone =
  // 1, p - edge_width is 1. With gone = 0.5 and width 0.06, p is 0.53, so noise below 0.47 is
  // cleared and 0.47 to 0.53 is edge. The edge is scaled by base.a to stay inside the picture's
  // shape.
  t.push_back({"dissolve",
               {p1("progress", 0), p1("dissolve_amount", 1.f), p1("edge_width", 0.06f),
                p4("edge_color", 1.f, 0.62f, 0.25f, 1.f), p1("noise_scale", 12.f)},
               {},
               R"(
  float gone = max(u_progress, 1.0 - clamp(u_dissolve_amount, 0.0, 1.0));
  float n = tv_noise(uv * u_noise_scale);
  float p = gone * (1.0 + u_edge_width);
  if (n < p - u_edge_width) return vec4(0.0);
  if (n < p) {
    float k = base.a;
    return vec4(u_edge_color.rgb * u_edge_color.a * k, u_edge_color.a * k);
  }
  return base;)",
               R"(
  float gone = max(u_progress, 1.0 - clamp(u_dissolve_amount, 0.0, 1.0));
  return base * clamp(1.0 - gone, 0.0, 1.0);)"});
  // The screen and scene transition: ink spreads from `origin` (fractions of
  // the drawn box) over whatever is drawn until it covers all of it.
  t.push_back({"ink_dissolve",
               {p1("dissolve_progress", 1.f), p2("origin", 0.5f, 0.5f), p2("screen_size", 1080.f, 1920.f),
                p4("ink_color", 0.075f, 0.055f, 0.04f, 0.78f), p1("softness", 0.12f)},
               {},
               R"(
  vec2 asp = (u_screen_size.x > 0.0 && u_screen_size.y > 0.0)
                 ? u_screen_size / max(u_screen_size.x, u_screen_size.y) : vec2(1.0);
  vec2 far = max(u_origin, vec2(1.0) - u_origin) * asp;
  float d = length((uv - u_origin) * asp) / max(length(far), 1e-4);
  float wobble = (tv_noise(uv * asp * 9.0) - 0.5) * 0.22;
  float p = clamp(u_dissolve_progress, 0.0, 1.0);
  float reach = (1.0 - p) * (1.0 + u_softness + 0.24);
  float cover = 1.0 - smoothstep(reach - u_softness, reach, d + wobble);
  cover *= 1.0 - step(0.999, p);  // fully clear at 1
  vec4 ink = vec4(u_ink_color.rgb * u_ink_color.a, u_ink_color.a) * clamp(cover, 0.0, 1.0);
  return ink + base * (1.0 - ink.a);)",
               R"(
  vec4 ink = vec4(u_ink_color.rgb * u_ink_color.a, u_ink_color.a) * (1.0 - clamp(u_dissolve_progress, 0.0, 1.0));
  return ink + base * (1.0 - ink.a);)"});
  // A layer that appears from `reveal_origin` outwards, broken up by noise,
  // only where `mask_texture` is opaque (a tilled or watered plot).
  t.push_back({"reveal",
               {p1("reveal_progress", 1.f), p2("reveal_origin", 0.5f, 0.5f), p1("softness", 0.15f)},
               {"mask_texture", "noise_texture"},
               R"(
  float inside = u_has_mask_texture != 0 ? texture(u_mask_texture, uv).a : 1.0;
  float n = u_has_noise_texture != 0 ? texture(u_noise_texture, uv).r : tv_noise(uv * 10.0);
  vec2 far = max(u_reveal_origin, vec2(1.0) - u_reveal_origin);
  float d = length(uv - u_reveal_origin) / max(length(far), 1e-4);
  float p = clamp(u_reveal_progress, 0.0, 1.0);
  float edge = p * (1.0 + u_softness + 0.3);
  float shown = 1.0 - smoothstep(edge - u_softness, edge, d + (n - 0.5) * 0.3);
  shown = p >= 0.999 ? 1.0 : (p <= 0.001 ? 0.0 : shown);
  return base * clamp(shown, 0.0, 1.0) * inside;)",
               R"(
  float inside = u_has_mask_texture != 0 ? texture(u_mask_texture, uv).a : 1.0;
  return base * clamp(u_reveal_progress, 0.0, 1.0) * inside;)"});
  // Dividing by 0.7072, half the diagonal of the unit square, puts the corners at d = 1 for the
  // default center. The extra 0.25 in reach outruns the wobble: for noise in 0..1 that adds at
  // most 0.125, while at progress 1 the soft band starts at 1.25, so the corners are fully inked.
  t.push_back({"ink_transition",
               {p1("progress", 0), p1("softness", 0.12f), p2("center", 0.5f, 0.5f),
                p4("ink_color", 0.09f, 0.08f, 0.07f, 1.f)},
               {},
               R"(
  float d = distance(uv, u_center) / 0.7072;
  float wobble = (tv_noise(uv * 9.0) - 0.5) * 0.25;
  float reach = u_progress * (1.0 + u_softness + 0.25);
  float cover = 1.0 - smoothstep(reach - u_softness, reach, d + wobble);
  vec4 ink = vec4(u_ink_color.rgb * u_ink_color.a, u_ink_color.a);
  return mix(base, ink, clamp(cover, 0.0, 1.0));)",
               R"(
  vec4 ink = vec4(u_ink_color.rgb * u_ink_color.a, u_ink_color.a);
  return mix(base, ink, clamp(u_progress, 0.0, 1.0));)"});
  // Pixels with a low m appear first. Without a mask, m is the position along direction, scaled so
  // that the box's extremes give 0 and 1; for (1, 0) it equals uv.x. A zero direction is replaced
  // by (1, 0) because it cannot be normalised. The edge travels to 1 + softness so that m = 1 is
  // fully shown at progress 1. The fallback ignores mask and direction and fades evenly.
  t.push_back({"reveal_mask",
               {p1("progress", 0), p1("softness", 0.1f), p2("direction", 1.f, 0.f)},
               {"mask"},
               R"(
  float m;
  if (u_has_mask != 0) {
    m = texture(u_mask, uv).r;
  } else {
    vec2 dir = length(u_direction) > 0.0 ? normalize(u_direction) : vec2(1.0, 0.0);
    m = clamp(dot(uv - 0.5, dir) / (abs(dir.x) * 0.5 + abs(dir.y) * 0.5) * 0.5 + 0.5, 0.0, 1.0);
  }
  float edge = u_progress * (1.0 + u_softness);
  float a = 1.0 - smoothstep(edge - u_softness, edge, m);
  return base * a;)",
               "  return base * clamp(u_progress, 0.0, 1.0);"});
  // Light is added in proportion to base.a and alpha is kept, so transparent pixels gain nothing.
  // The fallback ignores glow_color and scales the picture's own rgb, by 1.3 at the defaults.
  t.push_back({"glow",
               {p1("intensity", 0.6f), p1("glow_intensity", 1.f), p4("glow_color", 1.f, 0.9f, 0.6f, 1.f)},
               {},
               "  float k = u_intensity * u_glow_intensity;\n"
               "  return vec4(base.rgb + u_glow_color.rgb * u_glow_color.a * k * base.a, base.a);",
               "  return vec4(base.rgb * (1.0 + 0.5 * u_intensity * u_glow_intensity), base.a);"});
  // The band is brightest where uv.y equals progress and fades to nothing line_width away on both
  // sides. The 1e-4 floor keeps the two smoothstep edges apart when line_width is 0, since GLSL
  // leaves equal edges undefined.
  t.push_back({"scan",
               {p1("progress", 0), p1("line_width", 0.06f), p4("scan_color", 0.3f, 0.95f, 1.f, 0.8f)},
               {},
               R"(
  float band = 1.0 - smoothstep(0.0, max(u_line_width, 1e-4), abs(uv.y - u_progress));
  return vec4(base.rgb + u_scan_color.rgb * u_scan_color.a * band * base.a, base.a);)",
               "  return base;"});
  // The system scan panel: shown down to `reveal`, a bright line at `scan_y`
  // (both fractions of the height), and a flicker of `flicker` strength.
  t.push_back({"system_scan",
               {p1("reveal", 1.f), p1("scan_y", 0.f), p1("flicker", 0.f), p1("line_width", 0.05f),
                p4("scan_color", 0.3f, 0.95f, 1.f, 0.8f)},
               {},
               R"(
  float shown = 1.0 - smoothstep(u_reveal - 0.02, u_reveal, uv.y);
  shown = u_reveal >= 0.999 ? 1.0 : shown;
  float band = 1.0 - smoothstep(0.0, max(u_line_width, 1e-4), abs(uv.y - u_scan_y));
  float wave = 0.5 + 0.5 * sin(u_time * 37.0 + uv.y * 40.0) * sin(u_time * 11.0);
  float f = 1.0 - clamp(u_flicker, 0.0, 1.0) * 0.5 * wave;
  vec4 c = base * shown * f;
  return vec4(c.rgb + u_scan_color.rgb * u_scan_color.a * band * c.a, c.a);)",
               R"(
  float shown = uv.y <= u_reveal ? 1.0 : 0.0;
  return base * shown;)"});
  // Luminance has to be taken from straight colour, so the premultiplied rgb is divided by alpha
  // first, with a guard for alpha 0, and multiplied by the new alpha at the end. Opaque pure red
  // at strength 1 becomes alpha 0.299.
  t.push_back({"luma_to_alpha",
               {p1("strength", 1.f)},
               {},
               R"(
  vec3 straight = base.a > 0.0 ? base.rgb / base.a : vec3(0.0);
  float l = dot(straight, vec3(0.299, 0.587, 0.114));
  float a = mix(base.a, base.a * clamp(l, 0.0, 1.0), clamp(u_strength, 0.0, 1.0));
  return vec4(straight * a, a);)",
               "  return base;"});
  return t;
}

}  // namespace

const std::vector<EffectInfo>& effect_table() {
  // Initialised on the first call, which C++ makes thread-safe, and never changed afterwards, so
  // references and pointers to entries stay valid until static destruction.
  static const std::vector<EffectInfo> table = build_table();
  return table;
}

const EffectInfo* find_effect(std::string_view name) {
  // Linear search by exact, case-sensitive name; the result points into the static table and must
  // not be freed.
  for (const auto& e : effect_table())
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace tv::gfx
