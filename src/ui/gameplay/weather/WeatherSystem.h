#pragma once
// WeatherSystem: the weather key of every absolute day, what that weather means
// for fields, grain market, night defence and story, and a three-day forecast.
//
// Invariants:
//  - The day sequence and its shift are fixed once, at construction, from the
//    balance's `weather` section and the weather seed; after that the weather of
//    a day is a pure function of the day number. No rolls are ever taken.
//  - Owns no state section and writes nothing: the hub stores what it computes
//    in `weather`, `weather_forecast`, `weather_tags` and `weather_tag`.
//  - Instance lookups read the module's own `effects` table (the built-in table
//    while that is empty); the statics read the process-wide shared table (the
//    built-in table while that is empty). A key a table lacks reads as "unknown".

#include <cstdint>
#include <string>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/weather/IWeatherSystem.h"

namespace tv {

class WeatherSystem : public TableModule<WeatherSystem, IWeatherSystem> {
 public:
  static constexpr const char* UNKNOWN_WEATHER = "unknown";
  static constexpr const char* DEFAULT_TEXT = "天机未明";
  static constexpr const char* DEFAULT_MARKET_HINT = "天象未明，粮价只随人心起伏。";
  static constexpr const char* DEFAULT_FARM_HINT = "看云脚再下锄，别和天抢错了时辰。";

  /// `balance` is the whole balance (its `weather` section is read); a value
  /// that is itself a weather section (no `weather` key, but weather keys) is
  /// taken as that section. `weather_seed` 0 means "no seed".
  WeatherSystem(const Value& balance, int64_t weather_seed = 0);

  /// The built-in effect table, key -> effect entry (six weathers and "unknown").
  static const Value& builtin_effects();

  // --- Protocol -----------------------------------------------------------------
  /// One row: "weather.advance", never refused.
  static const CommandTable<WeatherSystem>& command_table();
  /// `weather_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// Of the clock the overview reads the day alone, watched by value: most taps move only the hour.
  const SectionReads& overview_watched() const override;
  Value overview_watch(const Value& state) const override;

  // --- Days and forecasts ---------------------------------------------------------
  std::string weather_key_for_day(int64_t absolute_day) const override;
  Value initial_forecast(int64_t absolute_day = 1) const override;
  Value weather_change_for_day(int64_t absolute_day) const override;
  Value weather_change_for_key(int64_t absolute_day, const std::string& key) const override;
  /// One forecast entry {day, weather, text, effects, market_hint, farm_hint}.
  Value forecast_entry(int64_t absolute_day, const std::string& key) const;
  /// The fixed day sequence (after template choice) and its shift.
  const Value& day_sequence() const { return _sequence; }
  int64_t shift() const { return _shift; }

  // --- Instance lookups -----------------------------------------------------------
  /// A copy of the key's entry (or of "unknown").
  Value weather_effect(const std::string& key) const;
  Value story_hooks_for_weather(const std::string& key) const override;
  std::string weather_text(const std::string& key) const;
  std::string market_hint(const std::string& key) const;
  std::string farm_hint(const std::string& key) const;

  // --- Process-wide lookups -------------------------------------------------------
  /// Stores a copy as the shared table.
  static void configure_shared_effects(const Value& effects);
  static Value farm_effect_for_weather(const std::string& key);
  static Value market_effect_for_weather(const std::string& key);
  static Value manor_effect_for_weather(const std::string& key);
  static int64_t price_modifier_for_weather(const std::string& key);
  static int64_t panic_delta_for_weather(const std::string& key);
  /// Tests only: forgets the shared table (the statics read the built-in one again).
  static void reset_shared_effects_for_testing();

 private:
  const Value& entry_of(const std::string& key) const;
  Value build_advance(const Value& state, const Value& command, Value& rolls) const;
  Value preview_advance(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  Value _balance;
  Value _effects;   // instance table; empty: the built-in one
  Value _sequence;  // weather keys; empty: the built-in six-day cycle
  int64_t _shift = 0;
  // The forecast row of every key the days can bring, its day left 0: the
  // forecast is redrawn every day from the same few rows.
  Value _forecast_rows;
  Value _build_forecast_entry(int64_t absolute_day, const std::string& key) const;
};

}  // namespace tv
