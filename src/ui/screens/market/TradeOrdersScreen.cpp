/*
 * Lays out the broker's orders as cards under three tabs, each reading its own list from the
 * page's view. The open tab is the only state this class keeps; pressing a tab stores it and calls
 * rebuild_page, which draws the cards anew. A focus id first chooses the tab that holds the order,
 * and once the cards exist the page scrolls to it by node name. The buttons on a card come from
 * the order's own `actions`, so this code does not decide what may be accepted or delivered.
 */
#include "ui/screens/market/TradeOrdersScreen.h"

#include "engine/core/Text.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/LayoutBoxes.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/WoodButton.h"
#include "ui/components/market/MarketArt.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/market/MarketHubViewModel.h"

namespace tv::ui {

using namespace boxes;
using R = ViewReads;

TradeOrdersScreen::TradeOrdersScreen() : MarketPageFrame("TradeOrdersScreen", "trade_orders") {}

// Ends the lifetime while `active_order_tab_` still exists; the tab callback holds `this` and
// writes to it, and a base destructor would run after it is destroyed.
TradeOrdersScreen::~TradeOrdersScreen() { end_lifetime(); }

void TradeOrdersScreen::build_page(gfx::Control* host) { build_trade_orders(build_sub_page(host)); }

void TradeOrdersScreen::accept_tab(const std::string& tab) {
  // Other names are ignored and the current tab stays, which lets a route without a valid tab keep
  // the default "available".
  if (tab == "available" || tab == "accepted" || tab == "history") active_order_tab_ = tab;
}

void TradeOrdersScreen::add_route_state(Value& params) const { params["active_tab"] = active_order_tab_; }

void TradeOrdersScreen::apply_focus_selection() {
  const std::string& f = focus_id();
  // Order ids are looked up before the fixed words, so an order whose id equalled one of them
  // would still open its own tab. A focus that matches nothing leaves the tab alone.
  if (view_lists("available_orders", f))
    active_order_tab_ = "available";
  else if (view_lists("accepted_orders", f))
    active_order_tab_ = "accepted";
  else if (view_lists("order_history", f))
    active_order_tab_ = "history";
  else if (f == "accepted_orders")
    active_order_tab_ = "accepted";
  else if (f == "orders" || f == "daily_orders" || f == "trade_orders")
    active_order_tab_ = "available";
}

// Needs the cards of the tab chosen by apply_focus_selection to be built already, since it
// searches for them by name.
void TradeOrdersScreen::after_focus_applied() {
  if (focus_id().empty() || content_host() == nullptr) return;
  auto* scroll = dynamic_cast<gfx::ScrollContainer*>(content_host()->find_child("PageScroll"));
  // The name must match the one order_card gives its panel. A focus such as "daily_orders"
  // normally names no card, so the lookup yields null and the page does not scroll.
  auto* card = dynamic_cast<gfx::Control*>(content_host()->find_child("MarketV3Order_" + focus_id()));
  if (scroll != nullptr && card != nullptr) scroll->ensure_control_visible(card);
}

gfx::Control* TradeOrdersScreen::way_to_objective(const Value& command) const {
  // The order's button is under the other tab: the tab shows the way.
  const std::string tab = R::text(command, "type") == "trade.accept_order" ? "available" : "accepted";
  // Null means no detour is needed, as the right tab is already open. With "history" open, both
  // kinds of command lead to a tab button.
  if (active_order_tab_ == tab) return nullptr;
  return dynamic_cast<gfx::Control*>(content_host()->find_child("Tab_" + tab));
}

// ============================================================================
// Orders
// ============================================================================

void TradeOrdersScreen::build_trade_orders(gfx::VBoxContainer* body) {
  gfx::VBoxContainer* col = vbox(body, 16, "OrdersColumn");
  build_tab_row(col, R::list(view(), "tabs"), active_order_tab_, {"available", "accepted", "history"},
                [this](const std::string& id) {
                  active_order_tab_ = id;
                  rebuild_page();
                });
  KitText::add(col, TextRole::Heading,
               "进行中 · 已接" + std::to_string(R::whole(view(), "accepted_count")) + "/" +
                   std::to_string(R::whole(view(), "max_accepted_orders", 2)),
               "CapacityLine")
      ->sized(30)
      ->tinted(UIStyle::COLOR_CARD_PAPER_DARK);
  // Any tab value other than the two named here reads the available orders.
  const char* key = active_order_tab_ == "accepted"  ? "accepted_orders"
                    : active_order_tab_ == "history" ? "order_history"
                                                     : "available_orders";
  const Value& orders = R::list(view(), key);
  if (orders.empty()) {
    PaperPanel::note(col, "账页清静", "这个分页暂时没有订单。可接订单每日刷新，已接订单要在期限前交付。");
  } else {
    auto* grid = col->make_child<gfx::GridContainer>("OrderGrid");
    grid->set_columns(viewport_width() >= 900 ? 3 : 2);
    grid->set_h_separation(14);
    grid->set_v_separation(14);
    grid->set_mouse_filter(gfx::MouseFilter::Ignore);
    for (const Value& o : orders)
      if (o.is_object()) order_card(grid, o);
  }
  PaperPanel::note(
      col, "行商流程",
      "看订单 → 备齐货物 → 按期交付 → 银钱与声望记入账上。接单不会立即扣货，交付时才由账房统一结算。");
}

gfx::Control* TradeOrdersScreen::order_card(gfx::Control* parent, const Value& order) {
  // after_focus_applied finds the card by this name, so the prefix and the order's id must stay
  // the same in both places.
  auto* card = parent->make_child<gfx::PanelContainer>("MarketV3Order_" + R::text(order, "id", "order"));
  card->set_style(PaperPanel::framed(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 2, 12));
  card->set_custom_minimum_size({0, viewport_width() >= 900 ? 520.f : 470.f});
  card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  card->set_mouse_filter(gfx::MouseFilter::Ignore);
  gfx::VBoxContainer* col = vbox(card, 6);
  // An order without a title is headed by its buyer, and one without either gets a general
  // heading, so the card is never left untitled.
  std::string title = R::text(order, "title");
  if (title.empty()) title = R::text(order, "buyer");
  if (title.empty()) title = "市口求购";
  KitText::add(col, TextRole::Heading, title)->sized(30)->tinted(UIStyle::COLOR_INK)->wrapping()->expanding();
  const std::string art_path = R::text(order, "art");
  if (!art_path.empty())
    MarketArt::add(col, art_path, R::text(order, "items_text", title), MarketArt::Kind::Disc, 112);
  // The card says each fact once: a line one of its buttons already shows (the deadline under 接下订单,
  // the goods under 交付订单) is left out of its text.
  const Value& actions = R::list(order, "actions");
  auto on_a_button = [&actions](const std::string& text) {
    // Empty text never counts as shown: an order with a buyer but no goods text, and perhaps an
    // action without a cost, still gets the line "货物：待核" instead of losing it.
    if (text.empty()) return false;
    for (const Value& a : actions)
      if (a.is_object() && R::text(a, "cost") == text) return true;
    return false;
  };
  std::string details;
  // Orders that name a buyer get the two-part text. The others, which may carry only a `body`,
  // fall back from goods to body to a fixed phrase.
  if (has(order, "buyer")) {
    details = "买主：" + R::text(order, "buyer", "客商");
    if (!on_a_button(R::text(order, "items_text")))
      details += "\n货物：" + R::text(order, "items_text", "待核");
  } else {
    details = R::text(order, "items_text");
    if (details.empty()) details = R::text(order, "body");
    if (details.empty()) details = "货物待核";
  }
  gfx::Label* d = KitText::add(col, TextRole::Body, details)->wrapping()->expanding();
  // Without a picture the text takes the card's spare height, which keeps the lines after it at
  // the bottom.
  if (art_path.empty()) d->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  if (has(order, "deadline_text") && !on_a_button(R::text(order, "deadline_text")))
    KitText::add(col, TextRole::Heading, R::text(order, "deadline_text"))
        ->sized(28)
        ->tinted(UIStyle::COLOR_MARKET_RED_ON_PAPER)
        ->wrapping()
        ->expanding();
  if (has(order, "reward_text") || has(order, "reward_silver"))
    KitText::add(col, TextRole::Heading,
                 "报酬：" + PlayerFacingNames::format_money_wen(R::whole(order, "reward_silver")))
        ->sized(28)
        ->tinted(UIStyle::COLOR_INK)
        ->wrapping()
        ->expanding();
  // An order with nothing left to do ends in a status line instead of buttons: "已结清" only for
  // "fulfilled", the neutral "交易记录" for every other status.
  if (actions.empty()) {
    KitText::add(col, TextRole::Heading, R::text(order, "status") == "fulfilled" ? "已结清" : "交易记录")
        ->sized(30)
        ->tinted(UIStyle::COLOR_LIFE_GREEN);
  } else {
    gfx::HBoxContainer* row = hbox(col, 10, "OrderActions");
    for (const Value& a : actions)
      if (a.is_object()) action_button(row, a);
  }
  return card;
}

}  // namespace tv::ui
