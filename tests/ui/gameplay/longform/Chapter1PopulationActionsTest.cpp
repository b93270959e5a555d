/*
 * Runs the three population commands (train a craftsman, appoint a steward, recruit a worker)
 * through the longform system and checks the capacity figure behind recruiting. A case takes a
 * fresh copy of one estate, changes only the fields it is about, and compares the JSON that
 * preview and settle return. The effects are not applied to the state, so the expected numbers are
 * worked out from the estate's starting values. Most figures in the effects are new totals, while
 * resource_change holds a difference.
 */
#include "ui/gameplay/longform/Chapter1PopulationActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/longform/Chapter1LongformSystem.h"

namespace tv {
namespace {

// The text must be valid JSON, because the parse result is dereferenced without a check.
Value J(const char* text) { return *parse_json(text); }

struct Economy {
  // The empty item and member lists leave the commands with nothing to draw on except the state
  // passed in, so one instance can serve many rows.
  Chapter1LongformSystem longform{J(R"({"enabled": true})"), J(R"({"items": []})"), J(R"({"members": []})")};
};

// The starting values satisfy the conditions of all three commands: 1000 wen, two workers, no
// craftsman or steward, a level 1 workshop and counting house, attitude 20. A row can then break
// one condition and know what caused the refusal. Changing a number here shifts the expected
// totals in the tests below.
Value estate() {
  return J(R"({"calendar_clock": {"absolute_day": 20, "shichen": 3}, "village_attitude": 20, "labor": 5,
    "market": {"silver_wen": 1000, "counting_house_level": 1}, "workshop": {"level": 1},
    "population": {"family": 3, "workers": 2, "craftsmen": 0, "stewards": 0, "sick": 1},
    "threat": {"public_unrest": 3, "official_attention": 1},
    "economy": {"daily_labor_income": 10, "daily_food_need": 2.7, "daily_water_need": 3},
    "chapter1_phase": {"route_scores": {"people_leader": 1}}, "story_flags": {}})");
}

Value command(const std::string& type) { return Value{{"type", type}}; }

// The rows agree with 8 places, plus 4 for a house level and 6 for a shed level. A house that is
// not listed counts as level 1, so {} gives 12 while an explicit 0 gives 8. One shed and a level 2
// house give 8 + 6 + 8 = 22.
TEST(Chapter1PopulationActionsTest, CapacityComesFromShedsAndHouses) {
  struct Row {
    const char* buildings;
    int64_t capacity;
  };
  const std::vector<Row> rows = {{"{}", 12},
                                 {R"({"house": 0})", 8},
                                 {R"({"worker_shed": 1, "house": 2})", 22},
                                 {R"({"worker_shed": 2})", 24}};
  for (const Row& row : rows) {
    Value state = estate();
    // The estate has no manor, so this assignment creates it along with the building levels.
    state["manor"]["building_levels"] = J(row.buildings);
    EXPECT_EQ(Chapter1PopulationActions::population_capacity(state), row.capacity) << row.buildings;
  }
}

TEST(Chapter1PopulationActionsTest, PreconditionsDecidePreviewAndSettleAlike) {
  struct Row {
    const char* name;
    const char* type;
    const char* patch;
    const char* refusal;  // nullptr: succeeds
  };
  // Costs are tested one wen short: 79 for training and 199 for recruiting. For the capacity rows,
  // 3 family + 2 workers + 7 refugees fill the 12 places; with 6 refugees one place is free,
  // however many are sick. The row that is both full and poor fixes the order of the checks, since
  // the capacity refusal must win over the silver one.
  const std::vector<Row> rows = {
      {"train", "chapter1.train_craftsman", "{}", nullptr},
      {"train through the manor's workshop", "chapter1.train_craftsman",
       R"({"workshop": {"level": 0}, "manor": {"building_levels": {"workshop": 1}}})", nullptr},
      {"train through the old workshop level", "chapter1.train_craftsman",
       R"({"workshop": {"level": null, "workshop_level": 2}})", nullptr},
      {"train without a workshop", "chapter1.train_craftsman", R"({"workshop": {"level": 0}})", "工匠难成"},
      {"train with one worker", "chapter1.train_craftsman", R"({"population": {"workers": 1}})", "工匠难成"},
      {"train with a craftsman already", "chapter1.train_craftsman", R"({"population": {"craftsmen": 1}})",
       "工匠难成"},
      {"train with 79", "chapter1.train_craftsman", R"({"market": {"silver_wen": 79}})", "工匠难成"},
      {"appoint", "chapter1.appoint_steward", "{}", nullptr},
      {"appoint at attitude 9", "chapter1.appoint_steward",
       R"({"market": {"silver_wen": 120}, "village_attitude": 9})", "暂难任命"},
      {"appoint without a counting house", "chapter1.appoint_steward",
       R"({"market": {"counting_house_level": 0}})", "暂难任命"},
      {"appoint a second steward", "chapter1.appoint_steward", R"({"population": {"stewards": 1}})",
       "暂难任命"},
      {"recruit", "chapter1.recruit_worker", "{}", nullptr},
      {"recruit into a full estate", "chapter1.recruit_worker", R"({"population": {"refugees": 7}})",
       "安置位已满"},
      {"recruit full and poor", "chapter1.recruit_worker",
       R"({"population": {"refugees": 7}, "market": {"silver_wen": 0}})", "安置位已满"},
      {"recruit with 199", "chapter1.recruit_worker", R"({"market": {"silver_wen": 199}})", "银钱不够招人"},
      {"the sick leave a bed free", "chapter1.recruit_worker",
       R"({"population": {"refugees": 6, "sick": 5}})", nullptr},
  };
  Economy e;
  for (const Row& row : rows) {
    Value state = estate();
    // A merge patch changes only the nested keys it names and removes a key given as null. That is
    // how the old workshop level row drops level and leaves workshop_level alone to be read.
    state.merge_patch(J(row.patch));
    Value rolls = Value::array();
    const Value preview = e.longform.preview(state, command(row.type));
    const Value out = e.longform.settle(state, command(row.type), rolls);
    // The preview and the settlement must give the same verdict, or the player would see a button
    // that then refuses, or a greyed one that would have worked.
    EXPECT_EQ(get_bool(preview, "available"), row.refusal == nullptr) << row.name;
    EXPECT_EQ(get_bool(out["result"], "success"), row.refusal == nullptr) << row.name;
    if (row.refusal != nullptr) {
      EXPECT_EQ(out["result"]["title"], row.refusal) << row.name;
      EXPECT_EQ(out["result"]["blocked"], true) << row.name;
      // A refusal carries no effects at all, so nothing is charged for it.
      EXPECT_EQ(out["effects"], Value::object()) << row.name;
    }
  }
  EXPECT_EQ(e.longform.preview(estate(), command("chapter1.recruit_worker"))["body"],
            "花200文请一名愿意做活的流民入庄，立刻补回4点可用劳力；此后每日口粮增加一人量。");
}

TEST(Chapter1PopulationActionsTest, TrainingHiresTheFirstUnknownCraftsman) {
  Economy e;
  Value rolls = Value::array();
  Value state = estate();
  // The second record has no state and still counts as unknown, so it is chosen ahead of the
  // third, which says so outright. The hired first record is passed over.
  state["workshop"]["craftsmen"] =
      J(R"([{"id": "a", "name": "老铁", "state": "hired"}, {"id": "b", "name": "周木匠"},
                                         {"id": "c", "name": "钱三", "state": "unknown"}])");
  const Value out = e.longform.settle(state, command("chapter1.train_craftsman"), rolls);
  const Value& effects = out["effects"];
  EXPECT_EQ(effects["workshop_change"]["craftsmen"][1],
            J(R"({"id": "b", "name": "周木匠", "state": "hired"})"));
  EXPECT_EQ(effects["workshop_change"]["craftsmen"][2]["state"], "unknown");
  EXPECT_EQ(out["result"]["body"],
            "你拿出银钱和时间，请周木匠带着一名肯学手艺的壮劳力进工坊。往后炉前终于有人主事，庄上也不只靠蛮力"
            "吃饭。");
  EXPECT_EQ(out["result"]["emphasis"], J(R"(["周木匠", "炉前主事"])"));
  EXPECT_EQ(effects["narration"], out["result"]);
  // From the estate's values: workers 2 to 1, craftsmen 0 to 1, income 10 to 12, unrest 3 to 2,
  // and people_leader 1 to 3. The silver, 1000 less 80, travels separately in market_change.
  const Value& change = effects["chapter1_longform_change"];
  EXPECT_EQ(change["population"]["workers"], 1);
  EXPECT_EQ(change["population"]["craftsmen"], 1);
  EXPECT_EQ(change["economy"]["daily_labor_income"], 12);
  EXPECT_EQ(change["threat"]["public_unrest"], 2);
  EXPECT_EQ(change["chapter1_phase"]["route_scores"], J(R"({"people_leader": 3, "food_guardian": 1})"));
  EXPECT_EQ(effects["market_change"]["silver_wen"], 920);

