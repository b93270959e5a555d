// The clock advance in its three modes and the daily settlement that every
// midnight crossed runs, step by step, in its fixed order.

#include "ui/gameplay/core/GameDataCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestModules.h"
#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/roster/IRosterSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/survival/IHouseholdHealthSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace {

using tv::Value;
using tv::test::CallLog;
using tv::test::FakeModule;

// A hub with a double in every slot the day settlement visits. The command
// "test.pass_time" settles with whatever effects the test sets.
struct DayGame {
  // All the doubles write to this one list, so it shows the order of calls across modules. It is
  // declared before the hub and so outlives the modules that point to it.
  CallLog log;
  // Read by the driver when a command settles, so it has to be filled before the dispatch.
  Value effects = Value::object();
  std::string last_type;
  // Points at the double the hub owns, so it is good for as long as the hub lives.
  tv::test::FakeRun* run = nullptr;
  std::unique_ptr<tv::GameDataCenter> hub;

  // The driver's settle function captures this object's address, so a DayGame has to stay where it
  // was built.
  explicit DayGame(Value state) {
    tv::GameModules m;
    auto add = [this](const std::string& name) { return std::make_unique<FakeModule>(name, &log); };
    auto driver = add("driver");
    driver->handled_types = {"test.pass_time", "calendar.advance_period"};
    driver->settle_fn = [this](const Value&, const Value&) {
      return Value{{"effects", effects}, {"result", Value{{"success", true}}}};
    };
    // The driver sits in the reputation slot and answers both command types, which lets one double
    // produce any time effect a test asks for.
    m.reputation = std::move(driver);
    m.story = add("story");
    m.quest = add("quest");
    m.farm = add("farm");
    m.weather = std::make_unique<tv::test::FakeWeather>("weather", &log);
    m.market = add("market");
    m.resource_economy = add("resource");
    m.trade = add("trade");
    m.tea = add("tea");
    auto manor = add("manor");
    // The manor's day step is given a real change to return, and settled_day expects a fate trace
    // for it straight after the step.
    manor->daily_fn = [](const Value&) { return Value{{"manor_change", Value{{"rank", "小院"}}}}; };
    m.manor = std::move(manor);
    m.tech = add("tech");
    m.explore = add("explore");
    m.storage = std::make_unique<tv::test::FakeStorage>("storage", &log);
    m.cooking = add("cooking");
    m.hunting = add("hunting");
    m.workshop = add("workshop");
    m.xinhuo = std::make_unique<tv::test::FakeXinhuo>("xinhuo", &log);
    m.roster = std::make_unique<tv::test::FakeRoster>("roster", &log);
    m.squad = std::make_unique<tv::test::FakeSquad>("squad", &log);
    m.pawn = add("pawn");
    m.longform = std::make_unique<tv::test::FakeLongform>("longform", &log);
    auto r = std::make_unique<tv::test::FakeRun>("run", &log);
    // Taken before ownership moves on, because the local pointer is empty afterwards.
    run = r.get();
    m.run_lifecycle = std::move(r);
    m.venture = add("venture");
    m.calendar = std::make_unique<tv::test::FakeCalendar>("calendar", &log);
    m.household_health = std::make_unique<tv::test::FakeHealth>(&log);
    hub = std::make_unique<tv::GameDataCenter>(std::move(m), std::move(state));
  }

  Value pass(Value time_effects, const std::string& type = "test.pass_time") {
    effects = std::move(time_effects);
    last_type = type;
    // Cleared before each command so that the building of the hub and earlier commands don't show
    // up in the next comparison.
    log.calls.clear();
    return hub->dispatch(Value{{"type", type}});
  }

  /// The settlement and continuous-system calls of the command's time step,
  /// in order: after its own fate trace, before the first observer.
  std::vector<std::string> time_calls() const {
    std::vector<std::string> out;
    for (const auto& c : log.calls) {
      // Observers run after the time step, so the first of them marks its end.
      if (c.rfind("observe:", 0) == 0) break;
      if (c == "fate:" + last_type) continue;
      // Calls with other prefixes are skipped, so a test compares time steps alone; rfind at
      // position 0 is a test for a prefix.
      for (const char* p : {"weather:", "daily:", "consumption:", "spoilage:", "day_account:", "processing:",
                            "advance:", "preview:story", "reconcile:quest", "fate:"}) {
        if (c.rfind(p, 0) == 0) {
          out.push_back(c);
          break;
        }
      }
    }
    return out;
  }
};

// Day and clock start in agreement. The one checkpoint is a marker by which a test can tell
// whether the list was left alone.
Value at(int64_t day, int64_t shichen) {
  return Value{{"day", day},
               {"calendar_clock", Value{{"absolute_day", day}, {"shichen", shichen}}},
               {"run_state", Value{{"status", "playing"}, {"checkpoints", Value::array({1})}}}};
}

