/*
 * Tracks overlays in two slots, current and previous, which read as null once their control is
 * gone. mount() and add_dialog() fill the current slot and open the host, restore() moves the
 * previous overlay back up, and clear() empties both. They remove overlays through release(), and
 * set_modal_active() keeps the host's visibility, its click blocking and the signal in step.
 */
#include "ui/routing/MenuOverlayHost.h"

namespace tv::ui {

MenuOverlayHost::MenuOverlayHost() : gfx::Control(NODE_NAME) {
  set_full_rect();
  set_canvas_layer(LAYER);
  set_mouse_filter(gfx::MouseFilter::Ignore);
  host_ = make_child<gfx::Control>(HOST_NAME);
  host_->set_full_rect();
  host_->set_mouse_filter(gfx::MouseFilter::Ignore);
  host_->hide();
}

gfx::Control* MenuOverlayHost::current() const { return current_.get(); }
gfx::Control* MenuOverlayHost::previous() const { return previous_.get(); }

void MenuOverlayHost::release(gfx::Control* overlay) {
  if (overlay == nullptr) return;
  overlay->hide();
  // An overlay already queued, for instance by its own button, is not queued a second time.
  if (!overlay->is_queued_for_deletion() && overlay->get_parent() != nullptr) overlay->queue_free();
}

gfx::Control* MenuOverlayHost::mount(std::unique_ptr<gfx::Control> overlay, bool free_existing) {
  // Nothing to put over it: the overlay beneath stays as it is.
  if (!overlay && !free_existing) return nullptr;
  if (gfx::Control* old = current()) {
    if (free_existing) {
      release(old);
    } else {
      // One level only: an older hidden overlay gives way.
      if (gfx::Control* older = previous(); older != nullptr && older != old) release(older);
      old->hide();
      previous_ = current_;
    }
  }
  // Emptied before the add, so a failed add leaves no stale current overlay; previous_ already has
  // its copy.
  current_.set(nullptr);
  if (!overlay) return nullptr;
  overlay->set_name(MOUNTED_NAME);
  overlay->set_full_rect();
  overlay->set_mouse_filter(gfx::MouseFilter::Stop);
  overlay->set_focus_mode(gfx::FocusMode::All);
  gfx::Control* added = host_->add_child(std::move(overlay));
  if (added == nullptr) return nullptr;
  current_.set(added);
  set_modal_active(true);
  // Focus is asked for later, not in the middle of mounting.
  added->call_deferred([added] { added->grab_focus(); });
  return added;
}

gfx::Control* MenuOverlayHost::add_dialog(std::unique_ptr<gfx::Control> dialog) {
  release(current());
  current_.set(nullptr);
  if (!dialog) return nullptr;
  gfx::Control* added = host_->add_child(std::move(dialog));
  if (added == nullptr) return nullptr;
  current_.set(added);
  set_modal_active(true);
  return added;
}

void MenuOverlayHost::clear() {
  gfx::Control* cur = current();
  gfx::Control* prev = previous();
  release(cur);
  if (prev != cur) release(prev);
  current_.set(nullptr);
  previous_.set(nullptr);
  set_modal_active(false);
}

void MenuOverlayHost::restore() {
  release(current());
  // The slot is copied with its lifetime token, so a hidden overlay that was freed in the meantime
  // reads as null here and the host goes idle.
  current_ = previous_;
  previous_.set(nullptr);
  if (gfx::Control* back = current()) {
    back->show();
    set_modal_active(true);
  } else {
    current_.set(nullptr);
    set_modal_active(false);
  }
}

void MenuOverlayHost::set_modal_active(bool active) {
  host_->set_visible(active);
  host_->set_mouse_filter(active ? gfx::MouseFilter::Stop : gfx::MouseFilter::Ignore);
  modal_changed.emit(active);
}

}  // namespace tv::ui
