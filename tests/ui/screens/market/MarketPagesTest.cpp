// The market pages on the real router and a real game: reaching each shop
// from the square and leaving it, the one road of every trade (the card, one
// dispatch, the stamp, the page's toast), the quantity slider, the store's
// tap against long press and drag, focus ids, back and the popups.

#include "ui/screens/market/GeneralStoreScreen.h"
#include "ui/screens/market/GrainMarketScreen.h"
#include "ui/screens/market/MarketPageFrame.h"
#include "ui/screens/market/TradeOrdersScreen.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/HSlider.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/LayoutRegistry.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextFinder.h"
#include "services/session/GameSession.h"
#include "support/PlayedGame.h"
#include "ui/components/kit/IconProbe.h"
#include "ui/components/market/MarketSlider.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/RouteTable.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/market/FirstTradeGame.h"

namespace tv::ui::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

/// Stands in for the world hub: the market's way home only has to arrive there.
class HubProbe : public gfx::Control, public RoutedScreen {
 public:
  HubProbe() : gfx::Control("HubProbe") { set_full_rect(); }
  ~HubProbe() override { end_lifetime(); }
  // Keeps the parameters the router passed, so a test can check not just that the hub was reached
  // but what it was asked to show; the way home must arrive with layer set to home.
  void setup(const Value& params) override { last = params; }
  Value last;
};

/// The app's router over a fresh game session, with the hub probe in place of the world hub.
AppRouter* start_router(ScreenHarness& h) {
  // The layout registry is shared by the whole process, so whoever calls this must remove the
  // world_hub entry afterwards: the fixture does it in TearDown, the plain tests at their own end.
  // Otherwise later tests would still find the probe under that path.
  gfx::LayoutRegistry::shared().add(RouteTable::scene_path("world_hub"),
                                    [] { return std::make_unique<HubProbe>(); });
  RouteScreens::register_all();
  h.install_services();
  // The session goes into the tree before the router is mounted, and one frame runs after both, so
  // callers can ask the returned router for its game data center straight away.
  h.tree().root()->add_child(std::make_unique<GameSession>());
  AppRouter* router = h.mount(std::make_unique<AppRouter>());
  h.frame();
  return router;
}

/// Scrolling pages cut their last text at the foot of the screen; nothing may run off the sides or overlap.
/// Under a card or a popup the dimmed page still counts as seen, so its overlaps are not checked there.
void expect_fits(ScreenHarness& h, bool page_alone = true) {
  // Each entry ends in " @ x,y wxh". Searching for the last " @ " keeps a text that contains the
  // same mark from breaking the parse, and the assertion stops on an entry that doesn't yield four
  // numbers.
  for (const std::string& out : h.texts_outside_screen()) {
    int x = 0, y = 0, w = 0, hh = 0;
    ASSERT_EQ(std::sscanf(out.substr(out.rfind(" @ ") + 3).c_str(), "%d,%d %dx%d", &x, &y, &w, &hh), 4)
        << out;
    // The foot is left out on purpose: only left, right and top are judged. A text at x 1000 with
    // width 100 ends at 1100 and fails, while one at x 20 that runs below the screen passes.
    EXPECT_TRUE(x >= 0 && x + w <= 1080 && y >= 0) << out;
  }
  if (page_alone) {
    EXPECT_THAT(h.overlapping_texts(), IsEmpty());
  }
}

/// The whole of a control lies on the screen.
bool whole_on_screen(ScreenHarness& h, const gfx::Control* c) {
  // A failed lookup counts as not on screen, so callers can pass the result of find_text directly
  // and get a failed expectation instead of a crash.
  if (c == nullptr) return false;
  const gfx::Rect2 r = gfx::TextFinder::visible_rect(c);
  const gfx::Vec2 screen = h.viewport().viewport_size();
  // The visible rectangle is compared with the control's own height to catch one cut by a scroll
  // area even though what remains lies on the screen. One pixel of slack absorbs rounding: a
  // control 80 high passes with 79 showing and fails with 70.
  return r.size.y >= c->size().y - 1 && r.pos.x >= 0 && r.pos.y >= 0 && r.end().x <= screen.x &&
         r.end().y <= screen.y;
}

class MarketPagesTest : public ::testing::Test {
 protected:
  // The recorder starts listening once the game exists, so the counts in a test cover what happens
  // after this point. A fatal assertion here keeps the test body from running, which is why the
  // tests use hub without checking it again.
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    router = start_router(h);
    hub = router->game_data_center();
    ASSERT_NE(hub, nullptr);
    recorder.listen(*hub);
  }
  void TearDown() override { gfx::LayoutRegistry::shared().remove(RouteTable::scene_path("world_hub")); }

  // Goes through the router as the app does, and the visit counts for the way back: opening the
  // square and then the grain market lets back return to the square. The three frames let the new
  // page settle before a test reads it.
  void open(const std::string& route, const Value& params = Value::object()) {
    router->navigate_to(route, params, true);
    h.frames(3);
  }
  // This and the three typed getters below ask the router afresh on every call, so they follow
  // navigation. They give null when the current screen is of another type, so a test must be on
  // the right route before using the result.
  MarketPageFrame* page() const { return dynamic_cast<MarketPageFrame*>(router->current_screen()); }
  GrainMarketScreen* grain() const { return dynamic_cast<GrainMarketScreen*>(router->current_screen()); }
  GeneralStoreScreen* store() const { return dynamic_cast<GeneralStoreScreen*>(router->current_screen()); }
  TradeOrdersScreen* orders() const { return dynamic_cast<TradeOrdersScreen*>(router->current_screen()); }
  std::string route() const { return router->current_screen_name(); }
  std::vector<std::string> texts() const { return h.visible_texts(); }
  // The true asks for a partial match: "数量：" is found inside "数量：10石 / 今日最多50石". To prove that a
  // whole text is absent or present, call find_text without it, since a longer text holding the
  // same words would match here.
  bool sees(const std::string& text) const { return h.find_text(text, true) != nullptr; }
  std::vector<std::string> history() const {
    std::vector<std::string> names;
    for (const auto& e : router->history_stack()) names.push_back(e.name);
    return names;
  }
  int dispatch_count(const std::string& type) const { return recorder.count(type); }
  /// A touch held for `seconds` at the centre of `c`, then released.
  void hold(const gfx::Control* c, double seconds) {
    const gfx::Vec2 at = gfx::TextFinder::tap_point(c);
    h.viewport().push_input(gfx::InputEvent::touch(at, true, 0, h.clock().ticks_usec() / 1000));
    h.advance(seconds);
    h.viewport().push_input(gfx::InputEvent::touch(at, false, 0, h.clock().ticks_usec() / 1000));
    h.frame();
  }

  // Declared first and so destroyed last: the recorder below goes while the harness still stands.
  // The router and the hub are plain pointers that own nothing.
  ScreenHarness h;
  AppRouter* router = nullptr;
  GameDataCenter* hub = nullptr;
  CommandRecorder recorder;
  // These two names refer to the recorder's own lists, so they grow as commands are sent or
  // refused. They must stay below the recorder, because members are initialised in the order of
  // declaration.
  std::vector<Value>& dispatched = recorder.sent;
  std::vector<std::string>& refusals = recorder.refused;
};

