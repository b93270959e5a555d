// The workshop page as a player sees it on a real game: before the workshop
// stands, a batch started from the craft button and from an idle queue card,
// the tabs and the recipe swap, the two rewarded entries through their
// confirmation, the craftsmen, and the back arrow closing a popup first.

#include "ui/screens/workshop/WorkshopScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/workshop/WorkshopEventBus.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/view_models/workshop/WorkshopViewModel.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class WorkshopScreenTest : public test::GameScreenFixture {
 protected:
  WorkshopScreenTest() : GameScreenFixture(Value{{"weather_seed", 17}}) {}
  void TearDown() override {
    if (screen != nullptr) screen->queue_free();
    if (h.ok()) h.frames(2);
  }
  void build_workshop() {
    Value levels = get_dict(dict_ref(hub->state(), "manor"), "building_levels");
    levels["workshop"] = 1;
    ASSERT_TRUE(hub->apply_effects(Value{{"manor_change", Value{{"building_levels", levels}}}}));
  }
  WorkshopScreen* open(const Value& extra = Value::object()) {
    screen = GameScreenFixture::open<WorkshopScreen>(extra);
    h.frames(3);
    return screen;
  }

  WorkshopScreen* screen = nullptr;
};

TEST_F(WorkshopScreenTest, BeforeTheWorkshopStandsTheButtonLeadsToBuildingIt) {
  open();
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("工坊"));
  EXPECT_THAT(texts, Contains("先营建土法工坊"));
  EXPECT_THAT(texts, Contains("粗布水囊"));
  EXPECT_THAT(texts, Contains("制作队列"));
  EXPECT_THAT(texts, Not(Contains("看广告·立刻落成"))) << "nothing at the fire yet";
  // The page's one instruction is read whole.
  EXPECT_THAT(test::sweep::screen_faults(h.viewport()),
              Not(Contains(HasSubstr("土灶和木案还没搭起，先去村庄营建一级工坊。"))));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("workshop_unbuilt");

  // An idle queue card takes the craft action, which waits for the workshop.
  ASSERT_TRUE(h.tap_text("点击添加配方"));
  h.frames(2);
  EXPECT_TRUE(sent.empty());
  EXPECT_THAT(toast_body(), HasSubstr("开始制作暂时办不成"));
  EXPECT_THAT(toast_body(), HasSubstr("先营建一级工坊"));
}

// Before the workshop stands no recipe can be made: the module shows its default
// one, and a tapped card or tab ends there again, the tapped card saying why.
TEST_F(WorkshopScreenTest, ATappedLockedRecipeGivesWayToTheShownOneAndSaysWhy) {
  open();
  const std::string shown =
      get_string(dict_ref(*hub->snapshot_for_screen("workshop"), "workshop_overview"), "selected_recipe_id");
  ASSERT_EQ(screen->selected_recipe_id(), shown);
  const std::string home_tab = screen->active_tab();
  const Value list = screen->recipes_of_tab(home_tab);
  Value other;
  for (const Value& r : list)
    if (get_string(r, "id") != shown) {
      other = r;
      break;
    }
  ASSERT_TRUE(other.is_object());
  ASSERT_EQ(get_string(other, "status"), "locked");
  auto* card = dynamic_cast<gfx::Control*>(screen->find_child("RecipeCard_" + get_string(other, "id"), true));
  ASSERT_NE(card, nullptr);
  sent.clear();
  h.tap(card);
  h.frames(3);
  ASSERT_EQ(sent_types(), std::vector<std::string>{"workshop.select_recipe"});
  EXPECT_EQ(sent[0]["recipe_id"], other["id"]);
  EXPECT_EQ(screen->selected_recipe_id(), shown);
  EXPECT_EQ(screen->get_route_state_params()->at("focus_id"), shown);
  EXPECT_THAT(toast_body(), HasSubstr(get_string(other, "name") + "暂时办不成"));
  EXPECT_THAT(toast_body(), HasSubstr(get_string(other, "status_text")));

  // Another tab's first recipe is locked too: the page comes back to the shown recipe's tab.
  const std::string away = home_tab == "tools" ? "build" : "tools";
  ASSERT_TRUE(h.tap_text(away == "tools" ? "工具" : "建材"));
  h.frames(3);
  EXPECT_EQ(screen->selected_recipe_id(), shown);
  EXPECT_EQ(screen->active_tab(), home_tab);
}

