// The workshop page's view from a real game: before the workshop stands, once
// it stands and a batch is at the fire, and the rows the view words from the
// module's queue, craftsmen and shown recipe.

#include "ui/view_models/workshop/WorkshopViewModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/workshop/WorkshopSystem.h"

namespace tv {
namespace {

// Runs real game snapshots, some patched first, through WorkshopViewModel and compares the exact
// words and buttons that come out. Game owns a hub; snapshot() copies its workshop screen and
// view() turns a new copy into the page, so a view taken before a dispatch doesn't show that
// dispatch. States a new game doesn't offer are written into the copy's workshop_overview and
// passed to build_view directly. NOW is the clock handed to build_view, in seconds, and the
// temporary slots' expiry times are set relative to it. The last tests call the icon and duration
// helpers without a game.
constexpr int64_t NOW = 1'800'000'000;

// A new hub for each test keeps one test's building or crafting out of the next. The resource root
// and the name table are set outside the hub, so the constructor sets them before it makes the
// game.
struct Game {
  std::unique_ptr<GameDataCenter> hub;
  Game() {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  }
  // Raises the workshop to level 1 through the hub's own effects. The whole building_levels map is
  // read, changed in one entry and sent back, so the other buildings keep their levels.
  // ASSERT_TRUE needs a void function, and on failure it leaves this helper alone: the calling
  // test runs on.
  void build_workshop() {
    Value levels = get_dict(dict_ref(hub->state(), "manor"), "building_levels");
    levels["workshop"] = 1;
    ASSERT_TRUE(hub->apply_effects(Value{{"manor_change", Value{{"building_levels", levels}}}}));
  }
  // Returns a copy, so a test can erase or overwrite parts of it while the hub stays as it was.
  Value snapshot() const { return *hub->snapshot_for_screen("workshop"); }
  Value view() const { return WorkshopViewModel::build_view(snapshot(), NOW); }
};

// Returns a pointer into the view passed in, or nullptr when no button has that id. The view must
// outlive the pointer, and a pointer taken before the view is reassigned must be looked up again.
const Value* action(const Value& view, const std::string& id) {
  for (const Value& a : array_ref(view, "bottom_actions"))
    if (get_string(a, "id") == id) return &a;
  return nullptr;
}

// Keeps the buttons' order, so comparing the result checks both which buttons there are and how
// they are laid out.
std::vector<std::string> action_ids(const Value& view) {
  std::vector<std::string> ids;
  for (const Value& a : array_ref(view, "bottom_actions")) ids.push_back(get_string(a, "id"));
  return ids;
}

// Erasing the overview leaves the rest of the snapshot in place. The page must still come out with
// its fixed words and with empty chips, actions and recipe, not fail on the absent key.
TEST(WorkshopViewModelTest, WithoutAnOverviewTheViewIsTheEmptyOne) {
  Game g;
  Value snap = g.snapshot();
  snap.erase("workshop_overview");
  const Value view = WorkshopViewModel::build_view(snap, NOW);
  EXPECT_EQ(view["subtitle"], "器物有灵，巧手生财");
  EXPECT_EQ(view["level_text"], "匠棚待开");
  // The day line does not depend on the overview: day, hour and place are still worded without it.
  EXPECT_EQ(view["header"]["day_text"], "第1日 · 拂晓 · 匠作工坊");
  EXPECT_TRUE(view["header"]["chips"].empty());
  EXPECT_TRUE(view["bottom_actions"].empty());
  EXPECT_TRUE(view["selected_recipe"].empty());
  EXPECT_TRUE(view["quality_chips"].empty());
}

TEST(WorkshopViewModelTest, BeforeTheWorkshopStandsTheFirstStepIsToBuildIt) {
  Game g;
  const Value view = g.view();
  EXPECT_EQ(view["level_text"], "工坊尚未营建");
  EXPECT_EQ(view["subtitle"], "器物有灵，巧手生财 | 取材适器，以工养村");
  // Order counts in this comparison. Training and crafting stay on the page as disabled buttons
  // with a reason instead of being left out, and no rush is offered.
  EXPECT_EQ(action_ids(view),
            (std::vector<std::string>{"build_workshop", "train_craftsman", "craft", "open_soap_venture"}));
  const Value& build = *action(view, "build_workshop");
  // Building is not done on this page: the button leads to the village build page and passes the
  // workshop as the thing to focus there.
  EXPECT_EQ(build["target_route"], "village_build");
  EXPECT_EQ(build["params"]["focus_id"], "workshop");
  EXPECT_EQ((*action(view, "train_craftsman"))["type"], "disabled");
  EXPECT_EQ((*action(view, "train_craftsman"))["disabled_reason"], "需一级工坊、80文现银和至少2名劳工。");
  const Value& craft = *action(view, "craft");
  EXPECT_EQ(craft["type"], "disabled");
  EXPECT_EQ(craft["disabled_reason"], "先营建一级工坊，土灶和木案落成后才能开炉。");
  EXPECT_EQ(craft["cost"], "材料2项｜见需求栏");

  // Seven stock chips in the tray's order; the labour chip reads its pair.
  const Value& chips = view["header"]["chips"];
  // Fatal on purpose: the checks below index chips 2 and 4, which must exist.
  ASSERT_EQ(chips.size(), 7u);
  std::vector<std::string> titles;
  for (const Value& c : chips) titles.push_back(get_string(c, "title"));
  EXPECT_EQ(titles, (std::vector<std::string>{"木材", "废铁", "布料", "草药", "人力", "燃料", "石料"}));
  // Looks just for the slash, so the starting labour figures may change without breaking this
  // test. The cloth below is a plain number instead, and 2 of it already rates a warning.
  EXPECT_NE(get_string(chips[4], "value").find('/'), std::string::npos);
  EXPECT_EQ(chips[2]["value"], 2);
  EXPECT_EQ(chips[2]["status"], "warning");
  EXPECT_EQ(view["quality_chips"][0]["label"], "凡品");
  EXPECT_EQ(view["quality_chips"][3]["value"], 2);
}

// Follows one craft through the page. Before it the craft button is primary and there is no rush;
// after it the queue's first row is active, the rush is there and the craft button is shut for
// want of cloth.
TEST(WorkshopViewModelTest, ABatchAtTheFireOffersTheRushAndShortStockNamesWhatIsMissing) {
  Game g;
  g.build_workshop();
  Value view = g.view();
  EXPECT_EQ(view["level_text"], "工坊等级 1级");
  EXPECT_EQ((*action(view, "craft"))["type"], "primary");
  // Checked before the dispatch as well, so that the rush found later is known to come from the
  // batch.
  EXPECT_EQ(action(view, "rush"), nullptr);

  ASSERT_TRUE(
      get_bool(g.hub->dispatch(Value{{"type", "workshop.craft"}, {"recipe_id", "water_bag"}}), "success"));
  view = g.view();
  const Value& first = view["queue"][0];
  EXPECT_EQ(first["state"], "active");
  // The shown index counts from 1, while the queue is indexed from 0.
  EXPECT_EQ(first["index"], 1);
  // Nine shichen are 90 work minutes at ten minutes to the shichen, the same rate by which 45
  // minutes read as four and a half in the queue test.
  EXPECT_EQ(first["time_text"], "剩余 9时辰");
  EXPECT_EQ(first["efficiency_text"], "效率 90%") << "no craftsman at the furnace";
  const Value* rush = action(view, "rush");
  // Must stop the test on failure, since the pointer is dereferenced next.
  ASSERT_NE(rush, nullptr);
  EXPECT_TRUE(get_bool(*rush, "ad_rewarded"));
  EXPECT_EQ((*rush)["placement_kind"], "workshop_complete");
  // The cloth went into the batch: the same recipe again is short of it.
  const Value& craft = *action(view, "craft");
  EXPECT_EQ(craft["type"], "disabled");
  EXPECT_EQ(craft["disabled_reason"], "还缺布料，先补足再开炉。");
}

// Puts one slot of each kind into a single queue and builds the view once, so view row i belongs
// to table row i. Slots leave out fields on purpose, such as the craftsman of the queued one, to
// show the words used without them.
TEST(WorkshopViewModelTest, QueueRowsAreWordedBySlotState) {
  // name labels a failure and is not shown by the page; slot is the module's raw record, and the
  // rest is what the view must make of it.
  struct Row {
    const char* name;
    Value slot;
    const char* shown;
    const char* time_text;
    const char* efficiency_text;
    int64_t ad_minutes;
  };
  // 45 minutes read as 4 and a half shichen. Progress 0.257 reads as 25%, cut down and not rounded
  // to 26. An expiry 3600 seconds ahead gives 60 minutes, and one 90 seconds past gives 0, not a
  // negative count.
  const std::vector<Row> rows = {
      {"active with a craftsman",
       Value{{"state", "active"},
             {"name", "粗布水囊"},
             {"time_left", 45},
             {"craftsman_name", "周木匠"},
             {"efficiency", 115}},
       "粗布水囊", "剩余 4时辰半", "周木匠掌炉｜效率 115%", 0},
      {"queued", Value{{"state", "queued"}, {"name", "储物木箱"}, {"progress", 0.257}, {"efficiency", 90}},
       "储物木箱", "等炉火｜进度 25%", "等炉火｜90%", 0},
      {"idle temporary slot", Value{{"state", "idle"}, {"ad_slot", true}, {"ad_expires_at", NOW + 3600}},
       "临时工位", "广告工位｜剩余 60 分钟", "", 60},
      {"idle slot lapsed", Value{{"state", "idle"}, {"ad_slot", true}, {"ad_expires_at", NOW - 90}},
       "临时工位", "广告工位｜剩余 0 分钟", "", 0},
      {"locked temporary slot", Value{{"state", "locked"}, {"ad_slot", true}}, "临时工位",
       "看广告·加开1小时工位", "", 0},
      {"locked high-level slot", Value{{"state", "locked"}, {"unlock_level", 3}}, "3级工坊解锁",
       "3级工坊解锁", "", 0},
      {"done", Value{{"state", "done"}, {"name", "火炭"}}, "火炭", "刚落成", "已落成入仓", 0},
      {"plain idle", Value{{"state", "idle"}, {"name", "空闲中"}}, "空闲中", "空闲中", "", 0},
  };
  Game g;
  Value snap = g.snapshot();
  Value queue = Value::array();
  for (const Row& r : rows) queue.push_back(r.slot);
  // Replaces the module's own queue. The workshop isn't built in this game, so the rows are worded
  // from the slots themselves.
  snap["workshop_overview"]["queue"] = queue;
  const Value view = WorkshopViewModel::build_view(snap, NOW);
  // No slot may be dropped, whether done, locked or idle. It also keeps the loop below within the
  // view's rows.
  ASSERT_EQ(view["queue"].size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Value& q = view["queue"][i];
    EXPECT_EQ(q["name"], rows[i].shown) << rows[i].name;
    EXPECT_EQ(q["time_text"], rows[i].time_text) << rows[i].name;
    EXPECT_EQ(q["efficiency_text"], rows[i].efficiency_text) << rows[i].name;
    EXPECT_EQ(q["ad_minutes_left"], rows[i].ad_minutes) << rows[i].name;
    // None of the slots names an icon, so the view has to supply one for each.
    EXPECT_FALSE(get_string(q, "icon").empty()) << rows[i].name;
  }
}

TEST(WorkshopViewModelTest, TheShownRecipeWordsItsSavingsAndKeepsAnUnchangedTime) {
  Game g;
  g.build_workshop();
  Value snap = g.snapshot();
  // A reference into snap, so the edits below reach build_view without being written back.
  Value& recipe = snap["workshop_overview"]["selected_recipe"];
  // Copied as a string before the recipe is edited. The first check then shows that the module's
  // time text passes through unchanged while nothing is saved.
  const std::string module_time = get_string(recipe, "time_text");
  EXPECT_EQ(WorkshopViewModel::build_view(snap, NOW)["selected_recipe"]["time_text"], module_time);

  // 90 down to 45 minutes saves 45, which the craftsman's 15 and the thermometer's 30 make up in
  // full. At ten minutes to the shichen they read as 1 and a half and 3. The drill's 30 is in the
  // recipe too, yet the expected text does not name it.
  recipe["base_time_minutes"] = 90;
  recipe["actual_time_minutes"] = 45;
  recipe["craftsman_time_saved"] = 15;
  recipe["thermometer_time_saved"] = 30;
  recipe["drill_time_saved"] = 30;
  recipe["fireseed_effect_text"] = "温度计稳住火候";
  // Base 3 with 1 saved must read as actual 2.
  recipe["materials"][0]["base_required"] = 3;
  recipe["materials"][0]["saved"] = 1;
  const Value shown = WorkshopViewModel::build_view(snap, NOW)["selected_recipe"];
  EXPECT_EQ(shown["time_text"], "基础9时辰 → 实际4时辰半（工匠省1时辰半、温度计省3时辰）");
  // The fireseed effect goes on a line of its own after the recipe's description, behind a fixed
  // label.
  EXPECT_EQ(shown["description"], "粗布封边，出门能多带一口救命水。\n火种强化：温度计稳住火候");
  EXPECT_EQ(shown["materials"][0]["name"], "布料｜基础3 → 实际2（节省1）");
  // The base rate is given in brackets even when it equals the actual one.
  EXPECT_EQ(shown["success_text"], "90%（基础 90%）");

  // Without a shown recipe the craft waits with no reason of its own.
  snap["workshop_overview"]["selected_recipe"] = Value::object();
  // The workshop stands here and no recipe names a material to be short of, so neither of the
  // usual reasons applies. The button stays, disabled, with an empty reason.
  const Value bare = WorkshopViewModel::build_view(snap, NOW);
  EXPECT_EQ((*action(bare, "craft"))["type"], "disabled");
  EXPECT_EQ((*action(bare, "craft"))["disabled_reason"], "");
}

// The stored selection is shown only while its requirements hold; a locked one
// gives way to the first recipe that can be made, and the craft button takes
// that one. The locked recipe's row keeps its reason for its card.
TEST(WorkshopViewModelTest, ALockedSelectionGivesWayToTheFirstRecipeThatCanBeMade) {
  Game g;
  g.build_workshop();
  // Copied out, because the view it comes from is a temporary that ends with this statement.
  const Value rows = g.view()["recipes"];
  // The two open recipes are read from the page's own order instead of being written in, so the
  // test survives a reordered recipe list.
  std::string first_open, second_open;
  for (const Value& r : rows) {
    // Whatever is not locked counts as open here, a recipe short of materials included.
    if (get_string(r, "status") == "locked") continue;
    (first_open.empty() ? first_open : second_open) = get_string(r, "id");
    // Without this stop a third open recipe would overwrite the second.
    if (!second_open.empty()) break;
  }
  // Two are needed: if the stored recipe were also the first open one, the first case could not
  // tell a kept selection from the fallback.
  ASSERT_FALSE(second_open.empty());
  struct Case {
    const char* name;
    std::string stored, shown;
  };
  // The cases share one hub, so their order matters. The second stores charcoal; the refused id of
  // the third leaves charcoal stored, and the page again falls back to the first open recipe.
  // Straight after the first case it would show the second open one.
  const Case cases[] = {
      {"an open recipe stays", second_open, second_open},
      {"a recipe waiting on research", "charcoal", first_open},
      {"an unknown id is refused and changes nothing", "no_such_recipe", first_open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.hub->dispatch(Value{{"type", "workshop.select_recipe"}, {"recipe_id", c.stored}});
    const Value view = g.view();
    EXPECT_EQ(view["selected_recipe"]["id"], c.shown);
    // The button must craft the recipe on show, not the stored one.
    EXPECT_EQ((*action(view, "craft"))["command"]["recipe_id"], c.shown);
  }
  const Value view = g.view();
  for (const Value& r : view["recipes"]) {
    if (get_string(r, "id") != "charcoal") continue;
    EXPECT_EQ(r["status"], "locked");
    EXPECT_FALSE(get_string(r, "status_text").empty());
  }
}

// A hired craftsman's words depend on assigned_craftsman_id: zhou matches it and is in charge, li
// is hired as well and reads as standing by.
TEST(WorkshopViewModelTest, CraftsmenRowsMarkWhoIsInCharge) {
  Game g;
  Value snap = g.snapshot();
  snap["workshop_overview"]["assigned_craftsman_id"] = "zhou";
  // The efficiency of 15 comes out as +15%. The last row has nothing but an id, to show what the
  // view assumes for a bare record.
  snap["workshop_overview"]["craftsmen"] = Value::array(
      {Value{{"id", "zhou"}, {"name", "周木匠"}, {"skill", 3}, {"efficiency", 15}, {"state", "hired"}},
       Value{{"id", "li"}, {"name", "李铁匠"}, {"skill", 2}, {"efficiency", 10}, {"state", "hired"}},
       Value{{"id", "lu"}, {"name", "鲁石匠"}, {"state", "locked"}, {"unlock_level", 3}},
       Value{{"id", "x"}}});
  const Value view = WorkshopViewModel::build_view(snap, NOW);
  const Value& rows = view["craftsmen"];
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]["state"], "主事");
  EXPECT_EQ(rows[0]["info"], "主事炉前");
  EXPECT_EQ(rows[0]["efficiency_text"], "效率 +15%");
  EXPECT_EQ(rows[0]["command"]["craftsman_id"], "zhou");
  EXPECT_EQ(rows[1]["state"], "待命");
  EXPECT_EQ(rows[1]["skill_text"], "匠艺 2");
  // A locked craftsman's own name is held back, and his empty command leaves the row nothing to
  // send.
  EXPECT_EQ(rows[2]["name"], "未解锁");
  EXPECT_EQ(rows[2]["info"], "3级工坊解锁");
  EXPECT_TRUE(rows[2]["command"].empty());
  EXPECT_EQ(rows[3]["info"], "4级工坊解锁") << "a row without a state counts as locked";
  // An unlocked craftsman takes the training action away.
  EXPECT_EQ(action(view, "train_craftsman"), nullptr);
}

// A known material id gives its own picture; an id without one gives the shared recipe fallback,
// so the path is not left empty.
TEST(WorkshopViewModelTest, MaterialIconsFallBackToTheRecipeSlot) {
  EXPECT_EQ(WorkshopViewModel::material_icon_path("wood_bundle"),
            "assets/images/transparent/34_workshop_v3/icons/res_wood.png");
  EXPECT_EQ(WorkshopViewModel::material_icon_path("tallow"), WorkshopViewModel::RECIPE_ICON_FALLBACK);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The expected words come from the module's own formatter. What is tested is which minutes
// duration_of picks and when it adds a tooltip, not how a shichen is spelled.
TEST(WorkshopViewModelTest, TheShownDurationAndItsSavingAreWordedByTheView) {
  const Value view{{"work_minutes_per_shichen", 10}};
  const std::string nine = WorkshopSystem::format_work_duration(90, 10);
  const std::string six = WorkshopSystem::format_work_duration(60, 10);
  // Actual 60 against base 90 shows six shichen with a tooltip from nine to six. With no base, or
  // with a base of 60 below the actual 90, the tooltip stays empty.
  struct Case {
    Value recipe;
    std::string text, tooltip;
  } cases[] = {
      {Value{{"actual_time_minutes", 90}}, nine, ""},
      {Value{{"actual_time_minutes", 60}, {"base_time_minutes", 90}}, six,
       "基础 " + nine + "，工匠加成后 " + six},
      {Value{{"actual_time_minutes", 90}, {"base_time_minutes", 60}}, nine, ""},  // no saving shown backwards
  };
  for (const Case& c : cases) {
    const Value d = WorkshopViewModel::duration_of(c.recipe, view);
    EXPECT_EQ(d["text"], c.text) << c.recipe;
    EXPECT_EQ(d["tooltip"], c.tooltip) << c.recipe;
  }
  // Without the view's minutes a shichen holds the module's default.
  EXPECT_EQ(WorkshopViewModel::duration_of(Value{{"actual_time_minutes", 90}}, Value::object())["text"],
            WorkshopSystem::format_work_duration(90, WorkshopSystem::DEFAULT_WORK_MINUTES_PER_SHICHEN));
}

}  // namespace
}  // namespace tv
