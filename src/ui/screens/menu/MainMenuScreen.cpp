#include "ui/screens/menu/MainMenuScreen.h"

// Sections: construction · set-up · status and notices · modal state ·
// background slideshow · layout and drawing.

#include <algorithm>
#include <vector>

#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/animation/MenuParticleField.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/settings/SettingsPopup.h"
#include "ui/screens/menu/MainMenuViewModel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::Vec2;

// These arrays, buttons_ and the signal list in run_setup are matched by index, so an entry must
// keep the same place in each. Index 0 is start, which other methods address directly because it
// alone depends on the platform status.
constexpr std::array<const char*, 4> BUTTON_NAMES{"StartButton", "ContinueButton", "SettingsButton",
                                                  "QuitButton"};
// Keys into the view's assets.buttons; they must equal the ones build_view writes, or the button
// finds no artwork.
constexpr std::array<const char*, 4> BUTTON_KEYS{"start", "continue", "settings", "quit"};
// What the stand-in buttons say while their artwork is not packaged.
constexpr std::array<const char*, 4> BUTTON_TEXTS{"开始游戏", "继续游戏", "设置", "退出游戏"};

// Reads the layout's [x, y, w, h] form: [84, 124, 912, 293] gives position (84, 124) and size
// (912, 293). A value that is no array, or has fewer than four entries, gives a default rectangle
// instead of an out-of-range read.
gfx::Rect2 rect_of(const Value& r) {
  if (!r.is_array() || r.size() < 4) return {};
  return {{float(as_float(r[0])), float(as_float(r[1]))}, {float(as_float(r[2])), float(as_float(r[3]))}};
}

// The anchors go to the top left first, so that position and size are plain offsets from the
// parent's corner and do not follow its other edges.
void place(gfx::Control* c, const gfx::Rect2& r) {
  if (c == nullptr) return;
  c->set_anchors_preset(gfx::LayoutPreset::TopLeft);
  c->set_position(r.pos);
  c->set_size(r.size);
}

// The button starts without words, and the caller sets them afterwards. The kind picks the resting
// look; the pressed and disabled looks are the same for every kind.
gfx::Button* styled_button(gfx::Control* parent, const char* name, std::string_view kind, gfx::FontRole font,
                           int size, gfx::Color text = UIStyle::COLOR_INK) {
  auto* b = parent->make_child<gfx::Button>("", name);
  b->set_font(font, size);
  ButtonLook::kind(kind)
      .pressed(UIStyle::button_style("primary"))
      .disabled(UIStyle::button_style("disabled"))
      .text(text)
      .pressed_text(UIStyle::COLOR_CARD_PAPER)
      .disabled_text(UIStyle::COLOR_CARD_PAPER_DARK)
      .apply(b);
  return b;
}

}  // namespace

// ============================================================================
// Construction
// ============================================================================

