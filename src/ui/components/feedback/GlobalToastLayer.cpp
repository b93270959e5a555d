#include "ui/components/feedback/GlobalToastLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/BoxContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/NinePatchRect.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/TextLayout.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/feedback/FeedbackClearance.h"
#include "ui/components/feedback/ToastBand.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

std::string GlobalToastLayer::default_title(std::string_view severity) {
  if (severity == "reward") return "收获入账";
  if (severity == "critical") return "关键进展";
  if (severity == "warning") return "条件提醒";
  if (severity == "loss") return "行动未成";
  return "烬原提示";
}

gfx::Color GlobalToastLayer::title_color(std::string_view severity) {
  if (severity == "reward" || severity == "critical") return gfx::Color::hex(0xF0C66A);
  if (severity == "warning") return gfx::Color::hex(0xE8B84A);
  if (severity == "loss") return gfx::Color::hex(0xE85A4A);
  return gfx::Color::hex(0xD7B06E);
}

int GlobalToastLayer::estimated_lines(std::string_view body, float viewport_width) {
  const float width = std::min(MAX_TOAST_WIDTH, 0.88f * viewport_width);
  const float content = std::max(260.f, width - 190.f);
  const int per_line = std::max(8, int(content / UIStyle::FONT_MIN_READABLE));
  const int chars = int(text_length(body));
  return std::clamp((chars + per_line - 1) / per_line, 1, MAX_BODY_LINES);
}

float GlobalToastLayer::panel_height(std::string_view body, float viewport_width) {
  return std::max(MIN_TOAST_HEIGHT, 88.f + 38.f * float(estimated_lines(body, viewport_width)));
}

GlobalToastLayer* GlobalToastLayer::find_in_tree(Node* root) {
  if (root == nullptr) return nullptr;
  if (auto* layer = dynamic_cast<GlobalToastLayer*>(root); layer != nullptr && root->name() == NODE_NAME)
    return layer;
  for (size_t i = 0; i < root->get_child_count(); ++i)
    if (GlobalToastLayer* found = find_in_tree(root->get_child(int64_t(i)))) return found;
  return nullptr;
}

GlobalToastLayer* GlobalToastLayer::find_or_add(gfx::Control& page, GlobalToastLayer*& own) {
  if (page.get_tree() != nullptr)
    if (GlobalToastLayer* layer = find_in_tree(page.get_tree()->root())) return layer;
  if (own == nullptr) {
    own = page.add_child(std::make_unique<GlobalToastLayer>());
    own->set_name(NODE_NAME);
  }
  return own;
}

GlobalToastLayer::GlobalToastLayer() : Control(NODE_NAME) {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_z_index(60);
}

void GlobalToastLayer::show_message(std::string_view text, std::string_view severity) {
  show_titled_message(default_title(severity), text, severity);
}

void GlobalToastLayer::show_titled_message(std::string_view title, std::string_view body,
                                           std::string_view severity) {
  Entry e;
  e.body = trim(body);
  if (e.body.empty()) return;
  e.title = trim(title);
  if (e.title.empty()) e.title = default_title(severity);
  e.severity = std::string(severity);
  e.key = e.title + "\n" + e.body + "\n" + e.severity;
  if (e.key == current_.key) return;
  if (!queue_.empty() && queue_.back().key == e.key) return;
  queue_.push_back(std::move(e));
  if (!showing_) show_next();
}

