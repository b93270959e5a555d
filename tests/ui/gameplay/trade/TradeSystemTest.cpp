// The trade desk: spot quotes and sales, the broker's board, the day step, the
// read model, and a real hub that sells, takes and delivers orders across a
// midnight. The packaged trade data is checked for the first hour's needs.

#include "ui/gameplay/trade/TradeSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../core/TestModules.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

// Gives an empty object both when the file can't be read and when it doesn't parse, so a bad path
// shows up as failed expectations further on, not as an error here.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

bool holds(const Value& list, const std::string& text) {
  for (const Value& v : list) {
    if (v == text) return true;
  }
  return false;
}

// Extra members are written last and so replace a basic one of the same name.
Value item(const char* id, const char* name, const char* category, const char* unit,
           Value extra = Value::object()) {
  Value v = Value{{"id", id}, {"name", name}, {"category", category}, {"inventory_unit", unit}};
  for (const auto& [k, x] : extra.items()) v[k] = x;
  return v;
}

// The catalog covers the ways a good can be refused or priced: a category the sell policy
// excludes, a quest item, a category without a base price, and goods with no price entry of their
// own. The tests lean on these differences, so changing a category here changes which goods sell.
Value fixture_catalog() {
  return Value{{"items", Value::array({
                             item("sweet_potato", "红薯", "粮食", "jin"),
                             item("dried_sweet_potato", "红薯干", "粮食", "jin"),
                             item("millet_grain", "粟谷", "粮食", "jin"),
                             item("cloth", "布料", "材料", "unit",
                                  Value{{"stock_unit_name", "匹"}, {"icon", "cloth.png"}}),
                             item("scrap_iron", "废铁", "材料", "unit", Value{{"stock_unit_name", "块"}}),
                             item("simple_spear", "简易长矛", "军备", "unit",
                                  Value{{"stock_unit_name", "杆"}, {"tags", Value::array({"weapon"})}}),
                             item("suihua_bottle", "岁华瓶", "火种", "unit"),
                             item("old_seal", "旧印", "材料", "unit", Value{{"quest_item", true}}),
                             item("herb_bundle", "草药", "药草", "unit"),
                         })}};
}

// One step is five units and costs 6 percent; the tax rate is 22 percent. With a base price of 10
// the quotes below can be worked out by hand.
Value entry(int64_t base, Value extra = Value::object()) {
  Value v = Value{
      {"base_price", base}, {"demand", 1.0}, {"bulk_step", 5}, {"slippage_per_step", 6}, {"friction", 0.22}};
  for (const auto& [k, x] : extra.items()) v[k] = x;
  return v;
}

// The duration becomes a deadline when the template is offered: an offer made on day 5 with two
// days is due on day 7.
Value tmpl(const char* id, Value items, int64_t reward, int64_t days, Value extra = Value::object()) {
  Value v = Value{{"id", id},       {"title", "求购"},         {"buyer", "里正"},
                  {"items", items}, {"reward_silver", reward}, {"duration_days", days}};
  for (const auto& [k, x] : extra.items()) v[k] = x;
  return v;
}

// A small trade configuration with limits low enough to reach in a few steps: three offers a day
// and two open orders. Of the three templates one asks for an unlock that no state here grants, so
// it drops out of the walk and shows that a failed requirement is skipped and not counted against
// the board.
Value fixture_config() {
  Value c = Value::object();
  c["daily_order_count"] = 3;
  c["max_accepted_orders"] = 2;
  c["goods"] = Value{
      {"cloth", entry(10, Value{{"story", "布庄收布。"}})},
      {"sweet_potato", entry(10, Value{{"weather_demand", Value{{"drought_heat", 1.5}}},
                                       {"hot_day_mod", 1},
                                       {"hot_day_multiplier", 2.0},
                                       {"story", "集上抢红薯。"}})},
      {"millet_grain", entry(16, Value{{"price_basis", "spot_market"}, {"spot_sell_ratio", 0.7}})},
      {"herb_bundle", Value::object()},
  };
  // The policy prices goods without an entry of their own. A 材料 item starts from 40 and pays 34
  // percent tax, while the 火种 category is refused outright.
  c["sell_policy"] = Value{{"excluded_categories", Value::array({"火种"})},
                           {"category_base_prices", Value{{"材料", 40}}},
                           {"demand", 1.0},
                           {"friction", 0.34}};
  c["order_templates"] = Value::array({
      tmpl("potato", Value{{"sweet_potato", 6}}, 100, 2, Value{{"penalty_attitude", 2}}),
      tmpl("cloth", Value{{"cloth", 5}}, 50, 3, Value{{"penalty_attitude", 3}}),
      tmpl("locked", Value{{"cloth", 1}}, 10, 2, Value{{"requirements", Value{{"unlock", "nope"}}}}),
  });
  // This id replaces the template's own "tut", and the 30 days below replace its two, so taken on
  // day 1 the order runs to day 31.
  c["tutorial_first_order_id"] = "first_order";
  c["tutorial_first_order"] = tmpl("tut", Value{{"dried_sweet_potato", 2}}, 400, 2,
                                   Value{{"buyer", "货栈"}, {"result_text", "掌柜点头。"}});
  c["tutorial_order_duration_days"] = 30;
  return c;
}

// Scrap iron can be bought for 30 wen. Its derived price of 40 would let the player buy and resell
// at a gain, which is why the quote has to stay under the purchase price.
Value sources() {
  return Value{
      {"sources", Value::array({Value{
                      {"type", "market"}, {"item_id", "scrap_iron"}, {"cost", Value{{"silver_wen", 30}}}}})}};
}

Value market_balance() {
  return Value{{"spot_market", Value{{"items", Value{{"millet_grain", Value::object()}}}}}};
}

// The clock and the plain day member are both set to the same day. Tests that move time later
// write the clock alone, as that is what the desk's dates follow.
Value state_on(int64_t day, Value inventory = Value::object()) {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 2}};
  s["day"] = day;
  s["weather"] = "clear";
  s["village_attitude"] = 0;
  s["inventory"] = std::move(inventory);
  s["market"] = Value{{"silver_wen", 100}};
  return s;
}

// Holds one desk built from the small configuration, with helpers that play the hub's part. settle
// gives back effects without changing the state, so a test that wants a second step to see the
// first must pass them through apply.
class TradeSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    // The spot price of grain belongs to the market, so the desk asks for it through this
    // callback. A test can set test_spot.cost in its state; otherwise a unit costs 20 wen.
    sys.set_spot_buy_cost([](const Value& state, const std::string&, int64_t) {
      return get_int(dict_ref(state, "test_spot"), "cost", 20);
    });
  }
  Value settle(const Value& state, const Value& command) const {
    // The desk is called without dice: the roll list is empty.
    Value rolls = Value::array();
    return sys.settle(state, command, rolls);
  }
  // Applies what the hub would of the effects this module produces.
  void apply(Value& state, const Value& effects) const {
    // Inventory and currency effects are differences and are added, while the trade change carries
    // whole new members and is handed back to the desk to write.
    for (const auto& [id, delta] : dict_ref(effects, "inventory_change").items()) {
      state["inventory"][id] = get_int(state["inventory"], id) + as_int(delta);
    }
    state["market"]["silver_wen"] =
        get_int(state["market"], "silver_wen") + get_int(dict_ref(effects, "currency_change"), "silver_wen");
    if (has(effects, "trade_change")) sys.apply_section_change(state, effects["trade_change"]);
  }
  TradeSystem sys{fixture_config(), fixture_catalog(), Value::array(), sources(), market_balance()};
};

// --- Spot quotes ----------------------------------------------------------------

