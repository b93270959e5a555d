/*
 * Lays weather and time-of-day mood over a screen: tint and light, rain, painted weather pictures,
 * dust, stars and lightning. The constructor builds the nodes, materials and clips, _ready() adds
 * emitter settings and textures, and apply_context() then turns a snapshot and a screen name into
 * target values through AtmosphereRules. Tint, dust and stars reach their targets by tweens, rain
 * and painted weather by one clip-driven blend, and lightning by a timer that is set again after a
 * strike. The drawn layers hold no targets of their own: they read shared materials on each draw,
 * so animating means writing material parameters. All of it hangs under one scene layer, which is
 * hidden while the clip rectangle is 1 unit or less in either direction.
 */
#include "ui/components/atmosphere/AtmosphereOverlay.h"

// Sections: drawn layers · tables · building · clips · reading a context ·
// tint, dust and stars · rain and painted weather · lightning · clip
// rectangle · status.

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Timer.h"
#include "engine/gfx/AnimationClip.h"
#include "engine/gfx/AnimationPlayer.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/TextureCache.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/RectParticleEmitter.h"
#include "ui/animation/UiRandom.h"
#include "ui/components/kit/VerticalBand.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::ControlProperty;
using gfx::Ease;
using gfx::Trans;
using gfx::Vec2;

// Maps a number to a fraction from 0 up to 10006/10007, so never quite 1. The same number gives
// the same fraction on each frame, which lets the rain curtain keep its streaks without storing
// them.
float hash01(uint32_t n) { return float(stable_hash(std::to_string(n)) % 10007u) / 10007.f; }

}  // namespace

// ============================================================================
// Drawn layers
// ============================================================================

// The scene tint: the tint colour at its strength, sunlight from above,
// moonlight, drifting cloud shadow and the glow of a hearth from below.
class AtmosphereOverlay::TintLayer : public gfx::Control {
 public:
  explicit TintLayer(gfx::MaterialRef m) : Control("AtmosphereTint"), m_(std::move(m)) {
    set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    if (s.x <= 1 || s.y <= 1) return;
    const Color tint = m_->get_color("tint_color", {1, 1, 1, 1});
    const float strength = m_->get_float("tint_strength");
    // The strength replaces the colour's alpha: 0.3 lays the tint over the scene at 30 percent. As
    // with the other effects here, a strength of 0.001 or less skips the drawing altogether.
    if (strength > 0.001f) cv.draw_rect({{}, s}, tint.with_alpha(strength));
    // Sunlight is strongest at the top edge and gone at 60 percent of the height. Both ends share
    // the same red, green and blue, so only the opacity fades and not the hue. A strength of 0.5
    // gives a top alpha of 0.11.
    if (float sun = m_->get_float("sunlight_strength"); sun > 0.001f)
      draw_vertical_band(cv, s.x, 0, s.y * 0.6f, Color{1.0f, 0.86f, 0.58f, 0.22f * sun},
                         Color{1.0f, 0.86f, 0.58f, 0});
    if (float moon = m_->get_float("moonlight_strength"); moon > 0.001f)
      draw_vertical_band(cv, s.x, 0, s.y * 0.7f, Color{0.62f, 0.72f, 0.95f, 0.3f * moon},
                         Color{0.62f, 0.72f, 0.95f, 0});
    if (float cloud = m_->get_float("cloud_shadow_strength"); cloud > 0.001f) {
      // Broad soft shadows drifting slowly sideways.
      const int strips = 16;
      // The sine is shifted into 0..1 and then squared, which narrows the dark parts and widens
      // the clear ones; the alpha peaks at 0.35 times the strength. A step of 0.7 radians per
      // strip makes one wave about 9 strips wide, so the 16 strips show not quite two waves, and a
      // cycle takes about 42 seconds.
      auto shade = [&](int i) {
        const float a = 0.5f + 0.5f * std::sin(float(i) * 0.7f + float(time_) * 0.15f);
        return Color{0.05f, 0.06f, 0.08f, 0.35f * cloud * a * a};
      };
      for (int i = 0; i < strips; ++i) {
        const float x0 = s.x * float(i) / strips, x1 = s.x * float(i + 1) / strips;
        const Vec2 p[4] = {{x0, 0}, {x1, 0}, {x1, s.y}, {x0, s.y}};
        // Corners are coloured per edge: the right edge of strip i uses shade(i + 1), the same
        // value as the left edge of the next strip, so no seam shows. The last strip asks for
        // shade(16), which is fine because shade is computed and not looked up.
        const Color c[4] = {shade(i), shade(i + 1), shade(i + 1), shade(i)};
        cv.draw_polygon(p, c);
      }
    }
    if (float fire = m_->get_float("hearth_fire_strength"); fire > 0.001f) {
      // Swings between 0.8 and 1.0 a little more than once a second, so the glow at the bottom
      // edge moves between 1.28 and 1.6 times the hearth strength.
      const float flicker = 0.9f + 0.1f * std::sin(float(time_) * 7.f);
      draw_vertical_band(cv, s.x, s.y * 0.55f, s.y, Color{1.0f, 0.55f, 0.2f, 0},
                         Color{1.0f, 0.55f, 0.2f, 1.6f * fire * flicker});
    }
  }

 protected:
  void _process(double delta) override { time_ += delta; }

 private:
  gfx::MaterialRef m_;
  double time_ = 0;
};

