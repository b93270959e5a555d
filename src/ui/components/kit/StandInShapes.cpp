/*
 * Draws props such as vessels, bundles, plants and cloth from the painter's simple shapes. A prop
 * given a rectangle places its points as fractions of it, so one recipe serves any size, while
 * line widths have a floor that keeps them visible when small. Solid bodies go through the inked
 * helpers, which light a fill from the upper left and then trace its edge. Layering is purely call
 * order: shadow first, then the parts behind, then whatever must cover them. No state is kept
 * here, and irregular details come from seeded noise, so the same arguments ask the painter for
 * the same strokes.
 */
#include "ui/components/kit/StandInShapes.h"

#include <algorithm>
#include <cmath>

#include "ui/components/kit/StandInPainter.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using P = StandInPainter;
constexpr float PI = 3.14159265f;

gfx::Color shade(gfx::Color c, float f) { return UIStyle::darkened(c, f); }
gfx::Color light(gfx::Color c, float f) { return UIStyle::lightened(c, f); }

// The upper left of a shape's bounds: where the light comes from.
gfx::Vec2 lit_corner(const std::vector<gfx::Vec2>& pts, float& reach) {
  // The first point is read unconditionally, so the list must not be empty. Both callers return
  // early below three points.
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (const gfx::Vec2& q : pts) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  // Points spanning x 10 to 110 and y 20 to 70 give a reach of 110 (the longer side, 100, times
  // 1.1) and a light point of (42, 34).
  reach = std::max(x1 - x0, y1 - y0) * 1.1f;
  return {x0 + (x1 - x0) * 0.32f, y0 + (y1 - y0) * 0.28f};
}

}  // namespace

// ============================================================================
// The ink line
// ============================================================================

float StandInShapes::ink_width(const StandInPainter& p) { return std::max(1.5f, p.unit() * 0.022f); }

// Slightly see-through, so a contour takes on a little of the fill beneath it. Callers lower the
// alpha further for finer inner lines.
gfx::Color StandInShapes::ink() { return UIStyle::COLOR_INK.with_alpha(0.88f); }

// Fewer than three points enclose no area, so nothing is drawn; the check also protects lit_corner
// from an empty list.
void StandInShapes::inked_blob(StandInPainter& p, const std::vector<Vec2>& pts, Color c) {
  if (pts.size() < 3) return;
  float reach = 0;
  const Vec2 at = lit_corner(pts, reach);
  p.shaded_blob(pts, light(c, 0.22f), shade(c, 0.22f), at, reach);
  // The contour comes last because its inner half would otherwise be hidden by the fill. Its width
  // never drops below 1.5: a painter unit of 50 would give 1.1 and is raised to 1.5, while 100
  // gives 2.2.
  p.outline_blob(pts, ink(), ink_width(p));
}

void StandInShapes::inked_polygon(StandInPainter& p, const std::vector<Vec2>& pts, Color c) {
  if (pts.size() < 3) return;
  float reach = 0;
  const Vec2 at = lit_corner(pts, reach);
  // The flat colour has to go down first, since the sheen over it has an alpha of only 0.6 and
  // would let the background through. The sheen's ramp starts above the shape's bounds and ends
  // below them whatever their proportions, so neither end shows as a hard step inside the shape.
  p.polygon(pts, c);
  // A sheen from the lit corner down to a shaded foot.
  p.polygon_gradient(pts, at.y - reach * 0.3f, light(c, 0.15f).with_alpha(0.6f), at.y + reach,
                     shade(c, 0.2f).with_alpha(0.6f));
  p.outline_polygon(pts, ink(), ink_width(p));
}

void StandInShapes::inked_ellipse(StandInPainter& p, Vec2 c, Vec2 radii, Color col) {
  // The light point sits up and left of the centre. On a circle the farthest rim point is about
  // 1.53 radii from it, inside the reach of 1.7, so the shading still varies right up to the far
  // edge.
  const Vec2 at{c.x - radii.x * 0.35f, c.y - radii.y * 0.4f};
  p.shaded_ellipse(c, radii, light(col, 0.25f), shade(col, 0.22f), at, std::max(radii.x, radii.y) * 1.7f);
  p.outline_ellipse(c, radii, ink(), ink_width(p));
}

// ============================================================================
// Vessels
// ============================================================================

