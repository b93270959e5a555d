// A real chapter through the hub: the household researches farmyard manure,
// heaps its compost, and works the manure into a plot; then researches the
// compound fertiliser, has the workshop mix it and spreads it. Along the way
// the snapshot, a save and a restart with memory carry the tree.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

class TechHubRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    // The waking story read: the night's rest is open.
    hub->dispatch(Value{{"type", "mainline.consume_story"}});
  }

  std::unique_ptr<GameDataCenter> hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});

  Value run(const Value& command) { return hub->dispatch(command); }
  // The household is kept fed and watered, so the run lasts while the tree grows.
  Value rest() {
    hub->apply_effects(Value{{"inventory_change", Value{{"clean_water", 12}, {"sweet_potato", 6}}},
                             {"resource_change", Value{{"grain_sheng", 4}, {"household_satiety", 40}}}});
    return run(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  }
  int64_t held(const char* item) const { return get_int(dict_ref(hub->state(), "inventory"), item, 0); }
  const Value& tree() const { return dict_ref(hub->state(), "tech_tree"); }
  Value manure_tool() const { return Value{{"type", "farm.apply_tool"}, {"tool_id", "manure"}}; }
};

TEST_F(TechHubRunTest, ResearchedManureGoesOntoAPlot) {
  EXPECT_EQ(hub->preview(manure_tool())["title"], "还不会配农家肥");
  const Value started = run(Value{{"type", "tech.start_research"}, {"node_id", "farmyard_manure"}});
  ASSERT_TRUE(get_bool(started, "success")) << started;
  EXPECT_EQ(started["changes"]["tech"]["knowledge_points"]["delta"], -12);
  EXPECT_EQ(held("wood_ash"), 0);

  // A night's rest passes the four shichen; the landing is told after the command.
  const Value night = rest();
  ASSERT_TRUE(get_bool(night, "success")) << night;
  ASSERT_FALSE(array_ref(night, "pending_narrations").empty()) << night;
  EXPECT_EQ(night["pending_narrations"][0]["title"], "农家积肥落地");
  EXPECT_EQ(night["changes"]["tech"]["completed_nodes"], Value::array({"farmyard_manure"}));
  EXPECT_TRUE(get_bool(dict_ref(hub->state(), "unlocks"), "tech_farmyard_manure"));
  EXPECT_EQ(dict_ref(hub->state(), "farm")["yield_bonus"], 0.1);
  EXPECT_EQ(hub->preview(manure_tool())["title"], "农家肥不足");

  // The heap is built, fills overnight and is carried out to the field.
  ASSERT_TRUE(get_bool(run(Value{{"type", "resource.prepare_household_compost"}}), "success"));
  ASSERT_TRUE(get_bool(rest(), "success"));
  ASSERT_TRUE(
      get_bool(run(Value{{"type", "resource.collect"}, {"source_id", "household_manure"}}), "success"));
  const int64_t manure = held("manure");
  ASSERT_GE(manure, 2);
  ASSERT_TRUE(get_bool(run(Value{{"type", "farm.select_plot"}, {"plot_id", 1}}), "success"));
  const Value spread = run(manure_tool());
  ASSERT_TRUE(get_bool(spread, "success")) << spread;
  EXPECT_EQ(spread["title"], "农家肥入垄");
  EXPECT_EQ(held("manure"), manure - 2);

  // The snapshot's tree agrees, with where to find the materials of the next node.
  const auto snapshot = hub->snapshot_for_screen("tech");
  const Value& overview = snapshot->at("tech_overview");
  EXPECT_EQ(overview["completed_count"], 1);
  for (const Value& node : overview["nodes"]) {
    if (node["id"] == "farmyard_manure") {
      EXPECT_EQ(node["state"], "unlocked");
    }
    if (node["id"] != "simple_fertilizer") continue;
    EXPECT_EQ(node["state"], "available");
    ASSERT_FALSE(node["materials"].empty());
    EXPECT_TRUE(has(node["materials"][0], "sources")) << node["materials"][0];
  }
}

TEST_F(TechHubRunTest, TheWorkshopMixesTheCompoundFertiliser) {
  run(Value{{"type", "tech.start_research"}, {"node_id", "farmyard_manure"}});
  rest();
  // What the household gathered meanwhile, and a workshop raised to its first level.
  Value levels = get_dict(dict_ref(hub->state(), "manor"), "building_levels");
  levels["workshop"] = 1;
  ASSERT_TRUE(
      hub->apply_effects(Value{{"inventory_change", Value{{"wood_ash", 4}, {"bone_meal", 2}, {"manure", 2}}},
                               {"manor_change", Value{{"building_levels", levels}}}}));
  const Value mix = Value{{"type", "workshop.craft"}, {"recipe_id", "compound_fertilizer"}};
  EXPECT_EQ(hub->preview(mix)["body"], "对应科技还没有研究完成。");
  ASSERT_TRUE(
      get_bool(run(Value{{"type", "tech.start_research"}, {"node_id", "simple_fertilizer"}}), "success"));
  rest();
  ASSERT_EQ(tree()["completed_nodes"], Value::array({"farmyard_manure", "simple_fertilizer"}));
  const Value crafted = run(mix);
  ASSERT_TRUE(get_bool(crafted, "success")) << crafted;
  EXPECT_EQ(crafted["title"], "开始开炉");
  rest();  // nine shichen of work at the workshop's daily 120 minutes
  EXPECT_EQ(held("compound_fertilizer"), 2);
  EXPECT_EQ(dict_ref(dict_ref(hub->state(), "workshop"), "completed_recipe_counts")["compound_fertilizer"],
            1);
  ASSERT_TRUE(get_bool(run(Value{{"type", "farm.select_plot"}, {"plot_id", 1}}), "success"));
  const Value spread = run(Value{{"type", "farm.apply_tool"}, {"tool_id", "compound_fertilizer"}});
  EXPECT_TRUE(get_bool(spread, "success")) << spread;
  EXPECT_EQ(held("compound_fertilizer"), 1);
}

TEST_F(TechHubRunTest, ASaveAndARestartCarryTheTree) {
  run(Value{{"type", "tech.start_research"}, {"node_id", "farmyard_manure"}});
  rest();
  run(Value{{"type", "tech.start_research"}, {"node_id", "seed_selection"}});
  const Value saved = GameSaveCodec::to_save(*hub);
  auto other = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  ASSERT_TRUE(get_bool(other->load_save(saved), "success"));
  EXPECT_EQ(dict_ref(other->state(), "tech_tree"), tree());

  // Without the run lifecycle every unlock survives a restart, and the tree is rebuilt from them.
  Value state = hub->state();
  state["run_state"]["enabled"] = false;
  hub->replace_state(state);
  ASSERT_TRUE(hub->apply_effects(Value{{"rebirth_reset", Value::object()}}));
  EXPECT_EQ(tree()["completed_nodes"], Value::array({"farmyard_manure"}));
  EXPECT_EQ(tree()["current_research_id"], "");
  EXPECT_EQ(get_int(tree(), "knowledge_points"), 120 - 12);
}

}  // namespace
}  // namespace tv
