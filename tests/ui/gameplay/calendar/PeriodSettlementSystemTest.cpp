// The monthly jump through the hub's command road: one command settles thirty
// days, an interruption is stored and resumed, the read model forecasts it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/calendar/CalendarSystem.h"
#include "ui/gameplay/calendar/PeriodSettlementSystem.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

// An unreadable file and text that does not parse both end as an empty object. A wrong resource
// path therefore doesn't stop a test here; it shows up later as a failed expectation, which is why
// the soap test first checks that venture adapters were loaded.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

// Builds the household that the expected figures below are counted from: a purse of 100 wen, 20
// sweet potatoes, a family of 3 and a bandit threat of 20. Month turns are already unlocked, so a
// test about the gate has to undo that itself. Changing a number here shifts the results in
// several tests.
Value estate(int64_t day, int64_t shichen) {
  Value state = Value::object();
  state["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", shichen}};
  state["calendar"] = CalendarSystem().initial_state();
  state["calendar"]["monthly_unlocked"] = true;
  state["story_flags"] =
      Value{{"chapter1_first_hour_complete", true}, {"chapter1_day30_summary_completed", true}};
  state["population"] = Value{{"family", 3}};
  state["inventory"] = Value{{"sweet_potato", 20}};
  state["market"] = Value{{"silver_wen", 100}};
  state["threat"] = Value{{"official_attention", 10}, {"bandit_threat", 20}, {"public_unrest", 10}};
  // Starts empty so that a refused jump can be shown to have left no entry behind.
  state["period_result"] = Value::object();
  return state;
}

// Puts the calendar and the settlement into one hub so commands take the same route as in play.
// The hub owns both modules; period is a plain pointer to the settlement inside it and must not be
// used after the hub is gone.
struct MonthlyGame {
  std::unique_ptr<GameDataCenter> hub;
  const PeriodSettlementSystem* period = nullptr;

  explicit MonthlyGame(Value state) {
    auto settlement = std::make_unique<PeriodSettlementSystem>(load("ventures_chapter1.json"));
    // The address is taken before ownership moves on. Moving a unique_ptr leaves the object where
    // it is, so the pointer given to CalendarSystem still holds once the settlement sits in
    // modules.
    period = settlement.get();
    GameModules modules;
    modules.calendar = std::make_unique<CalendarSystem>(period);
    modules.period = std::move(settlement);
    hub = std::make_unique<GameDataCenter>(std::move(modules), std::move(state));
  }
  const Value& state() const { return hub->state(); }
  // The one way a test stands in for another module's work (a raid settled).
  Value& writable() { return const_cast<Value&>(hub->state()); }
  // Returns the hub's answer to the command; what the month changed has to be read from state().
  Value advance() { return hub->dispatch(Value{{"type", "calendar.advance_period"}}); }
};

// Starts on day 30, so the jump lands on day 60, and the shichen stays at 5 because whole days are
// added.
TEST(PeriodSettlementSystemTest, AMonthPassesInOneJump) {
  MonthlyGame game(estate(30, 5));
  const Value result = game.advance();
  ASSERT_TRUE(get_bool(result, "success")) << result;
  EXPECT_EQ(get_string(result, "title"), "月度方略落定");
  // The jump is not reported as a night passing, although thirty days went by.
  EXPECT_FALSE(has(result, "day_crossed"));
  EXPECT_EQ(game.state()["calendar_clock"], (Value{{"absolute_day", 60}, {"shichen", 5}}));

  const Value& entry = dict_ref(game.state(), "period_result");
  EXPECT_EQ(get_int(entry, "absolute_day"), 60);
  EXPECT_EQ(get_int(entry, "year"), 1);
  EXPECT_EQ(get_int(entry, "month"), 2);
  // This is the month's net change, not what is left in the purse: 100 - 45 gives the 55 checked
  // further down.
  EXPECT_EQ(get_int(entry, "silver_wen"), -45);
  EXPECT_EQ(get_string(entry, "policy_id"), "production_focus");

  const Value& calendar = dict_ref(game.state(), "calendar");
  EXPECT_EQ(get_string(calendar, "era"), "manor_monthly");
  EXPECT_EQ(get_int(calendar, "day_of_month"), 30);  // the clock's own day of the month
  // The turn index equals the absolute day, not a count of jumps; after one jump it is already 60.
  EXPECT_EQ(get_int(calendar, "turn_index"), 60);
  // Asserted rather than expected, because the next line indexes the first element. That element
  // must equal period_result, so the month's record is kept in two places with the same content.
  ASSERT_EQ(array_ref(calendar, "history").size(), 1u);
  EXPECT_EQ(array_ref(calendar, "history")[0], entry);

  // The bundle landed: purse, stock, threat and prestige.
  EXPECT_EQ(get_int(dict_ref(game.state(), "market"), "silver_wen"), 55);
  // The threat falls by 12, from the 20 set in estate.
  EXPECT_EQ(get_int(dict_ref(game.state(), "threat"), "bandit_threat"), 8);
  // estate sets no prestige, so the month's gain starts from nothing.
  EXPECT_EQ(get_int(game.state(), "prestige"), 2);
  // Six fewer than the 20 at the start, net of whatever the month brought in and used up.
  EXPECT_EQ(get_int(dict_ref(game.state(), "inventory"), "sweet_potato"), 14);
}

