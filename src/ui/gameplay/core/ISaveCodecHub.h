#pragma once
// ISaveCodecHub: all the save codec knows of a hub: what it reads to write a
// record or to bring a loaded state up to date, and the two things it asks
// of the hub while loading. The hub implements it, so the codec's source
// needs nothing of the hub's own.

#include <cstdint>

#include "engine/core/Value.h"

namespace tv {

struct GameModules;
struct HubConfig;
class TimeProgressionSystem;

class ISaveCodecHub {
 public:
  /// The live state (a record is written from it; nothing here writes it).
  virtual const Value& game_state() const = 0;
  /// The hub's content and build: balance, catalogue, roster, release configuration, profile.
  virtual const HubConfig& config() const = 0;
  /// The modules the defaults pass and the upgrades ask (absent ones are null).
  virtual const GameModules& module_slots() const = 0;
  /// The clock's rules, for the clock mirrors of a loaded state.
  virtual const TimeProgressionSystem& clock_rules() const = 0;
  /// A new game's state of the hub's data and modules: what a loaded state's kinds are repaired against.
  virtual Value new_game_state() const = 0;
  /// The market's material seed for a state written before it kept one.
  virtual int64_t legacy_material_seed(const Value& state) const = 0;

  /// The whole state was written: every section moves and the snapshots the hub keeps go.
  virtual void wrote_all() = 0;
  /// Plays on from a loaded state: it replaces the hub's own, and the rest of the game is brought up to
  /// it (the saved rolls, the starter items, the quests and the mainline, today's tea commission, the
  /// storage load); the snapshots are dropped.
  virtual void resume_loaded_state(Value state) = 0;

 protected:
  ~ISaveCodecHub() = default;
};

}  // namespace tv
