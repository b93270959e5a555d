#pragma once
// BuildingDetailCard: the selected building on the build page — its picture,
// name, level, state, effect, the next upgrade, build time, prerequisites and
// one cost chip per cost with its stock.
//
// Invariants: display only (no signal, no command); each setup replaces what
// it showed, except that a picture that does not load keeps the one shown
// before; a setup before the card is in the tree waits, as a copy.
// Parts by name: TopRow/{Art, Texts/{NameLabel, LevelLabel, StateLabel, EffectLabel,
// UpgradeLabel, TimeLabel}, Requirements}, CostRow.

#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class HBoxContainer;
class Label;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class BuildingDetailCard : public KitWidget<gfx::PanelContainer> {
 public:
  BuildingDetailCard();

 protected:
  void apply_view(const Value& data) override;
  void _resized() override;

 private:
  void apply_width();

  std::string shown_art_;
  gfx::HBoxContainer* top_ = nullptr;
  gfx::Control* art_holder_ = nullptr;
  gfx::Label* name_ = nullptr;
  gfx::Label* level_ = nullptr;
  gfx::Label* state_ = nullptr;
  gfx::Label* effect_ = nullptr;
  gfx::Label* upgrade_ = nullptr;
  gfx::Label* time_ = nullptr;
  gfx::VBoxContainer* requirements_ = nullptr;
  gfx::HBoxContainer* costs_ = nullptr;
};

}  // namespace tv::ui
