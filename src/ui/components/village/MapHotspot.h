#pragma once
// MapHotspot: one building or place on a village map, as a button: its
// picture where it stands and its name plate beside it, never over it. The
// button's rectangle holds both; a press counts only on the picture or the
// plate, so the empty corner of the rectangle leaves the map to its
// neighbours. The plate's look follows the button's state (the selected look
// under the finger); an optional halo is drawn round both.
//
// place_plates() is the one rule for where the plates go: beside each
// picture, on a side that covers no picture and no other plate, inside the
// map's bounds.
//
// Invariants: the picture and the plate never overlap; the children named
// `picture` and `plate` are kept at their rectangles whenever set_parts runs.

#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/Button.h"
#include "engine/gfx/StyleBox.h"

namespace tv::ui {

class MapHotspot : public gfx::Button {
 public:
  explicit MapHotspot(std::string name);

  /// The picture's and the plate's rectangles in the map's coordinates: the button takes their union.
  void set_parts(const gfx::Rect2& picture, const gfx::Rect2& plate);
  /// Both in the button's own coordinates.
  const gfx::Rect2& picture_rect() const { return picture_; }
  const gfx::Rect2& plate_rect() const { return plate_; }
  /// The children kept at the picture's and the plate's rectangles.
  void set_picture(gfx::Control* picture) { picture_node_ = picture; }
  void set_plate(gfx::Control* plate) { plate_node_ = plate; }
  gfx::Control* plate() const { return plate_node_; }

  void set_plate_looks(gfx::StyleBox normal, gfx::StyleBox active);
  /// A look round the whole hotspot while it is hovered or pressed.
  void set_halo(std::optional<gfx::StyleBox> hover, std::optional<gfx::StyleBox> pressed);

  /// Where the plates of `pictures` go: each plate of `sizes[i]` beside its picture (below, right, left,
  /// the same slid along the picture's side, the corners, then above when `above`), `gap` from it, on a
  /// side that meets no picture, no other plate and no `reserved` rectangle and stays inside `bounds`;
  /// each plate on the first such side left once the others have theirs. A plate's name (`names[i]`,
  /// when given: its size, and its distance from the plate's side and top) stays within NAME_REACH of
  /// its picture, laid out as name_box() says. When no such arrangement exists, each plate in order on
  /// the side that covers least.
  static std::vector<gfx::Rect2> place_plates(const std::vector<gfx::Rect2>& pictures,
                                              const std::vector<gfx::Vec2>& sizes, const gfx::Rect2& bounds,
                                              float gap, const std::vector<gfx::Rect2>& reserved = {},
                                              bool above = true, const std::vector<gfx::Rect2>& names = {});
  /// How far a name may stand from its picture and still read as its name.
  static constexpr float NAME_REACH = 16.f;
  /// Where a plate stands by its picture: wholly to its right, wholly to its left, or across (over or
  /// under it).
  enum class Side { Across, Right, Left };
  static Side side_of(const gfx::Rect2& plate, const gfx::Rect2& picture);
  /// A plate's words lean towards its picture: centred across it, from the plate's left side when the
  /// plate stands to its right, to the plate's right side when to its left. The box of a name of
  /// `name.size`, `name.pos.x` from that side and `name.pos.y` from the plate's top.
  static gfx::Rect2 name_box(const gfx::Rect2& plate, const gfx::Rect2& picture, const gfx::Rect2& name);

 protected:
  bool has_point(gfx::Vec2 local) const override;
  void draw(gfx::Canvas& canvas) override;

 private:
  void place_children();

  gfx::Rect2 picture_{}, plate_{};
  gfx::Control* picture_node_ = nullptr;
  gfx::Control* plate_node_ = nullptr;
  gfx::StyleBox plate_normal_, plate_active_;
  std::optional<gfx::StyleBox> halo_hover_, halo_pressed_;
};

}  // namespace tv::ui
