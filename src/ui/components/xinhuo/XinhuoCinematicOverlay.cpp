/*
 * Shows a full-screen announcement as a timed sequence: the veil and grid fade in, the panel and
 * title spring up, a scan line sweeps, the words appear, then embers rise and the confirm button
 * pulses. The nodes are built once, on first entering the tree, and play() does nothing before
 * that. play() resets the look and starts the tweens, which are kept in running_ so that
 * stop_all() can end them together. Confirming, closing, skipping and the automatic dismissal all
 * meet in finish(), which fades the overlay out, hides it and then emits cinematic_finished.
 */
#include "ui/components/xinhuo/XinhuoCinematicOverlay.h"

// Sections: drawn parts · building · texts · playing · finishing.

#include <algorithm>
#include <cmath>

#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/RichTextLabel.h"
#include "engine/gfx/StyleBox.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/animation/UIParticleLib.h"
#include "ui/animation/UiRandom.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {
namespace {

using gfx::Color;
using gfx::ControlProperty;
using gfx::Ease;
using gfx::Trans;
using gfx::Vec2;

constexpr Color CYAN = UIStyle::COLOR_XINHUO_CYAN;
constexpr Color TEXT_CYAN = UIStyle::COLOR_XINHUO_TEXT;

}  // namespace

// ============================================================================
// Drawn parts
// ============================================================================

// The tiled grid, or cyan lines where the picture is missing; `scan_y` (0..1)
// lights a band that runs down it.
class XinhuoCinematicOverlay::ScanGrid : public gfx::Control {
 public:
  explicit ScanGrid(std::string name) : Control(std::move(name)) {
    set_mouse_filter(gfx::MouseFilter::Ignore);
    texture_ = UIStyle::load_texture(GRID_IMAGE);
  }
  // Progress of the band, from 0 to 1; at either end no band is drawn, so 0 and 1 both serve as
  // resting values.
  float scan_y = 0.f;
  // Scales the alpha of the grid itself, picture or lines, but not of the band.
  float reveal = 1.f;
  float flicker = 0.3f;
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    if (s.x <= 1 || s.y <= 1) return;
    if (texture_) {
      cv.draw_texture_rect(texture_, {{}, s}, {}, {1, 1, 1, reveal}, true);
    } else {
      const float step = 54.f;
      const Color line = CYAN.with_alpha(0.10f * reveal);
      // Starting at half the size modulo the step puts a line through the centre, so the grid
      // looks even on both sides. For a height of 1920, 960 mod 54 is 42, and the lines at 42, 96
      // and so on reach 960.
      for (float x = std::fmod(s.x * 0.5f, step); x < s.x; x += step)
        cv.draw_line({x, 0}, {x, s.y}, line, 1.f);
      for (float y = std::fmod(s.y * 0.5f, step); y < s.y; y += step)
        cv.draw_line({0, y}, {s.x, y}, line, 1.f);
    }
    if (scan_y > 0.f && scan_y < 1.f) {
      const float y = s.y * scan_y;
      // The band trails above y: clear 60 points up, strongest at its lower edge. At the default
      // flicker of 0.3 that edge has alpha 0.16 * 0.85 = 0.136.
      const Vec2 band[4] = {{0, y - 60}, {s.x, y - 60}, {s.x, y}, {0, y}};
      const Color c[4] = {CYAN.with_alpha(0), CYAN.with_alpha(0),
                          CYAN.with_alpha(0.16f * (1 - flicker * 0.5f)),
                          CYAN.with_alpha(0.16f * (1 - flicker * 0.5f))};
      cv.draw_polygon(band, c);
    }
  }

 private:
  gfx::TextureRef texture_;
};

