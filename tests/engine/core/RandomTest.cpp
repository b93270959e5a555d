/*
 * Pins exact numbers of the string hash and the seeded generator, and checks that draws stay in
 * their range. The generator's position lies entirely in its state: saved after some draws and set
 * on another instance, it continues the same sequence. Integer ranges include both bounds.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
namespace {

// These numbers reach saved games. If one changes, old saves replay differently:
// fix the code, never the table.
TEST(StableHash, FixedValues) {
  struct Row {
    std::string text;
    uint32_t hash;
  };
  const std::vector<Row> rows = {
      {"", 2166136261u},
      {"a", 3826002220u},
      {"vuz", 2320991370u},
      {"托尔瓦什", 124351332u},
  };
  for (const auto& row : rows) EXPECT_EQ(stable_hash(row.text), row.hash) << row.text;
}

TEST(SeededRng, FixedSequenceForSeed42) {
  SeededRng rng(42);
  // Seeding transforms the seed, so the state is not simply 42 before the first draw.
  EXPECT_EQ(rng.state(), 10915315373440060052ull);
  const std::vector<uint32_t> draws = {3270867926u, 1795671209u, 1924641435u, 1143034755u, 4121910957u};
  // randf() uses up one 32-bit draw and divides it by 2^32: the first gives 3270867926 /
  // 4294967296, about 0.7616. Even the largest draw stays below 1.
  for (uint32_t d : draws) EXPECT_EQ(rng.randf(), d / 4294967296.0);

  SeededRng again(0);
  again.set_seed(42);
  for (uint32_t d : draws) EXPECT_EQ(again.next_u32(), d);
}

TEST(SeededRng, ResumesFromSavedState) {
  SeededRng rng(42);
  for (int i = 0; i < 3; ++i) rng.next_u32();
  EXPECT_EQ(rng.state(), 11304305752480022717ull);

  // The state goes through the save's JSON text and comes back exactly.
  Value save = object();
  // The state here, 11304305752480022717, is above the int64_t maximum. The cast stores it as the
  // negative number with the same bits, and the cast back to uint64_t restores it.
  save["random_state"] = static_cast<int64_t>(rng.state());
  auto loaded = parse_json(canonical_json(save));
  ASSERT_TRUE(loaded.has_value());
  SeededRng resumed;
  resumed.set_state(static_cast<uint64_t>(get_int(*loaded, "random_state")));
  EXPECT_EQ(resumed.next_u32(), 1143034755u);
  EXPECT_EQ(resumed.next_u32(), 4121910957u);
  EXPECT_EQ(rng.next_u32(), 1143034755u);
}

TEST(SeededRng, RandfStaysInUnitInterval) {
  SeededRng rng(7);
  for (int i = 0; i < 10000; ++i) {
    double x = rng.randf();
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
  }
}

TEST(SeededRng, RandiRange) {
  SeededRng dice(7);
  std::vector<int64_t> rolls;
  for (int i = 0; i < 8; ++i) rolls.push_back(dice.randi_range(1, 6));
  EXPECT_EQ(rolls, (std::vector<int64_t>{4, 1, 3, 1, 5, 6, 1, 5}));

  struct Row {
    int64_t lo, hi;
  };
  const int64_t min = std::numeric_limits<int64_t>::min();
  const int64_t max = std::numeric_limits<int64_t>::max();
  // The range from min to max holds 2^64 values, a count that does not fit in uint64_t; the pairs
  // at both ends would expose overflow when an offset is added.
  const std::vector<Row> rows = {{-3, 3},        {0, 0},         {min, max},
                                 {min, min + 1}, {max - 1, max}, {0, int64_t{1} << 40}};
  SeededRng rng(99);
  for (const auto& row : rows) {
    for (int i = 0; i < 200; ++i) {
      int64_t v = rng.randi_range(row.lo, row.hi);
      ASSERT_GE(v, row.lo);
      ASSERT_LE(v, row.hi);
    }
  }
  uint64_t before = rng.state();
  // Reversed bounds return the first argument.
  EXPECT_EQ(rng.randi_range(5, 2), 5);
  EXPECT_EQ(rng.state(), before) << "an empty range draws nothing";

  // Every face of a small range turns up.
  std::vector<int> seen(3, 0);
  for (int i = 0; i < 300; ++i) ++seen[static_cast<size_t>(rng.randi_range(0, 2))];
  // About 100 of the 300 draws are expected for each value, so 50 leaves a wide margin, and the
  // fixed seed makes the result repeatable.
  for (int n : seen) EXPECT_GT(n, 50);
}

}  // namespace
}  // namespace tv
