// The hunting ground as a player meets it: locked tracks before day 3; a rabbit
// chased bare-handed with taps timed into the bright window and collected; a
// bow held into its stable charge and released; a hunt left to the countdown,
// whose escape goes out once; the retreat; and the rewarded refresh asked for
// only after the confirmation.

#include "ui/screens/hunting/HuntingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/TextFinder.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

bool sees(const ScreenHarness& h, const std::string& text) {
  for (const std::string& t : h.visible_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

class HuntingScreenTest : public test::GameScreenFixture {
 protected:
  HuntingScreenTest()
      : GameScreenFixture(
            Value{{"roll_sequence", std::vector<double>(40, 0.1)}, {"build_profile", "standard"}}) {}
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  // The rabbit's tracks show from day 3; a clear day helps the catch.
  void to_day(int64_t day, const Value& inventory = Value::object()) {
    Value state = hub->state();
    state["calendar_clock"]["absolute_day"] = day;
    state["day"] = day;
    state["weather"] = "sunny";
    for (const auto& [item, count] : inventory.items()) state["inventory"][item] = count;
    hub->replace_state(state);
  }
  void open() {
    screen = GameScreenFixture::open<HuntingScreen>();
    h.frames(3);
  }
  gfx::Vec2 dial() const {
    const gfx::Rect2 r = h.find("HuntingScreen/HuntingActionButton")->global_rect();
    return r.pos + r.size * 0.5f;
  }
  void press() { h.viewport().push_input(gfx::InputEvent::touch(dial(), true)); }
  void release() {
    h.viewport().push_input(gfx::InputEvent::touch(dial(), false));
    h.frame();
  }
  std::vector<std::string> types() const { return sent_types(); }
  const Value& hunt() const { return hub->state()["hunting"]["active_session"]; }

  HuntingScreen* screen = nullptr;
};

TEST_F(HuntingScreenTest, BeforeDayThreeTheTracksAreLockedAndTheDialExplains) {
  open();
  EXPECT_TRUE(sees(h, "后山猎场　第1日　今日1次"));
  EXPECT_TRUE(sees(h, "兽踪未现"));
  EXPECT_TRUE(sees(h, "查看条件"));
  EXPECT_TRUE(sees(h, "第3日后，这片林地才会出现野兔踪迹。"));
  EXPECT_TRUE(h.texts_outside_screen().empty()) << ::testing::PrintToString(h.texts_outside_screen());
  EXPECT_TRUE(h.overlapping_texts().empty()) << ::testing::PrintToString(h.overlapping_texts());
  h.screenshot("hunting_locked");
  // A tap sends the begin; the module refuses it and changes nothing.
  ASSERT_TRUE(h.tap_text("查看条件"));
  EXPECT_EQ(types(), std::vector<std::string>{"hunting.begin"});
  EXPECT_TRUE(hunt().empty());
  EXPECT_EQ(screen->background(), "rabbit:unarmed");
}

// The words laid on the meadow read against it, before the tracks come and once the rabbit is there.
TEST_F(HuntingScreenTest, TheWordsOnTheMeadowRead) {
  for (int64_t day : {1, 3}) {
    SCOPED_TRACE(day);
    if (screen != nullptr) {
      screen->queue_free();
      screen = nullptr;
      h.frames(2);
    }
    to_day(day);
    open();
    auto picture = gfx::Image::load(h.screenshot("hunting_meadow_words_" + std::to_string(day)));
    ASSERT_TRUE(picture.has_value());
    const std::vector<std::string> faults =
        test::sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture);
    for (const char* name : {"RetreatLabel", "HuntingCountdownLabel"}) {
      const gfx::Control* label = h.find(std::string("HuntingScreen/") + name);
      ASSERT_NE(label, nullptr) << name;
      const std::string unread = "contrast\t" + label->visible_text() + " (";
      for (const std::string& f : faults) EXPECT_NE(f.rfind(unread, 0), 0u) << f;
    }
  }
}

// The picture agrees with the words: no rabbit in the meadow while its tracks have not come, one from
// day 3; and the tools line stands clear of the dial's ring.
TEST_F(HuntingScreenTest, TheMeadowShowsTheRabbitOnlyOnceItsTracksAreThere) {
  auto fur_in_sight = [&](const std::string& name) {
    const std::optional<gfx::Image> picture = gfx::Image::load(h.screenshot(name));
    if (!picture) return false;
    // Where the page's art shows the animal (0.755, 0.415 of the page at 1080 × 1920).
    // The body is a broad patch of fur, not the few edge pixels of a word in a like colour.
    const gfx::Color fur = gfx::Color::hex(0xA88B68);
    int patch = 0;
    for (int y = int(0.40f * picture->height()); y < int(0.56f * picture->height()); y += 2)
      for (int x = int(0.62f * picture->width()); x < int(0.9f * picture->width()); x += 2) {
        const gfx::Pixel p = picture->pixel(x, y);
        patch +=
            std::abs(p.r / 255.f - fur.r) + std::abs(p.g / 255.f - fur.g) + std::abs(p.b / 255.f - fur.b) <
            0.06f;
      }
    return patch > 400;
  };
  open();
  ASSERT_TRUE(sees(h, "第3日后，这片林地才会出现野兔踪迹。"));
  EXPECT_FALSE(fur_in_sight("hunting_meadow_day1")) << "a rabbit drawn before its tracks";
  const gfx::Control* tools = h.find_text("可用猎具", true);
  ASSERT_NE(tools, nullptr);
  const gfx::Rect2 ring = h.find("HuntingScreen/HuntingActionButton")->global_rect();
  const gfx::Rect2 words = tools->global_rect();
  EXPECT_FALSE(words.pos.y < ring.end().y && words.end().y > ring.pos.y && words.pos.x < ring.end().x &&
               words.end().x > ring.pos.x)
      << "the tools line lies across the dial";

  screen->queue_free();
  screen = nullptr;
  h.frames(2);
  to_day(3);
  open();
  EXPECT_TRUE(fur_in_sight("hunting_meadow_day3")) << "the rabbit is there once its tracks are";
}

TEST_F(HuntingScreenTest, ARabbitChasedBareHandedInTheWindowIsCollected) {
  to_day(3);
  open();
  ASSERT_TRUE(sees(h, "寻找野兔"));
  press();
  release();
  ASSERT_EQ(types(), std::vector<std::string>{"hunting.begin"});
  ASSERT_FALSE(hunt().empty());
  EXPECT_EQ(hunt()["mode"], "unarmed");
  EXPECT_TRUE(sees(h, "亮区出手"));
  h.frame();  // the first frame of the hunt starts its countdown and its wave
  EXPECT_TRUE(sees(h, "剩余10秒"));
  h.screenshot("hunting_unarmed");

  // Each strike at 0.26 s into a period, one period apart: in the window, never quick.
  for (int strike = 0; strike < 3; ++strike) {
    h.frame(strike == 0 ? 0.26 : 1.05 - 0.4);
    press();
    release();
    ASSERT_EQ(get_string(sent.back(), "type"), "hunting.act") << strike;
    EXPECT_GT(get_float(sent.back(), "quality"), 0.92) << strike;
    h.frames(4, 0.1);  // the strike lands and the dial unlocks
  }
  EXPECT_EQ(get_int(hunt(), "health"), 0);
  EXPECT_TRUE(sees(h, "收取猎获"));
  EXPECT_TRUE(sees(h, "正中时机"));
  h.frames(20, 0.2);
  const std::vector<std::string> sent_types = types();
  EXPECT_EQ(std::count(sent_types.begin(), sent_types.end(), "hunting.escape"), 0)
      << "an exhausted animal never runs off";

  press();
  release();
  EXPECT_EQ(get_string(sent.back(), "type"), "hunting.resolve");
  EXPECT_TRUE(hunt().empty());
  EXPECT_TRUE(sees(h, "野兔捕获"));
  EXPECT_GT(get_int(hub->state()["inventory"], "rabbit_meat", 0), 0);
  h.frames(4, 0.1);
  EXPECT_TRUE(h.overlapping_texts().empty()) << ::testing::PrintToString(h.overlapping_texts());
  h.screenshot("hunting_captured");
}

TEST_F(HuntingScreenTest, ABowHeldIntoItsStableChargeShootsTrue) {
  to_day(3, Value{{"simple_bow", 1}});
  open();
  press();
  release();
  ASSERT_EQ(hunt()["mode"], "bow");
  h.frame();
  press();
  h.frame(0.6);
  EXPECT_TRUE(sees(h, "蓄力中……") || sees(h, "蓄力 "));
  h.frame(1.155 - 0.6);
  EXPECT_TRUE(sees(h, "稳定区"));
  h.screenshot("hunting_bow_charging");
  release();
  ASSERT_EQ(get_string(sent.back(), "type"), "hunting.act");
  EXPECT_NEAR(get_float(sent.back(), "quality"), 1.0, 0.02);
  h.frames(6, 0.1);
  EXPECT_EQ(get_int(hunt(), "health"), 0) << "one true arrow fells a rabbit";
}

TEST_F(HuntingScreenTest, TheCountdownSendsTheTimedEscapeOnce) {
  to_day(3);
  open();
  press();
  release();
  ASSERT_FALSE(hunt().empty());
  h.frame();
  h.frames(12, 0.5);  // six seconds
  EXPECT_TRUE(sees(h, "剩余4秒"));
  h.frames(10, 0.5);
  std::vector<std::string> escapes;
  for (const Value& c : sent)
    if (get_string(c, "type") == "hunting.escape") escapes.push_back(get_string(c, "reason"));
  EXPECT_EQ(escapes, std::vector<std::string>{"time"});
  EXPECT_TRUE(hunt().empty());
  EXPECT_TRUE(sees(h, "猎物逃脱"));
  EXPECT_TRUE(sees(h, "追捕时间耗尽"));
  h.frames(4, 0.1);
  h.screenshot("hunting_escaped");

  // Today's tracks are spent: the refresh is offered, and asks only after the confirmation.
  std::vector<std::string> asked;
  screen->hunting_requested.connect([&asked](const std::string& kind) { asked.push_back(kind); });
  ASSERT_TRUE(h.tap_text("广告刷新"));
  h.frames(20);
  EXPECT_TRUE(asked.empty());
  ASSERT_TRUE(sees(h, "看广告刷新兽踪？"));
  ASSERT_TRUE(h.tap_text("看广告刷新"));
  h.frames(3);
  EXPECT_EQ(asked, std::vector<std::string>{"hunting_refresh"});
}

TEST_F(HuntingScreenTest, QuickBareHandedStrikesAlarmTheAnimalIntoAnAlertEscape) {
  to_day(3);
  open();
  press();
  release();
  ASSERT_FALSE(hunt().empty());
  // A sturdier rabbit than the chapter's, so that the alert fills before its health empties.
  Value state = hub->state();
  state["hunting"]["active_session"]["health"] = 10;
  state["hunting"]["active_session"]["max_health"] = 10;
  hub->replace_state(state);
  screen->setup(Value::object());
  h.frame();
  // Off the window first (17), then strikes 0.32 s apart: quick each time (+28), too
  // close together for the alert to cool.
  h.frame(0.05);
  std::vector<double> alerts;
  for (int strike = 0; strike < 4; ++strike) {
    if (strike > 0) h.frames(4, 0.08);
    press();
    release();
    alerts.push_back(screen->alert());
  }
  EXPECT_EQ(alerts, (std::vector<double>{17, 45, 73, 100}));
  h.frames(4, 0.1);  // the fourth strike lands with the alert full
  std::vector<std::string> reasons;
  for (const Value& c : sent)
    if (get_string(c, "type") == "hunting.escape") reasons.push_back(get_string(c, "reason"));
  EXPECT_EQ(reasons, std::vector<std::string>{"alert"});
  EXPECT_EQ(get_int(sent.back(), "alert"), 100);
  EXPECT_TRUE(hunt().empty());
  EXPECT_TRUE(sees(h, "警觉达到100%"));
}

TEST_F(HuntingScreenTest, AwayFromTheRouteTheCountdownWaitsForTheFirstFrameBack) {
  to_day(3);
  open();
  press();
  release();
  h.frame();
  screen->on_route_deactivated();
  h.frames(12, 1.0);
  for (const Value& c : sent)
    EXPECT_NE(get_string(c, "type"), "hunting.escape") << "nothing is sent while away";
  EXPECT_FALSE(hunt().empty()) << "the hunt stays open";
  screen->on_route_activated();
  h.frame();
  EXPECT_EQ(get_string(sent.back(), "type"), "hunting.escape") << "the time away counted";
  EXPECT_EQ(get_string(sent.back(), "reason"), "time");
}

TEST_F(HuntingScreenTest, TheRetreatGivesUpAnOpenHunt) {
  to_day(3);
  open();
  press();
  release();
  ASSERT_FALSE(hunt().empty());
  EXPECT_TRUE(h.tap_path("HuntingScreen/RetreatButton"));
  EXPECT_EQ(get_string(sent.back(), "type"), "hunting.abandon");
  EXPECT_TRUE(hunt().empty());
  EXPECT_EQ(hub->state()["hunting"]["daily_hunted_animals"].size(), 1u) << "the day's hunt stays spent";
}

TEST_F(HuntingScreenTest, AdOutcomesSpeakOnlyWhileTheRouteIsShown) {
  auto* toasts = h.viewport().add_child(std::make_unique<GlobalToastLayer>());
  to_day(3);
  open();
  screen->on_reward_outcome(RewardFamily::Hunting, RewardOutcome::Failed,
                            Value{{"message", "激励广告尚未准备好"}});
  h.frames(3);
  EXPECT_TRUE(sees(h, "激励广告尚未准备好"));
  h.frames(4, 1.0);
  screen->on_route_deactivated();
  screen->on_reward_outcome(RewardFamily::Hunting, RewardOutcome::Closed, Value::object());
  h.frames(3);
  EXPECT_FALSE(sees(h, "完整观看后才会刷新兽踪")) << "an outcome away from the route changes nothing";
  screen->on_route_activated();
  screen->on_reward_outcome(RewardFamily::Hunting, RewardOutcome::Closed, Value::object());
  h.frames(3);
  EXPECT_TRUE(sees(h, "完整观看后才会刷新兽踪，本次没有扣除或发放资源。"));
  h.viewport().remove_child(toasts);
}

TEST(HuntingScreenTextTest, ArtKeysAndToolLines) {
  EXPECT_EQ(HuntingScreen::background_key("boar", ""), "boar:spear");
  EXPECT_EQ(HuntingScreen::background_key("pheasant", "unarmed"), "pheasant:bow");
  EXPECT_EQ(HuntingScreen::background_key("wolf", "bow"), "rabbit:unarmed");
  EXPECT_EQ(HuntingScreen::background_key("rabbit", "bow"), "rabbit:bow");
  struct Case {
    Value card;
    const char* line;
  };
  const Case cases[] = {{Value{{"tool_id", "unarmed"}}, "徒手追捕"},
                        {Value{{"tool_id", "bow_and_spear"}}, "将使用：弓与长矛"},
                        {Value{{"tool_text", "长矛 / 弓与长矛"}}, "可用猎具：弓 / 矛"},
                        {Value{{"tool_text", "长矛"}}, "可用猎具：长矛"},
                        {Value{{"tool_text", "双手 / 简易弓"}}, "徒手 / 简易弓"},
                        {Value::object(), "检查猎具"}};
  for (const Case& c : cases) EXPECT_EQ(HuntingScreen::preview_tool_text(c.card), c.line) << c.card;
}

}  // namespace
}  // namespace tv::ui
