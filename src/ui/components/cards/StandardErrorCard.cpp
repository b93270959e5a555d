/*
 * Builds a skeleton of three stacked slots once, in the constructor, and fills the upper two with
 * fresh labels whenever a view arrives. apply_view turns the view's fields into strings, keeps
 * them as members and calls rebuild, which finds the slots by path and swaps their labels. The
 * getters read those members, so they report the new text even when a slot is missing and no label
 * is made.
 */
#include "ui/components/cards/StandardErrorCard.h"

#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/KitWidget.h"

namespace tv::ui {
namespace {

// Any value as the text a player reads.
std::string as_text(const Value& data, std::string_view key, const std::string& def) {
  // The default stands in for a missing key or a null, not for an empty string: a `title` of ""
  // stays empty. A number such as 404 goes through number_text, and arrays or objects come out as
  // their dump.
  const Value* v = find(data, key);
  if (v == nullptr || v->is_null()) return def;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return number_text(*v);
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  return v->dump();
}

}  // namespace

StandardErrorCard::StandardErrorCard() : KitWidget("StandardErrorCard") {
  auto* margin = add_child(std::make_unique<gfx::MarginContainer>("ContentMargin"));
  auto* column = margin->add_child(std::make_unique<gfx::VBoxContainer>("SlotVBox"));
  column->set_separation(14);
  column->add_child(std::make_unique<gfx::VBoxContainer>("TitleSlot"));
  column->add_child(std::make_unique<gfx::VBoxContainer>("BodySlot"))->set_separation(10);
  column->add_child(std::make_unique<gfx::VBoxContainer>("FooterSlot"));
}

void StandardErrorCard::_on_ready() {
  border_color = UIStyle::COLOR_FAMINE_RED;
  fill_color = UIStyle::COLOR_CARD_PAPER;
  content_margin = UIStyle::CARD_PADDING;
  corner_radius = 12;
  // Sets the minimum height alone; a minimum width given earlier is kept.
  set_custom_minimum_size({custom_minimum_size().x, 220});
  apply_base_style();
}

void StandardErrorCard::apply_view(const Value& view) {
  title_ = as_text(view, "title", DEFAULT_TITLE);
  message_ = as_text(view, "message", DEFAULT_MESSAGE);
  detail_ = as_text(view, "detail", "");
  rebuild();
}

void StandardErrorCard::rebuild() {
  // These paths repeat the names given in the constructor. Renaming a node there makes the lookup
  // fail and the card stay without text.
  auto* title_slot = get_node_as<gfx::Control>("ContentMargin/SlotVBox/TitleSlot");
  auto* body_slot = get_node_as<gfx::Control>("ContentMargin/SlotVBox/BodySlot");
  if (title_slot == nullptr || body_slot == nullptr) return;
  auto* footer_slot = get_node_as<gfx::Control>("ContentMargin/SlotVBox/FooterSlot");
  for (gfx::Control* slot : {title_slot, body_slot, footer_slot}) {
    if (slot == nullptr) continue;
    for (tv::Node* child : slot->get_children()) slot->remove_child(child);
  }
  KitText::add(title_slot, TextRole::Title, title_, "ErrorTitleLabel")
      ->tinted(UIStyle::COLOR_FAMINE_RED)
      ->wrapping()
      ->set_h_align(gfx::HAlign::Center);
  KitText::add(body_slot, TextRole::Body, message_, "ErrorMessageLabel")->wrapping();
  // An empty detail adds no label at all, so the body slot's separation of 10 leaves no gap under
  // the message.
  if (!detail_.empty())
    KitText::add(body_slot, TextRole::Body, detail_, "ErrorDetailLabel")
        ->tinted(UIStyle::COLOR_MUD_WALL)
        ->wrapping();
}

}  // namespace tv::ui
