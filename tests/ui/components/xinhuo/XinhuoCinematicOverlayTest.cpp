// The xinhuo cinematic on a stepped clock: the fast opening's timings, the
// automatic dismissal, skipping, a second play, and the sounds of each step;
// and on each phone the panel and all its words inside the screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/RichTextLabel.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/xinhuo/CinematicSounds.h"
#include "ui/components/xinhuo/XinhuoCinematicOverlay.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"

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

// The announcement and the screen intros on the phones a player has: the panel and every word of it
// inside the screen, whole, none shortened; the full-size panel where it fits; a short intro on a
// panel no taller than its words.
TEST(XinhuoCinematicFitTest, ThePanelAndItsWordsStayOnEveryPhone) {
  struct Row {
    gfx::Size2i phone;
    const char* body;  // empty: the announcement's own
    float width;       // the panel's width
    bool short_panel;  // no taller than half the screen
  };
  const std::vector<Row> rows = {
      {ScreenHarness::PORTRAIT, "", 928, false},
      {ScreenHarness::PHONE_LONG, "", 928, false},
      {ScreenHarness::PHONE_SMALL, "", 656, false},
      {{634, 1216}, "", 570, false},  // a 720 phone's page inside its safe area
      {ScreenHarness::PORTRAIT, "收来的粮食、水和杂物都堆在仓里。", 928, true},
      {ScreenHarness::PHONE_SMALL, "收来的粮食、水和杂物都堆在仓里。", 656, true},
  };
  for (const Row& r : rows) {
    const std::string what = std::to_string(r.phone.w) + "x" + std::to_string(r.phone.h) + " " + r.body;
    ScreenHarness h(r.phone);
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    auto* overlay = h.mount(std::make_unique<XinhuoCinematicOverlay>());
    overlay->fast_mode = true;
    overlay->auto_dismiss = false;
    h.frames(1);
    overlay->play_custom("", r.body);
    for (int i = 0; i < 30; ++i) h.frame(0.05);  // the whole body written, the button shown
    const auto* panel = dynamic_cast<const gfx::Control*>(overlay->find_child("PanelBg", true));
    ASSERT_NE(panel, nullptr);
    const gfx::Rect2 box = panel->global_rect();
    EXPECT_NEAR(box.size.x, r.width, 1.f) << what;
    EXPECT_GE(box.pos.x, 0.f) << what;
    EXPECT_GE(box.pos.y, 0.f) << what;
    EXPECT_LE(box.end().x, float(r.phone.w)) << what;
    EXPECT_LE(box.end().y, float(r.phone.h)) << what;
    EXPECT_EQ(box.size.y <= float(r.phone.h) / 2, r.short_panel) << what << " " << box.size.y;
    EXPECT_THAT(h.texts_outside_screen(), IsEmpty()) << what;
    std::vector<std::string> cut;
    for (const std::string& f : test::sweep::screen_faults(h.viewport()))
      for (const char* kind : {"edge\t", "clip\t", "outside\t", "ellipsis\t", "border\t", "empty\t"})
        if (f.rfind(kind, 0) == 0) cut.push_back(f);
    EXPECT_THAT(cut, IsEmpty()) << what;
    EXPECT_TRUE(h.is_seen(overlay->confirm_button())) << what;
  }
}

}  // namespace
}  // namespace tv::ui
