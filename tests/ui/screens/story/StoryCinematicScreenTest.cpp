/*
 * Plays the story reading page on a real new game by tapping labels and moving the clock, then
 * checks the page shown, the commands sent to the hub and the routes asked of a fake router. The
 * hub outlives each reopening of the page, so a checkpoint saved by one page is there for the next
 * to resume or overwrite. The landscape answer lives in a file instead of the hub and has to be
 * reset by itself. The phone tests repeat their layout checks at three sizes, picking the faults
 * they care about from the sweep's lists.
 */
#include "ui/screens/story/StoryCinematicScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/TextFinder.h"
#include "ui/components/FakeRouter.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/harness/TempResDir.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

class StoryCinematicScreenTest : public test::GameScreenFixture {
 protected:
  // A derived fixture passes another screen size here; the new game stays the same.
  explicit StoryCinematicScreenTest(gfx::Size2i size = ScreenHarness::PORTRAIT)
      : GameScreenFixture(Value::object(), size) {}
  void SetUp() override {
    GameScreenFixture::SetUp();
    // A skip raised in the base SetUp returns from that function only, so without this check the
    // lines below would go on to use a harness that is not ready.
    if (IsSkipped()) return;
    // The answer is kept in a file, so one given in an earlier test would otherwise still count
    // here.
    StoryCinematicScreen::reset_landscape_preference();
    // Mounted before a page opens, so that a finished story's route is recorded in its list.
    router = h.mount(std::make_unique<FakeRouter>());
  }
  void TearDown() override {
    // Both pointers stay null when SetUp was skipped, and the screen also when a test never opened
    // one. The frame at the end lets the queued removals happen while the harness still stands.
    if (screen != nullptr) screen->queue_free();
    if (router != nullptr) router->queue_free();
    if (h.ok()) h.frame();
  }
  // May be called several times in a test. The old page is queued for removal and given a frame to
  // go before the next one is built, while the hub keeps its state between the two. Pointers and
  // references into the old page are dead after the call.
  StoryCinematicScreen* open(Value params = Value::object()) {
    if (screen != nullptr) {
      screen->queue_free();
      h.frame();
    }
    screen = GameScreenFixture::open<StoryCinematicScreen>(params);
    h.frames(2);
    return screen;
  }

  FakeRouter* router = nullptr;
  StoryCinematicScreen* screen = nullptr;
};

// The reading page fills the phone it is on: no bare band under the buttons, whatever its length.
class StoryCinematicLongPhoneTest : public StoryCinematicScreenTest {
 protected:
  StoryCinematicLongPhoneTest() : StoryCinematicScreenTest(ScreenHarness::PHONE_LONG) {}
};

TEST_F(StoryCinematicLongPhoneTest, TheReadingPageLeavesNoBareBand) {
  open();
  // Makes sure the reader itself is on screen before its picture is judged.
  ASSERT_THAT(h.visible_texts(), Contains("1 / 5"));
  const auto picture = gfx::Image::load(h.screenshot("story_reader_2400"));
  ASSERT_TRUE(picture.has_value());
  // Compared with an empty list, not just tested for emptiness, so a failure prints the faults.
  EXPECT_EQ(test::sweep::empty_page_faults(h.viewport(), *picture), std::vector<std::string>{});
}

