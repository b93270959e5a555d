#include "ui/sweep/SweepChecks.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/App.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Container.h"
#include "engine/gfx/FlowContainer.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureButton.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/StandInIcons.h"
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

// Marks that close a sentence or a phrase: a line of nothing else says nothing.
bool is_punctuation(char32_t c) {
  static const std::u32string marks = U"。，、；：？！…—～）」』》〉】〕”’·％.,;:!?)]}%\"' \u3000";
  return marks.find(c) != std::u32string::npos;
}

// A panel this much of whose height holds nothing stands empty.
constexpr float kBlankBand = 0.4f;

// Texts drawn smaller than this, at the page's own size, are hard to read on a phone.
constexpr float kSmallestText = 24.f;
// A text this high or lower is body text, which must stand out 4.5 to 1.
constexpr float kBodyText = 40.f;
constexpr float kBodyContrast = 4.5f;
// A page with nothing across this share of its height, flat in its picture, stands empty.
constexpr float kBlankPageBand = 0.2f;
constexpr float kFlatBand = 0.9f;
// A stroke this thin or thinner is a line (a link, a rule), not a box.
constexpr float kStrokeWidth = 8.f;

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

// A wrapped text whose last line is one character, alone or with the marks
// that close it ("进。"), left there by the wrap (a line the text itself
// breaks is meant).
bool orphaned(const gfx::Label& label) {
  const gfx::TextLayout& l = label.text_layout();
  if (!label.autowrap() || l.line_count() < 2 || l.truncated()) return false;
  const gfx::TextLine& last = l.lines().back();
  if (last.glyph_end <= last.glyph_begin) return false;
  int words = 0;
  for (int g = last.glyph_begin; g < last.glyph_end; ++g)
    if (!is_punctuation(l.glyphs()[size_t(g)].cp)) ++words;
  if (words > 1) return false;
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
  // A kit icon drawn to its frame's size (a place's scene) is a picture too, when it draws anything.
  if (const auto* icon = dynamic_cast<const StandInIcon*>(c)) return icon->shows_something();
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
  static const std::vector<std::string> words{"TapTap", "OpenID", "TapDB"};
  return words;
}

// The account page shows the account's open id cut to its ends on purpose ("mock...und7"):
// what follows this label is the id as the platform keeps it.
constexpr std::string_view kMaskedOpenId = "OpenID 摘要：";

