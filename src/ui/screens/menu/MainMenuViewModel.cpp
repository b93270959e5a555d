/*
 * Turns plain parameters into the Value trees the menu screen reads: picture paths, a status view
 * and rectangles for a viewport. build_view sends its status through platform_status_view too, so
 * the first status and later ones get the same defaults. The screen finds everything by key, so a
 * renamed key must change on both sides.
 */
#include "ui/screens/menu/MainMenuViewModel.h"

#include <algorithm>
#include <cmath>

namespace tv::ui {
namespace {

std::string art(const char* file) { return std::string(MainMenuViewModel::ART_DIR) + file; }

Value rect(double x, double y, double w, double h) { return Value::array({x, y, w, h}); }

}  // namespace

std::vector<std::string> MainMenuViewModel::MENU_BG_PATHS() {
  return {art("MenuBg0.png"), art("MenuBg1.png"), art("MenuBg2.png"), art("MenuBg3.png"), art("MenuBg4.png")};
}

Value MainMenuViewModel::build_view(const Value& params) {
  Value backgrounds = Value::array();
  for (const std::string& p : MENU_BG_PATHS()) backgrounds.push_back(p);
  // An empty pressed name means the button has one picture only, and its path stays empty instead
  // of naming the bare folder. The pointer must not be null, as its first character is read.
  auto button = [](const char* normal, const char* pressed) {
    return Value{{"normal", art(normal)}, {"pressed", pressed[0] != '\0' ? art(pressed) : std::string()}};
  };
  Value assets{{"backgrounds", backgrounds},
               {"title", art("menu_title.png")},
               {"subtitle", art("menu_subtitle.png")},
               {"buttons",
                {{"start", button("start1.png", "start2.png")},
                 {"continue", button("continue.png", "")},
                 {"settings", button("settings.png", "")},
                 {"quit", button("exit.png", "")}}}};
  // Only these three values are passed on, so in this first view the retry button is off and the
  // consent button follows requires_attention.
  const Value status{{"ready", get_bool(params, "platform_ready", true)},
                     {"message", get_string(params, "platform_message")},
                     {"requires_attention", get_bool(params, "platform_requires_attention", false)}};
  return Value{{"assets", assets}, {"platform_status", platform_status_view(status)}};
}

Value MainMenuViewModel::platform_status_view(const Value& status) {
  const bool ready = get_bool(status, "ready", true);
  const std::string message = get_string(status, "message");
  const bool attention = get_bool(status, "requires_attention", false);
  const bool privacy = get_bool(status, "privacy_button_visible", attention);
  const bool retry = get_bool(status, "retry_button_visible", false);
  // A message without attention shows the panel and lets it hide itself. With attention and no
  // message the consent button defaults to shown, which makes the panel visible, and auto_hide is
  // false.
  return Value{
      {"ready", ready},
      {"message", message},
      {"requires_attention", attention},
      {"privacy_button_visible", privacy},
      {"retry_button_visible", retry},
      {"privacy_button_text", get_string(status, "privacy_button_text", PRIVACY_BUTTON_TEXT)},
      {"visible", !message.empty() || privacy || retry},
      {"start_modulate", ready ? Value::array({1.0, 1.0, 1.0, 1.0}) : Value::array({0.58, 0.52, 0.45, 0.76})},
      {"auto_hide", !message.empty() && !attention}};
}

Value MainMenuViewModel::responsive_layout(double width, double height) {
  if (width <= 1 || height <= 1) {
    width = DESIGN_WIDTH;
    height = DESIGN_HEIGHT;
  }
  const double sx = width / DESIGN_WIDTH;
  const double sy = height / DESIGN_HEIGHT;
  // Positions follow each axis, sizes the smaller scale, so artwork keeps its proportions. At 540
  // x 1200 the scales are 0.5 and 0.625, and the title lands at (42, 77.5) with size 456 x 146.5.
  const double s = std::min(sx, sy);
  auto place = [&](double x, double y, double w, double h) { return rect(x * sx, y * sy, w * s, h * s); };
  return Value{{"scale_x", sx},
               {"scale_y", sy},
               {"scale", s},
               {"title_rect", place(84, 124, 912, 293)},
               {"subtitle_rect", place(146, 428, 790, 84)},
               {"notice_rect", place(120, 776, 840, 56)},
               {"platform_status_rect", place(122, 844, 836, 118)},
               {"button_stack_rect", place(276, 1018, 530, 610)},
               {"settings_rect", place(150, 500, 780, 920)},
               {"button_size", Value::array({530 * s, 176 * s})},
               {"button_gap", int64_t(std::floor(16 * s))}};
}

}  // namespace tv::ui
