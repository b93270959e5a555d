/*
 * Paints places as layered scenes and maps game ids to them. Each place function starts with the
 * sky and works towards the front, later calls covering earlier ones, so the order of calls is
 * part of the picture. paint() finds the function for a kind in kind_table() and falls back to
 * road; kind_of_location() and kind_of_task() choose the kind beforehand. Positions are mostly
 * fractions of the picture, while many sizes use unit() so that things keep their shape at other
 * aspects. The fixed numbers passed as seeds settle the details that look random, so changing one
 * changes the scene. A constant registers the family with StandInIcons during static
 * initialisation.
 */
#include "ui/components/kit/StandInPlaces.h"

// Sections: palette and parts (sky, hills, ground, huts, reeds, people) · the
// places, one painter each · kinds and names · the family · public operations.

#include <algorithm>
#include <cmath>

#include "ui/components/kit/StandInIcons.h"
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

// ============================================================================
// Palette and parts
// ============================================================================

const Color SKY_TOP = Color::hex(0xB9A27A);
const Color SKY_LOW = Color::hex(0xE6D2A6);
const Color SUN = Color::hex(0xFFF2CC);
const Color FAR_GROUND = Color::hex(0xA9875C);
const Color NEAR_GROUND = Color::hex(0x6A4C34);
const Color MUD = Color::hex(0x7E5E40);
const Color PLANK_LIGHT = Color::hex(0xA88A62);
const Color THATCH = Color::hex(0xC4A466);
const Color TILES = Color::hex(0x48423B);
const Color WOOD = Color::hex(0x5A3E2A);
const Color STONE = Color::hex(0x8E8676);
const Color SAND = Color::hex(0xD6BC86);
const Color RAMMED = Color::hex(0xB08A5E);
const Color WATER = UIStyle::COLOR_FARM_PROGRESS_WATER;
const Color PINE = Color::hex(0x2E3A26);
const Color REED = Color::hex(0x9A8A4A);
const Color INK = UIStyle::COLOR_INK;
const Color RED = UIStyle::COLOR_STAMP_RED;

using stand_in::light;
using stand_in::shade;

// The sky down to `horizon` (a fraction of the height), its sun at fractions of the picture.
void sky(P& p, float horizon, Color top, Color low, Vec2 sun = {0.78f, 0.16f}, float sun_size = 0.07f) {
  // Covers the whole picture, so a spot that no later layer reaches shows the low sky colour
  // instead of staying empty.
  p.fill(low);
  // Runs 0.02 past the horizon, so ground that starts exactly there overlaps the sky and leaves no
  // seam.
  p.vertical_gradient(p.area(0, 0, 1, horizon + 0.02f), top, low);
  // A size of zero or less leaves out both the disc and its glow; fog() uses this.
  if (sun_size <= 0) return;
  const Vec2 c = p.at(sun.x, sun.y);
  // The glow is four times the disc and goes under it: with a unit of 400 and a size of 0.07, the
  // disc's radius is 28 and the glow's 112.
  p.glow(c, p.unit() * sun_size * 4.f, SUN.with_alpha(0.5f));
  p.circle(c, p.unit() * sun_size, SUN);
}

// Two ridges overlap between 0.38 and 0.62 of the width and run past the picture's sides, so their
// outer ends are cut off. The second is lower and denser. It takes seed + 1, so a caller's seed
// uses up two numbers.
void far_hills(P& p, float horizon, int seed, Color ink, float height = 0.2f) {
  p.ink_hill(-0.05f * p.width(), 0.62f * p.width(), p.height() * horizon, p.height() * height, seed,
             ink.with_alpha(0.5f));
  p.ink_hill(0.38f * p.width(), 1.05f * p.width(), p.height() * horizon, p.height() * height * 0.8f, seed + 1,
             ink.with_alpha(0.65f));
}

// Covers everything below the horizon, so it must come after the hills and before whatever stands
// on the ground. The extra 0.01 carries it past the bottom edge.
void plain(P& p, float horizon, Color far = FAR_GROUND, Color near = NEAR_GROUND) {
  p.vertical_gradient(p.area(0, horizon, 1, 1 - horizon + 0.01f), far, near);
}

// Scatters starting points over `r`, with separate seeds for x, y and length, so the three don't
// follow each other. A crack runs to the right from its start and may therefore leave `r` on that
// side.
void cracks(P& p, const Rect2& r, int count, int seed, Color c) {
  for (int i = 0; i < count; ++i) {
    const Vec2 a{r.pos.x + r.size.x * P::noise(seed, i), r.pos.y + r.size.y * P::noise(seed + 1, i)};
    const float len = p.unit() * (0.05f + 0.05f * P::noise(seed + 2, i));
    // The side branch drawn next starts from this curve's middle point; the two offsets must
    // change together. Widths are held at 1 design pixel or more, so small pictures keep their
    // cracks.
    p.curve({a, a + Vec2{len * 0.6f, len * 0.15f}, a + Vec2{len, -len * 0.1f}}, c,
            std::max(1.f, p.unit() * 0.006f));
    p.line(a + Vec2{len * 0.6f, len * 0.15f}, a + Vec2{len * 0.7f, len * 0.45f}, c,
           std::max(1.f, p.unit() * 0.004f));
  }
}

// A mud house of height `h` (its width follows) with its foot at `foot`; a broken one has a torn roof and no
// door.
void hut(P& p, Vec2 foot, float h, bool tiled, bool broken, int seed, bool smoke = false) {
  // Everything is measured from the foot and `h`. For a foot at (200, 300) and h = 100, w is 150,
  // the wall runs from (125, 245) to (275, 300), and the roof from (113, 200) to (287, 247). The
  // roof thus covers the wall's top by 0.02 h.
  const float w = h * 1.5f;
  const Rect2 wall{foot.x - w / 2, foot.y - h * 0.55f, w, h * 0.55f};
  S::inked_polygon(p, {wall.pos, {wall.pos.x + w, wall.pos.y}, wall.pos + wall.size, {wall.pos.x, foot.y}},
                   MUD);
  // Set in by a pixel on each side, so the edge of the polygon beneath stays visible.
  p.wall({wall.pos.x + 1, wall.pos.y + 1, w - 2, wall.size.y - 2}, MUD, seed);
  // The door stands on the foot line, centred. A broken house gets a nearly black opening there
  // instead of wood.
  const Rect2 door{foot.x - w * 0.08f, foot.y - h * 0.34f, w * 0.16f, h * 0.34f};
  p.rect(door, broken ? INK.with_alpha(0.85f) : shade(WOOD, 0.2f));
  const Rect2 roof{foot.x - w * 0.58f, foot.y - h, w * 1.16f, h * 0.47f};
  if (tiled) {
    p.roof(roof, TILES, INK);
  } else {
    // The thatch is a trapezoid: its top edge spans 20% to 80% of the roof's width, its bottom
    // edge the whole of it.
    S::inked_polygon(p,
                     {{roof.pos.x, roof.pos.y + roof.size.y},
                      {roof.pos.x + roof.size.x * 0.2f, roof.pos.y},
                      {roof.pos.x + roof.size.x * 0.8f, roof.pos.y},
                      {roof.pos.x + roof.size.x, roof.pos.y + roof.size.y}},
                     THATCH);
    // The straw lines fan out with the trapezoid. At t = 0.5 both ends are in the middle, while at
    // t = 0.125 the top is at 0.275 of the width and the bottom at 0.125. The range leaves out 0
    // and 8, which would lie on the slanted sides.
    for (int i = 1; i < 8; ++i) {
      const float t = float(i) / 8.f;
      p.line({roof.pos.x + roof.size.x * (0.2f + 0.6f * t), roof.pos.y + 1},
             {roof.pos.x + roof.size.x * t, roof.pos.y + roof.size.y - 1},
             shade(THATCH, 0.3f).with_alpha(0.7f), std::max(1.f, h * 0.015f));
    }
  }
  // This has to follow either kind of roof, because the hole is painted over it, and the rafters
  // over the hole in turn.
  if (broken) {
    // The roof gapes onto the dark inside, bare rafters across the hole; weeds by the wall.
    const Vec2 gap{roof.pos.x + roof.size.x * (0.38f + 0.24f * P::noise(seed, 1)),
                   roof.pos.y + roof.size.y * 0.55f};
    // The seed moves the hole sideways between 0.38 and 0.62 of the roof's width, so broken houses
    // in one scene differ.
    p.blob({gap + Vec2{-w * 0.12f, h * 0.16f}, gap + Vec2{-w * 0.05f, -h * 0.14f},
            gap + Vec2{w * 0.1f, -h * 0.1f}, gap + Vec2{w * 0.12f, h * 0.17f}},
           Color::hex(0x2A1E16));
    for (int i = 0; i < 3; ++i)
      p.line(gap + Vec2{-w * 0.08f + w * 0.07f * float(i), -h * 0.14f},
             gap + Vec2{-w * 0.05f + w * 0.07f * float(i), h * 0.17f}, PLANK_LIGHT, std::max(1.f, h * 0.03f));
    p.grass({wall.pos.x - w * 0.1f, foot.y - h * 0.2f, w * 1.2f, h * 0.22f}, 5, seed + 7,
            Color::hex(0x7A7A44));
  }
  // Four puffs climb to the right from a point at 0.7 of the roof's width. Their radius grows from
  // 0.08 h to 0.2 h while the alpha falls from 0.35 to 0.17.
  if (smoke)
    for (int i = 0; i < 4; ++i)
      p.circle({roof.pos.x + roof.size.x * 0.7f + h * 0.08f * float(i), roof.pos.y - h * 0.2f * float(i)},
               h * (0.08f + 0.04f * float(i)), Color{0.6f, 0.57f, 0.55f, 0.35f - 0.06f * float(i)});
}

