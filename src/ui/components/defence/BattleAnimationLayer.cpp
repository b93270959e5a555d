/*
 * Turns the host's calls into one reusable banner and short-lived effect nodes, moved by tweens.
 * The banner calls first clear the approach arrows, then go through show_banner, which refills the
 * same two labels and restarts a single tween that ends in wave_banner_dismissed. The tween's drop
 * and the scrolled place of the host's picture meet in place_banner, which _process repeats while
 * the banner has any opacity. Arrows are tracked until clear_combat; flashes, sparks and the pulse
 * are untracked and free themselves. A host that wants a wave banner and arrows together must ask
 * for the arrows second.
 */
#include "ui/components/defence/BattleAnimationLayer.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/UIParticleLib.h"
#include "ui/animation/UiRandom.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::ControlProperty;
using gfx::Vec2;

// A plain, case-sensitive substring search, so a word counts wherever it stands in the text.
bool names(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

}  // namespace

// The tests are independent, so one text can give several sides: "东北" gives North, then East,
// because the order is that of the tests and not of the text. A side is listed once even when
// several of its words occur.
std::vector<BattleAnimationLayer::Side> BattleAnimationLayer::sides_for(std::string_view text) {
  std::vector<Side> out;
  if (names(text, {"北", "north", "上"})) out.push_back(Side::North);
  if (names(text, {"南", "south", "下"})) out.push_back(Side::South);
  if (names(text, {"东", "east", "右"})) out.push_back(Side::East);
  if (names(text, {"西", "west", "左"})) out.push_back(Side::West);
  // Keeps the result non-empty, so show_approach_arrows draws at least one arrow even for an empty
  // text.
  if (out.empty()) out.push_back(Side::South);
  return out;
}

BattleAnimationLayer::BattleAnimationLayer() : Control(NODE_NAME) {
  set_full_rect();
  set_z_index(Z_INDEX);
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

void BattleAnimationLayer::_enter_tree() {
  // The layer may enter the tree more than once, or show_banner may have built the banner already;
  // the test keeps it to one.
  if (banner_ == nullptr) build_banner();
}

void BattleAnimationLayer::build_banner() {
  banner_ = add_child(std::make_unique<gfx::PanelContainer>("WaveBanner"));
  banner_->set_custom_minimum_size({640, 110});
  banner_->set_mouse_filter(gfx::MouseFilter::Ignore);
  banner_->set_style(UIStyle::parchment_style(UIStyle::COLOR_FAMINE_RED, UIStyle::COLOR_OLD_WOOD));
  // With both side anchors at the middle, the offsets of -320 and 320 give a 640 px banner that
  // stays centred at any layer width.
  banner_->set_anchor(gfx::Side::Left, 0.5f);
  banner_->set_anchor(gfx::Side::Right, 0.5f);
  banner_->set_offset(gfx::Side::Left, -320);
  banner_->set_offset(gfx::Side::Right, 320);
  banner_->set_offset(gfx::Side::Top, BANNER_TOP);
  banner_->set_offset(gfx::Side::Bottom, BANNER_TOP + 110);
  // Hidden by opacity and not by hide(): _process reads this alpha to tell whether the banner
  // needs placing.
  banner_->set_modulate({1, 1, 1, 0});
  auto* column = banner_->add_child(std::make_unique<gfx::VBoxContainer>("BannerColumn"));
  column->set_separation(2);
  column->set_alignment(gfx::BoxAlignment::Center);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = column->add_child(std::make_unique<gfx::Label>("", "BannerTitle"));
  title_->set_font(UIStyle::brush_title_font(), 34);
  title_->set_color(UIStyle::COLOR_CARD_PAPER);
  title_->set_h_align(gfx::HAlign::Center);
  title_->set_autowrap(true);
  title_->set_mouse_filter(gfx::MouseFilter::Ignore);
  subtitle_ = column->add_child(std::make_unique<gfx::Label>("", "BannerSubtitle"));
  subtitle_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_MIN_READABLE);
  subtitle_->set_color(UIStyle::COLOR_DEFENCE_BANNER_SUBTITLE);
  subtitle_->set_h_align(gfx::HAlign::Center);
  subtitle_->set_autowrap(true);
  subtitle_->set_mouse_filter(gfx::MouseFilter::Ignore);
}

