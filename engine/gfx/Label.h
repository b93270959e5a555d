#pragma once
// Text in a box. The text is laid out for the label's width (wrapping when
// autowrap is on), aligned horizontally and vertically, cut to max_lines with
// an ellipsis when asked, and clipped to the box when clip_text is on. The
// minimum size is the text's size (with autowrap, only its height for the
// current width). visible_ratio reveals the text from the start (typewriter).
// Font, size and colour come from the theme (type "Label") unless set here;
// the size shown is the base (own or theme) under the theme's font scaling.

#include <optional>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/TextLayout.h"

namespace tv::gfx {

enum class VAlign : uint8_t { Top, Center, Bottom };

class Label : public Control {
 public:
  explicit Label(std::string text = {}, std::string name = "Label");

  void set_text(std::string text);
  const std::string& text() const { return params_.text; }
  void set_font(FontRole role, int size);
  void set_font_role(FontRole role);
  /// The base size (the font scaling of the theme applies on top).
  void set_font_size(int size);
  /// The size shown: the base under the theme's font scaling.
  int font_size() const;
  /// The size before scaling: the label's own, else the theme's.
  int base_font_size() const;
  FontRole font_role() const;
  void set_color(Color c) { color_ = c; }
  Color color() const;
  void set_outline(float size, Color color);
  void set_shadow(Color color, Vec2 offset);
  /// The outline and shadow the text is drawn with.
  const TextDrawOptions& decoration() const { return deco_; }
  void set_h_align(HAlign a);
  void set_v_align(VAlign a);
  void set_autowrap(bool on);
  bool autowrap() const { return params_.wrap; }
  void set_max_lines(int n);
  void set_ellipsis(bool on);
  void set_line_spacing(float px);
  void set_clip_text(bool on);
  /// Shows the first `ratio` (0..1) of the characters.
  void set_visible_ratio(float ratio);
  float visible_ratio() const { return visible_ratio_; }

  /// The layout for the current width (built on demand, cached).
  const TextLayout& text_layout() const;
  int line_count() const { return text_layout().line_count(); }

  /// The text without rich tags.
  std::string visible_text() const override;
  std::optional<DrawnText> drawn_text() const override;
  std::span<const std::string_view> theme_types() const override;
  Vec2 get_minimum_size() const override;
  void draw(Canvas& canvas) override;
  std::optional<PropertyValue> get_property(ControlProperty p) const override;
  bool set_property(ControlProperty p, const PropertyValue& v) override;

 protected:
  void set_rich(bool on);
  void changed();
  /// The y of the text block's top inside the box (vertical alignment).
  float text_top() const;

 private:
  TextParams params_;
  std::optional<FontRole> role_;
  std::optional<int> size_;
  std::optional<Color> color_;
  TextDrawOptions deco_;
  VAlign v_align_ = VAlign::Top;
  bool clip_text_ = false;
  float visible_ratio_ = 1.f;
  mutable std::optional<TextLayout> layout_;
  mutable float layout_width_ = -1;
  mutable FontRole layout_role_ = FontRole::SansRegular;
  mutable int layout_size_ = 0;
};

}  // namespace tv::gfx
