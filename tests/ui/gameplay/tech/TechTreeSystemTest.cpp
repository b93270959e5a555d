// The tech tree: starting research and its refusals, progress by time and its
// completion into unlocks and the farm, market and manor, acceleration and its
// price, pausing, fireseed calibration, the effects map, a switch between
// researches that keeps what was paid, the rebuild on a restart, and the
// packaged tree.

#include "ui/gameplay/tech/TechTreeSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TechFixtures.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

using namespace tech_test;

// The fixture tree with manure known from the first day, for the restart test, where that node's
// cost has to count.
Value fresh_data_with_initial() {
  Value data = fixture_data();
  data["initial_unlocked"] = Value::array({"manure"});
  return data;
}

// A file that cannot be read or parsed gives an empty object, so the failure surfaces in the
// caller's lookups and not here.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  const auto value = text ? parse_json(*text) : std::nullopt;
  return value ? *value : Value::object();
}

// The module does not write the game itself: settle and advance_time_effects return effects, and
// apply puts them into the state. A test that skips apply therefore sees the old state at its next
// call. Commands go through play, which settles and applies in one step; time steps are applied by
// hand where their result matters later.
class TechTreeSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }

  TechTreeSystem sys{fixture_data(), fixture_catalog()};

  // The default holds three ash, enough to start manure three times, and a prestige of 10, which
  // is enough for ledger. Passing an empty object makes materials the only thing that is short for
  // manure.
  Value fresh(Value inventory = J(R"({"wood_ash": 3})")) const {
    Value s = Value::object();
    s["tech_tree"] = sys.initial_state();
    s["inventory"] = std::move(inventory);
    s["market"] = Value{{"silver_wen", 1000}};
    s["prestige"] = 10;
    return s;
  }

  // The hub's part for the keys this module sends.
  void apply(Value& state, const Value& effects) const {
    // A partial section: the module merges it, so keys it does not name keep their values.
    if (const Value* change = find(effects, "tech_change")) sys.apply_section_change(state, *change);
    // Inventory effects are differences, added to what is held, and an item not held counts as 0:
    // 3 ash and -1 leave 2.
    for (const auto& [item, delta] : dict_ref(effects, "inventory_change").items())
      state["inventory"][item] = get_int(dict_ref(state, "inventory"), item, 0) + as_int(delta);
    // Market effects are new values, not differences: a payment of 50 out of 1000 arrives as 950.
    // Adding them up like the inventory would be wrong.
    for (const auto& [key, value] : dict_ref(effects, "market_change").items()) state["market"][key] = value;
    if (const Value* unlock = find(effects, "unlock")) state["unlocks"][unlock->get<std::string>()] = true;
  }

  // Settles a command and applies it when it went through; the settled record.
  Value play(Value& state, const Value& command) const {
    Value rolls = Value::array();
    Value out = sys.settle(state, command, rolls);
    // A refused command changes nothing, so several refusals can be tried in turn on one state.
    if (get_bool(out["result"], "success")) apply(state, out["effects"]);
    return out;
  }

  Value start(Value& state, const char* node) const {
    return play(state, Value{{"type", "tech.start_research"}, {"node_id", node}});
  }

  // Looks the section up at each call, so a check after play or apply sees the updated values.
  const Value& section(const Value& state) const { return dict_ref(state, "tech_tree"); }
};

