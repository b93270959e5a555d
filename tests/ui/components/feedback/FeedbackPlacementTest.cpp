// Where the feedback layer puts what it shows over a page: a toast under the
// page's header and clear of the guide's card, the milestone drawer clear of
// the result card in the middle of the screen.

#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextFinder.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/feedback/FeedbackClearance.h"
#include "ui/components/feedback/FeedbackPresenter.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/feedback/ToastBand.h"
#include "ui/components/milestone/MilestonePopup.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

using gfx::Rect2;

class FeedbackPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    page = h.mount(std::make_unique<gfx::Control>("Page"));
    page->set_full_rect();
    presenter = h.mount(std::make_unique<FeedbackPresenter>());
    presenter->setup(nullptr);  // its toast layer and drawer, with no game to listen to
    h.frames(2);
  }
  gfx::Control* box(const char* name, Rect2 r) {
    auto* c = page->make_child<gfx::ColorRect>(gfx::Color{0.5f, 0.4f, 0.3f, 1}, name);
    c->set_position(r.pos);
    c->set_size(r.size);
    return c;
  }
  Rect2 toast_rect() const {
    return dynamic_cast<gfx::Control*>(presenter->toast_layer()->find_child("GlobalToastFrame", true))
        ->global_rect();
  }

  gfx::Label* line(const char* text, Rect2 r) {
    auto* l = page->make_child<gfx::Label>(text, "Line");
    l->set_font_size(40);
    l->set_autowrap(true);
    l->set_position(r.pos);
    l->set_size(r.size);
    return l;
  }

  ScreenHarness h;
  gfx::Control* page = nullptr;
  FeedbackPresenter* presenter = nullptr;
};

TEST_F(FeedbackPlacementTest, AToastCoversNoHeaderAndNoGuideCard) {
  const Rect2 header{0, 0, 1080, 290};  // the hub's status bar is this tall
  box("Header", header);
  struct Row {
    const char* what;
    bool card;
    Rect2 guide_card;
  };
  const Row rows[] = {
      {"no guide card", false, {}},
      {"a guide card under the header", true, {72, 320, 936, 372}},
      {"a guide card low on the screen", true, {72, 1400, 936, 372}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    gfx::Control* card = row.card ? box("GuideCard", row.guide_card) : nullptr;
    h.frames(2);
    presenter->toast_layer()->show_titled_message("收获入账", "粟米 +" + std::to_string(++n));
    h.frames(3);
    const Rect2 toast = toast_rect();
    EXPECT_TRUE(toast.intersection(header).empty());
    if (card != nullptr) {
      EXPECT_TRUE(toast.intersection(row.guide_card).empty());
    }
    EXPECT_LE(toast.end().y, 1920.f);
    h.advance(3.0);  // the toast is gone before the next
    if (card != nullptr) {
      card->hide();
      card->set_name("GoneCard");
    }
  }
}

TEST_F(FeedbackPlacementTest, AToastMovesOffATextThatWrapsAfterTheTap) {
  box("Header", {0, 0, 1080, 290});
  struct Row {
    const char* what;
    bool overlay;
  };
  const Row rows[] = {{"the page alone", false}, {"a full-screen overlay comes up meanwhile", true}};
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    gfx::Label* card = line("红薯粥", {100, 240, 880, 40});
    h.frames(2);
    // The tap's refresh lengthens the card's line; it wraps only in the next layout.
    card->set_text(
        "红薯 可用186/2 干净井水 可用10/1 柴2/1 效果：体力 +2 初入茅庐 0/100 "
        "做法已经明白，还需亲手见过关键原料。");
    presenter->toast_layer()->show_titled_message("文明里程碑", "薪火点 +" + std::to_string(++n));
    h.frame();  // placed at the tap, laid out with the card already grown
    const float first = toast_rect().pos.y;
    gfx::ColorRect* veil = nullptr;
    if (row.overlay) {
      veil = page->make_child<gfx::ColorRect>(gfx::Color{0, 0, 0, 1}, "Veil");
      veil->set_full_rect();
      line("火种 · 点燃", {100, 900, 880, 60});  // the overlay's own text
    }
    h.frames(4);
    const Rect2 grown = card->global_rect();
    ASSERT_GT(grown.end().y, first + 20.f) << "the case needs a card grown under the first place";
    if (row.overlay) {
      EXPECT_EQ(toast_rect().pos.y, first) << "left where it was, off the overlay's text";
    } else {
      EXPECT_TRUE(toast_rect().intersection(grown).empty());
    }
    h.advance(3.0);
    for (Node* child : page->get_children())
      if (child->name() != "Header") child->queue_free();
    h.frames(2);
  }
}