// The rain curtain: long faint slanted sheets, bent by `wind`, at `intensity`.
class AtmosphereOverlay::CurtainLayer : public gfx::Control {
 public:
  explicit CurtainLayer(gfx::MaterialRef m) : Control("RainCurtain"), m_(std::move(m)) {
    set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    const float intensity = m_->get_float("intensity");
    if (s.x <= 1 || s.y <= 1 || intensity <= 0.001f) return;
    const float wind = m_->get_float("wind", -0.12f);
    cv.draw_rect({{}, s}, Color{0.55f, 0.6f, 0.66f, 0.1f * intensity});
    for (uint32_t k = 0; k < 80; ++k) {
      // Length (140 to 280) and speed (900 to just under 1400 units a second) come from the
      // streak's index alone. A random draw here would make the curtain jump about on each frame.
      const float len = 140 + 140 * hash01(k * 3 + 1);
      const float speed = 900 + 500 * hash01(k * 3 + 2);
      // The range of start positions is widened by the sideways reach of a slanted streak, so
      // neither side is left bare. With wind -0.12 and length 200 a streak ends 24 units to the
      // left of its start, so starts run from 0 to past the right edge; with a positive wind the
      // whole range moves left by that reach instead.
      const float span = s.x + std::fabs(wind) * len + 40;
      const float x = span * hash01(k * 3 + 3) - (wind < 0 ? 0 : std::fabs(wind) * len);
      // Each streak travels the height plus its own length before it wraps, so it appears and
      // vanishes out of sight. At height 1000 and length 200 the top runs from -200 to 1000; a
      // speed of 1000 repeats that every 1.2 seconds. The hashed offset staggers the streaks.
      const float y = std::fmod(float(time_) * speed + hash01(k + 101) * (s.y + len), s.y + len) - len;
      const float alpha = (0.1f + 0.14f * hash01(k + 211)) * intensity;
      cv.draw_line({x, y}, {x + wind * len, y + len}, Color{0.84f, 0.88f, 0.92f, alpha},
                   1.5f + hash01(k + 307));
    }
  }

 protected:
  void _process(double delta) override { time_ += delta; }

 private:
  gfx::MaterialRef m_;
  double time_ = 0;
};

// A painted weather layer: its picture tiled and drifting (`drift`: picture
// sizes per second), at `brightness`; with `strength_param` its opacity is
// also that parameter (the lens drops' `weather_strength`).
class AtmosphereOverlay::DriftingArt : public gfx::Control {
 public:
  // Without a strength_param the picture is drawn at full alpha, and its opacity is left to the
  // node's modulate, which the weather blend drives. The five scrolling layers work that way; the
  // lens drops name a parameter.
  DriftingArt(std::string name, gfx::MaterialRef m, std::string strength_param = {})
      : Control(std::move(name)), m_(std::move(m)), strength_(std::move(strength_param)) {
    set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  void set_texture(gfx::TextureRef t) { tex_ = std::move(t); }
  const gfx::TextureRef& texture() const { return tex_; }
  const gfx::MaterialRef& material() const { return m_; }
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    if (!tex_ || s.x <= 1 || s.y <= 1) return;
    float alpha = 1.f;
    if (m_ && !strength_.empty()) alpha = m_->get_float(strength_);
    if (alpha <= 0.001f) return;
    const Vec2 ts = tex_->size();
    // Also protects the tiling loops below, which step by the picture size and would not end on a
    // size of zero.
    if (ts.x < 1 || ts.y < 1) return;
    const Vec2 drift = m_ ? m_->get_vec2("drift") : Vec2{};
    const float bright = m_ ? m_->get_float("brightness", 1.f) : 1.f;
    // Turns drift from picture sizes into units and keeps the offset within one tile either way:
    // drift 0.0018 on a picture 1000 wide moves it 1.8 units a second. fmod keeps the sign, so a
    // leftward drift gives a negative offset.
    const float ox = std::fmod(drift.x * float(time_) * ts.x, ts.x);
    const float oy = std::fmod(drift.y * float(time_) * ts.y, ts.y);
    const Color c{bright, bright, bright, alpha};
    cv.push_clip_rect({{}, s});
    // Starting one tile before the offset covers the left and top edges for both signs. With a
    // tile of 512 and an offset of -384, tiles start at -896, -384 and 128; the first lies outside
    // and costs one hidden draw. The tiles overhang the layer, hence the clip around the loops,
    // whose push and pop must stay paired.
    for (float y = oy - ts.y; y < s.y; y += ts.y)
      for (float x = ox - ts.x; x < s.x; x += ts.x) cv.draw_texture_rect(tex_, {x, y, ts.x, ts.y}, {}, c);
    cv.pop_clip_rect();
  }

 protected:
  void _process(double delta) override { time_ += delta; }

 private:
  gfx::MaterialRef m_;
  std::string strength_;
  gfx::TextureRef tex_;
  double time_ = 0;
};

// The bolt: a jagged stroke with a branch, shaped by `bolt_seed`, lit by `intensity`.
class AtmosphereOverlay::BoltLayer : public gfx::Control {
 public:
  explicit BoltLayer(gfx::MaterialRef m) : Control("LightningBolt"), m_(std::move(m)) {
    set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    const float intensity = m_->get_float("intensity");
    if (s.x <= 1 || s.y <= 1 || intensity <= 0.01f) return;
    // The shape is rebuilt from the seed on each draw, so the bolt stands still while its
    // intensity flickers; a seed of 42.5 becomes 42517. The order of the randf() calls below is
    // part of the shape, and the braces of Vec2 fix it, since braced values are evaluated left to
    // right.
    SeededRng rng(uint64_t(m_->get_float("bolt_seed") * 1000.f) + 17);
    std::vector<Vec2> trunk{{s.x * float(0.25 + 0.5 * rng.randf()), 0}};
    // The trunk starts between 25 and 75 percent of the width and runs down to 45 to 65 percent of
    // the height. Each step falls at least 30 units, so the loop ends, and the last point may pass
    // the bottom by less than 70.
    const float bottom = s.y * float(0.45 + 0.2 * rng.randf());
    while (trunk.back().y < bottom)
      trunk.push_back(trunk.back() + Vec2{float(rng.randf() * 80 - 40), float(30 + rng.randf() * 40)});
    // The start lies above the bottom, so the trunk has at least two points and the middle index
    // is valid. From there the branch takes five steps, each going right and down.
    const size_t fork = trunk.size() / 2;
    std::vector<Vec2> branch{trunk[fork]};
    for (int i = 0; i < 5; ++i)
      branch.push_back(branch.back() + Vec2{float(20 + rng.randf() * 30), float(25 + rng.randf() * 25)});
    const Color glow{0.7f, 0.8f, 1.0f, 0.35f * intensity}, core{0.95f, 0.97f, 1.0f, intensity};
    // Wide, faint strokes go first so that the thin, bright cores lie on top of them.
    cv.draw_polyline(trunk, glow, 14);
    cv.draw_polyline(branch, glow, 8);
    cv.draw_polyline(trunk, core, 3.5f);
    cv.draw_polyline(branch, core, 2);
  }

 private:
  gfx::MaterialRef m_;
};

// ============================================================================
// Tables
// ============================================================================

