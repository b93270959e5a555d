#pragma once
// CookingSystem: the household stove. Turns stored ingredients into meals
// through a two-step session ("prep", then "heat"), rates the served pot by the
// mean step performance into one of four quality tiers, counts mastery per
// recipe, queues one quality multiplier per cooked unit, packs durable meals
// into travel rations, and each morning turns the next-day energy earned by
// eating meals into energy and the day's energy-cap bonus. Publishes
// `cooking_overview`.
//
// Invariants:
//  - Holds no game state after construction; the `cooking` section is written
//    only by `apply_section_change` ("cooking_change"), which replaces each named
//    key whole and never merges or adds.
//  - Every command is one row of the command table: the preview's
//    availability is exactly the row's check, and the settle is that check
//    followed by the build. No cooking command moves the clock or takes a
//    roll: cooking is deterministic.
//  - At most one session is on the stove. Session ids never repeat within a run
//    (the counter never goes back). Mastery only grows and stays within 0..100.
//  - What a session took from stock is exactly what leaving it before the fire
//    gives back.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/gameplay/core/CookingMasteryResolver.h"
#include "ui/gameplay/core/TableModule.h"

namespace tv {

class CookingSystem : public TableModule<CookingSystem>, public SectionChangeApplier {
 public:
  static constexpr int64_t BATCH_MIN = 1;
  static constexpr int64_t BATCH_MAX = 3;
  static constexpr int64_t MASTERY_MAX = CookingMasteryResolver::MASTERY_MAX;
  static constexpr int64_t MASTERED_FROM = 30;
  static constexpr int64_t COMPLETED_SESSION_LIMIT = 20;
  static constexpr int64_t PENDING_ENERGY_MAX = 4;
  static constexpr int64_t PENDING_ENERGY_CAP_MAX = 3;
  static constexpr int64_t DEFAULT_ENERGY_MAX = 100;
  static constexpr int64_t DEFAULT_ENERGY = 34;
  static constexpr double DEFAULT_PERFORMANCE = 0.75;
  static constexpr const char* FAMILY_BONUS_NPC = "vuz";
  static constexpr const char* PACK_TECH = "jerky_cookery";
  static constexpr const char* TRAVEL_RATION = "travel_ration";
  static constexpr const char* CLOTH = "cloth";

  /// "prep", "heat".
  static const std::vector<std::string>& STEP_ORDER();

  /// `recipe_data` {recipes: [...]}, the merged item catalog {items: [...]} and
  /// the ids the market can sell (an array; only the purchase hint reads it).
  /// The data is taken by value: a caller done with it moves it in.
  CookingSystem(Value recipe_data = Value::object(), const Value& item_catalog = Value::object(),
                const Value& buyable_item_ids = Value::array());

  // --- Module protocol ---------------------------------------------------------
  /// One row per command: its check, its build and its preview texts.
  static const CommandTable<CookingSystem>& command_table();
  Value initial_state() const override;
  /// The normalised copy of `section` (the whole state is not needed).
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// Start-of-day energy: {resource_set {energy}, cooking_change {...}}, or {}
  /// when it already ran today.
  Value daily_effects(const Value& state, const Value& balance) const override;
  /// `cooking_overview`.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// "cooking_change": each named key replaced by a copy of its value.
  void apply_section_change(Value& state, const Value& change) const override;
  void take_section_change(Value& state, Value&& change) const override;

