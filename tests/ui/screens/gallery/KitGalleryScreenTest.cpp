// The kit gallery as a player sees it, a page per widget group at the design
// size and on a small phone: every page's texts inside the screen and apart,
// the page's own widgets on view, and a picture of each page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/MenuParticleField.h"
#include "ui/animation/UiRandom.h"
#include "ui/components/atmosphere/AtmosphereOverlay.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/gallery/KitGalleryScreen.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;

// One row of the page table. The page string is handed to setup() and also goes into the test name
// and the picture name, so it must keep to letters, digits and underscores, as gtest requires of
// parameter names.
struct PageCase {
  const char* page;
  std::vector<const char*> seen;  // texts the page must show
};

class KitGalleryPageTest : public ::testing::TestWithParam<std::tuple<PageCase, gfx::Size2i>> {};

TEST_P(KitGalleryPageTest, ShowsItsWidgetsInsideTheScreen) {
  const auto& [row, size] = GetParam();
  // Every widget of a page in one picture: the design page, drawn into the small phone's window.
  ScreenHarness h(size, ScreenHarness::PORTRAIT);
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  // Seeded before the screen is mounted, so that random draws made while the page is built and
  // animated repeat from run to run.
  UiRandom::seed(7);
  auto* gallery = h.mount(std::make_unique<KitGalleryScreen>());
  gallery->setup(Value{{"page", row.page}});
  h.frames(20, 0.1);  // two seconds: the weather has faded in
  EXPECT_EQ(gallery->current_page(), row.page);
  const auto texts = h.visible_texts();
  // Contains matches a whole text, not a part of one: on the pictures page "当" is not satisfied by
  // "恒通当铺". EXPECT rather than ASSERT lets one run name every missing text.
  for (const char* want : row.seen) EXPECT_THAT(texts, Contains(want)) << row.page << ": " << want;
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty()) << row.page;
  EXPECT_THAT(h.overlapping_texts(), IsEmpty()) << row.page;
  // The width in the name keeps the pictures of the two screen sizes apart.
  EXPECT_NE(h.screenshot(std::string("gallery_") + row.page + "_" + std::to_string(size.w)), "");
}

// Ten pages at two sizes make twenty tests. Texts are given exactly as shown, down to the "…" of a
// shortened one. The weather row's "雷声 0 次" holds only while no thunder is counted in the two
// seconds before the texts are read.
const PageCase PAGES[] = {
    {"status",
     {"第12日 · 大旱", "庄园守备", "第12日 · 未时", "36升", "6.5日", "尚未入仓的头茬新麦约有一百…", "粮食"}},
    {"cards", {"烬原初雨", "还没有契约", "去粮市看看", "主要作物：红薯", "页面未能打开", "科技一页尚未落成"}},
    {"tasks", {"挑水浇地", "进行中", "先做", "安排", "已完成", "待看", "粮食只够两日，快去换粮", "急"}},
    {"popups", {"内页卡：今日家中余粮三十六升", "告急", "确认", "人手不足", "播种粟米", "打开粮食明细"}},
    {"weather", {"雷雨将至 · 黄昏 · 田野 · 雷声 0 次", "甘霖", "入夜", "茶馆"}},
    {"particles", {"菜单尘光 · 点下方按钮放出特效", "转场", "铜钱", "不足"}},
    {"system", {"系统扫描", "薪火降临"}},
    {"feedback", {"打水", "翻地", "柴火不够", "里程碑"}},
    {"pictures", {"画面 · 无图时的替身", "集市街口", "米行粮栈", "百货铺", "牙行订单", "恒通当铺", "当"}},
    {"icons", {"物品", "粟谷", "红薯", "番茄", "鸡蛋"}},
};

INSTANTIATE_TEST_SUITE_P(Pages, KitGalleryPageTest,
                         ::testing::Combine(::testing::ValuesIn(PAGES),
                                            ::testing::Values(ScreenHarness::PORTRAIT,
                                                              ScreenHarness::PHONE_SMALL)),
                         [](const auto& info) {
                           // The std::string comes first because two C strings cannot be joined
                           // with +. The width is needed since gtest refuses duplicate names and
                           // each page runs twice.
                           return std::string(std::get<0>(info.param).page) + "_" +
                                  std::to_string(std::get<1>(info.param).w);
                         });