const std::vector<AtmosphereOverlay::ArtPath>& AtmosphereOverlay::WEATHER_ART_PATHS() {
  // Every key but screen_droplets has a row of the same key in LAYERS; load_art() sends that one
  // to the lens layer. The list is made on the first call and lives on, so the returned reference
  // stays valid.
  static const std::vector<ArtPath> paths = {
      {"rain_far", "assets/images/transparent/08_weather/weather_rain_far_overlay.png"},
      {"rain_mid", "assets/images/transparent/08_weather/weather_rain_mid_overlay.png"},
      {"rain_near", "assets/images/transparent/08_weather/weather_rain_near_overlay.png"},
      {"mist_storm", "assets/images/transparent/08_weather/weather_storm_mist_overlay.png"},
      {"wet_edge", "assets/images/transparent/08_weather/weather_wet_edge_overlay.png"},
      {"screen_droplets", "assets/images/transparent/08_weather/weather_screen_droplets_overlay.png"},
  };
  return paths;
}

const std::vector<std::string>& AtmosphereOverlay::LIGHTNING_ART_PATHS() {
  // The order matters: load_art() takes the first three paths as main bolts and the rest as
  // branches, so a new main bolt also needs the split index there changed.
  static const std::vector<std::string> paths = {
      "assets/images/transparent/08_weather/lightning/lightning_01.png",
      "assets/images/transparent/08_weather/lightning/lightning_02.png",
      "assets/images/transparent/08_weather/lightning/lightning_03.png",
      "assets/images/transparent/08_weather/lightning/lightning_branch_01.png",
      "assets/images/transparent/08_weather/lightning/lightning_branch_02.png",
  };
  return paths;
}

namespace {

// One painted layer: `key` ties it to its picture and to the blend values, `node` names the
// control, `tint` is its modulate and `drift` goes to its scroll material in picture sizes per
// second.
struct LayerRow {
  const char* key;
  const char* node;
  Color tint;
  Vec2 drift;
};
// Every tint starts with alpha 0, because the weather transition supplies the opacity later and
// keeps only the red, green and blue from here. Rain drifts faster the nearer it is, and the wet
// edge stands still.
const LayerRow LAYERS[] = {
    {"rain_far", "RainFarArt", {0.78f, 0.84f, 0.86f, 0.f}, {0.0018f, -0.01f}},
    {"rain_mid", "RainMidArt", {0.84f, 0.89f, 0.9f, 0.f}, {0.0034f, -0.018f}},
    {"rain_near", "RainNearArt", {0.92f, 0.95f, 0.94f, 0.f}, {0.0055f, -0.026f}},
    {"mist_storm", "MistStormArt", {0.76f, 0.82f, 0.84f, 0.f}, {0.0007f, 0.0015f}},
    {"wet_edge", "WetEdgeArt", {0.78f, 0.86f, 0.87f, 0.f}, {0.f, 0.f}},
};

// The rain streak: 3 x 11, a bright centre column and faint sides, fading at both ends.
gfx::TextureRef rain_streak() {
  gfx::Image img(3, 11);
  for (int y = 0; y <= 10; ++y) {
    // Half a sine wave over the 11 rows, offset so that the ends stay faintly visible: the factor
    // is about 0.26 at rows 0 and 10 and 1 at row 5. The centre column's alpha byte therefore goes
    // from 38 up to 148 and back.
    const float fade = std::sin(3.14159265f * float(y + 1) / 12.f);
    auto px = [](float r, float g, float b, float a) {
      return gfx::Pixel{uint8_t(std::lround(r * 255)), uint8_t(std::lround(g * 255)),
                        uint8_t(std::lround(b * 255)), uint8_t(std::lround(std::clamp(a, 0.f, 1.f) * 255))};
    };
    img.set_pixel(1, y, px(0.82f, 0.84f, 0.82f, 0.58f * fade));
    if (y >= 3 && y <= 7) {
      img.set_pixel(0, y, px(0.72f, 0.75f, 0.74f, 0.1f * fade));
      img.set_pixel(2, y, px(0.72f, 0.75f, 0.74f, 0.1f * fade));
    }
  }
  return gfx::Texture::from_image(std::move(img));
}

// Shared by dust and stars. The dot is plain white because each emitter's own colour setting
// supplies the tone.
gfx::TextureRef white_dot() {
  gfx::Image img(2, 2);
  img.fill({255, 255, 255, 255});
  return gfx::Texture::from_image(std::move(img));
}

}  // namespace

std::string AtmosphereOverlay::resolve_day_phase(const Value& snapshot) {
  return AtmosphereRules::resolve_day_phase(snapshot);
}

// ============================================================================
// Building
// ============================================================================

AtmosphereOverlay::AtmosphereOverlay(std::string settings_path)
    : Control(NODE_NAME), flash_(std::move(settings_path)) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_full_rect();
  // Building in the constructor means the node pointers and materials exist before the overlay
  // enters a tree. Textures and emitter settings wait for _ready().
  build();
}

// The end callbacks of the dust and star fades capture this object, so no tween may outlive it.
AtmosphereOverlay::~AtmosphereOverlay() {
  for (auto& [key, t] : tweens_)
    if (t) t->kill();
}

