#pragma once
// KitWidget<Base>: the base of a widget that shows a view given by setup(),
// where the view may come before the widget is ready (a host builds it,
// sets it up, and only then adds it to the tree).
//
// Invariants:
//  - Before ready, setup keeps a copy of the view; a later early call
//    replaces it. On ready the widget's own ready step (_on_ready: build and
//    style) runs first, then the kept view is applied once and dropped.
//  - Once ready, setup applies the view at once, every time. A widget that
//    says so shows an empty view's defaults at ready when nobody set it up.
//  - The view reaches apply_view as given; a widget reads it with the
//    never-throwing getters, so a missing key or a non-dictionary shows the
//    defaults.
// Derive as `class MyCard : public KitWidget<gfx::PanelContainer>` and
// override _on_ready and apply_view; _ready itself is the base's.

#include <optional>
#include <utility>

#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"

namespace tv::ui {

template <class Base>
class KitWidget : public Base {
 public:
  using Base::Base;

  /// Shows `view` now when ready, else once the widget is ready.
  void setup(const Value& view) {
    if (!this->is_node_ready()) {
      early_view_ = view;
      return;
    }
    apply_view(view);
  }

  /// Whether a view given before ready is still waiting for it.
  bool has_early_view() const { return early_view_.has_value(); }

 protected:
  /// Builds and styles the widget when it becomes ready (before an early view is applied).
  virtual void _on_ready() {}
  /// Shows one view; only called once the widget is ready.
  virtual void apply_view(const Value& view) = 0;
  /// Whether a widget set up by nobody before it is ready shows the defaults of an empty view then.
  virtual bool shows_defaults_at_ready() const { return false; }

  void _ready() final {
    Base::_ready();
    _on_ready();
    if (!early_view_) {
      if (shows_defaults_at_ready()) apply_view(Value::object());
      return;
    }
    const Value view = std::move(*early_view_);
    early_view_.reset();
    apply_view(view);
  }

 private:
  std::optional<Value> early_view_;
};

// The bases the kit's widgets use, built once in KitWidget.cpp.
extern template class KitWidget<gfx::Control>;
extern template class KitWidget<gfx::PanelContainer>;
extern template class KitWidget<gfx::Button>;
extern template class KitWidget<gfx::VBoxContainer>;

}  // namespace tv::ui
