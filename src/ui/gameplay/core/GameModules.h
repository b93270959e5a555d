#pragma once
// GameModules: the module and service slots a hub holds. The fields' order is
// the fixed dispatch order; the services after the modules are not in the
// dispatch list. Every slot may stay empty (a module the game does not have).
//
// The slots name the protocol's interfaces only, forward-declared: the
// composition root fills them with the concrete classes, and a file that
// calls a slot includes that slot's interface header.

#include <memory>

namespace tv {

class GameModule;
class IFamineSurvivalSystem;
class IWeatherSystem;
class IStorageSystem;
class IXinhuoSystem;
class IRosterSystem;
class ISquadSystem;
class IChapter1LongformSystem;
class IRunLifecycleSystem;
class ICalendarSystem;
class IPeriodSettlementSystem;
class IHouseholdHealthSystem;
class IChapter1ActionDirector;
class IMainlineInterruptionStack;
class IMilestoneDetector;

/// The modules and services a hub holds. Every slot may stay empty.
/// Dispatch asks the modules in the order of the fields below (the fixed
/// dispatch order); the services after them are not in the dispatch list.
struct GameModules {
  GameModules();
  ~GameModules();
  GameModules(GameModules&&) noexcept;
  GameModules& operator=(GameModules&&) noexcept;

  std::unique_ptr<IFamineSurvivalSystem> survival;
  std::unique_ptr<GameModule> mainline;
  std::unique_ptr<GameModule> story;
  std::unique_ptr<GameModule> evidence;
  std::unique_ptr<GameModule> quest;
  std::unique_ptr<GameModule> farm;
  std::unique_ptr<IWeatherSystem> weather;
  std::unique_ptr<GameModule> reputation;
  std::unique_ptr<GameModule> market;
  std::unique_ptr<GameModule> resource_economy;
  std::unique_ptr<GameModule> trade;
  std::unique_ptr<GameModule> tea;
  std::unique_ptr<GameModule> manor;
  std::unique_ptr<GameModule> tech;
  std::unique_ptr<GameModule> explore;
  std::unique_ptr<IStorageSystem> storage;
  std::unique_ptr<GameModule> cooking;
  std::unique_ptr<GameModule> hunting;
  std::unique_ptr<GameModule> workshop;
  std::unique_ptr<IXinhuoSystem> xinhuo;
  std::unique_ptr<IRosterSystem> roster;
  std::unique_ptr<ISquadSystem> squad;
  std::unique_ptr<GameModule> pawn;
  std::unique_ptr<IChapter1LongformSystem> longform;
  std::unique_ptr<IRunLifecycleSystem> run_lifecycle;
  std::unique_ptr<GameModule> venture;
  std::unique_ptr<ICalendarSystem> calendar;
  std::unique_ptr<IPeriodSettlementSystem> period;

  std::unique_ptr<IHouseholdHealthSystem> household_health;
  std::unique_ptr<IChapter1ActionDirector> action_director;
  std::unique_ptr<IMainlineInterruptionStack> interruption_stack;
  std::unique_ptr<IMilestoneDetector> milestone_detector;
};

}  // namespace tv
