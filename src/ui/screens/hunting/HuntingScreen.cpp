/*
 * Runs the hunting page: it builds its controls once, then redraws them from the view model
 * whenever the game's state changes. The hub's signal leads to refresh(), which stores the view in
 * view_ and shows either the open hunt or the selected animal at rest; session() and
 * selected_card() read from that same view. Presses on the dial go the other way, as actions
 * dispatched to the hub. Positions are fractions of the page or of the background picture, so a
 * change of picture or size runs the layout again. The hub connection is made only while the route
 * is active and is dropped on leaving the tree.
 */
#include "ui/screens/hunting/HuntingScreen.h"
#include "ui/screens/hunting/HuntingScreenParts.h"

// Sections: tables and helpers · building · hub and route · refresh · idle and
// hunt views · background and layout · the dial (the strikes, the per-frame
// timing, the results and the drawing: HuntingScreenStrikes.cpp).

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/TextureRect.h"
#include "ui/animation/UIParticleLib.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/ads/AdRewardEntryButton.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/hunting/HuntTiming.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/story/StoryActionPopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/hunting/HuntingViewModel.h"

#include "ui/components/kit/StandInPicture.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using T = HuntTiming;
using gfx::Color;
using gfx::Vec2;
using namespace hunting_page;

constexpr const char* NOT_HUNTABLE = "当前还不能追捕这种猎物。";
constexpr const char* SWING_SOUND = "assets/audio/sfx/battle/swing2.ogg";
constexpr const char* ART_DIR = "assets/images/hunting/";

// The "animal:mode" pairs that background_key() passes through unchanged. TALL_RECTS is keyed by
// the same strings; a pair added here without a row there gets the general tall rectangles in
// apply_layout().
const char* const ART_KEYS[] = {"rabbit:unarmed", "rabbit:bow", "pheasant:bow",
                                "pheasant:spear", "boar:bow",   "boar:spear"};

// Fractions from 0 to 1 of the background picture, not pixels; place_on_background() turns them
// into page coordinates.
struct Rect4 {
  float x, y, w, h;
};
struct TallRow {
  const char* key;
  Rect4 dial, retreat;
};
// Where the dial and the retreat spot are painted in each tall picture. Used only when a "_9x20"
// picture was really loaded, since the standard pictures have them elsewhere.
constexpr TallRow TALL_RECTS[] = {
    {"rabbit:unarmed", {0.617f, 0.61f, 0.249f, 0.236f}, {0.0f, 0.783f, 0.26f, 0.123f}},
    {"rabbit:bow", {0.618f, 0.635f, 0.236f, 0.223f}, {0.036f, 0.811f, 0.251f, 0.108f}},
    {"pheasant:bow", {0.622f, 0.53f, 0.226f, 0.214f}, {0.04f, 0.701f, 0.245f, 0.105f}},
    {"pheasant:spear", {0.608f, 0.526f, 0.241f, 0.228f}, {0.055f, 0.706f, 0.225f, 0.097f}},
    {"boar:bow", {0.617f, 0.571f, 0.278f, 0.263f}, {0.022f, 0.776f, 0.26f, 0.112f}},
    {"boar:spear", {0.622f, 0.591f, 0.261f, 0.247f}, {0.0f, 0.782f, 0.278f, 0.12f}},
};
constexpr Rect4 DIAL_STANDARD{0.575f, 0.64f, 0.385f, 0.21f};
constexpr Rect4 RETREAT_STANDARD{0.025f, 0.865f, 0.2f, 0.13f};

// Adds a bar that takes no mouse input and shows no number of its own. The parent owns it and the
// returned pointer is borrowed. The range of 0 to 100 is a start: the health bar gets its animal's
// own maximum later.
gfx::ProgressBar* bar(gfx::Control* parent, const char* name, Color fill) {
  auto* p = parent->add_child(std::make_unique<gfx::ProgressBar>(name));
  p->set_range(0, 100);
  p->set_show_percentage(false);
  p->set_fill_style(PaperPanel::board({.fill = fill, .radius = 6}));
  p->set_background_style(PaperPanel::board({.fill = UIStyle::COLOR_HUNTING_TRACK, .radius = 6}));
  p->set_mouse_filter(gfx::MouseFilter::Ignore);
  return p;
}

// The dial and the retreat spot are painted; their hot zones only glow when pressed.
void hot_zone_look(gfx::Button* b) {
  // Fill and border share the clear colour, so the button at rest leaves the painted spot visible.
  // Hover gets the same glow as a press.
  const gfx::StyleBox clear =
      PaperPanel::board({.fill = UIStyle::COLOR_HUNTING_CLEAR, .border = UIStyle::COLOR_HUNTING_CLEAR});
  const gfx::StyleBox glow = PaperPanel::board({.fill = UIStyle::COLOR_HUNTING_GLOW, .radius = 200});
  ButtonLook::uniform(clear)
      .hover(glow)
      .pressed(glow)
      .text(UIStyle::COLOR_CARD_PAPER)
      .disabled_text(UIStyle::COLOR_CARD_PAPER_DARK)
      .apply(b);
}

}  // namespace

// ============================================================================
// Tables and helpers
// ============================================================================

std::string HuntingScreen::background_key(const std::string& animal_id, const std::string& mode) {
  // An exact pair wins; any other falls back by animal, so the result is always one of ART_KEYS
  // and always holds the colon apply_background() splits on. "boar" with "unarmed" gives
  // "boar:spear"; "rabbit" with an empty mode gives "rabbit:unarmed", as does an unknown animal.
  const std::string key = animal_id + ":" + mode;
  for (const char* k : ART_KEYS)
    if (key == k) return key;
  if (animal_id == "pheasant") return "pheasant:bow";
  if (animal_id == "boar") return "boar:spear";
  return "rabbit:unarmed";
}

