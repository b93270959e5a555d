/*
 * Paints a picture for an action id and gives the action's display name. One table ties each id to
 * its name and its painting function, and knows, name and paint all look it up through find, which
 * also accepts the locked form an action may have. The painting functions keep no state: each
 * builds its picture from back to front, so the order of calls decides what covers what. An id
 * that find does not know still gets a default picture.
 */
#include "ui/components/kit/StandInActionIcons.h"

// Sections: palette and small figures · the store's actions · the hub's
// cards · the table.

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
constexpr float PI = 3.14159265f;

// ============================================================================
// Palette and small figures
// ============================================================================

using stand_in::hex;
using stand_in::light;
using stand_in::shade;

const Color INK = UIStyle::COLOR_INK;
const Color PAPER = UIStyle::COLOR_CARD_PAPER;
const Color WOOD = UIStyle::COLOR_OLD_WOOD;
const Color RED = UIStyle::COLOR_STAMP_RED;
const Color GOLD = UIStyle::COLOR_GRAIN_GOLD;
const Color GREEN = UIStyle::COLOR_LIFE_GREEN;
// From here the colours are literals used by these icons alone; the ones above come from the UI
// tokens and change with them.
const Color PLANK = hex(0x8A5E36);
const Color IRON = hex(0x4A4642);
const Color WATER = hex(0x6FA4B8);
const Color SKIN = hex(0xD8AA80);

using F = stand_in::Frame;

// A small standing person: a head over a robe, seen from the front.
void person(P& p, Vec2 feet, float height, Color robe) {
  // Every measure is a share of the height, counted up from the feet, so a figure scales as a
  // whole. The hair is centred at 0.94 with a half-height of 0.06, which puts its top at exactly
  // the full height.
  const float h = height;
  S::inked_blob(p,
                {{feet.x - h * 0.1f, feet.y - h * 0.72f},
                 {feet.x + h * 0.1f, feet.y - h * 0.72f},
                 {feet.x + h * 0.22f, feet.y},
                 {feet.x - h * 0.22f, feet.y}},
                robe);
  S::inked_ellipse(p, {feet.x, feet.y - h * 0.84f}, {h * 0.13f, h * 0.14f}, SKIN);
  p.ellipse({feet.x, feet.y - h * 0.94f}, {h * 0.13f, h * 0.06f}, INK);
}

void abacus(P& p, F& f, Rect2 r) {
  S::inked_polygon(p, {r.pos, {r.pos.x + r.size.x, r.pos.y}, r.pos + r.size, {r.pos.x, r.pos.y + r.size.y}},
                   PLANK);
  p.rect({{r.pos.x + f.u(0.03f), r.pos.y + f.u(0.03f)}, {r.size.x - f.u(0.06f), r.size.y - f.u(0.06f)}},
         hex(0xE8D4A8));
  p.line({r.pos.x, r.pos.y + r.size.y * 0.35f}, {r.pos.x + r.size.x, r.pos.y + r.size.y * 0.35f}, WOOD,
         f.u(0.02f));
  for (int i = 0; i < 5; ++i) {
    // The five rods stand at 0.15, 0.325, 0.5, 0.675 and 0.85 of the width, the same margin left
    // and right.
    const float x = r.pos.x + r.size.x * (0.15f + 0.175f * float(i));
    p.line({x, r.pos.y}, {x, r.pos.y + r.size.y}, WOOD, f.u(0.01f));
    p.ellipse({x, r.pos.y + r.size.y * 0.2f}, {f.u(0.03f), f.u(0.02f)}, RED);
    // Adding i % 2 pushes the lower beads of the odd rods down one step: even rods have them at
    // 0.55 and 0.75 of the height, odd rods at 0.75 and 0.95, so the abacus looks in use.
    for (int k = 0; k < 2; ++k)
      p.ellipse({x, r.pos.y + r.size.y * (0.55f + 0.2f * float(k + (i % 2)))}, {f.u(0.03f), f.u(0.02f)},
                shade(RED, 0.3f));
  }
}

// ============================================================================
// The store's actions
// ============================================================================

