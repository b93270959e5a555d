// The world hub on the real router and a real game: what each kind of action
// opens, the back key's order, the route state it reports, the rest's running
// mark on every way out, and a household event settled from the hub in month
// mode.

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/SceneTree.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/ScrollContainer.h"
#include "services/session/GameSession.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/NarrowPhoneApp.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/screens/quest/QuestJournalScreen.h"
#include "ui/screens/world_hub/HubResultPopup.h"
#include "ui/screens/world_hub/WorldHubScreen.h"
#include "ui/sweep/SweepChecks.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

class WorldHubScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    RouteScreens::register_all();
    h.install_services();
    h.tree().root()->add_child(std::make_unique<GameSession>());
    router = h.mount(std::make_unique<AppRouter>());
    h.frames(2);
    router->navigate_to("world_hub", Value{{"layer", "home"}});
    h.frames(3);
    ASSERT_NE(screen(), nullptr);
  }
  WorldHubScreen* screen() const { return dynamic_cast<WorldHubScreen*>(router->current_screen()); }
  GameDataCenter* game() const { return router->game_data_center(); }
  bool sees(const std::string& text) const { return h.find_text(text, true) != nullptr; }
  /// Reads the waking story, so that the first day's actions open.
  void read_waking_story() {
    game()->dispatch(Value{{"type", "mainline.consume_story"}});
    screen()->setup(Value::object());
    h.frames(2);
  }
  void back_until_home() {
    for (int i = 0; i < 6 && screen()->handle_system_back(); ++i) h.frames(3);
    h.frames(3);
  }

  ScreenHarness h;
  AppRouter* router = nullptr;
};

