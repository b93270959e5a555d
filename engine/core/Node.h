#pragma once
// The scene node: a named element of the tree, owning its children.
//
// Invariants:
//  - A node owns its children (unique_ptr); children keep the order they were
//    added in (move_child changes it). Sibling names are unique: adding or
//    renaming a node whose name a sibling already has renames it "Name2",
//    "Name3", … (a name ending in digits counts up from them). The characters
//    . : @ / " % become '_'; an empty name becomes "Node".
//  - Entering the tree runs _enter_tree and tree_entered top-down (parent
//    before children); then _ready and ready bottom-up (children first, in
//    order), once in the node's life. Leaving runs _exit_tree and
//    tree_exiting bottom-up (children first, last child first).
//  - While a node's child list is being walked (processing, entering, readying,
//    leaving), adding, removing or moving its children is refused with a
//    logged error; defer the change with call_deferred instead.
//  - A node frees itself only through queue_free (at the end of the frame) or
//    by its owner dropping the unique_ptr; never delete a node from inside its
//    own hooks.
// Nodes belong to the main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"

namespace tv {

class SceneTree;

class Node : public Trackable {
 public:
  /// Whether the node processes while the tree is paused. Inherit takes the
  /// parent's mode; the root's Inherit means Pausable.
  enum class ProcessMode { Inherit, Pausable, Always };

  explicit Node(std::string name = "Node");
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- Names and paths -------------------------------------------------------
  const std::string& name() const { return name_; }
  /// Renames (cleaned and made unique among siblings as described above).
  void set_name(std::string name);
  /// "/root/A/B" inside the tree; outside it, the names from the top-most ancestor ("A/B").
  std::string get_path() const;

  // --- Structure ---------------------------------------------------------------
  Node* get_parent() const { return parent_; }
  size_t get_child_count() const { return children_.size(); }
  /// The child at `index`; negative counts from the end (-1 is the last). nullptr when out of range.
  Node* get_child(int64_t index) const;
  std::vector<Node*> get_children() const;
  /// Position among the siblings; -1 without a parent.
  int64_t get_index() const;

  /// Adds `child` as the last child and returns it, or nullptr (the child is
  /// then destroyed, and the reason logged) when the child list is being walked,
  /// the child is null, or the child would become its own ancestor.
  template <class T>
  T* add_child(std::unique_ptr<T> child) {
    static_assert(std::is_base_of_v<Node, T>, "add_child takes a Node");
    return static_cast<T*>(add_child_node(std::unique_ptr<Node>(std::move(child))));
  }
  Node* add_child_node(std::unique_ptr<Node> child);
  /// Detaches a direct child (it leaves the tree first) and hands it back;
  /// nullptr when `child` is not a child or the list is being walked.
  std::unique_ptr<Node> remove_child(Node* child);
  /// Moves a direct child to `to_index` (negative counts from the end; clamped).
  bool move_child(Node* child, int64_t to_index);
  bool is_ancestor_of(const Node* node) const;

  /// Follows a path: "A/B" (children by name), ".." (parent), "." (self),
  /// "/root/X" (absolute, inside the tree only), "%Name" (the node of that
  /// unique name in this node's scene, see below; "%Name/Child" goes on from
  /// it). nullptr when any step is missing.
  Node* get_node(std::string_view path) const;
  template <class T>
  T* get_node_as(std::string_view path) const {
    return dynamic_cast<T*>(get_node(path));
  }
  bool has_node(std::string_view path) const { return get_node(path) != nullptr; }
  /// The first node called `name`: the direct children first, then (when
  /// `recursive`) each child's subtree in order. nullptr when none.
  Node* find_child(std::string_view name, bool recursive = true) const;

  // --- Scenes and unique names ----------------------------------------------
  // A scene is the subtree one builder makes (a screen, a card); its root is
  // marked with set_scene_root. A node marked unique is found by "%Name" from
  // any node of its scene: the search covers the scene root's subtree in tree
  // order and does not enter nested scenes (their unique names are their own),
  // although a nested scene's root can itself be a unique node of the outer.
  void set_scene_root(bool on) { scene_root_ = on; }
  bool is_scene_root() const { return scene_root_; }
  /// The nearest scene root at or above this node; the top-most ancestor when
  /// none is marked.
  Node* scene_root() const;
  void set_unique_name_in_scene(bool on) { unique_in_scene_ = on; }
  bool is_unique_name_in_scene() const { return unique_in_scene_; }
  /// The unique node called `name` in this node's scene, or nullptr.
  Node* find_unique(std::string_view name) const;

