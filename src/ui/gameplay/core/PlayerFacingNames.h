#pragma once
// PlayerFacingNames: the one place where ids and raw keys become the Chinese
// names a player reads, and where money in 文 becomes text.
//
// Invariants:
//  - No answer of a lookup is an internal id: a key gets its fixed common
//    name, its catalog name, "短工"/"雇工" for hired-hand prefixes, itself when
//    it is already Chinese, or else the caller's fallback (with one warning per
//    distinct key for the life of the process).
//  - Precedence: the common names (a few of which hold a person's catalogue
//    name, "青漪关系"), then the item catalog (aliases first, then the id
//    itself), then the named catalogs in their listed order, the first record
//    met winning. People are named by the character catalogue, whose keyed
//    `household` and `characters` come first of all the named catalogs.
//  - The catalogs are indexed once per process: from the content a game's
//    set-up loads (index_loaded_catalogs), or read from the packaged files on
//    the first lookup before any set-up; a failed read is never retried. An
//    unreadable item catalog leaves every catalog unindexed.
//  - Money: 1000 文 make one 两 of silver and 10 两 of silver one 两 of gold.
// The caches are process-wide; a lock keeps them whole if a worker ever asks.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace tv {

class PlayerFacingNames {
 public:
  static constexpr const char* UNKNOWN_ITEM_NAME = "未命名物品";
  static constexpr const char* UNKNOWN_LABEL = "未命名条目";
  /// What person_name gives for an id the catalogues do not name.
  static constexpr const char* UNKNOWN_PERSON_NAME = "无名氏";
  static constexpr int64_t COPPER_PER_SILVER = 1000;
  static constexpr int64_t SILVER_PER_GOLD = 10;
  static constexpr int64_t COPPER_PER_GOLD = 10000;
  static constexpr const char* CURRENCY_ICON_COPPER =
      "res://assets/images/transparent/36_currency/copper_coin.png";
  static constexpr const char* CURRENCY_ICON_SILVER =
      "res://assets/images/transparent/36_currency/silver_ingot.png";
  static constexpr const char* CURRENCY_ICON_GOLD =
      "res://assets/images/transparent/36_currency/gold_ingot.png";
  /// Packaged data folder of every catalog read here.
  static constexpr const char* DATA_DIR = "res://ui/gameplay/data/";
  static constexpr const char* CATALOG_FILE = "item_catalog_chapter1.json";

  /// The other catalogs, in the order they are indexed.
  static const std::vector<std::string>& NAMED_CATALOG_FILES();
  /// (file, container): containers whose keys are the record ids.
  static const std::vector<std::pair<std::string, std::string>>& KEYED_NAMED_CATALOGS();
  /// Fixed names that win over every catalog, key -> name.
  static const Value& COMMON_DISPLAY_NAMES();

  // --- Names -----------------------------------------------------------------
  /// safe_label of the id with an item fallback.
  static std::string name_of(std::string_view id, std::string_view fallback = UNKNOWN_ITEM_NAME);
  /// A player-facing name for a raw key, or the fallback.
  static std::string safe_label(std::string_view raw_key, std::string_view fallback = UNKNOWN_LABEL);
  /// The name of a person's id ("zu", "vuz", a member id) as the catalogues
  /// give it, the character catalogue first (safe_label with a person's
  /// fallback): what a text that speaks of a person fills in.
  static std::string person_name(std::string_view id);
  /// The best name for an id that may come with a name of its own: a Chinese
  /// candidate as it is, else a known candidate key, else the id's name.
  static std::string display_name(std::string_view id, std::string_view candidate = "",
                                  std::string_view fallback = UNKNOWN_ITEM_NAME);
  /// "名称×3单位" for each entry of an id -> amount map, joined by `separator`.
  static std::string format_amounts(const Value& amounts, std::string_view unit = "",
                                    std::string_view separator = "、");

  // --- Money -----------------------------------------------------------------
  /// "1两黄金2两银子345文"; compact keeps only the largest unit ("1金", "2银", "999文").
  static std::string format_money_wen(int64_t amount_wen, bool compact = false, bool with_sign = false);
  /// "1金2银345文"; from ten thousand 两 of gold up, "1.2万金".
  static std::string format_money_wen_short(int64_t amount_wen, bool with_sign = false);
  /// format_money_wen with the sign: "+300文", "-300文", "0文".
  static std::string format_money_delta_wen(int64_t delta_wen, bool compact = false);
  /// The ingot or coin picture for the amount's size (its sign does not count).
  static std::string currency_icon_for_wen(int64_t amount_wen);
  /// "黄金", "银子" or "铜钱".
  static std::string currency_unit_name_for_wen(int64_t amount_wen);

  // --- Checks ------------------------------------------------------------------
  /// True when the text holds, anywhere, a catalog id, a Latin alias or a
  /// common key (plain substring search).
  static bool contains_internal_id(std::string_view text);
  /// True when a code point lies in U+3400..U+4DBF, U+4E00..U+9FFF or U+F900..U+FAFF.
  static bool contains_chinese(std::string_view text);

  // --- Catalogs from the set-up ------------------------------------------------
  /// True while nothing is indexed yet, so a set-up's catalogs are wanted.
  static bool wants_catalogs();
  /// Indexes the catalogs a set-up has loaded, instead of reading the files
  /// again: `item_catalog` and `named_catalogs` (file name -> parsed catalog,
  /// for the NAMED_CATALOG_FILES). Does nothing once anything is indexed.
  static void index_loaded_catalogs(const Value& item_catalog, const Value& named_catalogs);

  /// Tests only: forgets the caches and the warned keys; the next lookup reads
  /// the catalogs from `data_dir` (a folder path; empty means DATA_DIR).
  static void reset_for_testing(const std::string& data_dir = "");
};

}  // namespace tv
