// The tech tree page's view: the placeholder, a real new game's tree, a
// research under way, and the moods and shortening rules over tables.

#include "ui/view_models/tech/TechTreeViewModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

// Checks the tech page's view by building it from the tech screen's snapshot of a new game, either
// as it comes or after a change to its tech_overview. The fixture makes a fresh hub for each test,
// so nothing dispatched in one test reaches another. Tests of rules overwrite a few keys of a real
// overview and leave the rest, which keeps the input in the shape that the game produces. Only the
// research test goes through a dispatched command before it reads the view.
struct Game {
  std::unique_ptr<GameDataCenter> hub;
  // The resource root and the names are set before the hub is created. The fixed seed keeps the
  // weather text expected below the same from run to run.
  Game() {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  }
  // Takes the snapshot made for the tech screen, not the general one, and returns it by value so
  // that a test can edit it freely.
  Value snapshot() const { return *hub->snapshot_for_screen("tech"); }
};

// Returns a reference into the view, so the view must be a named value that outlives it. In the
// full view the chips are, in order, knowledge, current research, completed count and overall
// progress.
const Value& chip(const Value& view, size_t i) { return view["top_status"]["chips"][i]; }

TEST(TechTreeViewModelTest, WithoutAnOverviewThePlaceholderShowsFiveFixedTabs) {
  Game g;
  Value snap = g.snapshot();
  // Dropping this one key from a real snapshot is enough to get the placeholder, so the day text
  // still comes from the running game.
  snap.erase("tech_overview");
  const Value view = TechTreeViewModel::build_view(snap);
  EXPECT_FALSE(has(view, "title"));
  // The placeholder adds the page's name to the day line; the full view below leaves it out and
  // has a title instead.
  EXPECT_EQ(view["top_status"]["day_text"], "第1日 · 拂晓 · 天工推演");
  EXPECT_EQ(view["top_status"]["chips"].size(), 2u);
  ASSERT_EQ(view["category_tabs"].size(), 5u);
  EXPECT_EQ(view["category_tabs"][0]["id"], "agriculture");
  EXPECT_TRUE(get_bool(view["category_tabs"][0], "active"));
  EXPECT_FALSE(get_bool(view["category_tabs"][4], "active"));
  EXPECT_TRUE(view["tiers"].empty());
  EXPECT_TRUE(view["bottom_actions"].empty());
  EXPECT_EQ(view["summary"]["completed_text"], "0/0");
}

// Pins the numbers of the shipped tech data as a new game shows them, such as 23 nodes with 6
// open. A change to that data has to be carried over here.
TEST(TechTreeViewModelTest, ANewGameShowsTheFarmBranchAndItsFirstResearch) {
  Game g;
  const Value view = TechTreeViewModel::build_view(g.snapshot());
  EXPECT_EQ(view["title"], "薪火天工录");
  EXPECT_EQ(view["top_status"]["day_text"], "第1日 · 拂晓");
  EXPECT_EQ(view["top_status"]["weather_text"], "大旱 / 干风") << "a weather key is never shown as it is";
  EXPECT_EQ(chip(view, 0)["value"], "120点｜只剩几段");
  EXPECT_EQ(chip(view, 1)["value"], "尚未开题");
  EXPECT_EQ(chip(view, 2)["value"], "0/23｜刚开");
  EXPECT_EQ(chip(view, 3)["value"], "0%｜阶段");
  EXPECT_EQ(view["summary"]["completed_text"], "0/23");
  EXPECT_EQ(view["summary"]["bonus_text"], "0.0%");
  EXPECT_EQ(view["summary"]["available_text"], "6");

  // Only the active branch's nodes, tier by tier.
  const Value& tiers = view["tiers"];
  ASSERT_EQ(tiers.size(), 3u);
  EXPECT_EQ(tiers[0]["title"], "一阶 · 生存得粮");
  for (const Value& tier : tiers)
    for (const Value& node : tier["nodes"]) {
      // This node belongs to another branch, so finding it would mean that the filter by active
      // branch let it through.
      EXPECT_NE(get_string(node, "id"), "charcoal_kiln");
      EXPECT_FALSE(get_string(node, "state_text").empty());
    }
  // Parents are given as node ids, not as display names.
  EXPECT_EQ(tiers[1]["nodes"][0]["parents"], Value::array({"farmyard_manure"}));

  // Each tab aims at its first open node, else its first node.
  const Value& tabs = view["category_tabs"];
  ASSERT_EQ(tabs.size(), 5u);
  EXPECT_TRUE(get_bool(tabs[0], "active"));
  EXPECT_EQ(tabs[0]["target_node_id"], "seed_selection");
  EXPECT_EQ(tabs[2]["target_node_id"], "double_entry_ledger") << "nothing open there: its first node";
  EXPECT_EQ(tabs[4]["target_node_id"], "fire_control");

  EXPECT_EQ(view["selected_node"]["title"], "选种");
  EXPECT_EQ(view["selected_node"]["category"], "农事活路");
  // With no research started, starting the selected node is the one action on offer.
  ASSERT_EQ(view["bottom_actions"].size(), 1u);
  EXPECT_EQ(view["bottom_actions"][0]["command"]["type"], "tech.start_research");
  EXPECT_EQ(view["research_cost"]["items"][0]["label"], "知识点");
  EXPECT_EQ(view["current_research"]["progress_mood"], "进度0%｜等你落笔");
}