TEST_F(WorkshopScreenTest, TheCraftButtonStartsABatchOnceAndTheQueueShowsIt) {
  build_workshop();
  open();
  EXPECT_THAT(h.visible_texts(), Contains("成功率 90%（基础 90%）"));
  ASSERT_TRUE(h.tap_text("开始制作"));
  h.frames(3);
  ASSERT_EQ(sent_types(), std::vector<std::string>{"workshop.craft"});
  EXPECT_EQ(sent[0]["recipe_id"], "water_bag");
  const auto texts = h.visible_texts();
  EXPECT_THAT(texts, Contains("制作中"));
  EXPECT_THAT(texts, Contains("剩余 9时辰"));
  EXPECT_THAT(texts, Contains("看广告·立刻落成"));
  EXPECT_THAT(texts, Contains("0/2")) << "the cloth went into the batch";
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("workshop_batch");

  // The material is short and has a source: its slot opens the source ledger.
  ASSERT_TRUE(h.tap_text("0/2"));
  h.frames(10);
  EXPECT_NE(h.find("WorkshopScreen/MaterialSourcePopup"), nullptr);
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("workshop_material_sources");
  // The back arrow closes the popup first and stays on the page.
  bool left = false;
  WorkshopEventBus::instance().workshop_event.connect(
      screen, [&](const Value& e) { left = left || get_string(e, "event") == "workshop.back_to_village"; });
  EXPECT_TRUE(screen->handle_system_back());
  h.frames(2);
  EXPECT_EQ(h.find("WorkshopScreen/MaterialSourcePopup"), nullptr);
  EXPECT_FALSE(left);
  EXPECT_TRUE(screen->handle_system_back());
  EXPECT_TRUE(left);
}

TEST_F(WorkshopScreenTest, TheRewardedEntriesAskFirstThenRequestTheirKind) {
  build_workshop();
  ASSERT_TRUE(
      get_bool(hub->dispatch(Value{{"type", "workshop.craft"}, {"recipe_id", "water_bag"}}), "success"));
  open();
  std::vector<std::string> kinds;
  screen->reward_request_signal(RewardFamily::Workshop)->connect([&](const std::string& k) {
    kinds.push_back(k);
  });
  ASSERT_TRUE(h.tap_text("看广告·立刻落成"));
  h.frames(20);
  EXPECT_THAT(h.visible_texts(), Contains("看广告立刻落成？"));
  EXPECT_TRUE(kinds.empty()) << "nothing is asked before the player confirms";
  ASSERT_TRUE(h.tap_text("看广告落成"));
  h.frames(3);
  EXPECT_EQ(kinds, std::vector<std::string>{"workshop_complete"});
  EXPECT_EQ(toast_body(), "广告拉取中…");
  screen->on_reward_outcome(
      RewardFamily::Workshop, RewardOutcome::Failed,
      Value{{"ok", false}, {"code", "provider_missing"}, {"message", "广告奖励服务暂不可用"}});
  EXPECT_EQ(toast_body(), "广告奖励服务暂不可用");
  screen->on_reward_outcome(RewardFamily::Workshop, RewardOutcome::Closed, Value());
  EXPECT_EQ(toast_body(), "广告未完成，本次没有发放奖励。");
  screen->on_reward_outcome(RewardFamily::Workshop, RewardOutcome::Completed,
                            Value{{"success", true}, {"body", ""}});
  EXPECT_EQ(toast_body(), "广告奖励已到账");

  // A lapsed temporary slot offers the queue-slot ad again.
  Value snap = *hub->snapshot_for_screen("workshop");
  snap["workshop_overview"]["queue"].push_back(
      Value{{"state", "locked"}, {"ad_slot", true}, {"id", "ad_slot"}});
  screen->bind_view(WorkshopViewModel::build_view(snap));
  h.frames(3);
  EXPECT_THAT(h.visible_texts(), Contains("临时工位已收"));
  ASSERT_TRUE(h.tap_text("看广告·加开工位"));
  h.frames(20);
  EXPECT_THAT(h.visible_texts(), Contains("看广告加开工位？"));
  ASSERT_TRUE(h.tap_text("看广告加开"));
  h.frames(3);
  EXPECT_EQ(kinds.back(), "workshop_queue_slot");
  const std::vector<std::string> types = sent_types();
  EXPECT_THAT(types, Not(Contains(HasSubstr("rewarded")))) << "the page never sends a reward command itself";
}