// Stems root on the bottom edge of `r` and rise to between 55% and 100% of its height, so `r`
// marks where the reeds reach, not just the ground they stand on.
void reeds(P& p, const Rect2& r, int count, int seed, Color c) {
  for (int i = 0; i < count; ++i) {
    const Vec2 root{r.pos.x + r.size.x * P::noise(seed, i), r.pos.y + r.size.y};
    const float h = r.size.y * (0.55f + 0.45f * P::noise(seed + 1, i));
    // Centred on zero, so stems lean to either side by at most 15% of their own height.
    const float lean = (P::noise(seed + 2, i) - 0.5f) * h * 0.3f;
    p.brush_stroke({root, root + Vec2{lean * 0.4f, -h * 0.5f}, root + Vec2{lean, -h}},
                   std::max(1.5f, p.unit() * 0.008f), c);
    // Every third stem, starting with the first, carries a darker head on its tip.
    if (i % 3 == 0) p.ellipse(root + Vec2{lean, -h}, {p.unit() * 0.006f, p.unit() * 0.02f}, shade(c, 0.35f));
  }
}

// `at` is the head of the first figure; the others follow to the right, 0.45 h apart. Four figures
// of height 100 therefore spread 135 pixels from first head to last. The noise lowers a head by up
// to 0.04 h and picks a robe between the two browns.
void people(P& p, Vec2 at, float h, int count, int seed) {
  for (int i = 0; i < count; ++i)
    p.figure(at + Vec2{h * 0.45f * float(i), h * 0.04f * P::noise(seed, i)}, h,
             Color::lerp(WOOD, MUD, P::noise(seed + 1, i)), false);
}

// ============================================================================
// The places
// ============================================================================

void village(P& p) {
  // `hz` is the horizon as a fraction of the height. Sky, hills, ground and the far end of the
  // lane share it, so a change moves them together, but the houses have heights of their own.
  const float hz = 0.5f;
  sky(p, hz, SKY_TOP, SKY_LOW);
  far_hills(p, hz, 11, shade(SKY_LOW, 0.45f));
  plain(p, hz);
  // The lane winding in from the front, the houses along it, the well at its bend.
  p.polygon({p.at(0.42f, hz), p.at(0.5f, hz), p.at(0.72f, 1.f), p.at(0.38f, 1.f)}, Color::hex(0xC4A877));
  // The houses' feet lie at 0.66, 0.6 and 0.72 of the height, and the lower a house stands, the
  // larger it is, which gives the depth. The last flags choose a roof, a ruin and smoke.
  hut(p, p.at(0.2f, 0.66f), p.unit() * 0.22f, false, false, 12, true);
  hut(p, p.at(0.66f, 0.6f), p.unit() * 0.18f, true, false, 13);
  hut(p, p.at(0.86f, 0.72f), p.unit() * 0.24f, false, true, 14);
  S::inked_ellipse(p, p.at(0.36f, 0.82f), {p.unit() * 0.07f, p.unit() * 0.025f}, STONE);
  // The dark water sits slightly above the stone's centre, 0.815 against 0.82, so the front rim
  // looks thicker than the back one.
  p.ellipse(p.at(0.36f, 0.815f), {p.unit() * 0.05f, p.unit() * 0.014f}, INK);
  p.tree(p.at(0.05f, 0.9f), p.height() * 0.4f, P::Tree::Bare, 15, INK);
  p.tree(p.at(0.52f, 0.56f), p.height() * 0.22f, P::Tree::Leafy, 16, Color::hex(0x4A5A34));
  people(p, p.at(0.58f, 0.7f), p.height() * 0.16f, 2, 17);
}

void riverbed(P& p) {
  // A horizon at 0.42 leaves more than half of the height to the bed, whose front corners lie
  // outside the picture so that it fills the whole lower edge.
  const float hz = 0.42f;
  sky(p, hz, SKY_TOP, SKY_LOW);
  far_hills(p, hz, 21, shade(SKY_LOW, 0.4f), 0.16f);
  plain(p, hz, Color::hex(0x9A7A52), Color::hex(0x5A4030));
  // The bed: pale cracked mud between darker banks, a last thread of water and stones.
  p.polygon({p.at(0.36f, hz), p.at(0.58f, hz), p.at(1.08f, 1.f), p.at(-0.08f, 1.f)}, Color::hex(0xCDB07A));
  // The cracks must follow the bed polygon, which would cover them. They use the bed's own colour
  // darkened, so a new colour for the bed has to be changed here as well.
  cracks(p, p.area(0.1f, hz + 0.08f, 0.8f, 0.45f), 22, 22, shade(Color::hex(0xCDB07A), 0.35f));
  // Starts on the horizon and ends at 1.02, just past the bottom edge, so the thread of water
  // doesn't stop inside the picture.
  p.river({p.at(0.5f, hz), p.at(0.46f, 0.6f), p.at(0.56f, 0.8f), p.at(0.48f, 1.02f)}, p.unit() * 0.025f,
          WATER, light(WATER, 0.4f));
  // Laid after the water, so stones can lie in it.
  p.stones(p.area(0.08f, 0.7f, 0.84f, 0.25f), 14, 23, STONE);
  reeds(p, p.area(0.0f, hz + 0.05f, 0.22f, 0.3f), 12, 24, REED);
  reeds(p, p.area(0.8f, hz + 0.08f, 0.2f, 0.3f), 10, 25, REED);
  p.tree(p.at(0.9f, hz + 0.1f), p.height() * 0.3f, P::Tree::Bare, 26, INK);
  p.figure(p.at(0.34f, 0.68f), p.height() * 0.2f, Color::hex(0x6A5030), true);
}

