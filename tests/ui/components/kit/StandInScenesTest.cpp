// The stand-in pictures, painted headless: each one is more than one colour
// and holds the things it is named after, found by their colours where they
// must stand. The pictures are also written to <build>/screens/standins/ to
// be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui/components/kit/PictureProbe.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/components/kit/StandInScenes.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using test::Mark;

// One picture to paint and check. Several rows share a scene and differ only in `params`, so a
// failing row points at the branch of the scene that its params choose.
struct Row {
  // Both the trace label and the PNG's file name, so it must be unique: a second row with the same
  // name would overwrite the first one's picture.
  const char* name;
  const char* scene;
  Value params;
  float w, h;
  // The four numbers are shares of the picture's size: left, top, right and bottom edges, not a
  // width and height. The rabbit's box of 0.68 to 0.84 by 0.44 to 0.53 covers x from about 734 to
  // 907 and y from about 845 to 1018 on a 1080 x 1920 picture. Being shares, they still hold when
  // `w` and `h` change in proportion.
  std::vector<Mark> marks;
};

const Color SIGN_BOARD = Color::hex(0x211912);
// Also the colour looked for on the pawn counter's edge and the hunting dial's ring, so a change
// to this token moves three marks at once.
const Color GRAIN = UIStyle::COLOR_GRAIN_GOLD;
const Color BURLAP = Color::hex(0xB89A6A);
const Color FIRE = Color::hex(0xE8741E);
// Shared by the riverbed story scene and the river on the wasteland terrain, which must both paint
// their water in this one token.
const Color WATER = UIStyle::COLOR_FARM_PROGRESS_WATER;

