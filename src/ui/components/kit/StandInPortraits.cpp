/*
 * Paints a head-and-shoulders portrait for a person's id, using a look from a fixed table or, for
 * an id the table lacks, one worked out from the id's hash. Either way the look goes to bust(),
 * which sets up a square Frame, measures the Head once and hands both to the painting steps. The
 * steps share no state but the painter and overlap on purpose, so their order decides what hides
 * what. The table is built on first use and kept, which lets lookups hand out pointers into it.
 * Pictures named by file are first turned into an id by the name inside the file name.
 */
#include "ui/components/kit/StandInPortraits.h"

// Sections: looks · the bust (ground, robe, head, hair, face, feature) ·
// the people · looks worked out from an id.

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "ui/components/kit/StandInPainter.h"
#include "ui/components/kit/StandInShapes.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;
using P = StandInPainter;
using S = StandInShapes;
constexpr float PI = 3.14159265f;

Color hex(uint32_t v) { return Color::hex(v); }
Color shade(Color c, float f) { return UIStyle::darkened(c, f); }
Color light(Color c, float f) { return UIStyle::lightened(c, f); }

// ============================================================================
// Looks
// ============================================================================

enum class Age { Child, Youth, Adult, Old };
// front_hair() has a case for each style and back_hair() for those with something to show behind
// the head. Shaved also thickens the brows in face().
enum class Hair { Topknot, LowBun, TwinBuns, Sparse, Scarf, Cap, Shaved, Hood, Messy };
// One mark per person, painted last. A feature can reach beyond its own drawing: Moustache also
// turns the eyes into slits in face().
enum class Feature {
  None,
  Beard,
  Moustache,
  Scar,
  HerbPin,
  Flower,
  BowString,
  Headband,
  StrawHat,
  Mole,
  BrushBehindEar,
  Patch,
  Jade
};

// The table and look_from() fill this by position, so moving or inserting a field shifts the
// values after it. The last two fields have defaults and may be left off the end of a row.
struct Look {
  Age age;
  bool woman;
  Hair hair;
  Color robe;
  // Also the cloth of the scarf and the hood, so headgear matches the collar.
  Color collar;
  Feature feature;
  Color ground;
  Color hair_colour = hex(0x1A140F);
  Color skin = hex(0xD8AA80);
};

// A square of side `s` standing at the foot of the picture: all parts of the bust are placed in it.
struct Frame {
  // Held by reference, so a Frame must not outlive the painter it was made for.
  P& p;
  float ox, oy, s;
  // Turns fractions of the square into picture coordinates. In a picture 200 wide and 300 tall, s
  // is 200 and the origin is (0, 100), so at(0.5, 0.4) is (100, 180). Values above 1 are allowed
  // and fall past the square's edge.
  Vec2 at(float x, float y) const { return {ox + s * x, oy + s * y}; }
  float u(float f) const { return s * f; }
};

// ============================================================================
// The bust
// ============================================================================

struct Head {
  // The centre, with the half-width and half-height in r. Hair, face and most features are
  // measured in these radii, so they follow the head when its size or place changes with age.
  Vec2 c;
  Vec2 r;
};

// A child's head sits lower and is nearly round (0.17 by 0.175), while Adult and Old share the
// default. Lowering the head lowers the robe too, since robe() hangs from it.
Head head_of(const Frame& f, const Look& l) {
  switch (l.age) {
    case Age::Child:
      return {f.at(0.5f, 0.5f), {f.u(0.17f), f.u(0.175f)}};
    case Age::Youth:
      return {f.at(0.5f, 0.41f), {f.u(0.15f), f.u(0.185f)}};
    default:
      return {f.at(0.5f, 0.4f), {f.u(0.155f), f.u(0.195f)}};
  }
}

// The gradient covers the whole picture, not just the bust's square, so a wide or tall box has no
// bare strip beside or above the figure.
void ground(P& p, const Frame& f, const Look& l) {
  p.vertical_gradient({{0, 0}, {p.width(), p.height()}}, light(l.ground, 0.25f), shade(l.ground, 0.15f));
  p.glow(f.at(0.5f, 0.42f), f.u(0.5f), light(l.ground, 0.55f).with_alpha(0.8f));
}

