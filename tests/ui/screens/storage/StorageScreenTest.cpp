// The storage page as a player sees it on a real new game: the summary and
// the cards, the tabs, a locked action explained without a dispatch, a drying
// batch confirmed (and cancelled) through its dialog, the finished batch
// announced by its own name, the library opened from the fireseed tab, and
// its redeem and relief ad going through the page.

#include "ui/screens/storage/StorageScreen.h"

#include <gmock/gmock.h>

#include <gtest/gtest.h>
#include <algorithm>

#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/feedback/FeedbackPresenter.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/milestone/MilestonePopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/RoutedScreen.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class StorageScreenTest : public test::GameScreenFixture {
 protected:
  explicit StorageScreenTest(gfx::Size2i size = ScreenHarness::PORTRAIT)
      : GameScreenFixture(Value{{"weather_seed", 17}}, size) {}
  void TearDown() override {
    if (screen != nullptr) screen->queue_free();
    if (h.ok()) h.frames(2);
  }

  StorageScreen* open() {
    screen = GameScreenFixture::open<StorageScreen>();
    h.frames(3);
    return screen;
  }
  // The toast showing now, else the newest one waiting.
  std::string toast_body() {
    GlobalToastLayer* layer = GlobalToastLayer::find_in_tree(h.tree().root());
    if (layer == nullptr) return {};
    if (!layer->current().body.empty()) return layer->current().body;
    return layer->queue().empty() ? std::string() : layer->queue().back().body;
  }

  StorageScreen* screen = nullptr;
};

TEST_F(StorageScreenTest, ShowsTheStoreAndSwitchesTabs) {
  open();
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("家中口粮"));
  EXPECT_THAT(texts, Contains(HasSubstr("今日消耗：")));
  EXPECT_THAT(texts, Contains("全部"));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "烬原仓库"), 1) << "the page is named once, in its header";
  EXPECT_EQ(screen->current_category(), "全部");
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("storage_screen");

  ASSERT_TRUE(h.tap_text("火种"));
  h.frames(12);
  EXPECT_EQ(screen->current_category(), "火种");
  EXPECT_THAT(h.visible_texts(), Contains("火种库"));
  EXPECT_THAT(h.visible_texts(), Not(Contains("家中口粮")));
  // Before the first pot the library's entry is locked and says why.
  ASSERT_TRUE(h.tap_text("查看火种库"));
  h.frames(2);
  EXPECT_THAT(toast_body(), HasSubstr("薪火系统才会激活"));
  EXPECT_THAT(h.visible_texts(), Not(Contains(HasSubstr("今日文明实践"))));

  // A route that asks for the library opens it on the page.
  screen->setup(Value{{"open_xinhuo", true}});
  h.frames(15);
  EXPECT_THAT(h.visible_texts(), Contains(HasSubstr("今日文明实践")));
  h.screenshot("storage_library");
  EXPECT_TRUE(h.tap_text("稍后再议"));
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Not(Contains(HasSubstr("今日文明实践")))) << "the library closed";
  EXPECT_THAT(sent_types(), Not(Contains("ui.open_xinhuo_library")))
      << "the page's own commands are never dispatched";
}

// A moment wider (a wider window, a passing layout) must not leave the page
// that wide: back at its own width, its header, tabs and buttons fit again.
TEST_F(StorageScreenTest, ThePageNarrowsBackToItsWidthAfterAWiderMoment) {
  open();
  screen->set_size({1400, screen->size().y});
  h.frames(3);
  screen->set_size({1080, screen->size().y});
  h.frames(3);
  for (const char* name : {"Column", "TopStatusBar", "Tabs", "BottomActionRow", "HeroPreview"}) {
    auto* c = dynamic_cast<gfx::Control*>(screen->find_child(name, true));
    ASSERT_NE(c, nullptr) << name;
    EXPECT_LE(c->global_rect().end().x, 1081.f) << name << " reaches past the page's right edge";
  }
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
}

