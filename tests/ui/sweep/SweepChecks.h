#pragma once
// What the screen sweep fails a picture on, as plain checks over what a player
// sees (TextFinder::seen_texts) and the picture itself. Each fault is one line
// of text, "kind<TAB>what", stable from run to run so that a table of the
// faults known today can name it:
//   latin     Latin letters in a text a player reads (outside the allow-list)
//   id        a raw id in such a text ("quest.x", "herbalist", "week4_…")
//   edge      a text cut at the screen's edge
//   clip      a text cut by a clipping box around it
//   outside   a text running outside its own box, or the card or button it sits in
//   ellipsis  a "…" (or lines dropped) that cuts a short line, or hides a number
//   orphan    a wrapped text whose last line is one character alone
//   covered   texts partly under a box drawn above them ("box over text | text")
//   overlap   two texts over each other ("text / text")
//   empty     a panel larger than a quarter of the screen with nothing in it, or nothing
//             across 40% of its height (its node path)
//   blank     a picture almost all one colour (that colour)
//   busy      a page left alone that still asks the loop for frames for
//             something no player sees move ("hidden " and its class)

#include <string>
#include <vector>

#include "engine/gfx/Image.h"
#include "engine/gfx/TextFinder.h"

namespace tv {
class SceneTree;
}
namespace tv::gfx {
class App;
class Viewport;
}  // namespace tv::gfx

namespace tv::ui::test::sweep {

/// The Latin words a player may read: names that hold Latin on purpose.
/// Units after a number ("3 km", "5kg") and Roman numerals are allowed too.
const std::vector<std::string>& latin_allow_list();

/// The Latin runs of `text` that a player should not read, each as "latin" or
/// "id" with the run ("id<TAB>herbalist").
std::vector<std::string> latin_faults(const std::string& text);

/// Every fault of the texts and panels on screen now (sorted, no repeats).
std::vector<std::string> screen_faults(gfx::Viewport& viewport);

/// "blank<TAB>#rrggbb" when the picture is almost all one colour (colours
/// closer than 1/16 of the range count as one): 97% of it with nothing to
/// read on it, 99.5% with texts. Nothing otherwise.
std::vector<std::string> picture_faults(const gfx::Image& picture, bool has_text);

/// "busy<TAB>what" for each thing that keeps `app` drawing frames although
/// nobody touched it since the caller let the page rest and no player can
/// see it move: a hidden node that says it animates ("hidden " and its
/// class), a tween while no node animates, a wait for frames or a deferred
/// call still queued. Nothing when the loop may sleep or what runs is on
/// screen.
std::vector<std::string> busy_faults(const gfx::App& app, SceneTree& tree);

/// A text as a row of the fault table: tabs and line breaks written as \t and \n.
std::string escaped(const std::string& text);

}  // namespace tv::ui::test::sweep
