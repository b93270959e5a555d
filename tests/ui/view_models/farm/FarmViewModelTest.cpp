// The farm field's view from real light farm snapshots: a new game's unbroken
// strips, a stocked game tilled, sown, watered and ripened through the
// command road, the route focus on the tool bar, and the wording rules of the
// header, the plots and the bottle.

#include "ui/view_models/farm/FarmViewModel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../ViewModelGames.h"
#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"

namespace tv {
namespace {

// The qualified call is needed: an unqualified stocked_game in here would find this function,
// which takes no arguments.
std::unique_ptr<GameDataCenter> stocked_game() { return ui::test::stocked_game(Value{{"tomato_seed", 2}}); }

// Takes a fresh snapshot on each call, so a view fetched before a command keeps showing the field
// as it was. Fetch it again after a dispatch.
Value view_of(GameDataCenter& hub, const std::string& focus = "") {
  return FarmViewModel::build_view(*hub.snapshot_for_screen("farm"), focus);
}

// Sends a command that the test needs to succeed. A refusal is recorded with the command and its
// result, but the test goes on, so later checks may fail as a consequence.
Value ok(GameDataCenter& hub, Value command) {
  Value result = hub.dispatch(command);
  EXPECT_TRUE(get_bool(result, "success")) << command << " -> " << result;
  return result;
}

// The reference points into the view passed in, so that view must outlive it. A temporary view is
// fine as long as the plot is read within the same statement. An id that is not there gives an
// empty object, which is static so that the reference stays valid after the return.
const Value& plot(const Value& view, int64_t id) {
  for (const Value& p : view["plots"]) {
    if (get_int(p, "id") == id) return p;
  }
  static const Value none = Value::object();
  return none;
}

TEST(FarmViewModelTest, ANewGameShowsSixUnbrokenStripsAndAHiddenBottle) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  const Value view = FarmViewModel::build_view(*hub->snapshot_for_screen("farm"));
  ASSERT_EQ(view["plots"].size(), 6u);
  EXPECT_EQ(view["selected_plot_id"], 1);
  for (const Value& p : view["plots"]) {
    SCOPED_TRACE(p["id"].dump());
    EXPECT_EQ(p["title"], fmt("%d  待开垦", get_int(p, "id")));
    EXPECT_EQ(p["subtitle"], "摸摸土势");
    EXPECT_EQ(p["progress_value_text"], "地块 0/1");
    EXPECT_FALSE(get_bool(p, "is_tilled"));
    EXPECT_TRUE(get_bool(p, "selectable"));
    EXPECT_TRUE(get_bool(p, "tillable"));
    EXPECT_EQ(get_bool(p, "selected"), get_int(p, "id") == 1);
  }
  // The farm-pack art takes the place of the module's icons for three tools.
  const std::map<std::string, std::string> art = {{"till", FarmViewModel::TILL_TOOL_ART},
                                                  {"water", FarmViewModel::WATER_TOOL_ART},
                                                  {"ash", FarmViewModel::ASH_TOOL_ART}};
  // Counts the matches, because a tool missing from the bar would otherwise skip its check
  // unnoticed.
  int replaced = 0;
  for (const Value& t : view["tools"]) {
    const auto found = art.find(get_string(t, "id"));
    if (found == art.end()) continue;
    EXPECT_EQ(t["icon"], found->second);
    ++replaced;
  }
  EXPECT_EQ(replaced, 3) << view["tools"];
  // A hidden bottle is still filled in: its status text and its command for the selected plot are
  // there, and can_accelerate is false.
  EXPECT_FALSE(get_bool(view["suihua"], "visible"));
  EXPECT_EQ(view["suihua"]["status"], "薪火系统降临后显现");
  EXPECT_FALSE(get_bool(view["suihua"], "can_accelerate"));
  EXPECT_EQ(view["suihua"]["command"], (Value{{"type", "farm.use_suihua_dew"}, {"plot_id", 1}}));
  EXPECT_FALSE(get_bool(view["labor_ad"], "ads_enabled")) << "the ad policy is off in the packaged demo";
  // The header: the date, the day's weather and the four chips in order.
  const Value& top = view["top"];
  EXPECT_TRUE(get_bool(top, "show_header"));
  EXPECT_NE(get_string(top, "day_text").find(" · "), std::string::npos) << top["day_text"];
  ASSERT_EQ(top["chips"].size(), 4u);
  EXPECT_EQ(top["chips"][0]["title"], "余粮");
  EXPECT_EQ(top["chips"][2]["value"], "黄土浑水0份");
  EXPECT_EQ(top["chips"][2]["sub"], "水压+2｜田垄缺水发白");
  EXPECT_EQ(top["chips"][3]["value"], "名望0｜冷");
  // Nothing shown is an internal id.
  std::vector<std::string> texts;
  // Gathers the texts of the whole view, so a new field with a raw id in it is caught here without
  // a check of its own.
  games::collect_texts(view, texts);
  for (const std::string& t : texts) EXPECT_FALSE(games::holds_id(t)) << t;
}

TEST(FarmViewModelTest, APlotFollowsTillingSowingWateringAndRipening) {
  auto hub = stocked_game();
  // The farm commands here name no plot and act on the selected one, which in this game is plot 1.
  ok(*hub, Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}});
  Value view = view_of(*hub);
  EXPECT_EQ(plot(view, 1)["title"], "1  新垄待苗");
  EXPECT_TRUE(get_bool(plot(view, 1), "is_tilled"));
  EXPECT_EQ(view["tools"][0]["id"], "sow");

  ok(*hub, Value{{"type", "farm.plant_crop"}, {"crop_id", "sweet_potato"}});
  view = view_of(*hub);
  // This refers into view, so it has to be read to the end before view is assigned again below.
  const Value& sown = plot(view, 1);
  // The length is read from the view instead of written down, so the test survives a change to the
  // crop's growing time. A length of 0 would make the progress texts below meaningless.
  const int64_t days = get_int(sown, "growth_days");
  ASSERT_GT(days, 0);
  EXPECT_EQ(sown["growth_note"], fmt("生长期%d天", days));
  EXPECT_EQ(sown["progress_value_text"], fmt("成长 0/%d", days));
  EXPECT_EQ(sown["subtitle"], "成熟度 0%");
  EXPECT_EQ(sown["crop_stage"], "growing");
  EXPECT_FALSE(get_string(sown, "crop_icon").empty());
  // rfind from position 0 asks whether the title starts with this text. The stage name after the
  // dot is left open.
  EXPECT_EQ(get_string(sown, "title").rfind("1  红薯·", 0), 0u) << sown["title"];

  ok(*hub, Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}});
  EXPECT_TRUE(get_bool(plot(view_of(*hub), 1), "is_watered"));
  // Waters and advances one day at a time until the plot can be harvested. The limit of 12 days
  // keeps a crop that does not ripen from looping for ever; the check after the loop then fails.
  // The watering result is not looked at, since a refusal, such as on a bed already watered, is no
  // failure here.
  for (int day = 0; day < 12 && !get_bool(plot(view_of(*hub), 1), "harvestable"); ++day) {
    hub->dispatch(Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}});
    ASSERT_TRUE(hub->apply_effects(Value{{"day_advance", 1}}));
  }
  view = view_of(*hub);
  const Value& ripe = plot(view, 1);
  EXPECT_TRUE(get_bool(ripe, "harvestable"));
  EXPECT_EQ(ripe["subtitle"], "成熟 100%·可收");
  EXPECT_EQ(ripe["progress_value_text"], "成熟 100%");
  EXPECT_EQ(ripe["growth_progress"], 100);
  // Harvest may stand anywhere in the bar, so its position is not checked.
  bool harvest_tool = false;
  for (const Value& t : view["tools"]) harvest_tool = harvest_tool || t["id"] == "harvest";
  EXPECT_TRUE(harvest_tool) << view["tools"];
}