void counting_house(P& p) {
  F f{p};
  // A desk set against the wall: the abacus, the ledger open and the brush on its rest.
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.46f));
  S::inked_polygon(p, {f.at(0.06f, 0.56f), f.at(0.94f, 0.56f), f.at(0.94f, 0.64f), f.at(0.06f, 0.64f)},
                   PLANK);
  for (float x : {0.12f, 0.82f}) p.rect(f.r(x, 0.64f, 0.06f, 0.28f), shade(PLANK, 0.2f));
  abacus(p, f, f.r(0.08f, 0.2f, 0.4f, 0.3f));
  // The middle points lie lower than the ends, 0.44 against 0.4 on the top edge, which gives the
  // sag of an open book at its fold.
  S::inked_polygon(p,
                   {f.at(0.52f, 0.4f), f.at(0.72f, 0.44f), f.at(0.92f, 0.4f), f.at(0.92f, 0.54f),
                    f.at(0.72f, 0.56f), f.at(0.52f, 0.54f)},
                   hex(0xF0E2C0));
  // The strokes stand at x 0.56, 0.61 and 0.66, all on the left page, short of the fold at 0.72.
  for (int i = 0; i < 3; ++i)
    p.line(f.at(0.56f + 0.05f * float(i), 0.44f), f.at(0.56f + 0.05f * float(i), 0.52f), INK, f.u(0.01f));
  p.line(f.at(0.76f, 0.36f), f.at(0.96f, 0.2f), WOOD, f.u(0.025f));
}

void build_rack(P& p) {
  F f{p};
  // Poles going up and the hammer that raises them.
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.44f));
  for (float x : {0.16f, 0.56f})
    p.rounded_rect(f.r(x, 0.28f, 0.06f, 0.64f), f.u(0.02f), PLANK, S::ink(), S::ink_width(p) * 0.8f);
  // The same line is drawn twice, wide in ink and then narrower in colour, which leaves an ink
  // edge of (0.05 - 0.03) / 2 = 0.01 on each side. In the other order the ink would hide the wood.
  p.line(f.at(0.12f, 0.36f), f.at(0.66f, 0.36f), S::ink(), f.u(0.05f));
  p.line(f.at(0.12f, 0.36f), f.at(0.66f, 0.36f), light(PLANK, 0.1f), f.u(0.03f));
  // Handle and head share one turn, so they tilt together and stay joined. The head comes second
  // and overlaps the handle's top, reaching 0.38 where the handle starts at 0.36.
  p.turned(f.at(0.78f, 0.5f), -0.6f, [&] {
    p.rounded_rect(f.r(0.75f, 0.36f, 0.06f, 0.5f), f.u(0.02f), hex(0xA87848), S::ink(),
                   S::ink_width(p) * 0.8f);
    S::inked_polygon(p, {f.at(0.64f, 0.26f), f.at(0.92f, 0.26f), f.at(0.92f, 0.38f), f.at(0.64f, 0.38f)},
                     IRON);
  });
}

void organize(P& p) {
  F f{p};
  // Crates stacked square and a broom leaning on them.
  S::box(p, f.r(0.06f, 0.5f, 0.44f, 0.42f), PLANK, IRON);
  // Starts at 0.48, just before the first crate ends at 0.5, so no gap shows between the two.
  S::box(p, f.r(0.48f, 0.54f, 0.4f, 0.38f), hex(0x9A6A3A), IRON);
  S::box(p, f.r(0.22f, 0.14f, 0.4f, 0.38f), hex(0x7A5030), IRON);
  p.line(f.at(0.94f, 0.1f), f.at(0.72f, 0.7f), S::ink(), f.u(0.04f));
  p.line(f.at(0.94f, 0.1f), f.at(0.72f, 0.7f), hex(0xA87848), f.u(0.025f));
  // Covers the stick's lower end at 0.72, 0.7, so it has to follow both strokes of the stick.
  S::inked_polygon(p, {f.at(0.66f, 0.66f), f.at(0.8f, 0.72f), f.at(0.76f, 0.94f), f.at(0.56f, 0.9f)},
                   hex(0xC8B070));
}

void ration(P& p) {
  F f{p};
  // A ladle pouring porridge into a waiting bowl.
  S::bowl(p, f.r(0.06f, 0.4f, 0.6f, 0.56f), hex(0x8A5A36), hex(0xE0C070), true);
  p.turned(f.at(0.7f, 0.3f), 0.5f, [&] {
    p.line(f.at(0.7f, 0.28f), f.at(0.98f, 0.06f), S::ink(), f.u(0.05f));
    p.line(f.at(0.7f, 0.28f), f.at(0.98f, 0.06f), WOOD, f.u(0.03f));
    S::inked_ellipse(p, f.at(0.64f, 0.32f), {f.u(0.12f), f.u(0.08f)}, WOOD);
  });
  // Drawn outside the turn, so these points are not tilted with the ladle. The colour matches the
  // one given to the bowl, which makes the stream and the bowl's filling read as one food; change
  // both together.
  p.brush_stroke({f.at(0.56f, 0.4f), f.at(0.46f, 0.5f), f.at(0.4f, 0.58f)}, f.u(0.05f), hex(0xE0C070));
}

