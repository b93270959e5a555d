#pragma once
// StoryAssetCatalog: scene asset ids -> packaged image paths and hints, plus
// the one fallback picture, so every story card and page has an image.
//
// Invariants: built once from story_scene_assets.json and never changed.
// Every path it hands out lies under the packaged root (res://): a content
// path that is absolute, climbs out with "..", or names another scheme is
// refused and the fallback image is given instead (such a path is also
// listed by missing_resource_paths, since no packaged file can answer it).

#include <string>

#include "engine/core/Value.h"

namespace tv {

class StoryAssetCatalog {
 public:
  static constexpr const char* FALLBACK_IMAGE =
      "res://assets/images/transparent/10_storylines/vertical/CG_000.png";

  /// `data`: {"assets": [{id, path, overlay_hint, title_hint, chapter, tags}]}.
  explicit StoryAssetCatalog(const Value& data);

  /// A copy of the node with `image`, `overlay_text` and `scene_asset` filled.
  Value resolve_node(const Value& node) const;
  /// The asset's image path; the fallback image for an unknown or empty id.
  std::string path_for(const std::string& asset_id) const;
  bool has_asset(const std::string& asset_id) const;
  /// Unknown non-empty `scene_asset_id`s of the node records, once each, in node order.
  Value missing_asset_ids_for_nodes(const Value& nodes) const;
  /// Non-empty paths of known assets with no packaged file (as written in the data).
  Value missing_resource_paths() const;

  /// The path in its "res://" form when it stays under the packaged root
  /// ("res://a/b.png" or "a/b.png"); "" for an empty or unsafe path.
  static std::string safe_packaged_path(const std::string& path);
  /// True when the path is safe and its packaged file exists.
  static bool packaged_file_exists(const std::string& path);

 private:
  Value _assets = Value::object();  // id -> record, load order
};

}  // namespace tv
