#pragma once
// StoryLandscapePrompt: the one question a film page asks, whether to turn to
// landscape, and the answers the reader keeps in the user data folder
// (which films asked, what the player prefers).

#include <set>
#include <string>

#include "engine/core/Signal.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::ui {

/// The landscape answers, read and written whole.
struct StoryReaderPreferences {
  static constexpr const char* PATH = "user://story_cinematic_preferences.json";

  bool prompt_answered = false;
  bool prefers_landscape = false;
  std::set<std::string> prompted_videos;

  /// The stored answers; defaults when the file is missing or unreadable.
  static StoryReaderPreferences load();
  /// Writes the answers whole (a failure is logged; the reader goes on).
  void write() const;
  /// Forgets the answers (a new game asks again).
  static void reset();
};

class StoryLandscapePrompt : public PopupShell {
 public:
  static constexpr const char* TITLE = "切换横屏？";
  static constexpr const char* BODY = "检测到过场动画视频，是否切换为横屏模式以获得更佳观看体验？";

  StoryLandscapePrompt();
  ~StoryLandscapePrompt() override;

  /// True for "切换横屏", false for "保持竖屏".
  Signal<bool> answered;
};

}  // namespace tv::ui