// Each row fails at a different check, and preview and settle must both refuse it. The title tells
// which check spoke first.
TEST_F(TechTreeSystemTest, StartRefusalsNameTheFirstFailingCheck) {
  Value done = fresh();
  done["tech_tree"]["completed_nodes"] = Value::array({"manure"});
  Value running = fresh();
  running["tech_tree"]["current_research_id"] = "seeds";
  Value thin = fresh();
  // Manure costs 10, so this is one point short, while the ash is there.
  thin["tech_tree"]["knowledge_points"] = 9;
  struct Row {
    const char* name;
    // Held by value, so each row has its own game.
    Value state;
    const char* node;
    const char* title;
    const char* body;  // "" where only the title matters
  };
  const std::vector<Row> rows = {
      {"unknown node", fresh(), "nothing", "知识未明", "这条法子还没写进账图，暂时无从研究。"},
      {"completed", done, "manure", "已经会了", ""},
      {"under research", running, "seeds", "正在推演", ""},
      {"parent missing", fresh(), "compost", "条件未齐", "先悟透农家积肥（农事活路）。"},
      {"story flag missing", fresh(), "secret", "条件未齐", "还没找到旧书。"},
      {"empty outer line", fresh(), "bastion", "条件未齐", "先把外防线立起来。"},
      {"too few knowledge points", thin, "manure", "脑中线索不够", ""},
      {"materials short", fresh(Value::object()), "manure", "材料未齐",
       "这项法子还缺草木灰，先去仓里或荒地把料凑齐。"},
  };
  for (const Row& row : rows) {
    const Value command{{"type", "tech.start_research"}, {"node_id", row.node}};
    EXPECT_FALSE(get_bool(sys.preview(row.state, command), "available")) << row.name;
    Value rolls = Value::array();
    const Value out = sys.settle(row.state, command, rolls);
    // A refusal carries no effects at all, so nothing can be paid for a research that did not
    // start.
    EXPECT_TRUE(out["effects"].empty()) << row.name;
    EXPECT_EQ(out["result"]["title"], row.title) << row.name;
    EXPECT_TRUE(get_bool(out["result"], "blocked")) << row.name;
    if (*row.body != '\0') {
      EXPECT_EQ(out["result"]["body"], row.body) << row.name;
    }
  }
}

TEST_F(TechTreeSystemTest, ResearchPaysAtTheStartAndLandsByTime) {
  Value state = fresh();
  const Value started = start(state, "manure");
  ASSERT_TRUE(get_bool(started["result"], "success")) << started;
  // The Chinese material name pays the catalog item it stands for.
  EXPECT_EQ(started["effects"]["inventory_change"], J(R"({"wood_ash": -1})"));
  // Manure costs 10 of the initial 100 points, taken at the start and not on landing.
  EXPECT_EQ(get_int(section(state), "knowledge_points"), 90);
  EXPECT_EQ(section(state)["current_research_id"], "manure");

  // Four single shichen of a four-shichen research: the fourth lands it.
  for (int i = 1; i <= 3; ++i) {
    const Value step = sys.advance_time_effects(state, 1);
    // A step that does not land the research stays quiet; only the landing asks to be shown.
    EXPECT_FALSE(get_bool(step["narration"], "surface")) << i;
    EXPECT_EQ(step["narration"]["title"], "推演推进");
    // The step is computed from the state passed in, so without this every round would report 0.25
    // again.
    apply(state, step);
    EXPECT_DOUBLE_EQ(get_float(section(state), "progress"), 0.25 * i);
  }
  const Value landed = sys.advance_time_effects(state, 1);
  // The unlock name is the node id behind a tech_ prefix; the rebuild on a restart reads the same
  // names back.
  EXPECT_EQ(landed["unlock"], "tech_manure");
  EXPECT_TRUE(get_bool(landed["narration"], "surface"));
  EXPECT_EQ(landed["narration"]["title"], "农家积肥落地");
  // A soil node tells the farm in words, with no yield figure.
  EXPECT_EQ(landed["farm_change"]["crop_resilience"], "瘦田养回肥力");
  EXPECT_FALSE(has(landed["farm_change"], "yield_bonus"));
  EXPECT_EQ(landed["farm_change"]["tech_effects"]["soil_recovery"]["module"], "farm");
  apply(state, landed);
  EXPECT_EQ(section(state)["completed_nodes"], J(R"(["manure"])"));
  // Landing clears the current research but leaves progress at 1.0, so progress alone does not
  // tell that something is running.
  EXPECT_EQ(section(state)["current_research_id"], "");
  EXPECT_EQ(get_float(section(state), "progress"), 1.0);
  EXPECT_EQ(section(state)["research_log"][0], "农家积肥落地：瘦田养回肥力");

  // One stretch of four does the same, and a research without hours takes one shichen.
  Value other = fresh();
  start(other, "manure");
  EXPECT_EQ(sys.advance_time_effects(other, 4)["unlock"], "tech_manure");
  Value quick = fresh();
  // Compost requires manure; marking it completed here lets the start go through without playing
  // manure first.
  quick["tech_tree"]["completed_nodes"] = Value::array({"manure"});
  start(quick, "compost");
  EXPECT_EQ(sys.advance_time_effects(quick, 1)["farm_change"]["yield_bonus"], 0.05);
}

