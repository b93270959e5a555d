/*
 * Shows the view that TechTreeViewModel builds from a snapshot and sends tech commands back
 * through the hub. Control runs in a loop: a press dispatches a command, refresh() rebuilds view_,
 * and apply_view() redraws chips, tabs, cards, drawer content and actions from it. Cards and tabs
 * are replaced in each pass, so their presses put the refresh off by a frame, and work that needs
 * settled positions (connector lines, drawer height) runs some frames later. detail_open_ and
 * sliding_ hold the drawer's state and are shared by the layout, the slides and the way into the
 * page.
 */
#include "ui/screens/tech/TechTreeScreen.h"

// Sections: construction · set-up and refresh · applying the view · the
// tree and its lines · the drawer · actions and popups.

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ProgressBar.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/buttons/ActionChoiceList.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/tech/TechDetailHelpPopup.h"
#include "ui/components/workshop/WorkshopIcon.h"
#include "ui/components/world_hub/ResourceSourcePopup.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/screens/tech/TechConnectorLayer.h"
#include "ui/screens/tech/TechTreeNode.h"
#include "ui/settings/FontScaleServiceNode.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/tech/TechTreeViewModel.h"

namespace tv::ui {
namespace {

constexpr const char* BUTTONS = "assets/images/transparent/35_tech_v3/buttons/";
const gfx::Color GOLD = UIStyle::COLOR_TECH_GOLD;
const gfx::Color DIM = UIStyle::COLOR_TECH_DIM;
const gfx::Color LINE_GOLD = UIStyle::COLOR_TECH_LINE_GOLD;
const gfx::Color LINE_GREEN = UIStyle::COLOR_TECH_LINE_GREEN;
const gfx::Color LINE_GREY = UIStyle::COLOR_TECH_LINE_GREY;
constexpr int BODY = UIStyle::FONT_MIN_READABLE;

gfx::Button* flat_button(gfx::Control* parent, const std::string& text, const char* name, int size = BODY) {
  auto* b = parent->make_child<gfx::Button>(text, name);
  b->set_font(UIStyle::sans_bold_font(), size);
  ButtonLook::uniform(PaperPanel::style_of(PaperKind::Wood)).text(GOLD).apply(b);
  return b;
}

// Affordability plays no part here: an available node that cannot be paid for is green in the
// drawer, while its card shows amber.
gfx::Color state_color(const std::string& state) {
  if (state == "unlocked" || state == "available") return UIStyle::COLOR_LIFE_GREEN;
  if (state == "researching") return UIStyle::COLOR_STATUS_WARNING;
  return UIStyle::COLOR_DISABLED;
}

gfx::Color cost_color(const std::string& status) {
  if (status == "positive") return UIStyle::COLOR_LIFE_GREEN;
  if (status == "warning") return UIStyle::COLOR_STATUS_WARNING;
  return UIStyle::COLOR_INK;
}

}  // namespace

// This list is the gate in dispatch_tech(): a command type that is not in it never reaches the
// hub, so a new tech command must be added here as well.
const std::vector<std::string>& TechTreeScreen::tech_command_types() {
  static const std::vector<std::string> types = {"tech.select_node",       "tech.start_research",
                                                 "tech.complete_research", "tech.accelerate_research",
                                                 "tech.pause_research",    "tech.apply_fireseed_insight"};
  return types;
}

// ============================================================================
// Construction
// ============================================================================

TechTreeScreen::TechTreeScreen() : gfx::Control("TechTreeScreen") {
  set_full_rect();
  set_mouse_filter(gfx::MouseFilter::Ignore);
  set_meta(OWNS_PAGE_BACK_META, true);
  build();
  // A resize goes through the whole of apply_view(), because narrow and wide pages differ in card
  // sizes, columns and captions and not just in positions. It is connected after build(), when the
  // controls it works on exist.
  resized.connect(this, [this] { layout(); });
}

TechTreeScreen::~TechTreeScreen() { end_lifetime(); }

void TechTreeScreen::build() {
  // The page picture is not packaged: a deep ink board behind the tree.
  gfx::VBoxContainer* column = PaperPanel::page_column(this, UIStyle::COLOR_TECH_PAGE);

  auto* header = column->make_child<gfx::HBoxContainer>("Header");
  header->set_separation(18);
  auto* back = flat_button(header, "‹", "BackButton", 56);
  back->set_custom_minimum_size({96, 96});
  back->set_tooltip_text("返回村庄");
  back->pressed.connect(this, [this] {
    if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default("village_overview");
  });
  title_ = KitText::add(header, TextRole::Title, "薪火天工录", "TitleLabel")->sized(BODY + 28)->tinted(GOLD);
  title_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title_->set_v_align(gfx::VAlign::Center);
  auto* seal = header->add_child(std::make_unique<GlyphDisc>("识", "KnowledgeSeal"));
  seal->set_custom_minimum_size({64, 64});
  seal->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  seal->set_font(UIStyle::brush_title_font(), 36);
  seal->set_color(UIStyle::COLOR_CARD_PAPER);
  seal->set_disc_color(UIStyle::COLOR_FAMINE_RED);
  knowledge_ =
      KitText::add(header, TextRole::Tag, "知识点 0", "KnowledgeLabel")->sized(BODY + 4)->tinted(GOLD);
  knowledge_->set_v_align(gfx::VAlign::Center);

  // At most two chips a row: the research moods need the width.
  chips_ = column->make_child<gfx::GridContainer>("Chips");
  chips_->set_columns(2);
  chips_->set_h_separation(10);
  chips_->set_v_separation(10);

  auto* hero = column->make_child<gfx::PanelContainer>("Hero");
  hero->set_style(PaperPanel::board({.fill = UIStyle::COLOR_TECH_HERO_FILL,
                                     .border = UIStyle::COLOR_TECH_FRAME,
                                     .border_width = 3,
                                     .radius = 18,
                                     .margin = 20}));
  hero->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* hero_col = hero->make_child<gfx::VBoxContainer>("HeroColumn");
  hero_col->set_mouse_filter(gfx::MouseFilter::Ignore);
  hero_title_ = KitText::add(hero_col, TextRole::Title, "", "HeroTitle")->sized(BODY + 14)->tinted(GOLD);
  hero_body_ = KitText::add(hero_col, TextRole::Tag, "", "HeroBody")->tinted(DIM);
  hero_body_->set_autowrap(true);

  auto* summary = column->make_child<gfx::HBoxContainer>("Summary");
  summary->set_separation(12);
  // summary_ is filled in this order, and apply_view() pairs its captions and values with it by
  // index, so the order here and there must change together.
  for (const char* name : {"SummaryCompleted", "SummaryBonus", "SummaryAvailable"}) {
    auto* l = KitText::add(summary, TextRole::Tag, "", name)->tinted(GOLD);
    l->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    l->set_h_align(gfx::HAlign::Center);
    summary_.push_back(l);
  }

  tabs_ = column->make_child<gfx::GridContainer>("Tabs");
  tabs_->set_h_separation(4);
  tabs_->set_v_separation(4);

  tree_scroll_ = column->make_child<gfx::ScrollContainer>("TreeScroll");
  tree_scroll_->set_horizontal_enabled(false);
  tree_scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  tree_area_ = tree_scroll_->make_child<gfx::Control>("TreeArea");
  tree_area_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  tree_area_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Added before the rows, so the lines lie under the cards. Layer and rows both live in the tree
  // area and scroll with it, so scrolling needs no new lines.
  connectors_ = tree_area_->add_child(std::make_unique<TechConnectorLayer>());
  connectors_->set_full_rect();
  rows_ = tree_area_->make_child<gfx::VBoxContainer>("Rows");
  rows_->set_full_rect();
  rows_->set_offset(gfx::Side::Top, 16);  // room for the selected card's pulse under the tabs
  rows_->set_mouse_filter(gfx::MouseFilter::Ignore);
  // While the drawer is open the tree ends above it and scrolls, rather than lying under it.
  drawer_room_ = column->make_child<gfx::Control>("DrawerRoom");
  drawer_room_->set_mouse_filter(gfx::MouseFilter::Ignore);

  // The drawer is a child of the page, not of the column, so it can slide over the tree. Its z
  // index of 50 keeps it above the column and below the popups, which use 120.
  drawer_ = make_child<gfx::PanelContainer>("DetailDrawer");
  drawer_->set_style(PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER,
                                        .border = UIStyle::COLOR_TECH_FRAME,
                                        .border_width = 3,
                                        .radius = 24,
                                        .margin = 24}));
  drawer_->set_z_index(50);
  drawer_->hide();
  auto* dcol = drawer_->make_child<gfx::VBoxContainer>("DrawerColumn");
  dcol->set_separation(12);
  auto* fold = flat_button(dcol, "收起详情", "FoldButton", BODY);
  fold->set_custom_minimum_size({0, 72});
  // The button stays reachable while the drawer slides out. detail_open_ is already false by then,
  // so a press during the slide opens the drawer again.
  fold->pressed.connect(this, [this] {
    if (detail_open_)
      close_drawer(true);
    else
      open_drawer(true);
  });
  drawer_scroll_ = dcol->make_child<gfx::ScrollContainer>("DrawerScroll");
  drawer_scroll_->set_horizontal_enabled(false);
  drawer_scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  drawer_content_ = drawer_scroll_->make_child<gfx::VBoxContainer>("DrawerContent");
  drawer_content_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  drawer_content_->set_separation(12);
  auto* head = drawer_content_->make_child<gfx::HBoxContainer>("DetailHead");
  head->set_separation(16);
  detail_icon_ = head->add_child(std::make_unique<WorkshopIcon>("DetailIcon"));
  detail_icon_->set_custom_minimum_size({88, 88});
  detail_icon_->set_glyph_size(44);
  auto* head_text = head->make_child<gfx::VBoxContainer>("HeadText");
  head_text->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  detail_title_ = KitText::add(head_text, TextRole::Heading, "", "DetailTitle")
                      ->sized(BODY + 14)
                      ->tinted(UIStyle::COLOR_INK);
  detail_state_ = KitText::add(head_text, TextRole::Tag, "", "DetailState")->tinted(UIStyle::COLOR_DISABLED);
  auto* help = flat_button(head, "？", "HelpButton", BODY + 4);
  help->set_custom_minimum_size({72, 72});
  help->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  help->set_tooltip_text("这项技艺的说明");
  help->pressed.connect(this, [this] { open_help(); });
  requirement_ = KitText::add(drawer_content_, TextRole::Tag, "", "RequirementLabel");
  requirement_->set_autowrap(true);
  auto* progress = drawer_content_->make_child<gfx::VBoxContainer>("ProgressBlock");
  progress_block_ = progress;
  progress_label_ =
      KitText::add(progress, TextRole::Tag, "", "ProgressLabel")->tinted(UIStyle::COLOR_STATUS_WARNING);
  progress_bar_ = progress->make_child<gfx::ProgressBar>("ProgressBar");
  progress_bar_->set_range(0, 100);
  progress_bar_->set_custom_minimum_size({0, 18});
  progress_bar_->set_background_style(
      PaperPanel::board({.fill = UIStyle::COLOR_TECH_PROGRESS_TRACK, .radius = 6}));
  progress_bar_->set_fill_style(PaperPanel::board({.fill = UIStyle::COLOR_GRAIN_GOLD, .radius = 6}));
  // Hidden until render_detail() finds that the selected node is the one being researched.
  progress->hide();
  cost_list_ = drawer_content_->make_child<gfx::VBoxContainer>("CostList");
  cost_list_->set_separation(6);
  actions_ = drawer_content_->add_child(std::make_unique<ActionChoiceList>());
  actions_->set_name("ActionList");
  // Locked actions have to be reported too: on_action() is where they are told apart and
  // explained.
  actions_->emit_locked_actions = true;
  actions_->action_selected.connect(this, [this](const Value& action) { on_action(action); });
}

