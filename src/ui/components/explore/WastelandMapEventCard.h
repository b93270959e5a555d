#pragma once
// WastelandMapEventCard: a parchment card presenting one wasteland destination:
// its name as a scouting heading, its danger line in the danger colour, its
// description, the supplies found there with their icons, and, when the place
// has a preview picture or an event, an inset panel with the event's title,
// text and picture. It takes one destination dictionary (the map view's
// `destination_info`) and may be refilled at any time.
//
// Invariants:
//  - Missing keys take their defaults; a picture we do not ship is hidden, the
//    rest of the panel stays; a supply icon we do not ship becomes its first
//    character on a disc.
// Parts by name: CardVBox/{TitleLabel, DangerLabel, DescLabel, SuppliesTitle,
// SuppliesBox/Supply_<n>/{Icon, Label}, EventPanel/EventVBox/{EventTitle, EventDesc, EventImage}}.

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class HBoxContainer;
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class WastelandMapEventCard : public gfx::PanelContainer {
 public:
  static constexpr const char* EVENT_PANEL_IMAGE =
      "assets/images/transparent/05_market/037_base_panel_mid.png";

  WastelandMapEventCard();

  void setup(const Value& data);

 private:
  gfx::Label* title_ = nullptr;
  gfx::Label* danger_ = nullptr;
  gfx::Label* desc_ = nullptr;
  gfx::Label* supplies_title_ = nullptr;
  gfx::HBoxContainer* supplies_ = nullptr;
  gfx::PanelContainer* event_panel_ = nullptr;
  gfx::Label* event_title_ = nullptr;
  gfx::Label* event_desc_ = nullptr;
  gfx::TextureRect* event_image_ = nullptr;
};

}  // namespace tv::ui
