// The pawn shop: valuation, pledging, redeeming, lapses at midnight and over a
// month, the holdings' yields, holding deltas, the legacy load step, the read
// model, and a real hub that pledges, redeems and forfeits across midnights.

#include "ui/gameplay/pawn/PawnSystem.h"

#include <gtest/gtest.h>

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

// Reads a packaged data file below the test resource directory. A missing file or one that does
// not parse gives an empty object, so the failure shows up in the caller's expectations rather
// than here.
Value load(const char* name) {
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

// wine_jar is left out although the config lists it, and cloth is the one item with an icon.
Value fixture_catalog() {
  return Value{{"items", Value::array({Value{{"id", "cloth"}, {"name", "布料"}, {"icon", "cloth.png"}},
                                       Value{{"id", "simple_bow"}, {"name", "简易弓"}},
                                       Value{{"id", "storage_box"}, {"name", "木制箱子"}}})}};
}

// The records differ on purpose. Cloth has its own term of 10 days while the others fall back to
// default_due_days, 5. storage_box writes its ratios out, and wine_jar is an empty record. Among
// the holdings just well_share has an initial count, so it is the one a fresh section starts with.
Value fixture_config() {
  return Value{
      {"pledge_order", Value::array({"cloth", "simple_bow", "storage_box", "wine_jar"})},
      {"pledge_items",
       Value{
           {"cloth", Value{{"value_wen", 100}, {"due_days", 10}, {"attitude_penalty", 2}, {"story", "布。"}}},
           {"simple_bow", Value{{"value_wen", 250}, {"attitude_penalty", 3}}},
           {"storage_box", Value{{"value_wen", 25}, {"loan_ratio", 0.42}, {"redeem_ratio", 1.2}}},
           {"wine_jar", Value::object()}}},
      {"default_due_days", 5},
      {"assets", Value{{"well_share", Value{{"name", "井份"}, {"initial_count", 1}, {"effect_text", "水。"}}},
                       {"lime_kiln", Value{{"name", "石灰窑契"}}},
                       {"west_granary_contract", Value{{"name", "西仓契"}}}}},
  };
}

// Builds the smallest state the shop is tested with. The day is written both to the calendar clock
// and to the plain day field, and the two must agree. There is no pawn section; tests that need
// one add it.
Value state_on(int64_t day, Value inventory = Value::object(), int64_t silver = 0) {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 2}};
  s["day"] = day;
  s["inventory"] = std::move(inventory);
  s["market"] = Value{{"silver_wen", silver}};
  s["village_attitude"] = 0;
  return s;
}

// Builds an open ticket for one unit, pledged on day 1 with a loan of 8. The item argument fills
// both the id and the display name, which is why the midnight tests pass a Chinese name as the
// item: it then reads properly in the narration.
Value ticket(const char* id, const char* item, int64_t due, int64_t penalty = 0, int64_t redeem = 10) {
  return Value{{"id", id},          {"item_id", item},
               {"item_name", item}, {"amount", 1},
               {"loan_wen", 8},     {"redeem_wen", redeem},
               {"pledged_day", 1},  {"due_day", due},
               {"status", "open"},  {"attitude_penalty", penalty}};
}

// Holds a shop built from the in-code fixtures, plus helpers that stand in for the hub: one
// settles a command, the other writes the resulting effects back into a state.
class PawnSystemTest : public ::testing::Test {
 protected:
  // Runs before each test but after sys has been constructed, as members are initialized before
  // SetUp is called. The shop above therefore cannot count on this resource root during its
  // construction.
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }
  // Settles with a fresh, empty list of rolls that is thrown away afterwards. The state is not
  // changed; a test that wants the outcome carried on must pass the effects to apply.
  Value settle(const Value& state, const Value& command) const {
    Value rolls = Value::array();
    return sys.settle(state, command, rolls);
  }
  // Applies what the hub would of the effects this module produces.
  void apply(Value& state, const Value& effects) const {
    // Amounts are deltas and an item not yet in stock counts as 0. A count that falls to 0 stays
    // in the inventory as a key with the value 0, so the shop has to treat that like having none.
    for (const auto& [id, delta] : dict_ref(effects, "inventory_change").items()) {
      state["inventory"][id] = get_int(state["inventory"], id) + as_int(delta);
    }
    state["market"]["silver_wen"] =
        get_int(state["market"], "silver_wen") + get_int(dict_ref(effects, "currency_change"), "silver_wen");
    // The pawn section goes through the module's own writer, so these tests also cover how tickets
    // and holdings are stored. Attitude, storage and narration effects are not applied here.
    if (has(effects, "pawn_change")) sys.apply_section_change(state, effects["pawn_change"]);
  }
  PawnSystem sys{fixture_config(), fixture_catalog()};
};

