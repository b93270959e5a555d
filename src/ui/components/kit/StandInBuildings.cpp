/*
 * Draws the village's buildings as vector pictures, each as a finished house of level 1 to 3, a
 * waiting plot or a site under scaffolding. An id such as "house@2", with optional parameters, is
 * parsed into a table row, a state and a level, and paint() then hands a Stage to the matching
 * painter. The painters share no changing data of their own; what they share is the Stage, whose
 * fractions they turn into pixels. Shapes go onto the picture from back to front, so the order of
 * calls decides what hides what. A static registration at load time offers the same pictures to
 * the icon catalogue.
 */
#include "ui/components/kit/StandInBuildings.h"

// Sections: palette and the stage · parts (roofs, walls, doors, posts, heaps)
// · the buildings, one painter each · plots and scaffolding · the family ·
// public operations.

#include <algorithm>
#include <cmath>
#include <functional>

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
using State = StandInBuildings::State;

// ============================================================================
// Palette and the stage
// ============================================================================

const Color MUD = Color::hex(0x9C7A55);
const Color PLASTER = Color::hex(0xD8C7A2);
const Color THATCH = Color::hex(0xC4A466);
const Color TILES = Color::hex(0x48423B);
const Color WOOD = Color::hex(0x6B4A30);
const Color WOOD_DARK = Color::hex(0x3E2A1F);
const Color PLANK = Color::hex(0x8F6A44);
const Color STONE = Color::hex(0x958B7B);
const Color EARTH = Color::hex(0xB49566);
const Color RAMMED = Color::hex(0xB08A5E);
const Color BAMBOO = Color::hex(0xC8AE6A);
const Color ROPE = Color::hex(0xDCC699);
const Color SPROUT = Color::hex(0x6F8F3A);
const Color WATER = Color::hex(0x6FA4B8);
const Color IRON = Color::hex(0x3C3B3E);
const Color BRICK = Color::hex(0xA0583A);
// These three come from the shared style tokens, so a change there also recolours the gates,
// flags, lanterns and sign here, while the other colours are local to the buildings.
const Color RED = UIStyle::COLOR_STAMP_RED;
const Color GOLD = UIStyle::COLOR_GRAIN_GOLD;
const Color INK = UIStyle::COLOR_INK;

using stand_in::light;
using stand_in::shade;

// The building's stage: the largest box of the family's aspect inside the picture, on its bottom edge, so a
// building keeps its shape in a square cell or a wide one. Lengths are fractions of the stage.
struct Stage {
  // A reference, not a copy: the painter has to outlive the stage. The stage is cheap to build and
  // is made once for each paint() call.
  P& p;
  float x0, y0, w, h;
  explicit Stage(P& painter) : p(painter) {
    // Whichever side is tighter sets the size. In a wide picture the height rules, so w is height
    // times ASPECT and h comes out as the full height; in a narrow one w is the full width and h
    // shrinks with it.
    w = std::min(p.width(), p.height() * StandInBuildings::ASPECT);
    h = w / StandInBuildings::ASPECT;
    // Spare width is split evenly left and right, while spare height all goes above, so buildings
    // of different cells stand on the same bottom edge.
    x0 = (p.width() - w) / 2;
    y0 = p.height() - h;
  }
  // Fractions run from the stage's top left, with y growing downward, so a smaller y is higher up.
  // Nothing is clamped: a value below 0 or above 1 lands outside the stage.
  Vec2 at(float fx, float fy) const { return {x0 + w * fx, y0 + h * fy}; }
  // The last two arguments are a width and a height, not the far corner: r(0.2, 0.5, 0.6, 0.3)
  // ends at 0.8 across and 0.8 down.
  Rect2 r(float fx, float fy, float fw, float fh) const { return {x0 + w * fx, y0 + h * fy, w * fw, h * fh}; }
  // A length taken from the height alone, so it has the same size in pixels across and down. Use
  // it for line widths and round shapes; a radius given as s.w and s.h fractions stretches with
  // the aspect.
  float u(float f) const { return h * f; }
  // The outline is 1.8% of the stage height but at least 1.2 pixels: a stage 50 high would give
  // 0.9 and is raised to 1.2, one 200 high gives 3.6.
  float ink() const { return std::max(1.2f, h * 0.018f); }
};

// The corners go round from the top left, clockwise on the screen. In any other order the
// polygon's sides would cross.
std::vector<Vec2> corners(const Rect2& r) {
  return {r.pos, {r.pos.x + r.size.x, r.pos.y}, r.pos + r.size, {r.pos.x, r.pos.y + r.size.y}};
}

// Turns a list of stage fractions into pixel points, keeping their order, so the caller has to
// list a polygon's corners in the order they are joined.
std::vector<Vec2> pts(const Stage& s, std::initializer_list<Vec2> fractions) {
  std::vector<Vec2> out;
  for (Vec2 f : fractions) out.push_back(s.at(f.x, f.y));
  return out;
}

// ============================================================================
// Parts
// ============================================================================

void block(const Stage& s, const Rect2& r, Color c) { S::inked_polygon(s.p, corners(r), c); }

// A pole or beam: the ink line round it, then the wood.
void pole(const Stage& s, Vec2 a, Vec2 b, float width, Color c) {
  // The wider ink line has to go first; the wood then covers its middle and leaves about 0.6 of an
  // ink width showing on each side.
  s.p.line(a, b, S::ink(), width + s.ink() * 1.2f);
  s.p.line(a, b, c, width);
}

// The patch of earth a building stands on, with its shadow: the map's ground shows round it.
void ground(const Stage& s, Color c = EARTH) {
  // Three flat ellipses, each smaller than the one below: shadow, earth, lighter middle. The earth
  // reaches from 0.77 to 0.95 of the height, so walls ending at 0.84 to 0.86 stand inside it.
  // Painters call this before their walls, since it would cover the feet of anything already
  // drawn.
  s.p.ellipse(s.at(0.5f, 0.87f), {s.w * 0.47f, s.h * 0.1f}, shade(c, 0.35f).with_alpha(0.45f));
  s.p.ellipse(s.at(0.5f, 0.86f), {s.w * 0.45f, s.h * 0.09f}, c.with_alpha(0.92f));
  s.p.ellipse(s.at(0.46f, 0.845f), {s.w * 0.3f, s.h * 0.045f}, light(c, 0.12f).with_alpha(0.7f));
}

// Takes up two seeds, `seed` and `seed + 1`, one for the tuft at each side.
void ground_tufts(const Stage& s, int seed) {
  s.p.grass(s.r(0.04f, 0.8f, 0.14f, 0.1f), 3, seed, Color::hex(0x7A7A44));
  s.p.grass(s.r(0.82f, 0.8f, 0.14f, 0.1f), 3, seed + 1, Color::hex(0x7A7A44));
}

// A thatched roof seen from the front: wider at the eave, straw combed down from the ridge.
void thatch_roof(const Stage& s, float x0, float x1, float eave, float ridge, Color c = THATCH) {
  // The eave hangs over by a fixed 0.04 at each end, and the ridge is shortened by 16% of the
  // span. For the hut, x0 = 0.16 and x1 = 0.84 give an eave from 0.12 to 0.88 and a ridge from
  // about 0.27 to 0.73.
  const float over = 0.04f, inset = (x1 - x0) * 0.16f;
  const std::vector<Vec2> shape =
      pts(s, {{x0 - over, eave}, {x0 + inset, ridge}, {x1 - inset, ridge}, {x1 + over, eave}});
  S::inked_polygon(s.p, shape, c);
  const int strokes = 9;
  for (int i = 1; i < strokes; ++i) {
    // The same t is used on the short ridge and on the long eave, so the strokes fan out with the
    // slope of the roof. The ends t = 0 and t = 1 are left out because the inked sides already lie
    // there.
    const float t = float(i) / strokes;
    const Vec2 top = s.at(x0 + inset + (x1 - x0 - 2 * inset) * t, ridge + 0.01f);
    const Vec2 bottom = s.at(x0 - over + (x1 - x0 + 2 * over) * t, eave - 0.01f);
    s.p.line(top, bottom, shade(c, 0.3f).with_alpha(0.7f), std::max(1.f, s.ink() * 0.6f));
  }
  // The ridge bound with a straw rope, and the eave's ragged edge.
  pole(s, s.at(x0 + inset, ridge), s.at(x1 - inset, ridge), s.u(0.018f), shade(c, 0.25f));
  // Twelve short ends sit at the middle of twelve equal parts of the eave and hang 0.025 below it.
  // They fall over the wall, which is why a roof is drawn after the wall under it.
  for (int i = 0; i < 12; ++i) {
    const float fx = x0 - over + (x1 - x0 + 2 * over) * (float(i) + 0.5f) / 12.f;
    s.p.line(s.at(fx, eave), s.at(fx + 0.004f, eave + 0.025f), shade(c, 0.2f), std::max(1.f, s.ink() * 0.7f));
  }
}

// A tiled roof with upturned corners; `eave` is the rectangle from the ridge down to the eave line.
void tile_roof(const Stage& s, const Rect2& eave) { s.p.roof(eave, TILES, INK); }

// The rectangle is in pixels and has to be wider and higher than two ink widths, or the inset for
// the texture below would turn its size negative.
void mud_wall(const Stage& s, const Rect2& r, Color c, int seed) {
  block(s, r, c);
  // The texture is laid one ink width inside the block, so it does not paint over the outline just
  // drawn.
  s.p.wall({r.pos.x + s.ink(), r.pos.y + s.ink(), r.size.x - 2 * s.ink(), r.size.y - 2 * s.ink()}, c, seed);
}

void door(const Stage& s, const Rect2& r, Color c = WOOD_DARK) {
  block(s, r, c);
  // The seam down the middle turns the plain block into a door of two leaves.
  s.p.line({r.pos.x + r.size.x / 2, r.pos.y}, {r.pos.x + r.size.x / 2, r.pos.y + r.size.y}, shade(c, 0.4f),
           std::max(1.f, s.ink() * 0.7f));
}

void window(const Stage& s, const Rect2& r, bool lit) {
  // The glow goes under the window: the pane then covers its centre and what remains is a halo on
  // the wall around it.
  if (lit) s.p.glow(r.pos + r.size * 0.5f, r.size.x * 1.6f, Color{1.f, 0.72f, 0.3f, 0.35f});
  block(s, r, lit ? Color::hex(0xE8B060) : shade(WOOD, 0.35f));
  // Two bars, at one third and two thirds of the width; the frame's own outline closes the sides.
  for (int i = 1; i < 3; ++i) {
    const float x = r.pos.x + r.size.x * float(i) / 3;
    s.p.line({x, r.pos.y}, {x, r.pos.y + r.size.y}, WOOD_DARK, std::max(1.f, s.ink() * 0.7f));
  }
}

// `top` is the point the lantern hangs from and `size` is in pixels. The body's centre lies one
// size below, with a half height of 0.6, so its upper edge is at 0.4, just where the cord ends.
void lantern(const Stage& s, Vec2 top, float size) {
  s.p.line(top, {top.x, top.y + size * 0.4f}, INK, std::max(1.f, s.ink() * 0.6f));
  const Vec2 c{top.x, top.y + size};
  s.p.glow(c, size * 1.8f, Color{1.f, 0.55f, 0.2f, 0.35f});
  S::inked_ellipse(s.p, c, {size * 0.45f, size * 0.6f}, RED);
  s.p.rect({c.x - size * 0.2f, c.y + size * 0.55f, size * 0.4f, size * 0.12f}, GOLD);
}

