/*
 * Paints the small pictures of store items from one table that maps an item id to a painter.
 * StandInItemIcons::paint looks the id up and runs its painter, which is either a shared look
 * given colours and counts (sacks, bowls, pouches, strips) or a drawing made for one item; an id
 * the table lacks goes to parcel. Painters hold no state: each builds a frame over the picture,
 * places shapes by fractions of about 0 to 1 with y running downward, and layers them from back to
 * front, so the order of calls is part of the picture. Variation comes from noise with fixed seeds
 * and from the id's hash, and a painter that sets a clip lifts it before it returns.
 */
#include "ui/components/kit/StandInItemIcons.h"

// Sections: palette · looks shared by kinds (sacks, jars, bowls, pouches,
// heaps) · produce · meat and cooked food · materials · goods and tools ·
// fireseed things · the table · the unknown parcel.

#include <cmath>
#include <functional>

#include "engine/core/Random.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/components/kit/StandInShapes.h"
#include "ui/components/kit/StandInTable.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Rect2;
using gfx::Vec2;
using P = StandInPainter;
using S = StandInShapes;
// Angles here are radians. With y running downward, -PI / 2 points up and the stretch from PI to 2
// * PI is the upper half of a circle.
constexpr float PI = 3.14159265f;

// ============================================================================
// Palette
// ============================================================================

using stand_in::hex;
using stand_in::light;
using stand_in::shade;

// Names taken from the UI tokens, so a changed token recolours the drawings that use them.
const Color INK = UIStyle::COLOR_INK;
const Color PAPER = UIStyle::COLOR_CARD_PAPER;
const Color WOOD = UIStyle::COLOR_OLD_WOOD;
const Color MUD = UIStyle::COLOR_MUD_WALL;
const Color EARTH = UIStyle::COLOR_CRACKED_EARTH;
const Color RED = UIStyle::COLOR_STAMP_RED;
const Color DEEP_RED = UIStyle::COLOR_FAMINE_RED;
const Color GOLD = UIStyle::COLOR_GRAIN_GOLD;
const Color GREEN = UIStyle::COLOR_LIFE_GREEN;
const Color WATER = UIStyle::COLOR_FARM_PROGRESS_WATER;

// Material colours fixed here, which a token change leaves as they are. Many painters also write a
// hex value on the spot, and changing a name here does not reach those even where the value is
// equal: 0x8A6A3A is MUDDY here and is written out again for the joints of the reed root.
const Color BURLAP = hex(0xB89A6A);
const Color CLAY = hex(0x9A5A36);
const Color POTTERY = hex(0x6B4A33);
const Color LEAF = hex(0x5E7A34);
const Color BONE = hex(0xE8DCC0);
const Color IRON = hex(0x4A4642);
const Color STEEL = hex(0x8E979C);
const Color GLASS = hex(0xBFD8D8);
const Color MUDDY = hex(0x8A6A3A);
const Color CLEAR_WATER = hex(0x6FA4B8);
const Color MILLET = hex(0xE2B84A);
const Color POTATO_RED = hex(0xA0443A);
const Color FLESH = hex(0xC96A5A);
const Color XINHUO = hex(0xF2C45A);

using F = stand_in::Frame;

// ============================================================================
// Looks shared by kinds
// ============================================================================

void sack_of(P& p, Color burlap, Color spill, Color band = Color{0, 0, 0, 0},
             const std::function<void(F&)>& emblem = {}) {
  // Band and emblem are both optional: a band of alpha 0, the default, draws none, and an empty
  // emblem is skipped because calling an empty std::function throws. The emblem runs before
  // sack_of returns, so a caller's lambda may capture its own painter by reference.
  F f{p};
  S::sack(p, f.r(0.1f, 0.06f, 0.7f, 0.86f), burlap, spill);
  // A painted band on the sack names what the granary keeps in it.
  if (band.a > 0) {
    // The outline follows the sack's body, and the clip has to be lifted again below or the
    // emblem, which reaches above the sack's neck, would be cut off too.
    p.clip_blob({f.at(0.35f, 0.28f), f.at(0.11f, 0.55f), f.at(0.14f, 0.84f), f.at(0.76f, 0.84f),
                 f.at(0.81f, 0.55f), f.at(0.6f, 0.28f)});
    // The band is drawn over the full width, 0 to 1, and relies on the clip to end at the sack's
    // sides.
    p.rect(f.r(0, 0.5f, 1, 0.1f), band);
    p.unclip();
  }
  // What grows it, tucked under the rope: an ear, a pod, a head.
  if (emblem) emblem(f);
}

// Draws an ear that leans right from its base. The pairs of grains climb along the stalk: the
// stalk ends 0.16 across and 0.34 up, and the last pair (i = 4) sits 0.14 across and 0.3 up, just
// below that tip. Callers must leave this much room above and to the right of the base.
void wheat_ear(P& p, F& f, Vec2 base, Color c) {
  p.line(base, {base.x + f.u(0.16f), base.y - f.u(0.34f)}, shade(c, 0.3f), f.u(0.015f));
  for (int i = 0; i < 5; ++i) {
    const Vec2 at{base.x + f.u(0.04f + 0.025f * float(i)), base.y - f.u(0.1f + 0.05f * float(i))};
    S::inked_ellipse(p, {at.x - f.u(0.025f), at.y}, {f.u(0.022f), f.u(0.035f)}, c);
    S::inked_ellipse(p, {at.x + f.u(0.025f), at.y + f.u(0.01f)}, {f.u(0.022f), f.u(0.035f)}, light(c, 0.1f));
  }
}

// The jar's box is fixed at 0.14 to 0.86 across and 0.08 to 0.94 down. water_jar_with_ladle places
// its ladle by eye against these numbers, so moving the jar means moving the ladle as well.
void jar_of(P& p, Color glaze, S::Mouth mouth, Color content) {
  F f{p};
  S::jar(p, f.r(0.14f, 0.08f, 0.72f, 0.86f), glaze, mouth, content);
}

// The topping runs after the bowl, its content and its steam, so what it draws lies over all of
// them. Leaving it out is allowed, and the empty function is tested before the call.
void bowl_of(P& p, Color bowl, Color content, bool steam, const std::function<void(F&)>& topping = {}) {
  F f{p};
  S::bowl(p, f.r(0.08f, 0.12f, 0.84f, 0.84f), bowl, content, steam);
  if (topping) topping(f);
}

// A seed pouch with its crop drawn small before it.
void seed_pouch(P& p, Color cloth, const std::function<void(F&)>& crop) {
  // The pouch keeps to the left, ending at 0.66 across, and the crop is drawn last so that it
  // stands in front of the pouch's right side. The crop is called without a test, so a caller must
  // pass a real function.
  F f{p};
  S::pouch(p, f.r(0.06f, 0.1f, 0.6f, 0.8f), cloth, WOOD);
  S::grains(p, f.r(0.12f, 0.82f, 0.45f, 0.1f), shade(cloth, 0.45f), 8, f.u(0.04f), 31);
  crop(f);
}

// Lays out a row of dried slices, either hanging from a string or lying loose. Slot numbers feed
// the noise, so each strip keeps its own length and tilt from one painting to the next.
void strips(P& p, Color c, int count, bool on_string) {
  F f{p};
  if (on_string) p.curve({f.at(0.06f, 0.2f), f.at(0.5f, 0.28f), f.at(0.94f, 0.2f)}, WOOD, f.u(0.02f));
  for (int i = 0; i < count; ++i) {
    // Spreads the strips from 0.16 to 0.84 whatever their count: five of them land at 0.16, 0.33,
    // 0.5, 0.67 and 0.84. The max keeps a count of 1 from dividing by zero and puts that strip at
    // 0.16.
    const float x = 0.16f + 0.68f * float(i) / float(std::max(1, count - 1));
    // Hanging strips follow the sag of the string above: at x = 0.5 the sine is 1 and the top is
    // 0.28, the height of the string's middle point. Loose strips have no string to meet, so their
    // tops are only jittered.
    const float top = on_string ? 0.22f + 0.06f * std::sin(PI * x) : 0.25f + 0.08f * P::noise(41, i);
    const float len = 0.5f + 0.15f * P::noise(42, i);
    // The strip turns about its own top, so a hanging one swings without leaving the string. Noise
    // between 0 and 1 gives a tilt of at most 0.15 radians to either side.
    p.turned(f.at(x, top), (P::noise(43, i) - 0.5f) * 0.3f, [&] {
      S::inked_polygon(p,
                       {f.at(x - 0.05f, top), f.at(x + 0.05f, top), f.at(x + 0.04f, top + len),
                        f.at(x - 0.045f, top + len - 0.02f)},
                       i % 2 ? c : light(c, 0.1f));
      p.line(f.at(x - 0.01f, top + 0.05f), f.at(x, top + len - 0.08f), shade(c, 0.3f), f.u(0.01f));
    });
  }
}

// Piles n flat cakes from the bottom up, each later one covering the back of the one below. n must
// be at least 1, since the crumbs are placed on the last cake whether or not one was drawn.
void stack_of_cakes(P& p, Color c, Color dots, int n) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.4f));
  for (int i = 0; i < n; ++i) {
    const float y = 0.78f - 0.13f * float(i);
    S::inked_ellipse(p, f.at(0.5f, y), {f.u(0.38f), f.u(0.1f)}, i % 2 ? c : light(c, 0.08f));
  }
  // Repeats the loop's height for its last cake: with n = 3 the cakes lie at 0.78, 0.65 and 0.52,
  // and top is 0.52. The step of 0.13 must stay the same in both places or the crumbs float off
  // the pile.
  const float top = 0.78f - 0.13f * float(n - 1);
  S::grains(p, f.r(0.28f, top - 0.05f, 0.44f, 0.08f), dots, 9, f.u(0.035f), 44);
}

// Shared by the tied rations and the parcel of unknown ids, so a change of shape here shows in all
// of them. The peek colour is what tells them apart once the wrapping is alike.
void wrapped(P& p, Color wrap, Color tie, Color peek) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.42f));
  // What is wrapped shows at one corner where the cloth falls open.
  S::inked_blob(p, {f.at(0.62f, 0.38f), f.at(0.9f, 0.42f), f.at(0.88f, 0.6f), f.at(0.66f, 0.56f)}, peek);
  // Drawn after the peeking corner, whose inner points lie under the cloth: at 0.62 across the
  // cloth's edge is at 0.34 and the corner starts at 0.38. Swapping the two would lay the content
  // on top of the wrapping.
  S::inked_polygon(
      p, {f.at(0.12f, 0.42f), f.at(0.5f, 0.26f), f.at(0.86f, 0.5f), f.at(0.5f, 0.86f), f.at(0.1f, 0.7f)},
      wrap);
  // The two cords cross near the middle, and the knot is drawn after them to cover the crossing.
  p.line(f.at(0.3f, 0.34f), f.at(0.68f, 0.78f), tie, f.u(0.045f));
  p.line(f.at(0.12f, 0.56f), f.at(0.86f, 0.5f), tie, f.u(0.045f));
  S::inked_ellipse(p, f.at(0.5f, 0.53f), {f.u(0.06f), f.u(0.05f)}, tie);
}

// ============================================================================
// Produce
// ============================================================================

void sweet_potato(P& p, Color skin) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.84f), f.u(0.42f));
  // The paler tuber lies behind and goes first. The two have different seeds, 51 and 52, as well
  // as different sizes.
  S::tuber(p, f.at(0.2f, 0.62f), f.at(0.84f, 0.44f), f.u(0.26f), shade(skin, 0.1f), 51);
  S::tuber(p, f.at(0.1f, 0.72f), f.at(0.78f, 0.7f), f.u(0.3f), skin, 52);
  // The cut end shows the orange flesh.
  S::inked_ellipse(p, f.at(0.14f, 0.72f), {f.u(0.05f), f.u(0.1f)}, hex(0xE89A40));
  p.curve({f.at(0.84f, 0.44f), f.at(0.9f, 0.38f), f.at(0.94f, 0.4f)}, WOOD, f.u(0.015f));
}

