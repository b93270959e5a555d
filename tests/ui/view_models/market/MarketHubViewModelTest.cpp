// The market page views: the keys every page keeps on an empty snapshot, the
// views of a real new game and of one that holds a contract, an accepted
// order and a pawn ticket, and the rules behind cards, actions and focus.

#include "ui/view_models/market/MarketHubViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewModelGames.h"
#include "ui/view_models/market/FirstTradeGame.h"

namespace tv {
namespace {

// Lists the keys in the view's own order. The expected lists below are not sorted, so comparing
// them checks the order of the keys as well as their names.
std::vector<std::string> keys_of(const Value& view) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : view.items()) keys.push_back(k);
  return keys;
}

/// A real day-1 game after a long millet contract, an accepted order and a pledge.
const Value& trading_snapshot() {
  // Built on first use and shared by later callers. The checks inside are EXPECT, because a gtest
  // ASSERT returns without a value and cannot stand in a lambda that returns one.
  static const Value snapshot = [] {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    auto hub = GameDataCenter::new_chapter1();
    EXPECT_TRUE(get_bool(
        hub->dispatch(Value{
            {"type", "market.open_ticket"}, {"direction", "buy"}, {"commodity", "millet"}, {"amount", 2}}),
        "success"));
    EXPECT_TRUE(get_bool(
        hub->dispatch(Value{{"type", "trade.accept_order"}, {"order_id", "firewood_order_d1"}}), "success"));
    EXPECT_TRUE(get_bool(hub->dispatch(Value{{"type", "pawn.pledge"}, {"item_id", "cloth"}}), "success"));
    // A full copy, since the hub that owns the snapshot is destroyed when the lambda ends.
    return Value(*hub->snapshot());
  }();
  return snapshot;
}

