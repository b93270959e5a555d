// The "今日劳作账" panel: grouping of near-home sources, the compost entry
// while it is due, hunting always last, and the clock fields.

#include "ui/gameplay/core/LocalCollectionOverview.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using L = LocalCollectionOverview;

Value refined(const std::string& id, Value command, bool discovered = true,
              const char* route = "village_home") {
  return Value{{"source_id", id},
               {"execution_source_id", get_string(command, "source_id")},
               {"title", id == "well_a" ? "打井水" : "挑河水"},
               {"yield_text", "2份"},
               {"discovered", discovered},
               {"available", true},
               {"acquisition_state", "available"},
               {"blocked_title", ""},
               {"blocked_body", ""},
               {"remaining_today", 2},
               {"cost", {{"energy", 3}}},
               {"repeat", "daily"},
               {"daily_times", 2},
               {"target_route", route},
               {"focus_id", id},
               {"command", std::move(command)}};
}

Value overview_of(Value sources) {
  return Value{{"items", {{"clean_water", {{"sources", std::move(sources)}}}}},
               {"new_source_notices", Value::array({"井边有了新路"})}};
}

Value clock(int64_t day, int64_t shichen) {
  return Value{{"current_day", day}, {"current_shichen", shichen}, {"time_text", "午后"}};
}

Value animal(bool unlocked, bool available, const char* blocked = nullptr) {
  Value a = Value{{"id", "hare"}, {"unlocked", unlocked}, {"available", available}};
  if (blocked != nullptr) a["blocked_text"] = blocked;
  return a;
}

L::PreviewFn compost_gate(bool available) {
  return [available](const Value& command) {
    EXPECT_EQ(get_string(command, "type"), "resource.prepare_household_compost");
    return Value{
        {"available", available}, {"title", available ? "可以堆肥" : "还不到时候"}, {"body", "第2日再来"}};
  };
}

TEST(LocalCollectionOverviewTest, SharedCommandsMakeOneEntryAndHuntingComesLast) {
  const Value well = Value{{"type", "resource.collect"}, {"source_id", "well"}};
  const Value sources = Value::array({
      refined("well_a", well),
      refined("river", Value{{"type", "resource.collect"}, {"source_id", "river"}}),
      refined("well_b", well),
      refined("hidden", Value{{"type", "resource.collect"}, {"source_id", "hidden"}}, false),
      refined("market", Value{{"type", "market.buy_material"}, {"item_id", "clean_water"}}),
      refined("far", Value{{"type", "resource.collect"}, {"source_id", "far"}}, true, "wasteland_map"),
  });
  const Value state = Value{{"energy", 40}, {"resource_economy", {{"pending_household_manure", 2}}}};
  const Value o = L::build(overview_of(sources), clock(5, 11), Value::object(), state, compost_gate(true));

  const Value& actions = o["actions"];
  ASSERT_EQ(actions.size(), 4u);  // compost, well, river, hunting
  EXPECT_EQ(actions[0]["id"], "prepare_household_compost");
  EXPECT_TRUE(actions[0]["available"].get<bool>());
  EXPECT_EQ(actions[0]["acquisition_state"], "available");
  EXPECT_EQ(actions[0]["blocked_title"], "可以堆肥");

  const Value& group = actions[1];
  EXPECT_EQ(group["id"], "well");
  EXPECT_EQ(group["title"], "打井水");  // the first source's
  EXPECT_EQ(group["focus_ids"], Value::array({"well_a", "well_b"}));
  EXPECT_EQ(group["yield_lines"], Value::array({"打井水 2份", "挑河水 2份"}));
  EXPECT_EQ(group["daily_times"], 2);
  EXPECT_EQ(group["cost"], Value({{"energy", 3}}));
  EXPECT_EQ(actions[2]["id"], "river");
  EXPECT_EQ(actions[3]["id"], "hunting");

  EXPECT_EQ(o["title"], "今日劳作账");
  EXPECT_EQ(o["day"], 5);
  EXPECT_EQ(o["period_name"], "午后");
  EXPECT_EQ(o["energy"], 40);
  EXPECT_EQ(o["remaining_hours"], 1);
  EXPECT_EQ(o["pending_household_manure"], 2);
  EXPECT_EQ(o["new_source_notices"], Value::array({"井边有了新路"}));
}

