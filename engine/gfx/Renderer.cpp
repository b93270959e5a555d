// Renderer: DrawList -> OpenGL ES 3.0.
//
// Sections: shader sources · programs and effects · textures · render ·
// targets and capture.

#include "engine/gfx/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <map>
#include <numeric>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/gfx/Effects.h"
#include "engine/gfx/Shader.h"

namespace tv::gfx {

// --- shader sources -----------------------------------------------------------

namespace {

// The attribute locations must match the attr() calls in Renderer::init. Shape data is `flat`
// because it belongs to the shape as a whole, while v_local is interpolated to give the fragment
// its place within the shape. u_ndc holds only scale and offset, so a rotation in the view has no
// effect here.
const char* kVertexSrc = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_kind;
layout(location = 4) in vec2 a_local;
layout(location = 5) in vec2 a_half;
layout(location = 6) in vec4 a_radius;
layout(location = 7) in vec4 a_border;
layout(location = 8) in vec4 a_bcolor;
layout(location = 9) in float a_feather;
uniform vec4 u_ndc;  // x scale, y scale, x offset, y offset: design -> clip space
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
flat out float v_kind;
flat out vec2 v_half;
flat out vec4 v_radius;
flat out vec4 v_border;
flat out vec4 v_bcolor;
flat out float v_feather;
void main() {
  gl_Position = vec4(a_pos.x * u_ndc.x + u_ndc.z, a_pos.y * u_ndc.y + u_ndc.w, 0.0, 1.0);
  v_uv = a_uv;
  v_color = a_color;
  v_kind = a_kind;
  v_local = a_local;
  v_half = a_half;
  v_radius = a_radius;
  v_border = a_border;
  v_bcolor = a_bcolor;
  v_feather = a_feather;
}
)";

// Helpers shared by the base and effect programs. The first line must remain #version, since
// fragment_source inserts its define right after it. tv_cover turns a signed distance into
// coverage: with a width of one pixel, d = -0.5 gives 1, d = 0 gives 0.5 and d = 0.5 gives 0; a
// negative feather gives a hard edge. tv_pm premultiplies, and the blending in render_list relies
// on that.
const char* kFragmentHead = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
flat in float v_kind;
flat in vec2 v_half;
flat in vec4 v_radius;
flat in vec4 v_border;
flat in vec4 v_bcolor;
flat in float v_feather;
uniform sampler2D u_tex;
uniform sampler2D u_atlas;
uniform int u_tex_premul;
uniform float u_time;  // seconds, for effects that move
out vec4 o_color;

float tv_hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float tv_noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(tv_hash(i), tv_hash(i + vec2(1.0, 0.0)), u.x),
             mix(tv_hash(i + vec2(0.0, 1.0)), tv_hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
// Rounded box distance; r = (top-left, top-right, bottom-right, bottom-left), y down.
float tv_box(vec2 p, vec2 b, vec4 r) {
  float rad = p.x > 0.0 ? (p.y > 0.0 ? r.z : r.y) : (p.y > 0.0 ? r.w : r.x);
  vec2 q = abs(p) - b + rad;
  return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - rad;
}
float tv_cover(float d, float feather, float px) {
  if (feather < 0.0) return d <= 0.0 ? 1.0 : 0.0;
  float w = max(max(feather, px), 1e-4);
  return clamp(0.5 - d / w, 0.0, 1.0);
}
vec4 tv_pm(vec4 c) { return vec4(c.rgb * c.a, c.a); }
const float kTvFullTurn = 6.2821;
)";

// TV_KINDS: the vertex kinds a program draws, one bit each (Color 1, Alpha 2,
// Box 4, Solid 8, Ring and any other 16, 32 for a ring that goes the whole
// way round, a disc: no arc to cut, and Discs 64). A software driver runs
// every branch of a shader for every pixel, so a batch of one or two kinds
// draws with a program that holds theirs alone; each kind's own steps are the
// same in all.
const char* kFragmentMain = R"(
void main() {
#if (TV_KINDS & 116) != 0
  vec2 fw = fwidth(v_local);
  float px = max(length(fw) * 0.7071, 1e-4);
#endif
  int kind = int(v_kind + 0.5);
  vec4 base = vec4(0.0);
  if (false) {
  }
#if (TV_KINDS & 1) != 0
  else if (kind == 0) {
    vec4 t = texture(u_tex, v_uv);
    if (u_tex_premul == 0) t.rgb *= t.a;
    base = t * tv_pm(v_color);
  }
#endif
#if (TV_KINDS & 2) != 0
  else if (kind == 1) {
    base = tv_pm(v_color) * texture(u_atlas, v_uv).r;
  }
#endif
#if (TV_KINDS & 4) != 0
  else if (kind == 2) {
    float d = tv_box(v_local, v_half, v_radius);
    float cover = tv_cover(d, v_feather, px);
    vec4 fill = tv_pm(v_color);
    vec4 bd = tv_pm(v_bcolor);
    float bsum = v_border.x + v_border.y + v_border.z + v_border.w;
    float bf = 0.0;
    if (bsum > 0.0) {
      vec2 c = vec2(v_border.x - v_border.z, v_border.y - v_border.w) * 0.5;
      vec2 h = v_half - vec2(v_border.x + v_border.z, v_border.y + v_border.w) * 0.5;
      if (h.x <= 0.0 || h.y <= 0.0) {
        bf = 1.0;
      } else {
        vec4 ri = max(v_radius - vec4(max(v_border.x, v_border.y), max(v_border.z, v_border.y),
                                      max(v_border.z, v_border.w), max(v_border.x, v_border.w)), 0.0);
        float di = tv_box(v_local - c, h, ri);
        bf = 1.0 - tv_cover(di, v_feather < 0.0 ? -1.0 : 0.0, px);
      }
    }
    base = mix(fill, bd, bf) * cover;
  }
#endif
#if (TV_KINDS & 8) != 0
  else if (kind == 3) {
    base = tv_pm(v_color);
  }
#endif
#if (TV_KINDS & 64) != 0
  else if (kind == 5) {
    // Each disc as the ring below covers it, rounded as a target of 8 bits a
    // channel takes a draw, then all of them over one another in drawing
    // order: the one blend that follows lands where the separate draws would,
    // less the roundings of their blends.
    float r = length(v_local);
    vec4 op4 = v_color.a * v_bcolor * clamp(0.5 - (r - v_radius) / px, 0.0, 1.0);
    float op5 = v_color.a * v_half.y * clamp(0.5 - (r - v_half.x) / px, 0.0, 1.0);
    vec4 stack = vec4(0.0);
    for (int i = 0; i < 5; ++i) {
      float a = i < 4 ? op4[i] : op5;
      vec4 layer = floor(clamp(vec4(v_color.rgb * a, a), 0.0, 1.0) * 255.0 + 0.5) / 255.0;
      stack = layer + stack * (1.0 - layer.a);
    }
    base = stack;
  }
#endif
#if (TV_KINDS & 48) != 0
  else {
    float r = length(v_local);
    float d = v_half.x > 0.0 ? max(v_half.x - r, r - v_half.y) : r - v_half.y;
#if (TV_KINDS & 16) != 0
    float span = v_radius.y;
    if (span < kTvFullTurn) {
      float a = mod(atan(v_local.y, v_local.x) - v_radius.x, 6.2831853);
      float ds = a <= span ? -min(a, span - a) * r : min(a - span, 6.2831853 - a) * r;
      d = max(d, ds);
    }
#endif
    base = tv_pm(v_color) * tv_cover(d, v_feather, px);
  }
#endif
  o_color = effect(base, v_uv);
}
)";