// A known tool id decides the line at once. Otherwise the card's own words are searched, and the
// test for both tools must come before the single ones, or a text naming spear and bow would be
// shown as spear alone. A bow text without "双手" matches none of them and is returned as it is.
std::string HuntingScreen::preview_tool_text(const Value& card) {
  const std::string tool = R::text(card, "tool_id");
  if (tool == "unarmed") return "徒手追捕";
  if (tool == "simple_bow") return "将使用：简易弓";
  if (tool == "simple_spear") return "将使用：长矛";
  if (tool == "bow_and_spear") return "将使用：弓与长矛";
  const std::string text = R::text(card, "tool_text", "检查猎具");
  const bool spear = text.find("长矛") != std::string::npos;
  const bool bow = text.find("弓") != std::string::npos;
  if (spear && bow) return "可用猎具：弓 / 矛";
  if (spear) return "可用猎具：长矛";
  if (bow && text.find("双手") != std::string::npos) return "徒手 / 简易弓";
  return text;
}

// A reference, not a copy. refresh() replaces view_, so code that dispatches and still needs the
// old hunt has to copy it first, as on_action_up() does.
const Value& HuntingScreen::session() const { return R::section(view_, "active_session"); }

// The pointer goes into view_ and is good until the next refresh(). It is null when the selected
// animal is not among the listed ones, which callers must expect.
const Value* HuntingScreen::selected_card() const {
  for (const Value& c : R::list(view_, "animals"))
    if (c.is_object() && R::text(c, "id") == selected_animal_) return &c;
  return nullptr;
}

// Meaningful only during a hunt: show_idle() sets the start back to 0, and the result would then
// count from the clock's own zero. The spear and bare-handed timings take their phase from this
// value.
double HuntingScreen::seconds_since_start() const {
  return double(Clock::ticks_msec() - session_started_msec_) / 1000.0;
}

// Keeps the tween so that the destructor can kill it. Finished ones are dropped first, or the list
// would grow with each press. A null tween is ignored, so the result of a failed create_tween()
// may be passed in.
void HuntingScreen::track(gfx::Tween::Ref tween) {
  if (!tween) return;
  animations_.erase(std::remove_if(animations_.begin(), animations_.end(),
                                   [](const gfx::Tween::Ref& t) { return !t || !t->is_valid(); }),
                    animations_.end());
  animations_.push_back(std::move(tween));
}

// Without an audio manager the page stays silent rather than failing, and an unknown word plays
// nothing. Only "call" reads arg, as the animal whose cry is played.
void HuntingScreen::play_sound(const std::string& what, const std::string& arg) {
  AudioManagerClass* audio = AudioManagerClass::find(this);
  if (audio == nullptr) return;
  if (what == "call") audio->play_hunting_animal_call(arg);
  if (what == "bow") audio->play_hunting_bow_release();
  if (what == "spear") audio->play_hunting_spear_throw();
  if (what == "grab") audio->play_hunting_unarmed_grab();
  if (what == "swing") audio->play_sword_swing();
  if (what == "bow_land") audio->play_sfx(SWING_SOUND, -3.f, 1.08f);
  if (what == "reward") audio->play_big_reward();
  if (what == "failure") audio->play_failure();
}

// ============================================================================
// Building
// ============================================================================

HuntingScreen::HuntingScreen() : Control("HuntingScreen") {
  set_full_rect();
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  build();
}

// The tweens animate this page's controls and the hub's callback captures this, so both are cut
// off before the members go away.
HuntingScreen::~HuntingScreen() {
  for (gfx::Tween::Ref& t : animations_)
    if (t) t->kill();
  disconnect_hub();
  end_lifetime();
}

