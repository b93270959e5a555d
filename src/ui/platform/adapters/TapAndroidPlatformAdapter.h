#pragma once
// TapAndroidPlatformAdapter: the platform back-end on Android, speaking to the
// TapTap native plugin through TapPluginHost. Login and cloud calls that the
// plugin finishes later are waited for frame by frame (process_frame) and
// matched to their result signal by request id, with a time limit: a login
// counts real frame time, each frame at most 100 ms (so a long stay in the
// background counts as one short frame); a cloud call counts 16 ms a frame up
// to 30 s.
//
// Invariants:
//  - Every operation but setup, is_available, has_native_privacy_consent and
//    initialize is refused before a successful initialisation.
//  - A failed call changes neither the last account nor the last compliance payload.
//  - The client token is handed only to the plugin's "initialize"; nothing logs it.

#include <cstdint>
#include <map>
#include <string>

#include "ui/platform/PlatformAdapter.h"

namespace tv {

class TapPluginHost;

class TapAndroidPlatformAdapter final : public PlatformAdapter, public Trackable {
 public:
  static constexpr int64_t LOGIN_WAIT_FRAME_DELTA_CAP_MSEC = 100;
  static constexpr int64_t CLOUD_WAIT_FRAME_MSEC = 16;
  static constexpr int64_t CLOUD_WAIT_LIMIT_MSEC = 30000;
  static constexpr double DEFAULT_LOGIN_TIMEOUT_SECONDS = 30.0;
  static constexpr const char* PLUGIN_NAME = "TapAndroidPlugin";
  static constexpr const char* PLUGIN_FALLBACK_NAME = "TapSdk";

  /// `host` is the plugin (tests pass a fake); nullptr looks it up by name on Android.
  explicit TapAndroidPlatformAdapter(TapPluginHost* host = nullptr);
  ~TapAndroidPlatformAdapter() override;

  void setup(const Value& config) override;
  bool is_available() const override { return plugin_ != nullptr; }
  bool has_native_privacy_consent() override;
  Value initialize(const Value& options) override;
  void login(const Value& scopes, Done done) override;
  Value get_current_account() override;
  Value logout() override;
  Value start_compliance(const std::string& user_identifier) override;
  Value get_compliance_status() override;
  Value open_rep_url(const std::string& url) override;
  Value set_analytics_user(const std::string& open_id) override;
  Value clear_analytics_user() override;
  Value track_event(const std::string& name, const Value& properties) override;
  void create_archive(const Value& metadata, const Value& data, Done done) override;
  void list_archives(Done done) override;
  void download_archive(const std::string& uuid, const std::string& file_id, Done done) override;
  void update_archive(const std::string& uuid, const Value& metadata, const Value& data, Done done) override;
  void delete_archive(const std::string& uuid, Done done) override;
  void process_frame() override;
  bool is_waiting() const override { return !login_waits_.empty() || !cloud_waits_.empty(); }
  std::string adapter_name() const override { return "tap_android"; }

  bool initialized() const { return initialized_; }
  const Value& last_account() const { return last_account_; }
  const Value& last_compliance() const { return last_compliance_; }
  size_t waiting_logins() const { return login_waits_.size(); }
  size_t waiting_cloud_calls() const { return cloud_waits_.size(); }

  /// The plugin's account dictionary in the six normalized fields.
  static Value normalize_account(const Value& raw);
  /// A plugin answer (dictionary or JSON text) as a platform result.
  static Value to_result(const Value& answer);

 private:
  struct Wait {
    Done done;
    int64_t elapsed_ms = 0;
    uint64_t last_tick_ms = 0;
  };

  Value invoke(const std::string& method, const Value& payload = Value::object());
  void wait_login(const std::string& request_id, Done done);
  void finish_login(const Value& result, const Done& done);
  void cloud_call(const std::string& method, const Value& payload, Done done);
  void on_login_result(const std::string& text);
  void on_cloud_result(const std::string& text);
  void on_compliance_event(const std::string& text);
  int64_t login_limit_ms() const;
  Value account_for_compliance();

  TapPluginHost* plugin_ = nullptr;
  Value config_ = Value::object();
  bool initialized_ = false;
  bool connected_ = false;
  Value last_account_ = Value::object();
  Value last_compliance_ = Value::object();
  std::map<std::string, Wait> login_waits_;
  std::map<std::string, Value> login_results_;
  std::map<std::string, Wait> cloud_waits_;
  std::map<std::string, Value> cloud_results_;
};

}  // namespace tv