// ============================================================================
// Set-up and refresh
// ============================================================================

void TechTreeScreen::set_game_data_center(GameDataCenter* hub) {
  // A null hub is ignored, so a later empty injection does not take away one already set.
  if (hub != nullptr) hub_ = hub;
}

// Works in or out of the tree. With a `focus_id` the node is selected first, so that the refresh
// that follows already shows it; outside the tree the refresh and the opening are left to
// _enter_tree(). Without a hub nothing happens and the focus is not remembered.
void TechTreeScreen::setup(const Value& params) {
  if (hub_ == nullptr) return;
  const std::string focus = get_string(params, "focus_id");
  if (!focus.empty()) dispatch_tech(Value{{"type", "tech.select_node"}, {"node_id", focus}});
  if (!is_inside_tree()) {
    if (!focus.empty()) detail_open_ = true;  // opened as soon as the page is shown
    return;
  }
  refresh();
  // Without a focus the drawer stays as it was: a plain set-up refreshes the page and opens
  // nothing.
  if (!focus.empty()) {
    open_drawer(false);
    next_frame([this] { drawer_scroll_->set_v_scroll(0); });
  }
}

void TechTreeScreen::_enter_tree() {
  if (auto* fonts = dynamic_cast<FontScaleServiceNode*>(
          get_tree() != nullptr ? get_tree()->root()->find_child(FontScaleServiceNode::NODE_NAME, true)
                                : nullptr))
    if (!fonts_connected_) {
      // The page may enter the tree more than once; the flag keeps the handler from being
      // connected a second time. The layout waits a frame after the font change, so that it
      // measures text in the new size.
      fonts->font_size_changed.connect(
          this, [this](const std::string&, double) { next_frame([this] { layout(); }); });
      fonts_connected_ = true;
    }
  // Before the page is shown, detail_open_ serves as setup()'s note that the drawer should open.
  // It has to be read first, because close_drawer() clears it.
  const bool open_at_once = detail_open_;
  close_drawer(false);
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  // The refresh comes before the opening, so the drawer is measured with the selected node's
  // content in it.
  refresh();
  if (open_at_once) open_drawer(false);
}

