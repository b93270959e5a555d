/*
 * Paints small pictures of household things, stores, money and weather, looked up by a string id.
 * A lookup goes through a single table whose rows tie an id and a display name to a lambda, and
 * the lambda calls one of the painter functions above it, passing a flag, colour or kind where
 * that painter needs one. The painters hold no state: they wrap the painter in a frame, place
 * everything in fractions of the picture, and build the image back to front, so the order of calls
 * decides what hides what. An id without a row gets a crate instead.
 */
#include "ui/components/kit/StandInThingIcons.h"

// Sections: palette · the hub's things · the store's art · money and seals ·
// the weather · the table.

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
// Palette
// ============================================================================

using stand_in::hex;
using stand_in::light;
using stand_in::shade;

// These colours are shared between pictures, and darker or paler tones are mostly derived from
// them with shade and light. Changing PLANK, for example, recolours the door leaf, the rice bin's
// lid, the kindling, the handcart and the fallback crate together.
const Color INK = UIStyle::COLOR_INK;
const Color PAPER = UIStyle::COLOR_CARD_PAPER;
const Color WOOD = UIStyle::COLOR_OLD_WOOD;
const Color RED = UIStyle::COLOR_STAMP_RED;
const Color DEEP_RED = UIStyle::COLOR_FAMINE_RED;
const Color GOLD = UIStyle::COLOR_GRAIN_GOLD;
const Color TILE = UIStyle::COLOR_BUILD_TAB_INACTIVE;
const Color PLANK = hex(0x8A5E36);
const Color IRON = hex(0x4A4642);
const Color STONE = hex(0x8A8478);
const Color MUD_BRICK = hex(0x8A6A48);
const Color WATER = hex(0x6FA4B8);
const Color GRAIN = hex(0xD8B458);

using F = stand_in::Frame;

// ============================================================================
// The hub's things
// ============================================================================

void door(P& p) {
  // The frame turns fractions of the picture into painter coordinates: at for points, u for
  // lengths, r for rectangles given as left, top, width and height. The painters below begin the
  // same way, so their numbers scale with the picture.
  F f{p};
  // A plank door in its frame, ajar on the yard's light, with its iron ring.
  S::inked_polygon(p, {f.at(0.16f, 0.08f), f.at(0.84f, 0.08f), f.at(0.84f, 0.94f), f.at(0.16f, 0.94f)}, WOOD);
  // Left 0.22 plus width 0.56 ends at 0.78, and top 0.14 plus height 0.8 ends at 0.94, so a strip
  // of WOOD from 0.78 to 0.84 is left as the jamb.
  p.rect(f.r(0.22f, 0.14f, 0.56f, 0.8f), hex(0xE8C98A));
  // The glow has to come before the leaf. The leaf then covers the light up to x 0.6, and the gap
  // from 0.6 to 0.78 is what reads as the door standing ajar.
  p.glow(f.at(0.5f, 0.6f), f.u(0.3f), hex(0xFFE2A0).with_alpha(0.7f));
  // The free edge is shorter than the hinge edge, 0.18 to 0.9 against 0.14 to 0.94, which makes
  // the leaf look turned away from the viewer.
  const std::vector<Vec2> leaf = {f.at(0.22f, 0.14f), f.at(0.6f, 0.18f), f.at(0.6f, 0.9f),
                                  f.at(0.22f, 0.94f)};
  S::inked_polygon(p, leaf, PLANK);
  // Two seams at x 0.347 and 0.474 cut the leaf, 0.38 wide, into three planks. Their ends move by
  // 0.013 per step to follow the slant of the leaf's top and bottom edges.
  for (int i = 1; i < 3; ++i)
    p.line(f.at(0.22f + 0.127f * float(i), 0.155f + 0.013f * float(i)),
           f.at(0.22f + 0.127f * float(i), 0.925f - 0.013f * float(i)), shade(PLANK, 0.35f), f.u(0.012f));
  // The cross battens stop 0.01 short of both leaf edges, so they stay inside its outline.
  for (float y : {0.3f, 0.74f})
    p.line(f.at(0.23f, y), f.at(0.59f, y + 0.01f), shade(PLANK, 0.4f), f.u(0.035f));
  p.ring(f.at(0.52f, 0.54f), f.u(0.04f), f.u(0.015f), IRON);
  // The lintel and the threshold.
  p.rect(f.r(0.1f, 0.04f, 0.8f, 0.06f), shade(WOOD, 0.2f));
  // Painted last so that it covers the feet of the frame and the leaf, which both reach down to
  // 0.94.
  p.rect(f.r(0.12f, 0.92f, 0.76f, 0.05f), STONE);
}

// The flag changes just the jar's mouth, grain or empty. The lid and the measure are painted the
// same way in both states.
void rice_bin(P& p, bool full) {
  F f{p};
  // The big pottery vat of the household's grain, its wooden lid pushed aside, the measure on the lid.
  S::jar(p, f.r(0.1f, 0.16f, 0.8f, 0.8f), hex(0x5A3A24), full ? S::Mouth::Grain : S::Mouth::Empty, GRAIN);
  // Lid and groove are drawn level and tilted together about one pivot, so they keep their places
  // relative to each other. Coming after the jar, the lid lies over its rim.
  p.turned(f.at(0.7f, 0.18f), 0.25f, [&] {
    S::inked_ellipse(p, f.at(0.72f, 0.16f), {f.u(0.24f), f.u(0.07f)}, PLANK);
    p.line(f.at(0.52f, 0.16f), f.at(0.92f, 0.16f), shade(PLANK, 0.35f), f.u(0.012f));
  });
  // Stays outside the turned block, so the measure is level while the lid under it is tilted.
  S::inked_ellipse(p, f.at(0.76f, 0.12f), {f.u(0.06f), f.u(0.025f)}, shade(PLANK, 0.2f));
}