void round_tuber(P& p, Color skin, int count) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.86f), f.u(0.42f));
  for (int i = 0; i < count; ++i) {
    const Vec2 c = f.at(0.3f + 0.4f * float(i) / float(std::max(1, count - 1)), 0.66f - 0.12f * float(i % 2));
    S::inked_ellipse(p, c, {f.u(0.2f), f.u(0.16f)}, i % 2 ? skin : light(skin, 0.08f));
    // Three eyes for each tuber. The noise index i * 4 + k leaves a gap between tubers, 0 to 2 for
    // the first and 4 to 6 for the second, so no two eyes share a value; a fourth eye would still
    // fit, a fifth would repeat the next tuber's first.
    for (int k = 0; k < 3; ++k)
      p.circle({c.x + f.u(0.1f * (P::noise(53, i * 4 + k) - 0.5f) * 2),
                c.y + f.u(0.06f * (P::noise(54, i * 4 + k) - 0.5f))},
               f.u(0.012f), shade(skin, 0.4f));
  }
}

// Leaves first, then the root over them, then the marks on its skin. The two forms differ in those
// marks alone: hair roots fanning out past the tip, or short rings near the top.
void radish(P& p, Color root, bool wild) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.3f));
  S::leaf(p, f.at(0.48f, 0.36f), f.at(0.26f, 0.06f), f.u(0.16f), LEAF);
  S::leaf(p, f.at(0.5f, 0.36f), f.at(0.56f, 0.04f), f.u(0.16f), light(LEAF, 0.1f));
  S::leaf(p, f.at(0.52f, 0.36f), f.at(0.8f, 0.1f), f.u(0.15f), LEAF);
  S::inked_blob(
      p, {f.at(0.32f, 0.38f), f.at(0.68f, 0.38f), f.at(0.6f, 0.66f), f.at(0.5f, 0.9f), f.at(0.42f, 0.66f)},
      root);
  if (wild) {
    for (int i = 0; i < 4; ++i)
      p.line(f.at(0.4f + 0.06f * float(i), 0.55f), f.at(0.3f + 0.13f * float(i), 0.94f), shade(root, 0.3f),
             f.u(0.012f));
  } else {
    for (int i = 0; i < 3; ++i)
      p.line(f.at(0.42f, 0.48f + 0.08f * float(i)), f.at(0.5f, 0.49f + 0.08f * float(i)), shade(root, 0.2f),
             f.u(0.01f));
  }
}

// Seven roots start close together, 0.05 apart, and end 0.12 apart, so the bundle runs from 0.3 to
// 0.6 across at the top and from 0.15 to 0.87 at the foot. Only the middle point of each is
// jittered.
void roots_bundle(P& p, Color c) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.4f));
  for (int i = 0; i < 7; ++i) {
    const float x0 = 0.3f + 0.05f * float(i);
    p.brush_stroke({f.at(x0, 0.16f), f.at(x0 + 0.1f * (P::noise(55, i) - 0.5f), 0.5f),
                    f.at(0.15f + 0.12f * float(i), 0.88f)},
                   f.u(0.06f), i % 2 ? c : light(c, 0.12f));
  }
  // The tie goes on last, over the narrow part of the bundle. It reaches from 0.28 to 0.7, a
  // little past the roots on both sides at that height.
  p.rounded_rect(f.r(0.28f, 0.3f, 0.42f, 0.08f), f.u(0.03f), BURLAP, S::ink(), S::ink_width(p) * 0.8f);
}

void reed_root(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.86f), f.u(0.42f));
  // Pale jointed runners dug from the reed bed, hairy rootlets at each joint.
  const Color root = hex(0xE2D4A8);
  for (int k = 0; k < 2; ++k) {
    const float y = 0.5f + 0.2f * float(k);
    const std::vector<Vec2> run = {f.at(0.08f, y + 0.06f), f.at(0.36f, y - 0.06f), f.at(0.64f, y + 0.04f),
                                   f.at(0.92f, y - 0.08f)};
    // The outline is made by two strokes along the same run: ink at 0.13 and then the root at 0.1,
    // which leaves an edge of 0.015 on each side. Both strokes must use the same points.
    p.curve(run, S::ink(), f.u(0.13f));
    p.curve(run, k ? shade(root, 0.08f) : root, f.u(0.1f));
    // Three joints at a quarter, a half and three quarters of the runner. The sine approximates
    // the bends of the run rather than measuring them: the joints sit 0.02 above y, on y and 0.02
    // below it. New bends in the run call for a new formula here.
    for (int i = 1; i < 4; ++i) {
      const float t = float(i) / 4.f;
      const Vec2 at{f.at(0.08f + 0.84f * t, 0).x, f.at(0, y - 0.02f * std::sin(t * 6.28f)).y};
      p.line({at.x, at.y - f.u(0.06f)}, {at.x, at.y + f.u(0.06f)}, hex(0x8A6A3A), f.u(0.02f));
      for (int r = 0; r < 3; ++r)
        p.line({at.x, at.y + f.u(0.05f)}, {at.x + f.u(0.05f * float(r - 1)), at.y + f.u(0.13f)},
               hex(0x8A6A3A), f.u(0.008f));
    }
  }
  S::leaf(p, f.at(0.3f, 0.42f), f.at(0.44f, 0.06f), f.u(0.07f), hex(0x8A9A5A));
  S::leaf(p, f.at(0.34f, 0.42f), f.at(0.6f, 0.14f), f.u(0.06f), hex(0x9AAA6A));
}

// One function for two fruits: the pepper has a pod and a hooked stalk of its own and returns
// early, so nothing below that return applies to it.
void tomato(P& p, Color skin, bool pepper) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.38f));
  if (pepper) {
    S::inked_blob(p,
                  {f.at(0.3f, 0.3f), f.at(0.5f, 0.26f), f.at(0.6f, 0.5f), f.at(0.78f, 0.86f),
                   f.at(0.5f, 0.62f), f.at(0.3f, 0.45f)},
                  skin);
    p.brush_stroke({f.at(0.36f, 0.3f), f.at(0.3f, 0.16f), f.at(0.4f, 0.08f)}, f.u(0.05f), GREEN);
    return;
  }
  S::inked_ellipse(p, f.at(0.5f, 0.58f), {f.u(0.36f), f.u(0.31f)}, skin);
  p.curve({f.at(0.32f, 0.42f), f.at(0.26f, 0.58f), f.at(0.34f, 0.76f)}, light(skin, 0.3f), f.u(0.03f));
  // The green calyx and its stalk on top.
  for (int i = 0; i < 5; ++i) {
    // Five calyx leaves at 72 degrees apart, the first pointing up. The reach is 0.16 across but
    // 0.07 down, which flattens the star as if seen from the side.
    const float a = -PI / 2 + 2 * PI * float(i) / 5.f;
    S::leaf(p, f.at(0.5f, 0.3f),
            {f.at(0.5f, 0.3f).x + std::cos(a) * f.u(0.16f), f.at(0.5f, 0.3f).y + std::sin(a) * f.u(0.07f)},
            f.u(0.06f), GREEN);
  }
  p.line(f.at(0.5f, 0.3f), f.at(0.53f, 0.16f), shade(GREEN, 0.2f), f.u(0.03f));
}

// Five ribs from 0.24 to 0.76 across, drawn from left to right so that each overlaps the one
// before it. The stalk comes after the ribs and covers the spot where they meet.
void pumpkin(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.42f));
  const Color c = hex(0xD9822B);
  for (int i = 0; i < 5; ++i) {
    const float x = 0.24f + 0.13f * float(i);
    // The comparison counts as 1 for the middle rib and 0 for the others, so that rib is 0.17 wide
    // in radius and the rest are 0.13.
    S::inked_ellipse(p, f.at(x, 0.6f), {f.u(0.13f + 0.04f * (i == 2)), f.u(0.28f)},
                     i % 2 ? shade(c, 0.06f) : c);
  }
  p.rounded_rect(f.r(0.46f, 0.2f, 0.08f, 0.14f), f.u(0.02f), hex(0x6A5A2A), S::ink(), S::ink_width(p) * 0.8f);
  S::leaf(p, f.at(0.52f, 0.26f), f.at(0.8f, 0.16f), f.u(0.12f), LEAF);
}

void egg(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.4f));
  // A nest of straw with two eggs in it.
  p.ellipse(f.at(0.5f, 0.78f), {f.u(0.42f), f.u(0.12f)}, hex(0xC8A860));
  S::inked_ellipse(p, f.at(0.38f, 0.56f), {f.u(0.16f), f.u(0.22f)}, hex(0xF2E6CC));
  S::inked_ellipse(p, f.at(0.62f, 0.6f), {f.u(0.15f), f.u(0.2f)}, hex(0xE8D0A8));
  // The straws come after the eggs and cross their lower ends, which is what seats the eggs in the
  // nest instead of on top of it.
  for (int i = 0; i < 9; ++i)
    p.line(f.at(0.1f + 0.09f * float(i), 0.72f + 0.06f * P::noise(56, i)),
           f.at(0.16f + 0.09f * float(i), 0.86f), hex(0x9A7A40), f.u(0.014f));
}

void cabbage(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.4f));
  // A pale heart drawn inside the darker outer leaves; the veins come last and run from near the
  // top of the heart down to one shared point at 0.44 across, 0.78 down.
  S::inked_ellipse(p, f.at(0.5f, 0.6f), {f.u(0.4f), f.u(0.3f)}, hex(0x9AB86A));
  S::inked_ellipse(p, f.at(0.5f, 0.54f), {f.u(0.26f), f.u(0.22f)}, hex(0xD8E4A8));
  for (int i = 0; i < 3; ++i)
    p.curve({f.at(0.5f, 0.36f + 0.04f * float(i)), f.at(0.36f + 0.06f * float(i), 0.56f), f.at(0.44f, 0.78f)},
            hex(0x7A9A50), f.u(0.014f));
}

void scallion(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.36f));
  for (int i = 0; i < 4; ++i) {
    const float x = 0.34f + 0.1f * float(i);
    // The tips spread more than the feet: i - 1.5 gives offsets of -0.15, -0.05, 0.05 and 0.15, so
    // stalks rooted at 0.34 to 0.64 end at 0.19, 0.39, 0.59 and 0.79.
    p.brush_stroke({f.at(x, 0.84f), f.at(x + 0.02f, 0.5f), f.at(x + 0.1f * (float(i) - 1.5f), 0.08f)},
                   f.u(0.07f), i % 2 ? LEAF : light(LEAF, 0.15f));
    // The white foot belongs inside the loop, right after its own stalk, so a later stalk can
    // overlap an earlier foot.
    S::inked_polygon(
        p, {f.at(x - 0.035f, 0.62f), f.at(x + 0.035f, 0.62f), f.at(x + 0.04f, 0.86f), f.at(x - 0.04f, 0.86f)},
        hex(0xF0ECD8));
  }
}

void greens(P& p, Color c) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.4f));
  for (int i = 0; i < 6; ++i) {
    // Fans six leaves from one root over 27 to 153 degrees. The cosine is subtracted below, so i =
    // 0 is the leftmost leaf, with its tip at about 0.13 across and 0.57 down, and i = 5 mirrors
    // it at about 0.87.
    const float a = PI * (0.15f + 0.7f * float(i) / 5.f);
    S::leaf(p, f.at(0.5f, 0.84f),
            {f.at(0.5f, 0.84f).x - std::cos(a) * f.u(0.42f), f.at(0.5f, 0.84f).y - std::sin(a) * f.u(0.6f)},
            f.u(0.18f), i % 2 ? c : light(c, 0.12f));
  }
}

