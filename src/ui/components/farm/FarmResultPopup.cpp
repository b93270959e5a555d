/*
 * One card is built in the constructor and refilled for either a result or a question, so both
 * forms share the same labels, row box and buttons. Whether the no button is visible tells the two
 * apart, and the back-key handler relies on that. Showing the card fills the texts, empties the
 * old rows, offers the confirm button to the guide when a hook is set, then plays the popup sound
 * if audio is found. A button press goes through close() first and then sends its own answer
 * signal.
 */
#include "ui/components/farm/FarmResultPopup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/farm/FarmToolBar.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/status/ResourceChip.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

gfx::Button* popup_button(gfx::Control* parent, const char* name, const char* kind) {
  auto* b = parent->add_child(std::make_unique<gfx::Button>("", name));
  // Two side by side still fit a narrow phone's card; each fills its half.
  b->set_custom_minimum_size({220, UIStyle::SMALL_BUTTON_HEIGHT + 16});
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  b->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  ButtonLook::kind(kind)
      .text(std::string_view(kind) == "primary" ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK)
      .apply(b);
  return b;
}

// A change row's drawing while its picture does not ship: the thing its picture names, else the
// quantity its label names ("体力" a bowl of food); "" for one nobody drew.
std::string row_drawing(const Value& row) {
  if (std::string k = StandInIcons::key_for_picture(get_string(row, "icon")); !k.empty()) return k;
  const std::string label = get_string(row, "label");
  const std::string chip = ResourceChip::icon_image_for(label);
  // icon_image_for("") serves as the answer for an unknown label, so a chip equal to it means the
  // label was not recognised and the caller falls back to a disc.
  return chip == ResourceChip::icon_image_for("") ? std::string() : StandInIcons::key_for_picture(chip);
}

}  // namespace

FarmResultPopup::FarmResultPopup() : PopupShell("FarmResultPopup", UIStyle::COLOR_FARM_RESULT_DIM) {
  auto* center = add_child(std::make_unique<gfx::Control>("Center"));
  center->set_full_rect();
  center->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = center->add_child(std::make_unique<gfx::PanelContainer>("Panel"));
  panel->set_anchors_preset(gfx::LayoutPreset::Center);
  panel_ = panel;
  // Gives the panel its offsets before the first resize arrives; panel_ must already be stored, or
  // the call returns at once.
  _resized();
  panel->set_style(HomePopupStyle::parchment_panel(36));
  auto* column = panel->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(16);
  title_ = KitText::add(column, TextRole::Heading, "", "TitleLabel")
               ->sized(UIStyle::FONT_PAGE_TITLE)
               ->tinted(UIStyle::COLOR_INK)
               ->aligned(gfx::HAlign::Center)
               ->wrapping();
  badge_ = KitText::add(column, TextRole::Tag, "", "BadgeLabel")->aligned(gfx::HAlign::Center);
  body_ = KitText::add(column, TextRole::Caption, "", "BodyLabel")->wrapping();
  // The text stops at seven lines with an ellipsis, so a long body cannot push the rows and
  // buttons out of the card.
  body_->set_max_lines(7);
  body_->set_ellipsis(true);
  body_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  rows_ = column->add_child(std::make_unique<gfx::VBoxContainer>("Rows"));
  rows_->set_separation(6);
  auto* buttons = column->add_child(std::make_unique<gfx::HBoxContainer>("Buttons"));
  buttons->set_separation(20);
  cancel_ = popup_button(buttons, "CancelButton", "secondary");
  confirm_ = popup_button(buttons, "ConfirmButton", "primary");
  confirm_->pressed.connect(this, [this] {
    // Closing comes first, so a handler of confirmed finds the card shut and can show it again at
    // once; the other order would hide what that handler had just opened.
    close();
    confirmed.emit();
  });
  cancel_->pressed.connect(this, [this] {
    close();
    cancelled.emit();
  });
  // The back key answers as the card's way out does: "no" to a question, "noted" to a result.
  dismissed.connect(this, [this] { (cancel_->is_visible() ? cancel_ : confirm_)->pressed.emit(); });
  hide();
}

void FarmResultPopup::_resized() {
  if (panel_ == nullptr) return;
  // The design's card on a page that holds it; a narrower or shorter phone's page keeps a margin
  // round it, and the words wrap to the card's width.
  const gfx::Vec2 area = size();
  // A size of 1 or less counts as no layout yet, and the design width stands in. Otherwise a page
  // 390 wide gives min(800, 390 - 48) = 342, and one 1080 wide gives the full 800.
  const float w = area.x > 1 ? std::min(PANEL_WIDTH, area.x - 2 * SIDE_MARGIN) : PANEL_WIDTH;
  const float h = area.y > 1 ? std::min(PANEL_HEIGHT, area.y - 2 * SIDE_MARGIN) : PANEL_HEIGHT;
  // The offsets count from the page's centre, so each side takes half. Rounding down keeps the
  // edges on whole units: a width of 345 gives -172 and 172, one less than asked.
  panel_->set_offset(gfx::Side::Left, -std::floor(w / 2));
  panel_->set_offset(gfx::Side::Right, std::floor(w / 2));
  panel_->set_offset(gfx::Side::Top, -std::floor(h / 2));
  panel_->set_offset(gfx::Side::Bottom, std::floor(h / 2));
}

