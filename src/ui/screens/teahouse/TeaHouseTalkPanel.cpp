/*
 * Builds a fixed shell once (paper, title, summary and an empty body) and refills the body from a
 * `gossip` record on each setup: the commission card if there is one, then the talk entries, then
 * the reputation cards. Both kinds of card come from add_card_button, which sets the look by the
 * card's state and forwards a press as a copy of the card record through action_requested. The
 * panel keeps no record of its own, so the screen shows whatever the last setup was given, and a
 * listener that changes something must call setup again.
 */
#include "ui/screens/teahouse/TeaHouseTalkPanel.h"

#include <algorithm>

#include "engine/gfx/Button.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

}  // namespace

TeaHouseTalkPanel::TeaHouseTalkPanel() : gfx::PanelContainer("TeaHouseTalkPanel") {
  set_style(PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 18));
  auto* column = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(12);
  title_ = KitText::add(column, TextRole::Heading, "茶馆闲话", "GossipTitle")
               ->tinted(UIStyle::COLOR_INK)
               ->wrapping();
  summary_ =
      KitText::add(column, TextRole::Body, "", "GossipSummary")->tinted(UIStyle::COLOR_MUD_WALL)->wrapping();
  body_ = column->add_child(std::make_unique<gfx::VBoxContainer>("Body"));
  body_->set_separation(14);
}

TeaHouseTalkPanel::~TeaHouseTalkPanel() = default;

// An unknown or empty status gives an empty word, so the commission card then shows no status
// text.
std::string TeaHouseTalkPanel::status_text(const std::string& status) {
  if (status == "available") return "待接";
  if (status == "accepted") return "已接下";
  if (status == "resolved") return "待回音";
  if (status == "completed") return "已了结";
  return "";
}

void TeaHouseTalkPanel::setup(const Value& gossip_in) {
  // A value that is not an object counts as an empty record: the default title, no summary, no
  // commission and two empty lists.
  const Value gossip = gossip_in.is_object() ? gossip_in : Value::object();
  title_->set_text(R::text(gossip, "summary_title", "茶馆闲话"));
  summary_->set_text(R::text(gossip, "summary_body"));
  // Freed after the frame: the button that reported this press may be among them.
  for (tv::Node* child : body_->get_children()) {
    // A leaving child stays in the body until it is freed, so it is hidden to keep it off the page
    // beside the new content.
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    // The rename frees names such as "TeaCommission" and "GossipEntries" for the new children,
    // which join the same parent before the old ones are gone.
    child->set_name("Leaving" + child->name());
    child->queue_free();
  }

  const Value& commission = R::section(gossip, "commission");
  if (!commission.empty()) add_commission(commission);

  auto* entries = body_->add_child(std::make_unique<gfx::VBoxContainer>("GossipEntries"));
  entries->set_separation(8);
  size_t shown = 0;
  for (const Value& e : R::list(gossip, "entries")) {
    // Entries that are not objects are passed over without counting, so with one broken entry
    // among six the first four good ones still show.
    if (!e.is_object() || shown == MAX_ENTRIES) continue;
    ++shown;
    auto* row = entries->add_child(std::make_unique<gfx::PanelContainer>("Entry"));
    row->set_style(PaperPanel::parchment(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK, 12));
    auto* line = row->add_child(std::make_unique<gfx::VBoxContainer>("Line"));
    line->set_separation(4);
    auto* head = line->add_child(std::make_unique<gfx::HBoxContainer>("Head"));
    head->set_separation(12);
    gfx::Label* who = KitText::add(head, TextRole::Tag, R::text(e, "speaker", "村人"), "Speaker")
                          ->tinted(UIStyle::COLOR_STAMP_RED)
                          ->wrapping();
    // Speaker and time are short words on one line, so wrapping is switched off again for both.
    who->set_autowrap(false);
    gfx::Label* when = KitText::add(head, TextRole::Body, R::text(e, "time"), "Time")
                           ->tinted(UIStyle::COLOR_CRACKED_EARTH)
                           ->wrapping();
    when->set_autowrap(false);
    KitText::add(line, TextRole::Body, R::text(e, "content"), "Content")->wrapping();
  }

  // The four reputation actions, two to a line.
  auto* actions = body_->add_child(std::make_unique<gfx::GridContainer>("ReputationActions"));
  actions->set_columns(2);
  actions->set_h_separation(12);
  actions->set_v_separation(12);
  for (const Value& card : R::list(gossip, "actions"))
    if (card.is_object()) add_card_button(actions, card, false);
}