// Hangs the robe from the head: for an adult the top edge is 0.4 + 0.195 * 0.9 = 0.5755 of the
// square, the shoulders 0.6955 and the sash 0.8955. The top lies a little above the chin, and
// head() closes the overlap by painting later.
void robe(P& p, const Frame& f, const Look& l, const Head& h) {
  // Half the shoulder width. Child is tested first, so a girl gets the child's 0.3 and not the
  // woman's 0.38.
  const float broad = l.age == Age::Child ? 0.3f : l.woman ? 0.38f : 0.44f;
  const float top = h.c.y + h.r.y * 0.9f;
  const float shoulder = top + f.u(l.age == Age::Child ? 0.1f : 0.12f);
  // The lower corners lie at 1.02, just past the foot of the picture, so the robe's bottom outline
  // does not show as a line across it.
  const Vec2 bottom_l{f.at(0.5f - broad - 0.04f, 1.02f)}, bottom_r{f.at(0.5f + broad + 0.04f, 1.02f)};
  // The neck first, then the robe over it.
  p.rect({{h.c.x - h.r.x * 0.42f, h.c.y + h.r.y * 0.5f}, {h.r.x * 0.84f, top - h.c.y}}, shade(l.skin, 0.1f));
  // Both the painted shape and the clip for the collar and sash, so these cannot drift apart. The
  // heights are already picture coordinates, which is why at() is used here for its x alone.
  const std::vector<Vec2> body = {{h.c.x - f.u(0.08f), top},
                                  {f.at(0.5f - broad, 0).x, shoulder},
                                  bottom_l,
                                  bottom_r,
                                  {f.at(0.5f + broad, 0).x, shoulder},
                                  {h.c.x + f.u(0.08f), top}};
  S::inked_blob(p, body, l.robe);
  // The crossed collar: the left lapel over the right, down to the sash.
  const float sash = std::min(f.at(0, 0.98f).y, shoulder + f.u(0.2f));
  // Cuts lapels and sash to the robe's outline. In a round portrait this clip is set while the
  // disc's clip is still on, so each clip_blob() needs its own unclip() and the disc's must hold
  // again afterwards.
  p.clip_blob(body);
  p.polygon({{h.c.x - f.u(0.08f), top - f.u(0.01f)},
             {h.c.x - f.u(0.02f), top - f.u(0.01f)},
             {h.c.x + f.u(0.16f), sash},
             {h.c.x + f.u(0.07f), sash}},
            l.collar);
  // Starts from the picture's right, the wearer's left, and is painted second so that it lies on
  // top where the two cross. The slightly darker tone keeps them apart.
  p.polygon({{h.c.x + f.u(0.08f), top - f.u(0.01f)},
             {h.c.x + f.u(0.02f), top - f.u(0.01f)},
             {h.c.x - f.u(0.1f), sash - f.u(0.06f)},
             {h.c.x - f.u(0.02f), sash - f.u(0.04f)}},
            shade(l.collar, 0.12f));
  // Deliberately wider than the square; the clip trims it to the robe.
  p.rect({{f.at(0, 0).x, sash}, {f.u(1.2f), f.u(0.05f)}}, shade(l.robe, 0.35f));
  p.unclip();
}

// Paints hair and hood that must lie behind the robe and head, so it has to run before both. What
// stays visible is the part reaching past the head: the LowBun fall is 1.1 radii wide, which
// leaves a rim of about 0.1 on each side.
void back_hair(P& p, const Frame& f, const Look& l, const Head& h) {
  const Color hc = l.hair_colour;
  switch (l.hair) {
    case Hair::LowBun:
      S::inked_ellipse(p, {h.c.x + h.r.x * 0.2f, h.c.y - h.r.y * 0.9f}, {h.r.x * 0.55f, h.r.y * 0.4f}, hc);
      p.blob({{h.c.x - h.r.x * 1.1f, h.c.y},
              {h.c.x, h.c.y - h.r.y * 1.15f},
              {h.c.x + h.r.x * 1.1f, h.c.y},
              {h.c.x + h.r.x * 0.9f, h.c.y + h.r.y * 0.7f},
              {h.c.x - h.r.x * 0.9f, h.c.y + h.r.y * 0.7f}},
             hc);
      break;
    case Hair::TwinBuns:
      for (float side : {-1.f, 1.f})
        S::inked_ellipse(p, {h.c.x + side * h.r.x * 0.85f, h.c.y - h.r.y * 0.8f},
                         {h.r.x * 0.4f, h.r.y * 0.36f}, hc);
      break;
    case Hair::Hood:
      S::inked_blob(p,
                    {{h.c.x - h.r.x * 1.35f, h.c.y + h.r.y * 1.2f},
                     {h.c.x - h.r.x * 1.3f, h.c.y - h.r.y * 0.6f},
                     {h.c.x, h.c.y - h.r.y * 1.35f},
                     {h.c.x + h.r.x * 1.3f, h.c.y - h.r.y * 0.6f},
                     {h.c.x + h.r.x * 1.35f, h.c.y + h.r.y * 1.2f}},
                    l.collar);
      break;
    default:
      break;
  }
  (void)f;
}