// Either calendar.monthly_unlocked or a stored turn_unit of "month" opens the jump. The day-30
// story flag alone does not open it on day 1, which the third row pins down.
TEST(PeriodSettlementSystemTest, TheJumpWaitsForMonthMode) {
  struct Row {
    const char* name;
    bool unlocked;
    bool day30_flag;
    const char* turn_unit;
    bool opens;
  };
  const Row rows[] = {
      {"first morning", false, false, "day", false},
      {"council unlocked", true, false, "day", true},
      {"month mode flag before the thirtieth day", false, true, "day", false},
      {"stored month turns", false, false, "month", true},
  };
  for (const Row& row : rows) {
    Value start = estate(1, 2);
    // estate has already unlocked the month, so the row's values must overwrite the flag, the turn
    // unit and the story flags before the game is built.
    start["calendar"]["monthly_unlocked"] = row.unlocked;
    start["calendar"]["turn_unit"] = row.turn_unit;
    // Replaces the whole object, which also drops the first-hour flag that estate sets.
    start["story_flags"] = Value{{"chapter1_day30_summary_completed", row.day30_flag}};
    MonthlyGame game(start);
    // Asked before the command is sent, since a successful advance changes the state the preview
    // reads.
    const Value preview = game.hub->preview(Value{{"type", "calendar.advance_period"}});
    EXPECT_EQ(get_bool(preview, "available"), row.opens) << row.name;
    const Value result = game.advance();
    EXPECT_EQ(get_bool(result, "success"), row.opens) << row.name << " " << result;
    // An opened row has moved the clock, so the checks for an untouched state below would not
    // apply to it.
    if (row.opens) continue;
    EXPECT_EQ(get_string(result, "title"), "议事厅未开") << row.name;
    // The greyed-out offer and the refused command must give the player the same reason.
    EXPECT_EQ(get_string(preview, "body"), get_string(result, "body")) << row.name;
    EXPECT_EQ(game.state()["calendar_clock"], (Value{{"absolute_day", 1}, {"shichen", 2}})) << row.name;
    // A closed gate leaves nothing to resume, unlike a raid, which refuses the jump but stores a
    // pending record.
    EXPECT_FALSE(has(game.state(), "pending_period_resume")) << row.name;
    EXPECT_EQ(dict_ref(game.state(), "period_result"), Value::object()) << row.name;
  }
}