// An empty effects object means time had nothing to do, so the caller has nothing to apply or
// tell.
TEST_F(TechTreeSystemTest, TimeLeavesAPausedOrMissingResearchAlone) {
  Value state = fresh();
  EXPECT_TRUE(sys.advance_time_effects(state, 3).empty()) << "nothing under research";
  start(state, "manure");
  // Zero shichen is a step without effect even with a research running.
  EXPECT_TRUE(sys.advance_time_effects(state, 0).empty());
  const Value paused = play(state, Value{{"type", "tech.pause_research"}});
  EXPECT_EQ(paused["result"]["title"], "暂缓推演");
  // Twelve shichen are three times what manure needs, so any leak of time past the pause would
  // land it.
  EXPECT_TRUE(sys.advance_time_effects(state, 12).empty());
  // The same command pauses and continues; which one it does depends on the stored flag.
  EXPECT_EQ(play(state, Value{{"type", "tech.pause_research"}})["result"]["title"], "继续推演");
  // A saved research the data no longer holds never moves, nor can it be hurried.
  Value lost = fresh();
  lost["tech_tree"]["current_research_id"] = "gone";
  EXPECT_TRUE(sys.advance_time_effects(lost, 12).empty());
  EXPECT_EQ(play(lost, Value{{"type", "tech.accelerate_research"}})["result"]["title"], "知识未明");
  Value idle = fresh();
  EXPECT_EQ(play(idle, Value{{"type", "tech.pause_research"}})["result"]["title"], "没有研究");
}

// Starting another node drops the research under way: its progress is gone,
// what was paid is not refunded, and starting it again costs it anew.
TEST_F(TechTreeSystemTest, StartingAnotherResearchDropsTheOneUnderWay) {
  Value state = fresh();
  start(state, "manure");
  // Two of four shichen: progress stands at 0.5 when the switch comes, so there is something to
  // lose.
  apply(state, sys.advance_time_effects(state, 2));
  // The warning comes with the preview, before the player commits to the switch.
  const Value warned = sys.preview(state, Value{{"type", "tech.start_research"}, {"node_id", "seeds"}});
  EXPECT_EQ(warned["drops_research_text"], "换题会丢下农家积肥的推演进度，已付的知识与材料不退。");
  const Value switched = start(state, "seeds");
  ASSERT_TRUE(get_bool(switched["result"], "success"));
  EXPECT_EQ(switched["result"]["title"], "开始推演");
  // Manure's 10 stay spent and the 50 for seeds come on top, which leaves 40.
  EXPECT_EQ(get_int(section(state), "knowledge_points"), 100 - 10 - 50);
  EXPECT_DOUBLE_EQ(get_float(section(state), "progress"), 0.0);
  // Nothing is set aside on the switch; a leftover entry here would let the restart below resume
  // for free.
  EXPECT_TRUE(get_dict(section(state), "shelved_research").empty());

  const Value again = sys.preview(state, Value{{"type", "tech.start_research"}, {"node_id", "manure"}});
  EXPECT_NE(again["cost"], "已付过 · 接着推演");
  const Value restarted = start(state, "manure");
  ASSERT_TRUE(get_bool(restarted["result"], "success")) << restarted;
  EXPECT_EQ(restarted["result"]["title"], "开始推演");
  // The second start of manure takes another 10, leaving 30.
  EXPECT_EQ(get_int(section(state), "knowledge_points"), 100 - 10 - 50 - 10);
  EXPECT_DOUBLE_EQ(get_float(section(state), "progress"), 0.0);
}