// Painted in layers from the ground up: mat, reeds, heap, loose grains, then the rake, which has
// to come last to lie on the grain.
void drying_mat(P& p) {
  F f{p};
  // A reed mat on the ground with grain spread out to dry and the wooden rake laid on it.
  S::inked_polygon(p, {f.at(0.14f, 0.44f), f.at(0.86f, 0.44f), f.at(0.96f, 0.86f), f.at(0.04f, 0.86f)},
                   hex(0xB89A5E));
  // The mat is 0.72 wide at the top and 0.92 at the bottom, so eight equal strips need steps of
  // 0.09 and 0.115. The seven inner lines fan out with the perspective; 0 and 8 are left out
  // because they would fall on the side edges. New mat corners need new steps.
  for (int i = 1; i < 8; ++i)
    p.line(f.at(0.14f + 0.09f * float(i), 0.45f), f.at(0.04f + 0.115f * float(i), 0.85f), hex(0x8C6F4F),
           f.u(0.012f));
  p.blob({f.at(0.16f, 0.78f), f.at(0.3f, 0.54f), f.at(0.7f, 0.52f), f.at(0.86f, 0.78f)}, GRAIN);
  S::grains(p, f.r(0.24f, 0.56f, 0.52f, 0.2f), shade(GRAIN, 0.3f), 22, f.u(0.03f), 7);
  // An outlined stick is made of two strokes along the same points, a wide one in ink and a
  // narrower one in colour. Here 0.05 under 0.032 leaves a rim of 0.009 on either side. Both
  // strokes must keep the same end points, and the ink must go first.
  p.line(f.at(0.2f, 0.2f), f.at(0.6f, 0.7f), S::ink(), f.u(0.05f));
  p.line(f.at(0.2f, 0.2f), f.at(0.6f, 0.7f), hex(0xA87848), f.u(0.032f));
  // The rake's head is painted over the handle's lower end at (0.6, 0.7), which hides the joint.
  S::inked_polygon(p, {f.at(0.5f, 0.74f), f.at(0.74f, 0.56f), f.at(0.78f, 0.62f), f.at(0.56f, 0.8f)},
                   hex(0xA87848));
}

// The flag governs two separate places, the fire in the mouth and the steam over the pot. A change
// to how the stove looks when cold has to keep them in step.
void stove(P& p, bool lit) {
  F f{p};
  // The clay stove: a pot on top, steam, and the fire in its mouth at the foot.
  p.ground_shadow(f.at(0.5f, 0.95f), f.u(0.46f));
  S::inked_polygon(p, {f.at(0.06f, 0.42f), f.at(0.94f, 0.42f), f.at(0.94f, 0.94f), f.at(0.06f, 0.94f)},
                   MUD_BRICK);
  // The brick courses at 0.58, 0.70 and 0.82 run the full width. The dark mouth is painted
  // afterwards and cuts them in the middle.
  for (int row = 0; row < 3; ++row)
    p.line(f.at(0.06f, 0.58f + 0.12f * float(row)), f.at(0.94f, 0.58f + 0.12f * float(row)),
           shade(MUD_BRICK, 0.3f), f.u(0.01f));
  // The top slab overhangs the body by 0.03 on either side and spans 0.38 to 0.44, hiding the
  // body's upper edge at 0.42.
  S::inked_polygon(p, {f.at(0.03f, 0.38f), f.at(0.97f, 0.38f), f.at(0.97f, 0.44f), f.at(0.03f, 0.44f)},
                   light(MUD_BRICK, 0.15f));
  // The fire's mouth with the flame.
  S::inked_blob(
      p, {f.at(0.3f, 0.94f), f.at(0.32f, 0.7f), f.at(0.5f, 0.62f), f.at(0.68f, 0.7f), f.at(0.7f, 0.94f)},
      hex(0x140C08));
  // Both branches paint inside the dark mouth, which spans 0.3 to 0.7, so this must follow the
  // mouth's blob.
  if (lit) {
    p.flame(f.at(0.5f, 0.92f), f.u(0.26f), f.u(0.24f));
  } else {
    // A cold stove: grey ash and a last ember in its mouth.
    S::heap(p, f.r(0.34f, 0.8f, 0.32f, 0.14f), hex(0x8A8680), 0, 9);
    p.circle(f.at(0.52f, 0.88f), f.u(0.02f), hex(0xB8321C));
  }
  // The pot, and its steam while the fire burns.
  S::pot(p, f.r(0.2f, 0.1f, 0.6f, 0.34f), IRON, true);
  // The lit test sits in the loop condition, so a cold stove leaves before the first wisp. When
  // lit, the wisps rise from x 0.36 and 0.62 and end at y 0, the picture's top edge.
  for (int i = 0; i < 2 && lit; ++i)
    p.curve({f.at(0.36f + 0.26f * float(i), 0.12f), f.at(0.4f + 0.26f * float(i), 0.06f),
             f.at(0.36f + 0.26f * float(i), 0.0f)},
            Color{1, 1, 1, 0.6f}, f.u(0.025f));
}

// As with the rice bin, the flag picks what shows in the mouth and nothing else; the ladle lies
// across the vat even when it is empty.
void water_vat(P& p, bool full) {
  F f{p};
  // The big water vat by the wall, brimming, with its gourd ladle.
  S::jar(p, f.r(0.08f, 0.14f, 0.84f, 0.82f), hex(0x4A3324), full ? S::Mouth::Water : S::Mouth::Empty, WATER);
  p.line(f.at(0.24f, 0.16f), f.at(0.64f, 0.1f), S::ink(), f.u(0.05f));
  p.line(f.at(0.24f, 0.16f), f.at(0.64f, 0.1f), hex(0xC8A050), f.u(0.03f));
  // The gourd's left side reaches x 0.61, past the handle's end at 0.64, so painting it after the
  // handle covers the joint.
  S::inked_ellipse(p, f.at(0.7f, 0.1f), {f.u(0.09f), f.u(0.06f)}, hex(0xC8A050));
}

