#pragma once
// MarketKit: the market pages' own look over the UI kit: their boards, the
// wooden button with its gold frame on touch, the paper message, the art
// with its drawn stand-in, and the small layout boxes every market page
// builds with. Shared by the market frame and its five pages.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/gfx/StyleBox.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/market/MarketArt.h"
#include "ui/view_models/ViewReads.h"

namespace tv {
class Trackable;
}
namespace tv::gfx {
class Button;
class Control;
class HBoxContainer;
class MarginContainer;
class PanelContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui::market {

/// How the market pages read their view.
using R = ViewReads;

constexpr gfx::Color DARK_BG = gfx::Color::hex(0x1B140F);
constexpr gfx::Color PANEL_DARK = gfx::Color::hex(0x2A1F17);
constexpr gfx::Color BORDER_BROWN = gfx::Color::hex(0x6B4A2E);
constexpr gfx::Color GOLD_BRIGHT = gfx::Color::hex(0xF5D188);
constexpr gfx::Color SALMON = gfx::Color::hex(0xE58972);
constexpr gfx::Color GAIN_RED = gfx::Color::hex(0xB7492B);
constexpr gfx::Color LOSS_GREEN = gfx::Color::hex(0x46633A);
constexpr gfx::Color MUTED = gfx::Color::hex(0x7A6448);
constexpr gfx::Color PAPER_TEXT = gfx::Color::hex(0xE6D3AE);
constexpr gfx::Color BUTTON_GREEN = gfx::Color::hex(0x4B6438);
constexpr gfx::Color BUTTON_OLIVE = gfx::Color::hex(0x7C7A3A);
constexpr gfx::Color BUTTON_BROWN = gfx::Color::hex(0x6B4328);
constexpr gfx::Color BUTTON_RUST = gfx::Color::hex(0xB07A55);
// A choice that costs the household (giving up an order): a deep seal red, never the way forward's green.
constexpr gfx::Color BUTTON_DANGER = gfx::Color::hex(0x8E2A20);
constexpr gfx::Color BUTTON_DANGER_LINE = gfx::Color::hex(0xC9503C);
constexpr gfx::Color BUTTON_DISABLED = gfx::Color::hex(0x5A5046);

/// The full money text.
std::string money(int64_t wen);
std::string trimmed(const std::string& s);
std::string replace_all(std::string s, std::string_view from, std::string_view to);

/// The market's boards: the kit's flat board, with the market's wide side margins unless given.
gfx::StyleBoxFlat market_board(gfx::Color fill, gfx::Color border, float border_width, float radius,
                               float margin_x = 18, float margin_y = 14);
/// A written row of a ledger (a contract, a piece of news, a past deal, what a confirmation gives and gets).
gfx::StyleBoxFlat ledger_row(float margin_y = 14);
/// The paper card of the confirmation and the information popup.
gfx::StyleBoxFlat paper_card(float margin_x, float margin_y);
gfx::PanelContainer* panel(gfx::Control* parent, const gfx::StyleBox& style, const char* name = "Panel");
gfx::VBoxContainer* vbox(gfx::Control* parent, float separation, const char* name = "Column");
gfx::HBoxContainer* hbox(gfx::Control* parent, float separation, const char* name = "Row");
gfx::MarginContainer* margins(gfx::Control* parent, float left, float top, float right, float bottom,
                              const char* name = "Margin");
gfx::PanelContainer* paper_message(gfx::Control* parent, const std::string& title, const std::string& body);
MarketArt* art(gfx::Control* parent, std::string_view path, std::string_view caption, MarketArt::Kind kind,
               float min_height, MarketArt::Fit fit = MarketArt::Fit::Contain);
/// The market's button: a board that takes a gold frame when touched.
ButtonLook market_look(gfx::Color fill, gfx::Color border, gfx::Color hover, gfx::Color pressed,
                       gfx::Color text);
/// A text button in dark wood (the market's plain button).
gfx::Button* plain_button(gfx::Control* parent, const std::string& title, int font_size, bool bold,
                          const char* name = "PlainButton");
/// Turns a whole card into one press target: its parts let the pointer through to it.
void let_presses_through(gfx::Control* root);
void fill(gfx::Control* c);
/// Takes a node off screen at once and frees it at the end of the frame (a
/// press may still be unwinding inside it).
void discard(gfx::Control* c);

/// The tab row of the orders and the pawn shop: one tab per known id; `press` gets the tab id. The tab
/// art carries its name, so the stand-in shows the name and the count.
void art_tab_row(gfx::Control* parent, const Value& tabs, const std::string& active_id,
                 std::initializer_list<std::string_view> ids,
                 const std::function<void(const std::string&)>& press, Trackable* owner);

/// The most a quantity command may ask for (at least 1).
int64_t quantity_max(const Value& command);
bool uses_quantity_slider(const std::string& type);
bool preview_available(const Value& preview);

}  // namespace tv::ui::market
