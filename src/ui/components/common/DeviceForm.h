#pragma once
// DeviceForm: whether the app runs on a phone operating system (Android or
// iOS), where the kit's widgets take their smaller sizes. Tests may pretend
// either way.

#include <optional>

namespace tv::ui {

class DeviceForm {
 public:
  DeviceForm() = delete;
  /// True on Android and iOS builds (or as a test set it).
  static bool is_mobile();
  /// Pretends a phone (true) or a desktop (false); nullopt asks the build again.
  static void set_mobile_override(std::optional<bool> mobile);
};

}  // namespace tv::ui
