// Tea-house commissions through the real command road: the packaged pack's
// first commission from available to completed, a new day's commission drawn
// over a completed one, and the release gate.

#include "ui/gameplay/tea/TeaCommissionSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

// The tests take commissions through accept, choice and completion by dispatching commands to a
// hub, and check the state each step leaves behind; the last one calls the module's settle
// directly. Commissions open only when the hub is given the release config loaded here, which
// falls back to an empty object if it cannot be read. The small helpers build the commands and
// look up the current commission inside the hub's state.
Value release_all_on() {
  const auto text = files::read_text("res://config/release/internal_all_on.json");
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed ? *parsed : Value::object();
}

// The reference points into the hub's own state, so the tests look it up again after commands
// instead of keeping it across them.
const Value& runtime(const GameDataCenter& hub) {
  return hub.state()["feature_progress"]["week4_tea_requests"]["runtime"];
}
const Value& active(const GameDataCenter& hub) { return runtime(hub)["active_commission"]; }

// The arguments are taken by value and the type is written last, so it replaces a "type" already
// among them.
Value tea(const char* type, Value args = Value::object()) {
  args["type"] = type;
  return args;
}

TEST(TeaCommissionSystemTest, TheFirstCommissionRunsFromAvailableToCompleted) {
  auto hub = GameDataCenter::new_chapter1(Value{{"release_config", release_all_on()}});
  ASSERT_EQ(get_string(active(*hub), "id"), "week4_tea_request_day_1");
  EXPECT_EQ(get_string(active(*hub), "template_id"), "tea_peddler_hunger") << "from the template's own id";
  EXPECT_EQ(get_string(active(*hub), "status"), "available");

  // Out of order: nothing to choose or complete yet, and another id is not this one.
  EXPECT_EQ(get_string(hub->dispatch(tea("tea.complete_request")), "title"), "委托尚未了结");
  EXPECT_EQ(
      get_string(hub->dispatch(tea("tea.accept_request", Value{{"request_id", "week4_tea_request_day_9"}})),
                 "title"),
      "委托已撤");

  // No request_id is given, and the commission on offer is taken; an id matters only when it names
  // a different one, as in the refusal above. The two refused commands must have left it available
  // for this to succeed.
  const Value accepted = hub->dispatch(tea("tea.accept_request"));
  ASSERT_TRUE(get_bool(accepted, "success")) << accepted.dump();
  EXPECT_EQ(get_string(accepted, "body"), "掌柜把货郎领到你面前，货郎搓着手，只说再撑两日就能进城。");

  // Sharing sweet potatoes needs two in store and spends them; the attitude rises.
  Value state = hub->state();
  // Erasing the item makes the shortage certain whatever the chapter starts with. The edit is made
  // on a copy, so it reaches the hub only through replace_state.
  state["inventory"].erase("sweet_potato");
  hub->replace_state(state);
  const Value short_of =
      hub->dispatch(tea("tea.resolve_request_choice", Value{{"choice_id", "share_sweet_potato"}}));
  EXPECT_EQ(get_string(short_of, "title"), "物资不足");
  EXPECT_FALSE(
      get_bool(hub->preview(tea("tea.resolve_request_choice", Value{{"choice_id", "share_sweet_potato"}})),
               "available"));
  // Three are given where two are needed, so the one left over shows that the choice spends its
  // price and not the whole store. The same choice now succeeds, so the earlier refusal did not
  // use it up.
  hub->apply_effects(Value{{"inventory_change", Value{{"sweet_potato", 3}}}});
  const int64_t attitude = get_int(hub->state(), "village_attitude");
  const Value resolved =
      hub->dispatch(tea("tea.resolve_request_choice", Value{{"choice_id", "share_sweet_potato"}}));
  ASSERT_TRUE(get_bool(resolved, "success")) << resolved.dump();
  EXPECT_EQ(get_string(resolved, "title"), "分两个红薯");
  EXPECT_EQ(get_int(hub->state()["inventory"], "sweet_potato"), 1);
  EXPECT_EQ(get_int(hub->state(), "village_attitude"), attitude + 2);
  EXPECT_EQ(get_string(active(*hub), "selected_choice_id"), "share_sweet_potato");

  // Read after the choice and before completion, so the one extra salt can come only from the
  // completion reward.
  const int64_t salt = get_int(hub->state()["inventory"], "crude_salt");
  const Value done = hub->dispatch(tea("tea.complete_request"));
  ASSERT_TRUE(get_bool(done, "success")) << done.dump();
  EXPECT_EQ(get_string(done, "title"), "委托了结");
  EXPECT_EQ(get_int(hub->state()["inventory"], "crude_salt"), salt + 1);
  EXPECT_EQ(get_string(active(*hub), "status"), "completed");
  EXPECT_EQ(get_array(runtime(*hub), "completed_ids"), Value::array({"week4_tea_request_day_1"}));
  EXPECT_FALSE(get_bool(hub->dispatch(tea("tea.complete_request")), "success")) << "rewards are paid once";
}

