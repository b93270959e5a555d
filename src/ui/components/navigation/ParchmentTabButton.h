#pragma once
// ParchmentTabButton: one tab of a row of category tabs on parchment (the
// storage screen's). It shows its title, looks active or not as its host
// says, and reports its id when pressed; it never makes itself active.
//
// Invariants: the look is rebuilt at ready, setup and set_active; with the
// tab pictures the hover and pressed looks equal the normal one, without
// them the flat red or paper tab lightens on hover and darkens when pressed;
// no focus frame. An active tab's title is outlined in stamp red.

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::ui {

class ParchmentTabButton : public KitWidget<gfx::Button> {
 public:
  static constexpr const char* STORAGE_UI_DIR = "assets/images/transparent/12_storage_ui/";
  static constexpr const char* STORAGE_TAB_ACTIVE_TEXTURE =
      "assets/images/transparent/12_storage_ui/storage_tab_active_blank.png";
  static constexpr const char* STORAGE_TAB_INACTIVE_TEXTURE =
      "assets/images/transparent/12_storage_ui/storage_tab_inactive_blank.png";

  ParchmentTabButton();

  void set_active(bool value);
  bool is_active() const { return active; }

  std::string tab_id;
  bool active = false;

  Signal<const std::string&> tab_selected;

  void draw(gfx::Canvas& canvas) override;

 protected:
  void _on_ready() override;
  /// `id`, `title`, `tooltip`, `active`: a missing key keeps the current value, except the tooltip, which
  /// clears.
  void apply_view(const Value& data) override;

 private:
  void restyle();
};

}  // namespace tv::ui
