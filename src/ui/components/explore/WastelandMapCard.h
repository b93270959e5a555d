#pragma once
// WastelandMapCard: the framed, draggable canvas of the wasteland map: the
// ground picture, the routes between nodes, one marker per node, the halo of
// the node where the squad stands and a focus pulse. A drag pans, the zoom
// runs from 1.0 to 1.8 in steps or onto a focused node, and a tap reports
// the marker under it (`node_selected`) or the empty map
// (`map_background_clicked`). It never dispatches: the page passes taps on.
//
// Invariants:
//  - Content coordinates (those of RouteLayer) are the map's own: node centres,
//    the journey pieces and the pulse live there, and scale with the zoom.
//  - One press yields at most one node_selected; a press that moved more than
//    the kit's drag threshold is a pan and selects nothing.
//  - Every setup rebuilds the markers at the end of the frame and keeps the zoom.
//  - Scroll offsets stay within [0, content − view] on both axes.
// Parts by name: MapScroll/MapContent/{BgTexture, RouteLayer, NodeLayer}.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
class ScrollContainer;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class WastelandMapNode;
class WastelandMapRouteLayer;

class WastelandMapCard : public gfx::Control {
 public:
  static constexpr gfx::Vec2 DEFAULT_CANVAS_SIZE{941, 1672};
  static constexpr gfx::Vec2 DEFAULT_NODE_SPACE_SIZE{560, 320};
  static constexpr gfx::Vec2 DEFAULT_NODE_OFFSET{92, 335};
  static constexpr gfx::Vec2 DEFAULT_NODE_AREA_SIZE{765, 620};
  static constexpr float MIN_ZOOM = 1.0f, MAX_ZOOM = 1.8f, FOCUS_ZOOM = 1.28f;
  static constexpr double ZOOM_SECONDS = 0.22, PULSE_SECONDS = 1.6;

  /// Where the map's geometry puts a node: its `pos` in node space, as a content point.
  struct Geometry {
    gfx::Vec2 canvas = DEFAULT_CANVAS_SIZE, node_space = DEFAULT_NODE_SPACE_SIZE,
              offset = DEFAULT_NODE_OFFSET, area = DEFAULT_NODE_AREA_SIZE;
    static Geometry from(const Value& map_data);
    /// The content size for a view of `view` at `zoom`.
    gfx::Vec2 content_size(gfx::Vec2 view, float zoom) const;
    gfx::Vec2 content_point(gfx::Vec2 pos, gfx::Vec2 content) const;
  };
  /// A point given as a 2D point, an [x, y] array or an {x, y} dictionary; else the fallback.
  static gfx::Vec2 read_point(const Value& v, gfx::Vec2 fallback);

  WastelandMapCard();
  ~WastelandMapCard() override;

  void setup(const Value& map_data);
  void focus_on_node(const std::string& node_id);
  void restore_default_view(const std::string& node_id);
  float zoom_level() const { return zoom_; }
  bool zoom_by(float delta);
  void reset_zoom_and_center(const std::string& node_id);
  gfx::Vec2 get_node_position(const std::string& node_id) const;
  gfx::Control* get_marker_parent() const;
  void flash_focus(const std::string& node_id);

  const std::string& selected_node_id() const { return selected_; }
  gfx::Vec2 scroll_offset() const { return scroll_; }
  gfx::Vec2 content_size() const { return content_; }
  bool pulse_active() const { return pulse_active_; }
  /// The marker of a node id, or nullptr.
  WastelandMapNode* marker(const std::string& node_id) const;
  /// The panel laid over the map's foot (the destination drawer), in the view's coordinates; an empty
  /// rectangle for none. Centring keeps names clear of it or wholly under it.
  void set_bottom_cover(gfx::Rect2 cover) { bottom_cover_ = cover; }
  /// Centres the view on a node now (the rebuild and the zoom do it at the end of the frame).
  void center_on_node(const std::string& node_id);

  Signal<const std::string&> node_selected;
  Signal<> map_background_clicked;

 protected:
  void _enter_tree() override;
  void _resized() override;
  void draw(gfx::Canvas& canvas) override;

 private:
  void queue_rebuild();
  void rebuild();
  void update_content_size();
  void layout_markers();
  gfx::Vec2 inside(gfx::Vec2 at) const;
  std::string pending_center_;
  gfx::Rect2 bottom_cover_;
  void set_scroll(gfx::Vec2 offset);
  void animate_zoom(float target, const std::string& centre_id);
  void apply_zoom(float zoom);
  void defer_center(const std::string& node_id);
  void paint(gfx::Canvas& canvas);
  void on_scroll_input(const gfx::InputEvent& e);
  void report_click(const std::string& node_id);
  gfx::Vec2 view_size() const;

  Value map_data_ = Value::object();
  Value nodes_ = Value::array();
  Value routes_ = Value::array();
  std::string current_, selected_;
  Geometry geo_;
  std::map<std::string, gfx::Vec2> positions_;
  std::vector<WastelandMapNode*> markers_;
  float zoom_ = MIN_ZOOM;
  gfx::Vec2 content_{};
  gfx::Vec2 scroll_{};
  bool rebuild_pending_ = false;

  std::string pulse_node_;
  gfx::Vec2 pulse_centre_{};
  float pulse_progress_ = 0;
  bool pulse_active_ = false;
  gfx::Tween::Ref pulse_tween_, zoom_tween_;

  bool pressed_ = false, panning_ = false, reported_ = false;
  gfx::Vec2 press_point_{}, press_scroll_{};

  gfx::ScrollContainer* scroll_view_ = nullptr;
  gfx::Control* content_node_ = nullptr;
  gfx::TextureRect* bg_ = nullptr;
  WastelandMapRouteLayer* route_layer_ = nullptr;
  gfx::Control* node_layer_ = nullptr;
};

}  // namespace tv::ui
