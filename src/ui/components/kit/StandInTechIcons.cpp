#include "ui/components/kit/StandInTechIcons.h"

// Sections: palette and shared parts · farming · crafts · trade · defence ·
// the stove · the table.

#include <cmath>
#include <functional>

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
// Angles are in radians. Since y grows downward, -PI / 2 points straight up and a growing angle
// turns clockwise on the screen.
constexpr float PI = 3.14159265f;

// ============================================================================
// Palette and shared parts
// ============================================================================

using stand_in::hex;
using stand_in::light;
using stand_in::shade;

// Used for writing, as in the ledger's right-hand page; outlines take S::ink() instead.
const Color INK = UIStyle::COLOR_INK;
const Color PAPER = UIStyle::COLOR_CARD_PAPER;
const Color WOOD = UIStyle::COLOR_OLD_WOOD;
const Color RED = UIStyle::COLOR_STAMP_RED;
const Color GOLD = UIStyle::COLOR_GRAIN_GOLD;
const Color GREEN = UIStyle::COLOR_LIFE_GREEN;
const Color PLANK = hex(0x8A5E36);
const Color IRON = hex(0x4A4642);
const Color WATER = hex(0x6FA4B8);
const Color SOIL = hex(0x6A4A2E);
const Color BRICK = hex(0x9A5A3A);
const Color SPROUT = hex(0x6E9A3A);

using F = stand_in::Frame;

// `base` is the foot of the stalk in picture coordinates, while `size` is a fraction of the
// picture's unit. Height is subtracted because y grows downward. The leaf tips rise above the
// stalk, to 1.15 and 1.2 times `size`: with size 0.42 the stalk is 0.42 tall but the right leaf
// ends 0.504 above the base, so leave that much room over it.
void sprout(P& p, F& f, Vec2 base, float size) {
  p.brush_stroke(
      {base, {base.x, base.y - f.u(size * 0.5f)}, {base.x + f.u(size * 0.05f), base.y - f.u(size)}},
      f.u(size * 0.12f), SPROUT);
  S::leaf(p, {base.x, base.y - f.u(size * 0.8f)}, {base.x - f.u(size * 0.55f), base.y - f.u(size * 1.15f)},
          f.u(size * 0.3f), SPROUT);
  S::leaf(p, {base.x, base.y - f.u(size * 0.85f)}, {base.x + f.u(size * 0.55f), base.y - f.u(size * 1.2f)},
          f.u(size * 0.3f), light(SPROUT, 0.15f));
}

// Fills from `top` down to 0.94 and divides that height into four equal bands with three furrows.
// With top 0.5 the step is 0.11, so the furrows lie at 0.61, 0.72 and 0.83. `top` has to stay
// above the lower edge, meaning less than 0.94, and whatever grows or flows on the field must be
// drawn after this call.
void field_strip(P& p, F& f, float top, Color c) {
  S::inked_polygon(p, {f.at(0.04f, top), f.at(0.96f, top), f.at(0.96f, 0.94f), f.at(0.04f, 0.94f)}, c);
  for (int i = 1; i < 4; ++i)
    p.line(f.at(0.04f, top + (0.94f - top) * float(i) / 4.f),
           f.at(0.96f, top + (0.94f - top) * float(i) / 4.f), shade(c, 0.3f), f.u(0.012f));
}

// A dome kiln of brick with its fire-mouth and what rises from its chimney.
void kiln(P& p, F& f, Color smoke, Color glow) {
  // The shadow goes first so that the dome stands on it.
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.44f));
  S::inked_blob(
      p, {f.at(0.08f, 0.92f), f.at(0.14f, 0.52f), f.at(0.5f, 0.3f), f.at(0.86f, 0.52f), f.at(0.92f, 0.92f)},
      BRICK);
  // The brick courses bend more the higher they are, to follow the dome: the ends rise by 0.12 a
  // row but the middle by 0.14, so the arch grows from 0.08 in the lowest row to 0.12 in the
  // highest.
  for (int row = 0; row < 3; ++row)
    p.curve({f.at(0.14f, 0.8f - 0.12f * float(row)), f.at(0.5f, 0.72f - 0.14f * float(row)),
             f.at(0.86f, 0.8f - 0.12f * float(row))},
            shade(BRICK, 0.3f), f.u(0.01f));
  // The dark mouth comes after the courses to cover them where it opens, and before the glow,
  // which would otherwise be hidden by it.
  S::inked_blob(
      p, {f.at(0.38f, 0.92f), f.at(0.4f, 0.74f), f.at(0.5f, 0.68f), f.at(0.6f, 0.74f), f.at(0.62f, 0.92f)},
      hex(0x140C08));
  p.glow(f.at(0.5f, 0.86f), f.u(0.14f), glow);
  S::inked_polygon(p, {f.at(0.62f, 0.22f), f.at(0.72f, 0.22f), f.at(0.74f, 0.44f), f.at(0.62f, 0.4f)},
                   shade(BRICK, 0.15f));
  // Each puff is further right, higher, larger and fainter than the last: the radius goes 0.05,
  // 0.07, 0.09 and the alpha 0.75, 0.60, 0.45, so the smoke seems to drift and thin out.
  for (int i = 0; i < 3; ++i)
    p.circle(f.at(0.68f + 0.06f * float(i), 0.16f - 0.05f * float(i)), f.u(0.05f + 0.02f * float(i)),
             smoke.with_alpha(0.75f - 0.15f * float(i)));
}

