/*
 * Builds a fixed row of card buttons once, in the constructor, and afterwards only refills, shows
 * or hides them. setup() walks the cards by index, copies each action record, adds layout flags
 * for the button's own setup(), then hands button and copy to apply_card_look(), which lays an
 * icon, a title, a cost and an arrow over the button. That step has to come after the button's
 * setup(), since it clears the button's text and icon and hides child controls. A card's
 * action_selected is passed on through the strip's signal of the same name.
 */
#include "ui/components/world_hub/HubContextStrip.h"

#include <memory>

#include "engine/core/Text.h"
#include "engine/gfx/Label.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

struct ActionIcon {
  const char* id;
  const char* path;
};
// Searched from the top by action_icon(), so the first row with a matching id wins.
constexpr ActionIcon ACTION_ICONS[] = {
    {"family", "assets/images/world_hub/interact/action_icon_family.png"},
    {"labor", "assets/images/world_hub/interact/action_icon_work.png"},
    {"rest", "assets/images/world_hub/interact/action_icon_rest.png"},
    {"population_labor", "assets/images/transparent/23_assetV2/icon_labor_assignment_duo.png"},
    {"industry_ledger", "assets/images/transparent/23_assetV2/icon_village_affairs_scroll.png"},
    {"farm", "assets/images/transparent/23_assetV2/building_farm_plot.png"},
    {"workshop", "assets/images/transparent/23_assetV2/building_kiln_workshop.png"},
    {"construction", "assets/images/transparent/23_assetV2/icon_construction_scaffold_tools.png"},
    {"village_risk", "assets/images/transparent/23_assetV2/badge_warning_triangle.png"},
    {"nearby", "assets/images/world_hub/interact/pack_compass.png"},
    {"supplies", "assets/images/transparent/23_assetV2/building_granary_storehouse.png"},
    {"market", "assets/images/transparent/36_currency/copper_coin.png"},
};
constexpr const char* DEFAULT_ACTION_ICON = "assets/images/transparent/23_assetV2/seal_knowledge_mark.png";

}  // namespace

// A non-empty "icon" in the record beats the table: id "farm" with its own icon gives that path,
// id "farm" alone gives the farm plot picture.
std::string HubContextStrip::action_icon(const Value& action) {
  const std::string own = R::text(action, "icon");
  if (!own.empty()) return own;
  const std::string id = R::text(action, "id");
  for (const ActionIcon& row : ACTION_ICONS)
    if (id == row.id) return row.path;
  return DEFAULT_ACTION_ICON;
}

HubContextStrip::HubContextStrip() : gfx::HBoxContainer(NODE_NAME) {
  set_separation(12);
  set_mouse_filter(gfx::MouseFilter::Ignore);
  for (int i = 0; i < CARDS; ++i) {
    std::unique_ptr<ActionChoiceButton> made = ActionChoiceButton::instantiate();
    // Names count from 1 while cards_ counts from 0: cards_[0] is "ContextAction1".
    made->set_name("ContextAction" + std::to_string(i + 1));
    // The child list takes over the unique_ptr; the pointer kept in cards_ does not own the card.
    ActionChoiceButton* b = add_child(std::move(made));
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->emit_locked_actions = true;
    // Hidden until setup() has an action for it, so an unfilled strip shows no blank cards.
    b->hide();
    b->action_selected.connect(this, [this](const Value& action) { action_selected.emit(action); });
    cards_.push_back(b);
  }
}

// Card i shows actions[i] and nothing moves up: an entry that is not an object hides its own card
// and leaves a gap. Entries past the last card are not shown, so of six actions the last two are
// left out.
void HubContextStrip::setup(const Value& actions) {
  for (size_t i = 0; i < cards_.size(); ++i) {
    ActionChoiceButton* button = cards_[i];
    // The order of the tests matters: size() and the index are used only once actions is known to
    // be an array. Anything but an array hides all the cards.
    if (!actions.is_array() || i >= actions.size() || !actions[i].is_object()) {
      button->hide();
      continue;
    }
    GuideTargetRegistry::widgets().register_target("hub_action_" + R::text(actions[i], "id"), button);
    // Works on a copy because actions is const and the flags below concern only this card.
    Value data = actions[i];
    data["grid_layout"] = false;
    data["compact_layout"] = false;
    data["suppress_native_content"] = true;
    data["world_hub_card"] = true;
    data["bg_texture"] = CARD_TEXTURE;
    data["dark_text_on_custom_texture"] = true;
    button->show();
    button->setup(data);
    apply_card_look(button, data);
  }
}