TEST_F(StoryCinematicScreenTest, ReadingTheWakingStoryToItsEndMarksItReadAndReturnsHome) {
  open(Value{{"return_route", "world_hub"}, {"return_params", Value{{"layer", "home"}}}});
  EXPECT_THAT(h.visible_texts(), Contains("风从墙缝里钻进来，吹得窗纸哗哗作响。"));
  EXPECT_THAT(h.visible_texts(), Contains("1 / 5"));
  // Opening alone saves a checkpoint, before a button is pressed.
  EXPECT_EQ(count("story.save_cinematic_checkpoint"), 1) << "the first page is saved once";
  EXPECT_TRUE(h.texts_outside_screen().empty());
  EXPECT_TRUE(h.overlapping_texts().empty()) << ::testing::PrintToString(h.overlapping_texts());
  h.screenshot("story_reader_page");

  ASSERT_TRUE(h.tap_text("继续"));
  EXPECT_THAT(h.visible_texts(), Contains("2 / 5"));
  // The counter on screen starts at one and the stored index at zero: "2 / 5" is saved as 1.
  EXPECT_EQ(get_int(hub->state()["cinematic_state"], "page_index"), 1);
  ASSERT_TRUE(h.tap_text("上一页"));
  EXPECT_THAT(h.visible_texts(), Contains("1 / 5"));
  // From the first page four taps reach "5 / 5" and the fifth ends the story, which marks it read,
  // clears the checkpoint and asks for the return route.
  for (int i = 0; i < 5; ++i) h.tap_text("继续");
  EXPECT_EQ(count("story.mark_script_read"), 1);
  EXPECT_EQ(count("story.skip_script"), 0);
  EXPECT_TRUE(hub->state()["cinematic_state"].empty()) << "the checkpoint is cleared";
  EXPECT_EQ(router->routes, (std::vector<std::string>{"world_hub"}));
}

TEST_F(StoryCinematicScreenTest, ASavedCheckpointOfTheCurrentScriptReopensOnItsPage) {
  open();
  // Kept as a copy, because the next open() frees the screen it came from.
  const Value view = screen->view();
  // Index 3 is the fourth page, hence "4 / 5" below. Script and node both match the current story,
  // which is what lets the page resume.
  hub->dispatch(Value{{"type", "story.save_cinematic_checkpoint"},
                      {"script_id", view["script_id"]},
                      {"node_id", view["node_id"]},
                      {"page_index", 3},
                      {"feedback_mode", "silent"}});
  open();
  EXPECT_EQ(screen->page_index(), 3);
  EXPECT_THAT(h.visible_texts(), Contains("4 / 5"));

  // The same script and page with only the node changed, so the node alone decides that the story
  // starts over.
  hub->dispatch(Value{{"type", "story.save_cinematic_checkpoint"},
                      {"script_id", view["script_id"]},
                      {"node_id", "another_node"},
                      {"page_index", 3},
                      {"feedback_mode", "silent"}});
  open();
  EXPECT_EQ(screen->page_index(), 0) << "a checkpoint of another node is not resumed";
  EXPECT_EQ(get_int(hub->state()["cinematic_state"], "page_index"), 0) << "and the first save overwrites it";
  EXPECT_EQ(get_string(hub->state()["cinematic_state"], "node_id"), view["node_id"].get<std::string>());
}

TEST_F(StoryCinematicScreenTest, SkipWaitsForAFirstReadingAndAutoReadTurnsPagesOnTheClock) {
  open();
  ASSERT_TRUE(h.tap_text("..."));
  EXPECT_THAT(h.visible_texts(), Contains("看完一遍后才能跳过"));
  // The tap's result is left unchecked: what matters is that no skip is sent and no route is asked
  // for.
  h.tap_text("跳过");
  EXPECT_EQ(count("story.skip_script"), 0);
  EXPECT_TRUE(router->routes.empty());

  ASSERT_TRUE(h.tap_text("自动"));
  ASSERT_TRUE(screen->auto_reading());
  // 19 characters wait the minimum three seconds.
  h.advance(2.9);
  EXPECT_EQ(screen->page_index(), 0);
  // 2.9 and 0.2 seconds make 3.1, just past the three-second wait, so the page turns once.
  h.advance(0.2);
  EXPECT_EQ(screen->page_index(), 1);
  EXPECT_EQ(get_int(hub->state()["cinematic_state"], "page_index"), 1) << "an auto page is saved too";
  ASSERT_TRUE(h.tap_text("上一页"));
  EXPECT_FALSE(screen->auto_reading()) << "going back ends auto-read";
  // Four seconds would be enough to turn this page if auto-read were still running.
  h.advance(4.0);
  EXPECT_EQ(screen->page_index(), 0);
}

