/*
 * The answer is the override if one is set, else a constant settled by the platform macros at
 * build time.
 */
#include "ui/components/common/DeviceForm.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace tv::ui {
namespace {

// One value for the whole process: an override lasts until it is set back to nullopt.
std::optional<bool>& override_value() {
  static std::optional<bool> value;
  return value;
}

constexpr bool built_for_phone() {
#if defined(__ANDROID__) || (defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
  return true;
#else
  return false;
#endif
}

}  // namespace

bool DeviceForm::is_mobile() { return override_value().value_or(built_for_phone()); }

void DeviceForm::set_mobile_override(std::optional<bool> mobile) { override_value() = mobile; }

}  // namespace tv::ui