TEST(MarketHubViewModelTest, AnEmptySnapshotKeepsEveryPagesKeys) {
  const std::vector<std::string> common{"page_id", "title", "hero", "status", "focus_id"};
  struct Row {
    const char* page;
    const char* title;
    std::vector<std::string> own;
  };
  // The keys each page adds to the common five. The last row is a page that does not exist: it
  // gets the town's title and the common keys alone.
  const std::vector<Row> rows{
      {"overview", "临安县集市", {"entries", "focus_route"}},
      {"grain_market",
       "米行粮栈",
       {"grains", "chart", "contracts", "closed_history", "closed_ticket_total", "buy_actions",
        "sell_actions", "mainline_actions", "news", "panic", "forecast", "feature_actions"}},
      {"general_store", "集市·百货铺", {"categories", "purchases", "sales", "summary", "mainline_actions"}},
      {"trade_orders",
       "牙行订单",
       {"tabs", "available_orders", "accepted_orders", "order_history", "accepted_count",
        "max_accepted_orders", "mainline_actions"}},
      {"pawn_shop", "恒通当铺", {"tabs", "pledgeable_items", "tickets", "summary"}},
      {"somewhere", "临安县集市", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    const Value view = MarketHubViewModel::build(Value::object(), row.page);
    // The common keys come first and the page's own follow, which is the order the view must build
    // them in.
    std::vector<std::string> expected = common;
    expected.insert(expected.end(), row.own.begin(), row.own.end());
    EXPECT_EQ(keys_of(view), expected);
    EXPECT_EQ(view["title"], row.title);
    const Value& status = view["status"];
    ASSERT_EQ(status.size(), 4u);
    EXPECT_EQ(status[0]["label"], "0文");
    EXPECT_EQ(status[0]["icon"], PlayerFacingNames::currency_icon_for_wen(0));
    // Chip 0 is the money, checked above with its unit and icon. The other three are food, water
    // and wood, and show a plain "0" instead of a blank.
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(status[i]["label"], "0");
  }
  const Value overview = MarketHubViewModel::build(Value::object(), "overview");
  for (const Value& e : overview["entries"]) EXPECT_EQ(e["badge"], 0);
  const Value grain = MarketHubViewModel::build(Value::object(), "grain_market");
  EXPECT_TRUE(grain["grains"].empty());
  EXPECT_TRUE(grain["buy_actions"].empty());
  // The third feature card is still present on an empty snapshot, but disabled and labelled as
  // locked.
  EXPECT_FALSE(get_bool(grain["feature_actions"][2], "enabled"));
  EXPECT_EQ(grain["feature_actions"][2]["subtitle"], "未解锁");
  // Without a trade overview the limit on accepted orders falls back to 2, so the page never shows
  // a limit of nothing.
  EXPECT_EQ(MarketHubViewModel::build(Value::object(), "trade_orders")["max_accepted_orders"], 2);
  const Value pawn = MarketHubViewModel::build(Value::object(), "pawn_shop");
  for (const Value& t : pawn["tabs"]) EXPECT_EQ(t["count"], 0);
}

TEST(MarketHubViewModelTest, StatusChipsReadMoneyFoodWaterAndWood) {
  struct Row {
    const char* name;
    Value snapshot;
    std::vector<std::string> labels;
  };
  // In the first row 1200 wen reads 1银200文 and the water chip adds both kinds, 3 dirty + 4 clean =
  // 7. In the second a wood_bundle of -2 wins over 9 firewood: the key's presence decides, not its
  // amount.
  const std::vector<Row> rows{
      {"money and stocks",
       Value{{"market", {{"silver_wen", 1200}}},
             {"food_overview", {{"total_food_jin", 14}}},
             {"inventory", {{"dirty_water", 3}, {"clean_water", 4}, {"firewood", 9}}}},
       {"1银200文", "14", "7", "9"}},
      {"negative food reads 0, negative wood keeps its sign",
       Value{{"food_overview", {{"total_food_jin", -5}}},
             {"inventory", {{"wood_bundle", -2}, {"firewood", 9}}}},
       {"0文", "0", "0", "-2"}},
      {"wood falls back to plain wood", Value{{"inventory", {{"wood", 6}}}}, {"0文", "0", "0", "6"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value status = MarketHubViewModel::build(row.snapshot, "overview")["status"];
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(status[i]["label"], row.labels[i]);
  }
}

TEST(MarketHubViewModelTest, ARealNewGameFillsEveryPage) {
  // The shared new-game snapshot; the expected values are partly read back from it, so those
  // checks follow the game's data.
  const Value& snapshot = games::new_game().full;
  const Value overview = MarketHubViewModel::build(snapshot, "overview");
  ASSERT_EQ(overview["entries"].size(), 4u);
  EXPECT_EQ(overview["entries"][2]["route"], "trade_orders");
  // The badge is the number of orders on the day's board, not the number the player has accepted.
  EXPECT_EQ(overview["entries"][2]["badge"], snapshot["trade_overview"]["daily_orders"].size());

  const Value grain = MarketHubViewModel::build(snapshot, "grain_market");
  ASSERT_EQ(grain["grains"].size(), 3u);
  EXPECT_EQ(grain["grains"][0]["name"], "粟米");
  EXPECT_EQ(grain["grains"][0]["art"], "items/millet.png");
  EXPECT_EQ(grain["grains"][1]["art"], "items/wheat.png") << "the military ration shares the wheat picture";
  ASSERT_EQ(grain["buy_actions"].size(), 3u);
  // The contract price is the wheat index per 石, a different figure from the spot price per 斤 that
  // the store shows below.
  const int64_t wheat = get_int(snapshot["market_overview"]["chart"], "current_wheat");
  EXPECT_EQ(grain["buy_actions"][0]["cost"], PlayerFacingNames::format_money_wen(wheat) + " / 石");
  EXPECT_EQ(grain["buy_actions"][0]["command"]["amount"], 10) << "the read model's ticket size";
  // A new game holds no contract, so there is nothing to sell; the card remains and gives its
  // reason.
  EXPECT_FALSE(get_bool(grain["sell_actions"][0], "enabled"));
  EXPECT_EQ(grain["sell_actions"][2]["disabled_reason"], "尚无红薯粮契");
  EXPECT_EQ(grain["forecast"]["wheat_forecast"].size(), 3u);

  const Value store = MarketHubViewModel::build(snapshot, "general_store");
  ASSERT_GE(store["purchases"].size(), 3u);
  // A literal price, unlike the wheat cost above: a change to the starting price of the first spot
  // grain must be carried over here.
  EXPECT_EQ(store["purchases"][0]["price_text"], "现货买入 41文/斤");
  EXPECT_EQ(store["purchases"][0]["category"], "food");
  ASSERT_FALSE(store["sales"].empty());
  // Goods the player can sell get the category "sell", whatever kind of good they are, which keeps
  // them apart from the purchases.
  EXPECT_EQ(store["sales"][0]["category"], "sell");
  EXPECT_EQ(store["sales"][0]["stock_text"],
            snapshot["trade_overview"]["marketable_goods"][0]["amount_text"]);

  const Value pawn = MarketHubViewModel::build(snapshot, "pawn_shop");
  ASSERT_FALSE(pawn["pledgeable_items"].empty());
  const Value& first = pawn["pledgeable_items"][0];
  // The texts are rebuilt from the row's own numbers, so label and amount cannot drift apart
  // unnoticed.
  EXPECT_EQ(first["loan_text"], "估价 " + PlayerFacingNames::format_money_wen(get_int(first, "loan_wen")));
  EXPECT_EQ(first["redeem_text"], PlayerFacingNames::format_money_wen(get_int(first, "redeem_wen")) + "赎回");

  // Gathers the texts of the five pages to look for internal ids that slipped into wording meant
  // for the player.
  std::vector<std::string> texts;
  for (const char* page : {"overview", "grain_market", "general_store", "trade_orders", "pawn_shop"})
    games::collect_texts(MarketHubViewModel::build(snapshot, page), texts);
  for (const std::string& t : texts) {
    // Strings without Chinese, such as command types and picture paths, hold ids by design, so the
    // rule covers just the strings that contain Chinese.
    if (PlayerFacingNames::contains_chinese(t)) {
      EXPECT_FALSE(games::holds_id(t)) << t;
    }
  }
}

TEST(MarketHubViewModelTest, ATradingGameShowsItsContractOrderAndTicket) {
  const Value& snapshot = trading_snapshot();
  const Value grain = MarketHubViewModel::build(snapshot, "grain_market");
  ASSERT_EQ(grain["contracts"].size(), 1u);
  // The ticket id is assigned by the game, so it is read from the contract and then expected in
  // the sell command.
  const std::string ticket = get_string(grain["contracts"][0], "id");
  EXPECT_TRUE(get_bool(grain["sell_actions"][0], "enabled"));
  EXPECT_EQ(grain["sell_actions"][0]["command"]["ticket_id"], ticket);
  EXPECT_FALSE(get_bool(grain["sell_actions"][1], "enabled")) << "no military ration contract";
  // The first feature card's badge counts open contracts, here the single millet one.
  EXPECT_EQ(grain["feature_actions"][0]["badge"], 1);

  const Value orders = MarketHubViewModel::build(snapshot, "trade_orders");
  // Tab 1 counts the accepted orders, and the separate accepted_count must agree with it.
  EXPECT_EQ(orders["tabs"][1]["count"], 1);
  EXPECT_EQ(orders["accepted_count"], 1);
  EXPECT_EQ(orders["accepted_orders"][0]["state"], "accepted");
  EXPECT_EQ(orders["accepted_orders"][0]["art"], "items/store_wood_bundle.png");

  const Value pawn = MarketHubViewModel::build(snapshot, "pawn_shop");
  ASSERT_EQ(pawn["tickets"].size(), 1u);
  EXPECT_EQ(pawn["tickets"][0]["disabled_reason"], "");
  // The one pledge shows in both the second and the third tab, as each of them counts the same
  // ticket.
  EXPECT_EQ(pawn["tabs"][1]["count"], 1);
  EXPECT_EQ(pawn["tabs"][2]["count"], 1);

  struct Focus {
    std::string id;
    const char* page;
  };
  // A focus may be a page's alias, a Chinese label, a section, a good, an order or a ticket. An
  // empty or unknown id leads to no page, which is an empty string and not a default page.
  const std::vector<Focus> focus{
      {"", ""},
      {"market", "grain_market"},
      {"粮契", "grain_market"},
      {"spot_goods", "general_store"},
      {"accepted_orders", "trade_orders"},
      {"redeem_tickets", "pawn_shop"},
      {"sweet_potato", "grain_market"},  // a spot grain and a sale good: the grain wins
      {"firewood_order_d1", "trade_orders"},
      {get_string(pawn["tickets"][0], "id"), "pawn_shop"},
      {"moldy_rope", "general_store"},
      {"nothing_here", ""},
  };
  for (const Focus& f : focus) EXPECT_EQ(MarketHubViewModel::route_for_focus(snapshot, f.id), f.page) << f.id;
}

// Builds a market snapshot around a chart and its spot grains, with 50 wen in the purse; the
// contract test below relies on that sum. The keys of `extra` are written last and replace any of
// the same name.
Value chart_snapshot(Value chart, Value grains, Value extra = Value::object()) {
  Value snapshot{{"market_overview", {{"chart", std::move(chart)}, {"spot_grains", std::move(grains)}}},
                 {"market", {{"silver_wen", 50}}}};
  for (const auto& [k, v] : extra.items()) snapshot["market_overview"][k] = v;
  return snapshot;
}

TEST(MarketHubViewModelTest, GrainTrendsFollowTheirSeries) {
  struct Row {
    const char* name;
    Value wheat;
    Value potato;
    const char* grain;
    const char* trend;
    const char* kind;
  };
  // The trend is the last point minus the one before it: 40 to 1240 is a rise of 1200 wen, written
  // 1两银子200文. A single point has nothing to compare with and reads flat. Millet and the ration use
  // the wheat series, the sweet potato its own.
  const std::vector<Row> rows{
      {"one point", Value::array({40}), Value::array(), "millet_grain", "持平", "flat"},
      {"equal last two", Value::array({30, 40, 40}), Value::array(), "millet_grain", "持平", "flat"},
      {"a rise", Value::array({40, 1240}), Value::array(), "millet_grain", "涨1两银子200文", "up"},
      {"a fall", Value::array({40, 37}), Value::array(), "millet_grain", "跌3文", "down"},
      {"the ration follows wheat", Value::array({40, 37}), Value::array({5, 9}), "military_ration", "跌3文",
       "down"},
      {"potato has its own", Value::array({40, 37}), Value::array({5, 9}), "sweet_potato", "涨4文", "up"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value snapshot = chart_snapshot(Value{{"wheat_points", row.wheat}, {"potato_points", row.potato}},
                                          Value::array({Value{{"id", row.grain}}}));
    const Value card = MarketHubViewModel::build(snapshot, "grain_market")["grains"][0];
    EXPECT_EQ(card["trend"], row.trend);
    EXPECT_EQ(card["trend_kind"], row.kind);
    // The card buys one unit of the grain it shows, even where its trend is borrowed from the
    // wheat.
    EXPECT_EQ(card["command"],
              (Value{{"type", "market.buy_spot_grain"}, {"item_id", row.grain}, {"amount", 1}}));
  }
}

// The card's trend is read under its spot price: it tells that price's change, not the index's.
TEST(MarketHubViewModelTest, AGrainTrendIsToldInTheSpotPriceItStandsUnder) {
  struct Row {
    const char* name;
    Value wheat;
    int64_t unit_price;
    const char* trend;
    const char* kind;
  };
  // The index change is scaled to the spot price. For 66 to 140 at 76 wen, the earlier price was
  // 76 × 66 / 140, about 36, so the rise is 40. For 82 to 83 at 41 wen the change is under half a
  // wen and reads flat. An index of 0 cannot be divided by, so the last row keeps the raw fall of
  // 40.
  const std::vector<Row> rows{
      {"36 to 76 a spot jin", Value::array({30, 66, 140}), 76, "涨40文", "up"},
      {"a fall halves the price", Value::array({114, 57}), 31, "跌31文", "down"},
      {"an index move too small for the spot price", Value::array({82, 83}), 41, "持平", "flat"},
      {"an index at nothing keeps its own change", Value::array({40, 0}), 8, "跌40文", "down"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Value snapshot =
        chart_snapshot(Value{{"wheat_points", row.wheat}},
                       Value::array({Value{{"id", "millet_grain"}, {"unit_price", row.unit_price}}}));
    const Value card = MarketHubViewModel::build(snapshot, "grain_market")["grains"][0];
    EXPECT_EQ(card["trend"], row.trend);
    EXPECT_EQ(card["trend_kind"], row.kind);
  }
}

TEST(MarketHubViewModelTest, ContractActionsPickTheirTicketAndSize) {
  // Four grains but three contract cards: the row with the plain id "millet" is left out, and the
  // cards stand in the order millet, ration, potato.
  const Value grains = Value::array({Value{{"id", "millet_grain"}}, Value{{"id", "military_ration"}},
                                     Value{{"id", "millet"}}, Value{{"id", "sweet_potato"}}});
  // The short ticket says "potato" and the long one "sweet_potato", yet both belong to the potato
  // card. The third names no commodity and counts as millet.
  const Value contracts =
      Value::array({Value{{"id", "t_short"}, {"type", "short"}, {"commodity", "potato"}},
                    Value{{"id", "t_long"}, {"type", "buy"}, {"commodity", "sweet_potato"}},
                    Value{{"id", "t_plain"}, {"type", "buy"}}});
  // The string is skipped and the short card is ignored, so its 9 reaches no buy action.
  // "army_ration" sizes the ration card, and with no max_amount its 4 serves as the maximum too.
  // The last card names no commodity, so it sizes millet: its amount 0 is raised to 1 and its
  // maximum 7 is kept.
  const Value actions = Value::array(
      {"not a card",
       Value{{"command", {{"type", "market.open_ticket"}, {"direction", "short"}, {"amount", 9}}}},
       Value{{"command",
              {{"type", "market.open_ticket"},
               {"direction", "buy"},
               {"commodity", "army_ration"},
               {"amount", 4}}}},
       Value{{"command",
              {{"type", "market.open_ticket"}, {"direction", "buy"}, {"amount", 0}, {"max_amount", 7}}}}});
  const Value view =
      MarketHubViewModel::build(chart_snapshot(Value{{"current_wheat", 60}, {"current_potato", 8}}, grains,
                                               Value{{"contracts", contracts}, {"actions", actions}}),
                                "grain_market");
  const Value& buys = view["buy_actions"];
  const Value& sells = view["sell_actions"];
  ASSERT_EQ(buys.size(), 3u) << "the plain millet row carries no contract";
  EXPECT_EQ(buys[0]["disabled_reason"], "银钱不足") << "60文 a 石 against 50文 held";
  EXPECT_EQ(buys[0]["command"]["amount"], 1);
  EXPECT_EQ(buys[0]["command"]["max_amount"], 7);
  EXPECT_TRUE(get_bool(buys[1], "enabled")) << "without a military index the cost is 1文";
  EXPECT_EQ(buys[1]["cost"], "1文 / 石");
  EXPECT_EQ(buys[1]["command"]["amount"], 4);
  EXPECT_EQ(buys[1]["command"]["max_amount"], 4);
  EXPECT_EQ(buys[2]["command"]["max_amount"], 1) << "no buy card for the potato";
  EXPECT_EQ(sells[0]["command"]["ticket_id"], "t_plain");
  EXPECT_EQ(sells[2]["command"]["ticket_id"], "t_short") << "the first of its commodity, short or long";
  // With no ration contract the ticket id is an empty string; the command keeps the key.
  EXPECT_EQ(sells[1]["command"]["ticket_id"], "");
  // A sale has no price to pay up front, so the key is left out altogether.
  EXPECT_FALSE(sells[1].contains("cost"));
}

TEST(MarketHubViewModelTest, StoreRowsTakeTheirCategoryAndReason) {
  struct Cat {
    const char* id;
    const char* name;
    const char* category;
  };
  // Either the id or the name can decide, which is why some rows pass "x" as the id. "salt_rice"
  // matches two words, and food wins.
  for (const Cat& c : std::vector<Cat>{{"rice_sack", "", "food"},
                                       {"x", "白面", "food"},
                                       {"salt_rice", "", "food"},
                                       {"lamp_oil", "", "daily"},
                                       {"x", "粗布", "daily"},
                                       {"limestone", "石灰", "material"}})
    EXPECT_EQ(MarketHubViewModel::store_category_for(c.id, c.name), c.category) << c.id << c.name;

  // The limestone row has neither "available" nor a reason, so it counts as something the player
  // cannot buy now. The iron row is sold out but brings an empty reason of its own, and that is
  // kept.
  Value stock = Value::array({Value{{"item_id", "limestone"}, {"quantity", 3}, {"unit_price", 20}},
                              Value{{"item_id", "cloth"}, {"sold_out", true}},
                              Value{{"item_id", "iron"}, {"sold_out", true}, {"disabled_reason", ""}},
                              Value{{"item_id", "salt"}, {"category", "food"}}});
  // Two unavailable grains with different causes: seller_remaining 0 means the seller has run out,
  // while the one with a purchase_max of 3 is put down to a lack of money.
  Value spot = Value::array({Value{{"id", "millet_grain"}, {"available", false}, {"seller_remaining", 0}},
                             Value{{"id", "sweet_potato"}, {"available", false}, {"purchase_max", 3}},
                             Value{{"id", "military_ration"}, {"available", true}}});
  const Value view = MarketHubViewModel::build(
      Value{{"market_overview", {{"material_stock", stock}, {"spot_grains", spot}}}}, "general_store");
  const Value& p = view["purchases"];
  // The three spot grains come first and the four materials after them, so indexes 0 to 2 are
  // grains and 3 to 6 follow the order of `stock`.
  ASSERT_EQ(p.size(), 7u);
  EXPECT_EQ(p[0]["disabled_reason"], "今日余粮不足");
  EXPECT_EQ(p[1]["disabled_reason"], "银钱不足");
  EXPECT_EQ(p[2]["disabled_reason"], "");
  EXPECT_EQ(p[3]["id"], "limestone");
  EXPECT_EQ(p[3]["price_text"], "仓中收购 20文/份");
  EXPECT_EQ(p[3]["stock_text"], "尚余3份");
  EXPECT_EQ(p[3]["disabled_reason"], "银钱不足");
  EXPECT_EQ(p[4]["disabled_reason"], "今日售罄");
  EXPECT_EQ(p[4]["category"], "daily");
  EXPECT_EQ(p[5]["disabled_reason"], "") << "a row's own empty reason stands";
  EXPECT_EQ(p[6]["category"], "food") << "a row's own category stands";
}

TEST(MarketHubViewModelTest, OrderArtAndTheHistoryBadge) {
  // Order "a" has no goods and an empty icon, so it falls back to the grain bag; order "b" takes
  // the picture of its first good, the egg. The 7 in the history is not a row: it is left out of
  // the list but still counted in the tab.
  const Value trade{
      {"daily_orders", Value::array({Value{{"id", "a"}, {"items", Value::object()}, {"icon", ""}},
                                     Value{{"id", "b"}, {"items", {{"egg", 2}, {"salt", 1}}}}})},
      {"order_history", Value::array({Value{{"id", "h"}, {"item_id", "tomato"}}, 7})}};
  const Value view = MarketHubViewModel::build(Value{{"trade_overview", trade}}, "trade_orders");
  EXPECT_EQ(view["available_orders"][0]["art"], MarketHubViewModel::GRAIN_BAG_ICON);
  EXPECT_EQ(view["available_orders"][1]["art"], "items/market_egg.png");
  EXPECT_EQ(view["order_history"].size(), 1u);
  EXPECT_EQ(view["order_history"][0]["art"], "items/market_tomato.png");
  EXPECT_EQ(view["tabs"][2]["count"], 2) << "the counts are the read model's list lengths";

  // A row's own icon counts only when it is a packaged file.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  EXPECT_EQ(MarketHubViewModel::item_art("odd_thing", "ui/gameplay/data/balance_chapter1.json"),
            "ui/gameplay/data/balance_chapter1.json");
  EXPECT_EQ(MarketHubViewModel::item_art("odd_thing", "res://ui/gameplay/data/balance_chapter1.json"),
            "ui/gameplay/data/balance_chapter1.json");
  // An absolute path, a path that climbs out with "..", and a file that does not exist are each
  // refused in favour of the grain bag.
  for (const char* outside :
       {"/etc/passwd", "../res/ui/gameplay/data/balance_chapter1.json", "assets/none.png"})
    EXPECT_EQ(MarketHubViewModel::item_art("odd_thing", outside), MarketHubViewModel::GRAIN_BAG_ICON)
        << outside;

  // Three closed and five already seen would make -2 new ones; the badge stops at 0.
  const Value grain = MarketHubViewModel::build(
      Value{{"market_overview", {{"closed_ticket_total", 3}, {"history_seen_total", 5}}}}, "grain_market");
  EXPECT_EQ(grain["feature_actions"][1]["badge"], 0);
  EXPECT_FALSE(grain["feature_actions"][1].contains("enabled"));
}

/// The first card of a page's objective actions, as "type:id".
std::string objective_command(GameDataCenter& hub, const char* page) {
  const Value view = MarketHubViewModel::build(*hub.snapshot(), page);
  const Value& cards = array_ref(view, "mainline_actions");
  // An empty answer means the page has no objective card, which the tests below use to show that a
  // beat's work is done.
  if (cards.empty()) return "";
  const Value& command = dict_ref(cards[0], "command");
  // Order commands are told apart by their order id, and the rest by their item.
  const char* key = has(command, "order_id") ? "order_id" : "item_id";
  return get_string(command, "type") + ":" + get_string(command, key);
}

// A call that sends the player to buy something (the stove's fuel) is the
// store's objective action while the item is on sale, and nothing once it is not.
TEST(MarketHubViewModelTest, ACallToBuyIsTheStoresObjectiveWhileTheItemIsOnSale) {
  const Value call =
      Value{{"cta",
             {{"target_route", "general_store"},
              {"focus_id", "fuel"},
              {"command", {{"type", "market.buy_material"}, {"item_id", "fuel"}, {"amount", 1}}}}}};
  // The same row and the same call are used twice, so the "available" flag alone decides whether
  // the objective card appears.
  for (const bool on_sale : {true, false}) {
    const Value row{{"item_id", "fuel"},
                    {"name", "柴炭燃料"},
                    {"quantity", 4},
                    {"unit_price", 6},
                    {"available", on_sale},
                    {"command", {{"type", "market.buy_material"}, {"item_id", "fuel"}, {"amount", 1}}}};
    const Value view = MarketHubViewModel::build(
        Value{{"market_overview", {{"material_stock", Value::array({row})}}}, {"active_objective", call}},
        "general_store");
    const Value& cards = array_ref(view, "mainline_actions");
    if (!on_sale) {
      EXPECT_TRUE(cards.empty());
      continue;
    }
    ASSERT_EQ(cards.size(), 1u);
    // The title is built from the row's name and the command is the row's own, so the card does
    // what the shelf row does.
    EXPECT_EQ(get_string(cards[0], "title"), "买柴炭燃料");
    EXPECT_EQ(cards[0]["command"], row["command"]);
  }
}

TEST(MarketHubViewModelTest, TheFirstSaleAndTheFirstOrderAreOfferedWhereTheyAreMade) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  // The saved game comes from a full play that runs on the first such call in the test binary.
  const Value& at_sale = games::save_at_beat("beat_first_sale");
  ASSERT_FALSE(at_sale.empty()) << "the play did not reach the first sale";
  auto hub = GameDataCenter::new_chapter1(GameDataCenter::chapter1_options_from_save(at_sale));
  hub->load_save(at_sale);
  EXPECT_EQ(objective_command(*hub, "general_store"), "trade.sell_spot_goods:sweet_potato")
      << "the call's own good, though others are in stock";
  // The sale belongs to the store, so the other trading pages must not offer it as well.
  EXPECT_EQ(objective_command(*hub, "trade_orders"), "");
  EXPECT_EQ(objective_command(*hub, "pawn_shop"), "");
  // A sale of one unit is enough to complete the beat.
  ASSERT_TRUE(get_bool(
      hub->dispatch(Value{{"type", "trade.sell_spot_goods"}, {"item_id", "sweet_potato"}, {"amount", 1}}),
      "success"));
  EXPECT_EQ(objective_command(*hub, "general_store"), "") << "sold once: the store has nothing more to do";

  const Value& at_order = games::save_at_beat("beat_first_order");
  ASSERT_FALSE(at_order.empty()) << "the play did not reach the first order";
  hub->load_save(at_order);
  // A copy of the board as it stands before the dispatches below change the game.
  const Value board = array_ref(dict_ref(*hub->snapshot(), "trade_overview"), "daily_orders");
  ASSERT_FALSE(board.empty());
  // A condition on the test data: with the first order out of reach, the page has to choose by
  // what is in stock and not simply by position.
  ASSERT_FALSE(InventoryReservationResolver::can_pay(hub->state(), dict_ref(board[0], "items")))
      << "the story's own order is first, its goods not in the store";
  const std::string accept = objective_command(*hub, "trade_orders");
  ASSERT_THAT(accept, ::testing::StartsWith("trade.accept_order:"));
  // The id is what follows the first colon; the command type in front contains none.
  const std::string order = accept.substr(accept.find(':') + 1);
  for (const Value& o : board) {
    if (get_string(o, "id") == order) {
      EXPECT_TRUE(InventoryReservationResolver::can_pay(hub->state(), dict_ref(o, "items"))) << order;
    }
  }
  EXPECT_EQ(objective_command(*hub, "general_store"), "");

  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "trade.accept_order"}, {"order_id", order}}), "success"));
  // The same order moves from being accepted to being delivered, so the objective follows it
  // without switching to another.
  EXPECT_EQ(objective_command(*hub, "trade_orders"), "trade.fulfill_order:" + order);
  const Value call = dict_ref(dict_ref(*hub->snapshot(), "active_objective"), "cta");
  EXPECT_EQ(get_string(call, "target_route"), "trade_orders");
  EXPECT_EQ(get_string(call, "focus_id"), "accepted_orders") << "home's card leads to the accepted tab";
  ASSERT_TRUE(
      get_bool(hub->dispatch(Value{{"type", "trade.fulfill_order"}, {"order_id", order}}), "success"));
  EXPECT_EQ(objective_command(*hub, "trade_orders"), "");

  // With nothing in store that an order asks for, there is no order to point at.
  hub->load_save(at_order);
  // Copied before the loop, because each sale changes the list of goods the hub reports.
  const Value goods = array_ref(dict_ref(*hub->snapshot(), "trade_overview"), "marketable_goods");
  for (const Value& good : goods) {
    // Sells the whole amount, so that nothing an order could ask for is left in store.
    const Value sell{{"type", "trade.sell_spot_goods"},
                     {"item_id", get_value(good, "id")},
                     {"amount", get_value(good, "amount")}};
    EXPECT_TRUE(get_bool(hub->dispatch(sell), "success")) << sell.dump();
  }
  const Value left = array_ref(dict_ref(*hub->snapshot(), "trade_overview"), "daily_orders");
  // Confirms that no order left can be paid, so the empty objective after it has that cause.
  for (const Value& o : left)
    ASSERT_FALSE(InventoryReservationResolver::can_pay(hub->state(), dict_ref(o, "items"))) << o.dump();
  EXPECT_EQ(objective_command(*hub, "trade_orders"), "");
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Joins each ledger row into one string with its label, value and kind, so a single vector
// comparison covers the order, wording and direction of the rows.
std::vector<std::string> ledger_lines(const Value& view, const Value& command, const Value& preview) {
  std::vector<std::string> lines;
  for (const Value& row : MarketHubViewModel::confirmation_ledger(view, command, preview))
    lines.push_back(get_string(row, "label") + "：" + get_string(row, "value") + " [" +
                    get_string(row, "kind") + "]");
  return lines;
}

}  // namespace