void dry_food(P& p) {
  F f{p};
  // Slices of sweet potato laid on a flat basket under the sun.
  p.glow(f.at(0.78f, 0.2f), f.u(0.2f), hex(0xF6E2B0).with_alpha(0.8f));
  for (int i = 0; i < 8; ++i) {
    // Eight rays, 45 degrees apart. Each runs from 0.11 to 0.16 out from the centre, which leaves
    // a gap of 0.03 round the disc of 0.08 drawn next.
    const float a = 2 * PI * float(i) / 8.f;
    p.line({f.at(0.78f, 0.2f).x + std::cos(a) * f.u(0.11f), f.at(0.78f, 0.2f).y + std::sin(a) * f.u(0.11f)},
           {f.at(0.78f, 0.2f).x + std::cos(a) * f.u(0.16f), f.at(0.78f, 0.2f).y + std::sin(a) * f.u(0.16f)},
           hex(0xD88A2A), f.u(0.025f));
  }
  S::inked_ellipse(p, f.at(0.78f, 0.2f), {f.u(0.08f), f.u(0.08f)}, hex(0xE8A030));
  S::inked_ellipse(p, f.at(0.46f, 0.7f), {f.u(0.42f), f.u(0.2f)}, hex(0xB89A5E));
  p.outline_ellipse(f.at(0.46f, 0.7f), {f.u(0.34f), f.u(0.15f)}, hex(0x8C6F4F), f.u(0.012f));
  // The odd slices sit 0.06 lower and take the darker colour, so one loop gives two staggered
  // rows: x 0.24, 0.42 and 0.6 above, 0.33, 0.51 and 0.69 below.
  for (int i = 0; i < 6; ++i)
    S::inked_ellipse(p, f.at(0.24f + 0.09f * float(i), 0.66f + 0.06f * float(i % 2)),
                     {f.u(0.06f), f.u(0.035f)}, i % 2 ? hex(0xD98A3A) : hex(0xE8A24A));
}

void to_market(P& p) {
  F f{p};
  // The market's banner on its pole, coins under it.
  p.line(f.at(0.2f, 0.06f), f.at(0.2f, 0.94f), S::ink(), f.u(0.05f));
  p.line(f.at(0.2f, 0.06f), f.at(0.2f, 0.94f), PLANK, f.u(0.03f));
  p.line(f.at(0.2f, 0.12f), f.at(0.78f, 0.12f), PLANK, f.u(0.025f));
  // The middle of the lower edge is at 0.52 while its corners are at 0.6, which cuts the notch of
  // a swallow-tailed banner.
  S::inked_polygon(
      p, {f.at(0.26f, 0.14f), f.at(0.74f, 0.14f), f.at(0.74f, 0.6f), f.at(0.5f, 0.52f), f.at(0.26f, 0.6f)},
      RED);
  p.ring(f.at(0.5f, 0.32f), f.u(0.09f), f.u(0.02f), GOLD);
  // Centred on the ring: 0.47 + 0.03 = 0.5 and 0.29 + 0.03 = 0.32. Move the two together.
  p.rect(f.r(0.47f, 0.29f, 0.06f, 0.06f), GOLD);
  for (int i = 0; i < 3; ++i) {
    // The coins climb to the right, at 0.5, 0.84, then 0.64, 0.79, then 0.78, 0.74, and each
    // overlaps the one before it.
    const Vec2 c = f.at(0.5f + 0.14f * float(i), 0.84f - 0.05f * float(i));
    S::inked_ellipse(p, c, {f.u(0.1f), f.u(0.05f)}, hex(0xB87333));
  }
}

// ============================================================================
// The hub's cards
// ============================================================================