void GlobalToastLayer::build_panel() {
  if (frame_ != nullptr) return;
  if (gfx::TextureRef tex = UIStyle::load_texture(TOAST_FRAME)) {
    auto frame = std::make_unique<gfx::NinePatchRect>(tex, "GlobalToastFrame");
    frame->set_patch_margins({132, 28, 36, 28});
    frame->set_draw_center(true);
    frame_ = add_child(std::move(frame));
  } else {
    // No frame art: a dark scroll with a gold rim and a seal where the art's emblem sits,
    // opaque so the page's words never show through it.
    auto frame = std::make_unique<gfx::Panel>("GlobalToastFrame");
    frame->set_style(PaperPanel::reshaped(UIStyle::dark_gold_frame_style(),
                                          {.fill = gfx::Color{0.13f, 0.1f, 0.07f, 1.f}}));
    frame_ = add_child(std::move(frame));
    auto* seal = frame_->add_child(std::make_unique<gfx::Panel>("ToastSeal"));
    seal_ = seal;
    seal->set_style(PaperPanel::reshaped(UIStyle::stamp_btn_style("primary"), {.radius = 44}));
    seal->set_anchor(gfx::Side::Top, 0.5f);
    seal->set_anchor(gfx::Side::Bottom, 0.5f);
    seal->set_offset(gfx::Side::Left, 40);
    seal->set_offset(gfx::Side::Right, 128);
    seal->set_offset(gfx::Side::Top, -44);
    seal->set_offset(gfx::Side::Bottom, 44);
    seal->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* glyph = seal->add_child(std::make_unique<gfx::Label>("烬", "ToastSealGlyph"));
    glyph->set_font(UIStyle::brush_title_font(), 44);
    glyph->set_color(UIStyle::COLOR_CARD_PAPER);
    glyph->set_h_align(gfx::HAlign::Center);
    glyph->set_v_align(gfx::VAlign::Center);
    glyph->set_full_rect();
    glyph->set_mouse_filter(gfx::MouseFilter::Ignore);
    seal_glyph_ = glyph;
  }
  frame_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The milestone drawer keeps clear of the toast on screen.
  frame_->set_meta(FeedbackClearance::KEEP_CLEAR_META, true);
  frame_->hide();
  auto* margin = frame_->add_child(std::make_unique<gfx::MarginContainer>("ToastContentMargin"));
  margin->set_full_rect();
  margin_ = margin;
  margin->set_margin(gfx::Side::Left, CONTENT_LEFT);
  margin->set_margin(gfx::Side::Top, CONTENT_TOP);
  margin->set_margin(gfx::Side::Right, CONTENT_RIGHT);
  margin->set_margin(gfx::Side::Bottom, CONTENT_BOTTOM);
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* column = margin->add_child(std::make_unique<gfx::VBoxContainer>("ToastTextColumn"));
  column->set_separation(4);
  column->set_alignment(gfx::BoxAlignment::Center);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = column->add_child(std::make_unique<gfx::Label>("", "ToastTitle"));
  title_->set_font(UIStyle::brush_subtitle_font(), UIStyle::FONT_MIN_READABLE);
  title_->set_v_align(gfx::VAlign::Center);
  title_->set_mouse_filter(gfx::MouseFilter::Ignore);
  body_ = column->add_child(std::make_unique<gfx::Label>("", "ToastBody"));
  body_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_MIN_READABLE);
  body_->set_color(UIStyle::COLOR_CARD_PAPER);
  body_->set_autowrap(true);
  body_->set_max_lines(MAX_BODY_LINES);
  body_->set_ellipsis(true);
  body_->set_v_align(gfx::VAlign::Center);
  body_->set_mouse_filter(gfx::MouseFilter::Ignore);
}

float GlobalToastLayer::content_left(bool narrow) const {
  // The frame art keeps its emblem in its left patch; only the drawn seal can shrink.
  return narrow && seal_ != nullptr ? NARROW_CONTENT_LEFT : CONTENT_LEFT;
}

bool GlobalToastLayer::body_fits(float width) const {
  gfx::TextParams measure;
  measure.text = current_.body;
  measure.role = body_->font_role();
  measure.font_size = body_->font_size();
  measure.max_width = std::max(1.f, width - content_left(true) - CONTENT_RIGHT);
  measure.max_lines = MAX_NARROW_BODY_LINES;
  measure.ellipsis = true;
  return !gfx::TextLayout(measure).truncated();
}

