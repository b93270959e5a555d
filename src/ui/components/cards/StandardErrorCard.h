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
#include "ui/components/kit/KitWidget.h"

namespace tv::ui {

class StandardErrorCard : public KitWidget<BaseParchmentCard> {
 public:
  static constexpr const char* DEFAULT_TITLE = "启动失败";
  static constexpr const char* DEFAULT_MESSAGE = "请稍后重试。";

  StandardErrorCard();

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  const std::string& detail() const { return detail_; }

 protected:
  void _on_ready() override;
  /// `title`, `message` and `detail` (defaults "启动失败", "请稍后重试。" and none).
  void apply_view(const Value& view) override;
  bool shows_defaults_at_ready() const override { return true; }

 private:
  void rebuild();

  std::string title_ = DEFAULT_TITLE;
  std::string message_;
  std::string detail_;
};

}  // namespace tv::ui
