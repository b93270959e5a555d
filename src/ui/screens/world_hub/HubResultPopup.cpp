/*
 * Shows the outcome of an action on a card with an optional picture, a body written in gradually,
 * effect chips and a confirm button. The constructor builds the nodes once and hides them;
 * show_action then leads to apply_view, which fills them through apply and starts the entrance
 * tweens. Confirming and closing both end in hide_popup, which fades the card out. shown_ tells
 * the two phases apart and makes late presses harmless, and kill_tweens runs at each change of
 * phase so that an old animation cannot write over a new one.
 */
#include "ui/screens/world_hub/HubResultPopup.h"

#include <algorithm>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/FlowContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/feedback/FeedbackClearance.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;

// A primary button has a filled style that changes when pressed. The other kind has an empty box
// with a margin of 6 on each side, so only its text colour shows hover and press.
gfx::Button* text_button(gfx::Control* parent, const char* node, const std::string& text, bool primary) {
  auto* b = parent->make_child<gfx::Button>(text, node);
  b->set_font(UIStyle::brush_title_font(), primary ? UIStyle::FONT_BUTTON : 40);
  b->set_focus_mode(gfx::FocusMode::None);
  if (primary) {
    ButtonLook::uniform(UIStyle::button_style("primary"))
        .pressed(UIStyle::button_style("danger"))
        .text(UIStyle::COLOR_WHITE)
        .apply(b);
  } else {
    ButtonLook::uniform(gfx::StyleBoxEmpty{{6, 6, 6, 6}})
        .text(UIStyle::COLOR_OLD_WOOD)
        .hover_text(UIStyle::COLOR_STAMP_RED)
        .pressed_text(UIStyle::COLOR_OLD_WOOD)
        .apply(b);
  }
  return b;
}

}  // namespace

HubResultPopup::HubResultPopup() : KitWidget("StoryActionPopup", UIStyle::COLOR_HUB_RESULT_SCRIM) {
  // The card alone takes the pointer: the hub beside it stays usable.
  set_mouse_filter(gfx::MouseFilter::Ignore);
  dim()->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Lower than the 220 that HubPopupHost gives its popups.
  set_z_index(80);
  build();
  hide();
}

HubResultPopup::~HubResultPopup() { end_lifetime(); }

// Runs once, from the constructor. It keeps pointers to the nodes that later calls fill or
// animate, so apply can reuse the same card for every result.
void HubResultPopup::build() {
  dim_ = dim();
  auto* center = make_child<gfx::CenterContainer>("CardCenter");
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  card_ = center->make_child<gfx::PanelContainer>("CardRoot");
  // A milestone or a toast never lies over the result the player reads.
  card_->set_meta(FeedbackClearance::KEEP_CLEAR_META, true);
  card_->set_style(PaperPanel::margined(
      PaperPanel::parchment(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_CARD_PAPER, 0), 36, 30));
  // The card takes the pointer while its labels, rows and picture ignore it, so a press anywhere
  // on the card outside its buttons reaches the handler below and completes the text.
  card_->set_mouse_filter(gfx::MouseFilter::Stop);
  card_->gui_input.connect(this, [this](const gfx::InputEvent& e) {
    if (e.is_pointer_press()) complete_body();
  });
  auto* column = card_->make_child<gfx::VBoxContainer>("CardColumn");
  column->set_separation(16);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* top = column->make_child<gfx::HBoxContainer>("TopRow");
  top->set_alignment(gfx::BoxAlignment::End);
  top->set_mouse_filter(gfx::MouseFilter::Ignore);
  close_ = text_button(top, "CloseBtn", "×", false);
  bind_close(close_);
  scene_ = column->make_child<gfx::TextureRect>(nullptr, "SceneImg");
  scene_->set_expand(true);
  scene_->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  scene_->set_custom_minimum_size({0, 260});
  scene_->set_clip_contents(true);
  scene_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Hidden until apply loads a picture; otherwise its minimum height of 260 would leave a gap
  // above the title.
  scene_->hide();
  auto* title_row = column->make_child<gfx::HBoxContainer>("TitleRow");
  title_row->set_separation(16);
  title_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* badge_panel = title_row->make_child<gfx::PanelContainer>("ActionBadge");
  badge_panel->set_style(
      PaperPanel::board({.fill = UIStyle::COLOR_STAMP_RED, .radius = 10, .margin_x = 14, .margin_y = 6}));
  badge_panel->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  badge_panel->set_mouse_filter(gfx::MouseFilter::Ignore);
  badge_ = badge_panel->make_child<gfx::Label>("行动", "BadgeLabel");
  badge_->set_font(UIStyle::sans_bold_font(), 24);
  badge_->set_color(UIStyle::COLOR_WHITE);
  badge_->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = title_row->make_child<gfx::Label>("", "TitleLabel");
  title_->set_font(UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE);
  title_->set_color(UIStyle::COLOR_INK);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title_->set_clip_text(true);
  title_->set_ellipsis(true);
  title_->set_mouse_filter(gfx::MouseFilter::Ignore);
  body_ = column->make_child<gfx::Label>("", "BodyText");
  body_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  body_->set_color(UIStyle::COLOR_OLD_WOOD);
  body_->set_autowrap(true);
  // A longer body is cut with an ellipsis, which keeps the confirm button from being pushed down
  // without limit.
  body_->set_max_lines(12);
  body_->set_ellipsis(true);
  body_->set_mouse_filter(gfx::MouseFilter::Ignore);
  result_box_ = column->make_child<gfx::VBoxContainer>("ResultVBox");
  result_box_->set_separation(10);
  result_box_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* divider = result_box_->make_child<gfx::ColorRect>(UIStyle::COLOR_CRACKED_EARTH, "Divider");
  divider->set_custom_minimum_size({0, 2});
  divider->set_mouse_filter(gfx::MouseFilter::Ignore);
  effects_ = result_box_->make_child<gfx::FlowContainer>("EffectRow");
  effects_->set_h_separation(18);
  effects_->set_v_separation(10);
  effects_->set_mouse_filter(gfx::MouseFilter::Ignore);
  result_box_->hide();
  confirm_ = text_button(column, "ConfirmBtn", "知道了", true);
  confirm_->set_custom_minimum_size({0, 96});
  confirm_->pressed.connect(this, [this] { confirm(); });
}

