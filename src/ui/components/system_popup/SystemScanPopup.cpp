#include "ui/components/system_popup/SystemScanPopup.h"

namespace tv::ui {

SystemScanPopup::SystemScanPopup() {
  set_name("SystemScanPopup");
  body_text.clear();
}

void SystemScanPopup::_enter_tree() {
  const bool first = !built_;
  XinhuoCinematicOverlay::_enter_tree();
  if (!first) return;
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
