#pragma once
// ExploreLocationScreen: the page of the route `explore_location`: one map
// node's own scene with its picture (or the place drawn by its kind: a dry
// riverbed, the woods, the ruins …), danger, supplies, up to two scene
// actions and a return to the map.
//
// Invariants:
//  - A scene action works only while the squad stands at the place; away from
//    it both buttons are disabled and say why.
//  - A scene action dispatches its `command` unchanged or opens its
//    `target_route`; it never builds a command of its own.
// Parts by name: Background; PageMargin/PageVBox/{Header/{BackButton, TitleLabel},
// SceneBand/{SceneImage, ScenePicture}, TaglineLabel, DangerLabel, DescriptionLabel,
// SuppliesLabel, SceneActionButton1, SceneActionButton2, ReturnAction, FeedbackLabel}.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceButton;
class StandInIcon;

class ExploreLocationScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/map/ExploreLocationScreen";
  static constexpr const char* ROUTE = "explore_location";

  ExploreLocationScreen();
  ~ExploreLocationScreen() override;

  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  bool handle_system_back() override;
  gfx::Control* get_atmosphere_target() override { return band_; }

  const Value& location() const { return location_; }
  void press_scene_action(size_t index);
  void return_to_map();

 protected:
  void _enter_tree() override;

 private:
  void build();
  void refresh();
  void show_lines();
  void show_feedback(const std::string& title, const std::string& body, bool danger);

  GameDataCenter* hub_ = nullptr;
  std::string location_id_;
  std::string return_route_ = "world_hub";
  Value return_params_ = Value{{"layer", "world"}};
  Value location_ = Value::object();
  Value actions_ = Value::array();
  bool arrived_ = false;
  bool entered_ = false;

  gfx::Control* band_ = nullptr;
  gfx::TextureRect* scene_image_ = nullptr;
  StandInIcon* scene_picture_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* tagline_ = nullptr;
  gfx::Label* danger_ = nullptr;
  gfx::Label* description_ = nullptr;
  gfx::Label* supplies_ = nullptr;
  gfx::Label* feedback_ = nullptr;
  ActionChoiceButton* scene_buttons_[2] = {nullptr, nullptr};
  ActionChoiceButton* return_button_ = nullptr;
};

}  // namespace tv::ui