// The pages are laid over the cover 0.04 in from its sides, which leaves the cover showing as a
// border. Both outlines dip by 0.08 at x 0.5, where the spine is, so anything written on the pages
// should slope down towards the middle.
void book(P& p, F& f, Color cover) {
  S::inked_polygon(p,
                   {f.at(0.06f, 0.34f), f.at(0.5f, 0.42f), f.at(0.94f, 0.34f), f.at(0.94f, 0.84f),
                    f.at(0.5f, 0.92f), f.at(0.06f, 0.84f)},
                   cover);
  S::inked_polygon(p,
                   {f.at(0.1f, 0.32f), f.at(0.5f, 0.4f), f.at(0.9f, 0.32f), f.at(0.9f, 0.8f),
                    f.at(0.5f, 0.88f), f.at(0.1f, 0.8f)},
                   hex(0xF0E2C0));
  p.line(f.at(0.5f, 0.4f), f.at(0.5f, 0.88f), shade(cover, 0.2f), f.u(0.02f));
}

// ============================================================================
// Farming
// ============================================================================

void seed_selection(P& p) {
  // The Frame holds only a reference to the painter, so it is cheap to make for each picture and
  // must not outlive `p`.
  F f{p};
  // A winnowing basket of seed, the plump ones set apart in a heap of their own.
  S::inked_ellipse(p, f.at(0.44f, 0.64f), {f.u(0.4f), f.u(0.22f)}, hex(0xC8A860));
  p.outline_ellipse(f.at(0.44f, 0.64f), {f.u(0.3f), f.u(0.15f)}, hex(0x8C6F4F), f.u(0.012f));
  S::grains(p, f.r(0.18f, 0.56f, 0.5f, 0.16f), hex(0x8A6A3A), 18, f.u(0.035f), 3);
  // i % 2 picks the column and i / 2 the row, giving a two by two group centred at x 0.70 and
  // 0.78, y 0.28 and 0.38.
  for (int i = 0; i < 4; ++i)
    S::inked_ellipse(p, f.at(0.7f + 0.08f * float(i % 2), 0.28f + 0.1f * float(i / 2)),
                     {f.u(0.06f), f.u(0.04f)}, GOLD);
  // The red stroke leads from the basket up to the chosen grains and ties the two groups together.
  p.curve({f.at(0.5f, 0.5f), f.at(0.6f, 0.36f), f.at(0.66f, 0.32f)}, RED, f.u(0.02f));
}

void farmyard_manure(P& p) {
  // Zero lumps asks for the smooth heap, here for a soft mound.
  F f{p};
  // A heap of manure steaming beside a pitchfork.
  S::heap(p, f.r(0.04f, 0.3f, 0.7f, 0.62f), hex(0x5A4028), 0, 5);
  for (int i = 0; i < 3; ++i)
    p.curve({f.at(0.24f + 0.12f * float(i), 0.5f), f.at(0.28f + 0.12f * float(i), 0.38f),
             f.at(0.24f + 0.12f * float(i), 0.26f)},
            Color{1, 1, 1, 0.5f}, f.u(0.02f));
  // A handle is one line drawn twice: wide in ink, then narrower in its own colour along the same
  // ends. The difference, (0.045 - 0.028) / 2 = 0.0085 on each side, is left as the outline.
  // Swapping the two calls would hide the wood.
  p.line(f.at(0.84f, 0.92f), f.at(0.78f, 0.18f), S::ink(), f.u(0.045f));
  p.line(f.at(0.84f, 0.92f), f.at(0.78f, 0.18f), PLANK, f.u(0.028f));
  for (int i = 0; i < 3; ++i)
    p.line(f.at(0.72f + 0.06f * float(i), 0.2f), f.at(0.72f + 0.06f * float(i), 0.06f), IRON, f.u(0.02f));
  // The crossbar follows the tines so that it covers their lower ends; it reaches 0.01 past the
  // outer ones at 0.72 and 0.84.
  p.line(f.at(0.71f, 0.2f), f.at(0.85f, 0.2f), IRON, f.u(0.025f));
}