void AtmosphereOverlay::build() {
  // The layers, tweens and clip tracks share these materials, and each parameter gets a value here
  // before anything animates it. The strengths start at 0, so tint, curtain, bolt and lens drops
  // stay invisible until a context is applied.
  tint_material_ = std::make_shared<gfx::Material>("atmosphere_tint");
  tint_material_->set_param("tint_color", Color{1, 1, 1, 1});
  for (const char* p : {"tint_strength", "sunlight_strength", "moonlight_strength", "cloud_shadow_strength",
                        "hearth_fire_strength"})
    tint_material_->set_param(p, 0.f);
  curtain_material_ = std::make_shared<gfx::Material>("rain_curtain");
  curtain_material_->set_param("wind", -0.12f);
  curtain_material_->set_param("intensity", 0.f);
  bolt_material_ = std::make_shared<gfx::Material>("lightning_bolt");
  bolt_material_->set_param("bolt_seed", 0.f);
  bolt_material_->set_param("intensity", 0.f);
  lens_material_ = std::make_shared<gfx::Material>("lens_droplets");
  lens_material_->set_param("weather_strength", 0.f);
  lens_material_->set_param("drift", Vec2{0.f, 0.02f});
  lens_material_->set_param("brightness", 1.f);

  auto layer = [](gfx::Control* parent, const char* name) {
    auto* c = parent->add_child(std::make_unique<gfx::Control>(name));
    c->set_full_rect();
    c->set_mouse_filter(gfx::MouseFilter::Ignore);
    return c;
  };
  // Unlike its children this layer gets no full rect: apply_clip_rect() gives it a position and
  // size, and its clipping keeps the weather inside that area.
  scene_layer_ = add_child(std::make_unique<gfx::Control>("SceneWeatherLayer"));
  scene_layer_->set_mouse_filter(gfx::MouseFilter::Ignore);
  scene_layer_->set_clip_contents(true);
  persistent_ = layer(scene_layer_, "PersistentWeather");
  tint_ = persistent_->add_child(std::make_unique<TintLayer>(tint_material_));
  tint_->set_full_rect();
  curtain_ = persistent_->add_child(std::make_unique<CurtainLayer>(curtain_material_));
  curtain_->set_full_rect();
  // One random draw serves all three emitters; adding 1 and 2 gives each a seed of its own.
  const uint64_t seed = uint64_t(UiRandom::index(1, 1'000'000));
  rain_ = persistent_->add_child(std::make_unique<RectParticleEmitter>("RainParticles", seed));
  dust_ = persistent_->add_child(std::make_unique<RectParticleEmitter>("DustParticles", seed + 1));
  stars_ = persistent_->add_child(std::make_unique<RectParticleEmitter>("Stars", seed + 2));
  art_layer_ = layer(persistent_, "WeatherArtLayer");
  art_layer_->set_clip_contents(true);
  for (const LayerRow& row : LAYERS) {
    // Each layer needs its own material because the drift differs from row to row. The art layer
    // owns the controls, while layers_ only points to them.
    auto m = std::make_shared<gfx::Material>("weather_art_scroll");
    m->set_param("drift", row.drift);
    m->set_param("brightness", 1.f);
    DriftingArt* art = art_layer_->add_child(std::make_unique<DriftingArt>(row.node, m));
    art->set_full_rect();
    layers_[row.key] = art;
  }
  gfx::Control* lens_layer = layer(persistent_, "LensDropletLayer");
  lens_ = lens_layer->add_child(
      std::make_unique<DriftingArt>("LensDropletArt", lens_material_, "weather_strength"));
  lens_->set_full_rect();

  // Kept apart from the persistent weather so that a strike can set this layer's modulate to the
  // screen's lightning strength without dimming rain or tint.
  transient_ = layer(scene_layer_, "TransientWeather");
  bolt_ = transient_->add_child(std::make_unique<BoltLayer>(bolt_material_));
  bolt_->set_full_rect();
  flash_rect_ = transient_->add_child(
      std::make_unique<gfx::ColorRect>(Color{0.92f, 0.95f, 1.0f, 1.0f}, "LightningFlash"));
  flash_rect_->set_full_rect();
  flash_rect_->set_mouse_filter(gfx::MouseFilter::Ignore);
  flash_rect_->set_modulate({1, 1, 1, 0});
  for (const char* name : {"LightningArt", "LightningBranchArt"}) {
    auto* art = transient_->add_child(std::make_unique<gfx::TextureRect>(nullptr, name));
    art->set_full_rect();
    art->set_expand(true);
    art->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
    art->set_mouse_filter(gfx::MouseFilter::Ignore);
    art->set_modulate({1, 1, 1, 0});
    (std::string_view(name) == "LightningArt" ? lightning_art_ : lightning_branch_art_) = art;
  }

  // One-shot, because the next wait is drawn at random after a strike has ended.
  timer_ = add_child(std::make_unique<tv::Timer>("LightningTimer"));
  timer_->set_one_shot(true);
  timer_->timeout.connect(this, [this] { play_lightning_flash(); });
  weather_player_ = add_child(std::make_unique<gfx::AnimationPlayer>("WeatherAnimationPlayer"));
  lightning_player_ = add_child(std::make_unique<gfx::AnimationPlayer>("LightningAnimationPlayer"));
  droplet_player_ = add_child(std::make_unique<gfx::AnimationPlayer>("DropletAnimationPlayer"));
  // Has to come last: the clips take hold of the flash rectangle, the lightning pictures, the
  // materials and the players made above.
  build_clips();
}

void AtmosphereOverlay::_ready() {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  apply_clip_rect();

  RectEmitterParams rain;
  rain.texture = rain_streak();
  rain.amount = 110;
  rain.lifetime = 1.15;
  // In all three emitters preprocess is at least as long as the lifetime (1.5 against 1.15 here,
  // equal for dust and stars), so a stream is already filled when it fades in.
  rain.preprocess = 1.5;
  rain.direction = {-0.34f, 1.0f};
  rain.spread_degrees = 5;
  rain.gravity = {-110, 340};
  rain.velocity_min = 640;
  rain.velocity_max = 900;
  rain.color = {0.82f, 0.84f, 0.82f, 0.56f};
  rain_->set_params(rain);
  const gfx::TextureRef dot = white_dot();
  RectEmitterParams dust;
  dust.texture = dot;
  dust.amount = 40;
  dust.lifetime = 6.0;
  dust.preprocess = 6.0;
  dust.direction = {-1.0f, 0.0f};
  dust.spread_degrees = 15;
  dust.gravity = {-50, 0};
  dust.velocity_min = 100;
  dust.velocity_max = 250;
  dust.color = {0.7f, 0.6f, 0.5f, 0.12f};
  dust_->set_params(dust);
  RectEmitterParams stars;
  stars.texture = dot;
  stars.amount = 30;
  stars.lifetime = 5.0;
  stars.preprocess = 5.0;
  stars.direction = {0, 0};
  stars.color = {1.0f, 1.0f, 1.0f, 0.2f};
  stars_->set_params(stars);
  // All three begin switched off and fully transparent. Each is switched on just before its alpha
  // starts to rise, so both steps are needed to make one visible.
  for (RectParticleEmitter* e : {rain_, dust_, stars_}) {
    e->set_full_rect();
    e->set_emitting(false);
    e->set_modulate({1, 1, 1, 0});
  }

  load_art();
  for (gfx::AnimationPlayer* p : {weather_player_, lightning_player_, droplet_player_}) p->play("RESET");
  // apply_clip_rect() returns early while the clip rectangle is empty, so the spawn areas are set
  // here as well.
  update_particle_bounds();
}