void HuntingScreen::build() {
  backdrop_ = add_child(std::make_unique<gfx::TextureRect>(nullptr, "HuntingBackdrop"));
  backdrop_->set_full_rect();
  backdrop_->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  backdrop_->set_mouse_filter(gfx::MouseFilter::Ignore);
  backdrop_->hide();
  // No hunting art packaged: the kit paints the back mountain, the animal and its track, the dial and the
  // trail down, and names the health bar.
  stand_in_ =
      add_child(std::make_unique<StandInPicture>("hunting_ground", Value::object(), "HuntingStandIn"));
  stand_in_->set_full_rect();

  auto* status_bar = add_child(std::make_unique<gfx::PanelContainer>("HuntingStatusBar"));
  status_bar->set_style(PaperPanel::board({.fill = UIStyle::COLOR_HUNTING_STATUS_BAR, .radius = 12}));
  status_bar->set_mouse_filter(gfx::MouseFilter::Ignore);
  place(status_bar, 0.035f, 0.008f, 0.70f, 0.052f);
  status_ =
      KitText::add(status_bar, TextRole::Tag, "后山猎场　今日 1 次　体力 0/100", "HuntingCountdownStatus")
          ->sized(30)
          ->tinted(UIStyle::COLOR_CARD_PAPER)
          ->shadowed();
  status_->set_h_align(gfx::HAlign::Center);
  status_->set_v_align(gfx::VAlign::Center);

  // The entry is held here until its name, tooltip and focus mode are set; add_child() then takes
  // ownership, and from there on it is reached through track_refresh_.
  std::unique_ptr<AdRewardEntryButton> entry =
      AdRewardEntryButton::create(Value{{"placement_id", PLACEMENT_ID},
                                        {"title", "广告刷新"},
                                        {"claimed_text", "广告刷新"},
                                        {"show_icon", false},
                                        {"compact", true}});
  entry->set_name("HuntingTrackRefreshButton");
  entry->set_tooltip_text("看一段广告，把今天的野兽踪迹全部刷新，三种猎物各可再猎一次");
  entry->set_focus_mode(gfx::FocusMode::None);
  track_refresh_ = add_child(std::move(entry));
  place(track_refresh_, 0.71f, 0.006f, 0.988f, 0.05f);
  track_refresh_->pressed.connect(this, [this] { on_track_refresh_pressed(); });
  // The page only passes the exposure on through its own signal, with the id it was given.
  track_refresh_->exposure_reported.connect(this, [this](const std::string& id) { ad_exposed_.emit(id); });

  selector_ = add_child(std::make_unique<gfx::HBoxContainer>("AnimalSelector"));
  selector_->set_separation(12);
  selector_->set_alignment(gfx::BoxAlignment::Center);
  place(selector_, 0.1f, 0.065f, 0.9f, 0.115f);

  // The animal the art would show: its first character below its health.
  animal_glyph_ = add_child(std::make_unique<GlyphDisc>("兔", "HuntingAnimalGlyph"));
  animal_glyph_->set_font(UIStyle::brush_title_font(), 72);
  animal_glyph_->set_disc_color(UIStyle::COLOR_MUD_WALL);
  animal_glyph_->set_color(UIStyle::COLOR_CARD_PAPER);
  place(animal_glyph_, 0.695f, 0.474f, 0.815f, 0.536f);
  animal_name_ = KitText::add(this, TextRole::Tag, "野兔", "AnimalNameLabel")
                     ->sized(34)
                     ->tinted(UIStyle::COLOR_CARD_PAPER)
                     ->shadowed();
  animal_name_->set_h_align(gfx::HAlign::Center);
  place(animal_name_, 0.62f, 0.325f, 0.94f, 0.365f);
  health_ = bar(this, "AnimalHealthBar", UIStyle::COLOR_HUNTING_HEALTH);
  place(health_, 0.655f, 0.372f, 0.915f, 0.392f);
  // Over the meadow's grass and the pale path a shadow is not enough: these two take an ink outline.
  countdown_ = KitText::add(this, TextRole::Tag, "0/0", "HuntingCountdownLabel")
                   ->tinted(UIStyle::COLOR_CARD_PAPER)
                   ->outlined(4, UIStyle::COLOR_INK);
  countdown_->set_h_align(gfx::HAlign::Center);
  place(countdown_, 0.655f, 0.392f, 0.915f, 0.412f);
  alert_bar_ = bar(this, "HuntingAlertProgress", UIStyle::COLOR_GRAIN_GOLD);
  place(alert_bar_, 0.655f, 0.418f, 0.915f, 0.432f);
  alert_label_ = KitText::add(this, TextRole::Tag, "警觉 0%", "HuntingAlertLabel")
                     ->tinted(UIStyle::COLOR_CARD_PAPER)
                     ->shadowed();
  alert_label_->set_h_align(gfx::HAlign::Center);
  place(alert_label_, 0.655f, 0.434f, 0.915f, 0.462f);
  mode_label_ = KitText::add(this, TextRole::Tag, "徒手追捕", "HuntingModeLabel")
                    ->sized(32)
                    ->tinted(UIStyle::COLOR_CARD_PAPER)
                    ->shadowed();
  mode_label_->set_ellipsis(true);
  mode_label_->set_clip_text(true);
  mode_label_->set_h_align(gfx::HAlign::Center);
  place(mode_label_, 0.585f, 0.655f, 0.95f, 0.705f);
  charge_ = bar(this, "HuntingChargeProgress", UIStyle::COLOR_CARD_PAPER_DARK);
  place(charge_, 0.16f, 0.578f, 0.96f, 0.595f);
  // Gets no place here: refresh_timing_zone() derives its rectangle from the charge bar and the
  // window of the current mode.
  stable_zone_ =
      add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_HUNTING_STABLE_ZONE, "HuntingStableZone"));
  stable_zone_->set_mouse_filter(gfx::MouseFilter::Ignore);
  charge_label_ = KitText::add(this, TextRole::Tag, "准备出手", "HuntingChargeLabel")
                      ->tinted(UIStyle::COLOR_CARD_PAPER)
                      ->shadowed();
  charge_label_->set_h_align(gfx::HAlign::Center);
  place(charge_label_, 0.22f, 0.599f, 0.9f, 0.629f);

  // The dial listens to press and release separately instead of to one click, because the length
  // of the hold is the bow's charge and the moment of release is the timing of the other strikes.
  // Its rectangle comes from apply_layout().
  dial_ = add_child(std::make_unique<gfx::Button>("", "HuntingActionButton"));
  dial_->set_focus_mode(gfx::FocusMode::None);
  hot_zone_look(dial_);
  dial_->button_down.connect(this, [this] { on_action_down(); });
  dial_->button_up.connect(this, [this] { on_action_up(); });
  // The caption sits on the painted dial and lets the press through to it.
  dial_label_ = KitText::add(dial_, TextRole::Tag, "寻找猎物", "HuntingActionLabel")
                    ->sized(38)
                    ->tinted(UIStyle::COLOR_CARD_PAPER)
                    ->shadowed();
  dial_label_->set_full_rect();
  dial_label_->set_h_align(gfx::HAlign::Center);
  dial_label_->set_v_align(gfx::VAlign::Center);

  auto* reticle = add_child(std::make_unique<gfx::Panel>("HuntingAimReticle"));
  reticle->set_style(PaperPanel::board({.fill = UIStyle::COLOR_HUNTING_CLEAR,
                                        .border = UIStyle::COLOR_STAMP_RED,
                                        .border_width = 4,
                                        .radius = 60}));
  reticle->set_mouse_filter(gfx::MouseFilter::Ignore);
  place(reticle, 0.73f, 0.4f, 0.8f, 0.435f);
  reticle->hide();
  reticle_ = reticle;

  auto* projectile =
      add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_GRAIN_GOLD, "HuntingProjectile"));
  projectile->set_size({140, 5});
  // The pivot is the middle of the right end of the 140 by 5 bar, so a rotation swings the left
  // end and leaves the right one in place.
  projectile->set_pivot_offset({140, 2.5f});
  projectile->set_mouse_filter(gfx::MouseFilter::Ignore);
  projectile->hide();
  projectile_ = projectile;

  auto* ring = add_child(std::make_unique<gfx::Panel>("HuntingImpactRing"));
  ring->set_style(PaperPanel::board({.fill = UIStyle::COLOR_HUNTING_IMPACT,
                                     .border = UIStyle::COLOR_GRAIN_GOLD,
                                     .border_width = 4,
                                     .radius = 80}));
  ring->set_mouse_filter(gfx::MouseFilter::Ignore);
  place(ring, 0.71f, 0.385f, 0.82f, 0.445f);
  ring->hide();
  impact_ring_ = ring;

  retreat_ = add_child(std::make_unique<gfx::Button>("", "RetreatButton"));
  retreat_->set_tooltip_text("撤退");
  retreat_->set_focus_mode(gfx::FocusMode::None);
  hot_zone_look(retreat_);
  retreat_->pressed.connect(this, [this] { on_retreat(); });
  retreat_label_ = KitText::add(this, TextRole::Tag, "撤退", "RetreatLabel")
                       ->sized(32)
                       ->tinted(UIStyle::COLOR_CARD_PAPER)
                       ->outlined(4, UIStyle::COLOR_INK);
  retreat_label_->set_h_align(gfx::HAlign::Center);

  notice_ = KitText::add(this, TextRole::Tag, "先选猎物，再判断手中猎具。", "HuntingNotice")
                ->sized(30)
                ->tinted(UIStyle::COLOR_CARD_PAPER)
                ->shadowed();
  notice_->set_autowrap(true);
  notice_->set_max_lines(3);
  place(notice_, 0.26f, 0.89f, 0.96f, 0.992f);

  // Lies over the same band as the notice, so one is hidden when the other is shown:
  // select_animal() and the start of a hunt show the notice and hide this panel.
  loot_panel_ = add_child(std::make_unique<gfx::PanelContainer>("HuntingLootPanel"));
  loot_panel_->set_style(PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER, 18));
  loot_panel_->set_mouse_filter(gfx::MouseFilter::Ignore);
  place(loot_panel_, 0.26f, 0.86f, 0.96f, 0.995f);
  loot_label_ = loot_panel_->add_child(std::make_unique<gfx::Label>("", "HuntingLootLabel"));
  loot_label_->set_font(UIStyle::sans_bold_font(), 30);
  loot_label_->set_color(UIStyle::COLOR_INK);
  loot_label_->set_autowrap(true);
  loot_label_->set_max_lines(4);
  loot_label_->set_ellipsis(true);
  loot_panel_->hide();

  // These belong to an open hunt and stay hidden until show_hunt() shows them. The casts give the
  // braced list a single element type.
  for (gfx::Control* c : {(gfx::Control*)charge_, (gfx::Control*)stable_zone_, (gfx::Control*)alert_bar_,
                          (gfx::Control*)alert_label_})
    c->hide();
  // The layout touches the controls made above, so it has to come after them. built_ is set last:
  // a resize during construction, such as one from set_full_rect(), must not reach
  // apply_background() while those pointers are still unset.
  apply_background(background_key_);
  built_ = true;
}

