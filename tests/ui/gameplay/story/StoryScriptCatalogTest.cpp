/*
 * Exercises the story script catalog on one made-up set of scripts and two known images. The
 * helpers at the top return fresh values, so a test builds its own catalog and cannot disturb
 * another. The cases go from choosing the script part for a story node, through durations and the
 * script built from a node's own text, to resolved scripts, the reports of missing media and the
 * chronicle. Expected ids and numbers refer back to script_data(), so a change there has to be
 * carried into the expectations.
 */
#include "ui/gameplay/story/StoryScriptCatalog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tv::StoryAssetCatalog;
using tv::StoryScriptCatalog;
using tv::Value;

const std::string FALLBACK = StoryAssetCatalog::FALLBACK_IMAGE;

// An empty tag or a zero duration leaves the key out altogether, which is how a page comes to be
// untagged or without a time of its own.
Value page(const std::string& tag, int64_t duration = 0) {
  Value p{{"subtitle_text", "页"}, {"paragraphs", Value::array({"一段"})}};
  if (!tag.empty()) p["node_id"] = tag;
  if (duration > 0) p["duration_seconds"] = duration;
  return p;
}

// Only hut and well are known here, so the asset id ghost used by the voiced script has no image
// and must be reported as missing.
std::shared_ptr<const StoryAssetCatalog> assets() {
  return std::make_shared<StoryAssetCatalog>(
      Value{{"assets", Value::array({Value{{"id", "hut"}, {"path", "res://img/hut.png"}},
                                     Value{{"id", "well"}, {"path", "res://img/well.png"}}})}});
}

Value script_data() {
  Value scripts = Value::array();
  // These pages carry no node tag, so nothing says how to share them out: n1, first in node_ids,
  // gets them and n2 gets a page built from the node. The plain string among the pages is there to
  // be dropped, leaving two.
  scripts.push_back(Value{{"script_id", "whole"},
                          {"node_ids", Value::array({"n1", "n2"})},
                          {"volume_title", "第一卷"},
                          {"section_title", "整卷"},
                          {"scene_asset_id", "hut"},
                          {"presentation_mode", "static_story"},
                          {"pages", Value::array({page(""), page(""), "junk"})}});
  // Pages name their node in three ways: node_id for t1 and t2, a node_ids list and page_node_id
  // for t3. By these tags t1 owns three pages and t3 owns two, whatever their place in node_ids.
  scripts.push_back(
      Value{{"script_id", "tagged"},
            {"node_ids", Value::array({"t1", "t2", "t3"})},
            {"section_title", "分页"},
            {"duration_seconds", 90},
            {"pages", Value::array({page("t1"), page("t1"), page("t1"), page("t2"),
                                    Value{{"node_ids", Value::array({"t3"})}, {"duration_seconds", 7}},
                                    Value{{"page_node_id", "t3"}, {"duration_seconds", 4}}})}});
  scripts.push_back(
      Value{{"script_id", "short"},
            {"node_ids", Value::array({"s1"})},
            {"duration_seconds", 5},
            {"pages", Value::array({Value{{"story_node_id", "s1"}, {"scene_asset_id", "well"}}})}});
  // Named by id instead of script_id, and without pages, so it checks that a record can be found
  // by either key.
  scripts.push_back(
      Value{{"id", "by_id_only"}, {"video_path", "res://video/a.ogv"}, {"pages", Value::array()}});
  scripts.push_back(Value{
      {"id", "voiced"},
      {"pages",
       Value::array(
           {Value{{"voice_lines",
                   Value::array(
                       {Value{{"speaker", "青漪"}, {"text", "你醒了"}, {"audio_path", "../../etc/passwd"}},
                        Value{{"speaker", "丫丫"}, {"text", "饿"}, {"audio_path", "res://voice/none.mp3"}}})},
                  {"scene_asset_id", "ghost"}}})}});
  scripts.push_back(Value{{"section_title", "无编号"}});
  return Value{{"scripts", scripts}};
}

