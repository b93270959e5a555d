// Prestige and village gossip: stages by threshold, villager and milestone
// lines, the four tea-house commands, and the once-a-day rule through the hub.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/reputation/ReputationSystem.h"

namespace tv {
namespace {

// Drives a ReputationSystem made from small fixtures with hand-built states, checking prestige,
// gossip, snapshots and the preview and settle results of commands. Settling returns effects as
// data, so most tests inspect those, while one sends commands through a GameDataCenter to see them
// applied, and the last checks the packaged lines. The template lists differ in length (two,
// three, one and none) so that the day-based choice of a line can be told apart by tier. The
// avatar text takes three bytes, one Chinese character in UTF-8.
Value tiers(const std::string& who) {
  return Value{{"mock", Value::array({who + "笑一", who + "笑二"})},
               {"doubt", Value::array({who + "疑一", who + "疑二", who + "疑三"})},
               {"neutral", Value::array({who + "平一"})},
               {"support", Value::array()},
               {"avatar_text", who.substr(0, 3)}};
}

// No speaker has a "worship" list, and 赵管家 has no "support" key while the others have an empty
// one. A missing list and an empty list are answered differently: the first borrows the neutral
// lines, the second gives the filler sentence.
Value fixture_templates() {
  Value wang = tiers("王");
  wang.erase("worship");
  Value zhao = tiers("赵");
  zhao.erase("support");
  return Value{{"npcs", Value{{"王老汉", wang}, {"李婶", tiers("李")}, {"赵管家", zhao}}}};
}

// Each entry covers one branch: two lines to rotate through with a fixed speaker and sentiment, no
// lines at all, and no speaker or sentiment but a validity of one day.
Value fixture_milestones() {
  return Value{{"first_water_secured", Value{{"speaker", "李婶"},
                                             {"lines", Value::array({"水缸见水了。", "他家天天挑水。"})},
                                             {"sentiment", "support"}}},
               {"silent_one", Value{{"lines", Value::array()}}},
               {"no_speaker", Value{{"lines", Value::array({"有人说起沈家。"})}, {"valid_days_after", 1}}}};
}

// No "prestige" is stored, so it is derived: -30 plus the fixture's offset of 30 gives 0. The
// three named speakers all start in the mock tier, below -10. Flags, inventory and logs are empty
// so that each test adds just what it needs.
Value state_on_day(int64_t day) {
  Value s = Value::object();
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 0}};
  s["village_attitude"] = -30;
  s["npc_affections"] = Value{{"vuz", 5}, {"doz", -10}, {"王老汉", -30}, {"李婶", -20}, {"赵管家", -35}};
  s["energy"] = 20;
  s["story_flags"] = Value::object();
  s["inventory"] = Value::object();
  s["reputation_events"] = Value::array();
  s["action_log"] = Value::array();
  return s;
}

class ReputationSystemTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture, and so a new sys, for each test and calls SetUp afterwards.
  // sys therefore shares no state between tests, and its constructor cannot count on the resource
  // root set here.
  void SetUp() override {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
  }
  ReputationSystem sys{fixture_templates(), Value{{"prestige_offset", 30}}, fixture_milestones()};
};

TEST_F(ReputationSystemTest, PrestigeAndItsStage) {
  struct Row {
    const char* name;
    Value prestige;  // null: not stored
    int64_t attitude;
    int64_t expected;
    const char* stage;
  };
  // Derived prestige is attitude plus 30, floored at 0: -80 gives -50 and so 0. A negative stored
  // value counts as not stored, so -5 with attitude 20 gives 50. Thresholds are inclusive: 29 is
  // still the first stage, 30 the second.
  const Row rows[] = {
      {"new game derives 0", nullptr, -30, 0, "败家子"},
      {"derived never below 0", nullptr, -80, 0, "败家子"},
      {"just below t1", 29, 0, 29, "败家子"},
      {"exactly t1", 30, 0, 30, "名声初显"},
      {"exactly t2", 80, 0, 80, "名声小有"},
      {"below t3", 149, 0, 149, "名声小有"},
      {"exactly t3", 150, 0, 150, "庄园主"},
      {"negative stored is derived", -5, 20, 50, "名声初显"},
  };
  for (const Row& row : rows) {
    Value state = state_on_day(1);
    state["village_attitude"] = row.attitude;
    // A null row leaves the key out altogether, which is the case that triggers the derivation.
    if (!row.prestige.is_null()) state["prestige"] = row.prestige;
    EXPECT_EQ(sys.prestige_from_state(state), row.expected) << row.name;
    EXPECT_EQ(sys.prestige_stage(sys.prestige_from_state(state)), row.stage) << row.name;
  }

  // With its own offset, -30 + 50 = 20, which lands exactly on the third threshold of this list.
  const ReputationSystem custom(
      fixture_templates(),
      Value{{"stage_thresholds", Value::array({0, 10, 20, 40})}, {"prestige_offset", 50}}, Value::object());
  EXPECT_EQ(custom.prestige_stage(20), "名声小有");
  EXPECT_EQ(custom.prestige_from_state(state_on_day(1)), 20);
  const ReputationSystem short_list(fixture_templates(),
                                    Value{{"stage_thresholds", Value::array({0, 10, 20})}}, Value::object());
  EXPECT_EQ(short_list.prestige_stage(20), "败家子");  // fewer than four: the defaults stay
}

