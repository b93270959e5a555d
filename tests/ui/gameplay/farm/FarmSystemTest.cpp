/*
 * Exercises FarmSystem directly, without a hub, on a small crop table whose round numbers make
 * results easy to work out by hand. A test builds a state, shapes its plots, then asks the farm
 * for a preview, a settlement, a day's effects or a month's plan. Settling and ticking hand back
 * effects and leave the state as it was; the helpers here write the inventory and farm parts back,
 * so a test of several steps must apply one result before asking for the next. Expected amounts
 * rest on the shared crop and roster tables, so a changed growth length or cost there moves
 * results in many tests.
 */
#include "ui/gameplay/farm/FarmSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
namespace {

// The text must be valid JSON: the parse result is dereferenced unchecked.
Value J(const char* text) { return *parse_json(text); }

// Crops with the round numbers the rules are easiest to check against.
const Value& crops() {
  // Each crop covers a case. The first has four stage texts, "bare" has neither texts nor a
  // harvest item, "quick" has a short growth, "mender" gives back more fertility than it costs,
  // "fourth" is one strategy note too many for the overview, and "sipper" drinks 2 water instead
  // of 3. Order matters: one test takes "quick" by its index 2, and the overview picks its notes
  // from the front.
  static const Value c = J(R"({"crops": [
    {"id": "sweet_potato", "name": "红薯", "growth_days": 60, "seed_item_id": "sweet_potato_slips",
     "harvest_item_id": "sweet_potato", "strategy_text": "救荒", "strategy_tag": "救荒",
     "stage_texts": [{"stage": "扦插", "progress": "p0"}, {"stage": "生根", "progress": "p1"},
                     {"stage": "结薯", "progress": "p2"}, {"stage": "熟", "progress": "p3"}]},
    {"id": "bare", "name": "光杆", "growth_days": 60, "seed_item_id": "bare_seed"},
    {"id": "quick", "name": "快菜", "growth_days": 4, "seed_item_id": "quick_seed", "strategy_text": "快",
     "seed_return": {"quick_seed": 1}},
    {"id": "mender", "name": "养地豆", "growth_days": 10, "seed_item_id": "bean", "fertility_cost": 15,
     "fertility_restore_on_harvest": 20, "strategy_text": "养地"},
    {"id": "fourth", "name": "第四", "growth_days": 10, "seed_item_id": "x", "strategy_text": "第四条"},
    {"id": "sipper", "name": "省水菜", "growth_days": 10, "seed_item_id": "sip_seed", "water_cost_per_action": 2}
  ]})");
  return c;
}

// "zu" brings a 20 % yield bonus as a farm worker, while "doz" has no job effects, so a yield that
// moves with the manager can be traced to "zu".
const Value& roster_config() {
  static const Value r = J(R"({"members": [
    {"id": "zu", "name": "祖", "job_effects": {"farm": {"farm_yield_bonus": 20, "farm_fertility_save": 5}}},
    {"id": "doz", "name": "多"}
  ]})");
  return r;
}

// The tech table, squad and item catalog are empty, and so is the balance unless one is passed.
// Costs and limits in the tests below are therefore the farm's own fallbacks, not packaged
// numbers.
FarmSystem make_farm(const Value& balance = Value::object()) {
  return FarmSystem(Value::object(), crops(), balance, Value::object(), roster_config(), Value::object());
}

// A state on `day` under `weather`, with the farm's fresh section.
Value base_state(const FarmSystem& farm, int64_t day, const char* weather = "cloudy_wind") {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 2}};
  s["weather"] = weather;
  // Enough strength for the tool cases below; those about being worn out lower it themselves, to 4
  // or 2.
  s["energy"] = 50;
  s["labor"] = 5;
  s["inventory"] = Value::object();
  s["farm"] = farm.initial_state();
  return s;
}

// Gives a reference into the state, so writes through it change the farm. An id that is not there
// gives a shared spare object instead, and a write to that never reaches the state; use ids the
// farm has.
Value& plot(Value& state, int64_t id) {
  for (Value& p : state["farm"]["plots"]) {
    if (get_int(p, "id") == id) return p;
  }
  static Value none = Value::object();
  return none;
}

// A planted, growing plot.
void plant(Value& state, int64_t id, const char* crop_id, int64_t planted_day, int64_t growth_days) {
  // The growth fields are all reset, so nothing of an earlier crop carries over. Fertility and
  // consecutive_crop_count are left as they are, and tests that depend on them set them after this
  // call.
  Value& p = plot(state, id);
  p["crop_id"] = crop_id;
  // This holds the id here, not the shown name. Messages that name the crop still read 红薯 or 快菜,
  // since they find the name through crop_id in the crop table.
  p["crop"] = crop_id;
  p["planted_day"] = planted_day;
  p["growth_days"] = growth_days;
  p["growth_stage"] = 0;
  p["harvest_ready"] = false;
  p["state"] = "normal";
  p["water_state"] = "dry";
  p["last_watered_day"] = 0;
  p["consecutive_dry_days"] = 0;
  p["growth_days_delayed"] = 0;
  p["growth_acceleration_days"] = 0;
}

// Clears the standing crops and also opens each plot by setting it to normal, so strips that start
// out locked become plantable too.
void empty_all(Value& state) {
  for (Value& p : state["farm"]["plots"]) {
    p["crop_id"] = "";
    p["crop"] = "无";
    p["harvest_ready"] = false;
    p["state"] = "normal";
  }
}

Value run(const FarmSystem& farm, const Value& state, const Value& command) {
  // settle needs an array for its rolls; it is dropped here because these tests do not look at it.
  Value rolls = Value::array();
  return farm.settle(state, command, rolls);
}

// Applies a settle's farm_change and inventory_change the way the hub would.
void apply(const FarmSystem& farm, Value& state, const Value& settled) {
  // Covers just these two kinds of effect. Changes to silver, grain, energy, time, flags or dew
  // are not written, so a test that needs them in its next step sets them by hand.
  const Value& effects = dict_ref(settled, "effects");
  for (const auto& [item, delta] : dict_ref(effects, "inventory_change").items()) {
    state["inventory"][item] = get_int(state["inventory"], item) + as_int(delta);
  }
  if (has(effects, "farm_change")) farm.apply_section_change(state, effects["farm_change"]);
}

// Jumps the clock to the day and settles once; days in between are not ticked. Growth is counted
// from the planting day, so a crop planted on day 10 can go to day 69 in one call. Dry days rise
// per tick, so drought tests go day by day.
void tick_to(const FarmSystem& farm, Value& state, int64_t day) {
  state["calendar_clock"]["absolute_day"] = day;
  const Value effects = farm.daily_effects(state, Value::object());
  apply(farm, state, Value{{"effects", effects}});
}

// --- State and holdings --------------------------------------------------------

TEST(FarmSystemTest, NormalisingRepairsOldAndMalformedSections) {
  const FarmSystem farm = make_farm();
  // An older save: plots and no holdings, one plot the default list lacks.
  Value old = J(R"({"plots": [{"id": 1, "crop_id": ""}, {"id": 8, "crop_id": "", "fertility_state": "ash"},
                              "junk", {"id": 9, "fertility": 140}]})");
  const Value n = farm.normalize_farm(old);
  ASSERT_EQ(n["holdings"].size(), 1u);
  EXPECT_EQ(n["holdings"][0]["name"], "后山一号田");
  // With no holdings stored, one is made that lists the three plots left after the text entry is
  // dropped.
  EXPECT_EQ(n["holdings"][0]["plot_ids"], J("[1, 8, 9]"));
  EXPECT_EQ(n["active_holding_id"], "holding_1");
  EXPECT_EQ(n["plots"].size(), 3u);
  // Plot 8 takes the fallback fertility 82, and its state is then worked out again from that
  // number: "ash" gives way to "rich". Plot 9 is cut from 140 to 100.
  EXPECT_EQ(n["plots"][1]["fertility"], 82);
  EXPECT_EQ(n["plots"][1]["fertility_state"], "rich");
  EXPECT_EQ(n["plots"][2]["fertility"], 100);
  // Plot 1 took the missing fields of the default plot 1.
  EXPECT_EQ(n["plots"][0]["stage"], "成长中");

  Value broken = farm.initial_state();
  // The first two holdings fall out, one being no record and the other having an empty id. Of the
  // third's plot ids the second 3 is a repeat, 0 and -1 are not positive and "4" is text, while
  // the real 2.0 counts as 2. That leaves [3, 2], in stored order.
  broken["holdings"] = J(R"([7, {"id": ""}, {"id": "holding_2", "plot_ids": [3, 3, 0, -1, 2.0, "4"]}])");
  broken["active_holding_id"] = "nowhere";
  const Value m = farm.normalize_farm(broken);
  ASSERT_EQ(m["holdings"].size(), 1u);
  EXPECT_EQ(m["holdings"][0]["plot_ids"], J("[3, 2]"));
  EXPECT_EQ(m["holdings"][0]["unlocked"], true);
  // The stored active id names no holding, so the first one left takes its place.
  EXPECT_EQ(m["active_holding_id"], "holding_2");
}

