// The construction page as a player meets it in a real chapter-1 game: the
// map's tap against drag, a rush upgrade started and later accepted with its
// effects and the acceptance popup, a short material opening its sources, a
// refused action explained; the first hour's worker shed and wall built by
// pressing only what the page points the guide at; and the route reached and
// left through the router.

#include "ui/screens/village/VillageBuildScreen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextFinder.h"
#include "ui/components/village/ConstructionMaterialPopup.h"
#include "ui/components/village/MapDragViewport.h"
#include "ui/components/village/VillageBuildMapCard.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/RouterFixture.h"
#include "ui/screens/village/VillageOverviewScreen.h"
#include "ui/sweep/SweepChecks.h"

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

class VillageBuildScreenTest : public test::GameScreenFixture {
 protected:
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  void stock_materials() {
    ASSERT_TRUE(hub->apply_effects(
        Value{{"inventory_change", {{"wood_bundle", 40}, {"stone_chunk", 40}, {"clay_lump", 40}}}}));
  }
  void open() {
    screen = GameScreenFixture::open<VillageBuildScreen>();
    h.frames(4);
  }
  gfx::Control* hotspot(const std::string& id) const {
    return dynamic_cast<gfx::Control*>(screen->map_card()->map_frame()->find_child("BuildNode_" + id, true));
  }
  gfx::Vec2 centre(const gfx::Control* c) const { return c->global_rect().pos + c->size() * 0.5f; }

