// The stand-in pictures on their pages, as a new player meets them at 1080 x
// 1920: each page opened through the router with a new game, its picture more
// than a flat box, the words painted on it (a shop's sign, the hall's name,
// what the hunting ground's marks mean) read as texts, and the things it is
// named after found by their colours where they stand. Every page is also
// written to <build>/screens/standin_<route>.png.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "services/session/GameSession.h"
#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/screens/ending/BadEndingVideoScreen.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

using gfx::Color;
using ::testing::Contains;

// Each row names a route, the parameters it opens with and what its screenshot must hold. The
// parameterised test starts a router over a new session, navigates, lets the page run, then reads
// the visible texts and probes the saved image for colours. Both kinds of area are fractions of
// the whole screen, but the picture is given as x, y, width, height and a mark as left, top,
// right, bottom. The last test uses no router: it plays the game data to an ending and mounts the
// ending screen itself.
struct PageRow {
  const char* route;
  Value params;
  gfx::Rect2 picture;              // where the picture lies on the screen (fractions)
  std::vector<const char*> texts;  // words painted on the picture
  std::vector<Mark> marks;
};

const Color RED = UIStyle::COLOR_STAMP_RED;
const Color GOLD = UIStyle::COLOR_GRAIN_GOLD;

// Called when googletest expands the parameters, before a test body runs, so rows must be plain
// data that needs no harness, services or session. An empty text list skips the word check; the
// colour count still applies.
std::vector<PageRow> rows() {
  return {
      {"market",
       Value::object(),
       {0, 0.08f, 1, 0.85f},
       {"米行粮栈", "百货铺", "牙行订单", "恒通当铺", "当"},
       {{"grain sacks at the grain shop", 0.015f, 0.18f, 0.445f, 0.45f, Color::hex(0xB89A6A), 0.12f},
        {"bolts of cloth at the general store", 0.555f, 0.18f, 0.985f, 0.45f, RED, 0.15f},
        {"the broker's order papers", 0.015f, 0.48f, 0.445f, 0.75f, Color::hex(0xEDDAB4), 0.12f}}},
      {"general_store",
       Value::object(),
       {0, 0.07f, 1, 0.45f},
       {"集市·百货铺"},
       {{"a red bolt of cloth", 0, 0.07f, 1, 0.52f, RED, 0.15f},
        {"an indigo jar", 0, 0.07f, 1, 0.52f, Color::hex(0x2E4A6B), 0.12f}}},
      {"trade_orders",
       Value::object(),
       {0, 0.07f, 1, 0.5f},
       {"牙行订单"},
       {{"an order pinned on the board", 0, 0.07f, 1, 0.55f, Color::hex(0xD9C39D), 0.08f},
        {"its red seal", 0, 0.07f, 1, 0.55f, RED, 0.15f}}},
      {"pawn_shop",
       Value::object(),
       {0, 0.07f, 1, 0.47f},
       {"恒通当铺", "当"},
       {{"the counter's gold edge", 0, 0.2f, 1, 0.5f, GOLD, 0.15f}}},
      {"cooking",
       Value::object(),
       {0, 0.17f, 1, 0.57f},
       {},
       {{"the fire in the stove", 0.38f, 0.64f, 0.62f, 0.745f, Color::hex(0xE8741E), 0.2f},
        {"the peppers hung from the beam", 0.84f, 0.04f, 0.94f, 0.22f, RED, 0.15f}}},
      {"hunting",
       Value::object(),
       {0, 0.12f, 1, 0.75f},
       {"体力", "下山"},
       // A new game's meadow holds no animal yet (no tracks before day 3): its pines and the dial.
       {{"the pines of the back mountain", 0.0f, 0.2f, 1.0f, 0.36f, Color::hex(0x1C2A1A), 0.1f},
        {"the dial's gold ring", 0.575f, 0.64f, 0.96f, 0.85f, GOLD, 0.15f}}},
      {"story_cinematic",
       Value::object(),
       {0.05f, 0.1f, 0.9f, 0.45f},
       {},
       {{"the pale dawn sky", 0.05f, 0.1f, 0.95f, 0.5f, Color::hex(0xE9C89A), 0.12f},
        {"the torn roof's thatch", 0.05f, 0.1f, 0.95f, 0.55f, Color::hex(0xC7A574), 0.08f}}},
      {"tea_house",
       Value::object(),
       {0.1f, 0.06f, 0.8f, 0.16f},
       {"烬原茶馆", "茶"},
       {{"the seated guest", 0.7f, 0.05f, 1, 0.24f, Color::hex(0x2E4A6B), 0.1f},
        {"a red lantern", 0.05f, 0.05f, 0.95f, 0.24f, RED, 0.15f}}},
      {"wasteland_map",
       Value{{"_world_hub_passthrough", true}},
       {0.02f, 0.2f, 0.96f, 0.75f},
       {},
       {{"the river through the land", 0.02f, 0.2f, 0.98f, 0.98f, UIStyle::COLOR_FARM_PROGRESS_WATER, 0.12f},
        {"pines on the back mountain", 0.02f, 0.2f, 0.98f, 0.98f, Color::hex(0x2A3A1E), 0.12f}}},
      {"world_hub",
       Value{{"layer", "home"}},
       {0, 0.15f, 1, 0.5f},
       {},
       {{"the lit window", 0.35f, 0.1f, 0.64f, 0.27f, Color::hex(0xB09060), 0.15f},
        {"the rice vat", 0.36f, 0.38f, 0.52f, 0.5f, Color::hex(0x4A3020), 0.08f},
        {"the bin's wooden lid pushed aside", 0.44f, 0.37f, 0.54f, 0.42f, Color::hex(0x8A5E36), 0.15f},
        {"the stove's mud-brick body", 0.8f, 0.58f, 0.94f, 0.66f, Color::hex(0x8A6A48), 0.12f}}},
      {"world_hub",
       Value{{"layer", "home"}, {"home_space", "outer"}},
       {0, 0.15f, 1, 0.5f},
       {},
       {{"the vat's gourd ladle", 0.69f, 0.4f, 0.83f, 0.46f, Color::hex(0xC8A050), 0.15f},
        {"grain spread on the drying mat", 0.52f, 0.55f, 0.64f, 0.62f, Color::hex(0xD8B458), 0.15f}}},
      {"world_hub",
       Value{{"layer", "world"}},
       {0, 0.15f, 1, 0.5f},
       {},
       {{"pines of the back mountain", 0.68f, 0.33f, 1, 0.44f, Color::hex(0x1C2A1A), 0.12f},
        {"the dry riverbed", 0.3f, 0.38f, 0.65f, 0.56f, Color::hex(0xC7A574), 0.15f}}},
      {"world_hub",
       Value{{"layer", "manor"}},
       {0, 0.15f, 1, 0.5f},
       {},
       {{"the fields in rows", 0.3f, 0.34f, 0.62f, 0.52f, Color::hex(0x6F7A3E), 0.15f},
        {"the tea house's pennant", 0.15f, 0.17f, 0.25f, 0.28f, RED, 0.2f}}},
  };
}

