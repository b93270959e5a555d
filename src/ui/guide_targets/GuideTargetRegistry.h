#pragma once
// GuideTargetRegistry: the controls the first-session guide points at, by an
// agreed text id ("action_<id>", "farm_tab", "farm_plot_<n>", "tool_<id>",
// "result_popup_card", …) instead of by a node path. Whichever widget shows
// the thing enters its node under the id when it builds it; the guide asks
// for the id every frame.
//
// Invariants:
//  - One table for the whole process, shared by every instance; one node per
//    id, the last registration wins. It is never saved.
//  - Entries do not own their node: every read checks the node is still alive
//    and drops the entry of a freed one. A control outside the scene tree
//    reads as absent (its entry stays); a hidden one inside the tree is
//    returned.
//  - A registration hooks the node's departure from the tree once per
//    (instance, id, node): it removes the entry only while the entry still
//    holds that node. The hooks belong to the instance and end with it.
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"

namespace tv::ui {

class GuideTargetRegistry : public Trackable {
 public:
  GuideTargetRegistry() = default;
  ~GuideTargetRegistry();
  GuideTargetRegistry(const GuideTargetRegistry&) = delete;
  GuideTargetRegistry& operator=(const GuideTargetRegistry&) = delete;

  void register_target(const std::string& target_id, Node* node);
  /// Removes the entry; with a node, only while the entry still holds that node.
  void unregister_target(const std::string& target_id, const Node* node = nullptr);
  /// The node under the id, or nullptr (never registered, freed, or a control outside the tree).
  Node* get_registered_target(std::string_view target_id) const;
  /// Empties the table for every user.
  void clear();

  void register_(const std::string& target_id, Node* node) { register_target(target_id, node); }
  void unregister(const std::string& target_id) { unregister_target(target_id); }
  Node* get_target(std::string_view target_id) const { return get_registered_target(target_id); }

  /// The instance the kit widgets register through.
  static GuideTargetRegistry& widgets();

 private:
  struct Entry {
    Node* node = nullptr;
    std::weak_ptr<void> life;
  };
  using Table = std::map<std::string, Entry, std::less<>>;
  static Table& table();

  struct Hook {
    std::string id;
    const Node* node;
    std::weak_ptr<void> life;
    Signal<>* signal;
    ConnectionId connection;
  };
  std::vector<Hook> hooks_;
};

}  // namespace tv::ui
