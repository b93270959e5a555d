#pragma once
// Input as plain values. The frame loop turns SDL events into these (positions
// already in design coordinates) and hands them to the GUI root; tests build
// them directly. A touch never also arrives as an emulated mouse event: the
// loop drops SDL's mouse copies of touches.

#include <cstdint>
#include <string>

#include "engine/gfx/Types.h"

namespace tv::gfx {

enum class InputType : uint8_t {
  MouseButton,  ///< press or release of `button`
  MouseMotion,
  MouseWheel,  ///< `wheel`: +y scrolls content up (towards the start)
  TouchPress,  ///< press or release of `finger`
  TouchMove,
  Key,     ///< press or release of `key` (SDL keycode); `action` when mapped
  Action,  ///< a named action with no key (e.g. the system back button)
};

enum MouseButtonIndex : int { kMouseLeft = 1, kMouseMiddle = 2, kMouseRight = 3 };

/// The one drag threshold of the game: a press that moved more than this
/// (design units) from where it went down is a drag, not a tap. Pressables
/// ignore it, scroll containers, popups and the pages' own gestures take it;
/// nothing keeps a threshold of its own.
inline constexpr float kDragThreshold = 18.f;

/// Action of the Escape key and the Android back button.
inline constexpr const char* kActionCancel = "ui_cancel";
/// Action of Enter / keypad Enter.
inline constexpr const char* kActionAccept = "ui_accept";

struct InputEvent {
  InputType type = InputType::MouseMotion;
  /// Design coordinates; for GUI input the receiving control's local ones.
  Vec2 position{};
  /// Movement since the last motion event (design units).
  Vec2 relative{};
  Vec2 wheel{};
  int button = kMouseLeft;
  /// Mouse buttons held during a motion (bit 0 left, 1 middle, 2 right).
  unsigned button_mask = 0;
  int finger = 0;
  int key = 0;
  bool pressed = false;
  bool echo = false;
  std::string action;
  /// Milliseconds on the app's monotonic clock.
  uint64_t timestamp_ms = 0;

  bool is_touch() const { return type == InputType::TouchPress || type == InputType::TouchMove; }
  /// Mouse or touch events that carry a position.
  bool is_pointer() const { return type != InputType::Key && type != InputType::Action; }
  /// Primary pointer press: left mouse button or a finger down.
  bool is_pointer_press() const {
    return ((type == InputType::MouseButton && button == kMouseLeft) || type == InputType::TouchPress) &&
           pressed;
  }
  bool is_pointer_release() const {
    return ((type == InputType::MouseButton && button == kMouseLeft) || type == InputType::TouchPress) &&
           !pressed;
  }
  bool is_pointer_motion() const { return type == InputType::MouseMotion || type == InputType::TouchMove; }
  /// A touch move, or a mouse motion with the left button held (a drag).
  bool is_drag_motion() const {
    return type == InputType::TouchMove || (type == InputType::MouseMotion && (button_mask & 1u));
  }
  bool is_action(const std::string& name) const { return !action.empty() && action == name; }
  bool is_action_pressed(const std::string& name) const { return is_action(name) && pressed && !echo; }

  // Builders for tests and the frame loop.
  static InputEvent mouse_button(Vec2 pos, bool down, int button = kMouseLeft, uint64_t t = 0) {
    InputEvent e;
    e.type = InputType::MouseButton;
    e.position = pos;
    e.pressed = down;
    e.button = button;
    e.timestamp_ms = t;
    return e;
  }
  static InputEvent mouse_motion(Vec2 pos, Vec2 rel = {}, uint64_t t = 0, unsigned mask = 0) {
    InputEvent e;
    e.type = InputType::MouseMotion;
    e.button_mask = mask;
    e.position = pos;
    e.relative = rel;
    e.timestamp_ms = t;
    return e;
  }
  static InputEvent mouse_wheel(Vec2 pos, Vec2 wheel, uint64_t t = 0) {
    InputEvent e;
    e.type = InputType::MouseWheel;
    e.position = pos;
    e.wheel = wheel;
    e.timestamp_ms = t;
    return e;
  }
  static InputEvent touch(Vec2 pos, bool down, int finger = 0, uint64_t t = 0) {
    InputEvent e;
    e.type = InputType::TouchPress;
    e.position = pos;
    e.pressed = down;
    e.finger = finger;
    e.timestamp_ms = t;
    return e;
  }
  static InputEvent touch_move(Vec2 pos, Vec2 rel, int finger = 0, uint64_t t = 0) {
    InputEvent e;
    e.type = InputType::TouchMove;
    e.position = pos;
    e.relative = rel;
    e.finger = finger;
    e.timestamp_ms = t;
    return e;
  }
  static InputEvent key_event(int keycode, bool down, std::string action_name = {}, uint64_t t = 0) {
    InputEvent e;
    e.type = InputType::Key;
    e.key = keycode;
    e.pressed = down;
    e.action = std::move(action_name);
    e.timestamp_ms = t;
    return e;
  }
  static InputEvent action_event(std::string action_name, bool down = true, uint64_t t = 0) {
    InputEvent e;
    e.type = InputType::Action;
    e.action = std::move(action_name);
    e.pressed = down;
    e.timestamp_ms = t;
    return e;
  }
};

}  // namespace tv::gfx
