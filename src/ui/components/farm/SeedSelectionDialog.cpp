/*
 * Shows one button per plant action and reports the chosen crop, or a cancellation, through
 * signals. setup packs its arguments into a single view value for the KitWidget base; apply_view
 * unpacks it into actions_ and guided_crop_, and render rebuilds the rows from those two. A press
 * emits only the crop id and leaves the dialog open, so planting and hiding are up to whoever
 * listens. One usable row is also offered to the guide through the hooks that FarmToolBar holds.
 */
#include "ui/components/farm/SeedSelectionDialog.h"

#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/farm/FarmToolBar.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/HomePopupStyle.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PopupScrollDragHelper.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/tokens/UIStyle.h"

namespace tv::ui {

// An empty crop_id on the action counts as missing, so {"crop_id": "", "command": {"crop_id":
// "yam"}} gives "yam".
std::string SeedSelectionDialog::crop_of(const Value& action) {
  const std::string own = get_string(action, "crop_id");
  return own.empty() ? get_string(dict_ref(action, "command"), "crop_id") : own;
}

SeedSelectionDialog::SeedSelectionDialog() : KitWidget("SeedSelectionDialog", UIStyle::COLOR_FARM_SEED_DIM) {
  // Forwards the popup base's own closing signal, so listeners need only cancelled, whichever way
  // the dialog was dismissed.
  dismissed.connect(this, [this] { cancelled.emit(); });
  auto* panel = add_child(std::make_unique<gfx::PanelContainer>("Panel"));
  // The offsets below are measured from the centre, which gives a panel 840 wide and 1040 high.
  panel->set_anchors_preset(gfx::LayoutPreset::Center);
  panel->set_offset(gfx::Side::Left, -420);
  panel->set_offset(gfx::Side::Right, 420);
  panel->set_offset(gfx::Side::Top, -520);
  panel->set_offset(gfx::Side::Bottom, 520);
  panel->set_style(HomePopupStyle::parchment_panel(32));
  auto* column = panel->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(16);
  KitText::add(column, TextRole::Heading, TITLE_TEXT, "TitleLabel")
      ->sized(UIStyle::FONT_PAGE_TITLE)
      ->tinted(UIStyle::COLOR_INK)
      ->aligned(gfx::HAlign::Center);
  description_ = KitText::add(column, TextRole::Caption, "", "DescriptionLabel")->wrapping();
  scroll_ = column->add_child(std::make_unique<gfx::ScrollContainer>("SeedScroll"));
  // The list takes the height left over by the title, description and cancel button, so a long
  // list scrolls and the button stays inside the panel.
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  scroll_->set_horizontal_enabled(false);
  list_ = scroll_->add_child(std::make_unique<gfx::VBoxContainer>("SeedList"));
  list_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  list_->set_separation(12);
  set_drag_scrolls({scroll_});
  cancel_ = column->add_child(std::make_unique<gfx::Button>("取消", "CancelButton"));
  cancel_->set_custom_minimum_size({0, UIStyle::SMALL_BUTTON_HEIGHT + 16});
  cancel_->set_font(UIStyle::sans_bold_font(), UIStyle::FONT_BUTTON);
  ButtonLook::kind("secondary").text(UIStyle::COLOR_INK).apply(cancel_);
  bind_close(cancel_);
}

void SeedSelectionDialog::setup(const std::string& plot_label, const Value& plant_actions,
                                const std::string& guided_crop) {
  // The keys written here are the ones apply_view reads back; rename them in both places together.
  KitWidget::setup(
      Value{{"plot_label", plot_label}, {"actions", plant_actions}, {"guided_crop", guided_crop}});
}

void SeedSelectionDialog::apply_view(const Value& view) {
  const std::string plot_label = get_string(view, "plot_label");
  guided_crop_ = get_string(view, "guided_crop");
  // Without a plot label the sentence speaks of the current plot, so the text never shows a gap
  // where the name belongs.
  description_->set_text(plot_label.empty() ? std::string("选定后即把种子下进当前地块。每垄只能选一种。")
                                            : "选定后即把种子下进" + plot_label + "。每垄只能选一种。");
  // actions_ and guided_crop_ must both be set before render, which takes no arguments and reads
  // them from the members.
  actions_ = get_array(view, "actions");
  render();
}

void SeedSelectionDialog::render() {
  // queue_free puts off the deletion, so each old row is hidden first and does not show or take up
  // room beside the new ones.
  for (tv::Node* row : list_->get_children()) {
    if (auto* c = dynamic_cast<gfx::Control*>(row)) c->hide();
    row->queue_free();
  }
  // Only "locked" and "disabled" rule a seed out; a missing state or any other word counts as
  // usable.
  const auto can_go_in = [](const Value& action) {
    const std::string state = get_string(action, "state", "available");
    return state != "locked" && state != "disabled";
  };
  std::string pointed;  // the seed the guide points at
  // Picks the guide's crop before any row is built. The first usable crop is the fallback and the
  // guided one replaces it: with usable crops A, B, C and guided B, pointed goes from A to B and
  // the loop stops. If B is locked, it stays A.
  for (const Value& action : actions_) {
    if (!action.is_object() || !can_go_in(action)) continue;
    if (pointed.empty() || crop_of(action) == guided_crop_) pointed = crop_of(action);
    if (pointed == guided_crop_) break;
  }
  bool any = false, offered = false;
  // Seeds that cannot go in still get a row, with their state passed on to the button. They count
  // towards any as well, so the empty message appears only when there is no action object at all.
  for (const Value& action : actions_) {
    if (!action.is_object()) continue;
    any = true;
    const std::string crop = crop_of(action);
    auto* b = list_->add_child(ActionChoiceButton::instantiate());
    b->set_name("SeedButton_" + crop);
    // An action without an id gets one built from its crop in the "plant_" form that the tool bar
    // also recognises.
    b->setup(Value{{"id", get_string(action, "id", "plant_" + crop)},
                   {"icon", get_string(action, "icon")},
                   {"icon_text", "种"},
                   {"title", get_string(action, "title", "下种")},
                   {"description", get_string(action, "description")},
                   {"cost", get_string(action, "cost")},
                   {"type", get_string(action, "type", "secondary")},
                   {"state", get_string(action, "state", "available")},
                   {"compact_layout", true}});
    // The crop is copied into the handler, because action refers into actions_, which a later
    // setup replaces.
    b->action_selected.connect(this, [this, crop](const Value&) { seed_selected.emit(crop); });
    // Several actions may share a crop, so offered limits the target to the first usable one. When
    // no seed can go in, can_go_in fails for every row and nothing is registered.
    if (!offered && can_go_in(action) && crop == pointed) {
      offered = true;
      if (const auto& hooks = FarmToolBar::guide_hooks(); hooks.register_target)
        hooks.register_target(guide_ids::CONFIRM_CARD, b);
    }
  }
  if (!any) {
    auto* empty = list_->add_child(std::make_unique<gfx::Label>("仓里没有能下垄的种子。", "EmptyLabel"));
    empty->set_font(UIStyle::serif_regular_font(), UIStyle::FONT_BODY);
    empty->set_color(UIStyle::COLOR_STAMP_RED);
    empty->set_h_align(gfx::HAlign::Center);
    empty->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  }
}

}  // namespace tv::ui
