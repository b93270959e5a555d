/*
 * Keeps the player's privacy consent as one JSON record: accept writes it with the policy version
 * then in force, and has_accepted compares that version with the configured one.
 */
#include "ui/platform/legal/LegalConsentService.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "ui/platform/PlatformConfig.h"
#include "ui/platform/PlatformResult.h"

namespace tv {

namespace {

std::string text_of(const Value& value) { return PlatformConfig::text_of(value); }

}  // namespace

Value LegalConsentService::read_consent() {
  const auto text = files::read_player_file(CONSENT_PATH);
  if (!text) return Value::object();
  const auto parsed = parse_json(*text);
  // Broken JSON and JSON of another kind, such as a list, both read as no consent.
  if (!parsed || !parsed->is_object()) return Value::object();
  return *parsed;
}

bool LegalConsentService::has_accepted(const Value& config) {
  const Value record = read_consent();
  const Value& accepted = value_ref(record, "accepted");
  // The flag must be a real boolean, so a stored 1 or "true" fails. A record for version "1.0"
  // against a configured "1.1" gives false although accepted is true.
  return accepted.is_boolean() && accepted.get<bool>() &&
         text_of(value_ref(record, "privacy_version")) ==
             text_of(value_ref(config, "privacy_policy_version"));
}

Value LegalConsentService::accept(const Value& config) {
  // Keys in alphabetical order: the file reads the same whoever wrote it.
  Value record = Value::object();
  record["accepted"] = true;
  record["accepted_at"] = Clock::unix_time();
  record["agreement_url"] = text_of(value_ref(config, "user_agreement_url"));
  record["policy_url"] = text_of(value_ref(config, "privacy_policy_url"));
  record["privacy_version"] = text_of(value_ref(config, "privacy_policy_version"));
  record["third_party_sdk_list_url"] = text_of(value_ref(config, "third_party_sdk_list_url"));
  // The folder has to be there before the write, since the path lies inside it.
  files::make_dirs(files::globalize("user://platform"));
  if (!files::write_atomic(CONSENT_PATH, record.dump(1, '\t')))
    return PlatformResult::fail(PlatformResult::UNKNOWN_ERROR, "隐私同意状态无法写入");
  return PlatformResult::ok("隐私授权已记录", record);
}

void LegalConsentService::clear_for_tests() { files::remove_file(CONSENT_PATH); }

}  // namespace tv
