#pragma once
// WorkshopMaterialItem: one material of a recipe: icon, the amount at hand
// against the amount needed, the name and a hint of what is missing. A press
// on a short material that has sources reports it with `source_requested`
// (the page opens the sources); a short one without sources answers with the
// blocked sound and a flash of its hint.
//
// Invariants:
//  - Holds a deep copy of its last record and nothing else; each setup
//    replaces everything it shows.
//  - Takes presses as a whole: every child lets the pointer through.
//  - Compact: no name and never a hint; the amount alone once enough is held.
// Parts by name: Icon, AmountLabel, NameLabel, HintLabel.

#include <cstdint>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/VBoxContainer.h"

namespace tv::gfx {
class Label;
}

namespace tv::ui {

class WorkshopIcon;

class WorkshopMaterialItem : public gfx::VBoxContainer {
 public:
  WorkshopMaterialItem();

  /// "100000 or more: whole ten-thousands 万; from 10000: one decimal 万; else the number".
  static std::string short_number(int64_t n);

  void setup(const Value& data);
  bool is_short() const;
  bool has_source_route() const;
  const Value& data() const { return data_; }
  void set_amount_font_size(int size);
  WorkshopIcon* icon() const { return icon_; }

  Signal<const Value&> source_requested;

 protected:
  void _enter_tree() override;
  void _gui_input(const gfx::InputEvent& e) override;

 private:
  int64_t current() const;
  int64_t required() const;
  bool compact() const;
  void play(const char* sound);

  Value data_ = Value::object();
  WorkshopIcon* icon_ = nullptr;
  gfx::Label* amount_ = nullptr;
  gfx::Label* name_ = nullptr;
  gfx::Label* hint_ = nullptr;
};

}  // namespace tv::ui