// Starts the research through the game's own command and then takes a new snapshot. The chip that
// said no topic was chosen now carries the node's name.
TEST(TechTreeViewModelTest, AStartedResearchIsTheCurrentOneWithItsActions) {
  Game g;
  ASSERT_TRUE(get_bool(g.hub->dispatch(Value{{"type", "tech.start_research"}, {"node_id", "seed_selection"}}),
                       "success"));
  const Value view = TechTreeViewModel::build_view(g.snapshot());
  EXPECT_EQ(view["current_research"]["id"], "seed_selection");
  EXPECT_EQ(chip(view, 1)["value"], "选种");
  std::vector<std::string> ids;
  // The ids are gathered first so that the test asks whether both actions are there, without tying
  // it to their order or to other actions.
  for (const Value& a : view["bottom_actions"]) ids.push_back(get_string(a, "id"));
  EXPECT_NE(std::find(ids.begin(), ids.end(), "accelerate_seed_selection"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "pause_seed_selection"), ids.end());
}

// Rows sit on both sides of the steps. Knowledge changes its word at 1, 400 and 1000. The
// completed word goes by the count, not the share: 4/8 and 5/10 are both half, yet only 5 reads
// 成体系. Percentages round, so 1/8 = 12.5% shows 13%.
TEST(TechTreeViewModelTest, MoodsFollowTheirThresholds) {
  struct Row {
    int64_t knowledge, completed;
    // Null means that the key is removed from the overview, which is a different case from a total
    // of 0; the 0 is shown as 1.
    Value total;
    double progress;
    bool paused;
    // The research mood looks at the unrounded progress: 0.995 prints as 100% but keeps the word
    // for a research under way, and only 1.0 reads as done. A paused research says so whatever its
    // progress, here at 60%.
    const char *knowledge_mood, *completed_mood, *progress_mood, *research_mood;
  };
  const std::vector<Row> rows = {
      {0, 0, 0, 0.0, false, "0点｜线索断了", "0/1｜刚开", "0%｜阶段", "进度0%｜等你落笔"},
      {1, 1, 8, 0.2, false, "1点｜只剩几段", "1/8｜刚开", "13%｜阶段", "进度20%｜刚拆出眉目"},
      {399, 2, 8, 0.5, false, "399点｜只剩几段", "2/8｜落地", "25%｜阶段", "进度50%｜步骤渐清"},
      {400, 3, nullptr, 0.995, false, "400点｜够推演", "3/3｜落地", "300%｜阶段", "进度100%｜步骤渐清"},
      {999, 5, 10, 1.0, false, "999点｜够推演", "5/10｜成体系", "50%｜阶段", "进度100%｜已经落地"},
      {1000, 4, 8, 0.6, true, "1000点｜满卷", "4/8｜落地", "50%｜阶段", "进度60%｜已暂停"},
  };
  Game g;
  const Value base = g.snapshot();
  for (const Row& r : rows) {
    // Each row starts from the untouched base. Without that, a total_count erased by one row would
    // be missing for the next.
    Value snap = base;
    Value& o = snap["tech_overview"];
    o["knowledge_text_value"] = r.knowledge;
    o["completed_count"] = r.completed;
    if (r.total.is_null())
      o.erase("total_count");
    else
      o["total_count"] = r.total;
    // The whole object is replaced, so nothing of the game's own current research mixes with the
    // row.
    o["current_research"] =
        Value{{"id", "seed_selection"}, {"name", "选种"}, {"progress", r.progress}, {"paused", r.paused}};
    const Value view = TechTreeViewModel::build_view(snap);
    // The knowledge text differs in every row and so serves as its name in failures.
    const std::string row = r.knowledge_mood;
    EXPECT_EQ(chip(view, 0)["value"], r.knowledge_mood) << row;
    EXPECT_EQ(chip(view, 2)["value"], r.completed_mood) << row;
    EXPECT_EQ(chip(view, 3)["value"], r.progress_mood) << row;
    EXPECT_EQ(view["current_research"]["progress_mood"], r.research_mood) << row;
  }
}

