// A popup's scrim darkens the page under it and lets it show through: beside
// the card, the page is seen at what the scrim leaves of it, never hidden
// whole and never left bright.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Image.h"
#include "ui/components/tech/TechDetailHelpPopup.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/story/StoryChronicleOverlay.h"
#include "ui/screens/story/StoryLandscapePrompt.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui::test {
namespace {

struct Case {
  const char* what;
  std::function<std::unique_ptr<gfx::Control>()> make;
  gfx::Color scrim;
};

const Case CASES[] = {
    {"the landscape prompt before a video", [] { return std::make_unique<StoryLandscapePrompt>(); },
     UIStyle::COLOR_SCRIM},
    {"the story's chronicle", [] { return std::make_unique<StoryChronicleOverlay>(); },
     UIStyle::COLOR_SCRIM_DEEP},
    {"the tech help card", [] { return std::make_unique<TechDetailHelpPopup>(); }, UIStyle::COLOR_SCRIM_WARM},
};

// What a white page looks like under `scrim`, one channel of 0..255.
float seen_through(float scrim_channel, float alpha) {
  return 255.f * (scrim_channel * alpha + (1.f - alpha));
}

TEST(PopupScrimTest, ThePageShowsThroughBesideTheCardAtWhatTheScrimLeaves) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    ScreenHarness h;
    TV_REQUIRE_SCREEN(h);
    auto* page = h.mount(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_WHITE, "Page"));
    page->set_full_rect();
    gfx::Control* popup = h.mount(c.make());
    popup->show();  // the story reader keeps its layers hidden until it opens one
    h.frames(3);

    const auto img = gfx::Image::load(h.screenshot("popup_scrim"));
    ASSERT_TRUE(img.has_value());
    // The top left corner lies outside every card of these popups.
    const gfx::Pixel p = img->pixel(img->width() / 54, img->height() / 96);
    EXPECT_NEAR(p.r, seen_through(c.scrim.r, c.scrim.a), 2.5f);
    EXPECT_NEAR(p.g, seen_through(c.scrim.g, c.scrim.a), 2.5f);
    EXPECT_NEAR(p.b, seen_through(c.scrim.b, c.scrim.a), 2.5f);
    EXPECT_GT(p.r, 20) << "the page is not hidden whole";
    EXPECT_LT(p.r, 200) << "the page is darkened";
    popup->queue_free();
    page->queue_free();
    h.frames(1);
  }
}

}  // namespace
}  // namespace tv::ui::test
