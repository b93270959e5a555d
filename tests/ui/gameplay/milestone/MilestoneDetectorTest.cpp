// Milestones: the path walk and comparisons, one report per milestone through
// the hub, and the achieved set carried across a save and reload.

#include "ui/gameplay/milestone/MilestoneDetector.h"

#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"

namespace tv {
namespace {

// The parse result is dereferenced unchecked, so every literal passed here must be valid JSON.
Value J(const char* text) { return *parse_json(text); }

TEST(MilestoneDetectorTest, PathsAndComparisons) {
  const Value state = J(R"({"market":{"silver_wen":500},"note":"12户人家","list":[5],"flags":{"ok":true},
                            "real":2.0})");
  // The threshold is a Value rather than a number so that one table can mix numeric, text and
  // boolean comparisons.
  struct Row {
    const char* path;
    const char* op;
    Value threshold;
    bool reached;
  } rows[] = {
      {"market.silver_wen", "gte", 500, true},
      {"market.silver_wen", "", 500, true},  // gte by default
      {"market.silver_wen", "gt", 500, false},
      {"market.silver_wen", "lt", 501, true},
      {"missing.section", "lte", 0, true},  // a missing step reads 0
      {"market.silver_wen.deeper", "eq", 0, true},
      {"list", "gte", 1, false},  // lists compare as 0
      {"market", "gt", -1, true},
      {"note", "gt", 10, true},  // the text's leading number
      {"note", "eq", "12户人家", true},
      {"flags.ok", "eq", true, true},
      {"flags.ok", "neq", true, false},
      {"real", "eq", 2, true},  // whole numbers print alike
      {"market.silver_wen", "between", 1, false},
  };
  for (const Row& row : rows) {
    // Each row goes through both steps, so a failure can come from the walk or the comparison.
    // "market.silver_wen" yields 500, which passes "gte" 500 but not "gt" 500. The unknown
    // operator "between" gives false even though 500 is above 1.
    const Value value = MilestoneDetector::value_at(state, row.path);
    EXPECT_EQ(MilestoneDetector::compare(value, row.op, row.threshold), row.reached)
        << row.path << " " << row.op;
  }
}

// "test.earn" adds the command's wen to the purse.
class EarnModule : public GameModule {
 public:
  // The list is static because callers get a reference, which must outlive the call.
  const std::vector<std::string>& handled() const override {
    static const std::vector<std::string> types = {"test.earn"};
    return types;
  }
  Value preview(const Value&, const Value&) const override { return Value{{"available", true}}; }
  // The earning is returned as an effect and the purse is not touched here. "refuse" only turns
  // success off; the currency change is still returned, which lets a test move the purse with a
  // failed command.
  Value settle(const Value&, const Value& command, Value&) const override {
    const bool refused = get_bool(command, "refuse");
    return Value{{"effects", Value{{"currency_change", Value{{"silver_wen", get_int(command, "wen")}}}}},
                 {"result", Value{{"success", !refused}}}};
  }
};

// Only the first two entries can be reached; the others lack an id, lack a path or are not
// objects. The higher threshold comes first, so a report in file order differs from one sorted by
// threshold. No entry names an operator, so the default applies.
Value definitions() {
  return J(R"({"milestones":[
    {"id":"purse_500","watch_key":"market.silver_wen","threshold":500,"title":"钱袋有了分量",
     "on_reach":{"npc_change":{"village_attitude":2}},"points":15},
    {"id":"purse_200","watch_key":"market.silver_wen","threshold":200,"title":"小有积蓄"},
    {"id":"","watch_key":"market.silver_wen"},
    {"id":"no_path","watch_key":""},
    "not a definition"
  ]})");
}

// The signal handler captures this, so a Game must stay where it was constructed. The raw detector
// pointer is valid only while the hub, which takes over the modules, is alive.
struct Game {
  MilestoneDetector* detector = nullptr;
  std::unique_ptr<GameDataCenter> hub;
  std::vector<std::string> signalled;

