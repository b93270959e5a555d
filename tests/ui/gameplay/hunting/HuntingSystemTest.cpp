// The hunting ground: the begin gate in order, strikes by tool, a capture with
// fixed rolls paying its loot, failures and their costs, the once-a-day rule and
// cooldowns, the daily reset with a hunt left open, the read model's cards,
// the rewarded track refresh with the ad record behind it, and a real hub that
// hunts and refreshes through its reward check.

#include "ui/gameplay/hunting/HuntingSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

// The two animals differ on purpose-built points. The rabbit can be hunted with bare hands and has
// no unlock_day or cooldown_days, while the boar needs a spear, waits for its unlock_day of 4 and
// hides for 3 days after a hunt. Each reward pair is an inclusive range of pieces. The chances,
// damage, day counts and texts expected below are worked out from these numbers, so a change here
// must be carried into those expectations.
Value fixture_config() {
  return Value{
      {"daily_attempts", 2},
      {"animals",
       Value::array(
           {Value{{"id", "rabbit"},
                  {"name", "野兔"},
                  {"health", 3},
                  {"tools", {{"unarmed", 0.6}, {"simple_bow", 0.75}}},
                  {"rewards", {{"rabbit_meat", Value::array({1, 3})}, {"animal_bone", Value::array({0, 1})}}},
                  {"failure", {{"energy", -4}}}},
            Value{{"id", "boar"},
                  {"name", "野猪"},
                  {"health", 20},
                  {"unlock_day", 4},
                  {"cooldown_days", 3},
                  {"tools", {{"simple_spear", 0.5}, {"bow_and_spear", 0.7}}},
                  {"rewards", {{"boar_meat", Value::array({3, 5})}}},
                  {"failure", {{"energy", -8}, {"injury", 2}}}}})}};
}

// Gives the reward items the names that appear in player text; the capture body "野兔肉2、兽骨1" is
// built from the ids rabbit_meat and animal_bone through these entries.
Value fixture_catalog() {
  return Value{{"items", Value::array({Value{{"id", "rabbit_meat"}, {"name", "野兔肉"}},
                                       Value{{"id", "animal_bone"}, {"name", "兽骨"}},
                                       Value{{"id", "boar_meat"}, {"name", "野猪肉"}}})}};
}

// googletest builds a new fixture object for each test, so the hunting system and the watched id
// start fresh every time. The hunting rules take the game state as an argument, which lets a test
// hold several independent states against the one system.
class HuntingSystemTest : public ::testing::Test {
 protected:
  // The members below are constructed before SetUp runs, so the system already exists when the
  // resource root is set. The root and the player-facing names are shared by the whole process,
  // which is why they are set again for each test instead of relying on what an earlier one left.
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    // The check stands in for the ad record and accepts exactly one id. It compares without
    // trimming, so an id with spaces around it passes only if the module trims it before asking.
    sys.set_reward_check([this](const std::string& id) { return id == watched; });
  }

  HuntingSystem sys{fixture_config(), fixture_catalog()};
  std::string watched = "tx-watched";

  // The section is made for the same day as the clock, so the day does not read as a new one until
  // a test moves absolute_day. The default inventory is empty, which leaves bare hands as the only
  // tool, and the default weather lets a hunt begin.
  Value state(int64_t day = 5, Value inventory = Value::object()) const {
    Value s{{"calendar_clock", {{"absolute_day", day}, {"shichen", 3}}},
            {"weather", "drought_heat"},
            {"inventory", std::move(inventory)}};
    s["hunting"] = sys.initial_state_for_day(day);
    return s;
  }

  // Settles with `rolls`, then applies the module's change key as the hub does.
  Value run(Value& s, const Value& command, Value rolls = Value::array()) const {
    // The rolls come in by value, so whatever settle takes from them is lost to the caller. Tests
    // that check how many rolls were used call sys.settle directly with their own array.
    Value out = sys.settle(s, command, rolls);
    // Only the hunting section is written back. Inventory and resource changes stay in the
    // returned effects, so loot never reaches the state here and energy costs are checked on the
    // return value. A refusal has no effects and leaves the state as it was.
    if (const Value* change = find(out["effects"], "hunting_change")) sys.apply_section_change(s, *change);
    return out;
  }
};