TEST_F(WorldHubScreenTest, EachKindOfActionOpensItsPopupOrRouteOrSendsItsCommand) {
  read_waking_story();
  struct Row {
    const char* name;
    Value action;
    const char* seen;  // a text the player then sees, or ""
    bool result_shown;
  };
  const Row rows[] = {
      {"family", {{"id", "family"}}, "阿祖（你）", false},
      {"labour from the strip", {{"id", "labor"}, {"focus_id", "river_water"}}, "今日劳作账", false},
      {"labour as the crisis card's modal",
       {{"id", "open_local_gathering"}, {"execute_mode", "modal"}},
       "今日劳作账",
       false},
      {"rest", {{"id", "rest"}}, "再想想", false},
      {"village management", {{"id", "population_labor"}}, "人口与劳力", false},
      {"a bare id is a survival action", {{"id", "inspect"}}, "", true},
      {"navigate without a route sends its command",
       {{"id", "x"},
        {"execute_mode", "navigate"},
        {"command", {{"type", "survival.execute_action"}, {"action_id", "beg_water"}}}},
       "",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t logged = get_array(game()->state(), "action_log").size();
    screen()->execute_action(row.action);
    h.frames(3);
    if (*row.seen != '\0') {
      EXPECT_TRUE(sees(row.seen)) << row.seen;
    }
    EXPECT_EQ(screen()->result_popup()->is_shown(), row.result_shown);
    if (!row.result_shown) {
      EXPECT_TRUE(screen()->modal_open());
      EXPECT_THAT(h.visible_texts(), Not(Contains("翻开主线")));  // the underlay hides under a popup
      EXPECT_EQ(get_array(game()->state(), "action_log").size(), logged);
    }
    back_until_home();
    EXPECT_FALSE(screen()->modal_open());
    EXPECT_EQ(screen()->current_layer(), "home");
  }
}

TEST_F(WorldHubScreenTest, TheBackKeyClosesTheResultThenThePopupThenLeavesTheLayer) {
  read_waking_story();
  screen()->execute_action(Value{{"id", "labor"}});
  h.frames(2);
  screen()->execute_action(Value{{"id", "inspect"}});  // refused behind the open ledger: one result over it
  h.frames(2);
  ASSERT_TRUE(screen()->result_popup()->is_shown());
  EXPECT_TRUE(screen()->handle_system_back());
  h.frames(3);
  EXPECT_FALSE(screen()->result_popup()->is_shown());
  EXPECT_TRUE(screen()->modal_open());
  EXPECT_TRUE(screen()->handle_system_back());
  h.frames(3);
  EXPECT_FALSE(screen()->modal_open());
  EXPECT_TRUE(sees("翻开主线") || sees("今日劳作"));
  screen()->request_layer("manor");
  h.advance(1.0);
  ASSERT_EQ(screen()->current_layer(), "manor");
  EXPECT_TRUE(screen()->handle_system_back());
  h.advance(1.0);
  EXPECT_EQ(screen()->current_layer(), "home");
  EXPECT_FALSE(screen()->handle_system_back());
}

// The manor layer holds the way to the village overview page, which the route's name alone folds back.
TEST_F(WorldHubScreenTest, TheManorLayerLeadsToTheVillageOverview) {
  screen()->request_layer("manor");
  h.advance(1.0);
  ASSERT_EQ(screen()->current_layer(), "manor");
  EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
  h.screenshot("world_hub_manor_village_entry");
  ASSERT_TRUE(h.tap_text("村庄总览"));
  h.advance(1.0);
  EXPECT_EQ(router->current_screen_name(), "village_overview");
  EXPECT_TRUE(sees("劳力与分配") || sees("村庄人口"));
}

TEST_F(WorldHubScreenTest, RouteParamsAreNormalisedAndTheRouteStateReportsThem) {
  screen()->setup(
      Value{{"layer", "village"}, {"operator_id", "GU_QINGYI"}, {"home_space", "outer"}, {"focus_id", "x"}});
  h.frames(2);
  EXPECT_EQ(
      screen()->get_route_state_params(),
      (Value{{"layer", "home"}, {"home_space", "outer"}, {"focus_id", "x"}, {"operator_id", "shen_ling"}}));
  router->navigate_to("world_hub", Value{{"layer", "world"}, {"operator_id", "gu_qingyi"}});
  h.advance(1.0);
  EXPECT_EQ(screen()->current_layer(), "world");
  EXPECT_EQ(screen()->operator_id(), "gu_qingyi");
  // The world layer's hotspots are its markers: the riverbed opens the map.
  EXPECT_FALSE(h.find_text("世界") == nullptr);
}

// The journal as the router builds it, keeping what each set-up was given.
struct ParamsSeenJournal : QuestJournalScreen {
  void setup(const Value& params) override {
    seen.push_back(params);
    QuestJournalScreen::setup(params);
  }
  static inline std::vector<Value> seen;
};

// The world layer's 荒野探索 sign opens the journal with the wilderness hunt as its focus.
TEST_F(WorldHubScreenTest, TheWildernessSignOpensTheJournalOnTheHunt) {
  struct JournalStandIn {
    JournalStandIn() {
      gfx::LayoutRegistry::shared().add(QuestJournalScreen::LAYOUT_PATH,
                                        [] { return std::make_unique<ParamsSeenJournal>(); });
      ParamsSeenJournal::seen.clear();
    }
    ~JournalStandIn() {
      gfx::LayoutRegistry::shared().remove(QuestJournalScreen::LAYOUT_PATH);
      RouteScreens::register_all();
    }
  } journal_kept;
  router->navigate_to("world_hub", Value{{"layer", "world"}});
  h.advance(1.0);
  ASSERT_EQ(screen()->current_layer(), "world");
  auto* sign = dynamic_cast<gfx::Control*>(screen()->find_child("Hotspot_wilderness", true));
  ASSERT_NE(sign, nullptr);
  h.tap(sign);
  h.advance(1.0);
  EXPECT_EQ(router->current_screen_name(), "quest_journal");
  EXPECT_NE(dynamic_cast<ParamsSeenJournal*>(router->current_screen()), nullptr);
  EXPECT_THAT(h.visible_texts(), Contains("烬原纪事"));
  const bool focused =
      std::any_of(ParamsSeenJournal::seen.begin(), ParamsSeenJournal::seen.end(),
                  [](const Value& p) { return get_string(p, "focus_id") == "wilderness_hunt"; });
  EXPECT_TRUE(focused);
}

TEST_F(WorldHubScreenTest, ARefusedRestAndARestCutShortByLeavingBothLeaveTheNextRestFree) {
  // Before the waking story the bar locks the rest: its reason shows, the
  // confirm takes no tap, nothing is sent.
  const int64_t day = get_int(game()->state(), "day");
  const size_t logged = get_array(game()->state(), "action_log").size();
  screen()->execute_action(Value{{"id", "rest"}});
  h.frames(2);
  ASSERT_TRUE(h.tap_text("确认歇息") || h.tap_text("仍要歇息"));
  h.frames(3);
  EXPECT_TRUE(screen()->modal_open());
  EXPECT_FALSE(screen()->result_popup()->is_shown());
  EXPECT_TRUE(sees("此刻还歇不下"));
  EXPECT_EQ(get_array(game()->state(), "action_log").size(), logged);
  EXPECT_FALSE(screen()->rest_running());
  EXPECT_EQ(get_int(game()->state(), "day"), day);
  back_until_home();

  // Now a real rest, and the hub leaves the screen while the seal plays.
  read_waking_story();
  screen()->execute_action(Value{{"id", "rest"}});
  h.frames(2);
  ASSERT_TRUE(h.tap_text("确认歇息") || h.tap_text("仍要歇息"));
  h.frames(2);
  ASSERT_TRUE(screen()->rest_running());
  EXPECT_EQ(get_int(game()->state(), "day"), day + 1);
  // The night's seal lies over the scene: a tap on a marker under it does nothing.
  auto* door = dynamic_cast<gfx::Control*>(screen()->find_child("Hotspot_home_door", true));
  ASSERT_NE(door, nullptr);
  h.tap(door);
  h.frames(2);
  EXPECT_EQ(screen()->home_space(), "inner");
  WorldHubScreen* hub = screen();
  Node* parent = hub->get_parent();
  std::unique_ptr<Node> held = parent->remove_child(hub);
  h.advance(3.5);
  parent->add_child_node(std::move(held));
  h.frames(3);
  EXPECT_FALSE(hub->rest_running());
  EXPECT_FALSE(hub->result_popup()->is_shown());  // no settlement for a screen that was gone
  hub->execute_action(Value{{"id", "rest"}});
  h.frames(2);
  EXPECT_TRUE(hub->modal_open());  // a new rest may begin
}

// Asked for the water (the water jar, the card's "先去挑水", a remedy that sends
// the player home with a focus), the labour ledger opens at the water source,
// highlighted, and the guide's pointer is on its button: a tap fills the jar.
TEST_F(WorldHubScreenTest, ACallForWaterOpensTheLabourAtTheWaterAndPointsAtIt) {
  read_waking_story();
  const Value calls[] = {
      Value{{"id", "labor"}, {"focus_id", "river_water"}, {"execute_mode", "modal"}},
      Value{{"id", "go_gather_water"},
            {"execute_mode", "navigate"},
            {"target_route", "village_home"},
            {"focus_id", "river_water"}},
  };
  for (const Value& call : calls) {
    SCOPED_TRACE(call.dump());
    screen()->execute_action(call);
    h.frames(3);
    ASSERT_TRUE(sees("今日劳作账"));
    auto* pointed =
        dynamic_cast<gfx::Control*>(GuideTargetRegistry::widgets().get_target(guide_ids::MAINLINE_ACTION));
    ASSERT_NE(pointed, nullptr);
    const Node* card = pointed->get_parent() != nullptr ? pointed->get_parent()->get_parent() : nullptr;
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->name(), "LaborCard_muddy_hollow_water");
    const int64_t water = get_int(*game()->snapshot_home(), "water");
    if (auto* scroll = dynamic_cast<gfx::ScrollContainer*>(h.tree().root()->find_child("ScrollArea", true)))
      scroll->ensure_control_visible(pointed);
    h.frames(2);
    ASSERT_TRUE(h.tap(pointed));
    h.frames(3);
    EXPECT_GT(get_int(*game()->snapshot_home(), "water"), water);
    back_until_home();
  }
}

