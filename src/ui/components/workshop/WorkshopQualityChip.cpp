/*
 * Shows one quality grade as an icon and a percentage; setup() takes a single colour from
 * grade_color() and gives it to both the text and the icon's disc.
 */
#include "ui/components/workshop/WorkshopQualityChip.h"

#include "engine/core/Text.h"
#include "engine/gfx/Label.h"
#include "ui/components/workshop/WorkshopIcon.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

WorkshopQualityChip::WorkshopQualityChip() : gfx::HBoxContainer("WorkshopQualityChip") {
  set_separation(8);
  icon_ = add_child(std::make_unique<WorkshopIcon>("Icon"));
  icon_->set_custom_minimum_size({40, 40});
  icon_->set_glyph_size(24);
  label_ = make_child<gfx::Label>("", "Label");
  label_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  label_->set_v_align(gfx::VAlign::Center);
}

// Names must match exactly; "common" has no case of its own and takes the last return.
gfx::Color WorkshopQualityChip::grade_color(std::string_view color) {
  if (color == "uncommon") return UIStyle::COLOR_LIFE_GREEN;
  if (color == "excellent") return UIStyle::COLOR_WORKSHOP_EXCELLENT;
  if (color == "legendary") return UIStyle::COLOR_STAMP_RED;
  return UIStyle::COLOR_CRACKED_EARTH;
}

void WorkshopQualityChip::setup(const Value& data) {
  const std::string label = get_string(data, "label");
  // The value is already in percent: 25 shows as "25%", and a missing one as "0%".
  label_->set_text(fmt("%s %d%%", label, get_int(data, "value", 0)));
  const gfx::Color c = grade_color(get_string(data, "color", "common"));
  label_->set_color(c);
  icon_->set_icon(get_string(data, "icon_path"), label);
  // Seen only when neither a picture nor a drawing is found for the icon path.
  icon_->set_disc_color(c);
}

}  // namespace tv::ui
