// The page header as a player sees it: its defaults, which title shows, the
// weather icon or its stand-in, the narrow layout and the back press.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/BoxContainer.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/TextFinder.h"
#include "ui/components/PackagedPictures.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/navigation/LocalBackHeader.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;

// `mount` gives each test a header on a real viewport, which then owns it; the helpers look up its
// parts by node name. A test that mounts several headers removes each one before the next, or
// texts and parts of the old one would still be on the screen.
class LocalBackHeaderTest : public ::testing::Test {
 protected:
  LocalBackHeader* mount(const Value& view) {
    auto header = std::make_unique<LocalBackHeader>();
    header->setup(view);  // before it is ready: kept and applied then
    LocalBackHeader* hd = h.mount(std::move(header));
    hd->set_position({64, 60});
    hd->set_size({952, 100});
    h.frames(2);
    return hd;
  }
  // Null when no child has that name or the child is not a Control.
  static gfx::Control* part(LocalBackHeader* hd, const char* name) {
    return dynamic_cast<gfx::Control*>(hd->find_child(name));
  }
  bool seen(LocalBackHeader* hd, const char* name) const { return h.is_seen(part(hd, name)); }
  // The name must belong to a Label, since the result of the cast is used unchecked.
  std::string text(LocalBackHeader* hd, const char* name) const {
    return dynamic_cast<gfx::Label*>(hd->find_child(name))->text();
  }

  // Declared before the harness, so it is destroyed after it and the added pictures outlast the
  // headers that show them.
  test::PackagedPictures pictures;
  ScreenHarness h;
};

TEST_F(LocalBackHeaderTest, AnEmptyViewShowsTheDefaultDayAndWeather) {
  TV_REQUIRE_SCREEN(h);
  LocalBackHeader* hd = mount(Value::object());
  const auto texts = h.visible_texts();
  for (const char* want : {"第1日 · 大旱", "晴 / 酷热", "42℃", "← 村庄"}) EXPECT_THAT(texts, Contains(want));
  EXPECT_FALSE(seen(hd, "TitleTextBadge"));
  EXPECT_FALSE(seen(hd, "TitleLogo"));
  // No sun picture: the drawn sun stands in.
  EXPECT_FALSE(seen(hd, "WeatherIcon"));
  EXPECT_TRUE(seen(hd, "WeatherDrawing"));
  // The default weather 晴 / 酷热 has to lead to the sun's key, not just to some drawing.
  EXPECT_EQ(dynamic_cast<StandInIcon*>(part(hd, "WeatherDrawing"))->key(), "thing/sun");
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
}

