/*
 * Searches from the tree's root, not from the caller; a node with the right name but another type
 * gives nullptr.
 */
#include "ui/components/common/IAppRouter.h"

#include "engine/core/Node.h"
#include "engine/core/SceneTree.h"

namespace tv::ui {

IAppRouter* IAppRouter::find(const Node* from) {
  if (from == nullptr || from->get_tree() == nullptr) return nullptr;
  return dynamic_cast<IAppRouter*>(from->get_tree()->root()->find_child(NODE_NAME, true));
}

}  // namespace tv::ui
