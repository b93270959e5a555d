// The paper panel: a page's own board comes out as the flat box it
// describes, and every kind draws a board (a missing picture falls back to
// the parchment), except the clear one.
#include <gtest/gtest.h>

#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

TEST(PaperPanelTest, ABoardIsTheFlatBoxItDescribes) {
  const gfx::StyleBoxFlat box = PaperPanel::board({.fill = UIStyle::COLOR_FRAME_DARK,
                                                   .border = UIStyle::COLOR_GRAIN_GOLD,
                                                   .border_width = 3,
                                                   .radius = 16,
                                                   .margin = 12,
                                                   .shadow_size = 8,
                                                   .shadow = UIStyle::COLOR_SHADOW,
                                                   .shadow_offset = {0, 3}});
  EXPECT_EQ(box.bg_color, UIStyle::COLOR_FRAME_DARK);
  EXPECT_EQ(box.border_color, UIStyle::COLOR_GRAIN_GOLD);
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(box.border_width[size_t(side)], 3);
    EXPECT_EQ(box.corner_radius[size_t(side)], 16);
    EXPECT_EQ(box.margin(gfx::Side(side)), 12);
  }
  EXPECT_EQ(box.shadow_size, 8);
  EXPECT_EQ(box.shadow_color, UIStyle::COLOR_SHADOW);
  EXPECT_EQ(box.shadow_offset, (gfx::Vec2{0, 3}));

  // Left unset, the margin follows the border and nothing casts a shadow.
  const gfx::StyleBoxFlat plain = PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER, .border_width = 2});
  EXPECT_EQ(plain.margin(gfx::Side::Left), 2);
  EXPECT_EQ(plain.shadow_size, 0);
  EXPECT_EQ(plain.corner_radius[0], 0);

  // Sideways and upright margins of their own, over the one for every side.
  const gfx::StyleBoxFlat wide = PaperPanel::board({.margin = 4, .margin_x = 18, .margin_y = 14});
  EXPECT_EQ(wide.margin(gfx::Side::Left), 18);
  EXPECT_EQ(wide.margin(gfx::Side::Right), 18);
  EXPECT_EQ(wide.margin(gfx::Side::Top), 14);
  EXPECT_EQ(wide.margin(gfx::Side::Bottom), 14);

  // A band ruled on its lower edge only, and a frame drawn without its fill.
  const gfx::StyleBoxFlat band =
      PaperPanel::board({.border_width = 3, .border_sides = std::array<float, 4>{0, 0, 0, 2}});
  EXPECT_EQ(band.border_width, (std::array<float, 4>{0, 0, 0, 2}));
  EXPECT_TRUE(band.draw_center);
  EXPECT_FALSE(PaperPanel::board({.border_width = 6, .hollow = true}).draw_center);
  // A tab: its upper corners round, its lower ones nearly square.
  EXPECT_EQ(PaperPanel::board({.radius = 64, .corners = std::array<float, 4>{26, 26, 8, 8}}).corner_radius,
            (std::array<float, 4>{26, 26, 8, 8}));
}