// The arguments are taken by value and the type is added to that copy, so one set of arguments can
// serve several commands.
Value cmd(const char* type, Value args = Value::object()) {
  args["type"] = type;
  return args;
}

// Each row spoils a begin that would otherwise be judged on the animal and its tool, and expects
// the title of the gate that stops it. The order shows where two gates would refuse: on day 3 the
// boar is both too early and without a spear, and the answer is the early one.
TEST_F(HuntingSystemTest, TheBeginGateInOrder) {
  struct Row {
    const char* name;
    std::function<void(Value&)> setup;
    Value command;
    const char* title;
    bool ground;  // a refusal of the ground: the preview says nothing of the animal's day
  };
  const std::vector<Row> rows = {
      {"a hunt is open",
       [](Value& s) {
         // An id alone is enough for the session to count as open; the begin is refused before any
         // other field of the hunt is needed.
         s["hunting"]["active_session"] = Value{{"id", "h"}};
       },
       cmd("hunting.begin"), "猎场尚未收尾", true},
      {"unknown animal", [](Value&) {}, cmd("hunting.begin", {{"animal_id", "wolf"}}), "猎物未见", true},
      {"hunted today", [](Value& s) { s["hunting"]["daily_hunted_animals"] = Value::array({"rabbit"}); },
       cmd("hunting.begin"), "今日已猎过", true},
      {"no attempts left", [](Value& s) { s["hunting"]["daily_attempts_remaining"] = 0; },
       cmd("hunting.begin"), "今日猎场已歇", true},
      {"not yet", [](Value& s) { s["calendar_clock"]["absolute_day"] = 3; },
       cmd("hunting.begin", {{"animal_id", "boar"}}), "兽踪未现", false},
      {"storm", [](Value& s) { s["weather"] = "heavy_rain"; }, cmd("hunting.begin"), "暴雨封山", false},
      {"no spear", [](Value&) {}, cmd("hunting.begin", {{"animal_id", "boar"}}), "猎具不足", false},
  };
  for (const Row& r : rows) {
    Value s = state();
    r.setup(s);
    // Preview and settle are given the same untouched state, so their titles can be compared with
    // one expected value. Preview says more than settle: it also marks the refusal as blocked and
    // may carry the animal's day.
    const Value preview = sys.preview(s, r.command);
    EXPECT_FALSE(get_bool(preview, "available")) << r.name;
    EXPECT_EQ(preview["title"], r.title) << r.name;
    EXPECT_TRUE(get_bool(preview, "blocked")) << r.name;
    // day_unlocked is present only once the gate has got past the ground and reached the animal
    // itself. Its absence is therefore expected exactly in the rows whose ground flag is true.
    EXPECT_EQ(!has(preview, "day_unlocked"), r.ground) << r.name;
    Value rolls = Value::array();
    const Value out = sys.settle(s, r.command, rolls);
    EXPECT_EQ(out["result"]["title"], r.title) << r.name;
    // A refused begin must cost nothing, neither an attempt nor a mark on the animal, so the
    // effects have to be empty and not merely unsuccessful.
    EXPECT_TRUE(out["effects"].empty()) << r.name;
  }
  // The command names no animal and the rabbit is taken. Bare hands would also serve for it, but
  // with a bow in the inventory the hunt goes out with the bow.
  const Value open = sys.preview(state(5, Value{{"simple_bow", 1}}), cmd("hunting.begin"));
  EXPECT_TRUE(get_bool(open, "available"));
  EXPECT_EQ(open["body"], "携带简易弓追踪野兔。");
  EXPECT_EQ(open["tool_id"], "simple_bow");
}

