/*
 * Lays the gallery screen out in a 1080 x 1920 viewport and checks its rectangles, its answer to a
 * tap and its rendered pixels, then checks background picture loading on its own. The fixture
 * steps tweens and layout by hand, so only the pixel test asks for GL: it records the tree into a
 * DrawList and hands that to the shared test renderer. The preloader tests deliver results
 * themselves by polling, with short sleeps between polls and a cap on the number of tries.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <SDL.h>

#include "GfxTestSupport.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Gallery.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Particles.h"
#include "engine/gfx/ResourcePreloader.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"

namespace tv::gfx {
namespace {

// The gallery in a portrait viewport, laid out and animated for a few frames.
struct GalleryScene : testing::Test {
  Viewport vp{{1080, 1920}};
  Gallery* gallery = nullptr;
  void SetUp() override {
    gallery = vp.add_child(std::make_unique<Gallery>());
    gallery->start_animations();
    // Tweens step before layout, so each layout sees the values just animated, and the loop ends
    // on a layout so the rectangles the tests read are current.
    for (int i = 0; i < 3; ++i) {
      Tween::process_all(1.0 / 60);
      vp.layout();
    }
  }
  // Tweens are stepped and killed through static calls, so they outlive a fixture. gtest runs this
  // before the members are destroyed, so the gallery still exists when its animations stop.
  void TearDown() override { Tween::kill_all(); }
  DrawList draw() {
    DrawList list;
    Canvas canvas(list);
    vp.draw_tree(canvas);
    return list;
  }
};

// Depth first, parent before children. Returning false from visit skips everything below that
// control, and a child that is not a Control is skipped along with its own subtree.
void walk(Control* c, const std::function<bool(Control*)>& visit) {
  if (!visit(c)) return;
  for (Node* n : c->get_children())
    if (auto* k = dynamic_cast<Control*>(n)) walk(k, visit);
}

TEST_F(GalleryScene, LayoutStaysInsideTheScreen) {
  int checked = 0;
  walk(gallery, [&](Control* c) {
    if (!c->is_visible()) return false;
    Rect2 r = c->global_rect();
    EXPECT_GE(r.pos.x, -0.5f) << c->get_path();
    EXPECT_GE(r.pos.y, -0.5f) << c->get_path();
    EXPECT_LE(r.end().x, 1080.5f) << c->get_path();
    EXPECT_LE(r.end().y, 1920.5f) << c->get_path();
    ++checked;
    // Scrolled content and particles move inside their clipped boxes.
    return dynamic_cast<ScrollContainer*>(c) == nullptr && dynamic_cast<Particles*>(c) == nullptr;
  });
  // Guards against an empty pass: a hidden root would end the walk at once with nothing checked.
  EXPECT_GT(checked, 60);
  EXPECT_GE(gallery->paragraph()->line_count(), 2);
}

TEST_F(GalleryScene, TapOnTheButtonPressesItOnce) {
  Rect2 r = gallery->primary_button()->global_rect();
  Vec2 mid = r.pos + r.size * 0.5f;
  vp.push_input(InputEvent::touch(mid, true));
  vp.push_input(InputEvent::touch(mid, false));
  EXPECT_EQ(gallery->presses(), 1);
}

TEST_F(GalleryScene, RendersTextWithBoundedDrawCallsAndNoUploadsWhenUnchanged) {
  TV_REQUIRE_GL();
  auto& env = test::gfx_env();
  DrawList list = draw();
  // With the default view one design unit is one pixel here, so control rectangles can index the
  // image directly below.
  Image img = env.render(list, {1080, 1920});
  ASSERT_FALSE(img.empty());
  const int calls = env.renderer().draw_calls_last_frame();
  std::cout << "[GALLERY] draw calls per frame: " << calls << ", commands: " << list.commands.size()
            << ", vertices: " << list.vertices.size() << std::endl;
  EXPECT_GT(calls, 0);
  EXPECT_LE(calls, 40);  // about ten today: a batch per texture, blend or clip change
  test::dump(img, "gallery_test.png");

  // Glyphs of the paragraph: ink pixels on the card inside its rect.
  Rect2 para = gallery->paragraph()->global_rect();
  int ink = 0;
  for (int y = int(para.pos.y); y < int(para.end().y); ++y)
    for (int x = int(para.pos.x); x < int(para.end().x); ++x)
      if (Pixel p = img.pixel(x, y); p.r < 90 && p.g < 80) ++ink;
  EXPECT_GT(ink, 500);
  // Nothing of the paragraph is drawn right of its box (up to the card's edge).
  Rect2 right{para.end().x + 2, para.pos.y, 16, para.size.y};
  // The strip starts 2 units past the box and is 16 wide. Any glyph pixel there would be off the
  // card colour by more than 40 in some channel.
  EXPECT_EQ(test::count_differing(img, right, Color::hex(0xE6C994), 40), 0);

  // The same frame again: everything is already on the GPU.
  env.render(list, {1080, 1920});
  EXPECT_EQ(env.renderer().texture_uploads_last_frame(), 0);
}

TEST(ResourcePreloaderTest, LoadsInTheBackgroundAndReportsOnPoll) {
  Image img(8, 8);
  img.fill({200, 58, 46, 255});
  std::string good = std::string(TOLVASH_BINARY_DIR) + "/preload_test.png";
  ASSERT_TRUE(img.save_png(good));
  TextureCache cache;
  ResourcePreloader pre(cache);
  int all = 0;
  std::vector<std::pair<std::string, bool>> each;
  pre.loaded.connect([&](const std::string& p, bool ok) { each.emplace_back(p, ok); });
  pre.all_loaded.connect([&] { ++all; });
  // The good path is given twice but counts once, which is why the total is 2 and not 3.
  pre.add_all({good, "res://no/such/picture.png", good});
  EXPECT_EQ(pre.total(), 2);
  EXPECT_TRUE(each.empty());  // nothing arrives before a poll
  // At most 500 tries of 2 ms, so a load that never ends fails the assertion below after about a
  // second of sleeping instead of hanging.
  for (int i = 0; i < 500 && !pre.finished(); ++i) {
    pre.poll();
    if (!pre.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(pre.finished());
  EXPECT_EQ(all, 1);
  EXPECT_FLOAT_EQ(pre.progress(), 1.f);
  // A failed load still counts as done: progress reaches 1 and all_loaded fires once, with the bad
  // path listed here.
  EXPECT_EQ(pre.failed(), (std::vector<std::string>{"res://no/such/picture.png"}));
  EXPECT_TRUE(cache.is_cached(good));
  ASSERT_EQ(each.size(), 2u);
}

TEST(ResourcePreloaderTest, DroppedBeforeTheResultsArriveIsSafe) {
  TextureCache cache;
  {
    // The inner scope destroys the preloader while its request may still be pending. The cache
    // outlives it, so the polling below delivers results to a requester that is gone.
    ResourcePreloader pre(cache);
    pre.add("res://no/such/picture.png");
  }
  for (int i = 0; i < 500 && cache.pending() > 0; ++i) {
    cache.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(cache.pending(), 0);
}

}  // namespace
}  // namespace tv::gfx