  // --- Tree membership ---------------------------------------------------------
  bool is_inside_tree() const { return inside_tree_; }
  /// The tree this node is in; nullptr outside a tree.
  SceneTree* get_tree() const { return tree_; }
  /// True once _ready has run.
  bool is_node_ready() const { return ready_done_; }

  // --- Groups ------------------------------------------------------------------
  void add_to_group(std::string_view group);
  void remove_from_group(std::string_view group);
  bool is_in_group(std::string_view group) const;
  const std::vector<std::string>& get_groups() const { return groups_; }

  // --- Metadata ----------------------------------------------------------------
  void set_meta(std::string_view key, Value value);
  /// The stored value, or `def` when there is none.
  Value get_meta(std::string_view key, const Value& def = nullptr) const;
  bool has_meta(std::string_view key) const;
  void remove_meta(std::string_view key);

  // --- Processing --------------------------------------------------------------
  /// Whether _process runs each frame (on by default).
  void set_process(bool enabled) { processing_ = enabled; }
  bool is_processing() const { return processing_; }
  void set_process_mode(ProcessMode mode) { process_mode_ = mode; }
  ProcessMode process_mode() const { return process_mode_; }
  /// True inside the tree unless the tree is paused and this node is pausable.
  bool can_process() const;
  /// True while this node changes something over time by itself, in its
  /// _process: a clip, a film, particles, a fade, a countdown of its own. The
  /// app's loop runs frames while a node that processes says so; otherwise it
  /// waits for input or the next timer, so a node whose _process counts time
  /// without a Timer must answer true while it counts.
  virtual bool is_animating() const { return false; }

  // --- Freeing and deferred calls ---------------------------------------------
  /// Frees the node at the end of the frame (detaching it from its parent).
  /// Refused (logged) for the root and for a node without a parent.
  void queue_free();
  bool is_queued_for_deletion() const { return queued_free_; }
  /// Runs `call` at the end of the frame, unless this node is destroyed before.
  void call_deferred(std::function<void()> call);

  // --- Signals -----------------------------------------------------------------
  Signal<> tree_entered;
  Signal<> tree_exiting;
  Signal<> ready;

 protected:
  /// Called on entering the tree, before the children enter.
  virtual void _enter_tree() {}
  /// Called once, after every child is ready.
  virtual void _ready() {}
  /// Called on leaving the tree, after the children left.
  virtual void _exit_tree() {}
  /// Called every frame while processing is on and the node can process.
  virtual void _process(double delta) { (void)delta; }

 private:
  friend class SceneTree;

  // Counts walks over children_; while non-zero the list must not change.
  struct ChildListGuard {
    explicit ChildListGuard(Node& n) : node(n) { ++node.child_walks_; }
    ~ChildListGuard() { --node.child_walks_; }
    Node& node;
  };

  bool refuse_if_walked(const char* op, std::string_view other) const;
  std::string unique_child_name(const std::string& wanted, const Node* except) const;
  Node* direct_child(std::string_view name) const;
  Node* find_child_in(std::string_view name) const;

  void propagate_enter_tree(SceneTree* tree);
  void propagate_ready();
  void propagate_exit_tree();
  void propagate_process(double delta, bool paused, ProcessMode inherited);
  bool any_animating(bool paused, ProcessMode inherited) const;

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  SceneTree* tree_ = nullptr;
  bool inside_tree_ = false;
  bool ready_notified_ = false;  // readied in the current stay in the tree
  bool ready_done_ = false;      // _ready has run (once in the node's life)
  bool processing_ = true;
  bool queued_free_ = false;
  bool scene_root_ = false;
  bool unique_in_scene_ = false;
  ProcessMode process_mode_ = ProcessMode::Inherit;
  int child_walks_ = 0;
  std::vector<std::string> groups_;
  Value meta_ = Value::object();
};

}  // namespace tv
