// The calendar: policies chosen through the hub, ten-day beats, the council's
// readiness, the applier's rules and what the overview shows.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/calendar/CalendarSystem.h"
#include "ui/gameplay/calendar/PeriodSettlementSystem.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

// Checks the calendar in two ways: commands go through a hub that holds only the calendar and
// period modules, while daily effects, the applier and the overview are called directly on
// hand-built states. A state starts from a clock day and a first calendar section, and the section
// follows the clock only after sync_clock_mirror or an applied change, so tests that read dates
// must do that first. Later tests compare views built from shared forecasts, or rewritten in
// place, with views built afresh, which must come out equal.
Value on_day(int64_t day, bool month_mode = false) {
  Value state = Value::object();
  state["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 0}};
  state["calendar"] = CalendarSystem().initial_state();
  state["story_flags"] = Value{{"chapter1_day30_summary_completed", month_mode}};
  return state;
}

// Policies stored by the calendar are read by the settlement, so the two modules have to be joined
// before the hub takes them over.
std::unique_ptr<GameDataCenter> calendar_hub(Value state) {
  auto period = std::make_unique<PeriodSettlementSystem>();
  // The raw pointer is taken before the move below. Moving a unique_ptr leaves the object where it
  // is, so the calendar's pointer still holds once the hub owns both modules.
  const PeriodSettlementSystem* settlement = period.get();
  GameModules modules;
  modules.calendar = std::make_unique<CalendarSystem>(settlement);
  modules.period = std::move(period);
  return std::make_unique<GameDataCenter>(std::move(modules), std::move(state));
}

/// Stands in for the settlement: answers one fixed month preview.
class FixedPreview : public IPeriodSettlementSystem {
 public:
  explicit FixedPreview(Value month) : month(std::move(month)) {}
  // Returns a reference, so the list has to be a member and not a temporary. It stays empty: this
  // module handles no command.
  const std::vector<std::string>& handled() const override { return types; }
  Value preview(const Value&, const Value&) const override { return Value::object(); }
  Value settle(const Value&, const Value&, Value&) const override { return Value::object(); }
  Value resume_after_interruption(Value&) const override { return Value::object(); }
  void apply_period_result(Value&, const Value&) const override {}
  // The one answer that matters here. It ignores state and policies, so a figure in the view can
  // be traced back to the number a test put in.
  Value preview_settlement(const Value&, const Value&) const override { return month; }
  Value month;
  std::vector<std::string> types;
};

// A policy may be named by an option id or by an older alias, with or without a category; what
// gets stored is a category and an option.
TEST(CalendarSystemTest, PeriodPoliciesAreStoredAsTheOptionTheyResolveTo) {
  struct Row {
    const char* name;
    const char* category;
    const char* policy_id;
    bool success;
    const char* stored_category;  // where the option lands
    const char* stored_option;
    const char* active_policy;
    const char* emphasis;
  };
  // The alias trade_focus turns into external_trade under trade. The alias relief_focus brings its
  // own category, so it lands in staff as settle_people although production was sent. A plain
  // option gets no such help: grain_focus sent under trade is refused, not moved. The
  // active_policy column holds the alias form of the category, which is why stockpile also gives
  // trade_focus.
  const std::vector<Row> rows = {
      {"an option of its own category", "trade", "stockpile", true, "trade", "stockpile", "trade_focus",
       "囤货待价"},
      {"an option of another category", "trade", "grain_focus", false, "", "", "", "月策"},
      {"no category given", "", "mixed_crops", true, "production", "mixed_crops", "production_focus",
       "粮肥并行"},
      {"a legacy alias", "", "trade_focus", true, "trade", "external_trade", "trade_focus", "外市开路"},
      {"an alias under a stray category", "production", "relief_focus", true, "staff", "settle_people",
       "relief_focus", "收拢流民"},
      {"an unknown id", "", "feast", false, "", "", "", "月策"},
  };
  for (const Row& row : rows) {
    // A new hub for each row keeps a policy stored by one row out of the next row's comparison.
    auto hub = calendar_hub(on_day(31, true));
    const Value result = hub->dispatch(Value{
        {"type", "calendar.set_period_policy"}, {"category", row.category}, {"policy_id", row.policy_id}});
    EXPECT_EQ(get_bool(result, "success"), row.success) << row.name;
    // The emphasis list holds one text, the title of the chosen option, or a general word when the
    // choice is refused.
    EXPECT_EQ(array_ref(result, "emphasis"), Value::array({row.emphasis})) << row.name;
    const Value& calendar = dict_ref(hub->state(), "calendar");
    if (!row.success) {
      EXPECT_EQ(get_string(result, "title"), "月策未明") << row.name;
      // A refused choice must leave the stored policies at their defaults, not half changed.
      EXPECT_EQ(dict_ref(calendar, "period_policies"), CalendarSystem::DEFAULT_PERIOD_POLICIES()) << row.name;
      continue;
    }
    EXPECT_EQ(get_string(result, "title"), "月策已定") << row.name;
    // Starts from the defaults and changes one category, so comparing the whole record also
    // catches a write to any other category.
    Value expected = CalendarSystem::DEFAULT_PERIOD_POLICIES();
    expected[row.stored_category] = row.stored_option;
    EXPECT_EQ(dict_ref(calendar, "period_policies"), expected) << row.name;
    EXPECT_EQ(get_string(calendar, "active_policy"), row.active_policy) << row.name;
  }
}

TEST(CalendarSystemTest, AnAliasPolicyActsAsItIsNarrated) {
  auto hub = calendar_hub(on_day(31, true));
  const Value result =
      hub->dispatch(Value{{"type", "calendar.set_period_policy"}, {"policy_id", "trade_focus"}});
  ASSERT_TRUE(get_bool(result, "success"));
  // A second settlement module reads the hub's state, which shows that the alias was resolved in
  // what was stored and not just in the reply.
  const PeriodSettlementSystem period;
  const Value month = period.preview_settlement(hub->state(), Value::object());
  bool outward = false;
  // Searches the whole summary, so the test does not depend on where the trade line stands.
  for (const Value& line : array_ref(month, "policy_summary")) outward = outward || line == "商贸：外市开路";
  EXPECT_TRUE(outward) << month["policy_summary"];
}

TEST(CalendarSystemTest, TenDayPolicyLastsItsBeatOnlyInMonthMode) {
  const CalendarSystem calendar;
  // Both modes go through the same steps and part only at the change from day 10 to day 11.
  for (const bool month_mode : {true, false}) {
    auto hub = calendar_hub(on_day(10, month_mode));
    const Value set = hub->dispatch(
        Value{{"type", "calendar.set_ten_day_policy"}, {"category", ""}, {"policy_id", "patrol_out"}});
    ASSERT_TRUE(get_bool(set, "success")) << month_mode;
    EXPECT_EQ(get_string(set, "title"), "旬策已定");
    Value state = hub->state();
    // The command leaves the category open; patrol_out is found among the options and puts its own
    // category, defense, into the section.
    EXPECT_EQ(state["calendar"]["ten_day_category"], "defense");
    // Day 10 is the last day of the first ten, so the index is still 1; day 11 opens the second.
    EXPECT_EQ(state["calendar"]["ten_day_index"], 1);

    // Works on a copy of the hub's state: the clock is moved by hand and the hub itself stays on
    // day 10.
    state["calendar_clock"]["absolute_day"] = 11;
    const Value day11 = calendar.daily_effects(state, Value::object());
    const Value& section = dict_ref(day11, "calendar_change");
    EXPECT_EQ(get_int(section, "ten_day_index"), 2) << month_mode;
    // Month mode drops the policy as the new ten days begin, while the daily mode carries it on.
    EXPECT_EQ(get_string(section, "ten_day_policy"), month_mode ? "" : "patrol_out") << month_mode;
    EXPECT_EQ(get_int(section, "day_of_month"), 11) << month_mode;
  }
}

TEST(CalendarSystemTest, TheCouncilOpensOnDayThirtyOnceTheFirstMonthIsSummed) {
  struct Row {
    const char* name;
    int64_t day;
    bool first_hour;
    bool day30_flag;
    Value latest_summary;
    bool unlocked;
  };
  const Value final30 = Value{{"is_final", true}, {"summary_day", 30}};
  // The rows vary one condition at a time. The council needs day 30 or later, the first hour done,
  // and either the summary flag or a final summary for day 30. On day 31 a final summary of day 21
  // is not enough, and neither is a day-30 summary that is not final.
  const std::vector<Row> rows = {
      {"day 29 stays locked", 29, true, true, final30, false},
      {"day 30 with a final summary", 30, true, false, final30, true},
      {"day 30 with the summary flag", 30, true, true, Value::object(), true},
      {"first hour not done", 30, false, true, final30, false},
      {"summary not final", 31, true, false, Value{{"is_final", false}, {"summary_day", 30}}, false},
      {"final summary too early", 31, true, false, Value{{"is_final", true}, {"summary_day", 21}}, false},
  };
  const CalendarSystem calendar;
  for (const Row& row : rows) {
    Value state = on_day(row.day);
    // Replaces all the flags set by on_day, so the two written here are the only ones in the
    // state.
    state["story_flags"] = Value{{"chapter1_first_hour_complete", row.first_hour},
                                 {"chapter1_day30_summary_completed", row.day30_flag}};
    state["chapter1_phase"] = Value{{"latest_summary", row.latest_summary}};
    const Value effects = calendar.daily_effects(state, Value::object());
    // daily_effects leaves the section out when nothing has changed, so the stored one is read in
    // that case.
    const Value section = has(effects, "calendar_change") ? effects["calendar_change"] : state["calendar"];
    EXPECT_EQ(get_bool(section, "monthly_unlocked"), row.unlocked) << row.name;
    EXPECT_EQ(get_bool(section, "pending_transition"), row.unlocked) << row.name;
    // The effects are only a proposal; they must be applied before the overview can show the
    // council's action.
    calendar.apply_calendar_change(state, section);
    const Value view = calendar.build_snapshot(state);
    const Value& actions = array_ref(view, "actions");
    // Has to stop on a wrong count, as the unlocked rows go on to read actions[0].
    ASSERT_EQ(actions.size(), row.unlocked ? 1u : 0u) << row.name;
    if (row.unlocked) {
      EXPECT_EQ(actions[0]["id"], "advance_period");
      EXPECT_EQ(actions[0]["command"], (Value{{"type", "calendar.advance_period"}}));
    }
  }
}

TEST(CalendarSystemTest, AStillDayChangesNothing) {
  const CalendarSystem calendar;
  // The section is set by hand to what day 5 works out to: day 5 of the month, turn 5, first ten
  // days. With nothing left to change, the effects must be empty and not a section that repeats
  // the stored values.
  Value state = on_day(5);
  state["calendar"]["absolute_day"] = 5;
  state["calendar"]["day_of_month"] = 5;
  state["calendar"]["turn_index"] = 5;
  state["calendar"]["ten_day_index"] = 1;
  EXPECT_TRUE(calendar.daily_effects(state, Value::object()).empty());
}

TEST(CalendarSystemTest, ApplierKeepsEighteenRecordsAndLeavesTheDayToTheClock) {
  const CalendarSystem calendar;
  Value state = on_day(12);
  // Nineteen records are one more than the history keeps. New ones go to the front, so record 1
  // drops off the end and the list runs from 19 down to 2.
  for (int i = 1; i <= 19; ++i) {
    calendar.apply_calendar_change(state, Value{{"append_history", Value{{"absolute_day", i}}}});
  }
  const Value& history = array_ref(state["calendar"], "history");
  ASSERT_EQ(history.size(), 18u);
  EXPECT_EQ(history[0]["absolute_day"], 19);
  EXPECT_EQ(history[17]["absolute_day"], 2);

  // Brings the clock's day 12 into the section first, so that the next call has a right value it
  // could overwrite.
  calendar.sync_clock_mirror(state);
  // One change carries both a day and an era: the day 99 is passed over because the clock owns it,
  // while the era is written.
  calendar.apply_calendar_change(state, Value{{"absolute_day", 99}, {"era", "manor_monthly"}});
  EXPECT_EQ(state["calendar"]["absolute_day"], 12);
  EXPECT_EQ(state["calendar"]["era"], "manor_monthly");
}

TEST(CalendarSystemTest, ResolvingNeedsAStoredInterruption) {
  auto hub = calendar_hub(on_day(40, true));
  Value result = hub->dispatch(Value{{"type", "calendar.resolve_interruption"}});
  EXPECT_FALSE(get_bool(result, "success"));
  EXPECT_EQ(get_string(result, "title"), "无月中变故");
  // The preview has to agree with the dispatch, or a page would offer an action that is then
  // refused.
  EXPECT_FALSE(get_bool(hub->preview(Value{{"type", "calendar.resolve_interruption"}}), "available"));

  Value state = on_day(40, true);
  state["calendar"]["interruption"] = Value{{"id", "flood"}, {"title", "河堤决口"}};
  hub = calendar_hub(state);
  // Asked before the dispatch, because resolving clears the interruption that makes the action
  // available.
  EXPECT_TRUE(get_bool(hub->preview(Value{{"type", "calendar.resolve_interruption"}}), "available"));
  result = hub->dispatch(Value{{"type", "calendar.resolve_interruption"}});
  EXPECT_TRUE(get_bool(result, "success"));
  EXPECT_EQ(get_string(result, "title"), "变故落定");
  EXPECT_FALSE(has(result, "period_resumed"));  // nothing was waiting
  // The section keeps an empty record and not a missing key, the same form the defaults give it.
  EXPECT_EQ(dict_ref(hub->state()["calendar"], "interruption"), Value::object());
}

TEST(CalendarSystemTest, RiskLevelsFollowTheThreat) {
  const CalendarSystem calendar;
  struct Row {
    int64_t bandit;
    const char* level;
  };
  // The values sit on both sides of each border: 34 is low, 35 and 69 are medium, 70 is high.
  for (const Row& row : std::vector<Row>{{35, "中等"}, {69, "中等"}, {70, "偏高"}, {34, "偏低"}}) {
    Value state = on_day(31);
    state["threat"] = Value{{"bandit_threat", row.bandit}};
    const Value view = calendar.build_snapshot(state);
    // Three risks are listed whatever the state holds. The bandit one is second, and only its
    // gauge is set here.
    const Value& risks = array_ref(view, "risk_forecast");
    ASSERT_EQ(risks.size(), 3u);
    EXPECT_EQ(risks[1]["title"], "夜袭影子");
    EXPECT_EQ(risks[1]["level"], row.level) << row.bandit;
    EXPECT_EQ(risks[0]["level"], "偏低");  // a missing gauge counts 0
  }
}

TEST(CalendarSystemTest, ProjectedChangesReadTheSettlementPreview) {
  // Given as a plain pointer, so the preview is declared before the calendar that reads it and
  // outlives it.
  FixedPreview debt(Value{{"actual_silver_delta", -120}, {"unpaid_cost", 40}, {"grain_gain", 3}});
  const CalendarSystem calendar(&debt);
  Value changes = calendar.build_snapshot(on_day(31))["projected_changes"];
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0]["value"], "+3份");
  EXPECT_EQ(changes[1]["id"], "actual_silver_delta");
  // The unpaid 40 is added in brackets behind the -120, while the plain number stays in
  // affordable_silver_delta for code that needs to reckon with it.
  EXPECT_EQ(changes[1]["value"], "-120文（欠款40文）");
  EXPECT_EQ(changes[1]["affordable_silver_delta"], -120);
  EXPECT_EQ(changes[1]["source"], "PeriodSettlementSystem.preview_settlement");
  // With no venture_gains in the preview, the third entry says that nothing came of it and holds
  // amount 0, so the list keeps its four entries.
  EXPECT_EQ(changes[2]["value"], "未成");
  EXPECT_EQ(changes[2]["amount"], 0);
  EXPECT_EQ(changes[3]["value"], "0块");

  // salt_gain is 0, so the text below names only the soap.
  FixedPreview gains(Value{{"venture_gains", Value{{"soap_gain", 2}, {"salt_gain", 0}}}, {"soap_gain", 2}});
  const CalendarSystem with_gains(&gains);
  changes = with_gains.build_snapshot(on_day(31))["projected_changes"];
  EXPECT_EQ(changes[2]["value"], "肥皂+2份");
  EXPECT_EQ(changes[2]["amount"], 2);
  EXPECT_EQ(changes[3]["value"], "+2块");
}

