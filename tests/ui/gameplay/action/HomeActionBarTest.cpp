// The home action bar: card order and slots for a stage, a pending event and a
// waiting story; rest, urgency and management pressure; stamping and locks.

#include "ui/gameplay/action/HomeActionBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/gameplay/action/Chapter1ActionDirector.h"

namespace tv {
namespace {

// Builds a director from three small JSON tables (actions, stages, beats), hands it states that
// differ in a few fields, and compares the cards it returns. Card ids are checked in order, since
// the slot of a card is part of the rule; then single fields such as cost, state, route and
// command are read. The stage or beat found in the state picks the actions, and the survival
// offer, the story gate and the quest system then change them. The tables are shared by the tests,
// so a changed record or revision shows up in many expectations.
Value J(const char* text) { return *parse_json(text); }

// Each record is here for one rule: the U cards and D are deadlock_only, with D also tied to a
// beat scope; NAV has a route but no command; the CH records name a mainline choice in different
// ways, with and without a cost_text of their own. A, B and C are plain fillers without a command,
// so a test can see what the bar adds by itself.
const char* ACTIONS = R"({"actions":[
  {"id":"rest_conserve","title":"歇息保力","cost_text":"一时辰"},
  {"id":"read_mainline_story","title":"翻开主线","director_only":true,"target_route":"story_cinematic",
   "execute_mode":"cinematic","command":{"type":"mainline.consume_story"}},
  {"id":"A","title":"甲"},{"id":"B","title":"乙"},{"id":"C","title":"丙"},
  {"id":"U1","deadlock_only":true},{"id":"U2","deadlock_only":true},{"id":"U3","deadlock_only":true},
  {"id":"U4","deadlock_only":true},
  {"id":"D","deadlock_only":true,"beat_scopes":["beat_scope"]},
  {"id":"NAV","director_only":true,"target_route":"farm_field"},
  {"id":"CH","mainline_choice_id":"c14","cost_text":"耗口粮"},
  {"id":"CH_BARE","mainline_choice_id":"c14"},
  {"id":"CH_SAME","mainline_choice_id":"c14","cost_text":"耗时1日2时辰"},
  {"id":"CH_CMD","command":{"type":"mainline.select_choice","choice_id":"c3"}}]})";

// Revision 2 is the number the cards and their commands must carry as action_revision. A stage is
// picked by matching current_node_id against story_node_ids. The "ghost" action in "mix" has no
// record in ACTIONS on purpose, and "three" lists no rest action, so its bar ends without one.
const char* STAGES = R"({"revision":2,"stages":[
  {"id":"abc","active_when":{"story_node_ids":["abc"]},"actions":["A","B","C","rest_conserve"]},
  {"id":"three","active_when":{"story_node_ids":["three"]},"actions":["A","B","C"]},
  {"id":"urg","active_when":{"story_node_ids":["urg"]},"actions":["A","B","rest_conserve"]},
  {"id":"dl","active_when":{"story_node_ids":["dl"]},"actions":["D","A","rest_conserve"]},
  {"id":"mix","active_when":{"story_node_ids":["mix"]},"actions":["NAV","A","ghost","rest_conserve"]}]})";

// The choice_effects give c14 a time of 14 shichen and c3 a time of 3, which the choice cards must
// turn into cost text. The beat_scope id is the one D names in its beat_scopes.
const char* BEATS = R"({"beats":[
  {"id":"beat_story","stage_id":"story_stage","action_set":["A","rest_conserve"]},
  {"id":"beat_choice","action_set":["CH","CH_BARE","CH_SAME","CH_CMD"],
   "choice_effects":{"c14":{"time_change":{"shichen":14}},"c3":{"time_change":{"shichen":3}}}},
  {"id":"beat_scope","action_set":["D","A","rest_conserve"]}]})";

