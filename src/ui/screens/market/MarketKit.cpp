/*
 * Supplies the shared pieces of the market pages: text helpers, styled boxes and buttons, and the
 * rules that read quantities and availability out of commands and previews. The styles build on
 * market_board, and market_look turns such boards into the states of a button. The builders attach
 * the new widget to the given parent and return a plain pointer to it for further setup. Nothing
 * here keeps state between calls.
 */
#include "ui/screens/market/MarketKit.h"

#include <algorithm>
#include <memory>

#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui::market {

using gfx::Color;

std::string money(int64_t wen) { return PlayerFacingNames::format_money_wen(wen); }

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\n");
  // Text that is empty or all blanks ends here, which also keeps npos out of substr. Otherwise the
  // second search must find something: " a b\n" gives a = 1 and b = 3, so three characters, "a b".
  // Only spaces, tabs and newlines are trimmed.
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\n");
  return s.substr(a, b - a + 1);
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so replacing "a" with "aa" ends instead of
  // matching its own output. from must not be empty, since an empty string is found at every
  // position.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// The market's boards: the kit's flat board with the market's wide side margins.
gfx::StyleBoxFlat market_board(Color fill, Color border, float border_width, float radius, float margin_x,
                               float margin_y) {
  return PaperPanel::board({.fill = fill,
                            .border = border,
                            .border_width = border_width,
                            .radius = radius,
                            .margin_x = margin_x,
                            .margin_y = margin_y});
}

gfx::StyleBoxFlat ledger_row(float margin_y) {
  return market_board(UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.35f), UIStyle::COLOR_CARD_PAPER_DARK, 1,
                      10, 24, margin_y);
}

gfx::StyleBoxFlat paper_card(float margin_x, float margin_y) {
  return market_board(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 3, 18, margin_x, margin_y);
}

gfx::PanelContainer* panel(gfx::Control* parent, const gfx::StyleBox& style, const char* name) {
  auto* p = parent->make_child<gfx::PanelContainer>(name);
  p->set_style(style);
  // The box is only a frame: it ignores the pointer, so one laid inside a button does not catch
  // the button's taps. The other box builders do the same.
  p->set_mouse_filter(gfx::MouseFilter::Ignore);
  return p;
}

gfx::VBoxContainer* vbox(gfx::Control* parent, float separation, const char* name) {
  auto* b = parent->make_child<gfx::VBoxContainer>(name);
  b->set_separation(separation);
  b->set_mouse_filter(gfx::MouseFilter::Ignore);
  return b;
}

gfx::HBoxContainer* hbox(gfx::Control* parent, float separation, const char* name) {
  auto* b = parent->make_child<gfx::HBoxContainer>(name);
  b->set_separation(separation);
  b->set_mouse_filter(gfx::MouseFilter::Ignore);
  return b;
}

gfx::MarginContainer* margins(gfx::Control* parent, float left, float top, float right, float bottom,
                              const char* name) {
  auto* m = parent->make_child<gfx::MarginContainer>(name);
  m->set_margin(gfx::Side::Left, left);
  m->set_margin(gfx::Side::Top, top);
  m->set_margin(gfx::Side::Right, right);
  m->set_margin(gfx::Side::Bottom, bottom);
  m->set_mouse_filter(gfx::MouseFilter::Ignore);
  return m;
}

gfx::PanelContainer* paper_message(gfx::Control* parent, const std::string& title, const std::string& body) {
  gfx::PanelContainer* p =
      panel(parent, market_board(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 2, 12, 28, 20),
            "PaperMessage");
  gfx::VBoxContainer* col = vbox(p, 8);
  KitText::add(col, TextRole::Heading, title)
      ->sized(32)
      ->tinted(UIStyle::COLOR_FAMINE_RED)
      ->wrapping()
      ->expanding();
  KitText::add(col, TextRole::Body, body)->wrapping()->expanding();
  return p;
}

MarketArt* art(gfx::Control* parent, std::string_view path, std::string_view caption, MarketArt::Kind kind,
               float min_height, MarketArt::Fit fit) {
  auto* a = parent->add(std::make_unique<MarketArt>(path, caption, kind, fit));
  a->set_custom_minimum_size({0, min_height});
  a->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  a->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  return a;
}

