#include "ui/components/kit/StandInScenes.h"

// Sections: palette and helpers · skies and ground · the market (square, shop
// fronts and their wares) · the kitchen · the hunting ground · story places ·
// the tea house · the wasteland map · the bad ending · the hub's rooms ·
// dispatch and captions · words to places.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ui/components/kit/StandInPainter.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Rect2;
using gfx::Vec2;
using P = StandInPainter;

// ============================================================================
// Palette and helpers
// ============================================================================

// Everything comes from the tokens' palette; a few mixes of it name the things the scenes show.
const Color PAPER = UIStyle::COLOR_CARD_PAPER;
const Color PAPER_DARK = UIStyle::COLOR_CARD_PAPER_DARK;
const Color EARTH = UIStyle::COLOR_CRACKED_EARTH;
const Color MUD = UIStyle::COLOR_MUD_WALL;
const Color WOOD = UIStyle::COLOR_OLD_WOOD;
const Color INK = UIStyle::COLOR_INK;
const Color RED = UIStyle::COLOR_STAMP_RED;
const Color DEEP_RED = UIStyle::COLOR_FAMINE_RED;
const Color GOLD = UIStyle::COLOR_GRAIN_GOLD;
const Color GREEN = UIStyle::COLOR_LIFE_GREEN;
const Color DARK = UIStyle::COLOR_FRAME_DARK;
const Color STORY_GOLD = UIStyle::COLOR_STORY_GOLD;
const Color WATER = UIStyle::COLOR_FARM_PROGRESS_WATER;
const Color TILE = UIStyle::COLOR_BUILD_TAB_INACTIVE;

// The third argument is the share of the second colour: mix(s.low, INK, 0.35f) stays mostly the
// sky's low colour and goes 35% of the way to ink.
Color mix(Color a, Color b, float t) { return Color::lerp(a, b, t); }
Color shade(Color c, float f) { return UIStyle::darkened(c, f); }
Color light(Color c, float f) { return UIStyle::lightened(c, f); }

// Accepts a string of exactly seven characters starting with '#', the form dish_colors returns. A
// null value, a number, a short form such as "#abc" or a form with alpha digits gives the
// fallback, so callers can pass an empty Value for a missing entry.
Color hex_or(const Value& v, Color fallback) {
  if (!v.is_string()) return fallback;
  const std::string s = v.get<std::string>();
  if (s.size() != 7 || s[0] != '#') return fallback;
  try {
    // stoul throws when it finds no digit to read, as with "#zzzzzz". Catching that here means bad
    // data costs a colour and does not stop the whole picture.
    return Color::hex(uint32_t(std::stoul(s.substr(1), nullptr, 16)));
  } catch (...) {
    return fallback;
  }
}

// The fallback stands in for a missing key, a value that is not a string, or params that is not an
// object. A string that is present but empty comes back empty, and paint_hunting_ground relies on
// that difference to tell "no animal" from "not said".
std::string text_of(const Value& params, const char* key, const char* fallback = "") {
  if (params.is_object()) {
    auto it = params.find(key);
    if (it != params.end() && it->is_string()) return it->get<std::string>();
  }
  return fallback;
}

// A rectangle given as [x, y, w, h] fractions, or the fallback.
Rect2 rect_of(const Value& params, const char* key, Rect2 fallback) {
  // These checks run before any element is read, so the conversions at the end only meet four
  // numbers. A list with three entries, or with one string among them, is dropped whole and never
  // used in part.
  if (!params.is_object()) return fallback;
  auto it = params.find(key);
  if (it == params.end() || !it->is_array() || it->size() != 4) return fallback;
  for (const Value& v : *it)
    if (!v.is_number()) return fallback;
  // The numbers are passed on without a range check: values below 0 or above 1 are kept and simply
  // place things outside the picture.
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
}

// ============================================================================
// Skies and ground
// ============================================================================

struct Sky {
  // The first two are the ends of the sky's gradient, the zenith and the light at the horizon. The
  // low colour also fills the whole picture first and tints the far ridges by day.
  Color top, low, sun;
  // These three use different scales: sun_x is a fraction of the picture's width, sun_y a fraction
  // of the horizon's height and not of the picture, and sun_r a fraction of the painter's unit.
  float sun_x, sun_y, sun_r;
  // Chooses between the painter's night sky and a glowing sun, and switches the far ridges to a
  // fixed dark blue.
  bool night;
};

// Any name other than dawn, dusk or night, the empty string included, gets the daytime sky, so
// there is no failure case to handle.
Sky sky_for(const std::string& time) {
  if (time == "dawn")
    return {Color::hex(0x6F6A78), Color::hex(0xE9C89A), Color::hex(0xF6E2B0), 0.22f, 0.9f, 0.05f, false};
  if (time == "dusk")
    return {Color::hex(0x5A2E24), Color::hex(0xE08A4A), Color::hex(0xF3B45E), 0.7f, 0.86f, 0.07f, false};
  if (time == "night")
    return {Color::hex(0x0E1222), Color::hex(0x2C3550), Color::hex(0xE9DDB5), 0.78f, 0.2f, 0.0f, true};
  return {Color::hex(0xB9A27A), Color::hex(0xE6D2A6), Color::hex(0xFFF2CC), 0.7f, 0.3f, 0.045f, false};
}

// The sky over the band from the top to `horizon` (fraction of the height), with its sun or moon.
void paint_sky(P& p, float horizon, const std::string& time, int seed) {
  const Sky s = sky_for(time);
  p.fill(s.low);  // what the ground leaves open shows the horizon's light
  // The gradient runs 0.02 past the horizon so that ground starting at the horizon overlaps it and
  // leaves no seam of flat fill between the two.
  p.vertical_gradient(p.area(0, 0, 1, horizon + 0.02f), s.top, s.low);
  if (s.night) {
    p.night_sky(seed);
  } else {
    // Scaling by the horizon keeps the sun in the visible sky however low that sky is. At dusk
    // with a horizon of 0.48 it stands at 0.86 x 0.48, about 0.41 of the height; with a horizon of
    // 0.16 it stands at about 0.14.
    const Vec2 sun = p.at(s.sun_x, horizon * s.sun_y);
    // The halo reaches four sun radii and has to come before the disc, or it would wash over the
    // disc's edge.
    p.glow(sun, p.unit() * s.sun_r * 4.f, s.sun.with_alpha(0.5f));
    p.circle(sun, p.unit() * s.sun_r, s.sun);
  }
  // Far ridges in washes of ink, the nearer one darker.
  const Color far = s.night ? Color::hex(0x1C2236) : mix(s.low, INK, 0.35f);
  // Both ridges have their foot on the horizon and take their height from it, so a narrow strip of
  // sky gets low hills. With a horizon of 0.16 the first is 0.056 of the picture high. The second
  // uses seed + 1 to get its own outline.
  p.ink_hill(-0.05f * p.width(), 0.6f * p.width(), p.height() * horizon, p.height() * horizon * 0.35f, seed,
             far.with_alpha(0.55f));
  p.ink_hill(0.35f * p.width(), 1.05f * p.width(), p.height() * horizon, p.height() * horizon * 0.28f,
             seed + 1, far.with_alpha(0.7f));
}

// Light over the whole picture by the hour: a cold veil at night, a warm one at dusk.
void paint_hour_veil(P& p, const std::string& time) {
  // These are translucent sheets over the full picture, so this must be the last step of a scene:
  // whatever is painted afterwards keeps its untinted colour. Daytime, or an unknown hour, adds
  // nothing.
  if (time == "night") p.rect(p.area(0, 0, 1, 1), Color{0.04f, 0.05f, 0.12f, 0.38f});
  if (time == "dusk") p.rect(p.area(0, 0, 1, 1), Color{0.55f, 0.22f, 0.08f, 0.12f});
  if (time == "dawn") p.rect(p.area(0, 0, 1, 1), Color{0.9f, 0.8f, 0.7f, 0.06f});
}

// Mind the argument order: near comes first here but is the bottom of the gradient, while far is
// the colour where the ground meets the horizon. The strip runs 0.01 beyond the picture's foot to
// leave no gap at the edge.
void paint_ground(P& p, float top, Color near, Color far) {
  p.vertical_gradient(p.area(0, top, 1, 1 - top + 0.01f), far, near);
}

// A mud house seen from the front: wall, door, window and a roof; `broken` tears the roof open.
void paint_house(P& p, const Rect2& wall, bool broken, int seed, bool lit = false) {
  // The roof sits on top of the given wall, not inside it, so a caller must leave 0.42 of the
  // wall's height free above. A wall at 0.24 that is 0.18 tall puts the ridge at 0.24 - 0.0756,
  // about 0.164.
  const float rh = wall.size.y * 0.42f;
  p.wall(wall, Color::hex(0x8A6A48), seed);
  // The door starts 0.38 down the wall and is 0.62 tall, which brings it exactly to the wall's
  // foot. Change one share and the other has to follow.
  const Rect2 door{wall.pos.x + wall.size.x * 0.42f, wall.pos.y + wall.size.y * 0.38f, wall.size.x * 0.18f,
                   wall.size.y * 0.62f};
  p.rect(door, shade(WOOD, 0.3f));
  const Rect2 window{wall.pos.x + wall.size.x * 0.12f, wall.pos.y + wall.size.y * 0.3f, wall.size.x * 0.18f,
                     wall.size.y * 0.22f};
  // A lit window changes colour and also gets a glow spilling onto the wall. The bars are drawn
  // after both so that they stay dark against the light.
  p.rect(window, lit ? Color::hex(0xE8B060) : shade(WOOD, 0.4f));
  if (lit)
    p.glow({window.pos.x + window.size.x / 2, window.pos.y + window.size.y / 2}, wall.size.x * 0.3f,
           Color{1.f, 0.7f, 0.3f, 0.35f});
  for (int i = 1; i < 3; ++i)
    p.line({window.pos.x + window.size.x * float(i) / 3, window.pos.y},
           {window.pos.x + window.size.x * float(i) / 3, window.pos.y + window.size.y}, WOOD, 2.5f);
  // The roof overhangs the wall by 6% on each side, hence the width of 1.12. It follows the wall
  // and window because its eave overlaps the wall's top edge.
  p.roof({wall.pos.x - wall.size.x * 0.06f, wall.pos.y - rh, wall.size.x * 1.12f, rh}, TILE, INK);
  if (broken) {
    // The roof gapes where the thatch fell in; bare rafters show through and a wall corner crumbles.
    const float cx = wall.pos.x + wall.size.x * 0.66f;
    // The gap is a sand-coloured patch laid over the finished roof, not an opening in it. It
    // therefore has to come after the roof and before the rafters that cross it.
    p.blob({{cx - wall.size.x * 0.16f, wall.pos.y - rh * 0.1f},
            {cx - wall.size.x * 0.05f, wall.pos.y - rh * 0.75f},
            {cx + wall.size.x * 0.14f, wall.pos.y - rh * 0.6f},
            {cx + wall.size.x * 0.2f, wall.pos.y - rh * 0.05f}},
           Color::hex(0xC7A574).with_alpha(0.95f));
    // Four rafters at steps of 0.08 run from 0.12 left of the gap's centre to 0.12 right of it,
    // each leaning slightly to the right as it comes down to the wall's top.
    for (int i = 0; i < 4; ++i) {
      const float x = cx - wall.size.x * 0.12f + wall.size.x * 0.08f * float(i);
      p.line({x, wall.pos.y - rh * 0.65f}, {x + wall.size.x * 0.03f, wall.pos.y}, WOOD, 3.f);
    }
    // The crumbled corner is made like the gap in the roof, by covering the wall's upper right
    // corner with the same sand colour.
    p.polygon({{wall.pos.x + wall.size.x, wall.pos.y},
               {wall.pos.x + wall.size.x, wall.pos.y + wall.size.y * 0.45f},
               {wall.pos.x + wall.size.x * 0.9f, wall.pos.y + wall.size.y * 0.2f},
               {wall.pos.x + wall.size.x * 0.86f, wall.pos.y}},
              Color::hex(0xC7A574));
    // The rubble lies across the wall's right foot and reaches 15% of the wall's width past it, so
    // a broken house needs some free ground on that side.
    p.stones({wall.pos.x + wall.size.x * 0.85f, wall.pos.y + wall.size.y * 0.9f, wall.size.x * 0.3f,
              wall.size.y * 0.12f},
             6, seed + 3, Color::hex(0x8A6A48));
  }
}

// A lantern hanging from a cord at `top`.
void paint_lantern(P& p, Vec2 top, float size, bool lit = true) {
  // The size is a length in pixels and the lantern hangs downwards from its cord's top: the body's
  // centre lies 1.1 sizes below and the tassel ends 2.1 sizes below. A lantern of 0.06 units thus
  // takes 0.126 units of height. The minimum stroke keeps the cord visible on small icons.
  p.line(top, {top.x, top.y + size * 0.5f}, INK, std::max(1.5f, size * 0.05f));
  const Vec2 c{top.x, top.y + size * 1.1f};
  // An unlit lantern loses only its glow; body, caps and tassel are the same. The glow goes first
  // so that the red body stays solid in front of it.
  if (lit) p.glow(c, size * 2.2f, Color{1.f, 0.55f, 0.2f, 0.4f});
  p.ellipse(c, {size * 0.5f, size * 0.62f}, RED);
  p.rect({c.x - size * 0.32f, c.y - size * 0.7f, size * 0.64f, size * 0.12f}, INK);
  p.rect({c.x - size * 0.32f, c.y + size * 0.58f, size * 0.64f, size * 0.12f}, INK);
  p.line({c.x, c.y + size * 0.7f}, {c.x, c.y + size}, GOLD, std::max(1.5f, size * 0.06f));
}