void forest(P& p) {
  const float hz = 0.55f;
  sky(p, hz, Color::hex(0xA8A07A), SKY_LOW, {0.2f, 0.14f}, 0.06f);
  // The ridge's base is 0.04 below the horizon; the ground painted next covers that strip, and the
  // hill seems to rise from behind it.
  p.ink_hill(-0.1f * p.width(), 1.1f * p.width(), p.height() * (hz + 0.04f), p.height() * 0.34f, 31,
             PINE.with_alpha(0.85f));
  plain(p, hz, Color::hex(0x7A6A44), Color::hex(0x3E3424));
  // Rows of pines and leafy trees, a path going in under them, firewood by it.
  for (int i = 0; i < 9; ++i)
    p.tree(p.at(0.04f + 0.12f * float(i), hz + 0.06f + 0.05f * P::noise(32, i)), p.height() * 0.34f,
           i % 3 == 1 ? P::Tree::Leafy : P::Tree::Pine, 33 + i, i % 3 == 1 ? Color::hex(0x3E5230) : PINE);
  // Painted between the two rows of trees: it covers the feet of the back row, and the front pines
  // then stand over it.
  p.polygon({p.at(0.46f, hz + 0.1f), p.at(0.52f, hz + 0.1f), p.at(0.66f, 1.f), p.at(0.4f, 1.f)},
            Color::hex(0x9A8458));
  // Fewer and taller pines, 0.42 of the height against 0.34, with feet near the bottom edge, make
  // the nearer row.
  for (int i = 0; i < 5; ++i)
    p.tree(p.at(0.08f + 0.22f * float(i), 0.98f), p.height() * 0.42f, P::Tree::Pine, 44 + i,
           shade(PINE, 0.2f));
  S::sticks(p, p.area(0.72f, 0.78f, 0.12f, 0.12f), Color::hex(0x8F6A44), Color::hex(0xDCC699), 4);
  p.grass(p.area(0, 0.8f, 1, 0.2f), 18, 49, Color::hex(0x6E7A3A));
}

void old_well(P& p) {
  const float hz = 0.5f;
  sky(p, hz, SKY_TOP, SKY_LOW, {0.2f, 0.18f});
  far_hills(p, hz, 51, shade(SKY_LOW, 0.4f), 0.14f);
  plain(p, hz);
  // A deserted yard's broken wall, a roof fallen in behind it, and the old well in front.
  hut(p, p.at(0.72f, 0.56f), p.unit() * 0.2f, true, true, 52);
  const Rect2 wall = p.area(0.0f, 0.46f, 1.f, 0.16f);
  p.wall(wall, shade(RAMMED, 0.15f), 53);
  // The coping is a very flat roof that runs past both sides, so its ends aren't seen.
  p.roof(p.area(-0.02f, 0.43f, 1.04f, 0.04f), TILES, INK);
  // A breach in it where the yard's gate fell.
  p.polygon({p.at(0.3f, 0.42f), p.at(0.46f, 0.42f), p.at(0.43f, 0.62f), p.at(0.34f, 0.62f)}, FAR_GROUND);
  p.stones(p.area(0.3f, 0.58f, 0.16f, 0.06f), 6, 56, shade(RAMMED, 0.1f));
  const Vec2 c = p.at(0.42f, 0.78f);
  // The well and its frame are measured in this radius from the centre `c`, so the whole group
  // moves and scales by these two values.
  const float r = p.unit() * 0.16f;
  S::inked_polygon(p, {{c.x - r, c.y}, {c.x + r, c.y}, {c.x + r, c.y + r * 0.5f}, {c.x - r, c.y + r * 0.5f}},
                   STONE);
  // The rim's ellipse goes over the top edge of the straight-sided body, which makes the body look
  // round. The dark water and its highlight then need smaller radii to leave the rim visible.
  S::inked_ellipse(p, c, {r, r * 0.3f}, light(STONE, 0.1f));
  p.ellipse(c, {r * 0.75f, r * 0.18f}, shade(WATER, 0.5f));
  p.ellipse(c + Vec2{-r * 0.2f, 0}, {r * 0.3f, r * 0.05f}, light(WATER, 0.5f));
  // The frame's one standing post and its rope, rotten through.
  p.line({c.x - r * 0.9f, c.y}, {c.x - r * 0.85f, c.y - r * 1.4f}, WOOD, r * 0.12f);
  p.line({c.x - r * 0.85f, c.y - r * 1.35f}, {c.x - r * 0.1f, c.y - r * 1.2f}, WOOD, r * 0.1f);
  // The rope hangs from the beam and ends half a radius above the well's centre, short of the
  // water.
  p.curve(
      {{c.x - r * 0.3f, c.y - r * 1.2f}, {c.x - r * 0.25f, c.y - r * 0.8f}, {c.x - r * 0.4f, c.y - r * 0.5f}},
      Color::hex(0xDCC699), std::max(1.f, r * 0.04f));
  p.tree(p.at(0.88f, 0.9f), p.height() * 0.45f, P::Tree::Bare, 54, INK);
  p.grass(p.area(0, 0.75f, 0.3f, 0.2f), 8, 55, Color::hex(0x7A7A44));
}

void abandoned_village(P& p) {
  const float hz = 0.48f;
  sky(p, hz, Color::hex(0xA8946E), SKY_LOW, {0.8f, 0.2f}, 0.05f);
  far_hills(p, hz, 61, shade(SKY_LOW, 0.45f), 0.14f);
  plain(p, hz, Color::hex(0x9A7E56), Color::hex(0x5A4432));
  // Empty houses along a weedy lane, doors torn off, roofs open to the sky.
  for (int i = 0; i < 4; ++i) {
    // Houses stand at 0.12, 0.38, 0.64 and 0.9 of the width. Odd ones are placed lower and drawn
    // larger, 0.74 and 0.24 against 0.58 and 0.2, and so look nearer. Only the third has tiles.
    const float fx = 0.12f + 0.26f * float(i);
    hut(p, p.at(fx, 0.58f + 0.16f * float(i % 2)), p.unit() * (0.2f + 0.04f * float(i % 2)), i == 2, true,
        62 + i);
  }
  p.stones(p.area(0.05f, 0.82f, 0.9f, 0.12f), 12, 67, MUD);
  // A broken cart wheel leaning on the ground.
  const Vec2 wheel = p.at(0.52f, 0.86f);
  const float wr = p.unit() * 0.07f;
  p.ring(wheel, wr, wr * 0.16f, WOOD);
  // The spokes point at 0.3, 1.35 and 2.4 radians. As y grows downward, all three fall in the
  // lower half and the upper half stays empty.
  for (int i = 0; i < 3; ++i) {
    const float a = float(i) * 1.05f + 0.3f;
    p.line(wheel, wheel + Vec2{std::cos(a) * wr, std::sin(a) * wr}, WOOD, wr * 0.1f);
  }
  p.grass(p.area(0, 0.7f, 1, 0.3f), 20, 68, Color::hex(0x8A7A48));
}

