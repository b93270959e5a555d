// The atmosphere overlay in the frame: how long its fades take, when dust and
// stars stop, the clip rectangle, the weather transition, and the lightning
// cycle with its thunder, the flash setting and the pictures it finds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Timer.h"
#include "engine/gfx/AnimationPlayer.h"
#include "engine/gfx/Button.h"
#include "ui/animation/RectParticleEmitter.h"
#include "ui/animation/UiRandom.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/FakeAudioOutput.h"
#include "ui/components/PackagedPictures.h"
#include "ui/components/atmosphere/AtmosphereOverlay.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

Value context(const char* weather, const char* phase) {
  return Value{{"weather_overview", {{"current", weather}}}, {"calendar_overview", {{"day_phase", phase}}}};
}

class AtmosphereOverlayTest : public ::testing::Test {
 protected:
  AtmosphereOverlayTest() { UiRandom::seed(11); }
  AtmosphereOverlay* mount() {
    overlay = h.mount(std::make_unique<AtmosphereOverlay>());
    overlay->set_weather_art_clip_rect({0, 100, 1080, 1500});
    overlay->lightning_struck.connect([this](float s) { strikes.push_back(s); });
    h.frames(1);
    return overlay;
  }
  void apply(const char* weather, const char* phase, const char* where) {
    overlay->apply_context(context(weather, phase), where);
  }
  void seconds(double s) {
    const double step = s > 4 ? 0.1 : 0.05;  // long waits in coarser frames
    h.frames(int(std::lround(s / step)), step);
  }
  double wait_left() const { return overlay->lightning_timer()->time_left(); }

  ScreenHarness h;
  AtmosphereOverlay* overlay = nullptr;
  std::vector<float> strikes;
};

TEST_F(AtmosphereOverlayTest, FadesTakeTheTimeOfWhatChanged) {
  TV_REQUIRE_SCREEN(h);
  mount();
  apply("drought_heat", "night", "farm_field");
  EXPECT_DOUBLE_EQ(overlay->last_fade_duration(), 1.5);  // the first application is a new weather
  seconds(1.5);
  EXPECT_NEAR(overlay->tint_param("tint_strength"), 0.276f, 1e-3f);
  EXPECT_NEAR(overlay->tint_color().r, 0.4706f, 1e-3f);
  apply("drought_heat", "night", "farm_field");
  EXPECT_DOUBLE_EQ(overlay->last_fade_duration(), 1.2);
  apply("drought_heat", "dawn", "farm_field");
  EXPECT_DOUBLE_EQ(overlay->last_fade_duration(), 0.8);
  // A new fade starts from what is shown and replaces the old one.
  apply("drought_heat", "night", "world_hub_manor");
  seconds(1.3);
  EXPECT_NEAR(overlay->tint_param("tint_strength"), 0.138f, 1e-3f);
}

TEST_F(AtmosphereOverlayTest, DustAndStarsKeepRunningWhereTheyBelongToTheDay) {
  TV_REQUIRE_SCREEN(h);
  mount();
  apply("drought_heat", "night", "farm_field");
  seconds(1.6);
  EXPECT_TRUE(overlay->dust_particles()->emitting());
  EXPECT_TRUE(overlay->star_particles()->emitting());
  EXPECT_NEAR(overlay->star_particles()->modulate().a, 0.18f, 1e-3f);
  // A drought day on an abstract page: the dust fades out but keeps blowing; the night's stars too.
  apply("drought_heat", "night", "inventory");
  seconds(1.4);
  EXPECT_NEAR(overlay->dust_particles()->modulate().a, 0.f, 1e-3f);
  EXPECT_TRUE(overlay->dust_particles()->emitting());
  EXPECT_TRUE(overlay->star_particles()->emitting());
  // A weather that only looks like drought heat, and the morning: both stop at the end of the fade.
  apply("volcano", "morning", "inventory");
  seconds(1.6);
  EXPECT_FALSE(overlay->dust_particles()->emitting());
  EXPECT_FALSE(overlay->star_particles()->emitting());
}