void clean_water(P& p) {
  F f{p};
  // Layers of sand, charcoal and gravel in a cut jar, and the clear drop beneath.
  S::inked_polygon(p, {f.at(0.22f, 0.1f), f.at(0.78f, 0.1f), f.at(0.72f, 0.66f), f.at(0.28f, 0.66f)},
                   hex(0xBFD8D8));
  // The clip uses the jar's own four corners, so the layers below can be plain full-width bands
  // and still be cut to its slanting walls. Each band starts where the one above ends: 0.14, 0.28,
  // 0.42, 0.52, and the last stops at the jar's foot, 0.66.
  p.clip_blob({f.at(0.22f, 0.1f), f.at(0.78f, 0.1f), f.at(0.72f, 0.66f), f.at(0.28f, 0.66f)});
  p.rect(f.r(0, 0.14f, 1, 0.14f), hex(0x8A6A3A));
  p.rect(f.r(0, 0.28f, 1, 0.14f), hex(0xE0C890));
  p.rect(f.r(0, 0.42f, 1, 0.1f), hex(0x2E2A28));
  p.rect(f.r(0, 0.52f, 1, 0.14f), hex(0x9A948A));
  // The clip must end here, because the drop lies below the jar and would be cut away.
  p.unclip();
  // The bands have painted over the inner part of the first ink line, so the outline is drawn
  // again on top.
  p.outline_polygon({f.at(0.22f, 0.1f), f.at(0.78f, 0.1f), f.at(0.72f, 0.66f), f.at(0.28f, 0.66f)}, S::ink(),
                    S::ink_width(p));
  S::inked_blob(p, {f.at(0.5f, 0.7f), f.at(0.6f, 0.84f), f.at(0.5f, 0.94f), f.at(0.4f, 0.84f)}, WATER);
}

void simple_fertilizer(P& p) {
  F f{p};
  // Rich dark soil in a row, a sprout shooting strong from it and the scoop of fertiliser.
  field_strip(p, f, 0.62f, SOIL);
  // The sprout's foot is at 0.64, just inside the soil that starts at 0.62, so it looks rooted and
  // not set on the edge.
  sprout(p, f, f.at(0.36f, 0.64f), 0.42f);
  S::inked_polygon(p, {f.at(0.6f, 0.34f), f.at(0.92f, 0.28f), f.at(0.92f, 0.48f), f.at(0.66f, 0.5f)},
                   hex(0x8E979C));
  p.line(f.at(0.6f, 0.4f), f.at(0.5f, 0.36f), PLANK, f.u(0.035f));
  S::grains(p, f.r(0.64f, 0.5f, 0.26f, 0.1f), hex(0xE8E4DA), 8, f.u(0.03f), 5);
}

void simple_irrigation(P& p) {
  F f{p};
  // A channel of water through the field, its wooden sluice board raised.
  field_strip(p, f, 0.4f, hex(0x7A8A4A));
  // The channel widens from 0.20 at the far edge to 0.48 at the near one, which gives the flat
  // field its depth. It is drawn over the field to hide the furrows where the water runs.
  S::inked_polygon(p, {f.at(0.4f, 0.4f), f.at(0.6f, 0.4f), f.at(0.74f, 0.94f), f.at(0.26f, 0.94f)}, WATER);
  for (int i = 0; i < 3; ++i)
    p.line(f.at(0.44f, 0.56f + 0.12f * float(i)), f.at(0.54f, 0.56f + 0.12f * float(i)), light(WATER, 0.5f),
           f.u(0.015f));
  // x is the middle of a post 0.06 wide, so the posts span 0.31 to 0.37 and 0.63 to 0.69. The
  // board that follows runs from 0.36 to 0.64 and overlaps each by 0.01, leaving no gap. Its lower
  // edge at 0.34 stays above the water's start at 0.4, which is what shows it as raised.
  for (float x : {0.34f, 0.66f})
    p.rounded_rect(f.r(x - 0.03f, 0.14f, 0.06f, 0.38f), f.u(0.02f), PLANK, S::ink(), S::ink_width(p) * 0.8f);
  S::inked_polygon(p, {f.at(0.36f, 0.2f), f.at(0.64f, 0.2f), f.at(0.64f, 0.34f), f.at(0.36f, 0.34f)},
                   hex(0xA87848));
}

void alkali_soil(P& p) {
  F f{p};
  // Cracked white-crusted soil, ash strewn over it, the crop taking hold again.
  field_strip(p, f, 0.5f, hex(0xC8BCA0));
  // The cracks step by 0.18 at the top but 0.17 at the bottom, so their slant shrinks from 0.06 to
  // 0.02 and they don't look ruled.
  for (int i = 0; i < 5; ++i)
    p.line(f.at(0.1f + 0.18f * float(i), 0.52f), f.at(0.16f + 0.17f * float(i), 0.92f), hex(0x8A7A60),
           f.u(0.015f));
  S::grains(p, f.r(0.1f, 0.5f, 0.8f, 0.16f), hex(0x6A6660), 16, f.u(0.03f), 9);
  sprout(p, f, f.at(0.62f, 0.56f), 0.36f);
  p.brush_stroke({f.at(0.12f, 0.34f), f.at(0.3f, 0.3f), f.at(0.44f, 0.4f)}, f.u(0.05f), hex(0x9A9690));
}