// A present's rectangles: the same pixels of a picture of the framebuffer's
// size, read as they are, the other way up (`u_rows`: the picture's height),
// or the same way up (0: a picture drawn `rows_up`).
const char* kPresentVertexSrc = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
uniform vec4 u_ndc;
void main() { gl_Position = vec4(a_pos * u_ndc.xy + u_ndc.zw, 0.0, 1.0); }
)";

// gl_FragCoord sits at pixel centres, so truncating it gives the pixel's index. With u_rows = 720,
// window row 0 at the bottom reads picture row 719. texelFetch takes no filter, so the copy is
// exact.
const char* kPresentFragmentSrc = R"(#version 300 es
precision highp float;
uniform sampler2D u_tex;
uniform int u_rows;
out vec4 o_color;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  o_color = texelFetch(u_tex, ivec2(p.x, u_rows > 0 ? u_rows - 1 - p.y : p.y), 0);
}
)";

// Marks full-turn rings. Those need no arc test, so a program with this bit but without 16 leaves
// out the atan step.
constexpr int kDiscBit = 32;
constexpr int kDiscsBit = 64;
// Comes to 95. Bit 32 is left out because the ring branch compiled for bit 16 also draws discs.
constexpr int kAllKinds = 31 | kDiscsBit;
// A ring's span of this much or more is a whole turn: no arc is cut from it
// (the shader's kTvFullTurn).
constexpr float kFullTurn = 6.2821f;

// The bit of TV_KINDS (above) a vertex draws with.
int kind_bit(const Vertex& v) {
  // The kind travels as a float, so it is rounded, as the fragment shader does too.
  const int k = int(v.kind + 0.5f);
  // Kinds 0 to 3 map to bits 1, 2, 4 and 8.
  if (k >= 0 && k < 4) return 1 << k;
  if (k == int(VertexKind::Discs)) return kDiscsBit;
  // For a ring radius[1] is its span, the v_radius.y the shader reads. A partial ring, or a kind
  // not known here, takes bit 16.
  return k == int(VertexKind::Ring) && v.radius[1] >= kFullTurn ? kDiscBit : 16;
}

// The program drawing every ring draws discs too, the same way.
int program_kinds(int kinds) { return (kinds & 16) != 0 ? kinds & ~kDiscBit : kinds; }

// Joins the pieces in the order GLSL needs: head, effect uniforms, effect(), then the main that
// calls it. `fallback` picks the effect's plain body with the same uniforms, so both forms are fed
// by set_effect_uniforms.
std::string fragment_source(const EffectInfo* fx, bool fallback, int kinds = kAllKinds) {
  std::string s = kFragmentHead;
  // #version has to come before anything else in a shader, so the define goes after the first
  // newline.
  s.insert(s.find('\n') + 1, "#define TV_KINDS " + std::to_string(kinds) + "\n");
  if (fx) {
    for (const auto& p : fx->params) {
      const char* type = p.components == 1 ? "float" : p.components == 2 ? "vec2" : "vec4";
      s += "uniform " + std::string(type) + " u_" + p.name + ";\n";
    }
    // Each texture gets a companion u_has_ flag, which lets the effect's code tell a missing
    // picture from a bound one.
    for (const auto& t : fx->textures) s += "uniform sampler2D u_" + t + ";\nuniform int u_has_" + t + ";\n";
    s += "vec4 effect(vec4 base, vec2 uv) {\n" + (fallback ? fx->fallback_glsl : fx->glsl) + "\n}\n";
  } else {
    // Without an effect the function must still exist, because the shared main calls it.
    s += "vec4 effect(vec4 base, vec2 uv) { return base; }\n";
  }
  return s + kFragmentMain;
}

// A run of triangles that one GL draw can send. `first` and `count` are indices into
// Impl::frame_indices, not into the draw list's own indices.
struct Batch {
  TextureRef texture;
  TextureRef atlas;
  BlendMode blend;
  MaterialRef material;
  bool clip_enabled;
  Rect2 clip;
  uint32_t first, count;
  int kinds = 0;  // the vertex kinds its triangles draw (TV_KINDS)
};

// The framebuffer's pixels a render draws: all of them without damage, else
// the damaged rectangles cut to the framebuffer.
std::vector<PixelRect> drawn_areas(const std::vector<PixelRect>& damage, Size2i fb) {
  std::vector<PixelRect> out;
  if (fb.w <= 0 || fb.h <= 0) return out;
  // An empty damage list means the full framebuffer, so a caller with nothing to draw has to say
  // so in another way; draw_rects checks for that itself.
  if (damage.empty()) {
    out.push_back({0, 0, fb.w, fb.h});
    return out;
  }
  for (const PixelRect& r : damage) {
    // Cuts by corners: in a 100x50 framebuffer {-10, 40, 30, 20} becomes {0, 40, 20, 10}.
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    int x1 = std::min(fb.w, r.x + r.w), y1 = std::min(fb.h, r.y + r.h);
    // Rectangles wholly outside are dropped, so a damage list with entries can still end in an
    // empty result.
    if (x1 > x0 && y1 > y0) out.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  return out;
}

}  // namespace

// --- programs and effects -------------------------------------------------------