// farm_in_form decides whether a stored farm may be read as it stands or has to be normalised
// first. Each row is a farm with the expected answer, and the loop then checks that reading it
// either way gives equal results, so a wrong "in form" shows up as a difference.
TEST(FarmSystemTest, TheDayAndTheOverviewReadAFarmInFormInPlaceAndAnyOtherAsNormalised) {
  const FarmSystem farm = make_farm();
  // Inserts the members from last to first, so the record has the same fields and values but was
  // built in the opposite order.
  auto reversed = [](const Value& record) {
    Value out = Value::object();
    const auto& members = record.get_ref<const Value::object_t&>();
    for (auto it = members.rbegin(); it != members.rend(); ++it) out[it->first] = it->second;
    return out;
  };
  // Planted on day 1 with 3 growth days, the crop is due by day 6. The daily tick compared below
  // therefore has a ripening to report and is not trivially empty.
  Value grown = base_state(farm, 6);
  plant(grown, 1, "quick", 1, 3);
  // Copies the grown farm and edits the copy, so the rows do not affect each other.
  auto edited = [&grown](const std::function<void(Value&)>& edit) {
    Value f = grown["farm"];
    edit(f);
    return f;
  };
  struct Row {
    const char* name;
    Value farm;
    bool in_form;
  };
  const std::vector<Row> rows = {
      {"a fresh farm", farm.initial_state(), true},
      {"a farm with a crop standing", grown["farm"], true},
      {"an older save without holdings", J(R"({"plots": [{"id": 1, "crop_id": ""}]})"), false},
      {"a plot's fertility past 100", edited([](Value& f) { f["plots"][1]["fertility"] = 140; }), false},
      {"a ripe crop's fertility past 100", edited([](Value& f) {
         // A ripe crop is no exception to the range: fertility is checked on plots that have
         // finished growing as well.
         f["plots"][0]["harvest_ready"] = true;
         f["plots"][0]["fertility"] = 140;
       }),
       false},
      {"a fertility given as text", edited([](Value& f) { f["plots"][1]["fertility"] = "70"; }), false},
      {"a fertility state that does not match",
       edited([](Value& f) { f["plots"][1]["fertility_state"] = "rich"; }), false},
      {"a standing crop without its growth days",
       edited([](Value& f) { f["plots"][0].erase("growth_days"); }), false},
      {"a plot id twice", edited([](Value& f) { f["plots"].push_back(f["plots"][0]); }), false},
      {"a plot that is no record", edited([](Value& f) { f["plots"].push_back("junk"); }), false},
      {"a plot missing a default field", edited([](Value& f) { f["plots"][2].erase("stage"); }), false},
      // A plot's fields are asked for whatever their order.
      {"a plot's fields in reverse order", edited([&](Value& f) { f["plots"][2] = reversed(f["plots"][2]); }),
       true},
      {"a plot in reverse order missing a default field", edited([&](Value& f) {
         // The missing field must be noticed even when the others come in an unexpected order.
         f["plots"][2].erase("crop");
         f["plots"][2] = reversed(f["plots"][2]);
       }),
       false},
      {"a plot with a field of its own first", edited([](Value& f) {
         // A field the defaults do not know is kept and does not disturb the check, although it
         // shifts the known fields by one place.
         Value p = Value{{"note", "东头"}};
         for (const auto& [key, value] : f["plots"][2].items()) p[key] = value;
         f["plots"][2] = p;
       }),
       true},
      {"a plot with a field of its own first and a default one missing", edited([](Value& f) {
         Value p = Value{{"note", "东头"}};
         // Here the extra field makes up for the dropped one in number, so comparing field counts
         // alone would miss the gap.
         for (const auto& [key, value] : f["plots"][2].items())
           if (key != "texture_type") p[key] = value;
         f["plots"][2] = p;
       }),
       false},
      {"a plot of an id no default has, its default fields gone", edited([](Value& f) {
         // Losing "stage" put a default plot out of form above. Id 990 has no default to take it
         // from, so the plot stands as stored.
         Value p = f["plots"][2];
         p["id"] = 990;
         p.erase("stage");
         f["plots"].push_back(p);
       }),
       true},
      // A plot no default has is read against a bought plot's fields.
      {"a bought plot as it is made", edited([](Value& f) {
         // Id 7 is the first beyond the six starting plots. The holding does not list it, and that
         // alone does not put the farm out of form.
         Value p = f["plots"][2];
         p["id"] = 7;
         f["plots"].push_back(p);
       }),
       true},
      {"a bought plot missing a soil field", edited([](Value& f) {
         Value p = f["plots"][2];
         p["id"] = 7;
         // Unlike "stage", this field is required of a bought plot too.
         p.erase("last_watered_day");
         f["plots"].push_back(p);
       }),
       false},
      {"a bought plot's fertility past 100", edited([](Value& f) {
         Value p = f["plots"][2];
         p["id"] = 7;
         p["fertility"] = 140;
         f["plots"].push_back(p);
       }),
       false},
      {"a bought plot's fertility state that does not match", edited([](Value& f) {
         Value p = f["plots"][2];
         p["id"] = 7;
         p["fertility_state"] = "weak";
         f["plots"].push_back(p);
       }),
       false},
      {"a bought plot planted without its growth days", edited([](Value& f) {
         // The copied plot was empty and has no growth days, so a crop_id on its own makes an
         // incomplete planting.
         Value p = f["plots"][2];
         p["id"] = 7;
         p["crop_id"] = "quick";
         f["plots"].push_back(p);
       }),
       false},
      {"a bare default plot planted without its growth days",
       edited([](Value& f) { f["plots"][2]["crop_id"] = "quick"; }), false},
      {"a holding listing a plot twice", edited([](Value& f) { f["holdings"][0]["plot_ids"].push_back(2); }),
       false},
      {"a holding listing its last plot again first", edited([](Value& f) {
         // Ids such as [1, 2, 3] become [3, 1, 2, 3]. The repeat is then at the far end of the
         // list, not beside its twin.
         Value& ids = f["holdings"][0]["plot_ids"];
         ids.insert(ids.begin(), ids.back());
       }),
       false},
      {"a holding listing a plot id of 0",
       edited([](Value& f) { f["holdings"][0]["plot_ids"].push_back(0); }), false},
      {"a holding listing a plot id as text",
       edited([](Value& f) { f["holdings"][0]["plot_ids"].push_back("3"); }), false},
      {"holding plot ids given as reals",
       edited([](Value& f) { f["holdings"][0]["plot_ids"] = J("[1.0, 2]"); }), false},
      {"an active holding that is not there", edited([](Value& f) { f["active_holding_id"] = "nowhere"; }),
       false},
      {"no tasks", edited([](Value& f) { f.erase("tasks"); }), false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(farm.farm_in_form(row.farm), row.in_form) << row.name;
    const Value normal = farm.normalize_farm(row.farm);
    // Normalising must settle in one pass: its result is itself in form.
    EXPECT_TRUE(farm.farm_in_form(normal)) << row.name;
    if (row.in_form) {
      // For a farm in form, normalising changes nothing. That is what makes skipping it allowed.
      EXPECT_EQ(normal, row.farm) << row.name;
    }
    // The day answers as it would on the normalised farm.
    Value as_stored = grown;
    as_stored["farm"] = row.farm;
    Value as_normal = grown;
    as_normal["farm"] = normal;
    EXPECT_EQ(farm.daily_effects(as_stored, Value::object()), farm.daily_effects(as_normal, Value::object()))
        << row.name;
    // So does the overview.
    EXPECT_EQ(compact_json(farm.build_snapshot(as_stored)), compact_json(farm.build_snapshot(as_normal)))
        << row.name;
    // So does the month's plan.
    EXPECT_EQ(farm.monthly_plan(as_stored, 6, 35), farm.monthly_plan(as_normal, 6, 35)) << row.name;
    // A change is written over the farm as over its normalised form.
    const Value change =
        J(R"({"plot_updates": {"1": {"progress": "晨露未干"}}, "append_growth_record": "松过土"})");
    // Both changes start from their own copy, so the later checks still see the farm as the row
    // gave it.
    Value changed_stored = as_stored;
    farm.apply_section_change(changed_stored, change);
    Value changed_normal = as_normal;
    farm.apply_section_change(changed_normal, change);
    EXPECT_EQ(changed_stored["farm"], changed_normal["farm"]) << row.name;
    // A tool's check and build read the farm as they read its normalised form.
    const Value look = Value{{"type", "farm.apply_tool"}, {"tool_id", "inspect"}};
    EXPECT_EQ(run(farm, as_stored, look), run(farm, as_normal, look)) << row.name;
    // And the harvest rows' previews, asked together with another command.
    std::vector<Value> asked = {Value{{"type", "farm.select_plot"}, {"plot_id", 2}}};
    for (int64_t plot = 1; plot <= 3; ++plot)
      asked.push_back(Value{{"type", "farm.harvest_plot"}, {"plot_id", plot}});
    std::vector<const Value*> commands;
    // The addresses are taken after the list is full. Adding to the vector could move its elements
    // and leave the earlier pointers dangling.
    for (const Value& c : asked) commands.push_back(&c);
    EXPECT_EQ(farm.preview_each(as_stored, commands), farm.preview_each(as_normal, commands)) << row.name;
  }
}

TEST(FarmSystemTest, PurchasesCostByHoldingCountAndStopAtTheLimit) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 3);
  // The purse fits the three purchases exactly: 300 + 600 + 1200 is 2100 silver and 2 + 3 + 4 is 9
  // grain. The third purchase therefore tests that an amount equal to the cost is enough.
  state["market"]["silver_wen"] = 2100;
  state["grain_sheng"] = 9.0;
  struct Row {
    int64_t silver;
    double grain;
    int64_t first_plot;
    const char* name;
  };
  // The price depends on how many holdings are owned already. A purchase brings six plots, so the
  // new ids start at 7, 13 and 19, and the first of them becomes the selected plot.
  const std::vector<Row> rows = {
      {300, 2.0, 7, "后山二号田"}, {600, 3.0, 13, "后山三号田"}, {1200, 4.0, 19, "后山四号田"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value preview = farm.preview(state, Value{{"type", "farm.purchase_holding"}});
    ASSERT_TRUE(get_bool(preview, "available")) << preview;
    EXPECT_EQ(preview["cost"]["silver_wen"], row.silver);
    EXPECT_DOUBLE_EQ(get_float(preview["cost"], "grain_sheng"), row.grain);
    const Value settled = run(farm, state, Value{{"type", "farm.purchase_holding"}});
    const Value& e = settled["effects"];
    EXPECT_EQ(e["currency_change"]["silver_wen"], -row.silver);
    EXPECT_DOUBLE_EQ(get_float(e["resource_change"], "grain_sheng"), -row.grain);
    EXPECT_EQ(e["farm_change"]["append_holding"]["name"], row.name);
    EXPECT_EQ(e["farm_change"]["selected_plot_id"], row.first_plot);
    EXPECT_EQ(e["farm_change"]["append_plots"].size(), 6u);
    apply(farm, state, settled);
    // The apply helper adds the holding and its plots but does not take payment, so silver and
    // grain are lowered here. Without this the exact-amount case would not be reached.
    state["market"]["silver_wen"] = get_int(state["market"], "silver_wen") - row.silver;
    state["grain_sheng"] = get_float(state, "grain_sheng") - row.grain;
  }
  // Food exactly equal to the cost was enough for the fourth; a fifth is refused.
  EXPECT_DOUBLE_EQ(get_float(state, "grain_sheng"), 0.0);
  const Value full = run(farm, state, Value{{"type", "farm.purchase_holding"}});
  // Silver and grain are both at zero by now, yet the answer names the full deeds: the limit is
  // checked before the price.
  EXPECT_EQ(full["result"]["title"], "田契已满");
  EXPECT_TRUE(full["effects"].empty());
  EXPECT_TRUE(farm.build_snapshot(state)["next_holding_cost"].empty());
}

