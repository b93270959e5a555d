// The slot popup as a player uses it: what it lists for a slot, which presses
// hand a command to the host and which do nothing, and how tall it gets.

#include "ui/components/defence/DefenseSelectionPopup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

// Feeds the slot popup lists of options and records the commands and close signals that presses
// produce. setup() fills and shows the popup; a press on an enabled option with a command sends
// that command to the host, and the popup itself changes nothing else. The helpers build one
// option and one assign command, so a test states only the title, whether it is enabled, and the
// command. The rest checks the panel's size against the choices, the screen and the page around
// it.
Value option(const char* title, bool enabled, Value command) {
  return Value{{"id", title},
               {"title", title},
               {"description", "守备 10；平常适配"},
               {"cost", "岗位加成 +0"},
               {"icon_text", "将"},
               {"enabled", enabled},
               {"disabled_reason", "工事尚未备好"},
               {"command", std::move(command)}};
}

Value assign(const char* member) {
  return Value{{"type", "manor.assign_defender"}, {"member_id", member}, {"slot_id", "gate"}};
}

TEST(DefenseSelectionPopupTest, TheHeightFollowsTheChoicesWithinItsCaps) {
  struct Row {
    int choices;
    float viewport_height, expected;
  };
  // From 4 to 6 choices the height grows by 340, or 170 for each. No choices still gives 760. Nine
  // would need 1860 at that rate and stop at 1420, while on a 1280-high screen 86% of the height,
  // 1100.8, is the lower limit.
  for (const Row& r : std::vector<Row>{
           {0, 1920, 760}, {4, 1920, 1010}, {6, 1920, 1350}, {9, 1920, 1420}, {9, 1280, 1280 * 0.86f}}) {
    EXPECT_FLOAT_EQ(DefenseSelectionPopup::desired_height(r.choices, r.viewport_height), r.expected)
        << r.choices << " choices at " << r.viewport_height;
  }
}

class DefenseSelectionPopupScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    popup = h.mount(std::make_unique<DefenseSelectionPopup>());
    // Commands and closes are logged separately, so a test can tell a choice from a plain
    // dismissal.
    popup->command_selected.connect([this](const Value& c) { commands.push_back(c); });
    popup->closed.connect([this] { ++closes; });
    h.frames(2);
  }
  void TearDown() override {
    // The popup is null when SetUp ended before mounting it.
    if (popup != nullptr) h.viewport().remove_child(popup);
  }
  ScreenHarness h;
  DefenseSelectionPopup* popup = nullptr;
  std::vector<Value> commands;
  int closes = 0;
};

TEST_F(DefenseSelectionPopupScreenTest, AFilledSlotListsItsOptionsThenTheRemoveChoice) {
  EXPECT_FALSE(h.is_seen(popup)) << "hidden until a slot is pressed";
  popup->setup(Value{{"name", "正门"},
                     {"value", "青漪"},
                     {"options", Value::array({option("青漪", true, assign("vuz")), "junk",
                                               option("铁牛", true, assign("tie_niu")),
                                               option("阿禾", false, assign("a"))})},
                     {"remove_command", Value{{"type", "manor.remove_defender"}, {"slot_id", "gate"}}}});
  h.frames(3);
  // Three options and the remove choice; the "junk" string isn't an object and is skipped.
  EXPECT_EQ(popup->choice_count(), 4);
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("安排正门"));
  EXPECT_THAT(texts, Contains("当前：青漪｜选择后立即重算守备预判"));
  EXPECT_THAT(texts, Contains("撤下当前安排"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  // Checked with the popup full, when its rows are most likely to run into each other.
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());

  // A disabled choice stays open and sends nothing.
  ASSERT_TRUE(h.tap_text("阿禾"));
  h.frames(2);
  // The option carries a valid command, so it is only "enabled" being false that holds it back.
  EXPECT_TRUE(commands.empty());
  EXPECT_TRUE(h.is_seen(popup));

  ASSERT_TRUE(h.tap_text("撤下当前安排"));
  h.frames(2);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], (Value{{"type", "manor.remove_defender"}, {"slot_id", "gate"}}));
  // Sending a command also hides the popup; the host doesn't have to close it.
  EXPECT_FALSE(h.is_seen(popup));
}

