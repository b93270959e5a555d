#pragma once
// GrainMarketScreen: the grain market ("grain_market"): the price board on
// the hero, the current objective's actions, the grain cards, the contract
// buttons, the street news and the three ledgers it opens in the information
// popup: the contracts in hand, the closed contracts and the forecast.

#include <string>

#include "ui/screens/market/MarketPageFrame.h"

namespace tv::gfx {
class Button;
class Label;
}  // namespace tv::gfx

namespace tv::ui {

class ForecastCurveChart;

class GrainMarketScreen final : public MarketPageFrame {
 public:
  static constexpr const char* PATH = "ui/screens/market/GrainMarketScreen";

  GrainMarketScreen();
  ~GrainMarketScreen() override;

  /// Opens a feature of the grain market ("contracts", "market_news", "transaction_history", "xinhuo").
  void activate_feature(const std::string& feature_id);

 protected:
  void build_page(gfx::Control* host) override;
  void apply_focus_selection() override;
  void after_focus_applied() override;

 private:
  void build_grain_market(gfx::VBoxContainer* body, gfx::Control* hero);
  bool open_ledger(const std::string& title);
  void show_contracts_popup();
  void show_news_popup();
  void show_forecast_popup();
  void show_transaction_history_popup();
  void select_forecast_series(const std::string& series);

  std::string selected_grain_id_;
  ForecastCurveChart* forecast_chart_ = nullptr;
  gfx::Label* forecast_price_ = nullptr;
  gfx::Button* forecast_buttons_[2] = {nullptr, nullptr};
  Value forecast_view_ = Value::object();
};

}  // namespace tv::ui