// ============================================================================
// The market: the square, the shop fronts and their wares
// ============================================================================

void paint_grain_sacks(P& p, const Rect2& r, int seed) {
  // The stack is four sacks with three on top, seven in all. Rows are drawn from the bottom up so
  // that the upper sacks overlap the shoulders of the lower ones.
  const Color burlap = Color::hex(0xB89A6A);
  const int cols = 4;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < cols - row; ++i) {
      // The widened sack is also the step between sacks, so the bottom row runs a little past the
      // box: the last sack ends at about 1.04 of its width.
      const float sw = r.size.x / float(cols) * 1.05f;
      const float sh = r.size.y * 0.56f;
      // An upper sack is moved right by half a sack per row, which rests it over the joint between
      // two sacks below.
      const float x = r.pos.x + sw * (float(i) + 0.5f * float(row)) - sw * 0.02f;
      // Rows rise by only 0.8 of a sack, so they overlap. The same factor lets the bottom row hang
      // 0.2 of a sack, about 0.11 of the box's height, below the box's lower edge, so leave room
      // there.
      const float y = r.pos.y + r.size.y - sh * (float(row) + 1) * 0.8f;
      // The key row * 10 + i gives every sack its own shade as long as a row holds no more than
      // ten.
      const Color c = mix(burlap, PAPER_DARK, 0.3f * P::noise(seed, row * 10 + i));
      p.blob({{x + sw * 0.08f, y + sh},
              {x + sw * 0.02f, y + sh * 0.45f},
              {x + sw * 0.3f, y + sh * 0.12f},
              {x + sw * 0.7f, y + sh * 0.12f},
              {x + sw * 0.98f, y + sh * 0.45f},
              {x + sw * 0.92f, y + sh}},
             c);
      p.line({x + sw * 0.38f, y + sh * 0.16f}, {x + sw * 0.62f, y + sh * 0.16f}, WOOD,
             std::max(2.f, sh * 0.06f));
      p.curve(
          {{x + sw * 0.25f, y + sh * 0.5f}, {x + sw * 0.5f, y + sh * 0.56f}, {x + sw * 0.75f, y + sh * 0.5f}},
          shade(c, 0.25f), std::max(1.f, sh * 0.03f));
    }
  // An open sack with its heap of grain.
  const Vec2 heap{r.pos.x + r.size.x * 0.86f, r.pos.y + r.size.y * 0.1f};
  // Painted last, over the upper right of the stack: the heap spans 0.72 to 1.0 of the box's width
  // and 0.08 to 0.3 of its height.
  p.blob({{heap.x - r.size.x * 0.14f, heap.y + r.size.y * 0.2f},
          {heap.x, heap.y - r.size.y * 0.02f},
          {heap.x + r.size.x * 0.14f, heap.y + r.size.y * 0.2f}},
         GOLD);
}

// The parts are set by the shelf height: boards at 0.26 and 0.52 of the box and the counter at
// about 0.61. Raising the shelf height moves all three and shortens the counter.
void paint_jars_and_cloth(P& p, const Rect2& r, int seed) {
  // Two shelves of glazed jars over a counter stacked with bolts of cloth.
  const float shelf_h = r.size.y * 0.26f;
  const Color glazes[] = {Color::hex(0x6B3A22), Color::hex(0x2F3B4A), Color::hex(0x8C6F4F),
                          Color::hex(0x4B5A3A)};
  for (int s = 0; s < 2; ++s) {
    // This is the top edge of the board the jars stand on; jars are measured upwards from it, so
    // varied heights still share one floor.
    const float base = r.pos.y + shelf_h * float(s + 1);
    p.rect({r.pos.x, base, r.size.x, shelf_h * 0.08f}, WOOD);
    for (int i = 0; i < 5; ++i) {
      const float jw = r.size.x / 5.f * 0.72f;
      const float x = r.pos.x + r.size.x / 5.f * (float(i) + 0.5f);
      const float jh = shelf_h * (0.6f + 0.25f * P::noise(seed, s * 7 + i));
      // Starting one glaze further on the second shelf gives 0, 1, 2, 3, 0 above and 1, 2, 3, 0, 1
      // below, so no jar has the same glaze as the one under it. The 4 must match the length of
      // the glaze list.
      const Color g = glazes[(i + s) % 4];
      p.ellipse({x, base - jh * 0.45f}, {jw * 0.5f, jh * 0.45f}, g);
      p.rect({x - jw * 0.2f, base - jh, jw * 0.4f, jh * 0.2f}, shade(g, 0.2f));
      p.ellipse({x - jw * 0.15f, base - jh * 0.6f}, {jw * 0.08f, jh * 0.16f},
                light(g, 0.35f).with_alpha(0.7f));
      // Jars 0, 2 and 4 carry a paper label. It goes on after the highlight so that the shine does
      // not run across the paper.
      if (i % 2 == 0) p.rect({x - jw * 0.22f, base - jh * 0.55f, jw * 0.44f, jh * 0.18f}, PAPER);
    }
  }
  const float counter = r.pos.y + shelf_h * 2.35f;
  // The counter fills whatever height is left below its top, so its foot always meets the box's
  // foot. It is slightly wider than the shelves so that it stands forward of them.
  p.rect({r.pos.x - r.size.x * 0.04f, counter, r.size.x * 1.08f, r.size.y - (counter - r.pos.y)},
         shade(WOOD, 0.1f));
  // The loop below uses its counter directly as the index into this list, without wrapping as the
  // glazes do. Adding a sixth bolt needs a sixth colour.
  const Color cloth[] = {RED, Color::hex(0x2E4A6B), GREEN, GOLD, Color::hex(0x7A2F21)};
  for (int i = 0; i < 5; ++i) {
    const float bw = r.size.x * 0.17f;
    const float x = r.pos.x + r.size.x * 0.03f + bw * 1.1f * float(i);
    const float bh = r.size.y * 0.13f;
    // Even bolts rest on the counter's top edge and odd ones sit 0.35 of a bolt higher, which
    // breaks up the row.
    const float y = counter - bh * (1.f + 0.35f * float(i % 2));
    p.rounded_rect({x, y, bw, bh}, bh * 0.45f, cloth[i], shade(cloth[i], 0.3f), 2.f);
    p.ellipse({x + bw * 0.12f, y + bh / 2}, {bw * 0.08f, bh * 0.45f}, light(cloth[i], 0.25f));
    p.line({x + bw * 0.3f, y + bh * 0.15f}, {x + bw * 0.3f, y + bh * 0.85f}, shade(cloth[i], 0.35f), 2.f);
  }
}

// The noise only nudges the pinned orders sideways and varies the length of their written lines;
// the layout itself is fixed.
void paint_order_board(P& p, const Rect2& r, int seed) {
  // A big board nailed to the wall, paper orders pinned with red seals; an abacus and a ledger below.
  const Rect2 board{r.pos.x + r.size.x * 0.05f, r.pos.y, r.size.x * 0.9f, r.size.y * 0.62f};
  // The board takes the upper 0.62 of the box. It is drawn before the abacus, whose top reaches
  // 0.58 and so stands slightly in front of the board's lower edge.
  p.rounded_rect(board, 8, shade(WOOD, 0.05f), INK, 5);
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 3; ++i) {
      // A note is 0.26 of the board wide at steps of 0.32, so the third ends at 0.96 before its
      // nudge. Wider notes would meet their neighbours or run over the frame.
      const float nw = board.size.x * 0.26f, nh = board.size.y * 0.38f;
      const float x =
          board.pos.x + board.size.x * (0.06f + 0.32f * float(i)) + nw * 0.05f * P::noise(seed, i);
      const float y = board.pos.y + board.size.y * (0.07f + 0.48f * float(row));
      // The shadow has a fixed offset of a few pixels and goes under its own note, so each sheet
      // seems to lift from the wood.
      p.rect({x + 3, y + 4, nw, nh}, Color{0, 0, 0, 0.3f});
      p.rect({x, y, nw, nh}, light(PAPER, 0.2f));
      for (int l = 0; l < 4; ++l)
        p.line({x + nw * 0.15f, y + nh * (0.22f + 0.17f * float(l))},
               {x + nw * (0.85f - 0.2f * P::noise(seed, row * 9 + i * 3 + l)),
                y + nh * (0.22f + 0.17f * float(l))},
               INK.with_alpha(0.75f), std::max(1.5f, nh * 0.035f));
      // The seal sits at 0.82 of the note, below the last written line at 0.73, so it does not
      // cover the strokes.
      p.circle({x + nw * 0.78f, y + nh * 0.82f}, nh * 0.1f, RED);
      p.circle({x + nw * 0.5f, y + nh * 0.03f}, nh * 0.04f, GOLD);
    }
  const float table = r.pos.y + r.size.y * 0.72f;
  p.rect({r.pos.x, table, r.size.x, r.size.y * 0.28f}, shade(WOOD, 0.15f));
  // The abacus is measured up from the table's edge: it starts 0.14 above and is 0.13 tall, which
  // leaves it standing practically on the table.
  const Rect2 abacus{r.pos.x + r.size.x * 0.08f, table - r.size.y * 0.14f, r.size.x * 0.36f,
                     r.size.y * 0.13f};
  // A fully transparent fill draws the frame alone, so the table and board show through between
  // the rods.
  p.rounded_rect(abacus, 4, Color{0, 0, 0, 0}, INK, 4);
  for (int rod = 0; rod < 7; ++rod) {
    const float x = abacus.pos.x + abacus.size.x * (0.1f + 0.13f * float(rod));
    p.line({x, abacus.pos.y}, {x, abacus.pos.y + abacus.size.y}, INK, 1.5f);
    // The extra 0.1 for all but the first bead puts them at 0.2, 0.55 and 0.8 of the height,
    // leaving the gap that separates one bead above from two below.
    for (int b = 0; b < 3; ++b)
      p.ellipse({x, abacus.pos.y + abacus.size.y * (0.2f + 0.25f * float(b) + (b > 0 ? 0.1f : 0.f))},
                {abacus.size.x * 0.045f, abacus.size.y * 0.08f}, WOOD);
  }
  p.rect({r.pos.x + r.size.x * 0.56f, table - r.size.y * 0.05f, r.size.x * 0.32f, r.size.y * 0.05f},
         PAPER_DARK);
  // The line at 0.72 is the middle of the ledger, which starts at 0.56 and is 0.32 wide; it makes
  // the spine of an open book.
  p.line({r.pos.x + r.size.x * 0.72f, table - r.size.y * 0.05f}, {r.pos.x + r.size.x * 0.72f, table}, MUD, 2);
}

// The last argument is left unnamed because nothing here is scattered; it keeps the call in the
// same form as the other counters.
void paint_pawn_counter(P& p, const Rect2& r, int) {
  // The high counter: a wall of dark wood to the chin, a railing of bars above it, one small window.
  const float top = r.pos.y + r.size.y * 0.42f;
  p.rect({r.pos.x, r.pos.y, r.size.x, top - r.pos.y}, shade(WOOD, 0.35f));
  const int bars = 9;
  for (int i = 0; i <= bars; ++i) {
    const float x = r.pos.x + r.size.x * float(i) / float(bars);
    // Ten bars stand at ninths of the width. Leaving out the fourth and fifth positions opens a
    // window from 3/9 to 6/9, a third of the width, centred on the glow painted behind it.
    // Changing the number of bars means choosing new ones to skip.
    if (i == 4 || i == 5) continue;  // the window the clerk looks through
    p.rect({x - r.size.x * 0.012f, r.pos.y, r.size.x * 0.024f, top - r.pos.y}, Color::hex(0x5A3D24));
  }
  p.rect({r.pos.x, r.pos.y, r.size.x, r.size.y * 0.04f}, Color::hex(0x5A3D24));
  p.glow({r.pos.x + r.size.x * 0.5f, r.pos.y + r.size.y * 0.22f}, r.size.x * 0.15f,
         Color{1.f, 0.75f, 0.4f, 0.35f});
  // The gold ledge sticks out 4% on each side and divides the barred part from the solid front.
  // The front starts under it: 0.42 + 0.05 + 0.53 reaches the box's foot exactly.
  p.rect({r.pos.x - r.size.x * 0.04f, top, r.size.x * 1.08f, r.size.y * 0.05f}, GOLD.with_alpha(0.85f));
  p.vertical_gradient({r.pos.x, top + r.size.y * 0.05f, r.size.x, r.size.y * 0.53f}, Color::hex(0x4B321F),
                      shade(WOOD, 0.2f));
  for (int i = 1; i < 4; ++i)
    p.line({r.pos.x + r.size.x * 0.25f * float(i), top + r.size.y * 0.05f},
           {r.pos.x + r.size.x * 0.25f * float(i), r.pos.y + r.size.y}, INK.with_alpha(0.5f), 3);
  // The round paper plaque for the big character, and a bundle handed over the counter.
  // High on the counter's face, clear of a caption the page may lay along the picture's foot.
  p.circle({r.pos.x + r.size.x * 0.5f, top + r.size.y * 0.2f}, r.size.y * 0.13f, PAPER);
  // Shares its centre and radius with the paper disc. The character comes from captions in a fixed
  // box centred at 0.7075 of the height; with the box the shop front passes, this centre is 0.36 +
  // (0.42 + 0.2) x 0.56, about 0.707. Move one and the other must move too.
  p.ring({r.pos.x + r.size.x * 0.5f, top + r.size.y * 0.2f}, r.size.y * 0.13f, 4, DEEP_RED);
  // The bundle's foot is exactly the ledge's top, so it rests on the counter; being drawn last, it
  // hides the bars behind it.
  p.rounded_rect({r.pos.x + r.size.x * 0.08f, top - r.size.y * 0.09f, r.size.x * 0.2f, r.size.y * 0.09f}, 6,
                 Color::hex(0x2E4A6B));
}