TEST(PaperPanelTest, AChangeToABoxTouchesTheFlatBoxAndLeavesAPictureItsPicture) {
  const gfx::StyleBoxFlat card = UIStyle::parchment_style(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_CARD_PAPER);
  gfx::StyleBoxTexture sheet;
  sheet.texture_margin = {14, 14, 14, 14};

  // A changed line, corners and fill on the flat card; the shadow and the rest stay the parchment's.
  const gfx::StyleBox reshaped = PaperPanel::reshaped(
      card, {.border = UIStyle::COLOR_MUD_WALL, .border_width = 1, .radius = 8, .lighten = 0.06f});
  const auto* flat = std::get_if<gfx::StyleBoxFlat>(&reshaped);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->border_color, UIStyle::COLOR_MUD_WALL);
  EXPECT_EQ(flat->border_width[2], 1);
  EXPECT_EQ(flat->corner_radius[3], 8);
  EXPECT_EQ(flat->bg_color, UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.06f));
  EXPECT_EQ(flat->shadow_size, card.shadow_size);
  EXPECT_EQ(std::get<gfx::StyleBoxFlat>(PaperPanel::reshaped(card, {.lighten = -0.08f})).bg_color,
            UIStyle::darkened(UIStyle::COLOR_CARD_PAPER, 0.08f));
  EXPECT_EQ(
      std::get<gfx::StyleBoxFlat>(PaperPanel::reshaped(card, {.fill = UIStyle::COLOR_FRAME_DARK})).bg_color,
      UIStyle::COLOR_FRAME_DARK);
  EXPECT_EQ(std::get<gfx::StyleBoxFlat>(PaperPanel::reshaped(card, {.shadow_size = 0})).shadow_size, 0);
  const gfx::StyleBox same = PaperPanel::reshaped(sheet, {.radius = 8, .lighten = 0.5f});
  EXPECT_EQ(std::get<gfx::StyleBoxTexture>(same).modulate, (gfx::Color{1, 1, 1, 1}));

  // Margins sideways and upright on either kind.
  for (const gfx::StyleBox& box : {gfx::StyleBox(card), gfx::StyleBox(sheet)}) {
    const gfx::StyleBox m = PaperPanel::margined(box, 16, 12);
    EXPECT_EQ(gfx::style_margin(m, gfx::Side::Left), 16);
    EXPECT_EQ(gfx::style_margin(m, gfx::Side::Right), 16);
    EXPECT_EQ(gfx::style_margin(m, gfx::Side::Top), 12);
    EXPECT_EQ(gfx::style_margin(m, gfx::Side::Bottom), 12);
    const gfx::StyleBox sides = PaperPanel::margined(box, 20, 8, 12, 10);
    EXPECT_EQ(gfx::style_margin(sides, gfx::Side::Left), 20);
    EXPECT_EQ(gfx::style_margin(sides, gfx::Side::Right), 12);
    EXPECT_EQ(gfx::style_margin(sides, gfx::Side::Bottom), 10);
    const gfx::StyleBox apart = PaperPanel::margined(box, 54, 48, 46);
    EXPECT_EQ(gfx::style_margin(apart, gfx::Side::Right), 54);
    EXPECT_EQ(gfx::style_margin(apart, gfx::Side::Top), 48);
    EXPECT_EQ(gfx::style_margin(apart, gfx::Side::Bottom), 46);
  }

  // A tint modulates a picture; a flat fill takes it only when asked.
  const gfx::Color tint{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(std::get<gfx::StyleBoxTexture>(PaperPanel::tinted(sheet, tint, false)).modulate, tint);
  EXPECT_EQ(std::get<gfx::StyleBoxFlat>(PaperPanel::tinted(card, tint, false)).bg_color, card.bg_color);
  EXPECT_EQ(std::get<gfx::StyleBoxFlat>(PaperPanel::tinted(card, tint, true)).bg_color, card.bg_color * tint);

  // A picture that is not packaged gives the page's own stand-in, margins and all.
  const gfx::StyleBox stand_in = PaperPanel::margined(card, 26, 18);
  const gfx::StyleBox got = PaperPanel::picture_or("assets/images/none/missing.png", 44, 18, 18, stand_in);
  const auto* kept = std::get_if<gfx::StyleBoxFlat>(&got);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->border_color, UIStyle::COLOR_OLD_WOOD);
  EXPECT_EQ(kept->margin(gfx::Side::Left), 26);
  EXPECT_EQ(kept->margin(gfx::Side::Top), 18);
}

TEST(PaperPanelTest, EveryKindButClearDrawsABoard) {
  const PaperKind kinds[] = {PaperKind::Parchment, PaperKind::Paper,    PaperKind::Dialog, PaperKind::Inner,
                             PaperKind::Story,     PaperKind::DarkGold, PaperKind::Ledger, PaperKind::Wood};
  for (PaperKind kind : kinds) {
    SCOPED_TRACE(int(kind));
    EXPECT_FALSE(gfx::style_is_empty(PaperPanel::style_of(kind)));
  }
  EXPECT_TRUE(gfx::style_is_empty(PaperPanel::style_of(PaperKind::Clear)));

  PaperPanel panel(PaperKind::Clear, "Card");
  EXPECT_EQ(panel.name(), "Card");
  EXPECT_TRUE(gfx::style_is_empty(panel.style()));
  panel.set_kind(PaperKind::Story);
  EXPECT_EQ(panel.kind(), PaperKind::Story);
  const auto* story = std::get_if<gfx::StyleBoxFlat>(&panel.style());
  ASSERT_NE(story, nullptr);
  EXPECT_EQ(story->bg_color, UIStyle::COLOR_STORY_PANEL);
}

TEST(PaperPanelTest, ClearingABoardHidesItsRowsAtOnceAndANewRowIsFoundByItsName) {
  test::ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* page = h.mount(std::make_unique<gfx::Control>("Page"));
  page->set_full_rect();
  gfx::VBoxContainer* column = PaperPanel::page_column(page, UIStyle::COLOR_FRAME_DARK);
  EXPECT_EQ(page->get_node("Margin/Column"), column);
  auto* old_row = column->make_child<gfx::Label>("旧账", "Row");
  h.frames(1);
  PaperPanel::clear_contents(column);
  EXPECT_FALSE(old_row->is_visible());
  auto* new_row = column->make_child<gfx::Label>("新账", "Row");
  EXPECT_EQ(column->get_node("Row"), new_row);  // within the same frame, before the old one is freed
  h.frames(1);
  EXPECT_EQ(column->get_child_count(), 1u);
  EXPECT_EQ(h.find_text("旧账"), nullptr);
  EXPECT_NE(h.find_text("新账"), nullptr);
  PaperPanel::clear_contents(nullptr);
}

}  // namespace
}  // namespace tv::ui
