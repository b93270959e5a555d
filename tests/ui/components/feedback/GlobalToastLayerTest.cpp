/*
 * Checks the toast layer's queue rules, display time, panel height, lookup in a tree and drawn
 * result. The queue and timing tests need no window: they step the global tweens by hand and read
 * the layer's current toast and queue. The height and lookup tests call static functions of the
 * layer. The last two tests render through a ScreenHarness and are skipped where no offscreen
 * window can be had.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneTree.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/feedback/GlobalToastLayer.h"

#include "engine/core/Files.h"
#include "engine/gfx/TextFinder.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/settings/FontScaleServiceNode.h"

namespace tv::ui {
namespace {

class GlobalToastLayerTest : public ::testing::Test {
 protected:
  // Tweens are global, not part of the tree. Killing them here, before the members are destroyed,
  // keeps them from touching a dead layer or running on into the next test.
  void TearDown() override { gfx::Tween::kill_all(); }
  // Advances tweens in steps of 0.02 s, so 0.12 s takes six steps. The 1e-9 keeps rounding in the
  // running sum from adding a seventh.
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.02) gfx::Tween::process_all(0.02);
  }
  std::vector<std::string> shown() {
    std::vector<std::string> bodies;
    if (!layer->current().key.empty()) bodies.push_back(layer->current().body);
    for (const auto& e : layer->queue()) bodies.push_back(e.body);
    return bodies;
  }
  SceneTree tree;
  // Both pointers are set by default initialisers that run in declaration order, so tree has to
  // stay above vp, and vp above layer.
  gfx::Viewport* vp = tree.root()->add_child(std::make_unique<gfx::Viewport>());
  GlobalToastLayer* layer = vp->add_child(std::make_unique<GlobalToastLayer>());
};

TEST_F(GlobalToastLayerTest, QueueDropsBlanksAndRepeatsOfTheLastOrCurrent) {
  layer->show_message("   ");
  EXPECT_FALSE(layer->is_showing());
  layer->show_message("甲");
  layer->show_message("乙");
  layer->show_message("甲");             // equals the toast on screen
  layer->show_message("乙");             // equals the last queued
  layer->show_message("乙", "warning");  // another severity is another toast
  EXPECT_EQ(shown(), (std::vector<std::string>{"甲", "乙", "乙"}));
  // One call checks three fallbacks: a blank title gets the default heading, the body loses its
  // outer spaces, and an unknown severity is accepted and given a colour.
  layer->show_titled_message("  ", " 丙 ", "odd");
  EXPECT_EQ(layer->queue().back().title, "烬原提示");
  EXPECT_EQ(layer->queue().back().body, "丙");
  EXPECT_EQ(GlobalToastLayer::title_color("odd"), gfx::Color::hex(0xD7B06E));
  // Four toasts were accepted (甲, 乙, the warning 乙 and 丙) at 2.6 s each, which makes 10.4 s, plus
  // a little slack.
  run(2.6 * 4 + 0.1);
  EXPECT_FALSE(layer->is_showing());
  layer->show_message("甲");  // the queue ran dry: the same toast shows again
  EXPECT_TRUE(layer->is_showing());
}

TEST_F(GlobalToastLayerTest, ToastsLastTwoPointSixSecondsEachWithoutAGap) {
  layer->show_message("甲");
  layer->show_message("乙");
  run(2.5);
  EXPECT_EQ(layer->current().body, "甲");
  // Brings the total to 2.62 s, one step past the first toast's end, so even a short pause between
  // toasts would fail the next check.
  run(0.12);
  EXPECT_EQ(layer->current().body, "乙");
}

// The rows sit on both sides of each threshold: 44 and 45 characters, then 66 and 67. The 400 row
// shows that the height stops growing at 240.
TEST(GlobalToastLayoutTest, PanelHeightFollowsTheBodyLength) {
  struct Row {
    int chars;
    float height;
  } rows[] = {{1, 176}, {44, 176}, {45, 202}, {66, 202}, {67, 240}, {400, 240}};
  for (const Row& r : rows) {
    std::string body;
    // The character takes three bytes in UTF-8, so 44 of them are 132 bytes. A height worked out
    // from bytes would miss the thresholds.
    for (int i = 0; i < r.chars; ++i) body += "粮";
    EXPECT_EQ(GlobalToastLayer::panel_height(body, 1080), r.height) << r.chars;
  }
}

TEST(GlobalToastLookupTest, FoundByNameAndClass) {
  SceneTree tree;
  // A plain Control with the layer's name, added first so that a search by name alone would stop
  // at it. The real layer sits one level deeper, so the search also has to descend.
  auto* decoy = tree.root()->add_child(std::make_unique<gfx::Control>("GlobalToastLayer"));
  (void)decoy;
  auto* holder = tree.root()->add_child(std::make_unique<gfx::Control>("Holder"));
  auto* real = holder->add_child(std::make_unique<GlobalToastLayer>());
  EXPECT_EQ(GlobalToastLayer::find_in_tree(tree.root()), real);
}

TEST(GlobalToastLookupTest, APageUsesTheGamesLayerElseOneOfItsOwnMadeOnce) {
  // Alone, the page makes its own layer once and keeps showing toasts there.
  gfx::Control alone("Page");
  // Passed by reference: find_or_add stores the layer it makes here, and the second call finds it
  // again through this pointer instead of adding another child.
  GlobalToastLayer* own = nullptr;
  GlobalToastLayer* first = GlobalToastLayer::find_or_add(alone, own);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, own);
  EXPECT_EQ(GlobalToastLayer::find_or_add(alone, own), first);
  EXPECT_EQ(alone.get_child_count(), 1u);

  // In the game's tree, the page's toasts go to the game's layer and it makes none.
  SceneTree tree;
  auto* game = tree.root()->add_child(std::make_unique<GlobalToastLayer>());
  auto* page = tree.root()->add_child(std::make_unique<gfx::Control>("Page"));
  // Stays null because the game's layer was found, which tells the page that it has no layer of
  // its own.
  GlobalToastLayer* none = nullptr;
  EXPECT_EQ(GlobalToastLayer::find_or_add(*page, none), game);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(page->get_child_count(), 0u);
}

}  // namespace
}  // namespace tv::ui

namespace tv::ui {
namespace {

TEST(GlobalToastFitTest, ALongBodyStaysInsideItsFrame) {
  test::ScreenHarness h;
  if (!h.ok()) GTEST_SKIP() << "no offscreen window: " << h.why();
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  h.install_services();
  h.font_scale()->set_preset("large", false);  // the player's larger text: more lines than counted
  auto* layer = h.mount(std::make_unique<GlobalToastLayer>());
  const std::string body =
      "晾晒食材暂时办不成：鲜薯不能直接堆在仓角，先把晒棚搭起来再切片上架。 可去仓簿查看。";
  layer->show_titled_message("条件提醒", body, "warning");
  h.frames(3);
  auto* frame = dynamic_cast<gfx::Control*>(layer->find_child("GlobalToastFrame"));
  ASSERT_NE(frame, nullptr);
  const gfx::Rect2 box = frame->global_rect();
  // Without this flag the test would pass when the body text is not found at all, since the checks
  // in the loop would not run.
  bool seen = false;
  for (const gfx::SeenText& t : gfx::TextFinder::seen_texts(layer)) {
    if (t.text != body) continue;
    seen = true;
    // Guards the test's own premise: if the text wrapped to fewer lines, the fit checks below
    // would prove little.
    EXPECT_GT(t.rect.size.y, 100.f) << "the case needs a body of three lines";
    EXPECT_FALSE(t.cut_by_control) << "the whole body shows";
    // Half a pixel of tolerance allows for rounding in the layout.
    EXPECT_LE(t.rect.end().y, box.end().y + 0.5f) << "the words end inside the frame";
    EXPECT_GE(t.rect.pos.y, box.pos.y - 0.5f);
  }
  EXPECT_TRUE(seen);
}

// A toast at full strength hides the page beneath it: over a white page and
// over a black one its frame reads the same, so no words bleed through.
TEST(GlobalToastFitTest, ThePageBeneathDoesNotShowThroughAToast) {
  gfx::Pixel seen[2];
  const gfx::Color pages[2] = {{1, 1, 1, 1}, {0, 0, 0, 1}};
  for (int i = 0; i < 2; ++i) {
    // A new harness per round, so the second picture holds nothing of the first page or its toast.
    test::ScreenHarness h;
    if (!h.ok()) GTEST_SKIP() << "no offscreen window: " << h.why();
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    h.install_services();
    auto* page = h.mount(std::make_unique<gfx::ColorRect>(pages[i], "Page"));
    page->set_full_rect();
    auto* layer = h.mount(std::make_unique<GlobalToastLayer>());
    layer->show_titled_message("收获入账", "红薯入仓。", "reward");
    h.frames(30);  // past the fade-in
    auto* frame = dynamic_cast<gfx::Control*>(layer->find_child("GlobalToastFrame"));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->is_visible_in_tree());
    const gfx::Rect2 box = frame->global_rect();
    // Both rounds use the same screenshot name, so the pixel is taken within the round, before the
    // next one is shot.
    const auto img = gfx::Image::load(h.screenshot("toast_over_page"));
    ASSERT_TRUE(img.has_value());
    // Inside the rim, right of the words.
    const gfx::Vec2 at{box.end().x - 24, box.pos.y + box.size.y / 2};
    // Maps layout coordinates, 1080 by 1920, to the picture's real size: x = 540 in a picture 540
    // pixels wide becomes 270.
    seen[i] = img->pixel(int(at.x / 1080 * float(img->width())), int(at.y / 1920 * float(img->height())));
  }
  // Exact equality is intended: even a slightly translucent frame would come out lighter over
  // white than over black.
  EXPECT_TRUE(seen[0] == seen[1]) << "the page shows through: " << int(seen[0].r) << " against "
                                  << int(seen[1].r);
}

}  // namespace
}  // namespace tv::ui
