// The formation page's slot grid, its selection and the party's actions.
#include "ui/screens/squad/SquadFormationParts.h"
#include "ui/screens/squad/SquadFormationScreen.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GestureArea.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/Panel.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/Tween.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/BaseFontSize.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/squad/SquadFormationViewModel.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using gfx::Color;
using gfx::Vec2;
using namespace formation_page;

}  // namespace

// ============================================================================
// The slot grid and the selection
// ============================================================================

void SquadFormationScreen::populate_positions() {
  // slot_cards_ holds bare pointers to the cards in these rows, so the two are emptied together. A
  // tap handled between them would reach a card that is no longer on the page.
  for (gfx::HBoxContainer* row : rows_) clear(row);
  slot_cards_.clear();
  // The view keeps its slots in two lists, front_row and back_row, while the page shows three
  // rows. The lists are joined in that order and dealt out again by row_sizes, so a card's row on
  // screen follows the formation and not the list it came from.
  std::vector<Value> slots;
  const Value& positions = R::section(view_, "positions");
  for (const char* key : {"front_row", "back_row"})
    for (const Value& s : R::list(positions, key)) slots.push_back(s);
  const std::array<int, 3> sizes = row_sizes(R::text(view_, "selected_formation_id", "yu_lin"));
  // next runs on across the rows. With sizes of 1, 2 and 3 the first slot goes to row 0, the
  // second and third to row 1 and the last three to row 2. If the view has fewer slots than the
  // sizes ask for, the later rows stay short.
  size_t next = 0;
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < sizes[r] && next < slots.size(); ++k, ++next) {
      const Value& slot = slots[next];
      // The index read from the view, not the loop position, names the card, labels it, keys
      // slot_cards_ and is sent with commands, so it must be unique among the slots.
      const int64_t index = R::whole(slot, "index");
      auto* card = button(rows_[r], "", fmt("PositionSlot_%d", index).c_str(), "secondary", 28);
      card->set_custom_minimum_size(narrow_ ? Vec2{SLOT_W_NARROW, SLOT_H} : Vec2{SLOT_W, SLOT_H});
      auto* box = card->add_child(std::make_unique<gfx::VBoxContainer>("Box"));
      box->set_full_rect(10);
      box->set_alignment(gfx::BoxAlignment::Center);
      auto* number = KitText::add(box, TextRole::Heading, fmt("第%d位", index), "SlotNumber")
                         ->sized(28)
                         ->tinted(ROW_COLORS[r]);
      number->set_h_align(gfx::HAlign::Center);
      const Value& member = R::section(slot, "member");
      // The member is tested before the lock, so a slot that holds someone shows that person
      // whatever its locked flag says.
      if (!member.empty()) {
        const std::string name = R::text(member, "name", "队员");
        auto* center = box->add_child(std::make_unique<gfx::CenterContainer>("PortraitBox"));
        portrait(center, R::text(member, "portrait"), name, 110,
                 StandInIcons::key("portrait", R::text(member, "id")));
        auto* strip = panel(box, "NameStrip",
                            PaperPanel::board({.fill = UIStyle::COLOR_FORMATION_NAME_STRIP,
                                               .border = UIStyle::COLOR_OLD_WOOD,
                                               .border_width = 2,
                                               .radius = 6,
                                               .margin = 4}));
        auto* n = KitText::add(strip, TextRole::Heading, name, "MemberName")
                      ->sized(30)
                      ->tinted(UIStyle::COLOR_CARD_PAPER);
        n->set_h_align(gfx::HAlign::Center);
        card->set_tooltip_text(fmt("%s｜%s", name, ROW_NAMES[r]));
      } else if (R::flag(slot, "locked")) {
        const std::string unlock = slot_unlock_text(index);
        auto* t = KitText::add(box, TextRole::Body, unlock, "UnlockText")->tinted(UIStyle::COLOR_DISABLED);
        t->set_h_align(gfx::HAlign::Center);
        t->set_autowrap(true);
        card->set_tooltip_text(fmt("%d号位未开：%s，可多上一名队员。", index, unlock));
      } else {
        auto* t = KitText::add(box, TextRole::Heading, "空位", "EmptyText")
                      ->sized(32)
                      ->tinted(UIStyle::COLOR_MUD_WALL);
        t->set_h_align(gfx::HAlign::Center);
        auto* hint =
            KitText::add(box, TextRole::Body, "点击选人", "EmptyHint")->tinted(UIStyle::COLOR_CRACKED_EARTH);
        hint->set_h_align(gfx::HAlign::Center);
        card->set_tooltip_text("空位：点击选择可上阵的队员");
      }
      // Each card gets its own hidden frame. update_selection finds it by the name SelectionFrame
      // and is what shows it, so it has to run after the grid is rebuilt or the selected member
      // loses the mark.
      auto* frame = card->add_child(std::make_unique<gfx::Panel>("SelectionFrame"));
      frame->set_style(PaperPanel::board({.fill = UIStyle::COLOR_PEOPLE_CLEAR,
                                          .border = UIStyle::COLOR_GRAIN_GOLD,
                                          .border_width = 6,
                                          .hollow = true,
                                          .radius = 14,
                                          .margin = 0}));
      frame->set_full_rect();
      frame->hide();
      // The box and the frame cover the button. With their pointer handling off, a tap on the
      // portrait or the name still reaches the card.
      ignore_pointer(box);
      frame->set_mouse_filter(gfx::MouseFilter::Ignore);
      // index is captured by value because the local slots list is gone by the time a tap arrives.
      card->pressed.connect(this, [this, index] { on_slot_tapped(index); });
      slot_cards_[index] = card;
    }
  }
}

