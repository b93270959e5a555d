// A button is pressed by a tap, never by a drag, and can take a long press;
// all through the real frame loop.

#include "engine/gfx/Button.h"

#include <gtest/gtest.h>

#include "OffscreenApp.h"
#include "engine/gfx/TextureButton.h"

namespace tv::gfx {
namespace {

struct ButtonScreen : testing::Test {
  void SetUp() override {
    if (!a.ok()) GTEST_SKIP() << "no offscreen app";
    button = a.ui().add_child(std::make_unique<Button>("出发"));
    button->set_rect({{340, 860}, {400, 200}});
    button->pressed.connect([this] { ++presses; });
    button->long_pressed.connect([this] { ++long_presses; });
    a.step();
  }
  test::OffscreenApp a;
  Button* button = nullptr;
  int presses = 0, long_presses = 0;
  const Vec2 mid{540, 960};
};

TEST_F(ButtonScreen, OnlyAPressThatStaysNearWhereItWentDownIsATap) {
  struct Case {
    const char* name;
    std::vector<Vec2> moves;  // offsets from the press point, a frame each
    Vec2 release;             // offset of the release
    bool mouse;
    int presses;
  };
  const Case cases[] = {
      {"still", {}, {0, 0}, false, 1},
      // Touch positions pass through the window's float pixels: stay half a
      // unit clear of the threshold.
      {"a wobble within the threshold", {{12, -10}, {-6, 8}}, {17.5f, 0}, false, 1},
      {"drifted 40 px inside the button", {{20, 0}, {40, 0}}, {40, 0}, false, 0},
      {"drifted away and came back", {{30, 0}, {0, 0}}, {0, 0}, false, 0},
      {"released 40 px away with no moves between", {}, {0, 40}, false, 0},
      {"just past the threshold", {{18.5f, 0}}, {18.5f, 0}, false, 0},
      {"the mouse drifts 40 px", {{20, 0}, {40, 0}}, {40, 0}, true, 0},
      {"the mouse clicks", {}, {0, 0}, true, 1},
  };
  for (const auto& c : cases) {
    presses = 0;
    a.press(mid, c.mouse);
    a.step();
    for (Vec2 m : c.moves) {
      a.move(mid + m, c.mouse);
      a.step();
    }
    a.release(mid + c.release, c.mouse);
    a.step();
    EXPECT_EQ(presses, c.presses) << c.name;
    EXPECT_FALSE(button->is_pressing()) << c.name;
  }
}

TEST_F(ButtonScreen, AHeldPressIsALongPressAndNotATap) {
  // Off by default: holding still only taps.
  a.press(mid);
  a.wait(1.0);
  a.release(mid);
  a.step();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(long_presses, 0);

  button->set_long_press_time(0.5);
  a.press(mid);
  a.wait(0.4);
  EXPECT_EQ(long_presses, 0);
  a.wait(0.15);
  EXPECT_EQ(long_presses, 1) << "fires while the finger is still down";
  a.wait(1.0);
  a.release(mid);
  a.step();
  EXPECT_EQ(long_presses, 1);
  EXPECT_EQ(presses, 1) << "the release after a long press is no tap";

  a.press(mid);
  a.wait(0.3);
  a.release(mid);
  a.step();
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(long_presses, 1);
}

// A texture button shaped by its picture: a round plot on a square image.
TEST(ButtonHitMaskTest, TakesTapsOnlyWhereItsMaskIsOpaque) {
  test::OffscreenApp a;
  if (!a.ok()) GTEST_SKIP() << "no offscreen app";
  Image disc(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float d = std::hypot(x + 0.5f - 32.f, y + 0.5f - 32.f);
      uint8_t alpha = d < 24 ? 255 : d < 30 ? 30 : 0;  // a faint rim under 15 %
      disc.set_pixel(x, y, {120, 90, 40, alpha});
    }
  TextureRef tex = Texture::from_image(std::move(disc));
  auto* plot = a.ui().add_child(std::make_unique<TextureButton>(tex));
  plot->set_stretch_mode(StretchMode::Scale);
  plot->set_rect({{100, 100}, {320, 320}});  // the mask is stretched with it
  plot->set_hit_mask(tex);
  auto* behind = a.ui().add_child(std::make_unique<Button>("后面"));
  behind->set_rect({{0, 0}, {1080, 600}});
  a.ui().move_child(behind, 0);
  int plot_taps = 0, behind_taps = 0;
  plot->pressed.connect([&] { ++plot_taps; });
  behind->pressed.connect([&] { ++behind_taps; });
  a.step();

  struct Case {
    const char* name;
    Vec2 at;
    int plot, behind;
  };
  const Case cases[] = {
      {"centre of the disc", {260, 260}, 1, 0},
      {"inside the disc near its edge", {260, 150}, 1, 0},
      {"the faint rim", {260, 112}, 0, 1},
      {"corner of the square picture", {110, 110}, 0, 1},
  };
  for (const auto& c : cases) {
    plot_taps = behind_taps = 0;
    a.tap(c.at);
    EXPECT_EQ(plot_taps, c.plot) << c.name;
    EXPECT_EQ(behind_taps, c.behind) << c.name;
  }
  plot->set_hit_mask(nullptr);
  plot_taps = behind_taps = 0;
  a.tap({110, 110});
  EXPECT_EQ(plot_taps, 1) << "without a mask the whole rect takes taps";
}

}  // namespace
}  // namespace tv::gfx
