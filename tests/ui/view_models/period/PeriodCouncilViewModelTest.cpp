// The monthly council's view from real month-mode games, and its defaults,
// risk padding, money texts, weather name and pictures over tables.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../ViewModelGames.h"
#include "engine/core/Files.h"
#include "ui/view_models/period/PeriodCouncilViewModel.h"

namespace tv {
namespace {

using VM = PeriodCouncilViewModel;

// The fixed texts are compared with literals, while the amounts come from the same snapshot the
// view was built from, so a change in the game's balance does not break them.
TEST(PeriodCouncilViewModelTest, RealMonths) {
  const Value view = VM::build_view(games::month_mode().full);
  EXPECT_EQ(view["title"], "月度议事厅");
  EXPECT_EQ(view["date_text"], "1年1月上旬");
  EXPECT_EQ(view["turn_text"], "月度经营 · 第1旬");
  EXPECT_EQ(view["weather_forecast"], (Value{{"desc", "大旱"}, {"level", "当前天象"}}));
  // No council picture is packaged.
  EXPECT_EQ(view["hero_image"], "");

  std::vector<std::string> groups;
  // Joins three fields of each group into one string, such as production:生产方针:主攻粮食, so that a
  // single comparison covers the groups' number, their order, their titles and the chosen option.
  for (const Value& group : view["policy_groups"]) {
    groups.push_back(get_string(group, "category") + ":" + get_string(group, "title") + ":" +
                     get_string(group, "active_title"));
    // Every option has to carry the month's command. The ten-day options in a later test look
    // alike but send calendar.set_ten_day_policy.
    for (const Value& option : group["options"])
      EXPECT_EQ(option["command"]["type"], "calendar.set_period_policy");
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"production:生产方针:主攻粮食", "trade:商贸方针:稳守内需",
                                              "staff:人事方针:精耕细作", "defense:防务方针:固守城防"}));
  EXPECT_EQ(view["policy_groups"][0]["active_body"], "田垄优先，先把仓底压实。");
  EXPECT_EQ(view["policy_groups"][0]["active_cost"], "红薯入仓更稳");

  EXPECT_EQ(view["risk_forecast"].size(), 3u);
  EXPECT_EQ(view["risk_forecast"][0]["title"], "粮市目光");
  EXPECT_EQ(view["risk_forecast"][0]["badge"], VM::RISK_LOW_BADGE);
  // The projected changes pass through as the calendar overview has them.
  EXPECT_EQ(view["projected_changes"], games::month_mode().full["calendar_overview"]["projected_changes"]);

  const Value& forecast = games::month_mode().full["period_overview"]["forecast"];
  const int64_t silver = get_int(forecast, "affordable_silver_delta");
  // The expected texts below append std::to_string of the amount, which writes a minus but no
  // plus. They match the view only for a loss: -50 reads -50文 both ways, but 120 is shown as
  // +120文. The test therefore stops here if the month no longer loses silver.
  ASSERT_LT(silver, 0);
  EXPECT_EQ(view["silver_summary"],
            (Value{{"delta", silver}, {"unpaid", 0}, {"label", "预计银钱" + std::to_string(silver) + "文"}}));
  EXPECT_EQ(view["summary"], "本月账页将一次性汇总田地、工坊、贸易、人事和防务。预计入仓红薯" +
                                 std::to_string(get_int(forecast, "grain_gain")) + "份，肥皂" +
                                 std::to_string(get_int(forecast, "soap_gain")) + "块，周转钱" +
                                 std::to_string(silver) + "文。");
  // The first action ends the period. The second has no command at all; the empty snapshot test
  // shows it is return_adjust.
  EXPECT_EQ(view["actions"][0]["command"], (Value{{"type", "calendar.advance_period"}}));
  EXPECT_FALSE(has(view["actions"][1], "command"));
}

