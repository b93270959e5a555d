#pragma once
// GameplayEvidenceRegistry: turns real, successful gameplay commands into
// evidence entries that mainline beats can wait for, and settles the
// grain-market investigation ("weather_market.investigate").
//
// Invariants: keeps no state beyond its rules (file order, deep copies);
// never writes the state. The `gameplay_evidence` section it returns is
// always normalised: revision 2, at most 80 entries oldest first, every kept
// entry has a non-empty id, and `by_beat` / `latest_by_id` are rebuilt from
// the kept entries. Entries are never replaced, only pushed out by the cap.

#include <string>
#include <unordered_map>
#include <vector>

#include "ui/gameplay/core/TableModule.h"

namespace tv {

class GameplayEvidenceRegistry : public TableModule<GameplayEvidenceRegistry>, public CommandObserver {
 public:
  static constexpr int64_t REVISION = 2;
  static constexpr size_t MAX_ENTRIES = 80;
  static constexpr const char* INVESTIGATE_COMMAND = "weather_market.investigate";
  static constexpr const char* WEATHER_MARKET_BEAT = "beat_weather_market_plan";

  /// `rules_data` is `chapter1_evidence_rules.json` ({rules: [...]}); non-record
  /// rules are skipped, a missing list gives no rules.
  /// The data is taken by value: a caller done with it moves it in.
  explicit GameplayEvidenceRegistry(Value rules_data);

  // --- Protocol ---------------------------------------------------------------
  /// The investigation, the one command of its own.
  static const CommandTable<GameplayEvidenceRegistry>& command_table();
  /// {revision 2, entries [], by_beat {}, latest_by_id {}}.
  Value initial_state() const override;
  /// The normalised copy of `section` (the state's `gameplay_evidence`).
  Value ensure_state_defaults(const Value& section, const Value& state) const override;
  /// The normalised copy of the state's section.
  Value build_snapshot(const Value& state) const override;
  const SectionReads& overview_reads() const override;
  /// {} or {"gameplay_evidence": the whole section with the new entries}.
  Value observe_command(const Value& before, const Value& state, const Value& command,
                        const Value& result) const override;

  // --- Queries -----------------------------------------------------------------
  /// Newest successful entry of the beat whose id is in `evidence_ids` (any id
  /// when empty), or {}.
  Value latest_for_beat(const Value& state, const std::string& beat_id,
                        const Value& evidence_ids = Value::array()) const;
  bool has_evidence(const Value& state, const std::string& beat_id, const std::string& evidence_id) const;

  // --- Helpers (public for tests and callers that hold a raw section) -----------
  /// A section of any shape repaired: wrong types reset, revision 2, reindexed.
  /// Takes the section by value: hand it over with std::move to spare a copy.
  static Value normalize_section(Value raw);
  /// The same, not yet reindexed: the kinds repaired and the revision set.
  static Value in_form(Value raw);
  /// Drops non-records and id-less entries, caps at 80, rebuilds the indexes.
  static void reindex(Value& section);
  /// Whether `section` is in form with its indexes what reindex would give and
  /// room for `adding` more entries under the cap: new entries may then be
  /// appended to its indexes instead of the whole section indexed again.
  static bool index_in_form(const Value& section, size_t adding);
  /// Whether `rule` records for this command, result and state.
  static bool rule_matches(const Value& rule, const Value& state, const Value& command, const Value& result);
  /// The entry `rule` records for this command.
  static Value build_entry(const Value& rule, const Value& state, const Value& command, const Value& result);
  /// The investigation's wheat price: the command's snapshot, else the last
  /// price-history record, else the market's current price, else 0.
  static double wheat_price(const Value& state, const Value& command);

  const Value& rules() const { return _rules; }

 private:
  kit::Verdict check_investigation(const Value& state, const Value& command) const;
  Value build_investigation(const Value& state, const Value& command, Value& rolls) const;
  Value preview_investigation(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  // One kept entry into the two indexes, as reindex adds it.
  static void index_entry(Value& by_beat, Value& latest, const Value& entry);

  Value _rules = Value::array();
  // Each command type's rules (places in `_rules`, in their order), found once:
  // a command is matched against its own type's rules alone.
  std::unordered_map<std::string, std::vector<size_t>> _rules_by_command;
};

}  // namespace tv
