// The guide's card over the real world hub and farm field: the cut-out lets
// the highlighted control be tapped, the scrim swallows everything else, and
// the hint and buttons read as a player sees them.

#include "ui/guide/GuideOverlay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "services/session/GameSession.h"
#include "ui/components/farm/FarmPlotVisual.h"
#include "ui/components/farm/FarmSceneCanvas.h"
#include "ui/guide/GuideDirector.h"
#include "ui/guide/GuidedAppTest.h"
#include "ui/guide/SystemGuideCoach.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/GuideWidgetHooks.h"
#include "ui/screens/farm/FarmScreen.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

class GuideOverlayTest : public GuidedAppTest {
 protected:
  GuideOverlay* overlay() const { return director() != nullptr ? director()->overlay() : nullptr; }
};

TEST_F(GuideOverlayTest, TheGuideStartsOnTheHubAndItsCutOutLetsOnlyTheTargetBeTapped) {
  ASSERT_NE(director(), nullptr) << "the router mounts the guide at start-up";
  EXPECT_EQ(overlay(), nullptr) << "nothing on the main menu";
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  h.frames(5);
  ASSERT_NE(overlay(), nullptr);
  EXPECT_THAT(h.visible_texts(), Contains("荒年第一步"));
  EXPECT_FALSE(overlay()->has_active_highlight()) << "a reading step dims the whole screen";
  // The scrim swallows a tap on a hotspot under it.
  ASSERT_TRUE(h.tap_text("米缸 · 空"));
  h.frames(3);
  EXPECT_EQ(router->current_screen_name(), "world_hub");
  ASSERT_TRUE(h.tap_text(GuideOverlay::NEXT_TEXT));
  h.frames(3);

  // The next step points at the crisis card's button, with its hint and no "我知道了".
  EXPECT_THAT(h.visible_texts(), Contains("点主线卡上亮起的按钮"));
  EXPECT_THAT(h.visible_texts(), Not(Contains(GuideOverlay::NEXT_TEXT)));
  ASSERT_TRUE(overlay()->has_active_highlight());
  auto* target = dynamic_cast<gfx::Control*>(GuideTargetRegistry::widgets().get_target("hub_crisis_action"));
  ASSERT_NE(target, nullptr);
  const gfx::Rect2 cut = overlay()->get_cutout_rect();
  const gfx::Rect2 own = target->global_rect();
  EXPECT_TRUE(cut.has_point(own.pos) && cut.has_point(own.end() - gfx::Vec2{1, 1}))
      << "the hole frames the button";
  EXPECT_FALSE(overlay()->is_position_blocked(own.pos + own.size * 0.5f));
  EXPECT_TRUE(overlay()->is_position_blocked({10, 10}));
  // The card sits above a target in the lower half.
  EXPECT_LT(overlay()->card()->global_rect().end().y, cut.pos.y);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_NE(h.screenshot("guide_overlay_world_hub"), "");

  // The skip button of a waiting step works from the next frame on; the tap on
  // the target reaches the card beneath and advances the guide.
  const int before = director()->current_step_index();
  ASSERT_TRUE(h.tap(target));
  h.frames(3);
  EXPECT_EQ(director()->current_step_index(), before + 1);
}

TEST_F(GuideOverlayTest, SkippingEndsTheGuideForGoodAndTheCardGoes) {
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  h.frames(5);
  ASSERT_TRUE(h.tap_text(GuideOverlay::SKIP_TEXT));
  h.frames(3);
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_TRUE(director()->skipped());
  EXPECT_THAT(h.visible_texts(), Not(Contains("荒年第一步")));
  router->navigate_to("farm_field", Value::object(), true);
  h.frames(3);
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  h.frames(3);
  EXPECT_EQ(overlay(), nullptr) << "a skipped guide does not come back";
}

