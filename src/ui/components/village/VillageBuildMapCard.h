#pragma once
// VillageBuildMapCard: the build page's map of the manor, 1080 × 1620 map
// units fitted to the card's width and dragged up and down, over drawn ground
// (lanes, the wall, fields), with one hotspot per building: the building drawn
// where it stands at its state (a plot, scaffolding, built by level) and its
// name plate beside it (while queued its short state, a thin progress bar and
// a warm pulse), a fixed info panel on the selected building
// (level step and its first three costs as stock bars, or the construction
// status), and the construction effect played at a building on request.
//
// Invariants: holds no game state and sends no command — a hotspot tap emits
// building_selected (the selection itself comes back with the next setup); a
// press that travels more than 7 px drags the map and selects nothing; the
// info panel takes every press on it (guidance on a material, never the map);
// the remembered image states live as long as the card.
// Parts by name: Margin/VBox/Header (TitleLabel, SubtitleLabel, WeatherLabel),
// Margin/VBox/MapFrame/MapScroll/MapContent/{MapApron, MapBackground, NodeLayer/BuildNode_<id>
// (BuildingStateIcon, Plate/Column/{NameLabel, StateLabel}, BuildProgress)}, MapFrame/{MapDragHint,
// SelectedBuildingInfo, ConstructionActionFX}.

#include <map>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Label;
class PanelContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ConstructionActionFX;
class MapDragViewport;

class VillageBuildMapCard : public KitWidget<gfx::Control> {
 public:
  static constexpr float MAP_WIDTH = 1080.f;
  static constexpr float MAP_HEIGHT = 1620.f;
  static constexpr float INFO_WIDTH = 426.f;
  static constexpr float INFO_HEIGHT = 270.f;

  /// The hotspot centre of a building in map units; the map's centre for an unknown id.
  static gfx::Vec2 hotspot_position(const std::string& building_id, bool* known = nullptr);
  /// The construction status a building shows (the selected card's own, else one made from its queue item).
  static Value status_for(const std::string& building_id, const Value& selected, const Value& queue_items);

  VillageBuildMapCard();

  void center_on_building(const std::string& building_id);
  void center_on_selected_building() { center_on_building(selected_id_); }
  void play_build_feedback(const std::string& building_id, const std::string& kind, const Value& context);
  void cancel_build_feedback();
  bool is_build_feedback_playing() const;
  void set_construction_progress(const std::string& building_id, double progress);
  /// A narrow page's info panel: the building's name and level on one line under a smaller picture,
  /// its rows closer, so that the map keeps a strip clear of it.
  void set_compact(bool compact);

  /// The anchor the effect gets for a building, in the map frame's coordinates.
  gfx::Vec2 effect_point(const std::string& building_id) const;
  float map_scale() const { return scale_; }
  gfx::Control* map_frame() const { return frame_; }
  MapDragViewport* viewport() const { return scroll_; }
  ConstructionActionFX* effect() const { return fx_; }

  Signal<const std::string&> building_selected;
  Signal<const Value&> material_guidance_requested;
  Signal<const std::string&> build_feedback_finished;

 protected:
  void _on_ready() override;
  void apply_view(const Value& data) override;

 private:
  void fit();
  void rebuild_hotspots();
  void place_hotspots();
  void rebuild_info();
  void on_info_pressed();
  float clear_offset(float wanted, float lowest, float highest) const;

  std::string selected_id_;
  Value selected_ = Value::object();
  Value buildings_ = Value::array();
  Value queue_items_ = Value::array();
  std::map<std::string, std::string> seen_states_;
  float scale_ = 1.f;
  bool pending_center_ = false;
  bool compact_ = false;

  gfx::Control* header_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* subtitle_ = nullptr;
  gfx::Label* weather_ = nullptr;
  gfx::Control* frame_ = nullptr;
  MapDragViewport* scroll_ = nullptr;
  gfx::Control* content_ = nullptr;
  gfx::Control* apron_ = nullptr;
  gfx::Control* background_ = nullptr;
  gfx::Control* nodes_ = nullptr;
  gfx::PanelContainer* info_ = nullptr;
  gfx::Label* hint_ = nullptr;
  gfx::VBoxContainer* info_column_ = nullptr;
  ConstructionActionFX* fx_ = nullptr;
};

}  // namespace tv::ui
