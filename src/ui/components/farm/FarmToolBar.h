#pragma once
// FarmToolBar: the row of farm tool buttons under the field (ToolBtn1 to
// ToolBtn4, and one more for each tool past four). A locked tool is tinted
// but still reports its press, so the screen can explain the refusal.
//
// Invariants:
//  - setup before ready is ignored (the default tools show until then).
//  - A button with no entry is disabled, greyed and reports nothing.
//  - Each setup first unregisters every guide target it registered, then
//    registers "tool_<id>" per button ("sow" and "plant_sweet_potato" also as
//    "tool_plant_sweet_potato"); leaving the tree unregisters them.
//  - A picture we do not ship becomes a disc with the tool's character.
// Parts by name: ToolBtn<i> (ButtonVisual: Icon, IconGlyph, Title).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/HBoxContainer.h"

namespace tv::gfx {
class Label;
class TextureButton;
}  // namespace tv::gfx

namespace tv::ui {

class ItemIconBox;

class FarmToolBar : public gfx::HBoxContainer {
 public:
  static constexpr int BUTTON_COUNT = 4;
  // A narrow page's tools share its width: six of them still fit a 720 phone.
  static constexpr float COMPACT_WIDTH = 96;
  static constexpr const char* FRAME_ART =
      "res://assets/images/transparent/15_farmpack/05_badges/tool_frame.png";

  /// The guide registry's operations; unset, targets are only remembered.
  struct GuideHooks {
    std::function<void(const std::string& target_id, tv::Node* node)> register_target;
    std::function<void(const std::string& target_id)> unregister_target;
    /// Drops the id only while it still names `node`: a tile that moved to
    /// another plot must not take the new owner's target with it.
    std::function<void(const std::string& target_id, const tv::Node* node)> unregister_own;
  };
  /// Set once for every farm widget (the plot button registers through them too).
  static void set_guide_hooks(GuideHooks hooks);
  static const GuideHooks& guide_hooks();
  /// "title｜cost｜reason or description" of one entry.
  static std::string hint_text(const Value& entry);
  /// The character a stand-in disc shows for a tool.
  static std::string glyph_for(const Value& entry);
  /// The kit's drawing of a tool without its picture: the thing its picture names, else what the tool
  /// works with (the manure, the magnifier, the seed it sows, the crop it lifts); "" for none.
  static std::string stand_in_for(const Value& entry);

  FarmToolBar();
  ~FarmToolBar() override;

  void setup(const Value& tools);
  /// Narrower buttons, for a page too narrow for five of the design's side by side.
  void set_compact(bool compact);

  const std::vector<std::string>& tool_ids() const { return ids_; }
  const std::vector<std::string>& registered_targets() const { return targets_; }
  gfx::TextureButton* button(int index) const;
  int button_count() const { return static_cast<int>(buttons_.size()); }

  Signal<const std::string&> tool_clicked;

 protected:
  void _ready() override;
  void _exit_tree() override;

 private:
  struct Slot {
    gfx::TextureButton* button = nullptr;
    ItemIconBox* icon = nullptr;
    gfx::Label* title = nullptr;
  };
  void add_button();
  void unregister_all();
  void fill(Slot& slot, const Value& entry);

  std::vector<Slot> buttons_;
  std::vector<std::string> ids_;
  std::vector<std::string> targets_;
  bool ready_ = false;
  bool compact_ = false;  // buttons added later take the same width
};

}  // namespace tv::ui
