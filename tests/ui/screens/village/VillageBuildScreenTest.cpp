// The construction page as a player meets it in a real chapter-1 game: the
// map's tap against drag, a rush upgrade started and later accepted with its
// effects and the acceptance popup, a short material opening its sources, a
// refused action explained; and the route reached and left through the router.

#include "ui/screens/village/VillageBuildScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/ScrollContainer.h"
#include "ui/components/village/ConstructionMaterialPopup.h"
#include "ui/components/village/MapDragViewport.h"
#include "ui/components/village/VillageBuildMapCard.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/RouterFixture.h"
#include "ui/screens/village/VillageOverviewScreen.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::IsEmpty;

// Texts that leave the screen sideways; a scrolling page may cut a row at its bottom edge.
std::vector<std::string> sideways_outside(const ScreenHarness& h) {
  std::vector<std::string> out;
  for (const std::string& t : h.texts_outside_screen()) {
    float x = 0, y = 0, w = 0, hh = 0;
    const size_t at = t.rfind(" @ ");
    if (at != std::string::npos && std::sscanf(t.c_str() + at + 3, "%f,%f %fx%f", &x, &y, &w, &hh) == 4 &&
        x >= 0 && x + w <= 1080)
      continue;
    out.push_back(t);
  }
  return out;
}

bool sees(const ScreenHarness& h, const std::string& text) {
  for (const std::string& t : h.visible_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

class VillageBuildScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!h.ok()) GTEST_SKIP() << "no offscreen window: " << h.why();
    h.install_services();
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    hub = GameDataCenter::new_chapter1();
    hub->command_dispatched.connect([this](const Value& command, const Value&) { sent.push_back(command); });
  }
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  void stock_materials() {
    ASSERT_TRUE(hub->apply_effects(
        Value{{"inventory_change", {{"wood_bundle", 40}, {"stone_chunk", 40}, {"clay_lump", 40}}}}));
  }
  void open() {
    auto s = std::make_unique<VillageBuildScreen>();
    s->set_game_data_center(hub.get());
    screen = h.mount(std::move(s));
    h.frames(4);
  }
  gfx::Control* hotspot(const std::string& id) const {
    return dynamic_cast<gfx::Control*>(screen->map_card()->map_frame()->find_child("BuildNode_" + id, true));
  }
  gfx::Vec2 centre(const gfx::Control* c) const { return c->global_rect().pos + c->size() * 0.5f; }
  std::vector<std::string> sent_types() const {
    std::vector<std::string> out;
    for (const Value& c : sent) out.push_back(get_string(c, "type"));
    return out;
  }

  ScreenHarness h;
  std::unique_ptr<GameDataCenter> hub;
  VillageBuildScreen* screen = nullptr;
  std::vector<Value> sent;
};

TEST_F(VillageBuildScreenTest, AShortTapSelectsABuildingAndADragOnlyScrollsTheMap) {
  open();
  EXPECT_TRUE(sees(h, "民居 · 营建工台"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("village_build_new_game");

  // A drag that starts on a hotspot scrolls the map and selects nothing, also when it comes back.
  gfx::Control* well = hotspot("well");
  ASSERT_NE(well, nullptr);
  MapDragViewport* map = screen->map_card()->viewport();
  const int before = map->scroll_vertical();
  h.drag(centre(well), centre(well) + gfx::Vec2{0, -60});
  EXPECT_NE(map->scroll_vertical(), before);
  EXPECT_EQ(screen->selected_building_id(), "house");
  h.drag(centre(hotspot("well")), centre(hotspot("well")) + gfx::Vec2{0, 40}, 4);
  EXPECT_EQ(screen->selected_building_id(), "house");
  EXPECT_TRUE(sent.empty());

  // Within 7 px it is a tap: the well is selected with one command.
  well = hotspot("well");
  h.drag(centre(well), centre(well) + gfx::Vec2{5, 0}, 2);
  h.frames(2);
  EXPECT_EQ(screen->selected_building_id(), "well");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Value{{"type", "manor.select_building"}, {"building_id", "well"}}));
  EXPECT_TRUE(sees(h, "水井 · 营建工台"));
}