TEST_F(WorldHubScreenTest, AHouseholdEventInMonthModeIsSettledFromTheHub) {
  // A player past the first hour, resting into the refugees at the gate.
  game()->dispatch(Value{{"type", "mainline.consume_story"}});
  Value save = game()->to_save();
  save["state"]["story_flags"]["chapter1_first_hour_complete"] = true;
  save["state"]["inventory"]["sweet_potato"] = 80;
  save["state"]["inventory"]["clean_water"] = 80;
  game()->load_save(save);
  game()->dispatch(Value{{"type", "survival.execute_action"},
                         {"action_id", "rest_conserve"},
                         {"feedback_mode", "silent"},
                         {"suppress_day_transition", true}});
  const Value& event = get_dict(get_dict(*game()->snapshot_home(), "chapter1_phase"), "pending_event");
  ASSERT_FALSE(event.empty());
  screen()->setup(Value::object());
  h.frames(3);
  // The crisis card leads home (the council does not sit yet): the hub shows the event.
  const Value crisis_action = get_dict(get_dict(screen()->hub_view(), "crisis"), "action");
  screen()->execute_action(crisis_action);
  h.frames(3);
  ASSERT_TRUE(sees(get_string(event, "title")));
  EXPECT_EQ(router->current_screen_name(), "world_hub");
  // Relief needs grain the household lacks: shown closed with the game's reason, and a tap on it
  // sends nothing.
  EXPECT_TRUE(h.find_text("锅里连自家明日的口粮都凑不齐", true) != nullptr);
  CommandRecorder recorder;
  recorder.listen(*game());
  h.tap_text("开锅赈济", true);
  h.frames(3);
  EXPECT_TRUE(recorder.sent.empty());
  ASSERT_TRUE(h.tap_text("闭门拒绝", true));
  h.frames(3);
  EXPECT_TRUE(screen()->result_popup()->is_shown());
  EXPECT_TRUE(get_dict(get_dict(*game()->snapshot_home(), "chapter1_phase"), "pending_event").empty());
  ASSERT_TRUE(screen()->handle_system_back());
  h.frames(3);
  EXPECT_FALSE(screen()->modal_open());
}