void paint_shop_front(P& p, const std::string& shop, const Value& params) {
  // The seed comes from the length of the shop's name, so a shop keeps its look from one painting
  // to the next: "pawn" gives 4 x 7 + 3 = 31 and "grain" gives 38. Two names of equal length share
  // a seed.
  const int seed = int(shop.size()) * 7 + 3;
  paint_sky(p, 0.16f, "dusk", seed);
  // The open front: pillars, a lamplit inside, the step.
  p.vertical_gradient(p.area(0, 0.14f, 1, 0.8f), Color::hex(0x3A281C), Color::hex(0x24180F));
  // The lamplight has to be laid before the goods, so that it brightens the dark interior and
  // leaves the goods' own colours alone.
  p.glow(p.at(0.5f, 0.55f), p.unit() * 0.6f, Color{1.f, 0.7f, 0.35f, 0.22f});
  const Rect2 wares = p.area(0.13f, 0.38f, 0.74f, 0.52f);
  // Only these three names have goods of their own. Any other name ends in the grain shop, which
  // is also the default that paint passes when no shop is named.
  if (shop == "general_store") {
    paint_jars_and_cloth(p, wares, seed);
  } else if (shop == "broker") {
    paint_order_board(p, wares, seed);
  } else if (shop == "pawn") {
    // The pawn counter gets a larger box than the shared one because it fills the whole front. Its
    // caption is placed for this box.
    paint_pawn_counter(p, p.area(0.1f, 0.36f, 0.8f, 0.56f), seed);
  } else {
    paint_grain_sacks(p, wares, seed);
    // A grain measure in front.
    p.polygon({p.at(0.16f, 0.83f), p.at(0.34f, 0.83f), p.at(0.31f, 0.92f), p.at(0.19f, 0.92f)}, WOOD);
    p.blob({p.at(0.15f, 0.835f), p.at(0.25f, 0.79f), p.at(0.35f, 0.835f)}, GOLD);
  }
  // The pillars follow the goods so that they frame the front and cover goods that spill sideways.
  // The roof follows the pillars because their tops, at 0.18, must disappear under its lower edge
  // at 0.19.
  for (float x : {0.03f, 0.89f}) {
    p.vertical_gradient(p.area(x, 0.18f, 0.08f, 0.76f), Color::hex(0x7A2F21),
                        shade(Color::hex(0x7A2F21), 0.35f));
    p.rect(p.area(x - 0.01f, 0.9f, 0.1f, 0.04f), shade(WOOD, 0.3f));
  }
  // The step starts at 0.92 while the interior runs down to 0.94, an overlap that closes the join.
  p.vertical_gradient(p.area(0, 0.92f, 1, 0.08f), Color::hex(0x8A7A62), Color::hex(0x5A4A3A));
  p.line(p.at(0, 0.92f), p.at(1, 0.92f), INK.with_alpha(0.5f), 3);
  p.roof(p.area(-0.02f, 0.02f, 1.04f, 0.17f), TILE, INK);
  p.rect(p.area(0, 0.185f, 1, 0.025f), Color::hex(0x7A2F21));
  // The board hangs within the share of the front a page leaves free (a price board may cover the rest).
  const Rect2 span = rect_of(params, "sign_span", {0, 0, 1, 1});
  // Only the span's left edge and width count; its top and height are ignored. The default gives a
  // board from 0.14 to 0.86, around the caption box from 0.16 to 0.84. A span of [0, 0, 0.5, 1]
  // squeezes the board to 0.07 to 0.43.
  p.sign_board(p.area(span.pos.x + 0.14f * span.size.x, 0.225f, 0.72f * span.size.x, 0.125f),
               Color::hex(0x211912), GOLD);
  // Lanterns come last because they hang in front of the pillars, whose middles are near 0.07 and
  // 0.93.
  paint_lantern(p, p.at(0.1f, 0.2f), p.unit() * 0.06f);
  paint_lantern(p, p.at(0.9f, 0.2f), p.unit() * 0.06f);
}

void paint_market_square(P& p, const Value& params) {
  // A share the page keeps its own control over (the way home): no passer-by stands under it.
  const Rect2 keep_clear = rect_of(params, "keep_clear", {0, 0, 0, 0});
  // A county street at dusk running away between two rows of shops to the town gate.
  paint_sky(p, 0.2f, "dusk", 11);
  // The roofs, street, paving joints and crowd all converge on this height, so changing it moves
  // them together. The gate tower and the foot of the shop walls use their own fixed numbers and
  // would have to be moved by hand.
  const float vanish_y = 0.34f;
  // The gate tower at the end of the street.
  p.rect(p.area(0.4f, 0.24f, 0.2f, 0.1f), shade(MUD, 0.1f));
  p.rect(p.area(0.47f, 0.28f, 0.06f, 0.06f), INK);
  p.roof(p.area(0.38f, 0.19f, 0.24f, 0.055f), TILE, INK);
  // Two rows of roofs receding along the street.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 5; ++i) {
      // Depth along the street: 0 is the shop nearest the viewer and 0.8 the farthest. The sizes
      // and positions of the row are all worked out from it.
      const float t = float(i) / 5.f;
      const float near_x = side == 0 ? 0.f : 1.f;
      const float x0 = near_x + (side == 0 ? 1 : -1) * (0.02f + 0.08f * t) * 4.5f * (1 - t) * 0.5f;
      // Widths shrink from 0.22 for the nearest shop to 0.22 x (1 - 0.6) = 0.088 for the farthest.
      const float w = 0.22f * (1 - t * 0.75f);
      const float y = vanish_y - 0.02f - 0.12f * (1 - t);
      // The right row mirrors the left, so its own width has to be taken off as well. The farthest
      // shop on the left covers 0.304 to 0.392 and stops just short of the gate tower at 0.4.
      const float x = side == 0 ? 0.38f * t : 1 - 0.38f * t - w;
      (void)x0;
      // The height is chosen so that every wall ends at 0.38 whatever its top. The ground painted
      // later starts at 0.34 and covers those feet, which plants the shops in the earth. The seeds
      // run from 20 to 29 without repeating.
      p.wall(p.area(x, y, w, 0.34f - y + 0.04f), Color::hex(0x6A4A33), 20 + i + side * 5);
      p.roof(p.area(x - 0.01f, y - 0.05f * (1 - t * 0.6f), w + 0.02f, 0.05f * (1 - t * 0.6f)), TILE, INK);
      // The lantern hangs at the end of the wall that faces the street: the right end in the left
      // row, the left end in the right row.
      paint_lantern(p, p.at(side == 0 ? x + w * 0.9f : x + w * 0.1f, y + 0.005f),
                    p.unit() * 0.03f * (1 - t * 0.6f));
    }
  // The packed earth of the square, then the paved street widening towards the viewer, with the evening
  // crowd.
  paint_ground(p, vanish_y, Color::hex(0x4A3424), Color::hex(0x6A5038));
  // The street's lower corners lie outside the picture on both sides, so its edges run out of view
  // before they reach the foot.
  p.polygon({p.at(0.42f, vanish_y), p.at(0.58f, vanish_y), p.at(1.05f, 1.f), p.at(-0.05f, 1.f)},
            Color::hex(0x7E6A52));
  // A shadow over the ground and street, darkest at the far end and gone at the picture's foot. It
  // must precede the crowd, who would otherwise be dimmed as well.
  p.polygon_gradient({p.at(0, vanish_y), p.at(1, vanish_y), p.at(1, 1), p.at(0, 1)}, p.height() * vanish_y,
                     Color{0, 0, 0, 0.35f}, p.height(), Color{0, 0, 0, 0.0f});
  for (int i = 1; i < 9; ++i) {
    const float t = float(i) / 9.f;
    // Squaring the depth bunches the paving joints far away and spreads them close by: the first
    // lies at about 0.348 of the height and the last at about 0.861. The half width grows by the
    // same square, roughly following the street's edges.
    const float y = vanish_y + (1 - vanish_y) * t * t;
    const float half = 0.08f + 0.5f * t * t;
    p.line(p.at(0.5f - half, y), p.at(0.5f + half, y), INK.with_alpha(0.25f), 2 + 3 * t);
  }
  for (int i = 0; i < 7; ++i) {
    // Nobody stands in the farthest 0.3 of the depth, where a figure would be a speck. The same
    // depth drives sideways spread, height on the page and body size, so people lower down are
    // larger and spread wider.
    const float t = 0.3f + 0.7f * P::noise(5, i);
    const float x = 0.5f + (P::noise(6, i) - 0.5f) * (0.15f + 0.9f * t * t);
    const float y = vanish_y + (1 - vanish_y) * t * t;
    const Vec2 head = p.at(x, y - 0.06f * t);
    const float h = p.height() * 0.09f * t, r = h * 0.09f;
    // The figure's box: the straw hat above the head to the robe's hem, its widest sleeve either side.
    const Rect2 body{head.x - 2.6f * r, head.y - 1.2f * r, 5.2f * r, 2.2f * r + 0.8f * h};
    // The kept area comes in fractions while the figure's box is in pixels, so it is converted
    // before the two are compared.
    const Rect2 clear{keep_clear.pos.x * p.width(), keep_clear.pos.y * p.height(),
                      keep_clear.size.x * p.width(), keep_clear.size.y * p.height()};
    // A plain overlap test on both axes; boxes that only touch do not count. The size check comes
    // first because an empty rectangle is the default for "nothing to keep clear", and a point
    // inside a figure would otherwise pass as an overlap.
    if (clear.size.x > 0 && clear.size.y > 0 && body.pos.x < clear.end().x && body.end().x > clear.pos.x &&
        body.pos.y < clear.end().y && body.end().y > clear.pos.y)
      continue;
    // A skipped passer-by is not replaced or moved. Every figure draws its noise by its own index,
    // so leaving one out does not shift the others.
    p.figure(head, h, mix(WOOD, MUD, P::noise(7, i)), false);
  }
  // Strings of lanterns across the street.
  for (int k = 0; k < 2; ++k) {
    const float y = 0.15f + 0.12f * float(k);
    // The cord dips 0.04 in the middle and the lanterns follow that dip: the third hangs at y +
    // 0.04, the first and fifth at about y + 0.013. Change the dip here and in the lantern's
    // formula together.
    p.curve({p.at(0.0f, y), p.at(0.5f, y + 0.04f), p.at(1.f, y)}, INK, 2.5f);
    for (int i = 1; i < 6; ++i)
      paint_lantern(p, p.at(float(i) / 6.f, y + 0.04f - 0.04f * std::abs(float(i) / 6.f - 0.5f) * 2.f),
                    p.unit() * 0.025f);
  }
}

// ============================================================================
// The kitchen
// ============================================================================