void crop_rotation(P& p) {
  F f{p};
  // Three crops round a circle of arrows: the field that rests by turns.
  p.ring(f.at(0.5f, 0.52f), f.u(0.3f), f.u(0.05f), S::ink());
  // The thinner gold ring over the thicker ink one leaves an ink edge on both sides.
  p.ring(f.at(0.5f, 0.52f), f.u(0.3f), f.u(0.03f), GOLD);
  for (int i = 0; i < 3; ++i) {
    // The arrowheads are a third of a turn apart, starting from straight up. The extra 0.6
    // radians, about 34 degrees, moves each past a crop: they sit at about -56, 64 and 184
    // degrees, in the gaps between the three pictures.
    const float a = -PI / 2 + 2 * PI * float(i) / 3.f + 0.6f;
    const Vec2 tip{f.at(0.5f, 0.52f).x + std::cos(a) * f.u(0.3f),
                   f.at(0.5f, 0.52f).y + std::sin(a) * f.u(0.3f)};
    // The direction of travel along the ring at angle `a`, a quarter turn from the radius. For the
    // first head it points right and down, so the arrows run clockwise.
    const Vec2 dir{-std::sin(a), std::cos(a)};
    // `tip` is really the middle of the head's base on the ring: the point lies 0.08 ahead along
    // `dir`, and the two back corners 0.07 outside and inside the ring.
    S::inked_polygon(p,
                     {tip + dir * f.u(0.08f), tip + Vec2{std::cos(a), std::sin(a)} * f.u(0.07f),
                      tip - Vec2{std::cos(a), std::sin(a)} * f.u(0.07f)},
                     GOLD);
  }
  S::inked_ellipse(p, f.at(0.5f, 0.2f), {f.u(0.1f), f.u(0.08f)}, hex(0xD23A26));
  S::tuber(p, f.at(0.12f, 0.76f), f.at(0.36f, 0.72f), f.u(0.12f), hex(0xA0443A), 3);
  S::inked_blob(
      p, {f.at(0.7f, 0.66f), f.at(0.86f, 0.66f), f.at(0.8f, 0.84f), f.at(0.78f, 0.94f), f.at(0.76f, 0.84f)},
      hex(0xF0ECE0));
}

// ============================================================================
// Crafts
// ============================================================================

void charcoal_kiln(P& p) {
  F f{p};
  kiln(p, f, hex(0x4A4846), Color{1.f, 0.5f, 0.15f, 0.7f});
  // Painted after the kiln, so the four lumps lie in front of its right foot.
  S::heap(p, f.r(0.66f, 0.72f, 0.32f, 0.22f), hex(0x2E2A28), 4, 7);
}

void grain_fermentation(P& p) {
  F f{p};
  // A jar bubbling over, grain at its foot.
  S::jar(p, f.r(0.16f, 0.16f, 0.68f, 0.76f), hex(0x6A4A30), S::Mouth::Water, hex(0xD8C890));
  // Height repeats every two bubbles and radius every three, so no two of the five share both and
  // the froth looks uneven without any random numbers.
  for (int i = 0; i < 5; ++i)
    p.ring(f.at(0.34f + 0.08f * float(i), 0.08f + 0.05f * float(i % 2)), f.u(0.025f + 0.01f * float(i % 3)),
           f.u(0.01f), PAPER);
  S::grains(p, f.r(0.06f, 0.84f, 0.3f, 0.1f), GOLD, 9, f.u(0.035f), 11);
}

void iron_smelting(P& p) {
  F f{p};
  // A shaft furnace, molten iron running from its tap into a mould.
  S::inked_polygon(p, {f.at(0.2f, 0.9f), f.at(0.28f, 0.16f), f.at(0.6f, 0.16f), f.at(0.68f, 0.9f)},
                   hex(0x6A5A4E));
  for (int row = 0; row < 4; ++row)
    p.line(f.at(0.24f, 0.34f + 0.14f * float(row)), f.at(0.64f, 0.34f + 0.14f * float(row)),
           shade(hex(0x6A5A4E), 0.3f), f.u(0.01f));
  p.glow(f.at(0.44f, 0.14f), f.u(0.16f), Color{1.f, 0.5f, 0.15f, 0.8f});
  // The stream ends at y 0.84, the top of the mould. The mould is painted next and covers the
  // stream's end, then the bright ellipse shows the metal lying in it.
  p.brush_stroke({f.at(0.62f, 0.7f), f.at(0.76f, 0.74f), f.at(0.82f, 0.84f)}, f.u(0.06f), hex(0xF08A2A));
  S::inked_polygon(p, {f.at(0.7f, 0.84f), f.at(0.96f, 0.84f), f.at(0.94f, 0.94f), f.at(0.72f, 0.94f)}, IRON);
  p.ellipse(f.at(0.83f, 0.86f), {f.u(0.1f), f.u(0.02f)}, hex(0xF7C84A));
}

