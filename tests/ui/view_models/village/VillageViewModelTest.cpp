// The village view: an empty village's defaults, the attitude and pressure
// steps as tables, the level texts of the place cards, and real chapter-1
// games — a house upgrade under way, and the well whose next level raises
// the water it gives.

#include "ui/view_models/village/VillageViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/village/VillageBuildViewModel.h"

namespace tv {
namespace {

using VM = VillageViewModel;

// Builds the village overview from hand-made snapshots with just a few keys, and from a real game
// after a command. The sparse snapshots show the defaults, since whatever a test leaves out is
// filled in by the view, and the tables then move one or two values at a time across their steps.
// The last test feeds the construction page's view instead, and uses its count_of to compare the
// texts of two levels as numbers.
std::unique_ptr<GameDataCenter> new_hub() {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  return GameDataCenter::new_chapter1();
}

// The reference points into the view, so the view has to stay alive while it is used. An id
// without a card gives a shared null value.
const Value& place(const Value& view, const char* id) {
  for (const Value& b : view["buildings"])
    if (b["id"] == id) return b;
  static const Value none;
  return none;
}

// An empty snapshot is not a village of zeros: it has 4 of 12 people, 3 of 4 labour and an
// attitude of -30. Food does start at nothing, hence the danger on the third chip and on the home
// card.
TEST(VillageViewModelTest, AnEmptyVillageReadsItsDefaults) {
  const Value view = VM::build_village_view(Value::object());
  const Value& chips = view["top"]["chips"];
  ASSERT_EQ(chips.size(), 4u);
  const struct {
    const char* value;
    const char* sub;
    const char* status;
  } expected[] = {{"4/12", "安定", "positive"},
                  {"3/4", "已分配0点｜空闲3点", "positive"},
                  {"0.0天", "粮水告急", "danger"},
                  {"-30", "怀恨", "danger"}};
  // SCOPED_TRACE adds the index to a failure, as the checks would otherwise look alike for all
  // four chips.
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chips[i]["value"], expected[i].value);
    EXPECT_EQ(chips[i]["sub"], expected[i].sub);
    EXPECT_EQ(chips[i]["status"], expected[i].status);
  }
  const struct {
    const char* id;
    const char* key;
    const char* label;
  } cards[] = {{"build_home", "danger", "家中告急"},        {"build_farm", "danger", "农田缺水"},
               {"build_workshop", "buildable", "工坊可建"}, {"build_defense", "buildable", "防线可建"},
               {"build_manor", "warning", "仓容待补"},      {"build_tea", "warning", "闲话未平"},
               {"build_tech", "warning", "待推演"}};
  for (const auto& c : cards) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(place(view, c.id)["status_key"], c.key);
    EXPECT_EQ(place(view, c.id)["status_label"], c.label);
  }
  EXPECT_EQ(view["buildings"].size(), 7u);
  EXPECT_EQ(view["construction"]["text"], "暂无在建项目");
  EXPECT_EQ(view["construction"]["recommendation"], "推荐建设：护院营房 (可守御村落降风险)");
  EXPECT_EQ(view["risk_summary"]["judgement"], "村庄整体稳定");
  EXPECT_EQ(view["risk_summary"]["attention"], "口粮负担 20% · 低");
  EXPECT_EQ(view["labor_allocation"]["recruit_preview"]["button_text"], "招募劳力 · 200文");
  EXPECT_EQ(view["asset_ledger"]["sections"][0]["entries"].size(), 5u);
  EXPECT_EQ(view["asset_ledger"]["sections"][0]["entries"][0]["amount_text"], "0亩");
  EXPECT_TRUE(view["active_objective"].empty());
}

// The home card takes its level from the house and the defence card from the barracks, even though
// the wall stands at 0. With a level above 0 the defence card also turns from buildable to normal.
TEST(VillageViewModelTest, LevelTextsReadAsALevelAfterThePrefix) {
  Value snapshot{{"manor", {{"building_levels", {{"house", 2}, {"wall", 0}, {"barracks", 3}}}}}};
  const Value view = VM::build_village_view(snapshot);
  EXPECT_EQ(place(view, "build_home")["level_text"], "民居 2级");
  EXPECT_EQ(place(view, "build_manor")["level_text"], "未建造");
  EXPECT_EQ(place(view, "build_defense")["level_text"], "营房 3级");
  EXPECT_EQ(place(view, "build_defense")["status_key"], "normal");
}