// Plenty of supplies, so no management card appears unless a case asks for one.
Value calm(const char* extra) {
  // Starting amounts are high enough to keep shortages out of the bar: 20 clean water, 10 wood and
  // 10 fuel.
  Value s = J(R"({"inventory":{"wood_bundle":10,"fuel":10,"clean_water":20},"satiety":60})");
  const Value more = J(extra);
  // The overlay is shallow: an extra that brings its own "inventory" replaces the whole record. A
  // case giving only clean_water, dirty_water and wood_bundle therefore has no fuel entry left.
  for (const auto& [k, v] : more.items()) s[k] = v;
  return s;
}

// Keeps the order of the cards, so comparing two id lists checks membership, slot and count at
// once.
std::vector<std::string> ids(const Value& bar) {
  std::vector<std::string> out;
  for (const Value& c : bar) out.push_back(get_string(c, "id"));
  return out;
}

// Plays the part of the survival side's offer. Four deadlock cards are available at once, more
// than an urgent bar with rest and management has room for, and A carries a state and a success
// rate that its ACTIONS record lacks.
const Value URGENT_OFFER = J(R"({"actions":[{"id":"U1","deadlock_only":true,"state":"available"},
  {"id":"U2","deadlock_only":true,"state":"available"},{"id":"U3","deadlock_only":true,"state":"available"},
  {"id":"U4","deadlock_only":true,"state":"available"},{"id":"A","success_rate":0.5,"state":"recommended"}]})");

class HomeActionBarTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so no test sees a director that another one has
  // used.
  Chapter1ActionDirector director{J(ACTIONS), J(STAGES), J(BEATS)};
  // Left at their defaults, the empty records mean that survival offers nothing and no story gate
  // is given.
  Value bar(const Value& state, const Value& survival = Value::object(),
            const Value& gate = Value::object()) {
    return director.build_home_actions(state, survival, gate);
  }
};

using Ids = std::vector<std::string>;

struct BarCase {
  const char* name;
  Value state;
  Value survival;
  Ids expected;
};

// The cases pin how cards compete for four slots: what leads, what is pushed out, and what may not
// be replaced.
TEST_F(HomeActionBarTest, GeneralBarSlots) {
  // With critical_days 1 on "urg" the offered emergencies lead; rest_conserve holds slot four and
  // the food card slot three, which leaves room for U1 and U2 only. On "abc" with food_days 0.5
  // the management card would take C's place, but C is recommended, so B gives way instead: A,
  // management_food, C, rest_conserve. When A, B and C are all recommended, there is nothing to
  // replace and no management card appears. The same 0.5 on "three" adds nothing either, because
  // that bar has only three cards.
  const BarCase cases[] = {
      {"stage actions then rest",
       calm(R"({"current_node_id":"abc"})"),
       Value::object(),
       {"A", "B", "C", "rest_conserve"}},
      {"three cards get no management card",
       calm(R"({"current_node_id":"three","economy":{"food_days":0.5}})"),
       Value::object(),
       {"A", "B", "C"}},
      {"urgent cards first; rest takes the fourth; management the third",
       calm(R"({"current_node_id":"urg","critical_days":1,"economy":{"food_days":0.5}})"),
       URGENT_OFFER,
       {"U1", "U2", "management_food", "rest_conserve"}},
      {"urgent cards after stage when not urgent",
       calm(R"({"current_node_id":"three"})"),
       URGENT_OFFER,
       {"A", "B", "C", "U1"}},
      {"low water makes offered emergencies urgent",
       calm(R"({"current_node_id":"three","inventory":{"clean_water":3,"dirty_water":5,"wood_bundle":9}})"),
       URGENT_OFFER,
       {"U1", "U2", "U3", "U4"}},
      {"deadlock action hidden when not offered",
       calm(R"({"current_node_id":"dl"})"),
       Value::object(),
       {"A", "rest_conserve"}},
      {"deadlock action shown while its beat scope is open",
       calm(R"({"mainline_flow":{"active_beat_id":"beat_scope","phase":"task_active"}})"),
       Value::object(),
       {"D", "A", "rest_conserve"}},
      {"actions without a record are skipped",
       calm(R"({"current_node_id":"mix"})"),
       Value::object(),
       {"NAV", "A", "rest_conserve"}},
      {"management card spares what the bar recommends",
       calm(R"({"current_node_id":"abc","economy":{"food_days":0.5}})"),
       J(R"({"actions":[{"id":"C","state":"recommended"}]})"),
       {"A", "management_food", "C", "rest_conserve"}},
      {"a bar of recommended cards keeps them all",
       calm(R"({"current_node_id":"abc","economy":{"food_days":0.5}})"),
       J(R"({"actions":[{"id":"A","state":"recommended"},{"id":"B","state":"recommended"},
                        {"id":"C","state":"recommended"}]})"),
       {"A", "B", "C", "rest_conserve"}},
      {"empty stage gets the rest card",
       calm(R"({"current_node_id":"nowhere"})"),
       Value::object(),
       {"rest_conserve"}},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case name
  // tells which one failed.
  for (const BarCase& c : cases) EXPECT_EQ(ids(bar(c.state, c.survival)), c.expected) << c.name;
}

