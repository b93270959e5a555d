// The drawn buildings: each building in each state is more than a flat shape,
// its plot, its scaffolding and its levels all look different, no two
// buildings look alike, the thing named stands where it should, and the box
// round a building stays clear for the map's ground. The pictures are also
// written a building a row to <build>/screens/places/buildings.png.
#include "ui/components/kit/StandInBuildings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/PlaceProbe.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

namespace fs = std::filesystem;
using gfx::Color;
using State = StandInBuildings::State;

// Pictures closer than this many of the hash's 192 bits read as one picture at a glance.
constexpr size_t MIN_HASH_DISTANCE = 8;
constexpr int W = 156, H = 130;

gfx::Image building(const std::string& id, State state, int level) {
  return picture_on_paper(StandInBuildings::key(id), W, H, StandInBuildings::params(state, level));
}

struct Look {
  const char* what;
  State state;
  int level;
};
const Look LOOKS[] = {{"plot", State::Plot, 0},
                      {"scaffold", State::Scaffold, 0},
                      {"level 1", State::Built, 1},
                      {"level 2", State::Built, 2},
                      {"level 3", State::Built, 3}};

// The buildings that change with their state and level.
bool grows(const std::string& id) {
  return id != "empty_1" && id != "empty_2" && id != "tea_house" && id != "yard" && id != "study";
}

TEST(StandInBuildingsTest, EachStateOfEachBuildingIsDrawnAndLooksItsOwn) {
  std::vector<gfx::Image> sheet_row;
  const fs::path dir = fs::path(TOLVASH_BINARY_DIR) / "screens" / "places";
  fs::create_directories(dir);
  const auto& ids = StandInBuildings::buildings();
  gfx::Image sheet(W * 5, H * int(ids.size()));
  sheet.fill({212, 190, 143, 255});
  for (size_t row = 0; row < ids.size(); ++row) {
    const std::string& id = ids[row];
    std::vector<std::pair<std::string, std::bitset<192>>> seen;
    for (size_t col = 0; col < std::size(LOOKS); ++col) {
      const Look& look = LOOKS[col];
      const gfx::Image img = building(id, look.state, look.level);
      sheet.blit(img, int(col) * W, int(row) * H);
      EXPECT_GE(colour_count(img), 8u) << id << " " << look.what << " is a flat shape";
      if (!grows(id)) continue;
      const auto hash = colour_hash(img);
      for (const auto& [other, h] : seen)
        EXPECT_GE((hash ^ h).count(), MIN_HASH_DISTANCE)
            << id << ": " << look.what << " looks like " << other;
      seen.emplace_back(look.what, hash);
    }
  }
  sheet.save_png((dir / "buildings.png").string());
}

TEST(StandInBuildingsTest, NoTwoBuildingsLookAlike) {
  const auto& ids = StandInBuildings::buildings();
  std::vector<std::bitset<192>> hashes;
  for (const std::string& id : ids) hashes.push_back(colour_hash(building(id, State::Built, 1)));
  for (size_t i = 0; i < ids.size(); ++i)
    for (size_t j = i + 1; j < ids.size(); ++j)
      EXPECT_GE((hashes[i] ^ hashes[j]).count(), MIN_HASH_DISTANCE)
          << ids[i] << " and " << ids[j] << " look alike";
}

struct Placed {
  const char* id;
  State state;
  int level;
  Mark mark;
};

// The thing a picture is named after stands where an eye looks for it.
TEST(StandInBuildingsTest, TheThingNamedStandsWhereItShould) {
  const Color FIRE = Color::hex(0xE8741E), WATER = Color::hex(0x6FA4B8), BAMBOO = Color::hex(0xC8AE6A);
  const Color ROPE = Color::hex(0xDCC699), RED = UIStyle::COLOR_STAMP_RED, SPROUT = Color::hex(0x6F8F3A);
  const std::vector<Placed> rows = {
      {"forge", State::Built, 1, {"the furnace's fire, low", 0.2f, 0.6f, 0.5f, 1.f, FIRE, 0.15f}},
      {"well", State::Built, 3, {"water in the trough beside it", 0.7f, 0.7f, 1.f, 0.9f, WATER, 0.1f}},
      {"farm", State::Built, 2, {"sprouts along the furrows", 0.1f, 0.4f, 0.9f, 0.9f, SPROUT, 0.18f}},
      {"house", State::Built, 3, {"the red gate in the yard wall", 0.4f, 0.6f, 0.6f, 0.9f, RED, 0.15f}},
      {"watchtower", State::Built, 2, {"the banner up by the deck", 0.6f, 0.0f, 0.95f, 0.5f, RED, 0.15f}},
      {"house", State::Scaffold, 1, {"the bamboo mast over the site", 0.05f, 0.0f, 0.7f, 0.4f, BAMBOO, 0.1f}},
      {"barracks", State::Plot, 0, {"the strings staked on the ground", 0.0f, 0.75f, 1.f, 0.95f, ROPE, 0.1f}},
      {"warehouse",
       State::Plot,
       0,
       {"its footing stones laid", 0.1f, 0.7f, 0.7f, 0.9f, Color::hex(0x958B7B), 0.1f}},
  };
  for (const Placed& row : rows) {
    const gfx::Image img = building(row.id, row.state, row.level);
    EXPECT_TRUE(holds(img, row.mark)) << row.id << ": " << row.mark.what;
  }
}

// A building stands on its patch of earth; the top corners of its box stay clear for the map's ground.
TEST(StandInBuildingsTest, TheBoxRoundABuildingStaysClear) {
  for (const std::string& id : StandInBuildings::buildings())
    for (const Look& look : LOOKS)
      for (const gfx::Rect2 corner : {gfx::Rect2{0, 0, 0.12f, 0.12f}, gfx::Rect2{0.88f, 0, 0.12f, 0.12f}})
        EXPECT_GE(clear_share(StandInBuildings::key(id), W, H, corner,
                              StandInBuildings::params(look.state, look.level)),
                  0.9f)
            << id << " " << look.what << " fills a corner of its box";
}

TEST(StandInBuildingsTest, ABuildingNobodyDrewIsAPlotNotAnEmptyBox) {
  EXPECT_FALSE(StandInBuildings::knows("granary_of_next_chapter"));
  EXPECT_GE(colour_count(building("granary_of_next_chapter", State::Built, 2)), 8u);
}

}  // namespace
}  // namespace tv::ui::test