// The packed form is a finished picture of its own and returns before the loose bunch. Within it
// the sprig follows the string and the red knot follows the sprig, so the sprig looks held under
// the knot.
void herbs(P& p, bool packed) {
  F f{p};
  if (packed) {
    // A cloth pack tied with string, a sprig tucked under the knot.
    p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.4f));
    S::inked_blob(
        p, {f.at(0.14f, 0.5f), f.at(0.5f, 0.34f), f.at(0.86f, 0.5f), f.at(0.78f, 0.84f), f.at(0.22f, 0.84f)},
        hex(0xD8C8A0));
    p.line(f.at(0.16f, 0.62f), f.at(0.84f, 0.62f), WOOD, f.u(0.03f));
    S::sprig(p, f.at(0.36f, 0.62f), f.at(0.62f, 0.14f), f.u(0.14f), hex(0x6A8A3A), 61);
    p.circle(f.at(0.5f, 0.62f), f.u(0.04f), RED);
    return;
  }
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.4f));
  S::sprig(p, f.at(0.3f, 0.86f), f.at(0.36f, 0.14f), f.u(0.16f), hex(0x6A8A3A), 62);
  S::sprig(p, f.at(0.5f, 0.86f), f.at(0.7f, 0.2f), f.u(0.15f), hex(0x82964A), 63);
  // White flowers of the fever herb and the straw tie.
  for (int i = 0; i < 3; ++i)
    p.circle(f.at(0.34f + 0.18f * float(i), 0.16f + 0.05f * float(i % 2)), f.u(0.035f), PAPER);
  p.rounded_rect(f.r(0.3f, 0.68f, 0.3f, 0.06f), f.u(0.02f), BURLAP, S::ink(), S::ink_width(p) * 0.7f);
}

void corn(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.4f));
  // The cob is laid out upright and turned as a whole, so the kernels stay in a straight grid of 7
  // rows by 3 columns in the numbers. The husk leaves go last and cover the cob's sides.
  p.turned(f.at(0.5f, 0.52f), -0.5f, [&] {
    S::inked_ellipse(p, f.at(0.5f, 0.5f), {f.u(0.14f), f.u(0.36f)}, hex(0xE8B83A));
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 3; ++col)
        p.circle(f.at(0.44f + 0.06f * float(col), 0.26f + 0.07f * float(row)), f.u(0.022f), hex(0xF4D060));
    S::leaf(p, f.at(0.5f, 0.84f), f.at(0.3f, 0.3f), f.u(0.14f), hex(0xB8B070));
    S::leaf(p, f.at(0.52f, 0.84f), f.at(0.72f, 0.34f), f.u(0.12f), hex(0xA8A060));
  });
}

void cotton_boll(P& p, Color fluff) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.36f));
  p.line(f.at(0.5f, 0.9f), f.at(0.5f, 0.56f), WOOD, f.u(0.03f));
  for (int i = 0; i < 4; ++i) {
    // Puts four lobes on the diagonals: -45, 45, 135 and 225 degrees. They stand 0.16 and 0.13
    // from the centre with radii of 0.17 and 0.15, so they overlap there and leave no hole before
    // the lighter middle is added.
    const float a = -PI / 2 + PI / 2 * float(i) + PI / 4;
    S::inked_ellipse(
        p, {f.at(0.5f, 0.42f).x + std::cos(a) * f.u(0.16f), f.at(0.5f, 0.42f).y + std::sin(a) * f.u(0.13f)},
        {f.u(0.17f), f.u(0.15f)}, fluff);
  }
  S::inked_ellipse(p, f.at(0.5f, 0.42f), {f.u(0.14f), f.u(0.12f)}, light(fluff, 0.3f));
  for (int i = 0; i < 4; ++i)
    S::leaf(p, f.at(0.5f, 0.6f), f.at(0.28f + 0.15f * float(i), 0.72f + 0.04f * float(i % 2)), f.u(0.06f),
            hex(0x6A4A2A));
}

// ============================================================================
// Meat and cooked food
// ============================================================================

void haunch(P& p, Color meat, bool feathered) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.86f), f.u(0.4f));
  // The bone end, then the meat round it.
  S::inked_ellipse(p, f.at(0.78f, 0.28f), {f.u(0.07f), f.u(0.06f)}, BONE);
  S::inked_ellipse(p, f.at(0.86f, 0.24f), {f.u(0.06f), f.u(0.05f)}, BONE);
  S::inked_polygon(p, {f.at(0.56f, 0.42f), f.at(0.76f, 0.24f), f.at(0.82f, 0.3f), f.at(0.62f, 0.5f)}, BONE);
  S::inked_blob(p,
                {f.at(0.12f, 0.62f), f.at(0.28f, 0.38f), f.at(0.56f, 0.36f), f.at(0.66f, 0.52f),
                 f.at(0.5f, 0.8f), f.at(0.22f, 0.82f)},
                meat);
  p.curve({f.at(0.24f, 0.52f), f.at(0.38f, 0.48f), f.at(0.5f, 0.52f)}, light(meat, 0.35f), f.u(0.03f));
  if (feathered) {
    // A tail feather of the pheasant beside it.
    p.brush_stroke({f.at(0.12f, 0.3f), f.at(0.3f, 0.18f), f.at(0.56f, 0.1f)}, f.u(0.07f), hex(0x8E5A2A));
    for (int i = 0; i < 4; ++i)
      p.line(f.at(0.2f + 0.09f * float(i), 0.26f - 0.04f * float(i)),
             f.at(0.24f + 0.09f * float(i), 0.16f - 0.04f * float(i)), INK, f.u(0.012f));
  }
}

void boar(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.44f));
  // A thick cut of wild pork: a ring of fat round the dark meat, white streaks through it, the round bone.
  const std::vector<Vec2> cut = {f.at(0.08f, 0.56f), f.at(0.22f, 0.3f), f.at(0.56f, 0.22f), f.at(0.9f, 0.4f),
                                 f.at(0.86f, 0.72f), f.at(0.5f, 0.86f), f.at(0.18f, 0.78f)};
  S::inked_blob(p, cut, hex(0xEAD8BC));
  std::vector<Vec2> meat;
  const Vec2 c = f.at(0.5f, 0.55f);
  // Pulls each point to 80 percent of its distance from the centre, leaving the outer fifth as
  // fat: (0.9, 0.4) becomes (0.82, 0.43).
  for (const Vec2& q : cut) meat.push_back(c + (q - c) * 0.8f);
  p.shaded_blob(meat, hex(0xA8443A), hex(0x6A2A22), f.at(0.36f, 0.4f), f.u(0.5f));
  // The streaks start left of the meat's edge and end beyond it on the right, and the clip keeps
  // them off the ring of fat.
  p.clip_blob(meat);
  for (int i = 0; i < 4; ++i)
    p.curve({f.at(0.14f, 0.42f + 0.1f * float(i)), f.at(0.4f, 0.38f + 0.12f * float(i)),
             f.at(0.86f, 0.48f + 0.08f * float(i))},
            hex(0xE8C8B0).with_alpha(0.7f), f.u(0.015f));
  p.unclip();
  S::inked_ellipse(p, f.at(0.58f, 0.56f), {f.u(0.08f), f.u(0.07f)}, BONE);
  p.circle(f.at(0.58f, 0.56f), f.u(0.03f), hex(0xA06A4A));
}

// A steaming bowl in one fixed dark glaze, so dishes made with it differ by content and topping.
void cooked(P& p, Color content, const std::function<void(F&)>& topping) {
  bowl_of(p, hex(0x3E4A5A), content, true, topping);
}

void measure_of_grain(P& p) {
  F f{p};
  // The household's grain in its wooden measure, heaped over the rim.
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.42f));
  // The heap and its grains come before the box, whose front then closes off the heap's base along
  // the rim at 0.42. The light strip drawn last on the box is the rim itself.
  p.blob({f.at(0.14f, 0.42f), f.at(0.32f, 0.2f), f.at(0.68f, 0.2f), f.at(0.86f, 0.42f)}, hex(0xC8A060));
  S::grains(p, f.r(0.24f, 0.24f, 0.52f, 0.16f), hex(0x9A7A40), 14, f.u(0.035f), 47);
  S::inked_polygon(p, {f.at(0.1f, 0.42f), f.at(0.9f, 0.42f), f.at(0.8f, 0.88f), f.at(0.2f, 0.88f)},
                   hex(0x8A5E36));
  S::inked_polygon(p, {f.at(0.1f, 0.42f), f.at(0.9f, 0.42f), f.at(0.88f, 0.5f), f.at(0.12f, 0.5f)},
                   hex(0xA87848));
  p.line(f.at(0.5f, 0.5f), f.at(0.5f, 0.88f), shade(hex(0x8A5E36), 0.35f), f.u(0.015f));
}

void mortar(P& p, Color paste) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.4f));
  // The pestle goes before the stone body, the opening and the paste, which hide its lower end so
  // that it seems to stand in the mortar.
  p.turned(f.at(0.62f, 0.3f), 0.55f, [&] {
    p.rounded_rect(f.r(0.58f, 0.02f, 0.09f, 0.44f), f.u(0.045f), hex(0x8A8478), S::ink(), S::ink_width(p));
  });
  S::inked_blob(p,
                {f.at(0.12f, 0.44f), f.at(0.88f, 0.44f), f.at(0.8f, 0.78f), f.at(0.66f, 0.9f),
                 f.at(0.34f, 0.9f), f.at(0.2f, 0.78f)},
                hex(0x7A7468));
  S::inked_ellipse(p, f.at(0.5f, 0.44f), {f.u(0.38f), f.u(0.08f)}, hex(0x9A948A));
  p.ellipse(f.at(0.5f, 0.45f), {f.u(0.3f), f.u(0.055f)}, paste);
  S::grains(p, f.r(0.3f, 0.42f, 0.4f, 0.05f), light(paste, 0.25f), 6, f.u(0.03f), 48);
}

void porridge(P& p, Color bowl, Color content, const std::function<void(F&)>& topping = {}) {
  // Wraps the caller's topping in order to lay the spoon over it. The wrapper itself is never
  // empty, so bowl_of's own test passes every time and the caller's topping has to be tested here.
  // Capturing it by reference is sound because bowl_of calls the wrapper before it returns.
  bowl_of(p, bowl, content, true, [&](F& f) {
    if (topping) topping(f);
    // The wooden spoon resting in it.
    p.line(f.at(0.6f, 0.34f), f.at(0.88f, 0.08f), S::ink(), f.u(0.05f));
    p.line(f.at(0.6f, 0.34f), f.at(0.88f, 0.08f), hex(0xA87848), f.u(0.032f));
  });
}

void clay_pot(P& p, Color glaze, Color content, const std::function<void(F&)>& topping) {
  F f{p};
  // A sandy clay pot with its two loop handles, the lid set aside to show the stew.
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.42f));
  // The loop handles are whole rings centred almost on the pot's edges; the body painted next
  // hides their inner halves.
  for (float x : {0.1f, 0.9f}) p.ring(f.at(x, 0.46f), f.u(0.07f), f.u(0.03f), S::ink());
  S::inked_blob(p,
                {f.at(0.12f, 0.42f), f.at(0.88f, 0.42f), f.at(0.86f, 0.72f), f.at(0.66f, 0.9f),
                 f.at(0.34f, 0.9f), f.at(0.14f, 0.72f)},
                glaze);
  S::inked_ellipse(p, f.at(0.5f, 0.42f), {f.u(0.38f), f.u(0.08f)}, light(glaze, 0.1f));
  p.ellipse(f.at(0.5f, 0.43f), {f.u(0.32f), f.u(0.055f)}, content);
  // Called without a test, unlike the topping in bowl_of, so a caller must pass a real function.
  // The steam follows it and rises in front of the food.
  topping(f);
  for (int i = 0; i < 2; ++i)
    p.curve({f.at(0.4f + 0.2f * float(i), 0.34f), f.at(0.44f + 0.2f * float(i), 0.22f),
             f.at(0.4f + 0.2f * float(i), 0.1f)},
            Color{1, 1, 1, 0.55f}, f.u(0.025f));
}