// The scan line picture, or a bright cyan line with a soft glow.
class XinhuoCinematicOverlay::ScanLine : public gfx::Control {
 public:
  ScanLine() : Control("Scanline") {
    set_mouse_filter(gfx::MouseFilter::Ignore);
    texture_ = UIStyle::load_texture(SCANLINE_IMAGE);
  }
  void draw(gfx::Canvas& cv) override {
    const Vec2 s = size();
    if (texture_) {
      cv.draw_texture_rect(texture_, {{}, s});
      return;
    }
    // Two gradients meet at the middle, each rising from clear to 0.35 there. At the height of 76
    // the overlay gives it, the middle is 38 and the core covers 32 to 44.
    const float mid = s.y * 0.5f;
    const Vec2 glow[4] = {{0, 0}, {s.x, 0}, {s.x, mid}, {0, mid}};
    const Color up[4] = {CYAN.with_alpha(0), CYAN.with_alpha(0), CYAN.with_alpha(0.35f),
                         CYAN.with_alpha(0.35f)};
    cv.draw_polygon(glow, up);
    const Vec2 glow2[4] = {{0, mid}, {s.x, mid}, {s.x, s.y}, {0, s.y}};
    const Color down[4] = {CYAN.with_alpha(0.35f), CYAN.with_alpha(0.35f), CYAN.with_alpha(0),
                           CYAN.with_alpha(0)};
    cv.draw_polygon(glow2, down);
    // Its bright core is a band, not a rule: the words it sweeps over stay readable through it.
    const Vec2 core[4] = {{0, mid - 6}, {s.x, mid - 6}, {s.x, mid + 6}, {0, mid + 6}};
    const Color lit[4] = {TEXT_CYAN.with_alpha(0.55f), TEXT_CYAN.with_alpha(0.55f),
                          TEXT_CYAN.with_alpha(0.55f), TEXT_CYAN.with_alpha(0.55f)};
    cv.draw_polygon(core, lit);
  }

 private:
  gfx::TextureRef texture_;
};

namespace {

// The panel frame picture, or a dark glass panel with a cyan double border: a
// panel of its own, the card the announcement's words stand on.
class PanelFrame : public gfx::Panel {
 public:
  PanelFrame() : Panel("PanelBg") {
    set_mouse_filter(gfx::MouseFilter::Ignore);
    // The choice between picture and drawn frame is made once, here; draw() follows it through
    // texture_.
    texture_ = UIStyle::load_texture(XinhuoCinematicOverlay::FRAME_IMAGE);
    if (texture_) {
      gfx::StyleBoxTexture box;
      box.texture = texture_;
      set_style(box);
    } else {
      // Opaque: the page under the announcement must not read through its words.
      set_style(PaperPanel::board({.fill = UIStyle::COLOR_XINHUO_PANEL,
                                   .border = CYAN.with_alpha(0.8f),
                                   .border_width = 3,
                                   .radius = 18,
                                   .shadow_size = 18,
                                   .shadow = CYAN.with_alpha(0.25f)}));
    }
  }
  void draw(gfx::Canvas& cv) override {
    Panel::draw(cv);
    // The picture is the whole frame; the inner border and the corner ticks belong to the drawn
    // one only.
    if (texture_) return;
    const Vec2 s = size();
    cv.draw_style_box(
        PaperPanel::board(
            {.border = CYAN.with_alpha(0.35f), .border_width = 1, .hollow = true, .radius = 12}),
        {{14, 14}, s - Vec2{28, 28}});
    // Corner ticks, the frame's mark of a system panel.
    const float t = 46;
    // Each tick runs inward from its corner, the sign taken from the half of the panel the corner
    // is in. On a panel 600 wide the left ones go from x = 8 to 54, the right ones from 592 to
    // 546.
    for (Vec2 c : {Vec2{8, 8}, Vec2{s.x - 8, 8}, Vec2{8, s.y - 8}, Vec2{s.x - 8, s.y - 8}}) {
      const float dx = c.x < s.x / 2 ? t : -t, dy = c.y < s.y / 2 ? t : -t;
      cv.draw_line(c, {c.x + dx, c.y}, TEXT_CYAN, 4);
      cv.draw_line(c, {c.x, c.y + dy}, TEXT_CYAN, 4);
    }
  }

 private:
  gfx::TextureRef texture_;
};

// The confirm button's board: deep teal in a cyan line, brighter under the finger.
gfx::StyleBoxFlat confirm_box(float fill_alpha, float border_alpha) {
  return PaperPanel::board({.fill = UIStyle::COLOR_XINHUO_CONFIRM.with_alpha(fill_alpha),
                            .border = CYAN.with_alpha(border_alpha),
                            .border_width = 2,
                            .radius = 10,
                            .margin = 10});
}

}  // namespace

