// The fireseed library popup as a player meets it over a real woken game:
// what it shows, a quick tap that selects and a held or dragged press that
// does not, the action button reporting the entry's command, the rare tab,
// the relief ad entry, closing, and an early setup shown on entering.

#include "ui/components/xinhuo/XinhuoLibraryPopup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextFinder.h"
#include "engine/gfx/Viewport.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/NarrowPhoneApp.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

// A new chapter past its first meal and water: the fire seed awake, its first voice played.
std::unique_ptr<GameDataCenter> woken_hub() {
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  EXPECT_TRUE(
      hub->apply_effects(Value{{"set_flag", Value::array({"first_meal_done", "first_water_secured"})}}));
  EXPECT_TRUE(get_bool(hub->dispatch(Value{{"type", "xinhuo.mark_library_vo_played"}}), "success"));
  return hub;
}

class XinhuoLibraryPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    h.install_services();
    hub = woken_hub();
  }
  void TearDown() override {
    if (popup != nullptr) popup->queue_free();
    if (h.ok()) h.frames(2);
  }
  Value overview() const { return hub->snapshot_for_screen("storage")->at("xinhuo_overview"); }
  XinhuoLibraryPopup* open() {
    popup = h.mount(std::make_unique<XinhuoLibraryPopup>());
    popup->redeem_requested.connect([this](const Value& c) { redeems.push_back(c); });
    popup->claim_requested.connect([this](const Value& c) { claims.push_back(c); });
    popup->rewarded_relief_requested.connect([this] { ++relief_requests; });
    popup->ad_entry_exposed.connect([this](const std::string& p) { exposed.push_back(p); });
    popup->dismissed.connect([this] { ++dismissals; });
    popup->show_library(overview());
    h.advance(2.0);  // faded in, the system line typed out
    return popup;
  }
  bool seen(const char* text) { return h.find_text(text) != nullptr; }
  // A press on `text` held for `seconds`, then released where it went down.
  void hold(const char* text, double seconds) {
    const gfx::Vec2 at = gfx::TextFinder::tap_point(h.find_text(text));
    h.viewport().push_input(gfx::InputEvent::touch(at, true, 0, h.clock().ticks_usec() / 1000));
    h.advance(seconds);
    h.viewport().push_input(gfx::InputEvent::touch(at, false, 0, h.clock().ticks_usec() / 1000));
    h.frame();
  }

  ScreenHarness h;
  std::unique_ptr<GameDataCenter> hub;
  XinhuoLibraryPopup* popup = nullptr;
  std::vector<Value> redeems, claims;
  std::vector<std::string> exposed;
  int relief_requests = 0, dismissals = 0;
};

TEST_F(XinhuoLibraryPopupTest, ShowsTheShelfAndATapSelectsWhileAHoldOrDragDoesNot) {
  open();
  const auto texts = h.visible_texts();
  for (const char* t : {"火种库", "现代科技", "稀有材料", "【火种库】现代关键件已接入当前文明实践。",
                        "当前薪火：1", "今日文明实践：0/3", "岁华瓶", "放大镜", "稍后再议", "兑换"})
    EXPECT_THAT(texts, Contains(t));
  // The first claimable entry is selected: the starter bottle is owned, not offered.
  EXPECT_TRUE(seen("耐旱红薯苗  ×3"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("xinhuo_library_popup");

  hold("放大镜", 0.45);
  EXPECT_TRUE(seen("耐旱红薯苗  ×3")) << "a press held past 380 ms selects nothing";
  const gfx::Vec2 at = gfx::TextFinder::tap_point(h.find_text("放大镜"));
  h.drag(at, at + gfx::Vec2{0, -60}, 4);
  EXPECT_TRUE(seen("耐旱红薯苗  ×3")) << "a drag selects nothing";
  ASSERT_TRUE(h.tap_text("放大镜"));
  EXPECT_TRUE(seen("放大镜  ×1"));
  EXPECT_TRUE(h.find_text("兑换消耗：1薪火点", true));

  ASSERT_TRUE(h.tap_text("兑换"));
  ASSERT_EQ(redeems.size(), 1u);
  EXPECT_EQ(redeems[0], (Value{{"type", "xinhuo.redeem"}, {"item_id", "magnifying_glass"}}));
  EXPECT_TRUE(claims.empty());

  // The starter bottle is equipment already: no action to take.
  ASSERT_TRUE(h.tap_text("岁华瓶"));
  EXPECT_TRUE(h.find_text("系统初始装备", true));
  EXPECT_FALSE(seen("兑换"));
}

TEST_F(XinhuoLibraryPopupTest, ASourceIsClaimedAndTheRefreshKeepsTheCardsAndTheScroll) {
  open();
  ASSERT_TRUE(h.tap_text("兑换"));
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0],
            (Value{{"type", "xinhuo.claim_free_source"}, {"source_id", "free_sweet_potato_slips"}}));
  // The host sends it and sets the popup up again from the fresh overview.
  ASSERT_TRUE(get_bool(hub->dispatch(claims[0]), "success"));
  gfx::ScrollContainer* scroll = popup->card_scroll();
  scroll->set_v_scroll(120);
  h.frames(2);
  const float kept = scroll->scroll().y;
  ASSERT_GT(kept, 0.f);
  popup->setup(overview());
  h.frames(2);
  EXPECT_EQ(scroll->scroll().y, kept) << "the same entries keep the grid where it was";
  EXPECT_EQ(popup->selected_key(), "free:free_sweet_potato_slips");
  EXPECT_TRUE(h.find_text("状态：已领取", true));
}