  VillageBuildScreen* screen = nullptr;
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

// Dragged as far as it goes, the map still fills its frame with ground (no dark strip past the south
// edge), and the southern site in the info panel's corner stands clear of the panel.
TEST_F(VillageBuildScreenTest, TheMapNeverDragsIntoTheDark) {
  open();
  const gfx::Rect2 frame = screen->map_card()->map_frame()->global_rect();
  for (int i = 0; i < 4; ++i)
    h.drag({frame.pos.x + 60, frame.pos.y + frame.size.y - 40}, {frame.pos.x + 60, frame.pos.y + 40});
  h.frames(3);
  const std::string path = h.screenshot("village_build_map_south_edge");
  const std::optional<gfx::Image> picture = gfx::Image::load(path);
  ASSERT_TRUE(picture.has_value());
  // The lower left of the frame, below every site and left of the panel: the map's ground, whose
  // darkest shade is a mid brown, never the page's near black.
  for (float y : {frame.size.y - 12.f, frame.size.y - 60.f, frame.size.y - 140.f}) {
    const gfx::Pixel p = picture->pixel(int(frame.pos.x + 30), int(frame.pos.y + y));
    EXPECT_GT(int(p.r) + p.g + p.b, 240)
        << "at " << y << " px into the frame: " << int(p.r) << "," << int(p.g) << "," << int(p.b);
  }
  const gfx::Control* site = hotspot("empty_1");
  const gfx::Control* panel =
      dynamic_cast<gfx::Control*>(screen->map_card()->map_frame()->find_child("SelectedBuildingInfo", true));
  ASSERT_NE(site, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_LE(site->global_rect().end().y, panel->global_rect().pos.y)
      << "the southern site comes clear of the panel";
}

// The category row shows which category the map and the workbench are on, and moves with a tap.
TEST_F(VillageBuildScreenTest, TheCategoryTabsShowWhichIsOpen) {
  open();
  auto fill = [&](const std::string& path, const std::string& tab) {
    const gfx::Control* b = h.find_text(tab);
    EXPECT_NE(b, nullptr) << tab;
    if (b == nullptr) return 0;
    const std::optional<gfx::Image> picture = gfx::Image::load(path);
    if (!picture) return 0;
    // Inside the tab's frame, clear of its label: its fill.
    const gfx::Pixel p = picture->pixel(int(b->global_rect().pos.x + 16), int(b->global_rect().pos.y + 14));
    return int(p.r) + p.g + p.b;
  };
  std::string path = h.screenshot("village_build_tabs_house");
  EXPECT_GT(fill(path, "民居"), fill(path, "防御") + 120) << "the open category stands out";
  ASSERT_TRUE(h.tap_text("防御"));
  h.frames(3);
  path = h.screenshot("village_build_tabs_defense");
  EXPECT_GT(fill(path, "防御"), fill(path, "民居") + 120) << "the tap moved the open category";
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
  hub->dispatch(Value{{"type", "mainline.consume_story"}});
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
  // What is short reads in its warning red on the summary's paper.
  const auto picture = gfx::Image::load(h.screenshot("village_build_material_popup"));
  ASSERT_TRUE(picture.has_value());
  for (const std::string& f :
       test::sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture))
    EXPECT_EQ(f.find("还差"), std::string::npos) << f;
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
  // Its remedy is the dialog's confirming button for the guide.
  auto* remedy =
      dynamic_cast<gfx::Button*>(GuideTargetRegistry::widgets().get_target(guide_ids::CONFIRM_CARD));
  ASSERT_NE(remedy, nullptr);
  EXPECT_EQ(remedy->text(), "查看解决路径");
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

// The first hour up to the worker shed, as a player's screens sent it (weather seed 7):
// the household fed and watered, the field planted and harvested, the market read,
// the tomatoes cooked, the first sale and the first order.
constexpr const char* FIRST_HOUR_TO_THE_SHED = R"([
{"type":"story.advance"},
{"type":"survival.execute_action","action_id":"daily_food_plan"},
{"type":"story.advance"},
{"type":"story.advance"},
{"type":"storage.start_processing","recipe_id":"process_wild_roots"},
{"type":"storage.build_drying_rack"},
{"type":"storage.start_processing","recipe_id":"process_wild_roots"},
{"type":"mainline.resolve_choice","choice_id":"meal_child_first"},
{"type":"story.advance"},
{"type":"storage.distribute_ration"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"survival.execute_action","action_id":"beg_water"},
{"type":"story.advance"},
{"type":"farm.select_plot","plot_id":1},
{"type":"farm.apply_tool","tool_id":"till"},
{"type":"farm.plant_crop","crop_id":"sweet_potato"},
{"type":"story.advance"},
{"type":"story.advance"},
{"type":"market.buy_spot_grain","item_id":"millet_grain","amount":8},
{"type":"weather_market.investigate","action_id":"inspect_weather_and_price","origin":"grain_market_page","weather_id":"drought_heat","panic_level":"low","wheat_price_snapshot":35},
{"type":"market.commit_strategy","choice_id":"steady_people"},
{"type":"story.advance"},
{"type":"market.stabilize"},
{"type":"story.advance"},
{"type":"story.advance"},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"survival.execute_action","action_id":"beg_water"},
{"type":"market.buy_spot_grain","item_id":"millet_grain","amount":8},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"market.buy_spot_grain","item_id":"millet_grain","amount":8},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"farm.select_plot","plot_id":1},
{"type":"farm.apply_tool","tool_id":"water"},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"market.buy_spot_grain","item_id":"millet_grain","amount":8},
{"type":"farm.select_plot","plot_id":1},
{"type":"farm.apply_tool","tool_id":"water"},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"market.buy_spot_grain","item_id":"millet_grain","amount":8},
{"type":"farm.harvest_plot","plot_id":1},
{"type":"farm.select_plot","plot_id":1},
{"type":"farm.plant_crop","crop_id":"tomato"},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"farm.select_plot","plot_id":1},
{"type":"farm.apply_tool","tool_id":"water"},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"farm.select_plot","plot_id":1},
{"type":"farm.apply_tool","tool_id":"water"},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"farm.select_plot","plot_id":1},
{"type":"farm.apply_tool","tool_id":"water"},
{"type":"survival.execute_action","action_id":"rest_conserve"},
{"type":"survival.execute_action","action_id":"daily_water_plan"},
{"type":"farm.harvest_plot","plot_id":1},
{"type":"market.buy_material","item_id":"fuel","amount":1},
{"type":"cooking.begin","recipe_id":"tomato_stew","batch":1,"source_purpose":"free"},
{"type":"cooking.advance_step","session_id":"cook_12_1","step":"prep","performance":0.75},
{"type":"cooking.advance_step","session_id":"cook_12_1","step":"heat","performance":0.75},
{"type":"cooking.complete","session_id":"cook_12_1"},
{"type":"story.advance"},
{"type":"trade.sell_spot_goods","item_id":"sweet_potato","amount":10},
{"type":"story.advance"},
{"type":"trade.accept_order","order_id":"caravan_millet_order_d12"},
{"type":"trade.fulfill_order","order_id":"caravan_millet_order_d12"},
{"type":"story.advance"}
])";

