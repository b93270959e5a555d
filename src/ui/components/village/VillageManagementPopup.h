#pragma once
// VillageManagementPopup: the hub's village dialog in two modes — population
// and labour (heads against the housing limit, who can work, labour at hand,
// the ill, how labour is used, what one more labourer costs, with a hire
// button and a help dialog) and village risk (an overall judgement and one
// row per risk with its percentage and severity).
//
// Invariants: it shows a copy of the village view its opener hands it and
// only asks: the hire button emits action_requested with
// `chapter1.recruit_worker` (never disabled: a refusal comes back through the
// hub), "前往营建  →" emits navigate_requested("village_build", {}) and stays
// open. A tap on the shade never closes it; Escape closes the help dialog
// first, then the popup (closed, then freed at the end of the frame).
// It takes a village view, or builds one from a full snapshot handed instead.
// For the guide its "mainline_action" is the hire while it was opened for it
// (or the objective is the hire), else "前往营建" while the objective is on the
// build page, else "关闭" — and "关闭" once the hub shows it again with its old
// view; on leaving, the entry it took over is given back.
// Parts by name: Shade, DialogFrame/DialogPanel/Column/{Header/{TitleLabel, SubtitleLabel,
// HelpButton, CloseButton}, Scroll/Content, Footer}, HelpDialog; RecruitWorkerButton.

#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "ui/screens/world_hub/WorldHubPopups.h"

namespace tv::gfx {
class Button;
class HBoxContainer;
class Label;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class VillageManagementPopup : public HubVillageManagementPopupBase {
 public:
  static constexpr const char* MODE_POPULATION = "population_labor";
  static constexpr const char* MODE_RISK = "village_risk";
  static constexpr const char* ASSET_ROOT = "assets/images/transparent/23_assetV2/";

  /// The layout factor of a viewport width: width ÷ 720 held to 1.0..1.5.
  static float ui_scale_for(float viewport_width);
  /// The colour of a severity word.
  static gfx::Color severity_color(const std::string& word);

  VillageManagementPopup();

  void setup(const std::string& mode, const Value& view) override;
  void focus_recruit_worker() override;
  const std::string& mode() const { return mode_; }
  float ui_scale() const { return scale_; }
  gfx::Button* recruit_button() const { return recruit_; }
  /// The footer button the guide points at now, or nullptr.
  gfx::Control* guide_pick() const { return guide_pick_; }
  bool help_open() const { return help_ != nullptr; }
  void close();

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
  void _visibility_changed() override;

 private:
  int px(float design) const;
  void build_shell();
  void render();
  void render_population();
  void render_risk();
  void layout_frame();
  void apply_focus();
  void open_help();
  void close_help();
  void point_guide(bool shown_again);

  std::string mode_ = MODE_POPULATION;
  Value data_ = Value::object();
  float scale_ = 1.0f;
  bool focus_recruit_ = false, built_ = false, closing_ = false;
  bool recruit_pressed_ = false, hidden_ = false;

  gfx::Control* frame_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* subtitle_ = nullptr;
  gfx::Button* help_button_ = nullptr;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* content_ = nullptr;
  gfx::HBoxContainer* footer_ = nullptr;
  gfx::Button* recruit_ = nullptr;
  gfx::Control* help_ = nullptr;
  gfx::Button* go_build_ = nullptr;
  gfx::Button* close_ = nullptr;

  // The guide entry this popup holds, and the one it took over (given back on leaving).
  gfx::Control* guide_pick_ = nullptr;
  Node* taken_over_ = nullptr;
  std::weak_ptr<void> taken_over_life_;
};

}  // namespace tv::ui