// Checks the two roundings with the ratios 0.42 and 1.2 that the fixture writes out for
// storage_box. A value of 25 gives 10.5, rounded to a loan of 11; 11 times 1.2 is 13.2, raised to
// 14. The redeem price starts from the rounded loan: from 10.5 it would be 12.6 and end at 13.
TEST_F(PawnSystemTest, ValuationRoundsTheLoanAndCeilsTheRedeemPrice) {
  Value config = fixture_config();
  struct Row {
    int64_t value;
    int64_t loan, redeem;
  };
  // The 250 row lands on whole numbers, 105 and 126, so rounding up must not add one more. For 0
  // and 1 the loan would round to 0 and is held at 1, which gives a redeem price of 2.
  const std::vector<Row> rows = {{100, 42, 51}, {25, 11, 14}, {250, 105, 126}, {0, 1, 2}, {1, 1, 2}};
  for (const Row& row : rows) {
    // The probe goes into pledge_items alone and not into pledge_order, so valuation must not
    // depend on the display order. A new shop is built per row to take in the changed config.
    config["pledge_items"]["probe"] = Value{{"value_wen", row.value}};
    const PawnSystem shop{config, fixture_catalog()};
    const Value v = shop.valuation("probe");
    EXPECT_EQ(v["loan_wen"], row.loan) << row.value;
    EXPECT_EQ(v["redeem_wen"], row.redeem) << row.value;
    EXPECT_EQ(v["due_days"], 5) << row.value;
  }
  EXPECT_EQ(sys.valuation("wine_jar"), Value::object());  // an empty record is no record
}

// A unit counts as free when it is in stock and not worn, promised or committed elsewhere. Preview
// and settle are checked against the same expectation, so the button and the action cannot
// disagree.
TEST_F(PawnSystemTest, OnlyFreeUnitsOfAcceptedItemsArePledgeable) {
  struct Row {
    const char* name;
    Value state;
    const char* item;
    bool pledgeable;
  };
  // The stock count includes worn gear: one bow in the inventory with one bow equipped leaves none
  // free.
  Value worn = state_on(3, Value{{"simple_bow", 1}});
  worn["squad"] = Value{{"equipment", Value{{"zu", Value{{"weapon", "simple_bow"}}}}}};
  // Both pieces of cloth belong to an accepted order, so stock is 2 and free stock is 0.
  Value promised = state_on(3, Value{{"cloth", 2}});
  promised["trade"] =
      Value{{"accepted_orders", Value::array({Value{{"id", "o"}, {"items", Value{{"cloth", 2}}}}})}};
  // The raid is still at the prepared stage, yet its committed box already counts as taken.
  Value raid = state_on(3, Value{{"storage_box", 1}});
  raid["manor"] =
      Value{{"night_raid", Value{{"stage", "prepared"}, {"committed_items", Value{{"storage_box", 1}}}}}};
  const std::vector<Row> rows = {
      {"free cloth", state_on(3, Value{{"cloth", 1}}), "cloth", true},
      {"none in stock", state_on(3), "cloth", false},
      {"no pledge record", state_on(3, Value{{"rusty_pot", 3}}), "rusty_pot", false},
      {"an empty record", state_on(3, Value{{"wine_jar", 3}}), "wine_jar", false},
      {"worn by the squad", worn, "simple_bow", false},
      {"promised to an order", promised, "cloth", false},
      {"committed to a raid", raid, "storage_box", false},
  };
  const Value pledge = Value{{"type", "pawn.pledge"}};
  for (const Row& row : rows) {
    Value command = pledge;
    command["item_id"] = row.item;
    EXPECT_EQ(get_bool(sys.preview(row.state, command), "available"), row.pledgeable) << row.name;
    const Value out = settle(row.state, command);
    EXPECT_EQ(get_bool(out["result"], "success"), row.pledgeable) << row.name;
    // A refusal must carry an empty effects object, so that applying it cannot move stock, money
    // or tickets.
    if (!row.pledgeable) {
      EXPECT_EQ(out["result"]["title"], "不可典当") << row.name;
      EXPECT_EQ(out["effects"], Value::object()) << row.name;
    }
  }
  // One free unit of two shows as one.
  worn["inventory"]["simple_bow"] = 2;
  // Two bows in stock less the one worn leaves 1. Cloth comes first in pledge_order but is not in
  // stock, so the bow is the first row.
  EXPECT_EQ(sys.build_snapshot(worn)["pledgeable_items"][0]["amount"], 1);
}