TEST_F(GuideOverlayTest, ATargetOffTheScreenOrHiddenDimsEverythingAndComesBackWhenShown) {
  auto* page = h.mount(std::make_unique<gfx::Control>("Page"));
  page->set_full_rect();
  auto* button = page->make_child<gfx::Button>("目标");
  button->set_position({900, 1700});
  button->set_size({300, 300});  // partly off the right and bottom edges
  auto* o = h.mount(std::make_unique<GuideOverlay>());
  o->setup_step(Value{{"title", "试"}, {"wait", Value{{"type", "target_click"}}}}, button);
  h.frames(2);
  ASSERT_TRUE(o->has_active_highlight());
  EXPECT_LT(o->card()->global_rect().end().y, o->get_cutout_rect().pos.y)
      << "a target in the lower half puts the card above it";
  auto* top = dynamic_cast<gfx::Control*>(o->get_node("BlockerTop"));
  auto* right = dynamic_cast<gfx::Control*>(o->get_node("BlockerRight"));
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->is_visible());
  EXPECT_FALSE(right->is_visible()) << "nothing is left beside a cut-out clipped at the edge";
  button->hide();
  h.frame();
  EXPECT_FALSE(o->has_active_highlight());
  EXPECT_TRUE(o->get_node_as<gfx::Control>("Blocker")->is_visible());
  button->show();
  h.frame();
  EXPECT_TRUE(o->has_active_highlight());
  button->set_position({2000, 2500});  // wholly off the screen
  h.frame();
  EXPECT_TRUE(o->get_node_as<gfx::Control>("Blocker")->is_visible());
  // A waiting step's skip works only from the frame after it was set.
  int skips = 0;
  o->skip_requested.connect([&] { ++skips; });
  o->setup_step(Value{{"wait", Value{{"type", "route"}}}}, nullptr);
  o->skip_guide();
  EXPECT_EQ(skips, 0);
  h.frame();
  o->skip_guide();
  EXPECT_EQ(skips, 1);
}

// Wherever the target lies, neither the guide's card nor the intro coach's
// card covers it, and both stay on the screen: a card over its own target
// hides what the step is about, and one parked at the top hides the status.
TEST_F(GuideOverlayTest, NeitherCardEverLiesOverItsTarget) {
  struct Row {
    const char* what;
    gfx::Rect2 target;
  };
  const Row rows[] = {
      {"the status bar at the top", {40, 40, 1000, 240}},
      {"a row at the middle", {100, 900, 880, 120}},
      {"the tool row at the foot", {40, 1650, 1000, 200}},
      {"the crisis card's button", {560, 1460, 360, 80}},
      {"a tall panel in the upper half", {40, 200, 1000, 1000}},
      {"a tall panel in the lower half", {40, 800, 1000, 1000}},
  };
  auto* page = h.mount(std::make_unique<gfx::Control>("Page"));
  page->set_full_rect();
  auto* button = page->make_child<gfx::Button>("目标");
  auto* o = h.mount(std::make_unique<GuideOverlay>());
  auto* coach = h.mount(std::make_unique<SystemGuideCoach>());
  const gfx::Rect2 screen{0, 0, 1080, 1920};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    button->set_position(row.target.pos);
    button->set_size(row.target.size);
    o->setup_step(Value{{"title", "试"}, {"body", "看这里。"}, {"wait", Value{{"type", "target_click"}}}},
                  button);
    coach->setup_step(Value{{"text", "这一排是今日的安排：看家人、做劳作、歇一歇让日子往前走。"}}, button, 1,
                      3);
    h.frames(3);
    for (gfx::Control* card :
         {static_cast<gfx::Control*>(o->card()), static_cast<gfx::Control*>(coach->card())}) {
      const gfx::Rect2 r = card->global_rect();
      EXPECT_TRUE(r.intersection(row.target).empty()) << card->name();
      EXPECT_EQ(r.intersection(screen), r) << card->name();
      // The status bar at the top (grain, water, health, stamina) stays
      // readable unless the step is about something up there.
      if (row.target.pos.y >= 600) {
        EXPECT_GE(r.pos.y, 300) << card->name();
      }
    }
  }
}

