#pragma once
// What the screen sweep fails a picture on, as plain checks over what a player
// sees (TextFinder::seen_texts), the frame's draw list and the picture itself.
// Each fault is one line of text, "kind<TAB>what", stable from run to run so
// that a table of the faults known today can name it:
//   latin     Latin letters in a text a player reads (outside the allow-list)
//   id        a raw id in such a text ("quest.x", "herbalist", "week4_…")
//   edge      a text cut at the screen's edge
//   clip      a text cut by a clipping box around it
//   outside   a text running outside its own box, or the card or button it sits in
//   border    a text lying across the border line of a card it is drawn over
//   ellipsis  a "…" a player sees: a text cut short, or one written into the words
//   orphan    a wrapped text whose last line is one character, alone or with its
//             punctuation ("进。")
//   small     a text drawn under 24 units high at the page's own size
//   contrast  a body text under 4.5:1 against what lies behind it (with the ratio)
//   struck    a line drawn through a text (a link, a rule) with nothing between
//   twice     the same fact twice on one page: one text, or one phrase of it, in
//             two places that are not rows of one list (rows of one kind, named
//             apart by a number or by an id after '_', under one box or in the rows
//             of one grid); one label beside two different values states two facts
//   covered   texts partly under a box drawn above them ("box over text | text")
//   overlap   two texts over each other ("text / text")
//   cut       a box cut by the screen's edge or by the box it sits in
//   hides     a guide's card lying over what it points at
//   empty     a panel larger than a quarter of the screen with nothing in it, or nothing
//             across 40% of its height (its node path); "page" when a fifth of the
//             page's height holds nothing at all and is one flat colour (not
//             counting the room a scroll view keeps under the list it ends with)
//   blank     a picture almost all one colour (that colour)
//   busy      a page left alone that still asks the loop for frames for
//             something no player sees move ("hidden " and its class), or for
//             a tween at the display's rate that never ends ("a tween")

#include <string>
#include <vector>

#include "engine/gfx/DrawList.h"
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

/// Whether `text` shows an ellipsis of its own: "…" or "..." (the pause "……"
/// of a sentence is punctuation, not a cut).
bool written_ellipsis(const std::string& text);

/// Every fault of the texts, boxes and panels on screen now (sorted, no repeats).
std::vector<std::string> screen_faults(gfx::Viewport& viewport);

/// "struck<TAB>text" for each seen text that a thin stroke of `list` (a line,
/// a rule) crosses through its middle, with no opaque box drawn over the
/// crossing after the stroke.
std::vector<std::string> stroke_faults(const gfx::DrawList& list, const std::vector<gfx::SeenText>& texts);

/// The WCAG contrast of two colours (1 to 21).
float contrast_ratio(gfx::Color a, gfx::Color b);
/// "contrast<TAB>text (r:1)" for each seen body text (a label of two or more
/// characters under 40 units high, not on a button, not dimmed) whose colour
/// stands under 4.5:1 against the colour behind it in `picture` (the viewport
/// at one pixel a unit).
std::vector<std::string> contrast_faults(const std::vector<gfx::SeenText>& texts, const gfx::Image& picture);

/// "empty<TAB>page" when a fifth of the page's height holds nothing (no text,
/// no card, nothing drawn) and `picture` (the viewport at one pixel a unit)
/// shows that band flat, one colour across it. The room a scroll view keeps
/// under a list of rows of one kind that its content ends with (a short list
/// on a tall phone) is left out of the band.
std::vector<std::string> empty_page_faults(gfx::Viewport& viewport, const gfx::Image& picture);

/// "blank<TAB>#rrggbb" when the picture is almost all one colour (colours
/// closer than 1/16 of the range count as one): 97% of it with nothing to
/// read on it, 99.5% with texts. Nothing otherwise.
std::vector<std::string> picture_faults(const gfx::Image& picture, bool has_text);

/// "busy<TAB>what" for each thing that keeps `app` drawing frames although
/// nobody touched it since the caller let the page rest and no player can
/// see it move: a hidden node that says it animates ("hidden " and its
/// class), a tween at the display's rate while no node animates (one that
/// never ends, or is stuck mid-way; the slow endless effects that declare
/// their own rate, Tween::set_frame_rate, run on purpose), a wait for frames
/// or a deferred call still queued. Nothing when the loop may sleep or what
/// runs is on screen.
std::vector<std::string> busy_faults(const gfx::App& app, SceneTree& tree);

/// A text as a row of the fault table: tabs and line breaks written as \t and \n.
std::string escaped(const std::string& text);

}  // namespace tv::ui::test::sweep
