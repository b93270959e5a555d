// The hunting page's strikes (their dispatch and animation), its per-frame
// timing, its results, retreat and toasts, the track refresh and its drawing.
#include "ui/screens/hunting/HuntingScreen.h"
#include "ui/screens/hunting/HuntingScreenParts.h"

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
#include "ui/routing/RewardOutcomeRoute.h"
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

}  // namespace

// ============================================================================
// Strikes and their animation
// ============================================================================

void HuntingScreen::dispatch_strike(double quality) {
  // The mode is copied out before the dispatch because it is still needed afterwards, when the
  // strike may already have ended the hunt.
  const Value hunt = session();
  const std::string mode = R::text(hunt, "mode");
  // Holds the shown health at its value before the blow until the strike lands. Zero is a real
  // reading here and a negative value means no override, hence the clamp: a last sliver of 0 must
  // not read as "off".
  visual_health_override_ = std::max<int64_t>(0, R::whole(hunt, "health"));
  pending_action_notice_.clear();
  escape_after_contact_ = false;
  notice_->hide();
  // Locked before the command goes out, so a press arriving while the dispatch runs already finds
  // the dial closed.
  locked_ = true;
  const Value result = hub_->dispatch(
      Value{{"type", "hunting.act"}, {"session_id", R::text(hunt, "id")}, {"quality", quality}});
  // The outcome text waits here and is shown by on_attack_contact, so the player does not read the
  // result before the blow lands.
  pending_action_notice_ = (has(result, "body") ? R::text(result, "body") : R::text(result, "title")) + SP +
                           T::quality_text(quality);
  // A refused strike gets no animation, so no callback would release what was set above: the
  // override, the held notice and the lock are all undone here, and the reason is shown at once.
  if (!R::flag(result, "success")) {
    visual_health_override_ = -1;
    notice_->show();
    notice_->set_text(pending_action_notice_);
    pending_action_notice_.clear();
    locked_ = false;
    refresh();
    return;
  }
  if (mode == "spear") play_sound("spear");
  if (mode == "bow") play_sound("bow");
  play_attack(mode, quality);
  // The session is read afresh, since the health that counts is the one after the blow. An alarmed
  // animal that survived does not flee yet; the flag leaves that to on_attack_contact, so the
  // escape follows the visible strike.
  if (mode == "unarmed" && alert_ >= 100 && R::whole(session(), "health") > 0) escape_after_contact_ = true;
}

// Runs one strike as a timeline: wind-up, contact, then unlock. The rules were already settled by
// dispatch_strike; what happens here is the moment at which the result becomes visible and the
// dial opens again.
void HuntingScreen::play_attack(const std::string& mode, double quality) {
  const ModeRow& row = mode_row(mode);
  const Vec2 s = size();
  const Vec2 target{s.x * STRIKE_POINT.x, s.y * STRIKE_POINT.y};
  dial_->set_disabled(true);
  auto tw = create_tween();
  // Without a tween nothing would ever call back, so contact and unlock happen in the same call;
  // otherwise the dial would stay locked.
  if (!tw) {
    on_attack_contact(mode, quality);
    locked_ = false;
    refresh();
    return;
  }
  // The shot's times are written out below: 0.1 wait + 0.18 flight = contact at 0.28 s, + 0.16
  // fade = unlock at 0.44 s. These equal lands_after and unlock_after of the spear and bow rows in
  // MODES, but are not read from them, so change both together.
  if (mode == "bow" || mode == "spear") {
    const Vec2 start = mode == "bow" ? Vec2{s.x * 0.40f, s.y * 0.64f} : Vec2{s.x * 0.52f, s.y * 0.60f};
    const float width = mode == "bow" ? 5.f : 10.f;
    auto* shaft = static_cast<gfx::ColorRect*>(projectile_);
    shaft->set_color(quality >= 0.72 ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_CRACKED_EARTH);
    shaft->set_size({140, width});
    // The pivot is the middle of the right end, the tip. Rotation turns the shaft about its tip,
    // and every position subtracts 140 and half the width to say where the tip is. On a 1000 x
    // 2000 page a bow shot starts with its tip at (400, 1280) and ends with it at (755, 830).
    shaft->set_pivot_offset({140, width / 2});
    shaft->set_rotation(std::atan2(target.y - start.y, target.x - start.x));
    // The previous shot faded to alpha 0, so the shaft must be made opaque again before it is
    // shown.
    shaft->set_modulate({1, 1, 1, 1});
    shaft->set_scale({1, 1});
    shaft->set_position({start.x - 140, start.y - width / 2});
    shaft->show();
    tw->tween_interval(0.1);
    tw->tween_property(shaft, gfx::ControlProperty::Position, Vec2{target.x - 140, target.y - width / 2},
                       0.18)
        .set_trans(gfx::Trans::Quad)
        .set_ease(gfx::Ease::In);
    tw->tween_callback([this, mode, quality] { on_attack_contact(mode, quality); });
    tw->tween_property(shaft, gfx::ControlProperty::Alpha, 0.f, 0.16);
    // The lock is cleared before refresh, so the redraw sees an open dial.
    tw->tween_callback([this] {
      projectile_->hide();
      locked_ = false;
      refresh();
    });
  } else {
    // An unarmed grab has no projectile and takes its times from the row: contact at 0.08 s, then
    // 0.30 - 0.08 = 0.22 s more until unlock. An unknown mode also comes here, with the unarmed
    // row that mode_row falls back to.
    tw->tween_interval(row.lands_after);
    tw->tween_callback([this, mode, quality] { on_attack_contact(mode, quality); });
    tw->tween_interval(row.unlock_after - row.lands_after);
    tw->tween_callback([this] {
      locked_ = false;
      refresh();
    });
  }
  // Registered so that stop_transient_feedback can kill the strike midway.
  track(tw);
}