TEST(FarmSystemTest, ManagersMoveBetweenHoldingsAndShowWhyTheyStopWorking) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 3);
  // A second holding without plots, enough to receive a manager. "zu" starts in charge of the
  // first one.
  state["farm"]["holdings"].push_back(J(R"({"id": "holding_2", "name": "后山二号田", "plot_ids": []})"));
  state["farm"]["holdings"][0]["manager_id"] = "zu";
  state["roster"] = J(R"({"owned_member_ids": ["zu", "doz"], "assignments": {"zu": "farm", "doz": "farm"}})");

  const Value moved = run(farm, state, J(R"({"type": "farm.assign_holding_manager", "holding_id": "holding_2",
                                             "member_id": "zu"})"));
  // Taking a post elsewhere clears the old one in the same change, so one member does not manage
  // two holdings at once.
  EXPECT_EQ(moved["effects"]["farm_change"]["holding_manager_updates"],
            J(R"({"holding_1": "", "holding_2": "zu"})"));
  EXPECT_EQ(moved["effects"]["roster_change"]["assignments"]["zu"], "farm");

  Value replaced_state = state;
  const Value replaced = run(farm, replaced_state, J(R"({"type": "farm.assign_holding_manager",
                                                       "holding_id": "holding_1", "member_id": "doz"})"));
  // The manager pushed out goes to the reserve. In the move above "zu" stays on the farm post,
  // because there a holding is still in that member's hands.
  EXPECT_EQ(replaced["effects"]["roster_change"]["assignments"]["zu"], "reserve");
  EXPECT_EQ(replaced["result"]["title"], "管理员已落定");

  // "vuz" is not among the owned members, and that is refused before anything is assigned.
  const Value stranger = farm.preview(state, J(R"({"type": "farm.assign_holding_manager",
                                                 "holding_id": "holding_1", "member_id": "vuz"})"));
  EXPECT_EQ(stranger["title"], "尚未入册");

  // A member id that is not text names nobody: refused, the manager stays.
  for (const char* wrong : {R"({"id": "zu"})", "[]", "7", "true", "null"}) {
    Value command = J(R"({"type": "farm.assign_holding_manager", "holding_id": "holding_1"})");
    command["member_id"] = J(wrong);
    const Value out = run(farm, state, command);
    EXPECT_EQ(out["result"]["title"], "人选不明") << wrong;
    EXPECT_TRUE(out["effects"].empty()) << wrong;
    EXPECT_FALSE(get_bool(farm.preview(state, command), "available")) << wrong;
  }
  // An empty text is the way to remove a manager, unlike the wrong types above, which are refused.
  // None of the earlier results was applied to this state, so "zu" is still in charge of the first
  // holding here.
  const Value removed = run(farm, state, J(R"({"type": "farm.assign_holding_manager",
                                               "holding_id": "holding_1", "member_id": ""})"));
  EXPECT_EQ(removed["result"]["title"], "管理员已撤下");

  // Moved off the farm post: shown, and no bonus. Unpaid: shown, bonus kept.
  plant(state, 1, "sweet_potato", 1, 60);
  plot(state, 1)["harvest_ready"] = true;
  // The yield with "zu" at work, kept as the measure for the two cases below.
  const int64_t with_bonus = farm.harvest_yield(state, plot(state, 1), *farm.crop("sweet_potato"));
  Value moved_off = state;
  moved_off["roster"]["assignments"]["zu"] = "reserve";
  EXPECT_EQ(farm.build_snapshot(moved_off)["holdings"][0]["manager_inactive_reason"], "已调离农田岗");
  // The holding still names "zu", but the bonus also depends on the roster's farm assignment, so
  // the yield falls.
  EXPECT_LT(farm.harvest_yield(moved_off, plot(moved_off, 1), *farm.crop("sweet_potato")), with_bonus);
  Value unpaid = state;
  unpaid["roster"]["unpaid_days"]["zu"] = 2;
  const Value row = farm.build_snapshot(unpaid)["holdings"][0];
  EXPECT_EQ(row["manager_inactive_reason"], "欠薪停效");
  EXPECT_EQ(row["stored_manager_name"], "祖");
  // Being unpaid changes what the overview shows and leaves harvest_yield alone.
  EXPECT_EQ(farm.harvest_yield(unpaid, plot(unpaid, 1), *farm.crop("sweet_potato")), with_bonus);
}

TEST(FarmSystemTest, OpeningAnUnknownHoldingChangesNothing) {
  const FarmSystem farm = make_farm();
  const Value state = base_state(farm, 2);
  // An unknown holding is refused with no effects, so the selection in the state cannot end up
  // pointing at a holding that is not there.
  const Value settled = run(farm, state, J(R"({"type": "farm.select_holding", "holding_id": "holding_9"})"));
  EXPECT_EQ(settled["result"]["title"], "田契未找到");
  EXPECT_TRUE(settled["effects"].empty());
  const Value opened = run(farm, state, J(R"({"type": "farm.select_holding", "holding_id": "holding_1"})"));
  EXPECT_EQ(opened["result"]["body"], "后山一号田的一亩六格种植账已经铺开。");
}

// --- Growth ----------------------------------------------------------------------

TEST(FarmSystemTest, CropsRipenOnTheirDayAndDroughtHoldsThemBack) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 10, "relief_rain");
  empty_all(state);
  // Planted on day 10 with 60 days to grow, the crop is due on day 70. On day 69 it has grown 59
  // and needs one more. The rain keeps drought out of the count.
  plant(state, 1, "sweet_potato", 10, 60);
  tick_to(farm, state, 69);
  EXPECT_FALSE(get_bool(plot(state, 1), "harvest_ready"));
  EXPECT_EQ(plot(state, 1)["progress"], "p2（还需1日）");
  tick_to(farm, state, 70);
  EXPECT_TRUE(get_bool(plot(state, 1), "harvest_ready"));
  EXPECT_EQ(plot(state, 1)["stage"], "可收获");
  EXPECT_EQ(plot(state, 1)["progress"], "p3");
  // New records go to the front of the log, so the ripening line is found at index 0.
  EXPECT_EQ(state["farm"]["growth_records"][0], "红薯藤蔓压住土皮，成熟作物已经能进仓。");

  // Watered on day 14, not on 15: blocked in the tick of day 16, growing again on 17.
  Value dry = base_state(farm, 14, "drought_heat");
  empty_all(dry);
  plant(dry, 1, "bare", 10, 60);
  // The last watering is set by hand. Day 15 still grows, to stage 15 - 10 = 5, and the tick of
  // day 16 finds the plot too dry.
  plot(dry, 1)["last_watered_day"] = 14;
  tick_to(farm, dry, 15);
  EXPECT_EQ(plot(dry, 1)["growth_stage"], 5);
  tick_to(farm, dry, 16);
  EXPECT_EQ(plot(dry, 1)["progress"], "旱意咬藤，明日先补水。");
  EXPECT_EQ(plot(dry, 1)["growth_stage"], 5);
  // The blocked day is remembered as a delay and is taken off in later ticks. The stage stays at
  // 5.
  EXPECT_EQ(plot(dry, 1)["growth_days_delayed"], 1);
  EXPECT_EQ(plot(dry, 1)["stage"], "成长中");
  // Watered on the day it was blocked, the plot grows again in the next tick. Day 17 gives 17 - 10
  // - 1 = 6, which leaves 54 of the 60 days.
  plot(dry, 1)["last_watered_day"] = 16;
  tick_to(farm, dry, 17);
  EXPECT_EQ(plot(dry, 1)["growth_stage"], 6);
  EXPECT_EQ(plot(dry, 1)["progress"], "藤叶还在找水（还需54日）");

  // Under rain the same dry plot keeps growing while its dry days rise.
  Value rain = base_state(farm, 15, "relief_rain");
  empty_all(rain);
  plant(rain, 1, "bare", 10, 60);
  // Four dry days in a row would hold the crop back in a drought. Under rain it reaches 16 - 10 =
  // 6 while the counter goes on to 5.
  plot(rain, 1)["consecutive_dry_days"] = 4;
  tick_to(farm, rain, 16);
  EXPECT_EQ(plot(rain, 1)["growth_stage"], 6);
  EXPECT_EQ(plot(rain, 1)["consecutive_dry_days"], 5);
}