TEST_F(MarketPagesTest, TheSquareLeadsToEachShopAndBackAndHome) {
  open("market");
  ASSERT_NE(page(), nullptr);
  for (const char* shop : {"米行粮栈", "百货铺", "牙行订单", "恒通当铺", "回家"})
    EXPECT_TRUE(sees(shop)) << shop;
  struct Shop {
    const char* front;
    const char* route;
    const char* title;
  };
  // The front is what is tapped on the square, the title what the shop shows on arrival. They
  // differ for the general store, whose front is found by its line of wares.
  for (const Shop& s : std::vector<Shop>{{"米行粮栈", "grain_market", "米行粮栈"},
                                         {"买百货 / 卖存货", "general_store", "集市·百货铺"},
                                         {"牙行订单", "trade_orders", "牙行订单"},
                                         {"恒通当铺", "pawn_shop", "恒通当铺"}}) {
    SCOPED_TRACE(s.route);
    ASSERT_TRUE(h.tap_text(s.front, true));
    EXPECT_EQ(route(), "market") << "the shop front plays its press first";
    // Longer than the press animation of the shop front, after which the route changes. Without
    // this wait the next check would still see the square.
    h.advance(0.35);
    EXPECT_EQ(route(), s.route);
    EXPECT_THAT(history(), Contains("market"));
    EXPECT_TRUE(sees(s.title));
    ASSERT_TRUE(h.tap_text("返回"));
    h.frames(2);
    EXPECT_EQ(route(), "market");
  }
  ASSERT_TRUE(h.tap_text("回家"));
  h.frames(2);
  EXPECT_EQ(route(), "world_hub");
  // Comparing the whole value also proves that no other parameter travels with the way home.
  EXPECT_EQ(dynamic_cast<HubProbe*>(router->current_screen())->last, (Value{{"layer", "home"}}));
  // Going home drops the trail, so back from the hub can't lead into the market again.
  EXPECT_THAT(history(), IsEmpty());
}

// Nobody of the street's crowd stands behind the way home: no face peeps over the button.
TEST_F(MarketPagesTest, TheWayHomeStandsOnAnEmptyStretchOfStreet) {
  open("market");
  const gfx::Control* home = h.find_text("回家");
  ASSERT_NE(home, nullptr);
  // The text may be found on a label inside the button, so climb to the enclosing button, whose
  // rectangle is the one to look above. The loop ends in null if there is none, and the assertion
  // after it catches that.
  while (home != nullptr && dynamic_cast<const gfx::Button*>(home) == nullptr)
    home = dynamic_cast<const gfx::Control*>(home->get_parent());
  ASSERT_NE(home, nullptr);
  const std::optional<gfx::Image> picture = gfx::Image::load(h.screenshot("market_way_home"));
  ASSERT_TRUE(picture.has_value());
  const gfx::Rect2 r = home->global_rect();
  const gfx::Color skin = gfx::Color::hex(0xB18E6B);  // a passer-by's face under the square's dusk shade
  int faces = 0;
  // The strip searched is the 90 pixels right above the button, widened by 20 on either side.
  for (int y = int(r.pos.y) - 90; y < int(r.pos.y); ++y)
    for (int x = int(r.pos.x) - 20; x < int(r.end().x) + 20; ++x) {
      const gfx::Pixel p = picture->pixel(x, y);
      // The three channel differences are added up and must stay under 0.08, about 20 steps of 255
      // in total. The skin tone is 177, 142, 107: a pixel of 187, 147, 112 differs by 20 and
      // counts, one step more and it doesn't. A single match is enough to fail the test.
      faces +=
          std::abs(p.r / 255.f - skin.r) + std::abs(p.g / 255.f - skin.g) + std::abs(p.b / 255.f - skin.b) <
          0.08f;
    }
  EXPECT_EQ(faces, 0) << "a passer-by's face over the way home";
}

// The first front taken keeps its claim while its press plays. The second wait is there to catch a
// late change of page, which the first check alone would miss.
TEST_F(MarketPagesTest, ASecondShopFrontDuringThePressDoesNothing) {
  open("market");
  ASSERT_TRUE(h.tap_text("米行粮栈", true));
  ASSERT_TRUE(h.tap_text("恒通当铺", true));
  h.advance(0.5);
  EXPECT_EQ(route(), "grain_market");
  h.advance(0.5);
  EXPECT_EQ(route(), "grain_market");
}

