// One weather for the day on every page: whatever the weather, each page's
// view names it by the weather's own words, as the weather module gives them
// (a page may join them its own way, or keep only the first where it is
// narrow); a key the weather table lacks reads as its unknown weather.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/gameplay/weather/IWeatherSystem.h"
#include "ui/view_models/defence/DefenseViewModel.h"
#include "ui/view_models/explore/WastelandMapViewModel.h"
#include "ui/view_models/farm/FarmViewModel.h"
#include "ui/view_models/home/SurvivalViewModel.h"
#include "ui/view_models/period/PeriodCouncilViewModel.h"
#include "ui/view_models/roster/RoleBookViewModel.h"
#include "ui/view_models/squad/SquadFormationViewModel.h"
#include "ui/view_models/storage/StorageViewModel.h"
#include "ui/view_models/tech/TechTreeViewModel.h"
#include "ui/view_models/village/VillageBuildViewModel.h"
#include "ui/view_models/village/VillageViewModel.h"
#include "ui/view_models/workshop/WorkshopViewModel.h"
#include "ui/view_models/world_hub/WorldHubViewModel.h"

namespace tv {
namespace {

// The words of a weather line, whichever way a page joins them.
std::vector<std::string> words(std::string text) {
  for (const char* joint : {" / ", " · ", "｜", " "}) text = replace_all(text, joint, "\n");
  std::vector<std::string> out;
  for (const std::string& w : split(text, "\n"))
    if (!w.empty()) out.push_back(w);
  return out;
}

struct Snapshots {
  Value full, home, farm, storage;
};

struct Page {
  const char* name;
  std::string (*weather)(const Snapshots& s);
  bool leading_words;  // a narrow place keeps the weather's first words only
};
const Page PAGES[] = {
    {"farm",
     [](const Snapshots& s) { return get_string(FarmViewModel::build_view(s.farm)["top"], "weather_text"); },
     false},
    {"storage",
     [](const Snapshots& s) {
       // The store's line opens on the day: "第%d日 · " and then the weather.
       const std::string line = get_string(StorageViewModel::build_view(s.storage)["top"], "weather_text");
       const size_t at = line.find(" · ");
       return at == std::string::npos ? line : line.substr(at + std::string(" · ").size());
     },
     false},
    {"tech tree",
     [](const Snapshots& s) {
       return get_string(TechTreeViewModel::build_view(s.full)["top_status"], "weather_text");
     },
     false},
    {"workshop",
     [](const Snapshots& s) {
       return get_string(WorkshopViewModel::build_view(s.full)["header"], "weather_text");
     },
     false},
    {"village overview",
     [](const Snapshots& s) {
       return get_string(VillageViewModel::build_village_view(s.full)["top"], "weather_text");
     },
     false},
    {"village build",
     [](const Snapshots& s) {
       return get_string(VillageBuildViewModel::build_view(s.full)["header"], "weather_text");
     },
     false},
    {"wasteland map",
     [](const Snapshots& s) {
       return get_string(WastelandMapViewModel::build_map_view(s.full)["header"], "weather_text");
     },
     false},
    {"squad formation",
     [](const Snapshots& s) {
       return get_string(SquadFormationViewModel::build_formation_view(s.full), "weather_text");
     },
     false},
    {"role book",
     [](const Snapshots& s) {
       return get_string(RoleBookViewModel::build_role_book_view(s.full)["top_status"], "weather_text");
     },
     false},
    {"defence status bar",
     [](const Snapshots& s) {
       return get_string(DefenseViewModel::build_defense_view(s.full), "weather_text");
     },
     false},
    {"world hub",
     [](const Snapshots& s) {
       return get_string(WorldHubViewModel::build(s.home, SurvivalViewModel::build_home_view(s.home))["hud"],
                         "weather_text");
     },
     false},
    {"monthly council",
     [](const Snapshots& s) {
       return get_string(PeriodCouncilViewModel::build_view(s.full)["weather_forecast"], "desc");
     },
     true},
};

TEST(DayWeatherTest, EveryPageNamesEachWeatherByItsOwnWords) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  for (const char* key : {"drought_heat", "drought_dry", "cloudy_wind", "storm_coming", "relief_rain",
                          "clear_after_rain", "sunny"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(hub->apply_effects(Value{{"weather_change", key}}));
    const std::vector<std::string> own = words(IWeatherSystem::weather_text_for_weather(key));
    ASSERT_FALSE(own.empty());
    Snapshots s{*hub->snapshot(), *hub->snapshot_home(), *hub->snapshot_for_screen("farm"),
                *hub->snapshot_for_screen("storage")};
    // With the weather's read model, and from the bare weather key without it.
    for (const bool overview : {true, false}) {
      SCOPED_TRACE(overview ? "with the weather overview" : "from the weather key");
      if (!overview)
        for (Value* snap : {&s.full, &s.home, &s.farm, &s.storage}) snap->erase("weather_overview");
      for (const Page& p : PAGES) {
        const std::string shown = p.weather(s);
        std::vector<std::string> seen = words(shown);
        if (p.leading_words && !seen.empty() && seen.size() <= own.size())
          EXPECT_EQ(seen, std::vector<std::string>(own.begin(), own.begin() + std::ptrdiff_t(seen.size())))
              << p.name << " shows \"" << shown << "\"";
        else
          EXPECT_EQ(seen, own) << p.name << " shows \"" << shown << "\"";
      }
    }
    // The catalogue names each weather of the table as the weather does.
    if (std::string(key) != "sunny") {
      EXPECT_EQ(PlayerFacingNames::name_of(key), IWeatherSystem::weather_text_for_weather(key));
    }
  }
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
