#pragma once
// HubSceneCanvas: the world hub's full-bleed scene — the three scene layers
// (home, manor, world) under their layer controller, each with its drawn
// scene, its film, its weather light, its place name and the host of its
// hotspot markers; the ground under a scene shorter than the phone (packed
// earth rising into the scene's foot, never a flat band), the ink transition mask
// and the weather overlay's target. The page says which layer, home space and
// operator show; the canvas picks the films and plays the transition.
//
// Invariants:
//  - Only the shown layer's film plays and shows; the others are paused.
//  - A layer without a packaged film shows its drawn scene.
//  - One ink transition at a time; while it runs `transition_active()` holds,
//    and its end is reported once, also when no transition can be drawn
//    (headless, or before ready).

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Material.h"
#include "ui/tokens/UIStyle.h"

namespace tv::gfx {
class ColorRect;
class Label;
class VideoControl;
}  // namespace tv::gfx

namespace tv::ui {

class SceneLayerController;
class SceneStandIn;

class HubSceneCanvas : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "FullBleedSceneRoot";
  static constexpr double TRANSITION_COVER_SECONDS = 0.18;
  static constexpr double TRANSITION_REVEAL_SECONDS = 0.28;
  static constexpr float TRANSITION_INK_MAX_ALPHA = 0.78f;
  static constexpr double VIDEO_PRIME_MAX_SECONDS = 0.14;
  static constexpr float SCENE_VIDEO_ASPECT_HEIGHT = 16.f / 9.f;
  static constexpr float BOTTOM_SCENE_BLEND_HEIGHT = 320.f;
  static constexpr int Z_HOTSPOT_HOST = 80;
  static constexpr const char* VIDEO_FOLDER = "assets/images/world_hub/videos/ogv/";

  // --- static rules ---------------------------------------------------------------
  static std::string normalize_layer(std::string_view layer);
  static std::string normalize_home_space(std::string_view space);
  static std::string normalize_operator(std::string_view op);
  /// The scene video file of a layer for a home space and operator.
  static std::string video_file(const std::string& layer, const std::string& home_space,
                                const std::string& op);
  static gfx::Color weather_light(const std::string& weather_key);
  /// "world_hub_home_inner", "world_hub_home_outer", "world_hub_manor", "world_hub_world".
  static std::string atmosphere_context(const std::string& layer, const std::string& home_space);
  /// The sound key a hotspot plays when activated ("" for none).
  static std::string hotspot_sound(const Value& record);

  HubSceneCanvas();
  ~HubSceneCanvas() override;

  SceneLayerController* layers() const { return layers_; }
  gfx::Control* atmosphere_target() const { return atmosphere_target_; }
  gfx::Control* bottom_backdrop() const { return bottom_backdrop_; }
  /// Where a layer's hotspot markers go.
  gfx::Control* hotspot_host(const std::string& layer) const;
  /// Shows or hides every layer's markers.
  void set_hotspots_visible(bool visible);
  /// Empties every layer's marker host (freed at the end of the frame).
  void clear_hotspots(bool visible);

  /// Sizes the layers to the film's aspect for `viewport`, and places the
  /// place names inside the safe margins.
  void layout(gfx::Vec2 viewport, const SafeAreaMargins& margins);
  /// The place names start no higher than `y` (the status panel's foot, in
  /// the scene's own units), so the panel never covers them.
  void keep_titles_below(float y);
  void set_titles_visible(bool visible);

  /// Fills the scene from the hub's view: art, place names, films, weather
  /// light; `layer` is shown without a change signal.
  void apply_view(const Value& hub_view, const std::string& layer, const std::string& home_space,
                  const std::string& op);
  /// Shows `layer` (with its change signal) and primes its film where it was.
  void change_layer(const std::string& layer, const std::string& home_space, const std::string& op);
  /// Plays the shown layer's film, pauses and hides the others.
  void sync_video_playback(const std::string& layer);

  /// Covers the scene in ink, runs `apply_change`, waits for the shown
  /// layer's first film frame and reveals it, then calls `done`.
  void transition(std::function<void()> apply_change, int direction, std::function<void()> done);
  bool transition_active() const { return transition_active_; }

 protected:
  void _ready() override;
  void _resized() override;

 private:
  struct LayerNodes {
    gfx::Control* root = nullptr;
    SceneStandIn* art = nullptr;
    gfx::VideoControl* video = nullptr;
    gfx::ColorRect* weather_light = nullptr;
    gfx::Control* hotspots = nullptr;
    gfx::Control* obstruction = nullptr;
    gfx::Label* title = nullptr;
  };

  LayerNodes build_layer(const std::string& layer, const char* node);
  void apply_scene_art(const Value& hub_view, const std::string& home_space);
  void apply_layer_video(const std::string& layer_id, const std::string& shown, const std::string& home_space,
                         const std::string& op);
  void wait_for_video_frame(const std::string& layer_id, std::function<void()> done);

  SceneLayerController* layers_ = nullptr;
  LayerNodes layer_nodes_[3];
  gfx::Control* bottom_backdrop_ = nullptr;
  gfx::ColorRect* transition_mask_ = nullptr;
  gfx::MaterialRef mask_material_;
  gfx::Control* atmosphere_target_ = nullptr;
  bool transition_active_ = false;
  float title_floor_ = 0;
  float title_top_ = 0;
};

}  // namespace tv::ui