struct Renderer::Impl {
  bool ready = false;
  uint32_t owner = 0;  // tags the GL names this renderer's context made
  std::string error;
  Shader base;
  // `shader` is null when both the effect's own code and its fallback failed to build; program_for
  // then draws with `base`.
  struct EffectProgram {
    std::unique_ptr<Shader> shader;
    bool own = false;  // false: the fallback (or base) draws
  };
  std::map<std::string, EffectProgram, std::less<>> effects;
  std::map<std::string, std::unique_ptr<Shader>, std::less<>> fallbacks;  // when effects are off
  std::map<int, std::unique_ptr<Shader>> base_variants;                   // by the kinds drawn, but all
  bool effects_on = true;
  // `in_use` lasts until the end of render(), so two offscreen pictures of one frame cannot share
  // a target.
  struct Pooled {
    RenderTargetRef target;
    uint64_t last_used = 0;
    bool in_use = false;
  };
  std::vector<Pooled> pool;
  uint64_t renders = 0;
  float time = 0;  // seconds, for effects that move (flicker)
  GLuint vao = 0, vbo = 0, ibo = 0;
  // Bytes allocated in the GL buffers, which grow but do not shrink.
  size_t vbo_cap = 0, ibo_cap = 0;
  TextureRef white;
  int draw_calls = 0, uploads = 0;
  int64_t pixels_drawn = 0, triangles = 0;
  // Scratch memory kept between calls to save allocations. Nested render_list calls use the same
  // vectors, so offscreen pictures must be finished before the outer call starts filling them.
  std::vector<uint32_t> frame_indices;
  std::vector<uint32_t> reaching_indices;  // a mend's: each rectangle's triangles, batch by batch
  std::vector<float> triangle_boxes;       // a mend's: the pixels each triangle can touch
  Shader present;
  GLuint present_vao = 0, present_vbo = 0;
  size_t present_cap = 0;
  std::vector<float> present_vertices;

  // A program's name among its kinds' variants: the effect's own for all kinds.
  static std::string variant_key(const std::string& name, int kinds) {
    // For example "glow" drawn with boxes only (bit 4) is kept as "glow/4".
    return kinds == kAllKinds ? name : name + "/" + std::to_string(kinds);
  }

  // Builds a variant on first use and caches it. A failed build is cached as null, so it is logged
  // once and later calls go straight to `base`, which can draw all kinds.
  Shader* base_for(int kinds) {
    if (kinds == kAllKinds || kinds == 0) return &base;
    auto it = base_variants.find(kinds);
    if (it == base_variants.end()) {
      auto sh = std::make_unique<Shader>();
      std::string err;
      if (!sh->build(kVertexSrc, fragment_source(nullptr, false, kinds), err)) {
        log::warning("[gfx] the program of kinds " + std::to_string(kinds) + " failed: " + err);
        sh.reset();
      }
      it = base_variants.emplace(kinds, std::move(sh)).first;
    }
    return it->second ? it->second.get() : &base;
  }

  // Works as base_for does, but keeps the effect's plain form in a map of its own. Switching
  // effects off and on therefore does not discard or mix up programs already built.
  Shader* fallback_for(const EffectInfo* fx, int kinds) {
    const std::string key = variant_key(fx->name, kinds);
    auto it = fallbacks.find(key);
    if (it == fallbacks.end()) {
      auto sh = std::make_unique<Shader>();
      std::string err;
      if (!sh->build(kVertexSrc, fragment_source(fx, true, kinds), err)) {
        log::warning("[gfx] effect fallback " + fx->name + " failed: " + err);
        sh.reset();
      }
      it = fallbacks.emplace(key, std::move(sh)).first;
    }
    return it->second ? it->second.get() : &base;
  }

  // `kinds`: the vertex kinds the batch draws (TV_KINDS); 0 or all: every kind.
  Shader* program_for(const MaterialRef& mat, int kinds = kAllKinds) {
    // Folds the disc bit away when partial rings are present: 48 becomes 16, which saves building
    // a second program that would draw the same.
    kinds = program_kinds(kinds);
    if (kinds == 0) kinds = kAllKinds;
    if (!mat || mat->effect().empty()) return base_for(kinds);
    const EffectInfo* fx = find_effect(mat->effect());
    // An effect name that find_effect does not know draws as if there were no material.
    if (!fx) return base_for(kinds);
    if (!effects_on) return fallback_for(fx, kinds);
    const std::string key = variant_key(fx->name, kinds);
    auto it = effects.find(key);
    if (it == effects.end()) {
      EffectProgram ep;
      ep.shader = std::make_unique<Shader>();
      std::string err;
      if (ep.shader->build(kVertexSrc, fragment_source(fx, false, kinds), err)) {
        // Set only when the effect's own code built; effect_available reports this flag.
        ep.own = true;
      } else {
        log::warning("[gfx] effect " + fx->name + " falls back: " + err);
        std::string err2;
        // The same Shader object is built again, now from the fallback source.
        if (!ep.shader->build(kVertexSrc, fragment_source(fx, true, kinds), err2)) {
          log::warning("[gfx] effect fallback " + fx->name + " failed: " + err2);
          ep.shader.reset();
        }
      }
      // Stored even without a shader, so a broken effect is not recompiled for each batch.
      it = effects.emplace(key, std::move(ep)).first;
    }
    return it->second.shader ? it->second.shader.get() : &base;
  }

  // Expects `sh` to be in use, since glUniform acts on the current program. `next_unit` is the
  // first free texture unit and moves on by one for each texture bound.
  void set_effect_uniforms(Shader* sh, const MaterialRef& mat, int& next_unit) {
    // `base` is compiled without effect uniforms, so there is nothing to set.
    if (!mat || sh == &base) return;
    const EffectInfo* fx = find_effect(mat->effect());
    if (!fx) return;
    for (const auto& p : fx->params) {
      int loc = sh->uniform("u_" + p.name);
      // A uniform the shader does not use is removed by GLSL compilers and has no location.
      if (loc < 0) continue;
      // Starts from the effect's defaults. A parameter set on the material replaces all four
      // floats, including those its overload left at 0.
      float v[4] = {p.defaults[0], p.defaults[1], p.defaults[2], p.defaults[3]};
      auto it = mat->params().find(p.name);
      if (it != mat->params().end())
        for (int i = 0; i < 4; ++i) v[i] = it->second.v[i];
      if (p.components == 1)
        glUniform1f(loc, v[0]);
      else if (p.components == 2)
        glUniform2f(loc, v[0], v[1]);
      else
        glUniform4f(loc, v[0], v[1], v[2], v[3]);
    }
    for (const auto& t : fx->textures) {
      TextureRef tex = mat->get_texture(t);
      int has = sh->uniform("u_has_" + t);
      int loc = sh->uniform("u_" + t);
      // ensure_uploaded binds on whichever unit is active, here unit 0, so it has to run before
      // the switch to next_unit.
      if (tex && ensure_uploaded(tex)) {
        glActiveTexture(GL_TEXTURE0 + next_unit);
        glBindTexture(GL_TEXTURE_2D, tex->gl_name());
        if (loc >= 0) glUniform1i(loc, next_unit);
        if (has >= 0) glUniform1i(has, 1);
        ++next_unit;
        // Back to unit 0, so that the next upload does not replace the texture just bound for the
        // effect.
        glActiveTexture(GL_TEXTURE0);
      } else {
        if (has >= 0) glUniform1i(has, 0);
        // With the flag at 0 the sampler is simply pointed at unit 0, which render_list fills for
        // each draw.
        if (loc >= 0) glUniform1i(loc, 0);
      }
    }
  }

