/*
 * Builds small trees of nodes and checks the order of their hooks, the lookup of nodes by path,
 * name and group, who owns a node after a change, and what a frame does. Probe nodes write their
 * hooks into a journal, which `only` filters, while LogCapture gathers the lines that refused
 * calls log. Enter and ready run within add_child; process, deferred calls and deletions wait for
 * process_frame. A parent owns its children, so the raw pointers the tests keep are borrowed.
 */
#include "engine/core/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"

namespace tv {
namespace {

// Holds the log's sink for its own lifetime. The sink keeps `this`, so a copy would not collect
// lines and the object must stay where it was made.
struct LogCapture {
  LogCapture() {
    old = log::set_sink([this](log::Level, const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { log::set_sink(old); }
  bool any_contains(const std::string& part) const {
    for (const auto& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  log::Sink old;
  std::vector<std::string> lines;
};

// Writes "<hook>:<name>" into a shared journal; optional per-hook actions.
class Probe : public Node {
 public:
  // `journal` may be null, as in the tests that look only at structure; the node then records
  // nothing.
  Probe(std::string name, std::vector<std::string>* journal) : Node(std::move(name)), journal_(journal) {}
  std::function<void(Probe&)> on_enter, on_ready, on_process;

 protected:
  void _enter_tree() override {
    // The note comes before the action, so what the action sets off, such as a child entering,
    // stands after this node in the journal.
    note("enter");
    if (on_enter) on_enter(*this);
  }
  void _ready() override {
    note("ready");
    if (on_ready) on_ready(*this);
  }
  void _exit_tree() override { note("exit"); }
  void _process(double) override {
    note("process");
    if (on_process) on_process(*this);
  }

 private:
  void note(const char* hook) {
    if (journal_) journal_->push_back(std::string(hook) + ":" + name());
  }
  std::vector<std::string>* journal_;
};

std::vector<std::string> only(const std::vector<std::string>& journal, const std::string& hook) {
  std::vector<std::string> out;
  for (const auto& line : journal) {
    // The search from position 0 matches only at the start, colon included: "enter:B" with hook
    // "enter" gives "B".
    if (line.rfind(hook + ":", 0) == 0) out.push_back(line.substr(hook.size() + 1));
  }
  return out;
}

using Names = std::vector<std::string>;

// A{B{D}, C}, built detached.
std::unique_ptr<Probe> make_abcd(std::vector<std::string>* journal) {
  auto a = std::make_unique<Probe>("A", journal);
  auto* b = a->add_child(std::make_unique<Probe>("B", journal));
  b->add_child(std::make_unique<Probe>("D", journal));
  a->add_child(std::make_unique<Probe>("C", journal));
  return a;
}

TEST(Node, EntersTopDownReadiesBottomUpOnceAndExitsBottomUp) {
  std::vector<std::string> journal;  // outlives the tree, whose exit hooks write to it
  SceneTree tree;
  auto built = make_abcd(&journal);
  Names ready_signal;
  // B is left out here, so the signal list below has D, C and A while the journal also has B.
  for (Node* n : {static_cast<Node*>(built.get()), built->get_node("B/D"), built->get_node("C")}) {
    n->ready.connect([&ready_signal, n] { ready_signal.push_back(n->name()); });
  }
  EXPECT_TRUE(journal.empty()) << "nothing runs outside a tree";

  Node* a = tree.root()->add_child(std::move(built));
  EXPECT_EQ(only(journal, "enter"), (Names{"A", "B", "D", "C"}));
  EXPECT_EQ(only(journal, "ready"), (Names{"D", "B", "C", "A"}));
  EXPECT_EQ(ready_signal, (Names{"D", "C", "A"}));
  EXPECT_TRUE(a->get_node("B/D")->is_inside_tree());

  journal.clear();
  std::unique_ptr<Node> out = tree.root()->remove_child(a);
  ASSERT_TRUE(out);
  // Exit is the exact reverse of enter: A, B, D, C becomes C, D, B, A, so a node leaves only after
  // its whole subtree.
  EXPECT_EQ(only(journal, "exit"), (Names{"C", "D", "B", "A"}));
  EXPECT_FALSE(out->get_node("B/D")->is_inside_tree());

  journal.clear();
  tree.root()->add_child(std::move(out));
  EXPECT_EQ(only(journal, "enter"), (Names{"A", "B", "D", "C"}));
  EXPECT_TRUE(only(journal, "ready").empty()) << "ready runs once in a node's life";
}

TEST(Node, ChildrenAddedByHooksEnterAndReadyOnce) {
  std::vector<std::string> journal;  // outlives the tree, whose exit hooks write to it
  SceneTree tree;
  auto parent = std::make_unique<Probe>("P", &journal);
  parent->on_enter = [&](Probe& p) { p.add_child(std::make_unique<Probe>("FromEnter", &journal)); };
  parent->on_ready = [&](Probe& p) { p.add_child(std::make_unique<Probe>("FromReady", &journal)); };
  tree.root()->add_child(std::move(parent));
  EXPECT_EQ(only(journal, "enter"), (Names{"P", "FromEnter", "FromReady"}));
  // P becomes ready after the children it has by then, so FromEnter comes before it; FromReady is
  // added from P's own ready hook and can only follow.
  EXPECT_EQ(only(journal, "ready"), (Names{"FromEnter", "P", "FromReady"}));
}

TEST(Node, GetNodeFollowsRelativeAndAbsolutePaths) {
  SceneTree tree;
  Node* a = tree.root()->add_child(make_abcd(nullptr));
  Node* b = a->get_node("B");
  Node* c = a->get_node("C");
  Node* d = a->get_node("B/D");
  ASSERT_TRUE(b && c && d);
  struct Row {
    const Node* from;
    std::string path;
    const Node* expected;
  };
  // Steps are taken one at a time: from D, "../.." climbs through B to A, and "C" goes down. Empty
  // steps and "." stay in place, so "B//D/" equals "B/D". An absolute path has to start with the
  // root's own name, hence "/A/B" finds nothing, and names are case-sensitive, hence "b" finds
  // nothing either. Climbing past the root gives null.
  const std::vector<Row> rows = {
      {a, "B/D", d},       {d, "../../C", c},         {b, ".", b},          {b, "..", a},
      {d, "/root/A/C", c}, {a, "/root", tree.root()}, {a, "B//D/", d},      {a, "./B/./D", d},
      {a, "B/X", nullptr}, {a, "", nullptr},          {a, "/A/B", nullptr}, {tree.root(), "..", nullptr},
      {a, "/", nullptr},   {a, "b", nullptr},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.from->get_node(row.path), row.expected) << row.from->name() << " -> '" << row.path << "'";
  }
  EXPECT_EQ(d->get_path(), "/root/A/B/D");

  auto detached = make_abcd(nullptr);
  // Without a tree the path starts at the top-most ancestor and has no leading slash.
  EXPECT_EQ(detached->get_node("B/D")->get_path(), "A/B/D");
  EXPECT_EQ(detached->get_node("/root/A"), nullptr) << "absolute paths need a tree";
  EXPECT_NE(detached->get_node("B/D"), nullptr);
}

// A card scene inside a screen scene, each with its own unique names.
TEST(Node, UniqueNamesAreFoundFromAnywhereInTheirSceneAndNotAcrossScenes) {
  auto screen = std::make_unique<Node>("Screen");
  screen->set_scene_root(true);
  Node* body = screen->add_child(std::make_unique<Node>("Body"));
  Node* title = body->add_child(std::make_unique<Node>("Title"));
  title->set_unique_name_in_scene(true);
  Node* plain = body->add_child(std::make_unique<Node>("Plain"));
  Node* card = body->add_child(std::make_unique<Node>("Card"));
  // A scene root belongs to two scenes: its parent's, where "%Card" finds it, and its own, where
  // its "%" lookups start.
  card->set_scene_root(true);
  card->set_unique_name_in_scene(true);  // the outer scene finds the card itself
  Node* scroll = card->add_child(std::make_unique<Node>("MapScroll"));
  scroll->set_unique_name_in_scene(true);
  Node* content = scroll->add_child(std::make_unique<Node>("MapContent"));
  Node* inner_title = card->add_child(std::make_unique<Node>("Title"));
  inner_title->set_unique_name_in_scene(true);
  struct Row {
    const Node* from;
    std::string path;
    const Node* expected;
  };
  // A "%" step climbs to the nearest scene root and searches that scene without entering nested
  // ones. From MapContent that root is Card, so "%Title" is the inner one. In "%Card/%MapScroll"
  // the first step lands on Card, and the second then searches Card's own scene.
  const std::vector<Row> rows = {
      {screen.get(), "%Title", title},
      {plain, "%Title", title},
      {plain, "%Card", card},
      {plain, "%MapScroll", nullptr},  // inside the nested scene
      {plain, "%Plain", nullptr},      // not marked unique
      {content, "%MapScroll", scroll},
      {content, "%Title", inner_title},  // the card's own, not the screen's
      {card, "%MapScroll/MapContent", content},
      {screen.get(), "%Card/%MapScroll", scroll},
      {plain, "%", nullptr},
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.from->get_node(row.path), row.expected) << row.from->name() << " -> '" << row.path << "'";
  // With no scene root marked, the top-most ancestor is the scene.
  auto loose = std::make_unique<Node>("Loose");
  Node* deep = loose->add_child(std::make_unique<Node>("A"))->add_child(std::make_unique<Node>("Deep"));
  deep->set_unique_name_in_scene(true);
  EXPECT_EQ(loose->get_node("%Deep"), deep);
}

TEST(Node, SiblingNamesAreMadeUniqueAndCleaned) {
  struct Row {
    Names added;
    Names expected;
  };
  // A clash raises the number at the end of the name, or starts at 2 where there is none: a second
  // "Item1" becomes "Item2", not "Item12". Taken numbers are passed over, so the second "Slot"
  // next to "Slot2" becomes "Slot3". Characters such as "/" turn into "_", since get_node would
  // otherwise split the name; an empty name becomes "Node".
  const std::vector<Row> rows = {
      {{"Button", "Button", "Button"}, {"Button", "Button2", "Button3"}},
      {{"Item1", "Item1", "Item1"}, {"Item1", "Item2", "Item3"}},
      {{"Slot", "Slot2", "Slot"}, {"Slot", "Slot2", "Slot3"}},
      {{"a/b", "x.y:z", ""}, {"a_b", "x_y_z", "Node"}},
  };
  for (const Row& row : rows) {
    Node parent("P");
    Names got;
    for (const auto& n : row.added) got.push_back(parent.add_child(std::make_unique<Node>(n))->name());
    EXPECT_EQ(got, row.expected) << row.added[0];
  }

  Node parent("P");
  parent.add_child(std::make_unique<Node>("Title"));
  Node* other = parent.add_child(std::make_unique<Node>("Body"));
  other->set_name("Title");
  EXPECT_EQ(other->name(), "Title2");
  other->set_name("Body");
  EXPECT_EQ(other->name(), "Body");
}

TEST(Node, FindChildLooksAtDirectChildrenBeforeDescending) {
  Node top("Top");
  Node* first = top.add_child(std::make_unique<Node>("First"));
  Node* deep = first->add_child(std::make_unique<Node>("Target"));
  Node* direct = top.add_child(std::make_unique<Node>("Target"));
  Node* only_deep = first->add_child(std::make_unique<Node>("Deep"));
  // A depth-first walk would meet the one under First before this one, so the result shows that
  // the direct children are compared first.
  EXPECT_EQ(top.find_child("Target"), direct);
  EXPECT_EQ(first->find_child("Target"), deep);
  EXPECT_EQ(top.find_child("Deep"), only_deep);
  EXPECT_EQ(top.find_child("Deep", false), nullptr);
  EXPECT_EQ(top.find_child("Missing"), nullptr);
}

TEST(Node, StructureChangesThatWouldBreakOwnershipAreRefused) {
  LogCapture logs;
  Node top("Top");
  Node* child = top.add_child(std::make_unique<Node>("Child"));
  Node* grandchild = child->add_child(std::make_unique<Node>("Grandchild"));
  EXPECT_EQ(grandchild->add_child(std::unique_ptr<Node>()), nullptr);
  EXPECT_EQ(top.remove_child(grandchild), nullptr) << "not a direct child";
  EXPECT_EQ(grandchild->get_parent(), child);

  // Moving an ancestor under its descendant would make it own itself.
  std::unique_ptr<Node> taken = top.remove_child(child);
  ASSERT_TRUE(taken);
  // Taken before the move: the refused add below returns null, so this is the last handle to the
  // subtree's top.
  Node* raw = taken.get();
  EXPECT_EQ(grandchild->add_child(std::move(taken)), nullptr);
  EXPECT_EQ(raw->get_child(0), grandchild) << "the refused subtree was kept whole";
  // One line for each refusal: the null child, the node that is no direct child, and the cycle.
  EXPECT_EQ(logs.lines.size(), 3u);
  delete raw;  // the refused add gave ownership up without destroying it
}

TEST(Node, MoveChildReordersSiblings) {
  Node top("Top");
  for (const char* n : {"A", "B", "C", "D"}) top.add_child(std::make_unique<Node>(n));
  auto order = [&] {
    std::string s;
    for (Node* c : top.get_children()) s += c->name();
    return s;
  };
  // The index counts after the node is taken out: ABCD without A is BCD, and A put in at 2 gives
  // BCAD.
  EXPECT_TRUE(top.move_child(top.get_child(0), 2));
  EXPECT_EQ(order(), "BCAD");
  EXPECT_TRUE(top.move_child(top.get_child(-1), 0));
  EXPECT_EQ(order(), "DBCA");
  // An index past the end means last: B goes from DBCA to DCAB.
  EXPECT_TRUE(top.move_child(top.get_child(1), 99));
  EXPECT_EQ(order(), "DCAB");
  EXPECT_EQ(top.get_child(3)->get_index(), 3);
  EXPECT_EQ(top.get_child(4), nullptr);
}

TEST(Node, GroupsListOnlyNodesInsideTheTreeInTreeOrder) {
  SceneTree tree;
  Node* a = tree.root()->add_child(make_abcd(nullptr));
  a->get_node("C")->add_to_group("ui");
  a->get_node("B/D")->add_to_group("ui");
  a->get_node("B/D")->add_to_group("ui");  // twice is once
  a->add_to_group("ui");
  Node loose("Loose");
  loose.add_to_group("ui");

  auto names = [&](std::string_view group) {
    Names out;
    for (Node* n : tree.get_nodes_in_group(group)) out.push_back(n->name());
    return out;
  };
  // Tree order, not the order of joining: C joined first but comes last. Loose is in the group
  // too, yet not in the tree.
  EXPECT_EQ(names("ui"), (Names{"A", "D", "C"}));
  EXPECT_EQ(a->get_node("B/D")->get_groups().size(), 1u);
  a->remove_from_group("ui");
  EXPECT_FALSE(a->is_in_group("ui"));
  EXPECT_EQ(names("ui"), (Names{"D", "C"}));
  EXPECT_TRUE(names("none").empty());
}

TEST(Node, MetadataKeepsValuesAndTypes) {
  Node n("N");
  EXPECT_FALSE(n.has_meta("k"));
  EXPECT_EQ(n.get_meta("k", 3), Value(3));
  n.set_meta("k", 2.0);
  n.set_meta("list", Value::array({1, "two"}));
  EXPECT_TRUE(n.get_meta("k").is_number_float()) << "a real stays a real";
  EXPECT_EQ(n.get_meta("list")[1], "two");
  n.remove_meta("k");
  EXPECT_FALSE(n.has_meta("k"));
  // A missing key gives the fallback, or a null value when none is passed.
  EXPECT_TRUE(n.get_meta("k").is_null());
}

TEST(Node, ProcessRunsTopDownAndHonoursPauseModes) {
  std::vector<std::string> journal;  // outlives the tree, whose exit hooks write to it
  SceneTree tree;
  Node* a = tree.root()->add_child(make_abcd(&journal));
  journal.clear();
  tree.process_frame(0.016);
  EXPECT_EQ(only(journal, "process"), (Names{"A", "B", "D", "C"}));

  using M = Node::ProcessMode;
  struct Row {
    const char* name;
    M b_mode;
    M d_mode;
    Names processed;  // while paused
  };
  // Inherit takes the mode of the nearest ancestor that sets one; with none set, a node stops
  // while paused. Each node is judged by itself: in the last row D runs although its parent B does
  // not, and in the third D stops under a running B.
  const std::vector<Row> rows = {
      {"all inherit", M::Inherit, M::Inherit, {}},
      {"B always, D inherits it", M::Always, M::Inherit, {"B", "D"}},
      {"B always, D pausable", M::Always, M::Pausable, {"B"}},
      {"only D always", M::Inherit, M::Always, {"D"}},
  };
  tree.set_paused(true);
  for (const Row& row : rows) {
    a->get_node("B")->set_process_mode(row.b_mode);
    a->get_node("B/D")->set_process_mode(row.d_mode);
    journal.clear();
    tree.process_frame(0.016);
    EXPECT_EQ(only(journal, "process"), row.processed) << row.name;
    // D comes last in every row that has it, so a list ending in "D" means D could process.
    EXPECT_EQ(a->get_node("B/D")->can_process(), !row.processed.empty() && row.processed.back() == "D")
        << row.name;
  }
  tree.set_paused(false);
  a->get_node("C")->set_process(false);
  journal.clear();
  tree.process_frame(0.016);
  EXPECT_EQ(only(journal, "process"), (Names{"A", "B", "D"}));
}

TEST(Node, ChangingAWalkedChildListIsRefusedAndCallDeferredDoesIt) {
  std::vector<std::string> journal;
  SceneTree tree;
  LogCapture logs;
  auto* a = tree.root()->add_child(std::make_unique<Probe>("A", &journal));
  auto* b = a->add_child(std::make_unique<Probe>("B", &journal));
  // A non-null marker that is never dereferenced: finding null afterwards proves that the call was
  // made and refused.
  Node* added_now = reinterpret_cast<Node*>(1);
  std::unique_ptr<Node> removed_now;
  bool done = false;
  b->on_process = [&](Probe& self) {
    if (done) return;
    done = true;
    // The parent's list is being walked: both changes are refused...
    added_now = a->add_child(std::make_unique<Node>("Sibling"));
    removed_now = a->remove_child(&self);
    // ...and a deferred call makes them at the end of the frame.
    self.call_deferred([a] { a->add_child(std::make_unique<Node>("Sibling")); });
  };
  tree.process_frame(0.016);
  EXPECT_EQ(added_now, nullptr);
  EXPECT_EQ(removed_now, nullptr);
  EXPECT_EQ(b->get_parent(), a);
  EXPECT_TRUE(logs.any_contains("call_deferred"));
  EXPECT_NE(a->get_node("Sibling"), nullptr) << "the deferred add ran at the end of the frame";

  // Its own children are not being walked yet while it processes.
  b->on_process = [&](Probe& self) {
    if (!self.get_node("Own")) self.add_child(std::make_unique<Node>("Own"));
  };
  // Drops the refusals logged above, so that the empty list below speaks for the second frame
  // alone.
  logs.lines.clear();
  tree.process_frame(0.016);
  EXPECT_NE(b->get_node("Own"), nullptr);
  EXPECT_TRUE(logs.lines.empty());
}

TEST(Node, QueueFreeHappensAtTheEndOfTheFrame) {
  std::vector<std::string> journal;  // outlives the tree, whose exit hooks write to it
  SceneTree tree;
  Node* a = tree.root()->add_child(make_abcd(&journal));
  Node* b = a->get_node("B");
  int exiting = 0;
  b->tree_exiting.connect([&] { ++exiting; });
  Signal<> external;
  int owned_calls = 0;
  // The connection names b as its owner, so freeing b cuts it although the signal itself lives on.
  external.connect(b, [&] { ++owned_calls; });

  bool seen_during_frame = false;
  tree.call_deferred([&] { seen_during_frame = a->get_node("B") != nullptr; });
  b->queue_free();
  b->queue_free();                   // twice is once
  a->get_node("B/D")->queue_free();  // goes with its parent
  EXPECT_TRUE(b->is_queued_for_deletion());
  EXPECT_EQ(a->get_node("B"), b) << "nothing is freed on the spot";
  journal.clear();
  // Deferred calls run first and the queued nodes are freed after them. D is queued as well as B,
  // but each exits once, with D before its parent.
  tree.process_frame(0.016);
  EXPECT_TRUE(seen_during_frame) << "deferred calls still see it";
  EXPECT_EQ(a->get_node("B"), nullptr);
  EXPECT_EQ(a->get_child_count(), 1u);
  EXPECT_EQ(only(journal, "exit"), (Names{"D", "B"}));
  EXPECT_EQ(exiting, 1);
  external.emit();
  EXPECT_EQ(owned_calls, 0) << "connections owned by the freed node are gone";
  EXPECT_EQ(external.connection_count(), 0u);
}

TEST(Node, QueueFreeRefusesNodesItCannotFree) {
  LogCapture logs;
  SceneTree tree;
  // The root belongs to the tree and `loose` to this function's stack, outside any tree, so
  // neither can be deleted at the end of a frame. Each refusal logs a line and leaves the node
  // unmarked.
  tree.root()->queue_free();
  Node loose("Loose");
  loose.queue_free();
  EXPECT_FALSE(tree.root()->is_queued_for_deletion());
  EXPECT_FALSE(loose.is_queued_for_deletion());
  EXPECT_EQ(logs.lines.size(), 2u);
  tree.process_frame(0.016);
  EXPECT_NE(tree.root(), nullptr);
}

}  // namespace
}  // namespace tv
