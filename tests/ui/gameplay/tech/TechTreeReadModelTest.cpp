// The tech overview read from a small tree: its defaults without data, the
// selection and tab rules, tiers, the fixed texts, the cost list, the tab
// counts and the action cards each node state offers.

#include "ui/gameplay/tech/TechTreeReadModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TechFixtures.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/tech/TechTreeSystem.h"

namespace tv {
namespace {

using namespace tech_test;

// Gtest builds a new fixture for each test, so an edit to one test's state never reaches another.
// The tests hand a game state to build_snapshot and read the returned overview; the tree's data
// stays fixed in sys, and a test that needs other data builds its own TechTreeSystem.
class TechTreeReadModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture object, sys included, is constructed before SetUp runs, so this root is in place
    // for the snapshots but not yet for the constructor of sys.
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }

  TechTreeSystem sys{fixture_data(), fixture_catalog()};

  // A game in which manure can be started at once: three ash against the one it costs, and the
  // full knowledge of the initial state. Callers get their own copy and edit it freely.
  Value fresh() const {
    Value s = Value::object();
    s["tech_tree"] = sys.initial_state();
    s["inventory"] = J(R"({"wood_ash": 3})");
    s["market"] = Value{{"silver_wen", 1000}};
    s["prestige"] = 10;
    return s;
  }

  // Keeps the order of the list, so a comparison with the result checks the order of cards or
  // nodes as well as their presence.
  static std::vector<std::string> ids(const Value& list) {
    std::vector<std::string> out;
    for (const Value& entry : list) out.push_back(get_string(entry, "id"));
    return out;
  }

  // Returns a reference into the overview passed in, so that overview must be a named value that
  // outlives the result.
  static const Value& tab(const Value& overview, const char* id) {
    for (const Value& t : array_ref(overview, "categories")) {
      if (get_string(t, "id") == id) return t;
    }
    // Static because the function returns by reference; a plain local would be gone before the
    // caller read it.
    static const Value none = Value::object();
    return none;
  }
};

TEST_F(TechTreeReadModelTest, EmptyDataGivesTheDefaults) {
  const TechTreeSystem empty{Value::object(), Value::object()};
  const Value o = empty.build_snapshot(Value::object());
  EXPECT_EQ(o["title"], "薪火天工录");
  EXPECT_TRUE(o["categories"].empty() && o["nodes"].empty() && o["tiers"].empty() && o["actions"].empty());
  EXPECT_EQ(o["total_count"], 0);
  EXPECT_EQ(o["selected_node"], Value::object());
  // Without a node the cost list is not empty: it keeps one positive row that asks for nothing.
  EXPECT_EQ(o["research_cost"]["items"],
            J(R"([{"label": "心力", "value": "已经记在脑中", "status": "positive"}])"));
  EXPECT_EQ(o["research_effect"]["body"], "这项法子会改变沈家的活路。");
  EXPECT_EQ(o["research_effect"]["module_text"], "现代知识");
  EXPECT_EQ(o["current_research"]["name"], "尚未开题");
  EXPECT_EQ(o["current_research"]["progress_text"], "等你落笔");
}

// An unknown selection shows the data's default node, while the tab falls to
// the farming tab: the tab rule does not take the default.
TEST_F(TechTreeReadModelTest, AnUnknownSelectionShowsTheDefaultNode) {
  // The default selection belongs to the tree's data, not to the game state, so the test needs a
  // tree built from an edited copy.
  Value data = fixture_data();
  data["default_selected_node_id"] = "ledger";
  const TechTreeSystem tree{data, fixture_catalog()};
  Value state = fresh();
  state["tech_tree"]["selected_node_id"] = "gone";
  const Value o = tree.build_snapshot(state);
  EXPECT_EQ(o["selected_node"]["id"], "ledger");
  // The selected node shows its category by title, while the tabs are looked up by id.
  EXPECT_EQ(o["selected_node"]["category"], "商贸账房");
  EXPECT_TRUE(get_bool(tab(o, "survival_agriculture"), "active"));
  EXPECT_FALSE(get_bool(tab(o, "trade_ledger"), "active"));
}

