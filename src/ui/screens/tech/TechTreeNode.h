#pragma once
// TechTreeNode: one research node on the tech tree page: an icon in a frame
// that says its state, its name, a one-line state text and a touch area that
// reports a press. Holds no game state, only its last node record.
//
// Invariants:
//  - Named "TechNode_" + id; `parents` is kept for the page's connector lines.
//  - One animation at a time (a new one stops the running one); none after
//    the card left the tree.
//  - A card that becomes selected by a setup while in the tree pulses once.
// Parts by name: Frame, Icon, NameLabel, StateLabel, TouchArea.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class Button;
class Label;
class PanelContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class WorkshopIcon;

class TechTreeNode : public gfx::Control {
 public:
  static constexpr const char* FRAME_DIR = "assets/images/transparent/35_tech_v3/node_frames/";

  TechTreeNode();

  /// The frame a record asks for: "selected", "completed" for unlocked, else its state.
  static std::string frame_for(const Value& data);
  /// The state line: "1/1", "研究中", "可研究" or "条件未齐", else the record's state text.
  static std::string state_line(const Value& data);

  void setup(const Value& data);
  /// Card and text sizes of the page's layout (the wide 210×270 or the narrow 170×220).
  void set_card_size(gfx::Vec2 size, float icon_area, float icon, int text_size);
  const std::string& node_id() const { return id_; }
  const Value& parents() const { return parents_; }
  /// The centre of the icon area, in the card's own coordinates.
  gfx::Vec2 icon_centre() const;
  const std::string& frame() const { return frame_; }
  const gfx::Label* state_label() const { return state_; }

  void play_selection_feedback();
  void play_research_ignition();

  Signal<> pressed;

 protected:
  void _exit_tree() override;

 private:
  void apply_frame();

  std::string id_;
  std::string frame_ = "locked";
  Value parents_ = Value::array();
  bool selected_ = false;
  float icon_area_ = 155;
  gfx::PanelContainer* frame_box_ = nullptr;
  WorkshopIcon* icon_ = nullptr;
  gfx::VBoxContainer* texts_ = nullptr;
  gfx::Label* name_ = nullptr;
  gfx::Label* state_ = nullptr;
  gfx::Button* touch_ = nullptr;
  gfx::Tween::Ref anim_;
};

}  // namespace tv::ui
