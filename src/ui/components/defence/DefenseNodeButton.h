#pragma once
// DefenseNodeButton: the badge of one defence work — frame, badge picture,
// name banner and level — that reports a tap. A locked work greys out but
// still reports its tap; what a locked work does is the host's business.
//
// Invariants:
//  - It keeps a deep copy of its row (keys it does not show, such as `id`
//    and `position`, are handed back unchanged); a row given before the
//    button is in the tree shows when it enters.
//  - The whole badge takes the primary press: every inner part ignores the
//    pointer, and the press is consumed.
//  - A badge or frame picture that is missing keeps what is shown.
// Parts by name: Frame, Badge, BadgeGlyph, Banner, NameLabel, LevelLabel.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
class Label;
class PanelContainer;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class GlyphDisc;

class DefenseNodeButton : public gfx::Control {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/components/defense/DefenseNodeButton";
  static constexpr const char* ART_DIR = "assets/images/transparent/01_defense/";
  static constexpr const char* LOCKED_TIP = "这处工事尚未备好";

  /// The frame picture of a state.
  static std::string frame_image_for(std::string_view state);

  DefenseNodeButton();

  void setup(const Value& row);
  const Value& row() const { return row_; }

  Signal<const Value&> node_selected;

  gfx::Vec2 get_minimum_size() const override;

 protected:
  void _enter_tree() override;
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  void build();
  void apply();

  Value row_ = Value::object();
  bool built_ = false;
  gfx::TextureRect* frame_ = nullptr;
  gfx::TextureRect* badge_ = nullptr;
  GlyphDisc* glyph_ = nullptr;
  gfx::PanelContainer* banner_ = nullptr;
  gfx::Label* name_ = nullptr;
  gfx::Label* level_ = nullptr;
};

}  // namespace tv::ui
