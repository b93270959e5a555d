#include "engine/gfx/RichTextLabel.h"

#include "engine/gfx/RichText.h"

namespace tv::gfx {

RichTextLabel::RichTextLabel(std::string text, std::string name) : Label(std::move(text), std::move(name)) {
  set_rich(true);
  set_autowrap(true);
}

std::string RichTextLabel::parsed_text() const { return strip_rich_tags(text()); }

}  // namespace tv::gfx
