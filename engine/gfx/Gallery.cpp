/*
 * Builds one screen of sample widgets in code, with its pictures generated pixel by pixel. The
 * constructor creates the whole tree through build(), which adds each section to a single column,
 * so the order of the calls is the order on screen. Widgets needed later are kept as member
 * pointers: some are handed out by accessors, others are driven by start_animations(). That second
 * step sets up the tweens and sparks and needs the tree to exist already. Small local helpers
 * supply the shared colours, box styles, labels and textures.
 */
#include "engine/gfx/Gallery.h"

// Sections: palette and helpers · drawn-only widgets · building the screen ·
// animations.

#include <cmath>

#include "engine/gfx/Button.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/CheckButton.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/FlowContainer.h"
#include "engine/gfx/FrameSprite.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/HSlider.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/NinePatchRect.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/Particles.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/RichTextLabel.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureButton.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"

namespace tv::gfx {
namespace {

// --- palette and helpers -----------------------------------------------------

const Color kPaper = Color::hex(0xD4BE8F);
const Color kCard = Color::hex(0xE6C994);
const Color kCardDark = Color::hex(0xCFAF78);
const Color kEarth = Color::hex(0x8C6F4F);
const Color kMud = Color::hex(0x553A28);
const Color kWood = Color::hex(0x3E2A1F);
const Color kInk = Color::hex(0x1A140F);
const Color kFamine = Color::hex(0x8E211C);
const Color kStamp = Color::hex(0xC83A2E);
const Color kGold = Color::hex(0xD4AF37);
const Color kGreen = Color::hex(0x35572C);
const Color kDisabled = Color::hex(0x52473A);
// Given as floats with an alpha of 0.82, so a little of the background shows through the panel.
const Color kStoryPanel{0.08f, 0.065f, 0.045f, 0.82f};
const Color kStoryGold = Color::hex(0xD6B878);
const Color kStoryText = Color::hex(0xE0CA9B);
const Color kShadow{0.08f, 0.05f, 0.03f, 0.35f};

// Uses one value for all sides and corners. Callers that need uneven borders, corners or a shadow
// change the returned copy.
StyleBoxFlat flat(Color fill, Color border, float border_w, float radius, float margin) {
  StyleBoxFlat b;
  b.bg_color = fill;
  b.border_color = border;
  b.set_border_width_all(border_w);
  b.set_corner_radius_all(radius);
  b.set_content_margin_all(margin);
  return b;
}

StyleBoxFlat parchment() {
  StyleBoxFlat b = flat(kCard, kMud, 3, 24, 24);
  b.shadow_color = kShadow;
  b.shadow_size = 8;
  b.shadow_offset = {0, 3};
  return b;
}

Label* add_label(Control* parent, const std::string& text, int size, Color color,
                 FontRole role = FontRole::SansRegular) {
  auto* l = parent->make_child<Label>(text);
  l->set_font(role, size);
  l->set_color(color);
  return l;
}

Label* section(Control* parent, const std::string& title) {
  return add_label(parent, title, 36, kWood, FontRole::SerifBold);
}

// A small picture made in code: a paper square with a red seal and a frame,
// used by the picture widgets (the gallery ships no image files).
TextureRef seal_texture(int size) {
  Image img(size, size);
  // For size 96 the centre is 48 and the disc radius 34.56, with a darker rim out to 37.56.
  const float c = size / 2.f, r = size * 0.36f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Half a pixel is added to measure from pixel centres, which keeps the disc symmetric: at
      // size 96, columns 0 and 95 lie at -47.5 and +47.5.
      float dx = x + 0.5f - c, dy = y + 0.5f - c;
      float d = std::sqrt(dx * dx + dy * dy);
      // The frame is six pixels wide at any size and is tested first, so it wins where it meets
      // the seal. At size 48 the rim reaches 20.28 from the centre but the frame starts at 18, so
      // the frame cuts the rim.
      bool frame = x < 6 || y < 6 || x >= size - 6 || y >= size - 6;
      Pixel p{230, 201, 148, 255};
      if (frame)
        p = {85, 58, 40, 255};
      else if (d < r)
        p = {200, 58, 46, 255};
      else if (d < r + 3)
        p = {142, 33, 28, 255};
      img.set_pixel(x, y, p);
    }
  return Texture::from_image(std::move(img));
}

TextureRef stripes_texture(int w, int h, int phase) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixels with the same x + y share a colour, which gives diagonal bands eight pixels wide. A
      // phase step adds one whole band and so swaps the colours: at the top-left corner phase 0
      // gives 0 / 8 = 0, gold, and phase 1 gives 8 / 8 = 1, brown.
      bool band = ((x + y + phase * 8) / 8) % 2 == 0;
      img.set_pixel(x, y, band ? Pixel{212, 175, 55, 255} : Pixel{62, 42, 31, 255});
    }
  return Texture::from_image(std::move(img));
}

