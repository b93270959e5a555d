/*
 * Replaces the hub's module slots with scripted doubles, so a test can drive the hub without the
 * real game rules. A test makes one CallLog, passes its address to the doubles that log, sets the
 * functions and values they answer with, runs the hub, and then reads the entries back with has or
 * with_prefix. An entry is a verb, a colon and a detail such as a name or a number, so the verb
 * works as a filter. The doubles hold a plain pointer to the log, so the log must outlive them.
 * first_day supplies a fixed list of commands to feed in.
 */
#pragma once
// Test doubles for the hub's module slots. Each records what the hub asked of
// it in one shared call log, so a test can check the order of a whole road.
// They decide nothing themselves: a test sets the answers.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/action/IChapter1ActionDirector.h"
#include "ui/gameplay/calendar/ICalendarSystem.h"
#include "ui/gameplay/calendar/IPeriodSettlementSystem.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/RollBuffer.h"
#include "ui/gameplay/longform/IChapter1LongformSystem.h"
#include "ui/gameplay/mainline/IMainlineInterruptionStack.h"
#include "ui/gameplay/milestone/IMilestoneDetector.h"
#include "ui/gameplay/roster/IRosterSystem.h"
#include "ui/gameplay/run/IRunLifecycleSystem.h"
#include "ui/gameplay/squad/ISquadSystem.h"
#include "ui/gameplay/storage/IStorageSystem.h"
#include "ui/gameplay/survival/IFamineSurvivalSystem.h"
#include "ui/gameplay/survival/IHouseholdHealthSystem.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/gameplay/xinhuo/IXinhuoSystem.h"

namespace tv::test {

// Entries are neither merged nor removed here: a call made twice appears twice, and an entry's
// position tells when the call came relative to the others.
struct CallLog {
  std::vector<std::string> calls;
  void add(std::string entry) { calls.push_back(std::move(entry)); }
  /// Entries that begin with `prefix`, in order.
  std::vector<std::string> with_prefix(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
      // Searching backwards from position 0 can match only at the start, so a match further in
      // does not count. The prefix "apply:" keeps "apply:farm@day2" but not "reapply:farm". An
      // empty prefix keeps every entry.
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    return out;
  }
  // Compares whole entries, so suffixes count: has("apply:farm") is false when the log holds
  // "apply:farm@day2". Use with_prefix when the suffix is not known.
  bool has(const std::string& entry) const {
    for (const auto& c : calls) {
      if (c == entry) return true;
    }
    return false;
  }
};

/// The protocol part every double shares.
template <class Base>
class FakeModuleT : public Base {
 public:
  // The log is not owned, and the logging methods dereference it without a check, so pass a live
  // one. Left out, handled is empty and the double claims no command types.
  FakeModuleT(std::string name, CallLog* log, std::vector<std::string> handled = {})
      : name(std::move(name)), log(log), handled_types(std::move(handled)) {}

  const std::vector<std::string>& handled() const override { return handled_types; }
  Value preview(const Value& state, const Value& command) const override {
    log->add("preview:" + name);
    return preview_fn ? preview_fn(state, command) : Value{{"available", true}};
  }
  // The rolls are taken before settle_fn is asked, whatever it then answers. settle_fn does not
  // receive the buffer, so rolls_to_take is the way to make this double draw from it.
  Value settle(const Value& state, const Value& command, Value& rolls) const override {
    log->add("settle:" + name);
    // With rolls_to_take at 2, each settle appends two values in the order taken. The list is not
    // cleared between calls, so after three commands it holds six.
    for (int i = 0; i < rolls_to_take; ++i) taken_rolls.push_back(RollBuffer::take(rolls, -1.0));
    if (settle_fn) return settle_fn(state, command);
    // The unscripted answer is a success with no effects, which lets a command pass without this
    // double asking for a change.
    return Value{{"effects", Value::object()}, {"result", Value{{"success", true}}}};
  }
  Value daily_effects(const Value& state, const Value&) const override {
    log->add("daily:" + name);
    return daily_fn ? daily_fn(state) : Value::object();
  }
  Value initial_state() const override { return initial; }

