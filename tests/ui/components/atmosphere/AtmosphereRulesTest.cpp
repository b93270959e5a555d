// The atmosphere's targets against the worked examples: tint, phase reading,
// route factors, rain and painted weather, dust, stars and lightning.
#include <gtest/gtest.h>

#include "ui/components/atmosphere/AtmosphereRules.h"

namespace tv::ui {
namespace {

constexpr float EPS = 1e-4f;

TEST(AtmosphereRules, TintTargetsOfTheWorkedExamples) {
  struct Row {
    const char *weather, *phase, *context;
    gfx::Color color;
    float strength, sunlight, moonlight, cloud, hearth;
  } rows[] = {
      // Drought heat at night in the fields: toward the night colour, at the night's extra strength.
      {"drought_heat",
       "night",
       "farm_field",
       {0.4706f, 0.3821f, 0.2634f},
       0.276f,
       0.32f * 0.04f,
       0.22f,
       0.f,
       0.f},
      // The same on the manor layer of the world hub: half the tint.
      {"drought_heat",
       "night",
       "world_hub_manor",
       {0.4706f, 0.3821f, 0.2634f},
       0.138f,
       0.32f * 0.04f,
       0.22f,
       0.f,
       0.f},
      // Indoors at home at night: the hearth glows; the tint at 0.6.
      {"drought_heat",
       "night",
       "world_hub_home_inner",
       {0.4706f, 0.3821f, 0.2634f},
       0.276f * 0.6f,
       0.32f * 0.04f * 0.4f,
       0.22f * 0.4f,
       0.f,
       0.15f},
      // The village home by day: no hearth.
      {"cloudy_wind", "morning", "village_home", gfx::Color::hex(0x87909A), 0.12f * 0.72f, 0.06f * 0.4f, 0.f,
       0.1f * 0.6f, 0.f},
      // An abstract page: 0.4 of the tint, no light at all.
      {"drought_dry", "dusk", "inventory", {0, 0, 0}, (0.08f + 0.18f * 0.45f) * 0.4f, 0.f, 0.f, 0.f, 0.f},
      // Any other context, such as the main menu: no tint.
      {"relief_rain", "night", "main_menu", {0, 0, 0}, 0.f, 0.f, 0.f, 0.f, 0.f},
      // An unknown weather reads as drought heat, an unknown phase as morning.
      {"volcano", "teatime", "farm_field", gfx::Color::hex(0xD8A85F), 0.06f, 0.32f, 0.f, 0.f, 0.f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.weather) + " " + r.phase + " " + r.context);
    const TintTarget t = AtmosphereRules::tint_target(r.weather, r.phase,
                                                      AtmosphereRules::route_multipliers(r.context, r.phase));
    EXPECT_NEAR(t.strength, r.strength, EPS);
    EXPECT_NEAR(t.sunlight, r.sunlight, EPS);
    EXPECT_NEAR(t.moonlight, r.moonlight, EPS);
    EXPECT_NEAR(t.cloud_shadow, r.cloud, EPS);
    EXPECT_NEAR(t.hearth_fire, r.hearth, EPS);
    if (r.color.r > 0) {
      EXPECT_NEAR(t.color.r, r.color.r, EPS);
      EXPECT_NEAR(t.color.g, r.color.g, EPS);
      EXPECT_NEAR(t.color.b, r.color.b, EPS);
    }
  }
}

TEST(AtmosphereRules, TheDayPhaseComesFromTheCalendarElseFromTheHours) {
  struct Row {
    Value snapshot;
    const char* phase;
  } rows[] = {
      {Value{{"hours_passed", 0}}, "dawn"},
      {Value{{"hours_passed", 1}}, "dawn"},
      {Value{{"hours_passed", 2}}, "morning"},
      {Value{{"hours_passed", 4}}, "morning"},
      {Value{{"hours_passed", 5}}, "afternoon"},
      {Value{{"hours_passed", 7}}, "afternoon"},
      {Value{{"hours_passed", 8}}, "dusk"},
      {Value{{"hours_passed", 9}}, "dusk"},
      {Value{{"hours_passed", 10}}, "night"},
      {Value{{"hours_passed", 11}}, "night"},
      {Value{{"hours_passed", -3}}, "dawn"},
      {Value::object(), "dawn"},
      {Value{{"hours_passed", 2}, {"calendar_overview", {{"day_phase", "night"}}}}, "night"},
      // A calendar without a phase leaves the hours to decide.
      {Value{{"hours_passed", 8}, {"calendar_overview", Value::object()}}, "dusk"},
  };
  for (const Row& r : rows) EXPECT_EQ(AtmosphereRules::day_phase(r.snapshot), r.phase) << r.snapshot.dump();
}

TEST(AtmosphereRules, TheWeatherKeyPrefersTheOverview) {
  EXPECT_EQ(AtmosphereRules::weather_key(
                Value{{"weather", "drought_dry"}, {"weather_overview", {{"current", "relief_rain"}}}}),
            "relief_rain");
  EXPECT_EQ(
      AtmosphereRules::weather_key(Value{{"weather", "drought_dry"}, {"weather_overview", Value::object()}}),
      "drought_dry");
  EXPECT_EQ(AtmosphereRules::weather_key(Value::object()), "drought_heat");
}

TEST(AtmosphereRules, FadesTakeLongestForANewWeather) {
  EXPECT_DOUBLE_EQ(AtmosphereRules::fade_duration(true, true), 1.5);
  EXPECT_DOUBLE_EQ(AtmosphereRules::fade_duration(false, true), 0.8);
  EXPECT_DOUBLE_EQ(AtmosphereRules::fade_duration(false, false), 1.2);
}

TEST(AtmosphereRules, RainAndPaintedWeatherOfTheWorkedExamples) {
  struct Row {
    const char *weather, *context;
    bool rain_mid_loaded;
    WeatherTargets want;
  } rows[] = {
      {"storm_coming", "farm_field", true, {0.216f, 0.486f, 0.8f, 0.88f, 0.22f, 0.03f, 0.f, 0.8f}},
      {"storm_coming", "farm_field", false, {0.6f, 0.9f, 0.8f, 0.88f, 0.22f, 0.03f, 0.f, 0.8f}},
      {"storm_coming",
       "tea_house",
       true,
       {0.f, 0.f, 0.8f * 0.52f * 0.38f * 0.22f, 0.f, 0.f, 0.03f * 0.52f * 0.42f * 0.3f, 0.0624f, 0.f}},
      {"relief_rain",
       "world_hub_world",
       false,
       {0.44f * 0.96f, 0.78f * 0.96f, 0.62f, 0.74f * 0.96f, 0.12f * 0.72f, 0.f, 0.f, 0.68f * 0.88f}},
      {"relief_rain",
       "world_hub_world",
       true,
       {0.44f * 0.96f * 0.36f, 0.78f * 0.96f * 0.54f, 0.62f, 0.74f * 0.96f, 0.12f * 0.72f, 0.f, 0.f,
        0.68f * 0.88f}},
      // An abstract page or any other context in a storm: nothing at all.
      {"storm_coming", "inventory", false, {}},
      {"storm_coming", "main_menu", true, {}},
      // Dry weather paints nothing anywhere.
      {"drought_heat", "farm_field", true, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.weather) + " " + r.context + (r.rain_mid_loaded ? " +mid" : ""));
    const WeatherTargets t = AtmosphereRules::weather_targets(
        r.weather, r.context, AtmosphereRules::route_multipliers(r.context, "dusk"), r.rain_mid_loaded);
    EXPECT_NEAR(t.rain_curtain, r.want.rain_curtain, EPS);
    EXPECT_NEAR(t.rain_particles, r.want.rain_particles, EPS);
    EXPECT_NEAR(t.rain_far, r.want.rain_far, EPS);
    EXPECT_NEAR(t.rain_mid, r.want.rain_mid, EPS);
    EXPECT_NEAR(t.rain_near, r.want.rain_near, EPS);
    EXPECT_NEAR(t.mist_storm, r.want.mist_storm, EPS);
    EXPECT_NEAR(t.wet_edge, r.want.wet_edge, EPS);
    EXPECT_NEAR(t.screen_droplets, r.want.screen_droplets, EPS);
    EXPECT_EQ(t.has_rain(), r.want.has_rain());
  }
}

