#pragma once
// BenchGame: the played game every benchmark starts from, and the small timing
// helpers they share. The states are made by playing the packaged game the way
// a player would (BenchPlayer), never written by hand: a new game, the start of
// day 10, and the first day past the month with the run's checkpoints in it.
// A benchmark compares the core with its floor inside one process, sample by
// sample, so a busy machine slows both sides alike and the ratio still holds.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
class GameDataCenter;
}

namespace tv::bench {

/// Points res:// at the repo's packaged files and user:// at the bench folder.
void init_roots();

/// The options every played game starts from (a fixed weather seed).
Value play_options();

/// A new hub for the played game.
std::unique_ptr<GameDataCenter> new_played_hub();

/// Plays the packaged game: each step looks at the state (and, for the night
/// raid and a crisis, at the snapshot a screen would show) and sends the
/// command a careful player would. Deterministic for a given hub.
class BenchPlayer {
 public:
  explicit BenchPlayer(GameDataCenter& hub) : _hub(hub) {}

  /// The command the player sends next (nothing is dispatched).
  Value next_command();
  /// Sends the next command; false once the run has ended.
  bool step();
  /// Steps until the clock reaches `day` (the state right after the command
  /// that crossed into it); false when the run ends or stalls before that.
  bool play_to_day(int64_t day);
  int64_t commands_sent() const { return static_cast<int64_t>(_sent.size()); }
  /// Every command sent so far, as dispatched (ids filled in).
  const std::vector<Value>& sent() const { return _sent; }
  /// The result of the last command sent.
  const Value& last_result() const { return _last_result; }
  /// The commands the player meant to send but the home bar showed locked.
  const std::vector<Value>& skipped() const { return _skipped; }

 private:
  Value decide();
  Value next_sendable();
  GameDataCenter& _hub;
  std::vector<Value> _sent;
  std::vector<Value> _skipped;
  Value _last_result = Value::object();
  // What was tried this day and this shichen, so a refused step is not repeated.
  int64_t _day = 0, _shichen = -1;
  std::vector<std::string> _tried_today, _tried_now;
  bool _processing_roots = false;
  bool _recruited = false;
  std::vector<std::string> _building;
  std::vector<Value> _queue;  // follow-ups of one decision (a cooking session)
  std::string _pending_session;
};

/// One benchmarked moment of the played game: the state, the milestones the
/// detector held (they live beside the state) and the command the player sent
/// next from it.
struct PlayedState {
  std::string name;
  int64_t day = 0;
  Value state;
  Value milestones;
  Value next_command;
};

/// The hub that played the game (made once per process); the benchmarks put
/// a played state back into it with `restore`.
GameDataCenter& played_hub();

/// The three benchmarked moments of that game: "day1" (the new game), "day10"
/// (the start of day 10) and "day31" (the start of day 31, past the month,
/// with the run's checkpoints).
const std::vector<PlayedState>& played_states();

/// For each played moment, the first moment from it at which the home bar
/// offers the rest (the player plays on while the bar shows it locked), with
/// that rest as the hub screen sends it as its next command, and how many of
/// the player's commands it took to get there.
struct RestMoment {
  PlayedState at;
  int64_t commands_played = 0;
  bool offered = false;  // false: the bar never offered it within the bound
};
const std::vector<RestMoment>& rest_moments();

/// The home bar's card for a survival action, as the hub screen looks it up
/// ({} when the bar shows none), and whether the screen would refuse to send it.
Value bar_card(GameDataCenter& hub, const std::string& action_id);
bool bar_closed(const Value& card);

/// Puts a played moment back: its state, its roll buffer and its milestones,
/// so the same command gives the same outcome every time.
void restore(GameDataCenter& hub, const PlayedState& moment);

/// Seconds since `start`.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The median of the samples (0 when empty); sorts them.
double median(std::vector<double>& samples);

}  // namespace tv::bench
