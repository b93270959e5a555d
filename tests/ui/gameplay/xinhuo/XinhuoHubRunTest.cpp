// The xinhuo module in a real chapter: the first meal wakes it through the
// command road (points, the bottle in the store, the owed cinematic), the
// bottle's drop is spent where the state shows it, the night condenses dew,
// and the day's exchange counter keeps its stock and purchases over a reload.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

class XinhuoHubRunTest : public ::testing::Test {
 protected:
  void SetUp() override { files::set_res_root(TOLVASH_TEST_RES_DIR); }

  const Value& xinhuo() const { return dict_ref(hub->state(), "xinhuo"); }
  int64_t held(const char* item) const { return get_int(dict_ref(hub->state(), "inventory"), item); }
  Value dispatch(Value command) { return hub->dispatch(command); }
  // The first meal is eaten: any successful command after it wakes the system.
  Value wake() {
    EXPECT_TRUE(
        hub->apply_effects(Value{{"set_flag", Value::array({"first_meal_done", "first_water_secured"})}}));
    return dispatch(Value{{"type", "xinhuo.mark_library_vo_played"}});
  }
  Value rare_materials() { return hub->snapshot()->at("xinhuo_overview").at("rare_materials"); }

  std::unique_ptr<GameDataCenter> hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
};

TEST_F(XinhuoHubRunTest, TheFirstMealWakesTheSystemThroughTheCommandRoad) {
  EXPECT_EQ(dispatch(Value{{"type", "xinhuo.redeem"}, {"item_id", "magnifying_glass"}})["title"], "薪火未醒");
  EXPECT_EQ(held("suihua_bottle"), 0);

  const Value result = wake();
  ASSERT_TRUE(get_bool(result, "success")) << result;
  ASSERT_EQ(array_ref(result, "xinhuo_milestones").size(), 1u) << result;
  EXPECT_EQ(result["xinhuo_milestones"][0]["title"], "薪火系统已激活");
  EXPECT_EQ(result["severity"], "critical");
  // The starter bottle came in through the inventory, so the result shows it.
  EXPECT_EQ(result["changes"]["inventory"]["suihua_bottle"]["delta"], 1) << result["changes"];
  EXPECT_EQ(held("suihua_bottle"), 1);
  EXPECT_EQ(xinhuo()["activated"], true);
  EXPECT_EQ(xinhuo()["points"], 1);
  EXPECT_EQ(xinhuo()["dew_current"], 1);
  EXPECT_EQ(xinhuo()["unlocked_batch"], 1);
  EXPECT_EQ(xinhuo()["pending_toasts"][0]["title"], "薪火系统已激活");
  const Value overview = hub->snapshot_for_screen("storage")->at("xinhuo_overview");
  EXPECT_EQ(overview["first_unlock_pending"], true);
  EXPECT_EQ(overview["paid_items"][0]["status_text"], "可兑换");

  // The cinematic is owed once.
  EXPECT_TRUE(get_bool(dispatch(Value{{"type", "xinhuo.acknowledge_first_unlock"}}), "success"));
  EXPECT_FALSE(get_bool(dispatch(Value{{"type", "xinhuo.acknowledge_first_unlock"}}), "success"));

  // A spent bottle is back after the next xinhuo change; one redeemed is stored.
  hub->apply_effects(Value{{"inventory_change", Value{{"suihua_bottle", -1}}}});
  const Value redeemed = dispatch(Value{{"type", "xinhuo.redeem"}, {"item_id", "magnifying_glass"}});
  ASSERT_TRUE(get_bool(redeemed, "success")) << redeemed;
  EXPECT_EQ(held("magnifying_glass"), 1);
  EXPECT_EQ(held("suihua_bottle"), 1);
  EXPECT_EQ(xinhuo()["points"], 0);
}

