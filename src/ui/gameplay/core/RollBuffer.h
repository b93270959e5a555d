#pragma once
// The shared roll buffer: pre-drawn uniform reals in [0, 1) that modules take
// from the front when they settle a command, so that a saved game meets exactly
// the rolls it would have met without the save.
//
// State section "random_state": {seed, rng_state (the generator's full 64-bit
// state, kept as an int64 bit pattern), generated_cursor (numbers drawn since
// seeding), remaining_rolls}. Only `ensure` draws from the generator; the
// generator itself is never kept, only its state number. Stateless class.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

class RollBuffer {
 public:
  static constexpr int64_t MINIMUM_SIZE = 32;

  /// Tops `rolls` up to at least `minimum_size` numbers and records the
  /// generator's position (and `rolls` itself) in the state's "random_state".
  /// `fallback_seed` serves when the section has no seed.
  static void ensure(Value& state, Value& rolls, int64_t minimum_size, int64_t fallback_seed);
  /// A copy of the saved "remaining_rolls" (empty when missing or not an array).
  static Value saved_rolls(const Value& state);
  /// A whole number of at least 1 derived from the day, silver, story node and
  /// build profile (`default_profile` when the state names none).
  static int64_t legacy_material_seed(const Value& state, const std::string& default_profile);

  /// Takes the first roll, or `fallback` when none is left (for modules).
  static double take(Value& rolls, double fallback);

  /// The generator state after `draws` more numbers from `state`, in O(log n).
  static uint64_t advance_state(uint64_t state, uint64_t draws);
  /// A 64-bit generator state as stored (int64 bit pattern) and back.
  static Value state_to_value(uint64_t state);
  static bool state_from_value(const Value& v, uint64_t& out);
};

}  // namespace tv