float GlobalToastLayer::shape_height(float width, bool narrow) const {
  gfx::Viewport* vp = viewport();
  const float vw = vp != nullptr ? vp->viewport_size().x : float(UIStyle::PAGE_WIDTH);
  // The estimate counts characters; the frame also takes what the words really need at its
  // width, so a long refusal never runs out of it.
  gfx::TextParams measure;
  measure.text = current_.body;
  measure.role = body_->font_role();
  measure.font_size = body_->font_size();
  measure.max_width = std::max(1.f, width - content_left(narrow) - CONTENT_RIGHT);
  measure.max_lines = narrow ? MAX_NARROW_BODY_LINES : MAX_BODY_LINES;
  gfx::TextParams heading = measure;
  heading.text = title_->text();
  heading.role = title_->font_role();
  heading.font_size = title_->font_size();
  heading.max_lines = 1;
  const float needed = CONTENT_TOP + CONTENT_BOTTOM + gfx::TextLayout(heading).size().y + 4.f +
                       gfx::TextLayout(measure).size().y;
  const float least = narrow ? MIN_TOAST_HEIGHT : panel_height(current_.body, vw);
  return std::max(least, std::ceil(needed));
}

void GlobalToastLayer::layout_panel() {
  gfx::Viewport* vp = viewport();
  place_panel();
  placed_at_pass_ = vp != nullptr ? vp->layout_passes() : -1;
  shown_for_ = 0;
  age_ = 0;
  last_texts_.clear();
}

void GlobalToastLayer::apply_shape(float width, float height, bool narrow, float top) {
  frame_->set_anchor(gfx::Side::Left, 0.5f);
  frame_->set_anchor(gfx::Side::Right, 0.5f);
  frame_->set_anchor(gfx::Side::Top, 0);
  frame_->set_anchor(gfx::Side::Bottom, 0);
  frame_->set_offset(gfx::Side::Left, -std::round(width / 2));
  frame_->set_offset(gfx::Side::Right, std::round(width / 2));
  frame_->set_offset(gfx::Side::Top, top);
  frame_->set_offset(gfx::Side::Bottom, top + height);
  if (margin_ != nullptr) margin_->set_margin(gfx::Side::Left, content_left(narrow));
  if (seal_ != nullptr) {
    // A narrow toast keeps its seal, smaller, in a narrower gutter.
    const float half = narrow ? 32.f : 44.f;
    seal_->set_offset(gfx::Side::Left, narrow ? 20.f : 40.f);
    seal_->set_offset(gfx::Side::Right, narrow ? 84.f : 128.f);
    seal_->set_offset(gfx::Side::Top, -half);
    seal_->set_offset(gfx::Side::Bottom, half);
  }
  if (seal_glyph_ != nullptr) seal_glyph_->set_font_size(narrow ? 34 : 44);
  body_->set_max_lines(narrow ? MAX_NARROW_BODY_LINES : MAX_BODY_LINES);
  frame_->queue_layout();
}

void GlobalToastLayer::place_panel() {
  gfx::Viewport* vp = viewport();
  const float vw = vp != nullptr ? vp->viewport_size().x : float(UIStyle::PAGE_WIDTH);
  const float vh = vp != nullptr ? vp->viewport_size().y : float(UIStyle::PAGE_HEIGHT);
  const float width = std::min(MAX_TOAST_WIDTH, 0.88f * vw);
  const float height = shape_height(width, false);
  std::vector<gfx::Rect2> avoid, texts;
  placed_over_.clear();
  if (vp != nullptr) {
    avoid = FeedbackClearance::keep_clear_rects(vp, frame_);
    placed_over_ = page_texts(vp);
    texts.reserve(placed_over_.size());
    for (const SeenText& t : placed_over_) texts.push_back(t.rect);
  }
  const float left = std::round(vw / 2 - width / 2);
  float cost = 0;
  float top = toast_top(vh, height, left, left + width, avoid, texts, &cost);
  ToastBand* band = vp != nullptr ? ToastBand::find_in_tree(vp) : nullptr;
  // In the band a page opened for it: clear of the list above it and of the actions below.
  auto in_band = [&] {
    if (band == nullptr || !band->is_open()) return top;
    const float at = std::round(band->global_rect().pos.y + TOAST_GAP);
    return place_cost(vh, {left, at, width, height}, avoid, texts) == 0 ? at : top;
  };
  if (cost == 0) return apply_shape(width, height, false, in_band());
  // No free place across the page: a narrower toast where a free column runs down its middle
  // (the stove's, between its ingredient columns).
  for (float narrow = std::floor((width - NARROW_STEP) / NARROW_STEP) * NARROW_STEP;
       narrow >= MIN_NARROW_WIDTH; narrow -= NARROW_STEP) {
    // A column too narrow for the whole body in its six lines would cut it: a small phone's.
    if (!body_fits(narrow)) break;
    const float h = shape_height(narrow, true);
    const float l = std::round(vw / 2 - narrow / 2);
    float c = 0;
    const float t = toast_top(vh, h, l, l + narrow, avoid, texts, &c);
    if (c == 0) return apply_shape(narrow, h, true, t);
  }
  // Nor there: a page that keeps a band above its actions ends its list there for the toast.
  if (band != nullptr && !band->is_open()) {
    band->open(height + 2 * TOAST_GAP);
    vp->layout();
    band->follow_list();
    vp->layout();
    placed_over_ = page_texts(vp);
    texts.clear();
    for (const SeenText& t : placed_over_) texts.push_back(t.rect);
    top = toast_top(vh, height, left, left + width, avoid, texts);
  }
  apply_shape(width, height, false, in_band());
}

