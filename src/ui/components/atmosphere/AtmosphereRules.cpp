/*
 * Turns a weather key, a day phase and a context name into the numbers the overlay fades toward.
 * Two preset tables give base values, and three route lists sort context names into classes.
 * route_multipliers turns class, name and phase into factors; the target functions multiply
 * presets by them, so a caller takes the multipliers first and hands the same set to each target
 * function. The tables are constant and nothing is kept between calls.
 */
#include "ui/components/atmosphere/AtmosphereRules.h"

#include <algorithm>
#include <array>

namespace tv::ui {
namespace {

using gfx::Color;

struct WeatherRow {
  const char* key;
  WeatherPreset preset;
};
// The first row doubles as the fallback of weather_preset, so "drought_heat" has to stay on top.
// Values follow the field order of WeatherPreset: tint, tint strength, sun, cloud, rain, rain
// curtain, wind, dust.
const WeatherRow WEATHERS[] = {
    {"drought_heat", {Color::hex(0xD8A85F), 0.06f, 0.32f, 0.0f, 0.0f, 0.0f, -0.12f, 0.08f}},
    {"drought_dry", {Color::hex(0xB99A72), 0.08f, 0.2f, 0.03f, 0.0f, 0.0f, -0.16f, 0.13f}},
    {"cloudy_wind", {Color::hex(0x87909A), 0.12f, 0.06f, 0.1f, 0.0f, 0.0f, -0.28f, 0.03f}},
    {"storm_coming", {Color::hex(0x526170), 0.06f, 0.0f, 0.1f, 0.9f, 0.6f, -0.34f, 0.0f}},
    {"relief_rain", {Color::hex(0x708594), 0.05f, 0.0f, 0.06f, 0.78f, 0.44f, -0.26f, 0.0f}},
    {"clear_after_rain", {Color::hex(0xD7C49A), 0.05f, 0.26f, 0.02f, 0.0f, 0.0f, -0.08f, 0.01f}},
};

struct PhaseRow {
  const char* phase;
  PhasePreset preset;
};
// The second row, "morning", is the fallback of phase_preset. Values are night, sun, moon, stars.
const PhaseRow PHASES[] = {
    {"dawn", {0.04f, 0.96f, 0.0f, 0.0f}},      {"morning", {0.0f, 1.0f, 0.0f, 0.0f}},
    {"afternoon", {0.02f, 0.98f, 0.0f, 0.0f}}, {"dusk", {0.18f, 0.38f, 0.1f, 0.06f}},
    {"night", {0.48f, 0.04f, 0.22f, 0.18f}},
};

// The length is written out: one name too many fails to compile, while a count set too high leaves
// empty entries that would match an empty context name.
constexpr std::array<std::string_view, 7> OUTDOOR_ROUTES = {
    "village_overview",     "farm_field",      "wasteland_map",  "defense_event",
    "world_hub_home_outer", "world_hub_manor", "world_hub_world"};
constexpr std::array<std::string_view, 10> SEMI_INDOOR_ROUTES = {
    "village_home",  "village_build", "tea_house", "market",   "grain_market",
    "general_store", "trade_orders",  "pawn_shop", "workshop", "world_hub_home_inner"};
constexpr std::array<std::string_view, 6> ABSTRACT_ROUTES = {
    "inventory", "tech_tree", "role_book", "squad_formation", "period_council", "venture_detail"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool wet(std::string_view weather) { return weather == "relief_rain" || weather == "storm_coming"; }

// Linear blend per channel: f 0.18 (dusk) goes 18 % of the way to the second colour. Alpha is
// fixed at 1 because TintTarget carries the strength on its own.
Color toward(Color from, Color to, float f) {
  return {from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f, from.b + (to.b - from.b) * f, 1.f};
}

}  // namespace

const WeatherPreset& AtmosphereRules::weather_preset(std::string_view weather_key) {
  for (const WeatherRow& row : WEATHERS)
    if (weather_key == row.key) return row.preset;
  return WEATHERS[0].preset;
}

const PhasePreset& AtmosphereRules::phase_preset(std::string_view phase) {
  for (const PhaseRow& row : PHASES)
    if (phase == row.phase) return row.preset;
  return PHASES[1].preset;
}

ContextClass AtmosphereRules::context_class(std::string_view name) {
  if (listed(OUTDOOR_ROUTES, name)) return ContextClass::Outdoor;
  if (listed(SEMI_INDOOR_ROUTES, name)) return ContextClass::SemiIndoor;
  if (listed(ABSTRACT_ROUTES, name)) return ContextClass::Abstract;
  return ContextClass::Other;
}

RouteMultipliers AtmosphereRules::route_multipliers(std::string_view name, std::string_view phase) {
  RouteMultipliers m;
  const bool world = name == "world_hub_world";
  switch (context_class(name)) {
    case ContextClass::Outdoor:
      // Other outdoor names keep the full tint of 1; of the hub views, the world map alone also
      // weakens its rain and art.
      if (name == "world_hub_home_outer" || name == "world_hub_manor" || world) m.shader_tint = 0.5f;
      if (world) {
        m.rain_particles = m.rain_curtain = 0.96f;
        m.mid_art = 0.96f;
        m.near_art = 0.72f;
        m.mist_art = 0.62f;
        m.droplet_art = 0.88f;
      }
      break;
    case ContextClass::SemiIndoor:
      m.shader_tint = name == "world_hub_home_inner" ? 0.6f : 0.72f;
      m.sunlight = m.moonlight = 0.4f;
      m.cloud_shadow = 0.6f;
      // The one factor that depends on the phase: a fire glows at night in the two home views.
      m.hearth_fire =
          (name == "village_home" || name == "world_hub_home_inner") && phase == "night" ? 0.15f : 0.f;
      m.dust_particles = m.stars = 0;
      m.lightning = 0.18f;
      m.rain_particles = m.rain_curtain = 0;
      m.art_weather = 0.52f;
      m.far_art = name == "world_hub_home_inner" ? 0.f : 0.38f;
      m.mid_art = m.near_art = 0;
      m.mist_art = 0.42f;
      m.droplet_art = 0;
      break;
    case ContextClass::Abstract:
    case ContextClass::Other:
      // An abstract screen keeps a weak tint and loses the rest. An unlisted name gets a tint
      // factor of 0 as well, so tint_target returns strength 0 for it.
      m.shader_tint = context_class(name) == ContextClass::Abstract ? 0.4f : 0.f;
      m.sunlight = m.moonlight = m.cloud_shadow = 0;
      m.dust_particles = m.stars = m.lightning = 0;
      m.rain_particles = m.rain_curtain = m.art_weather = 0;
      break;
  }
  return m;
}

std::string AtmosphereRules::weather_key(const Value& snapshot) {
  const Value& overview = dict_ref(snapshot, "weather_overview");
  // The text is returned as it stands, even when the tables do not know it. weather_preset then
  // falls back to its first row, while wet and lightning_on compare the raw text and treat it as
  // dry and without lightning.
  if (const Value* current = find(overview, "current"); current != nullptr && current->is_string())
    return current->get<std::string>();
  if (const Value* weather = find(snapshot, "weather"); weather != nullptr && weather->is_string())
    return weather->get<std::string>();
  return DEFAULT_WEATHER;
}

std::string AtmosphereRules::resolve_day_phase(const Value& snapshot) {
  // Missing hours count as 0 and so give "dawn".
  const int64_t hours = get_int(snapshot, "hours_passed", 0);
  if (hours <= 1) return "dawn";
  if (hours <= 4) return "morning";
  if (hours <= 7) return "afternoon";
  if (hours <= 9) return "dusk";
  return "night";
}

std::string AtmosphereRules::day_phase(const Value& snapshot) {
  const Value* calendar = find(snapshot, "calendar_overview");
  if (calendar != nullptr && calendar->is_object()) {
    if (const Value* phase = find(*calendar, "day_phase"); phase != nullptr && phase->is_string())
      return phase->get<std::string>();
  }
  return resolve_day_phase(snapshot);
}

double AtmosphereRules::fade_duration(bool weather_changed, bool phase_changed) {
  if (weather_changed) return 1.5;
  return phase_changed ? 0.8 : 1.2;
}

TintTarget AtmosphereRules::tint_target(std::string_view weather_key, std::string_view phase,
                                        const RouteMultipliers& m) {
  const WeatherPreset& w = weather_preset(weather_key);
  const PhasePreset& p = phase_preset(phase);
  TintTarget t;
  t.color = toward(w.tint, NIGHT_COLOR, p.night);
  // The night share raises the strength along with darkening the colour. "cloudy_wind" at night
  // gives 0.12 + 0.48 * 0.45 = 0.336, and half of that, 0.168, in "world_hub_manor".
  t.strength = std::clamp((w.tint_strength + p.night * NIGHT_TINT_COEFFICIENT) * m.shader_tint, 0.f,
                          MAX_SCENE_TINT_ALPHA);
  t.sunlight = w.sun * p.sun * m.sunlight;
  // Moonlight ignores the weather, unlike sunlight, which a storm's sun value of 0 removes in
  // every phase.
  t.moonlight = p.moon * m.moonlight;
  t.cloud_shadow = w.cloud * m.cloud_shadow;
  t.hearth_fire = m.hearth_fire;
  return t;
}

float AtmosphereRules::dust_target(std::string_view weather_key, const RouteMultipliers& m) {
  return weather_preset(weather_key).dust * m.dust_particles;
}

float AtmosphereRules::star_target(std::string_view phase, const RouteMultipliers& m) {
  return phase_preset(phase).stars * m.stars;
}

WeatherTargets AtmosphereRules::weather_targets(std::string_view weather_key, std::string_view context_name,
                                                const RouteMultipliers& m, bool rain_mid_loaded) {
  WeatherTargets t;
  if (m.art_weather > 0.001f && wet(weather_key)) {
    const bool storm = weather_key == "storm_coming";
    t.rain_far = (storm ? 0.8f : 0.62f) * m.art_weather * m.far_art;
    t.rain_mid = (storm ? 0.88f : 0.74f) * m.art_weather * m.mid_art;
    t.rain_near = (storm ? 0.22f : 0.12f) * m.art_weather * m.near_art;
    t.mist_storm = (storm ? 0.03f : 0.0f) * m.art_weather * m.mist_art;
    t.screen_droplets = (storm ? 0.8f : 0.68f) * m.art_weather * m.droplet_art;
  }
  // Runs after the block above because it scales the results of that block. A storm in
  // "village_home" has far rain 0.8 * 0.52 * 0.38 = 0.158, then * 0.22 = 0.035. The wet edge is
  // set here alone, so it stays 0 outdoors.
  if (context_class(context_name) == ContextClass::SemiIndoor && wet(weather_key)) {
    // Seen from under a roof: a little far rain and mist, a wet sill, no drops on the lens.
    t.rain_far *= 0.22f;
    t.rain_mid = 0;
    t.rain_near = 0;
    t.mist_storm *= 0.3f;
    t.wet_edge = 0.12f * m.art_weather * m.wet_edge_art;
    t.screen_droplets = 0;
  }
  const WeatherPreset& w = weather_preset(weather_key);
  float curtain = w.rain_curtain * m.rain_curtain;
  float particles = w.rain * m.rain_particles;
  // For a storm in "world_hub_world" the curtain drops from 0.576 to 0.207 and the streaks from
  // 0.864 to 0.467.
  if (rain_mid_loaded) {
    curtain *= 0.36f;
    particles *= 0.54f;
  }
  t.rain_curtain = std::clamp(curtain, 0.f, 1.f);
  t.rain_particles = std::clamp(particles, 0.f, 1.f);
  return t;
}

bool AtmosphereRules::lightning_on(std::string_view weather_key, const RouteMultipliers& m) {
  // Half-indoor contexts pass with their factor of 0.18; abstract and unlisted ones have 0 and do
  // not.
  return weather_key == "storm_coming" && m.lightning > 0.001f;
}

}  // namespace tv::ui
