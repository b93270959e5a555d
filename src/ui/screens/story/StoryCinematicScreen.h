#pragma once
// StoryCinematicScreen: the story reader of the route `story_cinematic`. It
// shows one story script page by page (the pages come from
// StoryCinematicViewModel), offers the page's choices, lets a script read once
// be skipped, keeps a page checkpoint so that a reading resumes on its page,
// reports the end of a script to the hub and returns to the route that opened
// it. Auto-read advances on the page's reading time (or its voice line), the
// chronicle replays read scripts, and a page with a film asks once per film
// whether to turn to landscape; the answers live in the preferences file.
//
// Invariants:
//  - The screen never writes the state: checkpoints, reads, skips and choices
//    are dispatched commands; checkpoints go "silent".
//  - Replay and mainline-choice visits never save or restore the checkpoint,
//    and a replay reports nothing when it ends.
//  - Every way out (finish, back, leaving the tree) restores portrait and
//    stops auto-read and playback.
//  - Missing pictures, voices and films are skipped; a drawn band and the
//    speaker's initial stand in for the scene and the portrait.

#include <memory>
#include <set>
#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"
#include "ui/screens/story/StoryLandscapePrompt.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Button;
class HSlider;
class Label;
class PanelContainer;
class TextureRect;
class VBoxContainer;
class VideoControl;
}  // namespace tv::gfx

namespace tv::ui {

class ActionChoiceList;
class GlyphDisc;
class StandInIcon;
class StandInPicture;
class StoryChoiceBox;
class StoryChronicleOverlay;
namespace story_parts {
class FittingTitle;
}

class StoryCinematicScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/story/StoryCinematicScreen";
  static constexpr const char* LANDSCAPE_PREF_PATH = StoryReaderPreferences::PATH;
  static constexpr double AUTO_READ_SECONDS = 3.0;
  static constexpr double AUTO_READ_AUDIO_PAD_SECONDS = 0.3;
  static constexpr double AUTO_READ_MIN_SECONDS = 1.5;
  static constexpr float CHOICE_BUTTON_HEIGHT = 124.f;
  static constexpr float CHOICE_BOX_HEIGHT = 344.f;
  static constexpr const char* SKIP_LOCKED_TOAST = "这段剧情要完整看完一遍后，才允许跳过。";

  StoryCinematicScreen();
  ~StoryCinematicScreen() override;

  /// Forgets the landscape answers (a new game asks again).
  static void reset_landscape_preference();

  // --- RoutedScreen -----------------------------------------------------------------
  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override {
    if (hub != hub_) story_snapshot_ = Value::object();  // another game's story
    hub_ = hub;
  }
  bool handle_system_back() override;

  // --- what tests read ----------------------------------------------------------------
  const Value& view() const { return view_; }
  int64_t page_index() const { return page_index_; }
  bool auto_reading() const { return auto_reading_; }
  bool playing() const { return playing_; }
  bool landscape() const { return landscape_; }
  bool landscape_prompt_shown() const;
  /// Seconds until auto-read turns the page; negative while it waits for nothing.
  double auto_time_left() const { return auto_left_; }

  // --- the player's controls (also the buttons' actions) --------------------------------
  void continue_story(bool forced = false);
  void previous_page();
  void toggle_auto_read();
  void skip_story();
  void open_chronicle();
  void close_chronicle();
  void answer_landscape_prompt(bool landscape);
  void go_back();

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _process(double delta) override;
  bool is_animating() const override { return auto_left_ >= 0.0 || auto_reading_; }

 private:
  void build_layout();
  void refresh();
  void apply_view();
  void apply_media();
  void rebuild_choices();
  void rebuild_chronicle();
  void replay(const Value& script);
  void restore_checkpoint();
  void save_checkpoint();
  void initialise_checkpoint();
  void finish_script(bool skipped);
  // The command a mainline choice page sends for a choice; empty on other pages.
  Value mainline_choice_command(const std::string& choice_id) const;
  void choose(const std::string& choice_id);
  void leave(const Value& extra_params);
  void stop_everything();
  void set_landscape(bool on);
  void schedule_auto_read();
  void stop_auto_timer() { auto_left_ = -1.0; }
  void on_auto_timer();
  void start_voice();
  bool page_has_choices() const;
  bool is_static() const;
  void toast(const std::string& text) const;
  void play_ui(const char* key) const;

  GameDataCenter* hub_ = nullptr;
  std::string return_route_ = "village_home";
  Value return_params_ = Value::object();
  Value side_context_ = Value::object();
  int64_t page_index_ = 0;
  Value script_ = Value::object();
  Value view_ = Value::object();
  Value story_snapshot_ = Value::object();
  bool replay_ = false;
  bool mainline_choice_ = false;
  bool checkpoint_initialised_ = false;
  bool in_tree_ = false;

  bool playing_ = true;
  bool auto_reading_ = false;
  bool muted_ = false;
  double speed_ = 1.0;
  bool has_video_ = false;
  bool landscape_ = false;
  double auto_left_ = -1.0;
  double clock_ = 0.0;
  double voice_started_at_ = -1.0;
  std::string voice_path_;
  int64_t voice_page_ = -1;
  StoryReaderPreferences prefs_;
  bool prompt_pending_ = false;
  bool chronicle_dirty_ = true;
  bool applying_ = false;
  std::string shown_image_;

  gfx::Label* volume_label_ = nullptr;
  story_parts::FittingTitle* section_label_ = nullptr;
  gfx::Label* time_label_ = nullptr;
  gfx::Label* auto_indicator_ = nullptr;
  gfx::Button* orientation_button_ = nullptr;
  gfx::Control* scene_frame_ = nullptr;
  gfx::TextureRect* scene_image_ = nullptr;
  StandInPicture* scene_band_ = nullptr;
  gfx::Label* caption_ = nullptr;
  gfx::Label* page_label_ = nullptr;
  gfx::VideoControl* inline_video_ = nullptr;
  gfx::Control* playback_bar_ = nullptr;
  gfx::Button* play_button_ = nullptr;
  gfx::HSlider* progress_ = nullptr;
  gfx::Button* speed_button_ = nullptr;
  gfx::Button* ahead_button_ = nullptr;
  gfx::Button* replay_button_ = nullptr;
  gfx::Button* mute_button_ = nullptr;
  gfx::PanelContainer* dialogue_card_ = nullptr;
  StandInIcon* avatar_ = nullptr;
  gfx::Label* speaker_label_ = nullptr;
  gfx::Label* dialogue_text_ = nullptr;
  gfx::Control* nav_bar_ = nullptr;
  gfx::Button* prev_button_ = nullptr;
  gfx::Button* continue_button_ = nullptr;
  StoryChoiceBox* choice_box_ = nullptr;
  gfx::Control* more_menu_ = nullptr;
  gfx::Button* auto_entry_ = nullptr;
  gfx::Button* skip_entry_ = nullptr;
  gfx::Label* skip_hint_ = nullptr;
  StoryChronicleOverlay* chronicle_overlay_ = nullptr;
  gfx::Control* fullscreen_ = nullptr;
  gfx::VideoControl* fullscreen_video_ = nullptr;
  StoryLandscapePrompt* prompt_ = nullptr;
};

}  // namespace tv::ui