void smoke(const Stage& s, Vec2 from, float size) {
  // Each puff is 0.55 of the size higher, larger and fainter than the last: the radius goes from
  // 0.22 to 0.49 and the opacity from 0.32 to 0.17. With this step an eighth puff would have an
  // opacity below zero.
  for (int i = 0; i < 4; ++i) {
    const float t = float(i);
    s.p.circle({from.x + size * (0.15f * t + 0.1f * std::sin(t * 1.7f)), from.y - size * 0.55f * t},
               size * (0.22f + 0.09f * t), Color{0.55f, 0.52f, 0.5f, 0.32f - 0.05f * t});
  }
}

void sacks(const Stage& s, const Rect2& r) {
  // The width is divided so that both sacks fit with a small gap: the second starts at 1.1 w and
  // is 1.05 w wide, ending at 2.15 w of the 2.2 w there is.
  const float w = r.size.x / 2.2f;
  S::sack(s.p, {r.pos.x, r.pos.y + r.size.y * 0.1f, w, r.size.y * 0.9f}, Color::hex(0xB89A6A),
          Color::hex(0xE2B84A));
  S::sack(s.p, {r.pos.x + w * 1.1f, r.pos.y, w * 1.05f, r.size.y}, Color::hex(0xA88A5C),
          Color::hex(0xD8C08A));
}

void timber(const Stage& s, const Rect2& r) { S::sticks(s.p, r, PLANK, ROPE, 5); }

void stone_pile(const Stage& s, const Rect2& r, int seed) { S::heap(s.p, r, STONE, 6, seed); }

void bricks(const Stage& s, const Rect2& r) {
  const int rows = 4, cols = 3;
  const float bw = r.size.x / cols, bh = r.size.y / rows;
  // Odd rows hold one brick fewer and are moved by half a brick, so the joints are staggered and
  // the row stays within the rectangle: 3, 2, 3 and 2 bricks.
  for (int row = 0; row < rows; ++row)
    for (int c = 0; c < cols - (row % 2); ++c) {
      const float x = r.pos.x + bw * float(c) + (row % 2 ? bw / 2 : 0);
      // Rows are counted from the bottom up, so row 0 rests on the lower edge of the rectangle.
      const float y = r.pos.y + r.size.y - bh * float(row + 1);
      s.p.rounded_rect({x, y, bw * 0.94f, bh * 0.9f}, bh * 0.1f, row % 2 ? BRICK : shade(BRICK, 0.1f),
                       S::ink(), std::max(1.f, s.ink() * 0.6f));
    }
}

// A cloth banner hanging from a pole's top.
void banner(const Stage& s, Vec2 foot, float height, Color cloth) {
  // `height` is in pixels, so callers pass s.u(...). The cloth hangs to the right of the pole, and
  // its size follows the stage and not the height: it reaches 0.25 of the stage below the top even
  // on a short pole.
  const Vec2 top{foot.x, foot.y - height};
  pole(s, foot, top, s.u(0.016f), WOOD_DARK);
  S::inked_polygon(s.p,
                   {top + Vec2{s.u(0.01f), s.u(0.02f)}, top + Vec2{s.u(0.12f), s.u(0.04f)},
                    top + Vec2{s.u(0.11f), s.u(0.24f)}, top + Vec2{s.u(0.06f), s.u(0.2f)},
                    top + Vec2{s.u(0.01f), s.u(0.25f)}},
                   cloth);
}

// ============================================================================
// The buildings
// ============================================================================

void house(const Stage& s, int level) {
  // The three levels are separate pictures, not additions to one another, and share nothing but
  // this patch of earth. A level of 1 or less gives the hut, 2 the longer house, and anything
  // higher falls through to the walled yard.
  ground(s);
  if (level <= 1) {
    // A mud hut under patched thatch: one door, one small window.
    mud_wall(s, s.r(0.22f, 0.52f, 0.56f, 0.32f), MUD, 11);
    // The eave at 0.55 lies below the wall's top at 0.52, so the roof overlaps the wall and no
    // strip of ground shows between them.
    thatch_roof(s, 0.16f, 0.84f, 0.55f, 0.3f);
    S::inked_polygon(s.p, pts(s, {{0.56f, 0.44f}, {0.62f, 0.4f}, {0.68f, 0.47f}, {0.6f, 0.5f}}),
                     shade(THATCH, 0.25f));
    // The door's foot is at 0.62 + 0.22 = 0.84, the same as the wall's. The two have to move
    // together, or the door hangs in the air.
    door(s, s.r(0.44f, 0.62f, 0.12f, 0.22f));
    window(s, s.r(0.28f, 0.6f, 0.1f, 0.09f), false);
    ground_tufts(s, 12);
    return;
  }
  if (level == 2) {
    // A longer house under tiles, a lean-to with its chimney.
    mud_wall(s, s.r(0.74f, 0.6f, 0.17f, 0.24f), MUD, 13);
    thatch_roof(s, 0.72f, 0.93f, 0.62f, 0.52f);
    pole(s, s.at(0.85f, 0.52f), s.at(0.85f, 0.4f), s.u(0.03f), MUD);
    smoke(s, s.at(0.86f, 0.36f), s.u(0.1f));
    // The main house is drawn after the lean-to, whose roof overhangs to the left; the wall and
    // its tiles then cover that overhang and the lean-to seems to stand behind.
    mud_wall(s, s.r(0.1f, 0.5f, 0.64f, 0.34f), MUD, 14);
    tile_roof(s, s.r(0.06f, 0.3f, 0.72f, 0.22f));
    door(s, s.r(0.36f, 0.6f, 0.12f, 0.24f));
    window(s, s.r(0.17f, 0.58f, 0.1f, 0.1f), true);
    window(s, s.r(0.57f, 0.58f, 0.1f, 0.1f), false);
    return;
  }
  // A hall behind a walled yard: a red gate under its own roof and two lanterns.
  s.p.tree(s.at(0.12f, 0.62f), s.u(0.5f), P::Tree::Leafy, 15, Color::hex(0x4A5A34));
  mud_wall(s, s.r(0.2f, 0.36f, 0.6f, 0.26f), shade(PLASTER, 0.08f), 16);
  tile_roof(s, s.r(0.14f, 0.14f, 0.72f, 0.24f));
  // The yard wall begins at 0.62, where the hall's wall ends, and is drawn later, so the hall
  // stands behind it. The gate, its roof and the lanterns follow in turn, each over the last.
  mud_wall(s, s.r(0.04f, 0.62f, 0.92f, 0.22f), PLASTER, 17);
  tile_roof(s, s.r(0.02f, 0.57f, 0.96f, 0.06f));
  door(s, s.r(0.42f, 0.62f, 0.16f, 0.22f), RED);
  tile_roof(s, s.r(0.35f, 0.5f, 0.3f, 0.1f));
  lantern(s, s.at(0.37f, 0.6f), s.u(0.05f));
  lantern(s, s.at(0.63f, 0.6f), s.u(0.05f));
}

void worker_shed(const Stage& s, int level) {
  ground(s);
  // The shed's two ends feed the back wall, beds, posts and roof below, so widening it here from
  // the second level moves all of them together.
  const float x0 = level >= 2 ? 0.06f : 0.14f, x1 = level >= 2 ? 0.94f : 0.86f;
  const int bays = level >= 3 ? 3 : level == 2 ? 2 : 1;
  // The dark inside under the roof, the back wall of planks from the second level.
  block(s, s.r(x0 + 0.02f, 0.48f, x1 - x0 - 0.04f, 0.36f), shade(WOOD, level >= 2 ? 0.1f : 0.45f));
  if (level >= 2)
    for (int i = 1; i < 10; ++i) {
      const float fx = x0 + 0.02f + (x1 - x0 - 0.04f) * float(i) / 10.f;
      s.p.line(s.at(fx, 0.5f), s.at(fx, 0.84f), shade(WOOD, 0.35f), std::max(1.f, s.ink() * 0.6f));
    }
  // Straw beds along the floor, one a bay.
  for (int b = 0; b < bays; ++b) {
    // The middle of bay b. With two bays from 0.06 to 0.94 the beds come at 0.28 and 0.72; the
    // pillow is then set a little to the left of the bed.
    const float cx = x0 + (x1 - x0) * (float(b) + 0.5f) / float(bays);
    S::inked_ellipse(s.p, s.at(cx, 0.8f), {s.w * 0.09f, s.h * 0.04f}, THATCH);
    S::inked_ellipse(s.p, s.at(cx - 0.05f, 0.77f), {s.w * 0.03f, s.h * 0.025f}, Color::hex(0x9A8A70));
  }
  // Runs to `bays` inclusive because a row of bays needs one post more than it has bays: for two
  // bays the posts stand at 0.06, 0.5 and 0.94. They come after the beds, so they stand in front.
  for (int i = 0; i <= bays; ++i) {
    const float fx = x0 + (x1 - x0) * float(i) / float(bays);
    pole(s, s.at(fx, 0.86f), s.at(fx, 0.48f), s.u(0.028f), WOOD);
  }
  if (level >= 3) {
    block(s, s.r(x0 - 0.01f, 0.48f, 0.06f, 0.38f), PLANK);
    block(s, s.r(x1 - 0.05f, 0.48f, 0.06f, 0.38f), PLANK);
    tile_roof(s, s.r(x0 - 0.04f, 0.3f, x1 - x0 + 0.08f, 0.2f));
    // Hung after the tiles, so that its cord and glow are not hidden by the roof.
    lantern(s, s.at(0.5f, 0.5f), s.u(0.045f));
  } else {
    // A lean-to: high at the back, low over the front posts.
    thatch_roof(s, x0, x1, 0.5f, 0.34f);
    if (level == 2) lantern(s, s.at((x0 + x1) / 2, 0.5f), s.u(0.04f));
  }
}

