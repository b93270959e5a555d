#pragma once
// ManorNightRaid: the defence half of the manor module — the `night_raid`
// record inside the `manor` section, its schedule (warning, preparation,
// deployment), the deployment commands, the fight of one tactic per wave,
// the settled outcome with its losses and injuries, the aftermath choice, and
// the raid part of `manor_overview`.
//
// Invariants: no random numbers (every outcome follows from the state and the
// balance); every command works on a copy of the manor section and answers
// {"effects", "result"} carrying the whole edited section under
// "manor_change"; a refusal carries no effects. One check decides both the
// preview and the settle (ManorDefenseSystem's command rows).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/manor/ManorBuildingCatalog.h"

namespace tv {

class ManorNightRaid {
 public:
  /// Weather key -> the weather's manor effect {raid_risk_delta, body, prepare_text, risk_text}.
  using WeatherEffectFn = std::function<Value(const std::string& weather_key)>;

  /// `catalog` must outlive this object; `trial_templates` is the raid-trial pack's array.
  ManorNightRaid(const ManorBuildingCatalog& catalog, const Value& trial_templates);

  void set_weather_effect(WeatherEffectFn fn) { _weather_effect = std::move(fn); }
  const Value& trial_templates() const { return _trials; }

  // --- Records -----------------------------------------------------------------
  /// The raid record of a new game: a warning for day 1, the raid on `night_raid_day`.
  Value initial_raid(const Value& manor) const;
  /// A warning for `day` from `variant`, keeping the previous record's raid count.
  Value make_warning(const Value& manor, const Value& previous, const Value& variant, int64_t day) const;
  /// `raid` with the missing defaults completed (wall, morale, slots, wave actions ...).
  Value with_defaults(const Value& state, const Value& manor, Value raid) const;
  int64_t night_raid_day(const Value& whole_balance = Value::object()) const;

  // --- Commands (manor.* of the raid) ----------------------------------------------
  static bool handles(const std::string& type);
  /// `manor` is the section already read (the initial record when missing) and
  /// `state` holds it. The refusal of the command, or none.
  kit::Verdict check(const Value& state, const Value& manor, const Value& command) const;
  /// The accepted command's effects and result; call only after `check` passed.
  Value build(const Value& state, const Value& manor, const Value& command) const;
  /// What the preview of a raid type shows beside "available".
  Value preview_texts(const std::string& type) const;

  // --- Day step ------------------------------------------------------------------
  /// Steps 2-5 of the manor day step, read from `manor`: the keys the day
  /// rewrites go into `change`. Returns the narration when the raid falls due,
  /// else null.
  Value daily_step(const Value& state, const Value& manor, int64_t today, const Value& whole_balance,
                   Value& change) const;

  // --- Read model ----------------------------------------------------------------
  Value overview(const Value& state, const Value& manor) const;
  Value trial_views(const Value& manor) const;

  // --- Rules shared with tests -----------------------------------------------------------
  int64_t defense_score(const Value& state, const Value& manor, const Value& raid) const;
  int64_t enemy_pressure(const Value& raid, int64_t enemy_morale) const;
  std::vector<std::string> available_defenders(const Value& state) const;
  int64_t additional_commit(const Value& state, const Value& raid, const std::string& item_id) const;

 private:
  struct Node {
    std::string id;
    std::string name;
    int64_t bonus = 0;
    bool available = true;
  };

  Value _variants() const;
  Value _variant_for(const Value& raid) const;
  /// The raid's variant read in place; the built-in one is built into `scratch`.
  const Value& _variant_ref(const Value& raid, Value& scratch) const;
  Value _weather(const Value& state) const;
  int64_t _initial_wall(const Value& manor) const;
  std::vector<Node> _offered_nodes(const Value& state, const Value& manor) const;
  bool _node_offered(const Value& state, const Value& manor, const std::string& node_id,
                     bool need_placeable) const;
  int64_t _defender_power(const Value& state, const std::string& member_id) const;
  Value _wave_actions(const Value& state, const Value& raid) const;
  std::string _tactic_block(const Value& raid, const Value& tactic) const;
  std::string _deployment_summary(const Value& state, const Value& raid) const;
  Value _choice(const std::string& choice_id) const;
  bool _choice_allowed(const Value& raid, const std::string& choice_id) const;
  bool _choice_payable(const Value& state, const Value& choice) const;

  kit::Verdict _check(const Value& state, const Value& manor, const Value& raid, const Value& command) const;
  Value _apply(const Value& state, Value manor, Value raid, const Value& command) const;
  Value _settle_raid(const Value& state, Value& manor, Value& raid, int64_t today) const;

  const ManorBuildingCatalog& _catalog;
  Value _trials = Value::array();
  WeatherEffectFn _weather_effect;
};

}  // namespace tv
