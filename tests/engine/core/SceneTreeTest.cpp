/*
 * Drives a scene tree through whole frames and single steps and checks what runs in which order. A
 * frame goes through timers, node processing, added frame phases, deferred calls and the freeing
 * of queued nodes. While it lives, a tree makes itself and its deferred queue the current ones,
 * which is how deferred signals reach it. Several tests collect events in a journal that nodes
 * still write to when they leave the tree, so the journal is declared before the tree and
 * destroyed after it.
 */
#include "engine/core/SceneTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DeferredQueue.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Timer.h"
#include "engine/core/WorkerPool.h"

namespace tv {
namespace {

// Journals its processing and exits into a shared list.
class Recorder : public Node {
 public:
  Recorder(std::string name, std::vector<std::string>* journal) : Node(std::move(name)), journal_(journal) {}

 protected:
  void _process(double) override { journal_->push_back("process:" + name()); }
  void _exit_tree() override { journal_->push_back("exit:" + name()); }

 private:
  std::vector<std::string>* journal_;
};

TEST(SceneTree, RootIsReadyInsideItsTreeAndCurrent) {
  SceneTree tree;
  ASSERT_NE(tree.root(), nullptr);
  EXPECT_EQ(tree.root()->name(), "root");
  EXPECT_EQ(tree.root()->get_path(), "/root");
  EXPECT_TRUE(tree.root()->is_inside_tree());
  EXPECT_TRUE(tree.root()->is_node_ready());
  EXPECT_EQ(SceneTree::current(), &tree);
  EXPECT_EQ(DeferredQueue::current(), &tree.deferred_queue());
  {
    SceneTree inner;
    EXPECT_EQ(SceneTree::current(), &inner);
  }
  EXPECT_EQ(SceneTree::current(), &tree) << "the outer tree is current again";
  // The current queue has to go back together with the current tree, or later deferred signals
  // would go to the destroyed inner queue.
  EXPECT_EQ(DeferredQueue::current(), &tree.deferred_queue());
}

TEST(SceneTree, FrameRunsTimersThenProcessThenDeferredThenFrees) {
  std::vector<std::string> journal;  // outlives the tree, whose exit hooks write to it
  SceneTree tree;
  auto* node = tree.root()->add_child(std::make_unique<Recorder>("N", &journal));
  auto* doomed = tree.root()->add_child(std::make_unique<Recorder>("Doomed", &journal));
  auto* timer = tree.root()->add_child(std::make_unique<Timer>());
  timer->set_one_shot(true);
  timer->timeout.connect([&] { journal.push_back("timer"); });
  timer->start(0.5);
  // The timer node and this tree timer both fall due within the single 0.5 step.
  tree.create_timer(0.5)->timeout.connect([&] { journal.push_back("tree timer"); });
  node->ready.connect([] {});  // unrelated connections do not disturb the order

  // The layers above add their per-frame work after node processing; a phase
  // removed by an earlier one in the same frame does not run.
  int second = 0;
  // Captures second by reference because the other phase's id is known only after the next
  // registration. By the time the phase runs, the variable holds it.
  tree.add_frame_phase([&](double dt) {
    journal.push_back("phase " + std::to_string(dt));
    tree.remove_frame_phase(second);
  });
  second = tree.add_frame_phase([&](double) { journal.push_back("removed phase"); });

  tree.call_deferred([&] { journal.push_back("deferred"); });
  // Only marks the node: it is still processed in this frame and leaves the tree as the last step,
  // after the deferred calls.
  doomed->queue_free();
  tree.process_frame(0.5);
  const std::vector<std::string> expected = {"timer",          "tree timer", "process:N",  "process:Doomed",
                                             "phase 0.500000", "deferred",   "exit:Doomed"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(tree.frame_count(), 1u);
}

TEST(SceneTree, DeferredCallsRunInOrderAtTheEndOfTheFrameOnly) {
  std::vector<std::string> journal;  // outlives the tree, whose exit hooks write to it
  SceneTree tree;
  auto* poster = tree.root()->add_child(std::make_unique<Recorder>("P", &journal));
  Signal<int> changed;
  // A deferred connection posts to the current queue, which is this tree's, so it shares one order
  // with calls posted through the tree or a node.
  changed.connect([&](int n) { journal.push_back("signal " + std::to_string(n)); }, CONNECT_DEFERRED);

  tree.call_deferred([&] {
    journal.push_back("first");
    // Queued during the flush: runs in the same flush, after what was already waiting.
    tree.call_deferred([&] { journal.push_back("queued by first"); });
  });
  changed.emit(1);
  poster->call_deferred([&] { journal.push_back("node call"); });
  tree.call_deferred([&] { journal.push_back("last"); });

  tree.process_timers(0.016);
  tree.process_nodes(0.016);
  EXPECT_EQ(journal, std::vector<std::string>{"process:P"}) << "nothing deferred runs before the flush";

  tree.flush_deferred();
  // Four calls are waiting when the flush starts. The one posted by "first" joins the end, behind
  // "last", and still runs in this flush.
  const std::vector<std::string> expected = {"process:P", "first", "signal 1",
                                             "node call", "last",  "queued by first"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(tree.flush_deferred(), 0u);
}

TEST(SceneTree, DeferredCallOfAFreedNodeIsDropped) {
  SceneTree tree;
  int calls = 0;
  Node* m = tree.root()->add_child(std::make_unique<Node>("M"));
  m->call_deferred([&] { ++calls; });
  // remove_child() hands back ownership, and reset() on the result destroys the node at once,
  // before its queued call had a chance to run.
  tree.root()->remove_child(m).reset();
  tree.flush_deferred();
  EXPECT_EQ(calls, 0);
}

TEST(SceneTree, ARunawayDeferredCallCannotHangTheFrame) {
  std::vector<std::string> lines;
  log::Sink old = log::set_sink([&](log::Level, const std::string& l) { lines.push_back(l); });
  SceneTree tree;
  size_t runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    tree.call_deferred(again);
  };
  tree.call_deferred(again);
  EXPECT_EQ(tree.flush_deferred(), DeferredQueue::MAX_CALLS_PER_FLUSH);
  // The flush stops at its limit with the newest re-post still queued, so exactly one call is left
  // and one line is logged.
  EXPECT_EQ(tree.deferred_queue().pending(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("re-posting"), std::string::npos);
  // The leftover call refers to locals declared after the tree, which are destroyed before it, so
  // it is dropped while they still exist.
  tree.deferred_queue().clear();
  log::set_sink(old);
}

TEST(SceneTree, CreatedTimersFireOnceAtTheirTimeAndHonourPause) {
  struct Row {
    const char* name;
    // Decides whether the timer goes on counting in a paused tree; in a running tree it makes no
    // difference to the count.
    bool process_always;
    bool paused;
    int fired_after_four_quarters;
  };
  const std::vector<Row> rows = {
      {"running", true, false, 1},
      {"paused, counts anyway", true, true, 1},
      {"paused, pausable", false, true, 0},
  };
  for (const Row& row : rows) {
    SceneTree tree;
    tree.set_paused(row.paused);
    int fired = 0;
    auto handle = tree.create_timer(1.0, row.process_always);
    handle->timeout.connect([&] { ++fired; });
    // Three steps reach 0.75 of the 1.0 needed. Quarters are exact in binary, so the fourth step
    // lands on 1.0 without rounding.
    for (int i = 0; i < 3; ++i) tree.process_frame(0.25);
    EXPECT_EQ(fired, 0) << row.name;
    tree.process_frame(0.25);
    EXPECT_EQ(fired, row.fired_after_four_quarters) << row.name;
    // Two more seconds pass, enough for a repeating timer of 1.0 to fire twice more.
    for (int i = 0; i < 8; ++i) tree.process_frame(0.25);
    EXPECT_EQ(fired, row.fired_after_four_quarters) << row.name << ": one-shot";
    EXPECT_EQ(handle->has_fired(), row.fired_after_four_quarters == 1) << row.name;
  }
}

// Waiting for frames: which frame a wait runs in, counted from 0.
TEST(SceneTree, FrameWaitsRunInTheFrameTheyAskForAndDieWithTheirOwner) {
  std::vector<std::string> journal;  // outlives the tree, whose exit hooks write to it
  SceneTree tree;
  // Tags an event with the frame it ran in. The count still reads 0 during the first
  // process_frame() and has gone up once that call returns.
  auto at = [&](const char* what) { return std::string(what) + "@" + std::to_string(tree.frame_count()); };
  // Asked before any frame, a wait of n runs in frame n - 1: 1 gives frame 0 and 3 gives frame 2.
  // A wait of 0 is treated as 1.
  tree.call_after_frames(1, [&] { journal.push_back(at("next")); });
  tree.call_after_frames(3, [&] { journal.push_back(at("third")); });
  tree.call_after_frames(0, [&] { journal.push_back(at("zero means next")); });
  auto owner = std::make_unique<Node>("Owner");
  tree.call_after_frames(
      2, [&] { journal.push_back(at("owned")); }, owner.get());
  // The wait of 2 was due in frame 1. Its owner is gone by then, so it is dropped and "owned" is
  // missing from the expected list. The owner was never in the tree; its lifetime alone counts.
  owner.reset();
  // Asked from node processing of frame 0: that frame's waits have run.
  auto* asker = tree.root()->add_child(std::make_unique<Recorder>("Asker", &journal));
  // A wait asked for inside a running wait does not run in the same frame: "chained" comes in
  // frame 0 and its follow-up in frame 1.
  tree.call_after_frames(1, [&] {
    journal.push_back(at("chained"));
    tree.call_after_frames(1, [&] { journal.push_back(at("from a wait")); });
  });
  bool asked = false;
  tree.frame_tick.connect([&](double) {
    // The tick comes in every frame, so the flag limits this to frame 0. The deferred call runs at
    // the end of that frame, and the wait of 1 it asks for falls in frame 1.
    if (!asked) {
      asked = true;
      asker->call_deferred(
          [&] { tree.call_after_frames(1, [&] { journal.push_back(at("from frame 0")); }); });
    }
  });
  tree.set_paused(true);  // waits and the tick are no node's: they run paused too
  for (int i = 0; i < 4; ++i) tree.process_frame(0.1);
  std::vector<std::string> waits;
  for (const auto& j : journal)
    if (j.rfind("process:", 0) != 0) waits.push_back(j);
  const std::vector<std::string> want = {"next@0",        "zero means next@0", "chained@0",
                                         "from a wait@1", "from frame 0@1",    "third@2"};
  EXPECT_EQ(waits, want);
  EXPECT_EQ(tree.pending_frame_waits(), 0u);
}

TEST(SceneTree, CreatedTimerWorksWithoutAHeldHandle) {
  SceneTree tree;
  bool fired = false;
  // The returned handle is gone at the end of this statement, so the tree itself has to keep the
  // timer alive until it fires.
  tree.create_timer(0.1)->timeout.connect([&] { fired = true; });
  tree.process_frame(0.05);
  EXPECT_FALSE(fired);
  tree.process_frame(0.05);
  EXPECT_TRUE(fired);
}

TEST(SceneTree, BadDeltasCountAsZero) {
  SceneTree tree;
  bool fired = false;
  tree.create_timer(0.5)->timeout.connect([&] { fired = true; });
  // Taken at face value, infinity would use up the 0.5 at once, and a NaN would turn the remaining
  // time into NaN for good.
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) tree.process_frame(bad);
  EXPECT_FALSE(fired);
}

TEST(SceneTree, DestroyingTheTreeRunsExitHooksBeforeFreeing) {
  std::vector<std::string> journal;
  {
    SceneTree tree;
    auto* a = tree.root()->add_child(std::make_unique<Recorder>("A", &journal));
    a->add_child(std::make_unique<Recorder>("B", &journal));
    tree.call_deferred([&] { journal.push_back("never"); });
  }
  // B is a child of A and leaves first. The deferred call was still queued when the tree died and
  // is dropped, not flushed.
  EXPECT_EQ(journal, (std::vector<std::string>{"exit:B", "exit:A"}));
}

TEST(SceneTree, FramePollsItsWorkerPool) {
  SceneTree tree;
  tree.set_worker_pool(std::make_unique<WorkerPool>(0));
  Value got;
  // The first callable produces the value and the second receives it; the result waits in the pool
  // until process_frame() polls.
  tree.worker_pool().add_task([] { return Value("written"); }, [&](Value v) { got = v; }, "flush");
  EXPECT_TRUE(got.is_null()) << "handed back only by the frame";
  tree.process_frame(0.016);
  EXPECT_EQ(got, "written");
}

}  // namespace
}  // namespace tv
