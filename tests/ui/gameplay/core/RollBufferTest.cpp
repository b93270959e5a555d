// The roll buffer: set-up, top-up, and the same rolls across a save and reload.

#include "ui/gameplay/core/RollBuffer.h"

#include <gtest/gtest.h>

#include "TestModules.h"
#include "engine/core/Random.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace {

using tv::Value;

std::vector<double> draws(uint64_t seed, int skip, int count) {
  tv::SeededRng rng(seed);
  for (int i = 0; i < skip; ++i) rng.randf();
  std::vector<double> out;
  for (int i = 0; i < count; ++i) out.push_back(rng.randf());
  return out;
}

TEST(RollBufferTest, SetUpFillsToThirtyTwoAfterTheGivenRolls) {
  struct Case {
    int given;
    int64_t cursor;
    size_t size;
  };
  for (const auto& c : std::vector<Case>{{0, 32, 32}, {5, 27, 32}, {40, 0, 40}}) {
    SCOPED_TRACE(c.given);
    Value sequence = Value::array();
    for (int i = 0; i < c.given; ++i) sequence.push_back(0.5);
    auto hub = tv::GameDataCenter::new_chapter1(Value{{"weather_seed", 77}, {"roll_sequence", sequence}});
    const Value& rs = hub->state()["random_state"];
    EXPECT_EQ(tv::get_int(rs, "generated_cursor"), c.cursor);
    EXPECT_EQ(rs["remaining_rolls"].size(), c.size);
    EXPECT_EQ(hub->roll_array(), rs["remaining_rolls"]);
    EXPECT_EQ(tv::get_int(rs, "seed"), 77);
    if (c.given == 5) {
      EXPECT_EQ(rs["remaining_rolls"][4], 0.5);
      EXPECT_EQ(tv::as_float(rs["remaining_rolls"][5]), draws(77, 0, 1)[0]);
    }
  }
}

// A module that takes three rolls each time it settles.
struct RollingGame {
  tv::test::CallLog log;
  tv::test::FakeModule* hunt = nullptr;
  std::unique_ptr<tv::GameDataCenter> hub;
  explicit RollingGame(Value state) {
    tv::GameModules modules;
    auto m = std::make_unique<tv::test::FakeModule>("hunting", &log, std::vector<std::string>{"hunting.act"});
    m->rolls_to_take = 3;
    hunt = m.get();
    modules.hunting = std::move(m);
    hub = std::make_unique<tv::GameDataCenter>(std::move(modules), std::move(state));
    hub->_restore_roll_state();
  }
  std::vector<double> act() {
    hunt->taken_rolls.clear();
    hub->dispatch(Value{{"type", "hunting.act"}});
    return hunt->taken_rolls;
  }
};

TEST(RollBufferTest, SaveAndReloadMeetTheSameRolls) {
  const Value start = tv::GameDataCenter::new_chapter1(Value{{"weather_seed", 9}})->state();

  RollingGame straight(start);
  straight.act();
  EXPECT_EQ(straight.hub->state()["random_state"]["remaining_rolls"].size(),
            29u);  // taken rolls are gone at once
  const std::vector<double> second = straight.act();
  EXPECT_EQ(tv::get_int(straight.hub->state()["random_state"], "generated_cursor"), 35);

  RollingGame before_save(start);
  before_save.act();
  // Through text, as a save file would carry it.
  const Value saved = tv::parse_json(tv::canonical_json(before_save.hub->state())).value();
  RollingGame reloaded(saved);
  EXPECT_EQ(reloaded.act(), second);
  // The same through a state swap on a running hub, as loading a save does.
  RollingGame swapped(start);
  swapped.hub->replace_state(saved);
  swapped.hub->_restore_roll_state();
  EXPECT_EQ(swapped.act(), second);

  // A state saved without the generator's state (or with it as a real) resumes from the cursor.
  for (const Value& rng_state : {Value(), Value(123.0)}) {
    Value old = saved;
    old["random_state"]["remaining_rolls"] = Value::array();
    old["random_state"]["generated_cursor"] = 40;
    if (rng_state.is_null()) {
      old["random_state"].erase("rng_state");
    } else {
      old["random_state"]["rng_state"] = rng_state;
    }
    RollingGame resumed(old);
    EXPECT_EQ(tv::as_float(resumed.hub->roll_array()[0]), draws(9, 40, 1)[0]);
  }
}