// Damage depends on the tool and on the quality of the strike. With the bow, quality 0.65 gives 9
// and 1.5 gives 11. The reported figure is the force of the strike and not the health lost, since
// 9 is reported against a rabbit of 3 health. Even quality 0.0 still wounds, with 4 from bow and
// spear together.
TEST_F(HuntingSystemTest, StrikesWearTheAnimalDownByTool) {
  struct Row {
    Value inventory;
    const char* animal;
    double quality;
    int64_t damage;
  };
  const std::vector<Row> rows = {
      {Value::object(), "rabbit", 0.65, 1},
      {Value{{"simple_bow", 1}}, "rabbit", 0.65, 9},
      {Value{{"simple_bow", 1}}, "rabbit", 1.5, 11},
      {Value{{"simple_spear", 1}}, "boar", 0.65, 7},
      {Value{{"simple_spear", 1}, {"simple_bow", 1}}, "boar", 0.0, 4},  // both in hand: bow and spear
  };
  for (const Row& r : rows) {
    Value s = state(5, r.inventory);
    // The begin must go through run and not settle alone, because the strike needs the open
    // session that run writes back into the state. ASSERT stops here if it fails, as the damage
    // would then mean nothing.
    ASSERT_TRUE(get_bool(run(s, cmd("hunting.begin", {{"animal_id", r.animal}}))["result"], "success"));
    const Value hit = run(s, cmd("hunting.act", {{"quality", r.quality}}));
    EXPECT_EQ(hit["result"]["damage"], r.damage) << r.animal << r.quality;
  }
  Value s = state();
  run(s, cmd("hunting.begin"));
  // The open hunt belongs to day 5, so an id from day 1 does not match it and the strike is
  // refused. The hunt stays open, which the next line relies on.
  EXPECT_EQ(run(s, cmd("hunting.act", {{"session_id", "hunt_1_1"}}))["result"]["title"], "猎场账不符");
  EXPECT_EQ(run(s, cmd("hunting.resolve"))["result"]["title"], "猎物仍在挣扎");
  // Three bare-handed strikes use up the rabbit's 3 health. After that the hunt can only be
  // closed, and a further strike is refused instead of wearing the animal below zero.
  for (int i = 0; i < 3; ++i) run(s, cmd("hunting.act"));
  EXPECT_EQ(run(s, cmd("hunting.act"))["result"]["title"], "猎物已经力竭");
  EXPECT_FALSE(get_bool(sys.preview(s, cmd("hunting.act")), "available")) << "the preview agrees";
}