  // Everyone already hired: a new hand with no record to change.
  state["workshop"]["craftsmen"] = J(R"([{"name": "老铁", "state": "hired"}])");
  const Value fresh = e.longform.settle(state, command("chapter1.train_craftsman"), rolls);
  EXPECT_EQ(fresh["result"]["emphasis"][0], "庄上新匠");
  EXPECT_FALSE(fresh["effects"].contains("workshop_change"));
}

TEST(Chapter1PopulationActionsTest, StewardAndWorkerEffects) {
  Economy e;
  Value rolls = Value::array();
  const Value steward = e.longform.settle(estate(), command("chapter1.appoint_steward"), rolls);
  const Value& change = steward["effects"]["chapter1_longform_change"];
  EXPECT_EQ(change["population"]["stewards"], 1);
  EXPECT_EQ(change["economy"]["daily_labor_income"], 11);
  // Unrest goes from 3 to 0 and attention from 1 to 0. The fee is 120 wen, which leaves 880.
  EXPECT_EQ(change["threat"], J(R"({"public_unrest": 0, "official_attention": 0})"));
  EXPECT_EQ(change["chapter1_phase"]["route_scores"], J(R"({"people_leader": 3, "market_operator": 1})"));
  EXPECT_EQ(steward["effects"]["market_change"]["silver_wen"], 880);
  EXPECT_EQ(steward["result"]["title"], "账房里添了管事");

  const Value worker = e.longform.settle(estate(), command("chapter1.recruit_worker"), rolls);
  const Value& effects = worker["effects"];
  EXPECT_EQ(effects["market_change"]["silver_wen"], 800);
  // Labor is given as a change, 4 on top of the 5 in the estate, while the workers count beside it
  // is the new total of 3.
  EXPECT_EQ(effects["resource_change"], J(R"({"labor": 4})"));
  EXPECT_EQ(effects["chapter1_longform_change"]["population"]["workers"], 3);
  EXPECT_EQ(effects["chapter1_longform_change"]["economy"]["daily_labor_income"], 14);
  // Workers eat from the estate, not the household: the needs keep their values.
  EXPECT_EQ(effects["chapter1_longform_change"]["economy"]["daily_food_need"], 2.7);
  EXPECT_EQ(effects["chapter1_longform_change"]["economy"]["daily_water_need"], 3);
  // Recruiting must leave these blocks out entirely, because it moves neither threat nor route
  // scores and has no story text to show.
  EXPECT_FALSE(effects["chapter1_longform_change"].contains("threat"));
  EXPECT_FALSE(effects["chapter1_longform_change"].contains("chapter1_phase"));
  EXPECT_FALSE(effects.contains("narration"));
  EXPECT_EQ(worker["result"]["emphasis"], J(R"(["200文", "4点可用劳力"])"));
}

}  // namespace
}  // namespace tv
