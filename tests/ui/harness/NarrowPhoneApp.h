#pragma once
// NarrowPhoneApp: the whole app on a 720 x 1280 phone, laid out by its own size,
// in one of the played games, for the tests that check a page fits a narrow
// phone as a player meets it (its safe area, the router's back button, the cards
// put away).
//
//   NarrowPhoneApp phone("day10", 10);
//   TV_REQUIRE_SCREEN(phone.h);
//   gfx::Control* page = phone.open("farm_field");
//   EXPECT_TRUE(phone.cut_faults().empty());

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/RouteScreens.h"
#include "engine/core/Files.h"
#include "ui/harness/ScreenHarness.h"
#include "ui/routing/AppRouter.h"
#include "ui/sweep/SweepChecks.h"
#include "ui/sweep/SweptApp.h"

namespace tv::ui::test {

class NarrowPhoneApp {
 public:
  NarrowPhoneApp(std::string state, int64_t day)
      : h(ScreenHarness::PHONE_SMALL), state_(std::move(state)), day_(day) {}

  ScreenHarness h;

  /// The route met as a player arrives at it, its cards put away; the page, or
  /// null when it did not open (or the harness has no window).
  gfx::Control* open(const std::string& route) {
    if (!h.ok()) return nullptr;
    if (!app_) {
      files::set_res_root(TOLVASH_TEST_RES_DIR);
      RouteScreens::register_all();
      app_ = std::make_unique<SweptApp>(h, played_moment(state_, day_));
    }
    if (!app_->arrive(route) || !app_->put_all_away()) return nullptr;
    return app_->router()->current_screen();
  }

  SweptApp& app() { return *app_; }

  /// What shows a player a text or box cut, clipped or shortened on screen now.
  /// The date band's own shortened date and weather are the band's, not the page's.
  std::vector<std::string> cut_faults() {
    std::vector<std::string> out;
    for (const std::string& f : sweep::screen_faults(h.viewport())) {
      const gfx::Control* c = h.find_text(f.substr(f.find('\t') + 1));
      if (c != nullptr && c->get_path().find("/TopStatusBar/HeaderPanel/") != std::string::npos) continue;
      for (const char* kind : {"cut\t", "clip\t", "edge\t", "ellipsis\t"})
        if (f.rfind(kind, 0) == 0) out.push_back(f);
    }
    return out;
  }

 private:
  std::string state_;
  int64_t day_;
  std::unique_ptr<SweptApp> app_;
};

}  // namespace tv::ui::test