// The day's second hunt, three strikes of quality 0.8, clear weather:
// 0.60 + (-0.15 + 0.216) - 0.05 + 0.05 = 0.666.
TEST_F(HuntingSystemTest, ACaptureWithFixedRollsPaysItsLootAndStartsTheCooldown) {
  Value s = state();
  s["weather"] = "clear";
  // Makes this count as the second hunt of the day for the chance alone. The attempts are left at
  // 2, so the begin below brings them to 1, and the session id still ends in 1.
  s["hunting"]["recent_fatigue"] = 1;
  const Value begun = run(s, cmd("hunting.begin"));
  EXPECT_EQ(begun["result"]["title"], "发现野兔");
  EXPECT_EQ(begun["result"]["session_id"], "hunt_5_1");
  EXPECT_EQ(s["hunting"]["daily_attempts_remaining"], 1);
  // The day is noted when the hunt begins and not when the animal is caught, so an abandoned or
  // failed hunt starts the cooldown as well.
  EXPECT_EQ(s["hunting"]["animal_attempt_days"]["rabbit"], 5);
  for (int i = 0; i < 3; ++i) run(s, cmd("hunting.act", {{"quality", 0.8}}));

  // The first 0.5 is the capture roll and succeeds because it lies below 0.666. The second picks
  // from 1 to 3 pieces of meat and lands on the middle, 2. The third, just under 1, picks the top
  // of 0 to 1 bones, so 1. The 0.7 is there to be left over.
  Value rolls = Value::array({0.5, 0.5, 0.999999, 0.7});
  // settle takes its rolls from the front of this array, so the caller can see afterwards what was
  // used. The change must then be applied by hand further down.
  const Value out = sys.settle(s, cmd("hunting.resolve"), rolls);
  const Value& r = out["result"];
  ASSERT_TRUE(get_bool(r, "hunt_success")) << r;
  EXPECT_NEAR(get_float(r, "chance"), 0.666, 1e-9);
  EXPECT_EQ(r["outcome"], "captured");
  EXPECT_EQ(r["rewards"], (Value{{"rabbit_meat", 2}, {"animal_bone", 1}}));
  EXPECT_EQ(r["body"], "野兔已经收拾入袋：野兔肉2、兽骨1。");
  // The loot shown to the player and the loot paid must be the same, piece for piece.
  EXPECT_EQ(out["effects"]["inventory_change"], r["rewards"]);
  EXPECT_EQ(rolls, Value::array({0.7})) << "one capture roll and one per reward entry";
  sys.apply_section_change(s, out["effects"]["hunting_change"]);
  EXPECT_EQ(s["hunting"]["hunting_skill"], 1);
  EXPECT_TRUE(get_bool(s["hunting"]["first_capture_flags"], "rabbit"));
  // Closing a finished hunt again by its id is recognised and refused, so the loot cannot be paid
  // twice.
  EXPECT_EQ(run(s, cmd("hunting.resolve", {{"session_id", "hunt_5_1"}}))["result"]["title"], "猎获已经入仓");
  // One attempt is still left at this point; the refusal comes from the rabbit having been hunted
  // today and not from the count.
  EXPECT_EQ(run(s, cmd("hunting.begin"))["result"]["title"], "今日已猎过");
}

TEST_F(HuntingSystemTest, FailuresCostWhatTheAnimalSays) {
  Value s = state(5, Value{{"simple_spear", 1}});
  // Plain rain lowers the chance but leaves the ground open, unlike heavy_rain and storm.
  s["weather"] = "rain";
  run(s, cmd("hunting.begin", {{"animal_id", "boar"}}));
  // Seven strikes at the lowest quality must bring down 20 health, so each has to take at least 3.
  // Quality 0.0 also gives the poorest timing share of the chance: 0.50 for the spear less 0.15 is
  // 0.35, and the 27% shown leaves about 0.08 for the rain. The roll of 0.9 lies well above that.
  for (int i = 0; i < 7; ++i) run(s, cmd("hunting.act", {{"quality", 0.0}}));
  const Value lost = run(s, cmd("hunting.resolve"), Value::array({0.9}));
  EXPECT_EQ(lost["result"]["failure_reason"], "capture_check");
  EXPECT_EQ(lost["result"]["body"],
            "野猪体力已被压空，但最后收网没稳住。时机偏了，捕获把握27%，本次随机数90%高过把握；"
            "主要受出手时机偏、长矛收网把握偏低、雨天干扰影响。");
  EXPECT_EQ(lost["effects"]["resource_change"], (Value{{"energy", -8}}));
  // The injury travels in the hunting section, so run has applied it, while the 8 energy is only
  // reported in the effects.
  EXPECT_EQ(s["hunting"]["injury_level"], 2);

  // An escape takes no roll and reports a roll of 1.0; injury stops at 3.
  Value e = state(8, Value{{"simple_spear", 1}});
  // The boar's failure adds 2 to the injury, which would make 4 from here; the limit holds it at
  // 3.
  e["hunting"]["injury_level"] = 2;
  run(e, cmd("hunting.begin", {{"animal_id", "boar"}}));
  Value rolls = Value::array({0.0});
  // The alert of 140 is above the scale and is shown as 100%. The animal has not been struck, so
  // the text reports its full 20 of 20 health.
  const Value fled = sys.settle(e, cmd("hunting.escape", {{"reason", "alert"}, {"alert", 140}}), rolls);
  EXPECT_EQ(rolls.size(), 1u);
  EXPECT_EQ(fled["result"]["roll"], 1.0);
  EXPECT_EQ(fled["result"]["body"],
            "警觉达到100%，野猪被惊急挣开；还剩20/20体力。时机偏了，但出手太密会把猎物逼逃。");
  EXPECT_EQ(fled["effects"]["hunting_change"]["injury_level"], 3);

  // An abandoned hunt costs nothing more and stays spent for the day.
  Value a = state();
  run(a, cmd("hunting.begin"));
  const Value gave_up = run(a, cmd("hunting.abandon"));
  EXPECT_EQ(gave_up["result"]["title"], "收手回撤");
  EXPECT_FALSE(has(gave_up["effects"], "resource_change"));
  // An abandoned hunt is not listed among the completed sessions, yet the rabbit still counts as
  // hunted today and its attempt is not given back.
  EXPECT_TRUE(a["hunting"]["completed_session_ids"].empty());
  EXPECT_EQ(run(a, cmd("hunting.begin"))["result"]["title"], "今日已猎过");
}

