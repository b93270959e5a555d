/*
 * Draws the market's pages, one page per screen object: the square with its shop fronts, the grain
 * market, the general store, the order board and the pawn shop. refresh_view() turns the game
 * snapshot into view_, and rebuild_page() replaces the page's controls with new ones built from
 * it, so selections are kept as ids and not as controls. A trade goes from its button through
 * request_confirmation() and the confirmation card to confirm_pending_command(), which dispatches
 * it and plays an animation. action_busy_ holds off a second trade meanwhile. Popups, confirmation
 * card and toast sit beside the page host and so survive a rebuild.
 */
#include "ui/screens/market/MarketV3Screen.h"

// Sections: building helpers · construction and the route · refresh, focus
// and rebuild · navigation · frame (top bar, hero) · overview · grain market ·
// general store · orders · pawn shop · buttons of the confirmation road ·
// confirmation and transaction · info popups.

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/SceneTree.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/HSlider.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/market/ForecastCurveChart.h"
#include "ui/components/market/MarketArt.h"
#include "ui/components/market/MarketSlider.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/guide/GuideTargetIds.h"
#include "ui/guide/GuideTargetRegistry.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/market/MarketHubViewModel.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;
using R = ViewReads;

constexpr Color DARK_BG = Color::hex(0x1B140F);
constexpr Color PANEL_DARK = Color::hex(0x2A1F17);
constexpr Color BORDER_BROWN = Color::hex(0x6B4A2E);
constexpr Color GOLD_BRIGHT = Color::hex(0xF5D188);
constexpr Color SALMON = Color::hex(0xE58972);
// Gains are red and losses green, as Chinese market boards show them. The contracts popup picks
// between the two by the sign of the profit, and zero counts as a gain.
constexpr Color GAIN_RED = Color::hex(0xB7492B);
constexpr Color LOSS_GREEN = Color::hex(0x46633A);
constexpr Color MUTED = Color::hex(0x7A6448);
constexpr Color PAPER_TEXT = Color::hex(0xE6D3AE);
constexpr Color BUTTON_GREEN = Color::hex(0x4B6438);
constexpr Color BUTTON_OLIVE = Color::hex(0x7C7A3A);
constexpr Color BUTTON_BROWN = Color::hex(0x6B4328);
constexpr Color BUTTON_RUST = Color::hex(0xB07A55);
constexpr Color BUTTON_DISABLED = Color::hex(0x5A5046);

std::string money(int64_t wen) { return PlayerFacingNames::format_money_wen(wen); }

// Strips spaces, tabs and newlines at both ends and leaves those inside alone: "  a b\n" becomes
// "a b". A text made of blanks gives an empty string, which lets callers test a reason or a cost
// with empty().
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\n");
  return s.substr(a, b - a + 1);
}

// Replaces every occurrence of one text, here mostly to flatten a two-line button caption into a
// one-line tooltip or title: "买\n3文" becomes "买 · 3文". The text searched for must not be empty,
// since an empty search matches at each position and the loop would not end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a replacement that itself contains the
  // searched text is not replaced again.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// ============================================================================
// Building helpers
// ============================================================================

// The market's boards: the kit's flat board with the market's wide side margins.
gfx::StyleBoxFlat market_board(Color fill, Color border, float border_width, float radius) {
  // Callers that need other insets overwrite content_margin on the returned style before they set
  // it, since the style is a plain value and the change stays with that one panel.
  return PaperPanel::board({.fill = fill,
                            .border = border,
                            .border_width = border_width,
                            .radius = radius,
                            .margin_x = 18,
                            .margin_y = 14});
}

// The panel ignores the pointer so that a decorative board does not swallow a press meant for what
// lies behind it. The two popup cards set the filter back to Stop after calling this.
gfx::PanelContainer* panel(gfx::Control* parent, const gfx::StyleBoxFlat& style, const char* name = "Panel") {
  auto* p = parent->make_child<gfx::PanelContainer>(name);
  p->set_style(style);
  p->set_mouse_filter(gfx::MouseFilter::Ignore);
  return p;
}

// Like panel() and hbox(), the box is owned by its parent and the returned pointer is a plain
// reference. It is valid until the parent is discarded, which for page controls means the next
// rebuild.
gfx::VBoxContainer* vbox(gfx::Control* parent, float separation, const char* name = "Column") {
  auto* b = parent->make_child<gfx::VBoxContainer>(name);
  b->set_separation(separation);
  b->set_mouse_filter(gfx::MouseFilter::Ignore);
  return b;
}

gfx::HBoxContainer* hbox(gfx::Control* parent, float separation, const char* name = "Row") {
  auto* b = parent->make_child<gfx::HBoxContainer>(name);
  b->set_separation(separation);
  b->set_mouse_filter(gfx::MouseFilter::Ignore);
  return b;
}

// The values go left, top, right, bottom. The container ignores the pointer, so it can lie over a
// whole button as the frame for its contents.
gfx::MarginContainer* margins(gfx::Control* parent, float left, float top, float right, float bottom,
                              const char* name = "Margin") {
  auto* m = parent->make_child<gfx::MarginContainer>(name);
  m->set_margin(gfx::Side::Left, left);
  m->set_margin(gfx::Side::Top, top);
  m->set_margin(gfx::Side::Right, right);
  m->set_margin(gfx::Side::Bottom, bottom);
  m->set_mouse_filter(gfx::MouseFilter::Ignore);
  return m;
}

// The sheet is returned so that a caller can still set its size flags, as the empty store grid
// does. Title and body both wrap, so long texts make the sheet taller instead of wider.
gfx::PanelContainer* paper_message(gfx::Control* parent, const std::string& title, const std::string& body) {
  gfx::StyleBoxFlat s = market_board(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 2, 12);
  s.content_margin = {28, 20, 28, 20};
  gfx::PanelContainer* p = panel(parent, s, "PaperMessage");
  gfx::VBoxContainer* col = vbox(p, 8);
  KitText::add(col, TextRole::Heading, title)
      ->sized(32)
      ->tinted(UIStyle::COLOR_FAMINE_RED)
      ->wrapping()
      ->expanding();
  KitText::add(col, TextRole::Body, body)->wrapping()->expanding();
  return p;
}

// The parent takes ownership of the new picture and hands back a plain pointer. Width is left to
// the container and only a minimum height is asked for, so the same helper serves cards of
// different widths.
MarketArt* art(gfx::Control* parent, std::string_view path, std::string_view caption, MarketArt::Kind kind,
               float min_height, MarketArt::Fit fit = MarketArt::Fit::Contain) {
  auto* a = parent->add(std::make_unique<MarketArt>(path, caption, kind, fit));
  a->set_custom_minimum_size({0, min_height});
  a->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  a->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  return a;
}

// The market's button: a board that takes a gold frame when touched.
ButtonLook market_look(Color fill, Color border, Color hover, Color pressed, Color text) {
  // Normal and disabled boards have a border of 2 and touched ones a border of 3. The look takes
  // effect only on apply(), which lets callers override single states first, as plain_button()
  // does for hover and the tab rows do for normal.
  return ButtonLook::of(market_board(fill, border, 2, 12))
      .hover(market_board(hover, GOLD_BRIGHT, 3, 12))
      .pressed(market_board(pressed, GOLD_BRIGHT, 3, 12))
      .disabled(market_board(BUTTON_DISABLED, UIStyle::COLOR_MUD_WALL, 2, 12))
      .text(text)
      .disabled_text(UIStyle::COLOR_CARD_PAPER_DARK);
}

/// A text button in dark wood (the market's plain button).
gfx::Button* plain_button(gfx::Control* parent, const std::string& title, int font_size, bool bold,
                          const char* name = "PlainButton") {
  // Builds the button in the dark look, but callers may apply another look afterwards, and the
  // later one is what shows. command_look_button() and grain_action_button() rely on this to
  // recolour it.
  auto* b = parent->make_child<gfx::Button>(title, name);
  b->set_font(bold ? UIStyle::serif_bold_font() : UIStyle::serif_regular_font(),
              UIStyle::readable_font_size(font_size));
  b->set_focus_mode(gfx::FocusMode::None);
  b->set_text_align(gfx::HAlign::Center);
  market_look(PANEL_DARK, BORDER_BROWN, PANEL_DARK, UIStyle::COLOR_FRAME_DARK, PAPER_TEXT)
      .hover(market_board(PANEL_DARK, UIStyle::COLOR_GRAIN_GOLD, 2, 12))
      .apply(b);
  return b;
}

/// Turns a whole card into one press target: its parts let the pointer through to it.
void let_presses_through(gfx::Control* root) {
  // Walks down the whole subtree but leaves the root itself alone, since the root is the button
  // that should receive the press. It changes the children that exist at the time of the call, so
  // it has to run after the card's contents are built; a label added later would keep its own
  // filter.
  for (Node* n : root->get_children()) {
    if (auto* c = dynamic_cast<gfx::Control*>(n)) {
      c->set_mouse_filter(gfx::MouseFilter::Ignore);
      let_presses_through(c);
    }
  }
}

void fill(gfx::Control* c) {
  c->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  c->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
}

/// Takes a node off screen at once and frees it at the end of the frame (a
/// press may still be unwinding inside it).
void discard(gfx::Control* c) {
  if (c == nullptr) return;
  // A discarded node stays in the tree until the frame ends, beside the replacement built
  // meanwhile. Renaming it keeps a search by name from finding the old node instead of the new
  // one.
  c->set_name("Discarded");
  c->hide();
  c->queue_free();
}

// The upper end of the slider. The first key present wins, even if a later one is smaller, and the
// result is raised to at least 1 so that a range from 1 to the maximum is never inverted. With
// seller_remaining 4 and seller_limit 6 the answer is 4; with max_amount 0, or with none of the
// keys, it is 1.
int64_t quantity_max(const Value& command) {
  for (std::string_view key : {"max_amount", "purchase_max", "seller_remaining", "seller_limit", "amount"})
    if (has(command, key)) return std::max<int64_t>(1, R::whole(command, key));
  return 1;
}

// Decides by command type whether the confirmation card offers a slider, and with it whether
// request_confirmation() clamps the amount. A new command whose amount the player may choose has
// to be listed here, or its amount goes through as it came.
bool uses_quantity_slider(const std::string& type) {
  return type == "market.open_ticket" || type == "market.buy_material" || type == "market.buy_spot_grain" ||
         type == "trade.sell_spot_goods";
}

// "available" outranks "blocked", and a preview that carries neither counts as possible. So
// {available: false, blocked: false} is refused, while an empty preview is let through.
bool preview_available(const Value& preview) {
  if (has(preview, "available")) return R::flag(preview, "available");
  if (has(preview, "blocked")) return !R::flag(preview, "blocked");
  return true;
}

// One row per page, looked up by page id. source_height is the hero's height at a view 841 wide,
// and hero_height() scales it from there.
struct HeroInfo {
  const char* page;
  const char* short_title;
  float source_height;
};
// The overview's height is 0 because that page lays its picture over the full host and does not
// call build_hero().
constexpr HeroInfo HEROES[] = {{"overview", "集市", 0},
                               {"grain_market", "粮市", 610},
                               {"general_store", "百货铺", 750},
                               {"trade_orders", "牙行", 815},
                               {"pawn_shop", "当铺", 734}};

}  // namespace

// ============================================================================
// Construction and the route
// ============================================================================

MarketV3Screen::MarketV3Screen(std::string page_id)
    : gfx::Control("MarketV3Screen"), page_id_(std::move(page_id)) {
  // The child order matters: the page host comes first and the info, confirmation and animation
  // layers follow it. Nothing is drawn from game data yet, because the hub and the route
  // parameters arrive later; _ready() or setup() fills the page.
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_focus_mode(gfx::FocusMode::None);
  set_clip_contents(true);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  content_host_ = new_content_host();
  build_info_popup_layer();
  build_modal_layer();
  build_animation_layer();
}

// A destructor's body runs before the members are destroyed, so the lifetime that deferred calls
// check ends while the members are still whole.
MarketV3Screen::~MarketV3Screen() { end_lifetime(); }

// The compact top bar uses these names. A page id without a row gets the view model's default
// title.
std::string MarketV3Screen::short_title(const std::string& page_id) {
  for (const HeroInfo& h : HEROES)
    if (page_id == h.page) return h.short_title;
  return MarketHubViewModel::DEFAULT_TITLE;
}

// Scales the height with the view's width so that the proportions hold. For the grain market at a
// width of 1080 that is 610 * 1080 / 841, about 783. A page missing from the table is treated as
// 680 high.
float MarketV3Screen::hero_height(const std::string& page_id, float viewport_width) {
  float source = 680;
  for (const HeroInfo& h : HEROES)
    if (page_id == h.page) source = h.source_height;
  return source * viewport_width / 841.f;
}

// setup() may have run before the screen was in the tree, when it stores the hub, the focus and
// the tab but draws nothing. This is where that stored state is first shown.
void MarketV3Screen::_ready() { refresh_view(); }

// A null hub is ignored, so a later call cannot take away a hub that is already set.
void MarketV3Screen::set_game_data_center(GameDataCenter* hub) {
  if (hub != nullptr) hub_ = hub;
}

// Takes over hub, focus and tab from the route, and may be called again on a screen that is
// already showing. Parameters that are absent leave the current state as it is, so a plain return
// to the page keeps the player's tab and selection.
void MarketV3Screen::setup(const Value& params) {
  if (has(params, GAME_DATA_CENTER_KEY)) hub_ = hub_of(params);
  const std::string requested = has(params, "focus_id") ? R::text(params, "focus_id") : focus_id_;
  // A focus is applied once per value. A changed id rearms it; the same id coming again does not,
  // so a later refresh cannot pull the player back from a tab chosen since.
  if (requested != focus_id_) focus_applied_ = false;
  focus_id_ = requested;
  if (has(params, "active_tab")) {
    const std::string tab = R::text(params, "active_tab");
    // Tab ids are checked against the page they belong to, and an unknown one is dropped without
    // touching the current tab. If a new focus comes along with the tab, apply_focus_selection()
    // runs later in the refresh and may still overrule it.
    auto one_of = [&tab](std::initializer_list<std::string_view> ids) {
      return std::find(ids.begin(), ids.end(), tab) != ids.end();
    };
    if (page_id_ == "general_store" && one_of({"food", "daily", "material", "sell"})) {
      active_store_category_ = tab;
      // Marks the category as chosen, so refresh_view() does not replace it with another one when
      // it happens to be empty.
      store_category_initialized_ = true;
    } else if (page_id_ == "trade_orders" && one_of({"available", "accepted", "history"})) {
      active_order_tab_ = tab;
    } else if (page_id_ == "pawn_shop" && one_of({"available", "tickets", "redeem"})) {
      active_pawn_tab_ = tab;
    }
  }
  // Outside the tree there is no viewport to measure, and without a hub there is nothing to build
  // from; the values stored above wait for _ready().
  if (!is_inside_tree() || hub_ == nullptr) return;
  refresh_view();
  // The overview has no item of its own to focus on, so it passes the focus to the shop that holds
  // it. The hand-over is deferred so that the navigation does not start in the middle of this
  // setup.
  if (page_id_ == "overview" && !focus_id_.empty() && get_tree() != nullptr)
    defer([this] { redirect_focus(); });
}

// Writes the state under the same keys that setup() reads, so the result can be handed back to
// setup() to restore the tab. Pages without tabs return the focus alone.
std::optional<Value> MarketV3Screen::get_route_state_params() const {
  Value params{{"focus_id", focus_id_}};
  if (page_id_ == "general_store") params["active_tab"] = active_store_category_;
  if (page_id_ == "trade_orders") params["active_tab"] = active_order_tab_;
  if (page_id_ == "pawn_shop") params["active_tab"] = active_pawn_tab_;
  return params;
}

