#include "engine/gfx/TextFinder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureButton.h"
#include "engine/gfx/Viewport.h"

namespace tv::gfx {
namespace {

constexpr float kFadedOut = 0.01f;

std::string_view trimmed(std::string_view s) {
  const char* ws = " \t\r\n";
  size_t a = s.find_first_not_of(ws);
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}

bool matches(std::string_view shown, std::string_view wanted, TextMatch match) {
  if (wanted.empty()) return false;
  if (match == TextMatch::Contains) return shown.find(wanted) != std::string_view::npos;
  return trimmed(shown) == trimmed(wanted);
}

void walk_seen(const Control* c, const std::function<void(Control*)>& visit) {
  if (!c->is_visible()) return;  // nothing below a hidden control is seen
  if (TextFinder::is_seen(c)) visit(const_cast<Control*>(c));
  for (Node* n : c->get_children())
    if (auto* k = dynamic_cast<const Control*>(n)) walk_seen(k, visit);
}

// Half a unit of slack: a text that exactly fills its room is not cut.
constexpr float kSlack = 0.5f;
// A box this opaque hides what is under it; one this translucent dims it.
constexpr float kOpaque = 0.85f;
constexpr float kDimming = 0.3f;

bool inside(const Rect2& a, const Rect2& b) {
  return a.pos.x >= b.pos.x - kSlack && a.pos.y >= b.pos.y - kSlack && a.end().x <= b.end().x + kSlack &&
         a.end().y <= b.end().y + kSlack;
}

// Whether the boxes of `covers` together lie over all of `r`: a scrim laid in
// pieces round a cut-out dims a text that straddles two of them. A glyph's
// soft edge may reach a unit past them, as a cover a unit over a text does
// not count.
bool inside_union(const Rect2& r, const std::vector<Rect2>& covers) {
  constexpr float kFringe = 1.f;
  const Rect2 body{r.pos + Vec2{kFringe, kFringe}, r.size - Vec2{2 * kFringe, 2 * kFringe}};
  if (body.size.x <= 0 || body.size.y <= 0) return true;  // a sliver within the fringe
  // Cut the text's box at every cover's edges; each cell must lie under some cover.
  std::vector<float> xs{body.pos.x, body.end().x}, ys{body.pos.y, body.end().y};
  for (const Rect2& c : covers) {
    for (float x : {c.pos.x, c.end().x})
      if (x > body.pos.x && x < body.end().x) xs.push_back(x);
    for (float y : {c.pos.y, c.end().y})
      if (y > body.pos.y && y < body.end().y) ys.push_back(y);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      const Vec2 mid{(xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2};
      const bool under = std::any_of(covers.begin(), covers.end(), [&](const Rect2& c) {
        return mid.x >= c.pos.x && mid.x <= c.end().x && mid.y >= c.pos.y && mid.y <= c.end().y;
      });
      if (!under) return false;
    }
  return true;
}

// Where a text's ink lies: a label's lines, each the box of its glyphs'
// pixels (a short last line, or the spacing under the last line, leaves part
// of the text's box bare); else the whole box.
std::vector<Rect2> ink_of(const SeenText& seen) {
  const auto* label = dynamic_cast<const Label*>(seen.control);
  const std::optional<Control::DrawnText> drawn = seen.control->drawn_text();
  if (label == nullptr || !drawn) return {seen.shown};
  const TextLayout& layout = label->text_layout();
  const Transform2D xf = seen.control->global_transform();
  std::vector<Rect2> out;
  for (const TextLine& line : layout.lines()) {
    Rect2 ink;
    bool any = false;
    for (int g = line.glyph_begin; g < line.glyph_end; ++g) {
      const PlacedGlyph& placed = layout.glyphs()[size_t(g)];
      if (placed.font == nullptr) continue;
      const Glyph& glyph = placed.font->glyph(placed.cp);
      if (!glyph.page) continue;  // a space
      const Rect2 box{{placed.pen.x + glyph.offset.x, drawn->rect.pos.y + placed.pen.y + glyph.offset.y},
                      glyph.src.size};
      if (any) {
        const Vec2 lo{std::min(ink.pos.x, box.pos.x), std::min(ink.pos.y, box.pos.y)};
        const Vec2 hi{std::max(ink.end().x, box.end().x), std::max(ink.end().y, box.end().y)};
        ink = {lo, hi - lo};
      } else {
        ink = box;
      }
      any = true;
    }
    if (!any) continue;
    const Rect2 shown = xf.apply_rect(ink).intersection(seen.shown);
    if (!shown.empty()) out.push_back(shown);
  }
  if (out.empty()) out.push_back(seen.shown);
  return out;
}

float alpha_in_tree(const Control* c) {
  float alpha = c->self_modulate().a;
  for (const Control* a = c; a; a = a->parent_control()) alpha *= a->modulate().a;
  return alpha;
}

// How much of what is under it a control's own drawing hides, and where
// (local coordinates): the fill of its box.
struct Cover {
  float alpha = 0;
  Rect2 rect;
};

Cover box_cover(const StyleBox& box, Vec2 size) {
  if (const auto* flat = std::get_if<StyleBoxFlat>(&box)) {
    if (!flat->draw_center) return {};
    return {flat->bg_color.a, {{}, size}};
  }
  if (const auto* tex = std::get_if<StyleBoxTexture>(&box)) {
    if (!tex->texture || !tex->draw_center) return {};
    // The nine-patch's edges may be shaped; its middle is the picture's body.
    const auto& m = tex->texture_margin;
    const float l = std::min(m[0], size.x / 2), t = std::min(m[1], size.y / 2);
    const float r = std::min(m[2], size.x / 2), b = std::min(m[3], size.y / 2);
    return {tex->modulate.a, {l, t, std::max(0.f, size.x - l - r), std::max(0.f, size.y - t - b)}};
  }
  return {};
}

Cover cover_of(const Control* c) {
  Cover cover;
  if (const auto* rect = dynamic_cast<const ColorRect*>(c)) {
    cover = {rect->color().a, {{}, c->size()}};
  } else if (const auto* panel = dynamic_cast<const Panel*>(c)) {
    cover = box_cover(panel->style(), c->size());
  } else if (const auto* panel_box = dynamic_cast<const PanelContainer*>(c)) {
    cover = box_cover(panel_box->style(), c->size());
  } else if (const auto* button = dynamic_cast<const Button*>(c);
             button && !dynamic_cast<const TextureButton*>(c)) {
    cover = box_cover(button->style(button->draw_state()), c->size());
  }
  cover.alpha *= alpha_in_tree(c);
  return cover;
}

// The cut of `r` by every clipping ancestor of `c` (and `c` itself when it
// clips its own drawing), noting which kinds of clip took something.
Rect2 clipped_by_ancestors(const Control* c, Rect2 r, SeenText& seen) {
  for (const Control* a = c; a; a = a->parent_control()) {
    if (!(a->clip_contents() || a->draws_subtree_as_picture())) continue;
    const Rect2 cut = r.intersection(a->global_transform().apply_rect({{}, a->size()}));
    if (!inside(r, cut)) {
      if (dynamic_cast<const ScrollContainer*>(a)) {
        seen.cut_by_scroll = true;
      } else if (a == c) {
        seen.cut_by_control = true;
      } else {
        seen.cut_by_clip = true;
      }
    }
    r = cut;
  }
  return r;
}

}  // namespace

Rect2 TextFinder::visible_rect(const Control* c) {
  if (!c || !c->is_visible_in_tree()) return {};
  float alpha = c->self_modulate().a;
  for (const Control* a = c; a; a = a->parent_control()) alpha *= a->modulate().a;
  if (alpha <= kFadedOut) return {};
  Rect2 r = c->global_transform().apply_rect({{}, c->size()});
  for (const Control* a = c->parent_control(); a; a = a->parent_control())
    if (a->clip_contents() || a->draws_subtree_as_picture())
      r = r.intersection(a->global_transform().apply_rect({{}, a->size()}));
  if (const Viewport* vp = c->viewport()) r = r.intersection({{}, vp->viewport_size()});
  return r.empty() ? Rect2{} : r;
}

bool TextFinder::is_seen(const Control* c) { return !visible_rect(c).empty(); }

Vec2 TextFinder::tap_point(const Control* c) {
  Rect2 r = visible_rect(c);
  if (r.empty()) return {-1, -1};
  return r.pos + r.size * 0.5f;
}

std::vector<Control*> TextFinder::find_all(const Control* root, std::string_view text, TextMatch match) {
  std::vector<Control*> out;
  if (!root || trimmed(text).empty()) return out;
  walk_seen(root, [&](Control* c) {
    if (matches(c->visible_text(), text, match)) out.push_back(c);
  });
  return out;
}

Control* TextFinder::find(const Control* root, std::string_view text, TextMatch match) {
  auto all = find_all(root, text, match);
  return all.empty() ? nullptr : all.front();
}

std::vector<std::string> TextFinder::visible_texts(const Control* root) {
  std::vector<std::string> out;
  if (!root) return out;
  walk_seen(root, [&](Control* c) {
    std::string t = c->visible_text();
    if (!trimmed(t).empty()) out.push_back(std::move(t));
  });
  return out;
}

}  // namespace tv::gfx

namespace tv::gfx {

std::vector<SeenText> TextFinder::seen_texts(const Control* root) {
  std::vector<SeenText> out;
  if (!root) return out;
  walk_seen(root, [&](Control* c) {
    const std::optional<Control::DrawnText> drawn = c->drawn_text();
    if (!drawn) return;
    std::string text = c->visible_text();
    if (trimmed(text).empty()) return;
    SeenText seen;
    seen.control = c;
    seen.text = std::move(text);
    const Transform2D xf = c->global_transform();
    seen.rect = xf.apply_rect(drawn->rect);
    seen.box = xf.apply_rect({{}, c->size()});
    seen.cut_by_control = drawn->cut;
    Rect2 shown = clipped_by_ancestors(c, seen.rect, seen);
    if (const Viewport* vp = c->viewport()) {
      const Rect2 screen{{}, vp->viewport_size()};
      if (!inside(shown, screen)) seen.cut_by_screen = true;
      shown = shown.intersection(screen);
    }
    if (shown.empty()) return;
    seen.shown = shown;
    out.push_back(std::move(seen));
  });
  // What is drawn above each text: the controls after it in drawing order.
  Viewport* vp = root->viewport();
  if (vp == nullptr || out.empty()) return out;
  const std::vector<Control*> order = vp->controls_in_draw_order();
  std::unordered_map<const Control*, size_t> rank;
  for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
  struct Above {
    size_t rank;
    const Control* control;
    float alpha;
    Rect2 rect;
  };
  std::vector<Above> covers;
  for (size_t i = 0; i < order.size(); ++i) {
    const Cover cover = cover_of(order[i]);
    if (cover.alpha < kDimming || cover.rect.empty()) continue;
    Rect2 r = order[i]->global_transform().apply_rect(cover.rect).intersection(visible_rect(order[i]));
    if (!r.empty()) covers.push_back({i, order[i], cover.alpha, r});
  }
  std::vector<SeenText> kept;
  for (SeenText& seen : out) {
    auto at = rank.find(seen.control);
    bool hidden = false;
    if (at != rank.end()) {
      std::vector<Rect2> dimmers;
      for (const Above& above : covers) {
        if (above.rank <= at->second) continue;
        const Rect2 cut = seen.shown.intersection(above.rect);
        if (cut.size.x <= 1 || cut.size.y <= 1) continue;
        if (above.alpha < kOpaque) {
          dimmers.push_back(above.rect);
          continue;
        }
        if (inside(seen.shown, above.rect)) {
          hidden = true;
          break;
        }
        if (seen.covered_by == nullptr) seen.covered_by = above.control;
      }
      if (!dimmers.empty()) {
        const std::vector<Rect2> ink = ink_of(seen);
        seen.dimmed =
            std::all_of(ink.begin(), ink.end(), [&](const Rect2& r) { return inside_union(r, dimmers); });
      }
    }
    if (!hidden) kept.push_back(std::move(seen));
  }
  return kept;
}

std::string TextFinder::json_lines(const std::vector<SeenText>& texts) {
  std::string out;
  for (const SeenText& t : texts) {
    const Rect2& r = t.rect;
    const Value line{
        {"text", t.text},
        {"rect", {std::lround(r.pos.x), std::lround(r.pos.y), std::lround(r.size.x), std::lround(r.size.y)}},
        {"clipped", t.clipped()}};
    // A broken UTF-8 sequence prints as U+FFFD rather than failing the whole list.
    out += line.dump(-1, ' ', false, Value::error_handler_t::replace);
    out += '\n';
  }
  return out;
}

}  // namespace tv::gfx
