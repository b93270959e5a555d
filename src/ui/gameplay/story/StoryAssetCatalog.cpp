/*
 * Loads scene asset records into an id-keyed table and turns a story node into a display copy with
 * a picture, an overlay text and asset details. Paths from the data pass through
 * safe_packaged_path before they are handed out as images or looked up on disk, so that one
 * function carries the path rule for the class. The constructor fills the table, and the other
 * methods just read it. Two queries report ids without a record and records without a packaged
 * file.
 */
#include "ui/gameplay/story/StoryAssetCatalog.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/ModuleKit.h"

namespace tv {

namespace {

constexpr const char* RES_PREFIX = "res://";

}  // namespace

StoryAssetCatalog::StoryAssetCatalog(const Value& data) {
  // Room up front: a growing table copies the records already in it.
  reserve_members(_assets, array_ref(data, "assets").size());
  for (const Value& record : array_ref(data, "assets")) {
    if (!record.is_object()) continue;
    const std::string id = get_string(record, "id");
    if (id.empty()) continue;
    const std::string path = get_string(record, "path");
    if (!path.empty() && safe_packaged_path(path).empty()) {
      log::warning("StoryAssetCatalog: refused asset path outside the packaged files: " + id);
    }
    // A record with a refused path is still stored: has_asset stays true and its hints remain
    // usable, while path_for gives the fallback picture. A repeated id keeps the later record.
    _assets[id] = record;
  }
}

std::string StoryAssetCatalog::safe_packaged_path(const std::string& path) {
  std::string rel = trim(path);
  if (starts_with(rel, RES_PREFIX)) rel = rel.substr(std::char_traits<char>::length(RES_PREFIX));
  if (rel.find(':') != std::string::npos) return "";
  if (!files::is_safe_relative(rel)) return "";
  return std::string(RES_PREFIX) + rel;
}

bool StoryAssetCatalog::packaged_file_exists(const std::string& path) {
  const std::string safe = safe_packaged_path(path);
  return !safe.empty() && files::exists(files::globalize(safe));
}

bool StoryAssetCatalog::has_asset(const std::string& asset_id) const {
  return !asset_id.empty() && _assets.contains(asset_id);
}

std::string StoryAssetCatalog::path_for(const std::string& asset_id) const {
  if (!has_asset(asset_id)) return FALLBACK_IMAGE;
  const std::string safe = safe_packaged_path(get_string(_assets[asset_id], "path"));
  return safe.empty() ? FALLBACK_IMAGE : safe;
}

Value StoryAssetCatalog::resolve_node(const Value& node) const {
  if (!node.is_object() || node.empty()) return Value::object();
  // Copied with room for the keys added below: a grown copy copies every member again.
  Value out = Value::object();
  // The three extra places are for image, overlay_text and scene_asset.
  reserve_members(out, node.size() + 3);
  for (const auto& [key, value] : node.items()) add_member(out, key, value);
  // A node's own picture counts only when it stays inside the packaged files.
  std::string image = safe_packaged_path(get_string(out, "image"));
  const std::string asset_id = get_string(out, "scene_asset_id");
  if (has_asset(asset_id)) {
    const Value& asset = _assets[asset_id];
    // The node's own picture wins, then the asset's, then the fallback. An overlay text already on
    // the node is likewise kept over the asset's hint.
    if (image.empty()) image = path_for(asset_id);
    if (get_string(out, "overlay_text").empty()) out["overlay_text"] = get_string(asset, "overlay_hint");
    out["scene_asset"] = Value{{"id", asset_id},
                               {"title_hint", get_string(asset, "title_hint")},
                               {"chapter", get_string(asset, "chapter")},
                               {"tags", get_array(asset, "tags")}};
  }
  out["image"] = image.empty() ? std::string(FALLBACK_IMAGE) : image;
  return out;
}

Value StoryAssetCatalog::missing_asset_ids_for_nodes(const Value& nodes) const {
  Value missing = Value::array();
  if (!nodes.is_array()) return missing;
  for (const Value& node : nodes) {
    if (!node.is_object()) continue;
    const std::string id = get_string(node, "scene_asset_id");
    if (id.empty() || has_asset(id) || kit::list_has_text(missing, id)) continue;
    missing.push_back(id);
  }
  return missing;
}

Value StoryAssetCatalog::missing_resource_paths() const {
  Value missing = Value::array();
  for (const auto& [id, asset] : _assets.items()) {
    const std::string path = get_string(asset, "path");
    if (path.empty() || packaged_file_exists(path) || kit::list_has_text(missing, path)) continue;
    missing.push_back(path);
  }
  return missing;
}

}  // namespace tv
