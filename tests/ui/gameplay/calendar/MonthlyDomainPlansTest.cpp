// The month computation against the worked cases: each row starts from one
// small estate, changes what it needs, and checks the fields it is about.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/calendar/MonthlyDomainPlans.h"

namespace tv {
namespace {

// Day 31, family of three, 20 sweet potatoes, 100 wen, three planted plots
// (none ripe), an empty roster and no ventures.
Value estate() {
  Value plots = Value::array();
  for (int i = 1; i <= 3; ++i) plots.push_back(Value{{"id", i}, {"crop_id", "sweet_potato"}});
  // The table rows count from these figures. Day 31 makes the month run to day 61, and with no
  // ventures or contracts here, a case that needs either must add it.
  return Value{{"calendar_clock", Value{{"absolute_day", 31}, {"shichen", 0}}},
               {"population", Value{{"family", 3}}},
               {"inventory", Value{{"sweet_potato", 20}}},
               {"market", Value{{"silver_wen", 100}}},
               {"farm", Value{{"plots", plots}}},
               {"threat", Value{{"official_attention", 10}, {"bandit_threat", 20}, {"public_unrest", 10}}},
               {"roster", Value::object()}};
}

// One choice for each of the four policy areas; a case overrides only the area it tests.
Value default_policies() {
  return Value{{"production", "grain_focus"},
               {"trade", "internal_stability"},
               {"staff", "careful_work"},
               {"defense", "hold_walls"}};
}

Value soap_config(Value adapter) {
  // The second venture has no monthly_adapter, so any use of this config also checks that
  // build_adapters passes over such an entry.
  return Value{{"ventures", Value::array({Value{{"id", "soap"}, {"monthly_adapter", std::move(adapter)}},
                                          Value{{"id", "plain"}, {"name", "没有月账"}}})}};
}

// Replaces the whole ventures entry. Without the scale stage the venture yields nothing, whatever
// materials are in store.
void scale_soap(Value& s) { s["ventures"] = Value{{"ventures", Value{{"soap", Value{{"stage", "scale"}}}}}}; }

// Every key of `expected` must be in `actual` with an equal value; nested
// dictionaries are compared key by key, anything else whole.
void expect_subset(const Value& actual, const Value& expected, const std::string& where) {
  for (const auto& [key, want] : expected.items()) {
    const Value* got = find(actual, key);
    if (got == nullptr) {
      ADD_FAILURE() << where << ": missing " << key;
      // Skips the comparison below, which would dereference the null pointer.
      continue;
    }
    // An expected empty dictionary goes to the whole comparison. Recursing into it would loop over
    // no keys and pass whatever the actual value held.
    if (want.is_object() && !want.empty()) {
      expect_subset(*got, want, where + "." + key);
    } else {
      EXPECT_TRUE(values_equal(*got, want))
          << where << "." << key << ": got " << got->dump() << ", want " << want.dump();
    }
  }
}

// One case of the table. setup edits a fresh estate and the default policies before the
// computation; expected lists just the fields that matter, and other fields in the result are
// ignored.
struct Row {
  const char* name;
  std::function<void(Value& state, Value& policies)> setup;
  Value venture_config;
  Value expected;
};

TEST(MonthlyDomainPlansTest, MonthResultsOfTheWorkedCases) {
  // In the plain month three plots give 3 and the family eats 6, hence -3 sweet potatoes. Threat
  // entries are resulting levels, not differences: unrest goes from 10 to 9. In the second row the
  // month asks for 45 but the purse holds 30, so 30 is paid and 15 becomes unpaid_silver; the
  // requested figure stays at -45.
  const std::vector<Row> rows = {
      {"plain month under the default policies",
       [](Value&, Value&) {},
       Value::object(),
       Value{{"grain_gain", 3},
             {"inventory_change", Value{{"sweet_potato", -3}}},
             {"currency_change", Value{{"silver_wen", -45}}},
             {"requested_silver_delta", -45},
             {"resource_change", Value{{"prestige", 2}}},
             {"prestige_gain", 2},
             {"chapter1_longform_change", Value{{"threat", Value{{"bandit_threat", 8}, {"public_unrest", 9}}}}},
             {"policy_summary", Value::array({"生产：主攻粮食", "商贸：稳守内需", "人事：精耕细作", "防务：固守城防",
                                              "商贸：没有可结算出货"})}}},
      {"a purse too small books the rest as debt",
       [](Value& s, Value&) { s["market"]["silver_wen"] = 30; },
       Value::object(),
       Value{{"currency_change", Value{{"silver_wen", -30}, {"unpaid_silver", 15}}},
             {"requested_silver_delta", -45},
             {"affordable_silver_delta", -30},
             {"actual_silver_delta", -30},
             {"unpaid_cost", 15}}},
      {"workshop focus on bare land plans three batches",
       [](Value& s, Value& p) {
         // Bare land keeps grain at 0, so the gain comes from the workshop alone. Ten ash and a
         // limit of five batches would both allow more than three, which shows that the plan
         // itself sets the number.
         s["farm"]["plots"] = Value::array();
         s["inventory"]["wood_ash"] = 10;
         scale_soap(s);
         p["production"] = "workshop_focus";
       },
       soap_config(Value{{"max_batches", 5},
                         {"materials", Value{{"wood_ash", 1}}},
                         {"output_item_id", "soap_bar"},
                         {"gain_key", "soap_gain"}}),
       Value{{"grain_gain", 0}, {"soap_gain", 3}, {"venture_gains", Value{{"soap_gain", 3}}}}},
      {"stockpile sells nothing, not even with a counting house",
       [](Value& s, Value& p) {
         // Level 2 and dried stock do bring in money under the default trade policy, as a later
         // row shows; here the total must stay at the bare -45. Grain rises to 5 from the 3 of the
         // plain month.
         s["market"]["counting_house_level"] = 2;
         s["inventory"]["dried_sweet_potato"] = 5;
         p["trade"] = "stockpile";
       },
       Value::object(),
       Value{{"requested_silver_delta", -45},
             {"grain_gain", 5},
             {"policy_summary", Value::array({"生产：主攻粮食", "商贸：囤货待价", "人事：精耕细作", "防务：固守城防",
                                              "商贸：本月压货不出"})}}},
      {"external trade sells five spare sweet potatoes of twenty",
       [](Value& s, Value& p) {
         // No plots, so the harvest does not blur the stock figures: 5 sold and 6 eaten make -11.
         // The sale brings 65, or 13 apiece, and lifts official attention from 10 to 16.
         s["farm"]["plots"] = Value::array();
         p["trade"] = "external_trade";
       },
       Value::object(),
       Value{{"requested_silver_delta", -45 + 65},
             {"inventory_change", Value{{"sweet_potato", -5 - 6}}},
             {"chapter1_longform_change", Value{{"threat", Value{{"official_attention", 16}}}}}}},
      {"external trade sells two of ten",
       [](Value& s, Value& p) {
         // Half the stock sells two, not five, at the same 13 apiece, which gives 26.
         s["farm"]["plots"] = Value::array();
         s["inventory"]["sweet_potato"] = 10;
         p["trade"] = "external_trade";
       },
       Value::object(),
       Value{{"requested_silver_delta", -45 + 26}}},
      {"a counting house adds to a sale",
       [](Value& s, Value&) {
         // The 55 covers the sale of the one dried sweet potato together with what the counting
         // house adds.
         s["market"]["counting_house_level"] = 2;
         s["inventory"]["dried_sweet_potato"] = 1;
       },
       Value::object(),
       Value{{"requested_silver_delta", -45 + 55}}},
      {"farm hands count by the days they serve",
       [](Value& s, Value&) {
         // With no plots the grain can come only from the hands. hand_short serves 15 of the 30
         // days, while hand_long has an assignment but no contract entry.
         s["farm"]["plots"] = Value::array();
         s["roster"] = Value{{"contracts", Value{{"hand_short", Value{{"type", "short"}, {"remaining_days", 15}}}}},
                             {"assignments", Value{{"hand_short", "farm"}, {"hand_long", "farm"}}},
                             {"job_effects", Value{{"farm_yield_bonus", 10}}}};
       },
       Value::object(),
       Value{{"grain_gain", 2}}},
      {"long arrears make the first contracted member walk out",
       [](Value& s, Value&) {
         // An empty purse leaves the whole wage of 30 x 1 unpaid on top of arrears of 80. hand_a
         // leaves, and the change of -80 clears the old arrears instead of adding this month's 30.
         // The debt is still 45 + 30 = 75.
         s["market"]["silver_wen"] = 0;
         s["staff_unpaid_accumulated"] = 80;
         s["roster"] = Value{{"contracts", Value{{"hand_a", Value{{"type", "long"}, {"daily_wage", 1}, {"name", "阿福"}}},
                                                 {"hand_b", Value{{"type", "long"}, {"daily_wage", 0}}}}}};
       },
       Value::object(),
       Value{{"staff_unpaid_this_period", 30},
             {"staff_departed", Value::array({Value{{"id", "hand_a"}, {"name", "阿福"}}})},
             {"member_departure",
              Value::array({Value{{"member_id", "hand_a"}, {"reason", "staff_unpaid"}, {"name", "阿福"}}})},
             {"resource_change", Value{{"staff_unpaid_accumulated", -80}}},
             // The wages are charged in full beside the defence: an empty purse owes both.
             {"currency_change", Value{{"unpaid_silver", 75}}},
             {"requested_silver_delta", -75},
             {"affordable_silver_delta", 0}}},
      {"wages the month's takings cannot cover are charged in full and owed as arrears too",
       [](Value& s, Value&) {
         // The 20 in the purse count towards the wages of 30 first, so 10 go to staff arrears. The
         // purse as a whole owes 45 + 30 = 75, pays 20 and books 55 as debt, so those 10 show up
         // in both figures.
         s["market"]["silver_wen"] = 20;
         s["roster"] = Value{{"contracts", Value{{"hand_a", Value{{"type", "long"}, {"daily_wage", 1}}}}}};
       },
       Value::object(),
       Value{{"staff_unpaid_this_period", 10},
             {"resource_change", Value{{"staff_unpaid_accumulated", 10}}},
             {"requested_silver_delta", -75},
             {"affordable_silver_delta", -20},
             {"currency_change", Value{{"silver_wen", -20}, {"unpaid_silver", 55}}},
             {"unpaid_cost", 55}}},
      {"wages the purse covers are paid in full",
       [](Value& s, Value&) {
         // The purse of 100 covers 45 + 30 = 75, so no arrears arise.
         s["roster"] = Value{{"contracts", Value{{"hand_a", Value{{"type", "long"}, {"daily_wage", 1}}}}}};
       },
       Value::object(),
       Value{{"staff_unpaid_this_period", 0}, {"requested_silver_delta", -75}, {"currency_change", Value{{"silver_wen", -75}}}}},
      {"a family of none still eats two portions",
       [](Value& s, Value&) {
         // Without plots the change is consumption alone: 2 for a family of zero, against 6 for
         // the usual three.
         s["farm"]["plots"] = Value::array();
         s["population"]["family"] = 0;
       },
       Value::object(),
       Value{{"inventory_change", Value{{"sweet_potato", -2}}}}},
      {"missing rations are owed and unsettle the estate",
       [](Value& s, Value&) {
         // Forty days left cover the full month, so 30 rations at one a day are missing. The
         // contract names no wage, so the 900 stands for the rations, 30 for each. Unrest ends at
         // 81 from a start of 10.
         s["farm"]["plots"] = Value::array();
         s["inventory"]["sweet_potato"] = 0;
         s["roster"] = Value{{"contracts", Value{{"hand_a", Value{{"type", "short"}, {"remaining_days", 40}, {"daily_ration", 1}}}}}};
       },
       Value::object(),
       Value{{"staff_unpaid_this_period", 900},
             {"resource_change", Value{{"staff_ration_shortage_accumulated", 30}}},
             {"chapter1_longform_change", Value{{"threat", Value{{"public_unrest", 81}}}}}}},
  };
  for (const Row& row : rows) {
    Value state = estate();
    Value policies = default_policies();
    row.setup(state, policies);
    // Taken after setup, so the last check compares against the edited estate and catches any
    // write made by the computation.
    const Value before = state;
    // An empty venture config gives an empty adapter list, so such rows settle without any
    // venture.
    const MonthlyDomainPlans plans(MonthlyDomainPlans::build_adapters(row.venture_config));
    const Value month = plans._settle_policy_bundle(state, policies);
    expect_subset(month, row.expected, row.name);
    EXPECT_EQ(state, before) << row.name << ": the computation wrote the state";
  }
}

TEST(MonthlyDomainPlansTest, AShortVentureRunsWhatItCanAndRaisesItsThreatOnce) {
  Value state = estate();
  // Two ash a batch and three in store allow one batch of the two permitted; the odd ash stays in
  // store.
  state["inventory"]["wood_ash"] = 3;
  scale_soap(state);
  Value policies = default_policies();
  policies["production"] = "workshop_focus";
  const MonthlyDomainPlans plans(MonthlyDomainPlans::build_adapters(
      soap_config(Value{{"max_batches", 2},
                        {"materials", Value{{"wood_ash", 2}}},
                        {"output_item_id", "soap_bar"},
                        {"gain_key", "soap_gain"},
                        {"shortage_threat_delta", Value{{"public_unrest", 5}}}})));
  const Value month = plans._settle_policy_bundle(state, policies);
  EXPECT_EQ(get_int(month, "soap_gain"), 1);
  EXPECT_EQ(get_int(dict_ref(month, "inventory_change"), "wood_ash"), -2);
  EXPECT_EQ(get_int(dict_ref(month, "inventory_change"), "soap_bar"), 1);
  int shortage_lines = 0;
  // Counts the exact line, since a short venture must be reported once even though other summary
  // lines surround it.
  for (const Value& line : array_ref(month, "policy_summary"))
    shortage_lines += line == "产业：材料不足" ? 1 : 0;
  EXPECT_EQ(shortage_lines, 1);
  // 10 + 5 for the shortage, - 1 for the careful-work prestige.
  EXPECT_EQ(get_int(dict_ref(dict_ref(month, "chapter1_longform_change"), "threat"), "public_unrest"), 14);
}

TEST(MonthlyDomainPlansTest, AVentureNotScaledOrLockedOutProducesNothing) {
  // The adapter leaves out gain_key and max_batches. The gain is then named after the venture id,
  // soap_gain, and all three requested batches can run.
  const Value config =
      soap_config(Value{{"materials", Value{{"wood_ash", 1}}}, {"output_item_id", "soap_bar"}});
  const MonthlyDomainPlans plans(MonthlyDomainPlans::build_adapters(config));
  ASSERT_EQ(plans.adapters().size(), 1u);  // the entry without an adapter is skipped
  EXPECT_EQ(plans.adapters()[0]["venture_id"], "soap");
  Value state = estate();
  state["inventory"]["wood_ash"] = 10;
  // The ash is there but the estate has no scaled venture, so the stage alone holds production
  // back.
  EXPECT_TRUE(dict_ref(plans._venture_monthly_plan(state, 3), "gains").empty());
  scale_soap(state);
  // An explicit false locks the venture out even at the scale stage. A missing flag does not, as
  // the empty unlocks below show.
  state["unlocks"] = Value{{"venture_soap_scaled", false}};
  EXPECT_TRUE(dict_ref(plans._venture_monthly_plan(state, 3), "gains").empty());
  state["unlocks"] = Value::object();
  EXPECT_EQ(dict_ref(plans._venture_monthly_plan(state, 3), "gains"), (Value{{"soap_gain", 3}}));
}

// Two scaled ventures drawing on one material: the second sees what the
// first left of it, whatever the store itself still holds.
TEST(MonthlyDomainPlansTest, AVentureDrawsOnlyWhatTheVenturesBeforeItLeft) {
  // Array order decides who draws first, so swapping soap and lye would change the expected
  // figures.
  const Value config =
      Value{{"ventures",
             Value::array({Value{{"id", "soap"},
                                 {"monthly_adapter", Value{{"materials", Value{{"wood_ash", 1}}},
                                                           {"output_item_id", "soap_bar"}}}},
                           Value{{"id", "lye"},
                                 {"monthly_adapter", Value{{"materials", Value{{"wood_ash", 2}, {"salt", 1}}},
                                                           {"output_item_id", "lye_jar"}}}}})}};
  const MonthlyDomainPlans plans(MonthlyDomainPlans::build_adapters(config));
  struct Case {
    const char* name;
    Value inventory;
    Value gains;
    Value change;
    size_t shortages;
  };
  // With 5 ash, soap takes 3 and leaves 2, enough for one lye batch of 2 ash and 1 salt. A venture
  // that runs fewer batches than asked adds one shortage, whether it makes some or none, and one
  // that makes none gets no key in gains. In the last case lye lacks salt and must not use up the
  // 6 ash it could have drawn.
  const Case cases[] = {
      {"enough for both", Value{{"wood_ash", 9}, {"salt", 3}}, Value{{"soap_gain", 3}, {"lye_gain", 3}},
       Value{{"wood_ash", -9}, {"soap_bar", 3}, {"salt", -3}, {"lye_jar", 3}}, 0},
      {"the first leaves two", Value{{"wood_ash", 5}, {"salt", 3}}, Value{{"soap_gain", 3}, {"lye_gain", 1}},
       Value{{"wood_ash", -5}, {"soap_bar", 3}, {"salt", -1}, {"lye_jar", 1}}, 1},
      {"the first leaves none", Value{{"wood_ash", 3}, {"salt", 3}}, Value{{"soap_gain", 3}},
       Value{{"wood_ash", -3}, {"soap_bar", 3}}, 1},
      {"a material the store lacks", Value{{"wood_ash", 9}}, Value{{"soap_gain", 3}},
       Value{{"wood_ash", -3}, {"soap_bar", 3}}, 1},
  };
  for (const Case& c : cases) {
    Value state = estate();
    state["inventory"] = c.inventory;
    state["ventures"] =
        Value{{"ventures", Value{{"soap", Value{{"stage", "scale"}}}, {"lye", Value{{"stage", "scale"}}}}}};
    // Each venture is asked for three batches; the number is not shared between them.
    const Value plan = plans._venture_monthly_plan(state, 3);
    EXPECT_EQ(dict_ref(plan, "gains"), c.gains) << c.name;
    EXPECT_EQ(dict_ref(plan, "inventory_change"), c.change) << c.name << ": " << plan.dump();
    EXPECT_EQ(array_ref(plan, "shortages").size(), c.shortages) << c.name;
    EXPECT_EQ(state["inventory"], c.inventory) << c.name << ": the store itself is left as it was";
  }
}

TEST(MonthlyDomainPlansTest, FarmAndPawnPlansJoinTheMonth) {
  Value state = estate();
  // No adapters, so apart from the policies the month is shaped only by the two callbacks: the
  // first receives the start and end days, the second a number of days.
  const MonthlyDomainPlans plans(
      Value::array(),
      [](const Value&, int64_t start, int64_t end) {
        EXPECT_EQ(start, 31);
        EXPECT_EQ(end, 61);
        // grain_gain is a count across crops, while inventory_change names the item that enters
        // the store, so both must carry the 4.
        return Value{{"grain_gain", 4},
                     {"inventory_change", Value{{"millet_grain", 4}}},
                     {"farm_change", Value{{"append_growth_record", "月账收垄：1块地成熟入仓。"}}},
                     {"summary", Value::array({"农田：1块地月内收垄"})}};
      },
      [](const Value&, int64_t days) {
        EXPECT_EQ(days, 30);
        return Value{{"inventory_change", Value{{"clean_water", 30}}},
                     {"currency_change", Value{{"silver_wen", 60}}},
                     {"pawn_change", Value{{"last_interest_day", 61}}},
                     {"period_summary", Value::array({"家业：契产按30日回流"})}};
      });
  const Value month = plans._settle_policy_bundle(state, default_policies());
  // The harvest arrives as millet; the three planted plots add sweet potatoes.
  EXPECT_EQ(get_int(month, "grain_gain"), 7);
  EXPECT_EQ(get_int(dict_ref(month, "inventory_change"), "millet_grain"), 4);
  EXPECT_EQ(get_int(dict_ref(month, "inventory_change"), "clean_water"), 30);
  // Pawn income joins the same total as the month's costs, giving 15, so it offsets them before
  // the purse is touched.
  EXPECT_EQ(get_int(month, "requested_silver_delta"), 60 - 45);
  EXPECT_EQ(get_dict(month, "pawn_change"), (Value{{"last_interest_day", 61}}));
  const Value& lines = array_ref(month, "policy_summary");
  // Stops the test on an empty list, where front and back would be undefined.
  ASSERT_FALSE(lines.empty());
  // The order is part of the result: the pawn line opens the summary, the policy lines follow and
  // the farm line closes it.
  EXPECT_EQ(lines.front(), "家业：契产按30日回流");
  EXPECT_EQ(lines.back(), "农田：1块地月内收垄");
}

}  // namespace
}  // namespace tv