TEST_F(AtmosphereOverlayTest, TheClipRectangleHidesOrPlacesTheWholeWeather) {
  TV_REQUIRE_SCREEN(h);
  mount();
  for (gfx::Rect2 hidden : {gfx::Rect2{}, gfx::Rect2{0, 0, 1, 900}, gfx::Rect2{0, 0, 900, 1}}) {
    overlay->set_weather_art_clip_rect(hidden);
    EXPECT_FALSE(overlay->scene_weather_layer()->is_visible());
  }
  overlay->set_weather_art_clip_rect({40, 200, 800, 1000});
  h.frames(1);
  EXPECT_TRUE(overlay->scene_weather_layer()->is_visible());
  EXPECT_EQ(overlay->scene_weather_layer()->global_rect(), (gfx::Rect2{40, 200, 800, 1000}));
  // Rain falls from a strip above the area, dust blows in from its right, stars anywhere in it.
  EXPECT_EQ(overlay->rain_particles()->emission_center(), (gfx::Vec2{400, -20}));
  EXPECT_EQ(overlay->dust_particles()->emission_center(), (gfx::Vec2{820, 500}));
  EXPECT_EQ(overlay->star_particles()->emission_half_extents(), (gfx::Vec2{400, 500}));
}

TEST_F(AtmosphereOverlayTest, TouchesGoThroughToTheScreenBeneath) {
  TV_REQUIRE_SCREEN(h);
  auto* button = h.mount(std::make_unique<gfx::Button>("开门", "Beneath"));
  button->set_position({400, 900});
  button->set_size({280, 100});
  int presses = 0;
  button->pressed.connect([&] { ++presses; });
  mount();
  apply("storm_coming", "night", "farm_field");
  h.frames(2);
  h.tap_at({540, 950});
  EXPECT_EQ(presses, 1);
}

TEST_F(AtmosphereOverlayTest, RainComesAndGoesThroughOneTransition) {
  TV_REQUIRE_SCREEN(h);
  mount();
  apply("relief_rain", "morning", "farm_field");
  EXPECT_EQ(overlay->weather_player()->current(), "weather_enter_rain");
  EXPECT_TRUE(overlay->rain_particles()->emitting());
  seconds(AtmosphereOverlay::WEATHER_RAIN_LENGTH + 0.1);
  EXPECT_FLOAT_EQ(overlay->weather_transition_progress(), 1.f);
  EXPECT_NEAR(overlay->shown_weather().rain_curtain, 0.44f, 1e-4f);  // no painted middle rain: full strength
  EXPECT_NEAR(overlay->shown_weather().rain_particles, 0.78f, 1e-4f);
  // The same context again starts nothing; a new context replays the clip even with equal targets.
  apply("relief_rain", "morning", "farm_field");
  EXPECT_FALSE(overlay->weather_player()->is_playing());
  apply("relief_rain", "morning", "wasteland_map");
  EXPECT_TRUE(overlay->weather_player()->is_playing());
  seconds(AtmosphereOverlay::WEATHER_RAIN_LENGTH + 0.1);
  apply("clear_after_rain", "morning", "wasteland_map");
  EXPECT_EQ(overlay->weather_player()->current(), "weather_clear");
  seconds(AtmosphereOverlay::WEATHER_CLEAR_LENGTH / 2);
  EXPECT_GT(overlay->shown_weather().rain_curtain, 0.01f);  // fading from what was shown, no jump
  seconds(AtmosphereOverlay::WEATHER_CLEAR_LENGTH);
  EXPECT_FLOAT_EQ(overlay->shown_weather().rain_curtain, 0.f);
  EXPECT_FALSE(overlay->rain_particles()->emitting());
}

TEST_F(AtmosphereOverlayTest, AStormStrikesFirstSoonThenEverySixToTwelveSecondsWithThunder) {
  TV_REQUIRE_SCREEN(h);
  test::TempResDir res({"assets/audio/ambient/thunder.mp3"});
  auto out = std::make_shared<test::FakeAudioOutput>();
  h.install_services(out);
  mount();
  // As the router does: each strike is thunder of its strength.
  overlay->lightning_struck.connect([this](float s) { h.audio()->play_weather_thunder(s); });
  apply("storm_coming", "night", "farm_field");
  EXPECT_GE(wait_left(), 1.5);
  EXPECT_LE(wait_left(), 3.0);
  seconds(3.05);
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_FLOAT_EQ(strikes[0], 1.0f);
  ASSERT_EQ(out->started_files().size(), 1u);
  EXPECT_EQ(out->started_files()[0], "ambient/thunder.mp3");
  // The next wait starts once the strike's clip has ended.
  seconds(AtmosphereOverlay::LIGHTNING_STRIKE_LENGTH + 0.1);
  EXPECT_GE(wait_left(), 6.0 - 0.2);
  EXPECT_LE(wait_left(), 12.0);
  // An unchanged storm context leaves the waiting strike alone.
  const double left = wait_left();
  apply("storm_coming", "night", "farm_field");
  EXPECT_DOUBLE_EQ(wait_left(), left);
  seconds(12.5);
  EXPECT_EQ(strikes.size(), 2u);
}

