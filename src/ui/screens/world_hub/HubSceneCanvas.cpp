/*
 * Stacks three scene layers, built once in the constructor, and afterwards changes only what they
 * show. A refresh goes through apply_view, which sets art, titles and light, opens the films and
 * starts the one for the given layer; a move between layers goes through change_layer, usually as
 * the apply_change step of transition. The layer nodes are kept in an array in the order of
 * SceneLayerController::LAYERS(), so a layer's name leads to its nodes through index_of. The ink
 * mask, its material and the transition_active_ flag are shared by the steps of one transition,
 * which run one after another as callbacks. The drawn art lies under the film throughout, so
 * hiding a film is enough to fall back to it.
 */
#include "ui/screens/world_hub/HubSceneCanvas.h"

#include <cmath>

#include <algorithm>
#include <memory>

#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VideoControl.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/world_hub/SceneLayerController.h"
#include "ui/components/world_hub/SceneStandIn.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/world_hub/WorldHubViewModel.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;
using R = ViewReads;

// Both arrays run parallel to SceneLayerController::LAYERS(): entry i names and titles layer i.
// apply_scene_art also counts on index 0 being the home.
constexpr const char* LAYER_NODES[3] = {"HomeSceneLayer", "ManorSceneLayer", "WorldSceneLayer"};
constexpr const char* LAYER_TITLES[3] = {"家", "庄园", "世界"};

struct VideoRow {
  const char* layer;
  const char* space;
  const char* shen;
  const char* gu;
};
// A row is found by layer and space together. Layers without an inner and outer space carry an
// empty space, which video_file also sets for them before it searches.
constexpr VideoRow VIDEOS[] = {
    {"home", "inner", "home_inner_sl.ogv", "home_inner_gqy.ogv"},
    {"home", "outer", "home_outer_sl.ogv", "home_outer_gqy.ogv"},
    {"manor", "", "village_sl.ogv", "village_gqy.ogv"},
    {"world", "", "world_sl.ogv", "world_gqy.ogv"},
};

// The ground under the scene on a phone taller than 9:16: it rises into the scene's foot over the
// blend, then runs down as packed earth darkening to the page's foot, its seams a little uneven, so the
// room stands on ground and not over a flat void (the dock and the popups cover most of it).
class GroundBackdrop : public gfx::Control {
 public:
  GroundBackdrop() : gfx::Control("BottomSceneBackdrop") {}

 protected:
  void draw(gfx::Canvas& canvas) override {
    const Vec2 s = size();
    if (s.x <= 0 || s.y <= 0) return;
    // On a control lower than the blend height the blend takes the whole of it, and the second
    // band shrinks to no height instead of turning upside down.
    const float blend = std::min(HubSceneCanvas::BOTTOM_SCENE_BLEND_HEIGHT, s.y);
    const Color ground = UIStyle::COLOR_HUB_GROUND, deep = UIStyle::COLOR_HUB_GROUND_DEEP;
    // The corner colours follow the order of the points, top pair first, so the polygon shades
    // from top to bottom without change across the width.
    const auto band = [&canvas, &s](float y0, float y1, Color top, Color bottom) {
      const Vec2 pts[4] = {{0, y0}, {s.x, y0}, {s.x, y1}, {0, y1}};
      const Color cols[4] = {top, top, bottom, bottom};
      canvas.draw_polygon(pts, cols);
    };
    band(0, blend, ground.with_alpha(0), ground);
    band(blend, s.y, ground, deep);
    // Seams closer together towards the foot, as ground seen further down.
    float gap = 34;
    for (float y = blend + gap; y < s.y; y += gap, gap *= 1.18f) {
      // The remainder runs from 0 to 6, so the tilt lies between -6 and 6 in steps of 2. At y =
      // 354 it is (4 - 3) * 2 = 2. It depends on y alone, so a redraw at the same size gives the
      // same seams.
      const float tilt = (float(int(y) % 7) - 3.f) * 2.f;
      canvas.draw_line({0, y + tilt}, {s.x * 0.55f, y - tilt}, UIStyle::COLOR_HUB_GROUND_SEAM, 2);
      // Starts at the very point where the first stroke ended, 0.55 of the width and y - tilt, so
      // the two strokes read as one bent seam.
      canvas.draw_line({s.x * 0.55f, y - tilt}, {s.x, y + tilt * 0.5f}, UIStyle::COLOR_HUB_GROUND_SEAM, 2);
    }
  }
};

