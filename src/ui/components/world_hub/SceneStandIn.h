#pragma once
// SceneStandIn: the hub's scene where its video and pictures are not packaged
// — the inside of the house, the yard, the manor or the wide world — painted by
// the kit with the things the layer's hotspots name where they stand (the door,
// the rice vat, the stove, the water jar, the drying mat, the tea house, the
// fields, the county, the back mountain, the riverbed), so a layer always reads
// as the place it is.
//
// Invariants: draws only in its own rect; takes no pointer input; a kind it
// does not know draws the yard.

#include <string>

#include "ui/components/kit/StandInPicture.h"

namespace tv::ui {

class SceneStandIn : public StandInPicture {
 public:
  /// "home_inner", "home_outer", "manor" or "world".
  explicit SceneStandIn(std::string kind = "home_inner", std::string name = "SceneStandIn");

  void set_kind(std::string kind);
  const std::string& kind() const { return kind_; }

 private:
  std::string kind_;
};

}  // namespace tv::ui
