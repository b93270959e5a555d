/*
 * Builds the common answer object for successes and failures, which differ only in their flag and
 * code.
 */
#include "ui/platform/PlatformResult.h"

namespace tv {

namespace {

// Makes "data" an object in both forms, so readers can look up keys without checking its type.
Value data_or_empty(const Value& data) { return data.is_object() ? data : Value::object(); }

}  // namespace

Value PlatformResult::ok(const std::string& message, const Value& data) {
  return Value{{"ok", true}, {"code", OK}, {"message", message}, {"data", data_or_empty(data)}};
}

Value PlatformResult::fail(const std::string& code, const std::string& message, const Value& data) {
  return Value{{"ok", false}, {"code", code}, {"message", message}, {"data", data_or_empty(data)}};
}

}  // namespace tv
