/*
 * Shows how a run ended, in one of two layouts built from the same view: a lasting shell page with
 * picture, sections and actions, or a long scrolling page for a bad ending. apply_view reads a
 * fresh snapshot together with the stored ad context, picks the layout by ending_mode and hides or
 * frees the other. The shell's widgets are made once and refilled, while the bad-ending page is
 * built anew each time. Buttons of both layouts end in on_action_selected, which turns a row's id
 * into a navigation, a hub command or a signal. The outcome of a rewarded ad comes back through
 * two separate methods that only show a toast.
 */
#include "ui/screens/ending/EndingScreen.h"

// Sections: small builders · construction · set-up and the view · the shell
// page · the bad-ending page · actions and ad outcomes.

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/RichTextLabel.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/cards/SceneIllustrationCard.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/kit/StandInPicture.h"
#include "ui/components/navigation/LocalBackHeader.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/screens/story/RouteRequest.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/ending/EndingViewModel.h"

namespace tv::ui {
namespace {

using gfx::Color;

constexpr const char* NOT_INJECTED = "[EndingScreen] GameDataCenter not injected, view may be empty";
constexpr const char* EMPHASIS_COLOR = "#B5312F";
constexpr const char* REWARDED_BADGE = "▶ 看广告·免费回梦";

// Wraps each occurrence of every listed word in colour markup, one word after another over the
// same text. With the single word "粮", the body "粮尽" becomes "[color=#B5312F]粮[/color]尽". Entries
// that are empty or not strings are skipped, and a list that is not an array leaves the body as it
// was.
std::string with_emphasis(std::string body, const Value& emphasis) {
  if (!emphasis.is_array()) return body;
  for (const Value& e : emphasis) {
    if (!e.is_string() || e.get<std::string>().empty()) continue;
    const std::string word = e.get<std::string>();
    body = replace_all(body, word, std::string("[color=") + EMPHASIS_COLOR + "]" + word + "[/color]");
  }
  return body;
}

// Returns the inner column, which the caller fills, not the panel around it. A caller that must
// restyle the whole card later asks for the panel through panel_out. An empty title adds no
// heading, so the content then starts at the top of the card.
gfx::VBoxContainer* section_card(gfx::Control* parent, const std::string& title, const char* name,
                                 gfx::PanelContainer** panel_out = nullptr) {
  auto* panel = parent->make_child<gfx::PanelContainer>(name);
  panel->set_style(PaperPanel::parchment(UIStyle::COLOR_OLD_WOOD, UIStyle::COLOR_CARD_PAPER, 28));
  auto* column = panel->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(12);
  if (!title.empty())
    KitText::add(column, TextRole::Subtitle, title, "SectionTitle")
        ->sized(40)
        ->tinted(UIStyle::COLOR_STAMP_RED)
        ->wrapping();
  if (panel_out != nullptr) *panel_out = panel;
  return column;
}

// The sections' scroll is as tall as what it holds, up to a share of the
// screen: a short ledger leaves the room to the picture, not to a blank.
class SectionScroll : public gfx::ScrollContainer {
 public:
  static constexpr float MAX_SHARE = 0.45f;
  static constexpr float MIN_HEIGHT = 160.f;
  SectionScroll() : gfx::ScrollContainer("Scroll") {}
  // The height is the content's own, cut first to the share of the screen and then to the room the
  // column leaves. For example, on a 1920 screen content of 1200 is cut to 864. With page margins
  // of 100 and 40, other children totalling 900 and three gaps of 20, the room is 1920 - 140 - 900
  // - 60 = 820, so the result is 820.
  gfx::Vec2 get_minimum_size() const override {
    gfx::Vec2 size = gfx::ScrollContainer::get_minimum_size();
    const gfx::Control* held = content();
    const float screen = viewport() != nullptr ? viewport()->size().y : float(UIStyle::PAGE_HEIGHT);
    if (held != nullptr) size.y = std::min(held->get_combined_minimum_size().y, MAX_SHARE * screen);
    // On a short phone the actions under it stay on screen: it takes no more than the column leaves.
    const auto* column = dynamic_cast<const gfx::VBoxContainer*>(get_parent());
    // The second limit applies only when the parent is a vertical box and the grandparent a margin
    // container, as the constructor arranges. Under any other parents only the share of the screen
    // counts, and MIN_HEIGHT is not applied either.
    const auto* page =
        column != nullptr ? dynamic_cast<const gfx::MarginContainer*>(column->get_parent()) : nullptr;
    if (page != nullptr && screen > 0) {
      float others = 0;
      int shown = 0;
      for (size_t i = 0; i < column->get_child_count(); ++i) {
        const auto* c = dynamic_cast<const gfx::Control*>(column->get_child(i));
        // Hidden children are left out of both the height sum and the gap count.
        if (c == nullptr || !c->is_visible()) continue;
        ++shown;
        // Its own height is left out, because that is the value being worked out here.
        if (c != this) others += c->get_combined_minimum_size().y;
      }
      // The screen's height, not the page's: a page too full for the screen grows past it.
      const float height = screen - page->margin(gfx::Side::Top) - page->margin(gfx::Side::Bottom);
      const float room = height - others - column->separation() * float(std::max(shown - 1, 0));
      // The floor wins over the room: with only 90 left the scroll still asks for 160, and a list
      // just 90 tall is raised to 160 as well.
      size.y = std::max(MIN_HEIGHT, std::min(size.y, room));
    }
    return size;
  }
};

}  // namespace

// ============================================================================
// Construction
// ============================================================================

EndingScreen::EndingScreen() : gfx::Control("EndingScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Stop);
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  auto* bg = make_child<gfx::ColorRect>(UIStyle::COLOR_BG_PAPER, "Background");
  bg->set_full_rect();
  bg->set_mouse_filter(gfx::MouseFilter::Ignore);

  auto* margin = make_child<gfx::MarginContainer>("PageShell");
  shell_ = margin;
  margin->set_full_rect();
  // The left and right values set here hold only until build_shell_page replaces them with ones
  // that follow the viewport; the top and bottom ones stay.
  margin->set_margin_all(UIStyle::SAFE_MARGIN_LEFT);
  margin->set_margin(gfx::Side::Top, UIStyle::SAFE_MARGIN_TOP + 20);
  auto* column = margin->make_child<gfx::VBoxContainer>("Column");
  column->set_separation(UIStyle::CARD_GAP);
  header_ = column->make_child<LocalBackHeader>();
  header_->back_pressed.connect(this, [this] {
    // A bad ending cannot be left by the back signal, only through the actions its page offers.
    if (get_string(view_, "ending_mode") == "bad_ending") return;
    RouteRequest::navigate(this, "village_overview", Value::object(), false);
  });
  scene_card_ = column->make_child<SceneIllustrationCard>();
  // The picture takes what the sections leave; they scroll past their share.
  scene_card_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  // It has to stay a direct child of this column, and the column a direct child of the margin
  // container, or SectionScroll no longer finds the room left for it.
  auto* scroll = column->add_child(std::make_unique<SectionScroll>());
  scroll->set_horizontal_enabled(false);
  sections_ = scroll->make_child<gfx::VBoxContainer>("Sections");
  sections_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  sections_->set_separation(UIStyle::CARD_GAP);
  actions_ = column->make_child<ActionChoiceList>();
  // Connected once here, since the list outlives each refill; build_shell_page only hands it new
  // rows.
  actions_->action_selected.connect(this, [this](const Value& row) { on_action_selected(row); });
}

EndingScreen::~EndingScreen() { end_lifetime(); }

// ============================================================================
// Set-up and the view
// ============================================================================

void EndingScreen::setup(const Value& params) {
  ad_context_ = ViewReads::copy_dict(params, "ad_context");
  // Before the screen is in the tree the ad context is merely stored, and _enter_tree draws the
  // page with it. A setup that comes later redraws at once.
  if (is_inside_tree()) apply_view();
}

void EndingScreen::_enter_tree() {
  if (hub_ != nullptr) apply_view();
}

void EndingScreen::apply_view() {
  if (hub_ == nullptr) {
    log::warning(NOT_INJECTED);
    return;
  }
  view_ = EndingViewModel::build_view(*hub_->snapshot(), ad_context_);
  // The shell is hidden rather than freed, so a later view of another mode can show it again and
  // refill it.
  if (get_string(view_, "ending_mode") == "bad_ending") {
    shell_->hide();
    build_bad_ending_page();
    return;
  }
  // collection_card_ points into the bad-ending page, so it must be cleared together with it, or
  // focusing the collection would reach a freed panel.
  if (bad_page_ != nullptr) {
    bad_page_->queue_free();
    bad_page_ = nullptr;
    collection_card_ = nullptr;
  }
  shell_->show();
  build_shell_page();
}

// ============================================================================
// The shell page
// ============================================================================

void EndingScreen::build_shell_page() {
  // The page's side margins follow the phone: 64 at 1080 wide, 43 at 720, so the
  // day beside the back button reads whole on a small phone.
  const gfx::Vec2 page = viewport() != nullptr ? viewport()->viewport_size() : gfx::Vec2{1080, 1920};
  const SafeAreaMargins safe = UIStyle::safe_area_margins_for_viewport(page);
  shell_->set_margin(gfx::Side::Left, float(safe.left));
  shell_->set_margin(gfx::Side::Right, float(safe.right));
  // The header is told the width left between the side margins: 1080 - 64 - 64 = 952 on a page
  // 1080 wide.
  header_->configure_for_width(page.x - float(safe.left + safe.right));
  header_->setup(get_dict(view_, "back_header"));
  scene_card_->setup(get_dict(view_, "scene_card"));
  // Walks from the last child down, so the indexes still to come stay right even if a child leaves
  // the list at once. The count is made signed before the subtraction: an empty container starts
  // at -1 and the loop is skipped, where an unsigned value would wrap round.
  for (int64_t i = int64_t(sections_->get_child_count()) - 1; i >= 0; --i)
    sections_->get_child(i)->queue_free();
  // Sections appear in the order the view gives them; a type other than the three handled here
  // draws nothing.
  for (const Value& section : array_ref(view_, "content_sections")) {
    const std::string type = get_string(section, "type");
    if (type == "payoff") {
      auto* panel = sections_->make_child<gfx::PanelContainer>("Payoff");
      panel->set_style(PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_CARD_PAPER, 28));
      auto* col = panel->make_child<gfx::VBoxContainer>("Column");
      auto* t = KitText::add(col, TextRole::Title, get_string(section, "title"))
                    ->sized(40)
                    ->tinted(UIStyle::COLOR_OLD_WOOD)
                    ->wrapping();
      t->set_h_align(gfx::HAlign::Center);
      auto* b = KitText::add(col, TextRole::Body, get_string(section, "body"))->sized(30)->wrapping();
      b->set_h_align(gfx::HAlign::Center);
    } else if (type == "card") {
      gfx::VBoxContainer* col = section_card(sections_, get_string(section, "title"), "Card");
      // A rich text label is needed here because with_emphasis puts colour tags into the body.
      auto* body = col->make_child<gfx::RichTextLabel>(
          with_emphasis(get_string(section, "body"), value_ref(section, "emphasis")), "Body");
      body->set_font(UIStyle::serif_regular_font(), 28);
      body->set_color(UIStyle::COLOR_INK);
      body->set_autowrap(true);
      body->set_mouse_filter(gfx::MouseFilter::Ignore);
    } else if (type == "section_label") {
      KitText::add(sections_, TextRole::Subtitle, get_string(section, "text"), "SectionLabel")
          ->sized(34)
          ->wrapping();
    }
  }
  actions_->setup(get_array(view_, "actions"));
}

