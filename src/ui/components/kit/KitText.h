#pragma once
// KitText: a text of a role. The role picks the font, the base size and the
// colour from the style tokens (a page title in the brush font, a body line
// in the serif, a figure in the sans bold, …); a page changes size or colour
// only where its own look differs. The theme's font scaling then applies, as
// to every label.
//
// Invariants:
//  - The base size is never below UIStyle::FONT_MIN_READABLE, whatever a page
//    asks for.
//  - A text never takes the pointer (as every label): taps reach what is
//    under it.
//  - The setters chain: KitText::add(parent, TextRole::Body, "…", "Name")
//    ->sized(30)->tinted(UIStyle::COLOR_MUD_WALL)->wrapping().

#include <string>

#include "engine/gfx/Label.h"

namespace tv::ui {

enum class TextRole {
  Title,     ///< a page's or a dialog's title: brush title font, 44, ink
  Heading,   ///< a section's title: serif bold, 36, old wood
  Subtitle,  ///< a caption in the brush hand (tabs, stamps, section notes): brush subtitle, 28, old wood
  Body,      ///< running text: serif regular, 28, ink
  Caption,   ///< a quieter line under something: serif regular, 28, mud wall
  Number,    ///< figures and amounts: sans bold, 32, ink
  Tag,       ///< short labels, badges, names on cards: sans bold, 28, ink
};

class KitText : public gfx::Label {
 public:
  explicit KitText(TextRole role, std::string text = {}, std::string name = "Label");

  /// A text of `role` added under `parent`.
  static KitText* add(gfx::Control* parent, TextRole role, std::string text = {}, std::string name = "Label");

  static gfx::FontRole font_of(TextRole role);
  static int size_of(TextRole role);
  static gfx::Color color_of(TextRole role);

  TextRole role() const { return role_; }

  /// The base size, held to the readable floor.
  KitText* sized(int base_size);
  KitText* tinted(gfx::Color color);
  /// Another face for this one text (the role keeps its size and colour).
  KitText* in_font(gfx::FontRole font);
  KitText* wrapping(bool on = true);
  KitText* aligned(gfx::HAlign align);
  /// Takes the free width of its row or column.
  KitText* expanding();
  /// A drop shadow, for a text laid over a picture or a scene.
  KitText* shadowed(gfx::Color color = {0, 0, 0, 0.7f}, gfx::Vec2 offset = {2, 2});
  /// An outline, for a text laid over a busy scene.
  KitText* outlined(float size, gfx::Color color);

 private:
  TextRole role_;
};

}  // namespace tv::ui
