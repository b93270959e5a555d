// The source rules: discovery and unlocking by day and flag, uses left today,
// yield texts with bonuses, and the item state precedence of the raw snapshot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/resource/ResourceSourceResolver.h"

namespace tv {
namespace {

// Builds small source catalogs and game states by hand as Value trees, passes them to the resolver
// and compares its answers. The helpers supply a plain daily gathering and a bare state, so a test
// spells out just the keys it is about, and several tests run a table of such cases with the case
// name printed on failure. The earlier tests pin fixed results for single rules. The later ones
// check the shorter reads made for the home panel against the full snapshot or the per-source
// rules, so that two ways to one answer cannot drift apart.
Value state_on_day(int64_t day) {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 0}};
  s["story_flags"] = Value::object();
  s["inventory"] = Value::object();
  return s;
}

// The base row is a daily gathering of 1 to 3 wood whose command names the row's own id. Tests
// change it through `extra`, or afterwards on the returned Value.
Value collect_source(const std::string& id, const Value& extra = Value::object()) {
  Value s = Value{{"id", id},
                  {"item_id", "wood_bundle"},
                  {"title", "后山枯枝"},
                  {"yield", Value{{"min", 1}, {"max", 3}}},
                  {"repeat", "daily"},
                  {"command", Value{{"type", "resource.collect"}, {"source_id", id}}}};
  // The overlay is shallow: a key in `extra` replaces the whole value below it. A yield of just
  // {"min": 3} therefore leaves no max behind, and a test that wants to change one key of the
  // command sets it afterwards instead.
  for (const auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

// A gathering near home of `item`, with `extra` over it.
Value near(const std::string& id, const char* item, const Value& extra = Value::object()) {
  // Three layers, the last one winning: the base row, then the route and item, then `extra`. A
  // caller can thus still replace the route or the item set here.
  Value s = collect_source(id, Value{{"target_route", "village_home"}});
  s["item_id"] = item;
  for (const auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

// Points file reads at the test resources and clears the name table before each test, so no test
// leans on what an earlier one left there. The yield test needs this setup: it expects 放大镜 for the
// id magnifying_glass, a name that its source does not carry.
class ResourceSourceResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }
};

// Pins two answers that are worked out separately. Without a discovery table a source is announced
// one day before its unlock day: with day 5 it is hidden on day 3, announced but shut on day 4 and
// open on day 5. A missing unlock flag shuts a source without hiding it, and a missing discovery
// flag hides it without shutting it.
TEST_F(ResourceSourceResolverTest, DiscoveryAndUnlockByDayAndFlag) {
  struct Row {
    const char* name;
    Value extra;
    int64_t day;
    Value flags;
    bool discovered;
    bool unlocked;
  };
  // The last row shows the fallback for a discovery that is not a map: the text is ignored, so
  // unlock day 3 announces the source on day 2, just as if the key were absent.
  const Row rows[] = {
      {"day5 source on day 3", Value{{"unlock", Value{{"day", 5}}}}, 3, Value::object(), false, false},
      {"day5 source on day 4 is announced", Value{{"unlock", Value{{"day", 5}}}}, 4, Value::object(), true,
       false},
      {"day5 source on day 5", Value{{"unlock", Value{{"day", 5}}}}, 5, Value::object(), true, true},
      {"day1 source on day 1", Value{{"unlock", Value{{"day", 1}}}}, 1, Value::object(), true, true},
      {"no unlock table", Value::object(), 1, Value::object(), true, true},
      {"unlock flag unset", Value{{"unlock", Value{{"day", 2}, {"story_flag", "dead_land_found"}}}}, 6,
       Value::object(), true, false},
      {"unlock flag set", Value{{"unlock", Value{{"day", 2}, {"story_flag", "dead_land_found"}}}}, 6,
       Value{{"dead_land_found", true}}, true, true},
      {"discovery flag unset", Value{{"discovery", Value{{"day", 1}, {"story_flag", "met_zu"}}}}, 3,
       Value::object(), false, true},
      {"discovery not a map counts as empty", Value{{"discovery", "soon"}, {"unlock", Value{{"day", 3}}}}, 2,
       Value::object(), true, false},
  };
  for (const Row& row : rows) {
    const Value source = collect_source("s", row.extra);
    const ResourceSourceResolver resolver(Value{{"sources", Value::array({source})}});
    Value state = state_on_day(row.day);
    // Replaces the empty flags of the bare state, so a flag the row does not list is missing
    // rather than false.
    state["story_flags"] = row.flags;
    EXPECT_EQ(resolver.is_discovered(state, source), row.discovered) << row.name;
    EXPECT_EQ(resolver.is_unlocked(state, source), row.unlocked) << row.name;
  }
}

// Past its day and still shut by the story: no day gone by is named as its opening.
TEST_F(ResourceSourceResolverTest, UnlockTextOfAPastDayWhileTheFlagIsMissing) {
  // On day 9 the day condition of 2 is long met and the flag alone keeps the source shut.
  const Value source =
      collect_source("s", Value{{"unlock", Value{{"day", 2}, {"story_flag", "dead_land_found"}}}});
  const ResourceSourceResolver resolver(Value{{"sources", Value::array({source})}});
  const Value view = resolver.build_snapshot(state_on_day(9))["items"]["wood_bundle"]["sources"][0];
  // The text must be empty here, since "day 2" would promise an opening that has already failed to
  // come. The row itself stays in the snapshot, marked neither unlocked nor available.
  EXPECT_EQ(view["unlock_text"], "");
  EXPECT_FALSE(get_bool(view, "unlocked"));
  EXPECT_FALSE(get_bool(view, "available"));
}

// Works through the ways a source is counted. Daily sources give the allowance less today's uses,
// 3 - 2 = 1, with an allowance below 1 raised to 1; once sources give 1 until their id is in the
// collected list, then 0; market sources give the stock of their item, or 0 without a stock row.
// The method is static and reads just the state and the source, so no catalog is needed.
TEST_F(ResourceSourceResolverTest, RemainingUsesToday) {
  struct Row {
    const char* name;
    Value extra;
    // Becomes the state's resource_economy, which holds both the daily usage map and the collected
    // list.
    Value section;
    Value market;
    // -1 means the source is not counted at all, which callers must keep apart from 0, none left.
    int64_t remaining;
  };
  const Row rows[] = {
      {"daily 3 used twice", Value{{"daily_times", 3}}, Value{{"daily_source_usage", Value{{"s", 2}}}},
       Value::object(), 1},
      {"daily 3 used three times", Value{{"daily_times", 3}}, Value{{"daily_source_usage", Value{{"s", 3}}}},
       Value::object(), 0},
      {"daily_times 0 counts as 1", Value{{"daily_times", 0}}, Value::object(), Value::object(), 1},
      {"daily_times -2 counts as 1", Value{{"daily_times", -2}},
       Value{{"daily_source_usage", Value{{"s", 1}}}}, Value::object(), 0},
      {"no repeat counts as once", Value{{"repeat", nullptr}}, Value{{"collected_once", Value::array({"x"})}},
       Value::object(), 1},
      {"once already collected", Value{{"repeat", "once"}}, Value{{"collected_once", Value::array({"s"})}},
       Value::object(), 0},
      {"other repeat not counted", Value{{"repeat", "harvest"}}, Value::object(), Value::object(), -1},
      {"market without stock row",
       Value{{"repeat", "market"}, {"command", Value{{"type", "market.buy_material"}}}}, Value::object(),
       Value::object(), 0},
      {"market stock quantity",
       Value{{"repeat", "market"}, {"command", Value{{"type", "market.buy_material"}}}}, Value::object(),
       Value{{"material_stock", Value{{"wood_bundle", Value{{"quantity", 7}}}}}}, 7},
  };
  for (const Row& row : rows) {
    Value source = collect_source("s", row.extra);
    // The overlay in collect_source can add or replace keys but not remove one, so a null repeat
    // in the table stands for "no such key". It is erased here to test a source that really lacks
    // it. The contains check comes first because the row is const and a missing key must not be
    // indexed.
    if (row.extra.contains("repeat") && row.extra["repeat"].is_null()) source.erase("repeat");
    Value state = state_on_day(1);
    state["resource_economy"] = row.section;
    state["market"] = row.market;
    EXPECT_EQ(ResourceSourceResolver::remaining_today(state, source), row.remaining) << row.name;
  }
}

// The once mark is tested against the source's own id, while gathering marks
// the command's source id: a once source sharing another's command keeps 1.
TEST_F(ResourceSourceResolverTest, OnceSourceSharingACommandIsTestedByItsOwnId) {
  Value shared = collect_source("ash", Value{{"repeat", "once"}, {"item_id", "wood_ash"}});
  // Set on the finished row, because a command given through `extra` would replace the whole map
  // and lose its type.
  shared["command"]["source_id"] = "brush";
  Value state = state_on_day(1);
  // Only the shared command's id is marked. The list holds "brush" and the source is "ash", so its
  // one use is still there.
  state["resource_economy"] = Value{{"collected_once", Value::array({"brush"})}};
  EXPECT_EQ(ResourceSourceResolver::remaining_today(state, shared), 1);
  EXPECT_EQ(ResourceSourceResolver::execution_source_id(shared), "brush");
}

// Follows one yield of 2 to 4 through both kinds of bonus: 2 + 1 + 1 = 4 and 4 + 1 + 1 = 6. The
// base text must stay at the unraised range, so that a reader can see what the bonuses added.
TEST_F(ResourceSourceResolverTest, YieldTextsWithProfessionAndItemBonuses) {
  Value source = collect_source(
      "s", Value{{"yield", Value{{"min", 2}, {"max", 4}}},
                 {"item_yield_bonus", Value{{"magnifying_glass", 1}, {"cloth", -3}, {"fuel", 2}}}});
  const ResourceSourceResolver resolver(Value{{"sources", Value::array({source})}});
  Value state = state_on_day(1);
  state["inventory"] = Value{{"magnifying_glass", 1}, {"cloth", 4}};
  // Profession bonuses are keyed by item id, not by source id, so one entry serves whichever
  // sources yield that item.
  const Value bonus = Value{{"wood_bundle", Value{{"bonus", 1}, {"label", "劳工"}}}};
  const Value view = resolver.build_snapshot(state, bonus)["items"]["wood_bundle"]["sources"][0];
  EXPECT_EQ(view["base_yield_text"], "2～4份");
  EXPECT_EQ(view["yield_text"],
            "4～6份");  // profession +1, held glass +1; the negative cloth and unheld fuel add 0
  EXPECT_EQ(view["profession_bonus_text"], "劳工 +1份");
  EXPECT_EQ(view["item_bonus"], 1);
  EXPECT_EQ(view["item_bonus_text"], "放大镜 +1份");
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // commas inside would otherwise split this into more macro arguments.
  EXPECT_EQ(view["yield_items"], (Value{{"wood_bundle", Value{{"min", 4}, {"max", 6}}}}));

  // Equal ends are written as one number instead of a range.
  EXPECT_EQ(ResourceSourceResolver::yield_text(3, 3), "3份");
  // The max is really absent here, as the overlay replaces the whole yield. A missing max takes
  // the value of min, which gives 3 to 3 and the single-number text.
  const Value single = collect_source("t", Value{{"yield", Value{{"min", 3}}}});
  const ResourceSourceResolver one(Value{{"sources", Value::array({single})}});
  EXPECT_EQ(one.build_snapshot(state_on_day(1))["items"]["wood_bundle"]["sources"][0]["yield_text"], "3份");

  // A source that is not gathered gets no bonuses in its yield.
  Value market = source;
  // The same row with only its command changed, so any difference in the view comes from the
  // command type. The range falls back to 2 to 4 and the profession bonus to 0, yet the item bonus
  // text is still written.
  market["command"] = Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}};
  const ResourceSourceResolver shop(Value{{"sources", Value::array({market})}});
  const Value shop_view = shop.build_snapshot(state, bonus)["items"]["wood_bundle"]["sources"][0];
  EXPECT_EQ(shop_view["yield_text"], "2～4份");
  EXPECT_EQ(shop_view["profession_bonus"], 0);
  EXPECT_EQ(shop_view["item_bonus_text"], "放大镜 +1份");
}

