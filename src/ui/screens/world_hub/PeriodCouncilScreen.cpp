/*
 * Builds a scrolling council page under a fixed header and sends the choices made on it to the
 * hub. The frame is built once, when the node becomes ready; after that, refresh turns the hub's
 * snapshot into view_, and rebuild discards the scrolled content and makes it again from view_.
 * Policy taps go through set_policy_to, which dispatches a command and refreshes whatever the
 * outcome. The page's closing actions either go back or dispatch and move on to the next screen.
 * Refusals are written into the summary label, a pointer that lasts only until the next rebuild,
 * so they must be written after any refresh.
 */
#include "ui/screens/world_hub/PeriodCouncilScreen.h"

// Sections: risk looks · construction and the router · refresh · sections of
// the page · handlers.

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/components/world_hub/SceneStandIn.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/period/PeriodCouncilViewModel.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

constexpr const char* PANEL_ART = "assets/images/transparent/26_yuedu/yuedu_panel.png";
constexpr const char* PAPER_ART = "assets/images/transparent/26_yuedu/yuedu_paper.png";
constexpr const char* BACKGROUND_ART = "assets/images/transparent/21_bg/bg_village.png";
constexpr const char* CHOSEN_STAMP_ART = "assets/images/transparent/26_yuedu/yuedu_chosen.png";
constexpr const char* WEATHER_ICON = "assets/images/transparent/02_survival/046_weather_cloudy.png";
// Sets the hero card's minimum height and, through the caption's share of it, the height of the
// caption band, so changing it moves both.
constexpr float HERO_HEIGHT = 300;

// The same content_margin goes to the picture and to the drawn parchment that replaces it, so a
// missing picture doesn't shift what lies inside the card.
gfx::StyleBox panel_box(float content_margin) {
  return PaperPanel::picture_or(
      PANEL_ART, 30, 30, content_margin,
      PaperPanel::parchment(UIStyle::COLOR_CRACKED_EARTH, UIStyle::COLOR_CARD_PAPER, content_margin));
}

// Both looks keep radius 10 and margin 14 and differ in colours and border width, so an option's
// texts keep the same inset whether it is chosen or not.
gfx::StyleBoxFlat option_box(bool active) {
  if (active)
    return PaperPanel::board({.fill = UIStyle::COLOR_COUNCIL_CHOSEN,
                              .border = UIStyle::COLOR_STAMP_RED,
                              .border_width = 2,
                              .radius = 10,
                              .margin = 14});
  return PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER.with_alpha(0.45f),
                            .border = UIStyle::COLOR_CRACKED_EARTH.with_alpha(0.6f),
                            .border_width = 1,
                            .radius = 10,
                            .margin = 14});
}

// The margin is the inset between the card's edge and its content. The hero passes 0 so that its
// picture reaches the edge, the denser cards pass 16, and the ten-day section takes the default of
// 20.
gfx::PanelContainer* card(gfx::Control* parent, const std::string& name, float margin = 20.f) {
  auto* panel = parent->make_child<gfx::PanelContainer>(name);
  panel->set_style(panel_box(margin));
  return panel;
}

// Every control of the page that is not a button passes the pointer on, so a
// drag over a card or a text reaches the scroll container.
void pass_through(gfx::Control* c) {
  // Stops at a button without visiting its children, so a button and whatever lies inside it keep
  // the filters they were given. A button that should also let drags through has to be set to Pass
  // where it is made.
  if (dynamic_cast<gfx::Button*>(c) != nullptr) return;
  // This overrides whatever filter a section chose earlier: the hero's picture, made with Ignore,
  // ends up with Pass once the page is rebuilt.
  c->set_mouse_filter(gfx::MouseFilter::Pass);
  for (Node* child : c->get_children())
    if (auto* cc = dynamic_cast<gfx::Control*>(child)) pass_through(cc);
}

}  // namespace

// ============================================================================
// Risk looks
// ============================================================================

PeriodCouncilScreen::RiskLook PeriodCouncilScreen::risk_look(const std::string& risk_title,
                                                             const std::string& level,
                                                             const std::string& body) {
  // The three known titles get fixed wording, and the body passed in is ignored for them. "粮市目光"
  // at "偏高" gives "粮价", "官仓盯防" and the glyph "粮"; at "中等" the description becomes "价格波动". An
  // unknown title keeps its own title and body and takes its first character as the glyph.
  const bool high = level == "偏高";
  if (risk_title == "粮市目光") return {"粮价", high ? "官仓盯防" : "价格波动", "粮"};
  if (risk_title == "夜袭影子") return {"流寇", high ? "活动频繁" : "暂无动向", "寇"};
  if (risk_title == "庄内人心") return {"民怨", high ? "人心惶惶" : "庄内安稳", "怨"};
  return {risk_title, body, text_left(risk_title, 1)};
}

