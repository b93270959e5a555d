#pragma once
// WastelandMapScreen: the page of the route `wasteland_map`. It hosts the map
// page (WorldMapOverlay, its child `WastelandMapLayout`), feeds it the view of
// WastelandMapViewModel from a fresh snapshot after every change, and turns the
// page's signals into exploration commands.
//
// Invariants:
//  - While a go, scout or camp journey plays, node taps, actions and back are
//    ignored; only the page's journey_finished ends it.
//  - A locked action dispatches nothing and explains itself ("行动受阻").
//  - Every command it dispatches is followed by a refresh with the drawer shown.
// Parts by name: WastelandMapLayout (the map page).

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}

namespace tv::ui {

class WorldMapOverlay;

class WastelandMapScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/map/WastelandMapScreen";
  static constexpr const char* ROUTE = "wasteland_map";
  static constexpr const char* NO_HUB_WARNING = "[WastelandMapScreen] GameDataCenter not injected";

  WastelandMapScreen();
  ~WastelandMapScreen() override;

  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  gfx::Control* get_atmosphere_target() override;

  /// Presses the action of one button type, as the page's slot does.
  void press_action(const std::string& action_type);
  bool animating() const { return animating_; }
  const Value& view_data() const { return view_; }
  WorldMapOverlay* overlay() const { return overlay_; }

 protected:
  void _enter_tree() override;

 private:
  void refresh(bool reveal_drawer);
  void on_node_selected(const std::string& node_id);
  void on_action_requested(const Value& action);
  void on_journey_finished();
  void on_back_requested();
  void on_location_requested(const std::string& node_id);

  GameDataCenter* hub_ = nullptr;
  Value view_ = Value::object();
  bool animating_ = false;
  bool entered_ = false;
  std::string pending_focus_;
  WorldMapOverlay* overlay_ = nullptr;
};

}  // namespace tv::ui