void ruins(P& p) {
  const float hz = 0.5f;
  sky(p, hz, Color::hex(0xB08A5E), Color::hex(0xE8C48A), {0.7f, 0.3f}, 0.08f);
  plain(p, hz, SAND, Color::hex(0x9A7A4A));
  // The old city wall half under the sand: broken battlements, a gate's arch, big stones fallen.
  const float top = 0.3f;
  // The outline starts at the bottom left, follows the battlements to the right and closes along
  // the foot, so the points must be added in this order.
  std::vector<Vec2> wall = {p.at(0.0f, 0.66f)};
  // Each step adds four points: a tooth 0.05 wide, then a gap of the same width 0.04 lower. The
  // eleventh step runs past the right side before the outline turns down to the foot.
  for (int i = 0; i <= 10; ++i) {
    const float fx = 0.1f * float(i);
    // Where the noise is above 0.6, tooth and gap sink together by between 0.08 and 0.16 of the
    // height; elsewhere the wall keeps its full height.
    const float broken = P::noise(71, i) > 0.6f ? 0.08f + 0.08f * P::noise(72, i) : 0.f;
    wall.push_back(p.at(fx, top + broken));
    wall.push_back(p.at(fx + 0.05f, top + broken));
    wall.push_back(p.at(fx + 0.05f, top + 0.04f + broken));
    wall.push_back(p.at(fx + 0.1f, top + 0.04f + broken));
  }
  wall.push_back(p.at(1.f, 0.66f));
  S::inked_polygon(p, wall, RAMMED);
  for (float y = top + 0.1f; y < 0.66f; y += 0.08f)
    p.line(p.at(0, y), p.at(1, y), shade(RAMMED, 0.2f), std::max(1.f, p.unit() * 0.005f));
  // The gate: an arched opening, straight jambs under a round head, framed in bigger stones.
  {
    const float gx = 0.5f * p.width(), hw = 0.075f * p.width();
    // The sill is just below the wall's foot, 0.67 against 0.66, so no strip of wall is left under
    // the opening.
    const float spring = 0.5f * p.height(), sill = 0.67f * p.height();
    std::vector<Vec2> arch = {{gx - hw, sill}, {gx - hw, spring}};
    // Walks the round head from left to right. At i = 6 the angle is a quarter turn and the point
    // is the crown, `hw` above the spring line; sine is subtracted because y grows downward. The
    // steps 0 and 12 are left out, as the jambs supply those points.
    for (int i = 1; i < 12; ++i) {
      const float a = 3.14159265f * (1.f - float(i) / 12.f);
      arch.push_back({gx + std::cos(a) * hw, spring - std::sin(a) * hw});
    }
    arch.push_back({gx + hw, spring});
    arch.push_back({gx + hw, sill});
    p.polygon(arch, INK.with_alpha(0.85f));
    // With angles running clockwise from the right, half a turn to a full turn is the upper half
    // of the circle.
    p.arc({gx, spring}, hw * 1.12f, 3.14159265f, 2 * 3.14159265f, shade(RAMMED, 0.3f), hw * 0.2f);
  }
  // Sand drifted against the wall's foot.
  p.blob({p.at(-0.1f, 0.72f), p.at(0.2f, 0.58f), p.at(0.4f, 0.66f), p.at(0.7f, 0.56f), p.at(1.1f, 0.64f),
          p.at(1.1f, 0.8f), p.at(-0.1f, 0.8f)},
         light(SAND, 0.1f));
  // The stones come before the dog, so that it stands in front of their top.
  S::heap(p, p.area(0.66f, 0.7f, 0.26f, 0.2f), STONE, 6, 73);
  // Bones in the sand, and a wild dog watching from a stone.
  p.line(p.at(0.2f, 0.86f), p.at(0.3f, 0.84f), Color::hex(0xEDE4CC), p.unit() * 0.018f);
  p.circle(p.at(0.2f, 0.86f), p.unit() * 0.014f, Color::hex(0xEDE4CC));
  p.circle(p.at(0.3f, 0.84f), p.unit() * 0.014f, Color::hex(0xEDE4CC));
  // A thin dog, side on, head up: body, neck and head with its snout and ear, a low tail, four legs.
  const Vec2 dog = p.at(0.76f, 0.66f);
  // The dog is built from offsets in this one length. It faces right, so the snout and ear have
  // positive x and the tail negative.
  const float d = p.unit() * 0.05f;
  p.ellipse(dog, {d, d * 0.36f}, INK);
  p.polygon({dog + Vec2{d * 0.55f, -d * 0.2f}, dog + Vec2{d * 1.05f, -d * 0.95f},
             dog + Vec2{d * 1.3f, -d * 0.75f}, dog + Vec2{d * 0.95f, d * 0.1f}},
            INK);
  p.circle(dog + Vec2{d * 1.2f, -d * 0.95f}, d * 0.24f, INK);
  p.polygon(
      {dog + Vec2{d * 1.3f, -d * 1.12f}, dog + Vec2{d * 1.72f, -d * 0.88f}, dog + Vec2{d * 1.3f, -d * 0.76f}},
      INK);
  p.polygon(
      {dog + Vec2{d * 1.02f, -d * 1.05f}, dog + Vec2{d * 1.1f, -d * 1.5f}, dog + Vec2{d * 1.28f, -d * 1.08f}},
      INK);
  p.curve(
      {dog + Vec2{-d * 0.9f, -d * 0.1f}, dog + Vec2{-d * 1.35f, d * 0.1f}, dog + Vec2{-d * 1.5f, d * 0.5f}},
      INK, d * 0.14f);
  // The first two offsets are the hind legs and the last two the front ones; the feet end 0.85 d
  // below the body's centre.
  for (float fx : {-0.75f, -0.5f, 0.55f, 0.8f})
    p.line(dog + Vec2{d * fx, d * 0.15f}, dog + Vec2{d * fx, d * 0.85f}, INK, d * 0.13f);
}

void beacon(P& p) {
  const float hz = 0.62f;
  sky(p, hz, SKY_TOP, SKY_LOW, {0.16f, 0.2f}, 0.06f);
  // A bare hill with the old beacon tower on its crown, black from its last fires; a path winds up.
  p.ink_hill(0.1f * p.width(), 0.95f * p.width(), p.height() * 0.82f, p.height() * 0.36f, 81,
             Color::hex(0x7A6244).with_alpha(0.95f));
  // The ground starts at 0.8 while the hill's base is at 0.82, so it covers the hill's lower edge.
  // It must come before the tower's rubble and the path.
  plain(p, 0.8f, Color::hex(0x8A6E4A), Color::hex(0x4E3A28));
  const Vec2 foot = p.at(0.52f, 0.5f);
  const float h = p.unit() * 0.38f, w = h * 0.55f;
  // The tower tapers from a half width of 0.5 w at the foot to 0.38 w at the top.
  S::inked_polygon(p,
                   {{foot.x - w / 2, foot.y},
                    {foot.x - w * 0.38f, foot.y - h},
                    {foot.x + w * 0.38f, foot.y - h},
                    {foot.x + w / 2, foot.y}},
                   RAMMED);
  // Lines across the wall at every fifth of its height. They shorten by 0.03 w a side per step, a
  // little faster than the wall narrows: at i = 4 they reach 0.38 w where the wall reaches 0.404
  // w, so they stay inside it.
  for (int i = 1; i < 5; ++i)
    p.line({foot.x - w * (0.5f - 0.03f * float(i)), foot.y - h * 0.2f * float(i)},
           {foot.x + w * (0.5f - 0.03f * float(i)), foot.y - h * 0.2f * float(i)}, shade(RAMMED, 0.25f),
           std::max(1.f, h * 0.012f));
  // The soot has to go on before the broken corner that follows. That corner isn't cut out but
  // painted in the low sky colour over wall and soot, so it reads as a gap only while the tower's
  // top stands against the sky.
  p.polygon({{foot.x - w * 0.38f, foot.y - h},
             {foot.x + w * 0.38f, foot.y - h},
             {foot.x + w * 0.3f, foot.y - h * 0.86f},
             {foot.x - w * 0.1f, foot.y - h * 0.9f}},
            INK.with_alpha(0.8f));
  // A chunk broken from its corner, lying below.
  p.polygon({{foot.x + w * 0.38f, foot.y - h},
             {foot.x + w / 2, foot.y - h * 0.5f},
             {foot.x + w * 0.2f, foot.y - h * 0.75f}},
            SKY_LOW);
  S::heap(p, {foot.x + w * 0.5f, foot.y - h * 0.15f, w * 0.6f, h * 0.2f}, RAMMED, 4, 82);
  // Runs from the bottom edge, over ground and hill, and stops just below the tower's foot at 0.5.
  p.curve({p.at(0.3f, 1.f), p.at(0.38f, 0.82f), p.at(0.46f, 0.66f), p.at(0.5f, 0.52f)}, Color::hex(0xC4A877),
          p.unit() * 0.02f);
  p.grass(p.area(0.05f, 0.78f, 0.9f, 0.2f), 14, 83, Color::hex(0x8A7A48));
}

