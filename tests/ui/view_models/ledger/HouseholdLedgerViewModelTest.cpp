// The household ledger's view: a real game's three tabs, then the counting
// rules of each tab on small read models.

#include "ui/view_models/ledger/HouseholdLedgerViewModel.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

// Reads a metric by its position in the tab, so the numbers passed below depend on the order of
// the tab's metrics; a metric inserted in the middle shifts them.
std::string metric(const Value& tab, size_t i) { return get_string(tab["metrics"][i], "value"); }

TEST(HouseholdLedgerViewModelTest, ARealGameShowsItsFieldsVenturesAndHoldings) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  // The soap line revealed, so one industry row is open.
  hub->apply_effects(Value{{"inventory_change", Value{{"wood_ash", 3}}}});
  // The result is not checked here; the "1/3" count further down is what shows that one line has
  // opened.
  hub->dispatch(Value{{"type", "venture.focus"}, {"venture_id", "soap"}});
  const Value view =
      HouseholdLedgerViewModel::build_view(*hub->snapshot(), Value{{"active_tab", "industry"}});
  EXPECT_EQ(view["title"], "家业账簿");
  EXPECT_EQ(view["active_tab"], "industry");

  const Value& land = view["land"];
  ASSERT_FALSE(land["entries"].empty());
  EXPECT_EQ(get_string(land["entries"][0], "target_route"), "farm_field");
  // The route carries the entry's own holding id, so the field page can open on the holding that
  // was tapped.
  EXPECT_EQ(land["entries"][0]["route_params"]["holding_id"], land["entries"][0]["holding_id"]);
  EXPECT_EQ(land["purchase_command"], (Value{{"type", "farm.purchase_holding"}}));

  const Value& industry = view["industry"];
  // An assert, since the lines below index into the entries and cannot go on without them.
  ASSERT_EQ(industry["entries"].size(), 3u);
  const Value& soap = industry["entries"][0];
  EXPECT_EQ(soap["name"], "草木灰皂");
  EXPECT_EQ(soap["stage_text"], "线索");
  EXPECT_EQ(soap["stage_index"], 0);
  EXPECT_EQ(soap["target_route"], "venture_detail");
  EXPECT_EQ(industry["entries"][1]["target_route"], "") << "a locked line opens no page";
  // The locked line still carries its focus command although its route is empty: the command and
  // the page link are independent.
  EXPECT_EQ(industry["entries"][1]["command"], (Value{{"type", "venture.focus"}, {"venture_id", "salt"}}));
  EXPECT_EQ(metric(industry, 0), "1/3");
  EXPECT_EQ(metric(industry, 1), "2");
  EXPECT_EQ(metric(industry, 3), "0文");
}

TEST(HouseholdLedgerViewModelTest, AnEmptySnapshotCountsNothing) {
  // "cellar" is not one of the tabs, so the view falls back to "land" instead of keeping the
  // unknown name.
  const Value view = HouseholdLedgerViewModel::build_view(Value::object(), Value{{"active_tab", "cellar"}});
  EXPECT_EQ(view["active_tab"], "land");
  // With no farm at all the five metrics are still present and read zero with their unit, so the
  // page needs no special case.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(metric(view["land"], i), "0亩");
  EXPECT_FALSE(get_bool(view["land"], "can_purchase"));
  EXPECT_EQ(view["land"]["purchase_cost_text"], "暂不可开垦");
  EXPECT_EQ(metric(view["industry"], 0), "0/0");
  EXPECT_EQ(view["industry"]["metrics"][3]["icon"], PlayerFacingNames::currency_icon_for_wen(0));
  EXPECT_EQ(metric(view["rights"], 0), "0项");
  EXPECT_EQ(metric(view["rights"], 3), "+0文");
  // The three benefit rows stay even when nothing is held.
  EXPECT_EQ(view["rights"]["benefits"].size(), 3u);
}

