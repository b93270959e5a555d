/*
 * Makes text follow the player's size preset by writing one scaling into the themes of the
 * controls directly under the tree root, so the sizes set on labels and buttons stay unscaled
 * bases. The stored preset is read on entering the tree and applied once the node is ready; after
 * that a frame check catches newly mounted roots. A preset change passes through normalising,
 * rescaling and saving before the signal goes out. The preset name and its factor are always set
 * as a pair, and every rescale reads that factor.
 */
#include "ui/settings/FontScaleServiceNode.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Value.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Theme.h"

namespace tv::ui {
namespace {

// The scaling of one control's theme (made when it has none); a subtree that
// scales on its own is brought along.
void scale_theme_of(gfx::Control* c, gfx::FontScaling scaling, bool create) {
  // Without create, a control that has no theme, or whose theme holds no scaling, is left alone so
  // that it goes on following the scaling above it.
  if (c->theme() == nullptr) {
    if (!create) return;
    c->set_theme(std::make_shared<gfx::Theme>());
  } else if (!create && !c->theme()->font_scaling()) {
    return;
  }
  // Themes are shared by pointer: a copy keeps another subtree's theme untouched.
  auto theme = std::make_shared<gfx::Theme>(*c->theme());
  theme->set_font_scaling(scaling);
  c->set_theme(theme);
  c->queue_layout();
}

// Passes create as false, so only controls that already carry a scaling are rewritten; nodes that
// are not controls are walked through to reach the controls below them.
void scale_subtree(Node* n, gfx::FontScaling scaling) {
  if (auto* c = dynamic_cast<gfx::Control*>(n)) scale_theme_of(c, scaling, false);
  for (Node* child : n->get_children()) scale_subtree(child, scaling);
}

void relayout(Node* n) {
  if (auto* c = dynamic_cast<gfx::Control*>(n)) c->queue_layout();
  for (Node* child : n->get_children()) relayout(child);
}

}  // namespace

double FontScaleServiceNode::scale_for_preset(std::string_view preset) {
  const std::string p = normalize_preset(preset);
  if (p == "small") return 1.0;
  if (p == "large") return 1.3;
  return 1.15;
}

std::string FontScaleServiceNode::normalize_preset(std::string_view preset) {
  // The casts to unsigned char matter: isspace and tolower are undefined for negative char values,
  // which UTF-8 bytes can be. " Large " becomes "large"; empty or blank text ends as the default.
  size_t b = 0, e = preset.size();
  while (b < e && std::isspace(static_cast<unsigned char>(preset[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(preset[e - 1]))) --e;
  std::string p(preset.substr(b, e - b));
  for (char& ch : p) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  if (p == "small" || p == "medium" || p == "large") return p;
  return DEFAULT_PRESET;
}

int FontScaleServiceNode::scaled_size(int base_size, double scale) {
  // By the rule in the header, base 20 at 1.3 is first raised to 28, and 28 x 1.3 = 36.4 shows as
  // 36.
  return gfx::FontScaling{scale, MIN_READABLE_BASE_SIZE}.apply(base_size);
}

FontScaleServiceNode::FontScaleServiceNode() : Node(NODE_NAME) {}

std::string FontScaleServiceNode::read_stored_preset() {
  auto text = files::read_player_file(SETTINGS_PATH);
  if (!text) return DEFAULT_PRESET;
  auto parsed = parse_json(*text);
  if (!parsed || !parsed->is_object()) return DEFAULT_PRESET;
  return normalize_preset(get_string(*parsed, "font_size"));
}

// Must run before _ready, which applies the scale set here. No signal is emitted for this first
// value, so listeners read it with get_preset or get_scale.
void FontScaleServiceNode::_enter_tree() {
  preset_ = read_stored_preset();
  scale_ = scale_for_preset(preset_);
}

void FontScaleServiceNode::_ready() { apply_to_ui_roots(); }

void FontScaleServiceNode::_process(double) {
  // A UI root mounted after the service (a second window, a test viewport) takes the preset too.
  SceneTree* tree = get_tree();
  if (tree != nullptr && tree->root()->get_child_count() != roots_seen_) apply_to_ui_roots();
}

void FontScaleServiceNode::apply_to_ui_roots() {
  SceneTree* tree = get_tree();
  if (tree == nullptr) return;
  // Counts all children, controls or not, because _process compares the same number; counting only
  // controls would make it reapply on every frame.
  roots_seen_ = tree->root()->get_child_count();
  const gfx::FontScaling scaling{scale_, MIN_READABLE_BASE_SIZE};
  for (Node* child : tree->root()->get_children()) {
    auto* c = dynamic_cast<gfx::Control*>(child);
    if (c == nullptr) continue;
    const auto& own = c->theme() ? c->theme()->font_scaling() : std::nullopt;
    // Only here is create true: a top control without a theme gets one to carry the scaling.
    // scale_subtree then updates descendants that hold their own.
    if (!own || !(*own == scaling)) scale_theme_of(c, scaling, true);
    scale_subtree(c, scaling);
  }
}

void FontScaleServiceNode::apply_subtree(Node* root) {
  if (root == nullptr) return;
  scale_subtree(root, {scale_, MIN_READABLE_BASE_SIZE});
  relayout(root);
}

// The base goes in unscaled, since multiplying here would scale twice: a request of 20 is stored
// as 28 and shows as 32 at 1.15 (32.2 rounded). A null control, or one that is neither label nor
// button, is ignored.
void FontScaleServiceNode::set_base_font_size(gfx::Control* control, std::string_view, int base_size) {
  const int base = std::max(base_size, MIN_READABLE_BASE_SIZE);
  if (auto* label = dynamic_cast<gfx::Label*>(control)) {
    label->set_font_size(base);
  } else if (auto* button = dynamic_cast<gfx::Button*>(control)) {
    button->set_font(button->font_role(), base);
  }
}

void FontScaleServiceNode::clear_control_baseline(gfx::Control* control) {
  if (control != nullptr) control->queue_layout();
}

void FontScaleServiceNode::set_preset(std::string_view value, bool persist) {
  const std::string next = normalize_preset(value);
  // Compared before preset_ is overwritten. Rescaling and saving run even for an unchanged preset;
  // only the signal depends on this.
  const bool changed = next != preset_;
  preset_ = next;
  scale_ = scale_for_preset(next);
  apply_to_ui_roots();
  // A failed write is only logged: the new preset stays in force for this run and listeners are
  // still told.
  if (persist && !persist_preset()) log::error("[FONT_SCALE] Unable to persist font preset");
  if (changed) font_size_changed.emit(preset_, scale_);
}

bool FontScaleServiceNode::persist_preset() const {
  // Starts from an empty object, so a missing or unparsable file is replaced by one that holds
  // only the font size.
  Value settings = Value::object();
  if (auto text = files::read_player_file(SETTINGS_PATH)) {
    auto parsed = parse_json(*text);
    if (parsed && parsed->is_object()) settings = std::move(*parsed);
  }
  settings["font_size"] = preset_;
  return files::write_atomic(SETTINGS_PATH, pretty_json(settings));
}

}  // namespace tv::ui