TEST_F(ReputationSystemTest, AttitudeTiersAndMood) {
  // The values sit on tier edges: doubt starts at -10, neutral reaches 49 and support 79, and
  // worship starts at 80.
  EXPECT_EQ(sys.attitude_tier(-11), "mock");
  EXPECT_EQ(sys.attitude_tier(-10), "doubt");
  EXPECT_EQ(sys.attitude_tier(49), "neutral");
  EXPECT_EQ(sys.attitude_tier(79), "support");
  EXPECT_EQ(sys.attitude_tier(80), "worship");
  // Mood has bands of its own: -30 and -20 are both in the mock tier yet give different sentences.
  const struct {
    int64_t attitude;
    const char* mood;
  } moods[] = {{-30, "村里仍把你当败家子的笑话。"},
               {-20, "村头闲话开始松动，仍没人敢先站出来。"},
               {10, "有人开始小声说，沈家也许真有转机。"},
               {40, "村里风向已变，越来越多人等着看你下一步。"}};
  for (const auto& row : moods) {
    Value state = state_on_day(1);
    state["village_attitude"] = row.attitude;
    EXPECT_EQ(sys.village_mood(state), row.mood) << row.attitude;
  }
}

TEST_F(ReputationSystemTest, VillagerLinesByDayAndTier) {
  // Day 1 brings two speakers and day 2 three. Each speaker's line is (day + position) mod the
  // number of lines in the tier, and the time shown is position + 1.
  Value day1 = sys.generate_gossip(state_on_day(1));
  ASSERT_EQ(day1.size(), 2u);
  EXPECT_EQ(day1[0], (Value{{"avatar_text", "王"},
                            {"avatar", ""},
                            {"speaker", "王老汉"},
                            {"content", "王笑二"},  // (1 + 0) mod 2
                            {"time", "1时前"},
                            {"sentiment", "mock"}}));
  EXPECT_EQ(day1[1]["content"], "李笑一");  // (1 + 1) mod 2
  EXPECT_EQ(day1[1]["time"], "2时前");

  // For the first speaker (2 + 0) mod 2 = 0, so the line goes back to the first one.
  const Value day2 = sys.generate_gossip(state_on_day(2));
  ASSERT_EQ(day2.size(), 3u);
  EXPECT_EQ(day2[0]["content"], "王笑一");  // the next day moves each speaker on by one
  EXPECT_EQ(day2[2]["speaker"], "赵管家");
  EXPECT_EQ(day2[2]["time"], "3时前");

  Value state = state_on_day(2);
  state["npc_affections"]["王老汉"] = 90;  // worship, no such list: neutral
  state["npc_affections"]["李婶"] = 60;    // support, an empty list
  state["npc_affections"].erase("赵管家");
  state["village_attitude"] = 0;  // 赵管家 falls back to the village attitude: doubt
  // The borrowed or filler text does not change the sentiment, which still names the speaker's
  // real tier. The neutral list has one line, so (2 + 0) mod 1 = 0 picks it.
  const Value shifted = sys.generate_gossip(state);
  EXPECT_EQ(shifted[0]["content"], "王平一");
  EXPECT_EQ(shifted[0]["sentiment"], "worship");
  EXPECT_EQ(shifted[1]["content"], "村头一时无话。");
  EXPECT_EQ(shifted[1]["sentiment"], "support");
  EXPECT_EQ(shifted[2]["content"], "赵疑二");  // (2 + 2) mod 3
  EXPECT_EQ(shifted[2]["sentiment"], "doubt");

  // A speaker without a template is skipped but still counts in the times.
  const ReputationSystem partial(Value{{"npcs", Value{{"李婶", tiers("李")}}}}, Value::object(),
                                 Value::object());
  // 李婶 holds the second position, so her entry keeps "2时前" although it is the only one returned.
  const Value only = partial.generate_gossip(state_on_day(1));
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0]["time"], "2时前");

  // Only texts are lines: the rest neither speaks nor counts in the turn.
  Value mixed = tiers("王");
  mixed["mock"] = Value::array({7, "王笑一", nullptr, Value::object()});
  Value mute = tiers("李");
  // Numbers alone leave no usable text, so this list behaves like an empty one: the speaker stays
  // and says the filler.
  mute["mock"] = Value::array({1, 2});
  const ReputationSystem odd(Value{{"npcs", Value{{"王老汉", mixed}, {"李婶", mute}}}}, Value::object(),
                             Value::object());
  const Value picked = odd.generate_gossip(state_on_day(1));
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0]["content"], "王笑一");  // (1 + 0) mod the one text
  EXPECT_EQ(picked[1]["content"], "村头一时无话。");
}

