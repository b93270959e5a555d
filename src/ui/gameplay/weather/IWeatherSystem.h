#pragma once
// The weather module's services the hub calls (see ui/gameplay/core/GameModule.h).

#include <cstdint>
#include <string>
#include <vector>

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IWeatherSystem : public GameModule {
 public:
  /// A weather key's display words, from the shared weather table (a key it
  /// lacks reads as its unknown weather); pages name the weather through this.
  static std::string weather_text_for_weather(const std::string& key);
  /// The weathers the shared weather table names (its unknown weather apart), in table order.
  static std::vector<std::string> weather_keys();
  static bool is_weather_key(const std::string& key);

  virtual std::string weather_key_for_day(int64_t absolute_day) const = 0;
  /// {"weather", "weather_forecast"} of that day; pure.
  virtual Value weather_change_for_day(int64_t absolute_day) const = 0;
  /// {"weather", "weather_forecast"} with the day's first entry set to `key`.
  virtual Value weather_change_for_key(int64_t absolute_day, const std::string& key) const = 0;
  virtual Value initial_forecast(int64_t absolute_day) const = 0;
  /// Story hook tags of a weather key (a copy; may be empty).
  virtual Value story_hooks_for_weather(const std::string& key) const = 0;
};

}  // namespace tv