// The entry is dated by the day the jump reaches, not the day it starts from. With 30-day months
// and 12 months to a year, day 345 leads to day 375; 374 / 360 is 1, so year 2, and the 14 days
// left over fall in month 1.
TEST(PeriodSettlementSystemTest, TheEntryNamesTheTargetMonth) {
  struct Row {
    int64_t day;
    int64_t target;
    int64_t year;
    int64_t month;
  };
  const PeriodSettlementSystem period;
  for (const Row& row : std::vector<Row>{{30, 60, 1, 2}, {345, 375, 2, 1}, {400, 430, 2, 3}}) {
    Value state = estate(row.day, 0);
    Value rolls = Value::array();
    // settle is called without a hub, so nothing is applied: the entry and the time change are
    // read from the effects it returns, and state keeps its starting day.
    const Value settled = period.settle(state, Value{{"type", "calendar.advance_period"}}, rolls);
    const Value& entry = dict_ref(dict_ref(settled, "effects"), "period_result");
    EXPECT_EQ(get_int(entry, "absolute_day"), row.target) << row.day;
    EXPECT_EQ(get_int(entry, "year"), row.year) << row.day;
    EXPECT_EQ(get_int(entry, "month"), row.month) << row.day;
    // The clock move is itself an effect, one aggregate step of 30 days instead of thirty single
    // nights.
    EXPECT_EQ(dict_ref(dict_ref(settled, "effects"), "time_change"),
              (Value{{"mode", "aggregate_period"}, {"days", 30}}));
  }
}

// Follows a held month from start to finish: the jump is refused and recorded, the raid ends, the
// policies change, and resolving the interruption then runs the month with the policies recorded
// at the refusal.
TEST(PeriodSettlementSystemTest, ARaidHoldsTheMonthUntilTheInterruptionIsResolved) {
  Value start = estate(30, 5);
  start["manor"] = Value{{"night_raid", Value{{"stage", "wave_choice"}}}};
  // Set before the first attempt because the pending record takes its snapshot of the policies at
  // that moment.
  start["calendar"]["period_policies"]["staff"] = "hire_workers";  // policies A
  MonthlyGame game(start);

  // The command fails, yet it still writes to the state: the pending record and the calendar's
  // interruption both come from this refusal, while the clock stays on day 30.
  const Value refused = game.advance();
  EXPECT_FALSE(get_bool(refused, "success"));
  EXPECT_EQ(get_string(refused, "title"), "夜袭未落账");
  EXPECT_EQ(game.state()["calendar_clock"]["absolute_day"], 30);
  ASSERT_TRUE(has(game.state(), "pending_period_resume"));
  // A reference into the hub's state, read at once. The record is removed when the month resumes,
  // so it must not be used after that.
  const Value& pending = game.state()["pending_period_resume"];
  // The interruption check is the one step marked as done, so the rest of the month is still to
  // run.
  EXPECT_EQ(pending["completed_steps"], Value::array({"interruption_check"}));
  EXPECT_EQ(pending["snapshot"]["period_policies"]["staff"], "hire_workers");
  // The interruption is copied into the calendar under its own id. That copy is why ending the
  // raid does not release the month further down.
  EXPECT_EQ(get_string(dict_ref(dict_ref(game.state(), "calendar"), "interruption"), "id"), "active_raid");

  // The raid is fought out; the stored interruption still holds the month.
  game.writable()["manor"]["night_raid"]["stage"] = "settled";
  const Value still = game.advance();
  EXPECT_FALSE(get_bool(still, "success"));
  EXPECT_EQ(get_string(still, "title"), "夜袭未落账");

  // Policies B are chosen meanwhile; the held month still runs with A.
  ASSERT_TRUE(get_bool(
      game.hub->dispatch(Value{
          {"type", "calendar.set_period_policy"}, {"category", "staff"}, {"policy_id", "settle_people"}}),
      "success"));
  // One command does both jobs: it clears the stored interruption and runs the held month, so no
  // second advance is sent. The clock goes from 30 to 60 within this call.
  const Value resolved = game.hub->dispatch(Value{{"type", "calendar.resolve_interruption"}});
  ASSERT_TRUE(get_bool(resolved, "success")) << resolved;
  EXPECT_TRUE(get_bool(resolved, "period_resumed"));
  EXPECT_FALSE(has(game.state(), "pending_period_resume"));
  EXPECT_EQ(game.state()["calendar_clock"]["absolute_day"], 60);
  const Value& entry = dict_ref(game.state(), "period_result");
  // The live policy is settle_people by now, so finding hire_workers here shows that the snapshot
  // was used.
  EXPECT_EQ(entry["period_policies"]["staff"], "hire_workers");
  EXPECT_EQ(dict_ref(dict_ref(game.state(), "calendar"), "interruption"), Value::object());
}

