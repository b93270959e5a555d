// The store's sale and the broker's delivery on the mainline's first trades: the
// preview the confirm reads names the whole sum the settle pays, a quest's
// reward included, and says where that reward comes from.

#include <gtest/gtest.h>

#include <string>

#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/InventoryReservationResolver.h"
#include "ui/view_models/market/FirstTradeGame.h"

namespace tv {
namespace {

// Reads the money from the game state, not from a view, so a difference of two readings is what
// the settle really paid.
int64_t purse(const GameDataCenter& hub) { return get_int(hub.state()["market"], "silver_wen"); }

TEST(ConfirmPaysWhatTheSettlePaysTest, TheFirstSaleAndTheFirstOrder) {
  const Value& at_sale = games::save_at_beat("beat_first_sale");
  ASSERT_FALSE(at_sale.empty()) << "the play did not reach the first sale";
  // The hub is built with the options taken from the save, and then the save itself is loaded into
  // it.
  auto hub = GameDataCenter::new_chapter1(GameDataCenter::chapter1_options_from_save(at_sale));
  hub->load_save(at_sale);

  const Value sale{{"type", "trade.sell_spot_goods"}, {"item_id", "sweet_potato"}, {"amount", 1}};
  // The preview has to come before the dispatch: the sale completes the quest, and a later preview
  // no longer shows its 200 wen.
  const Value first = hub->preview(sale);
  ASSERT_TRUE(get_bool(first, "available"));
  EXPECT_EQ(first["settle_wen"], first["quote"]["net_wen"]);
  EXPECT_EQ(first["quest_bonus_wen"], 200);
  EXPECT_EQ(first["quest_bonus_text"], "完成「头一回卖粮」另得200文");
  int64_t before = purse(*hub);
  ASSERT_TRUE(get_bool(hub->dispatch(sale), "success"));
  EXPECT_EQ(purse(*hub) - before, get_int(first, "paid_wen"));

  // The quest is done: the next sale pays the quote alone.
  const Value second = hub->preview(sale);
  EXPECT_EQ(second["quest_bonus_wen"], 0);
  EXPECT_EQ(second["quest_bonus_text"], "");
  // Read again, because the first sale has already changed the purse.
  before = purse(*hub);
  ASSERT_TRUE(get_bool(hub->dispatch(sale), "success"));
  EXPECT_EQ(purse(*hub) - before, get_int(second, "paid_wen"));

  const Value& at_order = games::save_at_beat("beat_first_order");
  ASSERT_FALSE(at_order.empty()) << "the play did not reach the first order";
  // The same hub moves on to the later save, which replaces the state left by the two sales.
  hub->load_save(at_order);
  std::string order;
  // Takes the first order on the board that the store can pay for, as delivery needs the goods in
  // stock.
  for (const Value& o : array_ref(dict_ref(*hub->snapshot(), "trade_overview"), "daily_orders"))
    if (order.empty() && InventoryReservationResolver::can_pay(hub->state(), dict_ref(o, "items")))
      order = get_string(o, "id");
  ASSERT_FALSE(order.empty());
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "trade.accept_order"}, {"order_id", order}}), "success"));
  const Value deliver{{"type", "trade.fulfill_order"}, {"order_id", order}};
  // Previewed after the order is accepted and before it is delivered, so the quest reward is still
  // due.
  const Value shown = hub->preview(deliver);
  ASSERT_TRUE(get_bool(shown, "available"));
  EXPECT_EQ(shown["quest_bonus_wen"], 300);
  EXPECT_EQ(shown["quest_bonus_text"], "完成「交齐第一张订单」另得300文");
  before = purse(*hub);
  ASSERT_TRUE(get_bool(hub->dispatch(deliver), "success"));
  EXPECT_EQ(purse(*hub) - before, get_int(shown, "paid_wen"));
  // The sum in full: what the order settles for plus the quest's 300 wen.
  EXPECT_EQ(get_int(shown, "paid_wen"), get_int(shown, "settle_wen") + 300);
}

}  // namespace
}  // namespace tv
