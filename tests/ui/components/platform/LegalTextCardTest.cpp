// The legal text card: an empty source, a set-up kept until ready, a rebuild
// that leaves nothing of the old text, and markup shown as written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/components/platform/LegalTextCard.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

TEST(LegalTextCard, ShowsWhatItIsGivenAsPlainTextAndRebuildsWhole) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  auto made = std::make_unique<LegalTextCard>();
  // Given before it is in the tree: applied when ready.
  made->setup(Value{{"title", "用户协议"}, {"source", ""}, {"body", "第一条 <b>守约</b>"}});
  LegalTextCard* card = h.mount(std::move(made));
  card->set_size({900, 1200});
  int closes = 0;
  card->close_requested.connect(card, [&] { ++closes; });
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Contains("用户协议"));
  EXPECT_THAT(h.visible_texts(), Contains("来源：本地文本"));
  EXPECT_THAT(h.visible_texts(), Contains("第一条 <b>守约</b>"));

  card->setup(
      Value{{"title", "隐私政策"}, {"source", "res://legal/privacy-policy/index.html"}, {"body", "新"}});
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Not(Contains("用户协议")));
  EXPECT_THAT(h.visible_texts(), Not(Contains("第一条 <b>守约</b>")));
  EXPECT_THAT(h.visible_texts(), Contains("来源：res://legal/privacy-policy/index.html"));
  // One back button after any number of set-ups, and one close per tap.
  const std::vector<std::string> texts = h.visible_texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "返回"), 1);
  ASSERT_TRUE(h.tap_text("返回"));
  h.frame();
  EXPECT_EQ(closes, 1);
  EXPECT_THAT(h.visible_texts(), Contains("回到刚才的门禁页"));
  h.viewport().remove_child(card);
}

}  // namespace
}  // namespace tv::ui