// The food is drawn last and is called without a test, so it has to be a real function. It shares
// the plate's frame; the well of the plate spans 0.18 to 0.82 across and 0.47 to 0.73 down.
void plate(P& p, Color dish, const std::function<void(F&)>& food) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.8f), f.u(0.44f));
  S::inked_ellipse(p, f.at(0.5f, 0.62f), {f.u(0.44f), f.u(0.2f)}, dish);
  p.outline_ellipse(f.at(0.5f, 0.6f), {f.u(0.32f), f.u(0.13f)}, shade(dish, 0.2f), f.u(0.012f));
  food(f);
}

void pickle_jar(P& p) {
  F f{p};
  // The pickling crock: its moat of water round the neck and the bowl turned over it for a lid.
  S::jar(p, f.r(0.06f, 0.34f, 0.88f, 0.6f), hex(0x4E6A4A), S::Mouth::Empty);
  // The water ring must come before the upturned bowl, whose lower edge ends at the same height,
  // 0.41, and covers the middle of the ring so that water shows only round it.
  S::inked_ellipse(p, f.at(0.5f, 0.41f), {f.u(0.4f), f.u(0.07f)}, shade(CLEAR_WATER, 0.1f));
  S::inked_blob(p, {f.at(0.28f, 0.41f), f.at(0.36f, 0.24f), f.at(0.64f, 0.24f), f.at(0.72f, 0.41f)},
                hex(0x7A8A6A));
  S::leaf(p, f.at(0.56f, 0.3f), f.at(0.84f, 0.08f), f.u(0.12f), hex(0x8A9A4A));
  S::leaf(p, f.at(0.46f, 0.3f), f.at(0.24f, 0.1f), f.u(0.1f), hex(0x7A8A3A));
}

void sauce_pot(P& p) {
  F f{p};
  // A small squat pot of chili sauce, a spoon in it and two red pods beside it.
  S::jar(p, f.r(0.1f, 0.36f, 0.62f, 0.56f), hex(0x7A4A30), S::Mouth::Water, hex(0xB8281E));
  p.line(f.at(0.42f, 0.42f), f.at(0.58f, 0.14f), WOOD, f.u(0.035f));
  for (int i = 0; i < 2; ++i)
    p.turned(f.at(0.8f, 0.62f + 0.14f * float(i)), 0.9f + 0.4f * float(i), [&] {
      S::inked_blob(p,
                    {f.at(0.74f, 0.56f + 0.14f * float(i)), f.at(0.86f, 0.56f + 0.14f * float(i)),
                     f.at(0.8f, 0.8f + 0.14f * float(i))},
                    hex(0xC8281E));
    });
}

void water_jar_with_ladle(P& p) {
  // jar_of makes a frame of its own over the same painter, so the ladle's numbers below count from
  // the same picture as the jar's.
  jar_of(p, hex(0x4A5A6A), S::Mouth::Water, CLEAR_WATER);
  F f{p};
  // A gourd ladle laid across the mouth.
  p.line(f.at(0.26f, 0.1f), f.at(0.7f, 0.22f), S::ink(), f.u(0.045f));
  p.line(f.at(0.26f, 0.1f), f.at(0.7f, 0.22f), hex(0xC8A050), f.u(0.028f));
  S::inked_ellipse(p, f.at(0.76f, 0.24f), {f.u(0.1f), f.u(0.07f)}, hex(0xC8A050));
}

void straw_sheaf(P& p, Color straw, Color tie) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.36f));
  for (int i = 0; i < 15; ++i) {
    // Runs from 0 to 1 over the 15 stalks, hence the 14. It spaces them at three heights: 0.68
    // wide at the top, 0.12 at the waist and 0.48 at the foot, which gives the sheaf its pinched
    // shape.
    const float t = float(i) / 14.f;
    const float top_x = 0.16f + 0.68f * t, bot_x = 0.26f + 0.48f * t;
    p.curve({f.at(top_x, 0.08f + 0.06f * P::noise(49, i)), f.at(0.44f + 0.12f * t, 0.5f), f.at(bot_x, 0.9f)},
            i % 3 == 0 ? shade(straw, 0.2f) : straw, f.u(0.035f));
  }
  // Covers the waist, where the stalks crowd between 0.44 and 0.56 across; the tie is wider than
  // that, 0.36 to 0.64, so no stalk shows outside it at that height.
  p.rounded_rect(f.r(0.36f, 0.44f, 0.28f, 0.1f), f.u(0.03f), tie, S::ink(), S::ink_width(p) * 0.8f);
}

// ============================================================================
// Materials
// ============================================================================

void lumps(P& p, Color c, int n, int seed) {
  F f{p};
  S::heap(p, f.r(0.06f, 0.12f, 0.88f, 0.8f), c, n, seed);
}

// A vessel colour of alpha 0 means a bare heap. With a vessel the heap is made smaller and ends at
// 0.68, a little below the basket's rim at 0.62, so it rests in the basket. The heap's count is 0
// in both cases, where lumps passes its number of pieces.
void powder(P& p, Color c, Color vessel, int seed) {
  F f{p};
  if (vessel.a > 0) {
    // A shallow basket under the heap.
    S::inked_polygon(p, {f.at(0.06f, 0.62f), f.at(0.94f, 0.62f), f.at(0.82f, 0.9f), f.at(0.18f, 0.9f)},
                     vessel);
    for (int i = 1; i < 6; ++i)
      p.line(f.at(0.06f + 0.15f * float(i), 0.64f), f.at(0.18f + 0.11f * float(i), 0.88f),
             shade(vessel, 0.3f), f.u(0.012f));
    S::heap(p, f.r(0.12f, 0.14f, 0.76f, 0.54f), c, 0, seed);
    return;
  }
  S::heap(p, f.r(0.06f, 0.1f, 0.88f, 0.82f), c, 0, seed);
}

// Loose crystals and salt in a bowl are two separate pictures, and the bowl returns early. The
// bowl uses the seed alone; the loose form also uses the next two numbers.
void crystals(P& p, Color c, int seed, bool in_bowl) {
  F f{p};
  if (in_bowl) {
    S::bowl(p, f.r(0.08f, 0.12f, 0.84f, 0.84f), hex(0x7A6A5A), c, false);
    for (int i = 0; i < 5; ++i) {
      const Vec2 at = f.at(0.3f + 0.1f * float(i), 0.36f + 0.04f * P::noise(seed, i));
      S::inked_polygon(p,
                       {{at.x, at.y - f.u(0.06f)},
                        {at.x + f.u(0.04f), at.y},
                        {at.x, at.y + f.u(0.03f)},
                        {at.x - f.u(0.04f), at.y}},
                       light(c, 0.2f));
    }
    return;
  }
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.42f));
  for (int i = 0; i < 7; ++i) {
    // Three noise streams, seed to seed + 2, keep across, down and size independent of one
    // another. For noise between 0 and 1 the crystals stand at 0.2 to 0.8 across and 0.5 to 0.8
    // down, with s from 0.08 to 0.14. Reusing one stream would line them up along a diagonal.
    const Vec2 at = f.at(0.2f + 0.6f * P::noise(seed, i), 0.5f + 0.3f * P::noise(seed + 1, i));
    const float s = f.u(0.08f + 0.06f * P::noise(seed + 2, i));
    S::inked_polygon(p,
                     {{at.x, at.y - s * 1.6f},
                      {at.x + s, at.y - s * 0.3f},
                      {at.x + s * 0.6f, at.y + s},
                      {at.x - s * 0.6f, at.y + s},
                      {at.x - s, at.y - s * 0.3f}},
                     i % 2 ? c : light(c, 0.15f));
  }
}

void rope(P& p, Color c, bool moldy) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.86f), f.u(0.42f));
  // Each coil is drawn 0.08 higher and 0.03 narrower than the one below, from a radius of 0.38
  // down to 0.29. The dark ring after the loop sits at 0.46, the height of the top coil, and reads
  // as its opening.
  for (int i = 0; i < 4; ++i)
    S::inked_ellipse(p, f.at(0.5f, 0.7f - 0.08f * float(i)), {f.u(0.38f - 0.03f * float(i)), f.u(0.15f)},
                     i % 2 ? c : light(c, 0.08f));
  p.outline_ellipse(f.at(0.5f, 0.46f), {f.u(0.2f), f.u(0.07f)}, shade(c, 0.4f), f.u(0.03f));
  for (int i = 0; i < 12; ++i)
    p.line(f.at(0.16f + 0.06f * float(i), 0.62f), f.at(0.2f + 0.06f * float(i), 0.76f), shade(c, 0.3f),
           f.u(0.01f));
  p.curve({f.at(0.8f, 0.56f), f.at(0.92f, 0.7f), f.at(0.86f, 0.86f)}, c, f.u(0.05f));
  // Mould goes on last so that it spots the coils and the loose end alike; its place and size come
  // from three separate noise streams.
  if (moldy)
    for (int i = 0; i < 9; ++i)
      p.circle(f.at(0.18f + 0.7f * P::noise(71, i), 0.44f + 0.34f * P::noise(72, i)),
               f.u(0.03f + 0.02f * P::noise(73, i)), hex(0x6E8A4A).with_alpha(0.85f));
}

void scrap(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.86f), f.u(0.42f));
  S::inked_polygon(p, {f.at(0.1f, 0.7f), f.at(0.5f, 0.52f), f.at(0.62f, 0.62f), f.at(0.24f, 0.84f)}, IRON);
  S::inked_polygon(p, {f.at(0.42f, 0.4f), f.at(0.86f, 0.5f), f.at(0.8f, 0.72f), f.at(0.46f, 0.6f)},
                   hex(0x6A5A4E));
  // A bent nail and rust.
  p.brush_stroke({f.at(0.3f, 0.22f), f.at(0.5f, 0.3f), f.at(0.62f, 0.22f)}, f.u(0.05f), STEEL);
  for (int i = 0; i < 6; ++i)
    p.circle(f.at(0.2f + 0.6f * P::noise(74, i), 0.5f + 0.3f * P::noise(75, i)), f.u(0.025f),
             hex(0x9A4A22).with_alpha(0.8f));
}

void spring_strip(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.86f), f.u(0.4f));
  std::vector<Vec2> coil;
  // Samples the spiral at 61 points, both ends included, so that the curve looks smooth.
  for (int i = 0; i <= 60; ++i) {
    const float t = float(i) / 60.f;
    // The strip winds 2.75 times while its radius grows from 0.06 to 0.36, squeezed to 0.8 in
    // height. The outer end comes out at the top: the angle is 5.5 * PI, where the sine is -1, so
    // y = 0.52 - 0.36 * 0.8, about 0.23.
    const float a = t * 5.5f * PI;
    const float r = f.u(0.06f + 0.3f * t);
    coil.push_back({f.at(0.5f, 0.52f).x + std::cos(a) * r, f.at(0.5f, 0.52f).y + std::sin(a) * r * 0.8f});
  }
  // Three strokes over the same points, each narrower than the last: ink for the edge, steel for
  // the band, a thin light line for the shine. Any other order would hide the narrower ones.
  p.curve(coil, S::ink(), f.u(0.075f));
  p.curve(coil, STEEL, f.u(0.05f));
  p.curve(coil, light(STEEL, 0.45f), f.u(0.015f));
  p.glow(f.at(0.8f, 0.2f), f.u(0.14f), XINHUO.with_alpha(0.7f));
}

