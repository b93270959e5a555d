#pragma once
// GeneralStoreScreen: the general store ("general_store"): four category
// tabs (grain, daily goods, materials, selling), the grid of goods, and the
// panel of the picked good with its quantity selector and its button to the
// confirmation. A tap on a card picks it; a long press or a drag does not.

#include <string>

#include "ui/screens/market/MarketPageFrame.h"

namespace tv::gfx {
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class GeneralStoreScreen final : public MarketPageFrame {
 public:
  static constexpr const char* PATH = "ui/screens/market/GeneralStoreScreen";
  static constexpr double STORE_CARD_LONG_PRESS_SECONDS = 0.38;
  static constexpr float STORE_WIDE_BREAKPOINT = 900;
  static constexpr float STORE_THREE_COLUMN_BREAKPOINT = 1080;

  GeneralStoreScreen();
  ~GeneralStoreScreen() override;

  const std::string& active_store_category() const { return active_store_category_; }
  const std::string& selected_store_item_id() const { return selected_store_item_id_; }
  gfx::ScrollContainer* store_grid() const;

 protected:
  void build_page(gfx::Control* host) override;
  void accept_tab(const std::string& tab) override;
  void add_route_state(Value& params) const override;
  void apply_focus_selection() override;
  void after_view_refreshed() override;
  gfx::Control* way_to_objective(const Value& command) const override;

 private:
  void build_general_store(gfx::VBoxContainer* column);
  void build_store_panel(gfx::VBoxContainer* panel, const Value& item, bool selling);
  Value store_items(const std::string& category) const;
  std::string richest_store_category() const;
  void select_store_item(const std::string& id);
  void schedule_store_scroll_restore();

  std::string active_store_category_ = "food";
  bool store_category_initialized_ = false;
  std::string selected_store_item_id_;
  float preserved_scroll_ = -1;
  std::string preserved_category_;
  // The store panel's command: the quantity slider rewrites the very command its button asks to confirm.
  Value store_command_ = Value::object();
};

}  // namespace tv::ui
