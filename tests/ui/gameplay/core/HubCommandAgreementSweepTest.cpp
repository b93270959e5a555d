// The hub's own preview against the hub's own dispatch, for every command type
// a real chapter handles, in the played moments the screen sweep shows (a new
// game, day 10, day 31): a command the preview offers must not be refused when
// it is sent, one it greys out must not go through, and a greyed-out command
// gives the reason the refusal gives (or the words of its own its rules give
// the preview, PreviewWords.h). Unlike the module sweep beside it, this
// goes through everything the hub puts before the modules: the gates, the
// night's rest the home bar locks, the internal metadata commands.
//
// The commands: each type bare, every command record the home and full
// records offer (the bar's cards stamped as the screen sends them), the rest
// as the hub's rest popup sends it, and the survival action of every id the
// bar can show. Each one starts from the moment itself, its rolls included.

#include <gtest/gtest.h>

#include <map>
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
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/core/PreviewWords.h"

namespace tv {
namespace {

using preview_words::own_preview_words;

// A survival action is taken whether its roll succeeds or not: a missed roll
// is an outcome (costs spent, no "blocked"), not a refusal.
const std::map<std::string, const char*> ROLL_DEPENDENT = {
    {"survival.execute_action", "a survival action succeeds by its success rate against a roll"},
};

const std::vector<std::pair<std::string, int64_t>>& stops() {
  static const std::vector<std::pair<std::string, int64_t>> out = {
      {"new game", 1}, {"day 10", 10}, {"day 31", 31}};
  return out;
}

const std::vector<play::PlayedMoment>& moments() {
  static const std::vector<play::PlayedMoment> out = [] {
    auto hub = GameDataCenter::new_chapter1(play::play_options());
    return play::play_moments(*hub, stops());
  }();
  return out;
}

// Every command record somewhere in `v`: a dictionary with a dotted "type"
// that is not a logged result.
void collect_commands(const Value& v, std::vector<Value>& out) {
  if (v.is_object()) {
    const Value* type = find(v, "type");
    if (type != nullptr && type->is_string() && type->get<std::string>().find('.') != std::string::npos &&
        !has(v, "success"))
      out.push_back(v);
    for (const auto& [key, child] : v.items()) {
      if (!ends_with(key, "_log")) collect_commands(child, out);
    }
  } else if (v.is_array()) {
    for (const Value& child : v) collect_commands(child, out);
  }
}

// The ids of the packaged action table: every card the home bar builds is one of them.
std::vector<std::string> bar_action_ids() {
  const auto text = files::read_text("res://ui/gameplay/data/chapter1_actions.json");
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  std::vector<std::string> out;
  if (parsed)
    for (const Value& action : array_ref(*parsed, "actions")) out.push_back(get_string(action, "id"));
  return out;
}

// The commands tried in one moment, without repeats.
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
  for (const std::string& id : bar_action_ids())
    add(Value{{"type", "survival.execute_action"}, {"action_id", id}});
  Value rest = play::rest_as_sent(play::bar_card(hub, "rest_conserve"));
  rest["feedback_mode"] = "page_custom";
  rest["suppress_day_transition"] = true;
  add(rest);
  return out;
}

// Whether the hub took the command: it settled, or (a roll-dependent type)
// it was settled and only its roll failed.
bool taken(const std::string& type, const Value& result) {
  if (get_bool(result, "success")) return true;
  return ROLL_DEPENDENT.count(type) != 0 && !get_bool(result, "blocked");
}

// The reason a refused preview gives: its body, else a survival action's disabled reason.
std::string preview_reason(const Value& preview) {
  const std::string body = get_string(preview, "body");
  return body.empty() ? get_string(preview, "disabled_reason") : body;
}

class HubCommandAgreementSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }
};