// Closes one thing per press and reports whether the press was used up. With a confirmation opened
// from the contracts popup, the first press closes the card and brings the popup back, the second
// closes the popup, and the third leaves the page. On the square with nothing open it returns
// false and leaves the press to the caller.
bool MarketV3Screen::handle_system_back() {
  // The popup can be tested first because request_confirmation() hides it while the card is up, so
  // the two are not visible together on that road.
  if (info_popup_open()) {
    close_info_popup();
    return true;
  }
  if (confirmation_open()) {
    close_confirmation();
    return true;
  }
  if (page_id_ == "overview") return false;
  back_to_market();
  return true;
}

bool MarketV3Screen::confirmation_open() const {
  return modal_layer_ != nullptr && modal_layer_->is_visible();
}
bool MarketV3Screen::info_popup_open() const { return info_layer_ != nullptr && info_layer_->is_visible(); }

// Looks the grid up by name on each call instead of keeping a pointer, because a rebuild replaces
// it. Pages other than the store have no node of that name and give null.
gfx::ScrollContainer* MarketV3Screen::store_grid() const {
  return content_host_ == nullptr
             ? nullptr
             : dynamic_cast<gfx::ScrollContainer*>(content_host_->find_child("MarketV3Scroll"));
}

void MarketV3Screen::defer(std::function<void()> call) {
  if (get_tree() == nullptr) return;
  // At the end of this frame, after the rebuild that asked for it; dropped with the page.
  std::weak_ptr<void> life = lifetime();
  get_tree()->call_deferred([life, call = std::move(call)] {
    if (!life.expired()) call();
  });
}

// Without a viewport the design width stands in, so layout choices made before the screen is
// attached still get a sensible number.
float MarketV3Screen::viewport_width() const {
  if (const gfx::Viewport* vp = viewport()) return vp->viewport_size().x;
  return float(UIStyle::PAGE_WIDTH);
}

// ============================================================================
// Refresh, focus and rebuild
// ============================================================================

void MarketV3Screen::refresh_view() {
  // Without a hub the rebuild shows the notice that the market is unavailable. view_ is left
  // alone, and the focus stays unapplied until a hub is there.
  if (hub_ == nullptr) {
    rebuild_page();
    return;
  }
  // view_ is replaced as a whole, so references and pointers into the old one are void after this
  // line. Button handlers therefore capture ids and copies of commands, not rows.
  view_ = MarketHubViewModel::build(*hub_->snapshot(), page_id_, focus_id_);
  bool applied = false;
  // The focus is settled before the rebuild, so the first drawing already shows the right tab and
  // selected card. What needs finished controls, such as scrolling to a card, waits for
  // after_focus_applied().
  if (!focus_applied_ && !focus_id_.empty()) {
    apply_focus_selection();
    focus_applied_ = true;
    applied = true;
  }
  // Runs once for the store's first view, and moves off the starting category only if that one has
  // no goods. A category set by route or focus has already raised the flag and is kept even when
  // empty.
  if (page_id_ == "general_store" && !store_category_initialized_) {
    if (store_items(active_store_category_).empty()) active_store_category_ = richest_store_category();
    store_category_initialized_ = true;
  }
  rebuild_page();
  if (applied) defer([this] { after_focus_applied(); });
}

// Turns the focus id into a tab and a selected id by looking for it in the lists of view_. An id
// found nowhere changes nothing, and the page then opens on its ordinary tab and first item.
void MarketV3Screen::apply_focus_selection() {
  const std::string& f = focus_id_;
  auto find_in = [this, &f](const char* key) {
    for (const Value& row : R::list(view_, key))
      if (row.is_object() && R::text(row, "id") == f) return true;
    return false;
  };
  if (page_id_ == "grain_market") {
    // A focus that names a main-line action selects no grain: its button is already shown above
    // the grain cards, and the player's chosen grain stays on the board.
    if (find_in("mainline_actions")) return;
    if (find_in("grains")) selected_grain_id_ = f;
  } else if (page_id_ == "general_store") {
    // Here the focus names the whole selling side and no single good, so the selection is left
    // open and the first good on sale becomes the selected one.
    if (f == "spot_goods") {
      active_store_category_ = "sell";
      store_category_initialized_ = true;
      return;
    }
    // The objective's sale comes first: a good sold here may be bought here too.
    for (const Value& card : R::list(view_, "mainline_actions")) {
      const Value& command = R::section(card, "command");
      if (R::text(command, "type") != "trade.sell_spot_goods" || R::text(command, "item_id") != f) continue;
      selected_store_item_id_ = f;
      active_store_category_ = "sell";
      store_category_initialized_ = true;
      return;
    }
    for (const Value& row : R::list(view_, "purchases")) {
      if (!row.is_object() || R::text(row, "id") != f) continue;
      selected_store_item_id_ = f;
      // The default category has to match the one in store_items(). If they differed, a good
      // without a category would be selected on a tab that does not list it.
      active_store_category_ = R::text(row, "category", "material");
      store_category_initialized_ = true;
      return;
    }
    if (find_in("sales")) {
      selected_store_item_id_ = f;
      active_store_category_ = "sell";
      store_category_initialized_ = true;
    }
  } else if (page_id_ == "trade_orders") {
    // Real order ids are tried before the general words, list by list, so an order that can be
    // accepted wins over one with the same id in the history. The words accepted_orders, orders,
    // daily_orders and trade_orders choose a tab without pointing at a card.
    if (find_in("available_orders"))
      active_order_tab_ = "available";
    else if (find_in("accepted_orders"))
      active_order_tab_ = "accepted";
    else if (find_in("order_history"))
      active_order_tab_ = "history";
    else if (f == "accepted_orders")
      active_order_tab_ = "accepted";
    else if (f == "orders" || f == "daily_orders" || f == "trade_orders")
      active_order_tab_ = "available";
  } else if (page_id_ == "pawn_shop") {
    // The word redeem_tickets opens the redeem tab, while the id of a ticket opens the tickets
    // tab, where that ticket is selected.
    if (f == "redeem_tickets") {
      active_pawn_tab_ = "redeem";
    } else if (find_in("pledgeable_items")) {
      selected_pawn_item_id_ = f;
      active_pawn_tab_ = "available";
    } else if (find_in("tickets")) {
      selected_pawn_item_id_ = f;
      active_pawn_tab_ = "tickets";
    }
  }
}

// Runs deferred, after the page has been rebuilt. For the grain market the focus may name a popup,
// which is opened as if its feature button had been pressed.
void MarketV3Screen::after_focus_applied() {
  if (page_id_ == "grain_market") {
    if (focus_id_ == "contracts" || focus_id_ == "contract" || focus_id_ == "粮契")
      activate_feature("contracts");
    if (focus_id_ == "market_news" || focus_id_ == "市井消息") activate_feature("market_news");
  } else if (page_id_ == "trade_orders" && !focus_id_.empty() && content_host_ != nullptr) {
    auto* scroll = dynamic_cast<gfx::ScrollContainer*>(content_host_->find_child("PageScroll"));
    // The name has to match the one order_card() gives its panel. If the order is not on the open
    // tab the search finds nothing and the page stays at the top.
    auto* card = dynamic_cast<gfx::Control*>(content_host_->find_child("MarketV3Order_" + focus_id_));
    if (scroll != nullptr && card != nullptr) scroll->ensure_control_visible(card);
  }
}

// The conditions are tested again because this runs deferred, and focus or hub may have changed
// since it was queued. If no shop matches the focus, the player stays on the square and the focus
// is kept.
void MarketV3Screen::redirect_focus() {
  if (page_id_ != "overview" || hub_ == nullptr || focus_id_.empty()) return;
  const std::string route = MarketHubViewModel::route_for_focus(*hub_->snapshot(), focus_id_);
  if (route.empty()) return;
  // The overview is cached: it forgets the focus it handed on, so coming back
  // to the square later does not send the player off again.
  const std::string focus = focus_id_;
  focus_id_.clear();
  focus_applied_ = false;
  view_["focus_id"] = "";
  navigate(route, Value{{"focus_id", focus}}, false);
}

// Gives a command an identity that leaves the amount out, so moving a slider does not change it.
// The first id found completes the key: accepting order o7 gives "trade.accept_order:o7", and a
// command with none of the three ids is known by its type alone, so two such commands share one
// key.
std::string MarketV3Screen::command_key(const Value& command) {
  std::string key = R::text(command, "type");
  for (std::string_view k : {"order_id", "ticket_id", "item_id"})
    if (has(command, k)) return key + ":" + R::text(command, k);
  return key;
}

// Collects controls that carry out a command while the page is being built. Order counts:
// point_guide_at_objective() takes the first control with a matching key, so what is built higher
// up wins.
void MarketV3Screen::note_guide_candidate(const Value& command, gfx::Control* control) {
  if (control != nullptr && command.is_object() && !command.empty())
    guide_candidates_.emplace_back(command_key(command), control);
}

// Names the next press on the way to a command that has no button on the page yet: first the tab,
// then the card. For a sale of rice seen from the food tab it gives StoreTab_sell; once that tab
// is open it gives the good's card. If tab and card are already right it returns null, for no
// further press would bring the button up.
gfx::Control* MarketV3Screen::way_to_objective(const Value& command) const {
  // The control that does it is not on the page yet: the tab or card that shows it.
  const std::string type = R::text(command, "type");
  std::string name;
  if (page_id_ == "general_store" && type == "trade.sell_spot_goods") {
    if (active_store_category_ != "sell")
      name = "StoreTab_sell";
    else if (selected_store_item_id_ != R::text(command, "item_id"))
      name = "StoreCard_" + R::text(command, "item_id");
  } else if (page_id_ == "general_store" && type == "market.buy_material") {
    const std::string item = R::text(command, "item_id");
    for (const Value& row : R::list(view_, "purchases")) {
      if (R::text(row, "id") != item) continue;
      const std::string category = R::text(row, "category");
      if (active_store_category_ != category)
        name = "StoreTab_" + category;
      else if (selected_store_item_id_ != item)
        name = "StoreCard_" + item;
      break;
    }
  } else if (page_id_ == "trade_orders") {
    // Accepting happens on the available tab, and any other order command is looked for among the
    // accepted orders.
    const std::string tab = type == "trade.accept_order" ? "available" : "accepted";
    if (active_order_tab_ != tab) name = "Tab_" + tab;
  }
  // The names must match those given by the store's builders and by art_tab_row(). A tab or card
  // that was not built gives null, and the guide then has no target on this page.
  return name.empty() ? nullptr : dynamic_cast<gfx::Control*>(content_host_->find_child(name));
}

// Chooses the control for the current objective after each rebuild. Only the first well-formed
// main-line action counts; its own button is preferred, and failing that the tab or card leading
// to it. Without such an action the earlier target is withdrawn and none is set.
void MarketV3Screen::point_guide_at_objective() {
  gfx::Control* pick = nullptr;
  for (const Value& card : R::list(view_, "mainline_actions")) {
    if (!card.is_object()) continue;
    const Value& command = R::section(card, "command");
    const std::string key = command_key(command);
    for (const auto& [k, control] : guide_candidates_) {
      if (k == key) {
        pick = control;
        break;
      }
    }
    if (pick == nullptr) pick = way_to_objective(command);
    break;
  }
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  // Only our own entry is taken back: the hub's card may hold the id by now.
  if (!guide_pointed_life_.expired() && guide_pointed_ != pick)
    guide.unregister_target(guide_ids::MAINLINE_ACTION, guide_pointed_);
  guide_pointed_ = pick;
  // The weak lifetime tells whether guide_pointed_ may still be used. The pointer belongs to a
  // page control that the next rebuild discards, so it must be checked before each use.
  guide_pointed_life_ = pick != nullptr ? pick->lifetime() : std::weak_ptr<void>{};
  if (pick == nullptr) return;
  guide.register_target(guide_ids::MAINLINE_ACTION, pick);
  // A fresh page starts at the top; the objective's control may lie below the fold.
  if (content_host_->find_child("PageScroll") == nullptr || get_tree() == nullptr) return;
  // The wait gives the new page time to be laid out. The number of the rebuild is remembered,
  // because by then another rebuild may have replaced the controls, and scrolling to this target
  // would be out of date.
  const int generation = rebuild_generation_;
  get_tree()->call_after_frames(
      2,
      [this, generation] {
        if (generation != rebuild_generation_ || guide_pointed_life_.expired()) return;
        if (auto* page = dynamic_cast<gfx::ScrollContainer*>(content_host_->find_child("PageScroll")))
          page->ensure_control_visible(guide_pointed_);
      },
      this);
}

gfx::Control* MarketV3Screen::new_content_host() {
  auto* host = make_child<gfx::Control>("ContentHost");
  host->set_full_rect();
  host->set_mouse_filter(gfx::MouseFilter::Ignore);
  // A new child is added at the end, which would put a rebuilt page behind the popup, confirmation
  // and toast layers in the child order. Moving it to the front of the list restores the order of
  // the constructor.
  move_child(host, 0);
  return host;
}

// Replaces the whole page from view_ and the selected ids, without asking the game for fresh data;
// refresh_view() does that first when it is needed. A press handler may call it although its own
// button is among the discarded controls, because they are freed only at the end of the frame.
void MarketV3Screen::rebuild_page() {
  // Raised before anything else, so that frame callbacks waiting for the old page see a different
  // number and give up.
  ++rebuild_generation_;
  discard(content_host_);
  content_host_ = new_content_host();
  // The candidates are bare pointers into the page just discarded. They have to go before
  // build_content() collects new ones, or the guide could be pointed at a dying button.
  guide_candidates_.clear();
  build_content();
  point_guide_at_objective();
}

void MarketV3Screen::build_content() {
  // Without game data a plain notice replaces the page, and the return keeps the builders below
  // from running on an empty view.
  if (hub_ == nullptr) {
    auto* bg = content_host_->make_child<gfx::ColorRect>(DARK_BG, "Unavailable");
    bg->set_full_rect();
    bg->set_mouse_filter(gfx::MouseFilter::Ignore);
    gfx::Label* l = KitText::add(bg, TextRole::Heading, UNAVAILABLE_TEXT)->tinted(PAPER_TEXT);
    l->set_full_rect();
    l->set_h_align(gfx::HAlign::Center);
    l->set_v_align(gfx::VAlign::Center);
    return;
  }
  if (page_id_ == "overview") {
    build_overview(content_host_);
    return;
  }
  gfx::VBoxContainer* column = build_sub_page_frame(content_host_);
  // The store leaves here because it scrolls its goods grid alone and keeps hero, tabs and
  // purchase panel in place. The remaining pages share one scroll area in which the hero moves
  // along with the content.
  if (page_id_ == "general_store") {
    build_general_store(column);
    return;
  }
  auto* scroll = column->make_child<gfx::ScrollContainer>("PageScroll");
  scroll->set_horizontal_enabled(false);
  fill(scroll);
  gfx::VBoxContainer* body = vbox(scroll, 18, "PageBody");
  body->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  body->set_custom_minimum_size({0, 1700});
  // The hero is handed on to the grain market, which hangs its price board on it.
  gfx::Control* hero = build_hero(body, hero_height(page_id_, viewport_width()));
  gfx::MarginContainer* section = margins(body, 26, 12, 26, 28, "SectionMargin");
  gfx::VBoxContainer* content = vbox(section, 18, "Sections");
  if (page_id_ == "grain_market")
    build_grain_market(content, hero);
  else if (page_id_ == "trade_orders")
    build_trade_orders(content);
  else if (page_id_ == "pawn_shop")
    build_pawn_shop(content);
}