// ============================================================================
// Hub and route
// ============================================================================

void HuntingScreen::set_game_data_center(GameDataCenter* hub) { bind_center(hub); }

// Null is ignored and leaves the current hub bound. For a different hub the old connection is
// dropped before hub_ changes, because the connection id belongs to the old hub's signal.
void HuntingScreen::bind_center(GameDataCenter* hub) {
  if (hub == nullptr) return;
  if (hub != hub_) {
    disconnect_hub();
    hub_ = hub;
  }
  connect_hub();
}

// A connection id of 0 means not connected. Testing it keeps this to one connection however often
// the page is bound or activated, so a state change causes one refresh() and not several.
void HuntingScreen::connect_hub() {
  if (!route_active_ || hub_ == nullptr || hub_connection_ != 0) return;
  hub_connection_ = hub_->state_changed.connect(this, [this] { refresh(); });
}

// May be called repeatedly, as route exit, tree exit and the destructor each do. hub_ is kept, so
// a later activation can connect to the same hub again.
void HuntingScreen::disconnect_hub() {
  if (hub_ != nullptr && hub_connection_ != 0) hub_->state_changed.disconnect(hub_connection_);
  hub_connection_ = 0;
}

// An empty or absent animal_id keeps the earlier selection. Before the route is active refresh()
// returns at once, and the selection simply waits for the next one.
void HuntingScreen::setup(const Value& params) {
  const std::string animal = R::text(params, "animal_id");
  if (!animal.empty()) selected_animal_ = animal;
  refresh();
}

void HuntingScreen::on_route_activated() {
  // Must come first: connect_hub() does nothing while the flag is false.
  route_active_ = true;
  connect_hub();
}

void HuntingScreen::on_route_deactivated() {
  route_active_ = false;
  // A draw still held when the page is left is dropped here, since its release may never arrive
  // and show_hunt() would go on keeping the charging caption.
  charging_ = false;
  stop_transient_feedback();
  disconnect_hub();
}

void HuntingScreen::_enter_tree() {
  Control::_enter_tree();
  // Cleared before the refresh, which returns at its first test while the flag is set.
  tearing_down_ = false;
  refresh();
}