TEST(RollBufferTest, MissingSectionUsesTheLegacySeed) {
  Value state = Value{{"calendar_clock", Value{{"absolute_day", 3}, {"shichen", 0}}},
                      {"market", Value{{"silver_wen", 4500}}},
                      {"current_node_id", "wake"}};
  RollingGame game(state);
  const Value& rs = game.hub->state()["random_state"];
  const int64_t seed = tv::get_int(rs, "seed");
  EXPECT_EQ(seed, static_cast<int64_t>(tv::stable_hash("3:4500:wake:android_demo")));
  EXPECT_GE(seed, 1);
  EXPECT_EQ(rs["remaining_rolls"].size(), 32u);
  EXPECT_EQ(tv::as_float(rs["remaining_rolls"][0]), draws(static_cast<uint64_t>(seed), 0, 1)[0]);
}

// The section is topped up where it lies: its saved rolls end as the rolls in
// hand, value and kind, whatever it held, and its other members stay in place.
TEST(RollBufferTest, TheSavedRollsFollowTheRollsInHand) {
  struct Case {
    const char* name;
    Value held;  // the section before
    Value rolls;
  };
  const Value rolls = Value::array({0.25, 0.5, 0.75});
  const Case cases[] = {
      {"the same rolls", Value{{"seed", 4}, {"remaining_rolls", rolls}}, rolls},
      {"other rolls", Value{{"seed", 4}, {"remaining_rolls", Value::array({0.25, 0.5, 0.7})}}, rolls},
      {"whole numbers saved as fractions", Value{{"seed", 4}, {"remaining_rolls", Value::array({1.0, 0.0})}},
       Value::array({1, 0})},
      {"fewer rolls saved", Value{{"seed", 4}, {"remaining_rolls", Value::array({0.25})}}, rolls},
      {"no rolls saved", Value{{"note", "x"}, {"seed", 4}}, rolls},
      {"no section", Value(), rolls},
      {"a section of another kind", Value::array({1}), rolls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value state = Value{{"before", 1}, {"after", 2}};
    if (!c.held.is_null()) state["random_state"] = c.held;
    Value in_hand = c.rolls;
    tv::RollBuffer::ensure(state, in_hand, 0, 9);
    const Value& rs = state["random_state"];
    EXPECT_TRUE(tv::identical_values(rs["remaining_rolls"], c.rolls)) << tv::compact_json(rs);
    EXPECT_TRUE(tv::identical_values(in_hand, c.rolls));
    EXPECT_EQ(tv::get_int(rs, "seed"), c.held.is_object() ? 4 : 9);
    if (c.held.is_object() && tv::has(c.held, "note")) {
      EXPECT_EQ(rs.begin().key(), "note");
    }
    // The section keeps its place among the state's keys.
    EXPECT_EQ(std::next(state.begin(), 2).key(), "random_state");
  }
}

TEST(RollBufferTest, JumpAheadMatchesDrawingOut) {
  for (uint64_t n : {0ull, 1ull, 2ull, 31ull, 1000ull}) {
    tv::SeededRng drawn(5);
    for (uint64_t i = 0; i < n; ++i) drawn.next_u32();
    EXPECT_EQ(tv::RollBuffer::advance_state(tv::SeededRng(5).state(), n), drawn.state()) << n;
  }
  // A 64-bit state survives as an int64 bit pattern.
  uint64_t back = 0;
  ASSERT_TRUE(tv::RollBuffer::state_from_value(tv::RollBuffer::state_to_value(0xF000000000000001ull), back));
  EXPECT_EQ(back, 0xF000000000000001ull);
}

}  // namespace
