/*
 * Opens and closes a strip of layout room by pairing visibility with a minimum height, and shifts
 * the neighbouring scroll list to match. The order is open, a layout pass, follow_list, then
 * close, which takes back the shift recorded in scrolled_. Tree searches find the band to open and
 * shut the ones left open.
 */
#include "ui/components/feedback/ToastBand.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/ScrollContainer.h"

namespace tv::ui {
namespace {

void collect(Node* node, std::vector<ToastBand*>& out) {
  if (node == nullptr) return;
  if (auto* c = dynamic_cast<gfx::Control*>(node); c != nullptr && !c->is_visible()) {
    // A hidden page's band makes room for nothing; a closed band is hidden itself.
    if (auto* band = dynamic_cast<ToastBand*>(c)) out.push_back(band);
    // Stops here, so bands deeper inside a hidden control are not collected.
    return;
  }
  if (auto* band = dynamic_cast<ToastBand*>(node)) out.push_back(band);
  for (size_t i = 0; i < node->get_child_count(); ++i) collect(node->get_child(int64_t(i)), out);
}

void collect_every(Node* node, std::vector<ToastBand*>& out) {
  if (node == nullptr) return;
  if (auto* band = dynamic_cast<ToastBand*>(node)) out.push_back(band);
  for (size_t i = 0; i < node->get_child_count(); ++i) collect_every(node->get_child(int64_t(i)), out);
}

}  // namespace

ToastBand::ToastBand() : Control(NODE_NAME) {
  set_mouse_filter(gfx::MouseFilter::Ignore);
  hide();
}

void ToastBand::open(float height) {
  set_custom_minimum_size({0, std::ceil(height)});
  show();
}

// Records the distance really moved, not the one asked for: with a band of 180, a list at 300 that
// ends at 420 stores 120. A nonzero scrolled_ blocks a second shift.
void ToastBand::follow_list() {
  gfx::ScrollContainer* scroll = list();
  if (scroll == nullptr || scrolled_ > 0) return;
  const float before = scroll->scroll().y;
  scroll->set_v_scroll(before + custom_minimum_size().y);
  scrolled_ = scroll->scroll().y - before;
}

void ToastBand::close() {
  if (!is_visible()) return;
  hide();
  set_custom_minimum_size({0, 0});
  // Subtracts the shift instead of restoring the old position, so scrolling done meanwhile is
  // kept.
  if (gfx::ScrollContainer* scroll = list(); scroll != nullptr && scrolled_ > 0)
    scroll->set_v_scroll(std::max(0.f, scroll->scroll().y - scrolled_));
  scrolled_ = 0;
}

gfx::ScrollContainer* ToastBand::list() const {
  Node* parent = get_parent();
  if (parent == nullptr) return nullptr;
  // Walks back to the nearest visible control; if that is not a scroll container the answer is
  // null, and no earlier sibling is tried.
  for (int64_t i = int64_t(get_index()) - 1; i >= 0; --i)
    if (auto* c = dynamic_cast<gfx::Control*>(parent->get_child(i)); c != nullptr && c->is_visible())
      return dynamic_cast<gfx::ScrollContainer*>(c);
  return nullptr;
}

ToastBand* ToastBand::find_in_tree(Node* root) {
  std::vector<ToastBand*> bands;
  collect(root, bands);
  for (auto it = bands.rbegin(); it != bands.rend(); ++it) {
    // Tests the parent because a closed band is itself hidden.
    const gfx::Control* parent = (*it)->parent_control();
    if (parent != nullptr && parent->is_visible_in_tree()) return *it;
  }
  return nullptr;
}

bool ToastBand::close_all(Node* root) {
  // Hidden pages too: a page hidden under the toast keeps no room open for it.
  std::vector<ToastBand*> bands;
  collect_every(root, bands);
  bool any = false;
  for (ToastBand* band : bands) {
    // Read before close(), which hides the band and would make is_open() false.
    any = any || band->is_open();
    band->close();
  }
  return any;
}

}  // namespace tv::ui
