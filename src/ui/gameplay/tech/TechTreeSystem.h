#pragma once
// TechTreeSystem: the tech tree "薪火天工录". Settles the six "tech.*"
// commands, advances the one research under way as shichen pass, owns the
// section `tech_tree` and publishes `tech_overview` (TechTreeReadModel).
//
// Invariants:
//  - Holds only configuration (the data, the node index, the material alias
//    table); never writes the state. The section changes through `tech_change`
//    (apply_section_change, one level deep) and the hub's knowledge gain.
//  - One research at a time. Starting another node drops the one under way:
//    its progress is gone and nothing is refunded (the preview says so).
//    Shelves (`shelved_research`) kept in older saves still resume unpaid.
//  - `completed_nodes` never holds an id twice; a completion also sets the
//    node's unlock flag and hands its effect to the farm, market or manor.
//  - Preview and settle share each command's check. No command takes a roll
//    or costs time; time never reports a refusal.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/tech/ITechTreeSystem.h"

namespace tv {

struct TechTreeRows;

class TechTreeSystem : public TableModule<TechTreeSystem, ITechTreeSystem> {
 public:
  static constexpr int64_t RESEARCH_LOG_LIMIT = 8;
  static constexpr int64_t DEFAULT_ACCELERATE_SILVER_COST = 50;
  static constexpr double DEFAULT_ACCELERATE_PROGRESS = 0.35;
  static constexpr double FIRESEED_PROGRESS = 0.35;
  static constexpr double COMPLETION_THRESHOLD = 0.999;
  static constexpr int64_t DEFAULT_PRESTIGE_OFFSET = 30;
  static constexpr const char* DEFAULT_CATEGORY_ID = "survival_agriculture";

  /// A modern item that can calibrate the current research.
  struct FireseedItem {
    std::string id;
    std::string name;
  };

  /// `tech_data`: tech_tree_chapter1.json with the cooking nodes appended and
  /// `prestige_offset` set; `item_catalog`: the merged catalog {items, legacy_aliases}.
  TechTreeSystem(const Value& tech_data, const Value& item_catalog);

  /// One row per command: its check, its build and its preview.
  static const CommandTable<TechTreeSystem>& command_table();

  Value initial_state() const override;
  Value advance_time_effects(const Value& state, int64_t elapsed_shichen) const override;
  /// `tech_change`: every key of the change replaces the section's key.
  void apply_section_change(Value& state, const Value& change) const override;
  void apply_tech_change(Value& state, const Value& change) const { apply_section_change(state, change); }
  Value rebirth_state_from_unlocks(const Value& unlocks) const override;
  /// `tech_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;

  // --- Rules shared by the commands and the read model ---------------------------
  const Value& data() const { return _data; }
  const Value& nodes() const { return array_ref(_data, "nodes"); }
  /// The node of that id (the later one on a repeated id), or nullptr.
  const Value* node(const std::string& id) const;
  size_t distinct_node_count() const { return _index.size(); }
  std::string default_selected_node_id() const { return get_string(_data, "default_selected_node_id"); }
  /// The stored section, or a fresh initial one when it is missing or empty.
  Value section_of(const Value& state) const;

  /// "unlocked", "researching", "available" or "locked".
  std::string node_state(const Value& state, const Value& section, const Value& node) const;
  bool requirements_met(const Value& state, const Value& section, const Value& node) const;
  std::string requirement_hint(const Value& state, const Value& section, const Value& node) const;
  std::string cost_text(const Value& node) const;
  std::string missing_material_hint(const Value& state, const Value& node) const;
  bool materials_sufficient(const Value& state, const Value& node) const;
  /// Knowledge and materials cover the start (a shelved node owes nothing).
  bool can_afford(const Value& state, const Value& section, const Value& node) const;
  std::string effect_text(const Value& node) const;
  std::string category_name(const std::string& category_id) const;
  static int64_t knowledge_cost(const Value& node);
  /// The research duration in shichen: `cost.hours`, at least 1.
  static int64_t duration(const Value& node);
  static const Value& materials_of(const Value& node);
  std::string material_item_id(const std::string& key) const;
  std::string material_name(const std::string& key) const;
  static int64_t inventory_amount(const Value& state, const std::string& key, const std::string& item_id);
  /// The progress a shelved node resumes at, or nullopt when it is not shelved.
  static std::optional<double> shelved_progress(const Value& section, const std::string& node_id);
  /// What one acceleration of the node costs: the base price and a quarter of its knowledge cost.
  int64_t accelerate_price(const Value* node) const;
  int64_t accelerate_base_cost() const;
  double accelerate_progress() const;
  /// The first calibration item of the current research the household holds.
  std::optional<FireseedItem> fireseed_item(const Value& state, const Value& section) const;

  /// What the read model shows of each node from the tech data alone, made on
  /// first use and kept for the module's life (no game state goes into it).
  const TechTreeRows& read_model_rows() const;

 private:
  kit::Verdict check_select(const Value& state, const Value& command) const;
  kit::Verdict check_start(const Value& state, const Value& command) const;
  kit::Verdict check_complete(const Value& state, const Value& command) const;
  kit::Verdict check_accelerate(const Value& state, const Value& command) const;
  kit::Verdict check_pause(const Value& state, const Value& command) const;
  kit::Verdict check_fireseed(const Value& state, const Value& command) const;
  Value build_select(const Value& state, const Value& command, Value& rolls) const;
  Value build_start(const Value& state, const Value& command, Value& rolls) const;
  Value build_complete(const Value& state, const Value& command, Value& rolls) const;
  Value build_accelerate(const Value& state, const Value& command, Value& rolls) const;
  Value build_pause(const Value& state, const Value& command, Value& rolls) const;
  Value build_fireseed(const Value& state, const Value& command, Value& rolls) const;
  Value preview_start(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_research(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_fireseed(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  /// The node a complete command names: its `node_id`, else the current research.
  static std::string complete_target(const Value& section, const Value& command);
  /// Why a completion of the node would be refused, if it would.
  kit::Verdict completion_refusal(const Value& section, const std::string& node_id) const;
  /// The settle's refusals of a completion and of an acceleration (their rows
  /// add the research line's own preview words).
  kit::Verdict complete_verdict(const Value& section, const Value& command) const;
  kit::Verdict accelerate_verdict(const Value& state, const Value& section) const;
  /// {"effects", "result"} of completing the node from `section` (which
  /// already carries the progress that completes it).
  Value complete_node(const Value& state, const Value& section, const std::string& node_id,
                      bool accelerated) const;
  Value effects_from_completed(const Value& completed) const;
  int64_t prestige_for_requirements(const Value& state) const;
  std::string node_name(const Value* node, const char* fallback) const;

  Value _data;
  Value _index;    // node id -> position in nodes (the later one wins)
  Value _aliases;  // material key -> item id
  Value _names;    // item id -> display name
  struct RowsSlot;
  std::shared_ptr<RowsSlot> _rows;
};

}  // namespace tv