MainMenuScreen::MainMenuScreen() : gfx::Control("MainMenuScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  // Children are made from back to front: pictures, motes, title, notice, status, buttons, and the
  // settings panel last, so that it lies over the rest.
  background_root_ = make_child<gfx::Control>("BackgroundRoot");
  background_root_->set_full_rect();
  background_root_->set_mouse_filter(gfx::MouseFilter::Ignore);
  for (int i = 0; i < 2; ++i) {
    auto* layer =
        background_root_->make_child<gfx::TextureRect>(nullptr, i == 0 ? "BackgroundA" : "BackgroundB");
    layer->set_full_rect();
    layer->set_expand(true);
    layer->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
    layer->set_mouse_filter(gfx::MouseFilter::Ignore);
    // Each layer needs a material of its own: during a crossfade one picture dissolves towards 0
    // while the other has to stay whole at 1.
    auto dissolve = std::make_shared<gfx::Material>("dissolve");
    dissolve->set_param("dissolve_amount", 1.f);
    layer->set_material(dissolve);
    layers_[size_t(i)] = layer;
  }
  particles_ = make_child<MenuParticleField>();
  particles_->set_name("ParticleField");
  particles_->set_full_rect();

  title_art_ = make_child<gfx::TextureRect>(nullptr, "TitleRect");
  title_art_->set_expand(true);
  title_art_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  title_art_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // A child of the title picture's rectangle, so it takes its place from the same layout entry and
  // needs none of its own.
  title_label_ = title_art_->make_child<gfx::Label>(TITLE_TEXT, "TitleStandIn");
  title_label_->set_full_rect();
  title_label_->set_font(UIStyle::brush_title_font(), 168);
  title_label_->set_color(UIStyle::COLOR_GRAIN_GOLD);
  title_label_->set_outline(6, UIStyle::COLOR_OLD_WOOD);
  title_label_->set_h_align(gfx::HAlign::Center);
  title_label_->set_v_align(gfx::VAlign::Center);
  title_label_->set_mouse_filter(gfx::MouseFilter::Ignore);
  subtitle_art_ = make_child<gfx::TextureRect>(nullptr, "SubtitleRect");
  subtitle_art_->set_expand(true);
  subtitle_art_->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
  subtitle_art_->set_mouse_filter(gfx::MouseFilter::Ignore);

  notice_ = make_child<gfx::Label>("", "NoticeLabel");
  notice_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
  notice_->set_color(UIStyle::COLOR_CARD_PAPER);
  notice_->set_outline(3, UIStyle::COLOR_OLD_WOOD);
  notice_->set_h_align(gfx::HAlign::Center);
  notice_->set_v_align(gfx::VAlign::Center);
  notice_->set_autowrap(true);
  notice_->set_mouse_filter(gfx::MouseFilter::Ignore);

  status_panel_ = make_child<gfx::PanelContainer>("PlatformStatusPanel");
  status_panel_->set_style(PaperPanel::margined(
      PaperPanel::reshaped(UIStyle::parchment_style(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER),
                           {.radius = 18}),
      28, 18));
  auto* status_column = status_panel_->make_child<gfx::VBoxContainer>("StatusColumn");
  status_column->set_separation(12);
  status_column->set_mouse_filter(gfx::MouseFilter::Ignore);
  status_label_ = status_column->make_child<gfx::Label>("", "PlatformStatusLabel");
  status_label_->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION);
  status_label_->set_color(UIStyle::COLOR_INK);
  // Wrapping lets a long message raise the panel's minimum height, which _process reads to move
  // the panel up.
  status_label_->set_autowrap(true);
  status_label_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* status_row = status_column->make_child<gfx::HBoxContainer>("StatusButtons");
  status_row->set_separation(16);
  status_row->set_alignment(gfx::BoxAlignment::Center);
  status_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  privacy_button_ = styled_button(status_row, "PrivacyButton", "secondary", UIStyle::serif_regular_font(),
                                  UIStyle::FONT_BODY);
  privacy_button_->set_text(MainMenuViewModel::PRIVACY_BUTTON_TEXT);
  privacy_button_->set_custom_minimum_size({0, 76});
  retry_button_ = styled_button(status_row, "RetryPlatformButton", "secondary",
                                UIStyle::brush_subtitle_font(), UIStyle::FONT_TIME);
  retry_button_->set_text("重试");
  retry_button_->set_custom_minimum_size({160, 76});

  button_stack_ = make_child<gfx::VBoxContainer>("ButtonStack");
  button_stack_->set_mouse_filter(gfx::MouseFilter::Ignore);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // Start, on the red stamp, in paper-coloured words.
    buttons_[i] = styled_button(button_stack_, BUTTON_NAMES[i], i == 0 ? "primary" : "secondary",
                                UIStyle::brush_title_font(), 52,
                                i == 0 ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK);
    buttons_[i]->set_text(BUTTON_TEXTS[i]);
  }

  settings_panel_ = make_child<SettingsPopup>();
  settings_panel_->set_name("SettingsPanel");
}

// Called in the destructor's body, while the members of this class still exist.
MainMenuScreen::~MainMenuScreen() { end_lifetime(); }

// ============================================================================
// Set-up
// ============================================================================

