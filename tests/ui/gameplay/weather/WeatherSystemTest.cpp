// The weather of the day: the day sequence chosen from templates, seed and
// shift; lookups with the "unknown" fallback; the forecast; the command; the
// read model; the shared table; and the weather as the hub stores it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/weather/WeatherSystem.h"

namespace tv {
namespace {

// Order is kept, and arrays compare element by element, so a check against keys(...) pins the
// order of hooks or tags as well as their presence.
Value keys(std::initializer_list<const char*> list) {
  Value out = Value::array();
  for (const char* k : list) out.push_back(k);
  return out;
}

// A 30-key template whose keys name their position ("k1" .. "k30").
Value numbered_template(int n, const std::string& prefix) {
  // With prefix "b", element 0 is "b1" and element 29 is "b30", so a key that comes back tells
  // both which template was chosen and where in it the day landed.
  Value out = Value::array();
  for (int i = 1; i <= n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// The constructor takes the whole balance, so the settings under test have to sit one level down,
// under "weather".
Value balance_with(const Value& weather) { return Value{{"weather", weather}}; }

// The day is written both in the clock and at the top level, and the two must agree. Extras go on
// last, one top-level key at a time: an extra "calendar_clock" would replace the whole clock
// instead of merging into it, which is why the hub test sets its shichen afterwards.
Value state_on(int64_t day, const Value& extra = Value::object()) {
  Value s = Value{{"calendar_clock", Value{{"absolute_day", day}, {"shichen", 2}}}, {"day", day}};
  for (const auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

// The first configured effects table is held in static storage and answers the static lookups, so
// it would leak from one test into the next. Resetting before a test removes what an earlier suite
// left, and resetting after it protects the suites that follow.
class WeatherSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { WeatherSystem::reset_shared_effects_for_testing(); }
  void TearDown() override { WeatherSystem::reset_shared_effects_for_testing(); }
};

// The cycle has six keys and the day's index is day - 1. The list holds a seventh entry to show
// the wrap: day 7 has index 6, which is the first key again.
TEST_F(WeatherSystemTest, WithoutDataTheDaysRunTheBuiltInCycleWhateverTheSeed) {
  const std::vector<std::string> expected = {"drought_heat", "drought_dry", "cloudy_wind",
                                             "storm_coming", "relief_rain", "clear_after_rain",
                                             "drought_heat"};
  for (int64_t seed : {0, 1, 4711}) {
    const WeatherSystem weather(Value::object(), seed);
    for (int64_t day = 1; day <= 7; ++day) {
      EXPECT_EQ(weather.weather_key_for_day(day), expected[static_cast<size_t>(day - 1)])
          << seed << "/" << day;
    }
    // Days below 1 read as day 1 and do not wrap backwards. Wrapping would give day 0 the last
    // key, clear_after_rain, and day -9 the third, cloudy_wind.
    EXPECT_EQ(weather.weather_key_for_day(0), "drought_heat") << seed;
    EXPECT_EQ(weather.weather_key_for_day(-9), "drought_heat") << seed;
  }
}

TEST_F(WeatherSystemTest, TemplateAndShiftFollowTheSeed) {
  // The outer two templates are maps with a "sequence" and the middle one is a bare array, so both
  // accepted forms are covered whichever one a seed picks.
  const Value three =
      Value::array({Value{{"sequence", numbered_template(30, "a")}}, numbered_template(30, "b"),
                    Value{{"sequence", numbered_template(30, "c")}}});
  // `days` pairs a day with the key expected on it; `shift` is what shift() must report, even in a
  // row where the sequence does not use it.
  struct Row {
    const char* name;
    Value weather;
    int64_t seed;
    std::vector<std::pair<int64_t, std::string>> days;
    int64_t shift;
  };
  // Seed 100 over three templates leaves 1, the second one. With shift 3, day 1 reads index 0 + 3,
  // "b4"; day 27 reads index 29, "b30"; day 28 wraps to "b1". Seed -4 must be wrapped into 0..2,
  // which gives 2, the third template; a plain C++ remainder would be -1. In the two-key sequence
  // day 3 has index 2 and so returns to the first key.
  const Row rows[] = {
      {"seed 100 picks the second template, shifted by 3",
       Value{{"sequence_templates", three}, {"random_shift_days", 5}},
       100,
       {{1, "b4"}, {27, "b30"}, {28, "b1"}, {31, "b4"}},
       3},
      {"seed 0 takes the default index; -1 wraps to the third; no shift",
       Value{
           {"sequence_templates", three}, {"default_sequence_template_index", -1}, {"random_shift_days", 5}},
       0,
       {{1, "c1"}, {30, "c30"}, {31, "c1"}},
       0},
      {"a negative seed still lands on a template", Value{{"sequence_templates", three}}, -4, {{1, "c1"}}, 0},
      {"an empty map template falls back to the sequence",
       Value{{"sequence_templates", Value::array({Value::object()})},
             {"sequence", keys({"relief_rain", "sunny"})}},
       7,
       {{1, "relief_rain"}, {2, "sunny"}, {3, "relief_rain"}},
       0},
      {"a number template with no sequence gives the built-in cycle, which ignores the shift",
       Value{{"sequence_templates", Value::array({5})}, {"random_shift_days", 3}},
       9,
       {{1, "drought_heat"}, {4, "storm_coming"}},
       1},
  };
  for (const Row& row : rows) {
    const WeatherSystem weather(balance_with(row.weather), row.seed);
    // The shift is reported even when it has no effect on the days. The last row has shift 1, yet
    // day 1 stays drought_heat, where a shifted cycle would give drought_dry.
    EXPECT_EQ(weather.shift(), row.shift) << row.name;
    for (const auto& [day, key] : row.days)
      EXPECT_EQ(weather.weather_key_for_day(day), key) << row.name << " day " << day;
  }
}

TEST_F(WeatherSystemTest, LookupsFallBackToUnknown) {
  // The instance methods read the module's own table and the static ones read the shared table.
  // Nothing is configured here, so both answer from the built-in one and can be checked side by
  // side.
  const WeatherSystem weather(Value::object(), 0);
  EXPECT_EQ(weather.weather_text("relief_rain"), "救命细雨");
  EXPECT_EQ(weather.story_hooks_for_weather("storm_coming"),
            keys({"storm_warning", "weather_forecast_payoff"}));
  EXPECT_EQ(weather.market_hint("drought_heat"), "旱意压着粮价往上拱，米商都在捂仓。");
  EXPECT_EQ(weather.farm_hint("clear_after_rain"), "雨后先看根边，能补苗就别耽搁。");
  EXPECT_EQ(WeatherSystem::price_modifier_for_weather("relief_rain"), -42);
  EXPECT_EQ(WeatherSystem::panic_delta_for_weather("storm_coming"), 2);
  EXPECT_EQ(WeatherSystem::manor_effect_for_weather("drought_heat")["raid_risk_delta"], 1);
  EXPECT_EQ(get_string(WeatherSystem::farm_effect_for_weather("storm_coming"), "recommended_tool"), "till");

  // A key the table lacks reads as "unknown": no text of its own, no numbers, no hooks.
  EXPECT_EQ(weather.weather_text("sunny"), "天机未明");
  EXPECT_EQ(WeatherSystem::weather_text_for_weather("sunny"), "天机未明");
  EXPECT_EQ(WeatherSystem::price_modifier_for_weather("sunny"), 0);
  // The weathers a page can be asked to name: the six of the table, not its unknown one.
  EXPECT_EQ(IWeatherSystem::weather_keys(),
            (std::vector<std::string>{"drought_heat", "drought_dry", "cloudy_wind", "storm_coming",
                                      "relief_rain", "clear_after_rain"}));
  EXPECT_TRUE(IWeatherSystem::is_weather_key("relief_rain"));
  EXPECT_FALSE(IWeatherSystem::is_weather_key("sunny"));
  EXPECT_FALSE(IWeatherSystem::is_weather_key("unknown"));
  EXPECT_EQ(weather.story_hooks_for_weather("sunny"), Value::array());
  // The fallback entry carries a farm_effect map of its own, so a caller can read a tool for an
  // unlisted key without testing for the map first.
  EXPECT_EQ(get_string(weather.weather_effect("sunny")["farm_effect"], "recommended_tool"), "inspect");

  // The summary repeats the sub-maps' numbers; a whole-zero yield stays a real.
  const Value entry = weather.weather_effect("cloudy_wind");
  // The price stands in two places of one entry, and readers use either, so the two must not drift
  // apart.
  EXPECT_EQ(entry["effects"]["price_modifier"], entry["market_effect"]["price_modifier"]);
  EXPECT_TRUE(entry["farm_effect"]["yield_modifier"].is_number_float());
}

TEST_F(WeatherSystemTest, ForecastsRunOnPastTheMonthAndAKeyReplacesOnlyToday) {
  // Three keys make the wrap easy to follow: day 30 has index 29, and 29 mod 3 is 2, cloudy_wind;
  // day 31 has index 30 and starts again at drought_heat. The day numbers themselves keep
  // counting, up to 32.
  const WeatherSystem weather(
      balance_with(Value{{"sequence", keys({"drought_heat", "relief_rain", "cloudy_wind"})}}), 0);
  const Value forecast = weather.initial_forecast(30);
  // A fatal check, because the lines below index into the list.
  ASSERT_EQ(forecast.size(), 3u);
  EXPECT_EQ(forecast[0]["day"], 30);
  EXPECT_EQ(forecast[2]["day"], 32);
  EXPECT_EQ(forecast[0]["weather"], "cloudy_wind");
  EXPECT_EQ(forecast[1]["weather"], "drought_heat");
  EXPECT_EQ(forecast[1]["text"], "大旱 / 酷热 42℃");
  EXPECT_EQ(forecast[1]["market_hint"], "旱意压着粮价往上拱，米商都在捂仓。");
  EXPECT_EQ(forecast[1]["effects"]["price_modifier"], 20);

  // A key the table lacks is kept as given and only its text falls back. Just the first forecast
  // entry is overwritten; tomorrow's must equal the one from the sequence.
  const Value change = weather.weather_change_for_key(30, "sunny");
  EXPECT_EQ(change["weather"], "sunny");
  EXPECT_EQ(change["weather_forecast"][0]["weather"], "sunny");
  EXPECT_EQ(change["weather_forecast"][0]["text"], "天机未明");
  EXPECT_EQ(change["weather_forecast"][1], forecast[1]);
  EXPECT_EQ(weather.weather_change_for_day(31),
            (Value{{"weather", "drought_heat"}, {"weather_forecast", weather.initial_forecast(31)}}));
}

TEST_F(WeatherSystemTest, AdvanceRestoresTheSequenceAndCostsNothing) {
  const WeatherSystem weather(Value::object(), 0);
  // The stored weather differs on purpose from the cycle's fifth key, relief_rain, so the change
  // checked below can only come from the day.
  const Value state = state_on(5, Value{{"weather", "drought_heat"}});
  const Value preview = weather.preview(state, Value{{"type", "weather.advance"}});
  EXPECT_EQ(preview, (Value{{"available", true},
                            {"title", "查看天象"},
                            {"body", "你按云脚、风向和井壁潮痕推算接下来三日天色。"}}));
  // One roll is handed in and must still be there afterwards: the command is settled without
  // chance, and using up a roll would alter the outcome of whatever draws next from the list.
  Value rolls = Value::array({0.5});
  const Value out = weather.settle(state, Value{{"type", "weather.advance"}}, rolls);
  EXPECT_EQ(rolls, Value::array({0.5}));
  EXPECT_EQ(out["result"]["title"], "天象推演");
  EXPECT_EQ(out["result"]["emphasis"], keys({"三日风向"}));
  // The command sends the same map that weather_change_for_day builds, so both routes back to the
  // sequence store the same thing.
  EXPECT_EQ(out["effects"]["weather_change"], weather.weather_change_for_day(5));
  EXPECT_EQ(out["effects"]["narration"], out["result"]);
  EXPECT_FALSE(out["effects"].contains("time_change"));
  EXPECT_TRUE(weather.can_handle("weather.advance"));
  EXPECT_FALSE(weather.can_handle("weather.set"));
}

TEST_F(WeatherSystemTest, OverviewShowsTheStoredWeatherButForecastsFromTheSequence) {
  const WeatherSystem weather(Value::object(), 0);
  // The stored weather and the day's key disagree here. The current text, hooks, effects and hint
  // must follow the stored storm_coming, and the forecast must follow day 5.
  const Value view = weather.build_snapshot(state_on(5, Value{{"weather", "storm_coming"}}));
  EXPECT_EQ(view["current"], "storm_coming");
  EXPECT_EQ(view["current_text"], "暴雨将至");
  EXPECT_EQ(view["forecast"][0]["weather"], "relief_rain");  // the sequence's day 5
  EXPECT_EQ(view["story_hooks"], keys({"storm_warning", "weather_forecast_payoff"}));
  EXPECT_EQ(view["market_effect"]["price_modifier"], 34);
  EXPECT_EQ(view["manor_effect"]["risk_text"], "乱");
  EXPECT_EQ(view["market_hint"], "暴雨消息搅乱多空，粮市今夜会很凶。");

  // With no weather stored, the current one is taken from the sequence, whose second key is
  // drought_dry.
  const Value fresh = weather.build_snapshot(state_on(2));
  EXPECT_EQ(fresh["current"], "drought_dry");
}

TEST_F(WeatherSystemTest, AConfiguredTableBecomesSharedAndOutlivesItsModule) {
  Value table = Value::object();
  table["unknown"] = Value{{"text", "看不清"}, {"market_effect", Value{{"price_modifier", 0}}}};
  table["sunny"] = Value{{"text", "晴"},
                         {"market_effect", Value{{"price_modifier", 5}, {"panic_delta", -2}}},
                         {"story_hooks", keys({"sun"})}};
  {
    // Constructing this module is what shares the table. The block then destroys it, so the static
    // lookups further down cannot depend on the module still being alive.
    const WeatherSystem configured(balance_with(Value{{"effects", table}}), 0);
    EXPECT_EQ(configured.weather_text("sunny"), "晴");
    EXPECT_EQ(configured.weather_text("relief_rain"),
              "看不清");  // the configured table replaces the built-in one whole
    EXPECT_EQ(configured.story_hooks_for_weather("sunny"), keys({"sun"}));
  }
  const WeatherSystem later(Value::object(), 0);
  EXPECT_EQ(later.weather_text("sunny"), "天机未明");                // its own lookups: the built-in table
  EXPECT_EQ(WeatherSystem::price_modifier_for_weather("sunny"), 5);  // the statics: the first table
  EXPECT_EQ(WeatherSystem::panic_delta_for_weather("sunny"), -2);
  EXPECT_EQ(WeatherSystem::weather_text_for_weather("relief_rain"), "看不清");
  // The keys come from the shared table without its "unknown" entry, which leaves one of the two
  // configured above.
  EXPECT_EQ(IWeatherSystem::weather_keys(), std::vector<std::string>{"sunny"});

  // A configured table without "unknown" still answers every key.
  const WeatherSystem partial(balance_with(Value{{"effects", Value{{"sunny", table["sunny"]}}}}), 0);
  EXPECT_EQ(partial.weather_text("fog"), "天机未明");
  EXPECT_EQ(WeatherSystem::price_modifier_for_weather("fog"), 0);
}

TEST_F(WeatherSystemTest, TheHubStoresAStoryWeatherUntilTheNextMidnight) {
  GameModules modules;
  modules.weather = std::make_unique<WeatherSystem>(Value::object(), 0);
  Value state = state_on(5, Value{{"weather", "relief_rain"}});
  state["calendar_clock"]["shichen"] = 3;
  GameDataCenter hub(std::move(modules), std::move(state));

  // The state already starts with relief_rain, so a detour through another weather makes the
  // second call a real change.
  ASSERT_TRUE(hub.apply_effects(Value{{"weather_change", "clear_after_rain"}}));
  ASSERT_TRUE(hub.apply_effects(Value{{"weather_change", "relief_rain"}}));
  const Value& s = hub.state();
  EXPECT_EQ(s["weather"], "relief_rain");
  EXPECT_EQ(s["weather_forecast"][0]["text"], "救命细雨");
  // Entries after today still come from the sequence: day 6 is its sixth key, and day 7 wraps to
  // the first.
  EXPECT_EQ(s["weather_forecast"][1]["weather"], "clear_after_rain");
  EXPECT_EQ(s["weather_forecast"][2]["weather"], "drought_heat");
  // The tags are replaced and not collected: after_rain, which clear_after_rain carries, must be
  // gone.
  EXPECT_EQ(s["weather_tags"], keys({"rain_relief"}));
  EXPECT_EQ(s["weather_tag"], "rain_relief");

  // A map that carries only a forecast keeps the weather and recomputes the tags.
  ASSERT_TRUE(hub.apply_effects(Value{{"weather_change", Value{{"weather_forecast", Value::array()}}}}));
  EXPECT_EQ(hub.state()["weather"], "relief_rain");
  EXPECT_EQ(hub.state()["weather_tag"], "rain_relief");

  // Crossing midnight puts the sequence's key of day 6 back.
  ASSERT_TRUE(hub.apply_effects(Value{{"time_change", Value{{"shichen", 12}}}}));
  EXPECT_EQ(get_int(hub.state()["calendar_clock"], "absolute_day"), 6);
  EXPECT_EQ(hub.state()["weather"], "clear_after_rain");
  EXPECT_EQ(hub.state()["weather_tags"], keys({"after_rain"}));

  // The command puts the sequence back too, and passes no time.
  ASSERT_TRUE(hub.apply_effects(Value{{"weather_change", "storm_coming"}}));
  const Value result = hub.dispatch(Value{{"type", "weather.advance"}});
  EXPECT_TRUE(get_bool(result, "success")) << result;
  EXPECT_EQ(hub.state()["weather"], "clear_after_rain");
  EXPECT_EQ(get_int(hub.state()["calendar_clock"], "shichen"), 3);
}

TEST_F(WeatherSystemTest, PackagedBalanceGivesEverySeedAKnownWeather) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  const auto text =
      files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/balance_chapter1.json");
  // Fatal, because the next line dereferences the optional.
  ASSERT_TRUE(text.has_value());
  const Value balance = parse_json(*text).value_or(Value::object());
  for (int64_t seed : {0, 1, 2, 3, 77, 9000}) {
    const WeatherSystem weather(balance, seed);
    ASSERT_FALSE(weather.day_sequence().empty()) << seed;
    for (int64_t day = 1; day <= 45; ++day) {
      const std::string key = weather.weather_key_for_day(day);
      EXPECT_TRUE(WeatherSystem::builtin_effects().contains(key)) << seed << " day " << day << " " << key;
      // The table has an "unknown" entry too, so the check above would accept that key; this one
      // rules it out.
      EXPECT_NE(key, "unknown");
    }
  }
}

}  // namespace
}  // namespace tv
