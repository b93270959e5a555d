// The village maps as a player sees them, on phones 1080 and 720 wide: every
// building of the build map and every place of the overview drawn where it
// stands, its name beside its picture (never over it, nor over a
// neighbour's), a building's picture changing when its work starts, a
// packaged picture shown in place of the drawn one, and the pictures painted
// once: an idle frame paints and uploads nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Image.h"
#include "engine/gfx/Label.h"
#include "ui/components/PackagedPictures.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/components/village/MapHotspot.h"
#include "ui/components/village/VillageBuildMapCard.h"
#include "ui/components/village/VillageOverviewMapCard.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/village/VillageBuildScreen.h"
#include "ui/screens/village/VillageOverviewScreen.h"

namespace tv::ui {
namespace {

using gfx::Rect2;
using test::ScreenHarness;

// A name reads as beside its picture when no more than this apart.
constexpr float BESIDE = 16.f;

float gap_between(const Rect2& a, const Rect2& b) {
  const float dx = std::max({0.f, a.pos.x - b.end().x, b.pos.x - a.end().x});
  const float dy = std::max({0.f, a.pos.y - b.end().y, b.pos.y - a.end().y});
  return std::max(dx, dy);
}

bool meet(const Rect2& a, const Rect2& b) { return !a.intersection(b).empty(); }

// What a player reads and sees of one hotspot: its name's box and its picture's box on screen.
struct Seen {
  std::string name;
  Rect2 label, picture;
};

Seen seen_of(const gfx::Control* spot, const char* picture, const char* label) {
  const auto* l = dynamic_cast<const gfx::Label*>(spot->find_child(label, true));
  const auto* p = dynamic_cast<const gfx::Control*>(spot->find_child(picture, true));
  if (l == nullptr || p == nullptr) return {};
  return {l->text(), l->global_rect(), p->global_rect()};
}

// Every name on its own side of its picture, close to it and over no other picture; the names of `whole`
// wholly within the map.
void expect_names_beside(const std::vector<Seen>& all, const Rect2& map, const std::string& where,
                         const std::vector<std::string>& whole) {
  for (const Seen& s : all) {
    SCOPED_TRACE(where + ": " + s.name);
    EXPECT_FALSE(meet(s.label, s.picture)) << "the name is written over its picture";
    EXPECT_LE(gap_between(s.label, s.picture), BESIDE) << "the name stands away from its picture";
    if (std::find(whole.begin(), whole.end(), s.name) != whole.end()) {
      EXPECT_EQ(map.intersection(s.label), s.label) << "the name leaves the map";
    }
    for (const Seen& other : all)
      if (&other != &s) {
        EXPECT_FALSE(meet(s.label, other.picture)) << "it covers " << other.name;
      }
  }
}

gfx::Image crop(const gfx::Image& img, const Rect2& r) {
  const int x0 = std::max(0, int(r.pos.x)), y0 = std::max(0, int(r.pos.y));
  const int w = std::max(1, std::min(img.width() - x0, int(r.size.x)));
  const int hh = std::max(1, std::min(img.height() - y0, int(r.size.y)));
  gfx::Image out(w, hh);
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < w; ++x) out.set_pixel(x, y, img.pixel(x0 + x, y0 + y));
  return out;
}

class VillageMapPicturesTest : public test::GameScreenFixture, public ::testing::WithParamInterface<int> {
 protected:
  VillageMapPicturesTest()
      // Each phone lays the pages out by its own size.
      : GameScreenFixture(Value::object(),
                          GetParam() == 1080 ? ScreenHarness::PORTRAIT : ScreenHarness::PHONE_SMALL) {}
  void TearDown() override {
    if (page != nullptr) h.viewport().remove_child(page);
  }
  // A manor a few weeks on: buildings at every level, plots still bare, the house being raised.
  void grow_the_manor() {
    ASSERT_TRUE(hub->apply_effects(
        Value{{"inventory_change", {{"wood_bundle", 40}, {"stone_chunk", 40}, {"clay_lump", 40}}}}));
    ASSERT_TRUE(
        get_bool(hub->dispatch(Value{{"type", "manor.upgrade"}, {"building_id", "house"}}), "success"));
    Value levels = hub->state()["manor"]["building_levels"];
    for (const auto& [id, level] : {std::pair{"well", 2},
                                    {"warehouse", 1},
                                    {"workshop", 3},
                                    {"watchtower", 2},
                                    {"wall", 3},
                                    {"earth_wall", 1},
                                    {"forge", 2},
                                    {"observatory", 3},
                                    {"farm", 2}})
      levels[id] = level;
    ASSERT_TRUE(hub->apply_effects(Value{{"manor_change", {{"building_levels", levels}}}}));
    sent.clear();
  }
  VillageBuildScreen* open_build() {
    auto s = std::make_unique<VillageBuildScreen>();
    s->set_game_data_center(hub.get());
    auto* screen = h.mount(std::move(s));
    page = screen;
    h.frames(4);
    return screen;
  }
  VillageOverviewScreen* open_overview() {
    auto s = std::make_unique<VillageOverviewScreen>();
    s->set_game_data_center(hub.get());
    auto* screen = h.mount(std::move(s));
    page = screen;
    h.frames(4);
    return screen;
  }
  std::string name(const char* what) const { return std::string(what) + "_" + std::to_string(GetParam()); }
  // Every hotspot picture wholly inside `map` on a screenshot: more than a flat mark, at least a twelfth
  // of the map wide.
  void expect_drawn(const gfx::Control* layer, const char* picture, const Rect2& map,
                    const std::string& shot_name) {
    const auto shot = gfx::Image::load(h.screenshot(shot_name));
    ASSERT_TRUE(shot.has_value());
    const float px = float(shot->width()) / h.viewport().viewport_size().x;
    int looked = 0;
    for (const MapHotspot* spot : hotspots(layer)) {
      const auto* pic = dynamic_cast<const gfx::Control*>(spot->find_child(picture, true));
      ASSERT_NE(pic, nullptr) << spot->name();
      const Rect2 r = pic->global_rect();
      if (map.intersection(r) != r) continue;
      ++looked;
      EXPECT_GE(r.size.x, map.size.x / 12) << spot->name() << " is drawn as a mark";
      EXPECT_GE(test::colour_count(crop(*shot, {r.pos * px, r.size * px})), 8u) << spot->name() << " is flat";
    }
    EXPECT_GE(looked, 3) << "too few pictures in sight";
  }
  static std::vector<const MapHotspot*> hotspots(const gfx::Control* layer) {
    std::vector<const MapHotspot*> out;
    std::vector<const tv::Node*> todo{layer};
    while (!todo.empty()) {
      const tv::Node* n = todo.back();
      todo.pop_back();
      if (const auto* spot = dynamic_cast<const MapHotspot*>(n); spot != nullptr && spot->is_visible())
        out.push_back(spot);
      for (const tv::Node* c : n->get_children()) todo.push_back(c);
    }
    return out;
  }

