/*
 * Builds the tea-house page once, then refills it from a view of the hub's snapshot. rebuild()
 * makes that view and hands it to the header, the visitor cards and the talk panel. A hire waits
 * in pending_hire_ for the confirmation popup, while the refresh and the talk cards go straight to
 * run_card(). Both paths dispatch a command, rebuild, then show the outcome in the one result
 * card, and dispatching_ keeps a second command from starting meanwhile. Without hub_ the layout
 * still stands, but nothing is filled in or sent.
 */
#include "ui/screens/teahouse/TeaHouseScreen.h"

// Sections: helpers · building · the view · presses and popups.

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/ads/AdRewardEntryButton.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/gameplay/core/PlayerFacingNames.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/RewardOutcomeRoute.h"
#include "ui/screens/teahouse/TeaHouseTalkPanel.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/teahouse/TeaHouseViewModel.h"

#include "ui/components/kit/StandInPicture.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

constexpr const char* HELP_TEXT =
    "来客簿每三日换一批。招贤会立刻扣除安身钱和附加物资，之后还要按日供薪饷与口粮。剧情同伴由主线结识，不会混"
    "入来客簿。";

// ============================================================================
// Helpers
// ============================================================================

gfx::VBoxContainer* column(gfx::Control* parent, const char* name, float gap = 10) {
  auto* c = parent->add_child(std::make_unique<gfx::VBoxContainer>(name));
  c->set_separation(gap);
  c->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  return c;
}

gfx::Button* button(gfx::Control* parent, const char* text, const char* name, float height = 88) {
  auto* b = parent->add_child(std::make_unique<gfx::Button>(text, name));
  b->set_custom_minimum_size({0, height});
  b->set_font(UIStyle::serif_bold_font(), UIStyle::FONT_BODY);
  return b;
}

// The stamp looks: a recommended action in ink on gold, a locked one greyed.
void stamp_look(gfx::Button* b, bool enabled) {
  // Only the look changes here. Greyed buttons are still expected to take presses:
  // on_hire_pressed() and run_card() answer them with the reason the action is closed.
  ButtonLook::kind(enabled ? "primary" : "disabled").apply(b);
  b->set_modulate({1, 1, 1, enabled ? 1.f : 0.75f});
}

// A popup: a dark cover over the page and a paper card in its middle.
gfx::VBoxContainer* popup(gfx::Control* parent, const char* name, PopupShell*& shell) {
  // The shell goes back through the reference so the caller can show, hide and bind it; the return
  // value is the column inside the card, for the caller to fill. It is hidden before returning, so
  // a new popup never covers the page by itself.
  shell = parent->add_child(std::make_unique<PopupShell>(name, UIStyle::COLOR_PEOPLE_POPUP_DIM));
  auto* margin = shell->add_child(std::make_unique<gfx::MarginContainer>("PopupMargin"));
  margin->set_full_rect();
  margin->set_margin_all(90);
  auto* centre = margin->add_child(std::make_unique<gfx::VBoxContainer>("PopupCentre"));
  centre->set_alignment(gfx::BoxAlignment::Center);
  shell->hide();
  return PaperPanel::add(centre, PaperKind::Parchment, "Panel")->padded(18)->column(16);
}

// The roster names a visitor's profession by id; the badge shows its name.
std::string profession_name(const std::string& profession) {
  // Text already in Chinese passes through untouched, so a roster may give an id or a ready name.
  // An id not listed below, or an empty one, ends as "待议".
  if (contains_cjk(profession)) return profession;
  if (profession == "hunter") return "猎户";
  if (profession == "laborer") return "短工";
  if (profession == "herbalist") return "医者";
  if (profession == "farmer") return "农夫";
  if (profession == "guard") return "护卫";
  if (profession == "scout") return "斥候";
  return "待议";
}

// Expects the displayed name, not the id, so callers pass the result of profession_name():
// "herbalist" becomes "医者" and takes the healer tint, while a bare "herbalist" would fall to the
// last line.
Color profession_tint(const std::string& profession) {
  if (profession == "农师" || profession == "农夫") return UIStyle::COLOR_TEA_FARMER;
  if (profession == "医者" || profession == "医师") return UIStyle::COLOR_TEA_HEALER;
  if (profession == "护卫" || profession == "斥候") return UIStyle::COLOR_TEA_GUARD;
  return UIStyle::COLOR_TEA_OTHER;
}