// Lengths count characters, not bytes, which matters for Chinese text in UTF-8. A name of 7
// becomes 5 plus the ellipsis, while a name of 6 stays whole. The description of 27 becomes 25
// plus the ellipsis.
TEST(TechTreeViewModelTest, LongTextsAreCutToTheirLength) {
  Game g;
  Value snap = g.snapshot();
  Value& o = snap["tech_overview"];
  o["current_research"] = Value{{"name", "七个字的研究名"}};
  const std::string long_text = "一二三四五六七八九十一二三四五六七八九十一二三四五六七";  // 27
  // The cost goes in as a number and is expected back as text.
  o["actions"] = Value::array({Value{{"id", "a"}, {"description", long_text}, {"cost", 50}}});
  Value view = TechTreeViewModel::build_view(snap);
  EXPECT_EQ(chip(view, 1)["value"], "七个字的研…");
  EXPECT_EQ(view["bottom_actions"][0]["description"], "一二三四五六七八九十一二三四五六七八九十一二三四五…");
  EXPECT_EQ(view["bottom_actions"][0]["cost"], "50");

  // The reference o still points into snap, so this edit is seen by the second build. Exactly six
  // characters is the longest name shown here uncut.
  o["current_research"] = Value{{"name", "六个字研究名"}};
  view = TechTreeViewModel::build_view(snap);
  EXPECT_EQ(chip(view, 1)["value"], "六个字研究名");
}

// The fallback goes by the branch id, not by the position of the tab. Renaming the first tab
// separates the two: it must not light up, while the farm nodes still appear.
TEST(TechTreeViewModelTest, WithNoActiveTabTheFarmBranchIsTheActiveOne) {
  Game g;
  Value snap = g.snapshot();
  for (Value& tab : snap["tech_overview"]["categories"]) tab["active"] = false;
  snap["tech_overview"]["categories"][0]["id"] = "elsewhere";
  const Value view = TechTreeViewModel::build_view(snap);
  EXPECT_FALSE(get_bool(view["category_tabs"][0], "active"));
  EXPECT_FALSE(view["tiers"].empty()) << "the farm nodes still belong to survival_agriculture";
  // With the tiers gone as well, the view gives an empty list, not a missing key or an error.
  snap["tech_overview"].erase("tiers");
  EXPECT_TRUE(TechTreeViewModel::build_view(snap)["tiers"].empty());
}

}  // namespace
}  // namespace tv