// The home's hotspots are the things they are and the household are their busts: no place is a character
// on a disc, the purse shows the silver the household holds, and the family popup shows three people who
// do not look alike.
TEST_F(WorldHubScreenTest, TheHomesThingsAndPeopleAreDrawnAsThemselves) {
  const auto texts = h.visible_texts();
  for (const char* initial : {"门", "米", "灶", "薪", "青", "阿", "纪"})
    EXPECT_THAT(texts, Not(Contains(initial))) << initial << " stands alone on a disc";
  const std::string shot = h.screenshot("hub_home_things");
  std::vector<test::IconPlace> things;
  for (const char* id : {"home_door", "rice_jar", "stove", "gu_qingyi"}) {
    auto* marker = dynamic_cast<gfx::Control*>(screen()->find_child(std::string("Hotspot_") + id, true));
    ASSERT_NE(marker, nullptr) << id;
    EXPECT_TRUE(test::picture_drawn_at(shot, marker->global_rect())) << id;
    things.push_back({id, marker->global_rect()});
  }
  EXPECT_TRUE(test::all_differ(shot, things));
  // The purse: 4500 wen is silver, drawn as the silver ingot (pale grey), not the copper cash.
  auto* purse = dynamic_cast<gfx::Control*>(screen()->find_child("SilverIcon", true));
  ASSERT_NE(purse, nullptr);
  const gfx::Image coin = test::cut(shot, purse->global_rect());
  EXPECT_TRUE(test::holds(coin, {"silver", 0, 0, 1, 1, gfx::Color::hex(0xC8CCD0), 0.12f}));

  screen()->execute_action(Value{{"id", "family"}});
  h.frames(3);
  const std::string popup = h.screenshot("hub_family_busts");
  std::vector<test::IconPlace> people;
  for (gfx::Control* avatar : test::controls_named(h.tree().root(), "Avatar"))
    if (h.is_seen(avatar)) people.push_back({"avatar", avatar->global_rect()});
  ASSERT_EQ(people.size(), 3u);
  for (const test::IconPlace& p : people) EXPECT_TRUE(test::picture_drawn_at(popup, p.where));
  EXPECT_TRUE(test::all_differ(popup, people)) << "the master, the little sister and the wife apart";
}

