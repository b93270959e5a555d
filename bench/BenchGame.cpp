/*
 * Prepares the game states the benchmarks time from and replays a recorded list of commands
 * against the game. One hub is built on first use and shared by everything here, so each user puts
 * a moment into it with `restore` before relying on its state. The played moments, the rest
 * moments and the recorded play are function-local statics, computed on first call and kept for
 * the process. The replay checks each command's success and day against the record and stops at
 * the first difference.
 */
#include "BenchGame.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"

namespace tv::bench {

void init_roots() {
  files::set_res_root(TOLVASH_BENCH_RES_DIR);
  files::make_dirs(TOLVASH_BENCH_USER_DIR);
  files::set_user_root(TOLVASH_BENCH_USER_DIR);
}

std::unique_ptr<GameDataCenter> new_played_hub() { return GameDataCenter::new_chapter1(play_options()); }

// ============================================================================
// The played states
// ============================================================================

GameDataCenter& played_hub() {
  static std::unique_ptr<GameDataCenter> hub = [] {
    init_roots();
    return new_played_hub();
  }();
  return *hub;
}

namespace {
// The player as it stood at each played moment, to play on from there.
std::vector<BenchPlayer>& players_at_moments() {
  // Filled by `played_states()`, which passes this vector to `play_moments`; until that has run it
  // is empty and `.at(i)` throws.
  static std::vector<BenchPlayer> players;
  return players;
}

int64_t day_of(const Value& s) { return get_int(dict_ref(s, "calendar_clock"), "absolute_day", 1); }
}  // namespace

const std::vector<PlayedState>& played_states() {
  static const std::vector<PlayedState> states =
      play::play_moments(played_hub(), {{"day1", 1}, {"day10", 10}, {"day31", 31}}, &players_at_moments());
  return states;
}

const std::vector<RestMoment>& rest_moments() {
  static const std::vector<RestMoment> rests = [] {
    // This call comes first because it also fills `players_at_moments()`, which the loop indexes
    // in step with `states`.
    const std::vector<PlayedState>& states = played_states();
    GameDataCenter& hub = played_hub();
    std::vector<RestMoment> out;
    for (size_t i = 0; i < states.size(); ++i) {
      restore(hub, states[i]);
      // A copy, so the stored player stays at its moment while this one plays on.
      BenchPlayer player = players_at_moments().at(i);
      RestMoment r;
      // The bar is checked before each step, so a rest already open at the moment gives
      // `commands_played` 0. The bound of 200 ends the search if the bar stays locked.
      for (int guard = 0; guard < 200; ++guard) {
        const Value card = bar_card(hub, "rest_conserve");
        if (!card.empty() && !bar_closed(card)) {
          r.offered = true;
          r.at.state = hub.state();
          r.at.next_command = rest_as_sent(card);
          break;
        }
        if (!player.step()) break;
        ++r.commands_played;
      }
      // A moment without an offer still gets an entry, built from the starting state, so index i
      // means the same moment here and in `played_states()`.
      if (!r.offered) {
        std::fprintf(stderr, "bench: from %s the home bar never offered the rest\n", states[i].name.c_str());
        r.at.state = states[i].state;
        r.at.next_command = rest_as_sent(Value::object());
      }
      r.at.name = states[i].name;
      r.at.day = day_of(r.at.state);
      const auto& detector = hub.modules().milestone_detector;
      // The hub has been played on, so the detector's present ids belong to the new state; the
      // fallback state keeps the ids saved with it.
      r.at.milestones = r.offered && detector ? detector->get_achieved_ids() : states[i].milestones;
      out.push_back(std::move(r));
    }
    restore(hub, states.back());
    return out;
  }();
  return rests;
}

// ============================================================================
// The recorded play
// ============================================================================

const std::vector<RecordedTap>& recorded_play() {
  static const std::vector<RecordedTap> play = [] {
    std::vector<RecordedTap> out;
    const auto text = files::read_text(TOLVASH_BENCH_PLAY_FILE);
    if (!text) {
      std::fprintf(stderr, "bench: cannot read the recorded play %s\n", TOLVASH_BENCH_PLAY_FILE);
      return out;
    }
    size_t start = 0;
    while (start < text->size()) {
      size_t end = text->find('\n', start);
      // A last line without a newline runs to the end of the text: for "a\nb", `end` becomes 3 and
      // `start` 4, which ends the loop.
      if (end == std::string::npos) end = text->size();
      const std::string_view line(text->data() + start, end - start);
      start = end + 1;
      if (line.empty()) continue;
      const auto parsed = parse_json(line);
      if (!parsed || !parsed->is_object() || !dict_ref(*parsed, "command").is_object()) {
        std::fprintf(stderr, "bench: line %zu of the recorded play is not a command record\n",
                     out.size() + 1);
        // One bad record drops the whole play, since a shortened one would replay as if it were
        // complete.
        return std::vector<RecordedTap>{};
      }
      RecordedTap tap;
      tap.day = get_int(*parsed, "day");
      tap.shichen = get_int(*parsed, "shichen");
      tap.day_after = get_int(*parsed, "day_after");
      tap.success = get_bool(*parsed, "success");
      tap.command = dict_ref(*parsed, "command");
      out.push_back(std::move(tap));
    }
    return out;
  }();
  return play;
}

PlayReplay::PlayReplay(GameDataCenter& hub) : _hub(hub) {
  // The replay starts where the recording did: a new game with the played options.
  std::unique_ptr<GameDataCenter> fresh = new_played_hub();
  _moment.state = fresh->state();
  const auto& detector = fresh->modules().milestone_detector;
  _moment.milestones = detector ? detector->get_achieved_ids() : Value::array();
  fresh.reset();
  restore(_hub, _moment);
  // Must be set before `take_moment()`: the error makes `done()` true, which keeps it from calling
  // `tap()` on an empty play.
  if (recorded_play().empty()) _error = "the recorded play is empty";
  take_moment();
}

void PlayReplay::take_moment() {
  _moment.state = _hub.state();
  const auto& detector = _hub.modules().milestone_detector;
  _moment.milestones = detector ? detector->get_achieved_ids() : Value::array();
  _moment.day = day_of(_moment.state);
  // Past the last command `tap()` would throw, so the end moment gets an empty command and no day
  // check.
  if (done()) {
    _moment.next_command = Value::object();
    _moment.name = "end";
    return;
  }
  _moment.next_command = tap().command;
  _moment.name = "tap" + std::to_string(_at);
  if (_moment.day != tap().day) {
    _error =
        fmt("the recorded play no longer replays: command %d was sent on day %d, the replay is on day %d",
            static_cast<int64_t>(_at), tap().day, _moment.day);
  }
}

bool PlayReplay::advance() {
  if (done()) return false;
  // The caller may have run commands on the same hub since the moment was taken, so it is put back
  // before the recorded command is sent.
  restore(_hub, _moment);
  const Value result = _hub.dispatch(tap().command);
  const bool success = get_bool(result, "success");
  const int64_t after = day_of(_hub.state());
  if (success != tap().success || after != tap().day_after) {
    _error =
        fmt("the recorded play no longer replays: command %d (%s) gave success=%d on day %d, recorded "
            "success=%d on day %d",
            static_cast<int64_t>(_at), get_string(tap().command, "type").c_str(), success ? 1 : 0, after,
            tap().success ? 1 : 0, tap().day_after);
    // `_at` and `_moment` stay on the command that differed, so `index()` and `moment()` still
    // point at it.
    return false;
  }
  ++_at;
  take_moment();
  // `take_moment()` can itself set the error when the next command's day does not match. After the
  // last command this still returns true, and `done()` ends the caller's loop.
  return _error.empty();
}

namespace {
struct PlayedRests {
  std::vector<PlayedRest> rests;
  PlayedState end;
};
const PlayedRests& played_rests_and_end() {
  static const PlayedRests out = [] {
    PlayedRests r;
    PlayReplay replay(played_hub());
    while (!replay.done()) {
      // Recorded before `advance()`, while `moment()` is still the game before the rest was sent.
      if (get_string(replay.tap().command, "action_id") == "rest_conserve")
        r.rests.push_back(PlayedRest{replay.index(), replay.tap(), replay.moment()});
      if (!replay.advance()) break;
    }
    if (!replay.error().empty()) std::fprintf(stderr, "bench: %s\n", replay.error().c_str());
    // If the replay stopped early, this is the last moment it reached, and the name below follows
    // that day.
    r.end = replay.moment();
    r.end.name = "day" + std::to_string(r.end.day);
    return r;
  }();
  return out;
}
}  // namespace

const std::vector<PlayedRest>& played_rests() { return played_rests_and_end().rests; }
const PlayedState& play_end() { return played_rests_and_end().end; }

double median(std::vector<double>& samples) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  // For an even count this is the upper of the two middle samples: {4, 1, 3, 2} sorts to {1, 2, 3,
  // 4}, `mid` is 2 and the result is (2 + 3) / 2 = 2.5.
  const size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2.0;
}

}  // namespace tv::bench
