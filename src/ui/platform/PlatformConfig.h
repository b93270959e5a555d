#pragma once
// PlatformConfig: reads the packaged platform configuration, applies the rules
// of the running platform and build, and validates it for the strict
// (release-candidate and production) profiles. Stateless.
//
// The credentials (`tap_client_id`, `tap_client_token`) stay inside the
// platform layer: `without_credentials` is the form handed to screens, logs
// and analytics.

#include <string>

#include "engine/core/Value.h"

namespace tv {

class PlatformConfig {
 public:
  static constexpr const char* DEFAULT_CONFIG_PATH = "res://config/platform/platform_config.example.json";
  static constexpr const char* VALID_MESSAGE = "平台配置有效";

  /// Where the game runs; `current()` is this build. Tests pass their own.
  struct Runtime {
    bool android = false;
    bool debug_build = true;
    static Runtime current();
  };

  /// The defaults in their order. Without a configured `profile` a release
  /// build is strict ("production"), a debug build "editor_dev".
  static Value defaults(const Runtime& runtime = Runtime::current());
  static Value load_config(const std::string& path = DEFAULT_CONFIG_PATH,
                           const Runtime& runtime = Runtime::current());
  /// {"ok", "errors", "warnings", "message"}.
  static Value validate_config(const Value& config);
  static bool is_strict_profile(const Value& config);
  /// The configuration with every credential removed.
  static Value without_credentials(const Value& config);
  /// True when the value's text, trimmed and lower-cased, begins with "https://".
  static bool is_https(const Value& value);
  /// The text form of a value: strings as they are, numbers as number text,
  /// null as "", anything else as compact JSON.
  static std::string text_of(const Value& value);
};

}  // namespace tv