void AtmosphereOverlay::load_art() {
  for (const ArtPath& art : WEATHER_ART_PATHS()) {
    gfx::TextureRef tex = UIStyle::load_texture(art.path);
    // The lens drops have no row in LAYERS and are handled on their own. Without their picture the
    // layer is hidden, and droplets_loaded_ keeps the roll clip from being started.
    if (std::string_view(art.key) == "screen_droplets") {
      lens_->set_texture(tex);
      droplets_loaded_ = tex != nullptr;
      lens_->set_visible(droplets_loaded_);
      if (!droplets_loaded_) lens_material_->set_param("weather_strength", 0.f);
      continue;
    }
    // A picture that did not load is stored as null; drawing and blending then skip that layer.
    // For rain_mid the result is also remembered, because the weather targets depend on it.
    if (DriftingArt* layer = layer_for(art.key)) layer->set_texture(tex);
    if (std::string_view(art.key) == "rain_mid") rain_mid_loaded_ = tex != nullptr;
  }
  for (const LayerRow& row : LAYERS) {
    DriftingArt* layer = layer_for(row.key);
    if (layer == nullptr) continue;
    if (layer->texture()) layer->texture()->set_repeat(true);
    // Puts the row's colour back along with its alpha of 0, so a layer stays unseen until a
    // transition raises it.
    layer->set_modulate(row.tint);
    layer->show();
  }
  bolts_.clear();
  branches_.clear();
  const auto& paths = LIGHTNING_ART_PATHS();
  // The split tests the position in the path list and not the number loaded so far. If the second
  // main bolt is missing, the paths at 3 and 4 still end up among the branches.
  for (size_t i = 0; i < paths.size(); ++i)
    if (gfx::TextureRef tex = UIStyle::load_texture(paths[i])) (i < 3 ? bolts_ : branches_).push_back(tex);
  lightning_art_->set_texture(bolts_.empty() ? nullptr : bolts_.front());
  lightning_art_->set_visible(!bolts_.empty());
  lightning_branch_art_->set_texture(branches_.empty() ? nullptr : branches_.front());
  lightning_branch_art_->set_visible(!branches_.empty());
}

// Gives null for a key without a row, screen_droplets among them, so callers check the result.
AtmosphereOverlay::DriftingArt* AtmosphereOverlay::layer_for(std::string_view key) const {
  auto it = layers_.find(key);
  return it == layers_.end() ? nullptr : it->second;
}

// Halts what runs by itself: the strike timer, the clips and the particle streams. Running tweens
// are not touched here; the destructor ends those.
void AtmosphereOverlay::_exit_tree() {
  timer_->stop();
  for (gfx::AnimationPlayer* p : {weather_player_, lightning_player_, droplet_player_}) p->stop();
  for (RectParticleEmitter* e : {rain_, dust_, stars_}) e->set_emitting(false);
}

void AtmosphereOverlay::_resized() {
  apply_clip_rect();
  update_particle_bounds();
}

// ============================================================================
// Clips
// ============================================================================

void AtmosphereOverlay::build_clips() {
  using Key = gfx::AnimationClip::Key;
  // The three weather clips differ only in name and length. None holds a weather value: the track
  // just runs from 0 to 1 into set_weather_transition_progress(), which blends between whatever
  // start and target are stored at that time. One clip thus serves any pair of weathers.
  auto weather_clip = [this](const char* name, double length) {
    auto clip = std::make_unique<gfx::AnimationClip>(length);
    const int track = clip->add_setter_track(this, [this](const gfx::PropertyValue& v) {
      if (const float* f = std::get_if<float>(&v)) set_weather_transition_progress(*f);
    });
    clip->add_key(track, Key{0.0, 0.f, Trans::Sine, Ease::InOut});
    clip->add_key(track, Key{length, 1.f});
    clip->add_method_key(length, [this] { _on_weather_transition_finished(); });
    weather_player_->add_clip(name, std::move(clip));
  };
  weather_clip("weather_clear", WEATHER_CLEAR_LENGTH);
  weather_clip("weather_enter_rain", WEATHER_RAIN_LENGTH);
  weather_clip("weather_enter_storm", WEATHER_STORM_LENGTH);
  // Does nothing by itself; it exists because _ready() plays a clip of this name on each of the
  // three players.
  weather_player_->add_clip("RESET", std::make_unique<gfx::AnimationClip>(0.001));

  auto strike = std::make_unique<gfx::AnimationClip>(LIGHTNING_STRIKE_LENGTH);
  auto alpha_keys = [&strike](gfx::Control* target, std::initializer_list<std::pair<double, float>> keys) {
    const int track = strike->add_property_track(target, ControlProperty::Alpha);
    for (auto [t, v] : keys) strike->add_key(track, Key{t, v});
  };
  // The flash peaks twice, at 0.04 and 0.2 seconds, with a dip to 0.1 between, which gives the
  // double flicker. The drawn bolt below follows a similar rhythm, while the two pictures peak
  // once and fade.
  alpha_keys(flash_rect_, {{0.0, 0.f}, {0.04, 0.75f}, {0.12, 0.1f}, {0.2, 0.5f}, {0.6, 0.f}});
  alpha_keys(lightning_art_, {{0.0, 0.f}, {0.04, 1.f}, {0.3, 0.6f}, {0.6, 0.f}});
  alpha_keys(lightning_branch_art_, {{0.0, 0.f}, {0.06, 0.8f}, {0.25, 0.3f}, {0.6, 0.f}});
  // The track holds its own reference to the material, so it needs no access to the overlay's
  // members.
  gfx::MaterialRef bolt = bolt_material_;
  const int bolt_track = strike->add_setter_track(this, [bolt](const gfx::PropertyValue& v) {
    if (const float* f = std::get_if<float>(&v)) bolt->set_param("intensity", *f);
  });
  for (auto [t, v] : {std::pair{0.0, 0.f}, {0.03, 1.f}, {0.12, 0.3f}, {0.2, 0.9f}, {0.6, 0.f}})
    strike->add_key(bolt_track, Key{t, v});
  strike->add_method_key(LIGHTNING_STRIKE_LENGTH, [this] { _on_lightning_animation_finished(); });
  lightning_player_->add_clip("lightning_strike", std::move(strike));
  auto reset = std::make_unique<gfx::AnimationClip>(0.001);
  reset->add_method_key(0.0, [this] { cancel_lightning_flash(); });
  lightning_player_->add_clip("RESET", std::move(reset));

  // The drops' downward drift goes from 0.01 to 0.04 and back in four seconds. The first and last
  // keys carry the same value, so the loop closes without a jump.
  auto roll = std::make_unique<gfx::AnimationClip>(4.0);
  roll->set_loop(true);
  gfx::MaterialRef lens = lens_material_;
  const int roll_track = roll->add_setter_track(this, [lens](const gfx::PropertyValue& v) {
    if (const float* f = std::get_if<float>(&v)) lens->set_param("drift", Vec2{0.f, 0.01f + 0.03f * *f});
  });
  roll->add_key(roll_track, Key{0.0, 0.f, Trans::Sine, Ease::InOut});
  roll->add_key(roll_track, Key{2.0, 1.f, Trans::Sine, Ease::InOut});
  roll->add_key(roll_track, Key{4.0, 0.f});
  droplet_player_->add_clip("screen_droplet_roll", std::move(roll));
  auto droplet_reset = std::make_unique<gfx::AnimationClip>(0.001);
  droplet_reset->add_method_key(0.0, [lens] { lens->set_param("drift", Vec2{0.f, 0.02f}); });
  droplet_player_->add_clip("RESET", std::move(droplet_reset));
}