TEST_F(TradeSystemTest, QuotesFollowPriceDemandSlippageAndTax) {
  struct Row {
    const char* name;
    const char* item;
    int64_t amount;
    Value tweak;  // merged into the state
    int64_t gross, tax, net, unit, slippage;
  };
  // Steps count from units already sold today: (sold + amount - 1) / 5 in whole numbers. Seven
  // units make one step, so 70 wen less 6 percent is 65.8, rounded to 66. Tax rounds up, 14.52 to
  // 15, which leaves 51, or 7 a unit. Five units make no step. With 50 sold the slippage reads 60
  // percent, yet the price stops at half: 5 wen, with tax 1.1 rounded up to 2.
  const std::vector<Row> rows = {
      {"explicit, seven units, one step", "cloth", 7, Value::object(), 66, 15, 51, 7, 6},
      {"five sold today push one more into a step", "cloth", 1,
       Value{{"trade", Value{{"sold_today", Value{{"cloth", 5}}}}}}, 9, 2, 7, 7, 6},
      {"the first five units of a day slip nothing", "cloth", 5, Value::object(), 50, 11, 39, 8, 0},
      {"slippage past half still prices at half", "cloth", 1,
       Value{{"trade", Value{{"sold_today", Value{{"cloth", 50}}}}}}, 5, 2, 3, 3, 60},
      {"counting house and roster floor the friction", "cloth", 1,
       Value{{"market", Value{{"counting_house_level", 3}}},
             {"roster", Value{{"job_effects", Value{{"trade_tax_reduction", 10}}}}}},
       10, 2, 8, 8, 0},
      {"a known purchase price caps the derived price", "scrap_iron", 1, Value::object(), 29, 10, 19, 19, 0},
      {"linked to the spot price", "millet_grain", 1, Value::object(), 18, 4, 14, 14, 0},
      {"linked: the bulk factor divides the target", "millet_grain", 1,
       Value{{"trade", Value{{"sold_today", Value{{"millet_grain", 5}}}}}}, 20, 5, 15, 15, 6},
      {"weather and hot day, held at the demand ceiling", "sweet_potato", 1,
       Value{{"weather", "drought_heat"}, {"calendar_clock", Value{{"absolute_day", 4}, {"shichen", 0}}}}, 19,
       5, 14, 14, 0},
      {"no weather recorded reads as drought heat", "sweet_potato", 1,
       Value{{"weather", nullptr}, {"calendar_clock", Value{{"absolute_day", 3}, {"shichen", 0}}}}, 15, 4, 11,
       11, 0},
  };
  for (const Row& row : rows) {
    // Fifty in stock keep the quote from being cut down to what the player owns, so the amount in
    // the row is the amount priced.
    Value s = state_on(3, Value{{row.item, 50}});
    for (const auto& [k, v] : row.tweak.items()) s[k] = v;
    // A merge can add or replace a member but not take one away, so null in a row marks the
    // weather for removal.
    if (s["weather"].is_null()) s.erase("weather");
    // The linked grain aims at what the seller keeps: 20 * 0.7 = 14 net, so the gross is raised to
    // 18 to cover a tax of 4. After one step the target is 14 / 0.94, about 14.9, and the net
    // becomes 15. For sweet potato, 1.5 for drought times 2 for a hot day would triple the price
    // of 10, but the demand ceiling holds the gross at 19.
    const Value q = sys.quote(s, row.item, row.amount);
    ASSERT_FALSE(q.empty()) << row.name;
    EXPECT_EQ(get_int(q, "gross_wen"), row.gross) << row.name << " " << q;
    EXPECT_EQ(get_int(q, "tax_wen"), row.tax) << row.name << " " << q;
    EXPECT_EQ(get_int(q, "net_wen"), row.net) << row.name << " " << q;
    EXPECT_EQ(get_int(q, "unit_price"), row.unit) << row.name << " " << q;
    EXPECT_EQ(get_int(q, "slippage_percent"), row.slippage) << row.name << " " << q;
  }
  Value s = state_on(3);
  s["market"]["counting_house_level"] = 3;
  s["roster"] = Value{{"job_effects", Value{{"trade_tax_reduction", 10}}}};
  // The rate shown is above the roster's 10 percent, so the counting house must add its part to
  // it.
  EXPECT_EQ(sys.quote(s, "cloth", 1)["tax_reduction_percent"], 16);
}

TEST_F(TradeSystemTest, AnAmountBeyondTheStockIsQuotedAtTheStock) {
  const Value s = state_on(3, Value{{"cloth", 50}});
  // The largest amounts would overflow 64-bit arithmetic if multiplied by a price. The quote must
  // first be cut to the 50 in stock: (50 - 1) / 5 is 9 steps, so 54 percent. Each amount must be
  // refused as well, since the smaller quote is there to be shown and does not turn the command
  // into a sale of 50.
  for (const int64_t amount : {int64_t{51}, int64_t{4'000'000'000'000'000'000}, INT64_MAX}) {
    const Value command = Value{{"type", "trade.sell_spot_goods"}, {"item_id", "cloth"}, {"amount", amount}};
    const Value preview = sys.preview(s, command);
    EXPECT_FALSE(get_bool(preview, "available")) << amount;
    const Value& q = preview["quote"];
    EXPECT_EQ(get_int(q, "amount"), 50) << amount << " " << q;
    EXPECT_EQ(get_int(q, "slippage_percent"), 54) << amount << " " << q;
    EXPECT_GT(get_int(q, "gross_wen"), 0) << amount << " " << q;
    EXPECT_GT(get_int(q, "net_wen"), 0) << amount << " " << q;
    const Value out = settle(s, command);
    EXPECT_EQ(out["result"]["title"], "余货不足") << amount;
    EXPECT_TRUE(out["effects"].empty()) << amount;
  }
}

TEST_F(TradeSystemTest, GoodsNobodyBuysHaveNoQuote) {
  const Value s =
      state_on(3, Value{{"suihua_bottle", 1}, {"old_seal", 1}, {"herb_bundle", 1}, {"pebble", 1}});
  // Four separate reasons give an empty quote: an excluded category, a quest item, an empty price
  // entry whose category has no base price either, and an id the catalog doesn't know. All four
  // are in stock, so lack of goods is not the cause.
  for (const char* id : {"suihua_bottle", "old_seal", "herb_bundle", "pebble"}) {
    EXPECT_TRUE(sys.quote(s, id, 1).empty()) << id;
  }
  // Without the market's spot cost the linked grain sells from its base price.
  TradeSystem unlinked{fixture_config(), fixture_catalog(), Value::array(), sources(), market_balance()};
  EXPECT_EQ(unlinked.quote(s, "millet_grain", 1)["gross_wen"], 16);
}

// --- Spot sales -------------------------------------------------------------------

TEST_F(TradeSystemTest, SalesAreRefusedWithoutFreeStockOrBuyer) {
  struct Row {
    const char* name;
    Value command;
    Value state;
    const char* title;
  };
  // The one spear is on a squad member, so the stock count is 1 but nothing is free.
  Value worn = state_on(3, Value{{"simple_spear", 1}});
  worn["squad"] = Value{{"equipment", Value{{"zu", Value{{"weapon", "simple_spear"}}}}}};
  Value promised = state_on(3, Value{{"cloth", 5}});
  // This order has neither status nor deadline and must still hold its goods: an absent status
  // reads as an open order.
  promised["trade"] =
      Value{{"accepted_orders", Value::array({Value{{"id", "o"}, {"items", Value{{"cloth", 5}}}}})}};
  const std::vector<Row> rows = {
      {"no item id", Value{{"type", "trade.sell_spot_goods"}}, state_on(3, Value{{"sweet_potato", 9}}),
       "余货不足"},
      {"more than the stock", Value{{"type", "trade.sell_spot_goods"}, {"item_id", "cloth"}, {"amount", 3}},
       state_on(3, Value{{"cloth", 2}}), "余货不足"},
      {"held by squad gear", Value{{"type", "trade.sell_spot_goods"}, {"item_id", "simple_spear"}}, worn,
       "余货不足"},
      {"promised to an order", Value{{"type", "trade.sell_spot_goods"}, {"item_id", "cloth"}}, promised,
       "余货不足"},
      {"nobody buys it", Value{{"type", "trade.sell_spot_goods"}, {"item_id", "herb_bundle"}},
       state_on(3, Value{{"herb_bundle", 3}}), "无人收这货"},
  };
  // Settling and previewing have to agree, or the screen would offer a sale that is then refused.
  // A refusal carries no effects at all, so the hub has nothing to apply.
  for (const Row& row : rows) {
    const Value out = settle(row.state, row.command);
    EXPECT_EQ(out["effects"], Value::object()) << row.name;
    EXPECT_EQ(out["result"]["title"], row.title) << row.name;
    EXPECT_TRUE(get_bool(out["result"], "blocked")) << row.name;
    EXPECT_FALSE(get_bool(sys.preview(row.state, row.command), "available")) << row.name;
  }
  // A sale that names no item quotes nothing, as it sells nothing, and says why.
  const Value preview =
      sys.preview(state_on(3, Value{{"sweet_potato", 9}}), Value{{"type", "trade.sell_spot_goods"}});
  EXPECT_EQ(preview["quote"], Value::object());
  EXPECT_EQ(preview["title"], "余货不足");
  EXPECT_EQ(preview["body"], "仓里这件货不够数，不能在粮市凭空开价。");
}

