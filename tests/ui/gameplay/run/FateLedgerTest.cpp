// The fate ledger: what a trace entry records and which entries an ending's
// evidence picks.

#include "ui/gameplay/run/FateLedger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "ui/gameplay/run/RunLifecycleSystem.h"

namespace tv {
namespace {

// Feeds small JSON states to the fate ledger and compares its answers whole. A metrics snapshot
// flattens several state sections into nine numbers, a trace entry is the difference between an
// earlier snapshot and the state as it now stands, and an ending's recent trace and trigger
// evidence are read back out of the ledger and the state. Recording goes through
// RunLifecycleSystem, which appends to the state's own run_state. J dereferences the parse result
// unchecked, so each literal must be valid JSON.
Value J(const char* text) { return *parse_json(text); }

TEST(FateLedgerTest, MetricsReadTheirSectionsWithDefaults) {
  // The text in place of the manor reads as a missing section, giving a defense_score of 0, and
  // the absent household_health reads as 100. The ticket without a status counts as open, hence
  // two open ones. Forfeited is 2 from the two history entries; adding the one forfeited ticket on
  // top would give 3.
  const Value state = J(R"({"npc_affections":{"vuz":-12},"threat":{"liu_pressure":40},"manor":"broken",
      "market":{"silver_wen":320},"pawn":{"tickets":[{"status":"open"},{},{"status":"forfeited"}],
      "forfeiture_history":[1,2]}})");
  EXPECT_EQ(FateLedger::metrics_snapshot(state),
            J(R"({"household_health":100,"qingyi_relation":-12,"liu_pressure":40,"official_attention":0,
                  "bandit_threat":0,"defense_score":0,"silver_wen":320,"open_ticket_count":2,
                  "forfeited_ticket_count":2})"));
  // A status that is not text reads as open; only a matching text counts otherwise.
  const Value odd =
      J(R"({"pawn":{"tickets":[{"status":5},{"status":"redeemed"},"junk",{"status":"open"}]}})");
  // Two count as open: the ticket with the numeric status and the last one. The "junk" entry is
  // not a record and counts for neither status.
  EXPECT_EQ(FateLedger::ticket_count(odd, "open"), 2);
  EXPECT_EQ(FateLedger::ticket_count(odd, "redeemed"), 1);
}

// Members named alike (same length, same start) are not taken for the six
// the metrics read, wherever those stand in the state.
TEST(FateLedgerTest, MetricsFindTheirSectionsAmongLookalikes) {
  // The decoys carry values that would show if a lookup matched loosely: "thread" would give a
  // bandit_threat of 6 instead of 30, "threats" a liu_pressure of 5 instead of 0, and "marker" a
  // silver_wen of 2 instead of 88.
  const Value state = J(R"({"household_hunger":7,"npc_affection_x":{"vuz":9},"threats":{"liu_pressure":5},
      "thread":{"bandit_threat":6},"manors":{"defense_score":1},"marker":{"silver_wen":2},"pawns":{},
      "pawn":{"forfeiture_history":[1]},"market":{"silver_wen":88},"threat":{"bandit_threat":30},
      "manor":{"defense_score":14},"npc_affections":{"vuz":3},"household_health":61})");
  EXPECT_EQ(FateLedger::metrics_snapshot(state),
            J(R"({"household_health":61,"qingyi_relation":3,"liu_pressure":0,"official_attention":0,
                  "bandit_threat":30,"defense_score":14,"silver_wen":88,"open_ticket_count":0,
                  "forfeited_ticket_count":1})"));
}

// The members named as read are exactly those whose loss moves a metric: the
// hub looks for no trace after a set that wrote none of them.
TEST(FateLedgerTest, TheReadMembersAreTheOnesTheMetricsComeFrom) {
  // Each metric section holds a value away from its default (health 61 against 100, the others
  // above 0), because erasing a section that already read as its default would change nothing and
  // hide a missing name.
  const Value state = J(R"({"household_health":61,"npc_affections":{"vuz":3},"threat":{"bandit_threat":30},
      "manor":{"defense_score":14},"market":{"silver_wen":88},"pawn":{"forfeiture_history":[1]},
      "inventory":{"millet_grain":4},"calendar_clock":{"absolute_day":3},"prestige":9,"run_state":{}})");
  const Value all = FateLedger::metrics_snapshot(state);
  const std::vector<std::string_view>& reads = FateLedger::metric_reads();
  for (const auto& [key, value] : state.items()) {
    SCOPED_TRACE(key);
    Value without = state;
    without.erase(key);
    const bool named = std::find(reads.begin(), reads.end(), key) != reads.end();
    EXPECT_EQ(FateLedger::metrics_snapshot(without) != all, named);
  }
  // The loop visits just the members of this state, so a name listed as read but absent here would
  // slip past it; the count catches that.
  EXPECT_EQ(reads.size(), 6u);
}

