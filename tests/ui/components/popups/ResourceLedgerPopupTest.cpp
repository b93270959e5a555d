// The resource ledger as a player sees it: what each section shows, the list
// area's height and its finger drag, the ways to close it, and the real food
// ledger of a new game laid out inside the screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Label.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/popups/ResourceLedgerPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/view_models/world_hub/ResourceLedgerViewModel.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

class ResourceLedgerPopupTest : public ::testing::Test {
 protected:
  // Set up before it enters the tree, as the world hub does it the other way round.
  ResourceLedgerPopup* open(const Value& view) {
    // The popup is handed over to the screen by mount, and the pointer returned here is only
    // borrowed. Don't use it after the popup has closed and left the tree.
    auto popup = std::make_unique<ResourceLedgerPopup>();
    popup->setup(view);
    ResourceLedgerPopup* p = h.mount(std::move(popup));
    // The count is shared by every popup opened in one test, so a test that opens several resets
    // it before each.
    p->closed.connect([this] { ++closes; });
    // Sizes and positions are read by the tests right after this, so the layout gets its frames
    // first.
    h.frames(3);
    return p;
  }
  // Looked up afresh on each call. A popup must be on screen, since the result of find is used
  // without a check.
  gfx::ScrollContainer* list() const {
    return h.find("ResourceLedgerPopup")
        ->get_node_as<gfx::ScrollContainer>("CenterMargin/DialogPanel/Content/ScrollArea");
  }
  // A text that is not found, or is not a label, gives a default colour instead of a crash,
  // because dynamic_cast passes null through.
  gfx::Color color_of(const char* text) const {
    auto* l = dynamic_cast<gfx::Label*>(h.find_text(text));
    return l ? l->color() : gfx::Color{};
  }
  Value row(const char* label, const char* value, const char* tone = "") {
    return Value{{"label", label}, {"value", value}, {"tone", tone}};
  }

  ScreenHarness h;
  int closes = 0;
};

TEST_F(ResourceLedgerPopupTest, AnEmptyViewShowsItsTitleAndNothingElse) {
  TV_REQUIRE_SCREEN(h);
  // With no keys at all the popup still falls back to its own title and keeps its button, while
  // the icon and the outlook card stay hidden.
  ResourceLedgerPopup* p = open(Value::object());
  EXPECT_NE(h.find_text("明细"), nullptr);
  EXPECT_NE(h.find_text("知道了"), nullptr);
  EXPECT_FALSE(
      p->get_node_as<gfx::Control>("CenterMargin/DialogPanel/Content/HeaderRow/ResourceIcon")->is_visible());
  EXPECT_FALSE(h.is_seen(h.find("ResourceLedgerPopup/CenterMargin/DialogPanel/Content/OutlookCard")));
  // No sections means no cards, and the list area shrinks to nothing instead of keeping a minimum
  // height.
  EXPECT_EQ(list()->size().y, 0);
}

