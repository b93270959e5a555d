#pragma once
// FarmPlotDetailCard: the selected plot on a parchment card — its crop
// picture (the kit's drawing of it while none ships), title, growth bar, the holding's manager, a growth
// note, the water and ash chips, and a harvest button that asks the screen to harvest it.
//
// Invariants: setup before ready keeps a copy and shows it once built; every
// key has a default. The harvest button is enabled only for a ripe crop and
// reports the plot it was last set up with; a disabled press says nothing.
// Parts by name: CropIcon, CropDrawing, TitleLabel, ProgressCaption,
// ProgressBar, ProgressValue, ManagerLabel, NoteLabel, WaterChip, AshChip,
// HarvestButton (its hint is the tooltip).

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/components/cards/BaseParchmentCard.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::gfx {
class Button;
class Control;
class GridContainer;
class HBoxContainer;
class Label;
class ProgressBar;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class ResourceChip;
class StandInIcon;

class FarmPlotDetailCard : public KitWidget<BaseParchmentCard> {
 public:
  static constexpr const char* SEED_ART = "res://assets/images/transparent/20_farm/sweet_potato_seed.png";
  static constexpr const char* ASH_PARTICLE_ART = "res://assets/images/transparent/15_farmpack/07_fx/ash.png";

  /// "%d 月" (month view) or "%d 日" of what is left to grow.
  static std::string remaining_text(const Value& data);

  FarmPlotDetailCard();

  int plot_id() const { return plot_id_; }
  /// A smaller picture and harvest button, for a page too narrow for the design's.
  void set_compact(bool compact);
  gfx::Button* harvest_button() const { return harvest_; }

  Signal<int> harvest_requested;

 protected:
  void _on_ready() override;
  void apply_view(const Value& data) override;
  bool shows_defaults_at_ready() const override { return true; }

 private:
  int plot_id_ = 0;
  gfx::TextureRect* icon_ = nullptr;
  StandInIcon* drawing_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* caption_ = nullptr;
  gfx::ProgressBar* bar_ = nullptr;
  gfx::Label* value_ = nullptr;
  gfx::Label* manager_ = nullptr;
  gfx::Label* note_ = nullptr;
  ResourceChip* water_ = nullptr;
  ResourceChip* ash_ = nullptr;
  gfx::Button* harvest_ = nullptr;
  gfx::Control* art_ = nullptr;
  gfx::HBoxContainer* row_ = nullptr;
  gfx::GridContainer* chips_ = nullptr;
  bool compact_ = false;
};

}  // namespace tv::ui