  // --- Rules other callers share -------------------------------------------------
  /// The `cooking` section completed with defaults and repaired types.
  Value normalize_section(Value section) const;
  /// {count (0..100), label, tier, can_quick_cook} of a mastery count.
  static Value get_mastery_info(int64_t mastery_count);
  /// The quality tier of a mean step performance (0..1).
  static std::string quality_tier(double score);
  /// The multiplier of a tier name; 1.0 for a name outside the four tiers.
  static double quality_multiplier(const std::string& tier);
  /// "备料下锅", "掌火出锅", any other id "烹饪".
  static std::string step_name(const std::string& step_id);
  /// "unknown", "hinted", "unlocked" or "mastered".
  std::string recipe_status(const Value& state, const std::string& recipe_id) const;
  /// True when the tech node is completed (completed list, or the unlock flag).
  static bool tech_completed(const Value& state, const std::string& node_id);
  /// The recipe record, or nullptr.
  const Value* recipe(const std::string& recipe_id) const;
  /// Recipe ids in file order.
  const std::vector<std::string>& recipe_ids() const { return _recipe_order; }
  /// The effect text of a recipe ("基础家常饭食" when it lists nothing).
  static std::string effect_text(const Value& recipe);

 private:
  struct StockPlan {
    Value reserved = Value::object();  // item id -> units taken, ingredients then supplies
    Value missing = Value::object();   // item id -> shortfall, in recipe order
  };
  /// The section of `state`, normalised.
  Value section_of(const Value& state) const { return normalize_section(dict_ref(state, "cooking")); }
  /// The refusal of a begin against a normalised section; a stock shortfall
  /// also fills `missing` (item id -> units short) when it is given.
  kit::Verdict begin_verdict(const Value& state, const Value& cooking, const Value& command,
                             Value* missing) const;
  /// The settle's refusals of a step and of serving (their rows add the preview's own words).
  kit::Verdict advance_verdict(const Value& state, const Value& command) const;
  kit::Verdict complete_verdict(const Value& state, const Value& command) const;

  kit::Verdict check_select(const Value& state, const Value& command) const;
  kit::Verdict check_begin(const Value& state, const Value& command) const;
  kit::Verdict check_advance(const Value& state, const Value& command) const;
  kit::Verdict check_complete(const Value& state, const Value& command) const;
  kit::Verdict check_cancel(const Value& state, const Value& command) const;
  kit::Verdict check_pack(const Value& state, const Value& command) const;
  Value preview_select(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_begin(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_advance(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_complete(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_cancel(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_pack(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value build_select(const Value& state, const Value& command, Value& rolls) const;
  Value build_begin(const Value& state, const Value& command, Value& rolls) const;
  Value build_advance(const Value& state, const Value& command, Value& rolls) const;
  Value build_complete(const Value& state, const Value& command, Value& rolls) const;
  Value build_cancel(const Value& state, const Value& command, Value& rolls) const;
  Value build_pack(const Value& state, const Value& command, Value& rolls) const;
  Value serve(const Value& state, const Value& cooking, bool forced_ordinary) const;

  StockPlan plan_stock(const Value& state, const Value& recipe, int64_t batch) const;
  /// plan_stock(state, recipe, 1).missing.empty(), without building the plan.
  bool stock_covers(const Value& state, const Value& recipe) const;
  std::string missing_text(const Value& state, const Value& missing) const;
  std::string purchase_hint(const Value& state, const std::string& item_id) const;
  std::vector<std::string> seen_set(const Value& state, const Value& cooking) const;
  std::string status_of(const Value& state, const Value& cooking, const std::vector<std::string>& seen,
                        const std::string& recipe_id) const;
  std::string item_name(const std::string& item_id) const;
  std::string item_icon(const std::string& item_id) const;
  const Value& item(const std::string& item_id) const;
  Value recipe_card(const Value& state, const Value& cooking, const std::vector<std::string>& seen,
                    const std::string& recipe_id) const;
  std::string first_recipe_id() const;

  Value _recipes = Value::object();  // id -> record, file order
  std::vector<std::string> _recipe_order;
  std::unordered_map<std::string, std::string>
      _effect_texts;               // recipe id -> effect_text, fixed with the recipes
  Value _items = Value::object();  // id -> catalog record
  Value _item_table = Value::object();
  std::unordered_set<std::string> _ingredient_ids;
  std::unordered_set<std::string> _buyable;
};

}  // namespace tv