void TechTreeScreen::_exit_tree() {
  close_popups();
  // The timer that ends the busy time belongs to this page's tween; clearing the flag here means a
  // page that returns can take commands at once.
  command_busy_ = false;
}

void TechTreeScreen::next_frame(std::function<void()> call) {
  // Without a tree the call is dropped, not run at once or kept for later. Callers use it for
  // layout and refreshes, which _enter_tree() brings about again.
  if (get_tree() == nullptr) return;
  get_tree()->call_after_frames(1, std::move(call), this);
}

// Replaces view_ as a whole, so references taken from it earlier must not be used after this call.
void TechTreeScreen::refresh() {
  if (hub_ == nullptr) return;
  view_ = TechTreeViewModel::build_view(*hub_->snapshot_for_screen("tech"));
  apply_view();
}

Value TechTreeScreen::dispatch_tech(const Value& command) {
  const std::string type = get_string(command, "type");
  const auto& types = tech_command_types();
  // Without a hub, or for a type that is not listed, the result is an empty object. It carries no
  // `success`, so on_action() treats it as a command that did not succeed.
  if (hub_ == nullptr || std::find(types.begin(), types.end(), type) == types.end()) return Value::object();
  return hub_->dispatch(command);
}

// ============================================================================
// Applying the view
// ============================================================================

bool TechTreeScreen::narrow() const { return page_size().x <= 760; }

// Tells when the drawer should take the taller share of the page: a width up to 1080, a height
// under 1600 or enlarged text is enough by itself. A 1080×1920 page qualifies by its width; a
// 1200×1700 page at scale 1 does not. Without a tree or a font service the scale counts as 1.
bool TechTreeScreen::one_column() const {
  const gfx::Vec2 page = page_size();
  double scale = 1.0;
  if (get_tree() != nullptr)
    if (auto* fonts = dynamic_cast<FontScaleServiceNode*>(
            get_tree()->root()->find_child(FontScaleServiceNode::NODE_NAME, true)))
      scale = fonts->get_scale();
  return page.x <= 1080 || page.y < 1600 || scale > 1.0;
}

gfx::Vec2 TechTreeScreen::page_size() const {
  // Before the first layout the size is still zero; the design size then stands in, so the first
  // pass does not take the page for a narrow one or compute negative widths.
  if (size().x > 0 && size().y > 0) return size();
  return {float(UIStyle::PAGE_WIDTH), float(UIStyle::PAGE_HEIGHT)};
}