void bones(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.86f), f.u(0.42f));
  // Builds one bone between two points. The points must differ, because the direction is divided
  // by the distance between them.
  auto bone = [&](Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Perpendicular to the bone and half its thickness long, so adding and subtracting it gives
    // the two sides of the shaft, and the two knobs at each end.
    const Vec2 n{-d.y / len * f.u(0.06f), d.x / len * f.u(0.06f)};
    S::inked_polygon(p, {a + n, b + n, b - n, a - n}, BONE);
    for (const Vec2& end : {a, b}) {
      S::inked_ellipse(p, end + n * 1.1f, {f.u(0.075f), f.u(0.075f)}, BONE);
      S::inked_ellipse(p, end - n * 1.1f, {f.u(0.075f), f.u(0.075f)}, BONE);
    }
    // Paints over the knobs' ink where it crosses the shaft, which joins shaft and knobs into one
    // shape. Taking 0.9 of the half thickness leaves the shaft's own outline visible.
    p.polygon({a + n * 0.9f, b + n * 0.9f, b - n * 0.9f, a - n * 0.9f}, BONE);
  };
  bone(f.at(0.2f, 0.24f), f.at(0.8f, 0.76f));
  bone(f.at(0.8f, 0.26f), f.at(0.22f, 0.74f));
}

void bricks(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.44f));
  const Color c = hex(0xA8482E);
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 3 - row; ++i) {
      // Each row shifts by 0.14, half of the 0.28 step between bricks, so a brick rests over the
      // joint below it. At 0.27 wide the bricks leave gaps of 0.01.
      const float x = 0.08f + 0.28f * float(i) + 0.14f * float(row);
      const float y = 0.68f - 0.2f * float(row);
      S::inked_polygon(p, {f.at(x, y), f.at(x + 0.27f, y), f.at(x + 0.27f, y + 0.18f), f.at(x, y + 0.18f)},
                       (i + row) % 2 ? c : light(c, 0.1f));
      p.line(f.at(x + 0.03f, y + 0.05f), f.at(x + 0.2f, y + 0.05f), light(c, 0.3f), f.u(0.012f));
    }
}

void plaster_bucket(P& p, Color plaster) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.4f));
  S::inked_polygon(p, {f.at(0.16f, 0.34f), f.at(0.84f, 0.34f), f.at(0.76f, 0.9f), f.at(0.24f, 0.9f)},
                   hex(0x8A6A48));
  // The hoops shorten to follow the sloping sides, which move in by 0.08 over a height of 0.56, or
  // about 0.14 for each unit down. At y = 0.78 the hoop runs from about 0.22 to 0.78 across.
  for (float y : {0.46f, 0.78f})
    p.line(f.at(0.16f + (y - 0.34f) * 0.14f, y), f.at(0.84f - (y - 0.34f) * 0.14f, y), IRON, f.u(0.03f));
  S::inked_ellipse(p, f.at(0.5f, 0.34f), {f.u(0.34f), f.u(0.08f)}, plaster);
  // The trowel stuck in it.
  p.turned(f.at(0.62f, 0.3f), 0.5f, [&] {
    S::inked_polygon(p, {f.at(0.56f, 0.1f), f.at(0.68f, 0.1f), f.at(0.7f, 0.28f), f.at(0.54f, 0.28f)}, STEEL);
    // The handle ends at -0.02, just above the picture, but turning it by 0.5 radians about a
    // point 0.32 lower brings that end down to about 0.02.
    p.line(f.at(0.62f, 0.1f), f.at(0.62f, -0.02f), WOOD, f.u(0.04f));
  });
}

void tallow(P& p) {
  F f{p};
  S::bowl(p, f.r(0.1f, 0.3f, 0.8f, 0.62f), hex(0x6B5A4A), hex(0xF0E2B8), false);
  // The lump is painted over the bowl and its content, with its lower points inside the mouth, so
  // it seems to rise out of the fat.
  S::inked_blob(p, {f.at(0.28f, 0.5f), f.at(0.34f, 0.28f), f.at(0.66f, 0.26f), f.at(0.72f, 0.5f)},
                hex(0xF2E6C2));
  p.curve({f.at(0.36f, 0.38f), f.at(0.5f, 0.34f), f.at(0.62f, 0.38f)}, Color{1, 1, 1, 0.7f}, f.u(0.025f));
}

// The neat bar is a block of three faces that share their edges, lightest on top and darkest on
// the left; moving one corner means moving it in each face that uses it. The rough lump is a
// single blob with a cut face. Both end with the same bubbles.
void soap(P& p, bool neat) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.84f), f.u(0.42f));
  const Color c = neat ? hex(0xE8D8A8) : hex(0xC8B078);
  if (neat) {
    S::inked_polygon(p, {f.at(0.14f, 0.44f), f.at(0.62f, 0.3f), f.at(0.9f, 0.44f), f.at(0.42f, 0.6f)},
                     light(c, 0.1f));
    S::inked_polygon(p, {f.at(0.14f, 0.44f), f.at(0.42f, 0.6f), f.at(0.42f, 0.8f), f.at(0.14f, 0.64f)},
                     shade(c, 0.08f));
    S::inked_polygon(p, {f.at(0.42f, 0.6f), f.at(0.9f, 0.44f), f.at(0.9f, 0.64f), f.at(0.42f, 0.8f)}, c);
    p.outline_ellipse(f.at(0.52f, 0.45f), {f.u(0.12f), f.u(0.05f)}, shade(c, 0.35f), f.u(0.02f));
  } else {
    S::inked_blob(p,
                  {f.at(0.12f, 0.6f), f.at(0.3f, 0.36f), f.at(0.7f, 0.32f), f.at(0.9f, 0.56f),
                   f.at(0.66f, 0.8f), f.at(0.28f, 0.8f)},
                  c);
    // The paler face where the lump was cut from the pan, flecks of ash boiled into it.
    S::inked_polygon(p, {f.at(0.52f, 0.38f), f.at(0.84f, 0.5f), f.at(0.7f, 0.74f), f.at(0.46f, 0.62f)},
                     light(c, 0.3f));
    S::grains(p, f.r(0.2f, 0.44f, 0.5f, 0.3f), hex(0x6A5A40), 12, f.u(0.025f), 57);
  }
  // Bubbles.
  for (int i = 0; i < 4; ++i)
    p.ring(f.at(0.2f + 0.2f * float(i), 0.18f + 0.06f * float(i % 2)), f.u(0.035f + 0.01f * float(i % 2)),
           f.u(0.01f), Color{1, 1, 1, 0.8f});
}

// ============================================================================
// Goods and tools
// ============================================================================

void wine_jar(P& p) {
  F f{p};
  S::jar(p, f.r(0.14f, 0.1f, 0.72f, 0.84f), hex(0x5A3A2A), S::Mouth::Lid, hex(0xC8A070));
  // The red paper seal pasted on its belly.
  p.turned(f.at(0.5f, 0.56f), 0.78f, [&] {
    S::inked_polygon(p, {f.at(0.38f, 0.44f), f.at(0.62f, 0.44f), f.at(0.62f, 0.68f), f.at(0.38f, 0.68f)},
                     RED);
  });
  p.ring(f.at(0.5f, 0.56f), f.u(0.06f), f.u(0.015f), GOLD);
}

void gourd_flask(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.34f));
  const Color c = hex(0xC8A050);
  // The lower belly comes first and the smaller upper one overlaps it; the red cord then covers
  // the waist where they join.
  S::inked_ellipse(p, f.at(0.5f, 0.68f), {f.u(0.3f), f.u(0.24f)}, c);
  S::inked_ellipse(p, f.at(0.5f, 0.34f), {f.u(0.18f), f.u(0.16f)}, light(c, 0.06f));
  p.line(f.at(0.34f, 0.48f), f.at(0.66f, 0.48f), RED, f.u(0.04f));
  S::inked_polygon(p, {f.at(0.46f, 0.1f), f.at(0.54f, 0.1f), f.at(0.54f, 0.2f), f.at(0.46f, 0.2f)}, WOOD);
  // Wine spilling from the mouth.
  p.circle(f.at(0.78f, 0.24f), f.u(0.03f), hex(0xD8C890));
  p.circle(f.at(0.84f, 0.34f), f.u(0.022f), hex(0xD8C890));
}

void bucket(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.4f));
  p.curve({f.at(0.2f, 0.36f), f.at(0.5f, 0.06f), f.at(0.8f, 0.36f)}, S::ink(), f.u(0.035f));
  // Painted after the rope handle, whose ends meet the rim at 0.36, so the body covers the points
  // where they join.
  S::inked_polygon(p, {f.at(0.16f, 0.36f), f.at(0.84f, 0.36f), f.at(0.76f, 0.9f), f.at(0.24f, 0.9f)},
                   hex(0x8A6440));
  // Four lines divide the front into five staves. They fan with the sides: a fifth of the top
  // width of 0.68 is 0.136, and a fifth of the bottom width of 0.52 is 0.104.
  for (int i = 1; i < 5; ++i)
    p.line(f.at(0.16f + 0.136f * float(i), 0.37f), f.at(0.24f + 0.104f * float(i), 0.89f),
           shade(hex(0x8A6440), 0.3f), f.u(0.012f));
  // Hoops that narrow with the sides, which move in by about 0.15 for each unit down: the lower
  // one, at 0.8, runs from about 0.23 to 0.77 across.
  for (float y : {0.48f, 0.8f})
    p.line(f.at(0.16f + (y - 0.36f) * 0.15f, y), f.at(0.84f - (y - 0.36f) * 0.15f, y), IRON, f.u(0.035f));
  p.ellipse(f.at(0.5f, 0.36f), {f.u(0.3f), f.u(0.06f)}, shade(CLEAR_WATER, 0.2f));
}

void water_bag(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.36f));
  p.curve({f.at(0.3f, 0.3f), f.at(0.5f, 0.04f), f.at(0.78f, 0.24f)}, WOOD, f.u(0.03f));
  S::inked_blob(p,
                {f.at(0.32f, 0.26f), f.at(0.14f, 0.56f), f.at(0.24f, 0.86f), f.at(0.76f, 0.86f),
                 f.at(0.86f, 0.56f), f.at(0.64f, 0.26f)},
                hex(0xA89470));
  // Has the same points as the body above, and the two must be changed together. The rows of
  // stitches run from 0.1 to 0.9 across and need the clip to end at the bag's edge.
  p.clip_blob({f.at(0.32f, 0.26f), f.at(0.14f, 0.56f), f.at(0.24f, 0.86f), f.at(0.76f, 0.86f),
               f.at(0.86f, 0.56f), f.at(0.64f, 0.26f)});
  for (int i = 0; i < 5; ++i)
    p.dashed_line(f.at(0.1f, 0.4f + 0.1f * float(i)), f.at(0.9f, 0.4f + 0.1f * float(i)),
                  shade(hex(0xA89470), 0.3f), f.u(0.01f), f.u(0.03f));
  p.unclip();
  S::inked_polygon(p, {f.at(0.42f, 0.14f), f.at(0.56f, 0.14f), f.at(0.56f, 0.26f), f.at(0.42f, 0.26f)}, WOOD);
  p.circle(f.at(0.66f, 0.64f), f.u(0.05f), CLEAR_WATER);
}

void field_kit(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.44f));
  // A hoe and a sickle crossed.
  p.turned(f.at(0.5f, 0.5f), 0.6f, [&] {
    p.rounded_rect(f.r(0.47f, 0.08f, 0.06f, 0.8f), f.u(0.03f), hex(0x9A6A3A), S::ink(),
                   S::ink_width(p) * 0.8f);
    S::inked_polygon(p, {f.at(0.36f, 0.06f), f.at(0.64f, 0.06f), f.at(0.6f, 0.2f), f.at(0.4f, 0.2f)}, STEEL);
  });
  // The sickle turns the other way by the same angle about the same centre, which makes the cross,
  // and being second it lies over the hoe.
  p.turned(f.at(0.5f, 0.5f), -0.6f, [&] {
    p.rounded_rect(f.r(0.46f, 0.5f, 0.08f, 0.38f), f.u(0.03f), hex(0x7A5030), S::ink(),
                   S::ink_width(p) * 0.8f);
    p.arc(f.at(0.38f, 0.5f), f.u(0.2f), -PI, -0.1f, S::ink(), f.u(0.09f));
    p.arc(f.at(0.38f, 0.5f), f.u(0.2f), -PI, -0.1f, STEEL, f.u(0.06f));
  });
}

