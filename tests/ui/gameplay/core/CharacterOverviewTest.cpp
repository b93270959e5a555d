// The character page: defaults of a fresh state, affections, the food
// security text and the manor's standing.

#include "ui/gameplay/core/CharacterOverview.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using C = CharacterOverview;

// The rows sit on the limits. Hunger 15 starves even with 3.0 grain, while hunger of exactly 20 no
// longer does. Grain 1.9 is still tight and 2.0 is already surplus.
TEST(CharacterOverviewTest, FoodSecurityText) {
  struct Row {
    double grain;
    int64_t hunger;
    const char* text;
  };
  for (const Row& r : std::vector<Row>{{3.0, 15, C::FOOD_TEXT_STARVING},  // hunger below 20 wins over grain
                                       {0.5, 50, C::FOOD_TEXT_STARVING},
                                       {1.9, 50, C::FOOD_TEXT_TIGHT},
                                       {2.0, 20, C::FOOD_TEXT_SURPLUS}}) {
    SCOPED_TRACE(r.grain);
    EXPECT_EQ(C::food_security_text(r.grain, r.hunger), r.text);
  }
}

// An empty snapshot and an empty reputation must still give a full page. The relationships are
// checked by position, so their order is part of what is tested.
TEST(CharacterOverviewTest, FreshStateGivesTheDefaults) {
  const Value o = C::build(Value::object(), Value::object());
  std::vector<int64_t> affections;
  for (const Value& r : o["relationships"]) affections.push_back(r["affection"].get<int64_t>());
  EXPECT_EQ(affections, (std::vector<int64_t>{5, -10, -30, -20, -35}));
  EXPECT_EQ(o["relationships"][1]["hunger"], 0);
  EXPECT_FALSE(has(o["relationships"][0], "hunger"));
  EXPECT_EQ(o["household"]["qingyi_relation"], 5);
  // Hunger reads as 0 in an empty state, which is below 20, so the starving text is due whatever
  // the grain.
  EXPECT_EQ(o["household"]["food_security"], C::FOOD_TEXT_STARVING);
  EXPECT_EQ(
      o["manor"],
      Value({{"rank", "破屋小院"}, {"defense_state", "篱墙未成"}, {"farmland_mu", 0}, {"labor_count", 0}}));
  EXPECT_EQ(o["player"]["prestige_stage"], "败家子");
  EXPECT_EQ(o["player"]["portrait_path"], "res://assets/images/transparent/00_npc/3d/ShenLin_Half.png");
  // The check of index 3 below needs four entries, so a shorter list stops the test first.
  ASSERT_EQ(o["actions"].size(), 4u);
  EXPECT_EQ(o["actions"][3]["target_route"], "tea_house");
}

// The snapshot is partial on purpose: what it names replaces the default, and what it leaves out
// keeps it. Shen_yaya has no affection here and stays at -10, and the manor keeps its default
// defense_state.
TEST(CharacterOverviewTest, SnapshotAndReputationFillTheCard) {
  const Value snap = Value{{"energy", 28},
                           {"grain_sheng", 1.2},
                           {"child_hunger", 45},
                           {"npc_affections", {{"vuz", 12}, {"赵管家", -5}}},
                           {"manor", {{"rank", "半亩小庄"}, {"farmland_mu", 3.0}, {"labor_count", 2}}}};
  const Value rep = Value{{"prestige", 18}, {"stage", "落魄人家"}};
  const Value o = C::build(snap, rep);
  EXPECT_EQ(o["player"]["energy"], 28);
  EXPECT_EQ(o["player"]["prestige"], 18);
  EXPECT_EQ(o["player"]["prestige_stage"], "落魄人家");
  EXPECT_EQ(o["household"]["food_security"], C::FOOD_TEXT_TIGHT);
  // The one "vuz" entry feeds this field as well as the affection of the first household member.
  EXPECT_EQ(o["household"]["qingyi_relation"], 12);
  const Value& members = o["household"]["members"];
  EXPECT_EQ(members[0]["id"], "gu_qingyi");
  EXPECT_EQ(members[0]["affection"], 12);
  EXPECT_EQ(members[1]["id"], "shen_yaya");
  EXPECT_EQ(members[1]["affection"], -10);
  EXPECT_EQ(members[1]["hunger"], 45);
  // Index 4 is the entry that defaults to -35; the snapshot's 赵管家 value replaces it.
  EXPECT_EQ(o["relationships"][4]["affection"], -5);
  EXPECT_EQ(o["manor"]["rank"], "半亩小庄");
  EXPECT_EQ(o["manor"]["defense_state"], "篱墙未成");
  EXPECT_EQ(o["manor"]["farmland_mu"], 3);
  // The snapshot holds 3.0, and the page must turn it into an integer; the equality above does not
  // prove the kind.
  EXPECT_TRUE(o["manor"]["farmland_mu"].is_number_integer());
}

}  // namespace
}  // namespace tv
