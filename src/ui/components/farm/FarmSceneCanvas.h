#pragma once
// FarmSceneCanvas: the painted farm scene with one plot visual per slot of the
// packaged layout. The 1080 x 960 design area is fitted into the canvas at one
// scale and centred; runtime plots are bound to slots by their place in the
// holding, so a second holding's plots show in the same six places.
//
// Invariants:
//  - The layout is read once, when the canvas is made; a missing or broken
//    file logs one line and leaves a scene with no plots.
//  - apply_view rebuilds the runtime map only; a record whose slot has no
//    visual is skipped, and the deferred plot keeps its drawn state.
//  - apply_selection touches only the two outlines involved.
//  - Without the scene picture the canvas paints a stand-in: sky, a far ridge
//    and dry ground, with the holding's name as its caption.
// Parts by name: DesignArea, SceneBase, Caption, PlotLayer (Plot<slot>...).

#include <map>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"

namespace tv::gfx {
class Label;
class TextureRect;
}  // namespace tv::gfx

namespace tv::ui {

class FarmPlotVisual;

class FarmSceneCanvas : public gfx::Control {
 public:
  static constexpr float DESIGN_WIDTH = 1080, DESIGN_HEIGHT = 960;
  static constexpr const char* LAYOUT_PATH = "res://ui/screens/farm/farm_scene_layout.json";
  static constexpr const char* SCENE_ART =
      "res://assets/images/transparent/15_farmpack/01_scene/farm_scene.png";

  /// Uses the packaged layout (or `layout_path` when given, for tests).
  explicit FarmSceneCanvas(std::string layout_path = LAYOUT_PATH);
  ~FarmSceneCanvas() override;

  void apply_view(const Value& plots, int deferred_plot_id = 0);
  void apply_selection(int selected_plot_id);
  FarmPlotVisual* get_plot(int plot_id) const;
  void cancel_all_actions(bool force_final_state = true);

  /// The visual of a layout slot (the same for the canvas's whole life).
  FarmPlotVisual* slot(int slot_id) const;
  int selected_plot_id() const { return selected_; }
  float design_scale() const { return scale_; }
  /// The band of the design area the layout's plots cover (design pixels): what a
  /// window onto the scene keeps in view when it cannot show all of it.
  gfx::Rect2 plots_band() const;
  gfx::Control* design_area() const { return area_; }

  Signal<int> plot_clicked;

 protected:
  void _resized() override;
  void _ready() override;
  void _exit_tree() override;
  void draw(gfx::Canvas& canvas) override;

 private:
  void load_layout(const std::string& path);
  void fit();

  gfx::Control* area_ = nullptr;
  gfx::TextureRect* base_ = nullptr;
  gfx::Label* caption_ = nullptr;
  gfx::Control* plot_layer_ = nullptr;
  std::map<int, FarmPlotVisual*> slots_;
  std::map<int, FarmPlotVisual*> runtime_;
  int selected_ = 0;
  float scale_ = 1.f;
};

}  // namespace tv::ui
