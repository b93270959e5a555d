#pragma once
// TechTreeReadModel: `tech_overview`, the tech screen's read model: category
// tabs, the nodes by tier, the selected node's detail, costs and action cards,
// and the research under way. Pure: reads the state and the tech data through
// the module's own rules, so the cards offer exactly what the commands accept.

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class TechTreeSystem;

/// The parts of each node's view that depend on the tech data and the item
/// catalogue alone, in the order of the data's nodes (a node that is not a
/// record keeps an empty row).
struct TechTreeRows {
  struct Material {
    std::string key;
    std::string item_id;
    Value label;
    int64_t required = 0;
  };
  struct Node {
    Value id, name, summary, icon, category, tier, cost_text, effect_text, calibration_text, parents;
    std::vector<Material> materials;
  };
  std::vector<Node> nodes;

  static TechTreeRows build(const TechTreeSystem& system);
};

class TechTreeReadModel {
 public:
  explicit TechTreeReadModel(const TechTreeSystem& system) : _sys(system) {}

  /// The whole overview of `state`; never fails (missing data gives defaults).
  Value build(const Value& state) const;

  static std::string knowledge_text(int64_t points);
  static std::string progress_text(int64_t completed);
  static std::string state_text(const std::string& node_state);
  static std::string tier_title(int64_t tier);
  /// "%d 个时辰" left, "近在眼前" at the end, "已暂停｜" in front while paused.
  static std::string remaining_text(double progress, int64_t duration, bool paused);
  static std::string industrial_chain_text(const Value& chain);

 private:
  friend struct TechTreeRows;
  Value node_snapshot(const Value& state, const Value& section, const Value& node,
                      const TechTreeRows::Node& row, const std::string& selected_id) const;
  static Value materials(const Value& state, const TechTreeRows::Node& row);
  const TechTreeRows::Node& row_of(const Value& node) const;
  Value selected_detail(const Value& state, const Value& section, const Value& node) const;
  Value current_research(const Value& section) const;
  Value cost_items(const Value& state, const Value* node) const;
  Value actions(const Value& state, const Value& section, const Value& node) const;
  std::string calibration_text(const Value& node) const;

  const TechTreeSystem& _sys;
};

}  // namespace tv