// The glow goes down first as a backdrop, then the wood, then the flame, so the fire stands in
// front of the stack it rises from.
void fire_seed(P& p) {
  F f{p};
  // The fire seed: split kindling stacked crosswise, and the gold flame that does not burn it.
  p.glow(f.at(0.5f, 0.42f), f.u(0.46f), hex(0xF2C45A).with_alpha(0.55f));
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.4f));
  // Layers are laid from the bottom up at y 0.84, 0.74 and 0.64, so a higher layer overlaps the
  // one below it.
  for (int layer = 0; layer < 3; ++layer)
    for (int i = 0; i < 2; ++i) {
      const float y = 0.84f - 0.1f * float(layer);
      // The lean flips with the layer, giving -0.18, 0.18 and -0.18, and that is what makes the
      // sticks cross.
      const float lean = layer % 2 ? 0.18f : -0.18f;
      // The pivot uses the layer's own height, so a layer turns in place. A shared pivot would
      // also shift the upper and lower layers sideways. The second stick of a pair sits 0.06
      // further right and 0.04 higher, which leaves both visible.
      p.turned(f.at(0.5f, y), lean, [&] {
        p.rounded_rect(f.r(0.16f + 0.06f * float(i), y - 0.04f - 0.04f * float(i), 0.64f, 0.07f), f.u(0.03f),
                       i % 2 ? PLANK : light(PLANK, 0.1f), S::ink(), S::ink_width(p) * 0.8f);
      });
    }
  p.flame(f.at(0.5f, 0.6f), f.u(0.3f), f.u(0.46f));
  p.circle(f.at(0.5f, 0.48f), f.u(0.04f), hex(0xFFF2C0));
}

// ============================================================================
// The store's art
// ============================================================================

void granary(P& p) {
  F f{p};
  p.ground_shadow(f.at(0.5f, 0.93f), f.u(0.46f));
  S::inked_polygon(p, {f.at(0.14f, 0.44f), f.at(0.86f, 0.44f), f.at(0.86f, 0.9f), f.at(0.14f, 0.9f)},
                   MUD_BRICK);
  // The roof reaches down to 0.46 and the wall begins at 0.44, so the eaves cover the wall's top
  // edge without a gap.
  p.roof(f.r(0.06f, 0.2f, 0.88f, 0.26f), TILE, INK);
  S::inked_polygon(p, {f.at(0.4f, 0.58f), f.at(0.6f, 0.58f), f.at(0.6f, 0.9f), f.at(0.4f, 0.9f)}, PLANK);
  p.line(f.at(0.5f, 0.58f), f.at(0.5f, 0.9f), shade(PLANK, 0.4f), f.u(0.012f));
  // Sacks stacked by the door.
  S::sack(p, f.r(0.62f, 0.64f, 0.2f, 0.26f), hex(0xB89A6A), Color{0, 0, 0, 0});
  // The sacks stand clear of the door, which spans 0.4 to 0.6: this one ends at 0.36 and the other
  // starts at 0.62. Both end at 0.9, level with the wall's foot.
  S::sack(p, f.r(0.18f, 0.66f, 0.18f, 0.24f), hex(0xA88A5A), Color{0, 0, 0, 0});
}

void drying_rack(P& p) {
  F f{p};
  // A rack of poles under the sun, sweet potato slices laid out on its trays.
  p.circle(f.at(0.82f, 0.14f), f.u(0.08f), hex(0xF2C45A));
  p.glow(f.at(0.82f, 0.14f), f.u(0.16f), hex(0xF6E2B0).with_alpha(0.6f));
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.44f));
  // The posts come before the trays, so the trays pass in front of them.
  for (float x : {0.12f, 0.88f})
    p.rounded_rect(f.r(x - 0.03f, 0.28f, 0.06f, 0.64f), f.u(0.02f), PLANK, S::ink(), S::ink_width(p) * 0.8f);
  for (int tier = 0; tier < 2; ++tier) {
    // The trays hang at 0.38 and 0.64. The slices are centred 0.02 above the tray's upper edge and
    // painted after it, at x 0.2 to 0.8 in steps of 0.15, so they appear to lie on it.
    const float y = 0.38f + 0.26f * float(tier);
    S::inked_polygon(p, {f.at(0.08f, y), f.at(0.92f, y), f.at(0.9f, y + 0.06f), f.at(0.1f, y + 0.06f)},
                     hex(0xB89A5E));
    for (int i = 0; i < 5; ++i)
      S::inked_ellipse(p, f.at(0.2f + 0.15f * float(i), y - 0.02f), {f.u(0.06f), f.u(0.03f)}, hex(0xD98A3A));
  }
}

void rice_bowl(P& p) {
  F f{p};
  // A bowl of rice with chopsticks across it: the meal the ration serves.
  S::bowl(p, f.r(0.08f, 0.16f, 0.84f, 0.8f), hex(0xE8E4D8), hex(0xF4F0E4), true);
  // Both ink strokes are laid first, then both brown ones along the same points; 0.04 under 0.024
  // leaves a rim of 0.008 on either side.
  p.line(f.at(0.58f, 0.52f), f.at(0.96f, 0.16f), S::ink(), f.u(0.04f));
  p.line(f.at(0.64f, 0.54f), f.at(0.98f, 0.24f), S::ink(), f.u(0.04f));
  p.line(f.at(0.58f, 0.52f), f.at(0.96f, 0.16f), hex(0x8A5A2A), f.u(0.024f));
  p.line(f.at(0.64f, 0.54f), f.at(0.98f, 0.24f), hex(0x8A5A2A), f.u(0.024f));
  // The glaze band starts at 0.58, below the chopsticks' lowest point at 0.54, so painting it last
  // does not cross them.
  p.rect(f.r(0.08f, 0.58f, 0.84f, 0.03f), hex(0x5A7A9A));
}

// Order carries the depth here: shafts, sacks, bed, then the wheel in front of everything.
void handcart(P& p) {
  F f{p};
  // A handcart with two sacks, its shafts and one big wheel.
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.44f));
  p.line(f.at(0.5f, 0.62f), f.at(0.98f, 0.48f), S::ink(), f.u(0.05f));
  p.line(f.at(0.5f, 0.62f), f.at(0.98f, 0.48f), PLANK, f.u(0.03f));
  S::sack(p, f.r(0.1f, 0.18f, 0.32f, 0.44f), hex(0xB89A6A), Color{0, 0, 0, 0});
  S::sack(p, f.r(0.34f, 0.2f, 0.3f, 0.42f), hex(0xA88A5A), Color{0, 0, 0, 0});
  // Both sacks reach down to 0.62 while the bed begins at 0.58, so the bed hides their bottoms and
  // they seem to stand in the cart.
  S::inked_polygon(p, {f.at(0.06f, 0.58f), f.at(0.72f, 0.58f), f.at(0.68f, 0.68f), f.at(0.1f, 0.68f)}, PLANK);
  p.circle(f.at(0.38f, 0.76f), f.u(0.17f), S::ink());
  p.ring(f.at(0.38f, 0.76f), f.u(0.14f), f.u(0.04f), hex(0x6A4A2A));
  // Each pass draws a whole diameter, so four angles 45 degrees apart give eight spokes. Running
  // to a full turn would paint the same lines twice.
  for (int i = 0; i < 4; ++i) {
    const float a = PI * float(i) / 4.f;
    p.line({f.at(0.38f, 0.76f).x + std::cos(a) * f.u(0.14f), f.at(0.38f, 0.76f).y + std::sin(a) * f.u(0.14f)},
           {f.at(0.38f, 0.76f).x - std::cos(a) * f.u(0.14f), f.at(0.38f, 0.76f).y - std::sin(a) * f.u(0.14f)},
           hex(0x6A4A2A), f.u(0.02f));
  }
  // The hub cap goes on last to cover the point where the spokes cross.
  p.circle(f.at(0.38f, 0.76f), f.u(0.035f), IRON);
}

