#pragma once
// BottomNavBar: the five-tab bar of the main areas (village, people, market,
// storage, map). The router connects `tab_selected`, selects the tab of each
// route after a switch and keeps the bar hidden, since the world hub is the
// home of the game; the bar stays in the shell for the tab sync.
//
// Invariants: select_tab emits nothing and ignores the selected index and any
// index outside 0..4; a press or a swipe on the bar only asks (tab_selected).

#include <array>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Button;
class HBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class BottomNavBar : public gfx::PanelContainer {
 public:
  static constexpr const char* NODE_NAME = "BottomNavBar";
  static constexpr int TAB_COUNT = 5;
  static constexpr float SWIPE_MIN_DISTANCE = 60.f;
  static const std::array<const char*, TAB_COUNT> TABS;
  static const std::array<const char*, TAB_COUNT> TAB_ICONS_NORMAL;
  static const std::array<const char*, TAB_COUNT> TAB_ICONS_ACTIVE;

  BottomNavBar();

  void select_tab(int index);
  int active_tab_index() const { return active_; }
  const std::vector<gfx::Button*>& buttons() const { return buttons_; }

  Signal<int> tab_selected;

 protected:
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  void mark(int index);

  gfx::HBoxContainer* tab_row_ = nullptr;
  std::vector<gfx::Button*> buttons_;
  int active_ = -1;
  gfx::Vec2 drag_start_{};
  bool dragging_ = false;
};

}  // namespace tv::ui