void paint_kitchen(P& p, const Value& params) {
  // The mud wall and the packed floor.
  p.vertical_gradient(p.area(0, 0, 1, 0.64f), Color::hex(0x4A3424), Color::hex(0x6B4E36));
  // The floor starts 0.02 above the wall's lower end, so the two gradients overlap and no bare
  // line shows.
  p.vertical_gradient(p.area(0, 0.62f, 1, 0.38f), Color::hex(0x3A281C), Color::hex(0x1E140D));
  p.rect(p.area(0, 0.0f, 1, 0.03f), shade(WOOD, 0.3f));  // the beam
  // The window of morning light behind the stove.
  const Rect2 win = p.area(0.4f, 0.19f, 0.2f, 0.1f);
  // The window's foot, 0.19 + 0.1 = 0.29, is where the shaft of light further down begins; move
  // the window and that shape has to follow.
  p.rect(win, Color::hex(0xE9C89A));
  for (int i = 1; i < 4; ++i)
    p.line({win.pos.x + win.size.x * float(i) / 4, win.pos.y},
           {win.pos.x + win.size.x * float(i) / 4, win.pos.y + win.size.y}, WOOD, 5);
  p.line({win.pos.x, win.pos.y + win.size.y / 2}, {win.pos.x + win.size.x, win.pos.y + win.size.y / 2}, WOOD,
         5);
  // A transparent fill leaves just the frame, set 6 pixels outside the opening so that it covers
  // the ends of the bars.
  p.rounded_rect({win.pos.x - 6, win.pos.y - 6, win.size.x + 12, win.size.y + 12}, 4, Color{0, 0, 0, 0}, WOOD,
                 8);
  // The light widens from the window's own width at 0.29 to 0.28 to 0.72 at 0.5 and fades to
  // nothing there, so it has no visible lower edge.
  p.polygon_gradient({p.at(0.4f, 0.29f), p.at(0.6f, 0.29f), p.at(0.72f, 0.5f), p.at(0.28f, 0.5f)},
                     p.height() * 0.29f, Color{1.f, 0.85f, 0.6f, 0.18f}, p.height() * 0.5f,
                     Color{1.f, 0.85f, 0.6f, 0.0f});
  // Strings of garlic and red peppers from the beam.
  // Beside the recipe paper, so the page's paper never hides them.
  for (float x : {0.11f, 0.89f}) {
    p.line(p.at(x, 0.03f), p.at(x, 0.2f), WOOD, 3);
    // Every other piece swings to the opposite side of the cord, which makes a plait. The side of
    // the room decides the goods: pale garlic on the left, red peppers on the right.
    for (int i = 0; i < 6; ++i)
      p.ellipse(p.at(x + (i % 2 == 0 ? -0.012f : 0.012f), 0.07f + 0.024f * float(i)),
                {p.unit() * 0.016f, p.unit() * 0.022f}, x < 0.5f ? Color::hex(0xE8DCC0) : RED);
  }
  // Shelves behind the ingredient boxes on both walls.
  for (float x : {0.015f, 0.765f}) {
    // The dark backing runs from 0.29 to 0.74 and holds six boards at steps of 0.083, from 0.3 to
    // 0.715. A wider step would push the last board out of its frame.
    p.rect(p.area(x, 0.29f, 0.22f, 0.45f), Color::hex(0x3A2718).with_alpha(0.8f));
    for (int i = 0; i <= 5; ++i)
      p.rect(p.area(x - 0.005f, 0.3f + 0.083f * float(i), 0.23f, 0.006f), Color::hex(0x6A4A2E));
    p.ellipse(p.at(x + 0.06f, 0.27f), {p.unit() * 0.04f, p.unit() * 0.035f}, Color::hex(0x6B3A22));
    p.ellipse(p.at(x + 0.15f, 0.272f), {p.unit() * 0.03f, p.unit() * 0.03f}, Color::hex(0x2F3B4A));
  }
  // The stove: a brick body with its fire mouth, smoke-dark above it.
  p.glow(p.at(0.5f, 0.42f), p.unit() * 0.35f, Color{0.05f, 0.03f, 0.02f, 0.5f});
  const Rect2 body = p.area(0.26f, 0.56f, 0.48f, 0.19f);
  // From here the stove is built outwards: body, brick joints, top slab, fire glow, dark mouth,
  // flames. Each covers the raw edge of the one before it.
  p.vertical_gradient(body, Color::hex(0x7A5A3A), Color::hex(0x4B3526));
  for (int row = 0; row < 5; ++row) {
    const float y = body.pos.y + body.size.y * (0.2f * float(row));
    p.line({body.pos.x, y}, {body.pos.x + body.size.x, y}, shade(MUD, 0.2f).with_alpha(0.7f), 2);
    for (int b = 0; b < 6; ++b) {
      // Odd rows are shifted by half a brick so that upright joints do not line up from one row to
      // the next.
      const float x = body.pos.x + body.size.x * (float(b) + (row % 2 ? 0.5f : 0.f)) / 6.f;
      p.line({x, y}, {x, y + body.size.y * 0.2f}, shade(MUD, 0.2f).with_alpha(0.6f), 2);
    }
  }
  // The slab lies across the body's upper edge and sticks out 0.02 on each side, hiding where the
  // gradient and the first row of joints start.
  p.rect(p.area(0.24f, 0.545f, 0.52f, 0.025f), Color::hex(0x8C7256));
  const Vec2 mouth = p.at(0.5f, 0.735f);
  // The glow goes on before the dark opening, so it lights the bricks round the mouth while the
  // mouth itself stays black behind the flames.
  p.glow({mouth.x, mouth.y - p.height() * 0.03f}, p.unit() * 0.25f, Color{1.f, 0.5f, 0.15f, 0.45f});
  p.blob({{mouth.x - p.width() * 0.09f, mouth.y},
          {mouth.x - p.width() * 0.08f, mouth.y - p.height() * 0.05f},
          {mouth.x, mouth.y - p.height() * 0.075f},
          {mouth.x + p.width() * 0.08f, mouth.y - p.height() * 0.05f},
          {mouth.x + p.width() * 0.09f, mouth.y}},
         Color::hex(0x140C08));
  p.flame({mouth.x, mouth.y - p.height() * 0.004f}, p.width() * 0.1f, p.height() * 0.06f);
  p.flame({mouth.x - p.width() * 0.04f, mouth.y}, p.width() * 0.06f, p.height() * 0.04f);
  p.flame({mouth.x + p.width() * 0.045f, mouth.y}, p.width() * 0.06f, p.height() * 0.035f);
  // Firewood stacked by the stove.
  for (int i = 0; i < 4; ++i)
    p.rounded_rect(p.area(0.03f + 0.01f * float(i % 2), 0.745f - 0.018f * float(i), 0.18f, 0.016f), 8,
                   Color::hex(0x6A4A2E), WOOD, 2);
  // The iron pot on top, its food in the dish's colours, steam rising.
  const Value& pot = params.is_object() && params.contains("pot") ? params["pot"] : Value();
  // The choice above yields a temporary whose life is extended by the reference, so pot stays
  // valid to the end of the function. It expects a pair like the one dish_colors returns:
  // ["#D9803A", "#8E4A1E"] gives orange food with brown pieces. Anything missing or unreadable
  // gives a default.
  const Color food = hex_or(pot.is_array() && !pot.empty() ? pot[0] : Value(), Color::hex(0xD9B77A));
  // With only one usable colour the pieces become a darker tone of the food, so they still show
  // against it.
  const Color bits = hex_or(pot.is_array() && pot.size() > 1 ? pot[1] : Value(), shade(food, 0.25f));
  const Vec2 rim = p.at(0.5f, 0.53f);
  const float rw = p.width() * 0.17f, rh = p.height() * 0.022f;
  // The bowl hangs from the rim down to 0.58, past the slab's lower edge at 0.57, so it must be
  // painted after the stove to sit in it rather than behind it.
  p.blob({{rim.x - rw, rim.y},
          {rim.x - rw * 0.8f, rim.y + p.height() * 0.035f},
          {rim.x, rim.y + p.height() * 0.05f},
          {rim.x + rw * 0.8f, rim.y + p.height() * 0.035f},
          {rim.x + rw, rim.y}},
         Color::hex(0x2A2622));
  p.ellipse(rim, {rw, rh}, Color::hex(0x3B3530));
  // The food's ellipse is smaller than the rim's, 0.88 of its width and 0.72 of its height, and
  // the dark ring left over reads as the iron edge.
  p.ellipse({rim.x, rim.y + rh * 0.1f}, {rw * 0.88f, rh * 0.72f}, food);
  for (int i = 0; i < 9; ++i)
    p.circle({rim.x + rw * (P::noise(31, i) - 0.5f) * 1.5f, rim.y + rh * (P::noise(32, i) - 0.5f) * 0.9f},
             p.unit() * 0.008f, i % 3 == 0 ? light(food, 0.3f) : bits);
  // The handles begin at 1.08 of the rim's half width, so there is a small gap before them and
  // they do not merge with the pot.
  p.line({rim.x - rw * 1.08f, rim.y - rh * 0.2f}, {rim.x - rw * 1.2f, rim.y - rh * 0.2f}, INK,
         p.unit() * 0.012f);
  p.line({rim.x + rw * 1.08f, rim.y - rh * 0.2f}, {rim.x + rw * 1.2f, rim.y - rh * 0.2f}, INK,
         p.unit() * 0.012f);
  // Steam comes last because it is see-through and rises in front of the stove wall and the
  // window's light: three wisps at the left, middle and right of the pot.
  for (int i = 0; i < 3; ++i) {
    const float x = rim.x + rw * (-0.5f + 0.5f * float(i));
    p.curve({{x, rim.y - rh},
             {x + rw * 0.1f, rim.y - p.height() * 0.04f},
             {x - rw * 0.08f, rim.y - p.height() * 0.08f},
             {x + rw * 0.05f, rim.y - p.height() * 0.12f}},
            Color{1, 1, 1, 0.25f}, p.unit() * 0.02f);
  }
}

// ============================================================================
// The hunting ground
// ============================================================================

void paint_animal(P& p, const std::string& animal, Vec2 at, float size) {
  // The given point is the middle of the body, and the ground lies 0.32 of the size below it. The
  // shadow and the legs share that number, so an animal with longer legs needs both changed.
  p.ground_shadow({at.x, at.y + size * 0.32f}, size * 0.6f);
  if (animal == "boar") {
    // The boar's legs come before its body so that their square upper ends vanish under the hide.
    // Head, tusk and eye follow from back to front. All the animals face right, away from the
    // track that leads up to them.
    const Color hide = Color::hex(0x3B2A20);
    for (float dx : {-0.35f, -0.15f, 0.2f, 0.38f})
      p.line({at.x + size * dx, at.y}, {at.x + size * dx, at.y + size * 0.32f}, hide, size * 0.09f);
    p.blob({{at.x - size * 0.55f, at.y},
            {at.x - size * 0.2f, at.y - size * 0.32f},
            {at.x + size * 0.3f, at.y - size * 0.3f},
            {at.x + size * 0.5f, at.y},
            {at.x, at.y + size * 0.18f}},
           hide);
    p.blob({{at.x + size * 0.35f, at.y - size * 0.2f},
            {at.x + size * 0.72f, at.y - size * 0.05f},
            {at.x + size * 0.7f, at.y + size * 0.1f},
            {at.x + size * 0.38f, at.y + size * 0.1f}},
           shade(hide, 0.15f));
    p.brush_stroke({{at.x + size * 0.62f, at.y + size * 0.06f}, {at.x + size * 0.7f, at.y - size * 0.06f}},
                   size * 0.05f, PAPER);
    p.circle({at.x + size * 0.52f, at.y - size * 0.08f}, size * 0.03f, RED);
    // Six bristles stand along the back, each leaning a little to the left, away from the head.
    for (int i = 0; i < 6; ++i)
      p.line({at.x - size * 0.2f + size * 0.08f * float(i), at.y - size * 0.3f},
             {at.x - size * 0.22f + size * 0.08f * float(i), at.y - size * 0.4f}, INK, size * 0.025f);
  } else if (animal == "pheasant") {
    const Color body = Color::hex(0x8A5A2E);
    // The tail starts inside the body and goes first, so that the body covers its root. The legs
    // do the same from below.
    p.brush_stroke({{at.x - size * 0.1f, at.y - size * 0.05f},
                    {at.x - size * 0.5f, at.y - size * 0.2f},
                    {at.x - size * 0.85f, at.y - size * 0.32f}},
                   size * 0.1f, GOLD);
    p.line({at.x, at.y + size * 0.1f}, {at.x - size * 0.05f, at.y + size * 0.32f}, INK, size * 0.03f);
    p.line({at.x + size * 0.1f, at.y + size * 0.1f}, {at.x + size * 0.12f, at.y + size * 0.32f}, INK,
           size * 0.03f);
    p.ellipse({at.x, at.y}, {size * 0.3f, size * 0.17f}, body);
    p.ellipse({at.x + size * 0.28f, at.y - size * 0.2f}, {size * 0.09f, size * 0.14f}, GREEN);
    p.circle({at.x + size * 0.3f, at.y - size * 0.3f}, size * 0.08f, Color::hex(0x2E4A6B));
    p.circle({at.x + size * 0.32f, at.y - size * 0.3f}, size * 0.035f, RED);
    p.polygon({{at.x + size * 0.37f, at.y - size * 0.31f},
               {at.x + size * 0.46f, at.y - size * 0.28f},
               {at.x + size * 0.37f, at.y - size * 0.26f}},
              GOLD);
  } else {
    // Any name that is not boar or pheasant is drawn as a rabbit, so an unknown animal still gives
    // a complete picture.
    const Color fur = Color::hex(0xA88B68);
    p.ellipse({at.x, at.y}, {size * 0.34f, size * 0.22f}, fur);
    p.circle({at.x - size * 0.3f, at.y - size * 0.02f}, size * 0.08f, PAPER);
    p.circle({at.x + size * 0.3f, at.y - size * 0.16f}, size * 0.14f, fur);
    p.ellipse({at.x + size * 0.26f, at.y - size * 0.42f}, {size * 0.045f, size * 0.16f}, fur);
    // One ear is a shade darker than the other, which separates them where they stand close
    // together.
    p.ellipse({at.x + size * 0.36f, at.y - size * 0.44f}, {size * 0.045f, size * 0.16f}, shade(fur, 0.1f));
    p.circle({at.x + size * 0.36f, at.y - size * 0.18f}, size * 0.025f, INK);
    p.ellipse({at.x + size * 0.05f, at.y + size * 0.2f}, {size * 0.16f, size * 0.05f}, shade(fur, 0.2f));
  }
}

// The animal's name only selects the shape of the print; an unknown one leaves the rabbit's
// prints, matching what paint_animal draws for it.
void paint_track(P& p, const std::string& animal, Vec2 from, Vec2 to, float size) {
  // Prints from where the hunter came in to the animal, fainter the older they are.
  const int steps = 9;
  for (int i = 0; i < steps; ++i) {
    // The share runs from 0 to 8/9 and never reaches 1, so the last print stops one step short of
    // the end point and does not land under the animal.
    const float t = float(i) / float(steps);
    // Even prints fall left of the line and odd ones right, like alternating feet, while the sine
    // bends the path up and down by 0.8 of a print through a little less than one full wave.
    const Vec2 c{from.x + (to.x - from.x) * t + (i % 2 == 0 ? -size : size) * 0.35f,
                 from.y + (to.y - from.y) * t + std::sin(t * 6.f) * size * 0.8f};
    // The ink grows from 0.45 at the trail head to about 0.81 at the last print, so the freshest
    // tracks are nearest the animal.
    const Color ink = INK.with_alpha(0.45f + 0.4f * t);
    if (animal == "pheasant") {
      // The angles are measured from straight up, and the cosine is subtracted because y grows
      // downwards: three toes fan out from one point, one upright and one to either side.
      for (float a : {-0.5f, 0.f, 0.5f})
        p.line(c, {c.x + std::sin(a) * size * 0.5f, c.y - std::cos(a) * size * 0.5f}, ink, size * 0.12f);
    } else if (animal == "boar") {
      p.ellipse({c.x - size * 0.14f, c.y}, {size * 0.12f, size * 0.22f}, ink);
      p.ellipse({c.x + size * 0.14f, c.y}, {size * 0.12f, size * 0.22f}, ink);
    } else {
      p.ellipse(c, {size * 0.12f, size * 0.28f}, ink);
      p.ellipse({c.x + size * 0.3f, c.y - size * 0.1f}, {size * 0.09f, size * 0.14f}, ink);
    }
  }
}

