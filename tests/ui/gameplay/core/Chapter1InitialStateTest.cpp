// The state a new game starts from, the records beside it, and the weather
// seed that must survive a save and a reload.

#include "ui/gameplay/core/Chapter1InitialState.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/GameSaveCodec.h"
#include "ui/gameplay/liveops/ReleaseContentPolicy.h"
#include "ui/gameplay/survival/HouseholdHealthSystem.h"

namespace tv {
namespace {

// Keys the set-up writes after the builder.
const std::vector<std::string> SETUP_KEYS = {
    "economy",          "population",  "threat", "chapter1_phase", "mainline_interruption_stack",
    "storage_overload", "random_state"};

/// A packaged root with no data at all.
class EmptyData : public ::testing::Test {
 protected:
  // The directory name carries the process id, so test processes running at the same time do not
  // share it. It is wiped before it is made, because a run that stopped early with the same id
  // could have left files behind, and this fixture needs a root with none.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("h15_empty_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    files::set_res_root(dir_.string());
    // set_sink hands back the sink it replaces, and TearDown needs that to undo the change. The
    // new sink keeps error texts only; lines of the other levels are dropped for as long as the
    // fixture is active.
    old_ = log::set_sink([this](log::Level level, const std::string& text) {
      if (level == log::Level::Error) errors_.push_back(text);
    });
  }
  // The sink captures this fixture by pointer, so the old one has to be back before the fixture is
  // destroyed; a later log call would otherwise write into a dead vector.
  void TearDown() override {
    log::set_sink(old_);
    files::set_res_root("");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  log::Sink old_;
  std::vector<std::string> errors_;
};

// SetUp has already pointed the resource root at the empty directory when the hub is built, so the
// values below come from defaults in code and not from packaged data.
TEST_F(EmptyData, ANewGameHasTheDocumentedDefaults) {
  auto hub = GameDataCenter::new_chapter1();
  const Value& s = hub->state();
  EXPECT_DOUBLE_EQ(get_float(s, "grain_sheng"), 0.5);
  // The kind is checked apart from the number, so grain cannot quietly turn into an integer.
  EXPECT_TRUE(s["grain_sheng"].is_number_float());
  EXPECT_EQ(get_int(s, "satiety"), 45);
  EXPECT_EQ(get_int(s, "household_satiety"), 45);
  EXPECT_EQ(get_int(s, "child_satiety"), 45);  // household health mirrors the one satiety
  EXPECT_EQ(get_int(s, "energy"), 34);
  EXPECT_EQ(get_int(s, "labor"), 65);
  EXPECT_EQ(get_int(s, "labor_max"), 100);
  EXPECT_EQ(get_int(s, "village_attitude"), -30);
  // Prestige follows the village attitude plus an offset and stops at 0, as the cases of
  // BalanceAndReleaseInputs show, so an attitude of -30 ends at 0 here.
  EXPECT_EQ(get_int(s, "prestige"), 0);
  EXPECT_EQ(get_int(s, "household_health"), 50);
  EXPECT_EQ(get_int(s, "water"), 0);
  // The default inventory in its normal form: the entries of 0 are not kept.
  EXPECT_EQ(
      dict_ref(s, "inventory"),
      (Value{{"wood_bundle", 6}, {"cloth", 2}, {"moldy_rope", 1}, {"wood_ash", 1}, {"water_bucket", 1}}));
  EXPECT_EQ(get_int(dict_ref(s, "npc_affections"), "赵管家"), -35);
  EXPECT_EQ(get_string(s, "weather_tag"), "drought_crisis");
  EXPECT_EQ(get_string(s, "current_node_id"), "wake");
  for (const char* id :
       {"week4_tea_requests", "week2_industry_orders", "week3_wasteland_story", "month1_raid_trials"}) {
    // The whole record is compared, so an extra or a missing field fails as well as a wrong value.
    EXPECT_EQ(dict_ref(s, "feature_progress")[id],
              (Value{{"intro_claimed", false}, {"content_version", 1}, {"runtime", Value::object()}}))
        << id;
  }
  // Every data file is named exactly once in the log as missing (the two files
  // that feed two modules are read once); the game started all the same.
  size_t crop = 0;
  for (const auto& line : errors_) {
    // rfind with position 0 matches only at the start of the line, which makes this a prefix test.
    // Any other error logged during start-up fails here.
    EXPECT_EQ(line.rfind("GameDataCenter: missing res://ui/gameplay/data/", 0), 0u) << line;
    crop += line == "GameDataCenter: missing res://ui/gameplay/data/crop_chapter1.json" ? 1 : 0;
  }
  EXPECT_EQ(crop, 1u);
  // The total also catches a repeat of a file other than the crop one. A change to which data
  // files are read at start has to change this number.
  EXPECT_EQ(errors_.size(), 31u);
}

// This is a plain TEST without the EmptyData fixture, so it looks mainly at keys and kinds and at
// few values.
TEST(Chapter1InitialStateTest, ANewGameHoldsEveryTopLevelKey) {
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  const Value& s = hub->state();
  for (const auto& key : Chapter1InitialState::top_level_keys()) {
    const bool weather_key = key == "weather" || key == "weather_forecast" || key == "weather_tags";
    if (weather_key && !hub->modules().weather) continue;  // written by the weather module alone
    EXPECT_TRUE(has(s, key)) << key;
  }
  for (const auto& key : SETUP_KEYS) EXPECT_TRUE(has(s, key)) << key;
  for (const char* key :
       {"storage", "farm", "market", "resource_economy", "run_state", "calendar", "ventures",
        "side_story_state", "gameplay_evidence", "mainline_interruption_stack"}) {
    // The loops above look at presence; this one pins the kind, so a list or a number under one of
    // these keys fails.
    EXPECT_TRUE(s[key].is_object()) << key;
  }
  EXPECT_EQ(get_int(s, "day"), 1);
  EXPECT_EQ(dict_ref(s, "calendar_clock"), (Value{{"absolute_day", 1}, {"shichen", 0}}));
  EXPECT_EQ(dict_ref(s, "rewarded_ad_state"), Chapter1InitialState::default_rewarded_ad_state());
  // The fallback of -1 makes a missing camp_water fail, where a fallback of 0 would let it pass.
  EXPECT_EQ(get_int(dict_ref(s, "economy"), "camp_water", -1) >= 0, true);
}

// Each case builds a new game from one balance and one release configuration and looks at a single
// key of the finished state.
TEST(Chapter1InitialStateTest, BalanceAndReleaseInputs) {
  struct Case {
    const char* name;
    Value balance;
    Value release;
    const char* key;
    Value expected;
  };
  // Only week2_industry_orders has a content version here, so the last checks can tell a
  // configured version from the default.
  const Value release3 = Value{{"channel", "tap"},
                               {"release_wave", 1},
                               {"features", Value{{"week2_industry_orders", "on"}}},
                               {"content_version", Value{{"week2_industry_orders", 3}}}};
  // Worked values: a child_satiety of 18 loses to the household's 45; an attitude of -10 with an
  // offset of 25 gives a prestige of 15; an attitude of -80 would come out negative and is held at
  // 0. In the inventory cases, counts of 0 and -2 both vanish.
  const std::vector<Case> cases = {
      {"child satiety follows the household satiety",
       Value{{"initial_state", Value{{"child_satiety", 18}}}, {"survival", Value{{"satiety_initial", 45}}}},
       Value::object(), "child_hunger", 45},
      {"a balance inventory replaces the default whole",
       Value{{"initial_state", Value{{"inventory", Value{{"cloth", 1}}}}}}, Value::object(), "inventory",
       Value{{"cloth", 1}}},
      {"a balance inventory keeps only what is held (the normal form a reload keeps)",
       Value{{"initial_state", Value{{"inventory", Value{{"cloth", 1}, {"manure", 0}, {"fuel", -2}}}}}},
       Value::object(), "inventory", Value{{"cloth", 1}}},
      {"prestige uses the balance offset",
       Value{{"initial_state", Value{{"village_attitude", -10}}},
             {"reputation", Value{{"prestige_offset", 25}}}},
       Value::object(), "prestige", 15},
      {"prestige never goes below zero", Value{{"initial_state", Value{{"village_attitude", -80}}}},
       Value::object(), "prestige", 0},
      {"a real grain stays real", Value{{"initial_state", Value{{"grain_sheng", 2}}}}, Value::object(),
       "grain_sheng", 2.0},
  };
  for (const auto& c : cases) {
    GameModules modules;
    // No other module is created, so build and complete_new_game have to manage with household
    // health alone.
    modules.household_health = std::make_unique<HouseholdHealthSystem>();
    const Value release = ReleaseContentPolicy::normalize_config(c.release);
    Chapter1InitialState::Inputs in;
    // Inputs holds pointers, so what they point at must outlive the build call. That is why the
    // normalised release configuration is a named local and not a temporary.
    in.balance = &c.balance;
    in.release_config = &release;
    Value s = Chapter1InitialState::build(modules, in);
    // The expected values are those after both steps, so a key may be set by build or by the
    // completion.
    Chapter1InitialState::complete_new_game(s, modules);
    EXPECT_EQ(s[c.key], c.expected) << c.name;
    // Numbers compare by value, so an integer 2 would pass against 2.0; the kind needs its own
    // check.
    if (std::string(c.key) == "grain_sheng") {
      EXPECT_TRUE(s[c.key].is_number_float()) << c.name;
    }
  }
  const Value progress =
      Chapter1InitialState::default_feature_progress(ReleaseContentPolicy::normalize_config(release3));
  EXPECT_EQ(get_int(progress["week2_industry_orders"], "content_version"), 3);
  EXPECT_EQ(get_int(progress["week4_tea_requests"], "content_version"), 1);
}

// Whatever comes in, the result is one "ads" dictionary with a fixed set of fields; missing or
// unusable input falls back to defaults.
TEST(Chapter1InitialStateTest, AdsConfigurationIsNormalised) {
  struct Case {
    Value input;
    bool enabled;
    int64_t max_per_run;
    std::string placement;
  };
  // The limit per run is at least 1: both 0 and -4 become 1, while 3.0 is taken as 3. Ads stay off
  // unless the input turns them on.
  for (const auto& c : std::vector<Case>{
           {Value("not a dictionary"), false, 1, "run_rewind_once"},
           {Value{{"ads", "oops"}}, false, 1, "run_rewind_once"},
           {Value{{"ads", Value{{"enabled", true}, {"rewarded_rewind_max_per_run", 0}}}}, true, 1,
            "run_rewind_once"},
           {Value{{"ads", Value{{"rewarded_rewind_max_per_run", -4}, {"provider", "mock"}}}}, false, 1,
            "run_rewind_once"},
           {Value{{"ads", Value{{"rewarded_rewind_max_per_run", 3.0}, {"rewarded_placement_id", "p1"}}}},
            false, 3, "p1"},
       }) {
    const Value out = Chapter1InitialState::normalize_ads_config(c.input);
    ASSERT_EQ(out.size(), 1u) << c.input;
    const Value& ads = out["ads"];
    // The count is the same for each input, so a setting added to the defaults must raise it.
    // Unknown fields such as "provider" are dropped and do not add to it.
    EXPECT_EQ(ads.size(), 18u) << c.input;
    EXPECT_FALSE(has(ads, "provider"));
    EXPECT_EQ(get_bool(ads, "enabled"), c.enabled) << c.input;
    EXPECT_EQ(get_int(ads, "rewarded_rewind_max_per_run"), c.max_per_run) << c.input;
    EXPECT_EQ(get_string(ads, "rewarded_placement_id"), c.placement) << c.input;
    // No row sets this field, so its default must show in each one.
    EXPECT_EQ(get_string(ads, "farm_labor_placement_id"), "farm_labor_daily");
  }
}

// The seed travels from the options into the state, from there into the save record, back into
// options, and into a second hub that then loads the record.
TEST(Chapter1InitialStateTest, TheWeatherSeedSurvivesASaveAndAReload) {
  auto first = GameDataCenter::new_chapter1(Value{{"weather_seed", 4321}, {"build_profile", "lite"}});
  EXPECT_EQ(get_int(first->state(), "weather_seed"), 4321);
  EXPECT_EQ(get_int(dict_ref(first->state(), "random_state"), "seed"), 4321);

  const Value record = GameSaveCodec::to_save(*first);
  const Value options = GameDataCenter::chapter1_options_from_save(record);
  EXPECT_EQ(options, (Value{{"build_profile", "lite"}, {"weather_seed", 4321}}));
  auto reloaded = GameDataCenter::new_chapter1(options);
  // This is checked before load_save, so the seed can only have come from the options.
  EXPECT_EQ(reloaded->weather_seed(), 4321);
  // The comparisons below mean nothing after a failed load, so the test stops here.
  ASSERT_TRUE(get_bool(GameSaveCodec::load_save(*reloaded, record), "success"));
  EXPECT_EQ(get_int(reloaded->state(), "weather_seed"), 4321);
  EXPECT_EQ(get_value(reloaded->state(), "weather_forecast"), get_value(first->state(), "weather_forecast"));
  EXPECT_EQ(get_value(reloaded->state(), "weather"), get_value(first->state(), "weather"));

  // An older save that kept the seed only in its roll buffer still gives it back;
  // one with no seed at all names none, and the new hub starts from 0.
  struct Case {
    Value state;
    Value expected;
  };
  // With both seeds present, weather_seed wins: 5.0 against 88 gives the integer 5. A state
  // without a build profile gets android_demo. With no seed, the weather_seed key is left out and
  // not set to 0.
  for (const auto& c :
       std::vector<Case>{{Value{{"random_state", Value{{"seed", 88}}}},
                          Value{{"build_profile", "android_demo"}, {"weather_seed", 88}}},
                         {Value{{"weather_seed", 5.0}, {"random_state", Value{{"seed", 88}}}},
                          Value{{"build_profile", "android_demo"}, {"weather_seed", 5}}},
                         {Value{{"build_profile", "qa_rich"}}, Value{{"build_profile", "qa_rich"}}}}) {
    EXPECT_EQ(GameDataCenter::chapter1_options_from_save(Value{{"state", c.state}}), c.expected) << c.state;
  }
  EXPECT_EQ(GameDataCenter::new_chapter1(Value{{"build_profile", "qa_rich"}})->weather_seed(), 0);
}

}  // namespace
}  // namespace tv