void MainMenuScreen::setup(const Value& params) {
  if (set_up_) return;
  // Each call before the screen is ready overwrites the stored parameters, so the last one counts.
  if (!is_node_ready()) {
    pending_params_ = params;
    has_pending_params_ = true;
    return;
  }
  run_setup(params);
}

void MainMenuScreen::_ready() {
  status_panel_->hide();
  settings_panel_->hide();
  // Without an earlier setup call an empty object goes in, and the view model's defaults apply:
  // platform ready, no message, panel hidden.
  run_setup(has_pending_params_ ? pending_params_ : Value::object());
  // Applied after the set-up, so a status pushed in early wins over the one carried by the
  // parameters.
  if (!pending_status_.is_null()) {
    const Value status = std::move(pending_status_);
    pending_status_ = Value();
    apply_status_view(MainMenuViewModel::platform_status_view(status));
  }
  apply_modal_state();
}

void MainMenuScreen::run_setup(const Value& params) {
  // Set before the work starts, so a resize, status or modal change that comes in during the
  // set-up acts at once and is not put aside.
  set_up_ = true;
  const Value view = MainMenuViewModel::build_view(params);
  const Value& assets = dict_ref(view, "assets");
  for (const Value& p : array_ref(assets, "backgrounds")) backgrounds_.push_back(as_string(p));
  if (gfx::TextureRef t = UIStyle::load_texture(get_string(assets, "title"))) {
    title_art_->set_texture(t);
    title_label_->hide();
  }
  if (gfx::TextureRef t = UIStyle::load_texture(get_string(assets, "subtitle")))
    subtitle_art_->set_texture(t);
  const Value& art = dict_ref(assets, "buttons");
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const Value& look = dict_ref(art, BUTTON_KEYS[i]);
    gfx::TextureRef normal = UIStyle::load_texture(get_string(look, "normal"));
    // Without a normal picture the button keeps the look and words from the constructor, even if a
    // pressed picture exists.
    if (!normal) continue;
    gfx::TextureRef pressed = UIStyle::load_texture(get_string(look, "pressed"));
    gfx::StyleBoxTexture box;
    box.texture = normal;
    // The pressed look starts as a copy of the normal one, so a button with no second picture
    // keeps its normal one while held. In build_view's list only start names a second picture.
    gfx::StyleBoxTexture down = box;
    if (pressed) down.texture = pressed;
    // The focus mode follows in apply_modal_state, which always comes after.
    ButtonLook::uniform(box).pressed(down).apply(buttons_[i]);
    buttons_[i]->set_text("");
  }
  // In the order of buttons_. The array is local, so the closures below copy the pointer out of
  // it; the signals are members and stay valid for as long as the screen lives.
  Signal<>* presses[] = {&signals_.start_requested, &signals_.continue_requested,
                         &signals_.settings_requested, &signals_.quit_requested};
  for (size_t i = 0; i < buttons_.size(); ++i) {
    gfx::Button* b = buttons_[i];
    Signal<>* out = presses[i];
    b->pressed.connect(this, [out] { out->emit(); });
    // The scales by state: 1.045 under the pointer, 0.965 while held, 1.03 on release and 1 once
    // the pointer leaves.
    b->mouse_entered.connect(this, [this, b] { pulse(b, 1.045f); });
    b->mouse_exited.connect(this, [this, b] { pulse(b, 1.f); });
    b->button_down.connect(this, [this, b] { pulse(b, 0.965f); });
    b->button_up.connect(this, [this, b] { pulse(b, 1.03f); });
  }
  privacy_button_->pressed.connect(this, [this] { signals_.privacy_requested.emit(); });
  retry_button_->pressed.connect(this, [this] { signals_.platform_retry_requested.emit(); });
  // A press on the panel dismisses the status early. Dropping the timer as well means that its
  // timeout no longer matches status_timer_ and cannot hide a status shown later.
  status_panel_->gui_input.connect(this, [this](const gfx::InputEvent& e) {
    if (!e.is_pointer_press() || blocked_) return;
    status_panel_->hide();
    status_timer_.reset();
  });
  privacy_button_->hide();
  retry_button_->hide();
  status_panel_->hide();
  settings_panel_->hide();
  // Layer 0 takes picture 0 and layer 1 takes picture 1; the size check covers a list with fewer
  // than two.
  for (size_t i = 0; i < 2; ++i) {
    layers_[i]->show();
    layers_[i]->set_modulate({1, 1, 1, 1});
    if (backgrounds_.size() > i)
      if (gfx::TextureRef t = UIStyle::load_texture(backgrounds_[i])) layers_[i]->set_texture(t);
  }
  // Puts layer 1 beneath layer 0, to agree with showing_layer_ being 0 at the start.
  background_root_->move_child(layers_[1], 0);
  zoom(layers_[0]);
  apply_layout();
  notice_->set_text("");
  notice_->hide();
  // This part is already a finished view, since build_view ran it through platform_status_view;
  // update_platform_status gets a raw status and has to convert it first.
  apply_status_view(dict_ref(view, "platform_status"));
  buttons_[0]->set_scale({1, 1});
  start_cycle();
}