TEST_F(TechTreeReadModelTest, TiersAreSortedAndAnUnknownTierStandsLast) {
  const Value o = sys.build_snapshot(fresh());
  std::vector<std::pair<int64_t, std::string>> tiers;
  for (const Value& t : o["tiers"]) tiers.emplace_back(get_int(t, "tier"), get_string(t, "title"));
  // Tiers no node uses are not filled in, as the step from 2 to 4 shows. Tier 7 has no name of its
  // own: it keeps its number and takes the fallback title.
  EXPECT_EQ(tiers,
            (std::vector<std::pair<int64_t, std::string>>{
                {1, "一阶 · 生存得粮"}, {2, "二阶 · 改良增产"}, {4, "四阶 · 进阶制造"}, {7, "未分阶"}}));
  EXPECT_EQ(ids(o["tiers"][0]["nodes"]), (std::vector<std::string>{"manure", "seeds"}));
  EXPECT_EQ(o["total_count"], 6);
  // The flat list is not grouped by tier: its second entry needs manure, while both nodes of tier
  // one can be started in a new game.
  EXPECT_EQ(o["nodes"][1]["parents"], J(R"(["manure"])"));
}

TEST_F(TechTreeReadModelTest, FixedTextsFollowTheirThresholds) {
  // 400 and 399 stand on the two sides of one threshold, 1 and 0 on the two sides of another.
  for (const auto& [points, text] :
       std::vector<std::pair<int64_t, const char*>>{{1000, "脑中还有整卷现代课本"},
                                                    {400, "还够推演几条活路"},
                                                    {399, "只剩几段关键记忆"},
                                                    {1, "只剩几段关键记忆"},
                                                    {0, "脑中线索暂时断了"}})
    EXPECT_EQ(TechTreeReadModel::knowledge_text(points), text) << points;
  for (const auto& [count, text] : std::vector<std::pair<int64_t, const char*>>{
           {1, "现代法子刚开头"}, {4, "几条土法已能救命"}, {5, "科技庄园初见骨架"}})
    EXPECT_EQ(TechTreeReadModel::progress_text(count), text) << count;
  // Half of three shichen leaves 1.5, shown as 2. At 0.999 only 0.003 is left, which gets words in
  // place of a number. The last argument is the paused flag and only adds the prefix.
  EXPECT_EQ(TechTreeReadModel::remaining_text(0.5, 3, false), "2 个时辰");
  EXPECT_EQ(TechTreeReadModel::remaining_text(0.5, 3, true), "已暂停｜2 个时辰");
  EXPECT_EQ(TechTreeReadModel::remaining_text(0.999, 3, false), "近在眼前");
  // Each list becomes one line with its own separator. An entry that is not a list, like
  // base_outputs here, gives no line and does not spoil the others.
  EXPECT_EQ(TechTreeReadModel::industrial_chain_text(J(R"({"local_materials": ["粪肥", "草木灰"],
      "usage": ["施肥", "沤肥"], "base_outputs": "not a list"})")),
            "本地原料：粪肥、草木灰\n玩法出口：施肥；沤肥");
}

