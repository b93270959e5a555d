// The home popups' boxes and button looks: the values that tell them apart,
// the fallbacks when their pictures are missing, and the stylers' reach.
#include <gtest/gtest.h>

#include "engine/gfx/Button.h"
#include "ui/components/PackagedPictures.h"
#include "ui/components/popups/HomePopupStyle.h"

namespace tv::ui {
namespace {

using gfx::ButtonState;
using gfx::Color;
using gfx::StyleBoxFlat;

TEST(HomePopupStyle, BadgesAndCloseButtonsByTheirState) {
  struct Row {
    const char* status;
    Color fill;
  } badges[] = {{"warning", Color::hex(0x8F560B)},
                {"positive", Color::hex(0x4F7138)},
                {"danger", Color::hex(0x8E281C)},
                {"mystery", Color::hex(0x8E281C)}};
  for (const Row& r : badges) {
    const StyleBoxFlat b = HomePopupStyle::badge_style(r.status);
    EXPECT_EQ(b.bg_color, r.fill) << r.status;
    EXPECT_EQ(b.content_margin, (std::array<float, 4>{14, 7, 14, 7})) << r.status;
  }
  const Color base = Color::hex(0x3B291D);
  EXPECT_EQ(HomePopupStyle::close_button_style("hover").bg_color, UIStyle::lightened(base, 0.08f));
  EXPECT_EQ(HomePopupStyle::close_button_style("pressed").bg_color, UIStyle::darkened(base, 0.1f));
  EXPECT_EQ(HomePopupStyle::close_button_style("focus").bg_color, base);
  EXPECT_EQ(HomePopupStyle::close_button_style("focus").corner_radius,
            HomePopupStyle::close_button_style("normal").corner_radius);
}

TEST(HomePopupStyle, CardsShareTheInnerCardAndDifferInTheirMarks) {
  const StyleBoxFlat plain = HomePopupStyle::inner_card(false);
  EXPECT_EQ(plain.border_color, Color::hex(0x8A6339));
  EXPECT_EQ(plain.bg_color, Color::hex(0xE8CFA0));
  EXPECT_EQ(plain.corner_radius[0], 6);
  EXPECT_EQ(plain.border_width[0], 2);
  EXPECT_EQ(plain.content_margin[0], UIStyle::CARD_PADDING);
  EXPECT_EQ(HomePopupStyle::inner_card(true).border_color, UIStyle::COLOR_GRAIN_GOLD);
  const StyleBoxFlat soft = HomePopupStyle::soft_row();
  EXPECT_EQ(soft.border_width[0], 1);
  EXPECT_EQ(soft.shadow_size, 0);
  const StyleBoxFlat warning = HomePopupStyle::warning_card();
  EXPECT_EQ(warning.border_color, Color::hex(0x9A3424));
  EXPECT_EQ(warning.corner_radius, plain.corner_radius);
}

TEST(HomePopupStyle, TheParchmentPanelIsTintedOnlyOnItsPicture) {
  {
    test::PackagedPictures none;
    const gfx::StyleBox flat = HomePopupStyle::parchment_panel();
    ASSERT_TRUE(std::holds_alternative<StyleBoxFlat>(flat));
    EXPECT_EQ(std::get<StyleBoxFlat>(flat).bg_color, UIStyle::parchment_style().bg_color);
    EXPECT_TRUE(std::holds_alternative<StyleBoxFlat>(HomePopupStyle::dialog_panel()));
  }
  test::PackagedPictures pictures;
  pictures.add(HomePopupStyle::PARCHMENT_TEXTURE, 96, 96);
  const gfx::StyleBox box = HomePopupStyle::parchment_panel(22);
  ASSERT_TRUE(std::holds_alternative<gfx::StyleBoxTexture>(box));
  const auto& tex = std::get<gfx::StyleBoxTexture>(box);
  EXPECT_EQ(tex.modulate, HomePopupStyle::PARCHMENT_TINT);
  EXPECT_EQ(tex.texture_margin[0], 30);
  EXPECT_EQ(tex.content_margin[0], 22);
}

TEST(HomePopupStyle, ButtonStylersSetTheirLookAndLeaveTheRest) {
  HomePopupStyle::apply_close_button(nullptr);  // no button: nothing to do
  HomePopupStyle::apply_stamp_button(nullptr);
  HomePopupStyle::apply_labor_action_button(nullptr, true);

  gfx::Button close("✕");
  HomePopupStyle::apply_close_button(&close);
  EXPECT_EQ(close.custom_minimum_size(), (gfx::Vec2{92, 92}));
  EXPECT_EQ(close.tooltip_text(), "关闭");
  EXPECT_EQ(close.font_color(ButtonState::Hover), (Color{1, 1, 1, 1}));

  gfx::Button yellow("再想想");
  HomePopupStyle::apply_stamp_button(&yellow, false, 34);
  EXPECT_EQ(yellow.font_color(ButtonState::Normal), UIStyle::COLOR_INK);
  EXPECT_EQ(yellow.font_color(ButtonState::Hover), UIStyle::COLOR_INK);

  gfx::Button ready("派工"), short_handed("人手不足");
  HomePopupStyle::apply_labor_action_button(&ready, true);
  HomePopupStyle::apply_labor_action_button(&short_handed, false);
  EXPECT_EQ(std::get<StyleBoxFlat>(ready.style(ButtonState::Pressed)).bg_color,
            UIStyle::stamp_btn_style("build_upgrade_pressed").bg_color);
  EXPECT_EQ(std::get<StyleBoxFlat>(short_handed.style(ButtonState::Disabled)).bg_color,
            UIStyle::stamp_btn_style("build_tech").bg_color);
  EXPECT_EQ(short_handed.font_color(ButtonState::Disabled), Color::hex(0xF0DFC0));
  EXPECT_FALSE(short_handed.disabled());  // disabling is the caller's
}

}  // namespace
}  // namespace tv::ui