// Follows three pledges through one state. Each ticket id is made of the day and a running number,
// and the effects must be applied between pledges for that number to move on.
TEST_F(PawnSystemTest, PledgesWriteTicketsInSequence) {
  Value s = state_on(4, Value{{"cloth", 2}});
  const Value command = Value{{"type", "pawn.pledge"}, {"item_id", "cloth"}};
  const Value first = settle(s, command);
  ASSERT_TRUE(get_bool(first["result"], "success")) << first;
  EXPECT_EQ(first["result"]["title"], "当出布料");
  EXPECT_EQ(first["result"]["body"], "布料压进当铺柜后，换回42文救急钱。第14日前要赎，过期就归了别人。");
  EXPECT_EQ(first["result"]["emphasis"], Value::array({"布料", "42文"}));
  EXPECT_EQ(first["effects"]["inventory_change"], (Value{{"cloth", -1}}));
  EXPECT_EQ(first["effects"]["currency_change"], (Value{{"silver_wen", 42}}));
  // The ticket stores its own terms: a loan of 42, a redeem price of 51, and a due day of 4 + 10 =
  // 14. The attitude penalty is copied in too, and midnight reads it from the ticket.
  EXPECT_EQ(first["effects"]["pawn_change"]["tickets"][0], (Value{{"id", "pawn_4_1"},
                                                                  {"item_id", "cloth"},
                                                                  {"item_name", "布料"},
                                                                  {"amount", 1},
                                                                  {"loan_wen", 42},
                                                                  {"redeem_wen", 51},
                                                                  {"pledged_day", 4},
                                                                  {"due_day", 14},
                                                                  {"status", "open"},
                                                                  {"attitude_penalty", 2}}));
  apply(s, first["effects"]);
  EXPECT_EQ(sys.build_snapshot(s)["summary"]["title"], "当票压账");
  const Value second = settle(s, command);
  // This apply brings the cloth count to 0 while its key stays in the inventory; the overview
  // below must offer no row for it.
  apply(s, second["effects"]);
  EXPECT_EQ(s["pawn"]["tickets"][1]["id"], "pawn_4_2");
  // The last free unit is gone: no row is offered, the shop asks for nothing more.
  const Value overview = sys.build_snapshot(s);
  EXPECT_EQ(overview["pledgeable_items"], Value::array());
  EXPECT_EQ(overview["tickets"][0]["time_text"], "第14日前赎回");
  EXPECT_EQ(overview["tickets"][0]["redeem_text"], "51文赎回");
  EXPECT_EQ(overview["tickets"][0]["icon"], "cloth.png");
  // The row carries a complete command that can be dispatched as it is.
  EXPECT_EQ(overview["tickets"][0]["redeem_action"],
            (Value{{"type", "pawn.redeem"}, {"ticket_id", "pawn_4_1"}}));
  // The sequence never goes back, whatever leaves the books.
  s["inventory"]["cloth"] = 1;
  // Clearing the list shows that the number comes from a stored counter. Counting tickets, or
  // looking for the highest id, would give 1 again and reuse an id that may still stand in the
  // forfeiture history.
  s["pawn"]["tickets"] = Value::array();
  EXPECT_EQ(settle(s, command)["effects"]["pawn_change"]["tickets"][0]["id"], "pawn_4_3");
}

