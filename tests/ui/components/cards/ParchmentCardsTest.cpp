// The parchment cards as a player sees them: the empty-state card and its
// action, the growth log, the farm task's state words and icon, and the
// urgent line that opens its route; and the base card's two surfaces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Label.h"
#include "ui/components/FakeRouter.h"
#include "ui/components/PackagedPictures.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/cards/BaseParchmentCard.h"
#include "ui/components/cards/EmptyStateCard.h"
#include "ui/components/cards/GrowthLogCard.h"
#include "ui/components/cards/ManagementTaskCard.h"
#include "ui/components/cards/UrgentTaskItem.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

// Drives each card through setup() with a Value and then reads back what the screen shows: texts,
// node visibility, and style boxes. The tests hand a card to a ScreenHarness, keep the raw pointer
// that mount() returns, and step frames after each setup() so that layout and visibility settle
// before any check. Calling setup() again on a mounted card is the usual way to test that old
// content goes away. The word and colour tables behind the task and urgent cards are checked
// straight through their static functions, with no card mounted yet.
template <class Card>
Card* place(ScreenHarness& h, std::unique_ptr<Card> card, float y = 100) {
  Card* c = h.mount(std::move(card));
  c->set_position({64, y});
  // With x at 64, a width of 952 ends at 1016, which leaves the same 64 free on the right of a
  // 1080-wide screen.
  c->set_size({952, 0});
  h.frames(2);
  return c;
}

// Gives null both for a missing name and for a node of another type, so callers must name a child
// that the card really builds as a Label.
gfx::Label* label(gfx::Control* c, const char* name) {
  return dynamic_cast<gfx::Label*>(c->find_child(name));
}

TEST(EmptyStateCard, DefaultsAndAnActionThatComesAndGoes) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto card = std::make_unique<EmptyStateCard>();
  // An empty object stands for "no data at all": the glyph, title and description checked below
  // are all the card's own defaults.
  card->setup(Value::object());
  EmptyStateCard* c = place(h, std::move(card));
  for (const char* want : {"卷", "暂无内容", "等时机成熟，这里会添上新记录。"})
    EXPECT_THAT(h.visible_texts(), Contains(want));
  EXPECT_FALSE(h.is_seen(dynamic_cast<gfx::Control*>(c->find_child("ActionSlot"))));

  // The same mounted card is set up again, so the action button has to appear on a live card and
  // not only while it is being built.
  c->setup(Value{{"title", "还没有契约"},
                 {"action", {{"id", "market"}, {"title", "去粮市看看"}, {"description", "不显示"}}}});
  h.frames(2);
  // A fatal check, because the lines below dereference the button.
  ASSERT_NE(c->action_button(), nullptr);
  EXPECT_TRUE(c->action_button()->compact_layout);
  EXPECT_THAT(h.visible_texts(), Contains("去粮市看看"));
  std::vector<std::string> picked;
  // The connection belongs to the button made by this setup(). The next setup() drops that button,
  // so callers must fetch action_button() again and reconnect after each one.
  c->action_button()->action_selected.connect([&](const Value& a) { picked.push_back(get_string(a, "id")); });
  ASSERT_TRUE(h.tap_text("去粮市看看"));
  h.frames(1);
  EXPECT_EQ(picked, std::vector<std::string>{"market"});

  // Leaving out "action" takes the earlier button away; it isn't kept from the previous data.
  c->setup(Value{{"title", "还没有契约"}});
  h.frames(2);
  EXPECT_EQ(c->action_button(), nullptr);
  EXPECT_EQ(h.find_text("去粮市看看"), nullptr);
  EXPECT_FALSE(h.is_seen(dynamic_cast<gfx::Control*>(c->find_child("ActionSlot"))));
}

