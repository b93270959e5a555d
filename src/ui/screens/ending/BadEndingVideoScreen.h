#pragma once
// BadEndingVideoScreen: the route `bad_ending_video`. It plays the short film
// of the bad ending that has just befallen the run, full screen (landscape on
// phones), then announces `playback_completed` once; the router opens the
// ending page. There is no skip: input reaching the screen is swallowed. A
// missing or unreadable film shows its still and completes after the frame.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/routing/RoutedScreen.h"

namespace tv {
class GameDataCenter;
}
namespace tv::gfx {
class Label;
class VideoControl;
}  // namespace tv::gfx

namespace tv::ui {

class StandInPicture;

class BadEndingVideoScreen : public gfx::Control, public RoutedScreen {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/screens/ending/BadEndingVideoScreen";
  static constexpr const char* VIDEO_DIR = "assets/videos/002_endings/";
  /// How long the drawn still stands when no film is packaged.
  static constexpr double STILL_SECONDS = 2.5;

  BadEndingVideoScreen();
  ~BadEndingVideoScreen() override;

  /// The film of an ending ("" outside the table).
  static std::string video_path_for_ending(const std::string& ending_id);

  void setup(const Value& params) override;
  void set_game_data_center(GameDataCenter* hub) override { hub_ = hub; }
  Signal<>* playback_completed_signal() override { return &playback_completed; }

  const std::string& current_video_path() const { return path_; }
  bool is_landscape_playback_requested() const { return landscape_requested_; }
  bool transitioned() const { return transitioned_; }

  Signal<> playback_completed;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _process(double delta) override;
  /// The still that stands in for a missing film counts down.
  bool is_animating() const override { return still_left_ >= 0; }
  void _gui_input(const gfx::InputEvent& e) override;
  void _unhandled_input(const gfx::InputEvent& e) override;

 private:
  void start_playback();
  void finish_playback();
  void request_orientation(bool landscape);

  GameDataCenter* hub_ = nullptr;
  bool transitioned_ = false;
  bool in_tree_ = false;
  std::string path_;
  bool landscape_requested_ = false;
  double still_left_ = -1.0;
  gfx::VideoControl* player_ = nullptr;
  gfx::Label* still_title_ = nullptr;
  StandInPicture* still_ = nullptr;
};

}  // namespace tv::ui