// Redeeming is tested at both limits: the purse holds exactly the price, and the ticket is due on
// the current day, 10.
TEST_F(PawnSystemTest, RedeemingNeedsAnOpenTicketAndTheMoney) {
  Value s = state_on(10, Value::object(), 51);
  Value t = ticket("pawn_1_1", "cloth", 10, 0, 51);
  t["item_name"] = "布料";
  s["pawn"] = Value{{"tickets", Value::array({t, ticket("pawn_1_2", "simple_bow", 12)})}};
  const Value redeem = Value{{"type", "pawn.redeem"}, {"ticket_id", "pawn_1_1"}};
  ASSERT_TRUE(get_bool(sys.preview(s, redeem), "available"));
  const Value ok = settle(s, redeem);
  ASSERT_TRUE(get_bool(ok["result"], "success")) << ok;
  EXPECT_EQ(ok["result"]["body"], "你把51文拍到柜上，布料重新回到沈家仓边。");
  EXPECT_EQ(ok["effects"]["currency_change"], (Value{{"silver_wen", -51}}));
  EXPECT_EQ(ok["effects"]["inventory_change"], (Value{{"cloth", 1}}));
  // A redeemed ticket leaves the list instead of staying with another status, and the other ticket
  // is untouched.
  ASSERT_EQ(ok["effects"]["pawn_change"]["tickets"].size(), 1u);
  EXPECT_EQ(ok["effects"]["pawn_change"]["tickets"][0]["id"], "pawn_1_2");

  struct Row {
    const char* name;
    int64_t silver;
    const char* id;
    const char* status;
    const char* title;
  };
  // Each row breaks one condition. The last two have 999 wen, so a refusal there cannot come from
  // the purse.
  const std::vector<Row> rows = {
      {"one wen short", 50, "pawn_1_1", "open", "银钱不够"},
      {"unknown ticket", 999, "pawn_9_9", "open", "当票无效"},
      {"a lapsed ticket", 999, "pawn_1_1", "forfeited", "当票无效"},
  };
  for (const Row& row : rows) {
    Value probe = s;
    probe["market"]["silver_wen"] = row.silver;
    probe["pawn"]["tickets"][0]["status"] = row.status;
    const Value command = Value{{"type", "pawn.redeem"}, {"ticket_id", row.id}};
    const Value out = settle(probe, command);
    EXPECT_EQ(out["result"]["title"], row.title) << row.name;
    EXPECT_EQ(out["effects"], Value::object()) << row.name;
    // This picks out the row that is one wen short. The ticket itself is valid, so preview and
    // overview must both reject it on money alone.
    if (row.silver == 50) {
      EXPECT_FALSE(get_bool(sys.preview(probe, command), "available"));
      EXPECT_FALSE(get_bool(sys.build_snapshot(probe)["tickets"][0], "can_redeem"));
    }
  }
  // Inspecting reads the ticket and changes nothing.
  const Value inspect = settle(s, Value{{"type", "pawn.inspect_ticket"}, {"ticket_id", "pawn_1_1"}});
  EXPECT_EQ(inspect["result"]["body"], "布料：借8文，第10日前51文赎回。");
  EXPECT_EQ(inspect["effects"], Value::object());
  // An unknown or missing ticket is refused, and the preview no longer offers
  // it: it gives the refusal the settle gives.
  for (const Value& command :
       {Value{{"type", "pawn.inspect_ticket"}, {"ticket_id", "x"}}, Value{{"type", "pawn.inspect_ticket"}}}) {
    EXPECT_EQ(settle(s, command)["result"]["title"], "没有当票") << command;
    const Value preview = sys.preview(s, command);
    EXPECT_FALSE(get_bool(preview, "available")) << command;
    // Compares the whole object, so an extra or missing key in the refusal fails as well as a
    // wrong text.
    EXPECT_EQ(preview, (Value{{"available", false},
                              {"blocked", true},
                              {"title", "没有当票"},
                              {"body", "当铺账页上没有这张票。"},
                              {"emphasis", Value::array({"当票"})}}));
  }
  EXPECT_TRUE(get_bool(sys.preview(s, Value{{"type", "pawn.inspect_ticket"}, {"ticket_id", "pawn_1_1"}}),
                       "available"));
}

