// The kit gallery as a player sees it, a page per widget group at the design
// size and on a small phone: every page's texts inside the screen and apart,
// the page's own widgets on view, and a picture of each page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/animation/UiRandom.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/gallery/KitGalleryScreen.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;

struct PageCase {
  const char* page;
  std::vector<const char*> seen;  // texts the page must show
};

class KitGalleryPageTest : public ::testing::TestWithParam<std::tuple<PageCase, gfx::Size2i>> {};

TEST_P(KitGalleryPageTest, ShowsItsWidgetsInsideTheScreen) {
  const auto& [row, size] = GetParam();
  ScreenHarness h(size);
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  UiRandom::seed(7);
  auto* gallery = h.mount(std::make_unique<KitGalleryScreen>());
  gallery->setup(Value{{"page", row.page}});
  h.frames(20, 0.1);  // two seconds: the weather has faded in
  EXPECT_EQ(gallery->current_page(), row.page);
  const auto texts = h.visible_texts();
  for (const char* want : row.seen) EXPECT_THAT(texts, Contains(want)) << row.page << ": " << want;
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty()) << row.page;
  EXPECT_THAT(h.overlapping_texts(), IsEmpty()) << row.page;
  EXPECT_NE(h.screenshot(std::string("gallery_") + row.page + "_" + std::to_string(size.w)), "");
}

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
};

INSTANTIATE_TEST_SUITE_P(Pages, KitGalleryPageTest,
                         ::testing::Combine(::testing::ValuesIn(PAGES),
                                            ::testing::Values(ScreenHarness::PORTRAIT,
                                                              ScreenHarness::PHONE_SMALL)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).page) + "_" +
                                  std::to_string(std::get<1>(info.param).w);
                         });

}  // namespace
}  // namespace tv::ui