// The label has three states: nobody is out, the party is due, or it is still travelling. Whether
// it is due is asked through a preview of the resolve command, which on_depart later dispatches.
// Without a hub a pending expedition reads as still travelling.
void SquadFormationScreen::update_depart_label() {
  std::string text = "出发远行";
  if (!R::section(view_, "pending_expedition").empty()) {
    const bool due =
        hub_ != nullptr && get_bool(hub_->preview(Value{{"type", "squad.resolve_expedition"}}), "available");
    text = due ? "归队结算" : "尚在途中";
  }
  depart_label_->set_text(text);
}

// Checks the selection against the current view before showing it: an id that is no longer among
// squad_members is dropped. It then sets the frames and the banner to match, so callers change
// selected_ and leave the rest to this method.
void SquadFormationScreen::update_selection() {
  const Value* chosen = nullptr;
  for (const Value& m : R::list(view_, "squad_members"))
    if (!selected_.empty() && R::text(m, "id") == selected_) chosen = &m;
  if (chosen == nullptr) selected_.clear();
  const Value& positions = R::section(view_, "positions");
  for (const char* key : {"front_row", "back_row"}) {
    for (const Value& slot : R::list(positions, key)) {
      auto it = slot_cards_.find(R::whole(slot, "index"));
      // A slot may have no card when the formation's rows hold fewer places than the view has
      // slots.
      if (it == slot_cards_.end()) continue;
      auto* frame = dynamic_cast<gfx::Control*>(it->second->find_child("SelectionFrame", false));
      const std::string id = R::text(R::section(slot, "member"), "id");
      // An empty slot has an empty member id. Without the first test, having nobody selected would
      // match every empty slot and frame them all.
      if (frame != nullptr) frame->set_visible(!selected_.empty() && id == selected_);
    }
  }
  if (chosen == nullptr) {
    banner_->hide();
    return;
  }
  banner_label_->set_text(fmt("已选 %s", R::text(*chosen, "name", "队员")));
  btn_bench_->set_visible(R::flag(view_, "bench_enabled"));
  banner_->show();
  // The text and the bench button are settled before the banner is placed, so place_banner works
  // with its final content.
  place_banner();
}

// Works as a toggle: a second tap on the same member clears the selection, and update_selection
// then hides the banner.
void SquadFormationScreen::on_member_selected(const std::string& member_id) {
  selected_ = member_id == selected_ ? std::string() : member_id;
  update_selection();
}