void family(P& p) {
  F f{p};
  // A roof over three: the master, his wife and the little one.
  p.roof(f.r(0.06f, 0.08f, 0.88f, 0.22f), UIStyle::COLOR_BUILD_TAB_INACTIVE, INK);
  person(p, f.at(0.3f, 0.92f), f.u(0.56f), hex(0x2F4A5A));
  person(p, f.at(0.7f, 0.92f), f.u(0.54f), hex(0x5E8A6A));
  // Drawn last and with the feet a little lower, at 0.94 against 0.92, so the child stands in
  // front of the adults.
  person(p, f.at(0.5f, 0.94f), f.u(0.36f), hex(0xC8503A));
}

void day_work(P& p) {
  F f{p};
  // A carrying pole with two buckets of water: the day's first work.
  p.curve({f.at(0.04f, 0.3f), f.at(0.5f, 0.2f), f.at(0.96f, 0.3f)}, S::ink(), f.u(0.05f));
  p.curve({f.at(0.04f, 0.3f), f.at(0.5f, 0.2f), f.at(0.96f, 0.3f)}, hex(0xA87848), f.u(0.032f));
  // Every part of a bucket is an offset from x, and 0.2 and 0.8 lie equally far from the middle,
  // so the two sides match.
  for (float x : {0.2f, 0.8f}) {
    p.line(f.at(x, 0.28f), f.at(x - 0.12f, 0.52f), INK, f.u(0.012f));
    p.line(f.at(x, 0.28f), f.at(x + 0.12f, 0.52f), INK, f.u(0.012f));
    S::inked_polygon(
        p, {f.at(x - 0.15f, 0.52f), f.at(x + 0.15f, 0.52f), f.at(x + 0.12f, 0.88f), f.at(x - 0.12f, 0.88f)},
        PLANK);
    p.ellipse(f.at(x, 0.53f), {f.u(0.13f), f.u(0.03f)}, WATER);
    // Halfway down, at y 0.7, the tapering bucket reaches 0.135 to each side, so a hoop of 0.14
    // just passes its edges.
    p.line(f.at(x - 0.14f, 0.7f), f.at(x + 0.14f, 0.7f), IRON, f.u(0.025f));
  }
}

void rest(P& p) {
  F f{p};
  // A sleeping mat with its pillow under the moon.
  p.glow(f.at(0.76f, 0.2f), f.u(0.2f), hex(0xE9DDB5).with_alpha(0.6f));
  // Sweeps 1.2 PI, or 216 degrees, through the left side; the open right side makes it a crescent.
  p.arc(f.at(0.76f, 0.2f), f.u(0.09f), PI * 0.35f, PI * 1.55f, hex(0xD8C890), f.u(0.05f));
  S::inked_polygon(p, {f.at(0.06f, 0.66f), f.at(0.76f, 0.56f), f.at(0.96f, 0.74f), f.at(0.24f, 0.88f)},
                   hex(0xC8A860));
  for (int i = 1; i < 6; ++i)
    p.line(f.at(0.06f + 0.12f * float(i), 0.66f - 0.018f * float(i)),
           f.at(0.24f + 0.12f * float(i), 0.88f - 0.025f * float(i)), hex(0x9A7A40), f.u(0.01f));
  S::inked_ellipse(p, f.at(0.24f, 0.64f), {f.u(0.13f), f.u(0.06f)}, hex(0x5A6E8A));
}

void council(P& p) {
  F f{p};
  // The council's table: a scroll laid open and a brush, two cups.
  S::inked_polygon(p, {f.at(0.04f, 0.56f), f.at(0.96f, 0.56f), f.at(0.86f, 0.72f), f.at(0.14f, 0.72f)},
                   hex(0x7A2F21));
  // The legs start at the table top's lower edge, y 0.72, and stay inside its narrower span there,
  // 0.14 to 0.86.
  for (float x : {0.18f, 0.78f}) p.rect(f.r(x, 0.72f, 0.05f, 0.2f), shade(hex(0x7A2F21), 0.3f));
  S::inked_polygon(p, {f.at(0.22f, 0.4f), f.at(0.68f, 0.4f), f.at(0.68f, 0.6f), f.at(0.22f, 0.6f)},
                   hex(0xF0E2C0));
  for (int i = 0; i < 4; ++i)
    p.line(f.at(0.28f + 0.1f * float(i), 0.44f), f.at(0.28f + 0.1f * float(i), 0.56f), INK, f.u(0.012f));
  p.line(f.at(0.7f, 0.56f), f.at(0.92f, 0.3f), WOOD, f.u(0.025f));
  S::inked_ellipse(p, f.at(0.12f, 0.52f), {f.u(0.05f), f.u(0.04f)}, hex(0xE8E4D8));
}

