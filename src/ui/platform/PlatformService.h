#pragma once
// PlatformService: the process-wide node "PlatformService", the one door
// between the game and the outside platform: configuration, privacy consent,
// initialisation, login and the current account, compliance, the community
// link, analytics and cloud archives. It holds one adapter (the TapTap plugin
// on Android, else the local mock) and applies the configuration's switches
// and the consent rule in front of it. Every operation answers a platform
// result; login and the cloud calls answer through `done`, at once with the
// mock, in a later frame with the plugin. The configuration is loaded and the
// adapter made when the service is built, and again on each reload.
//
// Invariants:
//  - Under an invalid configuration there is no adapter and every platform
//    operation answers "config_missing".
//  - `initialized` is true only after the adapter's initialisation succeeded
//    since the last reload.
//  - `account_changed` is emitted only when the login state or the open id changes.
//  - Credentials stay inside: screens get `public_config()`, and neither the
//    configuration nor an account's open id is ever logged.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "services/session/ISessionPlatform.h"
#include "ui/platform/PlatformAdapter.h"
#include "ui/platform/PlatformConfig.h"

namespace tv {

class PlatformService : public Node {
 public:
  static constexpr const char* NODE_NAME = "PlatformService";
  static constexpr const char* CONFIG_FALLBACK_MESSAGE = "平台配置缺失，RC/Production 不能降级为本地试玩。";
  using Done = PlatformAdapter::Done;
  /// Makes the Android adapter (the TapTap plugin's); tests hand in a fake host through it.
  using AdapterFactory = std::function<std::unique_ptr<PlatformAdapter>()>;

  explicit PlatformService(PlatformConfig::Runtime runtime = PlatformConfig::Runtime::current(),
                           std::string config_path = PlatformConfig::DEFAULT_CONFIG_PATH);
  ~PlatformService() override;

  /// The service mounted directly under `root`, or nullptr.
  static PlatformService* find_under(const Node* root);

  /// Replaces the Android adapter's maker and reloads.
  void set_android_adapter_factory(AdapterFactory factory);

  // --- Reading -----------------------------------------------------------------
  const Value& config() const { return config_; }
  /// The configuration without credentials: what a screen may be handed.
  Value public_config() const { return PlatformConfig::without_credentials(config_); }
  PlatformAdapter* adapter() const { return adapter_.get(); }
  bool initialized() const { return initialized_; }
  const Value& account() const { return current_account_; }
  const Value& last_result() const { return last_result_; }
  bool network_error_simulated() const { return network_error_simulated_; }
  /// What the game session sees of this service.
  ISessionPlatform* session_platform() { return &session_link_; }

  // --- Configuration and gates ----------------------------------------------------
  void reload_config();
  bool should_show_privacy_gate() const;
  bool should_require_login() const;
  bool is_cloud_save_enabled() const;
  bool is_privacy_accepted() const;

  // --- Consent and start-up ---------------------------------------------------------
  Value accept_privacy();
  Value reject_privacy();
  Value initialize_after_privacy();
  void login(const Value& scopes, Done done);
  Value get_current_account();
  Value logout();
  Value start_compliance(const std::string& user_identifier = "");
  Value get_compliance_status();
  Value open_rep_url(const std::string& url = "");
  Value set_analytics_user(const std::string& open_id);
  Value clear_analytics_user();
  Value track_event(const std::string& name, const Value& properties = Value::object());

  // --- Cloud archives -------------------------------------------------------------
  void create_archive(const Value& metadata, const Value& data, Done done);
  void list_archives(Done done);
  void download_archive(const std::string& uuid, const std::string& file_id, Done done);
  void update_archive(const std::string& uuid, const Value& metadata, const Value& data, Done done);
  void delete_archive(const std::string& uuid, Done done);

  // --- Tests ---------------------------------------------------------------------
  void simulate_network_error(bool enable = true) { network_error_simulated_ = enable; }
  /// Only the listing of archives fails (as a network error); the other calls go through.
  void simulate_listing_error(bool enable = true) { listing_error_simulated_ = enable; }
  void clear_privacy_for_tests();

  Signal<const std::string&, const Value&> platform_event;
  Signal<const Value&> account_changed;
  Signal<const Value&> compliance_status_changed;

 protected:
  void _process(double delta) override;
  bool is_animating() const override { return adapter_ != nullptr && adapter_->is_waiting(); }

 private:
  class SessionLink final : public ISessionPlatform {
   public:
    explicit SessionLink(PlatformService& service) : service_(service) {}
    Value current_account() const override { return service_.account(); }
    bool is_cloud_save_enabled() const override { return service_.is_cloud_save_enabled(); }
    std::string gameplay_build_profile() const override;
    void track_event(const std::string& name, const Value& properties) override {
      service_.track_event(name, properties);
    }

   private:
    PlatformService& service_;
  };

  bool config_valid() const;
  bool consent_required() const;
  Value config_failure() const;
  Value remember(Value result);
  void take_account(const Value& account);
  bool has_adapter_after_reload();
  /// A failure when a cloud call may not reach the adapter, else null.
  Value cloud_refusal() const;
  std::unique_ptr<PlatformAdapter> make_adapter();
  std::string binding_dialog_hash() const;

  PlatformConfig::Runtime runtime_;
  std::string config_path_;
  AdapterFactory android_factory_;
  Value config_ = Value::object();
  std::unique_ptr<PlatformAdapter> adapter_;
  bool initialized_ = false;
  Value current_account_ = Value::object();
  Value last_result_ = Value::object();
  bool network_error_simulated_ = false;
  bool listing_error_simulated_ = false;
  SessionLink session_link_{*this};
};

}  // namespace tv