// Only one management card fits, so when several pressures hold at once the bar has to choose. The
// second row has 1.5 days of food and 0.5 days of water, and the food warning wins; the fourth has
// both liu_pressure and public_unrest high, and liu wins.
TEST_F(HomeActionBarTest, ManagementPressureOrder) {
  struct P {
    const char* state;
    const char* id;
    const char* route;
  };
  const P cases[] = {
      {R"({"economy":{"food_days":0.5}})", "management_food", "inventory"},
      {R"({"economy":{"food_days":1.5,"water_days":0.5}})", "management_food_warn", "farm_field"},
      {R"({"economy":{"water_days":0.5}})", "management_water", "inventory"},
      {R"({"threat":{"liu_pressure":65,"public_unrest":90}})", "management_liu", "tea_house"},
      {R"({"inventory":{"wood_bundle":3,"fuel":1}})", "management_gather", "wasteland_map"},
  };
  for (const P& p : cases) {
    // Stage "abc" normally shows A, B, C and rest_conserve, so the management card is expected in
    // C's place.
    Value state = calm(R"({"current_node_id":"abc"})");
    const Value more = J(p.state);
    for (const auto& [k, v] : more.items()) {
      // Inventory is merged item by item. Assigning it whole, as calm() does, would drop the 20
      // clean water, and the wood and fuel row would no longer test those two alone.
      if (k == "inventory") {
        for (const auto& [ik, iv] : v.items()) state["inventory"][ik] = iv;
      } else {
        state[k] = v;
      }
    }
    const Value cards = bar(state);
    // Must stop here on a wrong count, because the checks below index cards[2].
    ASSERT_EQ(cards.size(), 4u) << p.id;
    EXPECT_EQ(ids(cards), (Ids{"A", "B", p.id, "rest_conserve"})) << p.id;
    EXPECT_EQ(get_string(cards[2], "target_route"), p.route) << p.id;
    EXPECT_EQ(get_string(cards[2], "cost"), "经营") << p.id;
    // A management card only leads to a page: it has a route, but neither a command to send nor an
    // execute_mode.
    EXPECT_FALSE(has(cards[2], "command")) << p.id;
    EXPECT_FALSE(has(cards[2], "execute_mode")) << p.id;
  }
}

