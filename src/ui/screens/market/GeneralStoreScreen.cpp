/*
 * Builds the general store page: a row of tabs, a grid of goods cards and a panel that sets an
 * amount of the selected good to buy or sell. A tab press or card tap changes the tab or the
 * selected id and calls rebuild_page, and the build then reads the goods from view() again. The
 * panel writes the chosen trade into store_command_; the slider changes its amount, and the button
 * hands it to request_confirmation. The first tab may come from accept_tab or
 * apply_focus_selection, and after_view_refreshed picks one only while store_category_initialized_
 * is still false.
 */
#include "ui/screens/market/GeneralStoreScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/LayoutBoxes.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/WoodButton.h"
#include "ui/components/market/MarketArt.h"
#include "ui/components/market/MarketSlider.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/market/MarketHubViewModel.h"

namespace tv::ui {

using namespace boxes;
using R = ViewReads;

GeneralStoreScreen::GeneralStoreScreen() : MarketPageFrame("GeneralStoreScreen", "general_store") {}

// Called from this destructor's body, so it runs while this class's own members still exist; they
// are destroyed before the base class's destructor runs.
GeneralStoreScreen::~GeneralStoreScreen() { end_lifetime(); }

gfx::ScrollContainer* GeneralStoreScreen::store_grid() const {
  return content_host() == nullptr
             ? nullptr
             : dynamic_cast<gfx::ScrollContainer*>(content_host()->find_child("MarketV3Scroll"));
}

void GeneralStoreScreen::build_page(gfx::Control* host) { build_general_store(build_sub_page_frame(host)); }

// An unknown tab leaves both the current tab and the flag as they were. A known one sets the flag
// even if that tab holds no goods, so after_view_refreshed won't move the player to a fuller one.
void GeneralStoreScreen::accept_tab(const std::string& tab) {
  if (tab != "food" && tab != "daily" && tab != "material" && tab != "sell") return;
  active_store_category_ = tab;
  store_category_initialized_ = true;
}

// Only the tab is added here; the selected card is not.
void GeneralStoreScreen::add_route_state(Value& params) const {
  params["active_tab"] = active_store_category_;
}

// Decides the starting tab once. The current tab stays if it has goods, otherwise the fullest one
// is taken; later refreshes keep the tab even when it has sold out.
void GeneralStoreScreen::after_view_refreshed() {
  if (store_category_initialized_) return;
  if (store_items(active_store_category_).empty()) active_store_category_ = richest_store_category();
  store_category_initialized_ = true;
}

// Turns the focus id into a tab and a selected card, trying the objective's sale, then the goods
// on offer, then the player's sales. The first match wins; with no match nothing changes, and
// after_view_refreshed may still choose the tab.
void GeneralStoreScreen::apply_focus_selection() {
  const std::string& f = focus_id();
  // This id names the sell tab as a whole, so no card is selected here and the build falls back to
  // the first one.
  if (f == "spot_goods") {
    active_store_category_ = "sell";
    store_category_initialized_ = true;
    return;
  }
  // The objective's sale comes first: a good sold here may be bought here too.
  for (const Value& card : R::list(view(), "mainline_actions")) {
    const Value& command = R::section(card, "command");
    if (R::text(command, "type") != "trade.sell_spot_goods" || R::text(command, "item_id") != f) continue;
    selected_store_item_id_ = f;
    active_store_category_ = "sell";
    store_category_initialized_ = true;
    return;
  }
  for (const Value& row : R::list(view(), "purchases")) {
    if (!row.is_object() || R::text(row, "id") != f) continue;
    selected_store_item_id_ = f;
    // The default has to be the one store_items uses, or a row without a category would be
    // selected on a tab that doesn't list it.
    active_store_category_ = R::text(row, "category", "material");
    store_category_initialized_ = true;
    return;
  }
  for (const Value& row : R::list(view(), "sales")) {
    if (!row.is_object() || R::text(row, "id") != f) continue;
    selected_store_item_id_ = f;
    active_store_category_ = "sell";
    store_category_initialized_ = true;
    return;
  }
}

// Gives the next control to press towards the command's good: its tab while another is open, then
// its card while another is selected. Once both are right, or for a command of another type, it
// returns null. The names must match those build_general_store gives the tabs and cards.
gfx::Control* GeneralStoreScreen::way_to_objective(const Value& command) const {
  // The control that sells or buys it is not on the page yet: the tab or card that shows it.
  const std::string type = R::text(command, "type");
  std::string name;
  if (type == "trade.sell_spot_goods") {
    if (active_store_category_ != "sell")
      name = "StoreTab_sell";
    else if (selected_store_item_id_ != R::text(command, "item_id"))
      name = "StoreCard_" + R::text(command, "item_id");
  } else if (type == "market.buy_material") {
    const std::string item = R::text(command, "item_id");
    for (const Value& row : R::list(view(), "purchases")) {
      // The first purchase row with this id settles the answer; the loop stops there even if no
      // control needs pressing.
      if (R::text(row, "id") != item) continue;
      const std::string category = R::text(row, "category");
      if (active_store_category_ != category)
        name = "StoreTab_" + category;
      else if (selected_store_item_id_ != item)
        name = "StoreCard_" + item;
      break;
    }
  }
  return name.empty() ? nullptr : dynamic_cast<gfx::Control*>(content_host()->find_child(name));
}

// Collects one tab's goods in view order. The sell tab takes the sales rows as they are, so
// callers must still check that a row is an object; the other tabs filter the purchases by
// category, and a row without one counts as material.
Value GeneralStoreScreen::store_items(const std::string& category) const {
  Value items = Value::array();
  if (category == "sell") {
    for (const Value& row : R::list(view(), "sales")) items.push_back(row);
    return items;
  }
  for (const Value& row : R::list(view(), "purchases"))
    if (row.is_object() && R::text(row, "category", "material") == category) items.push_back(row);
  return items;
}

std::string GeneralStoreScreen::richest_store_category() const {
  std::string best = "food";
  size_t most = 0;
  for (const char* c : {"food", "daily", "material", "sell"}) {
    const size_t n = store_items(c).size();
    // Strictly greater, so a tie goes to the earlier tab: with 3 food, 5 daily and 5 material
    // goods the answer is daily. With no goods at all it stays food.
    if (n > most) {
      most = n;
      best = c;
    }
  }
  return best;
}

void GeneralStoreScreen::select_store_item(const std::string& id) {
  if (id.empty()) return;
  selected_store_item_id_ = id;
  // A card tap keeps the grid where it was.
  preserved_scroll_ = -1;
  preserved_category_.clear();
  // The offset has to be read before rebuild_page, because the rebuilt page has a new grid. The
  // tab is kept with it so that the offset is never applied to another tab's goods.
  if (gfx::ScrollContainer* grid = store_grid()) {
    preserved_scroll_ = grid->scroll().y;
    preserved_category_ = active_store_category_;
  }
  rebuild_page();
}

void GeneralStoreScreen::schedule_store_scroll_restore() {
  // An offset of 0 needs no restoring, and the -1 that marks nothing saved fails the same test.
  const bool restore = preserved_category_ == active_store_category_ && preserved_scroll_ > 0;
  const float offset = preserved_scroll_;
  // The saved offset is used up here whether or not it is restored, so a later build can't jump to
  // an old position.
  preserved_scroll_ = -1;
  preserved_category_.clear();
  if (!restore || get_tree() == nullptr) return;
  const int generation = rebuild_generation();
  // Three frames: the rebuilt grid has its size by then; a newer rebuild makes it give up.
  get_tree()->call_after_frames(3, [this, generation, offset] {
    if (generation != rebuild_generation()) return;
    gfx::ScrollContainer* grid = store_grid();
    if (grid == nullptr) return;
    // The new grid may be shorter than the old one: a saved 900 with a furthest scroll of 640
    // gives 640. The inner max keeps the upper bound from dropping below 0, which std::clamp
    // requires.
    grid->set_v_scroll(std::floor(std::clamp(offset, 0.f, std::max(0.f, grid->max_scroll().y))));
  });
}

// Lays out the page from top to bottom: hero, tabs, grid with selection panel, record button. It
// also settles the selection, so selected_store_item_id_ may change during a build.
void GeneralStoreScreen::build_general_store(gfx::VBoxContainer* column) {
  const float vw = viewport_width();
  const float vh = viewport() != nullptr ? viewport()->viewport_size().y : float(UIStyle::PAGE_HEIGHT);
  const bool wide = vw >= STORE_WIDE_BREAKPOINT;
  float hero = hero_height(page_id(), vw);
  // Below the wide breakpoint the hero takes at most 30% of the height, but that cap never drops
  // under 240: a height of 1000 caps it at 300, one of 700 at 240 rather than 210.
  if (!wide) hero = std::min(hero, std::max(240.f, 0.3f * vh));
  build_hero(column, hero);

  gfx::HBoxContainer* tabs = hbox(column, 4, "StoreTabs");
  for (const Value& c : R::list(view(), "categories")) {
    if (!c.is_object()) continue;
    const std::string id = R::text(c, "id");
    // The same four ids as in accept_tab; store_items and way_to_objective rely on them too, so a
    // new category must be added in each place.
    if (id != "food" && id != "daily" && id != "material" && id != "sell") continue;
    const bool active = id == active_store_category_;
    // Stand-in for the tab art, which carries the category's name.
    auto* tab = tabs->make_child<gfx::Button>(R::text(c, "title", "分类"), "StoreTab_" + id);
    tab->set_font(UIStyle::serif_bold_font(), 32);
    tab->set_custom_minimum_size({0, 84});
    tab->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    tab->set_focus_mode(gfx::FocusMode::None);
    tab->set_tooltip_text(R::text(c, "title", "分类"));
    ButtonLook look = WoodButton::look(
        active ? UIStyle::COLOR_BUILD_TAB_ACTIVE : UIStyle::COLOR_BUILD_TAB_INACTIVE,
        active ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_MARKET_LINE, UIStyle::COLOR_BUILD_TAB_ACTIVE,
        UIStyle::COLOR_FRAME_DARK, active ? UIStyle::COLOR_MARKET_GOLD : UIStyle::COLOR_MARKET_TEXT);
    if (active)
      look.normal(PaperPanel::framed(UIStyle::COLOR_BUILD_TAB_ACTIVE, UIStyle::COLOR_GRAIN_GOLD, 4, 12));
    look.apply(tab);
    tab->pressed.connect(this, [this, id] {
      active_store_category_ = id;
      // The old id belongs to the tab being left; once it is cleared, the build selects the first
      // good of the new tab.
      selected_store_item_id_.clear();
      rebuild_page();
    });
  }

  // Both boxes are handled through their common base, so the code below is the same whether the
  // panel sits beside the grid or under it.
  gfx::BoxContainer* content = wide ? static_cast<gfx::BoxContainer*>(hbox(column, 14, "StoreContent"))
                                    : static_cast<gfx::BoxContainer*>(vbox(column, 14, "StoreContent"));
  fill(content);
  auto* grid_area = content->make_child<gfx::ScrollContainer>("MarketV3Scroll");
  grid_area->set_horizontal_enabled(false);
  fill(grid_area);
  // On a small phone the sale panel's texts run to two lines each: the grid gives up height to it, so the
  // panel and its button stay on screen.
  grid_area->set_custom_minimum_size({0, wide || active_store_category_ != "sell" ? 320.f : 160.f});
  // Weighed against the selection panel's ratio of 2, so the two share spare room 3 to 2.
  grid_area->set_stretch_ratio(3);
  gfx::MarginContainer* gm = margins(grid_area, 26, 12, 26, 12, "GridMargin");
  gm->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* grid = gm->make_child<gfx::GridContainer>("StoreGrid");
  grid->set_columns(vw >= STORE_THREE_COLUMN_BREAKPOINT ? 3 : 2);
  grid->set_h_separation(12);
  grid->set_v_separation(12);
  grid->set_mouse_filter(gfx::MouseFilter::Ignore);

  // Must stay alive and unchanged until the end of this build: `selected` points into it, and the
  // cards are compared with it by address.
  const Value items = store_items(active_store_category_);
  const Value* selected = nullptr;
  if (items.empty()) {
    selected_store_item_id_.clear();
  } else {
    // There is no break, so if two rows share the id the last one is selected. Sales and purchase
    // rows may carry either `id` or `item_id`; `id` comes first here, for the cards and in the
    // panel.
    for (const Value& it : items)
      if (it.is_object() &&
          (has(it, "id") ? R::text(it, "id") : R::text(it, "item_id")) == selected_store_item_id_)
        selected = &it;
    // The selected good may be gone, sold out or on another tab. The first row then takes its
    // place, and its id is stored so that the next build finds it again.
    if (selected == nullptr && items[0].is_object()) {
      selected = &items[0];
      selected_store_item_id_ = has(items[0], "id") ? R::text(items[0], "id") : R::text(items[0], "item_id");
    }
  }
  const bool big = vw >= STORE_THREE_COLUMN_BREAKPOINT;
  for (const Value& it : items) {
    if (!it.is_object()) continue;
    const std::string id = has(it, "id") ? R::text(it, "id") : R::text(it, "item_id");
    // Compares addresses, not ids, so a single card is framed as selected even when ids repeat.
    const bool is_selected = selected == &it;
    auto* card = grid->make_child<gfx::Button>("", "StoreCard_" + id);
    // Room for the price's second line on a narrow card.
    card->set_custom_minimum_size({0, (big ? 330.f : 350.f) + 44.f});
    card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    card->set_focus_mode(gfx::FocusMode::None);
    card->set_long_press_time(STORE_CARD_LONG_PRESS_SECONDS);
    card->set_mouse_filter(gfx::MouseFilter::Pass);
    ButtonLook::of(PaperPanel::framed(UIStyle::COLOR_MARKET_PANEL,
                                      is_selected ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_MARKET_LINE,
                                      is_selected ? 5 : 2, 12))
        .hover(PaperPanel::framed(UIStyle::COLOR_MARKET_PANEL, UIStyle::COLOR_GRAIN_GOLD, is_selected ? 5 : 2,
                                  12))
        .pressed(PaperPanel::framed(UIStyle::COLOR_FRAME_DARK, UIStyle::COLOR_GRAIN_GOLD, 5, 12))
        .apply(card);
    gfx::MarginContainer* m = margins(card, 12, 12, 12, 12);
    m->set_full_rect();
    gfx::VBoxContainer* col = vbox(m, 6);
    const std::string name = R::text(it, "name", "货物");
    gfx::Label* n = KitText::add(col, TextRole::Heading, name)->sized(30)->tinted(UIStyle::COLOR_MARKET_TEXT);
    n->set_h_align(gfx::HAlign::Center);
    n->set_ellipsis(true);
    n->set_clip_text(true);
    MarketArt::add(col, R::text(it, "art"), name, MarketArt::Kind::Disc, big ? 170.f : 150.f);
    // Two lines at most: a narrow card still shows the whole price.
    gfx::Label* p = KitText::add(col, TextRole::Heading, R::text(it, "price_text"))
                        ->sized(30)
                        ->tinted(UIStyle::COLOR_MARKET_GOLD)
                        ->wrapping()
                        ->expanding();
    p->set_custom_minimum_size({0, 40});
    p->set_h_align(gfx::HAlign::Center);
    p->set_max_lines(2);
    p->set_ellipsis(true);
    let_presses_through(card);
    // A press that turned into a long press or a drag never selects: the button answers those itself.
    card->pressed.connect(this, [this, id] { select_store_item(id); });
  }

  if (items.empty()) {
    PaperPanel::note(gm, "今日无货", "这类货今日没有摆上柜台，明日会重新配货。")
        ->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  } else if (selected != nullptr) {
    gfx::PanelContainer* p = panel(
        content,
        PaperPanel::framed(UIStyle::COLOR_MARKET_PANEL, UIStyle::COLOR_MARKET_LINE, 2, 12, 18, wide ? 14 : 6),
        "SelectionPanel");
    p->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    p->set_stretch_ratio(2);
    build_store_panel(vbox(p, 12, "SelectionColumn"), *selected, active_store_category_ == "sell");
  }

  auto* record = WoodButton::add(column, "查看交易记录", 32, true, "TransactionRecordButton");
  record->set_custom_minimum_size({0, 108});
  record->set_tooltip_text("查看交易记录");
  record->pressed.connect(this, [this] { navigate("trade_orders", Value{{"active_tab", "history"}}, true); });
  // The restore looks the grid up again by name after its delay, so no pointer to this build's
  // grid is kept.
  schedule_store_scroll_restore();
}

// Fills the panel for one good and prepares store_command_. The item is read only during the
// build; the slider's callback outlives it and so works on copies of the name, unit and limit.
void GeneralStoreScreen::build_store_panel(gfx::VBoxContainer* panel_column, const Value& item,
                                           bool selling) {
  const std::string name = R::text(item, "name", "货物");
  // A phone under the wide breakpoint stacks the panel under the grid, and its height is short: the
  // title and its line share a row, and the amount and its button sit side by side, so the panel and
  // the record button under it stay on screen.
  const bool narrow = viewport() != nullptr && viewport()->viewport_size().x < STORE_WIDE_BREAKPOINT;
  gfx::Control* head =
      narrow ? static_cast<gfx::Control*>(hbox(panel_column, 12, "PanelHead")) : panel_column;
  KitText* title = KitText::add(head, TextRole::Heading, std::string(selling ? "卖出 " : "购入 ") + name)
                       ->sized(34)
                       ->tinted(UIStyle::COLOR_MARKET_GOLD);
  // Beside its line the title keeps its own width; the line wraps in what is left.
  if (!narrow) title->wrapping()->expanding();
  KitText::add(head, TextRole::Body, R::text(item, "stock_text") + " · " + R::text(item, "price_text"))
      ->tinted(UIStyle::COLOR_MARKET_TEXT)
      ->wrapping()
      ->expanding();
  const std::string id = has(item, "id") ? R::text(item, "id") : R::text(item, "item_id");
  const std::string unit = R::text(item, "unit_name", "份");
  std::string button_title;
  bool enabled = true;
  int64_t m = 0;
  if (selling) {
    m = has(item, "amount") ? R::whole(item, "amount") : R::whole(item, "available");
    // A row that reports 0 still gets a selector at 1; whether it can be sold is then left to the
    // preview.
    m = std::max<int64_t>(1, m);
    store_command_ = Value{{"type", "trade.sell_spot_goods"},
                           {"item_id", id},
                           {"amount", 1},
                           {"max_amount", m},
                           {"unit_name", unit}};
    button_title = "确认卖出";
  } else {
    store_command_ = R::section(item, "command");
    m = 1;
    bool found = false;
    // The first key present decides, even if its value is 0: with purchase_max 0 and
    // seller_remaining 10 the limit is 0. The command's own amounts are used only when none of the
    // three is there.
    for (std::string_view key : {"purchase_max", "seller_remaining", "seller_limit"}) {
      if (has(item, key)) {
        m = R::whole(item, key);
        found = true;
        break;
      }
    }
    if (!found) {
      if (has(store_command_, "max_amount"))
        m = R::whole(store_command_, "max_amount");
      else if (has(store_command_, "amount"))
        m = R::whole(store_command_, "amount");
    }
    store_command_["max_amount"] = m;
    store_command_["unit_name"] = unit;
    // Keeps the amount between 1 and the limit: a command asking for 8 with a limit of 5 starts at
    // 5. A limit of 0 is raised to 1 for the clamp alone; max_amount keeps the 0.
    store_command_["amount"] = std::clamp<int64_t>(
        std::max<int64_t>(1, R::whole(store_command_, "amount", 1)), 1, std::max<int64_t>(1, m));
    button_title = "确认购买";
    enabled = R::flag(item, "available") && m > 0;
  }
  const std::string reason = R::text(item, "disabled_reason");
  // A purchase with nothing left gets no selector, only its disabled button; a sale gets one every
  // time.
  const bool with_selector = selling || m > 0;
  gfx::Label* amount_label = nullptr;
  MarketSlider* slider = nullptr;
  gfx::Label* total_label = nullptr;
  gfx::Control* act = narrow && with_selector
                          ? static_cast<gfx::Control*>(hbox(panel_column, 12, "PanelAction"))
                          : panel_column;
  if (with_selector) {
    gfx::VBoxContainer* sel = vbox(act, 8, "QuantitySelector");
    sel->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    amount_label = KitText::add(sel, TextRole::Heading, "")
                       ->sized(28)
                       ->tinted(UIStyle::COLOR_MARKET_TEXT)
                       ->wrapping()
                       ->expanding();
    slider = sel->make_child<MarketSlider>("QuantitySlider");
    total_label = KitText::add(sel, TextRole::Heading, "")
                      ->sized(28)
                      ->tinted(UIStyle::COLOR_MARKET_GOLD)
                      ->wrapping()
                      ->expanding();
  }
  gfx::Button* button = command_look_button(act, button_title, enabled, "StoreActionButton", reason);
  if (act != panel_column) {
    button->set_h_size_flags(gfx::SIZE_FILL);
    button->set_custom_minimum_size({260, button->custom_minimum_size().y});
  }
  // Reads store_command_ when pressed, not when connected, so the amount last set on the slider is
  // the one sent for confirmation.
  button->pressed.connect(this, [this, button_title] { request_confirmation(store_command_, button_title); });
  // Without a selector the labels and the slider are null, so nothing below may run.
  if (!with_selector) {
    if (enabled) note_guide_candidate(store_command_, button);
    return;
  }

  const int64_t max_amount = MarketHubViewModel::quantity_max(store_command_);
  const int64_t start = std::clamp<int64_t>(R::whole(store_command_, "amount", 1), 1, max_amount);
  store_command_["amount"] = start;
  store_command_["max_amount"] = max_amount;
  slider->set_range(1, double(max_amount));
  slider->set_step(1);
  slider->set_value(double(start));
  // With a limit of 1 there is no amount to choose.
  slider->set_locked(max_amount <= 1);
  // Runs for the starting amount and on each slider change: it writes the amount into the command,
  // asks for a new preview, then sets the labels, the button text and its state from that. The
  // command must be updated first, or the price would belong to the previous amount.
  auto update = [this, name, unit, selling, max_amount, amount_label, total_label, button,
                 button_title](double v) {
    // The slider reports a double; it is rounded to the nearest whole amount, so 2.6 becomes 3,
    // and kept within 1 and the limit.
    const int64_t n = std::clamp<int64_t>(int64_t(std::llround(v)), 1, max_amount);
    store_command_["amount"] = n;
    const Value preview = hub() != nullptr ? preview_of(store_command_)
                                           : Value{{"available", false}, {"blocked", true}, {"cost", 0}};
    // A sale shows the net sum from the quote, a purchase its cost; both are in wen.
    const int64_t wen =
        selling ? R::whole(R::section(preview, "quote"), "net_wen") : R::whole(preview, "cost");
    const std::string verb = selling ? "可得" : "合计";
    const std::string unit_price =
        selling
            ? " · 折合" +
                  PlayerFacingNames::format_money_wen(R::whole(R::section(preview, "quote"), "unit_price")) +
                  "/" + unit
            : "";
    amount_label->set_text("数量：" + std::to_string(n) + unit + (selling ? " / 可售" : " / 今日最多") +
                           std::to_string(max_amount) + unit);
    total_label->set_text(name + " · " + verb + PlayerFacingNames::format_money_wen(wen) + unit_price);
    const std::string text = button_title + "\n" + std::to_string(n) + unit + " · " + verb +
                             PlayerFacingNames::format_money_wen(wen) + unit_price;
    button->set_text(text);
    button->set_tooltip_text(replace_all(text, "\n", " · "));
    // The preview has the last word here, replacing the state the button was created with.
    button->set_disabled(!MarketHubViewModel::preview_available(preview));
  };
  // The slider's signal is connected only after this, so setting its range and value above didn't
  // fill in the texts; this call does.
  update(double(start));
  // The guide points here only when the preview lets the amount shown through.
  if (!button->disabled()) note_guide_candidate(store_command_, button);
  slider->value_changed.connect(this, update);
}

}  // namespace tv::ui
