#include "BenchGame.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Files.h"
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
    const std::vector<PlayedState>& states = played_states();
    GameDataCenter& hub = played_hub();
    std::vector<RestMoment> out;
    for (size_t i = 0; i < states.size(); ++i) {
      restore(hub, states[i]);
      BenchPlayer player = players_at_moments().at(i);
      RestMoment r;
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
      if (!r.offered) {
        std::fprintf(stderr, "bench: from %s the home bar never offered the rest\n", states[i].name.c_str());
        r.at.state = states[i].state;
        r.at.next_command = rest_as_sent(Value::object());
      }
      r.at.name = states[i].name;
      r.at.day = day_of(r.at.state);
      const auto& detector = hub.modules().milestone_detector;
      r.at.milestones = r.offered && detector ? detector->get_achieved_ids() : states[i].milestones;
      out.push_back(std::move(r));
    }
    restore(hub, states.back());
    return out;
  }();
  return rests;
}

double median(std::vector<double>& samples) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2.0;
}

}  // namespace tv::bench