TEST_F(HomeActionBarTest, CardsAreStampedAndLockedCardsCarryNoCommand) {
  const Value cards = bar(calm(R"({"current_node_id":"mix"})"), URGENT_OFFER);
  // The stamp is checked on whatever cards come out, those from the stage and those from the offer
  // alike, so a new source of cards that forgets it fails here.
  for (const Value& c : cards) {
    EXPECT_EQ(get_string(c, "expected_stage_id"), "mix") << get_string(c, "id");
    EXPECT_EQ(get_int(c, "action_revision"), 2) << get_string(c, "id");
    // director_only serves the choosing of cards and must not reach the page that shows them.
    EXPECT_FALSE(has(c, "director_only"));
    // The command repeats the card's stamp because the guard is given the command and not the
    // card.
    if (const Value* cmd = find(c, "command")) {
      EXPECT_EQ(get_string(*cmd, "expected_stage_id"), "mix");
      EXPECT_EQ(get_int(*cmd, "action_revision"), 2);
    }
  }
  // NAV has a target_route and no command in its record, which makes it a card that navigates and
  // sends nothing.
  EXPECT_EQ(get_string(cards[0], "execute_mode"), "navigate");
  EXPECT_FALSE(has(cards[0], "command"));
  // Both values come from URGENT_OFFER: the survival entry for A is laid over the plain record
  // from ACTIONS.
  EXPECT_EQ(get_string(cards[1], "state"), "recommended");
  EXPECT_DOUBLE_EQ(get_float(cards[1], "success_rate"), 0.5);
  // A's record holds no command, so the director makes one that runs the action by its id and
  // stamps it with the stage and revision.
  EXPECT_EQ(
      cards[1]["command"],
      J(R"({"type":"survival.execute_action","action_id":"A","expected_stage_id":"mix","action_revision":2})"));
  EXPECT_EQ(get_string(cards[2], "cost"), "一时辰");  // cost follows cost_text
  // A card built here and pressed once the stage moved on is refused by the guard.
  Value later = calm(R"({"current_node_id":"abc"})");
  // The explicit default of true matters: an answer lacking "valid" would count as valid and fail
  // the test, so the refusal has to be stated.
  EXPECT_FALSE(get_bool(director.validate_command_context(later, cards[1]["command"]), "valid", true));
  // The very same command passes on a state that is still at "mix", which shows that the stage
  // made the difference.
  EXPECT_TRUE(get_bool(
      director.validate_command_context(calm(R"({"current_node_id":"mix"})"), cards[1]["command"]), "valid"));
}