void library(P& p) {
  F f{p};
  // The fireseed library: a lacquered chest open on bound books, the gold light rising from it.
  p.glow(f.at(0.5f, 0.36f), f.u(0.44f), hex(0xF2C45A).with_alpha(0.6f));
  S::box(p, f.r(0.08f, 0.4f, 0.84f, 0.54f), hex(0x7A2F21), GOLD);
  // The books stand at x 0.2, 0.4 and 0.6, 0.16 wide, leaving gaps of 0.04. They reach 0.06 below
  // the chest's top at 0.4 and are painted over it, so they overlap its upper edge.
  for (int i = 0; i < 3; ++i)
    S::inked_polygon(p,
                     {f.at(0.2f + 0.2f * float(i), 0.24f), f.at(0.36f + 0.2f * float(i), 0.24f),
                      f.at(0.36f + 0.2f * float(i), 0.46f), f.at(0.2f + 0.2f * float(i), 0.46f)},
                     i == 1 ? hex(0x35572C) : hex(0x5A6E8A));
  // Its base is at 0.24, the top edge of the books, so the flame rises straight from them.
  p.flame(f.at(0.5f, 0.24f), f.u(0.16f), f.u(0.2f));
}

void caltrop(P& p) {
  F f{p};
  // Iron caltrops strewn before a stake fence: what holds the gate at night.
  p.ground_shadow(f.at(0.5f, 0.88f), f.u(0.44f));
  // Five stakes run from x 0.14 to 0.86, with tips alternating between 0.14 and 0.20 so the fence
  // looks rough. The rail is painted over them afterwards.
  for (int i = 0; i < 5; ++i) {
    const float x = 0.14f + 0.18f * float(i);
    S::inked_polygon(p, {f.at(x - 0.04f, 0.7f), f.at(x, 0.14f + 0.06f * float(i % 2)), f.at(x + 0.04f, 0.7f)},
                     PLANK);
  }
  p.line(f.at(0.06f, 0.42f), f.at(0.94f, 0.42f), WOOD, f.u(0.04f));
  for (int k = 0; k < 3; ++k) {
    // The middle caltrop sits at 0.76 and the outer two at 0.8, which breaks up the row.
    const Vec2 c = f.at(0.22f + 0.28f * float(k), 0.8f - 0.04f * float(k % 2));
    for (int i = 0; i < 4; ++i) {
      // Spikes are a quarter turn apart, and the extra 0.4 per caltrop keeps the three from
      // looking like copies. The tips reach 0.1 sideways but 0.08 up and down, which flattens them
      // towards the ground.
      const float a = PI / 2 * float(i) + 0.4f * float(k);
      S::inked_polygon(p,
                       {{c.x - f.u(0.02f), c.y},
                        {c.x + std::cos(a) * f.u(0.1f), c.y + std::sin(a) * f.u(0.08f)},
                        {c.x + f.u(0.02f), c.y}},
                       IRON);
    }
  }
}

void scroll(P& p) {
  F f{p};
  // A ledger scroll half unrolled, its columns of writing and a red seal.
  p.ground_shadow(f.at(0.5f, 0.9f), f.u(0.42f));
  S::inked_polygon(p, {f.at(0.16f, 0.22f), f.at(0.84f, 0.22f), f.at(0.84f, 0.8f), f.at(0.16f, 0.8f)},
                   hex(0xEAD8A8));
  // Columns start at 0.3 and end at 0.62 or 0.74 by turns, like lines of uneven length, and stay
  // above the paper's lower edge at 0.8.
  for (int i = 0; i < 6; ++i)
    p.line(f.at(0.26f + 0.1f * float(i), 0.3f),
           f.at(0.26f + 0.1f * float(i), 0.3f + 0.32f + 0.12f * float(i % 2)), INK.with_alpha(0.6f),
           f.u(0.018f));
  p.rounded_rect(f.r(0.64f, 0.6f, 0.12f, 0.12f), f.u(0.02f), RED);
  // The rollers are centred on the paper's top and bottom edges and painted after it, so they hide
  // both. These two heights must match the paper's corners. The end caps sit at 0.08 and 0.92,
  // just beyond the rod's ends.
  for (float y : {0.22f, 0.8f}) {
    p.rounded_rect(f.r(0.1f, y - 0.04f, 0.8f, 0.08f), f.u(0.04f), PLANK, S::ink(), S::ink_width(p) * 0.8f);
    S::inked_ellipse(p, {f.at(0.08f, y).x, f.at(0.08f, y).y}, {f.u(0.03f), f.u(0.05f)}, WOOD);
    S::inked_ellipse(p, {f.at(0.92f, y).x, f.at(0.92f, y).y}, {f.u(0.03f), f.u(0.05f)}, WOOD);
  }
}

