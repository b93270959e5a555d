// The wasteland map as a player meets it in a real game: a tap on a place opens
// the drawer, go and scout play their journeys while taps are ignored, a camp or
// return has its slot once the squad stands away from home, a locked action
// explains itself, the station modal sends nothing on cancel, and the route
// is reached from the world layer and left by its back button; each place on
// the map is drawn as itself.

#include "ui/screens/explore/WastelandMapScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/TextFinder.h"
#include "ui/components/explore/WastelandJourneyLayer.h"
#include "ui/components/explore/WastelandMapCard.h"
#include "ui/components/explore/WastelandStationModal.h"
#include "ui/components/explore/WorldMapOverlay.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/StandInPlaces.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/RouterFixture.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

// Texts leaving the screen, but for the place names the map's own frame cuts.
std::vector<std::string> outside(const ScreenHarness& h, GameDataCenter& hub) {
  std::vector<std::string> out;
  for (const std::string& t : h.texts_outside_screen()) {
    bool place = false;
    for (const Value& n : hub.snapshot()->at("explore_overview")["nodes"])
      if (t.rfind(get_string(n, "name") + " @", 0) == 0) place = true;
    if (!place) out.push_back(t);
  }
  return out;
}

// Overlapping texts, but for the markers' own texts (names, icon characters, the
// squad and station marks), which scroll under the drawer and the floating tools.
std::vector<std::string> overlaps(const ScreenHarness& h, GameDataCenter& hub) {
  std::vector<std::string> marks{"队", "守"};
  for (const Value& n : hub.snapshot()->at("explore_overview")["nodes"]) {
    marks.push_back(get_string(n, "name"));
    marks.push_back(get_string(n, "icon"));
  }
  std::vector<std::string> out;
  for (const std::string& t : h.overlapping_texts()) {
    const size_t cut = t.find(" / ");
    const std::string a = t.substr(0, cut), b = cut == std::string::npos ? "" : t.substr(cut + 3);
    if (std::find(marks.begin(), marks.end(), a) == marks.end() &&
        std::find(marks.begin(), marks.end(), b) == marks.end())
      out.push_back(t);
  }
  return out;
}