TEST_F(StoryCinematicScreenTest, ABranchChoiceIsDispatchedOnceAndAReadScriptReplaysFromTheChronicle) {
  const Value script = hub->story_script_for_id("ch1_act03_first_meal");
  Value one_page = script;
  // Keeps only the page with the choices, so the story opens on it and choosing ends the script at
  // once.
  one_page["pages"] = Value::array({script["pages"][1]});
  open(Value{{"script", one_page}, {"return_route", "quest_journal"}});
  ASSERT_THAT(h.visible_texts(), Contains("做出你的选择"));
  EXPECT_THAT(h.visible_texts(), Not(Contains("继续")));
  // Called on the screen directly, so the refusal is tested in the method itself and not only in a
  // button.
  screen->toggle_auto_read();
  EXPECT_FALSE(screen->auto_reading()) << "a page with choices never auto-reads";
  const std::string title = script["pages"][1]["choices"][0]["title"].get<std::string>();
  ASSERT_TRUE(h.tap_text(title, true));
  EXPECT_EQ(count("story.select_branch_choice"), 1);
  EXPECT_EQ(count("story.mark_script_read"), 0) << "a replay reports nothing";
  EXPECT_EQ(get_string(hub->state()["cinematic_state"], "script_id"), "ch1_act01_wake_house")
      << "a replay keeps the main story's checkpoint";
  EXPECT_EQ(router->routes, (std::vector<std::string>{"quest_journal"}));

  // Marks the waking story as read through the hub, so that the chronicle opened next lists it as
  // read and its skip is unlocked.
  ASSERT_TRUE(get_bool(
      hub->dispatch(Value{
          {"type", "story.mark_script_read"}, {"script_id", "ch1_act01_wake_house"}, {"node_id", "wake"}}),
      "success"));
  open();
  ASSERT_TRUE(h.tap_text("史"));
  EXPECT_THAT(h.visible_texts(), Contains("烬原纪事"));
  h.screenshot("story_reader_chronicle");
  // The entry is a single label of two lines, so the line break belongs to the text to match.
  ASSERT_TRUE(h.tap_text("残宅醒来\n第一卷 · 回到烬原 · 已读"));
  EXPECT_EQ(screen->view()["script_id"], "ch1_act01_wake_house");
  EXPECT_EQ(screen->page_index(), 0);
  ASSERT_TRUE(h.tap_text("..."));
  EXPECT_THAT(h.visible_texts(), Contains("跳过本段剧情")) << "a script read once can be skipped";
}

