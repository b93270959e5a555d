#include "ui/components/cards/StandardErrorCard.h"

#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/VBoxContainer.h"

namespace tv::ui {
namespace {

// Any value as the text a player reads.
std::string as_text(const Value& data, std::string_view key, const std::string& def) {
  const Value* v = find(data, key);
  if (v == nullptr || v->is_null()) return def;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return number_text(*v);
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  return v->dump();
}

gfx::Label* add_label(gfx::Control* slot, const std::string& text, const char* name, gfx::FontRole role,
                      int size, gfx::Color color, bool wrap) {
  auto* l = slot->add_child(std::make_unique<gfx::Label>(text, name));
  l->set_font(role, size);
  l->set_color(color);
  l->set_autowrap(wrap);
  return l;
}

}  // namespace

StandardErrorCard::StandardErrorCard() : BaseParchmentCard("StandardErrorCard") {
  auto* margin = add_child(std::make_unique<gfx::MarginContainer>("ContentMargin"));
  auto* column = margin->add_child(std::make_unique<gfx::VBoxContainer>("SlotVBox"));
  column->set_separation(14);
  column->add_child(std::make_unique<gfx::VBoxContainer>("TitleSlot"));
  column->add_child(std::make_unique<gfx::VBoxContainer>("BodySlot"))->set_separation(10);
  column->add_child(std::make_unique<gfx::VBoxContainer>("FooterSlot"));
}

void StandardErrorCard::_ready() {
  border_color = UIStyle::COLOR_FAMINE_RED;
  fill_color = UIStyle::COLOR_CARD_PAPER;
  content_margin = UIStyle::CARD_PADDING;
  corner_radius = 12;
  set_custom_minimum_size({custom_minimum_size().x, 220});
  BaseParchmentCard::_ready();
  if (!pending_setup_) message_ = DEFAULT_MESSAGE;
  started_ = true;
  rebuild();
}

void StandardErrorCard::setup(const Value& data) {
  const Value view = data.is_object() ? data : Value::object();
  title_ = as_text(view, "title", DEFAULT_TITLE);
  message_ = as_text(view, "message", DEFAULT_MESSAGE);
  detail_ = as_text(view, "detail", "");
  pending_setup_ = true;
  if (started_) rebuild();
}

void StandardErrorCard::rebuild() {
  auto* title_slot = get_node_as<gfx::Control>("ContentMargin/SlotVBox/TitleSlot");
  auto* body_slot = get_node_as<gfx::Control>("ContentMargin/SlotVBox/BodySlot");
  if (title_slot == nullptr || body_slot == nullptr) return;
  auto* footer_slot = get_node_as<gfx::Control>("ContentMargin/SlotVBox/FooterSlot");
  for (gfx::Control* slot : {title_slot, body_slot, footer_slot}) {
    if (slot == nullptr) continue;
    for (tv::Node* child : slot->get_children()) slot->remove_child(child);
  }
  add_label(title_slot, title_, "ErrorTitleLabel", UIStyle::brush_title_font(), UIStyle::FONT_PAGE_TITLE,
            UIStyle::COLOR_FAMINE_RED, true)
      ->set_h_align(gfx::HAlign::Center);
  add_label(body_slot, message_, "ErrorMessageLabel", UIStyle::serif_regular_font(), UIStyle::FONT_BODY,
            UIStyle::COLOR_INK, true);
  if (!detail_.empty())
    add_label(body_slot, detail_, "ErrorDetailLabel", UIStyle::serif_regular_font(), UIStyle::FONT_CAPTION,
              UIStyle::COLOR_MUD_WALL, true);
}

}  // namespace tv::ui
