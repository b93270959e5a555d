// The consent dialog: what it shows with and without a configuration, what
// each of its four buttons reports, the card's width, and that nothing
// beneath it can be pressed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/platform/PrivacyGateScreen.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Collects what the gate reports. Its handlers point back to this object, so it has to outlive the
// taps made on the gate.
struct Recorder {
  int accepted = 0, rejected = 0;
  std::string status_at_reject;
  std::vector<std::pair<std::string, std::string>> legal;
  void listen(PrivacyGateScreen* gate) {
    gate->privacy_accepted.connect(gate, [this] { ++accepted; });
    // The status line is read inside the handler because only there can the order be seen: after
    // the tap the line would be set whether it was written before or after the signal.
    gate->privacy_rejected.connect(gate, [this, gate] {
      ++rejected;
      status_at_reject = gate->status_text();
    });
    gate->legal_requested.connect(
        gate, [this](const std::string& kind, const std::string& url) { legal.emplace_back(kind, url); });
  }
};

TEST(PrivacyGateScreen, ShowsTheVersionAndReportsEveryChoice) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  struct Row {
    const char* name;
    // When false, setup is never called, and the gate has to show its own version and links.
    bool set_up;
    Value config;
    std::string version, privacy, agreement;
  } rows[] = {
      {"never set up", false, Value(), "版本 2026-09-v1", PrivacyGateScreen::default_privacy_url(),
       PrivacyGateScreen::default_agreement_url()},
      {"configured",
       true,
       {{"privacy_policy_version", "2027-01-v2"},
        {"privacy_policy_url", "res://legal/privacy-policy/index.html"},
        {"user_agreement_url", "https://example.com/agreement"}},
       "版本 2027-01-v2",
       "res://legal/privacy-policy/index.html",
       "https://example.com/agreement"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* gate = h.mount(std::make_unique<PrivacyGateScreen>());
    if (r.set_up) gate->setup(Value{{"platform_config", r.config}});
    Recorder rec;
    rec.listen(gate);
    h.frames(2);
    EXPECT_THAT(h.visible_texts(), Contains("隐私授权确认"));
    EXPECT_THAT(h.visible_texts(), Contains(PrivacyGateScreen::NOTE));
    EXPECT_THAT(h.visible_texts(), Contains(r.version));
    EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
    EXPECT_THAT(h.overlapping_texts(), IsEmpty());

    ASSERT_TRUE(h.tap_text("隐私政策"));
    ASSERT_TRUE(h.tap_text("用户协议"));
    // Exactly two reports in tap order, each with its own link, so swapped or doubled links fail.
    EXPECT_THAT(rec.legal, ElementsAre(Pair("privacy", r.privacy), Pair("agreement", r.agreement)));
    // Agreeing changes nothing on the gate: the host takes it down.
    ASSERT_TRUE(h.tap_text("同意"));
    EXPECT_EQ(rec.accepted, 1);
    EXPECT_THAT(h.visible_texts(), Contains(r.version));
    // Leaving says why before it reports, and the line stays.
    ASSERT_TRUE(h.tap_text("退出"));
    EXPECT_EQ(rec.rejected, 1);
    // Holds the line as it stood when the signal was sent; the check after the frame then shows
    // that it also stays on screen.
    EXPECT_EQ(rec.status_at_reject, PrivacyGateScreen::REJECTED_STATUS);
    h.frame();
    EXPECT_THAT(h.visible_texts(), Contains(PrivacyGateScreen::REJECTED_STATUS));
    // Still 1 from the earlier tap on the agree button: leaving must not count as consent.
    EXPECT_EQ(rec.accepted, 1);
    if (r.set_up) h.screenshot("privacy_gate_screen");
    h.viewport().remove_child(gate);
  }
}

// The card is the screen's width less 88, kept between 520 and 820: 720 gives 632, while 400 would
// give 312 and is raised to 520. A width of 0, a screen without a size yet, gives the full 820.
TEST(PrivacyGateScreen, CardWidthFollowsTheScreenWithinBounds) {
  struct Row {
    float screen, card;
  } rows[] = {{1080, 820}, {908, 820}, {720, 632}, {608, 520}, {400, 520}, {0, 820}};
  for (const Row& r : rows) EXPECT_EQ(PrivacyGateScreen::card_width_for(r.screen), r.card) << r.screen;

  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  // The gate fills its host; the card follows each resize of it.
  auto* host = h.mount(std::make_unique<gfx::Control>("Host"));
  host->set_size({1080, 1920});
  auto* gate = host->add_child(std::make_unique<PrivacyGateScreen>());
  h.frames(2);
  EXPECT_FLOAT_EQ(gate->get_node_as<gfx::Control>("Center/Card")->size().x, 820.f);
  host->set_size({700, 1920});
  h.frames(2);
  // 700 - 88 = 612 lies between the two bounds, so the card must really have followed the resize
  // and is not just resting on a limit.
  EXPECT_FLOAT_EQ(gate->get_node_as<gfx::Control>("Center/Card")->size().x, 612.f);
  // The gate is a child of the host, so removing the host takes both away.
  h.viewport().remove_child(host);
}

TEST(PrivacyGateScreen, TapsOutsideTheCardReachNothingBeneath) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  auto* beneath = h.mount(std::make_unique<gfx::Button>("下面的按钮", "Beneath"));
  beneath->set_position({0, 0});
  // The button covers the top 300 pixels across the page, so the tap at (540, 100) would press it
  // if the gate were not in between.
  beneath->set_size({1080, 300});
  int presses = 0;
  beneath->pressed.connect(beneath, [&] { ++presses; });
  // Mounted after the button, so that the gate stands over it.
  auto* gate = h.mount(std::make_unique<PrivacyGateScreen>());
  h.frames(2);
  h.tap_at({540, 100});
  h.frame();
  EXPECT_EQ(presses, 0);
  h.viewport().remove_child(gate);
  h.viewport().remove_child(beneath);
}

}  // namespace
}  // namespace tv::ui
