/*
 * Shows one urgent matter as a card with an icon, texts and a single action button. apply_view()
 * fills the texts, decides whether the action is locked and hands an adjusted copy of it to the
 * button; apply_button_look() then replaces the button's own face with an overlay title and, when
 * locked, a reason line. That look has to follow the button's setup, and both work from
 * button_data_ and locked_. A press goes out through on_pressed(), which also explains a locked
 * action in a toast.
 */
#include "ui/components/world_hub/PrimaryCrisisPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/FontLibrary.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

// The lock state picks the minimum width and the fixed height; the title can only widen the
// button. Without a measuring function each character counts as one full font size, so 4
// characters at size 30 count as 120 before the padding. The sum is rounded up so that a fraction
// does not cut the text, then clamped; the base width must not exceed the maximum, as std::clamp
// requires.
gfx::Vec2 PrimaryCrisisPanel::button_size(const std::string& title, bool locked,
                                          const std::function<float(const std::string&)>& measure) {
  const gfx::Vec2 base = locked ? CRISIS_BUTTON_LOCKED_SIZE : CRISIS_BUTTON_MIN_SIZE;
  const float text = measure ? measure(title) : float(text_length(title)) * CRISIS_BUTTON_TITLE_FONT_SIZE;
  const float width =
      std::clamp(std::ceil(text + CRISIS_BUTTON_TEXT_PADDING), base.x, CRISIS_BUTTON_MAX_WIDTH);
  return {width, base.y};
}

// Either mark is enough. It has to be asked of the action as it came in, since apply_view()
// overwrites the type in its copy.
bool PrimaryCrisisPanel::is_locked_action(const Value& action) {
  return get_string(action, "state") == "locked" || get_string(action, "type") == "disabled";
}

