#pragma once
// The roster module's services the hub calls (see ui/gameplay/core/GameModule.h).
// "roster_change" goes through SectionChangeApplier.

#include "ui/gameplay/core/GameModule.h"

namespace tv {

class IRosterSystem : public GameModule, public SectionChangeApplier {
 public:
  /// Job effects recomputed from the assignments; stored.
  virtual void refresh_runtime_effects(Value& state) const = 0;
  /// Members whose story unlock is open join; returns the ids that joined.
  virtual Value reconcile_story_unlocks(Value& state) const = 0;

  /// A new section whose owned list starts with the squad's active members
  /// when `include_squad_members` (the hub's new game knows the squad's
  /// initial section; `initial_state()` alone knows only the configuration).
  virtual Value initial_state_with_squad(const Value& squad_section, bool include_squad_members) const {
    (void)squad_section;
    (void)include_squad_members;
    return initial_state();
  }
  /// `section` brought to form (pass a copy to keep it as it was); the squad's active members are folded
  /// in only when `include_squad_members` (older saves listed them in the squad alone).
  virtual Value ensure_roster_defaults(Value section, const Value& squad_section,
                                       bool include_squad_members) const {
    (void)squad_section;
    (void)include_squad_members;
    return section;
  }
};

}  // namespace tv