TEST(FarmSystemTest, TechniquesPausesAndSharedRipeningLines) {
  Value state;
  const FarmSystem farm = make_farm();
  state = base_state(farm, 10, "relief_rain");
  empty_all(state);
  plant(state, 1, "sweet_potato", 10, 60);
  // A quarter off 60 days leaves 45, so the crop planted on day 10 is ripe on day 55 although the
  // plot itself stores 60.
  state["tech_tree"]["effects"] =
      J(R"([{"effect_key": "crop_growth_speedup", "value": 0.25, "module": "farm"}])");
  EXPECT_EQ(farm.effective_growth_days(*farm.crop("sweet_potato"), state), 45);
  tick_to(farm, state, 55);
  EXPECT_TRUE(get_bool(plot(state, 1), "harvest_ready"));

  Value paused = base_state(farm, 20, "relief_rain");
  empty_all(paused);
  plant(paused, 1, "bare", 10, 60);
  plot(paused, 1)["growth_stage"] = 9;
  // One day of pause is pending. The tick uses it up: the stage stays at 9, the pause falls to 0
  // and the lost day is added to the delays.
  plot(paused, 1)["growth_delay_days"] = 1;
  tick_to(farm, paused, 21);
  EXPECT_EQ(plot(paused, 1)["growth_stage"], 9);
  EXPECT_EQ(plot(paused, 1)["growth_delay_days"], 0);
  EXPECT_EQ(plot(paused, 1)["growth_days_delayed"], 1);

  Value two = base_state(farm, 1, "relief_rain");
  empty_all(two);
  plant(two, 2, "quick", 1, 4);
  // A planting day of -60 puts this crop long past due, so it ripens in the same tick as the quick
  // one, which is due on day 5.
  plant(two, 3, "sweet_potato", -60, 60);
  const Value records_before = two["farm"]["growth_records"];
  tick_to(farm, two, 5);
  EXPECT_TRUE(get_bool(plot(two, 2), "harvest_ready"));
  EXPECT_TRUE(get_bool(plot(two, 3), "harvest_ready"));
  // Two crops ripen but the log gains one line, and it names the crop of the first of the two
  // plots.
  EXPECT_EQ(two["farm"]["growth_records"].size(), records_before.size() + 1);
  EXPECT_EQ(two["farm"]["growth_records"][0], "快菜藤蔓压住土皮，成熟作物已经能进仓。");

  Value idle = base_state(farm, 3);
  empty_all(idle);
  // With no crop standing the day has nothing to report, and the effects are empty rather than a
  // set of empty changes.
  EXPECT_TRUE(farm.daily_effects(idle, Value::object()).empty());
}

TEST(FarmSystemTest, StageTextsReachTheLastOnlyWhenRipe) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 1, "relief_rain");
  empty_all(state);
  plant(state, 1, "sweet_potato", 1, 60);
  // Day of the tick -> shown stage (growth days 60, four texts).
  const std::vector<std::pair<int64_t, const char*>> rows = {
      {16, "生根"}, {46, "结薯"}, {60, "结薯"}, {61, "可收获"}};
  for (const auto& [day, stage] : rows) {
    SCOPED_TRACE(day);
    tick_to(farm, state, day);
    EXPECT_EQ(plot(state, 1)["stage"], stage);
  }
  EXPECT_EQ(plot(state, 1)["progress"], "p3");
}

// --- Change applier and read model ---------------------------------------------------

TEST(FarmSystemTest, ChangesKeepTheLogShortAndIgnoreUnknownTargets) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 3);
  for (int i = 1; i <= 7; ++i)
    farm.apply_section_change(state, Value{{"append_growth_record", "line " + std::to_string(i)}});
  EXPECT_EQ(state["farm"]["growth_records"],
            J(R"(["line 7", "line 6", "line 5", "line 4", "line 3", "line 2"])"));

  const Value before = state["farm"]["plots"];
  // Neither an update for a plot the farm lacks nor a list that is really text may add or alter a
  // plot.
  farm.apply_section_change(state, J(R"({"plot_updates": {"99": {"crop": "x"}}, "append_plots": "bad"})"));
  EXPECT_EQ(state["farm"]["plots"], before);

  state["farm"]["holdings"].push_back(J(R"({"id": "holding_2", "plot_ids": [], "manager_id": "zu"})"));
  state["farm"]["holdings"][0]["manager_id"] = "zu";
  // Clearing goes by member and not by holding, so both holdings lose "zu" in one change.
  farm.apply_section_change(state, J(R"({"clear_manager_id": "zu"})"));
  EXPECT_EQ(state["farm"]["holdings"][0]["manager_id"], "");
  EXPECT_EQ(state["farm"]["holdings"][1]["manager_id"], "");

  // The water choice: a selected empty plot passes it to the first growing plot.
  Value choice = base_state(farm, 3);
  empty_all(choice);
  plant(choice, 4, "bare", 1, 60);
  // The selected plot 2 is empty, so the choice passes on to plot 4, the one plot with a crop.
  choice["farm"]["selected_plot_id"] = 2;
  farm.apply_section_change(choice, J(R"({"water_choice": "seedlings_saved"})"));
  EXPECT_EQ(plot(choice, 4)["water_state"], "watered");
  // The saved seedlings gain a day of growth, from 0 to 1; the other choice below costs them a
  // day's pause instead.
  EXPECT_EQ(plot(choice, 4)["growth_stage"], 1);
  EXPECT_EQ(plot(choice, 4)["water_choice_outcome"], "seedlings_saved");
  farm.apply_section_change(choice, J(R"({"water_choice": "family_first"})"));
  EXPECT_EQ(plot(choice, 4)["growth_delay_days"], 1);
  Value none = base_state(farm, 3);
  empty_all(none);
  const Value unchanged = none["farm"]["plots"];
  // With no growing plot at all the choice has no target and the plots stay as they were.
  farm.apply_section_change(none, J(R"({"water_choice": "seedlings_saved"})"));
  EXPECT_EQ(none["farm"]["plots"], unchanged);
}

TEST(FarmSystemTest, ReadModelAddsTheDaysWeatherAndOffersSowingOnAnOpenPlot) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 1, "drought_heat");
  // Kept for comparison: the day's weather line belongs to the view alone. If it were written into
  // the stored log, it would push out real records.
  const Value stored = state["farm"]["growth_records"];
  const Value view = farm.build_snapshot(state);
  EXPECT_EQ(view["growth_log"]["records"][0], "酷热压着地皮，最发白的地垄要先浇水。");
  EXPECT_EQ(state["farm"]["growth_records"], stored);
  const Value& stats = view["growth_log"]["crop_stats"];
  // The first three entries are crop notes and the next is the weather's. Crops without a
  // strategy_text are skipped, so "bare" leaves no gap and the third note is that of "mender". It
  // has no strategy_tag and is shown under 农事.
  ASSERT_GE(stats.size(), 5u);
  EXPECT_EQ(stats[0], "救荒：救荒");
  EXPECT_EQ(stats[2], "农事：养地");  // only the first three crops with a note
  EXPECT_EQ(stats[3], "旱意咬藤，收成要先保命。");
  EXPECT_EQ(view["weather_effect"]["water_text"], "田垄缺水发白");
  EXPECT_EQ(view["tasks"][1]["task_name"], "先救缺水垄");
  EXPECT_EQ(view["tasks"][1]["state"], "recommended");

  // An open, empty plot with a seed in store: only sowing and a close look.
  state["inventory"]["quick_seed"] = 1;
  plot(state, 3)["state"] = "normal";
  state["farm"]["selected_plot_id"] = 3;
  const Value open = farm.build_snapshot(state);
  ASSERT_EQ(open["tools"].size(), 2u);
  EXPECT_EQ(open["tools"][0]["title"], "下种");
  EXPECT_EQ(open["tools"][1]["title"], "查看详情");
  ASSERT_EQ(open["actions"].size(), 1u);
  EXPECT_EQ(open["actions"][0]["command"], J(R"({"type": "farm.plant_crop", "crop_id": "quick"})"));
  EXPECT_EQ(open["crop_growth_summary"]["title"], "藤叶铺开");
}

// --- Tools ---------------------------------------------------------------------------

