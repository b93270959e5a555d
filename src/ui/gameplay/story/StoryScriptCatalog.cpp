/*
 * Turns authored script records into playable scripts once, in the constructor, then answers
 * lookups from that fixed table. Two tables share the same ids: the raw one keeps paths and asset
 * ids as written, for the missing-content lists, and the resolved one holds the vetted copies that
 * readers get. A node's script is looked up by its reference, narrowed to the pages tagged for it,
 * or replaced by a page built from the node's own text. The chronicle goes through the same node
 * lookup for saved entries, then adds read or skipped scripts that no entry covered.
 */
#include "ui/gameplay/story/StoryScriptCatalog.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {

namespace {

constexpr const char* NARRATOR = "旁白";
// Only a default for saved entries: an entry that carries its own status_text keeps it, so
// changing this label does not relabel those.
constexpr const char* STATUS_READ = "已读";
constexpr const char* STATUS_SKIPPED = "已跳过";

// Keeps first-seen order and drops empty strings, so callers may push ids without testing them.
// Each push searches the whole list.
void push_unique(Value& list, const std::string& s) {
  if (!s.empty() && !kit::list_has_text(list, s)) list.push_back(s);
}

// All arguments are evaluated before the first is tested, so calls placed later in the list run
// even when an earlier text wins. Gives "" when every text is empty.
std::string first_non_empty(std::initializer_list<std::string> texts) {
  for (const auto& t : texts) {
    if (!t.empty()) return t;
  }
  return "";
}

// A page may name its node under one of three keys or in a node_ids list; one match is enough. The
// caller must pass a non-empty id, since an absent key reads as "" and would match an empty one.
bool page_tagged_for(const Value& page, const std::string& node_id) {
  for (const char* key : {"node_id", "story_node_id", "page_node_id"}) {
    if (get_string(page, key) == node_id) return true;
  }
  return kit::list_has_text(array_ref(page, "node_ids"), node_id);
}

// Audio or video paths that would leave the packaged files are never handed on.
std::string safe_media_path(const std::string& path) {
  if (path.empty()) return "";
  return StoryAssetCatalog::safe_packaged_path(path);
}

}  // namespace

// A null asset catalogue is replaced by an empty one, so the other methods can use _assets without
// testing it.
StoryScriptCatalog::StoryScriptCatalog(Value script_data, std::shared_ptr<const StoryAssetCatalog> assets)
    : _assets(assets ? std::move(assets) : std::make_shared<StoryAssetCatalog>(Value::object())) {
  Value* scripts = find(script_data, "scripts");
  if (scripts != nullptr && scripts->is_array()) {
    // Room up front: a growing table copies the scripts already in it.
    reserve_members(_raw, scripts->size());
    for (Value& record : *scripts) {
      if (!record.is_object()) continue;
      // "script_id" wins over "id"; a record with neither is dropped, as nothing could look it up.
      std::string id = get_string(record, "script_id");
      if (id.empty()) id = get_string(record, "id");
      if (id.empty()) continue;
      // Written back so that a record which only had "id" also carries script_id, which the
      // chronicle reads to tell which scripts it has listed.
      record["script_id"] = id;
      // With a repeated id, the later record replaces the earlier one.
      _raw[id] = std::move(record);
    }
  }
  // Runs after the loading loop, so a replaced duplicate is not resolved at all.
  reserve_members(_resolved, _raw.size());
  for (const auto& [id, record] : _raw.items()) _resolved[id] = resolve(record);
}

// --- Resolving ------------------------------------------------------------------

Value StoryScriptCatalog::resolve(const Value& record) const {
  // The record's members in their order, but not its pages: they are rebuilt
  // below into the same place, so copying them first would be wasted.
  Value script = Value::object();
  if (record.is_object()) {
    // The four extra places are for members the record may lack: scene_image, pages,
    // audio_available and presentation_mode.
    reserve_members(script, record.size() + 4);
    for (const auto& [key, value] : record.items()) script[key] = key == "pages" ? Value() : value;
  } else {
    script = record;
  }
  const std::string scene_image = _assets->path_for(get_string(record, "scene_asset_id"));
  script["scene_image"] = scene_image;
  // Vetted only when present, so a script without a video does not gain an empty video_path
  // member.
  if (has(script, "video_path")) script["video_path"] = safe_media_path(get_string(record, "video_path"));
  bool audio = false;
  Value pages = Value::array();
  for (const Value& page : array_ref(record, "pages")) {
    if (!page.is_object()) continue;
    Value p = page;
    const std::string page_asset = get_string(page, "scene_asset_id");
    // A page without its own asset id shows the script's picture.
    p["scene_image"] = page_asset.empty() ? scene_image : _assets->path_for(page_asset);
    if (has(p, "video_path")) p["video_path"] = safe_media_path(get_string(page, "video_path"));
    if (p.contains("voice_lines") && p["voice_lines"].is_array()) {
      for (Value& line : p["voice_lines"]) {
        if (!line.is_object()) continue;
        const std::string raw = get_string(line, "audio_path");
        const std::string safe = safe_media_path(raw);
        line["audio_path"] = safe;
        // One voice line whose file exists is enough to mark the whole script as having audio; a
        // blanked or absent file does not count.
        if (!safe.empty() && StoryAssetCatalog::packaged_file_exists(safe)) audio = true;
      }
    }
    pages.push_back(std::move(p));
  }
  script["pages"] = std::move(pages);
  script["audio_available"] = audio;
  // Must come after video_path and audio_available are set, because the mode may be derived from
  // both. A video path that was blanked therefore does not count as a video.
  script["presentation_mode"] = presentation_mode_of(script);
  return script;
}