TEST_F(ReputationSystemTest, MilestoneLinesComeFirst) {
  Value state = state_on_day(4);
  // Of these six or fewer candidates just the first may speak on day 4: the others have an unknown
  // id, no lines, an age past their validity, or a trigger day in the future.
  state["recent_milestone_gossip"] = Value::array({
      Value{{"milestone_id", "first_water_secured"}, {"trigger_day", 4}},
      Value{{"milestone_id", "unknown"}, {"trigger_day", 4}},
      Value{{"milestone_id", "silent_one"}, {"trigger_day", 4}},
      Value{{"milestone_id", "no_speaker"}, {"trigger_day", 2}, {"speaker", "赵管家"}},  // 2 days > 1 valid
      Value{{"milestone_id", "no_speaker"}, {"trigger_day", 9}},  // a day still ahead says nothing
  });
  // One milestone line plus three villagers makes four. At age 0 the milestone takes lines[0] and
  // the time "刚刚"; the villagers follow and their times go on from its place, from "2时前" to "4时前".
  Value gossip = sys.generate_gossip(state);
  ASSERT_EQ(gossip.size(), 4u);
  EXPECT_EQ(gossip[0], (Value{{"avatar_text", "李"},
                              {"avatar", ""},
                              {"speaker", "李婶"},
                              {"content", "水缸见水了。"},
                              {"time", "刚刚"},
                              {"sentiment", "support"}}));
  EXPECT_EQ(gossip[1]["time"], "2时前");
  EXPECT_EQ(gossip[3]["time"], "4时前");

  // On day 4 these are three days and one day old. The second has a validity of one day and still
  // speaks, so the limit is inclusive. Its speaker comes from the event, since the definition
  // names none, and its sentiment falls back to doubt.
  state["recent_milestone_gossip"] =
      Value::array({Value{{"milestone_id", "first_water_secured"}, {"trigger_day", 1}},
                    Value{{"milestone_id", "no_speaker"}, {"trigger_day", 3}, {"speaker", "赵管家"}}});
  gossip = sys.generate_gossip(state);
  EXPECT_EQ(gossip[0]["content"], "他家天天挑水。");  // 3 days old: lines[3 mod 2]
  EXPECT_EQ(gossip[0]["time"], "3日前");
  EXPECT_EQ(gossip[1]["speaker"], "赵管家");
  EXPECT_EQ(gossip[1]["sentiment"], "doubt");
  // Two milestone lines now come first, so the first villager is in third place.
  EXPECT_EQ(gossip[2]["time"], "3时前");

  // With no speaker in the event or in the definition, the line goes to 村民 with the avatar text 民.
  state["recent_milestone_gossip"] =
      Value::array({Value{{"milestone_id", "no_speaker"}, {"trigger_day", 4}}});
  EXPECT_EQ(sys.generate_gossip(state)[0]["speaker"], "村民");
  EXPECT_EQ(sys.generate_gossip(state)[0]["avatar_text"], "民");
}