void warehouse(const Stage& s, int level) {
  ground(s);
  const bool silo = level >= 3;
  // The granary of level 3 needs the ground from 0.72 on, so the store itself is moved left and
  // ends at 0.7. Without it the store spans 0.2 to 0.8, and 0.1 to 0.9 at level 2.
  const float x0 = level >= 2 ? (silo ? 0.04f : 0.1f) : 0.2f, x1 = level >= 2 ? (silo ? 0.7f : 0.9f) : 0.8f;
  block(s, s.r(x0, 0.74f, x1 - x0, 0.1f), STONE);
  for (int i = 1; i < 6; ++i)
    s.p.line(s.at(x0 + (x1 - x0) * float(i) / 6.f, 0.74f), s.at(x0 + (x1 - x0) * float(i) / 6.f, 0.84f),
             shade(STONE, 0.3f), std::max(1.f, s.ink() * 0.6f));
  // Both sizes end at 0.74, the top of the stone footing: 0.44 + 0.3 and 0.46 + 0.28. A taller
  // body has to start higher by the same amount.
  const Rect2 body = s.r(x0 + 0.04f, level >= 2 ? 0.44f : 0.46f, x1 - x0 - 0.08f, level >= 2 ? 0.3f : 0.28f);
  block(s, body, PLANK);
  for (int i = 1; i < 8; ++i) {
    const float x = body.pos.x + body.size.x * float(i) / 8.f;
    s.p.line({x, body.pos.y}, {x, body.pos.y + body.size.y}, shade(PLANK, 0.3f),
             std::max(1.f, s.ink() * 0.6f));
  }
  // The door and the steps hang on this middle, so they stay centred when the granary pushes the
  // store to the left.
  const float mid = (x0 + x1) / 2;
  door(s, s.r(mid - 0.06f, 0.56f, 0.12f, 0.18f));
  if (level >= 2) {
    tile_roof(s, s.r(x0 - 0.02f, 0.24f, x1 - x0 + 0.04f, 0.22f));
    // Vents high in the boards keep the grain dry; steps up to the door.
    window(s, s.r(x0 + 0.1f, 0.5f, 0.07f, 0.05f), false);
    window(s, s.r(x1 - 0.17f, 0.5f, 0.07f, 0.05f), false);
    block(s, s.r(mid - 0.08f, 0.8f, 0.16f, 0.04f), shade(STONE, 0.1f));
  } else {
    thatch_roof(s, x0 - 0.02f, x1 + 0.02f, 0.48f, 0.28f);
  }
  if (silo) {
    // A round granary beside the store, its conical thatch cap.
    block(s, s.r(0.72f, 0.44f, 0.22f, 0.4f), MUD);
    for (int i = 1; i < 4; ++i)
      s.p.line(s.at(0.72f, 0.44f + 0.1f * float(i)), s.at(0.94f, 0.44f + 0.1f * float(i)), shade(MUD, 0.25f),
               std::max(1.f, s.ink() * 0.6f));
    S::inked_polygon(s.p, pts(s, {{0.69f, 0.46f}, {0.83f, 0.24f}, {0.97f, 0.46f}}), THATCH);
  } else {
    // The sacks are left out at level 3, where the granary takes up the place at the store's right
    // side.
    sacks(s, s.r(x1 - 0.02f, 0.7f, 0.16f, 0.14f));
  }
}

void workshop(const Stage& s, int level) {
  ground(s);
  // Whatever is behind the bench comes first, either the wall with its opening or two bare posts.
  // The bench and saw that follow are the same at each level, and the roof is chosen after them.
  if (level >= 2) {
    mud_wall(s, s.r(0.08f, 0.42f, 0.66f, 0.42f), MUD, 21);
    // The wide opening shows the bench inside; tools hang on the wall.
    block(s, s.r(0.2f, 0.54f, 0.4f, 0.3f), shade(WOOD, 0.45f));
    for (int i = 0; i < 3; ++i)
      pole(s, s.at(0.25f + 0.06f * float(i), 0.56f), s.at(0.25f + 0.06f * float(i), 0.66f), s.u(0.01f), IRON);
  } else {
    for (float fx : {0.14f, 0.68f}) pole(s, s.at(fx, 0.86f), s.at(fx, 0.46f), s.u(0.028f), WOOD);
  }
  // The bench with a saw across it.
  block(s, s.r(0.24f, 0.68f, 0.34f, 0.045f), PLANK);
  // The legs begin at 0.72, a little above the lower edge of the bench top at 0.725, so they join
  // it without a gap.
  for (float fx : {0.26f, 0.54f}) pole(s, s.at(fx, 0.72f), s.at(fx, 0.84f), s.u(0.016f), WOOD_DARK);
  s.p.polygon(pts(s, {{0.3f, 0.665f}, {0.48f, 0.655f}, {0.48f, 0.675f}, {0.3f, 0.68f}}),
              Color::hex(0xB8B8B0));
  // This branch ends with a return because the kiln fills 0.72 to 0.96, the same ground where the
  // clay stove of the lower levels would be drawn.
  if (level >= 3) {
    tile_roof(s, s.r(0.04f, 0.22f, 0.74f, 0.22f));
    // A kiln glowing at its mouth beside the shop.
    S::inked_blob(s.p, pts(s, {{0.72f, 0.85f}, {0.74f, 0.6f}, {0.84f, 0.5f}, {0.94f, 0.6f}, {0.96f, 0.85f}}),
                  BRICK);
    s.p.flame(s.at(0.84f, 0.84f), s.u(0.1f), s.u(0.12f));
    smoke(s, s.at(0.84f, 0.46f), s.u(0.1f));
    return;
  }
  if (level == 2) {
    thatch_roof(s, 0.06f, 0.76f, 0.44f, 0.26f);
    pole(s, s.at(0.64f, 0.3f), s.at(0.64f, 0.16f), s.u(0.04f), MUD);
    // The smoke starts 0.04 above the chimney's end and drifts slightly to the right as it climbs,
    // so its first puff sits over the mouth.
    smoke(s, s.at(0.65f, 0.12f), s.u(0.09f));
  } else {
    thatch_roof(s, 0.1f, 0.72f, 0.46f, 0.3f);
  }
  // The clay stove outside, smoke over it.
  S::inked_blob(s.p, pts(s, {{0.76f, 0.86f}, {0.77f, 0.7f}, {0.84f, 0.64f}, {0.91f, 0.7f}, {0.92f, 0.86f}}),
                Color::hex(0xA27A52));
  // The ember is laid over the stove's body, and the smoke begins above its top at 0.64. Drawing
  // the stove later would hide the glowing mouth.
  s.p.circle(s.at(0.84f, 0.8f), s.u(0.03f), Color::hex(0xE8741E));
  smoke(s, s.at(0.84f, 0.6f), s.u(0.08f));
}

void farm(const Stage& s, int level) {
  // Not a house: a field of furrows, greener and wetter at each level.
  const float top = level >= 2 ? 0.42f : 0.5f;
  // The field is a trapezoid, narrow at the far edge and wide at the near one. The rows below
  // repeat this slope in numbers, so a change to these corners has to be carried into `inset`.
  const std::vector<Vec2> field = pts(s, {{0.04f, 0.88f}, {0.18f, top}, {0.82f, top}, {0.96f, 0.88f}});
  s.p.ellipse(s.at(0.5f, 0.89f), {s.w * 0.47f, s.h * 0.05f}, Color{0.05f, 0.03f, 0.02f, 0.3f});
  S::inked_polygon(s.p, field, Color::hex(0x8A6844));
  const int rows = level >= 2 ? 6 : 4;
  for (int i = 0; i < rows; ++i) {
    // How near a row is: 0 at the far edge, 1 at the near one. Four rows give 0.125, 0.375, 0.625
    // and 0.875, and this one number then sets the row's height, length, thickness and plant size.
    const float t = (float(i) + 0.5f) / float(rows);
    const float y = top + (0.88f - top) * t;
    // Follows the field's slanting sides: a furrow starts at 0.04 + inset, which is 0.22 at the
    // far edge, where the field begins at 0.18, and 0.08 at the near edge, where it begins at
    // 0.04. It thus stays 0.04 inside.
    const float inset = 0.18f - 0.14f * t;
    s.p.line(s.at(0.04f + inset, y), s.at(0.96f - inset, y), shade(Color::hex(0x8A6844), 0.35f),
             s.u(0.012f + 0.008f * t));
    // Nearer rows are longer, so each gets one plant more than the row behind and the spacing does
    // not open up too far.
    const int plants = 6 + i;
    for (int k = 0; k < plants; ++k) {
      const float fx = 0.04f + inset + (0.92f - 2 * inset) * (float(k) + 0.5f) / float(plants);
      // The level sets the full size of a plant and the row's nearness scales it from 60% up to
      // 100%, so far plants look smaller.
      const float size = s.u(level >= 3 ? 0.05f : level == 2 ? 0.04f : 0.025f) * (0.6f + 0.4f * t);
      const Vec2 root = s.at(fx, y);
      S::leaf(s.p, root, root + Vec2{-size, -size * 1.2f}, size * 0.6f,
              level >= 3 ? UIStyle::COLOR_LIFE_GREEN : SPROUT);
      S::leaf(s.p, root, root + Vec2{size, -size * 1.3f}, size * 0.6f, SPROUT);
    }
  }
  // Stakes of the low fence at both ends.
  for (float fx : {0.08f, 0.92f})
    for (int i = 0; i < 3; ++i) {
      const float y = 0.62f + 0.1f * float(i);
      // Each lower stake is moved 0.02 outward, to the left at the left end and to the right at
      // the other: 0.08, 0.06, 0.04 and 0.92, 0.94, 0.96. The fence so follows the field as it
      // widens.
      const float x = fx + (fx < 0.5f ? -0.02f : 0.02f) * float(i);
      pole(s, s.at(x, y + 0.08f), s.at(x, y - 0.02f), s.u(0.014f), WOOD);
    }
  if (level >= 2) {
    // A scarecrow in a straw hat.
    pole(s, s.at(0.8f, 0.56f), s.at(0.8f, 0.26f), s.u(0.018f), WOOD_DARK);
    pole(s, s.at(0.7f, 0.34f), s.at(0.9f, 0.34f), s.u(0.014f), WOOD_DARK);
    S::inked_polygon(s.p, pts(s, {{0.76f, 0.32f}, {0.84f, 0.32f}, {0.86f, 0.46f}, {0.74f, 0.46f}}), RED);
    // The straw head covers the upper end of the post, and the hat drawn next covers the top of
    // the head.
    S::inked_ellipse(s.p, s.at(0.8f, 0.24f), {s.w * 0.035f, s.h * 0.035f}, ROPE);
    S::inked_polygon(s.p, pts(s, {{0.74f, 0.22f}, {0.8f, 0.15f}, {0.86f, 0.22f}}), THATCH);
  }
  if (level >= 3) {
    // The ditch that waters it, and the hay of the last harvest.
    s.p.river({s.at(0.2f, top), s.at(0.12f, 0.66f), s.at(0.06f, 0.9f)}, s.u(0.035f), WATER,
              light(WATER, 0.4f));
    S::inked_blob(s.p, pts(s, {{0.2f, 0.4f}, {0.24f, 0.2f}, {0.32f, 0.16f}, {0.38f, 0.26f}, {0.4f, 0.4f}}),
                  THATCH);
  }
}