// Gives one item several sources and checks which state the item as a whole takes. Available beats
// blocked, blocked beats exhausted in either order, and exhausted beats locked, so the result
// follows a ranking and not the first or last row.
TEST_F(ResourceSourceResolverTest, ItemStatePrecedence) {
  const Value used = Value{{"daily_source_usage", Value{{"a", 1}, {"b", 0}}}};
  // Exhausted on day 2 because it is daily, has no daily_times and so counts as one use, and the
  // usage map already holds 1 for it.
  const Value exhausted = collect_source("a");
  // Unlocked and uncounted, but its discovery waits for day 9, and that alone makes it blocked.
  // The harvest repeat keeps the use count out of the matter.
  Value blocked = collect_source("b", Value{{"repeat", "harvest"}, {"discovery", Value{{"day", 9}}}});
  const Value open = collect_source("c", Value{{"repeat", "harvest"}});
  const Value locked = collect_source("d", Value{{"unlock", Value{{"day", 8}}}});
  struct Row {
    const char* name;
    Value sources;
    const char* state;
  };
  const Row rows[] = {
      {"exhausted then blocked", Value::array({exhausted, blocked}), "blocked"},
      {"blocked then exhausted", Value::array({blocked, exhausted}), "blocked"},
      {"one available wins", Value::array({exhausted, open, blocked}), "available"},
      {"only locked", Value::array({locked}), "locked"},
      {"exhausted only", Value::array({locked, exhausted}), "exhausted"},
  };
  for (const Row& row : rows) {
    const ResourceSourceResolver resolver(Value{{"sources", row.sources}});
    Value state = state_on_day(2);
    state["resource_economy"] = used;
    const Value snap = resolver.build_snapshot(state);
    EXPECT_EQ(snap["items"]["wood_bundle"]["acquisition_state"], row.state) << row.name;
    // Locked and undiscovered rows are counted too: the raw snapshot lists them with their state
    // and leaves hiding them to its reader.
    EXPECT_EQ(snap["items"]["wood_bundle"]["sources"].size(), row.sources.size()) << row.name;
    EXPECT_EQ(snap["day"], 2);
  }
}