// Sorts a level word into one of three tag colours by exact match. A word outside both lists, an
// empty one included, falls through to green, so a new warning level has to be added here before
// its tag can stand out.
std::string PeriodCouncilScreen::level_tier(const std::string& level) {
  if (level == "偏高" || level == "极高" || level == "严峻") return "red";
  if (level == "中等" || level == "偏温" || level == "注意") return "ochre";
  return "green";
}

// ============================================================================
// Construction and the router
// ============================================================================

PeriodCouncilScreen::PeriodCouncilScreen() : gfx::Control("PeriodCouncilScreen") {
  set_full_rect();
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
}

// The shell has to exist before the first refresh, because refresh fills content_ and date_label_,
// which the shell creates. With no hub yet, the page shows its header over an empty scroll area.
void PeriodCouncilScreen::_ready() {
  set_meta(RoutedScreen::OWNS_PAGE_BACK_META, true);
  build_static_shell();
  if (hub_ != nullptr) refresh();
}

// The parameters are not used; the page takes its data from the hub. A call before the node is
// ready does nothing, because _ready does the first refresh itself.
void PeriodCouncilScreen::setup(const Value& /*params*/) {
  if (is_node_ready() && hub_ != nullptr) refresh();
}

// Gives what the label shows at the moment: the view's summary, or the text of a refusal written
// over it. Before the first rebuild there is no label and the result is empty.
std::string PeriodCouncilScreen::summary_text() const { return summary_ != nullptr ? summary_->text() : ""; }

void PeriodCouncilScreen::build_static_shell() {
  for (Node* child : get_children()) {
    // remove_child hands back ownership, and the empty deferred call holds on to it, so the child
    // outlives this loop and goes when the call has run.
    std::shared_ptr<Node> held = remove_child(child);
    call_deferred([held] {});
  }
  // The layers are made from back to front: background, wash, scroll area, then header. The two at
  // the back ignore the pointer.
  auto* background = make_child<gfx::TextureRect>(nullptr, "CouncilBackground");
  background->set_full_rect();
  background->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  background->set_mouse_filter(gfx::MouseFilter::Ignore);
  background->set_modulate(UIStyle::COLOR_COUNCIL_BACKGROUND_TINT);
  if (gfx::TextureRef tex = UIStyle::load_texture(BACKGROUND_ART)) {
    background->set_texture(tex);
  } else {
    // Without the village picture, the page lies on dark wood.
    auto* wood = background->make_child<gfx::ColorRect>(UIStyle::COLOR_COUNCIL_WOOD, "BackgroundFill");
    wood->set_full_rect();
    wood->set_mouse_filter(gfx::MouseFilter::Ignore);
  }
  auto* wash = make_child<gfx::ColorRect>(UIStyle::COLOR_COUNCIL_WASH, "PaperWash");
  wash->set_full_rect();
  wash->set_mouse_filter(gfx::MouseFilter::Ignore);

  scroll_ = make_child<gfx::ScrollContainer>("CouncilScroll");
  scroll_->set_full_rect();
  // The scroll area starts exactly where the header strip ends. Both edges use HEADER_HEIGHT, so
  // content scrolls away at the header's lower edge instead of passing beneath it.
  scroll_->set_offset(gfx::Side::Top, HEADER_HEIGHT);
  scroll_->set_horizontal_enabled(false);
  scroll_->set_show_bars(true);
  // Refresh replaces only what is inside this column. The header and the scroll container stay, so
  // nodes kept in the shell can be held across refreshes, while those made under content_ cannot.
  content_ = scroll_->make_child<gfx::VBoxContainer>("CouncilContent");
  content_->set_separation(20);
  content_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content_->set_mouse_filter(gfx::MouseFilter::Pass);

  auto* header_layer = make_child<gfx::Control>("CouncilHeaderLayer");
  header_layer->set_anchors_preset(gfx::LayoutPreset::TopWide);
  header_layer->set_offset(gfx::Side::Bottom, HEADER_HEIGHT);
  header_layer->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* band = header_layer->make_child<gfx::ColorRect>(UIStyle::COLOR_COUNCIL_HEADER, "HeaderBand");
  band->set_full_rect();
  band->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* header = header_layer->make_child<gfx::HBoxContainer>("CouncilHeader");
  header->set_full_rect();
  // Right and bottom offsets are negative because they are measured inward from those edges. With
  // 20 above and 16 below, the 112-high back button needs HEADER_HEIGHT to be at least 148 to fit.
  header->set_offset(gfx::Side::Left, 24);
  header->set_offset(gfx::Side::Right, -24);
  header->set_offset(gfx::Side::Top, 20);
  header->set_offset(gfx::Side::Bottom, -16);
  header->set_separation(18);
  header->set_mouse_filter(gfx::MouseFilter::Ignore);

  auto* back = header->make_child<gfx::Button>("", "BackButton");
  back->set_custom_minimum_size({112, 112});
  back->set_focus_mode(gfx::FocusMode::None);
  back->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  ButtonLook::of(UIStyle::back_button_style("normal"))
      .pressed(UIStyle::back_button_style("pressed"))
      .apply(back);
  auto* back_icon = back->make_child<HubIcon>("BackIcon", "返");
  back_icon->set_full_rect();
  back_icon->set_picture(PeriodCouncilViewModel::BACK_TEXTURE, "返");
  back_icon->set_disc_color(UIStyle::COLOR_STAMP_RED);
  back->pressed.connect(this, [this] { on_back_pressed(); });

  auto* titles = header->make_child<gfx::VBoxContainer>("TitleColumn");
  // Takes the width left beside the back button, which gives the calendar line its room.
  titles->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  titles->set_alignment(gfx::BoxAlignment::Center);
  titles->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* title_row = titles->make_child<gfx::HBoxContainer>("TitleRow");
  title_row->set_separation(12);
  title_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  // The title art carries "月度议事厅"; without it the words themselves.
  auto* title_art = title_row->make_child<gfx::TextureRect>(nullptr, "TitleImage");
  title_art->set_mouse_filter(gfx::MouseFilter::Ignore);
  if (gfx::TextureRef tex = UIStyle::load_texture(PeriodCouncilViewModel::TITLE_IMAGE)) {
    title_art->set_texture(tex);
  } else {
    // The picture node stays in the row under its name but hidden, and the written title is added
    // after it, ahead of the seal.
    title_art->hide();
    KitText::add(title_row, TextRole::Title, "月度议事厅", "TitleText")
        ->sized(56)
        ->tinted(UIStyle::COLOR_STORY_GOLD);
  }
  auto* seal = title_row->make_child<HubIcon>("TitleSeal", "议");
  seal->set_custom_minimum_size({64, 64});
  seal->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  seal->set_disc_color(UIStyle::COLOR_STAMP_RED);
  seal->set_square(true);
  seal->set_picture(PeriodCouncilViewModel::SUBTITLE_SEAL, "议");
  // Starts empty and belongs to the shell, so refresh changes its text in place instead of making
  // it again.
  date_label_ =
      KitText::add(titles, TextRole::Tag, "", "CalendarText")->sized(24)->tinted(UIStyle::COLOR_STORY_TEXT);
  date_label_->set_ellipsis(true);
}

