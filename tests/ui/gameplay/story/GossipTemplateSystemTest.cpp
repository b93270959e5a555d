/*
 * Checks how a templates record and a game state turn into the day's gossip entries, one per
 * speaker, each with a line, a time label and a sentiment. Tests build the system from templates,
 * hand it a state and read the entries by position. The attitude picks the tier list, and the day
 * plus the speaker's position picks the line within it. The packaged template file comes last, as
 * a check on real content.
 */
#include "ui/gameplay/story/GossipTemplateSystem.h"

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Text.h"

namespace {

using tv::GossipTemplateSystem;
using tv::Value;

// 王老汉 has no `support` list, 李婶 has an empty `doubt` list beside filled neutral lines, and 赵管家 has
// neither `doubt` nor `neutral`. The fallback checks below rest on exactly these gaps.
Value templates() {
  return Value::parse(R"({"npcs": {
    "王老汉": {"avatar_text": "王", "mock": ["m0", "m1"], "doubt": ["d0", "d1", "d2"], "neutral": ["n0"],
              "worship": ["w0"]},
    "李婶": {"neutral": ["ln0", "ln1"], "doubt": []},
    "赵管家": {"avatar": "res://zhao.png", "support": ["s0"]}}})");
}

Value state_on(int64_t day, int64_t attitude) {
  return Value{{"calendar_clock", Value{{"absolute_day", day}, {"shichen", 0}}},
               {"village_attitude", attitude}};
}

TEST(GossipTemplateSystemTest, DayOneHasTwoSpeakersAndDayTwoAddsTheSteward) {
  GossipTemplateSystem gossip(templates());
  const Value one = gossip.generate(state_on(1, 0));
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0]["speaker"], "王老汉");
  EXPECT_EQ(one[0]["time"], "1时前");
  EXPECT_EQ(one[0]["content"], "d1");  // doubt pool, (day 1 + 0) mod 3
  EXPECT_EQ(one[0]["avatar_text"], "王");
  // An empty tier list reads as the silent line; a missing avatar text is "民".
  EXPECT_EQ(one[1]["content"], GossipTemplateSystem::SILENT_LINE);
  EXPECT_EQ(one[1]["avatar_text"], "民");
  EXPECT_EQ(one[1]["time"], "2时前");

  const Value two = gossip.generate(state_on(2, 0));
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[0]["content"], "d2");  // the next day moves on one line
  EXPECT_EQ(two[2]["speaker"], "赵管家");
  EXPECT_EQ(two[2]["content"], GossipTemplateSystem::SILENT_LINE);  // no doubt or neutral list
  EXPECT_EQ(two[2]["avatar"], "res://zhao.png");
  EXPECT_EQ(two[2]["time"], "3时前");
}

TEST(GossipTemplateSystemTest, TiersAndSentiments) {
  struct Case {
    int64_t attitude;
    const char* tier;
    const char* sentiment;
  };
  // Values sit on both sides of three limits: -11 is mock and -10 doubt, 19 doubt and 20 neutral,
  // 79 support and 80 worship. The neutral tier reports the sentiment doubt.
  const Case cases[] = {{-11, "mock", "mock"},    {-10, "doubt", "doubt"},    {19, "doubt", "doubt"},
                        {20, "neutral", "doubt"}, {79, "support", "support"}, {80, "worship", "worship"}};
  GossipTemplateSystem gossip(templates());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attitude);
    EXPECT_EQ(GossipTemplateSystem::tier_for(c.attitude), c.tier);
    // Entry 0 is 王老汉. At 79 he has no `support` list, yet the sentiment is support: it follows the
    // tier, not the list that supplied the line.
    EXPECT_EQ(gossip.generate(state_on(1, c.attitude))[0]["sentiment"], c.sentiment);
  }
}

TEST(GossipTemplateSystemTest, OwnAffectionBeatsTheVillageAndAMissingTierFallsBackToNeutral) {
  GossipTemplateSystem gossip(templates());
  Value state = state_on(1, 0);
  state["npc_affections"] = Value{{"王老汉", 60}};  // support: he has no such list
  // The village's 0 alone would give d1 from his doubt list, so n0 shows that his own 60 was used.
  EXPECT_EQ(gossip.generate(state)[0]["content"], "n0");
  // Without any attitude the villagers start at -30 (mock).
  Value bare = Value{{"calendar_clock", Value{{"absolute_day", 1}, {"shichen", 0}}}};
  EXPECT_EQ(gossip.generate(bare)[0]["content"], "m1");
}

TEST(GossipTemplateSystemTest, PackagedTemplatesGiveChineseLinesAndNoTemplatesGiveNone) {
  const auto text = tv::files::read_text(std::string(TOLVASH_TEST_RES_DIR) +
                                         "/ui/gameplay/data/chapter1_gossip_templates.json");
  ASSERT_TRUE(text.has_value());
  GossipTemplateSystem packaged(tv::parse_json(*text).value());
  const Value lines = packaged.generate(state_on(3, 0));
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& entry : lines) EXPECT_TRUE(tv::contains_cjk(tv::get_string(entry, "content"))) << entry;

  GossipTemplateSystem empty(Value::object());
  EXPECT_TRUE(empty.generate(state_on(3, 0)).empty());
}

}  // namespace
