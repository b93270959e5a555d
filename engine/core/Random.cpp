// The stable string hash (FNV-1a 32) and the PCG32 generator. Their outputs
// reach saved games: any change here breaks old saves and fixed-value tests.

#include "engine/core/Random.h"

namespace tv {

namespace {

constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
constexpr uint64_t kPcgMultiplier = 6364136223846793005ull;
constexpr uint64_t kPcgIncrement = 1442695040888963407ull;

}  // namespace

uint32_t stable_hash(std::string_view text) {
  uint32_t h = kFnvOffset;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= kFnvPrime;
  }
  return h;
}

void SeededRng::set_seed(uint64_t seed) {
  // pcg32_srandom with the fixed stream.
  state_ = 0;
  next_u32();
  state_ += seed;
  next_u32();
}

uint32_t SeededRng::next_u32() {
  uint64_t old = state_;
  state_ = old * kPcgMultiplier + kPcgIncrement;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double SeededRng::randf() { return static_cast<double>(next_u32()) / 4294967296.0; }

int64_t SeededRng::randi_range(int64_t lo, int64_t hi) {
  if (hi <= lo) return lo;
  // Unsigned arithmetic: the span of the full int64 range wraps to 0.
  uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1u;
  uint64_t draw = 0;
  if (span != 0 && span <= (uint64_t{1} << 32)) {
    draw = next_u32() % span;
  } else {
    uint64_t high = next_u32();
    uint64_t wide = (high << 32) | next_u32();
    draw = span == 0 ? wide : wide % span;
  }
  return static_cast<int64_t>(static_cast<uint64_t>(lo) + draw);
}

}  // namespace tv