TEST(StoryScriptCatalog, ScriptForNodePicksAuthoredPartOrFallback) {
  const StoryScriptCatalog catalog(script_data(), assets());
  struct Row {
    const char* name;
    Value node;
    std::string content_source;
    // Filled when the node's script exists but gives it no pages. It reads as empty when the key
    // is absent, because the check supplies an empty default.
    std::string source_script_id;
    size_t pages;
    // The title of t1 wins over its script's section title; t3, which has no title, takes the
    // script's. With neither a title nor a known script, the catalog's general title stands in.
    std::string section_title;
  } rows[] = {
      {"no script", Value{{"id", "x"}, {"title", "无本"}}, "authored_node", "", 1, "无本"},
      {"unknown script", Value{{"id", "x"}, {"script_ref", "missing"}}, "authored_node", "", 1, "烬原纪事"},
      {"script does not list the node", Value{{"id", "x"}, {"script_ref", "whole"}}, "authored_node", "whole",
       1, "整卷"},
      {"first owner, untagged", Value{{"id", "n1"}, {"script_ref", "whole"}}, "authored_script", "", 2,
       "整卷"},
      {"second entry, untagged", Value{{"id", "n2"}, {"script_ref", "whole"}}, "authored_node", "whole", 1,
       "整卷"},
      {"tagged pages", Value{{"id", "t1"}, {"title", "第一节"}, {"script_ref", "tagged"}}, "authored_script",
       "", 3, "第一节"},
      {"tagged by list and page_node_id", Value{{"id", "t3"}, {"script_ref", "tagged"}}, "authored_script",
       "", 2, "分页"},
  };
  for (const auto& row : rows) {
    const Value s = catalog.script_for_node(row.node);
    EXPECT_EQ(s.value("content_source", ""), row.content_source) << row.name;
    EXPECT_EQ(s.value("source_script_id", ""), row.source_script_id) << row.name;
    EXPECT_EQ(s["pages"].size(), row.pages) << row.name;
    EXPECT_EQ(s.value("section_title", ""), row.section_title) << row.name;
  }
  // A node the script does not list gets its page from itself, yet still takes the volume title,
  // id, presentation mode and scene image of the script it refers to.
  const Value foreign = catalog.script_for_node(Value{{"id", "x"}, {"script_ref", "whole"}});
  EXPECT_EQ(foreign["volume_title"], "第一卷");
  EXPECT_EQ(foreign["script_id"], "whole");
  EXPECT_EQ(foreign["presentation_mode"], "static_story");
  EXPECT_EQ(foreign["scene_image"], "res://img/hut.png");
  // An empty node has neither an id nor a reference, so nothing can be built. A reference alone is
  // enough to get a script back.
  EXPECT_TRUE(catalog.script_for_node(Value::object()).empty());
  EXPECT_EQ(catalog.script_for_node(Value{{"script_ref", "whole"}})["script_id"], "whole");
}

TEST(StoryScriptCatalog, DurationsOfTaggedPagesAndFallbacks) {
  const StoryScriptCatalog catalog(script_data(), assets());
  // The pages of t1 have no duration of their own, and the node must not claim the script's full
  // 90 seconds for itself.
  EXPECT_EQ(catalog.script_for_node(Value{{"id", "t1"}, {"script_ref", "tagged"}})["duration_seconds"], 30);
  // The script's 5 seconds are raised to 12.
  EXPECT_EQ(catalog.script_for_node(Value{{"id", "s1"}, {"script_ref", "short"}})["duration_seconds"], 12);
  // Pages with their own durations are added up, 7 + 4 = 11, and that sum stays below the 12
  // expected for the short script above.
  EXPECT_EQ(catalog.script_for_node(Value{{"id", "t3"}, {"script_ref", "tagged"}})["duration_seconds"], 11);

  // The character takes three bytes in UTF-8, so the text is 400 characters but 1200 bytes long.
  std::string long_text;
  for (int i = 0; i < 400; ++i) long_text += "荒";
  EXPECT_EQ(catalog.script_for_node(Value{{"id", "l"}, {"text", long_text}})["duration_seconds"], 45);
  EXPECT_EQ(catalog.script_for_node(Value{{"id", "s"}, {"text", std::string(20, 'a')}})["duration_seconds"],
            10);

  // The text is split at line ends, each line trimmed and the blank one dropped, which leaves two
  // paragraphs. The first of them is also the first voice line, and the script id is the node id
  // behind a "node:" prefix.
  const Value fb = catalog.script_for_node(Value{{"id", "w"}, {"text", "  第一行\n\n  第二行  \n"}});
  EXPECT_EQ(fb["script_id"], "node:w");
  EXPECT_EQ(fb["pages"][0]["paragraphs"], Value::array({"第一行", "第二行"}));
  EXPECT_EQ(fb["pages"][0]["voice_lines"][0]["text"], "第一行");
  EXPECT_EQ(fb["scene_image"], FALLBACK);
  EXPECT_EQ(fb["presentation_mode"], "static_story");
  // Blank text gives no paragraphs, rather than one empty paragraph.
  EXPECT_EQ(StoryScriptCatalog::split_paragraphs("   "), Value::array());
}

