/*
 * Produces style boxes, and panels that wear them, from a kind, a Board or a picture. Flat looks
 * go through board(), often by way of framed(), while pictured ones come from the UIStyle helpers.
 * The static modifiers take a box by value and return the changed copy, so they can be nested
 * without touching the original. The panel's chained setters do the same with its current style:
 * copy it, edit it, set it again.
 */
#include "ui/components/kit/PaperPanel.h"

#include "engine/gfx/ColorRect.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitText.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

gfx::StyleBox PaperPanel::style_of(PaperKind kind) {
  switch (kind) {
    case PaperKind::Paper:
      return UIStyle::parchment_texture_stylebox();
    case PaperKind::Dialog:
      return dialog();
    case PaperKind::Inner:
      return inner_card();
    case PaperKind::Story:
      return UIStyle::story_panel_style();
    case PaperKind::DarkGold:
      return UIStyle::dark_gold_frame_style();
    case PaperKind::Ledger:
      return UIStyle::ledger_card_style();
    case PaperKind::Wood:
      // Designated initialisers must follow the order in which Board declares its fields.
      return board({.fill = UIStyle::COLOR_PAPER_WOOD,
                    .border = UIStyle::COLOR_PAPER_WOOD_LINE,
                    .border_width = 3,
                    .radius = 12,
                    .margin = 12});
    case PaperKind::Clear:
      return gfx::StyleBoxEmpty{};
    case PaperKind::Parchment:
      break;
  }
  // Parchment lands here, as would a kind that has no case above.
  return UIStyle::parchment_style();
}

// Works from general to specific: the uniform border, radius and margin are set first, then the
// per-side or per-corner values overwrite them where given. With margin 12, margin_x 20 and
// margin_y left at -1, the sides get 20 while top and bottom keep 12. Zero counts as a given
// margin; only a negative one means unset.
gfx::StyleBoxFlat PaperPanel::board(const Board& b) {
  gfx::StyleBoxFlat box;
  box.bg_color = b.fill;
  box.border_color = b.border;
  box.set_border_width_all(b.border_width);
  if (b.border_sides) box.border_width = *b.border_sides;
  box.draw_center = !b.hollow;
  box.set_corner_radius_all(b.radius);
  if (b.corners) box.corner_radius = *b.corners;
  box.set_content_margin_all(b.margin);
  if (b.margin_x >= 0)
    box.content_margin[int(gfx::Side::Left)] = box.content_margin[int(gfx::Side::Right)] = b.margin_x;
  if (b.margin_y >= 0)
    box.content_margin[int(gfx::Side::Top)] = box.content_margin[int(gfx::Side::Bottom)] = b.margin_y;
  box.shadow_size = b.shadow_size;
  box.shadow_color = b.shadow;
  box.shadow_offset = b.shadow_offset;
  return box;
}

gfx::StyleBoxFlat PaperPanel::framed(gfx::Color fill, gfx::Color border, float border_width, float radius,
                                     float margin_x, float margin_y) {
  // Board's margin stays at -1 here, so passing a negative margin_x or margin_y leaves that pair
  // following the border width.
  return board({.fill = fill,
                .border = border,
                .border_width = border_width,
                .radius = radius,
                .margin_x = margin_x,
                .margin_y = margin_y});
}

// The side margin is fixed at 24, so lines stacked in one list start their text at the same inset
// whatever their height.
gfx::StyleBoxFlat PaperPanel::ledger_line(float margin_y) {
  return framed(UIStyle::lightened(UIStyle::COLOR_CARD_PAPER, 0.35f), UIStyle::COLOR_CARD_PAPER_DARK, 1, 10,
                24, margin_y);
}

gfx::StyleBoxFlat PaperPanel::paper_card(float margin_x, float margin_y) {
  return framed(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 3, 18, margin_x, margin_y);
}

