/*
 * Computes a dashed rectangle from the control's current size and strokes it. `draw` takes its
 * lines from `segments`, which splits each inset edge through `dashes`; no segment is stored
 * between draws.
 */
#include "ui/components/ledger/HoldingUnlockFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Canvas.h"

namespace tv::ui {

HoldingUnlockFrame::HoldingUnlockFrame() : Control("HoldingUnlockFrame") {
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

std::vector<std::pair<float, float>> HoldingUnlockFrame::dashes(float length) {
  std::vector<std::pair<float, float>> out;
  // A dash starts every 21 px and the last is cut at the corner: a length of 50 gives 0–13, 21–34
  // and 42–50.
  for (float at = 0; at < length; at += DASH + GAP) out.emplace_back(at, std::min(at + DASH, length));
  return out;
}

std::vector<std::pair<gfx::Vec2, gfx::Vec2>> HoldingUnlockFrame::segments() const {
  std::vector<std::pair<gfx::Vec2, gfx::Vec2>> out;
  const float w = size().x - 2 * INSET, h = size().y - 2 * INSET;
  // Also keeps every edge length above zero for the division below.
  if (w <= 0 || h <= 0) return out;
  const gfx::Vec2 tl{INSET, INSET}, tr{INSET + w, INSET}, br{INSET + w, INSET + h}, bl{INSET, INSET + h};
  // Clockwise from the top-left corner, each edge from its own starting corner.
  const std::pair<gfx::Vec2, gfx::Vec2> edges[] = {{tl, tr}, {tr, br}, {br, bl}, {bl, tl}};
  for (const auto& [from, to] : edges) {
    const gfx::Vec2 d = to - from;
    // Each edge runs along one axis, so the larger component is its whole length.
    const float length = std::max(std::abs(d.x), std::abs(d.y));
    const gfx::Vec2 unit = d * (1.f / length);
    for (const auto& [a, b] : dashes(length)) out.emplace_back(from + unit * a, from + unit * b);
  }
  return out;
}

void HoldingUnlockFrame::draw(gfx::Canvas& canvas) {
  for (const auto& [a, b] : segments()) canvas.draw_line(a, b, INK, LINE_WIDTH, true);
}

}  // namespace tv::ui
