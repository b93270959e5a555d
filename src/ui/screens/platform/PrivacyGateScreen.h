#pragma once
// PrivacyGateScreen: the modal consent dialog over the main menu. The player
// reads the policy version, may open the privacy policy and the user
// agreement, and answers "同意" or "退出". It stores nothing and opens
// nothing: each choice is a signal to its host (the boot gate).
//
// Invariants:
//  - The shield under the card swallows every tap, so nothing beneath reacts.
//  - It holds only the policy fields it is given (version and links), never
//    credentials; a gate shown without setup uses the defaults.
//  - The card is the screen's width less 88, kept within 520..820.
// Parts by name: Shield, Center, Card, TitleLabel, BodyLabel, NoteBox,
// NoteLabel, LinkRow, PrivacyButton, AgreementButton, StatusLabel, ActionRow,
// AcceptButton, RejectButton.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/PrivacyGateOverlay.h"

namespace tv::gfx {
class Label;
class PanelContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PrivacyGateScreen : public gfx::Control, public PrivacyGateOverlay {
 public:
  static constexpr const char* TITLE = "隐私授权确认";
  static constexpr const char* BODY =
      "进入游戏前，请先阅读《隐私政策》和《用户协议》。你点击“同意”之前，游戏不会初始化 TapTap "
      "登录、实名防沉迷、"
      "TapDB 或广告 SDK。";
  static constexpr const char* NOTE =
      "同意后仅按游戏运行需要启用账号登录、合规校验、数据统计和广告能力。拒绝授权不会记录同意状态，也不会进入"
      "正式游戏。";
  static constexpr const char* REJECTED_STATUS = "你尚未同意隐私政策，游戏不会继续启动 TapTap 能力。";
  static constexpr const char* DEFAULT_VERSION = "2026-09-v1";
  static constexpr float CARD_SIDE_SPACE = 88.f;
  static constexpr float CARD_MIN_WIDTH = 520.f;
  static constexpr float CARD_MAX_WIDTH = 820.f;

  static std::string default_privacy_url();
  static std::string default_agreement_url();
  /// The card's width for a screen width (1080 while the size is unknown).
  static float card_width_for(float screen_width);

  PrivacyGateScreen();
  ~PrivacyGateScreen() override;

  /// {platform_config}: the policy fields; rebuilds the whole dialog.
  void setup(const Value& params);
  void setup_consent(const Value& policy) override;

  const Value& platform_config() const { return config_; }
  std::string status_text() const;

 protected:
  void _resized() override;

 private:
  void rebuild();

  Value config_ = Value::object();
  gfx::PanelContainer* card_ = nullptr;
  gfx::VBoxContainer* column_ = nullptr;
  gfx::Label* status_ = nullptr;
};

}  // namespace tv::ui
