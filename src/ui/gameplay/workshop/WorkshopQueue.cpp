// WorkshopQueue. Sections: slot records; reading slots; opening, promotion,
// emptying and the temporary slot; duration texts.

#include "ui/gameplay/workshop/WorkshopQueue.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/time/WorkDurationText.h"

namespace tv {

using namespace kit;

namespace {

// --- Player-facing texts -------------------------------------------------------
constexpr const char* IDLE_NAME = "空闲中";
constexpr const char* IDLE_TIME = "可插入新工";
constexpr const char* LOCKED_NAME = "高阶工坊解锁";
constexpr const char* LOCKED_TIME = "先把匠棚稳住";
constexpr const char* AD_NAME = "临时工位";
constexpr const char* SOON = "即将落成";
constexpr const char* AT_ONCE = "立刻落成";
// The %s in these three texts takes the formatted duration in time_left_text, so each must keep
// exactly one.
constexpr const char* LEFT_NEARLY = "余%s｜快到收尾";
constexpr const char* LEFT_WATCH = "余%s｜还要守炉";
constexpr const char* LEFT_LONG = "余%s｜得慢慢磨";

}  // namespace

// ============================================================================
// Slot records
// ============================================================================

Value WorkshopQueue::idle_slot() {
  // The number given to Record equals the count of members chained after it; change both together.
  return Record(9)("id", "")("name", IDLE_NAME)("state", "idle")("time_total", 0)("time_left", 0)(
             "time", IDLE_TIME)("progress", 0.0)("efficiency", 0)("icon", IDLE_ICON)
      .v;
}

Value WorkshopQueue::locked_slot() {
  return Record(10)("id", "")("name", LOCKED_NAME)("state", "locked")("time_total", 0)("time_left", 0)(
             "time", LOCKED_TIME)("progress", 0.0)("efficiency", 0)("icon", LOCKED_ICON)(
             "unlock_level", LOCKED_SLOT_UNLOCK_LEVEL)
      .v;
}

// A negative expiry is stored as 0. The slot is open only while the expiry is strictly later than
// `now`: an expiry of 1000 is already locked at 1000.
Value WorkshopQueue::ad_slot(int64_t expires_at, int64_t now) {
  const int64_t expiry = std::max<int64_t>(0, expires_at);
  return Record(12)("id", AD_SLOT_ID)("recipe_id", "")("name", AD_NAME)("time_total", 0)("time_left", 0)(
             "time", "")("progress", 0.0)("state", expiry > now ? "idle" : "locked")("ad_slot", true)(
             "ad_expires_at", expiry)("unlock_level", AD_SLOT_UNLOCK_LEVEL)("icon", "")
      .v;
}

// Order matters, because opening_slot and promote both search from the front.
Value WorkshopQueue::initial_queue() { return Value::array({idle_slot(), idle_slot(), locked_slot()}); }

// ============================================================================
// Reading slots
// ============================================================================

bool WorkshopQueue::is_working(const Value& slot) {
  // Queued work counts too: a slot holding a waiting job is taken, although nothing runs in it
  // yet.
  const std::string state = member_text(slot, "state");
  return state == "active" || state == "queued";
}

std::string WorkshopQueue::recipe_of(const Value& slot) {
  return member_text_or(slot, "recipe_id", member_text(slot, "id"));
}

bool WorkshopQueue::ad_alive(const Value& slot, int64_t now) {
  return get_int(slot, "ad_expires_at", 0) > now;
}

int64_t WorkshopQueue::ad_minutes_left(const Value& slot, int64_t now) {
  // Dividing as a double leaves the rounding to the next line. With 20 seconds left the result is
  // 0 while ad_alive still holds, so this number suits display and not the test for an open slot.
  // Past the expiry it stays at 0.
  const double seconds = static_cast<double>(get_int(slot, "ad_expires_at", 0) - now);
  return std::max<int64_t>(0, round_to_int(seconds / 60.0));
}

// ============================================================================
// Opening, promotion, emptying, the temporary slot
// ============================================================================

std::optional<size_t> WorkshopQueue::opening_slot(const Value& queue, int64_t level, int64_t now) {
  if (!queue.is_array()) return std::nullopt;
  for (size_t i = 0; i < queue.size(); ++i) {
    const Value& slot = queue[i];
    if (is_working(slot)) continue;
    // The temporary slot asks the wall clock now, whatever it last stored.
    if (is_ad_slot(slot)) {
      if (ad_alive(slot, now)) return i;
      // Without this skip, an expired temporary slot would reach the level test below and could be
      // opened by level alone.
      continue;
    }
    const std::string state = member_text(slot, "state");
    if (state == "idle") return i;
    // A locked slot opens as soon as the level equals its `unlock_level`. Only the index is
    // returned; the record still says "locked" until the caller fills it.
    if (state == "locked" && get_int(slot, "unlock_level", AD_SLOT_UNLOCK_LEVEL) <= level) return i;
  }
  return std::nullopt;
}

std::optional<size_t> WorkshopQueue::first_active(const Value& queue) {
  if (!queue.is_array()) return std::nullopt;
  for (size_t i = 0; i < queue.size(); ++i) {
    if (member_text(queue[i], "state") == "active") return i;
  }
  return std::nullopt;
}

// Fills each ordinary idle slot with the first later queued job that is not paused. From [idle,
// queued A, queued B], A moves to slot 0 and leaves slot 1 idle; the outer loop then reaches slot
// 1 and moves B there, giving [A, B, idle] with both active.
void WorkshopQueue::promote(Value& queue, const std::function<bool(const std::string&)>& paused) {
  if (!queue.is_array()) return;
  for (size_t i = 0; i < queue.size(); ++i) {
    // A free temporary slot is a reward of its own: queued work does not take its place.
    if (member_text(queue[i], "state") != "idle" || is_ad_slot(queue[i])) continue;
    // Work only moves towards the front, so a queued job with no idle slot before it stays where
    // it is.
    for (size_t j = i + 1; j < queue.size(); ++j) {
      // A paused job is passed over and keeps its place, so a later one may overtake it.
      if (member_text(queue[j], "state") != "queued" || paused(recipe_of(queue[j]))) continue;
      queue[i] = std::move(queue[j]);
      queue[i]["state"] = "active";
      // The move above leaves this slot's content unspecified, so it needs a fresh record before
      // the loop goes on.
      queue[j] = idle_slot();
      break;
    }
  }
}

Value WorkshopQueue::emptied(const Value& slot, int64_t now) {
  // The temporary slot keeps its expiry, so finishing a job neither extends nor ends its remaining
  // time.
  if (is_ad_slot(slot)) return ad_slot(get_int(slot, "ad_expires_at", 0), now);
  return idle_slot();
}

void WorkshopQueue::refresh_ad_slot(Value& queue, int64_t now) {
  if (!queue.is_array()) return;
  for (Value& slot : queue) {
    // A job already in the temporary slot is left alone, so it can run on after the slot expires.
    if (!is_ad_slot(slot) || is_working(slot)) continue;
    slot["state"] = ad_alive(slot, now) ? "idle" : "locked";
  }
}

// ============================================================================
// Duration texts
// ============================================================================

std::string WorkshopQueue::format_work_duration(int64_t minutes, int64_t per_shichen) {
  return WorkDurationText::of(minutes, per_shichen);
}

std::string WorkshopQueue::time_left_text(int64_t minutes, int64_t per_shichen) {
  if (minutes <= 0) return SOON;
  const std::string d = format_work_duration(minutes, per_shichen);
  // The limits are inclusive: 45 minutes is nearly done, 46 to 120 is the middle text, and 121
  // starts the long one.
  if (minutes <= 45) return fmt(LEFT_NEARLY, d);
  if (minutes <= 120) return fmt(LEFT_WATCH, d);
  return fmt(LEFT_LONG, d);
}

std::string WorkshopQueue::minutes_text(int64_t minutes, int64_t per_shichen) {
  // Zero means a job that takes no time, hence a different text from the one time_left_text gives
  // when nothing is left.
  return minutes <= 0 ? AT_ONCE : format_work_duration(minutes, per_shichen);
}

double WorkshopQueue::progress(int64_t total, int64_t left) {
  // A total of zero or less counts as 1, which avoids dividing by zero.
  const int64_t t = std::max<int64_t>(1, total);
  // The cap keeps the bar short of full: total 100 with 25 left gives 0.75, but with 0 left gives
  // 0.98. More time left than the total gives 0.
  return std::clamp(static_cast<double>(t - left) / static_cast<double>(t), 0.0, 0.98);
}

}  // namespace tv
