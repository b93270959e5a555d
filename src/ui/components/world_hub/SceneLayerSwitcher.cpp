/*
 * Builds a hint row above three picture buttons and turns taps and horizontal swipes into
 * layer_selected requests. BUTTONS is the table behind the buttons: an entry's index is also its
 * slot in parts_, which restyle() and button() rely on. Taps arrive through the pressed signal of
 * a button, swipes through observe(), which both pointer handlers feed. Neither path writes
 * current_; the marked look changes only through select_layer(), which stores the id and restyles
 * the buttons.
 */
#include "ui/components/world_hub/SceneLayerSwitcher.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/BoxContainer.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/components/world_hub/SceneLayerController.h"
#include "ui/components/world_hub/SceneStandIn.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

// The layer id is compared with current_ and sent out by layer_selected; stand_in is the
// SceneStandIn kind drawn when the texture does not load, so the two may differ, as "home" and
// "home_outer" do.
struct LayerButton {
  const char* layer;
  const char* node;
  const char* title;
  const char* texture;
  const char* stand_in;
};
// Left to right as shown. The count of three is also fixed in parts_ and in the swipe's clamp to
// 0..2, so a fourth layer has to be added there too.
constexpr std::array<LayerButton, 3> BUTTONS{{
    {"home", "HomeButton", "家园", "assets/images/world_hub/interact/home_guide.png", "home_outer"},
    {"manor", "ManorButton", "庄园", "assets/images/world_hub/interact/village_guide.png", "manor"},
    {"world", "WorldButton", "世界", "assets/images/world_hub/interact/world_guide.png", "world"},
}};

// A layer's frame: only its gold line and glow, bright on the shown layer.
gfx::StyleBoxFlat frame_box(bool strong) {
  return PaperPanel::board({.fill = UIStyle::COLOR_CLEAR,
                            .border = UIStyle::COLOR_GRAIN_GOLD.with_alpha(strong ? 0.95f : 0.35f),
                            .border_width = strong ? 5.f : 2.f,
                            .hollow = true,
                            .radius = 18,
                            .margin = 0,
                            .shadow_size = strong ? 10.f : 3.f,
                            .shadow = UIStyle::COLOR_SHADOW.with_alpha(strong ? 0.55f : 0.2f)});
}

// The board beneath the picture: `strong` changes only the gold border, the fill is the same in
// both looks.
gfx::StyleBoxFlat button_box(bool strong) {
  return PaperPanel::board({.fill = UIStyle::COLOR_FRAME_DARK.with_alpha(0.6f),
                            .border = UIStyle::COLOR_GRAIN_GOLD.with_alpha(strong ? 0.9f : 0.3f),
                            .border_width = strong ? 3.f : 1.f,
                            .radius = 18,
                            .margin = 0});
}

}  // namespace

SceneLayerSwitcher::SceneLayerSwitcher(std::string name) : gfx::PanelContainer(std::move(name)) {
  set_style(PaperPanel::margined(PaperPanel::board({.fill = UIStyle::COLOR_STORY_PANEL_SOFT, .radius = 22}),
                                 14, 8, 12));
  // The panel takes the pointer while its rows and labels ignore it, so a press between the
  // buttons still lands on the panel and can start a swipe.
  set_mouse_filter(gfx::MouseFilter::Stop);
  auto* column = make_child<gfx::VBoxContainer>("SwitcherColumn");
  column->set_separation(6);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* hint_row = column->make_child<gfx::HBoxContainer>("HintRow");
  hint_row->set_alignment(gfx::BoxAlignment::Center);
  hint_row->set_separation(12);
  hint_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto arrow = [hint_row](const char* node, const char* glyph) {
    auto* a = hint_row->make_child<gfx::Label>(glyph, node);
    a->set_font(UIStyle::sans_bold_font(), 22);
    a->set_color(UIStyle::COLOR_GRAIN_GOLD);
    a->set_mouse_filter(gfx::MouseFilter::Ignore);
  };
  arrow("ArrowLeft", "‹");
  auto* hint = hint_row->make_child<gfx::Label>(HINT_TEXT, "HintLabel");
  hint->set_font(UIStyle::serif_regular_font(), 20);
  hint->set_color(UIStyle::COLOR_STORY_TEXT);
  hint->set_mouse_filter(gfx::MouseFilter::Ignore);
  arrow("ArrowRight", "›");
  auto* row = column->make_child<gfx::HBoxContainer>("ButtonRow");
  row->set_separation(14);
  row->set_mouse_filter(gfx::MouseFilter::Ignore);
  for (size_t i = 0; i < BUTTONS.size(); ++i) build_button(i, row);
  // Comes after the buttons are built: build_button() gives them no board or border style, and
  // restyle() can only reach what parts_ already holds.
  select_layer("home");
}

