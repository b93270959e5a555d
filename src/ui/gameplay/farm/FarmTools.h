#pragma once
// FarmTools: the six farm tools of "farm.apply_tool" — compost, plant ash,
// water, tilling, compound fertiliser and a close look. Each tool is one row
// (FarmToolRow) carrying every cost it takes: the material and its count, the
// energy, the labour and the shichen. The tool bar's cost text, the narration's
// cost names, the refusals that name a count and the settle's effects are all
// read from that row, so a cost is written once.
//
// Invariants:
//  - The check is the refusal rows in order; the settle is the check, then the
//    build; a refused tool spends nothing.
//  - Water comes by the irrigation rule: one water item, muddy first, never
//    the two mixed, in the amount the selected crop needs.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/farm/FarmCatalog.h"
#include "ui/gameplay/farm/FarmSection.h"

namespace tv {

/// One farm tool and everything it costs.
struct FarmToolRow {
  /// A refusal's texts; a body may hold "%s" for a count word ("两份").
  struct Refuse {
    const char* title = nullptr;
    const char* body = nullptr;
    const char* emphasis[2] = {nullptr, nullptr};
  };
  /// What the player reads when the tool goes in: the result, the farm log's
  /// record, the task's note.
  struct Said {
    const char* title = nullptr;
    const char* body = nullptr;
    const char* record = nullptr;
    const char* task_note = nullptr;
    const char* emphasis[2] = {nullptr, nullptr};
  };

  const char* id = nullptr;
  const char* title = nullptr;
  const char* description = nullptr;
  const char* icon = nullptr;           // file in the farm art folder
  const char* material = nullptr;       // item taken, null for none
  const char* material_name = nullptr;  // as the costs name it
  int64_t material_count = 0;           // for water: the amount a crop needs by default
  bool irrigation = false;              // water: item and amount come by the irrigation rule
  int64_t energy = 0;
  int64_t labor = 0;
  int64_t shichen = 0;
  const char* technique = nullptr;  // tech node the tool needs
  Refuse untaught = {};             // the technique is missing
  Refuse short_stock = {};          // fewer than `material_count` held
  Refuse tired = {};                // less energy than `energy`
  Refuse short_hands = {};          // less labour than `labor`
  Said said = {};
};

class FarmTools {
 public:
  static constexpr const char* MANURE = "manure";
  static constexpr const char* ASH = "ash";
  static constexpr const char* WATER = "water";
  static constexpr const char* TILL = "till";
  static constexpr const char* COMPOUND = "compound_fertilizer";
  static constexpr const char* INSPECT = "inspect";

  FarmTools(const FarmCatalog& catalog, const FarmSection& section);

  /// The row of a tool id (nullptr for an unknown one).
  static const FarmToolRow* row(const std::string& tool_id);
  /// The tool bar's four base tools, in order: manure, ash, water, till.
  static const FarmToolRow* const* base_rows();
  static constexpr int BASE_ROW_COUNT = 4;
  /// The standing chores of a new farm, named after their tools.
  static Value initial_tasks();
  /// {id, title, description, icon, cost}: the tool as the bar and the preview show it.
  static Value entry(const FarmToolRow& row);
  /// "粪肥 ×2 · 体力 3": the row's costs as the tool bar shows them.
  static std::string cost_text(const FarmToolRow& row, const std::string& water_name, int64_t water_units);

  // --- Water ----------------------------------------------------------------------------
  /// Units one watering takes (the selected plot's crop when `crop` is null).
  int64_t water_cost(const Value& state, const Value* crop = nullptr) const;
  /// The same for the selected plot of `farm`, a section already normalised.
  int64_t water_cost_in(const Value& state, const Value& farm) const;
  /// {available, source, item_id, name, amount} for the current water cost.
  Value water_supply(const Value& state) const;
  static bool sealing_ring_held(const Value& state);

  // --- The command -------------------------------------------------------------------------
  /// The refusal rows about the plot, the technique, the stock and the soil
  /// (what the tool bar greys a tool out for); `supply`: the irrigation supply
  /// when the caller has it already.
  kit::Verdict block_reason(const Value& state, const Value& farm, const Value* plot, const FarmToolRow& row,
                            const Value* supply = nullptr) const;
  /// The whole check: an unknown tool, the block reasons, then the worker's strength.
  kit::Verdict check(const Value& state, const Value& command) const;
  /// What the preview of an allowed tool shows.
  Value offer(const Value& command) const;
  Value build(const Value& state, const Value& command) const;
  /// The fields a tool writes into a plot.
  Value plot_update(const Value& state, const Value& plot, const std::string& tool_id) const;
  /// A base tool as the bar shows it for the selected plot: its titles under
  /// the tools held, and "locked" with the block reason's body.
  Value bar_row(const Value& state, const Value& farm, const Value* plot, const FarmToolRow& row,
                int64_t water_cost, const Value& supply) const;

 private:
  /// {title, body, record, task_note, emphasis, cost_names} under the tools held.
  /// `supply` and `water_cost` are the watering's, worked out once by the caller.
  Value _narration(const Value& state, const FarmToolRow& row, const Value& supply, int64_t water_cost) const;

  const FarmCatalog& _catalog;
  const FarmSection& _section;
};

}  // namespace tv