void forge(const Stage& s, int level) {
  ground(s);
  if (level >= 3) {
    mud_wall(s, s.r(0.08f, 0.44f, 0.7f, 0.4f), MUD, 31);
    block(s, s.r(0.3f, 0.56f, 0.22f, 0.28f), shade(WOOD, 0.5f));
    // The opening is filled in depth order: the dark block, the light in it and then the flame at
    // its foot. The roof comes after them.
    s.p.glow(s.at(0.41f, 0.76f), s.u(0.16f), Color{1.f, 0.5f, 0.15f, 0.6f});
    s.p.flame(s.at(0.41f, 0.84f), s.u(0.09f), s.u(0.1f));
    tile_roof(s, s.r(0.04f, 0.24f, 0.78f, 0.22f));
    s.p.sign_board(s.r(0.56f, 0.5f, 0.18f, 0.08f), UIStyle::COLOR_FRAME_DARK, GOLD);
  } else {
    // Below level 3 the smithy is an open shed: two posts under a roof, with the furnace drawn
    // last so that it stands in front of the left post.
    for (float fx : {0.1f, 0.58f}) pole(s, s.at(fx, 0.86f), s.at(fx, 0.42f), s.u(0.026f), WOOD);
    if (level == 2)
      tile_roof(s, s.r(0.04f, 0.26f, 0.62f, 0.18f));
    else
      thatch_roof(s, 0.06f, 0.62f, 0.44f, 0.3f);
    // The stone furnace with its glowing mouth.
    S::inked_blob(
        s.p, pts(s, {{0.16f, 0.86f}, {0.18f, 0.62f}, {0.3f, 0.54f}, {0.42f, 0.62f}, {0.44f, 0.86f}}), STONE);
    s.p.flame(s.at(0.3f, 0.84f), s.u(0.12f), s.u(0.14f));
  }
  // The chimney and its smoke.
  const float cx = level >= 3 ? 0.7f : 0.36f;
  // Both heights end at 0.28, as 0.12 + 0.16 and 0.14 + 0.14. The stack is drawn after the roof,
  // so it covers the tiles where they meet.
  block(s, s.r(cx - 0.035f, level >= 3 ? 0.12f : 0.14f, 0.07f, level >= 3 ? 0.16f : 0.14f), STONE);
  smoke(s, s.at(cx, level >= 3 ? 0.09f : 0.11f), s.u(0.1f));
  // The anvil on its stump.
  const float ax = level >= 3 ? 0.86f : 0.72f;
  // The anvil has to stand clear of the building: the walled smithy ends at 0.78, so it goes to
  // 0.86, while beside the open shed, whose last post is at 0.58, it stands at 0.72.
  block(s, s.r(ax - 0.05f, 0.74f, 0.1f, 0.1f), WOOD);
  S::inked_polygon(
      s.p, pts(s, {{ax - 0.09f, 0.68f}, {ax + 0.1f, 0.68f}, {ax + 0.06f, 0.74f}, {ax - 0.05f, 0.74f}}), IRON);
  // The point of the wedge is at x = 0.44, where the furnace's right foot is. Level 3 has no such
  // furnace, which is why this is tied to level 2 and not to 2 and above.
  if (level == 2) {
    // The bellows, a leather wedge by the furnace.
    S::inked_polygon(s.p, pts(s, {{0.44f, 0.72f}, {0.56f, 0.66f}, {0.56f, 0.8f}}), Color::hex(0x7A4A2A));
  }
}

void well(const Stage& s, int level) {
  // The posts, rope and bucket are drawn before the stone ring on purpose: the posts go down to
  // 0.7 and the ring starts at 0.66, so the ring hides their feet and they seem to rise from
  // behind it.
  ground(s, level >= 3 ? STONE : EARTH);
  if (level >= 3) {
    // Paving round the well, and a trough of water beside it.
    s.p.stones(s.r(0.06f, 0.8f, 0.88f, 0.1f), 14, 41, light(STONE, 0.1f));
    block(s, s.r(0.72f, 0.7f, 0.22f, 0.1f), STONE);
    s.p.rect(s.r(0.74f, 0.71f, 0.18f, 0.03f), WATER);
  }
  // Posts and the crossbar with its rope and bucket, or the windlass under a little roof.
  for (float fx : {0.3f, 0.7f})
    pole(s, s.at(fx, 0.7f), s.at(fx, level >= 2 ? 0.36f : 0.4f), s.u(0.026f), WOOD);
  if (level >= 2) {
    tile_roof(s, s.r(0.22f, 0.22f, 0.56f, 0.14f));
    S::inked_ellipse(s.p, s.at(0.5f, 0.44f), {s.w * 0.14f, s.h * 0.03f}, PLANK);
    pole(s, s.at(0.64f, 0.44f), s.at(0.7f, 0.52f), s.u(0.012f), WOOD_DARK);
  } else {
    pole(s, s.at(0.27f, 0.42f), s.at(0.73f, 0.42f), s.u(0.026f), WOOD);
  }
  // The rope has to start at whatever carries it, the drum of the windlass at 0.46 or the plain
  // crossbar at 0.43, and ends at 0.56, the top of the bucket.
  s.p.line(s.at(0.5f, level >= 2 ? 0.46f : 0.43f), s.at(0.5f, 0.56f), ROPE, std::max(1.f, s.ink() * 0.8f));
  block(s, s.r(0.46f, 0.56f, 0.08f, 0.06f), PLANK);
  // The stone ring: its front wall and the dark water inside.
  block(s, s.r(0.26f, 0.66f, 0.48f, 0.17f), STONE);
  // Two courses, each 0.085 high, fill the ring's 0.17. A stone is 0.096 wide, a fifth of 0.48,
  // and the lower course is moved by half a stone so the joints do not line up.
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 5; ++i) {
      const float fx = 0.26f + 0.096f * (float(i) + (row ? 0.5f : 0.f));
      s.p.line(s.at(fx, 0.66f + 0.085f * float(row)), s.at(fx, 0.745f + 0.085f * float(row)),
               shade(STONE, 0.35f), std::max(1.f, s.ink() * 0.6f));
    }
  // The rim's half width of 0.24 is half the wall's 0.48, so its ends meet the wall's upper
  // corners and the flat block reads as a round ring. The smaller dark ellipse on it leaves the
  // rim's thickness visible.
  S::inked_ellipse(s.p, s.at(0.5f, 0.66f), {s.w * 0.24f, s.h * 0.05f}, light(STONE, 0.1f));
  s.p.ellipse(s.at(0.5f, 0.665f), {s.w * 0.18f, s.h * 0.03f}, level >= 2 ? shade(WATER, 0.3f) : INK);
}

void observatory(const Stage& s, int level) {
  ground(s);
  const float top = level >= 2 ? 0.5f : 0.64f;
  // The sides run from 0.28 at the top to 0.16 at the foot, and mirrored on the right. The layer
  // lines below use the same 0.28 and 0.12 and have to change with these corners.
  const std::vector<Vec2> terrace = pts(s, {{0.16f, 0.86f}, {0.28f, top}, {0.72f, top}, {0.84f, 0.86f}});
  S::inked_polygon(s.p, terrace, RAMMED);
  // A line each 0.06 down, stopping before 0.84 so that none falls on the lower outline. A terrace
  // from 0.64 gets three, at 0.70, 0.76 and 0.82; one from 0.5 gets five.
  for (float y = top + 0.06f; y < 0.84f; y += 0.06f) {
    const float t = (y - top) / (0.86f - top);
    s.p.line(s.at(0.28f - 0.12f * t, y), s.at(0.72f + 0.12f * t, y), shade(RAMMED, 0.2f),
             std::max(1.f, s.ink() * 0.6f));
  }
  // Each step down is 0.03 wider than the last and starts 0.015 further left, so the stairs widen
  // toward the ground and stay centred on 0.5. This branch returns early, so the gnomon below
  // belongs to level 1 alone.
  if (level >= 2) {
    // Steps up the front, and the bronze rings of the sphere on their stand.
    for (int i = 0; i < 4; ++i)
      block(s, s.r(0.43f - 0.015f * float(i), top + 0.09f * float(i), 0.14f + 0.03f * float(i), 0.045f),
            shade(RAMMED, 0.12f));
    pole(s, s.at(0.5f, top), s.at(0.5f, top - 0.1f), s.u(0.02f), IRON);
    // The centre is 0.2 above the terrace and the ring's radius 0.11, so its lower edge is 0.09
    // above; the stand reaches 0.1 and touches it. Raising the sphere means lengthening the stand.
    const Vec2 c = s.at(0.5f, top - 0.2f);
    const Color bronze = Color::hex(0xA8823A);
    s.p.ellipse(c, {s.u(0.12f), s.u(0.12f)}, bronze.with_alpha(0.15f));
    // Three rings round one centre: a full circle, one pressed flat and one pressed narrow.
    // Together they read as hoops of a sphere seen at an angle.
    s.p.outline_ellipse(c, {s.u(0.11f), s.u(0.11f)}, bronze, s.u(0.018f));
    s.p.outline_ellipse(c, {s.u(0.11f), s.u(0.04f)}, shade(bronze, 0.2f), s.u(0.014f));
    s.p.outline_ellipse(c, {s.u(0.04f), s.u(0.11f)}, light(bronze, 0.2f), s.u(0.014f));
    if (level >= 3) {
      for (float fx : {0.3f, 0.7f}) pole(s, s.at(fx, top), s.at(fx, 0.16f), s.u(0.02f), RED);
      tile_roof(s, s.r(0.22f, 0.02f, 0.56f, 0.15f));
    }
    return;
  }
  // The gnomon and its shadow on the terrace; stakes marking the hours.
  pole(s, s.at(0.5f, top), s.at(0.5f, 0.3f), s.u(0.022f), WOOD_DARK);
  s.p.line(s.at(0.5f, top), s.at(0.68f, top + 0.03f), INK.with_alpha(0.5f), s.u(0.014f));
  for (int i = 0; i < 5; ++i)
    pole(s, s.at(0.32f + 0.09f * float(i), top + 0.01f), s.at(0.32f + 0.09f * float(i), top - 0.05f),
         s.u(0.01f), WOOD);
}

void watchtower(const Stage& s, int level) {
  ground(s);
  // The height of the deck, where a smaller number is a taller tower. The legs, braces, ladder,
  // rail and roof are placed from it, except for the tiled roof of level 3, which has its own
  // fixed place.
  const float deck = level >= 3 ? 0.2f : level == 2 ? 0.24f : 0.34f;
  // Legs, braces and the ladder.
  pole(s, s.at(0.36f, 0.86f), s.at(0.4f, deck), s.u(0.03f), WOOD);
  pole(s, s.at(0.64f, 0.86f), s.at(0.6f, deck), s.u(0.03f), WOOD);
  // Two crossed pairs, placed by shares of the legs' length. With the deck at 0.34 the first goes
  // from 0.444 to 0.626 and the second from 0.652 to 0.834, so the second begins just under the
  // first.
  for (int i = 0; i < 2; ++i) {
    const float y0 = deck + (0.86f - deck) * (0.2f + 0.4f * float(i));
    const float y1 = deck + (0.86f - deck) * (0.55f + 0.4f * float(i));
    pole(s, s.at(0.39f, y0), s.at(0.63f, std::min(0.84f, y1)), s.u(0.014f), PLANK);
    pole(s, s.at(0.61f, y0), s.at(0.37f, std::min(0.84f, y1)), s.u(0.014f), PLANK);
  }
  pole(s, s.at(0.22f, 0.86f), s.at(0.36f, deck + 0.04f), s.u(0.012f), PLANK);
  pole(s, s.at(0.27f, 0.86f), s.at(0.4f, deck + 0.05f), s.u(0.012f), PLANK);
  // The rungs are found by walking up both rails at once: 0.14 and 0.82 - deck are the left rail's
  // run and rise, 0.13 and 0.81 - deck the right one's. If a rail is moved, these numbers have to
  // follow, or the rungs come loose.
  for (int i = 1; i < 6; ++i) {
    const float t = float(i) / 6.f;
    s.p.line(s.at(0.22f + 0.14f * t, 0.86f - (0.82f - deck) * t),
             s.at(0.27f + 0.13f * t, 0.86f - (0.81f - deck) * t), PLANK, std::max(1.f, s.ink() * 0.8f));
  }
  // The deck with its rail.
  block(s, s.r(0.3f, deck, 0.4f, 0.05f), PLANK);
  block(s, s.r(0.32f, deck - 0.08f, 0.36f, 0.08f), shade(PLANK, 0.15f));
  if (level >= 3) {
    for (float fx : {0.33f, 0.67f})
      pole(s, s.at(fx, deck - 0.08f), s.at(fx, deck - 0.14f), s.u(0.014f), WOOD);
    tile_roof(s, s.r(0.24f, 0.0f, 0.52f, 0.08f));
    s.p.flame(s.at(0.74f, deck - 0.01f), s.u(0.07f), s.u(0.1f));
  } else {
    S::inked_polygon(s.p, pts(s, {{0.28f, deck - 0.08f}, {0.5f, deck - 0.2f}, {0.72f, deck - 0.08f}}),
                     THATCH);
  }
  // The foot of the pole is on the deck, not on the ground, and the pole of level 3 is shorter
  // because its deck is already higher.
  if (level >= 2) banner(s, s.at(0.72f, deck), s.u(level >= 3 ? 0.18f : 0.22f), RED);
}