struct ToolCase {
  // One use of a tool on plot 1. For a refused tool the two expected fields are not read; the loop
  // checks instead that there are no effects. An empty expected_plot asks nothing of the update.
  const char* name;
  const char* tool;
  Value inventory;
  Value plot;   // fields over the selected plot 1
  Value extra;  // top-level state fields
  const char* title;
  Value expected_plot;  // fields the plot update must hold
  // Null means that a successful tool must report no inventory_change at all, which is stricter
  // than an empty one.
  Value expected_inventory;
};

TEST(FarmSystemTest, ToolsRefuseInOrderAndWriteThePlot) {
  const FarmSystem farm = make_farm();
  // The common starting plot for tools that need a crop: unripe, open soil, fertility 70, so added
  // fertility can be read off directly.
  const Value growing =
      J(R"({"crop_id": "sweet_potato", "crop": "红薯", "harvest_ready": false, "state": "normal",
                              "fertility": 70})");
  // A watering costs 3, or 1 with the pump and 2 with the sealing ring. The two kinds of water are
  // not pooled: 2 muddy and 3 clean spends the 3 clean, while 2 and 2 is refused. Ash lifts 70 to
  // 90. Manure and the compound need their technique first, and fertility stops at 100.
  const std::vector<ToolCase> cases = {
      {"inspect", "inspect", J("{}"), growing, J("{}"), "细看藤叶", J(R"({"progress": "藤叶水痕已看清"})"),
       J("null")},
      {"plain water", "water", J(R"({"dirty_water": 3})"), growing, J("{}"), "浑水救苗",
       J(R"({"water_state": "watered", "watered_day_count": 1, "last_watered_day": 5})"),
       J(R"({"dirty_water": -3})")},
      {"pump", "water", J(R"({"dirty_water": 3, "hand_pump": 1})"), growing, J("{}"), "手摇泵连续提水",
       J("{}"), J(R"({"dirty_water": -1})")},
      {"sealing ring buff", "water", J(R"({"dirty_water": 3})"), growing,
       J(R"({"xinhuo_buffs": {"sealing_ring": 1}})"), "密封管路浇水", J("{}"), J(R"({"dirty_water": -2})")},
      {"clean water when muddy is short", "water", J(R"({"dirty_water": 2, "clean_water": 3})"), growing,
       J("{}"), "浑水救苗", J("{}"), J(R"({"clean_water": -3})")},
      {"no water", "water", J(R"({"dirty_water": 2, "clean_water": 2})"), growing, J("{}"), "水源不足",
       J("null"), J("null")},
      // This crop drinks two a watering, not the default three: the check, the
      // spend and the narration all read the planted crop's cost.
      {"the crop's own cost", "water", J(R"({"dirty_water": 3})"),
       J(R"({"crop_id": "sipper", "crop": "省水菜", "harvest_ready": false, "state": "normal"})"), J("{}"),
       "浑水救苗", J("{}"), J(R"({"dirty_water": -2})")},
      {"enough for that crop alone", "water", J(R"({"dirty_water": 2})"),
       J(R"({"crop_id": "sipper", "crop": "省水菜", "harvest_ready": false, "state": "normal"})"), J("{}"),
       "浑水救苗", J("{}"), J(R"({"dirty_water": -2})")},
      {"water on bare soil", "water", J(R"({"dirty_water": 9})"), J(R"({"crop_id": "", "state": "normal"})"),
       J("{}"), "水不能空浇", J("null"), J("null")},
      {"ash", "ash", J(R"({"wood_ash": 2})"), growing, J("{}"), "草木灰入垄",
       J(R"({"fertility": 90, "fertility_state": "rich"})"), J(R"({"wood_ash": -2})")},
      {"manure caps at 100", "manure", J(R"({"manure": 2})"),
       J(R"({"crop_id": "", "state": "normal", "fertility": 85})"),
       J(R"({"tech_tree": {"completed_nodes": ["farmyard_manure"]}})"), "农家肥入垄",
       J(R"({"fertility": 100})"), J(R"({"manure": -2})")},
      {"manure unlearned", "manure", J(R"({"manure": 2})"), growing, J("{}"), "还不会配农家肥", J("null"),
       J("null")},
      {"compound", "compound_fertilizer", J(R"({"compound_fertilizer": 1})"), growing,
       J(R"({"tech_tree": {"completed_nodes": ["simple_fertilizer"]}})"), "复合肥压进根层",
       J(R"({"fertility": 100, "fertility_state": "rich", "compound_fertilized": true})"),
       J(R"({"compound_fertilizer": -1})")},
      {"till an unbroken strip", "till", J("{}"), J(R"({"crop_id": "", "state": "locked_tillable"})"),
       J("{}"), "翻开硬土", J(R"({"state": "normal", "stage": "已翻土", "crop_id": ""})"), J("null")},
      {"till with the kit", "till", J(R"({"field_kit": 1})"), J(R"({"crop_id": "", "state": "normal"})"),
       J("{}"), "套具开垦", J(R"({"tool_state": "field_kit", "stage": "套具整垄"})"), J("null")},
      {"till a reserved strip", "till", J("{}"), J(R"({"crop_id": "", "state": "locked"})"), J("{}"),
       "待扩种", J("null"), J("null")},
      {"till after the monthly harvest", "till", J("{}"), J(R"({"crop_id": "", "state": "tilled"})"), J("{}"),
       "土势未稳", J("null"), J("null")},
      {"till a crop", "till", J("{}"), growing, J("{}"), "不能乱翻", J("null"), J("null")},
      {"till worn out", "till", J("{}"), J(R"({"crop_id": "", "state": "normal"})"), J(R"({"energy": 4})"),
       "体力不足", J("null"), J("null")},
      {"sow is not a tool", "sow", J("{}"), growing, J("{}"), "农具未备", J("null"), J("null")},
      {"harvest is not a tool", "harvest", J("{}"), growing, J("{}"), "农具未备", J("null"), J("null")},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    Value state = base_state(farm, 5);
    // Replaces the whole store, so a case has just the items it lists.
    state["inventory"] = c.inventory;
    for (const auto& [k, v] : c.plot.items()) plot(state, 1)[k] = v;
    for (const auto& [k, v] : c.extra.items()) state[k] = v;
    const Value command = Value{{"type", "farm.apply_tool"}, {"tool_id", c.tool}};
    const Value preview = farm.preview(state, command);
    const Value settled = run(farm, state, command);
    const Value& result = settled["result"];
    EXPECT_EQ(result["title"], c.title) << result;
    // The preview must agree with the settlement in each case, or the screen would offer a tool
    // that is then refused.
    EXPECT_EQ(get_bool(preview, "available"), get_bool(result, "success")) << preview;
    if (!get_bool(result, "success")) {
      EXPECT_TRUE(settled["effects"].empty());
      continue;
    }
    const Value& e = settled["effects"];
    // The command names no plot, so the update has to come back under plot 1, the fresh farm's
    // selection, with the id as a text key.
    const Value& update = e["farm_change"]["plot_updates"]["1"];
    for (const auto& [k, v] : c.expected_plot.items()) EXPECT_EQ(update[k], v) << k;
    if (c.expected_inventory.is_null()) {
      EXPECT_FALSE(has(e, "inventory_change"));
    } else {
      EXPECT_EQ(e["inventory_change"], c.expected_inventory);
      // A watering's narration names the water it spent, first of its costs.
      if (std::string(c.tool) == "water") {
        // The expected change is negative and the narration shows the amount without a sign. A
        // change of -3 is looked up as "×3、".
        const int64_t spent = -as_int(c.expected_inventory.begin().value());
        EXPECT_NE(get_string(e["narration"], "body").find("×" + std::to_string(spent) + "、"),
                  std::string::npos)
            << e["narration"];
      }
    }
    // The phrase that introduces the costs belongs to the narration; the short result body must
    // not repeat it.
    EXPECT_NE(get_string(e["narration"], "body").find("这一手下去，"), std::string::npos);
    EXPECT_EQ(get_string(result, "body").find("这一手下去，"), std::string::npos);
  }
}

TEST(FarmSystemTest, InspectIsFreeOfTimeAndWateringTwiceCountsOneDay) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 5);
  plot(state, 1)["crop_id"] = "sweet_potato";
  plot(state, 1)["state"] = "normal";
  const Value look = run(farm, state, J(R"({"type": "farm.apply_tool", "tool_id": "inspect"})"));
  // Looking costs one energy but moves no time, and it still ticks off its task.
  EXPECT_FALSE(has(look["effects"], "time_change"));
  EXPECT_EQ(look["effects"]["resource_change"], J(R"({"energy": -1})"));
  EXPECT_EQ(look["effects"]["farm_change"]["task_updates"]["inspect"]["state"], "done");

  // Enough for two waterings at 3 each. Both are paid for, but they fall on the same day, so the
  // count of watered days rises once.
  state["inventory"]["dirty_water"] = 6;
  for (int i = 0; i < 2; ++i) {
    const Value water = run(farm, state, J(R"({"type": "farm.apply_tool", "tool_id": "water"})"));
    ASSERT_TRUE(get_bool(water["result"], "success"));
    EXPECT_EQ(water["effects"]["resource_change"]["energy"], -3);
    apply(farm, state, water);
  }
  EXPECT_EQ(plot(state, 1)["watered_day_count"], 1);
  EXPECT_EQ(state["inventory"]["dirty_water"], 0);

  // Manure learned and in store, strength short: the preview refuses as the settle does.
  Value tired = base_state(farm, 5);
  // Technique and manure are both there, which leaves strength as the one possible reason for
  // refusal.
  tired["inventory"]["manure"] = 2;
  tired["energy"] = 2;
  tired["tech_tree"]["completed_nodes"] = J(R"(["farmyard_manure"])");
  const Value preview = farm.preview(tired, J(R"({"type": "farm.apply_tool", "tool_id": "manure"})"));
  EXPECT_FALSE(get_bool(preview, "available"));
  EXPECT_EQ(preview["title"], "气力不够");
  const Value refused = run(farm, tired, J(R"({"type": "farm.apply_tool", "tool_id": "manure"})"));
  EXPECT_EQ(refused["result"]["title"], "气力不够");
  EXPECT_TRUE(refused["effects"].empty());
}