// A confirmation names what the player gives and gets, from the preview and the row the command names.
TEST(MarketHubViewModelTest, AConfirmationLedgerShowsWhatIsGivenAndGot) {
  // One row in each list of the pages. The ledger finds its row by the item, order or ticket id in
  // the command; names, dates and loan sums come from here and not from the preview.
  const Value view{
      {"purchases", Value::array({Value{{"id", "salt"}, {"name", "盐"}, {"unit_price", 12}}})},
      {"sales", Value::array({Value{{"id", "tallow"}, {"name", "牛油"}}})},
      {"available_orders", Value::array({Value{{"id", "o1"},
                                               {"buyer", "陈掌柜"},
                                               {"items_text", "木柴×3"},
                                               {"reward_silver", 1250},
                                               {"deadline_text", "限3日内交付"}}})},
      {"pledgeable_items",
       Value::array({Value{
           {"id", "old_book"}, {"name", "旧书"}, {"loan_wen", 300}, {"redeem_wen", 360}, {"due_days", 5}}})},
      {"tickets",
       Value::array(
           {Value{{"id", "pawn_3_1"}, {"item_id", "old_book"}, {"item_name", "旧书"}, {"redeem_wen", 360}}})},
      {"contracts", Value::array({Value{{"id", "t1"},
                                        {"commodity_name", "粟米"},
                                        {"amount", 2},
                                        {"entry_price", 80},
                                        {"current_price", 95},
                                        {"profit", 30}}})}};
  struct Row {
    const char* name;
    Value command;
    Value preview;
    std::vector<std::string> lines;
  };
  // Purchase: the unit price is what is really paid, 33 / 3 = 11, not the shelf's 12. Sale: 90 for
  // the goods + 200 from the quest = 290, and the total gets its own line. Opened contract: 2 × 82
  // = 164. Closed contract: (95 - 80) × 2 = 30, shown as a gain. A command whose row is not on the
  // page, or one that trades nothing, gives an empty ledger.
  const std::vector<Row> rows{
      {"a purchase",
       Value{{"type", "market.buy_material"}, {"item_id", "salt"}, {"amount", 3}, {"unit_name", "包"}},
       Value{{"cost", 33}},
       {"买入：3包盐 [get]", "单价：11文/包 [note]", "付出：33文 [give]"}},
      {"a sale that completes a quest",
       Value{{"type", "trade.sell_spot_goods"}, {"item_id", "tallow"}, {"amount", 2}},
       Value{{"quote", {{"net_wen", 90}, {"unit_price", 45}}},
             {"settle_wen", 90},
             {"quest_bonus_wen", 200},
             {"paid_wen", 290},
             {"quest_bonus_text", "完成「头一笔买卖」另得200文"}},
       {"卖出：2份牛油 [give]", "单价：45文/份 [note]", "可得：90文 [get]",
        "另得：完成「头一笔买卖」另得200文 [get]", "合计：290文 [get]"}},
      {"an order",
       Value{{"type", "trade.accept_order"}, {"order_id", "o1"}},
       Value{{"title", "接下订单"}},
       {"买主：陈掌柜 [note]", "交货：木柴×3 [give]", "报酬：1两银子250文 [get]",
        "期限：限3日内交付 [note]"}},
      {"a pledge",
       Value{{"type", "pawn.pledge"}, {"item_id", "old_book"}},
       Value::object(),
       {"押出：旧书 [give]", "可得：300文 [get]", "赎回：360文 [note]", "期限：5日，过期物品归当铺 [note]"}},
      {"a redemption by its ticket",
       Value{{"type", "pawn.redeem"}, {"ticket_id", "pawn_3_1"}},
       Value::object(),
       {"付出：360文 [give]", "赎回：旧书 [get]"}},
      {"a contract opened",
       Value{{"type", "market.open_ticket"}, {"direction", "buy"}, {"amount", 2}},
       Value{{"cost", 164}, {"amount", 2}, {"unit_price", 82}, {"commodity_name", "粟米"}},
       {"粮契：2石粟米（看涨） [get]", "指数价：82文/石 [note]", "押银：164文 [give]"}},
      {"a contract closed",
       Value{{"type", "market.close_ticket"}, {"ticket_id", "t1"}},
       Value::object(),
       {"平仓：2石粟米粮契 [give]", "开仓价：80文/石 [note]", "当前价：95文/石 [note]", "盈亏：+30文 [get]"}},
      {"a pledge of nothing the page shows",
       Value{{"type", "pawn.pledge"}, {"item_id", "jade_pendant"}},
       Value::object(),
       {}},
      {"a command that trades nothing", Value{{"type", "market.mark_history_seen"}}, Value::object(), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The whole list is compared, so an extra or missing row fails just as a wrong text does.
    EXPECT_EQ(ledger_lines(view, row.command, row.preview), row.lines);
  }
}

}  // namespace tv