// Cuts a phrase to at most five characters. The text up to the first full-width colon goes, then
// every "。", and what is still too long keeps four characters plus "…". For example "随身物资：干粮2份。"
// becomes "干粮2份", which has four characters and stays whole.
std::string shorten5(const std::string& in) {
  std::string text = in;
  const size_t colon = text.find("：");
  if (colon != std::string::npos) text = text.substr(colon + std::string("：").size());
  // The 3 is the byte length of "。" in UTF-8; erasing by bytes is right here, whereas the length
  // test below has to count characters.
  for (size_t at = text.find("。"); at != std::string::npos; at = text.find("。")) text.erase(at, 3);
  if (text_length(text) > 5) text = text_substr(text, 0, 4) + "…";
  return text;
}

// A contract written as a sentence brings its own stop; the confirmation adds one after it.
std::string without_final_stop(std::string text) {
  static const std::string stop = "。";
  // A loop, not a single test, so that "试住三日。。" also loses both stops. Comparing whole byte
  // sequences at the end cannot cut another character in half, and an empty string passes through.
  while (text.size() >= stop.size() && text.compare(text.size() - stop.size(), stop.size(), stop) == 0)
    text.erase(text.size() - stop.size());
  return text;
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, since an empty match would be found without end.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// Shortens first, swaps the stock phrases for briefer ones, then shortens again. "随身物资：干粮2份。"
// comes out of the first step as "干粮2份" and loses its measure word to give "干粮2". The order
// matters: the phrases are looked for in text that has already lost its label and stops.
std::string TeaHouseScreen::short_supply_text(const std::string& text) {
  std::string s = shorten5(text);
  replace_all(s, "无需另备", "无物资");
  replace_all(s, "无随身物资", "无物资");
  replace_all(s, "耐放干粮", "干粮");
  replace_all(s, "份", "");
  if (s == "无需…") return "无物资";
  return shorten5(s);
}

// Takes the name in front of the colon, so "狩猎：进山多得肉" gives "狩猎". With no colon, or with one at
// the very start that would leave an empty name, the first eight characters serve instead.
std::string TeaHouseScreen::short_trait(const std::string& trait) {
  const size_t colon = trait.find("：");
  if (colon != std::string::npos && colon > 0) return trait.substr(0, colon);
  return text_substr(trait, 0, 8);
}

// ============================================================================
// Building
// ============================================================================

TeaHouseScreen::TeaHouseScreen() : Control("TeaHouseScreen") {
  set_full_rect();
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  build();
}

TeaHouseScreen::~TeaHouseScreen() = default;

// Runs once, from the constructor, so the labels, tabs and popups that setup() and _enter_tree()
// reach for already exist. Later refreshes change texts and replace the visitor cards; the frame
// made here stays.
void TeaHouseScreen::build() {
  // A warm shaded band stands in for the tea-house picture.
  background_ = add_child(std::make_unique<gfx::ColorRect>(UIStyle::COLOR_OLD_WOOD, "Background"));
  background_->set_full_rect();
  auto* scroll = add_child(std::make_unique<gfx::ScrollContainer>("MainScroll"));
  scroll->set_full_rect();
  scroll->set_horizontal_enabled(false);
  auto* margin = scroll->add_child(std::make_unique<gfx::MarginContainer>("ContentMargin"));
  margin->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  margin->set_margin_all(28);
  content_margin_ = margin;
  gfx::VBoxContainer* page = column(margin, "PageVBox", 18);

  auto* header = page->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  header->set_separation(16);
  auto* back = button(header, "← 返回", "BackButton");
  back->set_custom_minimum_size({200, 88});
  back->pressed.connect(this, [this] { go_back(); });
  gfx::Label* title = KitText::add(header, TextRole::Title, "", "TitleLabel")
                          ->sized(UIStyle::FONT_SECTION_TITLE + 8)
                          ->tinted(UIStyle::COLOR_CARD_PAPER);
  title->set_text("茶馆");
  title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title->set_h_align(gfx::HAlign::Center);
  auto* help = button(header, "茶馆之道", "HelpButton");
  help->set_custom_minimum_size({200, 88});
  // Help borrows the result card, so closing it also passes through close_result() and rebuilds
  // the page.
  help->pressed.connect(this, [this] {
    show_result(Value{{"title", "茶馆之道"}, {"body", HELP_TEXT}}, "茶");
  });

  auto* status = page->add_child(std::make_unique<gfx::HBoxContainer>("StatusRow"));
  status->set_separation(20);
  silver_icon_ = status->add_child(std::make_unique<StandInIcon>("thing/copper_coin", "SilverIcon"));
  silver_icon_->set_custom_minimum_size({56, 56});
  silver_ = KitText::add(status, TextRole::Tag, "", "SilverValue")

                ->tinted(UIStyle::COLOR_CARD_PAPER);
  prestige_ = KitText::add(status, TextRole::Tag, "", "PrestigeValue")

                  ->tinted(UIStyle::COLOR_CARD_PAPER);
  energy_ = KitText::add(status, TextRole::Tag, "", "EnergyValue")

                ->tinted(UIStyle::COLOR_CARD_PAPER);

  // The hall itself, painted by the kit (tables with tea, a guest, lanterns) with its name on the board.
  auto* hero = page->add_child(std::make_unique<gfx::PanelContainer>("HeroSpacer"));
  hero->set_style(PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_MUD_WALL, 4));
  hero->add_child(std::make_unique<StandInPicture>("tea_house_hall", Value::object(), "HallPicture"));
  hero->set_custom_minimum_size({0, 360});
  gfx::Label* hall = KitText::add(hero, TextRole::Title, "", "HallName")
                         ->sized(UIStyle::FONT_SECTION_TITLE + 20)
                         ->tinted(UIStyle::COLOR_GRAIN_GOLD);
  hall->set_text("烬原茶馆");
  hall->set_h_align(gfx::HAlign::Center);
  hall->set_v_align(gfx::VAlign::Center);

  // Two pages: the guest book, and the hall's talk with the day's commission.
  auto* tabs = page->add_child(std::make_unique<gfx::HBoxContainer>("PageTabs"));
  tabs->set_separation(14);
  book_tab_ = button(tabs, "来客簿", "TabTea_guest_book", 72);
  talk_tab_ = button(tabs, "茶馆闲话", "TabTea_gossip", 72);
  for (gfx::Button* t : {book_tab_, talk_tab_}) t->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  book_tab_->pressed.connect(this, [this] { show_page("guest_book"); });
  talk_tab_->pressed.connect(this, [this] { show_page("gossip"); });

  gfx::VBoxContainer* recruit = column(page, "RecruitPage", 0);
  recruit_ = recruit;
  gfx::PanelContainer* panel = PaperPanel::add(recruit, PaperKind::Parchment, "GuestBookPanel")->padded(18);
  guest_panel_ = panel;
  gfx::VBoxContainer* pc = column(panel, "Column", 12);
  book_title_ = KitText::add(pc, TextRole::Heading, "", "GuestBookTitle")->tinted(UIStyle::COLOR_INK);
  book_summary_ = KitText::add(pc, TextRole::Body, "", "GuestBookSummary")->wrapping();
  auto* facts = pc->add_child(std::make_unique<gfx::HBoxContainer>("Facts"));
  facts->set_separation(24);
  refresh_status_ =
      KitText::add(facts, TextRole::Tag, "", "RefreshStatus")->tinted(UIStyle::COLOR_FAMINE_RED);
  beds_ = KitText::add(facts, TextRole::Tag, "", "BedsLabel")->tinted(UIStyle::COLOR_MUD_WALL);
  auto* book_scroll = pc->add_child(std::make_unique<gfx::ScrollContainer>("GuestBookScroll"));
  // The row moves only sideways, which leaves up and down to the page's own scroll. The 560 below
  // leaves room for cards with a minimum height of 520.
  book_scroll->set_vertical_enabled(false);
  book_scroll->set_custom_minimum_size({0, 560});
  cards_ = book_scroll->add_child(std::make_unique<gfx::HBoxContainer>("GuestCandidateList"));
  cards_->set_separation(14);
  cards_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* footer = pc->add_child(std::make_unique<gfx::HBoxContainer>("Footer"));
  refresh_ = button(footer, "换一批", "RefreshButton");
  refresh_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  refresh_->pressed.connect(this, [this] { on_refresh_pressed(); });

  // The hall's talk, the second page: its cards settle as the refresh does.
  talk_ = page->add_child(std::make_unique<TeaHouseTalkPanel>());
  talk_->action_requested.connect(this, [this](const Value& card) { run_card(card); });
  // Has to wait until both tabs, the recruit page and the talk panel are made, because show_page()
  // touches all four.
  show_page("guest_book");

  // The confirmation and the result card, over the page.
  gfx::VBoxContainer* confirm = popup(this, "HireConfirmPopup", confirm_popup_);
  confirm_title_ =
      KitText::add(confirm, TextRole::Heading, "", "ConfirmTitle")->tinted(UIStyle::COLOR_INK)->wrapping();
  confirm_body_ = KitText::add(confirm, TextRole::Body, "", "ConfirmBody")->wrapping();
  auto* choices = confirm->add_child(std::make_unique<gfx::HBoxContainer>("ConfirmButtons"));
  choices->set_separation(16);
  auto* cancel = button(choices, "再想想", "CancelHireButton");
  cancel->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  confirm_popup_->bind_close(cancel);
  // Every dismissal drops the waiting candidate as well as hiding the shell, so no hire the player
  // turned down is left for a later confirmation.
  confirm_popup_->dismissed.connect(this, [this] {
    pending_hire_ = Value::object();
    confirm_popup_->hide();
  });
  confirm_button_ = button(choices, "请入庄中", "ConfirmHireButton");
  confirm_button_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  stamp_look(confirm_button_, true);
  confirm_button_->pressed.connect(this, [this] { on_confirm_hire(); });

  gfx::VBoxContainer* result = popup(this, "ActionResultPopup", result_popup_);
  result_stamp_ = KitText::add(result, TextRole::Title, "", "ResultStamp")
                      ->sized(UIStyle::FONT_SECTION_TITLE + 12)
                      ->tinted(UIStyle::COLOR_STAMP_RED);
  result_title_ =
      KitText::add(result, TextRole::Heading, "", "ResultTitle")->tinted(UIStyle::COLOR_INK)->wrapping();
  result_body_ = KitText::add(result, TextRole::Body, "", "ResultBody")->wrapping();
  result_popup_->bind_close(button(result, "知道了", "ResultCloseButton"));
  result_popup_->dismissed.connect(this, [this] { close_result(); });
}