// ============================================================================
// Refresh
// ============================================================================

void PeriodCouncilScreen::refresh() {
  // content_ is null until the shell has been built, and hub_ may not be set yet. Either case
  // leaves the page as it is.
  if (hub_ == nullptr || content_ == nullptr) return;
  // The sections read view_ and not the hub, so one rebuild draws from a single snapshot. It has
  // to be assigned before rebuild runs.
  view_ = PeriodCouncilViewModel::build_view(*hub_->snapshot());
  date_label_->set_text(fmt("%s · %s", R::text(view_, "date_text"), R::text(view_, "turn_text")));
  rebuild();
}

void PeriodCouncilScreen::rebuild() {
  // The old page leaves the tree now (its names are taken again at once) and
  // is freed at the end of the frame: the button that asked may be in it.
  for (Node* child : content_->get_children()) {
    // The tap handlers are stored on the buttons being removed here, and set_policy_to reaches
    // this point from inside one of them. Dropping the last reference at once would destroy that
    // handler while it is still running.
    std::shared_ptr<Node> held = content_->remove_child(child);
    call_deferred([held] {});
  }
  // The label it pointed to has just left the page. Clearing it keeps write_refusal and
  // summary_text off a dead node until make_summary sets it again.
  summary_ = nullptr;
  using Maker = gfx::Control* (PeriodCouncilScreen::*)(gfx::Control*);
  // The order of this table is the order down the page. A new section needs a maker that takes its
  // parent, and a name for the margin that wraps it.
  const std::pair<Maker, const char*> sections[] = {
      {&PeriodCouncilScreen::make_hero, "HeroMargin"},
      {&PeriodCouncilScreen::make_policy_grid, "PolicyMargin"},
      {&PeriodCouncilScreen::make_ten_day_section, "TenDayMargin"},
      {&PeriodCouncilScreen::make_forecast_row, "ForecastMargin"},
      {&PeriodCouncilScreen::make_summary, "SummaryMargin"},
      {&PeriodCouncilScreen::make_action_row, "ActionsMargin"},
  };
  // Each maker adds its own root to the margin it is given, so the pointer it returns isn't needed
  // here.
  for (const auto& [make, name] : sections) {
    auto* margin = content_->make_child<gfx::MarginContainer>(name);
    margin->set_margin(gfx::Side::Left, 18);
    margin->set_margin(gfx::Side::Right, 18);
    (this->*make)(margin);
  }
  // Leaves 28 units free below the action row when the page is scrolled to its end.
  auto* spacer = content_->make_child<gfx::Control>("BottomSpacer");
  spacer->set_custom_minimum_size({0, 28});
  // Runs last because it changes only controls that already exist; anything added to content_
  // afterwards would keep its own filter and could stop a drag.
  pass_through(content_);
}

