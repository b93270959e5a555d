/*
 * Runs a table of command results through the normalizing step and checks the four keys it leaves
 * in each: execution status, outcome, severity and feedback mode. The keys are derived from the
 * result's own flags and resource changes together with the command's type and requested mode.
 * Each row starts from a fresh copy, so the rows do not affect one another.
 */
#include "ui/gameplay/core/ResultSchema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tv::Value;

// Builds a changes record with nothing but deltas, so the severity rows rest on the deltas alone,
// without before or after figures.
Value resources(std::initializer_list<std::pair<const char*, Value>> deltas) {
  Value r = Value::object();
  for (const auto& [k, d] : deltas) r[k] = Value{{"delta", d}};
  return Value{{"resources", r}};
}

// The inputs are a result and its command; the four texts after them are the expected keys.
struct Case {
  const char* name;
  Value result;
  Value command;
  const char* status;
  const char* outcome;
  const char* severity;
  const char* feedback;
};

TEST(ResultSchemaTest, NormalizeDerivesTheFourKeys) {
  // A gain of 12 grain outweighs the loss of 3 water and gives a reward. A gain of 9.9 counts as
  // 9, falls short, and the loss then makes it a warning. A requested mode is trimmed before it is
  // read, and an unknown one gives way to the rule for the command's type. A refusal is shown
  // globally even when silence was asked for.
  const std::vector<Case> cases = {
      {"plain refusal is loud even for a silent type",
       {{"success", false}},
       {{"type", "farm.select_plot"}},
       "error",
       "neutral",
       "info",
       "global"},
      {"blocked",
       {{"success", false}, {"blocked", true}},
       {{"type", "farm.plant_crop"}},
       "blocked",
       "neutral",
       "info",
       "global"},
      {"craft ran but failed",
       {{"success", true}, {"craft_success", false}},
       {{"type", "workshop.craft"}},
       "accepted",
       "failure",
       "loss",
       "global"},
      {"failed craft with a milestone",
       {{"success", true}, {"craft_success", false}, {"triggered_milestones", Value::array({"m"})}},
       {{"type", "workshop.craft"}},
       "accepted",
       "failure",
       "critical",
       "global"},
      {"failed expedition",
       {{"success", true}, {"expedition_success", false}},
       {{"type", "squad.start_expedition"}},
       "accepted",
       "failure",
       "loss",
       "global"},
      {"big gain beats a loss",
       {{"success", true},
        {"outcome", "neutral"},
        {"changes", resources({{"grain_sheng", 12.0}, {"water", -3}})}},
       {{"type", "farm.harvest_plot"}},
       "accepted",
       "neutral",
       "reward",
       "global"},
      {"a gain of 9.9 is cut to 9",
       {{"success", true},
        {"outcome", "neutral"},
        {"changes", resources({{"grain_sheng", 9.9}, {"water", -3}})}},
       {{"type", "farm.harvest_plot"}},
       "accepted",
       "neutral",
       "warning",
       "global"},
      {"partial is a warning",
       {{"success", true}, {"outcome", "partial"}},
       {{"type", "x.y"}},
       "accepted",
       "partial",
       "warning",
       "global"},
      {"kept severity",
       {{"success", true}, {"severity", "info"}, {"changes", resources({{"water", -3}})}},
       {{"type", "x.y"}},
       "accepted",
       "success",
       "info",
       "global"},
      {"silent by prefix",
       {{"success", true}},
       {{"type", "workshop.select_recipe"}},
       "accepted",
       "success",
       "reward",
       "silent"},
      {"asked global",
       {{"success", true}},
       {{"type", "workshop.select_recipe"}, {"feedback_mode", " global "}},
       "accepted",
       "success",
       "reward",
       "global"},
      {"unknown mode falls back to the prefix",
       {{"success", true}},
       {{"type", "workshop.select_recipe"}, {"feedback_mode", "loud"}},
       "accepted",
       "success",
       "reward",
       "silent"},
      {"any storage.select_ type",
       {{"success", true}},
       {{"type", "storage.select_tab_grain"}},
       "accepted",
       "success",
       "reward",
       "silent"},
      {"asked silence cannot hide a refusal",
       {{"success", false}},
       {{"type", "x.y"}, {"feedback_mode", "silent"}},
       "error",
       "neutral",
       "info",
       "global"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The normalizing step writes into the value it is given, and the table's rows are const, so
    // it works on a copy.
    Value result = c.result;
    tv::ResultSchema::normalize(result, c.command);
    EXPECT_EQ(tv::get_string(result, "execution_status"), c.status);
    EXPECT_EQ(tv::get_string(result, "outcome"), c.outcome);
    EXPECT_EQ(tv::get_string(result, "severity"), c.severity);
    EXPECT_EQ(tv::get_string(result, "feedback_mode"), c.feedback);
  }
}

}  // namespace
