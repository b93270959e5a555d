// The roster's rules on small fixture states: the guest-book rotation, the page
// and its refreshes, hiring checks, contracts, jobs and their ratios, release and
// story joining.

#include "ui/gameplay/roster/RosterSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
namespace {

// The parse result is dereferenced unchecked, so the text passed here has to be valid JSON. Use it
// for literals written in the test, not for input that may fail to parse.
Value J(const char* text) { return *parse_json(text); }

// Ten hireable callers m0..m9 and two story people.
Value fixture_config() {
  // Fields left out here fall to the roster's defaults, and several tests count on that: a caller
  // without bed_need takes one bed, and one without health is measured against 70.
  Value members = Value::array();
  for (int i = 0; i < 10; ++i) {
    members.push_back(Value{
        {"id", "m" + std::to_string(i)},
        {"name", "来客" + std::to_string(i)},
        {"hire_cost", 100},
        {"daily_wage", 10},
        {"daily_ration", 1},
        {"job_effects", J(R"({"patrol": {"patrol_guard_bonus": 5}, "farm": {"daily_grain_output": 2}})")}});
  }
  // m3, m4 and m5 get one obstacle each: a second bed, a required item, a prestige floor. With
  // plenty of silver, a hiring row on one of them can therefore be refused only for that obstacle.
  // The three also form the page of days 4 to 6.
  members[3]["bed_need"] = 2;
  members[4]["hire_items"] = J(R"({"dried_sweet_potato": 1})");
  members[4]["blocked_text"] = "要一份干粮。";
  members[5]["prestige_required"] = 10;
  // The hero is owned from the start through initial_owned_member_ids and has only a workshop
  // effect, so she adds nothing to the patrol or farm sums that later tests measure on m0.
  members.push_back(J(R"({"id": "hero", "name": "青漪", "role_type": "core", "story_unlock_key": "hero_joins",
                          "health": 70, "job_effects": {"workshop": {"workshop_minutes_bonus": 10}}})"));
  members.push_back(
      J(R"({"id": "rumor", "name": "行商", "role_type": "npc", "story_unlock_key": "rumor_heard"})"));
  return Value{{"members", members}, {"initial_owned_member_ids", J(R"(["hero"])")}};
}

// Silver 1000 covers any fixture hire, while the empty inventory and prestige 0 make m4's and m5's
// conditions fail. Squad, manor, explore and unlocks are left out; a test that needs them sets or
// merges them in.
Value state_on(int64_t day, Value roster = Value::object()) {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 2}};
  s["market"] = Value{{"silver_wen", 1000}};
  s["inventory"] = Value::object();
  s["prestige"] = 0;
  s["roster"] = std::move(roster);
  return s;
}

// Keeps the list's order, so comparing with a plain vector checks sequence as well as membership.
std::vector<std::string> ids(const Value& list) {
  std::vector<std::string> out;
  for (const Value& v : list) out.push_back(v.get<std::string>());
  return out;
}

// Hands settle an empty rolls array and drops it afterwards. The state goes in as const: settling
// only returns a result and effects, and a test that wants the roster changed must pass
// roster_change to apply_section_change itself.
Value settle(const RosterSystem& r, const Value& state, const Value& command) {
  Value rolls = Value::array();
  return r.settle(state, command, rolls);
}