TEST(FarmViewModelTest, ARouteFocusPutsItsPlantCardFirst) {
  auto hub = stocked_game();
  ok(*hub, Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}});
  const Value plain = view_of(*hub);
  // The focus brings the plant card to the front while the bar stays within four tools and still
  // ends with inspect.
  const Value focused = view_of(*hub, "tomato");
  ASSERT_FALSE(focused["tools"].empty());
  EXPECT_EQ(focused["tools"][0]["id"], "plant_tomato");
  EXPECT_LE(focused["tools"].size(), 4u);
  EXPECT_EQ(focused["tools"].back()["id"], "inspect");
  EXPECT_EQ(view_of(*hub, "pepper")["tools"], plain["tools"]) << "no pepper card: the bar stays as it was";
}

TEST(FarmViewModelTest, PlotWordingRules) {
  struct Case {
    const char* name;
    Value plot;
    bool monthly;
    const char* key;
    Value expected;
  };
  // A stage of 51 out of 60 days is 85 percent, the number both the progress and the subtitle
  // show.
  const Value growing{
      {"id", 2},        {"holding_id", "holding_1"}, {"state", "normal"},  {"crop_id", "sweet_potato"},
      {"crop", "红薯"}, {"stage", "藤叶铺开"},       {"growth_stage", 51}, {"growth_days", 60}};
  // Without growth_days two different fallbacks apply. Progress counts in three steps, so stage 2
  // gives 2/3, rounded to 67, while the note still speaks of sixty days.
  Value no_days = growing;
  no_days.erase("growth_days");
  no_days["growth_stage"] = 2;
  Value three = no_days;
  // Stage 5 out of 3 would pass 100, but the plot is not marked ready to harvest, so progress
  // stops at 99.
  three["growth_stage"] = 5;
  Value forty_five = growing;
  // A month counts as 30 days, so 45 days are one and a half and are shown as about 2, the same
  // text as for 60 days.
  forty_five["growth_days"] = 45;
  const Value locked{
      {"id", 3}, {"state", "locked"}, {"holding_id", "holding_1"}, {"holding_name", "后山一号田"}};
  // No field here says that ash was spread; the fertility of 80 alone makes the plot read as
  // ashed.
  const Value ashed{{"id", 4}, {"state", "normal"}, {"holding_id", "holding_1"}, {"fertility", 80}};
  const Case cases[] = {
      {"progress", growing, false, "growth_progress", 85},
      {"subtitle", growing, false, "subtitle", "成熟度 85%"},
      {"value text", growing, false, "progress_value_text", "成长 51/60"},
      {"daily note", growing, false, "growth_note", "生长期60天"},
      {"monthly note", growing, true, "growth_note", "约2月"},
      {"title keeps two spaces", growing, false, "title", "2  红薯·藤叶铺开"},
      {"no growth days counts three", no_days, false, "growth_progress", 67},
      {"past three stays under 100", three, false, "growth_progress", 99},
      {"no growth days note counts sixty", no_days, false, "growth_note", "生长期60天"},
      {"one and a half months rounds up", forty_five, true, "growth_note", "约2月"},
      {"locked title", locked, false, "title", "3 号荒垄"},
      {"locked subtitle", locked, false, "subtitle", "田产已入账·待扩种"},
      {"locked value", locked, false, "progress_value_text", "待扩种"},
      {"locked badge", locked, false, "crop_icon", FarmViewModel::LOCK_BADGE_ART},
      {"locked reason", locked, false, "locked_reason",
       "已归入后山一号田；完成第一垄试种并留足壮苗后开放扩种。"},
      {"ash by fertility", ashed, false, "subtitle", "灰肥已入土"},
      {"ash flag", ashed, false, "has_ash", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FarmViewModel::plot_view(c.plot, 1, c.monthly)[c.key], c.expected);
  }
}