// The shackle is painted before the body, which then covers its open ends at y 0.42. With y
// growing downwards, the angles from PI to 2 PI run over the top, which gives the upper half of
// the ring.
void padlock(P& p) {
  F f{p};
  // An iron padlock: its shackle above the body and a keyhole.
  p.arc(f.at(0.5f, 0.42f), f.u(0.2f), PI, 2 * PI, S::ink(), f.u(0.13f));
  p.arc(f.at(0.5f, 0.42f), f.u(0.2f), PI, 2 * PI, hex(0x9A948A), f.u(0.08f));
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.36f));
  p.rounded_rect(f.r(0.2f, 0.42f, 0.6f, 0.46f), f.u(0.06f), IRON, S::ink(), S::ink_width(p));
  p.rounded_rect(f.r(0.24f, 0.46f, 0.52f, 0.06f), f.u(0.03f), light(IRON, 0.25f));
  // The round hole reaches down to 0.68 and the slot starts at 0.64, so the two overlap and read
  // as one keyhole.
  p.circle(f.at(0.5f, 0.62f), f.u(0.06f), hex(0x140C08));
  S::inked_polygon(p, {f.at(0.47f, 0.64f), f.at(0.53f, 0.64f), f.at(0.55f, 0.78f), f.at(0.45f, 0.78f)},
                   hex(0x140C08));
}

void mallet(P& p) {
  F f{p};
  // A carpenter's wooden mallet: a thick hardwood head on a long handle, worn pale where it strikes.
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.36f));
  // The mallet is drawn upright and tilted as a whole about the picture's centre. The shadow stays
  // outside the block, so it remains flat on the ground.
  p.turned(f.at(0.5f, 0.5f), -0.6f, [&] {
    p.rounded_rect(f.r(0.46f, 0.34f, 0.08f, 0.6f), f.u(0.03f), hex(0xA87848), S::ink(),
                   S::ink_width(p) * 0.8f);
    // The head ends at 0.36 and the handle starts at 0.34, so the head must be painted second to
    // hide the handle's top.
    p.rounded_rect(f.r(0.24f, 0.1f, 0.52f, 0.26f), f.u(0.04f), PLANK, S::ink(), S::ink_width(p));
    // The worn faces, 0.27 to 0.34 here and 0.66 to 0.73 below, mirror each other about x 0.5;
    // move them as a pair.
    p.rect(f.r(0.27f, 0.13f, 0.07f, 0.2f), light(PLANK, 0.2f));
    p.rect(f.r(0.66f, 0.13f, 0.07f, 0.2f), light(PLANK, 0.2f));
  });
}

void scaffold(P& p) {
  F f{p};
  // Three poles lashed with cross-bars and a brace: a building going up.
  p.ground_shadow(f.at(0.5f, 0.93f), f.u(0.44f));
  for (float x : {0.2f, 0.5f, 0.8f})
    p.rounded_rect(f.r(x - 0.03f, 0.1f, 0.06f, 0.8f), f.u(0.02f), PLANK, S::ink(), S::ink_width(p) * 0.8f);
  // The same pole positions and bar heights return in the lashing loop at the end. Changing them
  // in one place alone would leave the knots off the crossings.
  for (float y : {0.32f, 0.6f}) {
    p.line(f.at(0.1f, y), f.at(0.9f, y), S::ink(), f.u(0.05f));
    p.line(f.at(0.1f, y), f.at(0.9f, y), light(PLANK, 0.12f), f.u(0.03f));
  }
  p.line(f.at(0.2f, 0.88f), f.at(0.8f, 0.32f), S::ink(), f.u(0.045f));
  p.line(f.at(0.2f, 0.88f), f.at(0.8f, 0.32f), WOOD, f.u(0.025f));
  // Six knots, three poles by two bars, go on last so they cover the crossings and the brace's
  // upper end at (0.8, 0.32).
  for (float x : {0.2f, 0.5f, 0.8f})
    for (float y : {0.32f, 0.6f}) p.circle(f.at(x, y), f.u(0.03f), hex(0xC8A870));
}

void field_plot(P& p) {
  F f{p};
  // A plot seen from above the bank: ridged furrows of earth and a row of green shoots on each.
  S::inked_polygon(p, {f.at(0.2f, 0.3f), f.at(0.8f, 0.3f), f.at(0.96f, 0.86f), f.at(0.04f, 0.86f)},
                   hex(0x7A5A3A));
  // Rows run from back to front at y 0.38, 0.51, 0.64 and 0.77 while the inset shrinks from 0.18
  // to 0.06, so the furrows widen along the plot's slanted sides.
  for (int row = 0; row < 4; ++row) {
    const float y = 0.38f + 0.13f * float(row);
    const float in = 0.18f - 0.04f * float(row);
    p.curve({f.at(in, y), f.at(0.5f, y - 0.02f), f.at(1 - in, y)}, hex(0x5A3E26), f.u(0.04f));
    for (int i = 0; i < 4; ++i) {
      // Spreads four shoots evenly between points 0.1 inside the furrow's ends. In the back row
      // the inset is 0.18, so they run from 0.28 to 0.72 in steps of about 0.147. Dividing by 3,
      // one less than the count, puts the last shoot on the far point.
      const float x = in + 0.1f + (1 - 2 * in - 0.2f) * float(i) / 3.f;
      S::leaf(p, f.at(x, y - 0.01f), f.at(x - 0.04f, y - 0.08f), f.u(0.04f), UIStyle::COLOR_LIFE_GREEN);
      S::leaf(p, f.at(x, y - 0.01f), f.at(x + 0.04f, y - 0.08f), f.u(0.04f),
              light(UIStyle::COLOR_LIFE_GREEN, 0.2f));
    }
  }
  // The bank's stakes at its corners.
  for (float x : {0.2f, 0.8f}) p.line(f.at(x, 0.3f), f.at(x, 0.16f), PLANK, f.u(0.04f));
}

void kiln(P& p) {
  F f{p};
  // A brick kiln: a dome with its chimney, the fire glowing in its arched mouth.
  p.ground_shadow(f.at(0.5f, 0.92f), f.u(0.46f));
  // The chimney comes before the dome, which hides its foot, so it seems to rise from behind.
  p.rounded_rect(f.r(0.62f, 0.08f, 0.14f, 0.3f), f.u(0.02f), shade(MUD_BRICK, 0.15f), S::ink(),
                 S::ink_width(p));
  S::inked_blob(
      p, {f.at(0.08f, 0.9f), f.at(0.12f, 0.5f), f.at(0.5f, 0.22f), f.at(0.88f, 0.5f), f.at(0.92f, 0.9f)},
      hex(0xA0543A));
  // The ends of a course rise by 0.14 per row but its middle by 0.16, so the bow grows from 0.04
  // to 0.06 to 0.08 and the courses follow the dome's rounding. The mouth, painted next, cuts
  // through them.
  for (int row = 0; row < 3; ++row)
    p.curve({f.at(0.14f, 0.78f - 0.14f * float(row)), f.at(0.5f, 0.74f - 0.16f * float(row)),
             f.at(0.86f, 0.78f - 0.14f * float(row))},
            shade(hex(0xA0543A), 0.3f), f.u(0.012f));
  S::inked_blob(
      p, {f.at(0.34f, 0.9f), f.at(0.36f, 0.66f), f.at(0.5f, 0.58f), f.at(0.64f, 0.66f), f.at(0.66f, 0.9f)},
      hex(0x140C08));
  p.flame(f.at(0.5f, 0.89f), f.u(0.22f), f.u(0.22f));
}