// Feeds the catalog entries that are not maps, a source without an item, one with another command
// type and two sharing a command, then checks lookups, defaults and route names. Entries that are
// not maps are passed over and do not disturb the order of the rest.
TEST_F(ResourceSourceResolverTest, CommandsRoutesAndMalformedEntries) {
  Value shared = collect_source("ash", Value{{"item_id", "wood_ash"}});
  shared["command"]["source_id"] = "brush";
  Value no_item = collect_source("hidden");
  no_item.erase("item_id");
  Value farm = Value{{"id", "farm_sp"},
                     {"item_id", "sweet_potato"},
                     {"target_route", "farm"},
                     {"command", Value{{"type", "farm.harvest_plot"}}}};
  const ResourceSourceResolver resolver(
      Value{{"sources", Value::array({"junk", collect_source("brush"), shared, no_item, farm, 7})}});
  // The lookup goes by the command's source id, not the row's own, so "ash" joins "brush" in
  // catalog order.
  const Value group = resolver.sources_for_command("brush");
  // An assert, since the next checks index the group and must not run on a shorter one.
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0]["id"], "brush");
  EXPECT_EQ(group[1]["id"], "ash");
  // The farm source exists but its command is a harvest, so it belongs to no gathering group,
  // though source_by_id below still finds it.
  EXPECT_TRUE(resolver.sources_for_command("farm_sp").empty());
  // The primary is the first of them, read in place; a source no gathering runs has none.
  ASSERT_NE(resolver.primary_source("brush"), nullptr);
  EXPECT_EQ(*resolver.primary_source("brush"), group[0]);
  EXPECT_EQ(resolver.primary_source("farm_sp"), nullptr);
  EXPECT_EQ(resolver.primary_source("nope"), nullptr);
  EXPECT_EQ(resolver.source_by_id("farm_sp")["item_id"], "sweet_potato");
  EXPECT_TRUE(resolver.source_by_id("nope").empty());
  // A source without an item still counts as discovered and keeps its place in the list.
  EXPECT_EQ(resolver.discovered_source_ids(state_on_day(1)),
            Value::array({"brush", "ash", "hidden", "farm_sp"}));
  const Value snap = resolver.build_snapshot(state_on_day(1));
  // Such a source must not open an entry under an empty item id.
  EXPECT_FALSE(snap["items"].contains(""));
  const Value farm_view = snap["items"]["sweet_potato"]["sources"][0];
  // The farm row gives no focus, provider or title, so these checks pin the defaults: its own id
  // for the focus and reference, "catalog" for the provider, and a general title. Its route is
  // also translated to the screen's name.
  EXPECT_EQ(farm_view["target_route"], "farm_field");
  EXPECT_EQ(farm_view["focus_id"], "farm_sp");
  EXPECT_EQ(farm_view["provider"], "catalog");
  EXPECT_EQ(farm_view["provider_ref"], "farm_sp");
  EXPECT_EQ(farm_view["title"], "物资来源");
  EXPECT_EQ(farm_view["remaining_today"], 1);  // no repeat: once, not yet marked
  const Value ash_view = snap["items"]["wood_ash"]["sources"][0];
  EXPECT_EQ(ash_view["execution_source_id"], "brush");
  EXPECT_EQ(ResourceSourceResolver::runtime_route("market"), "general_store");
  EXPECT_EQ(ResourceSourceResolver::runtime_route("storage"), "inventory");
  EXPECT_EQ(ResourceSourceResolver::runtime_route("map"), "wasteland_map");
  // A route without a translation passes through unchanged.
  EXPECT_EQ(ResourceSourceResolver::runtime_route("village_home"), "village_home");
}

