/*
 * Walks an index through a list of steps read from JSON, showing a card for the current step and
 * moving on once that step's wait is met. Router and hub signals, the overlay's buttons and taps
 * on the target lead to advance_step, which saves the new index before it draws the next card. The
 * steps have to be loaded before a guide can start, so both ways of starting load them first. The
 * overlay, target, router and intro layer are held as raw pointers beside a weak lifetime that is
 * tested before use. A per-frame pass looks the target up again and re-aims or rebuilds the card
 * as pages come and go.
 */
#include "ui/guide/GuideDirector.h"

#include <memory>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Viewport.h"
#include "services/session/GameSession.h"
#include "ui/components/common/IAppRouter.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide/GuideOverlay.h"
#include "ui/guide_targets/GuideTargetRegistry.h"

namespace tv::ui {
namespace {

// "origin" too: the market's investigation is refused unless it comes from its
// page, so without it that step could never be shown.
constexpr const char* COMMAND_KEYS[] = {"action_id", "tool_id", "crop_id", "plot_id", "item_id", "origin"};
// A story_node wait is tested only after one of these commands; other commands leave it open even
// if the node matches.
constexpr const char* STORY_COMMANDS[] = {"story.advance", "mainline.consume_story", "story.mark_script_read",
                                          "story.skip_script"};

// Ids are compared as text: 3 and "3" name the same plot.
std::string text_of(const Value* v) {
  // Absent and null both read as "", so a wait value of "" or null matches a command that lacks
  // the key.
  if (v == nullptr || v->is_null()) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  if (v->is_number_integer()) return std::to_string(v->get<int64_t>());
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // A whole float loses its fraction, so 3.0 gives "3" and equals the integer 3, while 3.5 falls
    // through to dump().
    if (d == double(int64_t(d))) return std::to_string(int64_t(d));
  }
  return v->dump();
}

// Returns a reference into `step` or to the static empty string, so the step must outlive the
// result. A missing wait, or a type that is not a string, gives "", which equals none of the wait
// names tested below.
const std::string& wait_type(const Value& step) {
  static const std::string none;
  const Value* wait = tv::find(step, "wait");
  if (wait == nullptr || !wait->is_object()) return none;
  const Value* type = tv::find(*wait, "type");
  return type != nullptr && type->is_string() ? type->get_ref<const std::string&>() : none;
}

// Accepts three shapes: "a", ["a", "b"] and {"a": true}. In the object form the value counts, so
// {"a": false} does not name the flag.
bool names_flag(const Value* set_flag, const std::string& flag) {
  if (set_flag == nullptr) return false;
  if (set_flag->is_string()) return set_flag->get<std::string>() == flag;
  if (set_flag->is_array()) {
    for (const Value& f : *set_flag)
      if (f.is_string() && f.get<std::string>() == flag) return true;
  }
  if (set_flag->is_object()) return get_bool(*set_flag, flag);
  return false;
}

}  // namespace

GuideDirector::GuideDirector()
    : Node(NODE_NAME),
      hub_token_(std::make_unique<Token>()),
      click_token_(std::make_unique<Token>()),
      router_token_(std::make_unique<Token>()),
      registry_(std::make_unique<GuideTargetRegistry>()) {}

GuideDirector::~GuideDirector() {
  end_lifetime();
  // The overlay is a child of the viewport, not of this node, so it would outlive the director
  // unless it is queued for freeing here.
  if (GuideOverlay* o = overlay()) o->queue_free();
}

GuideDirector* GuideDirector::find(const Node* from) {
  if (from == nullptr || from->get_tree() == nullptr) return nullptr;
  // A node of that name but of another type also gives nullptr, through the cast.
  return dynamic_cast<GuideDirector*>(from->get_tree()->root()->get_node(NODE_NAME));
}

// ============================================================================
// Connecting
// ============================================================================

GameSession* GuideDirector::session() const {
  return get_tree() != nullptr ? GameSession::find_under(get_tree()->root()) : nullptr;
}

void GuideDirector::_enter_tree() { connect(); }