// --- drawn-only widgets ---------------------------------------------------------

// Lines, dashes, discs, arcs, rings and a polygon.
class ShapesDemo : public Control {
 public:
  // The shapes in draw() use fixed coordinates that fit inside this minimum of 300 by 180; a
  // larger box only enlarges the background.
  ShapesDemo() : Control("Shapes") { set_custom_minimum_size({300, 180}); }
  void draw(Canvas& cv) override {
    cv.draw_rect({{}, size()}, kCardDark);
    cv.draw_line({16, 20}, {140, 60}, kInk, 3);
    cv.draw_dashed_line({16, 80}, {140, 80}, kFamine, 3, 10);
    cv.draw_circle({50, 135}, 26, kGreen);
    cv.draw_arc({120, 135}, 26, 0.f, 4.5f, kGold, 6);
    // The angles run from 0 to 2 pi, a full turn, between radii 22 and 36.
    cv.draw_ring({200, 60}, 22, 36, kStamp, 0.f, 6.2831853f);
    Vec2 poly[] = {{180, 170}, {210, 110}, {240, 150}, {270, 105}, {285, 170}};
    Color col[] = {kMud};
    cv.draw_polygon(poly, col);
  }
};

// A picture drawn through a shader effect (with its plain fallback).
class EffectDemo : public Control {
 public:
  EffectDemo(TextureRef tex, MaterialRef mat)
      : Control("Effect"), tex_(std::move(tex)), mat_(std::move(mat)) {
    set_custom_minimum_size({150, 150});
  }
  void draw(Canvas& cv) override {
    // The material is canvas state, not an argument of the draw call. It is reset after the
    // picture, or later drawing on this canvas would go through the same effect.
    cv.set_material(mat_);
    cv.draw_texture_rect(tex_, {{}, size()});
    cv.set_material(nullptr);
  }
  MaterialRef material() const { return mat_; }

 private:
  TextureRef tex_;
  MaterialRef mat_;
};

}  // namespace

// --- building the screen -----------------------------------------------------------

Gallery::Gallery() : Control("Gallery") {
  // Only the still tree is made here; the tweens and sparks wait for start_animations().
  set_full_rect();
  build();
}