void paint_hunting_ground(P& p, const Value& params) {
  // With no name given the meadow holds a rabbit. A name given as "" passes through and leaves the
  // meadow empty.
  const std::string animal = text_of(params, "animal", "rabbit");
  // The back mountain: far ridges, a pine slope, then the meadow where the animal feeds.
  paint_sky(p, 0.26f, "dusk", 21);
  // Two darker slopes go over the sky's own ridges, and the pines go over them. The second slope
  // starts further right and lower to build up depth.
  p.ink_hill(-0.1f * p.width(), 0.7f * p.width(), p.height() * 0.36f, p.height() * 0.14f, 23,
             Color::hex(0x2E3A26).with_alpha(0.9f));
  p.ink_hill(0.3f * p.width(), 1.1f * p.width(), p.height() * 0.38f, p.height() * 0.12f, 24,
             Color::hex(0x24301F).with_alpha(0.95f));
  for (int i = 0; i < 12; ++i) {
    const float x = 0.02f + 0.085f * float(i) + 0.03f * P::noise(25, i);
    const float y = 0.3f + 0.07f * P::noise(26, i);
    p.tree(p.at(x, y + 0.06f), p.height() * (0.08f + 0.05f * P::noise(27, i)), StandInPainter::Tree::Pine,
           28 + i, Color::hex(0x1C2A1A));
  }
  // The meadow starts at 0.37, above the feet of many of the pines, so painting it after them
  // hides where the trunks end.
  paint_ground(p, 0.37f, Color::hex(0x3A3A22), Color::hex(0x5A5A32));
  p.grass(p.area(0, 0.38f, 1, 0.6f), 70, 29, Color::hex(0x6E7A3A));
  p.grass(p.area(0, 0.6f, 1, 0.4f), 40, 30, Color::hex(0x4A5A2A));
  // Two near trees framing the meadow.
  p.tree(p.at(0.08f, 0.62f), p.height() * 0.28f, StandInPainter::Tree::Leafy, 31, Color::hex(0x2A3A1E));
  p.tree(p.at(0.42f, 0.48f), p.height() * 0.14f, StandInPainter::Tree::Bare, 32, Color::hex(0x3A2A1E));
  // The animal's track from the trail head to where it stands; a meadow that names no animal (none has
  // left tracks yet) shows neither.
  const Rect2 retreat = rect_of(params, "retreat", {0.025f, 0.865f, 0.2f, 0.13f});
  // The animal's place is fixed and does not follow params. It stands above the default dial,
  // whose top is at 0.64; a dial moved upwards by the page could cover it.
  const Vec2 animal_at = p.at(0.755f, 0.5f);
  if (!animal.empty()) {
    // The trail starts just above the way back down, by default at 0.165, 0.835, and ends to the
    // left of the animal and slightly lower, at 0.655, 0.53. Moving the retreat box moves the
    // first print with it.
    paint_track(p, animal, p.at(retreat.pos.x + retreat.size.x * 0.7f, retreat.pos.y - 0.03f),
                {animal_at.x - p.width() * 0.1f, animal_at.y + p.height() * 0.03f}, p.unit() * 0.05f);
    // Painted after the track so that the body covers any print that reaches under it.
    paint_animal(p, animal, animal_at, p.unit() * 0.2f);
  }
  // The way back down: a trail leaving at the bottom corner under a signpost pointing out.
  const Vec2 post = p.at(retreat.pos.x + retreat.size.x * 0.5f, retreat.pos.y + retreat.size.y * 0.45f);
  // The path starts below the picture's foot, at 1.02, so that its cut edge is out of view, and
  // narrows towards the signpost. Both ends are taken from the retreat box and move with it.
  p.polygon({p.at(retreat.pos.x, 1.02f),
             p.at(retreat.pos.x + retreat.size.x * 1.2f, 1.02f),
             {post.x + p.width() * 0.06f, post.y},
             {post.x - p.width() * 0.02f, post.y}},
            Color::hex(0x8A7A5A).with_alpha(0.7f));
  p.line({post.x, post.y + p.height() * 0.03f}, {post.x, post.y - p.height() * 0.05f}, WOOD,
         p.unit() * 0.018f);
  // The fifth point sticks out on the left at half the board's height and turns the rectangle into
  // an arrow pointing to the left edge.
  p.polygon({{post.x - p.width() * 0.07f, post.y - p.height() * 0.052f},
             {post.x + p.width() * 0.05f, post.y - p.height() * 0.052f},
             {post.x + p.width() * 0.05f, post.y - p.height() * 0.028f},
             {post.x - p.width() * 0.07f, post.y - p.height() * 0.028f},
             {post.x - p.width() * 0.09f, post.y - p.height() * 0.04f}},
            Color::hex(0x8C6F4F));
  // The dial the hunter acts on: a straw target ring with aiming marks.
  const Rect2 dial = rect_of(params, "dial", {0.575f, 0.64f, 0.385f, 0.21f});
  const Vec2 dc = p.at(dial.pos.x + dial.size.x / 2, dial.pos.y + dial.size.y / 2);
  // The shorter side in pixels sets the radius, so the dial stays a circle in any box. The factor
  // 0.48 leaves room for the marks, which reach 1.02 radii: 0.48 x 1.02 is about 0.49, still
  // inside half the side.
  const float dr = std::min(dial.size.x * p.width(), dial.size.y * p.height()) * 0.48f;
  p.circle(dc, dr, Color{0.14f, 0.1f, 0.07f, 0.85f});
  p.ring(dc, dr, dr * 0.06f, GOLD);
  p.ring(dc, dr * 0.74f, dr * 0.025f, GOLD.with_alpha(0.55f));
  // The four marks stand a quarter turn apart, 1.5708 being about half of pi: right, bottom, left
  // and top, in that order because y grows downwards.
  for (int i = 0; i < 4; ++i) {
    const float a = 1.5708f * float(i);
    p.line({dc.x + std::cos(a) * dr * 0.8f, dc.y + std::sin(a) * dr * 0.8f},
           {dc.x + std::cos(a) * dr * 1.02f, dc.y + std::sin(a) * dr * 1.02f}, GOLD, dr * 0.05f);
  }
}

// ============================================================================
// Story places
// ============================================================================

void paint_story_scene(P& p, const std::string& place, const std::string& time) {
  const bool night = time == "night";
  // A mountain gets slightly less ground; the ground, props and far ridges take their heights from
  // this value, except where a place uses fixed ones.
  const float horizon = place == "mountain" ? 0.5f : 0.48f;
  // The seed comes from the lengths of the two names, so one place at one hour keeps the same sky:
  // "riverbed" at "night" gives 8 x 3 + 5 = 29.
  paint_sky(p, horizon, time, int(place.size()) * 3 + int(time.size()));
  const Color ground_far = night ? Color::hex(0x2A2A30) : Color::hex(0xA9875C);
  const Color ground_near = night ? Color::hex(0x14141A) : Color::hex(0x5A4030);
  // Every place starts from this open ground and paints over it; a branch that wants none, such as
  // the hearth, has to cover the whole picture.
  paint_ground(p, horizon, ground_near, ground_far);
  if (place == "riverbed") {
    // The dry riverbed: cracked mud between low banks, stones, reeds and a last thread of water.
    p.polygon({p.at(0.3f, horizon), p.at(0.55f, horizon), p.at(1.1f, 1.f), p.at(-0.1f, 1.f)},
              night ? Color::hex(0x3A3A40) : Color::hex(0xC7A574));
    // Fourteen short cracks are scattered over the bed. Taking across and down from two noise
    // seeds keeps the points from lining up along a diagonal.
    for (int i = 0; i < 14; ++i) {
      const Vec2 a = p.at(0.1f + 0.8f * P::noise(41, i), horizon + 0.08f + 0.45f * P::noise(42, i));
      p.curve({a, a + Vec2{p.width() * 0.05f, p.height() * 0.01f},
               a + Vec2{p.width() * 0.08f, -p.height() * 0.01f}},
              EARTH.with_alpha(0.8f), 2.5f);
    }
    // The last point lies below the picture's foot, so the thread of water flows out of view and
    // does not end in a rounded tip.
    p.river({p.at(0.45f, horizon), p.at(0.5f, 0.65f), p.at(0.42f, 0.82f), p.at(0.55f, 1.02f)},
            p.unit() * 0.03f, WATER, light(WATER, 0.4f));
    p.stones(p.area(0.05f, 0.7f, 0.9f, 0.25f), 16, 43, Color::hex(0x8A7A6A));
    p.grass(p.area(0, horizon, 0.25f, 0.3f), 14, 44, Color::hex(0x7A7A4A));
    p.grass(p.area(0.75f, horizon, 0.25f, 0.3f), 14, 45, Color::hex(0x7A7A4A));
  } else if (place == "manor") {
    // The manor: a long wall with its gate, roofs behind, lanterns at the gate.
    p.wall(p.area(0, horizon - 0.1f, 1, 0.16f), night ? Color::hex(0x4A3A30) : Color::hex(0x9A7A58), 46);
    // The coping hides the wall's bare upper edge. The houses behind rely on its height as well.
    p.roof(p.area(-0.02f, horizon - 0.13f, 1.04f, 0.04f), TILE, INK);
    // These houses are painted after the wall yet seem to stand behind it, because their feet end
    // at horizon - 0.14 and - 0.15, above the coping at horizon - 0.13. Lowering them would put
    // them in front. Night also lights their windows.
    paint_house(p, p.area(0.1f, horizon - 0.26f, 0.28f, 0.12f), false, 47, night);
    paint_house(p, p.area(0.62f, horizon - 0.28f, 0.3f, 0.13f), false, 48, night);
    p.rect(p.area(0.4f, horizon - 0.12f, 0.2f, 0.18f), shade(WOOD, 0.2f));
    // The dark opening covers the lower part of the gatehouse, and both end at horizon + 0.06,
    // level with the wall's foot.
    p.rect(p.area(0.43f, horizon - 0.06f, 0.14f, 0.12f), night ? Color::hex(0x1A1210) : Color::hex(0x3A2418));
    p.roof(p.area(0.37f, horizon - 0.17f, 0.26f, 0.06f), TILE, INK);
    p.sign_board(p.area(0.44f, horizon - 0.105f, 0.12f, 0.035f), DARK, GOLD);
    // The gate's lanterns hang there at every hour but glow only at dusk and at night.
    paint_lantern(p, p.at(0.4f, horizon - 0.1f), p.unit() * 0.05f, night || time == "dusk");
    paint_lantern(p, p.at(0.6f, horizon - 0.1f), p.unit() * 0.05f, night || time == "dusk");
    if (night) {
      // Torches of the watch along the wall.
      for (float x : {0.12f, 0.88f}) p.flame(p.at(x, horizon - 0.1f), p.unit() * 0.04f, p.unit() * 0.08f);
    }
    p.stones(p.area(0, 0.85f, 1, 0.12f), 10, 49, Color::hex(0x6A5A4A));
  } else if (place == "field") {
    // Furrows follow the same squared depth as the market street: close together at the horizon,
    // wide apart near the viewer, with strokes growing from 4 to 11 pixels.
    for (int i = 0; i < 8; ++i) {
      const float t = float(i) / 8.f;
      const float y = horizon + 0.03f + (1 - horizon) * t * t;
      p.curve({p.at(-0.05f, y + 0.02f), p.at(0.5f, y - 0.01f), p.at(1.05f, y + 0.02f)}, shade(EARTH, 0.3f),
              4 + 8 * t);
    }
    // Each call plants a single tuft in its own small box under its own seed, which gives an even
    // row of seedlings where one large call would scatter them.
    for (int i = 0; i < 10; ++i)
      p.grass(p.area(0.1f + 0.08f * float(i), 0.7f + 0.05f * P::noise(50, i), 0.05f, 0.04f), 1, 51 + i,
              GREEN);
    p.tree(p.at(0.85f, horizon + 0.04f), p.height() * 0.2f, StandInPainter::Tree::Bare, 52, INK);
  } else if (place == "hearth") {
    // Inside: the mud wall, the stove's fire and a bowl.
    p.vertical_gradient(p.area(0, 0, 1, 0.7f), Color::hex(0x3A281C), MUD);
    // Together with the mud wall above it, this floor covers all the sky and ground painted before
    // the branch. Outdoors then reaches the room only through the tint of the hour laid at the
    // end.
    p.vertical_gradient(p.area(0, 0.7f, 1, 0.3f), Color::hex(0x4A3424), Color::hex(0x24180F));
    p.rect(p.area(0.25f, 0.5f, 0.5f, 0.25f), Color::hex(0x6A4A33));
    // The flame's foot is inside the stove, which runs from 0.5 to 0.75, and the dark pot is drawn
    // across the stove's top edge.
    p.flame(p.at(0.5f, 0.7f), p.unit() * 0.14f, p.unit() * 0.14f);
    p.ellipse(p.at(0.5f, 0.5f), {p.width() * 0.18f, p.height() * 0.025f}, Color::hex(0x2A2622));
    p.ellipse(p.at(0.2f, 0.85f), {p.width() * 0.08f, p.height() * 0.02f}, PAPER);
  } else if (place == "market") {
    for (int i = 0; i < 3; ++i) {
      const float x = 0.05f + 0.32f * float(i);
      p.rect(p.area(x, horizon - 0.12f, 0.26f, 0.14f), Color::hex(0x6A4A33));
      // The awning is wider at its lower edge than at the top and overhangs the stall by 0.02 on
      // each side. Only the middle one is red.
      p.polygon({p.at(x - 0.02f, horizon - 0.12f), p.at(x + 0.28f, horizon - 0.12f),
                 p.at(x + 0.24f, horizon - 0.17f), p.at(x + 0.02f, horizon - 0.17f)},
                i == 1 ? RED : Color::hex(0xB89A6A));
      paint_grain_sacks(p, p.area(x + 0.02f, horizon - 0.06f, 0.22f, 0.08f), 53 + i);
    }
    // The shoppers follow the stalls and stand lower on the page, so they pass in front of them.
    for (int i = 0; i < 5; ++i)
      p.figure(p.at(0.1f + 0.2f * float(i), horizon + 0.12f + 0.1f * P::noise(54, i)), p.height() * 0.2f,
               mix(WOOD, MUD, P::noise(55, i)), false);
  } else if (place == "mountain") {
    p.ink_hill(-0.1f * p.width(), 1.1f * p.width(), p.height() * (horizon + 0.05f), p.height() * 0.2f, 56,
               Color::hex(0x2E3A26).with_alpha(0.9f));
    // Trees 0, 3 and 6 are bare and the other five are pines, a mixture that stays the same in
    // every painting.
    for (int i = 0; i < 8; ++i)
      p.tree(p.at(0.05f + 0.12f * float(i), horizon + 0.1f + 0.06f * P::noise(57, i)), p.height() * 0.16f,
             i % 3 == 0 ? StandInPainter::Tree::Bare : StandInPainter::Tree::Pine, 58 + i,
             Color::hex(0x1C2A1A));
    p.grass(p.area(0, horizon + 0.15f, 1, 0.35f), 30, 59, Color::hex(0x6E7A3A));
  } else if (place == "well") {
    p.stones(p.area(0.3f, 0.6f, 0.4f, 0.06f), 14, 60, Color::hex(0x8A7A6A));
    // The stone rim comes first and the smaller dark mouth on top, so that a ring of stone is
    // left. The posts, the crossbar and the rope follow, because they stand in front of the
    // opening.
    p.ellipse(p.at(0.5f, 0.62f), {p.width() * 0.17f, p.height() * 0.04f}, Color::hex(0x6A5A4A));
    p.ellipse(p.at(0.5f, 0.615f), {p.width() * 0.13f, p.height() * 0.028f}, INK);
    p.line(p.at(0.32f, 0.63f), p.at(0.32f, 0.42f), WOOD, p.unit() * 0.025f);
    p.line(p.at(0.68f, 0.63f), p.at(0.68f, 0.42f), WOOD, p.unit() * 0.025f);
    p.line(p.at(0.3f, 0.43f), p.at(0.7f, 0.43f), WOOD, p.unit() * 0.03f);
    // The rope ends at 0.56, exactly the top of the bucket, which hangs just over the mouth.
    p.line(p.at(0.5f, 0.43f), p.at(0.5f, 0.56f), PAPER_DARK, 3);
    p.rect(p.area(0.47f, 0.56f, 0.06f, 0.04f), WOOD);
    paint_house(p, p.area(0.75f, horizon - 0.1f, 0.2f, 0.1f), false, 61, night);
  } else {
    // The ruined house: the family's mud house with its roof torn open, a dead tree, a broken fence.
    paint_house(p, p.area(0.18f, horizon - 0.08f, 0.52f, 0.22f), true, 62, night);
    // This last branch serves "ruined_house" and any name not listed above, so a mistyped place
    // shows the ruin instead of bare ground.
    p.tree(p.at(0.85f, horizon + 0.14f), p.height() * 0.3f, StandInPainter::Tree::Bare, 63, INK);
    for (int i = 0; i < 7; ++i) {
      const float x = 0.04f + 0.06f * float(i);
      // Each post leans left or right by its own small amount and also varies in height; the
      // straight rail across them ties the broken fence together.
      const float tilt = (P::noise(64, i) - 0.5f) * 0.03f;
      p.line(p.at(x, 0.82f), p.at(x + tilt, 0.72f - 0.03f * P::noise(65, i)), WOOD, p.unit() * 0.015f);
    }
    p.line(p.at(0.03f, 0.76f), p.at(0.42f, 0.78f), WOOD, p.unit() * 0.01f);
    p.grass(p.area(0, 0.75f, 1, 0.25f), 20, 66, night ? Color::hex(0x3A3A2A) : Color::hex(0x8A7A4A));
  }
  // Comes after every branch so that props, figures and ground are all tinted alike by the hour.
  paint_hour_veil(p, time);
}

