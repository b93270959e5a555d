#pragma once
// TypewriterLabel: a rich-text label that reveals its text character by
// character at chars_per_second, waiting punctuation_pause_multiplier times
// longer after a punctuation mark. Markup is shown but not counted.
//
// Invariants: `typing_finished` is emitted once per start_typing (or once by
// complete_instantly); `character_typed` counts the visible characters.

#include <string>

#include "engine/core/Signal.h"
#include "engine/gfx/RichTextLabel.h"

namespace tv::ui {

class TypewriterLabel : public gfx::RichTextLabel {
 public:
  TypewriterLabel();

  double chars_per_second = 22.0;
  double punctuation_pause_multiplier = 2.5;

  void start_typing(const std::string& new_text);
  void complete_instantly();
  bool is_typing() const { return typing_; }
  int current_chars() const { return current_; }
  /// Characters of the text without markup.
  int plain_length() const { return int(plain_.size()); }

  Signal<> typing_finished;
  Signal<int> character_typed;

 protected:
  void _process(double delta) override;
  bool is_animating() const override { return typing_; }

 private:
  void finish();

  std::u32string plain_;
  double timer_ = 0.0;
  int current_ = 0;
  bool typing_ = false;
};

}  // namespace tv::ui
