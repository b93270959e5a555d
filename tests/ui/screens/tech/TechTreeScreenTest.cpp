// The tech tree page on a real game: the farm branch and its lines, a node
// opened in the drawer and researched from its action (once, however fast the
// taps come), a branch tab, the help card, the drawer folded, a focus given by
// the route, and a foreign command that never reaches the hub.

#include "ui/screens/tech/TechTreeScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/tech/TechConnectorLayer.h"
#include "ui/screens/tech/TechTreeNode.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class TechTreeScreenTest : public test::GameScreenFixture {
 protected:
  TechTreeScreenTest() : GameScreenFixture(Value{{"weather_seed", 17}}) {}
  void TearDown() override {
    if (screen != nullptr) screen->queue_free();
    if (h.ok()) h.frames(2);
  }
  TechTreeScreen* open(const Value& extra = Value::object()) {
    screen = GameScreenFixture::open<TechTreeScreen>(extra);
    h.frames(4);
    return screen;
  }

  TechTreeScreen* screen = nullptr;
};

TEST_F(TechTreeScreenTest, TheFarmBranchShowsItsNodesAndTheirLines) {
  open();
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("薪火天工录"));
  EXPECT_THAT(texts, Contains("知识点 120"));
  EXPECT_THAT(texts, Contains("已点亮技艺  0/23"));
  EXPECT_THAT(texts, Contains("农事活路"));
  EXPECT_THAT(texts, Contains("选种"));
  EXPECT_THAT(texts, Not(Contains("炭窑烧制"))) << "another branch's node";
  EXPECT_FALSE(screen->detail_open());
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  // One line per parent on the page: the farm branch's four links, none from another branch.
  EXPECT_EQ(screen->connectors()->lines().size(), 4u);
  h.screenshot("tech_tree");
}

// The knowledge held, the nodes landed and the progress are each read once: the header carries the
// points, the summary row the landed nodes and the share.
TEST_F(TechTreeScreenTest, EachFactOfTheHeaderIsShownOnce) {
  open();
  int knowledge = 0, landed = 0, share = 0;
  for (const std::string& t : h.visible_texts()) {
    knowledge += t.find("120") != std::string::npos || t.find("知识点") != std::string::npos;
    landed += t.find("0/23") != std::string::npos;
    share += t.find('%') != std::string::npos;
  }
  EXPECT_EQ(knowledge, 1) << ::testing::PrintToString(h.visible_texts());
  EXPECT_EQ(landed, 1) << ::testing::PrintToString(h.visible_texts());
  EXPECT_EQ(share, 1) << ::testing::PrintToString(h.visible_texts());
  EXPECT_THAT(h.visible_texts(), Contains("尚未开题")) << "the current research keeps its chip";
}

// A line joins two cards without running through any card's name or state, in every branch: the
// farm branch's links between neighbouring tiers and the defence branch's, which skip tiers.
TEST_F(TechTreeScreenTest, LinesNeverCrossACardsWords) {
  open();
  auto segments_cross = [](gfx::Vec2 a, gfx::Vec2 b, const gfx::Rect2& r) {
    // Sampled along the segment: a dashed line of width 6 crosses a box when a point of it lies inside.
    for (int i = 0; i <= 200; ++i) {
      const gfx::Vec2 p = a + (b - a) * (float(i) / 200.f);
      if (p.x > r.pos.x - 3 && p.x < r.pos.x + r.size.x + 3 && p.y > r.pos.y - 3 &&
          p.y < r.pos.y + r.size.y + 3)
        return true;
    }
    return false;
  };
  int pictures = 0;
  for (const char* branch : {"农事活路", "营建防务", "工坊百艺"}) {
    ASSERT_TRUE(h.tap_text(branch)) << branch;
    h.frames(4);
    const gfx::Vec2 origin = screen->connectors()->global_position();
    std::vector<gfx::Rect2> words;  // every card's name and state line
    std::vector<tv::Node*> todo{screen};
    while (!todo.empty()) {
      tv::Node* n = todo.back();
      todo.pop_back();
      for (tv::Node* child : n->get_children()) todo.push_back(child);
      auto* c = dynamic_cast<gfx::Control*>(n);
      if (c != nullptr && (n->name() == "NameLabel" || n->name() == "StateLabel") && h.is_seen(c))
        words.push_back(c->global_rect());
    }
    ASSERT_FALSE(words.empty()) << branch;
    ASSERT_FALSE(screen->connectors()->lines().empty()) << branch;
    for (const TechConnectorLayer::Line& line : screen->connectors()->lines())
      for (size_t i = 0; i + 1 < line.points.size(); ++i)
        for (const gfx::Rect2& r : words)
          EXPECT_FALSE(segments_cross(origin + line.points[i], origin + line.points[i + 1], r))
              << branch << ": a line runs through words at " << r.pos.x << "," << r.pos.y;
    h.screenshot("tech_tree_lines_" + std::to_string(++pictures));
  }
}