// May run before or after the page enters the tree. Before, entered_ is still false and
// _enter_tree() does the first rebuild; after, the rebuild happens here. Choosing the guest book
// first matters, since check_guest_book() does nothing on the talk page.
void TeaHouseScreen::setup(const Value& /*params*/) {
  show_page("guest_book");
  if (hub_ == nullptr) return;
  check_guest_book();
  if (entered_) rebuild();
}

void TeaHouseScreen::_enter_tree() {
  Control::_enter_tree();
  if (entered_) return;
  // Set ahead of the hub test and not cleared here, so a page that enters the tree again neither
  // repeats the warning nor dispatches again. It also lets a later setup() rebuild once a hub is
  // present.
  entered_ = true;
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  // Checked before the rebuild, so the first view drawn already includes whatever the viewing
  // command changed.
  check_guest_book();
  rebuild();
}

namespace {
// The screen's width: the viewport's, else the page's own; a small phone (up to 800) takes narrower
// margins and gaps so that three visitor cards still stand side by side within it.
constexpr float NARROW_WIDTH = 800;
constexpr float GUEST_PANEL_PADDING = 18;
float side_margin(float width) { return width <= NARROW_WIDTH ? 16.f : 28.f; }
float card_gap(float width) { return width <= NARROW_WIDTH ? 10.f : 14.f; }
}  // namespace

