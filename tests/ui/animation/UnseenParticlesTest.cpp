// The particle streams that only change their own picture, as the loop tells
// them whether a player can see it: seen, they move and ask for frames;
// hidden under an opaque page they stand still and ask for none; drawing
// nothing visible yet, they ask for none but move in the frames that run.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/animation/MenuParticleField.h"
#include "ui/animation/RectParticleEmitter.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

// Where the first particles are now, to tell whether the stream moved.
using Positions = std::function<std::vector<gfx::Vec2>()>;

struct Stream {
  const char* name;
  std::function<std::pair<gfx::Control*, Positions>(ScreenHarness&)> make;
};

struct SightCase {
  gfx::Sight sight;
  bool moves, asks_for_frames;
};

TEST(UnseenParticlesTest, AStreamMovesAndAsksForFramesOnlyAsFarAsItCanBeSeen) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  const std::vector<Stream> streams = {
      {"the weather's dust",
       [](ScreenHarness& harness) {
         auto* e = harness.mount(std::make_unique<RectParticleEmitter>("Dust", 7));
         RectEmitterParams p;
         p.amount = 40;
         p.lifetime = 6;
         p.preprocess = 6;
         p.direction = {-1, 0};
         p.velocity_min = 100;
         p.velocity_max = 250;
         p.color = {0.7f, 0.6f, 0.5f, 0.12f};
         e->set_params(p);
         e->set_size({1080, 1920});
         e->set_emission_rect({1100, 960}, {10, 960});
         e->set_emitting(true);
         return std::pair<gfx::Control*, Positions>{e, [e] {
                                                      std::vector<gfx::Vec2> out;
                                                      for (const auto& q : e->particle_positions())
                                                        out.push_back(q);
                                                      return out;
                                                    }};
       }},
      {"the menu's motes",
       [](ScreenHarness& harness) {
         auto* f = harness.mount(std::make_unique<MenuParticleField>());
         f->set_size({1080, 1920});
         return std::pair<gfx::Control*, Positions>{f, [f] {
                                                      std::vector<gfx::Vec2> out;
                                                      for (const auto& q : f->particles())
                                                        out.push_back(q.pos);
                                                      return out;
                                                    }};
       }},
  };
  const std::vector<SightCase> cases = {
      {gfx::Sight::Seen, true, true},
      {gfx::Sight::Hidden, false, false},
      {gfx::Sight::Blank, true, false},
  };
  for (const Stream& s : streams) {
    for (const SightCase& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ", sight " + std::to_string(int(c.sight)));
      auto [control, positions] = s.make(h);
      h.frames(2);
      control->set_picture_sight(c.sight);
      const std::vector<gfx::Vec2> before = positions();
      h.frames(10);
      EXPECT_EQ(positions() != before, c.moves);
      EXPECT_EQ(control->is_animating(), c.asks_for_frames);
      h.viewport().remove_child(control);
    }
  }
}

}  // namespace
}  // namespace tv::ui
