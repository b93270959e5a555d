#pragma once
// WorldMapOverlay: the whole-screen wasteland map page: a header (back button,
// title, weather, date and four status chips), the map canvas with its rail of
// category filters and three map tools, a destination drawer that slides up
// over the lower map with the place's details, its station status and its
// action slots, a feedback line, the station modal and the journey layer.
//
// It issues no game command: it draws one view dictionary (built by
// WastelandMapViewModel), reports the player's taps through four signals and
// plays the transitions and messages its host asks for.
//
// Invariants:
//  - The active filter, the drawer state and the embedded flag survive every
//    setup; a setup redraws header, map and drawer from the new view.
//  - The slots are go (or, standing at a place, the return home), scout (or the
//    camp) and station; a locked action makes a disabled slot that emits nothing.
//  - `journey_finished` follows every play_action_transition exactly once.
//  - Under NARROW_WIDTH the filters and tools sit in a strip above the map, never on it.
// Parts by name: ParchmentBackdrop; HeaderPanel/HeaderMargin/HeaderVBox/{HeaderTop/{BackButton,
// TitleTexture, TitleLabel, HeaderStatus/{WeatherRow/{WeatherIcon, WeatherLabel}, DayLabel}},
// StatusRow}; MapRegion/{WastelandMapCard, FilterRail/Filter_<id>, MapTools/{ZoomInButton,
// CenterMapButton, ZoomOutButton}}; DetailPanel/DetailMargin/DetailVBox/{TitleRow/{LocationTitle,
// EnterLocationButton}, DangerLabel, DetailBody/{SceneThumbnail, InfoVBox/{SceneTagline,
// LocationDescription, TravelCostLabel, RewardLabel}}, StationStatusPanel/StationColumn/{
// StationStatusLabel, StationProgress}, ActionGrid/{PrimaryAction, SecondaryAction, StationAction}};
// FeedbackLabel; StationModalDim; WorldMapJourneyLayer.

#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
class Button;
class HBoxContainer;
class Label;
class PanelContainer;
class ProgressBar;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class KitText;

class ActionChoiceButton;
class GlyphDisc;
class StandInIcon;
class WastelandJourneyLayer;
class WastelandMapCard;
class WastelandStationModal;

class WorldMapOverlay : public gfx::Control {
 public:
  struct Filter {
    const char* id;
    const char* title;
  };
  static const std::vector<Filter>& FILTERS();
  static constexpr float ZOOM_STEP = 0.18f;
  static constexpr float DRAWER_SLIDE = 150.f;
  static constexpr double DRAWER_SECONDS = 0.22, DRAWER_FADE_SECONDS = 0.16, FEEDBACK_SECONDS = 2.4;
  static constexpr int JOURNEY_Z = 180, FILTER_Z = 121;

  /// `map_data` reduced to one category (the current and selected nodes always stay).
  static Value filter_map_data(const Value& map_data, const std::string& filter_id);
  /// Seconds a journey plays for a command that moved the in-day counter by `delta`.
  static double journey_seconds(int64_t delta);

  WorldMapOverlay();
  ~WorldMapOverlay() override;

  void setup(const Value& view_data);
  void set_embedded_mode(bool enabled);
  void show_destination_drawer();
  void hide_destination_drawer();
  std::string selected_node_id() const;
  std::string current_node_id() const;
  Value action_for_type(const std::string& action_type) const;
  void play_action_transition(const std::string& action_type, const Value& result,
                              const std::string& old_current_id, const std::string& old_selected_id);
  void show_feedback(const std::string& title, const std::string& body = "", bool danger = false);
  void focus_node(const std::string& node_id);
  /// Makes a filter active, as its button does.
  void select_filter(const std::string& filter_id);

  const std::string& active_filter() const { return active_filter_; }
  bool drawer_visible() const { return drawer_visible_; }
  WastelandMapCard* map_card() const { return card_; }
  WastelandJourneyLayer* journey_layer() const { return journey_; }
  WastelandStationModal* station_modal() const { return modal_; }

  Signal<const std::string&> node_selected;
  Signal<const Value&> action_requested;
  Signal<const std::string&, const std::string&> journey_finished;
  Signal<> back_requested;
  /// The enter button of the place where the squad stands (its node id).
  Signal<const std::string&> location_requested;

 protected:
  void _resized() override;

 private:
  void build();
  void build_header();
  void build_map();
  void build_drawer();
  void rebuild_filters();
  void redraw_map();
  void apply_header();
  void apply_drawer();
  void apply_station_line();
  void apply_slots();
  void press_slot(int slot);
  void relayout();
  /// Sizes what a narrow page draws smaller (the header's back button and title, the chips' icons,
  /// the drawer's picture) and places the filter and tool buttons for the page's width.
  void fit_to_width();
  void place_rails();
  /// A page narrower than this (a 720 phone) sets its filters and tools in a strip over the map, not on it.
  static constexpr float NARROW_WIDTH = 900.f;
  // The strip's height: a filter's glyph, drawn a line high, keeps inside its button's border.
  static constexpr float STRIP_H = 60.f;
  static constexpr float FILTER_W = 58.f;
  bool narrow_ = false;
  KitText* title_ = nullptr;
  void place_drawer(float slide, float alpha);
  /// Tells the map where the drawer lies over it (or that nothing does).
  void cover_map(bool covered);
  void play(const char* key);

  Value view_ = Value::object();
  std::string active_filter_ = "all";
  Value display_actions_[3];
  bool embedded_ = false;
  bool drawer_visible_ = false, drawer_hiding_ = false;
  float drawer_slide_ = 0;
  gfx::Tween::Ref drawer_tween_;
  gfx::Rect2 drawer_rest_{};

  gfx::Control* backdrop_ = nullptr;
  gfx::PanelContainer* header_ = nullptr;
  gfx::Button* back_ = nullptr;
  gfx::Label* weather_ = nullptr;
  GlyphDisc* weather_icon_ = nullptr;
  gfx::Label* day_ = nullptr;
  gfx::HBoxContainer* status_row_ = nullptr;
  gfx::Control* map_region_ = nullptr;
  WastelandMapCard* card_ = nullptr;
  gfx::Control* filter_rail_ = nullptr;
  gfx::Control* tools_ = nullptr;
  gfx::PanelContainer* drawer_ = nullptr;
  gfx::Label* location_title_ = nullptr;
  gfx::Button* enter_location_ = nullptr;
  gfx::Label* danger_ = nullptr;
  StandInIcon* thumbnail_ = nullptr;
  gfx::Label* tagline_ = nullptr;
  gfx::Label* description_ = nullptr;
  gfx::Label* cost_ = nullptr;
  gfx::Label* reward_ = nullptr;
  gfx::Label* station_line_ = nullptr;
  gfx::ProgressBar* station_progress_ = nullptr;
  ActionChoiceButton* slots_[3] = {nullptr, nullptr, nullptr};
  gfx::Label* feedback_ = nullptr;
  WastelandStationModal* modal_ = nullptr;
  WastelandJourneyLayer* journey_ = nullptr;
};

}  // namespace tv::ui