// ============================================================================
// Status and notices
// ============================================================================

bool MainMenuScreen::show_notice(const std::string& text) {
  notice_->set_text(text);
  // An empty text takes the notice away. No timer runs for it, so a text stays until the next
  // call.
  notice_->set_visible(!text.empty());
  return true;
}

void MainMenuScreen::update_platform_status(const Value& status) {
  if (!set_up_) {
    // Pending is told from "nothing came" by the null check in _ready, so a status that is no
    // object is stored as an empty object and still counts as one.
    pending_status_ = status.is_object() ? status : Value::object();
    return;
  }
  apply_status_view(MainMenuViewModel::platform_status_view(status));
}

void MainMenuScreen::apply_status_view(const Value& view) {
  platform_ready_ = get_bool(view, "ready", true);
  buttons_[0]->set_disabled(!platform_ready_ || blocked_);
  // A tint that is absent or has not exactly four entries leaves the button's present colour
  // alone.
  const Value& tint = value_ref(view, "start_modulate");
  if (tint.is_array() && tint.size() == 4)
    buttons_[0]->set_modulate({float(as_float(tint[0])), float(as_float(tint[1])), float(as_float(tint[2])),
                               float(as_float(tint[3]))});
  // Comes before the early return below, so start follows the new platform_ready_ even when the
  // status shows no panel.
  apply_modal_state();
  if (!get_bool(view, "visible")) {
    status_panel_->hide();
    status_timer_.reset();
    return;
  }
  status_panel_->show();
  const std::string message = get_string(view, "message");
  status_label_->set_text(message);
  status_label_->set_visible(!message.empty());
  privacy_button_->set_visible(get_bool(view, "privacy_button_visible"));
  privacy_button_->set_text(get_string(view, "privacy_button_text", MainMenuViewModel::PRIVACY_BUTTON_TEXT));
  retry_button_->set_visible(get_bool(view, "retry_button_visible"));
  // Dropped for every visible status, also one that stays: otherwise the timer of the status
  // before could hide it too soon.
  status_timer_.reset();
  if (get_bool(view, "auto_hide") && get_tree() != nullptr) {
    auto timer = get_tree()->create_timer(STATUS_AUTO_HIDE_SECONDS);
    // The closure lives in the timer's own signal, so a shared pointer there would make the timer
    // keep itself alive. The weak one only serves to compare.
    std::weak_ptr<SceneTree::TreeTimer> mine = timer;
    timer->timeout.connect(this, [this, mine] {
      // Only the newest status hides itself.
      if (status_timer_ && status_timer_ == mine.lock()) {
        status_panel_->hide();
        status_timer_.reset();
      }
    });
    status_timer_ = timer;
  }
}

// ============================================================================
// Modal state and settings
// ============================================================================

void MainMenuScreen::set_modal_input_blocked(bool blocked) {
  blocked_ = blocked;
  if (set_up_) apply_modal_state();
}

