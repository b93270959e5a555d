// The map canvas: where the map's geometry puts a node at each zoom and view
// width, the zoom steps and their limits, a pan that never selects, the
// kit's drag threshold between a tap and a pan, and the edge the scroll stops at.

#include "ui/components/explore/WastelandMapCard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using gfx::Vec2;
using test::ScreenHarness;

// The geometry the map view model always sends.
const Value MAP_GEOMETRY{{"map_canvas_size", {{"x", 941}, {"y", 1672}}},
                         {"node_space_size", {{"x", 820}, {"y", 1200}}},
                         {"node_offset", {{"x", 54}, {"y", 118}}},
                         {"node_area_size", {{"x", 830}, {"y", 1430}}}};

// A node's position is scaled from node space into the node area, moved by the offset, then scaled
// with the canvas. For (410, 240) that is 54 + 410/820 × 830 = 469 and 118 + 240/1200 × 1430 =
// 404. The canvas is never narrower than its own 941 px here, so a 900 px view leaves the scale at
// 1, while a 1000 px view multiplies by 1000/941 and gives 498.41.
TEST(WastelandMapCardGeometryTest, NodesLandWhereTheGeometrySays) {
  const WastelandMapCard::Geometry g = WastelandMapCard::Geometry::from(MAP_GEOMETRY);
  struct Case {
    const char* name;
    Value pos;
    float view_width, zoom;
    Vec2 expected;
  };
  const Case cases[] = {
      {"a 900 px view at 1.0", Value::array({410, 240}), 900, 1.0f, {469, 404}},
      {"the same at 1.28", Value::array({410, 240}), 900, 1.28f, {600.32f, 517.12f}},
      {"a 1000 px view", Value::array({410, 240}), 1000, 1.0f, {498.41f, 429.33f}},
      {"clamped to the corner", Value::array({-50, -20}), 900, 1.0f, {54, 118}},
      {"as a dictionary", Value{{"x", 410}, {"y", 240}}, 900, 1.0f, {469, 404}},
      {"any other form", Value("north"), 900, 1.0f, {54, 118}},
  };
  for (const Case& c : cases) {
    const Vec2 content = g.content_size({c.view_width, 700}, c.zoom);
    // The fallback (0, 0) stands in for a position that cannot be read, which is why the text
    // "north" lands on the bare offset.
    const Vec2 at = g.content_point(WastelandMapCard::read_point(c.pos, {0, 0}), content);
    EXPECT_NEAR(at.x, c.expected.x, 0.02) << c.name;
    EXPECT_NEAR(at.y, c.expected.y, 0.02) << c.name;
  }
  // Without geometry the card's own defaults stand.
  const WastelandMapCard::Geometry d = WastelandMapCard::Geometry::from(Value::object());
  EXPECT_EQ(d.node_space, WastelandMapCard::DEFAULT_NODE_SPACE_SIZE);
  EXPECT_EQ(d.offset, WastelandMapCard::DEFAULT_NODE_OFFSET);
}

class WastelandMapCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
    auto c = std::make_unique<WastelandMapCard>();
    c->set_position({40, 200});
    c->set_size({900, 1200});
    card = h.mount(std::move(c));
    Value data = MAP_GEOMETRY;
    data["current_node_id"] = "home";
    data["selected_node_id"] = "";
    data["nodes"] = Value::array({Value{{"id", "home"}, {"name", "家"}, {"pos", {410, 1000}}},
                                  Value{{"id", "well"}, {"name", "井"}, {"pos", {410, 600}}}});
    data["routes"] = Value::array({Value{{"from", "home"}, {"to", "well"}}});
    card->setup(data);
    // Connected after the first setup, so the lists hold only what the test's own input causes.
    card->node_selected.connect([this](const std::string& id) { selected.push_back(id); });
    card->map_background_clicked.connect([this] { ++background; });
    h.frames(3);
  }
  void TearDown() override {
    if (card != nullptr) h.viewport().remove_child(card);
  }
  // Where a node's centre is on screen now.
  Vec2 on_screen(const std::string& id) const {
    return card->get_marker_parent()->global_position() + card->get_node_position(id);
  }

  ScreenHarness h;
  WastelandMapCard* card = nullptr;
  std::vector<std::string> selected;
  int background = 0;
};

