// The squad inside a real hub fed the packaged content: a departure through
// dispatch moves the clock and the party, the return is refused until the
// party is due, a rest brings the time round, and the resolution fills the
// store; the formation page's read model shows it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "ui/gameplay/core/Chapter1ContentLoader.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/squad/SquadSystem.h"
#include "ui/gameplay/survival/FamineSurvivalSystem.h"
#include "ui/gameplay/survival/HouseholdHealthSystem.h"

namespace tv {
namespace {

// Only the modules these trips need are filled in. The order counts: the defaults and the squad
// section must be written into state, and the squad asked for its initial_state, before the
// pointers and the state are moved into the hub.
std::unique_ptr<GameDataCenter> squad_hub(const Chapter1Content& c) {
  HubConfig config;
  config.balance = c.balance;
  config.item_catalog = c.item_catalog;
  // A throwaway new game supplies the starting state. It is copied into a Value of its own, so the
  // temporary hub may go.
  Value state = GameDataCenter::new_chapter1()->state();
  GameModules modules;
  modules.survival = std::make_unique<FamineSurvivalSystem>(c.actions, c.balance);
  modules.household_health = std::make_unique<HouseholdHealthSystem>();
  modules.household_health->ensure_state_defaults(state);
  auto squad = std::make_unique<SquadSystem>(c.squad_config, c.item_catalog,
                                             get_dict(c.balance, "workshop_output_effects"));
  state["squad"] = squad->initial_state();
  // Fixed supplies make the later counts exact: energy 60 stands at 56 after the departure, and
  // dirty_water starting from 0 shows the reward alone.
  state["energy"] = 60;
  state["grain_sheng"] = 3.0;
  state["inventory"]["dirty_water"] = 0;
  modules.squad = std::move(squad);
  return std::make_unique<GameDataCenter>(std::move(modules), std::move(state), std::move(config));
}

TEST(SquadHubRunTest, ExpeditionOutAndBackThroughTheHub) {
  const Chapter1Content content = Chapter1ContentLoader("android_demo", Value::object()).load_all();
  auto hub = squad_hub(content);
  const int64_t start = get_int(hub->state()["calendar_clock"], "shichen");

  const Value go = hub->dispatch({{"type", "squad.start_expedition"}, {"task_id", "riverbed_water"}});
  ASSERT_TRUE(get_bool(go, "success")) << go;
  EXPECT_EQ(go["title"], "队伍出发");
  EXPECT_EQ(go["navigate_to"], "wasteland_map");
  EXPECT_EQ(go["body"], "队伍沿着干裂的河床往下游走，去挖沙下渗出的浑水。");
  EXPECT_EQ(hub->state()["squad"]["expedition_status"], "out");
  // The clock counts 12 shichen to a day, so a start at 11 would wrap to 1.
  EXPECT_EQ(get_int(hub->state()["calendar_clock"], "shichen"), (start + 2) % 12);
  EXPECT_EQ(get_int(hub->state(), "energy"), 56);

  // Leaving has moved the clock by 2 shichen, which is not yet enough for the party to be due.
  const Value early = hub->dispatch({{"type", "squad.resolve_expedition"}});
  EXPECT_FALSE(get_bool(early, "success"));
  EXPECT_EQ(early["title"], "队伍尚在途中");
  const auto out_view = hub->snapshot();
  EXPECT_EQ((*out_view)["squad_overview"]["map_status_text"], "队伍正在路上");
  EXPECT_EQ((*out_view)["squad_overview"]["task"]["blocked_title"], "队伍尚在途中");

  // Rests until the preview says the party is due. Six rests are the limit, so a clock that fails
  // to move ends in the assertion below instead of an endless loop.
  for (int i = 0; i < 6 && !get_bool(hub->preview({{"type", "squad.resolve_expedition"}}), "available");
       ++i) {
    const Value rest = hub->execute_action("rest_conserve");
    ASSERT_TRUE(get_bool(rest, "success")) << rest;
  }
  const Value back = hub->dispatch({{"type", "squad.resolve_expedition"}});
  ASSERT_TRUE(get_bool(back, "success")) << back;
  EXPECT_EQ(back["title"], "远征归来");
  EXPECT_EQ(back["outcome"], "success");
  EXPECT_EQ(get_int(hub->state()["inventory"], "dirty_water"), 4)
      << "the first return brings the first rewards";
  EXPECT_EQ(hub->state()["squad"]["expedition_status"], "returned");
  EXPECT_EQ(hub->state()["squad"]["logs"][0], "队伍从干河床挑回浑水和枯柴，脚上全是裂口，脸上却有了笑。");
  const auto view = hub->snapshot();
  // overview refers into the snapshot, so view has to stay alive as long as it is read.
  const Value& overview = (*view)["squad_overview"];
  EXPECT_EQ(overview["map_status_text"], "远征队已归");
  EXPECT_EQ(overview["squad_members"][0]["experience"], 10);
  // The cooldown starts with the return, so the route just walked is closed again.
  EXPECT_EQ(overview["task"]["blocked_title"], "任务冷却中");
}

TEST(SquadHubRunTest, PackagedContentHoldsWhatTheSquadUses) {
  const Chapter1Content c = Chapter1ContentLoader("android_demo", Value::object()).load_all();
  const SquadSystem sys(c.squad_config, c.item_catalog);
  // With no tasks the reward loop below would pass without checking a thing.
  ASSERT_FALSE(sys.tasks().empty());
  // The equip order comes from the class while gear and items come from the content, so an id
  // renamed on one side fails here.
  for (const std::string& id : SquadSystem::AUTO_EQUIP_ORDER()) {
    EXPECT_FALSE(sys.equipment_def(id).empty()) << id;
    EXPECT_TRUE(has(sys.item_table(), id)) << id << " is a catalog item";
  }
  for (const Value& task : sys.tasks()) {
    for (const char* map :
         {"reward_items", "first_reward_items", "partial_reward_items", "failure_reward_items"}) {
      // The ids are checked here, not the counts.
      for (const auto& [item, count] : dict_ref(task, map).items()) {
        EXPECT_TRUE(has(sys.item_table(), item)) << task["id"] << " rewards an unknown " << item;
      }
    }
  }
  const Value squad = sys.initial_state();
  for (const Value& id : squad["active_member_ids"])
    EXPECT_TRUE(sys.is_configured(id.get<std::string>())) << id;
  for (const Value& member : sys.members()) {
    // A name left as a plain ASCII id would fail here.
    EXPECT_TRUE(PlayerFacingNames::contains_chinese(sys.member_name(member["id"].get<std::string>())))
        << member;
  }
}

}  // namespace
}  // namespace tv