TEST_F(HuntingSystemTest, CooldownsAndTheDailyReset) {
  Value s = state(5, Value{{"simple_spear", 1}});
  run(s, cmd("hunting.begin", {{"animal_id", "boar"}}));
  run(s, cmd("hunting.abandon"));
  // The boar was hunted on day 5 and hides for 3 days, so it returns on day 8. On day 7 that
  // leaves 1 day, and the refusal and the card must both say so, each in its own wording.
  s["calendar_clock"]["absolute_day"] = 7;
  const Value hiding = run(s, cmd("hunting.begin", {{"animal_id", "boar"}}));
  EXPECT_EQ(hiding["result"]["body"], "野猪惊遁入深山，约1日后才会再露踪迹。");
  EXPECT_EQ(sys.build_snapshot(s)["animals"][1]["blocked_text"], "野猪惊遁入深山，约1日后再现踪迹。");
  s["calendar_clock"]["absolute_day"] = 8;
  EXPECT_TRUE(get_bool(sys.preview(s, cmd("hunting.begin", {{"animal_id", "boar"}})), "available"));

  // A hunt left open across midnight: the day step resets the counters and keeps the hunt.
  Value open = state(5);
  run(open, cmd("hunting.begin"));
  // On the day the section was made for there is nothing to reset, so the day step writes no
  // change.
  EXPECT_TRUE(sys.daily_effects(open, Value::object()).empty());
  open["calendar_clock"]["absolute_day"] = 6;
  const Value fx = sys.daily_effects(open, Value::object());
  ASSERT_TRUE(has(fx, "hunting_change"));
  sys.apply_section_change(open, fx["hunting_change"]);
  EXPECT_EQ(open["hunting"]["daily_attempts_remaining"], 2);
  EXPECT_TRUE(open["hunting"]["daily_hunted_animals"].empty());
  // The hunt keeps the id with its first day in it, so a command that still carries hunt_5_1
  // matches after midnight.
  EXPECT_EQ(open["hunting"]["active_session"]["id"], "hunt_5_1");
  // Without an open hunt a new day already reads as reset; the stored section waits.
  Value idle = state(5);
  run(idle, cmd("hunting.begin"));
  run(idle, cmd("hunting.abandon"));
  idle["calendar_clock"]["absolute_day"] = 6;
  // The snapshot works out the new day's 2 attempts while the stored count stays at 1. Reading
  // must not write, and the day step also leaves the section alone when no hunt is open.
  EXPECT_EQ(sys.build_snapshot(idle)["daily_attempts_remaining"], 2);
  EXPECT_EQ(idle["hunting"]["daily_attempts_remaining"], 1);
  EXPECT_TRUE(sys.daily_effects(idle, Value::object()).empty());
  // A load keeps the stored counters, so a reloaded game holds the state it saved.
  EXPECT_EQ(sys.ensure_state_defaults(idle["hunting"], idle), idle["hunting"]);
  Value broken = idle;
  // Repair goes field by field: a session of the wrong type becomes an empty object, meaning no
  // open hunt, and a missing skill starts at 0.
  broken["hunting"]["active_session"] = "junk";
  broken["hunting"].erase("hunting_skill");
  const Value repaired = sys.ensure_state_defaults(broken["hunting"], broken);
  EXPECT_EQ(repaired["active_session"], Value::object());
  EXPECT_EQ(repaired["hunting_skill"], 0);
}

