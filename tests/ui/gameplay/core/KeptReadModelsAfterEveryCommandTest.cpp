// The kept read models after every kind of command: from each played moment
// (a new game, day 10, day 31) the screen reads every record, one command
// goes out, and every record read again must be the one a hub that never
// built any gives for the same state. The commands: every type a module
// handles, bare, and every command record the home and full records offer
// (the rows, cards and buttons a player taps), each from the moment itself.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/core/Value.h"
#include "support/PlayedGame.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameModule.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

using Records = std::vector<std::pair<std::string, std::shared_ptr<const Value>>>;

// Every read model a screen can ask for.
Records read_models(GameDataCenter& hub) {
  Records out;
  out.emplace_back("full", hub.snapshot());
  out.emplace_back("home", hub.snapshot_home());
  for (const char* screen : {"farm", "storage", "hunting", "tech", "workshop"})
    out.emplace_back(screen, hub.snapshot_for_screen(screen));
  return out;
}

// The keys in which two records differ, in order.
std::string differing_keys(const Value& kept, const Value& built) {
  std::string out;
  for (const auto& [key, value] : built.items()) {
    const Value* other = find(kept, key);
    if (other == nullptr || compact_json(*other) != compact_json(value)) out += key + " ";
  }
  for (const auto& [key, value] : kept.items())
    if (!has(built, key)) out += key + "(extra) ";
  if (out.empty() && compact_json(kept) != compact_json(built)) out = "(key order)";
  return out;
}

// Every command record in `v`: a dictionary with a dotted "type" that is not a logged result.
void collect_commands(const Value& v, std::vector<Value>& out) {
  if (v.is_object()) {
    const Value* type = find(v, "type");
    if (type != nullptr && type->is_string() && type->get<std::string>().find('.') != std::string::npos &&
        !has(v, "success"))
      out.push_back(v);
    for (const auto& [key, child] : v.items())
      if (!ends_with(key, "_log")) collect_commands(child, out);
  } else if (v.is_array()) {
    for (const Value& child : v) collect_commands(child, out);
  }
}

std::vector<Value> commands_of(GameDataCenter& hub) {
  std::vector<Value> out;
  std::set<std::string> seen;
  auto add = [&](const Value& command) {
    if (seen.insert(canonical_json(command)).second) out.push_back(command);
  };
  for (GameModule* module : hub.dispatch_order())
    for (const std::string& type : module->handled()) add(Value{{"type", type}});
  std::vector<Value> offered;
  collect_commands(*hub.snapshot_home(), offered);
  collect_commands(*hub.snapshot(), offered);
  for (const Value& command : offered) add(command);
  return out;
}

class KeptReadModelsAfterEveryCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }
};

// One moment: the played state, and the commands tried from it.
void check_every_command(GameDataCenter& hub, GameDataCenter& fresh, const play::PlayedMoment& moment) {
  play::restore(hub, moment);
  const std::vector<Value> commands = commands_of(hub);
  for (const Value& command : commands) {
    SCOPED_TRACE(canonical_json(command));
    play::restore(hub, moment);
    read_models(hub);  // what the screen read before the tap, let go of
    hub.dispatch(command);
    // A refusal before any module keeps the records it found, with the action
    // log they had: only rebuilt records are compared.
    if (hub.snapshot_cached()) continue;
    const Records kept = read_models(hub);
    fresh.replace_state(hub.state());
    const Records built = read_models(fresh);
    for (size_t i = 0; i < kept.size(); ++i)
      EXPECT_EQ(differing_keys(*kept[i].second, *built[i].second), "") << kept[i].first;
  }
}

TEST_F(KeptReadModelsAfterEveryCommandTest, EveryRecordEqualsARebuildFromThePlayedMoments) {
  auto hub = GameDataCenter::new_chapter1(play::play_options());
  const std::vector<play::PlayedMoment> moments =
      play::play_moments(*hub, {{"new game", 1}, {"day 10", 10}, {"day 31", 31}});
  auto fresh = GameDataCenter::new_chapter1(play::play_options());
  for (const play::PlayedMoment& moment : moments) {
    SCOPED_TRACE(moment.name);
    check_every_command(*hub, *fresh, moment);
  }
}

// Commands that only mean something after another: each row plays its steps
// from a new game, reading every record before each one.
TEST_F(KeptReadModelsAfterEveryCommandTest, EveryRecordEqualsARebuildThroughShortPlays) {
  struct Row {
    const char* name;
    std::vector<Value> steps;
  };
  const Value select_plot = Value{{"type", "farm.select_plot"}, {"plot_id", 1}};
  const Value accept = Value{{"type", "trade.accept_order"}, {"order_id", "firewood_order_d1"}};
  const std::vector<Row> rows = {
      {"an order accepted holds its goods back", {select_plot, accept}},
      {"an order accepted then abandoned gives them back",
       {select_plot, accept, Value{{"type", "trade.abandon_order"}, {"order_id", "firewood_order_d1"}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto hub = GameDataCenter::new_chapter1(play::play_options());
    auto fresh = GameDataCenter::new_chapter1(play::play_options());
    for (const Value& step : row.steps) {
      SCOPED_TRACE(canonical_json(step));
      read_models(*hub);
      const Value result = hub->dispatch(step);
      ASSERT_TRUE(get_bool(result, "success")) << canonical_json(result);
      const Records kept = read_models(*hub);
      fresh->replace_state(hub->state());
      const Records built = read_models(*fresh);
      for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(differing_keys(*kept[i].second, *built[i].second), "") << kept[i].first;
    }
  }
}

}  // namespace
}  // namespace tv
