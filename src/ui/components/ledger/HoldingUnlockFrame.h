#pragma once
// HoldingUnlockFrame: the dashed ink outline around the entry that buys a
// further holding: the place of a field the household does not own yet.
//
// Invariants:
//  - It takes no data and has no states; every touch passes through it.
//  - Its measures are fixed pixels of the frame (they do not follow a page's
//    scale): inset 3, dashes 13, gaps 8, line width 2.
//  - Each edge starts afresh with a dash at its corner.

#include <utility>
#include <vector>

#include "engine/gfx/Control.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

class HoldingUnlockFrame : public gfx::Control {
 public:
  static constexpr float INSET = 3.f;
  static constexpr float DASH = 13.f;
  static constexpr float GAP = 8.f;
  static constexpr float LINE_WIDTH = 2.f;
  static constexpr gfx::Color INK = UIStyle::COLOR_MUD_WALL;

  HoldingUnlockFrame();

  /// The dashes along an edge of `length`, as {from, to} distances from its corner.
  static std::vector<std::pair<float, float>> dashes(float length);
  /// The drawn segments, in drawing order (top, right, bottom, left); empty when the outline has no area.
  std::vector<std::pair<gfx::Vec2, gfx::Vec2>> segments() const;

  void draw(gfx::Canvas& canvas) override;
};

}  // namespace tv::ui