// ============================================================================
// Reading a context
// ============================================================================

void AtmosphereOverlay::apply_context(const Value& snapshot, std::string_view screen_name) {
  lightning_enabled_ = flash_.enabled();
  const std::string weather = AtmosphereRules::weather_key(snapshot);
  const std::string phase = AtmosphereRules::day_phase(snapshot);
  // The three comparisons must come before the members are overwritten below, or no change would
  // ever be seen.
  const bool weather_changed = weather != weather_;
  const bool context_changed = screen_name != context_;
  const bool phase_changed = phase != phase_;
  // A change of screen alone does not enter into the fade time; only weather and day phase do.
  fade_ = AtmosphereRules::fade_duration(weather_changed, phase_changed);
  weather_ = weather;
  phase_ = phase;
  context_ = std::string(screen_name);

  const WeatherPreset& preset = AtmosphereRules::weather_preset(weather_);
  const RouteMultipliers m = AtmosphereRules::route_multipliers(context_, phase_);

  // Tint.
  const TintTarget tint = AtmosphereRules::tint_target(weather_, phase_, m);
  {
    // The colour needs its own tween, since tween_param() handles single numbers. It starts from
    // the colour now in the material, so a fade cut short goes on without a jump, and it aims at
    // alpha 1 because tint_strength carries the opacity.
    auto& running = tweens_["tint_color"];
    if (running) running->kill();
    running = create_tween();
    gfx::MaterialRef mat = tint_material_;
    running
        ->tween_method<Color>([mat](Color c) { mat->set_param("tint_color", c); },
                              tint_material_->get_color("tint_color", {1, 1, 1, 1}), tint.color.with_alpha(1),
                              fade_)
        .set_trans(Trans::Sine)
        .set_ease(Ease::InOut);
  }
  tween_param("tint_strength", tint.strength, fade_);
  tween_param("sunlight_strength", tint.sunlight, fade_);
  tween_param("moonlight_strength", tint.moonlight, fade_);
  tween_param("cloud_shadow_strength", tint.cloud_shadow, fade_);
  tween_param("hearth_fire_strength", tint.hearth_fire, fade_);

  // A new weather or screen restarts the blend even if the targets come out equal. A change of
  // phase alone restarts it only when it moves a target.
  apply_rain(preset, m, weather_changed || context_changed);

  // Dust and stars: a stream that fades out keeps running where it belongs to the weather or the hour.
  const float dust = AtmosphereRules::dust_target(weather_, m);
  if (dust > 0.001f) {
    dust_->set_emitting(true);
    tween_alpha("dust", dust_, dust, fade_);
  } else {
    // The weather is read when the fade ends, not when it starts. Going from drought to rain fades
    // the dust and then stops the stream; on a screen that merely hides dust during a drought, the
    // stream runs on unseen and can fade back in at once.
    tween_alpha("dust", dust_, 0.f, fade_, [this] {
      if (weather_ != "drought_heat" && weather_ != "drought_dry") dust_->set_emitting(false);
    });
  }
  const float stars = AtmosphereRules::star_target(phase_, m);
  if (stars > 0.001f) {
    stars_->set_emitting(true);
    tween_alpha("stars", stars_, stars, fade_);
  } else {
    // Same rule as for dust, with dusk and night as the hours in which the hidden stream keeps
    // running.
    tween_alpha("stars", stars_, 0.f, fade_, [this] {
      if (phase_ != "night" && phase_ != "dusk") stars_->set_emitting(false);
    });
  }

  apply_lightning(m, weather_changed, context_changed);
}

// ============================================================================
// Tint, dust and stars
// ============================================================================

void AtmosphereOverlay::tween_param(const std::string& name, float to, double duration) {
  // tweens_ holds one running tween per key, and the old one is killed first so that two never
  // write the same parameter. Colour, dust and stars use this map too, so a new key must not
  // repeat an existing one.
  auto& running = tweens_[name];
  if (running) running->kill();
  running = create_tween();
  running->tween_shader_param(tint_material_, name, to, duration)
      .set_trans(Trans::Sine)
      .set_ease(Ease::InOut);
}

void AtmosphereOverlay::tween_alpha(const std::string& key, gfx::Control* node, float to, double duration,
                                    std::function<void()> at_end) {
  auto& running = tweens_[key];
  if (running) running->kill();
  running = create_tween();
  running->tween_property(node, ControlProperty::Alpha, to, duration)
      .set_trans(Trans::Sine)
      .set_ease(Ease::InOut);
  // Queued behind the fade, so it runs once the target alpha is reached. A newer fade under the
  // same key kills this tween, and a late stop cannot hit a stream that was just switched on
  // again.
  if (at_end) running->tween_callback(std::move(at_end));
}

float AtmosphereOverlay::tint_param(std::string_view name) const { return tint_material_->get_float(name); }

