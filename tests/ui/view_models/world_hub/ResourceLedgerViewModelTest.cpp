// The water and food ledgers from real games, and their rows, notes, outlooks
// and number texts over tables.

#include <gtest/gtest.h>

#include <string>

#include "../ViewModelGames.h"
#include "ui/view_models/world_hub/ResourceLedgerViewModel.h"
#include "ui/view_models/world_hub/WorldHubViewModel.h"

namespace tv {
namespace {

using VM = WorldHubViewModel;

// Sections keep a fixed order that the tests index by number: 0 is what is in store, 1 the daily
// income, 2 the daily need.
Value rows_of(const Value& view, size_t section) { return view["sections"][section]["rows"]; }

Value row(const char* label, const char* value) { return Value{{"label", label}, {"value", value}}; }
// Rows are compared as whole objects, so an expected row without a tone fails if the view adds
// one. Plain stock rows carry no tone, while income, need items and muddy water do.
Value row(const char* label, const char* value, const char* tone) {
  return Value{{"label", label}, {"value", value}, {"tone", tone}};
}

TEST(ResourceLedgerViewModelTest, RealWaterLedgers) {
  // Day one: an empty jar, the village well's three 升 and a need of five.
  const Value dry = VM::build_water_ledger_view(games::new_game().home);
  EXPECT_EQ(dry["kind"], "water");
  EXPECT_EQ(dry["title"], "用水账");
  // An empty jar still gets its row at 0升. The food ledger differs: with nothing in the house it
  // gives no rows at all.
  EXPECT_EQ(rows_of(dry, 0), Value::array({row("水缸存水", "0升")}));
  EXPECT_EQ(rows_of(dry, 1), Value::array({row("村口挑水（每日自动）", "+3升", "good")}));
  EXPECT_EQ(dry["sections"][1]["note"], "河边打水、集市买水要亲自取回，入了水缸才算数。");
  EXPECT_EQ(dry["sections"][2]["total"], row("全家每日需水", "5升"));
  // The 2 in the text is the ledger's shortage, here the need of 5升 less the 3升 carried in.
  EXPECT_EQ(dry["outlook"],
            (Value{{"text", "昨日就短了2份水，再不想办法，病弱和怨气都要找上门。"}, {"tone", "bad"}}));

  // Eighty 升 of well water: it lasts, but the jar only goes down.
  const Value stocked = VM::build_water_ledger_view(games::month_mode().home);
  EXPECT_EQ(rows_of(stocked, 0), Value::array({row("水缸存水", "80升"), row("其中干净井水", "80升")}));
  EXPECT_EQ(stocked["outlook"],
            (Value{{"text", "按眼下进出，水缸的水还够撑16天。每日进项补不上开销，水只会越用越少。"},
                   {"tone", "normal"}}));

  // Without a water ledger in the snapshot the result is an empty object, not a view filled with
  // zeros.
  Value no_ledger = games::new_game().home;
  no_ledger.erase("water_ledger");
  EXPECT_EQ(VM::build_water_ledger_view(no_ledger), Value::object());
}

TEST(ResourceLedgerViewModelTest, RealFoodLedgers) {
  const Value thin = VM::build_food_ledger_view(games::new_game().home);
  EXPECT_EQ(thin["kind"], "food");
  EXPECT_EQ(rows_of(thin, 0), Value::array({row("家中口粮折算", "0.5斤"), row("其中米缸散粮", "0.5斤")}));
  // A section without entries keeps its rows key with an empty array.
  EXPECT_EQ(rows_of(thin, 1), Value::array());
  EXPECT_EQ(thin["sections"][2]["total"], row("全家每日需粮", "3.7斤"));
  // The need section has a note only when hired hands draw rations, as the food table below shows.
  EXPECT_FALSE(has(thin["sections"][2], "note"));
  // 0.5斤 against 3.7斤 a day is about 0.14 days, hence "不到一天". The tone is still normal, since bad
  // goes with having no food.
  EXPECT_EQ(thin["outlook"], (Value{{"text", "照每日吃用，家里的粮还够撑不到一天。"}, {"tone", "normal"}}));

  const Value stocked = VM::build_food_ledger_view(games::month_mode().home);
  // Sweet potatoes count at half their weight: 80斤 gives 40斤, and with 0.5斤 of loose grain the
  // total is 40.5斤. At 3.7斤 a day that is about 10.95 days, cut to 10.9 by rounding 10.946.
  EXPECT_EQ(rows_of(stocked, 0), Value::array({row("家中口粮折算", "40.5斤"), row("其中米缸散粮", "0.5斤"),
                                               row("红薯 80斤", "折40斤")}));
  EXPECT_EQ(stocked["outlook"], (Value{{"text", "照每日吃用，家里的粮还够撑10.9天。"}, {"tone", "good"}}));

  const Value empty = VM::build_food_ledger_view(games::crisis().home);
  EXPECT_EQ(rows_of(empty, 0), Value::array());
  EXPECT_EQ(empty["outlook"],
            (Value{{"text", "米缸已空，今日就得弄吃的，饿着肚子什么都做不成。"}, {"tone", "bad"}}));

  // The food ledger accepts a snapshot with no keys. Nobody eats here either, yet the tone is bad,
  // so an empty store is judged before an idle kitchen.
  const Value bare = VM::build_food_ledger_view(Value::object());
  EXPECT_EQ(bare["sections"][2]["total"], row("全家每日需粮", "0斤"));
  EXPECT_EQ(bare["outlook"]["tone"], "bad");
}

TEST(ResourceLedgerViewModelTest, WaterRowsAndOutlooks) {
  // The numbers agree with each other: 9 clean and 3 muddy make 12, and 4 less the well's 2 leaves
  // a need of 2. The bare string among the need items must be passed over without a row.
  const Value ledger = *parse_json(R"({"camp_water":12,"clean_water":9,"dirty_water":3,"daily_supply":4,
      "supply_source":"村口挑水","daily_need":2,"daily_balance":2,"shortage":0,"dirty_water_used":0,
      "need_items":[{"label":"家人用度","amount":4},{"label":"水井减免","amount":-2},"skip"]})");
  Value snapshot = games::new_game().home;
  snapshot["water_ledger"] = ledger;
  // The days left are read from the economy block, not from the water ledger, so both have to be
  // set.
  snapshot["economy"]["water_days"] = 6.0;
  const Value view = VM::build_water_ledger_view(snapshot);
  EXPECT_EQ(rows_of(view, 0), Value::array({row("水缸存水", "12升"), row("其中干净井水", "9升"),
                                            row("其中黄土浑水", "3升", "bad")}));
  EXPECT_EQ(rows_of(view, 1), Value::array({row("村口挑水（每日自动）", "+4升", "good")}));
  // A negative amount is a saving: it keeps its minus sign and turns the tone good.
  EXPECT_EQ(rows_of(view, 2),
            Value::array({row("家人用度", "4升", "normal"), row("水井减免", "-2升", "good")}));
  EXPECT_EQ(view["sections"][2]["total"], row("全家每日需水", "2升"));