TEST(FarmViewModelTest, HeaderAndBottleWording) {
  struct Case {
    const char* name;
    Value snapshot;
    const char* path;
    Value expected;
  };
  const Value growing{
      {"id", 1},        {"holding_id", "holding_1"}, {"state", "normal"}, {"crop_id", "sweet_potato"},
      {"crop", "红薯"}, {"growth_stage", 10},        {"growth_days", 60}};
  Value ripe = growing;
  ripe["harvest_ready"] = true;
  // Puts one plot into a farm overview and selects it, so the bottle's status is about exactly
  // that plot.
  const auto farm = [](const Value& p) {
    return Value{{"selected_plot_id", 1}, {"plots", Value::array({p})}};
  };
  const Value awake{{"activated", true}, {"dew_current", 2}, {"dew_max", 3}};
  // Differs from the awake bottle in having no dew left, which switches the status from what a
  // drop does to when the next one forms.
  const Value dry{{"activated", true}, {"dew_current", 0}, {"dew_max", 3}};
  // Some rows sit on either side of a limit. 1.99 is printed as 2.0 but keeps the poorer wording,
  // because the wording goes by the unrounded amount. A mood of 14 characters is shown whole,
  // while 15 are cut to 13 and an ellipsis, again 14 in all. The dew row follows from the growing
  // time: a third of 60 days is 20 days a drop.
  const Case cases[] = {
      {"half a sheng", Value{{"grain_sheng", 0.5}}, "/top/chips/0/value", "0.5升撑夜"},
      {"just under two", Value{{"grain_sheng", 1.99}}, "/top/chips/0/value", "2.0升熬日"},
      {"two", Value{{"grain_sheng", 2.0}}, "/top/chips/0/value", "2.0升稳灶"},
      {"food first",
       Value{{"food_overview", {{"items", Value::array({Value{{"amount_jin", 12}, {"name", "红薯"}}})}}}},
       "/top/chips/0/value", "12斤红薯"},
      // Several foods in store: the whole store, as the home's status counts it.
      {"several foods",
       Value{{"food_overview",
              {{"items", Value::array({Value{{"amount_jin", 38}, {"name", "红薯"}},
                                       Value{{"amount_jin", 37}, {"name", "粟谷"}}})},
               {"total_food_jin", 75}}}},
       "/top/chips/0/value", "75斤存粮"},
      {"mood of fourteen", Value{{"reputation", {{"village_mood", "一二三四五六七八九十一二三四"}}}},
       "/top/chips/3/sub", "一二三四五六七八九十一二三四"},
      {"mood of fifteen", Value{{"reputation", {{"village_mood", "一二三四五六七八九十一二三四五"}}}},
       "/top/chips/3/sub", "一二三四五六七八九十一二三…"},
      {"storm words", Value{{"weather", "storm_coming"}}, "/top/day_text", "第1日 · 雨势"},
      {"storm weather", Value{{"weather", "storm_coming"}}, "/top/weather_text", "暴雨将至"},
      {"a key the weather lacks", Value{{"weather", "rainy_storm"}}, "/top/day_text", "第1日 · 天色"},
      {"day 31 is monthly", Value{{"day", 31}, {"xinhuo_overview", dry}, {"farm_overview", farm(growing)}},
       "/suihua/status", "露尽，一旬才凝一滴"},
      {"day 12 is daily", Value{{"day", 12}, {"xinhuo_overview", dry}, {"farm_overview", farm(growing)}},
       "/suihua/status", "露尽，明晨凝一滴"},
      {"dew step", Value{{"xinhuo_overview", awake}, {"farm_overview", farm(growing)}}, "/suihua/status",
       "每滴缩短1/3时间（推进20天），三滴恰熟"},
      {"dew can ripen", Value{{"xinhuo_overview", awake}, {"farm_overview", farm(growing)}},
       "/suihua/can_accelerate", true},
      {"ripe plot", Value{{"xinhuo_overview", awake}, {"farm_overview", farm(ripe)}}, "/suihua/status",
       "这垄已经成熟，直接收获"},
      {"ripe cannot ripen", Value{{"xinhuo_overview", awake}, {"farm_overview", farm(ripe)}},
       "/suihua/can_accelerate", false},
      {"empty snapshot", Value::object(), "/selected_plot_id", 1},
      {"empty snapshot bottle", Value::object(), "/suihua/dew_text", "岁华露 0/3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value view = FarmViewModel::build_view(c.snapshot);
    // The path is a JSON pointer, so one table can reach fields at any depth, and chips by index.
    // A path that does not exist throws instead of comparing as empty.
    EXPECT_EQ(view.at(Value::json_pointer(c.path)), c.expected);
  }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Edits a copy of the state and puts it back whole. The tomato count is written on each call,
// including the default 0, so rows that share one game do not inherit the harvest of the row
// before.
void set_beat(GameDataCenter& hub, const char* beat, int64_t tomatoes_brought_in = 0) {
  Value state = hub.state();
  state["mainline_flow"]["active_beat_id"] = beat;
  state["farm"]["harvested_crop_counts"]["tomato"] = tomatoes_brought_in;
  hub.replace_state(std::move(state));
}

TEST(FarmViewModelTest, TheStorysBeatNamesTheCropTheFieldIsAskedFor) {
  auto hub = stocked_game();
  struct Case {
    const char* beat;
    int64_t tomatoes;
    const char* focus;
    const char* action;
    const char* crop;
  } cases[] = {
      {"beat_first_harvest", 0, "", "", "sweet_potato"},
      {"beat_tomato_table", 0, "", "", "tomato"},
      {"beat_tomato_table", 1, "", "", ""},  // the tomato already came in
      {"beat_wake", 0, "harvest", "", ""},   // a beat that asks nothing of the field
      {"", 0, "harvest", "", "sweet_potato"},
      {"", 0, "", "harvest_first_sweet_potato", "sweet_potato"},
      {"", 0, "tomato", "", ""},
  };
  for (const Case& c : cases) {
    set_beat(*hub, c.beat, c.tomatoes);
    const Value view = FarmViewModel::build_view(*hub->snapshot_for_screen("farm"), c.focus, c.action);
    EXPECT_EQ(view["objective_crop"], c.crop) << c.beat << " / " << c.focus << " / " << c.action;
  }
}

TEST(FarmViewModelTest, ARouteFocusPicksItsPlotFromTheSnapshot) {
  auto hub = stocked_game();
  // Reads a new snapshot on each call, so the same focus can be asked again after every command.
  // The answer 0 means that no plot fits.
  const auto target = [&](const char* focus, const char* action = "") {
    return FarmViewModel::focus_plot_id(*hub->snapshot_for_screen("farm"), focus, action);
  };
  // A new game's strips are all waste ground: the tomato bed is the first breakable one.
  EXPECT_EQ(target("tomato"), 1);
  EXPECT_EQ(target("tool_water"), 0) << "nothing grows yet";
  EXPECT_EQ(target("harvest"), 0);
  // A focus can name its plot by number. Without a number behind the prefix, as in the next two
  // lines, it picks none.
  EXPECT_EQ(target("plot_4"), 4);
  EXPECT_EQ(target("plot_x"), 0);
  EXPECT_EQ(target("plot_"), 0);
  EXPECT_EQ(target(""), 0);

  ok(*hub, Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}});
  ok(*hub, Value{{"type", "farm.plant_crop"}, {"crop_id", "sweet_potato"}});
  // Moves the selection off the sown plot, so that the answer 1 below can only come from looking
  // for a dry crop and not from the plot that happens to be selected.
  ok(*hub, Value{{"type", "farm.select_plot"}, {"plot_id", 2}});
  EXPECT_EQ(FarmViewModel::selected_plot_id(*hub->snapshot_for_screen("farm")), 2);
  EXPECT_EQ(target("tool_water"), 1) << "the dry sweet potato";
  // The action alone leads to the same plot, with the focus left empty.
  EXPECT_EQ(target("", "water_first_plot"), 1);
  EXPECT_EQ(target("tomato"), 2) << "no tomato grows: the first empty bed";
  // Back to plot 1 before watering, because the tool works on the selected plot.
  ok(*hub, Value{{"type", "farm.select_plot"}, {"plot_id", 1}});
  ok(*hub, Value{{"type", "farm.apply_tool"}, {"tool_id", "water"}});
  EXPECT_EQ(target("tool_water"), 0) << "watered already";
  EXPECT_FALSE(FarmViewModel::active_holding_id(*hub->snapshot_for_screen("farm")).empty());
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(FarmViewModelTest, ResultRowsAreWhatTheCommandReportsItChanged) {
  // Builds one entry of a command's change record, with the difference worked out from the two
  // amounts so that they cannot disagree.
  auto delta = [](double before, double after) {
    return Value{{"before", before}, {"after", after}, {"delta", after - before}};
  };
  const struct {
    const char* what;
    Value changes;
    std::vector<std::pair<std::string, std::string>> rows;  // label, value
  } cases[] = {
      {"a till: energy shows, labour and the hours pass without a row",
       Value{{"resources",
              Value{{"energy", delta(40, 35)}, {"labor", delta(3, 2)}, {"hours_passed", delta(2, 4)}}},
             {"inventory", Value::object()}},
       {{"体力", "-5"}}},
      {"water before energy, whatever order the record holds",
       Value{{"resources", Value{{"energy", delta(40, 38)}, {"water", delta(10, 13)}}}},
       {{"水量", "+3"}, {"体力", "-2"}}},
      {"items in the record's order; a change under one whole shows nothing",
       Value{{"resources", Value{{"water", delta(10, 10.4)}}},
             {"inventory", Value{{"dirty_water", delta(9, 6)},
                                 {"wood_ash", delta(2, 2.5)},
                                 {"sweet_potato", delta(0, 200)}}}},
       {{PlayerFacingNames::name_of("dirty_water"), "-3"},
        {PlayerFacingNames::name_of("sweet_potato"), "+200"}}},
      {"a refusal carries no record", Value(), {}},
  };
  for (const auto& c : cases) {
    Value result{{"success", true}, {"changes", c.changes}};
    // The null case stands for a refused command, whose result has no "changes" key at all, so the
    // key is dropped instead of being passed as null.
    if (c.changes.is_null()) result = Value{{"success", false}};
    // An empty snapshot is enough here: the labels and amounts checked below come from the
    // command's result and the name table.
    const Value rows = FarmViewModel::change_rows(Value::object(), result);
    // Stops on a different count, because the loop below indexes both lists together.
    ASSERT_EQ(rows.size(), c.rows.size()) << c.what << "\n" << rows;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(rows[i]["label"], c.rows[i].first) << c.what;
      EXPECT_EQ(rows[i]["value"], c.rows[i].second) << c.what;
      // The expected sign is read from the first character of the expected value, so the table
      // needs no column for it.
      EXPECT_EQ(get_bool(rows[i], "positive"), c.rows[i].second[0] == '+') << c.what;
    }
  }
}

