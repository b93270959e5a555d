/*
 * Turns the palette and size constants into ready style boxes, fonts and layout numbers. Flat
 * builders choose colours and hand them to one shared constructor; picture builders first ask for
 * a packaged texture and fall back to a flat box when none comes back. Every image and font path
 * passes the same check that keeps it inside the packaged root. The layout rules work only from
 * the viewport size passed in, so callers run them again when it changes. The only state held here
 * is the record of which font roles have been tried.
 */
#include "ui/tokens/UIStyle.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Files.h"
#include "engine/gfx/Control.h"
#include "engine/gfx/FontLibrary.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/TextureCache.h"

namespace tv::ui {
namespace {

using gfx::StyleBoxFlat;
using gfx::StyleBoxTexture;

// substr clamps its length, so a text shorter than the prefix simply compares unequal.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
  // The size check must come first: for a shorter text the subtraction would wrap to a huge offset
  // and substr would throw.
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Margins arrive in the tables' order (left, right, top, bottom).
void set_margins(std::array<float, 4>& m, float left, float right, float top, float bottom) {
  m[int(gfx::Side::Left)] = left;
  m[int(gfx::Side::Top)] = top;
  m[int(gfx::Side::Right)] = right;
  m[int(gfx::Side::Bottom)] = bottom;
}

// The four content margins are given as left, right, top, bottom and not in the engine's side
// order; set_margins puts each in its place.
StyleBoxFlat flat(Color fill, Color border, float border_width, float radius, std::array<float, 4> lrtb,
                  Color shadow, float shadow_size, gfx::Vec2 shadow_offset) {
  StyleBoxFlat box;
  box.bg_color = fill;
  box.border_color = border;
  box.set_border_width_all(border_width);
  box.set_corner_radius_all(radius);
  set_margins(box.content_margin, lrtb[0], lrtb[1], lrtb[2], lrtb[3]);
  box.shadow_color = shadow;
  box.shadow_size = shadow_size;
  box.shadow_offset = shadow_offset;
  return box;
}

// The first four numbers are the picture's edge strips, kept from stretching when the box grows;
// the second four are the room left around the content. Both come as left, right, top, bottom.
StyleBoxTexture texture_box(gfx::TextureRef tex, std::array<float, 4> tex_lrtb,
                            std::array<float, 4> content_lrtb) {
  StyleBoxTexture box;
  box.texture = std::move(tex);
  set_margins(box.texture_margin, tex_lrtb[0], tex_lrtb[1], tex_lrtb[2], tex_lrtb[3]);
  set_margins(box.content_margin, content_lrtb[0], content_lrtb[1], content_lrtb[2], content_lrtb[3]);
  return box;
}

// Each packaged font file overrides its role once, the first time the role is asked for.
gfx::FontRole font_role(gfx::FontRole role, const char* packaged_file) {
  // The lock covers both the flag and the override, so two threads asking for one role cannot both
  // install it. The array is indexed by the role's value, which must stay below 6: a larger set of
  // roles needs a larger array.
  static std::mutex mutex;
  static bool tried[6] = {};
  std::lock_guard<std::mutex> lock(mutex);
  if (!tried[int(role)]) {
    // Marked before the file is looked for, so a missing font is not searched for again and the
    // role keeps its system face.
    tried[int(role)] = true;
    std::string path = UIStyle::packaged_path(packaged_file);
    if (!path.empty() && files::exists(path)) gfx::FontLibrary::shared().set_override(role, path);
  }
  return role;
}

}  // namespace

// --- colour arithmetic ------------------------------------------------------------

Color UIStyle::darkened(Color c, float f) { return {c.r * (1.f - f), c.g * (1.f - f), c.b * (1.f - f), c.a}; }

// Each channel moves by a share of its distance to 1: 0.4 with f = 0.25 becomes 0.4 + 0.6 x 0.25 =
// 0.55. For f from 0 to 1 the result cannot pass 1.
Color UIStyle::lightened(Color c, float f) {
  return {c.r + (1.f - c.r) * f, c.g + (1.f - c.g) * f, c.b + (1.f - c.b) * f, c.a};
}

// --- flat boxes ---------------------------------------------------------------------

StyleBoxFlat UIStyle::parchment_style(Color border_color, Color fill) {
  const float p = CARD_PADDING;
  return flat(fill, border_color, 3, CARD_RADIUS, {p, p, p, p}, COLOR_SHADOW, 8, {0, 3});
}

StyleBoxFlat UIStyle::button_style(std::string_view kind) {
  // These starting colours are the secondary button, and any unknown kind keeps them.
  Color fill = COLOR_CARD_PAPER_DARK, border = COLOR_MUD_WALL;
  if (kind == "primary") {
    fill = COLOR_STAMP_RED;
    border = COLOR_FAMINE_RED;
  } else if (kind == "danger") {
    fill = Color::hex(0xB87950);
    border = COLOR_FAMINE_RED;
  } else if (kind == "disabled") {
    fill = Color::hex(0x9E917B);
    border = COLOR_DISABLED;
  }
  // The side margins differ: 22 on the left, 18 on the right, then 14 above and below.
  return flat(fill, border, 3, BUTTON_RADIUS, {22, 18, 14, 14}, COLOR_SHADOW, 8, {0, 3});
}

StyleBoxFlat UIStyle::dark_gold_frame_style() {
  return flat(COLOR_FRAME_DARK, COLOR_GRAIN_GOLD, 4, 18, {18, 18, 16, 16}, COLOR_SHADOW, 12, {0, 4});
}

StyleBoxFlat UIStyle::story_panel_style(Color fill, Color border, float radius) {
  return flat(fill, border, 2, radius, {18, 18, 14, 14}, {0, 0, 0, 0.38f}, 10, {0, 3});
}

StyleBoxFlat UIStyle::story_button_style(bool active) {
  Color fill = active ? Color{0.22f, 0.16f, 0.08f, 0.92f} : Color{0.1f, 0.08f, 0.055f, 0.82f};
  return flat(fill, COLOR_STORY_GOLD, 2, 10, {16, 16, 8, 8}, {0, 0, 0, 0.38f}, 5, {0, 3});
}

StyleBoxFlat UIStyle::red_tab_style(bool active, bool pressed) {
  Color fill = active ? COLOR_STAMP_RED : COLOR_CARD_PAPER;
  // Applied after the active choice, so a pressed tab darkens from whichever fill it has; the
  // border does not change.
  if (pressed) fill = darkened(fill, 0.08f);
  Color border = active ? COLOR_FAMINE_RED : COLOR_MUD_WALL;
  return flat(fill, border, 3, 8, {14, 14, 8, 8}, COLOR_SHADOW, 3, {0, 3});
}

StyleBoxFlat UIStyle::ledger_card_style() {
  return flat(Color::hex(0xE8CD96), COLOR_MUD_WALL, 2, 10, {18, 18, 14, 14}, COLOR_SHADOW, 5, {0, 3});
}

StyleBoxFlat UIStyle::map_status_badge_style(std::string_view status_key) {
  // The fill is the status colour darkened by 12 percent, which keeps a gold badge apart from its
  // gold border: red 212 falls to about 187. Locked badges take a paper border, and buildable ones
  // a border one pixel wider.
  Color fill = darkened(map_status_color(status_key), 0.12f);
  Color border = status_key == "locked" ? COLOR_CARD_PAPER : COLOR_GRAIN_GOLD;
  float width = status_key == "buildable" ? 3 : 2;
  return flat(fill, border, width, 7, {7, 7, 3, 3}, {0, 0, 0, 0.22f}, 3, {0, 1});
}

StyleBoxFlat UIStyle::governance_button_style(std::string_view kind, bool pressed) {
  // The dark fill stands for every kind not matched below. The press is applied last, so it
  // darkens whichever fill was chosen.
  Color fill = COLOR_BUILD_ACTION_DARK;
  if (kind == "labor") fill = COLOR_BUILD_ACTION_GREEN;
  if (kind == "recruit") fill = COLOR_BUILD_ACTION_RED;
  if (kind == "build") fill = COLOR_BUILD_ACTION_GOLD;
  if (pressed) fill = darkened(fill, 0.1f);
  return flat(fill, COLOR_GRAIN_GOLD, 3, 8, {10, 10, 8, 8}, COLOR_SHADOW, 5, {0, 3});
}

StyleBoxFlat UIStyle::build_tab_style(bool active, bool pressed) {
  Color fill = active ? COLOR_BUILD_TAB_ACTIVE : COLOR_BUILD_TAB_INACTIVE;
  // A build tab lightens when pressed where other boxes darken.
  if (pressed) fill = lightened(fill, 0.08f);
  Color border = active ? COLOR_GRAIN_GOLD : COLOR_MUD_WALL;
  return flat(fill, border, 3, 10, {18, 18, 10, 10}, COLOR_SHADOW, 8, {0, 3});
}

// Splits the state into a colour family and a variant, picks the colours by family, then shifts
// the fill by variant. "build_upgrade_hover" gives family "build_upgrade" with Hover: the green
// action fill lightened by 0.08 inside a gold border.
StyleBoxFlat UIStyle::stamp_btn_style(std::string_view state) {
  enum class Variant { Normal, Hover, Pressed } variant = Variant::Normal;
  std::string_view family = state;
  if (ends_with(state, "_hover")) {
    // Drops the 6 characters of "_hover"; the branch below drops the 8 of "_pressed". The family
    // is a view into the caller's text and is used only during this call.
    family = state.substr(0, state.size() - 6);
    variant = Variant::Hover;
  } else if (ends_with(state, "_pressed")) {
    family = state.substr(0, state.size() - 8);
    variant = Variant::Pressed;
  } else if (state == "hover" || state == "highlight") {
    family = "normal";
    variant = Variant::Hover;
  } else if (state == "pressed") {
    family = "normal";
    variant = Variant::Pressed;
  }
  Color fill = COLOR_CARD_PAPER, border = COLOR_MUD_WALL;
  // Tested by prefix before the exact names, so an unknown "build_" state still gets the gold
  // border, with the dark fill build_action_color returns by default.
  if (starts_with(family, "build_")) {
    fill = build_action_color(family);
    border = COLOR_GRAIN_GOLD;
  } else if (family == "active" || family == "primary") {
    fill = COLOR_STAMP_RED;
    border = COLOR_FAMINE_RED;
  } else if (family == "danger") {
    fill = COLOR_FAMINE_RED;
    border = darkened(COLOR_STAMP_RED, 0.18f);
  } else if (family == "recommended") {
    fill = Color::hex(0xEED59B);
    border = COLOR_GRAIN_GOLD;
  } else if (family == "attempted") {
    fill = darkened(COLOR_CARD_PAPER_DARK, 0.08f);
    border = COLOR_CRACKED_EARTH;
  } else if (family == "disabled") {
    fill = darkened(COLOR_CARD_PAPER_DARK, 0.05f);
    border = COLOR_CRACKED_EARTH;
  }
  // Only the fill shifts, and only after the family is settled, so every family, "disabled"
  // included, has hover and pressed forms without entries of its own.
  if (variant == Variant::Hover) fill = lightened(fill, 0.08f);
  if (variant == Variant::Pressed) fill = darkened(fill, 0.1f);
  return flat(fill, border, 3, 8, {22, 22, 12, 12}, COLOR_SHADOW, 4, {0, 2});
}

// --- colour lookups -------------------------------------------------------------------

Color UIStyle::map_status_color(std::string_view status_key) {
  if (status_key == "danger") return COLOR_FAMINE_RED;
  if (status_key == "warning") return COLOR_STATUS_WARNING;
  if (status_key == "normal") return COLOR_LIFE_GREEN;
  if (status_key == "buildable") return COLOR_GRAIN_GOLD;
  if (status_key == "locked") return COLOR_STATUS_LOCKED;
  return COLOR_MUD_WALL;
}

// Expects the family with its prefix, as stamp_btn_style passes it: "build_tech" gives gold, while
// plain "tech" would fall through to the dark default.
Color UIStyle::build_action_color(std::string_view kind) {
  if (kind == "build_upgrade") return COLOR_BUILD_ACTION_GREEN;
  if (kind == "build_danger") return COLOR_BUILD_ACTION_RED;
  if (kind == "build_tech") return COLOR_BUILD_ACTION_GOLD;
  return COLOR_BUILD_ACTION_DARK;
}

Color UIStyle::text_color_for_status(std::string_view status) {
  if (status == "danger") return COLOR_FAMINE_RED;
  if (status == "positive") return COLOR_LIFE_GREEN;
  return COLOR_INK;
}

// --- texture boxes ------------------------------------------------------------------------

gfx::StyleBox UIStyle::texture_stylebox(std::string_view texture_path, float margin, float content_margin) {
  gfx::TextureRef tex = load_texture(texture_path);
  // The fallback is the standard parchment card, so it uses CARD_PADDING and not the content
  // margin asked for here.
  if (!tex) return parchment_style();
  const float m = margin, c = content_margin;
  return texture_box(tex, {m, m, m, m}, {c, c, c, c});
}

gfx::StyleBox UIStyle::asset_v2_card_style(bool framed, float content_margin) {
  gfx::TextureRef tex = load_texture(framed ? ASSET_V2_CARD_FRAMED : ASSET_V2_CARD_PAPER);
  const float c = content_margin;
  if (!tex) {
    // No card art: the parchment card, keeping the caller's content margins.
    StyleBoxFlat box = parchment_style(framed ? COLOR_OLD_WOOD : COLOR_MUD_WALL);
    // parchment_style sets CARD_PADDING on all sides, so the caller's margin has to be written
    // over it.
    box.set_content_margin_all(c);
    return box;
  }
  const float m = framed ? 76 : 62;
  StyleBoxTexture box = texture_box(tex, {m, m, m, m}, {c, c, c, c});
  // The cut takes only part of the picture: the plain one starts at x 11 and is 1495 wide, ending
  // at 1506. On a picture 1400 wide, the intersection below would shorten it to 1389.
  gfx::Rect2 region = framed ? ASSET_V2_CARD_FRAMED_REGION : ASSET_V2_CARD_REGION;
  // The cut never reaches outside the picture.
  region = region.intersection({{0, 0}, tex->size()});
  box.region = region;
  return box;
}

gfx::StyleBox UIStyle::back_button_style(std::string_view state) {
  // One picture serves all states, so the state shows only as a tint multiplied over it; values
  // above 1 brighten. An unknown state stays untinted, like "normal".
  Color tint{1, 1, 1, 1};
  if (state == "hover" || state == "hover_pressed") tint = {1.05f, 1.02f, 0.95f, 1.f};
  if (state == "pressed") tint = {0.85f, 0.8f, 0.72f, 1.f};
  if (state == "disabled") tint = {0.6f, 0.55f, 0.5f, 0.75f};
  gfx::TextureRef tex = load_texture(BACK_BUTTON_IMAGE);
  if (!tex) {
    std::string_view stamp = "normal";
    // "hover_pressed" is mapped to "hover" here because stamp_btn_style would read its suffix as
    // Pressed and darken it, while the picture's tint for that state is the hover one.
    if (state == "hover" || state == "hover_pressed") stamp = "hover";
    if (state == "pressed") stamp = "pressed";
    if (state == "disabled") stamp = "disabled";
    StyleBoxFlat box = stamp_btn_style(stamp);
    // The same content margins as the picture box below, so the button's content keeps its place
    // whether or not the art loads.
    set_margins(box.content_margin, 16, 16, 4, 6);
    return box;
  }
  StyleBoxTexture box = texture_box(tex, {40, 40, 12, 12}, {16, 16, 4, 6});
  box.modulate = tint;
  return box;
}

gfx::StyleBox UIStyle::parchment_texture_stylebox() {
  gfx::TextureRef tex = load_texture(PARCHMENT_TEXTURE_IMAGE);
  // The second picture is tried only when the first gives nothing; the drawn parchment card comes
  // last, with the same CARD_PADDING around the content.
  if (!tex) tex = load_texture(PARCHMENT_TEXTURE_FALLBACK);
  const float p = CARD_PADDING;
  if (!tex) return parchment_style();
  return texture_box(tex, {32, 32, 32, 32}, {p, p, p, p});
}

gfx::StyleBox UIStyle::popup_button_style(std::string_view kind) {
  // Only the exact word "red" picks the red stamp; every other kind is yellow, in the art and in
  // the drawn fallback alike.
  const bool red = kind == "red";
  gfx::TextureRef tex = load_texture(red ? POPUP_BUTTON_RED : POPUP_BUTTON_YELLOW);
  if (!tex) {
    // Missing stamp art: a drawn stamp of the same colour and margins instead of a broken box.
    StyleBoxFlat box = stamp_btn_style(red ? "primary" : "recommended");
    set_margins(box.content_margin, 28, 28, 16, 16);
    return box;
  }
  return texture_box(tex, {18, 18, 10, 10}, {28, 28, 16, 16});
}

// --- fonts --------------------------------------------------------------------------------

gfx::FontRole UIStyle::brush_title_font() { return font_role(gfx::FontRole::Brush, FONT_BRUSH_TITLE); }
gfx::FontRole UIStyle::brush_subtitle_font() { return font_role(gfx::FontRole::Kaiti, FONT_BRUSH_SUBTITLE); }
gfx::FontRole UIStyle::sans_bold_font() { return font_role(gfx::FontRole::SansBold, FONT_SANS_BOLD); }
gfx::FontRole UIStyle::serif_regular_font() {
  return font_role(gfx::FontRole::SerifRegular, FONT_SERIF_REGULAR);
}
gfx::FontRole UIStyle::serif_bold_font() { return font_role(gfx::FontRole::SerifBold, FONT_SERIF_BOLD_FILE); }
// Returns the bold serif role, not Kaiti, and shares that role's single override attempt. The
// Kaiti role is the one brush_subtitle_font returns.
gfx::FontRole UIStyle::kaiti_title_font() { return serif_bold_font(); }

// --- layout rules -------------------------------------------------------------------------

int UIStyle::readable_font_size(int requested_size) { return std::max(FONT_MIN_READABLE, requested_size); }

SafeAreaMargins UIStyle::safe_area_margins_for_viewport(gfx::Vec2 viewport_size, bool fullscreen) {
  if (fullscreen) return {};
  double w = viewport_size.x, h = viewport_size.y;
  // A viewport that has no real size yet is treated as the full design page, so the margins come
  // out at their design values and not at the smallest scale.
  if (w <= 1 || h <= 1) {
    w = PAGE_WIDTH;
    h = PAGE_HEIGHT;
  }
  // The tighter side decides, and the clamp keeps margins from growing on large screens or falling
  // below half. A viewport of 810 x 1920 gives 0.75: left and right 48, top 31.5 rounded to 32,
  // bottom 24.
  const double scale = std::clamp(std::min(w / PAGE_WIDTH, h / PAGE_HEIGHT), 0.5, 1.0);
  auto scaled = [scale](int design, int floor) { return std::max(floor, int(std::round(design * scale))); };
  return {scaled(SAFE_MARGIN_LEFT, SAFE_MARGIN_MIN_HORIZONTAL), scaled(SAFE_MARGIN_TOP, SAFE_MARGIN_MIN_TOP),
          scaled(SAFE_MARGIN_RIGHT, SAFE_MARGIN_MIN_HORIZONTAL),
          scaled(SAFE_MARGIN_BOTTOM, SAFE_MARGIN_MIN_BOTTOM)};
}

SafeAreaMargins UIStyle::apply_safe_area_margins(gfx::MarginContainer* container, gfx::Vec2 viewport_size,
                                                 bool fullscreen) {
  SafeAreaMargins m = safe_area_margins_for_viewport(viewport_size, fullscreen);
  // Without a container the margins are still computed and returned, so a caller can lay out by
  // hand from the same numbers.
  if (container != nullptr) {
    container->set_margin(gfx::Side::Left, float(m.left));
    container->set_margin(gfx::Side::Top, float(m.top));
    container->set_margin(gfx::Side::Right, float(m.right));
    container->set_margin(gfx::Side::Bottom, float(m.bottom));
  }
  return m;
}

gfx::Vec2 UIStyle::centered_popup_half_size(gfx::Vec2 viewport_size, float preferred_width,
                                            float preferred_height, float side_margin) {
  // At least 16 pixels stay free on each side, even when the caller asks for less. With the
  // defaults on 720 x 1280, the width is min(860, 720 - 64) = 656 and the height stays 380, so the
  // halves are 328 and 190.
  const double side = std::max(16.0, double(side_margin));
  double width = std::min(double(preferred_width), std::max(0.0, viewport_size.x - 2 * side));
  // When the side margins use up the whole width they are given up: a viewport 30 wide with
  // margins of 32 yields a popup 30 wide, not one of zero width.
  if (width <= 0) width = std::max(0.0, double(viewport_size.x));
  double height = std::min(double(preferred_height), std::max(0.0, viewport_size.y * POPUP_MAX_HEIGHT_RATIO));
  // A viewport without height cannot limit the popup, so the preferred height is used as it is.
  if (height <= 0) height = preferred_height;
  // The halves are rounded, not the whole, so both sides get equal offsets; a width of 861 becomes
  // 431 on each side, 862 in all.
  return {float(std::round(width / 2)), float(std::round(height / 2))};
}

void UIStyle::apply_centered_popup_bounds(gfx::Control* popup, gfx::Vec2 viewport_size, float preferred_width,
                                          float preferred_height, float side_margin) {
  if (popup == nullptr) return;
  gfx::Vec2 half = centered_popup_half_size(viewport_size, preferred_width, preferred_height, side_margin);
  // All four anchors sit at the parent's middle, so the offsets below are distances from it and
  // the popup stays centred when the parent resizes. Its size is fixed by this call and does not
  // follow the viewport.
  for (gfx::Side s : {gfx::Side::Left, gfx::Side::Top, gfx::Side::Right, gfx::Side::Bottom})
    popup->set_anchor(s, 0.5f);
  popup->set_offset(gfx::Side::Left, -half.x);
  popup->set_offset(gfx::Side::Right, half.x);
  popup->set_offset(gfx::Side::Top, -half.y);
  popup->set_offset(gfx::Side::Bottom, half.y);
  popup->queue_layout();
}

// --- images -------------------------------------------------------------------------------

std::string UIStyle::packaged_path(std::string_view path) {
  std::string_view rel = path;
  if (starts_with(rel, "res://")) rel.remove_prefix(6);
  if (rel.empty() || rel.find("://") != std::string_view::npos || !files::is_safe_relative(rel)) return "";
  return "res://" + std::string(rel);
}

gfx::TextureRef UIStyle::load_texture(std::string_view texture_path) {
  std::string path = packaged_path(texture_path);
  // A rejected path looks the same to callers as a missing picture: they get a null texture and
  // draw their flat box.
  if (path.empty()) return nullptr;
  return gfx::TextureCache::shared().load(path);
}

}  // namespace tv::ui