TEST_F(TechTreeReadModelTest, CostListAndTabCountsReadTheState) {
  Value state = fresh();
  state["inventory"] = Value::object();
  // Seeds is under research while the selection stays on manure, so the cost list below describes
  // manure and the current research describes seeds.
  state["tech_tree"]["current_research_id"] = "seeds";
  const Value o = sys.build_snapshot(state);
  // The selected node needs one ash the store lacks.
  const Value& items = o["research_cost"]["items"];
  // An ASSERT, because the checks below index up to the third row.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["value"], "10 缕思路");
  EXPECT_EQ(items[1]["value"], "4 个时辰");
  EXPECT_EQ(items[2]["item_id"], "wood_ash");
  EXPECT_EQ(items[2]["value"], "0/1 份");
  EXPECT_EQ(items[2]["status"], "warning");
  EXPECT_FALSE(get_bool(o["nodes"][0], "can_afford"));
  EXPECT_EQ(o["nodes"][0]["materials"][0]["label"], "草木灰");
  EXPECT_TRUE(get_bool(o["nodes"][1], "can_afford")) << "a locked node owes nothing yet";
  // The node under research counts in its tab's total only.
  const Value& farming = tab(o, "survival_agriculture");
  EXPECT_EQ(farming["total_count"], 3);
  // This one is manure. It counts as available although its ash is short: the state follows the
  // requirements, and affordability is reported apart in can_afford.
  EXPECT_EQ(farming["available_count"], 1);
  EXPECT_EQ(farming["completed_count"], 0);
  // Seeds takes three shichen and has no progress yet, so the whole time remains.
  EXPECT_EQ(o["current_research"]["progress_text"], "3 个时辰");
}

// What a module keeps from its data between builds holds no game: one module
// asked for games that differ in store, progress and selection, in turn and
// back again, answers each as a module that never saw the others.
TEST_F(TechTreeReadModelTest, OneModuleShowsEachGameItsOwnTree) {
  std::vector<Value> games;
  games.push_back(fresh());
  Value poor = fresh();
  poor["inventory"] = Value::object();
  poor["tech_tree"]["selected_node_id"] = "compost";
  games.push_back(poor);
  Value ahead = fresh();
  ahead["inventory"] = J(R"({"wood_ash": 7, "small_balance": 1})");
  // Compost needs manure, so completing manure makes the running research a legal one; the book
  // flag also opens the secret node's story requirement.
  ahead["tech_tree"]["completed_nodes"] = Value::array({"manure"});
  ahead["tech_tree"]["current_research_id"] = "compost";
  ahead["tech_tree"]["progress"] = 0.5;
  ahead["story_flags"] = Value{{"found_book", true}};
  games.push_back(ahead);

  std::vector<std::string> alone;
  for (const Value& game : games) {
    // A new module per game gives the reference answer, since it has kept nothing from another
    // game.
    const TechTreeSystem own{fixture_data(), fixture_catalog()};
    alone.push_back(compact_json(own.build_snapshot(game)));
  }
  // The second pass asks for the first game right after the last one, so rows left over from
  // either direction would show up.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < games.size(); ++i) {
      SCOPED_TRACE("game " + std::to_string(i) + ", pass " + std::to_string(pass));
      EXPECT_EQ(compact_json(sys.build_snapshot(games[i])), alone[i]);
    }
  }
  // The games really differ where the kept rows sit.
  EXPECT_NE(alone[0], alone[1]);
  EXPECT_NE(alone[0], alone[2]);
}