const std::string& XinhuoCinematicOverlay::default_body() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  // Adjacent literals join with nothing between them: only the written \n breaks a line, and "1/"
  // followed by "3" reads 1/3.
  static const std::string body =
      "薪火降临\n"
      "\n"
      "荒年里的一簇火，\n"
      "不只是为了驱寒。\n"
      "\n"
      "它记下你走过的每一段路，\n"
      "在你每次败而不溃时，\n"
      "悄悄积蓄，化为可传承的力量。\n"
      "\n"
      "【岁华瓶】初凝一滴岁华露，此后每日再凝一滴，最多三滴；月度经营一旬盈满一瓶。每滴可缩短植物1/"
      "3生长时间。\n"
      "【薪火点】来自文明里程碑与每日三类真实文明实践。\n"
      "积累薪火点，可随时从火种库兑换现代精密工具、工业母件与种源样品。\n"
      "关键件入仓即生效；现代知识与本地材料，仍要由你亲手变成生产力。";
  return body;
}

// ============================================================================
// Building
// ============================================================================

XinhuoCinematicOverlay::XinhuoCinematicOverlay() : Control("XinhuoCinematicOverlay") {
  // No child exists yet; the overlay only covers its parent, sits above lower z indices and waits
  // hidden. Stop keeps the pointer from what lies beneath while it shows.
  set_full_rect();
  set_z_index(100);
  set_mouse_filter(gfx::MouseFilter::Stop);
  hide();
}

void XinhuoCinematicOverlay::_enter_tree() {
  // Leaving the tree and entering it again keeps the first set of nodes.
  if (!built_) build();
}

void XinhuoCinematicOverlay::build() {
  // Set before the rest because write_texts() below returns while it is false, which would leave
  // the body empty.
  built_ = true;
  veil_ = add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_XINHUO_VEIL, "DarkOverlay"));
  veil_->set_full_rect();
  veil_->set_mouse_filter(gfx::MouseFilter::Ignore);
  grid_ = add_child(std::make_unique<ScanGrid>("FullScreenScanMaterial"));
  grid_->set_full_rect();

  panel_root_ = add_child(std::make_unique<gfx::Control>("PanelRoot"));
  panel_root_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // With all four anchors at the centre, the offsets alone give the panel its size; fit_panel()
  // writes them as plus and minus half of it.
  for (gfx::Side s : {gfx::Side::Left, gfx::Side::Top, gfx::Side::Right, gfx::Side::Bottom})
    panel_root_->set_anchor(s, 0.5f);

  panel_grid_ = panel_root_->add_child(std::make_unique<ScanGrid>("PanelGrid"));
  panel_grid_->set_full_rect();
  panel_grid_->set_modulate({1, 1, 1, 0.65f});
  panel_bg_ = panel_root_->add_child(std::make_unique<PanelFrame>());
  panel_bg_->set_full_rect();
  scanline_ = panel_root_->add_child(std::make_unique<ScanLine>());
  scanline_->set_position({SCANLINE_INSET, 0});
  scanline_->set_size({PANEL_WIDTH - 2 * SCANLINE_INSET, 76});
  // The embers rise behind the words, not over them: their layer lies under the
  // panel's texts, placed so that its points are the design size's (the panel
  // stands centred on the 1080 x 1920 design).
  embers_ = panel_root_->add_child(std::make_unique<gfx::Control>("EmberContainer"));
  embers_->set_size({DESIGN_WIDTH, DESIGN_HEIGHT});
  embers_->set_mouse_filter(gfx::MouseFilter::Ignore);

  content_ = panel_root_->add_child(std::make_unique<gfx::MarginContainer>("Content"));
  content_->set_full_rect();
  content_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* column = content_->add_child(std::make_unique<gfx::VBoxContainer>("Rows"));
  column->set_separation(22);
  rows_ = column;
  column->set_alignment(gfx::BoxAlignment::Center);  // a short announcement sits mid-panel
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = column->add_child(std::make_unique<gfx::Label>(title_text, "Title"));
  title_->set_font(UIStyle::sans_bold_font(), 44);
  title_->set_color(TEXT_CYAN);
  title_->set_outline(3, UIStyle::COLOR_XINHUO_TITLE_GLOW.with_alpha(0.55f));
  title_->set_h_align(gfx::HAlign::Center);
  auto divider = [column](const char* name) {
    auto* d = column->add_child(std::make_unique<gfx::ColorRect>(CYAN.with_alpha(0.56f), name));
    d->set_custom_minimum_size({0, 2});
    d->set_mouse_filter(gfx::MouseFilter::Ignore);
  };
  divider("Divider");
  // Created empty; write_texts() fills it, adding the centring tags.
  body_ = column->add_child(std::make_unique<gfx::RichTextLabel>("", "BodyText"));
  body_->set_font(UIStyle::sans_bold_font(), 30);
  body_->set_color(UIStyle::COLOR_XINHUO_BODY);
  divider("Divider2");
  confirm_ = column->add_child(std::make_unique<gfx::Button>(confirm_text, "ConfirmButton"));
  confirm_->set_custom_minimum_size({260, 74});
  confirm_->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  confirm_->set_font(UIStyle::sans_bold_font(), 32);
  ButtonLook::of(confirm_box(0.82f, 0.8f))
      .hover(confirm_box(0.9f, 1.0f))
      .pressed(confirm_box(1.0f, 1.0f))
      .text(TEXT_CYAN)
      .hover_text(UIStyle::COLOR_XINHUO_HOVER_TEXT)
      .pressed_text(UIStyle::COLOR_XINHUO_PRESSED_TEXT)
      .apply(confirm_);
  confirm_->pressed.connect(this, [this] { _on_confirm_pressed(); });

  fit_panel();
  // Fits the panel again with the words in place, since its height depends on them.
  write_texts();
  reset_look();
}

