#include "ui/gameplay/core/RollBuffer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

// The generator's step (see engine/core/Random.cpp): one LCG step per number.
constexpr uint64_t PCG_MULTIPLIER = 6364136223846793005ull;
constexpr uint64_t PCG_INCREMENT = 1442695040888963407ull;

}  // namespace

uint64_t RollBuffer::advance_state(uint64_t state, uint64_t draws) {
  // Jump-ahead of an LCG (Brown, "Random number generation with arbitrary
  // stride"): a saved cursor of any size resumes without drawing it out.
  uint64_t acc_mult = 1, acc_plus = 0;
  uint64_t cur_mult = PCG_MULTIPLIER, cur_plus = PCG_INCREMENT;
  while (draws > 0) {
    if (draws & 1u) {
      acc_mult *= cur_mult;
      acc_plus = acc_plus * cur_mult + cur_plus;
    }
    cur_plus = (cur_mult + 1) * cur_plus;
    cur_mult *= cur_mult;
    draws >>= 1u;
  }
  return acc_mult * state + acc_plus;
}

Value RollBuffer::state_to_value(uint64_t state) { return Value(static_cast<int64_t>(state)); }

bool RollBuffer::state_from_value(const Value& v, uint64_t& out) {
  if (v.is_number_unsigned()) {
    out = v.get<uint64_t>();
    return true;
  }
  if (v.is_number_integer()) {
    out = static_cast<uint64_t>(v.get<int64_t>());
    return true;
  }
  return false;  // a real cannot hold 64 bits exactly: resume from the cursor
}

void RollBuffer::ensure(Value& state, Value& rolls, int64_t minimum_size, int64_t fallback_seed) {
  if (!rolls.is_array()) rolls = Value::array();
  // Worked where it lies, twice a command: a copy of the section would copy
  // its rolls twice over.
  Value& section = state["random_state"];
  if (!section.is_object()) section = Value::object();
  const Value* seed_v = find(section, "seed");
  const int64_t seed = seed_v != nullptr && is_number(*seed_v) ? as_int(*seed_v) : fallback_seed;
  int64_t cursor = std::max<int64_t>(0, get_int(section, "generated_cursor", 0));

  SeededRng rng(static_cast<uint64_t>(seed));
  uint64_t saved_state = 0;
  const Value* rng_v = find(section, "rng_state");
  if (rng_v != nullptr && state_from_value(*rng_v, saved_state)) {
    rng.set_state(saved_state);
  } else {
    rng.set_state(advance_state(rng.state(), static_cast<uint64_t>(cursor)));
  }
  while (static_cast<int64_t>(rolls.size()) < minimum_size) {
    rolls.push_back(rng.randf());
    ++cursor;
  }
  section["seed"] = seed;
  section["rng_state"] = state_to_value(rng.state());
  section["generated_cursor"] = cursor;
  Value& kept = section["remaining_rolls"];
  if (!identical_values(kept, rolls)) kept = rolls;
}

Value RollBuffer::saved_rolls(const Value& state) {
  return get_array(dict_ref(state, "random_state"), "remaining_rolls");
}

int64_t RollBuffer::legacy_material_seed(const Value& state, const std::string& default_profile) {
  const int64_t day = TimeProgressionSystem::absolute_day_from_state(state);
  const int64_t silver = get_int(dict_ref(state, "market"), "silver_wen", 0);
  const std::string node = get_string(state, "current_node_id", "");
  const std::string profile = get_string(state, "build_profile", default_profile);
  const std::string text = fmt("%d:%d:%s:%s", day, silver, node, profile);
  // The hash is unsigned 32-bit, so its absolute value is itself.
  const int64_t hashed = static_cast<int64_t>(stable_hash(text));
  return std::max<int64_t>(1, std::llabs(hashed));
}

double RollBuffer::take(Value& rolls, double fallback) {
  if (!rolls.is_array() || rolls.empty()) return fallback;
  const double roll = as_float(rolls.front(), fallback);
  rolls.erase(rolls.begin());
  return roll;
}

}  // namespace tv