TEST_F(TechTreeScreenTest, ANodeOpensInTheDrawerAndItsResearchStartsOnce) {
  open();
  ASSERT_NE(screen->card("farmyard_manure"), nullptr);
  ASSERT_TRUE(h.tap(screen->card("farmyard_manure")));
  h.frames(30);
  EXPECT_TRUE(screen->detail_open());
  ASSERT_EQ(sent_types(), std::vector<std::string>{"tech.select_node"});
  EXPECT_EQ(sent[0]["node_id"], "farmyard_manure");
  EXPECT_THAT(h.visible_texts(), Contains("开始研究"));
  EXPECT_THAT(h.visible_texts(), Contains(HasSubstr("解锁条件：")));
  h.screenshot("tech_tree_drawer");

  sent.clear();
  ASSERT_TRUE(h.tap_text("开始研究"));
  h.frames(1);
  ASSERT_EQ(sent_types(), std::vector<std::string>{"tech.start_research"});
  EXPECT_TRUE(screen->command_busy());
  // The drawer now offers the running research's own actions; a quick second tap is ignored.
  ASSERT_TRUE(h.tap_text("暂停研究"));
  h.frames(1);
  EXPECT_EQ(sent.size(), 1u);
  h.advance(0.5);
  EXPECT_FALSE(screen->command_busy());
  EXPECT_THAT(h.visible_texts(), Contains(HasSubstr("进度0%")));
  EXPECT_EQ(TechTreeNode::state_line(Value{{"state", "researching"}}), "研究中");
  EXPECT_THAT(h.visible_texts(), Contains("研究中"));

  // The progress block belongs to the node being researched only.
  ASSERT_TRUE(h.tap(screen->card("seed_selection")));
  h.frames(30);
  EXPECT_THAT(h.visible_texts(), Not(Contains(HasSubstr("进度0%"))));

  // The fold button closes the drawer.
  ASSERT_TRUE(h.tap_text("收起详情"));
  h.advance(0.4);
  EXPECT_FALSE(screen->detail_open());
  EXPECT_THAT(h.visible_texts(), Not(Contains("收起详情")));
}

TEST_F(TechTreeScreenTest, ALockedActionIsExplainedAndNotSent) {
  open();
  ASSERT_TRUE(h.tap(screen->card("simple_fertilizer")));
  h.frames(30);
  sent.clear();
  auto* list = dynamic_cast<ActionChoiceList*>(
      h.find("TechTreeScreen/DetailDrawer/DrawerColumn/DrawerScroll/DrawerContent/ActionList"));
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->buttons().empty());
  EXPECT_EQ(get_string(list->buttons()[0]->action_data, "title"), "条件未齐");
  ASSERT_TRUE(h.tap(list->buttons()[0]));
  h.frames(2);
  EXPECT_TRUE(sent.empty());
  EXPECT_THAT(toast_body(), HasSubstr("条件未齐暂时办不成"));
}

TEST_F(TechTreeScreenTest, ABranchTabSelectsItsFirstOpenNode) {
  open();
  ASSERT_TRUE(h.tap_text("工坊百艺"));
  h.frames(4);
  ASSERT_EQ(sent_types(), std::vector<std::string>{"tech.select_node"});
  EXPECT_EQ(sent[0]["node_id"], "charcoal_kiln");
  EXPECT_NE(screen->card("charcoal_kiln"), nullptr);
  EXPECT_EQ(screen->card("seed_selection"), nullptr) << "the farm branch left the page";
  EXPECT_FALSE(screen->detail_open()) << "a tab neither opens nor closes the drawer";
  // The kiln feeds smelting and glass; the parents in other branches (clean water, lime) draw no line.
  EXPECT_EQ(screen->connectors()->lines().size(), 2u);
}

TEST_F(TechTreeScreenTest, TheHelpCardRepeatsTheNodeAndClosesOnItsButton) {
  open(Value{{"focus_id", "seed_selection"}});
  EXPECT_TRUE(screen->detail_open()) << "a focus opens the drawer at once";
  ASSERT_TRUE(h.tap_text("？"));
  h.frames(3);
  EXPECT_THAT(h.visible_texts(), Contains("农事活路 · 一阶 · 生存得粮"));
  EXPECT_THAT(h.visible_texts(), Contains("挑过的种苗出得齐，耐旱棉种也能下地"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("tech_help_popup");
  ASSERT_TRUE(h.tap_text("我知道了"));
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Not(Contains("我知道了")));
}

TEST_F(TechTreeScreenTest, OnlyTechCommandsReachTheHub) {
  open();
  sent.clear();
  EXPECT_TRUE(screen->dispatch_tech(Value{{"type", "workshop.craft"}, {"recipe_id", "water_bag"}}).empty());
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(
      screen->dispatch_tech(Value{{"type", "tech.select_node"}, {"node_id", "fire_control"}}).empty());
  EXPECT_EQ(sent_types(), std::vector<std::string>{"tech.select_node"});
}

TEST(TechTreeNodeTest, StateLinesAndFrames) {
  struct Row {
    Value data;
    const char* line;
    const char* frame;
  };
  const std::vector<Row> rows = {
      {Value{{"state", "unlocked"}}, "1/1", "completed"},
      {Value{{"state", "unlocked"}, {"selected", true}}, "1/1", "selected"},
      {Value{{"state", "available"}}, "可研究", "available"},
      {Value{{"state", "available"}, {"can_afford", false}}, "条件未齐", "available"},
      {Value{{"state", "researching"}}, "研究中", "researching"},
      {Value{{"state", "locked"}, {"state_text", "未解锁"}}, "未解锁", "locked"},
      {Value::object(), "待解锁", "locked"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(TechTreeNode::state_line(r.data), r.line) << r.data;
    EXPECT_EQ(TechTreeNode::frame_for(r.data), r.frame) << r.data;
  }
}

}  // namespace
}  // namespace tv::ui

