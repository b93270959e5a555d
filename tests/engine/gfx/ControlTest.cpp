/*
 * Builds small trees of controls inside a Viewport and drives them directly, without the app's
 * frame loop. Tests that depend on positions call layout() first, then push events or read back
 * rects, hits and pixels. Signals connected to lambdas record what each control was told, and the
 * return value of push_input() tells whether anything took the event. The viewport or parent owns
 * the controls, so the raw pointers kept here last only while their tree does. The drawing test
 * needs GL; the others work on the tree alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GfxTestSupport.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"

namespace tv::gfx {
namespace {

// A viewport with one button at (100, 100) 200 x 80.
struct ButtonScene : testing::Test {
  Viewport vp{{400, 400}};
  // Not owned: the button belongs to vp and dies with it. Each test gets a fresh fixture, so the
  // press count starts at 0.
  Button* button = nullptr;
  int presses = 0;
  void SetUp() override {
    button = vp.make_child<Button>("好");
    button->set_rect({100, 100, 200, 80});
    button->pressed.connect([this] { ++presses; });
    // Events are matched against laid-out rects, so the tests start from a finished layout.
    vp.layout();
  }
};

TEST_F(ButtonScene, SyntheticTapEmitsPressedOnceOnRelease) {
  // The button covers x 100 to 300 and y 100 to 180, so (150, 130) lands on it and the press
  // itself is reported as handled.
  EXPECT_TRUE(vp.push_input(InputEvent::touch({150, 130}, true, 0, 10)));
  EXPECT_EQ(presses, 0);  // not on press
  EXPECT_TRUE(button->is_pressing());
  // The finger lifts 2 to the right and 1 below where it went down, still inside the button: such
  // a small wobble must not spoil the tap.
  vp.push_input(InputEvent::touch({152, 131}, false, 0, 60));
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(button->is_pressing());
  // A stray release without a press does nothing.
  vp.push_input(InputEvent::touch({150, 130}, false, 0, 90));
  EXPECT_EQ(presses, 1);
}

TEST_F(ButtonScene, ReleaseOutsideOrDisabledEmitsNothing) {
  vp.push_input(InputEvent::mouse_button({150, 130}, true));
  // The second vector is the movement since the press: 350 - 150 = 200 and 350 - 130 = 220. The
  // new position is right of and below the button.
  vp.push_input(InputEvent::mouse_motion({350, 350}, {200, 220}));
  vp.push_input(InputEvent::mouse_button({350, 350}, false));
  EXPECT_EQ(presses, 0);
  button->set_disabled(true);
  // The same spot would count as a click on an enabled button. The count is still 0 from the first
  // half, so it needs no reset.
  vp.push_input(InputEvent::mouse_button({150, 130}, true));
  vp.push_input(InputEvent::mouse_button({150, 130}, false));
  EXPECT_EQ(presses, 0);
}

TEST_F(ButtonScene, TwoFingersHoldTheirOwnTargets) {
  auto* other = vp.make_child<Button>("二");
  // Spans y 250 to 330, clear of the first button's 100 to 180, so each finger can hit one button
  // only.
  other->set_rect({100, 250, 200, 80});
  int other_presses = 0;
  other->pressed.connect([&] { ++other_presses; });
  vp.layout();
  vp.push_input(InputEvent::touch({150, 130}, true, 0));
  // Finger 1 goes down and up while finger 0 is still held. With one holder shared by all fingers,
  // the second press would displace the first and one of the counts would stay 0.
  vp.push_input(InputEvent::touch({150, 280}, true, 1));
  vp.push_input(InputEvent::touch({150, 280}, false, 1));
  vp.push_input(InputEvent::touch({150, 130}, false, 0));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(other_presses, 1);
}

TEST(ControlInputTest, MouseFilterDecidesWhoSeesTheEvent) {
  struct Row {
    MouseFilter child;
    bool child_sees, parent_sees, handled;
  } rows[] = {
      {MouseFilter::Stop, true, false, true},
      {MouseFilter::Pass, true, true, true},     // the parent (Stop) handles it
      {MouseFilter::Ignore, false, true, true},  // hit goes through to the parent
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.child));
    // A new viewport for each row, so a press still held from the previous filter cannot steer
    // this one.
    Viewport vp({200, 200});
    auto* parent = vp.make_child<ColorRect>();
    parent->set_rect({0, 0, 200, 200});
    auto* child = parent->make_child<ColorRect>();
    child->set_rect({50, 50, 50, 50});
    child->set_mouse_filter(r.child);
    bool child_saw = false, parent_saw = false;
    Vec2 child_local;
    child->gui_input.connect([&](const InputEvent& e) {
      child_saw = true;
      child_local = e.position;
    });
    parent->gui_input.connect([&](const InputEvent&) { parent_saw = true; });
    vp.layout();
    // The point (60, 70) lies in both the child (50 to 100 each way) and the parent, so the
    // child's filter alone decides who sees it.
    EXPECT_EQ(vp.push_input(InputEvent::mouse_button({60, 70}, true)), r.handled);
    EXPECT_EQ(child_saw, r.child_sees);
    EXPECT_EQ(parent_saw, r.parent_sees);
    if (r.child_sees) {
      // The child starts at (50, 50), so (60, 70) becomes (10, 20). The position is written by the
      // handler, hence the check only in rows where the child sees the event.
      EXPECT_EQ(child_local, (Vec2{10, 20}));  // local coordinates
    }
  }
}

TEST(ControlInputTest, StagesRunInOrderAndUnhandledGetsTheRest) {
  Viewport vp({200, 200});
  std::vector<std::string> seen;
  vp.add_input_prepass([&](const InputEvent& e) {
    seen.push_back("pre");
    // Returning true ends the event here: later stages never see it and push_input() reports it
    // handled.
    return e.is_action("consume");
  });
  vp.add_unhandled_input_handler([&](const InputEvent& e) {
    seen.push_back("unhandled:" + e.action);
    return e.is_action(kActionCancel);
  });
  EXPECT_TRUE(vp.push_input(InputEvent::action_event(kActionCancel)));
  EXPECT_TRUE(vp.push_input(InputEvent::action_event("consume")));
  EXPECT_FALSE(vp.push_input(InputEvent::action_event("other")));
  // Cancel passes the prepass and is taken by the handler; "consume" stops at the prepass and so
  // leaves a single "pre"; "other" passes both and is refused, which makes push_input() return
  // false.
  std::vector<std::string> want = {"pre", "unhandled:ui_cancel", "pre", "pre", "unhandled:other"};
  EXPECT_EQ(seen, want);
}

TEST(ControlInputTest, ZIndexAndClippingDecideTheHit) {
  Viewport vp({200, 200});
  auto* low = vp.make_child<ColorRect>();
  low->set_rect({0, 0, 100, 100});
  low->set_z_index(5);
  auto* high = vp.make_child<ColorRect>();  // later in tree order, but lower z
  high->set_rect({0, 0, 100, 100});
  auto* clipper = vp.make_child<ColorRect>();
  clipper->set_rect({120, 120, 20, 20});
  clipper->set_clip_contents(true);
  auto* outside = clipper->make_child<ColorRect>();
  // Covers 150 to 190 each way in the viewport, while its parent ends at 140.
  outside->set_rect({30, 30, 40, 40});  // lies outside its clipping parent
  // A popup deep in another branch, on a higher canvas layer, wins over everything.
  auto* branch = vp.make_child<ColorRect>();
  branch->set_rect({0, 150, 10, 10});
  // Ignore keeps the branch itself from being hit but must not hide its children from the search.
  branch->set_mouse_filter(MouseFilter::Ignore);
  auto* popup = branch->make_child<ColorRect>();
  // Relative to the branch at (0, 150), this puts the popup at (60, 0) in the viewport, outside
  // its parent's 10 x 10 rect. The parent does not clip, so it can still be hit there.
  popup->set_rect({60, -150, 30, 30});
  popup->set_canvas_layer(3);
  vp.layout();
  EXPECT_EQ(vp.control_at({50, 50}), low);
  // Inside the child's rect but outside the clipper's, so the child is cut away and nothing else
  // lies beneath.
  EXPECT_EQ(vp.control_at({165, 165}), nullptr);
  EXPECT_EQ(vp.control_at({125, 125}), clipper);
  // low, with z index 5, covers this point too: the canvas layer is compared before the z index.
  EXPECT_EQ(vp.control_at({70, 10}), popup);
}

// Hiding a page reaches everything on it that was showing, and only that.
TEST(ControlInputTest, VisibilityChangesReachTheDescendantsThatFollowThem) {
  Viewport vp({400, 400});
  auto* page = vp.make_child<Control>("Page");
  auto* card = page->make_child<Control>("Card");
  auto* video = card->make_child<Control>("Video");
  auto* popup = page->make_child<Control>("Popup");
  // Hidden before the handlers are connected, so this change is not recorded.
  popup->hide();
  auto* inside_popup = popup->make_child<Control>("InsidePopup");
  std::vector<std::string> seen;
  for (Control* c : {page, card, video, popup, inside_popup})
    c->visibility_changed.connect(
        [&seen, c] { seen.push_back(c->name() + (c->is_visible_in_tree() ? "+" : "-")); });
  // The signals run from parent to child. The popup's branch was out of sight already, so nothing
  // changes for it and it stays silent.
  page->hide();
  EXPECT_EQ(seen, (std::vector<std::string>{"Page-", "Card-", "Video-"}));
  seen.clear();
  page->show();
  EXPECT_EQ(seen, (std::vector<std::string>{"Page+", "Card+", "Video+"}));
  seen.clear();
  popup->show();
  EXPECT_EQ(seen, (std::vector<std::string>{"Popup+", "InsidePopup+"}));
  seen.clear();
  page->show();  // no change, no signal
  EXPECT_TRUE(seen.empty());
}

TEST(ContainerTest, VBoxOfThreeSharesTheRoomByExpandAndRatio) {
  Viewport vp({300, 1000});
  auto* box = vp.make_child<VBoxContainer>();
  box->set_full_rect();
  box->set_separation(10);
  auto* fixed = box->make_child<ColorRect>();
  fixed->set_custom_minimum_size({0, 100});
  auto* one = box->make_child<ColorRect>();
  one->set_v_size_flags(SIZE_EXPAND_FILL);
  auto* three = box->make_child<ColorRect>();
  three->set_v_size_flags(SIZE_EXPAND_FILL);
  three->set_stretch_ratio(3);
  three->set_custom_minimum_size({120, 0});
  // Keeps the 120 minimum width instead of filling the row: x = (300 - 120) / 2 = 90.
  three->set_h_size_flags(SIZE_SHRINK_CENTER);
  vp.layout();
  // 1000 - 100 - 2 x 10 = 880 shared 1 : 3.
  EXPECT_EQ(fixed->rect(), (Rect2{0, 0, 300, 100}));
  // 880 / 4 = 220 for this one and 660 for the other. It starts at 100 + 10 = 110, and the next at
  // 110 + 220 + 10 = 340.
  EXPECT_EQ(one->rect(), (Rect2{0, 110, 300, 220}));
  EXPECT_EQ(three->rect(), (Rect2{90, 340, 120, 660}));
  // A share below a child's minimum gives it its minimum and the rest to the others.
  one->set_custom_minimum_size({0, 500});
  vp.layout();
  // Its share of 220 is under the new minimum of 500, so it takes 500 and leaves 880 - 500 = 380.
  EXPECT_EQ(one->size().y, 500.f);
  EXPECT_EQ(three->size().y, 380.f);
}

TEST(ContainerTest, HBoxAlignmentGridAndMargins) {
  Viewport vp({400, 400});
  auto* margin = vp.make_child<MarginContainer>();
  margin->set_full_rect();
  margin->set_margin_all(20);
  auto* row = margin->make_child<HBoxContainer>();
  row->set_alignment(BoxAlignment::Center);
  row->set_separation(0);
  for (int i = 0; i < 2; ++i) row->make_child<ColorRect>()->set_custom_minimum_size({50, 30});
  vp.layout();
  EXPECT_EQ(row->rect(), (Rect2{20, 20, 360, 360}));
  // The two children need 100 of the 360 width, so centring starts them at (360 - 100) / 2 = 130,
  // relative to the row. They fill its height although their minimum is 30.
  EXPECT_EQ(dynamic_cast<Control*>(row->get_child(0))->rect(), (Rect2{130, 0, 50, 360}));

  Viewport vp2({400, 400});
  auto* grid = vp2.make_child<GridContainer>();
  grid->set_columns(2);
  grid->set_h_separation(10);
  grid->set_v_separation(10);
  for (int i = 0; i < 3; ++i) grid->make_child<ColorRect>()->set_custom_minimum_size({40 + 10.f * i, 20});
  vp2.layout();
  // The minimum widths are 40, 50 and 60. The first column holds 40 and 60, so it is 60 wide: 60 +
  // 10 + 50 = 120. Two rows give 20 + 10 + 20 = 50.
  EXPECT_EQ(grid->size(), (Vec2{120, 50}));  // columns 60 and 50 wide
  EXPECT_EQ(dynamic_cast<Control*>(grid->get_child(2))->rect(), (Rect2{0, 30, 60, 20}));
}

TEST(ContainerTest, WrappedLabelGetsItsHeightInOneFrame) {
  Viewport vp({300, 800});
  auto* box = vp.make_child<VBoxContainer>();
  box->set_full_rect();
  // The single space is the natural break between two long words, which makes at least two lines.
  auto* label = box->make_child<Label>(std::string(60, 'a') + " " + std::string(60, 'b'));
  label->set_autowrap(true);
  auto* after = box->make_child<ColorRect>();
  after->set_custom_minimum_size({10, 10});
  vp.layout();
  EXPECT_GE(label->line_count(), 2);
  EXPECT_EQ(label->size().x, 300.f);
  // The label's height depends on the width the box gives it, so a single layout() must settle
  // both. With a height left over from before wrapping, the next child would overlap the text.
  EXPECT_GE(after->position().y, label->size().y);
  EXPECT_LT(label->size().y, 800.f);
}

TEST(ControlDrawTest, ButtonDrawsItsStyleAndTextInsideItsRect) {
  TV_REQUIRE_GL();
  Viewport vp({300, 200});
  auto* b = vp.make_child<Button>("确定");
  StyleBoxFlat box;
  box.bg_color = Color::hex(0xC83A2E);
  box.set_border_width_all(4);
  box.border_color = Color::hex(0x8E211C);
  box.set_corner_radius_all(12);
  b->set_style(ButtonState::Normal, box);
  b->set_font_color(ButtonState::Normal, Color::hex(0xFFFFFF));
  b->set_rect({50, 50, 200, 100});
  vp.layout();
  DrawList list;
  Canvas canvas(list);
  vp.draw_tree(canvas);
  Image img = test::gfx_env().render(list, {300, 200});
  ASSERT_FALSE(img.empty());
  // 10 pixels in from the left edge: past the 4 pixel border and short of the text. The next
  // sample, 1 pixel in and at mid-height, hits the border away from the rounded corners.
  EXPECT_TRUE(test::color_near(img.pixel(60, 100), Color::hex(0xC83A2E), 12))
      << test::describe(img.pixel(60, 100));
  EXPECT_TRUE(test::color_near(img.pixel(51, 100), Color::hex(0x8E211C), 24))
      << test::describe(img.pixel(51, 100));
  EXPECT_TRUE(test::color_near(img.pixel(20, 20), Color{0, 0, 0, 1}));
  // The text: light pixels, all inside the button's content area.
  int light = 0, x0 = 300, x1 = 0, y0 = 200, y1 = 0;
  // Fill and border both have green and blue far below 160, so this picks out the white text
  // alone.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      if (Pixel p = img.pixel(x, y); p.g > 160 && p.b > 160) {
        ++light;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  // Must come before the bounds are trusted: with no text found, x0 = 300 and x1 = 0 would pass
  // every check below, even the centring one, as their mean is 150.
  EXPECT_GT(light, 40);
  EXPECT_GE(x0, 70);
  EXPECT_LE(x1, 230);
  EXPECT_GE(y0, 60);
  EXPECT_LE(y1, 140);
  // Centred: about as far from the left edge as from the right.
  EXPECT_NEAR((x0 + x1) / 2.f, 150.f, 6.f);
}

TEST(LayoutRegistryTest, BuildsTheNamedTreeForAPathInEitherForm) {
  LayoutRegistry reg;
  EXPECT_TRUE(reg.add("res://ui/components/card.tscn", [] {
    auto root = std::make_unique<VBoxContainer>("Card");
    root->make_child<Label>("标题", "Title");
    return root;
  }));
  EXPECT_TRUE(reg.has("ui/components/card.tscn"));
  // Kept alive until the end, so the second tree built below cannot reuse its address and compare
  // equal by chance.
  auto tree = reg.instantiate("res://ui/components/card.tscn");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->name(), "Card");
  auto* title = tree->get_node_as<Label>("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "标题");
  // Each call builds a new tree.
  EXPECT_NE(reg.instantiate("ui/components/card.tscn").get(), tree.get());
  // An unknown path gives null, while an empty path or a null builder is already refused by add().
  EXPECT_EQ(reg.instantiate("res://ui/missing.tscn"), nullptr);
  EXPECT_FALSE(reg.add("", [] { return std::make_unique<Control>(); }));
  EXPECT_FALSE(reg.add("res://x.tscn", nullptr));
}

TEST(ControlInputTest, FreedControlsAreNeverCalledAgain) {
  Viewport vp({200, 200});
  auto* b = vp.make_child<Button>("x");
  b->set_rect({0, 0, 100, 100});
  vp.layout();
  vp.push_input(InputEvent::mouse_motion({50, 50}));  // hovered
  vp.push_input(InputEvent::touch({50, 50}, true));   // holds the finger
  // The button is now hovered, holds finger 0 and has the focus: three separate references the
  // viewport must drop when it goes.
  b->grab_focus();
  EXPECT_EQ(vp.hovered_control(), b);
  // remove_child() hands over ownership, so the reset frees the button and b dangles from then on.
  auto gone = vp.remove_child(b);
  gone.reset();
  EXPECT_EQ(vp.hovered_control(), nullptr);
  EXPECT_EQ(vp.focus_owner(), nullptr);
  EXPECT_EQ(vp.pointer_holder(0), nullptr);
  // The finger's release and the accept key have no holder or focus owner left to go to, so both
  // come back unhandled.
  EXPECT_FALSE(vp.push_input(InputEvent::touch({50, 50}, false)));
  EXPECT_FALSE(vp.push_input(InputEvent::key_event(13, true, kActionAccept)));
}

TEST(ControlInputTest, TooltipShowsAfterTheMouseRestsAndHidesOnLeave) {
  Viewport vp({400, 400});
  auto* b = vp.make_child<Button>("帮助");
  b->set_rect({10, 10, 100, 60});
  b->set_tooltip_text("查看说明");
  vp.layout();
  vp.push_input(InputEvent::mouse_motion({40, 40}));
  vp.process_tooltip(0.3);
  EXPECT_EQ(vp.tooltip_showing(), "");
  // The waits add up: 0.3 was too short, 0.3 + 0.4 = 0.7 is enough.
  vp.process_tooltip(0.4);
  EXPECT_EQ(vp.tooltip_showing(), "查看说明");
  vp.push_input(InputEvent::mouse_motion({300, 300}));  // left the button
  // Gone with the motion itself, with no process_tooltip() call between.
  EXPECT_EQ(vp.tooltip_showing(), "");
  vp.process_tooltip(1.0);
  EXPECT_EQ(vp.tooltip_showing(), "");
  // Touch never hovers, so never shows tooltips.
  vp.push_input(InputEvent::touch({40, 40}, true));
  vp.process_tooltip(1.0);
  EXPECT_EQ(vp.tooltip_showing(), "");
}

TEST(ControlTreeTest, TheParentAsAControlFollowsEveryMove) {
  // The parent is looked up once and kept: it must follow a move to another
  // control, to a plain node, out of every parent, and a parent freed while
  // the control lives on elsewhere.
  auto top = std::make_unique<Control>("Top");
  auto* a = top->make_child<Control>("A");
  auto* plain = top->add_child(std::make_unique<tv::Node>("Plain"));
  auto* label = a->make_child<Label>("字");
  EXPECT_EQ(label->parent_control(), a);

  // The label stays valid while detached because moved owns it.
  std::unique_ptr<tv::Node> moved = a->remove_child(label);
  ASSERT_TRUE(moved);
  EXPECT_EQ(label->parent_control(), nullptr) << "no parent";
  plain->add_child_node(std::move(moved));
  EXPECT_EQ(label->parent_control(), nullptr) << "a plain node is no control";

  moved = plain->remove_child(label);
  auto other = std::make_unique<Control>("Other");
  other->add_child_node(std::move(moved));
  EXPECT_EQ(label->parent_control(), other.get());
  EXPECT_EQ(a->parent_control(), top.get());

  // The old parent freed, a new node may take its place in memory: the
  // control under a node made after it finds that node, not the old one.
  for (int i = 0; i < 8; ++i) {
    // Taken out before its parent is freed, or it would be destroyed along with it.
    moved = label->get_parent()->remove_child(label);
    other.reset();
    // Even rounds pass through a plain node and look the parent up there; odd rounds go straight
    // to a new control, which may get the freed one's address.
    if (i % 2 == 0) {
      auto node = std::make_unique<tv::Node>("N");
      node->add_child_node(std::move(moved));
      EXPECT_EQ(label->parent_control(), nullptr);
      other = std::make_unique<Control>("Next");
      other->add_child_node(node->remove_child(label));
    } else {
      other = std::make_unique<Control>("Next");
      other->add_child_node(std::move(moved));
    }
    EXPECT_EQ(label->parent_control(), other.get());
  }
}

}  // namespace
}  // namespace tv::gfx
