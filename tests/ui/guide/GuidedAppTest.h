#pragma once
// The real app with the first-session guide on: the services, a game session
// and the router over the harness's window, as a player starts it.

#include <gtest/gtest.h>

#include <memory>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"
#include "services/session/GameSession.h"
#include "ui/guide/GuideDirector.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"

namespace tv::ui::test {

class GuidedAppTest : public ::testing::Test {
 protected:
  /// `page`: the size pages lay out at when it is not the window's (see ScreenHarness).
  explicit GuidedAppTest(gfx::Size2i window = ScreenHarness::PORTRAIT, gfx::Size2i page = {0, 0})
      : h(window, page) {}
  void SetUp() override {
    TV_REQUIRE_SCREEN(h);
    files::set_res_root(TOLVASH_TEST_RES_DIR);
    project_settings::set(ScreenHarness::GUIDE_SETTING, true);
    RouteScreens::register_all();
    h.install_services();
    h.tree().root()->add_child(std::make_unique<GameSession>());
    router = h.mount(std::make_unique<AppRouter>());
    h.frames(5);
  }
  void TearDown() override { project_settings::set(ScreenHarness::GUIDE_SETTING, false); }

  GuideDirector* director() const { return GuideDirector::find(router); }

  ScreenHarness h;
  AppRouter* router = nullptr;
};

}  // namespace tv::ui::test