void StandInShapes::jar(StandInPainter& p, const Rect2& r, Color glaze, Mouth mouth, Color content) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  const float cx = x + w / 2;
  p.ground_shadow({cx, y + h * 0.97f}, w * 0.42f);
  // The body: a wide shoulder over a narrower foot.
  const std::vector<Vec2> body = {{cx - w * 0.3f, y + h * 0.16f},  {cx - w * 0.48f, y + h * 0.45f},
                                  {cx - w * 0.36f, y + h * 0.84f}, {cx - w * 0.24f, y + h * 0.97f},
                                  {cx + w * 0.24f, y + h * 0.97f}, {cx + w * 0.36f, y + h * 0.84f},
                                  {cx + w * 0.48f, y + h * 0.45f}, {cx + w * 0.3f, y + h * 0.16f}};
  inked_blob(p, body, glaze);
  // A glaze band round the shoulder and the drips under it.
  p.clip_blob(body);
  // The band and the drips are laid out over the full width of the rectangle, and only the clip to
  // the body trims them to the curved shoulder.
  p.rect({x, y + h * 0.3f, w, h * 0.05f}, shade(glaze, 0.3f).with_alpha(0.8f));
  for (int i = 0; i < 5; ++i) {
    // Five drips stand at 0.14 to 0.86 of the width. With noise from 0 to 1 they run 0.07 to 0.12
    // of the height down from the band. The noise seed is fixed, so all jars drip in the same
    // pattern.
    const float dx = x + w * (0.14f + 0.18f * float(i));
    p.line({dx, y + h * 0.35f}, {dx, y + h * (0.42f + 0.05f * P::noise(11, i))},
           shade(glaze, 0.3f).with_alpha(0.6f), std::max(1.f, w * 0.025f));
  }
  // The clip must end before the rim is drawn: the rim reaches up to 0.06 of the height while the
  // body starts at 0.16, so its top would be cut away.
  p.unclip();
  // The rim and the mouth.
  const Vec2 mouth_c{cx, y + h * 0.13f};
  const Vec2 rim{w * 0.33f, h * 0.07f};
  inked_ellipse(p, mouth_c, rim, light(glaze, 0.1f));
  // The opening is smaller than the rim ellipse, which leaves a visible lip, thicker in proportion
  // at the front and back than at the sides.
  const Vec2 inner{rim.x * 0.8f, rim.y * 0.62f};
  // The content colour changes its role with the case: the water's surface, the heaped grain or
  // the lid itself. An empty mouth ignores it. There is no default branch, so a new Mouth value
  // draws a bare rim until it gets a case here.
  switch (mouth) {
    case Mouth::Empty:
      p.ellipse(mouth_c, inner, UIStyle::COLOR_INK);
      break;
    case Mouth::Water:
      p.ellipse(mouth_c, inner, shade(content, 0.25f));
      // The surface is smaller than the darker ellipse under it and shifted down. It spans from
      // -0.65 to 0.95 of the inner height radius, so a dark crescent stays at the back and reads
      // as the inside wall above the water.
      p.ellipse({mouth_c.x, mouth_c.y + inner.y * 0.15f}, {inner.x * 0.92f, inner.y * 0.8f}, content);
      p.line({mouth_c.x - inner.x * 0.45f, mouth_c.y}, {mouth_c.x + inner.x * 0.1f, mouth_c.y},
             light(content, 0.55f), std::max(1.5f, h * 0.015f));
      break;
    case Mouth::Grain:
      p.ellipse(mouth_c, inner, UIStyle::COLOR_INK);
      // The heap starts just below the mouth's centre and rises past the inner edge, so the grain
      // stands above the opening. The dark ellipse remains visible in front of it as the hollow.
      p.blob({{mouth_c.x - inner.x, mouth_c.y + inner.y * 0.3f},
              {mouth_c.x - inner.x * 0.4f, mouth_c.y - inner.y * 1.6f},
              {mouth_c.x + inner.x * 0.5f, mouth_c.y - inner.y * 1.5f},
              {mouth_c.x + inner.x, mouth_c.y + inner.y * 0.3f}},
             content);
      grains(p, {mouth_c.x - inner.x * 0.7f, mouth_c.y - inner.y * 1.2f, inner.x * 1.4f, inner.y * 1.2f},
             shade(content, 0.25f), 10, w * 0.025f, 7);
      break;
    case Mouth::Lid:
      // The lid is a little larger than the rim and lifted by 0.02 of the height, so it overlaps
      // the lip; the knob is raised further to stand on top.
      inked_ellipse(p, {mouth_c.x, mouth_c.y - h * 0.02f}, {rim.x * 1.05f, rim.y * 1.1f}, content);
      inked_ellipse(p, {mouth_c.x, mouth_c.y - h * 0.05f}, {rim.x * 0.18f, rim.y * 0.5f},
                    shade(content, 0.2f));
      break;
  }
}