PrimaryCrisisPanel::PrimaryCrisisPanel(std::string name) : KitWidget(std::move(name)) {
  // Without the picture, the parchment, a little see-through so the scene reads behind it.
  set_style(PaperPanel::picture_or(
      CARD_TEXTURE, 44, 44, 18,
      PaperPanel::margined(
          UIStyle::parchment_style(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_CARD_PAPER.with_alpha(0.94f)), 26,
          18)));
  set_mouse_filter(gfx::MouseFilter::Stop);

  auto* column = make_child<gfx::VBoxContainer>("CrisisColumn");
  column->set_separation(8);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* row = column->make_child<gfx::HBoxContainer>("CrisisRow");
  row->set_separation(18);
  row->set_mouse_filter(gfx::MouseFilter::Ignore);
  icon_ = row->make_child<HubIcon>("TaskIcon", "急");
  icon_->set_custom_minimum_size({88, 88});
  icon_->set_v_size_flags(gfx::SIZE_SHRINK_BEGIN);
  icon_->set_disc_color(UIStyle::COLOR_FAMINE_RED);
  auto* texts = row->make_child<gfx::VBoxContainer>("CrisisTexts");
  texts->set_separation(2);
  texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  texts->set_mouse_filter(gfx::MouseFilter::Ignore);
  eyebrow_ = KitText::add(texts, TextRole::Tag, "", "EyebrowLabel")->tinted(UIStyle::COLOR_FAMINE_RED);
  eyebrow_->set_font_size(20);  // the card's own size: the font scaling lifts it to the readable floor
  // The title and the body read whole on a narrow phone too: the card grows up the page by a line
  // rather than cutting the matter short.
  title_ = KitText::add(texts, TextRole::Title, "", "TitleLabel")->sized(34)->wrapping();
  body_ = KitText::add(texts, TextRole::Caption, "", "BodyLabel")->wrapping();

  // The hub pins its chronicle shortcut inside the card's top right corner.
  auto* room = row->make_child<gfx::Control>("ChronicleRoom");
  room->set_custom_minimum_size({136, 0});
  room->set_mouse_filter(gfx::MouseFilter::Ignore);

  auto* button_row = column->make_child<gfx::HBoxContainer>("ActionRow");
  button_row->set_alignment(gfx::BoxAlignment::End);
  button_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  std::unique_ptr<ActionChoiceButton> made = ActionChoiceButton::instantiate();
  made->set_name("ActionButton");
  // Lets a press on a locked action reach on_pressed(), which needs it to show the reason.
  made->emit_locked_actions = true;
  button_ = button_row->add_child(std::move(made));
  button_->set_h_size_flags(gfx::SIZE_SHRINK_END);
  button_->action_selected.connect(this, [this](const Value& data) { on_pressed(data); });

  // The visible title and reason live on this layer above the button's content. It and its labels
  // ignore the pointer, so presses still land on the button beneath.
  overlay_ = button_->make_child<gfx::Control>("WorldHubCrisisOverlay");
  overlay_->set_full_rect();
  overlay_->set_mouse_filter(gfx::MouseFilter::Ignore);
  overlay_->set_z_index(2);
  overlay_title_ = overlay_->make_child<gfx::Label>("", "Title");
  overlay_title_->set_font(UIStyle::sans_bold_font(), CRISIS_BUTTON_TITLE_FONT_SIZE);
  overlay_title_->set_color(UIStyle::COLOR_CARD_PAPER);
  overlay_title_->set_outline(3, UIStyle::COLOR_HUB_CRISIS_TITLE_OUTLINE);
  overlay_title_->set_h_align(gfx::HAlign::Center);
  overlay_title_->set_v_align(gfx::VAlign::Center);
  overlay_title_->set_clip_text(true);
  overlay_title_->set_ellipsis(true);
  overlay_title_->set_max_lines(1);
  overlay_title_->set_mouse_filter(gfx::MouseFilter::Ignore);
  overlay_reason_ = overlay_->make_child<gfx::Label>("", "Reason");
  overlay_reason_->set_font(UIStyle::serif_regular_font(), CRISIS_BUTTON_TITLE_FONT_SIZE);
  overlay_reason_->set_color(UIStyle::COLOR_HUB_CRISIS_REASON);
  overlay_reason_->set_h_align(gfx::HAlign::Center);
  overlay_reason_->set_autowrap(true);
  overlay_reason_->set_ellipsis(true);
  overlay_reason_->set_max_lines(1);
  overlay_reason_->set_mouse_filter(gfx::MouseFilter::Ignore);
  overlay_reason_->hide();
}

// Gives the icon its default picture before any view has named one.
void PrimaryCrisisPanel::_on_ready() { icon_->set_picture(DEFAULT_ICON, "急"); }

void PrimaryCrisisPanel::apply_view(const Value& data) {
  eyebrow_->set_text(get_string(data, "eyebrow", "当前任务"));
  title_->set_text(get_string(data, "title", "先处理眼前急务"));
  body_->set_text(get_string(data, "body", "这件事不能再拖。"));
  const Value* raw = find(data, "action");
  Value action = raw != nullptr && raw->is_object() ? *raw : Value::object();
  // An icon key in the action wins over the card's even when it is empty, and an empty result
  // becomes DEFAULT_ICON. So an action with icon "" shows the default although the card names a
  // picture.
  std::string icon =
      has(action, "icon") ? get_string(action, "icon") : get_string(data, "icon", DEFAULT_ICON);
  if (icon.empty()) icon = DEFAULT_ICON;
  icon_->set_picture(icon, "急");
  locked_ = is_locked_action(action);
  Value b = action;
  // The copy keeps the action's other keys and overrides those the button draws from. The trimmed
  // disabled_reason takes the place of any description, and a locked action is passed as
  // "secondary" instead of "disabled".
  b["title"] = get_string(action, "title", "立即处理");
  b["description"] = trim(get_string(action, "disabled_reason"));
  b["type"] = locked_ ? "secondary" : "primary";
  b["icon_text"] = get_string(action, "icon_text", "急");
  b["bg_texture"] = BUTTON_TEXTURE;
  b["suppress_native_content"] = true;
  // Stored before apply_button_look(), which takes the title and the reason from here.
  button_data_ = b;
  button_->setup(b);
  apply_button_look();
}

