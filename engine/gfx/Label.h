#pragma once
// Text in a box. The text is laid out for the label's width (wrapping when
// autowrap is on), aligned horizontally and vertically, cut to max_lines with
// an ellipsis when asked, and clipped to the box when clip_text is on. The
// minimum size is the text's size (with autowrap, only its height for the
// current width). visible_ratio reveals the text from the start (typewriter).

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
  void set_font_size(int size);
  int font_size() const { return params_.font_size; }
  FontRole font_role() const { return params_.role; }
  void set_color(Color c) { color_ = c; }
  Color color() const { return color_; }
  void set_outline(float size, Color color);
  void set_shadow(Color color, Vec2 offset);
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
  Vec2 get_minimum_size() const override;
  void draw(Canvas& canvas) override;
  std::optional<PropertyValue> get_property(ControlProperty p) const override;
  bool set_property(ControlProperty p, const PropertyValue& v) override;

 protected:
  void set_rich(bool on);
  void changed();

 private:
  TextParams params_;
  Color color_{0.1f, 0.08f, 0.06f, 1.f};
  TextDrawOptions deco_;
  VAlign v_align_ = VAlign::Top;
  bool clip_text_ = false;
  float visible_ratio_ = 1.f;
  mutable std::optional<TextLayout> layout_;
  mutable float layout_width_ = -1;
};

}  // namespace tv::gfx