void StandInShapes::bottle(StandInPainter& p, const Rect2& r, Color body, Color content, bool glass) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  const float cx = x + w / 2;
  p.ground_shadow({cx, y + h * 0.97f}, w * 0.38f);
  const std::vector<Vec2> shape = {{cx - w * 0.12f, y + h * 0.08f}, {cx - w * 0.13f, y + h * 0.3f},
                                   {cx - w * 0.44f, y + h * 0.55f}, {cx - w * 0.4f, y + h * 0.95f},
                                   {cx + w * 0.4f, y + h * 0.95f},  {cx + w * 0.44f, y + h * 0.55f},
                                   {cx + w * 0.13f, y + h * 0.3f},  {cx + w * 0.12f, y + h * 0.08f}};
  // Glass needs its own order: a translucent body, the liquid, the highlight, then the contour.
  // inked_blob would paint an opaque body if given an opaque colour, so it serves only the other
  // branch, where content is not used.
  if (glass) {
    p.blob(shape, body.with_alpha(0.45f));
    p.clip_blob(shape);
    // The liquid fills from the widest point of the body down. It is a plain rectangle, so the
    // clip gives it the bottle's outline, and the clip is released before the contour so that the
    // line keeps its full width.
    p.rect({x, y + h * 0.55f, w, h * 0.45f}, content);
    p.line({x, y + h * 0.55f}, {x + w, y + h * 0.55f}, light(content, 0.4f), std::max(1.5f, h * 0.02f));
    p.unclip();
    p.line({cx - w * 0.28f, y + h * 0.5f}, {cx - w * 0.3f, y + h * 0.85f}, Color{1, 1, 1, 0.55f},
           std::max(1.5f, w * 0.06f));
    p.outline_blob(shape, ink(), ink_width(p));
  } else {
    inked_blob(p, shape, body);
  }
  // The stopper.
  inked_polygon(p,
                {{cx - w * 0.1f, y},
                 {cx + w * 0.1f, y},
                 {cx + w * 0.09f, y + h * 0.1f},
                 {cx - w * 0.09f, y + h * 0.1f}},
                UIStyle::COLOR_CRACKED_EARTH);
}

void StandInShapes::bowl(StandInPainter& p, const Rect2& r, Color bowl_c, Color content, bool steam) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  // The rim line anchors the whole drawing: steam and food are measured upwards from it, the
  // bowl's side hangs from it.
  const float cx = x + w / 2, rim_y = y + h * 0.45f;
  p.ground_shadow({cx, y + h * 0.95f}, w * 0.36f);
  if (steam) {
    // The steam is drawn before the food, which hides the lower ends of the wisps so that they
    // seem to rise from behind the heap. Their tops end 0.03 of the height below the rectangle's
    // upper edge, so they stay inside it.
    for (int i = 0; i < 3; ++i) {
      const float sx = cx + w * (-0.2f + 0.2f * float(i));
      p.curve({{sx, rim_y - h * 0.05f},
               {sx + w * 0.05f, rim_y - h * 0.18f},
               {sx - w * 0.04f, rim_y - h * 0.3f},
               {sx + w * 0.03f, rim_y - h * 0.42f}},
              Color{1, 1, 1, 0.55f}, std::max(1.5f, w * 0.025f));
    }
  }
  // The food heaped over the rim, then the bowl's outside over it.
  p.blob({{cx - w * 0.44f, rim_y},
          {cx - w * 0.25f, rim_y - h * 0.16f},
          {cx + w * 0.22f, rim_y - h * 0.17f},
          {cx + w * 0.44f, rim_y}},
         content);
  grains(p, {cx - w * 0.3f, rim_y - h * 0.12f, w * 0.6f, h * 0.1f}, light(content, 0.3f), 8, w * 0.03f, 3);
  // The flat top edge lies exactly on the rim line, where the food's outline ends, so the bowl
  // covers the foot of the heap and any grain that pokes below the rim.
  const std::vector<Vec2> outside = {{cx - w * 0.48f, rim_y},         {cx + w * 0.48f, rim_y},
                                     {cx + w * 0.36f, y + h * 0.78f}, {cx + w * 0.14f, y + h * 0.9f},
                                     {cx - w * 0.14f, y + h * 0.9f},  {cx - w * 0.36f, y + h * 0.78f}};
  inked_blob(p, outside, bowl_c);
  p.line({cx - w * 0.4f, rim_y + h * 0.1f}, {cx + w * 0.4f, rim_y + h * 0.1f}, shade(bowl_c, 0.35f),
         std::max(1.5f, h * 0.025f));
  // Only an outline, because a filled ellipse here would cover the food just above the rim.
  p.outline_ellipse({cx, rim_y}, {w * 0.48f, h * 0.05f}, ink(), ink_width(p));
  // The foot ring.
  p.rect({cx - w * 0.15f, y + h * 0.88f, w * 0.3f, h * 0.05f}, shade(bowl_c, 0.3f));
}

