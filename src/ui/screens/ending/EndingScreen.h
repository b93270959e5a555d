#pragma once
// EndingScreen: the route `chapter_ending`, the ledger page of the run. A phase
// summary or the chapter success shows the page shell (header, scene card,
// the sections, the action list); a bad ending shows its own page with the
// cause, the missed chances, the memory, the collection and the ways back
// (rewind, rewarded rewind, restart with memory).
//
// Invariants:
//  - Reads only EndingViewModel's view; a tap dispatches the row's command or
//    asks for a route; the rewarded rewind only emits its request.
//  - While the bad-ending page is shown its back does nothing: the run leaves
//    it only by a rewind or a restart that the router lets through.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class MarginContainer;
class VBoxContainer;
class ScrollContainer;
class PanelContainer;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceList;
class LocalBackHeader;
class SceneIllustrationCard;

class EndingScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/ending/EndingScreen";
  static constexpr const char* AD_TOAST_TITLE = "回梦广告";

  EndingScreen();
  ~EndingScreen() override;

  // --- RoutedScreen -----------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  Signal<const std::string&>* rewind_request_signal() override { return &rewarded_rewind_requested; }
  void on_rewarded_rewind_request_failed(const Value& result) override;
  void on_rewarded_rewind_closed() override;

  const Value& view() const { return view_; }
  bool collection_focused() const { return collection_focused_; }
  /// What a row of the action list or a way-back button does.
  void on_action_selected(const Value& row);

  Signal<const std::string&> rewarded_rewind_requested;

 protected:
  void _enter_tree() override;

 private:
  void apply_view();
  void build_shell_page();
  void build_bad_ending_page();

  GameDataCenter* hub_ = nullptr;
  Value ad_context_ = Value::object();
  Value view_ = Value::object();
  bool collection_focused_ = false;
  gfx::MarginContainer* shell_ = nullptr;
  LocalBackHeader* header_ = nullptr;
  SceneIllustrationCard* scene_card_ = nullptr;
  gfx::VBoxContainer* sections_ = nullptr;
  ActionChoiceList* actions_ = nullptr;
  gfx::ScrollContainer* bad_page_ = nullptr;
  gfx::PanelContainer* collection_card_ = nullptr;
};

}  // namespace tv::ui