// ============================================================================
// The bad-ending page
// ============================================================================

void EndingScreen::build_bad_ending_page() {
  // There is no partial update: a second view of a bad ending discards the old page and builds a
  // whole new one.
  if (bad_page_ != nullptr) bad_page_->queue_free();
  // Cleared before building, so the pointer does not name a panel of the discarded page; the
  // collection section sets it again further down.
  collection_card_ = nullptr;
  bad_page_ = make_child<gfx::ScrollContainer>("BadEndingPage");
  bad_page_->set_full_rect();
  bad_page_->set_horizontal_enabled(false);
  auto* wash = bad_page_->make_child<gfx::MarginContainer>("Wash");
  wash->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  wash->set_margin_all(UIStyle::SAFE_MARGIN_LEFT - 28);
  wash->set_margin(gfx::Side::Top, UIStyle::SAFE_MARGIN_TOP + 24);
  auto* page = wash->make_child<gfx::VBoxContainer>("Items");
  page->set_separation(12);

  // Header: the back (which does nothing here), the title, the subtitle, the seal.
  auto* header = page->make_child<gfx::HBoxContainer>("Header");
  header->set_separation(16);
  auto* back = header->make_child<gfx::Button>("‹", "BackButton");
  back->set_font(UIStyle::sans_bold_font(), 44);
  back->set_custom_minimum_size({84, 84});
  ButtonLook::of(UIStyle::stamp_btn_style("normal"))
      .pressed(UIStyle::stamp_btn_style("pressed"))
      .text(UIStyle::COLOR_OLD_WOOD)
      .pressed_text(UIStyle::COLOR_STAMP_RED)
      .apply(back);
  auto* titles = header->make_child<gfx::VBoxContainer>("Titles");
  titles->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* title = KitText::add(titles, TextRole::Title, "败局", "TitleArt")
                    ->sized(72)
                    ->tinted(UIStyle::COLOR_STAMP_RED)
                    ->wrapping();
  title->set_h_align(gfx::HAlign::Center);
  auto* subtitle =
      KitText::add(titles, TextRole::Subtitle, ViewReads::text(view_, "subtitle", "坏结局"), "Subtitle")
          ->sized(36)
          ->wrapping();
  subtitle->set_h_align(gfx::HAlign::Center);
  auto* seal = header->make_child<GlyphDisc>("梦", "Seal");
  seal->set_custom_minimum_size({84, 84});
  seal->set_square(true);
  seal->set_disc_color(UIStyle::COLOR_STAMP_RED);
  seal->set_font(UIStyle::brush_title_font(), 48);
  seal->set_color(UIStyle::COLOR_CARD_PAPER);

  // Hero card: a dark scene band with the quote at its left.
  auto* hero = page->make_child<gfx::PanelContainer>("HeroCard");
  hero->set_style(
      PaperPanel::parchment(UIStyle::COLOR_OLD_WOOD, UIStyle::darkened(UIStyle::COLOR_MUD_WALL, 0.3f), 28));
  hero->set_custom_minimum_size({0, 420});
  auto* hero_row = hero->make_child<gfx::HBoxContainer>("Row");
  const std::string quote = get_string(view_, "main_quote");
  std::string shown = quote;
  // A quote of more than eight characters is set as a vertical column, one character to a line,
  // while a shorter one such as "家破人亡" stays on a single line. The text is decoded to code points
  // first, because a Chinese character takes several bytes in UTF-8 and cutting between them would
  // break it.
  if (text_length(quote) > 8) {
    std::vector<std::string> chars;
    for (char32_t c : utf8_decode(quote)) chars.push_back(utf8_encode(c));
    shown = join(chars, "\n");
  }
  auto* q = KitText::add(hero_row, TextRole::Title, shown, "MainQuote")
                ->sized(34)
                ->tinted(UIStyle::COLOR_CARD_PAPER)
                ->wrapping();
  // Switches off the wrapping just asked for, so that the quote breaks only where the newlines
  // above put a break.
  q->set_autowrap(false);
  q->set_line_spacing(-6);
  auto* hero_title =
      KitText::add(hero_row, TextRole::Title, get_string(get_dict(view_, "scene_card"), "title"), "HeroTitle")
          ->sized(64)
          ->tinted(UIStyle::COLOR_STORY_GOLD)
          ->wrapping();
  hero_title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  hero_title->set_h_align(gfx::HAlign::Center);
  hero_title->set_v_align(gfx::VAlign::Center);

  const Value failure = get_dict(view_, "failure_summary");
  gfx::VBoxContainer* fail = section_card(page, get_string(failure, "title"), "FailureCard");
  KitText::add(fail, TextRole::Body, get_string(failure, "body"), "Body")->wrapping();

  // This card and the one for missed remedies are made even when their lists are empty, and then
  // show only their headings.
  gfx::VBoxContainer* causes = section_card(page, "败因", "CauseCard");
  for (const Value& item : array_ref(view_, "cause_items")) {
    KitText::add(causes, TextRole::Tag, "· " + get_string(item, "title"))
        ->tinted(UIStyle::COLOR_OLD_WOOD)
        ->wrapping();
    KitText::add(causes, TextRole::Body, get_string(item, "body"))->wrapping();
  }
  gfx::VBoxContainer* missed = section_card(page, "错过的补救", "MissedCard");
  for (const Value& item : array_ref(view_, "missed_items")) {
    KitText::add(missed, TextRole::Tag, "◆ " + get_string(item, "title"))
        ->tinted(UIStyle::COLOR_OLD_WOOD)
        ->wrapping();
    KitText::add(missed, TextRole::Body, get_string(item, "body"))->wrapping();
  }
  const Value memory = get_dict(view_, "memory_card");
  gfx::VBoxContainer* mem = section_card(page, get_string(memory, "title"), "MemoryCard");
  KitText::add(mem, TextRole::Subtitle, get_string(memory, "name"))
      ->sized(34)
      ->tinted(UIStyle::COLOR_STAMP_RED)
      ->wrapping();
  KitText::add(mem, TextRole::Body, get_string(memory, "body"))->wrapping();

  // The panel itself is kept in collection_card_, because the focus_collection action tints the
  // whole card later.
  gfx::VBoxContainer* collection = section_card(page, "结局图鉴", "CollectionCard", &collection_card_);
  auto* grid = collection->make_child<gfx::GridContainer>("Grid");
  grid->set_columns(2);
  for (const Value& cell : array_ref(view_, "collection_items")) {
    auto* row = grid->make_child<gfx::HBoxContainer>("Cell");
    row->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    row->set_separation(10);
    const bool unlocked = get_bool(cell, "unlocked");
    std::string name = get_string(cell, "title");
    // Drops the prefix that the titles of bad endings can carry, in either language, so "败局 · 断粮"
    // is listed as "断粮".
    name = replace_all(replace_all(name, "Bad Ending · ", ""), "败局 · ", "");
    // A seen ending shows its own scene in small, one still waiting its lock.
    gfx::Control* icon = nullptr;
    if (unlocked) {
      icon = row->make_child<StandInPicture>("bad_ending", Value{{"ending", get_string(cell, "id")}}, "Icon");
      icon->set_custom_minimum_size({96, 64});
    } else {
      icon = row->make_child<StandInIcon>(StandInIcons::key("thing", "lock"), "Icon");
      icon->set_custom_minimum_size({64, 64});
    }
    icon->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    KitText::add(row, TextRole::Tag, name)
        ->tinted(unlocked ? UIStyle::COLOR_INK : UIStyle::COLOR_CRACKED_EARTH)
        ->wrapping()
        ->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  }

  // The ways back; no button art is packaged, so each is a drawn stamp button.
  const float vw = viewport() != nullptr && viewport()->size().x > 0 ? viewport()->size().x : 1080.f;
  // Leaves 56 units beside the button and holds the result between 420 and 980: a viewport of 1080
  // gives 1024, cut to 980, and one of 720 gives 664. One of 400 gives 344, raised to 420.
  const float width = std::max(420.f, std::min(vw - 56.f, 980.f));
  for (const Value& row : array_ref(view_, "huimeng_actions")) {
    const std::string id = get_string(row, "id");
    auto* b = page->make_child<gfx::Button>(get_string(row, "title") + "\n" + get_string(row, "description"),
                                            ("Action_" + id).c_str());
    b->set_font(UIStyle::sans_bold_font(), 32);
    // The second bound is the viewport less the side margins of the wash container, so the lower
    // limit of 420 cannot push a button past them on a very narrow screen. A change to those
    // margins has to be repeated here.
    b->set_custom_minimum_size({std::min(width, vw - 2 * (UIStyle::SAFE_MARGIN_LEFT - 28.f)), 136});
    b->set_tooltip_text(get_string(row, "description"));
    const bool primary = get_string(row, "type") == "primary";
    ButtonLook::kind(primary ? "primary" : "secondary")
        .pressed(UIStyle::button_style("primary"))
        .text(primary ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK)
        .apply(b);
    if (id == "rewarded_rewind") {
      auto* badge = page->make_child<gfx::PanelContainer>("AdBadge");
      badge->set_style(PaperPanel::parchment(UIStyle::COLOR_GRAIN_GOLD, UIStyle::COLOR_FRAME_DARK, 10));
      KitText::add(badge, TextRole::Tag, REWARDED_BADGE)
          ->tinted(UIStyle::COLOR_STORY_GOLD)
          ->wrapping()
          ->set_h_align(gfx::HAlign::Center);
      // The badge was added after its button, so it is moved up one place to stand above it. With
      // 12 children the button is at 10 and the badge at 11; moving the badge to 10 pushes the
      // button down to 11.
      page->move_child(badge, int64_t(page->get_child_count()) - 2);
    }
    // The row is captured by value, since the loop variable refers into view_, which the next
    // apply_view replaces while the button may still exist.
    b->pressed.connect(this, [this, row] { on_action_selected(row); });
  }
  // Empty space that lets the last action scroll clear of the bottom edge.
  auto* strip = page->make_child<gfx::Control>("BottomStrip");
  strip->set_custom_minimum_size({0, 80});
}