// ============================================================================
// Navigation
// ============================================================================

void MarketV3Screen::navigate(const std::string& route, const Value& params, bool save_history) {
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, params, save_history);
}

// Goes back along the router's history and names the market as the place to land when there is
// none.
void MarketV3Screen::back_to_market() {
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default("market");
}

void MarketV3Screen::return_home() {
  navigate("world_hub", Value{{"layer", "home"}, {"_reset_navigation_root", true}}, false);
}

// ============================================================================
// Frame: top bar, hero
// ============================================================================

gfx::VBoxContainer* MarketV3Screen::build_sub_page_frame(gfx::Control* host) {
  auto* bg = host->make_child<gfx::ColorRect>(DARK_BG, "Background");
  bg->set_full_rect();
  bg->set_mouse_filter(gfx::MouseFilter::Ignore);
  gfx::VBoxContainer* column = vbox(host, 0, "PageColumn");
  column->set_full_rect();
  build_top_bar(column, false);
  return column;
}

// Draws two forms of the bar. The overlay form for the square is anchored across the top of the
// picture and has no back button; the other is an ordinary row of the page column with a back
// button.
gfx::Control* MarketV3Screen::build_top_bar(gfx::Control* parent, bool overlay) {
  const bool small = compact();
  gfx::StyleBoxFlat style = market_board({0.09f, 0.07f, 0.05f, 0.92f}, BORDER_BROWN, 2, 0);
  const float side = small ? 4 : 10;
  style.content_margin = {side, overlay ? 22.f : 8.f, side, overlay ? 12.f : 8.f};
  gfx::PanelContainer* bar = panel(parent, style, "TopBar");
  bar->set_custom_minimum_size({0, overlay ? (small ? 156.f : 144.f) : 116.f});
  // The overlay bar has no column to give it a size, so its height is set here too, through the
  // bottom offset, and has to equal the minimum height above: 156 when compact and 144 otherwise.
  if (overlay) {
    bar->set_anchors_preset(gfx::LayoutPreset::TopWide);
    bar->set_offset(gfx::Side::Bottom, small ? 156.f : 144.f);
  }
  gfx::HBoxContainer* row = hbox(bar, small ? 4 : 6, "TopBarRow");
  row->set_alignment(gfx::BoxAlignment::Center);
  if (!overlay) {
    // Stand-in for the back-arrow picture.
    gfx::Button* back = plain_button(row, "返回", 28, true, "BackButton");
    back->set_custom_minimum_size({96, 92});
    back->set_tooltip_text("返回集市");
    back->pressed.connect(this, [this] { back_to_market(); });
    GuideTargetRegistry::widgets().register_target(guide_ids::PAGE_BACK, back);
  }
  gfx::Label* title =
      KitText::add(row, TextRole::Heading,
                   small ? short_title(page_id_) : R::text(view_, "title", MarketHubViewModel::DEFAULT_TITLE),
                   "Title")
          ->sized(small ? 28 : 34)
          ->tinted(GOLD_BRIGHT);
  title->set_custom_minimum_size({small ? 136.f : 220.f, 86});
  title->set_v_align(gfx::VAlign::Center);
  // Ellipsis and clipping keep a long title inside its minimum width instead of pushing the status
  // chips out of the bar.
  title->set_ellipsis(true);
  title->set_clip_text(true);
  static const std::array<const char*, 4> CHIP_CAPTIONS{"银", "粮", "水", "柴"};
  // Counts the chips drawn, not the entries read, so a malformed entry does not shift the
  // captions. The captions go by position and therefore rely on the order of the status list; a
  // fifth chip would repeat the last caption.
  size_t index = 0;
  for (const Value& chip : R::list(view_, "status")) {
    if (!chip.is_object()) continue;
    const bool silver = R::text(chip, "id") == "silver";
    gfx::PanelContainer* c = panel(row, market_board(PANEL_DARK, BORDER_BROWN, 1, 10), "StatusChip");
    c->set_custom_minimum_size({silver ? 166.f : (small ? 74.f : 108.f), 76});
    c->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    // Money reads longest ("4银500文"): its chip takes the larger share.
    c->set_stretch_ratio(silver ? 1.9f : 1.f);
    gfx::HBoxContainer* inner = hbox(c, 6);
    inner->set_alignment(gfx::BoxAlignment::Center);
    auto* icon = inner->add(std::make_unique<MarketArt>(
        R::text(chip, "icon"), CHIP_CAPTIONS[std::min<size_t>(index, 3)], MarketArt::Kind::Disc));
    icon->set_custom_minimum_size(small ? Vec2{28, 32} : Vec2{34, 36});
    gfx::Label* value =
        KitText::add(inner, TextRole::Heading, R::text(chip, "label", "0"))->sized(28)->tinted(PAPER_TEXT);
    value->set_custom_minimum_size({silver ? 120.f : (small ? 48.f : 64.f), 0});
    value->set_v_align(gfx::VAlign::Center);
    value->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    value->set_ellipsis(true);
    value->set_clip_text(true);
    ++index;
  }
  return bar;
}

// Stacks a dark backing, the picture and a thin veil, in that order. The hero clips its contents
// because the picture is fitted to cover the area. The name HeroArt is looked up by the grain
// market and must not change alone.
gfx::Control* MarketV3Screen::build_hero(gfx::Control* parent, float height) {
  auto* hero = parent->make_child<gfx::Control>("Hero");
  hero->set_custom_minimum_size({0, height});
  hero->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  hero->set_clip_contents(true);
  hero->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* backing = hero->make_child<gfx::ColorRect>(UIStyle::COLOR_FRAME_DARK, "Backing");
  backing->set_full_rect();
  backing->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* picture =
      hero->add(std::make_unique<MarketArt>(R::text(view_, "hero"), R::text(view_, "title"),
                                            MarketArt::Kind::Band, MarketArt::Fit::Cover, "HeroArt"));
  picture->set_full_rect();
  auto* veil = hero->make_child<gfx::ColorRect>(Color{0, 0, 0, 0.08f}, "Veil");
  veil->set_full_rect();
  veil->set_mouse_filter(gfx::MouseFilter::Ignore);
  return hero;
}

// ============================================================================
// Overview
// ============================================================================

void MarketV3Screen::build_overview(gfx::Control* host) {
  auto* backdrop = host->add(std::make_unique<MarketArt>(R::text(view_, "hero"), "", MarketArt::Kind::Band,
                                                         MarketArt::Fit::Cover, "Backdrop"));
  backdrop->set_full_rect();
  auto* shade = host->make_child<gfx::ColorRect>(Color{0, 0, 0, 0.12f}, "Shade");
  shade->set_full_rect();
  shade->set_mouse_filter(gfx::MouseFilter::Ignore);
  build_top_bar(host, true);

  // Left and top corner of each shop front as a share of the page. With a width of 0.43 and a
  // height of 0.27 the first covers 0.015 to 0.445 across and 0.18 to 0.45 down, which leaves a
  // gap before the second column at 0.555 and the second row at 0.48.
  static constexpr std::array<Vec2, 4> CELLS{
      {{0.015f, 0.18f}, {0.555f, 0.18f}, {0.015f, 0.48f}, {0.555f, 0.48f}}};
  const Value& entries = R::list(view_, "entries");
  // Entries beyond the four cells are not shown. The cell goes by the entry's place in the list,
  // so a malformed entry leaves its cell empty and the others stay where they are.
  for (size_t i = 0; i < entries.size() && i < CELLS.size(); ++i) {
    const Value& entry = entries[i];
    if (!entry.is_object()) continue;
    const std::string title = R::text(entry, "title", "集市铺面");
    const std::string subtitle = R::text(entry, "subtitle");
    auto* b = host->make_child<gfx::Button>("", "Entry_" + R::text(entry, "id", "shop"));
    b->set_anchor(gfx::Side::Left, CELLS[i].x);
    b->set_anchor(gfx::Side::Top, CELLS[i].y);
    b->set_anchor(gfx::Side::Right, CELLS[i].x + 0.43f);
    b->set_anchor(gfx::Side::Bottom, CELLS[i].y + 0.27f);
    b->set_focus_mode(gfx::FocusMode::None);
    b->set_clip_contents(true);
    b->set_tooltip_text(title + " · " + subtitle);
    // The button itself is invisible when idle and shows a transparent board with a gold frame
    // when touched, so the shop picture remains fully in sight.
    ButtonLook::of(gfx::StyleBoxEmpty{})
        .hover(market_board({0, 0, 0, 0}, UIStyle::COLOR_GRAIN_GOLD, 4, 14))
        .pressed(market_board({0, 0, 0, 0}, GOLD_BRIGHT, 5, 14))
        .apply(b);
    b->set_focus_style(gfx::StyleBoxEmpty{});
    auto* front = b->add(std::make_unique<MarketArt>(R::text(entry, "art"), title, MarketArt::Kind::Band,
                                                     MarketArt::Fit::Contain, "EntryArt"));
    front->set_full_rect(6);
    if (!front->has_image()) {
      // The stand-in shop front names what the shop does under its sign.
      gfx::Label* sub =
          KitText::add(b, TextRole::Heading, subtitle, "EntrySubtitle")->sized(30)->tinted(PAPER_TEXT);
      sub->set_anchors_preset(gfx::LayoutPreset::BottomWide);
      sub->set_offset(gfx::Side::Top, -96);
      sub->set_offset(gfx::Side::Bottom, -40);
      sub->set_h_align(gfx::HAlign::Center);
      sub->set_outline(3, UIStyle::COLOR_OLD_WOOD);
    }
    const std::string route = R::text(entry, "route");
    b->pressed.connect(this, [this, b, route] { press_entry(b, route); });
  }

  const bool small = compact();
  const Vec2 size = small ? Vec2{240, 126} : Vec2{288, 138};
  const SafeAreaMargins safe = UIStyle::safe_area_margins_for_viewport(
      viewport() != nullptr ? viewport()->viewport_size() : Vec2{1080, 1920});
  // The button keeps clear of the device's bottom inset, or of the usual minimum when no inset is
  // reported, and by at least 22 in either case. With an inset of 40 and the large size of 288 by
  // 138, it runs from 178 to 40 above the lower edge and 144 to each side of the middle.
  const float lift = std::max(22.f, float(safe.bottom > 0 ? safe.bottom : UIStyle::SAFE_MARGIN_MIN_BOTTOM));
  auto* home = host->make_child<gfx::Button>("", "HomeButton");
  home->set_anchors_preset(gfx::LayoutPreset::CenterBottom);
  home->set_offset(gfx::Side::Left, -size.x / 2);
  home->set_offset(gfx::Side::Right, size.x / 2);
  home->set_offset(gfx::Side::Top, -lift - size.y);
  home->set_offset(gfx::Side::Bottom, -lift);
  home->set_tooltip_text("回到家中场景");
  home->set_focus_mode(gfx::FocusMode::None);
  market_look(PANEL_DARK, UIStyle::COLOR_GRAIN_GOLD, PANEL_DARK, UIStyle::COLOR_FRAME_DARK, PAPER_TEXT)
      .apply(home);
  gfx::VBoxContainer* col = vbox(home, 0, "HomeColumn");
  col->set_full_rect();
  col->set_alignment(gfx::BoxAlignment::Center);
  gfx::Label* arrow = KitText::add(col, TextRole::Heading, "↓")->sized(small ? 40 : 46)->tinted(GOLD_BRIGHT);
  arrow->set_h_align(gfx::HAlign::Center);
  gfx::Label* text = KitText::add(col, TextRole::Heading, "回家")->sized(small ? 30 : 34)->tinted(PAPER_TEXT);
  text->set_h_align(gfx::HAlign::Center);
  home->pressed.connect(this, [this] { return_home(); });
}

// Plays a short press effect and then opens the shop. action_busy_ is raised for its duration, so
// a second tap, on this or another front, does not start a second navigation.
void MarketV3Screen::press_entry(gfx::Button* button, const std::string& route) {
  if (route.empty() || action_busy_) return;
  action_busy_ = true;
  // Scaling works around the pivot, so the middle of the button is set first; otherwise it would
  // shrink towards a corner.
  button->set_pivot_offset({button->size().x / 2, button->size().y / 2});
  entry_tween_ = create_tween();
  // The two steps run one after the other, 0.10 and then 0.18 seconds, so the page changes after
  // about 0.28.
  entry_tween_->tween_property(button, gfx::ControlProperty::Scale, Vec2{0.97f, 0.97f}, 0.10)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::Out);
  entry_tween_->tween_property(button, gfx::ControlProperty::Modulate, Color{1.22f, 1.13f, 0.88f, 1.f}, 0.18)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::Out);
  entry_tween_->tween_callback([this, route] {
    // The lock is released before leaving. The square is kept alive behind the shop, and a lock
    // left on would make its fronts dead when the player returns.
    action_busy_ = false;
    navigate(route, Value::object(), true);
  });
}

// ============================================================================
// Grain market
// ============================================================================