// ============================================================================
// Sections of the page
// ============================================================================

gfx::Control* PeriodCouncilScreen::make_hero(gfx::Control* parent) {
  auto* hero = card(parent, "CouncilHeroCard", 0);
  hero->set_custom_minimum_size({0, HERO_HEIGHT});
  auto* frame = hero->make_child<gfx::Control>("HeroFrame");
  // The picture is scaled to cover the frame, so it can be larger than the frame in one direction;
  // the clip cuts off the excess.
  frame->set_clip_contents(true);
  auto* image = frame->make_child<gfx::TextureRect>(nullptr, "CouncilHeroImage");
  image->set_full_rect();
  image->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
  image->set_mouse_filter(gfx::MouseFilter::Ignore);
  const std::string path = R::text(view_, "hero_image");
  // An empty path skips the load and takes the same branch as a picture that fails to load, so the
  // hero always shows something.
  gfx::TextureRef tex = path.empty() ? nullptr : UIStyle::load_texture(path);
  if (tex) {
    image->set_texture(tex);
  } else {
    // Without the illustration, the manor drawn in the palette at dusk.
    image->hide();
    auto* drawn = frame->make_child<SceneStandIn>("manor", "HeroStandIn");
    drawn->set_full_rect();
    drawn->set_dusk(0.35f);
  }
  auto* shade = frame->make_child<gfx::ColorRect>(UIStyle::COLOR_COUNCIL_HERO_SHADE, "HeroShade");
  shade->set_full_rect();
  // The caption's band ends at 0.96 of the card and starts at 0.70; where the caption wraps to more
  // lines than that holds (a narrow phone) the band grows up the picture, never past its foot.
  auto* band = frame->make_child<gfx::VBoxContainer>("HeroCaptionBand");
  band->set_anchor(gfx::Side::Left, 0);
  band->set_anchor(gfx::Side::Right, 1);
  // The band reaches from the card's top to 0.96 and packs its content at the end, so extra
  // caption lines take up the free space above rather than spilling below.
  band->set_anchor(gfx::Side::Top, 0);
  band->set_anchor(gfx::Side::Bottom, 0.96f);
  band->set_offset(gfx::Side::Left, 24);
  band->set_offset(gfx::Side::Right, -24);
  band->set_alignment(gfx::BoxAlignment::End);
  band->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* caption = KitText::add(band, TextRole::Heading, R::text(view_, "hero_caption"), "HeroCaption")
                      ->sized(UIStyle::FONT_BODY)
                      ->tinted(UIStyle::COLOR_CARD_PAPER)
                      ->wrapping();
  caption->set_h_align(gfx::HAlign::Center);
  caption->set_outline(3, UIStyle::COLOR_INK);
  // Comes to 300 × 0.26 = 78. The band ends at 288, so a short caption's box starts at 210, which
  // is 0.70 of the card.
  caption->set_custom_minimum_size({0, HERO_HEIGHT * (0.96f - 0.70f)});
  return hero;
}