TEST_F(MarketPagesTest, AContractIsConfirmedDispatchedOnceStampedAndToasted) {
  open("grain_market");
  ASSERT_TRUE(sees("尚无粟米粮契")) << "no contract yet: the sell button names why";
  ASSERT_TRUE(h.tap_text("买入粟米粮契", true));
  ASSERT_TRUE(page()->confirmation_open());
  EXPECT_TRUE(sees("数量：10石 / 今日最多50石"));
  EXPECT_TRUE(sees("结算总价："));
  EXPECT_EQ(dispatch_count("market.open_ticket"), 0) << "the card dispatches nothing by itself";

  // The command goes out at the tap itself, before the stamp has played. Everything after this
  // line is about when the page shows the result, not about when the game changes.
  ASSERT_TRUE(h.tap_text(MarketPageFrame::CONFIRM_TEXT));
  EXPECT_EQ(dispatch_count("market.open_ticket"), 1);
  EXPECT_FALSE(page()->confirmation_open());
  EXPECT_TRUE(page()->action_busy());
  EXPECT_FALSE(sees("买入粟米粮契（看涨）")) << "the result waits for the stamp";
  // Asked for while the stamp is still playing. The page must ignore it, or a second trade could
  // be confirmed before the first has been shown.
  page()->request_confirmation(Value{{"type", "market.open_ticket"}, {"direction", "buy"}, {"amount", 1}},
                               "again");
  EXPECT_FALSE(page()->confirmation_open()) << "one transaction at a time";

  h.advance(0.5);
  EXPECT_TRUE(sees("买入粟米粮契（看涨）")) << "the page's own toast shows the result";
  EXPECT_TRUE(sees("卖出粟米粮契")) << "the page was refreshed from the new state";
  EXPECT_FALSE(sees("尚无粟米粮契"));
  // Together with the 0.5 above this makes 1.1 seconds, by which the page is free again. The other
  // tests wait the same 1.1 after a confirmation before they go on.
  h.advance(0.6);
  EXPECT_FALSE(page()->action_busy());
  EXPECT_EQ(dispatch_count("market.open_ticket"), 1);
  EXPECT_EQ(hub->snapshot()->at("market_overview")["contracts"].size(), 1u);

  ASSERT_TRUE(h.tap_text("卖出粟米粮契", true));
  EXPECT_TRUE(page()->confirmation_open());
  // The partial match matters here: it rules out a quantity line with any number in it.
  EXPECT_FALSE(sees("数量：")) << "closing a contract has no quantity";
  ASSERT_TRUE(h.tap_text(MarketPageFrame::CANCEL_TEXT));
  EXPECT_FALSE(page()->confirmation_open());
  EXPECT_EQ(dispatch_count("market.close_ticket"), 0);

  // From the contracts popup: cancelling brings the popup back, confirming leaves it closed.
  grain()->activate_feature("contracts");
  h.advance(0.3);
  EXPECT_TRUE(sees("共 1 张契卷压在案上"));
  ASSERT_TRUE(h.tap_text("卖出粮契"));
  EXPECT_TRUE(page()->confirmation_open());
  // The card takes the popup's place rather than lying over it, so the popup must be remembered
  // for the cancel that follows.
  EXPECT_FALSE(page()->info_popup_open());
  ASSERT_TRUE(h.tap_text(MarketPageFrame::CANCEL_TEXT));
  EXPECT_TRUE(page()->info_popup_open());
  ASSERT_TRUE(h.tap_text("卖出粮契"));
  ASSERT_TRUE(h.tap_text(MarketPageFrame::CONFIRM_TEXT));
  EXPECT_EQ(dispatch_count("market.close_ticket"), 1);
  // Waits until the stamp is done before looking for the popup, so one that came back late would
  // be noticed. The old sell button text shows that the contract really was closed.
  h.advance(1.1);
  EXPECT_FALSE(page()->info_popup_open());
  EXPECT_TRUE(sees("尚无粟米粮契"));
}

