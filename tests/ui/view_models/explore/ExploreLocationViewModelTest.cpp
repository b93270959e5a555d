// The location page's view of a place, from a new game's real snapshot (its
// places given two scene actions each): the place the party stands on, a place
// elsewhere (its actions locked with the reason) and an id the map does not hold.

#include "ui/view_models/explore/ExploreLocationViewModel.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Files.h"
#include "engine/core/Text.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

TEST(ExploreLocationViewModelTest, HereElsewhereAndNowhere) {
  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1();
  Value snapshot = *hub->snapshot();
  Value& explore = snapshot["explore_overview"];
  const std::string here = get_string(explore, "current_node_id");
  ASSERT_FALSE(here.empty());
  // Two scene actions on every place, as a place's own content gives them.
  std::string elsewhere;
  for (Value& n : explore["nodes"]) {
    n["scene_actions"] =
        Value::array({Value{{"id", "look"}, {"title", "四下查看"}, {"target_route", "inventory"}},
                      Value{{"id", "rest"}, {"title", "歇脚"}}});
    if (get_string(n, "id") != here) elsewhere = get_string(n, "id");
  }
  ASSERT_FALSE(elsewhere.empty());

  const Value at = ExploreLocationViewModel::build_location_view(snapshot, here);
  EXPECT_TRUE(get_bool(at, "found"));
  EXPECT_TRUE(get_bool(at, "arrived"));
  EXPECT_NE(get_string(at, "danger_line").find("已抵达"), std::string::npos);
  EXPECT_EQ(get_string(at, "glyph"), text_substr(get_string(at, "name"), 0, 1));
  ASSERT_EQ(at["actions"].size(), 2u);
  for (const Value& a : at["actions"]) EXPECT_NE(get_string(a, "state"), "locked") << a.dump();
  EXPECT_EQ(get_string(at["actions"][0], "target_route"), "inventory");

  const Value away = ExploreLocationViewModel::build_location_view(snapshot, elsewhere);
  EXPECT_FALSE(get_bool(away, "arrived"));
  EXPECT_NE(get_string(away, "danger_line").find("尚未抵达"), std::string::npos);
  ASSERT_FALSE(away["actions"].empty());
  for (const Value& a : away["actions"]) {
    EXPECT_EQ(get_string(a, "state"), "locked");
    EXPECT_EQ(get_string(a, "disabled_reason"), "尚未抵达此处");
  }
  EXPECT_NE(get_string(away, "supplies_text").find("可处理："), std::string::npos);

  const Value none = ExploreLocationViewModel::build_location_view(snapshot, "no_such_place");
  EXPECT_FALSE(get_bool(none, "found"));
  EXPECT_TRUE(none["actions"].empty());
}

}  // namespace
}  // namespace tv