void StandInShapes::pot(StandInPainter& p, const Rect2& r, Color iron, bool lid) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  const float cx = x + w / 2;
  p.ground_shadow({cx, y + h * 0.96f}, w * 0.4f);
  // The ears, then the round body, the rim and the lid with its knob.
  inked_ellipse(p, {x + w * 0.08f, y + h * 0.42f}, {w * 0.08f, h * 0.06f}, shade(iron, 0.1f));
  // The ears are centred near the body's edge and drawn before it, so the body hides their inner
  // part and they look attached.
  inked_ellipse(p, {x + w * 0.92f, y + h * 0.42f}, {w * 0.08f, h * 0.06f}, shade(iron, 0.1f));
  inked_blob(p,
             {{cx - w * 0.4f, y + h * 0.36f},
              {cx + w * 0.4f, y + h * 0.36f},
              {cx + w * 0.42f, y + h * 0.7f},
              {cx + w * 0.2f, y + h * 0.93f},
              {cx - w * 0.2f, y + h * 0.93f},
              {cx - w * 0.42f, y + h * 0.7f}},
             iron);
  // The rim ellipse covers the body's straight top edge. Without a lid, the smaller dark ellipse
  // below leaves a ring of it showing as the lip.
  inked_ellipse(p, {cx, y + h * 0.36f}, {w * 0.42f, h * 0.07f}, light(iron, 0.1f));
  if (lid) {
    inked_blob(p,
               {{cx - w * 0.36f, y + h * 0.35f},
                {cx - w * 0.2f, y + h * 0.2f},
                {cx + w * 0.2f, y + h * 0.2f},
                {cx + w * 0.36f, y + h * 0.35f}},
               shade(iron, 0.05f));
    inked_ellipse(p, {cx, y + h * 0.18f}, {w * 0.07f, h * 0.045f}, UIStyle::COLOR_OLD_WOOD);
  } else {
    p.ellipse({cx, y + h * 0.36f}, {w * 0.34f, h * 0.045f}, UIStyle::COLOR_INK);
  }
}

// ============================================================================
// Bundles and heaps
// ============================================================================

void StandInShapes::sack(StandInPainter& p, const Rect2& r, Color burlap, Color spill) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  const float cx = x + w / 2;
  p.ground_shadow({cx, y + h * 0.96f}, w * 0.44f);
  // The body bulging below a gathered neck, the ears of cloth above the tie.
  const std::vector<Vec2> body = {{cx - w * 0.14f, y + h * 0.26f}, {cx - w * 0.42f, y + h * 0.55f},
                                  {cx - w * 0.44f, y + h * 0.88f}, {cx, y + h * 0.96f},
                                  {cx + w * 0.44f, y + h * 0.88f}, {cx + w * 0.42f, y + h * 0.55f},
                                  {cx + w * 0.14f, y + h * 0.26f}};
  inked_blob(p, body, burlap);
  // The cloth ears overlap the body by 0.01 of the height, and the rope drawn later hides the seam
  // between the two contours.
  inked_blob(p,
             {{cx - w * 0.14f, y + h * 0.27f},
              {cx - w * 0.24f, y + h * 0.06f},
              {cx - w * 0.02f, y + h * 0.16f},
              {cx + w * 0.08f, y + h * 0.04f},
              {cx + w * 0.22f, y + h * 0.1f},
              {cx + w * 0.14f, y + h * 0.27f}},
             light(burlap, 0.06f));
  // The weave and the folds.
  p.clip_blob(body);
  // Each thread rises by 0.02 of the height from left to right, so the weave does not look ruled.
  // The lines cross the full rectangle and rely on the clip to stay on the cloth.
  for (int i = 0; i < 6; ++i)
    p.line({x, y + h * (0.4f + 0.1f * float(i))}, {x + w, y + h * (0.38f + 0.1f * float(i))},
           shade(burlap, 0.15f).with_alpha(0.5f), std::max(1.f, h * 0.008f));
  p.curve({{cx - w * 0.1f, y + h * 0.32f}, {cx - w * 0.2f, y + h * 0.6f}, {cx - w * 0.16f, y + h * 0.85f}},
          shade(burlap, 0.3f), std::max(1.f, w * 0.015f));
  p.unclip();
  // The rope round the neck.
  p.line({cx - w * 0.17f, y + h * 0.26f}, {cx + w * 0.17f, y + h * 0.26f}, UIStyle::COLOR_OLD_WOOD,
         std::max(2.f, h * 0.04f));
  // What it holds, spilt in a little heap at its foot.
  if (spill.a > 0) {
    // A spill colour with zero alpha means nothing is spilt. The heap's right foot lies 0.55 of
    // the width from the centre, 0.05 beyond the rectangle, so neighbours placed edge to edge are
    // slightly overlapped.
    p.blob({{cx + w * 0.05f, y + h},
            {cx + w * 0.25f, y + h * 0.84f},
            {cx + w * 0.45f, y + h * 0.82f},
            {cx + w * 0.55f, y + h}},
           spill);
    grains(p, {cx + w * 0.12f, y + h * 0.85f, w * 0.4f, h * 0.13f}, shade(spill, 0.25f), 9, w * 0.03f, 5);
  }
}

