#pragma once
// StandInScenes: what each stand-in picture shows. A scene is named by an id
// and a few parameters (which shop, which place and hour, which room, the
// dish's colours); paint() draws it with StandInPainter and captions() names
// the texts laid over it (a sign's words, a room's name). Pages pick a scene;
// they never draw one themselves.
//
// Scenes: "market_square" {keep_clear}, "shop_front" {shop, sign}, "kitchen" {pot, dish},
// "hunting_ground" {animal (empty: none), dial, retreat}, "story_scene" {place, time},
// "tea_house_hall" {sign}, "wasteland_terrain", "bad_ending" {ending},
// "hub_room" {room}. An unknown id paints a plain landscape.
//
// Invariants: painting reads only the scene id, its parameters and the
// picture's size; captions are placed in fractions of the picture.

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Types.h"

namespace tv::ui {

class StandInPainter;

/// A text laid over a stand-in: where (fractions of the picture), how big (a share of its height, never
/// below the readable floor), in which face and colour.
struct StandInCaption {
  std::string text;
  gfx::Rect2 area;
  float size = 0.1f;
  gfx::FontRole font = gfx::FontRole::Brush;
  gfx::Color color{0.1f, 0.08f, 0.06f, 1};
  gfx::Color outline{0, 0, 0, 0};
  bool vertical = false;  ///< one character a line (a hanging banner)
};

class StandInScenes {
 public:
  StandInScenes() = delete;

  static void paint(const std::string& scene, const Value& params, StandInPainter& p);
  static std::vector<StandInCaption> captions(const std::string& scene, const Value& params);

  /// The story place a scene title or picture path speaks of ("ruined_house", "riverbed", "manor", …).
  static std::string place_of(const std::string& text);
  /// The hour a time text speaks of ("dawn", "day", "dusk", "night").
  static std::string time_of(const std::string& text);
  /// The colours of a dish in the pot, from its name.
  static Value dish_colors(const std::string& dish_name);
};

}  // namespace tv::ui