namespace tv::ui {
namespace {

class TechTreeScreenSizeTest : public test::GameScreenFixture {
 protected:
  TechTreeScreenSizeTest()
      : GameScreenFixture(Value{{"weather_seed", 17}}, test::ScreenHarness::PHONE_SMALL) {}
};

TEST_F(TechTreeScreenSizeTest, TheTreeAndItsDrawerOnASmallPhone) {
  auto* screen = open<TechTreeScreen>();
  h.frames(4);
  EXPECT_THAT(h.visible_texts(), ::testing::Contains("选种"));
  EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), ::testing::IsEmpty());
  h.screenshot("tech_tree_720");
  ASSERT_TRUE(h.tap(screen->card("seed_selection")));
  h.frames(30);
  EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
  h.screenshot("tech_tree_720_drawer");
  screen->queue_free();
  h.frames(2);
}

// On either phone a branch tab holds its seal, name and count: the count never crosses the tab's edge.
class TechTreeTabsTest : public test::GameScreenFixture, public ::testing::WithParamInterface<gfx::Size2i> {
 protected:
  TechTreeTabsTest() : GameScreenFixture(Value{{"weather_seed", 17}}, GetParam()) {}
};

TEST_P(TechTreeTabsTest, EachBranchTabHoldsItsNameAndCount) {
  const gfx::Size2i phone = GetParam();
  auto* screen = open<TechTreeScreen>();
  h.frames(4);
  int tabs = 0;
  std::vector<const tv::Node*> todo{screen};
  while (!todo.empty()) {
    const tv::Node* n = todo.back();
    todo.pop_back();
    for (const tv::Node* c : n->get_children()) todo.push_back(c);
    const auto* tab = dynamic_cast<const gfx::Control*>(n);
    if (tab == nullptr || tab->name().rfind("CategoryTab_", 0) != 0) continue;
    ++tabs;
    const gfx::Rect2 box = tab->global_rect();
    for (const char* part : {"Label", "Count"}) {
      const auto* words = dynamic_cast<const gfx::Control*>(tab->get_node(std::string("Column/") + part));
      ASSERT_NE(words, nullptr) << tab->name() << " " << part;
      const gfx::Rect2 r = words->global_rect();
      EXPECT_LE(r.end().y, box.end().y - 3) << phone.w << " " << tab->name() << " " << part;
      EXPECT_GE(r.pos.y, box.pos.y) << phone.w << " " << tab->name() << " " << part;
    }
  }
  EXPECT_EQ(tabs, 5) << phone.w;
  screen->queue_free();
  h.frames(2);
}

INSTANTIATE_TEST_SUITE_P(Phones, TechTreeTabsTest,
                         ::testing::Values(test::ScreenHarness::PORTRAIT, test::ScreenHarness::PHONE_SMALL),
                         [](const auto& info) { return std::to_string(info.param.w); });

// Every node of the branch shows its own emblem: the two "简易" nodes, fertiliser and irrigation, no longer
// share one character on a disc.
TEST_F(TechTreeScreenTest, EachNodeShowsItsOwnEmblem) {
  open();
  EXPECT_THAT(h.visible_texts(), Not(Contains("简"))) << "a node's initial on a disc";
  const std::string shot = h.screenshot("tech_tree_emblems");
  std::vector<test::IconPlace> nodes;
  for (const char* id : {"seed_selection", "farmyard_manure", "clean_water_knowledge", "simple_fertilizer",
                         "simple_irrigation", "alkali_soil_control", "crop_rotation"}) {
    auto* node = dynamic_cast<gfx::Control*>(screen->find_child(std::string("TechNode_") + id, true));
    ASSERT_NE(node, nullptr) << id;
    auto* icon = dynamic_cast<gfx::Control*>(node->find_child("Icon", true));
    ASSERT_NE(icon, nullptr) << id;
    EXPECT_TRUE(test::picture_drawn_at(shot, icon->global_rect())) << id;
    nodes.push_back({id, icon->global_rect()});
  }
  EXPECT_TRUE(test::all_differ(shot, nodes)) << "no two nodes alike";
}

}  // namespace
}  // namespace tv::ui