// Ears go first so that the face covers their inner part: each spans 0.82 to 1.14 radii from the
// centre, and the face ends at 1. The chin point is exactly one radius below the centre, which
// beard, cord and robe rely on.
void head(P& p, const Look& l, const Head& h) {
  for (float side : {-1.f, 1.f})
    S::inked_ellipse(p, {h.c.x + side * h.r.x * 0.98f, h.c.y + h.r.y * 0.05f}, {h.r.x * 0.16f, h.r.y * 0.18f},
                     l.skin);
  S::inked_blob(p,
                {{h.c.x - h.r.x, h.c.y - h.r.y * 0.2f},
                 {h.c.x - h.r.x * 0.7f, h.c.y - h.r.y * 0.92f},
                 {h.c.x + h.r.x * 0.7f, h.c.y - h.r.y * 0.92f},
                 {h.c.x + h.r.x, h.c.y - h.r.y * 0.2f},
                 {h.c.x + h.r.x * 0.72f, h.c.y + h.r.y * 0.66f},
                 {h.c.x, h.c.y + h.r.y},
                 {h.c.x - h.r.x * 0.72f, h.c.y + h.r.y * 0.66f}},
                l.skin);
}

// Runs after face(), so the hairline lies over the forehead and must stay clear of the eyes.
void front_hair(P& p, const Frame& f, const Look& l, const Head& h) {
  const Color hc = l.hair_colour;
  const float ink_w = S::ink_width(p);
  // Lays a cap over the crown. `low` is how far above the head's centre the sides end, in radii,
  // so a smaller value brings the hair further down. The middle of the hairline is 0.28 higher:
  // with 0.3 the sides end at 0.3 and the middle at 0.58, above the brows.
  auto cap_over = [&](float low, Color c) {
    S::inked_blob(p,
                  {{h.c.x - h.r.x * 1.02f, h.c.y - h.r.y * low},
                   {h.c.x - h.r.x * 0.8f, h.c.y - h.r.y * 0.98f},
                   {h.c.x, h.c.y - h.r.y * 1.12f},
                   {h.c.x + h.r.x * 0.8f, h.c.y - h.r.y * 0.98f},
                   {h.c.x + h.r.x * 1.02f, h.c.y - h.r.y * low},
                   {h.c.x, h.c.y - h.r.y * (low + 0.28f)}},
                  c);
  };
  switch (l.hair) {
    case Hair::Topknot:
      cap_over(0.3f, hc);
      S::inked_ellipse(p, {h.c.x, h.c.y - h.r.y * 1.2f}, {h.r.x * 0.32f, h.r.y * 0.26f}, hc);
      break;
    case Hair::LowBun:
      cap_over(0.25f, hc);
      break;
    case Hair::TwinBuns:
      cap_over(0.35f, hc);
      p.line({h.c.x - h.r.x * 0.2f, h.c.y - h.r.y * 0.7f}, {h.c.x - h.r.x * 0.05f, h.c.y - h.r.y * 0.45f}, hc,
             ink_w);
      break;
    case Hair::Sparse:
      // The two arcs leave out the stretch from 1.25 to 1.75 PI, so the crown stays bare except
      // for the small knot.
      p.arc({h.c.x, h.c.y + h.r.y * 0.1f}, h.r.x * 1.02f, PI * 1.0f, PI * 1.25f, hc, f.u(0.05f));
      p.arc({h.c.x, h.c.y + h.r.y * 0.1f}, h.r.x * 1.02f, PI * 1.75f, PI * 2.0f, hc, f.u(0.05f));
      S::inked_ellipse(p, {h.c.x, h.c.y - h.r.y * 1.0f}, {h.r.x * 0.22f, h.r.y * 0.16f}, hc);
      break;
    case Hair::Scarf:
      cap_over(0.2f, l.collar);
      for (int i = 0; i < 4; ++i)
        p.circle({h.c.x - h.r.x * 0.6f + h.r.x * 0.4f * float(i), h.c.y - h.r.y * 0.7f}, h.r.x * 0.07f,
                 light(l.collar, 0.4f));
      S::inked_blob(p,
                    {{h.c.x + h.r.x * 0.8f, h.c.y - h.r.y * 0.5f},
                     {h.c.x + h.r.x * 1.5f, h.c.y - h.r.y * 0.2f},
                     {h.c.x + h.r.x * 1.1f, h.c.y + h.r.y * 0.1f}},
                    l.collar);
      break;
    case Hair::Cap:
      // Hair first, then the hat over it: the brim sits at 0.62 while the hair comes down to 0.3
      // at the sides, so a band of hair shows underneath.
      cap_over(0.3f, hc);
      S::inked_polygon(p,
                       {{h.c.x - h.r.x * 0.9f, h.c.y - h.r.y * 0.62f},
                        {h.c.x - h.r.x * 0.7f, h.c.y - h.r.y * 1.35f},
                        {h.c.x + h.r.x * 0.7f, h.c.y - h.r.y * 1.35f},
                        {h.c.x + h.r.x * 0.9f, h.c.y - h.r.y * 0.62f}},
                       hex(0x1E1A18));
      for (float side : {-1.f, 1.f})
        p.line({h.c.x + side * h.r.x * 0.8f, h.c.y - h.r.y * 1.05f},
               {h.c.x + side * h.r.x * 1.7f, h.c.y - h.r.y * 1.15f}, hex(0x1E1A18), f.u(0.03f));
      break;
    case Hair::Shaved:
      p.arc({h.c.x, h.c.y}, h.r.x * 0.98f, PI * 1.1f, PI * 1.9f, shade(l.skin, 0.25f), f.u(0.035f));
      break;
    case Hair::Hood:
      cap_over(0.32f, hc);
      break;
    case Hair::Messy:
      cap_over(0.32f, hc);
      // Five tufts at -0.8, -0.4, 0, 0.4 and 0.8 radii. Their feet lie inside the cap and their
      // tips at 1.3 rise above its top at 1.12, so they break its outline.
      for (int i = 0; i < 5; ++i) {
        const float x = h.c.x - h.r.x * 0.8f + h.r.x * 0.4f * float(i);
        p.polygon({{x - h.r.x * 0.15f, h.c.y - h.r.y * 0.95f},
                   {x + h.r.x * 0.05f, h.c.y - h.r.y * 1.3f},
                   {x + h.r.x * 0.18f, h.c.y - h.r.y * 0.9f}},
                  hc);
      }
      break;
  }
}