  // --- textures ---------------------------------------------------------------
  bool ensure_uploaded(const TextureRef& tex) {
    // Returns whether the texture can be used in this context. When it has CPU pixels it is left
    // bound on the active unit, with its pixels, filter and wrap mode up to date.
    if (!tex) return false;
    // A texture without CPU pixels, such as a render target's, cannot be uploaded again, so it is
    // usable only in the context that made it.
    if (!tex->has_cpu_pixels()) return tex->gl_name() != 0 && tex->gl_owner() == owner;
    bool r8 = tex->format() == PixelFormat::R8;
    GLenum fmt = r8 ? GL_RED : GL_RGBA;
    GLint ifmt = r8 ? GL_R8 : GL_RGBA8;
    // Rows are tightly packed. Under GL's default alignment of 4, a one-channel row 5 pixels wide
    // would be read as 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (tex->gl_name() == 0 || tex->gl_owner() != owner) {
      // Never uploaded, or uploaded by another renderer whose name means
      // nothing in this context: make our own.
      GLuint name = 0;
      glGenTextures(1, &name);
      glBindTexture(GL_TEXTURE_2D, name);
      glTexImage2D(GL_TEXTURE_2D, 0, ifmt, tex->width(), tex->height(), 0, fmt, GL_UNSIGNED_BYTE,
                   tex->image().data());
      tex->set_gl_name(name, owner);
      tex->clear_dirty();
      tex->gl_params_applied_linear = !tex->filter_linear();  // force params below
      ++uploads;
    } else if (auto r = tex->dirty_region()) {
      glBindTexture(GL_TEXTURE_2D, tex->gl_name());
      // Uploads only the changed rectangle out of the full image: the row length gives the stride,
      // and the two skips move to its corner, so the data pointer stays at the image's start.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, tex->width());
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, int(r->pos.x));
      glPixelStorei(GL_UNPACK_SKIP_ROWS, int(r->pos.y));
      glTexSubImage2D(GL_TEXTURE_2D, 0, int(r->pos.x), int(r->pos.y), int(r->size.x), int(r->size.y), fmt,
                      GL_UNSIGNED_BYTE, tex->image().data());
      // These settings belong to the context, not the texture; left in place they would shift the
      // next upload.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
      glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
      tex->clear_dirty();
      ++uploads;
    } else {
      glBindTexture(GL_TEXTURE_2D, tex->gl_name());
    }
    // All branches above have left the texture bound, so parameters can be set here, and only when
    // they differ from those applied last.
    if (tex->gl_params_applied_linear != tex->filter_linear() ||
        tex->gl_params_applied_repeat != tex->repeat()) {
      GLint filt = tex->filter_linear() ? GL_LINEAR : GL_NEAREST;
      GLint wrap = tex->repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filt);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filt);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      tex->gl_params_applied_linear = tex->filter_linear();
      tex->gl_params_applied_repeat = tex->repeat();
    }
    return true;
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// The GL context must stay current until the destructor has returned, not just for its body: the
// pooled targets are members of Impl, and their framebuffers are deleted when impl_ is destroyed
// afterwards.
Renderer::~Renderer() {
  if (!impl_->ready) return;
  discard_queued_gl_texture_deletes(impl_->owner);
  if (impl_->vbo) glDeleteBuffers(1, &impl_->vbo);
  if (impl_->ibo) glDeleteBuffers(1, &impl_->ibo);
  if (impl_->vao) glDeleteVertexArrays(1, &impl_->vao);
  if (impl_->present_vbo) glDeleteBuffers(1, &impl_->present_vbo);
  if (impl_->present_vao) glDeleteVertexArrays(1, &impl_->present_vao);
}

// Needs a current GL context. Calling it again after success returns true at once. `ready` is set
// last, and the drawing methods do nothing until then.
bool Renderer::init() {
  auto& m = *impl_;
  if (m.ready) return true;
  static std::atomic<uint32_t> next_owner{1};
  // Ids start at 1 and differ between renderers, which is how ensure_uploaded notices a GL name
  // that came from another context.
  m.owner = next_owner++;
  // glGetString gives null when no context is current, which makes it a cheap first test.
  if (!glGetString(GL_VERSION)) {
    m.error = "no current GL context";
    return false;
  }
  std::string err;
  if (!m.base.build(kVertexSrc, fragment_source(nullptr, false), err)) {
    m.error = "base program: " + err;
    log::error("[gfx] " + m.error);
    return false;
  }
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  // The vertex array records the attribute layout and the index buffer binding, so both buffers
  // are bound while it is active.
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  const GLsizei stride = sizeof(Vertex);
  auto attr = [&](GLuint loc, GLint n, size_t off) {
    // With a buffer bound, the last argument of glVertexAttribPointer is a byte offset written as
    // a pointer, hence the cast.
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(off));
  };
  // Locations and component counts mirror the inputs in kVertexSrc; a change to Vertex has to be
  // made in both places.
  attr(0, 2, offsetof(Vertex, pos));
  attr(1, 2, offsetof(Vertex, uv));
  attr(2, 4, offsetof(Vertex, color));
  attr(3, 1, offsetof(Vertex, kind));
  attr(4, 2, offsetof(Vertex, local));
  attr(5, 2, offsetof(Vertex, half));
  attr(6, 4, offsetof(Vertex, radius));
  attr(7, 4, offsetof(Vertex, border));
  attr(8, 4, offsetof(Vertex, border_color));
  attr(9, 1, offsetof(Vertex, feather));
  glBindVertexArray(0);
  if (!m.present.build(kPresentVertexSrc, kPresentFragmentSrc, err)) {
    m.error = "present program: " + err;
    log::error("[gfx] " + m.error);
    return false;
  }
  glGenVertexArrays(1, &m.present_vao);
  glGenBuffers(1, &m.present_vbo);
  glBindVertexArray(m.present_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.present_vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  // A white pixel stands in where a batch has no texture or atlas. Multiplying by 1 leaves the
  // vertex colour as it is, so no separate program is needed.
  Image w(1, 1);
  w.fill({255, 255, 255, 255});
  m.white = Texture::from_image(std::move(w));
  m.ensure_uploaded(m.white);
  m.ready = true;
  return true;
}