void barracks(const Stage& s, int level) {
  ground(s);
  if (level >= 3) {
    // A second hall behind the first.
    mud_wall(s, s.r(0.5f, 0.4f, 0.44f, 0.2f), shade(MUD, 0.1f), 51);
    tile_roof(s, s.r(0.46f, 0.24f, 0.52f, 0.17f));
  }
  // The front hall is drawn after the second one, covering its left part, so the two read as one
  // behind the other.
  mud_wall(s, s.r(0.08f, 0.56f, 0.62f, 0.28f), MUD, 52);
  if (level >= 2)
    tile_roof(s, s.r(0.04f, 0.38f, 0.7f, 0.2f));
  else
    thatch_roof(s, 0.06f, 0.72f, 0.58f, 0.4f);
  door(s, s.r(0.33f, 0.64f, 0.12f, 0.2f));
  window(s, s.r(0.14f, 0.62f, 0.1f, 0.08f), false);
  window(s, s.r(0.54f, 0.62f, 0.1f, 0.08f), level >= 2);
  // The spear rack: a bar on two posts and the spears leaning on it.
  pole(s, s.at(0.76f, 0.86f), s.at(0.76f, 0.6f), s.u(0.016f), WOOD_DARK);
  pole(s, s.at(0.96f, 0.86f), s.at(0.96f, 0.6f), s.u(0.016f), WOOD_DARK);
  pole(s, s.at(0.75f, 0.64f), s.at(0.97f, 0.64f), s.u(0.014f), WOOD_DARK);
  // The shafts lean from fx - 0.02 at the foot to fx + 0.02 at the top. The iron tip is centred on
  // that upper end, between fx + 0.005 and fx + 0.035.
  for (int i = 0; i < 3; ++i) {
    const float fx = 0.8f + 0.06f * float(i);
    pole(s, s.at(fx - 0.02f, 0.86f), s.at(fx + 0.02f, 0.38f), s.u(0.012f), PLANK);
    S::inked_polygon(s.p, pts(s, {{fx + 0.005f, 0.39f}, {fx + 0.025f, 0.3f}, {fx + 0.035f, 0.39f}}),
                     Color::hex(0xB8B8B0));
  }
  if (level >= 2) {
    banner(s, s.at(0.04f, 0.86f), s.u(0.6f), RED);
    // A war drum on its stand.
    S::inked_ellipse(s.p, s.at(0.6f, 0.9f), {s.w * 0.06f, s.h * 0.05f}, Color::hex(0x8E211C));
  }
}

void palisade(const Stage& s, int level) {
  ground(s);
  // The top line of the fence, raised from the second level. The stakes, upper rail and gate are
  // measured from it; the gate tower is not.
  const float top = level >= 2 ? 0.36f : 0.48f;
  const int stakes = 16;
  for (int i = 0; i < stakes; ++i) {
    // Sixteen equal places over 0.9 of the width are about 0.056 apart, and a stake is 0.044 wide,
    // which leaves a thin gap between neighbours.
    const float fx = 0.05f + 0.9f * (float(i) + 0.5f) / float(stakes);
    if (level >= 2 && std::fabs(fx - 0.5f) < 0.09f) continue;  // the gate's gap
    // The small change in height comes from a fixed seed and the stake's number, so the uneven top
    // belongs to the stake and needs no stored state.
    const float t = top + 0.03f * P::noise(61, i);
    const float hw = 0.022f;
    S::inked_polygon(
        s.p,
        pts(s, {{fx - hw, 0.86f}, {fx - hw, t + 0.04f}, {fx, t}, {fx + hw, t + 0.04f}, {fx + hw, 0.86f}}),
        i % 2 ? PLANK : light(PLANK, 0.08f));
  }
  for (float y : {top + 0.12f, 0.74f}) {
    // With a gate the rail is cut in two, ending at 0.4 and going on from 0.6, to match the four
    // stakes left out around the middle. Without one it runs across in a single piece.
    pole(s, s.at(0.04f, y), s.at(level >= 2 ? 0.4f : 0.96f, y), s.u(0.014f), ROPE);
    if (level >= 2) pole(s, s.at(0.6f, y), s.at(0.96f, y), s.u(0.014f), ROPE);
  }
  if (level < 2) return;
  // The gate of planks, and from the third level a roofed gate tower with its flag.
  block(s, s.r(0.42f, top + 0.1f, 0.16f, 0.86f - top - 0.1f), shade(PLANK, 0.2f));
  s.p.line(s.at(0.42f, top + 0.1f), s.at(0.58f, 0.84f), WOOD_DARK, s.u(0.014f));
  if (level >= 3) {
    for (float fx : {0.4f, 0.6f}) pole(s, s.at(fx, 0.86f), s.at(fx, 0.2f), s.u(0.03f), WOOD);
    tile_roof(s, s.r(0.33f, 0.08f, 0.34f, 0.12f));
    banner(s, s.at(0.62f, 0.3f), s.u(0.2f), RED);
  }
}

void earth_wall(const Stage& s, int level) {
  ground(s);
  const float top = level >= 2 ? 0.4f : 0.5f;
  // The height is the distance from the top to 0.86, so a higher wall grows upward and its foot
  // stays on the ground.
  const Rect2 body = s.r(0.04f, top, 0.92f, 0.86f - top);
  block(s, body, RAMMED);
  // The layers of rammed earth and the holes of the frames' poles.
  for (float y = top + 0.07f; y < 0.85f; y += 0.07f)
    s.p.line(s.at(0.04f, y), s.at(0.96f, y), shade(RAMMED, 0.22f), std::max(1.f, s.ink() * 0.7f));
  for (int i = 0; i < 6; ++i)
    s.p.circle(s.at(0.1f + 0.16f * float(i), top + 0.1f), s.u(0.01f), shade(RAMMED, 0.45f));
  if (level >= 3) {
    // Six blocks of 0.09 each 0.16 apart leave gaps of 0.07 and run from 0.05 to 0.94, inside the
    // wall's own ends. Each stands with its foot on the wall's top.
    for (int i = 0; i < 6; ++i) block(s, s.r(0.05f + 0.16f * float(i), top - 0.06f, 0.09f, 0.06f), RAMMED);
    mud_wall(s, s.r(0.64f, top - 0.22f, 0.2f, 0.18f), RAMMED, 71);
    tile_roof(s, s.r(0.6f, top - 0.3f, 0.28f, 0.09f));
  } else if (level == 2) {
    tile_roof(s, s.r(0.01f, top - 0.06f, 0.98f, 0.07f));
  } else {
    thatch_roof(s, 0.03f, 0.97f, top + 0.01f, top - 0.05f);
  }
}

// Also the fallback picture: paint() uses it for an id that is not in the table, and plot() for a
// building with no outline or no materials of its own.
void cleared_plot(const Stage& s) {
  // A levelled plot: stakes and strings, a surveyor's flag and stones ready.
  ground(s, light(EARTH, 0.08f));
  const std::vector<Vec2> c = pts(s, {{0.16f, 0.9f}, {0.84f, 0.9f}, {0.74f, 0.8f}, {0.26f, 0.8f}});
  // The modulo joins the last corner back to the first, so the string closes. The corners have to
  // stay listed in order round the plot, or the strings would cross it.
  for (size_t i = 0; i < c.size(); ++i)
    s.p.line(c[i], c[(i + 1) % c.size()], ROPE, std::max(1.f, s.ink() * 0.8f));
  for (Vec2 q : c) pole(s, q, q + Vec2{0, -s.u(0.08f)}, s.u(0.014f), WOOD);
  banner(s, s.at(0.28f, 0.8f), s.u(0.34f), light(GOLD, 0.1f));
  stone_pile(s, s.r(0.6f, 0.56f, 0.3f, 0.28f), 81);
}

// Serves two places: the picture of "empty_2", and the background of the farm's plot, where plot()
// lays a hoe over it.
void wasteland(const Stage& s) {
  // Ground nobody has broken: lumps, rocks, dry scrub and a dead bush.
  ground(s, shade(EARTH, 0.12f));
  s.p.stones(s.r(0.1f, 0.76f, 0.8f, 0.12f), 9, 91, STONE);
  s.p.tree(s.at(0.7f, 0.84f), s.u(0.5f), P::Tree::Bare, 92, WOOD_DARK);
  s.p.grass(s.r(0.08f, 0.66f, 0.5f, 0.2f), 7, 93, Color::hex(0x8A7A48));
  S::inked_blob(s.p, pts(s, {{0.2f, 0.86f}, {0.24f, 0.74f}, {0.34f, 0.72f}, {0.4f, 0.82f}}), STONE);
}

void tea_house(const Stage& s, int level) {
  ground(s);
  // Two storeys of timber, open at the front; the tea flag on a tall pole.
  block(s, s.r(0.12f, 0.58f, 0.62f, 0.26f), PLANK);
  block(s, s.r(0.2f, 0.62f, 0.46f, 0.22f), shade(WOOD, 0.4f));
  window(s, s.r(0.25f, 0.64f, 0.14f, 0.08f), true);
  window(s, s.r(0.47f, 0.64f, 0.14f, 0.08f), true);
  // The building goes up storey by storey: the lower roof is drawn before the upper storey, and
  // each roof starts over the top of its own walls, so no gap shows at either eave.
  tile_roof(s, s.r(0.08f, 0.48f, 0.7f, 0.12f));
  block(s, s.r(0.2f, 0.32f, 0.46f, 0.16f), PLANK);
  window(s, s.r(0.26f, 0.35f, 0.34f, 0.08f), level >= 2);
  tile_roof(s, s.r(0.14f, 0.14f, 0.58f, 0.2f));
  pole(s, s.at(0.88f, 0.86f), s.at(0.88f, 0.14f), s.u(0.018f), WOOD_DARK);
  // A short arm from the pole carries the flag; the cloth hangs beside the pole between 0.79 and
  // 0.87, and the red disc is drawn on it last.
  pole(s, s.at(0.88f, 0.18f), s.at(0.78f, 0.2f), s.u(0.012f), WOOD_DARK);
  S::inked_polygon(
      s.p, pts(s, {{0.79f, 0.2f}, {0.87f, 0.19f}, {0.87f, 0.46f}, {0.83f, 0.42f}, {0.79f, 0.46f}}), PLASTER);
  s.p.circle(s.at(0.83f, 0.3f), s.u(0.035f), RED);
  // A table outside with its pot.
  block(s, s.r(0.74f, 0.76f, 0.12f, 0.03f), PLANK);
  S::inked_ellipse(s.p, s.at(0.78f, 0.74f), {s.w * 0.02f, s.h * 0.02f}, Color::hex(0x5A6A5A));
}