TEST(FateLedgerTest, TraceRecordsOnlyWhatMovedUnderAContext) {
  RunLifecycleSystem run;
  Value state = J(R"({"calendar_clock":{"absolute_day":6,"shichen":4},"household_health":40,
                      "market":{"silver_wen":100}})");
  // The snapshot has to be taken before the state is changed below, since the trace is nothing but
  // the difference between the two.
  const Value before = run.fate_metrics_snapshot(state);
  const Value context = J(R"({"source_type":"command","source_id":"market.sell","title":"卖粮"})");

  EXPECT_FALSE(run.record_fate_trace(state, before, context));  // nothing moved
  // A refused trace leaves the state as it was and does not even create an empty run_state.
  EXPECT_FALSE(has(state, "run_state"));

  state["household_health"] = 35;
  state["market"]["silver_wen"] = 160;
  EXPECT_FALSE(run.record_fate_trace(state, before, Value::object()));  // no context: no trace
  EXPECT_FALSE(has(state, "run_state"));
  EXPECT_TRUE(run.record_fate_trace(state, before, context));
  const Value& ledger = state["run_state"]["fate_ledger"];
  ASSERT_EQ(ledger.size(), 1u);
  // Two of the nine metrics moved, so two changes are listed, each with delta as after minus
  // before: 35 - 40 = -5 and 160 - 100 = 60. Day and shichen come from the state's calendar clock.
  EXPECT_EQ(ledger[0],
            J(R"({"day":6,"shichen":4,"source_type":"command","source_id":"market.sell","title":"卖粮",
      "body":"","changes":[
        {"metric":"household_health","label":"家人健康","before":40,"after":35,"delta":-5},
        {"metric":"silver_wen","label":"银钱","before":100,"after":160,"delta":60}]})"));
  // A context that names only its source still gets an entry; title and source_type are filled
  // with defaults.
  EXPECT_EQ(FateLedger::trace_entry(state, before, J(R"({"source_id":"x"})"))["title"], "状态结算");
  EXPECT_EQ(FateLedger::trace_entry(state, before, J(R"({"source_id":"x"})"))["source_type"], "system");
}

TEST(FateLedgerTest, RecentTraceKeepsTheEndingsMetricsNewestFirstAtMostThree) {
  Value ledger = Value::array();
  auto entry = [](int day, const char* metric) {
    return Value{{"day", day},
                 {"title", "日结"},
                 {"changes", Value::array({Value{{"metric", metric}, {"delta", -1}}})}};
  };
  ledger.push_back(entry(1, "household_health"));
  ledger.push_back(entry(2, "silver_wen"));
  ledger.push_back("not an entry");
  ledger.push_back(entry(3, "household_health"));
  ledger.push_back(entry(4, "household_health"));
  ledger.push_back(entry(5, "household_health"));
  // Read from the newest back: days 5, 4 and 3 fill the three places, the text entry is passed
  // over, and day 1 no longer fits. Day 2 moved only silver, which is not among this ending's
  // metrics.
  const Value trace = FateLedger::recent_trace(ledger, "starved_house");
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0]["day"], 5);
  EXPECT_EQ(trace[2]["day"], 3);
  ASSERT_EQ(FateLedger::recent_trace(ledger, "debt_sold_manor").size(), 1u);
  EXPECT_EQ(FateLedger::recent_trace(ledger, "debt_sold_manor")[0]["day"], 2);
  // An ending with no metrics of its own picks nothing rather than everything.
  EXPECT_TRUE(FateLedger::recent_trace(ledger, "unknown_end").empty());
}

TEST(FateLedgerTest, TriggerEvidenceTexts) {
  const Value state = J(R"({"threat":{"liu_pressure":88,"official_attention":70,"bandit_threat":75},
      "manor":{"defense_score":12},"market":{"silver_wen":150},"pawn":{"forfeiture_history":[1,2]},
      "npc_affections":{"vuz":-40},"household_health":0,
      "last_health_settlement":{"cause":"断粮第3/3天","health_before":15,"health_after":0}})");
  // One state serves all the rows, so each text shows which numbers its ending reads. The last row
  // has an id without a text of its own and gets the general one.
  struct Row {
    const char* id;
    const char* title;
    const char* body;
  } rows[] = {
      {"starved_house", "家人健康归零", "断粮第3/3天；家人健康 15→0。"},
      {"family_scattered", "青漪关系越过离散线", "青漪关系 -40（离散线 -35）。"},
      {"debt_sold_manor", "债务处置失守", "刘家压力 88｜已没收当票 2｜银钱 150文。"},
      {"grain_market_case", "查账危局未解", "官面注意 70（案发线 65）且县衙查账仍在等待处置。"},
      {"other", "命线失守", "结局触发时的状态已写入命运账本。"},
  };
  for (const Row& row : rows) {
    const Value e = FateLedger::trigger_evidence(state, row.id);
    EXPECT_EQ(e["title"], row.title) << row.id;
    EXPECT_EQ(e["body"], row.body) << row.id;
  }
}

// The black wind speaks of what its conditions read: a breach names the score
// the raid was fought with, not the manor's stored score (which only two
// household choices move); before any breach only the bandits' pressure.
TEST(FateLedgerTest, TheBlackWindsEvidenceNamesTheRaidItWasFoughtWith) {
  struct Row {
    const char* name;
    const char* raid;
    const char* title;
    const char* body;
  } rows[] = {
      {"breached on its second wave",
       R"({"outcome":"breach","wave_history":[{"defense_score":51},{"defense_score":47}]})", "夜袭已破防",
       "本次夜袭结果为破防；防御评分 47，黑风威胁 75。"},
      {"warned before any raid", "{}", "黑风威胁压境", "黑风威胁 75，院墙还没被破开。"},
      {"warned after a raid held", R"({"outcome":"hold","wave_history":[{"defense_score":60}]})",
       "黑风威胁压境", "黑风威胁 75，院墙还没被破开。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value state = J(R"({"threat":{"bandit_threat":75},"manor":{"defense_score":12}})");
    // The manor's stored score stays at 12 beside the raid, so a text built from it would read 12
    // instead of 47, the score of the last wave.
    state["manor"]["night_raid"] = J(row.raid);
    const Value e = FateLedger::trigger_evidence(state, "black_wind_burned_manor");
    EXPECT_EQ(e["title"], row.title);
    EXPECT_EQ(e["body"], row.body);
  }
}

}  // namespace
}  // namespace tv
