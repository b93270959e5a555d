// The xinhuo cinematic on a stepped clock: the fast opening's timings, the
// automatic dismissal, skipping, a second play, and the sounds of each step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/RichTextLabel.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/xinhuo/CinematicSounds.h"
#include "ui/components/xinhuo/XinhuoCinematicOverlay.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::IsEmpty;

class XinhuoCinematicTest : public ::testing::Test {
 protected:
  XinhuoCinematicOverlay* mount(bool fast, bool auto_dismiss) {
    h.install_services(sounds.out);
    auto o = std::make_unique<XinhuoCinematicOverlay>();
    o->fast_mode = fast;
    o->auto_dismiss = auto_dismiss;
    overlay = h.mount(std::move(o));
    // When the frame that finished it ends: at most one 50 ms frame late.
    overlay->cinematic_finished.connect([this] { finished_at.push_back(now()); });
    h.frames(1);
    return overlay;
  }
  // Runs the clock to exactly `at` seconds after play, in frames of at most 50 ms.
  void to(double at) {
    while (t + 1e-9 < at) {
      const double dt = std::min(0.05, at - t);
      h.frame(dt);
      t += dt;
    }
  }
  double now() const { return double(Clock::ticks_usec() - start_usec) / 1e6; }
  void play() {
    start_usec = Clock::ticks_usec();
    overlay->play();
  }
  float confirm_alpha() const { return overlay->confirm_button()->modulate().a; }

  test::CinematicSounds sounds;
  ScreenHarness h;
  XinhuoCinematicOverlay* overlay = nullptr;
  std::vector<double> finished_at;
  double t = 0;
  uint64_t start_usec = 0;
};

TEST_F(XinhuoCinematicTest, TheFastOpeningRunsAtAThirdOfItsTimeButTheSweepAndFade) {
  TV_REQUIRE_SCREEN(h);
  mount(true, true);
  EXPECT_FALSE(overlay->is_visible());
  play();
  EXPECT_TRUE(overlay->is_visible());
  to(0.36);
  EXPECT_FLOAT_EQ(overlay->body_label()->visible_ratio(), 0.f);
  to(0.7);
  EXPECT_GT(overlay->body_label()->visible_ratio(), 0.4f);
  EXPECT_LT(overlay->body_label()->visible_ratio(), 0.6f);  // written from 0.3675 s over 0.7 s
  to(0.97);
  EXPECT_FLOAT_EQ(confirm_alpha(), 0.f);
  EXPECT_EQ(sounds.played("xinhuo/xinhuo_arrive.mp3"), 1);
  EXPECT_EQ(sounds.played("voice/xinhuo_arrive.mp3"), 1);
  EXPECT_EQ(sounds.played("interact/scroll_unfurl.ogg"), 1);
  to(1.13);
  EXPECT_FLOAT_EQ(confirm_alpha(), 1.f);
  EXPECT_FLOAT_EQ(overlay->body_label()->visible_ratio(), 1.f);
  EXPECT_EQ(sounds.played("interact/fire_crackle.ogg"), 1);
  EXPECT_FALSE(overlay->ember_layer()->get_children().empty());  // the embers rise
  // Dismissed by itself at 12 x 0.35 s, then the 0.35 s fade.
  to(4.19);
  EXPECT_TRUE(overlay->is_playing());
  to(4.21);
  EXPECT_FALSE(overlay->is_playing());
  EXPECT_EQ(sounds.played("interact/stamp_seal.ogg"), 1);
  to(4.6);
  ASSERT_EQ(finished_at.size(), 1u);
  EXPECT_NEAR(finished_at[0], 4.2 + 0.35, 0.051);
  EXPECT_FALSE(overlay->is_visible());
  EXPECT_FLOAT_EQ(overlay->modulate().a, 1.f);
}

TEST_F(XinhuoCinematicTest, WithoutInputItFinishesTwelveAndAThirdSecondsAfterPlay) {
  TV_REQUIRE_SCREEN(h);
  mount(false, true);
  play();
  to(12.0 - 0.02);
  EXPECT_TRUE(finished_at.empty());
  to(12.45);
  ASSERT_EQ(finished_at.size(), 1u);
  EXPECT_NEAR(finished_at[0], 12.35, 0.051);
  EXPECT_EQ(sounds.played("interact/stamp_seal.ogg"), 1);
}

TEST_F(XinhuoCinematicTest, SkippingEarlyShowsTheWholeTextAndSilencesWhatWasToCome) {
  TV_REQUIRE_SCREEN(h);
  mount(false, true);
  play();
  to(0.3);
  overlay->skip();
  EXPECT_FLOAT_EQ(overlay->body_label()->visible_ratio(), 1.f);
  EXPECT_FLOAT_EQ(confirm_alpha(), 1.f);
  overlay->skip();  // once until the next play
  to(3.0);
  EXPECT_EQ(sounds.played("xinhuo/xinhuo_arrive.mp3"), 0);
  EXPECT_EQ(sounds.played("interact/fire_crackle.ogg"), 0);
  ASSERT_EQ(finished_at.size(), 1u);
  EXPECT_NEAR(finished_at[0], 0.3 + 0.35, 0.051);
}

TEST_F(XinhuoCinematicTest, ASecondPlayWhilePlayingChangesNothingAndCloseConfirms) {
  TV_REQUIRE_SCREEN(h);
  mount(true, false);
  play();
  to(0.5);
  const float ratio = overlay->body_label()->visible_ratio();
  overlay->play_custom("", "", "");  // the current texts, and a play that is ignored
  to(0.51);
  EXPECT_GE(overlay->body_label()->visible_ratio(), ratio);
  EXPECT_EQ(overlay->title_label()->text(), XinhuoCinematicOverlay::DEFAULT_TITLE);
  overlay->close();
  overlay->close();  // closing already: nothing more
  to(1.0);
  EXPECT_EQ(finished_at.size(), 1u);
  EXPECT_EQ(sounds.played("interact/stamp_seal.ogg"), 1);
  // It plays again, with new texts kept for later plays.
  overlay->play_custom("火种库", "新的火种入库。", "好");
  EXPECT_TRUE(overlay->is_playing());
  EXPECT_EQ(overlay->confirm_button()->text(), "好");
  to(3.0);
  ASSERT_TRUE(h.tap_text("好"));
  to(3.5);
  EXPECT_EQ(finished_at.size(), 2u);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
}

}  // namespace
}  // namespace tv::ui
