/*
 * Checks how internal ids and wen amounts turn into the Chinese text a player reads, and that no
 * id slips through. The names under test sit in static state, so a test first calls
 * reset_for_testing, with a folder for the small catalogs written here or without one for the
 * packaged files. The fixture gives each test its own temporary folder and a log sink that gathers
 * warnings, which lets a test count how often a lookup complained. Later tests walk the packaged
 * catalogs themselves, and the last one takes the files away after set-up to prove the names stay
 * in memory.
 */
#include "ui/gameplay/core/PlayerFacingNames.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

using N = PlayerFacingNames;

// The parse result is dereferenced unchecked, so the text has to be valid JSON.
Value J(const char* text) { return *parse_json(text); }

// An underscore counts as a letter here because ids are joined with it. Digits do not count, so an
// amount such as "×2" passes. Bytes of Chinese characters in UTF-8 are 0x80 or above and never
// match these ranges.
bool has_ascii_letter(const std::string& text) {
  for (unsigned char ch : text) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_') return true;
  }
  return false;
}

// --- Money -------------------------------------------------------------------

TEST(PlayerFacingNamesMoneyTest, MoneyTextsInEveryForm) {
  // One silver is 1000 wen and one gold is 10000, so 12345 splits into 1 gold, 2 silver and 345
  // wen. The compact form keeps the largest unit and drops the rest without rounding: 2500 reads
  // as 2 silver. The short form keeps the smaller units, until 10000 gold, where it switches to
  // one decimal of 万: 12345 gold reads "1.2万金".
  struct Row {
    int64_t wen;
    const char* full;
    const char* compact;
    const char* signed_full;
    const char* short_form;
  };
  const Row rows[] = {
      {0, "0文", "0文", "0文", "0文"},
      {5, "5文", "5文", "+5文", "5文"},
      {999, "999文", "999文", "+999文", "999文"},
      {1000, "1两银子", "1银", "+1两银子", "1银"},
      {1001, "1两银子1文", "1银", "+1两银子1文", "1银1文"},
      {2500, "2两银子500文", "2银", "+2两银子500文", "2银500文"},
      {10000, "1两黄金", "1金", "+1两黄金", "1金"},
      {12345, "1两黄金2两银子345文", "1金", "+1两黄金2两银子345文", "1金2银345文"},
      {-5, "-5文", "-5文", "-5文", "-5文"},
      {-1500, "-1两银子500文", "-1银", "-1两银子500文", "-1银500文"},
      {-10000, "-1两黄金", "-1金", "-1两黄金", "-1金"},
      {100000000, "10000两黄金", "10000金", "+10000两黄金", "1.0万金"},
      {123450000, "12345两黄金", "12345金", "+12345两黄金", "1.2万金"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(N::format_money_wen(row.wen), row.full) << row.wen;
    EXPECT_EQ(N::format_money_wen(row.wen, true), row.compact) << row.wen;
    // The third argument asks for a plus sign. Zero gets none, and a negative amount already
    // carries its minus, so those rows hold the same text as the full form.
    EXPECT_EQ(N::format_money_wen(row.wen, false, true), row.signed_full) << row.wen;
    EXPECT_EQ(N::format_money_delta_wen(row.wen), row.signed_full) << row.wen;
    EXPECT_EQ(N::format_money_wen_short(row.wen), row.short_form) << row.wen;
  }
  EXPECT_EQ(N::format_money_delta_wen(300), "+300文");
  EXPECT_EQ(N::format_money_delta_wen(-300, true), "-300文");
  EXPECT_EQ(N::format_money_wen_short(12345, true), "+1金2银345文");
  // The most negative amount still has a size and a sign.
  EXPECT_EQ(N::format_money_wen(INT64_MIN, true), "-922337203685477金");
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test. Dividing by 10000 gives 922337203685477 gold and leaves 5808 wen, and that tail is not
  // checked. Negating this amount as an int64_t would overflow, which is why it has its own case.
  EXPECT_EQ(N::format_money_wen(INT64_MIN).rfind("-922337203685477两黄金", 0), 0u);
}

// The limits of 1000 and 10000 apply to the absolute amount: -15000 is gold just as 15000 would
// be. The pairs 999 and 1000, 9999 and 10000 stand on either side of each limit.
TEST(PlayerFacingNamesMoneyTest, IconAndUnitFollowTheSizeNotTheSign) {
  struct Row {
    int64_t wen;
    const char* icon;
    const char* unit;
  };
  const Row rows[] = {
      {0, N::CURRENCY_ICON_COPPER, "铜钱"},     {999, N::CURRENCY_ICON_COPPER, "铜钱"},
      {1000, N::CURRENCY_ICON_SILVER, "银子"},  {9999, N::CURRENCY_ICON_SILVER, "银子"},
      {10000, N::CURRENCY_ICON_GOLD, "黄金"},   {-15000, N::CURRENCY_ICON_GOLD, "黄金"},
      {-1000, N::CURRENCY_ICON_SILVER, "银子"}, {INT64_MIN, N::CURRENCY_ICON_GOLD, "黄金"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(N::currency_icon_for_wen(row.wen), row.icon) << row.wen;
    EXPECT_EQ(N::currency_unit_name_for_wen(row.wen), row.unit) << row.wen;
  }
}

// --- Names from a small set of catalogs --------------------------------------------

class PlayerFacingNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into its argument, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/tolvash-names-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    // The sink goes in before any catalog is read, so warnings from loading are caught as well as
    // those from lookups. It captures this, and therefore must not outlive the fixture.
    old_sink_ = log::set_sink([this](log::Level level, const std::string& text) {
      if (level == log::Level::Warning) warnings_.push_back(text);
    });
  }
  // The old sink returns first, because the installed one points into this fixture. The reset then
  // drops the names read from the temporary folder, so the next test does not inherit them.
  void TearDown() override {
    log::set_sink(old_sink_);
    N::reset_for_testing();
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& text) {
    files::write_text(files::join_path(dir_, name), text);
  }
  void write_catalogs() {
    // The records carry the awkward cases: "wood" also has a common name, "sweet_potato" appears
    // twice, "cloth_roll" has spaces around it, one entry is no record, and one alias leads to an
    // id that does not exist.
    write("item_catalog_chapter1.json", R"({
      "items": [
        {"id": "wood_bundle", "name": "柴草木料"},
        {"id": "wood", "name": "杂木"},
        {"id": "sweet_potato", "name": "红薯"},
        {"id": "sweet_potato", "name": "红心薯"},
        {"id": " cloth_roll ", "name": " 布卷 "},
        "not a record"
      ],
      "legacy_aliases": {"firewood": "wood_bundle", "旧柴": "wood_bundle", "lost_alias": "nowhere"}
    })");
    // The squad record inside a character has an id of its own, with a Latin name and a Chinese
    // title. "sweet_potato" is repeated here under another name, which must lose to the item
    // catalog.
    write("character_catalog_chapter1.json", R"({
      "characters": [
        {"id": "wang_laohan", "name": "王老汉",
         "squad": {"id": "lao_dao", "name": "Lao Dao", "title": "老刀"}},
        {"id": "latin_only", "name": "Latin", "title": "Also latin"},
        {"id": "sweet_potato", "name": "薯仙"}
      ]
    })");
    write("roster_chapter1.json",
          R"({"members": [{"id": "wang_laohan", "name": "王二"}, {"id": "cook_liu", "label": "刘厨子"}]})");
    // In these two files the object key is the id, and the records hold no id field.
    write("pawn_chapter1.json", R"({"assets": {"well_share": {"name": "井股"}, "kiln": {"title": "Kiln"}}})");
    write("squad_chapter1.json", R"({"equipment": {"rusty_knife": {"display_name": "锈刀"}}})");
    // The reset comes after the last write. Catalogs are read on the first lookup and then kept,
    // so a file written later would go unnoticed.
    N::reset_for_testing(dir_);
  }
  // Matches by substring, so a general phrase counts the warnings for different ids together,
  // while a phrase ending in an id counts that one.
  int warnings_with(const std::string& text) const {
    int n = 0;
    for (const auto& w : warnings_) n += w.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  std::string dir_;
  std::vector<std::string> warnings_;
  log::Sink old_sink_;
};