TEST_F(XinhuoLibraryPopupTest, TheRareTabOffersTheExchanges) {
  open();
  ASSERT_TRUE(h.tap_text("稀有材料"));
  h.frames(2);
  EXPECT_EQ(popup->active_tab(), "rare");
  EXPECT_TRUE(seen("兑换银钱"));
  EXPECT_TRUE(seen("知识点"));
  EXPECT_FALSE(seen("放大镜"));
  ASSERT_TRUE(h.tap_text("稀有材料"));  // the active tab does nothing
  EXPECT_EQ(popup->active_tab(), "rare");
  ASSERT_TRUE(h.tap_text("兑换"));
  ASSERT_EQ(redeems.size(), 1u);
  EXPECT_EQ(get_string(redeems[0], "type"), "xinhuo.redeem_silver");
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("xinhuo_library_rare");
}

TEST_F(XinhuoLibraryPopupTest, TheReliefEntryAsksOnceAndComesBackAfterAFailedAd) {
  ASSERT_TRUE(
      get_bool(hub->dispatch(Value{{"type", "xinhuo.redeem"}, {"item_id", "magnifying_glass"}}), "success"));
  open();
  EXPECT_EQ(exposed, std::vector<std::string>{"xinhuo_relief_daily"});
  popup->setup(overview());
  h.frame();
  EXPECT_EQ(exposed.size(), 1u) << "still in view: not exposed again";

  ASSERT_TRUE(h.tap_text("▶ 看广告续 1 点"));
  EXPECT_EQ(relief_requests, 1);
  ASSERT_TRUE(seen("广告拉取中…"));
  h.tap_text("广告拉取中…");
  EXPECT_EQ(relief_requests, 1) << "the waiting button takes no second press";

  popup->show_rewarded_feedback(Value{{"message", "广告已关闭，本次未发放薪火点"}});
  h.advance(1.5);
  EXPECT_TRUE(seen("【火种库】广告已关闭，本次未发放薪火点"));
  EXPECT_TRUE(seen("▶ 看广告续 1 点"));
  EXPECT_EQ(exposed.size(), 2u) << "enabled again, the entry is in view again";
}

TEST_F(XinhuoLibraryPopupTest, ClosingByCancelOrBackdropHidesAndReports) {
  open();
  ASSERT_TRUE(h.tap_text("稍后再议"));
  EXPECT_FALSE(popup->is_open());
  EXPECT_EQ(dismissals, 1);
  popup->show_library(overview());
  h.advance(0.5);
  h.tap_at({540, 40});  // the dim band above the cabinet
  EXPECT_FALSE(popup->is_open());
  EXPECT_EQ(dismissals, 2);
  popup->show_library(overview());
  h.advance(0.5);
  popup->hide_library();
  EXPECT_EQ(dismissals, 2) << "the host's own hide is no dismissal";
}

TEST_F(XinhuoLibraryPopupTest, ASetupBeforeEnteringIsShownOnEntering) {
  auto early = std::make_unique<XinhuoLibraryPopup>();
  early->setup(overview());
  popup = h.mount(std::move(early));
  popup->show();
  h.frames(3);
  EXPECT_TRUE(seen("当前薪火：1"));
  EXPECT_TRUE(seen("耐旱红薯苗  ×3"));
}

// On a 720 phone, opened from the hub as a new player opens it (the store's page
// around it), the status bar, the detail and every card's name read whole: a
// five-character name fits its third of the grid and ends in no "…".
TEST(XinhuoLibraryPopupPhoneTest, TheStatusBarDetailAndNamesReadWholeOnA720Phone) {
  test::NarrowPhoneApp phone("new_game", 1);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  ASSERT_NE(phone.open("world_hub"), nullptr);
  ASSERT_TRUE(h.tap_text("未醒"));
  h.advance(2.0);
  for (const char* t : {"当前薪火：0", "今日文明实践：0/3", "岁华瓶  ×1"})
    EXPECT_THAT(h.visible_texts(), Contains(t));
  std::vector<std::string> cut;
  for (const std::string& f : phone.cut_faults()) {
    const gfx::Control* c = h.find_text(f.substr(f.find('\t') + 1));
    if (c == nullptr || c->get_path().find("/CardGrid/") == std::string::npos) cut.push_back(f);
  }
  EXPECT_THAT(cut, IsEmpty());
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("xinhuo_library_popup_720");
  // The longest names, each scrolled into sight as a player drags the shelf to it.
  auto* grid = dynamic_cast<gfx::Control*>(h.tree().root()->find_child("CardGrid", true));
  auto* shelf = dynamic_cast<gfx::ScrollContainer*>(h.tree().root()->find_child("CardScroll", true));
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(shelf, nullptr);
  for (const char* name : {"耐旱红薯苗", "旱萝卜种源", "钢制缝合针", "玻璃温度计"}) {
    SCOPED_TRACE(name);
    gfx::Label* shown = nullptr;
    for (tv::Node* card : grid->get_children()) {
      auto* label = dynamic_cast<gfx::Label*>(card->find_child("Name", true));
      if (label != nullptr && label->text() == name) shown = label;
    }
    ASSERT_NE(shown, nullptr);
    shelf->ensure_control_visible(shown);
    h.frames(3);
    EXPECT_THAT(phone.cut_faults(), Not(Contains(std::string("ellipsis\t") + name)));
  }
}

}  // namespace
}  // namespace tv::ui