std::string StoryScriptCatalog::presentation_mode_of(const Value& script) const {
  const std::string mode = trim(get_string(script, "presentation_mode"));
  // A recognised mode in the record wins over what the media suggest; any other text is ignored
  // and the mode is derived.
  if (mode == "video" || mode == "voiced_story" || mode == "static_story") return mode;
  if (!get_string(script, "video_path").empty()) return "video";
  if (get_bool(script, "audio_available")) return "voiced_story";
  return "video";
}

// Blank lines vanish and each part is trimmed: "a\n\n b" gives ["a", "b"]. Blank text gives an
// empty list.
Value StoryScriptCatalog::split_paragraphs(const std::string& text) {
  Value out = Value::array();
  const std::string trimmed = trim(text);
  if (trimmed.empty()) return out;
  for (const std::string& part : split(trimmed, "\n")) {
    const std::string p = trim(part);
    if (!p.empty()) out.push_back(p);
  }
  if (out.empty()) out.push_back(trimmed);
  return out;
}

// --- Lookups --------------------------------------------------------------------

bool StoryScriptCatalog::has_script(const std::string& script_id) const {
  return !script_id.empty() && find(_resolved, script_id) != nullptr;
}

Value StoryScriptCatalog::script_for(const std::string& script_id) const {
  // The test has to come first: the table is const here, so indexing cannot add a missing id.
  if (script_id.empty() || !_resolved.contains(script_id)) return Value::object();
  return _resolved[script_id];
}

// The node's own fields come first, then those of `source`, the script that did not fit the node,
// then the defaults.
Value StoryScriptCatalog::fallback_script(const Value& node, const Value& source) const {
  const Value src = source.is_object() ? source : Value::object();
  std::string node_id = get_string(node, "id");
  if (node_id.empty()) node_id = "story_node";
  // The node's script_ref stays the id even when the catalogue has no such script, so read marks
  // and the chronicle keep one id. Without a reference, node "n1" gets "node:n1".
  const std::string script_id = first_non_empty({get_string(node, "script_ref"), "node:" + node_id});
  const std::string section =
      first_non_empty({get_string(node, "title"), get_string(src, "section_title"), DEFAULT_SECTION_TITLE});
  const std::string volume = first_non_empty({get_string(src, "volume_title"), DEFAULT_VOLUME_TITLE});
  const std::string asset_id =
      first_non_empty({get_string(node, "scene_asset_id"), get_string(src, "scene_asset_id")});
  // An asset id, from the node or the source, overrides any direct picture path. Only without one
  // is the node's image vetted and tried, then the source's picture, then the fallback image.
  const std::string image =
      asset_id.empty() ? first_non_empty({StoryAssetCatalog::safe_packaged_path(get_string(node, "image")),
                                          get_string(src, "scene_image"), StoryAssetCatalog::FALLBACK_IMAGE})
                       : _assets->path_for(asset_id);
  // Ends with the section title, which itself ends in a default, so there is some text even for a
  // node that has none.
  const std::string text = first_non_empty(
      {get_string(node, "text"), get_string(node, "body"), get_string(node, "summary_text"), section});
  const Value paragraphs = split_paragraphs(text);
  // The list can still be empty when the chosen text is only whitespace, so the first element is
  // not read unchecked.
  const std::string first_paragraph = paragraphs.empty() ? std::string() : paragraphs[0].get<std::string>();
  const int64_t chars = static_cast<int64_t>(text_length(text));
  // One second per eight characters, rounded up and held between 10 and 45: 100 characters give
  // 107 / 8 = 13, 80 or fewer give 10, and 400 would give 50 but are cut to 45.
  const int64_t duration = std::max<int64_t>(10, std::min<int64_t>(45, (chars + 7) / 8));

  // Only the first paragraph becomes a voice line, with no audio path; this is why the script
  // below reports audio_available as false.
  Value page{{"node_id", node_id},
             {"subtitle_text", section},
             {"scene_asset_id", asset_id},
             {"scene_image", image},
             {"overlay_text", first_non_empty({get_string(node, "overlay_text"), section})},
             {"paragraphs", paragraphs},
             {"voice_lines",
              Value::array({Value{{"speaker", NARRATOR}, {"text", first_paragraph}, {"audio_path", ""}}})},
             {"choices", Value::array()}};
  return Value{
      {"script_id", script_id},
      {"node_id", node_id},
      {"node_ids", Value::array({node_id})},
      {"content_source", "authored_node"},
      {"source_script_id", get_string(src, "script_id")},
      {"volume_title", volume},
      {"section_title", section},
      {"scene_asset_id", asset_id},
      {"scene_image", image},
      {"duration_seconds", duration},
      {"pages", Value::array({page})},
      {"audio_available", false},
      {"presentation_mode", first_non_empty({get_string(src, "presentation_mode"), "static_story"})}};
}