void people(P& p) {
  F f{p};
  // Hands of the estate: three people side by side, one with a hoe.
  person(p, f.at(0.22f, 0.92f), f.u(0.52f), hex(0x7A6A3A));
  person(p, f.at(0.5f, 0.9f), f.u(0.6f), hex(0x4A5A6A));
  person(p, f.at(0.78f, 0.92f), f.u(0.52f), hex(0x6A4A3A));
  p.line(f.at(0.92f, 0.2f), f.at(0.84f, 0.8f), PLANK, f.u(0.03f));
  // The blade is centred on the handle's upper end at 0.92, 0.2 and drawn over it, so a change to
  // one needs the same change to the other.
  S::inked_polygon(p, {f.at(0.86f, 0.16f), f.at(0.98f, 0.16f), f.at(0.96f, 0.24f), f.at(0.88f, 0.24f)},
                   hex(0x8E979C));
}

void ledger(P& p) {
  F f{p};
  // The household's ledger, bound with thread, a field and a house drawn on its cover.
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.4f));
  S::inked_polygon(p, {f.at(0.18f, 0.12f), f.at(0.82f, 0.12f), f.at(0.82f, 0.88f), f.at(0.18f, 0.88f)},
                   hex(0x5A6E8A));
  for (int i = 0; i < 4; ++i) p.circle(f.at(0.24f, 0.22f + 0.2f * float(i)), f.u(0.02f), PAPER);
  S::inked_polygon(p, {f.at(0.36f, 0.2f), f.at(0.74f, 0.2f), f.at(0.74f, 0.6f), f.at(0.36f, 0.6f)},
                   hex(0xF0E2C0));
  p.polygon({f.at(0.4f, 0.38f), f.at(0.5f, 0.28f), f.at(0.6f, 0.38f)}, RED);
  p.rect(f.r(0.43f, 0.38f, 0.14f, 0.1f), RED);
  // The rows lie at 0.52, 0.55 and 0.58, just inside the panel, which ends at 0.6.
  for (int i = 0; i < 3; ++i)
    p.line(f.at(0.4f, 0.52f + 0.03f * float(i)), f.at(0.7f, 0.52f + 0.03f * float(i)), GREEN, f.u(0.012f));
}

void risk(P& p) {
  F f{p};
  // The alarm: a fence with a red flag run up on it, and the gong.
  for (int i = 0; i < 5; ++i) {
    // Posts stand at 0.1, 0.3, 0.5, 0.7 and 0.9, each 0.08 wide, which leaves gaps of 0.12.
    const float x = 0.1f + 0.2f * float(i);
    S::inked_polygon(p,
                     {f.at(x - 0.04f, 0.92f), f.at(x - 0.04f, 0.56f), f.at(x, 0.48f), f.at(x + 0.04f, 0.56f),
                      f.at(x + 0.04f, 0.92f)},
                     PLANK);
  }
  p.line(f.at(0.04f, 0.7f), f.at(0.96f, 0.7f), WOOD, f.u(0.03f));
  // Shares x 0.3 with the second post and starts at 0.5, just under that post's tip at 0.48, so
  // the flagpole seems to be fixed to the fence.
  p.line(f.at(0.3f, 0.5f), f.at(0.3f, 0.06f), WOOD, f.u(0.03f));
  S::inked_polygon(p, {f.at(0.31f, 0.08f), f.at(0.62f, 0.16f), f.at(0.31f, 0.26f)}, RED);
  S::inked_ellipse(p, f.at(0.74f, 0.3f), {f.u(0.12f), f.u(0.12f)}, GOLD);
  p.circle(f.at(0.74f, 0.3f), f.u(0.04f), shade(GOLD, 0.3f));
}

