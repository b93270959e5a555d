#pragma once
// PlatformResult: the one answer form of every platform call,
// {"ok", "code", "message", "data"}, and its closed list of codes.
// Stateless; the constructors copy the data they are given.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class PlatformResult {
 public:
  static constexpr const char* OK = "ok";
  static constexpr const char* SDK_UNAVAILABLE = "sdk_unavailable";
  static constexpr const char* NOT_INITIALIZED = "not_initialized";
  static constexpr const char* PRIVACY_REQUIRED = "privacy_required";
  static constexpr const char* CONFIG_MISSING = "config_missing";
  static constexpr const char* NOT_LOGGED_IN = "not_logged_in";
  static constexpr const char* USER_CANCELLED = "user_cancelled";
  static constexpr const char* NETWORK_ERROR = "network_error";
  static constexpr const char* COMPLIANCE_RESTRICTED = "compliance_restricted";
  static constexpr const char* INVALID_ARGUMENT = "invalid_argument";
  static constexpr const char* UNKNOWN_ERROR = "unknown_error";

  /// {"ok": true, "code": "ok", "message", "data"}.
  static Value ok(const std::string& message = "完成", const Value& data = Value::object());
  /// {"ok": false, "code", "message", "data"}.
  static Value fail(const std::string& code, const std::string& message, const Value& data = Value::object());

  static bool is_ok(const Value& result) { return get_bool(result, "ok"); }
  static std::string code_of(const Value& result) { return get_string(result, "code"); }
};

}  // namespace tv