// May be called repeatedly: it runs on entering the tree and again from start_guide, and binds
// only what is missing or has expired.
void GuideDirector::connect() {
  GameSession* s = session();
  if (s != nullptr) {
    // The lifetime is tested as well as the address, because a new session could be allocated
    // where the old one stood.
    if (session_bound_ != s || session_life_.expired()) {
      session_bound_ = s;
      session_life_ = s->lifetime();
      // The hub came from the previous session; clearing it makes the test below bind the new
      // session's hub.
      hub_ = nullptr;
      s->center_changed.connect(this, [this](GameDataCenter* hub) { on_center_changed(hub); });
    }
    // This binds without reading progress; start_guide reads it for itself.
    if (hub_ == nullptr) bind_hub(s->ensure_started());
  }
  if (router_life_.expired()) bind_router(IAppRouter::find(this));
}

void GuideDirector::bind_router(IAppRouter* router) {
  // The same live router is left alone, so its signal is not connected a second time and one route
  // change is handled once.
  if (router == nullptr || (router == router_ && !router_life_.expired())) return;
  auto* node = dynamic_cast<Node*>(router);
  Signal<const std::string&>* changed = router->route_changed_signal();
  // The router interface has no lifetime of its own here; it is taken from the node behind it, so
  // a router that is no Node cannot be bound.
  if (node == nullptr || changed == nullptr) return;
  router_token_ = std::make_unique<Token>();
  router_ = router;
  router_life_ = node->lifetime();
  changed->connect(router_token_.get(), [this](const std::string& r) { on_route_changed(r); });
}

void GuideDirector::bind_hub(GameDataCenter* hub) {
  if (hub == hub_) return;
  // Replacing the token drops the old connection without touching the old hub, which may already
  // be destroyed.
  hub_token_ = std::make_unique<Token>();
  hub_ = hub;
  if (hub_ != nullptr)
    hub_->command_dispatched.connect(hub_token_.get(),
                                     [this](const Value& c, const Value& r) { on_command_dispatched(c, r); });
}

void GuideDirector::on_center_changed(GameDataCenter* hub) {
  // A hub that is already bound is ignored, so a repeated signal does not close the card or
  // restart the guide.
  if (hub == nullptr || hub == hub_) return;
  // The old game's card and index must not reach the new one.
  close_overlay();
  hidden_for_story_ = false;
  started_ = false;
  bind_hub(hub);
  const Value saved = saved_progress();
  completed_ = get_bool(saved, "completed");
  skipped_ = get_bool(saved, "skipped");
  current_step_index_ = int(get_int(saved, "current_step", 0));
  // Starts at once only if the player already stands on the gameplay root; otherwise
  // on_route_changed starts the guide on arrival there.
  if (router_ != nullptr && !router_life_.expired() &&
      router_->current_screen_name() == IAppRouter::GAMEPLAY_ROOT_ROUTE &&
      project_settings::get_bool(AUTO_START_SETTING, false))
    start_guide(false);
}

// ============================================================================
// Steps and progress
// ============================================================================

void GuideDirector::load_steps() {
  if (steps_loaded_) return;
  // Set before the file is read, so a missing or malformed file is tried once and leaves steps_
  // empty. Changing guide_path after this point has no effect.
  steps_loaded_ = true;
  if (!files::exists(guide_path)) {
    log::error(std::string("GuideDirector: missing guide data ") + guide_path);
    return;
  }
  const auto text = files::read_text(guide_path);
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  if (!parsed || !parsed->is_object()) return;
  guide_id_ = get_string(*parsed, "id", guide_id_);
  const Value* steps = tv::find(*parsed, "steps");
  if (steps != nullptr && steps->is_array()) steps_ = *steps;
}

Value GuideDirector::saved_progress() const {
  GameSession* s = session();
  Value saved = s != nullptr ? s->guide_state() : Value::object();
  // A state without a guide_id counts as this guide's own, since the lookup falls back to
  // guide_id_. Progress of another guide reads as {}, which means step 0, not completed and not
  // skipped.
  if (!saved.is_object() || get_string(saved, "guide_id", guide_id_) != guide_id_) return Value::object();
  return saved;
}

