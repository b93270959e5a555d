// The workshop's list items as a player sees and presses them: a material
// slot's amounts, hint and answer to a press by how short it is; the log
// line's time; a quality chip; a recipe entry's status and its press.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/Label.h"
#include "ui/components/workshop/WorkshopLogItem.h"
#include "ui/components/workshop/WorkshopMaterialItem.h"
#include "ui/components/workshop/WorkshopQualityChip.h"
#include "ui/components/workshop/WorkshopRecipeItem.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

// Mounts each workshop widget in a ScreenHarness, feeds it a Value through setup, lets frames run,
// then reads the visible texts or label colours as a player would. Taps go through the harness,
// and the signals they raise are caught in lambdas that count or copy what was sent. The fixture
// keeps a list of mounted widgets so TearDown can free whatever a test left on the screen. Pure
// text rules, such as number shortening and the log line's time, are checked with plain tests that
// need no screen.
class WorkshopItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    h.install_services();
  }
  void TearDown() override {
    // queue_free only asks for removal, so the frames below give the harness the chance to carry
    // it out. The h.ok() guard matters because TearDown still runs when SetUp stops early.
    for (gfx::Control* c : mounted) c->queue_free();
    if (h.ok()) h.frames(2);
  }
  // Ownership moves into the harness, and the caller gets a plain pointer back. The fixed position
  // puts every widget in the same place, so tests that mount several in turn free each one before
  // the next.
  template <class T>
  T* mount(std::unique_ptr<T> c) {
    T* raw = h.mount(std::move(c));
    raw->set_position({100, 300});
    mounted.push_back(raw);
    return raw;
  }

  ScreenHarness h;
  // Borrowed pointers, newest last. A test that frees its own widget must also pop it here, or
  // TearDown would call queue_free through a pointer to a widget already gone.
  std::vector<gfx::Control*> mounted;
};

// Below 10000 the number is printed as it is, from 10000 one decimal is kept, and from 100000
// there is none. The edges show the rounding: 99999 is 9.9999 ten-thousands and reads 10.0万, while
// 125000 reads 12万, not 13万.
TEST(WorkshopMaterialItemTest, AmountsShortenToTenThousands) {
  const std::vector<std::pair<int64_t, const char*>> rows = {
      {9999, "9999"}, {10000, "1.0万"}, {99999, "10.0万"}, {100000, "10万"}, {125000, "12万"}, {0, "0"}};
  for (const auto& [n, text] : rows) EXPECT_EQ(WorkshopMaterialItem::short_number(n), text) << n;
}

TEST_F(WorkshopItemsTest, AMaterialSlotAnswersByHowShortItIs) {
  struct Row {
    const char* name;
    Value data;
    std::vector<const char*> seen;
    std::vector<const char*> unseen;
    // True only for rows that are short and have a usable source list; a tap on any other row must
    // emit nothing.
    bool asks_for_sources;
  };
  // One entry is enough to count as having sources. The row that passes the string "x" instead
  // shows that a value which is not a list counts as no source.
  const Value sources = Value::array({Value{{"source_id", "attic_rope"}}});
  // The shortage is required minus current: 0 of 2 reads 缺2, 1 of 2 reads 缺1. Compact slots drop
  // the name and the hint, and once there is enough they show the required amount alone, so 5 of 2
  // reads just 2.
  const std::vector<Row> rows = {
      {"enough", Value{{"name", "布料"}, {"current", 3}, {"required", 2}}, {"3/2", "布料"}, {"缺"}, false},
      {"needs none",
       Value{{"name", "布料"}, {"current", 0}, {"required", 0}},
       {"0/0"},
       {"缺0｜去获取"},
       false},
      {"short with sources",
       Value{{"name", "麻绳"}, {"current", 0}, {"required", 2}, {"sources", sources}},
       {"0/2", "缺2｜去获取"},
       {},
       true},
      {"short without sources",
       Value{{"name", "麻绳"}, {"current", 1}, {"required", 2}, {"sources", "x"}},
       {"1/2", "缺1｜暂无来源"},
       {},
       false},
      {"compact and enough",
       Value{{"name", "布料"}, {"current", 5}, {"required", 2}, {"compact", true}},
       {"2"},
       {"布料", "5/2"},
       false},
      {"compact and short",
       Value{{"name", "麻绳"}, {"current", 0}, {"required", 2}, {"compact", true}, {"sources", sources}},
       {"0/2"},
       {"缺2｜去获取", "麻绳"},
       true},
  };
  for (const Row& r : rows) {
    auto* item = mount(std::make_unique<WorkshopMaterialItem>());
    item->setup(r.data);
    h.frames(2);
    const auto texts = h.visible_texts();
    for (const char* t : r.seen) EXPECT_THAT(texts, Contains(t)) << r.name;
    for (const char* t : r.unseen) EXPECT_THAT(texts, Not(Contains(t))) << r.name;
    int asked = 0;
    item->source_requested.connect([&](const Value& m) {
      ++asked;
      EXPECT_EQ(m["name"], r.data["name"]);
    });
    ASSERT_TRUE(h.tap(item)) << r.name;
    h.frames(1);
    // Every row is tapped, and the exact count catches both a missing signal and one sent twice.
    EXPECT_EQ(asked, r.asks_for_sources ? 1 : 0) << r.name;
    // The slot has to be gone before the next row mounts, because visible_texts reads the whole
    // screen and would still find this row's words.
    item->queue_free();
    mounted.pop_back();
    h.frames(1);
  }
}

