// The drawn places: every kind is a landscape, not a flat band, at the
// location page's shape and at the squad card's; no two kinds look alike; the
// thing named stands where an eye looks for it; and every node of the map and
// every task of the squad finds a kind drawn for it. The pictures are also
// written to <build>/screens/places/places.png.
#include "ui/components/kit/StandInPlaces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "engine/gfx/ScrollContainer.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/PlaceProbe.h"
#include "ui/components/kit/StandInBuildings.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/gallery/KitGalleryScreen.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

namespace fs = std::filesystem;
using gfx::Color;

constexpr size_t MIN_HASH_DISTANCE = 8;
// The location page's band and the squad card's strip.
constexpr int PAGE_W = 500, PAGE_H = 236, CARD_W = 420, CARD_H = 128;

gfx::Image place(const std::string& kind, int w = PAGE_W, int h = PAGE_H) {
  return picture_on_paper(StandInPlaces::key(kind), w, h);
}

TEST(StandInPlacesTest, EveryKindIsALandscapeOfItsOwnAtBothShapes) {
  const auto& kinds = StandInPlaces::kinds();
  gfx::Image sheet(PAGE_W + CARD_W, PAGE_H * int(kinds.size()));
  sheet.fill({212, 190, 143, 255});
  std::vector<std::bitset<192>> page_hashes, card_hashes;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const gfx::Image page = place(kinds[i]), card = place(kinds[i], CARD_W, CARD_H);
    sheet.blit(page, 0, int(i) * PAGE_H);
    sheet.blit(card, PAGE_W, int(i) * PAGE_H);
    EXPECT_GE(colour_count(page), 16u) << kinds[i] << " is a flat band";
    EXPECT_GE(colour_count(card), 16u) << kinds[i] << " is a flat band on the card";
    page_hashes.push_back(colour_hash(page));
    card_hashes.push_back(colour_hash(card));
  }
  const fs::path dir = fs::path(TOLVASH_BINARY_DIR) / "screens" / "places";
  fs::create_directories(dir);
  sheet.save_png((dir / "places.png").string());
  for (size_t i = 0; i < kinds.size(); ++i)
    for (size_t j = i + 1; j < kinds.size(); ++j) {
      EXPECT_GE((page_hashes[i] ^ page_hashes[j]).count(), MIN_HASH_DISTANCE)
          << kinds[i] << " and " << kinds[j] << " look alike";
      EXPECT_GE((card_hashes[i] ^ card_hashes[j]).count(), MIN_HASH_DISTANCE)
          << kinds[i] << " and " << kinds[j] << " look alike on the card";
    }
}

// Every node of the chapter's map and every task of its squad finds a drawn kind of its own: only the
// fog-bound north is the fog, and no task falls back to the bare road.
TEST(StandInPlacesTest, EveryPlaceOfTheMapAndEveryTaskIsDrawnByItsKind) {
  const std::string data = std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/";
  const Value map =
      parse_json(files::read_text(data + "chapter1_explore_map.json").value_or("{}")).value_or(Value());
  ASSERT_TRUE(map.contains("nodes"));
  std::set<std::string> kinds;
  for (const Value& node : map["nodes"]) {
    const std::string id = get_string(node, "id");
    const std::string kind = StandInPlaces::kind_of_location(id);
    EXPECT_TRUE(StandInPlaces::knows(kind)) << id;
    EXPECT_EQ(kind == "fog", get_string(node, "danger_level") == "unknown") << id << " is drawn as " << kind;
    kinds.insert(kind);
  }
  EXPECT_EQ(kinds.size(), map["nodes"].size()) << "two places of the map draw alike";
  const Value squad =
      parse_json(files::read_text(data + "squad_chapter1.json").value_or("{}")).value_or(Value());
  ASSERT_TRUE(squad.contains("tasks"));
  for (const Value& task : squad["tasks"]) {
    const std::string kind =
        StandInPlaces::kind_of_task(get_string(task, "id"), get_string(task, "target_node_id"));
    EXPECT_TRUE(StandInPlaces::knows(kind)) << get_string(task, "id");
    EXPECT_NE(kind, "road") << get_string(task, "id") << " has no place of its own";
  }
  EXPECT_EQ(StandInPlaces::kind_of_task("a_task_of_next_chapter", "riverbed"), "riverbed")
      << "a new task is drawn by the node it targets";
}

struct Placed {
  const char* kind;
  Mark mark;
};

// The thing a place is named after stands where an eye looks for it.
TEST(StandInPlacesTest, TheThingNamedStandsWhereItShould) {
  const Color WATER = UIStyle::COLOR_FARM_PROGRESS_WATER;
  const std::vector<Placed> rows = {
      {"riverbed", {"the last thread of water down the bed", 0.35f, 0.45f, 0.65f, 1.f, WATER, 0.08f}},
      {"marsh", {"open water among the reeds", 0.2f, 0.5f, 0.8f, 0.75f, WATER, 0.12f}},
      {"forest", {"pines across the slope", 0.f, 0.4f, 1.f, 0.8f, Color::hex(0x2E3A26), 0.08f}},
      {"salt_flat", {"the white crust", 0.f, 0.5f, 1.f, 1.f, Color::hex(0xF2EAD8), 0.05f}},
      {"mine", {"sulphur heaped by the adit", 0.6f, 0.7f, 1.f, 1.f, Color::hex(0xE2C23A), 0.12f}},
      {"post", {"the station's red flag", 0.7f, 0.1f, 1.f, 0.5f, UIStyle::COLOR_STAMP_RED, 0.1f}},
  };
  for (const Placed& row : rows)
    EXPECT_TRUE(holds(place(row.kind), row.mark)) << row.kind << ": " << row.mark.what;
}

// The gallery's icons page shows every building in every state and every place, each under its name, as
// a player scrolls down it.
TEST(StandInPlacesTest, TheGallerysIconsPageShowsEveryBuildingAndPlace) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  auto* gallery = h.mount(std::make_unique<KitGalleryScreen>());
  gallery->setup(Value{{"page", "icons"}});
  h.frames(4);
  auto* scroll = dynamic_cast<gfx::ScrollContainer*>(gallery->find_child("iconsPage", true));
  ASSERT_NE(scroll, nullptr);
  std::set<std::string> read;
  for (float y = 0;; y += 900) {
    scroll->set_v_scroll(y);
    h.frames(2);
    for (const std::string& t : h.visible_texts()) read.insert(t);
    if (y >= scroll->max_scroll().y) break;
  }
  std::vector<std::string> wanted = {"建筑", "地点"};
  for (const char* family : {StandInBuildings::FAMILY, StandInPlaces::FAMILY}) {
    const IconFamily* f = StandInIcons::family(family);
    ASSERT_NE(f, nullptr) << family;
    for (const std::string& id : f->ids()) wanted.push_back(f->name(id));
  }
  for (const std::string& name : wanted) EXPECT_TRUE(read.count(name)) << name << " is not in the gallery";
}

}  // namespace
}  // namespace tv::ui::test
