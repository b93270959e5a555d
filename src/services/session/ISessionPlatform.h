#pragma once
// What the game session needs of the platform services (login, analytics,
// cloud switch). The real platform service implements it; without one the
// session plays as a guest with cloud save off. A platform may go before the
// session it was handed to; its lifetime tells the session so.

#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {

class ISessionPlatform {
 public:
  virtual ~ISessionPlatform() = default;
  /// Expires when this platform is destroyed.
  std::weak_ptr<void> platform_lifetime() const { return alive_; }
  /// {"logged_in", "open_id"} of the current account; {} when logged out.
  virtual Value current_account() const = 0;
  /// The platform configuration's "cloud_save_enabled".
  virtual bool is_cloud_save_enabled() const = 0;
  /// The platform configuration's "gameplay_build_profile" ("" when unset).
  virtual std::string gameplay_build_profile() const { return {}; }
  /// Reports an analytics event; the properties never carry credentials.
  virtual void track_event(const std::string& name, const Value& properties) = 0;

  /// Emitted when the login state or the open id changes (the new account).
  Signal<const Value&> account_changed;

 private:
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace tv
