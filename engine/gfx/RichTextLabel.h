#pragma once
// A label whose text uses the rich subset ([center], [right], [color=#…],
// [b], [em]); wraps by default and grows to fit its content's height.

#include "engine/gfx/Label.h"

namespace tv::gfx {

class RichTextLabel : public Label {
 public:
  explicit RichTextLabel(std::string text = {}, std::string name = "RichTextLabel");
  /// The markup; same as set_text.
  void set_bbcode(std::string text) { set_text(std::move(text)); }
  /// The text without tags.
  std::string parsed_text() const;
  std::span<const std::string_view> theme_types() const override;
};

}  // namespace tv::gfx
