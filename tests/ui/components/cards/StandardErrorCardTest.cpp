// The error card: its defaults, its detail line, a rebuild that never leaves
// old labels behind, and a layout without slots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/components/cards/StandardErrorCard.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

// Builds error cards from different data and checks their texts and how many labels of each name
// exist. count_named walks the whole tree below a node, the node itself included, so it also finds
// labels that are hidden, empty or left over from an earlier setup(), which a check of visible
// texts would miss. The tests call setup() before mounting, after mounting, twice, and not at all.
int count_named(const tv::Node* n, std::string_view name) {
  int c = n->name() == name ? 1 : 0;
  for (const tv::Node* child : n->get_children()) c += count_named(child, name);
  return c;
}

TEST(StandardErrorCard, DefaultsDetailAndRebuilds) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  // "set_up" false leaves setup() uncalled, so the card must fill in its defaults by itself.
  // "details" is the number of detail labels expected.
  struct Row {
    const char* name;
    bool set_up;
    Value data;
    std::vector<const char*> seen;
    int details;
  } rows[] = {
      {"never set up", false, {}, {"启动失败", "请稍后重试。"}, 0},
      {"set up empty before start", true, Value::object(), {"启动失败", "请稍后重试。"}, 0},
      {"an empty detail adds nothing",
       true,
       {{"title", "进不去"}, {"message", "路断了"}, {"detail", ""}},
       {"进不去", "路断了"},
       0},
      {"numbers read as text",
       true,
       {{"title", "出错"}, {"message", 404}, {"detail", 2.5}},
       {"出错", "404", "2.5"},
       1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto card = std::make_unique<StandardErrorCard>();
    if (r.set_up) card->setup(r.data);
    StandardErrorCard* c = h.mount(std::move(card));
    c->set_size({800, 0});
    h.frames(2);
    for (const char* want : r.seen) EXPECT_THAT(h.visible_texts(), Contains(want));
    // Counting nodes catches a detail label built with empty text, which would take up room
    // without showing any words.
    EXPECT_EQ(count_named(c, "ErrorDetailLabel"), r.details);
    // The card is removed before the next row. The first two rows expect the same words, so a card
    // left on screen would let the second pass by itself.
    h.viewport().remove_child(c);
  }
}

TEST(StandardErrorCard, SettingUpTwiceLeavesOneOfEachLabel) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  StandardErrorCard* c = h.mount(std::make_unique<StandardErrorCard>());
  c->setup(Value{{"title", "旧的"}, {"message", "旧话"}, {"detail", "旧注"}});
  // No frame runs between the two calls, so the second must clear labels that were never laid out.
  c->setup(Value{{"title", "新的"}, {"message", "新话"}});
  h.frames(2);
  EXPECT_EQ(count_named(c, "ErrorTitleLabel"), 1);
  EXPECT_EQ(count_named(c, "ErrorMessageLabel"), 1);
  // The second data has no "detail", so the first one's label must go and not merely keep its old
  // text.
  EXPECT_EQ(count_named(c, "ErrorDetailLabel"), 0);
  EXPECT_THAT(h.visible_texts(), Not(Contains("旧话")));
  EXPECT_EQ(c->custom_minimum_size().y, 220);
}

TEST(StandardErrorCard, WithoutItsSlotsOnlyThePanelShows) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto card = std::make_unique<StandardErrorCard>();
  tv::Node* column = card->get_node("ContentMargin/SlotVBox");
  // Only the title slot is taken out; the path shows that the slots exist before the card is
  // mounted.
  column->remove_child(column->get_node("TitleSlot"));
  card->setup(Value{{"title", "不见"}});
  StandardErrorCard* c = h.mount(std::move(card));
  h.frames(2);
  // The message slot is still there, yet no message label is built: one missing slot is enough for
  // the card to skip its labels.
  EXPECT_EQ(count_named(c, "ErrorMessageLabel"), 0);
  EXPECT_EQ(std::get<gfx::StyleBoxFlat>(c->style()).border_color, UIStyle::COLOR_FAMINE_RED);
}

}  // namespace
}  // namespace tv::ui