TEST_F(HuntingSystemTest, TheCardsOfTheDay) {
  Value s = state(3);
  const Value o = sys.build_snapshot(s);
  EXPECT_TRUE(get_bool(o["animals"][0], "available"));
  // The text names every tool that serves for the animal, owned or not; the inventory is empty
  // here and the bow is still listed.
  EXPECT_EQ(o["animals"][0]["tool_text"], "双手 / 简易弓");
  EXPECT_EQ(o["animals"][1]["blocked_text"], "第4日后，这片林地才会出现野猪踪迹。");
  EXPECT_FALSE(get_bool(o["animals"][1], "unlocked"));
  s["weather"] = "storm";
  const Value storm = sys.build_snapshot(s)["animals"][0];
  // The animal's day and the state of the ground are separate answers. In a storm the rabbit stays
  // unlocked but is not available, and no tool is chosen for it.
  EXPECT_TRUE(get_bool(storm, "unlocked"));
  EXPECT_FALSE(get_bool(storm, "available"));
  EXPECT_EQ(storm["tool_id"], "");
  EXPECT_EQ(storm["blocked_text"], "雨声盖住脚印和弓弦，今日不能进猎场。");
  s["weather"] = "sunny";
  s["hunting"]["daily_attempts_remaining"] = 0;
  const Value spent = sys.build_snapshot(s)["animals"][0];
  EXPECT_FALSE(get_bool(spent, "available"));
  // With the attempts spent the card keeps its ordinary tracking line, so whether a hunt can start
  // must be read from available and not from the presence of this text.
  EXPECT_EQ(spent["blocked_text"], "携带双手追踪野兔。");
  EXPECT_EQ(sys.build_snapshot(state())["tools"][1],
            (Value{{"id", "simple_bow"}, {"name", "简易弓"}, {"owned", false}}));
}