TEST(FarmViewModelTest, ResultRowsOfARealSowingNameTheSlipsWithTheFarmsPicture) {
  auto hub = stocked_game();
  ok(*hub, Value{{"type", "farm.apply_tool"}, {"tool_id", "till"}});
  const Value result = hub->dispatch(Value{{"type", "farm.plant_crop"}, {"crop_id", "sweet_potato"}});
  ASSERT_TRUE(get_bool(result, "success")) << result;
  // The snapshot is taken after the sowing, while the amounts come from the command's own result.
  const Value rows = FarmViewModel::change_rows(*hub->snapshot_for_screen("farm"), result);
  bool slips = false;
  for (const Value& r : rows) {
    // A row saying that nothing changed would only be noise, so none may appear.
    EXPECT_NE(r["value"], "0") << r;
    if (r["label"] == PlayerFacingNames::name_of("sweet_potato_slips")) {
      slips = true;
      EXPECT_EQ(r["value"], "-1");
      EXPECT_EQ(r["icon"], FarmViewModel::GROWING_ART) << "without a packaged icon, the farm's own";
    }
  }
  // Needed because the checks on the slips sit inside the loop and would be skipped without a
  // sound if their row were missing.
  EXPECT_TRUE(slips) << rows;
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The harvest row names what the field did last, not the day's weather note
// that heads the log on every day of that weather.
TEST(FarmViewModelTest, TheHarvestRowNamesTheFieldsLastLineNotTheWeather) {
  // The weather note has the same text in weather_effect as in the log, which is what lets it be
  // told apart from the field's own lines.
  const auto overview = [](Value records) {
    return Value{{"growth_log", {{"records", std::move(records)}, {"crop_name", "红薯"}}},
                 {"weather_effect", {{"record", "酷热压着地皮"}}}};
  };
  struct Row {
    const char* name;
    Value overview;
    const char* shown;
  };
  // Three steps of falling back: a log line that is not the weather's, then the crop's name when
  // the weather is all the log holds, and the "nothing yet" text when there is no log either.
  const Row rows[] = {
      {"the weather first", overview(Value::array({"酷热压着地皮", "红薯从荒滩土里起出"})),
       "红薯从荒滩土里起出"},
      {"only the weather", overview(Value::array({"酷热压着地皮"})), "红薯"},
      {"a log without the weather", overview(Value::array({"硬土被翻开"})), "硬土被翻开"},
      {"nothing at all", Value::object(), "暂无收获"},
  };
  for (const Row& row : rows) EXPECT_EQ(FarmViewModel::harvest_summary(row.overview), row.shown) << row.name;
}

}  // namespace
}  // namespace tv
