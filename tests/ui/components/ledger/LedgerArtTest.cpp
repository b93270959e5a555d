// The ledger's stand-in pictures: a known picture shows what it stands for,
// anything else the entry's first character, and view paths resolve under
// the packaged art folder.

#include "ui/components/ledger/LedgerArt.h"

#include <gtest/gtest.h>

namespace tv::ui {
namespace {

TEST(LedgerArtTest, StandInsShowWhatThePictureMeansOrTheFirstCharacter) {
  struct Row {
    const char* path;
    const char* name;
    const char* glyph;
  };
  const Row rows[] = {
      {"23_assetV2/resource_water_bowl.png", "每日饮水", "水"},
      {"36_currency/copper_coin.png", "每日现银", "钱"},
      {"23_assetV2/building_farm_plot.png", "后山一号田", "田"},
      {"25_chanye/chanye_016.png", "草木灰皂", "草"},
      {"", "青漪", "青"},
      {"", "", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(LedgerArt::stand_in_glyph(row.path, row.name), row.glyph) << row.path;
}

TEST(LedgerArtTest, ViewPathsResolveUnderTheArtFolder) {
  EXPECT_EQ(LedgerArt::packaged_path("23_assetV2/a.png"), "assets/images/transparent/23_assetV2/a.png");
  EXPECT_EQ(LedgerArt::packaged_path("assets/images/x.png"), "assets/images/x.png");
  EXPECT_EQ(LedgerArt::packaged_path(""), "");
  EXPECT_FALSE(LedgerArt::has_image("no/such/picture.png"));
}

}  // namespace
}  // namespace tv::ui
