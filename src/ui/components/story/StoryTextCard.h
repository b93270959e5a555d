#pragma once
// StoryTextCard: a tappable story card of the parchment style — a titled
// passage with its key phrases in red, a seal stamp, the prompt to tap on and
// a fold toggle that keeps the passage to a few lines. A tap (not a drag)
// emits `clicked`; hosts use it to step a sequence or close a result.
//
// Invariants:
//  - A press and release at most the kit's drag threshold apart is one tap; a
//    longer move is a drag and goes on to the parents (a scrolling list).
//  - The fold toggle takes its own presses: pressing it never counts as a tap.
//  - Keys missing from setup keep the card's current fold state and line count.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Button;
class Label;
class RichTextLabel;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class GlyphDisc;

class StoryTextCard : public gfx::PanelContainer {
 public:
  static constexpr const char* EMPHASIS_COLOR = "#B5312F";
  static constexpr const char* PROMPT_TEXT = ">> 点击推进剧情 >>";
  static constexpr const char* UNFOLD_TEXT = "展开 ∨";
  static constexpr const char* FOLD_TEXT = "收起 ∧";
  static constexpr const char* STAMP_DIR = "assets/images/transparent/02_survival/";

  StoryTextCard();
  ~StoryTextCard() override;

  void setup(const Value& data);
  bool folded() const { return folded_; }
  int max_visible_lines() const { return max_lines_; }
  /// The stamp picture a seal type names.
  static std::string stamp_for_seal(const std::string& seal_type);
  /// Every occurrence of each phrase, in order, wrapped in the red colour tag.
  static std::string with_emphasis(std::string text, const Value& emphasis);
  /// Rounded-up line height (1.2 x the font size) x the lines shown while folded.
  float folded_body_height() const;
  const std::string& stamp_path() const { return stamp_path_; }

  Signal<> clicked;

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  void set_folded(bool folded);

  bool folded_ = true;
  int max_lines_ = 2;
  bool tap_pending_ = false;
  gfx::Vec2 tap_start_{};
  std::string stamp_path_;
  gfx::Label* title_ = nullptr;
  gfx::RichTextLabel* body_ = nullptr;
  gfx::TextureRect* stamp_ = nullptr;
  GlyphDisc* stamp_stand_in_ = nullptr;
  gfx::Label* prompt_ = nullptr;
  gfx::Button* toggle_ = nullptr;
};

}  // namespace tv::ui
