// The one-shot effects: how many nodes each adds, that every node is gone
// once its last animation ends, which picture a particle takes, and that an
// effect without a parent does nothing at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/gfx/TextureRect.h"
#include "ui/animation/ParticleTextures.h"
#include "ui/animation/UIParticleLib.h"
#include "ui/animation/UiRandom.h"
#include "ui/components/PackagedPictures.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using gfx::Vec2;
using test::ScreenHarness;

TEST(UIParticleLib, EveryEffectLeavesNothingBehindOnceItsLastAnimationEnds) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  // A fixed seed makes every draw from UiRandom repeat, so the times in the table can be plain
  // numbers.
  UiRandom::seed(3);
  const Vec2 at{540, 900};
  struct Row {
    const char* name;
    std::function<void(gfx::Control*)> fire;
    // Counted right after the effect is fired, before any frame runs, so an effect has to add all
    // its nodes within the call.
    size_t nodes;
    // Both are seconds since the effect was fired: at alive_at at least one node must remain, and
    // shortly after gone_at none may.
    double alive_at, gone_at;
  } rows[] = {
      {"success sparkle", [&](gfx::Control* p) { UIParticleLib::create_success_sparkle(p, at); }, 9, 0.5,
       0.56},
      {"coin splash", [&](gfx::Control* p) { UIParticleLib::create_coin_splash(p, at); }, 8, 0.75, 0.81},
      {"no coins", [&](gfx::Control* p) { UIParticleLib::create_coin_splash(p, at, 0); }, 0, 0, 0},
      {"warning pulse", [&](gfx::Control* p) { UIParticleLib::create_warning_pulse(p, at); }, 3, 0.85, 0.91},
      {"dust cloud", [&](gfx::Control* p) { UIParticleLib::create_dust_cloud(p, at); }, 5, 0.4, 0.76},
      {"water splash", [&](gfx::Control* p) { UIParticleLib::create_water_splash(p, at); }, 9, 0.5, 0.67},
      {"spark burst", [&](gfx::Control* p) { UIParticleLib::create_spark_burst(p, at); }, 10, 0.4, 0.78},
      {"smoke puff", [&](gfx::Control* p) { UIParticleLib::create_smoke_puff(p, at); }, 5, 0.95, 1.61},
      // Rays and a flare; the crop icon is not shipped, so no icons fly.
      {"harvest", [&](gfx::Control* p) { UIParticleLib::create_harvest_effect(p, at); }, 7, 0.3, 0.46},
      {"hit", [&](gfx::Control* p) { UIParticleLib::create_hit_effect(p, at); }, 12, 0.75, 0.81},
      {"banner", [&](gfx::Control* p) { UIParticleLib::create_achievement_banner(p, "仓廪初实"); }, 10, 3.1,
       3.21},
      {"insufficient", [&](gfx::Control* p) { UIParticleLib::create_insufficient_warning(p, at, "柴火"); }, 1,
       1.0, 1.11},
      {"ember", [&](gfx::Control* p) { UIParticleLib::create_ember_particle(p, at); }, 1, 1.5, 4.21},
      {"blue mote", [&](gfx::Control* p) { UIParticleLib::create_holo_particle(p, at); }, 1, 1.2, 4.01},
      {"completion", [&](gfx::Control* p) { UIParticleLib::create_completion_sparkles(p, at); }, 13, 0.45,
       0.71},
  };
  // Every row gets its own layer, so counts start from zero and nodes of one effect cannot be
  // taken for those of another.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* layer = h.mount(std::make_unique<gfx::Control>("EffectLayer"));
    layer->set_full_rect();
    h.frames(1);
    r.fire(layer);
    EXPECT_EQ(layer->get_child_count(), r.nodes);
    // An effect that adds nothing has no lifetime to check, and the test for remaining nodes would
    // fail on it.
    if (r.nodes > 0) {
      // Rounded because dividing such decimals can land just under a whole number, which the cast
      // alone would cut by one frame.
      h.frames(int(std::lround(r.alive_at / 0.01)), 0.01);
      EXPECT_GT(layer->get_child_count(), 0u);
      // Runs the rest of the lifetime plus one spare frame. For the success sparkle that is 50
      // frames up to 0.5 s, then 6 + 1 more, so the layer must be empty after 0.57 s.
      h.frames(int(std::lround((r.gone_at - r.alive_at) / 0.01)) + 1, 0.01);
      EXPECT_EQ(layer->get_child_count(), 0u);
    }
    // The checks above do not abort the test on failure, so the layer is removed even then and the
    // next row starts clean.
    h.viewport().remove_child(layer);
  }
}

TEST(UIParticleLib, WithoutAParentNothingIsAddedOrLogged) {
  std::vector<std::string> lines;
  // The sink writes into a local vector, so the former one must be put back before the test
  // returns.
  log::Sink before = log::set_sink([&](log::Level, const std::string& line) { lines.push_back(line); });
  UIParticleLib::create_success_sparkle(nullptr, {0, 0});
  UIParticleLib::create_hit_effect(nullptr, {0, 0});
  UIParticleLib::create_achievement_banner(nullptr, "无");
  UIParticleLib::create_insufficient_warning(nullptr, {0, 0}, "水");
  log::set_sink(before);
  EXPECT_TRUE(lines.empty());
}

TEST(UIParticleLib, AShippedPictureWinsAndAMissingOneIsDrawn) {
  test::PackagedPictures pictures;
  // Of the star pictures only star_01 is packaged. It is recognised by its width of 32, while
  // star_02 has to resolve to the very same texture object that stand_in returns for its group.
  pictures.add(ParticleTextures::packaged("star_01.png"), 32, 32);
  pictures.add("assets/images/icons/grain.png", 16, 16);
  EXPECT_EQ(UIParticleLib::particle_texture("star_01.png")->width(), 32);
  EXPECT_EQ(UIParticleLib::particle_texture("star_02.png"), ParticleTextures::stand_in("star"));
  for (const char* group :
       {"smoke", "spark", "dirt", "star", "flame", "slash", "circle", "magic", "twirl", "flare", "scorch"}) {
    // An empty group would let the loop below pass without checking a single file.
    ASSERT_FALSE(UIParticleLib::group_files(group).empty()) << group;
    for (const std::string& file : UIParticleLib::group_files(group))
      EXPECT_NE(UIParticleLib::particle_texture(file), nullptr) << file;
  }
  EXPECT_EQ(UIParticleLib::group_files("star").size(), 5u);  // star_05 is not one of them
  // A name outside the known groups has no drawn picture to fall back on, so the result is null.
  EXPECT_EQ(UIParticleLib::particle_texture("confetti_01.png"), nullptr);

  // The lookups above need no screen; only the flying icons do.
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* layer = h.mount(std::make_unique<gfx::Control>("EffectLayer"));
  UIParticleLib::create_resource_gain(layer, {100, 100}, "assets/images/icons/none.png");
  EXPECT_EQ(layer->get_child_count(), 0u);  // an icon we do not have: nothing flies
  // The refused call before added nothing to this layer, so the count below is exactly the 3 icons
  // asked for here, using the picture packaged at the top.
  UIParticleLib::create_resource_gain(layer, {100, 100}, "assets/images/icons/grain.png", 3);
  EXPECT_EQ(layer->get_child_count(), 3u);
}

}  // namespace
}  // namespace tv::ui