TEST(HouseholdLedgerViewModelTest, LandCountsEachHoldingWholeAndPricesTheNext) {
  // Three holdings for the counts: the first is planted and watered, the second has "unlocked"
  // false, and the third is ready but empty. The first and third have no "unlocked" key and count
  // as open, which gives 1 wasteland and 2 cultivated.
  const Value growing{
      {"holding_id", "holding_1"}, {"status_text", "成长中"}, {"has_crop", true}, {"has_watered", true}};
  const Value bare{{"holding_id", "holding_2"}, {"unlocked", false}};
  Value farm{{"holdings",
              Value::array({growing, bare, Value{{"holding_id", "holding_3"}, {"status_text", "可耕作"}}})},
             {"max_holdings", 4},
             {"next_holding_cost", Value{{"silver_wen", 600}, {"grain_sheng", 3.0}}}};
  Value view = HouseholdLedgerViewModel::build_view(Value{{"farm_overview", farm}});
  const Value& land = view["land"];
  EXPECT_EQ(metric(land, 0), "1亩") << "wasteland";
  EXPECT_EQ(metric(land, 1), "2亩") << "cultivated";
  EXPECT_EQ(metric(land, 2), "0亩") << "fertile";
  EXPECT_EQ(metric(land, 3), "1亩") << "irrigated";
  EXPECT_EQ(metric(land, 4), "1亩") << "planted";
  EXPECT_EQ(land["entries"][1]["state_text"], "待开垦");
  EXPECT_TRUE(get_bool(land["entries"][1], "locked"));
  // Three holdings against a maximum of four leave room for one more, so the purchase is offered
  // with its price.
  EXPECT_TRUE(get_bool(land, "can_purchase"));
  EXPECT_EQ(land["purchase_cost_text"], "600文 · 3.0升余粮");

  farm["holdings"].push_back(Value{{"holding_id", "holding_4"}});
  // Assigning a new view replaces what `land` was bound to, so the check after this reads
  // view["land"] afresh.
  view = HouseholdLedgerViewModel::build_view(Value{{"farm_overview", farm}});
  EXPECT_FALSE(get_bool(view["land"], "can_purchase")) << "four of four";
}

// The daily returns are the pawn overview's own figures: the ledger shows them, it does not work them out.
TEST(HouseholdLedgerViewModelTest, RightsCountSharesAndDailyReturns) {
  // Amounts 2, 1, 0 and -1. The last two are skipped, not summed: the shares come to 2 + 1 = 3,
  // where adding the -1 would give 2, and two entries are listed.
  const Value pawn{{"assets", Value::array({Value{{"id", "well_share"}, {"name", "井份"}, {"amount", 2}},
                                            Value{{"id", "lime_kiln"}, {"name", "石灰窑"}, {"amount", 1}},
                                            Value{{"id", "west_granary_contract"}, {"amount", 0}},
                                            Value{{"id", "lime_kiln"}, {"amount", -1}}})},
                   {"daily_yield", Value{{"clean_water", 6}, {"limestone", 1}, {"silver_wen", 18}}}};
  const Value view =
      HouseholdLedgerViewModel::build_view(Value{{"pawn_overview", pawn}}, Value{{"active_tab", "rights"}});
  const Value& rights = view["rights"];
  EXPECT_EQ(view["active_tab"], "rights");
  ASSERT_EQ(rights["entries"].size(), 2u) << "nothing held is neither listed nor counted";
  EXPECT_EQ(rights["entries"][0]["amount_text"], "持有份额：2份");
  EXPECT_EQ(metric(rights, 0), "2项");
  EXPECT_EQ(metric(rights, 1), "3份");
  EXPECT_EQ(metric(rights, 2), "+6");
  EXPECT_EQ(metric(rights, 3), "+18文");
  // The second benefit is the limestone figure of daily_yield, given with a plus sign.
  EXPECT_EQ(rights["benefits"][1]["value"], "+1");
}

TEST(HouseholdLedgerViewModelTest, IndustryStagesAndIncome) {
  // Two good cards and a string. The string cannot be shown as open, yet it belongs to the list
  // length, hence 2 of 3.
  const Value overview{
      {"ventures",
       Value::array({Value{{"id", "glass"}, {"stage_text", "证明"}, {"unlocked", true}},
                     Value{{"id", "soap"}, {"stage_text", "规模化"}, {"unlocked", true}}, "broken"})},
      {"monthly_income_text", "每月约12000文"},
      {"monthly_income_wen", 12000}};
  // Held as a value, because the whole view is a temporary that ends with this statement.
  const Value industry =
      HouseholdLedgerViewModel::build_view(Value{{"venture_overview", overview}})["industry"];
  const Value& glass = industry["entries"][0];
  // The index is the stage's place among the steps, counted from 0: 证明 is 3 and 规模化, checked below
  // at step 4, is the one after it.
  EXPECT_EQ(glass["stage_index"], 3);
  // The glass card has no summary, hint or icon of its own, so these are the view's fallbacks.
  EXPECT_EQ(glass["summary"], "等待经营线索入账。");
  EXPECT_EQ(glass["lock_hint"], "先取得对应产业线索");
  EXPECT_EQ(glass["icon"], HouseholdLedgerViewModel::KILN_ICON);
  EXPECT_EQ(glass["stage_steps"][4], "规模化");
  EXPECT_EQ(metric(industry, 0), "2/3") << "the broken card still counts in the total";
  EXPECT_EQ(metric(industry, 2), "1");
  EXPECT_EQ(metric(industry, 3), "每月约12000文");
  // 12000 wen gets the same icon as 10000: the icon goes by the size of the sum, not by the exact
  // figure.
  EXPECT_EQ(industry["metrics"][3]["icon"], PlayerFacingNames::currency_icon_for_wen(10000));
}

}  // namespace
}  // namespace tv