// Gives each of three cards an equal share of the row. At a width of 720, on a page at least that
// wide, the margins of 16 leave 688, the paper's padding leaves 652, two gaps of 10 leave 632, and
// a card gets about 210. On narrow screens the floor of 180 takes over and the row may outgrow the
// paper, to be scrolled sideways.
float TeaHouseScreen::card_width() const {
  const gfx::Viewport* vp = viewport();
  float width = vp != nullptr ? vp->viewport_size().x : 0.f;
  // A size of 1 or less counts as not laid out yet. The control's own width is tried next, then
  // the design width, so a card made early still gets a usable size.
  if (width <= 1) width = size().x;
  if (width <= 1) width = float(UIStyle::PAGE_WIDTH);
  const float usable = std::max(320.f, std::min(width, float(UIStyle::PAGE_WIDTH)) - 2 * side_margin(width));
  // The row stands inside the guest book's paper, whose padding it leaves free.
  return std::max(180.f, (usable - 2 * GUEST_PANEL_PADDING - 2 * card_gap(width)) / 3.f);
}

// Fits margins, gaps and existing cards to the present width. Unlike card_width() it does not fall
// back on the design width: with nothing measured it leaves the layout as it was.
void TeaHouseScreen::place() {
  if (content_margin_ == nullptr) return;
  const gfx::Viewport* vp = viewport();
  float width = vp != nullptr ? vp->viewport_size().x : 0.f;
  if (width <= 1) width = size().x;
  if (width <= 1) return;
  for (auto side : {gfx::Side::Left, gfx::Side::Right}) content_margin_->set_margin(side, side_margin(width));
  cards_->set_separation(card_gap(width));
  const float card_w = card_width();
  for (tv::Node* child : cards_->get_children()) {
    auto* card = dynamic_cast<gfx::Control*>(child);
    // The underscore in the prefix matters: it passes over "GuestCandidateEmpty", which has its
    // own size, and cards renamed to "Leaving…" that are about to be freed.
    if (card == nullptr || child->name().rfind("GuestCandidate_", 0) != 0) continue;
    card->set_custom_minimum_size({card_w, card->custom_minimum_size().y});
  }
}

