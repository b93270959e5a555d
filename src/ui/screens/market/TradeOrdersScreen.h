#pragma once
// TradeOrdersScreen: the broker's orders ("trade_orders"): the orders to
// take, the ones taken (to deliver or give up) and the finished ones, under
// three tabs, each order a card whose buttons go to the confirmation.

#include <string>

#include "ui/screens/market/MarketPageFrame.h"

namespace tv::ui {

class TradeOrdersScreen final : public MarketPageFrame {
 public:
  static constexpr const char* PATH = "ui/screens/market/TradeOrdersScreen";

  TradeOrdersScreen();
  ~TradeOrdersScreen() override;

  const std::string& active_order_tab() const { return active_order_tab_; }

 protected:
  void build_page(gfx::Control* host) override;
  void accept_tab(const std::string& tab) override;
  void add_route_state(Value& params) const override;
  void apply_focus_selection() override;
  void after_focus_applied() override;
  gfx::Control* way_to_objective(const Value& command) const override;

 private:
  void build_trade_orders(gfx::VBoxContainer* body);
  gfx::Control* order_card(gfx::Control* parent, const Value& order);

  std::string active_order_tab_ = "available";
};

}  // namespace tv::ui