void MarketV3Screen::build_grain_market(gfx::VBoxContainer* body, gfx::Control* hero) {
  // selected points into view_, which stays unchanged while the page is built. An unknown or empty
  // id falls back to the first grain without storing it, so the fallback is worked out anew on
  // each build.
  const Value& grains = R::list(view_, "grains");
  const Value* selected = nullptr;
  for (const Value& g : grains)
    if (g.is_object() && R::text(g, "id") == selected_grain_id_) selected = &g;
  if (selected == nullptr && !grains.empty() && grains[0].is_object()) selected = &grains[0];
  static const Value none = Value::object();
  const Value& board_grain = selected != nullptr ? *selected : none;

  // The price board on the hero; the stand-in's title keeps to its left.
  if (auto* picture = dynamic_cast<MarketArt*>(hero->find_child("HeroArt", false)))
    picture->set_caption_span(0, 0.6f);
  gfx::PanelContainer* board =
      panel(hero, market_board({0.16f, 0.11f, 0.07f, 0.88f}, UIStyle::COLOR_GRAIN_GOLD, 3, 10), "PriceBoard");
  board->set_anchor(gfx::Side::Left, 0.61f);
  board->set_anchor(gfx::Side::Right, 0.95f);
  board->set_anchor(gfx::Side::Top, 0.30f);
  board->set_anchor(gfx::Side::Bottom, 0.95f);
  gfx::VBoxContainer* bc = vbox(board, 8);
  bc->set_alignment(gfx::BoxAlignment::Center);
  // A falling price is green and anything else red, a steady price included. The grain cards below
  // use the same rule.
  const bool falling = R::text(board_grain, "trend_kind") == "down";
  for (gfx::Label* l : {KitText::add(bc, TextRole::Heading, R::text(board_grain, "name", "粟米"))
                            ->sized(42)
                            ->tinted(PAPER_TEXT),
                        KitText::add(bc, TextRole::Heading, money(R::whole(board_grain, "unit_price")))
                            ->sized(54)
                            ->tinted(UIStyle::COLOR_STAMP_RED),
                        KitText::add(bc, TextRole::Body, "现货买入价 · 每斤")->sized(30)->tinted(PAPER_TEXT),
                        KitText::add(bc, TextRole::Heading, R::text(board_grain, "trend", "持平"))
                            ->sized(30)
                            ->tinted(falling ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_STAMP_RED)})
    l->set_h_align(gfx::HAlign::Center);

  auto section_title = [](gfx::Control* parent, const std::string& text) {
    KitText::add(parent, TextRole::Heading, text, "SectionTitle")->sized(34)->tinted(PAPER_TEXT);
  };
  const Value& story = R::list(view_, "mainline_actions");
  if (!story.empty()) {
    section_title(body, "当前主线行动");
    // Built first, so the guide points at these rather than at a button further down with the same command.
    for (const Value& a : story)
      if (a.is_object()) action_button(body, a);
  }
  gfx::HBoxContainer* cards = hbox(body, 14, "GrainCards");
  for (const Value& g : grains) {
    if (!g.is_object()) continue;
    const std::string id = R::text(g, "id");
    // Compares addresses and not ids, so one card at most is highlighted, and it is the one whose
    // price hangs on the board.
    const bool is_selected = selected == &g;
    auto* card = cards->make_child<gfx::Button>("", "GrainCard_" + id);
    card->set_custom_minimum_size({0, 410});
    card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    card->set_focus_mode(gfx::FocusMode::None);
    ButtonLook::of(market_board(PANEL_DARK, is_selected ? UIStyle::COLOR_GRAIN_GOLD : BORDER_BROWN,
                                is_selected ? 5 : 2, 12))
        .hover(market_board(UIStyle::COLOR_FRAME_DARK, UIStyle::COLOR_GRAIN_GOLD, 3, 12))
        .pressed(market_board(UIStyle::COLOR_FRAME_DARK, UIStyle::COLOR_GRAIN_GOLD, 3, 12))
        .apply(card);
    gfx::MarginContainer* m = margins(card, 18, 18, 18, 18);
    m->set_full_rect();
    gfx::VBoxContainer* col = vbox(m, 8);
    const std::string name = R::text(g, "name", "粮食");
    KitText::add(col, TextRole::Heading, name)->tinted(PAPER_TEXT)->set_h_align(gfx::HAlign::Center);
    art(col, R::text(g, "art"), name, MarketArt::Kind::Disc, 215);
    gfx::Label* price =
        KitText::add(col, TextRole::Heading, "现货买入 " + money(R::whole(g, "unit_price")) + " / 斤")
            ->sized(28)
            ->tinted(GOLD_BRIGHT)
            ->wrapping()
            ->expanding();
    price->set_h_align(gfx::HAlign::Center);
    KitText::add(col, TextRole::Heading, R::text(g, "trend", "持平"))
        ->sized(28)
        ->tinted(R::text(g, "trend_kind") == "down" ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_STAMP_RED)
        ->set_h_align(gfx::HAlign::Center);
    let_presses_through(card);
    // The id is captured by value because the row belongs to view_, which a refresh replaces. The
    // tap changes only what is shown, so a rebuild from the present view is enough.
    card->pressed.connect(this, [this, id] {
      selected_grain_id_ = id;
      rebuild_page();
    });
  }
  // Buying and selling share one layout. A side without actions loses its heading as well as its
  // row.
  for (bool buy : {true, false}) {
    const Value& actions = R::list(view_, buy ? "buy_actions" : "sell_actions");
    if (actions.empty()) continue;
    section_title(body, buy ? "粮契买入" : "粮契卖出");
    gfx::HBoxContainer* row = hbox(body, 14, buy ? "BuyRow" : "SellRow");
    for (const Value& a : actions)
      if (a.is_object()) grain_action_button(row, a, buy);
  }
  std::string news_text;
  // The page carries the first three well-formed news items and the popup has the full list. The
  // newline is put before each item except the first, so five items give three lines and no empty
  // one at the end.
  int shown = 0;
  for (const Value& n : R::list(view_, "news")) {
    if (!n.is_object() || shown >= 3) continue;
    if (shown++ > 0) news_text += "\n";
    news_text += R::text(n, "speaker", "市井") + "：" + R::text(n, "content");
  }
  if (news_text.empty()) news_text = "市口今日风声平静，买卖双方都在观望。";
  paper_message(body, "市井消息", news_text);

  gfx::HBoxContainer* features = hbox(body, 14, "FeatureRow");
  for (const Value& f : R::list(view_, "feature_actions")) {
    if (!f.is_object()) continue;
    const std::string id = R::text(f, "id", "feature");
    const std::string title = R::text(f, "title", "功能");
    const std::string subtitle = R::text(f, "subtitle");
    // A feature counts as enabled unless the view says otherwise. When it is off, the title is
    // muted, the badge is left out, and the tooltip gives the reason if there is one.
    const bool enabled = R::flag(f, "enabled", true);
    auto* b = features->make_child<gfx::Button>("", "Feature_" + id);
    b->set_custom_minimum_size({0, subtitle.empty() ? 210.f : 250.f});
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_focus_mode(gfx::FocusMode::None);
    b->set_disabled(!enabled);
    b->set_tooltip_text(has(f, "disabled_reason") ? R::text(f, "disabled_reason") : title);
    market_look(PANEL_DARK, BORDER_BROWN, PANEL_DARK, UIStyle::COLOR_FRAME_DARK, PAPER_TEXT).apply(b);
    gfx::MarginContainer* m = margins(b, 10, 10, 10, 10);
    m->set_full_rect();
    gfx::VBoxContainer* col = vbox(m, 6);
    art(col, R::text(f, "art"), title, MarketArt::Kind::Disc, 135);
    KitText::add(col, TextRole::Heading, title)
        ->sized(28)
        ->tinted(enabled ? PAPER_TEXT : MUTED)
        ->set_h_align(gfx::HAlign::Center);
    if (!subtitle.empty())
      KitText::add(col, TextRole::Body, subtitle)->tinted(MUTED)->set_h_align(gfx::HAlign::Center);
    const int64_t badge = R::whole(f, "badge");
    if (badge > 0 && enabled) {
      gfx::PanelContainer* tag =
          panel(b, market_board(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_GRAIN_GOLD, 2, 16), "Badge");
      tag->set_anchor(gfx::Side::Left, 0.68f);
      tag->set_anchor(gfx::Side::Right, 0.98f);
      tag->set_anchor(gfx::Side::Top, 0.02f);
      tag->set_anchor(gfx::Side::Bottom, 0.22f);
      // The badge needs far narrower insets than the board's usual 18 by 14, or a two-digit number
      // would hardly fit, so the style is set a second time. Counts above 99 are shown as 99.
      gfx::StyleBoxFlat s = market_board(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_GRAIN_GOLD, 2, 16);
      s.content_margin = {4, 0, 4, 0};
      tag->set_style(s);
      KitText::add(tag, TextRole::Heading, std::to_string(std::min<int64_t>(badge, 99)))
          ->sized(28)
          ->tinted(GOLD_BRIGHT)
          ->set_h_align(gfx::HAlign::Center);
    }
    // Called after the badge has been added, so that a press on the badge also reaches the
    // feature's button.
    let_presses_through(b);
    b->pressed.connect(this, [this, id] { activate_feature(id); });
  }
}

// Maps a feature id to its popup. It serves both the feature buttons and a focus that names a
// popup, and an id it does not know gets a short notice instead of an empty sheet.
void MarketV3Screen::activate_feature(const std::string& feature_id) {
  if (feature_id == "contracts")
    show_contracts_popup();
  else if (feature_id == "market_news")
    show_news_popup();
  else if (feature_id == "transaction_history")
    show_transaction_history_popup();
  else if (feature_id == "xinhuo")
    show_forecast_popup();
  else
    show_result("账页暂无内容", "这项市情今日还没有形成可查看的账页。", false);
}

// ============================================================================
// General store
// ============================================================================

Value MarketV3Screen::store_items(const std::string& category) const {
  // Returns a copy of the rows, as the goods on sale and those for purchase come from different
  // lists. Callers that keep a pointer to a row must keep the returned value alive as long.
  Value items = Value::array();
  if (category == "sell") {
    for (const Value& row : R::list(view_, "sales")) items.push_back(row);
    return items;
  }
  // A purchase without a category counts as material, so it still shows up on one of the tabs.
  for (const Value& row : R::list(view_, "purchases"))
    if (row.is_object() && R::text(row, "category", "material") == category) items.push_back(row);
  return items;
}

// Finds the category with the most goods. The comparison is strict, so a tie goes to the earlier
// one: with food 2, daily 5, material 5 and sell 1 it is daily. If nothing is on offer at all,
// food remains.
std::string MarketV3Screen::richest_store_category() const {
  std::string best = "food";
  size_t most = 0;
  for (const char* c : {"food", "daily", "material", "sell"}) {
    const size_t n = store_items(c).size();
    if (n > most) {
      most = n;
      best = c;
    }
  }
  return best;
}

// Selecting a good rebuilds the page, which would throw the grid back to its top. The offset is
// therefore noted first, together with its category, and schedule_store_scroll_restore() picks it
// up at the end of the build.
void MarketV3Screen::select_store_item(const std::string& id) {
  if (id.empty()) return;
  selected_store_item_id_ = id;
  // A card tap keeps the grid where it was.
  preserved_scroll_ = -1;
  preserved_category_.clear();
  if (gfx::ScrollContainer* grid = store_grid()) {
    preserved_scroll_ = grid->scroll().y;
    preserved_category_ = active_store_category_;
  }
  rebuild_page();
}

// Uses the noted offset once. The fields are cleared before any check, so a later rebuild for
// another reason, such as a change of tab, starts at the top.
void MarketV3Screen::schedule_store_scroll_restore() {
  const bool restore = preserved_category_ == active_store_category_ && preserved_scroll_ > 0;
  const float offset = preserved_scroll_;
  preserved_scroll_ = -1;
  preserved_category_.clear();
  if (!restore || get_tree() == nullptr) return;
  // Taken after the current rebuild has raised the counter, so the number stands for the grid just
  // built.
  const int generation = rebuild_generation_;
  // Three frames: the rebuilt grid has its size by then; a newer rebuild makes it give up.
  get_tree()->call_after_frames(
      3,
      [this, generation, offset] {
        if (generation != rebuild_generation_) return;
        gfx::ScrollContainer* grid = store_grid();
        if (grid == nullptr) return;
        // The grid may have become shorter, so the offset is held to its range: 800 with a maximum
        // of 620.5 ends at 620. The inner max keeps the upper bound from falling below zero, which
        // std::clamp does not allow.
        grid->set_v_scroll(std::floor(std::clamp(offset, 0.f, std::max(0.f, grid->max_scroll().y))));
      },
      this);
}

