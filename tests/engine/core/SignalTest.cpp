/*
 * Records which callbacks an emission reaches, in what order and with which arguments. A
 * connection without flags is called inside emit(), while a deferred one puts a call with copied
 * arguments on the current DeferredQueue, to run at the flush unless it was disconnected or its
 * owner died. One-shot connections are used up by their first emission, and connections tied to a
 * Trackable end with it. Tests of deferral therefore make a local queue current before they emit.
 */
#include "engine/core/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/DeferredQueue.h"
#include "engine/core/Log.h"

namespace tv {
namespace {

// Collects log lines for the life of the object.
struct LogCapture {
  // The sink holds a pointer to this object, so a LogCapture must stay where it was built until
  // its destructor puts the old sink back.
  LogCapture() {
    old = log::set_sink([this](log::Level, const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { log::set_sink(old); }
  log::Sink old;
  std::vector<std::string> lines;
};

// Deriving from Trackable is all an object needs to own connections.
struct Owner : Trackable {};

TEST(Signal, CallsConnectionsInOrderWithArguments) {
  Signal<int, const std::string&> sig;
  std::vector<std::string> calls;
  sig.connect([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  sig.connect([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  sig.emit(7, "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"a7x", "b7x"}));
}

// Callbacks that change the connection list while the signal emits: each row
// says what the middle callback (B) does, and who is called in two emissions.
TEST(Signal, ToleratesConnectAndDisconnectDuringEmission) {
  enum class Act { DisconnectSelf, DisconnectEarlier, DisconnectLater, ConnectNew, DisconnectAll };
  struct Row {
    const char* name;
    Act act;
    std::string first;
    std::string second;
  };
  // A removed callback that has not had its turn is skipped, so "later one" gives "AB" at once. A
  // new one waits for the next emission: "ABC", then "ABCN".
  const std::vector<Row> rows = {
      {"self", Act::DisconnectSelf, "ABC", "AC"},      {"earlier one", Act::DisconnectEarlier, "ABC", "BC"},
      {"later one", Act::DisconnectLater, "AB", "AB"}, {"new one", Act::ConnectNew, "ABC", "ABCN"},
      {"all", Act::DisconnectAll, "AB", ""},
  };
  for (const Row& row : rows) {
    Signal<> sig;
    std::string calls;
    // Declared ahead of the callbacks, which capture the ids by reference and read them only after
    // connect() has filled them in.
    ConnectionId a = 0, b = 0, c = 0;
    bool acted = false;
    a = sig.connect([&] { calls += 'A'; });
    b = sig.connect([&] {
      calls += 'B';
      // B acts in the first emission only; otherwise the second would disconnect an id that is
      // already gone, or add another N.
      if (acted) return;
      acted = true;
      switch (row.act) {
        case Act::DisconnectSelf:
          EXPECT_TRUE(sig.disconnect(b));
          break;
        case Act::DisconnectEarlier:
          EXPECT_TRUE(sig.disconnect(a));
          break;
        case Act::DisconnectLater:
          EXPECT_TRUE(sig.disconnect(c));
          break;
        case Act::ConnectNew:
          sig.connect([&] { calls += 'N'; });
          break;
        case Act::DisconnectAll:
          sig.disconnect_all();
          break;
      }
    });
    c = sig.connect([&] { calls += 'C'; });
    sig.emit();
    EXPECT_EQ(calls, row.first) << row.name;
    calls.clear();
    sig.emit();
    EXPECT_EQ(calls, row.second) << row.name;
  }
}

TEST(Signal, OneShotFiresOnceEvenWhenReemittedFromItsOwnCallback) {
  Signal<int> sig;
  std::vector<int> got;
  ConnectionId id = sig.connect(
      [&](int n) {
        got.push_back(n);
        if (n == 1) sig.emit(2);  // nested: must not reach this one-shot again
      },
      CONNECT_ONE_SHOT);
  EXPECT_TRUE(sig.is_connected(id));
  sig.emit(1);
  sig.emit(3);
  // The nested emit(2) ran while the callback was still active and did not reach it, so the
  // connection has to be used up before its callback is called, not after.
  EXPECT_EQ(got, std::vector<int>{1});
  EXPECT_FALSE(sig.is_connected(id));
  EXPECT_FALSE(sig.disconnect(id));
}

TEST(Signal, DeferredConnectionRunsAtFlushWithCopiedArguments) {
  DeferredQueue queue;
  queue.make_current();
  // The argument type is a reference. A queued call that kept it as one would refer to text, which
  // no longer exists at the flush.
  Signal<const std::string&> sig;
  std::vector<std::string> got;
  sig.connect([&](const std::string& s) { got.push_back("deferred " + s); }, CONNECT_DEFERRED);
  sig.connect([&](const std::string& s) { got.push_back("now " + s); });
  {
    std::string text = "one";
    sig.emit(text);
    text = "changed";  // the queued call keeps its own copy
  }
  EXPECT_EQ(got, std::vector<std::string>{"now one"});
  // Counts the deferred call alone; the plain connection ran inside emit() and was never queued.
  EXPECT_EQ(queue.flush(), 1u);
  EXPECT_EQ(got, (std::vector<std::string>{"now one", "deferred one"}));
}

TEST(Signal, DeferredCallIsCancelledByDisconnectOrOwnerLossBeforeFlush) {
  DeferredQueue queue;
  queue.make_current();
  Signal<> sig;
  int plain = 0, owned = 0, once = 0;
  ConnectionId p = sig.connect([&] { ++plain; }, CONNECT_DEFERRED);
  auto owner = std::make_unique<Owner>();
  sig.connect(
      owner.get(), [&] { ++owned; }, CONNECT_DEFERRED);
  sig.connect([&] { ++once; }, CONNECT_DEFERRED | CONNECT_ONE_SHOT);
  sig.emit();
  sig.emit();  // the one-shot is gone after the first
  sig.disconnect(p);
  owner.reset();
  // The two emissions posted two plain calls, two owned ones and a single one-shot. The disconnect
  // and the owner's death cancel the first four, although they were queued while still valid.
  queue.flush();
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(owned, 0);
  EXPECT_EQ(once, 1);  // a fired one-shot is not a cancellation
}

TEST(Signal, OwnedConnectionDropsWhenOwnerIsDestroyed) {
  Signal<> sig;
  int calls = 0;
  auto owner = std::make_unique<Owner>();
  ConnectionId id = sig.connect(owner.get(), [&] { ++calls; });
  sig.emit();
  EXPECT_TRUE(sig.is_connected(id));
  owner.reset();
  // The loss of the owner shows at once, without an emission in between to clear out the
  // connection.
  EXPECT_FALSE(sig.is_connected(id));
  EXPECT_EQ(sig.connection_count(), 0u);
  sig.emit();
  EXPECT_EQ(calls, 1);
}

TEST(Signal, DestroyingTheSignalDuringEmissionStopsIt) {
  struct Holder {
    Signal<> changed;
  };
  auto holder = std::make_unique<Holder>();
  std::string calls;
  holder->changed.connect([&] {
    calls += 'A';
    // Destroys the signal, and with it the connection being called, from inside its own emit().
    // After this callback returns, emit() must not touch the signal again, so B is not reached.
    holder.reset();
  });
  holder->changed.connect([&] { calls += 'B'; });
  holder->changed.emit();
  EXPECT_EQ(calls, "A");
}

TEST(Signal, RejectsEmptyCallbacksAndUnknownIds) {
  LogCapture logs;
  Signal<> sig;
  // An empty callback is refused with the id 0 and one log line; disconnect(0) accordingly finds
  // nothing.
  EXPECT_EQ(sig.connect(Signal<>::Callback{}), 0u);
  EXPECT_EQ(logs.lines.size(), 1u);
  EXPECT_FALSE(sig.disconnect(0));
  Signal<> other;
  ConnectionId foreign = other.connect([] {});
  // An id issued by another signal matches nothing here, and the attempt leaves that signal's
  // connection in place.
  EXPECT_FALSE(sig.disconnect(foreign));
  EXPECT_TRUE(other.is_connected(foreign));
}

TEST(Signal, DeferredWithoutAnyQueueIsCalledAtOnceNotLost) {
  // With a queue current, the call would be posted there and got would still be 0 after emit().
  if (DeferredQueue::current()) GTEST_SKIP() << "a deferred queue is alive in this process";
  LogCapture logs;
  Signal<int> sig;
  int got = 0;
  sig.connect([&](int n) { got = n; }, CONNECT_DEFERRED);
  sig.emit(5);
  EXPECT_EQ(got, 5);
  EXPECT_FALSE(logs.lines.empty());
}

}  // namespace
}  // namespace tv
