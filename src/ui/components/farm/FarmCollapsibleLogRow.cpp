#include "ui/components/farm/FarmCollapsibleLogRow.h"

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/ItemIconBox.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/StandInIcons.h"

namespace tv::ui {

FarmCollapsibleLogRow::FarmCollapsibleLogRow(std::string name) : KitWidget(std::move(name)) {
  content_margin = 14;
  corner_radius = 16;
}

void FarmCollapsibleLogRow::_on_ready() {
  auto* column = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(8);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* header = column->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  header->set_separation(12);
  header->set_mouse_filter(gfx::MouseFilter::Ignore);
  icon_ = header->add_child(std::make_unique<ItemIconBox>(
      gfx::Vec2{48, 48}, ItemIconLook{28, UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_OLD_WOOD}));
  summary_ = header->add_child(std::make_unique<gfx::Label>("", "SummaryLabel"));
  summary_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
  summary_->set_color(UIStyle::COLOR_INK);
  summary_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  set_one_line(one_line_);
  summary_->set_mouse_filter(gfx::MouseFilter::Ignore);
  fold_ = header->add_child(std::make_unique<gfx::Label>("展开 ▼", "FoldLabel"));
  fold_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
  // The dark seal red: the bright one is too faint on the row's paper to read.
  fold_->set_color(UIStyle::COLOR_FAMINE_RED);
  fold_->set_mouse_filter(gfx::MouseFilter::Ignore);
  details_ = column->add_child(std::make_unique<gfx::Label>("", "DetailsLabel"));
  details_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
  details_->set_color(UIStyle::COLOR_MUD_WALL);
  details_->set_autowrap(true);
  details_->set_mouse_filter(gfx::MouseFilter::Ignore);
  details_->hide();
  // An invisible press area over the whole row.
  toggle_ = add_child(std::make_unique<gfx::Button>("", "ToggleButton"));
  ButtonLook::bare().apply(toggle_);
  toggle_->pressed.connect(this, [this] { set_expanded(!expanded_); });
}

void FarmCollapsibleLogRow::apply_view(const Value& data) {
  const std::string icon = get_string(data, "icon");
  const std::string summary = get_string(data, "summary", "暂无记录");
  summary_->set_text(summary);
  // A stand-in disc carries the row's first word when its picture is missing; a row without a picture
  // shows neither.
  icon_->set_stand_in(StandInIcons::key_for_picture(icon));
  icon_->show_item(icon.empty() ? nullptr : UIStyle::load_texture(icon),
                   icon.empty() ? "" : text_left(summary, 1));
  details_->set_text(get_string(data, "details", "暂无更多详情。"));
  set_expanded(get_bool(data, "expanded", false));
}

void FarmCollapsibleLogRow::set_one_line(bool value) {
  one_line_ = value;
  if (summary_ == nullptr) return;
  // A long day's line wraps: a player reads the whole of it without unfolding the row.
  summary_->set_autowrap(!value);
  summary_->set_ellipsis(value);
  summary_->set_clip_text(value);
}

void FarmCollapsibleLogRow::set_expanded(bool value) {
  expanded_ = value;
  if (is_node_ready()) {
    details_->set_visible(value);
    fold_->set_text(value ? "收起 ▲" : "展开 ▼");
  }
  expanded_changed.emit(value);
}

}  // namespace tv::ui
