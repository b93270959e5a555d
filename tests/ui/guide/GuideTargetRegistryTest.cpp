// The guide's table of targets: who answers for an id, and when an entry goes.

#include "ui/guide_targets/GuideTargetRegistry.h"

#include <gtest/gtest.h>

#include "engine/core/SceneTree.h"
#include "engine/gfx/Control.h"

namespace tv::ui {
namespace {

class GuideTargetRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { a.clear(); }
  gfx::Control* add(const char* name) { return tree.root()->add_child(std::make_unique<gfx::Control>(name)); }
  SceneTree tree;
  GuideTargetRegistry a, b;
};

TEST_F(GuideTargetRegistryTest, EmptyIdsAndMissingNodesAreIgnoredAndUnknownIdsReadAsNone) {
  gfx::Control* c = add("C");
  a.register_target("", c);
  a.register_target("x", nullptr);
  EXPECT_EQ(a.get_registered_target(""), nullptr);
  EXPECT_EQ(a.get_registered_target("x"), nullptr);
  EXPECT_EQ(b.get_registered_target("never"), nullptr);
}

TEST_F(GuideTargetRegistryTest, TheLaterOwnerWinsAndTheEarlierNodesDepartureLeavesItsEntry) {
  gfx::Control* first = add("First");
  gfx::Control* second = add("Second");
  a.register_target("farm_tab", first);
  b.register_target("farm_tab", second);
  EXPECT_EQ(a.get_registered_target("farm_tab"), second) << "one table for every instance";
  tree.root()->remove_child(first);  // its departure hook runs and finds a newer node
  EXPECT_EQ(a.get_registered_target("farm_tab"), second);
  // Removing by id alone takes whatever the entry holds.
  a.unregister_target("farm_tab");
  EXPECT_EQ(b.get_registered_target("farm_tab"), nullptr);
}

TEST_F(GuideTargetRegistryTest, LeavingTheTreeRemovesTheEntryOnceAndAFreedNodeReadsAsNone) {
  gfx::Control* c = add("C");
  a.register_target("tool_till", c);
  a.register_target("tool_till", c);  // no second hook
  std::unique_ptr<Node> out = tree.root()->remove_child(c);
  EXPECT_EQ(a.get_registered_target("tool_till"), nullptr);
  tree.root()->add_child(std::move(out));
  EXPECT_EQ(a.get_registered_target("tool_till"), nullptr) << "found again only once registered anew";

  // An owner gone before its node: no hook left, and the freed node reads as none.
  gfx::Control* d = add("D");
  {
    GuideTargetRegistry gone;
    gone.register_target("action_rest", d);
  }
  tree.root()->remove_child(d);
  EXPECT_EQ(a.get_registered_target("action_rest"), nullptr);
}

TEST_F(GuideTargetRegistryTest, AControlOutsideTheTreeIsNotReturnedAndAHiddenOneIs) {
  auto loose = std::make_unique<gfx::Control>("Loose");
  a.register_target("farm_plot_1", loose.get());
  EXPECT_EQ(a.get_registered_target("farm_plot_1"), nullptr);
  gfx::Control* in = tree.root()->add_child(std::move(loose));
  EXPECT_EQ(a.get_registered_target("farm_plot_1"), in) << "the entry stayed while it was outside";
  in->hide();
  EXPECT_EQ(a.get_registered_target("farm_plot_1"), in);
}

}  // namespace
}  // namespace tv::ui