void study(const Stage& s, int level) {
  ground(s);
  // The side building comes before the hall, which then covers its left edge: it begins at 0.66
  // and the hall's wall runs on to 0.70.
  if (level >= 3) {
    mud_wall(s, s.r(0.66f, 0.5f, 0.28f, 0.34f), PLASTER, 101);
    tile_roof(s, s.r(0.62f, 0.36f, 0.36f, 0.15f));
    lantern(s, s.at(0.8f, 0.52f), s.u(0.05f));
  } else if (level == 2) {
    // A low side room for the scrolls, under thatch.
    mud_wall(s, s.r(0.66f, 0.6f, 0.28f, 0.24f), shade(PLASTER, 0.06f), 103);
    thatch_roof(s, 0.64f, 0.96f, 0.62f, 0.5f);
    window(s, s.r(0.74f, 0.66f, 0.12f, 0.07f), true);
  }
  // A plastered hall under tiles, its round window lit; books and a brush pot on the bench outside.
  mud_wall(s, s.r(0.16f, 0.44f, 0.54f, 0.4f), PLASTER, 102);
  tile_roof(s, s.r(0.1f, 0.24f, 0.66f, 0.22f));
  // The light first, then the round pane over its centre, then the bar across the pane from 0.53
  // to 0.67, which is exactly the pane's height of 0.07 above and below 0.6.
  s.p.glow(s.at(0.31f, 0.6f), s.u(0.14f), Color{1.f, 0.75f, 0.35f, 0.45f});
  S::inked_ellipse(s.p, s.at(0.31f, 0.6f), {s.u(0.07f), s.u(0.07f)}, Color::hex(0xF0C878));
  pole(s, s.at(0.31f, 0.53f), s.at(0.31f, 0.67f), s.u(0.008f), WOOD_DARK);
  door(s, s.r(0.48f, 0.58f, 0.12f, 0.26f));
  if (level >= 2) {
    // A hanging scroll beside the door.
    block(s, s.r(0.62f, 0.5f, 0.05f, 0.2f), light(PLASTER, 0.3f));
    s.p.line(s.at(0.635f, 0.54f), s.at(0.655f, 0.66f), INK, std::max(1.f, s.ink() * 0.6f));
  }
  // The bench with its books belongs to level 1. From level 2 the side building stands in the same
  // place, from 0.66 to 0.94.
  if (level >= 2) return;
  block(s, s.r(0.7f, 0.76f, 0.2f, 0.03f), PLANK);
  // The books are stacked upward: each lies 0.025 higher, which is also its thickness, so they
  // touch without overlapping.
  for (int i = 0; i < 3; ++i)
    block(s, s.r(0.72f, 0.73f - 0.025f * float(i), 0.1f, 0.025f),
          i == 1 ? Color::hex(0x3A4A6A) : Color::hex(0x8E6A3A));
  S::inked_polygon(s.p, pts(s, {{0.84f, 0.76f}, {0.84f, 0.7f}, {0.88f, 0.7f}, {0.88f, 0.76f}}),
                   Color::hex(0x4A5A4A));
  pole(s, s.at(0.86f, 0.7f), s.at(0.87f, 0.64f), s.u(0.006f), WOOD_DARK);
}

void yard(const Stage& s, int level) {
  ground(s);
  // The village's building yard: timber stacked, bricks drying, a hoist over a half-raised frame.
  for (float fx : {0.58f, 0.9f}) pole(s, s.at(fx, 0.86f), s.at(fx, 0.42f), s.u(0.024f), WOOD);
  pole(s, s.at(0.56f, 0.44f), s.at(0.92f, 0.44f), s.u(0.022f), WOOD);
  // Three bamboo legs with different feet meet at one point, (0.46, 0.14), and the rope starts
  // just under it. Moving the top means changing all three legs and the rope.
  pole(s, s.at(0.3f, 0.86f), s.at(0.46f, 0.14f), s.u(0.016f), BAMBOO);
  pole(s, s.at(0.62f, 0.86f), s.at(0.46f, 0.14f), s.u(0.016f), BAMBOO);
  pole(s, s.at(0.44f, 0.88f), s.at(0.46f, 0.14f), s.u(0.016f), BAMBOO);
  s.p.line(s.at(0.46f, 0.15f), s.at(0.46f, 0.5f), ROPE, std::max(1.f, s.ink() * 0.8f));
  block(s, s.r(0.34f, 0.5f, 0.24f, 0.04f), PLANK);
  timber(s, s.r(0.02f, 0.62f, 0.38f, 0.24f));
  bricks(s, s.r(0.66f, 0.64f, 0.22f, level >= 2 ? 0.2f : 0.14f));
}

// ============================================================================
// Plots and scaffolding
// ============================================================================

// What lies on each building's plot: its first parts, where the picture leaves room beside the outline.
void site_house(const Stage& s) {
  // The door frame raised first, timber waiting.
  for (float fx : {0.42f, 0.58f}) pole(s, s.at(fx, 0.86f), s.at(fx, 0.56f), s.u(0.03f), PLANK);
  pole(s, s.at(0.38f, 0.56f), s.at(0.62f, 0.56f), s.u(0.032f), PLANK);
  timber(s, s.r(0.6f, 0.66f, 0.38f, 0.22f));
}

void site_worker_shed(const Stage& s) {
  // Sheaves of straw for the roof stacked high, posts laid beside them.
  for (int i = 0; i < 3; ++i)
    S::inked_polygon(s.p,
                     pts(s, {{0.12f + 0.12f * float(i), 0.86f},
                             {0.15f + 0.12f * float(i), 0.5f},
                             {0.21f + 0.12f * float(i), 0.5f},
                             {0.24f + 0.12f * float(i), 0.86f}}),
                     i % 2 ? THATCH : shade(THATCH, 0.1f));
  pole(s, s.at(0.5f, 0.84f), s.at(0.96f, 0.8f), s.u(0.03f), WOOD);
  pole(s, s.at(0.52f, 0.78f), s.at(0.94f, 0.74f), s.u(0.03f), WOOD);
}

void site_warehouse(const Stage& s) {
  // The stone footing laid in a row, sacks waiting for the roof.
  for (int i = 0; i < 5; ++i) block(s, s.r(0.16f + 0.12f * float(i), 0.74f, 0.1f, 0.1f), STONE);
  // The sacks end at 0.72, just above the footing stones that begin at 0.74, so they seem to rest
  // on the row.
  sacks(s, s.r(0.62f, 0.42f, 0.3f, 0.3f));
}

void site_workshop(const Stage& s) {
  // The bench first, under the sky; the saw on it and boards against it.
  block(s, s.r(0.14f, 0.6f, 0.46f, 0.06f), PLANK);
  for (float fx : {0.17f, 0.54f}) pole(s, s.at(fx, 0.66f), s.at(fx, 0.86f), s.u(0.022f), WOOD_DARK);
  s.p.polygon(pts(s, {{0.22f, 0.59f}, {0.5f, 0.57f}, {0.5f, 0.6f}, {0.22f, 0.61f}}), Color::hex(0xB8B8B0));
  for (int i = 0; i < 3; ++i)
    pole(s, s.at(0.7f + 0.08f * float(i), 0.86f), s.at(0.74f + 0.08f * float(i), 0.4f), s.u(0.035f), PLANK);
}

void site_forge(const Stage& s) {
  // The anvil on its stump already, a heap of scrap iron and the furnace's stones.
  block(s, s.r(0.2f, 0.68f, 0.14f, 0.16f), WOOD);
  S::inked_polygon(s.p, pts(s, {{0.14f, 0.6f}, {0.4f, 0.6f}, {0.35f, 0.68f}, {0.19f, 0.68f}}), IRON);
  S::heap(s.p, s.r(0.44f, 0.56f, 0.26f, 0.3f), IRON, 5, 83);
  stone_pile(s, s.r(0.7f, 0.6f, 0.28f, 0.28f), 84);
}

void site_well(const Stage& s) {
  // The shaft dug, the earth from it heaped, a bucket on its rope.
  S::inked_ellipse(s.p, s.at(0.42f, 0.76f), {s.w * 0.2f, s.h * 0.07f}, shade(EARTH, 0.2f));
  s.p.ellipse(s.at(0.42f, 0.765f), {s.w * 0.15f, s.h * 0.045f}, INK);
  S::heap(s.p, s.r(0.66f, 0.5f, 0.32f, 0.36f), shade(EARTH, 0.15f), 0, 85);
  block(s, s.r(0.14f, 0.78f, 0.08f, 0.07f), PLANK);
  s.p.curve({s.at(0.18f, 0.78f), s.at(0.24f, 0.7f), s.at(0.3f, 0.74f)}, ROPE, std::max(1.f, s.ink()));
}

void site_observatory(const Stage& s) {
  // The gnomon stake stands; earth heaped to be rammed, the rammer leaning on it.
  pole(s, s.at(0.5f, 0.86f), s.at(0.5f, 0.14f), s.u(0.03f), WOOD_DARK);
  S::heap(s.p, s.r(0.08f, 0.56f, 0.34f, 0.32f), RAMMED, 0, 86);
  pole(s, s.at(0.7f, 0.86f), s.at(0.8f, 0.46f), s.u(0.02f), WOOD);
  block(s, s.r(0.64f, 0.8f, 0.12f, 0.07f), WOOD);
}

void site_watchtower(const Stage& s) {
  // Its four long legs laid side by side, the ladder on top of them.
  for (int i = 0; i < 4; ++i)
    pole(s, s.at(0.06f, 0.68f + 0.05f * float(i)), s.at(0.94f, 0.64f + 0.05f * float(i)), s.u(0.032f), WOOD);
  for (float y : {0.6f, 0.66f}) pole(s, s.at(0.2f, y), s.at(0.8f, y - 0.03f), s.u(0.014f), PLANK);
  for (int i = 0; i < 7; ++i)
    s.p.line(s.at(0.24f + 0.08f * float(i), 0.6f), s.at(0.24f + 0.08f * float(i), 0.66f), PLANK,
             std::max(1.f, s.ink() * 0.9f));
}

void site_barracks(const Stage& s) {
  // A sheaf of spears stood together, mud bricks drying in rows.
  for (int i = 0; i < 4; ++i) {
    // The shafts cross the rope drawn after the loop, which makes four separate spears look like
    // one tied sheaf.
    const float fx = 0.2f + 0.03f * float(i);
    pole(s, s.at(fx - 0.06f, 0.86f), s.at(fx + 0.04f, 0.26f), s.u(0.014f), PLANK);
    S::inked_polygon(s.p, pts(s, {{fx + 0.03f, 0.27f}, {fx + 0.05f, 0.18f}, {fx + 0.065f, 0.27f}}),
                     Color::hex(0xB8B8B0));
  }
  pole(s, s.at(0.14f, 0.6f), s.at(0.32f, 0.58f), s.u(0.02f), ROPE);
  bricks(s, s.r(0.46f, 0.62f, 0.46f, 0.24f));
}

