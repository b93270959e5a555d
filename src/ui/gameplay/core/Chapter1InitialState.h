#pragma once
// Chapter1InitialState: the state dictionary a new game (or a new life after a
// rebirth) starts from, and the records the hub keeps beside it.
//
// Invariants:
//  - Every top-level key of a new game is present, whatever modules the hub
//    holds: a module the game does not have yet leaves its section as an empty
//    dictionary (or the fixed default its owner documents); only the weather
//    keys, which readers default themselves, wait for the weather module.
//  - Nothing here writes the hub; the builder only reads the configuration and
//    asks the modules for their initial states.
//  - The weather seed of the game is kept in the state (`weather_seed`), so a
//    hub built again for a saved game draws the same weather and market seed.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

struct GameModules;

class Chapter1InitialState {
 public:
  static constexpr const char* WEATHER_SEED_KEY = "weather_seed";
  static constexpr const char* DEFAULT_WEATHER_TAG = "drought_crisis";

  /// What the builder reads besides the modules.
  struct Inputs {
    const Value* balance = nullptr;         // balance_chapter1.json (offset written in)
    const Value* release_config = nullptr;  // normalised
    std::string build_profile = "android_demo";
    Value initial_clock = Value::object();  // the time component's initial clock
    int64_t weather_seed = 0;
  };

  /// The new-game dictionary, keys in the documented order.
  static Value build(const GameModules& modules, const Inputs& inputs);

  /// What the set-up adds after the builder: household health defaults, the
  /// long-form sections, the mainline, evidence and quest defaults (in that
  /// order, each seeing the ones before) and the interruption stack.
  static void complete_new_game(Value& state, const GameModules& modules);

  /// One record per release feature: intro_claimed false, content_version
  /// max(1, configured), runtime {}.
  static Value default_feature_progress(const Value& release_config);
  /// {run_rewind_once_used false, processed_transactions []}.
  static Value default_rewarded_ad_state();
  /// {"ads": {the 18 fields}}; every other key dropped.
  static Value normalize_ads_config(const Value& value);
  /// The top-level keys of a new game, in builder order (tests and tools).
  static const std::vector<std::string>& top_level_keys();

  /// The weather seed recorded in a state: `weather_seed`, else the roll
  /// buffer's `random_state.seed`; 0 when neither is a whole number.
  static int64_t weather_seed_of(const Value& state);
};

}  // namespace tv
