// The sweep's checks on small screens that each show one fault a player could
// meet, and on a clean one that shows none.

#include "ui/sweep/SweepChecks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

TEST(SweepLatinTest, OnlyIdsAndStrayLettersAreFaults) {
  struct Case {
    const char* text;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"第1日 · 拂晓 · 晴热", {}},
      {"TapTap 登录", {}},
      {"OpenID 摘要", {}},
      {"路程 3 km，负重 5kg，午后 42℃", {}},
      {"第II卷 · 烬原", {}},
      {"vuz关系 +2", {"id\tvuz"}},
      {"quest.first_meal 已完成", {"id\tquest.first_meal"}},
      {"week4_tea_requests", {"id\tweek4_tea_requests"}},
      {"herbalist", {"id\therbalist"}},
      {"展开 v", {"latin\tv"}},
      {"HP 20/20", {"latin\tHP"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sweep::latin_faults(c.text), c.faults) << c.text;
}

class SweepChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    page = h.mount(std::make_unique<gfx::Control>("Page"));
    page->set_full_rect();
  }
  gfx::Label* label(const char* name, const std::string& text, gfx::Rect2 r) {
    auto* l = page->make_child<gfx::Label>(text, name);
    l->set_font(gfx::FontRole::SerifRegular, 28);
    l->set_rect(r);
    return l;
  }
  gfx::Panel* panel(const char* name, gfx::Rect2 r, gfx::Control* parent = nullptr) {
    auto* p = (parent != nullptr ? parent : page)->make_child<gfx::Panel>(name);
    gfx::StyleBoxFlat box;
    box.bg_color = gfx::Color::hex(0xE6C994);
    p->set_style(box);
    p->set_rect(r);
    return p;
  }
  std::vector<std::string> faults() {
    h.frames(2);
    return sweep::screen_faults(h.viewport());
  }
  ScreenHarness h;
  gfx::Control* page = nullptr;
};

TEST_F(SweepChecksTest, ACleanPageHasNoFault) {
  auto* card = panel("Card", {40, 40, 1000, 500});
  auto* title = card->make_child<gfx::Label>("粮仓账目", "Title");
  title->set_rect({24, 24, 600, 50});
  auto* line = card->make_child<gfx::Label>("余粮 202 斤，饮水 21 升，可撑十日。", "Line");
  line->set_rect({24, 100, 900, 50});
  auto* cut = card->make_child<gfx::Label>(
      "连日大旱，村口的老井见了底，挑水的人天不亮就排起了长队，谁也不敢多说一句话。", "Summary");
  cut->set_rect({24, 200, 500, 50});
  cut->set_ellipsis(true);  // a long sentence may end in "…" where it opens in full
  auto* sell = card->make_child<gfx::Button>("出售", "Sell");
  sell->set_rect({24, 380, 200, 80});
  EXPECT_THAT(faults(), IsEmpty());
}

TEST_F(SweepChecksTest, EachFaultIsNamedWithItsText) {
  label("Day", "第1日 · 拂晓 · 晴热", {40, 40, 160, 50})->set_ellipsis(true);
  label("Edge", "四十二度的热风", {1000, 140, 200, 50});
  panel("Tag", {40, 240, 120, 80})
      ->make_child<gfx::Label>("确认落账并离开当铺", "Long")
      ->set_position({10, 10});
  label("First", "粮食", {40, 360, 200, 50});
  label("Second", "饮水", {80, 370, 200, 50});
  label("Under", "半遮的字条", {40, 460, 300, 50});
  panel("Badge", {120, 440, 300, 90});
  label("Name", "vuz", {600, 360, 100, 50});
  label("Orphan", "上一页已封存", {600, 460, 150, 100})->set_autowrap(true);
  EXPECT_THAT(faults(), UnorderedElementsAreArray(std::vector<std::string>{
                            "ellipsis\t第1日 · 拂晓 · 晴热",
                            "edge\t四十二度的热风",
                            "outside\t确认落账并离开当铺",
                            "overlap\t粮食 / 饮水",
                            "covered\tViewport/Page/Badge over 半遮的字条",
                            "id\tvuz",
                            "orphan\t上一页已封存",
                        }));
}

TEST_F(SweepChecksTest, APanelWithNothingAcrossMostOfItStandsEmpty) {
  // A confirmation: its question at the top, its buttons at the bottom, and nothing between.
  auto* dialog = panel("Dialog", {110, 500, 860, 960});
  dialog->make_child<gfx::Label>("典当救急", "Title")->set_rect({40, 30, 400, 60});
  dialog->make_child<gfx::Button>("确认落账", "Confirm")->set_rect({460, 840, 360, 90});
  panel("Blank", {40, 40, 1000, 300});  // a quarter of the screen is 518 400: this one is small enough
  EXPECT_THAT(faults(), ElementsAre("empty\tViewport/Page/Dialog"));
}

TEST_F(SweepChecksTest, APictureFillingItsFrameIsWhatTheFrameHolds) {
  auto* frame = panel("SceneFrame", {40, 200, 1000, 900});
  frame->make_child<StandInPicture>("story_scene", Value::object(), "Scene")->set_rect({0, 0, 1000, 900});
  EXPECT_THAT(faults(), IsEmpty());
}

TEST_F(SweepChecksTest, WhatLiesUnderAPopupsDimmerNeitherOverlapsNorCovers) {
  label("PageTitle", "临安县集市", {80, 580, 300, 50});  // its end under the popup's edge
  page->make_child<gfx::ColorRect>(gfx::Color{0, 0, 0, 0.55f}, "Dim")->set_full_rect();
  auto* popup = panel("Popup", {200, 560, 680, 400});
  popup->make_child<gfx::Label>("典当", "Title")->set_rect({20, 20, 200, 50});
  popup->make_child<gfx::Label>("物品：布料　可得：59文　赎回：76文", "Terms")->set_rect({20, 100, 640, 50});
  popup->make_child<gfx::Label>("期限：7日　过期：物品归当铺", "Due")->set_rect({20, 180, 640, 50});
  popup->make_child<gfx::Button>("确认落账", "Confirm")->set_rect({20, 280, 300, 90});
  EXPECT_THAT(faults(), IsEmpty());
}

TEST(SweepPictureTest, AlmostOneColourIsBlankUnlessItCarriesItsLine) {
  gfx::Image black(100, 200);
  black.fill({0, 0, 0, 255});
  EXPECT_THAT(sweep::picture_faults(black, false), ElementsAre("blank\t#000000"));
  EXPECT_THAT(sweep::picture_faults(black, true), ElementsAre("blank\t#000000"));
  // A hint on black: a line of white across 2% of it.
  for (int x = 0; x < 100; ++x)
    for (int y = 100; y < 104; ++y) black.set_pixel(x, y, {255, 255, 255, 255});
  EXPECT_THAT(sweep::picture_faults(black, true), IsEmpty());
  EXPECT_THAT(sweep::picture_faults(black, false), ElementsAre("blank\t#000000"));
  gfx::Image page(100, 200);
  page.fill({230, 201, 148, 255});
  for (int y = 0; y < 200; y += 10)
    for (int x = 10; x < 90; ++x) page.set_pixel(x, y, {26, 20, 15, 255});
  EXPECT_THAT(sweep::picture_faults(page, true), IsEmpty());
}

}  // namespace
}  // namespace tv::ui::test
