/*
 * Builds one modal panel once and refills it from a row of data whenever setup() runs: heading,
 * hint, optional brief lines, then one button per choice. setup() stores the row, rebuild() turns
 * its options into buttons and counts them, and resize_panel() turns that count into a height, so
 * they run in that order. A press goes through choose(), which drops disabled or commandless
 * choices, hides the popup and only then emits the command. Dismissal takes a separate path and
 * emits `closed` instead.
 */
#include "ui/components/defence/DefenseSelectionPopup.h"

#include <algorithm>
#include <memory>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupScrollDragHelper.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using R = ViewReads;

// Uses the same keys as a host option, so rebuild() can append it to the options and treat it like
// the rest; the command is the row's `remove_command`, unchanged.
Value remove_choice(const Value& command) {
  return Value{{"id", "remove_current"},  {"icon_text", "撤"},
               {"title", "撤下当前安排"}, {"description", "腾出此位，再重新选择"},
               {"cost", "开战前可撤回"},  {"type", "secondary"},
               {"enabled", true},         {"command", command}};
}

}  // namespace

// The ceiling is applied after the floor, so a short viewport wins over the 760 minimum. On a
// viewport 1500 high the ceiling is 1290: 2 choices want 670 and get 760, 5 get 1180, and 6 want
// 1350 but get 1290.
float DefenseSelectionPopup::desired_height(int choices, float viewport_height) {
  const float wanted = std::max(760.f, 330.f + 170.f * float(choices));
  return std::min(wanted, std::min(1420.f, 0.86f * viewport_height));
}

DefenseSelectionPopup::DefenseSelectionPopup()
    : PopupShell("DefenseSelectionPopup", UIStyle::COLOR_DEFENCE_CHOICE_DIM) {
  set_visible(false);
  // Hides before `closed` goes out, so a listener that calls setup() again is not undone by this
  // hide().
  dismissed.connect(this, [this] {
    hide();
    closed.emit();
  });
  build();
}

void DefenseSelectionPopup::build() {
  margin_ = add_child(std::make_unique<gfx::MarginContainer>("PopupMargin"));
  auto* panel = margin_->add_child(std::make_unique<gfx::PanelContainer>("Panel"));
  panel->set_style(UIStyle::texture_stylebox(PANEL_IMAGE, 48, 30));
  auto* column = panel->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(14);

  title_ = KitText::add(column, TextRole::Title, "", "Title")
               ->sized(UIStyle::FONT_SECTION_TITLE)
               ->aligned(gfx::HAlign::Center);
  title_->set_autowrap(true);
  hint_ = KitText::add(column, TextRole::Caption, "", "Hint")->wrapping();
  brief_ = PaperPanel::add(column, PaperKind::Inner, "Brief")->padded(16);
  brief_lines_ = brief_->add_child(std::make_unique<gfx::VBoxContainer>("BriefLines"));
  brief_lines_->set_separation(6);

  scroll_ = column->add_child(std::make_unique<gfx::ScrollContainer>("ChoiceScroll"));
  // Only the scroll area takes the spare height, so a long list scrolls while the heading and the
  // close button keep their places.
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  scroll_->set_horizontal_enabled(false);
  list_ = scroll_->add_child(std::make_unique<gfx::VBoxContainer>("ChoiceList"));
  list_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  list_->set_separation(12);
  set_drag_scrolls({scroll_});

  close_ = column->add_child(std::make_unique<gfx::Button>("关闭", "CloseButton"));
  ButtonLook::of(UIStyle::stamp_btn_style("secondary"))
      .hover(UIStyle::stamp_btn_style("primary"))
      .pressed(UIStyle::stamp_btn_style("danger"))
      .text(UIStyle::COLOR_INK)
      .hover_text(UIStyle::COLOR_CARD_PAPER)
      .pressed_text(UIStyle::COLOR_CARD_PAPER)
      .apply(close_);
  close_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_MIN_READABLE + 2);
  close_->set_custom_minimum_size({0, 84});
  bind_close(close_);
}

void DefenseSelectionPopup::setup(const Value& row) {
  // A row that is not an object becomes an empty one: the texts fall back to their defaults and
  // the list shows EMPTY_TEXT.
  row_ = row.is_object() ? row : Value::object();
  title_->set_text(fmt("安排%s", R::text(row_, "name", "守夜阵位")));
  hint_->set_text(fmt("当前：%s｜选择后立即重算守备预判", R::text(row_, "value", "未安排")));
  PaperPanel::clear_contents(brief_lines_);
  for (const Value& line : R::list(row_, "brief"))
    if (line.is_string())
      KitText::add(brief_lines_, TextRole::Body, line.get<std::string>(), "BriefLine")->wrapping();
  brief_->set_visible(!R::list(row_, "brief").empty());
  // Must come before resize_panel(), which reads the choices_ count set here.
  rebuild();
  show();
  resize_panel();
}

