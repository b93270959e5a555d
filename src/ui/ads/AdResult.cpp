/*
 * Builds the success and error objects that ad code passes around; extra keys can replace even
 * "ok", and a code without ':' comes back whole.
 */
#include "ui/ads/AdResult.h"

namespace tv {

Value AdResult::ok(const Value& extra) {
  Value result = Value{{"ok", true}};
  if (extra.is_object())
    for (const auto& [key, value] : extra.items()) result[key] = value;
  return result;
}

Value AdResult::error(const std::string& code, const std::string& message) {
  return Value{{"ok", false}, {"code", code}, {"message", message}};
}

std::string AdResult::base_code(const std::string& code) { return code.substr(0, code.find(':')); }

}  // namespace tv