TEST_F(ResourceLedgerPopupTest, EachSectionShowsWhatItHolds) {
  TV_REQUIRE_SCREEN(h);
  // The sections run from a bare title to full rows, with a number among the rows and a string
  // among the sections to show that entries of the wrong type do no harm. The empty object must
  // not add a dash either, or the count below would be 3.
  open(
      Value{{"title", "粮食明细"},
            {"icon", "assets/images/not_shipped.png"},
            {"sections", Value::array({
                             {{"title", "只有标题"}},
                             {{"title", "只有附注"}, {"note", "仓里的老鼠又多了"}},
                             {{"title", "只有合计"}, {"total", {{"value", "-3升"}}}},
                             {{"title", "空合计"}, {"total", Value::object()}},
                             {{"title", "收支"},
                              {"rows", Value::array({row("秋收", "+12升", "good"), row("口粮", "-5升", "bad"),
                                                     row("借出", "-1升", "odd"), 7})}},
                             Value::object(),
                             "not a section",
                         })},
            {"outlook", {{"text", "照这样还能撑六日"}, {"tone", "bad"}}}});
  const auto texts = h.visible_texts();
  // An icon nothing is drawn for leaves its place empty, not a character on a disc.
  EXPECT_THAT(texts, Not(Contains("粮")));
  // A title alone, and an empty total, get the dash; a note or a total alone do not.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "—"), 2);
  EXPECT_THAT(texts, Contains("仓里的老鼠又多了"));
  EXPECT_THAT(texts, Contains("合计"));
  EXPECT_THAT(texts, Contains("-3升"));
  // A row's tone colours both its label and its value.
  EXPECT_EQ(color_of("秋收"), ResourceLedgerPopup::TONE_GOOD);
  EXPECT_EQ(color_of("+12升"), ResourceLedgerPopup::TONE_GOOD);
  EXPECT_EQ(color_of("-5升"), ResourceLedgerPopup::TONE_BAD);
  // "odd" is not a known tone, so the row falls back to the normal colour.
  EXPECT_EQ(color_of("借出"), ResourceLedgerPopup::TONE_NORMAL);
  EXPECT_EQ(color_of("照这样还能撑六日"), ResourceLedgerPopup::TONE_BAD);
  EXPECT_THAT(texts, Not(Contains("not a section")));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
}

