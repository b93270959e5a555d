/*
 * Starts its own cinematic on first entering the tree, fits the panel to the page width, and at
 * the end emits its signals and queues its own deletion. Once done_ is set, close() and a repeated
 * finish do nothing.
 */
#include "ui/components/system_popup/SystemScanPopup.h"

#include <algorithm>

#include "engine/gfx/Viewport.h"

namespace tv::ui {

SystemScanPopup::SystemScanPopup() {
  set_name("SystemScanPopup");
  body_text.clear();
  resized.connect(this, [this] { fit_panel(); });
}

void SystemScanPopup::fit_panel() {
  auto* panel = dynamic_cast<gfx::Control*>(find_child("PanelRoot", false));
  if (panel == nullptr) return;
  const gfx::Viewport* vp = viewport();
  const float page = vp != nullptr && vp->viewport_size().x > 1 ? vp->viewport_size().x : size().x;
  if (page <= 1) return;
  // A page 360 wide allows at most 360 - 2 * 24 = 312. Half goes to each side, and the pivot moves
  // to the new middle.
  const float width = std::min(PANEL_WIDTH, page - 2 * SIDE_MARGIN);
  panel->set_offset(gfx::Side::Left, -width / 2);
  panel->set_offset(gfx::Side::Right, width / 2);
  panel->set_pivot_offset({width / 2, PANEL_HEIGHT / 2});
}

void SystemScanPopup::_enter_tree() {
  // Read before the base call: only an entry that finds built_ false goes on to set the texts and
  // play.
  const bool first = !built_;
  XinhuoCinematicOverlay::_enter_tree();
  if (!first) return;
  fit_panel();
  fast_mode = true;
  auto_dismiss = false;
  if (title_text.empty()) title_text = DEFAULT_TITLE;
  if (confirm_text.empty()) confirm_text = DEFAULT_CONFIRM;
  write_texts();
  play();
}

void SystemScanPopup::play_open(const std::string& title, const std::string& body,
                                const std::string& confirm) {
  play_custom(title, body, confirm);
}

void SystemScanPopup::close() {
  if (done_ || is_closing() || !is_playing()) return;
  _on_confirm_pressed();
}

void SystemScanPopup::_on_cinematic_finished() {
  if (done_) return;
  done_ = true;
  cinematic_finished.emit();
  dismissed.emit();
  queue_free();
}

}  // namespace tv::ui
