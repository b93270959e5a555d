#include "ui/screens/teahouse/TeaHouseTalkPanel.h"

#include <algorithm>

#include "engine/gfx/Button.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

gfx::Label* text(gfx::Control* parent, const std::string& s, const char* name, int size, Color color,
                 gfx::FontRole font = UIStyle::serif_regular_font()) {
  auto* l = parent->add_child(std::make_unique<gfx::Label>(s, name));
  l->set_font(font, std::max(size, int(UIStyle::FONT_MIN_READABLE)));
  l->set_color(color);
  l->set_autowrap(true);
  l->set_mouse_filter(gfx::MouseFilter::Ignore);
  return l;
}

gfx::StyleBoxFlat card_look(Color border, Color fill, float margin) {
  gfx::StyleBoxFlat box = UIStyle::parchment_style(border, fill);
  box.set_content_margin_all(margin);
  return box;
}

}  // namespace

TeaHouseTalkPanel::TeaHouseTalkPanel() : gfx::PanelContainer("TeaHouseTalkPanel") {
  set_style(card_look(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 18));
  auto* column = add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(12);
  title_ = text(column, "茶馆闲话", "GossipTitle", UIStyle::FONT_SECTION_TITLE, UIStyle::COLOR_INK,
                UIStyle::serif_bold_font());
  summary_ = text(column, "", "GossipSummary", UIStyle::FONT_BODY, UIStyle::COLOR_MUD_WALL);
  body_ = column->add_child(std::make_unique<gfx::VBoxContainer>("Body"));
  body_->set_separation(14);
}

TeaHouseTalkPanel::~TeaHouseTalkPanel() = default;

std::string TeaHouseTalkPanel::status_text(const std::string& status) {
  if (status == "available") return "待接";
  if (status == "accepted") return "已接下";
  if (status == "resolved") return "待回音";
  if (status == "completed") return "已了结";
  return "";
}

void TeaHouseTalkPanel::setup(const Value& gossip_in) {
  const Value gossip = gossip_in.is_object() ? gossip_in : Value::object();
  title_->set_text(R::text(gossip, "summary_title", "茶馆闲话"));
  summary_->set_text(R::text(gossip, "summary_body"));
  // Freed after the frame: the button that reported this press may be among them.
  for (tv::Node* child : body_->get_children()) {
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->set_name("Leaving" + child->name());
    child->queue_free();
  }

  const Value& commission = R::section(gossip, "commission");
  if (!commission.empty()) add_commission(commission);

  auto* entries = body_->add_child(std::make_unique<gfx::VBoxContainer>("GossipEntries"));
  entries->set_separation(8);
  size_t shown = 0;
  for (const Value& e : R::list(gossip, "entries")) {
    if (!e.is_object() || shown == MAX_ENTRIES) continue;
    ++shown;
    auto* row = entries->add_child(std::make_unique<gfx::PanelContainer>("Entry"));
    row->set_style(card_look(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER_DARK, 12));
    auto* line = row->add_child(std::make_unique<gfx::VBoxContainer>("Line"));
    line->set_separation(4);
    auto* head = line->add_child(std::make_unique<gfx::HBoxContainer>("Head"));
    head->set_separation(12);
    gfx::Label* who = text(head, R::text(e, "speaker", "村人"), "Speaker", UIStyle::FONT_MIN_READABLE,
                           UIStyle::COLOR_STAMP_RED, UIStyle::sans_bold_font());
    who->set_autowrap(false);
    gfx::Label* when =
        text(head, R::text(e, "time"), "Time", UIStyle::FONT_MIN_READABLE, UIStyle::COLOR_CRACKED_EARTH);
    when->set_autowrap(false);
    text(line, R::text(e, "content"), "Content", UIStyle::FONT_BODY, UIStyle::COLOR_INK);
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
  frame->set_style(card_look(UIStyle::COLOR_STAMP_RED, UIStyle::COLOR_CARD_PAPER, 16));
  auto* col = frame->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  col->set_separation(10);
  auto* head = col->add_child(std::make_unique<gfx::HBoxContainer>("Head"));
  head->set_separation(12);
  gfx::Label* badge = text(head, "委托", "CommissionBadge", UIStyle::FONT_MIN_READABLE,
                           UIStyle::COLOR_STAMP_RED, UIStyle::sans_bold_font());
  badge->set_autowrap(false);
  gfx::Label* title = text(head, R::text(commission, "summary_title", "茶馆人物委托"), "CommissionTitle",
                           UIStyle::FONT_SECTION_TITLE, UIStyle::COLOR_INK, UIStyle::serif_bold_font());
  title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  gfx::Label* status = text(head, status_text(R::text(commission, "status")), "CommissionStatus",
                            UIStyle::FONT_MIN_READABLE, UIStyle::COLOR_LIFE_GREEN, UIStyle::sans_bold_font());
  status->set_autowrap(false);
  text(col, R::text(commission, "summary_body"), "CommissionBody", UIStyle::FONT_BODY, UIStyle::COLOR_INK);
  text(col, "酬报：" + R::text(commission, "reward_text"), "CommissionReward", UIStyle::FONT_MIN_READABLE,
       UIStyle::COLOR_MUD_WALL);
  auto* buttons = col->add_child(std::make_unique<gfx::VBoxContainer>("CommissionActions"));
  buttons->set_separation(10);
  for (const Value& card : R::list(commission, "actions"))
    if (card.is_object()) add_card_button(buttons, card, true);
}

void TeaHouseTalkPanel::add_card_button(gfx::Control* parent, const Value& card, bool primary) {
  const bool open = R::text(card, "state", "available") == "available";
  std::string id = R::text(card, "id");
  std::replace(id.begin(), id.end(), '.', '_');  // node names keep no dots
  auto* button = parent->add_child(std::make_unique<gfx::Button>("", "Action_" + id));
  button->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  button->set_custom_minimum_size({0, 136});
  button->set_focus_mode(gfx::FocusMode::None);
  const gfx::StyleBoxFlat look = UIStyle::button_style(!open     ? "disabled"
                                                       : primary ? "primary"
                                                                 : "secondary");
  for (auto s : {gfx::ButtonState::Normal, gfx::ButtonState::Hover, gfx::ButtonState::Pressed})
    button->set_style(s, look);
  // A locked card stays pressable: its press explains why.
  if (!open) button->set_modulate({1, 1, 1, 0.75f});
  auto* margin = button->add_child(std::make_unique<gfx::MarginContainer>("Margin"));
  margin->set_full_rect();
  margin->set_margin_all(12);
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* words = margin->add_child(std::make_unique<gfx::VBoxContainer>("Words"));
  words->set_mouse_filter(gfx::MouseFilter::Ignore);
  words->set_alignment(gfx::BoxAlignment::Center);
  const Color ink = open && primary ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK;
  text(words, R::text(card, "title"), "Title", UIStyle::FONT_BODY, ink, UIStyle::serif_bold_font());
  gfx::Label* d = text(words, R::text(card, "description"), "Description", UIStyle::FONT_MIN_READABLE,
                       open && primary ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_MUD_WALL);
  d->set_max_lines(2);
  d->set_ellipsis(true);
  const Value copy = card;
  button->pressed.connect(this, [this, copy] { action_requested.emit(copy); });
}

}  // namespace tv::ui