TEST(AtmosphereRules, DustStarsAndLightningByContext) {
  struct Row {
    const char *weather, *phase, *context;
    float dust, stars;
    bool lightning;
    float lightning_strength;
  } rows[] = {
      {"drought_dry", "night", "farm_field", 0.13f, 0.18f, false, 1.f},
      {"drought_heat", "dusk", "village_home", 0.f, 0.f, false, 0.18f},
      {"storm_coming", "night", "wasteland_map", 0.f, 0.18f, true, 1.f},
      {"storm_coming", "night", "tea_house", 0.f, 0.f, true, 0.18f},
      {"storm_coming", "night", "inventory", 0.f, 0.f, false, 0.f},
      {"storm_coming", "night", "main_menu", 0.f, 0.f, false, 0.f},
      // An unknown weather has drought heat's dust where dust shows.
      {"hailstorm", "morning", "defense_event", 0.08f, 0.f, false, 1.f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.weather) + " " + r.phase + " " + r.context);
    const RouteMultipliers m = AtmosphereRules::route_multipliers(r.context, r.phase);
    EXPECT_NEAR(AtmosphereRules::dust_target(r.weather, m), r.dust, EPS);
    EXPECT_NEAR(AtmosphereRules::star_target(r.phase, m), r.stars, EPS);
    EXPECT_EQ(AtmosphereRules::lightning_on(r.weather, m), r.lightning);
    EXPECT_NEAR(m.lightning, r.lightning_strength, EPS);
  }
}

TEST(AtmosphereRules, ContextClasses) {
  EXPECT_EQ(AtmosphereRules::context_class("world_hub_home_outer"), ContextClass::Outdoor);
  EXPECT_EQ(AtmosphereRules::context_class("pawn_shop"), ContextClass::SemiIndoor);
  EXPECT_EQ(AtmosphereRules::context_class("period_council"), ContextClass::Abstract);
  EXPECT_EQ(AtmosphereRules::context_class("world_hub"), ContextClass::Other);
  // The inner home sees no far rain at all, other semi-indoor pages a little.
  EXPECT_FLOAT_EQ(AtmosphereRules::route_multipliers("world_hub_home_inner", "dawn").far_art, 0.f);
  EXPECT_FLOAT_EQ(AtmosphereRules::route_multipliers("market", "dawn").far_art, 0.38f);
}

}  // namespace
}  // namespace tv::ui
