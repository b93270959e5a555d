/*
 * Turns an array of action cards into a column of buttons and funnels their selections into one
 * signal. Setup withdraws the old target ids, detaches the old buttons, then builds, fills,
 * connects and registers the new ones in card order. Taps that reach the list itself take a second
 * path, which hit-tests the buttons and emits the card directly. Both paths depend on the buttons
 * being current children, while the hooks are shared by every list.
 */
#include "ui/components/buttons/ActionChoiceList.h"

#include <algorithm>

#include "ui/components/buttons/ActionChoiceButton.h"

namespace tv::ui {
namespace {

ActionChoiceList::GuideTargetHooks& hooks() {
  static ActionChoiceList::GuideTargetHooks h;
  return h;
}

}  // namespace

void ActionChoiceList::set_guide_target_hooks(GuideTargetHooks h) { hooks() = std::move(h); }

ActionChoiceList::ActionChoiceList() : KitWidget("ActionChoiceList") {
  set_separation(10);
  set_mouse_filter(gfx::MouseFilter::Pass);
}

ActionChoiceList::~ActionChoiceList() { end_lifetime(); }

void ActionChoiceList::_exit_tree() { unregister_all(); }

void ActionChoiceList::unregister_all() {
  if (hooks().unregister_target)
    for (const std::string& id : registered_) hooks().unregister_target(id);
  registered_.clear();
}

void ActionChoiceList::register_target(const std::string& id, tv::Node* node) {
  // The id is recorded even without a hook, so registered_ lists what this list claimed, not what
  // a registry accepted.
  if (hooks().register_target) hooks().register_target(id, node);
  registered_.push_back(id);
}

void ActionChoiceList::apply_view(const Value& actions) {
  unregister_all();
  for (tv::Node* child : get_children()) {
    std::unique_ptr<tv::Node> gone = remove_child(child);
    if (gone) discarded_.push_back(std::move(gone));
  }
  // Destruction waits because the running call may come from a signal of one of these buttons.
  if (!discarded_.empty()) call_deferred([this] { discarded_.clear(); });
  // The old content is already gone here, so a value that is not an array leaves the list empty.
  if (!actions.is_array()) return;
  bool farm_tab = false;
  for (size_t i = 0; i < actions.size() && i < MAX_ACTIONS; ++i) {
    const Value& card = actions[i];
    auto made = ActionChoiceButton::instantiate();
    made->emit_locked_actions = emit_locked_actions;
    const std::string id = get_string(card, "id");
    if (!id.empty()) made->set_name("Action_" + id);  // a repeated id gets a distinct name
    made->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    ActionChoiceButton* button = add_child(std::move(made));
    button->setup(card);
    button->action_selected.connect(this, [this](const Value& data) { action_selected.emit(data); });
    if (id.empty()) continue;
    register_target("action_" + id, button);
    // Cards without an id were skipped above and cannot claim this target. If cards 0 and 2 both
    // lead to the farm but card 0 has no id, card 2 gets it.
    if (!farm_tab && get_string(card, "target_route") == "farm_field") {
      farm_tab = true;
      register_target("farm_tab", button);
    }
  }
}

std::vector<ActionChoiceButton*> ActionChoiceList::buttons() const {
  std::vector<ActionChoiceButton*> out;
  for (tv::Node* child : get_children())
    if (auto* b = dynamic_cast<ActionChoiceButton*>(child)) out.push_back(b);
  return out;
}

void ActionChoiceList::_gui_input(const gfx::InputEvent& e) {
  const bool press = (e.type == gfx::InputType::MouseButton && e.button == gfx::kMouseLeft && e.pressed) ||
                     (e.type == gfx::InputType::TouchPress && e.pressed);
  const bool release = (e.type == gfx::InputType::MouseButton && e.button == gfx::kMouseLeft && !e.pressed) ||
                       (e.type == gfx::InputType::TouchPress && !e.pressed);
  // Shifts the local position into the space that global_rect uses below.
  const gfx::Vec2 at = e.position + global_position();
  if (press) {
    pointer_down_ = true;
    press_pos_ = at;
    return;
  }
  if (!release || !pointer_down_) return;
  pointer_down_ = false;
  // A move of exactly the threshold still counts as a tap.
  if ((at - press_pos_).length() > gfx::kDragThreshold) return;
  for (ActionChoiceButton* b : buttons()) {
    if (!b->is_inside_tree() || !b->is_visible_in_tree() || !b->global_rect().has_point(at)) continue;
    if (b->disabled() && !emit_locked_actions) return;
    // Copied because a handler may call setup and replace the buttons during the emit.
    const Value card = b->action_data;
    action_selected.emit(card);
    accept_event();
    return;
  }
}

}  // namespace tv::ui