void StandInShapes::sticks(StandInPainter& p, const Rect2& r, Color wood, Color tie, int count) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  p.ground_shadow({x + w / 2, y + h * 0.95f}, w * 0.46f);
  // At least three sticks are drawn whatever the count, which also keeps the division by n below
  // valid for zero or negative input.
  const int n = std::max(3, count);
  // Rows from the back to the front, each stick a long rounded bar with a cut end at the left.
  for (int i = 0; i < n; ++i) {
    const int row = i % 3;
    // The fraction stays below 1, so the last stick stops short of 0.78 of the height. Three
    // sticks lie at 0.28, about 0.45 and about 0.61.
    const float t = float(i) / float(n);
    const float sy = y + h * (0.28f + 0.5f * t);
    const float sx = x + w * (0.04f + 0.05f * float(row) + 0.03f * P::noise(21, i));
    const float len = w * (0.82f - 0.06f * P::noise(22, i));
    const float th = h * 0.16f;
    const Color c = i % 2 ? wood : light(wood, 0.08f);
    // Noise from 0 to 1 becomes a tilt of -0.06 to 0.06. The bar, its grain and its cut end are
    // drawn in one callback so that they tilt together.
    p.turned({sx, sy}, (P::noise(23, i) - 0.5f) * 0.12f, [&] {
      p.rounded_rect({sx, sy - th / 2, len, th}, th / 2, c, ink(), ink_width(p) * 0.8f);
      p.line({sx + len * 0.3f, sy - th * 0.1f}, {sx + len * 0.7f, sy - th * 0.15f}, shade(wood, 0.25f),
             std::max(1.f, th * 0.08f));
      inked_ellipse(p, {sx + th * 0.3f, sy}, {th * 0.3f, th * 0.48f}, light(wood, 0.3f));
      p.outline_ellipse({sx + th * 0.3f, sy}, {th * 0.14f, th * 0.22f}, shade(wood, 0.3f),
                        std::max(1.f, th * 0.06f));
    });
  }
  // Two bands of rope round the bundle.
  for (float f : {0.36f, 0.68f}) {
    // The bands follow after all the sticks because they have to cross over them. They are upright
    // and do not follow the tilt of single sticks.
    p.rounded_rect({x + w * f, y + h * 0.18f, w * 0.07f, h * 0.7f}, w * 0.03f, tie, ink(),
                   ink_width(p) * 0.8f);
    for (int k = 1; k < 4; ++k)
      p.line({x + w * f, y + h * (0.18f + 0.17f * float(k))},
             {x + w * (f + 0.07f), y + h * (0.2f + 0.17f * float(k))}, shade(tie, 0.3f),
             std::max(1.f, h * 0.012f));
  }
}

