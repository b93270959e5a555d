/*
 * Keeps a process-wide table from text id to node, which widgets fill and the guide reads.
 * Registering also hooks the node's tree_exiting signal, so the entry goes when the node leaves
 * the tree; each instance keeps its own hooks and disconnects them when destroyed.
 */
#include "ui/guide_targets/GuideTargetRegistry.h"

#include <algorithm>

#include "engine/gfx/Control.h"

namespace tv::ui {

GuideTargetRegistry::Table& GuideTargetRegistry::table() {
  // Built on first use, so it exists however early a widget registers.
  static Table t;
  return t;
}

GuideTargetRegistry::~GuideTargetRegistry() {
  // Hooks on nodes that are still alive go with the instance.
  for (const Hook& h : hooks_)
    if (!h.life.expired()) h.signal->disconnect(h.connection);
}

void GuideTargetRegistry::register_target(const std::string& target_id, Node* node) {
  if (target_id.empty() || node == nullptr) return;
  table()[target_id] = Entry{node, node->lifetime()};
  // One-shot hooks that have fired, and hooks of freed nodes, are cleared out here so the list
  // does not grow with every rebuilt widget.
  std::erase_if(hooks_,
                [](const Hook& h) { return h.life.expired() || !h.signal->is_connected(h.connection); });
  for (const Hook& h : hooks_)
    if (h.id == target_id && h.node == node && h.signal->is_connected(h.connection)) return;
  const ConnectionId id = node->tree_exiting.connect(
      this, [this, target_id, node] { unregister_target(target_id, node); }, CONNECT_ONE_SHOT);
  hooks_.push_back(Hook{target_id, node, node->lifetime(), &node->tree_exiting, id});
}

void GuideTargetRegistry::unregister_target(const std::string& target_id, const Node* node) {
  if (target_id.empty()) return;
  auto it = table().find(target_id);
  if (it == table().end()) return;
  // If page B has taken over an id from page A, A's later departure finds B's node here and leaves
  // the entry in place.
  if (node != nullptr && it->second.node != node) return;
  table().erase(it);
}

Node* GuideTargetRegistry::get_registered_target(std::string_view target_id) const {
  auto it = table().find(target_id);
  if (it == table().end()) return nullptr;
  if (it->second.life.expired()) {
    table().erase(it);
    return nullptr;
  }
  Node* node = it->second.node;
  if (dynamic_cast<gfx::Control*>(node) != nullptr && !node->is_inside_tree()) return nullptr;
  return node;
}

void GuideTargetRegistry::clear() { table().clear(); }

GuideTargetRegistry& GuideTargetRegistry::widgets() {
  static GuideTargetRegistry* shared = new GuideTargetRegistry();  // lives to the process's end
  return *shared;
}

}  // namespace tv::ui
