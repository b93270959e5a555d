// The venture detail page's view: a real game's soap line as it climbs, and
// the fallbacks for a line that is not the selected one.

#include "ui/view_models/venture/VentureDetailViewModel.h"

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

// Builds the venture page's view from a real game's snapshot and a small set of params, which name
// the line to show. Tests move a line on through effects, commands or a replaced state, then build
// the view again and compare its steps, objectives and actions. The last test also passes an empty
// snapshot, which shows what is left when neither the game nor the id gives anything.
struct Game {
  std::unique_ptr<GameDataCenter> hub;
  Game() {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  }
  // Reads the hub's snapshot at the time of the call, so changes must be made before it. With the
  // default empty params the view picks the line itself.
  Value view(const Value& params = Value::object()) {
    return VentureDetailViewModel::build_view(*hub->snapshot(), params);
  }
};

// No params are passed, and the page opens on soap. Until the clue is found the main action only
// waits, and the second one is locked but already carries the command for its story arc.
TEST(VentureDetailViewModelTest, ALockedSoapLineWaitsForItsClue) {
  Game g;
  const Value view = g.view();
  EXPECT_EQ(view["venture_id"], "soap");
  EXPECT_EQ(view["title"], "产业传奇 · 草木灰皂");
  EXPECT_EQ(view["subtitle"], "洁净 · 未发现");
  ASSERT_EQ(view["stage_steps"].size(), 5u);
  EXPECT_EQ(view["stage_steps"][0]["number"], "一");
  EXPECT_EQ(view["stage_steps"][1]["label"], "研究") << "the line's own chain labels";
  EXPECT_EQ(view["objectives"][0]["title"], "攒够草木灰");
  // The rough soap recipe's materials against the store.
  ASSERT_EQ(view["materials"].size(), 3u);
  EXPECT_EQ(view["materials"][0]["name"], PlayerFacingNames::name_of("tallow"));
  EXPECT_EQ(view["materials"][0]["item_id"], "tallow") << "the page draws the item it names";
  EXPECT_EQ(view["actions"].size(), 2u);
  EXPECT_EQ(view["actions"][0]["title"], "等待线索");
  EXPECT_EQ(view["actions"][1]["state"], "locked");
  EXPECT_EQ(view["actions"][1]["command"]["arc_id"], "soap_arc");
}

// A line without benefit rows of its own says what it is reckoned to bring in a month.
TEST(VentureDetailViewModelTest, ALinesLongTermBenefitSaysWhatItYields) {
  Game g;
  struct Row {
    const char* venture;
    const char* benefit;
  };
  // The lines share one game and differ only in the venture_id param. All three are unscaled, so
  // the benefit is shown but locked.
  for (const Row& r : {Row{"soap", "月度收益 · 约1两银子200文"}, Row{"salt", "月度收益 · 约1两银子500文"},
                       Row{"wine", "月度收益 · 约1两银子800文"}}) {
    const Value view = g.view(Value{{"venture_id", r.venture}});
    ASSERT_FALSE(view["benefits"].empty()) << r.venture;
    EXPECT_EQ(view["benefits"][0]["title"], r.benefit) << r.venture;
    EXPECT_TRUE(get_bool(view["benefits"][0], "locked")) << r.venture << ": until the line is scaled";
  }
}

TEST(VentureDetailViewModelTest, TheActiveStageAndItsCardFollowTheLine) {
  Game g;
  // Both changes come before the view is built: the ash gives the soap line its clue, and the
  // focus makes soap the selected line. The first step then turns active and the main action leads
  // to the tech tree.
  g.hub->apply_effects(Value{{"inventory_change", Value{{"wood_ash", 3}}}});
  g.hub->dispatch(Value{{"type", "venture.focus"}, {"venture_id", "soap"}});
  const Value view = g.view(Value{{"venture_id", "soap"}});
  EXPECT_TRUE(get_bool(view["stage_steps"][0], "active"));
  EXPECT_FALSE(get_bool(view["stage_steps"][1], "active"));
  EXPECT_EQ(view["actions"][0]["title"], "推演关键知识");
  EXPECT_EQ(view["actions"][0]["target_route"], "tech_tree");
  EXPECT_EQ(view["actions"][0]["texture"], "25_chanye/chanye_011_blank.png");
  EXPECT_EQ(view["actions"][1]["state"], "available");
}

// Salt is given a stage in the stored state without being focused. No step is marked active then,
// but the objective and the subtitle still follow the stored stage, and the main action is to
// wait.
TEST(VentureDetailViewModelTest, ALineOtherThanTheSelectedOneFallsBackOnItsStoredStage) {
  Game g;
  Value state = g.hub->state();
  state["ventures"]["ventures"]["salt"]["stage"] = "proof";
  g.hub->replace_state(state);
  const Value view = g.view(Value{{"venture_id", "salt"}});
  for (const Value& step : view["stage_steps"]) EXPECT_FALSE(get_bool(step, "active"));
  EXPECT_EQ(view["objectives"][0]["title"], "当众证明");
  EXPECT_EQ(view["actions"][0]["id"], "venture_wait");
  EXPECT_EQ(view["actions"][1]["state"], "available");
  EXPECT_EQ(view["subtitle"], "保鲜 · 扬名");

  // An id that is not known, together with an empty snapshot, must still give a full page: a
  // general title, an undiscovered stage and a placeholder material row. The story is the same one
  // that a call without params gives.
  const Value unknown = VentureDetailViewModel::build_view(Value::object(), Value{{"venture_id", "glass"}});
  EXPECT_EQ(unknown["title"], "产业传奇 · 产业");
  EXPECT_EQ(unknown["subtitle"], "条件不足 · 未发现");
  EXPECT_EQ(unknown["materials"][0]["amount_text"], "待发现");
  EXPECT_EQ(unknown["story"], VentureDetailViewModel::build_view(Value::object())["story"]);
}

}  // namespace
}  // namespace tv
