#pragma once
// FeedbackClearance: what the feedback layer's toasts and milestone drawer keep
// clear of over a page — the guide's and the intro coach's cards (found by
// their names) and any control that asks for it with the meta
// KEEP_CLEAR_META (a result card, the toast on screen) — and where a box of a
// given height goes so that it lies over none of them.
//
// Invariants: pure reads of the tree; hidden controls ask for nothing.

#include <string>
#include <vector>

#include "engine/gfx/Types.h"

namespace tv {
class Node;
}
namespace tv::gfx {
class Control;
}

namespace tv::ui {

class FeedbackClearance {
 public:
  FeedbackClearance() = delete;
  static constexpr const char* KEEP_CLEAR_META = "keeps_feedback_clear";

  /// The global rectangles to keep clear of under `root`, leaving out `own`
  /// and everything under it.
  static std::vector<gfx::Rect2> keep_clear_rects(const Node* root, const Node* own);
  /// The tops, nearest to `wanted` first, at which a box of `height` lies
  /// within [min_top, max_bottom] and over none of `avoid` (horizontally the
  /// box spans `left`..`right`); empty when there is none.
  static std::vector<float> clear_tops(float wanted, float height, float left, float right, float min_top,
                                       float max_bottom, const std::vector<gfx::Rect2>& avoid);
};

}  // namespace tv::ui
