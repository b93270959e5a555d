/*
 * Builds the whole card once in the constructor; setup() then only refills the three labels, so it
 * can be called again with new texts. A tap on the panel hides the card at once and queues its
 * deletion.
 */
#include "ui/routing/BootErrorCard.h"

#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

BootErrorCard::BootErrorCard() : gfx::Control(NODE_NAME) {
  set_full_rect();
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  // Only the card takes the pointer; a tap on it puts it away, so a screen
  // that failed to open never locks the page beneath.
  set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* center = make_child<gfx::CenterContainer>("Center");
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = center->make_child<gfx::PanelContainer>("Card");
  panel->set_style(
      PaperPanel::margined(PaperPanel::reshaped(UIStyle::parchment_style(UIStyle::COLOR_FAMINE_RED),
                                                {.border_width = 3, .radius = UIStyle::CARD_RADIUS}),
                           48, 40));
  panel->set_mouse_filter(gfx::MouseFilter::Stop);
  panel->gui_input.connect(this, [this](const gfx::InputEvent& e) {
    // A second release can arrive before the queued deletion runs; it is dropped here, so the card
    // is queued once.
    if (!e.is_pointer_release() || is_queued_for_deletion()) return;
    hide();
    // Deletion has to wait, because this handler runs inside a signal of a panel that the card
    // owns.
    queue_free();
  });
  auto* column = panel->make_child<gfx::VBoxContainer>("SlotVBox");
  column->set_separation(20);
  title_ = KitText::add(column, TextRole::Title, "", "ErrorTitleLabel")
               ->sized(UIStyle::FONT_SECTION_TITLE)
               ->tinted(UIStyle::COLOR_FAMINE_RED);
  message_ = KitText::add(column, TextRole::Body, "", "ErrorMessageLabel");
  detail_ =
      KitText::add(column, TextRole::Caption, "", "ErrorDetailLabel")->tinted(UIStyle::COLOR_CRACKED_EARTH);
  for (gfx::Label* l : {title_, message_, detail_}) {
    l->set_autowrap(true);
    l->set_custom_minimum_size({760, 0});
  }
  // Must stay last: setup() writes to all three labels. The empty object gives the default title
  // and message and no detail.
  setup(Value::object());
}

void BootErrorCard::setup(const Value& data) {
  title_->set_text(get_string(data, "title", "启动失败"));
  message_->set_text(get_string(data, "message", "请稍后重试。"));
  const std::string detail = get_string(data, "detail");
  detail_->set_text(detail);
  // An empty detail hides its label; a later call that has one shows it again.
  detail_->set_visible(!detail.empty());
}

}  // namespace tv::ui