// ============================================================================
// The view
// ============================================================================

void TeaHouseScreen::show_page(const std::string& page) {
  // Any name other than "gossip" opens the guest book, so exactly one of the two pages is visible
  // whatever is asked for.
  active_page_ = page == "gossip" ? "gossip" : "guest_book";
  recruit_->set_visible(active_page_ == "guest_book");
  talk_->set_visible(active_page_ == "gossip");
  // The shown page's tab in the stamp look, the other plain (it stays a tab, not a locked action).
  for (gfx::Button* tab : {book_tab_, talk_tab_}) {
    // True when both sides agree. With the talk page open, the book tab compares true with false
    // and is plain, while the talk tab compares false with false and is lit.
    const bool active = (tab == book_tab_) == (active_page_ == "guest_book");
    ButtonLook::kind(active ? "primary" : "secondary")
        .text(active ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK)
        .apply(tab);
    tab->set_modulate({1, 1, 1, 1});
  }
}

// Tells the game the guest book has been seen, but only while that page is open and the view says
// it is due. It reads a fresh view because view_ may be old or not built yet, and it does not
// refresh view_, so callers rebuild afterwards.
void TeaHouseScreen::check_guest_book() {
  if (active_page_ != "guest_book") return;
  if (!R::flag(TeaHouseViewModel::build_tea_house_view(*hub_->snapshot()), "guest_book_view_due")) return;
  hub_->dispatch(Value{{"type", "roster.view_guest_book"}});
}

void TeaHouseScreen::rebuild() {
  if (hub_ == nullptr) return;
  // Kept as a member because on_refresh_pressed() takes its action from here long after this call
  // has ended.
  view_ = TeaHouseViewModel::build_tea_house_view(*hub_->snapshot());
  const Value& header = R::section(view_, "header");
  silver_->set_text(R::text(header, "silver_text"));
  // The purse's coin follows the money, as the HUD's does: copper cash, a silver or a gold ingot.
  const std::string coin = PlayerFacingNames::currency_icon_for_wen(
      R::whole(R::section(*hub_->snapshot(), "market"), "silver_wen"));
  silver_icon_->set_key(StandInIcons::key_for_picture(coin));
  silver_icon_->set_image_path(coin);
  prestige_->set_text(R::text(header, "prestige_text"));
  energy_->set_text(R::text(header, "energy_text"));
  apply_guest_book();
  talk_->setup(R::section(view_, "gossip"));
}