float GlobalToastLayer::place_cost(float viewport_height, const gfx::Rect2& box,
                                   const std::vector<gfx::Rect2>& avoid,
                                   const std::vector<gfx::Rect2>& texts) {
  for (const gfx::Rect2& r : avoid)
    if (!box.intersection(r).empty()) return INFINITY;
  float cost = 0;
  for (const gfx::Rect2& t : texts) {
    if (box.intersection(t).empty()) continue;
    const float middle = std::clamp((t.pos.y + t.size.y / 2) / viewport_height, 0.f, 1.f);
    // The bottom band holds the page's action buttons, the very ones just tapped.
    cost += middle >= ACTION_BAND ? 3.f : 1.f + 2.f * (1.f - middle);
  }
  return cost;
}

float GlobalToastLayer::toast_top(float viewport_height, float height, float left, float right,
                                  const std::vector<gfx::Rect2>& avoid, const std::vector<gfx::Rect2>& texts,
                                  float* cost_out) {
  // Under the page's header, over none of `avoid`, and over as few of the
  // page's texts as can be: the first such place going down.
  const float lane = std::round(viewport_height * HEADER_SHARE);
  const float bottom = viewport_height - TOAST_GAP;
  // Where every place covers some text, a text costs more the higher it sits: the header's
  // chips and the page's fact lines lie on top, a list's later rows and the pictures below,
  // and the actions along the bottom.
  float best = lane;
  float best_cost = INFINITY;
  for (float top = lane; top + height <= bottom; top += TOAST_STEP) {
    const float cost = place_cost(viewport_height, {left, top, right - left, height}, avoid, texts);
    if (cost < best_cost) best = top, best_cost = cost;
    if (cost == 0) break;
  }
  if (cost_out != nullptr) *cost_out = best_cost;
  return best;
}

std::vector<gfx::Rect2> GlobalToastLayer::page_text_rects(const gfx::Control* root) const {
  std::vector<gfx::Rect2> out;
  for (const SeenText& t : page_texts(root)) out.push_back(t.rect);
  return out;
}

std::vector<GlobalToastLayer::SeenText> GlobalToastLayer::page_texts(const gfx::Control* root) const {
  // A plain walk: what shows a text where, leaving out hidden subtrees and this layer.
  std::vector<SeenText> out;
  std::vector<const gfx::Control*> stack{root};
  while (!stack.empty()) {
    const gfx::Control* c = stack.back();
    stack.pop_back();
    if (c == this || !c->is_visible()) continue;
    if (std::string text = c->visible_text(); !text.empty()) {
      // What a list has scrolled out of its view lies under no toast.
      gfx::Rect2 rect = c->global_rect();
      for (const gfx::Control* a = c->parent_control(); a != nullptr && !rect.empty();
           a = a->parent_control())
        if (a->clip_contents()) rect = rect.intersection(a->global_rect());
      if (!rect.empty()) out.push_back({std::move(text), rect});
    }
    for (size_t i = 0; i < c->get_child_count(); ++i)
      if (const auto* child = dynamic_cast<const gfx::Control*>(c->get_child(int64_t(i))))
        stack.push_back(child);
  }
  return out;
}