TEST_F(LocalBackHeaderTest, TheTitleIsTheBadgeElseTheLogoElseTheDay) {
  TV_REQUIRE_SCREEN(h);
  pictures.add("assets/images/logo.png", 300, 80);
  // The order of precedence is title text, then a logo whose picture exists, then the day label.
  // The label itself takes `day_text` whenever the key is there, even empty, then `title`, then
  // the default day. Its text is checked in the first two rows too, where it is filled in although
  // hidden.
  struct Row {
    const char* name;
    Value view;
    bool badge, logo, day;
    const char* day_text;
  } rows[] = {
      {"text and logo: the badge",
       {{"title_text", "庄园守备"}, {"title_logo", "assets/images/logo.png"}},
       true,
       false,
       false,
       "第1日 · 大旱"},
      {"a logo that exists", {{"title_logo", "assets/images/logo.png"}}, false, true, false, "第1日 · 大旱"},
      {"a logo we lack and a title",
       {{"title", "终章"}, {"title_logo", "assets/images/none.png"}},
       false,
       false,
       true,
       "终章"},
      {"an empty day text wins over the title",
       {{"day_text", ""}, {"title", "终章"}},
       false,
       false,
       true,
       ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    LocalBackHeader* hd = mount(r.view);
    EXPECT_EQ(seen(hd, "TitleTextBadge"), r.badge);
    EXPECT_EQ(seen(hd, "TitleLogo"), r.logo);
    // Reads the label's own flag: in the last row it must stay switched on although its text is
    // empty.
    EXPECT_EQ(part(hd, "DayLabel")->is_visible(), r.day);
    EXPECT_EQ(text(hd, "DayLabel"), r.day_text);
    h.viewport().remove_child(hd);
  }
}

TEST_F(LocalBackHeaderTest, WeatherIconAndTemperatureFollowTheView) {
  TV_REQUIRE_SCREEN(h);
  // Its picture not shipped: the drawn sign of the day's weather, not the weather's first character.
  LocalBackHeader* cloudy = mount(Value{{"weather_detail", "阴 / 闷热"}});
  EXPECT_FALSE(seen(cloudy, "WeatherIcon"));
  EXPECT_TRUE(seen(cloudy, "WeatherDrawing"));
  EXPECT_EQ(dynamic_cast<StandInIcon*>(part(cloudy, "WeatherDrawing"))->key(), "thing/cloudy");
  EXPECT_THAT(h.visible_texts(), ::testing::Not(::testing::Contains("阴")));
  h.viewport().remove_child(cloudy);
  // The same view now finds its picture, and the drawn sign must give way to it.
  pictures.add(LocalBackHeader::DEFAULT_WEATHER_ICON);
  gfx::TextureCache::shared().clear();  // the missing picture was remembered
  LocalBackHeader* sunny = mount(Value{{"weather_detail", "阴 / 闷热"}});
  EXPECT_TRUE(seen(sunny, "WeatherIcon"));
  EXPECT_FALSE(seen(sunny, "WeatherDrawing"));
  h.viewport().remove_child(sunny);
  // An empty string differs from a missing key: it means no icon and no drawing, and the
  // temperature stays empty and does not fall back to 42℃.
  LocalBackHeader* bare = mount(Value{{"weather_icon", ""}, {"temperature_text", ""}});
  EXPECT_FALSE(seen(bare, "WeatherIcon"));
  EXPECT_FALSE(seen(bare, "WeatherDrawing"));
  EXPECT_EQ(text(bare, "TemperatureLabel"), "");
}

TEST_F(LocalBackHeaderTest, NarrowWidthsTightenTheRow) {
  TV_REQUIRE_SCREEN(h);
  LocalBackHeader* hd = mount(Value::object());
  // Widths below 620 are narrow, with 619 and 620 on either side of the limit. A width of 0, as
  // before any layout, counts as wide. The wide row after the narrow one shows that the tighter
  // values are undone again.
  struct Row {
    float width, spacing, icon;
  } rows[] = {{0, 16, 54}, {619, 8, 40}, {620, 16, 54}, {1000, 16, 54}};
  for (const Row& r : rows) {
    hd->configure_for_width(r.width);
    EXPECT_EQ(hd->get_node_as<gfx::BoxContainer>("HBox")->separation(), r.spacing) << r.width;
    EXPECT_EQ(part(hd, "WeatherIcon")->custom_minimum_size(), (gfx::Vec2{r.icon, r.icon})) << r.width;
    // The back button keeps its size at each of these widths; only the spacing and the icon
    // shrink.
    EXPECT_EQ(hd->back_button()->custom_minimum_size(), (gfx::Vec2{208, 92}));
  }
}

// The day reads whole on a narrow phone's header (on two lines there) as on a wide one.
TEST_F(LocalBackHeaderTest, ALongDayReadsWholeAtEveryWidth) {
  TV_REQUIRE_SCREEN(h);
  // 592 falls under the narrow limit of 620, and 952 is the width `mount` gives.
  for (const float width : {592.f, 952.f}) {
    SCOPED_TRACE(width);
    LocalBackHeader* hd = mount(Value{{"day_text", "第31日 · 第一章总账"}, {"back_label", "← 返回村庄"}});
    hd->set_size({width, 100});
    h.frames(3);
    bool found = false;
    for (const gfx::SeenText& t : gfx::TextFinder::seen_texts(&h.viewport())) {
      if (t.text != "第31日 · 第一章总账") continue;
      found = true;
      EXPECT_FALSE(t.clipped()) << "the day is cut short";
    }
    // Guards the loop above, which would pass without checking anything if the day were not on the
    // screen at all.
    EXPECT_TRUE(found);
    // Both widths use the same day text, so a header left behind would be found again in the
    // second round.
    h.viewport().remove_child(hd);
  }
}

TEST_F(LocalBackHeaderTest, TheBackButtonReportsEachPress) {
  TV_REQUIRE_SCREEN(h);
  LocalBackHeader* hd = mount(Value{{"back_text", "← 庄园"}});
  int backs = 0;
  hd->back_pressed.connect([&] { ++backs; });
  // Tapping by caption also proves that `back_text` replaced the default ← 村庄.
  ASSERT_TRUE(h.tap_text("← 庄园"));
  ASSERT_TRUE(h.tap_text("← 庄园"));
  EXPECT_EQ(backs, 2);
}

}  // namespace
}  // namespace tv::ui
