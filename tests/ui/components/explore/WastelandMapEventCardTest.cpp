// The destination card: its heading and defaults, the supplies row that hides
// when empty, and the event panel, which shows for a preview or an event and
// takes its title from the event, else the tagline, else its own.

#include "ui/components/explore/WastelandMapEventCard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;

bool sees(const ScreenHarness& h, const std::string& text) {
  for (const std::string& t : h.visible_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

TEST(WastelandMapEventCardTest, HeadingSuppliesAndEventPanel) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* card = h.mount(std::make_unique<WastelandMapEventCard>());
  card->set_position({60, 200});
  card->set_custom_minimum_size({900, 0});
  card->setup(Value::object());
  h.frames(2);
  EXPECT_TRUE(sees(h, "行图目的地"));
  EXPECT_FALSE(sees(h, "可寻物资")) << "no supplies, no row";
  EXPECT_FALSE(h.is_seen(dynamic_cast<gfx::Control*>(card->find_child("EventPanel"))))
      << "no preview and no event";

  card->setup(
      Value{{"name", "干涸河床"},
            {"danger_desc", "【庇护所 · 安全】"},
            {"description", "沙下有水，只是要肯挖。"},
            {"supplies", Value::array({Value{{"name", "黄土浑水"}, {"icon", ""}, {"amount", "可挖"}}})},
            {"preview_image", "assets/images/none/riverbed.png"},
            {"scene_tagline", "河早断了"}});
  h.frames(2);
  EXPECT_TRUE(sees(h, "探照：干涸河床"));
  EXPECT_TRUE(sees(h, "可寻物资"));
  EXPECT_TRUE(sees(h, "黄土浑水 (可挖)"));
  EXPECT_TRUE(h.is_seen(dynamic_cast<gfx::Control*>(card->find_child("EventPanel"))))
      << "a preview alone opens the panel";
  EXPECT_TRUE(sees(h, "河早断了")) << "titled by the tagline";
  EXPECT_FALSE(h.is_seen(dynamic_cast<gfx::Control*>(card->find_child("EventImage"))))
      << "an unpackaged picture stays hidden";

  card->setup(Value{{"event", {{"title", "井边争水"}, {"desc", "两拨人守着一口井。"}}}});
  h.frames(2);
  EXPECT_TRUE(sees(h, "井边争水"));
  EXPECT_TRUE(sees(h, "两拨人守着一口井。"));
  h.screenshot("wasteland_event_card");
  h.viewport().remove_child(card);
}

}  // namespace
}  // namespace tv::ui