// Brows, nose, mouth and cheeks are placed from eye_y, so moving the eyes moves them as well. A
// child's eyes are lower and larger.
void face(P& p, const Frame& f, const Look& l, const Head& h) {
  const Color ink = UIStyle::COLOR_INK;
  const float eye_y = h.c.y + h.r.y * (l.age == Age::Child ? 0.05f : -0.02f);
  const float gap = h.r.x * 0.42f;
  // Keyed to the feature and not to one person, so a look made from a hash with a moustache gets
  // these eyes too.
  const bool narrow = l.feature == Feature::Moustache;  // the steward's narrow eyes
  for (float side : {-1.f, 1.f}) {
    const Vec2 e{h.c.x + side * gap, eye_y};
    // The factor `side` mirrors the slant, so on both slits the outer end is the higher one.
    if (narrow)
      p.line({e.x - h.r.x * 0.14f, e.y}, {e.x + h.r.x * 0.14f, e.y - side * h.r.y * 0.02f}, ink, f.u(0.016f));
    else
      p.ellipse(e,
                {h.r.x * (l.age == Age::Child ? 0.12f : 0.09f), h.r.y * (l.age == Age::Child ? 0.1f : 0.07f)},
                ink);
    // Brows: thin for women and children, heavy for a labourer, white for the old.
    const float brow_w =
        l.woman || l.age == Age::Child ? f.u(0.01f) : f.u(l.hair == Hair::Shaved ? 0.03f : 0.02f);
    const Color brow = l.age == Age::Old ? light(l.hair_colour, 0.1f) : ink;
    p.line({e.x - side * h.r.x * 0.18f, e.y - h.r.y * 0.2f},
           {e.x + side * h.r.x * 0.16f, e.y - h.r.y * 0.24f}, brow, brow_w);
  }
  p.line({h.c.x, eye_y + h.r.y * 0.12f}, {h.c.x - h.r.x * 0.05f, eye_y + h.r.y * 0.3f}, shade(l.skin, 0.35f),
         f.u(0.012f));
  p.curve({{h.c.x - h.r.x * 0.2f, eye_y + h.r.y * 0.5f},
           {h.c.x, eye_y + h.r.y * 0.56f},
           {h.c.x + h.r.x * 0.2f, eye_y + h.r.y * 0.5f}},
          hex(0x7A3A2A), f.u(0.014f));
  if (l.woman || l.age == Age::Child)
    for (float side : {-1.f, 1.f})
      p.circle({h.c.x + side * h.r.x * 0.55f, eye_y + h.r.y * 0.3f}, h.r.x * 0.14f,
               hex(0xE07A6A).with_alpha(0.35f));
  // Forehead lines at 0.5 and 0.6 radii and a crease beside each eye. Hair painted later can cover
  // the forehead lines; the Sparse style leaves the brow open for them.
  if (l.age == Age::Old) {
    for (int i = 0; i < 2; ++i)
      p.line({h.c.x - h.r.x * 0.4f, h.c.y - h.r.y * (0.5f + 0.1f * float(i))},
             {h.c.x + h.r.x * 0.4f, h.c.y - h.r.y * (0.5f + 0.1f * float(i))}, shade(l.skin, 0.3f),
             f.u(0.008f));
    for (float side : {-1.f, 1.f})
      p.line({h.c.x + side * h.r.x * 0.62f, eye_y + h.r.y * 0.05f},
             {h.c.x + side * h.r.x * 0.76f, eye_y + h.r.y * 0.12f}, shade(l.skin, 0.3f), f.u(0.008f));
  }
}

