#pragma once
// ToastBand: the room a page makes for a toast. A page whose scrolling list
// fills everything down to its action row puts one band between the two; it
// takes no room until the toast layer finds no free place on the page for a
// toast, then it opens to the toast's height, so the list ends above it and
// the toast sits there over none of the list's rows. The list (the scroll
// container just before the band) scrolls on by the band's height, so the
// rows nearest the actions stay in view; closing gives that scroll back.
// The layer closes it when its queue runs dry; a page leaving the tree closes
// its band.
//
// Invariants: hidden (no room, no separation) while closed; never takes the
// pointer; only the layer opens it.

#include "engine/gfx/Control.h"

namespace tv::gfx {
class ScrollContainer;
}

namespace tv::ui {

class ToastBand : public gfx::Control {
 public:
  static constexpr const char* NODE_NAME = "ToastBand";

  ToastBand();

  /// Opens to `height`; call follow_list() once the page is laid out with it.
  void open(float height);
  /// Scrolls the list before the band on by the band's height (as far as it goes).
  void follow_list();
  void close();
  bool is_open() const { return is_visible(); }

  /// The last band in tree order under `root` whose parent is shown (the page on top), or nullptr.
  static ToastBand* find_in_tree(Node* root);
  /// Closes every open band under `root`; true when one was open.
  static bool close_all(Node* root);

 protected:
  void _exit_tree() override { close(); }

 private:
  gfx::ScrollContainer* list() const;
  float scrolled_ = 0;
};

}  // namespace tv::ui