// A midnight settles lapses and yields in one result. Forfeits become history entries and an
// attitude loss, holdings pay goods and money, and last_interest_day records that the day has been
// paid.
TEST_F(PawnSystemTest, MidnightForfeitsLapsedTicketsAndPaysHoldingsOnce) {
  Value s = state_on(11);
  // On day 11 the two tickets due on day 10 lapse and the one due on day 11 stays. The string
  // "junk" is not a ticket and must vanish from the list without stopping the rest.
  s["pawn"] = Value{{"tickets", Value::array({ticket("a", "布料", 10, 2), ticket("b", "简易弓", 10, 3),
                                              ticket("c", "木箱", 11), "junk"})},
                    {"assets", Value{{"well_share", 2}, {"lime_kiln", 1}}},
                    {"last_interest_day", 10}};
  const Value fx = sys.daily_effects(s, Value::object());
  EXPECT_EQ(fx["inventory_change"], (Value{{"clean_water", 6}, {"limestone", 1}}));
  EXPECT_EQ(fx["currency_change"], (Value{{"silver_wen", 18}}));
  // The penalties 2 and 3 of the lapsed tickets are added and then negated, giving -5.
  EXPECT_EQ(fx["npc_change"], (Value{{"village_attitude", -5}}));
  // Yields were paid as well, but when something lapses the narration is about the lapse.
  EXPECT_EQ(fx["narration"]["title"], "当票过期");
  EXPECT_EQ(fx["narration"]["body"], "布料被当铺没收、简易弓被当铺没收。这笔救急钱拖成了真正的代价。");
  const Value& section = fx["pawn_change"];
  EXPECT_EQ(section["last_interest_day"], 11);
  ASSERT_EQ(section["tickets"].size(), 1u);
  EXPECT_EQ(section["tickets"][0]["id"], "c");  // due today: still redeemable
  // The history entry is shorter than the ticket: amount, status, pledged day and penalty are
  // dropped, and the day of the forfeit is added.
  EXPECT_EQ(section["forfeiture_history"][0], (Value{{"id", "a"},
                                                     {"item_id", "布料"},
                                                     {"item_name", "布料"},
                                                     {"loan_wen", 8},
                                                     {"redeem_wen", 10},
                                                     {"due_day", 10},
                                                     {"resolved_day", 11}}));

  // The same day again pays nothing more.
  Value after = s;
  sys.apply_section_change(after, section);
  // Once the section is written back, last_interest_day equals the current day and the lapsed
  // tickets are gone. With nothing left to do the result is fully empty, so calling it twice for
  // one day cannot pay twice.
  EXPECT_EQ(sys.daily_effects(after, Value::object()), Value::object());

  // Yields alone bring their own narration.
  Value paid = state_on(5);
  // No last_interest_day is recorded here, and the holdings still pay.
  paid["pawn"] = Value{{"assets", Value{{"well_share", 2}, {"lime_kiln", 1}}}};
  const Value yields = sys.daily_effects(paid, Value::object());
  EXPECT_EQ(yields["narration"]["body"],
            "水井份额送来几桶净水入仓；石灰窑契回了一点灰料和散钱。契约不是现钱，却能让沈家每日少一分慌。");
  // A negative penalty sum raises the attitude at midnight.
  Value kind = state_on(11);
  // Holdings are given as empty so that no yields mix into the result. The penalty of -2 is
  // negated to +2; the month jump treats a negative sum differently.
  kind["pawn"] = Value{{"tickets", Value::array({ticket("k", "布料", 10, -2)})}, {"assets", Value::object()}};
  EXPECT_EQ(sys.daily_effects(kind, Value::object())["npc_change"], (Value{{"village_attitude", 2}}));
}

// Checks the yield table directly. The method takes holdings alone, so neither the day nor
// last_interest_day plays a part.
TEST_F(PawnSystemTest, HoldingsPayByTheYieldTable) {
  struct Row {
    const char* name;
    Value assets;
    Value expected;  // the effects without the pawn change
  };
  const Value narration_granary =
      Value{{"title", "家业账簿回流"},
            {"body", "西仓契让仓边多腾出几格。契约不是现钱，却能让沈家每日少一分慌。"},
            {"emphasis", Value::array({"家业账簿", "每日"})}};
  // The storage bonus is the full amount for the contracts held, 2 for one and 6 for three. It
  // replaces the earlier bonus; added night after night it would grow without end.
  const std::vector<Row> rows = {
      {"one granary contract", Value{{"west_granary_contract", 1}},
       Value{{"storage_change", Value{{"asset_capacity_bonus", 2}}}, {"narration", narration_granary}}},
      {"three set six, not six more", Value{{"west_granary_contract", 3}},
       Value{{"storage_change", Value{{"asset_capacity_bonus", 6}}}, {"narration", narration_granary}}},
      {"an unknown holding pays nothing", Value{{"mill_share", 4}}, Value::object()},
      {"nothing held", Value::object(), Value::object()},
  };
  for (const Row& row : rows) EXPECT_EQ(sys.one_day_yields(row.assets), row.expected) << row.name;
}

// Runs the nightly payment and the overview on the same state and compares them, so a change to
// the yields that reaches just one of the two is caught.
TEST_F(PawnSystemTest, TheOverviewPromisesWhatTheNightPays) {
  const Value holdings[] = {Value{{"well_share", 2}, {"lime_kiln", 1}}, Value{{"lime_kiln", 3}},
                            Value{{"west_granary_contract", 1}}, Value::object()};
  for (const Value& assets : holdings) {
    SCOPED_TRACE(assets.dump());
    Value s = state_on(5);
    s["pawn"] = Value{{"assets", assets}};
    const Value paid = sys.daily_effects(s, Value::object());
    const Value overview = sys.build_snapshot(s);
    const Value& promised = dict_ref(overview, "daily_yield");
    // A good that was not paid is absent from the effects and read as 0, while the overview must
    // list it with 0. The granary and the empty holdings test exactly that.
    EXPECT_EQ(promised["clean_water"], get_int(dict_ref(paid, "inventory_change"), "clean_water", 0));
    EXPECT_EQ(promised["limestone"], get_int(dict_ref(paid, "inventory_change"), "limestone", 0));
    EXPECT_EQ(promised["silver_wen"], get_int(dict_ref(paid, "currency_change"), "silver_wen", 0));
  }
}

