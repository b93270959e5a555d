/*
 * Shows each route's intro: on_route_entered() decides whether it starts, waits or is ignored,
 * schedule() holds it back for a short delay, begin() opens the popup, and the coach then walks
 * the steps until finish() clears everything. A route that has to wait sits in pending_route_,
 * which _process() and finish() both consume. Nodes are kept as a raw pointer beside a weak
 * lifetime handle, so the handle has to be checked before the pointer is used. Raising
 * start_token_ voids a start still in its delay.
 */
#include "ui/guide/SystemGuideManager.h"

#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Viewport.h"
#include "services/session/GameSession.h"
#include "ui/components/system_popup/SystemScanPopup.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide/IHoldsSystemIntro.h"
#include "ui/guide/SystemGuideCoach.h"

namespace tv::ui {
namespace {

// '*' any run of characters, '?' one character.
bool name_matches(std::string_view pattern, std::string_view name) {
  // On a mismatch the last '*' takes one more character and matching resumes after it, so no
  // recursion is needed. With "a*c" and "abcc": 'a' matches, the star sets mark to 1, 'b' fails
  // and mark becomes 2, the first 'c' matches but leaves a character over, mark becomes 3, and the
  // last 'c' completes the match.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over after the trailing stars means the name was too short: "a?" does not match
  // "a".
  return p == pattern.size();
}

// A null node, or one that is not a Control, counts as not shown, so callers can pass a search
// result straight in.
bool shown(const Node* node) {
  auto* c = dynamic_cast<const gfx::Control*>(node);
  return c != nullptr && c->is_inside_tree() && c->is_visible_in_tree();
}

// Depth-first, the node itself first.
template <class F>
Node* first_in(Node* node, F&& pick) {
  // A deep node in an earlier branch wins over a shallow one in a later branch.
  if (pick(node)) return node;
  for (Node* child : node->get_children())
    if (Node* found = first_in(child, pick)) return found;
  return nullptr;
}

}  // namespace

SystemGuideManager::SystemGuideManager() : Node(NODE_NAME) {}

SystemGuideManager::~SystemGuideManager() { end_lifetime(); }

void SystemGuideManager::_enter_tree() { load_intros(); }

// The intros may already be loaded from _enter_tree(), and then that call does nothing. Reading
// the seen map needs the session, which is looked up through the tree.
void SystemGuideManager::setup(Host host) {
  host_ = std::move(host);
  has_host_ = true;
  load_intros();
  load_seen();
}

void SystemGuideManager::load_intros() {
  if (intros_loaded_) return;
  // Set before the file is read, so a missing or malformed config is tried once and leaves intros_
  // an empty object. A different config_path therefore has to be set before the node enters a tree
  // or setup() runs.
  intros_loaded_ = true;
  if (!files::exists(config_path)) {
    log::error(std::string("SystemGuideManager: missing config ") + config_path);
    return;
  }
  const auto text = files::read_text(config_path);
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  if (!parsed || !parsed->is_object()) return;
  const Value* guides = tv::find(*parsed, "guides");
  if (guides != nullptr && guides->is_object()) intros_ = *guides;
}

GameSession* SystemGuideManager::session() const {
  return get_tree() != nullptr ? GameSession::find_under(get_tree()->root()) : nullptr;
}

// The host's answer comes first and the session is the fallback. The callers here use only whether
// the result is null, as a sign that a game is there to play.
GameDataCenter* SystemGuideManager::hub() const {
  if (has_host_ && host_.game_data_center)
    if (GameDataCenter* h = host_.game_data_center()) return h;
  if (GameSession* s = session()) return s->ensure_started();
  return nullptr;
}

void SystemGuideManager::load_seen() {
  GameSession* s = session();
  if (s == nullptr) return;
  const Value state = s->system_guide_state();
  const Value* seen = tv::find(state, "seen");
  if (seen != nullptr && seen->is_object()) seen_ = *seen;
}

// Writes the whole map, not just the changed route. Without a session the change stays in memory
// only.
void SystemGuideManager::save_seen() {
  if (GameSession* s = session()) s->update_system_guide_state(Value{{"seen", seen_}});
}

bool SystemGuideManager::is_seen(const std::string& route_name) const { return get_bool(seen_, route_name); }

// A handle that was never set, was reset, or whose node is gone reads as expired, so all three
// cases give nullptr.
SystemScanPopup* SystemGuideManager::popup() const { return popup_life_.expired() ? nullptr : popup_; }
SystemGuideCoach* SystemGuideManager::coach() const { return coach_life_.expired() ? nullptr : coach_; }

// The start delay does not count as busy, because neither the popup nor the coach exists yet.
bool SystemGuideManager::busy() const { return popup() != nullptr || coach() != nullptr; }

bool SystemGuideManager::first_session_guide_running() const {
  const GuideDirector* d = GuideDirector::find(this);
  return d != nullptr && d->running();
}

bool SystemGuideManager::screen_holds_intro(const gfx::Control* screen) {
  const auto* holder = dynamic_cast<const IHoldsSystemIntro*>(screen);
  return holder != nullptr && holder->holds_system_intro();
}

// Only direct children of the tree's root are looked at; a viewport nested deeper is not found.
gfx::Control* SystemGuideManager::ui_root() const {
  if (get_tree() == nullptr) return nullptr;
  for (Node* child : get_tree()->root()->get_children())
    if (auto* vp = dynamic_cast<gfx::Viewport*>(child)) return vp;
  return nullptr;
}

gfx::Control* SystemGuideManager::active_screen() const {
  return active_screen_life_.expired() ? nullptr : active_screen_;
}

// ============================================================================
// Considering a route
// ============================================================================

void SystemGuideManager::on_route_entered(const std::string& route, gfx::Control* screen) {
  const Value* intro = tv::find(intros_, route);
  if (intro == nullptr || !project_settings::get_bool(ENABLED_SETTING, true)) return;
  if (!busy()) load_seen();  // a new or loaded game brings its own seen map
  if (is_seen(route)) return;
  if (ui_root() == nullptr) return;
  if (busy() || first_session_guide_running() || screen_holds_intro(screen)) {
    // Keeps the route for later and restarts the wait, even when the same route was already
    // pending.
    pending_route_ = route;
    pending_screen_ = screen;
    pending_screen_life_ = screen != nullptr ? screen->lifetime() : std::weak_ptr<void>{};
    // The wake-up timer below runs 60000 / 1000 + 0.1 = 60.1 seconds. The extra tenth matters
    // because _process() tests for strictly more than 60000 ms.
    pending_since_ms_ = Clock::ticks_msec();
    // The loop sleeps between events: this wakes it once the wait has run out.
    if (get_tree() != nullptr) get_tree()->create_timer(double(PENDING_TIMEOUT_MS) / 1000.0 + 0.1);
    return;
  }
  // Without a game the route is dropped rather than kept pending; it is considered again at its
  // next entry.
  if (hub() == nullptr) return;
  schedule(route, screen);
}

void SystemGuideManager::schedule(const std::string& route, gfx::Control* screen) {
  if (get_tree() == nullptr) return;
  // Entering route A takes token 1 and entering B 0.2 seconds later takes token 2. When A's timer
  // fires at 0.55 seconds it finds 1 != 2 and does nothing.
  const int64_t token = ++start_token_;
  std::weak_ptr<void> screen_life = screen != nullptr ? screen->lifetime() : std::weak_ptr<void>{};
  auto timer = get_tree()->create_timer(START_DELAY_SECONDS);
  timer->timeout.connect(this, [this, token, route, screen, screen_life] {
    if (token != start_token_ || !has_host_ || !host_.current_screen_name) return;
    if (host_.current_screen_name() != route) return;  // left meanwhile: offered again next time
    // The name check above has shown that the route is still current, so a screen rebuilt during
    // the delay can stand in for the freed one.
    gfx::Control* s = !screen_life.expired() ? screen : host_.current_screen();
    if (screen_holds_intro(s)) {  // the screen's own piece began meanwhile: wait for it
      on_route_entered(route, s);
      return;
    }
    begin(route, s);
  });
}

void SystemGuideManager::replay(const std::string& route) {
  // The reset must be saved before on_route_entered() runs: when idle, that method reloads the map
  // from the session and would bring the old true back.
  seen_[route] = false;
  save_seen();
  if (has_host_ && host_.current_screen) on_route_entered(route, host_.current_screen());
}

// Voids a start still in its delay. A route held in pending_route_ is left alone.
void SystemGuideManager::cancel_pending() { ++start_token_; }

// ============================================================================
// An intro
// ============================================================================

void SystemGuideManager::begin(const std::string& route, gfx::Control* screen) {
  const Value* intro = tv::find(intros_, route);
  // Checked again because time has passed since the route was considered, and another start may
  // have marked it seen.
  if (is_seen(route) || intro == nullptr || !intro->is_object()) return;
  seen_[route] = true;  // seen before it shows: quitting mid-intro does not bring it back
  save_seen();
  active_route_ = route;
  active_screen_ = screen;
  active_screen_life_ = screen != nullptr ? screen->lifetime() : std::weak_ptr<void>{};
  const Value* steps = tv::find(*intro, "steps");
  // A missing or malformed step list becomes an empty one: the popup still shows, and dismissing
  // it ends the intro without a coach.
  active_steps_ = steps != nullptr && steps->is_array() ? *steps : Value::array();
  step_index_ = 0;
  gfx::Control* root = ui_root();
  if (root == nullptr) return;
  auto layer = std::make_unique<gfx::Control>(LAYER_NAME);
  layer->set_full_rect();
  layer->set_canvas_layer(LAYER);
  // The layer covers the full screen, so it must not take the mouse itself; its children handle
  // their own input.
  layer->set_mouse_filter(gfx::MouseFilter::Ignore);
  layer_ = root->add_child(std::move(layer));
  if (layer_ == nullptr) return;
  layer_life_ = layer_->lifetime();
  // The first-session guide can still be running here, when this intro began after its wait ran
  // out.
  if (GuideDirector* guide = GuideDirector::find(this)) guide->step_aside_for(layer_);
  // Texts and handler are set before add_child(), which takes ownership and gives back the raw
  // pointer kept in popup_.
  auto popup = std::make_unique<SystemScanPopup>();
  popup->title_text = get_string(*intro, "title", DEFAULT_TITLE);
  popup->body_text = get_string(*intro, "intro");
  popup->confirm_text = CONFIRM_TEXT;
  popup->dismissed.connect(this, [this] { on_popup_dismissed(); });
  popup_ = layer_->add_child(std::move(popup));
  popup_life_ = popup_->lifetime();
}

void SystemGuideManager::on_popup_dismissed() {
  // Forgotten first, so that finish() does not try to free a popup that has already been
  // dismissed.
  popup_ = nullptr;
  popup_life_.reset();
  if (active_steps_.empty() || layer_life_.expired()) {
    finish();
    return;
  }
  auto coach = std::make_unique<SystemGuideCoach>();
  // Both signals are connected before the first step is set up, so no answer from the player can
  // be missed.
  coach->step_completed.connect(this, [this] { next_step(); });
  coach->skipped.connect(this, [this] { finish(); });
  coach_ = layer_->add_child(std::move(coach));
  coach_life_ = coach_->lifetime();
  show_step();
}

// The two keys treat hidden nodes differently. If TabA is hidden and a later TabB is visible,
// target "Tab*" stops at TabA and gives nullptr, while target_prefix "Tab" passes over TabA and
// gives TabB. A non-empty target means the prefix is not tried.
Node* SystemGuideManager::resolve_target(const Value& step, Node* screen) {
  if (screen == nullptr) return nullptr;
  const std::string target = get_string(step, "target");
  if (!target.empty()) {
    Node* found = first_in(screen, [&](Node* n) { return name_matches(target, n->name()); });
    return shown(found) ? found : nullptr;
  }
  const std::string prefix = get_string(step, "target_prefix");
  if (prefix.empty()) return nullptr;
  return first_in(screen, [&](Node* n) { return n->name().starts_with(prefix) && shown(n); });
}

void SystemGuideManager::show_step() {
  SystemGuideCoach* c = coach();
  if (c == nullptr) return;
  if (step_index_ < 0 || size_t(step_index_) >= active_steps_.size()) {
    finish();
    return;
  }
  const Value& step = active_steps_[size_t(step_index_)];
  // The coach gets a one-based position: index 0 of 3 steps is passed as 1 and 3. The target may
  // be null, when nothing matched or the screen is gone.
  c->setup_step(step, resolve_target(step, active_screen()), step_index_ + 1, int(active_steps_.size()));
}

void SystemGuideManager::next_step() {
  ++step_index_;
  if (size_t(step_index_) >= active_steps_.size()) {
    finish();
    return;
  }
  show_step();
}

void SystemGuideManager::finish() {
  // Also voids a start scheduled while this intro was showing.
  ++start_token_;
  if (SystemGuideCoach* c = coach()) c->close();
  if (SystemScanPopup* p = popup()) p->queue_free();
  if (!layer_life_.expired() && layer_ != nullptr) layer_->queue_free();
  // queue_free() leaves nodes alive until the frame ends, so the handles are reset by hand; busy()
  // is false from here on.
  coach_ = nullptr;
  coach_life_.reset();
  popup_ = nullptr;
  popup_life_.reset();
  layer_ = nullptr;
  layer_life_.reset();
  active_route_.clear();
  active_screen_ = nullptr;
  active_screen_life_.reset();
  active_steps_ = Value::array();
  step_index_ = 0;
  // Copied out before clearing, because the deferred call may make the same route pending again.
  const std::string route = pending_route_;
  gfx::Control* screen = pending_screen_life_.expired() ? nullptr : pending_screen_;
  pending_route_.clear();
  pending_screen_ = nullptr;
  pending_screen_life_.reset();
  if (route.empty() || !has_host_ || !host_.current_screen_name) return;
  // A pending route the player has left is dropped and stays unseen.
  if (host_.current_screen_name() != route || is_seen(route)) return;
  // The intro layer goes at the end of this frame; consider the route after it.
  std::weak_ptr<void> life = screen != nullptr ? screen->lifetime() : std::weak_ptr<void>{};
  call_deferred([this, route, screen, life] {
    on_route_entered(route, !life.expired() ? screen : host_.current_screen());
  });
}

void SystemGuideManager::_process(double) {
  if (pending_route_.empty()) return;
  const bool timed_out = Clock::ticks_msec() - pending_since_ms_ > uint64_t(PENDING_TIMEOUT_MS);
  gfx::Control* screen = pending_screen_life_.expired() ? nullptr : pending_screen_;
  // The screen ends its own hold (the player closes what it shows); only the guide's wait runs
  // out, and then the guide's card steps aside while the intro shows (GuideDirector).
  if (screen_holds_intro(screen) || (first_session_guide_running() && !timed_out)) return;
  // Taken out before the checks below, so a route that fails one is dropped instead of being tried
  // again each frame.
  const std::string route = pending_route_;
  pending_route_.clear();
  pending_screen_ = nullptr;
  pending_screen_life_.reset();
  if (!has_host_ || !host_.current_screen_name || busy() || is_seen(route)) return;
  if (host_.current_screen_name() != route || hub() == nullptr) return;
  // The UI root's children are being walked now; the layer joins it at the end of the frame.
  std::weak_ptr<void> life = screen != nullptr ? screen->lifetime() : std::weak_ptr<void>{};
  // Calls begin() directly, since on_route_entered() would put the route back to waiting while the
  // guide still runs. busy() is asked again because another intro may have opened before the
  // deferred call.
  call_deferred([this, route, screen, life] {
    if (!busy()) begin(route, !life.expired() ? screen : host_.current_screen());
  });
}

}  // namespace tv::ui
