// When the packaged chapter warns and when it ends a run: a bad ending whose
// remedy sends the player somewhere waits until there is somewhere to go.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

// A household well fed and watered in the long form after the first hour, on
// `day`, with the county's eye on it and no household event raised yet but the
// audit (every other one already met or out of reach).
std::unique_ptr<GameDataCenter> watched_household(int64_t day, int64_t attention) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  Value save = hub->to_save();
  Value& s = save["state"];
  s["calendar_clock"] = Value{{"absolute_day", day}, {"shichen", 0}};
  s["day"] = day;
  s["longform_start_day"] = 1;
  s["story_flags"]["chapter1_first_hour_complete"] = true;
  Value& flow = s["mainline_flow"];
  flow["active_beat_id"] = "beat_chapter1_hour_end";
  flow["phase"] = "complete";
  flow["pending_story_ids"] = Value::array();
  flow["active_quest_id"] = "";
  s["threat"] = Value{{"famine_pressure", 20},
                      {"public_unrest", 10},
                      {"official_attention", attention},
                      {"liu_pressure", 10},
                      {"bandit_threat", 0}};
  Value& milestones = s["chapter1_phase"]["milestones"];
  for (const char* event : {"refugee_arrival", "bandit_warning", "wilderness_hunt"})
    milestones[std::string(event) + "_resolved"] = true;
  s["chapter1_phase"]["pending_event"] = Value::object();
  s["household_health"] = 90;
  s["household_satiety"] = 90;
  s["inventory"]["clean_water"] = 60;
  s["inventory"]["millet_grain"] = 60;
  EXPECT_TRUE(get_bool(hub->load_save(save), "success"));
  return hub;
}

const Value& run_state(const GameDataCenter& hub) { return hub.state()["run_state"]; }

std::string pending_event(const GameDataCenter& hub) {
  return get_string(dict_ref(dict_ref(hub.state(), "chapter1_phase"), "pending_event"), "id");
}

// The county's audit: it is the audit that the remedy "open the books" sends
// the player home to, so the case is not closed on the day the audit comes.
TEST(CrisisTimingTest, TheCountyAuditIsNotACaseOnTheDayItComes) {
  auto hub = watched_household(25, 70);
  ASSERT_TRUE(get_bool(hub->dispatch(Value{{"type", "quest.mark_available_seen"}}), "success"));
  ASSERT_TRUE(get_bool(
      hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}}), "success"));
  ASSERT_EQ(get_int(hub->state()["calendar_clock"], "absolute_day"), 26);
  ASSERT_EQ(pending_event(*hub), "official_audit");
  EXPECT_EQ(run_state(*hub)["status"], "crisis") << run_state(*hub)["current_ending_id"];
  EXPECT_EQ(run_state(*hub)["pending_crisis_id"], "grain_market_case");
  EXPECT_EQ(run_state(*hub)["pending_crisis_day"], 26);

  // The card says the audit waits, and its remedy leads home, where the audit is.
  const Value crisis = dict_ref(dict_ref(*hub->snapshot(), "run_overview"), "pending_crisis");
  EXPECT_NE(get_string(crisis, "body").find("县衙查账仍在等待处置"), std::string::npos) << crisis;
  bool home = false;
  for (const Value& choice : array_ref(crisis, "choices"))
    home = home || (get_string(choice, "target_route") == "village_home" &&
                    get_string(choice, "focus_id") == "official_audit");
  EXPECT_TRUE(home) << crisis;
  const Value warned = hub->to_save();

  // Left unopened into the next day, the case is made.
  {
    auto later = GameDataCenter::new_chapter1();
    Value save = warned;
    save["state"]["calendar_clock"] = Value{{"absolute_day", 27}, {"shichen", 1}};
    save["state"]["day"] = 27;
    ASSERT_TRUE(get_bool(later->load_save(save), "success"));
    ASSERT_TRUE(get_bool(later->dispatch(Value{{"type", "quest.mark_available_seen"}}), "success"));
    EXPECT_EQ(run_state(*later)["status"], "ending");
    EXPECT_EQ(run_state(*later)["current_ending_id"], "grain_market_case");
  }

  // Opened on the day it comes, the case is off.
  const Value paid = hub->dispatch(Value{
      {"type", "chapter1.resolve_event"}, {"event_id", "official_audit"}, {"choice_id", "bribe_clerk"}});
  ASSERT_TRUE(get_bool(paid, "success")) << paid;
  EXPECT_EQ(run_state(*hub)["status"], "playing");
  EXPECT_EQ(run_state(*hub)["pending_crisis_id"], "");
}

}  // namespace
}  // namespace tv
