#pragma once
// SquadFormationViewModel: the expedition formation page's view from one
// snapshot. Reads only `squad_overview`; copies what the page marks up and adds
// the texts the read model lacks: member progress lines, the task's journey,
// risk badge, scout bonus and preview picture, the five-item resource strip,
// a selection flag on each formation and the companion-bond captions.
// Pure and static: never changes the snapshot, holds nothing between calls.

#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {

class SquadFormationViewModel {
 public:
  static constexpr const char* SCENE_BASE = "assets/images/transparent/29_v3ui/squad/scenes/";
  static constexpr const char* DEFAULT_FORMATION_ID = "yu_lin";

  static Value build_formation_view(const Value& snapshot);

  /// The packaged preview picture of a task id, or "" when the file is not packaged.
  static std::string resolve_preview_image(const std::string& task_id);
  /// A name of at most two characters as it is, else its last two (blanks trimmed first).
  static std::string compact_member_name(std::string_view name);
  /// The view shown before the squad is readable.
  static Value empty_view();
};

}  // namespace tv