std::vector<std::string> latin_faults(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t masked = text.find(kMaskedOpenId);
  while (i < text.size()) {
    if (!is_word_char(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && is_word_char(text[j])) ++j;
    if (masked != std::string::npos && i == masked + kMaskedOpenId.size()) {
      i = j;
      continue;
    }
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
  // call queued again every frame does not. A slow effect meant to run until
  // the player acts (a card's embers, its button's pulse) says so by the slower
  // rate its tweens ask for; one tween at the display's rate still running once
  // the page has rested never ends, or is stuck mid-way.
  if (animating.empty() && gfx::Tween::any_active() && gfx::Tween::frame_rate_needed() == 0)
    found.push_back(fault("busy", "a tween"));
  if (tree.pending_frame_waits() > 0) found.push_back(fault("busy", "a wait for frames"));
  if (tree.deferred_queue().pending() > 0) found.push_back(fault("busy", "a deferred call"));
  return found;
}

namespace {

Rect2 rect_of(const Control* c) { return c->global_transform().apply_rect({{}, c->size()}); }

// A drawn box a player sees as a card or a button: its fill or picture, and its border widths.
bool box_of(const Control* c, Rect2& rect, std::array<float, 4>& border) {
  border = {0, 0, 0, 0};
  const gfx::StyleBox* box = panel_box(c);
  if (const auto* b = dynamic_cast<const gfx::Button*>(c); b && !dynamic_cast<const gfx::TextureButton*>(c))
    box = &b->style(b->draw_state());
  if (box == nullptr || !drawn_box(*box, alpha_in_tree(c))) return false;
  if (const auto* flat = std::get_if<gfx::StyleBoxFlat>(box)) border = flat->border_width;
  rect = rect_of(c);
  return !rect.empty();
}

// The rect left inside a box's border line.
Rect2 inside_border(const Rect2& r, const std::array<float, 4>& b) {
  return {{r.pos.x + b[0], r.pos.y + b[1]}, {r.size.x - b[0] - b[2], r.size.y - b[1] - b[3]}};
}

// A text's size as drawn: its font's size times the scale it is drawn at.
float drawn_text_size(const Control* c) {
  float size = 0;
  if (const auto* label = dynamic_cast<const gfx::Label*>(c)) size = float(label->font_size());
  if (const auto* button = dynamic_cast<const gfx::Button*>(c)) size = float(button->font_size());
  if (size <= 0) return 0;
  const gfx::Transform2D t = c->global_transform();
  return size * std::sqrt(std::abs(t.a * t.d - t.b * t.c));
}

// Where a box is cut by what the player cannot scroll to: the screen's edge and
// the clipping boxes around it that are no scroll view.
Rect2 unscrolled_view(const Control* c, Vec2 screen) {
  Rect2 r = rect_of(c).intersection({{}, screen});
  for (const Control* a = c->parent_control(); a; a = a->parent_control()) {
    if (!(a->clip_contents() || a->draws_subtree_as_picture())) continue;
    // What a scroll view or the screen cuts along an axis the view scrolls comes into view with a
    // drag; so does all inside it, and so does what any scroll view further out scrolls (a sideways
    // row of cards on a page that scrolls down). Across an axis none of them scrolls, the screen's
    // edge still cuts.
    if (dynamic_cast<const gfx::ScrollContainer*>(a) != nullptr) {
      bool across = false, along = false;
      for (const Control* s = a; s; s = s->parent_control())
        if (const auto* scroll = dynamic_cast<const gfx::ScrollContainer*>(s)) {
          across = across || scroll->horizontal_enabled();
          along = along || scroll->vertical_enabled();
        }
      const Rect2 whole = rect_of(c);
      float x0 = whole.pos.x, x1 = whole.end().x, y0 = whole.pos.y, y1 = whole.end().y;
      if (!across) x0 = std::max(x0, 0.f), x1 = std::min(x1, screen.x);
      if (!along) y0 = std::max(y0, 0.f), y1 = std::min(y1, screen.y);
      if (x1 <= x0 || y1 <= y0) return {};
      return {{x0, y0}, {x1 - x0, y1 - y0}};
    }
    r = r.intersection(rect_of(a));
  }
  return r;
}

// The first text a box holds, to name it by what a player reads on it.
std::string first_text_in(const Control* box, const std::vector<SeenText>& seen) {
  for (const SeenText& t : seen)
    if (t.control == box || box->is_ancestor_of(t.control)) return t.text;
  return {};
}

// The nearest widget of the game's own (a card, a row, a node) that holds `c`, or none.
const Node* own_widget(const Control* c) {
  for (const Node* a = c->get_parent(); a != nullptr; a = a->get_parent()) {
    const auto* control = dynamic_cast<const Control*>(a);
    if (control == nullptr || dynamic_cast<const gfx::Viewport*>(a)) return nullptr;
    const std::string name = class_name(*a);
    if (typeid(*a) != typeid(gfx::Control) && name.find("Container") == std::string::npos &&
        !dynamic_cast<const gfx::Panel*>(a) && !dynamic_cast<const gfx::Label*>(a) &&
        !dynamic_cast<const gfx::Button*>(a) && !dynamic_cast<const gfx::TextureRect*>(a) &&
        !dynamic_cast<const gfx::ColorRect*>(a))
      return a;
  }
  return nullptr;
}

// The path of `c` below `top` ("Margin/VBox/Title").
std::string path_below(const Node* top, const Node* c) {
  std::string path;
  for (const Node* a = c; a != nullptr && a != top; a = a->get_parent()) path = a->name() + "/" + path;
  return path;
}

// Every text a widget shows, in tree order.
std::vector<std::string> texts_of(const Node* widget, const std::vector<SeenText>& seen) {
  std::vector<std::string> out;
  for (const SeenText& t : seen)
    if (widget->is_ancestor_of(t.control)) out.push_back(t.text);
  return out;
}

// "Card3" and "Card" are one kind of row, and so are "GrainCard_millet" and "GrainCard_sorghum":
// what follows the first '_' of a name is the id of the row's own thing.
std::string row_kind(const Node* n) {
  std::string name = n->name();
  if (const size_t id = name.find('_'); id != std::string::npos && id > 0) name.resize(id);
  while (!name.empty() && (is_digit(name.back()) || name.back() == '_' || name.back() == '@'))
    name.pop_back();
  return class_name(*n) + "/" + name;
}

// A box that only lays out what it holds, drawn as nothing of its own: a grid's row.
bool layout_box(const Node* n) {
  const std::type_info& kind = typeid(*n);
  return kind == typeid(gfx::HBoxContainer) || kind == typeid(gfx::VBoxContainer) ||
         kind == typeid(gfx::GridContainer) || kind == typeid(gfx::FlowContainer);
}

// The child of `top` on the way down to `c`.
const Node* child_towards(const Node* top, const Node* c) {
  const Node* row = c;
  while (row->get_parent() != top) row = row->get_parent();
  return row;
}

// Whether two texts are one line of two rows of one list, so their words repeat on purpose:
// the same place in two widgets of one kind that show other things besides (two order cards,
// two tree nodes; two that show all the same are one thing shown twice), two rows of the same
// kind under the box that holds them both, or two cells of one kind that show other things
// besides under two rows of that box that only lay them out (a grid whose rows each have a
// name and a title of their own).
bool rows_of_one_list(const Control* a, const Control* b, const std::vector<SeenText>& seen) {
  const Node* wa = own_widget(a);
  const Node* wb = own_widget(b);
  if (wa != nullptr && wb != nullptr && wa != wb && class_name(*wa) == class_name(*wb) &&
      path_below(wa, a) == path_below(wb, b))
    return texts_of(wa, seen) != texts_of(wb, seen);
  const Node* common = a->get_parent();
  while (common != nullptr && !common->is_ancestor_of(b)) common = common->get_parent();
  if (common == nullptr) return false;
  const Node* ra = child_towards(common, a);
  const Node* rb = child_towards(common, b);
  for (bool in_grid = false;; in_grid = true) {
    // A text that is itself the row is a line of the card, not a row of a list.
    if (ra == a || rb == b) return false;
    if (row_kind(ra) == row_kind(rb)) return !in_grid || texts_of(ra, seen) != texts_of(rb, seen);
    if (!layout_box(ra) || !layout_box(rb) || class_name(*ra) != class_name(*rb)) return false;
    ra = child_towards(ra, a);
    rb = child_towards(rb, b);
  }
}

// The value a label names where it stands in a row beside it: the next text of its row.
const SeenText* value_beside(const SeenText& label, const std::vector<SeenText>& seen) {
  const Control* row = label.control->parent_control();
  if (dynamic_cast<const gfx::HBoxContainer*>(row) == nullptr) return nullptr;
  bool after = false;
  for (const SeenText& t : seen) {
    if (&t == &label) {
      after = true;
    } else if (after) {
      return row->is_ancestor_of(t.control) ? &t : nullptr;
    }
  }
  return nullptr;
}

// The fact a text states, as it can be compared: no spaces, the colon of a
// label left out ("期限：3日" and "期限 3日" say one thing).
std::string fact_of(const std::string& text) {
  std::u32string out;
  for (char32_t c : utf8_decode(text))
    if (c != U' ' && c != U'\n' && c != U'\t' && c != U'\u3000' && c != U'：' && c != U':') out += c;
  return utf8_encode(out);
}

// A fact is a statement or a value with what it counts: four characters or more, or a number
// with two; a word alone ("木材" over a stock and over a cost) names, it does not state.
bool states_a_fact(const std::string& fact) {
  const std::u32string cps = utf8_decode(fact);
  const auto words = std::count_if(cps.begin(), cps.end(), [](char32_t c) { return is_cjk(c); });
  const bool number = std::any_of(cps.begin(), cps.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
  return words >= 4 || (number && words >= 2);
}

// One label beside two different values ("城墙耐久 76" now, "城墙耐久 94" after the upgrade)
// states two facts; beside one value twice, or with no value beside it, the words are one.
bool labels_of_two_values(const SeenText& a, const SeenText& b, const std::vector<SeenText>& seen) {
  const SeenText* va = value_beside(a, seen);
  const SeenText* vb = value_beside(b, seen);
  return va != nullptr && vb != nullptr && fact_of(va->text) != fact_of(vb->text);
}

// The tallest band across `r` with nothing in it: no text and nothing drawn there (drawn after
// `after` in `order`; with `with_boxes`, cards and buttons count as something drawn too).
Rect2 blank_band(const Rect2& r, const std::vector<SeenText>& seen, const std::vector<Control*>& order,
                 size_t after, bool with_boxes) {
  std::vector<std::pair<float, float>> rows;  // the heights things take inside it
  for (const SeenText& t : seen)
    if (contains(r, centre(t.shown))) rows.emplace_back(t.shown.pos.y, t.shown.end().y);
  for (size_t j = after; j < order.size(); ++j) {
    const Control* c = order[j];
    if (alpha_in_tree(c) <= 0.01f) continue;
    Rect2 box;
    std::array<float, 4> border;
    const bool drawn = draws_content(c) || (with_boxes && box_of(c, box, border));
    if (!drawn) continue;
    const Rect2 cr = gfx::TextFinder::visible_rect(c).intersection(r);
    // Something as big as the box is its own backdrop or frame, not what it holds; a picture
    // filling its frame is what the frame holds.
    const bool fills = area(cr) >= area(r) * 0.9f && !is_picture(c);
    if (!cr.empty() && contains(r, centre(cr)) && area(cr) >= area(r) * 0.01f && !fills)
      rows.emplace_back(cr.pos.y, cr.end().y);
  }
  std::sort(rows.begin(), rows.end());
  Rect2 band{r.pos, {r.size.x, 0}};
  float reached = r.pos.y;
  auto consider = [&](float top) {
    if (top - reached > band.size.y) band = {{r.pos.x, reached}, {r.size.x, top - reached}};
  };
  for (const auto& [top, bottom] : rows) {
    consider(top);
    reached = std::max(reached, bottom);
  }
  consider(r.end().y);
  return band;
}

}  // namespace

std::vector<std::string> screen_faults(gfx::Viewport& viewport) {
  std::set<std::string> found;
  const std::vector<SeenText> seen = gfx::TextFinder::seen_texts(&viewport);
  const Vec2 screen = viewport.viewport_size();
  for (const SeenText& t : seen) {
    for (const std::string& f : latin_faults(t.text)) found.insert(f);
    if (t.cut_by_screen) found.insert(fault("edge", t.text));
    if (t.cut_by_clip) found.insert(fault("clip", t.text));
    if (!t.clipped()) {
      const Control* holder = enclosing_box(t.control);
      if (!inside(t.rect, t.box, 2.f) || (holder != nullptr && !inside(t.rect, rect_of(holder), 2.f)))
        found.insert(fault("outside", t.text));
    }
    if (const auto* label = dynamic_cast<const gfx::Label*>(t.control); label && orphaned(*label))
      found.insert(fault("orphan", t.text));
    if (t.cut_by_control) {
      const auto* label = dynamic_cast<const gfx::Label*>(t.control);
      const bool truncated = label != nullptr && label->text_layout().truncated();
      // Cut short, however long the line: what it hides may be what it was for.
      found.insert(fault(truncated ? "ellipsis" : "clip", t.text));
    }
    if (written_ellipsis(t.text)) found.insert(fault("ellipsis", t.text));
    if (const float size = drawn_text_size(t.control); size > 0 && size < kSmallestText - 0.5f)
      found.insert(fault("small", t.text));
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
  // The same fact in two places of one page (rows of one list repeat their labels on purpose).
  {
    std::map<std::string, std::vector<const SeenText*>> by_fact;
    for (const SeenText& t : seen)
      if (!t.dimmed && states_a_fact(fact_of(t.text))) by_fact[fact_of(t.text)].push_back(&t);
    for (const auto& [fact, texts] : by_fact) {
      bool twice = false;
      for (size_t i = 0; i < texts.size() && !twice; ++i)
        for (size_t j = i + 1; j < texts.size() && !twice; ++j)
          twice = !ancestor_of(texts[i]->control, texts[j]->control) &&
                  !ancestor_of(texts[j]->control, texts[i]->control) &&
                  !rows_of_one_list(texts[i]->control, texts[j]->control, seen) &&
                  !labels_of_two_values(*texts[i], *texts[j], seen);
      if (twice) found.insert(fault("twice", texts.front()->text));
    }
  }
  const std::vector<Control*> order = viewport.controls_in_draw_order();
  std::unordered_map<const Control*, size_t> rank;
  for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
  // Boxes cut where no scroll brings the rest into view; a box inside a cut box is the same fault.
  std::set<const Control*> cut_boxes;
  for (const Control* c : order) {
    Rect2 r;
    std::array<float, 4> border;
    if (!box_of(c, r, border) || alpha_in_tree(c) <= 0.01f) continue;
    // A backdrop larger than the screen is meant to run past it.
    if (r.size.x > screen.x + 2.f || r.size.y > screen.y + 2.f) continue;
    const Rect2 view = unscrolled_view(c, screen);
    if (view.empty() || (view.size.x >= r.size.x - 2.f && view.size.y >= r.size.y - 2.f)) continue;
    bool in_cut = false;
    for (const Control* a = c->parent_control(); a && !in_cut; a = a->parent_control())
      in_cut = cut_boxes.count(a);
    cut_boxes.insert(c);
    if (in_cut) continue;
    const std::string text = first_text_in(c, seen);
    found.insert(fault("cut", text.empty() ? short_path(c) : text));
  }
  // Texts across the border line of a card drawn under them: the cards from the last one that
  // holds the text whole (what lies under that is hidden there) up to the text itself.
  for (const SeenText& t : seen) {
    if (t.dimmed || t.clipped()) continue;
    auto at = rank.find(t.control);
    if (at == rank.end()) continue;
    std::vector<std::pair<const Control*, Rect2>> under;
    for (size_t i = 0; i < at->second; ++i) {
      const Control* c = order[i];
      Rect2 r;
      std::array<float, 4> border;
      if (!box_of(c, r, border)) continue;
      r = r.intersection(gfx::TextFinder::visible_rect(c));
      const Rect2 cut = t.shown.intersection(r);
      if (cut.size.x <= 1 || cut.size.y <= 1) continue;
      if (inside(t.shown, r, 0.5f)) under.clear();
      under.emplace_back(c, r);
    }
    for (const auto& [c, r] : under) {
      if (area(r) >= area({{}, screen}) * 0.9f) continue;                    // the page's own board
      if (r.size.x < t.shown.size.x || r.size.y < t.shown.size.y) continue;  // a badge behind a word
      // A text of the card's own that runs out of it is "outside".
      if (c->is_ancestor_of(t.control) && !inside(t.shown, r, 2.f)) continue;
      Rect2 box;
      std::array<float, 4> border;
      box_of(c, box, border);
      if (!inside(t.shown, inside_border(r, border), 1.f)) {
        found.insert(fault("border", t.text));
        break;
      }
    }
  }
  // A guide's card over what it points at.
  for (const Control* c : order) {
    if (c->name() != "GuideCard" && c->name() != "CoachCard") continue;
    const Control* host = c->parent_control();
    const auto* mark =
        host != nullptr ? dynamic_cast<const Control*>(host->get_node("TargetHighlight")) : nullptr;
    if (mark == nullptr || !mark->is_visible_in_tree()) continue;
    const Rect2 cut = gfx::TextFinder::visible_rect(c).intersection(gfx::TextFinder::visible_rect(mark));
    if (cut.size.x > 2 && cut.size.y > 2) found.insert(fault("hides", c->name() + " over its target"));
  }
  // Large panels with nothing in them, or with a blank band across most of them.
  const float quarter = area({{}, screen}) / 4.f;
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
    if (blank_band(r, seen, order, i + 1, false).size.y >= r.size.y * kBlankBand)
      found.insert(fault("empty", short_path(panel)));
  }
  return {found.begin(), found.end()};
}

bool written_ellipsis(const std::string& text) {
  std::string words = text;
  if (const size_t masked = words.find(kMaskedOpenId); masked != std::string::npos)
    words = words.substr(0, masked) + words.substr(std::min(words.size(), words.find('\n', masked)));
  const std::u32string cps = utf8_decode(words);
  for (size_t i = 0; i < cps.size(); ++i) {
    if (cps[i] == U'…') {
      // "……" closes a sentence that trails off; one "…" alone stands for words left out.
      if (i + 1 < cps.size() && cps[i + 1] == U'…') {
        ++i;
        continue;
      }
      return true;
    }
    if (cps[i] == U'.' && i + 2 < cps.size() && cps[i + 1] == U'.' && cps[i + 2] == U'.') return true;
  }
  return false;
}

// ============================================================================
// Strokes through texts
// ============================================================================

namespace {

struct Stroke {
  Vec2 a, b;     // the centre line's ends
  size_t order;  // its place in the drawing order
  Rect2 clip;    // where it may draw (empty: anywhere)
};

// The rect a quad of four vertices covers.
Rect2 bounds_of(const gfx::Vertex* v) {
  Vec2 lo = v[0].pos, hi = v[0].pos;
  for (int i = 1; i < 4; ++i) {
    lo = {std::min(lo.x, v[i].pos.x), std::min(lo.y, v[i].pos.y)};
    hi = {std::max(hi.x, v[i].pos.x), std::max(hi.y, v[i].pos.y)};
  }
  return {lo, hi - lo};
}

// Whether the segment a-b passes through the rect r (Liang-Barsky clipping).
bool segment_crosses(Vec2 a, Vec2 b, const Rect2& r) {
  float t0 = 0, t1 = 1;
  const Vec2 d = b - a;
  const float p[4] = {-d.x, d.x, -d.y, d.y};
  const float q[4] = {a.x - r.pos.x, r.end().x - a.x, a.y - r.pos.y, r.end().y - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const float t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> stroke_faults(const gfx::DrawList& list, const std::vector<SeenText>& texts) {
  // The commands in the order they are drawn: by layer, then z, then as recorded.
  std::vector<size_t> drawn(list.commands.size());
  for (size_t i = 0; i < drawn.size(); ++i) drawn[i] = i;
  std::stable_sort(drawn.begin(), drawn.end(), [&](size_t x, size_t y) {
    const gfx::DrawCommand &a = list.commands[x], &b = list.commands[y];
    return a.layer != b.layer ? a.layer < b.layer : a.z < b.z;
  });
  std::vector<Stroke> strokes;
  std::vector<std::pair<Rect2, size_t>> opaque;  // boxes and pictures that hide what is under them
  size_t at = 0;                                 // the quad's place in the drawing order
  for (size_t command : drawn) {
    const gfx::DrawCommand& cmd = list.commands[command];
    if (cmd.offscreen >= 0) continue;
    for (uint32_t k = 0; k + 6 <= cmd.index_count; k += 6, ++at) {
      const uint32_t base = list.indices[cmd.first_index + k];
      if (base + 4 > list.vertices.size()) continue;
      const gfx::Vertex* v = &list.vertices[base];
      const auto kind = gfx::VertexKind(int(v[0].kind));
      const float alpha = v[0].color.a;
      if (kind == gfx::VertexKind::Box) {
        const Vec2 along = v[1].pos - v[0].pos, across = v[3].pos - v[0].pos;
        const float len = std::max(along.length(), across.length());
        const float width = std::min(along.length(), across.length());
        if (width <= kStrokeWidth + 3.f && len >= 24.f && alpha >= 0.3f) {
          // The centre line runs between the middles of the two short sides.
          const bool long_first = along.length() >= across.length();
          const Vec2 a = long_first ? (v[0].pos + v[3].pos) * 0.5f : (v[0].pos + v[1].pos) * 0.5f;
          const Vec2 b = long_first ? (v[1].pos + v[2].pos) * 0.5f : (v[3].pos + v[2].pos) * 0.5f;
          strokes.push_back({a, b, at, cmd.clip_enabled ? cmd.clip : Rect2{}});
          continue;
        }
        if (alpha >= 0.9f) opaque.emplace_back(bounds_of(v), at);
      } else if ((kind == gfx::VertexKind::Color || kind == gfx::VertexKind::Solid) && alpha >= 0.9f) {
        opaque.emplace_back(bounds_of(v), at);
      } else if (kind == gfx::VertexKind::Ring && alpha >= 0.9f && v[0].half.x <= 0.f &&
                 v[0].radius[1] >= 6.2f) {
        // A whole disc (an icon's, a node's) hides what is under the square inside it.
        const Rect2 b = bounds_of(v);
        const float r = v[0].half.y * 0.7f;
        opaque.emplace_back(Rect2{centre(b) - Vec2{r, r}, {2 * r, 2 * r}}, at);
      }
    }
  }
  std::set<std::string> found;
  for (const SeenText& t : texts) {
    if (t.dimmed) continue;
    // The middle of the words: a rule along the text's foot or top is an underline or a frame.
    const Rect2 r{{t.shown.pos.x + 2.f, t.shown.pos.y + t.shown.size.y * 0.25f},
                  {t.shown.size.x - 4.f, t.shown.size.y * 0.5f}};
    if (r.size.x <= 0 || r.size.y <= 0) continue;
    for (const Stroke& s : strokes) {
      const Rect2 where = s.clip.empty() ? r : r.intersection(s.clip);
      if (where.empty() || !segment_crosses(s.a, s.b, where)) continue;
      // A card drawn after the stroke over the whole crossing hides it.
      const bool hidden = std::any_of(opaque.begin(), opaque.end(), [&](const auto& o) {
        return o.second > s.order && inside(where, o.first, 0.5f);
      });
      if (!hidden) {
        found.insert(fault("struck", t.text));
        break;
      }
    }
  }
  return {found.begin(), found.end()};
}

// ============================================================================
// Contrast
// ============================================================================

namespace {

float luminance(gfx::Color c) {
  auto channel = [](float v) {
    v = std::clamp(v, 0.f, 1.f);
    return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

gfx::Color over(gfx::Color top, gfx::Color under) {
  const float a = std::clamp(top.a, 0.f, 1.f);
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1.f};
}

gfx::Color of_pixel(const gfx::Pixel& p) { return {p.r / 255.f, p.g / 255.f, p.b / 255.f, 1.f}; }

float distance(gfx::Color a, gfx::Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The colour a body text is drawn in, with the fades of its control and the tree above it; none
// for what is not body text: a button's words (a disabled one says so by its grey), a glyph on
// an icon's disc.
std::optional<gfx::Color> body_colour(const Control* c, const std::string& text) {
  const auto* label = dynamic_cast<const gfx::Label*>(c);
  if (label == nullptr || text_length(text) < 2) return std::nullopt;
  for (const Control* a = c->parent_control(); a; a = a->parent_control())
    if (dynamic_cast<const gfx::Button*>(a)) return std::nullopt;
  const gfx::Color colour = label->color();
  gfx::Color tint = c->self_modulate();
  for (const Control* a = c; a; a = a->parent_control()) {
    const gfx::Color m = a->modulate();
    tint = {tint.r * m.r, tint.g * m.g, tint.b * m.b, tint.a * m.a};
  }
  return gfx::Color{colour.r * tint.r, colour.g * tint.g, colour.b * tint.b, colour.a * tint.a};
}

// What lies behind a text: the commonest colour of its box, unless that is the text's own ink
// (heavy strokes), then the commonest other.
std::optional<gfx::Color> behind(const gfx::Image& picture, const Rect2& r, gfx::Color ink) {
  const int x0 = std::max(0, int(std::ceil(r.pos.x))), y0 = std::max(0, int(std::ceil(r.pos.y)));
  const int x1 = std::min(picture.width(), int(r.end().x)), y1 = std::min(picture.height(), int(r.end().y));
  if (x1 - x0 < 2 || y1 - y0 < 2) return std::nullopt;
  std::map<int, std::pair<int, gfx::Color>> bins;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const gfx::Pixel p = picture.pixel(x, y);
      auto& bin = bins[(p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3)];
      ++bin.first;
      bin.second = of_pixel(p);
    }
  std::vector<std::pair<int, gfx::Color>> by_count;
  for (const auto& [key, bin] : bins) by_count.push_back(bin);
  std::sort(by_count.begin(), by_count.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [count, colour] : by_count)
    if (distance(colour, ink) >= 0.06f) return colour;
  return by_count.front().second;
}

}  // namespace

float contrast_ratio(gfx::Color a, gfx::Color b) {
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::vector<std::string> contrast_faults(const std::vector<SeenText>& texts, const gfx::Image& picture) {
  std::set<std::string> found;
  for (const SeenText& t : texts) {
    if (t.dimmed || t.covered_by != nullptr) continue;
    const float size = drawn_text_size(t.control);
    if (size <= 0 || size >= kBodyText) continue;
    // A word on a tag or a badge of its own is a mark, not body text.
    if (const Control* box = enclosing_box(t.control);
        box != nullptr && area(rect_of(box)) < area(t.shown) * 3.f)
      continue;
    const std::optional<gfx::Color> ink = body_colour(t.control, t.text);
    if (!ink || ink->a <= 0.05f) continue;
    const std::optional<gfx::Color> back = behind(picture, t.shown, *ink);
    if (!back) continue;
    float ratio = contrast_ratio(over(*ink, *back), *back);
    // An outline stands the words out from whatever lies behind them.
    const gfx::TextDrawOptions& deco = static_cast<const gfx::Label*>(t.control)->decoration();
    if (deco.outline_size >= 1.5f && deco.outline_color.a >= 0.5f)
      ratio = std::max(ratio, contrast_ratio(over(*ink, deco.outline_color), deco.outline_color));
    if (ratio < kBodyContrast) {
      char shown[16];
      std::snprintf(shown, sizeof shown, " (%.1f:1)", double(ratio));
      found.insert(fault("contrast", t.text + shown));
    }
  }
  return {found.begin(), found.end()};
}

namespace {

// The list a scroll view's content ends with: its last shown child, or that child's own last,
// a column of rows of one kind with at least one card among them (the people of a tab, the
// orders on a board). Null when the content ends with anything else.
const Control* list_at_foot(const Control* content) {
  for (const Control* c = content; c != nullptr;) {
    std::vector<const Control*> shown;
    for (const Node* n : c->get_children())
      if (const auto* k = dynamic_cast<const Control*>(n); k != nullptr && k->is_visible_in_tree())
        shown.push_back(k);
    if (shown.empty()) return nullptr;
    if (dynamic_cast<const gfx::VBoxContainer*>(c) != nullptr && c != content) {
      const std::string kind = row_kind(shown.front());
      bool cards = false;
      for (const Control* row : shown) {
        if (row_kind(row) != kind) return nullptr;
        Rect2 r;
        std::array<float, 4> border;
        cards = cards || box_of(row, r, border);
      }
      if (cards) return c;
    }
    c = shown.back();
    if (!layout_box(c) && dynamic_cast<const gfx::MarginContainer*>(c) == nullptr) return nullptr;
  }
  return nullptr;
}

// What of `band` is the room a scroll view keeps under the list its content ends with: a short
// list leaves it bare until the game has more rows to show, so it is no empty page.
float room_under_lists(const Rect2& band, const std::vector<Control*>& order) {
  float room = 0;
  for (const Control* c : order) {
    const auto* scroll = dynamic_cast<const gfx::ScrollContainer*>(c);
    if (scroll == nullptr || !scroll->vertical_enabled() || !scroll->is_visible_in_tree()) continue;
    const Control* content = nullptr;
    for (const Node* n : scroll->get_children())
      if (const auto* k = dynamic_cast<const Control*>(n); k != nullptr && k->is_visible_in_tree()) {
        content = k;
        break;
      }
    const Control* list = content != nullptr ? list_at_foot(content) : nullptr;
    if (list == nullptr) continue;
    const Rect2 view = gfx::TextFinder::visible_rect(scroll);
    const float top = std::max(band.pos.y, rect_of(list).end().y);
    const float bottom = std::min(band.end().y, view.end().y);
    room = std::max(room, bottom - top);
  }
  return room;
}

}  // namespace

std::vector<std::string> empty_page_faults(gfx::Viewport& viewport, const gfx::Image& picture) {
  const std::vector<SeenText> seen = gfx::TextFinder::seen_texts(&viewport);
  const std::vector<Control*> order = viewport.controls_in_draw_order();
  const Rect2 page{{}, viewport.viewport_size()};
  const Rect2 band = blank_band(page, seen, order, 0, true);
  if (band.size.y - room_under_lists(band, order) < page.size.y * kBlankPageBand) return {};
  // What the tree leaves bare may still be painted (a backdrop's hills and sky): only a flat band is empty.
  const int y0 = std::max(0, int(band.pos.y)), y1 = std::min(picture.height(), int(band.end().y));
  if (y1 <= y0 || picture.width() <= 0) return {};
  std::vector<int> bins(4096, 0);
  for (int y = y0; y < y1; y += 2)
    for (int x = 0; x < picture.width(); x += 2) {
      const gfx::Pixel p = picture.pixel(x, y);
      ++bins[size_t((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4))];
    }
  const int total = ((y1 - y0 + 1) / 2) * ((picture.width() + 1) / 2);
  if (float(*std::max_element(bins.begin(), bins.end())) < float(total) * kFlatBand) return {};
  return {fault("empty", "page")};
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
