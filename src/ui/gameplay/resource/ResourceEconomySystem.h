#pragma once
// ResourceEconomySystem: the household's gathering module. Settles
// "resource.collect" (gather from a packaged source) and
// "resource.prepare_household_compost" (build the compost heap, once per game),
// owns the section `resource_economy` (use counts, once-only marks, the compost
// heap, the acquisition ledger, known sources and discovery notices), resets
// the counts and accrues manure once per day, and offers the raw source read
// model through its ResourceSourceResolver.
//
// Invariants: holds only configuration (the resolver and member professions);
// never writes the state. Both commands are rows of the command table, so the
// preview's availability is exactly the settle's check. A gathering settle
// takes exactly one roll per yield source, in data order; the compost commands
// take none.

#include <string>
#include <unordered_map>
#include <vector>

#include "ui/gameplay/core/TableModule.h"
#include "ui/gameplay/resource/IResourceEconomySystem.h"
#include "ui/gameplay/resource/ResourceSourceResolver.h"

namespace tv {

class ResourceEconomySystem : public TableModule<ResourceEconomySystem, IResourceEconomySystem> {
 public:
  static constexpr int64_t MAX_NOTICES = 6;
  static constexpr int64_t COMPOST_ENERGY = 2;
  static constexpr int64_t COMPOST_DAY = 2;
  static constexpr int64_t MANURE_MINIMUM = 3;
  static constexpr const char* MANURE_SOURCE = "household_manure";
  static constexpr const char* WELL_SOURCE = "well_water";

  /// `resource_sources` is the whole resource sources file; `squad_config` the
  /// squad configuration after the character catalogue was merged into it.
  ResourceEconomySystem(const Value& resource_sources, const Value& squad_config);

  /// Gathering and the compost heap, one row each.
  static const CommandTable<ResourceEconomySystem>& command_table();

  /// The new-game section; `known_source_ids` holds what day 1 reveals without flags.
  Value initial_state() const override;
  /// Normalised copy of a section (a non-dictionary gives {}); `state` is unused.
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  Value ensure_state_defaults(const Value& section) const;
  /// The same, on a section the caller hands over (a day's change): nothing copied.
  Value ensure_state_defaults(Value&& section) const;
  Value ensure_taken_state_defaults(Value&& section, const Value& state) const override;

  /// The gathering previews look their sources up in one index built for all of them.
  std::vector<Value> preview_each(const Value& state,
                                  const std::vector<const Value*>& commands) const override;
  /// {} when already reset today, else {resource_economy_change: section}.
  Value daily_effects(const Value& state, const Value& balance) const override;
  std::optional<bool> start_day_in_place(Value& state) const override;
  /// The resolver's raw source view with today's profession bonuses.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// Of the market the rows read the stall's stock alone.
  const SectionReads& overview_watched() const override;
  Value overview_watch(const Value& state) const override;
  bool overview_watch_holds(const Value& seen, const Value& state) const override;
  /// The same view holding only the near-home gathering rows (the home's collection panel).
  Value collection_snapshot(const Value& state) const override;
  Value collection_goods_read(const Value& state) const override;
  Value collection_party_read(const Value& state) const override;
  Value collection_day_read(const Value& state) const override;
  Value collection_remaining(const Value& state) const override;
  Value collection_items_moved(const Value& before, const Value& now, bool* found) const override;
  Value collection_items(const Value& state, const Value& ids) const override;
  /// A gathering's gate: which of its checks refuses it first (its answer is that check's).
  Value collection_gate_read(const Value& state, const Value& command) const override;
  std::function<Value(const Value& command)> collection_gate_reader(const Value& state) const override;
  Value collection_heap_read(const Value& state) const override;

  /// item id -> {bonus, label} from the squad's active members.
  Value profession_bonus_map(const Value& state) const;
  /// The cost of a gathering with the primary source's rules applied.
  Value effective_cost(const Value& state, const Value& primary) const;
  const ResourceSourceResolver& resolver() const { return _resolver; }

 private:
  // What a gathering's check found: its verdict, and on the way the sources,
  // the primary source and the cost the build spends.
  // The sources are read where the resolver holds them.
  struct Collect {
    kit::Verdict verdict;
    std::vector<const Value*> sources;
    const Value* primary = nullptr;
    Value cost = Value::object();
  };
  Collect collect_check(const Value& state, const Value& command) const;
  /// The checks past the route lookup, on the command's primary source; `cost`
  /// is filled once the checks reach it.
  kit::Verdict primary_verdict(const Value& state, const Value& command, const Value& primary,
                               Value& cost) const;
  /// Which of those checks refuses first (0: none; past `SHORT_OF`, the cost's
  /// item at that offset is short), which alone the verdict follows; `cost`
  /// (when given) is filled as `primary_verdict` fills it.
  static constexpr int64_t SHORT_OF = 8;
  /// Which check refuses the compost first (0: none); its verdict is built from it alone.
  int64_t compost_refusal(const Value& state) const;
  int64_t primary_refusal(const Value& state, std::string_view source_id, const Value& primary,
                          Value* cost) const;
  /// What of the state those checks read, looked up once for many gates.
  struct GateReads {
    int64_t today;
    const Value& section;  // resource_economy
    const Value& inventory;
    int64_t energy;
    explicit GateReads(const Value& state);
  };
  int64_t primary_refusal(const Value& state, const GateReads& reads, std::string_view source_id,
                          const Value& primary, Value* cost) const;
  /// What the gathering preview shows beside "available" (`primary` null: no route).
  static Value collect_preview_of(const kit::Verdict& verdict, const Value* primary);

  kit::Verdict check_collect(const Value& state, const Value& command) const;
  Value build_collect(const Value& state, const Value& command, Value& rolls) const;
  Value preview_collect(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_compost(const Value& state, const Value& command) const;
  Value build_compost(const Value& state, const Value& command, Value& rolls) const;
  Value preview_compost(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  /// The new day's sources and manure written into `section` (yesterday's
  /// usage already dropped); reads of `state` only the day, the flags, the
  /// household and the party, so `section` may be the stored one.
  void start_day(Value& section, const Value& state, int64_t today) const;

  ResourceSourceResolver _resolver;
  std::unordered_map<std::string, std::string> _professions;
  // Each gathering command's sources (indices into the resolver's, in data
  // order), found once: the same sources_for_command would give.
  std::unordered_map<std::string, std::vector<size_t>> _command_sources;
};

}  // namespace tv
