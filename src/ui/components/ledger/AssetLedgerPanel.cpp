/*
 * Turns a summary Value into a card of labels, rows and tiles. The fixed children are made once by
 * make_parts, which runs from setup or on entering the tree, whichever comes first. Each setup
 * then writes the texts, empties the list and fills it again from sections or from flat entries.
 * Items that are not objects are skipped, and absent texts get the defaults given at each read.
 * The panel keeps pointers to its fixed children but no copy of the data.
 */
#include "ui/components/ledger/AssetLedgerPanel.h"

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/FlowContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/ledger/LedgerArt.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

}  // namespace

AssetLedgerPanel::AssetLedgerPanel() : gfx::PanelContainer("AssetLedgerPanel") {
  set_style(PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 22));
}

AssetLedgerPanel::~AssetLedgerPanel() = default;

void AssetLedgerPanel::_enter_tree() {
  gfx::PanelContainer::_enter_tree();
  make_parts();
}

void AssetLedgerPanel::make_parts() {
  // `title_` doubles as the mark that the parts exist. Without this test, a setup before entering
  // the tree, or a second entry, would add another column.
  if (title_ != nullptr) return;
  auto* column = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(12);
  title_ =
      KitText::add(column, TextRole::Heading, "家业账簿", "Title")->tinted(UIStyle::COLOR_INK)->wrapping();
  body_ = KitText::add(column, TextRole::Body, "", "Body")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  list_ = column->add_child(std::make_unique<gfx::VBoxContainer>("List"));
  list_->set_separation(12);
  open_ = column->add_child(std::make_unique<gfx::Button>(OPEN_TEXT, "OpenLedgerButton"));
  open_->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_BUTTON);
  open_->set_custom_minimum_size({0, 88});
  ButtonLook::kind("primary").apply(open_);
  open_->pressed.connect(this, [this] { open_requested.emit("land"); });
}

void AssetLedgerPanel::setup(const Value& data_in) {
  make_parts();
  // Anything but an object, null included, becomes an empty object, so the card shows its default
  // texts and the single empty line. The lists below are held by reference, so this local must
  // live to the end of the call.
  const Value data = data_in.is_object() ? data_in : Value::object();
  title_->set_text(R::text(data, "title", "家业账簿"));
  const std::string body = R::text(data, "body", "田产、产业与契产权益统一登记。");
  body_->set_text(body);
  // Set on every call, so a line hidden by one summary comes back with the next that has a body.
  body_->set_visible(!body.empty());
  // The old content leaves at once, before the new is added.
  while (list_->get_child_count() > 0) {
    // Index 0 is right on every pass, because each removal moves the remaining children down and
    // the count is read afresh.
    tv::Node* child = list_->get_child(0);
    list_->remove_child(child);
  }
  const Value& sections = R::list(data, "sections");
  if (!sections.empty()) {
    for (const Value& section : sections)
      if (section.is_object()) add_section(section);
    // This return is what lets sections win: once there is a section list, the flat entries are
    // not read.
    return;
  }
  const Value& entries = R::list(data, "entries");
  if (entries.empty()) {
    add_empty(list_, R::text(data, "empty_text", "尚无长期契产。"));
    return;
  }
  // Flat entries become rows whatever they hold; tiles are used only inside a section whose id is
  // "land".
  for (const Value& row : entries)
    if (row.is_object()) add_row(list_, row);
}

// Adds one section to the list: a heading with its rule, then the empty text, land tiles or rows.
// The id both names the node and picks the form: "land" gives "Section_land" with tiles, while an
// absent id falls back to "section" and gives rows.
void AssetLedgerPanel::add_section(const Value& section) {
  auto* box =
      list_->add_child(std::make_unique<gfx::VBoxContainer>("Section_" + R::text(section, "id", "section")));
  box->set_separation(8);
  auto* heading = box->add_child(std::make_unique<gfx::HBoxContainer>("Heading"));
  heading->set_separation(12);
  gfx::Label* title =
      KitText::add(heading, TextRole::Heading, R::text(section, "title", "家业"), "SectionTitle")
          ->sized(UIStyle::FONT_BODY)
          ->wrapping();
  // Turns off the wrapping set just above: the title must measure its full one-line width, since
  // the box beside it expands into whatever is left.
  title->set_autowrap(false);
  // The thin gold rule fills the rest of the line.
  auto* rule_box = heading->add_child(std::make_unique<gfx::VBoxContainer>("RuleBox"));
  rule_box->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // The rule is only 2 px high, so its own box expands across the line and centres it against the
  // taller title.
  rule_box->set_alignment(gfx::BoxAlignment::Center);
  auto* rule = rule_box->add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_GRAIN_GOLD, "GoldRule"));
  rule->set_custom_minimum_size({0, 2});
  const Value& entries = R::list(section, "entries");
  if (entries.empty()) {
    add_empty(box, R::text(section, "empty_text", "尚无登记。"));
  } else if (R::text(section, "id", "section") == "land") {
    add_land_cells(box, entries);
  } else {
    for (const Value& row : entries)
      if (row.is_object()) add_row(box, row);
  }
}

