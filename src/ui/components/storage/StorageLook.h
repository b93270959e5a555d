#pragma once
// StorageLook: the boxes the storage page and its widgets share — the store's
// grain bar (a straw track filling green). Static, no state.
//
// Invariants: does nothing without a bar.

namespace tv::gfx {
class ProgressBar;
}

namespace tv::ui {

class StorageLook {
 public:
  StorageLook() = delete;

  /// The grain bar's track and fill, both rounded by `radius`.
  static void style_bar(gfx::ProgressBar* bar, float radius);
};

}  // namespace tv::ui