void GuideDirector::write_progress(bool rewatch) {
  GameSession* s = session();
  if (s == nullptr) return;
  s->update_guide_state(Value{{"guide_id", guide_id_},
                              {"current_step", current_step_index_},
                              {"completed", completed_},
                              {"skipped", skipped_},
                              {"rewatch", rewatch}});
}

// Out of range gives a shared empty object, so callers can ask for target_id or wait without
// checking the index. That happens after the last step, when the index equals the number of steps.
const Value& GuideDirector::current() const {
  static const Value none = Value::object();
  if (current_step_index_ < 0 || size_t(current_step_index_) >= steps_.size()) return none;
  return steps_[size_t(current_step_index_)];
}

// ============================================================================
// Starting, advancing, ending
// ============================================================================

void GuideDirector::start_guide(bool force) {
  // Must come before saved_progress(), because the file may replace guide_id_, against which the
  // saved state is compared.
  load_steps();
  connect();
  // Nothing to teach, or nowhere to keep the progress: the guide never runs, so intros go ahead.
  if (steps_.empty() || session() == nullptr)
    return;  // nothing to teach: the guide never runs, intros go ahead
  const Value saved = saved_progress();
  completed_ = get_bool(saved, "completed");
  skipped_ = get_bool(saved, "skipped");
  // A saved rewatch mark lets the guide run again as force does, but without clearing the two
  // flags.
  if ((completed_ || skipped_) && !force && !get_bool(saved, "rewatch")) return;
  // Force clears the flags but keeps the saved step. With 5 steps and a finished guide saved at 5,
  // the clamp below shows index 4, the last step.
  if (force) completed_ = skipped_ = false;
  int step = int(get_int(saved, "current_step", 0));
  // A save that carries no progress of its own (one written before the guide, or by the
  // runner) starts where the game itself stands, not at the first morning's words.
  if (!force && step == 0 && !get_bool(saved, "rewatch")) step = reached_step();
  // Reached when the state already shows the last step done: with 5 steps and index 4 met,
  // reached_step() gives 5 and the guide completes without showing a card. The untouched test
  // keeps this to a step worked out from the game, not one that was saved.
  if (size_t(step) >= steps_.size() && !force && step > 0 && saved_progress_untouched(saved)) {
    current_step_index_ = int(steps_.size());
    complete_guide();
    return;
  }
  started_ = true;
  const int last = int(steps_.size()) - 1;
  current_step_index_ = std::clamp(step, 0, last);
  // Saving here turns a step worked out from the state into the save's own progress, so a later
  // start resumes from it if it is above 0. It also clears a rewatch mark.
  write_progress(false);
  show_current_step();
}

bool GuideDirector::saved_progress_untouched(const Value& saved) {
  return get_int(saved, "current_step", 0) == 0 && !get_bool(saved, "completed") &&
         !get_bool(saved, "skipped") && !get_bool(saved, "rewatch");
}

bool GuideDirector::met_by_state(const Value& step) const {
  GameDataCenter* const live = hub();
  if (live == nullptr) return false;
  const std::string& type = wait_type(step);
  const Value& wait = dict_ref(step, "wait");
  if (type == "flag_set") {
    const std::string flag = get_string(wait, "flag");
    return !flag.empty() && get_bool(dict_ref(live->state(), "story_flags"), flag);
  }
  // Without min_day the wait asks for day 1. Later days count too, so jumping past the day still
  // meets it.
  if (type == "day_reached") return get_int(*live->snapshot(), "day", 0) >= get_int(wait, "min_day", 1);
  if (type == "story_node") {
    const std::string node = get_string(wait, "node_id");
    for (const Value& read : array_ref(live->state(), "read_story_node_ids"))
      if (!node.empty() && text_of(&read) == node) return true;
  }
  return false;
}

int GuideDirector::reached_step() const {
  // One past the last step that the state shows done; the steps before it the player went past.
  int reached = 0;
  // The loop does not stop at an unmet step, since a command or tap cannot be seen in the state.
  // If only steps 1 and 3 are met, the result is 4 and step 2 counts as passed.
  for (size_t i = 0; i < steps_.size(); ++i)
    if (met_by_state(steps_[i])) reached = int(i) + 1;
  return reached;
}