bool Renderer::ready() const { return impl_->ready; }
const std::string& Renderer::error() const { return impl_->error; }
int Renderer::draw_calls_last_frame() const { return impl_->draw_calls; }
int64_t Renderer::triangles_drawn_last_frame() const { return impl_->triangles; }
int Renderer::texture_uploads_last_frame() const { return impl_->uploads; }
int64_t Renderer::pixels_drawn_last_frame() const { return impl_->pixels_drawn; }

// Finds out by building: program_for compiles the all-kinds program, which is stored under the
// plain effect name looked up below. With effects switched off it builds only the fallback, so
// only an effect built earlier counts as available.
bool Renderer::effect_available(std::string_view effect) const {
  if (!impl_->ready) return false;
  auto mat = std::make_shared<Material>(std::string(effect));
  impl_->program_for(mat);
  auto it = impl_->effects.find(effect);
  return it != impl_->effects.end() && it->second.own;
}

// --- render -------------------------------------------------------------------

void Renderer::set_effects_enabled(bool on) { impl_->effects_on = on; }
bool Renderer::effects_enabled() const { return impl_->effects_on; }
int Renderer::pooled_targets() const { return int(impl_->pool.size()); }

// Hands out a free pooled target of exactly this size or makes a new one. A reused target still
// holds its old pixels, so the caller has to clear it. The pointer stays owned by the pool.
RenderTarget* Renderer::acquire_target(Size2i size) {
  auto& m = *impl_;
  for (auto& p : m.pool)
    if (!p.in_use && p.target->size() == size) {
      p.in_use = true;
      p.last_used = m.renders;
      return p.target.get();
    }
  RenderTargetRef rt = create_render_target(size.w, size.h);
  if (!rt) return nullptr;
  m.pool.push_back({rt, m.renders, true});
  return rt.get();
}