// Draws the whole page from view_ and changes no game state, so it can run again for a resize.
// Tabs, cards and drawer content are made here; their final places are known some frames later,
// which is why the lines and the drawer's height are scheduled at the end.
void TechTreeScreen::apply_view() {
  title_->set_text(get_string(view_, "title", "薪火天工录"));
  // The title leaves a narrow page room for its seal and the knowledge beside it.
  title_->set_font_size(narrow() ? BODY + 12 : BODY + 28);
  knowledge_->set_text(fmt("知识点 %d", get_int(view_, "knowledge_value", 0)));

  PaperPanel::clear_contents(chips_);
  // The header says the points held and the summary row the nodes landed and the share done: their
  // chips would say it twice. The current research has no other place while the drawer is shut.
  int shown = 0;
  for (const Value& chip : array_ref(dict_ref(view_, "top_status"), "chips")) {
    const std::string chip_title = get_string(chip, "title");
    if (chip_title == "知识点" || chip_title == "已落地" || chip_title == "下一阶段") continue;
    ++shown;
    auto* panel = chips_->make_child<gfx::PanelContainer>("Chip");
    panel->set_style(PaperPanel::board({.fill = UIStyle::COLOR_TECH_CHIP_FILL,
                                        .border = UIStyle::COLOR_TECH_CHIP_BORDER,
                                        .border_width = 3,
                                        .radius = 14,
                                        .margin = 10}));
    panel->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    panel->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* row = panel->make_child<gfx::HBoxContainer>("Row");
    row->set_separation(8);
    row->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* disc = row->add_child(std::make_unique<GlyphDisc>(get_string(chip, "icon_text"), "ChipIcon"));
    disc->set_custom_minimum_size({48, 48});
    disc->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    disc->set_font(UIStyle::brush_title_font(), 28);
    disc->set_color(UIStyle::COLOR_CARD_PAPER);
    disc->set_disc_color(UIStyle::COLOR_MUD_WALL);
    auto* texts = row->make_child<gfx::VBoxContainer>("Texts");
    texts->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    texts->set_mouse_filter(gfx::MouseFilter::Ignore);
    KitText::add(texts, TextRole::Tag, get_string(chip, "title"), "ChipTitle")->tinted(DIM);
    auto* value = KitText::add(texts, TextRole::Tag, get_string(chip, "value"), "ChipValue")->tinted(GOLD);
    value->set_ellipsis(true);
    value->set_clip_text(true);
  }
  // Counts the chips really shown, not those in the view: a single one takes the full width, and
  // with none the grid still keeps a valid column count of 1.
  chips_->set_columns(std::clamp(shown, 1, 2));

  const Value& hero = dict_ref(view_, "hero");
  hero_title_->set_text(get_string(hero, "title", "薪火降世，智启天工"));
  hero_body_->set_text(get_string(hero, "body", "以现代之识，复兴天工之道。"));

  const Value& summary = dict_ref(view_, "summary");
  const bool small = narrow();
  // First the short caption for a narrow page, then the long one. The rows follow the order in
  // which build() filled summary_.
  const char* captions[3][2] = {
      {"点亮  %s", "已点亮技艺  %s"}, {"成效  %s", "总成效  %s"}, {"可研  %s", "可研究  %s"}};
  const std::string values[3] = {get_string(summary, "completed_text", "0/0"),
                                 get_string(summary, "bonus_text", "0%"),
                                 get_string(summary, "available_text", "0")};
  for (size_t i = 0; i < 3; ++i) {
    summary_[i]->set_text(fmt(captions[i][small ? 0 : 1], values[i]));
    summary_[i]->set_font_size(BODY);
  }

  render_tabs();
  render_tiers();
  render_detail();
  // The action records are copied and given the page's look, since view_ itself should stay as the
  // view model built it. "primary" takes the green board, other types the brown one.
  actions_->setup([this] {
    Value list = Value::array();
    for (const Value& a : array_ref(view_, "bottom_actions")) {
      Value copy = a;
      copy["compact_layout"] = true;
      copy["font_boost"] = 2;
      copy["readable_font"] = true;
      copy["bg_texture"] =
          std::string(BUTTONS) + (get_string(a, "type") == "primary" ? "green.png" : "brown.png");
      list.push_back(std::move(copy));
    }
    return list;
  }());
  // Comes after setup(), which is what creates the buttons; heights set earlier would belong to
  // the previous set.
  for (ActionChoiceButton* b : actions_->buttons()) b->set_custom_minimum_size({0, 76});

  // The flare marks a change of research: it plays when a non-empty id differs from the last one
  // seen, so a resize or an unrelated refresh does not repeat it. The id is stored even when its
  // card is not on the page, and an empty id resets it, so the same node started anew flares
  // again. This must follow render_tiers(), as the older cards are being replaced.
  const std::string research = get_string(dict_ref(view_, "current_research"), "id");
  if (!research.empty() && research != last_research_id_)
    if (TechTreeNode* c = card(research)) c->play_research_ignition();
  last_research_id_ = research;

  // The lines are computed from the positions of cards made in this very pass, which the
  // containers have yet to lay out.
  if (get_tree() != nullptr)
    get_tree()->call_after_frames(
        2, [this] { redraw_connectors(); }, this);
  // The drawer is measured twice, after one frame and after three: the first keeps it from
  // standing at an old height for long, the second catches content whose size changed as the text
  // settled.
  next_frame([this] { layout_drawer(); });
  if (get_tree() != nullptr)
    get_tree()->call_after_frames(
        3, [this] { layout_drawer(); }, this);
}

// Rebuilds the category tabs. The page keeps no category of its own: a tab selects its target
// node, and the active tab comes back with the next view.
void TechTreeScreen::render_tabs() {
  PaperPanel::clear_contents(tabs_);
  const Value& tabs = array_ref(view_, "category_tabs");
  const bool small = narrow();
  const float gap = small ? 2 : 4;
  tabs_->set_h_separation(gap);
  tabs_->set_v_separation(gap);
  // A narrow page takes the tabs three to a row: five side by side need more than its width.
  const size_t count = std::max<size_t>(1, tabs.size());
  const size_t per_row = small ? std::min<size_t>(3, count) : count;
  tabs_->set_columns(int(per_row));
  // The page width less its fixed margins and the gaps, shared among a row's tabs. On a page 720
  // wide with three to a row: (720 - 48 - 8 - 2·2) / 3 = 220; on one 1080 wide with five tabs:
  // (1080 - 48 - 8 - 4·4) / 5 = 201.6, rounded down to 201.
  const float width =
      std::max(small ? 116.f : 160.f,
               std::floor((page_size().x - 48 - 8 - gap * float(per_row - 1)) / float(per_row)));
  for (const Value& tab : tabs) {
    const std::string id = get_string(tab, "id");
    const bool active = get_bool(tab, "active");
    const std::string text = get_string(tab, "label", "薪火技艺");
    auto* b = tabs_->make_child<gfx::Button>("", "CategoryTab_" + id);
    ButtonLook::uniform(
        PaperPanel::board({.fill = active ? UIStyle::COLOR_TECH_TAB_ACTIVE : UIStyle::COLOR_TECH_TAB,
                           .border = active ? UIStyle::COLOR_GRAIN_GOLD : UIStyle::COLOR_TECH_EDGE,
                           .border_width = 3,
                           .radius = 14,
                           .margin = 8}))
        .apply(b);
    // The minimum is capped at 240 so that one or two tabs do not ask for a huge width; the expand
    // flag still lets them fill the row.
    b->set_custom_minimum_size({std::min(width, 240.f), small ? 160.f : 176.f});
    b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    b->set_tooltip_text(fmt("%s：已落地%d项，可研究%d项", text, get_int(tab, "completed_count", 0),
                            get_int(tab, "available_count", 0)));
    auto* col = b->make_child<gfx::VBoxContainer>("Column");
    col->set_full_rect(8);
    col->set_alignment(gfx::BoxAlignment::Center);
    col->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* seal = col->add_child(std::make_unique<GlyphDisc>(get_string(tab, "seal", "识"), "Seal"));
    seal->set_custom_minimum_size({48, 48});
    seal->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    seal->set_font(UIStyle::brush_title_font(), 30);
    seal->set_color(UIStyle::COLOR_CARD_PAPER);
    seal->set_disc_color(active ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_MUD_WALL);
    KitText::add(col, TextRole::Tag, text, "Label")
        ->tinted(active ? GOLD : DIM)
        ->set_h_align(gfx::HAlign::Center);
    KitText::add(col, TextRole::Tag,
                 fmt("%d/%d", get_int(tab, "completed_count", 0), get_int(tab, "total_count", 0)), "Count")
        ->tinted(DIM)
        ->set_h_align(gfx::HAlign::Center);
    // As tall as its seal, name and count at least, so the count never crosses the tab's lower edge.
    b->set_custom_minimum_size(
        {b->custom_minimum_size().x,
         std::max(b->custom_minimum_size().y, col->get_combined_minimum_size().y + 16)});
    const std::string target = get_string(tab, "target_node_id");
    b->pressed.connect(this, [this, target] {
      // A tab without a target node stays on screen with its counts, but its press does nothing.
      if (target.empty()) return;
      dispatch_tech(Value{{"type", "tech.select_node"}, {"node_id", target}});
      // The refresh replaces the tabs, among them the button that is still reporting this press,
      // so it waits for the next frame.
      next_frame([this] { refresh(); });
    });
  }
}