// The moment the blow lands: releases the held health and notice, plays the impact, and last of
// all sends the alert escape if dispatch_strike asked for one.
void HuntingScreen::on_attack_contact(const std::string& mode, double quality) {
  // Must come before refresh, or the bar would be redrawn with the health from before the blow.
  visual_health_override_ = -1;
  if (!pending_action_notice_.empty()) {
    notice_->show();
    notice_->set_text(pending_action_notice_);
    pending_action_notice_.clear();
  }
  refresh();
  const Vec2 s = size();
  const Vec2 at{s.x * STRIKE_POINT.x, s.y * STRIKE_POINT.y};
  impact_ring_->set_pivot_offset(impact_ring_->size() * 0.5f);
  impact_ring_->set_scale({0.45f, 0.45f});
  impact_ring_->set_modulate({1, 1, 1, 0.95f});
  impact_ring_->show();
  // Same 0.72 limit as the golden shaft in play_attack, so a strike's colour and its impact agree.
  if (quality >= 0.72)
    UIParticleLib::create_spark_burst(this, at);
  else
    UIParticleLib::create_dust_cloud(this, at);
  // Tweens run side by side until chain() opens a new step: the ring grows and fades while the
  // health bar swells, then a pause, then the ring is hidden and the bar settles back to its
  // resting size and colour.
  if (auto tw = create_tween()) {
    tw->set_parallel(true);
    tw->tween_property(impact_ring_, gfx::ControlProperty::Scale, Vec2{1.28f, 1.28f}, 0.22)
        .set_trans(gfx::Trans::Back);
    tw->tween_property(impact_ring_, gfx::ControlProperty::Alpha, 0.f, 0.3);
    health_->set_pivot_offset(health_->size() * 0.5f);
    tw->tween_property(health_, gfx::ControlProperty::Scale, Vec2{1.08f, 1.18f}, 0.08);
    tw->tween_property(health_, gfx::ControlProperty::Modulate, UIStyle::COLOR_HUNTING_HIT_FLASH, 0.08);
    tw->chain().tween_interval(0.22);
    tw->chain().tween_callback([this] { impact_ring_->hide(); });
    tw->tween_property(health_, gfx::ControlProperty::Scale, Vec2{1, 1}, 0.2);
    tw->tween_property(health_, gfx::ControlProperty::Modulate, UIStyle::COLOR_HUNTING_HIT_REST, 0.2);
    track(tw);
  }
  play_sound(mode == "unarmed" ? "grab" : mode == "spear" ? "swing" : "bow_land");
  if (escape_after_contact_) {
    // Cleared before the dispatch, so one strike can send the escape at most once.
    escape_after_contact_ = false;
    const Value& hunt = session();
    // Checked again because time has passed since the strike was accepted, and the hunt may have
    // ended meanwhile.
    if (!hunt.empty() && R::whole(hunt, "health") > 0 && hub_ != nullptr) {
      const Value result = hub_->dispatch(Value{{"type", "hunting.escape"},
                                                {"session_id", R::text(hunt, "id")},
                                                {"reason", "alert"},
                                                {"alert", int64_t(std::llround(alert_))}});
      show_hunt_result(result);
    }
  }
}