void SceneLayerSwitcher::build_button(size_t index, gfx::Control* row) {
  const LayerButton& spec = BUTTONS[index];
  auto* b = row->make_child<gfx::Button>("", spec.node);
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  b->set_custom_minimum_size({0, 104});
  b->set_clip_contents(true);
  b->set_focus_mode(gfx::FocusMode::None);
  b->set_meta("ui_sound", "silent");
  // An owned string, because the signal hands out a const std::string&; the lambda keeps its own
  // copy for later presses.
  const std::string layer = spec.layer;
  b->pressed.connect(this, [this, layer] { layer_selected.emit(layer); });
  // The picture, or the layer's own scene drawn small.
  auto* image = b->make_child<gfx::TextureRect>(UIStyle::load_texture(spec.texture), "LayerImage");
  image->set_full_rect();
  image->set_expand(true);
  image->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  image->set_mouse_filter(gfx::MouseFilter::Ignore);
  if (image->texture() == nullptr) {
    auto* art = image->make_child<SceneStandIn>(spec.stand_in, "LayerStandIn");
    art->set_full_rect();
  }
  auto* veil = b->make_child<gfx::ColorRect>(UIStyle::COLOR_PICTURE_SHADE, "LayerVeil");
  veil->set_full_rect();
  veil->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* title = b->make_child<gfx::Label>(spec.title, "LayerTitle");
  title->set_full_rect();
  title->set_font(UIStyle::kaiti_title_font(), IDLE_TITLE_SIZE);
  title->set_color(UIStyle::COLOR_WHITE);
  title->set_outline(6, UIStyle::COLOR_INK);
  title->set_h_align(gfx::HAlign::Center);
  title->set_v_align(gfx::VAlign::Center);
  title->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* border = b->make_child<gfx::Panel>("LayerBorder");
  border->set_full_rect();
  border->set_mouse_filter(gfx::MouseFilter::Ignore);
  parts_[index] = Parts{b, title, border};
}

void SceneLayerSwitcher::select_layer(std::string_view layer_id) {
  current_ = SceneLayerController::normalize_layer(layer_id);
  restyle();
}

void SceneLayerSwitcher::restyle() {
  for (size_t i = 0; i < parts_.size(); ++i) {
    const Parts& p = parts_[i];
    if (p.button == nullptr) continue;
    const bool active = current_ == BUTTONS[i].layer;
    // Hover and press borrow the strong look even on an unmarked button; a disabled one is weak
    // even when marked.
    ButtonLook::of(button_box(active))
        .hover(button_box(true))
        .pressed(button_box(true))
        .disabled(button_box(false))
        .apply(p.button);
    p.border->set_style(frame_box(active));
    p.title->set_font_size(active ? ACTIVE_TITLE_SIZE : IDLE_TITLE_SIZE);
  }
}

gfx::Button* SceneLayerSwitcher::button(std::string_view layer_id) const {
  // Matches the id exactly, without select_layer()'s fallback to "home": an unknown id gives
  // nullptr.
  for (size_t i = 0; i < BUTTONS.size(); ++i)
    if (layer_id == BUTTONS[i].layer) return parts_[i].button;
  return nullptr;
}

void SceneLayerSwitcher::_gui_input(const gfx::InputEvent& e) { observe(e); }

bool SceneLayerSwitcher::_intercept_pointer(const gfx::InputEvent& e) {
  // Watches without claiming the event, so a tap still goes on to its button. Should _gui_input()
  // get the same event as well, nothing doubles: the repeated press finds drag_active_ set, the
  // repeated release finds it cleared.
  observe(e);
  return false;
}

void SceneLayerSwitcher::observe(const gfx::InputEvent& e) {
  if (e.type == gfx::InputType::TouchPress ||
      (e.type == gfx::InputType::MouseButton && e.button == gfx::kMouseLeft)) {
    const bool touch = e.type == gfx::InputType::TouchPress;
    if (e.pressed) {
      if (drag_active_) return;  // a second finger, or a mouse press beside a touch
      drag_active_ = true;
      drag_start_ = e.position;
      drag_touch_ = touch;
      drag_finger_ = touch ? e.finger : -1;
      return;
    }
    // Only the pointer that began the drag can end it: if finger 0 pressed first, lifting finger 1
    // or releasing the mouse changes nothing.
    if (!drag_active_ || touch != drag_touch_ || (touch && e.finger != drag_finger_)) return;
    drag_active_ = false;
    // Only the horizontal distance counts; a slanted stroke is judged by its x part alone.
    const float dx = e.position.x - drag_start_.x;
    if (std::fabs(dx) < SWIPE_THRESHOLD) return;
    const int index = SceneLayerController::index_of(current_);
    // Dragging right goes back, dragging left goes on. From index 1, dx = 80 gives 0 and dx = -80
    // gives 2; from index 0, dx = 80 gives -1, clamped to 0, and nothing is asked for.
    const int target = std::clamp(index + (dx > 0 ? -1 : 1), 0, 2);
    if (target == index) return;
    layer_selected.emit(SceneLayerController::LAYERS()[size_t(target)]);
    accept_event();
  }
}

}  // namespace tv::ui