// ============================================================================
// Banners
// ============================================================================

void BattleAnimationLayer::place_banner() {
  if (banner_ == nullptr) return;
  const float top = banner_top() + banner_drop_;
  if (banner_->offset(gfx::Side::Top) == top) return;
  banner_->set_offset(gfx::Side::Top, top);
  banner_->set_offset(gfx::Side::Bottom, top + 110);
  banner_->queue_layout();
}

void BattleAnimationLayer::_process(double) {
  if (banner_ != nullptr && banner_->modulate().a > 0) place_banner();
}

// Gives the resting top in the layer's own coordinates. It falls back to BANNER_TOP when there is
// no visible picture, when the picture has no height, or when the spot would not fit inside the
// layer.
float BattleAnimationLayer::banner_top() const {
  if (banner_over_ == nullptr || !banner_over_->is_visible_in_tree()) return BANNER_TOP;
  // Over the middle of the battle picture, where it is now: not over the page's header and the raid's card.
  const gfx::Rect2 picture = banner_over_->global_rect();
  // Subtracting the layer's global y makes the result local. For a picture 200 px below the
  // layer's top and 440 px high, this gives 200 + 0.5 * (440 - 140) = 350; it is used if 350 + 140
  // is less than the layer's height.
  const float top = picture.pos.y - global_position().y + 0.5f * (picture.size.y - 140);
  return picture.size.y > 0 && top > 0 && top + 140 < size().y ? top : BANNER_TOP;
}

// Common path of the banner calls. It can run before the layer has entered the tree, so it builds
// the banner itself if needed; the labels below are null until then.
void BattleAnimationLayer::show_banner(const std::string& title, const std::string& subtitle, Color border,
                                       double hold) {
  if (banner_ == nullptr) build_banner();
  if (banner_tween_) banner_tween_->kill();  // the old banner's dismissal never comes
  title_->set_text(title);
  subtitle_->set_text(subtitle);
  banner_->set_style(PaperPanel::parchment(border, UIStyle::COLOR_OLD_WOOD, 16));

  // The banner rests over the host's picture (else at BANNER_TOP), following it while the page
  // scrolls; it drops in from 30 px above, centred by its anchors.
  banner_->set_modulate({1, 1, 1, 0});
  // Stores the drop as well as placing the banner, because _process places it again from
  // banner_drop_; a position written straight to the banner would be overwritten on the next
  // frame.
  auto drop = [this](float d) {
    banner_drop_ = d;
    place_banner();
  };
  // Placed by hand once, since _process skips the banner while its alpha is still 0.
  drop(-30);
  banner_tween_ = create_tween();
  // The fade and the drop run side by side; each chain() below starts its step only after the
  // earlier ones have ended.
  banner_tween_->set_parallel(true);
  banner_tween_->tween_property(banner_, ControlProperty::Alpha, 1.f, FADE_IN);
  banner_tween_->tween_method<float>(drop, -30.f, 0.f, FADE_IN)
      .set_trans(gfx::Trans::Back)
      .set_ease(gfx::Ease::Out);
  // The hold counts from the start of the show, so the fade-in is taken off: for a wave start 2.8
  // - 0.3 = 2.5 s of rest, then 0.4 s of fade, and the signal at 3.2 s. A hold must therefore not
  // be shorter than FADE_IN.
  banner_tween_->chain().tween_interval(hold - FADE_IN);
  banner_tween_->chain().tween_property(banner_, ControlProperty::Alpha, 0.f, FADE_OUT);
  banner_tween_->chain().tween_callback([this] { wave_banner_dismissed.emit(); });
}

void BattleAnimationLayer::show_wave_start(int64_t wave_num, const std::string& direction_text,
                                           int64_t enemy_count) {
  clear_combat();
  show_banner(fmt("第%d波 · 来袭", wave_num), fmt("方向：%s\u3000敌人：%d人", direction_text, enemy_count),
              UIStyle::COLOR_FAMINE_RED, HOLD_WAVE_START);
  play_sound(true);
}

