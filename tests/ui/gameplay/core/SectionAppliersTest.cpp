// A module's section applier and its normaliser give one answer: a stored
// record brought to form by an empty change is the normaliser's record.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameModule.h"
#include "ui/gameplay/core/GameModules.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv {
namespace {

// One row pairs a stored value, often of the wrong shape, with the module that must both normalise
// that section and apply changes to it.
struct Case {
  const char* name;
  const char* section;
  // A picker rather than a pointer, because the rows are built before the hub that owns the
  // modules exists.
  std::function<const GameModule*(const GameModules&)> module;
  Value stored;
};

TEST(SectionAppliersTest, AnEmptyChangeLeavesTheNormalisedRecord) {
  const std::vector<Case> cases = {
      {"cooking, mistyped", "cooking",
       [](const GameModules& m) -> const GameModule* { return m.cooking.get(); },
       Value{{"recipe_mastery", "x"}, {"seen_ingredient_ids", 3}, {"pending_next_day_energy", -2}}},
      {"cooking, not a record", "cooking",
       [](const GameModules& m) -> const GameModule* { return m.cooking.get(); }, Value(4)},
      {"farm, plots missing", "farm", [](const GameModules& m) -> const GameModule* { return m.farm.get(); },
       Value{{"selected_plot_id", 2}, {"tasks", "x"}}},
      {"farm, not a record", "farm", [](const GameModules& m) -> const GameModule* { return m.farm.get(); },
       Value("x")},
      {"trade, mistyped lists", "trade",
       [](const GameModules& m) -> const GameModule* { return m.trade.get(); },
       Value{{"daily_orders", 1}, {"sold_today", Value::array()}}},
      {"trade, not a record", "trade",
       [](const GameModules& m) -> const GameModule* { return m.trade.get(); }, Value::array()},
      {"xinhuo, out of bounds", "xinhuo",
       [](const GameModules& m) -> const GameModule* { return m.xinhuo.get(); },
       Value{{"points", -4}, {"dew_current", 9}, {"pending_toasts", "x"}}},
      {"xinhuo, not a record", "xinhuo",
       [](const GameModules& m) -> const GameModule* { return m.xinhuo.get(); }, Value(1)},
      {"run, mistyped", "run_state",
       [](const GameModules& m) -> const GameModule* { return m.run_lifecycle.get(); },
       Value{{"checkpoints", Value::array()}, {"fate_ledger", "x"}}},
      {"run, not a record", "run_state",
       [](const GameModules& m) -> const GameModule* { return m.run_lifecycle.get(); }, Value(2)},
  };
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameModule* module = c.module(hub->modules());
    // The applier is reached as a second interface on the same module object. A module without it
    // gives null here, and the assertion then ends the whole test, not just this row.
    const auto* applier = dynamic_cast<const SectionChangeApplier*>(module);
    ASSERT_NE(applier, nullptr);
    // Each row works on its own copy, since one hub serves them all and a malformed section must
    // not carry over into the next row.
    Value state = hub->state();
    state[c.section] = c.stored;
    // Worked out before the applier runs, because apply_section_change rewrites the state in
    // place. The state passed here already holds the malformed section, so both paths start from
    // the same input.
    const Value expected = module->ensure_state_defaults(c.stored, state);
    // Rows that store 4, "x" or an empty array must come out as an object too. Without this check,
    // two equally unusable answers would still compare equal below.
    ASSERT_TRUE(expected.is_object());
    // The change names no field, so any difference from the stored value comes from normalising
    // alone.
    applier->apply_section_change(state, Value::object());
    EXPECT_EQ(compact_json(state[c.section]), compact_json(expected));
  }
}

}  // namespace
}  // namespace tv