void post_station(P& p) {
  const float hz = 0.52f;
  sky(p, hz, SKY_TOP, SKY_LOW);
  far_hills(p, hz, 91, shade(SKY_LOW, 0.4f), 0.14f);
  plain(p, hz);
  // The official road across the picture, the walled station beside it with its gate and tall flag.
  p.polygon({p.at(0, 0.76f), p.at(1, 0.66f), p.at(1, 0.76f), p.at(0, 0.9f)}, Color::hex(0xC4A877));
  const Rect2 yard = p.area(0.3f, 0.48f, 0.46f, 0.16f);
  // Yard wall, coping, gatehouse roof, door and sign go on in this order, each over the last. The
  // door's lower edge, 0.53 + 0.11 = 0.64, meets the foot of the wall, 0.48 + 0.16; keep the two
  // equal when moving the yard.
  p.wall(yard, RAMMED, 92);
  p.roof(p.area(0.28f, 0.45f, 0.5f, 0.04f), TILES, INK);
  p.roof(p.area(0.36f, 0.3f, 0.3f, 0.16f), TILES, INK);
  p.rect(p.area(0.49f, 0.53f, 0.06f, 0.11f), shade(WOOD, 0.3f));
  p.sign_board(p.area(0.46f, 0.495f, 0.12f, 0.035f), UIStyle::COLOR_FRAME_DARK, UIStyle::COLOR_GRAIN_GOLD);
  const Vec2 pole = p.at(0.8f, 0.64f);
  // The pole's length follows the picture's height, as do the flag's corners along it, so the flag
  // stays at the top in any aspect. How far it flies out follows the unit.
  p.line(pole, pole + Vec2{0, -p.height() * 0.5f}, WOOD, p.unit() * 0.012f);
  p.polygon({pole + Vec2{0, -p.height() * 0.5f}, pole + Vec2{p.unit() * 0.16f, -p.height() * 0.46f},
             pole + Vec2{0, -p.height() * 0.4f}},
            RED);
  // A trader's cart resting on the road.
  const Vec2 cart = p.at(0.16f, 0.8f);
  const float c = p.unit() * 0.1f;
  // The cart's parts are offsets from one point in units of `c`: the body first, then the load and
  // the wheel over it.
  S::inked_polygon(p,
                   {cart + Vec2{-c * 1.4f, -c * 0.9f}, cart + Vec2{c * 1.4f, -c * 0.9f},
                    cart + Vec2{c * 1.3f, -c * 0.4f}, cart + Vec2{-c * 1.3f, -c * 0.4f}},
                   Color::hex(0x8F6A44));
  // The sack's bottom is at -0.8 c and the body's top at -0.9 c, so it overlaps the cart by 0.1 c
  // and doesn't float above it.
  S::sack(p, {cart.x - c * 1.1f, cart.y - c * 1.7f, c * 1.1f, c * 0.9f}, Color::hex(0xB89A6A),
          Color::hex(0xE2B84A));
  p.ring(cart + Vec2{0, -c * 0.2f}, c * 0.45f, c * 0.1f, WOOD);
  people(p, p.at(0.64f, 0.72f), p.height() * 0.16f, 2, 93);
}

void salt_flat(P& p) {
  const float hz = 0.4f;
  sky(p, hz, Color::hex(0xD8C8A0), Color::hex(0xF6EEDA), {0.5f, 0.14f}, 0.1f);
  p.ink_hill(0.6f * p.width(), 1.05f * p.width(), p.height() * hz, p.height() * 0.06f, 101,
             Color::hex(0xB8A888).with_alpha(0.6f));
  plain(p, hz, Color::hex(0xF2EAD8), Color::hex(0xD8CDB4));
  // The white crust broken into plates, the glare over it, salt heaped in rows and a gatherer with a basket.
  for (int i = 0; i < 26; ++i) {
    const float t = P::noise(102, i);
    // Squaring `t` crowds the cracks towards the horizon: t = 0.5 gives 0.45 + 0.6 * 0.25 = 0.6 of
    // the height, not 0.75. The same `t` makes the nearer ones longer and thicker, which gives the
    // flat its depth.
    const float y = hz + 0.05f + (1 - hz) * t * t;
    const float x = P::noise(103, i);
    const float len = 0.06f + 0.1f * t;
    p.line(p.at(x, y), p.at(x + len, y + 0.01f), Color::hex(0xB8AC94),
           std::max(1.f, p.unit() * 0.006f * (0.5f + t)));
  }
  // The three heaps step to the right and downward and grow with each step, as a row coming nearer
  // would.
  for (int i = 0; i < 3; ++i) {
    const Vec2 c = p.at(0.22f + 0.16f * float(i), 0.62f + 0.04f * float(i));
    const float r = p.unit() * (0.06f + 0.02f * float(i));
    S::inked_polygon(p, {c + Vec2{-r, 0}, c + Vec2{0, -r * 0.8f}, c + Vec2{r, 0}}, Color::hex(0xFAF6EC));
  }
  // Pale, nearly level waves just under the horizon, painted over the crust at an alpha of 0.35 so
  // the ground shows through.
  for (int i = 0; i < 4; ++i) {
    const float y = hz + 0.04f + 0.03f * float(i);
    p.curve({p.at(0.1f, y), p.at(0.3f, y - 0.01f), p.at(0.5f, y), p.at(0.7f, y - 0.01f), p.at(0.9f, y)},
            Color{1.f, 1.f, 1.f, 0.35f}, std::max(1.f, p.unit() * 0.005f));
  }
  p.figure(p.at(0.78f, 0.6f), p.height() * 0.24f, Color::hex(0x6A5030), false);
  // The corner comes from fractions of the picture but both sides from the unit, so the basket
  // keeps its shape while its place follows the gatherer's.
  S::bowl(p, {p.at(0.8f, 0.72f).x, p.at(0, 0.72f).y, p.unit() * 0.1f, p.unit() * 0.08f}, Color::hex(0x8F6A44),
          Color::hex(0xFAF6EC), false);
}