void FarmResultPopup::clear_rows() {
  for (tv::Node* row : rows_->get_children()) {
    // queue_free removes a row only later, so it is hidden now; otherwise old rows would still
    // take room beside the ones added right after.
    if (auto* c = dynamic_cast<gfx::Control*>(row)) c->hide();
    row->queue_free();
  }
}

void FarmResultPopup::show_result(const Value& result, const Value& rows) {
  const bool ok = get_bool(result, "success");
  title_text_ = get_string(result, "title", "农事回报");
  // The default above covers a missing title, this line one that is present but empty.
  if (title_text_.empty()) title_text_ = "农事回报";
  title_->set_text(title_text_);
  badge_->set_text(ok ? "农事完成" : "暂不能下手");
  badge_->set_color(ok ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_FAMINE_RED);
  badge_->show();
  const std::string body = get_string(result, "body", "田垄没有发生新的变化。");
  body_->set_text(body.empty() ? std::string("田垄没有发生新的变化。") : body);
  clear_rows();
  int index = 0;
  // A failed command loops over an empty array, so no changes are listed even if rows were passed.
  for (const Value& r : ok&& rows.is_array() ? rows : Value::array()) {
    auto* row = rows_->add_child(std::make_unique<gfx::HBoxContainer>(fmt("Row%d", ++index)));
    row->set_separation(14);
    auto* art = row->add_child(std::make_unique<gfx::Control>("RowArt"));
    art->set_custom_minimum_size({44, 44});
    gfx::TextureRef tex = UIStyle::load_texture(get_string(r, "icon"));
    // The icon falls back in three steps: the picture, a drawing chosen by row_drawing, then a
    // disc with the start of the label. Each is named RowIcon, so a lookup by name works whichever
    // was used.
    if (tex) {
      auto* icon = art->add_child(std::make_unique<gfx::TextureRect>(tex, "RowIcon"));
      icon->set_full_rect();
      icon->set_expand(true);
      icon->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
    } else if (const std::string drawn = row_drawing(r); !drawn.empty()) {
      auto* icon = art->add_child(std::make_unique<StandInIcon>(drawn, "RowIcon"));
      icon->set_full_rect();
    } else {
      auto* glyph =
          art->add_child(std::make_unique<GlyphDisc>(text_left(get_string(r, "label"), 1), "RowIcon"));
      glyph->set_full_rect();
      glyph->set_font_size(24);
      glyph->set_disc_color(UIStyle::COLOR_OLD_WOOD);
    }
    auto* label = row->add_child(std::make_unique<gfx::Label>(get_string(r, "label"), "RowLabel"));
    label->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
    label->set_color(UIStyle::COLOR_INK);
    label->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    auto* value = row->add_child(std::make_unique<gfx::Label>(get_string(r, "value"), "RowValue"));
    value->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BODY);
    value->set_color(get_bool(r, "positive") ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_FAMINE_RED);
  }
  confirm_->set_text(CONFIRM_TEXT);
  // Hiding this button also makes the back key press confirm_, since the dismissed handler picks
  // by its visibility.
  cancel_->hide();
  if (const auto& hooks = FarmToolBar::guide_hooks(); hooks.register_target)
    hooks.register_target(guide_ids::RESULT_CARD, confirm_);
  show();
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_popup();
}

void FarmResultPopup::show_confirm(const std::string& title, const std::string& body, const std::string& yes,
                                   const std::string& no) {
  title_text_ = title;
  title_->set_text(title);
  badge_->hide();
  body_->set_text(body);
  clear_rows();
  confirm_->set_text(yes);
  cancel_->set_text(no);
  cancel_->show();
  if (const auto& hooks = FarmToolBar::guide_hooks(); hooks.register_target)
    hooks.register_target(guide_ids::CONFIRM_CARD, confirm_);
  show();
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) audio->play_ui_popup();
}

void FarmResultPopup::close() {
  // A second close() does nothing, so closed goes out once per showing. Hiding before the signal
  // also lets a handler call close() again without a loop.
  if (!is_visible()) return;
  hide();
  closed.emit();
}

}  // namespace tv::ui