TEST_F(PlayerFacingNamesTest, LookupsFollowTheirPrecedence) {
  write_catalogs();
  struct Row {
    const char* name;
    const char* key;
    const char* expected;
  };
  const Row rows[] = {
      {"common name beats the catalog", "wood", "木料"},
      {"item catalog", "wood_bundle", "柴草木料"},
      {"later item record replaces", "sweet_potato", "红心薯"},
      {"ids and names are trimmed", "  cloth_roll ", "布卷"},
      {"alias to its item", "firewood", "柴草木料"},
      {"named catalog", "wang_laohan", "王老汉"},
      {"a Latin name falls through to the title", "lao_dao", "老刀"},
      {"label field", "cook_liu", "刘厨子"},
      {"keyed container", "well_share", "井股"},
      {"keyed container, other field", "rusty_knife", "锈刀"},
      {"short-term hand", "short_guard_3", "短工"},
      {"hired hand", "staff_17", "雇工"},
      {"Chinese passes through", "王老汉", "王老汉"},
      {"only Latin names: blocked", "latin_only", "未命名条目"},
      {"keyed record with a Latin name: blocked", "kiln", "未命名条目"},
      {"alias to nothing: blocked", "lost_alias", "未命名条目"},
      {"unknown id: blocked", "mystery_id", "未命名条目"},
      {"empty key", "   ", "未命名条目"},
  };
  // "wang_laohan" also stands in the roster under another name, so its row shows the character
  // catalog winning over the roster as well.
  for (const auto& row : rows) EXPECT_EQ(N::safe_label(row.key), row.expected) << row.name;
  EXPECT_EQ(N::name_of(""), "未命名物品");
  EXPECT_EQ(N::name_of("mystery_id"), "未命名物品");
  EXPECT_EQ(N::name_of("mystery_id", "无名"), "无名");
}