// ============================================================================
// The tea house
// ============================================================================

void paint_tea_house_hall(P& p) {
  // A wooden hall: beams, lattice windows, lanterns; two tables with tea, a guest at one.
  p.vertical_gradient(p.area(0, 0, 1, 0.72f), Color::hex(0x4B321F), Color::hex(0x6A4A2E));
  // The boards begin at 0.7, slightly above the wall's end at 0.72, to close the join. The lines
  // after it mark the planks at even steps, with no attempt at perspective.
  p.vertical_gradient(p.area(0, 0.7f, 1, 0.3f), Color::hex(0x5A3D24), Color::hex(0x2F2016));
  for (int i = 0; i < 6; ++i)
    p.line(p.at(0, 0.72f + 0.05f * float(i)), p.at(1, 0.72f + 0.05f * float(i)), shade(WOOD, 0.1f), 2);
  p.rect(p.area(0, 0, 1, 0.07f), shade(WOOD, 0.2f));
  // The posts reach from the ceiling to the floor line and are drawn over the beam's lower part;
  // the last runs slightly past the right edge.
  for (float x : {0.0f, 0.33f, 0.66f, 0.98f}) p.rect(p.area(x, 0, 0.025f, 0.72f), shade(WOOD, 0.25f));
  for (float x : {0.06f, 0.74f}) {
    const Rect2 w = p.area(x, 0.14f, 0.2f, 0.34f);
    p.rect(w, Color::hex(0xE9C89A).with_alpha(0.85f));
    // Four bars each way cut a window into 25 panes; the frame is drawn after them to cover their
    // ends.
    for (int i = 1; i < 5; ++i) {
      p.line({w.pos.x + w.size.x * float(i) / 5, w.pos.y},
             {w.pos.x + w.size.x * float(i) / 5, w.pos.y + w.size.y}, WOOD, 3);
      p.line({w.pos.x, w.pos.y + w.size.y * float(i) / 5},
             {w.pos.x + w.size.x, w.pos.y + w.size.y * float(i) / 5}, WOOD, 3);
    }
    p.rounded_rect(w, 2, Color{0, 0, 0, 0}, shade(WOOD, 0.2f), 6);
  }
  // The hall's name board on the back wall under the hanging "tea" pennant (its words are laid over it).
  p.polygon(
      {p.at(0.47f, 0.08f), p.at(0.53f, 0.08f), p.at(0.53f, 0.27f), p.at(0.5f, 0.24f), p.at(0.47f, 0.27f)},
      RED);
  // The board is 0.01 larger on every side than the caption box for the hall's sign. The pennant
  // above it likewise holds the box of its own character, which ends at 0.23, above the notch at
  // 0.24.
  p.sign_board(p.area(0.3f, 0.36f, 0.4f, 0.27f), Color::hex(0x211912), GOLD);
  for (float x : {0.2f, 0.8f}) paint_lantern(p, p.at(x, 0.07f), p.unit() * 0.07f);
  // Tables, benches, teapots and cups.
  for (int t = 0; t < 2; ++t) {
    // Everything on and under a table is placed from this one centre, so a table moves as a whole
    // by changing it. The guest and bench beside the right one are fixed apart.
    const float cx = t == 0 ? 0.25f : 0.72f;
    p.ellipse(p.at(cx, 0.93f), {p.width() * 0.12f, p.height() * 0.03f}, Color{0, 0, 0, 0.3f});
    p.rect(p.area(cx - 0.13f, 0.68f, 0.26f, 0.035f), Color::hex(0x7A5A3A));
    p.line(p.at(cx - 0.11f, 0.71f), p.at(cx - 0.11f, 0.92f), shade(WOOD, 0.1f), p.unit() * 0.035f);
    p.line(p.at(cx + 0.11f, 0.71f), p.at(cx + 0.11f, 0.92f), shade(WOOD, 0.1f), p.unit() * 0.035f);
    // The pot's centre at 0.63 and its half height of 0.05 put its foot at 0.68, the table's top.
    // The cups end there too, at 0.65 + 0.03.
    p.ellipse(p.at(cx - 0.02f, 0.63f), {p.width() * 0.03f, p.height() * 0.05f}, Color::hex(0x8C6F4F));
    p.curve({p.at(cx + 0.008f, 0.62f), p.at(cx + 0.03f, 0.6f), p.at(cx + 0.04f, 0.61f)}, Color::hex(0x8C6F4F),
            p.unit() * 0.02f);
    for (int c = 0; c < 2; ++c) p.rect(p.area(cx + 0.05f + 0.03f * float(c), 0.65f, 0.018f, 0.03f), PAPER);
    p.curve({p.at(cx - 0.02f, 0.57f), p.at(cx - 0.01f, 0.52f), p.at(cx - 0.025f, 0.47f)},
            Color{1, 1, 1, 0.25f}, p.unit() * 0.02f);
  }
  // The guest: seated at the right table, sipping.
  p.figure(p.at(0.88f, 0.44f), p.height() * 0.55f, Color::hex(0x2E4A6B), true);
  // The bench is laid across the guest after the figure is drawn, so the figure seems to sit
  // behind its edge.
  p.rect(p.area(0.83f, 0.8f, 0.12f, 0.03f), Color::hex(0x7A5A3A));
}

// ============================================================================
// The wasteland map
// ============================================================================

Vec2 node_at(const P& p, const Value& params, const char* id, Vec2 fallback) {
  // Looks up where the page put a place. An entry has to be exactly two numbers; a missing or
  // malformed one uses the fallback, which is in the same fractions, so a landmark is still drawn
  // when the page leaves its node out.
  if (params.is_object() && params.contains("nodes") && params["nodes"].is_object()) {
    const Value& nodes = params["nodes"];
    auto it = nodes.find(id);
    if (it != nodes.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() &&
        (*it)[1].is_number())
      return p.at((*it)[0].get<float>(), (*it)[1].get<float>());
  }
  return p.at(fallback.x, fallback.y);
}

