// Every reward family through the app as it starts: the services and the
// router of a desktop run (the completing mock video), the real farm, storage
// and tea-house screens, and stand-in pages for the workshop and hunting
// routes. A watched video grants its reward once, is on disk before the
// screen hears of it, and survives the player switching screens meanwhile.

#include "ui/routing/RewardCoordinatorFactories.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/Tween.h"
#include "services/session/GameSession.h"
#include "ui/ads/AdService.h"
#include "ui/ads/adapters/MockAdAdapter.h"
#include "ui/components/ads/AdRewardEntryButton.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/AppServices.h"
#include "ui/routing/RewardedAdWiring.h"
#include "ui/routing/RouteTable.h"
#include "ui/screens/farm/FarmScreen.h"
#include "ui/screens/teahouse/TeaHouseScreen.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// A page of a route whose screen is not built yet, asking for one family.
class StandInRewardScreen final : public gfx::Control, public RoutedScreen {
 public:
  explicit StandInRewardScreen(RewardFamily family) : gfx::Control("StandIn"), family(family) {}
  ~StandInRewardScreen() override { end_lifetime(); }
  Signal<const std::string&>* reward_request_signal(RewardFamily f) override {
    return f == family ? &requested : nullptr;
  }
  void on_reward_outcome(RewardFamily f, RewardOutcome o, const Value& r) override {
    outcomes.emplace_back(f, o, r);
  }
  RewardFamily family;
  Signal<const std::string&> requested;
  std::vector<std::tuple<RewardFamily, RewardOutcome, Value>> outcomes;
};

constexpr const char* STAND_IN_ROUTES[] = {"workshop", "hunting"};

class RewardFamiliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    RewardedAdWiring::clear_factories_for_tests();
    RouteScreens::register_all();
    gfx::LayoutRegistry::shared().add(RouteTable::scene_path("workshop"), [] {
      return std::make_unique<StandInRewardScreen>(RewardFamily::Workshop);
    });
    gfx::LayoutRegistry::shared().add(RouteTable::scene_path("hunting"), [] {
      return std::make_unique<StandInRewardScreen>(RewardFamily::Hunting);
    });
    h.install_services();
    AppServices::mount(h.tree());
    session = GameSession::find_under(h.tree().root());
    ads = AdService::find_under(h.tree().root());
    ASSERT_NE(ads, nullptr);
    mock = dynamic_cast<MockAdAdapter*>(ads->adapter());
    ASSERT_NE(mock, nullptr) << "a desktop run plays the mock video";
    router = h.mount(std::make_unique<AppRouter>());
    h.frames(2);
    ASSERT_TRUE(ads->initialized()) << "consent is not asked on the desktop road";
    // The mock account finds the guest book of the boot: it stays a guest's.
    if (h.find_text("暂不绑定") != nullptr) {
      ASSERT_TRUE(h.tap_text("暂不绑定"));
    }
    h.frames(2);
    // A game begun from the menu plays under the installed ad rules.
    session->reset_chapter1(Value{{"ads_config", ads->config_snapshot()}, {"weather_seed", 17}});
    h.frames(1);
    ASSERT_EQ(router->game_data_center(), session->center());
  }
  void TearDown() override {
    gfx::Tween::kill_all();
    // The session goes before the services it listens to.
    if (router != nullptr) h.viewport().remove_child(router);
    if (session != nullptr) h.tree().root()->remove_child(session);
    for (const char* route : STAND_IN_ROUTES)
      gfx::LayoutRegistry::shared().remove(RouteTable::scene_path(route));
    RewardedAdWiring::clear_factories_for_tests();
  }

  GameDataCenter* hub() const { return router->game_data_center(); }
  template <class T>
  T* enter(const char* route) {
    router->navigate_to(route, Value::object(), true);
    h.frames(3);
    h.advance(0.4);  // the switch's ink cover takes taps until it lifts
    EXPECT_EQ(router->current_screen_name(), route);
    return dynamic_cast<T*>(router->current_screen());
  }
  void edit_state(const std::function<void(Value&)>& edit) {
    Value state = hub()->state();
    edit(state);
    hub()->replace_state(std::move(state));
  }
  // The save file is removed so that the next write of it shows.
  void forget_save() { files::remove_file(session->save_path()); }
  Value saved_state() const {
    const auto text = files::read_text(session->save_path());
    if (!text) return Value();
    const auto parsed = parse_json(*text);
    return parsed ? get_value(*parsed, "state") : Value();
  }
  // Month mode and a sown plot that wants water: hired hands have work.
  void farm_wants_hands() {
    edit_state([](Value& s) {
      s["story_flags"]["chapter1_day30_summary_completed"] = true;
      s["energy"] = 100;
      s["labor"] = 40;
      s["inventory"]["sweet_potato_slips"] = 4;
      s["inventory"]["dirty_water"] = 60;
    });
    for (const char* json : {R"({"type": "farm.apply_tool", "tool_id": "till"})",
                             R"({"type": "farm.plant_crop", "crop_id": "sweet_potato"})"})
      ASSERT_TRUE(get_bool(hub()->dispatch(*parse_json(json)), "success")) << json;
  }
  // The guest book seen today with only 老窦 on its page: a rewarded page brings 石头.
  void guest_book_with_one_caller() {
    ASSERT_TRUE(get_bool(hub()->dispatch(Value{{"type", "roster.view_guest_book"}}), "success"));
    edit_state([](Value& s) { s["roster"]["candidate_ids"] = Value::array({"lao_dou"}); });
  }
  int64_t labor_until(const Value& state) const {
    return get_int(dict_ref(state, "farm"), "labor_until_day");
  }

  ScreenHarness h;
  GameSession* session = nullptr;
  AdService* ads = nullptr;
  MockAdAdapter* mock = nullptr;
  AppRouter* router = nullptr;
};

