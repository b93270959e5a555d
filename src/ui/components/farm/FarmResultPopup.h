#pragma once
// FarmResultPopup: the farm's answer card over the page — a command's title,
// a badge ("农事完成" in green, "暂不能下手" in red), its body, the rows of
// what changed and a confirm button; or, in confirm form, a question with a
// yes and a no button. It covers the page and takes every press while open.
//
// Invariants: each show replaces what was shown; closing hides it (the host
// frees a one-off confirm popup on its closed signal).
// Parts by name: Dim, Panel, TitleLabel, BadgeLabel, BodyLabel, Rows
// (Row<i>: RowIcon, RowLabel, RowValue), ConfirmButton, CancelButton.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class FarmResultPopup : public PopupShell {
 public:
  static constexpr const char* CONFIRM_TEXT = "记下了";

  FarmResultPopup();

  /// A result card: `rows` are {icon, label, value, positive}, shown only on success.
  void show_result(const Value& result, const Value& rows = Value::array());
  /// A question with two answers.
  void show_confirm(const std::string& title, const std::string& body, const std::string& yes,
                    const std::string& no);
  void close();
  bool is_open() const { return is_visible(); }
  const std::string& shown_title() const { return title_text_; }

  Signal<> confirmed;
  Signal<> cancelled;
  Signal<> closed;

 protected:
  void _resized() override;

 private:
  static constexpr float PANEL_WIDTH = 800;
  static constexpr float PANEL_HEIGHT = 660;
  /// The least room kept between the card and the page's sides.
  static constexpr float SIDE_MARGIN = 24;

  void clear_rows();

  std::string title_text_;
  gfx::Control* panel_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* badge_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::VBoxContainer* rows_ = nullptr;
  gfx::Button* confirm_ = nullptr;
  gfx::Button* cancel_ = nullptr;
};

}  // namespace tv::ui