void HubContextStrip::apply_card_look(ActionChoiceButton* button, const Value& action) {
  button->set_text("");
  button->set_icon(nullptr);
  for (Node* child : button->get_children()) {
    auto* c = dynamic_cast<gfx::Control*>(child);
    // The cast gives null for a child that is no Control; the overlays are skipped by name, or the
    // title built below would vanish with the rest.
    if (c == nullptr || c->name() == "WorldHubCardOverlay" || c->name() == "WorldHubCrisisOverlay") continue;
    if (c->name() == "Margin" || dynamic_cast<gfx::Label*>(c) != nullptr) c->hide();
  }
  // Width 0 leaves the width to the row, which shares it among the expanding cards; only the
  // height has a floor.
  button->set_custom_minimum_size({0, 118});
  button->set_clip_contents(true);
  // The wide card picture; without it a drawn parchment card of the same size.
  const gfx::StyleBox normal = PaperPanel::picture_or(
      CARD_TEXTURE, 28, 28, 0, PaperPanel::margined(UIStyle::parchment_style(UIStyle::COLOR_OLD_WOOD), 0, 0));
  // Both other states are tints of the normal box, so the frame stays the same whether it is the
  // picture or the parchment.
  ButtonLook::of(normal)
      .pressed(PaperPanel::tinted(normal, {0.86f, 0.8f, 0.72f, 1}, true))
      .disabled(PaperPanel::tinted(normal, {0.62f, 0.6f, 0.58f, 0.85f}, true))
      .apply(button);

  // Found again by name on later calls, so the nodes are built once per card and not stacked at
  // each setup().
  auto* overlay = dynamic_cast<gfx::Control*>(button->find_child("WorldHubCardOverlay", false));
  if (overlay == nullptr) {
    overlay = button->make_child<gfx::Control>("WorldHubCardOverlay");
    overlay->set_full_rect();
    // The overlay covers the whole button, so it must let the pointer through for taps to reach
    // it.
    overlay->set_mouse_filter(gfx::MouseFilter::Ignore);
    overlay->set_z_index(2);
    // At a height of 118 the offsets leave a 50 by 50 square: 62 - 12 across and 118 - 34 - 34
    // down.
    auto* icon = overlay->make_child<HubIcon>("Icon");
    icon->set_anchors_preset(gfx::LayoutPreset::LeftWide);
    icon->set_offset(gfx::Side::Left, 12);
    icon->set_offset(gfx::Side::Right, 62);
    icon->set_offset(gfx::Side::Top, 34);
    icon->set_offset(gfx::Side::Bottom, -34);
    icon->set_disc_color(UIStyle::COLOR_STAMP_RED.with_alpha(0.9f));
    auto* title = overlay->make_child<gfx::Label>("", "Title");
    title->set_font(UIStyle::brush_title_font(), 28);
    title->set_color(UIStyle::COLOR_INK);
    title->set_h_align(gfx::HAlign::Center);
    title->set_v_align(gfx::VAlign::Center);
    title->set_autowrap(true);
    title->set_max_lines(2);
    title->set_ellipsis(true);
    title->set_full_rect();
    // Starts 2 past the icon's right edge at 62 and ends 24 before the card's edge, clear of the
    // arrow, which begins at 22.
    title->set_offset(gfx::Side::Left, 64);
    title->set_offset(gfx::Side::Right, -24);
    title->set_offset(gfx::Side::Top, 6);
    title->set_offset(gfx::Side::Bottom, -6);
    title->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* cost = overlay->make_child<gfx::Label>("", "Cost");
    cost->set_font(UIStyle::sans_bold_font(), 15);
    cost->set_color(UIStyle::COLOR_MUD_WALL);
    cost->set_h_align(gfx::HAlign::Right);
    cost->set_ellipsis(true);
    cost->set_anchors_preset(gfx::LayoutPreset::BottomWide);
    cost->set_offset(gfx::Side::Left, 64);
    cost->set_offset(gfx::Side::Right, -24);
    cost->set_offset(gfx::Side::Top, -30);
    cost->set_offset(gfx::Side::Bottom, -6);
    cost->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* arrow = overlay->make_child<gfx::Label>(">", "Arrow");
    arrow->set_font(UIStyle::sans_bold_font(), 28);
    arrow->set_color(UIStyle::COLOR_STAMP_RED);
    arrow->set_v_align(gfx::VAlign::Center);
    arrow->set_anchors_preset(gfx::LayoutPreset::RightWide);
    arrow->set_offset(gfx::Side::Left, -22);
    arrow->set_offset(gfx::Side::Right, -4);
    arrow->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  const std::string title = R::text(action, "title", "行动");
  if (auto* icon = overlay->get_node_as<HubIcon>("Icon"))
    icon->set_picture(action_icon(action), text_left(title, 1));
  const std::string cost = R::text(action, "cost");
  if (auto* t = overlay->get_node_as<gfx::Label>("Title")) {
    t->set_text(title);
    // At a height of 118 the title ends at 112 without a cost and at 88 with one, where the cost
    // band starts. Both cases are set, since a reused card may have had the other.
    t->set_offset(gfx::Side::Bottom, cost.empty() ? -6 : -30);  // room for the cost line
  }
  if (auto* c = overlay->get_node_as<gfx::Label>("Cost")) c->set_text(cost);
}

}  // namespace tv::ui
