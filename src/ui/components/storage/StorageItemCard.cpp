/*
 * Lays out a card once and refills it with each setup, so one card can show different items in
 * turn. Its buttons are pooled: button_at makes them on demand, slots_ holds the type and data for
 * the button at the same index, and setup hides those left over. A button press reads its slot and
 * reports that data with the card's name. A short tap on the card itself toggles the support line,
 * while a drag or a long press does not.
 */
#include "ui/components/storage/StorageItemCard.h"

#include "engine/core/Clock.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/common/ItemIconBox.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

StorageItemCard::StorageItemCard() : gfx::PanelContainer("StorageItemCard") {
  set_style(PaperPanel::margined(
      PaperPanel::reshaped(UIStyle::parchment_style(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER),
                           {.radius = 18.f}),
      22 + 18, 22 + 12));
  set_mouse_filter(gfx::MouseFilter::Stop);
  auto* row = make_child<gfx::HBoxContainer>("Row");
  row->set_separation(20);
  // The row, the column and the button grid ignore the pointer, so presses between the widgets
  // reach the card's own _gui_input.
  row->set_mouse_filter(gfx::MouseFilter::Ignore);
  icon_ = row->add_child(std::make_unique<ItemIconBox>(
      gfx::Vec2{96, 96}, ItemIconLook{44, UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL}));
  icon_->set_v_size_flags(gfx::SIZE_SHRINK_BEGIN);

  auto* column = row->make_child<gfx::VBoxContainer>("Column");
  column->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  column->set_separation(8);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  name_label_ = KitText::add(column, TextRole::Heading, "", "NameLabel")
                    ->sized(30)
                    ->tinted(UIStyle::COLOR_INK)
                    ->wrapping();
  amount_ = KitText::add(column, TextRole::Heading, "", "AmountLabel")
                ->sized(23)
                ->tinted(UIStyle::COLOR_INK)
                ->wrapping();
  support_ = KitText::add(column, TextRole::Caption, "", "SupportLabel")->wrapping();
  status_ = KitText::add(column, TextRole::Heading, "", "StatusLabel")
                ->sized(22)
                ->tinted(UIStyle::COLOR_INK)
                ->wrapping();
  buttons_ = column->make_child<gfx::GridContainer>("ButtonsContainer");
  buttons_->set_columns(2);
  buttons_->set_h_separation(14);
  buttons_->set_v_separation(10);
  buttons_->set_mouse_filter(gfx::MouseFilter::Ignore);
  support_->hide();
}

// Compact cards stack their buttons in one column without a width floor. button_at repeats the 232
// and 52 for buttons made later, so the two places must agree.
void StorageItemCard::set_compact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  buttons_->set_columns(compact ? 1 : 2);
  for (gfx::Button* b : button_widgets_) b->set_custom_minimum_size({compact ? 0.f : 232.f, 52});
}

bool StorageItemCard::support_shown() const { return support_->is_visible(); }

void StorageItemCard::setup(const Value& data) {
  name_ = get_string(data, "name");
  id_ = get_string(data, "id");
  name_label_->set_text(name_);
  amount_->set_text(get_string(data, "amount_text"));
  support_->set_text(get_string(data, "support_text"));
  // Hidden again with each setup, so a line opened for the former item does not stay open for the
  // next.
  support_->hide();
  status_->set_text(get_string(data, "status_text"));
  status_->set_color(UIStyle::text_color_for_status(get_string(data, "status", "normal")));

  icon_->set_stand_in(StandInIcons::item_key(id_, get_string(data, "icon")));
  icon_->show_item(UIStyle::load_texture(get_string(data, "icon")), text_cut(name_, 1, ""));

  // Counts the buttons shown, not the entries read, so skipped entries leave no gap: if the second
  // of three is hidden, buttons 0 and 1 carry the first and third.
  size_t used = 0;
  for (const Value& button : array_ref(data, "buttons")) {
    if (!button.is_object() || get_string(button, "title") == HIDDEN_BUTTON_TITLE) continue;
    // Comes before any use of slots_[used], because it also adds the slot when the pool is too
    // short.
    gfx::Button* b = button_at(used);
    b->show();
    b->set_text(get_string(button, "title"));
    const std::string type = get_string(button, "type", "secondary");
    // Restyled only when the type differs from the slot's, so refilling with the same kinds builds
    // no new styles.
    if (type != slots_[used].type) {
      style_button(b, type);
      slots_[used].type = type;
    }
    slots_[used].data = button;
    ++used;
  }
  // Surplus buttons are hidden and kept, ready for an item that has more.
  for (size_t i = used; i < button_widgets_.size(); ++i) button_widgets_[i]->hide();
  buttons_->set_visible(used > 0);
}

