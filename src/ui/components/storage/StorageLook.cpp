/*
 * Styles a progress bar by handing it two PaperPanel boards, one for the track and one for the
 * fill, which differ only in colour.
 */
#include "ui/components/storage/StorageLook.h"

#include "engine/gfx/ProgressBar.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

void StorageLook::style_bar(gfx::ProgressBar* bar, float radius) {
  if (bar == nullptr) return;
  bar->set_background_style(PaperPanel::board({.fill = UIStyle::COLOR_STORAGE_BAR_TRACK, .radius = radius}));
  bar->set_fill_style(PaperPanel::board({.fill = UIStyle::COLOR_LIFE_GREEN, .radius = radius}));
}

}  // namespace tv::ui