// Runs last, so whatever it paints lies over face, hair and robe. Marks on the head use the head's
// radii; those on the clothes use the square and stay put whatever the age.
void feature(P& p, const Frame& f, const Look& l, const Head& h) {
  switch (l.feature) {
    case Feature::None:
      break;
    case Feature::Beard:
      S::inked_blob(p,
                    {{h.c.x - h.r.x * 0.7f, h.c.y + h.r.y * 0.35f},
                     {h.c.x + h.r.x * 0.7f, h.c.y + h.r.y * 0.35f},
                     {h.c.x + h.r.x * 0.4f, h.c.y + h.r.y * 1.3f},
                     {h.c.x, h.c.y + h.r.y * 1.55f},
                     {h.c.x - h.r.x * 0.4f, h.c.y + h.r.y * 1.3f}},
                    light(l.hair_colour, 0.05f));
      // The beard starts at 0.35 radii below the centre and has just covered the mouth that face()
      // painted near 0.5, so the mouth is painted again on top.
      p.curve({{h.c.x - h.r.x * 0.2f, h.c.y + h.r.y * 0.5f},
               {h.c.x, h.c.y + h.r.y * 0.56f},
               {h.c.x + h.r.x * 0.2f, h.c.y + h.r.y * 0.5f}},
              hex(0x7A3A2A), f.u(0.014f));
      break;
    case Feature::Moustache:
      for (float side : {-1.f, 1.f})
        p.brush_stroke({{h.c.x, h.c.y + h.r.y * 0.38f},
                        {h.c.x + side * h.r.x * 0.3f, h.c.y + h.r.y * 0.42f},
                        {h.c.x + side * h.r.x * 0.46f, h.c.y + h.r.y * 0.62f}},
                       f.u(0.025f), l.hair_colour);
      p.brush_stroke({{h.c.x, h.c.y + h.r.y * 0.72f}, {h.c.x, h.c.y + h.r.y * 1.2f}}, f.u(0.02f),
                     l.hair_colour);
      break;
    case Feature::Scar:
      p.line({h.c.x + h.r.x * 0.2f, h.c.y - h.r.y * 0.4f}, {h.c.x + h.r.x * 0.7f, h.c.y + h.r.y * 0.3f},
             hex(0x8E3A2A), f.u(0.02f));
      for (int i = 0; i < 3; ++i) {
        // Places three stitches at a quarter, a half and three quarters of the scar, using the
        // same end points as the line above: t = 0.5 gives (0.45, -0.05) in radii. Move the scar
        // and these factors must move with it.
        const float t = 0.25f + 0.25f * float(i);
        const Vec2 at{h.c.x + h.r.x * (0.2f + 0.5f * t), h.c.y + h.r.y * (-0.4f + 0.7f * t)};
        p.line({at.x - h.r.x * 0.08f, at.y + h.r.y * 0.04f}, {at.x + h.r.x * 0.08f, at.y - h.r.y * 0.04f},
               hex(0x8E3A2A), f.u(0.01f));
      }
      break;
    case Feature::HerbPin:
      p.line({h.c.x - h.r.x * 0.2f, h.c.y - h.r.y * 1.1f}, {h.c.x + h.r.x * 1.1f, h.c.y - h.r.y * 0.9f},
             hex(0xC8A050), f.u(0.02f));
      for (int i = 0; i < 3; ++i)
        S::leaf(p, {h.c.x + h.r.x * (0.7f + 0.15f * float(i)), h.c.y - h.r.y * 0.95f},
                {h.c.x + h.r.x * (0.9f + 0.2f * float(i)), h.c.y - h.r.y * (1.4f - 0.1f * float(i))},
                f.u(0.05f), UIStyle::COLOR_LIFE_GREEN);
      break;
    case Feature::Flower:
      for (int i = 0; i < 5; ++i) {
        // Five petals 72 degrees apart. Both axes use the head's half-width, since mixing in its
        // half-height would stretch the ring into an oval.
        const float a = 2 * PI * float(i) / 5.f;
        p.circle({h.c.x - h.r.x * 0.85f + std::cos(a) * h.r.x * 0.16f,
                  h.c.y - h.r.y * 0.75f + std::sin(a) * h.r.x * 0.16f},
                 h.r.x * 0.12f, hex(0xE8607A));
      }
      p.circle({h.c.x - h.r.x * 0.85f, h.c.y - h.r.y * 0.75f}, h.r.x * 0.08f, hex(0xF2D060));
      break;
    case Feature::BowString:
      // Strap and bow are fixed to the square, since they lie across the body and not the head.
      p.line(f.at(0.12f, 0.7f), f.at(0.82f, 1.02f), hex(0x6A4A2A), f.u(0.03f));
      p.arc(f.at(0.02f, 0.94f), f.u(0.3f), -PI * 0.5f, -PI * 0.1f, hex(0x8A5A2A), f.u(0.045f));
      break;
    case Feature::Headband:
      p.line({h.c.x - h.r.x * 1.02f, h.c.y - h.r.y * 0.5f}, {h.c.x + h.r.x * 1.02f, h.c.y - h.r.y * 0.5f},
             UIStyle::COLOR_STAMP_RED, f.u(0.035f));
      p.brush_stroke({{h.c.x + h.r.x, h.c.y - h.r.y * 0.5f}, {h.c.x + h.r.x * 1.5f, h.c.y - h.r.y * 0.2f}},
                     f.u(0.035f), UIStyle::COLOR_STAMP_RED);
      break;
    case Feature::StrawHat:
      S::inked_ellipse(p, {h.c.x + h.r.x * 1.5f, h.c.y + h.r.y * 1.3f}, {h.r.x * 0.9f, h.r.y * 0.45f},
                       hex(0xC8A860));
      p.line({h.c.x, h.c.y + h.r.y * 0.9f}, {h.c.x + h.r.x * 1.2f, h.c.y + h.r.y * 1.2f}, hex(0x6A4A2A),
             f.u(0.01f));
      break;
    case Feature::Mole:
      p.circle({h.c.x + h.r.x * 0.35f, h.c.y + h.r.y * 0.62f}, h.r.x * 0.07f, UIStyle::COLOR_INK);
      // This feature also brings a pair of gold earrings, so giving it to someone adds both.
      for (float side : {-1.f, 1.f})
        p.circle({h.c.x + side * h.r.x * 1.0f, h.c.y + h.r.y * 0.3f}, h.r.x * 0.09f,
                 UIStyle::COLOR_GRAIN_GOLD);
      break;
    case Feature::BrushBehindEar:
      p.line({h.c.x + h.r.x * 0.7f, h.c.y - h.r.y * 0.7f}, {h.c.x + h.r.x * 1.35f, h.c.y + h.r.y * 0.4f},
             hex(0x8A5A2A), f.u(0.03f));
      S::inked_polygon(p,
                       {{h.c.x + h.r.x * 1.3f, h.c.y + h.r.y * 0.3f},
                        {h.c.x + h.r.x * 1.45f, h.c.y + h.r.y * 0.35f},
                        {h.c.x + h.r.x * 1.45f, h.c.y + h.r.y * 0.6f}},
                       UIStyle::COLOR_INK);
      break;
    case Feature::Patch:
      // A patch on the robe, placed in the square, and a faint smudge on the cheek, placed by the
      // head.
      S::inked_polygon(p, {f.at(0.62f, 0.84f), f.at(0.78f, 0.82f), f.at(0.8f, 0.96f), f.at(0.64f, 0.98f)},
                       hex(0xB89A6A));
      p.circle({h.c.x - h.r.x * 0.5f, h.c.y + h.r.y * 0.55f}, h.r.x * 0.1f, hex(0x8A6A48).with_alpha(0.5f));
      break;
    case Feature::Jade:
      // The cord runs from just under the chin to 0.86, inside the pendant's upper edge, and the
      // pendant is painted second to hide its end.
      p.line({h.c.x, h.c.y + h.r.y * 1.05f}, f.at(0.5f, 0.86f), hex(0x3A6A4A), f.u(0.012f));
      S::inked_ellipse(p, f.at(0.5f, 0.88f), {f.u(0.04f), f.u(0.035f)}, hex(0x6ABA8A));
      break;
  }
}