TEST_F(ReputationSystemTest, SnapshotReadModel) {
  // Supporters and doubters are drawn from every entry in npc_affections, not just from the gossip
  // speakers: vuz at 60 is a supporter. Doubters combine the doubt and mock tiers, so doz at -10
  // stands beside 王老汉 at -30.
  Value state = state_on_day(1);
  state["npc_affections"]["vuz"] = 60;
  state["npc_affections"]["李婶"] = 30;
  const Value snap = sys.build_snapshot(state);
  EXPECT_EQ(snap["prestige"], 0);
  EXPECT_EQ(snap["stage"], "败家子");
  EXPECT_EQ(snap["stage_thresholds"], Value::array({0, 30, 80, 150}));
  EXPECT_EQ(snap["stages"][3],
            (Value{{"name", "庄园主"}, {"threshold", 150}, {"threshold_text", "可立门户"}}));
  EXPECT_EQ(snap["supporters"], Value::array({"vuz"}));
  EXPECT_EQ(snap["doubters"], Value::array({"doz", "王老汉", "赵管家"}));  // 李婶 at 30 is neutral
  EXPECT_EQ(snap["gossip"]["title"], "村里闲话");
  // Day 1 has two speakers, the same count that generate_gossip gives.
  EXPECT_EQ(snap["gossip"]["entries"].size(), 2u);
  EXPECT_EQ(snap["village_mood"], "村里仍把你当败家子的笑话。");
}

// The ladder is made once from the balance; each overview lists the thresholds
// the system was made with, and two overviews never share what one changes.
TEST_F(ReputationSystemTest, TheLadderListsTheThresholdsItWasMadeWith) {
  struct Row {
    const char* name;
    Value balance;
    Value thresholds;
  };
  // A list is taken whole or not at all: one text among four entries brings back all four
  // defaults, rather than replacing that single entry.
  const Row rows[] = {
      {"the defaults", Value::object(), Value::array({0, 30, 80, 150})},
      {"its own four", Value{{"stage_thresholds", Value::array({0, 10, 20, 40})}},
       Value::array({0, 10, 20, 40})},
      {"fewer than four", Value{{"stage_thresholds", Value::array({0, 10, 20})}},
       Value::array({0, 30, 80, 150})},
      {"a text among them", Value{{"stage_thresholds", Value::array({0, 5, "x", 9})}},
       Value::array({0, 30, 80, 150})},
  };
  // Names and texts keep their places whatever the thresholds are: entry i of each goes with
  // threshold i.
  const char* names[] = {"败家子", "名声初显", "名声小有", "庄园主"};
  const char* texts[] = {"旧名声", "有人改口", "村头松动", "可立门户"};
  for (const Row& row : rows) {
    const ReputationSystem system(fixture_templates(), row.balance, Value::object());
    Value first = system.build_snapshot(state_on_day(1));
    EXPECT_EQ(first["stage_thresholds"], row.thresholds) << row.name;
    ASSERT_EQ(first["stages"].size(), 4u) << row.name;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(first["stages"][i],
                (Value{{"name", names[i]}, {"threshold", row.thresholds[i]}, {"threshold_text", texts[i]}}))
          << row.name << " " << i;
      // A prestige equal to the threshold already belongs to that stage, so each rung must map
      // back to its own name.
      EXPECT_EQ(system.prestige_stage(row.thresholds[i].get<int64_t>()), names[i]) << row.name << " " << i;
    }
    // One edit goes into a nested stage and the other into the threshold list, so shared storage
    // at either depth would show in the second snapshot.
    first["stages"][0]["name"] = "改过";
    first["stage_thresholds"][1] = 99;
    const Value second = system.build_snapshot(state_on_day(1));
    EXPECT_EQ(second["stages"][0]["name"], names[0]) << row.name;
    EXPECT_EQ(second["stage_thresholds"], row.thresholds) << row.name;
  }
}