void XinhuoCinematicOverlay::_resized() {
  // A resize may come before the nodes exist, and fit_panel() uses them without checking.
  if (built_) fit_panel();
}

gfx::Vec2 XinhuoCinematicOverlay::panel_size_for(gfx::Vec2 area) {
  // Before the first layout the overlay has no size yet: the full-size panel.
  if (area.x <= 1 || area.y <= 1) return {PANEL_WIDTH, PANEL_HEIGHT};
  const float side = float(UIStyle::POPUP_SAFE_MARGIN);
  // Each axis loses the margin on both sides and is then capped at the full panel. An area
  // narrower than two margins gives 0 rather than a negative size.
  return {std::clamp(area.x - 2 * side, 0.f, PANEL_WIDTH), std::clamp(area.y - 2 * side, 0.f, PANEL_HEIGHT)};
}

void XinhuoCinematicOverlay::fit_panel() {
  // The panel is its full width on a phone that holds it; a narrower one
  // takes it inside its edges, with the margins in proportion, so no word runs
  // off the screen. It is as tall as its words need, up to its full height
  // (a short intro is not a tall empty board).
  const Vec2 most = panel_size_for(size());
  // A smaller phone's panel keeps its words closer to its frame and to each other, at the least
  // readable size, so the whole announcement still stands on one screen.
  const bool small = most.x < PANEL_WIDTH || most.y < PANEL_HEIGHT;
  const float side = small ? 22 : 82;
  // Margins, separation, font sizes and line spacing all go in before the height is measured
  // below, because each of them changes it.
  content_->set_margin(gfx::Side::Left, side);
  content_->set_margin(gfx::Side::Right, side);
  content_->set_margin(gfx::Side::Top, small ? 24 : 86);
  content_->set_margin(gfx::Side::Bottom, small ? 20 : 62);
  rows_->set_separation(small ? 10 : 22);
  title_->set_font_size(small ? 36 : 44);
  body_->set_font_size(small ? UIStyle::FONT_MIN_READABLE : 30);
  body_->set_line_spacing(small ? -6 : 0);
  // The words laid out at the panel's width tell its height.
  body_->set_size({std::max(0.f, most.x - 2 * side), body_->size().y});
  const Vec2 panel{most.x, std::min(most.y, std::ceil(content_->get_combined_minimum_size().y))};
  // Half sizes are rounded away from zero on both sides, so the panel stays centred: a height of
  // 701 gives -351 and 351.
  panel_root_->set_offset(gfx::Side::Left, -std::round(panel.x / 2));
  panel_root_->set_offset(gfx::Side::Right, std::round(panel.x / 2));
  panel_root_->set_offset(gfx::Side::Top, -std::round(panel.y / 2));
  panel_root_->set_offset(gfx::Side::Bottom, std::round(panel.y / 2));
  // Makes the opening scale from 0.96 to 1 grow about the panel's middle instead of its top left
  // corner.
  panel_root_->set_pivot_offset(panel * 0.5f);
  scanline_->set_size({panel.x - 2 * SCANLINE_INSET, 76});
  // The embers' points are the design page's: on the design's panel they rise from its lower
  // quarter; a shorter panel keeps them there rather than below its foot.
  const float rise_from = EMBER_Y - (DESIGN_HEIGHT - PANEL_HEIGHT) / 2;
  // Horizontally the layer is centred on the panel: one 880 wide puts it at -100, so its x = 540
  // lands on 440, the panel's middle. Vertically the embers' depth below the panel's top shrinks
  // with the panel: at half the full height they start half as deep.
  embers_->set_position({-(DESIGN_WIDTH - panel.x) / 2, rise_from * panel.y / PANEL_HEIGHT - EMBER_Y});
}

