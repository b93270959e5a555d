#pragma once
// TechConnectorLayer: the dashed lines between a tech node and its parents,
// drawn under the node cards. The page computes the lines (each a run of
// points, so a link can bend through the gaps between cards); this only draws
// them (width 6, dash 6, antialiased) and lets every touch through.

#include <vector>

#include "engine/gfx/Control.h"

namespace tv::ui {

class TechConnectorLayer : public gfx::Control {
 public:
  struct Line {
    std::vector<gfx::Vec2> points;  // in the layer's coordinates, at least two
    gfx::Color color;
  };

  TechConnectorLayer();
  void set_lines(std::vector<Line> lines);
  const std::vector<Line>& lines() const { return lines_; }
  void draw(gfx::Canvas& canvas) override;

 private:
  std::vector<Line> lines_;
};

}  // namespace tv::ui