TEST_F(TradeSystemTest, SweetPotatoSalesWinTheVillageOver) {
  // The state has high unrest, which makes a first small sale of food worth much more goodwill
  // than its amount alone.
  Value s = state_on(3, Value{{"sweet_potato", 9}});
  s["threat"] = Value{{"public_unrest", 50}};
  const Value sell = Value{{"type", "trade.sell_spot_goods"}, {"item_id", "sweet_potato"}, {"amount", 1}};
  ASSERT_TRUE(get_bool(sys.preview(s, sell), "available"));
  const Value first = settle(s, sell);
  ASSERT_TRUE(get_bool(first["result"], "success")) << first;
  // The base price of 10 less a tax of 2.2, rounded up to 3, gives the 7 wen named in the text and
  // booked as currency.
  EXPECT_EQ(first["result"]["body"],
            "红薯1斤过了秤，扣去缴税后换回7文。集上抢红薯。 村望按1斤成交量与救急时机回升8点。");
  EXPECT_EQ(first["result"]["silver_wen"], 7);
  const Value& fx = first["effects"];
  EXPECT_EQ(fx["inventory_change"], (Value{{"sweet_potato", -1}}));
  EXPECT_EQ(fx["currency_change"], (Value{{"silver_wen", 7}}));
  // The two villagers share the gain: 8 splits into 4 and 4, and the next sale's 3 into 2 and 1.
  EXPECT_EQ(fx["npc_change"], (Value{{"village_attitude", 8}, {"王老汉", 4}, {"李婶", 4}}));
  EXPECT_EQ(fx["narration"]["body"], first["result"]["body"]);
  const Value& entry0 = fx["trade_change"]["order_history"][0];
  // The id is built from the item, the day and a last number that goes from 0 to 1 with the next
  // sale, which keeps two equal sales of one day apart in the history.
  EXPECT_EQ(entry0, (Value{{"id", "spot_sweet_potato_3_0"},
                           {"type", "spot_sale"},
                           {"item_id", "sweet_potato"},
                           {"amount", 1},
                           {"title", "现货出售 · 红薯"},
                           {"body", "集上抢红薯。"},
                           {"silver_wen", 7},
                           {"day", 3}}));
  // Without this the second sale would see no units sold today and repeat both the gain and the id
  // of the first.
  apply(s, fx);
  EXPECT_EQ(s["trade"]["sold_today"], (Value{{"sweet_potato", 1}}));

  const Value second = settle(s, sell);
  EXPECT_EQ(second["effects"]["npc_change"], (Value{{"village_attitude", 3}, {"王老汉", 2}, {"李婶", 1}}));
  EXPECT_EQ(second["effects"]["trade_change"]["order_history"][0]["id"], "spot_sweet_potato_3_1");

  // A calm village and a big lot: the gain comes from the amount alone.
  s["threat"]["public_unrest"] = 10;
  // Eight is all that is left after the applied sale; the second one was settled but not applied.
  // With unrest down at 10, eight units bring 1 point where one unit brought 8 before, and each
  // villager still gets at least 1.
  const Value bulk =
      settle(s, Value{{"type", "trade.sell_spot_goods"}, {"item_id", "sweet_potato"}, {"amount", 8}});
  EXPECT_EQ(bulk["effects"]["npc_change"], (Value{{"village_attitude", 1}, {"王老汉", 1}, {"李婶", 1}}));
}

// --- The order board ----------------------------------------------------------------

TEST_F(TradeSystemTest, OffersWalkTheTemplatesFromTheDaySeed) {
  Value c = fixture_config();
  c["order_templates"] = Value::array({tmpl("t1", Value::object(), 1, 2), tmpl("t2", Value::object(), 1, 2),
                                       tmpl("t3", Value::object(), 1, 2), tmpl("t4", Value::object(), 1, 2)});
  const TradeSystem four{c, fixture_catalog()};
  struct Row {
    int64_t day;
    int64_t attitude;
    int64_t panic;
    std::vector<std::string> ids;
  };
  // The walk starts at the seed's remainder by the four templates and wraps round. Day 5 leaves 1,
  // so it begins at t2. Day 4 with a panic of 2 makes 6, remainder 2, and runs t3, t4, t1.
  // Attitude moves the start too: day 3 alone would begin at t4, but -30 shifts it to t2.
  const std::vector<Row> rows = {{5, 0, 0, {"t2_d5", "t3_d5", "t4_d5"}},
                                 {3, -30, 0, {"t2_d3", "t3_d3", "t4_d3"}},
                                 {4, 0, 2, {"t3_d4", "t4_d4", "t1_d4"}}};
  for (const Row& row : rows) {
    Value s = state_on(row.day);
    s["village_attitude"] = row.attitude;
    s["market"]["panic_offset"] = row.panic;
    const Value offers = four.generate_daily_offers(s, row.day);
    ASSERT_EQ(offers.size(), row.ids.size()) << row.day;
    for (size_t i = 0; i < row.ids.size(); ++i) EXPECT_EQ(offers[i]["id"], row.ids[i]) << row.day;
    // The templates run two days, counted from the day of the offer.
    EXPECT_EQ(offers[0]["deadline_day"], row.day + 2);
    EXPECT_EQ(offers[0]["status"], "available");
  }
  // A venture at its proof stage puts its order first, once.
  c["order_templates"][2]["requirements"] = Value{{"venture_stage", Value{{"soap", "proof"}}}};
  const TradeSystem venture{c, fixture_catalog()};
  Value s = state_on(5);
  s["ventures"] = Value{{"ventures", Value{{"soap", Value{{"stage", "proof"}}}}}};
  const Value offers = venture.generate_daily_offers(s, 5);
  ASSERT_EQ(offers.size(), 3u);
  EXPECT_EQ(offers[0]["id"], "t3_d5");
  EXPECT_EQ(offers[1]["id"], "t2_d5");
  EXPECT_EQ(offers[2]["id"], "t4_d5");
}