// ============================================================================
// Texts
// ============================================================================

void XinhuoCinematicOverlay::write_texts() {
  // Texts set before the build are not lost: they stay in the members, and build() calls here
  // again.
  if (!built_) return;
  title_->set_text(title_text);
  body_->set_text("[center]" + body_text + "[/center]");
  confirm_->set_text(confirm_text);
  // New words change the height the panel needs.
  fit_panel();
}

void XinhuoCinematicOverlay::play_custom(const std::string& custom_title, const std::string& custom_body,
                                         const std::string& custom_confirm) {
  // An empty argument keeps the present text, and a replaced text stays for later plays too.
  // Called while the sequence runs, this changes the words on screen but does not restart it,
  // since play() returns at once.
  if (!custom_title.empty()) title_text = custom_title;
  if (!custom_body.empty()) body_text = custom_body;
  if (!custom_confirm.empty()) confirm_text = custom_confirm;
  write_texts();
  play();
}

// ============================================================================
// Playing
// ============================================================================

void XinhuoCinematicOverlay::sound(void (*play_it)(AudioManagerClass&)) {
  // Without an audio manager the sequence simply runs silent. The parameter is a plain function
  // pointer, so the lambdas passed here cannot capture anything.
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) play_it(*audio);
}

void XinhuoCinematicOverlay::reset_look() {
  // The starting values of the tweens in play(). Needed before each run, because the last one left
  // the nodes in a later state.
  veil_->set_modulate({1, 1, 1, 0});
  grid_->set_modulate({1, 1, 1, 0});
  grid_->scan_y = 0;
  panel_root_->set_scale({0.96f, 0.96f});
  panel_root_->set_modulate({1, 1, 1, 0});
  title_->set_scale({0.8f, 0.8f});
  title_->set_modulate({1, 1, 1, 0});
  scanline_->set_modulate({1, 1, 1, 0});
  scanline_->set_position({SCANLINE_INSET, 0});
  body_->set_visible_ratio(0);
  confirm_->set_modulate({1, 1, 1, 0});
  embers_->set_modulate({1, 1, 1, 0});
}

void XinhuoCinematicOverlay::show_final_look() {
  // The values the sequence would come to rest on, written at once: the veil stops at 0.78, not 1,
  // and the scan line is clear again after its sweep.
  veil_->set_modulate({1, 1, 1, 0.78f});
  grid_->set_modulate({1, 1, 1, 1});
  // One is past the end of the sweep, so no band is left on the grid.
  grid_->scan_y = 1;
  panel_root_->set_scale({1, 1});
  panel_root_->set_modulate({1, 1, 1, 1});
  title_->set_scale({1, 1});
  title_->set_modulate({1, 1, 1, 1});
  scanline_->set_modulate({1, 1, 1, 0});
  body_->set_visible_ratio(1);
  confirm_->set_modulate({1, 1, 1, 1});
  embers_->set_modulate({1, 1, 1, 1});
}

