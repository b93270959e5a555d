#pragma once
// GrowthLogCard: a crop's growth log from the farm's read model — one wrapped
// line per record, the main crop with its picture, and its figures.
//
// Invariants: each setup shows only its own records (the old lines go at the
// end of the frame); a crop picture we do not have shows the crop's first
// character on a disc, an empty one nothing.
// Parts by name: RecordList, MainCropLabel, CropIcon, CropDrawing, CropIconGlyph,
// StatsLabel.

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Label;
class TextureRect;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class GlyphDisc;
class StandInIcon;

class GrowthLogCard : public gfx::PanelContainer {
 public:
  static constexpr const char* BACKGROUND_TEXTURE =
      "assets/images/transparent/15_farmpack/15_farmpack_041.png";

  GrowthLogCard();

  /// `records` (texts), `crop_name` ("无"), `crop_icon`, `crop_stats` (texts).
  void setup(const Value& data);

 protected:
  void _ready() override;

 private:
  gfx::VBoxContainer* records_ = nullptr;
  gfx::Label* crop_ = nullptr;
  gfx::TextureRect* crop_icon_ = nullptr;
  StandInIcon* crop_drawing_ = nullptr;
  GlyphDisc* crop_glyph_ = nullptr;
  gfx::Label* stats_ = nullptr;
};

}  // namespace tv::ui
