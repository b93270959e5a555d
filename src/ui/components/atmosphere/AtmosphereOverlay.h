#pragma once
// AtmosphereOverlay: paints the day's weather and the time of day over the
// scene art of the current screen — a tint with sunlight, moonlight, cloud
// shadow and hearth fire, drifting dust and stars, a rain curtain and rain
// streaks, five painted weather layers, drops on the lens, and lightning with
// a flash. It reads a small context (the hub's atmosphere context) and a
// context name; it changes no game state, writes no file and takes no input.
//
// Invariants:
//  - Every apply_context moves the look toward the new targets: one running
//    fade per tint parameter and per node property, a new one replacing the
//    old. Fades take 1.5 s after a weather change (the first application is
//    one), 0.8 s after a phase change, else 1.2 s.
//  - Rain and painted weather change through one weather transition that
//    blends from what is shown; an unchanged context starts none, a new
//    weather or context always replays it.
//  - Lightning strikes only in "storm_coming", where the context's lightning
//    factor is positive and the player allows flashes: the first 1.5-3.0 s
//    after entering, the next 6-12 s after each strike ends; each strike
//    emits lightning_struck(strength), also with the weather area hidden.
//  - The flash setting is read once and followed as the settings file
//    changes (FlashSetting); it is never re-read on every state change.
//  - Nothing shows until a clip rectangle larger than 1 x 1 is given; the
//    weather area is clipped to it.
//  - Missing weather and lightning pictures leave their layers empty; the
//    tint, curtain, streaks, bolt and flash are drawn and need no file.
// Parts by name: SceneWeatherLayer, PersistentWeather, AtmosphereTint,
// RainCurtain, RainParticles, DustParticles, Stars, WeatherArtLayer,
// RainFarArt, RainMidArt, RainNearArt, MistStormArt, WetEdgeArt,
// LensDropletLayer, LensDropletArt, TransientWeather, LightningBolt,
// LightningFlash, LightningArt, LightningBranchArt, LightningTimer,
// WeatherAnimationPlayer, LightningAnimationPlayer, DropletAnimationPlayer.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Tween.h"
#include "ui/components/atmosphere/AtmosphereRules.h"
#include "ui/components/atmosphere/FlashSetting.h"

namespace tv {
class Timer;
}
namespace tv::gfx {
class AnimationPlayer;
class ColorRect;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class RectParticleEmitter;

class AtmosphereOverlay : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "AtmosphereOverlay";
  static constexpr const char* WEATHER_ART_ROOT = "assets/images/transparent/08_weather";
  static constexpr const char* WEATHER_ART_SCROLL_SHADER_PATH = "assets/shaders/weather_art_scroll";
  struct ArtPath {
    const char* key;
    const char* path;
  };
  /// rain_far, rain_mid, rain_near, mist_storm, wet_edge, screen_droplets.
  static const std::vector<ArtPath>& WEATHER_ART_PATHS();
  /// Three main bolts, then two branches.
  static const std::vector<std::string>& LIGHTNING_ART_PATHS();
  static constexpr double WEATHER_CLEAR_LENGTH = 1.2, WEATHER_RAIN_LENGTH = 1.6, WEATHER_STORM_LENGTH = 1.4;
  static constexpr double LIGHTNING_STRIKE_LENGTH = 0.6;

  /// The day phase from hours_passed (see AtmosphereRules).
  static std::string resolve_day_phase(const Value& snapshot);

  explicit AtmosphereOverlay(std::string settings_path = FlashSetting::SETTINGS_PATH);
  ~AtmosphereOverlay() override;

  /// Moves the look toward a context: weather, phase and the visual context name.
  void apply_context(const Value& snapshot, std::string_view screen_name);
  /// Places the weather area (overlay coordinates); 1 px or less in either direction hides it all.
  void set_weather_art_clip_rect(const gfx::Rect2& rect);
  /// `ready`, `missing` (paths) and `loaded_count` of the weather and lightning pictures.
  Value get_weather_art_asset_status() const;

