#pragma once
// LegalConsentService: the player's privacy consent, kept in
// user://platform/privacy_consent.json. Stateless: every call reads or writes
// the file at once. Consent holds only for the exact policy version it was
// given for, so raising the version asks every player again.

#include "engine/core/Value.h"

namespace tv {

class LegalConsentService {
 public:
  static constexpr const char* CONSENT_PATH = "user://platform/privacy_consent.json";

  /// The stored record, or {} when missing, unreadable or not an object.
  static Value read_consent();
  static bool has_accepted(const Value& config);
  /// Writes the record whole (temporary file and rename); data is the record.
  static Value accept(const Value& config);
  /// Deletes the record (nothing when there is none).
  static void clear_for_tests();
};

}  // namespace tv
