/*
 * Drives each kind of animation with explicit time steps instead of a clock, so the expected
 * values can be worked out by hand. Tweens from make_unmanaged move only when the test calls step;
 * those from Tween::create or a control's create_tween sit in one shared list that
 * Tween::process_all advances. Since that list outlives a test, the tests that use it leave it
 * empty at the end. Clips, particles and sprites are stepped directly in the same way, and their
 * finished signals are counted to show that an end is reported once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/core/SceneTree.h"
#include "engine/gfx/AnimationClip.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Easing.h"
#include "engine/gfx/FrameSprite.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Particles.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
namespace {

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  const Trans trans[] = {Trans::Linear, Trans::Sine,   Trans::Quad,   Trans::Cubic,
                         Trans::Back,   Trans::Bounce, Trans::Elastic};
  const Ease eases[] = {Ease::In, Ease::Out, Ease::InOut};
  for (Trans t : trans)
    for (Ease e : eases) {
      SCOPED_TRACE(testing::Message() << "trans " << int(t) << " ease " << int(e));
      EXPECT_FLOAT_EQ(ease(0.f, t, e), 0.f);
      EXPECT_NEAR(ease(1.f, t, e), 1.f, 1e-6);
      // In-out curves are symmetric: half way is half done.
      if (e == Ease::InOut) {
        EXPECT_NEAR(ease(0.5f, t, e), 0.5f, 1e-4);
      }
    }
}

// Quad in is x squared, so 0.5 gives 0.25, and quad out mirrors it: 1 - 0.5 * 0.5 = 0.75. Sine out
// at one half is sin(45 degrees), about 0.7071.
TEST(EasingTest, ShapesOfKnownCurves) {
  struct Row {
    Trans t;
    Ease e;
    float x, y;
  } rows[] = {
      {Trans::Linear, Ease::In, 0.25f, 0.25f},     {Trans::Quad, Ease::In, 0.5f, 0.25f},
      {Trans::Quad, Ease::Out, 0.5f, 0.75f},       {Trans::Cubic, Ease::In, 0.5f, 0.125f},
      {Trans::Sine, Ease::Out, 0.5f, 0.70710677f},
  };
  for (const Row& r : rows) EXPECT_NEAR(ease(r.x, r.t, r.e), r.y, 1e-5) << int(r.t) << "/" << int(r.e);
  // Back overshoots past the end on the way out, elastic too.
  float peak = 0;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, ease(i / 100.f, Trans::Back, Ease::Out));
  EXPECT_GT(peak, 1.05f);
  // Out of range input is clamped.
  EXPECT_FLOAT_EQ(ease(2.f, Trans::Quad, Ease::In), 1.f);
  // Negative input needs the clamp as well: an unclamped quad-in would turn -1 into 1, the end of
  // the curve.
  EXPECT_FLOAT_EQ(ease(-1.f, Trans::Quad, Ease::In), 0.f);
}

TEST(TweenTest, PropertyReachesItsEndValueAtItsDuration) {
  ColorRect rect;
  rect.set_position({0, 0});
  auto tw = Tween::make_unmanaged(&rect);
  tw->tween_property(&rect, ControlProperty::Position, Vec2{100, 50}, 1.0);
  int finished = 0;
  tw->finished.connect([&] { ++finished; });
  // step returns true as long as the tween has more to do. Nine steps reach 0.9 s, so x is 90 of
  // 100.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(tw->step(0.1));
  EXPECT_NEAR(rect.position().x, 90.f, 1e-3);
  EXPECT_EQ(finished, 0);
  // Added up in doubles, ten times 0.1 falls a hair short of 1.0, so the tween has to allow for
  // rounding to end on this step.
  EXPECT_FALSE(tw->step(0.1));  // ten steps of 0.1 s end a 1 s tween
  EXPECT_EQ(rect.position(), (Vec2{100, 50}));
  EXPECT_EQ(finished, 1);
  // Stepping an ended tween is allowed: it returns false again and does not emit finished a second
  // time.
  EXPECT_FALSE(tw->step(0.1));
  EXPECT_EQ(finished, 1);
}

TEST(TweenTest, SequenceParallelAndDelay) {
  float a = 0, b = 0, c = 0;
  std::vector<std::string> calls;
  auto tw = Tween::make_unmanaged();
  tw->tween_value<float>([&] { return a; }, [&](float v) { a = v; }, 10.f, 1.0);
  // parallel() lets this one start together with the tween before it. The delay of 0.5 and the
  // duration of 0.5 make both end at 1.0 s, and only then does the sequence move on to the
  // callback.
  tw->parallel().tween_value<float>([&] { return b; }, [&](float v) { b = v; }, 4.f, 0.5).set_delay(0.5);
  tw->tween_callback([&] { calls.push_back("mid"); });
  tw->tween_value<float>([&] { return c; }, [&](float v) { c = v; }, 1.f, 1.0);
  tw->step(0.5);
  EXPECT_NEAR(a, 5.f, 1e-4);
  EXPECT_NEAR(b, 0.f, 1e-4);  // still waiting for its delay
  EXPECT_TRUE(calls.empty());
  // Time left over in a step is carried on: of 1.25 s in total the first pair uses 1.0, the
  // callback uses none, and c gets the remaining 0.25 within the same call.
  tw->step(0.75);  // first step ends at 1.0; 0.25 s of the third
  EXPECT_FLOAT_EQ(a, 10.f);
  EXPECT_FLOAT_EQ(b, 4.f);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_NEAR(c, 0.25f, 1e-4);
  EXPECT_FALSE(tw->step(1.0));
  EXPECT_FLOAT_EQ(c, 1.f);
}

TEST(TweenTest, LoopsRestartAndEndlessLoopsNeverFinish) {
  int calls = 0;
  auto tw = Tween::make_unmanaged();
  // The number counts all the runs, not the repeats after the first, so the callback fires three
  // times, about 0.6 s in all.
  tw->set_loops(3);
  tw->tween_interval(0.2);
  tw->tween_callback([&] { ++calls; });
  bool finished = false;
  tw->finished.connect([&] { finished = true; });
  // The bound of 20 steps keeps a tween that fails to end from hanging the test.
  for (int i = 0; i < 20 && tw->step(0.1); ++i) {
  }
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(finished);

  int endless = 0;
  auto forever = Tween::make_unmanaged();
  // Zero means endless. A lap that takes no time must end the step after one run, or step would
  // never return.
  forever->set_loops(0).tween_callback([&] { ++endless; });  // takes no time: once per frame
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(forever->step(0.016));
  EXPECT_EQ(endless, 50);
}

TEST(TweenTest, KillAndOwnerDeathStopWithoutFinishing) {
  auto rect = std::make_unique<ColorRect>();
  // Tying the tween to an owner is what lets it notice the control's death. tw keeps the Tween
  // object itself alive so that its state can be checked afterwards.
  auto tw = Tween::create(rect.get());
  tw->tween_property(rect.get(), ControlProperty::Alpha, 0.f, 1.0);
  bool finished = false;
  tw->finished.connect([&] { finished = true; });
  Tween::process_all(0.5);
  EXPECT_NEAR(rect->modulate().a, 0.5f, 1e-4);
  rect.reset();  // the control dies mid-tween
  // The step would carry the tween past its 1.0 s, yet with the owner gone it is dropped from the
  // list instead of writing to the freed control or emitting finished.
  Tween::process_all(0.6);
  EXPECT_FALSE(tw->is_valid());
  EXPECT_FALSE(finished);
  EXPECT_EQ(Tween::managed_count(), 0u);

  float v = 0;
  auto killed = Tween::make_unmanaged();
  killed->tween_method<float>([&](float x) { v = x; }, 0.f, 1.f, 1.0);
  killed->step(0.25);
  killed->kill();
  // A killed tween keeps the value it had reached; it neither jumps to the end nor goes back to
  // the start.
  EXPECT_FALSE(killed->step(1.0));
  EXPECT_NEAR(v, 0.25f, 1e-4);

  // A callback that kills its own tween and starts a new one in its place, as
  // a drawer does when it moves on to the next message.
  auto owner = std::make_unique<ColorRect>();
  Tween::Ref current = Tween::create(owner.get());
  int rounds = 0;
  // current is captured by reference, so each round kills the tween whose callback is running. The
  // assignment then drops the test's reference to it and adds a new tween to the list while
  // process_all is still at work on that list.
  std::function<void()> next = [&] {
    current->kill();
    // The third round has already killed its tween and starts no other, which is why the managed
    // count is back to 0 at the end.
    if (++rounds == 3) return;
    current = Tween::create(owner.get());
    current->tween_interval(0.1);
    current->tween_callback(next);
  };
  current->tween_callback(next);
  for (int i = 0; i < 10; ++i) Tween::process_all(0.1);
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(Tween::managed_count(), 0u);
}

TEST(TweenTest, MismatchedValueKindAnimatesNothing) {
  ColorRect rect;
  auto tw = Tween::make_unmanaged();
  tw->tween_property(&rect, ControlProperty::Position, 5.f, 0.1);  // a float for a Vec2
  tw->step(1.0);
  EXPECT_EQ(rect.position(), (Vec2{0, 0}));
}

TEST(TweenTest, ShaderParameterFollowsTheTween) {
  auto mat = std::make_shared<Material>("dissolve");
  mat->set_param("progress", 0.f);
  auto tw = Tween::make_unmanaged();
  // No start value is given; the tween begins from the 0 set on the material, so 0.2 s of 0.4
  // gives 0.5.
  tw->tween_shader_param(mat, "progress", 1.f, 0.4);
  tw->step(0.2);
  EXPECT_NEAR(mat->get_float("progress"), 0.5f, 1e-4);
  tw->step(0.2);
  EXPECT_FLOAT_EQ(mat->get_float("progress"), 1.f);
}

TEST(AnimationClipTest, KeysInterpolateSeekAppliesAndMethodsFireOnPlayback) {
  ColorRect rect;
  AnimationClip clip(2.0);
  int track = clip.add_property_track(&rect, ControlProperty::Position);
  clip.add_key(track, {0.0, Vec2{0, 0}});
  clip.add_key(track, {2.0, Vec2{200, 0}});
  // The easing of a key shapes the stretch that begins at that key. From 0 to 1 s the move is
  // linear, so 0.5 s gives (25, 50); from 1 to 2 s it is quad-in.
  clip.add_key(track, {1.0, Vec2{50, 100}, Trans::Quad, Ease::In});  // inserted in time order
  std::vector<double> fired;
  clip.add_method_key(0.0, [&] { fired.push_back(0.0); });
  clip.add_method_key(1.5, [&] { fired.push_back(1.5); });
  clip.seek(0.5);
  EXPECT_EQ(rect.position(), (Vec2{25, 50}));
  EXPECT_TRUE(fired.empty());  // seeking calls nothing
  clip.seek(1.5);              // quad-in from the 1.0 key: a quarter of the way
  EXPECT_NEAR(rect.position().x, 50 + 150 * 0.25f, 1e-3);
  clip.seek(0);
  int done = 0;
  clip.finished.connect([&] { ++done; });
  clip.play();
  // Playback starts at 0 and counts the key lying exactly there, so it fires on the first step.
  clip.step(1.0);
  EXPECT_EQ(fired, (std::vector<double>{0.0}));
  // 1.0 + 1.2 overshoots the 2 s length. The key at 1.5 must still fire, the position settles on
  // the last key, and finished comes once.
  clip.step(1.2);  // past the end
  EXPECT_EQ(fired, (std::vector<double>{0.0, 1.5}));
  EXPECT_EQ(rect.position(), (Vec2{200, 0}));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(clip.is_playing());
}

TEST(AnimationClipTest, LoopWrapsAndADeadTargetIsSkipped) {
  auto label = std::make_unique<Label>("x");
  AnimationClip clip(1.0);
  clip.set_loop(true);
  int t = clip.add_property_track(label.get(), ControlProperty::VisibleRatio);
  clip.add_key(t, {0.0, 0.f});
  clip.add_key(t, {1.0, 1.f});
  int laps = 0;
  clip.add_method_key(0.0, [&] { ++laps; });
  clip.play();
  clip.step(0.4);
  // Crossing the end passes the key at 0 again, so laps goes from 1 to 2 within this step.
  clip.step(0.8);  // wraps to 0.2
  EXPECT_NEAR(clip.position(), 0.2, 1e-9);
  EXPECT_NEAR(label->visible_ratio(), 0.2f, 1e-4);
  EXPECT_EQ(laps, 2);
  EXPECT_TRUE(clip.is_playing());
  label.reset();
  // Only the dead target is skipped; the clip's own clock runs on from 0.2 to 0.5.
  clip.step(0.3);  // must not touch the freed label
  EXPECT_NEAR(clip.position(), 0.5, 1e-9);
}

TEST(ParticlesTest, BurstDiesOutAndTheSameSeedGivesTheSameParticles) {
  // Each run uses a new Particles object, so the seed is the only thing that differs between the
  // results. It returns the positions at 0.25 s, while the particles are still alive.
  auto run = [](uint64_t seed) {
    Particles p;
    ParticleParams pp;
    pp.amount = 10;
    pp.one_shot = true;
    pp.lifetime = 0.5;
    pp.gravity = {0, 100};
    p.set_params(pp);
    p.set_seed(seed);
    int finished = 0;
    p.finished.connect([&] { ++finished; });
    p.set_emitting(true);
    // A one-shot burst emits its whole amount at once, before the first step.
    EXPECT_EQ(p.particles().size(), 10u);
    p.step(0.25);
    std::vector<Vec2> pos;
    for (auto& q : p.particles()) pos.push_back(q.pos);
    // Ten more steps of 0.05 bring the age to 0.75 s, well past the lifetime of 0.5.
    for (int i = 0; i < 10; ++i) p.step(0.05);
    EXPECT_TRUE(p.particles().empty());
    EXPECT_EQ(finished, 1);
    return pos;
  };
  auto a = run(42), b = run(42), c = run(43);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Launched upward within the spread, then pulled down by gravity: still above the origin at 0.25 s.
  for (Vec2 q : a) EXPECT_LT(q.y, 0.f);
}

TEST(ParticlesTest, StreamKeepsAboutItsAmountAlive) {
  Particles p;
  ParticleParams pp;
  pp.amount = 30;
  pp.lifetime = 1.0;
  p.set_params(pp);
  p.set_emitting(true);
  // 180 steps are 3 s, three lifetimes, so the stream has settled: 30 particles spread over a 1 s
  // life is about 30 births a second, balanced by as many deaths.
  for (int i = 0; i < 180; ++i) p.step(1.0 / 60);
  EXPECT_NEAR(double(p.particles().size()), 30.0, 3.0);
  p.set_emitting(false);
  // 70 steps are about 1.17 s, longer than the lifetime, so the last particle born has died too.
  for (int i = 0; i < 70; ++i) p.step(1.0 / 60);
  EXPECT_TRUE(p.particles().empty());
}

TEST(FrameSpriteTest, AdvancesLoopsOrStopsOnTheLastFrame) {
  FrameSprite s;
  s.set_frames({Texture::create(4, 4), Texture::create(4, 4), Texture::create(4, 4)});
  s.set_fps(10);
  s.play();
  // At 10 fps a frame lasts 0.1 s, so 0.15 s is halfway through frame 1.
  s.step(0.15);
  EXPECT_EQ(s.frame(), 1);
  s.step(0.2);  // 0.35 s: looped back to frame 0
  EXPECT_EQ(s.frame(), 0);
  s.set_loop(false);
  int done = 0;
  s.finished.connect([&] { ++done; });
  // Without looping a long step stops at the last of the three frames, index 2, however many
  // frames it would span.
  s.step(1.0);
  EXPECT_EQ(s.frame(), 2);
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(done, 1);
}

TEST(TweenTest, ControlTweensWaitWhileTheTreeIsPaused) {
  tv::SceneTree tree;
  auto* rect = tree.root()->add_child(std::make_unique<ColorRect>());
  auto tw = rect->create_tween();
  tw->tween_property(rect, ControlProperty::Alpha, 0.f, 1.0);
  tree.set_paused(true);
  Tween::process_all(0.5);
  EXPECT_FLOAT_EQ(rect->modulate().a, 1.f);
  rect->set_process_mode(tv::Node::ProcessMode::Always);
  // Always lets the control's tween run although the tree is still paused. The alpha of 0.5 also
  // shows that the 0.5 s spent waiting was not counted; otherwise it would be 0.
  Tween::process_all(0.5);
  EXPECT_NEAR(rect->modulate().a, 0.5f, 1e-4);
  // The tween is only half done, so it is removed here to keep it out of the shared list that
  // later tests count.
  Tween::kill_all();
}

}  // namespace
}  // namespace tv::gfx
