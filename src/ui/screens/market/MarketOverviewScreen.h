#pragma once
// MarketOverviewScreen: the market square ("market"): the four shop fronts
// over the square's backdrop, the resource row, and the way home. It hands a
// focus id on to the shop that holds it, once: the square is kept between
// visits, and coming back to it later does not send the player off again.

#include "ui/screens/market/MarketPageFrame.h"

namespace tv::gfx {
class Button;
}

namespace tv::ui {

class MarketOverviewScreen final : public MarketPageFrame {
 public:
  static constexpr const char* PATH = "ui/screens/market/MarketOverviewScreen";

  MarketOverviewScreen();
  ~MarketOverviewScreen() override;

 protected:
  void build_page(gfx::Control* host) override;
  void after_setup() override;
  bool handle_page_back() override { return false; }

 private:
  void press_entry(gfx::Button* button, const std::string& route);
  void redirect_focus();
};

}  // namespace tv::ui
