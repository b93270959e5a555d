#include "ui/settings/FontScaleServiceNode.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Label.h"

namespace tv::ui {
namespace {

// The engine button keeps its caption size private; its text layout carries it.
struct ButtonFontAccess : gfx::Button {
  static const gfx::TextParams& params(const gfx::Button& b) {
    return (b.*(&ButtonFontAccess::layout))().params();
  }
};

// Font items of a control kind; only one per control in our engine (rich text
// labels carry one size for all their styles).
bool has_font_item(const gfx::Control* c) {
  return dynamic_cast<const gfx::Label*>(c) != nullptr || dynamic_cast<const gfx::Button*>(c) != nullptr;
}

int current_size(const gfx::Control* c) {
  if (auto* label = dynamic_cast<const gfx::Label*>(c)) return label->font_size();
  if (auto* button = dynamic_cast<const gfx::Button*>(c)) return ButtonFontAccess::params(*button).font_size;
  return 0;
}

void set_size(gfx::Control* c, int size) {
  if (auto* label = dynamic_cast<gfx::Label*>(c)) {
    label->set_font_size(size);
  } else if (auto* button = dynamic_cast<gfx::Button*>(c)) {
    button->set_font(ButtonFontAccess::params(*button).role, size);
  }
  c->queue_layout();
}

std::string meta_key(std::string_view item) {
  return std::string(FontScaleServiceNode::META_PREFIX) + std::string(item);
}

}  // namespace

double FontScaleServiceNode::scale_for_preset(std::string_view preset) {
  const std::string p = normalize_preset(preset);
  if (p == "small") return 1.0;
  if (p == "large") return 1.3;
  return 1.15;
}

std::string FontScaleServiceNode::normalize_preset(std::string_view preset) {
  size_t b = 0, e = preset.size();
  while (b < e && std::isspace(static_cast<unsigned char>(preset[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(preset[e - 1]))) --e;
  std::string p(preset.substr(b, e - b));
  for (char& ch : p) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  if (p == "small" || p == "medium" || p == "large") return p;
  return DEFAULT_PRESET;
}

int FontScaleServiceNode::scaled_size(int base_size, double scale) {
  return int(std::round(double(std::max(base_size, MIN_READABLE_BASE_SIZE)) * scale));
}

FontScaleServiceNode::FontScaleServiceNode() : Node(NODE_NAME) {}

std::string FontScaleServiceNode::read_stored_preset() {
  auto text = files::read_text(SETTINGS_PATH);
  if (!text) return DEFAULT_PRESET;
  auto parsed = parse_json(*text);
  if (!parsed || !parsed->is_object()) return DEFAULT_PRESET;
  return normalize_preset(get_string(*parsed, "font_size"));
}

void FontScaleServiceNode::_enter_tree() {
  preset_ = read_stored_preset();
  scale_ = scale_for_preset(preset_);
}

void FontScaleServiceNode::_ready() {
  full_tree_pass_pending_ = true;
  schedule_batch();
}

void FontScaleServiceNode::_process(double) {
  // The tree has no notice of added nodes: every frame's batch looks for text
  // controls that have no recorded base yet.
  schedule_batch();
}

void FontScaleServiceNode::schedule_batch() {
  if (flush_scheduled_) return;
  flush_scheduled_ = true;
  call_deferred([this] { run_batch(); });
}

void FontScaleServiceNode::run_batch() {
  flush_scheduled_ = false;
  SceneTree* tree = get_tree();
  if (full_tree_pass_pending_) {
    full_tree_pass_pending_ = false;
    pending_.clear();
    if (tree != nullptr) apply_subtree(tree->root());
    return;
  }
  std::vector<Pending> batch;
  batch.swap(pending_);
  for (const Pending& p : batch)
    if (!p.alive.expired()) rescale(p.control);
  if (tree != nullptr) sweep(tree->root());
}

void FontScaleServiceNode::sweep(Node* node) {
  if (auto* c = dynamic_cast<gfx::Control*>(node); c != nullptr && has_font_item(c)) {
    if (!c->has_meta(meta_key(STANDARD_FONT_ITEM))) rescale(c);
  }
  for (size_t i = 0; i < node->get_child_count(); ++i) sweep(node->get_child(int64_t(i)));
}

void FontScaleServiceNode::rescale(gfx::Control* control) {
  if (control == nullptr || !has_font_item(control)) return;
  const std::string key = meta_key(STANDARD_FONT_ITEM);
  if (!control->has_meta(key)) {
    const int resolved = current_size(control);
    if (resolved <= 0) return;
    control->set_meta(key, std::max(resolved, MIN_READABLE_BASE_SIZE));
  }
  const int base = int(as_int(control->get_meta(key), 0));
  if (base <= 0) return;
  const int target = scaled_size(base);
  if (current_size(control) == target) return;
  set_size(control, target);
}

void FontScaleServiceNode::apply_subtree(Node* root) {
  if (root == nullptr) return;
  if (auto* c = dynamic_cast<gfx::Control*>(root)) rescale(c);
  for (size_t i = 0; i < root->get_child_count(); ++i) apply_subtree(root->get_child(int64_t(i)));
}

void FontScaleServiceNode::set_base_font_size(gfx::Control* control, std::string_view theme_item,
                                              int base_size) {
  if (control == nullptr) return;
  control->set_meta(meta_key(theme_item), std::max(base_size, MIN_READABLE_BASE_SIZE));
  if (theme_item == STANDARD_FONT_ITEM) rescale(control);
}

void FontScaleServiceNode::clear_control_baseline(gfx::Control* control) {
  if (control == nullptr) return;
  control->remove_meta(meta_key(STANDARD_FONT_ITEM));
  queue_control(control);
}

void FontScaleServiceNode::queue_control(gfx::Control* control) {
  if (control == nullptr) return;
  for (const Pending& p : pending_)
    if (p.control == control && !p.alive.expired()) return;
  pending_.push_back({control, control->lifetime()});
  schedule_batch();
}

void FontScaleServiceNode::set_preset(std::string_view value, bool persist) {
  const std::string next = normalize_preset(value);
  const bool changed = next != preset_;
  preset_ = next;
  scale_ = scale_for_preset(next);
  if (SceneTree* tree = get_tree()) apply_subtree(tree->root());
  if (persist && !persist_preset()) log::error("[FONT_SCALE] Unable to persist font preset");
  if (changed) font_size_changed.emit(preset_, scale_);
}

bool FontScaleServiceNode::persist_preset() const {
  Value settings = Value::object();
  if (auto text = files::read_text(SETTINGS_PATH)) {
    auto parsed = parse_json(*text);
    if (parsed && parsed->is_object()) settings = std::move(*parsed);
  }
  settings["font_size"] = preset_;
  return files::write_atomic(SETTINGS_PATH, pretty_json(settings));
}

}  // namespace tv::ui
