// Keyframed clips played by a node in the real frame loop: they advance with
// the frames, stop while the tree is paused, and report their end once.

#include "engine/gfx/AnimationPlayer.h"

#include <gtest/gtest.h>

#include "OffscreenApp.h"
#include "engine/gfx/ColorRect.h"

namespace tv::gfx {
namespace {

using test::color_near;
using test::describe;

struct ClipScreen : testing::Test {
  void SetUp() override {
    if (!a.ok()) GTEST_SKIP() << "no offscreen app";
    flash = a.ui().add_child(std::make_unique<ColorRect>(Color{1, 0, 0, 1}));
    flash->set_rect({{0, 0}, {1080, 1920}});
    flash->set_modulate({1, 1, 1, 0});
    player = a.ui().add_child(std::make_unique<AnimationPlayer>("LightningPlayer"));
    // A one-second strike: the flash comes up and goes again; a call at its end.
    auto* strike = player->add_clip("lightning_strike", std::make_unique<AnimationClip>(1.0));
    int t = strike->add_property_track(flash, ControlProperty::Alpha);
    strike->add_key(t, {0.0, 0.f});
    strike->add_key(t, {0.5, 1.f});
    strike->add_key(t, {1.0, 0.f});
    strike->add_method_key(1.0, [this] { ++ended_calls; });
    // A looping clip that drives a value of its own through a setter track.
    auto* roll = player->add_clip("roll", std::make_unique<AnimationClip>(0.5));
    roll->set_loop(true);
    int r = roll->add_setter_track(flash, [this](const PropertyValue& v) { progress = std::get<float>(v); });
    roll->add_key(r, {0.0, 0.f});
    roll->add_key(r, {0.5, 1.f});
    player->animation_finished.connect([this](const std::string& n) { finished.push_back(n); });
  }
  test::OffscreenApp a;
  ColorRect* flash = nullptr;
  AnimationPlayer* player = nullptr;
  int ended_calls = 0;
  float progress = -1;
  std::vector<std::string> finished;
};

TEST_F(ClipScreen, AClipAdvancesWithTheFramesAndPausesWithTheTree) {
  ASSERT_TRUE(player->play("lightning_strike"));
  a.step(30);  // half a second: the flash is at its peak
  EXPECT_NEAR(flash->modulate().a, 1.0, 0.02);
  Pixel peak = a.capture().pixel(100, 100);
  EXPECT_TRUE(color_near(peak, Color{1, 0, 0, 1}, 10)) << describe(peak);

  a.app().tree().set_paused(true);
  a.step(60);
  EXPECT_NEAR(player->position(), 0.5, 1e-6);
  a.app().tree().set_paused(false);
  a.step(15);
  EXPECT_NEAR(flash->modulate().a, 0.5, 0.02);
  EXPECT_TRUE(finished.empty());
  a.step(20);
  EXPECT_EQ(finished, std::vector<std::string>{"lightning_strike"});
  EXPECT_EQ(ended_calls, 1);
  EXPECT_FALSE(player->is_playing());
  EXPECT_EQ(flash->modulate().a, 0.f);
}

TEST_F(ClipScreen, PlayCarriesOnTheCurrentClipAndStopThenPlayStartsOver) {
  player->set_speed_scale(2.0);
  player->play("roll");
  a.step(6);  // 0.1 s at twice the speed
  EXPECT_NEAR(progress, 0.4, 0.02);
  player->play("roll");  // already playing: carries on
  a.step(3);
  EXPECT_NEAR(progress, 0.6, 0.02);
  a.step(9);  // past the end: it loops and never finishes
  EXPECT_NEAR(progress, 0.2, 0.02);
  EXPECT_TRUE(finished.empty());

  player->stop();
  a.step(10);
  EXPECT_NEAR(progress, 0.2, 0.02) << "stopped where it was";
  player->set_speed_scale(1.0);
  player->play("roll");
  EXPECT_NEAR(progress, 0.0, 1e-6) << "and starts over";

  // Another clip takes over; the one it replaced reports no end.
  player->play("lightning_strike");
  EXPECT_EQ(player->current(), "lightning_strike");
  a.step(70);
  EXPECT_EQ(finished, std::vector<std::string>{"lightning_strike"});
  EXPECT_FALSE(player->play("no_such_clip"));
  EXPECT_EQ(player->current(), "lightning_strike");
}

}  // namespace
}  // namespace tv::gfx
