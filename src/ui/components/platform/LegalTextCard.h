#pragma once
// LegalTextCard: the flat parchment card of the legal text screen: the title
// and its source, the text in a box that scrolls only vertically, and one
// "返回" button that asks the host to close the page.
//
// Invariants: the body is shown as plain text; each setup clears and rebuilds
// the three areas; a setup given before ready is kept and applied at ready.
// Parts by name: Column, TitleArea, TitleLabel, SourceLabel, BodyScroll,
// BodyLabel, Footer, BackButton.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/components/cards/BaseParchmentCard.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class LegalTextCard : public KitWidget<BaseParchmentCard> {
 public:
  static constexpr const char* DEFAULT_TITLE = "法律文本";
  static constexpr const char* LOCAL_SOURCE = "本地文本";

  LegalTextCard();
  ~LegalTextCard() override;

  /// {title, source, body}; an empty source reads "本地文本".

  Signal<> close_requested;

 protected:
  void _on_ready() override;
  void apply_view(const Value& data) override;
  bool shows_defaults_at_ready() const override { return true; }

 private:
  void rebuild();

  Value data_ = Value::object();
  gfx::VBoxContainer* title_area_ = nullptr;
  gfx::ScrollContainer* body_area_ = nullptr;
  gfx::VBoxContainer* footer_ = nullptr;
};

}  // namespace tv::ui
