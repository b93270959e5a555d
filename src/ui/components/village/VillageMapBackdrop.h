#pragma once
// VillageMapBackdrop: the village drawn in the palette where the map painting
// is not packaged — parched ground, the lanes between the yards, field strips,
// the dry well and the fence line — so the map reads as the village.
//
// Invariants: draws only in its own rect, scaled to it; takes no pointer input.

#include "engine/gfx/Control.h"

namespace tv::ui {

class VillageMapBackdrop : public gfx::Control {
 public:
  explicit VillageMapBackdrop(std::string name = "MapBackdrop");
  void draw(gfx::Canvas& canvas) override;
};

}  // namespace tv::ui
