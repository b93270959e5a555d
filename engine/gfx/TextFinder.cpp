#include "engine/gfx/TextFinder.h"

#include <functional>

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
