#pragma once
// StorageQueueItem: one batch on the drying rack: icon, name, time left and a
// progress bar, with a pulsing sunlight glow over drying tasks. A tap plays
// the popup sound, dips the card and reports the task's name.
//
// Invariants: setup leaves the widget exactly as the new card says; a widget
// gets at most one glow however often it is set up; a missing picture shows
// the name's first character on a disc.
// Parts by name: IconBox (Icon, IconGlyph), NameLabel, TimeLabel, Progress, ArrowRect, SunGlow.

#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class ColorRect;
class Label;
class ProgressBar;
}  // namespace tv::gfx

namespace tv::ui {

class ItemIconBox;

class StorageQueueItem : public gfx::PanelContainer {
 public:
  StorageQueueItem();

  void setup(const Value& data);
  const std::string& task_name() const { return name_; }
  bool has_glow() const { return glow_ != nullptr; }
  double progress_value() const;

  Signal<const std::string&> clicked;

 protected:
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  void add_glow();

  ItemIconBox* icon_ = nullptr;
  gfx::Label* name_label_ = nullptr;
  gfx::Label* time_ = nullptr;
  gfx::ProgressBar* bar_ = nullptr;
  gfx::ColorRect* glow_ = nullptr;
  std::string name_;
};

}  // namespace tv::ui