void PrimaryCrisisPanel::apply_button_look() {
  const std::string title = get_string(button_data_, "title");
  const std::string reason = get_string(button_data_, "description");
  // The size is read from the label itself, so the width is measured at the size the title is
  // drawn in. If the font is not available, the estimate uses the same size.
  const int px = overlay_title_->font_size();
  const gfx::Vec2 size = button_size(title, locked_, [px](const std::string& t) {
    gfx::FontRef font = gfx::FontLibrary::shared().get(UIStyle::sans_bold_font(), px);
    return font ? font->measure(t).x : float(text_length(t)) * float(px);
  });
  button_->set_custom_minimum_size(size);
  button_->set_clip_contents(true);
  button_->set_text("");
  button_->set_icon(nullptr);
  if (auto* margin = dynamic_cast<gfx::Control*>(button_->find_child("Margin", false))) margin->hide();
  // Without the picture the button keeps the look its setup gave it; with it, the pressed and
  // disabled states are darker tints of the same box.
  if (UIStyle::load_texture(BUTTON_TEXTURE)) {
    const gfx::StyleBox box = PaperPanel::picture_or(BUTTON_TEXTURE, 28, 14, 0, gfx::StyleBoxEmpty{});
    ButtonLook::of(box)
        .pressed(PaperPanel::tinted(box, {0.88f, 0.78f, 0.68f, 1}, false))
        .disabled(PaperPanel::tinted(box, {0.48f, 0.42f, 0.38f, 0.82f}, false))
        .apply(button_);
  }
  overlay_title_->set_text(title);
  overlay_title_->set_anchors_preset(gfx::LayoutPreset::FullRect);
  overlay_title_->set_offset(gfx::Side::Left, 28);
  overlay_title_->set_offset(gfx::Side::Right, -28);
  overlay_title_->set_offset(gfx::Side::Top, 2);
  // When locked, the title's area ends 30 above the bottom edge to leave room for the reason line;
  // otherwise it fills the button but for 2 at top and bottom.
  overlay_title_->set_offset(gfx::Side::Bottom, locked_ ? -30 : -2);
  // Locked, the title keeps to the top and the reason to the bottom, so the
  // two lines never meet at a large font setting.
  overlay_title_->set_v_align(locked_ ? gfx::VAlign::Top : gfx::VAlign::Center);
  overlay_reason_->set_text(reason);
  overlay_reason_->set_anchors_preset(gfx::LayoutPreset::FullRect);
  overlay_reason_->set_offset(gfx::Side::Left, 28);
  overlay_reason_->set_offset(gfx::Side::Right, -28);
  overlay_reason_->set_offset(gfx::Side::Top, locked_ ? 38 : 40);
  overlay_reason_->set_offset(gfx::Side::Bottom, -4);
  overlay_reason_->set_v_align(gfx::VAlign::Bottom);
  // A reason that comes with an open action is set but not shown.
  overlay_reason_->set_visible(locked_ && !reason.empty());
}

// The request goes out for locked actions too, so a listener has to check the state itself. The
// lock and the texts are read after the emit and are thus whatever the listeners left. No toast
// appears without a reason, outside a scene tree or when the tree holds no toast layer.
void PrimaryCrisisPanel::on_pressed(const Value& data) {
  action_requested.emit(data);
  if (!locked_) return;
  const std::string reason = trim(get_string(button_data_, "description"));
  if (reason.empty() || get_tree() == nullptr) return;
  if (GlobalToastLayer* toast = GlobalToastLayer::find_in_tree(get_tree()->root()))
    toast->show_message(fmt("%s暂时办不成:%s", get_string(button_data_, "title"), reason), "warning");
}

}  // namespace tv::ui