// The next day's commission starts from its own template: the completed one's
// choice, days and rewards do not carry into it.
TEST(TeaCommissionSystemTest, ANewCommissionReplacesTheCompletedOneWhole) {
  auto hub = GameDataCenter::new_chapter1(Value{{"release_config", release_all_on()}});
  hub->dispatch(tea("tea.accept_request"));
  // Unlike sharing sweet potatoes, this choice is taken without stocking anything first.
  hub->dispatch(tea("tea.resolve_request_choice", Value{{"choice_id", "point_to_relief"}}));
  hub->dispatch(tea("tea.complete_request"));
  hub->apply_effects(Value{{"day_advance", 1}});
  // Taken after the day has advanced, so it refers to the newly drawn commission.
  const Value& record = active(*hub);
  EXPECT_EQ(get_string(record, "id"), "week4_tea_request_day_2");
  EXPECT_EQ(get_string(record, "template_id"), "tea_well_quarrel");
  EXPECT_EQ(get_string(record, "status"), "available");
  // Accepting, choosing and completing leave these keys on a record; merging the new commission
  // into the old one would keep them.
  for (const char* stale : {"selected_choice_id", "accepted_day", "resolved_day", "completed_day"})
    EXPECT_FALSE(has(record, stale)) << stale;
  // The fallback is true, so a missing key fails as well: intro_claimed must still be present and
  // false.
  EXPECT_EQ(get_bool(hub->state()["feature_progress"]["week4_tea_requests"], "intro_claimed", true), false)
      << "the feature's own keys stay";
}

// A commission completed on an earlier day gives way to today's when the game
// is loaded; one completed today is not drawn again.
TEST(TeaCommissionSystemTest, LoadingDrawsTodaysCommissionOverACompletedOne) {
  auto hub = GameDataCenter::new_chapter1(Value{{"release_config", release_all_on()}});
  hub->dispatch(tea("tea.accept_request"));
  hub->dispatch(tea("tea.resolve_request_choice", Value{{"choice_id", "point_to_relief"}}));
  hub->dispatch(tea("tea.complete_request"));
  const Value same_day = hub->to_save();
  ASSERT_TRUE(get_bool(hub->load_save(same_day), "success"));
  EXPECT_EQ(get_string(active(*hub), "status"), "completed");

  Value later = same_day;
  // Both day fields move together so the save agrees with itself about the date.
  later["state"]["calendar_clock"]["absolute_day"] = 6;
  later["state"]["day"] = 6;
  // The stored checksum belongs to the unedited save, so it is dropped; the load below must
  // succeed without it.
  later.erase("checksum");
  auto loaded = GameDataCenter::new_chapter1(Value{{"release_config", release_all_on()}});
  const Value result = loaded->load_save(later);
  ASSERT_TRUE(get_bool(result, "success")) << result.dump();
  // The id follows the loaded day: a save completed on day 1 and opened on day 6 gets day 6's
  // commission, not day 2's.
  EXPECT_EQ(get_string(active(*loaded), "id"), "week4_tea_request_day_6");
  EXPECT_EQ(get_string(active(*loaded), "status"), "available");
}

TEST(TeaCommissionSystemTest, OpenCommissionsWaitAndTheFeatureGateRefuses) {
  auto hub = GameDataCenter::new_chapter1(Value{{"release_config", release_all_on()}});
  hub->dispatch(tea("tea.accept_request"));
  hub->apply_effects(Value{{"day_advance", 3}});
  EXPECT_EQ(get_string(active(*hub), "id"), "week4_tea_request_day_1")
      << "an accepted commission never expires";

  // Without a release config the feature stays shut: no commission is drawn, so the runtime is
  // empty, and the command is refused.
  auto off = GameDataCenter::new_chapter1();
  EXPECT_TRUE(dict_ref(off->state()["feature_progress"]["week4_tea_requests"], "runtime").empty());
  const Value gated = off->dispatch(tea("tea.accept_request"));
  EXPECT_EQ(get_string(gated, "title"), "玩法尚未开放");
}

TEST(TeaCommissionSystemTest, ChoiceEffectsPassThroughAndItemsAreNetted) {
  struct Case {
    const char* name;
    Value choice;
    Value expected;
  };
  // In the first case a gift of 5 water less the 2 handed over leaves a single change of 3. In the
  // second the attitude of 2 moves in beside vuz's 1 under npc_change, and unknown_key is dropped.
  // The third has nothing to pass on, so no empty npc_change may appear.
  const Case cases[] = {
      {"items netted against a gift",
       Value{{"items", Value{{"clean_water", 2}}},
             {"effects", Value{{"inventory_change", Value{{"clean_water", 5}}}}}},
       Value{{"inventory_change", Value{{"clean_water", 3}}}}},
      {"attitude joins the affection change",
       Value{{"village_attitude", 2}, {"npc_affection_change", Value{{"vuz", 1}}}, {"unknown_key", 4}},
       Value{{"npc_change", Value{{"vuz", 1}, {"village_attitude", 2}}}}},
      {"no people, no npc change", Value{{"title", "随它去"}}, Value::object()},
  };
  for (const Case& c : cases) {
    const Value record{
        {"id", "week4_tea_request_day_1"}, {"status", "accepted"}, {"choices", Value::array({[&] {
                                                                      // The table's cases are const, so the id that the
                                                                      // command will name is added to a copy.
                                                                      Value choice = c.choice;
                                                                      choice["id"] = "pick";
                                                                      return choice;
                                                                    }()})}};
    // The store holds exactly the 2 water the first case asks for, so that choice can be afforded.
    const Value state{
        {"inventory", Value{{"clean_water", 2}}},
        {"feature_progress",
         Value{{"week4_tea_requests", Value{{"runtime", Value{{"active_commission", record}}}}}}}};
    // The module gets no data of its own; the choice it settles comes from the record in the
    // state.
    TeaCommissionSystem module(Value::object());
    Value rolls = Value::array();
    const Value settled =
        module.settle(state, tea("tea.resolve_request_choice", Value{{"choice_id", "pick"}}), rolls);
    ASSERT_TRUE(get_bool(settled["result"], "success")) << c.name;
    // The settlement is const, so the keys outside this comparison are erased from a copy. What
    // remains is compared as a whole, and one unexpected key is enough to fail the case.
    Value effects = settled["effects"];
    for (const char* kept : {"feature_progress_change", "chapter1_longform_change", "narration"})
      effects.erase(kept);
    EXPECT_EQ(effects, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tv
