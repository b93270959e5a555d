// FarmSystem. Sections: the command table; construction; the command rows;
// the protocol (section, batched previews, daily step, monthly plan, read model).

#include "ui/gameplay/farm/FarmSystem.h"

#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

using namespace kit;
using Farm = FarmSection;

// No farm command takes a roll.
const CommandTable<FarmSystem>& FarmSystem::command_table() {
  using M = FarmSystem;
  // Each row ties a command type to its check, its build and its preview. The table is built on
  // the first call and shared by every FarmSystem, which works because it holds pointers to member
  // functions and nothing of any one object.
  static const CommandTable<M> table{
      {"farm.apply_tool", &M::check_tool, &M::build_tool, &M::preview_tool},
      {"farm.select_plot", &M::check_select_plot, &M::build_select_plot, &M::preview_select_plot},
      {"farm.select_holding", &M::check_select_holding, &M::build_select_holding, &M::preview_select_holding},
      {"farm.purchase_holding", &M::check_purchase, &M::build_purchase, &M::preview_purchase},
      {"farm.assign_holding_manager", &M::check_manager, &M::build_manager, &M::preview_manager},
      {"farm.plant_crop", &M::check_plant, &M::build_plant, &M::preview_plant},
      {"farm.harvest_plot", &M::check_harvest, &M::build_harvest, &M::preview_harvest},
      {"farm.use_suihua_dew", &M::check_dew, &M::build_dew, &M::preview_dew},
      {"farm.rewarded_labor_round", &M::check_labor, &M::build_labor, &M::preview_labor},
  };
  return table;
}

namespace {

// This id is the key under both the roster's assignments and the farm's roster_settlement_days, so
// changing it would leave the counts already stored under the old key behind.
constexpr const char* ROSTER_MEMBER = "tian_yunniang";
constexpr const char* ROSTER_RECORD = "田芸娘沿垄看过一遍水色，农事账上多记下一日稳收。";

/// What a refused preview shows beside "available": the refusal itself.
Value shown(const Verdict& verdict) {
  // Reads the refusal inside the verdict, so it must be called only with a verdict that holds one.
  Value out = blocked_result(*verdict);
  out.erase("success");
  return out;
}

/// The preview of a command that shows its refusal when refused and `offer` when not.
template <class Offer>
Value refusal_or(const Verdict& verdict, Offer offer) {
  // The offer runs only when the verdict is empty. Offers lean on that: the tools' offer, for one,
  // dereferences the row it looks up without testing it, since the check has already turned
  // unknown tools away.
  return verdict ? shown(verdict) : offer();
}

}  // namespace

// Members are built in the order the class declares them, whatever the order written here. Each
// part is handed references to earlier ones, so a part moved in the header must stay below
// everything it is given here. The section also takes its starting chores from a static function,
// because the tools are built after it.
FarmSystem::FarmSystem(const Value& tech_effect_configs, Value crop_data, const Value& balance_data,
                       const Value& squad_config, const Value& roster_config, const Value& item_catalog)
    : _catalog(tech_effect_configs, std::move(crop_data), balance_data, squad_config, roster_config,
               item_catalog),
      _section(_catalog, FarmTools::initial_tasks()),
      _growth(_catalog, _section),
      _holdings(_catalog, _section),
      _tools(_catalog, _section),
      _harvest(_catalog, _section, _growth, _holdings),
      _dew(_catalog, _section, _growth, _tools),
      _plan(_catalog, _section, _growth, _harvest),
      _read_model(_catalog, _section, _growth, _holdings, _tools, _harvest, _dew) {}

// ============================================================================
// The command rows
// ============================================================================

Verdict FarmSystem::check_tool(const Value& state, const Value& command) const {
  return _tools.check(state, command);
}
Value FarmSystem::build_tool(const Value& state, const Value& command, Value&) const {
  return _tools.build(state, command);
}
Value FarmSystem::preview_tool(const Value&, const Value& command, const Verdict& verdict) const {
  // The offer needs no state: it shows the tool's row as the command names it.
  return refusal_or(verdict, [&] { return _tools.offer(command); });
}

Verdict FarmSystem::check_select_plot(const Value& state, const Value& command) const {
  return _harvest.check_select(state, command);
}
Value FarmSystem::build_select_plot(const Value& state, const Value& command, Value&) const {
  return _harvest.build_select(state, command);
}
Value FarmSystem::preview_select_plot(const Value& state, const Value& command,
                                      const Verdict& verdict) const {
  // The verdict is passed on whole instead of going through refusal_or, so the harvest part
  // decides what both a refused and an accepted selection show.
  return _harvest.preview_select(state, command, verdict);
}

Verdict FarmSystem::check_select_holding(const Value& state, const Value& command) const {
  return _holdings.check_select(state, command);
}
Value FarmSystem::build_select_holding(const Value& state, const Value& command, Value&) const {
  return _holdings.build_select(state, command);
}
Value FarmSystem::preview_select_holding(const Value&, const Value&, const Verdict& verdict) const {
  return _holdings.preview_select(verdict);
}