// ============================================================================
// The tree and its lines
// ============================================================================

TechTreeNode* TechTreeScreen::card(const std::string& node_id) const {
  // A lookup that adds nothing: an id without a card, such as a parent that is not on the page,
  // gives nullptr, and callers check for it.
  const auto it = cards_.find(node_id);
  return it == cards_.end() ? nullptr : it->second;
}

void TechTreeScreen::render_tiers() {
  PaperPanel::clear_contents(rows_);
  // The map holds plain pointers to cards owned by the rows, so it is emptied together with them;
  // an entry left behind would point to a card that is going away.
  cards_.clear();
  const bool small = narrow();
  const float row_h = small ? 220 : 270, gap = small ? 12 : 36;
  rows_->set_separation(gap);
  const Value& tiers = array_ref(view_, "tiers");
  // The height covers the tiers and their gaps, with a floor for short trees. Four tiers need 4 ·
  // (270 + 36) + 40 = 1264 on a wide page and 4 · (220 + 12) + 40 = 968 on a narrow one. Beyond
  // the scroll's own height the tree scrolls.
  tree_area_->set_custom_minimum_size(
      {0, std::max(small ? 700.f : 900.f, float(tiers.size()) * (row_h + gap) + 40)});
  for (const Value& tier : tiers) {
    auto* row = rows_->make_child<gfx::HBoxContainer>(fmt("Tier%d", get_int(tier, "tier", 1)));
    row->set_alignment(gfx::BoxAlignment::Center);
    row->set_separation(small ? 12 : 28);
    row->set_custom_minimum_size({0, row_h});
    row->set_mouse_filter(gfx::MouseFilter::Ignore);
    for (const Value& node : array_ref(tier, "nodes")) {
      // The card joins the row before setup() runs, so on a shown page it is already in the tree.
      // A rebuilt card starts out unselected, so the selected one pulses after a rebuild.
      auto* c = row->add_child(std::make_unique<TechTreeNode>());
      if (small)
        c->set_card_size({170, 220}, 120, 100, BODY + 2);
      else
        c->set_card_size({210, 270}, 155, 124, BODY + 4);
      c->setup(node);
      const std::string id = get_string(node, "id");
      // With a repeated id the last card wins: both are shown, but card() and the connector lines
      // know the later one.
      cards_[id] = c;
      c->pressed.connect(this, [this, id] { select_node(id); });
    }
  }
}

