// No view shows an internal id: every text of every view of every real scene,
// and of the result views of real commands, is scanned.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewModelGames.h"
#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/view_models/home/SurvivalViewModel.h"
#include "ui/view_models/objective/ActiveObjectiveViewModel.h"
#include "ui/view_models/period/PeriodCouncilViewModel.h"
#include "ui/view_models/world_hub/WorldHubViewModel.h"

namespace tv {
namespace {

// Uses EXPECT, so a single run reports all offending texts of a view, each with the place it came
// from.
void expect_no_id(const std::string& where, const Value& view) {
  std::vector<std::string> texts;
  games::collect_texts(view, texts);
  for (const std::string& text : texts) EXPECT_FALSE(games::holds_id(text)) << where << ": " << text;
}

TEST(ViewTextsTest, NoViewOfARealGameShowsAnId) {
  for (const games::Scene* scene : games::all()) {
    for (const Value* snapshot : {&scene->home, &scene->full}) {
      // The loop walks pointers to the scene's own members, so comparing addresses is enough to
      // tell which snapshot is being read.
      const std::string where = scene->name + (snapshot == &scene->home ? " (home)" : " (full)");
      const Value home = SurvivalViewModel::build_home_view(*snapshot);
      expect_no_id(where + " home view", home);
      // Two operators by two spaces give four hub views for each snapshot, all fed the home view
      // built above from that same snapshot.
      for (const char* op : {"shen_ling", "gu_qingyi"}) {
        for (const char* space : {"inner", "outer"}) {
          expect_no_id(where + " hub " + op + " " + space,
                       WorldHubViewModel::build(*snapshot, home, op, space));
        }
      }
      // These actions depend on the layer alone and take no snapshot, so the scene in the label
      // does not mean its state played a part.
      for (const char* layer : {"home", "manor", "world"})
        expect_no_id(where + " context " + layer, WorldHubViewModel::context_actions_for_layer(layer));
      expect_no_id(where + " family", SurvivalViewModel::build_family_status_view(*snapshot));
      expect_no_id(where + " rest", SurvivalViewModel::build_rest_popup_view(*snapshot));
      expect_no_id(where + " water", WorldHubViewModel::build_water_ledger_view(*snapshot));
      expect_no_id(where + " food", WorldHubViewModel::build_food_ledger_view(*snapshot));
      expect_no_id(where + " council", PeriodCouncilViewModel::build_view(*snapshot));
      expect_no_id(where + " side objective",
                   ActiveObjectiveViewModel::build_objective_view(*snapshot, "tracked_side_objective",
                                                                  "追踪支线", "前往处理"));
    }
  }
}

// The commands run in order on one game, so each meets the state the earlier ones left. Success is
// not asserted: the view of a refused command is a text the player reads too, and is scanned like
// the others.
TEST(ViewTextsTest, NoResultOfARealCommandShowsAnId) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  auto hub = GameDataCenter::new_chapter1();
  const Value commands = *parse_json(R"([
      {"type":"survival.execute_action","action_id":"rest_conserve"},
      {"type":"mainline.consume_story"},
      {"type":"survival.execute_action","action_id":"daily_food_plan"},
      {"type":"survival.execute_action","action_id":"identify_wild_greens"},
      {"type":"survival.execute_action","action_id":"beg_water"},
      {"type":"resource.collect","source_id":"muddy_hollow_water"},
      {"type":"resource.collect","source_id":"dry_brush_wood"},
      {"type":"resource.collect","source_id":"attic_rope"},
      {"type":"survival.execute_action","action_id":"open_local_gathering"},
      {"type":"farm.plant_crop"},
      {"type":"survival.execute_action","action_id":"rest_conserve"}])");
  for (const Value& command : commands) {
    const Value view = SurvivalViewModel::format_action_result(hub->dispatch(command));
    // A view with no texts would pass the id scan with nothing checked, so each result must at
    // least carry a title.
    EXPECT_FALSE(get_string(view, "title").empty()) << command;
    expect_no_id(command.dump(), view);
  }
}

}  // namespace
}  // namespace tv
