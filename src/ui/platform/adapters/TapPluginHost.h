#pragma once
// TapPluginHost: our side of the TapTap native plugin on Android. The JNI
// bridge that implements it lies outside the game core; tests use fakes.
// Each method takes one JSON text and answers a dictionary or a JSON text;
// a long call answers {"pending": true, "request_id"} in its data and ends
// later through one of the result signals, each carrying one JSON text.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {

class TapPluginHost {
 public:
  virtual ~TapPluginHost() = default;

  /// Calls a plugin method ("initialize", "login", "listArchives", …).
  virtual Value call(const std::string& method, const std::string& payload_json) = 0;
  /// Whether the plugin offers "isPrivacyConsentAccepted".
  virtual bool offers_privacy_consent_query() const { return false; }
  /// The answer of "isPrivacyConsentAccepted" (called without an argument).
  virtual Value privacy_consent_accepted() { return false; }

  Signal<const std::string&> tap_login_result;
  Signal<const std::string&> tap_cloud_result;
  Signal<const std::string&> tap_compliance_event;
};

}  // namespace tv
