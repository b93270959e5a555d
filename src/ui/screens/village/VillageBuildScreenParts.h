#pragma once
// What the build page's two source files share: its art paths and the test of a cost still short.

#include <string>
#include <string_view>

#include "ui/view_models/ViewReads.h"
#include "ui/view_models/village/VillageBuildViewModel.h"

namespace tv::ui::village_build {

inline std::string art(std::string_view path) {
  return std::string(VillageBuildViewModel::ART_DIR) + std::string(path);
}

inline bool not_enough(const Value& cost) { return !ViewReads::flag(cost, "enough"); }

}  // namespace tv::ui::village_build
