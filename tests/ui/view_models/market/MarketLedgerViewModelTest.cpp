// The market ledger: the fallback of an empty snapshot, the sections of a
// real game, and the rules of its story actions, stall, sales, orders and news.

#include "ui/view_models/market/MarketLedgerViewModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/view_models/ViewModelGames.h"

namespace tv {
namespace {

// Finds the section by a linear search over the tab's list and returns a reference into `view`, so
// the view must outlive the result; the tests keep it in a named local for that reason. A miss
// records a non-fatal failure and the calling test carries on with an empty object.
const Value& section_of(const Value& view, const char* tab, const char* id) {
  for (const Value& s : view["tab_sections"][tab])
    if (s["id"] == id) return s;
  // Static because the function returns a reference; a plain local would dangle once the call
  // ends.
  static const Value none = Value::object();
  ADD_FAILURE() << "no section " << id;
  return none;
}

// With no keys at all in the snapshot, the view still has a wheat price, zeroed metrics and its
// three tabs, while the lists that depend on game data come back empty.
TEST(MarketLedgerViewModelTest, AnEmptySnapshotReadsTheFallback) {
  const Value view = MarketLedgerViewModel::build_market_view(Value::object());
  EXPECT_EQ(view["chart"]["current_wheat"], 35);
  EXPECT_EQ(view["market_metrics"], (Value{{"total_long", "0石"},
                                           {"total_short", "0石"},
                                           {"available_silver", "0文"},
                                           {"panic_value", 18},
                                           {"panic_level", "low"},
                                           {"silver_wen", 0}}));
  EXPECT_TRUE(view["top_status"]["chips"].empty());
  EXPECT_TRUE(view["mainline_actions"].empty());
  EXPECT_TRUE(view["actions"].empty());
  EXPECT_TRUE(view["news"].empty());
  // An empty stall still yields one card, a placeholder title telling the player it has not
  // opened, so the section is not left without actions.
  const Value& material = section_of(view, "spot_orders", "material_market");
  ASSERT_EQ(material["actions"].size(), 1u);
  EXPECT_EQ(material["actions"][0]["title"], "材料商尚未开市");
  EXPECT_EQ(section_of(view, "spot_orders", "spot_goods")["body"],
            "仓中暂无可挂牌余货；生产和采集有结余后会列在这里。");
  EXPECT_EQ(section_of(view, "pawn_assets", "pledge_items")["body"], "仓中没有可典当的器物。");
  // Titles are gathered into a vector so that one comparison checks their number, wording and
  // order together.
  std::vector<std::string> tabs;
  for (const Value& t : view["tabs"]) tabs.push_back(get_string(t, "title"));
  EXPECT_EQ(tabs, (std::vector<std::string>{"行情粮契", "现货交易", "典当赎回"}));
}

TEST(MarketLedgerViewModelTest, ARealGameRewritesItsChipsAndTakesFiveContractCards) {
  const Value& snapshot = games::new_game().full;
  const Value view = MarketLedgerViewModel::build_market_view(snapshot);
  const Value& chips = view["top_status"]["chips"];
  // A fatal size check, because the lines below index into the chips; the later ASSERT lines guard
  // their indexing in the same way.
  ASSERT_GE(chips.size(), 3u);
  // 4500文 shows as 4银: the compact text drops the remainder instead of rounding up or printing a
  // fraction.
  EXPECT_EQ(chips[0]["value"], "4银") << "the compact text of 4500文";
  EXPECT_EQ(chips[1]["value"], "0/5");
  ASSERT_EQ(view["actions"].size(), 5u) << "the rumour and steadying cards are not offered here";
  for (const Value& card : view["actions"]) EXPECT_EQ(card["command"]["type"], "market.open_ticket");
  const Value& orders = section_of(view, "spot_orders", "daily_orders");
  // The expected count is read from the snapshot, so the rule tested is one card per daily order
  // whatever number the new game deals out.
  ASSERT_EQ(orders["actions"].size(), snapshot["trade_overview"]["daily_orders"].size());
  EXPECT_EQ(orders["actions"][0]["title"], "接下订单");
  EXPECT_EQ(orders["actions"][0]["command"]["type"], "trade.accept_order");
  const Value& news = view["news"];
  ASSERT_GE(news.size(), 2u);
  EXPECT_EQ(news[0]["speaker"], "现货行");
  EXPECT_EQ(news[1]["speaker"], "当铺");
  EXPECT_LE(news.size(), 6u);
}

// Each row pairs a mainline state with the id of the single card it should yield; an empty id
// means no card. The beat picks the card, a "complete" phase suppresses it, and on the collapse
// beat the chosen strategy branch decides between settling, closing the short ticket and nothing.
TEST(MarketLedgerViewModelTest, StoryActionsFollowTheBeat) {
  struct Row {
    const char* name;
    Value mainline;
    const char* card;
  };
  const std::vector<Row> rows{
      {"inquiry beat", Value{{"active_beat_id", "beat_weather_market_plan"}, {"phase", "task_active"}},
       "inspect_weather_market_page"},
      {"complete phase", Value{{"active_beat_id", "beat_weather_market_plan"}, {"phase", "complete"}}, ""},
      {"collapse, steady people",
       Value{{"active_beat_id", "beat_rain_market_collapse"},
             {"selected_branches", {{"beat_market_strategy_choice", "steady_people"}}}},
       "settle_steady_people_market_page"},
      {"collapse, short ticket",
       Value{{"active_beat_id", "beat_rain_market_collapse"},
             {"selected_branches", {{"beat_market_strategy_choice", "short_grain"}}}},
       "close_short_ticket_market_page"},
      {"collapse, another branch",
       Value{{"active_beat_id", "beat_rain_market_collapse"},
             {"selected_branches", {{"beat_market_strategy_choice", "hoard"}}}},
       ""},
      {"another beat", Value{{"active_beat_id", "beat_wake"}}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both tickets are for millet and the bought one comes first, so picking the first ticket, or
    // matching by commodity alone, would give t1 and fail the ticket check below.
    const Value contracts = Value::array({Value{{"id", "t1"}, {"type", "buy"}, {"commodity", "millet"}},
                                          Value{{"id", "t2"}, {"type", "short"}, {"commodity", "millet"}}});
    const Value view = MarketLedgerViewModel::build_market_view(
        Value{{"mainline", row.mainline},
              {"weather", "sunny"},
              {"market", {{"panic_level", "mid"}, {"contracts", contracts}}}});
    const Value& cards = view["mainline_actions"];
    // Tests for the empty string, the table's mark for "no card expected", and moves on to the
    // next row before anything indexes the empty list.
    if (*row.card == 0) {
      EXPECT_TRUE(cards.empty());
      continue;
    }
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]["id"], row.card);
    // Without a focus argument the key must be absent altogether, not merely false.
    EXPECT_FALSE(cards[0].contains("focused"));
    if (get_string(cards[0]["command"], "type") == "market.close_ticket") {
      EXPECT_EQ(cards[0]["command"]["ticket_id"], "t2") << "the short ticket, not the bought one";
    }
  }
  // The same beat is supplied under `mainline_flow` instead of `mainline` and must give the same
  // card. The third argument "weather" is what focuses it here, as the second is left empty.
  const Value from_state = MarketLedgerViewModel::build_market_view(
      Value{{"mainline_flow", rows[0].mainline}, {"weather", "sunny"}, {"market", {{"panic_level", "mid"}}}},
      "", "weather");
  const Value& card = from_state["mainline_actions"][0];
  EXPECT_TRUE(get_bool(card, "focused"));
  // The snapshot carries no price, so 35 is the same fallback wheat price that the empty snapshot
  // shows; it also goes into the command below as a number.
  EXPECT_EQ(card["cost"], "35文/石");
  // Comparing the whole object means an extra, missing or renamed command field fails, not just a
  // wrong value.
  EXPECT_EQ(card["command"], (Value{{"type", "weather_market.investigate"},
                                    {"action_id", "inspect_weather_and_price"},
                                    {"origin", "grain_market_page"},
                                    {"weather_id", "sunny"},
                                    {"panic_level", "mid"},
                                    {"wheat_price_snapshot", 35}}));
}

// Eleven cards go in. The rumour and steadying cards are dropped by command type, which leaves
// nine, and the limit keeps the first six in their original order, c0 to c5.
TEST(MarketLedgerViewModelTest, ContractCardsSkipRumoursAndStopAtSix) {
  Value base = Value::array();
  base.push_back(Value{{"id", "rumor"}, {"command", {{"type", "market.spread_rumor"}}}});
  base.push_back(Value{{"id", "steady"}, {"command", {{"type", "market.stabilize"}}}});
  for (int i = 0; i < 8; ++i)
    base.push_back(
        Value{{"id", "c" + std::to_string(i)},
              {"command", {{"type", "market.open_ticket"}, {"item_id", "i" + std::to_string(i)}}}});
  // Repeats the command of c0 under another id, so a card's id alone does not make it distinct.
  base.push_back(Value{{"id", "twin"}, {"command", {{"type", "market.open_ticket"}, {"item_id", "i0"}}}});
  const Value view =
      MarketLedgerViewModel::build_market_view(Value{{"market_overview", {{"actions", base}}}});
  ASSERT_EQ(view["actions"].size(), 6u);
  EXPECT_EQ(view["actions"][0]["id"], "c0");
  EXPECT_EQ(view["actions"][5]["id"], "c5");
}

// An empty stall reads differently before day 5 and from day 5 on, and a stocked one depends on
// whether anything is still for sale: one open item beside a sold-out one is enough for the
// ordinary text.
TEST(MarketLedgerViewModelTest, TheStallBodyFollowsDayAndStock) {
  struct Row {
    const char* name;
    int day;
    Value stock;
    const char* body;
    const char* first_title;
  };
  const Value sold = Value{{"item_id", "lime"}, {"name", "石灰"}, {"sold_out", true}};
  const Value open = Value{{"item_id", "sand"}, {"name", "细沙"}, {"available", true}, {"quantity", 4}};
  const std::vector<Row> rows{
      {"before day 5", 4, Value::array(), "基础材料第5日开市；高级材料第10日起每日轮换三样。",
       "材料商尚未开市"},
      {"day 5 empty", 5, Value::array(), "今日材料摊没有可买的货，明日会重新补齐基础货并轮换高级材料。",
       "材料商今日无货"},
      {"all sold out", 6, Value::array({sold}), "今日四样货已经售罄，材料摊会在明日重新配货。", "购入石灰"},
      {"open", 6, Value::array({sold, open}),
       "基础材料每日常备，高级材料每日轮换；用于断供时救急，不取代采集与加工。", "购入石灰"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // "sand" is passed as the focused item in every row, though just the last row stocks it.
    const Value view = MarketLedgerViewModel::build_market_view(
        Value{{"day", row.day},
              {"market_overview", {{"material_stock", row.stock}, {"chart", Value::object()}}}},
        "sand");
    const Value& s = section_of(view, "spot_orders", "material_market");
    EXPECT_EQ(s["body"], row.body);
    EXPECT_EQ(s["actions"][0]["title"], row.first_title);
    // Two stock entries single out the "open" row. The sold-out lime keeps its card and its first
    // place, disabled with a reason, and the focused sand is marked where it stands rather than
    // moved to the front.
    if (row.stock.size() == 2) {
      EXPECT_EQ(s["actions"][0]["disabled_reason"], "今日售罄");
      EXPECT_EQ(s["actions"][1]["description"], "材料摊尚余4份｜高于自产成本");
      EXPECT_TRUE(get_bool(s["actions"][1], "focused"));
    }
  }
}

TEST(MarketLedgerViewModelTest, AFocusedSaleComesFirstAsATrial) {
  // The figure 11文 occurs in this input solely inside the action's description, yet the trial card
  // below must show it as its cost.
  const Value row{
      {"id", "cloth"},
      {"name", "布料"},
      {"amount", 2},
      {"actions",
       Value::array(
           {Value{{"description", "扣缴税后换11文"},
                  {"command", {{"type", "trade.sell_spot_goods"}, {"item_id", "cloth"}, {"amount", 1}}}}})}};
  // Zero stock must keep this row out. It is listed first and shares the cloth row's command, so
  // if it got through, the title check on the first card would show 麻绳 instead of 布料.
  const Value empty_stock{{"id", "rope"}, {"name", "麻绳"}, {"amount", 0}, {"actions", row["actions"]}};
  const Value snapshot{{"trade_overview", {{"marketable_goods", Value::array({empty_stock, row})}}}};
  const Value unfocused = MarketLedgerViewModel::build_market_view(snapshot);
  const Value& plain = section_of(unfocused, "spot_orders", "spot_goods");
  ASSERT_EQ(plain["actions"].size(), 1u);
  EXPECT_EQ(plain["actions"][0]["title"], "现货出售布料");
  // Focusing puts a trial card for one unit in front. The ordinary card carries an equal command
  // and is dropped as a duplicate, so the section still holds one card, now with the trial title.
  const Value focused = MarketLedgerViewModel::build_market_view(snapshot, "cloth");
  const Value& s = section_of(focused, "spot_orders", "spot_goods");
  ASSERT_EQ(s["actions"].size(), 1u) << "the ordinary card shares the trial's command";
  EXPECT_EQ(s["actions"][0]["title"], "卖1份布料试价");
  EXPECT_EQ(s["actions"][0]["cost"], "得11文");
}

TEST(MarketLedgerViewModelTest, OrderLinesAndNews) {
  // The first action is locked with a reason and must become a disabled card; the second has
  // neither state nor description, so its text is built from the buyer's name.
  const Value accepted{{"id", "o1"},
                       {"buyer", "里正"},
                       {"items_text", "红薯4斤"},
                       {"reward_silver", 180},
                       {"deadline_text", ""},
                       {"actions", Value::array({Value{{"state", "locked"},
                                                       {"disabled_reason", "红薯不够"},
                                                       {"command", {{"type", "trade.fulfill_order"}}}},
                                                 Value{{"command", {{"type", "trade.abandon_order"}}}}})}};
  Value news = Value::array();
  // Every item has the same speaker, so the impact has to come from the content. The first text
  // holds both 涨 and 跌 and must read as a rise, which fixes which of the two wins.
  for (const char* c : {"米价涨了又跌", "官仓撤下粮牌", "风平浪静", "囤粮的人多了", "d", "e"})
    news.push_back(Value{{"speaker", "市井"}, {"content", c}});
  const Value view = MarketLedgerViewModel::build_market_view(
      Value{{"trade_overview",
             {{"accepted_orders", Value::array({accepted})}, {"summary", {{"body", "现货行话"}}}}},
            {"pawn_overview", {{"summary", {{"body", "当铺话"}}}}},
            {"market_overview", {{"news", news}, {"chart", Value::object()}}}});
  const Value& cards = section_of(view, "spot_orders", "accepted_orders")["actions"];
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]["cost"], "180文") << "an empty deadline leaves the money alone";
  EXPECT_EQ(cards[0]["disabled_reason"], "红薯不够");
  EXPECT_EQ(cards[0]["type"], "disabled");
  EXPECT_EQ(cards[1]["description"], "里正｜现货订单");
  const Value& n = view["news"];
  // Two summary lines and six news items make eight; the cap of six keeps both summaries, trade
  // before pawn, and the first four items, so "d" and "e" are cut.
  ASSERT_EQ(n.size(), 6u);
  EXPECT_EQ(n[0]["content"], "现货行话");
  EXPECT_EQ(n[1]["content"], "当铺话");
  std::vector<std::string> impacts;
  // Starts at 2 to pass over the two summary lines, leaving the four market items to compare.
  for (size_t i = 2; i < n.size(); ++i) impacts.push_back(get_string(n[i], "impact"));
  EXPECT_EQ(impacts, (std::vector<std::string>{"rise", "fall", "flat", "rise"}));
}

}  // namespace
}  // namespace tv
