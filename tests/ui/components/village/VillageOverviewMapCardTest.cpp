// The village map's places as a new game shows them: each place's plate says
// its name once, its status line only what the status adds.

#include "ui/components/village/VillageOverviewMapCard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/view_models/village/VillageViewModel.h"

namespace tv::ui {
namespace {

using ::testing::Contains;

class VillageOverviewMapCardTest : public test::GameScreenFixture {};

TEST_F(VillageOverviewMapCardTest, EachPlaceSaysItsNameOnce) {
  const Value view = VillageViewModel::build_village_view(*hub->snapshot());
  auto* card = h.mount(std::make_unique<VillageOverviewMapCard>());
  card->set_size({1000, 1500});
  card->map_scale = 0.96f;
  card->setup(Value{{"buildings", view["buildings"]}, {"static_layout", true}});
  h.frames(4);
  const auto texts = h.visible_texts();
  for (const Value& place : view["buildings"]) {
    const std::string name = place["name"];
    if (name.size() <= 3) continue;  // one character (家) stands in other words too
    int said = 0;
    for (const std::string& t : texts) said += t.find(name) != std::string::npos;
    EXPECT_EQ(said, 1) << name << " in " << ::testing::PrintToString(texts);
  }
  // What the status adds stays: the research not yet landed.
  EXPECT_THAT(texts, Contains("尚未落地"));
  h.viewport().remove_child(card);
}

}  // namespace
}  // namespace tv::ui
