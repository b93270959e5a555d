#pragma once
// ResourceChip: the small tile of one quantity — an icon (a picture, or a
// glyph on a disc when no picture fits), a title, a value and an optional
// sub-line — as a full card on a background picture or in a compact form for
// a bar. Hosts make it from its layout path (instantiate) and fill it with
// setup; it has no signals.
//
// Invariants:
//  - setup before ready keeps a deep copy and applies it when ready; each
//    call replaces everything shown. Missing keys take their defaults.
//  - Value and sub-line are one line: line breaks become blanks and a text
//    longer than 14 characters shows its first 13 and "…".
//  - A compact chip never shows its sub-line, and its value is always ink.
//  - On a phone the minimum sizes are the phone ones and spacing, icon and
//    fonts are 0.88 of the desktop ones.
// Parts by name: HBox, IconTexture, IconLabel, TextVBox, TitleLabel,
// ValueLabel, SubLabel.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class BoxContainer;
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class GlyphDisc;

class ResourceChip : public KitWidget<gfx::PanelContainer> {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/components/status/ResourceChip";
  static constexpr int CHIP_VALUE_MAX_CHARS = 14;
  static constexpr int CHIP_SUB_MAX_CHARS = 14;
  static constexpr float NARROW_COMPACT_WIDTH = 112.f;
  static constexpr const char* BLANK_CARD_TEXTURE =
      "assets/images/transparent/02_survival/050_blank_card.png";
  static constexpr const char* DEFAULT_ICON_TEXT = "粮";

  /// The sizes a chip takes (fonts are base sizes).
  struct Metrics {
    gfx::Vec2 min_size;
    float spacing = 10, icon = 64;
    int title_font = 23, value_font = 26, sub_font = 19;
  };
  static Metrics metrics(bool compact, bool mobile);
  /// The packaged icon image of an icon text (the knowledge seal for any other).
  static std::string icon_image_for(std::string_view icon_text);
  /// One line, at most `max_chars`: the first max_chars - 1 and "…" when longer.
  static std::string fit_line(std::string_view text, int max_chars);
  /// A new chip from the registered layout (registers it on first use).
  static std::unique_ptr<ResourceChip> instantiate();

  ResourceChip();

  /// Narrows a compact chip below 112 px (spacing 6, icon 34, title 14, value 18).
  void configure_for_available_width(float available_width);

  bool is_compact() const { return compact_; }

 protected:
  void apply_view(const Value& data) override;

 private:
  void apply_sizes(const Metrics& m);

  bool compact_ = false;
  gfx::BoxContainer* row_ = nullptr;
  gfx::TextureRect* icon_ = nullptr;
  GlyphDisc* icon_label_ = nullptr;
  gfx::BoxContainer* text_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* value_ = nullptr;
  gfx::Label* sub_ = nullptr;
};

}  // namespace tv::ui