// Routes, services and session are in place before the router is mounted, so a page it opens can
// find them. The closing frame steps the tree once before the caller navigates. The tree owns the
// router, so the returned pointer must not outlive the harness.
AppRouter* start_router(ScreenHarness& h) {
  RouteScreens::register_all();
  h.install_services();
  h.tree().root()->add_child(std::make_unique<GameSession>());
  AppRouter* router = h.mount(std::make_unique<AppRouter>());
  h.frame();
  return router;
}

// Googletest finds this by argument-dependent lookup, so it has to stay in PageRow's namespace.
// Without it a failing case would print the row as raw bytes instead of its route.
void PrintTo(const PageRow& row, std::ostream* os) { *os << row.route; }

// Holds no state: each case builds its own harness, router and session, so one page's game does
// not carry over into the next.
class StandInPageTest : public ::testing::TestWithParam<PageRow> {};

TEST_P(StandInPageTest, ShowsWhatItsPictureStandsFor) {
  const PageRow& row = GetParam();
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  AppRouter* router = start_router(h);
  router->navigate_to(row.route, row.params, false);
  // Thirty steps of 0.05 move the page on by 1.5 in all before its texts and pixels are read.
  h.frames(30, 0.05);
  const auto texts = h.visible_texts();
  // Contains compares whole entries, so the "当" in the pawn shop's row needs a text of its own;
  // "恒通当铺" does not satisfy it.
  for (const char* want : row.texts) EXPECT_THAT(texts, Contains(want)) << "painted words";
  // Keeps the world_hub rows from overwriting each other's screenshot: layer "home" with
  // home_space "outer" gives standin_world_hub_home_outer, while a row with neither parameter adds
  // nothing.
  const std::string layer =
      (row.params.contains("layer") ? "_" + row.params["layer"].get<std::string>() : std::string()) +
      (row.params.contains("home_space") ? "_" + row.params["home_space"].get<std::string>() : std::string());
  const std::string path = h.screenshot(std::string("standin_") + row.route + layer);
  ASSERT_FALSE(path.empty());
  const auto img = gfx::Image::load(path);
  ASSERT_TRUE(img.has_value());
  // Only the picture's own rectangle is counted, so colourful controls elsewhere on the page
  // cannot make up for a flat box. Exactly 40 colours still fails.
  EXPECT_GT(colour_count(*img, row.picture), 40u) << "a picture, not a flat box";
  for (const Mark& m : row.marks) EXPECT_TRUE(holds(*img, m)) << "missing: " << m.what;
}