bool GlobalToastLayer::page_swapped(const std::vector<SeenText>& now) const {
  // A tap rewrites a few lines; a page opened in its place brings texts of its own.
  if (now.empty()) return false;
  size_t kept = 0;
  for (const SeenText& t : now)
    if (std::find(placed_over_.begin(), placed_over_.end(), t) != placed_over_.end()) ++kept;
  return kept * 2 < now.size();
}

void GlobalToastLayer::_process(double delta) {
  if (!showing_) return;
  age_ += delta;
  gfx::Viewport* vp = viewport();
  if (vp == nullptr) return;
  if (placed_at_pass_ < 0) {
    // Settled already: only a page opened under the toast within its hold moves it again.
    if (age_ >= FADE_IN + HOLD || vp->layout_passes() <= placed_pass_seen_) return;
    placed_pass_seen_ = vp->layout_passes();
    if (!page_swapped(page_texts(vp))) return;
    // The new page may not be laid out yet: placed once its texts settle, as when shown.
    placed_at_pass_ = vp->layout_passes();
    shown_for_ = age_;
    last_texts_.clear();
    return;
  }
  if (vp->layout_passes() <= placed_at_pass_) return;
  // Settled: the page's texts stand where they stood a frame ago. Past the hold a fading toast stays put.
  std::vector<gfx::Rect2> texts = page_text_rects(vp);
  const bool settled = texts == last_texts_;
  last_texts_ = std::move(texts);
  if (!settled && shown_for_ < FADE_IN + HOLD) {
    shown_for_ += delta;
    return;
  }
  placed_at_pass_ = -1;
  placed_pass_seen_ = vp->layout_passes();
  last_texts_.clear();
  // A tap's texts take their lines in the layout after it; a full-screen overlay that came up
  // meanwhile has its own texts, which a toast moved now would land on.
  if (!full_screen_overlay_up(vp, this)) place_panel();
}

bool GlobalToastLayer::full_screen_overlay_up(const gfx::Control* root, const gfx::Control* own) {
  gfx::Viewport* vp = root != nullptr ? root->viewport() : nullptr;
  if (vp == nullptr) return false;
  const gfx::Rect2 screen{{}, vp->viewport_size()};
  const float most = 0.8f * screen.size.x * screen.size.y;
  std::vector<const gfx::Control*> texts;
  for (const gfx::Control* c : vp->controls_in_draw_order()) {
    if (c == own || (own != nullptr && own->is_ancestor_of(c)) || !c->is_visible_in_tree()) continue;
    if (!c->visible_text().empty()) {
      texts.push_back(c);
      continue;
    }
    const gfx::Rect2 r = c->global_rect().intersection(screen);
    if (r.size.x * r.size.y < most) continue;
    if (c == root || (own != nullptr && c->is_ancestor_of(own))) continue;
    // A page's own full-size containers hold its texts; an overlay is drawn after them, raised or opaque.
    const auto* veil = dynamic_cast<const gfx::ColorRect*>(c);
    const bool raised = c->z_index() > 0 && c->mouse_filter() != gfx::MouseFilter::Ignore;
    if (!raised && (veil == nullptr || veil->color().a < 0.5f)) continue;
    for (const gfx::Control* t : texts)
      if (!c->is_ancestor_of(t) && !r.intersection(t->global_rect()).empty()) return true;
  }
  return false;
}

void GlobalToastLayer::show_next() {
  if (queue_.empty()) {
    showing_ = false;
    current_ = Entry{};
    if (gfx::Viewport* vp = viewport()) ToastBand::close_all(vp);
    return;
  }
  showing_ = true;
  current_ = queue_.front();
  queue_.pop_front();
  build_panel();
  title_->set_text(current_.title);
  title_->set_color(title_color(current_.severity));
  body_->set_text(current_.body);
  layout_panel();
  frame_->set_modulate({1, 1, 1, 0});
  frame_->show();
  tween_ = frame_->create_tween();
  tween_->tween_property(frame_, gfx::ControlProperty::Alpha, 1.f, FADE_IN);
  tween_->tween_interval(HOLD);
  tween_->tween_property(frame_, gfx::ControlProperty::Alpha, 0.f, FADE_OUT);
  tween_->tween_callback([this] {
    frame_->hide();
    show_next();
  });
}

}  // namespace tv::ui