void MarketV3Screen::build_general_store(gfx::VBoxContainer* column) {
  const float vw = viewport_width();
  const float vh = viewport() != nullptr ? viewport()->viewport_size().y : float(UIStyle::PAGE_HEIGHT);
  const bool wide = vw >= STORE_WIDE_BREAKPOINT;
  float hero = hero_height(page_id_, vw);
  // On a narrow view the goods lie above the purchase panel and need the height, so the hero is
  // capped at 30 percent of the view but not below 240. If 600 by 1000 counts as narrow, a hero of
  // 750 * 600 / 841, about 535, is cut to 300.
  if (!wide) hero = std::min(hero, std::max(240.f, 0.3f * vh));
  build_hero(column, hero);

  gfx::HBoxContainer* tabs = hbox(column, 4, "StoreTabs");
  for (const Value& c : R::list(view_, "categories")) {
    if (!c.is_object()) continue;
    const std::string id = R::text(c, "id");
    // Lets through just the ids that store_items() and richest_store_category() know; a tab with
    // another id would open an empty grid.
    if (id != "food" && id != "daily" && id != "material" && id != "sell") continue;
    const bool active = id == active_store_category_;
    // Stand-in for the tab art, which carries the category's name.
    auto* tab = tabs->make_child<gfx::Button>(R::text(c, "title", "分类"), "StoreTab_" + id);
    tab->set_font(UIStyle::serif_bold_font(), 32);
    tab->set_custom_minimum_size({0, 84});
    tab->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    tab->set_focus_mode(gfx::FocusMode::None);
    tab->set_tooltip_text(R::text(c, "title", "分类"));
    ButtonLook look =
        market_look(active ? UIStyle::COLOR_BUILD_TAB_ACTIVE : UIStyle::COLOR_BUILD_TAB_INACTIVE,
                    active ? UIStyle::COLOR_GRAIN_GOLD : BORDER_BROWN, UIStyle::COLOR_BUILD_TAB_ACTIVE,
                    UIStyle::COLOR_FRAME_DARK, active ? GOLD_BRIGHT : PAPER_TEXT);
    if (active) look.normal(market_board(UIStyle::COLOR_BUILD_TAB_ACTIVE, UIStyle::COLOR_GRAIN_GOLD, 4, 12));
    look.apply(tab);
    tab->pressed.connect(this, [this, id] {
      active_store_category_ = id;
      // The old id belongs to the category being left. Clearing it makes the first good of the new
      // one the selected good.
      selected_store_item_id_.clear();
      rebuild_page();
    });
  }

  // A wide view sets grid and purchase panel side by side, a narrow one puts the panel below. Both
  // are box containers, so the code after this need not know which it has.
  gfx::BoxContainer* content = wide ? static_cast<gfx::BoxContainer*>(hbox(column, 14, "StoreContent"))
                                    : static_cast<gfx::BoxContainer*>(vbox(column, 14, "StoreContent"));
  fill(content);
  auto* grid_area = content->make_child<gfx::ScrollContainer>("MarketV3Scroll");
  grid_area->set_horizontal_enabled(false);
  fill(grid_area);
  grid_area->set_custom_minimum_size({0, 320});
  // The grid takes three parts of the free space and the purchase panel two.
  grid_area->set_stretch_ratio(3);
  gfx::MarginContainer* gm = margins(grid_area, 26, 12, 26, 12, "GridMargin");
  gm->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* grid = gm->make_child<gfx::GridContainer>("StoreGrid");
  grid->set_columns(vw >= STORE_THREE_COLUMN_BREAKPOINT ? 3 : 2);
  grid->set_h_separation(12);
  grid->set_v_separation(12);
  grid->set_mouse_filter(gfx::MouseFilter::Ignore);

  // This local copy owns the rows that selected points into, and it has to live until
  // build_store_panel() has run at the end of the method.
  const Value items = store_items(active_store_category_);
  const Value* selected = nullptr;
  if (items.empty()) {
    selected_store_item_id_.clear();
  } else {
    // Rows may carry their id as "id" or as "item_id", and the first is preferred. The same rule
    // is used for the card's name, its press and the purchase panel, and it has to stay the same
    // in all of them for the highlight to match.
    for (const Value& it : items)
      if (it.is_object() &&
          (has(it, "id") ? R::text(it, "id") : R::text(it, "item_id")) == selected_store_item_id_)
        selected = &it;
    if (selected == nullptr && items[0].is_object()) {
      selected = &items[0];
      // The fallback is written back, so that way_to_objective(), which runs after the build,
      // compares against the good that is really shown.
      selected_store_item_id_ = has(items[0], "id") ? R::text(items[0], "id") : R::text(items[0], "item_id");
    }
  }
  const bool big = vw >= STORE_THREE_COLUMN_BREAKPOINT;
  for (const Value& it : items) {
    if (!it.is_object()) continue;
    const std::string id = has(it, "id") ? R::text(it, "id") : R::text(it, "item_id");
    const bool is_selected = selected == &it;
    auto* card = grid->make_child<gfx::Button>("", "StoreCard_" + id);
    // Room for the price's second line on a narrow card.
    card->set_custom_minimum_size({0, (big ? 330.f : 350.f) + 44.f});
    card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    card->set_focus_mode(gfx::FocusMode::None);
    card->set_long_press_time(STORE_CARD_LONG_PRESS_SECONDS);
    // Pass lets the pointer event travel on to the scroll area, so a drag that begins on a card
    // can still move the grid.
    card->set_mouse_filter(gfx::MouseFilter::Pass);
    ButtonLook::of(market_board(PANEL_DARK, is_selected ? UIStyle::COLOR_GRAIN_GOLD : BORDER_BROWN,
                                is_selected ? 5 : 2, 12))
        .hover(market_board(PANEL_DARK, UIStyle::COLOR_GRAIN_GOLD, is_selected ? 5 : 2, 12))
        .pressed(market_board(UIStyle::COLOR_FRAME_DARK, UIStyle::COLOR_GRAIN_GOLD, 5, 12))
        .apply(card);
    gfx::MarginContainer* m = margins(card, 12, 12, 12, 12);
    m->set_full_rect();
    gfx::VBoxContainer* col = vbox(m, 6);
    const std::string name = R::text(it, "name", "货物");
    gfx::Label* n = KitText::add(col, TextRole::Heading, name)->sized(30)->tinted(PAPER_TEXT);
    n->set_h_align(gfx::HAlign::Center);
    n->set_ellipsis(true);
    n->set_clip_text(true);
    art(col, R::text(it, "art"), name, MarketArt::Kind::Disc, big ? 170.f : 150.f);
    // Two lines at most: a narrow card still shows the whole price.
    gfx::Label* p = KitText::add(col, TextRole::Heading, R::text(it, "price_text"))
                        ->sized(30)
                        ->tinted(GOLD_BRIGHT)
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

  // The empty notice goes into the scroll area in place of the cards, and no purchase panel is
  // built, as there is nothing selected to act on.
  if (items.empty()) {
    paper_message(gm, "今日无货", "这类货今日没有摆上柜台，明日会重新配货。")
        ->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  } else if (selected != nullptr) {
    gfx::PanelContainer* p = panel(content, market_board(PANEL_DARK, BORDER_BROWN, 2, 12), "SelectionPanel");
    p->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    p->set_stretch_ratio(2);
    build_store_panel(vbox(p, 12, "SelectionColumn"), *selected, active_store_category_ == "sell");
  }

  auto* record = plain_button(column, "查看交易记录", 32, true, "TransactionRecordButton");
  record->set_custom_minimum_size({0, 108});
  record->set_tooltip_text("查看交易记录");
  // The history tab is sent under the key that setup() reads, so the order page opens directly on
  // it.
  record->pressed.connect(this, [this] { navigate("trade_orders", Value{{"active_tab", "history"}}, true); });
  schedule_store_scroll_restore();
}

// Fills the purchase panel and sets up store_command_, the live command behind it. The slider
// writes the amount into that member and the button reads it when pressed, so what is confirmed is
// the amount on display.
void MarketV3Screen::build_store_panel(gfx::VBoxContainer* panel_column, const Value& item, bool selling) {
  const std::string name = R::text(item, "name", "货物");
  KitText::add(panel_column, TextRole::Heading, std::string(selling ? "卖出 " : "购入 ") + name)
      ->sized(34)
      ->tinted(GOLD_BRIGHT)
      ->wrapping()
      ->expanding();
  KitText::add(panel_column, TextRole::Body,
               R::text(item, "stock_text") + " · " + R::text(item, "price_text"))
      ->tinted(PAPER_TEXT)
      ->wrapping()
      ->expanding();
  const std::string id = has(item, "id") ? R::text(item, "id") : R::text(item, "item_id");
  const std::string unit = R::text(item, "unit_name", "份");
  std::string button_title;
  bool enabled = true;
  int64_t m = 0;
  if (selling) {
    // The goods held set the limit, taken from "amount" or else from "available", and at least 1.
    // The sale starts with one unit and not with the whole stock.
    m = has(item, "amount") ? R::whole(item, "amount") : R::whole(item, "available");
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
    // The limit comes from the good first, by the same order of keys as in quantity_max(), and
    // from the command only if the good names none. Without a purchase_max, a seller_remaining of
    // 4 wins over a seller_limit of 6.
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
    // Brings the starting amount into the range from 1 to the limit: 10 with a limit of 4 becomes
    // 4, and 0 becomes 1. The inner max keeps the range valid even when the limit is 0.
    store_command_["amount"] = std::clamp<int64_t>(
        std::max<int64_t>(1, R::whole(store_command_, "amount", 1)), 1, std::max<int64_t>(1, m));
    button_title = "确认购买";
    enabled = R::flag(item, "available") && m > 0;
  }
  const std::string reason = R::text(item, "disabled_reason");
  // A purchase with nothing left to buy gets no slider, since there is no amount to choose.
  const bool with_selector = selling || m > 0;
  gfx::Label* amount_label = nullptr;
  MarketSlider* slider = nullptr;
  gfx::Label* total_label = nullptr;
  if (with_selector) {
    gfx::VBoxContainer* sel = vbox(panel_column, 8, "QuantitySelector");
    amount_label =
        KitText::add(sel, TextRole::Heading, "")->sized(28)->tinted(PAPER_TEXT)->wrapping()->expanding();
    slider = sel->make_child<MarketSlider>("QuantitySlider");
    total_label =
        KitText::add(sel, TextRole::Heading, "")->sized(28)->tinted(GOLD_BRIGHT)->wrapping()->expanding();
  }
  gfx::Button* button = command_look_button(panel_column, button_title, enabled, "StoreActionButton", reason);
  // Takes the member when pressed instead of capturing a copy; a copy would stay at the amount the
  // panel was opened with.
  button->pressed.connect(this, [this, button_title] { request_confirmation(store_command_, button_title); });
  if (!with_selector) {
    if (enabled) note_guide_candidate(store_command_, button);
    return;
  }

  const int64_t max_amount = quantity_max(store_command_);
  const int64_t start = std::clamp<int64_t>(R::whole(store_command_, "amount", 1), 1, max_amount);
  store_command_["amount"] = start;
  store_command_["max_amount"] = max_amount;
  // Range, step and value are set before the handler is connected further down, so setting them
  // does not run it. With a maximum of 1 the slider is locked, as it has nowhere to go.
  slider->set_range(1, double(max_amount));
  slider->set_step(1);
  slider->set_value(double(start));
  slider->set_locked(max_amount <= 1);
  // The labels and the button are captured as bare pointers. That holds because they are built
  // into the same panel as the slider and are discarded together with it.
  auto update = [this, name, unit, selling, max_amount, amount_label, total_label, button,
                 button_title](double v) {
    const int64_t n = std::clamp<int64_t>(int64_t(std::llround(v)), 1, max_amount);
    store_command_["amount"] = n;
    // Prices are not multiplied here: for each amount the hub is asked for a preview, so the total
    // shown follows the game's own rules. A sale reads the net sum from the quote, a purchase
    // reads the cost.
    const Value preview = hub_ != nullptr ? preview_of(store_command_)
                                          : Value{{"available", false}, {"blocked", true}, {"cost", 0}};
    const int64_t wen =
        selling ? R::whole(R::section(preview, "quote"), "net_wen") : R::whole(preview, "cost");
    const std::string verb = selling ? "可得" : "合计";
    const std::string unit_price =
        selling ? " · 折合" + money(R::whole(R::section(preview, "quote"), "unit_price")) + "/" + unit : "";
    amount_label->set_text("数量：" + std::to_string(n) + unit + (selling ? " / 可售" : " / 今日最多") +
                           std::to_string(max_amount) + unit);
    total_label->set_text(name + " · " + verb + money(wen) + unit_price);
    const std::string text =
        button_title + "\n" + std::to_string(n) + unit + " · " + verb + money(wen) + unit_price;
    button->set_text(text);
    button->set_tooltip_text(replace_all(text, "\n", " · "));
    button->set_disabled(!preview_available(preview));
  };
  // Called once by hand to fill the labels and set the button's state, because the handler is not
  // connected yet and would otherwise wait for the first move of the slider.
  update(double(start));
  // The guide points here only when the preview lets the amount shown through.
  if (!button->disabled()) note_guide_candidate(store_command_, button);
  slider->value_changed.connect(this, update);
}

// ============================================================================
// Orders and pawn shop: the art tab row
// ============================================================================

namespace {

/// One tab per known id; `press` gets the tab id. The tab art carries its
/// name, so the stand-in shows the name and the count.
void art_tab_row(gfx::Control* parent, const Value& tabs, const std::string& active_id,
                 std::initializer_list<std::string_view> ids,
                 const std::function<void(const std::string&)>& press, Trackable* owner) {
  // Shared by the order board and the pawn shop. Tabs are drawn in the order of the view's list,
  // and ids outside the given set are skipped.
  gfx::HBoxContainer* row = hbox(parent, 5, "TabRow");
  for (const Value& t : tabs) {
    if (!t.is_object()) continue;
    const std::string id = R::text(t, "id");
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
    const bool active = id == active_id;
    const std::string hint =
        R::text(t, "title", "分页") + " · " + std::to_string(R::whole(t, "count")) + "项";
    auto* b = row->make_child<gfx::Button>(hint, "Tab_" + id);
    b->set_font(UIStyle::serif_bold_font(), 30);
    b->set_custom_minimum_size({0, 88});
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_focus_mode(gfx::FocusMode::None);
    b->set_tooltip_text(hint);
    market_look(active ? UIStyle::COLOR_BUILD_TAB_ACTIVE : UIStyle::COLOR_BUILD_TAB_INACTIVE, BORDER_BROWN,
                UIStyle::COLOR_BUILD_TAB_ACTIVE, UIStyle::COLOR_FRAME_DARK, active ? GOLD_BRIGHT : PAPER_TEXT)
        .normal(market_board(active ? UIStyle::COLOR_BUILD_TAB_ACTIVE : UIStyle::COLOR_BUILD_TAB_INACTIVE,
                             active ? UIStyle::COLOR_GRAIN_GOLD : BORDER_BROWN, active ? 4 : 2, 10))
        .apply(b);
    // Each tab holds its own copy of the callback and its id, so they remain valid after this
    // function has returned. Tying the connection to the owner covers the captured this inside the
    // callback.
    b->pressed.connect(owner, [press, id] { press(id); });
  }
}

}  // namespace

// ============================================================================
// Orders
// ============================================================================

void MarketV3Screen::build_trade_orders(gfx::VBoxContainer* body) {
  gfx::VBoxContainer* col = vbox(body, 16, "OrdersColumn");
  art_tab_row(
      col, R::list(view_, "tabs"), active_order_tab_, {"available", "accepted", "history"},
      [this](const std::string& id) {
        active_order_tab_ = id;
        rebuild_page();
      },
      this);
  KitText::add(col, TextRole::Heading,
               "进行中 · 已接" + std::to_string(R::whole(view_, "accepted_count")) + "/" +
                   std::to_string(R::whole(view_, "max_accepted_orders", 2)),
               "CapacityLine")
      ->sized(30)
      ->tinted(UIStyle::COLOR_CARD_PAPER_DARK);
  // Any tab id other than accepted and history reads the available orders, so there is always a
  // list to show.
  const char* key = active_order_tab_ == "accepted"  ? "accepted_orders"
                    : active_order_tab_ == "history" ? "order_history"
                                                     : "available_orders";
  const Value& orders = R::list(view_, key);
  if (orders.empty()) {
    paper_message(col, "账页清静", "这个分页暂时没有订单。可接订单每日刷新，已接订单要在期限前交付。");
  } else {
    auto* grid = col->make_child<gfx::GridContainer>("OrderGrid");
    grid->set_columns(viewport_width() >= 900 ? 3 : 2);
    grid->set_h_separation(14);
    grid->set_v_separation(14);
    grid->set_mouse_filter(gfx::MouseFilter::Ignore);
    for (const Value& o : orders)
      if (o.is_object()) order_card(grid, o);
  }
  paper_message(
      col, "行商流程",
      "看订单 → 备齐货物 → 按期交付 → 银钱与声望记入账上。接单不会立即扣货，交付时才由账房统一结算。");
}

// Builds one order sheet. Its node name carries the order id, by which after_focus_applied() finds
// the card to scroll to. The height grows with the three-column layout, whose cards are narrower
// for the same text.
gfx::Control* MarketV3Screen::order_card(gfx::Control* parent, const Value& order) {
  gfx::StyleBoxFlat s = market_board(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 2, 12);
  auto* card = parent->make_child<gfx::PanelContainer>("MarketV3Order_" + R::text(order, "id", "order"));
  card->set_style(s);
  card->set_custom_minimum_size({0, viewport_width() >= 900 ? 520.f : 470.f});
  card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  card->set_mouse_filter(gfx::MouseFilter::Ignore);
  gfx::VBoxContainer* col = vbox(card, 6);
  std::string title = R::text(order, "title");
  // The heading falls back from the title to the buyer and then to a general phrase, so the sheet
  // is not left without one.
  if (title.empty()) title = R::text(order, "buyer");
  if (title.empty()) title = "市口求购";
  KitText::add(col, TextRole::Heading, title)->sized(30)->tinted(UIStyle::COLOR_INK)->wrapping()->expanding();
  const std::string art_path = R::text(order, "art");
  if (!art_path.empty()) art(col, art_path, R::text(order, "items_text", title), MarketArt::Kind::Disc, 112);
  std::string details;
  // An order with a buyer gets labelled lines for buyer and goods. One without shows its goods,
  // else its body text, else a note that the goods are still to be checked.
  if (has(order, "buyer")) {
    details = "买主：" + R::text(order, "buyer", "客商") + "\n货物：" + R::text(order, "items_text", "待核");
  } else {
    details = R::text(order, "items_text");
    if (details.empty()) details = R::text(order, "body");
    if (details.empty()) details = "货物待核";
  }
  gfx::Label* d = KitText::add(col, TextRole::Body, details)->wrapping()->expanding();
  // Without a picture the text takes up the spare height, which keeps deadline, reward and buttons
  // at the foot of the sheet.
  if (art_path.empty()) d->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  if (has(order, "deadline_text"))
    KitText::add(col, TextRole::Heading, R::text(order, "deadline_text"))
        ->sized(28)
        ->tinted(UIStyle::COLOR_STAMP_RED)
        ->wrapping()
        ->expanding();
  if (has(order, "reward_text") || has(order, "reward_silver"))
    KitText::add(col, TextRole::Heading, "报酬：" + money(R::whole(order, "reward_silver")))
        ->sized(28)
        ->tinted(UIStyle::COLOR_INK)
        ->wrapping()
        ->expanding();
  const Value& actions = R::list(order, "actions");
  // An order without actions is closed for the player, so a status word takes the place of the
  // buttons: settled if it was fulfilled, a plain record otherwise.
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

// ============================================================================
// Pawn shop
// ============================================================================

void MarketV3Screen::build_pawn_shop(gfx::VBoxContainer* body) {
  // Draws the tabs, the cards and the evaluation of the selected piece. The tickets and redeem
  // tabs show the same list of tickets and differ in the evaluation: the first is for looking, and
  // the second has the button that settles a ticket.
  gfx::VBoxContainer* col = vbox(body, 16, "PawnColumn");
  art_tab_row(
      col, R::list(view_, "tabs"), active_pawn_tab_, {"available", "tickets", "redeem"},
      [this](const std::string& id) {
        active_pawn_tab_ = id;
        // Pledgeable goods and tickets have separate ids, so a selection does not carry over; the
        // first entry of the new tab is chosen instead.
        selected_pawn_item_id_.clear();
        rebuild_page();
      },
      this);
  const bool available_tab = active_pawn_tab_ == "available";
  const Value& entries = R::list(view_, available_tab ? "pledgeable_items" : "tickets");
  // The selection is settled before the cards are drawn, so the highlighted
  // card is the one the evaluation shows.
  const Value* selected = nullptr;
  for (const Value& e : entries)
    if (e.is_object() && R::text(e, "id") == selected_pawn_item_id_) selected = &e;
  // An id that is no longer in the list, for instance after its piece was pledged, gives way to
  // the first entry. With an empty list the id is cleared and the sheet shows its hint.
  if (selected == nullptr) {
    if (!entries.empty() && entries[0].is_object()) {
      selected = &entries[0];
      selected_pawn_item_id_ = R::text(entries[0], "id");
    } else {
      selected_pawn_item_id_.clear();
    }
  }
  const bool wide = viewport_width() >= 900;
  if (entries.empty()) {
    paper_message(col, "当柜空着", "仓中没有可典当器物，或当前没有待赎当票。长期家业契产不会在这里出现。");
  } else {
    auto* grid = col->make_child<gfx::GridContainer>("PawnGrid");
    // There are no more columns than entries, so two pieces fill the row as two wide cards. The
    // ceiling is 5 on a wide view and 3 on a narrow one.
    grid->set_columns(int(std::min<size_t>(entries.size(), wide ? 5 : 3)));
    grid->set_h_separation(10);
    grid->set_v_separation(10);
    grid->set_mouse_filter(gfx::MouseFilter::Ignore);
    for (const Value& e : entries) {
      if (!e.is_object()) continue;
      const std::string id = R::text(e, "id");
      const bool is_selected = &e == selected;
      auto* card = grid->make_child<gfx::Button>("", "PawnCard_" + id);
      card->set_custom_minimum_size({0, 280});
      card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      card->set_focus_mode(gfx::FocusMode::None);
      ButtonLook::of(market_board(PANEL_DARK, is_selected ? UIStyle::COLOR_GRAIN_GOLD : BORDER_BROWN,
                                  is_selected ? 4 : 2, 12))
          .hover(market_board(PANEL_DARK, GOLD_BRIGHT, is_selected ? 4 : 2, 12))
          .pressed(market_board(UIStyle::COLOR_FRAME_DARK, GOLD_BRIGHT, 4, 12))
          .apply(card);
      gfx::MarginContainer* m = margins(card, 10, 10, 10, 10);
      m->set_full_rect();
      gfx::VBoxContainer* c = vbox(m, 4);
      std::string name = R::text(e, "name");
      if (name.empty()) name = R::text(e, "item_name", "押物");
      art(c, R::text(e, "art"), name, MarketArt::Kind::Disc, 155);
      KitText::add(c, TextRole::Heading, name)
          ->sized(28)
          ->tinted(PAPER_TEXT)
          ->set_h_align(gfx::HAlign::Center);
      std::string value = R::text(e, "loan_text");
      // Goods that can be pledged show what they bring in; an entry without such a text shows its
      // redemption text instead.
      if (value.empty()) value = R::text(e, "redeem_text");
      KitText::add(c, TextRole::Body, value)->tinted(GOLD_BRIGHT)->set_h_align(gfx::HAlign::Center);
      let_presses_through(card);
      card->pressed.connect(this, [this, id] {
        selected_pawn_item_id_ = id;
        rebuild_page();
      });
    }
  }

  // The evaluation: a paper sheet and the counter's tray.
  gfx::BoxContainer* eval = wide ? static_cast<gfx::BoxContainer*>(hbox(col, 18, "Evaluation"))
                                 : static_cast<gfx::BoxContainer*>(vbox(col, 18, "Evaluation"));
  gfx::PanelContainer* sheet =
      panel(eval, market_board(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 2, 12), "Sheet");
  sheet->set_custom_minimum_size({wide ? 340.f : 0.f, 460});
  sheet->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  gfx::VBoxContainer* sc = vbox(sheet, 12);
  KitText::add(sc, TextRole::Heading, "当物评估", "SectionTitle")->sized(34)->tinted(UIStyle::COLOR_INK);
  if (selected == nullptr) {
    gfx::Label* hint =
        KitText::add(sc, TextRole::Body, "点击上方物品\n查看估价与赎期")->sized(30)->wrapping()->expanding();
    hint->set_h_align(gfx::HAlign::Center);
    hint->set_v_align(gfx::VAlign::Center);
    hint->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  } else {
    const Value& e = *selected;
    std::string name = R::text(e, "name");
    if (name.empty()) name = R::text(e, "item_name", "押物");
    KitText::add(sc, TextRole::Heading, "物品：" + name)
        ->sized(30)
        ->tinted(UIStyle::COLOR_INK)
        ->wrapping()
        ->expanding();
    if (available_tab) {
      KitText::add(sc, TextRole::Body,
                   "可得：" + money(R::whole(e, "loan_wen")) + "\n赎回：" + money(R::whole(e, "redeem_wen")) +
                       "\n期限：" + std::to_string(R::whole(e, "due_days", 5)) + "日\n过期：物品归当铺")
          ->sized(30)
          ->wrapping()
          ->expanding();
    } else {
      KitText::add(sc, TextRole::Body,
                   R::text(e, "time_text", "当票未清") + "\n" + R::text(e, "redeem_text", "赎价待核"))
          ->sized(30)
          ->wrapping()
          ->expanding();
      // On the tickets tab the sheet adds the ticket's number and a note that settling is done on
      // the redeem tab.
      if (active_pawn_tab_ == "tickets")
        KitText::add(sc, TextRole::Body,
                     "当票编号：" + R::text(e, "id", "未编号") + "\n此页只核对账目，切到“赎回”办理结清。")
            ->tinted(UIStyle::COLOR_MUD_WALL)
            ->wrapping()
            ->expanding();
    }
  }
  gfx::PanelContainer* tray =
      panel(eval, market_board(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_OLD_WOOD, 6, 16), "Tray");
  tray->set_custom_minimum_size({0, 460});
  tray->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  if (selected != nullptr) {
    gfx::StyleBoxFlat cover = market_board({0.06f, 0.05f, 0.04f, 1}, UIStyle::COLOR_OLD_WOOD, 6, 16);
    tray->set_style(cover);
    gfx::VBoxContainer* tc = vbox(tray, 18);
    tc->set_alignment(gfx::BoxAlignment::Center);
    const Value& e = *selected;
    std::string name = R::text(e, "name");
    if (name.empty()) name = R::text(e, "item_name", "押物");
    art(tc, R::text(e, "art"), name, MarketArt::Kind::Disc, 230);
    // Three cases for the tray: the tickets tab gets a hint and no button, the available tab a
    // button to pledge, and the redeem tab a button that is live only when can_redeem is set and
    // otherwise shows the reason.
    if (active_pawn_tab_ == "tickets") {
      KitText::add(tc, TextRole::Heading, "当票在柜\n切到“赎回”页办理")
          ->sized(30)
          ->tinted(PAPER_TEXT)
          ->wrapping()
          ->expanding()
          ->set_h_align(gfx::HAlign::Center);
    } else if (available_tab) {
      command_button(tc, "典当", R::section(e, "action"), true, "PledgeButton");
    } else {
      command_button(tc, "赎回", R::section(e, "redeem_action"), R::flag(e, "can_redeem"), "RedeemButton",
                     R::text(e, "disabled_reason"));
    }
  }
  KitText::add(col, TextRole::Heading, "小贴士：逾期未赎回，物品将被当铺处置。", "Tip")
      ->sized(28)
      ->tinted(UIStyle::COLOR_CARD_PAPER_DARK);
}

// ============================================================================
// Buttons of the confirmation road
// ============================================================================

gfx::Button* MarketV3Screen::command_look_button(gfx::Control* parent, const std::string& title, bool enabled,
                                                 const std::string& node_name,
                                                 const std::string& disabled_reason) {
  // Builds the green action button without connecting it. That is left to the caller, because
  // command_button() sends a fixed command while the store panel sends one that changes with the
  // slider.
  std::string text = title;
  const std::string reason = trimmed(disabled_reason);
  // A reason that already stands in the title is not added a second time.
  if (!enabled && !reason.empty() && title.find(reason) == std::string::npos) text += "\n" + reason;
  gfx::Button* b = plain_button(parent, text, 28, true, "CommandButton");
  b->set_name(node_name);
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  int lines = 0;
  // Counts the lines that are not empty, to choose the height. For "a\nbc" the start goes 0, 2, 5
  // and the count is 2; an empty line in between would not be counted. From three lines on the
  // button is 118 high, otherwise 86.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) ++lines;
    start = end + 1;
  }
  b->set_custom_minimum_size({0, lines >= 3 ? 118.f : 86.f});
  b->set_tooltip_text(!enabled ? reason : replace_all(text, "\n", " · "));
  market_look(BUTTON_GREEN, BUTTON_OLIVE, UIStyle::lightened(BUTTON_GREEN, 0.15f),
              UIStyle::darkened(BUTTON_GREEN, 0.25f), UIStyle::COLOR_CARD_PAPER)
      .apply(b);
  b->set_disabled(!enabled);
  return b;
}

gfx::Button* MarketV3Screen::command_button(gfx::Control* parent, const std::string& title,
                                            const Value& command, bool enabled, const std::string& node_name,
                                            const std::string& disabled_reason) {
  gfx::Button* b = command_look_button(parent, title, enabled, node_name, disabled_reason);
  // The command is captured as a copy, so the button keeps its meaning even if view_ is replaced
  // before the page is rebuilt.
  b->pressed.connect(this, [this, command, title] { request_confirmation(command, title); });
  // A disabled button is not offered to the guide, which would otherwise send the player to a
  // control that does not respond.
  if (enabled) note_guide_candidate(command, b);
  return b;
}

gfx::Control* MarketV3Screen::action_button(gfx::Control* parent, const Value& action) {
  // An action is usable only if none of three fields speaks against it: enabled, a state of
  // locked, or a type of disabled. Fields that are missing count in its favour.
  const bool enabled = R::flag(action, "enabled", true) &&
                       R::text(action, "state", "available") != "locked" &&
                       R::text(action, "type", "secondary") != "disabled";
  const Value& command = R::section(action, "command");
  // Opening a grain contract gets the larger choice card; other commands get a plain button with
  // the cost on a second line. Both end in request_confirmation().
  if (R::text(command, "type") != "market.open_ticket") {
    std::string title = R::text(action, "title", "执行");
    const std::string cost = R::text(action, "cost");
    if (!cost.empty()) title += "\n" + cost;
    return command_button(parent, title, command, enabled, "Action_" + R::text(action, "id", "action"),
                          R::text(action, "disabled_reason"));
  }
  // Works on a copy, because the card needs its own layout fields and view_ should keep the action
  // as it came. The state is rewritten from the check above, so the card agrees with it even when
  // the action was switched off by another field.
  Value card = action;
  card["state"] = enabled ? "available" : "locked";
  card["grid_layout"] = true;
  card["narrow_stack_layout"] = true;
  card["bg_texture"] = "";
  auto* b = parent->add(ActionChoiceButton::instantiate());
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  b->emit_locked_actions = false;
  b->setup(card);
  if (enabled) note_guide_candidate(command, b);
  const std::string fallback = R::text(action, "title", "执行");
  b->action_selected.connect(this, [this, command, fallback](const Value& selected) {
    // The card may report a command of its own with the selection, and that one is used if
    // present. Otherwise the command the action came with is taken.
    const Value& chosen = R::section(selected, "command");
    request_confirmation(chosen.empty() ? command : chosen, R::text(selected, "title", fallback));
  });
  return b;
}

gfx::Button* MarketV3Screen::grain_action_button(gfx::Control* parent, const Value& action, bool is_buy) {
  const bool enabled = R::flag(action, "enabled", true) && R::flag(action, "available", true);
  const std::string title = R::text(action, "title", "操作");
  // Trimmed, so that a reason or cost consisting of blanks does not add an empty second line.
  const std::string reason = trimmed(R::text(action, "disabled_reason"));
  const std::string cost = trimmed(R::text(action, "cost"));
  std::string text = title;
  // A disabled button shows its reason in place of its price.
  if (!enabled && !reason.empty())
    text += "\n" + reason;
  else if (!cost.empty())
    text += "\n" + cost;
  gfx::Button* b = plain_button(parent, text, 28, true, "GrainAction");
  b->set_name("GrainAction_" + R::text(action, "id", "action"));
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  b->set_custom_minimum_size({0, 108});
  b->set_tooltip_text(!enabled ? reason : replace_all(text, "\n", " · "));
  // Buying is green and selling brown, so the two rows can be told apart at a glance.
  if (is_buy)
    market_look(BUTTON_GREEN, BUTTON_OLIVE, UIStyle::lightened(BUTTON_GREEN, 0.15f),
                UIStyle::darkened(BUTTON_GREEN, 0.25f), UIStyle::COLOR_CARD_PAPER)
        .apply(b);
  else
    market_look(BUTTON_BROWN, BUTTON_RUST, UIStyle::lightened(BUTTON_BROWN, 0.15f),
                UIStyle::darkened(BUTTON_BROWN, 0.25f), UIStyle::COLOR_CARD_PAPER)
        .apply(b);
  b->set_disabled(!enabled);
  const Value command = R::section(action, "command");
  b->pressed.connect(this, [this, command, title] { request_confirmation(command, title); });
  return b;
}

// ============================================================================
// Confirmation and transaction
// ============================================================================

Value MarketV3Screen::preview_of(const Value& command) const {
  // Without a hub the answer is a refusal, so code that passes it to preview_available() treats
  // the trade as not possible.
  if (hub_ == nullptr) return Value{{"available", false}, {"blocked", true}};
  return hub_->preview(command);
}

// Builds the confirmation card once, hidden, and it is then reused for each trade;
// request_confirmation() fills it in. It belongs to the screen and not to the page host, so a
// rebuild does not touch it or the modal_ pointers.
void MarketV3Screen::build_modal_layer() {
  modal_layer_ = make_child<PopupShell>("ConfirmationLayer", Color{0.02f, 0.015f, 0.01f, 0.76f});
  modal_layer_->dismissed.connect(this, [this] { close_confirmation(); });
  gfx::StyleBoxFlat s = market_board(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 3, 18);
  s.content_margin = {44, 38, 44, 38};
  gfx::PanelContainer* card = panel(modal_layer_, s, "ConfirmationCard");
  // panel() makes boards ignore the pointer. The card has to stop it, or a tap between its buttons
  // would fall through to the shell behind it.
  card->set_mouse_filter(gfx::MouseFilter::Stop);
  card->set_anchor(gfx::Side::Left, 0.10f);
  card->set_anchor(gfx::Side::Right, 0.90f);
  card->set_anchor(gfx::Side::Top, 0.26f);
  card->set_anchor(gfx::Side::Bottom, 0.76f);
  gfx::VBoxContainer* col = vbox(card, 22);
  modal_title_ = KitText::add(col, TextRole::Heading, "确认交易")
                     ->sized(42)
                     ->tinted(UIStyle::COLOR_INK)
                     ->wrapping()
                     ->expanding();
  modal_title_->set_h_align(gfx::HAlign::Center);
  modal_body_ =
      KitText::add(col, TextRole::Body, "账房会在确认后统一结算。")->sized(30)->wrapping()->expanding();
  modal_body_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  gfx::VBoxContainer* qbox = vbox(col, 10, "QuantityBox");
  modal_quantity_box_ = qbox;
  modal_quantity_label_ = KitText::add(qbox, TextRole::Heading, "")
                              ->sized(30)
                              ->tinted(UIStyle::COLOR_INK)
                              ->wrapping()
                              ->expanding();
  modal_slider_ = qbox->make_child<MarketSlider>("ConfirmationSlider");
  // Follows the slider: writes the rounded amount, held between 1 and the maximum, into the
  // pending command and asks for a new preview. With no command pending it does nothing, which
  // configure_modal_quantity() uses to set the slider quietly.
  modal_slider_->value_changed.connect(this, [this](double v) {
    if (pending_command_.empty()) return;
    const int64_t max_amount = std::max<int64_t>(1, R::whole(pending_command_, "max_amount", 1));
    pending_command_["amount"] = std::clamp<int64_t>(int64_t(std::llround(v)), 1, max_amount);
    refresh_modal(preview_of(pending_command_));
  });
  modal_total_label_ = KitText::add(qbox, TextRole::Heading, "")
                           ->sized(30)
                           ->tinted(UIStyle::COLOR_STAMP_RED)
                           ->wrapping()
                           ->expanding();
  gfx::HBoxContainer* buttons = hbox(col, 18, "ConfirmationButtons");
  auto* cancel = buttons->make_child<gfx::Button>(CANCEL_TEXT, "CancelButton");
  auto* confirm = buttons->make_child<gfx::Button>(CONFIRM_TEXT, "ConfirmButton");
  for (gfx::Button* b : {cancel, confirm}) {
    b->set_font(UIStyle::serif_bold_font(), 32);
    b->set_custom_minimum_size({0, 82});
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  }
  market_look(UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.3f), UIStyle::COLOR_MUD_WALL,
              UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.45f), UIStyle::COLOR_CARD_PAPER_DARK,
              UIStyle::COLOR_INK)
      .apply(cancel);
  market_look(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_GRAIN_GOLD,
              UIStyle::lightened(UIStyle::COLOR_STAMP_RED, 0.12f), UIStyle::COLOR_FAMINE_RED,
              UIStyle::COLOR_CARD_PAPER)
      .apply(confirm);
  modal_confirm_ = confirm;
  modal_layer_->bind_close(cancel);
  confirm->pressed.connect(this, [this] { confirm_pending_command(); });
  modal_layer_->hide();
}