TEST_F(AtmosphereOverlayTest, LightningStrengthFollowsTheContextAndStaysOutOfAbstractPages) {
  TV_REQUIRE_SCREEN(h);
  mount();
  apply("storm_coming", "dusk", "tea_house");
  seconds(3.1);
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_FLOAT_EQ(strikes[0], 0.18f);
  apply("storm_coming", "dusk", "inventory");
  EXPECT_TRUE(overlay->lightning_timer()->is_stopped());
  EXPECT_EQ(overlay->weather_player()->current(), "weather_clear");
  seconds(15);
  EXPECT_EQ(strikes.size(), 1u);
  // Hidden weather still thunders where the context has lightning.
  overlay->set_weather_art_clip_rect({});
  apply("storm_coming", "dusk", "farm_field");
  seconds(3.1);
  EXPECT_EQ(strikes.size(), 2u);
}

TEST_F(AtmosphereOverlayTest, FlashesOffStopTheStormsLightningAndTheFileIsReadOnce) {
  TV_REQUIRE_SCREEN(h);
  ASSERT_TRUE(files::write_atomic(FlashSetting::SETTINGS_PATH, "{\"flash_enabled\": false}"));
  mount();
  for (int i = 0; i < 30; ++i) apply("storm_coming", "night", "farm_field");
  EXPECT_EQ(overlay->flash_setting().reads(), 1);
  EXPECT_FALSE(overlay->lightning_enabled());
  EXPECT_TRUE(overlay->lightning_timer()->is_stopped());
  seconds(14);
  EXPECT_TRUE(strikes.empty());
  // Switched on in the settings: strikes resume after the next application, at the usual pace.
  ASSERT_TRUE(files::write_atomic(FlashSetting::SETTINGS_PATH, "{\"flash_enabled\": true}"));
  apply("storm_coming", "night", "farm_field");
  EXPECT_TRUE(overlay->lightning_enabled());
  EXPECT_GE(wait_left(), 6.0);
  EXPECT_LE(wait_left(), 12.0);
  EXPECT_EQ(overlay->flash_setting().reads(), 2);
}

TEST_F(AtmosphereOverlayTest, PaintedRainTakesOverFromTheCurtainWhenItsPicturesShip) {
  TV_REQUIRE_SCREEN(h);
  test::PackagedPictures pictures;
  pictures.add("assets/images/transparent/08_weather/weather_rain_mid_overlay.png", 512, 512);
  pictures.add("assets/images/transparent/08_weather/weather_screen_droplets_overlay.png", 512, 512);
  pictures.add("assets/images/transparent/08_weather/lightning/lightning_01.png");
  mount();
  const Value status = overlay->get_weather_art_asset_status();
  EXPECT_FALSE(get_bool(status, "ready"));
  EXPECT_EQ(get_int(status, "loaded_count"), 3);
  EXPECT_EQ(array_ref(status, "missing").size(), 8u);
  apply("storm_coming", "night", "farm_field");
  EXPECT_EQ(overlay->droplet_player()->current(), "screen_droplet_roll");
  seconds(AtmosphereOverlay::WEATHER_STORM_LENGTH + 0.1);
  const WeatherTargets shown = overlay->shown_weather();
  EXPECT_NEAR(shown.rain_curtain, 0.216f, 1e-4f);
  EXPECT_NEAR(shown.rain_particles, 0.486f, 1e-4f);
  EXPECT_NEAR(shown.rain_mid, 0.88f, 1e-4f);
  EXPECT_NEAR(shown.screen_droplets, 0.8f, 1e-4f);
  EXPECT_FLOAT_EQ(shown.rain_far, 0.f);  // no picture, nothing shown
  // Leaving the rain stops the drops and resets them.
  apply("drought_heat", "night", "farm_field");
  seconds(AtmosphereOverlay::WEATHER_CLEAR_LENGTH + 0.1);
  EXPECT_EQ(overlay->droplet_player()->current(), "RESET");
}

}  // namespace
}  // namespace tv::ui
