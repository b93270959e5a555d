#include "ui/components/farm/FarmCollapsibleLogRow.h"

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitWidget.h"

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
  auto* art = header->add_child(std::make_unique<gfx::Control>("IconBox"));
  art->set_custom_minimum_size({48, 48});
  art->set_mouse_filter(gfx::MouseFilter::Ignore);
  icon_ = art->add_child(std::make_unique<gfx::TextureRect>(nullptr, "Icon"));
  icon_->set_full_rect();
  icon_->set_expand(true);
  icon_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  icon_->set_mouse_filter(gfx::MouseFilter::Ignore);
  glyph_ = art->add_child(std::make_unique<GlyphDisc>("", "IconGlyph"));
  glyph_->set_full_rect();
  glyph_->set_font_size(28);
  glyph_->set_disc_color(UIStyle::COLOR_OLD_WOOD);
  summary_ = header->add_child(std::make_unique<gfx::Label>("", "SummaryLabel"));
  summary_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_CAPTION);
  summary_->set_color(UIStyle::COLOR_INK);
  summary_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  summary_->set_ellipsis(true);
  summary_->set_clip_text(true);
  summary_->set_mouse_filter(gfx::MouseFilter::Ignore);
  fold_ = header->add_child(std::make_unique<gfx::Label>("展开 ▼", "FoldLabel"));
  fold_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
  fold_->set_color(UIStyle::COLOR_STAMP_RED);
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
  gfx::TextureRef tex = icon.empty() ? nullptr : UIStyle::load_texture(icon);
  icon_->set_texture(tex);
  icon_->set_visible(tex != nullptr);
  const std::string summary = get_string(data, "summary", "暂无记录");
  summary_->set_text(summary);
  // A stand-in disc carries the row's first word when its picture is missing.
  glyph_->set_text(text_left(summary, 1));
  glyph_->set_visible(tex == nullptr && !icon.empty());
  details_->set_text(get_string(data, "details", "暂无更多详情。"));
  set_expanded(get_bool(data, "expanded", false));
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
