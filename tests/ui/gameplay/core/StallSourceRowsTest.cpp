// The stall's story rows (the tomato and egg of the table beat, the pepper of
// the sauce quest) are the market's to add on every read: the material source
// rows count them at once, as a reload of the same save does, not only after
// a reload has stored them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

Value stall_row(GameDataCenter& hub, const std::string& item) {
  const auto snapshot = hub.snapshot();
  const Value& items = dict_ref(dict_ref(*snapshot, "resource_source_overview"), "items");
  for (const Value& source : array_ref(dict_ref(items, item), "sources")) {
    if (get_string(dict_ref(source, "command"), "type") == "market.buy_material") return source;
  }
  return Value::object();
}

TEST(StallSourceRowsTest, StoryRowsCountAtOnceAsAReloadCountsThem) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  struct Row {
    const char* name;
    std::function<void(Value&)> edit;
    const char* item;
  };
  const Row rows[] = {
      {"the tomato of the table beat",
       [](Value& s) {
         s["mainline_flow"]["active_beat_id"] = "beat_tomato_table";
         s["mainline_flow"]["active_quest_id"] = "tomato_on_table";
         s["mainline_flow"]["phase"] = "task_active";
       },
       "tomato"},
      {"the egg once a tomato is in",
       [](Value& s) {
         s["mainline_flow"]["active_beat_id"] = "beat_tomato_table";
         s["farm"]["harvested_crop_counts"]["tomato"] = 1;
       },
       "egg"},
      {"the pepper of the sauce quest",
       [](Value& s) { s["quest_state"]["accepted_side_ids"] = Value::array({"side_pepper_sauce"}); },
       "pepper"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
    Value state = hub->state();
    state["calendar_clock"]["absolute_day"] = 10;
    state["day"] = 10;
    state["market"]["silver_wen"] = 5000;
    row.edit(state);
    hub->replace_state(std::move(state));
    // A day's command, so the story's flow and the stall are as play leaves them.
    hub->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "daily_water_plan"}});
    auto reloaded = GameDataCenter::new_chapter1(Value{{"weather_seed", 7}});
    ASSERT_TRUE(get_bool(reloaded->load_save(hub->to_save()), "success"));

    const Value live = stall_row(*hub, row.item);
    const Value fresh = stall_row(*reloaded, row.item);
    ASSERT_FALSE(live.empty());
    EXPECT_GT(get_int(fresh, "remaining_today"), 0);
    EXPECT_EQ(get_value(live, "remaining_today"), get_value(fresh, "remaining_today"));
    EXPECT_EQ(get_value(live, "acquisition_state"), get_value(fresh, "acquisition_state"));
    EXPECT_EQ(get_string(live, "acquisition_state"), "available");
    // The market offers what the row counts.
    const Value offer = hub->preview(dict_ref(live, "command"));
    EXPECT_TRUE(get_bool(offer, "available"));
  }
}

}  // namespace
}  // namespace tv