// ============================================================================
// Per frame
// ============================================================================

bool HuntingScreen::is_animating() const {
  // A killing blow puts health at 0 before the strike has landed; the override keeps frames coming
  // until contact. _process stops on the same condition, so the two tests must stay in step.
  if (!route_active_ || tearing_down_) return false;
  const Value& hunt = session();
  return !hunt.empty() && (R::whole(hunt, "health") > 0 || visual_health_override_ >= 0);
}

void HuntingScreen::_process(double delta) {
  // Away from the route the page stands still; the countdown keeps its origin.
  if (!route_active_ || tearing_down_) return;
  update_mode_display(delta);
  const Value& hunt = session();
  if (hunt.empty()) return;
  if (R::whole(hunt, "health") <= 0 && visual_health_override_ < 0) return;
  const std::string id = R::text(hunt, "id");
  // A hunt's clock starts on the first frame that sees its id, not when the session was created.
  // Coming back to the page with the same hunt open matches the stored id, so neither countdown
  // nor alert starts over.
  if (id != timed_session_id_) {
    timed_session_id_ = id;
    session_started_msec_ = Clock::ticks_msec();
    escape_dispatched_session_id_.clear();
    alert_ = 0;
    last_unarmed_press_msec_ = 0;
    loot_panel_->hide();
  }
  const double left_raw = double(R::whole(hunt, "escape_seconds", 10)) - seconds_since_start();
  // Rounds up, so 9.2 s left reads 10 and zero appears only once the time is really used up. The
  // tiny subtraction keeps floating-point noise, such as 7.0000000001, from reading as 8.
  const int64_t left = std::max<int64_t>(0, int64_t(std::ceil(left_raw - 1e-9)));
  if (left != last_countdown_second_) {
    last_countdown_second_ = left;
    status_->set_text(fmt("后山猎场　剩余%d秒　体力%d/100", left, R::whole(view_, "energy")));
    const int64_t shown = visual_health_override_ >= 0 ? visual_health_override_
                                                       : std::max<int64_t>(0, R::whole(hunt, "health"));
    countdown_->set_text(fmt("%d/%d　%d秒", shown, R::whole(hunt, "max_health", 1), left));
  }
  if (left == 0 && escape_dispatched_session_id_ != id && hub_ != nullptr) {
    // Noted before the dispatch, so the escape is not sent again on the next frame even if the
    // command is refused.
    escape_dispatched_session_id_ = id;
    const Value result =
        hub_->dispatch(Value{{"type", "hunting.escape"}, {"session_id", id}, {"reason", "time"}});
    show_hunt_result(result);
  }
}