// Googletest needs unique case names made of letters, digits and underscores. The route alone
// would repeat for world_hub, so layer and home_space are added, as in world_hub_home and
// world_hub_home_outer. A new row that differs in another parameter only would clash.
INSTANTIATE_TEST_SUITE_P(Pages, StandInPageTest, ::testing::ValuesIn(rows()), [](const auto& info) {
  const Value& p = info.param.params;
  return std::string(info.param.route) +
         (p.is_object() && p.contains("layer") ? "_" + p["layer"].get<std::string>() : "") +
         (p.is_object() && p.contains("home_space") ? "_" + p["home_space"].get<std::string>() : "");
});

TEST(StandInPagesTest, ABadEndingWithoutItsFilmShowsTheFallenEstateNeverBlack) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  // Set before the game data is created, so resource files read from here on resolve under the
  // test resources.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
  // With the story consumed, two rests and no other action are enough to end the run. If the
  // chapter's rules change so that they no longer are, the ASSERT below stops the test before the
  // ending screen is judged against a game still running.
  for (int i = 0; i < 2; ++i)
    hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  ASSERT_EQ(hub->run_status(), "ending");
  auto* screen = h.mount(std::make_unique<BadEndingVideoScreen>());
  // The screen gets a plain pointer while hub keeps ownership here, and gets it before setup() so
  // the data is there when setup() runs.
  screen->set_game_data_center(hub.get());
  screen->setup(Value::object());
  h.frames(3);
  const std::string path = h.screenshot("standin_bad_ending_video");
  const auto img = gfx::Image::load(path);
  ASSERT_TRUE(img.has_value());
  // The two checks cover each other: a plain grey screen would pass the light check but not the
  // colour count, and a dark screen could have many colours yet still be too dim.
  EXPECT_GT(mean_light(*img), 0.12f) << "never black";
  EXPECT_GT(colour_count(*img), 40u);
  EXPECT_TRUE(holds(*img, {"the red dusk over the estate", 0, 0.2f, 1, 0.55f, Color::hex(0xB0502A), 0.15f}));
  EXPECT_TRUE(holds(*img, {"the dead tree", 0.7f, 0.5f, 0.95f, 0.8f, UIStyle::COLOR_INK, 0.1f}));
}

}  // namespace
}  // namespace tv::ui::test
