#pragma once
// GossipEntryItem: one row of village talk — who speaks (a portrait, or a
// one-character avatar when no portrait can be shown), what is said, when,
// and the speaker's attitude as a seal or word, or for market talk a badge
// saying whether it pushes prices up, down or neither. It emits nothing.
//
// Invariants: a setup before ready is held as a copy (an empty one is not
// applied); every later setup refills the whole row. Exactly one of portrait
// and avatar character shows, and one of seal and sentiment word.
// Nodes by name: HBox/AvatarRect, AvatarDrawing, SpeakerLabel, ContentLabel,
// TimeLabel, SentimentLabel, HBox/MetaVBox/SentimentTexture.

#include <string>

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Label;
class PanelContainer;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class StandInIcon;

class GossipEntryItem : public KitWidget<gfx::PanelContainer> {
 public:
  struct Sentiment {
    std::string seal, word, status;
  };
  struct Impact {
    std::string badge, text;
    gfx::Color tint, text_color;
  };
  /// The fallback portrait of a speaker.
  static std::string portrait_for(const std::string& speaker);
  static Sentiment sentiment(const std::string& key);
  static Impact impact(const std::string& key);

  GossipEntryItem();

 protected:
  void apply_view(const Value& data) override;

 private:
  gfx::TextureRect* portrait_ = nullptr;
  StandInIcon* avatar_ = nullptr;
  gfx::Label* speaker_ = nullptr;
  gfx::Label* content_ = nullptr;
  gfx::Label* time_ = nullptr;
  gfx::PanelContainer* sentiment_box_ = nullptr;
  gfx::Label* sentiment_ = nullptr;
  gfx::TextureRect* seal_ = nullptr;
};

}  // namespace tv::ui
