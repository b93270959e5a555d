#pragma once
// PawnShopScreen: the pawn shop ("pawn_shop"): the goods that can be
// pledged, the tickets held and the ones to redeem, under three tabs; the
// picked one is valued on a paper sheet beside the counter's tray, whose
// button goes to the confirmation.

#include <string>

#include "ui/screens/market/MarketPageFrame.h"

namespace tv::ui {

class PawnShopScreen final : public MarketPageFrame {
 public:
  static constexpr const char* PATH = "ui/screens/market/PawnShopScreen";

  PawnShopScreen();
  ~PawnShopScreen() override;

  const std::string& active_pawn_tab() const { return active_pawn_tab_; }

 protected:
  void build_page(gfx::Control* host) override;
  void accept_tab(const std::string& tab) override;
  void add_route_state(Value& params) const override;
  void apply_focus_selection() override;

 private:
  void build_pawn_shop(gfx::VBoxContainer* body);

  std::string active_pawn_tab_ = "available";
  std::string selected_pawn_item_id_;
};

}  // namespace tv::ui
