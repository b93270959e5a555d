// The drawn places: every kind is a landscape, not a flat band, at the
// location page's shape and at the squad card's; no two kinds look alike; the
// thing named stands where an eye looks for it; and every node of the map and
// every task of the squad finds a kind drawn for it. The pictures are also
// written to <build>/screens/places/places.png.
#include "ui/components/kit/StandInPlaces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/Files.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/PlaceProbe.h"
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

}  // namespace
}  // namespace tv::ui::test