void glass_making(P& p) {
  F f{p};
  // A glowing gob of glass on the blowpipe, the pane it becomes beside it.
  S::inked_polygon(p, {f.at(0.56f, 0.16f), f.at(0.92f, 0.12f), f.at(0.94f, 0.6f), f.at(0.58f, 0.64f)},
                   hex(0xBFD8D8).with_alpha(0.75f));
  p.line(f.at(0.62f, 0.24f), f.at(0.7f, 0.34f), Color{1, 1, 1, 0.9f}, f.u(0.025f));
  p.line(f.at(0.06f, 0.92f), f.at(0.42f, 0.5f), S::ink(), f.u(0.04f));
  p.line(f.at(0.06f, 0.92f), f.at(0.42f, 0.5f), hex(0x8E979C), f.u(0.025f));
  // The pipe ends inside the gob, so the glow and then the gob must follow it to hide that end.
  p.glow(f.at(0.46f, 0.46f), f.u(0.2f), Color{1.f, 0.6f, 0.2f, 0.8f});
  S::inked_ellipse(p, f.at(0.46f, 0.46f), {f.u(0.1f), f.u(0.09f)}, hex(0xF7A84A));
}

// ============================================================================
// Trade
// ============================================================================

void double_entry(P& p) {
  F f{p};
  // An open ledger: what comes in written in red on the left, what goes out in ink on the right.
  book(p, f, hex(0x5A6E8A));
  // Each line drops 0.02 towards the spine, matching the way the pages dip there; the right page
  // mirrors the left.
  for (int i = 0; i < 4; ++i) {
    p.line(f.at(0.16f, 0.46f + 0.09f * float(i)), f.at(0.44f, 0.48f + 0.09f * float(i)), RED, f.u(0.018f));
    p.line(f.at(0.56f, 0.48f + 0.09f * float(i)), f.at(0.84f, 0.46f + 0.09f * float(i)), INK, f.u(0.018f));
  }
  S::inked_ellipse(p, f.at(0.82f, 0.18f), {f.u(0.1f), f.u(0.1f)}, hex(0xB87333));
  // The coin's square hole is a patch of paper colour, not a real opening. It is centred on the
  // coin: 0.795 + 0.025 = 0.82 and 0.155 + 0.025 = 0.18.
  p.rect(f.r(0.795f, 0.155f, 0.05f, 0.05f), PAPER);
}

// ============================================================================
// Defence
// ============================================================================

void barricade(P& p) {
  F f{p};
  // The chevaux-de-frise: sharpened stakes crossed through a beam.
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.46f));
  for (int i = 0; i < 4; ++i) {
    const float x = 0.18f + 0.21f * float(i);
    // Each stake is described upright and then turned about (x, 0.6) by 0.55 radians, about 32
    // degrees, one way and the other, so a pair crosses at that point. The lambda captures `x` and
    // `f` by reference and has to run before `turned` returns.
    for (float lean : {-0.55f, 0.55f})
      p.turned(f.at(x, 0.6f), lean, [&] {
        S::inked_polygon(p,
                         {f.at(x - 0.025f, 0.9f), f.at(x - 0.025f, 0.28f), f.at(x, 0.2f),
                          f.at(x + 0.025f, 0.28f), f.at(x + 0.025f, 0.9f)},
                         PLANK);
      });
  }
  // The beam's middle is 0.56 + 0.04 = 0.6, the height at which the stakes cross, and being
  // painted last it covers the crossings. Move one and the other has to follow.
  p.rounded_rect(f.r(0.04f, 0.56f, 0.92f, 0.08f), f.u(0.04f), shade(PLANK, 0.15f), S::ink(), S::ink_width(p));
}

void lime_burning(P& p) {
  F f{p};
  // A tall shaft kiln of stone fed from the top, white smoke over it and burnt lime raked out below.
  p.ground_shadow(f.at(0.4f, 0.92f), f.u(0.36f));
  S::inked_polygon(p, {f.at(0.12f, 0.92f), f.at(0.24f, 0.24f), f.at(0.56f, 0.24f), f.at(0.68f, 0.92f)},
                   hex(0x9A948A));
  for (int row = 0; row < 5; ++row)
    p.line(f.at(0.16f + 0.02f * float(row), 0.36f + 0.12f * float(row)),
           f.at(0.64f - 0.02f * float(row), 0.36f + 0.12f * float(row)), shade(hex(0x9A948A), 0.3f),
           f.u(0.01f));
  S::inked_blob(
      p, {f.at(0.3f, 0.92f), f.at(0.32f, 0.76f), f.at(0.4f, 0.72f), f.at(0.48f, 0.76f), f.at(0.5f, 0.92f)},
      hex(0x140C08));
  p.glow(f.at(0.4f, 0.86f), f.u(0.12f), Color{1.f, 0.8f, 0.5f, 0.7f});
  // These puffs grow from 0.06 to 0.10 but keep one alpha, which makes the smoke denser than that
  // of the brick kiln.
  for (int i = 0; i < 3; ++i)
    p.circle(f.at(0.4f + 0.08f * float(i), 0.16f - 0.05f * float(i)), f.u(0.06f + 0.02f * float(i)),
             hex(0xF2F0EA).with_alpha(0.85f));
  // A smooth heap, drawn last so that it lies in front of the kiln's foot.
  S::heap(p, f.r(0.6f, 0.66f, 0.38f, 0.28f), hex(0xF2EEE4), 0, 13);
}