TEST_F(RewardFamiliesTest, TheFarmHiresHandsThroughTheEntryAndTheDialog) {
  farm_wants_hands();
  auto* farm = enter<FarmScreen>("farm_field");
  ASSERT_NE(farm, nullptr);
  ASSERT_TRUE(h.tap_text("乡邻帮工·驻场一旬"));
  h.frames(1);
  EXPECT_THAT(h.visible_texts(), Contains("请帮工驻场"));
  forget_save();
  ASSERT_TRUE(h.tap_text("请他驻场"));  // the mock video plays to its end at once
  h.frames(2);
  EXPECT_GT(labor_until(hub()->state()), 0);
  EXPECT_EQ(labor_until(saved_state()), labor_until(hub()->state())) << "saved at once";
  // The app's toast layer shows it after the toasts of the field's set-up.
  for (int i = 0; i < 40 && h.find_text("帮工驻场一旬：", true) == nullptr; ++i) h.frames(1, 0.25);
  EXPECT_THAT(h.visible_texts(), Contains(HasSubstr("帮工驻场一旬：")));
  h.frames(2);
  EXPECT_THAT(h.visible_texts(), Contains(HasSubstr("帮工驻场中·还有")));
  EXPECT_FALSE(h.tap_text("乡邻帮工·驻场一旬")) << "the stay is on: no second hire";
}

TEST_F(RewardFamiliesTest, StorageAndTeaHouseHearTheirOutcomes) {
  // The storage page's relief: the xinhuo module decides, the page shows its words.
  Value relief;
  hub()->command_dispatched.connect([&](const Value& c, const Value& r) {
    if (get_string(c, "type") == "xinhuo.rewarded_relief_points") relief = r;
  });
  auto* storage = enter<RoutedScreen>("inventory");
  ASSERT_NE(storage, nullptr);
  storage->reward_request_signal(RewardFamily::Xinhuo)->emit("xinhuo_relief");
  h.frames(2);
  ASSERT_TRUE(relief.is_object()) << "the relief command went out";
  EXPECT_THAT(h.visible_texts(), Contains(get_string(relief, "body")));

  // The tea house's rewarded page, between two free batches.
  guest_book_with_one_caller();
  auto* tea = enter<TeaHouseScreen>("tea_house");
  ASSERT_NE(tea, nullptr);
  ASSERT_NE(tea->ad_refresh_entry(), nullptr);
  forget_save();
  ASSERT_TRUE(h.tap_text("看广告·换一批"));
  h.frames(2);
  EXPECT_EQ(get_value(dict_ref(hub()->state(), "roster"), "candidate_ids"),
            (Value::array({"lao_dou", "shi_tou"})));
  EXPECT_EQ(get_value(dict_ref(saved_state(), "roster"), "candidate_ids"),
            (Value::array({"lao_dou", "shi_tou"})));
  EXPECT_THAT(h.visible_texts(),
              Contains("掌柜把新一页来客摆到案上：一位新面孔，有人求饭，有人求个能活的去处。"));
}