void XinhuoCinematicOverlay::play() {
  // A second call during a run is ignored. During the closing fade playing_ is already false, so a
  // new run may start then.
  if (playing_ || !built_) return;
  // Ends a closing fade that may still be running; otherwise it would go on lowering the alpha
  // restored below and then hide the new run.
  stop_all();
  playing_ = true;
  closing_ = false;
  skipped_ = false;
  set_modulate({1, 1, 1, 1});
  show();
  set_mouse_filter(gfx::MouseFilter::Stop);
  reset_look();
  // Shortens or keeps the delays and lengths of the main line below; the sweep, the ember interval
  // and the button's pulse do not use it.
  const double t = fast_mode ? FAST_FACTOR : 1.0;
  // Done at each play rather than in build(), as the title's size follows its text and layout.
  title_->set_pivot_offset(title_->size() * 0.5f);

  gfx::Tween::Ref line = create_tween();
  // In parallel each step counts its delay from the start, so the order of the lines below does
  // not matter. With t = 1 the panel opens from 0.2 to 0.75 s, the title from 0.55 to 0.9 s, the
  // words run from 1.05 to 3.05 s, and the confirm button appears from 2.8 to 3.2 s.
  line->set_parallel(true);
  line->tween_property(veil_, ControlProperty::Alpha, 0.78f, 0.4 * t);
  line->tween_property(grid_, ControlProperty::Alpha, 1.f, 0.6 * t).set_delay(0.1 * t);
  line->tween_callback([this] {
        sound([](AudioManagerClass& a) { a.play_xinhuo_arrive(); });
        sound([](AudioManagerClass& a) { a.play_xinhuo_arrive_voice(); });
      })
      .set_delay(0.7 * t);
  line->tween_callback([this] { sound([](AudioManagerClass& a) { a.play_scroll_unfurl(); }); })
      .set_delay(0.2 * t);
  // Back with Out overshoots full size slightly and settles, which gives the panel its spring.
  line->tween_property(panel_root_, ControlProperty::Scale, Vec2{1, 1}, 0.55 * t)
      .set_delay(0.2 * t)
      .set_trans(Trans::Back)
      .set_ease(Ease::Out);
  line->tween_property(panel_root_, ControlProperty::Alpha, 1.f, 0.4 * t).set_delay(0.2 * t);
  line->tween_property(title_, ControlProperty::Scale, Vec2{1, 1}, 0.35 * t)
      .set_delay(0.55 * t)
      .set_trans(Trans::Back)
      .set_ease(Ease::Out);
  line->tween_property(title_, ControlProperty::Alpha, 1.f, 0.25 * t).set_delay(0.55 * t);
  line->tween_callback([this] {
        // The sweep runs at its own pace, whatever the mode.
        scanline_->set_modulate({1, 1, 1, 1});
        // A tween of its own, made only when its moment comes, so the target uses the panel's
        // height at that time.
        gfx::Tween::Ref sweep = create_tween();
        sweep->set_parallel(true);
        // Ends with the line's foot on the panel's foot: a panel 900 tall takes it from y = 0 to
        // 824.
        sweep
            ->tween_property(scanline_, ControlProperty::Position,
                             Vec2{SCANLINE_INSET, panel_root_->size().y - 76}, SCAN_SWEEP,
                             Vec2{SCANLINE_INSET, 0})
            .set_trans(Trans::Sine)
            .set_ease(Ease::InOut);
        ScanGrid* grid = grid_;
        // Same length and easing as the line, so the band on the full-screen grid and the line on
        // the panel move in step.
        sweep->tween_method<float>([grid](float y) { grid->scan_y = y; }, 0.f, 1.f, SCAN_SWEEP)
            .set_trans(Trans::Sine)
            .set_ease(Ease::InOut);
        // chain() makes this wait for both parallel movements before the line is hidden.
        sweep->chain().tween_callback([this] { scanline_->set_modulate({1, 1, 1, 0}); });
        // Tweens started from a callback are listed as well; without that, stop_all() could not
        // end them on a confirm or a skip.
        running_.push_back(sweep);
      })
      .set_delay(0.75 * t);
  line->tween_property(body_, ControlProperty::VisibleRatio, 1.f, 2.0 * t).set_delay(1.05 * t);
  line->tween_property(embers_, ControlProperty::Alpha, 1.f, 0.5 * t).set_delay(1.4 * t);
  line->tween_callback([this] {
        sound([](AudioManagerClass& a) { a.play_fire_crackle(); });
        gfx::Tween::Ref stream = create_tween();
        // Zero loops means no end: the stream runs until stop_all() kills it.
        stream->set_loops(0);
        // The stream and the pulse go on until the player confirms: at the embers' own rate.
        stream->set_frame_rate(UIParticleLib::DRIFT_FRAME_RATE);
        // Emits first and waits after, so the first embers come together with the crackle.
        stream->tween_callback([this] { emit_embers(); });
        stream->tween_interval(EMBER_INTERVAL);
        running_.push_back(stream);
      })
      .set_delay(1.9 * t);
  line->tween_property(confirm_, ControlProperty::Alpha, 1.f, 0.4 * t)
      .set_delay(2.8 * t)
      .set_trans(Trans::Sine)
      .set_ease(Ease::Out);
  line->tween_callback([this] {
        // Starts at 3.2, just as the button's fade-in ends (2.8 + 0.4). Both write the button's
        // modulate, so an overlap would have them overwrite each other.
        gfx::Tween::Ref pulse = create_tween();
        pulse->set_loops(0);
        pulse->set_frame_rate(UIParticleLib::DRIFT_FRAME_RATE);
        // Two legs of 0.7 s make a breath of 1.4 s, there and back to no tint, so the loop repeats
        // without a jump.
        pulse->tween_property(confirm_, ControlProperty::Modulate, UIStyle::COLOR_XINHUO_CONFIRM_PULSE, 0.7)
            .set_trans(Trans::Sine)
            .set_ease(Ease::InOut);
        pulse->tween_property(confirm_, ControlProperty::Modulate, UIStyle::COLOR_NO_TINT, 0.7)
            .set_trans(Trans::Sine)
            .set_ease(Ease::InOut);
        running_.push_back(pulse);
      })
      .set_delay(3.2 * t);
  // Takes the same way out as a press, seal sound included. If the player confirms earlier,
  // stop_all() kills this line and the callback with it.
  if (auto_dismiss) line->tween_callback([this] { _on_confirm_pressed(); }).set_delay(AUTO_DISMISS * t);
  running_.push_back(line);
}

