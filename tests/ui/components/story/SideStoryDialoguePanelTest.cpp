/*
 * Plays side story scenes on a mounted panel and checks what it shows and what it reports to its
 * host. The fixture collects the payloads of both signals, `asked` for choices and `finished` for
 * ended scenes. One test plays a packaged arc from GameDataCenter to its end, the other a scene
 * built by hand with answers in it. A tapped answer is only a request: the panel stays on its beat
 * until the host calls apply_choice_result with a success.
 */
#include "ui/components/story/SideStoryDialoguePanel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

// The keys of `extra` are written last, so they add to the three basic ones and would replace one
// of the same name.
Value beat(const char* id, const char* speaker, const char* text, Value extra = Value::object()) {
  Value b{{"beat_id", id}, {"speaker", speaker}, {"text", text}};
  for (auto it = extra.begin(); it != extra.end(); ++it) b[it.key()] = it.value();
  return b;
}

class SideStoryDialoguePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    panel = h.mount(std::make_unique<SideStoryDialoguePanel>());
    panel->set_position({40, 200});
    panel->set_size({1000, 0});
    panel->choice_requested.connect([this](const Value& p) { asked.push_back(p); });
    panel->scene_finished.connect([this](const Value& p) { finished.push_back(p); });
  }
  // SetUp can end before the panel is mounted when there is no screen, so both the panel and the
  // harness are checked first.
  void TearDown() override {
    if (panel != nullptr) panel->queue_free();
    if (h.ok()) h.frame();
  }
  ScreenHarness h;
  SideStoryDialoguePanel* panel = nullptr;
  std::vector<Value> asked, finished;
};

TEST_F(SideStoryDialoguePanelTest, APackagedArcPlaysBeatByBeatAndEndsOnce) {
  // Set before the hub is made, so that its data comes from the test's resource folder.
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  const Value result = hub->dispatch(Value{{"type", "story.play_side_arc"}, {"arc_id", "soap_arc"}});
  ASSERT_TRUE(get_bool(result, "success")) << result.dump();
  const Value scene = result["scene"];
  // With a single beat there would be no 继续听下去 to tap.
  ASSERT_GE(scene["beats"].size(), 2u);
  panel->show_scene(scene);
  h.frames(2);
  EXPECT_TRUE(panel->is_visible());
  EXPECT_THAT(h.visible_texts(), Contains(scene["beats"][0]["text"].get<std::string>()));
  EXPECT_THAT(h.visible_texts(), Contains("继续听下去"));
  h.screenshot("side_story_panel");
  // One tap fewer than there are beats: three beats take two taps, and the last one offers 记下这段旁事
  // instead.
  for (size_t i = 1; i < scene["beats"].size(); ++i) ASSERT_TRUE(h.tap_text("继续听下去"));
  EXPECT_THAT(h.visible_texts(), Contains("记下这段旁事"));
  ASSERT_TRUE(h.tap_text("记下这段旁事"));
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0], (Value{{"arc_id", scene["arc_id"]}, {"scene_id", scene["scene_id"]}}));
  EXPECT_FALSE(panel->is_visible());
}

TEST_F(SideStoryDialoguePanelTest, AnswersAskTheHostAndAGivenAnswerIsShownNotOffered) {
  // The panel offers three answers at most, so the fourth must not show.
  const Value choices = Value::array({Value{{"choice_id", "yes"}, {"title", "应下"}, {"next_beat_id", "b3"}},
                                      Value{{"choice_id", "no"}, {"title", "推辞"}},
                                      Value{{"choice_id", "wait"}, {"title", "再想想"}},
                                      Value{{"choice_id", "late"}, {"title", "第四个"}}});
  // b2 lies between b1 and b3 as a trap: moving on by one beat instead of following `next_beat_id`
  // would land there.
  const Value scene{
      {"arc_id", "arc"},
      {"scene_id", "s"},
      {"title", "旁事"},
      {"beats", Value::array({beat("b1", "铁牛", "要不要帮？", Value{{"choices", choices}}),
                              beat("b2", "李婶", "不该看到这句。", Value{{"finish_scene", true}}),
                              beat("b3", "旁白", "你应下了。")})}};
  panel->show_scene(scene);
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Not(Contains("第四个")));
  EXPECT_THAT(h.visible_texts(), Not(Contains("继续听下去"))) << "a beat with answers waits for one";
  ASSERT_TRUE(h.tap_text("应下"));
  ASSERT_EQ(asked.size(), 1u);
  // The whole payload is compared, so a missing or an extra key fails too.
  EXPECT_EQ(asked[0], (Value{{"arc_id", "arc"},
                             {"scene_id", "s"},
                             {"beat_id", "b1"},
                             {"choice_id", "yes"},
                             {"next_beat_id", "b3"}}));
  panel->apply_choice_result(Value{{"success", false}});
  h.frame();
  EXPECT_EQ(panel->current_beat_index(), 0) << "a refused answer keeps the beat";
  panel->apply_choice_result(Value{{"success", true}, {"next_beat_id", "b3"}});
  h.frame();
  // From index 0 straight to 2, which is b3.
  EXPECT_EQ(panel->current_beat_index(), 2);
  EXPECT_THAT(h.visible_texts(), Contains("记下这段旁事"));

  Value replay = scene;
  // Marks the first beat as already answered. The panel then lets the reader go on, and follows
  // that answer's `next_beat_id` past b2 without asking the host.
  replay["beats"][0]["selected_choice_id"] = "yes";
  panel->show_scene(replay);
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Contains("已选：应下\r\n"));
  EXPECT_THAT(h.visible_texts(), Not(Contains("推辞")));
  ASSERT_TRUE(h.tap_text("继续听下去"));
  EXPECT_EQ(panel->current_beat_index(), 2) << "the given answer decides the way on";

  panel->show_scene(Value{{"arc_id", "arc"}, {"scene_id", "empty"}, {"beats", Value::array()}});
  // A scene without beats has nothing to show; the panel hides and does not report it as finished.
  EXPECT_FALSE(panel->is_visible());
  EXPECT_TRUE(finished.empty());
}

}  // namespace
}  // namespace tv::ui::test
