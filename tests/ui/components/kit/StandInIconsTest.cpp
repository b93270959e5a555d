// The drawn icons, family by family: every picture is more than a flat
// shape, no two things draw alike (a small perceptual hash apart), and the
// thing named stands where it should (the stove's fire low, the jar's water
// in its mouth). Each family's pictures are also written side by side to
// <build>/screens/icons/ to be looked at.
#include "ui/components/kit/StandInIcons.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Files.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/StandInItemIcons.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

namespace fs = std::filesystem;
using gfx::Color;

// Two pictures closer than this many of the hash's 192 bits read as the same picture at a glance.
constexpr size_t MIN_HASH_DISTANCE = 8;

void write_sheet(const std::string& family, const std::vector<std::pair<std::string, gfx::Image>>& pictures) {
  constexpr int side = 128, cols = 10;
  const int rows = int((pictures.size() + cols - 1) / cols);
  gfx::Image sheet(cols * side, std::max(1, rows) * side);
  sheet.fill({212, 190, 143, 255});
  for (size_t i = 0; i < pictures.size(); ++i)
    sheet.blit(pictures[i].second, int(i % cols) * side, int(i / cols) * side);
  const fs::path dir = fs::path(TOLVASH_BINARY_DIR) / "screens" / "icons";
  fs::create_directories(dir);
  sheet.save_png((dir / (family + ".png")).string());
  std::ofstream names(dir / (family + ".txt"));
  for (const auto& [key, img] : pictures) names << key << "\n";
}

TEST(StandInIconsTest, EveryFamilysPicturesAreDrawnAndNoTwoThingsLookAlike) {
  std::vector<std::pair<std::string, gfx::Image>> all;
  for (const IconFamily* family : StandInIcons::families()) {
    ASSERT_TRUE(family->ids) << family->id;
    std::vector<std::pair<std::string, gfx::Image>> pictures;
    for (const std::string& id : family->ids()) {
      const std::string key = StandInIcons::key(family->id, id);
      EXPECT_TRUE(StandInIcons::knows(key)) << key;
      gfx::Image img = icon_on_paper(key);
      EXPECT_GE(colour_count(img), 8u) << key << " is a flat shape";
      pictures.emplace_back(key, img);
    }
    EXPECT_FALSE(pictures.empty()) << family->id;
    write_sheet(family->id, pictures);
    all.insert(all.end(), pictures.begin(), pictures.end());
  }
  std::vector<std::bitset<192>> hashes;
  for (const auto& [key, img] : all) hashes.push_back(colour_hash(img));
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_GE((hashes[i] ^ hashes[j]).count(), MIN_HASH_DISTANCE)
          << all[i].first << " and " << all[j].first << " look alike";
}

// Every item the chapter's catalogues and content name draws a picture of its own, not the parcel that
// stands for an id nobody drew.
TEST(StandInIconsTest, EveryItemOfTheChaptersContentHasItsOwnPicture) {
  std::set<std::string> named;
  const std::string data = std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/";
  for (const char* file : {"item_catalog_chapter1.json", "food_chain_items_chapter1.json"}) {
    const Value catalog = parse_json(files::read_text(data + file).value_or("{}")).value_or(Value::object());
    ASSERT_TRUE(catalog.contains("items")) << file;
    for (const Value& item : catalog["items"]) named.insert(get_string(item, "id"));
  }
  for (const std::string& id : named) EXPECT_TRUE(StandInItemIcons::knows(id)) << id << " has no picture";
}

struct Placed {
  const char* key;
  Mark mark;
  Value params = Value();
  bool present = true;  ///< false: the colour must not be there (a cold stove has no fire)
};