void XinhuoCinematicOverlay::emit_embers() {
  // Positions are points of the design page, which fit_panel() maps onto the panel. Both x ranges,
  // 260 to 820 and 190 to 890, are centred on 540, the middle of a page 1080 wide.
  for (int i = 0; i < 3; ++i)
    UIParticleLib::create_ember_particle(embers_, {float(UiRandom::range(260, 820)), EMBER_Y});
  // Passes about six times in ten, so the second kind of particle comes irregularly.
  if (UiRandom::randf() > 0.4)
    for (int i = 0; i < 2; ++i)
      UIParticleLib::create_holo_particle(embers_, {float(UiRandom::range(190, 890)), EMBER_Y + 80});
}

// ============================================================================
// Finishing
// ============================================================================

void XinhuoCinematicOverlay::stop_all() {
  // Killing comes before clearing: dropping the references alone is not relied on to stop a tween.
  // Ended tweens stay listed until this runs.
  for (auto& t : running_)
    if (t) t->kill();
  running_.clear();
}

void XinhuoCinematicOverlay::_on_confirm_pressed() {
  // finish() clears playing_, so another press during the fade neither sounds the seal again nor
  // starts a second fade.
  if (!playing_) return;
  sound([](AudioManagerClass& a) { a.play_stamp_seal(); });
  finish();
}

void XinhuoCinematicOverlay::close() {
  if (playing_) {
    // While playing, closing counts as a confirm, with its sound; otherwise skip() and its own
    // checks decide.
    _on_confirm_pressed();
  } else {
    skip();
  }
}

void XinhuoCinematicOverlay::skip() {
  // skipped_ stays set until the next play(), so a repeated skip does nothing even after the fade
  // has ended.
  if (skipped_ || closing_ || !built_) return;
  skipped_ = true;
  // Has to come before the final look, or tweens still running would overwrite those values on
  // their next step.
  stop_all();
  show_final_look();
  finish();
}

void XinhuoCinematicOverlay::finish() {
  if (closing_) return;
  // Must precede the fade's creation, as it kills whatever running_ holds.
  stop_all();
  playing_ = false;
  // Marks the fade as under way; finish() and skip() both return while it is set.
  closing_ = true;
  gfx::Tween::Ref fade = create_tween();
  fade->tween_property(this, ControlProperty::Alpha, 0.f, CLOSE_FADE);
  // Hiding comes before the alpha is restored, so the overlay does not flash back at full
  // strength. The signal comes last: a listener that calls play() at once would otherwise have its
  // show() undone by hide().
  fade->tween_callback([this] {
    hide();
    set_modulate({1, 1, 1, 1});
    closing_ = false;
    _on_cinematic_finished();
  });
  running_.push_back(fade);
}

void XinhuoCinematicOverlay::_on_cinematic_finished() { cinematic_finished.emit(); }

}  // namespace tv::ui
