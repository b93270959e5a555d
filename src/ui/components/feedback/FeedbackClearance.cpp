/*
 * Gathers the rectangles that feedback must not cover and works out where a box fits between them.
 * keep_clear_rects is the half that reads the tree; clear_tops is plain arithmetic on the
 * rectangles it is handed, so both must use the same global coordinates.
 */
#include "ui/components/feedback/FeedbackClearance.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/gfx/Control.h"

namespace tv::ui {
namespace {

constexpr float GAP = 16.f;
constexpr std::string_view GUIDE_CARDS[] = {"GuideCard", "CoachCard"};

void collect(const Node* node, const Node* own, std::vector<gfx::Rect2>& out) {
  if (node == nullptr || node == own) return;
  if (const auto* c = dynamic_cast<const gfx::Control*>(node)) {
    // Ending here drops the whole subtree of a hidden control.
    if (!c->is_visible_in_tree()) return;
    const bool guide =
        std::find(std::begin(GUIDE_CARDS), std::end(GUIDE_CARDS), c->name()) != std::end(GUIDE_CARDS);
    if (guide || c->has_meta(FeedbackClearance::KEEP_CLEAR_META)) {
      out.push_back(c->global_rect());
      // The control's rectangle stands for everything under it, so its children are not visited.
      return;
    }
  }
  for (size_t i = 0; i < node->get_child_count(); ++i) collect(node->get_child(int64_t(i)), own, out);
}

}  // namespace

std::vector<gfx::Rect2> FeedbackClearance::keep_clear_rects(const Node* root, const Node* own) {
  std::vector<gfx::Rect2> out;
  collect(root, own, out);
  return out;
}

std::vector<float> FeedbackClearance::clear_tops(float wanted, float height, float left, float right,
                                                 float min_top, float max_bottom,
                                                 const std::vector<gfx::Rect2>& avoid) {
  // Only the wanted top and the places just below and above each obstacle are tried. With wanted
  // 100, height 80 and an obstacle from 90 to 200, the candidates are 100, 216 and -6; with
  // min_top 0 only 216 remains.
  std::vector<float> candidates{wanted};
  for (const gfx::Rect2& r : avoid) {
    candidates.push_back(r.end().y + GAP);
    candidates.push_back(r.pos.y - GAP - height);
  }
  std::vector<float> out;
  for (float top : candidates) {
    if (top < min_top || top + height > max_bottom) continue;
    const gfx::Rect2 box{left, top, right - left, height};
    bool clear = true;
    // Stepping past one obstacle can land on another, so each candidate is tested against all of
    // them.
    for (const gfx::Rect2& r : avoid) clear = clear && box.intersection(r).empty();
    if (clear) out.push_back(top);
  }
  std::sort(out.begin(), out.end(),
            [wanted](float a, float b) { return std::abs(a - wanted) < std::abs(b - wanted); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tv::ui
