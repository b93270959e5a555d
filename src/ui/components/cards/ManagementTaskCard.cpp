/*
 * Lays out one task as a row, with a picture or character at the left, wrapped texts in the middle
 * and the state over the time at the right. The constructor makes all the nodes and _ready sets
 * the background, while setup only overwrites contents, so one card can be given new data again
 * and again.
 */
#include "ui/components/cards/ManagementTaskCard.h"

#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

// The match is exact and case-sensitive. The words are string literals, so the pointer in the
// returned StateWord stays valid for the whole run.
ManagementTaskCard::StateWord ManagementTaskCard::state_word(std::string_view state) {
  if (state == "in_progress") return {"进行中", UIStyle::COLOR_STAMP_RED};
  if (state == "pending") return {"安排", UIStyle::COLOR_INK};
  if (state == "done") return {"已完成", UIStyle::COLOR_LIFE_GREEN};
  if (state == "recommended") return {"先做", UIStyle::COLOR_STAMP_RED};
  return {"待看", UIStyle::COLOR_MUD_WALL};
}

ManagementTaskCard::ManagementTaskCard() : PanelContainer("ManagementTaskCard") {
  auto* row = add_child(std::make_unique<gfx::HBoxContainer>("Row"));
  row->set_separation(14);
  icon_texture_ = row->add_child(std::make_unique<gfx::TextureRect>(nullptr, "IconTexture"));
  icon_texture_->set_expand(true);
  icon_texture_->set_custom_minimum_size({64, 64});
  icon_texture_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  icon_texture_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  icon_texture_->hide();
  icon_label_ = row->add_child(std::make_unique<GlyphDisc>("工", "IconLabel"));
  icon_label_->set_custom_minimum_size({64, 64});
  icon_label_->set_font_size(30);
  icon_label_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* texts = row->add_child(std::make_unique<gfx::VBoxContainer>("Texts"));
  // The middle column takes the spare width, which gives the wrapping labels room and leaves the
  // side column at its own width.
  texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  texts->set_separation(2);
  title_ = texts->add_child(std::make_unique<gfx::Label>("", "TitleLabel"));
  title_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BODY);
  title_->set_color(UIStyle::COLOR_INK);
  title_->set_autowrap(true);
  description_ = texts->add_child(std::make_unique<gfx::Label>("", "DescriptionLabel"));
  description_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
  description_->set_color(UIStyle::COLOR_MUD_WALL);
  description_->set_autowrap(true);
  auto* side = row->add_child(std::make_unique<gfx::VBoxContainer>("Side"));
  side->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  side->set_alignment(gfx::BoxAlignment::Center);
  state_ = side->add_child(std::make_unique<gfx::Label>("安排", "StateLabel"));
  state_->set_font(UIStyle::brush_title_font(), UIStyle::FONT_BODY);
  time_ = side->add_child(std::make_unique<gfx::Label>("", "TimeLabel"));
  time_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_TIME);
  time_->set_color(UIStyle::COLOR_OLD_WOOD);
}

void ManagementTaskCard::_ready() {
  set_style(PaperPanel::margined(PaperPanel::style_of(PaperKind::Parchment), 12, 10));
}

void ManagementTaskCard::setup(const Value& data) {
  title_->set_text(get_string(data, "task_name"));
  description_->set_text(get_string(data, "description"));
  description_->set_visible(!description_->text().empty());
  time_->set_text(get_string(data, "remaining_time"));
  // A row without a state counts as "pending" and shows 安排, while an unknown state such as
  // "paused" reaches the table's last line and shows 待看.
  const StateWord word = state_word(get_string(data, "state", "pending"));
  state_->set_text(word.word);
  state_->set_color(word.color);
  const std::string icon = get_string(data, "icon");
  gfx::TextureRef tex = icon.empty() ? nullptr : UIStyle::load_texture(icon);
  icon_texture_->set_texture(tex);
  icon_texture_->set_visible(tex != nullptr);
  icon_label_->set_text(get_string(data, "task_icon", "工"));
  // Both visibility tests read the same tex, so exactly one of the two icons shows after each
  // setup. This also brings the character back when a reused card goes from a task with a picture
  // to one without.
  icon_label_->set_visible(tex == nullptr);
}

}  // namespace tv::ui