// A step about a card's button talks about what that card says (the hub's
// mainline card: its goal over its button): the guide's card keeps off the
// whole card and off the status bar; on a board as large as the page it keeps
// off the button alone.
TEST_F(GuideOverlayTest, TheCardKeepsOffTheCardItsTargetSitsOn) {
  struct Row {
    const char* what;
    gfx::Rect2 holder;  // the card the button sits on
    gfx::Vec2 button;   // the button's corner inside it
    bool room;          // whether the guide's card fits beside the whole holder
  };
  const Row rows[] = {
      {"the mainline card above the home bar", {66, 1262, 948, 300}, {550, 220}, true},
      {"a card in the upper half", {66, 320, 948, 300}, {550, 220}, true},
      {"a board taller than half the screen", {0, 620, 1080, 1300}, {620, 1000}, false},
  };
  const gfx::Rect2 status_bar{66, 42, 948, 244};
  auto* page = h.mount(std::make_unique<gfx::Control>("Page"));
  page->set_full_rect();
  auto* bar = page->make_child<gfx::PanelContainer>("StatusBar");
  bar->set_position(status_bar.pos);
  bar->set_size(status_bar.size);
  auto* holder = page->make_child<gfx::PanelContainer>("MainlineCard");
  auto* body = holder->make_child<gfx::Control>("Body");
  auto* goal = body->make_child<gfx::Label>("集上换来的番茄籽种出了果，让一盘番茄端上自家饭桌。", "Goal");
  auto* button = body->make_child<gfx::Button>("去田里种番茄", "Action");
  auto* o = h.mount(std::make_unique<GuideOverlay>());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    holder->set_position(row.holder.pos);
    holder->set_size(row.holder.size);
    goal->set_position({40, 40});
    button->set_position(row.button);
    button->set_size({360, 64});
    o->setup_step(
        Value{{"title", "番茄上桌"},
              {"body", "集上换来的番茄籽下了地。种出番茄，再到灶房做一道番茄菜；苗在长的时候就先歇下。"},
              {"target_hint", "照主线卡一件件做"},
              {"wait", Value{{"type", "target_click"}}}},
        button);
    h.frames(3);
    ASSERT_TRUE(h.is_seen(o->card()));
    ASSERT_TRUE(h.is_seen(button));
    const gfx::Rect2 card = o->card()->global_rect();
    EXPECT_TRUE(card.intersection(button->global_rect()).empty()) << "over the button";
    EXPECT_TRUE(card.intersection(status_bar).empty()) << "over the status bar";
    if (row.room) {
      EXPECT_TRUE(card.intersection(holder->global_rect()).empty()) << "over the card it explains";
    }
  }
}

// A card that opened over the page (a result, the rest's confirmation) holds
// what the step is about: the guide frames its button and lays neither its own
// card nor its scrim over it; when it is put away the guide comes back.
TEST_F(GuideOverlayTest, OverACardOfItsOwnTheGuideOnlyFramesItsButton) {
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  h.frames(5);
  ASSERT_NE(overlay(), nullptr);
  auto* page = h.mount(std::make_unique<gfx::Control>("ResultCard"));
  page->set_position({140, 600});
  page->set_size({800, 700});
  auto* text = page->make_child<gfx::Button>("家里有了第一顿热糊。");
  text->set_position({40, 40});
  text->set_size({720, 200});
  auto* ok = page->make_child<gfx::Button>("知道了", "ConfirmBtn");
  ok->set_position({260, 560});
  ok->set_size({280, 96});
  GuideTargetRegistry::widgets().register_target(guide_ids::RESULT_CARD, ok);
  h.frames(3);
  EXPECT_TRUE(overlay()->frame_only());
  EXPECT_EQ(overlay()->target(), ok);
  EXPECT_FALSE(h.is_seen(overlay()->card())) << "no guide card over the result";
  EXPECT_FALSE(overlay()->is_position_blocked(text->global_rect().pos + gfx::Vec2{10, 10}))
      << "no scrim over the result's words";
  EXPECT_TRUE(h.find_text("家里有了第一顿热糊。") != nullptr);
  page->hide();
  h.frames(3);
  EXPECT_FALSE(overlay()->frame_only());
  EXPECT_TRUE(h.is_seen(overlay()->card())) << "the step's card comes back";
  GuideTargetRegistry::widgets().unregister_target(guide_ids::RESULT_CARD, ok);
}