// Moves the gauge and hint for the current mode. The bow follows how long the dial is held; the
// other modes follow a pointer that swings with the hunt's own clock.
void HuntingScreen::update_mode_display(double delta) {
  const Value& hunt = session();
  if (hunt.empty() || R::whole(hunt, "health") <= 0) return;
  const std::string mode = R::text(hunt, "mode");
  auto hint = [this](const std::string& text) {
    if (charge_label_->text() != text) charge_label_->set_text(text);
  };
  if (mode == "bow") {
    if (!charging_) {
      if (charge_->value() != 0) charge_->set_value(0);
      reticle_->hide();
      // The flag makes the reticle return to its place once after a shaky draw, not on every idle
      // frame.
      if (aim_jitter_active_) {
        place(reticle_, 0.73f, 0.4f, 0.8f, 0.435f);
        aim_jitter_active_ = false;
      }
      return;
    }
    const double charge = T::bow_charge(double(Clock::ticks_msec() - press_started_msec_));
    charge_->set_value(charge * 100);
    // Rounded to steps of 5 so the label is rewritten rarely: a charge of 0.83 gives 16.6, rounds
    // to 17 and shows 85%.
    const int64_t percent = int64_t(std::llround(charge * 20)) * 5;
    hint(fmt("蓄力 %d%%　%s", percent,
             charge > T::BOW_STABLE_MAX    ? "过蓄抖动"
             : charge >= T::BOW_STABLE_MIN ? "稳定区"
                                           : "继续蓄力"));
    reticle_->show();
    // Past the stable zone the reticle sways, and the sway widens with the overcharge: 0.05 beyond
    // the limit gives 9 * 0.05 / 0.15 = 3 units to each side. Left and right get the same shift,
    // so it slides without changing width.
    if (charge > T::BOW_STABLE_MAX) {
      const float shift =
          float(std::sin(double(Clock::ticks_msec()) * 0.045) * 9.0 * (charge - T::BOW_STABLE_MAX) / 0.15);
      place(reticle_, 0.73f, 0.4f, 0.8f, 0.435f);
      reticle_->set_offset(gfx::Side::Left, shift);
      reticle_->set_offset(gfx::Side::Right, shift);
      aim_jitter_active_ = true;
    } else if (aim_jitter_active_) {
      place(reticle_, 0.73f, 0.4f, 0.8f, 0.435f);
      aim_jitter_active_ = false;
    }
    return;
  }
  // Anything that is neither bow nor spear plays as unarmed, matching the fallback of mode_row.
  const bool unarmed = mode != "spear";
  const double pointer =
      T::timing_phase(seconds_since_start(), unarmed ? T::UNARMED_PERIOD : T::SPEAR_PERIOD);
  charge_->set_value(pointer * 100);
  if (unarmed) {
    const uint64_t now = Clock::ticks_msec();
    // Alert cools only after a pause since the last grab; 0 means no grab yet in this hunt.
    // Scaling by delta keeps the rate independent of the frame rate.
    if (last_unarmed_press_msec_ == 0 || int64_t(now - last_unarmed_press_msec_) > T::ALERT_COOL_PAUSE_MSEC)
      alert_ = std::max(0.0, alert_ - T::ALERT_COOL_PER_SECOND * delta);
    const int64_t percent = int64_t(std::llround(alert_));
    // Compares the rounded value, so the slow cooling touches the bar and label only when a whole
    // percent changes.
    if (percent != last_alert_percent_) {
      last_alert_percent_ = percent;
      alert_bar_->set_value(double(percent));
      alert_label_->set_text(fmt("警觉 %d%%", percent));
    }
    const bool inside = pointer >= T::UNARMED_TARGET_MIN && pointer <= T::UNARMED_TARGET_MAX;
    hint(std::string("脚步停顿　") + (inside ? "现在出手" : "等它停下"));
  } else {
    const bool inside = pointer >= T::SPEAR_TARGET_MIN && pointer <= T::SPEAR_TARGET_MAX;
    hint(std::string("截击时机　") + (inside ? "现在刺出" : "继续戒备"));
  }
}

// ============================================================================
// Results, retreat and toasts
// ============================================================================

void HuntingScreen::show_hunt_result(const Value& result) {
  notice_->show();
  notice_->set_text(has(result, "body") ? R::text(result, "body") : R::text(result, "title"));
  // A result without an outcome did not end the hunt, for instance a refused command, and the
  // notice line is enough. With an outcome the notice gives way to the loot panel.
  if (!has(result, "outcome")) return;
  notice_->hide();
  loot_label_->set_text(R::text(result, "title", "狩猎收尾") + "\n" + R::text(result, "body"));
  loot_panel_->show();
  for (gfx::Control* c : {reticle_, (gfx::Control*)charge_, (gfx::Control*)stable_zone_,
                          (gfx::Control*)alert_bar_, (gfx::Control*)alert_label_})
    c->hide();
  loot_panel_->set_pivot_offset(loot_panel_->size() * 0.5f);
  loot_panel_->set_scale({0.86f, 0.86f});
  loot_panel_->set_modulate({1, 1, 1, 0});
  if (auto tw = loot_panel_->create_tween()) {
    tw->set_parallel(true);
    tw->tween_property(loot_panel_, gfx::ControlProperty::Alpha, 1.f, 0.18);
    tw->tween_property(loot_panel_, gfx::ControlProperty::Scale, Vec2{1, 1}, 0.26)
        .set_trans(gfx::Trans::Back);
  } else {
    // The panel was just made transparent for its fade-in; with no tween to finish that, it must
    // be set to its end state directly.
    loot_panel_->set_scale({1, 1});
    loot_panel_->set_modulate({1, 1, 1, 1});
  }
  play_sound(R::text(result, "outcome") == "captured" ? "reward" : "failure");
}

