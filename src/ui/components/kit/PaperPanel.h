#pragma once
// PaperPanel: a board a page draws its content on — the parchment card, the
// pictured paper, the framed dialog, the soft inner card, the dark story
// panel, the dark board with a gold frame — as a panel by kind, or as the
// box of a kind for a control that is not a panel. A page whose board has
// colours of its own describes it as a Board (fill, border, radius, margin,
// shadow) instead of building the box by hand.
//
// Invariants:
//  - Every call returns a new box the caller may change; a kind whose picture
//    is missing draws the flat parchment box (the tokens' fallback), never
//    an empty one.
//  - set_kind restyles at once; a Board is a plain value.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/StyleBox.h"

namespace tv::gfx {
class VBoxContainer;
}

namespace tv::ui {

enum class PaperKind {
  Parchment,  ///< the flat parchment card (UIStyle::parchment_style)
  Paper,      ///< the pictured parchment sheet (UIStyle::parchment_texture_stylebox)
  Dialog,     ///< the framed dialog of the home and village popups
  Inner,      ///< a light card inside a popup
  Story,      ///< the dark translucent panel of story and night pages
  DarkGold,   ///< a dark board in a gold frame
  Ledger,     ///< a ledger's card
  Wood,       ///< a dark wood board in a bronze frame (the workshop's and the tech tree's buttons)
  Clear,      ///< no board at all (a panel that only lays out)
};

/// A flat board of a page's own colours; what it leaves unset is a flat box's default (no border, no
/// shadow, margins that follow the border width).
struct Board {
  gfx::Color fill{0.6f, 0.6f, 0.6f, 1.f};
  gfx::Color border{0.8f, 0.8f, 0.8f, 1.f};
  float border_width = 0;
  /// Per side (left, top, right, bottom) over `border_width`, when given: a band ruled on one edge only.
  std::optional<std::array<float, 4>> border_sides{};
  bool hollow = false;  ///< only the frame is drawn, not the fill
  float radius = 0;
  /// Per corner (top left, top right, bottom right, bottom left) over `radius`, when given.
  std::optional<std::array<float, 4>> corners{};
  float margin = -1;                   ///< content margin of every side; negative: the border width
  float margin_x = -1, margin_y = -1;  ///< left and right, top and bottom, when given (over `margin`)
  float shadow_size = 0;
  gfx::Color shadow{0, 0, 0, 0.6f};
  gfx::Vec2 shadow_offset{0, 0};
};

/// What a page changes on a flat box (unset stays as it is); a picture ignores it.
struct Reshape {
  std::optional<gfx::Color> border{};
  std::optional<float> border_width{};
  std::optional<float> radius{};
  std::optional<gfx::Color> fill{};  ///< another fill, before `lighten`
  std::optional<float> shadow_size{};
  float lighten = 0;  ///< the fill lightened (> 0) or darkened (< 0) by this share
};

class PaperPanel : public gfx::PanelContainer {
 public:
  static constexpr const char* DIALOG_TEXTURE = "assets/images/transparent/29_v3ui/UI_bg.png";

  explicit PaperPanel(PaperKind kind = PaperKind::Parchment, std::string name = "PaperPanel");

  /// A panel of `kind` added under `parent`.
  static PaperPanel* add(gfx::Control* parent, PaperKind kind, std::string name = "PaperPanel");
  /// The box of a kind.
  static gfx::StyleBox style_of(PaperKind kind);
  /// The flat box a Board describes.
  static gfx::StyleBoxFlat board(const Board& b);
  /// A flat board framed in `border`, with wide side margins unless given (a counter's card, a chip).
  static gfx::StyleBoxFlat framed(gfx::Color fill, gfx::Color border, float border_width, float radius,
                                  float margin_x = 18, float margin_y = 14);
  /// A written line of a ledger on paper (a contract, a piece of news, a past deal, what a deal gives).
  static gfx::StyleBoxFlat ledger_line(float margin_y = 14);
  /// The paper card of a confirmation or a ledger popup.
  static gfx::StyleBoxFlat paper_card(float margin_x, float margin_y);
  /// A paper note under `parent`: a red heading over its body, both wrapping.
  static gfx::PanelContainer* note(gfx::Control* parent, const std::string& title, const std::string& body);
  /// A page's own board: a fill over the whole page ("PageBg") and a column inset by the page's margins
  /// ("Margin/Column"), which the page fills.
  static gfx::VBoxContainer* page_column(gfx::Control* page, gfx::Color fill, float inset = 24,
                                         float top = 36, float gap = 14);
  /// Empties a board or a list before it is filled again: each child hides at once (and takes another name,
  /// so a lookup by name finds the new one) and is freed at the end of the frame, since the button
  /// reporting this very press may be among them.
  static void clear_contents(gfx::Control* area);
  /// The framed dialog picture (the flat parchment without it), `content_margin` round its content.
  static gfx::StyleBox dialog(float content_margin = 10.f);
  /// The light card inside a popup, its frame gold when highlighted.
  static gfx::StyleBoxFlat inner_card(bool highlighted = false);
  /// The parchment card with a border, a fill and an inner margin of its own.
  static gfx::StyleBoxFlat parchment(gfx::Color border, gfx::Color fill, float margin);
  /// A picture as a nine-patch (`slice_x` its left and right edge, `slice_y` its top and bottom, `margin`
  /// round the content), or `fallback` as it is when the picture is not packaged.
  static gfx::StyleBox picture_or(std::string_view path, float slice_x, float slice_y, float margin,
                                  gfx::StyleBox fallback);
  /// `box`, of whatever kind, with content margins: `x` left and right, `y` top and bottom.
  static gfx::StyleBox margined(gfx::StyleBox box, float x, float y);
  /// The same with the top and the bottom apart.
  static gfx::StyleBox margined(gfx::StyleBox box, float x, float top, float bottom);
  /// The same with every side apart.
  static gfx::StyleBox margined(gfx::StyleBox box, float left, float top, float right, float bottom);
  /// `box` tinted: a picture modulated by `tint`; with `fill_too`, a flat fill multiplied by it as well.
  static gfx::StyleBox tinted(gfx::StyleBox box, gfx::Color tint, bool fill_too);
  /// `box` with a flat box's line, corners or fill changed as `change` says.
  static gfx::StyleBox reshaped(gfx::StyleBox box, const Reshape& change);

  PaperKind kind() const { return kind_; }
  void set_kind(PaperKind kind);
  /// The inner margin of every side.
  PaperPanel* padded(float margin);
  /// Another fill (a flat board only; a pictured one keeps its picture).
  PaperPanel* filled(gfx::Color fill);
  /// Another border colour (a flat board only).
  PaperPanel* framed(gfx::Color border);
  /// A column inside the board, across its width, `gap` between its rows.
  gfx::VBoxContainer* column(float gap = 10, std::string name = "Column");

 private:
  PaperKind kind_;
};

}  // namespace tv::ui