// --- Planting and harvest ----------------------------------------------------------

TEST(FarmSystemTest, YieldsFollowSoilWaterWeatherAndFertility) {
  const FarmSystem farm = make_farm();
  struct Row {
    const char* name;
    const char* weather;
    Value plot;
    int64_t expected;
  };
  // Not one of the shared crops: it gives no yield of its own, so the farm's fallback base
  // applies, and it asks for two watered days.
  const Value potato = J(R"({"id": "p", "required_watered_days": 2})");
  // The first row has good soil and water, the second neither. The third sits on the bound:
  // fertility of exactly 80 does not earn the extra factor, so the rich soil brings 4 and no more.
  const std::vector<Row> rows = {
      {"rich, watered, drought", "drought_heat",
       J(R"({"id": 1, "fertility_state": "rich", "fertility": 85, "water_state": "watered", "watered_day_count": 2})"),
       5},
      {"weak and dry", "unknown",
       J(R"({"id": 1, "fertility_state": "weak", "fertility": 20, "water_state": "dry", "watered_day_count": 1})"),
       1},
      {"exactly 80 gets no factor", "unknown",
       J(R"({"id": 1, "fertility_state": "rich", "fertility": 80, "water_state": "dry", "watered_day_count": 2})"),
       4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value state = base_state(farm, 5, row.weather);
    // The plot is passed in directly and is not looked up in the state, which here provides the
    // weather.
    EXPECT_EQ(farm.harvest_yield(state, row.plot, potato), row.expected);
  }
}

TEST(FarmSystemTest, TheFirstSweetPotatoHarvestIsTheStorysAndLaterOnesFollowTheFormula) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 9, "unknown");
  empty_all(state);
  plant(state, 1, "sweet_potato", 1, 60);
  plot(state, 1)["harvest_ready"] = true;
  plot(state, 1)["fertility"] = 70;
  // With both of these flags the story harvest pays 280. The first harvest in the hub test, made
  // without setting them, pays 200.
  state["story_flags"] = J(R"({"seedlings_saved_first": true, "family_watered_first": true})");
  const Value first = run(farm, state, J(R"({"type": "farm.harvest_plot"})"));
  const Value& e = first["effects"];
  EXPECT_EQ(first["result"]["title"], "二百八十斤红薯起垄");
  EXPECT_EQ(e["inventory_change"]["sweet_potato"], 280);
  EXPECT_EQ(e["inventory_change"]["crop_residue"], 1);
  EXPECT_EQ(e["acquisition_ledger_change"]["sweet_potato"]["farm"], 280);
  EXPECT_EQ(e["set_flag"], "first_sweet_potato_story_harvest_settled");
  // The ledger records 200 although 280 go into the store.
  EXPECT_EQ(e["storage_change"]["harvest_ledger"]["first_harvest"]["total_jin"], 200);
  EXPECT_EQ(e["storage_change"]["upgrade_capacity_bonus_delta"], 2);
  EXPECT_EQ(e["npc_change"]["vuz"], 3);
  EXPECT_EQ(e["farm_change"]["harvested_crop_counts"]["sweet_potato"], 1);
  // A harvest draws 15 from the soil, so 70 becomes 55.
  EXPECT_EQ(e["farm_change"]["plot_updates"]["1"]["fertility"], 55);
  EXPECT_EQ(e["time_change"]["shichen"], 2);

  // The second harvest of the same crop follows the formula.
  apply(farm, state, first);
  // The harvest asks for this flag through set_flag, which the apply helper does not write.
  // Without setting it here, the next harvest would count as the first again.
  state["story_flags"]["first_sweet_potato_story_harvest_settled"] = true;
  plant(state, 1, "sweet_potato", 9, 60);
  plot(state, 1)["harvest_ready"] = true;
  const Value second = run(farm, state, J(R"({"type": "farm.harvest_plot", "plot_id": 1})"));
  EXPECT_EQ(second["result"]["title"], "红薯起垄");
  EXPECT_EQ(second["effects"]["inventory_change"]["sweet_potato"], 3);  // the plain base yield
  EXPECT_FALSE(has(second["effects"], "set_flag"));
  // The count went to 1 when the first result was applied, and it goes on from there.
  EXPECT_EQ(second["effects"]["farm_change"]["harvested_crop_counts"]["sweet_potato"], 2);

  // Plot 2 was emptied at the start, so there is nothing ripe to take.
  const Value early = run(farm, state, J(R"({"type": "farm.harvest_plot", "plot_id": 2})"));
  EXPECT_EQ(early["result"]["title"], "还不到起垄");
  EXPECT_TRUE(early["effects"].empty());
}

// A harvest reads its yields off the farm as brought to form, whatever form
// the stored section is in: a holding stored without its plots still has its
// manager working every plot, so the harvest pays the bonus the yield rules give.
TEST(FarmSystemTest, AHarvestPaysTheYieldOfTheFarmInForm) {
  const FarmSystem farm = make_farm();
  struct Row {
    const char* name;
    const char* plot_ids;  // the first holding's, as stored (nullptr: as a new farm has them)
    int64_t expected;      // base 3, with the manager's 20 %
    bool manager_named;
  };
  // Quick yields 3, and the manager's 20 % makes that 3.6, which comes out as 4. An empty plot
  // list is repaired to cover the plots, so the bonus stays. The list [2] is valid as it stands
  // and leaves plot 1 without the manager.
  const std::vector<Row> rows = {
      {"in form", nullptr, 4, true},
      {"stored without its plots", "[]", 4, true},
      {"the plot in another holding", "[2]", 3, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value state = base_state(farm, 20, "unknown");
    empty_all(state);
    plant(state, 1, "quick", 10, 4);
    plot(state, 1)["harvest_ready"] = true;
    plot(state, 1)["fertility"] = 70;
    // With the story harvest marked as settled, the yield formula applies and not the fixed
    // amount.
    state["story_flags"] = J(R"({"first_sweet_potato_story_harvest_settled": true})");
    state["roster"] = J(R"({"owned_member_ids": ["zu"], "assignments": {"zu": "farm"}})");
    state["farm"]["holdings"][0]["manager_id"] = "zu";
    if (row.plot_ids != nullptr) state["farm"]["holdings"][0]["plot_ids"] = J(row.plot_ids);
    const Value harvested = run(farm, state, J(R"({"type": "farm.harvest_plot", "plot_id": 1})"));
    EXPECT_EQ(farm.harvest_yield(state, plot(state, 1), crops()["crops"][2]), row.expected);
    // Quick names no harvest item, so its harvest arrives under sweet_potato. The amount must
    // match what harvest_yield gives for the stored state just above.
    EXPECT_EQ(harvested["effects"]["inventory_change"]["sweet_potato"], row.expected);
    EXPECT_EQ(get_string(harvested["result"], "body").find("田产管事祖在岗帮衬") != std::string::npos,
              row.manager_named);
  }
}

TEST(FarmSystemTest, RotationAndRestoringCropsMoveFertility) {
  const FarmSystem farm = make_farm();
  struct Row {
    const char* name;
    const char* crop;
    int64_t fertility;
    int64_t count;
    int64_t expected;
  };
  // The usual cost is 15, so 70 becomes 55. A second crop of the same kind in a row costs 5 more
  // and gives 50. From 10 the result stops at 0 and does not go negative. "mender" takes 15 and
  // gives back 20, ending at 75.
  const std::vector<Row> rows = {{"plain", "quick", 70, 1, 55},
                                 {"same crop again", "quick", 70, 2, 50},
                                 {"worn to nothing", "quick", 10, 1, 0},
                                 {"restoring crop", "mender", 70, 1, 75}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value state = base_state(farm, 9, "unknown");
    // Keeps the story's first harvest out of the way, as in the yield test above.
    state["story_flags"]["first_sweet_potato_story_harvest_settled"] = true;
    plant(state, 1, row.crop, 1, 10);
    plot(state, 1)["harvest_ready"] = true;
    plot(state, 1)["fertility"] = row.fertility;
    plot(state, 1)["consecutive_crop_count"] = row.count;
    const Value settled = run(farm, state, J(R"({"type": "farm.harvest_plot"})"));
    EXPECT_EQ(settled["effects"]["farm_change"]["plot_updates"]["1"]["fertility"], row.expected);
  }
}

TEST(FarmSystemTest, PlantingNeedsAnOpenEmptyPlotAndASeed) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 4);
  state["inventory"]["quick_seed"] = 1;
  plot(state, 1)["crop_id"] = "";
  plot(state, 1)["state"] = "normal";
  // The plot remembers its last crop. Planting the same one raises the run from 1 to 2, the number
  // the harvest later charges for.
  plot(state, 1)["last_crop_id"] = "quick";
  plot(state, 1)["consecutive_crop_count"] = 1;
  const Value planted = run(farm, state, J(R"({"type": "farm.plant_crop", "crop_id": "quick"})"));
  ASSERT_TRUE(get_bool(planted["result"], "success")) << planted;
  const Value& update = planted["effects"]["farm_change"]["plot_updates"]["1"];
  EXPECT_EQ(update["planted_day"], 4);
  EXPECT_EQ(update["consecutive_crop_count"], 2);
  EXPECT_EQ(planted["effects"]["inventory_change"], J(R"({"quick_seed": -1})"));
  EXPECT_EQ(planted["effects"]["farm_change"]["planted_crop_counts"]["quick"], 1);

  struct Row {
    const char* name;
    const char* crop;
    const char* plot_state;
    bool crop_standing;
    const char* body;
  };
  // The four causes share one title and one sentence. What varies is the name at its end: the
  // crop's own name where the crop is known, and a plain word for seed where it is not.
  const std::vector<Row> rows = {
      {"unknown crop", "nothing", "normal", false, "这垄土还没理顺，或仓里没有能下地的种子。"},
      {"no seed", "bare", "normal", false, "这垄土还没理顺，或仓里没有能下地的光杆。"},
      {"unbroken strip", "quick", "locked_tillable", false, "这垄土还没理顺，或仓里没有能下地的快菜。"},
      {"ripe crop still standing", "quick", "harvestable", true, "这垄土还没理顺，或仓里没有能下地的快菜。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The planting above was not applied, so the one quick seed is still in store. The last two
    // rows therefore fail on the plot and not on the seed.
    Value s = state;
    plot(s, 1)["state"] = row.plot_state;
    if (row.crop_standing) {
      plot(s, 1)["crop_id"] = "quick";
      plot(s, 1)["harvest_ready"] = true;
    }
    const Value refused = run(farm, s, Value{{"type", "farm.plant_crop"}, {"crop_id", row.crop}});
    EXPECT_EQ(refused["result"]["title"], "暂不能下苗");
    EXPECT_EQ(refused["result"]["body"], row.body);
    EXPECT_TRUE(refused["effects"].empty());
  }
}