void MainMenuScreen::apply_modal_state() {
  // Pointer and focus are both cut off, so neither a press nor focus navigation reaches a button
  // behind an overlay.
  const gfx::MouseFilter filter = blocked_ ? gfx::MouseFilter::Ignore : gfx::MouseFilter::Stop;
  const gfx::FocusMode focus = blocked_ ? gfx::FocusMode::None : gfx::FocusMode::All;
  for (gfx::Button* b :
       {buttons_[0], buttons_[1], buttons_[2], buttons_[3], privacy_button_, retry_button_}) {
    // First all six buttons follow the modal flag alone; start gets the platform's rule after the
    // loop. Unblocked with the platform not ready, start is disabled and the other five are
    // enabled; blocked, all six are disabled whatever the platform says.
    b->set_disabled(blocked_);
    b->set_mouse_filter(filter);
    b->set_focus_mode(focus);
  }
  if (!blocked_) buttons_[0]->set_disabled(!platform_ready_);
  status_panel_->set_mouse_filter(filter);
  settings_panel_->set_mouse_filter(filter);
}

bool MainMenuScreen::open_settings_panel() {
  // While blocked the request is dropped, yet the result is still true, so it does not tell
  // whether the panel opened.
  if (!blocked_) settings_panel_->open();
  return true;
}

void MainMenuScreen::close_settings_panel() { settings_panel_->close(); }

// ============================================================================
// Background slideshow
// ============================================================================

void MainMenuScreen::start_cycle() {
  // The tree supplies the timers, so outside it no cycle starts and the present picture stays.
  if (get_tree() == nullptr) return;
  // The timer covers one wait only; the end of each crossfade calls this method again. With a wait
  // of 5 s and a fade of 3 s, a new change begins every 8 s.
  cycle_timer_ = get_tree()->create_timer(CYCLE_SECONDS);
  std::weak_ptr<SceneTree::TreeTimer> mine = cycle_timer_;
  cycle_timer_->timeout.connect(this, [this, mine] {
    // After _exit_tree has cleared cycle_timer_, a late timeout finds no match and changes
    // nothing.
    if (cycle_timer_ && cycle_timer_ == mine.lock()) change_background();
  });
}

void MainMenuScreen::change_background() {
  // A second fade during the first would take the same two layers and mix up which one is showing.
  if (crossfading_ || backgrounds_.empty()) return;
  crossfading_ = true;
  // Wraps round at the end of the list: with five pictures, index 4 is followed by (4 + 1) % 5 =
  // 0.
  const int next = (bg_index_ + 1) % int(backgrounds_.size());
  gfx::TextureRect* showing = layers_[size_t(showing_layer_)];
  gfx::TextureRect* waiting = layers_[size_t(1 - showing_layer_)];
  // If the picture does not load, the layer keeps the one it had and the cycle goes on.
  if (gfx::TextureRef t = UIStyle::load_texture(backgrounds_[size_t(next)])) waiting->set_texture(t);
  // The layer's last turn ended with dissolve and alpha at 0, so both are restored before it is
  // shown again.
  if (waiting->material()) waiting->material()->set_param("dissolve_amount", 1.f);
  waiting->set_modulate({1, 1, 1, 1});
  waiting->show();
  zoom(waiting);
  // The new picture lies whole underneath while the old one fades away above it, so the drawn
  // landscape does not shine through between them.
  background_root_->move_child(waiting, 0);
  background_root_->move_child(showing, 1);
  crossfade_ = create_tween();
  // A 3 s fade shows as smoothly at the motes' rate as at the display's, and
  // ticks with them.
  crossfade_->set_frame_rate(MenuParticleField::FRAME_RATE);
  // Alpha, dissolve and the motes' power start together; the power is at its peak after 1 s, the
  // fade goes on to 3 s.
  crossfade_->set_parallel(true);
  crossfade_->tween_property(showing, gfx::ControlProperty::Alpha, 0.f, CROSSFADE_SECONDS);
  if (showing->material())
    crossfade_->tween_shader_param(showing->material(), "dissolve_amount", 0.f, CROSSFADE_SECONDS, 1.f);
  MenuParticleField* field = particles_;
  crossfade_->tween_method<float>([field](float p) { field->set_transition_power(p); }, 0.f, 1.f,
                                  POWER_RISE_SECONDS);
  // Back to one step after another, so the callback waits for the longest of the parallel steps
  // instead of starting beside them.
  crossfade_->set_parallel(false);
  crossfade_->tween_callback([this, showing, next] {
    showing->hide();
    particles_->set_transition_power(POWER_AT_REST);
    // The index and the showing layer change only now, so until the fade has ended they name the
    // outgoing picture. crossfading_ is cleared before the next timer is set, since
    // change_background returns at once while it is true.
    bg_index_ = next;
    showing_layer_ = 1 - showing_layer_;
    crossfading_ = false;
    start_cycle();
  });
}