Value StoryScriptCatalog::script_for_node(const Value& node) const {
  if (!node.is_object() || node.empty()) return Value::object();
  const std::string script_id = get_string(node, "script_ref");
  // No reference, or one the catalogue lacks: the node's own text is played, with no script to
  // borrow from.
  if (script_id.empty() || !_resolved.contains(script_id)) return fallback_script(node, Value::object());
  const Value& script = _resolved[script_id];
  const std::string node_id = get_string(node, "id");
  // Without a node id neither the binding nor the page tags can be tested, so the script is given
  // whole.
  if (node_id.empty()) return script;
  const Value& node_ids = array_ref(script, "node_ids");
  // The script must list the node in node_ids. If it does not, its pages are not shown, but its
  // volume title, picture and mode may still fill gaps in the fallback.
  if (!kit::list_has_text(node_ids, node_id)) return fallback_script(node, script);

  Value tagged = Value::array();
  for (const Value& page : array_ref(script, "pages")) {
    if (page.is_object() && page_tagged_for(page, node_id)) tagged.push_back(page);
  }
  if (!tagged.empty()) {
    // The script without its pages (they are replaced below): copying them
    // whole only to drop them costs more than the rest of the record.
    Value narrowed = Value::object();
    // Room for the four members set below that a script may lack: node_id, section_title,
    // duration_seconds and content_source.
    reserve_members(narrowed, script.size() + 4);
    for (const auto& [key, value] : script.items()) narrowed[key] = key == "pages" ? Value() : value;
    narrowed["node_id"] = node_id;
    narrowed["section_title"] =
        first_non_empty({get_string(node, "title"), get_string(script, "section_title")});
    int64_t sum = 0;
    // A negative page duration counts as 0, so it cannot shorten the other pages.
    for (const Value& page : tagged) sum += std::max<int64_t>(0, get_int(page, "duration_seconds"));
    const int64_t count = static_cast<int64_t>(tagged.size());
    // Without page durations, each page counts for 10 seconds, capped by the script's own
    // duration, with a floor of 12. For a script of 60 seconds, two tagged pages give 20 and one
    // gives 12.
    narrowed["duration_seconds"] =
        sum > 0 ? sum
                : std::max<int64_t>(12, std::min<int64_t>(get_int(script, "duration_seconds"), 10 * count));
    // Moves the list away, so the sum and the count must be taken before this.
    narrowed["pages"] = std::move(tagged);
    narrowed["content_source"] = "authored_script";
    return narrowed;
  }
  // With no page tagged, only the first node listed gets the whole script. For node_ids ["a",
  // "b"], "a" plays all pages and "b" gets a page from its own text, so the same pages are not
  // played for both.
  if (!node_ids.empty() && node_ids[0].is_string() && node_ids[0].get<std::string>() == node_id) {
    Value whole = script;
    whole["node_id"] = node_id;
    whole["content_source"] = "authored_script";
    return whole;
  }
  return fallback_script(node, script);
}

// --- Chronicle ------------------------------------------------------------------

