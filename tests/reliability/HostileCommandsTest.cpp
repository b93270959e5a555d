// Random and malformed commands for every type the hub's modules settle, mixed
// with valid play. After each: nothing escaped, a refused command changed
// nothing but the action log, a preview changed nothing at all, the clock never
// went back, inventory counts stayed whole and non-negative and the logs kept
// their caps.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ReliabilityHarness.h"
#include "engine/core/Random.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"

namespace tv {
namespace {

// Argument names the modules read, and some they never do.
const std::vector<std::string>& argument_keys() {
  static const std::vector<std::string> keys = {"action_id",       "event_id",
                                                "choice_id",       "node_id",
                                                "option_id",       "recipe_id",
                                                "order_id",        "item_id",
                                                "amount",          "count",
                                                "quantity",        "days",
                                                "policy",          "policy_id",
                                                "period",          "plan_id",
                                                "script_id",       "page_index",
                                                "branch_id",       "arc_id",
                                                "scene_id",        "quest_id",
                                                "beat_id",         "checkpoint_id",
                                                "venture_id",      "stage_id",
                                                "member_id",       "job_id",
                                                "crisis_id",       "transaction_id",
                                                "domain",          "target",
                                                "feedback_mode",   "expected_stage_id",
                                                "action_revision", "source_command",
                                                "payload",         "unexpected_key"};
  return keys;
}

Value deep_value(int depth) {
  Value v = Value{{"leaf", -1}};
  for (int i = 0; i < depth; ++i) v = (i % 2) ? Value{{"k", v}} : Value::array({v});
  return v;
}

Value hostile_value(SeededRng& rng) {
  switch (rng.randi_range(0, 15)) {
    case 0:
      return nullptr;
    case 1:
      return rng.randi_range(0, 1) == 1;
    case 2:
      return -1;
    case 3:
      return 9007199254740992LL;  // 2^53: huge, short of int64's ends
    case 4:
      return -9007199254740992LL;
    case 5:
      return 1e300;
    case 6:
      return -1e300;
    case 7:
      return 0.5;
    case 8:
      return "";
    case 9:
      return std::string(4000, 'x');
    case 10:
      return "\xff\xfe\xe4\xb8";  // cut and invalid UTF-8
    case 11:
      return Value::array({1, "two", nullptr});
    case 12:
      return Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}};
    case 13:
      return deep_value(120);
    case 14:
      return "荒年";
    default:
      return rng.randi_range(-1000000, 1000000);
  }
}

Value hostile_command(const std::string& type, SeededRng& rng) {
  Value command = Value::object();
  switch (rng.randi_range(0, 9)) {
    case 0:
      break;  // no type at all
    case 1:
      command["type"] = hostile_value(rng);
      break;
    default:
      command["type"] = type;
  }
  const int64_t extra = rng.randi_range(0, 6);
  const auto& keys = argument_keys();
  for (int64_t i = 0; i < extra; ++i) {
    const std::string& key =
        keys[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(keys.size()) - 1))];
    command[key] = hostile_value(rng);
  }
  return command;
}

// The state without the parts a refusal is meant to touch.
std::string comparable(const Value& state, const std::string& type = "") {
  Value copy = state;
  // Refusals are logged, and a module refusal still tops up the roll buffer.
  if (copy.is_object()) {
    copy.erase("action_log");
    copy.erase("random_state");
    // A month refused by a standing crisis records the crisis on purpose, so
    // it blocks until resolved and the month can resume from it.
    if (type == "calendar.advance_period") {
      copy.erase("pending_period_resume");
      if (Value* calendar = find(copy, "calendar"); calendar != nullptr && calendar->is_object()) {
        calendar->erase("interruption");
      }
    }
  }
  return canonical_json(copy);
}

std::string first_difference(const Value& a, const Value& b) {
  for (const auto& [key, value] : a.items()) {
    if (key == "action_log" || key == "random_state") continue;
    if (!b.contains(key)) return key + " removed";
    if (canonical_json(value) != canonical_json(b[key])) return key + " changed";
  }
  for (const auto& [key, value] : b.items()) {
    if (!a.contains(key)) return key + " added";
  }
  return "";
}