void compass(P& p) {
  F f{p};
  // A geomancer's compass: the round plate and its needle.
  S::inked_ellipse(p, f.at(0.5f, 0.52f), {f.u(0.42f), f.u(0.42f)}, hex(0xC8A050));
  p.ring(f.at(0.5f, 0.52f), f.u(0.32f), f.u(0.012f), INK);
  p.ring(f.at(0.5f, 0.52f), f.u(0.22f), f.u(0.012f), INK);
  for (int i = 0; i < 8; ++i) {
    // The eight marks run from 0.24 to 0.3, between the rings at 0.22 and 0.32 without touching
    // them.
    const float a = PI / 4 * float(i);
    p.line({f.at(0.5f, 0.52f).x + std::cos(a) * f.u(0.24f), f.at(0.5f, 0.52f).y + std::sin(a) * f.u(0.24f)},
           {f.at(0.5f, 0.52f).x + std::cos(a) * f.u(0.3f), f.at(0.5f, 0.52f).y + std::sin(a) * f.u(0.3f)},
           INK, f.u(0.015f));
  }
  // The two needle halves share one base at y 0.52 and reach 0.2 up and 0.2 down; the gold hub
  // comes last to cover the join.
  p.polygon({f.at(0.5f, 0.32f), f.at(0.54f, 0.52f), f.at(0.46f, 0.52f)}, RED);
  p.polygon({f.at(0.5f, 0.72f), f.at(0.54f, 0.52f), f.at(0.46f, 0.52f)}, IRON);
  p.circle(f.at(0.5f, 0.52f), f.u(0.03f), GOLD);
}

void hunt(P& p) {
  F f{p};
  // A bow with an arrow nocked, and the paw print it follows.
  p.arc(f.at(0.72f, 0.46f), f.u(0.4f), PI * 0.7f, PI * 1.3f, S::ink(), f.u(0.07f));
  p.arc(f.at(0.72f, 0.46f), f.u(0.4f), PI * 0.7f, PI * 1.3f, hex(0x8A5A2A), f.u(0.045f));
  const Vec2 c = f.at(0.72f, 0.46f);
  // The upper end of the bow, worked out from the arc's own centre, radius and end angle. With y
  // growing downward, the sine of 1.3 PI is about -0.81, so the point lies above the centre. A
  // change to the arc has to be repeated here.
  const Vec2 top{c.x + std::cos(PI * 1.3f) * f.u(0.4f), c.y + std::sin(PI * 1.3f) * f.u(0.4f)};
  // The lower end is the upper one mirrored about the centre's y. This holds because 0.7 PI and
  // 1.3 PI lie equally far from PI, so both ends share one x.
  p.line(top, {top.x, c.y * 2 - top.y}, PAPER, f.u(0.012f));
  p.line(f.at(0.2f, 0.46f), f.at(0.8f, 0.46f), WOOD, f.u(0.02f));
  S::inked_polygon(p, {f.at(0.14f, 0.46f), f.at(0.22f, 0.42f), f.at(0.22f, 0.5f)}, hex(0x8E979C));
  S::inked_ellipse(p, f.at(0.74f, 0.84f), {f.u(0.08f), f.u(0.06f)}, shade(hex(0x8A6A48), 0.2f));
  // Four toes from x 0.64 to 0.835 above the pad, the odd ones raised by 0.02 so they do not form
  // a straight row.
  for (int i = 0; i < 4; ++i)
    p.circle(f.at(0.64f + 0.065f * float(i), 0.74f - 0.02f * float(i % 2 == 0 ? 0 : 1)), f.u(0.028f),
             shade(hex(0x8A6A48), 0.2f));
}

void pack(P& p) {
  F f{p};
  // A traveller's bundle on a stick with a water gourd tied to it.
  p.line(f.at(0.06f, 0.9f), f.at(0.84f, 0.14f), S::ink(), f.u(0.045f));
  p.line(f.at(0.06f, 0.9f), f.at(0.84f, 0.14f), PLANK, f.u(0.028f));
  S::inked_blob(
      p, {f.at(0.56f, 0.3f), f.at(0.88f, 0.24f), f.at(0.96f, 0.52f), f.at(0.74f, 0.66f), f.at(0.52f, 0.52f)},
      hex(0x5A6E8A));
  p.line(f.at(0.74f, 0.24f), f.at(0.78f, 0.36f), PAPER, f.u(0.02f));
  S::inked_ellipse(p, f.at(0.36f, 0.62f), {f.u(0.08f), f.u(0.1f)}, hex(0xC8A050));
  // The neck reaches down to 0.55 and the body up to 0.52, so the two ellipses overlap and read as
  // one gourd.
  S::inked_ellipse(p, f.at(0.36f, 0.5f), {f.u(0.05f), f.u(0.05f)}, hex(0xC8A050));
}