Value StoryScriptCatalog::build_chronicle(const Value& state, const Value& nodes_by_id) const {
  Value out = Value::array();
  Value seen = Value::array();
  // Ids that are not text or not in nodes_by_id are skipped, so the titles may be fewer than the
  // node_ids and do not line up with them by position.
  auto node_titles = [&](const Value& script) {
    Value titles = Value::array();
    for (const Value& id : array_ref(script, "node_ids")) {
      if (!id.is_string()) continue;
      const std::string nid = id.get<std::string>();
      const Value* node = find(nodes_by_id, nid);
      if (node == nullptr) continue;
      titles.push_back(PlayerFacingNames::display_name(nid, get_string(*node, "title"), DEFAULT_NODE_TITLE));
    }
    return titles;
  };

  for (const Value& entry : array_ref(state, "story_chronicle_entries")) {
    if (!entry.is_object()) continue;
    const std::string node_id = get_string(entry, "node_id");
    const Value* node = node_id.empty() ? nullptr : find(nodes_by_id, node_id);
    // A known node decides the script, so the entry shows the same pages the reader would play for
    // it. The saved script_id is used only when the node is empty or unknown.
    const Value script =
        node != nullptr ? script_for_node(*node) : script_for(get_string(entry, "script_id"));
    // An entry whose script can no longer be found is left out of the chronicle.
    if (script.empty()) continue;
    const std::string script_id = get_string(script, "script_id");
    // Saved titles, status and picture win over the catalogue's, which only fill the gaps.
    out.push_back(
        Value{{"script_id", script_id},
              {"node_id", node_id},
              {"title", first_non_empty({get_string(entry, "title"), get_string(script, "section_title"),
                                         DEFAULT_SECTION_TITLE})},
              {"volume_title",
               first_non_empty({get_string(entry, "volume_title"), get_string(script, "volume_title")})},
              {"status_text", first_non_empty({get_string(entry, "status_text"), STATUS_READ})},
              {"node_titles", node_titles(script)},
              // A picture path read from a save counts only inside the packaged files.
              {"scene_image",
               first_non_empty({StoryAssetCatalog::safe_packaged_path(get_string(entry, "scene_image")),
                                get_string(script, "scene_image")})},
              {"script", script}});
    // Guards the second pass only: two saved entries for one script both stay. A fallback made for
    // a node with a script_ref carries that id too, so the full script is not listed again below.
    push_unique(seen, script_id);
  }

  const Value& read = array_ref(state, "read_story_script_ids");
  const Value& skipped = array_ref(state, "skipped_story_script_ids");
  // Walks the catalogue, not the saved lists, so these rows follow catalogue order rather than
  // reading order, and saved ids the catalogue lacks add nothing.
  for (const auto& [id, script] : _resolved.items()) {
    // A script in both lists is shown as skipped.
    const bool was_skipped = kit::list_has_text(skipped, id);
    if (!(was_skipped || kit::list_has_text(read, id)) || kit::list_has_text(seen, id)) continue;
    out.push_back(
        Value{{"script_id", id},
              {"node_id", ""},
              {"title", first_non_empty({get_string(script, "section_title"), DEFAULT_SECTION_TITLE})},
              {"volume_title", get_string(script, "volume_title")},
              {"status_text", was_skipped ? STATUS_SKIPPED : STATUS_READ},
              {"node_titles", node_titles(script)},
              {"scene_image", get_string(script, "scene_image")},
              {"script", script}});
  }
  return out;
}

// --- Missing content ------------------------------------------------------------

Value StoryScriptCatalog::missing_script_refs_for_nodes(const Value& nodes) const {
  Value missing = Value::array();
  if (!nodes.is_array()) return missing;
  for (const Value& node : nodes) {
    if (!node.is_object()) continue;
    const std::string ref = get_string(node, "script_ref");
    // Nodes without a reference are not reported, as they play their own text. A reference shared
    // by several nodes is listed once.
    if (!ref.empty() && !_raw.contains(ref)) push_unique(missing, ref);
  }
  return missing;
}

Value StoryScriptCatalog::missing_audio_paths() const {
  Value missing = Value::array();
  // Reads the raw records on purpose: in the resolved ones a rejected path is already blank and
  // would go unreported.
  for (const auto& [id, script] : _raw.items()) {
    for (const Value& page : array_ref(script, "pages")) {
      for (const Value& line : array_ref(page, "voice_lines")) {
        const std::string path = get_string(line, "audio_path");
        if (!path.empty() && !StoryAssetCatalog::packaged_file_exists(path)) push_unique(missing, path);
      }
    }
  }
  return missing;
}

Value StoryScriptCatalog::missing_scene_asset_ids() const {
  Value missing = Value::array();
  // Checks the script's own asset id and then those of its pages; an id used in several places is
  // listed once, where it first appears.
  for (const auto& [id, script] : _raw.items()) {
    const std::string asset = get_string(script, "scene_asset_id");
    if (!asset.empty() && !_assets->has_asset(asset)) push_unique(missing, asset);
    for (const Value& page : array_ref(script, "pages")) {
      const std::string page_asset = get_string(page, "scene_asset_id");
      if (!page_asset.empty() && !_assets->has_asset(page_asset)) push_unique(missing, page_asset);
    }
  }
  return missing;
}

}  // namespace tv