  // The order matters: the raw pointer is taken and the handler connected before the detector is
  // moved away, and the loading check reads the state before it is moved into the hub.
  Game(Value state, const Value& achieved) {
    GameModules m;
    m.market = std::make_unique<EarnModule>();
    auto d = std::make_unique<MilestoneDetector>(definitions());
    detector = d.get();
    d->milestone_triggered.connect([this](const Value& def) { signalled.push_back(get_string(def, "id")); });
    // An empty list stands for a new game, which skips the silent check, so nothing is marked
    // before the first command.
    if (!achieved.empty()) {
      d->load_achieved(achieved);
      d->check_milestones(state);  // what loading does: marked, never announced
    }
    m.milestone_detector = std::move(d);
    hub = std::make_unique<GameDataCenter>(std::move(m), std::move(state));
  }
  Value earn(int64_t wen, bool refuse = false) {
    return hub->dispatch(Value{{"type", "test.earn"}, {"wen", wen}, {"refuse", refuse}});
  }
};

// The purse of 100 is below both thresholds, day 3 reappears as the gossip's trigger_day, and -30
// is the base for the attitude reward.
Value start_state() {
  return J(
      R"({"calendar_clock":{"absolute_day":3,"shichen":1},"market":{"silver_wen":100},"village_attitude":-30})");
}

std::vector<std::string> reported(const Value& result) {
  std::vector<std::string> ids;
  for (const Value& m : array_ref(result, "triggered_milestones")) ids.push_back(get_string(m, "id"));
  return ids;
}

TEST(MilestoneDetectorTest, ReportedOnceInFileOrderWithItsReward) {
  Game game(start_state(), Value::array());
  // 100 + 50 = 150, still short of 200.
  EXPECT_TRUE(reported(game.earn(50)).empty());

  // A refused command that still moved the purse reports what it reached.
  const Value first = game.earn(450, true);
  EXPECT_FALSE(get_bool(first, "success"));
  // 150 + 450 = 600 passes both thresholds in one command, and purse_500 leads because it is
  // defined first.
  EXPECT_EQ(reported(first), std::vector<std::string>({"purse_500", "purse_200"}));
  EXPECT_EQ(first["triggered_milestones"][0]["points"], 15);  // the whole definition travels
  // Only purse_500 carries an on_reach reward: -30 + 2 = -28.
  EXPECT_EQ(game.hub->state()["village_attitude"], -28);
  EXPECT_EQ(
      game.hub->state()["recent_milestone_gossip"],
      J(R"([{"milestone_id":"purse_500","trigger_day":3},{"milestone_id":"purse_200","trigger_day":3}])"));
  EXPECT_EQ(game.signalled, std::vector<std::string>({"purse_500", "purse_200"}));

  // The purse of 1600 still meets both conditions, so only the achieved set keeps them from being
  // reported again.
  EXPECT_TRUE(reported(game.earn(1000)).empty());
  EXPECT_EQ(game.signalled.size(), 2u);
  EXPECT_EQ(game.detector->get_achieved_ids(), Value::array({"purse_500", "purse_200"}));
}

TEST(MilestoneDetectorTest, AchievedSetSurvivesASaveAndReload) {
  Game before(start_state(), Value::array());
  // 100 + 150 = 250 reaches 200 but not 500, leaving one milestone for after the reload.
  ASSERT_EQ(reported(before.earn(150)), std::vector<std::string>({"purse_200"}));
  // The save record carries the ids beside the state.
  const Value record =
      Value{{"state", before.hub->state()}, {"achieved_milestones", before.detector->get_achieved_ids()}};
  // Going through text makes the second game start from what a written save would hold, not from
  // the live values.
  const Value reread = *parse_json(canonical_json(record));

  Game after(reread["state"], reread["achieved_milestones"]);
  EXPECT_TRUE(reported(after.earn(10)).empty()) << "already reported before the save";
  // 250 + 10 + 300 = 560, so the milestone still open at the save is reported now.
  EXPECT_EQ(reported(after.earn(300)), std::vector<std::string>({"purse_500"}));

  // A loaded state that already meets a milestone the list lacks marks it silently.
  Value rich = start_state();
  // 900 meets both milestones while the list names only purse_200, so the constructor's check has
  // to mark purse_500.
  rich["market"]["silver_wen"] = 900;
  Game loaded(rich, Value::array({"purse_200"}));
  EXPECT_TRUE(reported(loaded.earn(1)).empty());
  // The missing key shows that silent marking leaves no gossip behind, either at loading or at the
  // next command.
  EXPECT_FALSE(has(loaded.hub->state(), "recent_milestone_gossip"));
  EXPECT_TRUE(loaded.detector->is_achieved("purse_500"));

  // load_achieved replaces the set, keeping only ids the definitions name, once each.
  loaded.detector->load_achieved(J(R"(["purse_500", "x", 7, "purse_500", "purse_200"])"));
  // "x" is in no definition, 7 is not text and the second purse_500 is a repeat, so two ids
  // remain.
  EXPECT_EQ(loaded.detector->get_achieved_ids(), Value::array({"purse_500", "purse_200"}));
}

