// Found by the soak: a save record made by the runner must carry the
// milestones reached since the last load, and a loaded game must not fire
// them (and their rewards) a second time.

#include <gtest/gtest.h>

#include <string>

#include "ReliabilityHarness.h"
#include "cli/CliRunner.h"
#include "engine/core/Value.h"

namespace tv {
namespace {

Value answer(cli::CliRunner& runner, const Value& request) {
  const auto parsed = parse_json(runner.handle_line(canonical_json(request)));
  return parsed ? *parsed : Value::object();
}

bool has_id(const Value& list, const std::string& id) {
  for (const Value& entry : list) {
    if ((entry.is_string() && entry.get<std::string>() == id) || get_string(entry, "id") == id) return true;
  }
  return false;
}

TEST(CliRunnerReliabilityTest, MilestonesReachedInPlayTravelWithTheSaveAndDoNotFireAgain) {
  reliability::ScratchUserDir scratch("cli_milestones");
  cli::CliRunner runner(cli::CliRunner::Options{scratch.path().string(), TOLVASH_TEST_RES_DIR});
  ASSERT_TRUE(get_bool(answer(runner, Value{{"op", "new_game"}, {"options", {{"weather_seed", 7}}}}), "ok"));
  auto act = [](const char* id) {
    return Value{{"op", "dispatch"}, {"command", {{"type", "survival.execute_action"}, {"action_id", id}}}};
  };
  const Value rest = act("rest_conserve");
  // Fetch muddy water, then boil the first clean bowl of it.
  ASSERT_TRUE(get_bool(answer(runner, act("daily_water_plan"))["result"], "success"));
  const Value boiled = answer(runner, act("distill_dirty_water"));
  ASSERT_TRUE(has_id(array_ref(boiled["result"], "triggered_milestones"), "first_water_secured"))
      << "the first clean water reaches first_water_secured: " << boiled;

  const Value record = answer(runner, Value{{"op", "to_save"}})["result"];
  EXPECT_TRUE(has_id(array_ref(record, "achieved_milestones"), "first_water_secured"))
      << record["achieved_milestones"];

  // Loaded into a new game, the milestone is already reached.
  ASSERT_TRUE(get_bool(answer(runner, Value{{"op", "new_game"}}), "ok"));
  ASSERT_TRUE(get_bool(answer(runner, Value{{"op", "load_save"}, {"save", record}})["result"], "success"));
  const int64_t attitude = get_int(answer(runner, Value{{"op", "state"}})["result"], "village_attitude");
  const Value after = answer(runner, rest)["result"];
  EXPECT_FALSE(has_id(array_ref(after, "triggered_milestones"), "first_water_secured"))
      << after["triggered_milestones"];
  EXPECT_LE(get_int(answer(runner, Value{{"op", "state"}})["result"], "village_attitude"), attitude);

  // The same through the slot files.
  ASSERT_TRUE(get_bool(answer(runner, Value{{"op", "save"}}), "ok"));
  ASSERT_TRUE(get_bool(answer(runner, Value{{"op", "load"}}), "ok"));
  const Value reloaded = answer(runner, rest)["result"];
  EXPECT_FALSE(has_id(array_ref(reloaded, "triggered_milestones"), "first_water_secured"));
}

}  // namespace
}  // namespace tv