void HuntingScreen::show_toast(const Value& result) {
  // With no tree or no toast layer the message is dropped silently.
  GlobalToastLayer* toasts = get_tree() ? GlobalToastLayer::find_in_tree(get_tree()->root()) : nullptr;
  if (toasts == nullptr) return;
  std::string text = R::text(result, "body");
  if (text.empty()) text = R::text(result, "title", "这桩事眼下还办不成。");
  toasts->show_message(text, "warning");
}

void HuntingScreen::on_retreat() {
  charging_ = false;
  // Stopped before the abandon command, so a strike still in flight cannot land afterwards and
  // send an escape for a hunt the player has left.
  stop_transient_feedback();
  const Value& hunt = session();
  if (!hunt.empty() && hub_ != nullptr)
    hub_->dispatch(Value{{"type", "hunting.abandon"}, {"session_id", R::text(hunt, "id")}});
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default("world_hub");
}

// Killed tweens do not reach their closing callbacks, so everything those would have reset is
// reset here by hand: hidden parts, the health override, the held notice, the pending escape and
// the lock. A new strike effect with state of its own needs its reset added here too.
void HuntingScreen::stop_transient_feedback() {
  for (gfx::Tween::Ref& t : animations_)
    if (t) t->kill();
  animations_.clear();
  projectile_->hide();
  impact_ring_->hide();
  reticle_->hide();
  visual_health_override_ = -1;
  pending_action_notice_.clear();
  escape_after_contact_ = false;
  locked_ = false;
}

// ============================================================================
// The track refresh
// ============================================================================

void HuntingScreen::on_track_refresh_pressed() {
  // An open hunt has to be finished first.
  if (!session().empty()) {
    show_toast(Value{{"body", "先把眼前这只猎物处理完，再来看广告刷新。"}});
    return;
  }
  // One animal already hunted today is enough; otherwise the player would watch an advert for
  // nothing.
  bool hunted = false;
  for (const Value& c : R::list(view_, "animals"))
    if (R::flag(c, "hunted_today")) hunted = true;
  if (!hunted) {
    show_toast(Value{{"body", "今天的野兽踪迹都还在，无需刷新。"}});
    return;
  }
  // Built on first use and then kept. Connecting inside this block ties the handler once, so a
  // confirmation emits one request however often the popup is opened.
  if (popup_ == nullptr) {
    popup_ = add_child(std::make_unique<StoryActionPopup>());
    popup_->set_name("HuntingTrackRefreshPopup");
    popup_->set_z_index(200);
    popup_->action_confirmed.connect(this,
                                     [this](const std::string&) { hunting_requested.emit(REWARD_KIND); });
  }
  popup_->show_action(Value{{"badge", "狩猎"},
                            {"title", "看广告刷新兽踪？"},
                            {"body", "看一段广告，野兔、山鸡、野猪的踪迹会全部重新出现，每种都能再猎一次。"},
                            {"confirm_text", "看广告刷新"},
                            {"action_id", "hunting_track_refresh"}});
}

void HuntingScreen::on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) {
  // An outcome that arrives after the player has left the page is ignored here.
  if (!route_active_) return;
  route_reward_outcome(
      this, RewardFamily::Hunting, family, outcome, result, &HuntingScreen::on_rewarded_hunting_completed,
      &HuntingScreen::on_rewarded_hunting_failed, &HuntingScreen::on_rewarded_hunting_closed);
}

void HuntingScreen::on_rewarded_hunting_completed(const Value& result) {
  // The view is renewed whether or not the reward succeeded, because a completed advert can still
  // carry a refusal, whose own text is then shown.
  refresh();
  if (R::flag(result, "success"))
    show_toast(Value{{"body", "野兔、山鸡、野猪的踪迹重新出现，每种都能再猎一次。"}});
  else
    show_toast(result);
}

void HuntingScreen::on_rewarded_hunting_failed(const Value& result) {
  // The failure carries its text under "message", while show_toast reads "body", so it is
  // repacked.
  show_toast(Value{{"body", R::text(result, "message", "广告暂时无法播放，请稍后再试")}});
}

void HuntingScreen::on_rewarded_hunting_closed() {
  show_toast(Value{{"body", "完整观看后才会刷新兽踪，本次没有扣除或发放资源。"}});
}

}  // namespace tv::ui