// Skips from day 10 to day 40 in one step. Daily yields are multiplied by the number of days, and
// tickets are judged against the last day of the period.
TEST_F(PawnSystemTest, AMonthJumpTakesThirtyDaysAtOnce) {
  Value s = state_on(10);
  // Due days 39 and 12 lie before day 40 and lapse; the ticket due on day 40 itself is kept, by
  // the same rule as at a single midnight.
  s["pawn"] = Value{{"tickets", Value::array({ticket("keep", "布料", 40, 4), ticket("lapse", "简易弓", 39, 3),
                                              ticket("kind", "木箱", 12, -9)})},
                    {"assets", Value{{"well_share", 2}, {"lime_kiln", 1}, {"west_granary_contract", 1}}}};
  const Value fx = sys.aggregate_period_effects(s, 30);
  // Thirty times the daily 6 water and 1 limestone, with 30 times 18 wen below. The storage bonus
  // stays 2 because it is a level and not a daily income.
  EXPECT_EQ(fx["inventory_change"], (Value{{"clean_water", 180}, {"limestone", 30}}));
  EXPECT_EQ(fx["currency_change"], (Value{{"silver_wen", 540}}));
  EXPECT_EQ(fx["storage_change"], (Value{{"asset_capacity_bonus", 2}}));
  // The jump reports through period_summary lines instead of a narration.
  EXPECT_FALSE(fx.contains("narration"));
  EXPECT_FALSE(fx.contains("npc_change"));  // 3 - 9 < 0: a month's lapses never raise the attitude
  EXPECT_EQ(fx["period_summary"], Value::array({"家业：契产按30日回流", "当铺：2张当票月内过期"}));
  const Value& section = fx["pawn_change"];
  EXPECT_EQ(section["last_interest_day"], 40);
  ASSERT_EQ(section["tickets"].size(), 1u);
  EXPECT_EQ(section["tickets"][0]["id"], "keep");
  // The day recorded is the end of the jump, not the day after each ticket's own due day.
  EXPECT_EQ(section["forfeiture_history"][0]["resolved_day"], 40);

  // With no holdings and no tickets the jump still returns the pawn change, because the new
  // last_interest_day keeps the skipped days from being paid later. A jump of 0 days returns
  // nothing at all.
  Value bare = state_on(10);
  bare["pawn"] = Value{{"assets", Value::object()}};
  const Value quiet = sys.aggregate_period_effects(bare, 30);
  EXPECT_EQ(quiet.size(), 1u) << quiet;
  EXPECT_EQ(quiet["pawn_change"]["last_interest_day"], 40);
  EXPECT_EQ(sys.aggregate_period_effects(bare, 0), Value::object());
  EXPECT_EQ(s["pawn"]["tickets"].size(), 3u);  // nothing was written
}

// The history starts full, with h0 to h19, and two tickets lapse. "h5" is already recorded, so
// just "new" is added: 21 entries, from which h0 drops out. Writing "h5" again would have made 22
// and left h2 in front.
TEST_F(PawnSystemTest, ForfeitureHistoryKeepsTheNewestTwenty) {
  Value s = state_on(30);
  Value history = Value::array();
  for (int i = 0; i < 20; ++i) history.push_back(Value{{"id", "h" + std::to_string(i)}});
  // The interest day is already today, 30, so no yields are due and the call deals with the lapses
  // alone.
  s["pawn"] = Value{{"tickets", Value::array({ticket("h5", "布料", 20), ticket("new", "布料", 20)})},
                    {"forfeiture_history", history},
                    {"last_interest_day", 30}};
  const Value kept = sys.daily_effects(s, Value::object())["pawn_change"]["forfeiture_history"];
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept[0]["id"], "h1");  // the oldest left; "h5" was not written twice
  EXPECT_EQ(kept[19]["id"], "new");
}