TEST_F(WorkshopScreenTest, TabsAndTheSwapButtonSelectThroughTheModule) {
  build_workshop();
  open();
  EXPECT_EQ(screen->active_tab(), "survival");
  ASSERT_TRUE(h.tap_text("工具"));
  h.frames(3);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(get_string(sent.back(), "type"), "workshop.select_recipe");
  const std::string picked = get_string(sent.back(), "recipe_id");
  EXPECT_EQ(screen->active_tab(), "tools");
  EXPECT_EQ(screen->selected_recipe_id(), picked);
  // Recipes tagged outside every list would close the tools tab.
  const Value tools = screen->recipes_of_tab("tools");
  EXPECT_EQ(WorkshopScreen::tab_of_tag(get_string(tools[tools.size() - 1], "tag")), "tools");
  const std::vector<std::string>& tool_words = WorkshopScreen::tabs()[1].tags;
  bool listed_tag_seen_after_unlisted = false, unlisted = false;
  for (const Value& r : tools) {
    const bool own =
        std::find(tool_words.begin(), tool_words.end(), get_string(r, "tag")) != tool_words.end();
    if (!own) unlisted = true;
    if (own && unlisted) listed_tag_seen_after_unlisted = true;
  }
  EXPECT_FALSE(listed_tag_seen_after_unlisted);

  EXPECT_EQ(picked, "storage_box") << "the tab's first craftable recipe";
  EXPECT_EQ(screen->get_route_state_params()->at("active_tab"), "tools");

  // The swap walks the tab up to the first recipe that waits on research (the
  // charcoal kiln): the module then shows the first recipe it can make, the
  // page follows it onto its tab, and a toast says why the kiln cannot be made.
  size_t kiln = 0;
  while (kiln < tools.size() && get_string(tools[kiln], "id") != "charcoal") ++kiln;
  ASSERT_LT(kiln, tools.size());
  for (size_t i = 1; i < kiln; ++i) {
    ASSERT_TRUE(h.tap_text("更换配方"));
    h.frames(3);
    EXPECT_EQ(screen->selected_recipe_id(), get_string(tools[i], "id"));
    EXPECT_EQ(screen->active_tab(), "tools");
  }
  sent.clear();
  ASSERT_TRUE(h.tap_text("更换配方"));
  h.frames(3);
  ASSERT_EQ(sent_types(), std::vector<std::string>{"workshop.select_recipe"});
  EXPECT_EQ(sent[0]["recipe_id"], "charcoal");
  const Value overview = dict_ref(*hub->snapshot_for_screen("workshop"), "workshop_overview");
  const std::string shown = get_string(overview, "selected_recipe_id");
  EXPECT_NE(shown, "charcoal");
  EXPECT_EQ(screen->selected_recipe_id(), shown);
  EXPECT_EQ(screen->get_route_state_params()->at("focus_id"), shown);
  std::string shown_tag;
  for (const Value& r : array_ref(overview, "recipes"))
    if (get_string(r, "id") == shown) shown_tag = get_string(r, "tag");
  EXPECT_EQ(screen->active_tab(), WorkshopScreen::tab_of_tag(shown_tag));
  const std::string why = get_string(tools[kiln], "status_text");
  ASSERT_FALSE(why.empty());
  EXPECT_THAT(toast_body(), HasSubstr(get_string(tools[kiln], "name") + "暂时办不成"));
  EXPECT_THAT(toast_body(), HasSubstr(why));
  EXPECT_THAT(h.visible_texts(),
              Contains(HasSubstr(get_string(dict_ref(overview, "selected_recipe"), "name"))));
}

TEST_F(WorkshopScreenTest, AFocusGivenByTheRouteIsSelectedAtOnce) {
  build_workshop();
  open(Value{{"focus_id", "charcoal"}});
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0]["type"], "workshop.select_recipe");
  EXPECT_EQ(sent[0]["recipe_id"], "charcoal");
  EXPECT_EQ(screen->selected_recipe_id(), "charcoal");
  EXPECT_EQ(screen->active_tab(), "tools");
}

TEST_F(WorkshopScreenTest, TheCraftsmenRotateAndTheEfficiencyFollowsTheOneInCharge) {
  build_workshop();
  open();
  // No craftsman yet: the training action is offered, and explained while it cannot be done.
  ASSERT_TRUE(h.tap_text("分配工匠"));
  h.frames(2);
  EXPECT_TRUE(sent.empty());
  EXPECT_THAT(toast_body(), HasSubstr("培养掌炉工匠暂时办不成"));

  Value snap = *hub->snapshot_for_screen("workshop");
  snap["workshop_overview"]["craftsmen"] =
      Value::array({Value{{"id", "a"}, {"name", "周木匠"}, {"efficiency", 15}, {"state", "hired"}},
                    Value{{"id", "b"}, {"name", "李铁匠"}, {"efficiency", 10}, {"state", "主事"}},
                    Value{{"id", "c"}, {"name", "王篾匠"}, {"efficiency", 5}, {"state", "hired"}}});
  screen->bind_view(WorkshopViewModel::build_view(snap));
  h.frames(3);
  EXPECT_THAT(h.visible_texts(), Contains("+10%"));
  EXPECT_THAT(h.visible_texts(), Contains("李铁匠掌炉"));
  EXPECT_THAT(h.visible_texts(), Not(Contains("点击选择"))) << "three craftsmen fill the strip";
  ASSERT_TRUE(h.tap_text("分配工匠"));
  h.frames(2);
  ASSERT_EQ(sent_types(), std::vector<std::string>{"workshop.assign_craftsman"});
  EXPECT_EQ(sent[0]["craftsman_id"], "c") << "the one after the craftsman in charge";
}