TEST(StoryScriptCatalog, ResolvedScriptsFillImagesAndRefuseUnsafeMedia) {
  const StoryScriptCatalog catalog(script_data(), assets());
  EXPECT_TRUE(catalog.script_for("nope").empty());
  EXPECT_EQ(catalog.script_for("by_id_only")["presentation_mode"], "video");
  // No presentation mode, no video and no loadable audio: it plays as video.
  const Value voiced = catalog.script_for("voiced");
  EXPECT_EQ(voiced["presentation_mode"], "video");
  EXPECT_FALSE(voiced["audio_available"].get<bool>());
  // The path climbs out of the resources, so it is emptied in the resolved script; the line itself
  // stays.
  EXPECT_EQ(voiced["pages"][0]["voice_lines"][0]["audio_path"], "");
  EXPECT_EQ(voiced["pages"][0]["scene_image"], FALLBACK);

  const Value whole = catalog.script_for("whole");
  EXPECT_EQ(whole["pages"].size(), 2u);  // the non-record page is dropped
  // This page names no asset and inherits the script's hut; the page of the short script names
  // well and keeps it.
  EXPECT_EQ(whole["pages"][0]["scene_image"], "res://img/hut.png");
  EXPECT_EQ(catalog.script_for("short")["pages"][0]["scene_image"], "res://img/well.png");

  // Paths are reported as the data wrote them, even the one that was emptied in the resolved
  // script, so that the faulty record can be found.
  EXPECT_EQ(catalog.missing_audio_paths(), Value::array({"../../etc/passwd", "res://voice/none.mp3"}));
  EXPECT_EQ(catalog.missing_scene_asset_ids(), Value::array({"ghost"}));
  // Two nodes refer to lost, but it is reported once.
  EXPECT_EQ(
      catalog.missing_script_refs_for_nodes(Value::array(
          {Value{{"script_ref", "whole"}}, Value{{"script_ref", "lost"}}, Value{{"script_ref", "lost"}}})),
      Value::array({"lost"}));
}

// A resolved script keeps the record's members in their written order, its
// rebuilt pages in their own place; a later record with the same id wins, and
// the caller's data is left as it was.
TEST(StoryScriptCatalog, ResolvedScriptKeepsTheRecordsOrder) {
  Value data{{"scripts",
              Value::array({Value{{"id", "k"}, {"title", "旧"}}, Value{{"id", "k"},
                                                                       {"title", "新"},
                                                                       {"pages", Value::array({page("")})},
                                                                       {"video_path", "../x.ogv"},
                                                                       {"tail", 1}}})}};
  const Value before = data;
  const StoryScriptCatalog catalog(data, assets());
  EXPECT_EQ(data, before);
  const Value script = catalog.script_for("k");
  std::vector<std::string> keys;
  for (const auto& [key, value] : script.items()) keys.push_back(key);
  // The first five keys are the record's own and the last four are added by resolving. The
  // comparison relies on Value iterating its members in insertion order.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "pages", "video_path", "tail", "script_id",
                                            "scene_image", "audio_available", "presentation_mode"}));
  EXPECT_EQ(script["title"], "新");
  // A refused path becomes an empty string and keeps its place, so the key order above is not
  // changed by it.
  EXPECT_EQ(script["video_path"], "");
  ASSERT_EQ(script["pages"].size(), 1u);
  EXPECT_EQ(script["pages"][0]["subtitle_text"], "页");
  EXPECT_EQ(script["pages"][0]["scene_image"], FALLBACK);
}

TEST(StoryScriptCatalog, ChronicleListsEachScriptOnce) {
  const StoryScriptCatalog catalog(script_data(), assets());
  const Value nodes_by_id{{"n1", Value{{"id", "n1"}, {"title", "残宅醒来"}, {"script_ref", "whole"}}},
                          {"n2", Value{{"id", "n2"}, {"script_ref", "whole"}}}};
  // The script whole is both an entry and in the read list, and must appear once. The entry for
  // gone names a script the catalog does not have, so it is left out: one entry, one skipped and
  // one read script make three.
  const Value state{
      {"story_chronicle_entries", Value::array({Value{{"script_id", "whole"},
                                                      {"node_id", "n1"},
                                                      {"status_text", "已读"},
                                                      {"scene_image", "/abs/evil.png"}},
                                                Value{{"script_id", "gone"}, {"node_id", "nowhere"}}})},
      {"read_story_script_ids", Value::array({"whole", "short"})},
      {"skipped_story_script_ids", Value::array({"tagged"})}};
  const Value chronicle = catalog.build_chronicle(state, nodes_by_id);
  ASSERT_EQ(chronicle.size(), 3u);
  EXPECT_EQ(chronicle[0]["script_id"], "whole");
  EXPECT_EQ(chronicle[0]["title"], "整卷");
  EXPECT_EQ(chronicle[0]["scene_image"], "res://img/hut.png");  // the unsafe saved path is not used
  EXPECT_EQ(chronicle[0]["node_titles"], Value::array({"残宅醒来", "未命名剧情"}));
  // Scripts without a saved entry follow the entries, the skipped ones before the read ones.
  EXPECT_EQ(chronicle[1]["script_id"], "tagged");
  EXPECT_EQ(chronicle[1]["status_text"], "已跳过");
  EXPECT_EQ(chronicle[2]["script_id"], "short");
  EXPECT_EQ(chronicle[2]["status_text"], "已读");
  // No saved entry links this script to a node, so the id is empty.
  EXPECT_EQ(chronicle[2]["node_id"], "");
}

}  // namespace
