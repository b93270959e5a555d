/*
 * Turns a hold on the fire into a heat, the heat into a step performance, and builds the command
 * lists for a quick cook or for leaving the page. After the climb the heat saws between 1.0 and
 * 0.86, so an overheated pot never falls back into the target window. In both lists the steps come
 * before the command that closes the session, because a closed session takes no more steps.
 */
#include "ui/gameplay/cooking/CookingHeatTiming.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

constexpr double WINDOW_CENTRE =
    (CookingHeatTiming::HEAT_TARGET_MIN + CookingHeatTiming::HEAT_TARGET_MAX) / 2.0;
constexpr double MIN_HALF_WIDTH = 0.01;
constexpr double INSIDE_FLOOR = 0.92;
constexpr double OUTSIDE_BASE = 0.72;
constexpr double OUTSIDE_SLOPE = 1.35;
constexpr double OUTSIDE_MIN = 0.25;
constexpr double OUTSIDE_MAX = 0.76;

}  // namespace

double CookingHeatTiming::heat_value(double hold_seconds) {
  const double t = std::isfinite(hold_seconds) ? std::max(0.0, hold_seconds) : 0.0;
  if (t <= HEAT_RISE_SECONDS) return t / HEAT_RISE_SECONDS;
  const double f = std::fmod(t - HEAT_RISE_SECONDS, OVERHEAT_CYCLE_SECONDS) / OVERHEAT_CYCLE_SECONDS;
  return 1.0 - OVERHEAT_DROP * f;
}

double CookingHeatTiming::window_score(double heat) {
  // At heat 0.775, halfway from the centre 0.70 to the edge 0.85, this gives 0.92 + 0.08 x 0.5 =
  // 0.96. Just past the edge the score drops to about 0.72.
  if (heat >= HEAT_TARGET_MIN && heat <= HEAT_TARGET_MAX) {
    const double half_width = std::max(MIN_HALF_WIDTH, (HEAT_TARGET_MAX - HEAT_TARGET_MIN) / 2.0);
    return INSIDE_FLOOR + (1.0 - INSIDE_FLOOR) * (1.0 - std::abs(heat - WINDOW_CENTRE) / half_width);
  }
  const double d = heat < HEAT_TARGET_MIN ? HEAT_TARGET_MIN - heat : heat - HEAT_TARGET_MAX;
  return std::clamp(OUTSIDE_BASE - OUTSIDE_SLOPE * d, OUTSIDE_MIN, OUTSIDE_MAX);
}

double CookingHeatTiming::flame_pitch(double score) { return 0.9 + 0.18 * score; }

Value CookingHeatTiming::begin_command(const std::string& recipe_id, int64_t batch) {
  return Value{
      {"type", "cooking.begin"}, {"recipe_id", recipe_id}, {"batch", batch}, {"source_purpose", "free"}};
}

Value CookingHeatTiming::step_command(const std::string& session_id, const std::string& step,
                                      double performance) {
  return Value{{"type", "cooking.advance_step"},
               {"session_id", session_id},
               {"step", step},
               {"performance", performance}};
}

Value CookingHeatTiming::quick_cook_commands(const std::string& session_id) {
  return Value::array({step_command(session_id, "prep", QUICK_PERFORMANCE),
                       step_command(session_id, "heat", QUICK_PERFORMANCE),
                       Value{{"type", "cooking.complete"}, {"session_id", session_id}}});
}

Value CookingHeatTiming::leave_commands(const Value& active_session) {
  Value commands = Value::array();
  if (!active_session.is_object() || active_session.empty()) return commands;
  const std::string id = get_string(active_session, "id");
  // Sending the heat step first decides the cancel that follows: CookingSystem then serves the pot
  // as ordinary instead of returning the ingredients.
  if (get_int(active_session, "step_index", 0) == 1)
    commands.push_back(step_command(id, "heat", LEAVING_PERFORMANCE));
  commands.push_back(Value{{"type", "cooking.cancel"}, {"session_id", id}});
  return commands;
}

}  // namespace tv
