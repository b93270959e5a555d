#include <gtest/gtest.h>

#include <variant>

#include "engine/gfx/Control.h"
#include "engine/gfx/MarginContainer.h"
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

TEST(UIStyleTest, StampStatesPickFamilyAndVariant) {
  struct Row {
    const char* state;
    Color fill;
    Color border;
  } rows[] = {
      {"build_upgrade_hover", UIStyle::lightened(UIStyle::COLOR_BUILD_ACTION_GREEN, 0.08f),
       UIStyle::COLOR_GRAIN_GOLD},
      {"build_odd", UIStyle::COLOR_BUILD_ACTION_DARK, UIStyle::COLOR_GRAIN_GOLD},
      {"highlight", UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.08f), UIStyle::COLOR_MUD_WALL},
      {"hover_pressed", UIStyle::darkened(UIStyle::COLOR_CARD_PAPER, 0.1f), UIStyle::COLOR_MUD_WALL},
      {"primary_pressed", UIStyle::darkened(UIStyle::COLOR_STAMP_RED, 0.1f), UIStyle::COLOR_FAMINE_RED},
      {"danger", UIStyle::COLOR_FAMINE_RED, UIStyle::darkened(UIStyle::COLOR_STAMP_RED, 0.18f)},
      {"recommended", Color::hex(0xEED59B), UIStyle::COLOR_GRAIN_GOLD},
      {"disabled", UIStyle::darkened(UIStyle::COLOR_CARD_PAPER_DARK, 0.05f), UIStyle::COLOR_CRACKED_EARTH},
      {"attempted", UIStyle::darkened(UIStyle::COLOR_CARD_PAPER_DARK, 0.08f), UIStyle::COLOR_CRACKED_EARTH},
      {"whatever", UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL},
  };
  for (const Row& r : rows) {
    gfx::StyleBoxFlat box = UIStyle::stamp_btn_style(r.state);
    EXPECT_TRUE(near(box.bg_color, r.fill)) << r.state;
    EXPECT_TRUE(near(box.border_color, r.border)) << r.state;
    EXPECT_EQ(box.margin(Side::Left), 22) << r.state;
    EXPECT_EQ(box.margin(Side::Top), 12) << r.state;
  }
}

TEST(UIStyleTest, LookupsAndKindsFallBackToTheirDefaults) {
  EXPECT_EQ(UIStyle::map_status_badge_style("buildable").border(Side::Top), 3);
  EXPECT_EQ(UIStyle::map_status_badge_style("normal").border(Side::Top), 2);
  EXPECT_TRUE(near(UIStyle::map_status_badge_style("locked").border_color, UIStyle::COLOR_CARD_PAPER));
  gfx::StyleBoxFlat unknown = UIStyle::map_status_badge_style("nope");
  EXPECT_TRUE(near(unknown.bg_color, UIStyle::darkened(UIStyle::COLOR_MUD_WALL, 0.12f)));
  EXPECT_TRUE(near(unknown.border_color, UIStyle::COLOR_GRAIN_GOLD));
  EXPECT_TRUE(near(UIStyle::text_color_for_status("warning"), UIStyle::COLOR_INK));
  EXPECT_TRUE(near(UIStyle::map_status_color("warning"), UIStyle::COLOR_STATUS_WARNING));
  gfx::StyleBoxFlat odd = UIStyle::button_style("odd"), secondary = UIStyle::button_style("secondary");
  EXPECT_TRUE(near(odd.bg_color, secondary.bg_color));
  EXPECT_TRUE(near(odd.border_color, secondary.border_color));
  // Content margins come in the engine's side order: left 22, top 14, right 18, bottom 14.
  EXPECT_EQ(secondary.margin(Side::Left), 22);
  EXPECT_EQ(secondary.margin(Side::Right), 18);
  EXPECT_EQ(secondary.margin(Side::Top), 14);
  EXPECT_TRUE(near(UIStyle::build_tab_style(true, true).bg_color,
                   UIStyle::lightened(UIStyle::COLOR_BUILD_TAB_ACTIVE, 0.08f)));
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