// The table is built when the test calls it, so `dish_colors` runs inside the test and not during
// static initialisation. The two kitchen rows get their pot colours from it by dish name, which
// ties the dish's name to the colour seen in the pot.
std::vector<Row> rows() {
  return {
      {"market_square",
       "market_square",
       Value::object(),
       1080,
       1920,
       {{"the lanterns over the street", 0, 0.1f, 1, 0.35f, UIStyle::COLOR_STAMP_RED},
        {"the gate tower's roof", 0.38f, 0.18f, 0.62f, 0.26f, UIStyle::COLOR_BUILD_TAB_INACTIVE, 0.1f}}},
      {"grain_front",
       "shop_front",
       {{"shop", "grain"}, {"sign", "米行粮栈"}},
       464,
       518,
       {{"the sign board", 0.2f, 0.25f, 0.8f, 0.33f, SIGN_BOARD, 0.06f},
        {"grain sacks", 0.13f, 0.6f, 0.87f, 0.9f, BURLAP, 0.1f},
        {"a heap of grain", 0.1f, 0.38f, 0.95f, 0.9f, GRAIN, 0.08f}}},
      {"general_store_front",
       "shop_front",
       {{"shop", "general_store"}, {"sign", "百货铺"}},
       1080,
       963,
       {{"the sign board", 0.2f, 0.25f, 0.8f, 0.33f, SIGN_BOARD, 0.06f},
        {"a red bolt of cloth", 0.13f, 0.6f, 0.87f, 0.9f, UIStyle::COLOR_STAMP_RED, 0.08f},
        {"an indigo jar or bolt", 0.13f, 0.38f, 0.87f, 0.9f, Color::hex(0x2E4A6B), 0.08f}}},
      {"broker_front",
       "shop_front",
       {{"shop", "broker"}, {"sign", "牙行订单"}},
       1080,
       1046,
       {{"the order papers", 0.15f, 0.4f, 0.85f, 0.7f, UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.2f),
         0.06f},
        {"a red seal on an order", 0.15f, 0.4f, 0.85f, 0.7f, UIStyle::COLOR_STAMP_RED, 0.08f}}},
      {"pawn_front",
       "shop_front",
       {{"shop", "pawn"}, {"sign", "恒通当铺"}},
       1080,
       943,
       {{"the railing bars", 0.1f, 0.4f, 0.9f, 0.55f, Color::hex(0x5A3D24), 0.05f},
        {"the counter's gold edge", 0.1f, 0.58f, 0.9f, 0.64f, GRAIN, 0.12f},
        {"the plaque for 当", 0.4f, 0.64f, 0.6f, 0.78f, UIStyle::COLOR_CARD_PAPER, 0.06f}}},
      {"kitchen_sweet_potato",
       "kitchen",
       {{"pot", StandInScenes::dish_colors("红薯粥")}},
       1080,
       1920,
       {{"the fire in the stove's mouth", 0.4f, 0.68f, 0.6f, 0.74f, FIRE, 0.15f},
        {"sweet potato in the pot", 0.38f, 0.52f, 0.62f, 0.54f, Color::hex(0xD9803A), 0.08f}}},
      {"kitchen_greens",
       "kitchen",
       {{"pot", StandInScenes::dish_colors("野菜汤")}},
       1080,
       1920,
       {{"greens in the pot", 0.38f, 0.52f, 0.62f, 0.54f, Color::hex(0x9AA65A), 0.08f}}},
      {"hunting_rabbit",
       "hunting_ground",
       {{"animal", "rabbit"}},
       1080,
       1920,
       {{"the rabbit's fur", 0.68f, 0.44f, 0.84f, 0.53f, Color::hex(0xA88B68), 0.06f},
        {"pines on the back mountain", 0, 0.22f, 1, 0.4f, Color::hex(0x1C2A1A), 0.08f},
        {"the dial's gold ring", 0.575f, 0.64f, 0.96f, 0.85f, GRAIN, 0.1f},
        {"the signpost down the hill", 0.0f, 0.84f, 0.2f, 0.92f, UIStyle::COLOR_CRACKED_EARTH, 0.05f}}},
      {"hunting_boar",
       "hunting_ground",
       {{"animal", "boar"}},
       1080,
       1920,
       {{"the boar's tusk", 0.74f, 0.45f, 0.92f, 0.53f, UIStyle::COLOR_CARD_PAPER, 0.08f}}},
      {"ruined_house_dawn",
       "story_scene",
       {{"place", "ruined_house"}, {"time", "dawn"}},
       1000,
       1080,
       {{"the dawn sky's pale gold", 0, 0.3f, 1, 0.5f, Color::hex(0xE9C89A), 0.1f},
        {"the torn roof's thatch", 0.2f, 0.2f, 0.75f, 0.45f, Color::hex(0xC7A574), 0.06f}}},
      {"riverbed_day",
       "story_scene",
       {{"place", "riverbed"}, {"time", "day"}},
       1000,
       1080,
       {{"the thread of water", 0.3f, 0.5f, 0.7f, 1, WATER, 0.1f}}},
      {"manor_night",
       "story_scene",
       {{"place", "manor"}, {"time", "night"}},
       1000,
       1080,
       {{"the gate's lanterns, dimmed by the night", 0.3f, 0.3f, 0.7f, 0.5f, Color::hex(0x7F2828), 0.1f},
        {"the moon behind the night's veil", 0.6f, 0.0f, 0.95f, 0.25f, Color::hex(0x948F7D), 0.12f}}},
      {"tea_house_hall",
       "tea_house_hall",
       {{"sign", "烬原茶馆"}},
       1040,
       360,
       {{"the seated guest's robe", 0.8f, 0.45f, 0.98f, 0.85f, Color::hex(0x2E4A6B), 0.06f},
        {"the tea pennant", 0.46f, 0.08f, 0.54f, 0.26f, UIStyle::COLOR_STAMP_RED, 0.06f},
        {"a table top", 0.1f, 0.67f, 0.4f, 0.72f, Color::hex(0x7A5A3A), 0.05f}}},
      {"wasteland_terrain",
       "wasteland_terrain",
       {{"nodes", {{"riverbed", {0.27, 0.78}}, {"back_mountain", {0.77, 0.78}}, {"ruins", {0.8, 0.51}}}}},
       800,
       1100,
       {{"the river by the riverbed", 0.15f, 0.7f, 0.4f, 0.86f, WATER, 0.12f},
        {"pines on the back mountain", 0.6f, 0.72f, 0.95f, 0.86f, Color::hex(0x2A3A1E), 0.12f},
        {"the ruins' broken walls", 0.7f, 0.46f, 0.9f, 0.56f, Color::hex(0x6A4A33), 0.05f}}},
      {"bad_ending",
       "bad_ending",
       {{"ending", "starved_house"}},
       1080,
       1920,
       {{"the red dusk", 0, 0.3f, 1, 0.55f, Color::hex(0xB0502A), 0.12f}}},
      {"home_inner",
       "hub_room",
       {{"room", "home_inner"}},
       1080,
       1920,
       // The rice vat and the stove are their hotspots' own pictures, on the page (StandInPagesTest).
       {{"the kang along the wall", 0.02f, 0.52f, 0.3f, 0.6f, Color::hex(0x7A5A3A), 0.05f},
        {"the fire seed's flame on its shelf", 0.82f, 0.1f, 0.9f, 0.17f, FIRE, 0.2f},
        {"the lit window", 0.37f, 0.13f, 0.6f, 0.25f, Color::hex(0xD9B77A), 0.15f}}},
      {"home_outer",
       "hub_room",
       {{"room", "home_outer"}},
       1080,
       1920,
       // The water vat and the drying mat are their hotspots' own pictures, on the page (StandInPagesTest).
       {{"the red peppers on the rack", 0.18f, 0.49f, 0.38f, 0.57f, UIStyle::COLOR_STAMP_RED, 0.1f},
        {"the house's roof", 0.6f, 0.16f, 0.98f, 0.24f, Color::hex(0x2F2924), 0.1f}}},
      {"manor",
       "hub_room",
       {{"room", "manor"}},
       1080,
       1920,
       {{"the fields", 0.33f, 0.37f, 0.58f, 0.5f, Color::hex(0x6F7A3E), 0.06f},
        {"the tea house's pennant", 0.18f, 0.19f, 0.23f, 0.27f, UIStyle::COLOR_STAMP_RED, 0.06f}}},
      {"world",
       "hub_room",
       {{"room", "world"}},
       1080,
       1920,
       {{"pines of the back mountain", 0.7f, 0.33f, 1, 0.43f, Color::hex(0x1C2A1A), 0.1f},
        {"the dry riverbed", 0.35f, 0.4f, 0.65f, 0.56f, Color::hex(0xC7A574), 0.06f}}},
  };
}

