#pragma once
// BenchGame: the played game every benchmark starts from, and the small timing
// helpers they share. The states are made by playing the packaged game the way
// a player would (BenchPlayer, tests/support/PlayedGame.h), never written by hand: a new game, the start of
// day 10, and the first day past the month with the run's checkpoints in it.
// A benchmark compares the core with its floor inside one process, sample by
// sample, so a busy machine slows both sides alike and the ratio still holds.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "support/PlayedGame.h"

namespace tv {
class GameDataCenter;
}

namespace tv::bench {

/// Points res:// at the repo's packaged files and user:// at the bench folder.
void init_roots();

/// The options every played game starts from (a fixed weather seed).
inline Value play_options() { return play::play_options(); }

/// A new hub for the played game.
std::unique_ptr<GameDataCenter> new_played_hub();

/// Plays the packaged game the way a careful player would (shared with the
/// screen sweep, so both start from the same played moments).
using BenchPlayer = play::CarefulPlayer;

/// One benchmarked moment of the played game: the state, the milestones the
/// detector held (they live beside the state) and the command the player sent
/// next from it.
using PlayedState = play::PlayedMoment;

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

using play::bar_card;
using play::bar_closed;
using play::rest_as_sent;

/// Puts a played moment back: its state, its roll buffer and its milestones,
/// so the same command gives the same outcome every time.
using play::restore;

// ============================================================================
// The recorded play: the commands a played game sent from a new game to the
// start of day 31 (bench/played_taps.jsonl, written by
// `tolvash-bench-trace --record`), replayed a command at a time
// ============================================================================

/// One command of the recorded play, with where it was sent and what it gave.
struct RecordedTap {
  int64_t day = 0, shichen = 0, day_after = 0;
  bool success = false;
  Value command;
};

/// The recorded play, read once (empty, with a word on standard error, when
/// the file is missing or unreadable).
const std::vector<RecordedTap>& recorded_play();

/// Replays the recorded play on `hub` from a new game: `moment()` is the game
/// as it stood before the current command (the command as its next), which a
/// benchmark puts back as often as it likes; `advance()` sends the command
/// from that moment and moves on. A command whose outcome or day differs from
/// the record stops the replay: the game no longer plays as recorded, and the
/// play must be recorded again.
class PlayReplay {
 public:
  explicit PlayReplay(GameDataCenter& hub);
  bool done() const { return _at >= recorded_play().size() || !_error.empty(); }
  size_t index() const { return _at; }
  const RecordedTap& tap() const { return recorded_play().at(_at); }
  const PlayedState& moment() const { return _moment; }
  bool advance();
  const std::string& error() const { return _error; }

 private:
  void take_moment();
  GameDataCenter& _hub;
  size_t _at = 0;
  PlayedState _moment;
  std::string _error;
};

/// The rests of the recorded play (its rest commands), each with the moment
/// it was sent from, in play order; `play_index` is its place in the play.
struct PlayedRest {
  size_t play_index = 0;
  RecordedTap tap;
  PlayedState at;
};
const std::vector<PlayedRest>& played_rests();

/// The game at the end of the recorded play (the start of day 31).
const PlayedState& play_end();

/// Seconds since `start`.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The median of the samples (0 when empty); sorts them.
double median(std::vector<double>& samples);

}  // namespace tv::bench
