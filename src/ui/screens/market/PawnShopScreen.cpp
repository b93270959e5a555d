/*
 * Draws the pawn counter from the page's view: the open tab picks one of two lists, one entry of
 * that list is selected, and the sheet and tray under the cards describe that entry and carry its
 * command. The tab and the selected id are the state this class keeps; a press on a tab or a card
 * changes them and then calls rebuild_page, so no control is patched in place. The route's tab
 * name and a focus id write into the same fields. The "tickets" and "redeem" tabs read the same
 * list and differ in what the sheet and tray offer.
 */
#include "ui/screens/market/PawnShopScreen.h"

#include <algorithm>

#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/LayoutBoxes.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInItemIcons.h"
#include "ui/components/kit/WoodButton.h"
#include "ui/components/market/MarketArt.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/market/MarketHubViewModel.h"

namespace tv::ui {

using namespace boxes;
using R = ViewReads;

namespace {

// The sub-page's top bar and the gap under the hero (the frame's).
constexpr float TOP_BAR_HEIGHT = 116, BODY_GAP = 18;

// A pledged thing's picture: its packaged art, else the kit's drawing of that very item (each item its own
// picture), else the market's stand-in for the art.
void pledge_picture(gfx::Control* parent, const Value& entry, const std::string& name, float min_height) {
  const std::string path = MarketArt::resolve(R::text(entry, "art"));
  // On a ticket `id` is the ticket number the sheet prints, so the picture is looked up by
  // `item_id` first; an entry without one is looked up by its own `id`.
  const std::string item = has(entry, "item_id") ? R::text(entry, "item_id") : R::text(entry, "id");
  // The test asks only whether a drawing exists for the item, not whether the art was found: a
  // known item gets the icon control either way, and the resolved path is handed to it below.
  if (StandInItemIcons::knows(item)) {
    auto* icon =
        parent->add_child(std::make_unique<StandInIcon>(StandInIcons::key("item", item), "PledgePicture"));
    icon->set_image_path(path);
    icon->set_custom_minimum_size({0, min_height});
    icon->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    icon->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
    return;
  }
  MarketArt::add(parent, R::text(entry, "art"), name, MarketArt::Kind::Disc, min_height);
}

}  // namespace

PawnShopScreen::PawnShopScreen() : MarketPageFrame("PawnShopScreen", "pawn_shop") {}

// Called from this destructor because a base destructor runs only after this class's two strings
// are destroyed, and the tab and card callbacks hold `this` and write to those strings.
PawnShopScreen::~PawnShopScreen() { end_lifetime(); }

void PawnShopScreen::build_page(gfx::Control* host) {
  // The facade would push the pledge button below the fold: a third of the screen at most, unless
  // a tall phone leaves it more room above the counter (never more than its own height).
  const float full = hero_height(page_id(), viewport_width());
  // With a full height of 400, a viewport 1000 high gives 300, and one 700 high gives 240 because
  // 210 is under the floor. A full height of 200 gives 200 in both cases, since the outer min is
  // applied last.
  const float band = std::min(full, std::max(240.f, 0.3f * viewport_height()));
  gfx::Control* hero = nullptr;
  gfx::VBoxContainer* sections = build_sub_page(host, band, &hero);
  build_pawn_shop(sections);
  auto* counter = dynamic_cast<gfx::Control*>(sections->get_parent());
  // A band already at full height has nothing to gain from measuring, so the work stops here. Past
  // this line band is less than full, which std::clamp below needs for its bounds.
  if (hero == nullptr || counter == nullptr || band >= full || get_tree() == nullptr) return;
  // Measured once the counter's lines are laid out at the page's width.
  get_tree()->call_after_frames(
      1,
      [life = hero->lifetime(), hero, counter, band, full, this] {
        // The hero may be gone by the time the delayed call runs, for instance after a rebuild, so
        // its lifetime is checked before the raw pointers are used.
        if (life.expired()) return;
        // What the counter leaves free goes to the hero. A viewport 1600 high with a counter of
        // 900 leaves 1600 - 116 - 18 - 900 = 566: a full height of 600 gives a hero of 566, one of
        // 520 gives 520. A counter taller than the screen makes room negative and the hero stays
        // at band.
        const float room = viewport_height() - TOP_BAR_HEIGHT - BODY_GAP - counter->size().y;
        hero->set_custom_minimum_size({0, std::clamp(room, band, full)});
      },
      hero);
}

void PawnShopScreen::accept_tab(const std::string& tab) {
  // An unknown tab name leaves the current tab as it is, so a bad route parameter cannot select a
  // tab that has no branch below.
  if (tab == "available" || tab == "tickets" || tab == "redeem") active_pawn_tab_ = tab;
}

// The picked entry is not written here: a new page starts without a selection and build_pawn_shop
// falls back to the first entry, unless a focus id names another.
void PawnShopScreen::add_route_state(Value& params) const { params["active_tab"] = active_pawn_tab_; }

void PawnShopScreen::apply_focus_selection() {
  const std::string& f = focus_id();
  // The fixed word is tested before the lists. A ticket's own id opens "tickets", the tab for
  // checking, and not "redeem"; an id found in neither list changes nothing.
  if (f == "redeem_tickets") {
    active_pawn_tab_ = "redeem";
  } else if (view_lists("pledgeable_items", f)) {
    selected_pawn_item_id_ = f;
    active_pawn_tab_ = "available";
  } else if (view_lists("tickets", f)) {
    selected_pawn_item_id_ = f;
    active_pawn_tab_ = "tickets";
  }
}

// ============================================================================
// Pawn shop
// ============================================================================

void PawnShopScreen::build_pawn_shop(gfx::VBoxContainer* body) {
  gfx::VBoxContainer* col = vbox(body, 16, "PawnColumn");
  build_tab_row(col, R::list(view(), "tabs"), active_pawn_tab_, {"available", "tickets", "redeem"},
                [this](const std::string& id) {
                  active_pawn_tab_ = id;
                  // The old id belongs to the tab being left. Clearing it makes the rebuild pick
                  // the first entry of the new tab, also between "tickets" and "redeem", which
                  // share a list.
                  selected_pawn_item_id_.clear();
                  rebuild_page();
                });
  const bool available_tab = active_pawn_tab_ == "available";
  const Value& entries = R::list(view(), available_tab ? "pledgeable_items" : "tickets");
  // The selection is settled before the cards are drawn, so the highlighted
  // card is the one the evaluation shows.
  const Value* selected = nullptr;
  // The loop runs to the end, so if two entries share the id the last one is selected.
  for (const Value& e : entries)
    if (e.is_object() && R::text(e, "id") == selected_pawn_item_id_) selected = &e;
  // Reached on first opening and also when the remembered id has left the list, as a pledged item
  // may after a refresh. The first entry takes over and its id is stored; with no usable first
  // entry the sheet shows its hint and the tray stays empty.
  if (selected == nullptr) {
    if (!entries.empty() && entries[0].is_object()) {
      selected = &entries[0];
      selected_pawn_item_id_ = R::text(entries[0], "id");
    } else {
      selected_pawn_item_id_.clear();
    }
  }
  const bool wide = viewport_width() >= 900;
  if (entries.empty()) {
    PaperPanel::note(col, "当柜空着", "仓中没有可典当器物，或当前没有待赎当票。长期家业契产不会在这里出现。");
  } else {
    auto* grid = col->make_child<gfx::GridContainer>("PawnGrid");
    // The list is not empty here, so there is at least one column. Two entries on a wide page make
    // 2 columns, eight make 5, and eight on a narrow page make 3.
    grid->set_columns(int(std::min<size_t>(entries.size(), wide ? 5 : 3)));
    grid->set_h_separation(10);
    grid->set_v_separation(10);
    grid->set_mouse_filter(gfx::MouseFilter::Ignore);
    for (const Value& e : entries) {
      if (!e.is_object()) continue;
      const std::string id = R::text(e, "id");
      // Compares addresses, not ids, so exactly the entry shown on the sheet is highlighted even
      // if another has the same id.
      const bool is_selected = &e == selected;
      auto* card = grid->make_child<gfx::Button>("", "PawnCard_" + id);
      card->set_custom_minimum_size({0, 280});
      card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
      card->set_focus_mode(gfx::FocusMode::None);
      ButtonLook::of(PaperPanel::framed(UIStyle::COLOR_MARKET_PANEL,
                                        is_selected ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_MARKET_LINE,
                                        is_selected ? 4 : 2, 12))
          .hover(PaperPanel::framed(UIStyle::COLOR_MARKET_PANEL, UIStyle::COLOR_MARKET_GOLD,
                                    is_selected ? 4 : 2, 12))
          .pressed(PaperPanel::framed(UIStyle::COLOR_FRAME_DARK, UIStyle::COLOR_MARKET_GOLD, 4, 12))
          .apply(card);
      gfx::MarginContainer* m = margins(card, 10, 10, 10, 10);
      m->set_full_rect();
      gfx::VBoxContainer* c = vbox(m, 4);
      std::string name = R::text(e, "name");
      if (name.empty()) name = R::text(e, "item_name", "押物");
      pledge_picture(c, e, name, 155);
      KitText::add(c, TextRole::Heading, name)
          ->sized(28)
          ->tinted(UIStyle::COLOR_MARKET_TEXT)
          ->set_h_align(gfx::HAlign::Center);
      // Pledgeable goods show their loan; an entry without a loan text, such as a ticket, shows
      // its redeem text.
      std::string value = R::text(e, "loan_text");
      if (value.empty()) value = R::text(e, "redeem_text");
      KitText::add(c, TextRole::Body, value)
          ->tinted(UIStyle::COLOR_MARKET_GOLD)
          ->set_h_align(gfx::HAlign::Center);
      // Done once the picture and labels are in place: they cover the card and must not keep a
      // press from the button under them.
      let_presses_through(card);
      // The id is captured by value because the callback outlives the loop variable `e`.
      card->pressed.connect(this, [this, id] {
        selected_pawn_item_id_ = id;
        rebuild_page();
      });
    }
  }

  // The evaluation: a paper sheet and the counter's tray.
  gfx::BoxContainer* eval = wide ? static_cast<gfx::BoxContainer*>(hbox(col, 18, "Evaluation"))
                                 : static_cast<gfx::BoxContainer*>(vbox(col, 18, "Evaluation"));
  gfx::PanelContainer* sheet =
      panel(eval, PaperPanel::framed(UIStyle::COLOR_CARD_PAPER, UIStyle::COLOR_MUD_WALL, 2, 12), "Sheet");
  // Sheet and tray share a minimum height of 460 so they match side by side; the 340 minimum width
  // applies only in that wide layout, as a stacked sheet takes the column's width.
  sheet->set_custom_minimum_size({wide ? 340.f : 0.f, 460});
  sheet->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  gfx::VBoxContainer* sc = vbox(sheet, 12);
  KitText::add(sc, TextRole::Heading, "当物评估", "SectionTitle")->sized(34)->tinted(UIStyle::COLOR_INK);
  if (selected == nullptr) {
    gfx::Label* hint =
        KitText::add(sc, TextRole::Body, "点击上方物品\n查看估价与赎期")->sized(30)->wrapping()->expanding();
    hint->set_h_align(gfx::HAlign::Center);
    hint->set_v_align(gfx::VAlign::Center);
    hint->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  } else {
    const Value& e = *selected;
    std::string name = R::text(e, "name");
    if (name.empty()) name = R::text(e, "item_name", "押物");
    KitText::add(sc, TextRole::Heading, "物品：" + name)
        ->sized(30)
        ->tinted(UIStyle::COLOR_INK)
        ->wrapping()
        ->expanding();
    // Goods not yet pledged are quoted from numbers, with 5 days when `due_days` is missing;
    // tickets use texts the view has already worded.
    if (available_tab) {
      KitText::add(sc, TextRole::Body,
                   "可得：" + PlayerFacingNames::format_money_wen(R::whole(e, "loan_wen")) + "\n赎回：" +
                       PlayerFacingNames::format_money_wen(R::whole(e, "redeem_wen")) + "\n期限：" +
                       std::to_string(R::whole(e, "due_days", 5)) + "日\n过期：物品归当铺")
          ->sized(30)
          ->wrapping()
          ->expanding();
    } else {
      KitText::add(sc, TextRole::Body,
                   R::text(e, "time_text", "当票未清") + "\n" + R::text(e, "redeem_text", "赎价待核"))
          ->sized(30)
          ->wrapping()
          ->expanding();
      if (active_pawn_tab_ == "tickets")
        KitText::add(sc, TextRole::Body,
                     "当票编号：" + R::text(e, "id", "未编号") + "\n此页只核对账目，切到“赎回”办理结清。")
            ->tinted(UIStyle::COLOR_MUD_WALL)
            ->wrapping()
            ->expanding();
    }
  }
  gfx::PanelContainer* tray =
      panel(eval, PaperPanel::framed(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_OLD_WOOD, 6, 16), "Tray");
  tray->set_custom_minimum_size({0, 460});
  tray->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  if (selected != nullptr) {
    tray->set_style(PaperPanel::framed({0.06f, 0.05f, 0.04f, 1}, UIStyle::COLOR_OLD_WOOD, 6, 16));
    gfx::VBoxContainer* tc = vbox(tray, 18);
    tc->set_alignment(gfx::BoxAlignment::Center);
    const Value& e = *selected;
    // The item's picture is on its card above: the tray holds what is done with it.
    if (active_pawn_tab_ == "tickets") {
      KitText::add(tc, TextRole::Heading, "当票在柜\n切到“赎回”页办理")
          ->sized(30)
          ->tinted(UIStyle::COLOR_MARKET_TEXT)
          ->wrapping()
          ->expanding()
          ->set_h_align(gfx::HAlign::Center);
    } else if (available_tab) {
      // Pledging is offered for whichever item is selected, while redeeming below depends on the
      // entry's `can_redeem` and passes along the reason shown when it is off.
      command_button(tc, "典当", R::section(e, "action"), true, "PledgeButton");
    } else {
      command_button(tc, "赎回", R::section(e, "redeem_action"), R::flag(e, "can_redeem"), "RedeemButton",
                     R::text(e, "disabled_reason"));
    }
  }
  KitText::add(col, TextRole::Heading, "小贴士：逾期未赎回，物品将被当铺处置。", "Tip")
      ->sized(28)
      ->tinted(UIStyle::COLOR_CARD_PAPER_DARK);
}

}  // namespace tv::ui