void HuntingScreen::_exit_tree() {
  // Set first, so that a refresh() reached while the rest of the page is being stopped does
  // nothing.
  tearing_down_ = true;
  charging_ = false;
  stop_transient_feedback();
  disconnect_hub();
  Control::_exit_tree();
}

// Null for a family this page does not serve, so the caller has to test the result. The signal is
// a member of the page and lives no longer than it.
Signal<const std::string&>* HuntingScreen::reward_request_signal(RewardFamily family) {
  return family == RewardFamily::Hunting ? &hunting_requested : nullptr;
}

// ============================================================================
// Refresh
// ============================================================================

void HuntingScreen::refresh() {
  if (tearing_down_ || !route_active_ || hub_ == nullptr) return;
  // A page out of the tree (kept warm) or hidden builds its view when it is shown.
  if (!is_inside_tree() || !is_visible_in_tree()) return;
  // The snapshot is copied, so the view is built from a value that cannot change underneath it.
  const Value snap = *hub_->snapshot_for_screen("hunting");
  view_ = HuntingViewModel::build_view(snap);
  status_->set_text(fmt("后山猎场　第%d日　今日%d次　体力%d/100", R::whole(view_, "day", 1),
                        R::whole(view_, "daily_attempts_remaining"), R::whole(view_, "energy")));
  // This and the animal buttons read session() and the cards, so view_ must already be the new
  // one.
  update_ad_entry();
  rebuild_animal_buttons();
  const Value& hunt = session();
  // An open hunt decides the whole page, whatever animal is selected: background, bars and
  // captions come from the session, and the idle view is skipped.
  if (!hunt.empty()) {
    animal_in_sight_ = true;
    apply_background(background_key(R::text(hunt, "animal_id"), R::text(hunt, "mode")));
    show_hunt(hunt);
    return;
  }
  const Value* card = selected_card();
  // Before an animal has left tracks here the meadow is empty, as the page's words say.
  animal_in_sight_ = card != nullptr && R::flag(*card, "unlocked");
  // Without a card the mode is empty, and background_key() falls back to the animal's default
  // picture.
  apply_background(background_key(selected_animal_, card ? R::text(*card, "mode") : std::string()));
  show_idle(card ? *card : Value::object());
}

void HuntingScreen::update_ad_entry() {
  bool hunted = false;
  for (const Value& c : R::list(view_, "animals"))
    if (R::flag(c, "hunted_today")) hunted = true;
  // There is something to refresh only after a hunt today, and not in the middle of one. With one
  // of three animals hunted the entry is live; opening a hunt on another disables and fades it to
  // 0.42.
  const bool enabled = session().empty() && hunted;
  track_refresh_->set_disabled(!enabled);
  track_refresh_->set_modulate({1, 1, 1, enabled ? 1.f : 0.42f});
}

// Buttons are made once per animal id and afterwards only restyled, so repeated refreshes add no
// second button or connection. An id that leaves the list has its button hidden, not removed,
// ready for its return.
void HuntingScreen::rebuild_animal_buttons() {
  std::vector<std::string> listed;
  const bool open = !session().empty();
  for (const Value& card : R::list(view_, "animals")) {
    if (!card.is_object()) continue;
    const std::string id = R::text(card, "id");
    listed.push_back(id);
    // A reference to the map's slot, which is null for a new id; assigning the button to it below
    // also stores it.
    gfx::Button*& b = animal_buttons_[id];
    if (b == nullptr) {
      b = selector_->add_child(std::make_unique<gfx::Button>("", "Animal_" + id));
      b->set_custom_minimum_size({184, 66});
      b->set_font(UIStyle::sans_bold_font(), 28);
      b->set_focus_mode(gfx::FocusMode::None);
      // The id is captured by value, because the card it came from is gone after the next refresh.
      b->pressed.connect(this, [this, id] { select_animal(id); });
    }
    const bool unlocked = R::flag(card, "unlocked");
    b->set_text(unlocked ? R::text(card, "name", "猎物") : std::string("兽踪未现"));
    const bool selected = id == selected_animal_;
    // A locked animal's name is greyed.
    ButtonLook::uniform(
        PaperPanel::board({.fill = UIStyle::COLOR_HUNTING_BUTTON,
                           .border = selected ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_OLD_WOOD,
                           .border_width = selected ? 3.f : 2.f,
                           .radius = 12}))
        .text(unlocked ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_CARD_PAPER_DARK)
        .apply(b);
    // Only an open hunt disables the choice. A locked animal can still be pressed, and
    // select_animal() then shows why it cannot be hunted.
    b->set_disabled(open);
    b->set_tooltip_text(R::text(card, "blocked_text"));
  }
  for (auto& [id, b] : animal_buttons_)
    b->set_visible(std::find(listed.begin(), listed.end(), id) != listed.end());
}

void HuntingScreen::select_animal(const std::string& animal_id) {
  notice_->show();
  loot_panel_->hide();
  selected_animal_ = animal_id;
  // The card is looked up after this call, since refresh() may replace view_ and leave an earlier
  // pointer dangling. The notice is also written afterwards, as show_idle() may set it too.
  refresh();
  const Value* card = selected_card();
  if (card == nullptr || !R::flag(*card, "available")) {
    const std::string text = card ? R::text(*card, "blocked_text") : std::string();
    notice_->set_text(text.empty() ? std::string(NOT_HUNTABLE) : text);
  }
}

// ============================================================================
// Idle and hunt views
// ============================================================================

