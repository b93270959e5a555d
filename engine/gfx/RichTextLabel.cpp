/*
 * A Label with rich text and wrapping switched on from construction.
 */
#include "engine/gfx/RichTextLabel.h"

#include "engine/gfx/RichText.h"

namespace tv::gfx {

RichTextLabel::RichTextLabel(std::string text, std::string name) : Label(std::move(text), std::move(name)) {
  set_rich(true);
  set_autowrap(true);
}

std::string RichTextLabel::parsed_text() const { return strip_rich_tags(text()); }

std::span<const std::string_view> RichTextLabel::theme_types() const {
  // Static, because the returned span only points at the array and must outlive the call.
  static constexpr std::string_view kTypes[] = {"RichTextLabel", "Label"};
  return kTypes;
}

}  // namespace tv::gfx
