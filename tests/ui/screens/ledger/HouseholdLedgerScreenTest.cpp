// The household ledger as a player meets it in a real game: its three tabs,
// a field bought (and refused while money is short), a manager chosen in the
// popup, an unlocked venture opened, the modal form asking its host, and the
// route reached from the hub and left again.

#include "ui/screens/ledger/HouseholdLedgerScreen.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/RouterFixture.h"
#include "ui/screens/world_hub/WorldHubScreen.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using test::ScreenHarness;
using ::testing::Contains;
using ::testing::Not;

// A found label becomes a yes or no, and the second argument lets a fragment match, so "+6" is
// enough to find a longer line. Checks that a text is gone call find_text without it and expect
// nullptr.
bool sees(const ScreenHarness& h, const std::string& text) { return h.find_text(text, true) != nullptr; }

// Walks the tree depth first, each parent before its children. A hidden label is left out, but the
// walk still goes down into its children. The node must not be null, since its children are read
// without a check.
std::vector<const gfx::Label*> labels_under(const Node* node) {
  std::vector<const gfx::Label*> out;
  if (const auto* l = dynamic_cast<const gfx::Label*>(node); l != nullptr && l->is_visible_in_tree())
    out.push_back(l);
  for (const Node* child : node->get_children()) {
    const std::vector<const gfx::Label*> more = labels_under(child);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

// Every test drives a real page over the hub's state and reads the results from three places: the
// commands in sent, the page's signals gathered by open(), and the state itself.
class HouseholdLedgerScreenTest : public test::GameScreenFixture {
 protected:
  void SetUp() override {
    GameScreenFixture::SetUp();
    // A skip raised in the base SetUp only returns from that function, so it has to be asked about
    // here. Without this line the toast layer would be mounted for a test that is not going to
    // run.
    if (IsSkipped()) return;
    toasts = h.mount(std::make_unique<GlobalToastLayer>());
  }
  void TearDown() override {
    // The pointer is null after a skipped setup, or when a test has already taken its page down.
    // Both cases leave nothing to remove.
    if (screen != nullptr) h.viewport().remove_child(screen);
    if (toasts != nullptr) h.viewport().remove_child(toasts);
  }
  // Modal presentation is set in the callback handed to the fixture's open, not on the finished
  // page. The signals are connected after that call returns, so only what the page emits from then
  // on is recorded. requests and closes are not reset here, so they add up over several opens
  // within one test.
  void open(const Value& params = Value::object(), bool modal = false) {
    screen = GameScreenFixture::open<HouseholdLedgerScreen>(params, [&](HouseholdLedgerScreen& s) {
      if (modal) s.configure_modal();
    });
    screen->closed.connect([this] { ++closes; });
    screen->route_requested.connect([this](const std::string& r, const Value& p2) {
      requests.push_back(Value{{"route", r}, {"params", p2}});
    });
    h.frames(3);
  }
  size_t holdings() const { return get_array(hub->state()["farm"], "holdings").size(); }
  // The state is edited as a copy and takes effect only through replace_state. The setup with
  // empty parameters then makes the page take up the new figures while staying on its present tab.
  // A page must already be open, because screen is used unchecked.
  void give_money_and_grain(int64_t wen, double grain) {
    Value state = hub->state();
    state["market"]["silver_wen"] = wen;
    state["grain_sheng"] = grain;
    hub->replace_state(state);
    screen->setup(Value::object());
    h.frames(2);
  }

  // A test that removes the page itself must set this back to null, or TearDown would remove the
  // same child a second time.
  HouseholdLedgerScreen* screen = nullptr;
  GlobalToastLayer* toasts = nullptr;
  // One entry per route_requested signal, in order of arrival, so a test can index them: the first
  // request is requests[0], the next requests[1].
  std::vector<Value> requests;
  int closes = 0;
};

TEST_F(HouseholdLedgerScreenTest, TheTabsShowTheirBooksAndTheRouteStateFollowsThem) {
  struct Row {
    const char* name;
    Value params;
    const char* tab;
    std::vector<const char*> seen;
  };
  // The tab column is what the page must settle on, not what was asked for: the second row asks
  // for "ledger", which is no tab, and expects "land".
  const Row rows[] = {
      {"land by default", Value::object(), "land", {"⌁  田产总览  ⌁", "荒地", "后山一号田", "开垦新田"}},
      {"an unknown tab is land", Value{{"active_tab", "ledger"}}, "land", {"田产清单"}},
      {"rights, nothing held",
       Value{{"active_tab", "rights"}},
       "rights",
       {"实际取得后才会登记，当前不可购买。", "当前权益回流", "饮水 +0", "现银 +0文", "0项"}},
      {"industry", Value{{"active_tab", "industry"}}, "industry", {"产业清单", "点击已解锁产业查看详情"}},
  };
  // Each row gets a page of its own, removed at the end of the pass, so a tab chosen by one row
  // cannot carry over into the next.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    open(row.params);
    EXPECT_EQ(screen->active_tab(), row.tab);
    EXPECT_EQ(get_string(*screen->get_route_state_params(), "active_tab"), row.tab);
    for (const char* text : row.seen) EXPECT_TRUE(sees(h, text)) << text;
    EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
    EXPECT_THAT(h.overlapping_texts(), ::testing::IsEmpty());
    h.screenshot(std::string("household_ledger_tab_") + row.tab);
    h.viewport().remove_child(screen);
    screen = nullptr;
    h.frames(1);
  }
  // Deeds held: a row each and their daily returns.
  Value state = hub->state();
  // Two kinds of deed are held, which gives the 2项 looked for below, and their shares add up to 2
  // + 1 = 3, which gives 3份. The notice for an empty book must go once there is a holding.
  state["pawn"]["assets"] = Value{{"well_share", 2}, {"lime_kiln", 1}};
  hub->replace_state(state);
  open(Value{{"active_tab", "rights"}});
  for (const char* text :
       {"持有份额：2份", "已持有", "+6", "饮水 +6", "石灰石 +1", "现银 +18文", "2项", "3份"})
    EXPECT_TRUE(sees(h, text)) << text;
  EXPECT_EQ(h.find_text("实际取得后才会登记，当前不可购买。"), nullptr);
  h.screenshot("household_ledger_tab_rights_held");
  h.viewport().remove_child(screen);
  screen = nullptr;
  h.frames(1);

  // A setup without a tab keeps the one shown; a press on it does nothing.
  open(Value{{"active_tab", "rights"}});
  screen->setup(Value::object());
  h.frames(2);
  EXPECT_EQ(screen->active_tab(), "rights");
  ASSERT_TRUE(h.tap_text("契产与权益"));
  EXPECT_EQ(screen->active_tab(), "rights");
  ASSERT_TRUE(h.tap_text("田产"));
  h.frames(2);
  EXPECT_EQ(screen->active_tab(), "land");
  EXPECT_TRUE(sees(h, "后山一号田"));
  // Nothing in this whole test, neither opening books nor changing tabs, may send the game a
  // command.
  EXPECT_TRUE(sent.empty());
  h.screenshot("household_ledger_land");
}

// The land book's pictures are drawn things (a lock, a hoe, manure, water, a field), each total its own,
// not the characters of what they mean on discs.
TEST_F(HouseholdLedgerScreenTest, TheLandBooksPicturesAreTheThingsTheyMean) {
  open();
  // Contains compares whole texts, so the tab named 田产 does not count as a lone 田. Only a label
  // holding nothing but the character fails.
  for (const char* initial : {"锁", "垦", "肥", "水", "田"})
    EXPECT_THAT(h.visible_texts(), Not(Contains(initial))) << "a disc of " << initial;
  const std::string shot = h.screenshot("ledger_land_pictures");
  std::vector<test::IconPlace> places;
  for (gfx::Control* icon : test::controls_named(screen, "Icon"))
    if (icon->is_visible_in_tree()) places.push_back({icon->get_path(), icon->global_rect()});
  // This must be an assertion that stops the test: the last check takes begin() + 5, which would
  // run past the end of a shorter list. It also relies on the icons coming in page order, the five
  // totals before the field's row.
  ASSERT_GE(places.size(), 6u) << "five totals and the field's row";
  for (const test::IconPlace& p : places) EXPECT_TRUE(test::picture_drawn_at(shot, p.where)) << p.what;
  // The five totals stand for five different things; the field's row is a field again.
  EXPECT_TRUE(test::all_differ(shot, {places.begin(), places.begin() + 5}));
}

// Grain stays at 50 in both halves and only the money changes, 0 and then 5000, so the refusal and
// the purchase differ by that alone.
TEST_F(HouseholdLedgerScreenTest, AFieldIsRefusedWhileMoneyIsShortAndBoughtWithOnePressOnceItIsThere) {
  open();
  give_money_and_grain(0, 50);
  ASSERT_TRUE(h.tap_text("开垦新田"));
  h.frames(2);
  EXPECT_EQ(holdings(), 1u);
  EXPECT_THAT(sent_types(), Not(Contains("farm.purchase_holding")));  // the preview stopped it
  EXPECT_TRUE(sees(h, "钱粮还不够暂时办不成")) << "the blocked feedback names the farm's refusal";

  give_money_and_grain(5000, 50);
  ASSERT_TRUE(
      h.tap_path("HouseholdLedgerScreen/LedgerPanel/Column/ContentScroll/ContentList/UnlockNewHolding/"
                 "PurchaseHoldingButton"));
  h.frames(2);
  EXPECT_EQ(holdings(), 2u);
  // Counted rather than merely looked for, so that a press which sent the purchase twice would
  // fail here.
  const std::vector<std::string> types = sent_types();
  EXPECT_EQ(std::count(types.begin(), types.end(), "farm.purchase_holding"), 1);
  EXPECT_TRUE(sees(h, "后山二号田"));
  h.advance(3.0);  // the refusal's toast before it runs its course
  EXPECT_TRUE(sees(h, "新田入账"));
  ASSERT_NE(toasts, nullptr);
  EXPECT_EQ(toasts->current().body, "新田入账")
      << "the app's toast layer says it, not a label of the page's own";
  h.advance(3.0);
  EXPECT_EQ(h.find_text("新田入账"), nullptr) << "the toast is gone in a moment";

  // Up to the farm's maximum the entry stays; then it goes.
  for (int i = 0; i < 4 && h.find_text("开垦新田") != nullptr; ++i) {
    // Two fields are held on entering the loop, so two presses bring the count to four and the
    // entry disappears, which ends the loop. Its limit of four passes keeps it finite even if the
    // entry never went away.
    ASSERT_TRUE(h.tap_text("开垦新田"));
    h.frames(2);
  }
  EXPECT_EQ(holdings(), 4u);
  EXPECT_EQ(h.find_text("开垦新田"), nullptr);
}

TEST_F(HouseholdLedgerScreenTest, TheManagerPopupAppointsRemovesAndClosesBeforeTheLedger) {
  open(Value::object(), true);
  ASSERT_TRUE(
      h.tap_path("HouseholdLedgerScreen/LedgerPanel/Column/ContentScroll/ContentList/LandRow_holding_1/"
                 "Inner/Line/Side/ManagerButton"));
  h.frames(2);
  ASSERT_NE(screen->manager_popup(), nullptr);
  EXPECT_TRUE(requests.empty()) << "the manager button does not open the field";
  EXPECT_TRUE(sees(h, "部署田产管理员"));
  EXPECT_TRUE(sees(h, "后山一号田：点击角色头像即可把增产本事落到这亩田。"));
  EXPECT_TRUE(sees(h, "撤下管理员"));

  // Removing the manager of a field that has none goes through.
  ASSERT_TRUE(h.tap_text("撤下管理员"));
  h.frames(2);
  EXPECT_EQ(screen->manager_popup(), nullptr);
  EXPECT_TRUE(sees(h, "管理员已撤下"));
  // The command is sent even though the field had no manager, and the page treats the result as a
  // success.
  EXPECT_THAT(sent_types(), Contains("farm.assign_holding_manager"));

  // With the popup open, the first close closes it; the second closes the ledger.
  h.tap_path(
      "HouseholdLedgerScreen/LedgerPanel/Column/ContentScroll/ContentList/LandRow_holding_1/Inner/Line/"
      "Side/ManagerButton");
  h.frames(2);
  // The tap's own result is not looked at, so this is what catches a button that was missed.
  // Without an open popup the cancel below would test something else.
  ASSERT_NE(screen->manager_popup(), nullptr);
  h.viewport().push_input(gfx::InputEvent::action_event(gfx::kActionCancel));
  h.frames(2);
  EXPECT_EQ(screen->manager_popup(), nullptr);
  // The cancel was used up by the popup and never reached the ledger. closes counts the page's
  // closed signal, so it moves to 1 only with the × below.
  EXPECT_EQ(closes, 0);
  ASSERT_TRUE(h.tap_text("×"));
  h.frames(2);
  EXPECT_EQ(closes, 1);
}

TEST_F(HouseholdLedgerScreenTest, APersonChosenInThePopupTakesTheFieldAndShowsOnItsRow) {
  open();
  const std::string row =
      "HouseholdLedgerScreen/LedgerPanel/Column/ContentScroll/ContentList/LandRow_holding_1/";
  ASSERT_TRUE(h.tap_path(row + "Inner/Line/Side/ManagerButton"));
  h.frames(2);
  EXPECT_TRUE(sees(h, "当前：待命"));
  h.screenshot("household_ledger_manager_popup");
  ASSERT_TRUE(h.tap_text("青漪"));
  h.frames(2);
  EXPECT_EQ(screen->manager_popup(), nullptr);
  // The tap goes by the shown name, while the state stores the person's id.
  EXPECT_EQ(get_string(get_array(hub->state()["farm"], "holdings")[0], "manager_id"), "vuz");
  EXPECT_TRUE(sees(h, "管理员已落定"));
  // No portrait is packaged: her drawn bust stands on the button.
  const gfx::Control* face = h.find(row + "Inner/Line/Side/ManagerButton/Icon");
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(h.is_seen(face));
  // Stops the test on any other kind of icon, because the next line dereferences the same cast.
  ASSERT_NE(dynamic_cast<const StandInIcon*>(face), nullptr);
  EXPECT_EQ(dynamic_cast<const StandInIcon*>(face)->key(), "portrait/vuz");
  EXPECT_EQ(h.find_text("青"), nullptr);
  EXPECT_EQ(h.find(row + "Inner/Line/Side/ManagerButton")->tooltip_text(), "已部署：青漪（点击更换）");
}

TEST_F(HouseholdLedgerScreenTest, ALockedVentureDoesNothingAndAnUnlockedOneIsFocusedThenOpened) {
  open(Value{{"active_tab", "industry"}}, true);
  ASSERT_TRUE(sees(h, "未解锁"));
  h.tap_path("HouseholdLedgerScreen/LedgerPanel/Column/ContentScroll/ContentList/IndustryRow_soap/OpenArea");
  h.frames(2);
  // A locked row may neither send a command nor ask for a page, so both lists are checked. They
  // also have to be empty here for the counts of one further down to hold.
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(requests.empty());

  // The soap line's clue, as the game gives it.
  Value state = hub->state();
  state["ventures"]["ventures"]["soap"]["stage"] = "clue";
  state["ventures"]["ventures"]["soap"]["unlocked"] = true;
  state["unlocks"]["venture_soap"] = true;
  hub->replace_state(state);
  screen->setup(Value::object());
  h.frames(2);
  ASSERT_TRUE(sees(h, "当前阶段：线索"));
  ASSERT_TRUE(h.tap_path(
      "HouseholdLedgerScreen/LedgerPanel/Column/ContentScroll/ContentList/IndustryRow_soap/OpenArea"));
  h.frames(2);
  // The size is asserted before the entry is read, so a press that sent nothing fails cleanly
  // instead of indexing an empty list.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(get_string(sent[0], "type"), "venture.focus");
  EXPECT_EQ(get_string(sent[0], "feedback_mode"), "page_custom");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(get_string(requests[0], "route"), "venture_detail");
  EXPECT_EQ(get_string(requests[0]["params"], "venture_id"), "soap");
  h.screenshot("household_ledger_industry");

  // A field row asks for the farm on that holding.
  ASSERT_TRUE(h.tap_text("田产"));
  h.frames(2);
  ASSERT_TRUE(h.tap_path(
      "HouseholdLedgerScreen/LedgerPanel/Column/ContentScroll/ContentList/LandRow_holding_1/OpenArea"));
  h.frames(2);
  // The venture's request is still in the list, so the field's is the second one, at index 1.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(get_string(requests[1], "route"), "farm_field");
  EXPECT_EQ(get_string(requests[1]["params"], "holding_id"), "holding_1");
}

TEST_F(HouseholdLedgerScreenTest, TheScaleFollowsTheViewportAndNeverFallsBelowItsFloor) {
  struct Row {
    gfx::Vec2 viewport;
    float scale;
  };
  // The figures agree with nine tenths of the width over 930, held between 0.52 and 1. For 720
  // that is 648 / 930, about 0.697; for 1080 it is 972 / 930, capped at 1; for 300 it is 270 /
  // 930, about 0.29, raised to 0.52. An empty viewport gives 1, not the floor.
  const Row rows[] = {
      {{1080, 1920}, 1.0f}, {{720, 1280}, 648.f / 930.f}, {{300, 600}, 0.52f}, {{0, 0}, 1.0f}};
  for (const Row& row : rows) EXPECT_NEAR(HouseholdLedgerScreen::scale_for(row.viewport), row.scale, 1e-4f);
}

// A narrow phone: the ledger scales down to its floor and lays itself out
// again, and still every text stays readable, on screen and apart.
TEST_F(HouseholdLedgerScreenTest, ANarrowViewportScalesTheLedgerWithReadableTextsInsideIt) {
  open();
  const gfx::Vec2 full = h.viewport().viewport_size();
  h.viewport().set_viewport_size({560, 1000});
  h.frames(4);
  // 560 × 0.9 = 504, and 504 / 930 is about 0.542. The panel may therefore be 504 wide, with half
  // a unit allowed for rounding.
  EXPECT_NEAR(screen->ui_scale(), 0.542f, 0.001f);
  EXPECT_LE(screen->ledger_panel()->size().x, 504.5f);
  EXPECT_TRUE(sees(h, "后山一号田")) << "the content was built again at the new scale";
  h.tap_path(
      "HouseholdLedgerScreen/LedgerPanel/Column/ContentScroll/ContentList/LandRow_holding_1/Inner/Line/"
      "Side/ManagerButton");
  h.frames(2);
  // The popup has to be up before the labels are gathered, so that the checks below are made with
  // it open.
  ASSERT_NE(screen->manager_popup(), nullptr);
  for (const gfx::Label* l : labels_under(screen))
    EXPECT_GE(l->base_font_size(), UIStyle::FONT_MIN_READABLE) << l->text();
  EXPECT_THAT(h.texts_outside_screen(), ::testing::IsEmpty());
  h.screenshot("household_ledger_narrow");
  h.viewport().set_viewport_size(full);
  h.frames(2);
}

class HouseholdLedgerRouteTest : public test::RouterFixture {};

TEST_F(HouseholdLedgerRouteTest, ReachedByNameKeepsItsTabInHistoryAndClosesBack) {
  // The hub is visited first so that the ledger's close has a page to go back to.
  router->navigate_to("world_hub", Value::object(), false);
  h.frames(3);
  router->navigate_to(HouseholdLedgerScreen::ROUTE, Value{{"active_tab", "rights"}}, true);
  h.frames(4);
  ASSERT_EQ(route(), HouseholdLedgerScreen::ROUTE);
  auto* ledger = dynamic_cast<HouseholdLedgerScreen*>(router->current_screen());
  ASSERT_NE(ledger, nullptr);
  // Reached by its route the ledger is a page of its own, not a modal one, and the same × then has
  // to lead back through the router.
  EXPECT_FALSE(ledger->is_modal_presentation());
  EXPECT_TRUE(sees(h, "当前权益回流"));
  ASSERT_TRUE(h.tap_text("×"));
  h.frames(4);
  EXPECT_EQ(route(), "world_hub");
}

// Builds the session and router itself, because the ledger is opened here by the hub and not by
// the test. The screens are registered and the session is in the tree before the router is asked
// for its first page.
class HouseholdLedgerHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    RouteScreens::register_all();
    h.install_services();
    h.tree().root()->add_child(std::make_unique<GameSession>());
    router = h.mount(std::make_unique<AppRouter>());
    h.frames(2);
    router->navigate_to("world_hub", Value{{"layer", "manor"}});
    h.frames(3);
  }
  // Looked up afresh on each call, and null whenever the router shows some other page.
  WorldHubScreen* hub_screen() const { return dynamic_cast<WorldHubScreen*>(router->current_screen()); }

  ScreenHarness h;
  AppRouter* router = nullptr;
};

TEST_F(HouseholdLedgerHubTest, TheHubOpensTheLedgerAsItsModalPageAndTheCloseTakesItAway) {
  ASSERT_NE(hub_screen(), nullptr);
  hub_screen()->execute_action(Value{{"id", "industry_ledger"}, {"target_route", "household_ledger"}});
  h.frames(3);
  ASSERT_TRUE(hub_screen()->modal_open());
  EXPECT_TRUE(sees(h, "家业账簿"));
  EXPECT_TRUE(sees(h, "后山一号田"));
  EXPECT_EQ(get_string(*hub_screen()->get_route_state_params(), "modal_route"), "household_ledger");
  ASSERT_TRUE(h.tap_text("×"));
  h.frames(3);
  EXPECT_FALSE(hub_screen()->modal_open());
  // The router stood on the hub throughout: the ledger was laid over it, so closing changes the
  // modal state and not the route.
  EXPECT_EQ(router->current_screen_name(), "world_hub");
}

}  // namespace
}  // namespace tv::ui
