#pragma once
// UrgentTaskItem: one urgent line in a bordered strip with a stamp character;
// pressed, it shrinks briefly and then opens its route through the router.
//
// Invariants: the status picks border, text colour and stamp from one table
// ("warning" by default); with no route, or no router in the tree, a press
// only animates. The route opens without parameters and with a history entry.
// Parts by name: ContentLabel, StampLabel.

#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Tween.h"

namespace tv::gfx {
class Label;
class MarginContainer;
}  // namespace tv::gfx

namespace tv::ui {

class UrgentTaskItem : public gfx::Button {
 public:
  struct StatusLook {
    gfx::Color border, text;
    const char* stamp;
    gfx::Color stamp_color;
  };
  /// "danger" 急, "warning" 要, anything else 务.
  static StatusLook look_for(std::string_view status);

  UrgentTaskItem();

  /// `text`, `target_route`, `status` ("warning").
  void setup(const Value& data);

  std::string target_route;

  gfx::Vec2 get_minimum_size() const override;

 protected:
  void _ready() override;

 private:
  void on_pressed();

  gfx::Control* margin_ = nullptr;
  gfx::Label* content_ = nullptr;
  gfx::Label* stamp_ = nullptr;
  gfx::Tween::Ref press_tween_;
};

}  // namespace tv::ui