void TeaHouseScreen::apply_guest_book() {
  const Value& book = R::section(view_, "guest_book");
  book_title_->set_text(R::text(book, "summary_title"));
  book_summary_->set_text(R::text(book, "summary_body"));
  refresh_status_->set_text(R::text(book, "refresh_status"));
  beds_->set_text("庄中铺位 " + R::text(book, "beds_text"));
  const Value& refresh = R::section(book, "refresh_action");
  refresh_->set_text(R::text(refresh, "title", "换一批"));
  stamp_look(refresh_, R::flag(refresh, "enabled"));
  // Runs on every refill, so the advert entry follows the view even when there are no candidates
  // and the code below returns early.
  apply_ad_refresh(R::section(book, "ad_refresh"));

  // Freed at the end of the frame (the pressed button may be among them); renamed
  // first, so the new cards keep their stable names.
  for (tv::Node* child : cards_->get_children()) {
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->hide();
    child->set_name("Leaving" + child->name());
    child->queue_free();
  }
  // Called once the old cards are renamed, so it sets margins and gaps without resizing cards on
  // their way out. The new ones take their width from card_width() below.
  place();
  const Value& candidates = R::list(book, "candidates");
  if (candidates.empty()) {
    gfx::PanelContainer* empty = PaperPanel::add(cards_, PaperKind::Parchment, "GuestCandidateEmpty")
                                     ->padded(18)
                                     ->filled(UIStyle::COLOR_CARD_PAPER_DARK);
    empty->set_custom_minimum_size({520, 260});
    empty->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    gfx::Label* l = KitText::add(empty, TextRole::Body, "", "EmptyText")->wrapping();
    l->set_text(R::text(book, "empty_text"));
    l->set_h_align(gfx::HAlign::Center);
    l->set_v_align(gfx::VAlign::Center);
    return;
  }
  const float card_w = card_width();
  // Shows three visitors at most, matching the three shares card_width() divides the row into;
  // further entries in the view are left out.
  for (size_t i = 0; i < candidates.size() && i < 3; ++i) {
    const Value& c = candidates[i];
    const std::string id = R::text(c, "id");
    gfx::PanelContainer* card =
        PaperPanel::add(cards_, PaperKind::Parchment, ("GuestCandidate_" + id).c_str())->padded(18);
    card->set_custom_minimum_size({card_w, 520});
    gfx::VBoxContainer* cc = column(card, "Column", 8);
    const std::string name = R::text(c, "name", "茶馆来客");
    gfx::Label* n = KitText::add(cc, TextRole::Heading, "", "Name")
                        ->sized(UIStyle::FONT_BODY)
                        ->tinted(UIStyle::COLOR_INK);
    n->set_text(name);
    n->set_h_align(gfx::HAlign::Center);
    n->set_ellipsis(true);
    n->set_clip_text(true);
    // No portraits packaged: the guest's drawn bust in a frame tinted by profession.
    auto* frame = cc->add_child(std::make_unique<gfx::PanelContainer>("PortraitFrame"));
    // The id is turned into a name first, because profession_tint() compares names.
    const Color tint = profession_tint(profession_name(R::text(c, "profession")));
    frame->set_style(UIStyle::parchment_style(tint, UIStyle::COLOR_MUD_WALL));
    frame->set_custom_minimum_size({0, 230});
    gfx::VBoxContainer* fc = column(frame, "FrameColumn", 6);
    // The badge sits on an ink plate in its profession's frame: the tints are pale, and the frame's
    // earth behind them leaves the name unreadable.
    gfx::PanelContainer* plate = PaperPanel::add(fc, PaperKind::Clear, "ProfessionPlate");
    plate->set_style(PaperPanel::framed(UIStyle::COLOR_INK, tint, 2, 8, 10, 2));
    plate->set_h_size_flags(gfx::SIZE_SHRINK_BEGIN);
    gfx::Label* badge = KitText::add(plate, TextRole::Tag, "", "ProfessionBadge")->tinted(tint);
    badge->set_text(profession_name(R::text(c, "profession")));
    auto* portrait = fc->add_child(
        std::make_unique<StandInIcon>(StandInIcons::portrait_key(id.empty() ? name : id), "Portrait"));
    portrait->set_custom_minimum_size({120, 120});
    portrait->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    // Keeps each fact on a clipped line of its own, so a long trait or price ends in an ellipsis
    // and does not widen the card past its third of the row.
    auto line = [&](const char* line_name, const std::string& text) {
      gfx::Label* l = KitText::add(cc, TextRole::Body, "", line_name)->tinted(UIStyle::COLOR_MUD_WALL);
      l->set_text(text);
      l->set_ellipsis(true);
      l->set_clip_text(true);
    };
    line("Trait", "擅长：" + short_trait(R::text(c, "trait")));
    line("Money", "安" + PlayerFacingNames::format_money_wen(R::whole(c, "hire_cost"), true) + "｜薪" +
                      PlayerFacingNames::format_money_wen(R::whole(c, "daily_wage"), true));
    line("Supply", short_supply_text(R::text(c, "hire_items_text")) + "｜粮" +
                       std::to_string(R::whole(c, "daily_ration")));
    auto* hire = button(cc, R::text(c, "button_text", "招募").c_str(),
                        ("BtnGuestHire_" + (id.empty() ? "guest" : id)).c_str(), 58);
    hire->set_focus_mode(gfx::FocusMode::None);
    // The sound follows the same flag as the look: a stamp for a hire that can go ahead, a plain
    // click for one that will only be explained.
    hire->set_meta("ui_sound", R::flag(c, "can_hire") ? "stamp" : "click");
    stamp_look(hire, R::flag(c, "can_hire"));
    // The handler captures its own row. The reference `c` ends with this loop pass, while a press
    // comes later, when view_ may have been replaced by another rebuild().
    const Value row = c;
    hire->pressed.connect(this, [this, row] { on_hire_pressed(row); });
  }
}