TEST(GrowthLogCard, ShowsOnlyTheLatestRecordsAndItsCrop) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  GrowthLogCard* c = place(h, std::make_unique<GrowthLogCard>());
  c->setup(Value{{"records", Value::array({"第3日 播种"})}});
  h.frames(1);
  EXPECT_THAT(h.visible_texts(), Contains("主要作物：无"));
  // An empty label can't be told apart by looking through the visible texts, so the node is
  // fetched by name and its text compared.
  EXPECT_EQ(label(c, "StatsLabel")->text(), "");
  // The new records replace the old list and don't add to it, which is why the day 3 line must be
  // gone below.
  c->setup(Value{{"records", Value::array({"第5日 浇水", "第6日 施肥"})},
                 {"crop_name", "红薯"},
                 {"crop_icon", "assets/images/not_shipped.png"},
                 {"crop_stats", Value::array({"生长 4/9 日", "墒情 偏干"})}});
  h.frames(2);
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Not(Contains("第3日 播种")));
  EXPECT_THAT(texts, Contains("第6日 施肥"));
  EXPECT_THAT(texts, Contains("主要作物：红薯"));
  EXPECT_EQ(label(c, "StatsLabel")->text(), "生长 4/9 日\n墒情 偏干");
  // No picture can be loaded from this path, so the icon node is hidden and the first character of
  // the crop name takes its place.
  EXPECT_FALSE(h.is_seen(dynamic_cast<gfx::Control*>(c->find_child("CropIcon"))));
  EXPECT_THAT(texts, Contains("红"));  // the crop we have no picture of
  // A crop's picture that does not ship is the kit's drawing of that crop.
  c->setup(
      Value{{"crop_name", "红薯"}, {"crop_icon", "assets/images/transparent/03_farm/crop_sweet_potato.png"}});
  h.frames(2);
  // Contains compares whole texts, not parts of them. The line "主要作物：红薯" is still on screen, but
  // only a label reading exactly "红" would fail this.
  EXPECT_THAT(h.visible_texts(), Not(Contains("红")));
  EXPECT_TRUE(h.is_seen(dynamic_cast<gfx::Control*>(c->find_child("CropDrawing"))));
}

TEST(ManagementTaskCard, StateWordsAndTheIconFallback) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  struct Row {
    const char* state;
    const char* word;
    gfx::Color color;
  } rows[] = {{"in_progress", "进行中", UIStyle::COLOR_STAMP_RED},
              {"pending", "安排", UIStyle::COLOR_INK},
              {"done", "已完成", UIStyle::COLOR_LIFE_GREEN},
              {"recommended", "先做", UIStyle::COLOR_STAMP_RED},
              {"paused", "待看", UIStyle::COLOR_MUD_WALL}};
  for (const Row& r : rows) {
    // Wrapping the expected word in std::string makes this a comparison of characters and not of
    // pointers.
    EXPECT_EQ(ManagementTaskCard::state_word(r.state).word, std::string(r.word)) << r.state;
    EXPECT_EQ(ManagementTaskCard::state_word(r.state).color, r.color) << r.state;
  }
  ManagementTaskCard* c = place(h, std::make_unique<ManagementTaskCard>());
  // Two fallbacks at once: with no "state" the card reads as "pending" does, and with no loadable
  // icon it shows the "task_icon" character.
  c->setup(Value{{"task_name", "修补篱笆"}, {"icon", "assets/images/not_shipped.png"}, {"task_icon", "修"}});
  h.frames(1);
  EXPECT_THAT(h.visible_texts(), Contains("安排"));
  EXPECT_THAT(h.visible_texts(), Contains("修"));
  test::PackagedPictures pictures;
  // The picture is registered before setup() names its path, so this time the card finds it and
  // shows IconTexture in place of a character.
  pictures.add("assets/images/fence.png");
  c->setup(Value{{"task_name", "修补篱笆"}, {"icon", "assets/images/fence.png"}, {"state", "paused"}});
  h.frames(1);
  EXPECT_TRUE(h.is_seen(dynamic_cast<gfx::Control*>(c->find_child("IconTexture"))));
  EXPECT_EQ(h.find_text("工"), nullptr);
  EXPECT_EQ(label(c, "StateLabel")->color(), UIStyle::COLOR_MUD_WALL);
}