void MainMenuScreen::zoom(gfx::TextureRect* layer) {
  const size_t i = layer == layers_[0] ? 0 : 1;
  // Each layer has its own tween, so the outgoing picture can finish its zoom while the next one
  // starts. An older zoom on the same layer must stop, as both would write its scale.
  if (zooms_[i]) zooms_[i]->kill();
  layer->set_pivot_offset(layer->size() * 0.5f);
  // The layer still has the enlarged scale from its last turn. The zoom runs from 1 up to 1.08 and
  // never below 1, so the picture keeps covering the page.
  layer->set_scale({1, 1});
  zooms_[i] = layer->create_tween();
  // A slow zoom: at the motes' rate it looks the same as at the display's.
  zooms_[i]->set_frame_rate(ZOOM_FRAME_RATE);
  zooms_[i]
      ->tween_property(layer, gfx::ControlProperty::Scale, Vec2{ZOOM_SCALE, ZOOM_SCALE}, ZOOM_SECONDS)
      .set_trans(gfx::Trans::Sine)
      .set_ease(gfx::Ease::Out);
}

void MainMenuScreen::pulse(gfx::Button* button, float scale) {
  if (blocked_) return;
  if (pulse_) pulse_->kill();
  // With the pivot in the middle the button grows evenly: at 1.045 a width of 530 becomes about
  // 554, some 12 more on each side.
  button->set_pivot_offset(button->size() * 0.5f);
  pulse_ = button->create_tween();
  pulse_->tween_property(button, gfx::ControlProperty::Scale, Vec2{scale, scale}, 0.11)
      .set_trans(gfx::Trans::Sine)
      .set_ease(gfx::Ease::Out);
}

void MainMenuScreen::_exit_tree() {
  // Clearing these pointers is enough to silence pending timeouts, because their closures compare
  // against them. The tweens have no such check and are killed below.
  cycle_timer_.reset();
  status_timer_.reset();
  for (auto& z : zooms_)
    if (z) z->kill();
  if (pulse_) pulse_->kill();
  if (crossfade_) crossfade_->kill();
  // A killed crossfade does not reach its closing callback, which otherwise clears this flag.
  crossfading_ = false;
}

// ============================================================================
// Layout and drawing
// ============================================================================

void MainMenuScreen::apply_layout() {
  const gfx::Viewport* vp = viewport();
  // Without a viewport the layout is worked out for the 1080 x 1920 design page.
  const Vec2 size = vp != nullptr ? vp->viewport_size() : Vec2{1080, 1920};
  const Value layout = MainMenuViewModel::responsive_layout(size.x, size.y);
  place(title_art_, rect_of(value_ref(layout, "title_rect")));
  place(subtitle_art_, rect_of(value_ref(layout, "subtitle_rect")));
  place(notice_, rect_of(value_ref(layout, "notice_rect")));
  place(status_panel_, rect_of(value_ref(layout, "platform_status_rect")));
  place(button_stack_, rect_of(value_ref(layout, "button_stack_rect")));
  place(settings_panel_, rect_of(value_ref(layout, "settings_rect")));
  button_stack_->set_separation(float(get_int(layout, "button_gap")));
  const Value& bs = value_ref(layout, "button_size");
  const Vec2 button_size{float(as_float(bs[0])), float(as_float(bs[1]))};
  for (gfx::Button* b : buttons_) {
    // The stack places its own children, so the buttons get a minimum size here and not a
    // rectangle.
    b->set_custom_minimum_size(button_size);
    b->set_pivot_offset(button_size * 0.5f);
  }
  // Keeps a running zoom centred when the page changes size, since zoom took its pivot from the
  // size at its start.
  for (gfx::TextureRect* layer : layers_) layer->set_pivot_offset(size * 0.5f);
}

