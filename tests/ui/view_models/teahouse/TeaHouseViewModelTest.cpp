// The tea house's view: a real game's guest book and commission card played
// through the card's own commands, then the refresh, header and talk rules.

#include "ui/view_models/teahouse/TeaHouseViewModel.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

// Plays the tea house view two ways: against a real chapter-1 hub, where the command found in the
// view is dispatched back and the view is built again, and against small hand-made snapshots that
// hold little more than the keys a rule reads. The hub tests set the resource root and reset the
// player-facing names before the game is created. A view is a plain result of the snapshot it was
// built from, so a test has to take a new snapshot after a dispatch to see its effect. The helper
// here supplies the release config for the commission test, and gives an empty object when the
// file can't be read or parsed.
Value release_all_on() {
  const auto text = files::read_text("res://config/release/internal_all_on.json");
  const auto parsed = text ? parse_json(*text) : std::nullopt;
  return parsed ? *parsed : Value::object();
}

// Walks the card through three dispatched commands: accept, one of two choices, then hear the
// outcome. The command comes from the card itself each time, so a card whose command the game
// refuses fails here even if its texts are right.
TEST(TeaHouseViewModelTest, TheCommissionCardLeadsFromAvailableToCompleted) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"release_config", release_all_on()}});
  // Builds the whole view again from the hub's current snapshot on each call. The result held in c
  // goes stale after a dispatch or a replace_state, hence the repeated c = card() below.
  auto card = [&] {
    return TeaHouseViewModel::build_tea_house_view(*hub->snapshot())["gossip"]["commission"];
  };

  Value c = card();
  EXPECT_EQ(c["summary_title"], "断粮的货郎");
  EXPECT_EQ(c["status"], "available");
  // The size is asserted, not just expected, because the next lines index into the list.
  ASSERT_EQ(c["actions"].size(), 1u);
  EXPECT_EQ(c["actions"][0]["title"], "接下委托");
  ASSERT_TRUE(get_bool(hub->dispatch(c["actions"][0]["command"]), "success"));

  // One sweet potato is one short of the two that the sharing choice needs, so that choice locks
  // while the other stays open. The edit reaches the game through replace_state.
  Value state = hub->state();
  state["inventory"]["sweet_potato"] = 1;
  hub->replace_state(state);
  c = card();
  ASSERT_EQ(c["actions"].size(), 2u);
  // Refers into c, so it must not be used after the next c = card().
  const Value& share = c["actions"][0];
  EXPECT_EQ(share["state"], "locked");
  EXPECT_EQ(share["disabled_reason"], "物资尚未备齐");
  // The locked row joins its own text with need and stock. The item name is looked up, so the
  // expectation follows the name table and not a literal.
  EXPECT_EQ(share["description"], "从仓里拿两个红薯给孩子垫肚子。｜需" +
                                      PlayerFacingNames::name_of("sweet_potato") + "2份，仓中1份");
  EXPECT_EQ(c["actions"][1]["state"], "available");
  ASSERT_TRUE(get_bool(hub->dispatch(c["actions"][1]["command"]), "success"));

  c = card();
  ASSERT_EQ(c["actions"].size(), 1u);
  EXPECT_EQ(c["actions"][0]["title"], "听取后续");
  ASSERT_TRUE(get_bool(hub->dispatch(c["actions"][0]["command"]), "success"));
  c = card();
  EXPECT_EQ(c["status"], "completed");
  EXPECT_TRUE(c["actions"].empty());

  // With the feature only in shadow, the stored commission shows no card.
  Value snapshot = *hub->snapshot();
  snapshot["release_overview"]["features"]["week4_tea_requests"] = "shadow";
  EXPECT_TRUE(TeaHouseViewModel::build_tea_house_view(snapshot)["gossip"]["commission"].empty());
}

// The guest book has to be opened by a dispatch before the snapshot is taken.
TEST(TeaHouseViewModelTest, ARealGuestBookListsItsVisitorsWithTheirHireCommands) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  hub->dispatch(Value{{"type", "roster.view_guest_book"}});
  const Value book = TeaHouseViewModel::build_tea_house_view(*hub->snapshot())["guest_book"];
  // Without this check an empty list would let the loop below pass with nothing compared.
  ASSERT_FALSE(book["candidates"].empty());
  for (const Value& c : book["candidates"]) {
    EXPECT_EQ(get_string(c["command"], "type"), "roster.hire_candidate");
    EXPECT_EQ(c["command"]["candidate_id"], c["id"]);
    EXPECT_EQ(c["button_text"], get_bool(c, "can_hire") ? "招募" : "条件未齐");
  }
  // The whole three-day wait is still ahead right after the book is opened, so the refresh action
  // reads as not yet due.
  EXPECT_EQ(book["refresh_status"], "3日后换新");
  EXPECT_EQ(book["refresh_action"]["title"], "尚未到期");
}

