#pragma once
// RouteScreens: registers the builder of every screen that exists with the
// engine's LayoutRegistry under its route's layout path, once, before the
// router starts. A screen's area adds its one line here; a route without a
// builder shows the error card.

namespace tv::ui {

class RouteScreens {
 public:
  RouteScreens() = delete;
  /// Registers the builders; a path already registered (by a test, say) is kept.
  static void register_all();
};

}  // namespace tv::ui
