#include <gtest/gtest.h>

#include "engine/core/SceneTree.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/feedback/GlobalToastLayer.h"

namespace tv::ui {
namespace {

class GlobalToastLayerTest : public ::testing::Test {
 protected:
  void TearDown() override { gfx::Tween::kill_all(); }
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
  layer->show_titled_message("  ", " 丙 ", "odd");
  EXPECT_EQ(layer->queue().back().title, "烬原提示");
  EXPECT_EQ(layer->queue().back().body, "丙");
  EXPECT_EQ(GlobalToastLayer::title_color("odd"), gfx::Color::hex(0xD7B06E));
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
  run(0.12);
  EXPECT_EQ(layer->current().body, "乙");
}

TEST(GlobalToastLayoutTest, PanelHeightFollowsTheBodyLength) {
  struct Row {
    int chars;
    float height;
  } rows[] = {{1, 176}, {44, 176}, {45, 202}, {66, 202}, {67, 240}, {400, 240}};
  for (const Row& r : rows) {
    std::string body;
    for (int i = 0; i < r.chars; ++i) body += "粮";
    EXPECT_EQ(GlobalToastLayer::panel_height(body, 1080), r.height) << r.chars;
  }
}

TEST(GlobalToastLookupTest, FoundByNameAndClass) {
  SceneTree tree;
  auto* decoy = tree.root()->add_child(std::make_unique<gfx::Control>("GlobalToastLayer"));
  (void)decoy;
  auto* holder = tree.root()->add_child(std::make_unique<gfx::Control>("Holder"));
  auto* real = holder->add_child(std::make_unique<GlobalToastLayer>());
  EXPECT_EQ(GlobalToastLayer::find_in_tree(tree.root()), real);
}

}  // namespace
}  // namespace tv::ui