TEST_F(StorageScreenTest, ALockedActionIsExplainedAndNothingIsSent) {
  open();
  // The new game's drying card is locked: there is no rack yet.
  ASSERT_TRUE(h.tap_text("晾晒食材"));
  h.frames(2);
  EXPECT_TRUE(sent.empty());
  EXPECT_THAT(toast_body(), HasSubstr("暂时办不成"));
}

TEST_F(StorageScreenTest, AnOpenActionIsSentOnceAndItsResultToasted) {
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", {{"sweet_potato", 20}}}}));
  Value result;
  hub->command_dispatched.connect([&](const Value&, const Value& r) { result = r; });
  open();
  ASSERT_TRUE(h.tap_text("分配口粮"));
  h.frames(2);
  ASSERT_EQ(sent_types(), std::vector<std::string>{"storage.distribute_ration"});
  ASSERT_FALSE(get_string(result, "body").empty());
  EXPECT_EQ(toast_body(), get_string(result, "body"));
}

TEST_F(StorageScreenTest, DryingIsConfirmedThenAnnouncedByTheBatchName) {
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", {{"sweet_potato", 30}, {"wood_bundle", 10}}},
                                       {"storage_change", {{"drying_rack_level", 1}}}}));
  open();
  ASSERT_TRUE(h.tap_text("晾晒食材"));
  h.frames(15);
  EXPECT_THAT(h.visible_texts(), Contains("开始翻晒"));
  ASSERT_TRUE(h.tap_text("再想想"));
  h.frames(2);
  EXPECT_TRUE(sent.empty()) << "cancelling sends nothing";
  EXPECT_THAT(h.visible_texts(), Not(Contains("开始翻晒")));

  ASSERT_TRUE(h.tap_text("晾晒食材"));
  h.frames(15);
  ASSERT_TRUE(h.tap_text("开始翻晒"));
  h.frames(3);
  ASSERT_EQ(sent_types(), std::vector<std::string>{"storage.start_processing"});
  for (int i = 0; i < 4; ++i) h.drag({540, 1500}, {540, 400});
  h.frames(30);
  EXPECT_THAT(h.visible_texts(), Contains("晒架上的批次"));
  const Value& queue =
      array_ref(dict_ref(*hub->snapshot_for_screen("storage"), "storage"), "processing_queue");
  ASSERT_EQ(queue.size(), 1u);
  const std::string batch = get_string(queue[0], "name");

  // Time passes elsewhere; the page notices when it is next set up.
  ASSERT_TRUE(hub->apply_effects(Value{{"time_change", {{"shichen", 4}}}}));
  h.frame();
  screen->setup(Value::object());
  h.frames(15);
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("晒制落成"));
  EXPECT_THAT(texts, Contains(HasSubstr(batch + "晒透入仓")));
  EXPECT_THAT(texts, Not(Contains("晒架上的批次")));
  h.screenshot("storage_harvest_popup");
  ASSERT_TRUE(h.tap_text("入仓收好"));
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Not(Contains("晒制落成")));
}

// On a small phone the drying dialog stands inside the screen, words and buttons alike.
class StorageSmallPhoneTest : public StorageScreenTest {
 protected:
  StorageSmallPhoneTest() : StorageScreenTest(ScreenHarness::PHONE_SMALL) {}
};

TEST_F(StorageSmallPhoneTest, TheDryingDialogStandsInsideTheScreen) {
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", {{"sweet_potato", 30}, {"wood_bundle", 10}}},
                                       {"storage_change", {{"drying_rack_level", 1}}}}));
  open();
  const std::pair<const char*, const char*> cases[] = {{"晾晒食材", "storage_drying_720"},
                                                       {"制作干粮", "storage_ration_720"}};
  for (const auto& [button, shot] : cases) {
    SCOPED_TRACE(button);
    // The item's own button lies further down the list.
    bool tapped = h.tap_text(button);
    for (int i = 0; i < 6 && !tapped; ++i) {
      h.drag({360, 900}, {360, 400});
      h.frames(20);
      tapped = h.tap_text(button);
    }
    ASSERT_TRUE(tapped);
    h.frames(15);
    EXPECT_THAT(h.visible_texts(), Contains("再想想"));
    auto* card = dynamic_cast<gfx::Control*>(screen->find_child("ConfirmCard", true));
    ASSERT_NE(card, nullptr);
    EXPECT_GE(card->global_rect().pos.x, 0.f);
    EXPECT_LE(card->global_rect().end().x, 720.f) << "the card runs past the right edge";
    EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
    h.screenshot(shot);
    ASSERT_TRUE(h.tap_text("再想想"));
    h.frames(3);
  }
}