// Builds one option as a panel and returns the button laid over it. The button has no action yet:
// the caller connects it. The button takes the given name and the panel takes "Card" plus that
// name, so both can be found. An empty body adds no label, which is how the ten-day options stay
// one title tall.
gfx::Button* PeriodCouncilScreen::make_option_button(gfx::Control* parent, const std::string& name,
                                                     const std::string& title, const std::string& body,
                                                     bool active) {
  // The card sizes itself to its texts; a clear button over it takes the tap.
  auto* panel = parent->make_child<gfx::PanelContainer>("Card" + name);
  panel->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  panel->set_style(option_box(active));
  // The mark, the title and the stamp share a row; the body runs the card's
  // whole width under them, so a narrow column leaves no word alone on a line.
  auto* column = panel->make_child<gfx::VBoxContainer>("OptionColumn");
  column->set_separation(4);
  column->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* row = column->make_child<gfx::HBoxContainer>("OptionRow");
  row->set_separation(10);
  row->set_mouse_filter(gfx::MouseFilter::Ignore);
  KitText::add(row, TextRole::Tag, active ? "●" : "○", "Mark")
      ->sized(24)
      ->tinted(active ? UIStyle::COLOR_INK : UIStyle::COLOR_CRACKED_EARTH)
      ->set_v_align(gfx::VAlign::Top);
  auto* texts = row->make_child<gfx::VBoxContainer>("OptionTexts");
  // Takes the row's spare width, so the mark stays at the left and the stamp, when there is one,
  // is pushed to the right edge.
  texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  texts->set_mouse_filter(gfx::MouseFilter::Ignore);
  KitText::add(texts, TextRole::Tag, title, "OptionTitle")->sized(26)->wrapping();
  if (active) {
    auto* stamp = row->make_child<HubIcon>("ChosenStamp", "定");
    stamp->set_custom_minimum_size({48, 48});
    stamp->set_v_size_flags(gfx::SIZE_SHRINK_BEGIN);
    stamp->set_disc_color(UIStyle::COLOR_STAMP_RED);
    stamp->set_picture(CHOSEN_STAMP_ART, "定");
  }
  if (!body.empty())
    KitText::add(column, TextRole::Body, body, "OptionBody")
        ->sized(22)
        ->tinted(UIStyle::COLOR_MUD_WALL)
        ->wrapping();
  // Made after the text column so that it lies on top of it. It has no text of its own; what the
  // player reads is on the panel beneath.
  auto* b = panel->make_child<gfx::Button>("", name);
  b->set_focus_mode(gfx::FocusMode::None);
  // pass_through skips buttons, so this has to be set here. Without it, a drag begun on an option
  // would not reach the scroll container, and options cover much of the page.
  b->set_mouse_filter(gfx::MouseFilter::Pass);
  b->set_tooltip_text(title);
  // The normal look is empty so the panel shows through. The pressed look uses the panel's radius
  // of 10, so the highlight follows its corners.
  ButtonLook::of(gfx::StyleBoxEmpty{})
      .pressed(PaperPanel::board({.fill = UIStyle::COLOR_COUNCIL_OPTION_PRESSED, .radius = 10}))
      .apply(b);
  return b;
}

gfx::Control* PeriodCouncilScreen::make_policy_grid(gfx::Control* parent) {
  auto* grid = parent->make_child<gfx::GridContainer>("PolicyGrid");
  grid->set_columns(2);
  grid->set_h_separation(16);
  grid->set_v_separation(16);
  // Entries that are not objects are passed over, so they leave no gap in the two-column grid.
  // Expanding the cards lets them share the row's width.
  for (const Value& group : R::list(view_, "policy_groups"))
    if (group.is_object()) make_policy_card(grid, group)->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  return grid;
}

gfx::Control* PeriodCouncilScreen::make_policy_card(gfx::Control* grid, const Value& group) {
  // The category does two jobs: it names the card and its first open option, and it goes into the
  // command when an option brings none. Two groups with the same category would therefore share
  // node names.
  const std::string category = R::text(group, "category");
  auto* panel = card(grid, "PolicyCard_" + category, 16);
  auto* column = panel->make_child<gfx::VBoxContainer>("PolicyColumn");
  column->set_separation(10);
  auto* top = column->make_child<gfx::HBoxContainer>("PolicyTop");
  top->set_separation(10);
  const std::string title = R::text(group, "title", "方针");
  auto* icon = top->make_child<HubIcon>("PolicyIcon", text_left(title, 1));
  icon->set_custom_minimum_size({44, 44});
  icon->set_disc_color(UIStyle::COLOR_OLD_WOOD);
  icon->set_picture(R::text(group, "icon"), text_left(title, 1));
  KitText::add(top, TextRole::Title, title, "PolicyTitle")->sized(32);
  auto* rule = column->make_child<gfx::ColorRect>(UIStyle::COLOR_CRACKED_EARTH.with_alpha(0.5f), "Rule");
  rule->set_custom_minimum_size({0, 2});
  // The first option not in force is named after the category, and the others after their own id.
  // With options a (active), b and c, the buttons are Option_a, PolicyButton_<category> and
  // Option_c. This gives one steady name for a choice that can still be made, whichever option is
  // active.
  bool named_first = false;
  for (const Value& option : R::list(group, "options")) {
    if (!option.is_object()) continue;
    const bool active = R::flag(option, "active");
    const std::string name =
        !active && !named_first ? "PolicyButton_" + category : "Option_" + R::text(option, "id");
    if (!active && !named_first) named_first = true;
    gfx::Button* b =
        make_option_button(column, name, R::text(option, "title"), R::text(option, "body"), active);
    // The handler runs long after this loop has ended, so it keeps a Value of its own instead of
    // the loop's reference.
    const Value chosen = option;
    b->pressed.connect(this, [this, category, chosen] { set_policy_to(category, chosen); });
  }
  return panel;
}

