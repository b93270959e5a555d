#pragma once
// SideStoryDialoguePanel: plays one side-arc scene inside its host, beat by
// beat — the speaker with a portrait, the line, up to three answers, and a
// button to go on. It never dispatches: it asks its host to settle an answer
// (`choice_requested`) and says when the scene is over (`scene_finished`);
// the host hands the answer's result back through apply_choice_result.
//
// Invariants:
//  - Hidden until a scene with at least one beat is shown, and after it ends.
//  - An answer already given (`selected_choice_id`) is shown as text, never
//    offered again, and decides where the scene goes on.
//  - A refused answer leaves the beat and its buttons as they were.

#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Button;
class Label;
class TextureRect;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class StandInIcon;

class SideStoryDialoguePanel : public gfx::PanelContainer {
 public:
  static constexpr size_t MAX_CHOICES = 3;
  static constexpr const char* PORTRAIT_DIR = "assets/images/transparent/00_npc/body/";

  SideStoryDialoguePanel();
  ~SideStoryDialoguePanel() override;

  void show_scene(const Value& scene);
  void clear_scene();
  void apply_choice_result(const Value& result);
  /// The portrait of a speaker by the panel's table ("" for none).
  static std::string portrait_for_speaker(const std::string& speaker);

  int current_beat_index() const { return index_; }
  bool has_scene() const { return !beats_.empty(); }

  Signal<const Value&> choice_requested;
  Signal<const Value&> scene_finished;

 private:
  void show_beat();
  void go_on();
  bool jump_to(const std::string& beat_id);
  void finish();
  const Value& beat() const;

  Value scene_ = Value::object();
  Value beats_ = Value::array();
  int index_ = 0;
  gfx::Label* caption_ = nullptr;
  gfx::Label* speaker_ = nullptr;
  gfx::TextureRect* portrait_ = nullptr;
  StandInIcon* portrait_stand_in_ = nullptr;
  gfx::Label* line_ = nullptr;
  gfx::Label* chosen_ = nullptr;
  gfx::VBoxContainer* choices_ = nullptr;
  gfx::Button* continue_ = nullptr;
};

}  // namespace tv::ui
