/*
 * Defines the slot holder's special members here because deleting through a `unique_ptr` needs the
 * complete type, which the includes below supply and the header only forward-declares.
 */
#include "ui/gameplay/core/GameModules.h"

#include "ui/gameplay/action/IChapter1ActionDirector.h"
#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/GameModule.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/mainline/IMainlineInterruptionStack.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"
#include "ui/gameplay/roster/IRosterSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/survival/IFamineSurvivalSystem.h"
#include "ui/gameplay/survival/IHouseholdHealthSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv {

// Out of line, where every slot's interface is complete.
GameModules::GameModules() = default;
// Slots are destroyed in reverse field order, so the services go before the modules and `survival`
// goes last.
GameModules::~GameModules() = default;
// Only ownership moves: the source's slots become null, while raw pointers to the modules
// themselves stay valid.
GameModules::GameModules(GameModules&&) noexcept = default;
// Assigns slot by slot in field order, deleting whatever a slot held before, so raw pointers to
// the old modules dangle afterwards.
GameModules& GameModules::operator=(GameModules&&) noexcept = default;

}  // namespace tv