  gfx::Control* page = nullptr;
};

TEST_P(VillageMapPicturesTest, EveryBuildingOfTheBuildMapHasItsNameBesideIt) {
  grow_the_manor();
  VillageBuildScreen* screen = open_build();
  VillageBuildMapCard* card = screen->map_card();
  const Rect2 frame = card->map_frame()->global_rect();
  std::vector<std::string> ids;
  for (tv::Node* n : card->map_frame()->find_child("NodeLayer", true)->get_children())
    if (dynamic_cast<MapHotspot*>(n) != nullptr)
      ids.push_back(n->name().substr(std::string("BuildNode_").size()));
  ASSERT_GE(ids.size(), 13u) << "every building of the manor and its two plots";
  for (const std::string& id : ids) {
    // Brought to the middle of the map, as the page does for a chosen building.
    card->center_on_building(id);
    h.frames(2);
    auto* spot = dynamic_cast<gfx::Control*>(card->map_frame()->find_child("BuildNode_" + id, true));
    ASSERT_NE(spot, nullptr) << id;
    EXPECT_TRUE(h.is_seen(dynamic_cast<gfx::Control*>(spot->find_child("BuildingStateIcon", true))))
        << id << ": its picture is not seen";
    // The names of every building in sight at once: none over a picture, each beside its own.
    const std::string own = seen_of(spot, "BuildingStateIcon", "NameLabel").name;
    std::vector<Seen> all;
    for (tv::Node* n : spot->get_parent()->get_children()) {
      auto* other = dynamic_cast<gfx::Control*>(n);
      if (dynamic_cast<MapHotspot*>(n) == nullptr || !other->is_visible()) continue;
      const Seen s = seen_of(other, "BuildingStateIcon", "NameLabel");
      if (!frame.intersection(s.label).empty()) all.push_back(s);
    }
    expect_names_beside(all, frame, id, {own});
  }
  // Each building is drawn, not marked: a picture of its own, of a size to read on the map.
  card->center_on_building("house");
  h.frames(2);
  expect_drawn(card->map_frame(), "BuildingStateIcon", frame, name("village_map_buildings"));
}

TEST_P(VillageMapPicturesTest, EveryPlaceOfTheOverviewHasItsNameBesideIt) {
  grow_the_manor();
  VillageOverviewScreen* screen = open_overview();
  VillageOverviewMapCard* card = screen->map_card();
  // Scrolled to, as a player does on a phone whose screen ends under it.
  ASSERT_TRUE(h.scroll_into_view(card));
  h.frames(2);
  const Rect2 map = card->global_rect();
  std::vector<Seen> all;
  for (const char* route :
       {"world_hub", "tech_tree", "village_build", "farm_field", "workshop", "tea_house", "defense_event"}) {
    auto* spot = dynamic_cast<gfx::Control*>(card->find_child(std::string("VillageRoute_") + route, true));
    ASSERT_NE(spot, nullptr) << route;
    EXPECT_TRUE(h.is_seen(dynamic_cast<gfx::Control*>(spot->find_child("Picture", true)))) << route;
    all.push_back(seen_of(spot, "Picture", "PlaceName"));
    EXPECT_FALSE(all.back().name.empty()) << route;
  }
  std::vector<std::string> names;
  for (const Seen& s : all) names.push_back(s.name);
  expect_names_beside(all, map, "overview", names);
  expect_drawn(card, "Picture", map, name("village_overview_places"));
}

// A place's plate reads in two lines, its name over its status, each whole on its line.
TEST_P(VillageMapPicturesTest, EveryPlacesPlateReadsItsNameOverOneLineOfItsStatus) {
  grow_the_manor();
  VillageOverviewScreen* screen = open_overview();
  for (const char* route :
       {"world_hub", "tech_tree", "village_build", "farm_field", "workshop", "tea_house", "defense_event"}) {
    auto* spot = screen->map_card()->find_child(std::string("VillageRoute_") + route, true);
    ASSERT_NE(spot, nullptr) << route;
    for (const char* line : {"PlaceName", "PlaceDetail"}) {
      const auto* l = dynamic_cast<const gfx::Label*>(spot->find_child(line, true));
      ASSERT_NE(l, nullptr) << route << " " << line;
      SCOPED_TRACE(std::string(route) + " " + line + ": " + l->text());
      EXPECT_FALSE(l->text().empty());
      EXPECT_EQ(l->line_count(), 1) << "it runs onto another line";
      EXPECT_EQ(l->text().find("…"), std::string::npos) << "it is cut short";
      EXPECT_GE(l->size().x + 0.5f, l->get_combined_minimum_size().x) << "it is cut by its plate";
    }
  }
}

TEST_P(VillageMapPicturesTest, StartingTheWorkTurnsAPlotIntoScaffolding) {
  VillageBuildScreen* screen = open_build();
  VillageBuildMapCard* card = screen->map_card();
  auto picture_of = [&](const std::string& id) {
    card->center_on_building(id);
    h.frames(2);
    auto* spot = card->map_frame()->find_child("BuildNode_" + id, true);
    const auto* pic = dynamic_cast<const gfx::Control*>(spot->find_child("BuildingStateIcon", true));
    const auto shot = gfx::Image::load(h.screenshot(name("village_map_well")));
    EXPECT_TRUE(shot.has_value());
    const float px = float(shot->width()) / h.viewport().viewport_size().x;
    const Rect2 r = pic->global_rect();
    return crop(*shot, {r.pos * px, r.size * px});
  };
  const gfx::Image plot = picture_of("well");
  ASSERT_TRUE(hub->apply_effects(Value{{"inventory_change", {{"stone_chunk", 40}, {"wood_bundle", 40}}}}));
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "manor.upgrade"}, {"building_id", "well"}}), "success"));
  screen->setup(Value::object());
  h.frames(3);
  const gfx::Image site = picture_of("well");
  EXPECT_GE((test::colour_hash(plot) ^ test::colour_hash(site)).count(), 8u)
      << "the well's plot looks the same as its building site";
}

