#pragma once
// LegalTextPanel: the legal page the boot gate mounts over the consent screen
// until the platform's own is registered at its layout path. It shows a
// packaged page (under the packaged root only) as plain text; a web link or a
// missing page gets a notice instead.

#include <string>

#include "engine/gfx/Control.h"
#include "ui/routing/LegalTextOverlay.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class LegalTextPanel : public gfx::Control, public LegalTextOverlay {
 public:
  static constexpr const char* NOTICE_WEB = "该协议为网页链接，请在系统浏览器中查看。";
  static constexpr const char* NOTICE_MISSING = "协议文本暂未随安装包提供。";

  /// The text of a packaged HTML page without its markup; nullopt when it is
  /// not a packaged page or cannot be read.
  static std::optional<std::string> packaged_page_text(const std::string& url);

  LegalTextPanel();
  ~LegalTextPanel() override;
  void setup_legal(const std::string& title, const std::string& url) override;

 private:
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
};

}  // namespace tv::ui
