// The popup shell: the back key dismisses only the top popup that shows and
// only when someone listens, a press on the dim never reaches the page and
// dismisses only when asked, bound buttons close and confirm, and a drag over
// a named list scrolls it without pressing the button under the finger.
#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using gfx::InputEvent;
using test::ScreenHarness;

class PopupShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!h.ok()) return;
    page = h.mount(std::make_unique<gfx::Button>("", "PageButton"));
    page->set_full_rect();
    page->pressed.connect([this] { ++page_presses; });
    h.viewport().add_unhandled_input_handler([this](const InputEvent& e) {
      if (e.is_action_pressed(gfx::kActionCancel)) ++backs_below;
      return false;
    });
  }
  PopupShell* open(const char* name) {
    auto* shell = h.mount(std::make_unique<PopupShell>(name));
    shell->dismissed.connect([this, shell] { dismissed.push_back(shell->name()); });
    return shell;
  }
  void back() { h.viewport().push_input(InputEvent::action_event(gfx::kActionCancel)); }

  ScreenHarness h;
  gfx::Button* page = nullptr;
  int page_presses = 0, backs_below = 0;
  std::vector<std::string> dismissed;
};

TEST_F(PopupShellTest, TheBackKeyDismissesTheTopShownPopupOnly) {
  TV_REQUIRE_SCREEN(h);
  PopupShell* lower = open("Lower");
  PopupShell* upper = open("Upper");
  h.frames(1);
  back();
  EXPECT_EQ(dismissed, (std::vector<std::string>{"Upper"}));
  EXPECT_EQ(backs_below, 0);
  upper->hide();
  back();
  EXPECT_EQ(dismissed, (std::vector<std::string>{"Upper", "Lower"}));
  lower->hide();
  back();  // nothing shows: the key goes on to the page
  EXPECT_EQ(dismissed.size(), 2u);
  EXPECT_EQ(backs_below, 1);

  // A popup nobody listens to leaves the key to the page as well.
  h.mount(std::make_unique<PopupShell>("Deaf"));
  h.frames(1);
  back();
  EXPECT_EQ(backs_below, 2);
}

TEST_F(PopupShellTest, APressOnTheDimNeverReachesThePageAndDismissesOnlyWhenAsked) {
  TV_REQUIRE_SCREEN(h);
  PopupShell* shell = open("Help");
  h.frames(1);
  h.tap_at({540, 300});
  EXPECT_TRUE(dismissed.empty());
  EXPECT_EQ(page_presses, 0);
  shell->set_dim_dismisses(true);
  h.tap_at({540, 300});
  EXPECT_EQ(dismissed, (std::vector<std::string>{"Help"}));
  EXPECT_EQ(page_presses, 0);
}

TEST_F(PopupShellTest, BoundButtonsCloseAndConfirmOnce) {
  TV_REQUIRE_SCREEN(h);
  PopupShell* shell = open("Ask");
  int confirmed = 0;
  shell->confirmed.connect([&] { ++confirmed; });
  gfx::Button* close = shell->add_close_button(shell);
  close->set_position({900, 200});
  auto* yes = shell->make_child<gfx::Button>("好", "YesButton");
  yes->set_position({300, 900});
  yes->set_size({300, 100});
  shell->bind_confirm(yes);
  h.frames(2);
  EXPECT_EQ(close->text(), "×");
  ASSERT_TRUE(h.tap_text("好"));
  EXPECT_EQ(confirmed, 1);
  EXPECT_TRUE(dismissed.empty());
  ASSERT_TRUE(h.tap(close));
  EXPECT_EQ(dismissed, (std::vector<std::string>{"Ask"}));
  EXPECT_EQ(confirmed, 1);
}

TEST_F(PopupShellTest, ADragOverANamedListScrollsItAndPressesNothing) {
  TV_REQUIRE_SCREEN(h);
  PopupShell* shell = open("Seeds");
  auto* list = shell->make_child<gfx::ScrollContainer>("List");
  list->set_position({90, 300});
  list->set_size({900, 600});
  auto* rows = list->make_child<gfx::VBoxContainer>("Rows");
  int row_presses = 0;
  for (int i = 0; i < 20; ++i) {
    auto* b = rows->make_child<gfx::Button>("第" + std::to_string(i + 1) + "行");
    b->set_custom_minimum_size({900, 100});
    b->pressed.connect([&] { ++row_presses; });
  }
  // A list named and freed again is skipped.
  auto* gone = shell->make_child<gfx::ScrollContainer>("Gone");
  shell->set_drag_scrolls({gone, list});
  shell->remove_child(gone);
  h.frames(2);
  h.drag({540, 800}, {540, 500});
  EXPECT_GE(list->scroll().y, 300);  // and a fling may carry it on
  EXPECT_EQ(row_presses, 0);
  h.frames(30);
  h.tap_at({540, 600});
  EXPECT_EQ(row_presses, 1);
}

}  // namespace
}  // namespace tv::ui