TEST_P(VillageMapPicturesTest, APictureIsPaintedOnceAndAnIdleFrameUploadsNothing) {
  grow_the_manor();
  open_build();
  h.screenshot(name("village_map_first"));  // the first drawing paints every picture at its size
  const int painted = StandInPicture::painted_count();
  h.frames(3);
  h.screenshot(name("village_map_idle"));
  EXPECT_EQ(StandInPicture::painted_count(), painted) << "a picture was painted again";
  EXPECT_EQ(h.app().texture_uploads_last_frame(), 0) << "an idle frame uploaded a texture";
}

INSTANTIATE_TEST_SUITE_P(Widths, VillageMapPicturesTest, ::testing::Values(1080, 720),
                         [](const auto& info) { return "w" + std::to_string(info.param); });

// A building whose packaged picture ships shows it; the others are drawn.
TEST(VillageMapPackagedPictureTest, APackagedPictureTakesTheDrawnBuildingsPlace) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  test::PackagedPictures pictures;
  pictures.add("assets/images/test/well_complete.png", 64, 64);
  auto* card = h.mount(std::make_unique<VillageBuildMapCard>());
  card->set_full_rect();
  card->setup(Value{{"selected_building_id", "well"},
                    {"buildings",
                     {{{"id", "well"},
                       {"name", "水井"},
                       {"image", "assets/images/test/well_complete.png"},
                       {"image_state", "complete"},
                       {"level", "等级 1"}},
                      {{"id", "house"},
                       {"name", "民居"},
                       {"image", "assets/images/test/missing.png"},
                       {"image_state", "complete"},
                       {"level", "等级 1"}}}}});
  h.frames(4);
  const auto shot = gfx::Image::load(h.screenshot("village_map_packaged"));
  ASSERT_TRUE(shot.has_value());
  const float px = float(shot->width()) / h.viewport().viewport_size().x;
  auto centre_colour = [&](const char* id) {
    const auto* pic = dynamic_cast<const gfx::Control*>(
        card->find_child(std::string("BuildNode_") + id, true)->find_child("BuildingStateIcon", true));
    const Rect2 r = pic->global_rect();
    return shot->pixel(int((r.pos.x + r.size.x / 2) * px), int((r.pos.y + r.size.y / 2) * px));
  };
  const gfx::Color shipped{200 / 255.f, 180 / 255.f, 140 / 255.f, 1};
  EXPECT_LT(test::colour_distance(centre_colour("well"), shipped), 0.05f)
      << "the shipped picture is not shown";
  EXPECT_GT(test::colour_distance(centre_colour("house"), shipped), 0.05f)
      << "a missing picture leaves the drawn house";
}

}  // namespace
}  // namespace tv::ui