// The panel taken out of its rows is the one built from them; once a row's
// gate moves, writing the gates again gives what a build from the rows gives
// now, whichever row moved (a group's first, a later one, the only one) and
// with or without the compost entry before the groups; written for all items
// or for the moved ones named, behind a group of an item that held.
TEST(LocalCollectionOverviewTest, APanelTakenOutOfItsRowsFollowsTheirGates) {
  const Value well = Value{{"type", "resource.collect"}, {"source_id", "well"}};
  Value rows = Value::object();
  rows["items"]["stone"]["sources"] =
      Value::array({refined("quarry", Value{{"type", "resource.collect"}, {"source_id", "quarry"}})});
  rows["items"]["clean_water"]["sources"] = Value::array({
      refined("well_a", well),
      refined("river", Value{{"type", "resource.collect"}, {"source_id", "river"}}),
      refined("well_b", well),
      refined("far", Value{{"type", "resource.collect"}, {"source_id", "far"}}, true, "wasteland_map"),
  });
  rows["new_source_notices"] = Value::array({"井边有了新路"});
  struct Case {
    const char* name;
    size_t row;
    bool prepared;
    bool named;  // the moved items named to the write
  };
  for (const Case& c :
       {Case{"a group's first row", 0, false, false}, Case{"the group's later row", 2, false, false},
        Case{"a group of one", 1, true, false}, Case{"a row no group holds", 3, false, false},
        Case{"a group's first row, its item named", 0, false, true},
        Case{"a group of one, its item named", 1, true, true}}) {
    SCOPED_TRACE(c.name);
    const Value state =
        Value{{"energy", 40}, {"resource_economy", {{"household_compost_prepared", c.prepared}}}};
    Value kept = rows;
    Value panel = L::build_taking(kept, clock(5, 3), Value::object(), state, compost_gate(true));
    EXPECT_EQ(compact_json(panel),
              compact_json(L::build(rows, clock(5, 3), Value::object(), state, compost_gate(true))));
    // The gate of one row closes till a day ahead: its fields as the source
    // overview refines them, and the opening day its row then names.
    Value moved = rows;
    for (Value* at : {&kept["items"]["clean_water"]["sources"][c.row],
                      &moved["items"]["clean_water"]["sources"][c.row]}) {
      (*at)["unlock_text"] = "第6日开放";
      (*at)["available"] = false;
      (*at)["acquisition_state"] = "blocked";
      (*at)["blocked_title"] = "体力不足";
      (*at)["blocked_body"] = "眼下没有力气走完这趟。";
    }
    const std::vector<std::string> items = {"clean_water"};
    L::write_gates(panel, kept, c.named ? &items : nullptr);
    EXPECT_EQ(compact_json(panel),
              compact_json(L::build(moved, clock(5, 3), Value::object(), state, compost_gate(true))));
  }
}

