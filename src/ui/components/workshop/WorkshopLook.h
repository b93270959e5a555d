#pragma once
// WorkshopLook: the workshop page's own colours and card boards, shared by the
// page and its rows (the workshop art is not packaged: dark boards and a gold
// frame stand in for the card faces).

#include "engine/gfx/StyleBox.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::workshop_look {

inline const gfx::Color DIM_TEXT = UIStyle::COLOR_WORKSHOP_DIM;
inline const gfx::Color PAGE_GOLD = UIStyle::COLOR_WORKSHOP_GOLD;
inline constexpr float CRAFTSMAN_CARD_W = 214, CRAFTSMAN_CARD_H = 212;  // "3级工坊解锁" on one line

inline gfx::StyleBoxFlat dark_card() {
  return PaperPanel::board({.fill = UIStyle::COLOR_WORKSHOP_BOARD,
                            .border = UIStyle::COLOR_WORKSHOP_BOARD_LINE,
                            .border_width = 3,
                            .radius = 14,
                            .margin = 14});
}

inline gfx::StyleBoxFlat gold_card() {
  return PaperPanel::board({.fill = UIStyle::COLOR_WORKSHOP_GOLD_CARD,
                            .border = UIStyle::COLOR_GRAIN_GOLD,
                            .border_width = 3,
                            .radius = 14,
                            .margin = 14});
}

}  // namespace tv::ui::workshop_look
