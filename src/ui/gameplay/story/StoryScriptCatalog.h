#pragma once
// StoryScriptCatalog: the authored story scripts (pages of text, voice lines,
// images, choices) and how they bind to story nodes. For a node it gives the
// script the reader plays: the authored script, the part tagged for that
// node, or a one-page script made from the node's own text. It also builds
// the chronicle of read scripts and lists missing scripts, assets and audio.
//
// Invariants: scripts are resolved once, at construction (images filled,
// audio probed), and never change; every lookup returns a copy. Audio and
// video paths that would leave the packaged files are blanked in the
// resolved copies and reported as missing.

#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/story/StoryAssetCatalog.h"

namespace tv {

class StoryScriptCatalog {
 public:
  static constexpr const char* DEFAULT_SECTION_TITLE = "烬原纪事";
  static constexpr const char* DEFAULT_VOLUME_TITLE = "回到烬原";
  static constexpr const char* DEFAULT_NODE_TITLE = "未命名剧情";

  /// `script_data`: {"scripts": [...]} (main scripts with the monthly ones appended).
  /// Taken by value: a caller done with the data moves it in.
  StoryScriptCatalog(Value script_data, std::shared_ptr<const StoryAssetCatalog> assets);

  /// The resolved script, or {} for an unknown id.
  Value script_for(const std::string& script_id) const;
  /// True when a script of that id is in the catalog.
  bool has_script(const std::string& script_id) const;
  /// The script to play for a node; {} only for an empty node.
  Value script_for_node(const Value& node) const;
  /// The one-page script made from a node's own text (`source` may be {}).
  Value fallback_script(const Value& node, const Value& source) const;
  /// The chronicle list from the saved entries and the read/skipped lists.
  Value build_chronicle(const Value& state, const Value& nodes_by_id) const;

  Value missing_script_refs_for_nodes(const Value& nodes) const;
  Value missing_audio_paths() const;
  Value missing_scene_asset_ids() const;

  /// The text trimmed and cut at line breaks into non-empty paragraphs.
  static Value split_paragraphs(const std::string& text);

 private:
  Value resolve(const Value& record) const;
  std::string presentation_mode_of(const Value& script) const;

  std::shared_ptr<const StoryAssetCatalog> _assets;
  Value _raw = Value::object();       // id -> record as written, load order
  Value _resolved = Value::object();  // id -> resolved script
};

}  // namespace tv