// A link leaves its parent card under the card's words and enters its child card from above, so it
// never runs through a name or a state line: between neighbouring tiers it crosses the gap between the
// rows; past a tier in between it drops into the gap below the parent's row, runs along it to a column
// clear of the cards of the rows it passes, goes down that column and along the gap above the child's row.
void TechTreeScreen::redraw_connectors() {
  // Everything below is measured from the tree area's corner, the space the connector layer draws
  // in. Scrolling moves the cards and that corner alike, so the differences hold at every scroll
  // position.
  std::vector<TechConnectorLayer::Line> lines;
  const gfx::Vec2 origin = tree_area_->global_position();
  const gfx::Vec2 area = tree_area_->size();
  // An end closer than 10 to the area's edge counts as outside, and its link is left out.
  auto inside = [&](gfx::Vec2 p) {
    return p.x >= 10 && p.y >= 10 && p.x <= area.x - 10 && p.y <= area.y - 10;
  };
  // Looks through the whole view and returns a pointer into view_, to be used before the next
  // refresh. An unknown id gives nullptr, which the colouring below allows for.
  auto state_of = [&](const std::string& node_id) -> const Value* {
    for (const Value& tier : array_ref(view_, "tiers"))
      for (const Value& n : array_ref(tier, "nodes"))
        if (get_string(n, "id") == node_id) return &n;
    return nullptr;
  };
  // The rows on the page, top to bottom, and the cards' spans across each.
  struct Row {
    // The row's upper and lower edge; `spans` holds the left and right edge of its visible cards,
    // in the order they stand in the row.
    float top, bottom;
    std::vector<std::pair<float, float>> spans;
  };
  std::vector<Row> rows;
  for (tv::Node* n : rows_->get_children()) {
    auto* row = dynamic_cast<gfx::Control*>(n);
    if (row == nullptr || !row->is_visible_in_tree()) continue;
    Row r{row->global_position().y - origin.y, row->global_position().y - origin.y + row->size().y, {}};
    for (tv::Node* c : row->get_children())
      if (auto* card = dynamic_cast<TechTreeNode*>(c); card != nullptr && card->is_visible_in_tree()) {
        const float x = card->global_position().x - origin.x;
        r.spans.emplace_back(x, x + card->size().x);
      }
    rows.push_back(std::move(r));
  }
  // Finds the row a height lies in, with a tolerance of 1 for rounding, or -1. It is asked with a
  // card's upper edge, which lies on or near its row's own.
  auto row_at = [&](float y) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (y >= rows[i].top - 1 && y <= rows[i].bottom + 1) return int(i);
    return -1;
  };
  const float gap = rows_->separation();
  constexpr float CLEAR = 4;  // the line's half width and a hair
  for (const auto& [id, child] : cards_) {
    if (!child->is_visible_in_tree()) continue;
    for (const Value& parent_id : child->parents()) {
      // A parent entry that is not a string, or has no visible card, is skipped; the child's other
      // links are still drawn.
      TechTreeNode* parent = parent_id.is_string() ? card(parent_id.get<std::string>()) : nullptr;
      if (parent == nullptr || !parent->is_visible_in_tree()) continue;
      const gfx::Vec2 ppos = parent->global_position() - origin, cpos = child->global_position() - origin;
      // The start lies CLEAR below the middle of the parent's lower edge, the end CLEAR above the
      // middle of the child's upper edge, so the line touches neither card.
      const gfx::Vec2 a{ppos.x + parent->size().x / 2, ppos.y + parent->size().y + CLEAR};
      const gfx::Vec2 b{cpos.x + child->size().x / 2, cpos.y - CLEAR};
      // Links run downwards only: a parent in the same row as its child, or below it, gets no
      // line.
      if (b.y <= a.y || !inside(a) || !inside(b)) continue;
      std::vector<gfx::Vec2> points{a};
      const int from = row_at(ppos.y), to = row_at(cpos.y);
      // Between neighbouring rows the two ends are joined directly. The bends are needed from two
      // rows on: with `from` 0 and `to` 2, the cards of row 1 stand in the way.
      if (from >= 0 && to > from + 1) {
        // The column nearest both cards that no card of the rows in between stands in.
        std::vector<float> columns{b.x, a.x};
        // Besides the two ends' own columns, each row in between offers a place left of its first
        // card, the middle of each gap and a place right of its last card. Cards at 200–410 and
        // 438–648 offer 192, 424 and 656. A row without cards offers nothing and blocks nothing.
        for (int r = from + 1; r < to; ++r) {
          const auto& spans = rows[size_t(r)].spans;
          for (size_t i = 0; i < spans.size(); ++i) {
            if (i == 0) columns.push_back(spans[i].first - 2 * CLEAR);
            if (i + 1 < spans.size()) columns.push_back((spans[i].second + spans[i + 1].first) / 2);
            if (i + 1 == spans.size()) columns.push_back(spans[i].second + 2 * CLEAR);
          }
        }
        // A column has to pass the cards of all rows in between, not just those of the row that
        // offered it, and stay 10 inside the area. On a narrow page cards at 100–270 and 282–452
        // block up to 274 and from 278, so the middle, 276, just fits.
        auto clear = [&](float x) {
          for (int r = from + 1; r < to; ++r)
            for (const auto& [left, right] : rows[size_t(r)].spans)
              if (x > left - CLEAR && x < right + CLEAR) return false;
          return x >= 10 && x <= area.x - 10;
        };
        // A cost of -1 means that no column has been found yet. The cost is the sideways way from
        // parent to column to child, and a tie keeps the earlier candidate, so the child's own
        // column wins: from 300 to 500, columns 500 and 424 both cost 200, and 500 is taken.
        float best = b.x, cost = -1;
        for (float x : columns) {
          if (!clear(x)) continue;
          const float c = std::abs(x - a.x) + std::abs(x - b.x);
          if (cost < 0 || c < cost) best = x, cost = c;
        }
        if (cost < 0) continue;  // no clear way down: better no line than one through the words
        // The sideways runs lie in the middle of the gaps. With rows at 16–286, 322–592 and
        // 628–898 and a gap of 36, a link from the first to the third goes down from 290 to 304,
        // sideways, down to 610, sideways again and ends at 624.
        const float below = rows[size_t(from)].bottom + gap / 2, above = rows[size_t(to)].top - gap / 2;
        points.push_back({a.x, below});
        points.push_back({best, below});
        points.push_back({best, above});
        points.push_back({b.x, above});
      }
      points.push_back(b);
      const Value* node = state_of(id);
      const Value* pnode = state_of(parent_id.get<std::string>());
      // The child decides first: gold if it is being researched or selected, even under an
      // unlocked parent. Otherwise an unlocked parent makes the link green, and the rest stay
      // grey.
      gfx::Color color = LINE_GREY;
      if (node != nullptr && (get_string(*node, "state") == "researching" || get_bool(*node, "selected")))
        color = LINE_GOLD;
      else if (pnode != nullptr && get_string(*pnode, "state") == "unlocked")
        color = LINE_GREEN;
      lines.push_back({std::move(points), color});
    }
  }
  // Set even when the list is empty, so that lines of an earlier view do not stay behind the new
  // cards.
  connectors_->set_lines(std::move(lines));
}

// ============================================================================
// The drawer
// ============================================================================

gfx::Control* TechTreeScreen::drawer() const { return drawer_; }

// Fills the drawer from the selected node whether it is open or shut, so opening it needs no
// refresh. With nothing selected, the default texts ask for a choice.
void TechTreeScreen::render_detail() {
  const Value& node = dict_ref(view_, "selected_node");
  const std::string node_key = StandInIcons::key("tech", get_string(node, "id"));
  detail_icon_->set_icon(get_string(node, "icon"), get_string(node, "title", "薪"),
                         StandInIcons::knows(node_key) ? node_key : std::string());
  detail_title_->set_text(get_string(node, "title", "选中一项薪火技艺"));
  detail_state_->set_text(get_string(node, "state_text", "待定"));
  detail_state_->set_color(state_color(get_string(node, "state")));
  requirement_->set_text(fmt("解锁条件：%s", get_string(node, "requirement_text", "先选中一项技艺")));

  const Value& current = dict_ref(view_, "current_research");
  const std::string running = get_string(current, "id");
  // The first test matters: with no research and no selection both ids are empty and would count
  // as equal.
  const bool shown = !running.empty() && running == get_string(node, "id");
  progress_block_->set_visible(shown);
  if (shown) {
    std::string mood = get_string(current, "progress_mood");
    if (mood.empty()) mood = get_string(current, "progress_text", "研究中");
    progress_label_->set_text(fmt("%s｜%s", get_string(current, "name", "当前研究"), mood));
    // The view gives progress as a share, the bar counts to 100: 0.42 shows as 42, and values
    // outside 0 to 1 are held at the ends.
    progress_bar_->set_value(std::clamp(get_float(current, "progress", 0.0) * 100.0, 0.0, 100.0));
  } else {
    progress_bar_->set_value(0);
  }

  PaperPanel::clear_contents(cost_list_);
  for (const Value& item : array_ref(dict_ref(view_, "research_cost"), "items")) {
    auto* b = cost_list_->make_child<gfx::Button>(
        fmt("%s    %s", get_string(item, "label", "所需"), get_string(item, "value")), "CostEntry");
    b->set_font(UIStyle::sans_bold_font(), BODY);
    b->set_text_align(gfx::HAlign::Left);
    ButtonLook::uniform(PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER_DARK,
                                           .border = UIStyle::COLOR_CARD_PAPER_DARK,
                                           .border_width = 3,
                                           .radius = 10,
                                           .margin = 10}))
        .text(cost_color(get_string(item, "status")))
        .apply(b);
    // A cost without an item id has no source to look up, so its row ignores the pointer and shows
    // as plain text in the same style.
    if (get_string(item, "item_id").empty()) {
      b->set_mouse_filter(gfx::MouseFilter::Ignore);
      continue;
    }
    b->set_tooltip_text(fmt("查看%s的获取途径", get_string(item, "label", "材料")));
    // The handler keeps its own copy, because `item` belongs to view_, which the next refresh
    // replaces.
    const Value entry = item;
    b->pressed.connect(this, [this, entry] { open_material(entry); });
  }
}

