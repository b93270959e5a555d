#pragma once
// VillageMapBackdrop: the ground of a village map where the map painting is
// not packaged — parched earth, the lanes that run from the gate and the
// main house to every building, the field strips, the wall round the manor
// (or the village's fence), trees, stones and scrub that keep clear of the
// places the buildings stand on. Painted with cairo through the kit's
// stand-in painter once per plan and size, and kept in the shared cache.
//
// Invariants: draws only in its own rect, scaled to it; takes no pointer
// input; a packaged painting, when named and present, is drawn instead; an
// idle frame paints and uploads nothing.

#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Control.h"
#include "engine/gfx/Texture.h"

namespace tv::ui {

/// What a map's ground is drawn round, in fractions of the backdrop.
struct VillageGroundPlan {
  std::string id;                ///< names the plan in the picture cache
  std::vector<gfx::Vec2> spots;  ///< where the buildings stand (kept clear, reached by lanes)
  gfx::Vec2 hub{0.5f, 0.5f};     ///< the main house the lanes start from
  gfx::Vec2 gate{0.5f, 1.f};     ///< where the wall opens and the road leaves
  std::vector<gfx::Vec2> wall;   ///< the wall or fence, a closed line broken at the gate
  bool fence = false;            ///< a stake fence (the village) rather than a rammed-earth wall (the manor)
  std::vector<gfx::Rect2> fields;
};

class VillageMapBackdrop : public gfx::Control {
 public:
  explicit VillageMapBackdrop(std::string name = "MapBackdrop");

  void set_plan(VillageGroundPlan plan);
  const VillageGroundPlan& plan() const { return plan_; }
  /// Draws the packaged painting at `path` (covering the rect) instead when it exists; "" for none.
  void set_image_path(std::string_view path);
  bool shows_image() const { return image_ != nullptr; }

  void draw(gfx::Canvas& canvas) override;

 private:
  VillageGroundPlan plan_;
  gfx::TextureRef image_;
  gfx::TextureRef painted_;
  gfx::Vec2 painted_size_{};
};

}  // namespace tv::ui