void bow(P& p) {
  F f{p};
  // The bow is part of a circle of radius 0.5 about (0.76, 0.5). The angles lie evenly to both
  // sides of PI, so it bulges to the left and its grip comes at 0.26 across.
  p.arc(f.at(0.76f, 0.5f), f.u(0.5f), PI * 0.68f, PI * 1.32f, S::ink(), f.u(0.085f));
  p.arc(f.at(0.76f, 0.5f), f.u(0.5f), PI * 0.68f, PI * 1.32f, hex(0x8A5A2A), f.u(0.055f));
  // Works out the bow's upper end from the same centre, radius and end angle as the arc, so the
  // string meets the wood: about 0.49 across and 0.08 down. A change to the arc must be repeated
  // here.
  const Vec2 top{f.at(0.76f, 0.5f).x + std::cos(PI * 1.32f) * f.u(0.5f),
                 f.at(0.76f, 0.5f).y + std::sin(PI * 1.32f) * f.u(0.5f)};
  // Mirrors the upper end across the arrow's line instead of working out the other angle, which
  // holds only while the arc's two angles stay even about PI: 0.08 becomes 0.92.
  const Vec2 bot{top.x, f.at(0.76f, 0.5f).y * 2 - top.y};
  p.line(top, bot, PAPER, f.u(0.015f));
  p.line(f.at(0.16f, 0.5f), f.at(0.94f, 0.5f), WOOD, f.u(0.025f));
  S::inked_polygon(p, {f.at(0.08f, 0.5f), f.at(0.18f, 0.45f), f.at(0.18f, 0.55f)}, STEEL);
  for (float dy : {-0.04f, 0.04f}) p.line(f.at(0.84f, 0.5f), f.at(0.94f, 0.5f + dy), RED, f.u(0.025f));
  p.rounded_rect(f.r(0.22f, 0.45f, 0.06f, 0.1f), f.u(0.02f), BURLAP);
}

void spear(P& p) {
  F f{p};
  // Laid out upright and turned by 45 degrees about the centre. The red binding comes last, over
  // the joint between shaft and head.
  p.turned(f.at(0.5f, 0.5f), 0.785f, [&] {
    p.rounded_rect(f.r(0.47f, 0.24f, 0.06f, 0.74f), f.u(0.03f), hex(0x9A6A3A), S::ink(),
                   S::ink_width(p) * 0.8f);
    S::inked_polygon(p, {f.at(0.5f, 0.0f), f.at(0.58f, 0.16f), f.at(0.5f, 0.26f), f.at(0.42f, 0.16f)}, STEEL);
    p.line(f.at(0.5f, 0.04f), f.at(0.5f, 0.22f), light(STEEL, 0.4f), f.u(0.012f));
    p.rect(f.r(0.45f, 0.25f, 0.1f, 0.04f), RED);
  });
}

void shield(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.94f), f.u(0.34f));
  // Kept in one variable because the board and the clip for the plank lines must agree.
  const std::vector<Vec2> shape = {f.at(0.14f, 0.14f), f.at(0.86f, 0.14f), f.at(0.84f, 0.6f),
                                   f.at(0.5f, 0.92f), f.at(0.16f, 0.6f)};
  S::inked_polygon(p, shape, hex(0x8A6440));
  p.clip_blob(shape);
  for (int i = 1; i < 4; ++i)
    p.line(f.at(0.14f + 0.18f * float(i), 0.1f), f.at(0.14f + 0.18f * float(i), 0.95f),
           shade(hex(0x8A6440), 0.35f), f.u(0.012f));
  // Lifted before the iron bars and the boss, which are drawn whole on top of the planks.
  p.unclip();
  p.rect(f.r(0.14f, 0.3f, 0.72f, 0.06f), IRON);
  p.rect(f.r(0.18f, 0.56f, 0.64f, 0.06f), IRON);
  S::inked_ellipse(p, f.at(0.5f, 0.44f), {f.u(0.1f), f.u(0.1f)}, STEEL);
}

void powder_keg(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.38f));
  S::inked_blob(p,
                {f.at(0.24f, 0.3f), f.at(0.76f, 0.3f), f.at(0.82f, 0.6f), f.at(0.76f, 0.9f),
                 f.at(0.24f, 0.9f), f.at(0.18f, 0.6f)},
                hex(0x6A4A30));
  for (float y : {0.4f, 0.8f}) p.line(f.at(0.2f, y), f.at(0.8f, y), IRON, f.u(0.035f));
  // The dark opening lies over the barrel's top edge, the powder over the opening, and the fuse
  // starts from inside it, so these steps build on one another in order.
  S::inked_ellipse(p, f.at(0.5f, 0.3f), {f.u(0.26f), f.u(0.07f)}, hex(0x2A2420));
  S::grains(p, f.r(0.32f, 0.24f, 0.36f, 0.08f), hex(0x4A4A4A), 10, f.u(0.03f), 81);
  // The fuse with its spark.
  p.curve({f.at(0.5f, 0.28f), f.at(0.62f, 0.12f), f.at(0.78f, 0.1f)}, PAPER, f.u(0.02f));
  p.glow(f.at(0.8f, 0.1f), f.u(0.1f), Color{1, 0.7f, 0.2f, 0.9f});
  p.circle(f.at(0.8f, 0.1f), f.u(0.025f), hex(0xF7C84A));
}

// ============================================================================
// Fireseed things
// ============================================================================

void modern_glow(P& p) {
  F f{p};
  // The fireseed's soft gold light behind a thing carried over from another age.
  p.glow(f.at(0.5f, 0.5f), f.u(0.5f), XINHUO.with_alpha(0.35f));
}

void suihua(P& p) {
  F f{p};
  modern_glow(p);
  S::bottle(p, f.r(0.22f, 0.08f, 0.56f, 0.84f), GLASS, hex(0x8ED0C0), true);
  // Bubbles are evenly spaced across, and only their height varies with the noise, so they remain
  // inside the bottle's lower half.
  for (int i = 0; i < 5; ++i)
    p.circle(f.at(0.4f + 0.05f * float(i), 0.62f + 0.08f * P::noise(82, i)), f.u(0.02f),
             Color{1, 1, 1, 0.9f});
  p.glow(f.at(0.5f, 0.7f), f.u(0.18f), hex(0xBFF0E0).with_alpha(0.6f));
}

void needle(P& p) {
  F f{p};
  modern_glow(p);
  // The needle arches over the top half of the circle and runs 0.05 * PI past it at each end. As
  // elsewhere, ink goes under a narrower stroke of steel along the same arc to make the outline.
  p.arc(f.at(0.5f, 0.5f), f.u(0.3f), PI * 0.95f, PI * 2.05f, S::ink(), f.u(0.06f));
  p.arc(f.at(0.5f, 0.5f), f.u(0.3f), PI * 0.95f, PI * 2.05f, STEEL, f.u(0.035f));
  p.curve({f.at(0.2f, 0.5f), f.at(0.22f, 0.72f), f.at(0.44f, 0.84f), f.at(0.8f, 0.76f)}, RED, f.u(0.018f));
  p.circle(f.at(0.8f, 0.5f), f.u(0.02f), light(STEEL, 0.5f));
}

void magnifier(P& p) {
  F f{p};
  modern_glow(p);
  // The handle goes before the lens, so that the rim covers whatever part of it reaches that far.
  p.turned(f.at(0.5f, 0.5f), 0.785f, [&] {
    p.rounded_rect(f.r(0.45f, 0.6f, 0.1f, 0.34f), f.u(0.04f), hex(0x5A3A22), S::ink(), S::ink_width(p));
  });
  // The glass is partly transparent and lets the glow behind it show. The two rings after it give
  // the gold rim its dark edge and must keep the same centre and radius.
  p.circle(f.at(0.42f, 0.42f), f.u(0.26f), GLASS.with_alpha(0.6f));
  p.ring(f.at(0.42f, 0.42f), f.u(0.26f), f.u(0.06f), S::ink());
  p.ring(f.at(0.42f, 0.42f), f.u(0.26f), f.u(0.035f), GOLD);
  p.arc(f.at(0.42f, 0.42f), f.u(0.17f), PI * 1.1f, PI * 1.45f, Color{1, 1, 1, 0.85f}, f.u(0.03f));
}

void balance(P& p) {
  F f{p};
  modern_glow(p);
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.3f));
  S::inked_polygon(p, {f.at(0.36f, 0.86f), f.at(0.64f, 0.86f), f.at(0.58f, 0.92f), f.at(0.42f, 0.92f)},
                   hex(0x8A6A3A));
  p.line(f.at(0.5f, 0.86f), f.at(0.5f, 0.2f), S::ink(), f.u(0.035f));
  p.line(f.at(0.14f, 0.26f), f.at(0.86f, 0.3f), S::ink(), f.u(0.03f));
  // Both pans are built from their hanging points alone, so they follow the tilt of the beam: the
  // right point is 0.04 lower than the left, and its cords and pan drop with it. Moving the beam
  // means moving these two points.
  for (const Vec2& hang : {f.at(0.16f, 0.26f), f.at(0.84f, 0.3f)}) {
    p.line(hang, {hang.x - f.u(0.1f), hang.y + f.u(0.3f)}, S::ink(), f.u(0.01f));
    p.line(hang, {hang.x + f.u(0.1f), hang.y + f.u(0.3f)}, S::ink(), f.u(0.01f));
    S::inked_blob(p,
                  {{hang.x - f.u(0.13f), hang.y + f.u(0.3f)},
                   {hang.x + f.u(0.13f), hang.y + f.u(0.3f)},
                   {hang.x, hang.y + f.u(0.38f)}},
                  hex(0xC8A050));
  }
  p.circle(f.at(0.5f, 0.2f), f.u(0.03f), GOLD);
}

void thermometer(P& p) {
  F f{p};
  modern_glow(p);
  // Everything is drawn upright and turned together, so tube, bulb, column and marks stay aligned.
  // The column starts inside the bulb and leaves no gap between them.
  p.turned(f.at(0.5f, 0.5f), 0.5f, [&] {
    p.rounded_rect(f.r(0.43f, 0.08f, 0.14f, 0.74f), f.u(0.07f), GLASS.with_alpha(0.8f), S::ink(),
                   S::ink_width(p));
    S::inked_ellipse(p, f.at(0.5f, 0.82f), {f.u(0.1f), f.u(0.1f)}, RED);
    p.line(f.at(0.5f, 0.8f), f.at(0.5f, 0.36f), RED, f.u(0.04f));
    for (int i = 0; i < 6; ++i)
      p.line(f.at(0.43f, 0.2f + 0.09f * float(i)), f.at(0.48f, 0.2f + 0.09f * float(i)), INK, f.u(0.01f));
  });
}

void tablets(P& p) {
  F f{p};
  modern_glow(p);
  S::inked_polygon(p, {f.at(0.12f, 0.3f), f.at(0.88f, 0.3f), f.at(0.88f, 0.76f), f.at(0.12f, 0.76f)},
                   hex(0xD8DCD8));
  // Two rows of three. The sum of column and row reaches 3 only for the last tablet, so that one
  // is tinted and the other five have the paper colour.
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 3; ++i)
      S::inked_ellipse(p, f.at(0.26f + 0.24f * float(i), 0.43f + 0.2f * float(row)), {f.u(0.08f), f.u(0.07f)},
                       i + row == 3 ? hex(0xB8D8E8) : PAPER);
  // A drop of clean water.
  S::inked_blob(p, {f.at(0.78f, 0.04f), f.at(0.88f, 0.2f), f.at(0.78f, 0.26f), f.at(0.68f, 0.2f)},
                CLEAR_WATER);
}

