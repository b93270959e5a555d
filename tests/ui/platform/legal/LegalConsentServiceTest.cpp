/*
 * Exercises the consent record on disk: how its contents are judged, what accepting writes, and
 * what comes back when the write fails. Each case creates a PlatformTestFolder before it touches
 * the service. The record file then links the calls: accept writes it, has_accepted judges it
 * against CONFIG, and clear_for_tests removes it.
 */
#include "ui/platform/legal/LegalConsentService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/Files.h"
#include "ui/platform/PlatformTestFolder.h"

namespace tv {
namespace {

// The version is what the rows below are compared with. The token is there so that the accept test
// can look for its text in the written record.
const Value CONFIG = Value{{"privacy_policy_version", "2026-09-v1"},
                           {"privacy_policy_url", "https://x.test/p"},
                           {"user_agreement_url", "https://x.test/a"},
                           {"third_party_sdk_list_url", "res://legal/sdk.html"},
                           {"tap_client_token", "secret"}};

TEST(LegalConsentServiceTest, ConsentHoldsOnlyForTheExactVersion) {
  struct Row {
    const char* name;
    const char* file;  // nullptr: no record
    bool holds;
  };
  // The version must match as text, not by order: a newer one fails like an older one, and
  // "2026-09-V1" fails on the case of one letter. The accepted field must be a real boolean, so
  // the string "true" does not count, and unparsable or non-object JSON reads as no consent.
  const std::vector<Row> rows = {
      {"no record", nullptr, false},
      {"same version", R"({"accepted": true, "privacy_version": "2026-09-v1"})", true},
      {"older version", R"({"accepted": true, "privacy_version": "2026-01-v1"})", false},
      {"newer version", R"({"accepted": true, "privacy_version": "2027-01-v1"})", false},
      {"spelled differently", R"({"accepted": true, "privacy_version": "2026-09-V1"})", false},
      {"not accepted", R"({"accepted": false, "privacy_version": "2026-09-v1"})", false},
      {"accepted missing", R"({"privacy_version": "2026-09-v1"})", false},
      {"accepted as text", R"({"accepted": "true", "privacy_version": "2026-09-v1"})", false},
      {"broken file", "{", false},
      {"an array", "[]", false},
  };
  for (const Row& row : rows) {
    // Made inside the loop so that a record written for one row is not left for the next.
    PlatformTestFolder folder;
    if (row.file != nullptr) folder.write("platform/privacy_consent.json", row.file);
    EXPECT_EQ(LegalConsentService::has_accepted(CONFIG), row.holds) << row.name;
  }
}

TEST(LegalConsentServiceTest, AcceptWritesTheWholeRecordAndClearRemovesIt) {
  PlatformTestFolder folder;
  const Value result = LegalConsentService::accept(CONFIG);
  ASSERT_TRUE(get_bool(result, "ok"));
  EXPECT_EQ(result["message"], "隐私授权已记录");
  EXPECT_TRUE(LegalConsentService::has_accepted(CONFIG));
  const Value record = LegalConsentService::read_consent();
  // The data handed back by accept must equal what a separate read of the file gives.
  EXPECT_EQ(record, result["data"]);
  EXPECT_EQ(record["policy_url"], "https://x.test/p");
  EXPECT_EQ(record["agreement_url"], "https://x.test/a");
  EXPECT_TRUE(record["accepted_at"].is_number());
  const auto text = files::read_text(LegalConsentService::CONSENT_PATH);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("\n\t\"accepted\""), std::string::npos) << "tab-indented";
  // Searches the raw text rather than a key, so the token is caught under whatever name it might
  // be stored.
  EXPECT_EQ(text->find("secret"), std::string::npos) << "no credential in the record";
  // Written through a temporary file: nothing is left beside the record.
  EXPECT_EQ(files::list_dir("user://platform"), std::vector<std::string>{"privacy_consent.json"});

  LegalConsentService::clear_for_tests();
  EXPECT_FALSE(LegalConsentService::has_accepted(CONFIG));
  LegalConsentService::clear_for_tests();  // nothing to delete: no harm
}

TEST(LegalConsentServiceTest, AFailedWriteIsReported) {
  PlatformTestFolder folder;
  // A folder in the record's place cannot be replaced by a file.
  std::filesystem::create_directories(files::globalize(LegalConsentService::CONSENT_PATH));
  const Value result = LegalConsentService::accept(CONFIG);
  EXPECT_FALSE(get_bool(result, "ok"));
  EXPECT_EQ(result["code"], "unknown_error");
  EXPECT_EQ(result["message"], "隐私同意状态无法写入");
  // The folder still stands at the record's path here, so this also covers judging consent when
  // that path is not a file.
  EXPECT_FALSE(LegalConsentService::has_accepted(CONFIG));
}

}  // namespace
}  // namespace tv
