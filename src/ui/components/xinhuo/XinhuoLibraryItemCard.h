#pragma once
// XinhuoLibraryItemCard: one entry of the fireseed library grid — its name,
// its icon (or the name's first character on a disc), a flame mark with the
// cost, the effect line and the status line. It is a button: a quick tap
// reports the card; a press held 380 ms or more, or one that moved over
// the kit's drag threshold (a drag of the grid), reports nothing.
//
// Invariants: shows only the card dictionary XinhuoLibraryViewModel::card
// builds; the name is one line, cut with "…" only when it does not fit even at
// the readable floor; a locked card's icon is dimmed grey-brown; the selected card has
// the gold frame and its status in ink. It dispatches nothing.
// Parts by name: Column, Name, IconBox (Icon, IconGlyph), CostRow (Flame,
// Cost), Effect, Status.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Texture.h"

namespace tv::gfx {
class Label;
}  // namespace tv::gfx

namespace tv::ui {

class ItemIconBox;

class XinhuoLibraryItemCard : public gfx::Button {
 public:
  static constexpr double HOLD_TIME = 0.38;
  /// Tall enough for three lines of effect and two of status (a locked card's condition) under the icon.
  static constexpr float CARD_HEIGHT = 492.f;
  /// The name's size; a name that does not fit the card's width at it takes the readable floor first.
  static constexpr int NAME_SIZE = 30;

  XinhuoLibraryItemCard();

  /// Shows the card {key, name, icon, glyph, cost, effect, status_text, tone, locked, selected}.
  void setup(const Value& card);
  const std::string& key() const { return key_; }
  const std::string& icon_path() const { return icon_path_; }
  /// The icon loaded for `path`; ignored when the card shows another path by now.
  void apply_icon(const std::string& path, gfx::TextureRef texture);

  Signal<const std::string&> card_selected;

 private:
  void restyle(bool selected);
  void fit_name();

  std::string key_;
  std::string icon_path_;
  gfx::Label* name_ = nullptr;
  ItemIconBox* icon_ = nullptr;
  gfx::Label* cost_ = nullptr;
  gfx::Label* effect_ = nullptr;
  gfx::Label* status_ = nullptr;
  bool locked_ = false;
};

}  // namespace tv::ui
