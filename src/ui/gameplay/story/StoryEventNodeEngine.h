#pragma once
// StoryEventNodeEngine: the chapter-1 story node graph. Decides which node is
// current (the mainline's pending story first), tests node conditions, finds
// a node's successor, builds the `story` read model, and settles the ten
// `story.*` commands of script reading, branch and monthly choices, the
// chronicle, side arcs and side scenes.
//
// Invariants: built once from the node file, the scene asset file and the
// script data; holds no game state and never writes the state: it returns
// effects (`story_script_change`, `story_side_change`, `set_flag`, ...) for
// the hub. Only ids the node file and the script data know are ever recorded
// (scripts, nodes, side arcs), so the story's lists stay as long as the
// story is. It takes no rolls. The story itself is advanced by the mainline;
// this engine only computes the next-story result the hub asks for.
//
// Its commands are rows of a command table, so a preview's "available" is
// exactly the row's check and a settle is the check, then the build. The two
// cinematic checkpoint types are rows too, so the preview answers them; the hub
// settles them itself. No TableModule here: the day's summary asks the preview
// of "story.advance", a mainline type, for the next-story result.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/gameplay/core/CommandTable.h"
#include "ui/gameplay/story/IStoryEventNodeEngine.h"
#include "ui/gameplay/story/StoryAssetCatalog.h"
#include "ui/gameplay/story/StoryScriptCatalog.h"

namespace tv {

class StoryEventNodeEngine : public IStoryEventNodeEngine {
 public:
  static constexpr int64_t ARC_LOG_LIMIT = 12;

  /// `nodes`: chapter1_story_nodes.json; `scene_assets`: story_scene_assets.json;
  /// `scripts`: chapter1_story_script.json with the monthly `scripts` appended.
  /// Taken by value: a caller done with the data moves it in.
  StoryEventNodeEngine(Value nodes, const Value& scene_assets, Value scripts);
  StoryEventNodeEngine(const StoryEventNodeEngine&) = delete;
  StoryEventNodeEngine& operator=(const StoryEventNodeEngine&) = delete;

  // --- Module protocol ------------------------------------------------------------
  /// One row per command: its check, its build and what its preview shows.
  static const CommandTable<StoryEventNodeEngine>& command_table();
  const std::vector<std::string>& handled() const override;
  bool can_handle(const std::string& type) const override;
  Value initial_state() const override { return side_story_initial_state(); }
  Value ensure_state_defaults(const Value& section, const Value& /*state*/) const override {
    return ensure_side_story_state(section);
  }
  /// {"available", "story"}: a row's preview; any other type ("story.advance")
  /// the next-story result, available unless it is blocked.
  Value preview(const Value& state, const Value& command) const override;
  Value settle(const Value& state, const Value& command, Value& rolls) const override;
  /// The `story` read model.
  Value build_snapshot(const Value& state) const override { return build_story_snapshot(state); }
  const SectionReads& overview_reads() const override;
  /// The clock, the goods and the field: of them the node conditions read
  /// only the day, the items and numbers they name and the plots, so the
  /// overview stands across the hours and the goods no condition names.
  const SectionReads& overview_watched() const override;
  Value overview_watch(const Value& state) const override;

  // --- Services -------------------------------------------------------------------
  Value script_for_id(const std::string& script_id) const override;
  Value side_story_initial_state() const override;
  Value ensure_side_story_state(const Value& value) const override;
  Value side_story_snapshot(const Value& state) const override;
  Value next_story_result(const Value& state) const override;

  Value build_story_snapshot(const Value& state) const;
  void remake_story_snapshot(Value& kept, const Value& state) const override;
  bool check_conditions(const Value& state, const Value& conditions) const;
  /// The current node (unresolved, {} when there are no nodes) and its cursor.
  Value current_node(const Value& state) const;
  int64_t current_cursor(const Value& state) const;
  /// The successor record of a node ({} for none).
  /// The next node where it lies in the catalogue, or an empty record.
  const Value& successor_of(const Value& state, const Value& node, int64_t cursor) const;

  const StoryAssetCatalog& asset_catalog() const { return *_assets; }
  const StoryScriptCatalog& script_catalog() const { return *_scripts; }
  /// Makes the missing-content lists now (the hub does so when it is built,
  /// so the first record after a load does not); the record makes them otherwise.
  void make_content_tables() const { missing_content(); }

