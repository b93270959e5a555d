/*
 * Keeps the lines it was last given and draws a dash between each pair of neighbouring points.
 */
#include "ui/screens/tech/TechConnectorLayer.h"

#include "engine/gfx/Canvas.h"

namespace tv::ui {

TechConnectorLayer::TechConnectorLayer() : gfx::Control("ConnectorLayer") {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

void TechConnectorLayer::set_lines(std::vector<Line> lines) {
  lines_ = std::move(lines);
  queue_redraw();
}

void TechConnectorLayer::draw(gfx::Canvas& canvas) {
  // Comparing i + 1 with the size lets an empty or one-point line draw nothing.
  for (const Line& l : lines_)
    for (size_t i = 0; i + 1 < l.points.size(); ++i)
      canvas.draw_dashed_line(l.points[i], l.points[i + 1], l.color, 6.f, 6.f, 6.f);
}

}  // namespace tv::ui