void paint_wasteland_terrain(P& p, const Value& params) {
  // Sand-coloured parchment with the lie of the land in ink: roads, a river, hills, ruins.
  p.vertical_gradient(p.area(0, 0, 1, 1), Color::hex(0xD4BE8F), Color::hex(0xC9A66B));
  // Thirty stains of only 6% strength: one alone is hardly visible, and they darken the parchment
  // where several overlap.
  for (int i = 0; i < 30; ++i)
    p.circle(p.at(P::noise(70, i), P::noise(71, i)), p.unit() * (0.02f + 0.06f * P::noise(72, i)),
             EARTH.with_alpha(0.06f));
  // Roads first, under everything: worn tracks between the places.
  if (params.is_object() && params.contains("roads") && params["roads"].is_array())
    for (const Value& r : params["roads"]) {
      // A road is four numbers, the two ends as x, y, x, y. One that does not fit is passed over
      // and the rest are still drawn.
      if (!r.is_array() || r.size() != 4) continue;
      bool ok = true;
      for (const Value& v : r) ok = ok && v.is_number();
      if (!ok) continue;
      const Vec2 a = p.at(r[0].get<float>(), r[1].get<float>()),
                 b = p.at(r[2].get<float>(), r[3].get<float>());
      // The middle is pushed sideways by 8% of the road's length so that the track bends. From (0,
      // 0) to (100, 0) it moves to (50, -8), above the straight line; with the ends swapped it
      // would bend below instead.
      const Vec2 mid{(a.x + b.x) / 2 + (b.y - a.y) * 0.08f, (a.y + b.y) / 2 - (b.x - a.x) * 0.08f};
      p.curve({a, mid, b}, Color::hex(0xB8955E).with_alpha(0.8f), p.unit() * 0.03f);
    }
  // The river comes down past the reed marsh, through the dry riverbed and out at the bottom.
  const Vec2 marsh = node_at(p, params, "oasis", {0.77f, 0.11f});
  const Vec2 bed = node_at(p, params, "riverbed", {0.27f, 0.78f});
  const Vec2 salt = node_at(p, params, "salt_flat", {0.7f, 0.3f});
  // The first and last points lie 2% outside the picture, at the right edge and the foot, so that
  // the river's ends are never seen. Grass and salt go over it afterwards.
  p.river({{p.width() * 1.02f, marsh.y - p.height() * 0.06f},
           {marsh.x, marsh.y + p.height() * 0.02f},
           {salt.x + p.width() * 0.12f, salt.y + p.height() * 0.1f},
           {p.width() * 0.55f, p.height() * 0.52f},
           {bed.x + p.width() * 0.06f, bed.y - p.height() * 0.04f},
           {bed.x - p.width() * 0.05f, bed.y + p.height() * 0.06f},
           {p.width() * 0.05f, p.height() * 1.02f}},
          p.unit() * 0.035f, WATER.with_alpha(0.75f), light(WATER, 0.4f));
  p.grass({marsh.x - p.width() * 0.12f, marsh.y - p.height() * 0.01f, p.width() * 0.24f, p.height() * 0.05f},
          14, 73, Color::hex(0x6E7A3A));
  p.blob({{salt.x - p.width() * 0.1f, salt.y},
          {salt.x, salt.y - p.height() * 0.03f},
          {salt.x + p.width() * 0.11f, salt.y + p.height() * 0.005f},
          {salt.x, salt.y + p.height() * 0.035f}},
         Color{1, 1, 1, 0.45f});
  // Hills and pines about the back mountain, and a far range along the top.
  const Vec2 hill = node_at(p, params, "back_mountain", {0.77f, 0.78f});
  p.ink_hill(hill.x - p.width() * 0.22f, hill.x + p.width() * 0.25f, hill.y - p.height() * 0.02f,
             p.height() * 0.09f, 74, Color::hex(0x3A4A2E).with_alpha(0.55f));
  // Alternate pines stand 0.02 lower, which turns the row into a loose grove. Their places are
  // taken from the mountain's node, so hill and trees move together.
  for (int i = 0; i < 5; ++i)
    p.tree({hill.x - p.width() * 0.16f + p.width() * 0.08f * float(i),
            hill.y + p.height() * (0.035f + 0.02f * float(i % 2))},
           p.height() * 0.05f, StandInPainter::Tree::Pine, 75 + i, Color::hex(0x2A3A1E).with_alpha(0.8f));
  p.ink_hill(0, p.width() * 0.55f, p.height() * 0.1f, p.height() * 0.07f, 76, INK.with_alpha(0.25f));
  // Ruins: broken walls and a fallen pillar where the village stood and at the old site.
  for (const char* id : {"abandoned", "ruins"}) {
    // The id is a plain character pointer, so it is wrapped in a string_view to compare its text;
    // a bare == would compare addresses.
    const Vec2 at =
        node_at(p, params, id, std::string_view(id) == "ruins" ? Vec2{0.8f, 0.51f} : Vec2{0.5f, 0.6f});
    // All parts of a ruin are multiples of this length, so its two walls and the rubble between
    // them keep their proportions at any picture size.
    const float u = p.unit() * 0.05f;
    p.polygon({{at.x - u * 2.2f, at.y + u * 0.9f},
               {at.x - u * 2.2f, at.y - u * 0.2f},
               {at.x - u * 1.6f, at.y - u * 0.6f},
               {at.x - u * 1.2f, at.y + u * 0.1f},
               {at.x - u * 1.0f, at.y + u * 0.9f}},
              Color::hex(0x6A4A33));
    p.polygon({{at.x + u * 1.1f, at.y + u * 0.9f},
               {at.x + u * 1.2f, at.y - u * 0.5f},
               {at.x + u * 1.6f, at.y - u * 0.1f},
               {at.x + u * 2.1f, at.y - u * 0.6f},
               {at.x + u * 2.2f, at.y + u * 0.9f}},
              Color::hex(0x6A4A33));
    p.stones({at.x - u * 2.f, at.y + u * 0.8f, u * 4.f, u * 0.8f}, 6, 77, EARTH.with_alpha(0.7f));
  }
  // The county's walls, the well, the post house, fields by the home village and the fog beyond.
  const Vec2 county = node_at(p, params, "county", {0.37f, 0.16f});
  // The box has no fill, only an outline of walls, so that roads painted earlier still show
  // inside.
  p.rounded_rect(
      {county.x - p.width() * 0.13f, county.y - p.height() * 0.045f, p.width() * 0.26f, p.height() * 0.09f},
      6, Color{0, 0, 0, 0}, MUD.with_alpha(0.6f), p.unit() * 0.012f);
  // The well's ring is set to the right of the node's point and not on it, as are the fields
  // beside the home village; the spots themselves stay free.
  const Vec2 well = node_at(p, params, "liu_well", {0.15f, 0.58f});
  p.ring({well.x + p.width() * 0.07f, well.y + p.height() * 0.01f}, p.unit() * 0.02f, p.unit() * 0.008f,
         MUD.with_alpha(0.6f));
  const Vec2 home = node_at(p, params, "village", {0.51f, 0.95f});
  for (int i = 0; i < 4; ++i)
    p.rect({home.x + p.width() * (0.07f + 0.03f * float(i)), home.y - p.height() * 0.03f, p.width() * 0.022f,
            p.height() * 0.05f},
           GREEN.with_alpha(0.25f));
  const Vec2 fog = node_at(p, params, "unknown", {0.95f, 0.04f});
  // The fog comes last so that it veils any terrain within 0.3 units of its place.
  p.glow(fog, p.unit() * 0.3f, Color{0.95f, 0.93f, 0.88f, 0.7f});
}

// ============================================================================
// The bad ending
// ============================================================================

void paint_bad_ending(P& p, const std::string& ending) {
  // Never black: the estate under a blood-red dusk, the house fallen, a crow on a dead tree.
  p.vertical_gradient(p.area(0, 0, 1, 0.6f), Color::hex(0x3A1410), Color::hex(0xB0502A));
  p.glow(p.at(0.5f, 0.58f), p.unit() * 0.5f, Color{1.f, 0.45f, 0.15f, 0.45f});
  // The sun's centre is just above the ground line at 0.6. The hill and ground painted next cover
  // its lower part, which is what makes it look half set.
  p.circle(p.at(0.5f, 0.58f), p.unit() * 0.09f, Color::hex(0xD86A30));
  p.ink_hill(-0.1f * p.width(), 1.1f * p.width(), p.height() * 0.6f, p.height() * 0.1f, 80,
             Color::hex(0x2A1210).with_alpha(0.9f));
  paint_ground(p, 0.6f, Color::hex(0x1E120C), Color::hex(0x4A2A1A));
  // The four figures shrink from left to right, to 1, 0.85, 0.7 and 0.55 of the first one's
  // height, as if walking away one behind another.
  if (ending == "family_scattered") {
    for (int i = 0; i < 4; ++i)
      p.figure(p.at(0.2f + 0.2f * float(i), 0.62f + 0.02f * float(i % 2)),
               p.height() * 0.12f * (1.f - 0.15f * float(i)), Color::hex(0x2A1A12), false);
  }
  paint_house(p, p.area(0.2f, 0.52f, 0.4f, 0.14f), true, 81, false);
  // These endings set the fallen house on fire, with a dull brown glow over the flame for smoke.
  // Any other ending, an empty one included, shows the ruin without fire.
  if (ending == "black_wind_burned_manor" || ending == "debt_sold_manor" || ending == "grain_market_case") {
    p.flame(p.at(0.45f, 0.52f), p.unit() * 0.12f, p.unit() * 0.2f);
    p.glow(p.at(0.45f, 0.45f), p.unit() * 0.3f, Color{0.2f, 0.15f, 0.12f, 0.5f});
  }
  p.tree(p.at(0.8f, 0.78f), p.height() * 0.35f, StandInPainter::Tree::Bare, 82, INK);
  // The crow is a body and a smaller head to its left, in the same ink as the tree, so it has to
  // touch a branch to read as perched.
  p.ellipse(p.at(0.76f, 0.56f), {p.unit() * 0.025f, p.unit() * 0.015f}, INK);
  p.circle(p.at(0.745f, 0.55f), p.unit() * 0.01f, INK);
  p.stones(p.area(0, 0.85f, 1, 0.1f), 12, 83, Color::hex(0x4A3A30));
  // A thin red sheet over everything binds the scene together; like the hour's veil it only works
  // as the last step.
  p.rect(p.area(0, 0, 1, 1), Color{0.2f, 0.02f, 0.02f, 0.12f});
}

// ============================================================================
// The hub's rooms
// ============================================================================

void paint_room_inner(P& p) {
  // Mud walls, a window of dusty light, the door, the kang and the fire seed's shelf.
  p.vertical_gradient(p.area(0, 0, 1, 0.62f), Color::hex(0x5A4030), Color::hex(0x8A6A48));
  // The floor meets the wall at 0.62. The posts and the window's fading light are measured to end
  // at that height, so moving the line means changing them too.
  p.vertical_gradient(p.area(0, 0.62f, 1, 0.38f), Color::hex(0x8C7256), Color::hex(0x4A3424));
  p.rect(p.area(0, 0.03f, 1, 0.02f), shade(WOOD, 0.2f));
  for (float x : {0.3f, 0.68f}) p.rect(p.area(x, 0.05f, 0.02f, 0.57f), shade(WOOD, 0.1f));  // the posts
  p.glow(p.at(0.87f, 0.62f), p.unit() * 0.3f, Color{1.f, 0.6f, 0.25f, 0.3f});
  const Rect2 win = p.area(0.36f, 0.12f, 0.26f, 0.14f);
  p.rect(win, Color::hex(0xD9B77A).with_alpha(0.85f));
  for (int i = 1; i < 4; ++i)
    p.line({win.pos.x + win.size.x * float(i) / 4, win.pos.y},
           {win.pos.x + win.size.x * float(i) / 4, win.pos.y + win.size.y}, WOOD, 5);
  // The light starts at the window's foot, 0.12 + 0.14 = 0.26, and spreads until it fades out at
  // the floor line.
  p.polygon_gradient({p.at(0.36f, 0.26f), p.at(0.62f, 0.26f), p.at(0.8f, 0.62f), p.at(0.2f, 0.62f)},
                     p.height() * 0.26f, Color{0.85f, 0.72f, 0.48f, 0.2f}, p.height() * 0.62f,
                     Color{0.85f, 0.72f, 0.48f, 0.0f});
  // The door out to the yard (hotspot at 0.05, 0.2).
  p.rect(p.area(0.05f, 0.2f, 0.2f, 0.24f), shade(WOOD, 0.1f));
  // The door's leaf is inset by 0.02 on three sides of the dark frame and shares its foot at 0.44;
  // the line down its middle makes it double.
  p.rect(p.area(0.07f, 0.22f, 0.16f, 0.22f), Color::hex(0xB08A5A).with_alpha(0.55f));
  p.line(p.at(0.15f, 0.22f), p.at(0.15f, 0.44f), shade(WOOD, 0.1f), 4);
  // The kang along the left wall.
  p.rect(p.area(0, 0.5f, 0.34f, 0.12f), Color::hex(0x7A5A3A));
  // The lighter ledge covers the joint between the kang's front and the wall, and the rounded
  // bolster lies directly on it, ending at 0.5.
  p.rect(p.area(0, 0.49f, 0.34f, 0.02f), Color::hex(0x8C7256));
  p.rounded_rect(p.area(0.03f, 0.46f, 0.14f, 0.04f), 8, Color::hex(0x6B3A22));
  // The rice vat's and the stove's places: their markers draw the things themselves (the hub's hotspots),
  // the room keeps the floor they stand on, the hearth's wall and its glow.
  p.ground_shadow(p.at(0.44f, 0.5f), p.width() * 0.09f);
  p.rect(p.area(0.75f, 0.5f, 0.25f, 0.2f), Color::hex(0x4A3424).with_alpha(0.6f));
  p.glow(p.at(0.88f, 0.66f), p.unit() * 0.12f, Color{1.f, 0.55f, 0.2f, 0.35f});
  // The fire seed's lamp on its shelf (0.8, 0.108).
  p.rect(p.area(0.78f, 0.165f, 0.16f, 0.01f), WOOD);
  // The glow goes behind the flame, and both stand over the shelf painted just before at 0.165.
  // They have to move together if the fire seed's hotspot moves.
  p.glow(p.at(0.86f, 0.14f), p.unit() * 0.09f, Color{1.f, 0.7f, 0.3f, 0.5f});
  p.flame(p.at(0.86f, 0.16f), p.width() * 0.02f, p.height() * 0.025f);
}

void paint_room_outer(P& p) {
  // The yard: the house with its door, the drying rack, a dry tree.
  paint_sky(p, 0.42f, "day", 90);
  // The ground starts at the horizon given to the sky above. The house's wall ends at the same
  // 0.42, so it stands on that line.
  paint_ground(p, 0.42f, Color::hex(0x3F2C1F), EARTH);
  paint_house(p, p.area(0.6f, 0.24f, 0.38f, 0.18f), false, 91);
  // The water vat's and the drying mat's places are their markers' (the hub's hotspots): the yard keeps
  // the trodden ground under them and the rack beside.
  p.ellipse(p.at(0.58f, 0.59f), {p.width() * 0.16f, p.height() * 0.035f},
            Color::hex(0x5A4030).with_alpha(0.45f));
  p.ground_shadow(p.at(0.75f, 0.53f), p.width() * 0.07f);
  // The rack is built in order: posts, two rails, then the strips hung from 0.49, the height of
  // the upper rail. The strips come last so that they cover the rails.
  p.line(p.at(0.16f, 0.62f), p.at(0.16f, 0.47f), WOOD, p.unit() * 0.015f);
  p.line(p.at(0.38f, 0.62f), p.at(0.38f, 0.47f), WOOD, p.unit() * 0.015f);
  for (int i = 0; i < 2; ++i)
    p.line(p.at(0.15f, 0.49f + 0.05f * float(i)), p.at(0.39f, 0.49f + 0.05f * float(i)), WOOD,
           p.unit() * 0.01f);
  for (int i = 0; i < 5; ++i)
    p.rect(p.area(0.18f + 0.04f * float(i), 0.49f, 0.025f, 0.06f + 0.02f * P::noise(92, i)),
           i % 2 ? RED : Color::hex(0xC9A24A));
  p.tree(p.at(0.08f, 0.5f), p.height() * 0.2f, StandInPainter::Tree::Bare, 93, INK);
  p.grass(p.area(0, 0.65f, 1, 0.35f), 24, 94, Color::hex(0x6E6A3A));
}