TEST_F(ReputationSystemTest, CommandRefusals) {
  struct Row {
    const char* name;
    const char* type;
    Value patch;
    const char* body;  // "" passes
  };
  // Rows run on day 3. Showing the harvest needs one proof: the flag, sweet potatoes in hand or a
  // successful harvest in the log. Replying and comforting need at least 2 energy. The daily limit
  // matches both command and day, so yesterday's reply or another command today does not block.
  // Viewing supporters passes even with 0 energy and a record for today.
  const Row rows[] = {
      {"no harvest proof", "reputation.show_harvest", Value::object(),
       "手里还没有能堵住闲话的红薯实物，先让荒滩结出看得见的证据。"},
      {"harvest flag", "reputation.show_harvest",
       Value{{"story_flags", Value{{"sweet_potato_harvested", true}}}}, ""},
      {"sweet potatoes held", "reputation.show_harvest", Value{{"inventory", Value{{"sweet_potato", 2}}}},
       ""},
      {"a failed harvest is no proof", "reputation.show_harvest",
       Value{{"action_log", Value::array({Value{{"type", "farm.harvest_plot"}, {"success", false}}})}},
       "手里还没有能堵住闲话的红薯实物，先让荒滩结出看得见的证据。"},
      {"a logged harvest", "reputation.show_harvest",
       Value{{"action_log", Value::array({Value{{"type", "farm.harvest_plot"}, {"success", true}}})}}, ""},
      {"reply with energy 1", "reputation.reply_gossip", Value{{"energy", 1}},
       "你眼前发虚，连一句稳话都撑不住，先留一口气。"},
      {"reply with energy 2", "reputation.reply_gossip", Value{{"energy", 2}}, ""},
      {"comfort with energy 1", "reputation.comfort_qingyi", Value{{"energy", 1}},
       "你眼前发虚，连一句稳话都撑不住，先留一口气。"},
      {"already today", "reputation.reply_gossip",
       Value{
           {"reputation_events", Value::array({Value{{"command", "reputation.reply_gossip"}, {"day", 3}}})}},
       "今日这阵风已经借过，再说只会让茶客起疑。"},
      {"yesterday does not count", "reputation.reply_gossip",
       Value{
           {"reputation_events", Value::array({Value{{"command", "reputation.reply_gossip"}, {"day", 2}}})}},
       ""},
      {"another command today", "reputation.comfort_qingyi",
       Value{
           {"reputation_events", Value::array({Value{{"command", "reputation.reply_gossip"}, {"day", 3}}})}},
       ""},
      {"supporters are never refused", "reputation.view_supporters",
       Value{{"energy", 0},
             {"reputation_events",
              Value::array({Value{{"command", "reputation.view_supporters"}, {"day", 3}}})}},
       ""},
  };
  for (const Row& row : rows) {
    Value state = state_on_day(3);
    // Each patched key replaces the top-level value whole, not merged, so a patched "story_flags"
    // holds just what the row lists.
    for (const auto& [k, v] : row.patch.items()) state[k] = v;
    const Value command = Value{{"type", row.type}};
    // Preview and settle get the same state, so both must reach the same verdict: a refusal shown
    // beforehand has to match the one given on settling.
    const Value preview = sys.preview(state, command);
    // The one roll must still be there afterwards, which shows that settling draws no random
    // number whether it passes or is refused.
    Value rolls = Value::array({0.5});
    const Value out = sys.settle(state, command, rolls);
    EXPECT_EQ(rolls.size(), 1u) << row.name;
    // Converting to std::string compares the text; comparing the pointers with == would not.
    if (std::string(row.body).empty()) {
      EXPECT_TRUE(get_bool(preview, "available")) << row.name;
      EXPECT_TRUE(get_bool(out["result"], "success")) << row.name;
    } else {
      // The two refusals differ in one key: preview says "available", settle says "success". The
      // effects are empty, so applying a refused result changes nothing.
      EXPECT_EQ(preview, (Value{{"available", false},
                                {"blocked", true},
                                {"title", "暂不能借风"},
                                {"body", row.body},
                                {"emphasis", Value::array({"暂不能"})}}))
          << row.name;
      EXPECT_TRUE(out["effects"].empty()) << row.name;
      EXPECT_EQ(out["result"], (Value{{"success", false},
                                      {"blocked", true},
                                      {"title", "暂不能借风"},
                                      {"body", row.body},
                                      {"emphasis", Value::array({"暂不能"})}}))
          << row.name;
    }
  }
}