// The council's header names its month and beat, also on a day it opens before
// the calendar has turned to months; it never says the day twice.
TEST(PeriodCouncilViewModelTest, TheHeaderReadsTheMonthOfTheDayItOpens) {
  struct Row {
    const char* name;
    Value calendar;
    int64_t day;
    const char *date, *turn;
  };
  // Day 31 opens the second month, so the first row's day and its calendar texts agree. Day 30 is
  // still in days 21 to 30 of the first month, so the header has to read 1年1月下旬 and the third
  // beat, although the calendar's own texts only count days.
  const Row rows[] = {
      {"the calendar in months",
       {{"date_text", "1年2月上旬"}, {"turn_text", "月度经营 · 第1旬"}},
       31,
       "1年2月上旬",
       "月度经营 · 第1旬"},
      {"still counted by days, on the thirtieth",
       {{"date_text", "第30日"}, {"turn_text", "逐日求生 · 第30日"}},
       30,
       "1年1月下旬",
       "月度经营 · 第3旬"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value view = VM::build_view(Value{{"day", row.day}, {"calendar_overview", row.calendar}});
    EXPECT_EQ(view["date_text"], row.date);
    EXPECT_EQ(view["turn_text"], row.turn);
  }
}

// Compares a month in which no ten-day emphasis has been chosen with one where grain_focus has.
TEST(PeriodCouncilViewModelTest, TheTenDayEmphasis) {
  struct Row {
    const games::Scene& scene;
    std::vector<std::string> active;
  };
  const Row rows[] = {{games::month_mode(), {}}, {games::month_policy(), {"grain_focus"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene.name);
    const Value ten_day = VM::build_view(row.scene.full)["ten_day"];
    EXPECT_EQ(ten_day["current"], row.scene.full["calendar_overview"]["ten_day_policy_view"]);
    // Active options are gathered over all groups, so a second one anywhere, or one left on before
    // a choice is made, fails the comparison.
    std::vector<std::string> active;
    for (const Value& group : ten_day["groups"]) {
      for (const Value& option : group["options"]) {
        if (get_bool(option, "active")) active.push_back(get_string(option, "id"));
        // The whole command is compared, built from the group's category and the option's own id,
        // so an option filed under the wrong group is caught.
        EXPECT_EQ(option["command"], (Value{{"type", "calendar.set_ten_day_policy"},
                                            {"category", group["category"]},
                                            {"policy_id", option["id"]}}));
      }
    }
    EXPECT_EQ(active, row.active);
    EXPECT_EQ(ten_day["groups"].size(), 4u);
  }
}

// With nothing to read, every section still has to be present with a default, so a caller can read
// the view without checking for missing keys.
TEST(PeriodCouncilViewModelTest, AnEmptySnapshot) {
  const Value view = VM::build_view(Value::object());
  EXPECT_EQ(view["date_text"], "第30日");
  EXPECT_EQ(view["turn_text"], "月度经营");
  EXPECT_EQ(view["policy_groups"], Value::array());
  EXPECT_EQ(view["ten_day"], (Value{{"current", Value::object()}, {"groups", Value::array()}}));
  const Value placeholder = Value{
      {"title", "月中变故"}, {"body", "暂无额外变故。"}, {"level", "偏低"}, {"badge", VM::RISK_LOW_BADGE}};
  // With no risks at all, all three places are filled with the same placeholder.
  EXPECT_EQ(view["risk_forecast"], Value::array({placeholder, placeholder, placeholder}));
  EXPECT_EQ(view["projected_changes"], Value::array());
  EXPECT_EQ(view["summary"],
            "本月账页将一次性汇总田地、工坊、贸易、人事和防务。预计入仓红薯0份，肥皂0块，周转钱0文。");
  // Zero is written with a plus in this label but without a sign in the summary sentence above, so
  // the two texts do not share one format.
  EXPECT_EQ(view["silver_summary"]["label"], "预计银钱+0文");
  EXPECT_EQ(view["actions"].size(), 2u);
  EXPECT_EQ(view["actions"][1]["id"], "return_adjust");
}

TEST(PeriodCouncilViewModelTest, RisksMoneyAndWeather) {
  const Value risk = Value{{"title", "夜袭影子"}, {"body", "黑风山"}, {"level", "偏高"}};
  // The string is no risk entry and is passed over, so the second item kept is b, which has no
  // level and takes 中等 with the middle badge. The list is cut to three.
  const Value five = Value::array(
      {risk, "skip", Value{{"title", "b"}}, Value{{"title", "c"}, {"level", "极高"}}, risk, risk});
  const Value items = VM::_risk_items(five);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["badge"], VM::RISK_HIGH_BADGE);
  EXPECT_EQ(items[1]["level"], "中等");
  EXPECT_EQ(items[1]["badge"], VM::RISK_MIDDLE_BADGE);
  EXPECT_EQ(items[2]["badge"], VM::RISK_LOW_BADGE);
  // One real risk keeps the first place and placeholders fill the other two.
  const Value one = VM::_risk_items(Value::array({risk}));
  EXPECT_EQ(one[0]["title"], "夜袭影子");
  EXPECT_EQ(one[2]["title"], "月中变故");

  struct Row {
    Value forecast;
    const char* summary_tail;
    const char* label;
  };
  // The first row has both amounts, and the affordable -50 is shown, not the full -80; the
  // difference of 30 appears as the debt. In the second row silver_wen stands in for the missing
  // affordable amount, and without unpaid_cost no debt is mentioned.
  const Row rows[] = {
      {Value{{"affordable_silver_delta", -50}, {"silver_wen", -80}, {"unpaid_cost", 30}},
       "周转钱-50文（另有欠款30文）。", "预计银钱-50文（实际扣减-50，欠款30文）"},
      {Value{{"silver_wen", 120}}, "周转钱+120文。", "预计银钱+120文"},
  };
  for (const Row& row : rows) {
    const std::string summary = VM::_summary_text(row.forecast);
    // Only the end of the sentence is compared, as its start lists crops and soap. The summary
    // must be at least as long as the tail: otherwise the unsigned subtraction wraps round and
    // substr throws.
    EXPECT_EQ(summary.substr(summary.size() - std::string(row.summary_tail).size()), row.summary_tail);
    EXPECT_EQ(VM::_silver_summary(row.forecast)["label"], row.label);
  }
  EXPECT_EQ(VM::_signed_amount(12, "份"), "+12份");
  EXPECT_EQ(VM::_signed_amount(0, "文"), "0文");

  // The overview's text is cut at the slash, so 大旱 / 干风 gives 大旱. A text without one is used
  // whole, and a weather_name wins over both.
  EXPECT_EQ(VM::_weather_forecast(Value{{"weather_overview", {{"current_text", "大旱 / 干风"}}}})["desc"],
            "大旱");
  EXPECT_EQ(VM::_weather_forecast(Value{{"weather_overview", {{"current_text", "阴云压城"}}}})["desc"],
            "阴云压城");
  EXPECT_EQ(VM::_weather_forecast(
                Value{{"weather_overview", {{"weather_name", "暴雨"}, {"current_text", "x"}}}})["desc"],
            "暴雨");
  // Without an overview the weather's own display text is used whole.
  const std::string whole = get_string(VM::_weather_forecast(Value{{"weather", "drought_dry"}}), "desc");
  // Finding the separator proves that the cut made for the overview's text is not made here.
  EXPECT_NE(whole.find(" / "), std::string::npos) << whole;
}

TEST(PeriodCouncilViewModelTest, TheFirstPackagedHeroPictureIsShown) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("council_pictures_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "assets/images/transparent/21_bg");
  // The content is no real image, as only the path is looked at. Both candidates exist, so the
  // result shows that the village comes before the building.
  files::write_text((root / "assets/images/transparent/21_bg/bg_village.png").string(), "png");
  files::write_text((root / "assets/images/transparent/21_bg/bg_building.png").string(), "png");
  files::set_res_root(root.string());
  const std::string picture = VM::_hero_image(Value::object());
  // The resource root is shared by the whole process, so it is put back before anything is
  // checked, and later tests read the packaged files again. The result is already held in a
  // string, so the directory can go too.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  std::filesystem::remove_all(root);
  // The path is relative to the resource root and does not contain the temporary directory.
  EXPECT_EQ(picture, "assets/images/transparent/21_bg/bg_village.png");
}

}  // namespace
}  // namespace tv