void paint_room_manor(P& p) {
  // The estate from above the wall: the tea house, fields, workshop, works, warehouse and the trade road.
  paint_sky(p, 0.16f, "day", 95);
  // The horizon is as high as 0.16 because the estate is seen from above and needs most of the
  // picture as ground for its buildings.
  paint_ground(p, 0.16f, Color::hex(0x4A3424), Color::hex(0x9A7B53));
  // The trade road leaving at the top (0.34, 0.17).
  p.polygon({p.at(0.4f, 0.16f), p.at(0.48f, 0.16f), p.at(0.6f, 0.7f), p.at(0.4f, 0.7f)},
            Color::hex(0xB8955E).with_alpha(0.7f));
  // A marker post and one small figure stand at the far end of the road, where their size tells
  // how distant it is.
  p.rect(p.area(0.36f, 0.19f, 0.05f, 0.07f), WOOD);
  p.figure(p.at(0.45f, 0.2f), p.height() * 0.05f, MUD, false);
  // Fields in rows (0.35, 0.36).
  for (int i = 0; i < 4; ++i)
    p.polygon(
        {p.at(0.33f + 0.01f * float(i), 0.37f + 0.035f * float(i)), p.at(0.58f, 0.37f + 0.035f * float(i)),
         p.at(0.6f, 0.395f + 0.035f * float(i)), p.at(0.31f + 0.01f * float(i), 0.395f + 0.035f * float(i))},
        i % 2 ? Color::hex(0x55602E) : Color::hex(0x6F7A3E));
  // The tea house (0.02, 0.19) with its pennant, the warehouse (0.7, 0.22), the building works (0.6, 0.3),
  // the workshop (0.68, 0.48) and the role book's hall (0.795, 0.385).
  paint_house(p, p.area(0.03f, 0.26f, 0.18f, 0.09f), false, 96);
  // The pennant's fourth point is raised to 0.245 between corners at 0.26, which cuts the
  // swallowtail notch in its lower edge.
  p.polygon(
      {p.at(0.19f, 0.2f), p.at(0.22f, 0.2f), p.at(0.22f, 0.26f), p.at(0.205f, 0.245f), p.at(0.19f, 0.26f)},
      RED);
  paint_house(p, p.area(0.71f, 0.26f, 0.18f, 0.08f), false, 97);
  // Two posts and a crossbar form the building works' scaffold, with loose stones between its
  // feet.
  p.rect(p.area(0.62f, 0.34f, 0.02f, 0.1f), WOOD);
  p.rect(p.area(0.76f, 0.34f, 0.02f, 0.1f), WOOD);
  p.line(p.at(0.62f, 0.345f), p.at(0.78f, 0.345f), WOOD, p.unit() * 0.012f);
  p.stones(p.area(0.63f, 0.41f, 0.14f, 0.03f), 8, 98, Color::hex(0x9A8A72));
  paint_house(p, p.area(0.7f, 0.53f, 0.2f, 0.09f), false, 99);
  // The forge-like glow is set after the workshop, low on its front, so it shines on the wall
  // instead of behind it.
  p.glow(p.at(0.8f, 0.6f), p.unit() * 0.08f, Color{1.f, 0.5f, 0.2f, 0.4f});
  paint_house(p, p.area(0.8f, 0.43f, 0.17f, 0.07f), false, 100);
  p.rect(p.area(0.02f, 0.64f, 0.96f, 0.014f), Color::hex(0x3A281C));
}

void paint_room_world(P& p) {
  // The wide world: the county's walls, the back mountain, the dry riverbed and the wild beyond.
  paint_sky(p, 0.28f, "day", 101);
  // The sky's gradient runs 0.02 past its horizon of 0.28, which is exactly where this ground
  // begins.
  paint_ground(p, 0.3f, Color::hex(0x51392A), Color::hex(0xA9875C));
  // The county (0.55, 0.25): walls and a gate tower on the skyline.
  p.rect(p.area(0.56f, 0.26f, 0.2f, 0.05f), shade(MUD, 0.1f));
  p.rect(p.area(0.63f, 0.22f, 0.06f, 0.05f), shade(MUD, 0.2f));
  // The roof reaches from 0.2 to 0.225 and so laps slightly over the tower's top at 0.22, leaving
  // no strip of sky between.
  p.roof(p.area(0.62f, 0.2f, 0.08f, 0.025f), TILE, INK);
  // The back mountain (0.72, 0.33) with pines.
  p.ink_hill(0.62f * p.width(), 1.05f * p.width(), p.height() * 0.43f, p.height() * 0.12f, 102,
             Color::hex(0x2E3A26).with_alpha(0.9f));
  for (int i = 0; i < 4; ++i)
    p.tree(p.at(0.72f + 0.06f * float(i), 0.42f), p.height() * 0.06f, StandInPainter::Tree::Pine, 103 + i,
           Color::hex(0x1C2A1A));
  // The riverbed (0.48, 0.44) winding down, the wild (0.72, 0.43) of stones and dry grass.
  p.river({p.at(0.2f, 0.32f), p.at(0.45f, 0.44f), p.at(0.6f, 0.52f), p.at(0.35f, 0.62f), p.at(0.1f, 0.75f)},
          p.unit() * 0.04f, Color::hex(0xC7A574), light(Color::hex(0xC7A574), 0.3f));
  // The riverbed above is drawn with the river call but in sand colour instead of water, so it
  // reads as dry. The stones go on afterwards to lie in the bed.
  p.stones(p.area(0.4f, 0.45f, 0.2f, 0.08f), 10, 107, Color::hex(0x8A7A6A));
  p.grass(p.area(0.7f, 0.46f, 0.28f, 0.12f), 16, 108, Color::hex(0x8A7A4A));
  p.tree(p.at(0.9f, 0.6f), p.height() * 0.12f, StandInPainter::Tree::Bare, 109, INK);
}

}  // namespace

// ============================================================================
// Dispatch and captions
// ============================================================================

void StandInScenes::paint(const std::string& scene, const Value& params, StandInPainter& p) {
  // Names are compared exactly and in turn. Only some painters are given params; for the others
  // anything the caller passes has no effect beyond choosing the scene.
  if (scene == "market_square") return paint_market_square(p, params);
  if (scene == "shop_front") return paint_shop_front(p, text_of(params, "shop", "grain"), params);
  if (scene == "kitchen") return paint_kitchen(p, params);
  if (scene == "hunting_ground") return paint_hunting_ground(p, params);
  if (scene == "story_scene")
    return paint_story_scene(p, text_of(params, "place", "ruined_house"), text_of(params, "time", "day"));
  if (scene == "tea_house_hall") return paint_tea_house_hall(p);
  if (scene == "wasteland_terrain") return paint_wasteland_terrain(p, params);
  if (scene == "bad_ending") return paint_bad_ending(p, text_of(params, "ending"));
  if (scene == "hub_room") {
    // A hub room that is missing or unknown ends in the yard, so the hub has a backdrop whatever
    // the page asks for.
    const std::string room = text_of(params, "room", "home_outer");
    if (room == "home_inner") return paint_room_inner(p);
    if (room == "manor") return paint_room_manor(p);
    if (room == "world") return paint_room_world(p);
    return paint_room_outer(p);
  }
  // An unknown scene shows an ordinary field by day rather than leaving the picture unpainted.
  paint_story_scene(p, "field", "day");
}

std::vector<StandInCaption> StandInScenes::captions(const std::string& scene, const Value& params) {
  std::vector<StandInCaption> out;
  // An absent sign becomes an empty string. The shop and the tea hall add their caption
  // regardless, while the story and the bad ending leave it out when there are no words.
  const std::string sign = text_of(params, "sign");
  if (scene == "shop_front") {
    // The boxes are fractions of the whole picture and do not read the params that move painted
    // parts. This one lies inside the sign board as painted with the default span.
    out.push_back({sign, {0.16f, 0.235f, 0.68f, 0.105f}, 0.075f, gfx::FontRole::Brush, GOLD, INK});
    // The shop's default here is empty, while paint uses "grain"; both mean "not the pawnshop", so
    // picture and words still agree.
    if (text_of(params, "shop") == "pawn")
      out.push_back({"当", {0.4f, 0.64f, 0.2f, 0.135f}, 0.1f, gfx::FontRole::Brush, DEEP_RED});
  } else if (scene == "tea_house_hall") {
    out.push_back({sign, {0.31f, 0.37f, 0.38f, 0.25f}, 0.17f, gfx::FontRole::Brush, GOLD, INK});
    out.push_back({"茶", {0.47f, 0.1f, 0.06f, 0.13f}, 0.1f, gfx::FontRole::Brush, PAPER});
  } else if (scene == "hunting_ground") {
    out.push_back({"体力", {0.545f, 0.366f, 0.11f, 0.032f}, 0.022f, gfx::FontRole::SansBold, PAPER, INK});
    // The box for the way down sits by the upper left corner of the default retreat area at 0.025,
    // 0.865, close to the painted signpost.
    out.push_back({"下山", {0.01f, 0.86f, 0.11f, 0.03f}, 0.02f, gfx::FontRole::SansBold, PAPER, INK});
  } else if (scene == "story_scene" && !sign.empty()) {
    out.push_back({sign, {0.05f, 0.06f, 0.9f, 0.14f}, 0.09f, gfx::FontRole::Brush, STORY_GOLD, INK});
  } else if (scene == "bad_ending" && !sign.empty()) {
    out.push_back({sign, {0.05f, 0.08f, 0.9f, 0.14f}, 0.08f, gfx::FontRole::Brush, STORY_GOLD, INK});
  }
  return out;
}

// ============================================================================
// Words to places
// ============================================================================

namespace {
// Plain substring search, case-sensitive, stopping at the first hit. A word also matches inside a
// longer one: "farewell" contains "well". Chinese words match whole characters, since in UTF-8 one
// character's bytes cannot begin in the middle of another's.
bool has(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (text.find(w) != std::string::npos) return true;
  return false;
}
}  // namespace

// The order of the tests settles texts that fit several places. "night market" gives the manor,
// because "night" is tried long before "market". A new word should be checked against the lists
// above it as well as its own.
std::string StandInScenes::place_of(const std::string& text) {
  if (has(text, {"夜", "火把", "黑风", "篱墙", "防", "工棚", "流民", "以工代赈", "仓", "天亮", "庄", "manor",
                 "raid", "night", "wall", "warehouse", "aftermath", "relief", "shed"}))
    return "manor";
  if (has(text, {"河", "草根", "roots", "river"})) return "riverbed";
  if (has(text, {"井", "救命水", "well"})) return "well";
  if (has(text, {"灶", "餐", "meal", "hearth"})) return "hearth";
  // The words of the land come before the market's, so a text with both "harvest" and "order" is
  // set in the field.
  if (has(text, {"荒地", "薯", "田", "藤", "起", "dead_land", "potato", "harvest", "field"})) return "field";
  if (has(text, {"市", "集", "粮价", "粮账", "摊", "订单", "告示", "market", "order", "stall"}))
    return "market";
  if (has(text, {"山", "mountain"})) return "mountain";
  // Text without a known word, empty text included, is set at the ruined house, the same place
  // that paint assumes when none is named.
  return "ruined_house";
}

std::string StandInScenes::time_of(const std::string& text) {
  // The morning after a night comes first: "夜袭之后 天亮" is dawn.
  if (has(text, {"醒", "天亮", "拂晓", "晨", "dawn", "wake", "aftermath"})) return "dawn";
  // Reached only when no morning word was found. For "raid_aftermath" the dawn test has already
  // answered through "aftermath", while place_of still gives the manor through "raid".
  if (has(text, {"夜", "火把", "黑风", "night", "raid"})) return "night";
  if (has(text, {"暮", "黄昏", "傍晚", "dusk", "一程", "初定", "summary"})) return "dusk";
  return "day";
}

// Returns two colours, the food first and the pieces in it second, written in the seven-character
// form that hex_or accepts, so the pair can be passed to the kitchen as its "pot".
Value StandInScenes::dish_colors(const std::string& name) {
  // The pot shows what is in it: sweet potato orange, millet yellow, greens, meat, plain porridge.
  if (has(name, {"红薯", "薯"})) return Value::array({"#D9803A", "#8E4A1E"});
  // What a dish is made of is tested before what kind of dish it is, so "肉汤", a meat soup, gets
  // the meat's colours and not the soup's.
  if (has(name, {"肉", "腊"})) return Value::array({"#8E3A24", "#D9B77A"});
  if (has(name, {"野菜", "菜", "草"})) return Value::array({"#9AA65A", "#35572C"});
  if (has(name, {"粟", "小米", "黍"})) return Value::array({"#E0B84A", "#B8902A"});
  if (has(name, {"汤", "羹"})) return Value::array({"#B88A5A", "#6B4E36"});
  if (has(name, {"饼", "馍", "糕"})) return Value::array({"#D4A050", "#8C6F4F"});
  // A name with none of these words, or an empty one, gets the pale colours of plain porridge, so
  // the pair is never empty.
  return Value::array({"#E6D2A6", "#B8A078"});
}

}  // namespace tv::ui
