#pragma once
// FarmStandInArt: the pictures the farm field draws when its packaged art is
// missing, made on the CPU once per size: a plot's shape (a strip of field
// seen slightly from above, soft at its edges, clear in the slot's corners so
// taps there miss the plot), its dry, tilled, wet and ash ground, its gold
// selection edge, the water stream and the reveal noise.
//
// Invariants: every picture of one size shares the mask's shape; pictures are
// kept by kind and size in the kit's one cache of drawn pictures
// (StandInPicture::cached) and keep their pixels, so a hit mask can read them.

#include <string_view>

#include "engine/gfx/Texture.h"

namespace tv::ui {

class FarmStandInArt {
 public:
  enum class Kind { Mask, Dry, Tilled, Wet, Ash, Selection, Stream, Noise };

  FarmStandInArt() = delete;

  /// The stand-in of `kind` for a slot of `width` x `height` design pixels.
  static gfx::TextureRef picture(Kind kind, int width, int height);
  /// The alpha of the plot shape at a point given as fractions of the slot (0..1).
  static float shape_alpha(float u, float v, int width, int height);
};

}  // namespace tv::ui