void TechTreeScreen::layout() {
  // Before the first refresh there is nothing to lay out; a resize at that time leaves the built
  // page as it is.
  if (view_.empty()) return;
  apply_view();
}

// Sizes the drawer to its content within limits, reserves its room under the tree and places it
// unless a slide is running. It is called again as content settles, so it has to give the same
// result when nothing changed.
void TechTreeScreen::layout_drawer() {
  const gfx::Vec2 page = page_size();
  const bool stacked = narrow() || one_column();
  const float side = narrow() ? 10 : 16, bottom = narrow() ? 12 : 20, reserve = stacked ? 104 : 190;
  // The lowest of three limits applies: a share of the page, the page less a reserve at the top,
  // and the bare page less its edges. At 1080×1920 the page is stacked, giving 1420.8, 1796 and
  // 1876, so the share decides.
  float max_h = std::min(
      {page.y * (stacked ? 0.74f : 0.54f), page.y - reserve - bottom, std::max(page.y - bottom - 24, 1.f)});
  // The tree keeps a row of cards in sight above the drawer; the drawer's own list scrolls instead.
  const float tree_top = tree_scroll_->global_position().y - global_position().y;
  // A tree_top of 0 means that the column has no layout yet, so the limit is left alone. Otherwise
  // MIN_TREE_SIGHT of the tree stays visible, though the drawer's limit is not pressed below 320
  // for it.
  if (tree_top > 0) max_h = std::max(std::min(max_h, page.y - bottom - tree_top - MIN_TREE_SIGHT), 320.f);
  // The content plus the drawer's two margins of 24, the fold button's 72 and the gap of 12
  // between them; a change to one of these in build() must be made here too.
  const float want = drawer_content_->get_combined_minimum_size().y + 48 + 72 + 12;
  // With a limit of 900 on a stacked page, content of 300 wants 432 and gets the floor of 560,
  // while content of 1000 wants 1132, gets 900 and scrolls. The floor is itself held to max_h,
  // since clamp needs its lower bound not to exceed the upper.
  drawer_height_ = std::clamp(want, std::min(stacked ? 560.f : 600.f, max_h), max_h);
  drawer_->set_size({page.x - 2 * side, drawer_height_});
  // The drawer lies over the column, so this empty block is what shortens the tree; when shut it
  // takes no height. Size and room are updated even during a slide; just the position is left to
  // the tween.
  drawer_room_->set_custom_minimum_size({0, detail_open_ ? drawer_height_ + bottom : 0.f});
  if (sliding_) return;  // a slide is placing it
  const float open_y = page.y - bottom - drawer_height_;
  drawer_->set_position({side, detail_open_ ? open_y : open_y + drawer_height_ + bottom + 24});
}

void TechTreeScreen::open_drawer(bool animated) {
  const gfx::Vec2 page = page_size();
  const float bottom = narrow() ? 12 : 20;
  // Set before layout_drawer(), which reads it to reserve the room and also works out
  // drawer_height_ for the position below.
  detail_open_ = true;
  layout_drawer();
  drawer_->show();
  drawer_->set_mouse_filter(gfx::MouseFilter::Stop);
  drawer_scroll_->set_v_scroll(0);
  const float open_y = page.y - bottom - drawer_height_;
  if (!animated || !is_inside_tree()) {
    drawer_->set_position({drawer_->position().x, open_y});
    return;
  }
  // Starts just below the page: at a height of 1920 with an edge of 20 and a drawer of 900 the
  // slide runs from 1944 up to 1000. layout_drawer() has already put an open drawer at its final
  // place, so it is moved back down here.
  drawer_->set_position({drawer_->position().x, open_y + drawer_height_ + bottom + 24});
  sliding_ = true;
  auto tween = drawer_->create_tween();
  tween
      ->tween_property(drawer_, gfx::ControlProperty::Position, gfx::Vec2{drawer_->position().x, open_y},
                       0.26)
      .set_trans(gfx::Trans::Cubic)
      .set_ease(gfx::Ease::Out);
  tween->tween_callback([this] {
    sliding_ = false;
    layout_drawer();  // the content may have grown while it slid
  });
}

void TechTreeScreen::close_drawer(bool animated) {
  const gfx::Vec2 page = page_size();
  const float bottom = narrow() ? 12 : 20;
  detail_open_ = false;
  // The room goes back to the tree at once, so the tree grows while the drawer is still sliding
  // away over it.
  drawer_room_->set_custom_minimum_size({0, 0});
  const float closed_y = page.y - bottom + 24;
  if (!animated || !is_inside_tree()) {
    drawer_->set_position({drawer_->position().x, closed_y});
    drawer_->hide();
    drawer_->set_mouse_filter(gfx::MouseFilter::Ignore);
    // A success glow may have been cut off halfway; the tint is put back so that the drawer opens
    // in its own colours next time.
    drawer_->set_modulate(UIStyle::COLOR_NO_TINT);
    return;
  }
  sliding_ = true;
  auto tween = drawer_->create_tween();
  tween
      ->tween_property(drawer_, gfx::ControlProperty::Position, gfx::Vec2{drawer_->position().x, closed_y},
                       0.24)
      .set_trans(gfx::Trans::Cubic)
      .set_ease(gfx::Ease::In);
  tween->tween_callback([this] {
    sliding_ = false;
    if (detail_open_) return;  // reopened meanwhile
    drawer_->hide();
    // The drawer takes no touches once it is away; until the slide ends it still catches them,
    // which keeps the fold button working.
    drawer_->set_mouse_filter(gfx::MouseFilter::Ignore);
    drawer_->set_modulate(UIStyle::COLOR_NO_TINT);
  });
}