// The proof-stage templates are found once, when the system is made: the one
// put first must be the first of the list whose venture is at its proof stage,
// found by its place in a list that also holds entries that are no template.
TEST_F(TradeSystemTest, TheVentureOrderPutFirstIsTheListsFirstAtItsProofStage) {
  Value c = fixture_config();
  // The template asks for two stages, one of them proof. The search has to find the proof stage
  // whatever else stands beside it in the map.
  const Value salt_after_wine = Value{{"wine", "research"}, {"salt", "proof"}};
  c["order_templates"] = Value::array(
      {"not a template", tmpl("t1", Value::object(), 1, 2),
       tmpl("t2", Value::object(), 1, 2, Value{{"requirements", {{"venture_stage", salt_after_wine}}}}),
       tmpl("t3", Value::object(), 1, 2,
            Value{{"requirements", {{"venture_stage", Value{{"soap", "proof"}}}}}}),
       tmpl("t4", Value::object(), 1, 2)});
  // Read from a copy whose original is gone: what was found must not point into it.
  auto original = std::make_unique<TradeSystem>(c, fixture_catalog());
  // The original is destroyed before the copy is used, so a stored pointer or reference into the
  // old template list would be left hanging. A position in the list stays good in any copy.
  const TradeSystem system = *original;
  original.reset();
  struct Row {
    Value stages;
    std::vector<std::string> ids;  // day 5 walks the four templates from t2
  };
  // With no ventures t2 and t3 fail their requirements and two offers remain. With salt alone at
  // proof, t2 still goes first although its wine stage is not met: being put first passes over the
  // usual requirements test. When both ventures are at proof, t2 leads as the earlier in the list
  // and t3 follows by the ordinary walk.
  const std::vector<Row> rows = {
      {Value::object(), {"t4_d5", "t1_d5"}},
      {Value{{"soap", "proof"}}, {"t3_d5", "t4_d5", "t1_d5"}},
      {Value{{"salt", "proof"}, {"wine", "research"}}, {"t2_d5", "t4_d5", "t1_d5"}},
      {Value{{"salt", "proof"}, {"soap", "proof"}, {"wine", "research"}}, {"t2_d5", "t3_d5", "t4_d5"}},
      {Value{{"salt", "proof"}}, {"t2_d5", "t4_d5", "t1_d5"}},  // only the proof stage decides the front
      {Value{{"wine", "proof"}}, {"t4_d5", "t1_d5"}},           // a stage asked as research puts none first
  };
  for (const Row& row : rows) {
    Value s = state_on(5);
    Value ventures = Value::object();
    // Wraps each plain stage in the nested form the state uses for a venture.
    for (const auto& [id, stage] : row.stages.items()) ventures[id] = Value{{"stage", stage}};
    s["ventures"] = Value{{"ventures", ventures}};
    const Value offers = system.generate_daily_offers(s, 5);
    std::vector<std::string> ids;
    // Comparing the whole list of ids checks the number of offers along with their order, so a
    // missing or repeated order shows at once.
    for (const Value& o : offers) ids.push_back(get_string(o, "id"));
    EXPECT_EQ(ids, row.ids) << row.stages.dump();
  }
}

TEST_F(TradeSystemTest, RequirementsTestEveryKind) {
  Value s = state_on(2, Value{{"cloth", 1}});
  s["unlocks"] = Value{{"market", true}};
  s["tech_tree"] = Value{{"completed_nodes", Value::array({"ledger"})}};
  s["ventures"] = Value{{"ventures", Value{{"soap", Value{{"stage", "prototype"}}}}}};
  struct Row {
    Value req;
    bool met;
  };
  // A list must be met in full, so one absent unlock fails it. Stages are ordered: a venture at
  // prototype satisfies research but not proof, while one the state doesn't hold fails even clue.
  // Requirement kinds the desk doesn't know are ignored, and so are empty strings and empty lists.
  // A number where a tech id belongs is not skipped but fails.
  const std::vector<Row> rows = {
      {Value::object(), true},
      {"not a map", true},
      {Value{{"unlock", "market"}}, true},
      {Value{{"unlock", Value::array({"market", "docks"})}}, false},
      {Value{{"tech", "ledger"}}, true},
      {Value{{"tech", "kiln"}}, false},
      {Value{{"venture_stage", Value{{"soap", "research"}}}}, true},
      {Value{{"venture_stage", Value{{"soap", "proof"}}}}, false},
      {Value{{"venture_stage", Value{{"salt", "clue"}}}}, false},
      {Value{{"item_visible", "cloth"}}, true},
      {Value{{"item_visible", Value::array({"cloth", "scrap_iron"})}}, false},
      {Value{{"unlock", "market"}, {"weather", "rain"}}, true},
      {Value{{"unlock", Value::array({"", "market"})}, {"item_visible", Value::array()}}, true},
      {Value{{"tech", Value::array({7})}}, false},
  };
  for (const Row& row : rows) EXPECT_EQ(TradeSystem::requirements_met(s, row.req), row.met) << row.req;
}

TEST_F(TradeSystemTest, TheBoardOnDayOneComesFromAReadOnlyCopy) {
  const Value s = state_on(1, Value{{"dried_sweet_potato", 2}});
  // The state has no trade section, so its board is out of date by definition. The snapshot must
  // work out the day's offers for itself, because the player can look at the desk before any
  // midnight has refreshed it.
  const Value overview = sys.build_snapshot(s);
  const Value& offers = overview["daily_orders"];
  ASSERT_EQ(offers.size(), 3u) << offers;
  EXPECT_EQ(offers[0]["id"], "first_order");
  // Day 1 plus the tutorial's 30 days, not the template's 2.
  EXPECT_EQ(offers[0]["deadline_day"], 31);
  EXPECT_EQ(offers[0]["mainline_required"], true);
  EXPECT_EQ(offers[0]["items_text"], "红薯干2斤");
  EXPECT_EQ(offers[0]["reward_text"], "400文｜急需周转");
  EXPECT_EQ(offers[0]["deadline_text"], "限第31日前");
  // Day 1 starts at the second template. The third is locked and skipped, and the walk wraps to
  // the first, so cloth comes before potato.
  EXPECT_EQ(offers[1]["id"], "cloth_d1");
  EXPECT_EQ(offers[2]["id"], "potato_d1");
  const Value& card = offers[0]["actions"][0];
  EXPECT_EQ(card["id"], "accept_first_order");
  EXPECT_EQ(card["type"], "secondary");
  EXPECT_EQ(card["command"], (Value{{"type", "trade.accept_order"}, {"order_id", "first_order"}}));
  EXPECT_FALSE(has(s, "trade"));  // nothing was written
}

