// The tech help card: texts given before it is ready, the defaults of an
// empty record, a long summary kept inside the card, and what closes it.

#include "ui/components/tech/TechDetailHelpPopup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;

class TechDetailHelpPopupTest : public ::testing::Test {
 protected:
  void SetUp() override { TV_REQUIRE_SCREEN(h); }
  void TearDown() override {
    if (popup != nullptr) popup->queue_free();
    if (h.ok()) h.frames(2);
  }
  ScreenHarness h;
  TechDetailHelpPopup* popup = nullptr;
};

TEST_F(TechDetailHelpPopupTest, TextsGivenEarlyShowOnceReady) {
  auto made = std::make_unique<TechDetailHelpPopup>();
  const std::string long_body(60 * 3, 'x');
  std::string summary;
  for (int i = 0; i < 60; ++i) summary += "把";
  made->setup(Value{{"title", "选种"}, {"meta_text", "农事活路 · 一阶"}, {"body", summary}});
  popup = h.mount(std::move(made));
  h.frames(2);
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("选种"));
  EXPECT_THAT(texts, Contains("农事活路 · 一阶"));
  EXPECT_THAT(texts, Contains("研究效果")) << "the default effect heading";
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty()) << "a long unbroken summary wraps inside the card";

  popup->setup(Value::object());
  h.frames(1);
  EXPECT_THAT(h.visible_texts(), Contains("薪火技艺"));
}

TEST_F(TechDetailHelpPopupTest, TheBackdropAndBothButtonsClose) {
  popup = h.mount(std::make_unique<TechDetailHelpPopup>());
  popup->setup(Value{{"title", "选种"}});
  h.frames(2);
  int closed = 0;
  popup->closed.connect([&] { ++closed; });
  ASSERT_TRUE(h.tap_text("我知道了"));
  ASSERT_TRUE(h.tap_text("×"));
  h.frames(1);
  EXPECT_EQ(closed, 2);
  h.tap_at({20, 20});  // the dimmed backdrop, outside the card
  h.frames(1);
  EXPECT_EQ(closed, 3);
  EXPECT_TRUE(popup->is_visible()) << "the host frees it, not the card itself";
}

}  // namespace
}  // namespace tv::ui