TEST_F(StoryCinematicScreenTest, AFilmPageAsksForLandscapeOncePerFilmAndKeepsTheAnswer) {
  TempResDir res({"assets/videos/a.ogv", "assets/videos/b.ogv"});
  // Both films share one script id, so only the video path can tell them apart.
  auto film = [](const char* path) {
    return Value{{"script_id", "film"},
                 {"presentation_mode", "video"},
                 {"pages", Value::array({Value{{"video_path", path}}})}};
  };
  open(Value{{"script", film("assets/videos/a.ogv")}});
  ASSERT_TRUE(screen->landscape_prompt_shown());
  EXPECT_THAT(h.visible_texts(), Contains("切换横屏？"));
  // The film holds still until the question is answered.
  EXPECT_FALSE(screen->playing());
  ASSERT_TRUE(h.tap_text("保持竖屏"));
  EXPECT_FALSE(screen->landscape_prompt_shown());
  EXPECT_TRUE(screen->playing());
  const auto saved = files::read_text(StoryCinematicScreen::LANDSCAPE_PREF_PATH);
  ASSERT_TRUE(saved.has_value());
  const Value prefs = *parse_json(*saved);
  EXPECT_TRUE(get_bool(prefs, "prompt_answered"));
  EXPECT_FALSE(get_bool(prefs, "prefers_landscape"));
  // The list of films already asked about is what keeps the first film quiet and lets the second
  // ask.
  EXPECT_EQ(prefs["prompted_videos"], Value::array({"assets/videos/a.ogv"}));

  open(Value{{"script", film("assets/videos/a.ogv")}});
  EXPECT_FALSE(screen->landscape_prompt_shown()) << "the same film does not ask again";
  open(Value{{"script", film("assets/videos/b.ogv")}});
  EXPECT_TRUE(screen->landscape_prompt_shown()) << "another film does";
  // The system back is used up by the prompt: it returns true and closes the question.
  EXPECT_TRUE(screen->handle_system_back());
  EXPECT_FALSE(screen->landscape_prompt_shown());

  StoryCinematicScreen::reset_landscape_preference();
  open(Value{{"script", film("assets/videos/a.ogv")}});
  EXPECT_TRUE(screen->landscape_prompt_shown()) << "a new game asks again";
}

}  // namespace
}  // namespace tv::ui::test

namespace tv::ui::test {
namespace {

TEST_F(StoryCinematicScreenTest, ATapOnAClosedChoiceSaysWhyAndSendsNothing) {
  // At the grain ledger's choice with no ration to spare, the steady-people pledge is refused.
  Value save = hub->to_save();
  // A reference into the save, so the edits below change what load_save receives.
  Value& flow = save["state"]["mainline_flow"];
  flow["active_beat_id"] = "beat_market_strategy_choice";
  flow["phase"] = "choice_active";
  flow["pending_story_ids"] = Value::array();
  // No grain and nothing but wood in the store leaves no ration to give, which closes the pledge.
  save["state"]["grain_sheng"] = 0;
  save["state"]["inventory"] = Value{{"wood_bundle", 6}};
  ASSERT_TRUE(get_bool(hub->load_save(save), "success"));
  const Value story = hub->snapshot_story();
  // Confirms that loading left the flow at the choice; otherwise the taps below would prove
  // nothing.
  ASSERT_EQ(get_string(story["mainline"], "phase"), "choice_active") << "the save waits on the choice";
  auto* toasts = h.viewport().add_child(std::make_unique<GlobalToastLayer>());
  open(Value{{"mainline_choice", true}, {"script_id", "ch1_act07b_market_strategy"}});
  // Forgets what opening the page sent, so the count below covers the taps alone.
  sent.clear();
  ASSERT_TRUE(h.tap_text("继续")) << "the choices stand on the page's last part";
  const std::string reason = "稳民路线要先拿出一份可入口的口粮，眼下锅里还凑不出赈粥。";
  // Counts the reason on screen, since the card may already show it. The tap must add exactly one
  // more, so a card that shows it once has to give two.
  auto told = [&] {
    const std::vector<std::string> seen = h.visible_texts();
    return std::count(seen.begin(), seen.end(), reason);
  };
  const auto on_card = told();
  ASSERT_TRUE(h.tap_text("先稳民心", true));
  h.frames(2);
  EXPECT_EQ(told(), on_card + 1) << "the tap tells the reason where the player looks";
  EXPECT_EQ(count("market.commit_strategy"), 0);
  EXPECT_TRUE(router->routes.empty());
  // TearDown frees only the screen and the router, so this layer is removed here.
  toasts->queue_free();
}

// On each phone the reader's page counter reads on the picture's pale sky, and the history, empty on a
// new game, lies whole inside its panel and the screen.
class StoryCinematicPhoneTest : public StoryCinematicScreenTest,
                                public ::testing::WithParamInterface<gfx::Size2i> {
 protected:
  // GoogleTest sets the parameter before it builds the fixture, so GetParam() can be read this
  // early.
  StoryCinematicPhoneTest() : StoryCinematicScreenTest(GetParam()) {}
};

TEST_P(StoryCinematicPhoneTest, TheCounterReadsAndTheEmptyHistoryFitsItsPanel) {
  open();
  ASSERT_THAT(h.visible_texts(), Contains("1 / 5"));
  // The size in the name keeps one phone's picture from overwriting another's.
  const auto picture = gfx::Image::load(h.screenshot("story_reader_counter_" + std::to_string(GetParam().w) +
                                                     "x" + std::to_string(GetParam().h)));
  ASSERT_TRUE(picture.has_value());
  // Contrast faults of other texts are passed over; only one that names the counter fails.
  for (const std::string& f :
       test::sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture))
    EXPECT_EQ(f.find("1 / 5"), std::string::npos) << f;

