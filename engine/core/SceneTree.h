#pragma once
// The scene tree: the root node "root" and the frame that drives it.
//
// One frame (process_frame) runs, in this order:
//   1. worker-pool results handed back (their done callbacks),
//   2. timers (Timer nodes and create_timer handles),
//   3. the frame's callbacks: the `frame_tick` signal, then the waits for
//      a number of frames that are due (call_after_frames),
//   4. _process of every node, top-down in tree order, skipping paused ones,
//   5. the frame phases of the layers above (add_frame_phase: the graphics
//      layer's tweens and sound fades), in the order they were added,
//   6. deferred calls, FIFO; calls queued during the flush run in it too,
//   7. deferred frees (queue_free), in the order they were asked for,
// and then counts the frame. After drawing, the app calls frame_drawn(),
// which emits `frame_post_draw` (a wait for "the next frame has been drawn"). The app's frame loop runs
// exactly this and adds only input before it and layout and drawing after it, so there is one frame order and
// one frame counter. The phases are public for tests. The most recently built tree that is still alive is
// SceneTree::current(); its deferred queue is the current DeferredQueue. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/DeferredQueue.h"
#include "engine/core/Signal.h"

namespace tv {

class Node;
class Timer;
class WorkerPool;

class SceneTree {
 public:
  /// A one-shot countdown owned by the tree (see create_timer). Holding the
  /// handle is optional: the tree keeps it until it fires.
  class TreeTimer {
   public:
    double time_left() const { return time_left_ > 0.0 ? time_left_ : 0.0; }
    void set_time_left(double seconds);
    bool process_always() const { return process_always_; }
    bool has_fired() const { return fired_; }
    Signal<> timeout;

   private:
    friend class SceneTree;
    double time_left_ = 0.0;
    bool process_always_ = true;
    bool fired_ = false;
  };

  SceneTree();
  /// The root's subtree leaves the tree (exit hooks run), the worker pool
  /// finishes its running work, then every node is destroyed. Deferred calls
  /// still waiting are dropped.
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  /// The tree built last that is still alive; nullptr when there is none.
  static SceneTree* current();

  Node* root() const { return root_.get(); }

  /// Runs one frame (phases above). A negative or non-finite delta counts as 0.
  void process_frame(double delta);

  /// Emitted every frame before node processing, with the frame's delta, also
  /// while the tree is paused (per-frame work that is no node's).
  Signal<double> frame_tick;
  /// Emitted once a frame has been drawn (by the app's frame loop).
  Signal<> frame_post_draw;
  /// Called by the frame loop after drawing; emits frame_post_draw.
  void frame_drawn() { frame_post_draw.emit(); }

  /// Runs `call` in phase 3 of the `frames`-th frame from now (1, the least,
  /// is the next frame to run phase 3: asked for from node processing, that is
  /// the following frame). Dropped when `owner` (if given) is destroyed first.
  void call_after_frames(int frames, std::function<void()> call, const Trackable* owner = nullptr);
  /// Waits still pending.
  size_t pending_frame_waits() const { return frame_waits_.size(); }

  /// Adds work run every frame right after node processing (phase 5), with
  /// the frame's delta. Returns an id for remove_frame_phase.
  int add_frame_phase(std::function<void(double)> phase);
  void remove_frame_phase(int id);

  // --- The phases of a frame -------------------------------------------------
  /// Hands back finished worker-pool results; returns how many.
  size_t poll_workers();
  void process_timers(double delta);
  void process_nodes(double delta);
  /// Runs the deferred calls; returns how many ran.
  size_t flush_deferred();
  /// Frees the nodes queued with queue_free; returns how many were freed.
  size_t flush_frees();

  /// Queues a call for the end of the frame. Safe from any thread (a worker
  /// can hand a result to the main thread this way).
  void call_deferred(std::function<void()> call);
  DeferredQueue& deferred_queue() { return deferred_; }

  void set_paused(bool paused) { paused_ = paused; }
  bool is_paused() const { return paused_; }

  /// Nodes inside the tree in the group, in tree order (top-down).
  std::vector<Node*> get_nodes_in_group(std::string_view group) const;

  /// A one-shot timer firing `timeout` after `seconds` of frames. It counts
  /// while the tree is paused unless `process_always` is false.
  std::shared_ptr<TreeTimer> create_timer(double seconds, bool process_always = true);

  /// The tree's worker pool, made on first use with the default thread count.
  WorkerPool& worker_pool();
  /// Replaces the pool (e.g. with a synchronous one in tests); null resets it.
  void set_worker_pool(std::unique_ptr<WorkerPool> pool);

  /// Frames completed by process_frame (the frame running now is not counted yet).
  uint64_t frame_count() const { return frames_; }

  // --- When the next frame is needed (the app's loop idles otherwise) ----------
  /// True when the next frame has work whatever the clock says: deferred
  /// calls, frees or frame waits queued, worker results still to come, or a
  /// node that processes saying it animates (Node::is_animating).
  bool needs_frames() const;
  /// Seconds of frames until the first running timer fires (Timer nodes that
  /// can process and create_timer handles, as a paused tree counts them);
  /// infinity when none runs.
  double seconds_to_next_timer() const;

 private:
  friend class Node;

  struct TimerEntry {
    Timer* timer;
    std::weak_ptr<void> alive;
  };
  struct FreeEntry {
    Node* node;
    std::weak_ptr<void> alive;
  };
  struct FrameWait {
    int frames_left;
    std::function<void()> call;
    bool owned;
    std::weak_ptr<void> owner;
  };
  void run_frame_waits();

  void queue_delete(Node* node);
  void node_entered(Node* node);
  void node_exiting(Node* node);

  DeferredQueue deferred_;
  std::unique_ptr<Node> root_;
  std::unique_ptr<WorkerPool> pool_;
  std::vector<TimerEntry> timers_;
  std::vector<std::shared_ptr<TreeTimer>> tree_timers_;
  std::vector<FreeEntry> frees_;
  std::vector<std::pair<int, std::function<void(double)>>> phases_;
  std::vector<FrameWait> frame_waits_;
  int next_phase_id_ = 1;
  bool paused_ = false;
  uint64_t frames_ = 0;
};

}  // namespace tv
