/*
 * Checks how a platform configuration is loaded, judged and stripped for display. The table test
 * writes small JSON files into a temporary folder, loads them under a chosen runtime and compares
 * the keys that the loading rules may rewrite. The tests of strict profiles, validation and
 * credentials pass values straight in, so no loading rule changes their input first. The last test
 * loads the packaged default file, which must therefore be reachable from where the tests run.
 */
#include "ui/platform/PlatformConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/platform/PlatformTestFolder.h"

namespace tv {
namespace {

using Runtime = PlatformConfig::Runtime;

// The first flag stands for Android and the second for a debug build; the four constants cover
// each combination of the two.
constexpr Runtime DESKTOP{false, true};
constexpr Runtime ANDROID_DEBUG{true, true};
constexpr Runtime ANDROID_RELEASE{true, false};
constexpr Runtime DESKTOP_RELEASE{false, false};

// Every switch a strict profile must have on, and credentials.
constexpr const char* COMPLETE_STRICT = R"({
  "profile": "tap_production", "tap_client_id": "id", "tap_client_token": "token",
  "require_login_for_gameplay": true, "privacy_policy_url": "https://x.test/p",
  "user_agreement_url": "https://x.test/a", "third_party_sdk_list_url": "https://x.test/s",
  "rep_jump_url": "https://x.test/r"})";

// Each row loads one file under one runtime. Together they fix who wins when the file and the
// runtime disagree: desktop debug drops the gates unless a mock_force switch keeps them, Android
// debug replaces even a strict profile, and a strict profile in a release build stays strict and
// turns invalid instead of falling back.
TEST(PlatformConfigTest, RulesOfThePlatformAndBuild) {
  struct Row {
    const char* name;
    // The same file text can load differently under another runtime, so a row means something only
    // as a pair of both.
    Runtime runtime;
    std::string file;
    Value expected;  // keys that must hold after loading
  };
  // The two Android release rows show the split. A dev profile whose token is only spaces becomes
  // android_internal with the platform off, and stays valid. A strict profile without an id keeps
  // its name and its platform switch, and config_valid becomes false, so a faulty store build is
  // reported and not quietly downgraded.
  const std::vector<Row> rows = {
      {"desktop dev drops both gates", DESKTOP, R"({"require_login_for_gameplay": true})",
       Value{{"profile", "editor_dev"},
             {"privacy_gate_enabled", false},
             {"require_login_for_gameplay", false},
             {"platform_enabled", true},
             {"config_valid", true}}},
      {"desktop dev keeps forced gates", DESKTOP,
       R"({"require_login_for_gameplay": true, "mock_force_login_gate": true, "mock_force_privacy_gate": true})",
       Value{{"privacy_gate_enabled", true}, {"require_login_for_gameplay", true}}},
      {"desktop strict keeps the file's gates", DESKTOP, COMPLETE_STRICT,
       Value{{"privacy_gate_enabled", true}, {"require_login_for_gameplay", true}, {"config_valid", true}}},
      {"android debug switches the platform off", ANDROID_DEBUG,
       R"({"profile": "tap_production", "cloud_save_enabled": true})",
       Value{{"profile", "android_internal"},
             {"platform_enabled", false},
             {"privacy_gate_enabled", false},
             {"tap_analytics_enabled", false},
             {"cloud_save_enabled", true},
             {"config_valid", true}}},
      {"android release dev profile without token falls back", ANDROID_RELEASE,
       R"({"profile": "editor_dev", "tap_client_id": "id", "tap_client_token": "  "})",
       Value{{"profile", "android_internal"},
             {"platform_enabled", false},
             {"tap_login_enabled", false},
             {"require_login_for_gameplay", false},
             {"config_valid", true}}},
      {"android release strict without id stays on and is invalid", ANDROID_RELEASE,
       R"({"profile": "tap_production", "tap_client_token": "t"})",
       Value{{"profile", "tap_production"}, {"platform_enabled", true}, {"config_valid", false}}},
      {"a JSON array is ignored whole", DESKTOP, R"([{"profile": "production"}])",
       Value{{"profile", "editor_dev"}, {"config_valid", true}}},
      {"broken JSON leaves the defaults", DESKTOP, "{not json", Value{{"tap_region", "CN"}}},
      {"a release build without a profile is strict", DESKTOP_RELEASE, "{}",
       Value{{"profile", "production"}, {"config_valid", false}}},
      {"a release build honours a configured profile", DESKTOP_RELEASE, R"({"profile": "editor_dev"})",
       Value{{"profile", "editor_dev"}, {"config_valid", true}}},
  };
  for (const Row& row : rows) {
    // The folder path depends on the process and the test name, so each row gets the same path.
    // Building the folder inside the loop empties it between rows; moved outside, files of one row
    // would still lie there for the next.
    PlatformTestFolder folder;
    const Value config = PlatformConfig::load_config(folder.write("platform.json", row.file), row.runtime);
    // Only the listed keys are compared, so a new default key does not break the rows. The row
    // name is printed because a failure would otherwise not tell which file it came from.
    for (const auto& [key, value] : row.expected.items())
      EXPECT_EQ(config[key], value) << row.name << ": " << key;
  }
}

TEST(PlatformConfigTest, StrictProfilesAreTrimmedAndLowerCased) {
  // The check trims and lower-cases by itself, so " Tap_RC " counts as tap_rc. Callers may pass a
  // profile as it was typed.
  for (const char* profile : {" Tap_RC ", "production", "ANDROID_PRODUCTION", "rc"})
    EXPECT_TRUE(PlatformConfig::is_strict_profile(Value{{"profile", profile}})) << profile;
  for (const char* profile : {"editor_dev", "android_internal", "qa", ""})
    EXPECT_FALSE(PlatformConfig::is_strict_profile(Value{{"profile", profile}})) << profile;
}