void HuntingScreen::show_idle(const Value& card) {
  // With no hunt open, whatever belonged to the last one is cleared here so it cannot leak into
  // the next: the health override, the waiting notice, the session's id and start time. In the
  // override -1 means none, because 0 is a real health.
  visual_health_override_ = -1;
  pending_action_notice_.clear();
  escape_after_contact_ = false;
  timed_session_id_.clear();
  session_started_msec_ = 0;
  last_countdown_second_ = -1;
  last_alert_percent_ = -1;
  charging_ = false;
  charge_->set_value(0);
  const bool available = R::flag(card, "available");
  animal_name_->set_text(R::text(card, "name", "尚未发现猎物"));
  animal_glyph_->set_text(text_substr(R::text(card, "name", "？"), 0, 1));
  // At least 1, so that a card with no health or a health of 0 still gives the bar a range that is
  // not empty. An animal at rest is shown with a full bar.
  const int64_t max = std::max<int64_t>(1, R::whole(card, "health", 1));
  health_->set_range(0, double(max));
  health_->set_value(double(max));
  countdown_->set_text(available ? "准备追踪" : !R::flag(card, "unlocked") ? "兽踪未现" : "暂不可追");
  dial_label_->set_text(available ? "寻找" + R::text(card, "name", "猎物") : std::string("查看条件"));
  // A blocked animal does not disable the dial: its caption offers the conditions, and the press
  // asks the hub, whose answer goes into the notice. Only locked_ disables it.
  dial_->set_disabled(locked_);
  mode_label_->set_text(preview_tool_text(card));
  for (gfx::Control* c : {(gfx::Control*)charge_, (gfx::Control*)stable_zone_, (gfx::Control*)alert_bar_,
                          (gfx::Control*)alert_label_, reticle_})
    c->hide();
  charge_label_->set_text(available ? "点击圆盘追踪" : "点击圆盘看条件");
  if (!available) {
    const std::string text = R::text(card, "blocked_text");
    notice_->set_text(text.empty() ? std::string(NOT_HUNTABLE) : text);
  }
}

void HuntingScreen::show_hunt(const Value& hunt) {
  // An override of 0 or more wins over the session's health for the whole view. With an override
  // of 0 and a session health of 2 the page already shows the animal as spent and the dial offers
  // the loot.
  const int64_t health =
      visual_health_override_ >= 0 ? visual_health_override_ : std::max<int64_t>(0, R::whole(hunt, "health"));
  const int64_t max = std::max<int64_t>(1, R::whole(hunt, "max_health", 1));
  animal_name_->set_text(R::text(hunt, "animal_name", "猎物"));
  animal_glyph_->set_text(text_substr(R::text(hunt, "animal_name", "猎"), 0, 1));
  health_->set_range(0, double(max));
  health_->set_value(double(health));
  countdown_->set_text(fmt("%d/%d", health, max));
  last_countdown_second_ = -1;
  const std::string mode = R::text(hunt, "mode");
  const ModeRow& row = mode_row(mode);
  mode_label_->set_text(row.line);
  const bool alive = health > 0;
  charge_->set_visible(alive);
  stable_zone_->set_visible(alive);
  // Alertness is shown for the bare-handed hunt alone; on_action_up() raises or changes it only on
  // that path.
  alert_bar_->set_visible(alive && mode == "unarmed");
  alert_label_->set_visible(alive && mode == "unarmed");
  dial_->set_disabled(locked_);
  refresh_timing_zone(mode);
  if (!alive) {
    dial_label_->set_text("收取猎获");
    charge_label_->set_text("猎物已经力竭");
    for (gfx::Control* c : {(gfx::Control*)charge_, (gfx::Control*)stable_zone_, (gfx::Control*)alert_bar_,
                            (gfx::Control*)alert_label_})
      c->hide();
    return;
  }
  // A refresh can arrive while the bow is being drawn; without this test it would replace the
  // charging caption under the player's finger.
  if (!charging_) {
    dial_label_->set_text(row.dial);
    charge_label_->set_text(row.hint);
  }
}

// Lays the mode's window, given as fractions of the charge bar, over that bar. With the bar at x
// 160 and 800 wide, a window of 0.5 to 0.75 starts at 560 and is 200 wide. apply_layout() also
// calls this with no hunt open, so mode_row() must return a row for an empty mode.
void HuntingScreen::refresh_timing_zone(const std::string& mode) {
  const ModeRow& row = mode_row(mode);
  const Vec2 s = size();
  const Vec2 bar_pos = charge_->position(), bar_size = charge_->size();
  if (bar_size.x > 0) {
    stable_zone_->set_rect({{bar_pos.x + float(row.window_min) * bar_size.x, bar_pos.y},
                            {float(row.window_max - row.window_min) * bar_size.x, bar_size.y}});
  } else {
    // The bar has no width yet, so its standard place on the page is used instead: from 0.16 to
    // 0.96 is the 0.8 here, and from 0.578 to 0.595 the 0.017.
    stable_zone_->set_rect({{s.x * (0.16f + 0.8f * float(row.window_min)), s.y * 0.578f},
                            {s.x * 0.8f * float(row.window_max - row.window_min), s.y * 0.017f}});
  }
}

// ============================================================================
// Background and layout
// ============================================================================