// The home's collection rows are the full view's discovered near-home
// gatherings, in the full view's order of items and rows (an item first seen
// through another kind of source keeps its place), each holding the full
// row's values but the keys neither the panel nor its gates read.
TEST_F(ResourceSourceResolverTest, CollectionRowsAreTheFullViewsNearHomeGatherings) {
  // Listed first so that sweet_potato is first met through a source the panel leaves out. The herb
  // found far away does the same for its item ahead of herb_slope.
  const Value farm = Value{{"id", "farm_sp"},
                           {"item_id", "sweet_potato"},
                           {"target_route", "farm"},
                           {"command", Value{{"type", "farm.harvest_plot"}}}};
  Value far = collect_source("far_herbs", Value{{"item_id", "herb"}, {"target_route", "map"}});
  // Near home but bought, so the command type alone must keep it out.
  Value bought = near("egg_stall", "egg");
  bought["command"] = Value{{"type", "market.buy_material"}, {"item_id", "egg"}};
  const ResourceSourceResolver resolver(Value{
      {"sources",
       Value::array({farm, near("brush", "wood_bundle"), near("clay", "clay", {{"discovery", {{"day", 9}}}}),
                     near("roots", "sweet_potato"), far, bought, near("herb_slope", "herb"), "junk"})}});
  // What the panel keeps of the full view: item and row, in order.
  auto rows_of = [](const Value& snapshot, bool filter) {
    std::vector<std::string> rows;
    for (const auto& [item, entry] : snapshot["items"].items()) {
      for (const Value& source : entry["sources"]) {
        if (filter && (!source["discovered"].get<bool>() || source["target_route"] != "village_home" ||
                       source["command"]["type"] != "resource.collect"))
          continue;
        // A copy, because erasing keys must not touch the snapshot.
        Value row = source;
        if (filter) {
          for (const char* key :
               {"item_id", "provider", "provider_ref", "base_yield_text", "profession_bonus",
                "profession_bonus_label", "item_bonus", "discovery_text", "yield_items", "guaranteed"})
            row.erase(key);
        }
        rows.push_back(item + "/" + compact_json(row));
      }
    }
    return rows;
  };
  // One day on either side of the clay's discovery day, so both the hidden and the shown case are
  // compared.
  for (int64_t day : {2, 10}) {
    SCOPED_TRACE(day);
    const Value state = state_on_day(day);
    const Value bonus = Value{{"wood_bundle", Value{{"bonus", 1}, {"label", "樵夫"}}}};
    const Value collection = resolver.build_collection_snapshot(state, bonus);
    EXPECT_EQ(rows_of(collection, false).size(), day < 9 ? 3u : 4u);  // the clay is found on day 9
    EXPECT_EQ(rows_of(collection, false), rows_of(resolver.build_snapshot(state, bonus), true));
    EXPECT_EQ(collection["day"], day);
  }
  const Value early = resolver.build_collection_snapshot(state_on_day(2));
  // An item with a near-home gathering keeps its entry even while its row list is empty, as clay
  // does. Egg has no entry, since its one source is a purchase.
  EXPECT_EQ(early["items"].size(), 4u);  // sweet_potato, wood_bundle, clay (nothing found yet), herb
  EXPECT_EQ(early["items"].items().begin().key(), "sweet_potato");
}

