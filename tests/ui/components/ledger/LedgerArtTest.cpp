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

// What the kit draws for the ledger's pictures: the thing each names, a person always as a bust (of the
// one named when the path names nobody), and nothing for a picture nobody drew (the disc stays).
TEST(LedgerArtTest, EachPictureIsDrawnAsWhatItShows) {
  struct Row {
    const char* path;
    const char* name;
    bool person;
    const char* key;
  };
  const Row rows[] = {
      {"23_assetV2/building_farm_plot.png", "后山一号田", false, "thing/field"},
      {"11_tech_ui/tech_lock_badge.png", "荒地", false, "thing/lock"},
      {"23_assetV2/building_kiln_workshop.png", "石灰窑", false, "thing/kiln"},
      {"23_assetV2/resource_water_bowl.png", "每日饮水", false, "thing/water_bowl"},
      {"25_chanye/chanye_016.png", "草木灰皂", false, "item/soap_bar"},
      {"00_npc/body/GuQingYi_Half.png", "青漪", true, "portrait/vuz"},
      {"", "青漪", true, "portrait/vuz"},
      {"no/such/face.png", "阿福", true, "portrait/阿福"},
      {"no/such/picture.png", "某物", false, ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(LedgerArt::drawn_key(row.path, row.name, row.person), row.key) << row.path << " " << row.name;
}

TEST(LedgerArtTest, ViewPathsResolveUnderTheArtFolder) {
  EXPECT_EQ(LedgerArt::packaged_path("23_assetV2/a.png"), "assets/images/transparent/23_assetV2/a.png");
  EXPECT_EQ(LedgerArt::packaged_path("assets/images/x.png"), "assets/images/x.png");
  EXPECT_EQ(LedgerArt::packaged_path(""), "");
  EXPECT_FALSE(LedgerArt::has_image("no/such/picture.png"));
}

}  // namespace
}  // namespace tv::ui