 private:
  // The node where it lies in the catalogue (or an empty record): read, never copied.
  struct Current {
    const Value* node;
    int64_t cursor = 0;
  };
  struct ScriptTarget;
  struct SideCheck;

  Current resolve_current(const Value& state) const;
  // The overview of `state`; `kept`, a view this engine made before, lends the
  // current node's pieces when it was made for the same node.
  Value _story_snapshot(const Value& state, Value* kept) const;
  const Value* node_by_id(const std::string& id) const;
  /// A script id the story knows: a catalog script, a node's script_ref, or
  /// "node:" and a node id (the fallback script of a node).
  bool knows_script(const std::string& id) const;
  int64_t position_of(const std::string& id) const;
  const Value& missing_content() const;
  bool side_story_stands(const Value& view, const Value& state) const;

  // Script reading and branch choices.
  ScriptTarget locate_script(const Value& state, const Value& command) const;
  Value script_result(const ScriptTarget& target, bool skipping) const;
  Value chronicle_entry(const std::string& script_id, const std::string& node_id, bool skipped) const;
  Value build_script(const Value& state, const Value& command, bool skipping) const;
  Value preview_script(const Value& state, const Value& command, const kit::Verdict& verdict,
                       bool skipping) const;
  /// The script a branch choice is recorded under: the command's, else the current node's.
  std::string branch_script_id(const Value& state, const Value& command) const;

  // Side arcs and scenes.
  Value arc_record(const std::string& arc_id) const;
  Value scene_of_arc(const std::string& arc_id, const std::string& reference,
                     const std::string& fallback_key) const;
  Value decorate_scene(const Value& state, const Value& scene) const;
  Value scene_script(const Value& scene) const;
  SideCheck side_arc(const Value& state, const Value& command, bool completing) const;
  SideCheck side_scene(const Value& command) const;
  SideCheck side_choice(const Value& state, const Value& command) const;
  Value build_side_arc(const Value& state, const Value& command, bool completing) const;
  Value build_side_scene(const Value& state, const Value& command, bool marking_read) const;

  // The rows: checks, builds and previews.
  kit::Verdict check_script(const Value& state, const Value& command) const;
  Value build_mark_read(const Value& state, const Value& command, Value& rolls) const;
  Value build_skip(const Value& state, const Value& command, Value& rolls) const;
  Value preview_mark_read(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_skip(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_branch_choice(const Value& state, const Value& command) const;
  Value build_branch_choice(const Value& state, const Value& command, Value& rolls) const;
  Value preview_branch_choice(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value build_checkpoint(const Value& state, const Value& command, Value& rolls) const;
  Value preview_checkpoint(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_play_arc(const Value& state, const Value& command) const;
  kit::Verdict check_complete_arc(const Value& state, const Value& command) const;
  Value build_play_arc(const Value& state, const Value& command, Value& rolls) const;
  Value build_complete_arc(const Value& state, const Value& command, Value& rolls) const;
  Value preview_play_arc(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  Value preview_complete_arc(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_side_scene(const Value& state, const Value& command) const;
  Value build_play_scene(const Value& state, const Value& command, Value& rolls) const;
  Value build_mark_scene_read(const Value& state, const Value& command, Value& rolls) const;
  Value preview_side_scene(const Value& state, const Value& command, const kit::Verdict& verdict) const;
  kit::Verdict check_side_choice(const Value& state, const Value& command) const;
  Value build_side_choice(const Value& state, const Value& command, Value& rolls) const;
  Value preview_side_choice(const Value& state, const Value& command, const kit::Verdict& verdict) const;

  Value _node_list = Value::array();
  // The ids more than one node carries (content that should not, but may).
  std::vector<std::string> _repeated_ids;
  Value _index = Value::object();  // id -> node record (a later record wins)
  Value _side_arcs = Value::object();
  // What the node conditions read of the watched sections: the items
  // (inventory_has) and the state's numbers (min_resource) they name, and
  // whether any reads the plots.
  std::vector<std::string> _condition_items;
  std::vector<std::string> _condition_numbers;
  bool _conditions_read_plots = false;
  std::shared_ptr<const StoryAssetCatalog> _assets;
  std::unique_ptr<StoryScriptCatalog> _scripts;
  mutable std::once_flag _missing_once;
  mutable Value _missing = Value::object();
};

}  // namespace tv