TEST_F(VillageBuildScreenTest, TheRoutesFocusIsSelectedOnEverySetupAndAPlotMeansTheWarehouse) {
  open();
  screen->setup(Value{{"focus_id", "well"}});
  h.frames(3);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Value{{"type", "manor.select_building"}, {"building_id", "well"}}));
  EXPECT_TRUE(sees(h, "水井 · 营建工台"));

  // An unbuilt plot on the map stands for the warehouse; the method goes back to the steady one.
  ASSERT_TRUE(h.tap_text("赶工"));
  h.frames(2);
  screen->map_card()->building_selected.emit("empty_2");
  h.frames(3);
  EXPECT_EQ(sent.back(), (Value{{"type", "manor.select_building"}, {"building_id", "warehouse"}}));
  EXPECT_EQ(screen->selected_method_id(), "normal");

  // A later setup without parameters selects the remembered focus again.
  screen->setup(Value::object());
  h.frames(3);
  EXPECT_EQ(sent.back(), (Value{{"type", "manor.select_building"}, {"building_id", "well"}}));
  EXPECT_EQ(screen->selected_building_id(), "well");
}

TEST_F(VillageBuildScreenTest, ARushUpgradeStartsThenIsAcceptedWithItsPopup) {
  stock_materials();
  open();
  ASSERT_TRUE(h.tap_text("赶工"));
  h.frames(2);
  EXPECT_EQ(screen->selected_method_id(), "rush");
  EXPECT_TRUE(sent.empty());  // the method is the page's own
  ASSERT_TRUE(h.tap(screen->primary_button()));
  h.frames(2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Value{{"type", "manor.upgrade"}, {"building_id", "house"}, {"method", "rush"}}));
  // The start effect holds the button, then lets it go.
  EXPECT_TRUE(screen->feedback_busy());
  EXPECT_TRUE(screen->primary_button()->disabled());
  h.advance(0.5);
  h.screenshot("village_build_start_effect");
  h.advance(1.3);
  EXPECT_FALSE(screen->feedback_busy());
  EXPECT_TRUE(sees(h, "等待木石沉稳"));
  EXPECT_TRUE(sees(h, "施工中"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("village_build_under_way");

  // Pressing while the work is not done explains and sends nothing.
  ASSERT_TRUE(h.tap(screen->primary_button()));
  h.frames(2);
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sees(h, "条件未齐"));
  ASSERT_TRUE(h.tap_text("×"));
  h.frames(2);

  // A night later the rush is done; the page shows it on its next setup.
  hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  sent.clear();
  screen->setup(Value::object());
  h.frames(3);
  EXPECT_TRUE(sees(h, "木石已稳"));
  ASSERT_TRUE(h.tap(screen->primary_button()));
  h.frames(2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Value{{"type", "manor.complete_upgrade"}, {"building_id", "house"}}));
  EXPECT_FALSE(sees(h, "验收合格"));  // the acceptance waits for the effect
  h.advance(1.7);
  EXPECT_TRUE(sees(h, "验收合格"));
  EXPECT_TRUE(sees(h, "民居落成"));
  EXPECT_TRUE(sees(h, "1级  →  2级"));
  EXPECT_TRUE(sees(h, "2级工事落稳"));
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.advance(0.4);  // the card has grown in
  h.screenshot("village_build_accepted");
  ASSERT_TRUE(h.tap_text("确认验收"));
  h.frames(2);
  EXPECT_EQ(screen->open_modal(), nullptr);
  EXPECT_EQ(get_int(hub->state()["manor"]["building_levels"], "house"), 2);
}

TEST_F(VillageBuildScreenTest, AShortMaterialOpensItsSourcesAndARefusalExplainsItself) {
  open();
  ASSERT_TRUE(h.tap(screen->primary_button()));  // wood, stone and clay are short
  h.frames(3);
  ConstructionMaterialPopup* popup = screen->material_popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(sees(h, "缺少木材"));
  EXPECT_TRUE(sees(h, "需要 8　当前 6　还差 2"));
  EXPECT_TRUE(sees(h, "前往今日劳作"));
  EXPECT_FALSE(popup->is_source_locked("dry_brush_wood"));
  EXPECT_TRUE(popup->is_source_locked("no_such_source"));
  EXPECT_TRUE(sent.empty());
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.advance(0.4);  // the card has grown in
  h.screenshot("village_build_material_popup");
  ASSERT_TRUE(h.tap_text("×"));
  h.frames(2);
  EXPECT_EQ(screen->material_popup(), nullptr);

  // A locked card in the detail layer still sends its command; the refusal opens the condition popup.
  ASSERT_TRUE(h.tap_text("工事详情"));
  h.frames(3);
  ASSERT_TRUE(h.tap_text("升级"));
  h.frames(2);
  ASSERT_EQ(sent_types(), (std::vector<std::string>{"manor.upgrade"}));
  EXPECT_TRUE(sees(h, "条件未齐"));
  EXPECT_TRUE(sees(h, "查看解决路径"));
  h.advance(0.4);  // the card has grown in
  h.screenshot("village_build_condition_popup");
}

