#pragma once
// BlockedFeedbackHelper: tells the player why an offered action cannot be
// done, in one sentence built from the action's title, the reason, the money
// still missing and where to go, with the blocked sound, as a warning toast.
// Stateless.

#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace tv {
class GameDataCenter;
class Node;
}  // namespace tv

namespace tv::ui {

/// A screen that shows the sentence itself when the app has no toast layer.
class BlockedFallbackHost {
 public:
  virtual ~BlockedFallbackHost() = default;
  virtual void _show_blocked_fallback(const std::string& text) = 0;
};

class BlockedFeedbackHelper {
 public:
  BlockedFeedbackHelper() = delete;

  /// `enabled` false, `state` "locked" or `type` "disabled".
  static bool is_blocked(const Value& action_data);
  /// The hint for a command type ("可去田间安排。"), "" when none.
  static std::string destination_hint(std::string_view command_type);
  /// The sentence (also used by the screens that show it themselves).
  static std::string blocked_sentence(GameDataCenter* game_data_center, const Value& action_data,
                                      const Value& result = Value::object());
  /// Plays the blocked sound and shows the sentence (toast, else the screen's fallback).
  static void show_blocked_feedback(Node* screen, GameDataCenter* game_data_center, const Value& action_data,
                                    const Value& result = Value::object());
};

}  // namespace tv::ui