// The pointer stays where it pressed while the confirmation opens over the
// button: the button's tooltip does not rise above the card.
TEST_F(StorageScreenTest, NoTooltipRisesOverTheConfirmationFromTheButtonItCovers) {
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", {{"sweet_potato", 30}, {"wood_bundle", 10}}},
                                       {"storage_change", {{"drying_rack_level", 1}}}}));
  open();
  gfx::Control* button = h.find_text("晾晒食材");
  while (button != nullptr && button->tooltip_text().empty())
    button = dynamic_cast<gfx::Control*>(button->get_parent());
  ASSERT_NE(button, nullptr);
  const gfx::Vec2 at = button->global_rect().pos + button->global_rect().size * 0.5f;
  h.viewport().push_input(gfx::InputEvent::mouse_motion(at));
  h.viewport().push_input(gfx::InputEvent::mouse_button(at, true));
  h.viewport().push_input(gfx::InputEvent::mouse_button(at, false));
  h.frames(60);
  ASSERT_THAT(h.visible_texts(), Contains("开始翻晒"));
  EXPECT_EQ(h.viewport().tooltip_showing(), "");
}

// A new game replaces the hub: the batches of the old one are not announced.
TEST_F(StorageScreenTest, AReplacedGameAnnouncesNothingOfTheOldRack) {
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", {{"sweet_potato", 30}, {"wood_bundle", 10}}},
                                       {"storage_change", {{"drying_rack_level", 1}}}}));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "storage.start_processing"},
                                           {"recipe_id", "dry_sweet_potato"},
                                           {"item_id", "sweet_potato"},
                                           {"source_purpose", "free"}}),
                       "success"));
  open();
  auto fresh = GameDataCenter::new_chapter1(Value{{"weather_seed", 3}});
  screen->set_game_data_center(fresh.get());
  h.frame();
  screen->setup(Value::object());
  h.frames(15);
  EXPECT_THAT(h.visible_texts(), Not(Contains("晒制落成")));
  screen->queue_free();
  screen = nullptr;
  h.frames(2);
}

// The first pot woke the xinhuo system: the page plays its announcement once,
// acknowledges it once when it ends, and opens the library.
TEST_F(StorageScreenTest, TheFirstUnlockPlaysOnceThenOpensTheLibrary) {
  ASSERT_TRUE(
      hub->apply_effects(Value{{"xinhuo_change", {{"activated", true}, {"first_unlock_pending", true}}}}));
  open();
  h.advance(1.0);
  screen->refresh();  // a second refresh does not restart the announcement
  h.advance(2.2);
  ASSERT_TRUE(h.tap_text("我知道了"));
  h.advance(0.6);
  EXPECT_EQ(count("xinhuo.acknowledge_first_unlock"), 1);
  EXPECT_EQ(count("xinhuo.mark_library_vo_played"), 1);
  EXPECT_THAT(h.visible_texts(), Contains(HasSubstr("今日文明实践")));
  EXPECT_FALSE(get_bool(dict_ref(hub->state(), "xinhuo"), "first_unlock_pending"));

  // Closing and reopening before the next refresh marks the voice once.
  ASSERT_TRUE(h.tap_text("稍后再议"));
  h.frame();
  screen->setup(Value{{"open_xinhuo", true}});
  h.frames(3);
  EXPECT_EQ(count("xinhuo.mark_library_vo_played"), 1);
}

