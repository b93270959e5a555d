// A category tab: what setup keeps, how it looks with and without its
// pictures, and that a press reports its id without making it active.
#include <gtest/gtest.h>

#include "ui/components/PackagedPictures.h"
#include "ui/components/navigation/ParchmentTabButton.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::ButtonState;
using test::ScreenHarness;

// std::get throws when the box holds a picture instead of a flat fill, so a tab with the wrong
// kind of box fails its test here.
gfx::Color fill(const gfx::StyleBox& box) { return std::get<gfx::StyleBoxFlat>(box).bg_color; }

TEST(ParchmentTabButton, SetupKeepsWhatItIsNotGivenButTheTooltip) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* tab = h.mount(std::make_unique<ParchmentTabButton>());
  tab->setup(Value{{"id", "food"}, {"title", "粮食"}, {"tooltip", "吃的都在这里"}, {"active", true}});
  // The second setup gives only a title. The id and the active state stay "food" and true, while
  // the missing tooltip is cleared to empty.
  tab->setup(Value{{"title", "口粮"}});
  EXPECT_EQ(tab->tab_id, "food");
  EXPECT_EQ(tab->text(), "口粮");
  EXPECT_TRUE(tab->is_active());
  EXPECT_EQ(tab->tooltip_text(), "");
  EXPECT_EQ(tab->font_color(ButtonState::Normal), UIStyle::COLOR_CARD_PAPER);
  // The font colour follows at once, from paper to ink, with no frame run in between.
  tab->set_active(false);
  EXPECT_EQ(tab->font_color(ButtonState::Normal), UIStyle::COLOR_INK);
}

TEST(ParchmentTabButton, FlatTabsLightenAndDarkenPictureTabsStayThemselves) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  {
    // Nothing is added to this set, so the tab falls back to flat fills. The block ends it before
    // the next set is made.
    test::PackagedPictures none;
    auto* flat = h.mount(std::make_unique<ParchmentTabButton>());
    flat->set_active(true);
    EXPECT_EQ(fill(flat->style(ButtonState::Normal)), UIStyle::red_tab_style(true).bg_color);
    EXPECT_EQ(fill(flat->style(ButtonState::Hover)),
              UIStyle::lightened(UIStyle::red_tab_style(true).bg_color, 0.06f));
    EXPECT_EQ(fill(flat->style(ButtonState::Pressed)),
              UIStyle::darkened(UIStyle::red_tab_style(true).bg_color, 0.08f));
  }
  test::PackagedPictures pictures;
  // Only the inactive picture is added, so the tab below must be inactive to use it. Its width of
  // 64 is how the loop recognises it in each state.
  pictures.add(ParchmentTabButton::STORAGE_TAB_INACTIVE_TEXTURE, 64, 64);
  auto* art = h.mount(std::make_unique<ParchmentTabButton>());
  art->set_active(false);
  for (ButtonState s : {ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed}) {
    ASSERT_TRUE(std::holds_alternative<gfx::StyleBoxTexture>(art->style(s)));
    EXPECT_EQ(std::get<gfx::StyleBoxTexture>(art->style(s)).texture->width(), 64);
  }
}

TEST(ParchmentTabButton, APressReportsTheIdAndLeavesTheTabAsItWas) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* tab = h.mount(std::make_unique<ParchmentTabButton>());
  tab->set_position({100, 100});
  tab->set_size({240, 96});
  tab->setup(Value{{"id", "tools"}, {"title", "工具"}});
  std::vector<std::string> selected;
  tab->tab_selected.connect([&](const std::string& id) { selected.push_back(id); });
  h.frames(2);
  ASSERT_TRUE(h.tap_text("工具"));
  // Comparing the whole list also proves that one tap reports once.
  ASSERT_EQ(selected, std::vector<std::string>{"tools"});
  // Setup gave no active state, so the tab began inactive. Making it active is left to whoever
  // hears the signal.
  EXPECT_FALSE(tab->is_active());
}

}  // namespace
}  // namespace tv::ui