  std::string name;
  CallLog* log;
  std::vector<std::string> handled_types;
  std::function<Value(const Value&, const Value&)> settle_fn;
  std::function<Value(const Value&, const Value&)> preview_fn;
  std::function<Value(const Value&)> daily_fn;
  Value initial = Value::object();
  int rolls_to_take = 0;
  // Mutable because settle is const in the interface yet has to keep what it drew.
  mutable std::vector<double> taken_rolls;
};

/// A plain module slot with every optional capability.
class FakeModule : public FakeModuleT<GameModule>,
                   public SectionChangeApplier,
                   public CommandObserver,
                   public TimeAdvancingModule,
                   public StateReconciler {
 public:
  using FakeModuleT::FakeModuleT;
  // The entry is written before apply_fn runs, so it shows the day in the state as the hub handed
  // it over. For a double named "farm" and a state at day 3 it reads "apply:farm@day3", even if
  // apply_fn then moves the day.
  void apply_section_change(Value& state, const Value& change) const override {
    log->add("apply:" + name + "@day" + std::to_string(get_int(state, "day", 0)));
    // Without a script the change is dropped and the state stays as it was. A test that needs the
    // change to land has to set apply_fn.
    if (apply_fn) apply_fn(state, change);
  }
  // Only the second argument reaches observe_fn, so a script can answer by that state but not by
  // the command or its result.
  Value observe_command(const Value&, const Value& state, const Value&, const Value&) const override {
    log->add("observe:" + name);
    return observe_fn ? observe_fn(state) : Value::object();
  }
  // The entry carries the amount as well as the name, as in "advance:farm:2", so a test can check
  // how far time was moved and not just that it was.
  Value advance_time_effects(const Value&, int64_t shichen) const override {
    log->add("advance:" + name + ":" + std::to_string(shichen));
    return Value::object();
  }
  Value reconcile_state(const Value& state) const override {
    log->add("reconcile:" + name);
    return reconcile_fn ? reconcile_fn(state) : Value::object();
  }
  std::function<void(Value&, const Value&)> apply_fn;
  std::function<Value(const Value&)> observe_fn;
  std::function<Value(const Value&)> reconcile_fn;
};

class FakeWeather : public FakeModuleT<IWeatherSystem> {
 public:
  using FakeModuleT::FakeModuleT;
  std::string weather_key_for_day(int64_t) const override { return "clear"; }
  // The entry holds the day in place of the name: day 5 gives "weather:5". weather_change_for_key
  // leaves no entry, so its use has to be checked through the state it leads to.
  Value weather_change_for_day(int64_t day) const override {
    log->add("weather:" + std::to_string(day));
    return Value{{"weather", "clear"}, {"weather_forecast", Value::array()}};
  }
  Value weather_change_for_key(int64_t, const std::string& key) const override {
    return Value{{"weather", key}, {"weather_forecast", Value::array()}};
  }
  Value initial_forecast(int64_t) const override { return Value::array(); }
  Value story_hooks_for_weather(const std::string&) const override { return Value::array(); }
};

class FakeStorage : public FakeModuleT<IStorageSystem> {
 public:
  using FakeModuleT::FakeModuleT;
  // Logs the minutes and not the name, as in "processing:120", so one entry checks both the call
  // and its length.
  Value advance_processing(const Value&, int64_t minutes) const override {
    log->add("processing:" + std::to_string(minutes));
    return Value::object();
  }
  Value storage_overload_snapshot(const Value&) const override { return Value{{"overloaded", false}}; }
  void apply_section_change(Value& state, const Value&) const override {
    log->add("apply:" + name + "@day" + std::to_string(get_int(state, "day", 0)));
  }
};

class FakeXinhuo : public FakeModuleT<IXinhuoSystem> {
 public:
  using FakeModuleT::FakeModuleT;
  void apply_section_change(Value& state, const Value&) const override {
    log->add("apply:" + name + "@day" + std::to_string(get_int(state, "day", 0)));
  }
  Value observe_command(const Value&, const Value&, const Value&, const Value&) const override {
    log->add("observe:" + name);
    return observe_answer;
  }
  Value reconcile_starter_items(const Value&) const override {
    log->add("starter_items:" + name);
    return Value::object();
  }
  // Returned for every observed command until the test replaces it; it does not depend on the
  // command.
  Value observe_answer = Value::object();
};

class FakeRoster : public FakeModuleT<IRosterSystem> {
 public:
  using FakeModuleT::FakeModuleT;
  void apply_section_change(Value& state, const Value&) const override {
    log->add("apply:" + name + "@day" + std::to_string(get_int(state, "day", 0)));
  }
  // Does nothing and leaves no entry, as does reconcile_story_unlocks below, so the log cannot
  // show whether the hub called either.
  void refresh_runtime_effects(Value&) const override {}
  Value reconcile_story_unlocks(Value&) const override { return Value::array(); }
};

class FakeSquad : public FakeModuleT<ISquadSystem> {
 public:
  using FakeModuleT::FakeModuleT;
  void apply_section_change(Value& state, const Value&) const override {
    log->add("apply:" + name + "@day" + std::to_string(get_int(state, "day", 0)));
  }
  // Records the request but leaves the state alone, so slot counts do not follow prestige in a
  // test that uses this double.
  void refresh_slots_by_prestige(Value&) const override { log->add("refresh_slots:" + name); }
};

class FakeLongform : public FakeModuleT<IChapter1LongformSystem> {
 public:
  using FakeModuleT::FakeModuleT;
  Value observe_command(const Value&, const Value&, const Value&, const Value&) const override {
    log->add("observe:" + name);
    return Value::object();
  }
  Value reconcile_longform_start(const Value&) const override { return Value{{"phase_id", "start"}}; }
  void write_first_hour_final_summary(Value&) const override { log->add("first_hour_summary:" + name); }
  Value settle_consumption_before_production(const Value&) const override {
    log->add("consumption:" + name);
    return Value::object();
  }
  Value settle_spoilage_after_storage(const Value&) const override {
    log->add("spoilage:" + name);
    return Value::object();
  }
  // The suffixes tell which of the two keys the state held at the time of the call. For the name
  // "longform" the entry is "day_account:longform" with neither key and
  // "day_account:longform:start:preview" with both; start comes first, so an exact match works.
  Value settle_day_after_production(const Value& state) const override {
    log->add(std::string("day_account:") + name + (has(state, "_day_start_snapshot") ? ":start" : "") +
             (has(state, "_story_preview") ? ":preview" : ""));
    return Value::object();
  }
};

class FakeCalendar : public FakeModuleT<ICalendarSystem> {
 public:
  using FakeModuleT::FakeModuleT;
  // Uses the same "apply:" form as the section appliers, so with_prefix("apply:") gives one order
  // across the calendar, the period and the other modules.
  void apply_calendar_change(Value& state, const Value&) const override {
    log->add("apply:" + name + "@day" + std::to_string(get_int(state, "day", 0)));
  }
  void sync_clock_mirror(Value&) const override {}
};

class FakePeriod : public FakeModuleT<IPeriodSettlementSystem> {
 public:
  using FakeModuleT::FakeModuleT;
  // Reports success with no effects and leaves the state untouched, though it receives it by
  // mutable reference.
  Value resume_after_interruption(Value&) const override {
    log->add("resume:" + name);
    return Value{{"result", Value{{"success", true}}}};
  }
  void apply_period_result(Value& state, const Value&) const override {
    log->add("apply:" + name + "@day" + std::to_string(get_int(state, "day", 0)));
  }
};

class FakeRun : public FakeModuleT<IRunLifecycleSystem> {
 public:
  using FakeModuleT::FakeModuleT;
  void apply_section_change(Value& state, const Value&) const override {
    log->add("apply:" + name + "@day" + std::to_string(get_int(state, "day", 0)));
  }
  Value observe_command(const Value&, const Value&, const Value&, const Value&,
                        const CheckpointPayloadFn&) const override {
    log->add("observe:" + name);
    return Value::object();
  }
  Value evaluate_period_result(const Value&) const override { return Value::object(); }
  // Shares the "daily:" verb with daily_effects, so the run takes its place in the same filtered
  // order.
  Value daily_effects_with_checkpoints(const Value&, const CheckpointPayloadFn& payload) const override {
    log->add("daily:" + name);
    // The callback runs only on request, so a test can compare a day with and without a payload
    // being built. last_payload keeps the latest one.
    if (take_payload) last_payload = payload();
    return Value::object();
  }
  Value fate_metrics_snapshot(const Value&) const override { return Value::object(); }
  // Logs the source_id from the context, not the double's name, and returns false with the state
  // unchanged.
  bool record_fate_trace(Value&, const Value&, const Value& context) const override {
    log->add("fate:" + get_string(context, "source_id"));
    return false;
  }
  bool take_payload = false;
  mutable Value last_payload;
};

// Derives from its interface directly, so it has no name or scripts; its entries use the fixed
// word "health".
class FakeHealth : public IHouseholdHealthSystem {
 public:
  explicit FakeHealth(CallLog* log) : log(log) {}
  void ensure_state_defaults(Value&) const override {}
  void apply_change(Value&, const Value&) const override { log->add("apply:health"); }
  void sync_legacy_mirrors(Value&) const override {}
  Value settle_day(const Value&) const override {
    log->add("daily:health");
    return Value::object();
  }
  CallLog* log;
};

class FakeDirector : public IChapter1ActionDirector {
 public:
  Value validate_command_context(const Value&, const Value& command) const override {
    // Stale whenever the command names a stage other than the current one.
    const std::string stage = get_string(command, "expected_stage_id");
    // With current_stage at "stage_now", a command naming "stage_now" or no stage is valid, and
    // one naming "stage_old" is not. The check leaves no entry in the log.
    return Value{{"valid", stage.empty() || stage == current_stage}};
  }
  std::string current_stage = "stage_now";
};

class FakeMilestones : public IMilestoneDetector {
 public:
  // Gives the same answer on each call. To report a milestone once, a test has to set answer back
  // to an empty array itself.
  Value check_milestones(const Value&) override { return answer; }
  Value answer = Value::array();
};

// The first day and a half of the packaged game, as a player sends it.
inline std::vector<Value> first_day() {
  // Adds the fields one by one to an object, so a key given twice would keep its last value.
  auto command = [](std::initializer_list<std::pair<const char*, Value>> fields) {
    Value c = Value::object();
    for (const auto& [key, value] : fields) c[key] = value;
    return c;
  };
  auto act = [&command](const char* id) {
    return command({{"type", "survival.execute_action"}, {"action_id", id}});
  };
  const Value advance = command({{"type", "story.advance"}});
  // The order carries meaning. For example, farm.plant_crop names a crop but no plot; the plot is
  // named earlier by farm.select_plot, with the tilling in between. Each call builds a new list,
  // so a test may change its own copy.
  return {advance,
          act("daily_food_plan"),
          advance,
          advance,
          command({{"type", "storage.start_processing"}, {"recipe_id", "process_wild_roots"}}),
          command({{"type", "storage.build_drying_rack"}}),
          command({{"type", "mainline.resolve_choice"}, {"choice_id", "meal_child_first"}}),
          advance,
          command({{"type", "storage.start_processing"}, {"recipe_id", "process_wild_roots"}}),
          act("daily_water_plan"),
          command({{"type", "storage.distribute_ration"}}),
          command({{"type", "market.buy_material"}, {"item_id", "fuel"}, {"amount", 2}}),
          act("beg_water"),
          advance,
          act("distill_dirty_water"),
          command({{"type", "farm.select_plot"}, {"plot_id", 1}}),
          command({{"type", "farm.apply_tool"}, {"tool_id", "till"}}),
          command({{"type", "farm.plant_crop"}, {"crop_id", "sweet_potato"}}),
          advance,
          advance,
          command({{"type", "resource.collect"}, {"source_id", "well_water"}}),
          command({{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"amount", 8}}),
          act("rest_conserve")};
}

}  // namespace tv::test