// Putting the announcement away is no harvest: with the app's feedback on, the
// library it opens shows its own lines with no result toast over them.
TEST_F(StorageScreenTest, PuttingTheAnnouncementAwayToastsNothingOverTheLibrary) {
  auto* presenter = h.mount(std::make_unique<FeedbackPresenter>());
  presenter->setup(hub.get());
  ASSERT_TRUE(
      hub->apply_effects(Value{{"xinhuo_change", {{"activated", true}, {"first_unlock_pending", true}}}}));
  open();
  h.advance(3.5);
  ASSERT_TRUE(h.tap_text("我知道了"));
  h.advance(1.6);  // the fade, then the library's line typed out, well inside a toast's time
  ASSERT_EQ(count("xinhuo.acknowledge_first_unlock"), 1);
  EXPECT_THAT(h.visible_texts(), Contains("【火种库】现代关键件已接入当前文明实践。"));
  const GlobalToastLayer* toasts = presenter->toast_layer();
  EXPECT_FALSE(toasts->is_showing()) << toasts->current().title << " / " << toasts->current().body;
  EXPECT_THAT(h.visible_texts(), Not(Contains("收获入账")));
  EXPECT_THAT(h.visible_texts(), Not(Contains("完成")));
}

// The announcement comes before its news and after a milestone drawer: the
// xinhuo toast waits for the announcement to end, and the announcement waits
// for a drawer that lies above every page; its panel hides the page beneath.
TEST_F(StorageScreenTest, TheFirstUnlockWaitsForTheDrawerAndItsNewsWaitsForIt) {
  ASSERT_TRUE(hub->apply_effects(
      Value{{"xinhuo_change",
             {{"activated", true},
              {"first_unlock_pending", true},
              {"append_toast", {{"title", "文明里程碑"}, {"body", "第一次正式收成写入仓账"}}}}}}));
  ASSERT_FALSE(array_ref(dict_ref(hub->state(), "xinhuo"), "pending_toasts").empty());
  auto* drawer = h.mount(std::make_unique<MilestonePopup>("GlobalMilestonePopup"));
  drawer->show_milestone(Value{{"category", "xinhuo"}, {"title", "火种初燃"}, {"body", "一锅热糊"}});
  open();
  h.advance(1.0);
  EXPECT_THAT(h.visible_texts(), Not(Contains("薪火降临"))) << "the drawer shows first";
  EXPECT_THAT(toast_body(), Not(HasSubstr("第一次正式收成"))) << "the news waits for the announcement";
  h.advance(4.5);  // the drawer goes by itself
  h.advance(3.0);
  EXPECT_THAT(h.visible_texts(), Contains(HasSubstr("薪火降临")));
  EXPECT_THAT(toast_body(), Not(HasSubstr("第一次正式收成")));
  // Over the panel the page's own words do not read through: the panel's
  // middle is one flat colour wherever the page beneath holds text.
  const std::string shot = h.screenshot("storage_first_unlock");
  auto picture = gfx::Image::load(shot);
  ASSERT_TRUE(picture.has_value());
  const float sx = float(picture->width()) / 1080.f, sy = float(picture->height()) / 1920.f;
  const auto at = [&](int x, int y) { return picture->pixel(int(x * sx), int(y * sy)); };
  // The band between the panel's frame and its words, left of the text column.
  const auto first = at(110, 700);
  for (int y = 320; y < 1150; y += 40) {  // above where the embers rise
    const auto p = at(110, y);
    EXPECT_NEAR(p.r, first.r, 3) << y;
    EXPECT_NEAR(p.g, first.g, 3) << y;
    EXPECT_NEAR(p.b, first.b, 3) << y;
  }
  ASSERT_TRUE(h.tap_text("我知道了"));
  h.advance(1.0);
  EXPECT_THAT(h.visible_texts(), Contains("现代科技")) << "the library opens after the announcement";
  EXPECT_THAT(toast_body(), Not(HasSubstr("第一次正式收成"))) << "no toast over the library";
  ASSERT_TRUE(h.tap_text("×"));
  h.advance(1.0);
  EXPECT_THAT(h.visible_texts(), Not(Contains("现代科技")));
  EXPECT_THAT(toast_body(), HasSubstr("第一次正式收成")) << "the news comes once the library is closed";
}

