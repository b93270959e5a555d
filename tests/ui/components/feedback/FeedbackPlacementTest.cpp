// Where the feedback layer puts what it shows over a page: a toast under the
// page's header and clear of the guide's card, the milestone drawer clear of
// the result card in the middle of the screen.

#include <gtest/gtest.h>

#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "ui/components/feedback/FeedbackClearance.h"
#include "ui/components/feedback/FeedbackPresenter.h"
#include "ui/components/feedback/GlobalToastLayer.h"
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
