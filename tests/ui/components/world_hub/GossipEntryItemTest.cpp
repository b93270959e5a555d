// A row of village talk: the attitude mark, the market badge, and the
// portrait's fallbacks (no picture is packaged here, so the speaker's drawn
// bust and the sentiment word are what a player sees).

#include <gmock/gmock.h>

#include <set>
#include <string>

#include "engine/gfx/Label.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/world_hub/GossipEntryItem.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

// Checks the lookup rules of GossipEntryItem directly, then mounts rows of talk to see what those
// rules put on the screen. The static functions turn a sentiment, an impact or a speaker into a
// word, badge or picture path, with a fallback for values they don't know. The mounted test reads
// the mark's text and colour, and gathers the key of each speaker's drawn bust to compare them at
// the end.
TEST(GossipEntryItemRules, MarksBadgesAndPortraits) {
  EXPECT_EQ(GossipEntryItem::sentiment("fear").seal, "");
  EXPECT_EQ(GossipEntryItem::sentiment("fear").word, "畏惧");
  EXPECT_EQ(GossipEntryItem::sentiment("whatever").word, "闲话");
  EXPECT_EQ(GossipEntryItem::impact("flat").text, " 影响: 平 ");
  EXPECT_EQ(GossipEntryItem::impact("fall").text, " 影响: 跌 ");
  EXPECT_EQ(GossipEntryItem::impact("fall").tint, gfx::Color::hex(0x5E7C52));
  EXPECT_EQ(GossipEntryItem::portrait_for("不认识的人"),
            "assets/images/transparent/00_npc/body/OldMan2_Half.png");
  EXPECT_EQ(GossipEntryItem::portrait_for("vuz"), "assets/images/transparent/00_npc/body/GuQingYi_Half.png");
  EXPECT_EQ(GossipEntryItem::portrait_for("系统"), "assets/images/transparent/27_system/xinhuo_049.png");
}

TEST(GossipEntryItemTest, ShowsTheWordOrTheBadgeAndTheSpeakersBust) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  struct Row {
    const char* name;
    Value data;
    const char* mark;
    gfx::Color colour;
  };
  // A missing sentiment and an unknown one differ: the first reads 怀疑, the second 闲话. An impact
  // wins over a sentiment, so the flat row shows its badge although it also carries "worship".
  const Row rows[] = {
      {"no sentiment is doubt",
       {{"speaker", "王老汉"}, {"content", "沈家还撑着。"}},
       "怀疑",
       UIStyle::COLOR_INK},
      {"fear", {{"speaker", "李婶"}, {"sentiment", "fear"}}, "畏惧", UIStyle::COLOR_FAMINE_RED},
      {"unknown sentiment", {{"speaker", "李婶"}, {"sentiment", "grumble"}}, "闲话", UIStyle::COLOR_INK},
      {"market talk, flat",
       {{"speaker", "粮贩"}, {"impact", "flat"}, {"sentiment", "worship"}},
       " 影响: 平 ",
       UIStyle::COLOR_INK},
      {"market talk, fall", {{"speaker", "粮贩"}, {"impact", "fall"}}, " 影响: 跌 ", gfx::Color{1, 1, 1, 1}},
  };
  // Outlives the loop on purpose, because the busts can only be compared once all rows have been
  // shown.
  std::set<std::string> busts;
  for (const Row& row : rows) {
    auto* item = h.mount(std::make_unique<GossipEntryItem>());
    item->set_anchors_preset(gfx::LayoutPreset::TopWide);
    item->setup(row.data);
    h.frames(2);
    auto* mark = dynamic_cast<gfx::Label*>(h.find_text(row.mark));
    ASSERT_NE(mark, nullptr) << row.name;
    EXPECT_EQ(mark->color(), row.colour) << row.name;
    // No portrait packaged: the speaker's bust, one of their own, not the avatar character.
    EXPECT_FALSE(h.find_text("民")) << row.name;
    const auto* bust = dynamic_cast<StandInIcon*>(item->find_child("AvatarDrawing"));
    ASSERT_NE(bust, nullptr) << row.name;
    // Finding the drawing by name is not enough, as it could exist and be hidden.
    EXPECT_TRUE(h.is_seen(bust)) << row.name;
    busts.insert(bust->key());
    // Removed before the next row, since two rows share 李婶 and two share 粮贩, and find_text
    // searches the whole screen.
    item->queue_free();
    h.frames(1);
  }
  // Five rows but three speakers. Four keys would mean one speaker changed looks between rows, two
  // would mean different speakers share a bust.
  EXPECT_EQ(busts.size(), 3u) << "王老汉, 李婶 and the grain dealer each look their own";
}

}  // namespace
}  // namespace tv::ui::test