// A shelf kept in an older save was paid for under that save's rule: it still
// resumes without paying twice.
TEST_F(TechTreeSystemTest, AnOlderSavesShelfStillResumes) {
  Value state = fresh();
  // The shelf maps a node id to the progress it had reached.
  state["tech_tree"]["shelved_research"] = Value{{"manure", 0.5}};
  // A shelved node has no state of its own: it reads as available, and only the price in the
  // preview differs.
  EXPECT_EQ(sys.node_state(state, section(state), *sys.node("manure")), "available");
  const Value resume_preview =
      sys.preview(state, Value{{"type", "tech.start_research"}, {"node_id", "manure"}});
  EXPECT_TRUE(get_bool(resume_preview, "available"));
  EXPECT_EQ(resume_preview["cost"], "已付过 · 接着推演");
  // With neither ash nor points left, the start can go through only if the shelf waives the whole
  // cost.
  state["inventory"] = Value::object();
  state["tech_tree"]["knowledge_points"] = 0;
  const Value resumed = start(state, "manure");
  ASSERT_TRUE(get_bool(resumed["result"], "success")) << resumed;
  EXPECT_EQ(resumed["result"]["title"], "接着推演");
  EXPECT_FALSE(has(resumed["effects"], "inventory_change"));
  EXPECT_DOUBLE_EQ(get_float(section(state), "progress"), 0.5);
  // Resuming takes the entry off the shelf, so one payment covers one resumption.
  EXPECT_FALSE(has(section(state)["shelved_research"], "manure"));
}

// The price is 50 plus a quarter of the node's knowledge cost, with halves rounded up: manure's 10
// gives 52.5 and so 53, the 50 of seeds gives 62.5 and so 63. Ledger pays the bare 50.
TEST_F(TechTreeSystemTest, AccelerationPriceCarriesTheKnowledgeSurcharge) {
  struct Row {
    const char* node;
    int64_t price;
  };
  for (const Row row : {Row{"manure", 53}, Row{"compost", 58}, Row{"seeds", 63}, Row{"ledger", 50}}) {
    Value state = fresh();
    state["tech_tree"]["current_research_id"] = row.node;
    state["market"]["silver_wen"] = row.price;  // exactly the price is enough
    const Value preview = sys.preview(state, Value{{"type", "tech.accelerate_research"}});
    EXPECT_TRUE(get_bool(preview, "available")) << row.node;
    EXPECT_EQ(get_int(preview, "price_wen"), row.price) << row.node;
    const Value paid = play(state, Value{{"type", "tech.accelerate_research"}});
    EXPECT_TRUE(get_bool(paid["result"], "success")) << row.node;
    EXPECT_EQ(get_int(state["market"], "silver_wen"), 0) << row.node;
    // The first payment left the research short of completion, so the second try is refused for
    // money and not for want of a research.
    state["market"]["silver_wen"] = row.price - 1;
    EXPECT_EQ(play(state, Value{{"type", "tech.accelerate_research"}})["result"]["title"], "银钱不够")
        << row.node;
  }
  Value none = fresh();
  EXPECT_EQ(play(none, Value{{"type", "tech.accelerate_research"}})["result"]["title"], "没有研究");
}

