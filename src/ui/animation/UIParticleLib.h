#pragma once
// UIParticleLib: one-shot effects for the interface — coins, sparkles, dust,
// splashes, sparks, smoke, embers, blue motes, rings, banners and warnings.
// Each static call adds a few short-lived nodes to a parent at a point (the
// parent's own coordinates; a plain control, not a container, so nothing
// re-lays them out), animates them and frees each when its last animation
// ends. Nothing is returned or pooled; an effect cannot be stopped.
//
// Invariants:
//  - Without a parent (or with one being freed) nothing is added or logged.
//  - A particle picks one file of its group at random; a file we do not ship
//    is drawn by ParticleTextures, so every effect shows. Each file's path and
//    whether it exists is logged once ("PARTICLE TEX PATH: …").
//  - Growing and turning act about a node's top-left corner unless a centre
//    pivot is stated.
//  - Random draws come from the app's general random source.
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {
class Control;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class UIParticleLib {
 public:
  using Vec2 = gfx::Vec2;
  using Color = gfx::Color;

  static constexpr const char* COIN_IMAGE = "assets/images/transparent/36_currency/copper_coin.png";
  static constexpr const char* COIN_FALLBACK_IMAGE = "assets/images/transparent/23_assetV2/asset2.0_103.png";
  static constexpr const char* CROP_ICON = "assets/images/transparent/03_farm/farm_plant_icon.png";
  /// Embers and blue motes drift a few pixels a frame and live for seconds,
  /// often in a stream without end: their tweens ask for this many frames a
  /// second, which a player cannot tell from the display's (Tween::set_frame_rate).
  static constexpr int DRIFT_FRAME_RATE = 20;

  UIParticleLib() = delete;

  /// The files of a particle group ("smoke" -> smoke_01.png … smoke_06.png); empty for an unknown group.
  static const std::vector<std::string>& group_files(std::string_view group);
  /// The picture of one file of the group: the packaged one, else its drawn stand-in.
  static gfx::TextureRef particle_texture(std::string_view file);

  static void create_coin_splash(gfx::Control* parent, Vec2 position, int count = 8);
  static void create_resource_gain(gfx::Control* parent, Vec2 position, std::string_view icon_path,
                                   int count = 5);
  static void create_success_sparkle(gfx::Control* parent, Vec2 position);
  static void create_warning_pulse(gfx::Control* parent, Vec2 position, Vec2 size = {100, 100});
  static void create_dust_cloud(gfx::Control* parent, Vec2 position, Color color = {0.8f, 0.7f, 0.5f, 0.8f});
  static void create_water_splash(gfx::Control* parent, Vec2 position);
  static void create_spark_burst(gfx::Control* parent, Vec2 position,
                                 Color color = {1.0f, 0.75f, 0.2f, 1.0f});
  static void create_smoke_puff(gfx::Control* parent, Vec2 position,
                                Color smoke_color = {0.55f, 0.5f, 0.45f, 0.65f});
  static void create_harvest_effect(gfx::Control* parent, Vec2 position);
  static void create_hit_effect(gfx::Control* parent, Vec2 position);
  static void create_achievement_banner(gfx::Control* parent, std::string_view text,
                                        std::string_view icon_path = "");
  static void create_insufficient_warning(gfx::Control* parent, Vec2 position,
                                          std::string_view resource_name);
  static void create_ember_particle(gfx::Control* parent, Vec2 start_position);
  static void create_holo_particle(gfx::Control* parent, Vec2 start_position);
  static void create_completion_sparkles(gfx::Control* parent, Vec2 center, int count = 12);
};

}  // namespace tv::ui