// Covers how holdings change through deltas, then how a section from a save is completed and
// repaired on load.
TEST_F(PawnSystemTest, HoldingDeltasAndTheLegacyLoadStep) {
  Value s = state_on(3);
  s["pawn"] = Value{{"assets", Value{{"lime_kiln", 1}}}};
  // The kiln goes from 1 to 0 and its key is removed. mill_share is accepted although the config
  // has no record of it, so the overview has to show it with default texts.
  sys.apply_section_change(s, Value{{"asset_delta", Value{{"lime_kiln", -1}, {"mill_share", 2}}}});
  EXPECT_EQ(s["pawn"]["assets"], (Value{{"mill_share", 2}}));
  const Value rows = sys.build_snapshot(s)["assets"];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["name"], "未命名典当物");
  EXPECT_EQ(rows[0]["effect_text"], "每日有一笔微薄回流。");
  // One change can mix both kinds of field: asset_delta is added to what is held, while ticket_seq
  // replaces the stored number.
  sys.apply_section_change(s, Value{{"asset_delta", Value{{"well_share", 1}}}, {"ticket_seq", 7}});
  EXPECT_EQ(s["pawn"]["ticket_seq"], 7);
  EXPECT_EQ(sys.build_snapshot(s)["assets"][1]["name"], "井份");

  // A save that never recorded its provenance loses the old starting well share once.
  const Value legacy = Value{{"assets", Value{{"well_share", 1}, {"lime_kiln", 1}}}};
  // The second argument decides whether the old share is taken away. The step also writes the
  // provenance version, which marks the section as handled.
  const Value loaded = sys.ensure_state_defaults(legacy, true);
  EXPECT_EQ(loaded["assets"], (Value{{"lime_kiln", 1}}));
  EXPECT_EQ(loaded["asset_provenance_version"], 1);
  // A share gained after that step survives the next load, because the version is already
  // recorded. Without the mark, each load would take it away again.
  Value regained = loaded;
  regained["assets"]["well_share"] = 1;
  EXPECT_EQ(sys.ensure_state_defaults(regained, true)["assets"]["well_share"], 1);
  // The same legacy section keeps its share when an empty object is passed instead of true.
  EXPECT_EQ(sys.ensure_state_defaults(legacy, Value::object())["assets"]["well_share"], 1);
  // Broken parts are repaired, a non-dictionary starts over.
  const Value repaired = sys.ensure_state_defaults(Value{{"tickets", "x"}, {"assets", 3}}, false);
  EXPECT_EQ(repaired["tickets"], Value::array());
  EXPECT_EQ(repaired["assets"], (Value{{"well_share", 1}}));
  EXPECT_EQ(sys.ensure_state_defaults(Value::array(), false), sys.initial_state());
  // An empty one fills in the fresh section's own order, so a save writes the same keys.
  EXPECT_EQ(sys.ensure_state_defaults(Value::object(), false).dump(), sys.initial_state().dump());
}

// --- Through a real hub ------------------------------------------------------------