void TeaHouseTalkPanel::add_commission(const Value& commission) {
  auto* frame = body_->add_child(std::make_unique<gfx::PanelContainer>("TeaCommission"));
  frame->set_style(PaperPanel::parchment(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_CARD_PAPER, 16));
  auto* col = frame->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  col->set_separation(10);
  auto* head = col->add_child(std::make_unique<gfx::HBoxContainer>("Head"));
  head->set_separation(12);
  gfx::Label* badge = KitText::add(head, TextRole::Tag, "委托", "CommissionBadge")
                          ->tinted(UIStyle::COLOR_STAMP_RED)
                          ->wrapping();
  badge->set_autowrap(false);
  gfx::Label* title = KitText::add(head, TextRole::Heading,
                                   R::text(commission, "summary_title", "茶馆人物委托"), "CommissionTitle")
                          ->tinted(UIStyle::COLOR_INK)
                          ->wrapping();
  // The title takes the spare width, which keeps the badge at the left edge and the status at the
  // right.
  title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  gfx::Label* status =
      KitText::add(head, TextRole::Tag, status_text(R::text(commission, "status")), "CommissionStatus")
          ->tinted(UIStyle::COLOR_LIFE_GREEN)
          ->wrapping();
  status->set_autowrap(false);
  KitText::add(col, TextRole::Body, R::text(commission, "summary_body"), "CommissionBody")->wrapping();
  KitText::add(col, TextRole::Body, "酬报：" + R::text(commission, "reward_text"), "CommissionReward")
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  auto* buttons = col->add_child(std::make_unique<gfx::VBoxContainer>("CommissionActions"));
  buttons->set_separation(10);
  for (const Value& card : R::list(commission, "actions"))
    if (card.is_object()) add_card_button(buttons, card, true);
}

// Makes one pressable card for both lists. `primary` affects the look alone: commission cards pass
// true, reputation cards false, and a locked card takes the disabled look whichever it is.
void TeaHouseTalkPanel::add_card_button(gfx::Control* parent, const Value& card, bool primary) {
  // A card without a state counts as available; a state other than "available" counts as locked.
  const bool open = R::text(card, "state", "available") == "available";
  std::string id = R::text(card, "id");
  std::replace(id.begin(), id.end(), '.', '_');  // node names keep no dots
  auto* button = parent->add_child(std::make_unique<gfx::Button>("", "Action_" + id));
  button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // The height is fixed by hand: 136 less the two margins of 12 leaves 112 for the title and a
  // description held to two lines.
  button->set_custom_minimum_size({0, 136});
  button->set_focus_mode(gfx::FocusMode::None);
  ButtonLook::of(UIStyle::button_style(!open ? "disabled" : primary ? "primary" : "secondary")).apply(button);
  // A locked card stays pressable: its press explains why.
  if (!open) button->set_modulate({1, 1, 1, 0.75f});
  auto* margin = button->add_child(std::make_unique<gfx::MarginContainer>("Margin"));
  margin->set_full_rect();
  margin->set_margin_all(12);
  // Margin and words lie over the button, so both ignore the pointer and the press reaches the
  // button beneath them.
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* words = margin->add_child(std::make_unique<gfx::VBoxContainer>("Words"));
  words->set_mouse_filter(gfx::MouseFilter::Ignore);
  words->set_alignment(gfx::BoxAlignment::Center);
  // Light ink goes with the primary look alone; a locked commission card has the disabled look and
  // so takes the dark ink of a secondary card.
  const Color ink = open && primary ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK;
  KitText::add(words, TextRole::Heading, R::text(card, "title"), "Title")
      ->sized(UIStyle::FONT_BODY)
      ->tinted(ink)
      ->wrapping();
  gfx::Label* d = KitText::add(words, TextRole::Body, R::text(card, "description"), "Description")
                      ->tinted(open && primary ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_MUD_WALL)
                      ->wrapping();
  d->set_max_lines(2);
  d->set_ellipsis(true);
  // `card` refers into the record setup() holds for the length of its call, while a press comes
  // later, so the handler keeps its own copy.
  const Value copy = card;
  button->pressed.connect(this, [this, copy] { action_requested.emit(copy); });
}

}  // namespace tv::ui
