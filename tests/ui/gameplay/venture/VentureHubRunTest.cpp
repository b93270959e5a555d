// The soap line played through the real command road of a packaged chapter:
// from locked to scale, one stage per command, with the stage choice, the
// workshop craft, the proof arc and the first trade order doing the steps.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

Value release_all_on() {
  const auto text = files::read_text("res://config/release/internal_all_on.json");
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed ? *parsed : Value::object();
}

// A new game whose workshop is already built, so crafts can start.
std::unique_ptr<GameDataCenter> new_hub() {
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}, {"release_config", release_all_on()}});
  Value state = hub->state();
  state["manor"]["building_levels"]["workshop"] = 1;
  hub->replace_state(state);
  return hub;
}

const Value& soap(const GameDataCenter& hub) { return hub.state()["ventures"]["ventures"]["soap"]; }
std::string soap_stage(const GameDataCenter& hub) { return get_string(soap(hub), "stage"); }

void give(GameDataCenter& hub, Value items) {
  hub.apply_effects(Value{{"inventory_change", std::move(items)}});
}

// The id of today's offered order drawn from that template, "" when none is offered.
std::string offered_order(const GameDataCenter& hub, const std::string& template_id) {
  for (const Value& order : array_ref(dict_ref(hub.state(), "trade"), "daily_orders")) {
    if (get_string(order, "template_id") == template_id) return get_string(order, "id");
  }
  return "";
}

TEST(VentureHubRunTest, SoapClimbsFromLockedToScaleThroughCommands) {
  auto hub = new_hub();
  ASSERT_EQ(soap_stage(*hub), "locked");
  EXPECT_EQ(get_string(hub->snapshot()->at("venture_overview")["actions"][0], "title"), "等待线索");

  // Enough wood ash in store reveals the line at the next successful command.
  const int64_t ash = get_int(hub->state()["inventory"], "wood_ash", 0);
  give(*hub, Value{{"wood_ash", 3}});
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "venture.focus"}, {"venture_id", "salt"}}), "success"));
  EXPECT_EQ(soap_stage(*hub), "clue");
  EXPECT_TRUE(get_bool(soap(*hub), "unlocked"));
  EXPECT_EQ(get_string(hub->state()["ventures"], "selected_venture_id"), "soap") << "a step selects its line";
  EXPECT_EQ(get_array(soap(*hub), "completed_stages"), Value::array());

  // The ash-water trial is a stage choice into research; it spends the ash.
  const Value research =
      hub->dispatch(Value{{"type", "venture.resolve_stage_choice"}, {"choice_id", "ash_water_trial"}});
  ASSERT_TRUE(get_bool(research, "success")) << research.dump();
  EXPECT_EQ(soap_stage(*hub), "research");
  EXPECT_EQ(get_array(soap(*hub), "completed_stages"), Value::array({"clue"}));
  EXPECT_EQ(get_int(hub->state()["inventory"], "wood_ash", 0), ash);

  // Starting a craft of the rough soap gives the prototype stage.
  give(*hub, Value{{"tallow", 2}, {"wood_ash", 2}, {"fuel", 1}});
  const Value craft = hub->dispatch(Value{{"type", "workshop.craft"}, {"recipe_id", "rough_soap"}});
  ASSERT_TRUE(get_bool(craft, "success")) << craft.dump();
  EXPECT_EQ(soap_stage(*hub), "prototype");

  // The proof card turns available once a soap bar is held, and names the proof arc.
  Value card = hub->snapshot()->at("venture_overview")["actions"][0];
  EXPECT_EQ(get_string(card, "state"), "locked");
  give(*hub, Value{{"soap_bar", 1}});
  card = hub->snapshot()->at("venture_overview")["actions"][0];
  EXPECT_EQ(get_string(card, "state"), "available");
  const Value proof = hub->dispatch(card["command"]);
  ASSERT_TRUE(get_bool(proof, "success")) << proof.dump();
  EXPECT_EQ(soap_stage(*hub), "proof");

  // At proof the buyer's trial order is offered from the next day on.
  hub->apply_effects(Value{{"day_advance", 1}});
  const std::string order = offered_order(*hub, "venture_soap_proof_order");
  ASSERT_FALSE(order.empty()) << "the soap order is offered at proof";
  const Value taken = hub->dispatch(Value{{"type", "trade.accept_order"}, {"order_id", order}});
  ASSERT_TRUE(get_bool(taken, "success")) << taken.dump();
  EXPECT_EQ(soap_stage(*hub), "proof");
  give(*hub, Value{{"soap_bar", 3}});
  const Value sold = hub->dispatch(Value{{"type", "trade.fulfill_order"}, {"order_id", order}});
  ASSERT_TRUE(get_bool(sold, "success")) << sold.dump();
  EXPECT_EQ(soap_stage(*hub), "scale");
  EXPECT_EQ(get_int(soap(*hub), "monthly_profit_wen", 0), 1200);
  EXPECT_TRUE(get_bool(soap(*hub)["objectives"], "first_order_done"));
  EXPECT_TRUE(get_bool(hub->state()["unlocks"], "venture_soap_scaled"));
  EXPECT_EQ(get_array(soap(*hub), "completed_stages"),
            Value::array({"clue", "research", "prototype", "proof"}));
  const Value overview = hub->snapshot()->at("venture_overview");
  EXPECT_EQ(get_string(overview, "monthly_income_text"), "每月约1200文");
  EXPECT_EQ(get_string(overview["actions"][0], "target_route"), "trade_orders");
}

TEST(VentureHubRunTest, EarlyEventsAreNotRememberedAndStepsNeverSkip) {
  auto hub = new_hub();
  // A prototype craft while the line is locked counts for nothing.
  give(*hub, Value{{"tallow", 2}, {"wood_ash", 2}, {"fuel", 1}});
  hub->dispatch(Value{{"type", "workshop.craft"}, {"recipe_id", "rough_soap"}});
  EXPECT_NE(soap_stage(*hub), "prototype");
  // A stage choice out of its stage is refused with the current stage named.
  const Value refused = hub->dispatch(
      Value{{"type", "venture.resolve_stage_choice"}, {"venture_id", "salt"}, {"choice_id", "brine_trial"}});
  EXPECT_FALSE(get_bool(refused, "success"));
  EXPECT_EQ(get_string(refused, "title"), "阶段未到");
  EXPECT_EQ(get_string(refused, "body"), "当前仍在未解锁，不能越过产业阶段直接推进。");
  // An unknown line is refused and the selection stays.
  const Value unknown = hub->dispatch(Value{{"type", "venture.focus"}, {"venture_id", "glass"}});
  EXPECT_EQ(get_string(unknown, "title"), "产业未明");
  EXPECT_EQ(get_string(hub->state()["ventures"], "selected_venture_id"), "soap");
}

}  // namespace
}  // namespace tv