void glass_pane(P& p) {
  F f{p};
  modern_glow(p);
  // Partly transparent, so the gold glow shows through; the two slanted strokes after it are the
  // reflections.
  S::inked_polygon(p, {f.at(0.16f, 0.16f), f.at(0.84f, 0.1f), f.at(0.86f, 0.84f), f.at(0.14f, 0.88f)},
                   GLASS.with_alpha(0.7f));
  for (int i = 0; i < 2; ++i)
    p.line(f.at(0.3f + 0.2f * float(i), 0.24f), f.at(0.22f + 0.2f * float(i), 0.44f), Color{1, 1, 1, 0.9f},
           f.u(0.03f));
  p.line(f.at(0.16f, 0.16f), f.at(0.84f, 0.1f), light(GLASS, 0.5f), f.u(0.015f));
}

void filter_cartridge(P& p) {
  F f{p};
  modern_glow(p);
  S::inked_polygon(p, {f.at(0.3f, 0.18f), f.at(0.7f, 0.18f), f.at(0.7f, 0.84f), f.at(0.3f, 0.84f)},
                   hex(0xE8E4DA));
  // Eight pleats from 0.26 to 0.75 down. The end caps are drawn after them and round off the flat
  // body at top and bottom.
  for (int i = 0; i < 8; ++i)
    p.line(f.at(0.3f, 0.26f + 0.07f * float(i)), f.at(0.7f, 0.26f + 0.07f * float(i)), hex(0xB8B4AA),
           f.u(0.014f));
  S::inked_ellipse(p, f.at(0.5f, 0.18f), {f.u(0.2f), f.u(0.06f)}, hex(0x5A8AA8));
  S::inked_ellipse(p, f.at(0.5f, 0.84f), {f.u(0.2f), f.u(0.06f)}, hex(0x5A8AA8));
  p.ellipse(f.at(0.5f, 0.18f), {f.u(0.07f), f.u(0.025f)}, INK);
}

void bandage(P& p) {
  F f{p};
  modern_glow(p);
  p.ground_shadow(f.at(0.5f, 0.86f), f.u(0.4f));
  // The loose end starts at 0.5 across, under where the roll will be; the roll drawn next covers
  // that start, so the strip seems to come off it.
  S::inked_polygon(p, {f.at(0.5f, 0.74f), f.at(0.92f, 0.66f), f.at(0.94f, 0.8f), f.at(0.5f, 0.88f)},
                   hex(0xF4F0E6));
  S::inked_ellipse(p, f.at(0.42f, 0.56f), {f.u(0.28f), f.u(0.3f)}, hex(0xF4F0E6));
  for (int i = 1; i < 4; ++i)
    p.outline_ellipse(f.at(0.42f, 0.56f), {f.u(0.07f * float(i)), f.u(0.075f * float(i))}, hex(0xC8C4BA),
                      f.u(0.01f));
  // The cross is two bars that share one centre, (0.74, 0.715); when it is moved, both must move
  // by the same amount.
  p.rect(f.r(0.7f, 0.7f, 0.08f, 0.03f), RED);
  p.rect(f.r(0.725f, 0.675f, 0.03f, 0.08f), RED);
}

// ============================================================================
// The table
// ============================================================================

struct Item {
  // The entries are written as an id followed by a painter, so the order of these fields matters.
  // The ids are string literals, which live for the whole run, so a bare pointer is enough.
  const char* id;
  std::function<void(P&)> paint;
};

