/*
 * Lays out a badge beside a value and a title in the constructor; setup() then writes view data
 * straight into those three nodes and can be called again at any time after that.
 */
#include "ui/components/world_hub/PrestigeMeter.h"

#include "engine/core/Text.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

using R = ViewReads;

PrestigeMeter::PrestigeMeter() : gfx::PanelContainer("PrestigeMeter") {
  // The empty style leaves the panel without a frame or fill of its own.
  set_style(gfx::StyleBoxEmpty{});
  auto* row = make_child<gfx::HBoxContainer>("HBox");
  row->set_separation(12);
  badge_ = row->make_child<gfx::TextureRect>(nullptr, "BadgeTexture");
  badge_->set_custom_minimum_size({72, 72});
  badge_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  auto* column = row->make_child<gfx::VBoxContainer>("VBox");
  column->set_alignment(gfx::BoxAlignment::Center);
  value_ = column->make_child<gfx::Label>("0", "ValueLabel");
  value_->set_font(UIStyle::sans_bold_font(), 36);
  value_->set_color(UIStyle::COLOR_INK);
  title_ = column->make_child<gfx::Label>("", "TitleLabel");
  title_->set_font(UIStyle::brush_title_font(), 28);
  title_->set_color(UIStyle::COLOR_MUD_WALL);
}

void PrestigeMeter::setup(const Value& data) {
  const std::string badge = R::text(data, "badge_texture");
  if (!badge.empty())
    if (gfx::TextureRef tex = UIStyle::load_texture(badge)) badge_->set_texture(tex);
  const Value* value = find(data, "value");
  // A string is shown as it stands, any other kind goes through number_text(), and a missing value
  // reads "0". A value_text in the data takes precedence: value 120 alone shows "120", but with
  // value_text "120/200" it shows that instead.
  const std::string value_text = value == nullptr     ? "0"
                                 : value->is_string() ? value->get<std::string>()
                                                      : number_text(*value);
  value_->set_text(R::text(data, "value_text", value_text));
  title_->set_text(R::text(data, "title"));
}

}  // namespace tv::ui