// ============================================================================
// Actions and ad outcomes
// ============================================================================

void EndingScreen::on_action_selected(const Value& row) {
  // Rows of both layouts arrive here and are told apart by id alone; an id not listed below does
  // nothing.
  const std::string id = get_string(row, "id");
  if (id == "continue_management") {
    RouteRequest::navigate(this, "village_home", Value::object(), false);
  } else if (id == "to_village") {
    RouteRequest::navigate(this, "village_overview", Value::object(), false);
  } else if (id == "enter_monthly_council") {
    RouteRequest::navigate(this, "period_council", Value::object(), false);
  } else if (id == "rewind_checkpoint" || id == "restart_with_memory") {
    Value command = get_dict(row, "command");
    // A command carried by the row wins, with whatever fields it holds. The fallback has just a
    // type, matched to the id.
    if (command.empty())
      command =
          Value{{"type", id == "rewind_checkpoint" ? "run.rewind_checkpoint" : "run.restart_with_memory"}};
    // The command has to go out before the navigation, which depends on the state it leaves. Its
    // result is not read here, and without a hub only the navigation is requested.
    if (hub_ != nullptr) hub_->dispatch(command);
    // The router lets this through only when the run plays again.
    RouteRequest::navigate(this, "village_home", Value::object(), false);
  } else if (id == "rewarded_rewind") {
    // Only announces the wish, with the row's checkpoint id: nothing is rewound and the page stays
    // as it is.
    rewarded_rewind_requested.emit(get_string(row, "checkpoint_id"));
  } else if (id == "restart") {
    RouteRequest::restart_game(this);
  } else if (id == "focus_collection") {
    collection_focused_ = true;
    // The card exists only on the bad-ending page; on the shell page the pointer is null and just
    // the flag is set.
    if (collection_card_ != nullptr) collection_card_->set_self_modulate({1.08f, 0.98f, 0.82f, 1.f});
  }
}

void EndingScreen::on_rewarded_rewind_request_failed(const Value& result) {
  // Shows the message the result carries, or a general one asking to try again later. The page and
  // its buttons are left alone, so the player can choose again.
  RouteRequest::titled_toast(this, AD_TOAST_TITLE,
                             ViewReads::text(result, "message", "广告暂时无法播放，请稍后再试"));
}

void EndingScreen::on_rewarded_rewind_closed() {
  // Closing the ad grants no rewind: the player is told so, and neither a command nor a navigation
  // follows.
  RouteRequest::titled_toast(this, AD_TOAST_TITLE, "广告已关闭，本次未发放回梦。");
}

}  // namespace tv::ui