TEST_F(RewardFamiliesTest, WorkshopAndHuntingReachTheirDomains) {
  struct Case {
    const char* route;
    const char* kind;
    bool granted;
    const char* title;
  };
  const Case cases[] = {
      {"workshop", "workshop_queue_slot", true, "临时工位已开"},
      {"workshop", "workshop_complete", false, "炉上无活"},
      {"hunting", "hunting_refresh", false, "今日兽踪俱全"},
      {"hunting", "workshop_queue_slot", false, nullptr},  // another family's kind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.kind);
    auto* page = enter<StandInRewardScreen>(c.route);
    ASSERT_NE(page, nullptr);
    page->outcomes.clear();
    forget_save();
    page->requested.emit(c.kind);
    ASSERT_EQ(page->outcomes.size(), 1u);
    const auto& [family, outcome, result] = page->outcomes[0];
    EXPECT_EQ(family, page->family);
    if (c.title == nullptr) {
      EXPECT_EQ(outcome, RewardOutcome::Failed);
      EXPECT_EQ(get_string(result, "message"), "广告奖励服务暂不可用");
    } else {
      EXPECT_EQ(outcome, RewardOutcome::Completed);
      EXPECT_EQ(get_string(result, "title"), c.title);
    }
    EXPECT_EQ(files::exists(session->save_path()), c.granted) << "only a granted reward is saved";
    router->navigate_to("world_hub", Value{{"layer", "home"}});
    h.frames(3);
  }
}

TEST_F(RewardFamiliesTest, AVideoStillPlayingWhenThePlayerLeavesStillPaysOnce) {
  farm_wants_hands();
  auto* farm = enter<FarmScreen>("farm_field");
  ASSERT_NE(farm, nullptr);
  mock->next_outcome = "none";  // the video keeps playing
  ASSERT_TRUE(h.tap_text("乡邻帮工·驻场一旬"));
  h.frames(1);
  ASSERT_TRUE(h.tap_text("请他驻场"));
  EXPECT_EQ(labor_until(hub()->state()), 0);
  // The player wanders off and back (the farm entry rebinds the coordinator), then on to the tea house.
  enter<RoutedScreen>("market");
  enter<FarmScreen>("farm_field");
  auto* tea = enter<TeaHouseScreen>("tea_house");
  ASSERT_NE(tea, nullptr);
  forget_save();
  mock->emit_duplicate_completion(FarmScreen::LABOR_PLACEMENT, "native-1");
  const int64_t until = labor_until(hub()->state());
  EXPECT_GT(until, 0) << "granted to the hub current when the video ended";
  EXPECT_EQ(labor_until(saved_state()), until) << "and saved at once";
  const Value transactions = get_value(dict_ref(hub()->state(), "farm"), "processed_reward_transactions");
  EXPECT_EQ(transactions.size(), 1u);
  // A second report of the same video pays nothing and writes nothing.
  forget_save();
  mock->emit_duplicate_completion(FarmScreen::LABOR_PLACEMENT, "native-1");
  EXPECT_EQ(get_value(dict_ref(hub()->state(), "farm"), "processed_reward_transactions"), transactions);
  EXPECT_FALSE(files::exists(session->save_path()));
  // Back on the farm the stay shows.
  enter<FarmScreen>("farm_field");
  EXPECT_THAT(h.visible_texts(), Contains(HasSubstr("帮工驻场中·还有")));
}

}  // namespace
}  // namespace tv::ui::test