Color AtmosphereOverlay::tint_color() const { return tint_material_->get_color("tint_color", {1, 1, 1, 1}); }

// ============================================================================
// Rain and painted weather
// ============================================================================

void AtmosphereOverlay::apply_rain(const WeatherPreset& preset, const RouteMultipliers& m, bool force) {
  // Wind changes at once and is not part of the blend, so it is updated even when the call below
  // finds nothing new to do.
  curtain_material_->set_param("wind", preset.wind);
  start_weather_transition(AtmosphereRules::weather_targets(weather_, context_, m, rain_mid_loaded_), force);
}

// Reads what is on screen now and not the last targets. A transition interrupted halfway therefore
// starts from the values it had reached; a layer that is not there counts as 0.
WeatherTargets AtmosphereOverlay::shown_weather() const {
  WeatherTargets s;
  s.rain_curtain = curtain_material_->get_float("intensity");
  s.rain_particles = rain_->modulate().a;
  auto alpha = [this](const char* key) {
    DriftingArt* layer = layer_for(key);
    return layer ? layer->modulate().a : 0.f;
  };
  s.rain_far = alpha("rain_far");
  s.rain_mid = alpha("rain_mid");
  s.rain_near = alpha("rain_near");
  s.mist_storm = alpha("mist_storm");
  s.wet_edge = alpha("wet_edge");
  s.screen_droplets = lens_material_->get_float("weather_strength");
  return s;
}

void AtmosphereOverlay::start_weather_transition(const WeatherTargets& targets, bool force) {
  auto same = [](float a, float b) { return std::fabs(a - b) < 1e-4f; };
  // Without force, targets within 0.0001 of the present ones leave a running transition alone, so
  // applying the same context again does not start it over. The first call always goes through,
  // since no targets are stored yet.
  if (!force && has_targets_ && same(targets.rain_curtain, targets_.rain_curtain) &&
      same(targets.rain_particles, targets_.rain_particles) && same(targets.rain_far, targets_.rain_far) &&
      same(targets.rain_mid, targets_.rain_mid) && same(targets.rain_near, targets_.rain_near) &&
      same(targets.mist_storm, targets_.mist_storm) && same(targets.wet_edge, targets_.wet_edge) &&
      same(targets.screen_droplets, targets_.screen_droplets))
    return;
  // Taken before progress and clip are reset. If rain_near stands at 0.4 on its way to 0.8 and the
  // new target is 0, it falls from 0.4.
  start_ = shown_weather();
  targets_ = targets;
  has_start_ = has_targets_ = true;
  progress_ = 0;
  const bool storm = weather_ == "storm_coming";
  // Particles must flow before their alpha rises. When rain is on its way out nothing is changed
  // here: it keeps falling at its old speed until the transition ends.
  if (targets_.rain_particles > 0.001f) {
    rain_->set_emitting(true);
    rain_->set_speed_scale(storm ? 1.26 : 0.9);
  }
  if (targets_.screen_droplets > 0.001f && droplets_loaded_) {
    droplet_player_->set_speed_scale(storm ? 1.16 : 0.84);
    // A roll already under way is not restarted, which would make the drops' drift jump back to
    // its first key.
    if (droplet_player_->current() != "screen_droplet_roll" || !droplet_player_->is_playing())
      droplet_player_->play("screen_droplet_roll");
  }
  // All three clips do the same work, so the choice only decides how long the blend takes.
  const char* clip =
      targets_.has_rain() ? (storm ? "weather_enter_storm" : "weather_enter_rain") : "weather_clear";
  // Stopped first because the new transition may use the very clip that is still playing.
  weather_player_->stop();
  weather_player_->play(clip);
}

void AtmosphereOverlay::set_weather_transition_progress(float value) {
  progress_ = std::clamp(value, 0.f, 1.f);
  if (!is_node_ready() || !has_start_ || !has_targets_) return;
  // A linear mix, with the easing already in the clip's track: from 0.2 to 0.8 at progress 0.25
  // gives 0.35.
  auto blend = [this](float a, float b) { return a + (b - a) * progress_; };
  curtain_material_->set_param("intensity", blend(start_.rain_curtain, targets_.rain_curtain));
  rain_->set_modulate({1, 1, 1, blend(start_.rain_particles, targets_.rain_particles)});
  lens_material_->set_param("weather_strength", blend(start_.screen_droplets, targets_.screen_droplets));
  const std::pair<const char*, std::pair<float, float>> painted[] = {
      {"rain_far", {start_.rain_far, targets_.rain_far}},
      {"rain_mid", {start_.rain_mid, targets_.rain_mid}},
      {"rain_near", {start_.rain_near, targets_.rain_near}},
      {"mist_storm", {start_.mist_storm, targets_.mist_storm}},
      {"wet_edge", {start_.wet_edge, targets_.wet_edge}}};
  for (const auto& [key, range] : painted) {
    DriftingArt* layer = layer_for(key);
    // A layer without a picture keeps alpha 0 and so is also reported as 0 by shown_weather().
    if (layer == nullptr || !layer->texture()) continue;
    const Color tint = layer->modulate();
    layer->set_modulate(tint.with_alpha(blend(range.first, range.second)));
  }
}

void AtmosphereOverlay::_on_weather_transition_finished() {
  // Writes the exact end values before the clean-up. Only now, with their opacity at the target,
  // are unneeded particles switched off and the drops' drift set back to its resting 0.02.
  set_weather_transition_progress(1.f);
  if (targets_.rain_particles <= 0.001f) rain_->set_emitting(false);
  if (targets_.screen_droplets <= 0.001f) {
    droplet_player_->stop();
    droplet_player_->play("RESET");
  }
}

// ============================================================================
// Lightning
// ============================================================================

float AtmosphereOverlay::lightning_factor() const {
  // Worked out again from the stored screen and phase, because the timer and the deferred call
  // arrive without any multipliers at hand.
  return AtmosphereRules::route_multipliers(context_, phase_).lightning;
}