// Decides by slot and selection, in this order: a locked slot explains itself, a selected member
// is sent to the tapped slot, an occupant is selected or released, and an empty slot opens the
// recruit list. With A selected, tapping B's slot moves A there, while tapping A's own slot only
// releases A.
void SquadFormationScreen::on_slot_tapped(int64_t index) {
  play("switch");
  std::string occupant;
  bool locked = false, found = false;
  const Value& positions = R::section(view_, "positions");
  for (const char* key : {"front_row", "back_row"})
    for (const Value& slot : R::list(positions, key))
      if (R::whole(slot, "index") == index) {
        found = true;
        // The occupant's id is copied out of the view because a dispatch further down leads to a
        // fresh view, after which references into the old one are no longer valid.
        occupant = R::text(R::section(slot, "member"), "id");
        locked = R::flag(slot, "locked");
      }
  if (!found) return;
  if (locked) {
    show_popup("阵位未开", fmt("这个%d号阵位需要达到%s才能启用。", index, slot_unlock_text(index)));
    return;
  }
  // An empty slot passes this test too, since its empty occupant differs from any selected id.
  // Only the selected member's own slot falls through to the toggle.
  if (!selected_.empty() && occupant != selected_) {
    const Value result = dispatch(
        Value{{"type", "squad.assign_position"}, {"member_id", selected_}, {"slot", std::to_string(index)}});
    if (get_bool(result, "success")) {
      // The selection is cleared on success alone. After a refusal it stays, so the player can try
      // another slot without picking the member again.
      selected_.clear();
      update_selection();
      // The card is looked up only now, since the grid may have been rebuilt by the dispatch. The
      // count test keeps operator[] from adding a null entry for an index that has no card.
      contact_bounce(slot_cards_.count(index) ? slot_cards_[index] : nullptr);
    }
    return;
  }
  if (!occupant.empty()) {
    on_member_selected(occupant);
    return;
  }
  show_recruit_dialog(index);
}

// Offers two groups: squad members who stand in no slot, then the eligible members of the roster.
// Picking a row closes the popup and sends one command for the tapped slot.
void SquadFormationScreen::show_recruit_dialog(int64_t slot) {
  // Empty slots add empty ids to this list. That does no harm, because take drops candidates
  // without an id anyway.
  std::vector<std::string> placed;
  const Value& positions = R::section(view_, "positions");
  for (const char* key : {"front_row", "back_row"})
    for (const Value& s : R::list(positions, key)) placed.push_back(R::text(R::section(s, "member"), "id"));
  auto placed_has = [&placed](const std::string& id) {
    return std::find(placed.begin(), placed.end(), id) != placed.end();
  };
  std::vector<std::pair<Value, bool>> candidates;
  std::vector<std::string> seen;
  auto take = [&](const Value& m, bool reserve) {
    const std::string id = R::text(m, "id");
    // A person found in both groups is offered once. Squad members are taken first, so such a
    // person is listed without the reserve wording.
    if (id.empty() || std::find(seen.begin(), seen.end(), id) != seen.end()) return;
    seen.push_back(id);
    candidates.emplace_back(m, reserve);
  };
  for (const Value& m : R::list(view_, "squad_members"))
    if (!placed_has(R::text(m, "id"))) take(m, false);
  for (const Value& m : R::list(view_, "eligible_members")) take(m, true);
  if (candidates.empty()) {
    show_popup("暂无待命伙伴", "当前没有可转入队伍的名册成员。先去茶馆招贤，或把已在队中的伙伴调到空位。");
    return;
  }
  show_popup("选择上阵队员", fmt("点选一位队员加入第%d号阵位：", slot));
  popup_close_->set_text("取消");
  auto* scroll = popup_extra_->add_child(std::make_unique<gfx::ScrollContainer>("RecruitScroll"));
  scroll->set_horizontal_enabled(false);
  const float vh = viewport() != nullptr ? viewport()->size().y : 1920.f;
  // The list grows by 120 per candidate between a floor of 320 and 45% of the page height, and
  // scrolls beyond that. On a page 1920 high, 2 candidates give 252, raised to 320; 5 give 612; 10
  // give 1212, cut to 864.
  const float height = std::clamp(static_cast<float>(candidates.size()) * 120.f + 12.f, 320.f, 0.45f * vh);
  scroll->set_custom_minimum_size({popup_inner_w_, height});
  auto* list = scroll->add_child(std::make_unique<gfx::VBoxContainer>("RecruitList"));
  list->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  list->set_separation(12);
  const Value eligible = R::list(view_, "eligible_member_ids");
  for (const auto& [member, reserve] : candidates) {
    const std::string id = R::text(member, "id");
    const std::string name = R::text(member, "name", "队员");
    auto* row = button(list, "", fmt("RecruitRow_%s", id).c_str(), "secondary", 28);
    row->set_custom_minimum_size({0, 124});
    auto* line = row->add_child(std::make_unique<gfx::HBoxContainer>("Line"));
    line->set_full_rect(8);
    line->set_separation(14);
    portrait(line, R::text(member, "portrait"), name, 84,
             StandInIcons::key("portrait", R::text(member, "id")));
    auto* text = line->add_child(std::make_unique<gfx::VBoxContainer>("Text"));
    KitText::add(text, TextRole::Heading, name, "Name")->sized(32)->tinted(UIStyle::COLOR_INK);
    std::string detail = (reserve ? "名册待命｜" : "") + R::text(member, "profession", "队员");
    const std::string trait = R::text(member, "short_trait");
    if (!trait.empty()) detail += "｜" + trait;
    KitText::add(text, TextRole::Body, detail, "Detail")->tinted(UIStyle::COLOR_MUD_WALL);
    ignore_pointer(line);
    // The command is chosen by eligible_member_ids, not by the reserve flag, which only changes
    // the wording of the detail line. Someone outside that list is sent as a plain change of
    // position.
    bool recruit = false;
    for (const Value& e : eligible)
      if (e.is_string() && e.get<std::string>() == id) recruit = true;
    row->pressed.connect(this, [this, id, slot, recruit] {
      // The popup is closed before the dispatch, since a blocked command opens it again with its
      // reason. Closing it afterwards would hide that message.
      close_popup();
      const Value result = dispatch(Value{{"type", recruit ? "squad.recruit" : "squad.assign_position"},
                                          {"member_id", id},
                                          {"slot", std::to_string(slot)}});
      if (get_bool(result, "success")) contact_bounce(slot_cards_.count(slot) ? slot_cards_[slot] : nullptr);
    });
  }
}

