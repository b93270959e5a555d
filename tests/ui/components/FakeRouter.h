#pragma once
// A router as the kit's widgets see it: it records the routes it is asked to
// open and the settings requests, and offers a back button and a route on
// screen for the widgets that make room for them.

#include <string>
#include <vector>

#include "engine/gfx/Control.h"
#include "ui/components/common/IAppRouter.h"

namespace tv::ui::test {

class FakeRouter : public gfx::Control, public IAppRouter {
 public:
  explicit FakeRouter(bool offers_settings = true) : Control(NODE_NAME), offers_settings_(offers_settings) {
    back = add_child(std::make_unique<gfx::Control>("BackButton"));
    back->hide();
  }
  void navigate_to(const std::string& route, const Value&, bool history) override {
    routes.push_back(route + (history ? "+" : ""));
  }
  bool open_settings() override {
    if (offers_settings_) ++settings;
    return offers_settings_;
  }
  gfx::Control* world_hub_back_button() const override { return back; }
  std::string current_screen_name() const override { return "farm_field"; }
  bool should_show_world_hub_back_button(std::string_view route) const override { return route == show_on; }

  gfx::Control* back = nullptr;
  std::string show_on;
  std::vector<std::string> routes;
  int settings = 0;

 private:
  bool offers_settings_;
};

}  // namespace tv::ui::test