// Takes a child out of the tree now and frees it at the end of the frame: a
// marker may be the one whose signal is running.
void discard(Node* parent, Node* child) {
  // remove_child hands over ownership. The deferred lambda is empty on purpose: its capture keeps
  // the child alive until the call has run, and letting go of the capture releases it.
  std::shared_ptr<Node> held = parent->remove_child(child);
  if (held) parent->call_deferred([held] {});
}

}  // namespace

// ============================================================================
// Static rules
// ============================================================================

std::string HubSceneCanvas::normalize_layer(std::string_view layer) {
  return SceneLayerController::normalize_layer(layer);
}
std::string HubSceneCanvas::normalize_home_space(std::string_view space) {
  // Whatever is not exactly "outer", an empty string included, counts as the inner space.
  return space == "outer" ? "outer" : "inner";
}
std::string HubSceneCanvas::normalize_operator(std::string_view op) {
  // An unknown or empty operator falls back to OPERATOR_SHEN, so a film can be picked without a
  // valid operator.
  return op == WorldHubViewModel::OPERATOR_GU ? WorldHubViewModel::OPERATOR_GU
                                              : WorldHubViewModel::OPERATOR_SHEN;
}

std::string HubSceneCanvas::video_file(const std::string& layer, const std::string& home_space,
                                       const std::string& op) {
  const std::string l = normalize_layer(layer);
  // The space is blanked outside the home, so ("manor", "outer") still finds the village row,
  // while ("home", "") becomes the inner space and finds the home_inner row.
  const std::string space = l == "home" ? normalize_home_space(home_space) : "";
  for (const VideoRow& row : VIDEOS)
    if (l == row.layer && space == row.space)
      return std::string(VIDEO_FOLDER) +
             (normalize_operator(op) == WorldHubViewModel::OPERATOR_GU ? row.gu : row.shen);
  // No row matched. apply_layer_video takes the empty name as "no film" and leaves the drawn
  // scene.
  return "";
}

gfx::Color HubSceneCanvas::weather_light(const std::string& weather_key) {
  if (weather_key == "storm_coming" || weather_key == "relief_rain") return UIStyle::COLOR_HUB_LIGHT_WET;
  if (weather_key == "drought_heat" || weather_key == "drought_dry") return UIStyle::COLOR_HUB_LIGHT_DROUGHT;
  // Keys not listed above, the empty one included, give the fair light; build_layer relies on this
  // when it asks with "" before a view has come.
  return UIStyle::COLOR_HUB_LIGHT_FAIR;
}

std::string HubSceneCanvas::atmosphere_context(const std::string& layer, const std::string& home_space) {
  const std::string l = normalize_layer(layer);
  if (l == "home")
    return normalize_home_space(home_space) == "outer" ? "world_hub_home_outer" : "world_hub_home_inner";
  return "world_hub_" + l;
}

std::string HubSceneCanvas::hotspot_sound(const Value& record) {
  // The tests run from the most specific to the most general and the first match wins. A record
  // with both target_home_space and target_layer therefore sounds like a door, while one with
  // target_layer and neither an operator nor a home space is silent.
  const std::string id = R::text(record, "id");
  if (id == "water_jar" || id == "xinhuo") return "popup";
  if (has(record, "operator_id")) return "switch";
  if (has(record, "target_home_space"))
    return normalize_home_space(R::text(record, "target_home_space")) == "outer" ? "door" : "door_close";
  if (has(record, "target_layer")) return "";
  if (R::text(record, "target_route") == "quest_journal") return "page";
  return "click";
}

// ============================================================================
// Construction
// ============================================================================

HubSceneCanvas::HubSceneCanvas() : gfx::Control(NODE_NAME) {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_unique_name_in_scene(true);
  // Children are made from back to front. The backdrop has to come after the layers for its clear
  // upper edge to melt into the scene's foot, and the mask after both so that the ink covers them.
  layers_ = make_child<SceneLayerController>("SceneLayerController");
  layers_->set_unique_name_in_scene(true);
  for (int i = 0; i < 3; ++i)
    layer_nodes_[i] = build_layer(SceneLayerController::LAYERS()[size_t(i)], LAYER_NODES[i]);
  bottom_backdrop_ = add_child(std::make_unique<GroundBackdrop>());
  bottom_backdrop_->set_mouse_filter(gfx::MouseFilter::Ignore);
  bottom_backdrop_->set_unique_name_in_scene(true);
  // Stays hidden until layout finds that the viewport is taller than the scene.
  bottom_backdrop_->hide();
  transition_mask_ = make_child<gfx::ColorRect>(UIStyle::COLOR_CLEAR, "SceneTransitionMask");
  transition_mask_->set_full_rect();
  transition_mask_->set_mouse_filter(gfx::MouseFilter::Ignore);
  transition_mask_->set_unique_name_in_scene(true);
  transition_mask_->hide();
  atmosphere_target_ = make_child<gfx::Control>("AtmosphereTarget");
  atmosphere_target_->set_full_rect();
  atmosphere_target_->set_mouse_filter(gfx::MouseFilter::Ignore);
  atmosphere_target_->set_unique_name_in_scene(true);
}

