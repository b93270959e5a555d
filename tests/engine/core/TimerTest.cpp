/*
 * Drives a SceneTree by hand with fixed frame lengths and checks in which frames a Timer emits its
 * timeout. The fixture holds the tree and one counter, which timers made by add_timer raise
 * through their signal; step runs the frames and reports those in which the counter changed. No
 * real time passes, so the results do not depend on the machine's speed.
 */
#include "engine/core/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"

namespace tv {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  // A timer in the tree, counting its timeouts.
  Timer* add_timer(double wait, bool one_shot) {
    auto* t = tree.root()->add_child(std::make_unique<Timer>());
    t->set_wait_time(wait);
    t->set_one_shot(one_shot);
    // Timers made here share this one counter, so a test that must tell two timers apart gives the
    // second its own.
    t->timeout.connect([this] { ++fired; });
    return t;
  }
  // Steps `frames` frames of `delta`; returns the 1-based frames in which it fired.
  std::vector<int> step(int frames, double delta) {
    std::vector<int> at;
    for (int i = 1; i <= frames; ++i) {
      int before = fired;
      tree.process_frame(delta);
      if (fired != before) at.push_back(i);
    }
    return at;
  }
  SceneTree tree;
  int fired = 0;
};

TEST_F(TimerTest, FiresAtItsTimeUnderSteppedFrames) {
  struct Row {
    const char* name;
    double wait;
    bool one_shot;
    double delta;
    int frames;
    std::vector<int> fired_at;
  };
  // A repeating timer carries its overshoot: with frames of 0.3 it fires at 1.2, 2.1 and 3.0,
  // frames 4, 7 and 10; starting afresh would move the second to frame 8. Ten steps of 0.1 miss
  // 1.0 by a rounding error, yet frame 10 must fire.
  const std::vector<Row> rows = {
      {"one-shot, exact quarters", 1.0, true, 0.25, 12, {4}},
      {"one-shot, tenths that do not add up exactly", 1.0, true, 0.1, 15, {10}},
      {"one-shot, frames of 60 Hz", 0.75, true, 1.0 / 60.0, 60, {45}},
      {"repeating, remainder carried", 1.0, false, 0.3, 10, {4, 7, 10}},
      {"repeating, frame longer than the wait fires once", 0.1, false, 1.0, 3, {1, 2, 3}},
  };
  for (const Row& row : rows) {
    fired = 0;
    Timer* t = add_timer(row.wait, row.one_shot);
    t->start();
    EXPECT_EQ(step(row.frames, row.delta), row.fired_at) << row.name;
    EXPECT_EQ(t->is_stopped(), row.one_shot) << row.name;
    // A repeating timer left in the tree would go on raising the shared counter during the next
    // row.
    tree.root()->remove_child(t);
  }
}

TEST_F(TimerTest, StartStopRestartAndTimeLeft) {
  Timer* t = add_timer(2.0, true);
  EXPECT_TRUE(t->is_stopped());
  EXPECT_EQ(t->time_left(), 0.0);
  t->start();
  step(2, 0.5);
  EXPECT_DOUBLE_EQ(t->time_left(), 1.0);
  t->start();  // restart replaces the countdown
  EXPECT_DOUBLE_EQ(t->time_left(), 2.0);
  t->start(0.5);  // and a positive time sets the wait
  EXPECT_DOUBLE_EQ(t->wait_time(), 0.5);
  t->stop();
  EXPECT_TRUE(t->is_stopped());
  EXPECT_EQ(t->time_left(), 0.0);
  EXPECT_TRUE(step(4, 0.5).empty());
  // The 0.5 given to start above is still the wait time, so two frames of 0.25 complete it.
  t->start();
  EXPECT_EQ(step(2, 0.25), std::vector<int>{2});
}

TEST_F(TimerTest, PausedTimerOrPausedTreeHoldsTheCount) {
  Timer* pausable = add_timer(1.0, true);
  Timer* always = tree.root()->add_child(std::make_unique<Timer>());
  always->set_process_mode(Node::ProcessMode::Always);
  always->set_one_shot(true);
  int always_fired = 0;
  always->timeout.connect([&] { ++always_fired; });
  pausable->start();
  always->start(1.0);

  tree.set_paused(true);
  // These two seconds would be enough for both timers, but only the one in Always mode counts
  // while the tree is paused.
  step(8, 0.25);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(always_fired, 1);
  EXPECT_DOUBLE_EQ(pausable->time_left(), 1.0);
  tree.set_paused(false);

  pausable->set_paused(true);
  step(8, 0.25);
  EXPECT_EQ(fired, 0);
  pausable->set_paused(false);
  EXPECT_EQ(step(4, 0.25), std::vector<int>{4});
}

TEST_F(TimerTest, AutostartAndStartBeforeEnteringTheTree) {
  auto auto_timer = std::make_unique<Timer>("Auto");
  auto_timer->set_wait_time(0.5);
  auto_timer->set_one_shot(true);
  auto_timer->set_autostart(true);
  auto early = std::make_unique<Timer>("Early");
  early->set_one_shot(true);
  early->start(0.5);  // kept until it is in a tree
  int auto_fired = 0, early_fired = 0;
  auto_timer->timeout.connect([&] { ++auto_fired; });
  early->timeout.connect([&] { ++early_fired; });
  step(4, 0.25);  // not in the tree yet: no counting
  tree.root()->add_child(std::move(auto_timer));
  tree.root()->add_child(std::move(early));
  step(2, 0.25);
  EXPECT_EQ(auto_fired, 1);
  EXPECT_EQ(early_fired, 1);
}

TEST_F(TimerTest, TimeoutHandlersMayRestartOrFreeTheirTimer) {
  Timer* restarting = add_timer(0.5, true);
  // This handler runs while the one-shot timer is ending, so the new countdown must not be cleared
  // once the signal returns.
  restarting->timeout.connect([restarting] { restarting->start(1.0); });
  restarting->start();
  Timer* freeing = tree.root()->add_child(std::make_unique<Timer>("Freeing"));
  freeing->set_wait_time(0.25);
  freeing->timeout.connect([freeing] { freeing->queue_free(); });
  freeing->start();

  EXPECT_EQ(step(6, 0.25), (std::vector<int>{2, 6}));  // 0.5, then 1.0 later
  EXPECT_EQ(tree.root()->get_node("Freeing"), nullptr);
}

TEST_F(TimerTest, RejectsWaitTimesThatAreNotPositive) {
  std::vector<std::string> lines;
  // The sink writes into a local vector, so the old one has to be put back before the test ends.
  log::Sink old = log::set_sink([&](log::Level, const std::string& l) { lines.push_back(l); });
  Timer t;
  // NaN compares false with everything, so a plain check for a wait of zero or less would let it
  // through.
  for (double bad : {0.0, -1.0, std::nan("")}) EXPECT_FALSE(t.set_wait_time(bad));
  EXPECT_EQ(t.wait_time(), 1.0);
  EXPECT_EQ(lines.size(), 3u);
  log::set_sink(old);
}

}  // namespace
}  // namespace tv