gfx::Button* StorageItemCard::button_at(size_t index) {
  // Each pass adds one button and one slot, which keeps both lists the same length and their
  // indexes paired.
  while (button_widgets_.size() <= index) {
    const size_t at = button_widgets_.size();
    auto* b = buttons_->make_child<gfx::Button>("", fmt("ActionButton%d", int64_t(at)));
    b->set_font(UIStyle::sans_bold_font(), 21);
    b->set_custom_minimum_size({compact_ ? 0.f : 232.f, 52});
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    style_button(b, "secondary");
    // Captures the index, not a reference to the slot, since slots_ may move its elements as it
    // grows.
    b->pressed.connect(this, [this, b, at] {
      // A short pulse; the map is read at the press so a reused button reports its latest card.
      b->set_pivot_offset(b->size() * 0.5f);
      auto tween = b->create_tween();
      tween->tween_property(b, gfx::ControlProperty::Scale, gfx::Vec2{0.95f, 0.95f},
                            UIStyle::MOTION_BUTTON_PRESS);
      tween->tween_property(b, gfx::ControlProperty::Scale, gfx::Vec2{1.f, 1.f},
                            UIStyle::MOTION_BUTTON_PRESS);
      // Copied before the emit: a listener may call setup on this card, which rewrites the slot
      // and name_ while the signal is still being delivered.
      const Value data = slots_[at].data;
      const std::string name = name_;
      action_triggered.emit(data, name);
    });
    button_widgets_.push_back(b);
    slots_.push_back({});
  }
  return button_widgets_[index];
}

void StorageItemCard::style_button(gfx::Button* b, const std::string& type) {
  // An unknown type is drawn as secondary, while the slot keeps the type as it was given.
  const std::string kind = (type == "primary" || type == "danger") ? type : "secondary";
  // The kind's button (the tokens' button is their parchment's line and shadow at the button's
  // corners) in a dark frame; paper text on every kind, so the secondary fill is the dark mud wall.
  const auto button = [](gfx::Color fill) {
    return PaperPanel::margined(
        PaperPanel::reshaped(PaperPanel::parchment(UIStyle::COLOR_STORAGE_BUTTON_LINE, fill, 0),
                             {.radius = float(UIStyle::BUTTON_RADIUS)}),
        12, 8);
  };
  const gfx::Color fill =
      kind == "secondary" ? UIStyle::COLOR_MUD_WALL : UIStyle::button_style(kind).bg_color;
  // The disabled look keeps the tokens' secondary button and changes only its fill, so it does not
  // go through button().
  const gfx::StyleBox off =
      PaperPanel::reshaped(UIStyle::button_style("secondary"), {.fill = UIStyle::COLOR_MUD_WALL});
  ButtonLook::of(button(fill))
      .pressed(button(UIStyle::COLOR_CARD_PAPER_DARK))
      .disabled(off)
      .text(UIStyle::COLOR_CARD_PAPER)
      .pressed_text(UIStyle::COLOR_INK)
      .apply(b);
}

// Tracks one gesture from press to release. Motion and release count only after a press on this
// card, so a pointer that was pressed elsewhere toggles nothing.
void StorageItemCard::_gui_input(const gfx::InputEvent& e) {
  if (e.is_pointer_press()) {
    pressed_ = true;
    drag_ = false;
    press_pos_ = e.position;
    press_ms_ = Clock::ticks_msec();
  } else if (e.is_pointer_motion() && pressed_ && !drag_) {
    const gfx::Vec2 d = e.position - press_pos_;
    // Compares squares to spare the root: a move of (3, 4) gives 25, a distance of 5. Once set,
    // the flag lasts until the next press, so dragging back to the start is still no tap.
    if (d.x * d.x + d.y * d.y > gfx::kDragThreshold * gfx::kDragThreshold) drag_ = true;
  } else if (e.is_pointer_release() && pressed_) {
    pressed_ = false;
    // The time limit is exclusive: a hold of exactly LONG_PRESS_MS is already a long press. The
    // event is accepted only when the line was toggled.
    if (!drag_ && Clock::ticks_msec() - press_ms_ < LONG_PRESS_MS) {
      support_->set_visible(!support_->is_visible());
      accept_event();
    }
  }
}

}  // namespace tv::ui