TEST_F(TradeSystemTest, AcceptingRefusesWhatTheBoardDoesNotOffer) {
  // There is enough stock for every order, so no refusal below can come from a lack of goods.
  Value s = state_on(1, Value{{"sweet_potato", 20}, {"cloth", 20}, {"dried_sweet_potato", 5}});
  auto accept = [](const std::string& id) { return Value{{"type", "trade.accept_order"}, {"order_id", id}}; };
  const Value first = settle(s, accept("first_order"));
  ASSERT_TRUE(get_bool(first["result"], "success")) << first;
  EXPECT_EQ(first["result"]["body"], "货栈的求购物被你按进账页，限第31日前交齐。");
  const Value& section = first["effects"]["trade_change"];
  // Accepting from a board that was not yet refreshed writes the refreshed board along with the
  // order. If the refresh day were left out, the next read would build the board anew and list the
  // taken order again.
  EXPECT_EQ(section["last_refresh_day"], 1);
  EXPECT_EQ(section["accepted_orders"][0]["status"], "accepted");
  EXPECT_EQ(section["accepted_orders"][0]["accepted_day"], 1);
  // The taken order leaves the board: two of the three offers remain.
  EXPECT_EQ(section["daily_orders"].size(), 2u);
  apply(s, first["effects"]);

  struct Row {
    const char* name;
    std::string id;
    const char* title;
  };
  // An offer's id ends in its day, so yesterday's cloth order is another order than today's even
  // though both come from one template.
  const std::vector<Row> refusals = {
      {"unknown id", "ghost_d1", "找不到订单"},
      {"a template whose requirements fail", "locked_d1", "找不到订单"},
      {"yesterday's offer", "cloth_d0", "找不到订单"},
  };
  for (const Row& row : refusals) {
    EXPECT_EQ(settle(s, accept(row.id))["result"]["title"], row.title) << row.name;
    EXPECT_FALSE(get_bool(sys.preview(s, accept(row.id)), "available")) << row.name;
  }
  // The second open order reaches the limit of two, so the third is refused though it is still on
  // the board.
  const Value second = settle(s, accept("cloth_d1"));
  ASSERT_TRUE(get_bool(second["result"], "success"));
  apply(s, second["effects"]);
  const Value full = settle(s, accept("potato_d1"));
  EXPECT_EQ(full["result"]["title"], "账页压满");
  EXPECT_EQ(full["result"]["body"], "眼下只能同时盯住两份求购物，再多就会误期。");
  // The full books show on the offer card.
  const Value overview = sys.build_snapshot(s);
  // Both taken orders have left the board, so the first card is now the potato order. It must be
  // locked here too, not just refused once pressed.
  const Value& card = overview["daily_orders"][0]["actions"][0];
  EXPECT_EQ(card["type"], "disabled");
  EXPECT_EQ(card["state"], "locked");
  EXPECT_EQ(card["enabled"], false);
  EXPECT_EQ(card["disabled_reason"], "进行中订单已达上限");
  EXPECT_EQ(overview["summary"]["title"], "订单压账");
  EXPECT_EQ(overview["summary"]["body"], "已接2份求购物，先看仓里货物能不能赶上期限。");

  // An abandoned offer of the day cannot be taken again; the tutorial can.
  const Value drop = settle(s, Value{{"type", "trade.abandon_order"}, {"order_id", "cloth_d1"}});
  ASSERT_TRUE(get_bool(drop["result"], "success"));
  // Giving an order up costs 1 point, less than the 3 this template charges when it runs out.
  EXPECT_EQ(drop["effects"]["npc_change"], (Value{{"village_attitude", -1}}));
  EXPECT_EQ(drop["effects"]["trade_change"]["order_history"][0]["status"], "abandoned");
  apply(s, drop["effects"]);
  // A stale board that still lists the abandoned offer.
  s["trade"]["daily_orders"].push_back(Value{{"id", "cloth_d1"}, {"items", Value{{"cloth", 5}}}});
  // The list of resolved ids is what stops this, since the board itself still shows the offer.
  // Without that check an order could be dropped and retaken the same day.
  EXPECT_EQ(settle(s, accept("cloth_d1"))["result"]["title"], "订单已结");
  apply(s, settle(s, Value{{"type", "trade.abandon_order"}, {"order_id", "first_order"}})["effects"]);
  const Value back = sys.build_snapshot(s);
  EXPECT_EQ(back["daily_orders"][0]["id"], "first_order");
  const Value again = settle(s, accept("first_order"));
  ASSERT_TRUE(get_bool(again["result"], "success")) << again;
  // Retaking the tutorial order has to clear its id from the resolved list; otherwise it would be
  // open and resolved at once.
  EXPECT_FALSE(holds(again["effects"]["trade_change"]["resolved_order_ids"], "first_order"));
}

TEST_F(TradeSystemTest, TheTutorialOrderIsOneOffWhenTheHistoryHasForgottenIt) {
  Value s = state_on(1, Value{{"dried_sweet_potato", 2}, {"cloth", 20}});
  const Value accept = Value{{"type", "trade.accept_order"}, {"order_id", "first_order"}};
  apply(s, settle(s, accept)["effects"]);
  const Value done = settle(s, Value{{"type", "trade.fulfill_order"}, {"order_id", "first_order"}});
  ASSERT_TRUE(get_bool(done["result"], "success")) << done;
  apply(s, done["effects"]);
  // Twelve sales push the delivery out of the history.
  for (int i = 0; i < 12; ++i) {
    apply(
        s,
        settle(s, Value{{"type", "trade.sell_spot_goods"}, {"item_id", "cloth"}, {"amount", 1}})["effects"]);
  }
  // Proves the setup: were the delivery still in the history, the checks below could pass for the
  // wrong reason.
  for (const Value& entry : s["trade"]["order_history"]) ASSERT_EQ(entry["type"], "spot_sale");

  // Covers both the day of the delivery and the next one, as a refreshed board is filled anew and
  // could bring the order back. The direct accept is tried too, since an order can be asked for by
  // id without being on the board.
  for (const int64_t day : {1, 2}) {
    s["calendar_clock"]["absolute_day"] = day;
    apply(s, sys.daily_effects(s, Value::object()));  // the board refreshes at midnight
    const Value snapshot = sys.build_snapshot(s);     // a range over a temporary's member would dangle
    for (const Value& row : snapshot["daily_orders"]) EXPECT_NE(row["id"], "first_order") << day;
    EXPECT_EQ(settle(s, accept)["result"]["title"], "找不到订单") << day;
  }
}

TEST_F(TradeSystemTest, DeliveriesNeedTheirShareBeforeTheDeadline) {
  Value s = state_on(2, Value{{"sweet_potato", 8}});
  auto accepted = [](const char* id, int64_t need, int64_t deadline, int64_t day) {
    return Value{{"id", id},
                 {"template_id", "potato"},
                 {"buyer", "里正"},
                 {"items", Value{{"sweet_potato", need}}},
                 {"reward_silver", 100},
                 {"status", "accepted"},
                 {"deadline_day", deadline},
                 {"accepted_day", day},
                 {"village_attitude_delta", 2}};
  };
  // The list order and the accepted days both favour "late", so only the deadline can put "early"
  // first.
  s["trade"] =
      Value{{"accepted_orders", Value::array({accepted("late", 5, 6, 1), accepted("early", 6, 4, 2)})},
            {"last_refresh_day", 2}};
  auto fulfil = [](const std::string& id) {
    return Value{{"type", "trade.fulfill_order"}, {"order_id", id}};
  };

  // Of the 8 in stock, 6 are set aside for the order due on day 4. That leaves 2 for the one that
  // needs 5, so 3 are missing, and the text names the 6 as the cause.
  const Value short_of = settle(s, fulfil("late"));
  EXPECT_EQ(short_of["result"]["title"], "货还不齐");
  EXPECT_EQ(short_of["result"]["body"], "红薯缺3斤（另有订单优先锁定6斤）");
  EXPECT_EQ(sys.missing_goods_text(s, s["trade"]["accepted_orders"][1]), "");
  EXPECT_FALSE(get_bool(sys.preview(s, fulfil("late")), "available"));
  const Value overview = sys.build_snapshot(s);
  // Accepted orders are shown as they are stored, not by deadline, so index 0 is still "late". Its
  // card gives the same reason as the refusal.
  EXPECT_EQ(overview["accepted_orders"][0]["actions"][0]["disabled_reason"],
            "红薯缺3斤（另有订单优先锁定6斤）");
  EXPECT_EQ(overview["accepted_orders"][1]["actions"][0]["type"], "primary");
  EXPECT_EQ(settle(s, fulfil("nobody"))["result"]["title"], "没有这份订单");

  const Value done = settle(s, fulfil("early"));
  ASSERT_TRUE(get_bool(done["result"], "success")) << done;
  EXPECT_EQ(done["result"]["body"], "里正点过货物，按约付了100文。这笔钱能继续养人修墙。");
  EXPECT_EQ(done["effects"]["inventory_change"], (Value{{"sweet_potato", -6}}));
  EXPECT_EQ(done["effects"]["currency_change"], (Value{{"silver_wen", 100}}));
  EXPECT_EQ(done["effects"]["npc_change"], (Value{{"village_attitude", 2}}));
  const Value& entry = done["effects"]["trade_change"]["order_history"][0];
  // The entry is compared whole: a history row is a fixed set of members, so the template id and
  // the deadline stay out of it, and absent text or icon become empty strings.
  EXPECT_EQ(entry, (Value{{"id", "early"},
                          {"type", "order"},
                          {"status", "fulfilled"},
                          {"title", "求购物"},
                          {"buyer", "里正"},
                          {"body", ""},
                          {"items", Value{{"sweet_potato", 6}}},
                          {"icon", ""},
                          {"silver_wen", 100},
                          {"day", 2}}));
  EXPECT_TRUE(holds(done["effects"]["trade_change"]["resolved_order_ids"], "early"));

  // On the deadline day a delivery succeeds; a day later it is refused as late.
  s["calendar_clock"]["absolute_day"] = 6;
  // The delivery of "early" was settled but not applied, so that order still stands and holds 6 of
  // the 20. The other 14 cover the 5 that "late" needs.
  s["inventory"]["sweet_potato"] = 20;
  EXPECT_TRUE(get_bool(settle(s, fulfil("late"))["result"], "success"));
  s["calendar_clock"]["absolute_day"] = 7;
  EXPECT_EQ(settle(s, fulfil("late"))["result"]["title"], "订单误期");
}

