/*
 * Composes button looks from framed paper boxes and text colours. The tone overload and the tab
 * both go through the five-colour overload, which settles all four states, and then replace a
 * single state where they differ. `add` makes a button under a parent and applies the plain tone
 * to it.
 */
#include "ui/components/kit/WoodButton.h"

#include "engine/gfx/Button.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

using gfx::Color;

ButtonLook WoodButton::look(Color fill, Color border, Color hover, Color pressed, Color text,
                            float margin_x) {
  // `border` reaches the normal state only. Hover and press take the market gold and disabled
  // takes the mud wall, so a tone that wants another touched frame has to set that state again
  // afterwards.
  return ButtonLook::of(PaperPanel::framed(fill, border, 2, 12, margin_x))
      .hover(PaperPanel::framed(hover, UIStyle::COLOR_MARKET_GOLD, 3, 12, margin_x))
      .pressed(PaperPanel::framed(pressed, UIStyle::COLOR_MARKET_GOLD, 3, 12, margin_x))
      .disabled(PaperPanel::framed(UIStyle::COLOR_MARKET_OFF, UIStyle::COLOR_MUD_WALL, 2, 12, margin_x))
      .text(text)
      .disabled_text(UIStyle::COLOR_CARD_PAPER_DARK);
}

ButtonLook WoodButton::look(WoodTone tone, float margin_x) {
  // Derives hover (0.15 lighter) and pressed (0.25 darker) from the fill, so a tone built this way
  // names only its fill, line and text.
  auto shaded = [margin_x](Color fill, Color line, Color text) {
    return look(fill, line, UIStyle::lightened(fill, 0.15f), UIStyle::darkened(fill, 0.25f), text, margin_x);
  };
  switch (tone) {
    case WoodTone::Go:
      return shaded(UIStyle::COLOR_MARKET_GO, UIStyle::COLOR_MARKET_GO_LINE, UIStyle::COLOR_CARD_PAPER);
    case WoodTone::Sell:
      return shaded(UIStyle::COLOR_MARKET_SELL, UIStyle::COLOR_MARKET_SELL_LINE, UIStyle::COLOR_CARD_PAPER);
    case WoodTone::Danger:
      return shaded(UIStyle::COLOR_MARKET_DANGER, UIStyle::COLOR_MARKET_DANGER_LINE,
                    UIStyle::COLOR_CARD_PAPER);
    case WoodTone::Paper:
      return look(UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.3f), UIStyle::COLOR_MUD_WALL,
                  UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.45f), UIStyle::COLOR_CARD_PAPER_DARK,
                  UIStyle::COLOR_INK, margin_x);
    case WoodTone::Seal:
      return look(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_GRAIN_GOLD,
                  UIStyle::lightened(UIStyle::COLOR_STAMP_RED, 0.12f), UIStyle::COLOR_FAMINE_RED,
                  UIStyle::COLOR_CARD_PAPER, margin_x);
    // Plain leaves the switch for the return below, which also serves a value outside the enum, so
    // a look always comes back.
    case WoodTone::Plain:
      break;
  }
  // Normal and hover share one fill here, so the frame alone shows the touch; the trailing hover
  // call swaps the market gold for the grain gold.
  return look(UIStyle::COLOR_MARKET_PANEL, UIStyle::COLOR_MARKET_LINE, UIStyle::COLOR_MARKET_PANEL,
              UIStyle::COLOR_FRAME_DARK, UIStyle::COLOR_MARKET_TEXT, margin_x)
      .hover(PaperPanel::framed(UIStyle::COLOR_MARKET_PANEL, UIStyle::COLOR_GRAIN_GOLD, 2, 12, margin_x));
}

ButtonLook WoodButton::tab(bool active, float margin_x) {
  const Color fill = active ? UIStyle::COLOR_BUILD_TAB_ACTIVE : UIStyle::COLOR_BUILD_TAB_INACTIVE;
  // An inactive tab hovers in the active fill. The normal state is set again because the shared
  // look has no way to vary the frame with `active`.
  return look(fill, UIStyle::COLOR_MARKET_LINE, UIStyle::COLOR_BUILD_TAB_ACTIVE, UIStyle::COLOR_FRAME_DARK,
              active ? UIStyle::COLOR_MARKET_GOLD : UIStyle::COLOR_MARKET_TEXT, margin_x)
      .normal(PaperPanel::framed(fill, active ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_MARKET_LINE,
                                 active ? 4 : 2, 10, margin_x));
}

gfx::Button* WoodButton::add(gfx::Control* parent, const std::string& title, int font_size, bool bold,
                             const char* name, float margin_x) {
  auto* b = parent->make_child<gfx::Button>(title, name);
  b->set_font(bold ? UIStyle::serif_bold_font() : UIStyle::serif_regular_font(),
              UIStyle::readable_font_size(font_size));
  b->set_focus_mode(gfx::FocusMode::None);
  b->set_text_align(gfx::HAlign::Center);
  look(WoodTone::Plain, margin_x).apply(b);
  return b;
}

}  // namespace tv::ui