// Pages hold three callers and turn every three calendar days. Day 10 opens the fourth window,
// which starts after nine callers: m9, then round to m0 and m1. Owned people are passed over and
// the page is filled from those behind them, so day 2 with m1 and m2 owned gives m0, m3, m4.
TEST(RosterSystemTest, GuestBookRotationFollowsTheCalendarWindowAndSkipsOwned) {
  const RosterSystem r(fixture_config());
  struct Row {
    const char* name;
    int64_t day;
    Value owned;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows = {
      {"days 1-3", 1, Value::array(), {"m0", "m1", "m2"}},
      {"day 3 same window", 3, Value::array(), {"m0", "m1", "m2"}},
      {"days 4-6", 4, Value::array(), {"m3", "m4", "m5"}},
      {"days 10-12 wrap (story people skipped)", 10, Value::array(), {"m9", "m0", "m1"}},
      {"owned skipped", 2, J(R"(["m1", "m2"])"), {"m0", "m3", "m4"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ids(r.candidate_ids_for_day(row.day, row.owned)), row.expected);
  }
  // With no members configured there is nothing to wrap around, and the answer must be an empty
  // page.
  EXPECT_TRUE(RosterSystem(Value::object()).candidate_ids_for_day(1, Value::array()).empty());
}

TEST(RosterSystemTest, ANewGameOwnsItsStartersAndAlreadyShowsTheDaysCallers) {
  const RosterSystem r(fixture_config());
  // m7 is neither a configured starter nor a hire; only the squad makes him owned. Squad members
  // come before the starters in the owned list, which is why the next check expects m7 ahead of
  // hero.
  const Value squad = J(R"({"active_member_ids": ["m7"]})");
  const Value section = r.initial_state_with_squad(squad, true);
  EXPECT_EQ(ids(section["owned_member_ids"]), (std::vector<std::string>{"m7", "hero"}));
  EXPECT_EQ(section["member_states"]["m7"], "active");
  EXPECT_EQ(section["member_states"]["hero"], "active");
  EXPECT_EQ(section["member_states"]["m0"], "unknown");
  // The new section stores no page, and last_refresh_day 0 makes the first refresh due at once.
  // The snapshot below shows three callers all the same, because it works out the day's page
  // instead of reading the empty stored one.
  EXPECT_TRUE(section["candidate_ids"].empty());
  EXPECT_EQ(section["last_refresh_day"], 0);
  EXPECT_EQ(section["beds_used"], 2);
  EXPECT_FALSE(has(section, "job_effects"));

  // This state is built without the squad, so the hero alone is owned: one bed of the five in the
  // text below, and not the two counted above.
  const Value snap = r.build_snapshot(state_on(1, r.initial_state()));
  ASSERT_EQ(snap["candidates"].size(), 3u);
  EXPECT_EQ(snap["candidates"][0]["id"], "m0");
  EXPECT_EQ(snap["summary"]["body"], "今日有3名来客可议，招下的人要吃饭、拿薪、占铺。");
  EXPECT_EQ(snap["beds"]["text"], "1/5铺");
  EXPECT_EQ(snap["owned_members"][0]["name"], "青漪");
  EXPECT_EQ(snap["owned_members"][0]["assignment_text"], "待命");
  // The npc with an unlock key is discoverable; the owned hero is not.
  ASSERT_EQ(snap["discoverable_members"].size(), 1u);
  EXPECT_EQ(snap["discoverable_members"][0]["member_state"], "unknown");
}

TEST(RosterSystemTest, OpeningTheBookRefreshesWhenDueAndThenReopensTheSamePage) {
  const RosterSystem r(fixture_config());
  Value state = state_on(2, r.initial_state());
  // Last refresh 0 against day 2 means a new page is due, so opening the book also refreshes it.
  // The second opening, on day 3, is one day after that refresh and must return the same page with
  // a different text.
  const Value first = settle(r, state, J(R"({"type": "roster.view_guest_book"})"));
  EXPECT_EQ(first["result"]["body"],
            "茶馆掌柜把来投的人名摆到案上。今日有3人可议，招下的人要吃饭、拿薪、占铺。");
  EXPECT_EQ(first["effects"]["narration"]["title"], "来客簿打开");
  // Until this call the state still holds the old section; the checks on last_refresh_day,
  // guest_book_seen and member_states read what the change wrote.
  r.apply_section_change(state, first["effects"]["roster_change"]);
  EXPECT_EQ(state["roster"]["last_refresh_day"], 2);
  EXPECT_TRUE(get_bool(state["roster"], "guest_book_seen"));
  EXPECT_EQ(state["roster"]["member_states"]["m1"], "recruitable");

  state["calendar_clock"]["absolute_day"] = 3;
  EXPECT_EQ(settle(r, state, J(R"({"type": "roster.view_guest_book"})"))["result"]["body"],
            "你重新翻开三日内这页来客簿，今日仍是这几位投帖人。");
  // A refused command still returns a result with a title to show, but its effects are empty. The
  // preview has to say unavailable in the same case, or a button would offer what settling
  // refuses.
  const Value free = settle(r, state, J(R"({"type": "roster.refresh_candidates"})"));
  EXPECT_EQ(free["result"]["title"], "今日已翻");
  EXPECT_TRUE(free["effects"].empty());
  EXPECT_FALSE(get_bool(r.preview(state, J(R"({"type": "roster.refresh_candidates"})")), "available"));

  // The settlement that starts day 5 turns to the page of days 4 to 6.
  state["calendar_clock"]["absolute_day"] = 5;
  // Two clocks work together here. Whether a refresh is due counts from the last one (5 - 2 = 3
  // days), but which page it brings follows the calendar window, so a refresh on day 5 lands on
  // the page that began on day 4.
  const Value day = r.daily_effects(state, Value::object());
  EXPECT_EQ(ids(day["roster_change"]["candidate_ids"]), (std::vector<std::string>{"m3", "m4", "m5"}));
  EXPECT_FALSE(has(day, "narration"));  // no contracted hands
  r.apply_section_change(state, day["roster_change"]);
  EXPECT_EQ(state["roster"]["member_states"]["m1"], "recruitable");  // the state stays after the page passes
}

TEST(RosterSystemTest, RewardedRefreshGatesAndTheTransactionLedger) {
  RosterSystem r(fixture_config());
  std::vector<std::string> completed = {"tx-ok", "tx-used"};
  // The lambda holds completed by reference, so the list must be alive whenever r consults the
  // check. tx-used is in it too, which shows that its refusal comes from the ledger of processed
  // transactions and not from the check.
  r.set_reward_check([&](const std::string& id) {
    return std::find(completed.begin(), completed.end(), id) != completed.end();
  });
  Value roster = r.initial_state();
  // Day 3 is then one day after the last refresh, so an ad may be used, while day 5 is three days
  // after it and the free refresh takes precedence. Nobody should spend a reward on a page that is
  // free.
  roster["last_refresh_day"] = 2;
  roster["candidate_ids"] = J(R"(["m0", "m1", "m2"])");
  roster["processed_reward_transactions"] = J(R"(["tx-used"])");
  struct Row {
    const char* name;
    int64_t day;
    int64_t ad_day;
    const char* transaction;
    const char* title;
  };
  const std::vector<Row> rows = {
      {"blank id", 3, 0, "   ", "奖励凭据缺失"},
      {"reused id", 3, 0, "tx-used", "奖励已经到账"},
      {"second ad today", 3, 3, "tx-ok", "今日已翻新"},
      {"free refresh due", 5, 0, "tx-ok", "今日本可免费换新"},
      {"not confirmed by the ad service", 3, 0, "tx-forged", "广告凭据无效"},
      {"granted", 3, 0, " tx-ok ", "来客簿翻新"},
  };
  // Each refused row breaks one condition and meets the others, so its title tells which gate
  // stopped it. The state is rebuilt for every row and no change is applied, so a grant cannot
  // leak into another row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    roster["ad_refresh_day"] = row.ad_day;
    const Value state = state_on(row.day, roster);
    const Value command =
        Value{{"type", "roster.rewarded_refresh_candidates"}, {"transaction_id", row.transaction}};
    const Value out = settle(r, state, command);
    EXPECT_EQ(out["result"]["title"], row.title);
    const bool granted = std::string(row.title) == "来客簿翻新";
    EXPECT_EQ(get_bool(out["result"], "success"), granted);
    EXPECT_EQ(get_bool(r.preview(state, command), "available"), granted);
    if (!granted) {
      EXPECT_TRUE(out["effects"].empty());
      EXPECT_EQ(out["result"]["emphasis"], J(R"(["广告奖励"])"));
    } else {
      // A grant writes both days. ad_refresh_day blocks a second ad on the same day, and
      // last_refresh_day restarts the three-day wait for the free page.
      const Value& change = out["effects"]["roster_change"];
      EXPECT_EQ(change["ad_refresh_day"], 3);
      EXPECT_EQ(change["last_refresh_day"], 3);  // the next free refresh falls due on day 6
      EXPECT_EQ(change["processed_reward_transactions"].back(), "tx-ok");  // stored trimmed
      // Days 1 to 3 are already on the table: the ad turns to days 4 to 6.
      EXPECT_EQ(ids(change["candidate_ids"]), (std::vector<std::string>{"m3", "m4", "m5"}));
      EXPECT_EQ(change["member_states"]["m4"], "recruitable");
      EXPECT_EQ(out["result"]["body"],
                "掌柜把新一页来客摆到案上：三位新面孔，有人求饭，有人求个能活的去处。");
    }
  }
  // Without a check nothing is granted.
  const RosterSystem unchecked(fixture_config());
  // The last row left ad_refresh_day at 0, tx-ok is not in this roster's ledger and no free
  // refresh is due on day 3. The missing check is thus the only thing that can refuse, which pins
  // the default to denial.
  EXPECT_EQ(settle(unchecked, state_on(3, roster), J(R"({"type": "roster.rewarded_refresh_candidates",
                                                          "transaction_id": "tx-ok"})"))["result"]["title"],
            "广告凭据无效");
}

// A rewarded page never lays the people already on the table again while
// claiming new faces: it turns to the first later page with someone new, says
// how many, or is refused.
TEST(RosterSystemTest, RewardedRefreshTurnsToALaterPageWithNewFaces) {
  // Members with just an id and a name still count as hireable callers, so the size of the pool
  // can be varied without the fixture's obstacles.
  auto hireable = [](int n) {
    Value members = Value::array();
    for (int i = 0; i < n; ++i)
      members.push_back(Value{{"id", "h" + std::to_string(i)}, {"name", "客" + std::to_string(i)}});
    return Value{{"members", members}};
  };
  struct Row {
    const char* name;
    Value config;
    Value page;
    std::vector<std::string> expected;  // empty: refused
    const char* body;
  };
  // With four callers, day 3 lies in the window starting at h0, and the next page starts at h3 and
  // wraps: h3, h0, h1, one of them new. With five it is h3, h4, h0, two new. With three, every
  // later page holds the same people, so the search has to end in a refusal.
  const std::vector<Row> rows = {
      {"yesterday's ad already laid days 4 to 6",
       fixture_config(),
       J(R"(["m3", "m4", "m5"])"),
       {"m6", "m7", "m8"},
       "掌柜把新一页来客摆到案上：三位新面孔，有人求饭，有人求个能活的去处。"},
      {"four callers: one new face",
       hireable(4),
       J(R"(["h0", "h1", "h2"])"),
       {"h3", "h0", "h1"},
       "掌柜把新一页来客摆到案上：一位新面孔，有人求饭，有人求个能活的去处。"},
      {"five callers: two new faces",
       hireable(5),
       J(R"(["h0", "h1", "h2"])"),
       {"h3", "h4", "h0"},
       "掌柜把新一页来客摆到案上：两位新面孔，有人求饭，有人求个能活的去处。"},
      {"three callers, all on the table", hireable(3), J(R"(["h0", "h1", "h2"])"), {}, "暂无新面孔"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RosterSystem r(row.config);
    // Accepting every transaction leaves the choice of page as the only thing that can refuse.
    // Last refresh and last ad are both set to day 2, so on day 3 neither the free refresh nor the
    // one-ad-a-day limit gets in the way.
    r.set_reward_check([](const std::string&) { return true; });
    Value roster = r.initial_state();
    roster["last_refresh_day"] = 2;
    roster["ad_refresh_day"] = 2;
    roster["candidate_ids"] = row.page;
    const Value state = state_on(3, roster);
    const Value command = J(R"({"type": "roster.rewarded_refresh_candidates", "transaction_id": "tx"})");
    const Value out = settle(r, state, command);
    EXPECT_EQ(get_bool(r.preview(state, command), "available"), !row.expected.empty());
    if (row.expected.empty()) {
      // For a refused row the body field holds the expected title, since there is no page text to
      // compare.
      EXPECT_EQ(out["result"]["title"], row.body);
      EXPECT_TRUE(out["effects"].empty());
      continue;
    }
    EXPECT_EQ(ids(out["effects"]["roster_change"]["candidate_ids"]), row.expected);
    EXPECT_EQ(out["result"]["body"], row.body);
  }
}

TEST(RosterSystemTest, TheTwentyFirstTransactionPushesOutTheOldest) {
  RosterSystem r(fixture_config());
  r.set_reward_check([](const std::string&) { return true; });
  Value roster = r.initial_state();
  roster["last_refresh_day"] = 1;
  // Twenty entries fill the ledger exactly. The new one makes twenty-one, so old0 is dropped from
  // the front and the list stays at twenty, oldest first. An id that has been pushed out can no
  // longer be recognised as reused from the ledger.
  for (int i = 0; i < 20; ++i) roster["processed_reward_transactions"].push_back("old" + std::to_string(i));
  const Value out = settle(r, state_on(2, roster),
                           J(R"({"type": "roster.rewarded_refresh_candidates", "transaction_id": "new"})"));
  const Value& list = out["effects"]["roster_change"]["processed_reward_transactions"];
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list.front(), "old1");
  EXPECT_EQ(list.back(), "new");
}

TEST(RosterSystemTest, HiringChecksRunInOrder) {
  const RosterSystem r(fixture_config());
  Value page = r.initial_state();
  // One day after the refresh nothing is due on day 5, so the stored page is the one that counts.
  // It may hold four names here, which puts m6 beside the three callers with obstacles.
  page["last_refresh_day"] = 4;
  page["candidate_ids"] = J(R"(["m3", "m4", "m5", "m6"])");
  page["owned_member_ids"] = J(R"(["hero", "m8", "m9"])");
  // The bed_need in a contract counts over the configured one: m8 takes 2 here although the
  // fixture gives him none, so hero 1 + m8 2 + m9 1 = 4. Of five beds one is left, too few for m3,
  // who needs two, and just enough for m6.
  page["contracts"] = J(R"({"m8": {"bed_need": 2}})");  // 4 beds in use
  struct Row {
    const char* name;
    const char* id;
    int64_t silver;
    const char* title;
  };
  // The first rows break more than one rule, and the title shows which is tested first. The hero
  // is a story member and also owned, yet reads as not recruitable; m9 is owned and also off the
  // page, yet reads as already owned. The money rows sit on the boundary: 99 fails and 100 passes
  // for a cost of 100.
  const std::vector<Row> rows = {
      {"not configured", "nobody", 1000, "没有此人"},
      {"story member", "hero", 1000, "不可招募"},
      {"already owned", "m9", 1000, "已在庄中"},
      {"not on the page", "m0", 1000, "今日不在茶馆"},
      {"money short", "m6", 99, "安身钱不足"},
      {"beds full for two", "m3", 1000, "床位不够"},
      {"hire items missing", "m4", 1000, "投奔条件未齐"},
      {"prestige too low", "m5", 1000, "名望未到"},
      {"exact money", "m6", 100, "茶馆招贤"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value state = state_on(5, page);
    state["market"]["silver_wen"] = row.silver;
    const Value command = Value{{"type", "roster.hire_candidate"}, {"candidate_id", row.id}};
    const Value out = settle(r, state, command);
    EXPECT_EQ(out["result"]["title"], row.title);
    const bool ok = std::string(row.title) == "茶馆招贤";
    EXPECT_EQ(get_bool(r.preview(state, command), "available"), ok);
    if (!ok) {
      EXPECT_TRUE(out["effects"].empty());
    }
  }
  Value state = state_on(5, page);
  state["market"]["silver_wen"] = 100;
  // The silver equals m4's cost, so the money check passes and the missing item decides. The
  // member's own blocked_text is then the body in place of a general wording.
  EXPECT_EQ(
      settle(r, state, J(R"({"type": "roster.hire_candidate", "candidate_id": "m4"})"))["result"]["body"],
      "要一份干粮。");
  // Hiring returns the payment and the roster change together, so both have to be applied. Without
  // a contract_type the contract is a short one of five days, the newcomer starts in reserve, and
  // m6 leaves the page while the other three keep their order.
  const Value hired = settle(r, state, J(R"({"type": "roster.hire_candidate", "candidate_id": "m6"})"));
  EXPECT_EQ(hired["effects"]["currency_change"]["silver_wen"], -100);
  EXPECT_EQ(hired["result"]["body"],
            "来客6接过沈家的安身钱，先在庄里住下。每日薪饷10文、口粮1份、水1份，都要从账上过。");
  const Value& change = hired["effects"]["roster_change"];
  EXPECT_EQ(change["member_states"]["m6"], "hired");
  EXPECT_EQ(change["assignments"]["m6"], "reserve");
  EXPECT_EQ(change["contracts"]["m6"]["remaining_days"], 5);
  EXPECT_EQ(change["beds_used"], 5);
  EXPECT_EQ(ids(change["candidate_ids"]), (std::vector<std::string>{"m3", "m4", "m5"}));
  // The view agrees with the check.
  const Value snap = r.build_snapshot(state_on(5, page));
  for (const Value& c : snap["candidates"]) {
    if (c["id"] == "m3") {
      EXPECT_EQ(c["disabled_reason"], "庄里铺位压满，再招人会让人睡在灶边。");
    }
  }
}

TEST(RosterSystemTest, AStalePageStillHiresFromTheDaysListAndLeavesTheNewPage) {
  const RosterSystem r(fixture_config());
  Value roster = r.initial_state();
  roster["last_refresh_day"] = 1;
  roster["candidate_ids"] = J(R"(["m0", "m1", "m2"])");
  const Value state = state_on(4, roster);  // due: today's list is m3, m4, m5
  // m3 is missing from the stored page and found only in the list due today. Hiring him therefore
  // stores that new list without him and moves last_refresh_day to 4; otherwise the old page would
  // stay and the refresh would still count as due.
  const Value fresh = settle(
      r, state, J(R"({"type": "roster.hire_candidate", "candidate_id": "m3", "contract_type": "long"})"));
  ASSERT_TRUE(get_bool(fresh["result"], "success")) << fresh;
  EXPECT_EQ(ids(fresh["effects"]["roster_change"]["candidate_ids"]), (std::vector<std::string>{"m4", "m5"}));
  EXPECT_EQ(fresh["effects"]["roster_change"]["last_refresh_day"], 4);
  // -1 marks a contract without an end, unlike 0, which is a short contract with no days left.
  EXPECT_EQ(fresh["effects"]["roster_change"]["contracts"]["m3"]["remaining_days"], -1);
  // The change goes onto a copy, because the next case needs the state with its old page
  // untouched.
  Value after = state;
  r.apply_section_change(after, fresh["effects"]["roster_change"]);
  EXPECT_EQ(r.build_snapshot(after)["owned_members"][1]["contract_text"], "长期家臣");

  // m1 is only on the old page, which the player may still have open. The hire is honoured, but
  // the old page is kept without him and last_refresh_day stays 1, so the new page remains due.
  const Value stale = settle(r, state, J(R"({"type": "roster.hire_candidate", "candidate_id": "m1"})"));
  ASSERT_TRUE(get_bool(stale["result"], "success")) << stale;
  EXPECT_EQ(ids(stale["effects"]["roster_change"]["candidate_ids"]), (std::vector<std::string>{"m0", "m2"}));
  EXPECT_EQ(stale["effects"]["roster_change"]["last_refresh_day"], 1);
}

TEST(RosterSystemTest, ContractTextsWriteSmallDaysInChineseNumerals) {
  const RosterSystem r(fixture_config());
  const std::vector<std::pair<int64_t, std::string>> rows = {
      {5, "短工五日"}, {0, "短工零日"}, {10, "短工十日"}, {12, "短工12日"}};
  // Index 1 is m0, since the hero holds index 0. Zero to ten are covered by numerals, as the rows
  // for 0, 5 and 10 show, and 12 is written in digits. Zero days still gives a text.
  for (const auto& [days, text] : rows) {
    Value roster = r.initial_state();
    roster["owned_member_ids"].push_back("m0");
    roster["contracts"]["m0"] = Value{{"type", "short"}, {"remaining_days", days}};
    EXPECT_EQ(r.build_snapshot(state_on(1, roster))["owned_members"][1]["contract_text"], text) << days;
  }
}

TEST(RosterSystemTest, WorkRatioAndTheSummedJobEffects) {
  const RosterSystem r(fixture_config());
  struct Row {
    const char* name;
    const char* state_patch;
    int64_t guard;
  };
  // m0's full patrol bonus is 5. Half of it is 2.5, which is rounded up to 3; truncation would
  // give 2. The health limit lies at 40 percent: 28 of 70 is exactly that and still works whole,
  // 27 falls below it.
  const std::vector<Row> rows = {
      {"working", "{}", 5},
      {"one day of arrears", R"({"roster": {"unpaid_days": {"m0": 1}}})", 0},
      {"out with the squad",
       R"({"squad": {"expedition_status": "out", "pending_expedition": {"task_id": "patrol"}, "active_member_ids": ["m0"]}})",
       0},
      {"night-raid defender",
       R"({"manor": {"night_raid": {"stage": "ready", "settled": false, "defender_slots": {"1": "m0"}}}})",
       0},
      {"holds the station", R"({"explore": {"station": {"active": true, "member_id": "m0"}}})", 0},
      {"raid-injured works half", R"({"manor": {"night_raid": {"injured_member_ids": ["m0"]}}})", 3},
      {"health 27 of 70 works half", R"({"squad": {"member_health": {"m0": 27}}})", 3},
      {"health 28 of 70 works whole", R"({"squad": {"member_health": {"m0": 28}}})", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value roster = r.initial_state();
    roster["owned_member_ids"].push_back("m0");
    roster["assignments"]["m0"] = "patrol";
    Value state = state_on(1, roster);
    // merge_patch merges objects key by key but replaces arrays whole, so a row can add
    // unpaid_days to the roster without losing m0's assignment. The patch has to go in before the
    // defaults pass, which then sees the complete roster.
    state.merge_patch(J(row.state_patch));
    const Value sum =
        r.job_effects_of(state, r.ensure_roster_defaults(state["roster"], Value::object(), false));
    EXPECT_EQ(get_int(sum, "patrol_guard_bonus"), row.guard);
    EXPECT_EQ(get_int(sum, "medical_recovery_bonus", -1), 0);  // the labelled keys are always present
  }
}

TEST(RosterSystemTest, AssignmentChecksAndTheResult) {
  const RosterSystem r(fixture_config());
  struct Row {
    const char* name;
    const char* member;
    const char* job;
    const char* state_patch;
    const char* title;
  };
  // Absence blocks even a move to reserve, as the row with the squad out shows. Arrears have two
  // steps: one unpaid day already stops the work, as the ratio test shows, but a new job is
  // refused only from the second.
  const std::vector<Row> rows = {
      {"not owned", "m5", "farm", "{}", "并非庄中人"},
      {"unknown job", "m0", "mining", "{}", "没有此岗"},
      {"stationed", "m0", "farm", R"({"explore": {"station": {"active": true, "member_id": "m0"}}})",
       "正在驻守"},
      {"out", "m0", "reserve", R"({"squad": {"expedition_status": "out", "active_member_ids": ["m0"]}})",
       "人在远路"},
      {"defender", "m0", "farm",
       R"({"manor": {"night_raid": {"stage": "deployment", "defender_slots": {"2": "m0"}}}})", "正在守夜"},
      {"two days unpaid", "m0", "farm", R"({"roster": {"unpaid_days": {"m0": 2}}})", "欠薪压心"},
      {"one day unpaid still takes a job", "m0", "farm", R"({"roster": {"unpaid_days": {"m0": 1}}})",
       "岗位落定"},
      {"ok", "m0", "farm", "{}", "岗位落定"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value roster = r.initial_state();
    roster["owned_member_ids"].push_back("m0");
    roster["contracts"]["m0"] = Value{{"type", "short"}, {"remaining_days", 5}};
    Value state = state_on(1, roster);
    state.merge_patch(J(row.state_patch));
    const Value command =
        Value{{"type", "roster.assign_job"}, {"member_id", row.member}, {"job_id", row.job}};
    const Value out = settle(r, state, command);
    EXPECT_EQ(out["result"]["title"], row.title);
    EXPECT_EQ(get_bool(r.preview(state, command), "available"), std::string(row.title) == "岗位落定");
  }
  Value roster = r.initial_state();
  roster["owned_member_ids"].push_back("m0");
  const Value out = settle(r, state_on(1, roster),
                           J(R"({"type": "roster.assign_job", "member_id": "m0", "job_id": "farm"})"));
  EXPECT_EQ(out["result"]["body"], "来客0被安排到农田（添粮2），往后每日都会把本事落在庄里的账页上。");
  EXPECT_EQ(out["effects"]["roster_change"]["member_states"]["m0"], "active");
  // A command without job_id means reserve. The member state follows the job: active while
  // assigned to farm, back to hired when idle.
  const Value idle = settle(r, state_on(1, roster), J(R"({"type": "roster.assign_job", "member_id": "m0"})"));
  EXPECT_EQ(idle["result"]["body"], "来客0被安排到待命，往后每日都会把本事落在庄里的账页上。");
  EXPECT_EQ(idle["effects"]["roster_change"]["member_states"]["m0"], "hired");
  // The cards: one per job, the current one as available as the rest.
  const Value cards = r.build_snapshot(state_on(1, roster))["owned_members"][1]["job_actions"];
  // Five cards: farm comes first and rest last. m0 has effects only for patrol and farm, so the
  // card at index 2 shows the general helping text instead of a number.
  ASSERT_EQ(cards.size(), 5u);
  EXPECT_EQ(cards[0]["id"], "assign_m0_farm");
  EXPECT_EQ(cards[0]["effect_text"], "添粮2");
  EXPECT_EQ(cards[2]["effect_text"], "帮衬照看");
  EXPECT_EQ(cards[4]["effect_text"], "暂歇");
  EXPECT_EQ(cards[0]["state"], "available");
}

TEST(RosterSystemTest, ReleaseAndStoryJoining) {
  const RosterSystem r(fixture_config());
  Value roster = r.initial_state();
  roster["owned_member_ids"].push_back("m0");
  struct Row {
    const char* name;
    const char* member;
    const char* state_patch;
    const char* title;
  };
  // A core companion cannot be released even though she is owned, and someone on station duty has
  // to come back first, the same bar as for a change of job.
  const std::vector<Row> rows = {
      {"not owned", "m1", "{}", "并非庄中人"},
      {"core companion", "hero", "{}", "不能遣散"},
      {"stationed", "m0", R"({"explore": {"station": {"active": true, "member_id": "m0"}}})", "正在驻守"},
      {"released", "m0", "{}", "结清离庄"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value state = state_on(1, roster);
    state.merge_patch(J(row.state_patch));
    const Value out = settle(r, state, Value{{"type", "roster.release_member"}, {"member_id", row.member}});
    EXPECT_EQ(out["result"]["title"], row.title);
  }
  const Value out =
      settle(r, state_on(1, roster), J(R"({"type": "roster.release_member", "member_id": "m0"})"));
  // Release does not touch the roster itself. It only reports a departure with its reason, and
  // whoever applies the effects has to carry the removal out; a caller that looks for
  // roster_change alone would keep the member.
  EXPECT_EQ(out["effects"]["member_departure"], J(R"([{"member_id": "m0", "reason": "release"}])"));
  EXPECT_FALSE(has(out["effects"], "roster_change"));

  // Story: the core member joins once; the npc becomes known.
  Value state = state_on(1, Value::object());
  state["roster"] = r.initial_state_with_squad(Value::object(), false);
  // The owned list is emptied by hand, since the hero is a starter and would otherwise have
  // nothing left to join.
  state["roster"]["owned_member_ids"] = Value::array();
  state["unlocks"] = J(R"({"hero_joins": true, "rumor_heard": true})");
  // The returned list names only those who joined the household. The rumor's unlock changes a
  // state to known without ownership, so it is not listed. The second call returns nothing, so
  // reconciling again does not announce a join twice.
  EXPECT_EQ(r.reconcile_story_unlocks(state), J(R"(["hero"])"));
  EXPECT_EQ(state["roster"]["member_states"]["rumor"], "known");
  EXPECT_TRUE(r.reconcile_story_unlocks(state).empty());
}

TEST(RosterSystemTest, ARosterChangeNeverDropsAnActiveSquadMemberAndRepairsDamage) {
  const RosterSystem r(fixture_config());
  Value state =
      state_on(1, J(R"({"owned_member_ids": "broken", "member_states": {"m0": "bogus", "ghost": "active"},
                                  "contracts": [], "candidate_ids": 7})"));
  state["squad"] = J(R"({"active_member_ids": ["m2"]})");
  // The change brings its own faults on top of the damaged section: an empty id and a repeat, both
  // dropped. It also omits m2, who is in the active squad and is therefore added back at the end.
  r.apply_section_change(state, J(R"({"owned_member_ids": ["m0", "", "m0", "ghost"]})"));
  const Value& roster = state["roster"];
  EXPECT_EQ(ids(roster["owned_member_ids"]), (std::vector<std::string>{"m0", "ghost", "m2"}));
  EXPECT_EQ(roster["member_states"]["m0"], "hired");
  // An unconfigured id may stay owned, but it gets no member state: states exist for configured
  // members only, and m0's unknown value is replaced by one worked out from ownership.
  EXPECT_FALSE(has(roster["member_states"], "ghost"));
  EXPECT_TRUE(roster["contracts"].is_object());
  EXPECT_EQ(roster["beds_used"], 3);  // an unconfigured id counts one bed
  // The fallback of -1 tells a key that is missing from one that is present and zero.
  EXPECT_EQ(get_int(roster["job_effects"], "patrol_guard_bonus", -1), 0);
}

TEST(RosterSystemTest, TheRuntimeRefreshRepairsTheStoredRosterAsTheCopyingFormWould) {
  const RosterSystem r(fixture_config());
  const Value whole = r.initial_state();
  auto with = [&whole](const char* key, Value value) {
    Value out = whole;
    out[key] = std::move(value);
    return out;
  };
  struct Row {
    const char* name;
    Value roster;
  };
  // The damaged rows call for a repair and the last one needs none, so a shortcut for whole
  // rosters must give the same result as the full pass.
  const std::vector<Row> rows = {
      {"a key missing", J(R"({"owned_member_ids": ["m0"], "assignments": {"m0": "patrol"}})")},
      {"member states of the wrong kind", with("member_states", Value::array())},
      {"owned ids of the wrong kind", with("owned_member_ids", "m0")},
      {"not a record", Value("junk")},
      {"already whole", with("owned_member_ids", J(R"(["m1"])"))},
  };
  for (const Row& row : rows) {
    Value state = state_on(1, row.roster);
    state["squad"] = J(R"({"active_member_ids": ["m2"]})");
    // The expected value comes from the copying calls, which leave the state alone, and so must be
    // taken before the refresh rewrites it. The flag is false, so m2 of the squad does not become
    // owned here.
    Value expected = r.ensure_roster_defaults(row.roster, state["squad"], false);
    expected["job_effects"] = r.job_effects_of(state, expected);
    r.refresh_runtime_effects(state);
    EXPECT_EQ(state["roster"], expected) << row.name;
    for (const auto& [key, value] : whole.items())
      EXPECT_TRUE(has(state["roster"], key)) << row.name << " " << key;
  }
}

TEST(RosterSystemTest, TheDefaultsPassCleansOwnedIdsAndRewritesMemberStatesInConfigOrder) {
  const RosterSystem r(fixture_config());
  const Value whole = r.initial_state();
  auto with = [&whole](std::initializer_list<std::pair<const char*, Value>> members) {
    Value out = whole;
    for (const auto& [key, value] : members) out[key] = value;
    return out;
  };
  Value swapped = Value::object();  // the same states, two of them out of order
  for (const auto& [id, st] : whole["member_states"].items()) swapped[id] = st;
  // Erasing m0 and inserting it again puts it last, because the object keeps insertion order. The
  // values stay the same, so only the order is wrong.
  swapped.erase("m0");
  swapped["m0"] = "unknown";
  struct Row {
    const char* name;
    Value roster;
    bool with_squad;
    std::vector<std::string> owned;
    std::vector<std::pair<std::string, std::string>> states;  // the ones that differ from "unknown"
  };
  // The number 7 becomes the string "7" and stays owned though no such member is configured. In
  // the stale row m1 is owned, so the stored known gives way to hired, while m3's unrecognised
  // state falls back to unknown.
  const std::vector<Row> rows = {
      {"clean", whole, false, {"hero"}, {{"hero", "active"}}},
      {"repeats, empties and numbers",
       with({{"owned_member_ids", J(R"(["m1", "", "m1", 7, "hero"])")}}),
       false,
       {"m1", "7", "hero"},
       {{"m1", "hired"}, {"hero", "active"}}},
      {"the squad's joins the list", whole, true, {"hero", "m2"}, {{"m2", "hired"}, {"hero", "active"}}},
      {"a stale state is worked out again",
       with(
           {{"owned_member_ids", J(R"(["m1"])")}, {"member_states", J(R"({"m1": "known", "m3": "bogus"})")}}),
       false,
       {"m1"},
       {{"m1", "hired"}}},
      {"states out of order", with({{"member_states", swapped}}), false, {"hero"}, {{"hero", "active"}}},
      {"a candidate and a working hand",
       with({{"owned_member_ids", J(R"(["m4"])")},
             {"candidate_ids", J(R"(["m5"])")},
             {"assignments", J(R"({"m4": "farm"})")}}),
       false,
       {"m4"},
       {{"m4", "active"}, {"m5", "recruitable"}, {"hero", "active"}}},  // a stored state stands
  };
  std::vector<std::string> order;  // configuration order
  for (const auto& [id, st] : whole["member_states"].items()) order.push_back(id);
  for (const Row& row : rows) {
    // Every row gets the same squad, but m2 appears only where with_squad is true, so the flag
    // decides and not the squad's presence. The empty id must not reach the owned list.
    const Value squad = J(R"({"active_member_ids": ["m2", ""]})");
    const Value out = r.ensure_roster_defaults(row.roster, squad, row.with_squad);
    EXPECT_EQ(ids(out["owned_member_ids"]), row.owned) << row.name;
    std::vector<std::string> keys;
    for (const auto& [id, st] : out["member_states"].items()) {
      keys.push_back(id);
      std::string expected = "unknown";
      for (const auto& [who, what] : row.states)
        if (who == id) expected = what;
      EXPECT_EQ(st, expected) << row.name << " " << id;
    }
    // Equal key lists prove three things at once: no configured member is missing, no stray id
    // such as "7" has gained a state, and the order is that of the configuration.
    EXPECT_EQ(keys, order) << row.name;
  }
}

}  // namespace
}  // namespace tv
