/*
 * Shows a crop's picture, name and figures above a list of record lines. The constructor builds
 * the fixed parts once and keeps pointers to those that change; setup then rewrites them from a
 * Value and can be called repeatedly. Only the record lines are created anew on each call. Three
 * nodes for the crop's look sit side by side in the row, and setup decides which of them is
 * visible.
 */
#include "ui/components/cards/GrowthLogCard.h"

#include "engine/core/Text.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// Collects the texts of the array under key, in order. Numbers are turned into text and other
// kinds are skipped, so ["a", 3, null] gives two entries.
std::vector<std::string> texts_of(const Value& data, std::string_view key) {
  std::vector<std::string> out;
  for (const Value& v : array_ref(data, key)) {
    if (v.is_string()) out.push_back(v.get<std::string>());
    if (v.is_number()) out.push_back(number_text(v));
  }
  return out;
}

}  // namespace

GrowthLogCard::GrowthLogCard() : PanelContainer("GrowthLogCard") {
  auto* column = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(12);
  auto* head = column->add_child(std::make_unique<gfx::HBoxContainer>("CropRow"));
  head->set_separation(16);
  crop_icon_ = head->add_child(std::make_unique<gfx::TextureRect>(nullptr, "CropIcon"));
  crop_icon_->set_expand(true);
  crop_icon_->set_custom_minimum_size({88, 88});
  crop_icon_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  // The picture, the drawing and the disc all start hidden, so a card that has had no setup yet
  // reserves no look for a crop it doesn't know.
  crop_icon_->hide();
  crop_drawing_ = head->add_child(std::make_unique<StandInIcon>("", "CropDrawing"));
  crop_drawing_->set_custom_minimum_size({88, 88});
  crop_drawing_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  crop_drawing_->hide();
  crop_glyph_ = head->add_child(std::make_unique<GlyphDisc>("", "CropIconGlyph"));
  crop_glyph_->set_disc_color(UIStyle::COLOR_LIFE_GREEN);
  crop_glyph_->set_custom_minimum_size({88, 88});
  crop_glyph_->set_font_size(40);
  crop_glyph_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  crop_glyph_->hide();
  auto* texts = head->add_child(std::make_unique<gfx::VBoxContainer>("CropTexts"));
  texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  texts->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  crop_ = texts->add_child(std::make_unique<gfx::Label>("主要作物：无", "MainCropLabel"));
  crop_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BODY);
  crop_->set_color(UIStyle::COLOR_INK);
  stats_ = texts->add_child(std::make_unique<gfx::Label>("", "StatsLabel"));
  stats_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
  stats_->set_color(UIStyle::COLOR_MUD_WALL);
  stats_->set_autowrap(true);
  records_ = column->add_child(std::make_unique<gfx::VBoxContainer>("RecordList"));
  records_->set_separation(6);
}

void GrowthLogCard::_ready() {
  // The picture takes margins of its own; the parchment card keeps the card's.
  if (UIStyle::load_texture(BACKGROUND_TEXTURE))
    set_style(PaperPanel::margined(UIStyle::texture_stylebox(BACKGROUND_TEXTURE, 32, 0), 40, 36));
  else
    set_style(PaperPanel::style_of(PaperKind::Parchment));
}

void GrowthLogCard::setup(const Value& data) {
  for (tv::Node* line : records_->get_children()) {
    // queue_free leaves the line in the list for now, so it is hidden first; otherwise old and new
    // records would show together until it goes.
    if (auto* c = dynamic_cast<gfx::Control*>(line)) c->hide();
    line->queue_free();
  }
  for (const std::string& record : texts_of(data, "records")) {
    auto* l = records_->add_child(std::make_unique<gfx::Label>(record, "RecordLine"));
    l->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
    l->set_color(UIStyle::COLOR_INK);
    l->set_autowrap(true);
  }
  const std::string name = get_string(data, "crop_name", "无");
  crop_->set_text("主要作物：" + name);
  const std::string icon = get_string(data, "crop_icon");
  gfx::TextureRef tex = icon.empty() ? nullptr : UIStyle::load_texture(icon);
  crop_icon_->set_texture(tex);
  crop_icon_->set_visible(tex != nullptr);
  // Without the picture the crop it names is drawn; a character on a disc only for one nobody drew.
  const std::string drawn = tex == nullptr ? StandInIcons::key_for_picture(icon) : std::string();
  crop_drawing_->set_key(drawn);
  crop_drawing_->set_visible(!drawn.empty());
  crop_glyph_->set_text(text_left(name, 1));
  // The disc is the last choice: crop_icon must be named, fail to load and have no drawing key. A
  // row without crop_icon therefore gets no disc, even though its text has just been set.
  crop_glyph_->set_visible(tex == nullptr && !icon.empty() && drawn.empty());
  // The figures share one label, one entry a line, so no nodes need replacing here as they do for
  // the records.
  stats_->set_text(join(texts_of(data, "crop_stats"), "\n"));
}

}  // namespace tv::ui
