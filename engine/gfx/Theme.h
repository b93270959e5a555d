#pragma once
// A theme: the look a subtree of controls takes unless a control is told
// otherwise. Items are keyed by a theme type ("Button", "Label", or a kit
// variant such as "PrimaryButton") and an item name:
//   style boxes  "normal" "hover" "pressed" "disabled" "focus" (buttons),
//                "panel" (panels), "background" "fill" (progress bars)
//   colours      "font_color" (labels, buttons), "font_hover_color",
//                "font_pressed_color", "font_disabled_color" (buttons)
//   fonts        "font" (a role), "font_size" (pixels)
// A control set on a subtree (Control::set_theme) looks an item up in its own
// theme, then in its ancestors' themes, nearest first, and last in the
// engine's default theme; within one theme it tries its variation, then its
// own types (a TextureButton: "TextureButton", then "Button"). A value set on
// the control itself (set_style, set_font, set_color…) wins over every theme.
//
// Font scaling: a theme may carry a scale and a floor; every text size under
// it (the nearest theme that has one) is shown as round(max(base, floor) x
// scale), where base is the control's own size or the theme's "font_size".
// A font-size service sets it on the root (or on one subtree) and every label
// and button follows at the next frame; the base is never lost, so changing
// the scale back and forth does not compound.
//
// Shared by pointer; changes show at the next frame. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/gfx/Font.h"
#include "engine/gfx/StyleBox.h"
#include "engine/gfx/Types.h"

namespace tv::gfx {

struct FontScaling {
  double scale = 1.0;  // double: 30 x 1.15 must give 34.5, and so 35
  int floor = 0;
  /// round(max(base, floor) x scale), halves away from zero; never below 1.
  int apply(int base) const;
  constexpr bool operator==(const FontScaling&) const = default;
};

class Theme {
 public:
  Theme() = default;

  /// The engine's own look, used when no theme up the tree has an item.
  static const std::shared_ptr<Theme>& default_theme();

  void set_stylebox(std::string_view type, std::string_view item, StyleBox box);
  void set_color(std::string_view type, std::string_view item, Color color);
  void set_font(std::string_view type, FontRole role);
  void set_font_size(std::string_view type, int pixels);
  /// Numbers such as a container's separation.
  void set_constant(std::string_view type, std::string_view item, float value);
  /// Removes every item of `type` (a kit variant being redefined).
  void clear_type(std::string_view type);

  const StyleBox* stylebox(std::string_view type, std::string_view item) const;
  const Color* color(std::string_view type, std::string_view item) const;
  const FontRole* font(std::string_view type) const;
  const int* font_size(std::string_view type) const;
  const float* constant(std::string_view type, std::string_view item) const;

  /// Scale and floor for every text size under this theme (see above).
  void set_font_scaling(FontScaling scaling) { scaling_ = scaling; }
  void clear_font_scaling() { scaling_.reset(); }
  const std::optional<FontScaling>& font_scaling() const { return scaling_; }

 private:
  // type -> item -> value; heterogeneous lookups, so finding makes no string.
  template <class T>
  using Items = std::map<std::string, std::map<std::string, T, std::less<>>, std::less<>>;
  template <class T>
  static const T* find(const Items<T>& items, std::string_view type, std::string_view item);

  Items<StyleBox> styles_;
  Items<Color> colors_;
  Items<FontRole> fonts_;
  Items<int> font_sizes_;
  Items<float> constants_;
  std::optional<FontScaling> scaling_;
};

using ThemeRef = std::shared_ptr<Theme>;

}  // namespace tv::gfx
