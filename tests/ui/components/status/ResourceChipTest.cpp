// The resource chip: how its numbers are cut to one line, which picture an
// icon text takes, and what a full card, a compact chip, a narrow chip and a
// phone chip show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Label.h"
#include "engine/gfx/TextureRect.h"
#include "ui/components/PackagedPictures.h"
#include "ui/components/common/DeviceForm.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/status/ResourceChip.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

// The limit of 14 counts characters, not bytes, so a Chinese character weighs as much as a digit.
// The ellipsis is part of the 14. Line breaks turn into spaces before display: "\r\n" gives one
// space, not two, and a lone "\r" or "\n" gives one as well.
TEST(ResourceChip, ValuesAndSubLinesAreCutToOneLineOfFourteen) {
  struct Row {
    const char *given, *shown;
  } rows[] = {
      {"36升", "36升"},
      {"-2升", "-2升"},
      {"3.5日", "3.5日"},
      {"999文", "999文"},
      {"1两银子50文", "1两银子50文"},
      {"12两黄金9两银子999文", "12两黄金9两银子999文"},    // 13 characters
      {"123两黄金9两银子999文", "123两黄金9两银子999文"},  // 14: still whole
      {"1234两黄金9两银子999文", "1234两黄金9两银子99…"},  // 15: 13 and the ellipsis
      {"尚未入仓的头茬新麦约有一百二十升", "尚未入仓的头茬新麦约有一百…"},
      {"晚上\n再算", "晚上 再算"},
      {"一\r\n二\r三", "一 二 三"},
      {"", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(ResourceChip::fit_line(r.given, 14), r.shown) << r.given;
}

// Tests the lookup alone, with no screen and no check that the file exists. 麦 and the empty text
// end at the same seal picture, so a text without a picture of its own still gets a path.
TEST(ResourceChip, IconTextsPickTheirPictures) {
  struct Row {
    const char *icon_text, *file;
  } rows[] = {
      {"银子", "36_currency/silver_ingot.png"},           {"文", "36_currency/copper_coin.png"},
      {"粮食可撑", "23_assetV2/resource_grain_sack.png"}, {"水", "23_assetV2/resource_water_bowl.png"},
      {"质疑者", "23_assetV2/asset2.0_052.png"},          {"腐坏风险", "23_assetV2/asset2.0_045.png"},
      {"麦", "23_assetV2/seal_knowledge_mark.png"},       {"", "23_assetV2/seal_knowledge_mark.png"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ResourceChip::icon_image_for(r.icon_text), std::string("assets/images/transparent/") + r.file)
        << r.icon_text;
}

// Mounts chips on one harness screen, each below the last. They stay mounted until the test ends,
// so a test can compare several of them.
class ResourceChipScreenTest : public ::testing::Test {
 protected:
  // Returns a plain pointer to a chip that the harness tree holds. The two frames let the chip get
  // ready and its layout settle before a test reads sizes or visibility.
  ResourceChip* chip(const Value& data, float width = 300) {
    auto c = ResourceChip::instantiate();
    c->setup(data);  // before it is in the tree: applied once ready
    ResourceChip* raw = h.mount(std::move(c));
    // Steps of 140 keep the chips apart: the first lies at y = 100, the second at 240, the third
    // at 380, while a full card asks for a height of 96.
    raw->set_position({100, 100 + 140.f * float(count_++)});
    raw->set_size({width, 0});
    h.frames(2);
    return raw;
  }
  // Gives null when the named child is not a Label, and the tests use the result unchecked, so the
  // names here must follow the chip's own node names.
  static gfx::Label* label(ResourceChip* c, const char* name) {
    return dynamic_cast<gfx::Label*>(c->find_child(name));
  }
  // The wider cast suits checks of place, size or visibility, where a Label and a TextureRect
  // serve alike.
  static gfx::Control* part(ResourceChip* c, const char* name) {
    return dynamic_cast<gfx::Control*>(c->find_child(name));
  }

  ScreenHarness h;
  int count_ = 0;
};

TEST_F(ResourceChipScreenTest, AFullCardShowsItsSubLineAndStatusAndACompactChipNeither) {
  TV_REQUIRE_SCREEN(h);
  const Value data{
      {"icon_text", "水"}, {"title", "饮水"}, {"value", "2瓢"}, {"sub", "井水浑浊"}, {"status", "danger"}};
  ResourceChip* full = chip(data);
  // A copy with one key added, so whatever differs between the two chips comes from `compact`.
  Value compact_data = data;
  compact_data["compact"] = true;
  ResourceChip* compact = chip(compact_data);
  EXPECT_TRUE(h.is_seen(label(full, "SubLabel")));
  EXPECT_EQ(label(full, "ValueLabel")->color(), UIStyle::COLOR_FAMINE_RED);
  EXPECT_FALSE(h.is_seen(label(compact, "SubLabel")));
  // The compact chip was given "danger" too, yet its value keeps the ink colour; the status
  // reddens the full card's value.
  EXPECT_EQ(label(compact, "ValueLabel")->color(), UIStyle::COLOR_INK);
  EXPECT_TRUE(std::holds_alternative<gfx::StyleBoxEmpty>(compact->style()));
  EXPECT_EQ(full->custom_minimum_size(), (gfx::Vec2{220, 96}));
  // No picture shipped: the kit draws the water bowl in its place, not a character.
  EXPECT_TRUE(h.is_seen(part(full, "IconTexture")));
  EXPECT_FALSE(h.is_seen(part(full, "IconLabel")));
  // An empty title takes no line.
  ResourceChip* untitled = chip(Value{{"value", "12"}});
  EXPECT_FALSE(label(untitled, "TitleLabel")->is_visible());
  EXPECT_TRUE(h.is_seen(part(untitled, "IconTexture"))) << "the grain sack of the default icon";
  // A picture nobody draws keeps the quantity's first character on a disc.
  ResourceChip* odd =
      chip(Value{{"icon_text", "麦"}, {"icon_path", "assets/images/nowhere/odd.png"}, {"value", "3"}});
  // By its text 麦 would get the seal picture, but the given `icon_path` goes first. Nothing can be
  // drawn for that path, so the character shows.
  EXPECT_TRUE(h.is_seen(part(odd, "IconLabel")));
  EXPECT_EQ(label(odd, "IconLabel")->text(), "麦");
  EXPECT_FALSE(h.is_seen(part(odd, "IconTexture")));
}

TEST_F(ResourceChipScreenTest, APictureReplacesTheGlyph) {
  TV_REQUIRE_SCREEN(h);
  test::PackagedPictures pictures;
  // The path is the one icon_image_for gives for 银子, and it is added before the chip is made so
  // that the first setup can find it.
  pictures.add("assets/images/transparent/36_currency/silver_ingot.png", 32, 32);
  ResourceChip* c = chip(Value{{"icon_text", "银子"}, {"value", "3两银子"}});
  EXPECT_TRUE(h.is_seen(part(c, "IconTexture")));
  EXPECT_FALSE(part(c, "IconLabel")->is_visible());
}

// The defence page's four quantities side by side: each chip draws its own thing (the house, a banner, a
// grain sack, a sabre), never one seal for all of them.
TEST_F(ResourceChipScreenTest, DifferentQuantitiesDrawDifferentThings) {
  TV_REQUIRE_SCREEN(h);
  std::vector<test::IconPlace> places;
  std::vector<ResourceChip*> chips;
  for (const char* what : {"庄园", "士气", "粮草", "敌人"})
    chips.push_back(chip(Value{{"compact", true}, {"icon_text", what}, {"value", "1"}}));
  // One shot is taken after all four chips are mounted, so their pictures are compared within the
  // same image.
  const std::string shot = h.screenshot("resource_chips_defence");
  for (ResourceChip* c : chips) {
    EXPECT_FALSE(part(c, "IconLabel")->is_visible());
    // The node path goes along as the place's name, so a failure tells which chip it was.
    places.push_back({c->get_path(), part(c, "IconTexture")->global_rect()});
    EXPECT_TRUE(test::picture_drawn_at(shot, places.back().where)) << places.back().what;
  }
  EXPECT_TRUE(test::all_differ(shot, places));
}

// The limit itself counts as wide: 100 gives the small sizes, 112 the normal ones. A width of 0
// also gives the normal ones, and a full card keeps 64 and 26 even at 100.
TEST_F(ResourceChipScreenTest, ACompactChipNarrowsBelowOneHundredTwelve) {
  TV_REQUIRE_SCREEN(h);
  struct Row {
    bool compact;
    float width, icon;
    int value_font;
  } rows[] = {{true, 100, 34, 18}, {true, 112, 42, 21}, {true, 0, 42, 21}, {false, 100, 64, 26}};
  for (const Row& r : rows) {
    ResourceChip* c = chip(Value{{"compact", r.compact}, {"value", "8"}});
    // The width passed here decides the sizes, not the 300 that chip() gave the node.
    c->configure_for_available_width(r.width);
    EXPECT_EQ(part(c, "IconTexture")->custom_minimum_size().x, r.icon) << r.width;
    EXPECT_EQ(label(c, "ValueLabel")->base_font_size(), r.value_font) << r.width;
  }
}

TEST_F(ResourceChipScreenTest, OnAPhoneTheChipTakesItsSmallerSizes) {
  TV_REQUIRE_SCREEN(h);
  DeviceForm::set_mobile_override(true);
  ResourceChip* full = chip(Value{{"value", "8"}, {"sub", "今日"}});
  ResourceChip* compact = chip(Value{{"value", "8"}, {"compact", true}});
  // The override is static and would carry over into later tests, so it is cleared before the
  // checks. The chips keep the sizes they took while it was on.
  DeviceForm::set_mobile_override(std::nullopt);
  EXPECT_EQ(full->custom_minimum_size(), (gfx::Vec2{150, 76}));
  // 56.32 is 0.88 x 64, the full card's usual icon, and 36.96 below is 0.88 x 42, the compact
  // one's. Both are compared with a tolerance because they are floats.
  EXPECT_NEAR(part(full, "IconTexture")->custom_minimum_size().x, 56.32f, 1e-3f);
  EXPECT_EQ(label(full, "SubLabel")->base_font_size(), 16);
  EXPECT_EQ(compact->custom_minimum_size(), (gfx::Vec2{0, 60}));
  EXPECT_NEAR(part(compact, "IconTexture")->custom_minimum_size().x, 36.96f, 1e-3f);
  EXPECT_EQ(label(compact, "TitleLabel")->base_font_size(), 14);
}

}  // namespace
}  // namespace tv::ui
