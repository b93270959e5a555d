#pragma once
// PrivacyGateOverlay: what the boot gate needs of the consent screen it mounts
// (the layout "ui/platform/privacy/PrivacyGateScreen"): the policy fields to
// show, and the player's answer.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv::ui {

class PrivacyGateOverlay {
 public:
  virtual ~PrivacyGateOverlay() = default;
  /// The policy fields of the platform configuration (never credentials).
  virtual void setup_consent(const Value& policy) = 0;

  Signal<> privacy_accepted;
  Signal<> privacy_rejected;
  /// (kind, url): "privacy" or "agreement", and its link.
  Signal<const std::string&, const std::string&> legal_requested;
};

}  // namespace tv::ui