TEST_F(ReputationSystemTest, ReplySettlesItsSpec) {
  // An empty roll list is enough, because settling these commands uses none.
  Value rolls = Value::array();
  const Value out = sys.settle(state_on_day(1), Value{{"type", "reputation.reply_gossip"}}, rolls);
  const Value& fx = out["effects"];
  EXPECT_EQ(out["result"]["title"], "把闲话接回正道");
  EXPECT_EQ(out["result"]["reputation_delta"], 4);
  EXPECT_EQ(out["result"]["emphasis"], Value::array({"拆开说", "咽回去"}));
  // The delta of 4 appears both in the result and as the village attitude change, with 李婶 gaining
  // 5 of her own. Energy is given as a change of -2, not as a new total.
  EXPECT_EQ(fx["npc_change"], (Value{{"village_attitude", 4}, {"李婶", 5}}));
  EXPECT_EQ(fx["resource_change"], (Value{{"energy", -2}}));
  EXPECT_EQ(fx["set_flag"], "reputation_gossip_replied");
  EXPECT_EQ(fx["reputation_event"]["command"], "reputation.reply_gossip");
  EXPECT_EQ(fx["reputation_event"]["source"], "回应村民传闻");
  EXPECT_EQ(fx["narration"]["body"], out["result"]["body"]);
  EXPECT_FALSE(fx.contains("time_change"));

  // The potato is needed for the check to mean anything: a refused command has empty effects and
  // would lack "resource_change" anyway. Showing the harvest succeeds here and costs no resource.
  Value harvest = state_on_day(1);
  harvest["inventory"]["sweet_potato"] = 1;
  EXPECT_FALSE(sys.settle(harvest, Value{{"type", "reputation.show_harvest"}}, rolls)["effects"].contains(
      "resource_change"));

  // A balance spec replaces the built-in one whole; missing fields take the empty spec's defaults.
  const ReputationSystem tuned(
      fixture_templates(), Value{{"action_specs", Value{{"reputation.reply_gossip", Value{{"delta", 1}}}}}},
      Value::object());
  // The spec sets a delta and nothing else. Had it been merged with the built-in one, the energy
  // cost and the flag would still be in the effects.
  const Value t = tuned.settle(state_on_day(1), Value{{"type", "reputation.reply_gossip"}}, rolls);
  EXPECT_EQ(t["result"]["title"], "茶馆传声");
  EXPECT_EQ(t["result"]["body"], "你在茶馆里把话递出去。");
  EXPECT_EQ(t["effects"]["reputation_event"]["source"], "村头茶馆");
  EXPECT_FALSE(t["effects"].contains("resource_change"));
  EXPECT_FALSE(t["effects"].contains("set_flag"));
}

TEST_F(ReputationSystemTest, SupportersAndUnknownTypes) {
  Value rolls = Value::array();
  Value state = state_on_day(1);
  // Nobody in the base state reaches support, so the body is the sentence for an empty list. A
  // flag is set but no reputation event is recorded, in keeping with this command having no daily
  // limit.
  const Value none = sys.settle(state, Value{{"type", "reputation.view_supporters"}}, rolls);
  EXPECT_EQ(none["result"]["title"], "愿听你说的人");
  EXPECT_EQ(none["result"]["body"], "茶馆里还没有人敢明着站出来，但那些忽然安静下来的眼神，已经不全是嘲笑。");
  EXPECT_EQ(none["effects"]["set_flag"], "reputation_supporters_seen");
  EXPECT_FALSE(none["effects"].contains("reputation_event"));
  // 50 is the lowest support value and 85 is worship; both tiers count as supporters, and the
  // names are joined into one sentence.
  state["npc_affections"]["王老汉"] = 50;
  state["npc_affections"]["李婶"] = 85;
  EXPECT_EQ(sys.preview(state, Value{{"type", "reputation.view_supporters"}})["body"],
            "王老汉、李婶愿意先听你把荒年的活路说完。");
  // The preview has its own title, unlike the one settling returns, although the body is built
  // from the supporters in both.
  EXPECT_EQ(sys.preview(state, Value{{"type", "reputation.view_supporters"}})["title"], "查看支持者");

  // A type the tea house has no row for is not handled; settling it anyway changes nothing.
  EXPECT_FALSE(sys.can_handle("reputation.bribe"));
  EXPECT_FALSE(get_bool(sys.preview(state, Value{{"type", "reputation.bribe"}}), "available"));
  const Value refused = sys.settle(state, Value{{"type", "reputation.bribe"}}, rolls);
  EXPECT_TRUE(refused["effects"].empty());
  EXPECT_TRUE(get_bool(refused["result"], "blocked"));
  EXPECT_TRUE(sys.can_handle("reputation.view_supporters"));
}

