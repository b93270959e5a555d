#pragma once
// AtmosphereRules: the numbers behind the weather and day-phase overlay — the
// weather and phase presets, the classes of visual contexts, the route
// multipliers, and the targets the overlay fades toward (tint, dust, stars,
// rain and painted weather, lightning). Pure functions of their inputs, so
// the look of every context can be checked without a window.
//
// Invariants: a weather key outside the table reads as "drought_heat", a
// phase outside it as "morning"; every factor is 1 unless a class or a
// context says otherwise, the hearth fire 0.

#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/gfx/Types.h"

namespace tv::ui {

struct WeatherPreset {
  gfx::Color tint;
  float tint_strength, sun, cloud, rain, rain_curtain, wind, dust;
};

struct PhasePreset {
  float night, sun, moon, stars;
};

enum class ContextClass { Outdoor, SemiIndoor, Abstract, Other };

/// The 17 factors of a visual context at a day phase.
struct RouteMultipliers {
  float shader_tint = 1, sunlight = 1, moonlight = 1, cloud_shadow = 1, hearth_fire = 0, dust_particles = 1,
        stars = 1;
  float lightning = 1, rain_particles = 1, rain_curtain = 1, art_weather = 1, far_art = 1, mid_art = 1,
        near_art = 1, mist_art = 1, wet_edge_art = 1, droplet_art = 1;
};

/// What the tint fades toward.
struct TintTarget {
  gfx::Color color;
  float strength, sunlight, moonlight, cloud_shadow, hearth_fire;
};

/// The eight weather values a transition blends (each 0..1).
struct WeatherTargets {
  float rain_curtain = 0, rain_particles = 0, rain_far = 0, rain_mid = 0, rain_near = 0, mist_storm = 0,
        wet_edge = 0, screen_droplets = 0;
  /// True when the curtain, the streaks or the far rain show.
  bool has_rain() const { return rain_curtain > 0.001f || rain_particles > 0.001f || rain_far > 0.001f; }
};

class AtmosphereRules {
 public:
  static constexpr float NIGHT_TINT_COEFFICIENT = 0.45f;
  static constexpr float MAX_SCENE_TINT_ALPHA = 0.4f;
  static constexpr gfx::Color NIGHT_COLOR = gfx::Color::hex(0x101525);
  static constexpr const char* DEFAULT_WEATHER = "drought_heat";

  AtmosphereRules() = delete;

  static const WeatherPreset& weather_preset(std::string_view weather_key);
  static const PhasePreset& phase_preset(std::string_view phase);
  static ContextClass context_class(std::string_view context_name);
  static RouteMultipliers route_multipliers(std::string_view context_name, std::string_view phase);

  /// The weather of an atmosphere context: weather_overview.current, else weather, else "drought_heat".
  static std::string weather_key(const Value& snapshot);
  /// calendar_overview.day_phase when given, else resolve_day_phase.
  static std::string day_phase(const Value& snapshot);
  /// The phase from hours_passed: dawn up to 1, morning to 4, afternoon to 7, dusk to 9, night above.
  static std::string resolve_day_phase(const Value& snapshot);
  /// Seconds of one application's fades: 1.5 after a weather change, else 0.8 after a phase change, else 1.2.
  static double fade_duration(bool weather_changed, bool phase_changed);

  static TintTarget tint_target(std::string_view weather_key, std::string_view phase,
                                const RouteMultipliers& m);
  static float dust_target(std::string_view weather_key, const RouteMultipliers& m);
  static float star_target(std::string_view phase, const RouteMultipliers& m);
  /// Rain, painted weather and lens drops; `rain_mid_loaded` weakens curtain and streaks where the painted
  /// middle rain carries the look.
  static WeatherTargets weather_targets(std::string_view weather_key, std::string_view context_name,
                                        const RouteMultipliers& m, bool rain_mid_loaded);
  /// Whether lightning strikes in this weather and context (flashes allowed).
  static bool lightning_on(std::string_view weather_key, const RouteMultipliers& m);
};

}  // namespace tv::ui