const StandInTable<Item>& table() {
  // Built on the first call and never deleted, so references handed out from it hold until the
  // program ends. The lambdas capture nothing and read their colours when they run, not when the
  // table is built. A new item needs only an entry here: ids, knows and paint all work from this
  // table.
  static const auto* const t = new StandInTable<Item>{
      // Grain and staples.
      {"grain_sheng", measure_of_grain},
      {"grain", [](P& p) { sack_of(p, hex(0x8E7656), hex(0xA88850), hex(0x6A5238)); }},
      {"millet_grain", [](P& p) { sack_of(p, hex(0xC4A672), MILLET); }},
      {"wheat",
       [](P& p) {
         sack_of(p, hex(0xD8C08A), hex(0xD8A848), RED,
                 [&](F& f) { wheat_ear(p, f, f.at(0.56f, 0.36f), hex(0xD8A848)); });
       }},
      {"soybean",
       [](P& p) {
         sack_of(p, hex(0x9A8A62), hex(0xE8D070), GREEN, [&](F& f) {
           S::inked_blob(p, {f.at(0.58f, 0.3f), f.at(0.7f, 0.16f), f.at(0.86f, 0.1f), f.at(0.76f, 0.24f)},
                         hex(0x8AA04A));
         });
       }},
      {"sorghum",
       [](P& p) {
         // The band of alpha 0 is written out only to reach the emblem parameter behind it;
         // sorghum's sack has no band.
         sack_of(p, hex(0x7A5A42), hex(0x9A3A22), Color{0, 0, 0, 0}, [&](F& f) {
           p.line(f.at(0.6f, 0.3f), f.at(0.74f, 0.08f), hex(0x8A7A4A), f.u(0.02f));
           for (int i = 0; i < 7; ++i)
             p.circle(f.at(0.72f + 0.05f * P::noise(45, i), 0.06f + 0.08f * P::noise(46, i)), f.u(0.03f),
                      hex(0x9A3A22));
         });
       }},
      {"corn", corn},
      {"sweet_potato", [](P& p) { sweet_potato(p, POTATO_RED); }},
      {"dried_sweet_potato", [](P& p) { strips(p, hex(0xD98A3A), 5, false); }},
      {"radish", [](P& p) { radish(p, hex(0xF0ECE0), false); }},
      {"dried_radish", [](P& p) { strips(p, hex(0xE6DCB8), 6, true); }},
      {"wild_roots", [](P& p) { roots_bundle(p, hex(0x3E2E22)); }},
      {"reed_root", reed_root},
      {"processed_wild_roots", [](P& p) { mortar(p, hex(0x4A3A2A)); }},
      {"potato", [](P& p) { round_tuber(p, hex(0xB89060), 2); }},
      {"pumpkin", pumpkin},
      {"cabbage", cabbage},
      {"scallion", scallion},
      {"tomato", [](P& p) { tomato(p, hex(0xD23A26), false); }},
      {"pepper", [](P& p) { tomato(p, hex(0xC8281E), true); }},
      {"egg", egg},
      {"wild_greens", [](P& p) { greens(p, hex(0x6E8E3A)); }},
      // Meat and what is cooked.
      {"rabbit_meat", [](P& p) { haunch(p, FLESH, false); }},
      {"pheasant_meat", [](P& p) { haunch(p, hex(0xD8906A), true); }},
      {"boar_meat", boar},
      {"dried_meat", [](P& p) { strips(p, hex(0x8E3A22), 4, true); }},
      {"military_ration", [](P& p) { stack_of_cakes(p, hex(0xB88A4A), hex(0x6A4A2A), 3); }},
      {"dry_ration", [](P& p) { wrapped(p, hex(0x8A9A5A), WOOD, hex(0xD4A050)); }},
      {"travel_ration", [](P& p) { wrapped(p, hex(0x6A7A9A), hex(0xC8A050), hex(0xB88A4A)); }},
      {"meat_millet_cake", [](P& p) { stack_of_cakes(p, hex(0xE0B458), hex(0x8E3A22), 2); }},
      {"sweet_potato_porridge",
       [](P& p) {
         // Two slices of sweet potato laid on the porridge; the spoon that porridge adds comes
         // afterwards and lies over them.
         porridge(p, hex(0x8A5A36), hex(0xE08A3A), [&](F& f) {
           for (int i = 0; i < 2; ++i)
             S::inked_ellipse(p, f.at(0.32f + 0.16f * float(i), 0.34f), {f.u(0.06f), f.u(0.035f)},
                              POTATO_RED);
         });
       }},
      {"millet_porridge", [](P& p) { porridge(p, hex(0xE8E4D8), hex(0xF0CC5A)); }},
      {"pumpkin_porridge",
       [](P& p) {
         porridge(p, hex(0x4E7A5A), hex(0xE8A23A),
                  [&](F& f) { S::leaf(p, f.at(0.34f, 0.32f), f.at(0.5f, 0.22f), f.u(0.07f), LEAF); });
       }},
      {"tomato_stew",
       [](P& p) {
         clay_pot(p, hex(0x6A4A3A), hex(0xC84A2A), [&](F& f) {
           for (int i = 0; i < 3; ++i)
             S::inked_ellipse(p, f.at(0.38f + 0.12f * float(i), 0.42f), {f.u(0.05f), f.u(0.03f)},
                              hex(0xE05A3A));
         });
       }},
      {"tomato_egg",
       [](P& p) {
         plate(p, hex(0xE8E4D8), [&](F& f) {
           S::inked_blob(p,
                         {f.at(0.22f, 0.62f), f.at(0.36f, 0.48f), f.at(0.66f, 0.48f), f.at(0.8f, 0.62f),
                          f.at(0.5f, 0.72f)},
                         hex(0xF0C840));
           for (int i = 0; i < 4; ++i)
             S::inked_ellipse(p, f.at(0.32f + 0.12f * float(i), 0.56f + 0.04f * float(i % 2)),
                              {f.u(0.06f), f.u(0.04f)}, hex(0xD2301E));
         });
       }},
      {"vegetable_soup",
       [](P& p) {
         cooked(p, hex(0x9AA85A), [&](F& f) {
           S::leaf(p, f.at(0.36f, 0.34f), f.at(0.5f, 0.28f), f.u(0.07f), GREEN);
           S::leaf(p, f.at(0.56f, 0.35f), f.at(0.7f, 0.3f), f.u(0.07f), light(GREEN, 0.2f));
         });
       }},
      {"rabbit_stew",
       [](P& p) {
         clay_pot(p, hex(0x3E3A36), hex(0x8E5A3A), [&](F& f) {
           S::inked_ellipse(p, f.at(0.42f, 0.41f), {f.u(0.08f), f.u(0.035f)}, FLESH);
           S::inked_ellipse(p, f.at(0.6f, 0.42f), {f.u(0.035f), f.u(0.025f)}, BONE);
         });
       }},
      {"harvest_feast_pot",
       [](P& p) {
         F f{p};
         // Composed here rather than through clay_pot: the iron pot, the heaped stew rising above
         // its rim, the pieces on the heap, and last the three wisps of steam.
         S::pot(p, f.r(0.06f, 0.22f, 0.88f, 0.72f), IRON, false);
         p.blob({f.at(0.2f, 0.48f), f.at(0.36f, 0.36f), f.at(0.64f, 0.36f), f.at(0.8f, 0.48f)},
                hex(0xC8782E));
         S::inked_ellipse(p, f.at(0.4f, 0.42f), {f.u(0.06f), f.u(0.04f)}, hex(0xD2301E));
         S::inked_ellipse(p, f.at(0.58f, 0.41f), {f.u(0.06f), f.u(0.04f)}, hex(0xE8B83A));
         S::leaf(p, f.at(0.48f, 0.4f), f.at(0.56f, 0.3f), f.u(0.05f), GREEN);
         for (int i = 0; i < 3; ++i)
           p.curve({f.at(0.34f + 0.16f * float(i), 0.3f), f.at(0.38f + 0.16f * float(i), 0.18f),
                    f.at(0.34f + 0.16f * float(i), 0.06f)},
                   Color{1, 1, 1, 0.55f}, f.u(0.025f));
       }},
      {"chili_sauce", sauce_pot},
      {"salted_vegetables", pickle_jar},
      // Water.
      {"dirty_water", [](P& p) { jar_of(p, CLAY, S::Mouth::Water, MUDDY); }},
      {"clean_water", water_jar_with_ladle},
      // Fuel and wood.
      {"wood_bundle",
       [](P& p) { S::sticks(p, F{p}.r(0.04f, 0.14f, 0.92f, 0.74f), hex(0x9A6A3A), BURLAP, 7); }},
      {"fuel",
       [](P& p) {
         F f{p};
         // The sticks take up the lower part of the picture and leave the top for the flame, which
         // is drawn after them so that it burns in front.
         S::sticks(p, f.r(0.04f, 0.3f, 0.92f, 0.6f), hex(0x6A4A2A), hex(0x8A7A5A), 5);
         p.flame(f.at(0.5f, 0.36f), f.u(0.3f), f.u(0.3f));
       }},
      {"charcoal", [](P& p) { lumps(p, hex(0x2E2A28), 7, 91); }},
      {"crop_residue", [](P& p) { straw_sheaf(p, hex(0xC8B070), hex(0x6A8A3A)); }},
      // Earth and stone.
      {"stone_chunk", [](P& p) { lumps(p, hex(0x8A8680), 4, 92); }},
      {"stone_chip", [](P& p) { lumps(p, hex(0x9A948A), 11, 93); }},
      {"clay_lump", [](P& p) { lumps(p, hex(0xA0583A), 2, 94); }},
      {"limestone", [](P& p) { lumps(p, hex(0xD8D2C0), 5, 95); }},
      {"quicklime", [](P& p) { powder(p, hex(0xF2EEE4), hex(0x8A6A48), 96); }},
      {"fine_sand", [](P& p) { powder(p, hex(0xE0C890), {}, 97); }},
      {"earth", [](P& p) { powder(p, hex(0xB88A4A), {}, 98); }},
      {"wood_ash", [](P& p) { powder(p, hex(0x9A9690), hex(0x6A5A48), 99); }},
      {"saltpeter", [](P& p) { crystals(p, hex(0xE8ECEC), 101, false); }},
      {"sulfur", [](P& p) { crystals(p, hex(0xE8D040), 102, false); }},
      {"crude_salt", [](P& p) { crystals(p, hex(0xF0F0EA), 103, true); }},
      // Fertilisers.
      {"manure", [](P& p) { powder(p, hex(0x5A4028), hex(0xA8844A), 104); }},
      {"compound_fertilizer", [](P& p) { sack_of(p, hex(0x8A8A6A), hex(0x6A6A4A), hex(0x4B6438)); }},
      {"bone_meal", [](P& p) { sack_of(p, hex(0xC8B898), BONE, hex(0x8A7A6A)); }},
      {"animal_bone", bones},
      // Made materials.
      {"fired_brick", bricks},
      {"wall_material", [](P& p) { plaster_bucket(p, hex(0xEEE8DA)); }},
      {"tallow", tallow},
      {"scrap_iron", scrap},
      {"spring_steel_strip", spring_strip},
      {"cloth",
       [](P& p) { S::cloth_bolt(p, F{p}.r(0.04f, 0.1f, 0.92f, 0.8f), hex(0x5A6E8A), hex(0xD4AF37)); }},
      {"cotton_boll", [](P& p) { cotton_boll(p, hex(0xF4F0E4)); }},
      {"moldy_rope", [](P& p) { rope(p, hex(0xA89060), true); }},
      // Goods.
      {"salt_pack", [](P& p) { sack_of(p, hex(0xE0D8C4), hex(0xF4F2EC), hex(0x5A7A9A)); }},
      {"rough_soap", [](P& p) { soap(p, false); }},
      {"soap_bar", [](P& p) { soap(p, true); }},
      {"rough_wine", gourd_flask},
      {"wine_jar", wine_jar},
      // Tools and arms.
      {"water_bucket", bucket},
      {"water_bag", water_bag},
      {"storage_box", [](P& p) { S::box(p, F{p}.r(0.06f, 0.14f, 0.88f, 0.76f), hex(0x8A5E36), IRON); }},
      {"field_kit", field_kit},
      {"simple_bow", bow},
      {"simple_spear", spear},
      {"wooden_shield", shield},
      {"rough_black_powder", powder_keg},
      // Herbs.
      {"wild_herbs", [](P& p) { herbs(p, false); }},
      {"herbal_pack", [](P& p) { herbs(p, true); }},
      // Seeds: a pouch with its crop before it.
      {"sweet_potato_slips",
       [](P& p) {
         F f{p};
         p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.4f));
         // Five cuttings, each with a pair of leaves placed from its own x. The cloth tie after
         // the loop covers all five stems, at 0.22 to 0.78 across.
         for (int i = 0; i < 5; ++i) {
           const float x = 0.22f + 0.14f * float(i);
           p.brush_stroke(
               {f.at(x, 0.86f), f.at(x + 0.02f, 0.5f), f.at(x - 0.04f + 0.04f * float(i % 2), 0.3f)},
               f.u(0.035f), hex(0x6A4A3A));
           S::leaf(p, f.at(x, 0.34f), f.at(x - 0.12f, 0.16f), f.u(0.1f), LEAF);
           S::leaf(p, f.at(x, 0.4f), f.at(x + 0.12f, 0.24f), f.u(0.09f), light(LEAF, 0.15f));
         }
         p.rounded_rect(f.r(0.2f, 0.66f, 0.6f, 0.07f), f.u(0.03f), BURLAP, S::ink(), S::ink_width(p) * 0.8f);
       }},
      {"sweet_potato_seed",
       [](P& p) {
         F f{p};
         p.ground_shadow(f.at(0.5f, 0.86f), f.u(0.4f));
         // One large tuber, then the shoot over its upper edge, then the leaves over the shoot's
         // tip.
         S::tuber(p, f.at(0.12f, 0.7f), f.at(0.86f, 0.62f), f.u(0.34f), POTATO_RED, 111);
         p.brush_stroke({f.at(0.56f, 0.5f), f.at(0.56f, 0.32f), f.at(0.6f, 0.2f)}, f.u(0.04f), hex(0x8AA04A));
         S::leaf(p, f.at(0.58f, 0.26f), f.at(0.4f, 0.1f), f.u(0.1f), LEAF);
         S::leaf(p, f.at(0.6f, 0.24f), f.at(0.78f, 0.12f), f.u(0.09f), light(LEAF, 0.15f));
       }},
      {"radish_seed",
       [](P& p) {
         seed_pouch(p, hex(0xC8B890), [&](F& f) {
           S::inked_blob(p,
                         {f.at(0.62f, 0.56f), f.at(0.84f, 0.56f), f.at(0.76f, 0.76f), f.at(0.72f, 0.92f),
                          f.at(0.68f, 0.76f)},
                         hex(0xF0ECE0));
           S::leaf(p, f.at(0.72f, 0.56f), f.at(0.66f, 0.38f), f.u(0.08f), LEAF);
           S::leaf(p, f.at(0.74f, 0.56f), f.at(0.86f, 0.4f), f.u(0.08f), LEAF);
         });
       }},
      {"millet_seed",
       [](P& p) {
         seed_pouch(p, hex(0xB8A27A), [&](F& f) {
           p.curve({f.at(0.72f, 0.92f), f.at(0.74f, 0.6f), f.at(0.86f, 0.4f)}, hex(0x8A8A4A), f.u(0.02f));
           for (int i = 0; i < 6; ++i)
             S::inked_ellipse(p, f.at(0.8f + 0.015f * float(i), 0.62f - 0.04f * float(i)),
                              {f.u(0.035f), f.u(0.025f)}, MILLET);
         });
       }},
      {"cotton_seed",
       [](P& p) {
         seed_pouch(p, hex(0xA8A08A), [&](F& f) {
           S::inked_ellipse(p, f.at(0.74f, 0.64f), {f.u(0.12f), f.u(0.11f)}, hex(0xF4F0E4));
           S::inked_ellipse(p, f.at(0.84f, 0.72f), {f.u(0.08f), f.u(0.07f)}, hex(0xF4F0E4));
         });
       }},
      {"tomato_seed",
       [](P& p) {
         seed_pouch(p, hex(0xD0B48A), [&](F& f) {
           S::inked_ellipse(p, f.at(0.76f, 0.68f), {f.u(0.14f), f.u(0.12f)}, hex(0xD23A26));
           S::leaf(p, f.at(0.76f, 0.56f), f.at(0.66f, 0.5f), f.u(0.05f), GREEN);
           S::leaf(p, f.at(0.76f, 0.56f), f.at(0.86f, 0.5f), f.u(0.05f), GREEN);
         });
       }},
      // Fireseed things.
      {"suihua_bottle", suihua},
      {"steel_suture_needle", needle},
      {"magnifying_glass", magnifier},
      {"small_balance", balance},
      {"glass_thermometer", thermometer},
      {"water_purification_tablet", tablets},
      {"seed_jar",
       [](P& p) {
         F f{p};
         modern_glow(p);
         S::bottle(p, f.r(0.18f, 0.1f, 0.64f, 0.82f), GLASS, hex(0xC8A060), true);
         S::grains(p, f.r(0.3f, 0.6f, 0.4f, 0.26f), hex(0x6A4A2A), 14, f.u(0.04f), 112);
       }},
      {"drought_cotton_seed",
       [](P& p) {
         // The glow comes before the pouch for the sake of layering; the rest is a common seed
         // pouch with a sun added by the crop function.
         modern_glow(p);
         seed_pouch(p, hex(0xE0C878), [&](F& g) {
           S::inked_ellipse(p, g.at(0.74f, 0.64f), {g.u(0.12f), g.u(0.11f)}, hex(0xF4F0E4));
           S::inked_ellipse(p, g.at(0.84f, 0.72f), {g.u(0.08f), g.u(0.07f)}, hex(0xF4F0E4));
           // The sun that the seed stands: a gold mark over the pouch.
           p.circle(g.at(0.78f, 0.2f), g.u(0.07f), hex(0xE8A030));
           // Eight rays at 45 degrees apart, from 0.09 to 0.13 from the sun's centre. The disc has
           // a radius of 0.07, so a gap of 0.02 sets the rays off from it.
           for (int i = 0; i < 8; ++i) {
             const float a = 2 * PI * float(i) / 8.f;
             p.line({g.at(0.78f, 0.2f).x + std::cos(a) * g.u(0.09f),
                     g.at(0.78f, 0.2f).y + std::sin(a) * g.u(0.09f)},
                    {g.at(0.78f, 0.2f).x + std::cos(a) * g.u(0.13f),
                     g.at(0.78f, 0.2f).y + std::sin(a) * g.u(0.13f)},
                    hex(0xE8A030), g.u(0.015f));
           }
         });
       }},
      {"glass_pane", glass_pane},
      {"clean_bandage", bandage},
      {"filter_cartridge", filter_cartridge},
  };
  return *t;
}

// ============================================================================
// The unknown parcel
// ============================================================================

// A parcel wrapped in paper and tied, with a coloured tag worked out from the id.
void parcel(std::string_view id, P& p) {
  F f{p};
  // One hash supplies three choices, taken like digits: the remainder by 6, then by 6 again after
  // dividing by 6, then by 4 after dividing by 36. A hash of 45 gives colour 3 for the peeking
  // corner, colour 1 (GREEN) for the tag, and 2 as the tag's last argument. That makes 144
  // combinations, so two unknown ids can look alike.
  const uint32_t h = stable_hash(id);
  const Color tags[] = {RED, GREEN, GOLD, hex(0x5A6E8A), hex(0x8E5A2A), hex(0x6A4A7A)};
  // Both indexes are taken modulo 6, the number of colours in tags; adding or removing a colour
  // means changing these and the divisor 36 with them.
  wrapped(p, light(BURLAP, 0.2f), WOOD, tags[h % 6]);
  S::tag(p, f.at(0.76f, 0.78f), f.u(0.1f), tags[(h / 6) % 6], int(1 + (h / 36) % 4));
}

}  // namespace

// Hands out the table's own list, not a copy; the table lives until the program ends, so a caller
// may keep the reference.
const std::vector<std::string>& StandInItemIcons::ids() { return table().ids(); }

// True only for ids with an entry in the table. An id for which this is false can still be painted
// and gets the parcel.
bool StandInItemIcons::knows(std::string_view id) { return table().knows(id); }

void StandInItemIcons::paint(std::string_view id, StandInPainter& p) {
  // A null result means the id has no entry, and the call falls through to the parcel. The early
  // return keeps the parcel from being painted over a known item's picture.
  if (const Item* item = table().find(id)) return item->paint(p);
  parcel(id, p);
}

}  // namespace tv::ui
