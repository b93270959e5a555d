#include "ui/sweep/SweepChecks.h"

#include <cxxabi.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Container.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureButton.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/StandInPicture.h"

namespace tv::ui::test::sweep {
namespace {

using gfx::Control;
using gfx::Rect2;
using gfx::SeenText;
using gfx::Vec2;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_char(char c) { return is_letter(c) || is_digit(c) || c == '_' || c == '.'; }

// ASCII or full-width digits.
bool has_digit(const std::string& s) {
  const std::u32string cps = utf8_decode(s);
  return std::any_of(cps.begin(), cps.end(),
                     [](char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９'); });
}

// A panel this much of whose height holds nothing stands empty.
constexpr float kBlankBand = 0.4f;

// A line this short that is cut has lost what it was for.
constexpr size_t kShortLine = 16;
size_t code_points(const std::string& s) { return text_length(s); }

// What a cut label leaves out: its characters past the last one drawn.
std::string hidden_part(const gfx::Label& label, const std::string& text) {
  int shown = 0;
  for (const gfx::PlacedGlyph& g : label.text_layout().glyphs())
    if (g.cp != U'…') shown = std::max(shown, g.char_index + 1);
  std::string plain;
  for (char c : text)
    if (c != '\n') plain += c;
  return text_substr(plain, size_t(shown));
}

const std::set<std::string>& units() {
  static const std::set<std::string> u{"km", "m", "cm", "mm", "kg", "g", "L", "ml", "s", "ms", "x", "X"};
  return u;
}

bool roman_numeral(const std::string& w) {
  return !w.empty() &&
         std::all_of(w.begin(), w.end(), [](char c) { return c == 'I' || c == 'V' || c == 'X'; });
}

// Looks like a key of the game's data: words joined by '_' or '.', or one
// lower-case word.
bool looks_like_id(const std::string& w) {
  if (w.find('_') != std::string::npos) return true;
  if (w.find('.') != std::string::npos && w.front() != '.' && w.back() != '.') return true;
  return w.size() >= 2 && std::all_of(w.begin(), w.end(), [](char c) { return !(c >= 'A' && c <= 'Z'); });
}

float area(const Rect2& r) { return r.size.x * r.size.y; }
Vec2 centre(const Rect2& r) { return r.pos + r.size * 0.5f; }
bool contains(const Rect2& r, Vec2 p) {
  return p.x >= r.pos.x && p.y >= r.pos.y && p.x <= r.end().x && p.y <= r.end().y;
}
bool inside(const Rect2& a, const Rect2& b, float slack) {
  return a.pos.x >= b.pos.x - slack && a.pos.y >= b.pos.y - slack && a.end().x <= b.end().x + slack &&
         a.end().y <= b.end().y + slack;
}

float alpha_in_tree(const Control* c) {
  float alpha = c->self_modulate().a;
  for (const Control* a = c; a; a = a->parent_control()) alpha *= a->modulate().a;
  return alpha;
}

// A panel a player sees as a box: a drawn fill or picture.
bool drawn_box(const gfx::StyleBox& box, float alpha) {
  if (const auto* flat = std::get_if<gfx::StyleBoxFlat>(&box))
    return flat->draw_center && flat->bg_color.a * alpha >= 0.3f;
  if (const auto* tex = std::get_if<gfx::StyleBoxTexture>(&box))
    return tex->texture && tex->modulate.a * alpha >= 0.3f;
  return false;
}

const gfx::StyleBox* panel_box(const Control* c) {
  if (const auto* p = dynamic_cast<const gfx::Panel*>(c)) return &p->style();
  if (const auto* p = dynamic_cast<const gfx::PanelContainer*>(c)) return &p->style();
  return nullptr;
}

// A wrapped text whose last line is one character, left alone by the wrap
// (a line the text itself breaks is meant).
bool orphaned(const gfx::Label& label) {
  const gfx::TextLayout& l = label.text_layout();
  if (!label.autowrap() || l.line_count() < 2 || l.truncated()) return false;
  const gfx::TextLine& last = l.lines().back();
  if (last.glyph_end - last.glyph_begin != 1) return false;
  const std::u32string text = utf8_decode(label.visible_text());
  const int index = l.glyphs()[size_t(last.glyph_begin)].char_index;
  // Where the text breaks the line itself, the one character is meant.
  int seen = 0;
  bool after_break = false;
  for (char32_t c : text) {
    if (c == U'\n') {
      after_break = true;
      continue;
    }
    if (seen == index) return !after_break;
    after_break = false;
    ++seen;
  }
  return true;
}

// The nearest box a text sits in: a drawn panel or a button (a scroll view's
// content may run past it, so the search stops there).
const Control* enclosing_box(const Control* c) {
  for (const Control* a = c->parent_control(); a; a = a->parent_control()) {
    if (dynamic_cast<const gfx::ScrollContainer*>(a)) return nullptr;
    if (const gfx::StyleBox* box = panel_box(a); box && drawn_box(*box, 1.f)) return a;
    if (const auto* b = dynamic_cast<const gfx::Button*>(a);
        b && !dynamic_cast<const gfx::TextureButton*>(a) && drawn_box(b->style(b->draw_state()), 1.f))
      return a;
  }
  return nullptr;
}

// A translucent cover: what is under it is dimmed, not hidden (a popup's dimmer).
bool dims(const Control* c) {
  float a = 0;
  if (const auto* rect = dynamic_cast<const gfx::ColorRect*>(c)) {
    a = rect->color().a;
  } else if (const gfx::StyleBox* box = panel_box(c)) {
    if (const auto* flat = std::get_if<gfx::StyleBoxFlat>(box); flat && flat->draw_center)
      a = flat->bg_color.a;
  }
  a *= alpha_in_tree(c);
  return a >= 0.3f && a < 0.85f;
}

// Something a player sees inside a panel besides text: a picture, a button,
// a drawn stand-in. Layout-only controls and flat fills do not count.
bool is_picture(const Control* c) {
  if (const auto* pic = dynamic_cast<const gfx::TextureRect*>(c)) return pic->texture() != nullptr;
  return dynamic_cast<const StandInPicture*>(c) != nullptr;
}

bool draws_content(const Control* c) {
  if (dynamic_cast<const gfx::Label*>(c) || dynamic_cast<const gfx::ColorRect*>(c)) return false;
  if (panel_box(c) != nullptr) return false;
  if (const auto* pic = dynamic_cast<const gfx::TextureRect*>(c)) return pic->texture() != nullptr;
  if (dynamic_cast<const gfx::Button*>(c)) return true;
  if (dynamic_cast<const gfx::Container*>(c)) return false;
  return typeid(*c) != typeid(Control) && typeid(*c) != typeid(gfx::Viewport);
}

// The last few names of a node's path: enough to find the panel in its page.
std::string short_path(const Control* c) {
  std::vector<std::string> names;
  for (const Control* a = c; a && names.size() < 3; a = a->parent_control()) names.push_back(a->name());
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
  return out;
}

std::string fault(const char* kind, const std::string& what) {
  return std::string(kind) + "\t" + escaped(what);
}

bool ancestor_of(const Control* a, const Control* b) { return a->is_ancestor_of(b); }

}  // namespace

const std::vector<std::string>& latin_allow_list() {
  static const std::vector<std::string> words{"TapTap", "OpenID"};
  return words;
}

std::vector<std::string> latin_faults(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    if (!is_word_char(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && is_word_char(text[j])) ++j;
    std::string run = text.substr(i, j - i);
    // Numbers and the dots around them are not words: "3.5", "12."
    size_t a = 0;
    while (a < run.size() && (is_digit(run[a]) || run[a] == '.')) ++a;
    size_t b = run.size();
    while (b > a && run[b - 1] == '.') --b;
    const bool after_number = a > 0 || (i > 0 && text[i - 1] == ' ' && i > 1 && is_digit(text[i - 2]));
    const std::string word = run.substr(a, b - a);
    i = j;
    if (word.empty() || std::none_of(word.begin(), word.end(), is_letter)) continue;
    const auto& allowed = latin_allow_list();
    if (std::find(allowed.begin(), allowed.end(), word) != allowed.end()) continue;
    if (after_number && units().count(word)) continue;
    if (roman_numeral(word)) continue;
    out.push_back(std::string(looks_like_id(word) ? "id" : "latin") + "\t" + word);
  }
  return out;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// "MenuParticleField" for tv::ui::MenuParticleField.
std::string class_name(const Node& node) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status), std::free);
  std::string out = status == 0 && name ? name.get() : typeid(node).name();
  if (const size_t colons = out.rfind("::"); colons != std::string::npos) out = out.substr(colons + 2);
  return out;
}

void collect_animating(const Node& node, std::set<std::string>& found) {
  if (node.can_process() && node.is_animating()) {
    const auto* control = dynamic_cast<const gfx::Control*>(&node);
    const bool hidden = control != nullptr && !control->is_visible_in_tree();
    found.insert(fault("busy", (hidden ? "hidden " : "") + class_name(node)));
  }
  for (const Node* child : node.get_children()) collect_animating(*child, found);
}

}  // namespace