void BattleAnimationLayer::show_wave_repelled(int64_t wave_num) {
  clear_combat();
  show_banner(fmt("第%d波 击退", wave_num), "防线仍在！", UIStyle::COLOR_LIFE_GREEN, HOLD_REPELLED);
}

void BattleAnimationLayer::show_victory() {
  clear_combat();
  show_banner("庄园守住了", "夜袭撤退，记录在案。", UIStyle::COLOR_GRAIN_GOLD, HOLD_OUTCOME);
  victory_sparks();
}

void BattleAnimationLayer::show_defeat() {
  clear_combat();
  show_banner("防线被突破", "庄园受损，需要修缮。", UIStyle::COLOR_FAMINE_RED, HOLD_OUTCOME);
  defeat_pulse();
}

// ============================================================================
// Arrows
// ============================================================================

void BattleAnimationLayer::show_approach_arrows(const std::string& direction_text) {
  clear_combat();
  const Vec2 vp = viewport() != nullptr ? viewport()->viewport_size() : size();
  const float w = vp.x, h = vp.y, cx = w / 2, cy = h / 2;
  for (Side side : sides_for(direction_text)) {
    const char* glyph = "↑";
    Vec2 from, to;
    // Example for a 1280 x 720 view: the north arrow moves from (620, 100) to (620, 160), the
    // south one from (620, 500) to (620, 440), and the east one from x 1180 to 1120.
    switch (side) {
      case Side::North:
        glyph = "↓", from = {cx - 20, 100}, to = {cx - 20, 160};
        break;
      case Side::South:
        glyph = "↑", from = {cx - 20, h - 220}, to = {cx - 20, h - 280};
        break;
      case Side::East:
        glyph = "←", from = {w - 100, cy - 24}, to = {w - 160, cy - 24};
        break;
      case Side::West:
        glyph = "→", from = {60, cy - 24}, to = {120, cy - 24};
        break;
    }
    auto* arrow = add_child(std::make_unique<gfx::Label>(glyph, "ApproachArrow"));
    arrow->set_font(UIStyle::sans_bold_font(), 48);
    arrow->set_color(UIStyle::COLOR_FAMINE_RED);
    arrow->set_outline(4, UIStyle::COLOR_CARD_PAPER);
    arrow->set_mouse_filter(gfx::MouseFilter::Ignore);
    arrow->set_position(from);
    arrow->set_modulate({1, 1, 1, 0});
    gfx::Tween::Ref loop = arrow->create_tween();
    // Zero sets no limit on the rounds, each 0.25 + 0.5 + 0.5 = 1.25 s long; the loop runs until
    // clear_combat kills it.
    loop->set_loops(0);
    // The first round fades in; later rounds hold the same quarter second at full opacity.
    loop->tween_property(arrow, ControlProperty::Alpha, 1.f, 0.25);
    loop->tween_property(arrow, ControlProperty::Position, to, 0.5)
        .set_trans(gfx::Trans::Sine)
        .set_ease(gfx::Ease::InOut);
    loop->tween_property(arrow, ControlProperty::Position, from, 0.5)
        .set_trans(gfx::Trans::Sine)
        .set_ease(gfx::Ease::InOut);
    arrows_.push_back(arrow);
    arrow_tweens_.push_back(loop);
  }
}

// Tweens are killed before their labels go, so none keeps animating a label on its way out. Labels
// are hidden at once because queue_free defers the deletion, and emptying both lists keeps a
// second call from touching the old pointers; with no arrows it does nothing.
void BattleAnimationLayer::clear_combat() {
  for (auto& t : arrow_tweens_)
    if (t) t->kill();
  arrow_tweens_.clear();
  for (gfx::Label* a : arrows_) {
    a->hide();
    a->queue_free();
  }
  arrows_.clear();
}

// ============================================================================
// Effects
// ============================================================================