// The steps of one settled day; `minutes` > 0 adds the storage processing of step 15.
std::vector<std::string> settled_day(int64_t day, int64_t minutes) {
  // The order is what is being tested. A step added to the day settlement or moved within it has
  // to be added or moved here too.
  std::vector<std::string> steps = {"weather:" + std::to_string(day),
                                    "daily:calendar",
                                    "daily:xinhuo",
                                    "daily:cooking",
                                    "consumption:longform",
                                    "daily:roster",
                                    "daily:squad",
                                    "daily:farm",
                                    "daily:explore"};
  // Comes directly before the storage step, so the processing is done before storage settles its
  // day.
  if (minutes > 0) steps.push_back("processing:" + std::to_string(minutes));
  for (const char* s :
       {"daily:storage", "daily:hunting", "spoilage:longform", "daily:workshop", "daily:manor", "fate:manor",
        "daily:tech", "daily:venture", "daily:market", "daily:resource", "daily:trade", "daily:tea",
        "daily:pawn", "preview:story", "day_account:longform:start:preview", "reconcile:quest",
        "daily:health", "daily:run"}) {
    steps.push_back(s);
  }
  return steps;
}

// A part with no minutes or no shichen makes no call at all, so the caller can pass 0 for either.
std::vector<std::string> continuous(int64_t shichen, int64_t minutes) {
  std::vector<std::string> out;
  if (minutes > 0) out.push_back("processing:" + std::to_string(minutes));
  if (shichen > 0) {
    out.push_back("advance:workshop:" + std::to_string(shichen));
    out.push_back("advance:tech:" + std::to_string(shichen));
  }
  return out;
}

// Joins the lists in the order given, so an expected run reads like the timeline: a stretch, a
// settled day, the next stretch.
template <class... Parts>
std::vector<std::string> join(Parts... parts) {
  std::vector<std::string> out;
  (out.insert(out.end(), parts.begin(), parts.end()), ...);
  return out;
}

TEST(GameDataCenterClockTest, OneMidnightSplitsTheStepAroundTheDaySettlement) {
  DayGame game(at(8, 10));
  // Asks the run double to keep the payload it is given, which the checks on the checkpoint below
  // read.
  game.run->take_payload = true;
  const Value result = game.pass(Value{{"time_change", Value{{"shichen", 5}}}});
  // The day has 12 shichen, so 5 from shichen 10 split into 2 before midnight and 3 after. The 300
  // minutes split the same way into 120 and 180, and the settlement itself gets none.
  EXPECT_EQ(game.time_calls(), join(continuous(2, 120), settled_day(9, 0), continuous(3, 180)));
  const Value& s = game.hub->state();
  EXPECT_EQ(s["calendar_clock"], (Value{{"absolute_day", 9}, {"shichen", 3}}));
  EXPECT_EQ(tv::get_int(s, "day"), 9);
  EXPECT_EQ(tv::get_int(s, "hours_passed"), 3);
  EXPECT_EQ(tv::get_string(s, "day_phase"), "morning");
  EXPECT_EQ(result["day_crossed"], (Value{{"day", 9}, {"phase_text", "上午"}}));
  // The transients live only inside the settlement; a checkpoint never holds checkpoints.
  EXPECT_FALSE(tv::has(s, "_day_start_snapshot"));
  EXPECT_FALSE(tv::has(s, "_story_preview"));
  EXPECT_FALSE(tv::has(game.run->last_payload, "_day_start_snapshot"));
  // The payload carries an emptied checkpoints field while the live state keeps its list, so the
  // stripping has to be done on a copy.
  EXPECT_EQ(game.run->last_payload["run_state"]["checkpoints"], Value::object());
  EXPECT_EQ(s["run_state"]["checkpoints"], Value::array({1}));
}

TEST(GameDataCenterClockTest, SeveralMidnightsSettleEachDayInTurn) {
  DayGame game(at(1, 0));
  game.pass(Value{{"time_change", Value{{"shichen", 30}}}});
  // 30 shichen from the start of day 1 are 12, 12 and 6, so two midnights are settled and the
  // clock stops at shichen 6 of day 3.
  EXPECT_EQ(game.time_calls(), join(continuous(12, 720), settled_day(2, 0), continuous(12, 720),
                                    settled_day(3, 0), continuous(6, 360)));
  EXPECT_EQ(game.hub->state()["calendar_clock"], (Value{{"absolute_day", 3}, {"shichen", 6}}));
}

TEST(GameDataCenterClockTest, DailyDaysAcrossAMonthGrantTheDaysProcessing) {
  DayGame game(at(30, 11));
  const Value result = game.pass(Value{{"day_advance", Value{{"days", 2}, {"reason", "休整"}}}});
  // One shichen is left of day 30, then a full day follows. In this mode the stretches carry no
  // minutes; the processing runs inside each settled day, 60 and then 180.
  EXPECT_EQ(game.time_calls(),
            join(continuous(1, 0), settled_day(31, 60), continuous(12, 0), settled_day(32, 180)));
  const Value& s = game.hub->state();
  EXPECT_EQ(s["calendar_clock"], (Value{{"absolute_day", 32}, {"shichen", 0}}));
  // Day 32 already reads as the early part of the second month, so the step did cross the month's
  // end.
  EXPECT_EQ(tv::TimeProgressionSystem::month_beat_text(tv::get_int(s, "day")), "1年2月上旬");
  EXPECT_EQ(result["day_crossed"], (Value{{"day", 32}, {"phase_text", "拂晓"}}));
  // Two settled days of the clock's own step: satiety 45 -> 30 -> 15.
  EXPECT_EQ(tv::get_int(s, "household_satiety"), 15);
}