// Runs one frame: resets the counters, deletes retired textures, draws the list with its nested
// pictures, then trims the pool. The counters cover the nested render_list calls too, except
// pixels_drawn, which counts the outer picture alone.
void Renderer::render(const DrawList& list, const RenderParams& params) {
  auto& m = *impl_;
  m.draw_calls = 0;
  m.uploads = 0;
  m.pixels_drawn = 0;
  m.triangles = 0;
  if (!m.ready) return;
  ++m.renders;
  m.time =
      float(double(tv::Clock::ticks_usec() % 3'600'000'000ull) / 1e6);  // wraps hourly: floats stay exact
  // GL names can be deleted only with their context current, so queued ones are collected here,
  // before drawing begins.
  for (unsigned name : take_queued_gl_texture_deletes(m.owner)) glDeleteTextures(1, &name);
  for (const PixelRect& r :
       drawn_areas(params.damage, params.target ? params.target->size() : params.framebuffer))
    m.pixels_drawn += r.area();
  render_list(list, params);
  // Targets unused for a few seconds of frames go; the rest wait for the next.
  std::erase_if(m.pool, [&](const Impl::Pooled& p) { return m.renders - p.last_used > 180; });
  // Released only now, because the outer list samples the nested pictures until its last draw.
  for (auto& p : m.pool) p.in_use = false;
}

// Draws a list into a target or the window, calling itself for the list's offscreen groups. The
// steps are: nested pictures, clear, sort and merge into batches, pick triangles for damaged
// areas, upload, draw.
void Renderer::render_list(const DrawList& list, const RenderParams& params) {
  auto& m = *impl_;
  // Offscreen pictures first, each into a target of its own for this frame.
  std::vector<DrawCommand> substituted;
  // The commands are copied only when there are offscreen groups to substitute; otherwise the list
  // is read in place.
  const std::vector<DrawCommand>* commands = &list.commands;
  if (!list.offscreens.empty()) {
    std::vector<TextureRef> pictures(list.offscreens.size());
    for (size_t i = 0; i < list.offscreens.size(); ++i) {
      const DrawList::Offscreen& o = list.offscreens[i];
      RenderTarget* rt = o.list ? acquire_target(o.pixels) : nullptr;
      if (!rt) {
        log::warning("[gfx] no offscreen target of " + std::to_string(o.pixels.w) + "x" +
                     std::to_string(o.pixels.h) + "; the group is not drawn");
        // Leaves pictures[i] null, which turns the group's commands into empty ones below.
        continue;
      }
      RenderParams p;
      p.target = rt;
      p.view = Transform2D::scaling({o.scale, o.scale});
      // Transparent, so that a pooled target's earlier picture does not show through.
      p.clear = Color{0, 0, 0, 0};
      render_list(*o.list, p);
      pictures[i] = rt->texture();
    }
    substituted = list.commands;
    for (DrawCommand& c : substituted) {
      if (c.offscreen < 0) continue;
      // An offscreen index beyond the list is handled like a picture that could not be made.
      c.texture = size_t(c.offscreen) < pictures.size() ? pictures[size_t(c.offscreen)] : nullptr;
      if (!c.texture) c.index_count = 0;  // no picture: draw nothing rather than a white box
      c.offscreen = -1;
    }
    commands = &substituted;
  }

  // GL state is set only from here on, because the nested calls above bind their own framebuffers
  // and viewports.
  Size2i fb = params.target ? params.target->size() : params.framebuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, params.target ? params.target->fbo() : 0);
  glViewport(0, 0, fb.w, fb.h);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Window rows, and those of a rows_up target, run bottom-up, while the list's y runs down.
  bool flip = params.target == nullptr || params.rows_up;
  // The pixels this call draws: all, or the damaged rectangles within the
  // framebuffer. Each is cleared and drawn whole in turn, so rectangles that
  // overlap still blend every command once.
  const bool whole = params.damage.empty();
  const std::vector<PixelRect> areas = drawn_areas(params.damage, fb);
  // The damage lies wholly outside the framebuffer, so nothing is cleared or drawn.
  if (areas.empty()) return;
  auto scissor = [&](const PixelRect& r) {
    glEnable(GL_SCISSOR_TEST);
    // GL counts scissor rows from the bottom: in a window 100 high, a rectangle at y 10 with
    // height 20 starts at 100 - 30 = 70.
    glScissor(r.x, flip ? fb.h - (r.y + r.h) : r.y, std::max(0, r.w), std::max(0, r.h));
  };
  if (params.clear) {
    const Color& c = *params.clear;
    // Targets hold premultiplied colours, so the clear colour is premultiplied as well.
    glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    for (const PixelRect& r : areas) {
      // glClear obeys the scissor, which keeps pixels outside the damage untouched.
      if (!whole) scissor(r);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  if (commands->empty() || fb.w <= 0 || fb.h <= 0) return;

  // Order by layer, then z, keeping recording order; then merge neighbours.
  std::vector<uint32_t> order(commands->size());
  std::iota(order.begin(), order.end(), 0u);
  // The sort must be stable: commands of equal layer and z overlap in the order they were
  // recorded.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const auto &ca = (*commands)[a], &cb = (*commands)[b];
    return ca.layer != cb.layer ? ca.layer < cb.layer : ca.z < cb.z;
  });
  std::vector<Batch> batches;
  m.frame_indices.clear();
  // The default window of triangles covers everything, and then the slicing below is skipped.
  const bool all_triangles = params.first_triangle == 0 && params.end_triangle == SIZE_MAX;
  size_t triangles_before = 0;  // in drawing order, as PictureTriangles counts them
  for (uint32_t ci : order) {
    const DrawCommand& c = (*commands)[ci];
    // Leaves out empty commands and those whose indices run past the list. Commands skipped here
    // or by the clip test do not advance triangles_before.
    if (c.index_count == 0 || c.first_index + c.index_count > list.indices.size()) continue;
    if (c.clip_enabled && c.clip.empty()) continue;
    uint32_t from = c.first_index, count = c.index_count;
    if (!all_triangles) {
      const size_t n = c.index_count / 3, at = triangles_before;
      triangles_before += n;
      // Intersects the command's triangles with the wanted window. With commands of 10 and 6
      // triangles and a window of 8 to 12, the first gives its triangles 8 and 9 (24 indices in, 6
      // long) and the second its first two.
      const size_t lo = std::max(at, params.first_triangle), hi = std::min(at + n, params.end_triangle);
      if (lo >= hi) continue;
      from = c.first_index + uint32_t(3 * (lo - at));
      count = uint32_t(3 * (hi - lo));
    }
    uint32_t first = uint32_t(m.frame_indices.size());
    m.frame_indices.insert(m.frame_indices.end(), list.indices.begin() + from,
                           list.indices.begin() + from + count);
    int kinds = 0;
    for (uint32_t k = from; k < from + count; ++k) {
      const uint32_t vi = list.indices[k];
      // An index without a vertex says nothing about its kind, so the batch takes the program that
      // draws all kinds.
      kinds |= vi < list.vertices.size() ? kind_bit(list.vertices[vi]) : kAllKinds;
    }
    bool merged = false;
    if (!batches.empty()) {
      // Only the last batch is tried, since joining an earlier one would change the drawing order.
      // Its state is put into a DrawCommand so that same_state can compare the two.
      Batch& b = batches.back();
      DrawCommand prev;
      prev.texture = b.texture;
      prev.atlas = b.atlas;
      prev.blend = b.blend;
      prev.material = b.material;
      prev.clip_enabled = b.clip_enabled;
      prev.clip = b.clip;
      if (prev.same_state(c)) {
        // A batch without a texture or atlas takes over the merged command's, and later commands
        // are compared against that.
        if (!b.texture) b.texture = c.texture;
        if (!b.atlas) b.atlas = c.atlas;
        // Adding the count is enough, because this command's indices were appended right after
        // those of the batch.
        b.count += count;
        b.kinds |= kinds;
        merged = true;
      }
    }
    if (!merged)
      batches.push_back(
          {c.texture, c.atlas, c.blend, c.material, c.clip_enabled, c.clip, first, count, kinds});
  }
  if (batches.empty()) return;
  // A mend draws in each damaged area only the triangles whose box reaches
  // into it (a pixel to spare, as the boxes were rounded out): a batch that
  // spans the page sends its few triangles there, not all of them once for
  // every area. `reach[a * batches + b]`: batch b's indices for area a.
  std::vector<std::pair<uint32_t, uint32_t>> reach;
  if (!whole) {
    // Each triangle's pixels, once: x0, y0, x1, y1.
    const Transform2D& v = params.view;
    // Four floats for each three indices: 30 indices are 10 triangles and need 40 floats.
    m.triangle_boxes.resize(m.frame_indices.size() / 3 * 4);
    for (size_t t = 0; t + 2 < m.frame_indices.size(); t += 3) {
      float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      bool known = true;
      for (size_t i = t; i < t + 3; ++i) {
        if (m.frame_indices[i] >= list.vertices.size()) {
          known = false;
          break;
        }
        const Vec2 p = list.vertices[m.frame_indices[i]].pos;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      float* box = &m.triangle_boxes[t / 3 * 4];
      // The difference is not finite when a coordinate is infinite, so one test covers both ends.
      if (!known || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) {
        // No finite box: it may touch anything.
        box[0] = box[1] = -INFINITY;
        box[2] = box[3] = INFINITY;
      } else {
        // Moves the box from design units to pixels and widens it by one: x from 10 to 20 under a
        // scale of 2 and no offset becomes 19 to 41.
        box[0] = v.a * x0 + v.tx - 1, box[1] = v.d * y0 + v.ty - 1;
        box[2] = v.a * x1 + v.tx + 1, box[3] = v.d * y1 + v.ty + 1;
      }
    }
    m.reaching_indices.clear();
    // One entry per area and batch: with 3 batches, area 1 and batch 2 share slot 1 * 3 + 2 = 5.
    reach.resize(areas.size() * batches.size());
    for (size_t a = 0; a < areas.size(); ++a) {
      const float rx0 = float(areas[a].x), ry0 = float(areas[a].y);
      const float rx1 = float(areas[a].x + areas[a].w), ry1 = float(areas[a].y + areas[a].h);
      for (size_t bi = 0; bi < batches.size(); ++bi) {
        const Batch& b = batches[bi];
        const uint32_t first = uint32_t(m.reaching_indices.size());
        // k / 3 finds the right box only as long as commands add whole triangles, so index counts
        // must be multiples of 3.
        for (uint32_t k = b.first; k + 2 < b.first + b.count; k += 3) {
          const float* box = &m.triangle_boxes[k / 3 * 4];
          // Plain overlap test; boxes that merely share an edge with the area do not count.
          // Triangles keep their order within the batch, so blending gives the same result as a
          // full draw.
          if (box[0] < rx1 && rx0 < box[2] && box[1] < ry1 && ry0 < box[3])
            m.reaching_indices.insert(m.reaching_indices.end(), &m.frame_indices[k], &m.frame_indices[k] + 3);
        }
        reach[a * batches.size() + bi] = {first, uint32_t(m.reaching_indices.size()) - first};
      }
    }
  }
  const std::vector<uint32_t>& indices = whole ? m.frame_indices : m.reaching_indices;

  // Uploads first, so that the draw loop only binds.
  for (const auto& b : batches) {
    // An upload binds its texture on the active unit, which in the middle of drawing would replace
    // a batch's texture.
    if (b.texture) m.ensure_uploaded(b.texture);
    if (b.atlas) m.ensure_uploaded(b.atlas);
    if (b.material)
      for (const auto& [name, tex] : b.material->textures()) m.ensure_uploaded(tex);
  }

  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  size_t vbytes = list.vertices.size() * sizeof(Vertex);
  // Grows to at least double, so a slowly growing list does not reallocate each frame: a capacity
  // of 1000 bytes asked for 1200 becomes 2000. glBufferData with null only reserves the space, and
  // the call after it fills it.
  if (vbytes > m.vbo_cap) {
    m.vbo_cap = std::max(vbytes, m.vbo_cap * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vbo_cap), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), list.vertices.data());
  // Bound while the vertex array is active, so it stays the index buffer that glDrawElements
  // reads.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  size_t ibytes = indices.size() * sizeof(uint32_t);
  if (ibytes > m.ibo_cap) {
    m.ibo_cap = std::max(ibytes, m.ibo_cap * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.ibo_cap), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), indices.data());

  // Design -> pixels -> clip space. The default framebuffer has its origin at
  // the bottom, so it is flipped; targets are not, so their texture reads
  // top-down like any picture.
  const Transform2D& v = params.view;
  // Maps pixel 0 to -1 and the full width to 1: with no view scaling and a framebuffer 200 wide, x
  // = 50 becomes 50 * 2 / 200 - 1 = -0.5.
  float sx = v.a * 2.f / fb.w, ox = v.tx * 2.f / fb.w - 1.f;
  float sy = v.d * 2.f / fb.h, oy = v.ty * 2.f / fb.h - 1.f;
  // Negating both scale and offset mirrors the picture: y = 0 goes from -1 to 1, the top of the
  // window.
  if (flip) {
    sy = -sy;
    oy = -oy;
  }
  glEnable(GL_BLEND);
  Shader* current = nullptr;
  MaterialRef current_mat;
  // Areas form the outer loop, so one area gets all its batches in order before the next starts.
  // Together with the scissor this keeps overlapping areas correct.
  for (size_t a = 0; a < areas.size(); ++a) {
    const PixelRect& area = areas[a];
    for (size_t bi = 0; bi < batches.size(); ++bi) {
      const Batch& b = batches[bi];
      const auto [first, count] = whole ? std::pair{b.first, b.count} : reach[a * batches.size() + bi];
      // No triangle of this batch reaches the area, so program and texture changes are spared too.
      if (count == 0) continue;
      Shader* sh = m.program_for(b.material, b.kinds);
      // Uniform values stay with their program, so they are set again only when the program or the
      // material changes.
      if (sh != current || b.material != current_mat) {
        sh->use();
        glUniform4f(sh->uniform("u_ndc"), sx, sy, ox, oy);
        glUniform1f(sh->uniform("u_time"), m.time);
        glUniform1i(sh->uniform("u_tex"), 0);
        glUniform1i(sh->uniform("u_atlas"), 1);
        // Units 0 and 1 are taken by the picture and the glyph atlas, so effect textures start at
        // 2.
        int unit = 2;
        m.set_effect_uniforms(sh, b.material, unit);
        current = sh;
        current_mat = b.material;
      }
      const TextureRef& tex = b.texture ? b.texture : m.white;
      const TextureRef& atlas = b.atlas ? b.atlas : m.white;
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, atlas->gl_name());
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex->gl_name());
      // Set for each draw, because the texture can change while program and material stay the
      // same.
      glUniform1i(sh->uniform("u_tex_premul"), tex->premultiplied() ? 1 : 0);
      // The shader's output is premultiplied, so the source factor is ONE in both modes; additive
      // keeps all of the destination, and alpha scales it by what the source leaves uncovered.
      if (b.blend == BlendMode::Additive)
        glBlendFunc(GL_ONE, GL_ONE);
      else
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      if (b.clip_enabled) {
        float x0 = v.a * b.clip.pos.x + v.tx, x1 = v.a * b.clip.end().x + v.tx;
        float y0 = v.d * b.clip.pos.y + v.ty, y1 = v.d * b.clip.end().y + v.ty;
        // Rounds outward so that partly covered pixels stay in: a clip from 10.4 to 20.2 becomes
        // 10 to 21.
        int ix = int(std::floor(x0)), iy = int(std::floor(y0));
        int iw = int(std::ceil(x1)) - ix, ih = int(std::ceil(y1)) - iy;
        // GL has a single scissor rectangle, so the clip and the damaged area are combined into
        // one.
        int cx0 = std::max(ix, area.x), cy0 = std::max(iy, area.y);
        int cx1 = std::min(ix + iw, area.x + area.w), cy1 = std::min(iy + ih, area.y + area.h);
        if (cx1 <= cx0 || cy1 <= cy0) continue;  // its clip lies outside this area
        scissor({cx0, cy0, cx1 - cx0, cy1 - cy0});
      } else if (!whole) {
        scissor(area);
      } else {
        // An earlier batch may have left its clip on.
        glDisable(GL_SCISSOR_TEST);
      }
      // The last argument is a byte offset into the bound index buffer, not an address.
      glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(size_t(first) * sizeof(uint32_t)));
      ++m.draw_calls;
      m.triangles += count / 3;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