std::vector<std::string> busy_faults(const gfx::App& app, SceneTree& tree) {
  if (!app.needs_frames()) return {};
  std::set<std::string> animating;
  if (tree.root() != nullptr) collect_animating(*tree.root(), animating);
  // Something a player sees moving (the menu's embers, the weather's dust)
  // is what the frames are for; only what nobody can see is a fault.
  std::vector<std::string> found;
  for (const std::string& f : animating)
    if (f.find("\thidden ") != std::string::npos) found.push_back(f);
  // A worker's job, a texture load or a sound ends by itself; a tween or a
  // call queued again every frame does not.
  if (animating.empty() && gfx::Tween::any_active()) found.push_back(fault("busy", "a tween"));
  if (tree.pending_frame_waits() > 0) found.push_back(fault("busy", "a wait for frames"));
  if (tree.deferred_queue().pending() > 0) found.push_back(fault("busy", "a deferred call"));
  return found;
}

std::vector<std::string> screen_faults(gfx::Viewport& viewport) {
  std::set<std::string> found;
  const std::vector<SeenText> seen = gfx::TextFinder::seen_texts(&viewport);
  for (const SeenText& t : seen) {
    for (const std::string& f : latin_faults(t.text)) found.insert(f);
    if (t.cut_by_screen) found.insert(fault("edge", t.text));
    if (t.cut_by_clip) found.insert(fault("clip", t.text));
    if (!t.clipped()) {
      const Control* holder = enclosing_box(t.control);
      if (!inside(t.rect, t.box, 2.f) ||
          (holder != nullptr &&
           !inside(t.rect, holder->global_transform().apply_rect({{}, holder->size()}), 2.f)))
        found.insert(fault("outside", t.text));
    }
    if (const auto* label = dynamic_cast<const gfx::Label*>(t.control); label && orphaned(*label))
      found.insert(fault("orphan", t.text));
    if (t.cut_by_control) {
      const auto* label = dynamic_cast<const gfx::Label*>(t.control);
      const bool truncated = label != nullptr && label->text_layout().truncated();
      if (!truncated) {
        found.insert(fault("clip", t.text));
      } else if (code_points(t.text) <= kShortLine || has_digit(hidden_part(*label, t.text))) {
        // A short line is a name, a label or a fact, cut to nothing; a number is what its line is
        // for. A long sentence may end in "…" where its card opens in full.
        found.insert(fault("ellipsis", t.text));
      }
    }
  }
  // One fault a covering box: the texts it lies over, in tree order. What lies
  // under a popup's dimmer is not read now: nothing covers it, it overlaps nothing.
  std::vector<std::pair<const Control*, std::string>> covers;
  for (const SeenText& t : seen) {
    if (t.covered_by == nullptr || t.dimmed) continue;
    auto at =
        std::find_if(covers.begin(), covers.end(), [&](const auto& c) { return c.first == t.covered_by; });
    if (at == covers.end()) {
      covers.emplace_back(t.covered_by, t.text);
    } else {
      at->second += " | " + t.text;
    }
  }
  for (const auto& [box, texts] : covers) found.insert(fault("covered", short_path(box) + " over " + texts));
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].dimmed) continue;
    for (size_t j = i + 1; j < seen.size(); ++j) {
      if (seen[j].dimmed) continue;
      const Rect2 cut = seen[i].shown.intersection(seen[j].shown);
      if (cut.size.x <= 1 || cut.size.y <= 1) continue;
      if (ancestor_of(seen[i].control, seen[j].control) || ancestor_of(seen[j].control, seen[i].control))
        continue;
      // A text under a box overlaps that box's own texts: the cover says it once.
      auto under = [](const SeenText& a, const SeenText& b) {
        return a.covered_by != nullptr &&
               (a.covered_by == b.control || a.covered_by->is_ancestor_of(b.control));
      };
      if (under(seen[i], seen[j]) || under(seen[j], seen[i])) continue;
      found.insert(fault("overlap", seen[i].text + " / " + seen[j].text));
    }
  }
  // Large panels with nothing in them, or with a blank band across most of them.
  const std::vector<Control*> order = viewport.controls_in_draw_order();
  const float quarter = area({{}, viewport.viewport_size()}) / 4.f;
  for (size_t i = 0; i < order.size(); ++i) {
    const Control* panel = order[i];
    const gfx::StyleBox* box = panel_box(panel);
    if (box == nullptr || !drawn_box(*box, alpha_in_tree(panel))) continue;
    const Rect2 r = gfx::TextFinder::visible_rect(panel);
    if (area(r) < quarter) continue;
    // A page's panel under a popup's dimmer is not what the player looks at now.
    bool under_popup = false;
    for (size_t j = i + 1; j < order.size() && !under_popup; ++j)
      under_popup = dims(order[j]) && inside(r, gfx::TextFinder::visible_rect(order[j]), 2.f);
    if (under_popup) continue;
    std::vector<std::pair<float, float>> rows;  // the heights things take inside it
    for (const SeenText& t : seen)
      if (contains(r, centre(t.shown)) && !t.dimmed) rows.emplace_back(t.shown.pos.y, t.shown.end().y);
    for (size_t j = i + 1; j < order.size(); ++j) {
      const Control* c = order[j];
      if (!draws_content(c) || alpha_in_tree(c) <= 0.01f) continue;
      const Rect2 cr = gfx::TextFinder::visible_rect(c).intersection(r);
      // Something as big as the panel is its own backdrop or frame, not what it holds; a picture
      // filling its frame is what the frame holds.
      const bool fills = area(cr) >= area(r) * 0.9f && !is_picture(c);
      if (!cr.empty() && contains(r, centre(cr)) && area(cr) >= area(r) * 0.01f && !fills)
        rows.emplace_back(cr.pos.y, cr.end().y);
    }
    std::sort(rows.begin(), rows.end());
    float gap = 0, reached = r.pos.y;
    for (const auto& [top, bottom] : rows) {
      gap = std::max(gap, top - reached);
      reached = std::max(reached, bottom);
    }
    gap = std::max(gap, r.end().y - reached);
    if (rows.empty() || gap >= r.size.y * kBlankBand) found.insert(fault("empty", short_path(panel)));
  }
  return {found.begin(), found.end()};
}

std::vector<std::string> picture_faults(const gfx::Image& picture, bool has_text) {
  const int w = picture.width(), h = picture.height();
  if (w <= 0 || h <= 0) return {fault("blank", "no picture")};
  std::vector<int> bins(4096, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const gfx::Pixel p = picture.pixel(x, y);
      ++bins[size_t((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4))];
    }
  const auto top = std::max_element(bins.begin(), bins.end());
  // A page of one colour may still carry its line (a hint on black): only
  // what shows nothing to read, or next to nothing at all, is blank.
  const float share = float(*top) / (float(w) * float(h));
  if (share < (has_text ? 0.995f : 0.97f)) return {};
  const int bin = int(top - bins.begin());
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", (bin >> 8) * 17, ((bin >> 4) & 15) * 17, (bin & 15) * 17);
  return {fault("blank", hex)};
}

}  // namespace tv::ui::test::sweep