void ranged_defense(P& p) {
  F f{p};
  // A quiver of arrows and a crossbow laid across a wall's top.
  S::inked_polygon(p, {f.at(0.04f, 0.7f), f.at(0.96f, 0.7f), f.at(0.96f, 0.94f), f.at(0.04f, 0.94f)},
                   hex(0x8A7A6A));
  // The battlements are 0.14 wide with gaps of 0.10. They reach down to 0.72, past the wall's top
  // at 0.70, and in the same colour, so they paint out the ink line there and join the wall.
  for (int i = 0; i < 4; ++i) p.rect(f.r(0.06f + 0.24f * float(i), 0.62f, 0.14f, 0.1f), hex(0x8A7A6A));
  // Quiver and arrows share one turned block, so they lean together; an arrow drawn outside it
  // would stand upright beside the quiver.
  p.turned(f.at(0.3f, 0.4f), -0.35f, [&] {
    S::inked_polygon(p, {f.at(0.2f, 0.2f), f.at(0.4f, 0.2f), f.at(0.38f, 0.6f), f.at(0.22f, 0.6f)},
                     hex(0x7A2F21));
    for (int i = 0; i < 4; ++i) {
      p.line(f.at(0.24f + 0.04f * float(i), 0.22f), f.at(0.24f + 0.04f * float(i), 0.06f), WOOD, f.u(0.015f));
      p.polygon({f.at(0.22f + 0.04f * float(i), 0.08f), f.at(0.24f + 0.04f * float(i), 0.02f),
                 f.at(0.26f + 0.04f * float(i), 0.08f)},
                RED);
    }
  });
  p.line(f.at(0.48f, 0.52f), f.at(0.96f, 0.42f), S::ink(), f.u(0.05f));
  p.line(f.at(0.48f, 0.52f), f.at(0.96f, 0.42f), PLANK, f.u(0.032f));
  p.arc(f.at(0.9f, 0.44f), f.u(0.16f), PI * 0.55f, PI * 1.35f, S::ink(), f.u(0.03f));
}

void bastion(P& p) {
  F f{p};
  // A star-shaped fort seen from above: its bastions reach out to see along the walls.
  std::vector<Vec2> star;
  // Ten corners, 36 degrees apart, alternate between an outer radius of 0.44 and an inner one of
  // 0.26, which makes a star of five points. The first points straight up, to y 0.52 - 0.44 =
  // 0.08.
  for (int i = 0; i < 10; ++i) {
    const float a = -PI / 2 + PI * float(i) / 5.f;
    const float r = f.u(i % 2 == 0 ? 0.44f : 0.26f);
    star.push_back({f.at(0.5f, 0.52f).x + std::cos(a) * r, f.at(0.5f, 0.52f).y + std::sin(a) * r});
  }
  S::inked_polygon(p, star, hex(0x8A7A6A));
  std::vector<Vec2> inner;
  // Shrinks every corner towards the star's centre by 0.62, so the outer radius 0.44 becomes about
  // 0.27 and the rampart follows the outline. The centre must be the one used for the star, or the
  // yard would sit off the middle.
  for (const Vec2& q : star) inner.push_back(f.at(0.5f, 0.52f) + (q - f.at(0.5f, 0.52f)) * 0.62f);
  S::inked_polygon(p, inner, hex(0x6A8A4A));
  p.rect(f.r(0.46f, 0.42f, 0.08f, 0.12f), RED);
}

void black_powder(P& p) {
  F f{p};
  // A round iron bomb with its lit fuse, powder spilt from a paper twist.
  S::inked_ellipse(p, f.at(0.46f, 0.6f), {f.u(0.3f), f.u(0.3f)}, hex(0x2E2A28));
  // A faint arc from 198 to 261 degrees, the upper left of the ball, in keeping with the light on
  // the other shapes.
  p.arc(f.at(0.46f, 0.6f), f.u(0.2f), PI * 1.1f, PI * 1.45f, Color{1, 1, 1, 0.4f}, f.u(0.04f));
  S::inked_polygon(p, {f.at(0.56f, 0.26f), f.at(0.66f, 0.26f), f.at(0.66f, 0.34f), f.at(0.56f, 0.34f)}, IRON);
  p.curve({f.at(0.62f, 0.26f), f.at(0.72f, 0.14f), f.at(0.82f, 0.12f)}, PAPER, f.u(0.02f));
  // The glow goes under the spark, so the spark keeps a sharp edge.
  p.glow(f.at(0.84f, 0.11f), f.u(0.1f), Color{1, 0.7f, 0.2f, 0.9f});
  p.circle(f.at(0.84f, 0.11f), f.u(0.03f), hex(0xF7C84A));
  S::grains(p, f.r(0.76f, 0.8f, 0.2f, 0.12f), hex(0x4A4A4A), 8, f.u(0.03f), 17);
}

// ============================================================================
// The stove
// ============================================================================

void fire_control(P& p) {
  F f{p};
  // A pot over a low fire and the poker that tends it.
  S::pot(p, f.r(0.14f, 0.12f, 0.72f, 0.5f), IRON, true);
  p.flame(f.at(0.36f, 0.9f), f.u(0.18f), f.u(0.2f));
  p.flame(f.at(0.62f, 0.9f), f.u(0.14f), f.u(0.14f));
  // The poker comes last and passes in front of the flames.
  p.line(f.at(0.96f, 0.6f), f.at(0.54f, 0.92f), IRON, f.u(0.03f));
}