Verdict FarmSystem::check_purchase(const Value& state, const Value&) const {
  // A purchase takes no arguments, so the state alone decides it and the command is dropped in all
  // three purchase rows.
  return _holdings.check_purchase(state);
}
Value FarmSystem::build_purchase(const Value& state, const Value&, Value&) const {
  return _holdings.build_purchase(state);
}
Value FarmSystem::preview_purchase(const Value& state, const Value&, const Verdict& verdict) const {
  return refusal_or(verdict, [&] { return _holdings.offer_purchase(state); });
}

Verdict FarmSystem::check_manager(const Value& state, const Value& command) const {
  return _holdings.check_manager(state, command);
}
Value FarmSystem::build_manager(const Value& state, const Value& command, Value&) const {
  return _holdings.build_manager(state, command);
}
Value FarmSystem::preview_manager(const Value&, const Value& command, const Verdict& verdict) const {
  return refusal_or(verdict, [&] { return _holdings.offer_manager(command); });
}

Verdict FarmSystem::check_plant(const Value& state, const Value& command) const {
  return _harvest.check_plant(state, command);
}
Value FarmSystem::build_plant(const Value& state, const Value& command, Value&) const {
  return _harvest.build_plant(state, command);
}
Value FarmSystem::preview_plant(const Value&, const Value& command, const Verdict& verdict) const {
  return refusal_or(verdict, [&] { return _harvest.offer_plant(command); });
}

Verdict FarmSystem::check_harvest(const Value& state, const Value& command) const {
  // Works on a normalised copy made for this one call. The same rule, given a farm prepared
  // beforehand, serves preview_each, so a single check and a batch cannot drift apart.
  return _harvest.check_harvest_in(_section.of(state), command);
}
Value FarmSystem::build_harvest(const Value& state, const Value& command, Value&) const {
  return _harvest.build_harvest(state, command);
}
Value FarmSystem::preview_harvest(const Value& state, const Value& command, const Verdict& verdict) const {
  // The verdict carries no farm, so an accepted preview normalises the section again for its
  // offer; a refused one never gets that far.
  return refusal_or(verdict, [&] { return _harvest.offer_harvest_in(_section.of(state), command); });
}

Verdict FarmSystem::check_dew(const Value& state, const Value& command) const {
  return _dew.check_dew(state, command);
}
Value FarmSystem::build_dew(const Value& state, const Value& command, Value&) const {
  return _dew.build_dew(state, command);
}
Value FarmSystem::preview_dew(const Value& state, const Value& command, const Verdict& verdict) const {
  return refusal_or(verdict, [&] { return _dew.offer_dew(state, command); });
}

Verdict FarmSystem::check_labor(const Value& state, const Value& command) const {
  return _dew.check_labor(state, command);
}
Value FarmSystem::build_labor(const Value& state, const Value& command, Value&) const {
  return _dew.build_labor(state, command);
}
Value FarmSystem::preview_labor(const Value& state, const Value&, const Verdict& verdict) const {
  return refusal_or(verdict, [&] { return _dew.offer_labor(state); });
}

// ============================================================================
// The protocol
// ============================================================================

Value FarmSystem::initial_state() const { return _section.initial_state(); }

// The defaults depend on the section alone, so the rest of the state is not read.
Value FarmSystem::ensure_state_defaults(const Value& section, const Value& /*state*/) const {
  return _section.normalize(section);
}

void FarmSystem::apply_section_change(Value& state, const Value& change) const {
  _section.apply_change(state, change);
}

// Answers one preview per command, in the order given. Harvests share one farm, while other
// commands take the ordinary single preview. That sharing holds because nothing here writes the
// state between two commands.
std::vector<Value> FarmSystem::preview_each(const Value& state,
                                            const std::vector<const Value*>& commands) const {
  std::vector<Value> out;
  out.reserve(commands.size());
  // Found on the first harvest: a stored farm in form is read where it lies,
  // only one out of form is normalised.
  const Value* farm = nullptr;
  // Stays null as long as the stored farm can be read in place, and that null is what later picks
  // between the two. It is declared outside the loop because the farm pointer may point at it
  // until the last command.
  Value scratch;
  for (const Value* command : commands) {
    if (text_ref(*command, "type") != "farm.harvest_plot") {
      out.push_back(preview(state, *command));
      continue;
    }
    if (farm == nullptr) {
      const Value& stored = dict_ref(state, "farm");
      if (!_section.in_form(stored)) scratch = _section.normalize(stored);
      farm = scratch.is_null() ? &stored : &scratch;
    }
    // The harvest row's preview, composed as the command table composes it.
    const Verdict verdict = _harvest.check_harvest_in(*farm, *command);
    out.push_back(
        row_preview(verdict, verdict ? Value::object() : _harvest.offer_harvest_in(*farm, *command)));
  }
  return out;
}