// ============================================================================
// Presses and popups
// ============================================================================

void TeaHouseScreen::on_hire_pressed(const Value& candidate) {
  if (!R::flag(candidate, "can_hire")) {
    show_result(Value{{"title", "条件未齐"},
                      {"body", R::text(candidate, "disabled_reason").empty()
                                   ? std::string("这位来客今日还不能请入庄中。")
                                   : R::text(candidate, "disabled_reason")}},
                "茶");
    return;
  }
  pending_hire_ = candidate;
  const std::string id = R::text(candidate, "id");
  confirm_button_->set_name("Action_confirm_hire_" + id);
  confirm_title_->set_text("确认请" + R::text(candidate, "name", "这位来客") + "入庄");
  // The contract loses its own stop because the sentence adds one: "试住三日。" reads "合约为试住三日。确认后…"
  // with a single stop. A candidate without a stated bed need is shown as taking one.
  confirm_body_->set_text(
      "本次扣除安身钱" + PlayerFacingNames::format_money_wen(R::whole(candidate, "hire_cost")) + "、" +
      R::text(candidate, "hire_items_text", "无需另备") + "；往后每日薪饷" +
      PlayerFacingNames::format_money_wen(R::whole(candidate, "daily_wage")) + "、口粮" +
      std::to_string(R::whole(candidate, "daily_ration")) + "份；占" +
      std::to_string(R::whole(candidate, "bed_need", 1)) + "铺；合约为" +
      without_final_stop(R::text(candidate, "contract_text", "待议约")) + "。确认后人会列入庄中待命。");
  confirm_popup_->show();
  // Moved behind all its siblings in child order, so it is drawn over the page and over the other
  // popup.
  move_child(confirm_popup_, int64_t(get_child_count()) - 1);
}

// Sends the command carried by the waiting candidate. While another command is settling, or
// without a hub, it returns with the popup and the candidate untouched.
void TeaHouseScreen::on_confirm_hire() {
  if (dispatching_ || hub_ == nullptr) return;
  // Taken out before pending_hire_ is cleared on the next line. Clearing it ahead of the dispatch
  // means a second press finds no command and stops at the empty test, so one confirmation cannot
  // hire twice.
  const Value command = R::copy_dict(pending_hire_, "command");
  pending_hire_ = Value::object();
  confirm_popup_->hide();
  if (command.empty()) return;
  // Stays set through the rebuild too, so nothing triggered while the cards are being replaced can
  // start another command. The result card comes last, over a page that already shows the new
  // state.
  dispatching_ = true;
  const Value result = hub_->dispatch(command);
  rebuild();
  dispatching_ = false;
  show_result(result, "贤");
}

void TeaHouseScreen::on_refresh_pressed() {
  // Read from view_ at the moment of the press, so the single lasting button acts on the latest
  // view, though it was connected only once.
  run_card(R::copy_dict(R::section(view_, "guest_book"), "refresh_action"));
}

// Settles any action card, whether the refresh or one from the talk panel. A card that names no
// state counts as available; any other state is explained and not sent.
void TeaHouseScreen::run_card(const Value& card) {
  if (dispatching_ || hub_ == nullptr) return;
  if (R::text(card, "state", "available") != "available") {
    // The reason comes first, then the card's description, then a stock sentence, so the popup is
    // not left blank when the view gives no reason.
    std::string body = R::text(card, "disabled_reason");
    if (body.empty()) body = R::text(card, "description", "条件还没凑齐。");
    show_result(Value{{"title", "眼下办不了"}, {"body", body}}, "茶");
    return;
  }
  // Fetched before the dispatch, and nothing reads `card` after rebuild(), which hands the talk
  // panel new data.
  const Value command = R::copy_dict(card, "command");
  if (command.empty()) {
    show_result(Value{{"title", "茶馆暂歇"}, {"body", "掌柜还没把这桩事写进今日账页。"}}, "茶");
    return;
  }
  dispatching_ = true;
  const Value result = hub_->dispatch(command);
  rebuild();
  dispatching_ = false;
  show_result(result, "茶");
}

// ============================================================================
// Rewarded guest-book refresh
// ============================================================================

Signal<const std::string&>* TeaHouseScreen::reward_request_signal(RewardFamily family) {
  // Only the roster family has a signal on this page. Callers get a null pointer for the others
  // and must test for it.
  return family == RewardFamily::Roster ? &rewarded_roster_requested : nullptr;
}

