#pragma once
// VillageArt: how the village pages show a picture we may not ship — the
// packaged image when it loads, else a drawn building (StandInBuildings) for
// a building's art, the kit's drawn icon for a thing it draws, or a glyph disc
// with the thing's first character in the palette for the rest — the side
// card and the buttons they all set the same way.
//
// Invariants: a picture never fails and never shows an empty box; a missing
// image only switches to its stand-in.

#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/StyleBox.h"
#include "ui/components/kit/StandInBuildings.h"

namespace tv::gfx {
class Button;
}

namespace tv::ui {

class VillageArt {
 public:
  VillageArt() = delete;

  /// A square picture of `side` px: the image at `path` (kept in aspect), else the kit's drawing of what
  /// the path names (a material, a mark), else a disc with `glyph`'s first character.
  static gfx::Control* picture(gfx::Control* parent, const std::string& name, std::string_view path,
                               std::string_view glyph, float side, gfx::Color disc);
  /// A building's picture of `size` px: the packaged image at `path` when the file is there, else building
  /// `id` drawn in `state` at `level`. It takes no pointer input.
  static gfx::Control* building(gfx::Control* parent, const std::string& name, std::string_view path,
                                std::string_view id, StandInBuildings::State state, int level,
                                gfx::Vec2 size);
  /// The same for a building's map entry or card: its `image`, its `image_state` and the level its `level`
  /// text names ("等级 2"), else `current_level`.
  static gfx::Control* building(gfx::Control* parent, const std::string& name, const Value& entry,
                                gfx::Vec2 size);
  /// The level a building's entry stands at: `current_level`, else the number in its `level` text, else 0.
  static int level_of(const Value& entry);
  /// The build page's side card: card paper in a mud-wall line, 18 px inside.
  static gfx::StyleBoxFlat card();
  /// A button in the kit's popup look: "yellow" (ink text), "red" (light text) or "dark" (muted text).
  /// `pad` above 0 sets the space above and below its text (a narrow page's shorter rows).
  static gfx::Button* button(gfx::Control* parent, const std::string& name, const std::string& text,
                             std::string_view kind, gfx::Vec2 min_size, float pad = 0);
  /// Frees every child at the end of the frame (a button reporting this press may be among them).
  static void clear(gfx::Control* box);
};

}  // namespace tv::ui
