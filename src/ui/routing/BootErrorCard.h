#pragma once
// BootErrorCard: the card the router puts in the screen area when it cannot
// show a screen: a red title, the message and a smaller detail line on
// parchment, centred. Only the card takes the pointer, and a tap on it puts it
// away. Until the kit's standard error card is in the tree this is the whole
// of it.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class BootErrorCard : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "BootErrorPanel";

  BootErrorCard();
  /// `title`, `message` and `detail` ("启动失败", "请稍后重试。" and none by default).
  void setup(const Value& data);

  gfx::Label* title_label() const { return title_; }
  gfx::Label* message_label() const { return message_; }
  gfx::Label* detail_label() const { return detail_; }

 private:
  gfx::Label* title_ = nullptr;
  gfx::Label* message_ = nullptr;
  gfx::Label* detail_ = nullptr;
};

}  // namespace tv::ui
