// The defence screen as a player meets it on a raid night of a real chapter-1
// game: deploying through the slot popup, a refused "begin" that only
// explains, beginning the raid, each wave's tactic, the result card, the
// banners after it is dismissed, the rewards, the aftermath choice and the
// standby; the battle reports folding; and the route reached from the hub and
// left again through the router.

#include "ui/screens/defence/DefenseScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextFinder.h"
#include "ui/components/defence/BattleAnimationLayer.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/RouterFixture.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* SCROLL = "DefenseScreen/AppShell/SafeAreaMargin/MainVBox/Scroll";

// A shown control holding the text, also one scrolled out of view.
gfx::Control* holding(tv::Node* n, const std::string& text) {
  if (auto* c = dynamic_cast<gfx::Control*>(n)) {
    if (!c->is_visible_in_tree()) return nullptr;
    if (c->visible_text().find(text) != std::string::npos) return c;
  }
  for (tv::Node* child : n->get_children())
    if (gfx::Control* found = holding(child, text)) return found;
  return nullptr;
}

bool sees(const ScreenHarness& h, const std::string& text) {
  for (const std::string& t : h.visible_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

class DefenseScreenTest : public test::GameScreenFixture {
 protected:
  void SetUp() override {
    GameScreenFixture::SetUp();
    if (IsSkipped()) return;
    toasts = h.viewport().add_child(std::make_unique<GlobalToastLayer>());
    // The waking story read, the caltrops stand and the household sleeps into the raid's night.
    hub->dispatch(Value{{"type", "mainline.consume_story"}});
    hub->dispatch(Value{{"type", "manor.prepare_defense"}});
    hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
    recorder.clear();
  }
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
    if (toasts != nullptr) h.viewport().remove_child(toasts);
  }

  // The hub is handed over before the screen enters the tree, as the router and the capture tool do.
  void open() {
    screen = GameScreenFixture::open<DefenseScreen>();
    h.frames(3);
  }
  // What a player's scroll would do: brings a text into view.
  // Exact texts, so a toast that quotes an action is never the one tapped.
  bool tap_scrolled(const std::string& text, bool contains = false) {
    gfx::Control* target = holding(screen, text);
    if (target == nullptr) return false;
    static_cast<gfx::ScrollContainer*>(h.find(SCROLL))->ensure_control_visible(target);
    h.frames(2);
    const bool ok = h.tap_text(text, contains);
    h.frames(2);
    return ok;
  }
  void dismiss_card() {
    ASSERT_TRUE(h.tap_path("DefenseScreen/ActionResultPopup/PopupMargin/ResultPopupCard"));
    h.frames(2);
  }
  std::string action_title(size_t i) const { return get_string(screen->view_data()["actions"][i], "title"); }

  GlobalToastLayer* toasts = nullptr;
  DefenseScreen* screen = nullptr;
};

TEST_F(DefenseScreenTest, ARaidNightFromDeploymentToStandby) {
  open();
  EXPECT_TRUE(sees(h, "守夜军令簿"));
  EXPECT_TRUE(sees(h, "一、点将守位  待定 0/3"));
  EXPECT_TRUE(sees(h, "当前：布阵待定  (火把已近，先排守夜阵)"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("defense_deployment");

  // The gate post: its popup, the defender, and the figures changed before the card shows.
  ASSERT_TRUE(h.tap_text("正门"));
  h.frames(2);
  EXPECT_TRUE(sees(h, "安排正门"));
  EXPECT_TRUE(sees(h, "当前：未安排｜选择后立即重算守备预判"));
  h.screenshot("defense_selection_popup");
  ASSERT_TRUE(h.tap_text("青漪"));
  h.frames(2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Value{{"type", "manor.assign_defender"}, {"member_id", "vuz"}, {"slot_id", "gate"}}));
  EXPECT_TRUE(sees(h, "守夜点将"));
  EXPECT_TRUE(sees(h, "一、点将守位  已定 1/3"));
  dismiss_card();
  EXPECT_FALSE(sees(h, "守夜点将"));

  // No defence work yet: "begin" is refused on the spot and sends nothing.
  ASSERT_TRUE(tap_scrolled("确认军令，迎第一波"));
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sees(h, "至少点一名守夜人，并选一处工事"));

  ASSERT_TRUE(tap_scrolled("托管排阵"));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["type"], "manor.auto_deploy");
  dismiss_card();

  // Begin: one dispatch, the card first, the wave banner only once the card is tapped.
  ASSERT_TRUE(tap_scrolled("确认军令，迎第一波"));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2]["type"], "manor.begin_raid");
  EXPECT_TRUE(sees(h, "夜袭开战"));
  h.advance(0.5);
  EXPECT_FALSE(sees(h, "第1波 · 来袭"));
  dismiss_card();
  h.advance(0.4);
  EXPECT_TRUE(sees(h, "第1波 · 来袭"));
  EXPECT_TRUE(sees(h, "方向：西山小路　敌人：12人"));
  // The banner plays over the battle picture, never over the raid's own card.
  {
    gfx::Control* caption = h.find_text("夜袭 · 院门外");
    ASSERT_NE(caption, nullptr);
    const gfx::Rect2 scene = dynamic_cast<gfx::Control*>(caption->get_parent())->global_rect();
    const gfx::Rect2 banner = h.find_text("第1波 · 来袭")->global_rect();
    const float middle = banner.pos.y + 0.5f * banner.size.y;
    EXPECT_GT(middle, scene.pos.y);
    EXPECT_LT(middle, scene.pos.y + scene.size.y);
  }
  h.screenshot("defense_wave_banner");
  // Opened, the battle report stamps each entry with its own time.
  ASSERT_TRUE(tap_scrolled("最近战报（3条）▾ 展开"));
  for (const char* time : {"22:10", "22:12"}) EXPECT_TRUE(sees(h, time)) << time;
  ASSERT_TRUE(tap_scrolled("最近战报（3条）▴ 收起"));

  // Two waves, one tactic each; the victory banner and the rewards after the last card.
  for (int wave = 0; wave < 2; ++wave) {
    const std::string tactic = action_title(0);
    ASSERT_TRUE(tap_scrolled(tactic)) << tactic;
    ASSERT_EQ(sent.size(), 4u + wave);
    EXPECT_EQ(sent.back()["type"], "manor.resolve_wave");
    dismiss_card();
  }
  h.advance(0.4);
  EXPECT_TRUE(sees(h, "庄园守住了"));
  EXPECT_TRUE(sees(h, "战后抉择 · 黑风寨探路"));
  gfx::Control* rewards = holding(screen, "俘虏流寇");
  ASSERT_NE(rewards, nullptr);
  static_cast<gfx::ScrollContainer*>(h.find(SCROLL))->ensure_control_visible(rewards);
  h.frames(2);
  EXPECT_TRUE(h.is_seen(rewards));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("defense_aftermath");

  ASSERT_TRUE(tap_scrolled("清点损失"));
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent.back(), (Value{{"type", "manor.resolve_aftermath"}, {"choice_id", "tally_losses"}}));
  dismiss_card();
  EXPECT_TRUE(sees(h, "休整待敌"));
  EXPECT_TRUE(sees(h, "来敌\n已退"));
  // Without a router "return home" has nowhere to go; it never dispatches.
  ASSERT_TRUE(tap_scrolled("回村休整"));
  EXPECT_EQ(sent.size(), 6u);
  h.screenshot("defense_standby");
}