void HubResultPopup::show_action(const Value& data) { setup(data); }

// May run while an earlier result is still shown or fading out. The old tweens are stopped first,
// then the content is replaced, and then each property the entrance animates is put at its
// starting value. Data that is not an object counts as empty and gives the default badge and
// button text.
void HubResultPopup::apply_view(const Value& data) {
  kill_tweens();
  apply(data.is_object() ? data : Value::object());
  shown_ = true;
  // hide_popup unregisters the same control under the same id, so the guide can point at the
  // button only while the result is shown.
  GuideTargetRegistry::widgets().register_target(guide_ids::RESULT_CARD, confirm_);
  // The last hide faded the whole popup to zero alpha, so without this reset a second result would
  // stay invisible.
  set_modulate(UIStyle::COLOR_NO_TINT);
  // While a result is shown the popup itself stops the pointer; hide_popup sets it back to Ignore.
  set_mouse_filter(gfx::MouseFilter::Stop);
  show();
  // Appear: the backdrop and card fade in, the card settles, the body is
  // written in and the confirm button follows.
  dim_->set_modulate(UIStyle::COLOR_FADED);
  card_->set_modulate(UIStyle::COLOR_FADED);
  // This also undoes the last hide, which shrank the card to nothing.
  card_->set_scale({0.96f, 0.96f});
  body_->set_visible_ratio(0);
  confirm_->set_modulate(UIStyle::COLOR_FADED);
  appear_ = create_tween();
  // All steps of this tween start together, so the button's later entrance comes from its delay
  // alone.
  appear_->set_parallel(true);
  appear_->tween_property(dim_, gfx::ControlProperty::Alpha, 1.f, APPEAR_DIM_SECONDS);
  appear_->tween_property(card_, gfx::ControlProperty::Alpha, 1.f, APPEAR_DIM_SECONDS);
  // The Back curve runs slightly past full size before it settles at 1.
  appear_->tween_property(card_, gfx::ControlProperty::Scale, gfx::Vec2{1, 1}, APPEAR_CARD_SECONDS)
      .set_trans(gfx::Trans::Back)
      .set_ease(gfx::Ease::Out);
  appear_->tween_property(confirm_, gfx::ControlProperty::Alpha, 1.f, CONFIRM_REVEAL_SECONDS)
      .set_delay(CONFIRM_REVEAL_DELAY_SECONDS);
  // The body has a tween of its own so that complete_body can stop the writing without stopping
  // the card's entrance.
  body_tween_ = create_tween();
  body_tween_->tween_property(body_, gfx::ControlProperty::VisibleRatio, 1.f, BODY_REVEAL_SECONDS)
      .set_delay(BODY_REVEAL_DELAY_SECONDS);
  pulse_ = create_tween();
  pulse_->set_loops(0);
  // Holds the pulse back until the button has faded in. The wait is a step of the looping tween,
  // so it comes round again before each pulse.
  pulse_->tween_interval(CONFIRM_REVEAL_DELAY_SECONDS + CONFIRM_REVEAL_SECONDS);
  // The pulse uses SelfModulate and the entrance uses Alpha, so the two tweens do not write to the
  // same property.
  pulse_->tween_property(confirm_, gfx::ControlProperty::SelfModulate,
                         UIStyle::COLOR_HUB_RESULT_CONFIRM_PULSE, 0.8);
  pulse_->tween_property(confirm_, gfx::ControlProperty::SelfModulate, UIStyle::COLOR_NO_TINT, 0.8);
}