TEST_F(PawnSystemTest, AHubPledgesRedeemsAndForfeitsAcrossMidnight) {
  // Declared first because the fake module keeps a pointer to it; locals are destroyed in reverse
  // order, so the log outlives the hub that owns the module.
  test::CallLog log;
  auto clock = std::make_unique<test::FakeModule>("clock", &log, std::vector<std::string>{"test.wait"});
  // Answers the wait command with a time change of the requested number of shichen, 1 if none is
  // given.
  clock->settle_fn = [](const Value&, const Value& command) {
    return Value{{"effects", Value{{"time_change", Value{{"shichen", get_int(command, "shichen", 1)}}}}},
                 {"result", Value{{"success", true}, {"title", "等"}}}};
  };
  Value catalog = load("item_catalog_chapter1.json");
  auto shop = std::make_unique<PawnSystem>(load("pawn_chapter1.json"), catalog);
  Value state = GameDataCenter::new_chapter1()->state();
  state["calendar_clock"] = Value{{"absolute_day", 3}, {"shichen", 4}};
  state["day"] = 3;
  state["inventory"]["cloth"] = 2;
  state["market"]["silver_wen"] = 0;
  // Must come before shop is moved into the modules below, since the pointer is null after that.
  state["pawn"] = shop->initial_state();
  GameModules modules;
  modules.pawn = std::move(shop);
  // The fake clock sits in the tea slot; its command is "test.wait", whatever slot holds it.
  modules.tea = std::move(clock);
  GameDataCenter hub(std::move(modules), std::move(state));

  const Value first = hub.dispatch(Value{{"type", "pawn.pledge"}, {"item_id", "cloth"}});
  ASSERT_TRUE(get_bool(first, "success")) << first;
  EXPECT_EQ(first["title"], "当出布料");
  const int64_t loan = get_int(hub.state()["market"], "silver_wen");
  EXPECT_GT(loan, 0);
  EXPECT_EQ(get_int(hub.state()["inventory"], "cloth"), 1);
  EXPECT_EQ(hub.snapshot()->at("pawn_overview")["tickets"][0]["id"], "pawn_3_1");
  // Pledges the last cloth, so the third attempt right after it has no free unit and is refused.
  ASSERT_TRUE(get_bool(hub.dispatch(Value{{"type", "pawn.pledge"}, {"item_id", "cloth"}}), "success"));
  EXPECT_EQ(hub.dispatch(Value{{"type", "pawn.pledge"}, {"item_id", "cloth"}})["title"], "不可典当");

  // One wen short of the redeem price: refused, nothing changes.
  const int64_t price = get_int(hub.state()["pawn"]["tickets"][0], "redeem_wen");
  const int64_t purse = get_int(hub.state()["market"], "silver_wen");
  // Effects are deltas, so the amount is worked out from the current purse to land exactly on
  // price - 1.
  hub.apply_effects(Value{{"currency_change", Value{{"silver_wen", price - 1 - purse}}}});
  const Value poor = hub.dispatch(Value{{"type", "pawn.redeem"}, {"ticket_id", "pawn_3_1"}});
  EXPECT_EQ(poor["title"], "银钱不够");
  EXPECT_EQ(hub.state()["pawn"]["tickets"].size(), 2u);
  hub.apply_effects(Value{{"currency_change", Value{{"silver_wen", 1000}}}});
  ASSERT_TRUE(get_bool(hub.dispatch(Value{{"type", "pawn.redeem"}, {"ticket_id", "pawn_3_1"}}), "success"));
  EXPECT_EQ(get_int(hub.state()["inventory"], "cloth"), 1);

  // The second ticket lapses on the first midnight after its due day.
  const int64_t due = get_int(hub.state()["pawn"]["tickets"][0], "due_day");
  // Days from day 3 to the day after the due day. With a due day of 13 this would be 11.
  const int64_t days = due + 1 - 3;
  // A day has 12 shichen, so this wait ends on the due day at the same hour, and the ticket must
  // still be there. One more day crosses the midnight that forfeits it.
  ASSERT_TRUE(get_bool(hub.dispatch(Value{{"type", "test.wait"}, {"shichen", 12 * (days - 1)}}), "success"));
  EXPECT_EQ(hub.state()["pawn"]["tickets"].size(), 1u);
  ASSERT_TRUE(get_bool(hub.dispatch(Value{{"type", "test.wait"}, {"shichen", 12}}), "success"));
  EXPECT_EQ(hub.state()["pawn"]["tickets"], Value::array());
  EXPECT_EQ(hub.state()["pawn"]["forfeiture_history"][0]["resolved_day"], due + 1);
  EXPECT_EQ(hub.dispatch(Value{{"type", "pawn.redeem"}, {"ticket_id", "pawn_3_2"}})["title"], "当票无效");
  // The redeemed cloth is still in stock and the forfeited one has not come back.
  EXPECT_EQ(get_int(hub.state()["inventory"], "cloth"), 1);
}

// The packaged shop: accepted items are in the catalog, texts are Chinese, and
// the three paying holdings are named.
TEST_F(PawnSystemTest, PackagedShopIsFitForPlay) {
  const Value config = load("pawn_chapter1.json");
  Value catalog = load("item_catalog_chapter1.json");
  const PawnSystem shop{config, catalog};
  Value inventory = Value::object();
  // One unit of each accepted item is put in stock with nothing worn or promised, so the overview
  // must offer as many rows as the order lists. An id with a missing or empty record would leave
  // the count short.
  for (const Value& id : array_ref(config, "pledge_order")) inventory[as_string(id)] = 1;
  const Value overview = shop.build_snapshot(state_on(2, inventory));
  EXPECT_EQ(overview["pledgeable_items"].size(), array_ref(config, "pledge_order").size());
  for (const Value& row : overview["pledgeable_items"]) {
    EXPECT_TRUE(PlayerFacingNames::contains_chinese(get_string(row, "name"))) << row;
    EXPECT_TRUE(PlayerFacingNames::contains_chinese(get_string(row, "story"))) << row;
    // A loan of 1 is the floor given to a worthless item, so anything above it shows that a real
    // value was set.
    EXPECT_GT(get_int(row, "loan_wen"), 1) << row;
  }
  for (const char* id : {"well_share", "lime_kiln", "west_granary_contract"}) {
    const Value& record = dict_ref(dict_ref(config, "assets"), id);
    EXPECT_TRUE(PlayerFacingNames::contains_chinese(get_string(record, "name"))) << id;
    EXPECT_TRUE(PlayerFacingNames::contains_chinese(get_string(record, "effect_text"))) << id;
  }
}

}  // namespace
}  // namespace tv
