#pragma once
// PopupShell: the frame every popup sits in. A full-screen control that takes
// every press while it shows, over a dim of the page; the popup builds its
// card on it. The shell gives each popup the same ways out and the same
// scrolling:
//  - dismiss: a press on the dim (when asked), a close button it binds, and
//    the back key while it is the top popup that shows;
//  - confirm: a button it binds;
//  - a drag anywhere over the lists it names scrolls them, taps stay taps
//    (PopupScrollDragHelper, at the kit's one drag threshold).
//
// Invariants:
//  - The back key is taken only while the shell shows and someone listens to
//    `dismissed` (the popup itself or its host; a popup may say otherwise);
//    otherwise it goes on to the page below.
//  - A press on the dim never reaches the page; it dismisses only when
//    set_dim_dismisses(true).
//  - A list freed since it was named is skipped, never touched.
// Parts by name: <dim name> (the dim, "Dim" unless told), then the popup's own.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"
#include "ui/tokens/UIStyle.h"

namespace tv::gfx {
class Button;
class ColorRect;
class ScrollContainer;
}  // namespace tv::gfx

namespace tv::ui {

class PopupShell : public gfx::Control {
 public:
  /// The kit's dim: the page under a popup, darkened in its own brown.
  static constexpr gfx::Color DIM_COLOR = UIStyle::COLOR_POPUP_DIM;

  explicit PopupShell(std::string name, gfx::Color dim = DIM_COLOR, std::string dim_name = "Dim");

  gfx::ColorRect* dim() const { return dim_; }
  void set_dim_color(gfx::Color color);
  /// A press on the dim dismisses (off unless set).
  void set_dim_dismisses(bool on) { dim_dismisses_ = on; }
  /// The back key dismisses while the shell shows (on unless set).
  void set_back_dismisses(bool on) { back_dismisses_ = on; }

  /// The lists a drag over the popup scrolls (replaces the ones named before).
  void set_drag_scrolls(const std::vector<gfx::ScrollContainer*>& scrolls);
  void add_drag_scroll(gfx::ScrollContainer* scroll);

  /// Pressing `button` dismisses the popup.
  void bind_close(gfx::Button* button);
  /// Pressing `button` confirms the popup.
  void bind_confirm(gfx::Button* button);
  /// The kit's round close button ("×") under `parent`, bound to dismiss.
  gfx::Button* add_close_button(gfx::Control* parent, std::string name = "CloseButton");

  /// The player's way out (dim, back key, close button): emits dismissed. A popup with a closing of its
  /// own (a fade, a guide entry to give back) overrides it and emits dismissed when it goes.
  virtual void dismiss() { dismissed.emit(); }
  void confirm() { confirmed.emit(); }

  Signal<> dismissed;
  Signal<> confirmed;

 protected:
  void _input(const gfx::InputEvent& e) override;
  void _unhandled_input(const gfx::InputEvent& e) override;
  /// Whether the back key is this popup's to take while it shows: by default, when someone listens.
  virtual bool takes_back_key() const { return dismissed.connection_count() > 0; }

 private:
  struct Scroll {
    gfx::ScrollContainer* scroll;
    std::weak_ptr<void> life;
  };

  gfx::ColorRect* dim_ = nullptr;
  bool dim_dismisses_ = false;
  bool back_dismisses_ = true;
  std::vector<Scroll> scrolls_;
};

}  // namespace tv::ui
