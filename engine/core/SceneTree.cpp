/*
 * Drives a tree of nodes frame by frame and holds the work that waits for a later point: timers,
 * frame waits, extra phases, deferred calls and frees. Callbacks run from here may change those
 * lists, so the loops walk copies or swapped-out batches and check an entry again before using it.
 * Entries that point at nodes carry a weak lifetime for that check. needs_frames and
 * seconds_to_next_timer read the same lists to tell a frame loop whether it may idle.
 */
#include "engine/core/SceneTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Timer.h"
#include "engine/core/WorkerPool.h"

namespace tv {

namespace {

// A timer fires when what is left is within this of zero, so stepped frames
// whose deltas add up to the wait (give or take rounding) fire on time.
constexpr double FIRE_EPSILON = 1e-9;

std::vector<SceneTree*>& live_trees() {
  static std::vector<SceneTree*> trees;
  return trees;
}

// A NaN must not get through: it would make `time_left_ > FIRE_EPSILON` false and fire every
// running handle at once.
double clean_delta(double delta) { return std::isfinite(delta) && delta > 0.0 ? delta : 0.0; }

void collect_group(Node* node, std::string_view group, std::vector<Node*>& out) {
  if (node->is_in_group(group)) out.push_back(node);
  for (Node* child : node->get_children()) collect_group(child, group, out);
}

}  // namespace

void SceneTree::TreeTimer::set_time_left(double seconds) {
  time_left_ = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
}

SceneTree::SceneTree() {
  // The queue and the tree are made current before the root enters, so code run by the enter and
  // ready steps can already find them.
  deferred_.make_current();
  live_trees().push_back(this);
  root_ = std::make_unique<Node>("root");
  root_->propagate_enter_tree(this);
  root_->propagate_ready();
}

SceneTree::~SceneTree() {
  if (root_ && root_->is_inside_tree()) root_->propagate_exit_tree();
  // Exit hooks have run by now with the pool and the lists still in place. The pool goes before
  // the nodes, so its work has ended when they are destroyed. The tree leaves the live list last,
  // so current() can still return it meanwhile.
  pool_.reset();
  frees_.clear();
  timers_.clear();
  root_.reset();
  auto& trees = live_trees();
  trees.erase(std::remove(trees.begin(), trees.end(), this), trees.end());
}

SceneTree* SceneTree::current() {
  auto& trees = live_trees();
  // With two trees alive the later one is current; destroying it brings the earlier one back.
  return trees.empty() ? nullptr : trees.back();
}

void SceneTree::process_frame(double delta) {
  delta = clean_delta(delta);
  poll_workers();
  process_timers(delta);
  frame_tick.emit(delta);
  run_frame_waits();
  process_nodes(delta);
  // A phase may add or remove phases: walk a copy, skipping removed ones.
  auto phases = phases_;
  // The copy also keeps a phase's function alive while it runs, even if it removes itself. A phase
  // added now first runs next frame.
  for (auto& [id, phase] : phases) {
    auto still =
        std::find_if(phases_.begin(), phases_.end(), [id = id](const auto& p) { return p.first == id; });
    if (still != phases_.end()) phase(delta);
  }
  flush_deferred();
  flush_frees();
  ++frames_;
}

void SceneTree::call_after_frames(int frames, std::function<void()> call, const Trackable* owner) {
  if (!call) return;
  // Ownership is stored as its own flag because an empty weak_ptr also counts as expired: without
  // it, waits with no owner would be dropped.
  frame_waits_.push_back({frames < 1 ? 1 : frames, std::move(call), owner != nullptr,
                          owner ? owner->lifetime() : std::weak_ptr<void>{}});
}

void SceneTree::run_frame_waits() {
  // Waits asked for by a wait that runs now start counting next frame.
  std::vector<FrameWait> waits;
  waits.swap(frame_waits_);
  std::vector<FrameWait> due;
  for (FrameWait& w : waits) {
    if (w.owned && w.owner.expired()) continue;
    // A wait of 2 drops to 1 here and goes back on the list; in the next frame it reaches 0 and
    // runs.
    if (--w.frames_left <= 0)
      due.push_back(std::move(w));
    else
      frame_waits_.push_back(std::move(w));
  }
  // The owner is checked again because an earlier due call may have destroyed it.
  for (FrameWait& w : due)
    if (!w.owned || !w.owner.expired()) w.call();
}

int SceneTree::add_frame_phase(std::function<void(double)> phase) {
  if (!phase) return 0;
  phases_.emplace_back(next_phase_id_, std::move(phase));
  return next_phase_id_++;
}

void SceneTree::remove_frame_phase(int id) {
  phases_.erase(std::remove_if(phases_.begin(), phases_.end(), [id](const auto& p) { return p.first == id; }),
                phases_.end());
}

size_t SceneTree::poll_workers() { return pool_ ? pool_->poll() : 0; }

void SceneTree::process_timers(double delta) {
  delta = clean_delta(delta);
  // Snapshots: a timeout may start, stop, add or free timers.
  std::vector<TimerEntry> nodes = timers_;
  for (const TimerEntry& e : nodes) {
    if (e.alive.expired()) continue;
    // A timer that left the tree during this pass is still in the copy, hence the tree check.
    if (e.timer->get_tree() != this || !e.timer->can_process()) continue;
    e.timer->tick(delta);
  }
  // Copied after the Timer nodes have ticked, so a handle created during those ticks already
  // counts this delta; one created by a handle's timeout starts with the next pass.
  std::vector<std::shared_ptr<TreeTimer>> handles = tree_timers_;
  for (const auto& t : handles) {
    if (paused_ && !t->process_always_) continue;
    t->time_left_ -= delta;
    // Taking 0.1 away ten times from 1.0 leaves about 1.4e-16; the tolerance fires that timer now
    // instead of a frame later.
    if (t->time_left_ > FIRE_EPSILON) continue;
    t->time_left_ = 0.0;
    t->fired_ = true;
    // Taken off the list before emitting, so setting a new time inside its own timeout does not
    // restart it. The copy keeps the handle alive meanwhile.
    tree_timers_.erase(std::remove(tree_timers_.begin(), tree_timers_.end(), t), tree_timers_.end());
    t->timeout.emit();
  }
}

void SceneTree::process_nodes(double delta) {
  root_->propagate_process(clean_delta(delta), paused_, Node::ProcessMode::Pausable);
}

size_t SceneTree::flush_deferred() { return deferred_.flush(); }

size_t SceneTree::flush_frees() {
  size_t freed = 0;
  std::vector<FreeEntry> later;
  // Exit hooks of freed nodes may queue more frees: they go in this flush too.
  while (!frees_.empty()) {
    std::vector<FreeEntry> batch;
    batch.swap(frees_);
    for (const FreeEntry& e : batch) {
      if (e.alive.expired()) continue;  // freed with an ancestor already
      Node* node = e.node;
      Node* parent = node->get_parent();
      if (!parent) {
        log::warning("[SceneTree] '" + node->name() +
                     "' was queued for freeing but has been detached since; its owner keeps it");
        node->queued_free_ = false;
        continue;
      }
      if (parent->child_walks_ > 0) {
        // Set aside rather than put back in frees_, which would keep this loop from ending. While
        // such an entry waits, needs_frames stays true.
        later.push_back(e);  // flushed from inside a walk: try again next time
        continue;
      }
      if (parent->remove_child(node)) ++freed;  // the returned owner frees it here
    }
  }
  frees_ = std::move(later);
  return freed;
}

void SceneTree::call_deferred(std::function<void()> call) { deferred_.post(std::move(call)); }

bool SceneTree::needs_frames() const {
  if (deferred_.pending() > 0 || !frees_.empty() || !frame_waits_.empty()) return true;
  if (pool_ && pool_->pending_count() > 0) return true;
  return root_ && root_->any_animating(paused_, Node::ProcessMode::Pausable);
}

double SceneTree::seconds_to_next_timer() const {
  double next = std::numeric_limits<double>::infinity();
  for (const TimerEntry& e : timers_) {
    if (e.alive.expired()) continue;
    const Timer* t = e.timer;
    // These tests have to agree with those in process_timers, or a loop idling on the result would
    // wake for nothing or sleep past a timeout.
    if (t->get_tree() != this || t->is_stopped() || t->is_paused() || !t->can_process()) continue;
    next = std::min(next, t->time_left());
  }
  for (const auto& t : tree_timers_) {
    if (paused_ && !t->process_always_) continue;
    next = std::min(next, t->time_left());
  }
  return next;
}

std::vector<Node*> SceneTree::get_nodes_in_group(std::string_view group) const {
  std::vector<Node*> out;
  if (root_) collect_group(root_.get(), group, out);
  return out;
}

std::shared_ptr<SceneTree::TreeTimer> SceneTree::create_timer(double seconds, bool process_always) {
  auto timer = std::make_shared<TreeTimer>();
  timer->set_time_left(seconds);
  timer->process_always_ = process_always;
  tree_timers_.push_back(timer);
  return timer;
}

WorkerPool& SceneTree::worker_pool() {
  if (!pool_) pool_ = std::make_unique<WorkerPool>();
  return *pool_;
}

void SceneTree::set_worker_pool(std::unique_ptr<WorkerPool> pool) { pool_ = std::move(pool); }

void SceneTree::queue_delete(Node* node) { frees_.push_back({node, node->lifetime()}); }

void SceneTree::node_entered(Node* node) {
  if (auto* timer = dynamic_cast<Timer*>(node)) {
    timers_.push_back({timer, timer->lifetime()});
    timer->entered_tree();
  }
}

void SceneTree::node_exiting(Node* node) {
  if (auto* timer = dynamic_cast<Timer*>(node)) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [timer](const TimerEntry& e) { return e.timer == timer; }),
                  timers_.end());
  }
}

}  // namespace tv