// Fits the largest square into the picture, centred across and resting on the foot: a box of 300
// by 200 gives s = 200 with origin (50, 0). The order below is the layering from back to front;
// face() before front_hair() lets hair fall over the brow, and back_hair() before robe() keeps it
// behind the shoulders.
void bust(const Look& l, P& p) {
  const float s = std::min(p.width(), p.height());
  const Frame f{p, (p.width() - s) / 2, p.height() - s, s};
  ground(p, f, l);
  const Head h = head_of(f, l);
  back_hair(p, f, l, h);
  robe(p, f, l, h);
  head(p, l, h);
  face(p, f, l, h);
  front_hair(p, f, l, h);
  feature(p, f, l, h);
}

// ============================================================================
// The people
// ============================================================================

struct Person {
  const char* id;
  // Null when no file names this person; id_for_picture() skips such rows.
  const char* picture;  ///< the file stem of the portrait the game names for them, if any
  Look look;
};

// These colours are copied into the table when people() first runs, so they must be set up before
// anything asks for a portrait.
const Color BG_WARM = hex(0xD8B47A);
const Color BG_GREEN = hex(0xA8B48A);
const Color BG_ROSE = hex(0xD8A08A);
const Color BG_GREY = hex(0xA8A090);
const Color BG_BLUE = hex(0x9AA8B4);
const Color WHITE_HAIR = hex(0xE0DCD0);
const Color GREY_HAIR = hex(0x8A8478);