TEST_F(TradeSystemTest, MidnightRefreshesTheBoardAndExpiresOverdueOrders) {
  Value s = state_on(5, Value{{"cloth", 3}});
  // Makes an open order for one cloth, varying just what expiry depends on: the deadline and the
  // goodwill lost.
  auto accepted = [](const char* id, int64_t deadline, int64_t penalty) {
    return Value{{"id", id},
                 {"status", "accepted"},
                 {"deadline_day", deadline},
                 {"penalty_attitude", penalty},
                 {"items", Value{{"cloth", 1}}}};
  };
  Value paused_offer = Value{{"id", "week2_industry_soap_order_d3"}, {"status", "available"}};
  Value paused_taken = accepted("week2_industry_salt_order_d2", 3, 4);
  // On day 5, "a" and "b" are overdue and "c", due today, is not. The salt order is past its
  // deadline but belongs to a paused system. The text entry is no order and should vanish without
  // a penalty.
  s["trade"] = Value{{"accepted_orders", Value::array({accepted("a", 4, 2), accepted("b", 3, 3),
                                                       accepted("c", 5, 9), paused_taken, "junk"})},
                     {"daily_orders", Value::array({paused_offer, Value{{"id", "old_d4"}}})},
                     {"sold_today", Value{{"cloth", 4}}},
                     {"resolved_order_ids", Value::array({"x"})},
                     {"last_refresh_day", 4}};
  // Naming the system as paused freezes its orders: the taken one neither expires nor costs its 4
  // points, and the offer survives a refresh that throws out the rest of the old board.
  const TradeSystem frozen{fixture_config(), fixture_catalog(), Value::array({"week2_industry_orders"})};
  const Value fx = frozen.daily_effects(s, Value::object());
  const Value& section = fx["trade_change"];
  // Just the two expired orders count: 2 + 3 = 5 points lost. The frozen order's 4 would have made
  // it 9.
  EXPECT_EQ(fx["npc_change"], (Value{{"village_attitude", -5}}));
  EXPECT_EQ(fx["narration"]["title"], "粮市订单误期");
  EXPECT_EQ(section["sold_today"], Value::object());
  EXPECT_EQ(section["last_refresh_day"], 5);
  EXPECT_EQ(section["last_order_seed"], 5);
  // The earlier "x" is gone: resolved ids are kept for the day's board, so a refresh starts the
  // list anew and then adds what expired.
  EXPECT_EQ(section["resolved_order_ids"], Value::array({"a", "b"}));
  ASSERT_EQ(section["accepted_orders"].size(), 2u);
  EXPECT_EQ(section["accepted_orders"][0]["id"], "c");
  EXPECT_EQ(section["accepted_orders"][1]["id"], "week2_industry_salt_order_d2");
  // New entries go in at the front. "a" is handled first and "b" after it, so "b" ends up on top.
  EXPECT_EQ(section["order_history"][0]["id"], "b");
  EXPECT_EQ(section["order_history"][0]["status"], "expired");
  EXPECT_EQ(section["order_history"][1]["id"], "a");
  EXPECT_EQ(section["order_history"][1]["day"], 5);
  const Value& offers = section["daily_orders"];
  EXPECT_EQ(offers.back()["id"], "week2_industry_soap_order_d3");
  for (const Value& o : offers) EXPECT_NE(o["id"], "old_d4");

  // Already refreshed today and nothing overdue: nothing to do.
  Value quiet = s;
  // The section just produced serves as the new state. Running midnight twice must not charge the
  // penalties again.
  quiet["trade"] = section;
  EXPECT_EQ(frozen.daily_effects(quiet, Value::object()), Value::object());
  // A new day always refreshes, even with no orders at all.
  const Value fresh = sys.daily_effects(state_on(2), Value::object());
  EXPECT_TRUE(fresh.contains("trade_change"));
  EXPECT_FALSE(fresh.contains("npc_change"));
}

TEST_F(TradeSystemTest, ARefreshWithNothingOverdueRewritesOnlyTheBoardAndWhatNeedsMending) {
  struct Row {
    const char* name;
    Value accepted;
    size_t history;
    bool accepted_written, history_written;
  };
  // Due on day 9, so nothing is overdue on day 5 and any rewriting of the lists has another cause.
  const Value order = Value{{"id", "a"}, {"status", "accepted"}, {"deadline_day", 9}};
  // A change that names a member replaces it whole, so leaving out an unchanged list spares a copy
  // of it. A list is written when it holds something that is no order or when the history is
  // longer than twelve.
  const std::vector<Row> rows = {
      {"clean orders and a short history stay where they lie", Value::array({order}), 3, false, false},
      {"what is not an order is dropped", Value::array({order, "junk"}), 3, true, false},
      {"an overlong history is trimmed", Value::array({order}), 14, false, true},
  };
  for (const Row& row : rows) {
    Value s = state_on(5);
    Value history = Value::array();
    for (size_t i = 0; i < row.history; ++i) history.push_back(Value{{"id", "h" + std::to_string(i)}});
    // Starting from the initial section keeps every other member in form, so the two lists are the
    // one thing that could need mending.
    s["trade"] = sys.initial_state();
    s["trade"]["accepted_orders"] = row.accepted;
    s["trade"]["order_history"] = history;
    s["trade"]["last_refresh_day"] = 4;
    const Value fx = sys.daily_effects(s, Value::object());
    const Value& change = fx["trade_change"];
    EXPECT_EQ(change["last_refresh_day"], 5) << row.name;
    EXPECT_EQ(has(change, "accepted_orders"), row.accepted_written) << row.name;
    EXPECT_EQ(has(change, "order_history"), row.history_written) << row.name;
    sys.apply_section_change(s, change);
    EXPECT_EQ(s["trade"]["accepted_orders"], Value::array({order})) << row.name;
    // Checked after applying the change: the result must be right both when a list was written and
    // when it was left alone.
    ASSERT_EQ(s["trade"]["order_history"].size(), std::min<size_t>(row.history, 12)) << row.name;
    // The newest entry lies at index 0, so a trim has to cut from the end: of 14 entries h12 and
    // h13 go.
    EXPECT_EQ(s["trade"]["order_history"][0]["id"], "h0") << row.name;
  }
}

TEST_F(TradeSystemTest, GoodsRowsShowOnlyWhatMaySell) {
  // Four goods are in stock but three rows are expected, since the bottle's category is excluded.
  // A good that can't be sold gets no row at all, not a locked one.
  Value s = state_on(3, Value{{"cloth", 1}, {"sweet_potato", 12}, {"suihua_bottle", 1}, {"scrap_iron", 2}});
  s["trade"] =
      Value{{"accepted_orders", Value::array({Value{{"id", "o"}, {"items", Value{{"sweet_potato", 4}}}}})},
            {"last_refresh_day", 3}};
  const Value overview = sys.build_snapshot(s);
  const Value& rows = overview["marketable_goods"];
  ASSERT_EQ(rows.size(), 3u) << rows;
  EXPECT_EQ(rows[0]["id"], "sweet_potato");  // the lead list first, then by id
  EXPECT_EQ(rows[1]["id"], "cloth");
  EXPECT_EQ(rows[2]["id"], "scrap_iron");
  // Twelve in stock less four promised: the row offers the 8 that are free and still reports the
  // full 12 beside them.
  EXPECT_EQ(rows[0]["amount"], 8);
  EXPECT_EQ(rows[0]["inventory_total"], 12);
  EXPECT_EQ(rows[0]["order_reserved_amount"], 4);
  EXPECT_EQ(rows[0]["amount_text"], "8斤可售");
  const Value& potato_cards = rows[0]["actions"];
  // The cards sell one unit, five units and all that is free. Five units bring 50 wen with 11 tax
  // and stay within the first step, so the price drop reads 0.
  EXPECT_EQ(potato_cards[0]["id"], "sell_sweet_potato_1");
  EXPECT_EQ(potato_cards[1]["id"], "sell_sweet_potato_5");
  EXPECT_EQ(potato_cards[2]["id"], "sell_sweet_potato_8");
  EXPECT_EQ(potato_cards[2]["title"], "卖8斤");
  EXPECT_EQ(potato_cards[1]["cost"], "缴税11文｜跌价0%");
  const Value& cloth_cards = rows[1]["actions"];
  // With a single cloth free, the larger cards have no smaller lot to fall back on than 1, so
  // whatever cards appear must all sell that one.
  for (const Value& card : cloth_cards) {
    EXPECT_EQ(card["id"], "sell_cloth_1");
    EXPECT_EQ(card["title"], "卖1匹");
    EXPECT_EQ(card["type"], "primary");
  }
  EXPECT_EQ(rows[1]["icon"], "cloth.png");
  // Open orders decide the summary before free goods do: there is plenty to sell here, yet the
  // orders are what it speaks of.
  EXPECT_EQ(overview["summary"]["title"], "订单压账");

  // With no free goods the summary says so.
  const Value empty = sys.build_snapshot(state_on(3, Value{{"suihua_bottle", 2}}));
  EXPECT_EQ(empty["marketable_goods"], Value::array());
  EXPECT_EQ(empty["summary"]["title"], "现货空着");
  EXPECT_EQ(sys.build_snapshot(state_on(3, Value{{"cloth", 2}}))["summary"]["title"], "有货可卖");
}