  ASSERT_TRUE(h.tap_text("史"));
  h.frames(3);
  ASSERT_NE(h.find_text("尚无可回看的纪事", true), nullptr);
  std::vector<std::string> cut;
  // Each fault starts with its kind and a tab, and rfind at position 0 tests for that start:
  // "cut\t" followed by a text is kept, while a "twice\t" fault is not.
  for (const std::string& f : test::sweep::screen_faults(h.viewport()))
    for (const char* kind : {"cut\t", "clip\t", "edge\t", "border\t", "outside\t", "empty\t"})
      if (f.rfind(kind, 0) == 0) cut.push_back(f);
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
  EXPECT_TRUE(h.texts_outside_screen().empty()) << ::testing::PrintToString(h.texts_outside_screen());
}

// The top bar names the section; the picture under it, a stand-in on a new game, does not name it again.
TEST_P(StoryCinematicPhoneTest, TheSectionIsNamedOnceOnThePage) {
  open();
  const std::vector<std::string> seen = h.visible_texts();
  // Asserted first, so that a missing name is reported as missing and not as a wrong count.
  ASSERT_THAT(seen, Contains("残宅醒来"));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string("残宅醒来")), 1);
  std::vector<std::string> twice;
  for (const std::string& f : test::sweep::screen_faults(h.viewport()))
    if (f.rfind("twice\t", 0) == 0) twice.push_back(f);
  EXPECT_TRUE(twice.empty()) << ::testing::PrintToString(twice);
}

// A long section name reads whole in the top bar on every phone, its buttons beside it: the narrow phone
// sets it smaller rather than cutting it.
TEST_P(StoryCinematicPhoneTest, ALongSectionNameReadsWholeBesideTheButtons) {
  open(Value{{"script", hub->story_script_for_id("ch1_act19_month2_grain")}, {"return_route", "world_hub"}});
  ASSERT_THAT(h.visible_texts(), Contains("二月 · 粮价风波"));
  std::vector<std::string> cut;
  // Only the exact fault for the "..." button is let off; an ellipsis at the end of a longer text
  // still counts.
  for (const std::string& f : test::sweep::screen_faults(h.viewport()))
    for (const char* kind : {"cut\t", "clip\t", "edge\t", "ellipsis\t", "outside\t", "small\t"})
      if (f.rfind(kind, 0) == 0 && f != "ellipsis\t...") cut.push_back(f);  // "..." is the more button
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
  for (const char* button : {"‹", "史", "..."}) EXPECT_TRUE(h.is_seen(h.find_text(button))) << button;
  h.screenshot("story_reader_section_" + std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h));
}

INSTANTIATE_TEST_SUITE_P(Phones, StoryCinematicPhoneTest,
                         ::testing::Values(ScreenHarness::PORTRAIT, ScreenHarness::PHONE_SMALL,
                                           ScreenHarness::PHONE_LONG),
                         [](const ::testing::TestParamInfo<gfx::Size2i>& info) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and needs each to be unique, so a size of 1080 by 1920 becomes
                           // "1080x1920".
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace tv::ui::test
