#pragma once
// PlatformBootGate: takes the app from start-up to the moment the player may
// enter play. It asks for the main menu at once and then, by the platform
// configuration, runs privacy consent, platform initialisation, login and
// real-name compliance through PlatformService, keeping one gate state and
// telling the menu after every step what to show (whether Start may be
// pressed, a message, the privacy and retry buttons).
//
// Invariants:
//  - One initialisation sequence at a time; every way out of it clears the
//    running mark. A newer compliance wait makes an older one stop.
//  - A strict profile (release candidate, production) never falls back to
//    local play; a compliance restriction never allows it anywhere.
//  - With no consent step configured (platform flow off, or the consent gate
//    switched off) consent counts as given, so a later failure shows Retry,
//    not a privacy button.
//  - The consent screen gets the policy fields of the configuration only,
//    never credentials. A legal link leaves the game only as an https link;
//    anything else is a packaged page shown in the game.
//  - A restriction that arrives during play changes only the gate state: the
//    game goes on, and the main menu shows the restriction with Start off
//    when it is next shown. The gate listens from the first sign-in on, since
//    time limits are reached during play.
// Main thread only; the router owns the gate and implements its Host.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {
class PlatformService;
class SceneTree;
}  // namespace tv
namespace tv::gfx {
class Control;
}

namespace tv::ui {

class MenuOverlayHost;

class PlatformBootGate : public Trackable {
 public:
  // Texts the player reads.
  static constexpr const char* MSG_NO_SERVICE = "平台服务未加载，点击开始可进入离线试玩。";
  static constexpr const char* MSG_NO_SERVICE_PRIVACY = "平台服务未加载，直接开始可进入离线试玩。";
  static constexpr const char* MSG_FLOW_OFF =
      "调试版未配置 Tap 凭据，已进入本地试玩模式。点击开始游戏进入烬原。";
  static constexpr const char* MSG_LOCAL_MODE = "当前为本地试玩模式，TapTap 不会启动。点击开始游戏进入烬原。";
  static constexpr const char* MSG_SIGNING_IN = "隐私授权已通过，TapTap 正在自动登录。";
  static constexpr const char* MSG_PRIVACY_LOAD_FAILED = "隐私弹窗加载失败，请重试。";
  static constexpr const char* MSG_PRIVACY_FAILED = "隐私授权失败";
  static constexpr const char* MSG_REFUSED = "未同意隐私政策，TapTap 不会启动，无法开始正式游戏。";
  static constexpr const char* MSG_LINK_FAILED = "协议外链打开失败，请检查系统浏览器或网络设置。";
  static constexpr const char* MSG_LEGAL_LOAD_FAILED = "法律文本打开失败，请重试。";
  static constexpr const char* MSG_PASSED_AT_SIGN_IN =
      "TapTap 已登录，实名防沉迷校验已通过。点击开始游戏进入烬原。";
  static constexpr const char* MSG_PASSED_LATER = "实名防沉迷校验已通过。点击开始游戏进入烬原。";
  static constexpr const char* MSG_CHECKING = "正在校验实名防沉迷，请稍候……";
  static constexpr const char* MSG_TIMED_OUT = "实名防沉迷校验暂时没有完成，请点击重试。";
  static constexpr const char* MSG_RESTRICTED_DEFAULT = "当前账号暂无法继续游戏";
  static constexpr const char* MSG_RESTRICTED_EVENT_DEFAULT = "实名防沉迷校验未通过，请重新校验";
  static constexpr const char* MSG_RETRYING = "正在重试 TapTap 初始化，请稍候……";
  static constexpr const char* PREFIX_INIT = "TapTap 初始化失败";
  static constexpr const char* PREFIX_LOGIN = "TapTap 登录未完成";
  static constexpr const char* PREFIX_COMPLIANCE = "实名防沉迷校验失败";
  static constexpr const char* FAILURE_DETAIL_DEFAULT = "服务暂不可用";
  static constexpr const char* FAILURE_LOCAL = "%s：%s。当前内部构建可进入本地试玩，也可重试平台初始化。";
  static constexpr const char* FAILURE_STRICT = "%s：%s。正式模式不可降级，请重试。";
  // Entry check.
  static constexpr const char* ENTRY_PRIVACY = "进入游戏前需先勾选并同意隐私政策与用户协议。";
  static constexpr const char* ENTRY_NOT_STARTED = "TapTap 尚未完成启动，请先处理隐私授权和登录。";
  static constexpr const char* ENTRY_NOT_LOGGED_IN = "TapTap 登录未完成，无法进入正式游戏。";
  static constexpr const char* ENTRY_COMPLIANCE = "实名防沉迷校验尚未完成，无法开始游戏。";
  static constexpr const char* ENTRY_RESTRICTED = "当前账号处于合规受限状态，无法开始游戏。";