gfx::Control* PeriodCouncilScreen::make_ten_day_section(gfx::Control* parent) {
  const Value& ten_day = R::section(view_, "ten_day");
  auto* panel = card(parent, "TenDaySection");
  auto* column = panel->make_child<gfx::VBoxContainer>("TenDayColumn");
  column->set_separation(10);
  // When nothing is set for these ten days, the section is empty and the heading reads "本旬侧重 ·
  // 尚未议定".
  const Value& current = R::section(ten_day, "current");
  KitText::add(column, TextRole::Title,
               fmt("本旬侧重 · %s", current.empty() ? std::string("尚未议定") : R::text(current, "title")),
               "TenDayHeading")
      ->sized(32)
      ->wrapping();
  KitText::add(column, TextRole::Body, TEN_DAY_HINT, "TenDayHint")
      ->sized(22)
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  // The options of all groups run on in one grid of three columns, with no break between groups.
  // That is why each title carries its group's title in front.
  auto* grid = column->make_child<gfx::GridContainer>("TenDayGrid");
  grid->set_columns(3);
  grid->set_h_separation(10);
  grid->set_v_separation(10);
  for (const Value& group : R::list(ten_day, "groups")) {
    if (!group.is_object()) continue;
    const std::string category = R::text(group, "category");
    const std::string group_title = R::text(group, "title", "方针");
    for (const Value& option : R::list(group, "options")) {
      if (!option.is_object()) continue;
      gfx::Button* b = make_option_button(grid, "TenDay_" + R::text(option, "id"),
                                          fmt("%s · %s", group_title, R::text(option, "title")), "",
                                          R::flag(option, "active"));
      const Value chosen = option;
      // Shares its handler with the monthly policies. What sets a ten-day choice apart is the
      // command the option carries, since the fallback built in the handler is the monthly one.
      b->pressed.connect(this, [this, category, chosen] { set_policy_to(category, chosen); });
    }
  }
  return panel;
}

gfx::Control* PeriodCouncilScreen::make_forecast_row(gfx::Control* parent) {
  auto* row = parent->make_child<gfx::HBoxContainer>("ForecastRow");
  row->set_separation(16);
  make_risk_card(row);
  make_income_card(row);
  return row;
}

gfx::Control* PeriodCouncilScreen::make_risk_card(gfx::Control* row) {
  auto* panel = card(row, "RiskForecastCard", 16);
  panel->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // Equal ratios on the two expanding cards split the row's spare width evenly between the
  // forecast and the income card.
  panel->set_stretch_ratio(1);
  auto* column = panel->make_child<gfx::VBoxContainer>("RiskColumn");
  column->set_separation(6);
  KitText::add(column, TextRole::Title, "风险预报", "RiskTitle")
      ->sized(32)
      ->wrapping()
      ->set_h_align(gfx::HAlign::Center);
  // The date line falls back to "本月趋势" so that the brackets are never empty.
  const std::string date = R::text(view_, "date_text");
  KitText::add(column, TextRole::Body, fmt("— (%s) —", date.empty() ? std::string("本月趋势") : date),
               "RiskSub")
      ->sized(20)
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping()
      ->set_h_align(gfx::HAlign::Center);
  auto* indicators = column->make_child<gfx::GridContainer>("RiskHBox");
  indicators->set_columns(2);
  indicators->set_h_separation(8);
  indicators->set_v_separation(8);
  // Adds one cell to the grid: title, icon, description and a coloured level tag. The weather and
  // the risks both go through it, so they keep the same layout.
  auto indicator = [indicators](const std::string& title, const std::string& desc, const std::string& level,
                                const std::string& icon_path, const std::string& glyph) {
    auto* cell = indicators->make_child<gfx::VBoxContainer>("RiskIndicator");
    cell->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    cell->set_separation(2);
    KitText::add(cell, TextRole::Tag, title, "IndicatorTitle")
        ->sized(22)
        ->wrapping()
        ->set_h_align(gfx::HAlign::Center);
    auto* icon = cell->make_child<HubIcon>("IndicatorIcon", glyph);
    icon->set_custom_minimum_size({0, 52});
    icon->set_disc_color(UIStyle::COLOR_MUD_WALL);
    icon->set_picture(icon_path, glyph);
    auto* d =
        KitText::add(cell, TextRole::Body, desc, "IndicatorDesc")->sized(20)->tinted(UIStyle::COLOR_MUD_WALL);
    d->set_h_align(gfx::HAlign::Center);
    // The description is cut with an ellipsis instead of wrapping, so a long one leaves the tags
    // in a row level with each other.
    d->set_clip_text(true);
    d->set_ellipsis(true);
    // The colour comes from the level as given, before the label's own fallback. An empty level is
    // written as "偏低" and its tag is green, so the two agree.
    const std::string tier = level_tier(level);
    auto* tag = cell->make_child<gfx::PanelContainer>("LevelTag");
    tag->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    tag->set_style(PaperPanel::board({.fill = tier == "red"     ? UIStyle::COLOR_COUNCIL_TAG_RED
                                              : tier == "ochre" ? UIStyle::COLOR_COUNCIL_TAG_OCHRE
                                                                : UIStyle::COLOR_COUNCIL_TAG_GREEN,
                                      .border = tier == "red"     ? UIStyle::COLOR_COUNCIL_TAG_RED_LINE
                                                : tier == "ochre" ? UIStyle::COLOR_COUNCIL_TAG_OCHRE_LINE
                                                                  : UIStyle::COLOR_COUNCIL_TAG_GREEN_LINE,
                                      .border_width = 2,
                                      .radius = 16,
                                      .margin_x = 12,
                                      .margin_y = 2}));
    KitText::add(tag, TextRole::Tag, level.empty() ? std::string("偏低") : level, "LevelText")
        ->sized(18)
        ->tinted(UIStyle::COLOR_CARD_PAPER);
  };
  // The weather always takes the first cell. With no forecast in the view it reads "寒潮将至" at "偏冷",
  // a level in neither list of level_tier, so its tag is green.
  const Value& weather = R::section(view_, "weather_forecast");
  indicator("天气", R::text(weather, "desc", "寒潮将至"), R::text(weather, "level", "偏冷"), WEATHER_ICON,
            "云");
  for (const Value& risk : R::list(view_, "risk_forecast")) {
    if (!risk.is_object()) continue;
    const std::string level = R::text(risk, "level");
    // The wording and the tag are worked out separately from the same level. "夜袭影子" at "中等" reads
    // "流寇" and "暂无动向", with an ochre tag.
    const RiskLook look = risk_look(R::text(risk, "title"), level, R::text(risk, "body"));
    indicator(look.title, look.description, level, R::text(risk, "badge"), look.glyph);
  }
  return panel;
}

