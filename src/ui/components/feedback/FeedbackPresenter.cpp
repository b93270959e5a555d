/*
 * Routes each command result to the toast layer, the milestone drawer and the audio manager. A
 * result enters through the hub's signal into present_result, which handles the milestone and
 * narration lists first and then lets feedback_mode decide whether present_decision runs. The two
 * child widgets are created on first need and shared by all paths. The time of the last xinhuo
 * drawer is the only state that makes one result affect how a later one is shown.
 */
#include "ui/components/feedback/FeedbackPresenter.h"

#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Text.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/milestone/MilestonePopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv::ui {
namespace {

constexpr const char* NARRATION_DEFAULT_TITLE = "天工落地";
constexpr const char* BLOCKED_BODY_DEFAULT = "条件不满足";
constexpr const char* BLOCKED_TITLE_DEFAULT = "暂时办不成";
constexpr const char* FAILURE_TITLE_DEFAULT = "行动失利";
constexpr const char* PARTIAL_TITLE_DEFAULT = "险中得手";
constexpr const char* SUMMARY_DEFAULT = "完成";
constexpr const char* TIER_B_TITLE_DEFAULT = "生存里程碑";
constexpr const char* COOLDOWN_PREFIX = "【文明火种】";
constexpr const char* COOLDOWN_TITLE_DEFAULT = "里程碑";
constexpr const char* XINHUO_DRAWER_TITLE_DEFAULT = "文明里程碑";
constexpr const char* XINHUO_MERGED_TITLE = "文明火种连燃";

std::string resource_name(const std::string& key) {
  static const std::vector<std::pair<std::string, std::string>> names = {
      {"grain_sheng", "余粮"},      {"water", "饮水"},
      {"satiety", "饱食"},          {"energy", "体力"},
      {"child_hunger", "丫丫饱腹"}, {"child_satiety", "丫丫饱腹"},
      {"village_attitude", "村望"}, {"labor", "劳力"},
      {"hours_passed", "时辰"},     {"day", "天数"},
  };
  for (const auto& [k, name] : names)
    if (k == key) return name;
  // Keys that carry a person's name (the wife's regard) read it from the catalogue.
  return PlayerFacingNames::safe_label(key, "状态变化");
}

// Negative numbers bring their own sign from to_string: 5 gives "+5", -3 gives "-3".
std::string signed_whole(int64_t delta) { return (delta > 0 ? "+" : "") + std::to_string(delta); }

int64_t whole_delta(const Value& entry) { return as_int(value_ref(entry, "delta"), 0); }

// An entry without points counts as 1, the same default the drawer uses.
std::string xinhuo_body(const Value& entry) {
  return get_string(entry, "body") + "  薪火点 +" + std::to_string(get_int(entry, "points", 1));
}

}  // namespace

// Collects the non-zero deltas in a fixed order: resources, silver, morale, knowledge points,
// inventory. The order is also the priority, because the cut to four drops from the end: with
// three resources, silver and morale changed, morale is left out.
std::string FeedbackPresenter::change_summary(const Value& result) {
  const Value& changes = dict_ref(result, "changes");
  std::vector<std::string> parts;
  for (const auto& [key, entry] : dict_ref(changes, "resources").items()) {
    const int64_t d = whole_delta(entry);
    if (d != 0) parts.push_back(resource_name(key) + " " + signed_whole(d));
  }
  if (const int64_t d = whole_delta(dict_ref(changes, "silver_wen")); d != 0)
    parts.push_back("银钱 " + PlayerFacingNames::format_money_delta_wen(d));
  if (const int64_t d = whole_delta(dict_ref(dict_ref(changes, "squad"), "morale")); d != 0)
    parts.push_back("士气 " + signed_whole(d));
  if (const int64_t d = whole_delta(dict_ref(dict_ref(changes, "tech"), "knowledge_points")); d != 0)
    parts.push_back("知识点 " + signed_whole(d));
  for (const auto& [item, entry] : dict_ref(changes, "inventory").items()) {
    const int64_t d = whole_delta(entry);
    if (d != 0)
      parts.push_back(PlayerFacingNames::name_of(item, PlayerFacingNames::UNKNOWN_ITEM_NAME) + " " +
                      signed_whole(d));
  }
  if (parts.empty()) return get_string(result, "title", SUMMARY_DEFAULT);
  if (parts.size() > 4) parts.resize(4);
  return join(parts, " · ");
}

