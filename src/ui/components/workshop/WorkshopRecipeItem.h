#pragma once
// WorkshopRecipeItem: one recipe entry: icon, name and status on parchment; a
// selected entry wears a red frame. A press reports the entry with
// `recipe_clicked`.
//
// Invariants: holds a deep copy of its last record; "insufficient" always
// reads "材料不足" in red, whatever its own status text.
// Parts by name: Row, Icon, NameLabel, StatusLabel.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/PanelContainer.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class WorkshopIcon;

class WorkshopRecipeItem : public gfx::PanelContainer {
 public:
  static constexpr const char* CHROME_IMAGE = "assets/images/transparent/11_common/common2_005.png";

  WorkshopRecipeItem();
  void setup(const Value& data);
  const Value& data() const { return data_; }

  Signal<const Value&> recipe_clicked;

 protected:
  void _enter_tree() override;
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  void apply_chrome();

  Value data_ = Value::object();
  WorkshopIcon* icon_ = nullptr;
  gfx::Label* name_ = nullptr;
  gfx::Label* status_ = nullptr;
};

}  // namespace tv::ui