// A snapshot works the month forecast out once: the calendar reads it only
// when its own period module made it for the policies it projects.
TEST(CalendarSystemTest, ProjectionReadsASharedForecastOnlyWhenItFits) {
  // Three different grain numbers mark the sources: 3 from the calendar's own module, 5 from the
  // other one and 9 from the shared forecast.
  FixedPreview own(Value{{"grain_gain", 3}});
  FixedPreview stranger(Value{{"grain_gain", 5}});
  const CalendarSystem calendar(&own);
  const Value state = on_day(31);
  const Value plain = calendar.build_snapshot(state);
  // Spells out the default policies, because a forecast counts only if it was made for the
  // policies the state projects.
  Value policies = Value::object();
  for (const auto& [category, option] : CalendarSystem::DEFAULT_PERIOD_POLICIES().items())
    policies[category] = option;
  const Value shared_month{{"grain_gain", 9}};
  struct Case {
    const char* name;
    IPeriodSettlementSystem::MonthForecast forecast;
    const char* grain;
  };
  // A forecast carries the module that made it, the policies it was made for and the month. If
  // module or policies differ, the calendar asks its own module again, so +3 is expected there and
  // the other module's 5 never shows.
  const Case cases[] = {
      {"own module, same policies", {&own, policies, shared_month}, "+9份"},
      {"another module", {&stranger, policies, shared_month}, "+3份"},
      {"other policies", {&own, Value{{"production", "other"}}, shared_month}, "+3份"},
      {"nothing worked out", {}, "+3份"},
  };
  for (const Case& c : cases) {
    const Value view = calendar.build_snapshot_with(state, c.forecast);
    EXPECT_EQ(view["projected_changes"][0]["value"], c.grain) << c.name;
    Value rest = view;
    // With the projection taken out of both views, the remainder must be equal: a shared forecast
    // may change nothing else.
    rest.erase("projected_changes");
    Value plain_rest = plain;
    plain_rest.erase("projected_changes");
    EXPECT_EQ(rest, plain_rest) << c.name;
  }
}