void DefenseSelectionPopup::rebuild() {
  // Freed at the end of the frame: a choice may be the one reporting this press.
  for (tv::Node* child : list_->get_children()) {
    // Freeing is deferred, so the old entries are hidden now to keep them from showing beside the
    // new ones.
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->queue_free();
  }
  // Entries that are not objects are dropped before the count, so choices_ matches the buttons
  // made below. The remove choice, if there is one, goes last.
  std::vector<Value> choices;
  for (const Value& option : R::list(row_, "options"))
    if (option.is_object()) choices.push_back(option);
  const Value& remove = R::section(row_, "remove_command");
  if (!remove.empty()) choices.push_back(remove_choice(remove));
  choices_ = int(choices.size());
  scroll_->set_v_scroll(0);

  if (choices.empty()) {
    auto* line = list_->add_child(std::make_unique<gfx::Label>(EMPTY_TEXT, "EmptyLine"));
    line->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_MIN_READABLE);
    line->set_color(UIStyle::COLOR_STAMP_RED);
    line->set_autowrap(true);
    return;
  }
  int index = 0;
  for (const Value& choice : choices) {
    const bool enabled = R::flag(choice, "enabled", true);
    // Most fields have a fallback, so a sparse option still gets a usable button. A disabled
    // option loses its own type to `disabled` and is marked `locked`.
    Value card{{"id", R::text(choice, "id", "selection")},
               {"icon_text", R::text(choice, "icon_text", "令")},
               {"title", R::text(choice, "title", "安排")},
               {"description", R::text(choice, "description")},
               {"cost", R::text(choice, "cost")},
               {"command", R::copy_dict(choice, "command")},
               {"disabled_reason", R::text(choice, "disabled_reason", "条件未齐")},
               {"type", enabled ? R::text(choice, "type", "secondary") : std::string("disabled")},
               {"state", enabled ? "available" : "locked"},
               {"readable_font", true},
               {"narrow_stack_layout", true}};
    std::unique_ptr<ActionChoiceButton> button = ActionChoiceButton::instantiate();
    button->set_name(fmt("Choice%d", index++));
    button->emit_locked_actions = true;
    button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    ActionChoiceButton* b = list_->add_child(std::move(button));
    b->setup(card);
    // `card` ends with this pass of the loop, so the handler holds its own copy of the two fields
    // choose() needs and ignores the value the button sends.
    const Value kept = Value{{"enabled", enabled}, {"command", card["command"]}};
    b->action_selected.connect(b, [this, kept](const Value&) { choose(kept); });
  }
}

void DefenseSelectionPopup::choose(const Value& choice) {
  if (!R::flag(choice, "enabled", true)) return;
  const Value& command = R::section(choice, "command");
  if (command.empty()) return;
  // Copied before hiding and emitting, so the listener's command does not depend on the choice it
  // came from, even if the listener calls setup() and replaces the list.
  const Value copy = command;
  hide();
  command_selected.emit(copy);
}

void DefenseSelectionPopup::resize_panel() {
  // With no viewport the design page size stands in; _enter_tree() measures again later.
  gfx::Vec2 vp = viewport() != nullptr ? viewport()->viewport_size()
                                       : gfx::Vec2{float(UIStyle::PAGE_WIDTH), float(UIStyle::PAGE_HEIGHT)};
  // Centred in the page it covers, which a small phone's safe margins make narrower than the
  // screen: the card keeps within the page's sides there.
  if (size().x > 1) vp.x = std::min(vp.x, size().x + SIDE_MARGIN);
  // For a page 660 wide on a 720 viewport, vp.x is now min(720, 660 + 28) = 688. The height still
  // follows the full viewport.
  UIStyle::apply_centered_popup_bounds(margin_, vp, PREFERRED_WIDTH, desired_height(choices_, vp.y),
                                       SIDE_MARGIN);
}

void DefenseSelectionPopup::_enter_tree() { resize_panel(); }

void DefenseSelectionPopup::_resized() { resize_panel(); }

}  // namespace tv::ui