void HubResultPopup::apply(const Value& data) {
  action_id_ = get_string(data, "action_id");
  badge_->set_text(get_string(data, "badge", "行动"));
  title_->set_text(get_string(data, "title"));
  body_->set_text(get_string(data, "body"));
  confirm_->set_text(get_string(data, "confirm_text", "知道了"));
  const float vw = viewport() != nullptr ? viewport()->viewport_size().x : float(UIStyle::PAGE_WIDTH);
  // Leaves 32 on each side of a narrow screen and stops growing at 820: a width of 720 gives a
  // card of 656, and a width of 1080 gives 820.
  card_->set_custom_minimum_size({std::min(820.f, vw - 64.f), 0});
  gfx::TextureRef picture = UIStyle::load_texture(get_string(data, "scene_image"));
  scene_->set_texture(picture);
  scene_->set_visible(picture != nullptr);
  // The card is reused, so the chips of the previous result have to go first.
  for (Node* chip : effects_->get_children()) effects_->remove_child(chip);
  int shown_chips = 0;
  for (const Value& effect : array_ref(data, "effects")) {
    // Entries that are not objects are skipped and not counted, so a list with no usable entry
    // hides the whole result box, divider included.
    if (!effect.is_object()) continue;
    ++shown_chips;
    auto* chip = effects_->make_child<gfx::HBoxContainer>("EffectChip");
    chip->set_separation(6);
    chip->set_mouse_filter(gfx::MouseFilter::Ignore);
    const std::string label = get_string(effect, "label");
    auto* icon = chip->make_child<HubIcon>("ChipIcon", text_left(label, 1));
    // The first character of the label is passed along with the picture as the icon's text.
    icon->set_custom_minimum_size({40, 40});
    icon->set_picture(get_string(effect, "icon"), text_left(label, 1));
    // An effect that does not say otherwise counts as positive and is drawn in green.
    const bool positive = get_bool(effect, "positive", true);
    icon->set_disc_color(positive ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_FAMINE_RED);
    auto* text = chip->make_child<gfx::Label>(label + " " + get_string(effect, "value"), "ChipLabel");
    text->set_font(UIStyle::sans_bold_font(), 24);
    text->set_color(positive ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_FAMINE_RED);
    text->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  result_box_->set_visible(shown_chips > 0);
  // Half the minimum size makes the card scale about its centre; a card of 820 by 600 gets a pivot
  // of 410, 300. It has to come last, since the texts, picture and chips above decide that size.
  card_->set_pivot_offset(card_->get_combined_minimum_size() * 0.5f);
}

// Safe to call at any time: empty references are skipped and stopped ones are cleared, so a second
// call does nothing.
void HubResultPopup::kill_tweens() {
  for (gfx::Tween::Ref* t : {&appear_, &body_tween_, &pulse_, &hide_}) {
    if (*t) (*t)->kill();
    *t = nullptr;
  }
}

// The first press on the card finishes the writing. Once the body is fully visible, further
// presses return early and make no sound.
void HubResultPopup::complete_body() {
  if (!shown_ || body_->visible_ratio() >= 1.f) return;
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_semantic("click");
  // The tween must stop before the ratio is set, or its next step would put the text back to a
  // partly written state.
  if (body_tween_) body_tween_->kill();
  body_tween_ = nullptr;
  body_->set_visible_ratio(1.f);
  confirm_->set_modulate(UIStyle::COLOR_NO_TINT);
}

// A second press during the fade is ignored, because hide_popup has already cleared shown_. A
// result without an action id closes without emitting action_confirmed.
void HubResultPopup::confirm() {
  if (!shown_) return;
  kill_tweens();
  const std::string id = action_id_;
  if (!id.empty()) action_confirmed.emit(id);
  PopupShell::dismiss();
  hide_popup();
}

// Leaves the same way as confirm but never emits action_confirmed, so listeners can tell a closed
// result from a confirmed one.
void HubResultPopup::close() {
  if (!shown_) return;
  kill_tweens();
  PopupShell::dismiss();
  hide_popup();
}

void HubResultPopup::hide_popup() {
  kill_tweens();
  // Cleared before the fade starts, so presses made during it no longer count.
  shown_ = false;
  GuideTargetRegistry::widgets().unregister_target(guide_ids::RESULT_CARD, confirm_);
  // The host is usable again at once, during the fade.
  set_mouse_filter(gfx::MouseFilter::Ignore);
  // A popup that is already hidden needs no fade; the state above has still been reset.
  if (!is_visible()) return;
  hide_ = create_tween();
  hide_->set_parallel(true);
  hide_->tween_property(card_, gfx::ControlProperty::Scale, gfx::Vec2{0, 0}, HIDE_SECONDS)
      .set_trans(gfx::Trans::Cubic)
      .set_ease(gfx::Ease::In);
  hide_->tween_property(this, gfx::ControlProperty::Alpha, 0.f, HIDE_SECONDS)
      .set_trans(gfx::Trans::Sine)
      .set_ease(gfx::Ease::InOut);
  // The chained step waits for both parallel tweens. It checks shown_ again so that a result set
  // up in the meantime is not hidden.
  hide_->chain().tween_callback([this] {
    if (!shown_) hide();
  });
}

}  // namespace tv::ui
