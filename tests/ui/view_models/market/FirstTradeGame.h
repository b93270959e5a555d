#pragma once
// A real game played by commands, as a player would, from a new game to the
// mainline's first trades: the saves at the start of the first sale and of the
// first order. Played once per test binary; load a save into a hub to use it.

#include <string>

#include "engine/core/Value.h"

namespace tv::games {

/// The save at the start of the beat `beat_id` ("beat_first_sale",
/// "beat_first_order"), its intro story read; an empty object when the play
/// did not get there.
const Value& save_at_beat(const std::string& beat_id);

}  // namespace tv::games