TEST_F(FeedbackPlacementTest, AToastShownBeforeAPageOpensMovesOffThatPagesTopText) {
  box("Header", {0, 0, 1080, 290});
  struct Row {
    const char* what;
    bool veiled;
  };
  const Row rows[] = {{"the page opens plainly", false}, {"the page opens under a full-screen veil", true}};
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The page the toast comes up over: its texts lie low, so the toast sits just under the header.
    std::vector<gfx::Label*> old_lines;
    for (float y = 1300; y + 60 <= 1700; y += 100)
      old_lines.push_back(line("灶台 · 柴火", {100, y, 880, 60}));
    h.frames(2);
    presenter->toast_layer()->show_titled_message("文明里程碑",
                                                  "第一次正式收成写入仓账 " + std::to_string(++n));
    h.frames(4);  // placed and settled over that page
    const Rect2 first_rect = toast_rect();
    const float first = first_rect.pos.y;
    // The stove page opens in its place, its recipe card at the top.
    for (gfx::Label* l : old_lines) l->queue_free();
    std::vector<gfx::Label*> card;
    for (float y = 310; y + 60 <= 640; y += 80)
      card.push_back(line("红薯 可用186/2 干净井水 可用10/1", {100, y, 880, 60}));
    if (row.veiled) {  // a cinematic over the new page, with its own text
      page->make_child<gfx::ColorRect>(gfx::Color{0, 0, 0, 1}, "Veil")->set_full_rect();
      line("火种 · 点燃", {100, 900, 880, 60});
    }
    h.frames(4);
    ASSERT_FALSE(first_rect.intersection(card.front()->global_rect()).empty())
        << "the case needs the card under the first place";
    if (row.veiled) {
      EXPECT_EQ(toast_rect().pos.y, first) << "left where it was under the veil";
    } else {
      for (gfx::Label* l : card) EXPECT_TRUE(toast_rect().intersection(l->global_rect()).empty());
      EXPECT_LT(toast_rect().end().y, 1300.f) << "the free place under the card";
    }
    h.advance(3.0);
    for (Node* child : page->get_children())
      if (child->name() != "Header") child->queue_free();
    h.frames(2);
  }
}

TEST_F(FeedbackPlacementTest, WithNoFreePlaceAToastCoversALaterRowNotTheHeadLinesOrTheActions) {
  // Lines every 150 px from under the header to the bottom: no full-width place is free.
  std::vector<gfx::Label*> lines;
  for (float y = 300; y + 60 <= 1920; y += 150) lines.push_back(line("仓中余粮 6/8", {100, y, 880, 60}));
  h.frames(2);
  presenter->toast_layer()->show_titled_message("条件提醒", "晾晒食材暂时办不成", "warning");
  h.frames(4);
  const Rect2 toast = toast_rect();
  EXPECT_TRUE(toast.intersection(lines.front()->global_rect()).empty()) << "the first fact line shows";
  EXPECT_TRUE(toast.intersection(lines.back()->global_rect()).empty()) << "the bottom actions show";
  EXPECT_GT(toast.pos.y, 1920.f * 0.4f);
}