// The thing a picture is named after stands where an eye looks for it.
TEST(StandInIconsTest, TheThingNamedStandsWhereItShould) {
  const Color WATER = Color::hex(0x6FA4B8);
  const Color MUDDY = Color::hex(0x8A6A3A);
  const Color FIRE = Color::hex(0xE8741E);
  const std::vector<Placed> rows = {
      {"item/clean_water", {"the water in the jar's mouth", 0.3f, 0.1f, 0.7f, 0.25f, WATER, 0.08f}},
      {"item/dirty_water", {"muddy water in the jar's mouth", 0.3f, 0.1f, 0.7f, 0.25f, MUDDY, 0.08f}},
      {"item/tomato",
       {"the red fruit below its green calyx", 0.25f, 0.5f, 0.75f, 0.8f, Color::hex(0xD23A26), 0.12f}},
      {"item/tomato",
       {"the green calyx on top", 0.35f, 0.22f, 0.65f, 0.36f, UIStyle::COLOR_LIFE_GREEN, 0.15f}},
      {"item/millet_grain",
       {"millet spilt at the sack's foot", 0.55f, 0.82f, 1.f, 1.f, Color::hex(0xE2B84A), 0.1f}},
      {"item/wild_herbs", {"green leaves", 0.2f, 0.1f, 0.8f, 0.7f, Color::hex(0x6A8A3A), 0.12f}},
      // The hub's things, as they stand today.
      {"thing/stove", {"the fire low in the stove's mouth", 0.35f, 0.7f, 0.65f, 0.95f, FIRE, 0.15f}},
      {"thing/stove",
       {"no fire in a cold stove", 0.35f, 0.7f, 0.65f, 0.95f, FIRE, 0.15f},
       {{"lit", false}},
       false},
      {"thing/water_jar", {"the water line in the vat's mouth", 0.3f, 0.2f, 0.7f, 0.3f, WATER, 0.08f}},
      {"thing/water_jar", {"a vat run dry", 0.3f, 0.2f, 0.7f, 0.3f, WATER, 0.08f}, {{"full", false}}, false},
      {"thing/rice_jar", {"grain heaped in the bin", 0.3f, 0.12f, 0.7f, 0.24f, Color::hex(0xD8B458), 0.08f}},
      {"thing/rice_jar",
       {"an empty bin", 0.3f, 0.12f, 0.7f, 0.24f, Color::hex(0xD8B458), 0.08f},
       {{"full", false}},
       false},
      {"thing/xinhuo", {"the fire seed's flame over its kindling", 0.35f, 0.2f, 0.65f, 0.6f, FIRE, 0.15f}},
  };
  for (const Placed& row : rows) {
    const gfx::Image img = icon_on_paper(row.key, 128, row.params);
    EXPECT_EQ(holds(img, row.mark), row.present) << row.key << ": " << row.mark.what;
  }
}

// A day's weather words pick its sign; words that name two things take the one a player would see first.
TEST(StandInIconsTest, TheWeathersWordsPickItsSign) {
  const std::pair<const char*, const char*> rows[] = {{"雷雨", "thing/storm"},
                                                      {"暴雨将至", "thing/storm"},
                                                      {"小雨转晴", "thing/rain"},
                                                      {"晴转多云", "thing/partly_cloudy"},
                                                      {"多云", "thing/cloudy"},
                                                      {"阴风", "thing/cloudy"},
                                                      {"晴", "thing/sun"},
                                                      {"燥热", "thing/sun"},
                                                      {"", ""}};
  for (const auto& [words, key] : rows) EXPECT_EQ(StandInIcons::weather_key(words), key) << words;
}

TEST(StandInIconsTest, AnIdNobodyDrewGetsAParcelWithAMarkOfItsOwn) {
  const gfx::Image a = icon_on_paper("item/a_thing_of_next_chapter");
  const gfx::Image b = icon_on_paper("item/another_thing");
  EXPECT_GE(colour_count(a), 8u);
  EXPECT_GT((colour_hash(a) ^ colour_hash(b)).count(), 0u) << "two unknown ids carry different marks";
  EXPECT_FALSE(StandInIcons::knows("item/a_thing_of_next_chapter"));
  EXPECT_GE(colour_count(icon_on_paper("no_family/thing")), 8u) << "an unknown family still draws";
}

TEST(StandInIconsTest, ARoundPortraitIsAMedallionOverAClearGround) {
  StandInPainter square{120, 120, 1.f}, round{120, 120, 1.f};
  StandInIcons::paint("portrait/vuz", Value(), square);
  StandInIcons::paint("portrait/vuz", Value{{"round", true}}, round);
  EXPECT_GT(square.image().pixel(2, 2).a, 200) << "a list's portrait stands on its wash";
  EXPECT_EQ(round.image().pixel(2, 2).a, 0) << "a medallion leaves its corners clear";
  EXPECT_GT(round.image().pixel(60, 60).a, 200);
}

}  // namespace
}  // namespace tv::ui::test
