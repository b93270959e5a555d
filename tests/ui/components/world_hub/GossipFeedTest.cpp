// The gossip feed: its title, one row per entry, every row replaced on a new
// setup, and a setup made before the feed is in the tree.

#include <gmock/gmock.h>

#include "ui/components/world_hub/GossipFeed.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

TEST(GossipFeedTest, ListsTheEntriesAndReplacesThemOnEachSetup) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto feed = std::make_unique<GossipFeed>();
  feed->setup(
      Value{{"entries", Value::array({Value{{"speaker", "王老汉"}, {"content", "沈家灶口冒烟了。"}},
                                      Value{{"speaker", "李婶"}, {"content", "丫丫的脸色好些。"}}})}});
  GossipFeed* shown = h.mount(std::move(feed));
  shown->set_anchors_preset(gfx::LayoutPreset::TopWide);
  h.frames(2);
  EXPECT_TRUE(h.find_text("村里闲话"));
  EXPECT_TRUE(h.find_text("沈家灶口冒烟了。"));
  EXPECT_TRUE(h.find_text("丫丫的脸色好些。"));
  shown->setup(Value{{"title", "茶馆闲谈"}, {"entries", Value::array({Value{{"content", "粮价又涨了。"}}})}});
  h.frames(2);
  EXPECT_TRUE(h.find_text("茶馆闲谈"));
  EXPECT_TRUE(h.find_text("粮价又涨了。"));
  EXPECT_FALSE(h.find_text("沈家灶口冒烟了。"));
  shown->setup(Value::object());
  h.frames(2);
  EXPECT_TRUE(h.find_text("村里闲话"));
  EXPECT_FALSE(h.find_text("粮价又涨了。"));
}

}  // namespace
}  // namespace tv::ui::test