// The woken library on the page: a redeem is sent once through the hub and the
// popup shows what it left; the relief entry becomes the page's ad request, and
// an ad that paid nothing is said on the popup's own line.
TEST_F(StorageScreenTest, TheLibrarySendsItsCommandsAndHearsTheAdsOutcome) {
  ASSERT_TRUE(
      hub->apply_effects(Value{{"set_flag", Value::array({"first_meal_done", "first_water_secured"})}}));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "xinhuo.mark_library_vo_played"}}), "success"));
  // The announcement was seen elsewhere: the page opens straight on the library.
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "xinhuo.acknowledge_first_unlock"}}), "success"));
  std::vector<std::string> asked, exposed;
  open();
  screen->rewarded_xinhuo_requested.connect([&](const std::string& kind) { asked.push_back(kind); });
  screen->ad_entry_exposed.connect([&](const std::string& p) { exposed.push_back(p); });
  sent.clear();
  screen->setup(Value{{"open_xinhuo", true}});
  h.advance(1.5);
  ASSERT_TRUE(h.find_text("当前薪火：1"));
  ASSERT_TRUE(h.tap_text("放大镜"));
  ASSERT_TRUE(h.tap_text("兑换"));
  h.frames(2);
  EXPECT_EQ(sent_types(), std::vector<std::string>{"xinhuo.redeem"});
  EXPECT_EQ(get_int(dict_ref(hub->state(), "inventory"), "magnifying_glass"), 1);
  EXPECT_TRUE(h.find_text("当前薪火：0")) << "the popup is set up again from the fresh snapshot";
  EXPECT_TRUE(h.find_text("状态：已拥有", true));

  // At no points with something out of reach the relief entry shows and asks the router for an ad.
  EXPECT_EQ(exposed, std::vector<std::string>{"xinhuo_relief_daily"});
  ASSERT_TRUE(h.tap_text("▶ 看广告续 1 点"));
  EXPECT_EQ(asked, std::vector<std::string>{"xinhuo_relief"});
  screen->on_rewarded_xinhuo_closed();
  h.advance(1.5);
  EXPECT_TRUE(h.find_text("【火种库】广告已关闭，本次未发放薪火点"));
  EXPECT_EQ(sent_types(), std::vector<std::string>{"xinhuo.redeem"}) << "the page pays nothing itself";
}

// Each of the store's actions and each item card shows a drawn picture of what it is, not the first
// character of its label on a disc.
TEST_F(StorageScreenTest, TheActionsAndTheItemsShowTheirOwnPictures) {
  open();
  const auto texts = h.visible_texts();
  for (const char* initial : {"腾", "暂", "晾", "前", "仓", "柴", "布", "家"})
    EXPECT_THAT(texts, Not(Contains(initial))) << initial << " stands alone on a disc";
  const std::string shot = h.screenshot("storage_pictures");
  std::vector<test::IconPlace> places;
  for (int i = 0; i < 4; ++i) {
    auto* action = dynamic_cast<gfx::Control*>(screen->find_child("BottomAction" + std::to_string(i), true));
    ASSERT_NE(action, nullptr) << i;
    auto* icon = dynamic_cast<gfx::Control*>(action->find_child("Icon", true));
    ASSERT_NE(icon, nullptr) << i;
    EXPECT_TRUE(test::picture_drawn_at(shot, icon->global_rect())) << "action " << i;
    places.push_back({"action " + std::to_string(i), icon->global_rect()});
  }
  EXPECT_TRUE(test::all_differ(shot, places)) << "every action its own picture";
  auto* warehouse = dynamic_cast<gfx::Control*>(screen->find_child("WarehouseIcon", true));
  ASSERT_NE(warehouse, nullptr);
  EXPECT_TRUE(test::picture_drawn_at(shot, warehouse->global_rect())) << "the granary over the summary";
}

}  // namespace
}  // namespace tv::ui