void county_market(P& p) {
  F f{p};
  // A shop's awning and its hanging sign over a counter of goods.
  p.roof(f.r(0.04f, 0.1f, 0.92f, 0.2f), hex(0x2F2924), INK);
  S::inked_polygon(p, {f.at(0.1f, 0.3f), f.at(0.9f, 0.3f), f.at(0.9f, 0.9f), f.at(0.1f, 0.9f)},
                   hex(0x7A2F21));
  p.rect(f.r(0.16f, 0.36f, 0.68f, 0.3f), hex(0x2A1A10));
  // Follows the dark opening and comes before the goods: the counter hides the opening's lower
  // edge, and the sack and the ellipse are then painted over both.
  S::inked_polygon(p, {f.at(0.1f, 0.66f), f.at(0.9f, 0.66f), f.at(0.9f, 0.74f), f.at(0.1f, 0.74f)}, PLANK);
  S::sack(p, f.r(0.2f, 0.44f, 0.18f, 0.24f), hex(0xB89A6A), Color{0, 0, 0, 0});
  S::inked_ellipse(p, f.at(0.62f, 0.6f), {f.u(0.08f), f.u(0.06f)}, hex(0xB87333));
  p.sign_board(f.r(0.4f, 0.38f, 0.2f, 0.14f), GOLD, hex(0x2A1A10));
}

// ============================================================================
// The table
// ============================================================================

struct Action {
  const char* id;
  // A second id that leads to the same row, or null when the action has no locked form.
  const char* locked_id;
  const char* name;
  std::function<void(P&)> paint;
};

const StandInTable<Action>& table() {
  // Built on first use and never deleted, so the references and row pointers handed out stay valid
  // until the program ends. A new action needs just one row here, since every lookup reads this
  // table.
  static const auto* const t = new StandInTable<Action>{
      {"storage_build_counting_house", nullptr, "腾屋立账房", counting_house},
      {"storage_build_drying_rack", nullptr, "搭起晒棚", build_rack},
      {"storage_organize", "organize_locked", "整理仓库", organize},
      {"storage_ration", "ration_locked", "分配口粮", ration},
      {"storage_process", "drying_locked", "晾晒食材", dry_food},
      {"storage_market", "market_locked", "前往集市", to_market},
      {"family", nullptr, "家人近况", family},
      {"labor", nullptr, "今日劳作", day_work},
      {"rest", nullptr, "歇息一下", rest},
      {"monthly_council", nullptr, "月度议事", council},
      {"population_labor", nullptr, "人口", people},
      {"industry_ledger", nullptr, "家业账簿", ledger},
      {"village_risk", nullptr, "村情风险", risk},
      {"nearby", nullptr, "探索河床", compass},
      {"hunting", nullptr, "后山狩猎", hunt},
      {"supplies", nullptr, "探索行囊", pack},
      {"market", nullptr, "县城集市", county_market},
  };
  return *t;
}

// The action of an id, or of its locked form.
const Action* find(std::string_view id) {
  if (const Action* a = table().find(id)) return a;
  for (const Action& a : table())
    if (a.locked_id != nullptr && id == a.locked_id) return &a;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& StandInActionIcons::ids() { return table().ids(); }

bool StandInActionIcons::knows(std::string_view id) { return find(id) != nullptr; }

std::string StandInActionIcons::name(std::string_view id) {
  const Action* a = find(id);
  // An unknown id gives an empty string; a locked id gives the same name as the open one.
  return a != nullptr ? a->name : "";
}

void StandInActionIcons::paint(std::string_view id, StandInPainter& p) {
  // A known action returns here, with the same picture for its open and locked ids; the drawing
  // below is for the rest.
  if (const Action* a = find(id)) return a->paint(p);
  // Something to do: a hand-held hoe over a furrow.
  F f{p};
  p.line(f.at(0.1f, 0.8f), f.at(0.9f, 0.8f), hex(0x6A4A2A), f.u(0.05f));
  p.line(f.at(0.3f, 0.2f), f.at(0.7f, 0.76f), PLANK, f.u(0.05f));
  // Laid over the handle's lower end at 0.7, 0.76, so the blade hides where the stroke stops.
  S::inked_polygon(p, {f.at(0.62f, 0.7f), f.at(0.84f, 0.64f), f.at(0.84f, 0.74f), f.at(0.66f, 0.8f)},
                   hex(0x8E979C));
}

}  // namespace tv::ui
