#pragma once
// SpotlightDim: the dim laid round a target a guide points at. Four pieces
// (above, left, right and below the hole) are added to the host, so they
// draw where the host puts them and catch taps everywhere but the hole.
//
// Invariants:
//  - cover() leaves the hole (cut to the screen) undimmed and the rest
//    dimmed; a piece with nothing to cover is hidden.
//  - A hole that is off the screen, or too thin to tap, dims everything.
//  - The pieces belong to the host; the part only keeps their addresses.

#include "engine/gfx/Types.h"

namespace tv::gfx {
class ColorRect;
class Control;
}  // namespace tv::gfx

namespace tv::ui {

class SpotlightDim {
 public:
  /// Adds the four hidden pieces to `host` (named BlockerTop/Left/Right/Bottom).
  void build(gfx::Control& host, gfx::Color color);
  /// Dims the screen round `hole` (in the host's coordinates).
  void cover(gfx::Vec2 screen, gfx::Rect2 hole);
  /// Dims the whole screen with one piece.
  void dim_all(gfx::Vec2 screen);
  /// Hides every piece.
  void clear();

 private:
  gfx::ColorRect* pieces_[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace tv::ui