gfx::Control* PeriodCouncilScreen::make_income_card(gfx::Control* row) {
  auto* panel = card(row, "ProjectedChangeCard", 16);
  panel->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  panel->set_stretch_ratio(1);
  auto* column = panel->make_child<gfx::VBoxContainer>("IncomeColumn");
  column->set_separation(6);
  KitText::add(column, TextRole::Title, "预计收支", "IncomeTitle")
      ->sized(32)
      ->wrapping()
      ->set_h_align(gfx::HAlign::Center);
  KitText::add(column, TextRole::Body, "— (下月预计变化) —", "IncomeSub")
      ->sized(20)
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping()
      ->set_h_align(gfx::HAlign::Center);
  auto* grid = column->make_child<gfx::GridContainer>("IncomeGrid");
  grid->set_columns(1);
  grid->set_v_separation(8);
  for (const Value& change : R::list(view_, "projected_changes")) {
    if (!change.is_object()) continue;
    const std::string label = R::text(change, "label");
    const std::string value = R::text(change, "value");
    auto* cell = grid->make_child<gfx::HBoxContainer>("IncomeCell");
    cell->set_separation(8);
    auto* icon = cell->make_child<HubIcon>("IncomeIcon", text_left(label, 1));
    icon->set_custom_minimum_size({40, 40});
    icon->set_disc_color(UIStyle::COLOR_OLD_WOOD);
    icon->set_picture(R::text(change, "icon"), text_left(label, 1));
    // The colour follows the first character of the text, not a number: "+120" is green, "-40" is
    // red, and "0" or any value without a leading sign is in ink. The view must therefore write
    // the plus sign for a gain to show as one.
    const Color color = starts_with(value, "+")   ? UIStyle::COLOR_LIFE_GREEN
                        : starts_with(value, "-") ? UIStyle::COLOR_FAMINE_RED
                                                  : UIStyle::COLOR_INK;
    cell->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    auto* t =
        KitText::add(cell, TextRole::Tag, fmt("%s %s", label, value), "IncomeText")->sized(22)->tinted(color);
    t->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    t->set_clip_text(true);
    t->set_ellipsis(true);
  }
  return panel;
}

gfx::Control* PeriodCouncilScreen::make_summary(gfx::Control* parent) {
  auto* panel = parent->make_child<gfx::PanelContainer>("CouncilSummary");
  panel->set_style(PaperPanel::picture_or(
      PAPER_ART, 30, 30, 20, PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 20)));
  // Kept as a member because refusals replace its text later. The next rebuild makes a new label
  // from the view, which clears the refusal.
  summary_ = KitText::add(panel, TextRole::Body, R::text(view_, "summary"), "SummaryText")->wrapping();
  return panel;
}