// --- targets and capture ----------------------------------------------------------

RenderTarget::~RenderTarget() {
  // Deletes the framebuffer only; the colour texture belongs to texture_, which may be shared and
  // outlive the target.
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
}

// Returns null for a size outside 1..8192, before init has succeeded, or when GL rejects the
// framebuffer. Leaves framebuffer 0 bound, so callers bind their own afterwards, as render_list
// does.
RenderTargetRef Renderer::create_render_target(int w, int h) {
  if (!impl_->ready || w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mipmaps. Without them the texture would be incomplete
  // and could not be sampled, so a plain filter is set.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    // No RenderTarget exists yet to own these names, so they are deleted by hand.
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    return nullptr;
  }
  RenderTargetRef rt(new RenderTarget());
  rt->size_ = {w, h};
  rt->fbo_ = fbo;
  rt->texture_ = Texture::gpu_only(w, h);
  // Tagging the name with this renderer's id lets ensure_uploaded accept the texture although it
  // has no CPU pixels.
  rt->texture_->set_gl_name(tex, impl_->owner);
  // Drawing into the target writes premultiplied colours; without the mark the shader would
  // multiply by alpha a second time.
  rt->texture_->set_premultiplied(true);
  return rt;
}

void Renderer::present(RenderTarget* target, Size2i framebuffer) {
  if (!impl_->ready || !target) return;
  const Size2i s = target->size();
  // The picture is anchored at the window's top: a target 100 high in a window 120 high has its
  // row 0 at GL height 120 and ends at 20.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target->fbo());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  // A target's rows run top-down, the window's bottom-up: the copy flips.
  glBlitFramebuffer(0, 0, s.w, s.h, 0, framebuffer.h, framebuffer.w, framebuffer.h - s.h, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::present(RenderTarget* target, Size2i framebuffer, const std::vector<PixelRect>& rects) {
  draw_rects(target, framebuffer, rects, true);
}

// Copies rectangles of a target to the same pixels of the window through the present program.
// `flip` says that the target's rows run top-down; the rectangles themselves are given top-down in
// both cases.
void Renderer::draw_rects(RenderTarget* target, Size2i framebuffer, const std::vector<PixelRect>& rects,
                          bool flip) {
  auto& m = *impl_;
  // The shader reads the texel at the pixel's own position, so picture and window must have the
  // same size.
  if (!m.ready || !target || !(target->size() == framebuffer)) return;
  // One draw of all the rectangles, not a copy each: each copy switches
  // framebuffers there and back, and a software driver runs all it has
  // queued at every switch.
  const std::vector<PixelRect> areas = drawn_areas(rects, framebuffer);
  // Empty `rects` means nothing to copy here, whereas drawn_areas would turn it into the full
  // window, so it is tested separately.
  if (rects.empty() || areas.empty()) return;
  m.present_vertices.clear();
  const float h = float(framebuffer.h);
  for (const PixelRect& r : areas) {
    // Turns top-down rows into GL's bottom-up ones: with h = 100, a rectangle at y 10 and 20 high
    // covers 70 to 90.
    const float x0 = float(r.x), x1 = float(r.x + r.w), y0 = h - float(r.y + r.h), y1 = h - float(r.y);
    // Two triangles for each rectangle, which is six corners or 12 floats.
    m.present_vertices.insert(m.present_vertices.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, framebuffer.w, framebuffer.h);
  glDisable(GL_SCISSOR_TEST);
  // The window's pixels are to be replaced, not blended with; render_list turns blending on again
  // for its own draws.
  glDisable(GL_BLEND);
  m.present.use();
  glUniform4f(m.present.uniform("u_ndc"), 2.f / float(framebuffer.w), 2.f / h, -1.f, -1.f);
  // 0 makes the shader read rows as they lie; otherwise the height is used to mirror them.
  glUniform1i(m.present.uniform("u_rows"), flip ? framebuffer.h : 0);
  glUniform1i(m.present.uniform("u_tex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, target->texture()->gl_name());
  glBindVertexArray(m.present_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.present_vbo);
  const size_t bytes = m.present_vertices.size() * sizeof(float);
  if (bytes > m.present_cap) {
    m.present_cap = std::max(bytes, m.present_cap * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.present_cap), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), m.present_vertices.data());
  // Two floats make a vertex, so one rectangle counts as 6.
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(m.present_vertices.size() / 2));
  glBindVertexArray(0);
}

// Copies between two targets of equal size, pixel for pixel and without a flip. An empty `rects`
// copies nothing, unlike an empty damage list in render().
void Renderer::copy(RenderTarget* from, RenderTarget* to, const std::vector<PixelRect>& rects) {
  if (!impl_->ready || !from || !to || !(from->size() == to->size())) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from->fbo());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->fbo());
  glDisable(GL_SCISSOR_TEST);
  for (const PixelRect& r : rects)
    glBlitFramebuffer(r.x, r.y, r.x + r.w, r.y + r.h, r.x, r.y, r.x + r.w, r.y + r.h, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// For a picture drawn with rows_up, whose rows already run the window's way.
void Renderer::copy_to_window(RenderTarget* from, Size2i framebuffer, const std::vector<PixelRect>& rects) {
  draw_rects(from, framebuffer, rects, false);
}

// Returns the pixels with the top row first, from the target or, when that is null, from the
// window. The image is empty when the renderer is not ready or the size is not positive.
Image Renderer::read_pixels(RenderTarget* target, Size2i framebuffer) {
  Size2i size = target ? target->size() : framebuffer;
  if (!impl_->ready || size.w <= 0 || size.h <= 0) return {};
  Image img(size.w, size.h);
  glBindFramebuffer(GL_FRAMEBUFFER, target ? target->fbo() : 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.w, size.h, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!target) {  // GL rows run bottom-up on the default framebuffer
    std::vector<uint8_t> row(size_t(size.w) * 4);
    // Swaps rows from both ends towards the middle: with 5 rows, 0 and 4 then 1 and 3 change
    // places, and row 2 stays.
    for (int y = 0; y < size.h / 2; ++y) {
      uint8_t* a = img.data() + size_t(y) * size.w * 4;
      uint8_t* b = img.data() + size_t(size.h - 1 - y) * size.w * 4;
      std::copy(a, a + row.size(), row.begin());
      std::copy(b, b + row.size(), a);
      std::copy(row.begin(), row.end(), b);
    }
  }
  return img;
}

bool Renderer::save_png(std::string_view path, RenderTarget* target, Size2i framebuffer) {
  Image img = read_pixels(target, framebuffer);
  // An empty image means nothing could be read; the result is then false and no file is written.
  return !img.empty() && img.save_png(path);
}

}  // namespace tv::gfx