// Each sale card shows the quote of its own amount and is a sale that succeeds:
// after units sold today (slippage), for a linked spot price and with part of
// the stock promised to an order.
TEST_F(TradeSystemTest, EverySaleCardShowsItsQuoteAndSellsWhenRun) {
  Value s = state_on(3, Value{{"cloth", 9}, {"sweet_potato", 12}, {"millet_grain", 7}});
  s["trade"] =
      Value{{"accepted_orders", Value::array({Value{{"id", "o"}, {"items", Value{{"sweet_potato", 4}}}}})},
            {"sold_today", Value{{"cloth", 4}, {"millet_grain", 9}}},
            {"last_refresh_day", 3}};
  s["test_spot"] = Value{{"cost", 31}};
  // Taken by value, because the snapshot it comes from is gone at the end of this line.
  const Value rows = sys.build_snapshot(s)["marketable_goods"];
  ASSERT_EQ(rows.size(), 3u) << rows;
  for (const Value& row : rows) {
    const std::string id = get_string(row, "id");
    // The row's own price is that of a single unit; a larger lot may have a lower one.
    EXPECT_EQ(row["unit_price"], sys.quote(s, id, 1)["unit_price"]) << id;
    EXPECT_EQ(row["story"], sys.quote(s, id, 1)["story"]) << id;
    for (const Value& card : row["actions"]) {
      // The amount is read from the card's command, so what the card shows is checked against what
      // pressing it would really sell.
      const int64_t amount = get_int(card["command"], "amount");
      const Value q = sys.quote(s, id, amount);
      EXPECT_EQ(card["description"],
                "扣缴税后换" + PlayerFacingNames::format_money_wen(get_int(q, "net_wen")))
          << id << " x" << amount;
      EXPECT_EQ(card["cost"], "缴税" + PlayerFacingNames::format_money_wen(get_int(q, "tax_wen")) + "｜跌价" +
                                  std::to_string(get_int(q, "slippage_percent")) + "%")
          << id << " x" << amount;
      EXPECT_TRUE(get_bool(card, "enabled")) << card;
      EXPECT_EQ(card["disabled_reason"], "") << card;
      // Every card is settled against the same untouched state. Applying one sale would raise the
      // units sold today and make the remaining cards out of date.
      const Value sold = settle(s, card["command"]);
      EXPECT_TRUE(get_bool(sold["result"], "success")) << id << " x" << amount << sold;
      EXPECT_EQ(get_int(sold["effects"]["currency_change"], "silver_wen"), get_int(q, "net_wen")) << id;
    }
  }
  EXPECT_EQ(rows[0]["id"], "sweet_potato");
  EXPECT_EQ(rows[0]["actions"][2]["command"]["amount"], 8);  // four of twelve promised
}

TEST_F(TradeSystemTest, ATradeChangeReplacesWholeKeysAndRepairsTheRest) {
  Value s = state_on(1);
  s["trade"] = Value{{"order_history", Value::array({Value{{"id", "old"}}})},
                     {"sold_today", "broken"},
                     {"accepted_orders", Value::array({Value{{"id", "keep"}}})}};
  // The old history entry is replaced, not joined. Members the change doesn't name stay if their
  // type is right; the broken sold_today falls back to empty and the absent refresh day to 0.
  sys.apply_section_change(s, Value{{"order_history", Value::array({Value{{"id", "new"}}})}});
  EXPECT_EQ(s["trade"]["order_history"], Value::array({Value{{"id", "new"}}}));
  EXPECT_EQ(s["trade"]["accepted_orders"], Value::array({Value{{"id", "keep"}}}));
  EXPECT_EQ(s["trade"]["sold_today"], Value::object());
  EXPECT_EQ(s["trade"]["last_refresh_day"], 0);
  // A section that is no dictionary at all has nothing worth keeping and gives way to the initial
  // one.
  EXPECT_EQ(sys.ensure_state_defaults(Value("nonsense"), s), sys.initial_state());
}

// A section already in form is written where it lies: each road must still
// mend what the change leaves out of form, and a section out of form before it.
TEST_F(TradeSystemTest, BothChangeRoadsLeaveTheSectionInForm) {
  const Value order = Value{{"id", "o"}};
  struct Row {
    const char* name;
    Value section;
    Value change;
    Value want;  // the members compared; every other one as initial
  };
  // The second row is the risky one: the section is in form beforehand, so a check made just
  // before writing would miss that the change puts a number and a text where a map and a list
  // belong. Those two return to their defaults while the valid refresh day stays.
  const std::vector<Row> rows = {
      {"in form, kept in form", sys.initial_state(), Value{{"daily_orders", Value::array({order})}},
       Value{{"daily_orders", Value::array({order})}}},
      {"in form, broken by the change", sys.initial_state(),
       Value{{"sold_today", 5}, {"accepted_orders", "x"}, {"last_refresh_day", 4}},
       Value{{"last_refresh_day", 4}}},
      {"out of form before", Value{{"sold_today", "broken"}, {"accepted_orders", Value::array({order})}},
       Value{{"last_order_seed", 9}},
       Value{{"accepted_orders", Value::array({order})}, {"last_order_seed", 9}}},
  };
  for (const Row& row : rows) {
    for (const bool take : {false, true}) {
      Value s = state_on(1);
      s["trade"] = row.section;
      // The taking road uses up its argument, so it gets a copy; the row's change is needed again
      // and also printed on failure.
      if (take)
        sys.take_section_change(s, Value(row.change));
      else
        sys.apply_section_change(s, row.change);
      // Expected members are laid over the initial section, so one not named in the row must hold
      // its default.
      Value want = sys.initial_state();
      for (const auto& [key, value] : row.want.items()) want[key] = value;
      for (const auto& [key, value] : want.items())
        EXPECT_EQ(s["trade"][key], value) << row.name << (take ? " (taken) " : " ") << key;
      // Comparing the members alone would let an extra one slip through; the size rules that out.
      EXPECT_EQ(s["trade"].size(), want.size()) << row.name;
    }
  }
}

// --- Through a real hub ------------------------------------------------------------

