// One weather for the day on every page out in the world: the defence page's
// status bar, the village overview, the build page, the role book and the
// wasteland map all name the weather by its own text; a snapshot without that
// text keeps each page's fallback.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Files.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/view_models/defence/DefenseViewModel.h"
#include "ui/view_models/explore/WastelandMapViewModel.h"
#include "ui/view_models/roster/RoleBookViewModel.h"
#include "ui/view_models/village/VillageBuildViewModel.h"
#include "ui/view_models/village/VillageViewModel.h"

namespace tv {
namespace {

Value new_game_snapshot() {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1();
  return *hub->snapshot();
}

struct Page {
  const char* name;
  std::string (*weather)(const Value& snapshot);
};
const Page PAGES[] = {
    {"defence status bar",
     [](const Value& s) { return get_string(DefenseViewModel::build_defense_view(s), "weather_text"); }},
    {"village overview",
     [](const Value& s) {
       return get_string(VillageViewModel::build_village_view(s)["top"], "weather_text");
     }},
    {"village build",
     [](const Value& s) {
       return get_string(VillageBuildViewModel::build_view(s)["header"], "weather_text");
     }},
    {"role book",
     [](const Value& s) {
       return get_string(RoleBookViewModel::build_role_book_view(s)["top_status"], "weather_text");
     }},
    {"wasteland map",
     [](const Value& s) {
       return get_string(WastelandMapViewModel::build_map_view(s)["header"], "weather_text");
     }},
};

TEST(DayWeatherTest, EveryPageNamesTheDaysOneWeather) {
  Value snapshot = new_game_snapshot();
  snapshot["weather_overview"]["current_text"] = "大旱 / 酷热 42℃";
  for (const Page& p : PAGES) EXPECT_EQ(p.weather(snapshot), "大旱 / 酷热 42℃") << p.name;

  snapshot["weather_overview"]["current_text"] = "";
  for (const Page& p : PAGES) EXPECT_FALSE(p.weather(snapshot).empty()) << p.name << " keeps a fallback";
}

// A slot's choice popup shows what the choice is weighed against.
TEST(DayWeatherTest, EverySlotCarriesTonightsDefenceBrief) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto game = GameDataCenter::new_chapter1();
  game->dispatch(Value{{"type", "mainline.consume_story"}});
  game->dispatch(Value{{"type", "manor.prepare_defense"}});
  game->dispatch(Value{{"type", "survival.execute_action"}, {"action_id", "rest_conserve"}});
  const Value ws = DefenseViewModel::build_defense_view(*game->snapshot())["workspace"];
  ASSERT_FALSE(ws["defender_slots"].empty());
  for (const Value* slot : {&ws["defender_slots"][0], &ws["node_slots"][0], &ws["supply_slot"]}) {
    const Value& brief = (*slot)["brief"];
    ASSERT_TRUE(brief.is_array() && brief.size() >= 2) << slot->dump();
    EXPECT_EQ(brief[0].get<std::string>().rfind("今夜守备 ", 0), 0u) << brief.dump();
  }
}

}  // namespace
}  // namespace tv