void banner(P& p) {
  F f{p};
  // The guards' war banner: a red swallow-tailed flag on its pole, a gold border and tassel.
  p.ground_shadow(f.at(0.3f, 0.94f), f.u(0.2f));
  p.line(f.at(0.26f, 0.06f), f.at(0.26f, 0.94f), S::ink(), f.u(0.07f));
  p.line(f.at(0.26f, 0.06f), f.at(0.26f, 0.94f), PLANK, f.u(0.045f));
  // The swallow tail comes from the middle point on the right, pulled in to x 0.74 between tips at
  // 0.88 and 0.9.
  S::inked_polygon(
      p, {f.at(0.29f, 0.1f), f.at(0.88f, 0.14f), f.at(0.74f, 0.32f), f.at(0.9f, 0.52f), f.at(0.29f, 0.5f)},
      RED);
  // The border repeats the flag's five corners by hand, moved inwards, so reshaping the flag means
  // moving these points as well.
  p.outline_polygon(
      {f.at(0.34f, 0.15f), f.at(0.78f, 0.18f), f.at(0.67f, 0.32f), f.at(0.79f, 0.47f), f.at(0.34f, 0.45f)},
      GOLD, f.u(0.02f));
  p.circle(f.at(0.26f, 0.05f), f.u(0.04f), GOLD);
  p.curve({f.at(0.29f, 0.52f), f.at(0.34f, 0.62f), f.at(0.31f, 0.7f)}, GOLD, f.u(0.025f));
}

// Painted from the back: scarf, blade, guard, grip. The guard covers the blade's foot, and the
// grip starts at 0.68, the guard's lower edge.
void sabre(P& p) {
  F f{p};
  // A raider's broad sabre, blade up and curved, over a dark headscarf's knot: the ones who come by night.
  S::inked_blob(p, {f.at(0.2f, 0.9f), f.at(0.5f, 0.68f), f.at(0.8f, 0.9f), f.at(0.5f, 0.98f)}, hex(0x2A2420));
  p.curve({f.at(0.4f, 0.72f), f.at(0.3f, 0.62f), f.at(0.34f, 0.56f)}, hex(0x2A2420), f.u(0.06f));
  S::inked_blob(p,
                {f.at(0.3f, 0.62f), f.at(0.36f, 0.34f), f.at(0.56f, 0.1f), f.at(0.7f, 0.06f),
                 f.at(0.62f, 0.2f), f.at(0.5f, 0.4f), f.at(0.42f, 0.64f)},
                hex(0xC8CCD0));
  p.curve({f.at(0.4f, 0.56f), f.at(0.46f, 0.36f), f.at(0.6f, 0.16f)}, Color{1, 1, 1, 0.7f}, f.u(0.015f));
  p.rounded_rect(f.r(0.22f, 0.62f, 0.3f, 0.06f), f.u(0.02f), GOLD, S::ink(), S::ink_width(p) * 0.8f);
  p.line(f.at(0.36f, 0.68f), f.at(0.3f, 0.86f), S::ink(), f.u(0.08f));
  p.line(f.at(0.36f, 0.68f), f.at(0.3f, 0.86f), DEEP_RED, f.u(0.05f));
}

// ============================================================================
// Money and seals
// ============================================================================

void coin(P& p) {
  F f{p};
  // Copper cash on a string: round coins with square holes.
  p.curve({f.at(0.1f, 0.2f), f.at(0.3f, 0.36f), f.at(0.46f, 0.4f)}, hex(0xB8282E), f.u(0.02f));
  for (int i = 0; i < 3; ++i) {
    // The centres step down to the right, (0.34, 0.5), (0.5, 0.62) and (0.66, 0.74). The steps are
    // smaller than the coins, so a later coin overlaps the one before it.
    const Vec2 c = f.at(0.34f + 0.16f * float(i), 0.5f + 0.12f * float(i));
    S::inked_ellipse(p, c, {f.u(0.22f), f.u(0.2f)}, hex(0xB87333));
    p.ring(c, f.u(0.15f), f.u(0.012f), shade(hex(0xB87333), 0.35f));
    // The hole is a square filled with the paper colour, not an opening: whatever lies behind the
    // coin does not show through.
    S::inked_polygon(p,
                     {{c.x - f.u(0.05f), c.y - f.u(0.05f)},
                      {c.x + f.u(0.05f), c.y - f.u(0.05f)},
                      {c.x + f.u(0.05f), c.y + f.u(0.05f)},
                      {c.x - f.u(0.05f), c.y + f.u(0.05f)}},
                     PAPER);
  }
}

// The highlights are lightened from the metal passed in, so one shape serves both silver and gold.
void ingot(P& p, Color metal) {
  F f{p};
  // A boat-shaped ingot: raised ends and a swelling in the middle.
  p.ground_shadow(f.at(0.5f, 0.84f), f.u(0.44f));
  S::inked_blob(p,
                {f.at(0.06f, 0.36f), f.at(0.3f, 0.5f), f.at(0.7f, 0.5f), f.at(0.94f, 0.36f),
                 f.at(0.82f, 0.76f), f.at(0.5f, 0.84f), f.at(0.18f, 0.76f)},
                metal);
  // The swelling spans 0.34 to 0.58 and rises above the hull's middle at 0.5, so it must be
  // painted over the body.
  S::inked_ellipse(p, f.at(0.5f, 0.46f), {f.u(0.16f), f.u(0.12f)}, light(metal, 0.2f));
  p.curve({f.at(0.2f, 0.6f), f.at(0.5f, 0.72f), f.at(0.8f, 0.6f)}, light(metal, 0.5f), f.u(0.025f));
}