TEST_F(FeedbackPlacementTest, OverAFullListAToastTakesTheBandThePageKeepsAndCoversNoRow) {
  // The store's shape: a header, a list scrolling down to the action row, the band between.
  auto* column = page->make_child<gfx::VBoxContainer>("Column");
  column->set_full_rect();
  column->set_separation(12);
  auto* header = column->make_child<gfx::Label>("烬原仓库 · 第1日", "Header");
  header->set_custom_minimum_size({0, 290});
  auto* scroll = column->make_child<gfx::ScrollContainer>("List");
  scroll->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* rows = scroll->make_child<gfx::VBoxContainer>("Rows");
  rows->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  rows->set_separation(40);
  std::vector<gfx::Label*> list;
  for (int i = 0; i < 16; ++i) {
    list.push_back(rows->make_child<gfx::Label>("柴草木料 " + std::to_string(i + 1) + "份 | 状态: 可用"));
    list.back()->set_font_size(40);
  }
  column->add_child(std::make_unique<ToastBand>());
  auto* actions = column->make_child<gfx::HBoxContainer>("Actions");
  auto* dry = actions->make_child<gfx::Button>("晾晒食材", "Dry");
  dry->set_custom_minimum_size({300, 96});
  h.frames(2);
  const float list_bottom = scroll->global_rect().end().y;

  presenter->toast_layer()->show_titled_message(
      "条件提醒", "晾晒食材暂时办不成：鲜薯不能直接堆在仓角，先把晒棚搭起来再切片上架。", "warning");
  h.frames(4);
  const Rect2 toast = toast_rect();
  EXPECT_GT(toast.pos.y, header->global_rect().end().y);
  EXPECT_TRUE(toast.intersection(dry->global_rect()).empty()) << "the action just tapped shows";
  for (gfx::Label* row : list) {
    SCOPED_TRACE(row->text());
    EXPECT_TRUE(gfx::TextFinder::visible_rect(row).intersection(toast).empty());
  }
  // The rows nearest the actions stay in view, and the last scrolls up clear of the toast.
  EXPECT_FALSE(gfx::TextFinder::visible_rect(list[12]).empty());
  scroll->set_v_scroll(scroll->max_scroll().y);
  h.frames(2);
  const Rect2 last = gfx::TextFinder::visible_rect(list.back());
  EXPECT_FALSE(last.empty());
  EXPECT_LE(last.end().y, toast.pos.y);

  h.advance(3.0);  // the toast is gone: the list reaches down to the actions again
  h.frames(2);
  EXPECT_FALSE(presenter->toast_layer()->is_showing());
  EXPECT_FLOAT_EQ(scroll->global_rect().end().y, list_bottom);
  EXPECT_FLOAT_EQ(scroll->scroll().y, scroll->max_scroll().y) << "the scroll the band took is given back";
}

TEST_F(FeedbackPlacementTest, TheMilestoneDrawerKeepsClearOfTheResultCard) {
  const Rect2 result_card{90, 620, 900, 640};  // a centred result card
  box("ResultCard", result_card)->set_meta(FeedbackClearance::KEEP_CLEAR_META, true);
  presenter->milestone_popup()->show_milestone(Value{{"title", "薪火系统已激活"},
                                                     {"body", "检测到首次文明火种行为"},
                                                     {"points", 1},
                                                     {"category", "xinhuo"}});
  h.frames(8);
  const Rect2 drawer = presenter->milestone_popup()->global_rect();
  EXPECT_GT(drawer.size.y, 100.f);
  EXPECT_TRUE(drawer.intersection(result_card).empty());
  // A toast meanwhile lies clear of the drawer.
  presenter->toast_layer()->show_titled_message("收获入账", "粟米 +1");
  h.frames(3);
  EXPECT_TRUE(toast_rect().intersection(drawer).empty());
}

}  // namespace
}  // namespace tv::ui::test
