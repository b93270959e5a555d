/*
 * Builds a tappable card for one timed task and refills it from a data map on each setup. The
 * constructor makes the icon, labels and bar once; setup then only writes new values into them, so
 * the widget pointers stay good for the card's whole life. The glow is the exception: setup adds
 * it the first time a name calls for it. A press runs from _gui_input to the clicked signal,
 * carrying the name that the last setup stored.
 */
#include "ui/components/storage/StorageQueueItem.h"

#include "engine/core/Text.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/ItemIconBox.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/storage/StorageLook.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

StorageQueueItem::StorageQueueItem() : gfx::PanelContainer("StorageQueueItem") {
  set_style(PaperPanel::margined(
      PaperPanel::reshaped(UIStyle::parchment_style(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER_DARK),
                           {.radius = 16.f}),
      18 + 16, 18 + 10));
  set_custom_minimum_size({440, 0});
  set_mouse_filter(gfx::MouseFilter::Stop);
  auto* row = make_child<gfx::HBoxContainer>("Row");
  row->set_separation(14);
  // The row and the parts set to Ignore let a press fall through to the card itself, which stops
  // it and answers in _gui_input.
  row->set_mouse_filter(gfx::MouseFilter::Ignore);
  icon_ = row->add_child(std::make_unique<ItemIconBox>(
      gfx::Vec2{72, 72}, ItemIconLook{36, UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_OLD_WOOD}));
  icon_->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* column = row->make_child<gfx::VBoxContainer>("Column");
  column->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  column->set_separation(6);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  name_label_ = column->make_child<gfx::Label>("", "NameLabel");
  name_label_->set_font(UIStyle::kaiti_title_font(), 26);
  name_label_->set_color(UIStyle::COLOR_INK);
  name_label_->set_mouse_filter(gfx::MouseFilter::Ignore);
  time_ = column->make_child<gfx::Label>("", "TimeLabel");
  time_->set_font(UIStyle::serif_regular_font(), 20);
  time_->set_color(UIStyle::COLOR_MUD_WALL);
  time_->set_mouse_filter(gfx::MouseFilter::Ignore);
  bar_ = column->make_child<gfx::ProgressBar>("Progress");
  // The bar counts in percent while the data gives a fraction; setup does the conversion.
  bar_->set_range(0, 100);
  bar_->set_custom_minimum_size({0, 14});
  StorageLook::style_bar(bar_, 4);
  bar_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* arrow = row->make_child<gfx::Label>("›", "ArrowRect");
  arrow->set_font(UIStyle::sans_bold_font(), 40);
  arrow->set_color(UIStyle::COLOR_MUD_WALL);
  arrow->set_v_align(gfx::VAlign::Center);
  arrow->set_mouse_filter(gfx::MouseFilter::Ignore);
}

double StorageQueueItem::progress_value() const { return bar_->value(); }

void StorageQueueItem::setup(const Value& data) {
  name_ = get_string(data, "name");
  name_label_->set_text(name_);
  time_->set_text(get_string(data, "remaining_time"));
  // A progress of 0.35 becomes 35 on the bar, and progress_value returns that 35, not the
  // fraction. A missing progress reads as 0.
  bar_->set_value(get_float(data, "progress", 0.0) * 100.0);
  icon_->set_stand_in(StandInIcons::key_for_picture(get_string(data, "icon")));
  icon_->show_item(UIStyle::load_texture(get_string(data, "icon")), text_cut(name_, 1, ""));
  // The null test keeps repeated setups from stacking glows, each with a tween of its own.
  if (name_.find("晾晒") != std::string::npos && glow_ == nullptr) add_glow();
}

void StorageQueueItem::add_glow() {
  glow_ = make_child<gfx::ColorRect>(UIStyle::COLOR_STORAGE_SUN_WASH, "SunGlow");
  glow_->set_full_rect();
  glow_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The material is shared: the glow draws with it while both tween steps change its intensity.
  auto material = std::make_shared<gfx::Material>("glow");
  material->set_param("glow_color", UIStyle::COLOR_STORAGE_SUN_GLOW);
  material->set_param("glow_intensity", 1.f);
  glow_->set_material(material);
  auto tween = glow_->create_tween();
  tween->set_loops(0);
  tween->tween_shader_param(material, "glow_intensity", 2.2f, 1.5)
      .set_trans(gfx::Trans::Sine)
      .set_ease(gfx::Ease::InOut);
  // The second step returns to 1, the value set before the tween began, so one 3 second cycle
  // joins the next without a jump.
  tween->tween_shader_param(material, "glow_intensity", 1.f, 1.5)
      .set_trans(gfx::Trans::Sine)
      .set_ease(gfx::Ease::InOut);
}

void StorageQueueItem::_gui_input(const gfx::InputEvent& e) {
  if (!e.is_pointer_press()) return;
  if (auto* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("popup");
  auto tween = create_tween();
  // Two steps of 0.05 seconds each: the card dips to 60% opacity and is back at full after a tenth
  // of a second.
  tween->tween_property(this, gfx::ControlProperty::Alpha, 0.6f, 0.05);
  tween->tween_property(this, gfx::ControlProperty::Alpha, 1.f, 0.05);
  accept_event();
  // The signal passes a reference, so it gets a copy: a listener may call setup on this card,
  // which overwrites name_. Emitting comes last, so no member is touched after the listeners have
  // run.
  const std::string name = name_;
  clicked.emit(name);
}

}  // namespace tv::ui