// --- Dew -------------------------------------------------------------------------------

TEST(FarmSystemTest, DewPushesByThirdsAndRefusesInOrder) {
  const FarmSystem farm = make_farm();
  // A state in which dew works: bottle in store, three drops, rain, and a crop planted today with
  // the given growth. Each refusal below breaks one of these conditions.
  auto dew_state = [&](const char* crop, int64_t growth_days, int64_t stage) {
    Value s = base_state(farm, 20, "relief_rain");
    s["xinhuo"] = J(R"({"activated": true, "dew_current": 3})");
    s["inventory"]["suihua_bottle"] = 1;
    plant(s, 1, crop, 20, growth_days);
    plot(s, 1)["growth_stage"] = stage;
    return s;
  };
  // A drop pushes the crop by a third of its growth time: 60 days give 20, so the third drop
  // reaches 60 and ripens it. The dew count is not lowered by the apply helper and stays at 3
  // through the loop.
  Value s = dew_state("sweet_potato", 60, 0);
  for (int drop = 1; drop <= 3; ++drop) {
    SCOPED_TRACE(drop);
    const Value settled = run(farm, s, J(R"({"type": "farm.use_suihua_dew"})"));
    ASSERT_TRUE(get_bool(settled["result"], "success")) << settled;
    EXPECT_EQ(settled["effects"]["xinhuo_change"]["dew_delta"], -1);
    EXPECT_EQ(get_bool(settled["result"], "matured"), drop == 3);
    apply(farm, s, settled);
    EXPECT_EQ(plot(s, 1)["growth_stage"], 20 * drop);
    if (drop == 3) {
      EXPECT_EQ(settled["result"]["title"], "岁华一滴，作物催熟");
      EXPECT_EQ(settled["effects"]["npc_change"]["village_attitude"], 1);
    }
  }
  // Thirds are cut down to whole days. For 4 days a drop gives 1, so three drops reach 3 and the
  // crop is still one day short.
  Value four = dew_state("quick", 4, 0);
  for (int drop = 0; drop < 3; ++drop)
    apply(farm, four, run(farm, four, J(R"({"type": "farm.use_suihua_dew"})")));
  EXPECT_EQ(plot(four, 1)["growth_stage"], 3);
  EXPECT_FALSE(get_bool(plot(four, 1), "harvest_ready"));
  // At 50 of 60 a push of 20 goes past the end, and that counts as ripe just as an exact hit does.
  const Value late = run(farm, dew_state("sweet_potato", 60, 50), J(R"({"type": "farm.use_suihua_dew"})"));
  EXPECT_TRUE(get_bool(late["result"], "matured"));

  struct Row {
    const char* name;
    Value plot;
    Value extra;
    const char* title;
    const char* body;
  };
  // Fields in extra replace whole top-level entries, so an empty inventory takes the bottle away.
  // Running out of drops has two bodies, chosen by whether the day-30 summary is completed. A null
  // body is not compared.
  const std::vector<Row> rows = {
      {"no bottle", J("{}"), J(R"({"inventory": {}})"), "岁华瓶尚未显现", nullptr},
      {"no drops, daily", J("{}"), J(R"({"xinhuo": {"activated": true, "dew_current": 0}})"), "岁华露已用尽",
       "每日清晨会凝聚一滴；也可通过激励广告补满至三滴。"},
      {"no drops, monthly", J("{}"), J(R"({"xinhuo": {"activated": true, "dew_current": 0},
             "story_flags": {"chapter1_day30_summary_completed": true}})"),
       "岁华露已用尽", "岁华一旬盈一瓶；也可通过激励广告补满。"},
      {"empty plot", J(R"({"crop_id": ""})"), J("{}"), "空地不能催生", nullptr},
      {"ripe", J(R"({"harvest_ready": true})"), J("{}"), "作物已经成熟", nullptr},
      {"paused", J(R"({"growth_delay_days": 1})"), J("{}"), "作物正在缓苗", nullptr},
      {"drought", J(R"({"consecutive_dry_days": 3})"), J(R"({"weather": "drought_dry"})"), "旱土还没润开",
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value st = dew_state("bare", 60, 0);
    for (const auto& [k, v] : row.plot.items()) plot(st, 1)[k] = v;
    for (const auto& [k, v] : row.extra.items()) st[k] = v;
    const Value settled = run(farm, st, J(R"({"type": "farm.use_suihua_dew", "plot_id": 1})"));
    EXPECT_EQ(settled["result"]["title"], row.title);
    if (row.body != nullptr) {
      EXPECT_EQ(settled["result"]["body"], row.body);
    }
    EXPECT_TRUE(settled["effects"].empty());
  }
}

// --- Rewarded labour ------------------------------------------------------------------