TEST_F(HomeActionBarTest, PendingEventBar) {
  // Five options meet four slots: the fifth is dropped, and rest gets no card because nothing is
  // left for it.
  const Value four = bar(calm(R"({"chapter1_phase":{"pending_event":{"id":"bandit_warning","options":[
      {"id":"fortify","title":"连夜修墙","desc":"把院墙加高一截，再派两人轮流守夜看住后门和水井边的暗道"},
      {"id":"bribe_scouts"},{"id":"share_rations"},{"id":"ignore"},{"id":"fifth"}]}}})"));
  // An id is put together as chapter1, the event id and the option id, so equal option ids in two
  // events stay apart.
  EXPECT_EQ(ids(four), (Ids{"chapter1_bandit_warning_fortify", "chapter1_bandit_warning_bribe_scouts",
                            "chapter1_bandit_warning_share_rations", "chapter1_bandit_warning_ignore"}));
  EXPECT_EQ(get_string(four[0], "title"), "连夜修墙");
  // The option's desc is 27 characters long; the card keeps the first 23 and ends with the
  // ellipsis, 24 in all.
  EXPECT_EQ(get_string(four[0], "description"), "把院墙加高一截，再派两人轮流守夜看住后门和水井…");
  // The state gives no cost or icon for the option, so both are looked up from its event and
  // option ids.
  EXPECT_EQ(get_string(four[0], "cost"), "木料4 · 石料2 · 劳力4");
  EXPECT_EQ(get_string(four[0], "icon_text"), "守");
  // The first option is marked primary and the one after it secondary, by position.
  EXPECT_EQ(get_string(four[0], "type"), "primary");
  EXPECT_EQ(get_string(four[1], "type"), "secondary");
  // bribe_scouts has neither title nor desc in the state, so the card falls back to general
  // wording instead of staying blank.
  EXPECT_EQ(get_string(four[1], "title"), "落笔处置");
  EXPECT_EQ(get_string(four[1], "description"), "按眼下情势处置。");
  EXPECT_EQ(get_string(four[3], "icon_text"), "夜");
  // While an event is pending, the stage id is "pending_" followed by the event id. A command
  // built for the event is thereby tied to it and does not match an ordinary stage.
  EXPECT_EQ(four[0]["command"], J(R"({"type":"chapter1.resolve_event","event_id":"bandit_warning",
      "choice_id":"fortify","expected_stage_id":"pending_bandit_warning","action_revision":2})"));

  // Three options leave one slot free, so the rest card comes back in the fourth. The day-30 flag
  // is set to show that its title changes even while it is locked.
  const Value three = bar(calm(R"({"story_flags":{"chapter1_day30_summary_completed":true},
      "chapter1_phase":{"pending_event":{"id":"refugee_arrival","options":[{"id":"relief"},{"id":"refuse"},{"id":"odd"}]}}})"));
  EXPECT_EQ(ids(three), (Ids{"chapter1_refugee_arrival_relief", "chapter1_refugee_arrival_refuse",
                             "chapter1_refugee_arrival_odd", "rest_conserve"}));
  EXPECT_EQ(get_string(three[1], "icon_text"), "门");
  // "odd" is an option without a cost of its own, so it gets the general line.
  EXPECT_EQ(get_string(three[2], "cost"), "此事会写进沈家账页");
  const Value& rest = three[3];
  // The reason stands in cost_text as well as in disabled_reason, replacing the usual cost.
  // Without a command the locked card has nothing to send.
  EXPECT_EQ(get_string(rest, "state"), "locked");
  EXPECT_EQ(get_string(rest, "disabled_reason"), "先处置眼前急报，再收束今日事务。");
  EXPECT_EQ(get_string(rest, "cost_text"), "先处置眼前急报，再收束今日事务。");
  EXPECT_EQ(get_string(rest, "title"), "推进一旬");
  EXPECT_FALSE(has(rest, "command"));

  // An event without options leaves no choice cards, yet the bar is not empty: the rest card
  // remains.
  const Value none = bar(calm(R"({"chapter1_phase":{"pending_event":{"id":"liu_rent"}}})"));
  EXPECT_EQ(ids(none), (Ids{"rest_conserve"}));

  // The action context names each option's cost and disc as its card shows them, for the
  // pages that list the options themselves.
  for (const char* state : {R"({"chapter1_phase":{"pending_event":{"id":"bandit_warning","options":[
          {"id":"fortify"},{"id":"bribe_scouts"},{"id":"share_rations"},{"id":"ignore"}]}}})",
                            R"({"chapter1_phase":{"pending_event":{"id":"refugee_arrival","options":[
          {"id":"relief"},{"id":"refuse"},{"id":"odd"}]}}})"}) {
    // One state feeds both the context and the bar, so a difference can only come from the two
    // ways of working out the costs and icons.
    const Value s = calm(state);
    const Value faces = director.resolve_action_context(s)["event_options"];
    for (const Value& card : bar(s)) {
      // The refugee_arrival bar has a free slot and ends with the rest card, which is no option
      // and has no entry in event_options.
      if (get_string(card, "id") == "rest_conserve") continue;
      const std::string option = get_string(card["command"], "choice_id");
      SCOPED_TRACE(option);
      EXPECT_EQ(faces[option]["cost"], card["cost"]);
      EXPECT_EQ(faces[option]["icon_text"], card["icon_text"]);
    }
  }
}