// The frame both cards draw is the target's own box on the screen, however its
// page scales or turns it: a frame beside the target lets no tap reach it.
TEST_F(GuideOverlayTest, TheFrameIsTheTargetsOwnBoxThroughEveryScaleAndTurn) {
  struct Row {
    const char* what;
    gfx::Vec2 scale;
    float turn;
  };
  const Row rows[] = {
      {"as laid out", {1, 1}, 0},
      {"a fitted scene at half size", {0.5f, 0.5f}, 0},
      {"a tilted bed on a shrunk scene", {0.8f, 0.8f}, 0.35f},
  };
  auto* page = h.mount(std::make_unique<gfx::Control>("Page"));
  page->set_full_rect();
  auto* scene = page->make_child<gfx::Control>("Scene");
  scene->set_position({100, 600});
  scene->set_size({800, 700});
  auto* bed = scene->make_child<gfx::Button>("地垄");
  bed->set_position({300, 200});
  bed->set_size({240, 160});
  auto* o = h.mount(std::make_unique<GuideOverlay>());
  auto* coach = h.mount(std::make_unique<SystemGuideCoach>());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    scene->set_scale(row.scale);
    bed->set_rotation(row.turn);
    o->setup_step(Value{{"title", "试"}, {"wait", Value{{"type", "target_click"}}}}, bed);
    coach->setup_step(Value{{"text", "看这里。"}}, bed, 1, 1);
    h.frames(2);
    // Where the bed's corners and centre are drawn.
    const gfx::Transform2D to_screen = bed->global_transform();
    const gfx::Vec2 corners[] = {{0, 0}, {240, 0}, {240, 160}, {0, 160}};
    const gfx::Vec2 centre = to_screen.apply({120, 80});
    for (const gfx::Rect2 cut : {o->get_cutout_rect(), coach->target_rect()}) {
      const gfx::Rect2 wide{cut.pos - gfx::Vec2{1, 1}, cut.size + gfx::Vec2{2, 2}};
      for (gfx::Vec2 c : corners) EXPECT_TRUE(wide.has_point(to_screen.apply(c))) << "a corner is framed";
      // No wider than the drawn box and its padding.
      const gfx::Rect2 drawn = to_screen.apply_rect({{0, 0}, {240, 160}});
      EXPECT_LE(cut.size.x, drawn.size.x + 2 * GuideOverlay::TARGET_PADDING + 1);
      EXPECT_LE(cut.size.y, drawn.size.y + 2 * GuideOverlay::TARGET_PADDING + 1);
      EXPECT_NEAR(cut.pos.x + cut.size.x / 2, centre.x, 1.f);
      EXPECT_NEAR(cut.pos.y + cut.size.y / 2, centre.y, 1.f);
    }
    EXPECT_FALSE(o->is_position_blocked(centre)) << "the bed itself is open to the tap";
  }
}

// On the field, the guide's frame on a plot is where the plot is drawn, and a
// tap in the middle of the frame works that plot.
TEST(GuideOnTheFieldTest, ATapInTheMiddleOfAPlotsFrameSelectsThatPlot) {
  install_guide_widget_hooks();
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  h.install_services();
  auto hub = test::stocked_game();
  test::CommandRecorder recorder;
  recorder.listen(*hub);
  auto* screen = h.mount(std::make_unique<FarmScreen>());
  screen->set_game_data_center(hub.get());
  screen->setup(Value::object());
  h.frames(3);
  for (int id : {1, 2, 3}) {
    SCOPED_TRACE(id);
    auto* plot = dynamic_cast<gfx::Control*>(
        GuideTargetRegistry::widgets().get_target("farm_plot_" + std::to_string(id)));
    ASSERT_NE(plot, nullptr);
    auto* o = h.mount(std::make_unique<GuideOverlay>());
    o->setup_step(Value{{"title", "挑一块地"}, {"wait", Value{{"type", "target_click"}}}}, plot);
    h.frames(2);
    ASSERT_TRUE(o->has_active_highlight());
    const gfx::Rect2 cut = o->get_cutout_rect();
    recorder.clear();
    h.tap_at(cut.pos + cut.size * 0.5f);
    h.frames(2);
    ASSERT_EQ(recorder.count("farm.select_plot"), 1) << "the tap in the frame reached no plot";
    EXPECT_EQ(get_int(recorder.sent.back(), "plot_id"), id);
    o->queue_free();
    h.frames(2);
  }
}

}  // namespace
}  // namespace tv::ui::test