// The first hour's building beats on the page, followed by what it points the guide at.
class VillageBuildGuideTest : public VillageBuildScreenTest {
 protected:
  void SetUp() override {
    VillageBuildScreenTest::SetUp();
    if (IsSkipped()) return;
    auto game = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
    const std::optional<Value> played = parse_json(FIRST_HOUR_TO_THE_SHED);
    ASSERT_TRUE(played.has_value());
    for (const Value& command : *played) game->dispatch(command);
    use_game(std::move(game));  // recorded from here on
    ASSERT_EQ(objective(), "worker_recruited");
  }
  std::string objective() const {
    return get_string(dict_ref(*hub->snapshot(), "active_objective"), "current_objective_id");
  }
  // The node the guide finds under an id, while it shows.
  static gfx::Control* held(const char* id) {
    auto* c = dynamic_cast<gfx::Control*>(GuideTargetRegistry::widgets().get_target(id));
    return c != nullptr && c->is_visible_in_tree() ? c : nullptr;
  }
  static std::string text_of(const gfx::Control* c) {
    const auto* b = dynamic_cast<const gfx::Button*>(c);
    return b != nullptr ? b->text() : std::string();
  }
  // Presses what the guide is pointed at under `id`, which must be the page's and read `text`.
  // Plays `seconds` in few frames (the page's waits test once a frame).
  void wait(double seconds) { h.frames(int(seconds / 0.25) + 1, 0.25); }
  void press(const char* id, const std::string& text, double seconds = 0.2) {
    gfx::Control* c = held(id);
    ASSERT_NE(c, nullptr) << "nothing held under " << id;
    ASSERT_TRUE(screen->is_ancestor_of(c)) << id << " is not this page's";
    EXPECT_NE(text_of(c).find(text), std::string::npos) << text_of(c);
    ASSERT_TRUE(h.tap(c));
    wait(seconds);
  }
  void buy_wood(int bundles) {
    for (int i = 0; i < bundles; ++i)
      ASSERT_TRUE(get_bool(
          hub->dispatch(Value{{"type", "market.buy_material"}, {"item_id", "wood_bundle"}, {"amount", 1}}),
          "success"));
  }
  void hire() { ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "chapter1.recruit_worker"}}), "success")); }
  // Starts the building by the page's quicker method and accepts it.
  void rush_and_accept(const std::string& building) {
    press(guide_ids::MAINLINE_ACTION, "落槌开工");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (Value{{"type", "manor.upgrade"}, {"building_id", building}, {"method", "rush"}}));
    wait(2.0);                                           // the start effect
    press(guide_ids::MAINLINE_ACTION, "验收落成", 3.2);  // then the completion effect
    EXPECT_EQ(sent.back(), (Value{{"type", "manor.complete_upgrade"}, {"building_id", building}}));
    press(guide_ids::RESULT_CARD, "确认验收");
    EXPECT_EQ(get_int(hub->state()["manor"]["building_levels"], building), 1);
  }
  bool quest_done(const char* quest) const {
    for (const Value& id : array_ref(dict_ref(hub->state(), "quest_state"), "completed_ids"))
      if (id == quest) return true;
    return false;
  }

  std::vector<std::string> refused;
};