TEST_F(HomeActionBarTest, StoryWaitingBar) {
  const Value waiting = calm(R"({"mainline_flow":{"active_beat_id":"beat_story","phase":"story_pending",
      "pending_story_ids":["first_meal"]}})");
  const Value open = bar(waiting);
  // The beat's action_set also holds A, but a waiting story pushes ordinary actions aside until it
  // is read.
  EXPECT_EQ(ids(open), (Ids{"read_mainline_story", "rest_conserve"}));
  EXPECT_EQ(get_string(open[0], "execute_mode"), "cinematic");
  EXPECT_EQ(get_string(get_dict(open[0], "command"), "type"), "mainline.consume_story");
  // Rest is locked while the story can be read now, so the day cannot be ended past it.
  EXPECT_EQ(get_string(open[1], "state"), "locked");
  EXPECT_EQ(get_string(open[1], "disabled_reason"), "先看完眼前这段剧情，再收束今日事务。");

  // A gate with available false keeps the story card in view but locks it, and the gate's mainline
  // body becomes the text shown in place of a cost.
  const Value closed =
      bar(waiting, Value::object(), J(R"({"available":false,"mainline":{"body":"夜深了，明早再读。"}})"));
  EXPECT_EQ(ids(closed), (Ids{"read_mainline_story", "rest_conserve"}));
  EXPECT_EQ(get_string(closed[0], "state"), "locked");
  EXPECT_EQ(get_string(closed[0], "cost_text"), "夜深了，明早再读。");
  EXPECT_FALSE(has(closed[0], "command"));
  EXPECT_NE(get_string(closed[1], "state"), "locked");  // the player may rest while the story waits
  EXPECT_TRUE(has(closed[1], "command"));

  // With critical_days 2 emergencies go ahead of the story, but the story and rest keep the last
  // two slots, so U3 is the one left out.
  Value urgent = waiting;
  urgent["critical_days"] = 2;
  const Value three_urgent = J(R"({"actions":[{"id":"U1","deadlock_only":true,"state":"available"},
      {"id":"U2","deadlock_only":true,"state":"available"},{"id":"U3","deadlock_only":true,"state":"available"}]})");
  EXPECT_EQ(ids(bar(urgent, three_urgent)), (Ids{"U1", "U2", "read_mainline_story", "rest_conserve"}));
}

TEST_F(HomeActionBarTest, ChoiceTimeCostRestAndRaid) {
  // A day has 12 shichen, so the 14 of choice c14 read as one day and two shichen.
  const Value cards =
      bar(calm(R"({"mainline_flow":{"active_beat_id":"beat_choice","phase":"task_active"}})"));
  ASSERT_EQ(ids(cards), (Ids{"CH", "CH_BARE", "CH_SAME", "CH_CMD"}));
  // A cost_text of its own is kept and the time is joined on after it; CH_BARE has none and shows
  // the time alone.
  EXPECT_EQ(get_string(cards[0], "cost_text"), "耗口粮 · 1日2时辰");
  EXPECT_EQ(get_string(cards[0], "cost"), "耗口粮 · 1日2时辰");
  EXPECT_EQ(get_string(cards[1], "cost"), "1日2时辰");
  // CH_SAME already has the same time in its text, so it is not added a second time.
  EXPECT_EQ(get_string(cards[2], "cost_text"), "耗时1日2时辰");
  EXPECT_EQ(get_string(cards[3], "cost"), "3时辰");  // the command's choice id
  // The choice id is only needed to look up the time and is taken off the finished card.
  EXPECT_FALSE(has(cards[0], "mainline_choice_id"));

  // Once the first month is summed, rest_conserve keeps its id and slot but moves the game on by
  // ten days, so its title and cost_text are replaced.
  const Value month =
      bar(calm(R"({"current_node_id":"abc","story_flags":{"chapter1_day30_summary_completed":true}})"));
  EXPECT_EQ(get_string(month[3], "title"), "推进一旬");
  EXPECT_EQ(get_string(month[3], "cost_text"), "推进到下一旬");

  // ACTIONS has no handle_active_raid record: the director makes this card itself whenever the
  // state holds a raid at this stage. It leads to the defense page, and rest stays locked beside
  // it.
  const Value raid = bar(calm(R"({"manor":{"night_raid":{"stage":"wave_choice"}}})"));
  ASSERT_EQ(ids(raid), (Ids{"handle_active_raid", "rest_conserve"}));
  EXPECT_EQ(get_string(raid[0], "title"), "处理庄园夜袭");
  EXPECT_EQ(get_string(raid[0], "target_route"), "defense_event");
  EXPECT_EQ(get_string(raid[0], "state"), "danger");
  EXPECT_FALSE(has(raid[0], "command"));
  EXPECT_EQ(get_string(raid[1], "state"), "locked");
  EXPECT_EQ(get_string(raid[1], "disabled_reason"), "夜袭账还没落，不能把今日草草翻过去。");
  EXPECT_FALSE(has(raid[1], "command"));
}