void BattleAnimationLayer::play_node_hit(Vec2 screen_pos) {
  UIParticleLib::create_hit_effect(this, screen_pos);
  play_sound(false);
  auto* flash = add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_DEFENCE_HIT_FLASH, "HitFlash"));
  flash->set_mouse_filter(gfx::MouseFilter::Ignore);
  flash->set_size({80, 80});
  flash->set_position(screen_pos - Vec2{40, 40});
  flash->set_pivot_offset({40, 40});
  flash->set_modulate({1, 1, 1, 0});
  gfx::Tween::Ref t = flash->create_tween();
  t->set_parallel(true);
  t->tween_property(flash, ControlProperty::Alpha, 0.55f, 0.1);
  t->tween_property(flash, ControlProperty::Scale, Vec2{2.2f, 2.2f}, 0.35)
      .set_trans(gfx::Trans::Quad)
      .set_ease(gfx::Ease::Out);
  // The delay lets the 0.1 s flash-up finish first. The fade thus ends at 0.45 s, after the growth
  // at 0.35 s, and the chained callback waits for the later of the two before freeing the node.
  t->tween_property(flash, ControlProperty::Alpha, 0.f, 0.35).set_delay(0.1);
  t->chain().tween_callback([flash] { flash->queue_free(); });
}

// Scatters 20 squares over the full width and between 30% and 80% of the height, for example y 216
// to 576 in a layer 720 px high.
void BattleAnimationLayer::victory_sparks() {
  const Vec2 s = size();
  for (int i = 0; i < 20; ++i) {
    const Color c{float(UiRandom::range(0.9, 1.0)), float(UiRandom::range(0.7, 0.9)), 0.2f, 1.f};
    auto* spark = add_child(std::make_unique<gfx::ColorRect>(c, "VictorySpark"));
    spark->set_mouse_filter(gfx::MouseFilter::Ignore);
    spark->set_size({5, 5});
    const Vec2 at{float(UiRandom::range(0, s.x)), float(UiRandom::range(s.y * 0.3, s.y * 0.8))};
    spark->set_position(at);
    const double rise_time = UiRandom::range(1, 2), fade_time = UiRandom::range(1, 2),
                 delay = UiRandom::range(0.3, 0.8);
    const float rise = float(UiRandom::range(100, 300));
    gfx::Tween::Ref t = spark->create_tween();
    t->set_parallel(true);
    t->tween_property(spark, ControlProperty::Position, Vec2{at.x, at.y - rise}, rise_time);
    t->tween_property(spark, ControlProperty::Alpha, 0.f, fade_time).set_delay(delay);
    // Rise and fade have separate random lengths, so either may end last: a 2 s rise with a fade
    // over at 0.3 + 1 = 1.3 s frees the spark at 2 s.
    t->chain().tween_callback([spark] { spark->queue_free(); });
  }
}

void BattleAnimationLayer::defeat_pulse() {
  auto* pulse =
      add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_DEFENCE_DEFEAT_PULSE, "DefeatPulse"));
  pulse->set_full_rect();
  pulse->set_mouse_filter(gfx::MouseFilter::Ignore);
  pulse->set_modulate({1, 1, 1, 0});
  // Not set parallel, so the steps follow one another: 0.3 s up, 0.5 s down, then the node is
  // freed at 0.8 s.
  gfx::Tween::Ref t = pulse->create_tween();
  t->tween_property(pulse, ControlProperty::Alpha, 0.4f, 0.3);
  t->tween_property(pulse, ControlProperty::Alpha, 0.f, 0.5);
  t->tween_callback([pulse] { pulse->queue_free(); });
}

// True plays the wave-start sound, false the hit sound. The manager is looked up on each call, so
// no pointer to it is kept.
void BattleAnimationLayer::play_sound(bool unsheathe) {
  AudioManagerClass* audio = AudioManagerClass::find(this);
  if (audio == nullptr) return;
  if (unsheathe)
    audio->play_sword_unsheathe();
  else
    audio->play_sword_swing();
}

}  // namespace tv::ui