void county(P& p) {
  const float hz = 0.56f;
  sky(p, hz, SKY_TOP, SKY_LOW, {0.12f, 0.18f}, 0.06f);
  plain(p, hz);
  // The outer wall of the town across the picture, its gate tower, the gate half open, notices by it, a
  // queue.
  const Rect2 wall = p.area(0.f, 0.36f, 1.f, 0.22f);
  p.wall(wall, Color::hex(0x8A7A66), 111);
  // Teeth 0.03 wide stand every 0.05, and twenty of them span the width. They end at 0.37, 0.01
  // below the wall's top, so no gap shows between.
  for (int i = 0; i < 20; ++i) p.rect(p.area(0.05f * float(i), 0.33f, 0.03f, 0.04f), Color::hex(0x7A6A56));
  p.rect(p.area(0.36f, 0.24f, 0.28f, 0.14f), Color::hex(0x7A6A56));
  // The roofs stack from below: the upper one ends at 0.16, where this one begins. This one's
  // lower edge, 0.25, overlaps the tower's top at 0.24.
  p.roof(p.area(0.32f, 0.16f, 0.36f, 0.09f), TILES, INK);
  p.roof(p.area(0.38f, 0.06f, 0.24f, 0.1f), TILES, INK);
  p.blob({p.at(0.43f, 0.58f), p.at(0.43f, 0.44f), p.at(0.5f, 0.39f), p.at(0.57f, 0.44f), p.at(0.57f, 0.58f)},
         INK);
  // One wooden leaf over the right half of the dark opening leaves the left half open. Its corners
  // repeat the gate's right side, so the two must be moved together.
  p.polygon({p.at(0.5f, 0.4f), p.at(0.57f, 0.44f), p.at(0.57f, 0.58f), p.at(0.52f, 0.6f)}, shade(WOOD, 0.1f));
  for (int i = 0; i < 3; ++i)
    S::inked_polygon(p,
                     {p.at(0.62f + 0.05f * float(i), 0.42f), p.at(0.66f + 0.05f * float(i), 0.42f),
                      p.at(0.66f + 0.05f * float(i), 0.5f), p.at(0.62f + 0.05f * float(i), 0.5f)},
                     Color::hex(0xEDDAB4));
  p.polygon({p.at(0.44f, 0.58f), p.at(0.56f, 0.58f), p.at(0.7f, 1.f), p.at(0.3f, 1.f)}, Color::hex(0xC4A877));
  // The queue starts at 0.26 of the width and extends towards the gate. Its spacing comes from the
  // figures' height, not the picture's width, so a narrow picture brings its front nearer the
  // gate.
  people(p, p.at(0.26f, 0.66f), p.height() * 0.18f, 4, 112);
}

void marsh(P& p) {
  const float hz = 0.46f;
  sky(p, hz, Color::hex(0xA8A88A), SKY_LOW, {0.3f, 0.16f}, 0.05f);
  far_hills(p, hz, 121, shade(SKY_LOW, 0.35f), 0.1f);
  plain(p, hz, Color::hex(0x7A7A52), Color::hex(0x4A4A34));
  // Sheets of live water among the reeds, mud banks between them, ducks on the open water.
  p.water({p.at(0.0f, hz + 0.06f), p.at(0.5f, hz + 0.04f), p.at(1.f, hz + 0.08f), p.at(1.f, 0.7f),
           p.at(0.6f, 0.76f), p.at(0.2f, 0.7f), p.at(0.f, 0.74f)},
          shade(WATER, 0.2f), light(WATER, 0.3f), 122);
  // The nearer pool is a separate shape, so the ground between 0.76 and 0.82 stays visible as a
  // bank.
  p.water({p.at(0.3f, 0.84f), p.at(0.7f, 0.82f), p.at(0.9f, 0.96f), p.at(0.2f, 0.98f)}, shade(WATER, 0.25f),
          light(WATER, 0.25f), 123);
  // The first two beds root at about 0.66 of the height and the next two at 0.92. The nearer ones
  // are darker and come later, so they cover the others.
  reeds(p, p.area(0.0f, hz - 0.06f, 0.34f, 0.26f), 22, 124, REED);
  reeds(p, p.area(0.66f, hz - 0.04f, 0.34f, 0.24f), 22, 125, REED);
  reeds(p, p.area(0.05f, 0.62f, 0.25f, 0.3f), 14, 126, shade(REED, 0.15f));
  reeds(p, p.area(0.74f, 0.6f, 0.26f, 0.32f), 14, 127, shade(REED, 0.15f));
  // The ducks float between 0.34 and 0.66 of the width, the gap the back reeds leave open. The
  // head's offset to the right makes them face that way.
  for (int i = 0; i < 2; ++i) {
    const Vec2 d = p.at(0.46f + 0.08f * float(i), 0.62f);
    const float s = p.unit() * 0.03f;
    p.ellipse(d, {s * 1.3f, s * 0.6f}, INK.with_alpha(0.85f));
    p.circle(d + Vec2{s, -s * 0.6f}, s * 0.45f, INK.with_alpha(0.85f));
  }
}

void fog(P& p) {
  const float hz = 0.56f;
  // The sun's size is zero, so its position here has no effect.
  sky(p, hz, Color::hex(0xB8AC92), Color::hex(0xDCD2BC), {0.5f, 0.3f}, 0.0f);
  plain(p, hz, Color::hex(0xC8BA9A), Color::hex(0x8A7A5E));
  // The shapes of a buried city far off in the sand-fog: towers, a wall, a gate, then only haze.
  const Color ghost = Color::hex(0x6A604E).with_alpha(0.35f);
  // The silhouettes are translucent, so where a tower overlaps the wall, between 0.42 and 0.44,
  // the colour is a little deeper.
  p.rect(p.area(0.1f, 0.42f, 0.8f, 0.14f), ghost);
  for (float fx : {0.16f, 0.44f, 0.74f}) {
    p.rect(p.area(fx, 0.28f, 0.08f, 0.16f), ghost);
    p.polygon({p.at(fx - 0.02f, 0.28f), p.at(fx + 0.04f, 0.22f), p.at(fx + 0.1f, 0.28f)}, ghost);
  }
  // Six bands of haze, each clear at its top and strongest at its lower edge. They must follow the
  // city, because they are what dims it.
  for (int i = 0; i < 6; ++i) {
    const float y = 0.2f + 0.12f * float(i);
    p.vertical_gradient(p.area(0, y, 1, 0.1f), Color{0.9f, 0.86f, 0.78f, 0.0f},
                        Color{0.9f, 0.86f, 0.78f, 0.3f});
  }
  for (int i = 0; i < 10; ++i) {
    const float y = hz + 0.05f + 0.04f * float(i);
    p.curve({p.at(-0.05f, y), p.at(0.4f, y - 0.02f), p.at(1.05f, y + 0.01f)}, Color{1.f, 0.96f, 0.88f, 0.25f},
            std::max(1.f, p.unit() * 0.01f));
  }
  // Drawn after the haze, so the walker stays sharp while the city behind looks distant.
  p.figure(p.at(0.3f, 0.7f), p.height() * 0.2f, Color::hex(0x4A3E30), false);
}

void herb_slope(P& p) {
  const float hz = 0.48f;
  sky(p, hz, SKY_TOP, SKY_LOW, {0.8f, 0.14f}, 0.05f);
  // Two slopes cross, and the lower one comes second, in front. Its base at 0.75 is hidden by the
  // ground, which starts at 0.74.
  p.ink_hill(-0.1f * p.width(), 0.8f * p.width(), p.height() * 0.7f, p.height() * 0.55f, 131,
             Color::hex(0x3E4A30).with_alpha(0.9f));
  p.ink_hill(0.4f * p.width(), 1.1f * p.width(), p.height() * 0.75f, p.height() * 0.4f, 132,
             Color::hex(0x52603E).with_alpha(0.85f));
  plain(p, 0.74f, Color::hex(0x6E6A44), Color::hex(0x3E3A26));
  // Herbs on the slope in front, a basket half full of them.
  for (int i = 0; i < 9; ++i) {
    // The plants are evenly spaced across, and noise lifts each by up to 0.1 of the height, so
    // they don't stand in a straight row.
    const Vec2 base = p.at(0.06f + 0.1f * float(i), 0.94f - 0.1f * P::noise(133, i));
    S::sprig(p, base, base + Vec2{p.unit() * 0.03f, -p.unit() * 0.18f}, p.unit() * 0.04f,
             i % 2 ? UIStyle::COLOR_LIFE_GREEN : Color::hex(0x6A8A3A), 134 + i);
  }
  S::pouch(p, {p.at(0.72f, 0.7f).x, p.at(0, 0.7f).y, p.unit() * 0.18f, p.unit() * 0.2f}, Color::hex(0xB8A070),
           Color::hex(0x5A3E2A));
  // The pines are farther off yet drawn last. This does no harm to the depth, as their feet at
  // 0.58 lie above the herbs, whose tips reach 0.66 at the highest.
  for (int i = 0; i < 4; ++i)
    p.tree(p.at(0.12f + 0.22f * float(i), 0.58f), p.height() * 0.2f, P::Tree::Pine, 138 + i, PINE);
}

