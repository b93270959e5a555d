#pragma once
// ExploreSystem: the wasteland map of places joined by routes. The party stands
// on one node, marks another as its destination, scouts it, travels to it,
// camps in the open and goes home. The same module runs the one wasteland
// station (a member left at a visited node for 1, 3 or 5 days) and the
// wasteland event chains, and publishes `explore_overview` (ExploreReadModel).
//
// Invariants:
//  - Holds only configuration; preview and settle never write. The section
//    `explore` changes through "explore_change" (`apply_section_change`), the
//    hub's member departure and its daily reset of `camps_today`.
//  - Takes no rolls and draws no random numbers: every outcome follows from the
//    state and the configuration.
//  - Wherever the current or the selected node is used, an id naming no
//    configured node reads as "village"; stored ids are never validated.
//  - The visited, scouted and collected lists and the closed chains never hold
//    an empty id or the same id twice; the travel log keeps its 8 newest lines.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/gameplay/core/TableModule.h"

namespace tv {

class ExploreSystem : public TableModule<ExploreSystem>, public SectionChangeApplier {
 public:
  static constexpr const char* VILLAGE = "village";
  static constexpr int64_t TRAVEL_LOG_LIMIT = 8;
  static constexpr int64_t CAMP_SHICHEN = 3;
  static constexpr int64_t CAMP_SATIETY_COST = 3;
  static constexpr int64_t CAMP_WATER_COST = 3;
  static constexpr int64_t MAGNIFIER_SCOUT_DISCOUNT = 2;
  static constexpr int64_t STATION_MIN_HEALTH = 40;
  static constexpr int64_t STATION_UNPAID_DAYS_LIMIT = 2;
  static constexpr int64_t STATION_LONGEST_TERM = 5;
  static constexpr int64_t DEFAULT_MEMBER_HEALTH = 70;
  static constexpr int64_t DEFAULT_ENERGY = 34;
  static constexpr int64_t DEFAULT_SATIETY = 50;
  static constexpr const char* UNNAMED_MEMBER = "未命名队友";

  /// `map_data`: chapter1_explore_map.json (overlay applied, pack entries
  /// appended); `item_catalog`: the merged catalog {items: [...]};
  /// `workshop_output_effects`: that balance table; `roster_config`: the
  /// roster file with the character catalog merged. Each may be empty.
  ExploreSystem(const Value& map_data = Value::object(), const Value& item_catalog = Value::object(),
                const Value& workshop_output_effects = Value::object(),
                const Value& roster_config = Value::object());

  // --- Module protocol ---------------------------------------------------------
  static const CommandTable<ExploreSystem>& command_table();
  Value initial_state() const override;
  /// The station's day settlement: deliveries up to today, completion at the term.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `explore_overview` (see ExploreReadModel).
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// One "explore_change", key by key in the fixed order; other keys ignored.
  void apply_section_change(Value& state, const Value& change) const override;
  void apply_explore_change(Value& state, const Value& change) const { apply_section_change(state, change); }

  // --- Map rules (shared with the read model) ----------------------------------------
  const Value& nodes() const { return _nodes; }
  const Value& routes() const { return _routes; }
  const Value& event_chains() const { return _chains; }
  /// The configured node, or nullptr.
  const Value* node(const std::string& id) const;
  /// `id` when it names a configured node, else "village".
  std::string valid_node_id(const std::string& id) const;
  /// The party's node and its destination (defaulting to the party's), both mapped.
  std::string current_node_id(const Value& state) const;
  std::string selected_node_id(const Value& state) const;
  /// The node's configured name, or `fallback`.
  std::string node_name(const std::string& id, const std::string& fallback) const;
  /// Configured and not marked `playable` false.
  bool playable(const std::string& id) const;
  /// The first route joining the two nodes in either direction, or nullptr.
  const Value* route_between(const std::string& a, const std::string& b) const;
  static bool high_risk(const Value& route);
  /// An action cost of `action_costs` (a whole number) or its default.
  int64_t cost(const char* key) const;
  static int64_t energy_of(const Value& state);
  static bool magnifier_active(const Value& state);
  /// The travel's energy, tool discounts taken off, never below 1.
  int64_t travel_cost(const Value& state, bool high_risk_route) const;
  int64_t scout_cost(const Value& state) const;
  /// The first camp refusal that holds at the party's node.
  kit::Verdict camp_refusal(const Value& state) const;