TEST_F(TechTreeSystemTest, AccelerationCompletesJustShortOfOne) {
  Value state = fresh();
  start(state, "manure");
  // The first payment brings this to 0.65, still short; the second brings it to the edge of 1.
  state["tech_tree"]["progress"] = 0.3;
  state["tech_tree"]["paused"] = true;
  const Value first = play(state, Value{{"type", "tech.accelerate_research"}});
  EXPECT_EQ(first["result"]["title"], "加速推演");
  EXPECT_FALSE(get_bool(section(state), "paused")) << "a hurried research runs again";
  const Value second = play(state, Value{{"type", "tech.accelerate_research"}});
  // 0.3 + 0.35 + 0.35 is a hair under 1 in reals and still lands.
  EXPECT_EQ(second["result"]["title"], "农家积肥落地");
  EXPECT_EQ(second["result"]["body"], "你花钱买来纸炭和试料，连夜把农家积肥试成了。瘦田养回肥力");
  EXPECT_EQ(section(state)["completed_nodes"], J(R"(["manure"])"));

  // A market node's landing and its payment are one market change.
  Value market = fresh();
  start(market, "ledger");
  // 0.7 and 0.35 pass 1, so a single payment lands the node.
  market["tech_tree"]["progress"] = 0.7;
  const Value landed = play(market, Value{{"type", "tech.accelerate_research"}});
  // 1000 less 50. The new balance and the node's effects share one map; if the landing replaced
  // the payment's map, the acceleration would be free.
  EXPECT_EQ(get_int(landed["effects"]["market_change"], "silver_wen"), 950);
  EXPECT_TRUE(has(landed["effects"]["market_change"]["tech_effects"], "contract_risk_reading"));
}

TEST_F(TechTreeSystemTest, CompleteCommandServesOnlyAResearchAtOne) {
  Value state = fresh();
  EXPECT_EQ(play(state, Value{{"type", "tech.complete_research"}})["result"]["title"], "没有研究");
  start(state, "manure");
  // The node named in the command is compared with the running one before progress is looked at;
  // both are wrong here, and the answer is about the node.
  EXPECT_EQ(play(state, Value{{"type", "tech.complete_research"}, {"node_id", "seeds"}})["result"]["title"],
            "账页不对");
  EXPECT_EQ(play(state, Value{{"type", "tech.complete_research"}})["result"]["title"], "火候未到");
  // A loaded save can hold a research standing at 1.0 that never landed.
  state["tech_tree"]["progress"] = 1.0;
  const Value landed = play(state, Value{{"type", "tech.complete_research"}});
  EXPECT_EQ(landed["result"]["title"], "农家积肥落地");
  // The same landing as by acceleration, told in other words: how the research was finished picks
  // the opening, and the node's own effect text closes it.
  EXPECT_EQ(landed["result"]["body"], "你把农家积肥拆成古人听得懂的步骤。瘦田养回肥力");
}

TEST_F(TechTreeSystemTest, FireseedCalibrationOncePerResearch) {
  Value state = fresh();
  start(state, "manure");
  EXPECT_EQ(play(state, Value{{"type", "tech.apply_fireseed_insight"}})["result"]["title"], "没有可用火种");
  // Held only as a buff: it calibrates and nothing is used up.
  state["xinhuo_buffs"] = J(R"({"glass_thermometer": 1})");
  // One calibration adds 0.35, which brings this to 0.9995.
  state["tech_tree"]["progress"] = 0.6495;
  // A tool named in the command must be one the player has; the thermometer is not taken in its
  // place.
  EXPECT_EQ(play(state, Value{{"type", "tech.apply_fireseed_insight"},
                              {"item_id", "small_balance"}})["result"]["title"],
            "火种不合用");
  // With no item named, the module finds the held tool itself and reports which one it used.
  const Value calibrated = play(state, Value{{"type", "tech.apply_fireseed_insight"}});
  ASSERT_TRUE(get_bool(calibrated["result"], "success")) << calibrated;
  EXPECT_EQ(calibrated["result"]["fireseed_item_id"], "glass_thermometer");
  EXPECT_EQ(calibrated["result"]["body"], "玻璃温度计把当前研究推进了35%，成品仍要在对应系统亲手做出来。");
  EXPECT_FALSE(has(calibrated["effects"], "inventory_change"));
  EXPECT_EQ(state["xinhuo_buffs"], J(R"({"glass_thermometer": 1})"));
  // 0.9995 stands short of landing; the completion command says so, the next shichen lands it.
  EXPECT_DOUBLE_EQ(get_float(section(state), "progress"), 0.9995);
  EXPECT_EQ(play(state, Value{{"type", "tech.complete_research"}})["result"]["title"], "火候未到");
  EXPECT_EQ(play(state, Value{{"type", "tech.apply_fireseed_insight"}})["result"]["title"], "本页已经校准");
  // Switched away and back, the same research starts over and is still calibrated.
  start(state, "seeds");
  start(state, "manure");
  EXPECT_DOUBLE_EQ(get_float(section(state), "progress"), 0.0);
  // The mark belongs to the node and not to the run: it outlives the lost progress, so switching
  // back and forth earns no second calibration.
  EXPECT_EQ(play(state, Value{{"type", "tech.apply_fireseed_insight"}})["result"]["title"], "本页已经校准");

  // A calibration that reaches 1.0 lands the node with its own words.
  Value near = fresh(J(R"({"wood_ash": 1, "small_balance": 1})"));
  start(near, "manure");
  // 0.7 and 0.35 pass 1, so this calibration also completes the research.
  near["tech_tree"]["progress"] = 0.7;
  const Value landed = play(near, Value{{"type", "tech.apply_fireseed_insight"}});
  EXPECT_EQ(landed["result"]["body"], "小型天平把最后一处误差照了出来，农家积肥已经能落地验证。");
  // The command's result tells of the tool, while the narration keeps the usual landing words.
  EXPECT_EQ(landed["effects"]["narration"]["body"], "你把农家积肥拆成古人听得懂的步骤。瘦田养回肥力");
  EXPECT_EQ(section(near)["completed_nodes"], J(R"(["manure"])"));
}