// The day's weather is said once on the page, in the status bar under the header.
TEST_F(DefenseScreenTest, TheDaysWeatherIsSaidOnce) {
  open();
  const std::string weather = get_string(screen->view_data(), "weather_text");
  ASSERT_FALSE(weather.empty());
  const std::string sky = weather.substr(0, weather.find(' '));  // "大旱" of "大旱 / 干风"
  int said = 0;
  for (const std::string& t : h.visible_texts()) said += t.find(sky) != std::string::npos;
  EXPECT_EQ(said, 1) << sky << " in " << ::testing::PrintToString(h.visible_texts());
}

TEST_F(DefenseScreenTest, TheBattleReportsFoldToTheNewest) {
  open();
  const size_t lines = screen->view_data()["battle_logs"].size();
  ASSERT_GE(lines, 2u);
  const std::string newest = get_string(screen->view_data()["battle_logs"][0], "content");
  const std::string older = get_string(screen->view_data()["battle_logs"][1], "content");
  const std::string folded = "最近战报（" + std::to_string(lines) + "条）▾ 展开";
  ASSERT_TRUE(tap_scrolled(folded));
  EXPECT_TRUE(sees(h, "▴ 收起"));
  EXPECT_NE(holding(screen, older), nullptr);
  ASSERT_TRUE(tap_scrolled("▴ 收起", true));
  EXPECT_NE(holding(screen, newest), nullptr);
  EXPECT_EQ(holding(screen, older), nullptr);
  EXPECT_TRUE(sent.empty());
}

// The whole way on the real router: the hub opens the route by name, the screen
// comes up from the router's hub, and its own back button leaves it.
class DefenseRouteTest : public test::RouterFixture {};

TEST_F(DefenseRouteTest, ReachedByNameAndLeftByItsBackButton) {
  router->navigate_to("world_hub", Value::object(), false);
  h.frames(3);
  router->navigate_to(DefenseScreen::ROUTE, Value::object(), true);
  h.frames(4);
  ASSERT_EQ(route(), DefenseScreen::ROUTE);
  auto* defense = dynamic_cast<DefenseScreen*>(router->current_screen());
  ASSERT_NE(defense, nullptr);
  EXPECT_TRUE(sees(h, "夜袭预警"));
  EXPECT_TRUE(sees(h, "守夜军令簿"));
  ASSERT_TRUE(h.tap_text("← 村庄"));
  h.frames(4);
  EXPECT_EQ(route(), "world_hub");
}

}  // namespace
}  // namespace tv::ui