TEST_F(TechTreeReadModelTest, EachNodeStateOffersItsCards) {
  // Each row edits a fresh state through set, then names the cards expected for the selected node,
  // in order.
  struct Row {
    const char* name;
    const char* node;
    std::function<void(Value&)> set;
    std::vector<std::string> cards;
  };
  auto researching = [](double progress) {
    // Captures progress by value because the returned function is called after researching has
    // returned.
    return [progress](Value& s) {
      s["tech_tree"]["current_research_id"] = "manure";
      s["tech_tree"]["progress"] = progress;
    };
  };
  const std::vector<Row> rows = {
      {"locked", "compost", [](Value&) {}, {"locked_compost"}},
      {"available", "manure", [](Value&) {}, {"start_manure"}},
      {"available but short", "manure", [](Value& s) { s["inventory"] = Value::object(); }, {"start_manure"}},
      {"running", "manure", researching(0.5), {"accelerate_manure", "pause_manure"}},
      {"running with a fireseed tool",
       "manure",
       [&](Value& s) {
         researching(0.5)(s);
         s["inventory"]["small_balance"] = 1;
       },
       {"accelerate_manure", "fireseed_insight_manure", "pause_manure"}},
      {"calibrated already",
       "manure",
       [&](Value& s) {
         researching(0.5)(s);
         s["inventory"]["small_balance"] = 1;
         // The balance is still held here; the node's entry in this list alone takes the
         // calibration card away.
         s["tech_tree"]["fireseed_insight_nodes"] = Value::array({"manure"});
       },
       {"accelerate_manure", "pause_manure"}},
      {"paused at one",
       "manure",
       [&](Value& s) {
         // At full progress the completion card replaces acceleration. The pause card keeps its id
         // while paused, though its title then offers to continue.
         researching(1.0)(s);
         s["tech_tree"]["paused"] = true;
       },
       {"complete_manure", "pause_manure"}},
      {"landed",
       "manure",
       [](Value& s) { s["tech_tree"]["completed_nodes"] = Value::array({"manure"}); },
       {"completed_manure"}},
  };
  for (const Row& row : rows) {
    Value state = fresh();
    row.set(state);
    // Set after the row's edit, so the cards belong to the row's node whatever the edit did.
    state["tech_tree"]["selected_node_id"] = row.node;
    const Value o = sys.build_snapshot(state);
    EXPECT_EQ(ids(o["actions"]), row.cards) << row.name;
  }

  Value state = fresh();
  researching(0.5)(state);
  state["inventory"]["small_balance"] = 1;
  Value o = sys.build_snapshot(state);
  // The card names what the acceleration takes: 50 and a quarter of the 10 knowledge, rounded.
  EXPECT_EQ(o["actions"][0]["cost"], "53文｜加速35%");
  EXPECT_EQ(o["actions"][1]["title"], "用小型天平校准");
  EXPECT_EQ(o["actions"][1]["command"],
            J(R"({"type": "tech.apply_fireseed_insight", "item_id": "small_balance"})"));
  EXPECT_EQ(o["actions"][2]["cost"], "0文｜不额外消耗");
  state["tech_tree"]["paused"] = true;
  o = sys.build_snapshot(state);
  EXPECT_EQ(o["actions"].back()["title"], "继续研究");
  EXPECT_EQ(o["actions"].back()["icon_text"], "续");
  // Manure takes four shichen, so half progress leaves two; pausing adds only the prefix.
  EXPECT_EQ(o["current_research"]["progress_text"], "已暂停｜2 个时辰");

  Value short_of = fresh();
  short_of["inventory"] = Value::object();
  short_of["tech_tree"]["knowledge_points"] = 0;
  // Both shortages are told in one reason, so the player does not learn of the second only after
  // curing the first.
  EXPECT_EQ(sys.build_snapshot(short_of)["actions"][0]["disabled_reason"], "脑中线索不够，材料也还没凑齐");
  Value landed = fresh();
  landed["tech_tree"]["completed_nodes"] = Value::array({"manure"});
  o = sys.build_snapshot(landed);
  EXPECT_EQ(o["selected_node"]["requirement_text"], "条件已齐，可以推演。");
  EXPECT_EQ(o["selected_node"]["state_text"], "已落地");
  // A landed node still offers one card, but it is disabled and carries no action.
  EXPECT_EQ(o["actions"][0]["type"], "disabled");
  EXPECT_EQ(o["progress_text"], "现代法子刚开头");
}

// Every enabled card is a command the module takes in that state.
TEST_F(TechTreeReadModelTest, EnabledCardsAreAccepted) {
  Value state = fresh();
  state["tech_tree"]["current_research_id"] = "manure";
  state["tech_tree"]["progress"] = 1.0;
  state["inventory"]["small_balance"] = 1;
  // Held in a named value because the loop walks a reference into it.
  const Value overview = sys.build_snapshot(state);
  for (const Value& card : overview["actions"]) {
    if (get_string(card, "type") == "disabled") continue;
    // The card's own command goes to preview unchanged, so a wrong type, node or item in the card
    // shows up as a refusal.
    EXPECT_TRUE(get_bool(sys.preview(state, card["command"]), "available")) << card;
  }
}

}  // namespace
}  // namespace tv