// The period overview from a forecast worked out beforehand is the plain one;
// another module's forecast is not shown.
TEST(CalendarSystemTest, PeriodOverviewFromItsOwnForecastIsThePlainOne) {
  const PeriodSettlementSystem period;
  // The same class with the same rules, yet another object: what counts is which module made the
  // forecast, not what it says.
  const PeriodSettlementSystem other;
  Value state = on_day(31, true);
  // Only trade is stored, so the overview and the forecast both have to cope with a record that
  // lacks the other categories.
  state["calendar"]["period_policies"] = Value{{"trade", "external_trade"}};
  const Value plain = period.build_snapshot(state);
  EXPECT_EQ(period.build_snapshot_from(state, period.month_forecast(state)), plain);
  IPeriodSettlementSystem::MonthForecast foreign = other.month_forecast(state);
  // Without this mark both forecasts could hold the same month, and the comparison below would
  // prove nothing.
  foreign.month["title"] = "别处的账";
  EXPECT_EQ(period.build_snapshot_from(state, foreign), plain);
  // The calendar shows the same projection from the shared forecast.
  const CalendarSystem calendar(&period);
  EXPECT_EQ(calendar.build_snapshot_with(state, period.month_forecast(state)),
            calendar.build_snapshot(state));
}

TEST(CalendarSystemTest, OverviewCardsAndTexts) {
  const CalendarSystem calendar;
  // Day 45 is day 15 of the second month, with 30 days to a month, and so falls in its middle ten
  // days: second month, second turn.
  Value state = on_day(45, true);
  calendar.sync_clock_mirror(state);
  // Written directly and not through a command, so the stored staff option stays as it was and the
  // two ways of showing policies can be told apart below.
  state["calendar"]["active_policy"] = "relief_focus";
  const Value view = calendar.build_snapshot(state);
  EXPECT_EQ(view["date_text"], "1年2月中旬");
  EXPECT_EQ(view["turn_text"], "月度经营 · 第2旬");

  const Value& legacy = view["policies"];
  ASSERT_EQ(legacy.size(), 4u);
  EXPECT_EQ(legacy[3]["id"], "relief_focus");
  EXPECT_EQ(legacy[3]["title"], "收拢流民");
  EXPECT_EQ(legacy[3]["cost"], "民望升，耗粮");
  EXPECT_TRUE(get_bool(legacy[3], "active"));
  // The card keeps its older id, but its command already names the category and option that the id
  // resolves to.
  EXPECT_EQ(
      legacy[3]["command"],
      (Value{{"type", "calendar.set_period_policy"}, {"category", "staff"}, {"policy_id", "settle_people"}}));
  EXPECT_EQ(view["active_policy"]["id"], "relief_focus");

  const Value& groups = view["policy_groups"];
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[2]["title"], "人事方针");
  EXPECT_EQ(groups[2]["active"]["id"], "careful_work");  // the stored staff policy, not the legacy id
  EXPECT_EQ(view["ten_day_policy_view"], Value::object());

  // Without month mode the same fields count single days: day 7 is shown as such, with no month or
  // year.
  Value daily = on_day(7);
  calendar.sync_clock_mirror(daily);
  const Value daily_view = calendar.build_snapshot(daily);
  EXPECT_EQ(daily_view["date_text"], "第7日");
  EXPECT_EQ(daily_view["turn_text"], "逐日求生 · 第7日");
}