void hearth_storage(P& p) {
  F f{p};
  // Shelves by the stove: jars and a basket put away in order.
  for (int tier = 0; tier < 2; ++tier)
    p.rounded_rect(f.r(0.06f, 0.44f + 0.4f * float(tier), 0.88f, 0.06f), f.u(0.02f), PLANK, S::ink(),
                   S::ink_width(p) * 0.8f);
  // Everything stored here stands on a shelf because its top plus its height equals the shelf's
  // top: 0.14 + 0.30 and 0.18 + 0.26 give 0.44, and below 0.56 + 0.28 and 0.60 + 0.24 give 0.84.
  // Keep that sum when resizing a piece.
  S::jar(p, f.r(0.1f, 0.14f, 0.24f, 0.3f), hex(0x6A4A30), S::Mouth::Lid, hex(0xC8A070));
  S::jar(p, f.r(0.38f, 0.18f, 0.2f, 0.26f), hex(0x4E6A4A), S::Mouth::Lid, hex(0xC8A070));
  S::bottle(p, f.r(0.64f, 0.14f, 0.2f, 0.3f), hex(0x8A5A36), Color{}, false);
  // The spill colour has zero alpha, since a stored sack should show nothing heaped before it.
  S::sack(p, f.r(0.14f, 0.56f, 0.26f, 0.28f), hex(0xB89A6A), Color{0, 0, 0, 0});
  S::box(p, f.r(0.5f, 0.6f, 0.36f, 0.24f), hex(0x9A6A3A), IRON);
}

void home_stewing(P& p) {
  F f{p};
  // The clay stewpot at a simmer, its lid lifted by the steam.
  S::jar(p, f.r(0.12f, 0.3f, 0.76f, 0.64f), hex(0x6A4A3A), S::Mouth::Water, hex(0xB87A4A));
  // The lid is tilted by 0.35 radians, about 20 degrees, around a point 0.04 to the right of its
  // own middle.
  p.turned(f.at(0.7f, 0.2f), 0.35f, [&] {
    S::inked_ellipse(p, f.at(0.66f, 0.2f), {f.u(0.22f), f.u(0.06f)}, hex(0x7A5A42));
  });
  for (int i = 0; i < 3; ++i)
    p.curve({f.at(0.3f + 0.12f * float(i), 0.3f), f.at(0.34f + 0.12f * float(i), 0.18f),
             f.at(0.3f + 0.12f * float(i), 0.06f)},
            Color{1, 1, 1, 0.6f}, f.u(0.025f));
}

void hunting_cookery(P& p) {
  F f{p};
  // Game on a spit over the campfire.
  for (float x : {0.14f, 0.86f}) {
    // The two legs cross at about y 0.56 and spread again above it, so the spit at 0.38 lies in
    // the fork.
    p.line(f.at(x - 0.06f, 0.9f), f.at(x + 0.04f, 0.34f), PLANK, f.u(0.03f));
    p.line(f.at(x + 0.06f, 0.9f), f.at(x - 0.04f, 0.34f), PLANK, f.u(0.03f));
  }
  p.line(f.at(0.06f, 0.38f), f.at(0.94f, 0.38f), IRON, f.u(0.025f));
  // Painted over the spit, so the rod seems to run through the meat. The sticks likewise follow
  // the flame and cover its foot.
  S::inked_ellipse(p, f.at(0.5f, 0.42f), {f.u(0.24f), f.u(0.12f)}, hex(0xB8643A));
  p.flame(f.at(0.5f, 0.92f), f.u(0.3f), f.u(0.32f));
  S::sticks(p, f.r(0.24f, 0.8f, 0.52f, 0.14f), PLANK, hex(0x6A4A2A), 3);
}

void jerky_cookery(P& p) {
  F f{p};
  // Strips of meat hung in the smoke over embers.
  p.line(f.at(0.04f, 0.14f), f.at(0.96f, 0.14f), PLANK, f.u(0.03f));
  // The strips start at the pole's height, 0.14, and their lower corners differ, 0.56 against
  // 0.52, for a ragged cut.
  for (int i = 0; i < 4; ++i)
    S::inked_polygon(p,
                     {f.at(0.16f + 0.2f * float(i), 0.14f), f.at(0.26f + 0.2f * float(i), 0.14f),
                      f.at(0.24f + 0.2f * float(i), 0.56f), f.at(0.17f + 0.2f * float(i), 0.52f)},
                     hex(0x8E3A22));
  for (int i = 0; i < 3; ++i)
    p.curve({f.at(0.3f + 0.2f * float(i), 0.86f), f.at(0.34f + 0.2f * float(i), 0.72f),
             f.at(0.3f + 0.2f * float(i), 0.6f)},
            hex(0x9A9690).with_alpha(0.7f), f.u(0.03f));
  // The coals follow the smoke to cover where it starts, and the glow follows the coals to light
  // them.
  S::heap(p, f.r(0.14f, 0.8f, 0.72f, 0.16f), hex(0x3A2A22), 5, 19);
  p.glow(f.at(0.5f, 0.9f), f.u(0.2f), Color{1.f, 0.45f, 0.1f, 0.7f});
}

