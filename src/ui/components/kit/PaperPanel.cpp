#include "ui/components/kit/PaperPanel.h"

#include "ui/components/popups/HomePopupStyle.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

gfx::StyleBox PaperPanel::style_of(PaperKind kind) {
  switch (kind) {
    case PaperKind::Paper:
      return UIStyle::parchment_texture_stylebox();
    case PaperKind::Dialog:
      return HomePopupStyle::dialog_panel();
    case PaperKind::Inner:
      return HomePopupStyle::inner_card();
    case PaperKind::Story:
      return UIStyle::story_panel_style();
    case PaperKind::DarkGold:
      return UIStyle::dark_gold_frame_style();
    case PaperKind::Ledger:
      return UIStyle::ledger_card_style();
    case PaperKind::Clear:
      return gfx::StyleBoxEmpty{};
    case PaperKind::Parchment:
      break;
  }
  return UIStyle::parchment_style();
}

gfx::StyleBoxFlat PaperPanel::board(const Board& b) {
  gfx::StyleBoxFlat box;
  box.bg_color = b.fill;
  box.border_color = b.border;
  box.set_border_width_all(b.border_width);
  box.set_corner_radius_all(b.radius);
  box.set_content_margin_all(b.margin);
  box.shadow_size = b.shadow_size;
  box.shadow_color = b.shadow;
  box.shadow_offset = b.shadow_offset;
  return box;
}

PaperPanel::PaperPanel(PaperKind kind, std::string name) : PanelContainer(std::move(name)), kind_(kind) {
  set_style(style_of(kind));
}

PaperPanel* PaperPanel::add(gfx::Control* parent, PaperKind kind, std::string name) {
  return parent->add_child(std::make_unique<PaperPanel>(kind, std::move(name)));
}

void PaperPanel::set_kind(PaperKind kind) {
  kind_ = kind;
  set_style(style_of(kind));
}

}  // namespace tv::ui