// The word and the colour of the attitude have steps of their own: -30 and -20 share a word, but
// the first is danger and the second a warning. The tea house counts as built from an attitude of
// 1, not at 0.
TEST(VillageViewModelTest, AttitudeAndPressureSteps) {
  const struct {
    int64_t attitude;
    const char* word;
    const char* status;
    const char* tea_level;
  } attitudes[] = {{-31, "唾弃", "danger", "未建造"},   {-30, "怀恨", "danger", "未建造"},
                   {-20, "怀恨", "warning", "未建造"},  {0, "半信", "positive", "未建造"},
                   {1, "半信", "positive", "茶馆 1级"}, {30, "大贤", "positive", "茶馆 1级"}};
  for (const auto& a : attitudes) {
    SCOPED_TRACE(a.attitude);
    // Only the attitude is given; everything else on the page rests on its defaults.
    const Value view = VM::build_village_view(Value{{"village_attitude", a.attitude}});
    EXPECT_EQ(view["top"]["chips"][3]["sub"], a.word);
    EXPECT_EQ(view["top"]["chips"][3]["status"], a.status);
    EXPECT_EQ(place(view, "build_tea")["level_text"], a.tea_level);
  }
  // The attention line names the greater of the two pressures, and the food burden when they are
  // equal, as at 50 and 50. At 70 and 80 the night raid takes over. The overall judgement has
  // finer steps than the level: from 35 to 40 it changes while the level stays at 中.
  const struct {
    int64_t famine, bandit;
    const char* level;
    const char* judgement;
    const char* attention;
  } pressures[] = {{30, 10, "中", "村庄总体可控", "口粮负担 30% · 中"},
                   {35, 10, "中", "村庄总体可控", "口粮负担 35% · 中"},
                   {40, 10, "中", "村庄尚稳但有隐患", "口粮负担 40% · 中"},
                   {50, 50, "中", "村庄尚稳但有隐患", "口粮负担 50% · 中"},
                   {70, 80, "高", "村庄局势告急", "夜袭风险 80% · 高"}};
  for (const auto& p : pressures) {
    SCOPED_TRACE(p.famine);
    const Value view = VM::build_village_view(
        Value{{"threat", {{"famine_pressure", p.famine}, {"bandit_threat", p.bandit}}}});
    EXPECT_EQ(view["risks"][0]["level"], p.level);
    EXPECT_EQ(view["risk_summary"]["judgement"], p.judgement);
    EXPECT_EQ(view["risk_summary"]["attention"], p.attention);
  }
}

// The materials have to be in store before the upgrade is sent, and the snapshot is taken after
// it.
TEST(VillageViewModelTest, AHouseUpgradeUnderWayIsTheCurrentConstruction) {
  auto hub = new_hub();
  ASSERT_TRUE(hub->apply_effects(
      Value{{"inventory_change", {{"wood_bundle", 20}, {"stone_chunk", 20}, {"clay_lump", 20}}}}));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "manor.upgrade"}, {"building_id", "house"}}), "success"));
  const Value view = VM::build_village_view(*hub->snapshot());
  EXPECT_EQ(view["construction"]["text"], "正在建设：民居");
  EXPECT_EQ(place(view, "build_manor")["status_label"], "营建中");
  EXPECT_THAT(get_string(view["top"], "day_text"), ::testing::EndsWith(" · 村庄总览"));
  // The objective banner of the hub is fed from the same snapshot.
  EXPECT_FALSE(view["active_objective"].empty());
  EXPECT_FALSE(get_string(view["active_objective"], "side_image").empty());
}

// The well's next level raises the water it gives: the comparison rows the build page shows say so.
TEST(VillageViewModelTest, AWellLevelRaisesTheWaterItGives) {
  auto hub = new_hub();
  hub->dispatch(Value{{"type", "manor.select_building"}, {"building_id", "well"}});
  Value snapshot = *hub->snapshot();
  // Sets the page's own choice of building, so that the view opens on the well; the assertion
  // below makes sure that it did before any rows are read.
  snapshot["manor_ui"] = Value{{"selected_building_id", "well"}};
  const Value view = VillageBuildViewModel::build_view(snapshot);
  ASSERT_EQ(view["selected_building"]["id"], "well");
  const Value& rows = view["workbench"]["selected"]["effect_rows"];
  ASSERT_FALSE(rows["current"].empty());
  // Starts as false, so the test fails if no row speaks of water, a case in which the loop alone
  // would check nothing.
  bool raised = false;
  // Current and next rows are paired by their index, so both lists must keep the same order.
  for (size_t i = 0; i < rows["current"].size(); ++i) {
    const std::string label = get_string(rows["current"][i], "label");
    if (label.find("供水") == std::string::npos) continue;
    // The rows carry display texts, which would compare as characters; count_of turns them into
    // numbers first.
    const int64_t now = VillageBuildViewModel::count_of(rows["current"][i]["value_text"]);
    const int64_t next = VillageBuildViewModel::count_of(rows["next"][i]["value_text"]);
    EXPECT_GT(next, now) << label;
    raised = next > now;
  }
  EXPECT_TRUE(raised) << rows.dump();
}

}  // namespace
}  // namespace tv