  static constexpr const char* PRIVACY_SCREEN_PATH = "ui/platform/privacy/PrivacyGateScreen";
  static constexpr const char* LEGAL_SCREEN_PATH = "ui/platform/legal/LegalTextScreen";
  static constexpr const char* TEST_MODE_SETTING = "application/run/main_menu_test_mode";
  /// The configuration keys the consent screen may see.
  static const std::vector<std::string>& CONSENT_CONFIG_KEYS();

  struct State {
    bool privacy_accepted = false;
    bool initialized = false;
    bool logged_in = false;
    bool compliance_ready = false;
    bool compliance_restricted = false;
    bool compliance_retriable = false;
    bool local_fallback = false;
    std::string message;
    bool requires_attention = false;
  };

  /// What the gate asks of the router.
  class Host {
   public:
    virtual ~Host() = default;
    virtual void gate_show_main_menu() = 0;
    /// The status changed; the main menu, when shown, gets `platform_status()`.
    virtual void gate_status_changed() = 0;
    virtual void gate_start_ads(bool privacy_accepted) = 0;
    /// Saves and ends the app (the test-mode setting keeps it running).
    virtual void gate_quit() = 0;
    virtual void gate_offer_save_binding(const std::string& account_hash) = 0;
  };

  PlatformBootGate(Host& host, PlatformService* platform, MenuOverlayHost* overlays, SceneTree* tree);
  ~PlatformBootGate();
  PlatformBootGate(const PlatformBootGate&) = delete;
  PlatformBootGate& operator=(const PlatformBootGate&) = delete;

  // --- the steps ---------------------------------------------------------------------
  void start();
  void show_privacy_overlay();
  void on_privacy_accepted();
  void on_privacy_rejected();
  void show_legal_overlay(const std::string& kind, const std::string& url);
  void initialize_for_menu();
  void retry();
  void apply_compliance_payload(const Value& payload);

  // --- what the router reads -----------------------------------------------------------
  const State& state() const { return state_; }
  /// {ready, message, requires_attention, privacy_button_visible, retry_button_visible}.
  Value platform_status() const;
  bool gate_ready() const;
  bool retry_visible() const;
  bool platform_flow_enabled() const;
  bool local_play_allowed() const;
  bool compliance_required() const;
  bool init_in_progress() const { return init_in_progress_; }
  /// The menu's entry check (start, continue); may open the consent screen.
  bool can_enter_gameplay();
  /// Consent for the ad service: recorded, or given by having no consent step
  /// off the phone (a phone waits for the recorded consent).
  bool privacy_consent_for_ads() const;
  /// Entering play clears the message and the attention flag, nothing else.
  void clear_message();
  void update_status(const std::string& message, bool requires_attention);
  std::string failure_message(const std::string& prefix, const Value& result) const;
  /// Every web legal link asked for, in order: {kind, url}.
  const std::vector<Value>& external_legal_link_requests() const { return link_requests_; }
  int64_t compliance_wait_id() const { return wait_id_; }
  bool listening_to_compliance() const { return compliance_connection_ != 0; }

  double compliance_poll_delay_seconds = 2.0;
  double compliance_wait_timeout_seconds = 13.0;
  /// Runs before a web legal link is opened (kind, url).
  Signal<const std::string&, const std::string&> external_legal_link_requested;

 private:
  bool privacy_still_needed() const;
  bool test_mode() const;
  Value consent_config() const;
  void continue_after_login(const Value& account, const Value& login_result, bool called_login);
  void finish_sequence();
  void begin_compliance_wait();
  void connect_compliance_updates();
  void stop_running() { init_in_progress_ = false; }

  Host& host_;
  PlatformService* platform_;
  MenuOverlayHost* overlays_;
  SceneTree* tree_;
  State state_;
  bool init_in_progress_ = false;
  int64_t wait_id_ = 0;
  uint64_t compliance_connection_ = 0;
  std::vector<Value> link_requests_;
};

}  // namespace tv::ui