void site_wall(const Stage& s) {
  // The sharpened stakes heaped crosswise, ready to be driven.
  for (int i = 0; i < 7; ++i) {
    // Three different remainders set the height, the left end and the right end. No two of the
    // seven stakes get the same pair of height and left end, so the heap looks irregular without
    // random numbers.
    const float y = 0.58f + 0.04f * float(i % 4);
    const float x0 = 0.06f + 0.05f * float(i % 3), x1 = 0.9f - 0.04f * float(i % 2);
    pole(s, s.at(x0, y + 0.03f), s.at(x1, y), s.u(0.034f), i % 2 ? PLANK : light(PLANK, 0.08f));
    // The sharpened tip is added at the right end, its base on the shaft's end x1, so it follows
    // the stake's changing length.
    S::inked_polygon(s.p, pts(s, {{x1, y - 0.02f}, {x1 + 0.05f, y}, {x1, y + 0.02f}}), light(PLANK, 0.15f));
  }
}

void site_earth_wall(const Stage& s) {
  // The wooden forms stood on edge between their posts, earth heaped to fill them.
  block(s, s.r(0.06f, 0.62f, 0.6f, 0.08f), PLANK);
  block(s, s.r(0.06f, 0.72f, 0.6f, 0.08f), shade(PLANK, 0.1f));
  // The posts come after both boards and stand in front of them, at the two ends and the middle of
  // the form, 0.06, 0.66 and 0.36.
  for (float fx : {0.06f, 0.36f, 0.66f}) pole(s, s.at(fx, 0.86f), s.at(fx, 0.52f), s.u(0.024f), WOOD);
  S::heap(s.p, s.r(0.68f, 0.5f, 0.3f, 0.38f), RAMMED, 0, 87);
}

struct Drawn {
  // The ids and names are string literals, so the row owns nothing and the pointers stay good for
  // the whole run. The rows are filled by position, so these fields cannot be reordered without
  // changing each row.
  const char* id;
  const char* name;
  // Called with a level from 1 to 3; the callers clamp it first. A plain function pointer is
  // enough, as the lambdas in the table capture nothing.
  void (*paint)(const Stage&, int);
  /// The building's outline at its first level (fractions of the stage), traced on its plot.
  std::vector<Vec2> outline;
  /// What lies ready on its plot while it waits: its first parts and materials.
  void (*site)(const Stage&);
};

// The table is built on the first call and kept. Being a local static, it is ready whenever it is
// asked for, even while other static objects are still being set up. Its order is also the order
// in which family_ids() lists the pictures.
const StandInTable<Drawn>& drawn() {
  static const StandInTable<Drawn> list = {
      {"house",
       "民居",
       house,
       {{0.22f, 0.84f},
        {0.22f, 0.55f},
        {0.16f, 0.55f},
        {0.3f, 0.3f},
        {0.7f, 0.3f},
        {0.84f, 0.55f},
        {0.78f, 0.55f},
        {0.78f, 0.84f}},
       site_house},
      {"worker_shed",
       "工棚",
       worker_shed,
       {{0.14f, 0.84f},
        {0.14f, 0.5f},
        {0.1f, 0.5f},
        {0.24f, 0.34f},
        {0.76f, 0.34f},
        {0.9f, 0.5f},
        {0.86f, 0.5f},
        {0.86f, 0.84f}},
       site_worker_shed},
      {"warehouse",
       "仓库",
       warehouse,
       {{0.2f, 0.84f},
        {0.2f, 0.74f},
        {0.24f, 0.74f},
        {0.24f, 0.48f},
        {0.18f, 0.48f},
        {0.3f, 0.28f},
        {0.7f, 0.28f},
        {0.82f, 0.48f},
        {0.76f, 0.48f},
        {0.76f, 0.74f},
        {0.8f, 0.74f},
        {0.8f, 0.84f}},
       site_warehouse},
      {"workshop",
       "工坊",
       workshop,
       {{0.14f, 0.84f},
        {0.14f, 0.46f},
        {0.06f, 0.46f},
        {0.2f, 0.3f},
        {0.62f, 0.3f},
        {0.76f, 0.46f},
        {0.68f, 0.46f},
        {0.68f, 0.84f}},
       site_workshop},
      {"farm", "农田", farm, {}, nullptr},
      {"forge",
       "铁匠铺",
       forge,
       {{0.1f, 0.84f},
        {0.1f, 0.44f},
        {0.06f, 0.44f},
        {0.16f, 0.3f},
        {0.52f, 0.3f},
        {0.62f, 0.44f},
        {0.58f, 0.44f},
        {0.58f, 0.84f}},
       site_forge},
      {"well",
       "水井",
       well,
       {{0.26f, 0.83f},
        {0.26f, 0.66f},
        {0.3f, 0.66f},
        {0.3f, 0.42f},
        {0.7f, 0.42f},
        {0.7f, 0.66f},
        {0.74f, 0.66f},
        {0.74f, 0.83f}},
       site_well},
      {"observatory",
       "观星台",
       observatory,
       {{0.16f, 0.86f},
        {0.28f, 0.64f},
        {0.48f, 0.64f},
        {0.5f, 0.3f},
        {0.52f, 0.64f},
        {0.72f, 0.64f},
        {0.84f, 0.86f}},
       site_observatory},
      {"watchtower",
       "瞭望塔",
       watchtower,
       {{0.36f, 0.86f},
        {0.4f, 0.34f},
        {0.28f, 0.26f},
        {0.5f, 0.14f},
        {0.72f, 0.26f},
        {0.6f, 0.34f},
        {0.64f, 0.86f}},
       site_watchtower},
      {"barracks",
       "兵营",
       barracks,
       {{0.08f, 0.84f},
        {0.08f, 0.58f},
        {0.02f, 0.58f},
        {0.16f, 0.4f},
        {0.62f, 0.4f},
        {0.76f, 0.58f},
        {0.7f, 0.58f},
        {0.7f, 0.84f}},
       site_barracks},
      {"wall",
       "篱墙",
       palisade,
       {{0.05f, 0.86f},
        {0.05f, 0.52f},
        {0.2f, 0.48f},
        {0.35f, 0.52f},
        {0.5f, 0.48f},
        {0.65f, 0.52f},
        {0.8f, 0.48f},
        {0.95f, 0.52f},
        {0.95f, 0.86f}},
       site_wall},
      {"earth_wall",
       "土灰围墙",
       earth_wall,
       {{0.04f, 0.86f}, {0.04f, 0.46f}, {0.96f, 0.46f}, {0.96f, 0.86f}},
       site_earth_wall},
      {"empty_1", "可建造", [](const Stage& s, int) { cleared_plot(s); }, {}, nullptr},
      {"empty_2", "荒地", [](const Stage& s, int) { wasteland(s); }, {}, nullptr},
      {"tea_house", "茶馆", tea_house, {}, nullptr},
      {"study", "现代知识", study, {}, nullptr},
      {"yard", "营建工地", yard, {}, nullptr},
  };
  return list;
}

// Null for an id without a row, which callers have to check. Otherwise the pointer leads into the
// static table and is not to be freed.
const Drawn* find_drawn(std::string_view id) { return drawn().find(id); }

// Ids whose look does not change by state or level: the empty plots and the places that are not ours.
bool single_look(std::string_view id) {
  // These are compared with the bare id, without any "@" part. "study" is not among them: it has
  // levels, and is treated on its own where the ids are listed.
  return id == "empty_1" || id == "empty_2" || id == "tea_house" || id == "yard";
}

Rect2 bounds(const Stage& s, const std::vector<Vec2>& outline) {
  // The limits start inside out, so the first point sets all four. This works for fractions from 0
  // to 1. An empty outline would give a negative size, so both callers test for it first. The
  // shed's points give 0.1 to 0.9 across and 0.34 to 0.84 down.
  float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
  for (Vec2 f : outline) {
    x0 = std::min(x0, f.x);
    y0 = std::min(y0, f.y);
    x1 = std::max(x1, f.x);
    y1 = std::max(y1, f.y);
  }
  return s.r(x0, y0, x1 - x0, y1 - y0);
}

void plot(const Stage& s, const Drawn& d) {
  // The string_view makes this compare characters; a plain == between the id and the literal would
  // compare two addresses.
  if (d.id == std::string_view("farm")) {
    // Unbroken slope: scrub and stones, and the hoe that will break it.
    wasteland(s);
    pole(s, s.at(0.2f, 0.8f), s.at(0.5f, 0.7f), s.u(0.018f), PLANK);
    S::inked_polygon(s.p, pts(s, {{0.48f, 0.66f}, {0.54f, 0.68f}, {0.53f, 0.76f}, {0.48f, 0.74f}}), IRON);
    return;
  }
  // Both are needed: the outline to trace the coming building and the function to lay out its
  // materials. A row lacking either gets the general plot.
  if (d.outline.empty() || d.site == nullptr) {
    cleared_plot(s);
    return;
  }
  ground(s, light(EARTH, 0.06f));
  // The building to come washed in faint ink over its plot, its outline dashed, its corners staked and
  // strung.
  std::vector<Vec2> outline;
  // The fractions are turned into pixels once, for the wash and the dashes. The bounds below are
  // taken from the fractions again, since bounds() does its own conversion.
  for (Vec2 f : d.outline) outline.push_back(s.at(f.x, f.y));
  s.p.polygon(outline, Color{0.36f, 0.3f, 0.24f, 0.2f});
  const Color plan = INK.with_alpha(0.6f);
  // Stops before the last point, so the foot of the outline stays undashed and the building is
  // left open along the ground. The wash above still fills the closed shape.
  for (size_t i = 0; i + 1 < outline.size(); ++i)
    s.p.dashed_line(outline[i], outline[i + 1], plan, std::max(1.2f, s.ink()), s.u(0.03f));
  // The bounds give the plot its left and right sides, so the staked ground is as wide as the
  // building, roof overhang included.
  const Rect2 b = bounds(s, d.outline);
  const float left = b.pos.x, right = b.pos.x + b.size.x;
  const std::vector<Vec2> stakes = {{left, s.at(0, 0.9f).y},
                                    {right, s.at(0, 0.9f).y},
                                    {right - s.u(0.06f), s.at(0, 0.8f).y},
                                    {left + s.u(0.06f), s.at(0, 0.8f).y}};
  for (size_t i = 0; i < stakes.size(); ++i)
    s.p.line(stakes[i], stakes[(i + 1) % stakes.size()], ROPE, std::max(1.f, s.ink() * 0.8f));
  // Each stake rises from its corner. The back pair of corners was moved 0.06 inward, so the
  // rectangle of string seems to lie flat on the ground.
  for (Vec2 q : stakes) pole(s, q, q + Vec2{0, -s.u(0.07f)}, s.u(0.012f), WOOD);
  // The materials come last, so they lie in front of the plan and the strings.
  d.site(s);
}

