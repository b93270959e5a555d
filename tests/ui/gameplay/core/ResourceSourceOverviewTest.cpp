// Refining the raw source view: source states, gates, harvest targets,
// navigation, item states and the material enrichment.

#include "ui/gameplay/core/ResourceSourceOverview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using R = ResourceSourceOverview;

// A gate is looked up by the source_id inside this command, not by the id of the source that
// carries it. Giving a source the command of another id therefore makes a row whose gate and focus
// disagree, as the "aimed at another focus" row does.
Value collect(const std::string& source_id) {
  return Value{{"type", "resource.collect"}, {"source_id", source_id}};
}

// Builds a record complete enough to be refined. The focus is the source's own id, so a collect
// command for the same id aims at it. In these tests a remaining count of 0 reads as used up,
// while -1 and positive counts leave the source open. The item_id is fixed, so a test that needs
// another item overwrites it afterwards.
Value source(const std::string& id, bool discovered, bool unlocked, int64_t remaining, Value command) {
  return Value{{"source_id", id},
               {"item_id", "wood_bundle"},
               {"title", "拾柴"},
               {"discovered", discovered},
               {"unlocked", unlocked},
               {"remaining_today", remaining},
               {"unlock_text", unlocked ? "" : "第5日开放"},
               {"target_route", "village_home"},
               {"focus_id", id},
               {"command", std::move(command)}};
}

// Wraps the sources as the only item of a raw view. The day of 3 is there to be found unchanged in
// the built overview.
Value raw_with(Value sources) {
  return Value{{"items", {{"wood_bundle", {{"item_id", "wood_bundle"}, {"sources", std::move(sources)}}}}},
               {"day", 3}};
}

// Gates by the command's source id; counts the previews asked.
struct Gates {
  // Answers keyed by source id. An id without an entry counts as open, so a test lists just the
  // gates it wants to differ.
  Value by_source = Value::object();
  int asked = 0;
  // The returned function holds a pointer to this object, so the Gates must outlive it and stay in
  // place. In return, it sees entries set after it was made, and its calls add to the same
  // counter.
  R::PreviewFn fn() {
    return [this](const Value& command) {
      ++asked;
      const Value* gate = find(by_source, get_string(command, "source_id"));
      return gate != nullptr ? *gate : Value{{"available", true}};
    };
  }
};