class KitGalleryTest : public ::testing::Test {
 protected:
  // Call it after TV_REQUIRE_SCREEN. It leaves the page set up and three frames old, ready for
  // taps.
  KitGalleryScreen* open(const char* page) {
    h.install_services();
    UiRandom::seed(5);
    gallery = h.mount(std::make_unique<KitGalleryScreen>());
    gallery->setup(Value{{"page", page}});
    h.frames(3);
    return gallery;
  }
  ScreenHarness h;
  // Not owned: open() moves the screen into the harness and keeps this plain pointer, which is
  // null until then.
  KitGalleryScreen* gallery = nullptr;
};

TEST_F(KitGalleryTest, TheTabsSwitchPages) {
  TV_REQUIRE_SCREEN(h);
  open("status");
  ASSERT_TRUE(h.tap_text("天气"));
  h.frames(2);
  EXPECT_EQ(gallery->current_page(), "weather");
  EXPECT_NE(h.find_text("酷旱"), nullptr);
  // The status page's heading must be gone as well, which shows that the tab replaced the page and
  // did not merely add to it.
  EXPECT_EQ(h.find_text("第12日 · 大旱"), nullptr);
}

TEST_F(KitGalleryTest, TheLedgerOpensOverThePopupsPageAndCloses) {
  TV_REQUIRE_SCREEN(h);
  open("popups");
  ASSERT_TRUE(h.tap_text("打开粮食明细"));
  h.frames(3);
  EXPECT_NE(h.find_text("口粮账"), nullptr);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_NE(h.screenshot("gallery_popups_ledger"), "");
  ASSERT_TRUE(h.tap_text("知道了"));
  h.frames(2);
  EXPECT_EQ(h.find_text("口粮账"), nullptr);
}

// Scrolls the open page until the named part of it is on screen.
void bring_into_view(ScreenHarness& h, KitGalleryScreen* gallery, const char* page, const char* part) {
  // The container's name is the page name plus "Page", so "cards" looks for "cardsPage". The cast
  // gives null both for a missing node and for one of another type.
  auto* scroll = dynamic_cast<gfx::ScrollContainer*>(gallery->find_child(std::string(page) + "Page"));
  auto* target = dynamic_cast<gfx::Control*>(gallery->find_child(part));
  // ASSERT leaves only this helper, so after a failure here the calling test still runs on. It
  // also protects the call on both pointers below.
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(target, nullptr);
  scroll->ensure_control_visible(target);
  h.frames(2);
}

TEST_F(KitGalleryTest, TheCardsPageShowsTheTextRolesThePaperBoardsAndACardSetUpEarly) {
  TV_REQUIRE_SCREEN(h);
  open("cards");
  bring_into_view(h, gallery, "cards", "EarlyViewCard");
  for (const char* want :
       {"羊皮纸", "夜幕", "木板", "这张卡片在挂上页面之前就拿到了内容，就绪后才显示一次。"})
    EXPECT_NE(h.find_text(want), nullptr) << want;
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  EXPECT_NE(h.screenshot("gallery_cards_kit"), "");
}

TEST_F(KitGalleryTest, ThePopupShellClosesByTheDimTheCrossTheBackKeyAndItsConfirm) {
  TV_REQUIRE_SCREEN(h);
  open("popups");
  bring_into_view(h, gallery, "popups", "ShellButtons");
  EXPECT_NE(h.find_text("办不成"), nullptr);
  const char* hint = "点暗处、右上角或返回键都能合上；清单可以按住拖动。";
  // Each pass opens the popup anew, so every way of closing must also leave the page able to open
  // it again.
  const char* ways[] = {"dim", "cross", "back", "confirm"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(h.tap_text("打开弹窗"));
    h.frames(2);
    ASSERT_NE(h.find_text(hint), nullptr);
    // A point near the top edge, which has to miss the popup's own panel and land on the dim
    // around it. Compared as std::string because == on two C strings compares addresses.
    if (std::string(way) == "dim") h.tap_at({540, 60});
    if (std::string(way) == "cross") {
      ASSERT_TRUE(h.tap_text("×"));
    }
    if (std::string(way) == "back")
      h.viewport().push_input(gfx::InputEvent::action_event(gfx::kActionCancel));
    if (std::string(way) == "confirm") {
      ASSERT_TRUE(h.tap_text("好"));
    }
    h.frames(2);
    EXPECT_EQ(h.find_text(hint), nullptr);
  }
}