TEST_F(XinhuoHubRunTest, TheBottlesDropIsSpentWhereTheStateShowsIt) {
  wake();
  ASSERT_TRUE(get_bool(
      dispatch(Value{{"type", "xinhuo.claim_free_source"}, {"source_id", "free_sweet_potato_slips"}}),
      "success"));
  EXPECT_EQ(held("sweet_potato_slips"), 3);
  hub->apply_effects(Value{{"resource_set", Value{{"energy", 100}, {"labor", 100}}},
                           {"inventory_change", Value{{"dirty_water", 20}}}});
  ASSERT_TRUE(get_bool(dispatch(Value{{"type", "farm.select_plot"}, {"plot_id", 1}}), "success"));
  const Value till = dispatch(Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}});
  ASSERT_TRUE(get_bool(till, "success")) << till;
  const Value plant =
      dispatch(Value{{"type", "farm.plant_crop"}, {"crop_id", "sweet_potato"}, {"plot_id", 1}});
  ASSERT_TRUE(get_bool(plant, "success")) << plant;
  ASSERT_EQ(xinhuo()["dew_current"], 1);

  const Value dew = dispatch(Value{{"type", "farm.use_suihua_dew"}, {"plot_id", 1}});
  ASSERT_TRUE(get_bool(dew, "success")) << dew;
  EXPECT_EQ(dew["emphasis"][0], "岁华露 -1");
  EXPECT_EQ(xinhuo()["dew_current"], 0);
  EXPECT_EQ(hub->snapshot_for_screen("farm")->at("xinhuo_overview").at("dew_text"), "0/3 滴");
  EXPECT_EQ(dispatch(Value{{"type", "farm.use_suihua_dew"}, {"plot_id", 1}})["title"], "岁华露已用尽");

  // The night condenses the next drop.
  ASSERT_TRUE(hub->apply_effects(Value{{"day_advance", 1}}));
  EXPECT_EQ(xinhuo()["dew_current"], 1);
  EXPECT_EQ(xinhuo()["pending_toasts"][0]["title"], "岁华露凝成");
}

TEST_F(XinhuoHubRunTest, TheDaysExchangesKeepTheirStockOverAReload) {
  wake();
  hub->apply_effects(Value{{"xinhuo_change", Value{{"points", 6}}}});
  const Value stock = rare_materials()["materials"];
  ASSERT_EQ(stock.size(), 3u);
  const std::string first = stock[0]["item_id"].get<std::string>();

  auto reloaded = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  ASSERT_TRUE(get_bool(reloaded->load_save(hub->to_save()), "success"));
  hub = std::move(reloaded);
  EXPECT_EQ(rare_materials()["materials"], stock);
  const Value bought = dispatch(Value{{"type", "xinhuo.redeem_material"}, {"item_id", first}});
  ASSERT_TRUE(get_bool(bought, "success")) << bought;

  reloaded = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  ASSERT_TRUE(get_bool(reloaded->load_save(hub->to_save()), "success"));
  hub = std::move(reloaded);
  EXPECT_EQ(rare_materials()["materials"][0]["status_text"], "今日已兑");
  EXPECT_EQ(dispatch(Value{{"type", "xinhuo.redeem_material"}, {"item_id", first}})["title"], "今日已兑");

  // Silver has no limit; knowledge goes to the research ledger.
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(get_bool(dispatch(Value{{"type", "xinhuo.redeem_silver"}}), "success"));
  const int64_t knowledge = get_int(dict_ref(hub->state(), "tech_tree"), "knowledge_points");
  ASSERT_TRUE(get_bool(dispatch(Value{{"type", "xinhuo.redeem_knowledge"}}), "success"));
  EXPECT_EQ(get_int(dict_ref(hub->state(), "tech_tree"), "knowledge_points"), knowledge + 100);
}

TEST_F(XinhuoHubRunTest, ALoadedWakefulSaveGetsItsBottleBack) {
  wake();
  Value save = hub->to_save();
  save["state"]["inventory"].erase("suihua_bottle");
  auto loaded = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  ASSERT_TRUE(get_bool(loaded->load_save(save), "success"));
  EXPECT_EQ(get_int(dict_ref(loaded->state(), "inventory"), "suihua_bottle"), 1);
}

}  // namespace
}  // namespace tv