// Both lookups share one memory of reported keys, and the key is trimmed before it is remembered.
// Three calls with "ghost_key", one of them padded with spaces, therefore give a single warning.
TEST_F(PlayerFacingNamesTest, EachUnknownKeyIsWarnedAboutOnce) {
  write_catalogs();
  N::safe_label("ghost_key");
  N::name_of("ghost_key");
  N::safe_label(" ghost_key ");
  N::safe_label("other_ghost");
  EXPECT_EQ(warnings_with("玩家可见名称缺少中文映射，已拦截内部 ID：ghost_key"), 1);
  EXPECT_EQ(warnings_with("玩家可见名称缺少中文映射，已拦截内部 ID：other_ghost"), 1);
  // Catalogs that are not there are named once each, on the first lookup.
  EXPECT_EQ(warnings_with("玩家可见名称表不存在：" + files::join_path(dir_, "tech_tree_chapter1.json")), 1);
}

// A Chinese candidate wins even over a catalog name and is trimmed. A candidate without Chinese
// can still be looked up as an id: "firewood" is an alias that leads to "wood_bundle". If neither
// argument gives a name, the fallback word is shown and not the id.
TEST_F(PlayerFacingNamesTest, DisplayNamePrefersAChineseCandidate) {
  write_catalogs();
  EXPECT_EQ(N::display_name("wood_bundle", " 干柴 "), "干柴");
  EXPECT_EQ(N::display_name("mystery_id", "firewood"), "柴草木料");
  EXPECT_EQ(N::display_name("wood_bundle", "Bundle of Wood"), "柴草木料");
  EXPECT_EQ(N::display_name("wood_bundle"), "柴草木料");
  EXPECT_EQ(N::display_name("mystery_id", "mystery_id"), "未命名物品");
  EXPECT_EQ(N::display_name("checkpoint_7", "", "未命名命运节点"), "未命名命运节点");
}