void GuideDirector::rewatch_guide() {
  load_steps();
  if (steps_.empty() || session() == nullptr) return;
  started_ = true;
  completed_ = skipped_ = false;
  current_step_index_ = 0;
  // The mark matters while the index is still 0: a restart then begins at step 0 instead of
  // jumping to reached_step(). The next advance writes it back to false.
  write_progress(true);
  show_current_step();
}

void GuideDirector::advance_step() {
  if (steps_.empty()) {
    complete_guide();
    return;
  }
  // The index may end equal to the number of steps, and complete_guide saves it that way.
  ++current_step_index_;
  if (size_t(current_step_index_) >= steps_.size()) {
    complete_guide();
    return;
  }
  write_progress(false);
  show_current_step();
}

void GuideDirector::skip_guide() {
  // The flags change before the write because write_progress saves the members as they stand. The
  // index keeps the step at which the player skipped.
  skipped_ = completed_ = true;
  started_ = false;
  write_progress(false);
  close_overlay();
}

void GuideDirector::complete_guide() {
  completed_ = true;
  started_ = false;
  write_progress(false);
  close_overlay();
}

// ============================================================================
// Showing a step
// ============================================================================

GameDataCenter* GuideDirector::hub() const { return session_life_.expired() ? nullptr : hub_; }

// Tells whether the card may be shown yet. When it says no, show_current_step closes the card and
// _process asks again on later frames. Waits other than command and story_node are ready at once.
bool GuideDirector::step_ready(const Value& step) const {
  GameDataCenter* const live = hub();
  const std::string& type = wait_type(step);
  const Value& wait = dict_ref(step, "wait");
  if (type == "command") {
    const std::string command_type = get_string(wait, "command_type");
    if (command_type.empty() || live == nullptr) return true;
    Value command{{"type", command_type}};
    for (const char* key : COMMAND_KEYS)
      if (const Value* v = tv::find(wait, key)) command[key] = *v;
    // Previews the awaited command with the identifying keys the wait carries, and holds the card
    // back while that preview is blocked.
    return !get_bool(live->preview(command), "blocked");
  }
  if (type == "story_node") {
    const std::string node = get_string(wait, "node_id");
    if (node.empty() || live == nullptr) return true;
    // `pending` below refers into the snapshot, so `snap` has to stay in scope while it is read.
    const auto snap = live->snapshot();
    const Value& pending = array_ref(dict_ref(*snap, "mainline"), "pending_story_ids");
    // The first pending story decides alone; the current node is looked at only when nothing is
    // pending.
    if (!pending.empty()) return text_of(&pending[0]) == node;
    return get_string(*snap, "current_node_id") == node;
  }
  return true;
}

Node* GuideDirector::get_current_target() const { return target_life_.expired() ? nullptr : target_; }

Node* GuideDirector::way_back() const {
  auto* back = dynamic_cast<gfx::Control*>(registry_->get_registered_target(guide_ids::PAGE_BACK));
  // A back button that is registered but hidden, as on a page kept in the tree, counts as none.
  return back != nullptr && back->is_visible_in_tree() ? back : nullptr;
}

Value GuideDirector::with_way_back_hint() const {
  Value step = shown_step_;
  step["target_hint"] = WAY_BACK_HINT;
  return step;
}

GuideOverlay* GuideDirector::overlay() const { return overlay_life_.expired() ? nullptr : overlay_; }

gfx::Control* GuideDirector::ui_root() const {
  if (get_tree() == nullptr) return nullptr;
  for (Node* child : get_tree()->root()->get_children())
    if (auto* vp = dynamic_cast<gfx::Viewport*>(child)) return vp;
  return nullptr;
}

bool GuideDirector::has_display() const { return ui_root() != nullptr; }

