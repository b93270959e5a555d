// The formation page on a 720 phone, laid out at its own size: the slots of
// each formation, the formations, the three party actions and the formation
// help all lie within the screen's sides, no text leaves it, and the help's
// button is in sight above the dock as the page opens.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gfx/ScrollContainer.h"
#include "ui/harness/GameScreenFixture.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/screens/squad/SquadFormationScreen.h"

namespace tv::ui {
namespace {

using gfx::Rect2;
using test::ScreenHarness;

class SquadFormationNarrowTest : public test::GameScreenFixture {
 protected:
  SquadFormationNarrowTest() : GameScreenFixture(Value::object(), ScreenHarness::PHONE_SMALL) {}
  void TearDown() override {
    if (page != nullptr) h.viewport().remove_child(page);
  }
  // A player scrolls the page to what they look for; the dock stays over its foot.
  void bring_into_view(const std::string& name) {
    auto* scroll = dynamic_cast<gfx::ScrollContainer*>(page->find_child("PageScroll", true));
    auto* c = dynamic_cast<gfx::Control*>(page->find_child(name, true));
    if (scroll == nullptr || c == nullptr) return;
    scroll->ensure_control_visible(c);
    h.frames(2);
  }
  void open() {
    auto s = std::make_unique<SquadFormationScreen>();
    s->set_game_data_center(hub.get());
    page = h.mount(std::move(s));
    h.frames(4);
  }
  // The named part's box lies across within the screen.
  void expect_within(const std::string& name) {
    const auto* c = dynamic_cast<const gfx::Control*>(page->find_child(name, true));
    ASSERT_NE(c, nullptr) << name;
    const Rect2 r = c->global_rect();
    EXPECT_GE(r.pos.x, -0.5f) << name << " runs past the screen's left side";
    EXPECT_LE(r.end().x, 720.5f) << name << " runs past the screen's right side";
  }
  gfx::Control* page = nullptr;
};

TEST_F(SquadFormationNarrowTest, EveryFormationsSlotsAndTheActionsLieWithinTheScreen) {
  open();
  for (const char* formation : {"feng_shi", "yu_lin", "yan_xing"}) {
    SCOPED_TRACE(formation);
    const std::string name = std::string("Formation_") + formation;
    bring_into_view(name);
    ASSERT_TRUE(h.tap(dynamic_cast<gfx::Control*>(page->find_child(name, true))));
    h.frames(3);
    for (int slot = 1; slot <= 6; ++slot) expect_within("PositionSlot_" + std::to_string(slot));
    for (const char* part : {"BtnAutoSupply", "BtnPosition", "BtnDepart", "Formation_feng_shi",
                             "Formation_yu_lin", "Formation_yan_xing", "FormationHelp", "WeatherButton"})
      expect_within(part);
    EXPECT_TRUE(h.texts_outside_screen().empty()) << testing::PrintToString(h.texts_outside_screen());
  }
}

TEST_F(SquadFormationNarrowTest, TheFormationHelpOpensInsideTheScreen) {
  open();
  // In sight as the page opens, above the dock: nobody scrolls to find it.
  auto* help = dynamic_cast<gfx::Control*>(page->find_child("FormationHelp", true));
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(h.is_seen(help));
  auto* dock = dynamic_cast<gfx::Control*>(page->find_child("ActionDock", true));
  ASSERT_NE(dock, nullptr);
  EXPECT_LE(help->global_rect().end().y, dock->global_rect().pos.y) << "the help lies under the dock";
  bring_into_view("FormationHelp");
  ASSERT_TRUE(h.tap(dynamic_cast<gfx::Control*>(page->find_child("FormationHelp", true))));
  h.frames(3);
  // The page behind back at its top: what leaves the screen is then the popup's.
  dynamic_cast<gfx::ScrollContainer*>(page->find_child("PageScroll", true))->set_v_scroll(0);
  h.frames(2);
  expect_within("PopupCard");
  EXPECT_TRUE(h.texts_outside_screen().empty()) << testing::PrintToString(h.texts_outside_screen());
}

}  // namespace
}  // namespace tv::ui
