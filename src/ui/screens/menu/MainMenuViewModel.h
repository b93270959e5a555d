#pragma once
// MainMenuViewModel: pure builders of what the main menu shows: the fixed
// artwork list, the view of a platform status, and the layout of the menu
// for a viewport size. Static functions, no state, no engine/gfx include.

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv::ui {

class MainMenuViewModel {
 public:
  MainMenuViewModel() = delete;

  static constexpr const char* ART_DIR = "assets/images/transparent/22_menu/";
  static constexpr const char* PRIVACY_BUTTON_TEXT = "□ 同意，打开查看协议内容";
  static constexpr int DESIGN_WIDTH = 1080;
  static constexpr int DESIGN_HEIGHT = 1920;

  /// The five background pictures in cycle order.
  static std::vector<std::string> MENU_BG_PATHS();

  /// {assets: {backgrounds, title, subtitle, buttons: {start, continue, settings, quit: {normal,
  /// pressed}}}, platform_status}; the status from the params platform_ready (true),
  /// platform_message ("") and platform_requires_attention (false).
  static Value build_view(const Value& params = Value::object());
  /// The status view: ready, message, requires_attention, privacy_button_visible (defaults
  /// to requires_attention), retry_button_visible, privacy_button_text, visible,
  /// start_modulate ([r, g, b, a]) and auto_hide.
  static Value platform_status_view(const Value& status);
  /// {scale_x, scale_y, scale, title_rect, subtitle_rect, notice_rect, platform_status_rect,
  /// button_stack_rect, settings_rect ([x, y, w, h]), button_size ([w, h]), button_gap}.
  /// A side of 1 or less takes the 1080 x 1920 page.
  static Value responsive_layout(double width, double height);
};

}  // namespace tv::ui