// ============================================================================
// Party actions
// ============================================================================

void SquadFormationScreen::on_equip() {
  if (selected_.empty()) return show_popup(NOT_SELECTED, "先点选一位在队的伙伴，再给他分配仓中器物。");
  // The result is not looked at here because dispatch reports both success and refusal itself.
  dispatch(Value{{"type", "squad.equip"}, {"member_id", selected_}});
}

void SquadFormationScreen::on_bench() {
  if (selected_.empty()) return show_popup(NOT_SELECTED, "先点选一位在队伙伴，再让他下阵歇脚。");
  if (get_bool(dispatch(Value{{"type", "squad.bench"}, {"member_id", selected_}}), "success")) {
    // A benched member has left the squad, so the selection goes as well; after a refusal it is
    // kept.
    selected_.clear();
    update_selection();
  }
}

void SquadFormationScreen::on_supply() {
  // busy_ stays set from a depart press until the page has left or the departure was refused, so
  // supplies cannot be changed in between.
  if (busy_) return;
  if (get_bool(dispatch(Value{{"type", "squad.auto_supply"}}), "success")) press_feedback(btn_supply_);
}

// Sends no command. It only prompts for a target and keeps the selection, so the next slot tap
// makes the move in on_slot_tapped.
void SquadFormationScreen::on_position() {
  if (selected_.empty()) return show_popup(NOT_SELECTED, "先点选上方一位伙伴，再点调整站位和目标阵位格。");
  show_feedback("阵图已展开：请点一个目标阵位");
  // The map is ordered by slot index, so begin is the card with the lowest number.
  if (auto it = slot_cards_.begin(); it != slot_cards_.end()) scroll_->ensure_control_visible(it->second);
  press_feedback(btn_position_);
}

// One button serves both ends of a journey: with an expedition pending it asks for the settlement,
// otherwise it starts a new one. busy_ must be released on each way out of here, or the button
// stays dead.
void SquadFormationScreen::on_depart() {
  if (busy_ || hub_ == nullptr) return;
  busy_ = true;
  if (!R::section(view_, "pending_expedition").empty()) {
    // A party that is not yet due is not filtered out here; the refusal comes from the command and
    // dispatch shows it. The true flag puts a successful settlement in the popup instead of the
    // brief strip.
    dispatch(Value{{"type", "squad.resolve_expedition"}}, true);
    busy_ = false;
    return;
  }
  const Value result = dispatch(Value{{"type", "squad.start_expedition"}});
  if (!get_bool(result, "success")) {
    busy_ = false;
    return;
  }
  // The fallback route appears twice because the default covers a result without navigate_to, and
  // the test below covers one that carries an empty string.
  std::string route = R::text(result, "navigate_to", "wasteland_map");
  if (route.empty()) route = "wasteland_map";
  // The page leaves once the button has settled; presses meanwhile are ignored.
  press_feedback(btn_depart_, [this, route] {
    if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, {}, false);
    // Released even when no router is found, so the page stays usable if it could not leave.
    busy_ = false;
  });
}

}  // namespace tv::ui