// --- Through the hub, with the packaged lines -----------------------------------------

Value load(const char* name) {
  // A file that is missing or does not parse becomes an empty object, so callers meet absent data
  // instead of dereferencing an empty result.
  const auto text = files::read_text(std::string(TOLVASH_TEST_RES_DIR) + "/ui/gameplay/data/" + name);
  if (!text) return Value::object();
  const auto value = parse_json(*text);
  return value ? *value : Value::object();
}

TEST_F(ReputationSystemTest, HubAppliesAReplyOnceADay) {
  // Just the reputation module is filled in, so the dispatch below is answered by the system built
  // here from the packaged lines.
  GameModules modules;
  modules.reputation =
      std::make_unique<ReputationSystem>(load("chapter1_gossip_templates.json"),
                                         Value{{"prestige_offset", 30}}, load("gossip_event_responses.json"));
  // The temporary hub is destroyed at the end of this statement, so the state is copied into a
  // Value instead of being held by reference. Energy is then set to exactly the cost of one reply.
  Value state = GameDataCenter::new_chapter1()->state();
  state["energy"] = 2;
  GameDataCenter hub(std::move(modules), std::move(state));
  const Value first = hub.dispatch(Value{{"type", "reputation.reply_gossip"}});
  ASSERT_TRUE(get_bool(first, "success")) << first;
  const Value& s = hub.state();
  // Energy goes 2 - 2 = 0. Attitude goes from -30 to -26, prestige is -26 + 30 = 4, and 李婶 goes
  // from -20 to -15. The recorded event carries the day, which the once-a-day rule compares.
  EXPECT_EQ(get_int(s, "energy"), 0);
  EXPECT_EQ(get_int(s, "village_attitude"), -26);
  EXPECT_EQ(get_int(s, "prestige"), 4);
  EXPECT_EQ(get_int(s["npc_affections"], "李婶"), -15);
  EXPECT_TRUE(get_bool(s["story_flags"], "reputation_gossip_replied"));
  ASSERT_EQ(s["reputation_events"].size(), 1u);
  EXPECT_EQ(get_int(s["reputation_events"][0], "day"), 1);

  // Energy is now 0, so this reply would fail on energy too. The body is the daily refusal, which
  // means the daily rule is checked before energy. The event count stays at one because a refusal
  // records nothing.
  const Value second = hub.dispatch(Value{{"type", "reputation.reply_gossip"}});
  EXPECT_FALSE(get_bool(second, "success"));
  EXPECT_EQ(second["body"], "今日这阵风已经借过，再说只会让茶客起疑。");
  EXPECT_EQ(hub.state()["reputation_events"].size(), 1u);
}

// The shipped templates speak Chinese in every tier the three default speakers
// can reach, and every milestone line has something to say.
TEST_F(ReputationSystemTest, PackagedLinesCoverEveryTier) {
  const Value templates = load("chapter1_gossip_templates.json");
  for (const char* name : {"王老汉", "李婶", "赵管家"}) {
    const Value& npc = dict_ref(dict_ref(templates, "npcs"), name);
    // All five tiers need lines of their own in the packaged data, including "worship", which the
    // small fixtures leave out to exercise the fallback.
    for (const char* tier : {"mock", "doubt", "neutral", "support", "worship"}) {
      const Value& lines = array_ref(npc, tier);
      EXPECT_FALSE(lines.empty()) << name << " " << tier;
      for (const Value& line : lines)
        EXPECT_TRUE(PlayerFacingNames::contains_chinese(as_string(line))) << name;
    }
  }
  const Value milestones = load("milestone_definitions.json");
  const Value responses = load("gossip_event_responses.json");
  // The check goes from definitions to responses, so a milestone added to the definitions also
  // needs an entry under the same id in gossip_event_responses.json with at least one line.
  for (const Value& m : array_ref(milestones, "milestones")) {
    const std::string id = get_string(m, "id");
    EXPECT_FALSE(array_ref(dict_ref(responses, id), "lines").empty()) << id;
  }
}

}  // namespace
}  // namespace tv
