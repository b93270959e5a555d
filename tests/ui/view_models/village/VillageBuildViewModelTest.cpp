// The construction page's view from real chapter-1 snapshots: the house on a
// new game (materials short, real sources), the same house with its
// materials stocked under each method, the house under way after a
// dispatched upgrade; plus the clock rows of the construction status and the
// count reading that compact stocks depend on.

#include "ui/view_models/village/VillageBuildViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

using VM = VillageBuildViewModel;

// Feeds the construction page with snapshots of a new chapter-1 game and reads the workbench, the
// queue slots and the selected building from the result. Some tests change the game through
// effects and commands and then take a new snapshot; others edit the snapshot itself to reach
// cases a new game doesn't offer. Two helpers of the view model, construction_status and count_of,
// are also called directly with tables of values. Costs are looked up by their shown label, so
// those lookups depend on the relabelling that the view does.
std::unique_ptr<GameDataCenter> new_hub() {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  return GameDataCenter::new_chapter1();
}

// Takes the snapshot by value, so the caller's stays as it was and can be used for the next
// method. The whole manor_ui object is replaced, and any other page choice in it is dropped.
Value with_method(Value snapshot, const char* method) {
  snapshot["manor_ui"] = Value{{"selected_method_id", method}};
  return snapshot;
}

// Gives a reference into the view, which must therefore outlive it. A label that is not found
// gives a shared null value, so a test can check is_object() before it reads the row.
const Value& cost(const Value& view, const char* label) {
  for (const Value& c : view["workbench"]["costs"])
    if (c["label"] == label) return c;
  static const Value none;
  return none;
}

// Returns void because ASSERT_TRUE needs that. A failure here leaves this helper only; the calling
// test is marked as failed but runs on.
void stock_house_materials(GameDataCenter& hub) {
  ASSERT_TRUE(hub.apply_effects(
      Value{{"inventory_change", {{"wood_bundle", 20}, {"stone_chunk", 20}, {"clay_lump", 20}}}}));
}

// A missing manor_overview and an empty one must give the same placeholder. The header is compared
// as a whole, so an extra key, such as the subtitle of the full view, would fail.
TEST(VillageBuildViewModelTest, WithoutManorTheViewIsThePlaceholder) {
  for (const Value& snapshot : {Value::object(), Value{{"manor_overview", Value::object()}}}) {
    const Value view = VM::build_view(snapshot);
    EXPECT_EQ(view["header"], (Value{{"title", "沈家 · 营建"}, {"day_text", ""}, {"weather_text", ""}}));
    EXPECT_EQ(view["objective"]["title"], "今日要务：择定工事，整备木石人手");
    EXPECT_FALSE(view["workbench"].contains("primary_mode"));
    EXPECT_EQ(view["workbench"].size(), 5u);
    EXPECT_TRUE(view["selected_building"].empty());
  }
}

// A new game can't pay for the house, yet the primary action still carries the upgrade command;
// primary_mode is what tells the page that materials are short.
TEST(VillageBuildViewModelTest, ANewGamesHouseLacksMaterialsAndPointsToRealSources) {
  auto hub = new_hub();
  const Value view = VM::build_view(*hub->snapshot());
  const Value& wb = view["workbench"];
  EXPECT_EQ(wb["selected"]["id"], "house");
  EXPECT_EQ(wb["primary_mode"], "missing_material");
  EXPECT_EQ(wb["primary_action"]["command"]["type"], "manor.upgrade");
  EXPECT_EQ(view["header"]["subtitle"], "筑屋修垒，百业渐兴");

  // The wood row is relabelled and lists the read model's own sources, gathering first.
  const Value& wood = cost(view, "木材");
  // Checked first, since a missing label gives null and the reads below would then mean nothing.
  ASSERT_TRUE(wood.is_object());
  EXPECT_FALSE(wood["enough"].get<bool>());
  EXPECT_FALSE(wood["is_condition"].get<bool>());
  ASSERT_FALSE(wood["sources"].empty());
  const Value& gather = wood["sources"][0];
  EXPECT_EQ(gather["route"], "village_home");
  EXPECT_EQ(gather["button"], "前往");
  // The params take the player straight to the gathering spot with its panel open, not just to the
  // village page.
  EXPECT_EQ(gather["params"], (Value{{"focus_id", "dry_brush_wood"}, {"open_local_gathering", true}}));
  EXPECT_THAT(get_string(gather, "description"), ::testing::HasSubstr("耗时1时辰"));
  // Every cost carries its name for the material popup, a Chinese one, never an id.
  for (const Value& c : wb["costs"]) {
    // An underscore would mean that a raw item id had slipped through in place of a name.
    const std::string name = get_string(c, "name");
    EXPECT_TRUE(contains_cjk(name)) << c.dump();
    EXPECT_EQ(name.find('_'), std::string::npos) << name;
  }

  // Labour is a condition with the one roster fallback; it is covered on a new game.
  const Value& labor = cost(view, "劳力");
  EXPECT_TRUE(labor["is_condition"].get<bool>());
  EXPECT_TRUE(labor["enough"].get<bool>());
  EXPECT_EQ(labor["sources"][0]["route"], "role_book");
  // Materials that are short don't count here: the wood above is lacking, yet the list of missing
  // conditions is empty because labour is covered.
  EXPECT_EQ(wb["missing_conditions"].size(), 0u);

  // An idle queue gives two named idle slots.
  EXPECT_EQ(wb["busy_count"], 0);
  EXPECT_EQ(wb["slot_count"], 2);
  // Slot names count from 1 while the array counts from 0.
  EXPECT_EQ(wb["slots"][1]["name"], "施工队列 2");
  EXPECT_FALSE(wb["slots"][1]["busy"].get<bool>());
}