bool sees(const ScreenHarness& h, const std::string& text) {
  for (const std::string& t : h.visible_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

class WastelandMapScreenTest : public test::GameScreenFixture {
 protected:
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  void open(const Value& params = Value::object()) {
    screen = GameScreenFixture::open<WastelandMapScreen>(params);
    h.frames(4);
  }
  std::vector<std::string> types() const { return sent_types(); }
  std::string current() const { return get_string(hub->state()["explore"], "current_node_id"); }
  bool tap_slot(const char* slot) {
    return h.tap_path(std::string("WastelandMapScreen/WastelandMapLayout/DetailPanel/DetailMargin/DetailVBox/"
                                  "ActionGrid/") +
                      slot);
  }

  WastelandMapScreen* screen = nullptr;
};

TEST_F(WastelandMapScreenTest, TheRoutesPassUnderThePlacesNamesNotThroughThem) {
  open();
  const std::vector<gfx::SeenText> seen = gfx::TextFinder::seen_texts(&h.viewport());
  ASSERT_TRUE(sees(h, "干涸河床")) << "the map's places are on screen";
  const std::vector<std::string> struck = test::sweep::stroke_faults(h.app().build_draw_list(1.f), seen);
  // The places open to the party; a locked one is drawn faded whole, its slip too.
  for (const char* open_place : {"干涸河床", "后山林地", "废弃村落"})
    EXPECT_THAT(struck, ::testing::Not(::testing::Contains(std::string("struck\t") + open_place)))
        << open_place;
}

// No map icons ship: each place's ring holds the place drawn by its kind, not its first character, and
// two kinds of place never look alike.
TEST_F(WastelandMapScreenTest, EachPlaceOnTheMapIsDrawnAsItself) {
  open();
  const std::string shot = h.screenshot("wasteland_map_places");
  std::vector<test::IconPlace> drawn;
  std::set<std::string> kinds;
  for (const Value& n : hub->snapshot()->at("explore_overview")["nodes"]) {
    const std::string id = get_string(n, "id");
    auto* marker = screen->find_child("Node_" + id, true);
    ASSERT_NE(marker, nullptr) << id;
    const auto* picture = dynamic_cast<const gfx::Control*>(marker->find_child("IconPicture", true));
    ASSERT_NE(picture, nullptr) << id;
    if (!h.is_seen(picture)) continue;
    const gfx::Rect2 r = picture->global_rect();
    EXPECT_GE(test::colour_count(test::cut(shot, r)), 8u) << id << "'s ring holds a flat disc";
    // Places of one kind share their picture; one of each kind is compared.
    if (kinds.insert(StandInPlaces::kind_of_location(id)).second) drawn.push_back({id, r});
  }
  // No place is a character on a disc: no text on the map is a place's icon character alone.
  const std::vector<std::string> texts = h.visible_texts();
  for (const Value& n : hub->snapshot()->at("explore_overview")["nodes"]) {
    const std::string glyph = get_string(n, "icon");
    if (!glyph.empty()) {
      EXPECT_EQ(std::count(texts.begin(), texts.end(), glyph), 0) << glyph;
    }
  }
  EXPECT_GE(drawn.size(), 4u) << "the map shows the places it names";
  EXPECT_TRUE(test::all_differ(shot, drawn));
}

TEST_F(WastelandMapScreenTest, ATapOnAPlaceSelectsItAndOpensTheDrawer) {
  open();
  for (const char* text :
       {"烬原行图", "食物", "水源", "体力", "士气", "全部地点", "放大", "干涸河床", "烬原村"})
    EXPECT_TRUE(sees(h, text)) << text;
  EXPECT_FALSE(screen->overlay()->drawer_visible()) << "the drawer waits for the first selection";
  EXPECT_EQ(outside(h, *hub), std::vector<std::string>{});
  h.screenshot("wasteland_map_village");

  ASSERT_TRUE(h.tap_text("干涸河床"));
  h.frames(8, 0.05);
  ASSERT_EQ(types(), std::vector<std::string>{"explore.select_node"});
  EXPECT_EQ(get_string(sent[0], "node_id"), "riverbed");
  EXPECT_TRUE(screen->overlay()->drawer_visible());
  EXPECT_TRUE(sees(h, "【庇护所 · 安全】"));
  EXPECT_TRUE(sees(h, "前往探索"));
  EXPECT_TRUE(sees(h, "派人哨探"));
  EXPECT_TRUE(sees(h, "消耗：体力6｜"));
  EXPECT_TRUE(sees(h, "驻守：未安排"));
  EXPECT_GT(screen->overlay()->map_card()->zoom_level(), 1.2f) << "the drawer focuses the place";
  EXPECT_EQ(outside(h, *hub), std::vector<std::string>{});
  EXPECT_EQ(overlaps(h, *hub), std::vector<std::string>{});
  h.screenshot("wasteland_map_drawer");

  // The danger filter keeps the dangerous places and the squad's own two.
  ASSERT_TRUE(h.tap_text("危险区域"));
  h.frames(3);
  EXPECT_EQ(screen->overlay()->active_filter(), "danger");
  EXPECT_NE(screen->overlay()->map_card()->marker("riverbed"), nullptr);
  EXPECT_NE(screen->overlay()->map_card()->marker("village"), nullptr);
  EXPECT_NE(screen->overlay()->map_card()->marker("ruins"), nullptr);
  EXPECT_EQ(screen->overlay()->map_card()->marker("liu_well"), nullptr);
  EXPECT_EQ(sent.size(), 1u) << "a filter sends nothing";
}

TEST_F(WastelandMapScreenTest, GoAndScoutPlayTheirJourneysAndTapsWaitForThem) {
  open(Value{{"focus_id", "riverbed"}});
  ASSERT_EQ(types(), std::vector<std::string>{"explore.select_node"})
      << "a focus selects before the first view";
  sent.clear();
  ASSERT_TRUE(tap_slot("PrimaryAction"));
  h.frames(2);
  ASSERT_EQ(types(), std::vector<std::string>{"explore.travel"});
  EXPECT_EQ(current(), "riverbed");
  EXPECT_TRUE(screen->animating());
  WastelandJourneyLayer* journey = screen->overlay()->journey_layer();
  EXPECT_TRUE(journey->is_active());
  EXPECT_NE(journey->marker_piece(), nullptr);
  h.frames(4, 0.15);
  h.screenshot("wasteland_map_travel");
  EXPECT_TRUE(h.tap_text("刘家老井"));
  EXPECT_EQ(types(), std::vector<std::string>{"explore.travel"}) << "taps wait for the journey";

  h.frames(10, 0.3);
  EXPECT_FALSE(screen->animating());
  EXPECT_GT(journey->dust_spawned(), 0);
  EXPECT_TRUE(sees(h, "当前所在地"));
  // Away from home the camp and the return have their slots beside the station.
  EXPECT_TRUE(sees(h, "安营喘息"));
  EXPECT_TRUE(sees(h, "折回村中"));
  EXPECT_TRUE(sees(h, "安排驻守"));
  h.screenshot("wasteland_map_arrived");

  sent.clear();
  ASSERT_TRUE(h.tap_text("刘家老井"));
  h.frames(20);
  ASSERT_EQ(types(), std::vector<std::string>{"explore.select_node"});
  ASSERT_TRUE(tap_slot("SecondaryAction"));
  h.frames(2);
  ASSERT_EQ(types(), (std::vector<std::string>{"explore.select_node", "explore.scout"}));
  EXPECT_TRUE(screen->animating());
  EXPECT_TRUE(journey->is_active());
  h.frames(8, 0.3);
  EXPECT_FALSE(screen->animating());
  const Value& scouted = hub->state()["explore"]["scouted_node_ids"];
  EXPECT_NE(std::find(scouted.begin(), scouted.end(), Value("liu_well")), scouted.end());
}

TEST_F(WastelandMapScreenTest, TheReturnGoesHomeAndALockedCampOnlyExplains) {
  open(Value{{"focus_id", "riverbed"}});
  ASSERT_TRUE(tap_slot("PrimaryAction"));
  h.frames(12, 0.3);
  ASSERT_EQ(current(), "riverbed");
  sent.clear();
  // A new game has no water for a camp: the slot is disabled and the host explains.
  ASSERT_TRUE(tap_slot("SecondaryAction"));
  h.frames(2);
  EXPECT_TRUE(sent.empty());
  screen->press_action("camp");
  h.frames(2);
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(sees(h, "行动受阻"));

  ASSERT_TRUE(tap_slot("PrimaryAction"));
  h.frames(2);
  ASSERT_EQ(types(), std::vector<std::string>{"explore.return_village"});
  EXPECT_EQ(current(), "village");
  EXPECT_FALSE(screen->animating()) << "the return does not hold the page";
  h.frames(8, 0.3);
  EXPECT_FALSE(screen->overlay()->journey_layer()->is_active());
}

TEST_F(WastelandMapScreenTest, TheStationModalListsTheRosterAndCancelSendsNothing) {
  open(Value{{"focus_id", "riverbed"}});
  ASSERT_TRUE(tap_slot("PrimaryAction"));
  h.frames(12, 0.3);
  sent.clear();
  ASSERT_TRUE(tap_slot("StationAction"));
  h.frames(3);
  WastelandStationModal* modal = screen->overlay()->station_modal();
  ASSERT_TRUE(modal->is_open());
  EXPECT_TRUE(sees(h, "安排短期驻守"));
  EXPECT_TRUE(sees(h, "青漪\u3000已编入出行队伍")) << "a busy member says why";
  EXPECT_FALSE(modal->confirm_enabled());
  EXPECT_NE(modal->preview_text().find("契约不足"), std::string::npos);
  EXPECT_EQ(outside(h, *hub), std::vector<std::string>{});
  h.screenshot("wasteland_map_station_modal");
  ASSERT_TRUE(h.tap_text("确认驻守"));
  h.frames(2);
  EXPECT_TRUE(sent.empty()) << "a disabled confirm sends nothing";
  ASSERT_TRUE(h.tap_text("暂不安排"));
  h.frames(2);
  EXPECT_FALSE(modal->is_open());
  EXPECT_TRUE(sent.empty());
}

TEST_F(WastelandMapScreenTest, DragPansZoomToolsStepAndTheBackgroundClosesTheDrawer) {
  open(Value{{"focus_id", "riverbed"}});
  h.frames(8, 0.05);
  WastelandMapCard* card = screen->overlay()->map_card();
  ASSERT_TRUE(screen->overlay()->drawer_visible());
  sent.clear();
  const gfx::Vec2 before = card->scroll_offset();
  const gfx::Rect2 r = card->global_rect();
  h.drag({r.pos.x + r.size.x * 0.6f, r.pos.y + 300}, {r.pos.x + r.size.x * 0.6f - 120, r.pos.y + 180});
  h.frames(2);
  EXPECT_TRUE(sent.empty()) << "a pan selects nothing";
  EXPECT_NE(card->scroll_offset(), before);

  const float zoom = card->zoom_level();
  ASSERT_TRUE(h.tap_text("放大"));
  h.frames(2);
  EXPECT_NEAR(card->zoom_level(), std::min(1.8f, zoom + 0.18f), 1e-4);
  for (int i = 0; i < 6; ++i) h.tap_text("放大");
  EXPECT_FLOAT_EQ(card->zoom_level(), 1.8f);
  ASSERT_TRUE(h.tap_text("归位"));
  h.frames(2);
  EXPECT_FLOAT_EQ(card->zoom_level(), 1.0f);

  // A tap on the empty sand closes the drawer and zooms back out.
  h.tap_at({r.pos.x + r.size.x * 0.5f, r.pos.y + 40});
  h.frames(8, 0.05);
  EXPECT_FALSE(screen->overlay()->drawer_visible());
  EXPECT_TRUE(sent.empty());
}

// The map on a 720 phone, laid out at its own size.
class WastelandMapNarrowTest : public test::GameScreenFixture {
 protected:
  WastelandMapNarrowTest() : GameScreenFixture(Value::object(), ScreenHarness::PHONE_SMALL) {}
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  // The sweep's findings of these kinds, each "kind\ttext".
  std::vector<std::string> faults_of(std::initializer_list<std::string_view> kinds) {
    std::vector<std::string> out;
    for (const std::string& f : test::sweep::screen_faults(h.viewport()))
      for (std::string_view k : kinds)
        if (f.rfind(std::string(k) + "\t", 0) == 0) out.push_back(f);
    return out;
  }
  WastelandMapScreen* screen = nullptr;
};

// The figures and the date read whole, and no filter or tool lies on a place's name.
TEST_F(WastelandMapNarrowTest, TheHeadersFiguresReadWholeAndNoButtonLiesOnThePlaces) {
  screen = open<WastelandMapScreen>();
  h.frames(4);
  ASSERT_TRUE(sees(h, "干涸河床"));
  EXPECT_THAT(faults_of({"ellipsis", "clip"}), ::testing::IsEmpty());
  for (const std::string& f : faults_of({"covered"})) {
    EXPECT_EQ(f.find("FilterRail"), std::string::npos) << f;
    EXPECT_EQ(f.find("MapTools"), std::string::npos) << f;
  }
  // The filters still filter from their strip.
  ASSERT_TRUE(h.tap(h.find("WastelandMapScreen/WastelandMapLayout/MapRegion/FilterRail/Filter_trade")));
  h.frames(4);
  EXPECT_FALSE(sees(h, "干涸河床")) << "the trade filter leaves the riverbed off the map";
}

// The drawer of a chosen place stands on the screen with its lines whole.
TEST_F(WastelandMapNarrowTest, APlacesDrawerStandsOnTheScreenWithItsLinesWhole) {
  screen = open<WastelandMapScreen>(Value{{"focus_id", "post"}});
  h.frames(12, 0.05);
  ASSERT_TRUE(screen->overlay()->drawer_visible());
  const gfx::Control* drawer = h.find("WastelandMapScreen/WastelandMapLayout/DetailPanel");
  ASSERT_NE(drawer, nullptr);
  const gfx::Rect2 r = drawer->global_rect();
  EXPECT_GE(r.pos.x, 0.f);
  EXPECT_LE(r.end().x, 720.5f);
  EXPECT_LE(r.end().y, 1280.5f) << "the drawer runs off the screen's foot";
  // The map's own frame cuts the names of places scrolled to its edge; the drawer's lines are whole.
  for (const std::string& f : faults_of({"ellipsis", "clip", "cut"}))
    EXPECT_EQ(f.find("NodeLayer/"), 4u) << f;
}

// The map on each phone it is laid out for: no road drawn through a place's name or the squad's
// mark, no filter's glyph across its button's border.
class WastelandMapPhoneTest : public test::GameScreenFixture,
                              public ::testing::WithParamInterface<gfx::Size2i> {
 protected:
  WastelandMapPhoneTest() : GameScreenFixture(Value::object(), GetParam()) {}
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  WastelandMapScreen* screen = nullptr;
};

TEST_P(WastelandMapPhoneTest, NoRoadRunsThroughAWordAndEveryGlyphKeepsToItsButton) {
  screen = open<WastelandMapScreen>();
  h.frames(4);
  ASSERT_TRUE(sees(h, "烬原村"));
  ASSERT_TRUE(sees(h, "队"));
  EXPECT_THAT(
      test::sweep::stroke_faults(h.app().build_draw_list(1.f), gfx::TextFinder::seen_texts(&h.viewport())),
      ::testing::IsEmpty());
  std::vector<std::string> crossing;
  for (const std::string& f : test::sweep::screen_faults(h.viewport()))
    if (f.rfind("border\t", 0) == 0) crossing.push_back(f);
  EXPECT_THAT(crossing, ::testing::IsEmpty());
}

// With the post chosen, the drawer lies on no place's name: the map moves each place clear of it
// or wholly under it, on a long phone too, where the map is barely taller than its view.
TEST_P(WastelandMapPhoneTest, TheDrawerLiesOnNoPlacesNameBesideTheChosenOne) {
  screen = open<WastelandMapScreen>(Value{{"focus_id", "post"}});
  h.frames(12, 0.05);
  ASSERT_TRUE(screen->overlay()->drawer_visible());
  ASSERT_TRUE(sees(h, "荒野驿站"));
  for (const std::string& f : test::sweep::screen_faults(h.viewport()))
    EXPECT_EQ(f.find("DetailPanel over"), std::string::npos) << f;
}

INSTANTIATE_TEST_SUITE_P(Phones, WastelandMapPhoneTest,
                         ::testing::Values(ScreenHarness::PORTRAIT, ScreenHarness::PHONE_LONG,
                                           ScreenHarness::PHONE_SMALL),
                         [](const ::testing::TestParamInfo<gfx::Size2i>& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

class WastelandMapRouteTest : public test::RouterFixture {};

TEST_F(WastelandMapRouteTest, ReachedFromTheWorldLayerAndLeftByItsBackButton) {
  gfx::LayoutRegistry::shared().add(WastelandMapScreen::LAYOUT_PATH,
                                    [] { return std::make_unique<WastelandMapScreen>(); });
  router->navigate_to("world_hub", Value{{"layer", "world"}}, false);
  h.frames(3);
  router->navigate_to(WastelandMapScreen::ROUTE,
                      Value{{"_world_hub_passthrough", true}, {"focus_id", "riverbed"}}, true);
  h.frames(6);
  ASSERT_EQ(route(), WastelandMapScreen::ROUTE);
  ASSERT_NE(dynamic_cast<WastelandMapScreen*>(router->current_screen()), nullptr);
  EXPECT_TRUE(sees(h, "干涸河床"));
  ASSERT_TRUE(h.tap_text("← 返回"));
  h.frames(4);
  EXPECT_EQ(route(), "world_hub");
}

}  // namespace
}  // namespace tv::ui
