#pragma once
// ObjectiveBanner: one objective view on a panel — a stamp badge with the type
// label, the title, a description, a checklist with progress counts, an
// optional side picture and a call-to-action button that reports where to go
// (cta_pressed). Three fixed notices (completed, blocked, story can advance)
// and hiding complete it.
//
// Invariants:
//  - It starts hidden and transparent; each of the four showing calls makes it
//    visible and opaque at once (no slide, no fade); hide_banner undoes that.
//  - Only show_active_objective changes the current data; the notices leave
//    the data and the side picture as they were and hide the button.
//  - A press reports copies: changing them never changes the banner's data.
// Nodes by name: BadgePanel/BadgeLabel, TitleLabel, DescriptionLabel,
// Checklist (ChecklistRow: ChecklistName, ChecklistProgress), SideImage,
// ObjectiveCtaButton.

#include <string>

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

class ObjectiveBanner : public gfx::PanelContainer {
 public:
  static constexpr float MIN_HEIGHT = 190.f;

  ObjectiveBanner();

  void show_active_objective(const Value& data);
  void show_completed(const Value& data);
  void show_blocked(const Value& blocked_info);
  void show_advance_available();
  void hide_banner();
  const Value& current_data() const { return data_; }

  Signal<const std::string&, const std::string&, const std::string&, const Value&> cta_pressed;

 private:
  void show_notice(const std::string& badge, const std::string& title, const std::string& description);
  void set_checklist(const Value& entries);
  void show_banner();
  void on_cta();

  Value data_ = Value::object();
  gfx::Label* badge_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* description_ = nullptr;
  gfx::VBoxContainer* checklist_ = nullptr;
  gfx::TextureRect* side_ = nullptr;
  gfx::Button* cta_ = nullptr;
};

}  // namespace tv::ui
