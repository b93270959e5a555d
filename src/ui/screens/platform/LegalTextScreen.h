#pragma once
// LegalTextScreen: a full-screen page with one legal text card. The text
// comes from a packaged HTML page turned into plain text; a web link or a
// page that cannot be read shows a short notice in its place. It opens
// nothing and stores nothing: the host closes it on `close_requested`.
//
// Invariants:
//  - Only pages under the packaged root are read ("res://" and a relative
//    path that stays inside it); anything else is never opened as a file.
//  - Text conversion is plain: a few break tags become line breaks, every
//    other tag is dropped, five entities are decoded once.
// Parts by name: Backdrop, Margin, LegalTextCard.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/LegalTextOverlay.h"

namespace tv::ui {

class LegalTextCard;

class LegalTextScreen : public gfx::Control, public LegalTextOverlay {
 public:
  static constexpr const char* DEFAULT_TITLE = "法律文本";
  static constexpr const char* PACKAGED_SCHEME = "res://";
  static constexpr const char* BODY_UNCONFIGURED = "文本路径尚未配置。";
  static constexpr const char* BODY_WEB_LEAD = "正式 HTTPS 页面将在运营后台配置后打开：";
  static constexpr const char* BODY_WEB_TAIL = "当前包内保留本地法律文本作为离线入口。";
  static constexpr const char* BODY_UNAVAILABLE = "文本暂不可用：";

  /// The plain text of an HTML page.
  static std::string page_to_text(std::string_view html);
  /// What the page shows for a link.
  static std::string body_for_url(const std::string& url);

  LegalTextScreen();
  ~LegalTextScreen() override;

  /// {title, url}; loads the body and rebuilds the card.
  void setup(const Value& params);
  void setup_legal(const std::string& title, const std::string& url) override;

  LegalTextCard* card() const { return card_; }

 protected:
  void _resized() override;

 private:
  LegalTextCard* card_ = nullptr;
  gfx::Control* margin_ = nullptr;
};

}  // namespace tv::ui
