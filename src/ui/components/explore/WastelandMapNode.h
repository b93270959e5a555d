#pragma once
// WastelandMapNode: one place on the wasteland map: ring, icon, name, the squad
// mark on the node where the squad stands and the station mark where a member
// is stationed. It only shows what the card hands it; taps are found by the
// card (WastelandMapCard), so the marker itself takes no pointer input.
//
// Invariants:
//  - Always 128 x 156; a locked place is greyed, "unlocked" and "visited" look alike.
//  - Art we do not ship falls back to the node's icon character on a disc; the
//    ring is drawn, gold while the node is selected.
// Parts by name: RingTexture, IconTexture, IconPicture, TeamMarker, StationMarker, NameLabel.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
class Label;
class Panel;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class GlyphDisc;
class StandInIcon;

class WastelandMapNode : public gfx::Control {
 public:
  static constexpr gfx::Vec2 SIZE{128, 156};
  static constexpr const char* TEAM_MARKER_IMAGE = "assets/images/transparent/06_explore/045_team_marker.png";

  WastelandMapNode();

  /// Shows one node: its data, and whether it is the current and the selected one.
  void setup(const Value& data, const std::string& current_node_id, const std::string& selected_node_id);

  const std::string& node_id() const { return node_id_; }
  const Value& node_data() const { return node_data_; }
  bool is_selected() const { return selected_; }
  bool is_current() const { return current_; }
  /// What the marker draws (ring, name slip, squad and station marks), in its own coordinates:
  /// the roads stop at its edge so no line runs through its words.
  gfx::Rect2 footprint() const;

 protected:
  void draw(gfx::Canvas& canvas) override;

 private:
  std::string node_id_;
  Value node_data_ = Value::object();
  bool selected_ = false, current_ = false;
  gfx::Tween::Ref scale_tween_;

  gfx::TextureRect* ring_ = nullptr;
  gfx::TextureRect* icon_ = nullptr;
  StandInIcon* icon_picture_ = nullptr;
  GlyphDisc* team_ = nullptr;
  GlyphDisc* station_ = nullptr;
  gfx::Label* name_ = nullptr;
  gfx::Panel* plate_ = nullptr;
};

}  // namespace tv::ui