// The market's button: a board that takes a gold frame when touched.
ButtonLook market_look(Color fill, Color border, Color hover, Color pressed, Color text) {
  // The frame grows from 2 to 3 on hover and press. The disabled state takes fixed colours and
  // ignores the arguments.
  return ButtonLook::of(market_board(fill, border, 2, 12))
      .hover(market_board(hover, GOLD_BRIGHT, 3, 12))
      .pressed(market_board(pressed, GOLD_BRIGHT, 3, 12))
      .disabled(market_board(BUTTON_DISABLED, UIStyle::COLOR_MUD_WALL, 2, 12))
      .text(text)
      .disabled_text(UIStyle::COLOR_CARD_PAPER_DARK);
}

/// A text button in dark wood (the market's plain button).
gfx::Button* plain_button(gfx::Control* parent, const std::string& title, int font_size, bool bold,
                          const char* name) {
  auto* b = parent->make_child<gfx::Button>(title, name);
  b->set_font(bold ? UIStyle::serif_bold_font() : UIStyle::serif_regular_font(),
              UIStyle::readable_font_size(font_size));
  b->set_focus_mode(gfx::FocusMode::None);
  b->set_text_align(gfx::HAlign::Center);
  // The second hover board replaces the one from market_look, so this button keeps its fill and
  // frame width under the pointer and changes only the frame's colour.
  market_look(PANEL_DARK, BORDER_BROWN, PANEL_DARK, UIStyle::COLOR_FRAME_DARK, PAPER_TEXT)
      .hover(market_board(PANEL_DARK, UIStyle::COLOR_GRAIN_GOLD, 2, 12))
      .apply(b);
  return b;
}

/// Turns a whole card into one press target: its parts let the pointer through to it.
void let_presses_through(gfx::Control* root) {
  // The root keeps its own filter, as it is the one to be pressed. Only parts present at the time
  // of the call are reached, so call this after the card is filled.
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
  // The node stays in the tree until the frame ends; under the new name, a search for the old one
  // no longer finds it.
  c->set_name("Discarded");
  c->hide();
  c->queue_free();
}

int64_t quantity_max(const Value& command) {
  // The first key present wins, not the smallest value: purchase_max 12 with amount 3 gives 12.
  // The result is at least 1, so max_amount 0 gives 1 even if purchase_max is 8.
  for (std::string_view key : {"max_amount", "purchase_max", "seller_remaining", "seller_limit", "amount"})
    if (has(command, key)) return std::max<int64_t>(1, R::whole(command, key));
  return 1;
}

bool uses_quantity_slider(const std::string& type) {
  return type == "market.open_ticket" || type == "market.buy_material" || type == "market.buy_spot_grain" ||
         type == "trade.sell_spot_goods";
}

bool preview_available(const Value& preview) {
  // "available" outranks "blocked", which is read only when the former is absent. A preview with
  // neither key counts as available.
  if (has(preview, "available")) return R::flag(preview, "available");
  if (has(preview, "blocked")) return !R::flag(preview, "blocked");
  return true;
}

void art_tab_row(gfx::Control* parent, const Value& tabs, const std::string& active_id,
                 std::initializer_list<std::string_view> ids,
                 const std::function<void(const std::string&)>& press, Trackable* owner) {
  gfx::HBoxContainer* row = hbox(parent, 5, "TabRow");
  for (const Value& t : tabs) {
    if (!t.is_object()) continue;
    const std::string id = R::text(t, "id");
    // ids only filters; the order on screen is that of tabs. An id that tabs does not hold gets no
    // button.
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
    // The normal board set afterwards replaces the one from market_look, giving the active tab a
    // gold frame of 4 and the others a brown one of 2.
    market_look(active ? UIStyle::COLOR_BUILD_TAB_ACTIVE : UIStyle::COLOR_BUILD_TAB_INACTIVE, BORDER_BROWN,
                UIStyle::COLOR_BUILD_TAB_ACTIVE, UIStyle::COLOR_FRAME_DARK, active ? GOLD_BRIGHT : PAPER_TEXT)
        .normal(market_board(active ? UIStyle::COLOR_BUILD_TAB_ACTIVE : UIStyle::COLOR_BUILD_TAB_INACTIVE,
                             active ? UIStyle::COLOR_GRAIN_GOLD : BORDER_BROWN, active ? 4 : 2, 10))
        .apply(b);
    // Both press and id are copied into the handler, because the caller's function object and the
    // loop's string may be gone when the tab is tapped.
    b->pressed.connect(owner, [press, id] { press(id); });
  }
}

}  // namespace tv::ui::market
