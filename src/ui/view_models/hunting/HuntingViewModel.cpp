/*
 * Flattens the snapshot's hunting section into a single dictionary for the page and adds energy
 * and day from the snapshot's top level. It passes values on without computing or filtering.
 */
#include "ui/view_models/hunting/HuntingViewModel.h"

#include "ui/view_models/ViewReads.h"

namespace tv {

Value HuntingViewModel::build_view(const Value& snapshot) {
  using R = ViewReads;
  // Weather falls back to drought_heat and day to 1.
  const Value& overview = R::section(snapshot, "hunting_overview");
  return Value{{"animals", R::list(overview, "animals")},
               {"active_session", R::copy_dict(overview, "active_session")},
               {"tools", R::list(overview, "tools")},
               {"daily_attempts_remaining", R::whole(overview, "daily_attempts_remaining")},
               {"hunting_skill", R::whole(overview, "hunting_skill")},
               {"injury_level", R::whole(overview, "injury_level")},
               {"weather", R::text(overview, "weather", "drought_heat")},
               {"energy", R::whole(snapshot, "energy")},
               {"day", R::whole(snapshot, "day", 1)}};
}

}  // namespace tv