void Gallery::build() {
  make_child<ColorRect>(kPaper, "Background")->set_full_rect();
  auto* margin = make_child<MarginContainer>();
  margin->set_name("Margin");
  margin->set_full_rect();
  margin->set_margin_all(44);
  auto* col = margin->make_child<VBoxContainer>();
  col->set_name("Column");
  col->set_separation(10);

  auto* title = add_label(col, "回到托尔瓦什 · 控件陈列", 64, kInk, FontRole::Brush);
  title->set_h_align(HAlign::Center);

  // Buttons.
  section(col, "按钮");
  auto* buttons = col->make_child<HBoxContainer>();
  buttons->set_separation(18);
  primary_ = buttons->make_child<Button>("开始游戏");
  primary_->set_name("Primary");
  StyleBoxFlat red = flat(kStamp, kFamine, 3, 24, 20);
  red.shadow_color = kShadow;
  red.shadow_size = 6;
  red.shadow_offset = {0, 3};
  primary_->set_style(ButtonState::Normal, red);
  // The hover and pressed styles start as copies of `red`, so border, corners, margins and shadow
  // stay equal and only the fill changes between states.
  StyleBoxFlat red_hover = red;
  red_hover.bg_color = Color::hex(0xD6483A);
  primary_->set_style(ButtonState::Hover, red_hover);
  StyleBoxFlat red_down = red;
  red_down.bg_color = kFamine;
  primary_->set_style(ButtonState::Pressed, red_down);
  primary_->set_custom_minimum_size({0, 100});
  // The lambda captures the gallery itself, so the button must not outlive it. The count is what
  // presses() returns.
  primary_->pressed.connect([this] { ++presses_; });
  primary_->set_tooltip_text("开始新的一局");
  auto* second = buttons->make_child<Button>("继续");
  second->set_style(ButtonState::Normal, flat(kCardDark, kMud, 3, 24, 20));
  second->set_style(ButtonState::Hover, flat(kCard, kMud, 3, 24, 20));
  // The fills set above are light, so the text is set to ink for the first three button states.
  for (int i = 0; i < 3; ++i) second->set_font_color(ButtonState(i), kInk);
  second->set_custom_minimum_size({0, 100});
  auto* locked = buttons->make_child<Button>("已锁定");
  locked->set_disabled(true);
  locked->set_custom_minimum_size({0, 100});
  auto* tex_button = buttons->make_child<TextureButton>(seal_texture(96));
  tex_button->set_custom_minimum_size({100, 100});
  tex_button->set_ignore_texture_size(true);
  auto* check = col->make_child<CheckButton>("音效开关（已开启）");
  check->set_button_pressed(true);

  // Style boxes.
  section(col, "样式框");
  auto* boxes = col->make_child<HBoxContainer>();
  boxes->set_separation(18);
  // Takes the style by value and moves it into the panel, so a caller's own style object is left
  // as it was. The expand flag lets the boxes share the spare width of the row.
  auto add_box = [&](StyleBox style, const std::string& text, Color text_color) {
    auto* p = boxes->make_child<PanelContainer>();
    p->set_style(std::move(style));
    p->set_h_size_flags(SIZE_EXPAND_FILL);
    p->set_custom_minimum_size({0, 96});
    auto* l = add_label(p, text, 28, text_color);
    l->set_h_align(HAlign::Center);
    l->set_v_align(VAlign::Center);
  };
  add_box(parchment(), "羊皮纸", kInk);
  add_box(flat(kCard, kFamine, 4, 12, 16), "红框", kFamine);
  StyleBoxFlat story = flat(kStoryPanel, kStoryGold, 2, 18, 16);
  add_box(story, "夜色", kStoryText);
  StyleBoxFlat odd = flat(kGreen, kGold, 0, 0, 16);
  // Replaces the zero border and radius passed to flat(), to show that sides and corners can
  // differ.
  odd.border_width = {2, 8, 2, 2};
  odd.corner_radius = {40, 4, 40, 4};
  add_box(odd, "异角", kCard);
  auto* nine = boxes->make_child<NinePatchRect>(seal_texture(48));
  // Twelve pixels on each side cover the six-pixel frame of the 48-pixel seal, so the corners keep
  // their shape while the 24 pixels in the middle stretch.
  nine->set_patch_margins({12, 12, 12, 12});
  nine->set_custom_minimum_size({96, 96});

  // Text.
  section(col, "文字");
  auto* para_box = col->make_child<PanelContainer>();
  para_box->set_style(parchment());
  paragraph_ = add_label(para_box,
                         "第三年的旱季来得比往年更早。村口的老井只剩一层浑水，"
                         "人们在清晨排成长队，用陶罐一点一点地舀。你站在土墙边，"
                         "看着粮仓里最后的几袋谷子，知道这个冬天必须做出选择。",
                         28, kInk, FontRole::SerifRegular);
  paragraph_->set_name("Paragraph");
  paragraph_->set_autowrap(true);
  paragraph_->set_line_spacing(6);
  auto* cut = add_label(col, "一行放不下的长标题会在末尾显示省略号，而不是越出边界继续延伸下去，直到屏幕之外",
                        28, kMud);
  cut->set_ellipsis(true);
  cut->set_clip_text(true);
  auto* outlined = add_label(col, "描边与投影的大字", 44, kCard, FontRole::SansBold);
  outlined->set_outline(4, kInk);
  outlined->set_shadow(Color{0, 0, 0, 0.5f}, {3, 3});
  auto* rich = col->make_child<RichTextLabel>(
      "[center]富文本：[color=#8e211c]饥荒红[/color]、[b]加粗[/b]与[em]强调高亮[/em][/center]");
  rich->set_font(FontRole::SansRegular, 28);
  // Colours the text outside the colour tag; the tag's own value is the same red as kFamine.
  rich->set_color(kInk);
  typewriter_ = add_label(col, "打字机效果：文字一个接一个地出现……", 28, kWood);
  typewriter_->set_name("Typewriter");

  // Ranges.
  section(col, "进度与滑块");
  auto* ranges = col->make_child<HBoxContainer>();
  ranges->set_separation(24);
  auto* bar = ranges->make_child<ProgressBar>();
  bar->set_show_percentage(true);
  bar->set_value(65);
  bar->set_h_size_flags(SIZE_EXPAND_FILL);
  bar->set_custom_minimum_size({0, 40});
  bar->set_v_size_flags(SIZE_SHRINK_CENTER);
  auto* slider = ranges->make_child<HSlider>();
  slider->set_value(30);
  slider->set_h_size_flags(SIZE_EXPAND_FILL);

  // Grid and flow.
  section(col, "网格与流式排列");
  auto* grid = col->make_child<GridContainer>();
  // Matches the twelve colours listed below, so the swatches form a single row. A colour added
  // there without a change here would start a second row.
  grid->set_columns(12);
  grid->set_h_separation(8);
  grid->set_v_separation(8);
  for (Color c :
       {kPaper, kCard, kCardDark, kEarth, kMud, kWood, kInk, kFamine, kStamp, kGold, kGreen, kDisabled}) {
    auto* sw = grid->make_child<Panel>();
    sw->set_style(flat(c, kMud, 1, 4, 0));
    // Only the height is fixed; the width comes from the expand flag.
    sw->set_custom_minimum_size({0, 40});
    sw->set_h_size_flags(SIZE_EXPAND_FILL);
  }
  auto* flow = col->make_child<FlowContainer>();
  flow->set_h_separation(12);
  flow->set_v_separation(12);
  for (const char* chip : {"粮食 12", "木材 5", "石料 3", "人口 27", "民心 68", "薪火 2", "草药 9"}) {
    auto* b = flow->make_child<Button>(chip);
    b->set_font(FontRole::SansBold, 28);
    b->set_style(ButtonState::Normal, flat(kCard, kEarth, 2, 30, 14));
    for (int i = 0; i < 3; ++i) b->set_font_color(ButtonState(i), kInk);
  }

  // Scrolling list.
  section(col, "滚动列表（拖动或滚轮）");
  scroll_ = col->make_child<ScrollContainer>();
  scroll_->set_name("Scroll");
  // Kept far below the height of the list so that there is something to scroll. The margins and
  // gaps of the twelve rows alone take 12 * 20 + 11 * 6 = 306 pixels.
  scroll_->set_custom_minimum_size({0, 124});
  auto* list = scroll_->make_child<VBoxContainer>();
  list->set_separation(6);
  for (int i = 1; i <= 12; ++i) {
    auto* row = list->make_child<PanelContainer>();
    row->set_style(flat(i % 2 ? kCard : kCardDark, kEarth, 1, 8, 10));
    add_label(row, "第 " + std::to_string(i) + " 天 · 晴，旱情未解", 28, kInk);
  }

  // Shapes, animation and effects.
  section(col, "图形、动画与特效");
  auto* fx = col->make_child<HBoxContainer>();
  fx->set_separation(18);
  fx->make_child<ShapesDemo>();
  auto* pulse_box = fx->make_child<CenterContainer>();
  pulse_box->set_custom_minimum_size({150, 180});
  pulse_ = pulse_box->make_child<TextureRect>(seal_texture(96));
  pulse_->set_name("Pulse");
  // Half of the 96-pixel seal, so the scale tween grows it about its centre. At 1.12 it is about
  // 107.5 pixels wide and still fits the 150-pixel box.
  pulse_->set_pivot_offset({48, 48});
  // A plain Control and not a container, so the emitter keeps the position set below: the middle
  // of the width, 30 pixels above the bottom.
  auto* spark_box = fx->make_child<Control>("SparkBox");
  spark_box->set_custom_minimum_size({150, 180});
  // Sparks can leave the box. At speed 160 against a gravity of 40, a life of 1.2 seconds covers
  // 192 - 28.8 = 163.2 pixels, more than the 150 above the emitter.
  spark_box->set_clip_contents(true);
  particles_ = spark_box->make_child<Particles>();
  particles_->set_position({75, 150});
  ParticleParams pp;
  pp.amount = 40;
  pp.lifetime = 1.2;
  pp.spread_degrees = 30;
  pp.velocity_min = 80;
  pp.velocity_max = 160;
  pp.gravity = {0, 40};
  particles_->set_params(pp);
  // A fixed seed makes the sparks repeat from run to run, which a screenshot test depends on.
  particles_->set_seed(7);
  auto glow = std::make_shared<Material>("glow");
  glow->set_param("intensity", 0.35f);
  glow->set_param("glow_color", kGold);
  fx->make_child<EffectDemo>(seal_texture(96), glow);
  auto* frames = fx->make_child<FrameSprite>();
  frames->set_frames({stripes_texture(48, 48, 0), stripes_texture(48, 48, 1), stripes_texture(48, 48, 2)});
  frames->set_custom_minimum_size({100, 100});
  frames->set_v_size_flags(SIZE_SHRINK_CENTER);
  frames->set_fps(6);
  // Must follow set_frames(), because play() on an empty sprite leaves it stopped. Three frames at
  // 6 a second make a loop of half a second.
  frames->play();
}

