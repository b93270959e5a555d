#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

#include "engine/gfx/Control.h"
#include "engine/gfx/MarginContainer.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Side;
using gfx::Vec2;

bool near(Color a, Color b) {
  auto close = [](float x, float y) { return std::abs(x - y) < 1e-4f; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

TEST(UIStyleTest, SafeAreaMarginsFollowTheViewport) {
  struct Row {
    Vec2 size;
    bool fullscreen;
    SafeAreaMargins want;
  } rows[] = {
      {{1080, 1920}, false, {64, 42, 64, 32}}, {{1080, 2400}, false, {64, 42, 64, 32}},
      {{810, 1440}, false, {48, 32, 48, 24}},  {{720, 1280}, false, {43, 28, 43, 21}},
      {{900, 1920}, false, {53, 35, 53, 27}},  {{540, 960}, false, {32, 21, 32, 16}},
      {{100, 100}, false, {32, 21, 32, 16}},   {{0, 0}, false, {64, 42, 64, 32}},
      {{720, 1280}, true, {0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SafeAreaMargins got = UIStyle::safe_area_margins_for_viewport(r.size, r.fullscreen);
    EXPECT_EQ(got, r.want) << r.size.x << "x" << r.size.y << " fullscreen " << r.fullscreen << ": "
                           << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

TEST(UIStyleTest, ApplySafeAreaMarginsSetsTheContainerAndAnswersWithout) {
  gfx::MarginContainer box;
  SafeAreaMargins m = UIStyle::apply_safe_area_margins(&box, {720, 1280});
  EXPECT_EQ(box.margin(Side::Left), 43);
  EXPECT_EQ(box.margin(Side::Top), 28);
  EXPECT_EQ(box.margin(Side::Right), 43);
  EXPECT_EQ(box.margin(Side::Bottom), 21);
  EXPECT_EQ(UIStyle::apply_safe_area_margins(nullptr, {720, 1280}), m);
}

TEST(UIStyleTest, PopupBoundsFitTheViewport) {
  struct Row {
    Vec2 size;
    Vec2 half;
  } rows[] = {
      {{1080, 1920}, {430, 190}}, {{720, 1280}, {328, 190}}, {{800, 400}, {368, 168}},
      {{20, 1920}, {10, 190}},    {{0, 0}, {0, 190}},
  };
  for (const Row& r : rows) {
    Vec2 half = UIStyle::centered_popup_half_size(r.size);
    EXPECT_EQ(half, r.half) << r.size.x << "x" << r.size.y << " gave " << half.x << "," << half.y;
  }
  gfx::Control popup;
  UIStyle::apply_centered_popup_bounds(&popup, {720, 1280});
  EXPECT_EQ(popup.anchor(Side::Left), 0.5f);
  EXPECT_EQ(popup.anchor(Side::Bottom), 0.5f);
  EXPECT_EQ(popup.offset(Side::Left), -328);
  EXPECT_EQ(popup.offset(Side::Right), 328);
  EXPECT_EQ(popup.offset(Side::Top), -190);
  EXPECT_EQ(popup.offset(Side::Bottom), 190);
  UIStyle::apply_centered_popup_bounds(nullptr, {720, 1280});  // nothing to place, no crash
}

TEST(UIStyleTest, ReadableFontSizeHasAFloor) {
  EXPECT_EQ(UIStyle::readable_font_size(20), 28);
  EXPECT_EQ(UIStyle::readable_font_size(36), 36);
  EXPECT_EQ(UIStyle::FONT_CAPTION, UIStyle::FONT_MIN_READABLE);
}

// How light a colour is: its contrast against black (1 to 21).
float lightness(Color c) { return test::sweep::contrast_ratio(c, Color{0, 0, 0, 1}); }
// The contrast the better of the kit's two inks (dark ink, paper) has on `fill`.
float best_ink(Color fill) {
  return std::max(test::sweep::contrast_ratio(UIStyle::COLOR_INK, fill),
                  test::sweep::contrast_ratio(UIStyle::COLOR_CARD_PAPER, fill));
}

TEST(UIStyleTest, AStampButtonAnswersATouchAndItsWordReadsInEveryState) {
  // Every family in every state carries a readable word (a button's bold type, at large text's
  // 3:1); a hover lights it, a press darkens it, and a plain state is the family's own look.
  const char* families[] = {"normal", "build_upgrade", "build_odd", "primary",  "active",
                            "danger", "recommended",   "disabled",  "attempted"};
  for (const char* family : families) {
    SCOPED_TRACE(family);
    const std::string f = family;
    const gfx::StyleBoxFlat normal = UIStyle::stamp_btn_style(f == "normal" ? "whatever" : f);
    const gfx::StyleBoxFlat hover = UIStyle::stamp_btn_style(f == "normal" ? "hover" : f + "_hover");
    const gfx::StyleBoxFlat pressed = UIStyle::stamp_btn_style(f == "normal" ? "pressed" : f + "_pressed");
    for (const gfx::StyleBoxFlat* look : {&normal, &hover, &pressed})
      EXPECT_GE(best_ink(look->bg_color), 3.0f);
    EXPECT_GT(lightness(hover.bg_color), lightness(normal.bg_color));
    EXPECT_LT(lightness(pressed.bg_color), lightness(normal.bg_color));
    EXPECT_EQ(hover.border_color, normal.border_color) << "a touch changes the fill, not the frame";
    EXPECT_EQ(normal.margin(Side::Left), 22);
    EXPECT_EQ(normal.margin(Side::Top), 12);
  }
  EXPECT_TRUE(
      near(UIStyle::stamp_btn_style("highlight").bg_color, UIStyle::stamp_btn_style("hover").bg_color));
  // The families are told apart: the red ones are red, and a button that cannot be pressed (or was
  // tried) does not look like one that can.
  for (const char* red : {"primary", "danger"}) {
    const Color c = UIStyle::stamp_btn_style(red).bg_color;
    EXPECT_GT(c.r, std::max(c.g, c.b) + 0.2f) << red;
  }
  const Color plain = UIStyle::stamp_btn_style("normal").bg_color;
  for (const char* off : {"disabled", "attempted"}) {
    EXPECT_FALSE(near(UIStyle::stamp_btn_style(off).bg_color, plain)) << off;
    EXPECT_LT(lightness(UIStyle::stamp_btn_style(off).bg_color), lightness(plain)) << off << " is dimmer";
  }
  EXPECT_FALSE(near(UIStyle::stamp_btn_style("recommended").bg_color, plain));
}

TEST(UIStyleTest, LookupsAndKindsFallBackToTheirDefaults) {
  // A thicker frame marks a place that can be built.
  EXPECT_GT(UIStyle::map_status_badge_style("buildable").border(Side::Top),
            UIStyle::map_status_badge_style("normal").border(Side::Top));
  // An unknown badge still reads as a badge: its frame stands out from its fill.
  gfx::StyleBoxFlat unknown = UIStyle::map_status_badge_style("nope");
  EXPECT_GE(test::sweep::contrast_ratio(unknown.border_color, unknown.bg_color), 3.0f);
  EXPECT_GE(best_ink(unknown.bg_color), 4.5f);
  // A status's words read on the paper; a warning is not shown as calm.
  for (const char* status : {"warning", "danger", "normal", "nope"})
    EXPECT_GE(test::sweep::contrast_ratio(UIStyle::text_color_for_status(status), UIStyle::COLOR_CARD_PAPER),
              4.5f)
        << status;
  EXPECT_FALSE(near(UIStyle::map_status_color("warning"), UIStyle::map_status_color("normal")));
  gfx::StyleBoxFlat odd = UIStyle::button_style("odd"), secondary = UIStyle::button_style("secondary");
  EXPECT_TRUE(near(odd.bg_color, secondary.bg_color));
  EXPECT_TRUE(near(odd.border_color, secondary.border_color));
  // Content margins come in the engine's side order: left 22, top 14, right 18, bottom 14.
  EXPECT_EQ(secondary.margin(Side::Left), 22);
  EXPECT_EQ(secondary.margin(Side::Right), 18);
  EXPECT_EQ(secondary.margin(Side::Top), 14);
  // The active tab, touched, is lighter than the active tab.
  EXPECT_GT(lightness(UIStyle::build_tab_style(true, true).bg_color),
            lightness(UIStyle::build_tab_style(true, false).bg_color));
}

TEST(UIStyleTest, MissingArtGivesDrawnBoxesInThePalette) {
  // The packaged art is not shipped: every texture builder answers with a box that still draws.
  for (const char* kind : {"red", "yellow", "other"}) {
    gfx::StyleBox box = UIStyle::popup_button_style(kind);
    ASSERT_TRUE(std::holds_alternative<gfx::StyleBoxFlat>(box)) << kind;
    const auto& flat = std::get<gfx::StyleBoxFlat>(box);
    EXPECT_EQ(flat.margin(Side::Left), 28) << kind;
    EXPECT_EQ(flat.margin(Side::Top), 16) << kind;
  }
  EXPECT_TRUE(near(std::get<gfx::StyleBoxFlat>(UIStyle::popup_button_style("red")).bg_color,
                   UIStyle::COLOR_STAMP_RED));
  EXPECT_TRUE(std::holds_alternative<gfx::StyleBoxFlat>(UIStyle::texture_stylebox("assets/none.png")));
  EXPECT_TRUE(std::holds_alternative<gfx::StyleBoxFlat>(UIStyle::back_button_style("pressed")));
  gfx::StyleBox card = UIStyle::asset_v2_card_style(true, 10);
  ASSERT_TRUE(std::holds_alternative<gfx::StyleBoxFlat>(card));
  EXPECT_EQ(std::get<gfx::StyleBoxFlat>(card).margin(Side::Bottom), 10);
}

TEST(UIStyleTest, ImagesLoadOnlyFromThePackagedRoot) {
  EXPECT_EQ(UIStyle::packaged_path("assets/a.png"), "res://assets/a.png");
  EXPECT_EQ(UIStyle::packaged_path("res://assets/a.png"), "res://assets/a.png");
  for (const char* bad : {"", "/etc/passwd", "../x.png", "assets/../../x.png", "user://x.png", "res://"})
    EXPECT_EQ(UIStyle::packaged_path(bad), "") << bad;
  EXPECT_EQ(UIStyle::load_texture("/etc/passwd"), nullptr);
  EXPECT_EQ(UIStyle::load_texture("assets/images/none.png"), nullptr);
}

}  // namespace
}  // namespace tv::ui