void TeaHouseScreen::apply_ad_refresh(const Value& ad) {
  // Hidden, not destroyed, so the same entry and its connections serve again when the view next
  // offers the advert.
  if (!R::flag(ad, "visible")) {
    if (ad_refresh_ != nullptr) ad_refresh_->hide();
    return;
  }
  // Made at the first need and then reused. The footer outlives every refill of the cards, so
  // making it again on each rebuild would pile up buttons and connections.
  if (ad_refresh_ == nullptr) {
    // Made hidden, so that its first showing reports the exposure.
    auto entry =
        AdRewardEntryButton::create(Value{{"placement_id", R::text(ad, "placement", "roster_refresh_daily")},
                                          {"title", R::text(ad, "label", "看广告·换一批")},
                                          {"claimed_text", R::text(ad, "claimed_label", "今日已广告翻新")},
                                          {"compact", true}});
    entry->set_name("GuestBookAdRefresh");
    entry->set_custom_minimum_size({360, AdRewardEntryButton::COMPACT_HEIGHT});
    entry->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    entry->hide();
    gfx::Control* footer = refresh_->parent_control();
    ad_refresh_ = footer->add_child(std::move(entry));
    // A new child is added last, so it is moved to the refresh button's place: with refresh at 0
    // and the entry at 1, the entry goes to 0 and stands first.
    footer->move_child(ad_refresh_, refresh_->get_index());
    ad_refresh_->pressed.connect(this, [this] { rewarded_roster_requested.emit("roster_refresh"); });
    ad_refresh_->exposure_reported.connect(this,
                                           [this](const std::string& id) { ad_entry_exposed.emit(id); });
  }
  // Set on each refill and before show(), so the entry already carries its current state when it
  // appears.
  if (R::flag(ad, "available"))
    ad_refresh_->set_entry_state("available");
  else
    ad_refresh_->set_entry_state("claimed", R::text(ad, "claimed_label", "今日已广告翻新"));
  ad_refresh_->show();
}

void TeaHouseScreen::on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) {
  route_reward_outcome(
      this, RewardFamily::Roster, family, outcome, result, &TeaHouseScreen::on_rewarded_roster_completed,
      &TeaHouseScreen::on_rewarded_roster_failed, &TeaHouseScreen::on_rewarded_roster_closed);
}

// Rebuilds whether or not the reward succeeded, so the page behind the card matches the snapshot.
// A result without "success" gets its own title and keeps the body it brought, if any.
void TeaHouseScreen::on_rewarded_roster_completed(const Value& result) {
  if (hub_ == nullptr) return;
  rebuild();
  if (R::flag(result, "success")) {
    show_result(result, "茶");
  } else {
    show_result(Value{{"title", "来客簿未翻新"}, {"body", R::text(result, "body", "广告奖励未满足条件。")}},
                "茶");
  }
}

// Sends no command and leaves the cards as they are; the rebuild comes when the player closes the
// result card.
void TeaHouseScreen::on_rewarded_roster_failed(const Value& result) {
  show_result(
      Value{{"title", "广告未能播放"}, {"body", R::text(result, "message", "广告暂时无法播放，请稍后再试")}},
      "茶");
}

void TeaHouseScreen::on_rewarded_roster_closed() {
  show_result(Value{{"title", "广告未完成"}, {"body", "完整观看后才会翻新来客簿，本次没有扣除或发放资源。"}},
              "茶");
}

// The one way any outcome is shown. A missing title or body gets a stock text, so a bare dispatch
// result can be passed straight in. The stamp is "贤" after a confirmed hire and "茶" elsewhere.
void TeaHouseScreen::show_result(const Value& result, const char* stamp) {
  result_stamp_->set_text(stamp);
  result_title_->set_text(R::text(result, "title", "茶馆回音"));
  result_body_->set_text(R::text(result, "body", "这桩事已经记入账中。"));
  result_popup_->show();
  move_child(result_popup_, int64_t(get_child_count()) - 1);
}

void TeaHouseScreen::close_result() {
  result_popup_->hide();
  // Refills the page from the snapshot as it stands on closing, which also covers changes made
  // while the card was open. rebuild() itself returns early without a hub.
  rebuild();
}

void TeaHouseScreen::go_back() {
  // With no router to be found from this node, the press does nothing. BACK_ROUTE is the fallback
  // handed to the router.
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default(BACK_ROUTE);
}

}  // namespace tv::ui