void AtmosphereOverlay::apply_lightning(const RouteMultipliers& m, bool weather_changed,
                                        bool context_changed) {
  const bool on = AtmosphereRules::lightning_on(weather_, m) && lightning_enabled_;
  // Switching off takes effect at once, even in the middle of a flash.
  if (!on) {
    timer_->stop();
    cancel_lightning_flash();
    return;
  }
  // A timer that is already counting is left alone, so repeated calls with an unchanged context do
  // not keep pushing the next strike away. A change of weather or screen sets it anew with the
  // short first wait; a timer found stopped gets the long one.
  if (weather_changed || context_changed || timer_->is_stopped()) {
    first_strike_ = weather_changed || context_changed;
    schedule_lightning();
  }
}

void AtmosphereOverlay::schedule_lightning() {
  // Checked again here because the call after a strike is deferred, and the weather, screen or
  // setting may have changed in between.
  if (weather_ != "storm_coming" || !lightning_enabled_ || lightning_factor() < 0.001f) return;
  // The first strike comes after 1.5 to 3 seconds so that a storm soon shows itself, later ones
  // after 6 to 12. The flag is used up by this one wait.
  const double wait = first_strike_ ? UiRandom::range(1.5, 3.0) : UiRandom::range(6.0, 12.0);
  first_strike_ = false;
  timer_->start(wait);
}

void AtmosphereOverlay::play_lightning_flash() {
  // The setting is asked again at the moment of the strike, as it may have been switched off
  // during the wait. Returning here schedules nothing further; a later apply_context() that allows
  // lightning finds the timer stopped and starts it again.
  lightning_enabled_ = flash_.enabled();
  const float strength = lightning_factor();
  if (!lightning_enabled_ || weather_ != "storm_coming" || strength <= 0.001f) return;
  timer_->stop();
  cancel_lightning_flash();
  // The screen's strength scales the whole transient layer, so the clip can use the same alpha
  // keys everywhere.
  transient_->set_modulate({1, 1, 1, strength});
  // The upper bound is inclusive, hence the size less one, and the check for empty keeps that from
  // becoming -1. With no pictures loaded, the drawn bolt and the flash still play.
  if (!bolts_.empty())
    lightning_art_->set_texture(bolts_[size_t(UiRandom::index(0, int64_t(bolts_.size()) - 1))]);
  if (!branches_.empty())
    lightning_branch_art_->set_texture(branches_[size_t(UiRandom::index(0, int64_t(branches_.size()) - 1))]);
  // A new seed gives each strike a new bolt shape, which then holds for the length of the clip.
  bolt_material_->set_param("bolt_seed", float(UiRandom::range(0, 100)));
  lightning_player_->stop();
  lightning_player_->play("lightning_strike");
  lightning_struck.emit(strength);
}

void AtmosphereOverlay::_on_lightning_animation_finished() {
  cancel_lightning_flash();
  // This runs from a key inside the strike clip, so the next wait is set only after the player has
  // returned from it.
  call_deferred([this] { schedule_lightning(); });
}

// Stopping the player leaves the values where they stood, so each is put back to dark by hand. It
// may be called with no strike running, and it does not touch the timer, so a waiting strike stays
// due.
void AtmosphereOverlay::cancel_lightning_flash() {
  lightning_player_->stop();
  flash_rect_->set_modulate({1, 1, 1, 0});
  lightning_art_->set_modulate({1, 1, 1, 0});
  lightning_branch_art_->set_modulate({1, 1, 1, 0});
  bolt_material_->set_param("intensity", 0.f);
}

// ============================================================================
// Clip rectangle
// ============================================================================

void AtmosphereOverlay::set_weather_art_clip_rect(const gfx::Rect2& rect) {
  // The rectangle is kept because a later resize applies it again.
  clip_ = rect;
  apply_clip_rect();
}

void AtmosphereOverlay::apply_clip_rect() {
  // Both sides must exceed 1 unit. Otherwise the whole scene layer is hidden, lightning included,
  // while fades and timers carry on behind it.
  if (clip_.size.x <= 1 || clip_.size.y <= 1) {
    scene_layer_->hide();
    return;
  }
  scene_layer_->show();
  // Anchored to the top left corner first, so that the position and size set next are taken as
  // they are and not stretched with the parent.
  scene_layer_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  scene_layer_->set_position(clip_.pos);
  scene_layer_->set_size(clip_.size);
  update_particle_bounds();
  art_layer_->set_full_rect();
  art_layer_->set_clip_contents(true);
}

void AtmosphereOverlay::update_particle_bounds() {
  Vec2 s = scene_layer_->size();
  // A layer that has not been sized yet falls back to the viewport, or to the page size outside
  // one, so the spawn areas are not left empty.
  if (s.x <= 1) {
    s = viewport() ? viewport()->viewport_size()
                   : Vec2{float(UIStyle::PAGE_WIDTH), float(UIStyle::PAGE_HEIGHT)};
  }
  const float w = s.x, h = s.y;
  // The pairs are a centre and half extents. For a width of 1000, rain starts between y -30 and
  // -10 across the full width, just above the top; dust starts 10 to 30 units beyond the right
  // edge and blows left; stars appear anywhere in the area.
  rain_->set_emission_rect({w / 2, -20}, {w / 2, 10});
  dust_->set_emission_rect({w + 20, h / 2}, {10, h / 2});
  stars_->set_emission_rect({w / 2, h / 2}, {w / 2, h / 2});
}

// ============================================================================
// Status
// ============================================================================

Value AtmosphereOverlay::get_weather_art_asset_status() const {
  Value missing = Value::array();
  // Painted pictures count as loaded once their layer or flag has them, so before _ready() all of
  // these are reported missing. Lightning pictures are judged by whether the packaged file exists,
  // not by what was loaded.
  for (const ArtPath& art : WEATHER_ART_PATHS()) {
    const bool loaded = std::string_view(art.key) == "screen_droplets"
                            ? droplets_loaded_
                            : (layer_for(art.key) && layer_for(art.key)->texture());
    if (!loaded) missing.push_back(art.path);
  }
  for (const std::string& path : LIGHTNING_ART_PATHS())
    if (!gfx::TextureCache::exists(UIStyle::packaged_path(path))) missing.push_back(path);
  // Six weather and five lightning pictures make 11; with two missing, loaded_count is 9 and ready
  // is false.
  const int64_t total = int64_t(WEATHER_ART_PATHS().size() + LIGHTNING_ART_PATHS().size());
  return Value{
      {"ready", missing.empty()}, {"missing", missing}, {"loaded_count", total - int64_t(missing.size())}};
}

}  // namespace tv::ui