// Sets the order of precedence: an interruption stored in the calendar, then a raid, then a
// pending story event. The first one found supplies the title, and the preview has to agree with
// it.
TEST(PeriodSettlementSystemTest, WhatInterruptsAndInWhichOrder) {
  struct Row {
    const char* name;
    Value calendar_interruption;
    Value manor;
    Value phase;
    const char* title;  // "" when nothing interrupts
  };
  // Shared by several rows so that a lower-ranking cause is present as well; the raid row also
  // carries the event and must still answer with the raid's title.
  const Value raid = Value{{"night_raid", Value{{"aftermath_pending", true}}}};
  const Value event = Value{{"pending_event", Value{{"id", "grain_riot"}}}};
  // A raid counts when its aftermath is pending, even with no stage given, but not while it is
  // merely prepared. An event without a title gets a general one; an event that has a title keeps
  // it.
  const std::vector<Row> rows = {
      {"nothing", Value::object(), Value::object(), Value::object(), ""},
      {"a stored interruption comes before a raid",
       Value{{"id", "flood"},
             {"title", "河堤决口"},
             {"body", "先救堤。"},
             {"emphasis", Value::array({"河堤"})}},
       raid, event, "河堤决口"},
      {"a raid awaiting its aftermath", Value::object(), raid, event, "夜袭未落账"},
      {"a raid being prepared does not", Value::object(), Value{{"night_raid", Value{{"stage", "prepared"}}}},
       Value::object(), ""},
      {"an untitled story event", Value::object(), Value::object(), event, "关键事件未处理"},
      {"a titled story event", Value::object(), Value::object(),
       Value{{"pending_event", Value{{"title", "刘家上门"}}}}, "刘家上门"},
  };
  const PeriodSettlementSystem period;
  for (const Row& row : rows) {
    Value state = estate(40, 0);
    state["calendar"]["interruption"] = row.calendar_interruption;
    state["manor"] = row.manor;
    state["chapter1_phase"] = row.phase;
    const Value found = PeriodSettlementSystem::_active_interruption(state);
    // With nothing found the value is empty and its title reads as an empty string, which matches
    // the rows that expect no interruption.
    EXPECT_EQ(get_string(found, "title"), row.title) << row.name;
    const Value preview = period.preview(state, Value{{"type", "calendar.advance_period"}});
    EXPECT_EQ(get_bool(preview, "available"), std::string(row.title).empty()) << row.name;
    // An interrupted month is greyed out under the interruption's own title.
    EXPECT_EQ(get_string(preview, "title"), found.empty() ? "月度结算" : row.title) << row.name;
    if (found.empty()) {
      EXPECT_EQ(get_string(preview, "body"), "把一月的田地、工坊、贸易、庄防和民心合成一页账。") << row.name;
    }
  }
}

// Walks through three states in turn: no pending record, an empty record, and a real record with a
// raid still open. They build on the same state, so the order of the blocks matters.
TEST(PeriodSettlementSystemTest, ResumeRefusals) {
  const PeriodSettlementSystem period;
  Value state = estate(40, 0);
  Value result = period.resume_after_interruption(state);
  EXPECT_EQ(get_string(result["result"], "title"), "无待恢复月结");

  // The key exists but holds nothing, so it has to be refused like a missing record instead of
  // being run as a month without policies.
  state["pending_period_resume"] = Value::object();
  result = period.resume_after_interruption(state);
  EXPECT_EQ(get_string(result["result"], "body"), "没有待恢复的月度结算。");
  EXPECT_TRUE(has(state, "pending_period_resume"));  // an empty record stays
  // The council does not offer what it cannot resume.
  const Value advance = Value{{"type", "calendar.advance_period"}};
  // The month is unlocked and nothing interrupts, so the empty pending record alone closes the
  // offer.
  EXPECT_FALSE(get_bool(period.preview(state, advance), "available"));
  Value rolls = Value::array();
  EXPECT_EQ(get_string(dict_ref(period.settle(state, advance, rolls), "result"), "title"), "无待恢复月结");

  // This record does have content, so the refusal now comes from the raid that still needs the
  // player.
  state["pending_period_resume"] = Value{{"snapshot", Value{{"policy_id", "trade_focus"}}}};
  state["manor"] = Value{{"night_raid", Value{{"requires_player_action", true}}}};
  result = period.resume_after_interruption(state);
  EXPECT_EQ(get_string(result["result"], "title"), "中断未解决");
  // With no effects there is nothing to apply, so the refusal by itself does not use up the
  // pending record.
  EXPECT_TRUE(result["effects"].empty());
}

