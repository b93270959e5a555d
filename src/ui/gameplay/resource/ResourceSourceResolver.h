#pragma once
// ResourceSourceResolver: the rules over the packaged list of resource sources
// (which item a source yields, through which command and screen, at what cost,
// how often, and from which day or story flag it is discovered and unlocked).
//
// Invariants: holds only a copy of the file's `sources` list (and which of its
// rows are near-home gatherings), never game state;
// every answer is computed from the state passed in and nothing is written.
// Entries that are not dictionaries are skipped by every operation.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class ResourceSourceResolver {
 public:
  static constexpr const char* COLLECT_COMMAND = "resource.collect";

  /// `file` is the whole resource sources file; only its `sources` list is kept.
  explicit ResourceSourceResolver(const Value& file);

  /// Copies of the gathering sources whose execution source id is `source_id`,
  /// in data order (the first is the primary source); empty when none.
  Value sources_for_command(const std::string& source_id) const;
  /// sources_for_command of every execution source id at once: id -> its list.
  std::unordered_map<std::string, Value> sources_by_command() const;
  /// The first gathering source whose execution source id is `source_id`
  /// (the primary of sources_for_command), read in place; null when none.
  const Value* primary_source(std::string_view source_id) const;
  /// Copy of the first source with this `id`, else {}.
  Value source_by_id(const std::string& source_id) const;

  bool is_unlocked(const Value& state, const Value& source) const;
  /// The same on `today`, for a caller that read the day already.
  bool is_unlocked_on(const Value& state, const Value& source, int64_t today) const;
  bool is_discovered(const Value& state, const Value& source) const;
  /// Ids of every discovered source in data order ("" for a source without one).
  Value discovered_source_ids(const Value& state) const;

  /// Uses per day, at least 1.
  static int64_t daily_times(const Value& source);
  /// The command's `source_id` for a gathering source (default the own `id`),
  /// else the source's own `id`.
  static std::string execution_source_id(const Value& source);
  static bool is_gathering(const Value& source);
  /// Bonus per gathering from held items, at least 0.
  static int64_t item_yield_bonus(const Value& state, const Value& source);
  /// "名称 +N份" parts of the held bonus items joined by " · ".
  static std::string item_yield_bonus_text(const Value& state, const Value& source);
  /// Uses left today; -1 when the source is not counted.
  static int64_t remaining_today(const Value& state, const Value& source);
  /// "N份" or "N～M份".
  static std::string yield_text(int64_t minimum, int64_t maximum);
  /// The screen route a data route name stands for.
  static std::string runtime_route(const std::string& route);

  /// {items: item id -> {item_id, sources, acquisition_state}, day}.
  /// `profession_bonus`: item id -> {bonus, label}.
  Value build_snapshot(const Value& state, const Value& profession_bonus = Value::object()) const;
  /// build_snapshot holding only the near-home gathering rows (the home's
  /// collection panel): the items that have one, in the same order, each with
  /// only those rows, undiscovered ones left out; no item state is worked out.
  /// A row holds only the keys the panel and its gates read, each with the
  /// value build_snapshot gives it (not `item_id`, `provider`, `provider_ref`,
  /// `base_yield_text`, `profession_bonus`, `profession_bonus_label`,
  /// `item_bonus`, `discovery_text`, `yield_items`, `guaranteed`).
  Value build_collection_snapshot(const Value& state, const Value& profession_bonus = Value::object()) const;
  /// All that build_collection_snapshot reads of the inventory: for each
  /// near-home row, in order, whether each of its yield-bonus items is in hand.
  Value collection_goods_read(const Value& state) const;
  /// All that build_collection_snapshot reads of the day: for each near-home
  /// row, in order, whether it is discovered, unlocked and its opening day
  /// still ahead (three marks a row, in one text). While it holds the rows' keys and order hold but for
  /// their counts left today (collection_remaining).
  Value collection_day_read(const Value& state) const;
  /// `remaining_today` of every row build_collection_snapshot holds, in the
  /// order it lists them (item by item).
  Value collection_remaining(const Value& state) const;
  /// The items whose rows' marks differ between two collection_day_read
  /// texts, in the rows' order; null when a row was lost, when one was found
  /// and `found` is null (the rows' groups then move too), or the texts are
  /// not two such reads. With `found`, a row found sets it and counts as moved.
  Value collection_items_moved(const Value& before, const Value& now, bool* found = nullptr) const;
  /// build_collection_snapshot's `items` holding only the items `ids` names.
  Value build_collection_items(const Value& state, const Value& ids,
                               const Value& profession_bonus = Value::object()) const;

  const Value& sources() const { return _sources; }

  // What a source's discovery, unlocking and count today read of its own
  // fixed record, noted once: the panel's day read and counts ask them of
  // every row after every new day.
  struct SourceNotes {
    enum class Repeat { Daily, Once, Market, Unlimited };
    int64_t discovery_day = 1;
    std::string discovery_flag;
    int64_t unlock_day = 1;
    std::string unlock_flag;
    Repeat repeat = Repeat::Once;
    // The usage record's key (daily), the collected id (once) or the stock's item (market).
    std::string count_key;
    int64_t daily_times = 1;
  };
  /// The notes of `source` when it is one of this list's own entries (as
  /// primary_source hands them out), else null.
  const SourceNotes* notes_for(const Value& source) const;
  /// Whether the noted source is unlocked on `today` under `flags` (the state's story flags).
  static bool unlocked_on(const SourceNotes& notes, const Value& flags, int64_t today);

 private:
  bool is_discovered_on(const Value& state, const Value& source, int64_t today) const;

  Value _sources;
  // The near-home gathering rows, found once: their items in the order
  // build_snapshot lists them, and each row's index and item.
  std::vector<std::string> _collection_items;
  std::vector<std::pair<size_t, size_t>> _collection_rows;  // source index, index into _collection_items
  // The same rows in the order the snapshot lists them (item by item).
  std::vector<size_t> _collection_listed;  // source indexes
  std::vector<SourceNotes> _notes;         // by source index
  // Each gathering command's primary source, found once: execution source id -> source index.
  std::map<std::string, size_t, std::less<>> _primaries;
};

}  // namespace tv