void MarketV3Screen::build_animation_layer() {
  // Holds the toast and, during a trade, the flying token and the stamp. The layer ignores the
  // pointer, so the page under it can still be used while a toast is showing.
  anim_layer_ = make_child<gfx::Control>("TransactionLayer");
  anim_layer_->set_full_rect();
  anim_layer_->set_mouse_filter(gfx::MouseFilter::Ignore);
  anim_layer_->set_canvas_layer(120);
  gfx::StyleBoxFlat s = market_board({0.20f, 0.12f, 0.07f, 0.96f}, UIStyle::COLOR_GRAIN_GOLD, 3, 16);
  toast_ = panel(anim_layer_, s, "ResultToast");
  toast_->set_anchor(gfx::Side::Left, 0.12f);
  toast_->set_anchor(gfx::Side::Right, 0.88f);
  toast_->set_anchor(gfx::Side::Top, 0.72f);
  toast_->set_anchor(gfx::Side::Bottom, 0.88f);
  gfx::VBoxContainer* col = vbox(toast_, 8);
  col->set_alignment(gfx::BoxAlignment::Center);
  toast_title_ =
      KitText::add(col, TextRole::Heading, "")->sized(34)->tinted(GOLD_BRIGHT)->wrapping()->expanding();
  toast_title_->set_h_align(gfx::HAlign::Center);
  toast_body_ = KitText::add(col, TextRole::Body, "")->tinted(PAPER_TEXT)->wrapping()->expanding();
  toast_body_->set_h_align(gfx::HAlign::Center);
  toast_->hide();
}

