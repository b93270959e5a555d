#pragma once
// StandardErrorCard: a parchment card that states an error — a red title, a
// message and an optional smaller detail line. The router shows it (named
// BootErrorPanel) wherever it cannot show a screen.
//
// Invariants: setup may come before or after the card enters the tree; each
// rebuild empties the three slots first, so the card never shows an old
// label beside a new one. A card never set up reads "启动失败" and
// "请稍后重试。". Without TitleSlot or BodySlot only the styled panel shows.
// Parts by name: ContentMargin/SlotVBox/TitleSlot, BodySlot, FooterSlot;
// ErrorTitleLabel, ErrorMessageLabel, ErrorDetailLabel.

#include "engine/core/Value.h"
#include "ui/components/cards/BaseParchmentCard.h"

namespace tv::ui {

class StandardErrorCard : public BaseParchmentCard {
 public:
  static constexpr const char* DEFAULT_TITLE = "启动失败";
  static constexpr const char* DEFAULT_MESSAGE = "请稍后重试。";

  StandardErrorCard();

  /// `title`, `message` and `detail` (defaults "启动失败", "请稍后重试。" and none).
  void setup(const Value& data = Value::object());

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  const std::string& detail() const { return detail_; }

 protected:
  void _ready() override;

 private:
  void rebuild();

  std::string title_ = DEFAULT_TITLE;
  std::string message_;
  std::string detail_;
  bool pending_setup_ = false;
  bool started_ = false;
};

}  // namespace tv::ui
