#pragma once
// ResourceSourcePopup: the source ledger of one material — how much is at
// hand and how much is needed, and one row per known way of getting it, each
// with its status and a button that only leads to where that work is done.
// It grants nothing and dispatches nothing; its host frees it on `closed` (the
// close button or the back key) and
// on `route_requested` (and then navigates).
//
// Invariants:
//  - Every setup rebuilds the rows and the button table; a setup before ready
//    is kept as a copy and rendered once ready.
//  - One tap chooses a row once: a touch and a mouse press that stand for the
//    same tap (the other kind, within SAME_TAP_MS and SAME_TAP_PX) count once.
//  - A locked or used-up row never emits; it only gives the blocked feedback.
//  - The popup never frees itself.
// Nodes by name: Dim, DialogPanel, TitleLabel, SummaryLabel, SourceScroll,
// SourceList, SourceRow_<source_id> (a ResourceChip above an
// ActionChoiceButton), EmptyNotice, CloseButton.

#include <map>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceButton;

class ResourceSourcePopup : public KitWidget<PopupShell> {
 public:
  static constexpr const char* SUMMARY_FORMAT =
      "手头 %d 份｜需要 %d 份。这里只指路，不会直接把物资写进仓里。";
  static constexpr const char* EMPTY_TEXT = "这项材料尚未查到可执行来源。";
  static constexpr uint64_t SAME_TAP_MS = 500;
  static constexpr float SAME_TAP_PX = 24.f;

  // --- the row rules (pure) ------------------------------------------------------
  static std::string status_text(const Value& source);
  static std::string action_description(const Value& source);
  static std::string cost_text(const Value& source);
  static std::string action_title(const std::string& target_route);
  static std::string icon_text(const std::string& target_route);
  static Value route_params(const Value& source);
  /// The action card of a row's button.
  static Value button_card(const Value& source);

  ResourceSourcePopup();

  int get_source_action_count() const { return int(buttons_.size()); }
  bool is_source_locked(const std::string& source_id) const;
  /// Presses the row's button as a tap on an enabled row would; nothing when locked.
  void activate_source(const std::string& source_id);

  Signal<> closed;
  Signal<const std::string&, const Value&> route_requested;

 protected:
  void _on_ready() override;
  void apply_view(const Value& material) override;

 private:
  void render();
  void add_source(const Value& source);
  void on_row_input(const std::string& source_id, gfx::Control* row, const gfx::InputEvent& e);
  void show_blocked_feedback(gfx::Control* row, ActionChoiceButton* button);

  Value material_ = Value::object();
  std::map<std::string, ActionChoiceButton*> buttons_;
  gfx::Label* title_ = nullptr;
  gfx::Label* summary_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
  ActionChoiceButton* close_ = nullptr;
  // The last press a row took: its kind, time and place.
  bool last_touch_ = false;
  uint64_t last_press_ms_ = 0;
  gfx::Vec2 last_press_pos_{};
  bool pressed_once_ = false;
};

}  // namespace tv::ui
