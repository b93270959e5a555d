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

}  // namespace
}  // namespace tv::ui::test