// The hub's two ledgers name icons that do not ship: each shows the drawing of its resource.
TEST_F(ResourceLedgerPopupTest, ItsIconIsTheDrawingOfItsResource) {
  TV_REQUIRE_SCREEN(h);
  struct Row {
    const char* icon;
    const char* key;
  };
  for (const Row& c : {Row{ResourceLedgerViewModel::WATER_ICON, "thing/water_bowl"},
                       Row{ResourceLedgerViewModel::FOOD_ICON, "item/grain"}}) {
    ResourceLedgerPopup* p = open(Value{{"title", "明细"}, {"icon", c.icon}});
    const auto* icon = p->get_node_as<StandInIcon>("CenterMargin/DialogPanel/Content/HeaderRow/ResourceIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(h.is_seen(icon)) << c.icon;
    EXPECT_EQ(icon->key(), c.key);
    // Being visible in the tree is not enough, so the screenshot is checked for a drawing inside
    // the icon's own rectangle.
    EXPECT_TRUE(test::picture_drawn_at(h.screenshot("resource_ledger_icon"), icon->global_rect())) << c.icon;
    // Nothing closed this popup, so it is taken out by hand before the next one opens under the
    // same name.
    h.viewport().remove_child(p);
  }
}

TEST_F(ResourceLedgerPopupTest, TheListIsAsTallAsItsCardsUpToFortyTwoPercentAndThenScrolls) {
  TV_REQUIRE_SCREEN(h);
  Value few = Value{
      {"sections", Value::array({{{"title", "甲"}, {"note", "一"}}, {{"title", "乙"}, {"note", "二"}}})}};
  ResourceLedgerPopup* p = open(few);
  gfx::Control* sections = h.find("ResourceLedgerPopup/CenterMargin/DialogPanel/Content/ScrollArea/Sections");
  // Two short cards fit, so the list is exactly as tall as its content. The limit is 806.4, which
  // is 0.42 of a 1920 px high screen.
  EXPECT_FLOAT_EQ(list()->size().y, sections->size().y);
  EXPECT_LT(list()->size().y, 806.4f);

  Value many = Value{{"sections", Value::array()}};
  for (int i = 0; i < 12; ++i)
    many["sections"].push_back({{"title", "第" + std::to_string(i + 1) + "项"},
                                {"rows", Value::array({row("收", "+1"), row("支", "-1")})}});
  // Setup is called on the popup already on screen. It takes the new sections, and twelve cards
  // with two rows each go past the limit, so the height stops at 806.4 and the rest scrolls.
  p->setup(many);
  h.frames(3);
  EXPECT_NEAR(list()->size().y, 0.42f * 1920.f, 0.5f);
  EXPECT_GT(list()->max_scroll().y, 0);

  // A finger drag scrolls from 18 px on, and holds its offset within 18 px of the press.
  const gfx::Vec2 at = list()->global_rect().pos + gfx::Vec2{300, 400};
  // The touches are pushed without frames between them, and the offset is read straight after
  // each, so scrolling has to happen while the event is handled.
  h.viewport().push_input(gfx::InputEvent::touch(at, true));
  h.viewport().push_input(gfx::InputEvent::touch_move(at - gfx::Vec2{0, 18}, {}));
  EXPECT_EQ(list()->scroll().y, 18);
  // The distance is measured from the press and not from the last move: 120 px up gives 120, not
  // 18 + 120.
  h.viewport().push_input(gfx::InputEvent::touch_move(at - gfx::Vec2{0, 120}, {}));
  EXPECT_EQ(list()->scroll().y, 120);
  // Now the finger is only 10 px from the press, under the 18 px threshold, so the offset stays at
  // 120 instead of going back to 10.
  h.viewport().push_input(gfx::InputEvent::touch_move(at - gfx::Vec2{0, 10}, {}));
  EXPECT_EQ(list()->scroll().y, 120);
  h.viewport().push_input(gfx::InputEvent::touch(at - gfx::Vec2{0, 10}, false));
  h.frames(5);
  EXPECT_EQ(list()->scroll().y, 120);  // no fling follows
  // Lifting the finger after a drag must not count as a tap that closes the popup.
  EXPECT_EQ(closes, 0);
}

TEST_F(ResourceLedgerPopupTest, EveryWayOutClosesItOnce) {
  TV_REQUIRE_SCREEN(h);
  const Value view{{"sections", Value::array({{{"title", "存粮"}, {"note", "够吃五日"}}})}};
  struct Way {
    const char* name;
    std::function<void(ScreenHarness&)> act;
    bool closes;
  } ways[] = {
      {"the stamp button", [](ScreenHarness& s) { s.tap_text("知道了"); }, true},
      {"the cross", [](ScreenHarness& s) { s.tap_text("✕"); }, true},
      {"the dim backdrop",
       [](ScreenHarness& s) {
         // This point is near the top of the screen, above the panel, so the tap lands on the
         // backdrop.
         s.tap_at({540, 60});
       },
       true},
      {"a tap on the panel", [](ScreenHarness& s) { s.tap_text("够吃五日"); }, false},
      {"the cancel action",
       [](ScreenHarness& s) {
         // The first cancel must be reported as handled. The second comes before any frame has
         // run, and the popup must not report closing again.
         EXPECT_TRUE(s.viewport().push_input(gfx::InputEvent::action_event(gfx::kActionCancel)));
         s.viewport().push_input(gfx::InputEvent::action_event(gfx::kActionCancel));
       },
       true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    closes = 0;
    open(view);
    way.act(h);
    h.frames(2);
    EXPECT_EQ(closes, way.closes ? 1 : 0);
    // A popup that closes also leaves the tree, so find no longer returns it. One that stays open
    // must still be found.
    EXPECT_EQ(h.find("ResourceLedgerPopup") == nullptr, way.closes);
    // The tap on the panel leaves its popup open. Removing it here keeps the next way from meeting
    // two popups of the same name.
    if (!way.closes) h.viewport().remove_child(h.find("ResourceLedgerPopup"));
  }
}

TEST_F(ResourceLedgerPopupTest, TheFoodLedgerOfANewGameReadsInsideTheScreen) {
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  auto hub = GameDataCenter::new_chapter1();
  // The view is built from the snapshot of a real new game, so its texts have real lengths for the
  // two layout checks below.
  open(ResourceLedgerViewModel::build_food_ledger_view(*hub->snapshot_home()));
  EXPECT_NE(h.find_text("粮", true), nullptr);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  EXPECT_NE(h.screenshot("kit_resource_ledger"), "");
}

}  // namespace
}  // namespace tv::ui