// Built once on the first call and not freed, so pointers into it stay valid until the program
// ends. The order of rows is the order ids() reports and the order in which file names are tried.
const std::vector<Person>& people() {
  static const auto* const list = new std::vector<Person>{
      // The household: the master of the house, his wife the healer, his little sister.
      {"zu",
       "ShenLin",
       {Age::Youth, false, Hair::Topknot, hex(0x2F4A5A), hex(0xE6D8B8), Feature::Jade, BG_WARM}},
      {"vuz",
       "GuQingYi",
       {Age::Youth, true, Hair::LowBun, hex(0x5E8A6A), hex(0xF0E8D0), Feature::HerbPin, BG_GREEN}},
      {"doz",
       "ShenYaya",
       {Age::Child, true, Hair::TwinBuns, hex(0xC8503A), hex(0xF2D8A8), Feature::Patch, BG_ROSE}},
      // Those the roster hires.
      {"lao_dou",
       nullptr,
       {Age::Old, false, Hair::Sparse, hex(0x6A4A2A), hex(0x9A7A4A), Feature::BowString, BG_GREY, GREY_HAIR,
        hex(0xC8906A)}},
      {"shi_tou",
       nullptr,
       {Age::Youth, false, Hair::Messy, hex(0xA88A5A), hex(0x7A6040), Feature::Headband, BG_WARM}},
      // The village.
      {"wang_laohan",
       "WangLaoHan",
       {Age::Old, false, Hair::Sparse, hex(0x5A5A4A), hex(0x8A8A6A), Feature::StrawHat, BG_GREEN, WHITE_HAIR,
        hex(0xC08A60)}},
      {"li_shen",
       "LiShen",
       {Age::Adult, true, Hair::Scarf, hex(0x8A4A5A), hex(0x3A5A8A), Feature::Mole, BG_ROSE}},
      {"zhao_guanjia",
       "ZhaoGuanJia",
       {Age::Adult, false, Hair::Cap, hex(0x2A2A3A), hex(0x6A2A2A), Feature::Moustache, BG_GREY}},
      // Companions the story brings.
      {"tie_niu",
       "TieNiu",
       {Age::Adult, false, Hair::Shaved, hex(0x4A3A2A), hex(0x8A6A48), Feature::Beard, BG_WARM}},
      {"lei_heng",
       nullptr,
       {Age::Adult, false, Hair::Hood, hex(0x3A3A3A), hex(0x5A4A3A), Feature::Scar, BG_GREY}},
      {"niu_mancang",
       nullptr,
       {Age::Adult, false, Hair::Topknot, hex(0x7A6A3A), hex(0xC8B080), Feature::Headband, BG_GREEN}},
      {"shen_ruoyi",
       nullptr,
       {Age::Youth, true, Hair::LowBun, hex(0x6A5A8A), hex(0xE8DCEC), Feature::Flower, BG_BLUE}},
      {"bai_susu",
       nullptr,
       {Age::Youth, true, Hair::Scarf, hex(0xE8E4DA), hex(0x8ABAB0), Feature::HerbPin, BG_GREEN}},
      {"su_wan",
       "SuWan",
       {Age::Adult, true, Hair::LowBun, hex(0x3A5A7A), hex(0xE6D8B8), Feature::BrushBehindEar, BG_BLUE}},
  };
  return *list;
}

// Compares the whole id, case included. The pointer leads into the lasting table, so callers may
// keep it; null means the id has no row.
const Person* find(std::string_view id) {
  for (const Person& p : people())
    if (id == p.id) return &p;
  return nullptr;
}

// ============================================================================
// Looks worked out from an id
// ============================================================================