TEST(StandInScenesTest, EveryPictureHoldsWhatItIsNamedAfter) {
  const std::string dir = std::string(TOLVASH_BINARY_DIR) + "/screens/standins";
  // Creates missing parent folders too and does nothing when the folder is already there, so
  // repeated runs simply overwrite the pictures.
  std::filesystem::create_directories(dir);
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    StandInPainter painter(row.w, row.h);
    StandInScenes::paint(row.scene, row.params, painter);
    const gfx::Image img = painter.image();
    // Written before the checks, so the picture of a failing row is on disk to be compared with
    // the message.
    img.save_png(dir + "/" + row.name + ".png");
    // The count must exceed 40, so 41 different colours is the least that passes.
    EXPECT_GT(test::colour_count(img), 40u) << "a picture, not a flat box";
    // This bound holds for the night scene as well: its veil may dim the picture but not push the
    // mean light down to 0.08.
    EXPECT_GT(test::mean_light(img), 0.08f) << "never black";
    // EXPECT rather than ASSERT, so one run lists each missing thing of a picture and still goes
    // on to the remaining rows.
    for (const Mark& m : row.marks) EXPECT_TRUE(test::holds(img, m)) << "missing: " << m.what;
  }
}

// Place and size stay fixed and only the hour changes, so a difference in mean light can only come
// from the hour. Dawn and day are each compared with night, not with each other.
TEST(StandInScenesTest, TheHourChangesTheLight) {
  auto light_of = [](const char* time) {
    StandInPainter painter(400, 400);
    StandInScenes::paint("story_scene", Value{{"place", "manor"}, {"time", time}}, painter);
    return test::mean_light(painter.image());
  };
  // The margin is absolute: if dawn had a mean light of 0.45, night would have to stay below 0.35.
  // A veil too faint to notice would fail.
  EXPECT_LT(light_of("night"), light_of("dawn") - 0.1f);
  EXPECT_LT(light_of("night"), light_of("day") - 0.1f);
}

