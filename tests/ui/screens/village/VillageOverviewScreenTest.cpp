// The village overview on a 720 phone, laid out at its own size: every
// place's banner, name and picture stand inside the map across, and every
// card of the page lies within the screen's sides.

#include "ui/screens/village/VillageOverviewScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/components/village/VillageOverviewMapCard.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"

namespace tv::ui {
namespace {

using gfx::Rect2;
using test::ScreenHarness;

// Mounts the village overview at the small phone's size and compares the left and right edges of
// its controls in global coordinates. Each test starts with open(), which builds the screen on the
// fixture's data and runs frames, then looks controls up by name and passes their rectangles to
// across_inside. open() also keeps the mounted page, so that TearDown can take it off the
// viewport.
class VillageOverviewNarrowTest : public test::GameScreenFixture {
 protected:
  VillageOverviewNarrowTest() : GameScreenFixture(Value::object(), ScreenHarness::PHONE_SMALL) {}
  void TearDown() override {
    if (page != nullptr) h.viewport().remove_child(page);
  }
  // The data center is set before mounting, so the screen already has it when its first frame
  // runs. Ownership moves into the harness; the pointer handed back is only borrowed.
  VillageOverviewScreen* open() {
    auto s = std::make_unique<VillageOverviewScreen>();
    s->set_game_data_center(hub.get());
    auto* screen = h.mount(std::move(s));
    page = screen;
    h.frames(4);
    return screen;
  }
  gfx::Control* page = nullptr;
};

// Looks at x only, with half a pixel of slack on each side for rounding. Against an outer box from
// 0 to 720, a right edge at 720.5 passes and one at 720.6 fails.
bool across_inside(const Rect2& inner, const Rect2& outer) {
  return inner.pos.x >= outer.pos.x - 0.5f && inner.end().x <= outer.end().x + 0.5f;
}

TEST_F(VillageOverviewNarrowTest, EveryPlacesBannerAndNameStandInsideTheMapAcross) {
  VillageOverviewScreen* screen = open();
  const Rect2 map = screen->map_card()->global_rect();
  // Without this bound a map wider than the phone would let the checks below pass for pictures
  // that are off the screen.
  ASSERT_LE(map.end().x, 720.5f);
  for (const char* route :
       {"world_hub", "tech_tree", "village_build", "farm_field", "workshop", "tea_house", "defense_event"}) {
    auto* spot = screen->map_card()->find_child(std::string("VillageRoute_") + route, true);
    ASSERT_NE(spot, nullptr) << route;
    for (const char* part : {"StatusBadge", "NamePlate", "Picture"}) {
      const auto* c = dynamic_cast<const gfx::Control*>(spot->find_child(part, true));
      ASSERT_NE(c, nullptr) << route << " " << part;
      EXPECT_TRUE(across_inside(c->global_rect(), map))
          << route << "'s " << part << " is cut at the map's side";
    }
  }
}

TEST_F(VillageOverviewNarrowTest, EveryCardLiesWithinTheScreensSides) {
  VillageOverviewScreen* screen = open();
  const Rect2 screen_rect{{0, 0}, {720, 1280}};
  for (const char* path :
       {"LaborConstructionCard", "RiskOverviewPanel", "AssetLedgerPanel", "Governance_labor",
        "Governance_build", "Governance_recruit", "Governance_affairs"}) {
    const auto* c = dynamic_cast<const gfx::Control*>(screen->find_child(path, true));
    ASSERT_NE(c, nullptr) << path;
    EXPECT_TRUE(across_inside(c->global_rect(), screen_rect)) << path << " runs past the screen's side";
  }
  EXPECT_TRUE(h.texts_outside_screen().empty());
}

}  // namespace
}  // namespace tv::ui