void cave(P& p) {
  const float hz = 0.6f;
  sky(p, hz, SKY_TOP, SKY_LOW, {0.14f, 0.16f}, 0.05f);
  // A cliff of pale limestone, the cave's dark mouth in it, white rocks before it and a torch at its lip.
  p.polygon({p.at(0.1f, 1.f), p.at(0.16f, 0.2f), p.at(0.4f, 0.06f), p.at(0.7f, 0.1f), p.at(0.92f, 0.3f),
             p.at(1.f, 1.f)},
            Color::hex(0xB8B0A0));
  for (int i = 0; i < 8; ++i)
    p.line(p.at(0.2f + 0.09f * float(i), 0.15f + 0.05f * P::noise(141, i)),
           p.at(0.18f + 0.09f * float(i), 0.5f + 0.2f * P::noise(142, i)), Color::hex(0x8A8474),
           std::max(1.f, p.unit() * 0.008f));
  // The mouth takes three layers: this dark shape, a rim along the same points, and a smaller,
  // darker core. The rim repeats the points, so both lists must change together.
  p.blob({p.at(0.4f, 0.9f), p.at(0.42f, 0.5f), p.at(0.54f, 0.38f), p.at(0.66f, 0.5f), p.at(0.68f, 0.9f)},
         INK);
  // The mouth's rim of wet rock, darker going in.
  p.outline_blob(
      {p.at(0.4f, 0.9f), p.at(0.42f, 0.5f), p.at(0.54f, 0.38f), p.at(0.66f, 0.5f), p.at(0.68f, 0.9f)},
      Color::hex(0x6A6458), p.unit() * 0.03f);
  p.blob({p.at(0.47f, 0.9f), p.at(0.48f, 0.6f), p.at(0.54f, 0.52f), p.at(0.6f, 0.6f), p.at(0.61f, 0.9f)},
         Color::hex(0x0A0806));
  // Painted after the cliff and the mouth: starting at 0.88, it covers the mouth's lower edge at
  // 0.9, so the cave seems to open at ground level.
  plain(p, 0.88f, Color::hex(0x9A8A6A), Color::hex(0x5A4A36));
  S::heap(p, p.area(0.02f, 0.7f, 0.3f, 0.24f), Color::hex(0xE6E0D2), 6, 144);
  const Vec2 torch = p.at(0.74f, 0.74f);
  p.line(torch, torch + Vec2{p.unit() * 0.03f, -p.unit() * 0.16f}, WOOD, p.unit() * 0.02f);
  // The flame's base is the same offset as the stick's tip, so a longer or more slanted torch
  // needs both lines changed.
  p.flame(torch + Vec2{p.unit() * 0.03f, -p.unit() * 0.16f}, p.unit() * 0.06f, p.unit() * 0.09f);
}

void cellar(P& p) {
  const float hz = 0.42f;
  sky(p, hz, SKY_TOP, SKY_LOW);
  plain(p, hz);
  // A house's old foundation, the cellar's steps going down into the dark, its walls furred white.
  hut(p, p.at(0.2f, 0.5f), p.unit() * 0.16f, false, true, 151);
  // The hole widens from 0.4 of the width at the back to 0.56 at the front, which makes it look
  // like a pit seen from above.
  const std::vector<Vec2> hole = {p.at(0.3f, 0.62f), p.at(0.7f, 0.62f), p.at(0.78f, 0.96f),
                                  p.at(0.22f, 0.96f)};
  S::inked_polygon(p, hole, Color::hex(0x2A2018));
  // Five steps run from 0.64 to 0.88 of the height, widening slightly with the hole. Their alpha
  // drops from 1 to 0.4, so they fade into its dark colour.
  for (int i = 0; i < 5; ++i) {
    const float t = float(i) / 5.f;
    const float y = 0.64f + 0.06f * float(i);
    p.rect(p.area(0.4f - 0.02f * t, y, 0.2f + 0.04f * t, 0.02f),
           Color::hex(0x6A5442).with_alpha(1.f - 0.15f * float(i)));
  }
  for (int i = 0; i < 14; ++i) {
    // Odd flecks go along the left wall, 0.26 to 0.32, and even ones along the right, 0.68 to
    // 0.74, which keeps the steps in the middle clear.
    const float side = i % 2 ? 0.26f + 0.06f * P::noise(152, i) : 0.68f + 0.06f * P::noise(153, i);
    p.circle(p.at(side, 0.66f + 0.28f * P::noise(154, i)), p.unit() * (0.01f + 0.012f * P::noise(155, i)),
             Color::hex(0xF4F0E6).with_alpha(0.85f));
  }
  // The beam's lower edge, 0.62, is the hole's upper edge, so the two meet without a gap.
  p.rect(p.area(0.28f, 0.58f, 0.44f, 0.04f), Color::hex(0x8F6A44));
  S::box(p, {p.at(0.8f, 0.62f).x, p.at(0, 0.62f).y, p.unit() * 0.2f, p.unit() * 0.16f}, Color::hex(0x8F6A44),
         Color::hex(0x3C3B3E));
}

void mine(P& p) {
  const float hz = 0.56f;
  sky(p, hz, Color::hex(0xC0A878), Color::hex(0xE8D8A8), {0.2f, 0.14f}, 0.05f);
  // A hill of ochre and yellow rock, the adit framed in timber, sulphur lumps heaped, fumes drifting.
  p.ink_hill(-0.1f * p.width(), 1.1f * p.width(), p.height() * 0.82f, p.height() * 0.55f, 161,
             Color::hex(0xA8843E).with_alpha(0.95f));
  plain(p, 0.8f, Color::hex(0x9A7A42), Color::hex(0x5A4628));
  // The adit's foot is on the line where the ground begins, 0.8, and the ground has already
  // covered the hill's base at 0.82. Moving the ground means moving this point too.
  const Vec2 adit = p.at(0.5f, 0.8f);
  const float h = p.unit() * 0.3f;
  p.rect({adit.x - h * 0.4f, adit.y - h, h * 0.8f, h}, INK);
  // The posts straddle the sides of the dark opening, 0.45 h from the centre against 0.4 h. The
  // lintel comes last and reaches 0.6 h, so it rests over both.
  p.line({adit.x - h * 0.45f, adit.y}, {adit.x - h * 0.45f, adit.y - h * 1.05f}, WOOD, h * 0.1f);
  p.line({adit.x + h * 0.45f, adit.y}, {adit.x + h * 0.45f, adit.y - h * 1.05f}, WOOD, h * 0.1f);
  p.line({adit.x - h * 0.6f, adit.y - h * 1.05f}, {adit.x + h * 0.6f, adit.y - h * 1.05f}, WOOD, h * 0.12f);
  S::heap(p, p.area(0.66f, 0.72f, 0.28f, 0.22f), Color::hex(0xE2C23A), 7, 162);
  S::heap(p, p.area(0.06f, 0.76f, 0.2f, 0.18f), Color::hex(0xC8A030), 5, 163);
  // The puffs rise to the right from above the adit, growing as their alpha falls from 0.28 to
  // 0.12.
  for (int i = 0; i < 5; ++i)
    p.circle(p.at(0.54f + 0.05f * float(i), 0.4f - 0.06f * float(i)), p.unit() * (0.05f + 0.02f * float(i)),
             Color{0.9f, 0.86f, 0.5f, 0.28f - 0.04f * float(i)});
}