// With the materials stocked, labour alone decides the mode. A shortfall in it gives "condition",
// not "missing_material", because labour is a condition and not a store item.
TEST(VillageBuildViewModelTest, TheChosenMethodSetsLabourNeedDaysAndMode) {
  auto hub = new_hub();
  stock_house_materials(*hub);
  // Taken after the stocking, so that the materials are in it. The edits below stay in this value
  // and do not reach the hub.
  Value snapshot = *hub->snapshot();
  // Labour between the normal and the rush cost: only the rush falls short.
  const Value methods = snapshot["manor_overview"]["selected_building"]["methods"];
  // Read from the game's data, so the rows follow a change of balance. The assertion below guards
  // the premise that rush costs more labour than normal.
  const int64_t normal = get_int(methods[0], "labor_cost"), rush = get_int(methods[1], "labor_cost");
  ASSERT_LT(normal, rush);
  for (Value& c : snapshot["manor_overview"]["selected_building"]["costs"])
    if (c["item_id"] == "labor") c["stock"] = std::to_string(normal + 1);

  struct Row {
    const char* method;
    int64_t need, days;
    const char* mode;
    size_t missing_conditions;
  };
  const Row rows[] = {
      {"normal", normal, get_int(methods[0], "days_required"), "ready", 0},
      {"rush", rush, get_int(methods[1], "days_required"), "condition", 1},
      {"no_such_method", normal, get_int(methods[0], "days_required"), "ready",
       0},  // falls back to the first
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.method);
    const Value view = VM::build_view(with_method(snapshot, r.method));
    EXPECT_EQ(cost(view, "劳力")["need"], std::to_string(r.need));
    EXPECT_EQ(view["workbench"]["primary_mode"], r.mode);
    EXPECT_EQ(view["workbench"]["missing_conditions"].size(), r.missing_conditions);
    EXPECT_EQ(view["workbench"]["selected"]["duration_days"], r.days);
  }
}

// Runs a real upgrade. The snapshot is taken after the dispatch, and the same work must show up in
// the building's status, in the busy count, in the first queue slot and in the day's objective.
TEST(VillageBuildViewModelTest, AnUpgradeUnderWayShowsItsStatusAndTheWaitingAcceptance) {
  auto hub = new_hub();
  stock_house_materials(*hub);
  const Value started = hub->dispatch(Value{{"type", "manor.upgrade"}, {"building_id", "house"}});
  ASSERT_TRUE(get_bool(started, "success")) << started.dump();
  const Value view = VM::build_view(*hub->snapshot());
  const Value& status = view["selected_building"]["construction_status"];
  EXPECT_TRUE(status["is_constructing"].get<bool>());
  EXPECT_FALSE(status["is_ready"].get<bool>());
  EXPECT_EQ(status["status_text"], "施工中");
  EXPECT_TRUE(view["selected_building"]["is_constructing"].get<bool>());
  EXPECT_EQ(view["workbench"]["busy_count"], 1);
  EXPECT_TRUE(view["workbench"]["slots"][0]["busy"].get<bool>());
  EXPECT_EQ(view["workbench"]["slots"][0]["building_id"], "house");
  EXPECT_EQ(view["workbench"]["primary_mode"], "waiting");
  EXPECT_THAT(get_string(view["objective"], "title"), ::testing::StartsWith("今日要务：推进"));
}