// ============================================================================
// Actions and popups
// ============================================================================

void TechTreeScreen::select_node(const std::string& node_id) {
  // The command goes out at once, but the view follows a frame later, because the rebuild replaces
  // the very card whose press led here. The drawer starts to slide meanwhile and takes the new
  // node's content as it moves.
  dispatch_tech(Value{{"type", "tech.select_node"}, {"node_id", node_id}});
  next_frame([this] {
    refresh();
    // Scrolled back a frame after the refresh, when the new content has its height, so a long
    // previous node does not leave the next one half scrolled.
    next_frame([this] { drawer_scroll_->set_v_scroll(0); });
  });
  open_drawer(true);
}

void TechTreeScreen::on_action(const Value& action) {
  // One command at a time: a second press within the busy time is dropped, not queued.
  if (command_busy_) return;
  // Blocked actions are explained before the busy flag is set, so they do not delay a press on
  // another action.
  if (BlockedFeedbackHelper::is_blocked(action)) {
    BlockedFeedbackHelper::show_blocked_feedback(this, hub_, action);
    return;
  }
  const Value& command = dict_ref(action, "command");
  if (command.empty()) return;
  // Set before the dispatch, so that an action reported while the command is still running is
  // turned away as well.
  command_busy_ = true;
  const Value result = dispatch_tech(command);
  // Refreshes after a failure too, so the page shows the state as it now is; the glow is kept for
  // success.
  refresh();
  if (get_bool(result, "success")) {
    auto glow = drawer_->create_tween();
    glow->tween_property(drawer_, gfx::ControlProperty::Modulate, UIStyle::COLOR_TECH_DRAWER_GLOW, 0.16)
        .set_trans(gfx::Trans::Sine)
        .set_ease(gfx::Ease::Out);
    glow->tween_property(drawer_, gfx::ControlProperty::Modulate, UIStyle::COLOR_NO_TINT, 0.3);
  }
  // The busy time is a timer on the page and runs after a failed command as well. _exit_tree()
  // clears the flag for a page that leaves before it ends.
  auto busy = create_tween();
  busy->tween_interval(COMMAND_BUSY_SECONDS);
  busy->tween_callback([this] { command_busy_ = false; });
}

void TechTreeScreen::open_help() {
  // A help popup still open is replaced, so help_ refers to the newest one.
  if (help_ != nullptr) {
    help_->queue_free();
    help_ = nullptr;
  }
  const Value& node = dict_ref(view_, "selected_node");
  const Value& effect = dict_ref(view_, "research_effect");
  // The effect text is sought in three places: the view's research effect, the node's own text,
  // then a fixed sentence, so the popup's effect section has words.
  std::string effect_body = get_string(effect, "body");
  if (effect_body.empty()) effect_body = get_string(node, "effect_text");
  if (effect_body.empty()) effect_body = "点亮后会改变沈家的活路。";
  auto popup = std::make_unique<TechDetailHelpPopup>();
  popup->set_z_index(120);
  help_ = add_child(std::move(popup));
  help_->closed.connect(this, [this] {
    // `closed` may come after the pointer was already dropped, for example by close_popups();
    // there is nothing left to do then.
    if (help_ == nullptr) return;
    // Hidden at once, since the popup itself goes away later and should not stay in sight until
    // then.
    help_->hide();
    help_->queue_free();
    help_ = nullptr;
  });
  help_->setup(Value{{"title", get_string(node, "title", "薪火技艺")},
                     {"meta_text", fmt("%s · %s", get_string(node, "category", "薪火技艺"),
                                       get_string(node, "tier_text", "未分阶"))},
                     {"body", get_string(node, "body", "先从技艺图卷中选择一项技艺。")},
                     {"effect_title", get_string(effect, "title", "研究效果")},
                     {"effect_body", effect_body}});
}

void TechTreeScreen::open_material(const Value& entry) {
  if (material_popup_ != nullptr) {
    material_popup_->queue_free();
    material_popup_ = nullptr;
  }
  auto popup = std::make_unique<ResourceSourcePopup>();
  popup->set_name("MaterialSourcePopup");
  popup->set_z_index(120);
  material_popup_ = add_child(std::move(popup));
  // The popup gets a completed copy of the cost entry: a name where the entry has none, and both
  // amounts present as whole numbers, 0 if missing.
  Value data = entry;
  data["item_name"] = get_string(entry, "label", "材料");
  if (!has(data, "name")) data["name"] = data["item_name"];
  data["required"] = get_int(entry, "required", 0);
  data["current"] = get_int(entry, "current", 0);
  data["return_route"] = "tech_tree";
  // The way back carries the selected node as `focus_id`, which setup() reads: coming back from
  // the source's page selects that node again and opens the drawer.
  data["return_params"] = Value{{"focus_id", get_string(dict_ref(view_, "selected_node"), "id")}};
  auto close = [this] {
    if (material_popup_ == nullptr) return;
    material_popup_->hide();
    material_popup_->queue_free();
    material_popup_ = nullptr;
  };
  material_popup_->closed.connect(this, close);
  material_popup_->route_requested.connect(this,
                                           [this, close](const std::string& route, const Value& params) {
                                             // The popup is dismissed before the route changes, so
                                             // it does not stay over this page when the player
                                             // returns.
                                             close();
                                             if (AppRouter* router = AppRouter::find(this))
                                               router->navigate_to(route, params);
                                           });
  material_popup_->setup(data);
}

void TechTreeScreen::close_popups() {
  // Called as the page leaves the tree: the popups go with it, and the pointers are cleared so
  // that a late `closed` finds nothing to act on.
  for (gfx::Control* p : {static_cast<gfx::Control*>(help_), static_cast<gfx::Control*>(material_popup_)})
    if (p != nullptr) p->queue_free();
  help_ = nullptr;
  material_popup_ = nullptr;
}

void TechTreeScreen::_show_blocked_fallback(const std::string& text) {
  GlobalToastLayer::find_or_add(*this, own_toasts_)->show_titled_message("条件提醒", text, "warning");
}

}  // namespace tv::ui