// Works out one day without writing anything: the hands' morning round, then the night's growth,
// then the roster day and the growth record, gathered into one farm_change. An empty object means
// the day changes nothing.
Value FarmSystem::daily_effects(const Value& state, const Value& /*balance*/) const {
  // A stored farm in form is read where it lies; only one out of form is copied.
  const Value& stored = dict_ref(state, "farm");
  Value scratch;
  if (!_section.in_form(stored)) scratch = _section.normalize(stored);
  const Value& farm = scratch.is_null() ? stored : scratch;
  const int64_t today = Farm::today(state);
  // The hands work in the morning, planned from the state before the night's growth.
  Value labor = Value::object();
  // The round runs only while the stay lasts and only if the hands have not worked today, so a
  // second call on the same day cannot spend water or manure twice once the first has been
  // applied.
  const bool labor_ran = _dew.stay_active(state) && !_dew.worked_today(state);
  if (labor_ran) labor = _dew.labor_round_effects(state);
  const Value& labor_updates = dict_ref(labor, "plot_updates");

  // Without plots there is no night to grow, so only the hands' updates can be reported, and the
  // roster day and growth record are passed over.
  if (array_ref(farm, "plots").empty()) {
    if (labor_updates.empty()) return Value::object();
    Value change = Value{{"plot_updates", labor_updates}, {"labor_last_work_day", today}};
    if (!dict_ref(labor, "task_updates").empty()) change["task_updates"] = labor["task_updates"];
    Value effects = Value{{"farm_change", std::move(change)}};
    if (!dict_ref(labor, "inventory_change").empty()) effects["inventory_change"] = labor["inventory_change"];
    return effects;
  }

  Value night = _growth.night(state, farm);
  // Only the plot updates are moved out of the night's result; its ripening line is still read
  // further down.
  Value updates = std::move(night["plot_updates"]);
  // The hands' work of the morning wins over the night's growth, field by field.
  for (const auto& [key, fields] : labor_updates.items()) {
    // A plot the night left alone has no entry yet, so one is made an object before the fields go
    // in. If the night sets a plot's fertility and the hands its water state, both stay; where
    // both set the same field, the hands' value replaces the night's.
    Value& entry = updates[key];
    if (!entry.is_object()) entry = Value::object();
    for (const auto& [name, value] : fields.items()) entry[name] = value;
  }
  // With no plot update from either side the day ends here, before the labour day, the roster
  // count and the record are written.
  if (updates.empty()) return Value::object();

  // Room for every key up front: a growing record copies the updates already in it.
  Value change = Value::object();
  // Five is the most this change can hold: plot updates, labour day, task updates, roster days and
  // growth record. A key added below should raise the number.
  reserve_members(change, 5);
  change["plot_updates"] = std::move(updates);
  if (labor_ran) {
    change["labor_last_work_day"] = today;
    if (!dict_ref(labor, "task_updates").empty()) change["task_updates"] = labor["task_updates"];
  }
  // A farm hand on the farm post adds a day to her count.
  std::string line = get_string(night, "ripening_line");
  if (get_string(dict_ref(dict_ref(state, "roster"), "assignments"), ROSTER_MEMBER) == "farm") {
    // The count is raised on a copy and the whole dictionary goes into the change, other members'
    // counts included: a stored 3 is sent as 4.
    Value days = get_dict(farm, "roster_settlement_days");
    days[ROSTER_MEMBER] = get_int(days, ROSTER_MEMBER) + 1;
    change["roster_settlement_days"] = std::move(days);
    // The day sends a single growth record, so this sentence joins the ripening line after a space
    // when there is one and stands alone otherwise.
    line = line.empty() ? std::string(ROSTER_RECORD) : line + " " + ROSTER_RECORD;
  }
  if (!line.empty()) change["append_growth_record"] = line;
  Value effects = Value::object();
  reserve_members(effects, 2);
  effects["farm_change"] = std::move(change);
  if (!dict_ref(labor, "inventory_change").empty()) effects["inventory_change"] = labor["inventory_change"];
  return effects;
}

Value FarmSystem::monthly_plan(const Value& state, int64_t /*start_day*/, int64_t end_day) const {
  // The plan is worked out from the state and the last day; the start day is accepted but not
  // used.
  return _plan.plan(state, end_day);
}

const SectionReads& FarmSystem::overview_reads() const {
  // The holdings' price is read by the purchase gate, not the overview.
  static const SectionReads reads =
      section_reads({"farm", "inventory", "energy", "labor", "manor", "roster", "squad", "unlocks",
                     "story_flags", "tech_tree", "weather", "xinhuo", "xinhuo_buffs"},
                    {&clock_reads()});
  return reads;
}

Value FarmSystem::build_snapshot(const Value& state) const { return _read_model.build(state); }

}  // namespace tv