namespace tv::ui {
namespace {

// The defence page on a phone of each shape, laid out at its own width: the day, the weather and the
// four status chips read whole, none cut short with an ellipsis.
class DefensePhoneTest : public test::GameScreenFixture, public ::testing::WithParamInterface<gfx::Size2i> {
 protected:
  DefensePhoneTest() : GameScreenFixture(Value::object(), GetParam()) {}
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  DefenseScreen* screen = nullptr;
};

TEST_P(DefensePhoneTest, TheStatusBarReadsWhole) {
  hub->dispatch(Value{{"type", "manor.prepare_defense"}});
  screen = GameScreenFixture::open<DefenseScreen>();
  h.frames(3);
  const gfx::Control* bar = dynamic_cast<const gfx::Control*>(screen->find_child("TopStatusBar", true));
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(screen->view_data()["chips"].empty());
  std::vector<std::string> cut;
  for (const std::string& f : test::sweep::screen_faults(h.viewport()))
    if (f.rfind("ellipsis\t", 0) == 0) cut.push_back(f);
  EXPECT_THAT(cut, IsEmpty());
  const std::string weather = get_string(screen->view_data(), "weather_text");
  ASSERT_FALSE(weather.empty());
  EXPECT_TRUE(sees(h, weather)) << "the weather's words, not its sign alone";
  for (const Value& chip : screen->view_data()["chips"]) {
    EXPECT_TRUE(sees(h, get_string(chip, "title"))) << get_string(chip, "title");
    EXPECT_TRUE(sees(h, get_string(chip, "value"))) << get_string(chip, "value");
  }
}

// The slots a player fills are in sight, whole, as the page opens, on every phone: each post's and
// each work's hint, and a tap on it opens that slot's choices, whole within the page.
TEST_P(DefensePhoneTest, TheSlotsToFillAreInSightAsThePageOpens) {
  screen = GameScreenFixture::open<DefenseScreen>();
  h.frames(3);
  const float bottom = float(GetParam().h);
  for (const char* hint : {"点击选择守夜人", "点击选择工事"}) {
    SCOPED_TRACE(hint);
    const gfx::Control* c = h.find_text(hint);
    ASSERT_NE(c, nullptr);
    EXPECT_LE(c->global_rect().end().y, bottom + 0.5f) << "below the screen's foot";
    ASSERT_TRUE(h.tap_text(hint));
    h.frames(2);
    auto* popup = dynamic_cast<gfx::Control*>(screen->find_child("DefenseSelectionPopup", true));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->is_visible_in_tree());
    // The choices' card keeps within the page it covers: no box of it cut at the page's sides.
    for (const std::string& f : test::sweep::screen_faults(h.viewport()))
      EXPECT_NE(f.rfind("cut\t", 0), 0u) << f;
    popup->hide();
    h.frames(1);
  }
  std::vector<std::string> cut;
  for (const std::string& f : test::sweep::screen_faults(h.viewport()))
    if (f.rfind("ellipsis\t", 0) == 0 || f.rfind("clip\t", 0) == 0 || f.rfind("edge\t", 0) == 0)
      cut.push_back(f);
  EXPECT_THAT(cut, IsEmpty());
}

// The dock's figures read on their paper in every tone the outlook takes (its green and red too).
TEST_P(DefensePhoneTest, TheDocksFiguresRead) {
  screen = GameScreenFixture::open<DefenseScreen>();
  h.frames(3);
  auto* outlook = dynamic_cast<gfx::Control*>(screen->find_child("OutlookPreview", true));
  ASSERT_NE(outlook, nullptr);
  static_cast<gfx::ScrollContainer*>(h.find(SCROLL))->ensure_control_visible(outlook);
  h.frames(2);
  ASSERT_TRUE(h.is_seen(outlook));
  // One picture per phone: the cases run side by side.
  auto picture = gfx::Image::load(h.screenshot("defence_dock_figures_" + std::to_string(GetParam().w) + "x" +
                                               std::to_string(GetParam().h)));
  ASSERT_TRUE(picture.has_value());
  std::vector<std::string> unread;
  for (const std::string& f :
       test::sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture))
    for (const char* figure : {"守备", "敌压", "预判", "下一股"})
      if (f.rfind(std::string("contrast\t") + figure, 0) == 0) unread.push_back(f);
  EXPECT_THAT(unread, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Phones, DefensePhoneTest,
                         ::testing::Values(ScreenHarness::PHONE_SMALL, ScreenHarness::PORTRAIT,
                                           ScreenHarness::PHONE_LONG),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace tv::ui
