/*
 * Connects the map overlay to the game data: the overlay reports taps, and this screen turns them
 * into hub commands or route changes, then feeds the overlay a view rebuilt from the snapshot. For
 * "go", "scout" and "camp" the rebuild waits until the overlay signals that the journey has
 * finished. Until then animating_ makes the handlers ignore selections, actions, back and location
 * requests. The hub has to be set before setup() is called.
 */
#include "ui/screens/explore/WastelandMapScreen.h"

#include "engine/core/Log.h"
#include "ui/components/explore/WastelandMapCard.h"
#include "ui/components/explore/WorldMapOverlay.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/explore/WastelandMapViewModel.h"

namespace tv::ui {
namespace {
using R = ViewReads;
}  // namespace

WastelandMapScreen::WastelandMapScreen() : Control("WastelandMapScreen") {
  set_full_rect();
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  overlay_ = add_child(std::make_unique<WorldMapOverlay>());
  overlay_->set_name("WastelandMapLayout");
  overlay_->node_selected.connect(this, [this](const std::string& id) { on_node_selected(id); });
  overlay_->action_requested.connect(this, [this](const Value& a) { on_action_requested(a); });
  // Both strings are dropped, because on_journey_finished() reads the new state from the snapshot.
  overlay_->journey_finished.connect(
      this, [this](const std::string&, const std::string&) { on_journey_finished(); });
  overlay_->back_requested.connect(this, [this] { on_back_requested(); });
  overlay_->location_requested.connect(this, [this](const std::string& id) { on_location_requested(id); });
}

WastelandMapScreen::~WastelandMapScreen() { end_lifetime(); }

gfx::Control* WastelandMapScreen::get_atmosphere_target() { return overlay_->map_card(); }

void WastelandMapScreen::setup(const Value& params) {
  // Returns before reading the parameters, so a focus passed without a hub is lost, not kept for
  // later.
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  const std::string focus = R::text(params, "focus_id");
  if (!focus.empty()) {
    // Held until the next refresh(), which may only come with _enter_tree() when the page is not
    // in the tree yet.
    pending_focus_ = focus;
    hub_->dispatch(
        Value{{"type", "explore.select_node"}, {"node_id", focus}, {"feedback_mode", "page_custom"}});
  }
  if (entered_) refresh(!focus.empty());
}

void WastelandMapScreen::_enter_tree() {
  Control::_enter_tree();
  if (entered_) return;
  entered_ = true;
  // Opens the drawer under the same condition as setup() does: only when a focus was asked for.
  if (hub_ != nullptr) refresh(!pending_focus_.empty());
}

void WastelandMapScreen::refresh(bool reveal_drawer) {
  if (hub_ == nullptr) return;
  view_ = WastelandMapViewModel::build_map_view(*hub_->snapshot());
  overlay_->setup(view_);
  if (reveal_drawer) overlay_->show_destination_drawer();
  if (!pending_focus_.empty()) {
    const std::string focus = pending_focus_;
    // Cleared after copying, so the focus is applied once and later refreshes do not move the map
    // again. The deferred call holds its own copy.
    pending_focus_.clear();
    call_deferred([this, focus] { overlay_->focus_node(focus); });
  }
}

void WastelandMapScreen::on_node_selected(const std::string& node_id) {
  if (animating_ || hub_ == nullptr) return;
  // The drawer shows the chosen place: no toast over the header for a selection.
  const Value result = hub_->dispatch(
      Value{{"type", "explore.select_node"}, {"node_id", node_id}, {"feedback_mode", "page_custom"}});
  if (!R::flag(result, "success"))
    overlay_->show_feedback(R::text(result, "title", "地点不可达"), R::text(result, "body"), true);
  // Runs after a refusal too, so the drawer shows the selection the snapshot really holds.
  refresh(true);
}

// Takes the same path as a tap on the overlay, including the locked and animating checks.
void WastelandMapScreen::press_action(const std::string& action_type) {
  on_action_requested(overlay_->action_for_type(action_type));
}

void WastelandMapScreen::on_action_requested(const Value& action) {
  if (animating_ || hub_ == nullptr) return;
  // An action without a state counts as available; only "locked" stops it, with a stock reason if
  // it brings none.
  if (R::text(action, "state", "available") == "locked") {
    std::string reason = R::text(action, "disabled_reason");
    if (reason.empty()) reason = "暂时无法执行";
    overlay_->show_feedback("行动受阻", reason, true);
    return;
  }
  const Value command = R::copy_dict(action, "command");
  if (command.empty()) return;
  const std::string type = R::text(action, "action_btn_type");
  const Value& map = R::section(view_, "map_data");
  // Copied as strings while view_ still describes the map before the action; refresh() replaces
  // view_, so the reference must not be used after it. With current node "a" and no selected node,
  // both values are "a".
  const std::string old_current = R::text(map, "current_node_id");
  const std::string old_selected = R::text(map, "selected_node_id", old_current);
  const Value result = hub_->dispatch(command);
  if (!R::flag(result, "success")) {
    overlay_->show_feedback(R::text(result, "title", "行动受阻"), R::text(result, "body"), true);
    refresh(true);
    return;
  }
  // Set before the transition starts: if the overlay finished within that call, setting it
  // afterwards would leave the screen locked.
  animating_ = type == "go" || type == "scout" || type == "camp";
  overlay_->play_action_transition(type, result, old_current, old_selected);
  // Other types refresh at once, and "station" adds its message after that refresh.
  if (!animating_) {
    refresh(true);
    if (type == "station")
      overlay_->show_feedback(R::text(result, "title", "驻守已安排"),
                              R::text(result, "body", "详情面板已更新驻守状态。"));
  }
}

void WastelandMapScreen::on_journey_finished() {
  // Lifts the lock that on_action_requested() set for the journey.
  animating_ = false;
  refresh(true);
}

void WastelandMapScreen::on_back_requested() {
  if (animating_) return;
  if (AppRouter* router = AppRouter::find(this))
    router->navigate_to("world_hub", Value{{"layer", "world"}}, true);
}

// The return parameters travel through the location page, which adds its own focus_id; on the way
// back setup() selects that node again.
void WastelandMapScreen::on_location_requested(const std::string& node_id) {
  if (animating_) return;
  // The way back lands on this map, not on the world layer that folds it in.
  if (AppRouter* router = AppRouter::find(this))
    router->navigate_to("explore_location",
                        Value{{"location_id", node_id},
                              {"return_route", ROUTE},
                              {"return_params", {{"_world_hub_passthrough", true}}}},
                        true);
}

}  // namespace tv::ui