void road(P& p) {
  // This scene also stands in for kinds that paint() doesn't know, so it should stay general.
  const float hz = 0.5f;
  sky(p, hz, SKY_TOP, SKY_LOW);
  far_hills(p, hz, 171, shade(SKY_LOW, 0.45f), 0.2f);
  plain(p, hz);
  // A dusty road running off into the hills, a signpost and a milestone by it.
  p.polygon({p.at(0.47f, hz), p.at(0.53f, hz), p.at(0.86f, 1.f), p.at(0.2f, 1.f)}, Color::hex(0xC4A877));
  for (int i = 0; i < 6; ++i) {
    const float t = float(i) / 6.f;
    // Marks on the road, spaced by the square of `t`: i = 3 gives 0.55 + 0.45 * 0.25 = 0.6625 of
    // the height. They lie close together far off and grow longer and thicker towards the front.
    p.line(p.at(0.5f - 0.02f * t, hz + 0.05f + 0.45f * t * t),
           p.at(0.5f + 0.02f + 0.04f * t, hz + 0.06f + 0.45f * t * t), shade(Color::hex(0xC4A877), 0.25f),
           std::max(1.f, p.unit() * 0.01f * (0.3f + t)));
  }
  const Vec2 sign = p.at(0.16f, 0.86f);
  p.line(sign, sign + Vec2{0, -p.unit() * 0.36f}, WOOD, p.unit() * 0.025f);
  // The fourth coordinate pair from the start of the outline's right side gives the board its
  // point, so it shows a direction. Its offsets are in units from the post's foot and keep the
  // board near the top of the post.
  S::inked_polygon(
      p,
      {sign + Vec2{-p.unit() * 0.02f, -p.unit() * 0.34f}, sign + Vec2{p.unit() * 0.2f, -p.unit() * 0.34f},
       sign + Vec2{p.unit() * 0.24f, -p.unit() * 0.3f}, sign + Vec2{p.unit() * 0.2f, -p.unit() * 0.26f},
       sign + Vec2{-p.unit() * 0.02f, -p.unit() * 0.26f}},
      Color::hex(0x8F6A44));
  S::inked_polygon(p, {p.at(0.8f, 0.74f), p.at(0.83f, 0.66f), p.at(0.86f, 0.74f)}, STONE);
  p.tree(p.at(0.92f, 0.64f), p.height() * 0.3f, P::Tree::Bare, 172, INK);
}

// ============================================================================
// Kinds and names
// ============================================================================

struct Kind {
  // The key that callers pass to paint(). It needn't match the function's name: "post" is painted
  // by post_station.
  const char* id;
  const char* name;
  // Called by paint() without a null check, so an entry must name a function.
  void (*paint)(P&);
};

// Built on the first call, so it is ready even for code that asks during static initialisation.
// Its entries are the one list of kinds: ids, names and painters all come from here, and a new
// place needs one entry.
const StandInTable<Kind>& kind_table() {
  static const StandInTable<Kind> list = {
      {"village", "烬原村", village},
      {"riverbed", "干涸河床", riverbed},
      {"forest", "山林", forest},
      {"old_well", "老井", old_well},
      {"abandoned_village", "废弃村落", abandoned_village},
      {"ruins", "古代遗迹", ruins},
      {"beacon", "旧烽台", beacon},
      {"post", "荒野驿站", post_station},
      {"salt_flat", "白碱滩", salt_flat},
      {"county", "县城外郭", county},
      {"marsh", "芦苇泽", marsh},
      {"fog", "迷雾深处", fog},
      {"herb_slope", "药草坡", herb_slope},
      {"cave", "石灰洞", cave},
      {"cellar", "硝土窖", cellar},
      {"mine", "硫磺矿", mine},
      {"road", "荒路", road},
  };
  return list;
}

struct Named {
  const char* id;
  // Must be an id from kind_table(). Nothing checks this when compiling, and a misspelt one would
  // be painted as the road.
  const char* kind;
};

// The map's nodes by their ids.
constexpr Named LOCATIONS[] = {
    {"village", "village"},
    {"riverbed", "riverbed"},
    {"back_mountain", "forest"},
    {"liu_well", "old_well"},
    {"abandoned", "abandoned_village"},
    {"ruins", "ruins"},
    {"post", "post"},
    {"salt_flat", "salt_flat"},
    {"county", "county"},
    {"oasis", "marsh"},
    {"unknown", "fog"},
};

// The squad's tasks by their ids: where each one goes.
constexpr Named TASKS[] = {
    {"riverbed_water", "riverbed"}, {"riverbed_sweep", "riverbed"},   {"ruin_salvage", "beacon"},
    {"hunting_trip", "forest"},     {"mountain_herbs", "herb_slope"}, {"limestone_cave", "cave"},
    {"saltpeter_cellar", "cellar"}, {"sulfur_mine", "mine"},          {"post_probe", "post"},
};

// ============================================================================
// The family
// ============================================================================

const bool registered =
    StandInIcons::add_family({.id = StandInPlaces::FAMILY,
                              .title = "地点",
                              .square = false,
                              .ids = [] { return StandInPlaces::kinds(); },
                              .name = [](const std::string& kind) { return StandInPlaces::name_of(kind); },
                              .paint = [](const std::string& kind, const Value&,
                                          StandInPainter& p) { StandInPlaces::paint(kind, p); }});

}  // namespace

// ============================================================================
// Public operations
// ============================================================================

const std::vector<std::string>& StandInPlaces::kinds() { return kind_table().ids(); }

bool StandInPlaces::knows(std::string_view kind) { return kind_table().knows(kind); }

std::string StandInPlaces::name_of(std::string_view kind) { return kind_table().name(kind); }

// Takes the first exact match, so "liu_well" gives "old_well". An empty or unlisted id gives
// "fog", the same as the node "unknown".
std::string StandInPlaces::kind_of_location(std::string_view node_id) {
  for (const Named& n : LOCATIONS)
    if (node_id == n.id) return n.kind;
  return "fog";
}

// The task's own entry goes before its target: "ruin_salvage" gives "beacon" whatever node it aims
// at. An unlisted task aimed at "oasis" falls through to the map's nodes and gives "marsh", and
// with no match there either the result is "road".
std::string StandInPlaces::kind_of_task(std::string_view task_id, std::string_view target_node_id) {
  for (const Named& n : TASKS)
    if (task_id == n.id) return n.kind;
  for (const Named& n : LOCATIONS)
    if (!target_node_id.empty() && target_node_id == n.id) return n.kind;
  return "road";
}

std::string StandInPlaces::key(std::string_view kind) { return StandInIcons::key(FAMILY, kind); }

// Draws onto the painter it is given and returns nothing; the caller takes the image. The sky's
// fill covers the whole picture, so anything painted beforehand is lost.
void StandInPlaces::paint(std::string_view kind, StandInPainter& p) {
  (void)registered;
  // An unknown kind yields a null entry and is painted as the road, so a caller gets a picture for
  // any string.
  const Kind* k = kind_table().find(kind);
  (k != nullptr ? k->paint : road)(p);
}

}  // namespace tv::ui