// Policies are layered: built-in defaults, then what the active policy implies, then the values
// stored for a category.
TEST(PeriodSettlementSystemTest, EffectivePolicies) {
  Value state = Value::object();
  // Even a state without a calendar yields all four categories, so a caller can read any of them
  // without checking first.
  EXPECT_EQ(PeriodSettlementSystem::effective_policies(state), (Value{{"production", "grain_focus"},
                                                                      {"trade", "internal_stability"},
                                                                      {"staff", "careful_work"},
                                                                      {"defense", "hold_walls"}}));
  // relief_focus changes staff from careful_work to settle_people, while trade takes the stored
  // stockpile.
  state["calendar"] =
      Value{{"active_policy", "relief_focus"}, {"period_policies", Value{{"trade", "stockpile"}}}};
  const Value policies = PeriodSettlementSystem::effective_policies(state);
  EXPECT_EQ(policies["staff"], "settle_people");
  EXPECT_EQ(policies["trade"], "stockpile");
  state["calendar"]["period_policies"]["staff"] = "hire_workers";  // a stored value always wins
  EXPECT_EQ(PeriodSettlementSystem::effective_policies(state)["staff"], "hire_workers");
}

// Building the overview must not touch the state it reads, so a full copy is compared afterwards.
TEST(PeriodSettlementSystemTest, OverviewForecastsTheMonthAndKeepsTheLastResult) {
  Value state = estate(30, 0);
  // A marker entry: the overview has to hand it back as the last result and not put the new
  // forecast in its place.
  state["period_result"] = Value{{"absolute_day", 30}};
  const PeriodSettlementSystem period;
  const Value before = state;
  const Value overview = period.build_snapshot(state);
  EXPECT_EQ(state, before);
  EXPECT_EQ(get_string(overview, "title"), "月度议事厅");
  EXPECT_EQ(get_string(overview, "policy_id"), "production_focus");
  const Value& forecast = dict_ref(overview, "forecast");
  // The same -45 that the settled month gives in the first test, so the player is shown the figure
  // that will be booked.
  EXPECT_EQ(get_int(forecast, "silver_wen"), -45);
  EXPECT_EQ(get_int(forecast, "actual_silver_delta"), -45);
  EXPECT_EQ(get_dict(forecast, "interruption"), Value::object());
  EXPECT_EQ(array_ref(overview, "policy_summary").size(), 5u);
  EXPECT_EQ(get_dict(overview, "last_result"), (Value{{"absolute_day", 30}}));
}

// Takes a venture at the scale stage through a month of workshop work, with ash and tallow in
// stock to make soap from.
TEST(PeriodSettlementSystemTest, PackagedVenturesScaleIntoTheMonth) {
  Value state = estate(30, 0);
  state["ventures"] = Value{{"ventures", Value{{"soap", Value{{"stage", "scale"}}}}}};
  state["inventory"]["wood_ash"] = 8;
  state["inventory"]["tallow"] = 4;
  state["calendar"]["period_policies"]["production"] = "workshop_focus";
  const PeriodSettlementSystem period(load("ventures_chapter1.json"));
  // load turns a missing file into an empty object. Stopping here separates lost data from a wrong
  // soap count.
  ASSERT_GE(period.plans().adapters().size(), 1u);
  // The argument carries no policies of its own; the workshop focus is the one stored in the
  // calendar above.
  const Value month = period.preview_settlement(state, Value::object());
  // Three bars are made and two sold, so the stock change below is 1 and not 3.
  EXPECT_EQ(get_int(month, "soap_gain"), 3);
  // Two of the three bars sell at home.
  EXPECT_EQ(get_int(dict_ref(month, "inventory_change"), "soap_bar"), 1);
}

