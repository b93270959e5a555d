// The county grain market: contracts and their money, the daily step with
// panic, risk and the event chain, rumours, stabilising, the steady-people
// ration, the counting house, the stall and spot grain, the read model, and a
// run through the hub with the packaged data and evidence rules.

#include <gtest/gtest.h>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/FoodEconomyResolver.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/evidence/GameplayEvidenceRegistry.h"
#include "ui/gameplay/market/MarketSystem.h"
#include "ui/gameplay/weather/WeatherSystem.h"

namespace tv {
namespace {

// Tests the grain market on two levels. Most cases build a MarketSystem on a flat index of 100
// with make, prepare a state with state_on, settle a command with run, and merge the returned
// market change with after, so prices can be worked out by hand. The hub tests use the packaged
// data instead and dispatch through GameDataCenter, which also applies energy, inventory and
// evidence. Previews are compared with settlements throughout, since a screen must not offer what
// the market refuses. A data file that cannot be read or parsed loads as an empty object.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  return parse_json(*text).value_or(Value::object());
}

// Appends the food chain's items to the chapter's catalog, so one list serves name lookups for
// materials and for food.
Value merged_catalog() {
  Value catalog = load("item_catalog_chapter1.json");
  const Value food = load("food_chain_items_chapter1.json");
  for (const Value& entry : array_ref(food, "items")) catalog["items"].push_back(entry);
  return catalog;
}

// Pushes the strings one by one so the result is an array for two items as well; in nested braces
// a pair of strings can be read as a key and its value.
Value list(std::initializer_list<const char*> items) {
  Value out = Value::array();
  for (const char* i : items) out.push_back(i);
  return out;
}

// A flat index of 100 every day, so the tests choose the price through panic.
Value flat_balance(const Value& extra = Value::object()) {
  // Millet follows the wheat index at two units a lot, so a unit costs 100 / 2 = 50. Sweet potato
  // follows its own index at one unit a lot. High panic multiplies spot prices by 1.5.
  Value b = Value{
      {"base_wheat_prices", Value::array()},
      {"spot_market",
       Value{{"items", Value{{"millet_grain", Value{{"base_index", "wheat"}, {"units_per_lot", 2.0}}},
                             {"sweet_potato", Value{{"base_index", "potato"}, {"units_per_lot", 1.0}}}}},
             {"panic_multipliers", Value{{"high", 1.5}}}}}};
  for (int i = 0; i < 60; ++i) b["base_wheat_prices"].push_back(100);
  // An extra key replaces the whole member of that name; nested records are not merged.
  for (const auto& [k, v] : extra.items()) b[k] = v;
  return b;
}

// Builds one purchase row. The middle part of the title is what the stall later shows as the name,
// as in "wood_bundle货". Members in extra are laid over the row last and can replace its own.
Value source(const std::string& item, int64_t price, const Value& extra = Value::object()) {
  Value s = Value{{"id", "market_" + item},
                  {"type", "market"},
                  {"item_id", item},
                  {"title", "杂货铺 · " + item + "货 · 份"},
                  {"cost", Value{{"silver_wen", price}}},
                  {"unit_name", "份"},
                  {"command", Value{{"type", "market.buy_material"}, {"item_id", item}, {"amount", 1}}}};
  for (const auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

// Two basic items open on day 5. Four advanced ones share three daily places from day 10, and
// sulfur carries its own opening day, 12. Tomato is a story row, kept off the ordinary stall, and
// the gathering row has no market command, so it must not turn up for sale.
Value fixture_sources() {
  return Value{
      {"market_policy",
       Value{{"basic_unlock_day", 5},
             {"advanced_unlock_day", 10},
             {"advanced_daily_slots", 3},
             {"basic_items", list({"wood_bundle", "cloth"})},
             {"advanced_items", list({"clay_lump", "scrap_iron", "crude_salt", "limestone"})},
             {"story_items", list({"tomato"})},
             {"high_value_daily_stock_threshold_wen", 80}}},
      {"sources", Value::array({source("wood_bundle", 15), source("cloth", 80), source("clay_lump", 10),
                                source("scrap_iron", 60), source("crude_salt", 90), source("limestone", 35),
                                source("sulfur", 20, Value{{"unlock", Value{{"day", 12}}}}),
                                source("tomato", 30,
                                       Value{{"story_slot", true}, {"yield", Value{{"min", 3}, {"max", 3}}}}),
                                Value{{"id", "gather"}, {"command", Value{{"type", "resource.collect"}}}}})}};
}

// The pedlar's profession is the one that earns the stall discount. The farmer is there so that
// the discount has to be found by profession among several members.
Value fixture_squad() {
  return Value{{"members", Value::array({Value{{"id", "pedlar"}, {"profession", "商贩"}},
                                         Value{{"id", "farmer"}, {"profession", "农师"}}})}};
}

// The shared ground of the market tests: make builds a system, state_on a matching state, run
// settles a command and after merges its market change. Tests chain the last two to play several
// steps in a row.
class MarketSystemTest : public ::testing::Test {
 protected:
  // The player-facing names and the weather effects are shared between tests, so both are reset
  // here; otherwise one test's data could be read by the next.
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    WeatherSystem::reset_shared_effects_for_testing();
  }

  // The default seed of 7 keeps stall quantities repeatable. The technique's texts are short ones
  // of the test's own, so the read model test can recognise them.
  MarketSystem make(const Value& balance = flat_balance(), int64_t seed = 7) const {
    return MarketSystem(
        balance,
        Value{{"contract_risk_reading", Value{{"market_hint", "账房看穿虚价。"}, {"news", "账页露底。"}}}},
        fixture_sources(), fixture_squad(), seed, catalog);
  }

  // A state on `day` under a weather that moves no price ("sunny" reads as unknown).
  Value state_on(const MarketSystem& m, int64_t day, int64_t silver = 4500) const {
    // The day is written both in the clock and in the plain day member, as the game state holds
    // it. Grain and inventory start empty, so a test states what it needs.
    Value s = Value{{"calendar_clock", Value{{"absolute_day", day}, {"shichen", 2}}},
                    {"day", day},
                    {"weather", "sunny"},
                    {"energy", 40},
                    {"labor", 30},
                    {"grain_sheng", 0.0},
                    {"inventory", Value::object()}};
    // The defaults pass draws the stall for the day. The purse is set after it, so the requested
    // silver stands whatever the defaults filled in.
    s["market"] = m.ensure_market_defaults(m.initial_state(), day, Value::object());
    s["market"]["silver_wen"] = silver;
    return s;
  }

  // `state` with one edit made, for a table of stored stalls.
  static Value edited_copy(Value state, const std::function<void(Value&)>& edit) {
    edit(state);
    return state;
  }

  // Settles with one planted roll and checks that it is still there, so a market command that
  // began to use chance would fail in every test that calls this.
  static Value run(const MarketSystem& m, const Value& state, const Value& command) {
    Value rolls = Value::array({0.5});
    Value out = m.settle(state, command, rolls);
    EXPECT_EQ(rolls, Value::array({0.5})) << "the market takes no rolls";
    return out;
  }

  // The state after the command's market change (merged as the hub does).
  static Value after(const Value& state, const Value& out) {
    Value s = state;
    // Each member of the change replaces the stored one whole. Energy, grain and inventory effects
    // are not applied, so tests that depend on them set those values themselves.
    for (const auto& [k, v] : dict_ref(out["effects"], "market_change").items()) s["market"][k] = v;
    return s;
  }

  // Loaded while the fixture is constructed, before SetUp sets the resource root. That works
  // because load builds its path from the test directory itself.
  Value catalog = merged_catalog();
};

// Makes the command for opening a contract. No ticket id is given, so the market names the
// contract itself.
Value open(const std::string& direction, int64_t amount, const std::string& commodity = "millet") {
  return Value{
      {"type", "market.open_ticket"}, {"direction", direction}, {"amount", amount}, {"commodity", commodity}};
}

// ----------------------------------------------------------------------------
// Contracts
// ----------------------------------------------------------------------------

TEST_F(MarketSystemTest, ContractsPayPrincipalPlusProfitButNeverBelowNothing) {
  const MarketSystem m = make();
  struct Row {
    const char* name;
    const char* direction;
    int64_t amount;
    int64_t cost;
    int64_t close_offset;  // panic offset added before closing: index 100 + offset
    int64_t paid;
    int64_t profit;
  };
  // Buying costs the full price and a short a margin of 30 per cent: 10 x 100 x 0.3 = 300. If the
  // index then rises to 150, the short loses 500, more than its margin, so 0 is paid back. At 80
  // it gets 300 + 200 = 500.
  const Row rows[] = {
      {"short closed higher loses the whole margin", "short", 10, 300, 50, 0, -500},
      {"short closed lower pays margin and gain", "short", 10, 300, -20, 500, 200},
      {"buy closed higher", "buy", 10, 1000, 20, 1200, 200},
      {"buy closed lower", "buy", 10, 1000, -30, 700, -300},
      {"amount 1 opens one", "buy", 1, 100, 0, 100, 0},
      {"the slider's maximum", "short", 50, 1500, 0, 1500, 0},
  };
  for (const Row& row : rows) {
    // A purse of 10000 covers the dearest row, so money does not decide these cases.
    const Value state = state_on(m, 4, 10000);
    const Value opened = run(m, state, open(row.direction, row.amount));
    ASSERT_TRUE(get_bool(opened["result"], "success")) << row.name << opened;
    EXPECT_EQ(opened["result"]["collateral_wen"], row.cost) << row.name;
    Value held = after(state, opened);
    EXPECT_EQ(held["market"]["silver_wen"], 10000 - row.cost) << row.name;
    const Value& contract = held["market"]["contracts"][0];
    EXPECT_EQ(contract["entry_price"], 100) << row.name;
    EXPECT_EQ(contract["type"], row.direction) << row.name;
    // A contract to buy is recorded in the event chain as "long", while the contract itself keeps
    // the direction "buy".
    EXPECT_EQ(held["market"]["event_chain"]["stance"],
              std::string(row.direction) == "short" ? "short" : "long");

    // The offset is added to the flat index, so the closing price is 100 plus this value while the
    // entry price stays 100.
    held["market"]["panic_offset"] = row.close_offset;
    const Value closed = run(m, held, Value{{"type", "market.close_ticket"}, {"ticket_id", contract["id"]}});
    ASSERT_TRUE(get_bool(closed["result"], "success")) << row.name << closed;
    // The reported profit is the full loss, even where the payment has stopped at 0: the first row
    // reports -500 on a margin of 300.
    EXPECT_EQ(closed["result"]["profit"], row.profit) << row.name;
    EXPECT_EQ(closed["result"]["direction"], row.direction) << row.name;
    const Value done = after(held, closed);
    EXPECT_EQ(done["market"]["silver_wen"], 10000 - row.cost + row.paid) << row.name;
    EXPECT_TRUE(done["market"]["contracts"].empty()) << row.name;
    EXPECT_EQ(done["market"]["closed_ticket_total"], 1) << row.name;
    EXPECT_EQ(done["market"]["closed_ticket_history"][0]["profit"], row.profit) << row.name;
    const std::string body = get_string(closed["result"], "body");
    // A contract closed without gain or loss gets the favourable text, since 0 counts with the
    // gains.
    EXPECT_NE(body.find(row.profit >= 0 ? "多出一笔救命铜钱。" : "这次亏折"), std::string::npos) << row.name;
  }
}

// An amount that is no whole count, a spot or stall amount below one, and a
// number for a contract's name are refused with what was wrong, preview and
// settle alike, and take nothing; the same command with a good value goes
// through. An amount past what the sellers or the stall still let go is
// refused as short, however far past.
TEST_F(MarketSystemTest, BadAmountsAndIdsAreRefusedAndTakeNothing) {
  const MarketSystem m = make();
  Value state = state_on(m, 5, 10000);
  // Takes the amount as a Value so that fractions and words can be put where a count belongs.
  auto spot = [](Value amount) {
    return Value{
        {"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"amount", std::move(amount)}};
  };
  auto stall = [](Value amount) {
    return Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", std::move(amount)}};
  };
  Value by_number = spot(1);
  by_number["item_id"] = -5;
  Value numbered_ticket = open("buy", 10);
  numbered_ticket["ticket_id"] = 7;
  struct Row {
    const char* name;
    Value command;
    const char* title;
  };
  // 1e15 is a whole number, so it passes the check on the kind of amount and is refused later for
  // want of stock; 2.5 is stopped at once. The title shows which of the two checks answered.
  const Row rows[] = {
      {"negative jin", spot(-5), "买粮数量不对"},
      {"no jin", spot(0), "买粮数量不对"},
      {"half a jin", spot(2.5), "买粮数量不对"},
      {"jin in words", spot("五"), "买粮数量不对"},
      {"more jin than any seller lets go", spot(1e15), "今日余粮不足"},
      {"a number for the grain", by_number, "不支持这种现货"},
      {"half a stone", Value{{"type", "market.open_ticket"}, {"amount", 2.5}}, "粮契数量不对"},
      {"stones in words", Value{{"type", "market.open_ticket"}, {"amount", "十"}}, "粮契数量不对"},
      {"a number for the contract's name", numbered_ticket, "契号不对"},
      {"a negative lot at the stall", stall(-5), "采购数量不对"},
      {"half a lot at the stall", stall(2.5), "采购数量不对"},
      {"more than any stall holds", stall(1e15), "材料已经售罄"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Preview and settle are asked on the same unchanged state and must give the same title, so
    // the player reads one reason before and after pressing.
    const Value preview = m.preview(state, row.command);
    EXPECT_FALSE(get_bool(preview, "available"));
    EXPECT_EQ(preview["title"], row.title);
    const Value out = run(m, state, row.command);
    EXPECT_FALSE(get_bool(out["result"], "success"));
    EXPECT_EQ(out["result"]["title"], row.title);
    // The explanation must contain Chinese text, so an empty message does not pass.
    EXPECT_TRUE(contains_cjk(get_string(out["result"], "body")));
    EXPECT_EQ(out["effects"], Value::object());
  }
  // An accepted amount on the same state shows that the refusals came from the bad values and not
  // from the fixture.
  const Value fine = run(m, state, spot(2));
  ASSERT_TRUE(get_bool(fine["result"], "success"));
  EXPECT_EQ(fine["effects"]["inventory_change"], (Value{{"millet_grain", 2}}));
}

// A contract's size is held within 1 to the slider's limit and a grain the
// desk has no name for is millet: the preview shows the contract the settle
// opens.
TEST_F(MarketSystemTest, AContractsSizeAndGrainAreHeldToWhatTheDeskDeals) {
  const MarketSystem m = make();
  // Fifty stones at 100 cost 5000, far below this purse, so the limit of the slider is what holds
  // the size.
  const Value state = state_on(m, 5, 100000);
  struct Row {
    const char* name;
    Value command;
    int64_t amount;
    const char* commodity;
  };
  Value unknown_grain = open("buy", 10);
  unknown_grain["commodity"] = "rice_futures";
  Value numbered_grain = open("buy", 10);
  numbered_grain["commodity"] = -5;
  // Whole numbers outside the range are moved to its nearest end: 0 and -5 open 1 stone, 80 opens
  // 50. This differs from spot grain, where an amount below 1 is refused.
  const Row rows[] = {
      {"no stones opens one", open("buy", 0), 1, "millet"},
      {"negative stones open one", open("short", -5), 1, "millet"},
      {"past the slider opens its limit", open("buy", 80), 50, "millet"},
      {"far past the slider opens its limit", Value{{"type", "market.open_ticket"}, {"amount", 1e15}}, 50,
       "millet"},
      {"no size opens the default", Value{{"type", "market.open_ticket"}}, 10, "millet"},
      {"a grain with no contract is millet", unknown_grain, 10, "millet"},
      {"a number for the grain is millet", numbered_grain, 10, "millet"},
      {"potato is the sweet potato's", open("buy", 3, "potato"), 3, "sweet_potato"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value preview = m.preview(state, row.command);
    EXPECT_TRUE(get_bool(preview, "available"));
    EXPECT_EQ(preview["amount"], row.amount);
    EXPECT_EQ(preview["commodity"], row.commodity);
    const Value out = run(m, state, row.command);
    ASSERT_TRUE(get_bool(out["result"], "success"));
    const Value held = after(state, out);
    const Value& contract = dict_ref(held, "market")["contracts"][0];
    EXPECT_EQ(contract["amount"], row.amount);
    EXPECT_EQ(contract["commodity"], row.commodity);
    // The margin taken has to be the cost the preview showed, also after the size has been moved
    // into range.
    EXPECT_EQ(out["result"]["collateral_wen"], preview["cost"]);
  }
}

// Found by attack: `initial_silver_wen` and `ticket_slider_max_amount` at 2^53
// made the first snapshot never return (the ticket maximum counted up to the
// limit). It is computed, and agrees with counting wherever counting ends.
TEST_F(MarketSystemTest, TheTicketMaximumIsComputedNotCounted) {
  const MarketSystem m = make();
  // The plain way to find the maximum, used as the measure for the computed one. It stops at the
  // first amount that is too dear, which is right because the cost does not fall as the amount
  // grows.
  auto counted = [&m](const std::string& direction, int64_t price, int64_t silver, int64_t limit) {
    int64_t best = 0;
    for (int64_t amount = 1; amount <= limit; ++amount) {
      if (m.ticket_open_cost(direction, price, amount) > silver) break;
      best = amount;
    }
    return best;
  };
  for (const char* direction : {"buy", "short"}) {
    // Zero and negative prices and an overdrawn purse are included, because there a division by
    // the price would go wrong or give a count with no meaning. The limits stay small so that
    // counting ends quickly.
    for (int64_t price : {-5, 0, 1, 7, 100, 333}) {
      for (int64_t silver : {-1, 0, 1, 99, 250, 4500}) {
        for (int64_t limit : {1, 3, 50, 200}) {
          EXPECT_EQ(m.max_ticket_amount_for_silver(direction, price, silver, limit),
                    counted(direction, price, silver, limit))
              << direction << " price " << price << " silver " << silver << " limit " << limit;
        }
      }
    }
  }
  const int64_t huge = 9007199254740992LL;  // 2^53
  EXPECT_EQ(m.max_ticket_amount_for_silver("buy", 80, huge, huge), huge / 80);
  // One stone at this price takes the whole purse, so the answer is exactly 1.
  EXPECT_EQ(m.max_ticket_amount_for_silver("buy", huge, huge, huge), 1);
  // The margin is a rounded share of the price, so the exact count is not written down. Instead it
  // must be the last that fits: this many can be paid for and one more cannot.
  const int64_t shorts = m.max_ticket_amount_for_silver("short", 4, huge, huge);
  EXPECT_LE(m.ticket_open_cost("short", 4, shorts), huge);
  EXPECT_GT(m.ticket_open_cost("short", 4, shorts + 1), huge);

  // The same extremes go through the whole read model, where the maximum is worked out for the
  // contract cards.
  Value balance = flat_balance();
  balance["initial_silver_wen"] = huge;
  balance["ticket_slider_max_amount"] = huge;
  const MarketSystem rich = make(balance);
  const Value state = state_on(rich, 4, huge);
  // A steady clock is not moved by changes to the system time. The limit of two seconds is wide
  // for one snapshot, so a slow machine does not fail it.
  const auto start = std::chrono::steady_clock::now();
  (void)rich.build_snapshot(state);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
}

TEST_F(MarketSystemTest, OpeningIsRefusedWithoutSilverAndPreviewAgrees) {
  const MarketSystem m = make();
  const Value state = state_on(m, 4, 250);
  // A short costs 30 a stone, so 8 cost 240 and a ninth would bring it to 270, beyond 250. Buying
  // costs 100 a stone, which allows 2, and a purse of 99 allows none.
  EXPECT_EQ(m.max_ticket_amount_for_silver("short", 100, 250), 8);
  EXPECT_EQ(m.max_ticket_amount_for_silver("buy", 100, 250), 2);
  EXPECT_EQ(m.max_ticket_amount_for_silver("buy", 100, 99), 0);

  const Value ok = m.preview(state, open("short", 8));
  EXPECT_TRUE(get_bool(ok, "available"));
  EXPECT_EQ(ok["cost"], 240);
  EXPECT_EQ(ok["title"], "确认卖空粟米粮契（看跌）");
  EXPECT_EQ(ok["unit_price"], 100);
  EXPECT_EQ(get_string(ok, "body"),
            "押240文保证金开8石粟米看跌粮契，指数价跌了赚差价，涨了保证金会被吃掉。确认后扣保证金开仓。");

  // The name suggests a refusal, but it is the same count in the cheaper grain. It is accepted
  // below, where three stones of millet are not.
  const Value too_big = open("buy", 3, "potato");
  EXPECT_EQ(m.preview(state, open("buy", 3))["available"], false);
  const Value refused = run(m, state, open("buy", 3));
  EXPECT_EQ(refused["effects"], Value::object());
  EXPECT_EQ(refused["result"]["title"], "银钱不够");
  // A refusal for lack of money is marked as blocked as well as unsuccessful, and its effects are
  // an empty record.
  EXPECT_EQ(refused["result"]["blocked"], true);
  // Sweet potato is cheap: three 石 are affordable.
  EXPECT_TRUE(get_bool(m.preview(state, too_big), "available"));
  EXPECT_EQ(m.preview(state, too_big)["commodity"], "sweet_potato");
}

TEST_F(MarketSystemTest, TicketIdsStayUniqueAfterAClose) {
  const MarketSystem m = make();
  Value state = state_on(m, 4, 10000);
  // Ids are made of the day and a running number, here ticket_4_1 and then ticket_4_2. Closing the
  // first leaves one contract, so the next number by count would be 2 again.
  state = after(state, run(m, state, open("buy", 1)));
  state = after(state, run(m, state, open("buy", 1)));
  EXPECT_EQ(state["market"]["contracts"][1]["id"], "ticket_4_2");
  state = after(state, run(m, state, Value{{"type", "market.close_ticket"}, {"ticket_id", "ticket_4_1"}}));
  // One held: the generated "ticket_4_2" is taken, so the next free id is used.
  state = after(state, run(m, state, open("buy", 1)));
  EXPECT_EQ(state["market"]["contracts"][1]["id"], "ticket_4_3");
  // A given id that is already held does not make a twin either.
  Value given = open("buy", 1);
  // Two contracts are held now, numbered 2 and 3. The requested id is taken and so is number 3,
  // which leaves ticket_4_4.
  given["ticket_id"] = "ticket_4_2";
  state = after(state, run(m, state, given));
  EXPECT_EQ(state["market"]["contracts"][2]["id"], "ticket_4_4");
}

TEST_F(MarketSystemTest, ClosingAMissingContract) {
  const MarketSystem m = make();
  Value state = state_on(m, 4, 10000);
  state = after(state, run(m, state, open("buy", 2, "potato")));
  // The alias is turned into the stored name when the contract is opened, so later lookups compare
  // stored names only.
  EXPECT_EQ(state["market"]["contracts"][0]["commodity"], "sweet_potato");

  // Stored commodities are normalised, so the alias finds nothing.
  const Value by_alias = run(m, state, Value{{"type", "market.close_ticket"}, {"commodity", "potato"}});
  EXPECT_EQ(by_alias["result"]["title"], "找不到契卷");
  EXPECT_EQ(by_alias["effects"], Value::object());
  EXPECT_FALSE(
      get_bool(m.preview(state, Value{{"type", "market.close_ticket"}, {"ticket_id", "nope"}}), "available"));
  // The preview offers exactly the closes the settle carries out: by name too.
  const Value close_by_name = Value{{"type", "market.close_ticket"}, {"commodity", "sweet_potato"}};
  // The whole preview is compared: an accepted close carries the single member "available" and no
  // cost or text.
  EXPECT_EQ(m.preview(state, close_by_name), (Value{{"available", true}}));
  const Value by_name = run(m, state, close_by_name);
  EXPECT_TRUE(get_bool(by_name["result"], "success"));

  // Under the rain-collapse beat a missing short closes as already settled.
  state["mainline_flow"] = Value{{"active_beat_id", "beat_rain_market_collapse"}};
  const Value close_gone = Value{{"type", "market.close_ticket"}, {"ticket_id", "gone"}};
  EXPECT_TRUE(get_bool(m.preview(state, close_gone), "available"));
  const Value settled = run(m, state, close_gone);
  EXPECT_TRUE(get_bool(settled["result"], "success"));
  EXPECT_EQ(settled["result"]["title"], "粮契已结清");
  EXPECT_EQ(settled["result"]["direction"], "short");
  EXPECT_EQ(settled["result"]["profit"], 0);
  // The narration is the sole effect: no silver moves and no market member changes, so closing a
  // contract that is gone cannot pay a second time.
  EXPECT_EQ(settled["effects"], (Value{{"narration", settled["result"]}}));
}

TEST_F(MarketSystemTest, HistorySeenCountsAndUnknownTypes) {
  const MarketSystem m = make();
  Value state = state_on(m, 4);
  // Marking the history as seen copies the running total, so contracts closed later can be told
  // from those already looked at.
  state["market"]["closed_ticket_total"] = 5;
  const Value seen = run(m, state, Value{{"type", "market.mark_history_seen"}});
  EXPECT_EQ(after(state, seen)["market"]["history_seen_total"], 5);
  const Value unknown = run(m, state, Value{{"type", "market.burn_ledger"}});
  // The complete outcome is compared, so an unknown type may add neither a message nor an effect.
  EXPECT_EQ(unknown,
            (Value{{"effects", Value::object()}, {"result", Value{{"success", false}, {"blocked", true}}}}));
  EXPECT_EQ(m.preview(state, Value{{"type", "market.burn_ledger"}}),
            (Value{{"available", false}, {"blocked", true}}));
}

// ----------------------------------------------------------------------------
// Daily step: panic, risk, history
// ----------------------------------------------------------------------------

TEST_F(MarketSystemTest, PanicDecaysTowardZeroAndTheWeatherPushes) {
  const MarketSystem m = make();
  struct Row {
    const char* weather;
    int64_t offset;
    int64_t next;
    const char* level;
    const char* text;
  };
  // The offset first moves 12 toward zero and then the weather pushes it: under drought 45 - 12 +
  // 14 = 47, under relief rain -30 + 12 - 14 = -32. The step stops at zero, so -5 becomes 0 and
  // not 7. The level and text are those of the new offset: 33 is mid, 47 is high.
  const Row rows[] = {
      {"cloudy_wind", 45, 33, "mid", "暗流未平"},      {"drought_heat", 45, 47, "high", "雨前谣风压市"},
      {"relief_rain", -30, -32, "low", "市面暂稳"},    {"cloudy_wind", -5, 0, "low", "市面暂稳"},
      {"cloudy_wind", 90, 78, "high", "雨前谣风压市"}, {"cloudy_wind", 0, 0, "low", "市面暂稳"},
  };
  for (const Row& row : rows) {
    Value state = state_on(m, 6);
    state["weather"] = row.weather;
    state["market"]["panic_offset"] = row.offset;
    const Value fx = m.daily_effects(state, Value::object());
    const Value& market = fx["market_change"];
    EXPECT_EQ(market["panic_offset"], row.next) << row.weather << " " << row.offset;
    EXPECT_EQ(market["panic_level"], row.level) << row.weather << " " << row.offset;
    EXPECT_EQ(market["panic"], row.text) << row.weather << " " << row.offset;
    // The day's history keeps the offset before the decay.
    const Value& entry = market["price_history"].back();
    EXPECT_EQ(entry["day"], 6);
    EXPECT_EQ(entry["weather"], row.weather);
    // The entry takes the level stored before the step. The rows change the offset alone, so it
    // still reads "low" even where the new level is high.
    EXPECT_EQ(entry["panic_level"], "low");
    // The recorded price is the flat 100 plus the weather's modifier and the offset before the
    // decay, held between 10 and 500.
    EXPECT_EQ(entry["wheat_price"],
              std::clamp<int64_t>(100 + WeatherSystem::price_modifier_for_weather(row.weather) + row.offset,
                                  10, 500));
    // No contract and no chain: only the market change.
    EXPECT_EQ(fx.size(), 1u) << fx;
  }
}

TEST_F(MarketSystemTest, ContractRiskFollowsLossDaysAndSwing) {
  const MarketSystem m = make();
  struct Row {
    const char* name;
    const char* direction;
    int64_t amount;
    int64_t days_before;
    int64_t offset;  // panic offset: index 100 + offset during the day step
    const char* risk;
  };
  // Nights held, the price swing and the loss are judged side by side. A short of 10 is called at
  // a loss of 180: 18 x 10 reaches it, 17 x 10 does not. A margin of 60 is called earlier, at 70
  // per cent: 2 x 21 = 42 does it, 40 does not. A swing of 25 warns and one of 60 is danger even
  // on a single stone.
  const Row rows[] = {
      {"calm first night", "short", 10, 0, 0, "stable"},
      {"swing of 25 warns", "buy", 1, 0, 25, "warning"},
      {"second night warns", "buy", 1, 1, 0, "warning"},
      {"third night is danger at any price", "buy", 1, 2, 0, "danger"},
      {"short loss reaching the 180 call on a 300 margin", "short", 10, 0, 18, "danger"},
      {"short loss of 170 stays stable", "short", 10, 0, 17, "stable"},
      {"a 60 margin calls at 70 percent: loss 42", "short", 2, 0, 21, "danger"},
      {"a 60 margin below the call: loss 40", "short", 2, 0, 20, "stable"},
      {"buy loss of 180 is danger", "buy", 9, 0, -20, "danger"},
      {"buy loss of 160 stays stable", "buy", 8, 0, -20, "stable"},
      {"buy swing of 60 is danger", "buy", 1, 0, -60, "danger"},
  };
  for (const Row& row : rows) {
    Value state = state_on(m, 4, 10000);
    state = after(state, run(m, state, open(row.direction, row.amount)));
    // Nights already held are written straight into the contract, so the test need not play them.
    state["market"]["contracts"][0]["days_held"] = row.days_before;
    // Set after the opening, so the entry price stays 100 and the whole offset counts as the
    // swing.
    state["market"]["panic_offset"] = row.offset;
    const Value fx = m.daily_effects(state, Value::object());
    const Value& contract = fx["market_change"]["contracts"][0];
    EXPECT_EQ(contract["risk_state"], row.risk) << row.name;
    // The night is counted before the risk is judged: a contract with 2 nights behind it is in
    // danger as of this step, its third.
    EXPECT_EQ(contract["days_held"], row.days_before + 1) << row.name;
    EXPECT_EQ(fx["narration"]["title"], "粮市过夜") << row.name;
  }
}

TEST_F(MarketSystemTest, EventChainRunsStagesResolvesRestsAndRotates) {
  Value chains = Value::array();
  // Three chains of the same shape, so that only the id and title tell which one is running. Each
  // rises for a day, falls for a day and then pays by the player's stance.
  for (const char* id : {"a", "b", "c"}) {
    chains.push_back(Value{
        {"id", id},
        {"title", std::string("局") + id},
        {"stages",
         Value::array({Value{{"key", "rise"}, {"label", "起风"}, {"price_offset", 10}, {"panic_offset", 5}},
                       Value{{"key", "fall"}, {"label", "落价"}, {"price_offset", -20}}})},
        {"stance_outcomes",
         Value{{"short", Value{{"text", "空契落袋"}, {"silver_delta", 300}, {"village_attitude_delta", -1}}},
               {"uncommitted", Value{{"text", "看过就算"}, {"panic_offset_delta", 40}}}}}});
  }
  const MarketSystem m = make(flat_balance(Value{{"event_chains", chains}}));
  Value state = state_on(m, 1, 1000);
  EXPECT_EQ(state["market"]["event_chain"]["id"], "a");

  // What one daily step must leave behind: the stage, the place of the chain in the list and
  // whether it has been resolved.
  struct Day {
    int64_t day;
    const char* stage;
    int64_t chain_index;
    bool resolved;
  };
  std::vector<std::string> log;
  // The first chain starts on day 3, resolves on day 4 and rests until day 7, three days after its
  // resolution. The same beat gives starts on days 11 and 15, where the list begins again at index
  // 0. Rest days 9, 10, 13 and 14 are passed over.
  const Day days[] = {{2, "dormant", 0, false}, {3, "rise", 0, false},    {4, "fall", 0, true},
                      {5, "cooldown", 0, true}, {6, "cooldown", 0, true}, {7, "rise", 1, false},
                      {8, "fall", 1, true},     {11, "rise", 2, false},   {12, "fall", 2, true},
                      {15, "rise", 0, false}};
  for (const Day& d : days) {
    // The clock jumps to the listed day, so the chain has to find its stage from the day and not
    // from the number of steps made.
    state["calendar_clock"]["absolute_day"] = d.day;
    // Opened before that night's step, while the chain has not yet resolved, so the outcome for
    // "short" is the one paid on day 4.
    if (d.day == 3) state = after(state, run(m, state, open("short", 1)));  // the stance of the first cycle
    if (d.day == 5) {
      // A stance taken while the chain rests is dropped.
      state = after(state, run(m, state, Value{{"type", "market.spread_rumor"}}));
      EXPECT_EQ(state["market"]["event_chain"]["stance"], "short");
    }
    const Value fx = m.daily_effects(state, Value::object());
    const Value& chain = fx["market_change"]["event_chain"];
    EXPECT_EQ(chain["stage_key"], d.stage) << d.day;
    EXPECT_EQ(chain["chain_index"], d.chain_index) << d.day;
    EXPECT_EQ(chain["resolved"], d.resolved) << d.day;
    EXPECT_EQ(fx["market_change"]["price_history"].back()["event_stage"], d.stage) << d.day;
    if (d.day == 4) {
      EXPECT_EQ(fx["narration"]["title"], "局a兑现");
      // The attitude from the outcome leaves the market section as an npc change, while the silver
      // is paid inside it.
      EXPECT_EQ(fx["npc_change"], (Value{{"village_attitude", -1}}));
      EXPECT_EQ(fx["market_change"]["market_log"][0], "局a兑现：空契落袋");
      EXPECT_EQ(chain["next_start_day"], 7);
      // The resolution pays before the day's history is written.
      EXPECT_EQ(fx["market_change"]["silver_wen"], get_int(state["market"], "silver_wen") + 300);
      // The flat 100 with the falling stage's -20 gives 80.
      EXPECT_EQ(fx["market_change"]["price_history"].back()["wheat_price"], 80);
    }
    if (d.day == 5) {
      // During the rest the chain shows the text of its outcome in place of a stage text.
      EXPECT_EQ(chain["stage_text"], "空契落袋");
    }
    if (d.day == 7) {
      // A new chain starts with no stance, so the short of the first cycle does not decide the
      // second.
      EXPECT_EQ(chain["stance"], "uncommitted");
    }
    if (d.day == 8) {
      // No stance was taken in this cycle, so the outcome for "uncommitted" applies.
      EXPECT_EQ(fx["market_change"]["market_log"][0], "局b兑现：看过就算");
    }
    // The night's change is merged before the next day, which carries the chain, the purse and the
    // log forward.
    state = after(state, Value{{"effects", Value{{"market_change", fx["market_change"]}}}});
  }
  // One log line for each of the resolutions on days 4, 8 and 12.
  EXPECT_EQ(state["market"]["market_log"].size(), 3u);
}

TEST_F(MarketSystemTest, AChainWithoutStagesStaysDormant) {
  const MarketSystem m =
      make(flat_balance(Value{{"event_chain", Value{{"id", "quiet"}, {"title", "静市"}}}}));
  // Day 9 is late enough for a chain to have started, so the missing stages are what keeps it
  // dormant. It does not count as resolved and has nothing to tell.
  Value state = state_on(m, 9);
  const Value fx = m.daily_effects(state, Value::object());
  EXPECT_EQ(fx["market_change"]["event_chain"]["stage_key"], "dormant");
  EXPECT_FALSE(get_bool(fx["market_change"]["event_chain"], "resolved"));
  EXPECT_FALSE(fx.contains("narration"));
}

// ----------------------------------------------------------------------------
// Rumours, stabilising, strategy, counting house
// ----------------------------------------------------------------------------

TEST_F(MarketSystemTest, RumoursAndStabilising) {
  const MarketSystem m = make();
  Value state = state_on(m, 5, 700);
  Value fx = run(m, state, Value{{"type", "market.spread_rumor"}});
  EXPECT_EQ(fx["effects"]["resource_change"], (Value{{"energy", -12}}));
  state = after(state, fx);
  // The cost of the first rumour is taken off by hand, 40 - 12 = 28, because merging the market
  // change leaves energy alone.
  state["energy"] = 28;
  state = after(state, run(m, state, Value{{"type", "market.spread_rumor"}}));
  // Each rumour adds 45, so two give 90 and lift the flat price from 100 to 190.
  EXPECT_EQ(state["market"]["panic_offset"], 90);
  EXPECT_EQ(state["market"]["panic_level"], "high");
  EXPECT_EQ(state["market"]["panic"], "谣风大作");
  EXPECT_EQ(state["market"]["event_chain"]["stance"], "push_panic");
  EXPECT_EQ(m.current_wheat_price(state), 190);

  // One short of the 12 that a rumour costs, which tests the limit from below.
  state["energy"] = 11;
  EXPECT_FALSE(get_bool(m.preview(state, Value{{"type", "market.spread_rumor"}}), "available"));
  EXPECT_EQ(run(m, state, Value{{"type", "market.spread_rumor"}})["result"]["title"], "气力不足");

  // The action id plays no part in whether the market accepts the command; the later call without
  // one is judged on silver alone.
  const Value calm = run(m, state, Value{{"type", "market.stabilize"}, {"action_id", "anything"}});
  ASSERT_TRUE(get_bool(calm["result"], "success"));
  state = after(state, calm);
  // Stabilising costs 600, so 700 leaves 100 and a second attempt is refused for lack of silver.
  EXPECT_EQ(state["market"]["silver_wen"], 100);
  EXPECT_EQ(state["market"]["panic_offset"], 0);
  EXPECT_EQ(state["market"]["panic"], "官仓压价");
  EXPECT_EQ(state["market"]["event_chain"]["stance"], "steady_people");
  EXPECT_EQ(run(m, state, Value{{"type", "market.stabilize"}})["result"]["title"], "现银不够");
}

TEST_F(MarketSystemTest, SteadyPeopleTakesOneRation) {
  const MarketSystem m = make();
  struct Row {
    const char* name;
    double grain;
    Value inventory;
    bool ok;
    Value resource_change;
    Value inventory_change;
    const char* text;
  };
  // Loose grain is used first and the rest of the ration is filled from the inventory. With 0.5
  // sheng left, the half goes and one millet covers the rest, while the sweet potatoes stay. With
  // less than one sheng and nothing else to eat, the remainder alone is accepted. Tomatoes do not
  // count.
  const Row rows[] = {
      {"a full sheng of grain", 3.0, Value::object(), true, Value{{"grain_sheng", -1}}, nullptr, "一升陈粟"},
      {"the last 0.4 sheng", 0.4, Value::object(), true, Value{{"grain_sheng", -0.4}}, nullptr,
       "剩下的半升陈粟"},
      {"sweet potato fills the need", 0.0, Value{{"sweet_potato", 3}}, true, nullptr,
       Value{{"sweet_potato", -2}}, "一份红薯"},
      {"grain then millet", 0.5, Value{{"millet_grain", 4}, {"sweet_potato", 9}}, true,
       Value{{"grain_sheng", -0.5}}, Value{{"millet_grain", -1}}, "一份粟谷"},
      {"skips what is not held", 0.0, Value{{"radish", 1}, {"wild_roots", 5}}, true, nullptr,
       Value{{"radish", -1}, {"wild_roots", -2}}, "一份%s"},
      {"nothing to eat", 0.0, Value{{"wood_bundle", 4}}, false, nullptr, nullptr, ""},
      {"only food the ration does not take", 0.0, Value{{"tomato", 4}}, false, nullptr, nullptr, ""},
  };
  for (const Row& row : rows) {
    Value state = state_on(m, 3);
    state["grain_sheng"] = row.grain;
    state["inventory"] = row.inventory;
    const Value command = Value{{"type", "market.commit_strategy"}, {"choice_id", "steady_people"}};
    // The preview is asked before the settlement on the same state, so a button cannot be open for
    // a ration that the command would refuse.
    const Value preview = m.preview(state, command);
    EXPECT_EQ(get_bool(preview, "available"), row.ok) << row.name;
    const Value out = run(m, state, command);
    EXPECT_EQ(get_bool(out["result"], "success"), row.ok) << row.name << out;
    if (!row.ok) {
      EXPECT_EQ(out["result"]["title"], "口粮不足") << row.name;
      EXPECT_EQ(get_string(preview, "body"), "稳民路线要先拿出一份可入口的口粮，眼下锅里还凑不出赈粥。");
      continue;
    }
    // A change that was not made reads as null, which is what a null in the row stands for.
    EXPECT_TRUE(values_equal(get_value(out["effects"], "resource_change"), row.resource_change))
        << row.name << out;
    EXPECT_EQ(get_value(out["effects"], "inventory_change"), row.inventory_change) << row.name;
    // The first item taken is named as the player reads it.
    const std::string text = fmt(row.text, PlayerFacingNames::name_of("radish"));
    EXPECT_EQ(out["result"]["body"],
              fmt("你先拿%s垫出赈粥稳民，把这条路写进粮市账页。真正开平准粮，要等雨声落下再动银钱。", text))
        << row.name;
    EXPECT_EQ(out["result"]["choice_id"], "steady_people");
    // The stance is written together with the ration, so paying the grain and choosing the path
    // cannot come apart.
    EXPECT_EQ(out["effects"]["market_change"]["event_chain"]["stance"], "steady_people");
  }
  // An unknown or missing choice is refused even with a ration at hand, and the preview says so.
  Value state = state_on(m, 3);
  state["grain_sheng"] = 2.0;
  // One command has an unknown choice and the other none; both are asked with 2 sheng in store, so
  // hunger cannot be the reason for the refusal.
  for (const Value& command : {Value{{"type", "market.commit_strategy"}, {"choice_id", "hoard"}},
                               Value{{"type", "market.commit_strategy"}}}) {
    EXPECT_EQ(run(m, state, command)["result"]["title"], "策略不明") << command;
    EXPECT_FALSE(get_bool(m.preview(state, command), "available")) << command;
  }
}

TEST_F(MarketSystemTest, CountingHouseClimbsToThreeLevels) {
  // Level 2 has costs of its own and level 3 an empty record. Level 1 is not listed, so it is paid
  // at the default 8 wood, 2 cloth and 10 labour.
  Value costs =
      Value{{"2", Value{{"wood_bundle", 1}, {"stone_chunk", 2}, {"labor", 5}}}, {"3", Value::object()}};
  const MarketSystem m = make(flat_balance(Value{{"counting_house_upgrade_costs", costs}}));
  Value state = state_on(m, 3);
  // One stone fewer than level 2 needs. Merging does not take materials out, so the same stock
  // serves each step.
  state["inventory"] = Value{{"wood_bundle", 20}, {"cloth", 4}, {"stone_chunk", 1}};
  const Value build = Value{{"type", "market.build_counting_house"}};

  Value out = run(m, state, build);
  ASSERT_TRUE(get_bool(out["result"], "success")) << out;
  EXPECT_EQ(out["result"]["title"], "算盘声落进沈家");
  EXPECT_EQ(out["effects"]["inventory_change"], (Value{{"wood_bundle", -8}, {"cloth", -2}}));
  EXPECT_EQ(out["effects"]["resource_change"], (Value{{"labor", -10}}));
  state = after(state, out);
  EXPECT_EQ(state["market"]["counting_house_level"], 1);

  // Level 2 wants two stones; one is held.
  EXPECT_FALSE(get_bool(m.preview(state, build), "available"));
  // The refused attempt must leave the level at 1: the next try, with the second stone in store,
  // is again for level 2.
  out = run(m, state, build);
  EXPECT_EQ(out["result"]["title"], "账房还立不起");
  EXPECT_EQ(out["result"]["body"], "账房扩到2级还缺木料、粗布、石料或人手。");
  state["inventory"]["stone_chunk"] = 2;
  out = run(m, state, build);
  ASSERT_TRUE(get_bool(out["result"], "success")) << out;
  state = after(state, out);
  // An empty level-3 entry means the default costs.
  out = run(m, state, build);
  EXPECT_EQ(out["effects"]["inventory_change"], (Value{{"wood_bundle", -8}, {"cloth", -2}}));
  state = after(state, out);
  EXPECT_EQ(state["market"]["counting_house_level"], 3);
  // Level 3 is the top. The preview closes and the refusal has its own title, different from the
  // one for missing materials.
  EXPECT_FALSE(get_bool(m.preview(state, build), "available"));
  EXPECT_EQ(run(m, state, build)["result"]["title"], "账房已经成规矩");
}

// ----------------------------------------------------------------------------
// Stall and spot grain
// ----------------------------------------------------------------------------

TEST_F(MarketSystemTest, StallStockFollowsDayAndSeed) {
  const MarketSystem m = make();
  // The basic goods open on day 5, so the stall is empty the day before.
  EXPECT_TRUE(m.material_stock_for_day(4, 7).empty());
  const Value day5 = m.material_stock_for_day(5, 7);
  EXPECT_EQ(day5.size(), 2u);
  // Each row carries its tier, which the daily places for advanced goods are counted by.
  EXPECT_EQ(day5["wood_bundle"]["market_tier"], "basic");
  EXPECT_EQ(day5["wood_bundle"]["name"], "wood_bundle货");
  EXPECT_FALSE(day5.contains("tomato"));
  const int64_t cloth = get_int(day5["cloth"], "quantity");  // 80 文 is high value
  // Goods at 80 or more are stocked in small lots, here 2 to 5, and cheaper ones in lots of 5 to
  // 20.
  EXPECT_GE(cloth, 2);
  EXPECT_LE(cloth, 5);
  const int64_t wood = get_int(day5["wood_bundle"], "quantity");
  EXPECT_GE(wood, 5);
  EXPECT_LE(wood, 20);

  const Value day10 = m.material_stock_for_day(10, 7);
  EXPECT_EQ(day10.size(), 5u);             // two basic rows and three of the four advanced items
  EXPECT_FALSE(day10.contains("sulfur"));  // opens on day 12
  // The same day and seed must give the same stall; a stall drawn again for a check would
  // otherwise differ from the one shown.
  EXPECT_EQ(day10, m.material_stock_for_day(10, 7));
  for (int64_t day = 12; day < 40; ++day) {
    const Value stock = m.material_stock_for_day(day, 7);
    // After sulfur opens on day 12 there are more candidates, but the number of places filled
    // stays 3 over the whole range of days.
    int64_t advanced = 0;
    for (const auto& [id, row] : stock.items()) advanced += row["market_tier"] == "advanced" ? 1 : 0;
    EXPECT_EQ(advanced, 3) << day;
  }
  // The threshold belongs to the dear goods: at 80 a seller lets go of 5 a day, at 79 of 12.
  EXPECT_EQ(m.seller_daily_limit_for_unit_price(80, 7), 5);
  EXPECT_EQ(m.seller_daily_limit_for_unit_price(79, 7), 12);
}

// A stall drawn over yesterday's rows is the stall drawn fresh, whatever those
// rows held: other items, other tiers, damaged rows, or no record at all.
TEST_F(MarketSystemTest, AStallDrawnOverYesterdaysIsTheFreshStall) {
  const MarketSystem m = make();
  // A drawn stall whose rows are then spoiled: a word for a number, a list for a name, a missing
  // icon and a member that does not belong. None of it may show in the next draw.
  Value damaged = m.material_stock_for_day(11, 7);
  for (auto& [id, row] : damaged.items()) {
    row["quantity"] = "many";
    row["name"] = Value::array({1, 2});
    row.erase("icon");
    row["bought_today"] = 3;
  }
  // Holds the same rows with their members in reverse order. A draw that reused the old rows as
  // they lay would give the right values in the wrong order.
  const Value drawn_before = m.material_stock_for_day(11, 7);
  Value reordered = Value::object();
  for (const auto& [id, row] : drawn_before.items()) {
    Value flipped = Value::object();
    const auto& members = row.get_ref<const Value::object_t&>();
    for (auto it = members.rbegin(); it != members.rend(); ++it) flipped[it->first] = it->second;
    reordered[id] = std::move(flipped);
  }
  struct Case {
    const char* what;
    Value yesterday;
  };
  // The cases run from a near match, where much could be reused, to values that are not a stall at
  // all. The last is a null, as when nothing was stored.
  const std::vector<Case> cases = {
      {"yesterday's stall", m.material_stock_for_day(11, 7)},
      {"the same day's stall", m.material_stock_for_day(12, 7)},
      {"another seed's stall", m.material_stock_for_day(11, 9)},
      {"a stall before the advanced rows open", m.material_stock_for_day(5, 7)},
      {"rows of the wrong kinds", damaged},
      {"rows with their members in another order", reordered},
      {"rows that are not records", Value{{"wood_bundle", 4}, {"cloth", Value::array({"x"})}}},
      {"an empty stall", Value::object()},
      {"a list for a stall", Value::array({1, 2})},
      {"nothing", Value()},
  };
  // Day 5 has basic goods alone, while days 12 and 20 have advanced ones too, so rows have to be
  // both added and dropped.
  for (int64_t day : {5, 12, 20}) {
    const Value fresh = m.material_stock_for_day(day, 7);
    for (const Case& c : cases) {
      // The stall is handed over by pointer and may be used up by the draw, so each case works on
      // its own copy.
      Value over = c.yesterday;
      const Value drawn = m.material_stock_for_day(day, 7, &over);
      EXPECT_EQ(drawn, fresh) << c.what << ", day " << day;
      // Member order counts: the stall is shown in it.
      EXPECT_EQ(drawn.dump(), fresh.dump()) << c.what << ", day " << day;
    }
  }
}

// The night's section: yesterday's stall is drawn anew where it stood, and a
// stall already drawn for the day (a bought-down row) is kept as it is.
TEST_F(MarketSystemTest, TheDayRedrawsYesterdaysStallInItsPlace) {
  const MarketSystem m = make();
  struct Case {
    int64_t stock_day;
    bool redrawn;
  };
  // The clock stands at day 12. A stall marked 11 is out of date and one marked 12 is today's.
  for (const Case c : {Case{11, true}, Case{12, false}}) {
    Value state = state_on(m, 12);
    // One row with a single piece left makes the two outcomes easy to tell apart: kept as it is or
    // replaced by a full draw.
    state["market"]["material_stock"] = Value{{"wood_bundle", Value{{"quantity", 1}}}};
    state["market"]["material_stock_day"] = c.stock_day;
    // Remembers the order of the stored members, since a redrawn stall should take the old one's
    // place and not move to the end.
    std::vector<std::string> order;
    for (const auto& [key, value] : state["market"].items()) order.push_back(key);
    const Value change = m.daily_effects(state, Value::object())["market_change"];
    EXPECT_EQ(change.contains("material_stock"), c.redrawn) << c.stock_day << ": a stall of the day stays";
    const Value applied = after(state, Value{{"effects", Value{{"market_change", change}}}});
    // The seed is read from the stored section, because the night draws with that one and a
    // different seed would give a different stall.
    const Value expected = c.redrawn ? m.material_stock_for_day(12, get_int(state["market"], "material_seed"))
                                     : state["market"]["material_stock"];
    EXPECT_EQ(applied["market"]["material_stock"], expected) << c.stock_day;
    EXPECT_EQ(applied["market"]["material_stock_day"], 12);
    std::vector<std::string> held;
    for (const auto& [key, value] : applied["market"].items()) held.push_back(key);
    EXPECT_EQ(held, order) << "the stored keys keep their order";
  }
}

// The day's change holds only what the day writes; a key the record lacks
// comes with it, and a record put right from an odd one is sent whole.
TEST_F(MarketSystemTest, TheDaySendsBackOnlyWhatItWrites) {
  const MarketSystem m = make();
  // A short of one stone entered at 80 with no nights held, enough to make the day write the
  // contract list.
  const Value contract = Value{{"id", "t1"},        {"type", "short"}, {"commodity", "millet"},
                               {"entry_price", 80}, {"amount", 1},     {"days_held", 0}};
  struct Case {
    const char* name;
    const char* erased;  // a key the stored record lacks, or ""
    bool with_contract;
    std::vector<const char*> sent, left;
  };
  // Members in the left list must be absent from the change although the stored record has them.
  // Without a chain the record is repaired as a whole, so purse, log and counting house come
  // along.
  const Case cases[] = {
      {"a plain day",
       "",
       false,
       {"price_history", "panic_offset", "panic_level", "panic", "event_chain", "material_stock"},
       {"contracts", "market_log", "closed_ticket_history", "grain_price_mood", "counting_house_level",
        "silver_wen", "material_seed"}},
      {"a contract held", "", true, {"contracts"}, {"market_log"}},
      {"a record without its log", "market_log", false, {"market_log"}, {"closed_ticket_history"}},
      {"a record without a chain",
       "event_chain",
       false,
       {"event_chain", "counting_house_level", "market_log", "silver_wen"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value state = state_on(m, 12);
    // Marks the stall as yesterday's, which makes the redrawn stall part of what a plain day
    // writes.
    state["market"]["material_stock_day"] = 11;
    if (c.with_contract) state["market"]["contracts"] = Value::array({contract});
    if (*c.erased != '\0') state["market"].erase(c.erased);
    const Value change = m.daily_effects(state, Value::object())["market_change"];
    for (const char* key : c.sent) EXPECT_TRUE(change.contains(key)) << key;
    for (const char* key : c.left) EXPECT_FALSE(change.contains(key)) << key;
    // The partial change is merged to show that nothing is lost: the purse is still 4500 and the
    // log is a list, also where it was missing.
    const Value applied = after(state, Value{{"effects", Value{{"market_change", change}}}});
    EXPECT_EQ(applied["market"]["silver_wen"], 4500);
    EXPECT_TRUE(applied["market"]["market_log"].is_array());
    EXPECT_EQ(applied["market"]["price_history"].back()["day"], 12);
    if (c.with_contract) {
      EXPECT_EQ(applied["market"]["contracts"][0]["days_held"], 1);
    }
  }
}

// The day moved where the section lies leaves the state as the day's change
// merged over the stored section would, member for member and in order, and
// hands back the same other effects; a section the change would put right
// whole, or contracts rated at yesterday's prices, are left to the change.
TEST_F(MarketSystemTest, TheDayMovedInPlaceLeavesWhatItsChangeWould) {
  Value chains = Value::array(
      {Value{{"id", "a"},
             {"title", "局a"},
             {"stages", Value::array({Value{{"key", "rise"}, {"price_offset", 10}, {"panic_offset", 5}},
                                      Value{{"key", "fall"}, {"price_offset", -20}}})},
             {"stance_outcomes",
              Value{{"short",
                     Value{{"text", "空契落袋"}, {"silver_delta", 300}, {"village_attitude_delta", -1}}}}}}});
  // A limit of 3 entries lets a short history overflow, so that trimming can be compared between
  // the two ways.
  const Value balance = flat_balance(Value{{"event_chains", chains}, {"price_history_limit", 3}});
  const MarketSystem m = make(balance);
  // Day 3: the chain rising, yesterday's stall, a full history.
  Value base = state_on(m, 2, 1000);
  base = after(base, Value{{"effects", m.daily_effects(base, Value::object())}});
  base["calendar_clock"]["absolute_day"] = 3;
  base = after(base, Value{{"effects", m.daily_effects(base, Value::object())}});
  // Four entries against a limit of three, so the step has to drop old ones as well as add the new
  // one.
  base["market"]["price_history"] =
      Value::array({Value{{"day", 0}}, Value{{"day", 1}}, Value{{"day", 2}}, Value{{"day", 3}}});
  base["calendar_clock"]["absolute_day"] = 4;
  const Value contract = Value{{"id", "t1"},        {"type", "short"}, {"commodity", "millet"},
                               {"entry_price", 80}, {"amount", 1},     {"days_held", 0}};
  // Each row edits a copy of the base and says whether the step may be done in place.
  struct Row {
    const char* name;
    std::function<void(Value&)> edit;
    bool in_place;
  };
  // Missing or misshapen members can still be put right in place. A held contract, a missing chain
  // and a section that is absent or no record are left to the ordinary change.
  const Row rows[] = {
      {"a plain day: yesterday's stall, the history trimmed", [](Value&) {}, true},
      {"the chain resolves: silver, log, attitude and narration",
       [](Value& s) { s["market"]["event_chain"]["stance"] = "short"; }, true},
      {"today's stall bought down is kept",
       [](Value& s) {
         s["market"]["material_stock_day"] = 4;
         s["market"]["material_stock"] = Value{{"wood_bundle", Value{{"quantity", 1}}}};
       },
       true},
      {"missing members: log, history, seed, spot purchases",
       [](Value& s) {
         for (const char* key : {"market_log", "price_history", "material_seed", "spot_grain_purchases"})
           s["market"].erase(key);
       },
       true},
      {"members of the wrong kind",
       [](Value& s) {
         s["market"]["price_history"] = "旧账";
         s["market"]["panic_offset"] = "高";
         s["market"]["contracts"] = Value::object();
         s["market"]["material_stock"] = Value::array();
         s["market"]["material_seed"] = 7.0;
       },
       true},
      {"an empty contract list", [](Value& s) { s["market"]["contracts"] = Value::array(); }, true},
      {"a contract held", [&](Value& s) { s["market"]["contracts"] = Value::array({contract}); }, false},
      {"no chain", [](Value& s) { s["market"].erase("event_chain"); }, false},
      {"no section", [](Value& s) { s.erase("market"); }, false},
      {"not a record", [](Value& s) { s["market"] = "旧账"; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value state = edited_copy(base, row.edit);
    Value in_place = state;
    // The step works on the state it is given and returns the remaining effects. An empty optional
    // means it declined, and then the state must be untouched, since the caller goes on to use the
    // ordinary change.
    const std::optional<Value> moved = m.daily_effects_in_place(in_place, Value::object());
    ASSERT_EQ(moved.has_value(), row.in_place);
    if (!row.in_place) {
      EXPECT_EQ(in_place, state);
      continue;
    }
    // The ordinary step on the same state gives the measure: its market change merged must equal
    // the state changed in place, and what is left after removing that change must equal the
    // returned effects.
    Value others = m.daily_effects(state, Value::object());
    const Value expected = after(state, Value{{"effects", others}});
    others.erase("market_change");
    EXPECT_EQ(in_place, expected);
    EXPECT_EQ(*moved, others);
    EXPECT_EQ(in_place["market"]["price_history"].back()["day"], 4);
  }
}

TEST_F(MarketSystemTest, BuyingMaterialFromTheStall) {
  const MarketSystem m = make();
  Value state = state_on(m, 5, 100);
  // The drawn quantity is read and not written down, so the check is on the difference of 2 and
  // not on the seed.
  const int64_t wood = get_int(state["market"]["material_stock"]["wood_bundle"], "quantity");
  const Value buy = Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", 2}};
  const Value preview = m.preview(state, buy);
  EXPECT_TRUE(get_bool(preview, "available"));
  // Two lots at 15 cost 30, which leaves 70 of the purse of 100.
  EXPECT_EQ(preview["cost"], 30);
  EXPECT_EQ(preview["body"], "花30文购入2份wood_bundle货，作为断供时的兜底。");
  const Value out = run(m, state, buy);
  ASSERT_TRUE(get_bool(out["result"], "success")) << out;
  EXPECT_EQ(out["effects"]["inventory_change"], (Value{{"wood_bundle", 2}}));
  // The ledger notes how many pieces came from the market, next to the change in stock itself.
  EXPECT_EQ(out["effects"]["acquisition_ledger_change"], (Value{{"wood_bundle", Value{{"market", 2}}}}));
  state = after(state, out);
  EXPECT_EQ(state["market"]["silver_wen"], 70);
  EXPECT_EQ(state["market"]["material_stock"]["wood_bundle"]["quantity"], wood - 2);

  // A pedlar in the squad takes a tenth off, rounded up: 15 -> 14.
  state["squad"] = Value{{"active_member_ids", list({"farmer", "pedlar"})}};
  EXPECT_EQ(m.preview(state, Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}})["cost"], 14);
  // Batched, the discount and the refusals read the same as one by one.
  const std::vector<Value> batch = {
      Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}},
      Value{{"type", "market.mark_history_seen"}},
      Value{{"type", "market.buy_material"}, {"item_id", "cloth"}, {"amount", 1}},
      Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", 0}},
  };
  // Holds pointers into the batch, which must therefore outlive the call and not be resized.
  std::vector<const Value*> asked;
  for (const Value& command : batch) asked.push_back(&command);
  const std::vector<Value> answers = m.preview_each(state, asked);
  ASSERT_EQ(answers.size(), batch.size());
  for (size_t i = 0; i < batch.size(); ++i)
    EXPECT_EQ(answers[i], m.preview(state, batch[i])) << batch[i].dump();
  EXPECT_EQ(answers[0]["cost"], 14);

  struct Row {
    const char* name;
    Value command;
    const char* title;
  };
  // The purse holds 70. Cloth at 80 with a tenth off still costs 72, so it is refused by 2. Clay
  // is an advanced item and not on the stall on day 5, which reads to the player like a row that
  // is sold out.
  const Row refusals[] = {
      {"zero amount", Value{{"item_id", "wood_bundle"}, {"amount", 0}}, "采购数量不对"},
      {"more than the stall holds", Value{{"item_id", "wood_bundle"}, {"amount", 99}}, "材料已经售罄"},
      {"not on the stall today", Value{{"item_id", "clay_lump"}}, "材料已经售罄"},
      {"dearer than the purse", Value{{"item_id", "cloth"}, {"amount", 1}}, "银钱不够"},
  };
  for (const Row& row : refusals) {
    Value command = row.command;
    // The rows leave out the type, which is the same for all of them.
    command["type"] = "market.buy_material";
    const Value p = m.preview(state, command);
    EXPECT_FALSE(get_bool(p, "available")) << row.name;
    EXPECT_EQ(p["title"], row.title) << row.name;
    const Value s = run(m, state, command);
    EXPECT_EQ(s["effects"], Value::object()) << row.name;
    EXPECT_EQ(s["result"]["title"], row.title) << row.name;
  }
}

// The stall's previews, asked together, read the stored stall where it lies
// only while it is the day's and holds the row and the purse; each answer is
// the one the command's own preview gives.
TEST_F(MarketSystemTest, TheStallsPreviewsAskedTogetherReadTheDaysStall) {
  const MarketSystem m = make();
  const Value today = state_on(m, 5, 100);
  // Makes one changed copy of the day's state for each row, so no row sees the edit of another.
  auto edited = [&today](const std::function<void(Value&)>& edit) { return edited_copy(today, edit); };
  struct Row {
    const char* name;
    Value state;
  };
  // Where the stored stall is out of date, its wood is cut to 1. Reading it by mistake would then
  // refuse the purchase of 2 that the newly drawn stall allows.
  const std::vector<Row> rows = {
      {"the day's stall", today},
      // Both with the stored wood nearly gone: the day's stall is drawn anew.
      {"yesterday's stall", edited([](Value& s) {
         s["calendar_clock"]["absolute_day"] = 6;
         s["market"]["material_stock"]["wood_bundle"]["quantity"] = 1;
       })},
      {"a stall of an older rule", edited([](Value& s) {
         s["market"]["material_stock_revision"] = 1;
         s["market"]["material_stock"]["wood_bundle"]["quantity"] = 1;
       })},
      {"a story's row not yet stored", edited([](Value& s) {
         s["quest_state"] = Value{{"accepted_side_ids", list({"side_tomato_table_legacy"})}};
       })},
      {"no purse stored", edited([](Value& s) { s["market"].erase("silver_wen"); })},
      {"no market at all", edited([](Value& s) { s.erase("market"); })},
  };
  // The batch mixes accepted purchases, a story row, a command that is no purchase and an amount
  // beyond the stock, so answers must stay with their commands.
  const std::vector<Value> batch = {
      Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", 2}},
      Value{{"type", "market.mark_history_seen"}},
      Value{{"type", "market.buy_material"}, {"item_id", "tomato"}, {"amount", 1}},
      Value{{"type", "market.buy_material"}, {"item_id", "cloth"}, {"amount", 1}},
      Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", 99}},
  };
  std::vector<const Value*> asked;
  for (const Value& command : batch) asked.push_back(&command);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Value> answers = m.preview_each(row.state, asked);
    ASSERT_EQ(answers.size(), batch.size());
    // The single preview is the measure for each answer, on the same state, so the joint call may
    // be quicker but not different.
    for (size_t i = 0; i < batch.size(); ++i)
      EXPECT_EQ(answers[i], m.preview(row.state, batch[i])) << batch[i].dump();
  }
  // The story's row is bought from the copy that holds it.
  EXPECT_TRUE(get_bool(m.preview_each(rows[3].state, asked)[2], "available"));
}

// A purchase's check reads the stored stall in place only while it is the
// day's and holds the row and the purse: else it answers on the stall the
// defaults pass would give (drawn anew, a story's row added, the purse filled).
TEST_F(MarketSystemTest, APurchasesCheckReadsTheStoredStallOnlyWhenItIsTheDays) {
  const MarketSystem m = make();
  const Value today = state_on(m, 5, 100);
  auto edited = [&today](const std::function<void(Value&)>& edit) { return edited_copy(today, edit); };
  const Value wood = Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", 2}};
  const Value tomato = Value{{"type", "market.buy_material"}, {"item_id", "tomato"}, {"amount", 1}};
  // The command is held by reference, so wood and tomato have to be declared before the table and
  // live as long as it does.
  struct Row {
    const char* name;
    Value state;
    const Value& command;
    const char* refused;  // the refusal's title, or null when the purchase goes through
  };
  // The first three rows read the day's own stall and purse and keep to them, shortages included.
  // In the stale rows a single piece of wood is stored, yet buying 2 succeeds because the stall is
  // drawn anew. The tomato can be bought when its quest is accepted and is refused without it.
  const std::vector<Row> rows = {
      {"the day's stall", today, wood, nullptr},
      {"the day's stall nearly sold out",
       edited([](Value& s) { s["market"]["material_stock"]["wood_bundle"]["quantity"] = 1; }), wood,
       "材料已经售罄"},
      {"the day's purse short", edited([](Value& s) { s["market"]["silver_wen"] = 10; }), wood, "银钱不够"},
      {"yesterday's stall nearly sold out", edited([](Value& s) {
         s["calendar_clock"]["absolute_day"] = 6;
         s["market"]["material_stock"]["wood_bundle"]["quantity"] = 1;
       }),
       wood, nullptr},
      {"a stall of an older rule nearly sold out", edited([](Value& s) {
         s["market"]["material_stock_revision"] = 1;
         s["market"]["material_stock"]["wood_bundle"]["quantity"] = 1;
       }),
       wood, nullptr},
      {"a story's row not yet stored", edited([](Value& s) {
         s["quest_state"] = Value{{"accepted_side_ids", list({"side_tomato_table_legacy"})}};
       }),
       tomato, nullptr},
      {"no story, no row", today, tomato, "材料已经售罄"},
      {"no purse stored", edited([](Value& s) { s["market"].erase("silver_wen"); }), wood, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value out = run(m, row.state, row.command);
    if (row.refused == nullptr) {
      ASSERT_TRUE(get_bool(out["result"], "success")) << out;
      // The expected change is built from the command: its item and its amount, or 1 where none is
      // given.
      EXPECT_EQ(out["effects"]["inventory_change"],
                (Value{{get_string(row.command, "item_id"), get_int(row.command, "amount", 1)}}));
    } else {
      EXPECT_FALSE(get_bool(out["result"], "success")) << out;
      EXPECT_EQ(out["result"]["title"], row.refused);
      EXPECT_EQ(out["effects"], Value::object());
    }
  }
}

TEST_F(MarketSystemTest, StoryRowsJoinTheStallWhileTheirQuestRuns) {
  const MarketSystem m = make();
  Value state = state_on(m, 2);
  // The dump of the stall is searched for the item, which finds it in any member of any row.
  EXPECT_FALSE(m.build_snapshot(state)["material_stock"].dump().find("tomato") != std::string::npos);
  state["quest_state"] = Value{{"accepted_side_ids", list({"side_tomato_table_legacy"})}};
  // The defaults pass adds the row for the accepted quest. It needs the state for that, since the
  // quest is not part of the market section.
  const Value section = m.ensure_state_defaults(state["market"], state);
  ASSERT_TRUE(section["material_stock"].contains("tomato"));
  EXPECT_EQ(section["material_stock"]["tomato"]["market_tier"], "story");
  EXPECT_GE(get_int(section["material_stock"]["tomato"], "quantity"), 5);
  // The stored section has no tomato row yet; the command fills it in before it looks for the
  // goods.
  const Value out =
      run(m, state, Value{{"type", "market.buy_material"}, {"item_id", "tomato"}, {"amount", 3}});
  ASSERT_TRUE(get_bool(out["result"], "success")) << out;
  // The day step redraws the stall without story rows.
  state = after(state, out);
  state["calendar_clock"]["absolute_day"] = 3;
  // The quest is still accepted here, so what removes the row is the new draw for day 3.
  EXPECT_FALSE(m.daily_effects(state, Value::object())["market_change"]["material_stock"].contains("tomato"));
}

TEST_F(MarketSystemTest, SpotGrainPricesLimitsAndThreat) {
  const MarketSystem m = make();
  Value state = state_on(m, 5, 10000);
  state["threat"] = Value{{"liu_pressure", 10}, {"official_attention", 99}};
  // Millet is 50 a unit at an index of 100, so 3 cost 150.
  EXPECT_EQ(m._spot_grain_cost(state, "millet_grain", 3), 150);
  EXPECT_EQ(m._spot_grain_cost(state, "sweet_potato", 2), 2 * m.current_potato_price(state));
  Value high = state;
  high["market"]["panic_level"] = "high";
  // High panic multiplies the 50 by 1.5 and gives 75.
  EXPECT_EQ(m._spot_grain_cost(high, "millet_grain", 1), 75);
  // With a counting house and the technique together, ten units cost 10 x 75 x 0.9 = 675.
  high["market"]["counting_house_level"] = 1;
  high["tech_tree"] = Value{{"effects", Value{{"contract_risk_reading", Value{{"module", "market"}}}}}};
  EXPECT_EQ(m._spot_grain_cost(high, "millet_grain", 10), 675);  // friction 0.9

  const Value rows = m.build_snapshot(state)["spot_grains"];
  ASSERT_EQ(rows.size(), 2u);  // military ration is not sold here
  EXPECT_EQ(rows[0]["id"], "millet_grain");
  const int64_t limit = get_int(rows[0], "seller_limit");
  // The cases below buy up to 15 units, so a smaller seller would refuse them and the threat would
  // not be tested.
  ASSERT_GE(limit, 15) << "the fixture needs a large seller";

  struct Row {
    int64_t amount;
    bool technique;
    Value threat;
  };
  // A purchase of 14 draws no notice and one of 15 does. The pressure rises from 10 to 13, or to
  // 11 with the technique, and the attention goes from 99 to 100 in both cases.
  const Row rows_threat[] = {{14, false, nullptr},
                             {15, false, Value{{"liu_pressure", 13}, {"official_attention", 100}}},
                             {15, true, Value{{"liu_pressure", 11}, {"official_attention", 100}}}};
  for (const Row& row : rows_threat) {
    Value s = state;
    // Here the technique is read from the market's own record, not from the technology tree as
    // above.
    if (row.technique) s["market"]["tech_effects"] = Value{{"contract_risk_reading", true}};
    const Value out = run(
        m, s, Value{{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"amount", row.amount}});
    ASSERT_TRUE(get_bool(out["result"], "success")) << out;
    EXPECT_EQ(out["result"]["title"], "现货粟谷入仓");
    EXPECT_EQ(out["effects"]["inventory_change"], (Value{{"millet_grain", row.amount}}));
    // A missing record reads as null, so the small purchase must leave the threat out altogether
    // and not send it unchanged.
    EXPECT_EQ(get_value(get_dict(out["effects"], "chapter1_longform_change"), "threat"), row.threat)
        << row.amount;
  }

  // Buying the whole remainder leaves nothing; more is refused with the remainder.
  const Value all = run(m, state, Value{{"type", "market.buy_spot_grain"}, {"amount", limit}});
  state = after(state, all);
  EXPECT_EQ(state["market"]["spot_grain_purchases"]["millet_grain"], limit);
  const Value row = m.build_snapshot(state)["spot_grains"][0];
  EXPECT_EQ(row["seller_remaining"], 0);
  EXPECT_EQ(row["purchase_max"], 0);
  EXPECT_FALSE(get_bool(row, "available"));
  const Value buy_more = Value{{"type", "market.buy_spot_grain"}, {"amount", 1}};
  const Value more_preview = m.preview(state, buy_more);
  EXPECT_FALSE(get_bool(more_preview, "available"));
  // The refusal still says how much could be bought, here 0, which lets a screen set its slider.
  EXPECT_EQ(more_preview["max_amount"], 0);
  const Value more = run(m, state, buy_more);
  EXPECT_EQ(more["result"]["title"], "今日余粮不足");
  EXPECT_EQ(more["effects"], Value::object());

  // The next day the purchases start over.
  state["calendar_clock"]["absolute_day"] = 6;
  EXPECT_EQ(m.build_snapshot(state)["spot_grains"][0]["seller_remaining"],
            m.build_snapshot(state)["spot_grains"][0]["seller_limit"]);

  const Value odd = Value{{"type", "market.buy_spot_grain"}, {"item_id", "military_ration"}, {"amount", 1}};
  EXPECT_FALSE(get_bool(m.preview(state, odd), "available"));
  EXPECT_EQ(run(m, state, odd)["result"]["title"], "不支持这种现货");
  // With 10 in the purse not even one unit at 50 can be paid, and the title names the silver and
  // not the stock.
  EXPECT_EQ(run(m, state_on(m, 5, 10), Value{{"type", "market.buy_spot_grain"}})["result"]["title"],
            "银钱不够");
}

// ----------------------------------------------------------------------------
// Read model and defaults
// ----------------------------------------------------------------------------

TEST_F(MarketSystemTest, AnEmptyPurseLocksEveryCard) {
  const MarketSystem m = make();
  const Value view = m.build_snapshot(state_on(m, 5, 0));
  EXPECT_EQ(view["top_status"]["chips"][0]["value"], "钱袋空着");
  EXPECT_EQ(view["top_status"]["chips"][0]["status"], "warning");
  for (const Value& card : view["actions"]) {
    // A rumour costs energy and no silver, so it is the one card that stays open.
    if (card["id"] == "trade_rumor") {
      EXPECT_TRUE(get_bool(card, "enabled"));
      continue;
    }
    EXPECT_FALSE(get_bool(card, "enabled")) << card["id"];
    EXPECT_EQ(card["state"], "locked") << card["id"];
    // A locked card must say why; the screen would otherwise show a dead button with no reason.
    EXPECT_FALSE(get_string(card, "disabled_reason").empty()) << card["id"];
  }
  for (const Value& row : view["material_stock"]) {
    EXPECT_EQ(row["disabled_reason"], "银钱不足") << row["item_id"];
    // The row still offers a purchase of 1 although nothing can be paid for, so the command does
    // not carry an amount of 0.
    EXPECT_EQ(row["command"]["amount"], 1);
  }
  // The cards are read by position below, so their number is asserted first.
  ASSERT_EQ(view["actions"].size(), 7u);
  EXPECT_EQ(view["actions"][3]["cost"], "保证金30%｜最高0石");
  EXPECT_EQ(view["actions"][6]["disabled_reason"], "需要600文，手头只有0文，还差600文。");
}

TEST_F(MarketSystemTest, ReadModelFromAFullPurse) {
  const MarketSystem m = make();
  Value state = state_on(m, 1, 4500);
  state["weather"] = "drought_heat";
  const Value view = m.build_snapshot(state);
  EXPECT_EQ(view["top_status"]["chips"][0]["value"], "钱袋尚厚");
  EXPECT_EQ(view["top_status"]["chips"][2]["value"], "粮价正在发热");
  // The drought adds 20 to the flat 100.
  EXPECT_EQ(view["chart"]["current_wheat"], 120);
  // There is no stored history on the first day, yet the chart has five points: the missing days
  // are filled in at the current figure.
  EXPECT_EQ(view["chart"]["wheat_points"], Value::array({120, 120, 120, 120, 120}));
  EXPECT_EQ(view["chart"]["wheat_forecast"], Value::array({120, 120, 120}));
  EXPECT_EQ(view["chart"]["current_military"], 240);
  EXPECT_EQ(view["chart"]["forecast_text"],
            "天象推演：大旱 / 酷热 42℃ · 探马还没把天象和米价连起来，先别急着押命钱。");
  EXPECT_EQ(view["panic_badge"]["status"], "normal");
  EXPECT_EQ(view["news"][1]["speaker"], "探马密报");
  const Value& buy = view["actions"][0];
  EXPECT_EQ(buy["title"], "买入粟米粮契（看涨）");
  // 4500 / 120 is 37.5, so 37 stones can be paid for. The command starts at 10 and carries the 37
  // as its upper end.
  EXPECT_EQ(buy["cost"], "起120文/石｜最高37石");
  EXPECT_EQ(buy["command"], (Value{{"type", "market.open_ticket"},
                                   {"direction", "buy"},
                                   {"commodity", "millet"},
                                   {"amount", 10},
                                   {"max_amount", 37}}));
  EXPECT_EQ(buy["bg_texture"], "res://assets/images/transparent/05_market/013_action_buy.png");

  // Three jin left: the options are 1 and 3.
  const int64_t limit = get_int(view["spot_grains"][1], "seller_limit");
  // All but three units are marked as sold today. Larger steps fall away, and the last option is
  // the remainder itself.
  state["market"]["spot_grain_purchases"] = Value{{"sweet_potato", limit - 3}};
  const Value options = m.build_snapshot(state)["spot_grains"][1]["purchase_options"];
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0]["amount"], 1);
  EXPECT_EQ(options[1]["amount"], 3);
  EXPECT_TRUE(get_bool(options[1], "available"));

  // The technique rewrites the badge hint, the news and the contract texts.
  state = after(state, run(m, state, open("short", 2)));
  state["tech_tree"] = Value{{"effects", Value{{"contract_risk_reading", Value{{"module", "market"}}}}}};
  const Value read = m.build_snapshot(state);
  EXPECT_EQ(read["panic_badge"]["hint"], "账房看穿虚价。");
  EXPECT_EQ(read["news"][1]["content"], "账页露底。");
  EXPECT_EQ(read["contracts"][0]["desc_text"], "复式账页已摊开，暗亏暗赚藏不住了");
  // Without the technique the same contract shows its terms. The profit is 0 because the price has
  // not moved since the opening.
  state.erase("tech_tree");
  const Value plain = m.build_snapshot(state)["contracts"][0];
  EXPECT_EQ(plain["desc_text"], "契额：借2石粟米 | 保证金30%约72文");
  EXPECT_EQ(plain["commodity_name"], "粟米");
  EXPECT_EQ(plain["profit"], 0);
}

TEST_F(MarketSystemTest, DefaultsRepairOldSections) {
  const MarketSystem m = make();
  Value state = state_on(m, 7);
  // An older section as a save may hold it: no chain, no counting house, and a stall and purchases
  // dated day 5 while the clock says 7.
  Value old = state["market"];
  old.erase("event_chain");
  old.erase("counting_house_level");
  old["material_stock_day"] = 5;
  old["spot_grain_purchase_day"] = 5;
  old["spot_grain_purchases"] = Value{{"millet_grain", 4}};
  old["unpaid_silver"] = 30;
  state["market"] = old;
  const Value fixed = m.ensure_state_defaults(old, state);
  EXPECT_EQ(fixed["event_chain"], m.initial_event_chain());
  EXPECT_EQ(fixed["counting_house_level"], 0);
  EXPECT_EQ(fixed["material_stock_day"], 7);
  // The stale date leads to a new draw for day 7, and the purchases of day 5 are cleared for the
  // same reason.
  EXPECT_EQ(fixed["material_stock"], m.material_stock_for_day(7, 7));
  EXPECT_EQ(fixed["spot_grain_purchases"], Value::object());
  // A member the market does not know is kept by the repair, and the command below keeps it as
  // well.
  EXPECT_EQ(fixed["unpaid_silver"], 30);
  // Commands read the old section with the chain filled in, and keep foreign keys.
  const Value out = run(m, state, Value{{"type", "market.stabilize"}});
  EXPECT_EQ(out["effects"]["market_change"]["event_chain"]["stance"], "steady_people");
  EXPECT_EQ(out["effects"]["market_change"]["unpaid_silver"], 30);
  // The state has a clock and nothing else. Without a weather the price is reckoned with drought,
  // 100 + 20.
  EXPECT_EQ(m.current_wheat_price(Value{{"calendar_clock", Value{{"absolute_day", 40}}}}),
            120);  // drought by default
  // A market built without data uses its own prices, so the base price can be asked for without a
  // balance file.
  const MarketSystem bare;
  EXPECT_EQ(bare.base_wheat_price(40), 70);
  EXPECT_EQ(bare.base_wheat_price(1), 73);
  EXPECT_EQ(bare.potato_price_for_day(2), 11);
  // Outside names are turned into stored ones here, which is why contracts can later be compared
  // by a single name.
  EXPECT_EQ(MarketSystem::_normalize_contract_commodity(Value("army_ration")), "military_ration");
  EXPECT_EQ(MarketSystem::_contract_commodity_name("potato"), "红薯");
}

// ----------------------------------------------------------------------------
// Through the hub
// ----------------------------------------------------------------------------

class MarketHubTest : public MarketSystemTest {
 protected:
  // Puts a market, a weather and the evidence rules into a hub with the packaged data. The state
  // starts as a new chapter and is then set to the wanted day, beat and open market.
  std::unique_ptr<GameDataCenter> hub(const std::string& beat, int64_t day = 5) {
    HubConfig config;
    config.balance = load("balance_chapter1.json");
    config.item_catalog = catalog;
    Value state = GameDataCenter::new_chapter1()->state();
    GameModules modules;
    auto market = std::make_unique<MarketSystem>(get_dict(config.balance, "market"), Value::object(),
                                                 load("resource_sources_chapter1.json"),
                                                 load("squad_chapter1.json"), 3, catalog);
    auto weather = std::make_unique<WeatherSystem>(config.balance, 3);
    state["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 2}};
    state["day"] = day;
    // The clock has to be set before this, since the defaults draw the stall for the day they find
    // in the state.
    state["market"] = market->ensure_state_defaults(market->initial_state(), state);
    state["weather"] = weather->weather_key_for_day(day);
    state["mainline_flow"]["active_beat_id"] = beat;
    state["unlocks"]["market"] = true;
    // Ownership passes to the modules here. Both systems were still needed above to prepare the
    // state, so the moves come last.
    modules.market = std::move(market);
    modules.weather = std::move(weather);
    modules.evidence = std::make_unique<GameplayEvidenceRegistry>(load("chapter1_evidence_rules.json"));
    return std::make_unique<GameDataCenter>(std::move(modules), std::move(state), std::move(config));
  }

  // Reads the latest evidence by id through lookups that accept a missing record, so a state with
  // no evidence yet gives false.
  static bool has_evidence(const GameDataCenter& hub, const std::string& id) {
    return has(dict_ref(dict_ref(hub.state(), "gameplay_evidence"), "latest_by_id"), id);
  }
};

TEST_F(MarketHubTest, SteadyPeopleBranchRecordsItsEvidence) {
  auto h = hub("beat_market_strategy_choice");
  const double grain = get_float(h->state(), "grain_sheng");
  const Value commit = h->dispatch(Value{{"type", "market.commit_strategy"}, {"choice_id", "steady_people"}});
  ASSERT_TRUE(get_bool(commit, "success")) << commit;
  EXPECT_EQ(commit["title"], "稳民策略落账");
  // Here the ration really leaves the store: the hub applies the resource change that the tests
  // above only compare.
  EXPECT_LT(get_float(h->state(), "grain_sheng"), grain);
  EXPECT_TRUE(has_evidence(*h, "strategy_steady_people"));
  EXPECT_EQ(h->state()["market"]["event_chain"]["stance"], "steady_people");

  // The state is copied, edited and put back whole, which moves the story on without playing the
  // beats between.
  Value state = h->state();
  state["mainline_flow"]["active_beat_id"] = "beat_rain_market_collapse";
  h->replace_state(state);
  const int64_t silver = get_int(h->state()["market"], "silver_wen");
  const Value calm = h->dispatch(Value{{"type", "market.stabilize"}, {"action_id", "steady_people_ration"}});
  ASSERT_TRUE(get_bool(calm, "success")) << calm;
  // The packaged balance asks the same 600 as the default used in the tests above.
  EXPECT_EQ(get_int(h->state()["market"], "silver_wen"), silver - 600);
  EXPECT_TRUE(has_evidence(*h, "steady_people_ration"));
}

TEST_F(MarketHubTest, ShortBranchOpensAndClosesThroughTheDay) {
  auto h = hub("beat_market_strategy_choice", 3);
  const int64_t silver = get_int(h->state()["market"], "silver_wen");
  const Value opened = h->dispatch(open("short", 10));
  ASSERT_TRUE(get_bool(opened, "success")) << opened;
  EXPECT_TRUE(has_evidence(*h, "short_ticket_opened"));
  // The margin is taken from the result, since the packaged prices are not flat and the figure
  // should not be fixed here.
  const int64_t margin = get_int(opened, "collateral_wen");
  EXPECT_EQ(get_int(h->state()["market"], "silver_wen"), silver - margin);
  const std::string id = get_string(h->state()["market"]["contracts"][0], "id");

  // A night passes: the chain moves, the history grows, the contract ages.
  ASSERT_TRUE(h->apply_effects(Value{{"time_change", Value{{"shichen", 12}}}}));
  // Refers into the hub's state, so it is read before replace_state puts another state there.
  const Value& market = h->state()["market"];
  EXPECT_EQ(market["price_history"].size(), 1u);
  // The history is dated with the day that has begun, not the one that ended.
  EXPECT_EQ(market["price_history"][0]["day"], 4);
  EXPECT_EQ(market["price_history"][0]["weather"], h->state()["weather"]);
  EXPECT_EQ(market["contracts"][0]["days_held"], 1);
  EXPECT_NE(market["event_chain"]["stage_key"], "dormant");

  Value state = h->state();
  state["mainline_flow"]["active_beat_id"] = "beat_rain_market_collapse";
  h->replace_state(state);
  // Closed by the id taken at the opening, which shows that the contract kept its name through the
  // night and the replaced state.
  const Value closed = h->dispatch(Value{{"type", "market.close_ticket"}, {"ticket_id", id}});
  ASSERT_TRUE(get_bool(closed, "success")) << closed;
  EXPECT_EQ(closed["direction"], "short");
  EXPECT_TRUE(has_evidence(*h, "short_ticket_closed"));
  EXPECT_TRUE(h->state()["market"]["contracts"].empty());

  // The overview the screens read is built from the same section.
  const auto snap = h->snapshot();
  // The closing must show in the snapshot too, so a view kept from before the command would fail
  // here.
  EXPECT_EQ((*snap)["market_overview"]["closed_ticket_total"], 1);
  EXPECT_EQ((*snap)["market_overview"]["actions"].size(), 7u);
  EXPECT_FALSE((*snap)["weather_overview"]["current_text"].get<std::string>().empty());
}

TEST_F(MarketHubTest, StallPurchaseReachesTheStore) {
  auto h = hub("beat_first_harvest", 5);
  const int64_t wood = get_int(h->state()["inventory"], "wood_bundle");
  const Value bought =
      h->dispatch(Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", 1}});
  ASSERT_TRUE(get_bool(bought, "success")) << bought;
  EXPECT_EQ(bought["title"], "柴草木料入仓");
  EXPECT_EQ(get_int(h->state()["inventory"], "wood_bundle"), wood + 1);
  // The packaged price of one lot is 12, taken from an opening purse of 4500.
  EXPECT_EQ(get_int(h->state()["market"], "silver_wen"), 4500 - 12);
  const Value grain =
      h->dispatch(Value{{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"amount", 2}});
  ASSERT_TRUE(get_bool(grain, "success")) << grain;
  // The new state holds no millet before this, so the stock equals the amount bought.
  EXPECT_EQ(get_int(h->state()["inventory"], "millet_grain"), 2);
  const Value refused = h->dispatch(Value{{"type", "market.buy_material"}, {"item_id", "scrap_iron"}});
  EXPECT_FALSE(get_bool(refused, "success"));
  EXPECT_EQ(refused["title"], "材料已经售罄");  // advanced goods open on day 10
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A save with an absurd day used to draw a chart point for every day since 999.
TEST_F(MarketSystemTest, AnAbsurdDayStillDrawsFiveChartPoints) {
  const MarketSystem m = make();
  Value state = state_on(m, 1);
  // 2^53 is the largest power up to which a double holds each whole number exactly, and far too
  // many days to walk through one by one.
  const int64_t far = int64_t{1} << 53;
  state["calendar_clock"]["absolute_day"] = far;
  state["day"] = far;
  // With no stored history the points have to be made up from the day itself, which is where the
  // number of steps could grow with it.
  state["market"]["price_history"] = Value::array();
  const Value view = m.build_snapshot(state);
  EXPECT_EQ(view["chart"]["wheat_points"].size(), 5u);
  EXPECT_EQ(view["chart"]["potato_points"].size(), 5u);
}

}  // namespace
}  // namespace tv
