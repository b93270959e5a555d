/*
 * Turns a text role into a label: three lookups give the role's font, base size and colour, and
 * the constructor applies them once. The setters then overwrite single properties and return the
 * same label, so the later of two calls on one property wins. The stored role stays as
 * constructed, whatever the setters change.
 */
#include "ui/components/kit/KitText.h"

#include <algorithm>

#include "ui/tokens/UIStyle.h"

namespace tv::ui {

gfx::FontRole KitText::font_of(TextRole role) {
  switch (role) {
    case TextRole::Title:
      return UIStyle::brush_title_font();
    case TextRole::Heading:
      return UIStyle::serif_bold_font();
    case TextRole::Subtitle:
      return UIStyle::brush_subtitle_font();
    case TextRole::Body:
    case TextRole::Caption:
      return UIStyle::serif_regular_font();
    case TextRole::Number:
    case TextRole::Tag:
      break;
  }
  // Number and Tag break out of the switch to here. Without a default label, a compiler that
  // checks enum switches can report a new role that has no case.
  return UIStyle::sans_bold_font();
}

int KitText::size_of(TextRole role) {
  switch (role) {
    case TextRole::Title:
      return UIStyle::FONT_PAGE_TITLE;
    case TextRole::Heading:
      return UIStyle::FONT_SECTION_TITLE;
    case TextRole::Number:
      return UIStyle::FONT_BUTTON;
    case TextRole::Body:
      return UIStyle::FONT_BODY;
    case TextRole::Subtitle:
    case TextRole::Caption:
    case TextRole::Tag:
      break;
  }
  // Subtitle, Caption and Tag share this size and are told apart by font and colour.
  return UIStyle::FONT_CAPTION;
}

gfx::Color KitText::color_of(TextRole role) {
  switch (role) {
    case TextRole::Heading:
    case TextRole::Subtitle:
      return UIStyle::COLOR_OLD_WOOD;
    case TextRole::Caption:
      return UIStyle::COLOR_MUD_WALL;
    case TextRole::Title:
    case TextRole::Body:
    case TextRole::Number:
    case TextRole::Tag:
      break;
  }
  return UIStyle::COLOR_INK;
}

KitText::KitText(TextRole role, std::string text, std::string name)
    : Label(std::move(text), std::move(name)), role_(role) {
  set_font(font_of(role), size_of(role));
  set_color(color_of(role));
  set_mouse_filter(gfx::MouseFilter::Ignore);
}

KitText* KitText::add(gfx::Control* parent, TextRole role, std::string text, std::string name) {
  // The parent takes ownership through the unique_ptr; the returned pointer is only borrowed, for
  // chaining setters, and must not be deleted.
  return parent->add_child(std::make_unique<KitText>(role, std::move(text), std::move(name)));
}

KitText* KitText::sized(int base_size) {
  // std::max needs both arguments of one type, hence the int conversion.
  set_font_size(std::max(base_size, int(UIStyle::FONT_MIN_READABLE)));
  return this;
}

KitText* KitText::tinted(gfx::Color color) {
  set_color(color);
  return this;
}

KitText* KitText::in_font(gfx::FontRole font) {
  set_font_role(font);
  return this;
}

KitText* KitText::wrapping(bool on) {
  set_autowrap(on);
  return this;
}

KitText* KitText::aligned(gfx::HAlign align) {
  set_h_align(align);
  return this;
}

KitText* KitText::expanding() {
  set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  return this;
}

KitText* KitText::shadowed(gfx::Color color, gfx::Vec2 offset) {
  set_shadow(color, offset);
  return this;
}

KitText* KitText::outlined(float size, gfx::Color color) {
  set_outline(size, color);
  return this;
}

}  // namespace tv::ui