// Lays out one holding as icon, words and amount inside a framed line. Only the words column
// expands, which pushes the amount to the right end. `parent` is either the list itself or a
// section's box.
void AssetLedgerPanel::add_row(gfx::Control* parent, const Value& row) {
  auto* frame = parent->add_child(std::make_unique<gfx::PanelContainer>("Row_" + R::text(row, "id")));
  frame->set_style(PaperPanel::parchment(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK, 12));
  auto* line = frame->add_child(std::make_unique<gfx::HBoxContainer>("Line"));
  line->set_separation(12);
  const std::string name = R::text(row, "name", "长期契产");
  // A path that names no packaged image leaves the place empty, the row stays.
  const std::string icon = R::text(row, "icon");
  // The test has to come first: given a path that is not packaged, add_icon would put a drawing or
  // a disc there instead of leaving the place empty.
  if (LedgerArt::has_image(icon)) LedgerArt::add_icon(line, icon, name, 64, UIStyle::COLOR_MUD_WALL);
  auto* words = line->add_child(std::make_unique<gfx::VBoxContainer>("Words"));
  words->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  words->set_separation(4);
  KitText::add(words, TextRole::Heading, name, "Name")
      ->sized(UIStyle::FONT_BODY)
      ->tinted(UIStyle::COLOR_INK)
      ->wrapping();
  KitText::add(words, TextRole::Body, R::text(row, "effect_text", "持有期间持续生效"), "Effect")
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  gfx::Label* amount = KitText::add(line, TextRole::Tag, R::text(row, "amount_text", "持有1份"), "Amount")
                           ->tinted(UIStyle::COLOR_STAMP_RED)
                           ->wrapping();
  // At the row's right end; a single line keeps its left alignment so it measures its width.
  amount->set_autowrap(false);
  amount->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
}

// Adds land holdings as tiles that flow onto further lines as the width runs out. A tile is at
// least 150 px wide and shows a name and an amount; an entry's icon and effect text are not read
// here.
void AssetLedgerPanel::add_land_cells(gfx::Control* parent, const Value& entries) {
  auto* flow = parent->add_child(std::make_unique<gfx::FlowContainer>("LandCells"));
  flow->set_h_separation(10);
  flow->set_v_separation(10);
  for (const Value& cell : entries) {
    if (!cell.is_object()) continue;
    auto* tile = flow->add_child(std::make_unique<gfx::PanelContainer>("Cell_" + R::text(cell, "id")));
    tile->set_style(PaperPanel::parchment(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK, 10));
    tile->set_custom_minimum_size({150, 0});
    auto* stack = tile->add_child(std::make_unique<gfx::VBoxContainer>("Stack"));
    gfx::Label* name = KitText::add(stack, TextRole::Body, R::text(cell, "name", "田地"), "Name")->wrapping();
    name->set_h_align(gfx::HAlign::Center);
    gfx::Label* amount = KitText::add(stack, TextRole::Tag, R::text(cell, "amount_text", "0亩"), "Amount")
                             ->tinted(UIStyle::COLOR_STAMP_RED)
                             ->wrapping();
    amount->set_h_align(gfx::HAlign::Center);
  }
}

// One centred line, used for an empty summary as well as for a single empty section; the caller
// settles the wording.
void AssetLedgerPanel::add_empty(gfx::Control* parent, const std::string& text) {
  gfx::Label* l =
      KitText::add(parent, TextRole::Body, text, "EmptyText")->tinted(UIStyle::COLOR_OLD_WOOD)->wrapping();
  l->set_h_align(gfx::HAlign::Center);
}

}  // namespace tv::ui