// Makes one button for each action in the view. The buttons are new after every rebuild, so the
// one for advance_period is registered as the guide target again each time.
gfx::Control* PeriodCouncilScreen::make_action_row(gfx::Control* parent) {
  auto* row = parent->make_child<gfx::HBoxContainer>("CouncilActions");
  row->set_alignment(gfx::BoxAlignment::Center);
  row->set_separation(24);
  for (const Value& action : R::list(view_, "actions")) {
    if (!action.is_object()) continue;
    const std::string id = R::text(action, "id");
    auto* b = row->make_child<gfx::Button>("", "CouncilAction_" + id);
    b->set_focus_mode(gfx::FocusMode::None);
    b->set_tooltip_text(fmt("%s\n%s", R::text(action, "title"), R::text(action, "description")));
    const std::string art = R::text(action, "texture");
    if (gfx::TextureRef tex = UIStyle::load_texture(art)) {
      b->set_custom_minimum_size({tex->width() * 1.25f, tex->height() * 1.25f});
      ButtonLook::of(UIStyle::texture_stylebox(art, 0.f, 0.f)).apply(b);
    } else {
      // The art carries the label; the stand-in writes it.
      b->set_custom_minimum_size({265 * 1.25f, 83 * 1.25f});
      const bool primary = R::text(action, "type") == "primary";
      ButtonLook::kind(primary ? "primary" : "secondary").apply(b);
      auto* label = KitText::add(b, TextRole::Title, R::text(action, "title"), "ActionTitle")
                        ->sized(34)
                        ->tinted(primary ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK);
      label->set_full_rect();
      label->set_h_align(gfx::HAlign::Center);
      label->set_v_align(gfx::VAlign::Center);
    }
    const Value chosen = action;
    b->pressed.connect(this, [this, chosen] { on_action_pressed(chosen); });
    // The month's objective on this page: its confirmation.
    if (id == "advance_period") GuideTargetRegistry::widgets().register_target(guide_ids::MAINLINE_ACTION, b);
  }
  return row;
}

// ============================================================================
// Handlers
// ============================================================================

void PeriodCouncilScreen::write_refusal(const Value& result, const char* fallback) {
  // There is nowhere to write until the summary section has been made, and the refusal is then
  // dropped.
  if (summary_ == nullptr) return;
  // The reason given in the result is preferred; the fallback covers a result that brings none.
  const std::string body = R::text(result, "body");
  summary_->set_text(body.empty() ? std::string(fallback) : body);
}

void PeriodCouncilScreen::set_policy_to(const std::string& category, const Value& option) {
  if (hub_ == nullptr) return;
  // An option's own command is sent as given. Without one, a command is built from the category
  // and the id: category "x" and id "y" become type calendar.set_period_policy, category "x",
  // policy_id "y".
  Value command = R::copy_dict(option, "command");
  if (command.empty())
    command = Value{
        {"type", "calendar.set_period_policy"}, {"category", category}, {"policy_id", R::text(option, "id")}};
  const Value result = hub_->dispatch(command);
  // Runs after a refusal too, so the marks show what the hub now holds. It must come before
  // write_refusal, because the rebuild replaces the summary label and would wipe out the message.
  refresh();
  // A result counts as refused when it is blocked, even if it also reports success.
  if (R::flag(result, "blocked") || !R::flag(result, "success")) write_refusal(result, POLICY_REFUSED);
}

void PeriodCouncilScreen::on_action_pressed(const Value& action) {
  const std::string id = R::text(action, "id");
  // Going back needs no hub and sends no command, so it is settled before the hub is checked.
  if (id == "return_adjust") return on_back_pressed();
  // An id that is neither of the two known ones does nothing, so a new action in the view needs a
  // branch here as well.
  if (id != "advance_period" || hub_ == nullptr) return;
  const Value result = hub_->dispatch(R::copy_dict(action, "command"));
  if (R::flag(result, "blocked") || !R::flag(result, "success")) {
    // There is no refresh on this path, so the label on the page is still the current one and the
    // message can be written straight into it.
    write_refusal(result, MONTH_REFUSED);
    return;
  }
  // Reached only once the hub has accepted the command. The page isn't refreshed, since it is
  // being left.
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to("chapter_ending", Value::object(), true);
}

// Serves both the header's back button and the return_adjust action, so the two leave the page in
// the same way. Nothing is dispatched, and policies already set stay set.
void PeriodCouncilScreen::on_back_pressed() {
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default("village_overview");
}

}  // namespace tv::ui