// One strict configuration breaks twelve rules at once. Validation must go on after the first
// error, and the order is part of the contract because the joined message is compared as one text.
TEST(PlatformConfigTest, StrictValidationListsEveryErrorInOrder) {
  // A client id of a single space counts as missing, since values are trimmed before the check.
  // The http privacy link is an error, while a third-party SDK list that is not HTTPS only gives a
  // warning. cloud_save_enabled is the one switch here that is wrong because it is on.
  const Value config = Value{{"profile", "rc"},
                             {"platform_enabled", false},
                             {"privacy_gate_enabled", false},
                             {"tap_client_id", " "},
                             {"tap_client_token", ""},
                             {"tap_region", ""},
                             {"gameplay_build_profile", "qa_rich"},
                             {"tap_login_enabled", false},
                             {"require_login_for_gameplay", false},
                             {"tap_compliance_enabled", false},
                             {"tap_analytics_enabled", false},
                             {"cloud_save_enabled", true},
                             {"privacy_policy_url", "http://x.test/p"},
                             {"tap_rep_enabled", true},
                             {"rep_jump_url", ""},
                             {"user_agreement_url", "HTTPS://x.test/a"},
                             {"third_party_sdk_list_url", "res://legal/sdk.html"}};
  const Value check = PlatformConfig::validate_config(config);
  const std::vector<std::string> expected = {
      "RC/Production 必须启用 platform_enabled",
      "RC/Production 必须启用隐私门",
      "RC/Production 缺少 tap_client_id",
      "RC/Production 缺少 tap_client_token",
      "RC/Production 缺少 tap_region",
      "RC/Production 必须显式设置可用的 gameplay_build_profile",
      "RC/Production 必须启用 Tap 登录",
      "RC/Production 必须要求登录后才能开始游戏",
      "RC/Production 必须启用实名防沉迷",
      "RC/Production 必须启用 TapDB 埋点",
      "RC/Production 首发包不得开启云存档：原生 Tap 云档 CRUD 尚未验收",
      "RC/Production 的 privacy_policy_url 必须是 HTTPS",
  };
  EXPECT_FALSE(get_bool(check, "ok"));
  // The size is asserted first, so a shorter list ends the test here and the loop below never
  // indexes past its end.
  ASSERT_EQ(check["errors"].size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(check["errors"][i], expected[i]) << i;
  EXPECT_EQ(check["message"],
            "RC/Production 必须启用 platform_enabled；RC/Production 必须启用隐私门；"
            "RC/Production 缺少 tap_client_id；RC/Production 缺少 tap_client_token；"
            "RC/Production 缺少 tap_region；RC/Production 必须显式设置可用的 "
            "gameplay_build_profile；RC/Production 必须启用 Tap 登录；RC/Production "
            "必须要求登录后才能开始游戏；RC/Production 必须启用实名防沉迷；RC/Production "
            "必须启用 TapDB 埋点；RC/Production 首发包不得开启云存档：原生 Tap 云档 CRUD "
            "尚未验收；RC/Production 的 privacy_policy_url 必须是 HTTPS");
  // Warnings never invalidate; the upper-case scheme still counts as HTTPS.
  EXPECT_EQ(check["warnings"],
            Value::array({"RC/Production 的 rep_jump_url 建议使用 HTTPS（非必要）",
                          "RC/Production 的 third_party_sdk_list_url 建议使用 HTTPS（非必要）"}));
  // The same switched-off platform that is an error under rc passes under a dev profile, and the
  // absent links raise no warning either: the rules belong to strict profiles.
  const Value dev =
      PlatformConfig::validate_config(Value{{"profile", "editor_dev"}, {"platform_enabled", false}});
  EXPECT_TRUE(get_bool(dev, "ok"));
  EXPECT_EQ(dev["message"], PlatformConfig::VALID_MESSAGE);
  EXPECT_TRUE(dev["warnings"].empty());
}

TEST(PlatformConfigTest, ScreensNeverSeeTheCredentials) {
  const Value config = Value{{"tap_client_id", "id"}, {"tap_client_token", "secret"}, {"tap_region", "CN"}};
  // The filter removes the two credential keys altogether and does not blank them, which is why
  // their absence is tested. Other keys such as the region pass through unchanged.
  const Value shown = PlatformConfig::without_credentials(config);
  EXPECT_FALSE(has(shown, "tap_client_id"));
  EXPECT_FALSE(has(shown, "tap_client_token"));
  EXPECT_EQ(shown["tap_region"], "CN");
}

TEST(PlatformConfigTest, PackagedExampleIsValidAndCarriesNoCredentials) {
  // Loaded as desktop debug, where missing credentials do not make the configuration invalid. A
  // strict profile would refuse the same file for them.
  const Value config = PlatformConfig::load_config(PlatformConfig::DEFAULT_CONFIG_PATH, DESKTOP);
  EXPECT_TRUE(get_bool(config, "config_valid"));
  EXPECT_EQ(config["tap_client_id"], "");
  EXPECT_EQ(config["tap_client_token"], "");
  // The dev profile would accept a link without HTTPS, so the packaged one is checked on its own.
  EXPECT_TRUE(PlatformConfig::is_https(config["privacy_policy_url"]));
}

}  // namespace
}  // namespace tv
