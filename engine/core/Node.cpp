/*
 * Keeps a tree of named nodes in which a parent owns its children, and carries entering, readying,
 * processing and leaving down it by recursion. Those walks hold a ChildListGuard on the node whose
 * list they step through, and adding, removing or moving children checks that count first, so a
 * hook cannot shift a list under a walk. Attaching to a node inside the tree runs the enter pass
 * at once, and the ready pass too if the parent has been readied. Hooks may remove or destroy
 * nodes, so state is checked again after them.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cctype>

#include "engine/core/DeferredQueue.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"

namespace tv {

namespace {

// The replaced characters include those get_node gives a meaning to: '/' parts the steps, a
// leading '%' asks for a unique name, and dots mean self or parent. "A/B" becomes "A_B", which
// stays a single step.
std::string clean_name(std::string name) {
  for (char& c : name) {
    if (c == '.' || c == ':' || c == '@' || c == '/' || c == '"' || c == '%') c = '_';
  }
  if (name.empty()) name = "Node";
  return name;
}

}  // namespace

Node::Node(std::string name) : name_(clean_name(std::move(name))) {}

Node::~Node() {
  // First, so connections owned by this node stop even while children go.
  end_lifetime();
  // Last child first, mirroring the order they leave the tree.
  while (!children_.empty()) {
    // Taken off the list before it is destroyed at the end of this pass, so code run by its
    // destructor finds neither a half-dead entry in children_ nor a parent.
    std::unique_ptr<Node> child = std::move(children_.back());
    children_.pop_back();
    child->parent_ = nullptr;
  }
}

// --- Names and paths ----------------------------------------------------------

void Node::set_name(std::string name) {
  std::string cleaned = clean_name(std::move(name));
  // Passing this as the exception keeps a node from clashing with itself when it is given the name
  // it already has.
  name_ = parent_ ? parent_->unique_child_name(cleaned, this) : cleaned;
}

std::string Node::get_path() const {
  std::vector<const Node*> chain;
  for (const Node* n = this; n; n = n->parent_) chain.push_back(n);
  std::string path = inside_tree_ ? "/" : "";
  // The chain runs from this node up to the top, so it is written backwards; index 0 is this node
  // and gets no slash after it.
  for (size_t i = chain.size(); i-- > 0;) {
    path += chain[i]->name_;
    if (i) path += '/';
  }
  return path;
}

// Returns the wanted name if it is free, else the first free numbered one. With "Item9" taken, the
// base is "Item" and counting starts at 10. Leading zeros are lost: "Item007" goes on to "Item8".
std::string Node::unique_child_name(const std::string& wanted, const Node* except) const {
  auto taken = [&](const std::string& candidate) {
    for (const auto& c : children_) {
      if (c.get() != except && c->name_ == candidate) return true;
    }
    return false;
  };
  if (!taken(wanted)) return wanted;
  // "Button" -> "Button2"; "Item1" -> "Item2": count up from trailing digits.
  size_t digits_at = wanted.size();
  while (digits_at > 0 && std::isdigit(static_cast<unsigned char>(wanted[digits_at - 1]))) --digits_at;
  std::string base = wanted.substr(0, digits_at);
  uint64_t n = 2;
  // At most nine digits are parsed, so stoull cannot overflow. A longer run is kept whole as the
  // base: "A1234567890" becomes "A12345678902".
  if (digits_at < wanted.size() && wanted.size() - digits_at <= 9) {
    n = std::stoull(wanted.substr(digits_at)) + 1;
  } else if (digits_at < wanted.size()) {
    base = wanted;  // too many digits to count up from: append instead
  }
  while (taken(base + std::to_string(n))) ++n;
  return base + std::to_string(n);
}

// --- Structure ----------------------------------------------------------------

Node* Node::get_child(int64_t index) const {
  int64_t count = static_cast<int64_t>(children_.size());
  // With three children, -1 becomes 2, while -4 becomes -1 and is refused below.
  if (index < 0) index += count;
  if (index < 0 || index >= count) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

std::vector<Node*> Node::get_children() const {
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

int64_t Node::get_index() const {
  if (!parent_) return -1;
  const auto& siblings = parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int64_t>(i);
  }
  return -1;
}

// The walks go by index and call hooks as they go: an insertion, removal or move in between could
// make them skip a child or visit one twice. The count belongs to one node, so changes to the
// lists of other nodes still go through.
bool Node::refuse_if_walked(const char* op, std::string_view other) const {
  if (child_walks_ == 0) return false;
  log::error("[Node] " + std::string(op) + " '" + std::string(other) + "' on '" + get_path() +
             "' refused: its children are being walked right now (process, enter, ready or exit). "
             "Use call_deferred to make the change at the end of the frame.");
  return true;
}

Node* Node::add_child_node(std::unique_ptr<Node> child) {
  if (!child) {
    log::error("[Node] add_child on '" + get_path() + "' with no node");
    return nullptr;
  }
  if (child->parent_) {
    // Someone else's child handed over as if owned: keep the real owner's copy alive.
    log::error("[Node] add_child: '" + child->get_path() + "' already has a parent; remove_child it first");
    child.release();
    return nullptr;
  }
  if (child.get() == this || child->is_ancestor_of(this)) {
    log::error("[Node] add_child: '" + child->name_ + "' cannot become a child of its own descendant");
    child.release();  // it owns `this`: destroying it would destroy us
    return nullptr;
  }
  if (refuse_if_walked("add_child", child->name_)) return nullptr;

  Node* added = child.get();
  // Settled before the child joins the list, so it is compared with its future siblings only.
  added->name_ = unique_child_name(added->name_, nullptr);
  added->parent_ = this;
  children_.push_back(std::move(child));

  if (inside_tree_) {
    // Hooks run while entering may destroy the child or move it elsewhere, so the token is tested
    // before the pointer is used again. If this node has not been readied yet, the child is left
    // for this node's own propagate_ready, which readies children first.
    std::weak_ptr<void> alive = added->lifetime();
    added->propagate_enter_tree(tree_);
    if (!alive.expired() && added->parent_ == this && added->inside_tree_ && ready_notified_) {
      added->propagate_ready();
    }
    if (alive.expired()) return nullptr;
  }
  return added;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  if (!child || child->parent_ != this) {
    log::error("[Node] remove_child: '" + (child ? child->name_ : std::string("null")) +
               "' is not a child of '" + get_path() + "'");
    return nullptr;
  }
  if (refuse_if_walked("remove_child", child->name_)) return nullptr;

  if (child->inside_tree_) {
    // The list must stay put while the child's subtree leaves.
    ChildListGuard guard(*this);
    child->propagate_exit_tree();
  }
  // Taken from the list only after its subtree has left, so the exit hooks still see the parent
  // and the full path.
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      std::unique_ptr<Node> owned = std::move(*it);
      children_.erase(it);
      owned->parent_ = nullptr;
      return owned;
    }
  }
  return nullptr;
}

bool Node::move_child(Node* child, int64_t to_index) {
  if (!child || child->parent_ != this) {
    log::error("[Node] move_child: not a child of '" + get_path() + "'");
    return false;
  }
  if (refuse_if_walked("move_child", child->name_)) return false;
  int64_t count = static_cast<int64_t>(children_.size());
  if (to_index < 0) to_index += count;
  // The child is in the list, so count is at least 1 and the clamp range is valid.
  to_index = std::clamp<int64_t>(to_index, 0, count - 1);
  int64_t from = child->get_index();
  auto first = children_.begin();
  // Only the stretch between the two places shifts. In A B C D, moving A to 2 gives B C A D, and
  // moving D to 1 gives A D B C.
  if (from < to_index) {
    std::rotate(first + from, first + from + 1, first + to_index + 1);
  } else if (from > to_index) {
    std::rotate(first + to_index, first + from, first + from + 1);
  }
  return true;
}

// The search starts at the parent, so a node is not its own ancestor; add_child_node tests that
// case separately.
bool Node::is_ancestor_of(const Node* node) const {
  for (const Node* n = node ? node->parent_ : nullptr; n; n = n->parent_) {
    if (n == this) return true;
  }
  return false;
}

Node* Node::direct_child(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

Node* Node::get_node(std::string_view path) const {
  if (path.empty()) return nullptr;
  Node* at = const_cast<Node*>(this);
  size_t pos = 0;
  if (path.front() == '/') {
    // Absolute: the first name must be the root's.
    if (!inside_tree_ || !tree_) return nullptr;
    // Null here means the root's name is still to be matched.
    at = nullptr;
    pos = 1;
  }
  // After the last step pos is size + 1, which ends the loop. A trailing slash leaves pos equal to
  // size, giving one empty step that is skipped, so "A/" finds the same node as "A".
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string_view part =
        path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    pos = slash == std::string_view::npos ? path.size() + 1 : slash + 1;
    // Empty steps are skipped, so "A//B" equals "A/B", but not before the root is named: "/" and
    // "//root" find nothing.
    if (part.empty() || part == ".") {
      if (!at) return nullptr;
      continue;
    }
    if (!at) {
      Node* root = tree_->root();
      if (!root || root->name_ != part) return nullptr;
      at = root;
      continue;
    }
    if (part.front() == '%') {
      at = at->find_unique(part.substr(1));
      if (!at) return nullptr;
      continue;
    }
    // Going ".." from a node without a parent gives null and ends the search.
    at = part == ".." ? at->parent_ : at->direct_child(part);
    if (!at) return nullptr;
  }
  return at;
}

// A direct child wins over a deeper match under an earlier sibling. Below that, one child's whole
// subtree is searched before the next child's.
Node* Node::find_child_in(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  for (const auto& c : children_) {
    if (Node* found = c->find_child_in(name)) return found;
  }
  return nullptr;
}

Node* Node::find_child(std::string_view name, bool recursive) const {
  return recursive ? find_child_in(name) : direct_child(name);
}

Node* Node::scene_root() const {
  const Node* n = this;
  while (!n->scene_root_ && n->parent_) n = n->parent_;
  return const_cast<Node*>(n);
}

namespace {

// Looks at descendants only, so the scene's own root is not a match. A nested scene's root is
// tested before its subtree is skipped, which lets the outer scene find it by name.
Node* find_unique_in(const Node* scene_node, std::string_view name) {
  for (size_t i = 0; i < scene_node->get_child_count(); ++i) {
    Node* c = scene_node->get_child(int64_t(i));
    if (c->is_unique_name_in_scene() && c->name() == name) return c;
    if (c->is_scene_root()) continue;  // a nested scene keeps its own names
    if (Node* found = find_unique_in(c, name)) return found;
  }
  return nullptr;
}

}  // namespace

Node* Node::find_unique(std::string_view name) const {
  if (name.empty()) return nullptr;
  return find_unique_in(scene_root(), name);
}

// --- Groups and metadata --------------------------------------------------------

void Node::add_to_group(std::string_view group) {
  // Keeps each group listed once per node.
  if (group.empty() || is_in_group(group)) return;
  groups_.emplace_back(group);
}

void Node::remove_from_group(std::string_view group) {
  groups_.erase(std::remove(groups_.begin(), groups_.end(), group), groups_.end());
}

bool Node::is_in_group(std::string_view group) const {
  return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

void Node::set_meta(std::string_view key, Value value) { meta_[std::string(key)] = std::move(value); }

Value Node::get_meta(std::string_view key, const Value& def) const { return get_value(meta_, key, def); }

bool Node::has_meta(std::string_view key) const { return has(meta_, key); }

void Node::remove_meta(std::string_view key) { meta_.erase(std::string(key)); }

// --- Processing -------------------------------------------------------------------

bool Node::can_process() const {
  if (!inside_tree_ || !tree_) return false;
  if (!tree_->is_paused()) return true;
  // While paused, the nearest node upwards with a mode other than Inherit decides; if there is
  // none up to the root, the node counts as pausable.
  for (const Node* n = this; n; n = n->parent_) {
    if (n->process_mode_ == ProcessMode::Always) return true;
    if (n->process_mode_ == ProcessMode::Pausable) return false;
  }
  return false;
}

// The resolved mode is handed down, which spares each node the climb can_process makes. A node
// that does not process still passes the call on, so an Always child runs under a paused parent.
void Node::propagate_process(double delta, bool paused, ProcessMode inherited) {
  ProcessMode mode = process_mode_ == ProcessMode::Inherit ? inherited : process_mode_;
  if (processing_ && (!paused || mode == ProcessMode::Always)) _process(delta);
  // Taken after _process, so a node may change its own children there; the loop then reads the
  // list as it left it.
  ChildListGuard guard(*this);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_process(delta, paused, mode);
}

// Follows the same mode rule as propagate_process, so a node whose _process would not run cannot
// report itself as animating.
bool Node::any_animating(bool paused, ProcessMode inherited) const {
  ProcessMode mode = process_mode_ == ProcessMode::Inherit ? inherited : process_mode_;
  if (processing_ && (!paused || mode == ProcessMode::Always) && is_animating()) return true;
  for (const auto& child : children_)
    if (child->any_animating(paused, mode)) return true;
  return false;
}

// --- Entering and leaving the tree ---------------------------------------------------

void Node::propagate_enter_tree(SceneTree* tree) {
  // Set before the hook, so _enter_tree can already use the tree and absolute paths, and children
  // it adds enter at once.
  tree_ = tree;
  inside_tree_ = true;
  _enter_tree();
  if (tree_ != tree || !inside_tree_) return;  // it left again from its own hook
  tree_entered.emit();
  // A tree_entered listener may have taken the node out as well.
  if (tree_ != tree || !inside_tree_) return;
  tree->node_entered(this);
  ChildListGuard guard(*this);
  for (size_t i = 0; i < children_.size(); ++i) {
    // A child added by _enter_tree above has entered already.
    if (!children_[i]->inside_tree_) children_[i]->propagate_enter_tree(tree);
  }
}

void Node::propagate_ready() {
  // Set before _ready runs, so a child added from that hook is readied at once by add_child_node.
  // The guard below ends before the hook, which is what lets such an addition through.
  ready_notified_ = true;
  {
    ChildListGuard guard(*this);
    for (size_t i = 0; i < children_.size(); ++i) {
      if (children_[i]->inside_tree_) children_[i]->propagate_ready();
    }
  }
  if (!ready_done_ && inside_tree_) {
    // Marked before the call, so a nested pass cannot run _ready twice. It outlasts leaving the
    // tree: on a second entry the children are still visited, and only nodes new to it run _ready.
    ready_done_ = true;
    _ready();
    ready.emit();
  }
}

void Node::propagate_exit_tree() {
  {
    ChildListGuard guard(*this);
    for (size_t i = children_.size(); i-- > 0;) {
      if (children_[i]->inside_tree_) children_[i]->propagate_exit_tree();
    }
  }
  // The hook and the signal run while tree_ and inside_tree_ are still set, so they can use the
  // tree and absolute paths; both are cleared last.
  _exit_tree();
  tree_exiting.emit();
  if (tree_) tree_->node_exiting(this);
  // Cleared so that, on a later entry, children added before the next ready pass wait for it.
  ready_notified_ = false;
  inside_tree_ = false;
  tree_ = nullptr;
}

// --- Freeing and deferred calls ------------------------------------------------------

void Node::queue_free() {
  if (queued_free_) return;
  // A node outside a tree can still be queued, through the current one.
  SceneTree* tree = tree_ ? tree_ : SceneTree::current();
  if (tree && tree->root() == this) {
    log::error("[Node] queue_free: the root node cannot be freed");
    return;
  }
  if (!parent_) {
    log::error("[Node] queue_free: '" + name_ +
               "' has no parent; it is freed by dropping the unique_ptr that owns it");
    return;
  }
  if (!tree) {
    log::error("[Node] queue_free: '" + get_path() + "' is in no scene tree and none is current");
    return;
  }
  // Set only once no refusal applies, so a refused call can be repeated later, while an accepted
  // one queues the node once.
  queued_free_ = true;
  tree->queue_delete(this);
}

void Node::call_deferred(std::function<void()> call) {
  if (!call) return;
  std::weak_ptr<void> alive = lifetime();
  // The token is tested when the call runs, not when it is queued, so a node destroyed in between
  // drops its call.
  auto guarded = [alive, call = std::move(call)]() {
    if (!alive.expired()) call();
  };
  if (tree_) {
    // The closure can be moved here, but the other branch passes it unmoved because it may still
    // have to run it itself.
    tree_->call_deferred(std::move(guarded));
  } else if (!DeferredQueue::post_current(guarded)) {
    // Nothing would ever flush it: run it now rather than lose it.
    log::warning("[Node] call_deferred on '" + get_path() + "' with no deferred queue; called at once");
    guarded();
  }
}

}  // namespace tv
