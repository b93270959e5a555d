#pragma once
// The stable string hash and the seeded generator.
//
// Both reach saved games, so their outputs are fixed forever: the same values
// on every platform and compiler. Never replace them with std::hash or the
// standard distributions.

#include <cstdint>
#include <string_view>

namespace tv {

/// FNV-1a 32-bit over the UTF-8 bytes, as an unsigned 32-bit value.
uint32_t stable_hash(std::string_view text);

/// PCG32 (XSH-RR) with a fixed stream. Its whole state is one 64-bit number.
class SeededRng {
 public:
  explicit SeededRng(uint64_t seed = 0) { set_seed(seed); }
  /// Re-seeds; the same seed always gives the same sequence.
  void set_seed(uint64_t seed);
  uint64_t state() const { return state_; }
  void set_state(uint64_t state) { state_ = state; }
  uint32_t next_u32();
  /// Uniform real in [0, 1).
  double randf();
  /// Uniform integer in [lo, hi] (inclusive); lo when hi < lo.
  int64_t randi_range(int64_t lo, int64_t hi);

 private:
  uint64_t state_ = 0;
};

}  // namespace tv