TEST(GameDataCenterClockTest, AggregatePeriodJumpsWithoutADaySettlement) {
  DayGame game(at(31, 5));
  const Value result = game.pass(Value{{"time_change", Value{{"mode", "aggregate_period"}, {"days", 30}}}},
                                 "calendar.advance_period");
  // Thirty days of 12 shichen make one stretch of 360, with 5400 minutes, which is 180 a day. No
  // midnight is settled on the way, and the shichen stays at 5.
  EXPECT_EQ(game.time_calls(), continuous(360, 5400));
  EXPECT_EQ(game.hub->state()["calendar_clock"], (Value{{"absolute_day", 61}, {"shichen", 5}}));
  EXPECT_FALSE(tv::has(result, "day_crossed"));  // a period advance never announces a day
}

TEST(GameDataCenterClockTest, GossipOlderThanAWeekIsDroppedAtTheDayStart) {
  Value state = at(9, 0);
  state["recent_milestone_gossip"] =
      Value::array({Value{{"milestone_id", "first_field"}, {"trigger_day", 3}}});
  DayGame game(state);
  // The days can be given as a bare number as well as a record. On day 10 an entry from day 3 is 7
  // days old and stays; a day later it is 8 and goes.
  game.pass(Value{{"day_advance", 1}});
  EXPECT_EQ(tv::array_ref(game.hub->state(), "recent_milestone_gossip").size(), 1u);  // day 10 keeps it
  game.pass(Value{{"day_advance", 1}});
  EXPECT_TRUE(tv::array_ref(game.hub->state(), "recent_milestone_gossip").empty());  // day 11 drops it
}

// Day by day the gossip keeps its entries of the last week in their order, and
// the list is written (its revision moved) only on a day one goes.
TEST(GameDataCenterClockTest, TheGossipIsWrittenOnlyOnADayAnEntryGoes) {
  struct Day {
    std::vector<int64_t> kept;  // the trigger days left after the day starts
    bool written;
  };
  Value state = at(9, 0);
  Value gossip = Value::array();
  // The days are out of order on purpose, so the test can tell keeping the list's order from
  // sorting it.
  for (int64_t day : {3, 9, 2, 5, 10}) gossip.push_back(Value{{"milestone_id", day}, {"trigger_day", day}});
  gossip.push_back("not a record");
  state["recent_milestone_gossip"] = gossip;
  DayGame game(state);
  // An entry goes once it is 8 days old: day 2 on day 10, day 3 on day 11 and day 5 on day 13.
  const Day days[] = {
      {{3, 9, 5, 10}, true},  // day 10: day 2 and the entry without a day go
      {{9, 5, 10}, true},     // day 11
      {{9, 5, 10}, false},    // day 12: all within the week
      {{9, 10}, true},        // day 13
      {{9, 10}, false},       // day 14
  };
  for (const Day& day : days) {
    SCOPED_TRACE(::testing::Message()
                 << "day "
                 << tv::get_int(tv::dict_ref(game.hub->state(), "calendar_clock"), "absolute_day") + 1);
    // Taken before the day passes, so the check below asks whether this one section was written
    // during the step, whatever else moved.
    const uint64_t revision = game.hub->section_revisions().now();
    game.pass(Value{{"day_advance", 1}});
    std::vector<int64_t> kept;
    for (const Value& entry : tv::array_ref(game.hub->state(), "recent_milestone_gossip"))
      kept.push_back(tv::get_int(entry, "trigger_day"));
    EXPECT_EQ(kept, day.kept);
    EXPECT_EQ(game.hub->section_revisions().changed_since(
                  tv::HubSnapshotBuilder::Inputs{"recent_milestone_gossip"}, revision),
              day.written);
  }
}

TEST(GameDataCenterClockTest, MinuteSplitFollowsTheShichenOfEachSegment) {
  using V = std::vector<int64_t>;
  // The minutes are shared in proportion to the shichen: 300 over 2 and 3 gives 60 for each.
  EXPECT_EQ(tv::GameDataCenter::_allocate_processing_minutes(300, V{2, 3}), (V{120, 180}));
  // A share of 100 / 13 is cut to 7, and what rounding leaves over goes to the long stretch, so
  // the parts still add up to 100. A stretch without shichen gets nothing.
  EXPECT_EQ(tv::GameDataCenter::_allocate_processing_minutes(100, V{1, 12, 0}), (V{7, 93, 0}));
  // With no shichen to divide by, the first stretch takes all the minutes, so none are lost.
  EXPECT_EQ(tv::GameDataCenter::_allocate_processing_minutes(50, V{0, 0}), (V{50, 0}));
  EXPECT_EQ(tv::GameDataCenter::_allocate_processing_minutes(0, V{3, 3}), (V{0, 0}));
}

}  // namespace