void MainMenuScreen::_resized() {
  // A resize before the set-up can be skipped, because run_setup lays the page out itself.
  if (set_up_) apply_layout();
}

void MainMenuScreen::_process(double) {
  // A long status grows upwards rather than into the buttons.
  if (!status_panel_->is_visible()) return;
  const gfx::Viewport* vp = viewport();
  const Vec2 size = vp != nullptr ? vp->viewport_size() : Vec2{1080, 1920};
  const Value layout = MainMenuViewModel::responsive_layout(size.x, size.y);
  const gfx::Rect2 design = rect_of(value_ref(layout, "platform_status_rect"));
  const float stack_top = rect_of(value_ref(layout, "button_stack_rect")).pos.y;
  // Read on every frame while the panel shows, because the wrapped text decides the height.
  const float h = std::max(design.size.y, status_panel_->get_combined_minimum_size().y);
  // On the design page the panel belongs at 844 and the buttons start at 1018. A height of 118
  // gives min(844, 1018 - 16 - 118 = 884) = 844; a height of 200 gives 802, which keeps the gap of
  // 16 above the buttons.
  const float y = std::min(design.pos.y, stack_top - 16 - h);
  // Written only on a difference, so a settled panel is not moved again on each frame.
  if (status_panel_->position().y != y) status_panel_->set_position({design.pos.x, y});
}

void MainMenuScreen::draw(gfx::Canvas& canvas) {
  // The dusk over the burnt plain, under the background pictures (drawn
  // when they are not packaged, and seen at their edges while they zoom).
  const Vec2 s = size();
  // The sky ends at 62 % of the height, a little below the far ridge's lowest point at 60 %, so no
  // bare strip is left between them.
  const Vec2 sky[] = {{0, 0}, {s.x, 0}, {s.x, s.y * 0.62f}, {0, s.y * 0.62f}};
  const Color sky_colors[] = {UIStyle::COLOR_MENU_SKY_TOP, UIStyle::COLOR_MENU_SKY_TOP,
                              UIStyle::COLOR_MENU_SKY_GLOW, UIStyle::COLOR_MENU_SKY_GLOW};
  canvas.draw_polygon(sky, sky_colors);
  canvas.draw_circle({s.x * 0.7f, s.y * 0.45f}, s.x * 0.09f, UIStyle::COLOR_MENU_SUN);
  // A ridge line filled down to the bottom, one convex strip per segment.
  auto ridge = [&canvas, s](std::initializer_list<Vec2> line, Color color) {
    const std::vector<Vec2> pts(line);
    // Five points give four strips. Writing i + 1 < size, not i < size - 1, keeps an empty line
    // from wrapping the unsigned count.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      // Points are fractions of the screen: at 1000 x 2000, {0.22, 0.53} becomes (220, 1060).
      const Vec2 a{pts[i].x * s.x, pts[i].y * s.y}, b{pts[i + 1].x * s.x, pts[i + 1].y * s.y};
      const Vec2 quad[] = {a, b, {b.x, s.y}, {a.x, s.y}};
      const Color colors[] = {color, color, color, color};
      canvas.draw_polygon(quad, colors);
    }
  };
  ridge({{0, 0.6f}, {0.22f, 0.53f}, {0.45f, 0.58f}, {0.7f, 0.5f}, {1, 0.57f}}, UIStyle::COLOR_MENU_RIDGE_FAR);
  // Drawn last, so the near ridge covers the foot of the far one.
  ridge({{0, 0.72f}, {0.3f, 0.66f}, {0.62f, 0.71f}, {1, 0.64f}}, UIStyle::COLOR_MENU_RIDGE_NEAR);
}

}  // namespace tv::ui
