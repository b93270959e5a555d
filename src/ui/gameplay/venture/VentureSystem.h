#pragma once
// VentureSystem: the household's industry lines (soap, salt, wine, ...). Each
// line climbs locked -> clue -> research -> prototype -> proof -> scale, one
// stage at a time, as a by-product of other commands (a tech node, a workshop
// craft, a side arc, a trade order), of the daily check, or of a stage choice.
// Settles "venture.focus" and "venture.resolve_stage_choice", owns the section
// `ventures` and publishes `venture_overview`.
//
// Invariants:
//  - Holds only configuration; the section changes through `venture_change`.
//  - Only the load-time migration (saves of an older stage revision) moves a
//    line back; every other step goes through `_advance_venture`.
//  - `logs` keeps the newest 12 entries, newest first.
//  - Each line's change stays its own: lines stepping in the same command are
//    carried as separate updates (`venture_updates`), never folded into one.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/venture/IVentureSystem.h"

namespace tv {

class VentureSystem : public TableModule<VentureSystem, IVentureSystem> {
 public:
  static constexpr int64_t STAGE_REVISION = 2;
  static constexpr int64_t LOG_LIMIT = 12;
  static constexpr int64_t DEFAULT_MONTHLY_PROFIT_WEN = 1200;
  static const std::vector<std::string>& stages();
  /// The default label of a stage; "未解锁" for "locked" and anything unknown.
  static std::string stage_label(const std::string& stage);
  static const char* const DEFAULT_IMAGE;

  /// `config`: ventures_chapter1.json (profile overlay applied).
  explicit VentureSystem(Value config);

  static const CommandTable<VentureSystem>& command_table();

  Value initial_state() const override;
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  void migrate_global_state(Value& state) const override;
  void apply_section_change(Value& state, const Value& change) const override;
  Value observe_command(const Value& before, const Value& state, const Value& command,
                        const Value& result) const override;
  Value daily_effects(const Value& state, const Value& balance) const override;
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;

  /// The step rule: effects of moving the line to `target`, or {} when that is
  /// not exactly its next stage.
  Value _advance_venture(const Value& state, const std::string& venture_id, const std::string& target,
                         const std::string& log_text) const;
  /// Effects marking the line's objective done, {} when it already is.
  Value _mark_objective(const Value& state, const std::string& venture_id, const std::string& objective_id,
                        const std::string& log_text) const;
  /// Folds `source` into `target`: dictionaries recursively, arrays united, the rest replaced.
  static void _merge_effects(Value& target, const Value& source);

  // Rows of the command table.
  kit::Verdict check_focus(const Value& state, const Value& command) const;
  Value build_focus(const Value& state, const Value& command, Value& rolls) const;
  Value preview_focus(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_stage_choice(const Value& state, const Value& command) const;
  Value build_stage_choice(const Value& state, const Value& command, Value& rolls) const;
  Value preview_stage_choice(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  /// True when completing `section` would give it back unchanged, so it can be read in place.
  bool section_in_form(const Value& section) const;

 private:
  const Value* definition(const std::string& id) const;
  Value entry_defaults() const;
  Value section_of(const Value& state) const;
  Value complete_section(const Value& section) const;
  std::string display_name(const Value& def) const;
  std::string stage_log(const Value& def, const std::string& stage) const;
  // The state's sections the lines' progress rules read, found in the wide
  // state once for all the lines of a pass.
  struct LineReads {
    LineReads(const Value& before, const Value& after);
    const Value& inventory_before;
    const Value& inventory_after;
    const Value& story_flags;
    const Value& unlocks;
    const Value& completed_nodes;
  };
  bool clue_triggered(const LineReads& reads, const std::string& command_type, const Value& def) const;
  Value objective_inventory_effect(const LineReads& reads, const Value& after, const std::string& id,
                                   const Value& def) const;
  bool requirements_met(const Value& state, const std::string& id, const Value& requirements) const;
  std::string selected_id_for_command(const Value& state, const Value& command) const;
  const Value* find_choice(const Value& def, const std::string& choice_id) const;
  std::string choice_block_reason(const Value& state, const std::string& id, const Value* choice) const;
  Value line_effects(const Value& before, const Value& after, const LineReads& reads, const Value& command,
                     const Value& def) const;
  Value action_card(const Value& state, const Value& def, const Value& entry) const;
  static Value combine_lines(const std::vector<Value>& per_line);

  Value _config;
  std::vector<Value> _lines;
  std::map<std::string, size_t> _index;
  std::string _default_selected;
};

}  // namespace tv