TEST(UrgentTaskItem, StatusLooksAndATapThatOpensTheRouteOnce) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  struct Row {
    const char* status;
    gfx::Color border;
    const char* stamp;
  } rows[] = {{"danger", UIStyle::COLOR_FAMINE_RED, "急"},
              {"warning", UIStyle::COLOR_GRAIN_GOLD, "要"},
              {"info", UIStyle::COLOR_MUD_WALL, "务"}};
  for (const Row& r : rows) {
    // look_for() is the single source of border and stamp, so the mounted card below can be
    // checked against the same "warning" row.
    EXPECT_EQ(UrgentTaskItem::look_for(r.status).border, r.border) << r.status;
    EXPECT_EQ(UrgentTaskItem::look_for(r.status).stamp, std::string(r.stamp)) << r.status;
  }
  // Stands in the same tree as the item and records the routes asked for, so the test sees
  // navigation without any page being opened.
  auto* router = h.mount(std::make_unique<test::FakeRouter>());
  auto item = std::make_unique<UrgentTaskItem>();
  UrgentTaskItem* c = place(h, std::move(item));
  c->setup(Value{{"text", "粮食只够两日，快去换粮"}, {"target_route", "grain_market"}});
  h.frames(1);
  EXPECT_THAT(h.visible_texts(), Contains("要"));  // no status: a warning
  EXPECT_EQ(std::get<gfx::StyleBoxFlat>(c->style(gfx::ButtonState::Normal)).border_color,
            UIStyle::COLOR_GRAIN_GOLD);
  ASSERT_TRUE(h.tap_text("粮食只够两日，快去换粮"));
  h.advance(0.3);  // it shrinks and comes back first
  EXPECT_EQ(router->routes, std::vector<std::string>{"grain_market+"});
  // The press animation must end at full scale, or the item would stay shrunken after its first
  // tap.
  EXPECT_EQ(c->scale(), (gfx::Vec2{1, 1}));
  // Without a route a press only animates.
  c->setup(Value{{"text", "月底记得结清工钱"}});
  h.frames(1);
  ASSERT_TRUE(h.tap_text("月底记得结清工钱"));
  h.advance(0.3);
  // The count is still the one route from the first tap. The second setup() must also have dropped
  // the old target_route, or this press would have opened it again.
  EXPECT_EQ(router->routes.size(), 1u);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
}

TEST(BaseParchmentCard, ATextureCardWithoutAPathIsFlat) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto card = std::make_unique<BaseParchmentCard>();
  // The fields are set before mounting, so the first style the card builds already uses them.
  card->surface_kind = "texture";
  card->border_width = 40;  // beyond its range
  BaseParchmentCard* c = place(h, std::move(card));
  // Fatal, since std::get on the wrong alternative throws. A "texture" card with no path falls
  // back to the flat style.
  ASSERT_TRUE(std::holds_alternative<gfx::StyleBoxFlat>(c->style()));
  // The border width is clamped when the style is built: 40 comes out as 12.
  EXPECT_EQ(std::get<gfx::StyleBoxFlat>(c->style()).border_width[0], 12);
  test::PackagedPictures pictures;
  pictures.add("assets/images/card.png", 96, 96);
  c->texture_path = "assets/images/card.png";
  c->content_margin = 10;
  // The fields were written directly on a mounted card, so the style is rebuilt by this call
  // before it is read again.
  c->apply_base_style();
  ASSERT_TRUE(std::holds_alternative<gfx::StyleBoxTexture>(c->style()));
  EXPECT_EQ(std::get<gfx::StyleBoxTexture>(c->style()).content_margin,
            (std::array<float, 4>{10, 10, 10, 10}));
}

}  // namespace
}  // namespace tv::ui