void HuntingScreen::apply_background(const std::string& key) {
  // Stored before anything else, because apply_layout() reads it for the tall rectangles and the
  // painted scene.
  background_key_ = key;
  const Vec2 s = size();
  // A page without height yet counts as square, which avoids a division by zero.
  const double aspect = s.y > 0 ? double(s.x) / double(s.y) : 1.0;
  // The key "boar:spear" gives "assets/images/hunting/hunting_boar_spear", to which "_9x20.png" or
  // ".png" is added.
  std::string base =
      std::string(ART_DIR) + "hunting_" + key.substr(0, key.find(':')) + "_" + key.substr(key.find(':') + 1);
  gfx::TextureRef tex;
  tall_ = false;
  if (aspect <= TALL_ASPECT) {
    tex = UIStyle::load_texture(base + "_9x20.png");
    // Follows the picture, not the page: a tall page whose tall picture is missing shows the
    // standard one and must then use the standard rectangles.
    tall_ = tex != nullptr;
  }
  if (!tex) tex = UIStyle::load_texture(base + ".png");
  backdrop_->set_texture(tex);
  backdrop_->set_visible(tex != nullptr);
  stand_in_->set_visible(tex == nullptr);
  // The picture shows the animal itself, painted or packaged: no disc over it.
  animal_glyph_->hide();
  // Comes last, since the layout depends on tall_ and on the backdrop's texture and visibility set
  // above.
  apply_layout();
}

// Repeats the arithmetic of a centred picture that covers the page, so that controls stay on
// painted spots when the edges are cropped. A 500 by 800 picture on a 1000 by 2000 page is scaled
// by 2.5 to 1250 by 2000 and starts at x -125; the point 0.1 across lands at x 0, and 0.0 lies off
// the page. With no picture, plain page fractions are used.
Vec2 HuntingScreen::background_point_to_screen(Vec2 normalized) const {
  const Vec2 page = size();
  gfx::TextureRef tex = backdrop_->is_visible() ? backdrop_->texture() : nullptr;
  if (!tex || page.x <= 0 || page.y <= 0 || tex->width() <= 0 || tex->height() <= 0)
    return {normalized.x * page.x, normalized.y * page.y};
  const float scale = std::max(page.x / float(tex->width()), page.y / float(tex->height()));
  const Vec2 drawn{float(tex->width()) * scale, float(tex->height()) * scale};
  const Vec2 top_left{(page.x - drawn.x) / 2, (page.y - drawn.y) / 2};
  return {top_left.x + normalized.x * drawn.x, top_left.y + normalized.y * drawn.y};
}

// Both corners are mapped and the size is their difference, so the control grows with the
// picture's scale. The result is fixed in pixels from the top left, which is why each resize has
// to lay out again.
void HuntingScreen::place_on_background(gfx::Control* c, float x, float y, float w, float h) {
  const Vec2 a = background_point_to_screen({x, y});
  const Vec2 b = background_point_to_screen({x + w, y + h});
  c->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  c->set_rect({a, {b.x - a.x, b.y - a.y}});
}

void HuntingScreen::apply_layout() {
  // The head: on the design page the status line leaves the ad entry the top right corner; a page
  // under 900 wide gives the status line the whole first row and the entry a row of its own above
  // the animals, so neither is shortened to "…".
  const bool narrow = size().x > 0 && size().x < NARROW_PAGE;
  // The bar is not kept as a member but found as the label's parent, so status_ has to stay its
  // direct child.
  auto* status_bar = dynamic_cast<gfx::Control*>(status_->get_parent());
  // The tools line under the dial keeps to its band above the notice: a line of the least readable size.
  mode_label_->set_font_size(narrow ? UIStyle::FONT_MIN_READABLE : 32);
  status_->set_font_size(narrow ? UIStyle::FONT_MIN_READABLE : 30);
  if (narrow) {
    place(status_bar, 0.035f, 0.008f, 0.965f, 0.052f);
    place(track_refresh_, 0.25f, 0.058f, 0.75f, 0.102f);
    place(selector_, 0.1f, 0.118f, 0.9f, 0.168f);
    // The notice a line's leading lower, clear of the tools line under the dial.
    place(notice_, 0.26f, 0.895f, 0.96f, 0.995f);
  } else {
    // Repeats the places given in build(), because a page that was narrow before has to get them
    // back.
    place(status_bar, 0.035f, 0.008f, 0.70f, 0.052f);
    place(track_refresh_, 0.71f, 0.006f, 0.988f, 0.05f);
    place(selector_, 0.1f, 0.065f, 0.9f, 0.115f);
    place(notice_, 0.26f, 0.89f, 0.96f, 0.992f);
  }
  Rect4 dial = DIAL_STANDARD, retreat = RETREAT_STANDARD;
  // A tall picture without a row of its own uses these two general rectangles; a matching row
  // replaces both together.
  if (tall_) {
    dial = {0.575f, 0.635f, 0.385f, 0.19f};
    retreat = {0.035f, 0.795f, 0.205f, 0.145f};
    for (const TallRow& row : TALL_RECTS) {
      if (background_key_ == row.key) {
        dial = row.dial;
        retreat = row.retreat;
      }
    }
  }
  dial_rect_pos_ = {dial.x, dial.y};
  dial_rect_size_ = {dial.w, dial.h};
  // The painted scene gets the same fractions as the buttons below. With no texture both are
  // measured on the page itself, so the painted dial lies under its hot zone. With no animal in
  // sight the name is empty.
  stand_in_->set_scene(
      "hunting_ground",
      Value{
          {"animal", animal_in_sight_ ? background_key_.substr(0, background_key_.find(':')) : std::string()},
          {"dial", Value::array({dial.x, dial.y, dial.w, dial.h})},
          {"retreat", Value::array({retreat.x, retreat.y, retreat.w, retreat.h})}});
  place_on_background(dial_, dial.x, dial.y, dial.w, dial.h);
  // The press animations scale the dial, and this keeps them centred. It needs the size just set
  // by the line above.
  dial_->set_pivot_offset(dial_->size() * 0.5f);
  place_on_background(retreat_, retreat.x, retreat.y, retreat.w, retreat.h);
  if (!tall_) {
    place_on_background(retreat_label_, 0.025f, 0.945f, 0.2f, 0.05f);
    // Under the dial, not across its ring, as in the tall layout.
    place_on_background(mode_label_, dial.x - 0.05f * dial.w, dial.y + dial.h + 0.004f, 1.1f * dial.w,
                        0.034f);
    place(charge_, 0.16f, 0.578f, 0.96f, 0.595f);
    place(charge_label_, 0.22f, 0.599f, 0.9f, 0.629f);
  } else {
    place_on_background(retreat_label_, retreat.x, retreat.y + retreat.h + 0.006f, retreat.w, 0.032f);
    // Under the dial, not on its ring: the tools line is as wide as the dial.
    place_on_background(mode_label_, dial.x - 0.05f * dial.w, dial.y + dial.h + 0.006f, 1.1f * dial.w,
                        0.032f);
    // In the tall layout the bar follows the dial: for "boar:spear" the dial starts at 0.591, the
    // bar at 0.529 and its label at 0.550.
    place_on_background(charge_, 0.16f, dial.y - 0.062f, 0.8f, 0.017f);
    place_on_background(charge_label_, 0.22f, dial.y - 0.062f + 0.021f, 0.68f, 0.03f);
  }
  // Has to follow the placing of charge_, whose position and size it reads.
  refresh_timing_zone(R::text(session(), "mode"));
  queue_redraw();
}

