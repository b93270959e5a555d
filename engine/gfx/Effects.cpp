#include "engine/gfx/Effects.h"

namespace tv::gfx {

namespace {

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

std::vector<EffectInfo> build_table() {
  std::vector<EffectInfo> t;
  t.push_back({"dissolve",
               {p1("progress", 0), p1("edge_width", 0.06f), p4("edge_color", 1.f, 0.62f, 0.25f, 1.f),
                p1("noise_scale", 12.f)},
               {},
               R"(
  float n = tv_noise(uv * u_noise_scale);
  float p = u_progress * (1.0 + u_edge_width);
  if (n < p - u_edge_width) return vec4(0.0);
  if (n < p) {
    float k = base.a;
    return vec4(u_edge_color.rgb * u_edge_color.a * k, u_edge_color.a * k);
  }
  return base;)",
               "  return base * clamp(1.0 - u_progress, 0.0, 1.0);"});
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
  t.push_back({"glow",
               {p1("intensity", 0.6f), p4("glow_color", 1.f, 0.9f, 0.6f, 1.f)},
               {},
               "  return vec4(base.rgb + u_glow_color.rgb * u_glow_color.a * u_intensity * base.a, base.a);",
               "  return vec4(base.rgb * (1.0 + 0.5 * u_intensity), base.a);"});
  t.push_back({"scan",
               {p1("progress", 0), p1("line_width", 0.06f), p4("scan_color", 0.3f, 0.95f, 1.f, 0.8f)},
               {},
               R"(
  float band = 1.0 - smoothstep(0.0, max(u_line_width, 1e-4), abs(uv.y - u_progress));
  return vec4(base.rgb + u_scan_color.rgb * u_scan_color.a * band * base.a, base.a);)",
               "  return base;"});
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
  static const std::vector<EffectInfo> table = build_table();
  return table;
}

const EffectInfo* find_effect(std::string_view name) {
  for (const auto& e : effect_table())
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace tv::gfx