TEST_F(WastelandMapCardTest, ZoomStepsStopAtTheirLimits) {
  // The loop ends when zoom_by reports no change. From 1.0 the levels are 1.18, 1.36, 1.54, 1.72
  // and then 1.8, since a step that would pass the limit is shortened and still counts as a
  // change.
  std::vector<float> levels;
  while (card->zoom_by(0.18f)) levels.push_back(card->zoom_level());
  ASSERT_EQ(levels.size(), 5u);
  EXPECT_NEAR(levels[0], 1.18f, 1e-4);
  EXPECT_FLOAT_EQ(levels.back(), 1.8f);
  EXPECT_FALSE(card->zoom_by(0.18f)) << "nothing past the top";
  // Going down gives 1.62, 1.44, 1.26, 1.08 and a shortened last step to 1.0.
  levels.clear();
  while (card->zoom_by(-0.18f)) levels.push_back(card->zoom_level());
  ASSERT_EQ(levels.size(), 5u);
  EXPECT_NEAR(levels[0], 1.62f, 1e-4);
  EXPECT_FLOAT_EQ(levels.back(), 1.0f);
  // An unknown id gives the origin instead of failing.
  EXPECT_EQ(card->get_node_position("nowhere"), (Vec2{0, 0}));
}

TEST_F(WastelandMapCardTest, ATapSelectsOnceAPanNeverAndTheScrollStopsAtTheEdge) {
  h.tap_at(on_screen("well"));
  EXPECT_EQ(selected, std::vector<std::string>{"well"});
  EXPECT_EQ(card->selected_node_id(), "") << "the card waits for new map data";

  // Exactly the kit's drag threshold is still a tap; a pixel more is a pan.
  const Vec2 at = on_screen("home");
  h.drag(at, {at.x, at.y - gfx::kDragThreshold}, 2);
  EXPECT_EQ(selected.size(), 2u);
  const Vec2 scroll = card->scroll_offset();
  // The same start point can be used again because the drag before it was a tap and left the
  // scroll alone.
  h.drag(at, {at.x, at.y - gfx::kDragThreshold - 1}, 2);
  EXPECT_EQ(selected.size(), 2u);
  EXPECT_NE(card->scroll_offset(), scroll);

  h.drag({400, 800}, {400, 2000}, 6);
  EXPECT_EQ(card->scroll_offset().y, 0) << "never above the top";
  // Each drag is 1100 px, while the 1672 px canvas at zoom 1 leaves only 1672 - 1188 = 484 px to
  // scroll, so the limit is what stops it.
  h.drag({400, 1300}, {400, 200}, 6);
  h.drag({400, 1300}, {400, 200}, 6);
  EXPECT_LE(card->scroll_offset().y, card->content_size().y - 1188);

  // Both nodes sit near x 509 on screen, so x 100 hits neither at any vertical scroll. A count of
  // exactly 1 also shows that the earlier taps and pans were not reported as background clicks.
  h.tap_at({100, 260});
  EXPECT_EQ(background, 1) << "the empty map";
  EXPECT_EQ(selected.size(), 2u);
}

// Unlike a tap, focus_on_node sets the selected id in the card at once, without new map data. The
// twenty frames let the zoom reach its target before it is read.
TEST_F(WastelandMapCardTest, FocusZoomsInPulsesAndTheDefaultViewClearsIt) {
  card->focus_on_node("well");
  card->flash_focus("well");
  h.frames(20);
  EXPECT_NEAR(card->zoom_level(), WastelandMapCard::FOCUS_ZOOM, 1e-4);
  EXPECT_EQ(card->selected_node_id(), "well");
  EXPECT_TRUE(card->pulse_active());
  // The id passed here does not become the selection: the selected id ends up empty.
  card->restore_default_view("home");
  h.frames(20);
  EXPECT_FLOAT_EQ(card->zoom_level(), 1.0f);
  EXPECT_EQ(card->selected_node_id(), "");
  EXPECT_FALSE(card->pulse_active());
}

}  // namespace
}  // namespace tv::ui