namespace tv {

// The square hands a focus on by its view, and the closed contracts name their grain as the open ones do.
TEST(MarketHubViewModelTest, TheSquareKnowsWhereAFocusLeadsAndClosedContractsNameTheirGrain) {
  Value snapshot = Value::object();
  snapshot["market_overview"] = Value::object();
  // Four entries, three of them rows. The row with just an id has no commodity and is named as
  // millet, and the string is dropped.
  snapshot["market_overview"]["closed_ticket_history"] =
      Value::array({Value{{"commodity", "potato"}}, Value{{"commodity", "military_ration"}},
                    Value{{"id", "t9"}}, "not a row"});
  // The third argument is the focus id; the square turns it into the page it leads to, and into an
  // empty string when no page knows it.
  EXPECT_EQ(MarketHubViewModel::build(snapshot, "overview", "contracts")["focus_route"], "grain_market");
  EXPECT_EQ(MarketHubViewModel::build(snapshot, "overview", "nowhere")["focus_route"], "");
  std::vector<std::string> names;
  const Value grain = MarketHubViewModel::build(snapshot, "grain_market");
  for (const Value& row : array_ref(grain, "closed_history"))
    names.push_back(get_string(row, "commodity_name"));
  // The names keep the order of the history.
  EXPECT_EQ(names, (std::vector<std::string>{"红薯", "军粮", "粟米"}));
}

}  // namespace tv
