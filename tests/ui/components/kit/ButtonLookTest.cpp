// The four-state button look: which states each way of building a look
// covers, that a disabled look or colour left out stays the theme's, and
// that no look leaves a focus frame.
#include <gtest/gtest.h>

#include <optional>

#include "engine/gfx/Button.h"
#include "engine/gfx/Theme.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::ButtonState;

// Gives nothing when the state's style is not a flat box. Comparing that with a colour fails the
// check cleanly, and two such results compare equal, which the theme comparison relies on.
std::optional<gfx::Color> fill(const gfx::Button& b, ButtonState s) {
  if (const auto* flat = std::get_if<gfx::StyleBoxFlat>(&b.style(s))) return flat->bg_color;
  return std::nullopt;
}

bool empty_box(const gfx::Button& b, ButtonState s) { return gfx::style_is_empty(b.style(s)); }

TEST(ButtonLookTest, EachLookCoversItsStatesAndLeavesTheRestToTheTheme) {
  // A button that no look has touched supplies the theme's own values, so the test needs no fixed
  // theme colours.
  gfx::Button untouched;
  const std::optional<gfx::Color> theme_disabled = fill(untouched, ButtonState::Disabled);
  const gfx::Color theme_disabled_text = untouched.font_color(ButtonState::Disabled);

  const gfx::StyleBoxFlat paper = UIStyle::parchment_style();
  {
    gfx::Button b;
    // of() and text() reach Normal, Hover and Pressed. Disabled must keep both the theme's box and
    // its text colour.
    ButtonLook::of(paper).text(UIStyle::COLOR_INK).apply(&b);
    for (ButtonState s : {ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed}) {
      EXPECT_EQ(fill(b, s), UIStyle::COLOR_CARD_PAPER) << int(s);
      EXPECT_EQ(b.font_color(s), UIStyle::COLOR_INK) << int(s);
    }
    EXPECT_EQ(fill(b, ButtonState::Disabled), theme_disabled);
    EXPECT_EQ(b.font_color(ButtonState::Disabled), theme_disabled_text);
  }
  {
    gfx::Button b;
    // Unlike of(), uniform() puts the same box on Disabled too, and disabled_text() sets the
    // colour that text() leaves alone.
    ButtonLook::uniform(paper).disabled_text(UIStyle::COLOR_DISABLED).apply(&b);
    EXPECT_EQ(fill(b, ButtonState::Disabled), UIStyle::COLOR_CARD_PAPER);
    EXPECT_EQ(b.font_color(ButtonState::Disabled), UIStyle::COLOR_DISABLED);
  }
  {
    gfx::Button b;
    ButtonLook::bare().apply(&b);
    for (ButtonState s :
         {ButtonState::Normal, ButtonState::Hover, ButtonState::Pressed, ButtonState::Disabled})
      EXPECT_TRUE(empty_box(b, s)) << int(s);
  }
}

TEST(ButtonLookTest, AStampTakesItsFamilysVariantsAndOneStateMayDiffer) {
  gfx::Button b;
  const gfx::StyleBoxFlat darker = UIStyle::button_style("disabled");
  // hover_text() is called before text() on purpose: the general colour set later must not
  // overwrite the one for a single state. Likewise pressed() replaces the family's pressed box and
  // leaves the other three states as they were.
  ButtonLook::stamp("primary")
      .pressed(darker)
      .hover_text(UIStyle::COLOR_GRAIN_GOLD)
      .text(UIStyle::COLOR_CARD_PAPER)
      .apply(&b);
  EXPECT_EQ(fill(b, ButtonState::Normal), UIStyle::stamp_btn_style("primary").bg_color);
  EXPECT_EQ(fill(b, ButtonState::Hover), UIStyle::stamp_btn_style("primary_hover").bg_color);
  EXPECT_EQ(fill(b, ButtonState::Pressed), darker.bg_color);
  EXPECT_EQ(fill(b, ButtonState::Disabled), UIStyle::stamp_btn_style("disabled").bg_color);
  EXPECT_EQ(b.font_color(ButtonState::Normal), UIStyle::COLOR_CARD_PAPER);
  EXPECT_EQ(b.font_color(ButtonState::Hover), UIStyle::COLOR_GRAIN_GOLD);
  EXPECT_EQ(b.font_color(ButtonState::Pressed), UIStyle::COLOR_CARD_PAPER);
}

TEST(ButtonLookTest, NoLookLeavesAFocusFrameAndNoButtonIsNoFault) {
  gfx::Button b;
  // Focus is switched on first, so finding None afterwards shows that apply() turned it off and
  // not that it was off by default.
  b.set_focus_mode(gfx::FocusMode::All);
  ButtonLook::kind("primary").apply(&b);
  EXPECT_EQ(b.focus_mode(), gfx::FocusMode::None);
  EXPECT_EQ(fill(b, ButtonState::Normal), UIStyle::COLOR_STAMP_RED);
  // There is nothing to check afterwards; the test passes if the call returns, so callers may
  // apply a look to a null button.
  ButtonLook::kind("secondary").apply(nullptr);
}

}  // namespace
}  // namespace tv::ui
