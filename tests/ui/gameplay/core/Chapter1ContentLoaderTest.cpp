// The chapter's content road: profile overlays, live-ops packs, catalog joins,
// and a packaged game that still starts when a file is broken.

#include "ui/gameplay/core/Chapter1ContentLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/liveops/ReleaseContentPolicy.h"

namespace tv {
namespace {

/// Collects error lines while alive.
struct ErrorLines {
  // Only text logged at Error level lands here; other levels are dropped while the object lives,
  // since the lambda does not pass them to the old sink.
  std::vector<std::string> lines;
  log::Sink old;
  ErrorLines() {
    // The lambda captures this, so the object has to stay where it was built and be alive whenever
    // something logs. The sink it displaces is kept in old for the destructor.
    old = log::set_sink([this](log::Level level, const std::string& text) {
      if (level == log::Level::Error) lines.push_back(text);
    });
  }
  // Puts the earlier sink back. Without this the logger would keep calling a lambda whose this
  // points at a dead object.
  ~ErrorLines() { log::set_sink(old); }
  // Counts lines that begin with the prefix. rfind with start position 0 can match only at index
  // 0, so text found further along a line does not count.
  size_t count_starting(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

/// Points res:// at a folder for one test.
struct ResRoot {
  // The root is global to the process and the earlier one is not remembered. Keep one ResRoot per
  // test and build it before any loader call; an inner one ending would not bring back the outer
  // folder.
  explicit ResRoot(const std::string& dir) { files::set_res_root(dir); }
  ~ResRoot() { files::set_res_root(""); }
};

const std::string OVERLAY_FIXTURE = std::string(TOLVASH_TEST_DATA_DIR) + "/overlay";

TEST(Chapter1ContentLoaderTest, OverlayDirectives) {
  // The base holds one value of each shape the directives treat differently: a number, a list, and
  // a dictionary with its own dictionary and list inside. Each expected value starts as a copy of
  // it, so the comparison also catches changes to keys the overlay did not name.
  const Value base =
      Value{{"a", 0},
            {"list", Value::array({1})},
            {"table", Value{{"x", 1}, {"inner", Value{{"k", 1}}}, {"rows", Value::array({"r1"})}}}};
  struct Case {
    const char* name;
    Value overlay;
    Value expected;
  };
  const std::vector<Case> cases = {
      {"plain key wins over replace", Value{{"replace", Value{{"a", 1}}}, {"a", 2}}, [&] {
         // Directives run first and plain keys last, so a goes from 0 to 1 and then to 2.
         // Whole-value equality also proves that the word replace is not stored as a key.
         Value e = base;
         e["a"] = 2;
         return e;
       }()},
      {"replace does not recurse", Value{{"replace", Value{{"table", Value{{"y", 2}}}}}}, [&] {
         // The old table is dropped, not mixed in: x, inner and rows are gone and only y is left.
         Value e = base;
         e["table"] = Value{{"y", 2}};
         return e;
       }()},
      {"merge keeps the other keys; nested plain keys are set whole",
       Value{{"merge", Value{{"table", Value{{"inner", Value{{"j", 2}}}, {"z", 3}}}}}}, [&] {
         // Only the level named by merge is joined. inner is a plain key there, so its k is lost
         // and j stands alone, while x and rows survive.
         Value e = base;
         e["table"]["inner"] = Value{{"j", 2}};
         e["table"]["z"] = 3;
         return e;
       }()},
      {"a nested merge recurses again",
       Value{{"merge", Value{{"table", Value{{"merge", Value{{"inner", Value{{"j", 2}}}}}}}}}}, [&] {
         // With a second merge inside table, inner is joined too and ends as k 1 and j 2. Compare
         // the case above, where k was lost.
         Value e = base;
         e["table"]["inner"]["j"] = 2;
         return e;
       }()},
      {"nested append is a directive at its level",
       Value{{"merge", Value{{"table", Value{{"append", Value{{"rows", Value::array({"r2"})}}}}}}}}, [&] {
         Value e = base;
         e["table"]["rows"] = Value::array({"r1", "r2"});
         return e;
       }()},
      {"merge onto a non-dictionary sets the value", Value{{"merge", Value{{"a", Value{{"b", 1}}}}}}, [&] {
         // The base value of a is the number 0, which has no keys to join, so the overlay's
         // dictionary simply takes its place.
         Value e = base;
         e["a"] = Value{{"b", 1}};
         return e;
       }()},
      {"append extends a list", Value{{"append", Value{{"list", Value::array({2, 3})}}}}, [&] {
         Value e = base;
         e["list"] = Value::array({1, 2, 3});
         return e;
       }()},
      {"append creates a missing list", Value{{"append", Value{{"fresh", Value::array({"x"})}}}}, [&] {
         Value e = base;
         e["fresh"] = Value::array({"x"});
         return e;
       }()},
      {"append runs after replace", Value{{"replace", Value{{"list", Value::array({9})}}},
                                          {"append", Value{{"list", Value::array({10})}}}},
       [&] {
         // replace first turns the list into 9, then append adds 10. In the other order the result
         // would be 9 alone, because replace would throw the appended entry away.
         Value e = base;
         e["list"] = Value::array({9, 10});
         return e;
       }()},
      {"empty overlay changes nothing", Value::object(), base},
  };
  for (const auto& c : cases) {
    // base is const and every row starts from it again, so rows do not depend on each other and
    // can be added or moved freely.
    EXPECT_EQ(Chapter1ContentLoader::merge_profile_data(base, c.overlay), c.expected) << c.name;
  }
}

TEST(Chapter1ContentLoaderTest, ProfileFoldersOnDisk) {
  ResRoot root(OVERLAY_FIXTURE);
  struct Case {
    const char* profile;
    std::string title;
    size_t items;
    size_t errors;
  };
  for (const auto& c : std::vector<Case>{{"standard", "旧账", 1, 0},        // never reads an overlay
                                         {"android_demo", "演示版", 2, 0},  // plain key beats replace
                                         {"qa_rich", "旧账", 1, 0},         // no overlay: silent
                                         {"lite", "旧账", 1, 1}}) {  // broken overlay: one line, base kept
    // Built inside the loop so that each profile counts its own error lines from zero.
    ErrorLines errors;
    const Value v = Chapter1ContentLoader(c.profile, Value::object()).load_profile_json("sample.json");
    EXPECT_EQ(get_string(v, "title"), c.title) << c.profile;
    EXPECT_EQ(array_ref(v, "items").size(), c.items) << c.profile;
    EXPECT_TRUE(get_bool(v, "kept")) << c.profile;
    // Must be fatal: the next check reads lines[0], which does not exist if nothing was logged.
    ASSERT_EQ(errors.lines.size(), c.errors) << c.profile;
    if (c.errors == 1) {
      EXPECT_EQ(errors.lines[0],
                "GameDataCenter: invalid JSON res://ui/gameplay/data/profiles/lite/sample.json");
    }
  }

  const Value demo = Chapter1ContentLoader("android_demo", Value::object()).load_profile_json("sample.json");
  // Compared as whole values, so a key left over from the base under limits would fail here. In
  // the cinematic profile below, limits comes from the same base file but holds nested tags and
  // deep as well.
  EXPECT_EQ(demo["limits"], (Value{{"max", 9}}));
  EXPECT_EQ(demo["new_list"], Value::array({"一"}));
  EXPECT_EQ(demo["extra"], (Value{{"x", 1}}));

  const Value cinematic =
      Chapter1ContentLoader("cinematic", Value::object()).load_profile_json("sample.json");
  EXPECT_EQ(cinematic["limits"],
            (Value{{"max", 3},
                   {"tags", Value::array({"雨"})},
                   {"deep", Value{{"a", 1}, {"b", 5}, {"notes", Value::array({"夜雨"})}}}}));
}

TEST(Chapter1ContentLoaderTest, EachBrokenFileGivesOneErrorLineAndAnEmptyDictionary) {
  ResRoot root(OVERLAY_FIXTURE);
  struct Case {
    std::string path;
    std::string line;
  };
  const std::string data = "res://ui/gameplay/data/";
  for (const auto& c : std::vector<Case>{
           {data + "absent.json", "GameDataCenter: missing " + data + "absent.json"},
           {data + "not_a_dict.json", "GameDataCenter: invalid JSON " + data + "not_a_dict.json"},
           {data + "profiles/lite/sample.json",
            "GameDataCenter: invalid JSON " + data + "profiles/lite/sample.json"}}) {
    ErrorLines errors;
    // A failed load gives an empty dictionary rather than null or an exception, so callers can go
    // on reading keys with their defaults.
    EXPECT_EQ(Chapter1ContentLoader::load_json(c.path), Value::object()) << c.path;
    // Comparing the whole vector fixes both the text and the count: a second line for the same
    // file would fail.
    EXPECT_EQ(errors.lines, std::vector<std::string>{c.line});
  }
  ErrorLines errors;
  // The same absent path that cost an error line in load_json is silent here. The collector is
  // therefore still empty for the overlay step below, which shares it.
  EXPECT_EQ(Chapter1ContentLoader::load_json_if_exists(data + "absent.json"), Value::object());
  EXPECT_TRUE(errors.lines.empty());

  // A missing base with an overlay: the overlay acts on an empty dictionary.
  const Value only =
      Chapter1ContentLoader("android_demo", Value::object()).load_profile_json("overlay_only.json");
  EXPECT_EQ(only, (Value{{"items", Value::array({Value{{"id", "clean_water"}}})}, {"name", "只有覆盖"}}));
  // The one line names the base file, so the missing base is still reported even though the
  // overlay supplied usable content.
  EXPECT_EQ(errors.lines, std::vector<std::string>{"GameDataCenter: missing " + data + "overlay_only.json"});
}

// Gives all four features the same state, so a test can switch the whole set with one word. The
// channel, wave and versions stay fixed, which leaves the state as the only difference between two
// loads.
Value release_config(const std::string& state) {
  Value features = Value::object();
  Value versions = Value::object();
  for (const char* id :
       {"week4_tea_requests", "week2_industry_orders", "week3_wasteland_story", "month1_raid_trials"}) {
    features[id] = state;
    versions[id] = 1;
  }
  return Value{
      {"channel", "tap"}, {"release_wave", 4}, {"features", features}, {"content_version", versions}};
}

TEST(Chapter1ContentLoaderTest, OnlyFeaturesThatAreOnJoinTheirPacks) {
  ResRoot root(TOLVASH_TEST_RES_DIR);
  // The counts come from a load with everything off rather than from literals, so adding packaged
  // content does not break the test.
  const Chapter1Content base = Chapter1ContentLoader("standard", release_config("off")).load_all();
  const size_t recipes = array_ref(base.workshop_config, "recipes").size();
  const size_t templates = array_ref(base.trade_config, "order_templates").size();
  const size_t nodes = array_ref(base.explore_config, "nodes").size();
  // shadow has to look just like off to the player's content: no entries joined, and the packs
  // left empty.
  for (const char* state : {"off", "shadow"}) {
    const Chapter1Content c = Chapter1ContentLoader("standard", release_config(state)).load_all();
    EXPECT_EQ(array_ref(c.workshop_config, "recipes").size(), recipes) << state;
    EXPECT_EQ(array_ref(c.trade_config, "order_templates").size(), templates) << state;
    EXPECT_EQ(array_ref(c.explore_config, "nodes").size(), nodes) << state;
    EXPECT_TRUE(c.tea_pack.empty()) << state;
    EXPECT_TRUE(c.raid_trials_pack.empty()) << state;
    // All four features are off here, yet only the industry one shows up in the two paused lists,
    // once as a recipe prefix and once as a feature id.
    EXPECT_EQ(c.paused_recipe_prefixes, Value::array({"week2_industry_"})) << state;
    EXPECT_EQ(c.paused_release_features, Value::array({"week2_industry_orders"})) << state;
  }
  const Chapter1Content on = Chapter1ContentLoader("standard", release_config("on")).load_all();
  // Reads the pack straight from its file, past the loader, so the sums below check the join
  // against an independent source.
  const Value industry =
      ReleaseContentPolicy::read_pack_file(ReleaseContentPolicy::pack_path("week2_industry_orders"));
  EXPECT_EQ(array_ref(on.workshop_config, "recipes").size(), recipes + array_ref(industry, "recipes").size());
  EXPECT_EQ(array_ref(on.trade_config, "order_templates").size(),
            templates + array_ref(industry, "order_templates").size());
  // Only growth is checked for the nodes, while recipes and order templates must match the pack's
  // size exactly.
  EXPECT_GT(array_ref(on.explore_config, "nodes").size(), nodes);
  // The last joined recipe must be the pack's last one, which shows that pack entries go after the
  // base's own and are not put in front.
  EXPECT_EQ(array_ref(on.workshop_config, "recipes").back(), array_ref(industry, "recipes").back());
  EXPECT_FALSE(on.tea_pack.empty());
  EXPECT_FALSE(array_ref(on.raid_trials_pack, "trial_templates").empty());
  EXPECT_EQ(on.paused_recipe_prefixes, Value::array());
  EXPECT_EQ(on.paused_release_features, Value::array());
}

TEST(Chapter1ContentLoaderTest, AppendedEntriesKeepTheBaseOrder) {
  // The bare 3 between the two entries is not a dictionary and must be dropped. Each case that
  // uses this pack therefore gains two nodes, n2 and n3, not three.
  const Value pack = Value{{"nodes", Value::array({Value{{"id", "n2"}}, 3, Value{{"id", "n3"}}})}};
  struct Case {
    const char* name;
    Value base;
    Value content;
    Value expected;
  };
  const std::vector<Case> cases = {
      {"entries after the base's own", Value{{"nodes", Value::array({Value{{"id", "n1"}}})}, {"k", 1}}, pack,
       Value{{"nodes", Value::array({Value{{"id", "n1"}}, Value{{"id", "n2"}}, Value{{"id", "n3"}}})},
             {"k", 1}}},
      {"a key that is not a list is replaced where it stands", Value{{"nodes", "x"}, {"k", 1}}, pack,
       Value{{"nodes", Value::array({Value{{"id", "n2"}}, Value{{"id", "n3"}}})}, {"k", 1}}},
      {"a missing key comes last", Value{{"k", 1}}, pack,
       Value{{"k", 1}, {"nodes", Value::array({Value{{"id", "n2"}}, Value{{"id", "n3"}}})}}},
      {"empty content leaves the base", Value{{"nodes", "x"}}, Value::object(), Value{{"nodes", "x"}}},
      {"content without a list leaves the base", Value{{"k", 1}}, Value{{"nodes", 5}}, Value{{"k", 1}}},
      {"a base that is not a dictionary", Value::array({1}), Value::object(), Value::object()},
  };
  for (const Case& c : cases) {
    // The last argument names the list to join. Other keys, such as k, must come through
    // unchanged, and content whose nodes is the number 5 must not create the key at all.
    EXPECT_EQ(Chapter1ContentLoader::append_content_entries(c.base, c.content, "nodes"), c.expected)
        << c.name;
  }
}

TEST(Chapter1ContentLoaderTest, CharacterCatalogRebuildsSquadAndRoster) {
  // vuz carries squad and roster blocks that override its general fields for one table each. doz
  // has none, so its values come from the general fields and from the file's own entry.
  const Value catalog = Value{
      {"characters", Value{{"vuz", Value{{"name", "青漪"},
                                         {"profession", "采药"},
                                         {"candidate_enabled", true},
                                         {"squad", Value{{"name", "阿青"}}},
                                         {"roster", Value{{"daily_wage", 30}}}}},
                           {"doz", Value{{"name", "老窦"}, {"role_type", "core"}, {"releasable", false}}}}},
      {"initial_owned_member_ids", Value::array({"vuz"})}};
  const Value squad =
      Value{{"members", Value::array({Value{{"id", "doz"}, {"power", 7}, {"availability", "owned"}},
                                      Value{{"id", "ghost"}, {"name", "不在册"}}})},
            {"balance", Value{{"prestige_offset", 30}}}};
  const Value s = Chapter1ContentLoader::apply_character_catalog_to_squad(squad, catalog);
  const Value& members = s["members"];
  // The catalog decides both who is listed and in what order: vuz comes first though the squad
  // file never mentions it, and doz follows. The check is fatal because both entries are indexed
  // next.
  ASSERT_EQ(members.size(), 2u);  // "ghost" is not in the catalog: gone
  // The squad block's name beats the catalog's general name. With candidate_enabled true and no
  // entry in the file, vuz becomes recruitable; zu at the end of this test lacks the flag and
  // becomes reserve.
  EXPECT_EQ(
      members[0],
      (Value{{"name", "阿青"}, {"profession", "采药"}, {"id", "vuz"}, {"availability", "recruitable"}}));
  // Fields the file already had, power and availability, are kept, and the name is added from the
  // catalog. role_type and releasable do not enter the squad entry.
  EXPECT_EQ(members[1], (Value{{"id", "doz"}, {"power", 7}, {"availability", "owned"}, {"name", "老窦"}}));
  EXPECT_EQ(s["balance"], squad["balance"]);

  const Value r = Chapter1ContentLoader::apply_character_catalog_to_roster(
      Value{{"members", Value::array({Value{{"id", "vuz"}, {"daily_wage", 10}, {"role_type", "guest"}}})},
            {"initial_owned_member_ids", Value::array({"doz"})}},
      catalog);
  ASSERT_EQ(r["members"].size(), 2u);
  const Value& vuz = r["members"][0];
  EXPECT_EQ(get_int(vuz, "daily_wage"), 30);  // the roster block wins over the file
  EXPECT_EQ(get_string(vuz, "name"), "青漪");
  // The catalog gives vuz no role_type, so the file's guest stays.
  EXPECT_EQ(get_string(vuz, "role_type"), "guest");
  EXPECT_TRUE(get_bool(vuz, "candidate_enabled"));
  EXPECT_TRUE(get_bool(vuz, "releasable"));  // follows candidate_enabled
  // doz has no entry in the roster file and is built from the catalog alone.
  const Value& doz = r["members"][1];
  EXPECT_EQ(get_string(doz, "role_type"), "core");
  // The default passed is true, so a key left out would read as true and fail. This proves that
  // false is really written into the entry.
  EXPECT_FALSE(get_bool(doz, "candidate_enabled", true));
  EXPECT_FALSE(get_bool(doz, "releasable", true));
  // The catalog's list of owned ids replaces the file's list, which held doz; the two are not
  // joined.
  EXPECT_EQ(r["initial_owned_member_ids"], Value::array({"vuz"}));

  // An array catalog keeps its order; entries without an id are skipped.
  const Value listed = Value{{"characters", Value::array({Value{{"name", "无名"}}, Value{{"id", "zu"}}})}};
  EXPECT_EQ(Chapter1ContentLoader::apply_character_catalog_to_squad(squad, listed)["members"],
            Value::array({Value{{"id", "zu"}, {"availability", "reserve"}}}));
}

TEST(Chapter1ContentLoaderTest, ItemCatalogPrestigeAndBuyableJoins) {
  const Value merged = Chapter1ContentLoader::merge_item_catalog(
      Value{{"items", Value::array({Value{{"id", "millet"}, {"name", "小米"}}, Value{{"name", "无号"}}})},
            {"legacy_aliases", Value{{"old_grain", "millet"}, {"bucket", "water_bucket"}}}},
      Value{{"items", Value::array({Value{{"id", "millet"}, {"name", "新小米"}}, 5})},
            {"legacy_aliases", Value{{"bucket", "clean_water"}}}});
  // Two base items plus one new millet make three, since the bare 5 is skipped. Removing doubles
  // is left to food_item_table, where the id is the key.
  EXPECT_EQ(merged["items"].size(), 3u);  // appended, never de-duplicated; non-dictionaries skipped
  // Aliases, unlike items, are joined by key: bucket takes the later clean_water, and old_grain
  // stays because the second catalog does not name it.
  EXPECT_EQ(merged["legacy_aliases"], (Value{{"old_grain", "millet"}, {"bucket", "clean_water"}}));
  const Value table = Chapter1ContentLoader::food_item_table(merged);
  EXPECT_EQ(get_string(table["millet"], "name"), "新小米");  // a later entry replaces an earlier one
  EXPECT_EQ(get_string(table[""], "name"), "无号");

  struct Offset {
    Value balance;
    int64_t expected;
  };
  // The order of lookup is the reputation block, then the top level, then 30. With 12 on top and
  // 40 inside reputation the answer is 40; a reputation block without the key falls back to 12.
  for (const auto& c : std::vector<Offset>{
           {Value::object(), 30},
           {Value{{"prestige_offset", 12}}, 12},
           {Value{{"prestige_offset", 12}, {"reputation", Value{{"prestige_offset", 40}}}}, 40},
           {Value{{"prestige_offset", 12}, {"reputation", Value{{"stage", 1}}}}, 12}}) {
    EXPECT_EQ(Chapter1ContentLoader::prestige_offset(c.balance), c.expected) << c.balance;
  }
  const Value market = Chapter1ContentLoader::market_balance_config(
      Value{{"market", Value{{"initial_silver_wen", 4500}}},
            {"chapter1_longform", Value{{"spot_market", Value{{"grain", 1}}}}}});
  // spot_market is lifted out of chapter1_longform and set beside the market's own keys, so
  // readers find both at one level.
  EXPECT_EQ(market, (Value{{"initial_silver_wen", 4500}, {"spot_market", Value{{"grain", 1}}}}));

  const Value sources = Value{{"market_policy", Value{{"basic_items", Value::array({"salt", "millet"})},
                                                      {"advanced_items", "oops"},
                                                      {"story_items", Value::array({"tea_brick"})}}},
                              {"sources", Value::array({Value{{"type", "market"}, {"item_id", "salt"}},
                                                        Value{{"type", "wild"}, {"item_id", "herb"}}})}};
  // The policy lists come first, then the items of sources whose type is market. advanced_items is
  // not a list and adds nothing, and herb is wild. salt appears twice because doubles are kept, so
  // a caller must not take the length as a number of distinct items.
  EXPECT_EQ(Chapter1ContentLoader::buyable_item_ids(sources),
            Value::array({"salt", "millet", "tea_brick", "salt"}));
}

// A copy of the packaged files for tests that break one of them.
class PackagedCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Tests within one process share the path and rely on TearDown between them.
    dir_ = std::filesystem::temp_directory_path() / ("h15_res_" + std::to_string(::getpid()));
    // Clears what a stopped run with the same id may have left. The copy below has no overwrite
    // option, so it would fail on a file that already exists.
    std::filesystem::remove_all(dir_);
    std::filesystem::copy(TOLVASH_TEST_RES_DIR, dir_, std::filesystem::copy_options::recursive);
    files::set_res_root(dir_.string());
  }
  void TearDown() override {
    // The root is moved away before the folder is deleted, so it never points at a half-removed
    // tree.
    files::set_res_root("");
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& rel, const std::string& text) {
    ASSERT_TRUE(files::write_text(files::join_path(dir_.string(), rel), text));
  }
  std::filesystem::path dir_;
};

TEST_F(PackagedCopy, AGarbageDataFileStillStartsTheGameWithItsOneErrorLine) {
  write("ui/gameplay/data/crop_chapter1.json", "{\"crops\": [ this is not json");
  ErrorLines errors;
  auto hub = GameDataCenter::new_chapter1(Value{{"build_profile", "standard"}});
  ASSERT_NE(hub, nullptr);
  // Read the two counts together: exactly one invalid file in the whole start, and that one is the
  // crop file. One broken file must not make others report errors.
  EXPECT_EQ(errors.count_starting("GameDataCenter: invalid JSON "), 1u);
  EXPECT_EQ(errors.count_starting("GameDataCenter: invalid JSON res://ui/gameplay/data/crop_chapter1.json"),
            1u);
  EXPECT_EQ(get_int(hub->state(), "day"), 1);
  EXPECT_EQ(get_string(hub->state(), "build_profile"), "standard");
  EXPECT_GE(array_ref(dict_ref(hub->state(), "random_state"), "remaining_rolls").size(), 32u);
}

// Found by attack: a FIFO in place of a packaged data file made new_game wait
// forever. It is no file: one error line, and the game starts.
TEST_F(PackagedCopy, AFifoInPlaceOfADataFileNeverBlocksTheStart) {
  const std::filesystem::path crop = dir_ / "ui/gameplay/data/crop_chapter1.json";
  // mkfifo fails if the path exists, so the copied file has to go first.
  std::filesystem::remove(crop);
  // Opening a FIFO for reading normally waits until a writer comes, and here none does. If the
  // loader opened it that way, this test would hang rather than report a failure.
  ASSERT_EQ(::mkfifo(crop.c_str(), 0600), 0);
  ErrorLines errors;
  auto hub = GameDataCenter::new_chapter1(Value{{"build_profile", "standard"}});
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(errors.count_starting("GameDataCenter: cannot read res://ui/gameplay/data/crop_chapter1.json"),
            1u);
  EXPECT_EQ(get_int(hub->state(), "day"), 1);
}

// Found by attack: `market.initial_silver_wen` and `ticket_slider_max_amount`
// at 2^53 in the balance made the first snapshot never return. Huge content
// values are clamped at load with one error line; seeds stay as written.
TEST_F(PackagedCopy, HugeContentValuesAreClampedWithOneErrorLine) {
  const std::string path = "ui/gameplay/data/balance_chapter1.json";
  // Starts from the packaged balance and changes only a few numbers, so the game created below
  // still has a complete file to work with.
  Value balance = Chapter1ContentLoader::load_json("res://" + path);
  balance["market"]["initial_silver_wen"] = 9007199254740992LL;
  balance["market"]["ticket_slider_max_amount"] = 9007199254740992LL;
  // Far outside the range of a 64-bit integer as well, so it has to be limited while still a
  // floating-point number; converting it first would be undefined.
  balance["market"]["negative"] = -1e300;
  // This is 2^53 + 1, which a double cannot hold. If loading passed it through floating point it
  // would come back ending in 992, and the exact check below would fail.
  balance["weather_seed"] = 9007199254740993LL;
  write(path, canonical_json(balance));
  // Created after the first load and the write, so it sees only the second load. Three values are
  // clamped there, yet one line is expected: the report is per file, not per value.
  ErrorLines errors;
  const Value loaded = Chapter1ContentLoader::load_json("res://" + path);
  EXPECT_EQ(errors.lines,
            std::vector<std::string>{"GameDataCenter: numbers out of range clamped in res://" + path});
  const int64_t limit = Chapter1ContentLoader::CONTENT_NUMBER_LIMIT;
  EXPECT_EQ(get_int(loaded["market"], "initial_silver_wen"), limit);
  EXPECT_EQ(get_int(loaded["market"], "ticket_slider_max_amount"), limit);
  EXPECT_EQ(get_int(loaded["market"], "negative"), -limit);
  EXPECT_EQ(loaded["weather_seed"].get<int64_t>(), 9007199254740993LL);

  auto hub = GameDataCenter::new_chapter1(Value{{"build_profile", "standard"}});
  // The clock starts once the game exists, so only the first snapshot is timed.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(hub->snapshot()->empty());
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

TEST_F(PackagedCopy, TheDemoProfileOverlaysAPackagedFile) {
  // The packaged demo profile carries real overlays; the standard profile never sees them.
  const Value standard =
      Chapter1ContentLoader("standard", Value::object()).load_profile_json("pawn_chapter1.json");
  const Value demo =
      Chapter1ContentLoader("android_demo", Value::object()).load_profile_json("pawn_chapter1.json");
  // Without this check, a standard load that failed and came back empty would still pass the
  // inequality below.
  EXPECT_FALSE(standard.empty());
  EXPECT_NE(standard, demo);
  const Value overlay = Chapter1ContentLoader::load_json(
      Chapter1ContentLoader("android_demo", Value::object()).profile_path("pawn_chapter1.json"));
  // The standard result is the bare base file, so merging the overlay onto it by hand must give
  // the demo result. This ties load_profile_json to merge_profile_data with no further step
  // between them.
  EXPECT_EQ(Chapter1ContentLoader::merge_profile_data(standard, overlay), demo);
}

TEST(Chapter1ContentLoaderTest, PackagedDataParses) {
  ResRoot root(TOLVASH_TEST_RES_DIR);
  ErrorLines errors;
  for (const char* profile : {"standard", "android_demo", "lite", "cinematic", "qa_rich"}) {
    // The result is dropped on purpose, since only the error lines matter here. Features are on so
    // that the packs are read too, and one collector spans all five profiles.
    Chapter1ContentLoader(profile, release_config("on")).load_all();
  }
  EXPECT_EQ(errors.count_starting("GameDataCenter: invalid JSON "), 0u);
  EXPECT_EQ(errors.count_starting("GameDataCenter: cannot read "), 0u);
}

}  // namespace
}  // namespace tv
