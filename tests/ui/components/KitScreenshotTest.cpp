// What a player sees of the kit's heart at 1080 x 1920: a toast, a milestone
// drawer and the four states of an action button, rendered through the screen
// harness and checked for their texts and for staying inside the screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/gfx/ColorRect.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/feedback/FeedbackPresenter.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/transitions/DayCrossPresenter.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::IsEmpty;

// A page of paper behind everything, as the page shell draws it.
void paper(ScreenHarness& h) {
  // Each test here calls this first, before mounting the widget it checks. The backdrop carries no
  // text, so it adds nothing to the text lists the tests compare.
  auto* bg = h.mount(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_BG_PAPER, "Paper"));
  bg->set_full_rect();
}

// The parameter is the screen size, so each test runs once per size. Screenshot names carry only
// the width, while the case names carry width and height; two sizes of equal width would therefore
// share a screenshot name.
class KitScreenshotTest : public ::testing::TestWithParam<gfx::Size2i> {};

TEST_P(KitScreenshotTest, AToastAndADrawerReadInsideTheScreen) {
  ScreenHarness h(GetParam());
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  paper(h);
  GameDataCenter hub;
  auto* presenter = h.mount(std::make_unique<FeedbackPresenter>());
  presenter->setup(&hub);
  // No real command runs: the test emits the signal itself with a command and a finished result,
  // so setup() must have connected the presenter before this point. One emission feeds both
  // widgets, the changes going to the toast and the triggered milestone to the drawer.
  hub.command_dispatched.emit(
      Value{{"type", "storage.distribute_ration"}},
      Value{{"success", true},
            {"outcome", "success"},
            {"severity", "reward"},
            {"changes",
             {{"resources", {{"grain_sheng", {{"delta", -2}}}, {"water", {{"delta", 3}}}}},
              {"silver_wen", {{"delta", 1050}}}}},
            {"triggered_milestones",
             Value::array({{{"category", "warehouse"},
                            {"title", "仓廪初实"},
                            {"body", "粮仓里第一次存下了够吃十日的余粮，一家人总算能睡个安稳觉。"},
                            {"points", 2}}})}});
  h.advance(0.6);  // both have faded in
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("收获入账"));
  // The deltas keep their signs and are joined into one line. Silver is split by the thousand:
  // 1050 wen is 1 x 1000 + 50, hence one liang and 50 wen.
  EXPECT_THAT(texts, Contains("余粮 -2 · 饮水 +3 · 银钱 +1两银子50文"));
  EXPECT_THAT(texts, Contains("仓库"));
  EXPECT_THAT(texts, Contains("仓廪初实"));
  // The body and its points line form a single text, parted by a blank line, so the match needs
  // the whole string and not just the body.
  EXPECT_THAT(texts, Contains("粮仓里第一次存下了够吃十日的余粮，一家人总算能睡个安稳觉。\n\n✦ 薪火点 +2 ✦"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  EXPECT_NE(h.screenshot("kit_feedback_" + std::to_string(GetParam().w)), "");
  // The toast is gone after its 2.6 s, the drawer after 4.48 s.
  h.advance(2.2);
  // The clock stands at 0.6 + 2.2 = 2.8 s, past the toast's end but short of the drawer's. The
  // last step brings it to 4.8 s, past both.
  EXPECT_EQ(h.find_text("收获入账"), nullptr);
  EXPECT_NE(h.find_text("仓廪初实"), nullptr);
  h.advance(2.0);
  EXPECT_EQ(h.find_text("仓廪初实"), nullptr);
}

TEST_P(KitScreenshotTest, TheFourButtonStatesShowTheirTextsInsideTheScreen) {
  ScreenHarness h(GetParam());
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  paper(h);
  auto* margin = h.mount(std::make_unique<gfx::MarginContainer>("Page"));
  margin->set_full_rect();
  UIStyle::apply_safe_area_margins(margin, h.viewport().viewport_size());
  auto* column = margin->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(UIStyle::CARD_GAP);
  column->set_alignment(gfx::BoxAlignment::Center);
  // One card for each state: no state given, recommended, locked with a reason, and disabled
  // through "type" instead of "state". The last gives no reason, so the text expected for it below
  // comes from the button itself.
  const Value cards[] = {
      {{"id", "water"},
       {"icon_text", "水"},
       {"title", "打水"},
       {"description", "去村口老井打两桶水"},
       {"cost", "1时辰"}},
      {{"id", "till"},
       {"icon_text", "田"},
       {"title", "翻地"},
       {"description", "趁墒情翻好东头那块地"},
       {"cost", "体力 -2"},
       {"state", "recommended"},
       {"is_objective", true}},
      {{"id", "cook"},
       {"icon_text", "粥"},
       {"title", "熬粥"},
       {"description", "锅里还剩半碗糙米"},
       {"cost", "柴 -1"},
       {"state", "locked"},
       {"disabled_reason", "柴火不够"}},
      {{"id", "sell"},
       {"icon_text", "钱"},
       {"title", "卖粮"},
       {"description", "粮价正高"},
       {"type", "disabled"}},
  };
  for (const Value& card : cards) {
    auto* b = column->add_child(ActionChoiceButton::instantiate());
    b->setup(card);
  }
  // The column places its children, so a few frames pass before positions are read by the outside
  // and overlap checks.
  h.frames(3);
  const auto texts = h.visible_texts();
  // Only the first card is checked for title, description and cost together. For the locked card
  // the list wants the reason, not the description.
  for (const char* want :
       {"打水", "去村口老井打两桶水", "1时辰", "翻地", "关键", "熬粥", "柴火不够", "卖粮", "暂不能执行"})
    EXPECT_THAT(texts, Contains(want)) << want;
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  EXPECT_NE(h.screenshot("kit_buttons_" + std::to_string(GetParam().w)), "");
}

TEST_P(KitScreenshotTest, TheDayCrossingEndsOnTheSealOfTheNewDay) {
  ScreenHarness h(GetParam());
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  paper(h);
  GameDataCenter hub;
  auto* presenter = h.mount(std::make_unique<DayCrossPresenter>());
  presenter->setup(&hub);
  // The command's type has nothing to do with days; what starts the crossing is "day_crossed" in
  // the result. Its day 5 and phase text make up the seal's wording looked for below.
  hub.command_dispatched.emit(
      Value{{"type", "farm.water"}},
      Value{{"success", true}, {"day_crossed", {{"day", 5}, {"phase_text", "拂晓"}}}});
  h.advance(1.0);
  EXPECT_EQ(h.find_text("第5日 · 拂晓"), nullptr);  // the seal lands near the end
  // The looks fall at 1.0, 2.5 and 2.9 s. The seal must therefore appear between the first two and
  // be gone, with the presenter idle, by the third. Changing the animation's length means moving
  // these steps with it.
  h.advance(1.5);
  EXPECT_NE(h.find_text("第5日 · 拂晓"), nullptr);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_NE(h.screenshot("kit_day_cross_" + std::to_string(GetParam().w)), "");
  h.advance(0.4);
  EXPECT_EQ(h.find_text("第5日 · 拂晓"), nullptr);
  EXPECT_FALSE(presenter->is_playing());
}

INSTANTIATE_TEST_SUITE_P(Screens, KitScreenshotTest,
                         ::testing::Values(ScreenHarness::PORTRAIT, ScreenHarness::PHONE_SMALL),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in a case
                           // name and needs each to be unique, so an "x" joins the two numbers.
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace tv::ui
