/*
 * Frames popup content in a card whose height follows that content. A host fills content(), calls
 * layout_card to size the card, then play_entrance to bring it in. layout_card stores its limits
 * because fit_height runs twice: at once, and again from _process a little later. The entrance
 * animates alpha and scale while fitting sets size, position and pivot, so the second fit does not
 * disturb a running entrance.
 */
#include "ui/components/village/BuildModalShell.h"

#include <algorithm>

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/village/VillageArt.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

BuildModalShell::BuildModalShell(std::string name, float dim_alpha, std::string close_tip)
    : PopupShell(std::move(name), UIStyle::COLOR_BLACK.with_alpha(dim_alpha)) {
  card_ = add_child(std::make_unique<gfx::PanelContainer>("Card"));
  card_->set_style(PaperPanel::margined(
      PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER, 0), 30, 24, 28));
  // Keeps taps on the card from passing through to what lies under it.
  card_->set_mouse_filter(gfx::MouseFilter::Stop);
  auto* col = card_->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  col->set_separation(14);
  auto* header = col->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  header->set_separation(12);
  title_ = KitText::add(header, TextRole::Body, "", "TitleLabel")->sized(46)->wrapping();
  title_->set_font_role(UIStyle::serif_bold_font());
  title_->set_h_align(gfx::HAlign::Center);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  gfx::Button* close = VillageArt::button(header, "CloseButton", "×", "dark", {66, 66});
  close->set_tooltip_text(std::move(close_tip));
  close->set_font(UIStyle::sans_bold_font(), 34);
  bind_close(close);
  scroll_ = col->add_child(std::make_unique<gfx::ScrollContainer>("Scroll"));
  scroll_->set_horizontal_enabled(false);
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  content_ = scroll_->add_child(std::make_unique<gfx::VBoxContainer>("Content"));
  content_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content_->set_separation(12);
}

void BuildModalShell::set_title(const std::string& title) { title_->set_text(title); }

void BuildModalShell::layout_card(float max_width, float min_height, float max_height, float extra) {
  max_width_ = max_width, min_height_ = min_height, max_height_ = max_height, extra_ = extra;
  fit_height();
  // Wrapped texts know their height only once laid out at the card's width: measure again then.
  refit_frames_ = 2;
}

// Example on a 1080 x 1920 screen with limits 760, 560, 1180 and extra 260: w = min(760, 1032) =
// 760 and the content gets 688. Content 600 high plus 260 gives 860, so the card lands at (160,
// 530).
void BuildModalShell::fit_height() {
  gfx::Vec2 screen{1080, 1920};
  if (gfx::Viewport* vp = viewport()) screen = vp->size();
  const float w = std::min(max_width_, std::max(480.f, screen.x - 48));
  // The width has to be set before the height is read, because a wrapped text's height depends on
  // it.
  content_->set_custom_minimum_size({std::max(1.f, w - 72), 0});
  const float content_h = content_->get_combined_minimum_size().y;
  // The screen's share is applied last and so beats min_height. std::clamp needs min_height to be
  // no greater than max_height.
  const float h = std::min(0.95f * screen.y, std::clamp(content_h + extra_, min_height_, max_height_));
  card_->set_custom_minimum_size({w, 0});
  card_->set_position({(screen.x - w) / 2, (screen.y - h) / 2});
  card_->set_size({w, h});
  // Scaling in play_entrance then grows the card from its centre.
  card_->set_pivot_offset({w / 2, h / 2});
}

void BuildModalShell::_process(double) {
  if (refit_frames_ <= 0) return;
  // The countdown goes 2, 1, 0 and refits on reaching 0; calling layout_card again restarts it.
  if (--refit_frames_ == 0) fit_height();
}

void BuildModalShell::play_entrance() {
  card_->set_modulate(UIStyle::COLOR_FADED);
  card_->set_scale({0.94f, 0.94f});
  gfx::Tween::Ref t = card_->create_tween();
  t->set_parallel(true);
  t->tween_property(card_, gfx::ControlProperty::Alpha, 1.f, UIStyle::MOTION_CARD_IN);
  t->tween_property(card_, gfx::ControlProperty::Scale, gfx::Vec2{1, 1}, 0.24)
      .set_trans(gfx::Trans::Back)
      .set_ease(gfx::Ease::Out);
}

}  // namespace tv::ui
