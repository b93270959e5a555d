#pragma once
// WastelandJourneyLayer: the transparent layer over the map page that plays
// one journey phase at a time after the command already settled: a banner with
// a title, a progress bar and a status line, and on the map itself the squad's
// marker on a curved path with dust behind it (travel, return), a campfire
// with smoke and embers (camp) or a pulsing scout ring (scout), each closed by
// a sparkle. It reads nothing and holds no game state.
//
// Invariants:
//  - `finished` is emitted exactly once per phase: after the banner's exit, or
//    at once on skip; a skipped phase emits nothing later.
//  - The layer, its banner and its map pieces never take pointer input.
//  - Map pieces live in the marker parent given by the caller and are removed
//    when the phase ends; effects already spawned run out on their own.
// Parts by name: JourneyBanner/BannerColumn/{JourneyTitle, JourneyProgress, JourneyStatus};
// in the marker parent: JourneyMarker, JourneyCampfire, JourneyScoutRing.

#include <string>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
class Label;
class PanelContainer;
class ProgressBar;
}  // namespace tv::gfx

namespace tv::ui {

class WastelandJourneyLayer : public gfx::Control {
 public:
  static constexpr float TRAVEL_LIFT = 60, RETURN_LIFT = 40;
  static constexpr float BANNER_TOP = 60, BANNER_HIDDEN_TOP = -40, BANNER_HEIGHT = 260, BANNER_SIDE = 60;
  static constexpr double OPEN_SECONDS = 0.25, CLOSE_STEP_SECONDS = 0.15;

  /// The point t of the quadratic path from `from` to `to` bowed up by `lift`.
  static gfx::Vec2 path_point(gfx::Vec2 from, gfx::Vec2 to, float lift, float t);
  /// How many dust clouds a travel of `duration` leaves (1 to 6).
  static int dust_count(double duration);
  /// How many camp beats a camp of `duration` has (1 to 5).
  static int camp_beats(double duration);

  WastelandJourneyLayer();
  ~WastelandJourneyLayer() override;

  void play_travel(gfx::Vec2 from_pos, gfx::Vec2 to_pos, gfx::Control* marker_parent, double duration,
                   const std::string& title, const std::string& status_text);
  void play_return(gfx::Vec2 from_pos, gfx::Vec2 to_pos, gfx::Control* marker_parent, double duration,
                   const std::string& title, const std::string& status_text);
  void play_camp(gfx::Vec2 pos, gfx::Control* marker_parent, double duration, const std::string& title,
                 const std::string& status_text);
  void play_scout(gfx::Vec2 pos, gfx::Control* marker_parent, double duration, const std::string& title,
                  const std::string& status_text);
  /// Ends the running phase at once (nothing while idle or closing).
  void skip();

  bool is_active() const { return active_; }
  /// The travelling marker while a travel or return plays, else nullptr.
  gfx::Control* marker_piece() const { return marker_; }
  int dust_spawned() const { return dust_spawned_; }
  int smoke_spawned() const { return smoke_spawned_; }

  Signal<> finished;

 private:
  void open(const std::string& title, const std::string& status_text);
  void play_path(gfx::Vec2 from, gfx::Vec2 to, gfx::Control* parent, double duration, float lift, bool dust,
                 const std::string& title, const std::string& status_text);
  void play_in_place(gfx::Vec2 pos, gfx::Control* parent, double duration, bool camp,
                     const std::string& title, const std::string& status_text);
  void close();
  void remove_pieces();
  void kill_tweens();

  bool active_ = false, closing_ = false;
  int dust_spawned_ = 0, smoke_spawned_ = 0;
  gfx::Tween::Ref phase_tween_, banner_tween_, piece_tween_;
  gfx::Control* marker_ = nullptr;
  gfx::Control* campfire_ = nullptr;
  gfx::Control* scout_ring_ = nullptr;

  gfx::PanelContainer* banner_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::ProgressBar* progress_ = nullptr;
  gfx::Label* status_ = nullptr;
};

}  // namespace tv::ui