void harvest_feast(P& p) {
  F f{p};
  // A table laid for the harvest: the great pot, a fish and bowls round it.
  S::inked_polygon(p, {f.at(0.02f, 0.62f), f.at(0.98f, 0.62f), f.at(0.9f, 0.76f), f.at(0.1f, 0.76f)},
                   hex(0x7A2F21));
  S::pot(p, f.r(0.28f, 0.18f, 0.44f, 0.46f), IRON, false);
  // The pot is drawn without a lid so that this mound of food can show at its mouth; it has to
  // come after the pot.
  p.blob({f.at(0.36f, 0.36f), f.at(0.5f, 0.3f), f.at(0.64f, 0.36f)}, hex(0xC8782E));
  S::bowl(p, f.r(0.02f, 0.36f, 0.24f, 0.3f), hex(0xE8E4D8), hex(0xF0CC5A), false);
  S::bowl(p, f.r(0.74f, 0.36f, 0.24f, 0.3f), hex(0xE8E4D8), hex(0xD23A26), false);
  for (int i = 0; i < 2; ++i)
    p.line(f.at(0.4f + 0.2f * float(i), 0.14f), f.at(0.44f + 0.2f * float(i), 0.02f), Color{1, 1, 1, 0.6f},
           f.u(0.02f));
}

// The unknown node: a closed book with a flame on its cover.
void unknown_knowledge(P& p) {
  F f{p};
  S::inked_polygon(p, {f.at(0.2f, 0.12f), f.at(0.8f, 0.12f), f.at(0.8f, 0.9f), f.at(0.2f, 0.9f)},
                   hex(0x5A3A2A));
  p.flame(f.at(0.5f, 0.68f), f.u(0.2f), f.u(0.3f));
}

// ============================================================================
// The table
// ============================================================================

struct Node {
  // The table reads `id` and `name` by these names to build its index and to answer name lookups.
  // Both point at string literals, which last as long as the program.
  const char* id;
  const char* name;
  // Called without a check, and an empty std::function throws when called, so every row needs a
  // painter.
  std::function<void(P&)> paint;
};

// Built on the first call and deliberately never deleted, so references and row pointers taken
// from it stay good even while the program shuts down. A new picture needs a painter and a row
// here; the row's place decides its place in ids(). The id is what callers must pass and may
// differ from the function's name: "clean_water_knowledge" is painted by clean_water.
const StandInTable<Node>& table() {
  static const auto* const t = new StandInTable<Node>{
      {"seed_selection", "选种", seed_selection},
      {"farmyard_manure", "农家积肥", farmyard_manure},
      {"clean_water_knowledge", "净水常识", clean_water},
      {"simple_fertilizer", "简易化肥", simple_fertilizer},
      {"simple_irrigation", "简易灌溉", simple_irrigation},
      {"alkali_soil_control", "草木灰改碱", alkali_soil},
      {"crop_rotation", "轮作催苗", crop_rotation},
      {"charcoal_kiln", "闷窑烧炭", charcoal_kiln},
      {"grain_fermentation", "粮食发酵", grain_fermentation},
      {"iron_smelting", "土法炼铁", iron_smelting},
      {"glass_making", "土法烧玻璃", glass_making},
      {"double_entry_ledger", "复式记账", double_entry},
      {"barricade_layout", "拒马阵列", barricade},
      {"lime_burning", "烧石灰", lime_burning},
      {"ranged_defense", "弓弩轮守", ranged_defense},
      {"bastion_defense", "棱堡布防", bastion},
      {"black_powder", "土法火药", black_powder},
      {"fire_control", "火候", fire_control},
      {"hearth_storage", "灶边储物", hearth_storage},
      {"home_stewing", "家常炖煮", home_stewing},
      {"hunting_cookery", "野味烹法", hunting_cookery},
      {"jerky_cookery", "肉干入馔", jerky_cookery},
      {"harvest_feast", "丰收家宴", harvest_feast},
  };
  return *t;
}

}  // namespace

// The reference is to the table's own list, so callers may keep it without copying.
const std::vector<std::string>& StandInTechIcons::ids() { return table().ids(); }

// False doesn't mean that paint() will draw nothing: it still paints the closed book for such an
// id.
bool StandInTechIcons::knows(std::string_view id) { return table().knows(id); }

// Each row has a name, so an empty result means the id is unknown.
std::string StandInTechIcons::name(std::string_view id) { return table().name(id); }

void StandInTechIcons::paint(std::string_view id, StandInPainter& p) {
  // A found row paints and returns at once, so the fallback below runs only when the lookup gives
  // null.
  if (const Node* n = table().find(id)) return n->paint(p);
  unknown_knowledge(p);
}

}  // namespace tv::ui
