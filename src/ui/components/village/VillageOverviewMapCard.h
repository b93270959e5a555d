#pragma once
// VillageOverviewMapCard: the village as a painted map (its drawn ground where
// the painting is not shipped) with one button per place (home, knowledge,
// construction, farm, workshop, tea house, defence): the place drawn where it
// stands, a status badge over it and its name plate (name and one-line
// detail) beside it; pressing one emits route_selected with its route. It
// knows nothing of the game: it lays out the place entries its owner hands it.
//
// Invariants: an entry without a route gets no button; in the static layout
// the map is fixed and centred (43 % of any extra height above) and never
// dragged; in the draggable layout a drag moves the map freely and snaps it
// back into its bounds on release, and the first drag hides the hint for good.
// Parts by name: MapContent/{MapBackground, NodeLayer/VillageRoute_<route>/{Picture, StatusBadge,
// NamePlate/Names/{PlaceName, PlaceDetail}}}, DragHint.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class VillageMapBackdrop;

class VillageOverviewMapCard : public KitWidget<gfx::Control> {
 public:
  static constexpr const char* BG_PATH = "assets/images/transparent/21_bg/bg_building.png";
  static constexpr float BG_WIDTH = 941.f;
  static constexpr float BG_HEIGHT = 1672.f;
  static constexpr float EDGE_PADDING = 80.f;
  static constexpr double DRAG_HINT_FADE_DELAY = 2.0;
  static constexpr double DRAG_HINT_FADE_DURATION = 0.5;
  /// A place's picture is this wide at map scale 1.
  static constexpr float PICTURE_WIDTH = 136.f;

  /// Where a route's place sits when its entry names no position (fractions of the art).
  static gfx::Vec2 fallback_position(const std::string& route);

  VillageOverviewMapCard();

  float map_scale = 1.35f;
  /// The width a place's picture is drawn at; 0 draws it PICTURE_WIDTH × map_scale wide.
  float picture_width = 0;

  gfx::Vec2 content_position() const;
  /// The size a place's picture is drawn at.
  gfx::Vec2 picture_size() const;
  gfx::Rect2 pan_bounds() const { return bounds_; }

  Signal<const std::string&> route_selected;

 protected:
  void _on_ready() override;
  void apply_view(const Value& data) override;
  void _resized() override { layout(); }
  void _process(double delta) override;
  /// The drag hint counts down to its fade.
  bool is_animating() const override;
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  void layout();
  void rebuild();

  Value buildings_ = Value::array();
  bool static_ = false, dragging_ = false, dragged_ = false;
  gfx::Vec2 anchor_{};
  gfx::Rect2 bounds_{};
  double hint_timer_ = 0;
  float hint_alpha_ = 0.85f;

  gfx::Control* content_ = nullptr;
  VillageMapBackdrop* background_ = nullptr;
  gfx::Control* nodes_ = nullptr;
  gfx::Label* hint_ = nullptr;
};

}  // namespace tv::ui
