#pragma once
// ConstructionMaterialPopup: one short material — how much is needed, held
// and lacking — with the places where it is obtained, each with a button to
// the screen where that place is worked. It only points the way: it grants
// nothing and sends no command; its host closes it and navigates.
//
// Invariants: reads both the build page's source entries and the resource
// read model's sources; a source that is not navigable has a disabled
// button; a press on an enabled one emits closed, then route_requested; it
// never frees itself. A setup before it is ready is shown once it is.
// Parts by name: the BuildModalShell parts, Content/{NeedLine, Summary, SourceRow*}.

#include <map>
#include <string>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/village/BuildModalShell.h"

namespace tv::gfx {
class Button;
}

namespace tv::ui {

class ConstructionMaterialPopup : public KitWidget<BuildModalShell> {
 public:
  ConstructionMaterialPopup();

  int get_source_action_count() const { return int(buttons_.size()); }
  bool is_source_locked(const std::string& source_id) const;
  void activate_source(const std::string& source_id);
  /// The way to take first: the first enabled source that can be worked now
  /// (else the first enabled one), or nullptr when none is enabled.
  gfx::Button* guide_source_button() const { return first_open_ != nullptr ? first_open_ : first_enabled_; }

  /// The text of a source's button.
  static std::string source_button_text(const Value& source);

  Signal<> closed;
  Signal<const std::string&, const Value&> route_requested;

 protected:
  void apply_view(const Value& material) override;

 private:
  void render();
  void press(const Value& source);

  Value material_;
  std::map<std::string, gfx::Button*> buttons_;
  gfx::Button* first_open_ = nullptr;
  gfx::Button* first_enabled_ = nullptr;
};

}  // namespace tv::ui