void water_bowl(P& p) {
  F f{p};
  S::bowl(p, f.r(0.08f, 0.2f, 0.84f, 0.76f), hex(0x8A6A48), WATER, false);
  // The drop reaches down to 0.28, past the bowl's top at 0.2, and is painted second so that it
  // hangs in front of the rim.
  S::inked_blob(p, {f.at(0.5f, 0.02f), f.at(0.62f, 0.2f), f.at(0.5f, 0.28f), f.at(0.38f, 0.2f)}, WATER);
}

// Kind 0 gives the book; any other value gives the family's mark. The marks use the paper colour
// on an ink ground, so they look cut out of the stamp.
void seal(P& p, Color ink, int kind) {
  F f{p};
  // A red seal stamp on paper: its square border and the carved mark of what it vouches for.
  p.rounded_rect(f.r(0.12f, 0.12f, 0.76f, 0.76f), f.u(0.06f), ink, shade(ink, 0.3f), f.u(0.04f));
  // The fill is fully transparent, so this adds just the inner rule and leaves the ink ground
  // visible.
  p.rounded_rect(f.r(0.2f, 0.2f, 0.6f, 0.6f), f.u(0.03f), Color{0, 0, 0, 0}, PAPER.with_alpha(0.9f),
                 f.u(0.025f));
  if (kind == 0) {
    // Knowledge: an open book with a flame over it.
    S::inked_polygon(p,
                     {f.at(0.28f, 0.5f), f.at(0.5f, 0.56f), f.at(0.72f, 0.5f), f.at(0.72f, 0.7f),
                      f.at(0.5f, 0.74f), f.at(0.28f, 0.7f)},
                     PAPER);
    // The spine is drawn in the stamp's own ink, which splits the pale shape into two pages.
    p.line(f.at(0.5f, 0.56f), f.at(0.5f, 0.74f), ink, f.u(0.02f));
    p.brush_stroke({f.at(0.5f, 0.48f), f.at(0.44f, 0.38f), f.at(0.5f, 0.26f)}, f.u(0.08f), PAPER);
  } else {
    // The family's trust: a roof over two people.
    p.polygon({f.at(0.26f, 0.42f), f.at(0.5f, 0.26f), f.at(0.74f, 0.42f)}, PAPER);
    // The figures are centred at 0.4 and 0.6 with shoulders 0.07 to either side, so they cover
    // 0.33 to 0.67 and fit under the eaves, which span 0.26 to 0.74.
    for (float x : {0.4f, 0.6f}) {
      p.circle(f.at(x, 0.5f), f.u(0.045f), PAPER);
      p.polygon({f.at(x - 0.07f, 0.72f), f.at(x, 0.56f), f.at(x + 0.07f, 0.72f)}, PAPER);
    }
  }
}

// The outline starts at the notch between the lobes and its points mirror each other about x 0.5;
// move them in pairs to keep the heart even.
void heart(P& p) {
  F f{p};
  // A red heart with a pulse of light: the strength left in the body.
  S::inked_blob(p,
                {f.at(0.5f, 0.3f), f.at(0.7f, 0.12f), f.at(0.92f, 0.3f), f.at(0.8f, 0.6f), f.at(0.5f, 0.9f),
                 f.at(0.2f, 0.6f), f.at(0.08f, 0.3f), f.at(0.3f, 0.12f)},
                hex(0xC8283A));
  p.curve({f.at(0.24f, 0.3f), f.at(0.3f, 0.22f), f.at(0.4f, 0.24f)}, Color{1, 1, 1, 0.6f}, f.u(0.04f));
}

void flame_mark(P& p) {
  F f{p};
  p.flame(f.at(0.5f, 0.92f), f.u(0.56f), f.u(0.8f));
}

// ============================================================================
// The weather
// ============================================================================

void sun(P& p, float x, float y, float r) {
  // The centre and radius come in as fractions of the picture, because this function makes its own
  // frame; a caller must not scale them first.
  F f{p};
  p.glow(f.at(x, y), f.u(r * 2.2f), hex(0xF6D27A).with_alpha(0.6f));
  // Twelve rays stand 30 degrees apart and run from 1.25 to 1.65 radii, so a radius of 0.2 gives
  // 0.25 to 0.33. Their length follows the radius but their thickness is fixed, so a smaller sun
  // has stouter rays.
  for (int i = 0; i < 12; ++i) {
    const float a = 2 * PI * float(i) / 12.f;
    p.line({f.at(x, y).x + std::cos(a) * f.u(r * 1.25f), f.at(x, y).y + std::sin(a) * f.u(r * 1.25f)},
           {f.at(x, y).x + std::cos(a) * f.u(r * 1.65f), f.at(x, y).y + std::sin(a) * f.u(r * 1.65f)},
           hex(0xD88A2A), f.u(0.03f));
  }
  S::inked_ellipse(p, f.at(x, y), {f.u(r), f.u(r)}, hex(0xE8A030));
}

// The offsets are multiplied by s around (x, y), so the shape grows in place and its two base
// points sit at y + 0.1 s. With x 0.42 and s 1.1 it spans 0.09 to 0.772.
void cloud(P& p, float x, float y, float s, Color c) {
  F f{p};
  S::inked_blob(p,
                {f.at(x - 0.3f * s, y + 0.1f * s), f.at(x - 0.28f * s, y - 0.08f * s),
                 f.at(x - 0.1f * s, y - 0.22f * s), f.at(x + 0.12f * s, y - 0.2f * s),
                 f.at(x + 0.3f * s, y - 0.04f * s), f.at(x + 0.32f * s, y + 0.1f * s)},
                c);
}