FeedbackPresenter::FeedbackPresenter() : Control(NODE_NAME) {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_focus_mode(gfx::FocusMode::None);
}

// Safe to call repeatedly, as each child is created once. present_decision and present_xinhuo use
// both pointers unchecked and rely on present_result having called this first.
void FeedbackPresenter::ensure_children() {
  if (drawer_ == nullptr) {
    drawer_ = add_child(std::make_unique<MilestonePopup>("GlobalMilestonePopup"));
    drawer_->set_anchor(gfx::Side::Left, 0.08f);
    drawer_->set_anchor(gfx::Side::Right, 0.92f);
    drawer_->set_anchor(gfx::Side::Top, 0.38f);
    drawer_->set_anchor(gfx::Side::Bottom, 0.38f);
  }
  if (toasts_ == nullptr) toasts_ = add_child(std::make_unique<GlobalToastLayer>());
}

void FeedbackPresenter::setup(GameDataCenter* game_data_center) {
  ensure_children();
  // A connection_ of 0 means not connected. Setting null again, or the hub already followed, ends
  // here, so no second handler is added.
  if (game_data_center == hub_ && (hub_ == nullptr || connection_ != 0)) return;
  // The hub before may already be destroyed: it is never touched, and its
  // late results fail the check below.
  hub_ = game_data_center;
  connection_ = 0;
  if (hub_ == nullptr) return;
  // The handler captures this local by value, while hub_ is read anew at each signal. Comparing
  // the two tells whether the sender is still the hub being followed.
  GameDataCenter* hub = hub_;
  connection_ = hub_->command_dispatched.connect(this, [this, hub](const Value&, const Value& result) {
    if (hub == hub_) present_result(result);
  });
}

// Works before setup and without a hub, since it creates the children itself.
void FeedbackPresenter::show_system_warning(std::string_view message) {
  ensure_children();
  toasts_->show_message(message, "warning");
}

void FeedbackPresenter::present_result(const Value& result) {
  if (!result.is_object() || result.empty()) return;
  ensure_children();
  AudioManagerClass* audio = AudioManagerClass::find(this);
  if (const Value& xinhuo = array_ref(result, "xinhuo_milestones"); !xinhuo.empty()) present_xinhuo(xinhuo);
  if (const Value& milestones = array_ref(result, "triggered_milestones"); !milestones.empty()) {
    drawer_->show_milestones(milestones);
    if (audio) audio->play_level_up();
  }
  for (const Value& narration : array_ref(result, "pending_narrations")) {
    if (!narration.is_object()) continue;
    std::string title = get_string(narration, "title");
    std::string body = get_string(narration, "body");
    // The body borrows the title before the title gets its default. In the other order a narration
    // with neither would show the default title as its text; this way its body stays empty and the
    // toast layer drops it.
    if (body.empty()) body = title;
    if (title.empty()) title = NARRATION_DEFAULT_TITLE;
    if (audio) audio->play_success();
    toasts_->show_titled_message(title, body, "reward");
  }
  const std::string mode = get_string(result, "feedback_mode", "global");
  // Only these two modes hold the result back, and only after the lists above were presented. An
  // unknown mode is treated like "global".
  if (mode == "silent" || mode == "page_custom") return;
  present_decision(result);
}