void scaffold(const Stage& s, const Drawn& d, int standing) {
  // What stands so far: the level before, or the lower courses of the first.
  if (standing >= 1) {
    // `standing` is the level already finished, 1 or 2, and is drawn whole, since people see the
    // old building while the next level goes up around it. With 0 nothing is finished yet.
    d.paint(s, standing);
  } else {
    ground(s);
    // For a new building the level 1 picture is cut so that nothing above 0.62 appears, which
    // leaves the lowest part of its walls. The cut has to be lifted again right after, or the
    // bamboo and the mast would lose their upper parts too.
    s.p.clip_rect(s.r(0, 0.62f, 1, 0.4f));
    d.paint(s, 1);
    s.p.unclip();
  }
  // Without an outline there is nothing to fit the poles to. The farm is such a case: its site
  // shows the field and no bamboo.
  if (d.outline.empty()) return;
  // Bamboo poles lashed round it, a plank walk, braces and a ladder.
  const Rect2 b = bounds(s, d.outline);
  // The poles stand 0.03 outside the level 1 outline, and that outline also serves when a larger
  // level is being built.
  const float left = b.pos.x - s.u(0.03f), right = b.pos.x + b.size.x + s.u(0.03f);
  // The poles rise 0.04 above the outline but stop at 0.06 below the stage's top edge, which
  // leaves room for the mast and its beam.
  const float top = std::max(s.y0 + s.u(0.06f), b.pos.y - s.u(0.04f)), foot = s.at(0, 0.88f).y;
  const int columns = 4;
  for (int i = 0; i < columns; ++i) {
    // Divided by columns - 1 so that the first pole stands on the left side and the last on the
    // right. This needs at least two columns.
    const float x = left + (right - left) * float(i) / float(columns - 1);
    pole(s, {x, foot}, {x, top}, s.u(0.016f), BAMBOO);
  }
  // Cross poles each 0.16 from the foot up while they stay below the top. For the house, with its
  // top at 0.26, that gives 0.72, 0.56 and 0.40; the next, 0.24, would stick out above.
  for (float y = foot - s.u(0.16f); y > top; y -= s.u(0.16f)) {
    pole(s, {left - s.u(0.02f), y}, {right + s.u(0.02f), y}, s.u(0.013f), BAMBOO);
    for (int i = 0; i < columns; ++i) {
      const float x = left + (right - left) * float(i) / float(columns - 1);
      s.p.circle({x, y}, s.u(0.014f), ROPE);
    }
  }
  pole(s, {left, foot}, {left + (right - left) / 3, top + s.u(0.1f)}, s.u(0.01f), shade(BAMBOO, 0.15f));
  block(s, {left - s.u(0.02f), top + s.u(0.12f), right - left + s.u(0.04f), s.u(0.025f)}, PLANK);
  pole(s, {right + s.u(0.1f), foot}, {right - s.u(0.02f), top + s.u(0.14f)}, s.u(0.01f), PLANK);
  pole(s, {right + s.u(0.15f), foot}, {right + s.u(0.03f), top + s.u(0.14f)}, s.u(0.01f), PLANK);
  // Reed mats hung on the upper poles against the sun.
  const Rect2 mat{left + s.u(0.02f), top + s.u(0.02f), (right - left) * 0.46f,
                  std::min(s.u(0.26f), foot - top - s.u(0.1f))};
  // The mat hangs from 0.02 under the poles' top, and its height was limited above so that it ends
  // at least 0.08 above their foot on a low building.
  s.p.rect(mat, light(BAMBOO, 0.25f).with_alpha(0.9f));
  for (float x = mat.pos.x + s.u(0.03f); x < mat.pos.x + mat.size.x; x += s.u(0.03f))
    s.p.line({x, mat.pos.y}, {x, mat.pos.y + mat.size.y}, shade(BAMBOO, 0.2f), std::max(1.f, s.ink() * 0.5f));
  // The mat's border is drawn after its reeds, so their ends disappear under the line.
  s.p.outline_polygon(corners(mat), S::ink(), s.ink() * 0.8f);
  // A hoisting mast over it all, a beam swinging on its rope: what tells a site from a finished house.
  const Vec2 mast_foot = s.at(0.08f, 0.9f), mast_top = s.at(0.2f, 0.04f);
  pole(s, mast_foot, mast_top, s.u(0.022f), BAMBOO);
  pole(s, mast_top, s.at(0.62f, 0.1f), s.u(0.016f), BAMBOO);
  s.p.line(s.at(0.58f, 0.11f), s.at(0.58f, 0.24f), ROPE, std::max(1.f, s.ink() * 0.9f));
  // The beam turns about (0.58, 0.26), its own centre: 0.44 plus half of 0.28, and 0.24 plus half
  // of 0.04. It therefore tilts while still hanging under the rope, which ends at 0.24.
  s.p.turned(s.at(0.58f, 0.26f), -0.12f, [&] { block(s, s.r(0.44f, 0.24f, 0.28f, 0.04f), PLANK); });
  s.p.line(mast_top, s.at(0.02f, 0.3f), ROPE, std::max(1.f, s.ink() * 0.8f));
}

// ============================================================================
// The family
// ============================================================================

struct Spec {
  // Stays null for an unknown id, and paint() and family_name() test it before using the rest.
  const Drawn* drawn = nullptr;
  State state = State::Built;
  // For a finished building, the level to show; for a site, the level that already stands, so 0 is
  // a valid value there.
  int level = 1;
};

// Reads the id first and the parameters after, so a parameter wins over the suffix. An unknown
// suffix is ignored: "house@9" gives a finished house of level 1.
Spec spec_of(std::string_view id, const Value& params) {
  Spec spec;
  std::string_view base = id, suffix;
  // Splits at the first "@": "house@2" becomes "house" and "2". Both parts are views into the
  // caller's text, so they may not outlive it; what is returned keeps neither.
  if (const size_t at = id.find('@'); at != std::string_view::npos) {
    base = id.substr(0, at);
    suffix = id.substr(at + 1);
  }
  spec.drawn = find_drawn(base);
  if (suffix == "plot") spec.state = State::Plot;
  if (suffix == "scaffold") {
    spec.state = State::Scaffold;
    // A site named by its suffix starts from nothing. If the state comes from the parameters
    // alone, the level stays 1 unless it is given too, and the site then shows a finished level 1
    // inside the bamboo.
    spec.level = 0;
  }
  if (suffix.size() == 1 && suffix[0] >= '1' && suffix[0] <= '3') spec.level = suffix[0] - '0';
  if (params.is_object()) {
    if (auto it = params.find("state"); it != params.end() && it->is_string()) {
      const std::string s = it->get<std::string>();
      // Any other text, including "built", means a finished building and also undoes a state set
      // by the suffix.
      spec.state = s == "plot" ? State::Plot : s == "scaffold" ? State::Scaffold : State::Built;
    }
    // The number is taken as it is, even if negative or above 3; paint() brings it into range for
    // the state being drawn.
    if (auto it = params.find("level"); it != params.end() && it->is_number()) spec.level = it->get<int>();
  }
  return spec;
}

// The bare id stands for level 1, so no "@1" is listed. An ordinary building gives five ids,
// "study" three, and one with a single look gives one: 67 for the table as it stands.
std::vector<std::string> family_ids() {
  std::vector<std::string> out;
  for (const Drawn& d : drawn()) {
    out.emplace_back(d.id);
    if (single_look(d.id)) continue;
    out.push_back(std::string(d.id) + "@2");
    out.push_back(std::string(d.id) + "@3");
    // "study" has neither an outline nor materials in its row, so its site and plot pictures are
    // not offered.
    if (d.id == std::string_view("study")) continue;
    out.push_back(std::string(d.id) + "@scaffold");
    out.push_back(std::string(d.id) + "@plot");
  }
  return out;
}

// Gives the label for an id as family_ids() writes it. Empty parameters are passed so that the id
// alone decides, and an unknown id gives an empty text.
std::string family_name(const std::string& id) {
  const Spec spec = spec_of(id, Value());
  if (spec.drawn == nullptr) return "";
  const std::string name = spec.drawn->name;
  // An id without "@" is level 1 and is labelled so, unless the place has a single look and no
  // levels to tell apart.
  if (id.find('@') == std::string::npos) return single_look(id) ? name : name + " 1级";
  if (spec.state == State::Plot) return name + " 地基";
  if (spec.state == State::Scaffold) return name + " 施工";
  return name + " " + std::to_string(spec.level) + "级";
}

// The value is of no interest; setting it runs add_family() during static initialization, before
// the pictures can be looked up. The fields named here have to keep the order in which the family
// type declares them.
const bool registered =
    StandInIcons::add_family({.id = StandInBuildings::FAMILY,
                              .title = "建筑",
                              .square = false,
                              .ids = family_ids,
                              .name = family_name,
                              .paint = [](const std::string& id, const Value& params, StandInPainter& p) {
                                StandInBuildings::paint(id, params, p);
                              }});

}  // namespace

// ============================================================================
// Public operations
// ============================================================================

const std::vector<std::string>& StandInBuildings::buildings() { return drawn().ids(); }

bool StandInBuildings::knows(std::string_view id) { return drawn().knows(id); }

std::string StandInBuildings::name_of(std::string_view id) { return drawn().name(id); }

// Translates the page's image states: "building" becomes a site and "start" a plot. Any other
// text, an empty one too, counts as finished, so an unexpected state still shows a whole building.
StandInBuildings::State StandInBuildings::state_of(std::string_view image_state) {
  if (image_state == "building") return State::Scaffold;
  if (image_state == "start") return State::Plot;
  return State::Built;
}

// These words are what spec_of() compares with when it reads the parameters back, so a changed
// word has to be changed there as well.
const char* StandInBuildings::state_name(State s) {
  switch (s) {
    case State::Plot:
      return "plot";
    case State::Scaffold:
      return "scaffold";
    case State::Built:
      break;
  }
  // Reached for Built, and for a value outside the enum, so the function returns a text in each
  // case.
  return "built";
}

std::string StandInBuildings::key(std::string_view id) { return StandInIcons::key(FAMILY, id); }

Value StandInBuildings::params(State state, int level) {
  // Both fields are always written, so parameters made here override whatever state or level the
  // id's suffix carries.
  return Value{{"state", state_name(state)}, {"level", level}};
}

void StandInBuildings::paint(std::string_view id, const Value& params, StandInPainter& p) {
  (void)registered;
  // The id is parsed on each call and nothing is kept between calls, so the same id and parameters
  // lead to the same choice of painter.
  const Spec spec = spec_of(id, params);
  const Stage s(p);
  // An unknown id draws an empty plot, so the cell is not left blank; this test also has to come
  // before the row is read below.
  if (spec.drawn == nullptr) {
    cleared_plot(s);
    return;
  }
  // Checked before the state, so a plot, site or level asked for such a place is ignored and its
  // one picture is drawn.
  if (single_look(spec.drawn->id)) {
    spec.drawn->paint(s, 1);
    return;
  }
  switch (spec.state) {
    case State::Plot:
      plot(s, *spec.drawn);
      return;
    case State::Scaffold:
      // At most 2 stands inside the scaffolding, as the level being built is at most 3; 0 or less
      // means that nothing stands yet.
      scaffold(s, *spec.drawn, std::clamp(spec.level, 0, 2));
      return;
    case State::Built:
      // The painters know levels 1 to 3, so 0 is shown as 1 and 7 as 3.
      spec.drawn->paint(s, std::clamp(spec.level, 1, 3));
      return;
  }
}

}  // namespace tv::ui
