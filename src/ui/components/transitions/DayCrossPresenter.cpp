/*
 * Listens to the hub's dispatched commands, lets crossing_of decide whether a result shows a new
 * day, and plays one transition child for it. playing_ is held from the start until the
 * transition's end signal, which frees the child and reports onward.
 */
#include "ui/components/transitions/DayCrossPresenter.h"

#include "engine/core/Text.h"
#include "ui/components/transitions/RestDayTransition.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv::ui {

std::optional<DayCrossPresenter::Crossing> DayCrossPresenter::crossing_of(const Value& command,
                                                                          const Value& result) {
  if (!result.is_object() || result.empty()) return std::nullopt;
  if (get_bool(command, "suppress_day_transition", false)) return std::nullopt;
  if (!get_bool(result, "success", false)) return std::nullopt;
  const Value* crossed = find(result, "day_crossed");
  if (crossed == nullptr) return std::nullopt;
  const std::string type = get_string(command, "type");
  if (starts_with(type, "story.") || starts_with(type, "mainline.")) return std::nullopt;
  Crossing c;
  c.phase_text = "拂晓";
  // The crossing may be an object with a day and a phase text, or a bare day number, which keeps
  // the default phase.
  if (crossed->is_object()) {
    c.day = get_int(*crossed, "day", 0);
    c.phase_text = get_string(*crossed, "phase_text", "拂晓");
  } else {
    c.day = as_int(*crossed, 0);
  }
  if (c.day <= 0) return std::nullopt;
  return c;
}

DayCrossPresenter::DayCrossPresenter() : Control(NODE_NAME) {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_focus_mode(gfx::FocusMode::None);
}

void DayCrossPresenter::setup(GameDataCenter* game_data_center) {
  // Setting the same hub again must not connect twice, or each command would be presented twice.
  if (game_data_center == hub_ && (hub_ == nullptr || connection_ != 0)) return;
  hub_ = game_data_center;
  connection_ = 0;
  if (hub_ == nullptr) return;
  GameDataCenter* hub = hub_;
  connection_ =
      hub_->command_dispatched.connect(this, [this, hub](const Value& command, const Value& result) {
        // The captured hub is compared with the current one, so a signal from a replaced hub is
        // dropped.
        if (hub == hub_) present(command, result);
      });
}

void DayCrossPresenter::set_active(bool active) {
  active_ = active;
  if (!active && playing_ && transition_ != nullptr) transition_->finish_immediately();
}

void DayCrossPresenter::present(const Value& command, const Value& result) {
  if (!active_ || playing_) return;
  std::optional<Crossing> crossing = crossing_of(command, result);
  if (!crossing) return;
  playing_ = true;
  auto owned = std::make_unique<RestDayTransition>("DayCrossTransition");
  RestDayTransition* t = add_child(std::move(owned));
  transition_ = t;
  t->transition_finished.connect(
      this,
      [this, t] {
        t->queue_free();
        // The pointer and the flag are reset before the signal, so a handler can already start the
        // next transition.
        if (transition_ == t) transition_ = nullptr;
        playing_ = false;
        day_transition_finished.emit();
      },
      CONNECT_ONE_SHOT);
  t->play_transition(crossing->day, crossing->phase_text);
}

}  // namespace tv::ui
