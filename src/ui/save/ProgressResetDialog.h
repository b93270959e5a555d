#pragma once
// ProgressResetDialog: the full-window question the router asks before a step
// that cannot be taken back (wiping a save, returning to the menu, leaving the
// game): a title, a body, a confirm button and "取消". It only reports the
// answer; the router closes it and runs the action.
//
// Invariants: the backdrop stops every pointer event under it; setup may come
// before or after the dialog enters the tree; empty texts take the defaults.

#include <string>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class Label;
}  // namespace tv::gfx

namespace tv::ui {

class ProgressResetDialog : public PopupShell {
 public:
  static constexpr const char* NODE_NAME = "ProgressResetDialog";
  static constexpr const char* DEFAULT_TITLE = "抹去旧账？";
  static constexpr const char* DEFAULT_BODY =
      "重开新局后，当前这一局的进度将全部清空，天象与路线重新生成。此操作不可撤销。";
  static constexpr const char* DEFAULT_CONFIRM = "确认重开";
  static constexpr const char* CANCEL_TEXT = "取消";

  ProgressResetDialog();

  void setup(const std::string& body_text = "", const std::string& title_text = DEFAULT_TITLE,
             const std::string& confirm_text = DEFAULT_CONFIRM);

  gfx::Label* title_label() const { return title_; }
  gfx::Label* body_label() const { return body_; }
  gfx::Button* confirm_button() const { return confirm_; }
  gfx::Button* cancel_button() const { return cancel_; }

  Signal<> confirm_selected;
  Signal<> cancel_selected;

 private:
  gfx::Label* title_ = nullptr;
  gfx::Label* body_ = nullptr;
  gfx::Button* confirm_ = nullptr;
  gfx::Button* cancel_ = nullptr;
};

}  // namespace tv::ui