  struct Row {
    const char* name;
    Value changes;
    double water_days;
    const char* text;
    const char* tone;
  };
  // The first rows fix the order of precedence: shortage, then muddy water, then an empty jar,
  // each over a count of 6 days. After those, a negative balance adds the second sentence and
  // lowers good to normal, even when under a day is left.
  const Row rows[] = {
      {"the shortage wins", Value{{"shortage", 2}, {"dirty_water_used", 1}}, 6.0,
       "昨日就短了2份水，再不想办法，病弱和怨气都要找上门。", "bad"},
      {"muddy water drunk", Value{{"dirty_water_used", 1}}, 6.0, "昨日掺了1份黄土浑水解渴，肠胃风险往上顶。",
       "bad"},
      {"an empty jar", Value{{"camp_water", 0}}, 6.0, "水缸见底，今日就得去弄水。", "bad"},
      {"under a day", Value::object(), 0.6, "按眼下进出，水缸的水还够撑不到一天。", "good"},
      {"a falling jar", Value{{"daily_balance", -1}}, 0.6,
       "按眼下进出，水缸的水还够撑不到一天。每日进项补不上开销，水只会越用越少。", "normal"},
      {"3.04 days", Value::object(), 3.04, "按眼下进出，水缸的水还够撑3天。", "good"},
      {"2.96 days", Value::object(), 2.96, "按眼下进出，水缸的水还够撑3天。", "good"},
      {"2.94 days", Value::object(), 2.94, "按眼下进出，水缸的水还够撑2.9天。", "good"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each case starts from a fresh copy, so one row's changes can't reach the next.
    Value s = snapshot;
    for (const auto& [key, value] : row.changes.items()) s["water_ledger"][key] = value;
    s["economy"]["water_days"] = row.water_days;
    EXPECT_EQ(VM::build_water_ledger_view(s)["outlook"], (Value{{"text", row.text}, {"tone", row.tone}}));
  }

  // No clean water and no supply: the clean row is missing, the income keeps its note.
  Value sparse = snapshot;
  sparse["water_ledger"]["clean_water"] = 0;
  sparse["water_ledger"]["daily_supply"] = 0;
  const Value thin = VM::build_water_ledger_view(sparse);
  EXPECT_EQ(rows_of(thin, 0), Value::array({row("水缸存水", "12升"), row("其中黄土浑水", "3升", "bad")}));
  EXPECT_EQ(rows_of(thin, 1), Value::array());
  EXPECT_TRUE(has(thin["sections"][1], "note"));
}

TEST(ResourceLedgerViewModelTest, FoodRowsAndOutlooks) {
  Value snapshot = games::month_mode().home;
  snapshot["food_overview"]["items"].push_back(
      Value{{"name", "野鸡肉"}, {"amount", 0}, {"unit", "斤"}, {"food_value", 0}});
  // A need of zero replaces the day count in the text, but the tone still follows food_days: 7.0
  // is good and 4.9 is normal.
  snapshot["food_need_breakdown"] = Value{{"items", Value::array()}, {"total", 0}};
  snapshot["economy"]["food_days"] = 7.0;
  const Value idle = VM::build_food_ledger_view(snapshot);
  EXPECT_EQ(rows_of(idle, 0).size(), 3u);  // the empty stock of meat gives no row
  EXPECT_EQ(idle["outlook"], (Value{{"text", "家中无人开伙，存粮原封不动。"}, {"tone", "good"}}));
  snapshot["economy"]["food_days"] = 4.9;
  EXPECT_EQ(VM::build_food_ledger_view(snapshot)["outlook"]["tone"], "normal");

  snapshot["hired_rations"] = Value{{"total", 2}, {"names", Value::array({"阿福", "石头"})}};
  EXPECT_EQ(VM::build_food_ledger_view(snapshot)["sections"][2]["note"],
            "另有雇工口粮2份（阿福、石头），账房每日从库中结清。");
}

TEST(ResourceLedgerViewModelTest, NumberTexts) {
  struct Row {
    double value;
    const char* text;
  };
  // One decimal is kept and a trailing zero dropped, so 2.96 becomes 3.0 and prints "3". 1.25 is
  // exact in binary, a true tie, and must go up to 1.3.
  const Row rows[] = {{3.04, "3"}, {2.96, "3"},    {2.94, "2.9"}, {1.25, "1.3"},
                      {0.04, "0"}, {40.5, "40.5"}, {16.0, "16"}};
  for (const Row& row : rows)
    EXPECT_EQ(ResourceLedgerViewModel::one_decimal_text(row.value), row.text) << row.value;
  // The test for under a day uses the raw value. Rounded first, 0.99 would become 1 and read "1天".
  EXPECT_EQ(ResourceLedgerViewModel::days_text(0.99), "不到一天");
  EXPECT_EQ(ResourceLedgerViewModel::days_text(1.0), "1天");
}

}  // namespace
}  // namespace tv