// The single door to the confirmation card. The command is clamped, previewed and, if refused,
// answered with a toast; only an accepted one becomes pending_command_. It returns silently during
// a running trade, without a hub, or for an empty command.
void MarketV3Screen::request_confirmation(const Value& command_in, const std::string& fallback_title) {
  if (action_busy_ || !command_in.is_object() || command_in.empty() || hub_ == nullptr) return;
  // Asked with the amount the slider will hold it to: the market refuses an
  // amount outside its range rather than guessing one.
  Value command = command_in;
  if (uses_quantity_slider(R::text(command, "type")))
    command["amount"] = std::clamp<int64_t>(R::whole(command, "amount", 1), 1, quantity_max(command));
  const Value preview = preview_of(command);
  if (!preview_available(preview)) {
    std::string body = R::text(preview, "body");
    if (body.empty()) body = R::text(preview, "disabled_reason");
    if (body.empty()) body = "眼下条件还没凑齐。";
    show_result(R::text(preview, "title", "条件不满足"), body, false);
    return;
  }
  pending_command_ = command;
  const std::string title = R::text(preview, "title");
  // The fallback is a button's caption and may hold a cost on a second line, so its line breaks
  // are turned into dots for the heading.
  modal_title_->set_text(title.empty() ? replace_all(fallback_title, "\n", " · ") : title);
  const std::string body = R::text(preview, "body");
  modal_body_->set_text(body.empty() ? "确认后由账房统一结算，结果只会落账一次。" : body);
  modal_confirm_->set_disabled(false);
  configure_modal_quantity(preview);
  // Previewed again, because configure_modal_quantity() may have written the amount and its
  // maximum into the command, and the figures on the card should belong to the command that will
  // be sent.
  refresh_modal(preview_of(pending_command_));
  // Remembers whether the card was opened from a popup. close_confirmation() brings the popup back
  // in that case, and confirming leaves it closed.
  info_visible_before_modal_ = info_popup_open();
  if (info_visible_before_modal_) info_layer_->hide();
  modal_layer_->show();
  modal_confirm_->grab_focus();
  GuideTargetRegistry::widgets().register_target(guide_ids::CONFIRM_CARD, modal_confirm_);
}

// Prepares the slider for the pending command, or hides the quantity part for commands with a
// fixed amount. The limits are written back into the command, because the slider's handler and the
// label read max_amount from there.
void MarketV3Screen::configure_modal_quantity(const Value& preview) {
  if (!uses_quantity_slider(R::text(pending_command_, "type"))) {
    modal_quantity_box_->hide();
    return;
  }
  const int64_t max_amount = quantity_max(pending_command_);
  const int64_t amount =
      std::clamp<int64_t>(std::max<int64_t>(1, R::whole(pending_command_, "amount", 1)), 1, max_amount);
  pending_command_["amount"] = amount;
  pending_command_["max_amount"] = max_amount;
  // Set without raising a change: the card is refreshed once below.
  const Value pending = pending_command_;
  // Setting range and value may raise value_changed. With the command empty for the moment, the
  // handler returns at once and cannot overwrite the amount with a half-configured value.
  pending_command_ = Value::object();
  modal_slider_->set_range(1, double(max_amount));
  modal_slider_->set_step(1);
  modal_slider_->set_value(double(amount));
  pending_command_ = pending;
  modal_slider_->set_locked(max_amount <= 1);
  modal_quantity_box_->show();
  refresh_modal(preview);
}

// Brings amount, total, texts and the confirm button into line with one preview. It runs when the
// card opens and on each move of the slider. Title and body are replaced only if the preview has
// them, so earlier texts stay. For trades without a slider the labels are written too but lie in
// the hidden box.
void MarketV3Screen::refresh_modal(const Value& preview) {
  const std::string type = R::text(pending_command_, "type");
  const bool selling = type == "trade.sell_spot_goods";
  const std::string unit = type == "market.open_ticket" ? "石" : R::text(pending_command_, "unit_name", "份");
  const Value& quote = R::section(preview, "quote");
  // A sale or a delivery shows all it pays, a quest's reward included, and says so.
  const int64_t wen = has(preview, "paid_wen") ? R::whole(preview, "paid_wen")
                      : selling                ? R::whole(quote, "net_wen")
                                               : R::whole(preview, "cost");
  const std::string bonus = R::text(preview, "quest_bonus_text");
  const std::string unit_price =
      (selling ? " · 折合" + money(R::whole(quote, "unit_price")) + "/" + unit : "") +
      (bonus.empty() ? "" : "（" + bonus + "）");
  const int64_t amount = R::whole(pending_command_, "amount", 1);
  const int64_t max_amount = R::whole(pending_command_, "max_amount", 1);
  modal_quantity_label_->set_text("数量：" + std::to_string(amount) + unit +
                                  (selling ? " / 可售" : " / 今日最多") + std::to_string(max_amount) + unit);
  modal_total_label_->set_text(std::string(selling || has(preview, "paid_wen") ? "可得" : "结算总价") + "：" +
                               money(wen) + unit_price);
  if (const std::string t = R::text(preview, "title"); !t.empty()) modal_title_->set_text(t);
  if (const std::string b = R::text(preview, "body"); !b.empty()) modal_body_->set_text(b);
  // A slider move can make a trade impossible, for instance when the cost outgrows the purse, and
  // a move back can allow it again.
  modal_confirm_->set_disabled(!preview_available(preview));
}

// Leaves the card without trading. The guide's target is withdrawn first, the command is dropped
// so that late slider events have nothing to change, and a popup that the card had covered is
// shown again.
void MarketV3Screen::close_confirmation() {
  GuideTargetRegistry::widgets().unregister_target(guide_ids::CONFIRM_CARD, modal_confirm_);
  pending_command_ = Value::object();
  modal_quantity_box_->hide();
  modal_layer_->hide();
  if (info_visible_before_modal_) info_layer_->show();
  info_visible_before_modal_ = false;
}

// Commits the trade. An empty command or a running trade ends it at once, so a double press on
// confirm sends the command once.
void MarketV3Screen::confirm_pending_command() {
  if (pending_command_.empty() || action_busy_) return;
  action_busy_ = true;
  command_dispatched_ = false;
  committed_result_ = Value::object();
  transaction_revealed_ = false;
  modal_confirm_->set_disabled(true);
  modal_layer_->hide();
  GuideTargetRegistry::widgets().unregister_target(guide_ids::CONFIRM_CARD, modal_confirm_);
  // The popup under the card is not brought back: its rows were built from the view before the
  // trade and would show, for example, a contract that has just been closed.
  info_visible_before_modal_ = false;
  // The command is moved into a local and the member cleared before the dispatch, so nothing that
  // runs during it can find the command still pending.
  const Value command = pending_command_;
  pending_command_ = Value::object();
  // The state changes here, at once; the animation only delays the display.
  if (!command_dispatched_ && hub_ != nullptr) {
    command_dispatched_ = true;
    // The result is kept until reveal_transaction() shows it. Without a hub nothing is sent,
    // command_dispatched_ stays false, and the reveal then passes without a message.
    committed_result_ = hub_->dispatch(command);
  }
  play_transaction_animation(command);
}

void MarketV3Screen::play_transaction_animation(const Value& command) {
  const std::string type = R::text(command, "type");
  // Recognises trades that cost money by a part of the type's name: buy or redeem. They show a
  // coin, the others a grain bag, so a new command type's name decides its token.
  const bool pays = type.find("buy") != std::string::npos || type.find("redeem") != std::string::npos;
  const Value* delta = find_path(committed_result_, {"changes", "silver_wen", "delta"});
  // The change in silver is negative for a payment, so its size is taken: -1500 picks the icon for
  // 1500. A result without that path counts as 0.
  const int64_t paid = delta != nullptr ? std::llabs(as_int(*delta)) : 0;
  const std::string token_art =
      pays ? PlayerFacingNames::currency_icon_for_wen(paid) : std::string(MarketHubViewModel::GRAIN_BAG_ICON);
  const std::string stamp_art = type == "pawn.pledge"   ? "effects/pawn_stamp.png"
                                : type == "pawn.redeem" ? "effects/redeem_stamp.png"
                                                        : "effects/transaction_stamp.png";
  const std::string stamp_caption = type == "pawn.pledge" ? "当" : type == "pawn.redeem" ? "赎" : "落账";
  const Vec2 vp = viewport() != nullptr ? viewport()->viewport_size() : Vec2{1080, 1920};
  auto* token = anim_layer_->add(std::make_unique<MarketArt>(
      token_art, pays ? "钱" : "粮", MarketArt::Kind::Disc, MarketArt::Fit::Contain, "Token"));
  token->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  // Start positions are shares of the view. At 1080 by 1920 the stamp lies at 388.8, 729.6 and
  // measures 302.4 by 460.8, so its centre is 540, 960, the middle of the view. Each pivot is half
  // the size, so both scale around their own centre.
  token->set_position({vp.x * 0.44f, vp.y * 0.72f});
  token->set_size({126, 126});
  token->set_pivot_offset({63, 63});
  token->set_modulate({1, 1, 1, 0});
  auto* stamp = anim_layer_->add(std::make_unique<MarketArt>(stamp_art, stamp_caption, MarketArt::Kind::Seal,
                                                             MarketArt::Fit::Contain, "Stamp"));
  stamp->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  stamp->set_position({vp.x * 0.36f, vp.y * 0.38f});
  stamp->set_size({vp.x * 0.28f, vp.y * 0.24f});
  stamp->set_pivot_offset({vp.x * 0.14f, vp.y * 0.12f});
  stamp->set_scale({1.65f, 1.65f});
  stamp->set_modulate({1, 1, 1, 0});
  // Puts the animation layer last among the screen's children, and the toast last within it, so
  // the result is not covered by the token and stamp just added.
  move_child(anim_layer_, -1);
  toast_->get_parent()->move_child(toast_, -1);

  transaction_tween_ = create_tween();
  gfx::Tween& tw = *transaction_tween_;
  // From here the steps start together and are placed by their delays: the token rises for 0.28
  // seconds, the stamp comes down from 0.28 to 0.48, and both fade from 0.86 to 1.00. The two
  // callbacks have their own delays, and the lock is released in the later cleanup step.
  tw.set_parallel(true);
  tw.tween_property(token, gfx::ControlProperty::Alpha, 1.f, 0.08);
  tw.tween_property(token, gfx::ControlProperty::Position, Vec2{vp.x * 0.44f, vp.y * 0.43f}, 0.28)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::InOut);
  tw.tween_property(token, gfx::ControlProperty::Scale, Vec2{0.78f, 0.78f}, 0.28)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::In);
  tw.tween_property(stamp, gfx::ControlProperty::Alpha, 1.f, 0.10)
      .set_delay(0.28)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::Out);
  tw.tween_property(stamp, gfx::ControlProperty::Scale, Vec2{1.f, 1.f}, 0.20)
      .set_delay(0.28)
      .set_trans(gfx::Trans::Back)
      .set_ease(gfx::Ease::Out);
  tw.tween_callback([this] { reveal_transaction(); }).set_delay(REVEAL_SECONDS);
  tw.tween_property(token, gfx::ControlProperty::Alpha, 0.f, 0.14).set_delay(0.86);
  tw.tween_property(stamp, gfx::ControlProperty::Alpha, 0.f, 0.14).set_delay(0.86);
  tw.tween_callback([this, token, stamp] {
      discard(token);
      discard(stamp);
      finish_transaction();
    }).set_delay(TRANSACTION_SECONDS);
}

void MarketV3Screen::reveal_transaction() {
  // Shows the result once per trade, and only if a command was really sent.
  if (transaction_revealed_ || !command_dispatched_) return;
  transaction_revealed_ = true;
  // A result has to report success and must not be blocked; one that lacks the success field is
  // shown in the colour of a failure.
  const bool success = R::flag(committed_result_, "success") && !R::flag(committed_result_, "blocked");
  show_result(R::text(committed_result_, "title", "账房回报"),
              R::text(committed_result_, "body", "交易已经落账。"), success);
  // Up to this point the page still shows the state before the trade, although the game has
  // already changed. The refresh brings purse, lists and buttons up to date together with the
  // toast.
  refresh_view();
}

