/*
 * Builds a fixed frame once in the constructor (title, body, an empty column for the sections and
 * the button) and keeps pointers to the three parts that later change. setup rewrites the two
 * texts, clears the column and fills it again from the data it is given, so it can run repeatedly
 * on one panel. The data takes one of two shapes: grouped sections, which win when there are any,
 * or a flat list of entries. Both shapes draw their rows through entry_row.
 */
#include "ui/components/village/AssetLedgerPanel.h"

#include "engine/gfx/Button.h"
#include "engine/gfx/FlowContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/village/VillageArt.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {

using R = ViewReads;

namespace {

// The text column expands while the icon and the amount keep their own size, so the amount is
// pushed to the row's right edge however short the name is.
void entry_row(gfx::Control* parent, const Value& e) {
  auto* row = parent->add_child(std::make_unique<gfx::HBoxContainer>("LedgerRow"));
  row->set_separation(10);
  const std::string name = R::text(e, "name");
  VillageArt::picture(row, "LedgerIcon", R::text(e, "icon"), name, 48, UIStyle::COLOR_OLD_WOOD)
      ->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* col = row->add_child(std::make_unique<gfx::VBoxContainer>("LedgerTexts"));
  col->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  VillageArt::label(col, "LedgerName", name, 28, UIStyle::COLOR_INK);
  VillageArt::label(col, "LedgerEffect", R::text(e, "effect_text"), 28, UIStyle::COLOR_MUD_WALL, true);
  VillageArt::bold(row, "LedgerAmount", R::text(e, "amount_text"), 28, UIStyle::COLOR_OLD_WOOD)
      ->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
}

}  // namespace

AssetLedgerPanel::AssetLedgerPanel() : PanelContainer("AssetLedgerPanel") {
  gfx::StyleBoxFlat box = UIStyle::parchment_style(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER);
  box.content_margin = {16, 12, 16, 12};
  set_style(box);
  auto* col = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  col->set_separation(10);
  title_ = VillageArt::label(col, "TitleLabel", "家业账簿", 32, UIStyle::COLOR_INK);
  title_->set_font_role(UIStyle::brush_subtitle_font());
  body_ = VillageArt::label(col, "BodyLabel", "", 28, UIStyle::COLOR_MUD_WALL, true);
  sections_ = col->add_child(std::make_unique<gfx::VBoxContainer>("Sections"));
  sections_->set_separation(10);
  gfx::Button* open = VillageArt::button(col, "OpenLedgerButton", "打开家业账簿", "yellow", {0, 72});
  open->pressed.connect(this, [this] { open_requested.emit("land"); });
}

void AssetLedgerPanel::setup(const Value& d) {
  title_->set_text(R::text(d, "title", "家业账簿"));
  const std::string body = R::text(d, "body", "田产、产业与契产权益统一登记。");
  body_->set_text(body);
  body_->set_visible(!body.empty());
  // Must come before either branch below, since both add to the same column and would otherwise
  // append to the rows of the previous setup.
  VillageArt::clear(sections_);
  const Value& sections = R::list(d, "sections");
  if (!sections.empty()) {
    for (const Value& s : sections) {
      if (!s.is_object()) continue;
      VillageArt::label(sections_, "SectionTitle", R::text(s, "title"), 28, UIStyle::COLOR_OLD_WOOD)
          ->set_font_role(UIStyle::sans_bold_font());
      const Value& entries = R::list(s, "entries");
      // An empty section keeps its title and shows its own empty text, then the loop goes on to
      // the next section.
      if (entries.empty()) {
        VillageArt::label(sections_, "SectionEmpty", R::text(s, "empty_text"), 28, UIStyle::COLOR_MUD_WALL,
                          true);
        continue;
      }
      // Land entries become cells that wrap to the panel's width, without icon or effect text:
      // name "A" with amount "3" reads "A 3". Other ids get full rows.
      if (R::text(s, "id") == "land") {
        auto* flow = sections_->add_child(std::make_unique<gfx::FlowContainer>("LandCells"));
        flow->set_h_separation(10);
        flow->set_v_separation(8);
        for (const Value& e : entries) {
          if (!e.is_object()) continue;
          auto* cell = flow->add_child(std::make_unique<gfx::PanelContainer>("LandCell"));
          gfx::StyleBoxFlat cb =
              UIStyle::parchment_style(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK);
          cb.content_margin = {10, 4, 10, 4};
          cb.set_corner_radius_all(8);
          cell->set_style(cb);
          VillageArt::label(cell, "LandText", R::text(e, "name") + " " + R::text(e, "amount_text"), 28,
                            UIStyle::COLOR_INK);
        }
      } else {
        for (const Value& e : entries)
          if (e.is_object()) entry_row(sections_, e);
      }
    }
    // Stops here so that the flat entries and the panel-wide empty text are not added under the
    // sections.
    return;
  }
  const Value& entries = R::list(d, "entries");
  for (const Value& e : entries)
    if (e.is_object()) entry_row(sections_, e);
  if (entries.empty())
    VillageArt::label(sections_, "LedgerEmpty", R::text(d, "empty_text", "尚无长期契产。"), 28,
                      UIStyle::COLOR_MUD_WALL, true);
}

}  // namespace tv::ui