// The place and the hour are both read out of a story's free text. The third and fourth texts both
// contain 夜袭, yet the fourth must give dawn because it goes on to say that day has broken; a night
// word alone must not decide the hour. Texts without any word for the hour, such as 河滩草根, come out
// as day.
TEST(StandInScenesTest, StoryWordsNameTheirPlaceAndHour) {
  struct Case {
    const char* text;
    const char* place;
    const char* time;
  };
  for (const Case& c :
       {Case{"残宅醒来 漏风的土屋", "ruined_house", "dawn"}, Case{"河滩草根", "riverbed", "day"},
        Case{"黑风夜袭 火把", "manor", "night"}, Case{"夜袭之后 天亮", "manor", "dawn"},
        Case{"救命水 老井", "well", "day"}, Case{"集上卖薯 摆摊", "field", "day"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StandInScenes::place_of(c.text), c.place);
    EXPECT_EQ(StandInScenes::time_of(c.text), c.time);
  }
}

// The square's crowd keeps off a share the page asks for (where its way home stands): that share looks
// as it does with nobody on the street, which is not so by itself.
TEST(StandInScenesTest, TheSquaresCrowdKeepsClearOfTheWayHome) {
  // Here the numbers are left, top, width and height, unlike a Mark's edges: the share runs from
  // 0.36 to 0.64 across and from 0.88 to the bottom. The loops in `differing` use the same bounds,
  // so change both together.
  const Value home = Value::array({0.36f, 0.88f, 0.28f, 0.12f});
  // A null `keep_clear` leaves the key out altogether, which is how a page that asks for nothing
  // paints the square.
  auto paint = [](const Value& keep_clear) {
    StandInPainter painter(540, 960);
    StandInScenes::paint("market_square",
                         keep_clear.is_null() ? Value::object() : Value{{"keep_clear", keep_clear}}, painter);
    return painter.image();
  };
  // Counts unequal pixels inside the way home's share only; the crowd elsewhere may differ freely.
  // At 540 x 960 that is x from 194 to 344 and y from 844 to 959. Both pictures must have the same
  // size, since the bounds come from `a` alone.
  auto differing = [](const gfx::Image& a, const gfx::Image& b) {
    int n = 0;
    for (int y = int(0.88f * a.height()); y < a.height(); ++y)
      for (int x = int(0.36f * a.width()); x < int(0.64f * a.width()); ++x)
        n += !(a.pixel(x, y) == b.pixel(x, y));
    return n;
  };
  // Keeping the whole picture clear leaves no room for the crowd, which gives the bare street to
  // compare with.
  const gfx::Image empty = paint(Value::array({0, 0, 1, 1}));
  // Without this check the next one could pass simply because the crowd never reaches that share.
  EXPECT_GT(differing(paint(Value()), empty), 50) << "a passer-by stands where the way home goes";
  // Not one pixel may differ, so painting must be repeatable: anything random that changed from
  // one call to the next would break this.
  EXPECT_EQ(differing(paint(home), empty), 0);
}

// A meadow that names no animal (no tracks yet) shows neither the animal nor its prints.
TEST(StandInScenesTest, AMeadowWithoutAnAnimalShowsNone) {
  // The box is larger than the one in the `hunting_rabbit` row, so the empty meadow is searched
  // around the animal's usual place as well.
  const test::Mark rabbit{"the rabbit's fur", 0.62f, 0.4f, 0.9f, 0.56f, gfx::Color::hex(0xA88B68), 0.04f};
  for (const char* animal : {"rabbit", ""}) {
    StandInPainter painter(540, 960);
    StandInScenes::paint("hunting_ground", Value{{"animal", animal}}, painter);
    // `*animal` is the first character, which is zero only for the empty name. The rabbit run must
    // find the fur, proving that the mark can be found at all, and the nameless run must not.
    EXPECT_EQ(test::holds(painter.image(), rabbit), *animal != 0) << "animal \"" << animal << "\"";
  }
}

// The sign comes first and the plaque's 当 second. No param of its own holds the plaque's
// character; it comes with the pawn shop.
TEST(StandInScenesTest, TheShopsSignIsItsCaption) {
  const auto caps = StandInScenes::captions("shop_front", Value{{"shop", "pawn"}, {"sign", "恒通当铺"}});
  // Fatal, because the lines below index both captions.
  ASSERT_EQ(caps.size(), 2u);
  EXPECT_EQ(caps[0].text, "恒通当铺");
  EXPECT_EQ(caps[1].text, "当");
}

}  // namespace
}  // namespace tv::ui