TEST_F(TechTreeSystemTest, TheEffectsMapSumsOneKeyAcrossNodes) {
  Value state = fresh();
  // Only the list of completed nodes is set, not the effects map, so the bonus from seeds can
  // enter the sum only if landing rebuilds the map from that list. Manure, the parent of compost,
  // is absent: landing does not check requirements again.
  state["tech_tree"]["completed_nodes"] = Value::array({"seeds"});
  state["tech_tree"]["current_research_id"] = "compost";
  state["tech_tree"]["progress"] = 1.0;
  const Value landed = play(state, Value{{"type", "tech.complete_research"}});
  const Value& entry = section(state)["effects"]["farm_yield_bonus"];
  // Seeds brings 0.10 and compost 0.05. Compared with a margin because the sum is made in reals.
  EXPECT_NEAR(get_float(entry, "value"), 0.15, 1e-9);
  EXPECT_EQ(entry["text"], "再增半成") << "the later node's text";
  EXPECT_EQ(entry["unlock"], "tech_compost");
  // The tags of both nodes are joined in order of arrival, and a tag they share stands once.
  EXPECT_EQ(entry["tags"], J(R"(["farm", "seeds", "farm_yield_bonus", "compost"])"));
  // The farm receives the whole map, not just the part the new node added.
  EXPECT_EQ(landed["effects"]["farm_change"]["tech_effects"], section(state)["effects"]);
}

TEST_F(TechTreeSystemTest, PrestigeFallsBackToTheVillageAttitude) {
  Value state = fresh();
  // A prestige of -1 stands for none recorded; the village attitude plus 30 is then used in its
  // place.
  state["prestige"] = -1;
  state["village_attitude"] = -20;  // -20 + 30 = 10
  EXPECT_EQ(sys.node_state(state, section(state), *sys.node("ledger")), "available");
  // -30 and 30 give 0, below what ledger asks.
  state["village_attitude"] = -30;
  EXPECT_EQ(sys.node_state(state, section(state), *sys.node("ledger")), "locked");
  EXPECT_EQ(sys.requirement_hint(state, section(state), *sys.node("ledger")), "村里还没相信你。");
}