std::unique_ptr<GameDataCenter> trade_hub(std::unique_ptr<TradeSystem> trade, Value state,
                                          test::CallLog* log) {
  // The fake module answers test.wait by moving the clock as many shichen as the command says, one
  // if it says nothing. That lets a test cross midnights without a real action and its costs.
  auto clock = std::make_unique<test::FakeModule>("clock", log, std::vector<std::string>{"test.wait"});
  clock->settle_fn = [](const Value&, const Value& command) {
    return Value{{"effects", Value{{"time_change", Value{{"shichen", get_int(command, "shichen", 1)}}}}},
                 {"result", Value{{"success", true}, {"title", "等"}}}};
  };
  // Asked of the desk before it is moved into the modules below; afterwards this pointer is empty.
  // It also clears any trade section the given state brought along.
  state["trade"] = trade->initial_state();
  GameModules modules;
  modules.trade = std::move(trade);
  // The fake sits in the tea slot, though it handles just the waiting command.
  modules.tea = std::move(clock);
  return std::make_unique<GameDataCenter>(std::move(modules), std::move(state));
}

TEST_F(TradeSystemTest, AHubSellsTakesAndDeliversOrdersAcrossMidnight) {
  // Declared before the hub, which gets a pointer to it through the fake module, so the log is
  // destroyed after the hub.
  test::CallLog log;
  Value state = GameDataCenter::new_chapter1()->state();
  // Day 9 fixes the ids of the day's offers, such as cloth_d9 below.
  state["calendar_clock"] = Value{{"absolute_day", 9}, {"shichen", 3}};
  state["day"] = 9;
  state["inventory"]["sweet_potato"] = 10;
  state["inventory"]["dried_sweet_potato"] = 2;
  // An empty purse makes the balance equal to what the sale brought in.
  state["market"]["silver_wen"] = 0;
  auto hub = trade_hub(std::make_unique<TradeSystem>(fixture_config(), fixture_catalog()), state, &log);

  const Value sale =
      hub->dispatch(Value{{"type", "trade.sell_spot_goods"}, {"item_id", "sweet_potato"}, {"amount", 2}});
  ASSERT_TRUE(get_bool(sale, "success")) << sale;
  EXPECT_EQ(sale["title"], "现货卖出");
  EXPECT_EQ(get_int(hub->state()["inventory"], "sweet_potato"), 8);
  // The weather comes from the chapter's opening state and affects the price, so the sum is
  // compared with the sale's own report and not with a fixed number.
  const int64_t earned = get_int(hub->state()["market"], "silver_wen");
  EXPECT_EQ(earned, get_int(sale, "silver_wen"));
  EXPECT_GT(earned, 0);

  // Both dried potatoes in stock are now promised, which is why the sale that follows finds no
  // free goods.
  const Value taken = hub->dispatch(Value{{"type", "trade.accept_order"}, {"order_id", "first_order"}});
  ASSERT_TRUE(get_bool(taken, "success")) << taken;
  EXPECT_EQ(hub->state()["trade"]["accepted_orders"][0]["id"], "first_order");
  // The promised dried potatoes are no longer for sale.
  EXPECT_EQ(
      hub->dispatch(Value{{"type", "trade.sell_spot_goods"}, {"item_id", "dried_sweet_potato"}})["title"],
      "余货不足");

  const Value delivered = hub->dispatch(Value{{"type", "trade.fulfill_order"}, {"order_id", "first_order"}});
  ASSERT_TRUE(get_bool(delivered, "success")) << delivered;
  EXPECT_EQ(delivered["body"], "货栈点过货物，按约付了400文。掌柜点头。");
  EXPECT_EQ(get_int(hub->state()["inventory"], "dried_sweet_potato"), 0);
  // The order's 400 wen are paid in full; the trade tax applies to spot sales.
  EXPECT_EQ(get_int(hub->state()["market"], "silver_wen"), earned + 400);
  const Value& history = hub->state()["trade"]["order_history"];
  // Two entries: the refused sale and the acceptance leave none. The delivery came last and so
  // stands first.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]["type"], "order");
  EXPECT_EQ(history[0]["status"], "fulfilled");
  EXPECT_EQ(history[1]["type"], "spot_sale");
  // Delivered, the first order leaves the board for good.
  for (const Value& row : hub->snapshot()->at("trade_overview")["daily_orders"])
    EXPECT_NE(row["id"], "first_order");

  // Take a day's order and let it lapse over two midnights.
  ASSERT_TRUE(
      get_bool(hub->dispatch(Value{{"type", "trade.accept_order"}, {"order_id", "cloth_d9"}}), "success"));
  // Read after taking the order, so the difference at the end is the expiry penalty and not the
  // goodwill won by selling food.
  const int64_t attitude = get_int(hub->state(), "village_attitude");
  // Twelve shichen are one day, so this moves to day 10. The order runs three days from day 9 and
  // is due on day 12, so it has to survive this midnight.
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "test.wait"}, {"shichen", 12}}), "success"));
  EXPECT_EQ(hub->state()["trade"]["last_refresh_day"], 10);
  EXPECT_EQ(hub->state()["trade"]["sold_today"], Value::object());
  EXPECT_EQ(hub->state()["trade"]["accepted_orders"].size(), 1u);
  // Two days in one step reach day 12, the deadline itself, where the order still stands. The last
  // wait brings day 13 and the penalty of 3.
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "test.wait"}, {"shichen", 24}}), "success"));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "test.wait"}, {"shichen", 12}}), "success"));
  EXPECT_EQ(hub->state()["trade"]["accepted_orders"], Value::array());
  EXPECT_EQ(hub->state()["trade"]["order_history"][0]["status"], "expired");
  EXPECT_EQ(get_int(hub->state(), "village_attitude"), attitude - 3);
}

// --- The packaged data ------------------------------------------------------------

TEST_F(TradeSystemTest, PackagedBoardOffersAFirstWeekOrderEveryDayOfTheFirstTwoWeeks) {
  Value catalog = load("item_catalog_chapter1.json");
  const Value food = load("food_chain_items_chapter1.json");
  // Food items live in a catalog of their own. Without them the desk would lack names and units
  // for goods its orders ask for.
  for (const Value& e : array_ref(food, "items")) catalog["items"].push_back(e);
  const TradeSystem packaged{load("trade_chapter1.json"), catalog, Value::array(),
                             load("resource_sources_chapter1.json")};
  const Value start = GameDataCenter::new_chapter1()->state();
  for (int64_t day = 1; day <= 14; ++day) {
    // Each day starts from the opening state with just the clock moved, so no accepted order or
    // used-up offer carries over and each board is judged alone.
    Value s = start;
    s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 0}};
    const Value offers = packaged.build_snapshot(s)["daily_orders"];
    bool first_week = false;
    for (const Value& row : offers) {
      // An offer counts when it asks for nothing but sweet potatoes, fresh or dried, and can be
      // accepted at once. One such offer a day is enough; the others may ask for goods a new
      // player doesn't have yet.
      bool plain = true;
      for (const auto& [id, count] : dict_ref(row, "items").items()) {
        plain = plain && (id == "sweet_potato" || id == "dried_sweet_potato");
      }
      first_week = first_week || (plain && get_bool(row["actions"][0], "enabled"));
      // These three hold for each offer, not just the easy one: no title or buyer without Chinese
      // text, and no raw item id in the list of goods.
      EXPECT_TRUE(PlayerFacingNames::contains_chinese(get_string(row, "title"))) << row;
      EXPECT_TRUE(PlayerFacingNames::contains_chinese(get_string(row, "buyer"))) << row;
      EXPECT_FALSE(PlayerFacingNames::contains_internal_id(get_string(row, "items_text"))) << row;
    }
    EXPECT_TRUE(first_week) << "day " << day << ": " << offers;
  }
  // Sweet potatoes and their dried slices sell at the store.
  Value s = start;
  // The stock is set so that a quote of one unit can't come back empty for want of goods.
  s["inventory"]["sweet_potato"] = 6;
  s["inventory"]["dried_sweet_potato"] = 2;
  for (const char* id : {"sweet_potato", "dried_sweet_potato"}) {
    const Value q = packaged.quote(s, id, 1);
    EXPECT_GT(get_int(q, "net_wen"), 0) << id;
    EXPECT_TRUE(PlayerFacingNames::contains_chinese(get_string(q, "story"))) << id;
  }
}

}  // namespace
}  // namespace tv