TEST_F(WorkshopScreenTest, TrayAndDetailRules) {
  EXPECT_EQ(WorkshopScreen::tray_value_text(Value(12400)), "1.2万");
  EXPECT_EQ(WorkshopScreen::tray_value_text(Value(9999)), "9999");
  EXPECT_EQ(WorkshopScreen::tray_value_text(Value("65/100")), "65/100");
  EXPECT_EQ(WorkshopScreen::tray_value_text(Value(2.5)), "2.5");
  EXPECT_EQ(WorkshopScreen::recipe_name_size("粗布水囊"), 34);
  EXPECT_EQ(WorkshopScreen::recipe_name_size("火炭"), 44);
  EXPECT_EQ(WorkshopScreen::recipe_name_size("粗制黑火药"), 28);
  EXPECT_EQ(WorkshopScreen::output_text(Value{{"actual_output", Value{{"water_bag", 1}}}}), "1个");
  EXPECT_EQ(WorkshopScreen::output_text(Value{{"base_output", Value{{"a", 2}, {"b", 1}}}}), "2个 等2种");
  EXPECT_EQ(WorkshopScreen::output_text(Value::object()), "—");
}

}  // namespace
}  // namespace tv::ui

namespace tv::ui {
namespace {

class WorkshopScreenSizeTest : public test::GameScreenFixture {
 protected:
  WorkshopScreenSizeTest()
      : GameScreenFixture(Value{{"weather_seed", 17}}, test::ScreenHarness::PHONE_SMALL) {}
};

TEST_F(WorkshopScreenSizeTest, TheBatchPageOnASmallPhone) {
  Value levels = get_dict(dict_ref(hub->state(), "manor"), "building_levels");
  levels["workshop"] = 1;
  ASSERT_TRUE(hub->apply_effects(Value{{"manor_change", Value{{"building_levels", levels}}}}));
  ASSERT_TRUE(
      get_bool(hub->dispatch(Value{{"type", "workshop.craft"}, {"recipe_id", "water_bag"}}), "success"));
  auto* screen = open<WorkshopScreen>();
  h.frames(4);
  EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), ::testing::IsEmpty());
  h.screenshot("workshop_720");
  // The queue lies below the recipes on a phone this small: a swipe up brings it in.
  h.drag({360, 1000}, {360, 300}, 12);
  h.frames(30);
  EXPECT_THAT(h.visible_texts(), ::testing::Contains("制作中"));
  EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), ::testing::IsEmpty());
  h.screenshot("workshop_720_queue");
  screen->queue_free();
  h.frames(2);
}

// The recipes and the materials they take are drawn as the things they are: the rope, the fever herb, the
// tallow are no longer the first characters of their names on discs, and no two recipes look alike.
TEST_F(WorkshopScreenTest, RecipesAndTheirMaterialsShowTheirOwnPictures) {
  open();
  const auto texts = h.visible_texts();
  for (const char* initial : {"粗", "草", "布", "发", "退", "油", "柴", "木", "铁"})
    EXPECT_THAT(texts, Not(Contains(initial))) << initial << " stands alone on a disc";
  const std::string shot = h.screenshot("workshop_pictures");
  std::vector<gfx::Control*> materials = test::controls_named(screen, "MaterialIcon");
  ASSERT_GE(materials.size(), 3u);
  for (gfx::Control* icon : materials) {
    if (!h.is_seen(icon)) continue;
    EXPECT_TRUE(test::picture_drawn_at(shot, icon->global_rect()));
  }
  // The recipes of the first tab, dimmed while the workshop is unbuilt: a water bag, a pack of herbs, a cake
  // of soap (two of them began with the same character on their discs).
  std::vector<test::IconPlace> recipes;
  for (const char* id : {"water_bag", "herbal_pack", "rough_soap"}) {
    auto* card = screen->find_child(std::string("RecipeCard_") + id, true);
    ASSERT_NE(card, nullptr) << id;
    auto* icon = dynamic_cast<gfx::Control*>(card->find_child("Icon", true));
    ASSERT_NE(icon, nullptr) << id;
    recipes.push_back({id, icon->global_rect()});
  }
  EXPECT_TRUE(test::all_differ(shot, recipes)) << "each recipe its own picture";
}

}  // namespace
}  // namespace tv::ui