gfx::PanelContainer* PaperPanel::note(gfx::Control* parent, const std::string& title,
                                      const std::string& body) {
  auto* p = parent->make_child<gfx::PanelContainer>("PaperMessage");
  p->set_style(framed(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 2, 12, 28, 20));
  p->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* col = p->make_child<gfx::VBoxContainer>("Column");
  col->set_separation(8);
  col->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Overrides the heading role's size and colour for this note; the body below keeps its role's
  // look.
  KitText::add(col, TextRole::Heading, title)
      ->sized(32)
      ->tinted(UIStyle::COLOR_FAMINE_RED)
      ->wrapping()
      ->expanding();
  KitText::add(col, TextRole::Body, body)->wrapping()->expanding();
  return p;
}

// Adds two full-size siblings to the page, the fill first and the margin second, so that the
// content lies over the fill. The returned column belongs to the margin container.
gfx::VBoxContainer* PaperPanel::page_column(gfx::Control* page, gfx::Color fill, float inset, float top,
                                            float gap) {
  auto* bg = page->make_child<gfx::ColorRect>(fill, "PageBg");
  bg->set_full_rect();
  bg->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* margin = page->make_child<gfx::MarginContainer>("Margin");
  margin->set_full_rect();
  margin->set_margin_all(inset);
  // Must follow set_margin_all, which would overwrite it. With the defaults the top ends at 36 and
  // the other three sides at 24.
  margin->set_margin(gfx::Side::Top, top);
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* column = margin->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(gap);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  return column;
}

void PaperPanel::clear_contents(gfx::Control* area) {
  if (area == nullptr) return;
  for (tv::Node* child : area->get_children()) {
    // A child discarded earlier in the same frame is still listed, so a second clear before the
    // frame ends passes over it.
    if (child->is_queued_for_deletion()) continue;
    // Only a Control can be hidden; other nodes are still renamed and queued.
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->set_name("Gone");
    child->queue_free();
  }
}

gfx::StyleBox PaperPanel::dialog(float content_margin) {
  return UIStyle::texture_stylebox(DIALOG_TEXTURE, 44.f, content_margin);
}

// Highlighting changes only the border colour. Width and margins stay equal, so toggling it does
// not shift the content.
gfx::StyleBoxFlat PaperPanel::inner_card(bool highlighted) {
  return board({.fill = UIStyle::COLOR_PAPER_INNER_CARD,
                .border = highlighted ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_PAPER_INNER_CARD_LINE,
                .border_width = 2,
                .radius = 6,
                .margin = UIStyle::CARD_PADDING,
                .shadow_size = 3,
                .shadow = UIStyle::COLOR_SHADOW,
                .shadow_offset = {0, 2}});
}

gfx::StyleBoxFlat PaperPanel::parchment(gfx::Color border, gfx::Color fill, float margin) {
  gfx::StyleBoxFlat box = UIStyle::parchment_style(border, fill);
  // Replaces whatever content margin parchment_style set, on all four sides.
  box.set_content_margin_all(margin);
  return box;
}

gfx::StyleBox PaperPanel::picture_or(std::string_view path, float slice_x, float slice_y, float margin,
                                     gfx::StyleBox fallback) {
  // Tested first so that the caller's fallback is returned, untouched by the slices and margin,
  // rather than a box chosen by texture_stylebox.
  if (!UIStyle::load_texture(path)) return fallback;
  gfx::StyleBox box = UIStyle::texture_stylebox(path, slice_x, margin);
  // texture_stylebox takes a single slice width, so the separate top and bottom slices are written
  // afterwards, in the order left, top, right, bottom.
  if (auto* tex = std::get_if<gfx::StyleBoxTexture>(&box))
    tex->texture_margin = {slice_x, slice_y, slice_x, slice_y};
  return box;
}

gfx::StyleBox PaperPanel::margined(gfx::StyleBox box, float x, float y) {
  return margined(std::move(box), x, y, y);
}

gfx::StyleBox PaperPanel::margined(gfx::StyleBox box, float x, float top, float bottom) {
  return margined(std::move(box), x, top, x, bottom);
}

