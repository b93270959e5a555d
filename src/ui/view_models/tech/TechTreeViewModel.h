#pragma once
// TechTreeViewModel: the tech tree page's view from a full snapshot: header
// chips, hero, progress summary, category tabs with their target nodes, the
// tier rows of the active category, the selected node's detail, the current
// research, the cost and effect panels, the related industry lines and the
// bottom actions.
//
// Invariants:
//  - Pure and static; computes no game rule: states, costs, requirement texts
//    and actions are the tech module's, only picked, defaulted, shortened and
//    worded here. Writes nothing back into the snapshot.
//  - Without `tech_overview` the view is the fixed placeholder one.

#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {

class TechTreeViewModel {
 public:
  static constexpr const char* TITLE_LOGO = "assets/images/transparent/11_tech_ui/tech_title_badge.png";

  static Value build_view(const Value& snapshot);
  /// The state text a node state reads as ("已落地", "可研究", "推演中", else "未解锁").
  static std::string state_text(std::string_view state);
  /// At most `n` code points: a longer text keeps `n - 1` and ends in "…".
  static std::string shorten(std::string_view text, size_t n);
};

}  // namespace tv