// A day has 12 shichen, so two days are 24. On day 6 at shichen 6, 12 + 6 = 18 have passed: 18/24
// = 0.75 with 6 left. On day 6 at 11 it is 23/24, about 0.958, which is held at 0.95 until the
// work is really done.
TEST(VillageBuildViewModelTest, ConstructionStatusFollowsTheClock) {
  struct Row {
    const char* name;
    Value item;
    int64_t day, shichen;
    double progress;
    int64_t percent, remaining;
    const char* status;
  };
  const Value base{{"started_day", 5}, {"days_required", 2}, {"from_level", 1}, {"to_level", 2}};
  // A stored progress overrides the clock's for the bar, but not for the time left: on day 5 at
  // shichen 6 the clock alone would say 6/24 = 0.25, the row says 0.5, and 24 - 6 = 18 shichen
  // remain.
  Value stored = base;
  stored["progress"] = 0.5;
  // Zero days would leave nothing to divide by; such work is complete at the moment it starts.
  Value instant{{"started_day", 5}, {"days_required", 0}, {"ready", true}};
  const Row rows[] = {
      {"three quarters", base, 6, 6, 0.75, 75, 6, "施工中"},
      {"held below done", base, 6, 11, 0.95, 95, 1, "施工中"},
      {"ready on the day", base, 7, 0, 1.0, 100, 0, "待验收"},
      {"stored progress wins", stored, 5, 6, 0.5, 50, 18, "施工中"},
      {"a rush done at once", instant, 5, 0, 1.0, 100, 0, "待验收"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Value s = VM::construction_status(r.item, r.day, r.shichen);
    // Progress is a floating-point value, so it is compared within a small tolerance, while the
    // percent and the shichen are whole numbers.
    EXPECT_NEAR(get_float(s, "progress"), r.progress, 1e-9);
    EXPECT_EQ(s["progress_percent"], r.percent);
    EXPECT_EQ(s["remaining_shichen"], r.remaining);
    EXPECT_EQ(s["status_text"], r.status);
  }
  // An empty item means no construction: just the two flags, with no progress or status text.
  EXPECT_EQ(VM::construction_status(Value::object(), 1, 0),
            (Value{{"is_constructing", false}, {"is_ready", false}}));
}

// The reading turns 万 into ten thousands, so "1.2万" is 1.2 × 10000 = 12000. Fractions of plain
// numbers are cut, 3.9 to 3, and text without a number, empty text and null all read as 0.
TEST(VillageBuildViewModelTest, CompactStocksAreComparedAsTheirNumbers) {
  const struct {
    Value v;
    int64_t n;
  } counts[] = {{"6", 6}, {"1.2万", 12000}, {"3.5万", 35000}, {7, 7},
                {3.9, 3}, {"", 0},          {"许多", 0},      {Value(), 0}};
  for (const auto& c : counts) EXPECT_EQ(VM::count_of(c.v), c.n) << c.v.dump();

  // 12345 in store shows as "1.2万"; a need of 12100 is covered by the count the manor carries.
  auto hub = new_hub();
  Value snapshot = *hub->snapshot();
  Value& costs = snapshot["manor_overview"]["selected_building"]["costs"];
  // Both rows come in marked as danger, so a positive result must be worked out by the view. For
  // wood the carried count decides: 12345 covers 12100, while the text alone would read as 12000
  // and fall short. Stone has no count, so "1.0万" is read as 10000 against 4.
  costs = Value::array(
      {Value{{"item_id", "wood_bundle"},
             {"label", "柴草木料"},
             {"need", "12100"},
             {"stock", "1.2万"},
             {"stock_count", 12345},
             {"status", "danger"}},
       Value{{"item_id", "stone_chunk"}, {"need", "4"}, {"stock", "1.0万"}, {"status", "danger"}}});
  const Value view = VM::build_view(snapshot);
  EXPECT_TRUE(cost(view, "木材")["enough"].get<bool>());
  EXPECT_EQ(cost(view, "木材")["status"], "positive");
  EXPECT_TRUE(cost(view, "石料")["enough"].get<bool>());  // no count carried: the text's full value
}

// Checks the game's side of the same rule: the manor's cost row must supply both the short text
// and the exact count.
TEST(VillageBuildViewModelTest, TheManorCarriesTheStockCountBesideItsText) {
  auto hub = new_hub();
  // Looks the row up in a new snapshot on each call. The lambda returns by value, so the row does
  // not depend on that snapshot living on.
  auto wood = [&] {
    for (const Value& c : (*hub->snapshot())["manor_overview"]["selected_building"]["costs"])
      if (c["item_id"] == "wood_bundle") return c;
    return Value();
  };
  // The default of -1 tells a missing count from a real stock of 0, and the next assertion stops
  // the test on it.
  const int64_t before = get_int(wood(), "stock_count", -1);
  ASSERT_GE(before, 0);
  // The effect is a change, not a new total, so the stock at hand is subtracted to land on exactly
  // 12345.
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", {{"wood_bundle", 12345 - before}}}}));
  const Value after = wood();
  if (after.is_object()) {
    EXPECT_EQ(after["stock"], "1.2万");
    EXPECT_EQ(after["stock_count"], 12345);
    return;
  }
  // Reached only when the wood row is gone after the stocking; the test then fails and does not
  // pass silently.
  ADD_FAILURE() << "no wood row";
}

// Ids without a picture of their own borrow one from a related building, as the barracks do from
// the worker shed. An empty plot and an empty id both show the unbuilt picture.
TEST(VillageBuildViewModelTest, BuildingArtMapsKinsAndUnknownIds) {
  EXPECT_EQ(VM::building_art("barracks"), std::string(VM::ART_DIR) + "buildings/worker_shed.png");
  EXPECT_EQ(VM::building_art("observatory"), std::string(VM::ART_DIR) + "buildings/watchtower.png");
  EXPECT_EQ(VM::building_art("empty_1"), std::string(VM::ART_DIR) + "buildings/unbuilt.png");
  EXPECT_EQ(VM::building_art(""), std::string(VM::ART_DIR) + "buildings/unbuilt.png");
}

}  // namespace
}  // namespace tv