// Between two days' reads of the rows, a row found names its item as moved
// only for a caller that asks for finds; a row lost never does.
TEST_F(ResourceSourceResolverTest, RowsFoundBetweenTwoDaysNameTheirItemsOnlyWhenAsked) {
  const ResourceSourceResolver resolver(
      Value{{"sources",
             Value::array({near("brush", "wood_bundle"), near("clay", "clay", {{"discovery", {{"day", 9}}}}),
                           near("herb_slope", "herb")})}});
  struct Case {
    const char* name;
    int64_t from;
    int64_t to;
    bool asks_finds;
    Value items;  // null: the rows are to be built anew
    bool found;
  };
  const Case cases[] = {
      {"a row found, finds not asked", 8, 9, false, Value(), false},
      {"a row found, finds asked", 8, 9, true, Value::array({"clay"}), true},
      {"a row lost", 9, 8, true, Value(), false},
      {"nothing found", 9, 10, true, Value::array(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool found = false;
    // The earlier read goes first: swapping the two would turn a row found into a row lost.
    // Passing a null pointer is how a caller says it does not handle finds, and `found` then keeps
    // its false.
    const Value moved = resolver.collection_items_moved(resolver.collection_day_read(state_on_day(c.from)),
                                                        resolver.collection_day_read(state_on_day(c.to)),
                                                        c.asks_finds ? &found : nullptr);
    // Compared as text so that null and the empty array, which mean different things here, print
    // as "null" and "[]".
    EXPECT_EQ(compact_json(moved), compact_json(c.items));
    EXPECT_EQ(found, c.found);
  }
}

// The panel's day read and counts are worked out from what each source's
// record says, noted once: they must read as the source's own rules do on
// every day and flag (a wrong day, flag, key or count kind fails a row).
TEST_F(ResourceSourceResolverTest, ThePanelsDayReadAndCountsFollowEachSourcesOwnRules) {
  Value market = near("stall", "salt", {{"repeat", "stocked"}});
  market["command"] = Value{{"type", "market.buy_material"}};
  // The rows differ in the rule they exercise: a discovery day, flags on unlocking and discovery,
  // a once source, an unlock day, a shared command with three uses, and an uncounted one.
  const Value sources = Value::array(
      {near("brush", "wood_bundle"), near("clay", "clay", {{"discovery", {{"day", 9}}}}),
       near("herbs", "herb",
            {{"unlock", {{"day", 5}, {"story_flag", "slope_open"}}},
             {"discovery", {{"story_flag", "slope_seen"}}}}),
       near("rope", "rope", {{"repeat", "once"}}), near("ridge", "stone", {{"unlock", {{"day", 4}}}}),
       near("well", "water",
            {{"daily_times", 3}, {"command", {{"type", "resource.collect"}, {"source_id", "shared_well"}}}}),
       near("reeds", "reed", {{"repeat", "always"}}), market});
  const ResourceSourceResolver resolver(Value{{"sources", sources}});
  // The days stand around the limits in the rows, such as 2, 3 and 4 for the ridge that unlocks on
  // day 4.
  for (const int64_t day : {1, 2, 3, 4, 5, 9, 12}) {
    for (const Value& flags :
         {Value::object(), Value{{"slope_seen", true}}, Value{{"slope_seen", true}, {"slope_open", true}}}) {
      SCOPED_TRACE("day " + std::to_string(day) + " " + compact_json(flags));
      Value state = state_on_day(day);
      state["story_flags"] = flags;
      // The well is used 1 time under its command's id and 3 times under its own. Out of 3 uses
      // these leave 2 or 0, so a count read under the wrong key shows up.
      state["resource_economy"] =
          Value{{"daily_source_usage", {{"brush", 1}, {"shared_well", 1}, {"well", 3}}},
                {"collected_once", Value::array({"rope"})}};
      state["market"] = Value{{"material_stock", {{"salt", {{"quantity", 4}}}}}};
      // Expected day read: three characters per gathering, in catalog order, for found, unlocked
      // and still before its unlock day. The ridge reads "--a" on day 2, "d-a" on day 3 and "du-"
      // on day 4. The third mark tells a source shut by its day from one shut by a flag.
      std::string marks;
      Value counts = Value::array();
      for (const Value& source : sources) {
        if (!ResourceSourceResolver::is_gathering(source)) continue;  // the stall is no panel row
        const bool found = resolver.is_discovered(state, source);
        marks += found ? 'd' : '-';
        marks += resolver.is_unlocked(state, source) ? 'u' : '-';
        marks += day < get_int(dict_ref(source, "unlock"), "day", 1) ? 'a' : '-';
        // Counts are kept for found sources only, so this list can be shorter than the number of
        // gatherings, and its positions do not match those of the marks.
        if (found) counts.push_back(ResourceSourceResolver::remaining_today(state, source));
      }
      EXPECT_EQ(compact_json(resolver.collection_day_read(state)), compact_json(Value(marks)));
      EXPECT_EQ(compact_json(resolver.collection_remaining(state)), compact_json(counts));
    }
  }
}

}  // namespace
}  // namespace tv
