// The scene card: its height from the picture, where passers-by stand, and
// that a tap (not a drag) reports a click with its sound.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/audio/FakeAudioOutput.h"
#include "ui/components/PackagedPictures.h"
#include "ui/components/cards/SceneIllustrationCard.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/view_models/ending/EndingViewModel.h"

namespace tv::ui {
namespace {

using gfx::Vec2;
using test::ScreenHarness;

// Checks the scene card in two ways: its static geometry functions on plain numbers, and mounted
// cards by their size, signals, sounds and screenshots. The fixture's card() sets a card up,
// mounts it with no height of its own and steps frames, so the height read afterwards is the one
// the card worked out. Screenshot tests render once and then judge regions of that image, which
// means the card must be placed and laid out before the shot is taken.
TEST(SceneIllustrationCard, HeightFollowsThePictureWithinItsBounds) {
  // Height is width times the picture's height over its width, kept within 200 to 420. For
  // 1000x500 at 476 that is 238; 500x1500 would give 1428 and stops at 420; 4000x200 would give
  // 23.8 and is raised to 200. A width of 0 counts as 476, and a picture without a size gives 280.
  struct Row {
    Vec2 picture;
    float width, height;
  } rows[] = {{{1000, 500}, 476, 238}, {{500, 1500}, 476, 420}, {{4000, 200}, 476, 200},
              {{1000, 500}, 0, 238},   {{1000, 500}, 800, 400}, {{0, 0}, 476, 280}};
  for (const Row& r : rows)
    EXPECT_FLOAT_EQ(SceneIllustrationCard::height_for(r.picture, r.width), r.height)
        << r.picture.x << "x" << r.picture.y;
  // Two values no greater than 1 are fractions of the area: half of 400x200 is (200, 100).
  EXPECT_EQ(SceneIllustrationCard::passerby_centre({0.5f, 0.5f}, {400, 200}), (Vec2{200, 100}));
  EXPECT_EQ(SceneIllustrationCard::passerby_centre({120, 40}, {400, 200}), (Vec2{120, 40}));
  // One coordinate above 1 is enough to make the pair a point in pixels, so 0.5 stays 0.5 here and
  // isn't scaled to 100.
  EXPECT_EQ(SceneIllustrationCard::passerby_centre({1.5f, 0.5f}, {400, 200}), (Vec2{1.5f, 0.5f}));
}

class SceneCardTest : public ::testing::Test {
 protected:
  // setup() comes before mounting, so the card enters the tree with its data. The harness takes
  // the card over, and the returned pointer is only borrowed.
  SceneIllustrationCard* card(const Value& data, float width = 476) {
    auto c = SceneIllustrationCard::instantiate();
    c->setup(data);
    SceneIllustrationCard* raw = h.mount(std::move(c));
    raw->set_position({100, 300});
    raw->set_size({width, 0});
    h.frames(3);
    return raw;
  }
  // Keeps the order of the children, which the tests rely on to match an avatar with its entry.
  std::vector<gfx::Control*> avatars(SceneIllustrationCard* c) {
    std::vector<gfx::Control*> out;
    for (tv::Node* n : c->passerby_container()->get_children()) out.push_back(dynamic_cast<gfx::Control*>(n));
    return out;
  }
  ScreenHarness h;
};

TEST_F(SceneCardTest, APictureSetsTheHeightAndTheStandInDoesNot) {
  TV_REQUIRE_SCREEN(h);
  // With no picture, the card keeps the 280 that height_for gives for an empty size.
  EXPECT_FLOAT_EQ(card(Value{{"title", "无图"}})->size().y, 280);
  test::PackagedPictures pictures;
  pictures.add("assets/images/scene.png", 1000, 500);
  SceneIllustrationCard* c = card(Value{{"image", "assets/images/scene.png"}, {"title", "烬原"}});
  EXPECT_FLOAT_EQ(c->size().y, 238);
  // The height passed is 0 again; the card must work it out anew from the width, 800 x 500 / 1000
  // = 400.
  c->set_size({800, 0});
  h.frames(2);
  EXPECT_FLOAT_EQ(c->size().y, 400);  // a wider card is taller again
}

TEST_F(SceneCardTest, PassersByStandAtTheirPointsFiveAtMostAndMoveWithTheCard) {
  TV_REQUIRE_SCREEN(h);
  // The first entry gives a fraction and a size, the second a point and no size. With five empty
  // objects and a string added below, eight entries go in and five avatars come out.
  Value entries = Value::array({{{"position", {0.5, 0.5}}, {"size", {40, 40}}}, {{"position", {120, 40}}}});
  for (int i = 0; i < 5; ++i) entries.push_back(Value::object());
  entries.push_back("not an entry");
  SceneIllustrationCard* c = card(Value{{"passerby_avatars", entries}, {"passerby_label", "乡邻"}});
  auto placed = avatars(c);
  ASSERT_EQ(placed.size(), 5u);
  const Vec2 area = c->passerby_container()->size();
  // A position is the avatar's centre, so half its size is taken off to get the corner.
  EXPECT_EQ(placed[0]->rect(), (gfx::Rect2{area.x / 2 - 20, area.y / 2 - 20, 40, 40}));
  // Without a "size" an avatar is 48 square, hence the 24 on each side of its point.
  EXPECT_EQ(placed[1]->rect(), (gfx::Rect2{120 - 24, 40 - 24, 48, 48}));
  // The third entry is empty, so it stands at a place the card chooses: 85% across and 70% down.
  EXPECT_EQ(placed[2]->position() + placed[2]->size() * 0.5f, (Vec2{area.x * 0.85f, area.y * 0.7f}));
  EXPECT_NE(h.find_text("乡邻"), nullptr);
  c->set_size({900, 0});
  h.frames(3);
  // Fractions are worked out again when the card is resized: 900 / 2 - 20 = 430.
  EXPECT_EQ(avatars(c)[0]->position().x, 900 / 2 - 20);
}

TEST_F(SceneCardTest, ATapClicksWithItsSoundAndADragDoesNot) {
  TV_REQUIRE_SCREEN(h);
  test::TempResDir res({"assets/audio/sfx/ui/click2.ogg"});
  // Shared, so the test can still read the started files after handing the output to the services.
  auto out = std::make_shared<test::FakeAudioOutput>();
  h.install_services(out);
  SceneIllustrationCard* c = card(Value{{"title", "终章"}});
  int clicks = 0;
  c->clicked.connect([&] { ++clicks; });
  const Vec2 at = c->global_rect().pos + Vec2{200, 140};
  // Twenty pixels of travel is a drag and gives no click. The next call moves only 12, which still
  // counts as a tap, so the limit lies between them.
  h.drag(at, at + Vec2{20, 0}, 4);
  EXPECT_EQ(clicks, 0);
  h.drag(at, at + Vec2{12, 0}, 4);
  EXPECT_EQ(clicks, 1);
  h.frames(5);  // apart enough to be two presses, not one heard twice
  h.tap_at(at);
  EXPECT_EQ(clicks, 2);
  // One sound for each click and none for the drag.
  EXPECT_EQ(out->started_files(), (std::vector<std::string>{"sfx/ui/click2.ogg", "sfx/ui/click2.ogg"}));
}

// The player and passers-by whose portraits do not ship are busts, each their own, never a blank disc.
// The white tag, title and caption read on the picture under them, its bright sky or its ground, at
// the widths the chapter ending gives the card.
TEST_F(SceneCardTest, ItsWordsReadOnThePictureUnderThem) {
  TV_REQUIRE_SCREEN(h);
  for (const float width : {984.f, 624.f}) {
    SceneIllustrationCard* c = card(Value{{"title", "第10日 · 账页合上"},
                                          {"vertical_tag", "经营复盘"},
                                          {"overlay_text", "关键选择回看"},
                                          {"image", EndingViewModel::DEFAULT_IMAGE}},
                                    width);
    // At the helper's x of 100 the 984-wide card would end at 1084. From 40 it ends at 1024,
    // inside a 1080-wide screen, so all its words are in the shot.
    c->set_position({40, 200});
    h.frames(2);
    const auto picture = gfx::Image::load(h.screenshot("scene_card_words"));
    ASSERT_TRUE(picture.has_value());
    // The check returns a list of faults. Comparing it with an empty list prints the offending
    // texts when it fails.
    EXPECT_EQ(test::sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture),
              std::vector<std::string>{})
        << width;
    c->queue_free();
    // queue_free() takes effect later, so a frame is stepped to clear this card before the next
    // width is mounted and photographed.
    h.frame();
  }
}

TEST_F(SceneCardTest, PeopleWithoutTheirPortraitsAreDrawnAsBusts) {
  TV_REQUIRE_SCREEN(h);
  // On an 800-wide card the centres fall at 200 and 600. Boxes 120 wide then span 140 to 260 and
  // 540 to 660, so the two regions compared below don't overlap.
  const Value passers = Value::array(
      {{{"position", {0.25, 0.5}}, {"size", {120, 120}}}, {{"position", {0.75, 0.5}}, {"size", {120, 120}}}});
  SceneIllustrationCard* c =
      card(Value{{"title", "归乡"},
                 {"player_portrait", "assets/images/transparent/00_npc/body/ShenLin_Half.png"},
                 {"player_title", "沈林"},
                 {"passerby_avatars", passers}},
           800);
  const std::string shot = h.screenshot("scene_card_busts");
  const std::vector<gfx::Control*> player = test::controls_named(c, "PlayerPortraitBust");
  ASSERT_EQ(player.size(), 1u);
  EXPECT_TRUE(player[0]->is_visible_in_tree());
  EXPECT_TRUE(test::picture_drawn_at(shot, player[0]->global_rect())) << "the player's bust";
  const auto placed = avatars(c);
  ASSERT_EQ(placed.size(), 2u);
  for (gfx::Control* a : placed) EXPECT_TRUE(test::picture_drawn_at(shot, a->global_rect())) << "a passer-by";
  // Comparing the two regions catches a single shared bust, which the check for a drawn picture
  // would let through.
  EXPECT_TRUE(
      test::all_differ(shot, {{"first", placed[0]->global_rect()}, {"second", placed[1]->global_rect()}}));
  // The family seal that does not ship is the drawn seal, not a character on a disc.
  const std::vector<gfx::Control*> seal = test::controls_named(c, "SealDrawing");
  ASSERT_EQ(seal.size(), 1u);
  // The cast proves that the node is the drawn icon type and gives access to its key.
  const auto* drawn = dynamic_cast<const StandInIcon*>(seal[0]);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->key(), "thing/family_seal");
  EXPECT_TRUE(drawn->is_visible_in_tree());
  EXPECT_TRUE(test::picture_drawn_at(shot, seal[0]->global_rect())) << "the family seal";
}

}  // namespace
}  // namespace tv::ui
