#pragma once
// PlatformAdapter: what the platform service asks of a platform back-end (the
// local mock, or the TapTap plugin on Android). Every operation answers a
// platform result (PlatformResult). The long ones (login and the cloud
// archives) answer through `done`, which may run inside the call (the mock) or
// in a later frame (the plugin); `process_frame` is called once a frame by the
// service so that a waiting adapter can look for its result.
// Main thread only.

#include <functional>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {

class PlatformAdapter {
 public:
  using Done = std::function<void(const Value& result)>;

  virtual ~PlatformAdapter() = default;

  /// Keeps a copy of the configuration.
  virtual void setup(const Value& config) = 0;
  /// The back-end can work on this device.
  virtual bool is_available() const = 0;
  /// The native side already holds the player's consent.
  virtual bool has_native_privacy_consent() { return false; }
  /// options {"privacy_consent_accepted": bool}.
  virtual Value initialize(const Value& options) = 0;
  virtual void login(const Value& scopes, Done done) = 0;
  virtual Value get_current_account() = 0;
  virtual Value logout() = 0;
  virtual Value start_compliance(const std::string& user_identifier) = 0;
  virtual Value get_compliance_status() = 0;
  virtual Value open_rep_url(const std::string& url) = 0;
  virtual Value set_analytics_user(const std::string& open_id) = 0;
  virtual Value clear_analytics_user() = 0;
  virtual Value track_event(const std::string& name, const Value& properties) = 0;
  virtual void create_archive(const Value& metadata, const Value& data, Done done) = 0;
  virtual void list_archives(Done done) = 0;
  virtual void download_archive(const std::string& uuid, const std::string& file_id, Done done) = 0;
  virtual void update_archive(const std::string& uuid, const Value& metadata, const Value& data,
                              Done done) = 0;
  virtual void delete_archive(const std::string& uuid, Done done) = 0;
  /// One frame passed; an adapter that waits for a late result checks for it.
  virtual void process_frame() {}
  /// True while process_frame waits for a late result (frames must keep coming).
  virtual bool is_waiting() const { return false; }
  /// A short name of the back-end for analytics ("mock", "tap_android").
  virtual std::string adapter_name() const = 0;

  /// Compliance changes that the back-end reports by itself.
  Signal<const Value&> compliance_status_changed;
};

}  // namespace tv