// A row found is set into the kept rows with the rest of its item's rows
// (fresh, nothing taken out of them); the entries made over from the kept
// ones are what a build from the rows gives, wherever the row falls: after a
// kept group's first, heading a new group, ahead of a kept group's first, or
// beside a kept first in the item set anew; a kept entry whose first row's
// gate moved on the same day takes the row's gate.
TEST(LocalCollectionOverviewTest, AFoundRowRegroupsTheKeptEntriesAsABuild) {
  const Value well = Value{{"type", "resource.collect"}, {"source_id", "well"}};
  const Value river = Value{{"type", "resource.collect"}, {"source_id", "river"}};
  auto rows_of = [](Value clay, Value water, Value stone) {
    Value items = Value::object();
    items["clay"] = Value{{"sources", std::move(clay)}};
    items["clean_water"] = Value{{"sources", std::move(water)}};
    items["stone"] = Value{{"sources", std::move(stone)}};
    return Value{{"items", std::move(items)}, {"new_source_notices", Value::array()}};
  };
  const Value quarry = refined("quarry", Value{{"type", "resource.collect"}, {"source_id", "quarry"}});
  const Value water = Value::array({refined("well_a", well), refined("river", river)});
  const Value before = rows_of(Value::array(), water, Value::array({quarry}));
  struct Case {
    const char* name;
    const char* item;
    Value after;
    bool prepared;
  };
  const Case cases[] = {
      {"after a kept group's first", "stone",
       rows_of(Value::array(), water, Value::array({quarry, refined("well_c", well)})), false},
      {"heading a new group ahead of the kept ones", "clay",
       rows_of(Value::array({refined("pond", Value{{"type", "resource.collect"}, {"source_id", "pond"}})}),
               water, Value::array({quarry})),
       true},
      {"ahead of a kept group's first", "clay",
       rows_of(Value::array({refined("well_0", well)}), water, Value::array({quarry})), false},
      {"beside a kept first in its item", "clean_water",
       rows_of(Value::array(),
               Value::array({refined("well_a", well), refined("river", river), refined("well_b", well)}),
               Value::array({quarry})),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value state = Value{{"resource_economy", {{"household_compost_prepared", c.prepared}}}};
    Value kept = before;
    Value panel = L::build_taking(kept, clock(4, 0), Value::object(), state, compost_gate(true));
    const std::vector<const Value*> firsts = L::group_firsts(kept);
    kept["items"][c.item]["sources"] = c.after["items"][c.item]["sources"];
    // The same day the well's first row is spent and closes: a kept entry's
    // gate moves with the rows, and the regroup alone writes it.
    Value after = c.after;
    for (Value* at :
         {&kept["items"]["clean_water"]["sources"][0], &after["items"]["clean_water"]["sources"][0]}) {
      (*at)["remaining_today"] = 0;
      (*at)["available"] = false;
      (*at)["acquisition_state"] = "blocked";
      (*at)["blocked_title"] = "今日已取";
      (*at)["blocked_body"] = "明日再来。";
      (*at)["unlock_text"] = "第5日开放";
    }
    ASSERT_TRUE(L::regroup(panel, kept, firsts, Value::array({c.item})));
    EXPECT_EQ(compact_json(panel),
              compact_json(L::build(after, clock(4, 0), Value::object(), state, compost_gate(true))));
  }
}

TEST(LocalCollectionOverviewTest, CompostDisappearsOncePreparedAndDefaultsFillTheRest) {
  const Value state = Value{{"resource_economy", {{"household_compost_prepared", true}}}};
  const Value o = L::build(Value::object(), clock(1, 0), Value::object(), state, compost_gate(true));
  ASSERT_EQ(o["actions"].size(), 1u);
  EXPECT_EQ(o["actions"][0]["id"], "hunting");
  EXPECT_EQ(o["energy"], 100);
  EXPECT_EQ(o["remaining_hours"], 12);
  EXPECT_EQ(o["pending_household_manure"], 0);

  const Value due =
      L::build(Value::object(), clock(1, 0), Value::object(), Value::object(), compost_gate(false));
  EXPECT_FALSE(due["actions"][0]["available"].get<bool>());
  EXPECT_EQ(due["actions"][0]["acquisition_state"], "blocked");
  EXPECT_EQ(due["actions"][0]["blocked_body"], "第2日再来");
}

TEST(LocalCollectionOverviewTest, HuntingEntryFromAnimalsAndAttempts) {
  struct Row {
    const char* name;
    Value animals;
    int64_t attempts;
    bool available;
    const char* body;
  };
  const std::vector<Row> rows = {
      {"no animal open yet", Value::array({animal(false, false, "还早")}), 2, false, L::HUNTING_BODY_EARLY},
      {"an open animal ends the walk", Value::array({animal(true, false, "野兔惊遁"), animal(true, true)}), 2,
       true, ""},
      {"the last unlocked closed animal wins",
       Value::array(
           {animal(true, false, "野兔惊遁"), "junk", animal(true, false, "山鸡已猎"), animal(true, false)}),
       2, false, "山鸡已猎"},
      {"attempts spent override the animals", Value::array({animal(true, true)}), 0, false,
       L::HUNTING_BODY_SPENT},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Value entry =
        L::hunting_entry(Value{{"animals", r.animals}, {"daily_attempts_remaining", r.attempts}});
    EXPECT_EQ(entry["available"].get<bool>(), r.available);
    EXPECT_EQ(entry["blocked_body"], r.body);
    EXPECT_EQ(entry["acquisition_state"], r.available ? "available" : "blocked");
    EXPECT_EQ(entry["remaining_today"], r.attempts);
    EXPECT_EQ(entry["blocked_title"], "今日不能出猎");
    EXPECT_EQ(entry["target_route"], "hunting");
  }
  // Without a hunting module there are no attempts.
  EXPECT_EQ(L::hunting_entry(Value::object())["blocked_body"], L::HUNTING_BODY_SPENT);
}

TEST(LocalCollectionOverviewTest, ARefreshWritesTheHeapAndTheHuntAsABuild) {
  // What the heap's gate, the day and the hunt may be at one tap and the next.
  struct Moment {
    bool heap_open;
    const char* heap_body;
    int64_t day;
    Value animals;
    int64_t attempts;
  };
  auto gate = [](const Moment& m) -> L::PreviewFn {
    return [m](const Value&) {
      return Value{
          {"available", m.heap_open}, {"title", m.heap_open ? "" : "还不到时候"}, {"body", m.heap_body}};
    };
  };
  auto hunt = [](const Moment& m) {
    return Value{{"animals", m.animals}, {"daily_attempts_remaining", m.attempts}};
  };
  const Moment day_one{false, "第2日再来", 1, Value::array({animal(true, false, "野兔惊遁")}), 2};
  const Moment open{true, "", 2, Value::array({animal(true, true)}), 2};
  const Moment spent{true, "", 2, Value::array({animal(true, true)}), 0};
  const Moment tired{false, "体力不足", 3, Value::array({animal(true, false, "山鸡已猎")}), 1};
  struct Case {
    const char* name;
    Moment was;
    Moment is;
    // A kept entry damaged before the refresh: it is built anew.
    std::function<void(Value&)> damage;
  };
  const std::vector<Case> cases = {
      {"the heap and the hunt open on day 2", day_one, open, nullptr},
      {"the day's tracks are spent", open, spent, nullptr},
      {"the heap closes and a new day's tracks", spent, tired, nullptr},
      {"nothing moved", tired, tired, nullptr},
      {"a heap entry without its refusal's title", day_one, tired,
       [](Value& actions) { actions[0].erase("blocked_title"); }},
      {"a hunting entry whose count is a text", open, spent,
       [](Value& actions) { actions.back()["remaining_today"] = "2"; }},
  };
  const Value state = Value{{"energy", 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value panel = L::build(Value::object(), clock(c.was.day, 3), hunt(c.was), state, gate(c.was));
    if (c.damage) c.damage(panel["actions"]);
    L::refresh(panel, clock(c.is.day, 5), hunt(c.is), state, gate(c.is));
    EXPECT_EQ(compact_json(panel),
              compact_json(L::build(Value::object(), clock(c.is.day, 5), hunt(c.is), state, gate(c.is))));
  }
}

}  // namespace
}  // namespace tv