TEST(FarmSystemTest, RewardedLabourNeedsAConfirmedUnusedReceiptInMonthMode) {
  FarmSystem farm = make_farm();
  std::vector<std::string> confirmed = {"tx-1", "tx-2"};
  // Takes the place of the ad service's record: an id is confirmed if it is in this list. "forged"
  // is not, and must be refused.
  farm.set_reward_check([&confirmed](const std::string& id) {
    return std::find(confirmed.begin(), confirmed.end(), id) != confirmed.end();
  });
  Value state = base_state(farm, 40, "unknown");
  empty_all(state);
  plant(state, 1, "sweet_potato", 38, 60);
  plant(state, 2, "sweet_potato", 38, 60);
  plant(state, 3, "sweet_potato", 38, 60);
  // Three thirsty plots at 3 water each would need 9. With 7, two are watered and one unit is
  // left.
  state["inventory"]["dirty_water"] = 7;
  state["story_flags"]["chapter1_day30_summary_completed"] = true;

  struct Row {
    const char* name;
    const char* transaction;
    bool month;
    const char* title;
  };
  // Each row breaks one condition. The ad check cannot be the cause in the second, since "tx-1" is
  // confirmed.
  const std::vector<Row> rows = {{"spaces only", "   ", true, "奖励凭据缺失"},
                                 {"before month mode", "tx-1", false, "帮工尚未上门"},
                                 {"not recorded by the ad service", "forged", true, "广告凭据无效"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Value s = state;
    s["story_flags"]["chapter1_day30_summary_completed"] = row.month;
    const Value command = Value{{"type", "farm.rewarded_labor_round"}, {"transaction_id", row.transaction}};
    const Value settled = run(farm, s, command);
    EXPECT_EQ(settled["result"]["title"], row.title);
    EXPECT_TRUE(settled["effects"].empty());
    // The preview names the same refusal, word for word.
    const Value preview = farm.preview(s, command);
    EXPECT_FALSE(get_bool(preview, "available"));
    EXPECT_EQ(preview["title"], settled["result"]["title"]);
    EXPECT_EQ(preview["emphasis"], settled["result"]["emphasis"]);
  }
  Value early = state;
  early["story_flags"]["chapter1_day30_summary_completed"] = false;
  EXPECT_FALSE(get_bool(farm.build_snapshot(early)["labor_ad"], "available"));
  EXPECT_TRUE(get_bool(farm.build_snapshot(state)["labor_ad"], "available"));

  const Value hired =
      run(farm, state, J(R"({"type": "farm.rewarded_labor_round", "transaction_id": " tx-1 "})"));
  ASSERT_TRUE(get_bool(hired["result"], "success")) << hired;
  EXPECT_EQ(hired["result"]["watered"], 2);  // 7 water at 3 a plot
  EXPECT_EQ(hired["effects"]["inventory_change"], J(R"({"dirty_water": -6})"));
  EXPECT_EQ(hired["effects"]["farm_change"]["processed_reward_transactions"], J(R"(["tx-1"])"));
  // Hired on day 40, the hands stay through day 50. Both ends count, so the hint speaks of 11 days
  // now, of 1 on day 50, and they are gone on day 51.
  EXPECT_EQ(hired["effects"]["farm_change"]["labor_until_day"], 50);
  apply(farm, state, hired);
  EXPECT_EQ(farm.build_snapshot(state)["labor_ad"]["hint"], "帮工驻场中·还有11天");
  const Value twice =
      run(farm, state, J(R"({"type": "farm.rewarded_labor_round", "transaction_id": "tx-1"})"));
  // The hands are still staying here too, yet the used receipt is the reason given, so that check
  // comes first. "tx-2" is confirmed and unused, and is refused because of the stay itself.
  EXPECT_EQ(twice["result"]["title"], "奖励已经到账");
  const Value staying =
      run(farm, state, J(R"({"type": "farm.rewarded_labor_round", "transaction_id": "tx-2"})"));
  EXPECT_EQ(staying["result"]["title"], "帮工驻场中");

  // The next morning the hands water what is still thirsty, without the household's energy.
  state["inventory"]["dirty_water"] = 9;
  tick_to(farm, state, 41);
  EXPECT_EQ(state["farm"]["labor_last_work_day"], 41);
  EXPECT_EQ(plot(state, 3)["water_state"], "watered");
  state["calendar_clock"]["absolute_day"] = 50;
  EXPECT_EQ(farm.build_snapshot(state)["labor_ad"]["hint"], "帮工驻场中·还有1天");
  state["calendar_clock"]["absolute_day"] = 51;
  EXPECT_FALSE(get_bool(farm.build_snapshot(state)["labor_ad"], "stay_active"));
}

TEST(FarmSystemTest, LabourCompostsTheLeanestPlotAndKeepsTwentyReceipts) {
  FarmSystem farm = make_farm();
  Value state = base_state(farm, 40, "unknown");
  empty_all(state);
  plant(state, 1, "sweet_potato", 38, 60);
  plant(state, 2, "sweet_potato", 38, 60);
  plot(state, 1)["fertility"] = 70;
  plot(state, 2)["fertility"] = 60;
  // Water for one plot and manure for one dressing, so the round has to choose where they go.
  state["inventory"] = J(R"({"manure": 2, "dirty_water": 3})");
  state["tech_tree"]["completed_nodes"] = J(R"(["farmyard_manure"])");
  const Value round = farm.labor_round_effects(state);
  EXPECT_EQ(round["plot_updates"]["1"]["water_state"], "watered");
  // Plot 2 is the poorer at 60 against 70, so it gets the manure and gains 30.
  EXPECT_EQ(round["plot_updates"]["2"]["fertility"], 90);
  EXPECT_EQ(round["task_updates"]["manure"]["remaining_time"], "帮工代劳");
  plot(state, 1)["fertility"] = 80;
  plot(state, 2)["fertility"] = 85;
  // Plot ids start at 1, so 0 says that no plot is to be composted: 80 and 85 are both too good
  // for it.
  EXPECT_EQ(farm.labor_round_plan(state)["manure_plot_id"], 0);

  farm.set_reward_check([](const std::string&) { return true; });
  state["story_flags"]["chapter1_day30_summary_completed"] = true;
  // Twenty receipts are the most the farm keeps. The new one goes to the end and the oldest,
  // "old-1", falls out.
  Value receipts = Value::array();
  for (int i = 1; i <= 20; ++i) receipts.push_back("old-" + std::to_string(i));
  state["farm"]["processed_reward_transactions"] = receipts;
  const Value hired =
      run(farm, state, J(R"({"type": "farm.rewarded_labor_round", "transaction_id": "new"})"));
  const Value& kept = hired["effects"]["farm_change"]["processed_reward_transactions"];
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept[0], "old-2");
  EXPECT_EQ(kept[19], "new");
}

// --- Monthly plan -------------------------------------------------------------------------

TEST(FarmSystemTest, TheMonthlyPlanHarvestsWhatRipensAndMovesTheRest) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 60, "unknown");
  empty_all(state);
  // Due on day 40 + 60 = 100. A plan up to day 90 brings it to stage 50 with 10 days to go, and a
  // plan up to day 100 harvests it.
  plant(state, 1, "bare", 40, 60);
  const Value growing = farm.monthly_plan(state, 60, 90);
  EXPECT_EQ(growing["harvested_count"], 0);
  EXPECT_EQ(growing["farm_change"]["plot_updates"]["1"]["growth_stage"], 50);
  EXPECT_EQ(growing["farm_change"]["plot_updates"]["1"]["progress"], "藤叶还在找水（还需10日）");
  EXPECT_TRUE(growing["summary"].empty());

  // The plan is returned and not applied, so the plot is still the unripe one from the start.
  const Value ripe = farm.monthly_plan(state, 70, 100);
  EXPECT_EQ(ripe["harvested_count"], 1);
  // "bare" names no harvest item, and in the monthly plan its yield is stored under the crop's own
  // id.
  EXPECT_EQ(ripe["inventory_change"]["bare"], 3);
  EXPECT_EQ(ripe["farm_change"]["plot_updates"]["1"]["fertility"], 55);
  EXPECT_EQ(ripe["farm_change"]["plot_updates"]["1"]["fertility_state"], "tired");
  EXPECT_EQ(ripe["summary"], J(R"(["农田：1块地月内收垄"])"));

  plot(state, 1)["harvest_ready"] = true;
  plot(state, 1)["fertility"] = 82;
  plot(state, 1)["fertility_state"] = "rich";
  plot(state, 1)["water_state"] = "watered";
  // The second crop of the same kind in a row costs the soil 15 + 5, so 82 ends at 62, as in a
  // harvest by hand.
  plot(state, 1)["consecutive_crop_count"] = 2;
  const Value rich = farm.monthly_plan(state, 60, 90);
  EXPECT_EQ(rich["grain_gain"], 5);
  EXPECT_EQ(rich["farm_change"]["plot_updates"]["1"]["fertility"], 62);

  empty_all(state);
  // A farm without crops gives an empty plan, with no summary line about zero plots.
  const Value none = farm.monthly_plan(state, 60, 90);
  EXPECT_EQ(none["grain_gain"], 0);
  EXPECT_TRUE(none["farm_change"].empty());
  EXPECT_TRUE(none["summary"].empty());
}

// The batch normalises the farm once for its harvests; its answers must be the single previews'.
TEST(FarmSystemTest, BatchedPreviewsAnswerAsOneByOne) {
  const FarmSystem farm = make_farm();
  Value state = base_state(farm, 9);
  plot(state, 2)["harvest_ready"] = true;
  state["farm"]["selected_plot_id"] = 2;
  std::vector<Value> commands;
  // The ids cover zero, an unripe plot, the ripe one, unknown numbers and ids given as text.
  // Harvests alternate with selections, so the batch has to keep its answers in the order asked.
  for (const Value& id : J(R"([0, 1, 2, 3, 99, "2", "x"])")) {
    commands.push_back(Value{{"type", "farm.harvest_plot"}, {"plot_id", id}});
    commands.push_back(Value{{"type", "farm.select_plot"}, {"plot_id", id}});
  }
  // Without a plot id this falls to the selected plot 2, the ripe one.
  commands.push_back(J(R"({"type": "farm.harvest_plot"})"));
  commands.push_back(J(R"({"type": "farm.apply_tool", "tool_id": "inspect"})"));
  std::vector<const Value*> batch;
  // Pointers into the finished list: commands must not grow after this point.
  for (const Value& c : commands) batch.push_back(&c);
  const std::vector<Value> answers = farm.preview_each(state, batch);
  ASSERT_EQ(answers.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(canonical_json(answers[i]), canonical_json(farm.preview(state, commands[i]))) << commands[i];
  }
  // Two commands per id put the harvest of plot 2, the third id, at index 4. It makes sure that
  // the comparison covers an accepted harvest as well as refusals.
  EXPECT_TRUE(get_bool(answers[4], "available"));  // plot 2 is ripe
}

TEST(FarmSystemTest, UnknownTypesAreRefusedWithoutEffects) {
  const FarmSystem farm = make_farm();
  const Value state = base_state(farm, 2);
  // A type the farm does not handle still gets a well-formed answer when it is asked directly: a
  // blocked preview, and a settlement without success or effects.
  EXPECT_FALSE(farm.can_handle("farm.bogus"));
  const Value preview = farm.preview(state, J(R"({"type": "farm.bogus"})"));
  EXPECT_TRUE(get_bool(preview, "blocked"));
  const Value settled = run(farm, state, J(R"({"type": "farm.bogus"})"));
  EXPECT_FALSE(get_bool(settled["result"], "success"));
  EXPECT_TRUE(settled["effects"].empty());
}

}  // namespace
}  // namespace tv
