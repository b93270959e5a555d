/*
 * Lays a full-screen control with a dim child over the page and routes presses, drags and the
 * cancel action to dismiss, confirm or list scrolling. Events come in by two hooks: _input offers
 * them to the drag helper and accepts what it consumed, while _unhandled_input handles the cancel
 * action. Lists are kept with a lifetime token and filtered before they are handed on.
 */
#include "ui/components/kit/PopupShell.h"

#include <algorithm>

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/ScrollContainer.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/components/kit/PopupScrollDragHelper.h"

namespace tv::ui {

PopupShell::PopupShell(std::string name, gfx::Color dim, std::string dim_name) : Control(std::move(name)) {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  dim_ = make_child<gfx::ColorRect>(dim, std::move(dim_name));
  dim_->set_full_rect();
  dim_->set_mouse_filter(gfx::MouseFilter::Stop);
  dim_->gui_input.connect(this, [this](const gfx::InputEvent& e) {
    if (!e.is_pointer_press()) return;
    // Accepted before the flag is checked, so the press ends here whether or not it dismisses.
    dim_->accept_event();
    if (dim_dismisses_) dismiss();
  });
}

void PopupShell::set_dim_color(gfx::Color color) { dim_->set_color(color); }

void PopupShell::set_drag_scrolls(const std::vector<gfx::ScrollContainer*>& scrolls) {
  scrolls_.clear();
  for (gfx::ScrollContainer* s : scrolls) add_drag_scroll(s);
}

void PopupShell::add_drag_scroll(gfx::ScrollContainer* scroll) {
  if (scroll != nullptr) scrolls_.push_back({scroll, scroll->lifetime()});
}

void PopupShell::bind_close(gfx::Button* button) {
  // Goes through the virtual dismiss, so a popup's own closing runs.
  if (button != nullptr) button->pressed.connect(this, [this] { dismiss(); });
}

void PopupShell::bind_confirm(gfx::Button* button) {
  if (button != nullptr) button->pressed.connect(this, [this] { confirm(); });
}

gfx::Button* PopupShell::add_close_button(gfx::Control* parent, std::string name) {
  auto* b = parent->make_child<gfx::Button>("×", std::move(name));
  HomePopupStyle::apply_close_button(b);
  bind_close(b);
  return b;
}

void PopupShell::_input(const gfx::InputEvent& e) {
  if (scrolls_.empty()) return;
  // Has to come before the copy below, because the helper calls into the lists it is given; if
  // none remain, it returns false.
  std::erase_if(scrolls_, [](const Scroll& s) { return s.life.expired(); });
  std::vector<gfx::ScrollContainer*> live;
  live.reserve(scrolls_.size());
  for (const Scroll& s : scrolls_) live.push_back(s.scroll);
  if (PopupScrollDragHelper::handle_input(this, e, live)) accept_event();
}

void PopupShell::_unhandled_input(const gfx::InputEvent& e) {
  if (!back_dismisses_ || !e.is_action_pressed(gfx::kActionCancel) || !is_visible_in_tree()) return;
  // Asked before accept_event, so a refused key is left for others.
  if (!takes_back_key()) return;
  accept_event();
  dismiss();
}

}  // namespace tv::ui