// The read models ask for the lean forecast: every figure, line and change
// they show must be the settlement's own; only the domain changes they never
// show (roster, manor, trade) are left out.
TEST(PeriodSettlementSystemTest, TheForecastIsTheSettlementWithoutItsDomainChanges) {
  // The month runs from day 31 to day 61, and the fixture below places its dates on both sides of
  // that end.
  Value state = estate(31, 0);
  // Twelve remaining days run out within the thirty, so this worker leaves; the one with 45 days
  // outlasts the month.
  state["roster"] =
      Value{{"contracts",
             Value{{"leaving", Value{{"type", "short"}, {"remaining_days", 12}, {"name", "石头"}}},
                   {"staying",
                    Value{{"type", "short"}, {"remaining_days", 45}, {"daily_wage", 3}, {"name", "阿牛"}}}}},
            {"assignments", Value::object()}};
  // The wall is due on day 33 and gets finished; the well needs 90 days and stays in the queue.
  state["manor"] = Value{
      {"queue",
       Value::array(
           {Value{{"id", "upgrade_wall"}, {"building_id", "wall"}, {"started_day", 31}, {"days_required", 2}},
            Value{{"id", "upgrade_well"},
                  {"building_id", "well"},
                  {"started_day", 31},
                  {"days_required", 90}}})}};
  // The first order needs 5 of the 20 sweet potatoes and can be delivered. The second is due on
  // day 50 but asks for 99, so it lapses. The third is due on day 90, after the month ends, and
  // must not be counted.
  state["trade"] = Value{
      {"accepted_orders",
       Value::array({Value{{"id", "o1"},
                           {"items", Value{{"sweet_potato", 5}}},
                           {"deadline_day", 40},
                           {"reward_silver", 80}},
                     Value{{"id", "o2"}, {"items", Value{{"sweet_potato", 99}}}, {"deadline_day", 50}},
                     Value{{"id", "o3"}, {"items", Value{{"sweet_potato", 1}}}, {"deadline_day", 90}}})},
      {"order_history", Value::array()},
      {"resolved_order_ids", Value::array()}};
  const PeriodSettlementSystem period(load("ventures_chapter1.json"));
  // Run once with no policies given and once with one named for each category, so the two
  // calculations are compared on different paths.
  for (const Value& policies : {Value::object(), Value{{"production", "mixed_crops"},
                                                       {"trade", "external_trade"},
                                                       {"staff", "hire_workers"},
                                                       {"defense", "patrol_out"}}}) {
    const Value full = period.preview_settlement(state, policies);
    const Value lean = period.forecast_settlement(state, policies);
    // The fixture reaches all three: a contract shortened, an upgrade done, orders due.
    for (const char* key : {"roster_change", "manor_change", "trade_change"}) {
      // If the full settlement had nothing here, an empty forecast would prove nothing.
      EXPECT_FALSE(dict_ref(full, key).empty()) << key;
      EXPECT_EQ(get_value(lean, key), Value::object()) << key;
    }
    // The expected forecast is made from the full settlement by emptying the three domain changes,
    // so a difference in any other field fails the comparison.
    Value expected = full;
    for (const char* key : {"roster_change", "manor_change", "trade_change"}) expected[key] = Value::object();
    EXPECT_EQ(lean, expected) << canonical_json(policies);
    // The lines name the departure, the finished build and both orders.
    const std::string body = get_string(lean, "body");
    // The lean forecast drops the changes but must still work them out far enough to word these
    // lines.
    for (const char* line : {"石头短工约满离庄", "围墙月内完工", "1份订单月内交付", "1份订单月内误期"}) {
      EXPECT_NE(body.find(line), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace tv