void GuideDirector::show_current_step() {
  if (steps_.empty()) return;
  if (current_step_index_ < 0 || size_t(current_step_index_) >= steps_.size()) current_step_index_ = 0;
  const Value& step = current();
  const std::string target_id = get_string(step, "target_id");
  Node* target = target_id.empty() ? nullptr : registry_->get_registered_target(target_id);
  // Stored even when null, so that _process notices when a target registers later.
  target_ = target;
  target_life_ = target != nullptr ? target->lifetime() : std::weak_ptr<void>{};
  bind_target_click();
  if (!step_ready(step)) {
    close_overlay();
    return;
  }
  // A copy, so the erasures below leave steps_ intact. Completion is judged from current(), which
  // still has the full wait.
  shown_step_ = step;
  Node* pointed = target;
  if (!target_id.empty() && target == nullptr) {
    // The target is not on screen yet: the card without its pointing parts.
    shown_step_.erase("target_id");
    shown_step_.erase("target_hint");
    // An absent target cannot be tapped, so the card is given no wait at all. Once the target
    // appears, _process shows the step again, with its wait and its click bound.
    if (wait_type(step) == "target_click") {
      shown_step_.erase("wait");
    } else if ((pointed = way_back()) != nullptr) {
      // A fully dimmed page would leave only the skip button: the way home instead.
      shown_step_["target_hint"] = WAY_BACK_HINT;
    }
  }
  pointing_back_ = pointed != nullptr && pointed != target;
  // The target and shown step are already updated by now, so without a display only the drawing is
  // left out.
  if (!has_display()) return;
  GuideOverlay* o = overlay();
  if (o == nullptr) {
    auto made = std::make_unique<GuideOverlay>();
    made->set_name(GuideOverlay::NODE_NAME);
    made->next_requested.connect(this, [this] { advance_step(); });
    made->skip_requested.connect(this, [this] { skip_guide(); });
    // Ownership moves to the viewport here; the director keeps just a raw pointer and a lifetime.
    o = ui_root()->add_child(std::move(made));
    overlay_ = o;
    overlay_life_ = o != nullptr ? o->lifetime() : std::weak_ptr<void>{};
    if (o == nullptr) return;
  }
  keep_overlay_on_top();
  o->setup_step(shown_step_, pointed);
  // The card is fully set up even while it has to stay hidden, so _process can later simply show
  // it.
  if (!hidden_for_story_ && !intro_on_screen()) o->show();
}

void GuideDirector::step_aside_for(const gfx::Control* intro_layer) {
  intro_layer_ = intro_layer;
  intro_layer_life_ = intro_layer != nullptr ? intro_layer->lifetime() : std::weak_ptr<void>{};
}

bool GuideDirector::intro_on_screen() const {
  // A layer queued for deletion counts as gone already, so the card need not wait for the actual
  // freeing.
  return !intro_layer_life_.expired() && intro_layer_ != nullptr && !intro_layer_->is_queued_for_deletion();
}

void GuideDirector::keep_overlay_on_top() {
  GuideOverlay* o = overlay();
  gfx::Control* root = ui_root();
  if (o == nullptr || root == nullptr) return;
  if (o->get_parent() != root) return;
  // Moves the overlay only when it is not the last child already, since this runs on every frame
  // with a visible guide.
  if (root->get_child(root->get_child_count() - 1) != o) root->move_child(o, -1);
  o->set_z_index(OVERLAY_Z);
}

void GuideDirector::close_overlay() {
  unbind_target_click();
  if (GuideOverlay* o = overlay()) {
    o->hide();
    o->queue_free();
  }
  // queue_free() leaves the node alive for a while, so its lifetime alone would still pass.
  // Dropping the pointer and lifetime now makes overlay() return nullptr at once, and the next
  // step builds a new card.
  overlay_ = nullptr;
  overlay_life_.reset();
}

// ============================================================================
// Target clicks
// ============================================================================

void GuideDirector::unbind_target_click() { click_token_ = std::make_unique<Token>(); }

GuideDirector::TapHook& GuideDirector::tap_hook() {
  // Created on first use and shared by the whole class, so the hook can be installed before a
  // director exists.
  static TapHook hook;
  return hook;
}

void GuideDirector::set_tap_hook(TapHook hook) { tap_hook() = std::move(hook); }