TEST_F(VillageBuildGuideTest, TheWorkerShedIsBuiltByWhatThePagePointsAt) {
  hire();  // the hub's objective card sends the hire itself
  ASSERT_EQ(objective(), "shed_built");
  open();  // reached without a focus, the page shows the house
  EXPECT_EQ(held(guide_ids::PAGE_BACK), screen->back_button());
  EXPECT_TRUE(sees(h, "民居 · 营建工台"));

  // The shed's hotspot first, brought into view on the map.
  gfx::Control* shed = held(guide_ids::MAINLINE_ACTION);
  ASSERT_EQ(shed, hotspot("worker_shed"));
  const gfx::Rect2 frame = screen->map_card()->map_frame()->global_rect();
  EXPECT_EQ(frame.intersection(shed->global_rect()), shed->global_rect())
      << "the shed is out of the map's view";
  sent.clear();
  press(guide_ids::MAINLINE_ACTION, "");
  EXPECT_EQ(sent,
            (std::vector<Value>{Value{{"type", "manor.select_building"}, {"building_id", "worker_shed"}}}));
  EXPECT_TRUE(sees(h, "工棚 · 营建工台"));

  // Wood is short: the page's way to it is the material popup's first open source.
  sent.clear();
  press(guide_ids::MAINLINE_ACTION, "查看缺少材料");
  ASSERT_NE(screen->material_popup(), nullptr);
  gfx::Control* source = held(guide_ids::CONFIRM_CARD);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(screen->material_popup()->is_ancestor_of(source));
  EXPECT_EQ(text_of(source), "前往今日劳作");
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("village_build_guide_shed_material");
  ASSERT_TRUE(h.tap_text("×"));
  h.frames(2);
  EXPECT_EQ(held(guide_ids::CONFIRM_CARD), nullptr);

  // With the wood bought, the quicker method first (the shed is then done today), then the start.
  buy_wood(4);
  screen->setup(Value::object());
  h.frames(3);
  sent.clear();
  press(guide_ids::MAINLINE_ACTION, "赶工");
  EXPECT_TRUE(sent.empty());  // the method is the page's own
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  h.screenshot("village_build_guide_shed_ready");
  rush_and_accept("worker_shed");

  EXPECT_TRUE(quest_done("build_worker_shed"));
  EXPECT_THAT(refused, IsEmpty());
  // The objective has gone elsewhere: the page holds the guide's card no longer.
  gfx::Control* after = held(guide_ids::MAINLINE_ACTION);
  EXPECT_TRUE(after == nullptr || !screen->is_ancestor_of(after));
}