  // --- Stations ------------------------------------------------------------------------
  /// The node's station configuration, or nullptr (absent, empty or disabled).
  const Value* station_config(const std::string& node_id) const;
  /// The node check; with no member or a term of 0, the node part only.
  kit::Verdict station_refusal(const Value& state, const std::string& node_id, const std::string& member_id,
                               int64_t days) const;
  /// Why the member cannot hold a station of `days`, or "".
  std::string station_member_block_reason(const Value& state, const std::string& member_id,
                                          int64_t days) const;
  /// The longest term the member's contract covers (0 to 5).
  int64_t station_member_max_duration(const Value& state, const std::string& member_id) const;
  /// The completion reward of that term ({} when none).
  Value completion_rewards(const std::string& node_id, int64_t term) const;

  // --- Names and texts -------------------------------------------------------------------
  std::string item_name(const std::string& item_id) const;
  std::string item_icon(const std::string& item_id) const;
  /// "暂无", or "name×count" of every positive entry joined by "、".
  std::string reward_text(const Value& rewards) const;
  std::string member_name(const std::string& member_id) const;
  std::string member_portrait(const std::string& member_id) const;
  /// The item table the food value is read through.
  const Value& food_items() const { return _food_items; }
  /// Each node's view as far as the map data alone decides it, in map order,
  /// made on first use and kept for the module's life (no game state goes in).
  const Value& node_base_views() const;

 private:
  kit::Verdict check_select(const Value& state, const Value& command) const;
  kit::Verdict check_scout(const Value& state, const Value& command) const;
  kit::Verdict check_travel(const Value& state, const Value& command) const;
  kit::Verdict check_camp(const Value& state, const Value& command) const;
  kit::Verdict check_return(const Value& state, const Value& command) const;
  kit::Verdict check_station(const Value& state, const Value& command) const;
  kit::Verdict check_recall(const Value& state, const Value& command) const;
  kit::Verdict check_acknowledge(const Value& state, const Value& command) const;
  kit::Verdict check_start_chain(const Value& state, const Value& command) const;
  kit::Verdict check_choice(const Value& state, const Value& command) const;
  kit::Verdict check_complete_chain(const Value& state, const Value& command) const;

  Value build_select(const Value& state, const Value& command, Value& rolls) const;
  Value build_scout(const Value& state, const Value& command, Value& rolls) const;
  Value build_travel(const Value& state, const Value& command, Value& rolls) const;
  Value build_camp(const Value& state, const Value& command, Value& rolls) const;
  Value build_return(const Value& state, const Value& command, Value& rolls) const;
  Value build_station(const Value& state, const Value& command, Value& rolls) const;
  Value build_recall(const Value& state, const Value& command, Value& rolls) const;
  Value build_acknowledge(const Value& state, const Value& command, Value& rolls) const;
  Value build_start_chain(const Value& state, const Value& command, Value& rolls) const;
  Value build_choice(const Value& state, const Value& command, Value& rolls) const;
  Value build_complete_chain(const Value& state, const Value& command, Value& rolls) const;

  Value preview_bare(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_travel(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_camp(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_return(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_station(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_recall(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_choice(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  /// The configured chain, or nullptr.
  const Value* chain(const std::string& id) const;
  /// The running chain's record when its chain is still configured, else nullptr.
  const Value* running_chain(const Value& state) const;
  /// The result of an ended station made from its record.
  Value station_result(const Value& record, const std::string& status, int64_t day,
                       const Value& completion) const;

  Value _initial;
  Value _costs;
  Value _nodes = Value::array();                         // dictionary entries with an id, in map order
  Value _routes = Value::array();                        // dictionary entries, in configuration order
  Value _chains = Value::array();                        // dictionary entries, in configuration order
  std::unordered_map<std::string, size_t> _node_index;   // first entry of an id wins
  std::unordered_map<std::string, size_t> _chain_index;  // likewise
  Value _items = Value::object();                        // id -> {name, icon}
  Value _food_items = Value::object();                   // id -> catalog record
  Value _members = Value::object();                      // id -> roster profile
  struct ViewsSlot;
  std::shared_ptr<ViewsSlot> _views;
  int64_t _water_bag_discount = 0;
  int64_t _bow_discount = 0;
  std::string _water_bag_text;
  std::string _bow_text;
};

}  // namespace tv
