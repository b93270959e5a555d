#pragma once
// Chapter1ContentLoader: reads the chapter's packaged data for one hub.
//
// Every base file is read from the packaged data folder and, unless the build
// profile is "standard", overlaid with the file of the same name in the
// profile's folder. Live-ops packs are joined only for features that are "on".
//
// Invariants:
//  - Packaged data never stops a game: a missing, unreadable or malformed file
//    gives an empty dictionary and exactly one error line naming its path
//    ("GameDataCenter: missing ...", "cannot read ...", "invalid JSON ..."). A
//    missing overlay is silent.
//  - Every read goes to the files anew; nothing is cached between calls.
//  - No number of the content goes beyond CONTENT_NUMBER_LIMIT: a file holding
//    one is clamped with one error line naming it ("numbers out of range
//    clamped in ..."), so no rule loops or overflows on a hostile balance.
//  - The loader holds only the profile and the normalised release
//    configuration; everything it returns is a fresh copy.

#include <cstdint>
#include <string>

#include "engine/core/Value.h"

namespace tv {

/// Everything the set-up reads, already joined and merged, in the slices the
/// modules are given.
struct Chapter1Content {
  // Balance with `reputation.prestige_offset` written in.
  Value balance = Value::object();
  int64_t prestige_offset = 30;
  Value market_balance = Value::object();

  Value actions = Value::object();
  Value story_nodes = Value::object();
  Value beats = Value::object();
  Value quests = Value::object();
  Value evidence_rules = Value::object();
  Value scripts = Value::object();  // story script with the monthly scripts appended
  Value scene_assets = Value::object();
  Value gossip_templates = Value::object();
  Value gossip_responses = Value::object();

  Value item_catalog = Value::object();  // merged {items, legacy_aliases, ...}
  Value food_items = Value::object();    // item id -> record
  Value resource_sources = Value::object();
  Value crops = Value::object();
  Value character_catalog = Value::object();
  Value squad_config = Value::object();     // catalog merged, balance offset set
  Value roster_config = Value::object();    // catalog merged
  Value trade_config = Value::object();     // industry order templates appended
  Value workshop_config = Value::object();  // industry recipes appended
  Value explore_config = Value::object();   // wasteland nodes, routes, chains appended
  Value tech_tree = Value::object();        // cooking nodes appended, offset set
  Value drying_recipes = Value::object();
  Value cooking_recipes_for_storage = Value::object();
  Value cooking_recipes_for_cooking = Value::object();
  Value buyable_item_ids = Value::array();
  Value hunting = Value::object();
  Value xinhuo_library = Value::object();
  Value pawn = Value::object();
  Value endings = Value::object();
  Value ventures_for_venture = Value::object();
  Value ventures_for_period = Value::object();
  Value action_stages = Value::object();

  // Live-ops packs (empty unless the feature is "on").
  Value tea_pack = Value::object();
  Value industry_pack = Value::object();
  Value wasteland_pack = Value::object();
  Value raid_trials_pack = Value::object();

  Value paused_recipe_prefixes = Value::array();
  Value paused_release_features = Value::array();
};

class Chapter1ContentLoader {
 public:
  static constexpr const char* DATA_DIR = "res://ui/gameplay/data/";
  static constexpr const char* PROFILES_DIR = "res://ui/gameplay/data/profiles/";
  static constexpr int64_t DEFAULT_PRESTIGE_OFFSET = 30;
  /// Far above any price, count or day the chapter uses; a product of two
  /// such values still fits in 64 bits.
  static constexpr int64_t CONTENT_NUMBER_LIMIT = 1000000000;

  /// `build_profile` is used as given (the hub sanitises it); `release_config`
  /// is normalised again here.
  Chapter1ContentLoader(std::string build_profile, const Value& release_config);

  /// Reads and joins every file, in the order the set-up needs them.
  Chapter1Content load_all() const;

  // --- Reading one file -----------------------------------------------------------
  /// The dictionary in `path`; empty with one error line when missing,
  /// unreadable or not a JSON object.
  static Value load_json(const std::string& path);
  /// As load_json, but a missing file is silent.
  static Value load_json_if_exists(const std::string& path);
  /// Base file `data/<base_name>` through the profile overlay.
  Value load_profile_json(const std::string& base_name) const;
  /// "res://ui/gameplay/data/profiles/<profile>/<base_name>"; empty profile: the loader's.
  std::string profile_path(const std::string& base_name, const std::string& profile = "") const;
  /// The overlay merge: `replace`, then `merge` (recursive, directives at every
  /// level), then `append`, then plain keys, which win.
  static Value merge_profile_data(const Value& base, const Value& overlay);

  // --- Content packs ----------------------------------------------------------------
  /// A deep copy of the feature's pack when it is active ("on" and valid), else {}.
  Value release_content(const std::string& feature_id) const;
  /// A copy of `base` whose `key` list has the dictionary entries of
  /// `content[key]` appended; unchanged when the content has no such array.
  static Value append_content_entries(const Value& base, const Value& content, const std::string& key);

  // --- Joins -----------------------------------------------------------------------
  /// The item catalog's `items` with the food-chain items appended; aliases
  /// merged with the food-chain file winning.
  static Value merge_item_catalog(const Value& catalog, const Value& food_chain);
  /// Item id -> deep copy of the record, for every dictionary entry of `items`.
  static Value food_item_table(const Value& catalog);
  /// reputation.prestige_offset, else the top-level prestige_offset, else 30.
  static int64_t prestige_offset(const Value& balance);
  /// The balance's `market`, with the long-form `spot_market` when it lacks one.
  static Value market_balance_config(const Value& balance);
  /// Market policy item ids, then the item of every "market" source.
  static Value buyable_item_ids(const Value& resource_sources);

  // --- Character catalog ---------------------------------------------------------------
  static Value catalog_characters(const Value& catalog);
  /// id -> deep copy of every dictionary entry with a non-empty id (later wins).
  static Value array_entries_by_id(const Value& entries);
  static void merge_plain_values(Value& target, const Value& source);
  static Value apply_character_catalog_to_squad(const Value& config, const Value& catalog);
  static Value apply_character_catalog_to_roster(const Value& config, const Value& catalog);

  const std::string& build_profile() const { return _profile; }
  const Value& release_config() const { return _release_config; }

 private:
  static Value _read(const std::string& path, bool missing_is_silent);

  std::string _profile;
  Value _release_config;
};

}  // namespace tv
