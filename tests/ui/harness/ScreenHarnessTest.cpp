// The harness's clock: a wait in game time fires what falls due in it without
// rendering a frame, and a film still gets the drawn frame a transition waits
// for.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Timer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VideoClipSupport.h"
#include "engine/gfx/VideoControl.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;

// Past the foot of a page that scrolls down is below the fold; past its side, or past the foot of a
// page that does not scroll, is off the screen.
TEST(ScreenHarnessTest, ATextOffTheScreenIsOneNoScrollBringsIn) {
  ScreenHarness h(ScreenHarness::PHONE_SMALL);
  TV_REQUIRE_SCREEN(h);
  auto* page = h.mount(std::make_unique<gfx::Control>("Page"));
  page->set_full_rect();
  auto* scroll = page->make_child<gfx::ScrollContainer>("Scroll");
  scroll->set_rect({0, 0, 720, 1280});
  scroll->set_horizontal_enabled(false);
  auto* column = scroll->make_child<gfx::Control>("Column");
  column->set_custom_minimum_size({720, 2000});
  column->make_child<gfx::Label>("秋收账目", "Below")->set_rect({40, 1250, 300, 50});
  column->make_child<gfx::Label>("饮水二十一升", "Side")->set_rect({600, 40, 300, 50});
  page->make_child<gfx::Label>("余粮二百斤", "Foot")->set_rect({400, 1250, 300, 50});
  h.frames(2);
  std::vector<std::string> names;
  for (const std::string& t : h.texts_outside_screen()) names.push_back(t.substr(0, t.find(" @ ")));
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("饮水二十一升", "余粮二百斤"));
  h.viewport().remove_child(page);
}

TEST(ScreenHarnessTest, AMinuteOfGameTimeFiresItsTimerAndRendersNothing) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* label = h.mount(std::make_unique<gfx::Label>("等候"));
  auto* timer = label->add_child(std::make_unique<Timer>("Wait"));
  timer->set_one_shot(true);
  timer->start(60.0);
  timer->timeout.connect([label] { label->set_text("时辰到"); });
  const uint64_t drawn = h.app().frames_drawn();
  h.advance(59.9);
  EXPECT_THAT(h.visible_texts(), Contains("等候"));
  h.advance(0.2);
  EXPECT_THAT(h.visible_texts(), Contains("时辰到"));
  EXPECT_EQ(h.app().frames_drawn(), drawn) << "a wait renders nothing to the window";
  EXPECT_FALSE(h.screenshot("harness_minute").empty()) << "a picture is rendered when asked for";
}

TEST(ScreenHarnessTest, AFilmsFirstFrameIsDrawnForWhoeverWaitsOnIt) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  const std::string path = h.user_dir().file("clip.mkv").string();
  if (!gfx::test::write_clip(path)) GTEST_SKIP() << "this FFmpeg cannot write the test film";
  auto* film = h.mount(std::make_unique<gfx::VideoControl>());
  film->set_rect({0, 0, 320, 240});
  int first_frames = 0, ends = 0;
  film->first_frame_drawn.connect([&] { ++first_frames; });
  film->finished.connect([&] { ++ends; });
  ASSERT_TRUE(film->open(path));
  film->play();
  h.frame();
  EXPECT_EQ(first_frames, 1) << "the frame after the start showed the film";
  h.advance(1.2);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(first_frames, 1);
}

}  // namespace
}  // namespace tv::ui::test