void StandInShapes::heap(StandInPainter& p, const Rect2& r, Color c, int lumps, int seed) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  p.ground_shadow({x + w / 2, y + h * 0.96f}, w * 0.46f);
  // No lumps means a loose material: one smooth mound with specks. Only this branch passes the
  // seed to grains; the other uses it for the size and place of lumps.
  if (lumps <= 0) {
    inked_blob(p,
               {{x + w * 0.02f, y + h * 0.95f},
                {x + w * 0.25f, y + h * 0.6f},
                {x + w * 0.5f, y + h * 0.42f},
                {x + w * 0.75f, y + h * 0.6f},
                {x + w * 0.98f, y + h * 0.95f}},
               c);
    grains(p, {x + w * 0.2f, y + h * 0.55f, w * 0.6f, h * 0.35f}, shade(c, 0.2f), 14, w * 0.02f, seed);
    return;
  }
  // Back row first, then larger lumps in front.
  for (int i = 0; i < lumps; ++i) {
    // The divisor is kept at 1 or more so that a single lump does not divide zero by zero. With
    // more lumps, t runs from 0 to 1.
    const float t = float(i) / float(std::max(1, lumps - 1));
    // The value cycles through 0, 0.5 and 1, and a higher one makes a lump both larger and lower
    // in the picture, hence nearer. With noise from 0 to 1 the half width s lies between 0.12 and
    // 0.22 of w.
    const float front = float(i % 3) / 2.f;
    const float s = w * (0.12f + 0.06f * front + 0.04f * P::noise(seed, i));
    // A single lump sits at the middle: 0.18 + 0.64 * 0.5 = 0.5. Otherwise half of the position
    // comes from the index and half from noise, so lumps spread from left to right without even
    // gaps. Size, x and y use seed, seed + 1 and seed + 2, so heaps whose seeds are less than
    // three apart share some noise.
    const Vec2 at{x + w * (0.18f + 0.64f * (lumps == 1 ? 0.5f : P::noise(seed + 1, i) * 0.5f + t * 0.5f)),
                  y + h * (0.5f + 0.3f * front + 0.1f * P::noise(seed + 2, i))};
    // The tint follows the same cycle as the depth: dark for the back, plain for the middle, light
    // for the front.
    const Color col = i % 3 == 0 ? shade(c, 0.1f) : i % 3 == 1 ? c : light(c, 0.08f);
    inked_blob(p,
               {{at.x - s, at.y + s * 0.3f},
                {at.x - s * 0.6f, at.y - s * 0.7f},
                {at.x + s * 0.5f, at.y - s * 0.8f},
                {at.x + s, at.y + s * 0.1f},
                {at.x + s * 0.2f, at.y + s * 0.6f}},
               col);
  }
}

void StandInShapes::grains(StandInPainter& p, const Rect2& r, Color c, int count, float size, int seed) {
  for (int i = 0; i < count; ++i) {
    // Even noise indices give x and odd ones y, so no grain shares a value between its two axes or
    // with another grain. Centres are spread over the rectangle, but a speck near the edge can
    // reach past it, as its radii are not subtracted.
    const Vec2 at{r.pos.x + r.size.x * P::noise(seed, i * 2), r.pos.y + r.size.y * P::noise(seed, i * 2 + 1)};
    p.ellipse(at, {size * 0.6f, size * 0.42f}, c);
  }
}

// ============================================================================
// Plants
// ============================================================================