TEST(ResourceSourceOverviewTest, SourceStatesGatesAndNavigation) {
  struct Row {
    const char* name;
    Value source;
    // Stored under both ids a row's command may name, so the row decides the answer whichever id
    // is asked.
    Value gate;  // the preview's answer for the source's command
    const char* state;
    const char* title;
    const char* body;
    bool navigable;
    // Whether the gate is asked at all. Locked, used-up and commandless sources settle their state
    // without it, while an undiscovered one is still asked.
    bool previewed;
  };
  const Value open = Value{{"available", true}};
  // The rows show which condition wins. Undiscovered holds even over an open gate, and a closed
  // gate gives BLOCKED but leaves a collect source navigable. The closed gate's title and body are
  // taken when present; otherwise the body comes from disabled_reason and the title is the general
  // one.
  const std::vector<Row> rows = {
      {"undiscovered even when its command is open", source("s", false, true, -1, collect("s")), open,
       R::UNDISCOVERED, "当前受阻", "当前条件未齐。", false, true},
      {"known but locked shows its unlock day", source("s", true, false, -1, collect("s")), open,
       R::KNOWN_LOCKED, "尚未开放", "第5日开放", false, false},
      {"used up today", source("s", true, true, 0, collect("s")), open, R::EXHAUSTED, "尚未开放", "", false,
       false},
      {"gate closed by the module", source("s", true, true, 2, collect("s")),
       Value{{"available", false}, {"title", "柴刀太钝"}, {"body", "先磨一磨刀。"}}, R::BLOCKED, "柴刀太钝",
       "先磨一磨刀。", true, true},
      {"a closed gate explains itself by its reason", source("s", true, true, 2, collect("s")),
       Value{{"available", false}, {"disabled_reason", "体力不足"}}, R::BLOCKED, "当前受阻", "体力不足", true,
       true},
      {"a gate without available opens by success", source("s", true, true, -1, collect("s")),
       Value{{"success", true}}, R::AVAILABLE, "", "", true, true},
      {"open and routed to its own focus", source("s", true, true, -1, collect("s")), open, R::AVAILABLE, "",
       "", true, true},
      {"open but aimed at another focus", source("s", true, true, -1, collect("other")), open, R::AVAILABLE,
       "", "", false, true},
      {"unlocked without a command stays closed", source("s", true, true, -1, Value::object()), open,
       R::BLOCKED, "尚未开放", "", false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Gates gates;
    // The "aimed at another focus" row asks under "other". Without the second entry below, that
    // row would get the default answer instead of its own.
    gates.by_source["s"] = r.gate;
    gates.by_source["other"] = r.gate;
    const Value o = R::build(raw_with(Value::array({r.source})), Value::object(), gates.fn());
    const Value& s = o["items"]["wood_bundle"]["sources"][0];
    EXPECT_EQ(s["acquisition_state"], r.state);
    EXPECT_EQ(s["acquisition_state_text"], R::state_text(r.state));
    // The state is wrapped in a std::string so that the text is compared, not two character
    // pointers.
    EXPECT_EQ(s["available"].get<bool>(), std::string(r.state) == R::AVAILABLE);
    EXPECT_EQ(s["blocked_title"], r.title);
    EXPECT_EQ(s["blocked_body"], r.body);
    EXPECT_EQ(s["navigable"].get<bool>(), r.navigable);
    EXPECT_EQ(gates.asked > 0, r.previewed);
    EXPECT_EQ(o["day"], 3);  // the module's day stays
  }
}

// The helper writes unlock_text for locked and unlocked sources alike, so the key has to be erased
// to reach the default. No preview is needed, because a locked source is refused before its gate
// would matter.
TEST(ResourceSourceOverviewTest, LockedSourceWithoutUnlockTextGetsTheDefaultBody) {
  Value s = source("s", true, false, -1, collect("s"));
  s.erase("unlock_text");
  const Value o = R::build(raw_with(Value::array({s})), Value::object(), nullptr);
  EXPECT_EQ(o["items"]["wood_bundle"]["sources"][0]["blocked_body"], "这条来源尚未开放。");
}

// The item's state is the best one among its sources, whatever their order: the open source stands
// last in its row and still wins over the closed one. With no source to judge by, the item reads
// undiscovered.
TEST(ResourceSourceOverviewTest, ItemTakesItsHighestSourceState) {
  struct Row {
    const char* name;
    Value sources;
    const char* state;
    // How many sources remain in the built item. In the last row the string and the number go and
    // the one record stays, so 3 entries become 1.
    size_t kept;
  };
  // One set of gates serves all rows. "closed" is the only id with an entry; "open" falls to the
  // default answer, and "spent" is settled by its count of 0.
  Gates gates;
  gates.by_source["closed"] = Value{{"available", false}};
  const std::vector<Row> rows = {
      {"blocked beats exhausted",
       Value::array({source("spent", true, true, 0, collect("spent")),
                     source("closed", true, true, 1, collect("closed"))}),
       R::BLOCKED, 2},
      {"one open source makes the item available",
       Value::array({source("closed", true, true, 1, collect("closed")),
                     source("open", true, true, 1, collect("open"))}),
       R::AVAILABLE, 2},
      {"no sources at all", Value::array(), R::UNDISCOVERED, 0},
      {"entries that are not records are dropped",
       Value::array({"junk", 3, source("spent", true, true, 0, collect("spent"))}), R::EXHAUSTED, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Value o = R::build(raw_with(r.sources), Value::object(), gates.fn());
    EXPECT_EQ(o["items"]["wood_bundle"]["acquisition_state"], r.state);
    EXPECT_EQ(o["items"]["wood_bundle"]["sources"].size(), r.kept);
  }
}

// Notices come from the state's resource_economy record, not from the raw view. An item entry that
// is no record is left out of the result instead of being passed on.
TEST(ResourceSourceOverviewTest, NoticesAndMissingPiecesTakeDefaults) {
  const Value state = Value{{"resource_economy", {{"new_source_notices", Value::array({"后山发现了野菜"})}}}};
  Value raw = raw_with(Value::array());
  raw["items"]["broken"] = "not a record";
  const Value o = R::build(raw, state, nullptr);
  EXPECT_FALSE(has(o["items"], "broken"));
  EXPECT_EQ(o["new_source_notices"], Value::array({"后山发现了野菜"}));
  // Even from nothing the result carries an items value and a notices array, so readers can walk
  // both without checking for the keys first.
  const Value empty = R::build(Value::object(), Value::object(), nullptr);
  EXPECT_TRUE(empty["items"].empty());
  EXPECT_TRUE(empty["new_source_notices"].is_array());
}

// The command names no plot and the focus is the whole farm. Both stay so unless build finds a
// ready plot for the item.
Value harvest_source(const std::string& item_id) {
  return Value{{"source_id", "harvest_" + item_id},
               {"item_id", item_id},
               {"discovered", true},
               {"unlocked", true},
               {"remaining_today", -1},
               {"target_route", "farm_field"},
               {"focus_id", "farm"},
               {"command", {{"type", "farm.harvest_plot"}}}};
}

TEST(ResourceSourceOverviewTest, HarvestSourcesAimAtTheFirstReadyPlotOfTheirCrop) {
  // The order and ids matter here. For millet_grain, plot 1 is not ready, plot 0 is ready but its
  // id is not accepted, and plot 2 grows another crop, so 3 is chosen. For crop_residue any crop
  // that yields it will do, so plot 2 is reached before 3. No plot grows cotton, so cotton_boll
  // gets none.
  const Value plots = Value::array({
      Value{{"id", 1}, {"crop_id", "millet"}, {"harvest_ready", false}},
      Value{{"id", 0}, {"crop_id", "millet"}, {"harvest_ready", true}},
      Value{{"id", 2}, {"crop_id", "sweet_potato"}, {"harvest_ready", true}},
      Value{{"id", 3}, {"crop_id", "millet"}, {"harvest_ready", true}},
  });
  const Value state = Value{{"farm", {{"plots", plots}}}};
  struct Row {
    const char* item;
    int64_t plot;  // 0: left without a plot
  };
  for (const Row& r :
       std::vector<Row>{{"millet_grain", 3}, {"crop_residue", 2}, {"sweet_potato", 2}, {"cotton_boll", 0}}) {
    SCOPED_TRACE(r.item);
    Value raw = Value{{"items", {{r.item, {{"sources", Value::array({harvest_source(r.item)})}}}}}};
    // Each gate is open, so a source that is not navigable can only owe that to the missing plot.
    const Value o = R::build(raw, state, [](const Value&) { return Value{{"available", true}}; });
    const Value& s = o["items"][r.item]["sources"][0];
    // A command left without plot_id reads as 0 through the default, which is the table's mark for
    // no plot. That works because 0 is never a chosen id.
    EXPECT_EQ(get_int(s["command"], "plot_id", 0), r.plot);
    EXPECT_EQ(s["navigable"].get<bool>(), r.plot > 0);
    // The focus moves together with the command: millet_grain goes from "farm" to "plot_3", while
    // cotton_boll keeps "farm".
    EXPECT_EQ(s["focus_id"], r.plot > 0 ? "plot_" + std::to_string(r.plot) : std::string("farm"));
  }
  // A crop in the table yields what the table lists and not its own name, so cotton gives
  // cotton_boll but no cotton. Only a crop missing from the table falls back to its own id.
  EXPECT_TRUE(R::crop_produces_item("cotton", "cotton_boll"));
  EXPECT_FALSE(R::crop_produces_item("cotton", "cotton"));
  EXPECT_TRUE(R::crop_produces_item("wild_melon", "wild_melon"));  // not in the table: yields itself
}

// Calls the rule directly, without build. In the navigable rows the route is the one belonging to
// the command type and the focus equals the id the command carries, such as recipe_id for a craft
// or task_id for an expedition.
TEST(ResourceSourceOverviewTest, NavigationRuleOfEachCommandType) {
  struct Row {
    const char* name;
    Value command;
    const char* route;
    const char* focus;
    // Passed to the rule as it stands. The event row shows that success alone does not count here:
    // an event needs available in its gate, unlike a collect source in build, which stays
    // navigable even when blocked.
    Value gate;
    bool navigable;
  };
  const Value open = Value{{"available", true}};
  const std::vector<Row> rows = {
      {"workshop recipe",
       {{"type", "workshop.craft"}, {"recipe_id", "rope"}},
       "workshop",
       "rope",
       open,
       true},
      {"workshop on the wrong route",
       {{"type", "workshop.craft"}, {"recipe_id", "rope"}},
       "village_home",
       "rope",
       open,
       false},
      {"expedition task",
       {{"type", "squad.start_expedition"}, {"task_id", "t1"}},
       "squad_formation",
       "t1",
       open,
       true},
      {"store material",
       {{"type", "market.buy_material"}, {"item_id", "salt"}},
       "general_store",
       "salt",
       open,
       true},
      {"store grain",
       {{"type", "market.buy_spot_grain"}, {"item_id", "millet"}},
       "general_store",
       "millet",
       open,
       true},
      {"event while open",
       {{"type", "chapter1.resolve_event"}, {"event_id", "e1"}},
       "village_home",
       "e1",
       open,
       true},
      {"event while its gate is shut",
       {{"type", "chapter1.resolve_event"}, {"event_id", "e1"}},
       "village_home",
       "e1",
       Value{{"success", true}},
       false},
      {"any other type", {{"type", "tech.start_research"}}, "tech_tree", "", open, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // These three keys are all the rule gets to see of a source; its state and counts play no part
    // in the expected answers.
    const Value s = Value{{"command", r.command}, {"target_route", r.route}, {"focus_id", r.focus}};
    EXPECT_EQ(R::has_runtime_navigation(s, r.gate), r.navigable);
  }
}

TEST(ResourceSourceOverviewTest, MaterialEnrichmentReachesRecordsAndMaterialLists) {
  // Each item lacks something different: rope has no sources, bare has neither sources nor state,
  // and ash has sources of the wrong kind. Attached to a record, missing or unusable sources
  // become an empty list and a missing state becomes "locked".
  const Value items =
      Value{{"wood_bundle",
             {{"sources", Value::array({Value{{"source_id", "s"}}})}, {"acquisition_state", "available"}}},
            {"rope", {{"acquisition_state", "blocked"}}},
            {"bare", Value::object()},
            {"ash", {{"sources", "not a list"}, {"acquisition_state", "exhausted"}}}};
  // Places a record naming an item at several depths: directly under a key, in a list, under a key
  // of a list entry, and in a list within a list. Beside them stand a plain string, which must
  // pass through, and an id the items do not know.
  const Value overview = Value{
      {"selected_recipe",
       {{"item_id", "rope"},
        {"materials", Value::array({Value{{"item_id", "wood_bundle"}, {"amount", 2}}, "note",
                                    Value{{"item_id", "unknown"}}})}}},
      {"nodes", Value::array({Value{{"id", "n1"}, {"cost", {{"item_id", "bare"}}}}})},
      {"sources", Value{{"item_id", "rope"}}},  // a key of its own name is not visited
      {"tiers", Value::array({Value::array({Value{{"item_id", "wood_bundle"}}, Value{{"item_id", "ash"}}})})},
      {"title", "技艺"}};
  const Value e = R::enrich_materials(overview, items);
  const Value& recipe = e["selected_recipe"];
  EXPECT_EQ(recipe["acquisition_state"], "blocked");
  EXPECT_TRUE(recipe["sources"].is_array() && recipe["sources"].empty());
  EXPECT_EQ(recipe["materials"][0]["acquisition_state"], "available");
  EXPECT_EQ(recipe["materials"][0]["sources"][0]["source_id"], "s");
  EXPECT_EQ(recipe["materials"][1], "note");
  // An id absent from the items gets no keys at all, which differs from a known but empty item
  // such as bare, which gets an empty list and "locked".
  EXPECT_FALSE(has(recipe["materials"][2], "sources"));
  EXPECT_EQ(e["nodes"][0]["cost"]["acquisition_state"], "locked");  // an item without a state reads locked
  EXPECT_FALSE(has(e["sources"], "acquisition_state"));
  EXPECT_EQ(e["title"], "技艺");
  // A record deep in lists, naming an item met before, gets the same rows.
  EXPECT_EQ(e["tiers"][0][0]["sources"], recipe["materials"][0]["sources"]);
  EXPECT_EQ(e["tiers"][0][0]["acquisition_state"], "available");
  EXPECT_EQ(e["tiers"][0][1]["sources"], Value::array());  // rows that are no list read as none
  EXPECT_EQ(e["tiers"][0][1]["acquisition_state"], "exhausted");
  EXPECT_FALSE(has(overview["selected_recipe"], "sources"));  // the input is not touched

  // Enriched where it stands, the record and the ids asked for are the copy's,
  // key for key and in order.
  std::vector<std::string> copied_ids, in_place_ids;
  const Value copied = R::enrich_materials(overview, items, &copied_ids);
  // The explicit Value(overview) makes a temporary copy to be enriched, so the const overview
  // stays usable for the comparison.
  const Value in_place = R::enrich_materials(Value(overview), items, &in_place_ids);
  // The serialized text is compared so that a difference in key order would also fail.
  EXPECT_EQ(compact_json(in_place), compact_json(copied));
  EXPECT_EQ(in_place_ids, copied_ids);
  // The ids come sorted and without repeats: rope is met first but listed third, and wood_bundle
  // is named twice but listed once. "unknown" is listed too, although nothing was attached for it.
  EXPECT_EQ(copied_ids, (std::vector<std::string>{"ash", "bare", "rope", "unknown", "wood_bundle"}));
}

// A kept enrichment is checked where it stands: it holds while every row it
// attached would attach the same now, whatever else of the map moved.
TEST(ResourceSourceOverviewTest, AnEnrichedOverviewHoldsWhileWhatItAttachedStands) {
  const Value items =
      Value{{"wood_bundle",
             {{"sources", Value::array({Value{{"source_id", "s"}}})}, {"acquisition_state", "available"}}},
            {"rope", {{"acquisition_state", "blocked"}}},
            {"ash", {{"sources", "not a list"}, {"acquisition_state", "exhausted"}}},
            {"salt", {{"acquisition_state", "available"}}}};
  const Value overview =
      Value{{"selected_recipe",
             {{"item_id", "rope"},
              {"materials", Value::array({Value{{"item_id", "wood_bundle"}, {"amount", 2}}})}}},
            {"tiers", Value::array({Value::array({Value{{"item_id", "ash"}}})})},
            {"sources", Value{{"item_id", "salt"}}}};  // a key of its own name is not visited
  // Enriched once from the unmoved items. Each case then checks this same record against its own
  // changed map.
  const Value enriched = R::enrich_materials(overview, items);
  struct Case {
    const char* name;
    std::function<void(Value&)> move;
    bool holds;
  };
  // What counts is the value that would be attached, not the raw entry. Ash goes from a string to
  // an empty list and still holds, since both attach an empty list. Rope had no sources and was
  // given an empty list, so gaining ["r"] breaks it. Salt is named only under the skipped
  // "sources" key, so its change does not matter.
  const std::vector<Case> cases = {
      {"nothing moved", [](Value&) {}, true},
      {"a material's rows moved", [](Value& m) { m["wood_bundle"]["sources"][0]["source_id"] = "t"; }, false},
      {"a material's state moved", [](Value& m) { m["wood_bundle"]["acquisition_state"] = "blocked"; },
       false},
      {"the record's own state moved", [](Value& m) { m["rope"]["acquisition_state"] = "available"; }, false},
      {"the record gains rows", [](Value& m) { m["rope"]["sources"] = Value::array({"r"}); }, false},
      {"a deep record's rows that were no list become none",
       [](Value& m) { m["ash"]["sources"] = Value::array(); }, true},
      {"a deep record's rows become a list", [](Value& m) { m["ash"]["sources"] = Value::array({"a"}); },
       false},
      {"a row no record attached moved", [](Value& m) { m["salt"]["acquisition_state"] = "blocked"; }, true},
      {"a row nobody names appears",
       [](Value& m) {
         m["lime"] = Value{{"acquisition_state", "locked"}};
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new copy for each case, so that one case's change does not reach the next.
    Value now = items;
    c.move(now);
    EXPECT_EQ(R::attachments_hold(enriched, now), c.holds);
    // Holding means enriching again gives the kept record.
    if (c.holds) {
      EXPECT_EQ(compact_json(R::enrich_materials(overview, now)), compact_json(enriched));
    }
  }
}

// The batched form asks all gates at once, only for the rows the one-by-one
// form would ask, and refines every row exactly as that form does.
TEST(ResourceSourceOverviewTest, BatchedGatesGiveTheSameOverviewAskedOnce) {
  Value second = source("t", true, true, 2, collect("t"));
  second["item_id"] = "fuel";
  // Mixes rows that are asked (s, w, t) with rows that are not: u is locked, v is used up, one
  // entry is no source and one item is no record. The skipped rows lie between asked ones, so an
  // answer matched to the wrong row would show.
  const Value raw = Value{
      {"items",
       {{"wood_bundle",
         {{"item_id", "wood_bundle"},
          {"sources",
           Value::array({source("s", true, true, -1, collect("s")),
                         source("u", true, false, -1, collect("u")), source("v", true, true, 0, collect("v")),
                         Value("not a source"), source("w", false, true, 1, collect("w"))})}}},
        {"fuel", {{"item_id", "fuel"}, {"sources", Value::array({second})}}},
        {"junk", 5}}},
      {"day", 3}};
  Gates gates;
  gates.by_source["s"] = Value{{"available", false}, {"title", "柴刀太钝"}, {"body", "先磨一磨刀。"}};
  gates.by_source["t"] = Value("not a gate");

  int batches = 0;
  std::vector<std::string> asked;
  // The batch answers through the same gates as the one-by-one form, so both draw on one set of
  // answers and one counter.
  const R::PreviewFn one = gates.fn();
  // Gives one answer for each command, in the order of the commands. An answer carries no source
  // id of its own, so its position is what ties it to its row.
  const R::PreviewEachFn each = [&](const std::vector<const Value*>& commands) {
    ++batches;
    std::vector<Value> out;
    for (const Value* c : commands) {
      asked.push_back(get_string(*c, "source_id"));
      out.push_back(one(*c));
    }
    return out;
  };
  const Value batched = R::build_each(raw, Value::object(), each);
  // The counter is never reset, so the count is noted before the second build. The batch asks 3,
  // the total then reaches 6, and 6 - 3 must again be 3.
  const int asked_in_batch = gates.asked;
  EXPECT_EQ(batches, 1);
  // The order follows the raw view, not the alphabet: both rows of wood_bundle come before the one
  // of fuel. The undiscovered w is asked like an open row.
  EXPECT_EQ(asked, (std::vector<std::string>{"s", "w", "t"}));  // locked and used-up rows are not asked

  const Value one_by_one = R::build(raw, Value::object(), gates.fn());
  EXPECT_EQ(gates.asked - asked_in_batch, asked_in_batch);
  EXPECT_EQ(batched, one_by_one);
  EXPECT_EQ(batched["items"]["fuel"]["sources"][0]["blocked_title"],
            "当前受阻");  // a non-record gate reads as {}

  // Without a batch every gate stays closed, as with an empty preview.
  EXPECT_EQ(R::build_each(raw, Value::object(), R::PreviewEachFn()), R::build(raw, Value::object(), nullptr));
}

// Rows that moved with the day (a source opened, its opening day passed) are
// set raw into the kept overview and refined by the next refresh of the
// counts, every other row keeping its answer in its place: the overview and
// the answers kept must be what build_each gives from the new rows. A case
// turns the gate of a row after the replaced ones to the answer a replaced
// row had, which a kept answer left one place off would read as unmoved.
TEST(ResourceSourceOverviewTest, RowsSetRawIntoKeptOnesRefineAsAFreshBuild) {
  auto item = [](const std::string& id, Value sources) {
    return Value{{"item_id", id}, {"sources", std::move(sources)}};
  };
  // The item to be replaced stands between two that are kept. When b asks more or fewer gates than
  // before, the place of c's answer shifts, while a's must not.
  auto rows = [&](Value b_sources, Value c_gate_source) {
    return Value{{"items",
                  {{"a", item("a", Value::array({source("a1", true, true, 2, collect("a1"))}))},
                   {"b", item("b", std::move(b_sources))},
                   {"c", item("c", Value::array({std::move(c_gate_source)}))}}},
                 {"day", 3}};
  };
  // Both answers close the gate and differ only in their texts, so a mixed-up answer shows in the
  // blocked title and body and not in the state.
  const Value dull = Value{{"available", false}, {"title", "柴刀太钝"}, {"body", "先磨一磨刀。"}};
  const Value wet = Value{{"available", false}, {"title", "柴火太湿"}, {"body", "晾一晾再拾。"}};
  struct Case {
    const char* name;
    Value b_before;
    Value b_after;
    Value gates_before;
    Value gates_after;
  };
  // In the first case the gates asked go from a1, b1, c1 to a1, b1, b2, c1. The kept answers are
  // open, dull, wet. Were c1 compared with b1's old dull, its new dull would seem unchanged and
  // its row would keep the wet text. In the last case c1 has no entry after the change and so
  // opens.
  const std::vector<Case> cases = {
      {"b's second row opens, c's gate turns to what b's first row answered",
       Value::array(
           {source("b1", true, true, 1, collect("b1")), source("b2", true, false, 1, collect("b2"))}),
       Value::array({source("b1", true, true, 1, collect("b1")), source("b2", true, true, 1, collect("b2"))}),
       Value{{"b1", dull}, {"c1", wet}}, Value{{"b1", dull}, {"c1", dull}}},
      {"b opens used up: its gate goes unasked", Value::array({source("b1", true, false, 1, collect("b1"))}),
       Value::array({source("b1", true, true, 0, collect("b1"))}), Value{{"c1", wet}}, Value{{"c1", dull}}},
      {"b opens and is asked: c's gate holds", Value::array({source("b1", true, false, 1, collect("b1"))}),
       Value::array({source("b1", true, true, 1, collect("b1"))}), Value{{"c1", wet}},
       Value{{"b1", dull}, {"c1", wet}}},
      {"b's two asked rows set raw, c's gate opens",
       Value::array({source("b1", true, true, 1, collect("b1")), source("b2", true, true, 1, collect("b2"))}),
       Value::array({source("b1", true, true, 1, collect("b1")), source("b2", true, true, 1, collect("b2"))}),
       Value{{"b1", wet}, {"b2", dull}, {"c1", dull}}, Value{{"b1", dull}, {"b2", wet}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gates gates;
    // Taken once, before any answers are set. The assignments to by_source below still reach it,
    // because it reads the map at each call.
    const R::PreviewFn one = gates.fn();
    const R::PreviewEachFn each = [&](const std::vector<const Value*>& commands) {
      std::vector<Value> out;
      for (const Value* command : commands) out.push_back(one(*command));
      return out;
    };
    gates.by_source = c.gates_before;
    // Filled by the first build, then handed to set_raw_items and refresh_counts, which bring it
    // up to date along with the overview. It has to travel with kept through both steps in that
    // order.
    std::vector<Value> answers;
    Value kept = R::build_each(rows(c.b_before, source("c1", true, true, 1, collect("c1"))), Value::object(),
                               each, &answers);

    gates.by_source = c.gates_after;
    const Value after = rows(c.b_after, source("c1", true, true, 1, collect("c1")));
    // One flat list with a count for every source row, in item order and taken from the new rows.
    // The first case gives 2, 1, 1, 1 for a1, b1, b2, c1. Counts from the old rows would be one
    // short there.
    Value remaining = Value::array();
    for (const auto& [id, entry] : after["items"].items())
      for (const Value& row : entry["sources"]) remaining.push_back(row["remaining_today"]);
    // Holds only the replaced item; a and c must come through from the kept overview.
    Value raw = Value{{"b", after["items"]["b"]}};
    R::set_raw_items(kept, raw, true, answers);
    std::vector<std::string> moved;
    // Runs after the raw rows are in place, since this step refines them and asks the gates again
    // under the new answers.
    R::refresh_counts(kept, remaining, Value::object(), each, answers, moved);

    std::vector<Value> fresh_answers;
    // The yardstick is built from the new rows with the same gates, so both the overview and the
    // list of answers can be compared whole.
    const Value fresh = R::build_each(after, Value::object(), each, &fresh_answers);
    EXPECT_EQ(compact_json(kept), compact_json(fresh));
    EXPECT_EQ(Value(answers), Value(fresh_answers));
    // Only b's presence is required. Whether a or c is listed as well is not checked here.
    EXPECT_NE(std::find(moved.begin(), moved.end(), "b"), moved.end())
        << "the rows set raw are new to the panel";
  }
}

}  // namespace
}  // namespace tv