Look look_from(std::string_view id) {
  const uint32_t h = stable_hash(id);
  const Color robes[] = {hex(0x5A4A3A), hex(0x4A5A6A), hex(0x6A4A4A),
                         hex(0x5A6A4A), hex(0x8A7A5A), hex(0x4A4A5A)};
  const Color grounds[] = {BG_WARM, BG_GREEN, BG_ROSE, BG_GREY, BG_BLUE};
  // Adult is listed twice to take half of the hash values. Child is left out, so a child has to
  // come from the table.
  const Age ages[] = {Age::Youth, Age::Adult, Age::Adult, Age::Old};
  const Age age = ages[h % 4];
  const bool woman = (h >> 2) % 2 == 1;
  const Hair men[] = {Hair::Topknot, Hair::Messy, Hair::Cap, Hair::Shaved};
  const Hair women[] = {Hair::LowBun, Hair::Scarf};
  // An old man is Sparse whatever the hash says; an old woman still picks from the women's styles.
  const Hair hair = age == Age::Old && !woman ? Hair::Sparse
                    : woman                   ? women[(h >> 3) % 2]
                                              : men[(h >> 3) % 4];
  const Feature men_f[] = {Feature::Beard, Feature::Scar, Feature::Headband, Feature::Moustache,
                           Feature::None};
  const Feature women_f[] = {Feature::Flower, Feature::Mole, Feature::HerbPin, Feature::None};
  const Feature feat = woman ? women_f[(h >> 5) % 4] : men_f[(h >> 5) % 5];
  const Color robe = robes[(h >> 8) % 6];
  // Skin is left off and takes the default from Look. Hair colour has to be given, since it
  // depends on age.
  return {age,
          woman,
          hair,
          robe,
          light(robe, 0.55f),
          feat,
          grounds[(h >> 11) % 5],
          age == Age::Old ? GREY_HAIR : hex(0x1A140F)};
}

}  // namespace

// Copies the ids out of the table once, in table order, and hands out the same list on later
// calls.
const std::vector<std::string>& StandInPortraits::ids() {
  static const auto* const out = [] {
    auto* v = new std::vector<std::string>();
    for (const Person& p : people()) v->push_back(p.id);
    return v;
  }();
  return *out;
}

// False does not mean that paint() fails: it still draws a worked-out look for such an id.
bool StandInPortraits::knows(std::string_view id) { return find(id) != nullptr; }

// Finds whose portrait a file path names, by the first row whose stem fits; an empty string means
// nobody. Folders are cut off first, so a name in a folder does not count.
std::string StandInPortraits::id_for_picture(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const Person& p : people())
    if (p.picture != nullptr) {
      // Made only after the null test, because a string_view cannot be built from a null pointer.
      const std::string_view stem = p.picture;
      // "000_ShenLin.png", "ShenLin_Half.png", "GuQingYi_Half.png": the name stands in the file's name.
      const size_t at = file.find(stem);
      if (at == std::string_view::npos) continue;
      // The stem must be followed by the end of the name, '_' or '.', so a longer name that merely
      // begins with it is refused. In "000_ShenLin.png" the stem starts at 4 and ends at 11, where
      // '.' stands, giving "zu"; "ShenLinger.png" has 'g' at 7 and fails. The size is compared
      // first so that file[end] is not read past the end.
      const size_t end = at + stem.size();
      if (end == file.size() || file[end] == '_' || file[end] == '.') return p.id;
    }
  return "";
}

void StandInPortraits::paint(std::string_view id, StandInPainter& p, bool round) {
  const Person* person = find(id);
  // One branch yields a table row and the other a temporary, so the result is a temporary Look
  // whose life the const reference extends to the end of the function.
  const Look& look = person != nullptr ? person->look : look_from(id);
  if (!round) return bust(look, p);
  // Half the shorter side, so the disc fits a box of any shape.
  const float r = std::min(p.width(), p.height()) * 0.5f;
  const Vec2 c{p.width() / 2, p.height() / 2};
  // A 24-point outline of the disc, drawn in by 2 so that its edge falls near the gold ring
  // painted over it.
  std::vector<Vec2> disc;
  for (int i = 0; i < 24; ++i)
    disc.push_back({c.x + std::cos(2 * PI * float(i) / 24.f) * (r - 2),
                    c.y + std::sin(2 * PI * float(i) / 24.f) * (r - 2)});
  p.clip_blob(disc);
  bust(look, p);
  p.unclip();
  // Painted after unclip() so that the disc does not cut it. With r = 100 its radius is 95 and its
  // width 8; the lower bounds of 2 keep it visible on small pictures.
  p.ring(c, r - std::max(2.f, r * 0.05f), std::max(2.f, r * 0.08f), UIStyle::COLOR_GRAIN_GOLD);
}

}  // namespace tv::ui
