#pragma once
// PrivacyConsentPanel: the consent screen the boot gate mounts until the
// platform's own consent screen is registered at its layout path: the policy
// version, the three legal links, and "同意" / "退出".

#include "engine/gfx/Control.h"
#include "ui/routing/PrivacyGateOverlay.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class PrivacyConsentPanel : public gfx::Control, public PrivacyGateOverlay {
 public:
  static constexpr const char* TITLE = "隐私政策与用户协议";
  static constexpr const char* BODY = "开始游戏前，请阅读并同意《隐私政策》与《用户协议》。";

  PrivacyConsentPanel();
  ~PrivacyConsentPanel() override;
  void setup_consent(const Value& policy) override;
  const Value& policy() const { return policy_; }

 private:
  Value policy_ = Value::object();
  gfx::Label* version_ = nullptr;
};

}  // namespace tv::ui