TEST_F(VillageBuildScreenTest, TheGuideIsReadThroughAndMarkedSeenOnce) {
  open();
  ASSERT_TRUE(h.tap_text("营建簿"));
  h.frames(2);
  for (const char* page : {"营建簿 1/3 · 点选工地", "营建簿 2/3 · 备料派工", "营建簿 3/3 · 开工验收"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(sees(h, page));
    EXPECT_TRUE(sent.empty());
    h.tap_at({540, 960});
    h.frames(2);
  }
  EXPECT_EQ(sent_types(), (std::vector<std::string>{"manor.mark_build_guide_seen"}));
  EXPECT_FALSE(sees(h, "营建簿 1/3"));
}

TEST(VillageBuildScreenRules, PageRulesAsTables) {
  EXPECT_EQ(VillageBuildScreen::duration_hint(Value::object()), "已动土");
  EXPECT_EQ(VillageBuildScreen::duration_hint(Value{{"duration_days", 2}}), "工期2日");
  EXPECT_EQ(VillageBuildScreen::primary_cost_hint(Value::array({Value{{"label", "木材"}, {"need", "6"}},
                                                                Value{{"label", "石料"}, {"need", "2"}},
                                                                Value{{"label", "劳力"}, {"need", "4"}}})),
            "木材6 · 劳力4");
  const std::string dir = "assets/images/transparent/32_village_build_v3/icons/";
  EXPECT_EQ(VillageBuildScreen::weather_asset("暴雨将至"), dir + "weather_storm.png");
  EXPECT_EQ(VillageBuildScreen::weather_asset("雨后放晴"), dir + "weather_rain.png");
  EXPECT_EQ(VillageBuildScreen::weather_asset("阴云压城"), dir + "weather_cloudy.png");
  EXPECT_EQ(VillageBuildScreen::weather_asset("天机未明"), dir + "weather_sunny.png");
  const Value labour{{"label", "劳力"}}, energy{{"label", "体力"}};
  EXPECT_EQ(VillageBuildScreen::condition_navigation(Value::array({energy, labour})),
            (Value{{"route", "village_home"}, {"params", Value::object()}}));
  EXPECT_EQ(VillageBuildScreen::condition_navigation(Value::array({labour}))["params"],
            (Value{{"focus_id", "recruit_worker"}}));
  EXPECT_EQ(VillageBuildScreen::condition_navigation(Value::array({Value{{"label", "工期"}}}))["route"],
            "role_book");
  EXPECT_EQ(VillageBuildScreen::condition_navigation(Value::array())["route"], "village_home");
}

class VillageRoutesTest : public test::RouterFixture {
 protected:
  void SetUp() override {
    RouterFixture::SetUp();
    if (IsSkipped()) return;
    // The real overview page in place of the fixture's stand-in.
    gfx::LayoutRegistry::shared().add(VillageOverviewScreen::LAYOUT_PATH,
                                      [] { return std::make_unique<VillageOverviewScreen>(); });
  }
};

TEST_F(VillageRoutesTest, TheOverviewLeadsToTheBuildPageWhichLeadsBack) {
  router->navigate_to("world_hub", Value::object(), false);
  h.frames(3);
  router->navigate_to("village_overview", Value{{"_world_hub_passthrough", true}}, true);
  h.frames(4);
  ASSERT_EQ(route(), "village_overview");
  EXPECT_TRUE(sees(h, "村庄人口"));
  EXPECT_TRUE(sees(h, "村庄营建"));
  EXPECT_THAT(sideways_outside(h), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("village_overview");
  auto* scroll = dynamic_cast<gfx::ScrollContainer*>(router->current_screen()->find_child("Scroll", true));
  ASSERT_NE(scroll, nullptr);
  scroll->set_v_scroll(100000);
  h.frames(3);
  EXPECT_TRUE(sees(h, "处理村务"));
  EXPECT_TRUE(sees(h, "打开家业账簿"));
  EXPECT_THAT(sideways_outside(h), IsEmpty());
  // Scrolled, the page passes under the router's floating back button by design.
  std::vector<std::string> overlaps;
  for (const std::string& pair : h.overlapping_texts())
    if (pair.find("‹ 返回") == std::string::npos) overlaps.push_back(pair);
  EXPECT_THAT(overlaps, IsEmpty());
  h.screenshot("village_overview_lower");
  scroll->set_v_scroll(0);
  h.frames(2);

  ASSERT_TRUE(h.tap_text("村庄营建"));
  h.frames(4);
  ASSERT_EQ(route(), "village_build");
  EXPECT_TRUE(sees(h, "营建工台"));
  ASSERT_TRUE(h.tap_text("←"));
  h.frames(4);
  EXPECT_EQ(route(), "world_hub");  // the overview's history entry folds into the hub's manor layer
}

}  // namespace
}  // namespace tv::ui