// The home's collection panel reads of each card what the overview says:
// whatever stops a hunt, the few values agree with the whole card.
TEST_F(HuntingSystemTest, ThePanelsReadOfTheCardsIsTheOverviews) {
  // Builds the expected panel from the full overview, so the short read is held against the long
  // one and no value is written down twice.
  auto panel_of = [](const Value& overview) {
    Value animals = Value::array();
    for (const Value& a : overview["animals"])
      animals.push_back(Value{
          {"unlocked", a["unlocked"]}, {"available", a["available"]}, {"blocked_text", a["blocked_text"]}});
    return Value{{"daily_attempts_remaining", overview["daily_attempts_remaining"]}, {"animals", animals}};
  };
  struct Case {
    const char* name;
    std::function<void(Value&)> set;
  };
  const std::vector<Case> cases = {
      {"an early day", [](Value&) {}},
      {"the storm closes the ground", [](Value& s) { s["weather"] = "storm"; }},
      {"the day's tracks are spent", [](Value& s) { s["hunting"]["daily_attempts_remaining"] = 0; }},
      {"hunted today",
       [this](Value& s) {
         s["calendar_clock"]["absolute_day"] = 5;
         // The test starts from a section made for day 3. Moving the clock alone would make it a
         // section of another day, so a new one is made for day 5 before hunting.
         s["hunting"] = sys.initial_state_for_day(5);
         run(s, cmd("hunting.begin", {{"animal_id", "rabbit"}}));
         run(s, cmd("hunting.abandon"));
       }},
      {"the boar hides",
       [this](Value& s) {
         s["calendar_clock"]["absolute_day"] = 5;
         s["hunting"] = sys.initial_state_for_day(5);
         // Without a spear the begin would be refused, no attempt day would be stored and the boar
         // would not be hiding on day 7.
         s["inventory"]["simple_spear"] = 1;
         run(s, cmd("hunting.begin", {{"animal_id", "boar"}}));
         run(s, cmd("hunting.abandon"));
         s["calendar_clock"]["absolute_day"] = 7;
       }},
      // The panel reads the section where it lies only while a read would leave it as it is.
      {"an old save without the day's tracks",
       [](Value& s) { s["hunting"].erase("daily_attempts_remaining"); }},
      {"a save whose hunted list is not a list", [](Value& s) { s["hunting"]["daily_hunted_animals"] = 1; }},
      {"no hunting section yet", [](Value& s) { s.erase("hunting"); }},
      {"the night fell with a hunt open",
       [this](Value& s) {
         s["calendar_clock"]["absolute_day"] = 5;
         s["hunting"] = sys.initial_state_for_day(5);
         run(s, cmd("hunting.begin", {{"animal_id", "rabbit"}}));
         // Only the clock moves on, so the section still belongs to day 5 and holds an open hunt.
         // Both reads have to treat that case alike.
         s["calendar_clock"]["absolute_day"] = 6;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value s = state(3);
    c.set(s);
    EXPECT_EQ(compact_json(sys.collection_snapshot(s)), compact_json(panel_of(sys.build_snapshot(s))));
  }
}

TEST_F(HuntingSystemTest, TheTrackRefreshPaysOnlyForAWatchedAd) {
  Value s = state();
  auto refresh = [&](const std::string& id) {
    return cmd("hunting.track_refresh", {{"transaction_id", id}});
  };
  // Settles without applying anything, so a test can ask for an answer again and again while the
  // state stays as it is.
  auto title = [&](const Value& command) {
    Value rolls = Value::array();
    return get_string(sys.settle(s, command, rolls)["result"], "title");
  };
  EXPECT_EQ(title(refresh("   ")), "奖励凭据缺失");
  // A valid ad is refused while no track has been used, because there is nothing to give back.
  EXPECT_EQ(title(refresh(watched)), "今日兽踪俱全");
  run(s, cmd("hunting.begin"));
  EXPECT_EQ(title(refresh(watched)), "猎场尚未收尾");
  run(s, cmd("hunting.abandon"));
  EXPECT_EQ(title(refresh("forged")), "广告凭据无效") << "an id the ad service never recorded";
  EXPECT_FALSE(get_bool(sys.preview(s, refresh("forged")), "available"));

  // The spaces check the trimming on the way in: the reward check compares exactly, so it must
  // have been asked with the trimmed id.
  const Value paid = run(s, refresh(" " + watched + " "));
  ASSERT_TRUE(get_bool(paid["result"], "success")) << paid;
  EXPECT_EQ(paid["result"]["title"], "今日兽踪刷新");
  EXPECT_EQ(s["hunting"]["processed_reward_transactions"], Value::array({watched})) << "stored trimmed";
  EXPECT_EQ(s["hunting"]["daily_attempts_remaining"], 2);
  // Clearing the attempt days as well as the count is what lets the same animal be hunted again on
  // the same day.
  EXPECT_TRUE(s["hunting"]["animal_attempt_days"].empty());
  EXPECT_EQ(s["hunting"]["recent_fatigue"], 1) << "the day's fatigue still counts";
  // Uses up a track first. Otherwise the refusal would be the one for a full set of tracks, and
  // the repeated id would not be tested.
  run(s, cmd("hunting.begin"));
  run(s, cmd("hunting.abandon"));
  EXPECT_EQ(title(refresh(watched)), "奖励已经到账");

  // Only the newest 20 ids are kept.
  Value many = state();
  Value ids = Value::array();
  for (int i = 0; i < 20; ++i) ids.push_back("tx-" + std::to_string(i));
  many["hunting"]["processed_reward_transactions"] = ids;
  // Makes a refresh worth something, so that it is accepted and its id is stored.
  many["hunting"]["daily_attempts_remaining"] = 0;
  run(many, refresh(watched));
  EXPECT_EQ(many["hunting"]["processed_reward_transactions"].size(), 20u);
  // The new id is the twenty-first, so the oldest, tx-0, drops out and tx-1 moves to the front.
  EXPECT_EQ(many["hunting"]["processed_reward_transactions"][0], "tx-1");
}

// The real chapter: a rabbit hunted on its first day, and the refresh reaches
// the module through the hub's reward checks under its own kind.
TEST_F(HuntingSystemTest, ARealHubHuntsAndRefreshesThroughItsRewardCheck) {
  // Every roll is a low 0.1, so the capture roll succeeds.
  Value rolls = Value::array();
  for (int i = 0; i < 40; ++i) rolls.push_back(0.1);
  auto hub = GameDataCenter::new_chapter1(Value{{"roll_sequence", rolls}, {"build_profile", "standard"}});
  std::string asked_kind;
  hub->set_reward_checks([&](const std::string& kind) {
    // The hub may ask for checks of other kinds too, so the name is kept once hunting_refresh has
    // been seen and a later kind cannot overwrite it. The inner function copies kind, since it is
    // called after this one has returned.
    asked_kind = kind == "hunting_refresh" ? kind : asked_kind;
    return std::function<bool(const std::string&)>(
        [kind](const std::string& id) { return kind == "hunting_refresh" && id == "tx-1"; });
  });
  // The state is changed in a copy and handed back whole. The day is held in two places, and both
  // are moved so that they agree.
  Value state = hub->state();
  state["calendar_clock"]["absolute_day"] = 3;
  state["day"] = 3;
  state["weather"] = "sunny";
  hub->replace_state(state);
  const Value begun = hub->dispatch({{"type", "hunting.begin"}, {"animal_id", "rabbit"}});
  ASSERT_TRUE(get_bool(begun, "success")) << begun;
  const std::string session = get_string(begun, "session_id");
  // The stock is read before the capture, so the later check holds whatever the chapter gives the
  // player at the start.
  const int64_t meat = get_int(hub->state()["inventory"], "rabbit_meat", 0);
  // Strikes until the hunt reports that it can be closed. The limit of 8 keeps a hunt that never
  // gets there from looping for ever; the resolve below would then fail the test.
  for (int i = 0; i < 8 && !get_bool(hub->state()["hunting"]["active_session"], "ready_to_resolve"); ++i)
    hub->dispatch({{"type", "hunting.act"}, {"quality", 0.9}});
  const Value caught = hub->dispatch({{"type", "hunting.resolve"}, {"session_id", session}});
  ASSERT_TRUE(get_bool(caught, "success")) << caught;
  EXPECT_EQ(caught["outcome"], "captured");
  EXPECT_GT(get_int(hub->state()["inventory"], "rabbit_meat", 0), meat);
  EXPECT_EQ(hub->state()["hunting"]["animal_attempt_days"]["rabbit"], 3);

  // Checked before any refresh is sent, so the hub must already have asked for the check under
  // this name by now.
  EXPECT_EQ(asked_kind, "hunting_refresh");
  EXPECT_EQ(hub->dispatch({{"type", "hunting.track_refresh"}, {"transaction_id", "tx-2"}})["title"],
            "广告凭据无效");
  const Value refreshed = hub->dispatch({{"type", "hunting.track_refresh"}, {"transaction_id", "tx-1"}});
  ASSERT_TRUE(get_bool(refreshed, "success")) << refreshed;
  // The rabbit was caught earlier on this same day, so it can be available only because the
  // refresh cleared its mark.
  EXPECT_TRUE(get_bool(hub->preview({{"type", "hunting.begin"}, {"animal_id", "rabbit"}}), "available"));
}

}  // namespace
}  // namespace tv
