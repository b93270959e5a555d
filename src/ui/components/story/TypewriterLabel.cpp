/*
 * Turns elapsed time into a visible ratio: start_typing rewinds the counters and switches
 * processing on, and _process advances them. Both the natural end and complete_instantly go
 * through finish, which switches processing off and emits the end signal.
 */
#include "ui/components/story/TypewriterLabel.h"

#include "engine/core/Text.h"

namespace tv::ui {
namespace {

bool is_pause_mark(char32_t c) {
  static const std::u32string marks = U"。，！？；：.,!?";
  return marks.find(c) != std::u32string::npos;
}

}  // namespace

TypewriterLabel::TypewriterLabel() : gfx::RichTextLabel({}, "TypewriterLabel") {
  set_autowrap(true);
  set_visible_ratio(0.f);
  set_process(false);
}

void TypewriterLabel::start_typing(const std::string& new_text) {
  set_text(new_text);
  plain_ = utf8_decode(parsed_text());
  current_ = 0;
  timer_ = 0.0;
  typing_ = true;
  set_visible_ratio(0.f);
  set_process(true);
}

void TypewriterLabel::_process(double delta) {
  if (!typing_) return;
  timer_ += delta;
  const int total = plain_length();
  // Chosen once per frame: about 0.045 s at 22 characters a second, or 0.114 s after a pause mark.
  double interval = 1.0 / std::max(chars_per_second, 0.001);
  if (current_ > 0 && current_ < total && is_pause_mark(plain_[size_t(current_ - 1)]))
    interval *= punctuation_pause_multiplier;
  while (timer_ >= interval && current_ < total) {
    timer_ -= interval;
    ++current_;
    set_visible_ratio(float(current_) / float(total));
    character_typed.emit(current_);
  }
  // An empty text skips the loop, and its division by total, and finishes on the first frame.
  if (current_ >= total) finish();
}

void TypewriterLabel::complete_instantly() {
  if (!typing_ && visible_ratio() >= 1.f) return;
  current_ = plain_length();
  finish();
}

void TypewriterLabel::finish() {
  typing_ = false;
  set_process(false);
  set_visible_ratio(1.f);
  typing_finished.emit();
}

}  // namespace tv::ui
