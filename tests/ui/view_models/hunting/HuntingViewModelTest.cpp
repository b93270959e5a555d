// The hunting page's view: defaults without a hunting overview, and the real
// game's light hunting snapshot with its three animals.

#include "ui/view_models/hunting/HuntingViewModel.h"

#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/core/Value.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"

namespace tv {
namespace {

// A hunting overview of the wrong shape must give a usable page, and a new game must list an
// animal that cannot be hunted yet.
TEST(HuntingViewModelTest, DefaultsAndARealSnapshot) {
  const Value empty = HuntingViewModel::build_view(Value{{"hunting_overview", "broken"}});
  EXPECT_TRUE(empty["animals"].empty());
  EXPECT_EQ(empty["weather"], "drought_heat");
  EXPECT_EQ(empty["day"], 1);
  EXPECT_EQ(empty["energy"], 0);

  files::set_res_root(TOLVASH_TEST_RES_DIR);
  PlayerFacingNames::reset_for_testing();
  auto hub = GameDataCenter::new_chapter1(Value{{"weather_seed", 17}});
  const Value view = HuntingViewModel::build_view(*hub->snapshot_for_screen("hunting"));
  ASSERT_EQ(view["animals"].size(), 3u);
  EXPECT_EQ(view["animals"][0]["name"], "野兔");
  // The rabbit stays in the list while it is blocked, and its text names the day to wait for.
  EXPECT_FALSE(get_bool(view["animals"][0], "available")) << "the rabbit's tracks show from day 3";
  EXPECT_EQ(view["animals"][0]["blocked_text"], "第3日后，这片林地才会出现野兔踪迹。");
  EXPECT_EQ(view["tools"][0]["name"], "双手");
  // A floor, not an exact count: a changed daily allowance still passes while one attempt is left.
  EXPECT_GE(get_int(view, "daily_attempts_remaining"), 1);
}

}  // namespace
}  // namespace tv