void FeedbackPresenter::present_decision(const Value& result) {
  AudioManagerClass* audio = AudioManagerClass::find(this);
  const std::string status = get_string(result, "execution_status", "accepted");
  const std::string outcome = get_string(result, "outcome", "neutral");
  const std::string severity = get_string(result, "severity", "info");
  // A blocked status is settled before the outcome is looked at, so a blocked result that also
  // says "failure" gets the warning and not the loss toast.
  if (status == "blocked") {
    std::string text = BLOCKED_BODY_DEFAULT;
    // A missing body gives the default body text, but a body that is present and empty gives the
    // title, or the default title if there is none.
    if (const Value* body = find(result, "body")) {
      text = as_string(*body);
      if (text.empty()) text = get_string(result, "title", BLOCKED_TITLE_DEFAULT);
    }
    if (audio) audio->play_blocked();
    toasts_->show_message(text, "warning");
    return;
  }
  if (outcome == "failure") {
    if (audio) {
      audio->play_failure();
      // A critical failure plays this on top of the failure sound, whereas a critical success
      // replaces its usual sound.
      if (severity == "critical") audio->play_critical_loss();
    }
    toasts_->show_message(get_string(result, "title", FAILURE_TITLE_DEFAULT), "loss");
  } else if (outcome == "partial") {
    if (audio) audio->play_partial_failure();
    toasts_->show_message(get_string(result, "title", PARTIAL_TITLE_DEFAULT), "warning");
  } else if (outcome == "success") {
    if (audio) {
      if (severity == "critical") {
        audio->play_big_reward();
      } else {
        audio->play_success();
      }
    }
    // Severity "reward" changes only the look of the toast; the sound is still the plain success
    // one.
    const bool reward = severity == "critical" || severity == "reward";
    toasts_->show_message(change_summary(result), reward ? "reward" : "info");
  } else if (outcome == "neutral") {
    // Neutral is also the default outcome, so a result with neither outcome nor body passes
    // without toast or sound.
    const std::string body = get_string(result, "body");
    if (!body.empty()) toasts_->show_message(body, "info");
  }
}

void FeedbackPresenter::present_xinhuo(const Value& milestones) {
  AudioManagerClass* audio = AudioManagerClass::find(this);
  // Signed, because last_xinhuo_drawer_ms_ starts at -999999: at tick 5000 the gap is 1004999 and
  // the drawer may open.
  const int64_t now = int64_t(Clock::ticks_msec());
  std::vector<const Value*> candidates;
  for (const Value& entry : milestones) {
    if (!entry.is_object()) continue;
    // Tier B goes straight to a toast and neither waits for the cooldown nor starts it. An entry
    // without a tier counts as A.
    if (get_string(entry, "tier", "A") == "B") {
      toasts_->show_titled_message(get_string(entry, "title", TIER_B_TITLE_DEFAULT), xinhuo_body(entry),
                                   "reward");
      if (audio) audio->play_ui_message();
      continue;
    }
    candidates.push_back(&entry);
  }
  if (candidates.empty()) return;
  // With the drawer last opened at 100000, a milestone at 130000 becomes a toast and one at 160000
  // opens the drawer again. Toasts shown here leave the stored time alone, so a steady stream
  // cannot keep the drawer shut.
  if (now - last_xinhuo_drawer_ms_ < XINHUO_COOLDOWN_MSEC) {
    for (const Value* c : candidates)
      toasts_->show_titled_message(
          std::string(COOLDOWN_PREFIX) + get_string(*c, "title", COOLDOWN_TITLE_DEFAULT), xinhuo_body(*c),
          "reward");
    if (audio) audio->play_ui_message();
    return;
  }
  last_xinhuo_drawer_ms_ = now;
  if (audio) audio->play_xinhuo_arrive();
  Value drawer = {{"category", "xinhuo"}};
  if (candidates.size() == 1) {
    drawer["title"] = get_string(*candidates[0], "title", XINHUO_DRAWER_TITLE_DEFAULT);
    drawer["body"] = get_string(*candidates[0], "body");
    drawer["points"] = get_int(*candidates[0], "points", 1);
  } else {
    // Several milestones of one result share a single drawer, one line each, with their points
    // added: 2 and a missing value make 3.
    std::vector<std::string> lines;
    int64_t points = 0;
    for (const Value* c : candidates) {
      lines.push_back("· " + get_string(*c, "title") + ": " + get_string(*c, "body"));
      points += get_int(*c, "points", 1);
    }
    drawer["title"] = XINHUO_MERGED_TITLE;
    drawer["body"] = join(lines, "\n");
    drawer["points"] = points;
  }
  drawer_->show_milestone(drawer);
}

}  // namespace tv::ui