void GuideDirector::bind_target_click() {
  // The old binding goes first, so showing the same step again does not stack handlers on one
  // target.
  unbind_target_click();
  Node* target = get_current_target();
  if (target == nullptr || wait_type(current()) != "target_click") return;
  // The index ties a press to its step. Two quick presses on step 2 queue two calls: the first
  // moves to step 3, and the second finds 2 != 3 and does nothing.
  const int index = current_step_index_;
  auto on_press = [this, index] {
    if (completed_ || skipped_ || index != current_step_index_) return;
    // The target's own reaction runs first.
    call_deferred([this, index] {
      if (completed_ || skipped_ || index != current_step_index_) return;
      if (wait_type(current()) == "target_click") advance_step();
    });
  };
  if (auto* button = dynamic_cast<gfx::Button*>(target)) {
    button->pressed.connect(click_token_.get(), on_press);
  } else if (tap_hook()) {
    // A widget with a tap signal of its own (a farm plot), known to the app shell.
    tap_hook()(target, click_token_.get(), on_press);
  }
}

// ============================================================================
// What completes a step
// ============================================================================

void GuideDirector::on_command_dispatched(const Value& command, const Value& result) {
  if (completed_ || skipped_ || !started_ || steps_.empty()) return;
  const Value& step = current();
  // A blocked command changed nothing the guide asked for, so it completes no step.
  if (!step.contains("wait") || get_bool(result, "blocked")) return;
  GameDataCenter* const live = hub();
  const std::string& type = wait_type(step);
  const Value& wait = dict_ref(step, "wait");
  bool done = false;
  if (type == "command") {
    done = get_string(command, "type") == get_string(wait, "command_type");
    for (const char* key : COMMAND_KEYS) {
      // Stops at the first mismatch; otherwise a later matching key would overwrite `done` with
      // true. Keys the wait does not name are not compared, so a wait with just plot_id 3 accepts
      // whatever crop_id is sent.
      if (!done) break;
      if (const Value* want = tv::find(wait, key)) done = text_of(want) == text_of(tv::find(command, key));
    }
  } else if (type == "flag_set") {
    const std::string flag = get_string(wait, "flag");
    // The delivered result carries no effects; the state shows what the command set.
    done = !flag.empty() && (names_flag(tv::find(dict_ref(result, "effects"), "set_flag"), flag) ||
                             (live != nullptr && get_bool(dict_ref(live->state(), "story_flags"), flag)));
  } else if (type == "story_node") {
    const std::string t = get_string(command, "type");
    bool story = false;
    for (const char* s : STORY_COMMANDS) story = story || t == s;
    // Being at the node is not enough: the result must report an advance that ended on it.
    done = story && get_bool(result, "advanced") &&
           get_string(result, "current_node_id") == get_string(wait, "node_id");
  } else if (type == "day_reached") {
    if (live != nullptr) {
      const auto snap = live->snapshot();
      done = get_int(*snap, "day", 0) >= get_int(wait, "min_day", 1);
    }
  }
  // One command completes at most one step, even if it would also satisfy the next.
  if (done) advance_step();
}

void GuideDirector::on_route_changed(const std::string& route_name) {
  // The reader leads the player on by itself, and a card over it would cover
  // its "继续": whatever the step waits for, the card waits for the way back.
  if (route_name == "story_cinematic" && running()) {
    // The flag is needed besides hide(), because _process shows a hidden card again unless it is
    // set.
    hidden_for_story_ = true;
    if (GuideOverlay* o = overlay()) o->hide();
    return;
  }
  if (hidden_for_story_) {
    hidden_for_story_ = false;
    if (GuideOverlay* o = overlay()) o->show();
    // There is no return after this block, so the same route change can still complete a route
    // wait below. The deferred call then draws whichever step is current by that time.
    call_deferred([this] {
      if (running()) show_current_step();
    });
  }
  // started_ is false after completing or skipping too, so start_guide is called on later arrivals
  // as well and returns early on the saved flags.
  if (route_name == IAppRouter::GAMEPLAY_ROOT_ROUTE && !started_ &&
      project_settings::get_bool(AUTO_START_SETTING, false)) {
    start_guide(false);
    return;
  }
  if (completed_ || skipped_ || steps_.empty() || !started_) return;
  if (wait_type(current()) == "route" && get_string(dict_ref(current(), "wait"), "route") == route_name)
    advance_step();
}

// ============================================================================
// Per frame
// ============================================================================

