/*
 * Builds the platform configuration in layers: built-in defaults, then the keys of the JSON file,
 * then the rules for Android or desktop, and last the verdict of validation. The order matters,
 * because validation must judge the values the game will really use, and its verdict must replace
 * whatever the file says about itself. Strict profiles are checked against a list of requirements,
 * while the others pass without checks. Nothing is kept between calls; the result is a plain value
 * that the caller owns.
 */
#include "ui/platform/PlatformConfig.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"

namespace tv {

namespace {

// Compared with trimmed, lower-cased text, so entries added here must be lower case.
constexpr std::array<std::string_view, 7> STRICT_PROFILES = {
    "rc", "release_candidate", "tap_rc", "android_rc", "production", "tap_production", "android_production"};
constexpr std::array<std::string_view, 4> RELEASE_BUILD_PROFILES = {"lite", "standard", "cinematic",
                                                                    "android_demo"};
// A new credential must be listed here too, or without_credentials will let it through.
constexpr std::array<std::string_view, 2> CREDENTIAL_KEYS = {"tap_client_id", "tap_client_token"};
// The web host is a setting of each build; this one only stands in.
constexpr const char* LEGAL_HOST = "https://www.example.com";

// The unsigned char parameter matters: std::tolower is undefined for negative values, which the
// bytes of UTF-8 text can be where char is signed.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The qualified name is needed; a bare text_of here would call itself.
std::string text_of(const Value& value) { return PlatformConfig::text_of(value); }

// Null and text of nothing but spaces both count as blank, so a credential of "  " is treated as
// not set.
bool blank(const Value& config, std::string_view key) {
  return trim(text_of(value_ref(config, key))).empty();
}

bool flag(const Value& config, std::string_view key) { return as_bool(value_ref(config, key)); }

void set_all(Value& config, std::initializer_list<const char*> keys, bool value) {
  for (const char* key : keys) config[key] = value;
}

// Settles the Android flags after the file is merged. A debug build switches the platform off
// whatever the file says; a release build keeps the file's choices, except that an internal
// profile without credentials also plays locally.
void apply_android_rules(Value& config, const PlatformConfig::Runtime& runtime) {
  if (runtime.debug_build) {
    config["profile"] = "android_internal";
    set_all(config,
            {"platform_enabled", "privacy_gate_enabled", "tap_login_enabled", "require_login_for_gameplay",
             "tap_compliance_enabled", "tap_rep_enabled", "tap_analytics_enabled"},
            false);
    return;
  }
  // The desktop profile name has no place on a device, so a release build packaged with it becomes
  // internal. With an empty tap_client_id as well, the block below then turns the platform flags
  // off.
  if (text_of(value_ref(config, "profile")) == "editor_dev") config["profile"] = "android_internal";
  const std::string profile = text_of(value_ref(config, "profile"));
  // Only the internal profiles fall back to local play; a strict one without
  // credentials is left for validation to refuse.
  if ((blank(config, "tap_client_id") || blank(config, "tap_client_token")) &&
      (profile == "editor_dev" || profile == "android_internal")) {
    set_all(config,
            {"platform_enabled", "privacy_gate_enabled", "tap_login_enabled", "tap_compliance_enabled",
             "tap_rep_enabled", "tap_analytics_enabled"},
            false);
  }
  // These two gates depend on the features behind them and come after the switches above. If
  // missing credentials set platform_enabled to false, a configured require_login_for_gameplay of
  // true becomes true && false, so play isn't held behind a login that can't happen.
  config["privacy_gate_enabled"] = flag(config, "platform_enabled") && flag(config, "privacy_gate_enabled");
  config["require_login_for_gameplay"] = flag(config, "require_login_for_gameplay") &&
                                         flag(config, "platform_enabled") &&
                                         flag(config, "tap_login_enabled");
}

// Opens both gates for ordinary desktop work. A strict profile keeps its gates, so that validation
// sees them as configured. The mock_force flags only preserve a gate's configured value; they
// don't turn on a gate that the file has switched off.
void apply_desktop_rules(Value& config) {
  const Value& profile = value_ref(config, "profile");
  config["profile"] = profile.is_null() ? std::string("editor_dev") : text_of(profile);
  if (PlatformConfig::is_strict_profile(config)) return;
  if (!flag(config, "mock_force_privacy_gate")) config["privacy_gate_enabled"] = false;
  if (!flag(config, "mock_force_login_gate")) config["require_login_for_gameplay"] = false;
}

}  // namespace

PlatformConfig::Runtime PlatformConfig::Runtime::current() {
  // Starts from the member defaults, desktop and debug, and lets the build macros change them.
  // NDEBUG is what makes a build count as release.
  Runtime runtime;
#if defined(__ANDROID__)
  runtime.android = true;
#endif
#if defined(NDEBUG)
  runtime.debug_build = false;
#endif
  return runtime;
}

Value PlatformConfig::defaults(const Runtime& runtime) {
  return Value{
      {"profile", runtime.debug_build ? "editor_dev" : "production"},
      {"gameplay_build_profile", "android_demo"},
      {"platform_enabled", true},
      {"privacy_gate_enabled", true},
      {"tap_client_id", ""},
      {"tap_client_token", ""},
      {"tap_region", "CN"},
      {"tap_sdk_version", "4.10.4"},
      {"tap_login_enabled", true},
      {"require_login_for_gameplay", false},
      {"tap_compliance_enabled", true},
      {"tap_rep_enabled", true},
      {"tap_analytics_enabled", true},
      {"cloud_save_enabled", false},
      {"privacy_policy_version", "2026-09-v1"},
      {"privacy_policy_url", std::string(LEGAL_HOST) + "/tolvash/privacy-policy"},
      {"user_agreement_url", std::string(LEGAL_HOST) + "/tolvash/user-agreement"},
      {"third_party_sdk_list_url", "res://legal/third-party-sdks/index.html"},
      {"rep_jump_url", ""},
      {"sdk_log_enabled", true},
      {"mock_force_privacy_gate", false},
      {"mock_force_login_gate", false},
      {"mock_compliance_restricted", false},
      {"config_valid", true},
      {"config_errors", Value::array()},
      {"config_error", ""},
  };
}

// A missing file, broken JSON or a root that isn't an object leaves the defaults in force. A
// release build then runs as "production" and fails on three points: no tap_client_id, no
// tap_client_token and require_login_for_gameplay false.
Value PlatformConfig::load_config(const std::string& path, const Runtime& runtime) {
  Value config = defaults(runtime);
  if (const auto text = files::read_text(path)) {
    if (const auto parsed = parse_json(*text); parsed && parsed->is_object()) {
      // Replaces whole top-level values: a nested object in the file isn't merged with a default,
      // and an explicit null also overrides one.
      for (const auto& [key, value] : parsed->items()) config[key] = value;
    }
  }
  if (runtime.android) {
    apply_android_rules(config, runtime);
  } else {
    apply_desktop_rules(config);
  }
  const Value check = validate_config(config);
  // Written last, so a config_valid or config_errors entry in the file can't stand in for the real
  // check.
  config["config_valid"] = get_bool(check, "ok");
  config["config_errors"] = get_array(check, "errors");
  config["config_warnings"] = get_array(check, "warnings");
  config["config_error"] = get_string(check, "message");
  return config;
}

// Errors make the configuration invalid, warnings don't. Outside the strict profiles both lists
// stay empty and the answer is ok.
Value PlatformConfig::validate_config(const Value& config) {
  Value errors = Value::array();
  Value warnings = Value::array();
  if (is_strict_profile(config)) {
    auto require = [&](bool failed, const char* message) {
      if (failed) errors.push_back(message);
    };
    // Trimmed but not lower-cased: " lite " is accepted, "Lite" isn't.
    const std::string build_profile = trim(text_of(value_ref(config, "gameplay_build_profile")));
    const bool known_build = std::find(RELEASE_BUILD_PROFILES.begin(), RELEASE_BUILD_PROFILES.end(),
                                       build_profile) != RELEASE_BUILD_PROFILES.end();
    require(!flag(config, "platform_enabled"), "RC/Production 必须启用 platform_enabled");
    require(!flag(config, "privacy_gate_enabled"), "RC/Production 必须启用隐私门");
    require(blank(config, "tap_client_id"), "RC/Production 缺少 tap_client_id");
    require(blank(config, "tap_client_token"), "RC/Production 缺少 tap_client_token");
    require(blank(config, "tap_region"), "RC/Production 缺少 tap_region");
    require(!known_build, "RC/Production 必须显式设置可用的 gameplay_build_profile");
    require(!flag(config, "tap_login_enabled"), "RC/Production 必须启用 Tap 登录");
    require(!flag(config, "require_login_for_gameplay"), "RC/Production 必须要求登录后才能开始游戏");
    require(!flag(config, "tap_compliance_enabled"), "RC/Production 必须启用实名防沉迷");
    require(!flag(config, "tap_analytics_enabled"), "RC/Production 必须启用 TapDB 埋点");
    require(flag(config, "cloud_save_enabled"),
            "RC/Production 首发包不得开启云存档：原生 Tap 云档 CRUD 尚未验收");
    require(!is_https(value_ref(config, "privacy_policy_url")),
            "RC/Production 的 privacy_policy_url 必须是 HTTPS");
    if (flag(config, "tap_rep_enabled") && !is_https(value_ref(config, "rep_jump_url")))
      warnings.push_back("RC/Production 的 rep_jump_url 建议使用 HTTPS（非必要）");
    for (const char* key : {"user_agreement_url", "third_party_sdk_list_url"}) {
      if (!is_https(value_ref(config, key)))
        warnings.push_back(fmt("RC/Production 的 %s 建议使用 HTTPS（非必要）", key));
    }
  }
  std::vector<std::string> parts;
  for (const auto& error : errors) parts.push_back(error.get<std::string>());
  // Taken before errors is moved into the answer; after the move the list could no longer tell
  // whether it had been empty.
  const bool ok = errors.empty();
  return Value{{"ok", ok},
               {"errors", std::move(errors)},
               {"warnings", std::move(warnings)},
               {"message", ok ? std::string(VALID_MESSAGE) : join(parts, "；")}};
}

// " Production " counts as strict; a name outside the list, such as "android_internal", doesn't.
bool PlatformConfig::is_strict_profile(const Value& config) {
  const std::string profile = lower(trim(text_of(value_ref(config, "profile"))));
  return std::find(STRICT_PROFILES.begin(), STRICT_PROFILES.end(), profile) != STRICT_PROFILES.end();
}

// Works on a copy, so the caller's configuration keeps its credentials. A value that isn't an
// object gives an empty object.
Value PlatformConfig::without_credentials(const Value& config) {
  Value copy = config.is_object() ? config : Value::object();
  for (std::string_view key : CREDENTIAL_KEYS) copy.erase(std::string(key));
  return copy;
}

// Strings are taken first because their JSON form would carry quotes. A boolean reaches the last
// line, so true becomes "true".
std::string PlatformConfig::text_of(const Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  if (value.is_number()) return number_text(value);
  return compact_json(value);
}

bool PlatformConfig::is_https(const Value& value) {
  return starts_with(lower(trim(text_of(value))), "https://");
}

}  // namespace tv