TEST_F(DefenseSelectionPopupScreenTest, NothingToOfferSaysSoAndCloseOnlyCloses) {
  // With no options and no "remove_command" there is nothing to list, so the empty text is shown.
  popup->setup(Value{{"name", "第一节点"}, {"options", Value::array()}});
  h.frames(3);
  EXPECT_THAT(h.visible_texts(), Contains(DefenseSelectionPopup::EMPTY_TEXT));
  // An option without a command does nothing either.
  popup->setup(Value{{"options", Value::array({option("拒马", true, Value::object())})}});
  h.frames(3);
  // This setup has no "name", so the title falls back to a general one and doesn't keep "第一节点"
  // from the call before.
  EXPECT_THAT(h.visible_texts(), Contains("安排守夜阵位"));
  EXPECT_THAT(h.visible_texts(), Not(Contains(DefenseSelectionPopup::EMPTY_TEXT)));
  ASSERT_TRUE(h.tap_text("拒马"));
  h.frames(2);
  // The option is enabled, but its command is an empty object, which counts as having none.
  EXPECT_TRUE(commands.empty());
  ASSERT_TRUE(h.tap_text("关闭"));
  h.frames(2);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(commands.empty());
  EXPECT_FALSE(h.is_seen(popup));
}

TEST_F(DefenseSelectionPopupScreenTest, OnASmallPhoneThePanelKeepsItsSideMargins) {
  h.viewport().set_viewport_size({720, 1280});
  // Seven choices at 170 each call for more height than a 1280-high screen allows, so the list has
  // to scroll.
  Value options = Value::array();
  for (const char* name : {"甲", "乙", "丙", "丁", "戊", "己", "庚"})
    options.push_back(option(name, true, assign(name)));
  popup->setup(Value{{"name", "正门"}, {"options", options}});
  h.frames(3);
  const gfx::Control* panel = h.find("DefenseSelectionPopup/PopupMargin");
  ASSERT_NE(panel, nullptr);
  // 720 less 28 on each side.
  EXPECT_FLOAT_EQ(panel->size().x, 664);
  EXPECT_LE(panel->size().y, 1280 * 0.84f + 1.f);  // the shared rule rounds to whole pixels
  // A drag over the list scrolls it and takes no choice.
  h.drag({360, 900}, {360, 500});
  h.frames(2);
  // The drag starts and ends over the choices, so the release must not be taken as a tap on one.
  EXPECT_TRUE(commands.empty());
  h.viewport().set_viewport_size({1080, 1920});
}

// Inside a page narrower than the screen (a small phone's safe margins), the card keeps within the
// page's sides, and on the design page it keeps its own width.
TEST(DefenseSelectionPopupPageTest, ThePanelKeepsWithinThePageItCovers) {
  // "page_at" and "page" place the page inside the screen; "width" is what the card should come to
  // within it.
  struct Row {
    gfx::Vec2 screen, page_at, page;
    float width;  // the card's
  };
  // On the small page 634 less 14 on each side gives 606. Measured from the 720 screen it would be
  // 664 and stick out past the page. The large page has room for the full 920.
  for (const Row& r : std::vector<Row>{{{720, 1280}, {43, 28}, {634, 1231}, 606},
                                       {{1080, 1920}, {64, 42}, {952, 1846}, 920}}) {
    SCOPED_TRACE(r.screen.x);
    ScreenHarness h({int(r.screen.x), int(r.screen.y)});
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    auto page = std::make_unique<gfx::Control>("Page");
    page->set_position(r.page_at);
    page->set_size(r.page);
    // The popup is added before the page is mounted. The page owns it, so this pointer is good as
    // long as the page is in the tree.
    auto* popup = page->add_child(std::make_unique<DefenseSelectionPopup>());
    h.mount(std::move(page));
    popup->setup(Value{{"name", "正门"}, {"options", Value::array({option("青漪", true, assign("vuz"))})}});
    h.frames(3);
    const auto* margin = dynamic_cast<const gfx::Control*>(popup->find_child("PopupMargin", false));
    ASSERT_NE(margin, nullptr);
    const gfx::Rect2 card = margin->global_rect();
    EXPECT_FLOAT_EQ(card.size.x, r.width);
    // Half a pixel is allowed at each side for rounding when the card is centred.
    EXPECT_GE(card.pos.x, r.page_at.x - 0.5f);
    EXPECT_LE(card.end().x, r.page_at.x + r.page.x + 0.5f);
  }
}

}  // namespace
}  // namespace tv::ui