TEST(HostileCommandsTest, MalformedCommandsForEveryHandledTypeChangeNothingAndBreakNothing) {
  auto hub = GameDataCenter::new_chapter1();
  // The first settled command reports the milestones a new game already
  // reaches (its purse), refused or not; have that happen before the checks.
  hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "read_mainline_story"}});
  std::vector<std::string> types = reliability::handled_types(*hub);
  ASSERT_GT(types.size(), 20u) << "the hub should offer its modules' command types";
  for (const char* odd :
       {"", "unknown.verb", "ui.storage_tab", "navigate.home", "survival", ".", "farm.plant_crop",
        "story.save_cinematic_checkpoint", "story.clear_cinematic_checkpoint"}) {
    types.push_back(odd);
  }
  types.push_back(std::string(4000, 's') + ".advance");

  const int64_t per_type = reliability::env_count("TOLVASH_HOSTILE_PER_TYPE", 6);
  SeededRng rng(13013);
  SeededRng play(31);
  int64_t tried = 0;
  int64_t ticks = reliability::clock_ticks(hub->state());
  std::vector<std::string> faults;
  std::set<std::string> fault_kinds;
  auto note = [&](const std::string& kind, const std::string& detail) {
    if (fault_kinds.insert(kind).second) faults.push_back(kind + ": " + detail);
  };

  for (int64_t round = 0; round < per_type; ++round) {
    for (const std::string& type : types) {
      const Value command = hostile_command(type, rng);
      const std::string label = command.dump(-1, ' ', false, Value::error_handler_t::replace).substr(0, 200);
      const Value before = hub->state();
      const std::string before_text = canonical_json(before);

      try {
        (void)hub->preview(command);
      } catch (const std::exception& e) {
        note("preview threw on " + get_string(command, "type"), label + ": " + e.what());
      }
      if (canonical_json(hub->state()) != before_text) note("preview wrote the state", label);

      Value result;
      try {
        result = hub->dispatch(command);
      } catch (const std::exception& e) {
        note("dispatch threw on " + get_string(command, "type"), label + ": " + e.what());
        continue;
      }
      ++tried;
      const std::string sent = get_string(command, "type");
      if (!get_bool(result, "success") && comparable(hub->state(), sent) != comparable(before, sent)) {
        note("refused " + get_string(command, "type") + " changed the state",
             first_difference(before, hub->state()) + " by " + label);
      }
      const std::string broken = reliability::broken_invariant(
          hub->state(), reliability::travels_back_in_time(command, result) ? 0 : ticks);
      if (!broken.empty()) note("invariant after " + get_string(command, "type"), broken + " by " + label);
      ticks = reliability::clock_ticks(hub->state());

      // Valid play between the hostile commands keeps the game moving.
      if (tried % 7 == 0) {
        const Value valid = reliability::random_valid_command(*hub, play);
        Value valid_result;
        try {
          valid_result = hub->dispatch(valid);
        } catch (const std::exception& e) {
          note("valid play threw", valid.dump() + ": " + e.what());
        }
        const std::string after_valid = reliability::broken_invariant(
            hub->state(), reliability::travels_back_in_time(valid, valid_result) ? 0 : ticks);
        if (!after_valid.empty()) note("invariant after valid play", after_valid + " by " + valid.dump());
        ticks = reliability::clock_ticks(hub->state());
      }
    }
  }
  // The game still saves and loads after all of it.
  const Value record = GameSaveCodec::to_save(*hub);
  auto reloaded = GameDataCenter::new_chapter1(GameDataCenter::chapter1_options_from_save(record));
  EXPECT_TRUE(get_bool(GameSaveCodec::load_save(*reloaded, record), "success"));
  for (const std::string& f : faults) ADD_FAILURE() << f;
  RecordProperty("commands_tried", std::to_string(tried));
}

}  // namespace
}  // namespace tv