void StandInShapes::leaf(StandInPainter& p, Vec2 base, Vec2 tip, float width, Color c) {
  const Vec2 d = tip - base;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // A leaf without length has no direction, and the normal below would divide by zero.
  if (len <= 0) return;
  // The normal is half the width long. From (0, 0) to (0, -100) with width 20 it is (10, 0), which
  // puts the side points at (10, -45) and (-10, -45). The light sits on this side of the leaf, so
  // it turns with the leaf instead of staying at the upper left.
  const Vec2 n{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
  const Vec2 mid = base + d * 0.45f;
  const std::vector<Vec2> shape = {base, mid + n, tip, mid - n};
  p.shaded_blob(shape, light(c, 0.2f), shade(c, 0.2f), mid + n * 0.5f, len * 0.7f);
  p.outline_blob(shape, ink().with_alpha(0.7f), ink_width(p) * 0.7f);
  p.line(base, base + d * 0.85f, shade(c, 0.35f), std::max(1.f, width * 0.08f));
}

void StandInShapes::tuber(StandInPainter& p, Vec2 from, Vec2 to, float width, Color skin, int seed) {
  const Vec2 d = to - from;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Same guard as in leaf: equal ends would make the normal divide by zero.
  if (len <= 0) return;
  const Vec2 n{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
  // The outline goes down one side and returns along the other. The two sides use slightly
  // different offsets, such as 1.05 against 1.0 at the belly, so the root is not a mirror image of
  // itself.
  const std::vector<Vec2> shape = {
      from, from + d * 0.2f + n * 0.8f, from + d * 0.55f + n * 1.05f, to - d * 0.1f + n * 0.45f,
      to,   to - d * 0.1f - n * 0.45f,  from + d * 0.55f - n * 1.0f,  from + d * 0.2f - n * 0.75f};
  inked_blob(p, shape, skin);
  for (int i = 0; i < 4; ++i) {
    // With noise from 0 to 1 the creases lie between 0.2 and 0.8 of the length and at most 0.6 of
    // the half width off the axis, which keeps them on the skin. The offset of 10 separates the
    // sideways noise from the lengthwise noise.
    const float t = 0.2f + 0.6f * P::noise(seed, i);
    const float side = (P::noise(seed, i + 10) - 0.5f) * 1.2f;
    const Vec2 at = from + d * t + n * side;
    p.curve({at - d * 0.03f, at + n * 0.08f, at + d * 0.03f}, shade(skin, 0.35f),
            std::max(1.f, width * 0.04f));
  }
}

void StandInShapes::sprig(StandInPainter& p, Vec2 base, Vec2 tip, float leaf_size, Color c, int seed) {
  const Vec2 d = tip - base;
  // The middle point is pushed sideways by a twentieth of the vertical extent, so an upright stem
  // bows: one rising by 100 bends 5 to the left. A horizontal stem stays straight.
  p.brush_stroke({base, base + d * 0.5f + Vec2{d.y * 0.05f, 0}, tip}, std::max(2.f, leaf_size * 0.16f),
                 shade(c, 0.3f));
  for (int i = 0; i < 5; ++i) {
    // The leaves sit at 0.25, 0.41, 0.57, 0.73 and 0.89 of the stem, on alternating sides, and
    // shrink towards the tip, the last to 0.52 of the first before noise.
    const float t = 0.25f + 0.16f * float(i);
    const Vec2 at = base + d * t;
    const float side = i % 2 == 0 ? -1.f : 1.f;
    const float s = leaf_size * (1.f - 0.12f * float(i)) * (0.85f + 0.3f * P::noise(seed, i));
    // Leaves point sideways and up the picture whatever the stem's direction, so the result suits
    // stems that grow upwards.
    leaf(p, at, at + Vec2{side * s * 0.9f, -s * 0.55f}, s * 0.55f, i % 2 ? c : light(c, 0.1f));
  }
  leaf(p, tip - d * 0.05f, tip + Vec2{d.x * 0.05f, -leaf_size * 0.6f}, leaf_size * 0.45f, c);
}

// ============================================================================
// Cloth and wood
// ============================================================================

void StandInShapes::cloth_bolt(StandInPainter& p, const Rect2& r, Color cloth, Color stripe) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  p.ground_shadow({x + w / 2, y + h * 0.9f}, w * 0.46f);
  const float top = y + h * 0.3f, bottom = y + h * 0.82f;
  // The end's depth follows the roll's height, not its width. For h = 100 it is 52 * 0.28, about
  // 14.6, so on a rectangle narrower than about 1.2 times its height the end passes the right
  // edge.
  const float end_rx = (bottom - top) * 0.28f;
  // A tongue of cloth unrolled in front, the roll, its band and the spiral of its end.
  inked_polygon(p,
                {{x + w * 0.06f, bottom - h * 0.02f},
                 {x + w * 0.6f, bottom - h * 0.02f},
                 {x + w * 0.5f, y + h * 0.96f},
                 {x + w * 0.02f, y + h * 0.96f}},
                light(cloth, 0.08f));
  // Drawn after the tongue, whose upper edge lies 0.02 of the height inside the roll, so the roll
  // hides the join.
  inked_polygon(
      p, {{x + w * 0.06f, top}, {x + w * 0.88f, top}, {x + w * 0.88f, bottom}, {x + w * 0.06f, bottom}},
      cloth);
  p.rect({x + w * 0.4f, top, w * 0.12f, bottom - top}, stripe);
  p.line({x + w * 0.4f, top}, {x + w * 0.4f, bottom}, ink().with_alpha(0.5f), ink_width(p) * 0.6f);
  p.line({x + w * 0.52f, top}, {x + w * 0.52f, bottom}, ink().with_alpha(0.5f), ink_width(p) * 0.6f);
  inked_ellipse(p, {x + w * 0.88f, (top + bottom) / 2}, {end_rx, (bottom - top) / 2}, light(cloth, 0.15f));
  // Three rings at a quarter, half and three quarters of the end's radii suggest the wound layers.
  for (int i = 1; i < 4; ++i)
    p.outline_ellipse({x + w * 0.88f, (top + bottom) / 2},
                      {end_rx * float(i) / 4, (bottom - top) / 2 * float(i) / 4}, shade(cloth, 0.35f),
                      std::max(1.f, h * 0.012f));
}

void StandInShapes::box(StandInPainter& p, const Rect2& r, Color wood, Color metal) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  p.ground_shadow({x + w / 2, y + h * 0.97f}, w * 0.48f);
  // The front, the lid seen from a little above, the boards and the corner irons.
  inked_polygon(p,
                {{x + w * 0.04f, y + h * 0.34f},
                 {x + w * 0.96f, y + h * 0.34f},
                 {x + w * 0.96f, y + h * 0.95f},
                 {x + w * 0.04f, y + h * 0.95f}},
                wood);
  // The lid's lower edge repeats the front's upper edge and its far edge is shorter, which gives
  // the view from above.
  inked_polygon(p,
                {{x + w * 0.12f, y + h * 0.12f},
                 {x + w * 0.88f, y + h * 0.12f},
                 {x + w * 0.96f, y + h * 0.34f},
                 {x + w * 0.04f, y + h * 0.34f}},
                light(wood, 0.12f));
  for (int i = 1; i < 3; ++i)
    p.line({x + w * 0.04f, y + h * (0.34f + 0.2f * float(i))},
           {x + w * 0.96f, y + h * (0.34f + 0.2f * float(i))}, shade(wood, 0.35f), std::max(1.f, h * 0.015f));
  // Each iron is 0.1 of the width, so the pairs starting at 0.04 and 0.86 end flush with the
  // front's sides at 0.04 and 0.96; the lower row likewise ends on the bottom edge at 0.95.
  for (float fx : {0.04f, 0.86f}) p.rect({x + w * fx, y + h * 0.34f, w * 0.1f, h * 0.12f}, metal);
  for (float fx : {0.04f, 0.86f}) p.rect({x + w * fx, y + h * 0.83f, w * 0.1f, h * 0.12f}, metal);
  p.rounded_rect({x + w * 0.44f, y + h * 0.36f, w * 0.12f, h * 0.14f}, w * 0.02f, metal, ink(),
                 ink_width(p) * 0.7f);
}