  float weather_transition_progress() const { return progress_; }
  /// Blends every target key from the start set at this progress (clamped to 0..1).
  void set_weather_transition_progress(float value);
  void _on_weather_transition_finished();
  void _on_lightning_animation_finished();

  Signal<float> lightning_struck;

  // What is shown and stored, for hosts and tests.
  const std::string& current_weather() const { return weather_; }
  const std::string& current_phase() const { return phase_; }
  const std::string& current_context() const { return context_; }
  double last_fade_duration() const { return fade_; }
  bool lightning_enabled() const { return lightning_enabled_; }
  const WeatherTargets& weather_targets() const { return targets_; }
  /// The weather values shown now (curtain, streak opacity, layers, lens).
  WeatherTargets shown_weather() const;
  float tint_param(std::string_view name) const;
  gfx::Color tint_color() const;
  const FlashSetting& flash_setting() const { return flash_; }
  tv::Timer* lightning_timer() const { return timer_; }
  gfx::AnimationPlayer* weather_player() const { return weather_player_; }
  gfx::AnimationPlayer* lightning_player() const { return lightning_player_; }
  gfx::AnimationPlayer* droplet_player() const { return droplet_player_; }
  RectParticleEmitter* rain_particles() const { return rain_; }
  RectParticleEmitter* dust_particles() const { return dust_; }
  RectParticleEmitter* star_particles() const { return stars_; }
  gfx::Control* scene_weather_layer() const { return scene_layer_; }

 protected:
  void _ready() override;
  void _exit_tree() override;
  void _resized() override;

 private:
  class TintLayer;
  class CurtainLayer;
  class DriftingArt;
  class BoltLayer;
  void build();
  void build_clips();
  void load_art();
  void apply_clip_rect();
  void update_particle_bounds();
  void tween_param(const std::string& name, float to, double duration);
  void tween_alpha(const std::string& key, gfx::Control* node, float to, double duration,
                   std::function<void()> at_end = {});
  void apply_rain(const WeatherPreset& preset, const RouteMultipliers& m, bool force);
  void start_weather_transition(const WeatherTargets& targets, bool force);
  void apply_lightning(const RouteMultipliers& m, bool weather_changed, bool context_changed);
  void schedule_lightning();
  void play_lightning_flash();
  void cancel_lightning_flash();
  float lightning_factor() const;
  DriftingArt* layer_for(std::string_view key) const;

  FlashSetting flash_;
  bool lightning_enabled_ = true;
  bool first_strike_ = false;
  std::string weather_, phase_, context_;
  double fade_ = 0;
  gfx::Rect2 clip_{};
  std::map<std::string, gfx::Tween::Ref> tweens_;

  WeatherTargets start_{}, targets_{};
  bool has_start_ = false, has_targets_ = false;
  float progress_ = 0;
  bool rain_mid_loaded_ = false, droplets_loaded_ = false;
  std::vector<gfx::TextureRef> bolts_, branches_;

  gfx::MaterialRef tint_material_, curtain_material_, bolt_material_, lens_material_;
  gfx::Control* scene_layer_ = nullptr;
  gfx::Control* persistent_ = nullptr;
  TintLayer* tint_ = nullptr;
  CurtainLayer* curtain_ = nullptr;
  RectParticleEmitter* rain_ = nullptr;
  RectParticleEmitter* dust_ = nullptr;
  RectParticleEmitter* stars_ = nullptr;
  gfx::Control* art_layer_ = nullptr;
  std::map<std::string, DriftingArt*, std::less<>> layers_;
  DriftingArt* lens_ = nullptr;
  gfx::Control* transient_ = nullptr;
  BoltLayer* bolt_ = nullptr;
  gfx::ColorRect* flash_rect_ = nullptr;
  gfx::TextureRect* lightning_art_ = nullptr;
  gfx::TextureRect* lightning_branch_art_ = nullptr;
  tv::Timer* timer_ = nullptr;
  gfx::AnimationPlayer* weather_player_ = nullptr;
  gfx::AnimationPlayer* lightning_player_ = nullptr;
  gfx::AnimationPlayer* droplet_player_ = nullptr;
};

}  // namespace tv::ui
