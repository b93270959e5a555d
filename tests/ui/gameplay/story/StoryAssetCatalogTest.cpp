/*
 * Checks that the catalog turns asset records into picture paths under the packaged root, and that
 * it reports what a story refers to but the package lacks. The tests share one set of records,
 * good and bad ones mixed. Lookups by id and the filling of node records need no files. The last
 * test does: it builds a temporary resource root with a single picture in it and points the global
 * root there for as long as it runs.
 */
#include "ui/gameplay/story/StoryAssetCatalog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Files.h"

namespace {

using tv::StoryAssetCatalog;
using tv::Value;

const std::string FALLBACK = StoryAssetCatalog::FALLBACK_IMAGE;

// Two records have a usable path, one has none, and four point outside the packaged root. The last
// two entries, a text and a record without an id, can't be looked up at all and turn up in no
// report below.
Value asset_data() {
  return Value{{"assets", Value::array({
                              Value{{"id", "well"},
                                    {"path", "res://assets/images/story/well.png"},
                                    {"overlay_hint", "补上今天的水"},
                                    {"title_hint", "村井"},
                                    {"chapter", "chapter1"},
                                    {"tags", Value::array({"water"})}},
                              Value{{"id", "bare"}, {"path", "assets/images/story/bare.png"}},
                              Value{{"id", "no_path"}, {"title_hint", "无图"}},
                              Value{{"id", "escape"}, {"path", "res://../../etc/passwd"}},
                              Value{{"id", "absolute"}, {"path", "/etc/passwd"}},
                              Value{{"id", "user_file"}, {"path", "user://saves/x.png"}},
                              Value{{"id", "web"}, {"path", "https://example.com/x.png"}},
                              "not a record",
                              Value{{"path", "res://assets/no_id.png"}},
                          })}};
}

TEST(StoryAssetCatalog, PathsStayUnderThePackagedRoot) {
  const StoryAssetCatalog catalog(asset_data());
  struct Row {
    const char* id;
    std::string expected;
  } rows[] = {
      {"well", "res://assets/images/story/well.png"},
      {"bare", "res://assets/images/story/bare.png"},
      {"no_path", FALLBACK},
      {"", FALLBACK},
      {"unknown", FALLBACK},
      {"escape", FALLBACK},
      {"absolute", FALLBACK},
      {"user_file", FALLBACK},
      {"web", FALLBACK},
  };
  for (const auto& row : rows) EXPECT_EQ(catalog.path_for(row.id), row.expected) << row.id;
  // Being known and having a picture are separate questions: `no_path` is a catalog entry although
  // its path falls back.
  EXPECT_TRUE(catalog.has_asset("no_path"));
  EXPECT_FALSE(catalog.has_asset(""));
  EXPECT_FALSE(catalog.has_asset("unknown"));
}

TEST(StoryAssetCatalog, ResolveNodeFillsDisplayFields) {
  const StoryAssetCatalog catalog(asset_data());
  struct Row {
    const char* name;
    Value node;
    std::string image;
    std::string overlay;
    bool has_scene_asset;
  } rows[] = {
      {"plain node", Value{{"id", "a"}}, FALLBACK, "", false},
      {"unknown asset", Value{{"id", "a"}, {"scene_asset_id", "nope"}}, FALLBACK, "", false},
      {"known asset", Value{{"id", "a"}, {"scene_asset_id", "well"}}, "res://assets/images/story/well.png",
       "补上今天的水", true},
      {"own image and overlay kept",
       Value{{"id", "a"},
             {"scene_asset_id", "well"},
             {"image", "res://assets/own.png"},
             {"overlay_text", "自有"}},
       "res://assets/own.png", "自有", true},
      {"unsafe own image replaced",
       Value{{"id", "a"}, {"scene_asset_id", "well"}, {"image", "../../secret.png"}},
       "res://assets/images/story/well.png", "补上今天的水", true},
      {"asset without path", Value{{"id", "a"}, {"scene_asset_id", "no_path"}}, FALLBACK, "", true},
  };
  for (const auto& row : rows) {
    const Value out = catalog.resolve_node(row.node);
    EXPECT_EQ(out.value("image", ""), row.image) << row.name;
    EXPECT_EQ(out.value("overlay_text", ""), row.overlay) << row.name;
    // `scene_asset` depends on the id being known, not on a usable path, so the `no_path` row has
    // the record together with the fallback picture.
    EXPECT_EQ(out.contains("scene_asset"), row.has_scene_asset) << row.name;
  }
  const Value with_asset = catalog.resolve_node(Value{{"id", "a"}, {"scene_asset_id", "well"}});
  EXPECT_EQ(with_asset["scene_asset"]["title_hint"], "村井");
  EXPECT_EQ(with_asset["scene_asset"]["tags"], Value::array({"water"}));
  // An empty node stays empty; no fallback picture is put into it, so callers can still test it
  // for emptiness.
  EXPECT_TRUE(catalog.resolve_node(Value::object()).empty());
}

TEST(StoryAssetCatalog, ReportsMissingIdsAndFiles) {
  // The process id in the name keeps test processes that run side by side out of each other's
  // directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("tolvash_story_assets_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "assets/images/story");
  tv::files::write_text((dir / "assets/images/story/well.png").string(), "png");
  tv::files::set_res_root(dir.string());

  const StoryAssetCatalog catalog(asset_data());
  // `nope` appears twice and is reported once, in order of first appearance. The number 5 and the
  // empty id are passed over.
  const Value nodes = Value::array({Value{{"scene_asset_id", "nope"}}, Value{{"scene_asset_id", "well"}},
                                    Value{{"scene_asset_id", "nope"}}, 5, Value{{"scene_asset_id", "gone"}},
                                    Value{{"scene_asset_id", ""}}});
  EXPECT_EQ(catalog.missing_asset_ids_for_nodes(nodes), Value::array({"nope", "gone"}));
  // The existing file is not listed; the unsafe paths can never be packaged files.
  EXPECT_EQ(catalog.missing_resource_paths(),
            Value::array({"assets/images/story/bare.png", "res://../../etc/passwd", "/etc/passwd",
                          "user://saves/x.png", "https://example.com/x.png"}));

  // The root is shared by the whole process, so it is reset before the directory it names is
  // removed.
  tv::files::set_res_root("");
  std::filesystem::remove_all(dir);
}

}  // namespace
