/*
 * Shows one recipe record and reports a press on it. The constructor builds the child nodes once,
 * and setup() then refills them and redraws the frame from the stored record. That record is also
 * what a press sends out, so listeners get the data last shown.
 */
#include "ui/components/workshop/WorkshopRecipeItem.h"

#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/workshop/WorkshopIcon.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

WorkshopRecipeItem::WorkshopRecipeItem() : gfx::PanelContainer("WorkshopRecipeItem") {
  set_mouse_filter(gfx::MouseFilter::Stop);
  auto* row = make_child<gfx::HBoxContainer>("Row");
  row->set_separation(14);
  row->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The tree owns the icon and the labels; the members are plain pointers that setup() writes
  // through, so these children must stay in place as long as the item does.
  icon_ = row->add_child(std::make_unique<WorkshopIcon>("Icon"));
  icon_->set_custom_minimum_size({72, 72});
  auto* column = row->make_child<gfx::VBoxContainer>("Column");
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  column->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  name_ = column->make_child<gfx::Label>("", "NameLabel");
  name_->set_font(UIStyle::kaiti_title_font(), 32);
  name_->set_color(UIStyle::COLOR_INK);
  name_->set_mouse_filter(gfx::MouseFilter::Ignore);
  status_ = column->make_child<gfx::Label>("", "StatusLabel");
  status_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE);
  status_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The record is still an empty object here, so a new item starts with the unselected look.
  apply_chrome();
}

// Reads the selection from data_, so setup() must store the record before calling this. Both
// branches use margins of 16 by 12 for their drawn boards.
void WorkshopRecipeItem::apply_chrome() {
  if (get_bool(data_, "selected")) {
    set_style(PaperPanel::board({.fill = UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.2f),
                                 .border = UIStyle::COLOR_STAMP_RED,
                                 .border_width = 3,
                                 .radius = 8,
                                 .margin_x = 16,
                                 .margin_y = 12}));
    return;
  }
  set_style(PaperPanel::picture_or(CHROME_IMAGE, 18, 18, 16,
                                   PaperPanel::margined(PaperPanel::style_of(PaperKind::Parchment), 16, 12)));
}

void WorkshopRecipeItem::setup(const Value& data) {
  // Anything but an object is replaced by an empty one, so the reads below fall back to their
  // defaults: no name, and "可制作" in green.
  data_ = data.is_object() ? data : Value::object();
  const std::string name = get_string(data_, "name");
  name_->set_text(name);
  icon_->set_icon(get_string(data_, "icon"), name);
  // Only "insufficient" turns the text red and overrides status_text. Any other status, known or
  // not, is green with its own text.
  const bool short_of = get_string(data_, "status", "craftable") == "insufficient";
  status_->set_text(short_of ? "材料不足" : get_string(data_, "status_text", "可制作"));
  status_->set_color(short_of ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_LIFE_GREEN);
  apply_chrome();
}

void WorkshopRecipeItem::_enter_tree() { apply_chrome(); }

void WorkshopRecipeItem::_gui_input(const gfx::InputEvent& e) {
  // A finger counts as the left button: on a phone the press is a touch.
  if (!e.is_pointer_press()) return;
  accept_event();
  if (auto* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("switch");
  // A listener may call setup() on this item while the signal is being emitted, which would
  // replace data_ under the reference it was given. The local copy keeps the record unchanged
  // until all listeners are done.
  const Value copy = data_;
  recipe_clicked.emit(copy);
}

}  // namespace tv::ui