TEST_F(WorldHubScreenTest, ATapOnTheXinhuoPointsOpensTheLibraryLikeATapOnItsPicture) {
  for (const char* part : {"MarkerLabel", "Ring"}) {
    SCOPED_TRACE(part);
    auto* shortcut = dynamic_cast<gfx::Control*>(screen()->find_child("Hotspot_xinhuo", true));
    ASSERT_NE(shortcut, nullptr);
    auto* seen = dynamic_cast<gfx::Control*>(shortcut->find_child(part, false));
    ASSERT_NE(seen, nullptr);
    ASSERT_TRUE(h.is_seen(seen));
    ASSERT_TRUE(h.tap(seen));
    h.frames(3);
    EXPECT_EQ(router->current_screen_name(), "inventory");
    router->navigate_to("world_hub", Value{{"layer", "home"}});
    h.frames(3);
  }
}

bool encloses(const gfx::Rect2& outer, const gfx::Rect2& inner) {
  return inner.pos.x >= outer.pos.x - 0.5f && inner.pos.y >= outer.pos.y - 0.5f &&
         inner.end().x <= outer.end().x + 0.5f && inner.end().y <= outer.end().y + 0.5f;
}

struct Phone {
  const char* name;
  gfx::Size2i size;
};
constexpr Phone EVERY_PHONE[] = {{"1080x1920", ScreenHarness::PORTRAIT},
                                 {"720x1280", ScreenHarness::PHONE_SMALL},
                                 {"1080x2400", ScreenHarness::PHONE_LONG}};

// The whole app with its services on the harness's phone, at the hub's home.
WorldHubScreen* open_home_hub(ScreenHarness& h) {
  RouteScreens::register_all();
  h.install_services();
  h.tree().root()->add_child(std::make_unique<GameSession>());
  auto* router = h.mount(std::make_unique<AppRouter>());
  h.frames(2);
  router->navigate_to("world_hub", Value{{"layer", "home"}});
  h.frames(12);
  return dynamic_cast<WorldHubScreen*>(router->current_screen());
}