// The kinds are plain numbers that the table's rows must match. Rain passes 4 and lands in the
// default branch, as would any other number outside 0 to 3.
void weather(P& p, int kind) {
  F f{p};
  switch (kind) {
    case 0:  // the sun of the drought
      // The halo reaches 2.2 radii, here 0.44 from the centre, which still fits inside the
      // picture.
      sun(p, 0.5f, 0.5f, 0.2f);
      break;
    case 1:  // clouds over the city
      cloud(p, 0.42f, 0.42f, 1.1f, hex(0x9A9A9A));
      cloud(p, 0.6f, 0.62f, 1.f, hex(0x7A7A80));
      break;
    case 2:  // sun behind a cloud
      sun(p, 0.36f, 0.36f, 0.16f);
      // The cloud follows the sun, because the overlap between them is what shows the sun half
      // hidden.
      cloud(p, 0.58f, 0.62f, 1.1f, hex(0xE8E4DA));
      break;
    case 3:  // the storm: dark clouds and a bolt
      cloud(p, 0.5f, 0.38f, 1.3f, hex(0x4A4E5A));
      // The cloud's base points lie at 0.38 + 0.13 = 0.51 and the bolt starts at 0.5, so the bolt
      // is painted second and joins the cloud without a gap.
      S::inked_polygon(p,
                       {f.at(0.52f, 0.5f), f.at(0.4f, 0.72f), f.at(0.5f, 0.72f), f.at(0.42f, 0.94f),
                        f.at(0.66f, 0.64f), f.at(0.55f, 0.64f), f.at(0.62f, 0.5f)},
                       hex(0xF2D060));
      break;
    default:  // the saving rain
      cloud(p, 0.5f, 0.36f, 1.25f, hex(0x8A9AA8));
      // Six streaks lean left by 0.04 as they fall 0.16, and every other one starts 0.06 lower so
      // they do not form a straight row.
      for (int i = 0; i < 6; ++i)
        p.line(f.at(0.26f + 0.1f * float(i), 0.58f + 0.06f * float(i % 2)),
               f.at(0.22f + 0.1f * float(i), 0.74f + 0.06f * float(i % 2)), WATER, f.u(0.03f));
  }
}

// ============================================================================
// The table
// ============================================================================

struct Thing {
  // A bare pointer, so the text must outlive the table; the string literals in the rows do.
  const char* id;
  const char* name;
  // One common signature lets the table hold painters with different arguments: the row's lambda
  // supplies the flag, colour or kind, and ignores the parameters where the picture has none.
  std::function<void(P&, const Value&)> paint;
};

// A new picture needs a painter above and a row here. Ids need not match function names: "cart"
// calls handcart and "raiders" calls sabre. Only rice_jar, stove and water_jar read the
// parameters, and their flags default to true, so a missing "full" or "lit" shows the vessel full
// or the stove burning.
const StandInTable<Thing>& table() {
  // Built on the first call, and the language guarantees this happens once even if threads race
  // for it. The object is never deleted, so the table stays usable even while other statics are
  // being destroyed at exit.
  static const auto* const t = new StandInTable<Thing>{
      {"home_door", "门", [](P& p, const Value&) { door(p); }},
      {"rice_jar", "米缸", [](P& p, const Value& v) { rice_bin(p, get_bool(v, "full", true)); }},
      {"rice_mat", "晾粮", [](P& p, const Value&) { drying_mat(p); }},
      {"stove", "灶台", [](P& p, const Value& v) { stove(p, get_bool(v, "lit", true)); }},
      {"water_jar", "水缸", [](P& p, const Value& v) { water_vat(p, get_bool(v, "full", true)); }},
      {"xinhuo", "薪火", [](P& p, const Value&) { fire_seed(p); }},
      {"warehouse", "仓房", [](P& p, const Value&) { granary(p); }},
      {"drying_rack", "晒架", [](P& p, const Value&) { drying_rack(p); }},
      {"rice_bowl", "饭碗", [](P& p, const Value&) { rice_bowl(p); }},
      {"cart", "推车", [](P& p, const Value&) { handcart(p); }},
      {"xinhuo_library", "火种库", [](P& p, const Value&) { library(p); }},
      {"caltrop", "铁蒺藜", [](P& p, const Value&) { caltrop(p); }},
      {"ledger_scroll", "契卷", [](P& p, const Value&) { scroll(p); }},
      {"lock", "锁", [](P& p, const Value&) { padlock(p); }},
      {"field", "田垄", [](P& p, const Value&) { field_plot(p); }},
      {"mallet", "木槌", [](P& p, const Value&) { mallet(p); }},
      {"scaffold", "脚手架", [](P& p, const Value&) { scaffold(p); }},
      {"kiln", "窑", [](P& p, const Value&) { kiln(p); }},
      {"banner", "战旗", [](P& p, const Value&) { banner(p); }},
      {"raiders", "来敌", [](P& p, const Value&) { sabre(p); }},
      {"copper_coin", "铜钱", [](P& p, const Value&) { coin(p); }},
      {"silver_ingot", "银锭", [](P& p, const Value&) { ingot(p, hex(0xC8CCD0)); }},
      {"gold_ingot", "金锭", [](P& p, const Value&) { ingot(p, hex(0xE0B040)); }},
      {"water_bowl", "一碗水", [](P& p, const Value&) { water_bowl(p); }},
      {"heart", "气力", [](P& p, const Value&) { heart(p); }},
      {"flame", "薪火点", [](P& p, const Value&) { flame_mark(p); }},
      {"knowledge_seal", "知识印", [](P& p, const Value&) { seal(p, RED, 0); }},
      {"family_seal", "家信印", [](P& p, const Value&) { seal(p, DEEP_RED, 1); }},
      {"sun", "烈日", [](P& p, const Value&) { weather(p, 0); }},
      {"cloudy", "阴云", [](P& p, const Value&) { weather(p, 1); }},
      {"partly_cloudy", "转晴", [](P& p, const Value&) { weather(p, 2); }},
      {"storm", "暴雨", [](P& p, const Value&) { weather(p, 3); }},
      {"rain", "细雨", [](P& p, const Value&) { weather(p, 4); }},
  };
  return *t;
}

}  // namespace

const std::vector<std::string>& StandInThingIcons::ids() { return table().ids(); }

bool StandInThingIcons::knows(std::string_view id) { return table().knows(id); }

std::string StandInThingIcons::name(std::string_view id) { return table().name(id); }

// The parameters go to the row's lambda unchanged, so a key the picture does not read has no
// effect.
void StandInThingIcons::paint(std::string_view id, StandInPainter& p, const Value& params) {
  // A null result means no row has this id. A found row paints and returns here, so the crate
  // below is reached just for unknown ids and a wrong id still gives a picture.
  if (const Thing* t = table().find(id)) return t->paint(p, params);
  // A plain wooden crate for a thing nobody drew.
  S::box(p, p.area(0.1f, 0.16f, 0.8f, 0.72f), PLANK, IRON);
}

}  // namespace tv::ui
