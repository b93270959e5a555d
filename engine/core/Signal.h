#pragma once
// Typed signals: `Signal<Args...>` calls its connected callbacks in connection
// order when emitted.
//
// Invariants:
//  - emit() works on a snapshot of the connections: a callback connected during
//    an emission is first called by the next emission; one disconnected during
//    an emission (by itself or by another callback) is not called afterwards.
//  - A one-shot connection is removed before its callback runs, so a nested
//    emission from inside that callback does not call it again.
//  - A deferred connection copies the arguments and posts the call to the
//    current DeferredQueue (the scene tree's, flushed at the end of the frame).
//    Disconnecting it before the flush cancels the queued call.
//  - A connection made with an owner (any Trackable, e.g. a Node) drops by
//    itself once the owner is destroyed, and is never called after that.
//  - Destroying the signal while it emits stops that emission.
// Signals belong to the main thread; none of this is thread-safe.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/DeferredQueue.h"
#include "engine/core/Log.h"

namespace tv {

/// Identifies one connection; unique across all signals. 0 is never a connection.
using ConnectionId = uint64_t;

enum ConnectFlags : unsigned {
  CONNECT_DEFAULT = 0,
  /// Disconnect after the first call.
  CONNECT_ONE_SHOT = 1u << 0,
  /// Run the call at the end of the frame instead of during emit().
  CONNECT_DEFERRED = 1u << 1,
};

/// Base of objects that signal connections can be tied to. Copying an object
/// gives the copy its own lifetime; the connections stay with the original.
class Trackable {
 public:
  Trackable() : life_(std::make_shared<char>(0)) {}
  Trackable(const Trackable&) : Trackable() {}
  Trackable& operator=(const Trackable&) { return *this; }

  /// Expires when the object is destroyed (or has begun to be).
  std::weak_ptr<void> lifetime() const { return life_; }

 protected:
  ~Trackable() = default;
  /// Ends the lifetime early; derived destructors call it first so that no
  /// owned connection runs while the object is half torn down.
  void end_lifetime() { life_.reset(); }

 private:
  std::shared_ptr<char> life_;
};

namespace signal_detail {
inline std::atomic<ConnectionId> next_connection_id{1};
}

template <class... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  Signal() = default;
  ~Signal() {
    if (state_) state_->destroyed = true;
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  Signal(Signal&& other) noexcept : state_(std::move(other.state_)) {}
  Signal& operator=(Signal&& other) noexcept {
    if (this != &other) {
      if (state_) state_->destroyed = true;
      state_ = std::move(other.state_);
    }
    return *this;
  }

  /// Connects a callback; returns its id, or 0 (and logs) for an empty callback.
  ConnectionId connect(Callback callback, unsigned flags = CONNECT_DEFAULT) {
    return add(std::move(callback), flags, nullptr);
  }
  /// Connects a callback that drops when `owner` is destroyed.
  ConnectionId connect(const Trackable* owner, Callback callback, unsigned flags = CONNECT_DEFAULT) {
    return add(std::move(callback), flags, owner);
  }

  /// Removes a connection; false when `id` is not connected to this signal.
  bool disconnect(ConnectionId id) {
    if (!state_ || id == 0) return false;
    auto& slots = state_->slots;
    for (auto it = slots.begin(); it != slots.end(); ++it) {
      if ((*it)->id == id) {
        bool was_live = !owner_gone(**it);
        (*it)->connected = false;
        (*it)->cancelled = true;
        slots.erase(it);
        return was_live;
      }
    }
    return false;
  }

  bool is_connected(ConnectionId id) const {
    if (!state_ || id == 0) return false;
    for (const auto& slot : state_->slots) {
      if (slot->id == id) return slot->connected && !owner_gone(*slot);
    }
    return false;
  }

  /// Connections that can still be called (owners alive).
  size_t connection_count() const {
    if (!state_) return 0;
    size_t n = 0;
    for (const auto& slot : state_->slots) n += (slot->connected && !owner_gone(*slot)) ? 1 : 0;
    return n;
  }

  void disconnect_all() {
    if (!state_) return;
    for (auto& slot : state_->slots) {
      slot->connected = false;
      slot->cancelled = true;
    }
    state_->slots.clear();
  }

  /// Calls every connection with the arguments (see the invariants above).
  void emit(Args... args) {
    if (!state_) return;
    std::shared_ptr<State> state = state_;  // outlives the signal if a callback destroys it
    std::vector<std::shared_ptr<Slot>> snapshot = state->slots;
    for (const auto& slot : snapshot) {
      if (state->destroyed) return;
      if (!slot->connected) continue;
      if (owner_gone(*slot)) {
        remove(*state, slot.get());
        continue;
      }
      if (slot->flags & CONNECT_ONE_SHOT) remove(*state, slot.get());
      if (slot->flags & CONNECT_DEFERRED) {
        post_deferred(slot, args...);
      } else {
        slot->callback(args...);
      }
    }
  }

 private:
  struct Slot {
    ConnectionId id = 0;
    Callback callback;
    unsigned flags = 0;
    bool has_owner = false;
    std::weak_ptr<void> owner;
    bool connected = true;   // still in the connection list
    bool cancelled = false;  // disconnected on purpose: queued deferred calls are dropped
  };
  struct State {
    std::vector<std::shared_ptr<Slot>> slots;
    bool destroyed = false;
  };

  static bool owner_gone(const Slot& slot) { return slot.has_owner && slot.owner.expired(); }

  static void remove(State& state, Slot* slot) {
    slot->connected = false;
    auto& slots = state.slots;
    for (auto it = slots.begin(); it != slots.end(); ++it) {
      if (it->get() == slot) {
        slots.erase(it);
        return;
      }
    }
  }

  ConnectionId add(Callback callback, unsigned flags, const Trackable* owner) {
    if (!callback) {
      log::error("[Signal] connect() with an empty callback was ignored");
      return 0;
    }
    if (!state_) state_ = std::make_shared<State>();
    auto slot = std::make_shared<Slot>();
    slot->id = signal_detail::next_connection_id.fetch_add(1, std::memory_order_relaxed);
    slot->callback = std::move(callback);
    slot->flags = flags;
    if (owner) {
      slot->has_owner = true;
      slot->owner = owner->lifetime();
    }
    state_->slots.push_back(slot);
    return slot->id;
  }

  void post_deferred(const std::shared_ptr<Slot>& slot, Args... args) {
    if constexpr (std::conjunction_v<std::is_copy_constructible<std::decay_t<Args>>...>) {
      auto call = [slot, saved = std::tuple<std::decay_t<Args>...>(args...)]() mutable {
        if (slot->cancelled || owner_gone(*slot)) return;
        std::apply([&](auto&... a) { slot->callback(a...); }, saved);
      };
      if (!DeferredQueue::post_current(std::move(call))) {
        // Nothing would ever flush it: call now rather than lose it.
        log::warning("[Signal] deferred connection with no deferred queue; called at once");
        slot->callback(args...);
      }
    } else {
      log::warning("[Signal] deferred connection with arguments that cannot be copied; called at once");
      slot->callback(args...);
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace tv