// The whole background is applied again, not just the layout, since a new shape of page can call
// for the other picture.
void HuntingScreen::_resized() {
  if (built_) apply_background(background_key_);
}

// ============================================================================
// The dial
// ============================================================================

void HuntingScreen::on_action_down() {
  if (locked_) return;
  // Noted for each press, though only the bow's strike reads it, as the start of the hold.
  press_started_msec_ = Clock::ticks_msec();
  const Value& hunt = session();
  // Only a bow hunt with a living animal charges. A press that starts a hunt, collects the loot or
  // strikes another way is settled on release.
  if (!hunt.empty() && R::text(hunt, "mode") == "bow" && R::whole(hunt, "health") > 0) {
    charging_ = true;
    dial_label_->set_text("蓄力中……");
    reticle_->show();
    if (auto tw = dial_->create_tween()) {
      tw->tween_property(dial_, gfx::ControlProperty::Scale, Vec2{0.97f, 0.97f}, 0.12)
          .set_trans(gfx::Trans::Sine);
      tw->tween_property(dial_, gfx::ControlProperty::Scale, Vec2{1, 1}, 0.18).set_trans(gfx::Trans::Back);
      track(tw);
    }
  }
}

void HuntingScreen::on_action_up() {
  if (locked_ || hub_ == nullptr) return;
  // A copy, because the dispatches below can lead to a refresh() that replaces view_ while the old
  // hunt's id and mode are still needed. Three cases follow: no hunt begins one, a spent animal is
  // collected, and a living one is struck.
  const Value hunt = session();
  if (hunt.empty()) {
    charging_ = false;
    notice_->show();
    loot_panel_->hide();
    const Value result = hub_->dispatch(Value{{"type", "hunting.begin"}, {"animal_id", selected_animal_}});
    notice_->set_text(has(result, "body") ? R::text(result, "body") : R::text(result, "title"));
    if (R::flag(result, "success")) {
      if (auto tw = dial_->create_tween()) {
        tw->tween_property(dial_, gfx::ControlProperty::Scale, Vec2{0.92f, 0.92f}, 0.12);
        tw->tween_property(dial_, gfx::ControlProperty::Scale, Vec2{1, 1}, 0.24).set_trans(gfx::Trans::Back);
        track(tw);
      }
      // Reads the session anew: hunt was copied before the hunt began and is empty here.
      play_sound("call", R::text(session(), "animal_id"));
    } else {
      show_toast(result);
    }
    return;
  }
  if (R::whole(hunt, "health") <= 0) {
    charging_ = false;
    // While the lock is set, further presses are ignored and a refresh during the dispatch draws
    // the dial disabled. That is why it must be enabled by hand after the lock is lifted.
    locked_ = true;
    const Value result =
        hub_->dispatch(Value{{"type", "hunting.resolve"}, {"session_id", R::text(hunt, "id")}});
    locked_ = false;
    dial_->set_disabled(false);
    show_hunt_result(result);
    return;
  }
  const std::string mode = R::text(hunt, "mode");
  double quality = 0;
  if (mode == "bow") {
    // The time held becomes a charge and the charge a quality, so the bow depends on how long the
    // press lasted and not on when it began.
    quality = T::bow_quality(T::bow_charge(double(Clock::ticks_msec() - press_started_msec_)));
    charging_ = false;
  } else if (mode == "spear") {
    // The phase runs from the start of the hunt, not from the press, so holding the dial gains
    // nothing: the moment of release decides.
    quality = T::timing_quality(T::timing_phase(seconds_since_start(), T::SPEAR_PERIOD), T::SPEAR_TARGET_MIN,
                                T::SPEAR_TARGET_MAX);
  } else {
    const uint64_t now = Clock::ticks_msec();
    quality = T::timing_quality(T::timing_phase(seconds_since_start(), T::UNARMED_PERIOD),
                                T::UNARMED_TARGET_MIN, T::UNARMED_TARGET_MAX);
    // A last press of 0 means there was none, so the first strike never counts as quick. This must
    // be worked out before the time is overwritten below, or each strike would be compared with
    // itself.
    const bool quick =
        last_unarmed_press_msec_ > 0 && int64_t(now - last_unarmed_press_msec_) < T::QUICK_SUCCESSION_MSEC;
    alert_ = T::alert_after_strike(alert_, quality, quick);
    last_unarmed_press_msec_ = now;
  }
  dispatch_strike(quality);
}

}  // namespace tv::ui