TEST_F(KitGalleryTest, TheWeatherButtonsDriveTheOverlayAndTheStormIsHeard) {
  TV_REQUIRE_SCREEN(h);
  open("weather");
  ASSERT_TRUE(h.tap_text("入夜"));
  ASSERT_TRUE(h.tap_text("茶馆"));
  EXPECT_EQ(gallery->atmosphere()->current_phase(), "night");
  EXPECT_EQ(gallery->atmosphere()->current_context(), "tea_house");
  // 35 frames of 0.1 s make 3.5 seconds, half a second past that limit.
  h.frames(35, 0.1);  // the first strike comes within three seconds
  EXPECT_GE(gallery->thunder_count(), 1);
  // The text is built from the live counter because the number of strikes by now is not fixed. No
  // frame runs between the two readings, so label and counter must agree.
  EXPECT_NE(h.find_text("雷雨将至 · 入夜 · 茶馆 · 雷声 " + std::to_string(gallery->thunder_count()) + " 次"),
            nullptr);
  ASSERT_TRUE(h.tap_text("甘霖"));
  ASSERT_TRUE(h.tap_text("田野"));
  h.frames(20, 0.1);
  // Reads the weather as shown, two seconds after the tap; anything from 0.779 to 0.781 passes.
  EXPECT_NEAR(gallery->atmosphere()->shown_weather().rain_particles, 0.78f, 1e-3f);
  EXPECT_NE(h.screenshot("gallery_weather_rain"), "");
}

TEST_F(KitGalleryTest, EffectsFlyOverTheParticleStage) {
  TV_REQUIRE_SCREEN(h);
  open("particles");
  // No frame runs between the taps, so the pieces of all four effects are on the layer together
  // when they are counted.
  for (const char* effect : {"收获", "铜钱", "水花", "成就"}) ASSERT_TRUE(h.tap_text(effect)) << effect;
  EXPECT_GT(gallery->effects_layer()->get_child_count(), 20u);
  ASSERT_TRUE(h.tap_text("转场"));
  EXPECT_FLOAT_EQ(gallery->particle_field()->transition_power(), 1.f);
  // Only 0.24 seconds, so that the picture catches the effects still in flight.
  h.frames(12, 0.02);
  EXPECT_NE(h.screenshot("gallery_particles_effects"), "");
  // Four more seconds, after which the layer must be empty: finished effects have to remove their
  // own nodes, or they would pile up with every tap.
  h.frames(40, 0.1);
  EXPECT_EQ(gallery->effects_layer()->get_child_count(), 0u);
}

TEST_F(KitGalleryTest, TheSystemPopupsOpenAndClose) {
  TV_REQUIRE_SCREEN(h);
  open("system");
  ASSERT_TRUE(h.tap_text("系统扫描"));
  h.frames(15, 0.1);
  EXPECT_NE(h.find_text("田地"), nullptr);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_NE(h.screenshot("gallery_system_scan"), "");
  ASSERT_TRUE(h.tap_text("开始引导"));
  h.frames(6, 0.1);
  // Looked up by node path and not by text, so a popup that was only hidden would still fail here.
  EXPECT_EQ(h.find("KitGalleryScreen/GalleryOverlays/SystemScanPopup"), nullptr);
  ASSERT_TRUE(h.tap_text("薪火降临"));
  h.frames(15, 0.1);
  EXPECT_NE(h.find_text("薪火系统"), nullptr);
  EXPECT_NE(h.screenshot("gallery_xinhuo_cinematic"), "");
}

TEST_F(KitGalleryTest, FeedbackButtonsShowAToastADrawerAndTheNextDay) {
  TV_REQUIRE_SCREEN(h);
  open("feedback");
  ASSERT_TRUE(h.tap_text("提示"));
  h.frames(3, 0.1);
  EXPECT_NE(h.find_text("收获入账"), nullptr);
  ASSERT_TRUE(h.tap_text("里程碑"));
  h.frames(4, 0.1);
  EXPECT_NE(h.find_text("仓廪初实"), nullptr);
  // Five seconds pass between the milestone and the tap that ends the day.
  h.frames(50, 0.1);
  ASSERT_TRUE(h.tap_text("过夜"));
  h.frames(26, 0.1);
  // The gallery's sample day is the 12th, as the status page shows, so one night leads to the
  // 13th.
  EXPECT_NE(h.find_text("第13日 · 拂晓"), nullptr);
}

}  // namespace
}  // namespace tv::ui