// Days left are 3 - (today - last): refreshed on day 5, day 6 leaves 3 - 1 = 2 and day 8 leaves 0,
// so it is due. A last day of 0 means never refreshed and is due at once; the plain sum on day 1
// would have left 2 days.
TEST(TeaHouseViewModelTest, RefreshStatusAndTheRewardedEntry) {
  struct Case {
    const char* name;
    int64_t today, last, ad_day;
    bool ads;
    const char* status;
    // The rewarded entry is visible while ads are on and the free refresh is still waiting. It is
    // available if, besides that, the reward was not taken today, which claimed tells by
    // ad_refresh_day being equal to today.
    bool visible, available, claimed;
  };
  const Case cases[] = {
      {"never refreshed", 1, 0, 0, true, "今日可换一批", false, false, false},
      {"refreshed yesterday", 6, 5, 0, true, "2日后换新", true, true, false},
      {"due again", 8, 5, 0, true, "今日可换一批", false, false, false},
      {"rewarded today", 6, 5, 6, true, "2日后换新", true, false, true},
      {"ads off", 6, 5, 0, false, "2日后换新", false, false, false},
  };
  for (const Case& c : cases) {
    const Value snapshot{{"calendar_clock", Value{{"absolute_day", c.today}}},
                         {"roster", Value{{"last_refresh_day", c.last}, {"ad_refresh_day", c.ad_day}}},
                         {"ad_policy_overview", Value{{"roster_refresh_enabled", c.ads}}}};
    const Value book = TeaHouseViewModel::build_tea_house_view(snapshot)["guest_book"];
    EXPECT_EQ(book["refresh_status"], c.status) << c.name;
    // Wrapped in std::string so that the texts are compared; two bare char pointers would compare
    // addresses.
    EXPECT_EQ(get_bool(book["refresh_action"], "enabled"), std::string(c.status) == "今日可换一批") << c.name;
    EXPECT_EQ(get_bool(book["ad_refresh"], "visible"), c.visible) << c.name;
    EXPECT_EQ(get_bool(book["ad_refresh"], "available"), c.available) << c.name;
    EXPECT_EQ(get_bool(book["ad_refresh"], "claimed_today"), c.claimed) << c.name;
    // The exposure is reported under the placement id, not the kind.
    EXPECT_EQ(book["ad_refresh"]["placement"], "roster_refresh_daily") << c.name;
  }
  // This snapshot has no calendar_clock, so the day comes from the top-level key: 6 - 5 leaves 2
  // days.
  const Value locked = TeaHouseViewModel::build_tea_house_view(
      Value{{"day", 6}, {"roster", Value{{"last_refresh_day", 5}}}})["guest_book"]["refresh_action"];
  EXPECT_EQ(locked["disabled_reason"], "来客簿三日一换，2日后换新。");
}

// Compact numbers are cut, not rounded: 10999 is 1.0999万 and shows 1.0万, where rounding would give
// 1.1万. Below 10000 the digits stay as they are.
TEST(TeaHouseViewModelTest, HeaderAndTalk) {
  EXPECT_EQ(TeaHouseViewModel::compact_number(9999), "9999");
  EXPECT_EQ(TeaHouseViewModel::compact_number(10000), "1.0万");
  EXPECT_EQ(TeaHouseViewModel::compact_number(10999), "1.0万");
  // One snapshot sets up a different outcome for each of the four talk actions: no sweet potato
  // ridge yet, a gossip reply already made on the same day 4, too little energy at 1, and one that
  // energy 1 does not block.
  const Value view = TeaHouseViewModel::build_tea_house_view(Value{
      {"market", Value{{"silver_wen", 2500}}},
      {"energy", 1},
      {"prestige", 12},
      {"village_attitude", -10},
      {"day", 4},
      {"reputation_events", Value::array({Value{{"day", 4}, {"command", "reputation.reply_gossip"}}})}});
  EXPECT_EQ(view["header"]["silver_text"], PlayerFacingNames::format_money_wen(2500, true));
  EXPECT_EQ(view["header"]["energy_text"], "力 1/100");
  EXPECT_EQ(view["gossip"]["summary_body"], "村人半信半疑，当前名望12。茶桌上的风向正在松动。");
  const Value& actions = view["gossip"]["actions"];
  EXPECT_EQ(actions[0]["disabled_reason"], "等红薯起垄后再说");
  EXPECT_EQ(actions[1]["disabled_reason"], "今日已说过") << "the day's talk comes before the energy";
  EXPECT_EQ(actions[2]["disabled_reason"], "体力不足，先留些气力");
  EXPECT_EQ(actions[3]["state"], "available");
  EXPECT_EQ(view["gossip"]["entries"][0]["speaker"], "茶馆掌柜");
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The view is due when the book is unseen or when the active objective asks for it. The third row
// has both the seen flag and the objective, and shows that the objective wins.
TEST(TeaHouseViewModelTest, OpeningTheGuestBookIsRecordedWhileUnseenOrAskedFor) {
  struct Row {
    Value snapshot;
    bool due;
  };
  const Row rows[] = {
      {Value::object(), true},
      {Value{{"roster", Value{{"guest_book_seen", true}}}}, false},
      {Value{{"roster", Value{{"guest_book_seen", true}}},
             {"active_objective", Value{{"quest_id", "open_guest_book"}}}},
       true},
  };
  // The snapshot is dumped on failure since the rows carry no name.
  for (const Row& row : rows)
    EXPECT_EQ(get_bool(TeaHouseViewModel::build_tea_house_view(row.snapshot), "guest_book_view_due"), row.due)
        << row.snapshot.dump();
}

}  // namespace
}  // namespace tv
