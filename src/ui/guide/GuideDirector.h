#pragma once
// GuideDirector: the first-session guide. It walks a new player through the
// opening of chapter 1 one step at a time: each step shows its card over the
// dimmed screen with a cut-out around one registered target, and waits for
// what it asks (a command, a story node, a route, a tap on the target, a day,
// a story flag, or just "我知道了"). The steps are packaged content; the
// progress is the game state's `guide_state`, so every slot carries its own.
//
// Invariants:
//  - Progress is written whole ({guide_id, current_step, completed, skipped,
//    rewatch}) through the session, which saves at once; only a rewatch
//    writes rewatch true.
//  - The director follows the session's hub: when the hub is replaced (new
//    game, slot or account change) it drops the old one, closes its card and
//    takes the new game's own progress, so an old game never drives or
//    overwrites a new one.
//  - While a result card is open its button is the cut-out, so the card can
//    always be put away; the step's own target comes back after it.
//  - A guide without steps (its file missing or empty) never runs, so it
//    holds no intro back.
//  - A save without progress of its own (the section's defaults) starts at
//    the step the game has reached, judged from its state (flags, day, story
//    read), and a game past the last step has the guide done; progress that
//    was written is taken as it stands.
//  - While a screen's intro is on screen (begun past its wait) the card is
//    hidden and the guide waits; it comes back when the intro ends.
//  - Without a UI to draw in (the headless runner) waits and saving work and
//    nothing is drawn.
// Main thread only; the director lives under the scene root for the process.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/guide_targets/GuideTargetIds.h"

namespace tv {
class GameDataCenter;
class GameSession;
}  // namespace tv
namespace tv::gfx {
class Control;
}

namespace tv::ui {

class IAppRouter;
class GuideOverlay;
class GuideTargetRegistry;

class GuideDirector : public Node {
 public:
  static constexpr const char* NODE_NAME = "GuideDirector";
  static constexpr const char* DEFAULT_GUIDE_PATH =
      "res://ui/gameplay/data/guides/guide_chapter1_first_session.json";
  static constexpr const char* DEFAULT_GUIDE_ID = "chapter1_first_session";
  static constexpr const char* AUTO_START_SETTING = "application/run/enable_newbie_guide_auto_start";
  static constexpr int OVERLAY_Z = 500;
  /// The confirm button of an open result card; the cut-out moves to it while it shows.
  static constexpr const char* RESULT_CARD_TARGET = guide_ids::RESULT_CARD;
  static constexpr const char* CONFIRM_CARD_TARGET = guide_ids::CONFIRM_CARD;
  /// The hint of a step whose target is on another page, pointing at the way back.
  static constexpr const char* WAY_BACK_HINT = "先点「返回」回家，再照主线卡做";

  GuideDirector();
  ~GuideDirector() override;

  /// The director under the root of `from`'s tree, or nullptr.
  static GuideDirector* find(const Node* from);

  std::string guide_path = DEFAULT_GUIDE_PATH;

  void start_guide(bool force = false);
  void rewatch_guide();
  void reset_guide_progress() { rewatch_guide(); }
  void advance_step();
  void next_step() { advance_step(); }
  void advance() { advance_step(); }
  void skip_guide();
  void complete_guide();
  void finish_guide() { complete_guide(); }
  void close_guide() { complete_guide(); }
  /// The current step counted from 1.
  int get_current_step() const { return current_step_index_ + 1; }
  int current_step() const { return get_current_step(); }
  /// The node pointed at, or nullptr.
  Node* get_current_target() const;
  Node* get_highlighted_node() const { return get_current_target(); }

  // What the intro manager and the tests read.
  bool started() const { return started_; }
  bool completed() const { return completed_; }
  bool skipped() const { return skipped_; }
  /// Running: started, neither completed nor skipped.
  bool running() const { return started_ && !completed_ && !skipped_; }
  const std::string& guide_id() const { return guide_id_; }
  const Value& steps() const { return steps_; }
  int current_step_index() const { return current_step_index_; }
  /// The step as the card shows it (a missing target drops target, hint and a click wait).
  const Value& shown_step() const { return shown_step_; }
  GuideOverlay* overlay() const;
  GameDataCenter* hub() const;

  /// Hooks it answers (the router's and the hub's signals reach these).
  void on_route_changed(const std::string& route_name);
  void on_command_dispatched(const Value& command, const Value& result);
  /// Follows a replaced hub (the session's center_changed).
  void on_center_changed(GameDataCenter* hub);
  /// Binds a router's route_changed (found by itself on entering the tree).
  void bind_router(IAppRouter* router);
  /// A screen's intro shows on `intro_layer`: the card is hidden until the layer goes.
  void step_aside_for(const gfx::Control* intro_layer);
  /// Connects `on_tap` to a target's own tap signal, for widgets that are no
  /// button (a farm plot); false when the target has none. The app shell
  /// installs it, knowing the widgets the guide does not.
  using TapHook = std::function<bool(Node* target, const Trackable* owner, std::function<void()> on_tap)>;
  static void set_tap_hook(TapHook hook);

 protected:
  void _enter_tree() override;
  void _process(double delta) override;

 private:
  GameSession* session() const;
  void connect();
  void bind_hub(GameDataCenter* hub);
  void load_steps();
  /// Whether the game state shows `step`'s wait already met (a flag set, a day reached, a story
  /// node read); a command, a route or a tap leaves no mark in the state and counts as not met.
  bool met_by_state(const Value& step) const;
  /// The step the game stands at by itself: one past the last step met by the state (0 on a new game).
  int reached_step() const;
  static bool saved_progress_untouched(const Value& saved);
  /// Whether a screen's intro (its popup or coach) is on screen now (step_aside_for).
  bool intro_on_screen() const;
  /// The saved progress when it belongs to this guide, else {}.
  Value saved_progress() const;
  void write_progress(bool rewatch);
  void show_current_step();
  void close_overlay();
  void bind_target_click();
  void unbind_target_click();
  bool step_ready(const Value& step) const;
  // The page's registered back button while it shows, else none.
  Node* way_back() const;
  Value with_way_back_hint() const;
  const Value& current() const;
  bool has_display() const;
  gfx::Control* ui_root() const;
  void keep_overlay_on_top();

  std::string guide_id_ = DEFAULT_GUIDE_ID;
  Value steps_ = Value::array();
  bool steps_loaded_ = false;
  int current_step_index_ = 0;
  bool completed_ = false;
  bool skipped_ = false;
  bool started_ = false;
  bool hidden_for_story_ = false;
  const gfx::Control* intro_layer_ = nullptr;
  std::weak_ptr<void> intro_layer_life_;
  bool result_card_shown_ = false;
  Value shown_step_ = Value::object();
  bool pointing_back_ = false;  // the card points at the way back, not its own target

  GameDataCenter* hub_ = nullptr;
  GameSession* session_bound_ = nullptr;
  std::weak_ptr<void> session_life_;
  std::weak_ptr<void> router_life_;
  // Tokens own the connections: a replaced hub may be gone already.
  struct Token : Trackable {};
  static TapHook& tap_hook();
  std::unique_ptr<Token> hub_token_;
  std::unique_ptr<Token> click_token_;
  std::unique_ptr<Token> router_token_;
  IAppRouter* router_ = nullptr;

  GuideOverlay* overlay_ = nullptr;
  std::weak_ptr<void> overlay_life_;
  Node* target_ = nullptr;
  std::weak_ptr<void> target_life_;
  std::unique_ptr<GuideTargetRegistry> registry_;
};

}  // namespace tv::ui