// A view made over out of one built for another state is the view built for
// its own: the policy cards are moved over only while every policy they read
// (the active one, the monthly ones, the ten-day one and its category) is
// the same, whatever else moved.
TEST(CalendarSystemTest, AViewMadeOverIsTheOneBuiltForItsState) {
  const PeriodSettlementSystem period;
  const CalendarSystem calendar(&period);
  // Day 12 and the day 13 used below lie in the same ten days, so the step changes the date but
  // not the policies the cards read.
  Value base = on_day(12);
  calendar.sync_clock_mirror(base);
  base["calendar"]["ten_day_policy"] = "mixed_crops";
  base["calendar"]["ten_day_category"] = "production";
  // Clock and section move together, as they would in play; changing the clock alone would leave
  // the section a day behind.
  auto next_day = [&](Value& s) {
    s["calendar_clock"]["absolute_day"] = 13;
    calendar.sync_clock_mirror(s);
  };
  struct Case {
    const char* name;
    std::function<void(Value&)> write;
  };
  // Two cases leave the policies or the day alone, and the last changes both at once, which
  // catches cards wrongly kept because of a day change.
  const Case cases[] = {
      {"a day later", next_day},
      {"a monthly policy", [](Value& s) { s["calendar"]["period_policies"]["trade"] = "stockpile"; }},
      {"the active policy", [](Value& s) { s["calendar"]["active_policy"] = "relief_focus"; }},
      {"the ten-day policy", [](Value& s) { s["calendar"]["ten_day_policy"] = "workshop_focus"; }},
      {"the ten-day category", [](Value& s) { s["calendar"]["ten_day_category"] = "trade"; }},
      {"a monthly policy and a day",
       [&](Value& s) {
         s["calendar"]["period_policies"]["production"] = "workshop_focus";
         next_day(s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value now = base;
    c.write(now);
    // Both start empty and are handed from call to call: the first call fills them, and later
    // calls rewrite them and move over the cards that still fit.
    Value view, cards;
    calendar.remake_snapshot_with(view, cards, base, period.month_forecast(base));
    // A copy is needed because the next call writes into view itself.
    const Value before = view;
    EXPECT_EQ(before, calendar.build_snapshot(base));
    calendar.remake_snapshot_with(view, cards, now, period.month_forecast(now));
    const Value built = calendar.build_snapshot(now);
    // Guards the test: if a case changed nothing visible, an untouched view would pass as a
    // correct one.
    EXPECT_NE(before, built) << "the write does not show";
    EXPECT_EQ(view, built);
    // And back: the cards that moved over are written again.
    calendar.remake_snapshot_with(view, cards, base, period.month_forecast(base));
    EXPECT_EQ(view, before);
  }
}

// The risks and the projection are written over a kept view's where they
// lie: whatever a kept one holds (a figure or a text gone stale, a member
// missing, added or out of place, a list of another length or none), the view
// made over, or refreshed, is the one built for the state, kind for kind.
TEST(CalendarSystemTest, TheRisksAndTheProjectionWrittenOverAKeptViewAreTheFreshOnes) {
  const PeriodSettlementSystem period;
  const CalendarSystem calendar(&period);
  Value state = on_day(12);
  calendar.sync_clock_mirror(state);
  // The three gauges lie far apart, and 72 is above the border of 70, so a level put in the wrong
  // place is noticed.
  state["threat"] = Value{{"bandit_threat", 72}, {"public_unrest", 40}, {"official_attention", 5}};
  state["market"]["silver_wen"] = 30;
  struct Case {
    const char* name;
    std::function<void(Value&)> damage;
  };
  // Returns a reference into the view, so that a case damages the kept view itself and not a copy.
  auto item = [](Value& v, size_t i) -> Value& { return v["projected_changes"][i]; };
  // Each case spoils one thing that rewriting in place might trust: a value, its kind, a missing
  // or extra member, the order of members, the length of a list, or the list itself.
  const Case cases[] = {
      {"as built", [](Value&) {}},
      {"a figure", [&](Value& v) { item(v, 1)["amount"] = 999; }},
      {"a figure of the silver's own", [&](Value& v) { item(v, 1)["unpaid_cost"] = 7; }},
      {"a text", [&](Value& v) { item(v, 0)["value"] = "+99份"; }},
      {"a label", [&](Value& v) { item(v, 3)["label"] = "旧名"; }},
      {"a figure kept as a text", [&](Value& v) { item(v, 0)["amount"] = "3"; }},
      {"a text kept as a figure", [&](Value& v) { item(v, 2)["value"] = 3; }},
      {"the gains",
       [&](Value& v) {
         item(v, 2)["venture_gains"] = Value{{"soap", 4}};
       }},
      {"a member missing", [&](Value& v) { item(v, 1).erase("unit"); }},
      {"a member added", [&](Value& v) { item(v, 3)["note"] = "旧注"; }},
      {"members out of place",
       [&](Value& v) {
         Value& it = item(v, 0);
         // The value is copied before the erase, then a new record is built with unit first and
         // the rest in their old order. Only the order differs, so a check of names and values
         // alone would miss it.
         const Value unit = it["unit"];
         it.erase("unit");
         Value moved = Value::object();
         moved["unit"] = unit;
         for (const auto& [key, value] : it.items()) moved[key] = value;
         it = moved;
       }},
      {"a record not a record", [&](Value& v) { v["projected_changes"][2] = "旧"; }},
      {"an item short", [](Value& v) { v["projected_changes"].erase(3); }},
      {"an item more", [](Value& v) { v["projected_changes"].push_back(Value::object()); }},
      {"no projection", [](Value& v) { v["projected_changes"] = Value(); }},
      {"a risk's level", [](Value& v) { v["risk_forecast"][0]["level"] = "无"; }},
      {"a risk's title", [](Value& v) { v["risk_forecast"][2]["title"] = "旧题"; }},
      {"a risk short", [](Value& v) { v["risk_forecast"].erase(1); }},
      {"a risk missing its level", [](Value& v) { v["risk_forecast"][1].erase("level"); }},
      {"the risks not a list", [](Value& v) { v["risk_forecast"] = Value::object(); }},
  };
  // The kept view was built for the day before, of other risks and another purse.
  Value before = on_day(11);
  calendar.sync_clock_mirror(before);
  const Value fresh = calendar.build_snapshot_with(state, period.month_forecast(state));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value cards;
    Value view;
    // A real view is made first and then damaged, so the second call meets cards and members it
    // would normally reuse.
    calendar.remake_snapshot_with(view, cards, before, period.month_forecast(before));
    c.damage(view);
    calendar.remake_snapshot_with(view, cards, state, period.month_forecast(state));
    // Uses identical_values and not ==, because the members' order and the kind of each value have
    // to match as well.
    EXPECT_TRUE(identical_values(view, fresh)) << view.dump();

    // The second path: this view already belongs to the state and only the damage has to go, which
    // refresh_forecast must do without remaking the rest.
    Value held = calendar.build_snapshot_with(state, period.month_forecast(state));
    c.damage(held);
    // Refreshing writes over members that exist, so it is tried only while both are present. A
    // member set to null or to another kind still counts as present.
    if (!find(held, "risk_forecast") || !find(held, "projected_changes")) continue;
    calendar.refresh_forecast(held, state, period.month_forecast(state));
    EXPECT_TRUE(identical_values(held, fresh)) << held.dump();
  }
}

TEST(CalendarSystemTest, DefaultsRepairAMalformedSection) {
  const CalendarSystem calendar;
  // Three kinds of damage at once: a text in place of a list, a number in place of a record, and a
  // policy record with only one category.
  const Value repaired = calendar.ensure_state_defaults(
      Value{{"history", "lost"}, {"interruption", 3}, {"period_policies", Value{{"trade", "stockpile"}}}},
      Value::object());
  EXPECT_EQ(repaired["history"], Value::array());
  EXPECT_EQ(repaired["interruption"], Value::object());
  // The stored trade choice survives while the missing defense policy is filled in beside it: the
  // repair goes into the record and does not replace it.
  EXPECT_EQ(repaired["period_policies"]["trade"], "stockpile");
  EXPECT_EQ(repaired["period_policies"]["defense"], "hold_walls");
  EXPECT_EQ(repaired["era"], "chapter1_daily");
  // A section that is no record at all has nothing worth keeping, so the first calendar is
  // returned whole.
  EXPECT_EQ(calendar.ensure_state_defaults(Value::array(), Value::object()), calendar.initial_state());
}

// A section leading with the first calendar's keys in order is taken as it is;
// one of as many keys or more that lacks, renames or moves one of them gets it back.
TEST(CalendarSystemTest, DefaultsAddWhatASectionOfEnoughKeysLacks) {
  const CalendarSystem calendar;
  const Value first = calendar.initial_state();
  // The first calendar's members in order, `lost` left out or renamed, `last` moved to the end.
  auto section = [&](const std::string& lost, const std::string& renamed, const std::string& last) {
    Value out = Value::object();
    for (const auto& [key, value] : first.items()) {
      if (key == last) continue;
      if (key != lost) add_member(out, key, value);
      // The new name takes the lost key's place and value, so only the name gives the change away.
      if (key == lost && !renamed.empty()) add_member(out, renamed, value);
    }
    if (!last.empty()) add_member(out, last, first[last]);
    out["absolute_day"] = 12;
    // The two extra members hide the loss from a count: with n keys in the first calendar, a
    // section lacking one has n - 1 + 2 = n + 1, more than enough.
    add_member(out, "extra_one", 1);
    add_member(out, "extra_two", 2);
    return out;
  };
  struct Row {
    const char* name;
    Value stored;
    const char* restored;
  };
  // The fourth row combines a lost key with a moved one, so neither the count nor the last key can
  // stand in for checking each name.
  const Row rows[] = {
      {"in form", section("", "", ""), ""},
      {"a key lost", section("ten_day_index", "", ""), "ten_day_index"},
      {"a key renamed", section("month", "mont", ""), "month"},
      {"a key lost, another moved last", section("turn_unit", "", "year"), "turn_unit"},
      {"the first key lost", section("era", "", ""), "era"},
  };
  for (const Row& row : rows) {
    const Value repaired = calendar.ensure_state_defaults(row.stored, Value::object());
    for (const auto& [key, value] : first.items()) {
      ASSERT_TRUE(has(repaired, key)) << row.name << " " << key;
      // absolute_day is the one member that section() changed. The 12 must survive, which shows
      // that defaults fill gaps and do not overwrite.
      if (key == "absolute_day") {
        EXPECT_EQ(repaired[key], 12) << row.name;
      } else {
        EXPECT_EQ(repaired[key], value) << row.name << " " << key;
      }
    }
    // What was stored stays, the extra members and the renamed key included; the lost key is added
    // next to them.
    for (const auto& [key, value] : row.stored.items())
      EXPECT_EQ(repaired[key], value) << row.name << " " << key;
    // A row that names a restored key expects exactly one member more than was stored, so a key
    // added twice or a member dropped would show in the count.
    EXPECT_EQ(repaired.size(), row.stored.size() + (std::string(row.restored).empty() ? 0 : 1)) << row.name;
  }
}

}  // namespace
}  // namespace tv
