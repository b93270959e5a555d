#pragma once
// SceneIllustrationCard: one story picture as a card — the picture at its
// own aspect ratio, a vertical tag, a title, an optional caption over the
// picture, the player character's portrait with a title and subtitle, the
// family seal, and up to five small passer-by portraits with a caption. A tap
// reports `clicked`. Hosts make it from its layout path (instantiate).
//
// Invariants:
//  - setup before ready keeps a deep copy and applies it when ready.
//  - The card's height follows the picture: card width x picture height /
//    picture width, held to 200..420 (476 counts as the width before the card
//    has one); 280 without a picture.
//  - Passer-by portraits are placed anew on every setup and resize: at most
//    five, centred on their point (fractions of the area when both lie in
//    0..1, else pixels).
//  - A tap is a press and release of the primary pointer within the kit's drag threshold.
//  - Pictures we do not have are drawn as stand-ins in the palette: a shaded
//    scene band, busts of the people in round frames, a red seal.
// Parts by name: ImageRect, TagLabel, TitleLabel, OverlayLabel,
// PlayerPortrait, PlayerTitle, PlayerSubtitle, SealTexture, SealDrawing, PasserbyContainer,
// PasserbyLabel.

#include <memory>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class MarginContainer;
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class StandInIcon;
class StandInPicture;

class SceneIllustrationCard : public KitWidget<gfx::Control> {
 public:
  static constexpr const char* LAYOUT_PATH = "ui/components/cards/SceneIllustrationCard";
  static constexpr const char* DEFAULT_IMAGE = "assets/images/transparent/23_assetV2/asset2.0_019.png";
  static constexpr const char* SEAL_IMAGE = "assets/images/transparent/23_assetV2/seal_family_trust.png";
  static constexpr gfx::Vec2 PASSERBY_AVATAR_SIZE{48, 48};
  static constexpr int MAX_PASSERBY_AVATARS = 5;
  static constexpr float FALLBACK_WIDTH = 476.f;
  static constexpr float DEFAULT_HEIGHT = 280.f;

  /// The card height for a picture size at a card width (0 and less count as 476).
  static float height_for(gfx::Vec2 picture, float card_width);
  /// The centre of a passer-by in an area: fractions when both coordinates lie in 0..1, else pixels.
  static gfx::Vec2 passerby_centre(gfx::Vec2 point, gfx::Vec2 area);
  static std::unique_ptr<SceneIllustrationCard> instantiate();

  SceneIllustrationCard();

  gfx::Control* passerby_container() const { return passerby_; }

  Signal<> clicked;

 protected:
  void apply_view(const Value& data) override;
  void _gui_input(const gfx::InputEvent& e) override;
  void _resized() override;

 private:
  class SceneBand;
  void place_passersby();

  Value data_ = Value::object();
  gfx::Vec2 picture_size_{}, card_size_{};
  bool press_pending_ = false;
  gfx::Vec2 press_at_{};

  StandInPicture* band_ = nullptr;
  gfx::TextureRect* image_ = nullptr;
  gfx::Label* tag_ = nullptr;
  gfx::MarginContainer* lower_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* overlay_ = nullptr;
  gfx::TextureRect* portrait_ = nullptr;
  StandInIcon* portrait_bust_ = nullptr;
  gfx::Label* player_title_ = nullptr;
  gfx::Label* player_subtitle_ = nullptr;
  gfx::TextureRect* seal_ = nullptr;
  StandInIcon* seal_glyph_ = nullptr;
  gfx::Control* passerby_ = nullptr;
  gfx::Label* passerby_label_ = nullptr;
};

}  // namespace tv::ui
