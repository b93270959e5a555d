// The home popups' boxes and button looks: what reads on them and what tells
// them apart, the fallbacks when their pictures are missing, and the stylers'
// reach.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gfx/Button.h"
#include "ui/components/PackagedPictures.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui {
namespace {

using gfx::ButtonState;
using gfx::Color;
using gfx::StyleBoxFlat;

// How light a colour is: its contrast against black (1 to 21).
float lightness(Color c) { return test::sweep::contrast_ratio(c, Color{0, 0, 0, 1}); }

TEST(HomePopupStyle, BadgesAndTheCloseButtonReadInEveryState) {
  // A badge's bold paper-coloured word reads on its fill (bold type at large text's 3:1), and the three
  // states are told apart.
  const char* statuses[] = {"warning", "positive", "danger"};
  for (const char* status : statuses) {
    const StyleBoxFlat b = HomePopupStyle::badge_style(status);
    EXPECT_GE(test::sweep::contrast_ratio(UIStyle::COLOR_CARD_PAPER, b.bg_color), 3.0f) << status;
    for (const char* other : statuses) {
      if (other == status) continue;
      EXPECT_NE(b.bg_color, HomePopupStyle::badge_style(other).bg_color) << status << " looks like " << other;
    }
  }
  EXPECT_EQ(HomePopupStyle::badge_style("mystery").bg_color, HomePopupStyle::badge_style("danger").bg_color)
      << "a status it does not know warns";

  // The close button's white cross reads on it however it is touched; a press darkens it, a hover lights it.
  const Color white{1, 1, 1, 1};
  for (const char* state : {"normal", "hover", "pressed", "focus"})
    EXPECT_GE(test::sweep::contrast_ratio(white, HomePopupStyle::close_button_style(state).bg_color), 4.5f)
        << state;
  const float normal = lightness(HomePopupStyle::close_button_style("normal").bg_color);
  EXPECT_GT(lightness(HomePopupStyle::close_button_style("hover").bg_color), normal);
  EXPECT_LT(lightness(HomePopupStyle::close_button_style("pressed").bg_color), normal);
  EXPECT_EQ(HomePopupStyle::close_button_style("focus").bg_color,
            HomePopupStyle::close_button_style("normal").bg_color);
  EXPECT_EQ(HomePopupStyle::close_button_style("focus").corner_radius,
            HomePopupStyle::close_button_style("normal").corner_radius);
}

TEST(HomePopupStyle, CardsCarryInkAndDifferInTheirMarks) {
  const StyleBoxFlat plain = HomePopupStyle::inner_card(false);
  const StyleBoxFlat highlighted = HomePopupStyle::inner_card(true);
  const StyleBoxFlat warning = HomePopupStyle::warning_card();
  const StyleBoxFlat soft = HomePopupStyle::soft_row();
  for (const StyleBoxFlat* card : {&plain, &highlighted, &warning, &soft})
    EXPECT_GE(test::sweep::contrast_ratio(UIStyle::COLOR_INK, card->bg_color), 4.5f) << "the ink reads on it";
  EXPECT_EQ(plain.content_margin[0], UIStyle::CARD_PADDING);
  // The highlight and the warning are in their borders; the cards share their shape.
  EXPECT_NE(highlighted.border_color, plain.border_color);
  EXPECT_NE(warning.border_color, plain.border_color);
  EXPECT_GT(warning.border_color.r, std::max(warning.border_color.g, warning.border_color.b))
      << "a warning is red";
  EXPECT_EQ(highlighted.corner_radius, plain.corner_radius);
  EXPECT_EQ(warning.corner_radius, plain.corner_radius);
  // A soft row is a lighter frame than a card: a thinner line and no shadow.
  EXPECT_LT(soft.border_width[0], plain.border_width[0]);
  EXPECT_EQ(soft.shadow_size, 0);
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
