#pragma once
// ManorDefenseSystem: the manor module. Owns the `manor` section — building
// levels, the two-slot construction queue and the night-raid record — and
// answers the eighteen manor.* commands, the manor day step and the read
// model `manor_overview`. Change key "manor_change": whole values of the
// section replace whole values.
//
// Invariants: a plain rule object built once from configuration; never reads
// the roll buffer; every command is a row of its command table, so preview
// and settle share one check; a missing or empty
// section is read as a fresh initial record. The raid half lives in
// ManorNightRaid, the catalogue and costs in ManorBuildingCatalog.

#include <functional>
#include <string>
#include <vector>

#include "ui/gameplay/core/GameModule.h"
#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/manor/ManorBuildingCatalog.h"
#include "ui/gameplay/manor/ManorNightRaid.h"

namespace tv {

class ManorDefenseSystem : public TableModule<ManorDefenseSystem>, public SectionChangeApplier {
 public:
  using WeatherTextFn = std::function<std::string(const std::string& weather_key)>;

  /// `balance` is the balance's "manor" section; the others are the balance's
  /// "tech_effects" and "workshop_output_effects" and the "month1_raid_trials"
  /// content pack ({} when the feature is off). All optional.
  explicit ManorDefenseSystem(const Value& balance = Value::object(),
                              const Value& tech_effect_configs = Value::object(),
                              const Value& workshop_output_effects = Value::object(),
                              const Value& raid_trial_content = Value::object());
  // The raid rules hold a reference to the catalogue: never copied.
  ManorDefenseSystem(const ManorDefenseSystem&) = delete;
  ManorDefenseSystem& operator=(const ManorDefenseSystem&) = delete;

  /// The weather's manor effect and text (the weather module's static
  /// lookups). Without them the weather adds nothing and reads by its key's label.
  void set_weather_lookups(ManorNightRaid::WeatherEffectFn manor_effect, WeatherTextFn weather_text);

  /// One row per command; the twelve raid rows share ManorNightRaid's check and build.
  static const CommandTable<ManorDefenseSystem>& command_table();
  Value initial_state() const override;
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// The queue refresh and the raid schedule of the new day; `balance` is the whole balance.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `manor_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// Of the market the overview reads the purse alone, in the upgrade card's
  /// gate (worked out again by refresh_overview).
  const SectionReads& overview_watched() const override;
  void refresh_overview(Value& overview, const Value& state) const override;
  /// Applies "manor_change": every key written over the section.
  void apply_section_change(Value& state, const Value& change) const override;
  void take_section_change(Value& state, Value&& change) const override;

  const ManorBuildingCatalog& catalog() const { return _catalog; }
  const ManorNightRaid& raid_rules() const { return _raid; }

 private:
  Value _manor(const Value& state) const;
  const Value& _readable_state(const Value& state_in, Value& patched) const;
  Value _buildings_with_state(const Value& manor) const;
  Value _selected_card(const Value& state, const Value& manor, const Value& buildings,
                       const std::string& id) const;
  Value _cost_items(const Value& state, const Value& manor, const std::string& id) const;
  Value _requirements(const std::string& id) const;
  Value _actions(const Value& state, const Value& manor, const Value& card) const;
  void _gate_upgrade(Value& card, const Value& state, const Value& manor, const std::string& id) const;
  Value _education(const Value& state, const Value& manor, const Value& card) const;
  Value _top_status(const Value& state) const;
  Value _queue_view(const Value& manor, const Value& buildings) const;

  /// `state` when it stores a manor section, else a copy of it with a fresh one in `scratch`.
  const Value& _state_with_manor(const Value& state, Value& scratch) const;

  // Command rows.
  Value build_select_building(const Value& state, const Value& command, Value& rolls) const;
  Value build_select_category(const Value& state, const Value& command, Value& rolls) const;
  kit::Verdict check_upgrade(const Value& state, const Value& command) const;
  Value build_upgrade(const Value& state, const Value& command, Value& rolls) const;
  kit::Verdict check_repair(const Value& state, const Value& command) const;
  Value build_repair(const Value& state, const Value& command, Value& rolls) const;
  Value preview_works(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_complete_upgrade(const Value& state, const Value& command) const;
  Value build_complete_upgrade(const Value& state, const Value& command, Value& rolls) const;
  Value build_mark_guide_seen(const Value& state, const Value& command, Value& rolls) const;
  kit::Verdict check_raid(const Value& state, const Value& command) const;
  Value build_raid(const Value& state, const Value& command, Value& rolls) const;
  Value preview_raid(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  ManorBuildingCatalog _catalog;
  ManorNightRaid _raid;
  WeatherTextFn _weather_text;
};

}  // namespace tv
