#pragma once
// Shared pieces of the reliability tests: a scratch user folder, counts taken
// from the environment, the command types the hub's modules settle, random
// valid play and the invariants every step must keep.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Value.h"

namespace tv {

class GameDataCenter;

namespace reliability {

/// A whole number from the environment, `def` when unset or not a positive number.
int64_t env_count(const char* name, int64_t def);

/// A fresh folder under the system temp folder, set as the user data folder for
/// its life and removed afterwards.
class ScratchUserDir {
 public:
  explicit ScratchUserDir(const std::string& tag);
  ~ScratchUserDir();
  ScratchUserDir(const ScratchUserDir&) = delete;
  ScratchUserDir& operator=(const ScratchUserDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::string previous_root_;
};

/// Every command type the hub's present modules list in handled(), in dispatch order.
std::vector<std::string> handled_types(const GameDataCenter& hub);

/// The clock as one count of shichen (absolute day * 12 + shichen).
int64_t clock_ticks(const Value& state);

/// How far a game has come, across restarts: the run number, then the clock.
/// A restart sets the clock back to the first morning but raises the run.
int64_t play_progress(const Value& state);

/// True for a successful rewind to a checkpoint or restart with memory: the
/// only commands that may set the clock back.
bool travels_back_in_time(const Value& command, const Value& result);

/// "" when the state keeps the invariants, else what broke: the clock did not
/// move backwards from `previous_ticks`, inventory counts are whole and >= 0,
/// the logs stay within their caps (the action log in bytes too).
std::string broken_invariant(const Value& state, int64_t previous_ticks);

/// One valid command of ordinary play, chosen by `rng`: an available survival
/// action, else a period advance; a restart once the run has ended.
Value random_valid_command(const GameDataCenter& hub, SeededRng& rng);

}  // namespace reliability
}  // namespace tv