// Clears what belongs to one trade and releases action_busy_, after which request_confirmation()
// and press_entry() accept presses again.
void MarketV3Screen::finish_transaction() {
  action_busy_ = false;
  command_dispatched_ = false;
  committed_result_ = Value::object();
  transaction_revealed_ = false;
}

// Shows the toast for results and for refusals alike. It fades in for 0.12 seconds, stands for
// 1.45 and fades out for 0.24, about 1.81 in all.
void MarketV3Screen::show_result(const std::string& title, const std::string& body, bool success) {
  toast_title_->set_text(title);
  toast_title_->set_color(success ? GOLD_BRIGHT : SALMON);
  toast_body_->set_text(body);
  toast_->show();
  toast_->set_modulate({1, 1, 1, 0});
  // A toast still running is stopped first. Its last step hides the panel and would otherwise take
  // the new message away too early.
  if (toast_tween_) toast_tween_->kill();
  toast_tween_ = create_tween();
  toast_tween_->tween_property(toast_, gfx::ControlProperty::Alpha, 1.f, 0.12);
  toast_tween_->tween_interval(1.45);
  toast_tween_->tween_property(toast_, gfx::ControlProperty::Alpha, 0.f, 0.24);
  toast_tween_->tween_callback([this] { toast_->hide(); });
}

// ============================================================================
// Info popups
// ============================================================================

void MarketV3Screen::build_info_popup_layer() {
  info_layer_ = make_child<PopupShell>("InfoPopupLayer", Color{0.02f, 0.015f, 0.01f, 0.78f});
  info_layer_->dismissed.connect(this, [this] { close_info_popup(); });
  gfx::StyleBoxFlat s = market_board(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 3, 18);
  s.content_margin = {36, 30, 36, 30};
  gfx::PanelContainer* card = panel(info_layer_, s, "InfoCard");
  card->set_mouse_filter(gfx::MouseFilter::Stop);
  card->set_anchor(gfx::Side::Left, 0.06f);
  card->set_anchor(gfx::Side::Right, 0.94f);
  card->set_anchor(gfx::Side::Top, 0.16f);
  card->set_anchor(gfx::Side::Bottom, 0.82f);
  gfx::VBoxContainer* col = vbox(card, 16);
  info_title_ = KitText::add(col, TextRole::Heading, "账页")
                    ->sized(40)
                    ->tinted(UIStyle::COLOR_INK)
                    ->wrapping()
                    ->expanding();
  info_title_->set_h_align(gfx::HAlign::Center);
  info_scroll_ = col->make_child<gfx::ScrollContainer>("InfoScroll");
  info_scroll_->set_horizontal_enabled(false);
  fill(info_scroll_);
  info_content_ = vbox(info_scroll_, 14, "InfoContent");
  info_content_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* close = col->make_child<gfx::Button>("收起账页", "CloseInfoButton");
  close->set_font(UIStyle::serif_bold_font(), 32);
  close->set_custom_minimum_size({0, 82});
  market_look(UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.3f), UIStyle::COLOR_MUD_WALL,
              UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.45f), UIStyle::COLOR_CARD_PAPER_DARK,
              UIStyle::COLOR_INK)
      .apply(close);
  info_layer_->bind_close(close);
  info_layer_->hide();
}

// Empties and shows the shared sheet; the caller then adds its rows. It returns false when the
// layer does not exist, and callers must stop there because they write into info_content_ next.
bool MarketV3Screen::open_info_popup(const std::string& title) {
  if (info_layer_ == nullptr) return false;
  info_title_->set_text(title);
  for (Node* child : info_content_->get_children())
    if (auto* c = dynamic_cast<gfx::Control*>(child)) discard(c);
  // These point at controls of the content just discarded. Setting them to null lets
  // select_forecast_series() see that no forecast is open.
  forecast_chart_ = nullptr;
  forecast_price_ = nullptr;
  forecast_buttons_[0] = forecast_buttons_[1] = nullptr;
  info_scroll_->set_v_scroll(0);
  info_layer_->show();
  // Starts transparent and fades in. The rows are added in the same frame, while the sheet is
  // still invisible.
  info_layer_->set_modulate({1, 1, 1, 0});
  info_tween_ = create_tween();
  info_tween_->tween_property(info_layer_, gfx::ControlProperty::Alpha, 1.f, UIStyle::MOTION_CARD_IN);
  return true;
}

void MarketV3Screen::close_info_popup() {
  // Closing may come during the fade. The tween is stopped so that it no longer writes to the
  // layer, and the opacity is set back to full, since the layer may later be shown without a fade.
  if (info_tween_) info_tween_->kill();
  info_layer_->set_modulate({1, 1, 1, 1});
  info_layer_->hide();
}

// Lists the open contracts with entry price, current price and profit. An empty book shows a hint
// on how to open one instead of the heading and rows.
void MarketV3Screen::show_contracts_popup() {
  if (!open_info_popup("手头契卷")) return;
  const Value& contracts = R::list(view_, "contracts");
  if (contracts.empty()) {
    KitText::add(
        info_content_, TextRole::Body,
        "账页上空空的，一张粮契都还没开仓。\n下头「粮契操作」可以买入粮契（看涨）或卖空粮契（看跌）。")
        ->wrapping()
        ->expanding();
    return;
  }
  KitText::add(info_content_, TextRole::Heading,
               "粮契按标的指数价结算 · 共 " + std::to_string(contracts.size()) + " 张契卷压在案上")
      ->sized(28)
      ->tinted(UIStyle::COLOR_STAMP_RED)
      ->wrapping()
      ->expanding();
  for (const Value& c : contracts) {
    if (!c.is_object()) continue;
    gfx::StyleBoxFlat s = market_board(UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.35f),
                                       UIStyle::COLOR_CARD_PAPER_DARK, 1, 10);
    s.content_margin = {24, 16, 24, 16};
    gfx::PanelContainer* row = panel(info_content_, s, "ContractRow");
    gfx::VBoxContainer* col = vbox(row, 6);
    // Just the word "short" marks a bet on falling prices; any other type is shown as a purchase.
    const bool is_short = R::text(c, "type") == "short";
    const std::string name = R::text(c, "commodity_name", "粟米");
    KitText::add(col, TextRole::Heading,
                 is_short ? "卖空" + name + "粮契（看跌）" : "买入" + name + "粮契（看涨）")
        ->sized(30)
        ->tinted(is_short ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_MUD_WALL)
        ->wrapping()
        ->expanding();
    KitText::add(col, TextRole::Body,
                 name + "指数 · 开仓" + money(R::whole(c, "entry_price")) + "/石 · 当前" +
                     money(R::whole(c, "current_price")) + "/石 · " + std::to_string(R::whole(c, "amount")) +
                     "石")
        ->wrapping()
        ->expanding();
    const int64_t profit = R::whole(c, "profit");
    KitText::add(col, TextRole::Heading, "浮动盈亏 " + PlayerFacingNames::format_money_delta_wen(profit))
        ->sized(28)
        ->tinted(profit >= 0 ? GAIN_RED : LOSS_GREEN)
        ->wrapping()
        ->expanding();
    if (const std::string t = R::text(c, "profit_text"); !t.empty())
      KitText::add(col, TextRole::Body, t)->tinted(MUTED)->wrapping()->expanding();
    // Closing needs the ticket's id, so a contract without one is listed but gets no button. The
    // command is made here and takes the usual road over the confirmation card, which hides this
    // popup meanwhile.
    if (const std::string id = R::text(c, "id"); !id.empty())
      command_button(col, "卖出粮契", Value{{"type", "market.close_ticket"}, {"ticket_id", id}}, true,
                     "CloseTicket_" + id);
  }
}

void MarketV3Screen::show_news_popup() {
  if (!open_info_popup("市井消息")) return;
  // Shows the complete list, where the page itself is limited to three items. The time stands
  // beside the speaker and is left out when it is missing.
  const Value& news = R::list(view_, "news");
  if (news.empty()) {
    KitText::add(info_content_, TextRole::Body, "市口今日风声平静，买卖双方都在观望。")
        ->wrapping()
        ->expanding();
    return;
  }
  for (const Value& n : news) {
    if (!n.is_object()) continue;
    gfx::StyleBoxFlat s = market_board(UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.35f),
                                       UIStyle::COLOR_CARD_PAPER_DARK, 1, 10);
    s.content_margin = {24, 14, 24, 14};
    gfx::PanelContainer* row = panel(info_content_, s, "NewsRow");
    gfx::VBoxContainer* col = vbox(row, 4);
    gfx::HBoxContainer* head = hbox(col, 12);
    KitText::add(head, TextRole::Heading, R::text(n, "speaker", "市井"))
        ->sized(28)
        ->tinted(UIStyle::COLOR_STAMP_RED);
    if (const std::string t = R::text(n, "time"); !t.empty())
      KitText::add(head, TextRole::Body, t)->tinted(MUTED);
    KitText::add(col, TextRole::Body, R::text(n, "content"))->wrapping()->expanding();
  }
}

void MarketV3Screen::show_forecast_popup() {
  const Value& forecast = R::section(view_, "forecast");
  // The missing forecast is tested before the sheet is opened, so the player gets a toast and not
  // an empty popup.
  if (forecast.empty()) {
    show_result("推演缺账", "今日的牌价账还不够厚，推演不出走向。", false);
    return;
  }
  if (!open_info_popup("薪火推演 · 预估走向")) return;
  // Kept as a copy, because the series buttons read it later and view_ may have been replaced by
  // then.
  forecast_view_ = forecast;
  KitText::add(
      info_content_, TextRole::Body,
      "薪火点燃后，现代脑子把近几日粮契指数价、天象和市口风声摊开推演。实线是实盘，虚线是估出来的走向，只"
      "作风向参考，"
      "不等于现货买入或仓中收购价。")
      ->wrapping()
      ->expanding();
  if (const std::string t = R::text(forecast, "forecast_text"); !t.empty())
    KitText::add(info_content_, TextRole::Heading, t)
        ->sized(28)
        ->tinted(UIStyle::COLOR_LIFE_GREEN)
        ->wrapping()
        ->expanding();
  gfx::HBoxContainer* row = hbox(info_content_, 14, "SeriesButtons");
  row->set_alignment(gfx::BoxAlignment::Center);
  // The order is fixed: index 0 is wheat and index 1 is potato, and select_forecast_series()
  // relies on it when it marks the button in use.
  const std::array<std::pair<const char*, const char*>, 2> series{
      {{"wheat", "粟米指数牌价"}, {"potato", "红薯指数牌价"}}};
  for (size_t i = 0; i < series.size(); ++i) {
    auto* b = row->make_child<gfx::Button>(series[i].second, std::string("Series_") + series[i].first);
    b->set_font(UIStyle::serif_bold_font(), 28);
    b->set_custom_minimum_size({300, 76});
    b->set_clip_contents(true);
    forecast_buttons_[i] = b;
    const std::string kind = series[i].first;
    b->pressed.connect(this, [this, kind] { select_forecast_series(kind); });
  }
  forecast_chart_ = info_content_->add(std::make_unique<ForecastCurveChart>());
  forecast_price_ = KitText::add(info_content_, TextRole::Heading, "", "ForecastPrice")
                        ->sized(28)
                        ->tinted(UIStyle::COLOR_INK);
  forecast_price_->set_h_align(gfx::HAlign::Center);
  if (const std::string s = R::text(forecast, "summary"); !s.empty())
    KitText::add(info_content_, TextRole::Body, s)->tinted(MUTED)->wrapping()->expanding();
  // Must come after chart, price label and buttons exist, for it fills all of them. This is also
  // what gives the two buttons their look.
  select_forecast_series("wheat");
}

// Switches chart, price line and button colours to one series. It returns if no forecast is open.
// Any name other than "wheat" reads the potato price.
void MarketV3Screen::select_forecast_series(const std::string& series) {
  if (forecast_chart_ == nullptr) return;
  forecast_chart_->setup(forecast_view_, series);
  const int64_t price = R::whole(forecast_view_, series == "wheat" ? "current_wheat" : "current_potato");
  forecast_price_->set_text("今日指数实盘 " + money(price) + "/石");
  for (size_t i = 0; i < 2; ++i) {
    // True for the one button that matches. For "wheat", index 0 compares true with true and index
    // 1 false with true; for "potato" it is the other way round.
    const bool selected = (i == 0) == (series == "wheat");
    market_look(
        selected ? UIStyle::COLOR_CARD_PAPER_DARK : UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.3f),
        UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_CARD_PAPER_DARK,
        UIStyle::COLOR_INK)
        .apply(forecast_buttons_[i]);
  }
}

void MarketV3Screen::show_transaction_history_popup() {
  // Marking the history seen is the one command the page sends without the card.
  if (hub_ != nullptr) {
    hub_->dispatch(Value{{"type", "market.mark_history_seen"}});
    // Done after the dispatch, so the new view already knows that the history was seen, and before
    // the rows are read below, because the refresh replaces view_ and would leave a reference to
    // the old rows dangling.
    refresh_view();
  }
  if (!open_info_popup("交易记录")) return;
  const Value& rows = R::list(view_, "closed_history");
  if (rows.empty()) {
    KitText::add(info_content_, TextRole::Body, "账页上空空的，还没有结清过任何粮契。")
        ->wrapping()
        ->expanding();
    return;
  }
  // The list may hold fewer rows than were ever closed, so the view's own total is preferred, but
  // it is not allowed below the rows shown: 40 with 20 rows gives 40, and 3 with 5 rows gives 5.
  const int64_t total =
      std::max<int64_t>(R::whole(view_, "closed_ticket_total", int64_t(rows.size())), int64_t(rows.size()));
  KitText::add(info_content_, TextRole::Heading, "粮契交易历史 · 共 " + std::to_string(total) + " 笔已结清")
      ->sized(28)
      ->tinted(UIStyle::COLOR_STAMP_RED)
      ->wrapping()
      ->expanding();
  for (const Value& r : rows) {
    if (!r.is_object()) continue;
    // A row without a commodity counts as millet, while one with an unknown name is shown under
    // the general word for grain.
    const std::string commodity = R::text(r, "commodity", "millet");
    const std::string name = commodity == "millet"            ? "粟米"
                             : commodity == "military_ration" ? "军粮"
                             : commodity == "sweet_potato"    ? "红薯"
                                                              : "粮食";
    const int64_t profit = R::whole(r, "profit");
    gfx::StyleBoxFlat s = market_board(UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.35f),
                                       UIStyle::COLOR_CARD_PAPER_DARK, 1, 10);
    s.content_margin = {24, 14, 24, 14};
    gfx::PanelContainer* row = panel(info_content_, s, "HistoryRow");
    gfx::VBoxContainer* col = vbox(row, 4);
    KitText::add(col, TextRole::Heading, name + "粮契平仓")
        ->sized(30)
        ->tinted(profit < 0 ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_MUD_WALL)
        ->wrapping()
        ->expanding();
    KitText::add(col, TextRole::Body,
                 "第" + std::to_string(R::whole(r, "day", 1)) + "日 · " +
                     (R::text(r, "direction", "buy") == "buy" ? "看涨" : "看跌") + " · " +
                     PlayerFacingNames::format_money_delta_wen(profit))
        ->wrapping()
        ->expanding();
  }
}

}  // namespace tv::ui