// A snapshot hands the bar the context and objective ids it already worked
// out: the cards are the plain bar's, and the context handed in is the one read.
TEST_F(HomeActionBarTest, BarFromAWorkedOutContextMatchesThePlainBar) {
  const Value gate_closed = J(R"({"available":false,"mainline":{"body":"先歇一歇"}})");
  struct Case {
    const char* name;
    Value state;
    Value survival;
    Value gate;
  };
  // One case for each way the bar is put together: a plain stage, an urgent one, an event, a story
  // behind a closed gate, and an open beat scope.
  const Case cases[] = {
      {"stage", calm(R"({"current_node_id":"abc"})"), Value::object(), Value::object()},
      {"urgent", calm(R"({"current_node_id":"urg","critical_days":1,"economy":{"food_days":0.5}})"),
       URGENT_OFFER, Value::object()},
      {"pending event",
       calm(R"({"chapter1_phase":{"pending_event":{"id":"refugee_arrival","options":[{"id":"relief"}]}}})"),
       Value::object(), Value::object()},
      {"story waiting behind a closed gate",
       calm(
           R"({"mainline_flow":{"active_beat_id":"beat_story","phase":"story_pending","pending_story_ids":["s1"]}})"),
       URGENT_OFFER, gate_closed},
      {"beat scope", calm(R"({"mainline_flow":{"active_beat_id":"beat_scope","phase":"task_active"}})"),
       Value::object(), Value::object()},
  };
  // The plain bar is compared with one given the context and the objective ids, and then with one
  // given the context and a null pointer. Null stands for ids not worked out yet and must lead to
  // the same cards.
  for (const Case& c : cases) {
    const Value plain = bar(c.state, c.survival, c.gate);
    const Value context = director.resolve_action_context(c.state);
    const Value objective_ids = director.objective_action_ids_in_context(c.state, context);
    EXPECT_EQ(objective_ids, director.get_objective_action_ids(c.state)) << c.name;
    EXPECT_EQ(director.build_home_actions_in_context(c.state, context, &objective_ids, c.survival, c.gate),
              plain)
        << c.name;
    EXPECT_EQ(director.build_home_actions_in_context(c.state, context, nullptr, c.survival, c.gate), plain)
        << c.name;
  }
  // The context handed in is used as given, not worked out again.
  const Value state = calm(R"({"current_node_id":"abc"})");
  // State and context disagree on purpose. "abc" would give four cards ending in rest, "three"
  // gives three, so the result tells which of them was read, and the stamp must follow the context
  // too.
  Value other = director.resolve_action_context(calm(R"({"current_node_id":"three"})"));
  const Value cards =
      director.build_home_actions_in_context(state, other, nullptr, Value::object(), Value::object());
  EXPECT_EQ(ids(cards), (Ids{"A", "B", "C"}));
  EXPECT_EQ(get_string(cards[0], "expected_stage_id"), "three");
}

TEST(HomeActionBarTextTest, ShichenTextAndShorten) {
  // Whole days leave out the shichen part: 12 gives one day and 36 gives three, while 14 gives one
  // day and two.
  const std::pair<int64_t, const char*> times[] = {{0, ""},     {-2, ""},         {3, "3时辰"},
                                                   {12, "1日"}, {14, "1日2时辰"}, {36, "3日"}};
  for (const auto& [n, text] : times) EXPECT_EQ(HomeActionBar::shichen_text(n), text) << n;
  // The line break becomes a space, which makes exactly five characters and so fits the limit of
  // 5.
  EXPECT_EQ(HomeActionBar::shorten("一二三\n四", 5), "一二三 四");
  // Six characters are over the limit of 5, so four are kept and the ellipsis is the fifth. The
  // limit counts characters, not the several bytes each of them takes in UTF-8.
  EXPECT_EQ(HomeActionBar::shorten("一二三四五六", 5), "一二三四…");
  EXPECT_EQ(HomeActionBar::shorten("一二三四五", 5), "一二三四五");
}

}  // namespace
}  // namespace tv