// --- animations ----------------------------------------------------------------------

void Gallery::start_animations() {
  // A second call would put more tweens on the same properties and step the sparks forward again,
  // so it does nothing.
  if (started_) return;
  started_ = true;
  // A seal that breathes without end.
  auto pulse = pulse_->create_tween();
  pulse->set_loops(0).set_trans(Trans::Sine).set_ease(Ease::InOut);
  pulse->tween_property(pulse_, ControlProperty::Scale, Vec2{1.12f, 1.12f}, 0.6);
  // Ends at the scale the loop starts from, so one 1.2-second breath runs into the next without a
  // jump.
  pulse->tween_property(pulse_, ControlProperty::Scale, Vec2{1, 1}, 0.6);
  // The typewriter line reveals itself, then waits and starts again.
  auto type = typewriter_->create_tween();
  type->set_loops(0);
  type->tween_property(typewriter_, ControlProperty::VisibleRatio, 1.f, 1.5, 0.4f);
  // Holds the full line for a second before the loop begins again.
  type->tween_interval(1.0);
  // Sparks keep rising; let them fill the box before the first picture.
  particles_->set_emitting(true);
  // Sixty steps of 1/60 add up to one second, a little under the 1.2-second lifetime. Emission has
  // to be switched on before this loop for the sparks to appear.
  for (int i = 0; i < 60; ++i) particles_->step(1.0 / 60);
}

}  // namespace tv::gfx
