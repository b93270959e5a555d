#pragma once
// ActionChoiceList: up to four action cards as a column of action choice
// buttons (10 px apart). It passes each button's `action_selected` on as its
// own, enters each button into the guide targets ("action_<id>", and
// "farm_tab" for the first card aimed at the farm), and selects the button
// under a tap that lands on the list itself (a gap between buttons).
//
// Invariants:
//  - Each setup replaces every button and every target id this list
//    entered; leaving the tree removes the ids (by id alone), entering again
//    enters none until the next setup.
//  - Buttons made by a setup take the list's emit_locked_actions.
//  - Replaced buttons leave the tree at once and are destroyed at the end of
//    the frame, so a host may call setup from inside action_selected.
//  - The guide target registry is reached through hooks the app sets once;
//    without them nothing is entered.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::ui {

class ActionChoiceButton;

class ActionChoiceList : public KitWidget<gfx::VBoxContainer> {
 public:
  static constexpr size_t MAX_ACTIONS = 4;

  /// The registry's two operations (register_target, and unregister_target by id alone).
  struct GuideTargetHooks {
    std::function<void(const std::string& target_id, tv::Node* node)> register_target;
    std::function<void(const std::string& target_id)> unregister_target;
  };
  static void set_guide_target_hooks(GuideTargetHooks hooks);

  ActionChoiceList();
  ~ActionChoiceList() override;

  bool emit_locked_actions = false;

  std::vector<ActionChoiceButton*> buttons() const;
  const std::vector<std::string>& registered_targets() const { return registered_; }

  Signal<const Value&> action_selected;

 protected:
  void apply_view(const Value& data) override;
  void _exit_tree() override;
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  void unregister_all();
  void register_target(const std::string& id, tv::Node* node);

  std::vector<std::string> registered_;
  std::vector<std::unique_ptr<tv::Node>> discarded_;
  bool pointer_down_ = false;
  gfx::Vec2 press_pos_{};
};

}  // namespace tv::ui