#include "ui/gameplay/quest/Chapter1QuestSystem.h"

namespace tv {
namespace {

// The active quest's call to action takes the first slot; rest still ends the bar.
TEST(HomeActionBarQuestTest, QuestCardLeadsTheBar) {
  // No state here sets the flag "never", so the objective stays unmet and the quest stays active
  // for the whole test.
  const Chapter1QuestSystem quests(J(R"({"quests":[{"id":"q","title":"去后山看地",
      "objectives":[{"type":"story_flag","flag":"never"}],
      "cta":{"action_id":"Q","title":"前往后山","target_route":"farm_field"}}]})"),
                                   Value::object());
  Chapter1ActionDirector director(J(ACTIONS), J(STAGES), J(BEATS));
  // The director is handed a pointer, so the quest system is declared before it and is destroyed
  // after it.
  director.set_quest_system(&quests);
  Value state = calm(R"({"current_node_id":"abc"})");
  // The quest section has to be filled in first, as the bar is built straight from this state
  // without a hub to prepare it.
  state["quest_state"] = quests.ensure_state_defaults(state);
  const Value cards = director.build_home_actions(state);
  // Q takes slot one and rest keeps slot four, which leaves two for the stage: A and B stay, C
  // goes.
  ASSERT_EQ(ids(cards), (Ids{"Q", "A", "B", "rest_conserve"}));
  EXPECT_EQ(get_string(cards[0], "title"), "前往后山");
  EXPECT_EQ(get_string(cards[0], "execute_mode"), "navigate");
  EXPECT_EQ(get_string(cards[0], "state"), "available");
  EXPECT_FALSE(has(cards[0], "command"));
  EXPECT_EQ(get_string(cards[0], "expected_stage_id"), "abc");

  // After the first hour the quest no longer takes a slot.
  state["story_flags"] = J(R"({"chapter1_first_hour_complete":true})");
  // With the first hour done, C is back in its slot although the quest itself is still unmet.
  EXPECT_EQ(ids(director.build_home_actions(state)), (Ids{"A", "B", "C", "rest_conserve"}));
}

// A quest waiting for its day locks only the action its beat names as the
// objective's: the chore that merely stands first on the stage stays open.
TEST(HomeActionBarQuestTest, AQuestsDayGateLocksOnlyTheActionItsBeatNames) {
  // The quest may start on day 5 and the state below stands on day 1, so its day gate is closed in
  // both runs.
  const Chapter1QuestSystem quests(J(R"({"quests":[{"id":"q","title":"垒墙","active_when":{"min_day":5},
      "objectives":[{"type":"story_flag","flag":"never"}]}]})"),
                                   Value::object());
  // The run without the name is the control: the same quest, beat and day, differing only in
  // objective_action_ids.
  for (const bool named : {false, true}) {
    Value beats = J(R"({"beats":[{"id":"beat_wall","quest_id":"q","action_set":["A","rest_conserve"]}]})");
    if (named) beats["beats"][0]["objective_action_ids"] = Value::array({"A"});
    Chapter1ActionDirector director(J(ACTIONS), J(STAGES), beats);
    director.set_quest_system(&quests);
    Value state = calm(R"({"calendar_clock":{"absolute_day":1},
        "mainline_flow":{"active_beat_id":"beat_wall","active_quest_id":"q","phase":"task_active"}})");
    state["quest_state"] = quests.ensure_state_defaults(state);
    const Value cards = director.build_home_actions(state);
    ASSERT_FALSE(cards.empty());
    ASSERT_EQ(get_string(cards[0], "id"), "A") << named;
    // Compares in both directions: A must be locked when the beat names it and must not be when it
    // does not.
    EXPECT_EQ(get_string(cards[0], "state") == "locked", named) << cards[0];
  }
}

}  // namespace
}  // namespace tv