void GuideDirector::_process(double) {
  if (!running() || steps_.empty() || current_step_index_ < 0 || size_t(current_step_index_) >= steps_.size())
    return;
  GuideOverlay* o = overlay();
  // An intro begun past its wait has the screen to itself: the card steps
  // aside until it ends, so the two never stand one on the other.
  if (intro_on_screen()) {
    // Returning here also pauses the target tracking below until the intro is gone.
    if (o != nullptr && o->is_visible()) o->hide();
    return;
  }
  if (o != nullptr) {
    keep_overlay_on_top();
    if (!o->is_visible() && !hidden_for_story_) o->show();
  }
  // A result card opened over the screen is put away first: the cut-out moves
  // to its button while it shows, or the scrim would leave the player stuck.
  gfx::Control* card = nullptr;
  // The first visible one wins, so the result card comes before the confirm card if both are open.
  for (const char* id : {RESULT_CARD_TARGET, CONFIRM_CARD_TARGET}) {
    auto* c = dynamic_cast<gfx::Control*>(registry_->get_registered_target(id));
    if (c != nullptr && c->is_visible_in_tree()) {
      card = c;
      break;
    }
  }
  if (o != nullptr && card != nullptr) {
    if (o->target() != card) o->set_target(card);
    o->set_frame_only(true);
    result_card_shown_ = true;
    return;
  }
  // Runs once, on the first frame after the card is gone, and gives the cut-out back to the step's
  // own target.
  if (result_card_shown_) {
    result_card_shown_ = false;
    if (o != nullptr) {
      o->set_frame_only(false);
      o->set_target(get_current_target());
    }
  }
  const std::string target_id = get_string(current(), "target_id");
  if (target_id.empty()) {
    // No overlay here usually means the step was not ready when it was last shown, so readiness is
    // polled. The deferred call checks again, as the guide may have ended or a card been made in
    // between.
    if (o == nullptr && has_display() && step_ready(current()))
      call_deferred([this] {
        if (running() && overlay() == nullptr) show_current_step();
      });
    return;
  }
  Node* found = registry_->get_registered_target(target_id);
  Node* held = get_current_target();
  // A target kept by a page the player left (in the tree, hidden) counts as away too.
  const auto* shown = dynamic_cast<gfx::Control*>(found);
  const bool away = found == nullptr || (shown != nullptr && !shown->is_visible_in_tree());
  if (away && o != nullptr && wait_type(current()) != "target_click" && way_back() != nullptr) {
    // Still away from the target's page: keep pointing at the way back, as it comes and goes.
    Node* back = way_back();
    // Sets the card up again only when the back button is a different node, as after a page
    // change, and not on every frame.
    if (o->target() != back) o->setup_step(with_way_back_hint(), back);
    pointing_back_ = true;
    return;
  }
  if (!away && pointing_back_ && o != nullptr) {
    // Home again: the card points at its own target once more.
    pointing_back_ = false;
    target_ = found;
    target_life_ = found->lifetime();
    call_deferred([this] {
      if (running()) show_current_step();
    });
    return;
  }
  // The target has just registered, or was freed and registered anew; the whole step is shown
  // again to restore the parts that were dropped without it.
  if (held == nullptr && found != nullptr) {
    target_ = found;
    target_life_ = found->lifetime();
    call_deferred([this] {
      if (running()) show_current_step();
    });
    return;
  }
  // Also true when both are null, that is, while the target is still awaited.
  if (found == held) {
    if (o == nullptr && has_display() && step_ready(current()))
      call_deferred([this] {
        if (running() && overlay() == nullptr) show_current_step();
      });
    return;
  }
  // What remains is a target replaced by another node, or one unregistered while its node still
  // lives. It is stored first because bind_target_click reads it.
  target_ = found;
  target_life_ = found != nullptr ? found->lifetime() : std::weak_ptr<void>{};
  if (o == nullptr) {
    if (found != nullptr)
      call_deferred([this] {
        if (running()) show_current_step();
      });
    return;
  }
  // The card keeps its content and only its aim changes, but the click has to be bound to the new
  // node.
  o->set_target(found);
  bind_target_click();
}

}  // namespace tv::ui