// The slot's amount stands on the recipe card's paper: enough or short, a player reads it.
TEST_F(WorkshopItemsTest, EveryAmountReadsOnTheCardsPaper) {
  struct Row {
    int64_t current, required;
    bool compact;
    const char* shown;
  };
  // Enough and short, each in the full and the compact form, since the amount's colour may depend
  // on either.
  const std::vector<Row> rows = {
      {3, 2, false, "3/2"}, {1, 2, false, "1/2"}, {5, 2, true, "2"}, {0, 2, true, "0/2"}};
  for (const Row& r : rows) {
    auto* item = mount(std::make_unique<WorkshopMaterialItem>());
    item->setup(
        Value{{"name", "布料"}, {"current", r.current}, {"required", r.required}, {"compact", r.compact}});
    h.frames(2);
    const auto* amount = dynamic_cast<const gfx::Label*>(h.find_text(r.shown));
    ASSERT_NE(amount, nullptr) << r.shown;
    // A ratio of 4.5 to 1 is the usual WCAG AA floor for normal-size text. Changing the ink or the
    // paper colour can break this without touching the item.
    EXPECT_GE(test::sweep::contrast_ratio(amount->color(), UIStyle::COLOR_CARD_PAPER), 4.5f) << r.shown;
    item->queue_free();
    mounted.pop_back();
    h.frames(1);
  }
}

TEST_F(WorkshopItemsTest, ARecipeEntryShowsItsStatusAndReportsAPress) {
  auto* item = mount(std::make_unique<WorkshopRecipeItem>());
  Value data{
      {"id", "water_bag"}, {"name", "粗布水囊"}, {"status", "insufficient"}, {"status_text", "可制作"}};
  item->setup(data);
  data["name"] = "改了";  // the entry keeps its own copy
  h.frames(2);
  // The status decides the words: "insufficient" shows 材料不足 even though status_text says 可制作.
  EXPECT_THAT(h.visible_texts(), Contains("材料不足"));
  EXPECT_THAT(h.visible_texts(), Contains("粗布水囊"));
  Value clicked;
  item->recipe_clicked.connect([&](const Value& v) { clicked = v; });
  ASSERT_TRUE(h.tap_text("粗布水囊"));
  h.frames(1);
  EXPECT_EQ(clicked["id"], "water_bag");
  EXPECT_EQ(clicked["name"], "粗布水囊");
  // A second setup on the same entry, now with neither status nor status_text, so the earlier 材料不足
  // must not linger.
  item->setup(Value{{"name", "火炭"}});
  h.frames(1);
  EXPECT_THAT(h.visible_texts(), Contains("可制作")) << "the default status text";
}

// A given time wins over everything else. Otherwise day and time_ago are joined with a dot, a
// missing part takes the dot with it, and day 0 counts as no day, so day 0 with 刚才 reads only 刚才.
TEST(WorkshopLogItemTest, TheTimeComesFromTimeElseDayAndTimeAgo) {
  const std::vector<std::pair<Value, const char*>> rows = {
      {Value{{"time", "午时"}, {"day", 3}, {"time_ago", "刚才"}}, "午时"},
      {Value{{"day", 3}, {"time_ago", "刚才"}}, "第3日 · 刚才"},
      {Value{{"day", 3}}, "第3日"},
      {Value{{"day", 0}, {"time_ago", "刚才"}}, "刚才"},
      {Value::object(), ""},
  };
  for (const auto& [data, text] : rows) EXPECT_EQ(WorkshopLogItem::time_text(data), text) << data;
}

TEST_F(WorkshopItemsTest, AQualityChipReadsItsOddsInItsGradeColour) {
  auto* chip = mount(std::make_unique<WorkshopQualityChip>());
  chip->setup(Value{{"label", "凡品"}, {"value", 60}});
  h.frames(1);
  EXPECT_THAT(h.visible_texts(), Contains("凡品 60%"));
  // No colour was given, so the chip falls back to the common grade.
  EXPECT_EQ(chip->label()->color(), WorkshopQualityChip::grade_color("common"));
  chip->setup(Value{{"label", "传世"}, {"value", 2}, {"color", "legendary"}});
  // Read straight after setup, without a frame in between: the label's colour must change inside
  // setup itself.
  EXPECT_EQ(chip->label()->color(), UIStyle::COLOR_STAMP_RED);
  EXPECT_NE(WorkshopQualityChip::grade_color("uncommon"), WorkshopQualityChip::grade_color("excellent"));
}

}  // namespace
}  // namespace tv::ui