void StandInShapes::pouch(StandInPainter& p, const Rect2& r, Color cloth, Color string) {
  const float x = r.pos.x, y = r.pos.y, w = r.size.x, h = r.size.y;
  const float cx = x + w / 2;
  p.ground_shadow({cx, y + h * 0.96f}, w * 0.4f);
  inked_blob(p,
             {{cx - w * 0.1f, y + h * 0.3f},
              {cx - w * 0.4f, y + h * 0.62f},
              {cx - w * 0.3f, y + h * 0.95f},
              {cx + w * 0.3f, y + h * 0.95f},
              {cx + w * 0.4f, y + h * 0.62f},
              {cx + w * 0.1f, y + h * 0.3f}},
             cloth);
  inked_blob(p,
             {{cx - w * 0.1f, y + h * 0.31f},
              {cx - w * 0.22f, y + h * 0.12f},
              {cx, y + h * 0.2f},
              {cx + w * 0.2f, y + h * 0.1f},
              {cx + w * 0.1f, y + h * 0.31f}},
             light(cloth, 0.08f));
  // The tie is wider than the neck and lies on the overlap of body and gathered top, hiding the
  // seam. The loose end below starts within the tie, so the two read as one string.
  p.line({cx - w * 0.13f, y + h * 0.3f}, {cx + w * 0.13f, y + h * 0.3f}, string, std::max(2.f, h * 0.035f));
  p.curve({{cx + w * 0.1f, y + h * 0.3f}, {cx + w * 0.22f, y + h * 0.42f}, {cx + w * 0.18f, y + h * 0.52f}},
          string, std::max(1.5f, h * 0.022f));
}

// ============================================================================
// Marks
// ============================================================================

void StandInShapes::tag(StandInPainter& p, Vec2 centre, float radius, Color c, int dots) {
  p.circle(centre, radius, c);
  p.ring(centre, radius, std::max(1.f, radius * 0.16f), ink());
  // Counts outside 0 to 4 are clamped. With zero the loop does not run, so the division by n is
  // never reached.
  const int n = std::clamp(dots, 0, 4);
  for (int i = 0; i < n; ++i) {
    // One dot sits in the centre; more are spaced evenly on a circle starting at the top. Four
    // dots land at the top, right, bottom and left, two at the top and bottom.
    const float a = n == 1 ? 0.f : 2 * PI * float(i) / float(n) - PI / 2;
    const float d = n == 1 ? 0.f : radius * 0.45f;
    p.circle({centre.x + std::cos(a) * d, centre.y + std::sin(a) * d}, radius * 0.18f, UIStyle::COLOR_INK);
  }
}

}  // namespace tv::ui