// The shorter overloads end here. Three numbers mean x, top, bottom: 10, 4, 6 becomes left 10, top
// 4, right 10, bottom 6. The visitor is generic, so every box type in the variant must have a
// four-sided content_margin, the empty box included.
gfx::StyleBox PaperPanel::margined(gfx::StyleBox box, float left, float top, float right, float bottom) {
  std::visit([=](auto& b) { b.content_margin = {left, top, right, bottom}; }, box);
  return box;
}

// A flat box without fill_too comes back unchanged, and its border keeps its colour even with
// fill_too.
gfx::StyleBox PaperPanel::tinted(gfx::StyleBox box, gfx::Color tint, bool fill_too) {
  if (auto* tex = std::get_if<gfx::StyleBoxTexture>(&box)) tex->modulate = tint;
  if (auto* flat = std::get_if<gfx::StyleBoxFlat>(&box); flat != nullptr && fill_too)
    flat->bg_color = flat->bg_color * tint;
  return box;
}

// Changes are applied in a fixed order, and the uniform border width and radius replace any
// per-side or per-corner values the box had.
gfx::StyleBox PaperPanel::reshaped(gfx::StyleBox box, const Reshape& change) {
  auto* flat = std::get_if<gfx::StyleBoxFlat>(&box);
  if (flat == nullptr) return box;
  if (change.border) flat->border_color = *change.border;
  if (change.border_width) flat->set_border_width_all(*change.border_width);
  if (change.radius) flat->set_corner_radius_all(*change.radius);
  if (change.fill) flat->bg_color = *change.fill;
  if (change.shadow_size) flat->shadow_size = *change.shadow_size;
  // Works on the fill as it stands now, so a new fill is set first and then shaded. The sign picks
  // the direction: -0.2 darkens by 0.2, and 0 leaves the fill alone.
  if (change.lighten > 0) flat->bg_color = UIStyle::lightened(flat->bg_color, change.lighten);
  if (change.lighten < 0) flat->bg_color = UIStyle::darkened(flat->bg_color, -change.lighten);
  return box;
}

PaperPanel::PaperPanel(PaperKind kind, std::string name) : PanelContainer(std::move(name)), kind_(kind) {
  set_style(style_of(kind));
}

PaperPanel* PaperPanel::add(gfx::Control* parent, PaperKind kind, std::string name) {
  return parent->add_child(std::make_unique<PaperPanel>(kind, std::move(name)));
}

// Builds the style afresh from the kind, so earlier padded, filled or framed changes are lost and
// must be made again after this call.
void PaperPanel::set_kind(PaperKind kind) {
  kind_ = kind;
  set_style(style_of(kind));
}

PaperPanel* PaperPanel::padded(float margin) {
  gfx::StyleBox box = style();
  // Reaches every box type, pictured and empty ones too, unlike filled and framed, which look for
  // a flat box.
  std::visit([margin](auto& b) { b.content_margin = {margin, margin, margin, margin}; }, box);
  set_style(std::move(box));
  return this;
}

// The kind is not updated, so kind() still names the original board after a recolour.
PaperPanel* PaperPanel::filled(gfx::Color fill) {
  gfx::StyleBox box = style();
  if (auto* flat = std::get_if<gfx::StyleBoxFlat>(&box)) flat->bg_color = fill;
  set_style(std::move(box));
  return this;
}

// Shares its name with the static builder; a single colour argument selects this one, which edits
// the panel itself.
PaperPanel* PaperPanel::framed(gfx::Color border) {
  gfx::StyleBox box = style();
  if (auto* flat = std::get_if<gfx::StyleBoxFlat>(&box)) flat->border_color = border;
  set_style(std::move(box));
  return this;
}

// Each call adds another column instead of returning an earlier one, so keep the pointer. The
// panel owns it.
gfx::VBoxContainer* PaperPanel::column(float gap, std::string name) {
  auto* c = make_child<gfx::VBoxContainer>(std::move(name));
  c->set_separation(gap);
  c->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  return c;
}

}  // namespace tv::ui