TEST_F(PlayerFacingNamesTest, AmountsUseNamesAndWholeCounts) {
  write_catalogs();
  // Entries keep the order in which they were written; sorted keys would put stone before wood.
  EXPECT_EQ(N::format_amounts(J(R"({"wood": 3, "stone": 2})")), "木料×3、石料×2");
  EXPECT_EQ(N::format_amounts(J(R"({"wood_bundle": 2.0, "mystery_id": 1})"), "份", "，"),
            "柴草木料×2份，未命名物品×1份");
  // A count that is not a number reads as 0, and its entry stays in the list. Input that is no
  // object gives an empty text.
  EXPECT_EQ(N::format_amounts(J(R"({"firewood": "x"})")), "柴草木料×0");
  EXPECT_EQ(N::format_amounts(J("[1, 2]")), "");
}

TEST_F(PlayerFacingNamesTest, InternalIdsAreFoundAnywhereInAText) {
  write_catalogs();
  struct Row {
    const char* text;
    bool found;
  };
  const Row rows[] = {
      {"仓里还有wood_bundle三捆", true},  // catalog id
      {"换来firewood", true},             // Latin alias
      {"旧柴两捆", false},                // Chinese alias is a name, not an id
      {"well_share到期", true},           // keyed record id
      {"今日energy见底", true},           // common key
      {"柴草木料三捆，体力见底", false},
      {"", false},
  };
  for (const auto& row : rows) EXPECT_EQ(N::contains_internal_id(row.text), row.found) << row.text;
}

// The item catalog is needed for the whole index: when it does not parse, even the sound roster
// beside it is left out. Common names, the hired-hand prefixes and Chinese keys need no catalog
// and still work.
TEST_F(PlayerFacingNamesTest, AnUnreadableItemCatalogIndexesNothing) {
  write("item_catalog_chapter1.json", R"({"items": [)");
  write("roster_chapter1.json", R"({"members": [{"id": "cook_liu", "name": "刘厨子"}]})");
  N::reset_for_testing(dir_);
  EXPECT_EQ(N::safe_label("cook_liu"), "未命名条目");
  EXPECT_EQ(N::safe_label("wood"), "木料");
  EXPECT_EQ(N::safe_label("short_x"), "短工");
  EXPECT_EQ(N::safe_label("刘厨子"), "刘厨子");
  EXPECT_FALSE(N::contains_internal_id("cook_liu"));
  EXPECT_EQ(warnings_with("玩家可见名称表解析失败：" + files::join_path(dir_, "item_catalog_chapter1.json")),
            1);
  // A failed load is not retried, even once the file is good.
  write("item_catalog_chapter1.json", R"({"items": [{"id": "cook_liu", "name": "刘厨子"}]})");
  EXPECT_EQ(N::safe_label("cook_liu"), "未命名条目");
}

// --- The packaged catalogs ----------------------------------------------------------

// What the player reads from the shipped catalogs: every item's name and every
// amount list is Chinese, and none of it shows an internal id.
TEST_F(PlayerFacingNamesTest, PackagedNamesNeverShowAnId) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  N::reset_for_testing();
  Value all = object();
  std::vector<std::string> leaks;
  for (const char* file : {"item_catalog_chapter1.json", "food_chain_items_chapter1.json"}) {
    const auto text = files::read_text(std::string(N::DATA_DIR) + file);
    ASSERT_TRUE(text) << file;
    const Value catalog = *parse_json(*text);
    for (const auto& item : array_ref(catalog, "items")) {
      const std::string id = get_string(item, "id");
      all[id] = 2;
      // Two routes are tried, the bare id and the id with the catalog's own name as candidate,
      // since a Latin name in the record could leak through the second alone.
      for (const std::string& shown : {N::name_of(id), N::display_name(id, get_string(item, "name"))}) {
        if (!contains_cjk(shown) || has_ascii_letter(shown) || N::contains_internal_id(shown)) {
          leaks.push_back(id + " -> " + shown);
        }
      }
    }
    if (std::string(file) != N::CATALOG_FILE) continue;  // only the item catalog's aliases are mapped
    for (const auto& [alias, target] : dict_ref(catalog, "legacy_aliases").items()) {
      if (N::name_of(alias) == N::UNKNOWN_ITEM_NAME) leaks.push_back(alias + " (alias) unnamed");
    }
  }
  // Guards against a pass on nothing: with empty catalogs the loops would find no leaks.
  ASSERT_GT(all.size(), 10u);
  const std::string amounts = N::format_amounts(all, "份");
  if (has_ascii_letter(amounts) || N::contains_internal_id(amounts)) leaks.push_back(amounts);
  for (int64_t wen : {0LL, 7LL, 999LL, 1000LL, 10000LL, -12345LL, 987654321LL}) {
    for (const std::string& money :
         {N::format_money_wen(wen), N::format_money_wen(wen, true), N::format_money_wen_short(wen, true),
          N::currency_unit_name_for_wen(wen)}) {
      if (has_ascii_letter(money)) leaks.push_back(money);
    }
  }
  EXPECT_TRUE(leaks.empty()) << join(leaks, "\n");
}

