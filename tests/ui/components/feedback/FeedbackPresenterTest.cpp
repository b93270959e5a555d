/*
 * Emits command results on a GameDataCenter hub and checks what a FeedbackPresenter makes of them:
 * toasts, sounds and the milestone drawer. The fixture builds a scene tree with a fake audio
 * output and a presenter connected to the hub, so a result reaches the presenter through the hub's
 * signal and not by a direct call. The toast layer and the fake output then hold the outcome,
 * which toasts() and sounds() read back in order. Time moves when a test advances the clock, and
 * no test here runs tweens, so toasts pile up behind the first one.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/audio/FakeAudioOutput.h"
#include "ui/components/feedback/FeedbackPresenter.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/milestone/MilestonePopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/TempResDir.h"

namespace tv::ui {
namespace {

using Toast = std::tuple<std::string, std::string, std::string>;

// The sounds the presenter asks for, packaged so the fake output records them.
std::initializer_list<std::string> kSounds = {
    "assets/audio/sfx/ui/message.ogg",
    "assets/audio/sfx/interact/dustbin.ogg",
    "assets/audio/sfx/inventory/metal-clash.ogg",
    "assets/audio/sfx/interact/creak2.ogg",
    "assets/audio/sfx/inventory/beads.ogg",
    "assets/audio/sfx/inventory/coin3.ogg",
    "assets/audio/sfx/ui/snap.ogg",
    "assets/audio/sfx/ui/snap1.ogg",
    "assets/audio/sfx/ui/click2.ogg",
    "assets/audio/sfx/xinhuo/xinhuo_arrive.mp3",
};

// Members are built in declaration order and destroyed in reverse, so the temporary sound files
// and the clock exist before the tree and outlive it. The tree owns the presenter; the raw pointer
// merely refers to it and must be replaced whenever the node is freed.
class FeedbackPresenterTest : public ::testing::Test {
 protected:
  FeedbackPresenterTest() : res(kSounds) {
    out = std::make_shared<test::FakeAudioOutput>();
    // The audio manager goes in before the viewport because the row test later fetches the
    // viewport as child 1 of the root.
    tree.root()->add_child(std::make_unique<AudioManagerClass>(out));
    auto* vp = tree.root()->add_child(std::make_unique<gfx::Viewport>());
    presenter = vp->add_child(std::make_unique<FeedbackPresenter>());
    presenter->setup(&hub);
  }
  // The signal takes the command first and the result second, the reverse of this helper's
  // parameters, so that most tests can leave the command at its default.
  void dispatch(const Value& result, const Value& command = {{"type", "farm.water"}}) {
    hub.command_dispatched.emit(command, result);
  }
  // Lists the toast on screen first and the waiting ones after it, which is the order a player
  // sees them. An empty key on the current toast means that nothing is showing.
  std::vector<Toast> toasts() const {
    std::vector<Toast> all;
    GlobalToastLayer* layer = presenter->toast_layer();
    if (!layer->current().key.empty())
      all.emplace_back(layer->current().title, layer->current().body, layer->current().severity);
    for (const auto& e : layer->queue()) all.emplace_back(e.title, e.body, e.severity);
    return all;
  }
  // Cuts four characters off the recorded names, so "sfx/ui/snap.ogg" is compared as
  // "ui/snap.ogg". A recorded name shorter than that would make substr throw.
  std::vector<std::string> sounds() const {
    std::vector<std::string> files = out->started_files();
    for (auto& f : files) f = f.substr(4);  // drop "sfx/"
    return files;
  }

  test::TempResDir res;
  TestClock clock{5'000'000'000};
  SceneTree tree;
  GameDataCenter hub;
  std::shared_ptr<test::FakeAudioOutput> out;
  FeedbackPresenter* presenter = nullptr;
};

// Builds the "changes" part of a result. Silver is present even when its delta is 0, so the rows
// without silver also check that a zero change adds no text.
Value changes_of(Value resources, int64_t silver_delta = 0, Value inventory = Value::object()) {
  return {{"resources", std::move(resources)},
          {"silver_wen", {{"before", 0}, {"after", silver_delta}, {"delta", silver_delta}}},
          {"inventory", std::move(inventory)}};
}
Value delta(double d) { return {{"before", 0}, {"after", d}, {"delta", d}}; }

// Rows are compared as whole vectors, so an extra, missing or reordered toast or sound fails. A
// blocked result warns without needing an outcome, while an "error" status with a failed outcome
// is shown as that failure.
TEST_F(FeedbackPresenterTest, EachResultGetsTheToastAndSoundsOfItsRow) {
  struct Row {
    const char* name;
    Value result;
    std::vector<std::string> sounds;
    std::vector<Toast> toasts;
  };
  // Day and village_attitude come last here, and the row using this value expects them to be left
  // out: the toast stops after grain, water, energy and labor.
  const Value six = changes_of({{"grain_sheng", delta(-2)},
                                {"water", delta(3)},
                                {"energy", delta(-1)},
                                {"labor", delta(1)},
                                {"day", delta(1)},
                                {"village_attitude", delta(2)}});
  // Near-identical rows pin small differences. A missing body and an empty one give different
  // fallback texts. A critical failure adds a second sound, whereas a critical success swaps snap
  // for beads. A silver delta of 1050 reads as 1两银子50文, so 1000 wen make one 两. Among the
  // narrations the bare 3 is skipped, an empty title gets the stock heading and an empty body
  // repeats the title. A milestone's sounds come before those of the failure it arrives with.
  std::vector<Row> rows = {
      {"refused plot selection arrives global",
       {{"execution_status", "blocked"}, {"feedback_mode", "global"}, {"body", "地块已被占用"}},
       {"ui/message.ogg"},
       {{"条件提醒", "地块已被占用", "warning"}}},
      {"refused without body",
       {{"execution_status", "blocked"}},
       {"ui/message.ogg"},
       {{"条件提醒", "条件不满足", "warning"}}},
      {"refused with an empty body",
       {{"execution_status", "blocked"}, {"body", ""}},
       {"ui/message.ogg"},
       {{"条件提醒", "暂时办不成", "warning"}}},
      {"critical failure",
       {{"execution_status", "accepted"},
        {"outcome", "failure"},
        {"severity", "critical"},
        {"title", "井塌了"}},
       {"interact/dustbin.ogg", "inventory/metal-clash.ogg"},
       {{"行动未成", "井塌了", "loss"}}},
      {"failure of an error",
       {{"execution_status", "error"}, {"outcome", "failure"}},
       {"interact/dustbin.ogg"},
       {{"行动未成", "行动失利", "loss"}}},
      {"partial", {{"outcome", "partial"}}, {"interact/creak2.ogg"}, {{"条件提醒", "险中得手", "warning"}}},
      {"big success",
       {{"outcome", "success"},
        {"severity", "critical"},
        {"changes", changes_of({{"grain_sheng", delta(-2)}, {"water", delta(3)}}, 1050)}},
       {"inventory/beads.ogg"},
       {{"收获入账", "余粮 -2 · 饮水 +3 · 银钱 +1两银子50文", "reward"}}},
      {"success of little",
       {{"outcome", "success"},
        {"severity", "info"},
        {"title", "浇过水了"},
        {"changes", changes_of({{"water", delta(0.6)}})}},
       {"ui/snap.ogg"},
       {{"烬原提示", "浇过水了", "info"}}},
      {"success without title or change",
       {{"outcome", "success"}, {"severity", "reward"}},
       {"ui/snap.ogg"},
       {{"收获入账", "完成", "reward"}}},
      {"six changes show four, resources first",
       {{"outcome", "success"}, {"severity", "reward"}, {"changes", six}},
       {"ui/snap.ogg"},
       {{"收获入账", "余粮 -2 · 饮水 +3 · 体力 -1 · 劳力 +1", "reward"}}},
      {"neutral with body",
       {{"outcome", "neutral"}, {"body", "风停了"}},
       {},
       {{"烬原提示", "风停了", "info"}}},
      {"neutral without body", {{"outcome", "neutral"}, {"body", ""}}, {}, {}},
      {"other outcome", {{"outcome", "captured"}, {"title", "x"}}, {}, {}},
      {"page custom shows only milestones and narrations",
       {{"outcome", "success"},
        {"feedback_mode", "page_custom"},
        {"pending_narrations",
         Value::array({{{"title", ""}, {"body", "新灶成了"}}, 3, {{"title", "研成"}, {"body", ""}}})}},
       {"ui/snap.ogg", "ui/snap.ogg"},
       {{"天工落地", "新灶成了", "reward"}, {"研成", "研成", "reward"}}},
      {"failure with a milestone",
       {{"outcome", "failure"},
        {"severity", "critical"},
        {"triggered_milestones", Value::array({{{"category", "warehouse"}, {"title", "仓满"}}})}},
       {"ui/click2.ogg", "ui/snap1.ogg", "interact/dustbin.ogg", "inventory/metal-clash.ogg"},
       {{"行动未成", "行动失利", "loss"}}},
  };
  for (Row& r : rows) {
    out->starts.clear();
    // queue_free() defers the removal, so the frame that follows is needed before a new presenter
    // is made. Otherwise the old one would still be listening on the same hub and answer the next
    // row too.
    presenter->queue_free();
    tree.process_frame(0);
    presenter = tree.root()->get_child(1)->add_child(std::make_unique<FeedbackPresenter>());
    presenter->setup(&hub);
    // Keeps two rows from being dispatched at the same clock time.
    clock.advance(1);
    dispatch(r.result);
    EXPECT_EQ(sounds(), r.sounds) << r.name;
    EXPECT_EQ(toasts(), r.toasts) << r.name;
  }
}

// Tiers A and S go to the drawer and tier B becomes a toast. Once a drawer has opened, a further A
// milestone within the minute falls back to a toast as well. The "silent" mode mutes the result's
// own toast but not its milestones.
TEST_F(FeedbackPresenterTest, XinhuoMilestonesShareOneDrawerPerMinute) {
  auto milestone = [](const char* title, const char* tier, int points) {
    return Value{{"id", title}, {"title", title}, {"body", "火种"}, {"points", points}, {"tier", tier}};
  };
  MilestonePopup* drawer = presenter->milestone_popup();
  dispatch({{"feedback_mode", "silent"},
            {"xinhuo_milestones",
             Value::array({milestone("甲", "A", 2), milestone("乙", "B", 1), milestone("丙", "S", 3)})}});
  EXPECT_EQ(drawer->title_label()->text(), "文明火种连燃");
  // The total counts just the milestones in the drawer: 2 for 甲 and 3 for 丙 make 5, and the 1
  // point of 乙 appears in its own toast.
  EXPECT_EQ(drawer->body_label()->text(), "· 甲: 火种\n· 丙: 火种\n\n✦ 薪火点 +5 ✦");
  EXPECT_EQ(toasts(), (std::vector<Toast>{{"乙", "火种  薪火点 +1", "reward"}}));
  EXPECT_EQ(sounds().front(), "ui/click2.ogg");
  EXPECT_NE(std::find(sounds().begin(), sounds().end(), "xinhuo/xinhuo_arrive.mp3"), sounds().end());

  // Thirty seconds after the drawer opened, so 丁 becomes a toast with a prefixed title and no
  // arrival sound.
  clock.advance(30);
  out->starts.clear();
  dispatch({{"feedback_mode", "silent"}, {"xinhuo_milestones", Value::array({milestone("丁", "A", 1)})}});
  EXPECT_EQ(std::get<0>(toasts().back()), "【文明火种】丁");
  EXPECT_EQ(sounds(), std::vector<std::string>{"ui/click2.ogg"});
  EXPECT_EQ(drawer->queued(), 0u);

  // Now 61 seconds after the first drawer but 31 after 丁. The new drawer is accepted, which shows
  // that the minute runs from the last drawer and is not restarted by the toast in between.
  clock.advance(31);
  dispatch({{"feedback_mode", "silent"}, {"xinhuo_milestones", Value::array({milestone("戊", "A", 1)})}});
  EXPECT_EQ(drawer->queued(), 1u);  // waits behind the drawer on screen
}

TEST_F(FeedbackPresenterTest, OneHubListensOnceAndAReplacedHubIsIgnored) {
  presenter->setup(&hub);
  dispatch({{"outcome", "neutral"}, {"body", "一次"}});
  EXPECT_EQ(toasts().size(), 1u);
  // This hub dies at the end of the test body, before the presenter in the fixture's tree, so
  // setup(nullptr) below has to come while it is still alive.
  GameDataCenter other;
  presenter->setup(&other);
  // dispatch() emits on the fixture's hub, which the presenter has just been moved away from.
  dispatch({{"outcome", "neutral"}, {"body", "旧的"}});
  other.command_dispatched.emit(Value::object(), Value{{"outcome", "neutral"}, {"body", "新的"}});
  EXPECT_EQ(std::get<1>(toasts().back()), "新的");
  // The two are 一次 and 新的; 旧的 left nothing behind.
  EXPECT_EQ(toasts().size(), 2u);
  // A system warning needs no hub: it still reaches the toast layer after the presenter is
  // detached.
  presenter->setup(nullptr);
  presenter->show_system_warning("账本暂时没有写入，请稍后重试。");
  EXPECT_EQ(toasts().back(), (Toast{"条件提醒", "账本暂时没有写入，请稍后重试。", "warning"}));
}

}  // namespace
}  // namespace tv::ui
