// The defence view from a real raid night: a chapter-1 game whose household
// sets the caltrops, sleeps into the raid's night, deploys, fights both waves
// and settles the aftermath, each step a dispatched command; plus the edge
// rows of the view read off copies of those snapshots.

#include "ui/view_models/defence/DefenseViewModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/ViewModelGames.h"

namespace tv {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Builds a command that carries nothing but its type. Commands that also need a member, tactic,
// choice or action id are written out in full where they are sent, or taken from the view.
Value cmd(const char* type) { return Value{{"type", type}}; }

// One raid night, a snapshot per step.
struct RaidNight {
  // Held by value, so a snapshot keeps its own step while the game plays on. The fields are filled
  // in the order of the night, and each one depends on the commands sent before it.
  Value warning, deployment, ready, wave, aftermath, standby;
  Value ready_dispatch;  // what the view's assign option answers when dispatched

  // The steps build on one another: the story must be read before the rest opens, the posts are
  // filled before the raid begins, and both waves are fought before there is an aftermath to
  // settle. Moving a command changes every snapshot taken after it, and with it the rows that the
  // tests below expect.
  RaidNight() {
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    PlayerFacingNames::reset_for_testing();
    auto hub = GameDataCenter::new_chapter1();
    warning = *hub->snapshot();
    hub->dispatch(cmd("mainline.consume_story"));  // the waking story read: the rest is open
    hub->dispatch(cmd("manor.prepare_defense"));
    // One rest is enough to reach the raid's night. The warning snapshot is taken before the due
    // day, and the deployment snapshot after this rest is expected to read 今夜.
    hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
    deployment = *hub->snapshot();
    // The first defender option and the first node option of the view, sent as the screen sends them.
    const Value ws = DefenseViewModel::build_defense_view(deployment)["workspace"];
    // Both commands come from one view built before either was sent, so the node option must still
    // hold once the defender is placed. The first slot is the gate and its first option is 青漪,
    // which the deployment test spells out.
    hub->dispatch(ws["defender_slots"][0]["options"][0]["command"]);
    ready_dispatch = hub->dispatch(ws["node_slots"][0]["options"][0]["command"]);
    ready = *hub->snapshot();
    hub->dispatch(cmd("manor.begin_raid"));
    wave = *hub->snapshot();
    // One order per wave, and their order matters: hold_wall is among the four orders the first
    // wave shows, while rescue_fire is not, so it has to come second.
    for (const char* tactic : {"hold_wall", "rescue_fire"})
      hub->dispatch(Value{{"type", "manor.resolve_wave"}, {"tactic_id", tactic}});
    aftermath = *hub->snapshot();
    // Settling the choice is what takes the page from the aftermath to standby.
    hub->dispatch(Value{{"type", "manor.resolve_aftermath"}, {"choice_id", "tally_losses"}});
    standby = *hub->snapshot();
  }
};

// The night is played once, on the first call from a running test, and then shared by the whole
// process. It is handed out as const because the tests read the same snapshots; a test that needs
// a change edits its own copy. The reference stays good to the end of the run, so case tables may
// point into it.
const RaidNight& night() {
  static const RaidNight built;
  return built;
}

// Keeps the view's order and any repeated id, so comparing the result checks the number and the
// order of the actions as well as their names.
std::vector<std::string> ids(const Value& actions) {
  std::vector<std::string> out;
  for (const Value& a : actions) out.push_back(get_string(a, "id"));
  return out;
}

// Finds the first detail row of the battle banner with this label. The result refers into the
// view, so the view has to be a named variable that outlives it.
const Value& detail(const Value& view, const char* label) {
  for (const Value& d : view["battle_event"]["details"])
    if (d["label"] == label) return d["value"];
  // A label with no row gives null instead of failing, which lets a test expect a row to be
  // absent. It is static because the function returns a reference.
  static const Value none;
  return none;
}

// Before the first wave the page says when the raiders come: the raid's own
// day while it waits, tonight once that day has come, nothing after.
TEST(DefenseViewModelTest, ThePageSaysWhenTheRaidComes) {
  const RaidNight& n = night();
  struct Row {
    const char* name;
    const Value& snapshot;
    std::string eta;
  };
  // Read from the game's state rather than written as a number, so the expected text follows the
  // chapter's data: a due day of 3 would make the warning row expect 第3日黄昏.
  const int64_t due = get_int(n.warning["manor"]["night_raid"], "next_raid_day");
  // The warning row means something only while the raid is still ahead. If it were due today, the
  // page would say 今夜 and the first two rows would test the same thing.
  ASSERT_GT(due, get_int(n.warning, "day"));
  const Row rows[] = {{"the warning", n.warning, "第" + std::to_string(due) + "日黄昏"},
                      {"the night it comes", n.deployment, "今夜"},
                      {"a wave", n.wave, ""},
                      {"after it", n.standby, ""}};
  for (const Row& row : rows) {
    const Value view = DefenseViewModel::build_defense_view(row.snapshot);
    EXPECT_EQ(view["battle_event"]["raid_eta_text"], row.eta) << row.name;
    // With no eta the detail is expected to be null, not an empty string: the row is to be
    // missing, not shown blank.
    EXPECT_EQ(detail(view, "来犯时日"), row.eta.empty() ? Value() : Value(row.eta)) << row.name;
  }
}

// One row per step of the night. The two phases differ on purpose: the banner tells warning,
// deployment and ready apart, while the view and its workspace call all three deployment.
struct StepCase {
  const char* name;
  // Points into the shared night, which outlives the table.
  const Value* snapshot;
  const char* phase;        // view and workspace
  const char* event_phase;  // what the battle banner keys on
  const char* stage_name;
  const char* title;
  std::vector<std::string> actions;
  const char* action_title;
};

TEST(DefenseViewModelTest, EachStepOfARealRaidNight) {
  const RaidNight& n = night();
  const std::vector<StepCase> rows = {
      {"warning",
       &n.warning,
       "deployment",
       "warning",
       "敌情预警",
       "夜袭预警",
       {"prepare_caltrops", "auto_deploy", "reinforce_granary"},
       "确认守夜安排"},
      {"deployment",
       &n.deployment,
       "deployment",
       "deployment",
       "布阵待定",
       "夜袭预警",
       {"begin_raid", "auto_deploy", "reinforce_granary"},
       "确认守夜安排"},
      {"ready",
       &n.ready,
       "deployment",
       "ready",
       "可迎第一波",
       "夜袭预警",
       {"begin_raid", "auto_deploy", "reinforce_granary"},
       "确认守夜安排"},
      {"wave",
       &n.wave,
       "wave",
       "wave_choice",
       "第1波决策",
       "夜袭预警",
       {"hold_wall", "lure_caltrop", "tower_suppress", "counter_push"},
       "本波军令"},
      {"aftermath",
       &n.aftermath,
       "aftermath",
       "aftermath",
       "战后落账",
       "战后抉择 · 黑风寨探路",
       {"repair_gate", "reward_guards", "question_captive", "tally_losses"},
       "落下战后账"},
      {"standby", &n.standby, "standby", "standby", "战后落账", "休整待敌", {"return_home"}, "休整待敌"},
  };
  for (const StepCase& row : rows) {
    SCOPED_TRACE(row.name);
    const Value view = DefenseViewModel::build_defense_view(*row.snapshot);
    EXPECT_EQ(view["phase"], row.phase);
    EXPECT_EQ(view["workspace"]["phase"], row.phase);
    // The warning step counts as editable too, because its view phase is already deployment.
    EXPECT_EQ(view["workspace"]["editable"], std::string(row.phase) == "deployment");
    EXPECT_EQ(view["battle_event"]["phase"], row.event_phase);
    EXPECT_EQ(detail(view, "当前阶段"), row.stage_name);
    EXPECT_EQ(view["battle_event"]["title"], row.title);
    // The full list in page order, so an action that is added, dropped or moved fails here.
    EXPECT_EQ(ids(view["actions"]), row.actions);
    EXPECT_EQ(view["action_title"], row.action_title);
    EXPECT_EQ(view["show_rewards"], std::string(row.phase) == "aftermath");
    // Chips and nodes keep their count of four through the whole night, standby included.
    EXPECT_EQ(view["chips"].size(), 4u);
    EXPECT_EQ(view["nodes"].size(), 4u);
    EXPECT_TRUE(get_string(view, "day_text").ends_with(" · 夜袭")) << view["day_text"];
    std::vector<std::string> texts;
    games::collect_texts(view, texts);
    // No text gathered from the view may hold an id, and this is checked at each step because the
    // steps show different actions, titles and log lines.
    for (const std::string& t : texts) EXPECT_FALSE(games::holds_id(t)) << t;
  }
}

// The guide's pointer on the page is the order that moves the raid on, and
// none while the raid only waits for its night (the player goes home to rest).
TEST(DefenseViewModelTest, TheGuidesPointerIsTheOrderThatMovesTheRaidOn) {
  const RaidNight& n = night();
  Value waiting = n.ready;
  // Moves the raid to tomorrow on a copy, leaving the shared night as it was: on day 2 it would
  // become day 3. Nothing but the overview's day changes, so the pointer must go out because of
  // the date alone, with the posts still filled.
  waiting["manor_overview"]["night_raid"]["next_raid_day"] = get_int(waiting, "day") + 1;
  struct Row {
    const char* name;
    const Value& snapshot;
    // The id of the action pointed at, or an empty string for none.
    const char* pointed;
  };
  const Row rows[] = {
      {"the warning: lay the caltrops", n.warning, "prepare_caltrops"},
      {"posts still open: fill them", n.deployment, "auto_deploy"},
      {"all set on its night: meet the wave", n.ready, "begin_raid"},
      {"all set before its night", waiting, ""},
      {"a wave: its first open order", n.wave, "hold_wall"},
      {"the aftermath: its first open choice", n.aftermath, "repair_gate"},
      {"after it", n.standby, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An action on the page does not by itself earn the pointer: standby still lists return_home,
    // and the waiting raid's posts are all set, yet both rows expect it empty.
    EXPECT_EQ(DefenseViewModel::build_defense_view(row.snapshot)["mainline_action_id"], row.pointed);
  }
}

TEST(DefenseViewModelTest, TheDeploymentSlotsOfferWhatTheManorAccepts) {
  const RaidNight& n = night();
  const Value ws = DefenseViewModel::build_defense_view(n.deployment)["workspace"];
  ASSERT_EQ(ws["defender_slots"].size(), 3u);
  ASSERT_EQ(ws["node_slots"].size(), 2u);
  EXPECT_EQ(ws["title"], "守夜军令簿");
  const Value& gate = ws["defender_slots"][0];
  EXPECT_EQ(gate["value"], "未安排");
  EXPECT_EQ(gate["detail"], "点击选择守夜人");
  // An empty post has nobody to take back, so its command is empty. Once the post is filled,
  // further down, the command names the slot and not the member.
  EXPECT_TRUE(gate["remove_command"].empty());
  ASSERT_FALSE(gate["options"].empty());
  const Value& member = gate["options"][0];
  EXPECT_EQ(member["title"], "青漪");
  EXPECT_EQ(member["icon_text"], "将");
  EXPECT_EQ(member["cost"], "岗位加成 +0");
  // A fit bonus of +0 makes a secondary option. The hand-made raid at the end of the file shows
  // the other side, where +6 makes a primary one.
  EXPECT_EQ(member["type"], "secondary");
  EXPECT_EQ(member["command"],
            (Value{{"type", "manor.assign_defender"}, {"member_id", "vuz"}, {"slot_id", "gate"}}));
  const Value& caltrop = ws["node_slots"][0]["options"][0];
  EXPECT_EQ(caltrop["description"], "解锁诱敌撞拒马，压低敌军胆气");
  EXPECT_EQ(caltrop["command"]["type"], "manor.assign_defense_node");
  EXPECT_EQ(ws["supply_slot"]["value"], "暂未提交");
  EXPECT_FALSE(get_bool(ws["supply_slot"], "filled"));

  // Both options went through the hub, and the view now shows what they placed.
  EXPECT_TRUE(get_bool(n.ready_dispatch, "success")) << n.ready_dispatch;
  const Value ready = DefenseViewModel::build_defense_view(n.ready);
  const Value& placed = ready["workspace"]["defender_slots"][0];
  EXPECT_EQ(placed["value"], "青漪");
  // The member's own defence and the post's bonus are shown apart, as 10 and 0; the 0 is the same
  // +0 that the option promised before it was taken.
  EXPECT_EQ(placed["detail"], "平常适配｜守备 10+0");
  EXPECT_EQ(placed["remove_command"], (Value{{"type", "manor.remove_defender"}, {"slot_id", "gate"}}));
  // The expected text is put together from the row's own bonus, so this checks that the two agree
  // and does not tie the test to one number.
  EXPECT_EQ(ready["workspace"]["node_slots"][0]["detail"],
            "守备 +" + std::to_string(get_int(ready["workspace"]["node_slots"][0], "bonus")));
  EXPECT_TRUE(get_bool(ready["actions"][0], "enabled")) << "begin_raid once a defender and a work stand";
  // Before anything is placed begin_raid is already the first action, but it is disabled.
  EXPECT_FALSE(get_bool(DefenseViewModel::build_defense_view(n.deployment)["actions"][0], "enabled"));
}

TEST(DefenseViewModelTest, TheWaveAndTheAftermathCarryTheManorsOwnCommands) {
  const RaidNight& n = night();
  const Value wave = DefenseViewModel::build_defense_view(n.wave);
  EXPECT_EQ(wave["workspace"]["title"], "第1波军令");
  EXPECT_EQ(wave["battle_event"]["wave_num"], 1);
  EXPECT_EQ(wave["battle_event"]["direction"], "西山小路");
  EXPECT_EQ(wave["battle_event"]["body"], "第1波已经压到西山小路，按当前防线决定这一轮战法。");
  EXPECT_EQ(wave["actions"][0]["command"],
            (Value{{"type", "manor.resolve_wave"}, {"tactic_id", "hold_wall"}}));
  // The night put its one defender on the gate, so the tower stands empty and its tactic is shown
  // but disabled.
  EXPECT_FALSE(get_bool(wave["actions"][2], "enabled")) << "the tower tactic needs someone on the tower";

  const Value after = DefenseViewModel::build_defense_view(n.aftermath);
  EXPECT_TRUE(get_bool(after["battle_event"], "victory")) << "a costly win is still a win";
  EXPECT_EQ(after["actions"][3]["command"],
            (Value{{"type", "manor.resolve_aftermath"}, {"choice_id", "tally_losses"}}));
  // The key itself must be absent here, not merely empty.
  EXPECT_FALSE(after["actions"][0].contains("icon_text"));
  EXPECT_EQ(after["rewards"][0]["name"], "俘虏流寇");
  EXPECT_EQ(after["rewards"][1]["texture"],
            "assets/images/transparent/01_defense/021_reward_card_prestige.png");
  // The manor's log, newest first, two minutes apart from 22:10.
  const Value& logs = after["battle_logs"];
  ASSERT_EQ(logs.size(), 6u);
  EXPECT_EQ(logs[0]["time"], "22:10");
  EXPECT_EQ(logs[5]["time"], "22:20");
  EXPECT_EQ(logs[5]["avatar_text"], "防") << logs[5]["content"];

  const Value standby = DefenseViewModel::build_defense_view(n.standby);
  EXPECT_EQ(standby["chips"][3]["value"], "已退");
  EXPECT_EQ(standby["battle_event"]["threat"], "安");
  EXPECT_TRUE(standby["actions"][0]["command"].empty()) << "return home leaves, it sends nothing";
  EXPECT_EQ(standby["scene_summary"], "上一股来敌已退，防线保持原样");
}

TEST(DefenseViewModelTest, ASnapshotWithoutManorDataStillGivesTheWholeView) {
  // Just a day and some grain, with no manor sections at all. Each part of the page has to fall
  // back to its own unknown text, so that the page keeps its shape.
  const Value view = DefenseViewModel::build_defense_view(Value{{"day", 4}, {"grain_sheng", 3.0}});
  EXPECT_EQ(view["day_text"], "第4日 · 夜袭");
  const Value& c = view["chips"];
  EXPECT_EQ(c[0]["value"], "未明");
  EXPECT_EQ(c[0]["sub"], "情报未明");
  EXPECT_EQ(c[0]["status"], "danger");
  EXPECT_EQ(c[1]["value"], "待探");
  EXPECT_EQ(c[1]["status"], "warning");
  // There is no food_overview here, so the chip takes its figure from grain_sheng. Where the
  // overview is present its total_food_value decides, as the edge row on 1.96 sheng shows.
  EXPECT_EQ(c[2]["value"], "3.0升");
  EXPECT_EQ(c[3]["sub"], "情报待探");
  EXPECT_EQ(view["battle_event"]["title"], "敌情未明");
  EXPECT_EQ(detail(view, "预计波次"), "未明");
  EXPECT_EQ(detail(view, "当前阶段"), "敌情预警");
  // With no raid to read, the page offers the same three actions as the warning step.
  EXPECT_THAT(ids(view["actions"]), ElementsAre("prepare_caltrops", "auto_deploy", "reinforce_granary"));
  ASSERT_EQ(view["battle_logs"].size(), 1u);
  EXPECT_EQ(view["battle_logs"][0]["time"], "未时");
  EXPECT_TRUE(view["workspace"]["defender_slots"].empty());
  EXPECT_EQ(view["workspace"]["supply_slot"]["value"], "暂未提交");
}

// Copies of real snapshots with one thing changed, and what the view makes of it.
struct EdgeCase {
  const char* name;
  const Value* base;
  // Edits a private copy of the base; the view is built from that copy afterwards and handed to
  // expect.
  std::function<void(Value&)> change;
  std::function<void(const Value&)> expect;
};

// Returns a reference into the given snapshot, so assigning through it edits that snapshot. It
// reaches the overview's raid, not the one under manor that the due day is read from elsewhere.
Value& raid_of(Value& snapshot) { return snapshot["manor_overview"]["night_raid"]; }

// The id is fixed, so several trials on one page look alike to ids(). The rows below tell them
// apart by position or just count them.
Value trial(bool enabled) {
  return Value{{"id", "trial_a"},
               {"title", "夜袭试炼"},
               {"risk", "高"},
               {"enemy_count", 20},
               {"waves", 3},
               {"enabled", enabled},
               {"command", Value{{"type", "manor.start_raid_trial"}, {"trial_id", "trial_a"}}}};
}

TEST(DefenseViewModelTest, EdgeRowsOnRealSnapshots) {
  const RaidNight& n = night();
  const std::vector<EdgeCase> rows = {
      {"energy below the caltrop cost", &n.warning, [](Value& s) { s["energy"] = 7; },
       [](const Value& v) {
         // The caltrops cost 8, so 7 is the nearest value that must be refused; the cost line
         // still shows both numbers.
         EXPECT_FALSE(get_bool(v["actions"][0], "enabled"));
         EXPECT_EQ(v["actions"][0]["disabled_reason"], "体力不足");
         EXPECT_EQ(v["actions"][0]["cost_desc"], "体力8｜现有7/100");
       }},
      {"caltrops already standing", &n.warning,
       [](Value& s) {
         raid_of(s)["stage"] = "prepared";
         raid_of(s)["prepared"] = true;
       },
       [](const Value& v) {
         EXPECT_EQ(v["actions"][0]["disabled_reason"], "拒马已布置");
         EXPECT_EQ(v["battle_event"]["threat_hint"], "(敌人已接近拒马)");
       }},
      {"food just short of two sheng", &n.warning,
       [](Value& s) { s["food_overview"]["total_food_value"] = 1.96; },
       [](const Value& v) {
         // The text is rounded but the judgement is not: 1.96 prints as 2.0升 and is still short,
         // because it lies below two.
         EXPECT_EQ(v["chips"][2]["value"], "2.0升");
         EXPECT_EQ(v["chips"][2]["sub"], "支撑短缺");
         EXPECT_EQ(v["chips"][2]["status"], "danger");
       }},
      {"31 enemies without a title", &n.warning,
       [](Value& s) {
         raid_of(s)["variant_title"] = "";
         // This row and the next pin the boundary: 31 enemies read as a formed band, 30 as
         // stragglers. The size is used only because there is no title to show.
         raid_of(s)["enemy_count"] = 31;
       },
       [](const Value& v) { EXPECT_EQ(v["chips"][3]["sub"], "成队来敌"); }},
      {"30 enemies without a title", &n.warning,
       [](Value& s) {
         // A title of one space counts as no title, like the empty one in the row above.
         raid_of(s)["variant_title"] = " ";
         raid_of(s)["enemy_count"] = 30;
       },
       [](const Value& v) { EXPECT_EQ(v["chips"][3]["sub"], "散兵流寇"); }},
      {"two trials before a warning", &n.warning,
       [](Value& s) {
         s["manor_overview"]["trial_templates"] = Value::array({trial(true), trial(false)});
       },
       [](const Value& v) {
         // Trials come first and the page stops at four actions. Two trials and the three warning
         // actions make five, so reinforce_granary, the last, drops off.
         EXPECT_THAT(ids(v["actions"]), ElementsAre("trial_a", "trial_a", "prepare_caltrops", "auto_deploy"));
         EXPECT_EQ(v["actions"][0]["cost_desc"], "高｜20人｜3波");
         EXPECT_EQ(v["actions"][1]["type"], "disabled");
         EXPECT_EQ(v["actions"][1]["disabled_reason"], "当前夜袭尚未落定");
         // prepare_caltrops stands third on the page but keeps the index 0 it had in its own list,
         // so an index is not a position on the page.
         EXPECT_EQ(v["actions"][2]["index"], 0) << "indexes are not renumbered";
       }},
      {"trials stay out of the deployment", &n.deployment,
       [](Value& s) { s["manor_overview"]["trial_templates"] = Value::array({trial(true)}); },
       [](const Value& v) { EXPECT_EQ(v["actions"][0]["id"], "begin_raid"); }},
      {"one trial in standby", &n.standby,
       [](Value& s) { s["manor_overview"]["trial_templates"] = Value::array({trial(true)}); },
       [](const Value& v) { EXPECT_THAT(ids(v["actions"]), ElementsAre("trial_a", "return_home")); }},
      {"four trials in standby", &n.standby,
       [](Value& s) {
         s["manor_overview"]["trial_templates"] =
             Value::array({trial(true), trial(true), trial(true), trial(true)});
       },
       [](const Value& v) { EXPECT_EQ(ids(v["actions"]), std::vector<std::string>(4, "trial_a")); }},
      {"ready flag lost", &n.ready, [](Value& s) { raid_of(s)["deployment_ready"] = false; },
       [](const Value& v) {
         // The posts in this snapshot are still filled, so the button follows the raid's
         // deployment_ready flag and does not count the slots itself.
         EXPECT_FALSE(get_bool(v["actions"][0], "enabled"));
         EXPECT_EQ(v["actions"][0]["disabled_reason"], "至少点一名守夜人，并选一处工事");
       }},
      {"five tactics", &n.wave,
       [](Value& s) {
         Value& list = raid_of(s)["wave_actions"];
         // The wave already has four orders; a fifth must not lengthen the page.
         list.push_back(list[0]);
       },
       [](const Value& v) { EXPECT_EQ(v["actions"].size(), 4u); }},
      {"second wave without a wave number", &n.wave,
       [](Value& s) {
         raid_of(s).erase("wave_number");
         // wave_index counts from 0 while the page counts from 1, so index 1 reads as wave 2 when
         // wave_number is absent.
         raid_of(s)["wave_index"] = 1;
       },
       [](const Value& v) {
         EXPECT_EQ(v["workspace"]["title"], "第2波军令");
         EXPECT_EQ(v["battle_event"]["wave_num"], 2);
       }},
      {"a breach", &n.aftermath, [](Value& s) { raid_of(s)["outcome"] = "breach"; },
       [](const Value& v) { EXPECT_FALSE(get_bool(v["battle_event"], "victory")); }},
      {"aftermath without titles", &n.aftermath,
       [](Value& s) {
         // Both have to go: the banner otherwise puts the raid's title after 战后抉择, as the
         // aftermath step shows.
         raid_of(s)["aftermath_title"] = "";
         raid_of(s)["title"] = "";
       },
       [](const Value& v) { EXPECT_EQ(v["battle_event"]["title"], "战后抉择"); }},
      {"log kinds", &n.warning,
       [](Value& s) {
         // The first two lines both mention 拒马, and each must still be marked by its other word,
         // the thunder or the raiders. The third has neither.
         s["manor"]["defense_log"] = Value::array({"雷声压过拒马", "流寇绕到拒马后", "守夜人换岗"});
       },
       [](const Value& v) {
         const Value& logs = v["battle_logs"];
         EXPECT_EQ(logs[0]["avatar_text"], "爆");
         EXPECT_EQ(logs[0]["sentiment"], "fear");
         EXPECT_EQ(logs[1]["avatar_text"], "匪");
         EXPECT_EQ(logs[1]["speaker"], "侦察");
         EXPECT_EQ(logs[2]["avatar_text"], "守");
         // Third line, so two steps of two minutes after 22:10.
         EXPECT_EQ(logs[2]["time"], "22:14");
       }},
      {"empty log with a raid", &n.wave, [](Value& s) { s["manor"]["defense_log"] = Value::array(); },
       [](const Value& v) {
         // With an empty log the page writes its own lines from the raid: one for the approach
         // and, since a wave is on, one that calls for an order.
         ASSERT_EQ(v["battle_logs"].size(), 2u);
         EXPECT_EQ(v["battle_logs"][0]["content"], "黑风寨探路约12人，从西山小路逼近。");
         EXPECT_EQ(v["battle_logs"][1]["content"], "第1波已经压上来，必须立刻下令。");
       }},
  };
  for (const EdgeCase& row : rows) {
    SCOPED_TRACE(row.name);
    // The copy keeps a row's change away from the shared night, so the rows do not depend on their
    // order.
    Value snapshot = *row.base;
    row.change(snapshot);
    row.expect(DefenseViewModel::build_defense_view(snapshot));
  }
}

TEST(DefenseViewModelTest, WorkspaceRowsFromHandMadeRaids) {
  // A raid read from the state section keeps its slots as maps: no slot rows.
  const Value from_state = DefenseViewModel::build_phase_workspace(night().warning["manor"]["night_raid"]);
  EXPECT_TRUE(from_state["defender_slots"].empty());
  EXPECT_TRUE(from_state["node_slots"].empty());
  // The read model's unsettled raid has an empty aftermath title, which wins over its title.
  EXPECT_EQ(DefenseViewModel::build_phase_workspace(
                night().warning["manor_overview"]["night_raid"])["aftermath_title"],
            "");

  // Holds just the fields the rows read. The two defenders, the two nodes and the two committed
  // items are each a pair in which one entry has something the other lacks.
  const Value raid{
      {"stage", "deployment"},
      {"defender_slots", Value::array({Value{{"id", "tower"}, {"filled", false}}, "junk"})},
      {"defense_nodes", Value::array({Value{{"id", "node_1"}, {"filled", false}}})},
      {"available_defenders",
       Value::array({Value{{"id", "tie_niu"},
                           {"name", "铁牛"},
                           {"power_text", "守备 14"},
                           {"slot_fits", Value{{"tower", Value{{"bonus", 6}, {"text", "眼尖手稳"}}}}}},
                     Value{{"id", "a"}, {"name", "阿禾"}}})},
      {"available_nodes",
       Value::array({Value{{"id", "powder_trap"}, {"name", "火药陷坑"}, {"available", false}},
                     Value{{"id", "wall_line"}, {"name", "墙线"}, {"available", false}}})},
      {"available_items", Value::array({Value{{"id", "charcoal"},
                                              {"name", "木炭"},
                                              {"stock", 2},
                                              {"committed", 2},
                                              {"available", 0},
                                              {"bonus", 1}}})},
      {"committed_items", Value::array({Value{{"id", "charcoal"}, {"name", "木炭"}, {"count", 1}},
                                        Value{{"id", "simple_spear"}, {"name", "简易长矛"}, {"count", 3}}})}};
  const Value ws = DefenseViewModel::build_phase_workspace(raid);
  // The plain string among the slots is not a slot and is skipped.
  ASSERT_EQ(ws["defender_slots"].size(), 1u);
  const Value& opts = ws["defender_slots"][0]["options"];
  EXPECT_EQ(opts[0]["type"], "primary");
  // The bonus is looked up in slot_fits under the slot's own id, tower. 阿禾 has neither slot_fits
  // nor power_text, so the second option falls back to an unrated defence and an ordinary fit.
  EXPECT_EQ(opts[0]["cost"], "岗位加成 +6");
  EXPECT_EQ(opts[0]["description"], "守备 14；眼尖手稳");
  EXPECT_EQ(opts[1]["type"], "secondary");
  EXPECT_EQ(opts[1]["description"], "守备待估；平常适配");
  const Value& nodes = ws["node_slots"][0]["options"];
  // Both nodes are unavailable, but the powder trap names the material it needs while the wall
  // line gets the general reason.
  EXPECT_EQ(nodes[0]["disabled_reason"], "需要粗制黑火药");
  EXPECT_EQ(nodes[0]["type"], "disabled");
  EXPECT_EQ(nodes[1]["disabled_reason"], "工事尚未备好");
  const Value& supply = ws["supply_slot"];
  EXPECT_EQ(supply["value"], "木炭×1、简易长矛×3");
  EXPECT_TRUE(get_bool(supply, "filled"));
  // Several items can be committed at once, so there is no single command to empty the slot; they
  // are taken back through the options instead.
  EXPECT_FALSE(supply.contains("remove_command"));
  std::vector<std::string> titles;
  for (const Value& o : supply["options"]) titles.push_back(get_string(o, "title"));
  // First what can be submitted, then what can be taken back. The spear is not among the available
  // items, yet it can still be withdrawn because it is committed.
  EXPECT_THAT(titles, ElementsAreArray({"提交木炭", "收回木炭", "收回简易长矛"}));
  // Nothing of the charcoal is left to give, so its option stays on the page but is disabled.
  EXPECT_FALSE(get_bool(supply["options"][0], "enabled"));
  EXPECT_EQ(supply["options"][0]["disabled_reason"], "可用库存不足");
  EXPECT_EQ(supply["options"][2]["command"],
            (Value{{"type", "manor.remove_defense_item"}, {"item_id", "simple_spear"}, {"count", 1}}));
}

// A defence laid before the raid's night: the page says so, and its first-wave
// button waits as the manor does, in the manor's words. Once the night comes
// the same button goes through.
TEST(DefenseViewModelTest, AFirstWaveButtonWaitsForTheRaidsNight) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  // A game of its own, because this test goes on dispatching between checks; the shared night
  // keeps nothing but its snapshots.
  auto hub = GameDataCenter::new_chapter1();
  hub->dispatch(cmd("mainline.consume_story"));
  ASSERT_TRUE(get_bool(hub->dispatch(cmd("manor.prepare_defense")), "success"));
  ASSERT_TRUE(get_bool(hub->dispatch(cmd("manor.auto_deploy")), "success"));
  // Taken from the live state, so the expected hint names whichever day the chapter sets.
  const int64_t due = get_int(hub->state()["manor"]["night_raid"], "next_raid_day");
  ASSERT_GT(due, get_int(hub->state(), "day"));
  struct Row {
    const char* name;
    // The rows share one game and must run in this order: the second rests first, which carries
    // the game from the day before to the raid's night.
    bool rest_first;
    const char* stage_name;
    std::string hint;
    bool enabled;
    const char* reason;
  };
  const Row rows[] = {
      {"the day before", false, "防线已排", "(防线已排，第" + std::to_string(due) + "日黄昏迎第一波)", false,
       "火把还没压到院外，守夜阵可以先排，第一波不能提前开打。"},
      {"the raid's night", true, "可迎第一波", "(防线已排，可迎第一波)", true, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.rest_first)
      hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
    const Value view = DefenseViewModel::build_defense_view(*hub->snapshot());
    // The banner's phase is ready in both rows, because the posts are filled. Only the date
    // differs, and it shows in the stage name, the hint and the button.
    ASSERT_EQ(view["battle_event"]["phase"], "ready");
    EXPECT_EQ(detail(view, "当前阶段"), row.stage_name);
    EXPECT_EQ(view["battle_event"]["threat_hint"], row.hint);
    const Value& button = view["actions"][0];
    ASSERT_EQ(button["id"], "begin_raid");
    EXPECT_EQ(get_bool(button, "enabled"), row.enabled);
    // Asks the game about the very command the button would send, so the page and the manor cannot
    // disagree on whether it is open, nor on the reason when it is not.
    const Value preview = hub->preview(button["command"]);
    EXPECT_EQ(get_bool(preview, "available"), row.enabled);
    // An open button has no reason to compare, and a null reason must not reach the string
    // comparisons.
    if (row.reason != nullptr) {
      EXPECT_EQ(button["disabled_reason"], row.reason);
      EXPECT_EQ(preview["body"], row.reason);
    }
  }
  // The loop leaves the game on the raid's night, so the command is now really sent and must
  // succeed, not just look available.
  EXPECT_TRUE(get_bool(hub->dispatch(cmd("manor.begin_raid")), "success"));
}

}  // namespace
}  // namespace tv