TEST_F(TechTreeSystemTest, ARestartRestoresOnlyTechUnlocks) {
  Value data = fresh_data_with_initial();
  TechTreeSystem tree{data, fixture_catalog()};
  EXPECT_EQ(get_int(tree.initial_state(), "knowledge_points"), 100);
  // The initial node's cost counts as spent, so a bare rebuild gives less than a new game.
  EXPECT_EQ(get_int(tree.rebirth_state_from_unlocks(Value::object()), "knowledge_points"), 90);
  const Value reborn = tree.rebirth_state_from_unlocks(
      J(R"({"tech_seeds": true, "memory_secret": true, "tech_ledger": false})"));
  // The initial node comes first, then seeds with its prefix removed. The secret entry lacks the
  // tech_ prefix and the ledger entry is false, so neither is taken.
  EXPECT_EQ(reborn["completed_nodes"], J(R"(["manure", "seeds"])"));
  // 100 less 10 for manure and 50 for seeds: restored nodes are charged as if they had been
  // researched.
  EXPECT_EQ(get_int(reborn, "knowledge_points"), 40);
  EXPECT_EQ(reborn["selected_node_id"], "seeds");
  EXPECT_EQ(reborn["current_research_id"], "");
  // The effects are built again from the restored nodes, so their bonuses hold from the first day.
  EXPECT_TRUE(has(reborn["effects"], "farm_yield_bonus"));
}

TEST_F(TechTreeSystemTest, TheApplierReplacesOnlyTheKeysItIsGiven) {
  Value state = fresh();
  start(state, "manure");
  sys.apply_section_change(state, Value{{"selected_node_id", "seeds"}});
  EXPECT_EQ(section(state)["selected_node_id"], "seeds");
  EXPECT_EQ(section(state)["current_research_id"], "manure");
  Value empty = Value{{"tech_tree", Value::object()}};
  // The change names progress only, so the points checked below can come only from the initial
  // section.
  sys.apply_section_change(empty, Value{{"progress", 0.5}});
  EXPECT_EQ(get_int(section(empty), "knowledge_points"), 100)
      << "an empty section starts from the initial one";
}

// Other modules test these nodes by id; every node sits in a known tab and
// names known parents, so the tree has no dead branch.
TEST_F(TechTreeSystemTest, ThePackagedTreeHoldsTheNodesOthersName) {
  Value data = load("tech_tree_chapter1.json");
  const Value cooking = load("cooking_tech_chapter1.json");
  // The cooking nodes are added to the same list, so their tabs and parents are checked against
  // the joined tree.
  for (const Value& n : array_ref(cooking, "nodes")) data["nodes"].push_back(n);
  const TechTreeSystem tree{data, load("item_catalog_chapter1.json")};
  for (const char* id :
       {"seed_selection", "simple_fertilizer", "farmyard_manure", "glass_making", "clean_water_knowledge",
        "black_powder", "grain_fermentation", "iron_smelting", "jerky_cookery", "harvest_feast",
        "home_stewing", "hunting_cookery", "hearth_storage"})
    EXPECT_NE(tree.node(id), nullptr) << id;
  std::vector<std::string> tabs;
  for (const Value& c : array_ref(data, "categories")) tabs.push_back(get_string(c, "id"));
  // The default tab must also be the first one in the data.
  EXPECT_EQ(tabs.front(), TechTreeSystem::DEFAULT_CATEGORY_ID);
  for (const Value& n : tree.nodes()) {
    const std::string id = get_string(n, "id");
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), get_string(n, "category")), tabs.end()) << id;
    for (const Value& parent : array_ref(dict_ref(n, "requirements"), "tech"))
      EXPECT_NE(tree.node(parent.get<std::string>()), nullptr) << id << " needs " << parent;
    // A node whose cost is zero or unreadable would be free to research, so every packaged node
    // has to name a positive one.
    EXPECT_GT(TechTreeSystem::knowledge_cost(n), 0) << id;
  }
  // The first nodes need nothing but what a new game holds.
  Value state = Value{{"inventory", J(R"({"wood_ash": 1})")}, {"prestige", 0}};
  state["tech_tree"] = tree.initial_state();
  Value rolls = Value::array();
  EXPECT_TRUE(
      get_bool(tree.settle(state, Value{{"type", "tech.start_research"}, {"node_id", "farmyard_manure"}},
                           rolls)["result"],
               "success"));
}

}  // namespace
}  // namespace tv
