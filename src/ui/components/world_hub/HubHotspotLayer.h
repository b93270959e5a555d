#pragma once
// HubHotspotLayer: the markers of one hub layer's hotspots — a button a place
// ("Hotspot_<id>") with its ring picture, its alert badge and the text under
// it, placed at the middle of the record's rectangle — and the lookup that
// finds the hotspot under a point of the scene. The xinhuo marker becomes the
// shortcut in the HUD's corner instead (marked SHORTCUT_META).
//
// Invariants: rebuild() forgets every earlier record; where two rectangles
// overlap, the earlier record wins; every marker is registered as the guide
// target "hotspot_<id>".

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/gfx/Types.h"

namespace tv {
class Trackable;
}
namespace tv::gfx {
class Button;
class Control;
}  // namespace tv::gfx

namespace tv::ui {

class HubHotspotLayer {
 public:
  static constexpr float XINHUO_SHORTCUT_SIZE = 120.f;
  /// The band at the foot of the shortcut that holds its points.
  static constexpr float XINHUO_LABEL_HEIGHT = 40.f;
  static constexpr const char* SHORTCUT_META = "world_hub_xinhuo_shortcut";
  static constexpr int Z_MARKER = 90;
  static constexpr const char* ALERT_TEXTURE = "assets/images/world_hub/interact/pack_manor_alert_small.png";
  using Press = std::function<void(const std::string& hotspot_id)>;

  /// {x, y, w, h} of a hotspot record (fractions of the scene area).
  static gfx::Rect2 hotspot_rect(const Value& record);
  static gfx::Vec2 marker_size(const Value& record);
  /// The markers whose picture carries their name (no text label).
  static bool picture_named(const std::string& hotspot_id);
  /// The text under a marker, as the hub view gives it.
  static std::string marker_label(const Value& record);
  static std::string ring_texture(const std::string& hotspot_id);

  /// Builds the markers of `records` into `host` (the xinhuo shortcut into
  /// `shortcut_parent`), each pressing `on_press` with its id while `owner`
  /// lives; answers the number built. The caller has cleared the hosts.
  int rebuild(const Value& records, gfx::Control* host, gfx::Control* shortcut_parent, float scene_width,
              const Trackable* owner, Press on_press);
  /// The hotspot whose rectangle holds `fraction` (of the scene area), or "".
  std::string at(gfx::Vec2 fraction) const;
  /// Fits the markers of `host` between `ceiling` and `floor` (in the host's
  /// units: the status panel's foot and the card's top), names included, so
  /// neither covers them: where they reach past either, their middles are
  /// drawn closer together, keeping their order; where even that leaves too
  /// little room (a taller card), they are drawn smaller, to 0.6 at most. A
  /// narrow page (`scale` under 1) draws them at that scale and moves a marker
  /// that then lies on another sideways, clear of it.
  void fit_between(gfx::Control* host, float ceiling, float floor, float scale) const;
  /// How far a marker's name reaches under the marker itself.
  static constexpr float LABEL_FOOT = 34.f;
  /// The least room between two markers moved apart.
  static constexpr float MARKER_GAP = 8.f;
  /// The record of a hotspot last built (nullptr when none).
  const Value* record(const std::string& hotspot_id) const;

 private:
  static gfx::Button* build_marker(const Value& record, float scene_w, const Trackable* owner,
                                   const Press& on_press);

  Value lookup_ = Value::object();
  std::vector<std::string> order_;
};

}  // namespace tv::ui
