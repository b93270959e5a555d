// The construction effect's promise to its waiters: each play reports its end
// once — on time, on cancel, or at once outside the tree — and a play that a
// new one replaces is never reported.

#include "ui/components/village/ConstructionActionFX.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/TextFinder.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

class ConstructionActionFXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    auto made = std::make_unique<ConstructionActionFX>();
    made->feedback_finished.connect([this](const std::string& kind) { reported.push_back(kind); });
    fx = h.mount(std::move(made));
    h.frames(1);
  }
  void TearDown() override {
    if (fx != nullptr) h.viewport().remove_child(fx);
  }
  ScreenHarness h;
  ConstructionActionFX* fx = nullptr;
  std::vector<std::string> reported;
};

TEST_F(ConstructionActionFXTest, EachKindReportsOnceAtItsEnd) {
  const struct {
    const char* kind;
    const char* reported;
    double duration;
  } rows[] = {{"start", "start", 1.6},
              {"", "start", 1.6},
              {"other", "start", 1.6},
              {"completion", "completion", 1.5}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    reported.clear();
    fx->play(r.kind, {300, 400});
    EXPECT_TRUE(fx->is_playing());
    h.advance(r.duration - 0.1);
    EXPECT_THAT(reported, IsEmpty());
    h.advance(0.2);
    EXPECT_THAT(reported, ElementsAre(r.reported));
    EXPECT_FALSE(fx->is_playing());
  }
}

TEST_F(ConstructionActionFXTest, AReplacedPlayIsNeverReportedAndACancelReportsOnce) {
  fx->play("start", {300, 400});
  h.advance(0.8);
  fx->play("completion", {300, 400});
  h.advance(1.0);  // the first play's own end has passed
  EXPECT_THAT(reported, IsEmpty());
  h.advance(0.6);
  EXPECT_THAT(reported, ElementsAre("completion"));

  reported.clear();
  fx->play("start", {300, 400});
  h.advance(0.5);
  fx->cancel();
  fx->cancel();
  EXPECT_THAT(reported, ElementsAre("start"));
  fx->play("completion", {300, 400});  // after a cancel the next play runs its whole length
  h.advance(1.4);
  EXPECT_THAT(reported, ElementsAre("start"));
  h.advance(0.2);
  EXPECT_THAT(reported, ElementsAre("start", "completion"));
}

TEST(ConstructionActionFXOutside, APlayOutsideTheTreeReportsAtOnce) {
  ConstructionActionFX fx;
  std::vector<std::string> reported;
  fx.feedback_finished.connect([&](const std::string& kind) { reported.push_back(kind); });
  fx.play("", {0, 0});
  fx.play("completion", {0, 0});
  EXPECT_THAT(reported, ElementsAre("start", "completion"));
  EXPECT_FALSE(fx.is_playing());
}

}  // namespace
}  // namespace tv::ui

namespace tv::ui {
namespace {

// While a start plays, the carpenter, his mallet and the scaffold emblem are drawn things: no
// character stands in for them.
TEST_F(ConstructionActionFXTest, ItsCarpenterMalletAndEmblemAreDrawnThings) {
  fx->play("start", {300, 400});
  h.advance(1.0);
  for (const char* glyph : {"匠", "锤", "工"}) EXPECT_THAT(h.visible_texts(), Not(Contains(glyph))) << glyph;
  const struct {
    const char* part;
    const char* key;
  } rows[] = {{"WorkerTexture", "portrait/carpenter"},
              {"MalletTexture", "thing/mallet"},
              {"EmblemTexture", "thing/scaffold"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.part);
    const auto* icon = dynamic_cast<const StandInIcon*>(fx->get_node(r.part));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->key(), r.key);
    EXPECT_TRUE(icon->shows_something());
  }
  // The mallet and the scaffold are drawn as themselves, not as the family's plain crate.
  EXPECT_TRUE(StandInIcons::knows("thing/mallet"));
  EXPECT_TRUE(StandInIcons::knows("thing/scaffold"));
}

}  // namespace
}  // namespace tv::ui