TEST_F(VillageBuildGuideTest, TheWallWaitsForItsDayThenIsBuiltByWhatThePagePointsAt) {
  hire();
  buy_wood(4);
  open();
  screen->setup(Value{{"focus_id", "worker_shed"}});  // as the objective card opens the page
  h.frames(3);
  press(guide_ids::MAINLINE_ACTION, "赶工");
  rush_and_accept("worker_shed");
  for (int i = 0; i < 4 && get_string(hub->state()["mainline_flow"], "phase") == "story_pending"; ++i)
    hub->dispatch(Value{{"type", "story.advance"}});

  // The wall's quest waits for its day: the page asks nothing of the player yet.
  screen->setup(Value{{"focus_id", "wall"}});
  h.frames(3);
  EXPECT_TRUE(sees(h, "篱墙 · 营建工台"));
  gfx::Control* waiting = held(guide_ids::MAINLINE_ACTION);
  EXPECT_TRUE(waiting == nullptr || !screen->is_ancestor_of(waiting));

  // Nights pass (the hub's card offers them); on its day the page leads to the wall.
  for (int i = 0; i < 4 && objective() != "wall_built"; ++i)
    hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  ASSERT_EQ(objective(), "wall_built");
  screen->setup(Value::object());  // the remembered focus
  h.frames(3);
  sent.clear();
  if (text_of(held(guide_ids::MAINLINE_ACTION)) == "赶工") press(guide_ids::MAINLINE_ACTION, "赶工");
  EXPECT_THAT(h.texts_outside_screen(), IsEmpty());
  h.screenshot("village_build_guide_wall_ready");
  rush_and_accept("wall");
  EXPECT_TRUE(quest_done("build_first_wall"));
  EXPECT_THAT(refused, IsEmpty());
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

TEST(VillageBuildScreenRules, TheGuidesNextPressFollowsTheObjectivesBuilding) {
  const Value methods = Value::array(
      {Value{{"id", "normal"}, {"days_required", 1}}, Value{{"id", "rush"}, {"days_required", 0}}});
  const Value upgrade{{"command", {{"type", "manor.upgrade"}}}, {"state", "available"}};
  const Value short_wood =
      Value::array({Value{{"label", "木材"}, {"need", "5"}, {"stock", "1"}, {"enough", false}}});
  auto view = [&](const char* objective, const char* shown, const Value& workbench) {
    return Value{
        {"mainline_building", objective}, {"selected_building", {{"id", shown}}}, {"workbench", workbench}};
  };
  const struct {
    const char* name;
    Value view;
    const char* method;
    Value step;
  } rows[] = {
      {"no objective here", view("", "house", {{"methods", methods}}), "normal",
       Value{{"kind", "none"}, {"id", ""}}},
      {"another building shown", view("wall", "house", {{"methods", methods}}), "normal",
       Value{{"kind", "hotspot"}, {"id", "wall"}}},
      {"the quicker method first", view("wall", "wall", {{"methods", methods}, {"primary_action", upgrade}}),
       "normal", Value{{"kind", "method"}, {"id", "rush"}}},
      {"then the start", view("wall", "wall", {{"methods", methods}, {"primary_action", upgrade}}), "rush",
       Value{{"kind", "primary"}, {"id", ""}}},
      {"a short material before the method",
       view("wall", "wall", {{"methods", methods}, {"costs", short_wood}, {"primary_action", upgrade}}),
       "normal", Value{{"kind", "primary"}, {"id", ""}}},
      {"the work not yet done",
       view("wall", "wall",
            {{"construction_status", {{"is_constructing", true}}},
             {"primary_action", {{"command", {{"type", "manor.complete_upgrade"}}}, {"state", "locked"}}}}),
       "normal", Value{{"kind", "none"}, {"id", ""}}},
      {"the work done is accepted",
       view(
           "wall", "wall",
           {{"construction_status", {{"is_constructing", true}}},
            {"primary_action", {{"command", {{"type", "manor.complete_upgrade"}}}, {"state", "available"}}}}),
       "normal", Value{{"kind", "primary"}, {"id", ""}}},
      {"at its top level", view("wall", "wall", {{"primary_action", {{"id", "max_wall"}}}}), "normal",
       Value{{"kind", "none"}, {"id", ""}}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(VillageBuildScreen::guide_step(row.view, row.method), row.step) << row.name;
}

// The page on each phone, laid out at the phone's own size, with the building the map centres on: every
// band within the screen, the info panel within the map, each name on the map whole in its frame and
// never half under the panel, and the material popup within the screen's sides.
struct PhoneCase {
  const char* name;
  gfx::Size2i size;
  const char* building;
};

class VillageBuildPhonesTest : public test::GameScreenFixture,
                               public ::testing::WithParamInterface<PhoneCase> {
 protected:
  VillageBuildPhonesTest() : GameScreenFixture(Value::object(), GetParam().size) {}
  void TearDown() override {
    if (screen != nullptr) h.viewport().remove_child(screen);
  }
  gfx::Rect2 rect_of(const char* name) const {
    const auto* c = dynamic_cast<const gfx::Control*>(screen->find_child(name, true));
    EXPECT_NE(c, nullptr) << name;
    return c != nullptr ? c->global_rect() : gfx::Rect2{};
  }
  VillageBuildScreen* screen = nullptr;
};

// Every node below `top` whose name begins with `prefix`.
std::vector<const gfx::Control*> named(const tv::Node* top, const std::string& prefix) {
  std::vector<const gfx::Control*> out;
  std::vector<const tv::Node*> todo{top};
  while (!todo.empty()) {
    const tv::Node* n = todo.back();
    todo.pop_back();
    if (const auto* c = dynamic_cast<const gfx::Control*>(n); c != nullptr && n->name().rfind(prefix, 0) == 0)
      out.push_back(c);
    for (const tv::Node* child : n->get_children()) todo.push_back(child);
  }
  return out;
}

bool within(const gfx::Rect2& inner, const gfx::Rect2& outer) {
  return inner.pos.x >= outer.pos.x - 0.5f && inner.pos.y >= outer.pos.y - 0.5f &&
         inner.end().x <= outer.end().x + 0.5f && inner.end().y <= outer.end().y + 0.5f;
}

TEST_P(VillageBuildPhonesTest, EveryPartOfThePageAndEveryNameOnTheMapReadsWhole) {
  screen = GameScreenFixture::open<VillageBuildScreen>(Value{{"focus_id", GetParam().building}});
  h.frames(4);
  const gfx::Rect2 phone{{0, 0}, {float(GetParam().size.w), float(GetParam().size.h)}};
  for (const char* band : {"HeaderBand", "ResourceBand", "ObjectiveBand", "CategoryTabsMargin",
                           "VillageBuildMapCard", "Workbench", "PrimaryBuildButton", "DetailButton"})
    EXPECT_TRUE(within(rect_of(band), phone)) << band << " runs past the screen";

  const gfx::Rect2 frame = screen->map_card()->map_frame()->global_rect();
  const gfx::Rect2 info = rect_of("SelectedBuildingInfo");
  EXPECT_TRUE(within(info, frame)) << "the info panel is cut by the map's frame";
  const auto* name = dynamic_cast<const gfx::Label*>(screen->find_child("InfoName", true));
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->text().empty());
  EXPECT_TRUE(within(name->global_rect(), info) && name->size().x >= name->get_combined_minimum_size().x)
      << "the panel's building name " << name->text() << " is cut";

  int in_sight = 0;
  for (const gfx::Control* spot : named(screen->map_card()->map_frame(), "BuildNode_")) {
    if (!spot->is_visible_in_tree()) continue;
    const auto* plate = dynamic_cast<const gfx::Control*>(spot->find_child("Plate", false));
    ASSERT_NE(plate, nullptr) << spot->name();
    const gfx::Rect2 r = plate->global_rect();
    const gfx::Rect2 seen = r.intersection(frame);
    if (seen.size.x <= 0 || seen.size.y <= 0) continue;
    ++in_sight;
    EXPECT_TRUE(within(r, frame)) << spot->name() << "'s name is cut by the map's frame";
    const gfx::Rect2 under = r.intersection(info);
    EXPECT_TRUE(under.size.x <= 0 || under.size.y <= 0 || within(r, info))
        << spot->name() << "'s name is half under the info panel";
  }
  EXPECT_GE(in_sight, 2) << "the map shows almost nothing";

  // A material's popup (as the panel's first cost row asks for it) keeps its card, its close button
  // and every way to the material on screen.
  const Value& costs = screen->view_data()["workbench"]["costs"];
  ASSERT_FALSE(costs.empty());
  Value cost = costs[0];
  // A shop's long title beside its button, as the general store names its goods.
  cost["sources"].push_back(Value{{"source_id", "store_firewood"},
                                  {"title", "杂货铺 · 柴草木料 · 捆"},
                                  {"description", "12文 · 当前可执行"},
                                  {"yield_text", "1份"},
                                  {"route", "general_store"},
                                  {"navigable", true}});
  screen->map_card()->material_guidance_requested.emit(cost);
  h.frames(6);
  ConstructionMaterialPopup* popup = screen->material_popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(within(popup->card()->global_rect(), phone)) << "the material popup runs past the screen";
  for (const gfx::Control* b : named(popup, "SourceButton"))
    EXPECT_TRUE(within(b->global_rect(), popup->card()->global_rect()))
        << "a source's button leaves the card";
}

INSTANTIATE_TEST_SUITE_P(Phones, VillageBuildPhonesTest,
                         ::testing::Values(PhoneCase{"portrait_house", ScreenHarness::PORTRAIT, "house"},
                                           PhoneCase{"portrait_wall", ScreenHarness::PORTRAIT, "wall"},
                                           PhoneCase{"long_house", ScreenHarness::PHONE_LONG, "house"},
                                           PhoneCase{"small_house", ScreenHarness::PHONE_SMALL, "house"},
                                           PhoneCase{"small_wall", ScreenHarness::PHONE_SMALL, "wall"},
                                           PhoneCase{"small_well", ScreenHarness::PHONE_SMALL, "well"}),
                         [](const auto& info) { return std::string(info.param.name); });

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
