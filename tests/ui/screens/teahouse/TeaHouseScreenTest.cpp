// The tea house as a player meets it in a real game: the guest book opened on
// the first visit, a hire through the confirmation, a locked visitor and a
// locked refresh that only explain, the rewarded refresh entry handed to the
// router and its outcomes, and the route reached and left through the router.

#include "ui/screens/teahouse/TeaHouseScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/TextFinder.h"
#include "ui/components/ads/AdRewardEntryButton.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/RouterFixture.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

bool sees(const ScreenHarness& h, const std::string& text) {
  for (const std::string& t : h.visible_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

class TeaHouseScreenTest : public test::GameScreenFixture {
 protected:
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  void open() {
    screen = GameScreenFixture::open<TeaHouseScreen>();
    h.frames(3);
  }
  std::vector<std::string> types() const { return sent_types(); }
  // The first visitor card the guest book shows that can (or cannot) be hired.
  Value candidate(bool hireable) const {
    for (const Value& c : screen->view_data()["guest_book"]["candidates"])
      if (get_bool(c, "can_hire") == hireable) return c;
    return Value();
  }

  TeaHouseScreen* screen = nullptr;
};

// The purse beside the money is the coin the money comes to (copper cash, then an ingot), drawn, never
// the character "钱" on a disc.
TEST_F(TeaHouseScreenTest, ThePurseIsTheCoinTheMoneyComesTo) {
  struct Case {
    int64_t wen;
    const char* key;
  } cases[] = {{120, "thing/copper_coin"}, {3000, "thing/silver_ingot"}, {50000, "thing/gold_ingot"}};
  for (const Case& c : cases) {
    Value state = hub->state();
    state["market"]["silver_wen"] = c.wen;
    hub->replace_state(state);
    open();
    EXPECT_FALSE(sees(h, "钱")) << c.wen;
    const std::vector<gfx::Control*> icons = test::controls_named(screen, "SilverIcon");
    ASSERT_EQ(icons.size(), 1u);
    const auto* purse = dynamic_cast<const StandInIcon*>(icons[0]);
    ASSERT_NE(purse, nullptr);
    EXPECT_EQ(purse->key(), c.key) << c.wen;
    EXPECT_TRUE(test::picture_drawn_at(h.screenshot("tea_house_purse"), icons[0]->global_rect())) << c.wen;
    h.viewport().remove_child(screen);
    screen = nullptr;
  }
}

// Each visitor's profession reads on its card: the pale tints of the badges stand on a plate of their
// own, not on the earth of the portrait's frame.
TEST_F(TeaHouseScreenTest, EveryProfessionBadgeReads) {
  open();
  const std::vector<gfx::Control*> badges = test::controls_named(screen, "ProfessionBadge");
  ASSERT_FALSE(badges.empty());
  auto picture = gfx::Image::load(h.screenshot("teahouse_profession_badges"));
  ASSERT_TRUE(picture.has_value());
  const std::vector<std::string> faults =
      test::sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture);
  for (const gfx::Control* b : badges) {
    const std::string unread = "contrast\t" + b->visible_text() + " (";
    for (const std::string& f : faults) EXPECT_NE(f.rfind(unread, 0), 0u) << f;
  }
}

TEST_F(TeaHouseScreenTest, TheRewardedRefreshGoesToTheRouterAndItsOutcomeIsShown) {
  start_game(Value{{"ads_config", {{"ads", {{"enabled", true}, {"roster_refresh_enabled", true}}}}}});
  std::vector<std::string> asked, exposed;
  screen = GameScreenFixture::open<TeaHouseScreen>(Value::object(), [&](TeaHouseScreen& page) {
    page.rewarded_roster_requested.connect([&](const std::string& kind) { asked.push_back(kind); });
    page.ad_entry_exposed.connect([&](const std::string& id) { exposed.push_back(id); });
  });
  h.frames(3);
  // The first visit fills the book, so no free batch is due: the rewarded page is offered.
  AdRewardEntryButton* entry = screen->ad_refresh_entry();
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(sees(h, "看广告·换一批"));
  EXPECT_EQ(exposed, std::vector<std::string>{"roster_refresh_daily"});
  auto* refresh = dynamic_cast<gfx::Control*>(screen->find_child("RefreshButton", true));
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(entry->parent_control(), refresh->parent_control());
  EXPECT_EQ(entry->get_index() + 1, refresh->get_index()) << "the entry stands before the free refresh";
  EXPECT_TRUE(h.overlapping_texts().empty());
  h.screenshot("tea_house_rewarded_refresh");
  const size_t dispatched = sent.size();
  ASSERT_TRUE(h.tap_text("看广告·换一批"));
  EXPECT_EQ(asked, std::vector<std::string>{"roster_refresh"});
  EXPECT_EQ(sent.size(), dispatched) << "the page grants nothing itself";

  struct Case {
    RewardOutcome outcome;
    Value result;
    const char* title;
    const char* body;
  };
  const Case cases[] = {
      {RewardOutcome::Completed,
       Value{{"success", true}, {"title", "来客簿翻新"}, {"body", "掌柜摆出新一页。"}}, "来客簿翻新",
       "掌柜摆出新一页。"},
      {RewardOutcome::Completed, Value{{"success", false}, {"title", "暂无新面孔"}}, "来客簿未翻新",
       "广告奖励未满足条件。"},
      {RewardOutcome::Failed, Value{{"ok", false}, {"message", "激励广告尚未准备好，请稍后再试"}},
       "广告未能播放", "激励广告尚未准备好，请稍后再试"},
      {RewardOutcome::Closed, Value(), "广告未完成", "完整观看后才会翻新来客簿，本次没有扣除或发放资源。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    screen->on_reward_outcome(RewardFamily::Roster, c.outcome, c.result);
    h.frames(1);
    EXPECT_TRUE(sees(h, c.title));
    EXPECT_TRUE(sees(h, c.body));
    ASSERT_TRUE(h.tap_text("知道了"));
  }
  screen->on_reward_outcome(RewardFamily::Hunting, RewardOutcome::Closed, Value());
  EXPECT_FALSE(screen->result_popup()->is_visible()) << "another family's outcome is not the page's";

  // Claimed today: the entry says so and a tap asks for nothing.
  Value state = hub->state();
  state["roster"]["ad_refresh_day"] = get_int(state["calendar_clock"], "absolute_day", 1);
  hub->replace_state(std::move(state));
  screen->on_reward_outcome(RewardFamily::Roster, RewardOutcome::Closed, Value());
  ASSERT_TRUE(h.tap_text("知道了"));  // closing the card rebuilds the page
  h.frames(1);
  EXPECT_TRUE(sees(h, "今日已广告翻新"));
  h.tap(entry);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(exposed.size(), 1u) << "reported once however often the page is rebuilt";
}

TEST_F(TeaHouseScreenTest, TheFirstVisitOpensTheBookAndAHireGoesThroughTheConfirmation) {
  open();
  EXPECT_EQ(types(), std::vector<std::string>{"roster.view_guest_book"});
  EXPECT_TRUE(get_bool(hub->state()["roster"], "guest_book_seen"));
  EXPECT_TRUE(sees(h, "来客簿"));
  EXPECT_TRUE(sees(h, "庄中铺位"));
  const Value visitor = candidate(true);
  ASSERT_TRUE(visitor.is_object()) << "a new game has someone to hire";
  const std::string name = get_string(visitor, "name");
  EXPECT_TRUE(sees(h, name));
  EXPECT_TRUE(h.texts_outside_screen().empty());
  EXPECT_TRUE(h.overlapping_texts().empty());
  h.screenshot("tea_house_guest_book");

  sent.clear();
  ASSERT_TRUE(
      h.tap_path("TeaHouseScreen/MainScroll/ContentMargin/PageVBox/RecruitPage/GuestBookPanel/Column/"
                 "GuestBookScroll/GuestCandidateList/GuestCandidate_" +
                 get_string(visitor, "id") + "/Column/BtnGuestHire_" + get_string(visitor, "id")));
  h.frames(2);
  EXPECT_TRUE(sent.empty()) << "the confirmation comes first";
  EXPECT_TRUE(screen->confirm_popup()->is_visible());
  EXPECT_TRUE(sees(h, "确认请" + name + "入庄"));
  for (const std::string& text : h.visible_texts())
    EXPECT_EQ(text.find("。。"), std::string::npos) << "a contract's own stop is not doubled: " << text;
  ASSERT_TRUE(h.tap_text("请入庄中"));
  h.frames(2);
  ASSERT_EQ(types(), std::vector<std::string>{"roster.hire_candidate"});
  EXPECT_EQ(get_string(sent[0], "candidate_id"), get_string(visitor, "id"));
  EXPECT_TRUE(sees(h, "茶馆招贤"));
  h.screenshot("tea_house_hired");
  ASSERT_TRUE(h.tap_text("知道了"));
  h.frames(2);
  EXPECT_FALSE(screen->result_popup()->is_visible());
  EXPECT_FALSE(sees(h, "确认请" + name + "入庄"));
}

TEST_F(TeaHouseScreenTest, LockedCardsExplainAndDispatchNothing) {
  open();
  sent.clear();
  ASSERT_TRUE(h.tap_text("尚未到期"));
  h.frames(2);
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(sees(h, "眼下办不了"));
  EXPECT_TRUE(sees(h, "来客簿三日一换，3日后换新。"));
  ASSERT_TRUE(h.tap_text("知道了"));
  h.frames(2);

  const Value locked = candidate(false);
  if (!locked.is_object()) GTEST_SKIP() << "every visitor can be hired today";
  ASSERT_TRUE(
      h.tap_path("TeaHouseScreen/MainScroll/ContentMargin/PageVBox/RecruitPage/GuestBookPanel/Column/"
                 "GuestBookScroll/GuestCandidateList/GuestCandidate_" +
                 get_string(locked, "id") + "/Column/BtnGuestHire_" + get_string(locked, "id")));
  h.frames(2);
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(sees(h, "条件未齐"));
  EXPECT_TRUE(sees(h, get_string(locked, "disabled_reason")));
}

TEST(TeaHouseScreenTextTest, ShortSupplyAndTraitTexts) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"无随身物资", "无物资"}, Case{"陈粟2份", "陈粟2"},
                        Case{"耐放干粮2份、水囊1份", "干粮…"}, Case{"无需另备", "无物资"}}) {
    EXPECT_EQ(TeaHouseScreen::short_supply_text(c.in), c.out) << c.in;
  }
  EXPECT_EQ(TeaHouseScreen::short_trait("识兽踪：能在旱林里找到猎物"), "识兽踪");
  EXPECT_EQ(TeaHouseScreen::short_trait("手脚勤快能扛能挑不叫苦"), "手脚勤快能扛能挑");
}

