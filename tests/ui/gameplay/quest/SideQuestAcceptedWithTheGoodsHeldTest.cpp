// 囤些干柴 on the real chapter: its objective counts what the store holds, so a
// household that already holds the firewood it asks for has done the task when
// it accepts it; a new household's six bundles are not yet enough.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"

namespace tv {
namespace {

std::unique_ptr<GameDataCenter> after_the_first_meal(int64_t wood) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  Value save = hub->to_save();
  save["state"]["inventory"]["wood_bundle"] = wood;
  save["state"]["story_flags"]["quest_completed_first_meal"] = true;
  save["state"]["story_flags"]["first_meal_done"] = true;
  EXPECT_TRUE(get_bool(hub->load_save(save), "success"));
  return hub;
}

bool completed(const GameDataCenter& hub) {
  for (const Value& id : hub.state()["quest_state"]["completed_ids"])
    if (id == "side_dry_firewood") return true;
  return false;
}

TEST(SideQuestAcceptedWithTheGoodsHeldTest, TheFirewoodQuest) {
  struct Row {
    const char* name;
    int64_t wood;
    bool done_on_accept;
  };
  const Row rows[] = {{"a new household's six bundles", 6, false}, {"ten bundles in store", 10, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto hub = after_the_first_meal(row.wood);
    const int64_t regard = get_int(hub->state(), "village_attitude");
    const Value accepted =
        hub->dispatch(Value{{"type", "quest.accept_side"}, {"quest_id", "side_dry_firewood"}});
    ASSERT_TRUE(get_bool(accepted, "success")) << get_string(accepted, "body");
    EXPECT_EQ(completed(*hub), row.done_on_accept);
    EXPECT_EQ(get_int(hub->state(), "village_attitude"), regard + (row.done_on_accept ? 1 : 0));
  }
}

}  // namespace
}  // namespace tv
