#pragma once
// BattleAnimationLayer: the see-through overlay of the defence screen that
// announces the raid — a banner for a wave's start, a wave repelled, victory
// or defeat — and plays short battle effects (approach arrows, a hit, victory
// sparks, the defeat pulse). It holds no game state and sends no command:
// its host tells it what to show.
//
// Invariants:
//  - It covers its parent, draws at z-index 20 and lets every pointer event
//    through, as do all nodes it makes.
//  - A new banner replaces the running one: the old one's hold and fade are
//    cancelled, so only the last banner reports `wave_banner_dismissed`,
//    0.4 s after its hold (2.8 s wave start, 2.0 s repelled, 4.0 s outcome).
//  - Approach arrows loop until cleared; every banner and clear_combat stop
//    them and free their labels.
//  - Without an audio manager it plays silently.
// Parts by name: WaveBanner (BannerColumn, BannerTitle, BannerSubtitle).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class Label;
class PanelContainer;
}  // namespace tv::gfx

namespace tv::ui {

class BattleAnimationLayer : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "BattleAnimationLayer";
  static constexpr int Z_INDEX = 20;
  static constexpr float BANNER_TOP = 180.f;
  /// The host's battle picture: a banner rests over its middle while it is on screen, else at
  /// BANNER_TOP. It must outlive the layer (a sibling under the same host).
  void set_banner_over(gfx::Control* picture) { banner_over_ = picture; }
  static constexpr double FADE_IN = 0.3, FADE_OUT = 0.4;
  static constexpr double HOLD_WAVE_START = 2.8, HOLD_REPELLED = 2.0, HOLD_OUTCOME = 4.0;

  enum class Side { North, South, East, West };
  /// The sides a direction text names, in the order north, south, east, west; south when none.
  static std::vector<Side> sides_for(std::string_view direction_text);

  BattleAnimationLayer();

  void show_wave_start(int64_t wave_num, const std::string& direction_text, int64_t enemy_count);
  void show_wave_repelled(int64_t wave_num);
  void show_victory();
  void show_defeat();
  void show_approach_arrows(const std::string& direction_text);
  void clear_combat();
  /// A hit at a point of the layer.
  void play_node_hit(gfx::Vec2 screen_pos);

  int arrow_count() const { return int(arrows_.size()); }
  gfx::PanelContainer* banner() const { return banner_; }

  Signal<> wave_banner_dismissed;

 protected:
  void _enter_tree() override;
  void _process(double delta) override;

 private:
  void build_banner();
  void show_banner(const std::string& title, const std::string& subtitle, gfx::Color border, double hold);
  void victory_sparks();
  void defeat_pulse();
  void play_sound(bool unsheathe);

  gfx::PanelContainer* banner_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* subtitle_ = nullptr;
  gfx::Tween::Ref banner_tween_;
  std::vector<gfx::Label*> arrows_;
  std::vector<gfx::Tween::Ref> arrow_tweens_;
  gfx::Control* banner_over_ = nullptr;
  float banner_top() const;
  void place_banner();
  float banner_drop_ = 0;
};

}  // namespace tv::ui