// On each phone the status panel holds every word it shows, and the room's
// things, their names and the fire seed's points lie between the panel and the
// card at the page's foot, none over another.
TEST(WorldHubPhoneTest, ThePanelAndTheRoomFitEveryPhone) {
  for (const Phone& phone : EVERY_PHONE) {
    SCOPED_TRACE(phone.name);
    ScreenHarness h(phone.size);
    TV_REQUIRE_SCREEN(h);
    auto* hub = open_home_hub(h);
    ASSERT_NE(hub, nullptr);
    auto named = [&](const std::string& name) {
      return dynamic_cast<gfx::Control*>(hub->find_child(name, true));
    };
    gfx::Control* panel = named("PersistentWorldHUD");
    gfx::Control* card = named("PrimaryCrisisPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(card, nullptr);
    const gfx::Rect2 hud = panel->global_rect();
    EXPECT_TRUE(encloses({0, 0, float(phone.size.w), float(phone.size.h)}, hud))
        << "the panel runs off the screen";
    for (const char* label : {"OperatorNameLabel", "DateLabel", "RemainingLabel", "WeatherLabel", "FoodLabel",
                              "WaterLabel", "HealthLabel", "EnergyLabel", "SilverLabel"}) {
      gfx::Control* text = named(label);
      ASSERT_NE(text, nullptr) << label;
      if (!h.is_seen(text)) continue;
      EXPECT_TRUE(encloses(hud, text->global_rect())) << label << " runs out of the status panel";
    }
    std::vector<std::pair<std::string, gfx::Rect2>> things;
    for (const char* id : {"home_door", "rice_jar", "stove", "gu_qingyi", "xinhuo"}) {
      gfx::Control* marker = named(std::string("Hotspot_") + id);
      ASSERT_NE(marker, nullptr) << id;
      const gfx::Rect2 box = marker->global_rect();
      float foot = box.end().y;
      if (auto* name = dynamic_cast<gfx::Control*>(marker->find_child("MarkerLabel", false)))
        foot = std::max(foot, name->global_rect().end().y);
      // The fire seed's shortcut may sit in the panel's own corner.
      if (std::string(id) != "xinhuo") {
        EXPECT_GE(box.pos.y, hud.end().y - 0.5f) << id << " lies under the panel";
      }
      EXPECT_LE(foot, card->global_rect().pos.y + 0.5f) << id << " or its name lies over the card";
      things.emplace_back(id, marker->global_rect());
    }
    for (size_t i = 0; i < things.size(); ++i)
      for (size_t j = i + 1; j < things.size(); ++j)
        EXPECT_TRUE(things[i].second.intersection(things[j].second).empty())
            << things[i].first << " lies on " << things[j].first;
  }
}

// On each phone the home popups stand whole over the hub, whose panels hide
// under them: the rest dialog's buttons on screen below its cards (which
// scroll where the phone is short), its warning scrolled into view, and on a
// long phone the ground under the room, which the hidden dock leaves bare, is
// painted ground, not a flat void.
TEST(WorldHubPhoneTest, TheHomePopupsStandWholeOnEveryPhone) {
  for (const Phone& phone : EVERY_PHONE) {
    SCOPED_TRACE(phone.name);
    ScreenHarness h(phone.size);
    TV_REQUIRE_SCREEN(h);
    auto* hub = open_home_hub(h);
    ASSERT_NE(hub, nullptr);
    const gfx::Rect2 screen{0, 0, float(phone.size.w), float(phone.size.h)};
    for (const bool rest : {true, false}) {
      const char* opener = rest ? "歇息一下" : "家人近况";
      SCOPED_TRACE(std::string(phone.name) + " " + opener);
      ASSERT_TRUE(h.tap_text(opener));
      h.frames(8);
      if (rest) {
        // A new household's first rest is shut and short of water: its longest dialog.
        ASSERT_NE(h.find_text("此刻还歇不下"), nullptr);
        for (const char* button : {"CancelButton", "ConfirmButton"}) {
          auto* b = dynamic_cast<gfx::Control*>(hub->find_child(button, true));
          ASSERT_NE(b, nullptr) << button;
          EXPECT_TRUE(encloses(screen, b->global_rect())) << button << " is off the screen";
        }
        auto* area = dynamic_cast<gfx::Control*>(hub->find_child("ScrollArea", true));
        auto* warning = dynamic_cast<gfx::Control*>(hub->find_child("WarnBody", true));
        ASSERT_NE(area, nullptr);
        ASSERT_NE(warning, nullptr);
        EXPECT_TRUE(encloses(area->global_rect(), warning->global_rect())) << "the warning is scrolled away";
      }
      const auto picture =
          gfx::Image::load(h.screenshot(std::string("hub_") + (rest ? "rest_" : "family_") + phone.name));
      ASSERT_TRUE(picture.has_value());
      EXPECT_EQ(sweep::empty_page_faults(h.viewport(), *picture), std::vector<std::string>{});
      ASSERT_TRUE(hub->handle_system_back());
      h.frames(4);
    }
  }
}

// On a 720 phone in a played game the card at the page's foot reads whole: its
// title and the matter's words wrap, none cut short, and the room's things and
// their names, drawn smaller for the taller card, stay above it.
TEST(WorldHubNarrowTest, TheMainlineCardReadsWholeOnANarrowPhone) {
  NarrowPhoneApp phone("day10", 10);
  ScreenHarness& h = phone.h;
  TV_REQUIRE_SCREEN(h);
  gfx::Control* page = phone.open("world_hub");
  ASSERT_NE(page, nullptr);
  auto* card = dynamic_cast<gfx::Control*>(page->find_child("PrimaryCrisisPanel", true));
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(h.is_seen(card));
  EXPECT_EQ(phone.cut_faults(), std::vector<std::string>{});
  for (const char* label : {"TitleLabel", "BodyLabel"}) {
    auto* text = dynamic_cast<gfx::Control*>(card->find_child(label, true));
    ASSERT_NE(text, nullptr) << label;
    EXPECT_TRUE(encloses(card->global_rect(), text->global_rect())) << label << " runs out of the card";
  }
  for (const char* id : {"home_door", "rice_jar", "stove", "gu_qingyi"}) {
    auto* marker = dynamic_cast<gfx::Control*>(page->find_child(std::string("Hotspot_") + id, true));
    ASSERT_NE(marker, nullptr) << id;
    float foot = marker->global_rect().end().y;
    if (auto* name = dynamic_cast<gfx::Control*>(marker->find_child("MarkerLabel", false)))
      foot = std::max(foot, name->global_rect().end().y);
    EXPECT_LE(foot, card->global_rect().pos.y + 0.5f) << id << " or its name lies over the card";
  }
}

}  // namespace
}  // namespace tv::ui::test