class TeaHouseRouteTest : public test::RouterFixture {};

TEST_F(TeaHouseRouteTest, ReachedByNameAndLeftByItsBackButton) {
  // The fixture stands a probe on this route; the real page takes its place here.
  gfx::LayoutRegistry::shared().add(TeaHouseScreen::LAYOUT_PATH,
                                    [] { return std::make_unique<TeaHouseScreen>(); });
  router->navigate_to("world_hub", Value::object(), false);
  h.frames(3);
  router->navigate_to(TeaHouseScreen::ROUTE, Value::object(), true);
  h.frames(4);
  ASSERT_EQ(route(), TeaHouseScreen::ROUTE);
  ASSERT_NE(dynamic_cast<TeaHouseScreen*>(router->current_screen()), nullptr);
  EXPECT_TRUE(sees(h, "来客簿"));
  ASSERT_TRUE(h.tap_text("← 返回"));
  h.frames(4);
  EXPECT_EQ(route(), "world_hub");
}

}  // namespace
}  // namespace tv::ui

namespace tv::ui {
namespace {

// The tea house on a phone of each shape, laid out at its own width: the header, the tabs, the three
// visitor cards and the refresh stay within the screen and inside their boxes.
class TeaHousePhoneTest : public test::GameScreenFixture, public ::testing::WithParamInterface<gfx::Size2i> {
 protected:
  TeaHousePhoneTest() : GameScreenFixture(Value::object(), GetParam()) {}
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  TeaHouseScreen* screen = nullptr;
};

TEST_P(TeaHousePhoneTest, TheGuestBookKeepsToTheScreen) {
  // With rewarded ads on, the footer holds the rewarded entry beside the free refresh.
  start_game(Value{{"ads_config", {{"ads", {{"enabled", true}, {"roster_refresh_enabled", true}}}}}});
  screen = GameScreenFixture::open<TeaHouseScreen>();
  h.frames(3);
  const float width = float(GetParam().w);
  std::vector<const gfx::Control*> parts;
  if (const tv::Node* row = screen->find_child("GuestCandidateList", true))
    for (const tv::Node* child : row->get_children())
      if (child->name().rfind("GuestCandidate_", 0) == 0)
        parts.push_back(dynamic_cast<const gfx::Control*>(child));
  ASSERT_FALSE(parts.empty()) << "the first visit fills the book";
  for (const char* name : {"BackButton", "HelpButton", "TabTea_guest_book", "TabTea_gossip", "RefreshButton",
                           "GuestBookAdRefresh"}) {
    const auto* c = dynamic_cast<const gfx::Control*>(screen->find_child(name, true));
    ASSERT_NE(c, nullptr) << name;
    parts.push_back(c);
  }
  for (const gfx::Control* c : parts) {
    const gfx::Rect2 r = c->global_rect();
    EXPECT_GE(r.pos.x, -0.5f) << c->name() << " runs past the screen's left side";
    EXPECT_LE(r.end().x, width + 0.5f) << c->name() << " runs past the screen's right side";
  }
  // No text is clipped, and the header and the tabs stand whole (the cards' foot lies below the fold,
  // where the page's own scroll brings it up).
  std::vector<std::string> cut;
  for (const std::string& f : test::sweep::screen_faults(h.viewport()))
    if (f.rfind("clip\t", 0) == 0) cut.push_back(f);
  for (const char* text : {"茶", "茶馆之道", "来客簿", "茶馆闲话", "← 返回"})
    for (const std::string& f : test::sweep::screen_faults(h.viewport()))
      if (f == std::string("cut\t") + text) cut.push_back(f);
  EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
}

INSTANTIATE_TEST_SUITE_P(Phones, TeaHousePhoneTest,
                         ::testing::Values(ScreenHarness::PHONE_SMALL, ScreenHarness::PORTRAIT),
                         [](const auto& info) { return std::to_string(info.param.w); });

}  // namespace
}  // namespace tv::ui