// Every person is named by the packaged character catalogue, once: the
// household's ids, the roster's people, the state keys that reached the name
// filter, and the one common name that holds a person's (the wife's relation).
TEST_F(PlayerFacingNamesTest, PackagedPeopleAndStateKeysHaveTheirNames) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  N::reset_for_testing();
  struct Row {
    const char* key;
    const char* name;
  };
  const Row rows[] = {
      {"zu", "阿祖"},
      {"vuz", "青漪"},
      {"doz", "丫丫"},
      {"duz", "沈家"},
      {"lao_dou", "老窦"},
      {"shi_tou", "石头"},
      {"qingyi_relation", "青漪关系"},
      {"gut_risk", "肠胃风险"},
      {"household_satiety", "饱腹"},
      {"household_health", "家人健康"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(N::safe_label(row.key), row.name) << row.key;
    EXPECT_EQ(N::person_name(row.key), row.name) << row.key;
  }
  EXPECT_EQ(N::person_name("王老汉"), "王老汉") << "the village's people are their own names";
  EXPECT_EQ(N::person_name("nobody_here"), N::UNKNOWN_PERSON_NAME);
  EXPECT_TRUE(N::contains_internal_id("提升qingyi_relation"));
  // The phrase is common to the blocked-id warnings, so a count of one also proves that none of
  // the rows above was blocked.
  EXPECT_EQ(warnings_with("已拦截内部 ID"), 1) << "only the unknown person is stopped";

  // One name, one person: no two people of the catalogue share a name.
  const auto text = files::read_text(std::string(N::DATA_DIR) + "character_catalog_chapter1.json");
  ASSERT_TRUE(text);
  const Value catalog = *parse_json(*text);
  std::set<std::string> names;
  size_t people = 0;
  for (const char* container : {"household", "characters"}) {
    for (const auto& [id, person] : dict_ref(catalog, container).items()) {
      ++people;
      names.insert(N::person_name(id));
      EXPECT_TRUE(contains_cjk(get_string(person, "profession", "中")))
          << id << ": a profession reads in Chinese";
    }
  }
  // The set merges equal names, so two people sharing one would make it smaller than the count.
  // Two people without a name would both get the fallback and fail here too.
  EXPECT_EQ(names.size(), people);
}

// Found in play: the first snapshot of a process read 14 packaged files again
// for the display names. The names come from the content the set-up loaded:
// with the packaged files gone afterwards, every kind of name still resolves.
TEST(PlayerFacingNamesSetUpTest, NamesComeFromTheContentTheSetUpLoaded) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  N::reset_for_testing();
  // After a reset no content is held, and building a game is what fills it. The flag turning false
  // below shows that the set-up handed its catalogs over, before a single name was asked for.
  ASSERT_TRUE(N::wants_catalogs());
  auto hub = GameDataCenter::new_chapter1(Value{{"build_profile", "standard"}});
  EXPECT_FALSE(N::wants_catalogs());
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("tolvash_no_res_" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  // From here a read of a packaged file finds nothing, so the names below can come from memory
  // alone. The process id in the folder name keeps parallel test runs apart.
  files::set_res_root(empty.string());
  EXPECT_EQ(N::name_of("clean_water"), "干净井水");    // the item catalog
  EXPECT_EQ(N::safe_label("seed_selection"), "选种");  // a named catalog
  EXPECT_EQ(N::safe_label("well_share"), "井份");      // a keyed catalog
  files::set_res_root("");
  std::filesystem::remove_all(empty);
  N::reset_for_testing();
}

}  // namespace
}  // namespace tv