TEST_F(MarketPagesTest, TheQuantitySliderClampsItsAmount) {
  open("grain_market");
  struct Row {
    const char* name;
    Value command;
    int64_t amount;
    int64_t max_amount;
    bool draggable;
  };
  const Value grain{{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}, {"unit_name", "斤"}};
  // Copies the base command and then lays the given fields over it, so the rows don't affect one
  // another and a field left out stays truly absent.
  auto with = [&grain](Value extra) {
    Value c = grain;
    for (const auto& [k, v] : extra.items()) c[k] = v;
    return c;
  };
  // The amount ends up between 1 and the maximum, and the maximum is itself at least 1. Asking 99
  // of 50 gives 50; asking 3 of 0 raises the maximum to 1 and then cuts the amount to 1. With a
  // maximum of 1 there is nothing to choose, so the slider is locked.
  const std::vector<Row> rows{
      {"amount 0 starts at 1", with({{"amount", 0}, {"max_amount", 19}}), 1, 19, true},
      {"amount missing starts at 1", with({{"max_amount", 19}}), 1, 19, true},
      {"amount above the maximum",
       Value{{"type", "market.open_ticket"}, {"direction", "buy"}, {"amount", 99}, {"max_amount", 50}}, 50,
       50, true},
      {"the seller's remainder is the maximum", with({{"amount", 2}, {"seller_remaining", 4}}), 2, 4, true},
      {"no maximum counts as the amount", with({{"amount", 1}}), 1, 1, false},
      {"a maximum of 0 counts as 1", with({{"amount", 3}, {"max_amount", 0}}), 1, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    page()->request_confirmation(row.command, "买粮");
    h.frame();
    ASSERT_TRUE(page()->confirmation_open());
    // The pending command is what a confirmation would send, so the limits are checked there and
    // not merely in the text on the card.
    EXPECT_EQ(get_int(page()->pending_command(), "amount"), row.amount);
    EXPECT_EQ(get_int(page()->pending_command(), "max_amount"), row.max_amount);
    EXPECT_EQ(!page()->confirmation_slider()->locked(), row.draggable);
    // The card must be closed before the next row, as the page takes one transaction at a time.
    ASSERT_TRUE(h.tap_text(MarketPageFrame::CANCEL_TEXT));
  }
  page()->request_confirmation(with({{"amount", 1}, {"max_amount", 19}}), "买粮");
  h.frame();
  // Moving the slider has to rewrite the pending amount and price it anew: 5斤 come to 205文, that
  // is 41文 for one. The frame gives the card time to redraw both lines.
  page()->confirmation_slider()->set_value(5);
  h.frame();
  EXPECT_EQ(get_int(page()->pending_command(), "amount"), 5);
  EXPECT_TRUE(sees("数量：5斤 / 今日最多19斤"));
  EXPECT_TRUE(sees("结算总价：205文")) << "the total is the preview's cost for 5斤";
  ASSERT_TRUE(h.tap_text(MarketPageFrame::CONFIRM_TEXT));
  h.advance(1.1);
  // Compares the whole stock, not the change, so it counts on the fresh game holding none of this
  // grain beforehand.
  EXPECT_EQ(get_int(hub->state()["inventory"], "millet_grain"), 5)
      << "the amount chosen is the amount bought";
}

// The expected words come from the game's own preview of the same command, so the test checks that
// the page passes the reason on, whatever its wording.
TEST_F(MarketPagesTest, ARefusedPreviewShowsWhyAndOpensNoCard) {
  open("grain_market");
  page()->request_confirmation(Value{{"type", "market.close_ticket"}, {"ticket_id", "no_such_ticket"}},
                               "卖出");
  h.frame();
  EXPECT_FALSE(page()->confirmation_open());
  EXPECT_EQ(dispatched.size(), 0u);
  const Value preview = hub->preview(Value{{"type", "market.close_ticket"}, {"ticket_id", "no_such_ticket"}});
  // The default is true, so a preview that lacks the field stops the test here instead of passing
  // for a refusal.
  ASSERT_FALSE(get_bool(preview, "available", true));
  EXPECT_TRUE(sees(get_string(preview, "title", "条件不满足")));
}

TEST_F(MarketPagesTest, AStoreCardSelectsOnATapOnly) {
  open("general_store");
  EXPECT_TRUE(sees("购入 粟米")) << "the first food item is selected at first";
  // The card is looked up by node name, which carries the item id, so the lookup doesn't depend on
  // the words or price shown on the card.
  gfx::Control* ration =
      h.find("AppRouter")->find_child("StoreCard_military_ration") != nullptr
          ? dynamic_cast<gfx::Control*>(h.find("AppRouter")->find_child("StoreCard_military_ration"))
          : nullptr;
  ASSERT_NE(ration, nullptr);
  hold(ration, 0.5);
  EXPECT_EQ(store()->selected_store_item_id(), "millet_grain") << "a long press is no tap";
  const gfx::Vec2 at = gfx::TextFinder::tap_point(ration);
  // The movement is small, 30 pixels sideways, and starts where a tap would land. The selection
  // must stay put, or scrolling the shelf would change what is about to be bought.
  h.drag(at, at + gfx::Vec2{30, 0}, 2);
  EXPECT_EQ(store()->selected_store_item_id(), "millet_grain") << "a drag is no tap";
  ASSERT_TRUE(h.tap(ration));
  h.frames(2);
  EXPECT_EQ(store()->selected_store_item_id(), "military_ration");
  EXPECT_TRUE(sees("购入 军粮"));
  EXPECT_TRUE(sees("数量：1斤 / 今日最多5斤"));

  ASSERT_TRUE(h.tap_text("卖货"));
  h.frames(2);
  EXPECT_EQ(store()->active_store_category(), "sell");
  // The space at the end is deliberate: it finds the heading that names the item and not the
  // button "确认卖出", where the same words are followed by something else.
  EXPECT_TRUE(sees("卖出 "));
  ASSERT_TRUE(h.tap_text("确认卖出", true));
  ASSERT_TRUE(page()->confirmation_open());
  EXPECT_TRUE(sees("可得："));
  EXPECT_TRUE(sees(" / 可售"));
}

TEST_F(MarketPagesTest, TheStoreOpensItsRichestCategoryAndTheRecordButtonOpensHistory) {
  // The material shelf has nothing today, which makes it the telling case: the page must not swap
  // it for a fuller one when a tab was asked for by name.
  open("general_store", Value{{"active_tab", "material"}});
  EXPECT_EQ(store()->active_store_category(), "material") << "a tab asked for stays, even empty";
  EXPECT_TRUE(sees("今日无货"));
  ASSERT_TRUE(h.tap_text("查看交易记录"));
  h.frames(2);
  EXPECT_EQ(route(), "trade_orders");
  EXPECT_EQ(orders()->active_order_tab(), "history");
  ASSERT_TRUE(h.tap_text("返回"));
  h.frames(2);
  EXPECT_EQ(route(), "general_store");
  // The test passes no tab on the way back, so the one shown has to come from what was kept for
  // the earlier visit.
  EXPECT_EQ(store()->active_store_category(), "material") << "the way back restores the tab";
}

TEST_F(MarketPagesTest, AnOrderIsAcceptedThroughTheCardAndMovesToItsTab) {
  open("trade_orders");
  EXPECT_TRUE(sees("进行中 · 已接0/2"));
  // The button's text spans two lines and must match in full, deadline included, so this picks the
  // order due before day 3.
  ASSERT_TRUE(h.tap_text("接下订单\n限第3日前"));
  ASSERT_TRUE(page()->confirmation_open());
  ASSERT_TRUE(h.tap_text(MarketPageFrame::CONFIRM_TEXT));
  h.advance(1.1);
  EXPECT_EQ(dispatch_count("trade.accept_order"), 1);
  // The first order uses one of two places. The tab label counts too, so the next tap needs the
  // text with 1项 in it.
  EXPECT_TRUE(sees("进行中 · 已接1/2"));
  ASSERT_TRUE(h.tap_text("进行中 · 1项"));
  h.frames(2);
  EXPECT_TRUE(sees("弃单止损"));
  EXPECT_TRUE(sees("交付订单"));

  // The focus names an order that has been accepted by now, and no tab is given. The page has to
  // find the right tab from the order itself.
  open("trade_orders", Value{{"focus_id", "firewood_order_d1"}});
  EXPECT_EQ(orders()->active_order_tab(), "accepted") << "a focused order opens its own tab";
}

// An order card says its deadline and its goods once, on the button that uses them, and giving an
// order up is drawn as the loss it is, not in the green of the way forward.
TEST_F(MarketPagesTest, AnOrderCardSaysEachFactOnceAndGivingUpLooksLikeALoss) {
  open("trade_orders");
  int deadlines = 0, accept_buttons = 0;
  for (const std::string& t : texts()) {
    deadlines += t.find("限第") != std::string::npos;
    // Searching backwards from position 0 tests whether the text starts with these words, so a
    // sentence that mentions them further on isn't counted as a button.
    accept_buttons += t.rfind("接下订单", 0) == 0;
  }
  // Without this the comparison below would also hold for an empty page, with 0 deadlines and 0
  // buttons.
  ASSERT_GT(accept_buttons, 0);
  EXPECT_EQ(deadlines, accept_buttons) << ::testing::PrintToString(texts());

  ASSERT_TRUE(h.tap_text("接下订单\n限第3日前"));
  ASSERT_TRUE(h.tap_text(MarketPageFrame::CONFIRM_TEXT));
  h.advance(1.1);
  ASSERT_TRUE(h.tap_text("进行中 · 1项"));
  h.frames(2);
  const Value& order = page()->view()["accepted_orders"][0];
  // The goods are read from the page's own view and copied, so the test follows whatever the
  // accepted order asks for.
  const std::string goods = order["items_text"];
  int said = 0;
  for (const std::string& t : texts()) said += t.find(goods) != std::string::npos;
  EXPECT_EQ(said, 1) << goods << " in " << ::testing::PrintToString(texts());

  const gfx::Control* abandon = h.find_text("弃单止损", true);
  ASSERT_NE(abandon, nullptr);
  const std::optional<gfx::Image> picture = gfx::Image::load(h.screenshot("trade_orders_accepted"));
  ASSERT_TRUE(picture.has_value());
  const gfx::Rect2 r = abandon->global_rect();
  // Samples one point near the top left corner, 12 in and 10 down, to read the button's fill
  // rather than its lettering.
  const gfx::Pixel fill = picture->pixel(int(r.pos.x + 12), int(r.pos.y + 10));
  // Red must lead green by more than 50. A fill of 150, 60, 50 passes, a green one of 90, 120, 70
  // doesn't.
  EXPECT_GT(int(fill.r), int(fill.g) + 50)
      << "弃单止损 in " << int(fill.r) << "," << int(fill.g) << "," << int(fill.b);
}

// The item on the counter is pictured once: on its card, not again in the tray beside its appraisal.
TEST_F(MarketPagesTest, ThePawnCounterPicturesItsItemOnce) {
  open("pawn_shop");
  ASSERT_TRUE(sees("物品：布料"));
  // A picture is the market's disc or, for an item the kit draws, its drawing.
  int pictures = 0;
  // Compares the whole text, so "布料" in the item's name isn't taken for the disc.
  for (const std::string& t : texts()) pictures += t == "布";
  // Held in a std::function because it calls itself for the children, which a plain lambda can't
  // do by name. Hidden pictures are skipped, so one kept in the tree but not shown doesn't count.
  std::function<void(const tv::Node*)> count_drawn = [&](const tv::Node* n) {
    const auto* c = dynamic_cast<const gfx::Control*>(n);
    if (c != nullptr && c->name() == "PledgePicture" && h.is_seen(c)) ++pictures;
    for (const tv::Node* child : n->get_children()) count_drawn(child);
  };
  count_drawn(h.find("AppRouter"));
  EXPECT_EQ(pictures, 1) << ::testing::PrintToString(texts());
  EXPECT_TRUE(sees("典当"));
}

TEST_F(MarketPagesTest, APledgeBecomesATicketThatTheRedeemTabOffers) {
  open("pawn_shop");
  // Found as one run of lines, so the terms must stand together and in this order. Redeeming costs
  // 17文 more than the pledge pays out, 76 against 59.
  EXPECT_TRUE(sees("可得：59文\n赎回：76文\n期限：7日\n过期：物品归当铺"));
  EXPECT_TRUE(whole_on_screen(h, h.find_text("典当"))) << "the pledge button stands above the fold";
  ASSERT_TRUE(h.tap_text("典当"));
  ASSERT_TRUE(h.tap_text(MarketPageFrame::CONFIRM_TEXT));
  h.advance(1.1);
  EXPECT_EQ(dispatch_count("pawn.pledge"), 1);
  ASSERT_TRUE(h.tap_text("我的当票 · 1项"));
  h.frames(2);
  EXPECT_TRUE(sees("当票在柜\n切到“赎回”页办理"));
  // Needs the exact match: the note above and the tab label both contain the word, and a partial
  // search would find them.
  EXPECT_EQ(h.find_text("赎回", false), nullptr) << "the tickets tab only shows the ticket";
  ASSERT_TRUE(h.tap_text("赎回 · 1项"));
  h.frames(2);
  // Matches in full again, which now picks the button on the ticket and not the tab "赎回 · 1项".
  ASSERT_TRUE(h.tap_text("赎回"));
  ASSERT_TRUE(page()->confirmation_open());
}

// A card names what the player gives and what comes back, beside the price.
TEST_F(MarketPagesTest, EveryConfirmationSaysWhatIsGivenAndGot) {
  struct Row {
    const char* route;
    const char* button;
    std::vector<std::string> lines;
  };
  const std::vector<Row> rows{
      {"pawn_shop", "典当", {"押出", "布料", "可得", "59文", "赎回", "76文"}},
      {"trade_orders", "接下订单\n限第3日前", {"交货", "报酬"}},
      {"general_store", "确认购买", {"买入", "单价", "付出"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.route);
    open(row.route);
    // The store's button is matched by part of its text, the other two in full. A partial search
    // for "典当" or for the order could settle on some other text that contains it.
    ASSERT_TRUE(h.tap_text(row.button, std::string(row.route) == "general_store"));
    ASSERT_TRUE(page()->confirmation_open());
    for (const std::string& line : row.lines) EXPECT_TRUE(sees(line)) << line;
    ASSERT_TRUE(h.tap_text(MarketPageFrame::CANCEL_TEXT));
  }
}

TEST_F(MarketPagesTest, TheSquareForwardsAFocusOnceAndThenStaysPut) {
  open("market", Value{{"focus_id", "contracts"}});
  // Extra frames beyond those in open, since the square first has to appear and then send the
  // player on.
  h.frames(3);
  EXPECT_EQ(route(), "grain_market");
  EXPECT_THAT(history(), Not(Contains("market"))) << "the square is not recorded on the way through";
  EXPECT_TRUE(page()->info_popup_open());
  EXPECT_TRUE(sees("手头契卷"));
  // The game moves on while the player is away; the cached square must not bounce them again.
  hub->dispatch(Value{{"type", "market.buy_spot_grain"}, {"item_id", "sweet_potato"}, {"amount", 1}});
  open("market");
  h.frames(3);
  EXPECT_EQ(route(), "market");
  EXPECT_EQ(page()->focus_id(), "");
}

TEST_F(MarketPagesTest, BackClosesThePopupFirstAndTheSquareLetsBackThrough) {
  open("market");
  // False means the page didn't handle back and leaves it to whoever called; true, further down,
  // means it did. The first back in the grain market closes the popup, the second leaves the page.
  EXPECT_FALSE(page()->handle_system_back());
  EXPECT_EQ(route(), "market");
  open("grain_market");
  grain()->activate_feature("market_news");
  h.frame();
  ASSERT_TRUE(page()->info_popup_open());
  EXPECT_TRUE(page()->handle_system_back());
  EXPECT_FALSE(page()->info_popup_open());
  EXPECT_EQ(route(), "grain_market");
  EXPECT_TRUE(page()->handle_system_back());
  h.frames(2);
  EXPECT_EQ(route(), "market");
}

TEST_F(MarketPagesTest, ThePopupsReadTheGrainLedger) {
  open("grain_market");
  EXPECT_TRUE(dynamic_cast<gfx::Button*>(h.find("AppRouter")->find_child("Feature_xinhuo"))->disabled())
      << "the forecast waits for the xinhuo to be kindled";
  // Opens the forecast by calling the page directly, as its button is disabled in this game and a
  // tap would not get there.
  grain()->activate_feature("xinhuo");
  h.frame();
  EXPECT_TRUE(sees("今日指数实盘 82文/石"));
  for (const char* day : {"-4日", "今日", "明日", "后日", "大后日"})
    EXPECT_TRUE(h.find_text(day) != nullptr) << day;
  // The popup switches between the two grains in place: 82文 for millet gives way to 8文 for sweet
  // potato.
  ASSERT_TRUE(h.tap_text("红薯指数牌价"));
  EXPECT_TRUE(sees("今日指数实盘 8文/石"));

  grain()->activate_feature("transaction_history");
  h.frame();
  // Opening the ledger is what marks it as seen, and that goes through a command of its own, even
  // when the ledger is empty.
  EXPECT_EQ(dispatch_count("market.mark_history_seen"), 1);
  EXPECT_TRUE(sees("账页上空空的，还没有结清过任何粮契。"));
  ASSERT_TRUE(h.tap_text("收起账页"));
  EXPECT_FALSE(page()->info_popup_open());

  // An id the page doesn't know must still open a popup with a plain note, not fail.
  grain()->activate_feature("something_else");
  h.frame();
  EXPECT_TRUE(sees("账页暂无内容"));
}

TEST_F(MarketPagesTest, EveryPageFitsTheScreen) {
  for (const char* r : {"market", "grain_market", "general_store", "trade_orders", "pawn_shop"}) {
    SCOPED_TRACE(r);
    open(r);
    expect_fits(h);
    EXPECT_THAT(h.screenshot(std::string("market_") + r), HasSubstr(".png"));
  }
  open("grain_market");
  ASSERT_TRUE(h.tap_text("买入红薯粮契", true));
  expect_fits(h, false);
  h.screenshot("market_confirmation");
  ASSERT_TRUE(h.tap_text(MarketPageFrame::CONFIRM_TEXT));
  // Chosen to fall inside the toast: the result shows by 0.5 seconds. The second 0.6 brings the
  // total to 1.2, past the end of the transaction, so the popups can be opened.
  h.advance(0.6);
  h.screenshot("market_transaction_toast");
  h.advance(0.6);
  grain()->activate_feature("xinhuo");
  h.advance(0.3);
  expect_fits(h, false);
  h.screenshot("market_forecast_popup");
  grain()->activate_feature("contracts");
  h.advance(0.3);
  expect_fits(h, false);
  h.screenshot("market_contracts_popup");
}

/// The guide's target under `id` when it is shown on the current market page.
gfx::Control* shown_target(AppRouter* router, const char* id) {
  auto* c = dynamic_cast<gfx::Control*>(GuideTargetRegistry::widgets().get_target(id));
  const Node* page = router->current_screen();
  // The registry is shared and may hold a control of another page, so being registered isn't
  // enough. It must be visible and lie under the router's current screen.
  return c != nullptr && c->is_visible_in_tree() && page != nullptr && page->is_ancestor_of(c) ? c : nullptr;
}

bool quest_done(GameDataCenter* hub, const char* quest) {
  for (const Value& id : array_ref(dict_ref(hub->state(), "quest_state"), "completed_ids"))
    if (id == quest) return true;
  return false;
}

TEST_F(MarketPagesTest, TheGuideLeadsThroughTheFirstSaleAndTheFirstOrder) {
  struct Step {
    const char* target;  // the registered id to tap
    const char* shows;   // a text the tapped control carries ("" for none)
    int wait;            // tenths of a second of play after the tap
  };
  struct Row {
    const char* beat;
    const char* route;
    const char* focus;
    std::vector<Step> steps;
    const char* quest;
  };
  // Selling takes two taps, the action and the card. The order takes five, because the guide's
  // action id moves along: first the accept button, then the tab of running orders, then the
  // deliver button.
  const std::vector<Row> rows{
      {"beat_first_sale",
       "general_store",
       "sweet_potato",
       {{guide_ids::MAINLINE_ACTION, "确认卖出\n1斤 · 可得", 1},
        {guide_ids::CONFIRM_CARD, MarketPageFrame::CONFIRM_TEXT, 11}},
       "sell_first_harvest"},
      {"beat_first_order",
       "trade_orders",
       "orders",
       {{guide_ids::MAINLINE_ACTION, "接下订单", 1},
        {guide_ids::CONFIRM_CARD, MarketPageFrame::CONFIRM_TEXT, 11},
        {guide_ids::MAINLINE_ACTION, "进行中 · 1项", 1},
        {guide_ids::MAINLINE_ACTION, "交付订单", 1},
        {guide_ids::CONFIRM_CARD, MarketPageFrame::CONFIRM_TEXT, 11}},
       "complete_first_order"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.beat);
    const Value& save = games::save_at_beat(row.beat);
    ASSERT_FALSE(save.empty()) << "the play did not reach " << row.beat;
    // The save is loaded into the hub already in use, so the router and the recorder carry on.
    // Refusals therefore add up over both rows.
    hub->load_save(save);
    open(row.route, Value{{"focus_id", row.focus}});
    expect_fits(h);
    h.screenshot(std::string("market_objective_") + row.route);
    for (const Step& step : row.steps) {
      SCOPED_TRACE(step.shows);
      // Looked up again at every step, because a tap may give the same id to another control or
      // leave the page rebuilt.
      gfx::Control* target = shown_target(router, step.target);
      ASSERT_NE(target, nullptr) << step.target << " is not shown";
      const auto* button = dynamic_cast<const gfx::Button*>(target);
      ASSERT_NE(button, nullptr);
      EXPECT_THAT(button->text(), HasSubstr(step.shows));
      const size_t before = dispatched.size();
      ASSERT_TRUE(h.tap(target));
      // The wait is a number of frames of 0.1 seconds: 11 play the 1.1 seconds a confirmed trade
      // takes, 1 is enough for a card or a tab to appear.
      h.frames(step.wait, 0.1);  // coarse frames: the tweens only need their time
      EXPECT_LE(dispatched.size(), before + 1) << "one tap, one command at most";
    }
    EXPECT_THAT(refusals, IsEmpty());
    EXPECT_TRUE(quest_done(hub, row.quest));
    // Both ids are checked once the quest is complete, since a target left behind would keep
    // pointing the player at a finished task.
    EXPECT_EQ(shown_target(router, guide_ids::MAINLINE_ACTION), nullptr)
        << "the page has nothing more to do for the objective";
    EXPECT_EQ(shown_target(router, guide_ids::CONFIRM_CARD), nullptr);
    h.screenshot(std::string("market_objective_met_") + row.route);
  }
}

TEST(MarketPagesSmallPhoneTest, EveryPageFitsASmallPhone) {
  // The design page drawn into a small phone's window, as the market's pages are still laid
  // out; the sweep's 720 x 1280 cases lay them out at the phone's own size.
  ScreenHarness h(ScreenHarness::PHONE_SMALL, ScreenHarness::PORTRAIT);
  TV_REQUIRE_SCREEN(h);
  AppRouter* router = start_router(h);
  for (const char* r : {"market", "grain_market", "general_store", "trade_orders", "pawn_shop"}) {
    SCOPED_TRACE(r);
    router->navigate_to(r, Value::object(), true);
    h.frames(3);
    expect_fits(h);
    if (std::string(r) == "pawn_shop") {
      EXPECT_TRUE(whole_on_screen(h, h.find_text("典当"))) << "the pledge button stands above the fold";
    }
    EXPECT_THAT(h.screenshot(std::string("market_small_") + r), HasSubstr(".png"));
  }
  gfx::LayoutRegistry::shared().remove(RouteTable::scene_path("world_hub"));
}

// No services, session or router are set up, just the page by itself. It must show its waiting
// note, and a request for a trade must be dropped without a card, although the same kind of
// command opens one in a game.
TEST(MarketPagesAloneTest, WithoutAGameThePageWaitsForItsLedger) {
  ScreenHarness h;
  TV_REQUIRE_SCREEN(h);
  auto* screen = h.mount(std::make_unique<GrainMarketScreen>());
  h.frames(2);
  EXPECT_TRUE(h.find_text(MarketPageFrame::UNAVAILABLE_TEXT) != nullptr);
  screen->request_confirmation(Value{{"type", "market.buy_spot_grain"}, {"item_id", "millet_grain"}}, "买粮");
  EXPECT_FALSE(screen->confirmation_open());
}

// The pawn counter shows the cloth it would take as a bolt of cloth on its card, never as the character
// "布" on a disc; the tray holds only what is done with it.
TEST_F(MarketPagesTest, ThePawnCounterShowsThePledgeAsTheThingItIs) {
  open("pawn_shop");
  EXPECT_THAT(texts(), ::testing::Not(::testing::Contains("布"))) << "the item's initial on a disc";
  const std::string shot = h.screenshot("pawn_pledge_pictures");
  const std::vector<gfx::Control*> pictures = test::controls_named(router->current_screen(), "PledgePicture");
  // Guards the loop below, which would pass without checking anything if no picture had been
  // found.
  ASSERT_FALSE(pictures.empty());
  for (gfx::Control* p : pictures) EXPECT_TRUE(test::picture_drawn_at(shot, p->global_rect()));
}

namespace phone {

/// What the sweep finds wrong on the screen now, of the given kinds: its layout checks and the contrast of
/// its texts on the rendered picture.
std::vector<std::string> faults_of(ScreenHarness& h, const std::string& shot,
                                   const std::vector<std::string>& kinds) {
  std::vector<std::string> all = sweep::screen_faults(h.viewport());
  const std::string path = h.screenshot(shot);
  if (auto picture = gfx::Image::load(path))
    for (std::string& f : sweep::contrast_faults(gfx::TextFinder::seen_texts(&h.viewport()), *picture))
      all.push_back(std::move(f));
  std::vector<std::string> wanted;
  // A fault starts with its kind and a tab. The tab is part of the comparison, so a kind doesn't
  // match another that merely begins with the same letters. Name each kind once, as a fault is
  // added for every entry it matches.
  for (const std::string& f : all)
    for (const std::string& k : kinds)
      if (f.rfind(k + "\t", 0) == 0) wanted.push_back(f);
  return wanted;
}

struct Phone {
  const char* name;
  gfx::Size2i size;
};
// The name goes into the traces and the screenshot names, which keeps the pictures of the two
// sizes apart.
constexpr Phone PHONES[] = {{"720", ScreenHarness::PHONE_SMALL}, {"1080", ScreenHarness::PORTRAIT}};

}  // namespace phone

// Each page laid out at the phone's own size: the top bar's figures, the grain cards, the contract
// buttons and the tabs keep to the screen and to their boxes, nothing is cut short, and the words on
// the dark wood and on the paper of the card read.
TEST(MarketPagesPhoneTest, EveryPageKeepsToItsPhoneAndReads) {
  for (const phone::Phone& p : phone::PHONES) {
    SCOPED_TRACE(p.name);
    ScreenHarness h(p.size);
    TV_REQUIRE_SCREEN(h);
    AppRouter* router = start_router(h);
    // A purse and stores as they stand after some days of play: the longest figures the bar shows.
    GameDataCenter* hub = router->game_data_center();
    ASSERT_NE(hub, nullptr);
    {
      // The played game lives just long enough to give its save, which the session's own hub then
      // loads. The page and router under test stay the ones started above.
      const std::unique_ptr<GameDataCenter> played = new_test_game(play::play_options());
      ASSERT_TRUE(play::CarefulPlayer(*played).play_to_day(10));
      hub->load_save(played->to_save());
    }
    for (const char* r : {"market", "grain_market", "general_store", "trade_orders", "pawn_shop"}) {
      SCOPED_TRACE(r);
      router->navigate_to(r, Value::object(), true);
      h.frames(3);
      EXPECT_THAT(
          phone::faults_of(h, std::string("market_phone_") + p.name + "_" + r,
                           {"cut", "ellipsis", "clip", "outside", "border", "edge", "contrast", "overlap"}),
          IsEmpty());
      if (std::string(r) == "general_store")
        for (const char* tab : {"日用", "材料", "卖货"}) {
          SCOPED_TRACE(tab);
          // A tab with nothing on it shows its note, with nothing to fit.
          if (!h.tap_text(tab)) continue;
          h.frames(3);
          // On the three-column grid a sale card cuts its long price hint short; the panel beside it
          // reads it whole.
          const bool cards_cut_hint = std::string(tab) == "卖货" && p.size.w >= 1080;
          // Contrast and overlap are left out for the tabs. Cut short text is still checked
          // wherever the sale cards have room, so at 720 all three tabs are held to it.
          std::vector<std::string> kinds = {"cut", "clip", "outside", "border", "edge"};
          if (!cards_cut_hint) kinds.push_back("ellipsis");
          EXPECT_THAT(phone::faults_of(h, std::string("market_phone_") + p.name + "_store_" + tab, kinds),
                      IsEmpty());
        }
      // The square has no shop title to compare, so it leaves before the check on the bar.
      if (std::string(r) == "market") continue;
      // The full title is the bar's alone: the shop's sign reads its short name.
      const auto* page = dynamic_cast<MarketPageFrame*>(router->current_screen());
      ASSERT_NE(page, nullptr);
      const std::string title = ViewReads::text(page->view(), "title");
      const std::vector<std::string> seen = h.visible_texts();
      // Whole texts are counted. Below a width of 900 the full title must not appear at all, so 0
      // at 720; at 1080 it must appear exactly once, and a second copy on the shop's sign would
      // fail.
      EXPECT_EQ(std::count(seen.begin(), seen.end(), title), p.size.w < 900 ? 0 : 1) << title;
    }
    router->navigate_to("grain_market", Value::object(), true);
    h.frames(3);
    ASSERT_TRUE(h.tap_text("买入粟米粮契", true));
    h.frames(3);
    EXPECT_THAT(phone::faults_of(h, std::string("market_phone_card_") + p.name, {"contrast", "cut", "clip"}),
                IsEmpty())
        << "what the deal costs, in red on the card's paper";
    // Removed at the end of every pass, because the next size starts a new router and registers
    // the probe again.
    gfx::LayoutRegistry::shared().remove(RouteTable::scene_path("world_hub"));
  }
}

}  // namespace
}  // namespace tv::ui::test