TEST_F(HubCommandAgreementSweepTest, TheHubsPreviewAgreesWithItsDispatch) {
  std::vector<std::string> disagreements;
  size_t offered = 0, refused = 0;
  for (const play::PlayedMoment& moment : moments()) {
    auto hub = GameDataCenter::new_chapter1(play::play_options());
    play::restore(*hub, moment);
    const std::vector<Value> commands = commands_of(*hub);
    for (const Value& command : commands) {
      // Each command from the moment itself: nothing an earlier one did carries over.
      play::restore(*hub, moment);
      const std::string type = get_string(command, "type");
      const Value preview = hub->preview(command);
      const Value result = hub->dispatch(command);
      const bool available = get_bool(preview, "available");
      (available ? offered : refused) += 1;
      std::string why;
      if (available != taken(type, result)) {
        why = std::string("preview ") + (available ? "offers it" : "greys it out") + " | dispatch " +
              (taken(type, result)
                   ? "takes it"
                   : "refuses it: " + get_string(result, "title") + " " + get_string(result, "body"));
      } else if (!available && !own_preview_words(type, preview) && !preview_reason(preview).empty() &&
                 preview_reason(preview) != get_string(result, "body")) {
        why = "preview says " + preview_reason(preview) + " | dispatch says " + get_string(result, "body");
      }
      if (!why.empty()) disagreements.push_back(moment.name + " | " + canonical_json(command) + " | " + why);
    }
  }
  EXPECT_GT(offered, 0u);
  EXPECT_GT(refused, 0u);
  std::string report;
  for (const std::string& line : disagreements) report += "\n  " + line;
  EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " disagreements:" << report;
}

// Each gate in a state that closes it, most of which the played moments never
// reach: the preview greys the command out with the very words the dispatch
// refuses it with. A preview answers what the command would do now, so the
// stale stamp alone is left to the dispatch; an internal metadata command
// meets the gates before it, not the stamp.
TEST_F(HubCommandAgreementSweepTest, EveryGateStopsThePreviewAsItStopsTheDispatch) {
  struct Row {
    const char* gate;
    Value options;
    const char* flag;  // a story flag set first, or ""
    const char* run;   // the run's status, or "" as it starts
    Value command;
    const char* refusal;  // the dispatch's refusal title, "" when it goes through
    bool previewed;       // the preview refuses it too, with the same words
  };
  const Value ads = Value{{"ads", Value{{"enabled", true}, {"rewarded_rewind_enabled", true}}}};
  const Value rest = Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}};
  const Value stale = Value{{"type", "mainline.consume_story"}, {"expected_stage_id", "no_such_stage"}};
  const Value checkpoint = Value{{"type", "story.save_cinematic_checkpoint"},
                                 {"script_id", "ch1_act01_wake"},
                                 {"expected_stage_id", "no_such_stage"}};
  const Value none = Value::object();
  const Row rows[] = {
      {"rewarded rewind", Value{{"ads_config", ads}}, "", "", Value{{"type", "run.rewind_checkpoint"}},
       "请先完成激励广告", true},
      {"release feature", none, "", "", Value{{"type", "tea.accept_request"}}, "玩法尚未开放", true},
      {"first water", none, "first_meal_done", "", Value{{"type", "farm.select_plot"}, {"plot_id", 1}},
       "先补一口救命水", true},
      {"locked run", none, "", "ending", Value{{"type", "mainline.consume_story"}}, "这一梦已经断了", true},
      {"locked run, a metadata command", none, "", "ending", checkpoint, "这一梦已经断了", true},
      {"night's rest", none, "", "", rest, "暂不能行动", true},
      {"stale stamp", none, "", "", stale, "眼下局势已变", false},
      {"stale stamp on a metadata command", none, "", "", checkpoint, "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.gate);
    auto hub = GameDataCenter::new_chapter1(row.options);
    if (*row.flag != '\0') hub->apply_effects(Value{{"set_flag", row.flag}});
    if (*row.run != '\0') {
      Value state = hub->state();
      state["run_state"]["status"] = row.run;
      hub->replace_state(std::move(state));
    }
    const Value preview = hub->preview(row.command);
    const Value result = hub->dispatch(row.command);
    EXPECT_EQ(get_bool(result, "success"), *row.refusal == '\0') << result;
    if (*row.refusal != '\0') {
      EXPECT_EQ(get_string(result, "title"), row.refusal);
    }
    EXPECT_EQ(get_bool(preview, "available"), !row.previewed) << preview;
    if (row.previewed) {
      EXPECT_EQ(get_string(preview, "title"), get_string(result, "title"));
      EXPECT_EQ(get_string(preview, "body"), get_string(result, "body"));
    }
  }
}

}  // namespace
}  // namespace tv