// Found by attack: 100,000 entries in `achieved_milestones` took 15.7 s to
// load (each one looked up in a list of the ones before), and kept them all.
TEST(MilestoneDetectorTest, AHugeLoadedListIsQuickAndKeepsOnlyKnownIds) {
  MilestoneDetector detector(definitions());
  Value ids = Value::array();
  // Every thousandth entry is purse_200, giving 100 copies among 99,900 distinct unknown ids, so
  // both repeats and junk are exercised.
  for (int i = 0; i < 100000; ++i)
    ids.push_back(i % 1000 == 0 ? std::string("purse_200") : "junk_" + std::to_string(i));
  const auto start = std::chrono::steady_clock::now();
  detector.load_achieved(ids);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(detector.get_achieved_ids(), Value::array({"purse_200"}));
  EXPECT_LT(seconds, 2.0);
}

TEST(MilestoneDetectorTest, PackagedDefinitionsAreUsable) {
  // The root must be set before the detector is built, because the default constructor loads the
  // definitions from it.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  MilestoneDetector detector;
  // This stops the test if loading failed; otherwise the loop below would pass without checking
  // anything.
  ASSERT_GE(detector.definitions().size(), 8u);
  std::vector<std::string> ids;
  for (const Value& d : detector.definitions()) {
    const std::string id = get_string(d, "id");
    EXPECT_FALSE(id.empty());
    EXPECT_FALSE(get_string(d, "watch_key").empty()) << id;
    EXPECT_TRUE(contains_cjk(get_string(d, "title"))) << id;
    EXPECT_TRUE(contains_cjk(get_string(d, "body"))) << id;
    // Achievement is tracked by id, so two definitions sharing one could not be told apart.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << "duplicate " << id;
    ids.push_back(id);
  }
  // A fresh day-1 household reaches none of them; a first meal reaches one.
  const Value day1 = J(R"({"calendar_clock":{"absolute_day":1,"shichen":0},"market":{"silver_wen":0},
                          "village_attitude":-30,"rebirth_count":0,"story_flags":{}})");
  EXPECT_TRUE(detector.check_milestones(day1).empty());
  Value fed = day1;
  fed["story_flags"]["first_meal_done"] = true;
  const Value reached = detector.check_milestones(fed);
  // The assertion guards the index on the next line.
  ASSERT_EQ(reached.size(), 1u);
  EXPECT_EQ(reached[0]["id"], "first_meal_served");
}

TEST(MilestoneDetectorTest, MissingDefinitionsFileLeavesAnEmptyListWithOneWarning) {
  const std::string empty_root = std::string(TOLVASH_BINARY_DIR) + "/h12_empty_res";
  files::make_dirs(empty_root);
  files::set_res_root(empty_root);
  std::vector<std::string> warnings;
  // The sink holds a reference to the local vector, so the old one must be put back before this
  // test ends. Other log levels are ignored.
  auto old = log::set_sink([&warnings](log::Level level, const std::string& text) {
    if (level == log::Level::Warning) warnings.push_back(text);
  });
  // Construction happens while both the empty root and the capturing sink are in place, since that
  // is when the file is looked for.
  MilestoneDetector detector;
  log::set_sink(old);
  // The root is global, so it is restored for whatever test runs next.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  EXPECT_TRUE(detector.definitions().empty());
  // Comparing the whole vector fails on a second warning as well as on none.
  EXPECT_EQ(
      warnings,
      std::vector<std::string>(
          {"MilestoneDetector: missing definitions at res://ui/gameplay/data/milestone_definitions.json"}));
  EXPECT_TRUE(detector.check_milestones(J(R"({"a":1})")).empty());
}

}  // namespace
}  // namespace tv