HubSceneCanvas::~HubSceneCanvas() { end_lifetime(); }

HubSceneCanvas::LayerNodes HubSceneCanvas::build_layer(const std::string& layer, const char* node) {
  LayerNodes n;
  n.root = layers_->make_child<gfx::Control>(node);
  n.root->set_full_rect();
  n.root->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The home's art comes in an inner and an outer kind, so the bare layer name would not do for
  // it. It starts as the inner one, and apply_scene_art switches it with the home space.
  n.art = n.root->make_child<SceneStandIn>(layer == "home" ? "home_inner" : layer, "SceneArt");
  n.art->set_full_rect();
  n.video = n.root->make_child<gfx::VideoControl>("BackgroundVideo");
  n.video->set_full_rect();
  n.video->set_fit(gfx::FitMode::Stretch);
  n.video->set_mouse_filter(gfx::MouseFilter::Ignore);
  n.video->hide();
  // Makes a picture node with no texture, hidden and transparent to the pointer. The obstruction's
  // visibility test in layout later looks at exactly that texture.
  auto hidden_picture = [](gfx::Control* parent, const char* name) {
    auto* t = parent->make_child<gfx::TextureRect>(nullptr, name);
    t->set_full_rect();
    t->set_mouse_filter(gfx::MouseFilter::Ignore);
    t->hide();
    return t;
  };
  hidden_picture(n.root, "OperatorForeground");
  // These nodes exist in the home layer alone. apply_scene_art looks them up by path in all three
  // layers, such as "NPC/Yaya", so a renamed node must be renamed there too, and a missing one is
  // expected.
  if (layer == "home") {
    auto* npc = n.root->make_child<gfx::Control>("NPC");
    npc->set_full_rect();
    npc->set_mouse_filter(gfx::MouseFilter::Ignore);
    hidden_picture(npc, "OtherNPC");
    hidden_picture(npc, "Yaya");
    auto* objects = n.root->make_child<gfx::Control>("StateObjects");
    objects->set_full_rect();
    objects->set_mouse_filter(gfx::MouseFilter::Ignore);
    hidden_picture(objects, "WaterJar");
    hidden_picture(objects, "GrainJar");
    hidden_picture(objects, "StoveState");
  }
  // Made after the art and the film, so that the tint lies over whichever of the two is showing.
  n.weather_light = n.root->make_child<gfx::ColorRect>(weather_light(""), "WeatherLight");
  n.weather_light->set_full_rect();
  n.weather_light->set_mouse_filter(gfx::MouseFilter::Ignore);
  if (layer == "home") {
    auto* veil = n.root->make_child<gfx::ColorRect>(UIStyle::COLOR_CLEAR, "WeatherLightVeil");
    veil->set_full_rect();
    veil->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  n.obstruction = hidden_picture(n.root, "ForegroundObstruction");
  // The place's name, as the scene's own art would carry it.
  KitText* title = KitText::add(n.root, TextRole::Title, "", "LayerTitle")
                       ->tinted(UIStyle::COLOR_CARD_PAPER.with_alpha(0.9f))
                       ->outlined(5, UIStyle::COLOR_INK.with_alpha(0.8f));
  title->set_mouse_filter(gfx::MouseFilter::Ignore);
  n.title = title;
  // The host ignores the pointer itself, so the empty space between markers does not swallow
  // presses; the raised z index puts the markers above the layer's pictures.
  n.hotspots = n.root->make_child<gfx::Control>("HotspotUI");
  n.hotspots->set_full_rect();
  n.hotspots->set_mouse_filter(gfx::MouseFilter::Ignore);
  n.hotspots->set_z_index(Z_HOTSPOT_HOST);
  return n;
}

void HubSceneCanvas::_ready() {
  // The ink mask: the dissolve effect, clear until a transition covers the scene.
  mask_material_ = std::make_shared<gfx::Material>("ink_dissolve");
  mask_material_->set_param("ink_color", UIStyle::COLOR_TRANSITION_INK.with_alpha(TRANSITION_INK_MAX_ALPHA));
  // The progress runs backwards from what its use might suggest: 1 is clear and 0 is the densest
  // ink, so covering goes from 1 to 0 and revealing from 0 to 1.
  mask_material_->set_param("dissolve_progress", 1.f);
  mask_material_->set_param("screen_size", size());
  transition_mask_->set_material(mask_material_);
  transition_mask_->hide();
}

void HubSceneCanvas::_resized() {
  // A resize before _ready finds no material yet; nothing is lost, as _ready passes the current
  // size itself.
  if (mask_material_) mask_material_->set_param("screen_size", size());
}

gfx::Control* HubSceneCanvas::hotspot_host(const std::string& layer) const {
  return layer_nodes_[SceneLayerController::index_of(layer)].hotspots;
}

void HubSceneCanvas::set_hotspots_visible(bool visible) {
  for (const LayerNodes& n : layer_nodes_) n.hotspots->set_visible(visible);
}

void HubSceneCanvas::clear_hotspots(bool visible) {
  for (LayerNodes& n : layer_nodes_) {
    n.hotspots->set_visible(visible);
    // The host is handed out through hotspot_host, so a caller may have changed its z index;
    // clearing puts the standard one back.
    n.hotspots->set_z_index(Z_HOTSPOT_HOST);
    for (Node* child : n.hotspots->get_children()) discard(n.hotspots, child);
  }
}

// ============================================================================
// Layout and the view
// ============================================================================

void HubSceneCanvas::layout(Vec2 s, const SafeAreaMargins& m) {
  // A viewport without a real size leaves the previous layout as it is.
  if (s.x <= 1 || s.y <= 1) return;
  // The scene keeps the film's 9:16 shape unless the viewport is lower. At 1080 x 2400 it is 1080
  // * 16 / 9 = 1920 high, and the backdrop runs from 1920 - 320 = 1600 down to 2400. At 1080 x
  // 1800 it is 1800 high and no backdrop shows.
  const float scene_h = std::min(s.y, s.x * SCENE_VIDEO_ASPECT_HEIGHT);
  layers_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  layers_->set_position({0, 0});
  layers_->set_size({s.x, scene_h});
  // The half unit of slack keeps a rounding difference from switching the backdrop on.
  const bool backdrop = s.y > scene_h + 0.5f;
  const float top = std::max(scene_h - BOTTOM_SCENE_BLEND_HEIGHT, 0.f);
  bottom_backdrop_->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  bottom_backdrop_->set_position({0, top});
  bottom_backdrop_->set_size({s.x, s.y - top});
  bottom_backdrop_->set_visible(backdrop);
  // The obstruction pictures are not packaged; their nodes stay for the
  // layout's sake, shown only when a picture is there.
  for (LayerNodes& n : layer_nodes_) {
    auto* pic = dynamic_cast<gfx::TextureRect*>(n.obstruction);
    n.obstruction->set_visible(!backdrop && pic != nullptr && pic->texture() != nullptr);
    n.title->set_anchors_preset(gfx::LayoutPreset::TopLeft);
    // The lower of two heights wins: 18% of the scene, or the floor set by keep_titles_below. With
    // a scene 1920 high that is 345.6, or 400 if the floor is 400.
    n.title->set_position({float(m.left) + 8, std::max(scene_h * 0.18f, title_floor_)});
  }
  // Kept so that keep_titles_below can place the titles again between two layouts.
  title_top_ = scene_h * 0.18f;
}

void HubSceneCanvas::set_titles_visible(bool visible) {
  for (LayerNodes& n : layer_nodes_) n.title->set_visible(visible);
}

void HubSceneCanvas::keep_titles_below(float y) {
  // A change under half a unit is ignored, so repeated calls with nearly the same value do not
  // move the titles.
  if (std::abs(y - title_floor_) < 0.5f) return;
  title_floor_ = y;
  for (LayerNodes& n : layer_nodes_)
    n.title->set_position({n.title->position().x, std::max(title_top_, title_floor_)});
}

void HubSceneCanvas::apply_view(const Value& hub_view, const std::string& layer,
                                const std::string& home_space, const std::string& op) {
  apply_scene_art(hub_view, home_space);
  // The films of the other layers are opened here too and left paused, so a later change_layer to
  // one of them usually finds its film already loaded.
  for (const std::string& l : SceneLayerController::LAYERS()) apply_layer_video(l, layer, home_space, op);
  layers_->show_layer(layer, false);
  // Has to follow the loading above: apply_layer_video does not start a film that was already
  // open, this call does.
  sync_video_playback(layer);
  const Color tint = weather_light(R::text(hub_view, "weather_key"));
  for (LayerNodes& n : layer_nodes_) n.weather_light->set_color(tint);
}

void HubSceneCanvas::apply_scene_art(const Value& hub_view, const std::string& home_space) {
  layer_nodes_[0].art->set_kind(home_space == "outer" ? "home_outer" : "home_inner");
  const std::string phase = R::text(hub_view, "day_phase", "afternoon");
  // Phases other than these three, the default afternoon among them, get no dusk at all.
  const float dusk = phase == "night" ? 1.f : phase == "dusk" ? 0.45f : phase == "dawn" ? 0.3f : 0.f;
  for (int i = 0; i < 3; ++i) {
    layer_nodes_[i].art->set_dusk(dusk);
    const Value& layer =
        R::section(R::section(hub_view, "layers"), SceneLayerController::LAYERS()[size_t(i)]);
    std::string title = R::text(layer, "title", LAYER_TITLES[i]);
    // The home is one layer with two spaces, so its title names the space as well, for example "家
    // · 屋内".
    if (i == 0) title += home_space == "outer" ? " · 院外" : " · 屋内";
    layer_nodes_[i].title->set_text(title);
    // Characters and state objects come with the scene's own art; none is packaged.
    for (const char* path : {"OperatorForeground", "NPC/OtherNPC", "NPC/Yaya", "WeatherLightVeil",
                             "StateObjects/WaterJar", "StateObjects/GrainJar", "StateObjects/StoveState"})
      if (auto* c = layer_nodes_[i].root->get_node_as<gfx::Control>(path)) c->hide();
  }
}

// ============================================================================
// Films
// ============================================================================

void HubSceneCanvas::change_layer(const std::string& layer_id, const std::string& home_space,
                                  const std::string& op) {
  // Films are stopped and hidden on every layer first, the target included, so the old film does
  // not run on behind the new layer.
  for (LayerNodes& n : layer_nodes_) {
    if (!n.video->path().empty()) n.video->pause();
    n.video->hide();
  }
  const std::string layer = normalize_layer(layer_id);
  layers_->show_layer(layer, true);
  // Priming: the new layer's film starts where it was.
  apply_layer_video(layer, layer, home_space, op);
  LayerNodes& n = layer_nodes_[SceneLayerController::index_of(layer)];
  if (!n.video->path().empty()) {
    n.video->show();
    // The position is read before play and sought again after it, so starting the film does not
    // cost it its place.
    const double at = n.video->position();
    n.video->play();
    n.video->seek(at);
  }
}

void HubSceneCanvas::apply_layer_video(const std::string& layer_id, const std::string& shown,
                                       const std::string& home_space, const std::string& op) {
  LayerNodes& n = layer_nodes_[SceneLayerController::index_of(layer_id)];
  gfx::VideoControl* player = n.video;
  if (player == nullptr) return;
  const std::string file = video_file(layer_id, home_space, op);
  const std::string packaged = UIStyle::packaged_path(file);
  // Three ways to have no film: no row for the layer, a name that packaged_path does not resolve,
  // or a resolved path with no file behind it.
  if (file.empty() || packaged.empty() || !files::exists(packaged)) {
    // No film for this layer: the drawn scene shows.
    player->stop();
    player->hide();
    return;
  }
  const bool current = normalize_layer(layer_id) == normalize_layer(shown);
  if (player->path() != packaged) {
    double progress = 0;
    // The place in the old film is kept as a fraction, since the new film may have another length.
    // At 6 s of 12 s it is 0.5, which gives 5 s in a film of 10 s. Lengths up to 0.1 s are not
    // divided by.
    if (!player->path().empty() && player->length() > 0.1)
      progress = std::clamp(player->position() / player->length(), 0.0, 1.0);
    player->stop();
    if (!player->open(packaged)) {
      player->hide();
      return;
    }
    player->set_loop(true);
    player->set_fit(gfx::FitMode::Stretch);
    if (current) {
      player->play();
      const double length = player->length();
      // Stops 0.05 s short of the end, so a fraction of 1 in a film of 10 s lands at 9.95 s and
      // still has a picture to show.
      if (length > 0.1) player->seek(std::clamp(progress * length, 0.0, std::max(length - 0.05, 0.0)));
    } else {
      player->pause();
    }
  } else {
    // The right film is already open: it is neither reloaded nor moved, so a refresh of the view
    // does not make it jump.
    player->set_loop(true);
  }
  player->set_visible(current);
  if (!current) player->pause();
}

void HubSceneCanvas::sync_video_playback(const std::string& layer) {
  for (int i = 0; i < 3; ++i) {
    gfx::VideoControl* player = layer_nodes_[i].video;
    if (player == nullptr || !player->is_inside_tree() || player->path().empty()) continue;
    // The name is compared as given, so it has to be spelled as in LAYERS(); any other spelling
    // matches no layer and hides all the films.
    if (SceneLayerController::LAYERS()[size_t(i)] != layer) {
      player->pause();
      player->hide();
      continue;
    }
    const double at = player->position();
    player->show();
    // A film that is already running is left alone. Restarting and seeking it at each refresh
    // would risk a visible hitch.
    if (player->is_paused() || !player->is_playing()) {
      player->play();
      player->seek(at);
    }
  }
}

void HubSceneCanvas::wait_for_video_frame(const std::string& layer_id, std::function<void()> done) {
  gfx::VideoControl* player = layer_nodes_[SceneLayerController::index_of(layer_id)].video;
  SceneTree* tree = get_tree();
  if (tree == nullptr) {
    done();
    return;
  }
  if (player == nullptr || player->path().empty()) {
    // With no film there is no first frame to wait for; one frame's delay still lets the changed
    // scene be drawn before the reveal.
    tree->call_after_frames(1, std::move(done), this);
    return;
  }
  // The reveal waits for the film's first drawn frame, at most VIDEO_PRIME_MAX_SECONDS.
  auto fired = std::make_shared<bool>(false);
  // The film's signal and the timer both call this, and being one-shot stops neither from firing
  // after the other. The flag is shared between the two copies, so done runs for whichever comes
  // first.
  auto finish = [fired, done = std::move(done)] {
    if (*fired) return;
    *fired = true;
    done();
  };
  player->first_frame_drawn.connect(this, finish, CONNECT_ONE_SHOT);
  auto timer = tree->create_timer(VIDEO_PRIME_MAX_SECONDS);
  timer->timeout.connect(this, finish, CONNECT_ONE_SHOT);
}

// ============================================================================
// The ink transition
// ============================================================================

void HubSceneCanvas::transition(std::function<void()> apply_change, int direction,
                                std::function<void()> done) {
  // A request during a running transition is dropped whole: neither apply_change nor done is
  // called, so a caller that needs them has to ask transition_active() first.
  if (transition_active_) return;
  // Here the change and the report both run before the call returns, so callers must not count on
  // done coming later.
  if (!is_node_ready() || project_settings::is_headless() || !mask_material_) {
    apply_change();
    done();
    return;
  }
  transition_active_ = true;
  mask_material_->set_param("screen_size", size());
  // The ink starts a little left of the middle for a positive direction and mirrored to the right
  // for zero or a negative one.
  mask_material_->set_param("origin", direction > 0 ? Vec2{0.42f, 0.56f} : Vec2{0.58f, 0.56f});
  mask_material_->set_param("dissolve_progress", 1.f);
  transition_mask_->show();
  auto cover = create_tween();
  cover->tween_shader_param(mask_material_, "dissolve_progress", 0.f, TRANSITION_COVER_SECONDS)
      .set_trans(gfx::Trans::Cubic)
      .set_ease(gfx::Ease::Out);
  cover->tween_callback([this, apply_change = std::move(apply_change), done = std::move(done)] {
    if (!is_inside_tree() || layers_ == nullptr) {
      transition_active_ = false;
      return;
    }
    // Runs when the ink is at its densest, so the swap of scenes is least visible.
    apply_change();
    // The current layer is read after the change, since the change may have switched it; the wait
    // must be for the new layer's film. With a film the whole transition takes about 0.18 + at
    // most 0.14 + 0.28 = 0.60 s.
    wait_for_video_frame(layers_->current_layer(), [this, done] {
      auto reveal = create_tween();
      reveal->tween_shader_param(mask_material_, "dissolve_progress", 1.f, TRANSITION_REVEAL_SECONDS)
          .set_trans(gfx::Trans::Quad)
          .set_ease(gfx::Ease::InOut);
      reveal->tween_callback([this, done] {
        transition_mask_->hide();
        mask_material_->set_param("dissolve_progress", 1.f);
        // Cleared before done is called, so that done may start the next transition.
        transition_active_ = false;
        done();
      });
    });
  });
}

}  // namespace tv::ui
