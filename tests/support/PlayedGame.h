#pragma once
// The packaged game played the way a careful player would, by real commands:
// each step looks at the state (and, for the night raid and a crisis, at the
// snapshot a screen would show) and sends the command such a player sends.
// Deterministic for a given hub, so the benchmarks and the screen sweep start
// from the same played moments: a new game, the start of day 10, the first
// day past the month.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace tv {
class GameDataCenter;
}

namespace tv::play {

/// The options every played game starts from (a fixed weather seed).
Value play_options();

class CarefulPlayer {
 public:
  explicit CarefulPlayer(GameDataCenter& hub) : _hub(hub) {}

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

/// One moment of the played game: the state, the milestones the detector
/// held (they live beside the state) and the command the player sent next.
struct PlayedMoment {
  std::string name;
  int64_t day = 0;
  Value state;
  Value milestones;
  Value next_command;
};

/// Plays `hub` on from where it stands and takes a moment at each (name,
/// day) in turn: the state right after the command that crossed into that
/// day (a day the game already reached is taken at once). A run that ends
/// early is reported on standard error; its later moments are its last state.
/// `players`, when given, receives the player as it stood at each moment, to play on from there.
std::vector<PlayedMoment> play_moments(GameDataCenter& hub,
                                       const std::vector<std::pair<std::string, int64_t>>& stops,
                                       std::vector<CarefulPlayer>* players = nullptr);

/// The game played as a careless player plays it: the first day as the careful
/// player, then only the night's rest (the story read when the rest waits on
/// it), nothing eaten or drunk, until the run ends in a bad ending. The moment
/// is the state right after the ending was declared (its `name` "famine").
PlayedMoment play_to_bad_ending(GameDataCenter& hub);

/// The home bar's card for a survival action, as the hub screen looks it up
/// ({} when the bar shows none), and whether the screen would refuse to send it.
Value bar_card(GameDataCenter& hub, const std::string& action_id);
bool bar_closed(const Value& card);
/// The rest as the hub screen sends it: with the stage fields of the bar's card.
Value rest_as_sent(const Value& card);

/// Puts a played moment back: its state, its roll buffer and its milestones,
/// so the same command gives the same outcome every time.
void restore(GameDataCenter& hub, const PlayedMoment& moment);

}  // namespace tv::play
