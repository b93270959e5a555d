/*
 * Shows the workshop's recipes, queue and craftsmen, and turns taps into commands for the hub. The
 * tree is built once; after that bind_view() stores a view, sync_selection() settles which recipe
 * and tab are current, and render() fills the parts from view_, selected_ and tab_. Most commands
 * go through dispatch(), which refreshes afterwards, and craft actions reach it by way of the
 * shared event bus. Because a refresh replaces view_, pointers and references into it must not be
 * used across one. Ads are only asked for here: a confirmed popup emits a request, and the outcome
 * comes back through on_reward_outcome().
 */
#include "ui/screens/workshop/WorkshopScreen.h"

// Sections: tables and small rules · construction · set-up and refresh ·
// selection and tabs · rendering · actions · rewarded ads · popups and toasts.

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/ads/AdRewardEntryButton.h"
#include "ui/components/buttons/ActionChoiceButton.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/feedback/GlobalToastLayer.h"
#include "ui/components/feedback/ToastBand.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/components/navigation/ParchmentTabButton.h"
#include "ui/components/story/StoryActionPopup.h"
#include "ui/components/village/ConstructionMaterialPopup.h"
#include "ui/components/workshop/WorkshopCraftsmanStrip.h"
#include "ui/components/workshop/WorkshopIcon.h"
#include "ui/components/workshop/WorkshopLook.h"
#include "ui/components/workshop/WorkshopMaterialItem.h"
#include "ui/components/workshop/WorkshopQueueRow.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/routing/RewardOutcomeRoute.h"
#include "ui/screens/workshop/WorkshopEventBus.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/workshop/WorkshopViewModel.h"

namespace tv::ui {

using namespace workshop_look;

namespace {

constexpr const char* ICONS = "assets/images/transparent/34_workshop_v3/icons/";
// The strip's box is made 8 taller than the card in both layouts, so these heights also decide how
// much of the page the strip takes.
constexpr float RECIPE_CARD_W = 200, RECIPE_CARD_H = 262;
// A narrow page's recipe cards: the canvas's card scaled to the phone, as tall as its words need.
constexpr float NARROW_CARD_W = 160, NARROW_CARD_H = 214;

// chip is a position in the view header's "chips" array, not a position in the tray.
struct TraySlot {
  const char* title;
  size_t chip;
};
// The tray has its own order, so the indices jump about. If the view model reorders its chips,
// these numbers must follow, or a slot will show another resource's amount under its title.
constexpr TraySlot TRAY[] = {{"木材", 0}, {"石料", 6}, {"铁料", 1}, {"布料", 2}, {"工时", 4}};

// The size asked for is a wish: anything under the least readable size is raised to it.
gfx::Button* plain_button(gfx::Control* parent, const std::string& text, const char* name, int size = 30) {
  auto* b = parent->make_child<gfx::Button>(text, name);
  b->set_font(UIStyle::sans_bold_font(), std::max(UIStyle::FONT_MIN_READABLE, size));
  ButtonLook::uniform(PaperPanel::style_of(PaperKind::Wood)).text(PAGE_GOLD).apply(b);
  return b;
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

// ============================================================================
// Tables and small rules
// ============================================================================

const std::vector<WorkshopScreen::Tab>& WorkshopScreen::tabs() {
  // Built on first use and shared from then on. tab_buttons_ is filled in this order and matched
  // to it by index, and tab_of_tag() returns the first tab that lists a tag, so a tag should stand
  // in one tab only.
  static const std::vector<Tab> table = {
      {"survival", "生存器具", {"随身", "医疗", "纺织", "纤维", "民生"}},
      {"tools", "工具", {"农具", "猎具", "武备", "武器", "防具", "燃料", "仓储", "杂货"}},
      {"build", "建材", {"建材", "农料", "农肥", "玻璃", "精密玻璃", "炼铁", "精密铁工", "火药", "产业"}},
  };
  return table;
}

// A tag that no tab lists falls to "tools". recipes_of_tab() applies the same rule, and the two
// must agree, or selecting such a recipe would open a tab that does not contain it.
std::string WorkshopScreen::tab_of_tag(const std::string& tag) {
  for (const Tab& t : tabs())
    if (contains(t.tags, tag)) return t.id;
  return "tools";
}

// Text with a slash, such as "3/5", and values that are not whole numbers pass through as they
// are. Whole numbers below 10000 are written out, so 9999 stays "9999", while larger ones are
// shortened to one decimal: 12345 becomes "1.2万".
std::string WorkshopScreen::tray_value_text(const Value& value) {
  const std::string text = value.is_string() ? value.get<std::string>() : number_text(value);
  if (text.find('/') != std::string::npos || !is_whole(value)) return text;
  const int64_t n = as_int(value);
  if (n >= 10000) return fmt("%.1f万", double(n) / 10000.0);
  return std::to_string(n);
}

// The actual output wins when it is a non-empty object, otherwise the base output is used, and a
// dash stands for neither. Several products are summed up by the first entry's count and the
// number of kinds: {a: 2, b: 1} reads "2个 等2种".
std::string WorkshopScreen::output_text(const Value& recipe) {
  const Value* out = find(recipe, "actual_output");
  if (out == nullptr || !out->is_object() || out->empty()) out = &dict_ref(recipe, "base_output");
  if (!out->is_object() || out->empty()) return "—";
  // Taking the first entry is sound only because the empty case has returned above.
  const int64_t first = as_int(out->begin().value(), 0);
  if (out->size() > 1) return fmt("%d个 等%d种", first, int64_t(out->size()));
  return fmt("%d个", first);
}

int WorkshopScreen::recipe_name_size(const std::string& name) {
  // Longer names get smaller type so that they fit beside the icon: a length of 3 or less gives
  // 44, 4 gives 34, and 5 or more gives 28.
  const size_t n = text_length(name);
  return n >= 5 ? 28 : n == 4 ? 34 : 44;
}

// ============================================================================
// Construction
// ============================================================================

WorkshopScreen::WorkshopScreen() : gfx::Control("WorkshopScreen") {
  set_full_rect();
  // The page's own rect lets the mouse pass; its buttons and scroll areas handle input themselves.
  set_mouse_filter(gfx::MouseFilter::Ignore);
  // The page draws its own back button in build_top() and marks itself accordingly.
  set_meta(OWNS_PAGE_BACK_META, true);
  build();
}

// Runs in the destructor's body, while the members are still alive; they are destroyed only after
// it returns.
WorkshopScreen::~WorkshopScreen() { end_lifetime(); }

// Stacks the top bar, the scrolling middle, the toast band and the bottom buttons. Only the scroll
// area expands, so the top and bottom stay in place while the middle takes the remaining height.
void WorkshopScreen::build() {
  // The workshop picture is not packaged: a dark board behind the page.
  gfx::VBoxContainer* column = PaperPanel::page_column(this, UIStyle::COLOR_WORKSHOP_BG);
  build_top(column);
  auto* scroll = column->make_child<gfx::ScrollContainer>("PageScroll");
  scroll->set_horizontal_enabled(false);
  scroll->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* inset = scroll->make_child<gfx::MarginContainer>("ContentMargin");
  inset->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  inset->set_margin(gfx::Side::Right, 8);
  inset->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* content = inset->make_child<gfx::VBoxContainer>("Content");
  content->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content->set_separation(16);
  content_ = content;
  build_detail(content);
  build_queue(content);
  build_craftsmen(content);
  // The craftsman cards end above a toast that finds no free place over them.
  column->add_child(std::make_unique<ToastBand>());
  build_bottom(column);

  ad_confirm_ = add_child(std::make_unique<StoryActionPopup>());
  ad_confirm_->set_name("AdConfirmPopup");
  ad_confirm_->set_z_index(100);
  // The popup's action id is ignored in favour of pending_kind_, which request_reward() sets
  // before showing the popup. The request leaves the page here and nowhere else, after the player
  // has agreed.
  ad_confirm_->action_confirmed.connect(this, [this](const std::string&) {
    rewarded_workshop_requested.emit(pending_kind_);
    toast("广告拉取中…");
  });
  // Purely informative, so nothing is connected to its confirmation.
  efficiency_popup_ = add_child(std::make_unique<StoryActionPopup>());
  efficiency_popup_->set_name("EfficiencyPopup");
  efficiency_popup_->set_z_index(100);
}

// Besides the bar itself this fills tray_icons_ and tray_values_, which render_tray() later
// updates in place instead of building new slots.
void WorkshopScreen::build_top(gfx::Control* column) {
  auto* top = column->make_child<gfx::HBoxContainer>("TopBar");
  top->set_separation(18);
  auto* back = plain_button(top, "‹", "BackButton", 56);
  back->set_custom_minimum_size({96, 96});
  back_ = back;
  back->set_tooltip_text("返回村庄");
  // Shares the system back handling, so this button too closes an open popup before it leaves the
  // page.
  back->pressed.connect(this, [this] { handle_system_back(); });
  auto* titles = top->make_child<gfx::VBoxContainer>("Titles");
  titles->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  titles->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = KitText::add(titles, TextRole::Title, "工坊", "TitleLabel")->sized(60)->tinted(PAGE_GOLD);
  subtitle_ = KitText::add(titles, TextRole::Tag, "配方、材料、开工", "SubtitleLabel")->tinted(DIM_TEXT);
  auto* chip = top->make_child<gfx::PanelContainer>("WeatherChip");
  chip->set_style(PaperPanel::board({.fill = UIStyle::COLOR_WORKSHOP_CHIP,
                                     .border = UIStyle::COLOR_WORKSHOP_FRAME,
                                     .border_width = 3,
                                     .radius = 30,
                                     .margin = 16}));
  chip->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  chip->set_mouse_filter(gfx::MouseFilter::Ignore);
  weather_ = KitText::add(chip, TextRole::Tag, "", "WeatherLabel")->tinted(PAGE_GOLD);

  auto* tray = column->make_child<gfx::PanelContainer>("ResourceTray");
  tray->set_style(PaperPanel::board({.fill = UIStyle::COLOR_WORKSHOP_BOARD,
                                     .border = UIStyle::COLOR_WORKSHOP_BOARD_LINE,
                                     .border_width = 3,
                                     .radius = 18,
                                     .margin = 12}));
  tray->set_mouse_filter(gfx::MouseFilter::Ignore);
  // Five slots side by side on the design page; a narrow page takes them three to a row.
  tray_row_ = tray->make_child<gfx::GridContainer>("TrayRow");
  tray_row_->set_columns(int(std::size(TRAY)));
  tray_row_->set_h_separation(8);
  tray_row_->set_v_separation(8);
  gfx::GridContainer* row = tray_row_;
  // One icon and one value are pushed per slot, in TRAY's order. render_tray() uses the same index
  // for all three, so nothing may be skipped here.
  for (size_t i = 0; i < std::size(TRAY); ++i) {
    auto* slot = row->make_child<gfx::HBoxContainer>(fmt("TraySlot%d", int64_t(i + 1)));
    slot->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    slot->set_separation(8);
    slot->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* icon = slot->add_child(std::make_unique<WorkshopIcon>("Icon"));
    icon->set_custom_minimum_size({56, 56});
    icon->set_glyph_size(30);
    icon->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    // No picture is known yet, so the slot's title is passed alone; render_tray() supplies the
    // path once there are chips.
    icon->set_icon("", TRAY[i].title);
    tray_icons_.push_back(icon);
    auto* texts = slot->make_child<gfx::VBoxContainer>("Texts");
    texts->set_separation(0);
    texts->set_mouse_filter(gfx::MouseFilter::Ignore);
    KitText::add(texts, TextRole::Tag, TRAY[i].title, "Title")->tinted(DIM_TEXT);
    tray_values_.push_back(KitText::add(texts, TextRole::Tag, "-", "Value")->sized(30)->tinted(PAGE_GOLD));
  }
}

// Builds three blocks from top to bottom: the hero beside the recipe's card, the tabs, and the
// recipe strip. Texts are left empty where render_detail() fills them, and the material row starts
// without items because that method adds them on demand.
void WorkshopScreen::build_detail(gfx::Control* content) {
  auto* hero_row = content->make_child<gfx::HBoxContainer>("HeroRow");
  hero_row->set_separation(14);
  // A tall phone's spare height goes to the hero and the recipe's card, not to a band above the buttons.
  hero_row->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  // The hero picture is not packaged: a shaded band with the furnace's seal and the workshop's name.
  auto* hero = hero_row->make_child<gfx::PanelContainer>("HeroIllustration");
  hero->set_style(PaperPanel::board({.fill = UIStyle::COLOR_WORKSHOP_HERO,
                                     .border = UIStyle::COLOR_WORKSHOP_FRAME,
                                     .border_width = 3,
                                     .radius = 18,
                                     .margin = 18}));
  hero->set_custom_minimum_size({270, 0});
  hero_ = hero;
  hero->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* hero_col = hero->make_child<gfx::VBoxContainer>("HeroColumn");
  hero_col->set_alignment(gfx::BoxAlignment::Center);
  hero_col->set_separation(14);
  hero_col->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* seal = hero_col->add_child(std::make_unique<GlyphDisc>("匠", "HeroSeal"));
  seal->set_custom_minimum_size({150, 150});
  seal->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  seal->set_font(UIStyle::brush_title_font(), 96);
  seal->set_color(PAGE_GOLD);
  seal->set_disc_color(UIStyle::COLOR_FAMINE_RED);
  hero_seal_ = seal;
  hero_caption_ =
      KitText::add(hero_col, TextRole::Title, "炉火匠棚", "HeroCaption")->sized(32)->tinted(PAGE_GOLD);
  hero_caption_->set_h_align(gfx::HAlign::Center);

  auto* card = hero_row->make_child<gfx::PanelContainer>("DetailCard");
  card->set_style(PaperPanel::board({.fill = UIStyle::COLOR_CARD_PAPER,
                                     .border = UIStyle::COLOR_WORKSHOP_FRAME,
                                     .border_width = 3,
                                     .radius = 18,
                                     .margin = 18}));
  card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  card->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* body = card->make_child<gfx::VBoxContainer>("DetailBody");
  body->set_separation(10);
  body->set_alignment(gfx::BoxAlignment::Center);
  body->set_mouse_filter(gfx::MouseFilter::Ignore);
  detail_body_ = body;
  auto* head = body->make_child<gfx::HBoxContainer>("DetailHead");
  head->set_separation(16);
  head->set_mouse_filter(gfx::MouseFilter::Ignore);
  recipe_icon_ = head->add_child(std::make_unique<WorkshopIcon>("RecipeIcon"));
  recipe_icon_->set_custom_minimum_size({96, 96});
  recipe_icon_->set_glyph_size(52);
  auto* head_text = head->make_child<gfx::VBoxContainer>("HeadText");
  head_text->set_mouse_filter(gfx::MouseFilter::Ignore);
  recipe_name_ = KitText::add(head_text, TextRole::Title, "", "RecipeName");
  auto* dur_row = head_text->make_child<gfx::HBoxContainer>("DurationRow");
  dur_row->set_separation(10);
  dur_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  KitText::add(dur_row, TextRole::Tag, "制作时长", "DurationTitle")->tinted(UIStyle::COLOR_MUD_WALL);
  duration_ = KitText::add(dur_row, TextRole::Tag, "", "DurationValue")->sized(30);
  KitText::add(body, TextRole::Tag, "需求材料", "MaterialTitle")->tinted(UIStyle::COLOR_MUD_WALL);
  materials_ = body->make_child<gfx::HBoxContainer>("MaterialRow");
  materials_->set_separation(10);
  auto* out_row = body->make_child<gfx::HBoxContainer>("OutputRow");
  out_row->set_separation(10);
  out_row->set_mouse_filter(gfx::MouseFilter::Ignore);
  KitText::add(out_row, TextRole::Tag, "单次产出", "OutputTitle")->tinted(UIStyle::COLOR_MUD_WALL);
  output_ = KitText::add(out_row, TextRole::Tag, "", "OutputValue");
  // The reason a recipe cannot be made is the page's instruction: a line of its own across the card,
  // wrapping rather than losing its end beside the output.
  output_status_ = KitText::add(body, TextRole::Tag, "", "OutputStatus")->tinted(UIStyle::COLOR_LIFE_GREEN);
  output_status_->set_autowrap(true);

  auto* tab_row = content->make_child<gfx::HBoxContainer>("Tabs");
  tab_row->set_separation(8);
  // The buttons are stored in the order of tabs(), on which render_tabs() relies when it pairs the
  // two by index.
  for (const Tab& t : tabs()) {
    auto* tab = tab_row->add_child(std::make_unique<ParchmentTabButton>());
    tab->set_name(std::string("Tab_") + t.id);
    tab->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    tab->set_custom_minimum_size({0, TAB_HEIGHT});
    tab->tab_selected.connect(this, [this](const std::string& id) { tap_tab(id); });
    tab_buttons_.push_back(tab);
  }

  // A plain control rather than a box container, so that the scroll area, the empty notice and the
  // two arrows can share the same area. The arrows are added last and therefore lie over the
  // cards.
  auto* strip_box = content->make_child<gfx::Control>("RecipeStripBox");
  strip_box->set_custom_minimum_size({0, RECIPE_CARD_H + 8});
  strip_box_ = strip_box;
  strip_box->set_mouse_filter(gfx::MouseFilter::Ignore);
  strip_scroll_ = strip_box->make_child<gfx::ScrollContainer>("RecipeScroll");
  strip_scroll_->set_full_rect();
  strip_scroll_->set_vertical_enabled(false);
  strip_scroll_->set_horizontal_enabled(true);  // more recipes than a narrow page holds side by side
  strip_ = strip_scroll_->make_child<gfx::HBoxContainer>("RecipeStrip");
  strip_->set_separation(10);
  empty_strip_ =
      KitText::add(strip_box, TextRole::Tag, "此类暂无配方", "EmptyStripLabel")->sized(30)->tinted(DIM_TEXT);
  empty_strip_->set_full_rect();
  empty_strip_->set_h_align(gfx::HAlign::Center);
  empty_strip_->set_v_align(gfx::VAlign::Center);
  empty_strip_->hide();
  strip_left_ = plain_button(strip_box, "‹", "StripLeft", 44);
  // The preset pins the button to the left edge at full height with no width of its own; moving
  // its right side to 56 makes it 56 wide. The right arrow mirrors this with -56 on its left side.
  strip_left_->set_anchors_preset(gfx::LayoutPreset::LeftWide);
  strip_left_->set_offset(gfx::Side::Right, 56);
  strip_right_ = plain_button(strip_box, "›", "StripRight", 44);
  strip_right_->set_anchors_preset(gfx::LayoutPreset::RightWide);
  strip_right_->set_offset(gfx::Side::Left, -56);
  // One step moves four fifths of the visible width, so a card from the old view normally remains
  // as a landmark. A strip 1000 wide moves by 800; one only 100 wide still moves by the minimum of
  // 120. The arrows are checked at once, since the new position may be an end.
  auto step = [this](float sign) {
    const float by = std::max(120.f, 0.8f * strip_scroll_->size().x);
    strip_scroll_->set_h_scroll(strip_scroll_->scroll().x + sign * by);
    update_arrows();
  };
  strip_left_->pressed.connect(this, [step] { step(-1.f); });
  strip_right_->pressed.connect(this, [step] { step(1.f); });
  // Hidden until update_arrows() finds that the cards overflow the strip.
  strip_left_->hide();
  strip_right_->hide();
}

// Puts the ad entry that finishes a job into the queue's header and the queue's cards below it.
// Both kinds of ad request meet in request_reward(), and both exposure signals are passed on
// through ad_entry_exposed.
void WorkshopScreen::build_queue(gfx::Control* content) {
  auto* header = content->make_child<gfx::HBoxContainer>("QueueHeader");
  header->set_separation(12);
  auto* title = KitText::add(header, TextRole::Title, "制作队列", "QueueTitle")->sized(36)->tinted(PAGE_GOLD);
  title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title->set_v_align(gfx::VAlign::Center);
  auto entry = AdRewardEntryButton::create(Value{{"placement_id", COMPLETE_KIND},
                                                 {"title", "看广告·立刻落成"},
                                                 {"subtitle", ""},
                                                 {"claimed_text", "看广告·立刻落成"},
                                                 {"compact", true}});
  entry->set_name("RushEntry");
  entry->set_custom_minimum_size({480, AdRewardEntryButton::COMPACT_HEIGHT});
  // Made hidden, so that its first showing reports the exposure.
  entry->hide();
  // Ownership moves to the header here, so the settings above go through the unique_ptr and
  // everything below uses the borrowed pointer.
  rush_entry_ = header->add_child(std::move(entry));
  rush_entry_->pressed.connect(this, [this] { request_reward(COMPLETE_KIND); });
  rush_entry_->exposure_reported.connect(this, [this](const std::string& id) { ad_entry_exposed.emit(id); });
  queue_row_ = content->add_child(std::make_unique<WorkshopQueueRow>());
  // Tapping an idle place in the queue does the same as the craft button. The action is copied
  // first because view_action() points into view_, and handling it can refresh the page and
  // replace that view.
  queue_row_->idle_card_pressed.connect(this, [this] {
    if (const Value* craft = view_action("craft")) {
      const Value copy = *craft;
      handle_action(copy);
    } else {
      toast("先选择要做的配方");
    }
  });
  queue_row_->slot_reward_requested.connect(this, [this] { request_reward(QUEUE_SLOT_KIND); });
  queue_row_->ad_entry_exposed.connect(this, [this](const std::string& id) { ad_entry_exposed.emit(id); });
}

// The craftsmen scroll sideways while the efficiency card keeps its place beside them, as only the
// scroll area expands.
void WorkshopScreen::build_craftsmen(gfx::Control* content) {
  KitText::add(content, TextRole::Title, "工匠分配", "CraftsmanTitle")->sized(36)->tinted(PAGE_GOLD);
  auto* row = content->make_child<gfx::HBoxContainer>("CraftsmanRow");
  row->set_separation(12);
  auto* scroll = row->make_child<gfx::ScrollContainer>("CraftsmanScroll");
  scroll->set_vertical_enabled(false);
  scroll->set_horizontal_enabled(true);  // the craftsmen run on past a narrow page's width
  scroll->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  scroll->set_custom_minimum_size({0, CRAFTSMAN_CARD_H});
  craftsman_strip_ = scroll->add_child(std::make_unique<WorkshopCraftsmanStrip>());
  // The strip sends a finished command for one particular craftsman; its other signal leaves the
  // choice to assign_next_craftsman(), just as the bottom button does.
  craftsman_strip_->assign_requested.connect(this, [this](const Value& command) { dispatch(command); });
  craftsman_strip_->pick_requested.connect(this, [this] { assign_next_craftsman(); });
  auto* eff = row->make_child<gfx::PanelContainer>("EfficiencyCard");
  eff->set_style(dark_card());
  eff->set_custom_minimum_size({290, CRAFTSMAN_CARD_H});  // "尚未指派掌炉工匠" beside its help button
  eff->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* col = eff->make_child<gfx::VBoxContainer>("EfficiencyColumn");
  col->set_separation(8);
  col->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* eff_head = col->make_child<gfx::HBoxContainer>("EfficiencyHead");
  eff_head->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* eff_title =
      KitText::add(eff_head, TextRole::Tag, "工坊效率", "EfficiencyTitle")->sized(30)->tinted(DIM_TEXT);
  eff_title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* info = plain_button(eff_head, "说明", "EfficiencyInfo", 28);
  info->set_custom_minimum_size({84, 52});
  info->set_tooltip_text("工坊效率说明");
  info->pressed.connect(this, [this] { open_efficiency_popup(); });
  efficiency_value_ = KitText::add(col, TextRole::Title, "+0%", "EfficiencyValue")
                          ->sized(52)
                          ->tinted(UIStyle::COLOR_GRAIN_GOLD);
  efficiency_line_ = KitText::add(col, TextRole::Tag, "尚未指派掌炉工匠", "EfficiencyLine")->tinted(DIM_TEXT);
  efficiency_line_->set_autowrap(true);
}

// The row is placed outside the scroll area, which keeps these buttons reachable however far the
// page is scrolled.
void WorkshopScreen::build_bottom(gfx::Control* column) {
  auto* bottom = column->make_child<gfx::HBoxContainer>("BottomRow");
  bottom->set_separation(12);
  bottom->set_custom_minimum_size({0, 110});
  auto* swap = plain_button(bottom, "更换配方", "SwapRecipeButton", 32);
  swap->set_tooltip_text("换一个想做的配方");
  swap->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  swap->pressed.connect(this, [this] { swap_recipe(); });
  auto* assign = plain_button(bottom, "分配工匠", "AssignCraftsmanButton", 32);
  assign->set_tooltip_text("轮换掌炉工匠");
  assign->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  assign->pressed.connect(this, [this] { assign_next_craftsman(); });
  craft_ = bottom->add_child(ActionChoiceButton::instantiate());
  craft_->set_name("CraftButton");
  craft_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  // All three buttons expand, but this one takes 1.4 shares against 1 for each of the others, so
  // the main action is the widest.
  craft_->set_stretch_ratio(1.4f);
  craft_->set_custom_minimum_size({0, 104});
  craft_->set_focus_mode(gfx::FocusMode::None);
  // A locked action must still arrive at handle_action(), which is where the player is told why it
  // is blocked.
  craft_->emit_locked_actions = true;
  craft_->action_selected.connect(this, [this](const Value& action) { handle_action(action); });
  // The title is a label of the page's own laid over the button. render_craft_button() sets
  // "suppress_native_content" on the card to go with it, so the words are not drawn twice.
  craft_label_ = KitText::add(craft_, TextRole::Title, "开始制作", "CraftLabel")
                     ->sized(40)
                     ->tinted(UIStyle::COLOR_CARD_PAPER);
  craft_label_->set_full_rect();
  craft_label_->set_h_align(gfx::HAlign::Center);
  craft_label_->set_v_align(gfx::VAlign::Center);
  // Stays hidden until a view offers something to build or craft.
  craft_->hide();
}

// ============================================================================
// Set-up and refresh
// ============================================================================

void WorkshopScreen::set_game_data_center(GameDataCenter* hub) {
  // A null hub is ignored, so one that has been set cannot be taken away again.
  if (hub != nullptr) hub_ = hub;
}

// A "focus_id" string names the recipe to open on. It is remembered in focus_, which makes
// sync_selection() keep that recipe even when the module answers with another. An empty string
// clears the focus, and a call without the key leaves the earlier one in force without sending it
// again.
void WorkshopScreen::setup(const Value& params) {
  if (const Value* focus = find(params, "focus_id"); focus != nullptr && focus->is_string())
    focus_ = focus->get<std::string>();
  if (!focus_.empty() && find(params, "focus_id") != nullptr) {
    // Set before the hub is checked, so the wish is kept even when there is nobody yet to send it
    // to.
    selected_ = focus_;
    if (hub_ != nullptr) hub_->dispatch(Value{{"type", "workshop.select_recipe"}, {"recipe_id", focus_}});
  }
  if (hub_ == nullptr) {
    log::warning(NO_HUB_WARNING);
    return;
  }
  // Outside the tree there is nothing to draw; _enter_tree() refreshes when the page is shown.
  if (is_inside_tree()) refresh();
}

// The page can enter the tree repeatedly, and the flag keeps it to one bus connection; a second
// would carry out each event twice. A hub gives fresh data, failing that a view bound earlier is
// drawn, and with neither the page only logs its warning.
void WorkshopScreen::_enter_tree() {
  if (!bus_connected_) {
    WorkshopEventBus::instance().workshop_event.connect(this, [this](const Value& e) { on_bus_event(e); });
    bus_connected_ = true;
  }
  if (hub_ != nullptr)
    refresh();
  else if (has_view_)
    bind_view(view_);
  else
    log::warning(NO_HUB_WARNING);
}

// Takes a new snapshot for this screen, turns it into a view and binds it. Without a hub it does
// nothing and the last view stays.
void WorkshopScreen::refresh() {
  if (hub_ == nullptr) return;
  bind_view(WorkshopViewModel::build_view(*hub_->snapshot_for_screen("workshop")));
}

// The view is kept even outside the tree, where drawing is skipped. Replacing view_ invalidates
// every reference and pointer taken from the old one. The selection has to be settled before
// rendering, because the strip, the tabs and the detail card depend on selected_ and tab_.
void WorkshopScreen::bind_view(const Value& view) {
  view_ = view;
  has_view_ = true;
  if (!is_inside_tree()) return;
  sync_selection();
  render();
}

// "focus_id" is the key that setup() reads, so a page reopened with these parameters selects the
// same recipe, and sync_selection() finds its tab from the recipe's tag.
std::optional<Value> WorkshopScreen::get_route_state_params() const {
  return Value{{"focus_id", selected_}, {"active_tab", tab_}};
}

void WorkshopScreen::on_bus_event(const Value& event) {
  // The bus is shared: a page kept hidden in the cache must not act on the shown one's events.
  if (!is_visible_in_tree()) return;
  const std::string name = get_string(event, "event");
  if (name == "workshop.back_to_village") {
    if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default("village_overview");
    return;
  }
  const Value* command = nullptr;
  // An action carries its command one level deeper than a recipe selection does, hence the two
  // lookups. Other event names leave the pointer null and end at the check below.
  if (name == "workshop.action") command = &dict_ref(dict_ref(event, "action"), "command");
  if (name == "workshop.select_recipe") command = &dict_ref(event, "command");
  if (command == nullptr || command->empty() || hub_ == nullptr) return;
  dispatch(*command);
}

// Sends and then redraws, so the page shows the module's answer and not a guess at it. Empty
// commands and values that are not objects stop here without a refresh.
void WorkshopScreen::dispatch(const Value& command) {
  if (hub_ == nullptr || !command.is_object() || command.empty()) return;
  hub_->dispatch(command);
  refresh();
}

// ============================================================================
// Selection and tabs
// ============================================================================

void WorkshopScreen::sync_selection() {
  // The recipe the module itself considers selected, which may differ from the one the page last
  // asked for.
  const std::string shown = get_string(dict_ref(view_, "selected_recipe"), "id");
  bool listed = false;
  for (const Value& r : array_ref(view_, "recipes")) listed = listed || get_string(r, "id") == selected_;
  // A selection missing from the new list is given up for the module's own. This holds for a
  // focused recipe too, so a focus on an unknown id cannot leave the page on nothing while the
  // module has a choice.
  if (selected_.empty() || !listed) selected_ = shown;
  // The module shows a recipe whose requirements hold: a tapped locked one gives way to it.
  if (!shown.empty() && focus_.empty()) selected_ = shown;
  // The tab follows the final selection. If no listed recipe matches, the tab stays as it was.
  for (const Value& r : array_ref(view_, "recipes"))
    if (get_string(r, "id") == selected_) tab_ = tab_of_tag(get_string(r, "tag"));
}

// Returns copies, so the list outlives a refresh that replaces view_. An unknown tab id gives an
// empty array.
Value WorkshopScreen::recipes_of_tab(const std::string& tab_id) const {
  Value out = Value::array();
  const Tab* tab = nullptr;
  for (const Tab& t : tabs())
    if (tab_id == t.id) tab = &t;
  if (tab == nullptr) return out;
  const Value& recipes = array_ref(view_, "recipes");
  for (const Value& r : recipes)
    if (contains(tab->tags, get_string(r, "tag"))) out.push_back(r);
  // Recipes whose tag no tab lists are appended after the tab's own, which keeps them reachable.
  // It is the counterpart of the fallback in tab_of_tag().
  if (tab_id == "tools")
    for (const Value& r : recipes)
      if (std::none_of(tabs().begin(), tabs().end(),
                       [&](const Tab& t) { return contains(t.tags, get_string(r, "tag")); }))
        out.push_back(r);
  return out;
}

// Tapping the current recipe does nothing. Otherwise the module is told and its answer decides
// what is shown: tapping locked A while B can be made may leave B selected, and the notice at the
// end explains why A was passed over.
void WorkshopScreen::tap_recipe(const std::string& recipe_id) {
  if (recipe_id == selected_) return;
  // Copied before the refresh, because its name and reason are needed afterwards, when the old
  // view_ is gone.
  Value locked = Value::object();
  for (const Value& r : array_ref(view_, "recipes"))
    if (get_string(r, "id") == recipe_id && get_string(r, "status") == "locked") locked = r;
  selected_ = recipe_id;
  // A tap ends the focus given by setup(); from here on sync_selection() follows the module's
  // choice again.
  focus_.clear();
  if (hub_ != nullptr) {
    hub_->dispatch(Value{{"type", "workshop.select_recipe"}, {"recipe_id", recipe_id}});
    refresh();
  } else {
    // Without a hub there is no answer to wait for, so the stored view is redrawn with the new
    // selection.
    render();
  }
  // Scrolls to selected_ and not to the tapped id, since the refresh may have put another recipe
  // in its place.
  scroll_card_into_view(selected_);
  // The module shows a recipe that can be made instead of a locked one: say why the tapped one cannot.
  if (!locked.empty())
    BlockedFeedbackHelper::show_blocked_feedback(
        this, hub_,
        Value{{"title", get_string(locked, "name")},
              {"state", "locked"},
              {"disabled_reason", get_string(locked, "status_text")}});
}

// Opening a tab that lacks the current recipe also picks one from it. If the tab already holds the
// selection, or has no recipes, only the tabs and the strip are redrawn and the detail card stays
// as it is.
void WorkshopScreen::tap_tab(const std::string& tab_id) {
  if (tab_id == tab_) return;
  tab_ = tab_id;
  const Value list = recipes_of_tab(tab_id);
  const bool holds =
      std::any_of(list.begin(), list.end(), [&](const Value& r) { return get_string(r, "id") == selected_; });
  if (!list.empty() && !holds) {
    // The first recipe that can be made is preferred, with the first in the list as fallback:
    // locked A, insufficient B, craftable C gives C, while A and B alone give A.
    std::string pick = get_string(list[0], "id");
    for (const Value& r : list)
      if (get_string(r, "status") == "craftable") {
        pick = get_string(r, "id");
        break;
      }
    selected_ = pick;
    if (hub_ != nullptr) {
      hub_->dispatch(Value{{"type", "workshop.select_recipe"}, {"recipe_id", pick}});
      refresh();
    } else {
      render();
    }
    // The module may answer with another recipe; the tab the player chose stays shown until then.
  } else {
    render_tabs();
    render_strip();
  }
  scroll_card_into_view(selected_);
}

// Steps through the recipes of the open tab and wraps at the end: from index 2 of 3 it goes to 0.
// If the selection is not in this tab it starts at 0, and in a tab of one recipe tap_recipe() sees
// the same id and does nothing.
void WorkshopScreen::swap_recipe() {
  const Value list = recipes_of_tab(tab_);
  if (list.empty()) {
    toast("此类暂无配方");
    return;
  }
  size_t next = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (get_string(list[i], "id") == selected_) next = (i + 1) % list.size();
  tap_recipe(get_string(list[next], "id"));
}

void WorkshopScreen::scroll_card_into_view(const std::string& recipe_id) {
  if (get_tree() == nullptr) return;
  // The strip has usually just been rebuilt, and the new cards have no positions until layout has
  // run. Waiting two frames lets the lambda read real ones; it looks the card up by name then,
  // because a pointer taken now could be gone.
  get_tree()->call_after_frames(
      2,
      [this, recipe_id] {
        gfx::Control* card = nullptr;
        bool first = true;
        for (Node* n : strip_->get_children()) {
          auto* c = dynamic_cast<gfx::Control*>(n);
          // Cards from before a rebuild can still be children while they wait to be freed, under
          // the same names as the new ones, so they are passed over.
          if (c == nullptr || n->is_queued_for_deletion()) continue;
          // The first card rightly stands at x = 0. Any later card still at 0 has not been laid
          // out yet, and scrolling to it would jump to the strip's start.
          if (n->name() == "RecipeCard_" + recipe_id && (first || c->position().x > 0)) card = c;
          first = false;
        }
        if (card == nullptr) return;
        const float max = strip_scroll_->max_scroll().x;
        // Centres the card and keeps the result within the scroll range. A card at 1260, 200 wide,
        // in a strip 900 wide asks for 1260 + 100 - 450 = 910; if the strip scrolls only to 700,
        // it gets 700. The first card would ask for -350 and gets 0.
        const float target =
            std::clamp(card->position().x + card->size().x / 2 - strip_scroll_->size().x / 2, 0.f, max);
        strip_scroll_->create_tween()
            ->tween_property(strip_scroll_, gfx::ControlProperty::ScrollOffset,
                             gfx::Vec2{target, strip_scroll_->scroll().y}, 0.3)
            .set_trans(gfx::Trans::Cubic)
            .set_ease(gfx::Ease::Out);
        call_deferred([this] { update_arrows(); });
      },
      this);
}

// ============================================================================
// Rendering
// ============================================================================

bool WorkshopScreen::narrow() const {
  // The page's own width counts once it has one, and the viewport's before that. A width still
  // unknown is 0, which is not narrow, so the design layout is used until a real size arrives.
  const gfx::Vec2 page =
      size().x > 0 ? size() : (viewport() != nullptr ? viewport()->viewport_size() : gfx::Vec2{});
  return page.x > 0 && page.x < NARROW_PAGE;
}

int WorkshopScreen::text_size(int design) const {
  if (!narrow()) return design;
  // The page's canvas scaled to the phone: its texts with it, never under the least readable size.
  const gfx::Vec2 page =
      size().x > 0 ? size() : (viewport() != nullptr ? viewport()->viewport_size() : gfx::Vec2{});
  // The tighter of the two directions decides. At a scale of 0.8 a design size of 38 becomes 30.4
  // and rounds to 30, and the line below raises it if that is under the readable minimum.
  const float scale = std::min(page.x / CANVAS_WIDTH, page.y / CANVAS_HEIGHT);
  return std::max(UIStyle::FONT_MIN_READABLE, int(std::round(float(design) * scale)));
}

// Every size that depends on the width is set in both directions, because the page may have been
// drawn at another width before. The parts then read view_, selected_ and tab_, so
// sync_selection() must have run for a new view.
void WorkshopScreen::render() {
  // A narrow page: the tray's five slots side by side without their icons, a narrower hero beside
  // the recipe's card, and a smaller title that leaves the weather its room, so that the recipe
  // cards stand in view above the bottom buttons.
  const bool small = narrow();
  tray_row_->set_columns(int(std::size(TRAY)));
  for (WorkshopIcon* icon : tray_icons_) icon->set_visible(!small);
  hero_->set_custom_minimum_size({small ? 170.f : 270.f, 0});
  hero_seal_->set_custom_minimum_size(small ? gfx::Vec2{100, 100} : gfx::Vec2{150, 150});
  hero_seal_->set_font(UIStyle::brush_title_font(), small ? 64 : 96);
  hero_caption_->set_font_size(small ? 28 : 32);
  back_->set_custom_minimum_size(small ? gfx::Vec2{76, 76} : gfx::Vec2{96, 96});
  recipe_icon_->set_custom_minimum_size(small ? gfx::Vec2{72, 72} : gfx::Vec2{96, 96});
  recipe_icon_->set_glyph_size(small ? 40 : 52);
  content_->set_separation(small ? 10 : 16);
  for (auto* tab : tab_buttons_) tab->set_custom_minimum_size({0, small ? 60.f : TAB_HEIGHT});
  title_->set_font_size(small ? 44 : 60);
  subtitle_->set_visible(!small);
  const Value& header = dict_ref(view_, "header");
  std::string weather = get_string(header, "weather_text");
  // A weather text with a temperature is cut to its first three words to fit the chip: "晴 12℃ 微风
  // 宜耕" becomes "晴 12℃ 微风". Texts without the sign are shown whole.
  if (weather.find("℃") != std::string::npos) {
    std::vector<std::string> words = split(weather, " ", false);
    if (words.size() > 3) words.resize(3);
    weather = join(words, " ");
  }
  weather_->set_text(weather);
  render_tray();
  render_tabs();
  render_strip();
  render_detail();
  render_queue();
  render_craftsmen();
  render_craft_button();
  rendered_once_ = true;
}

// Updates the fixed slots in place. A slot whose chip index lies beyond the view's list shows a
// dash: with five chips the stone slot, at index 6, gets "-" while the hours slot, at index 4,
// still gets its value.
void WorkshopScreen::render_tray() {
  const Value& chips = array_ref(dict_ref(view_, "header"), "chips");
  for (size_t i = 0; i < std::size(TRAY); ++i) {
    if (TRAY[i].chip >= chips.size()) {
      tray_values_[i]->set_text("-");
      continue;
    }
    const Value& chip = chips[TRAY[i].chip];
    // The working-hours slot uses a picture of its own; the others take the path their chip
    // brings.
    const std::string icon = std::string(TRAY[i].title) == "工时" ? std::string(ICONS) + "hourglass.png"
                                                                  : get_string(chip, "icon_path");
    tray_icons_[i]->set_icon(icon, TRAY[i].title);
    tray_values_[i]->set_text(tray_value_text(value_ref(chip, "value")));
    // Red is kept for the "danger" status, and then only if its usual colour is not plain ink.
    // Everything else is gold, since ink would be hard to read on the tray's board.
    tray_values_[i]->set_color(
        UIStyle::text_color_for_status(get_string(chip, "status")) == UIStyle::COLOR_INK
            ? PAGE_GOLD
            : (get_string(chip, "status") == "danger" ? UIStyle::COLOR_STAMP_RED : PAGE_GOLD));
  }
}

// Passes all three buttons their data again, so the tab that was active before loses its mark in
// the same pass.
void WorkshopScreen::render_tabs() {
  for (size_t i = 0; i < tab_buttons_.size(); ++i)
    tab_buttons_[i]->setup(
        Value{{"id", tabs()[i].id}, {"title", tabs()[i].label}, {"active", tab_ == tabs()[i].id}});
}

// Throws the old cards away and makes new ones for the recipes of tab_. The names "RecipeCard_"
// plus id matter, since scroll_card_into_view() finds a card by them.
void WorkshopScreen::render_strip() {
  PaperPanel::clear_contents(strip_);
  const bool small = narrow();
  strip_box_->set_custom_minimum_size({0, (small ? NARROW_CARD_H : RECIPE_CARD_H) + 8});
  const Value list = recipes_of_tab(tab_);
  empty_strip_->set_visible(list.empty());
  for (const Value& r : list) {
    const std::string id = get_string(r, "id");
    const std::string name = get_string(r, "name");
    // A row without a status counts as craftable, so it gets neither a warning tag nor a dimmed
    // icon.
    const std::string status = get_string(r, "status", "craftable");
    const bool selected = id == selected_;
    auto* card = strip_->make_child<gfx::Button>("", "RecipeCard_" + id);
    ButtonLook::uniform(selected ? gold_card() : dark_card()).apply(card);
    card->set_custom_minimum_size(small ? gfx::Vec2{NARROW_CARD_W, NARROW_CARD_H}
                                        : gfx::Vec2{RECIPE_CARD_W, RECIPE_CARD_H});
    // The id is captured by value; the list it comes from is a local and is gone before anyone can
    // tap.
    card->pressed.connect(this, [this, id] { tap_recipe(id); });
    auto* col = card->make_child<gfx::VBoxContainer>("Column");
    col->set_full_rect(12);
    col->set_separation(small ? 4 : 8);
    // The column lies over the card's button and has to let presses through to it.
    col->set_mouse_filter(gfx::MouseFilter::Ignore);
    auto* icon = col->add_child(std::make_unique<WorkshopIcon>("Icon"));
    icon->set_custom_minimum_size(small ? gfx::Vec2{60, 60} : gfx::Vec2{84, 84});
    icon->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    icon->set_glyph_size(small ? 36 : 48);
    icon->set_icon(get_string(r, "icon"), name);
    auto* name_label = KitText::add(col, TextRole::Tag, name, "NameLabel")
                           ->sized(small ? UIStyle::FONT_MIN_READABLE : 30)
                           ->tinted(selected ? UIStyle::COLOR_INK : PAGE_GOLD);
    name_label->set_h_align(gfx::HAlign::Center);
    // The card's width is fixed, so a long name ends in an ellipsis instead of running over the
    // next card.
    name_label->set_ellipsis(true);
    name_label->set_clip_text(true);
    auto* mats = col->make_child<gfx::HBoxContainer>("MaterialIcons");
    mats->set_separation(4);
    mats->set_alignment(gfx::BoxAlignment::Center);
    mats->set_mouse_filter(gfx::MouseFilter::Ignore);
    size_t n = 0;
    const Value& materials = array_ref(r, "materials");
    for (const Value& m : materials) {
      // At most four material icons fit the card; a recipe with five shows its first four here.
      if (n++ == 4) break;
      auto* mi = mats->add_child(std::make_unique<WorkshopIcon>("MaterialIcon"));
      mi->set_custom_minimum_size(small ? gfx::Vec2{30, 30} : gfx::Vec2{36, 36});
      mi->set_glyph_size(small ? 18 : 20);
      mi->set_icon(
          get_string(m, "icon_path"), get_string(m, "name"),
          StandInIcons::item_key(get_string(m, "item_id", get_string(m, "id")), get_string(m, "icon_path")));
    }
    // "insufficient" is labelled as short of materials and any other status as not unlocked. Only
    // "locked" is drawn in a muted colour; the rest are red. The full reason goes into the
    // tooltip.
    if (status != "craftable") {
      const bool short_of = status == "insufficient";
      auto* tag = KitText::add(col, TextRole::Tag, short_of ? "材料不足" : "未解锁", "StatusLabel")
                      ->tinted(short_of || status != "locked" ? UIStyle::COLOR_STAMP_RED
                               : selected                     ? UIStyle::COLOR_DISABLED
                                                              : DIM_TEXT);
      tag->set_h_align(gfx::HAlign::Center);
      card->set_tooltip_text(get_string(r, "status_text"));
      icon->set_dimmed(true);
    }
  }
  // Deferred because the new cards have not been laid out yet, and the scroll range would still be
  // that of the old ones.
  call_deferred([this] { update_arrows(); });
}

// Shows an arrow only where there is something left to scroll to, with one unit of tolerance for
// fractional positions. With a range of 500, position 0 shows the right arrow, 250 shows both, and
// 499.5 shows the left one.
void WorkshopScreen::update_arrows() {
  const float max = strip_scroll_->max_scroll().x;
  const float at = strip_scroll_->scroll().x;
  strip_left_->set_visible(max > 1 && at > 1);
  strip_right_->set_visible(max > 1 && at < max - 1);
}

// The module's own recipe is used when it is the selected one, then the matching row of the list.
// If neither matches, the module's recipe is returned after all, so the card shows something
// whenever the module has a choice.
Value WorkshopScreen::shown_recipe() const {
  const Value& selected = dict_ref(view_, "selected_recipe");
  if (get_string(selected, "id") == selected_) return selected;
  for (const Value& r : array_ref(view_, "recipes"))
    if (get_string(r, "id") == selected_) return r;
  return selected;
}

// Fills the card from shown_recipe() and hides its body when there is none. The material items are
// reused between recipes: they are made on demand, kept in material_items_, and hidden or shown as
// needed.
void WorkshopScreen::render_detail() {
  const Value recipe = shown_recipe();
  detail_body_->set_visible(!recipe.empty());
  // All items are hidden first, and only those needed are shown again below. Without this, going
  // from a recipe with four materials to one with two would leave the last two of the old recipe
  // standing.
  for (WorkshopMaterialItem* item : material_items_) item->hide();
  if (recipe.empty()) return;
  const std::string name = get_string(recipe, "name");
  recipe_name_->set_text(name);
  recipe_name_->set_font_size(std::max(UIStyle::FONT_MIN_READABLE, recipe_name_size(name)));
  recipe_icon_->set_icon(get_string(recipe, "icon"), name);
  // The duration depends on the view as well as the recipe, so both are passed, and the tooltip
  // comes with the text.
  const Value duration = WorkshopViewModel::duration_of(recipe, view_);
  const std::string dur = get_string(duration, "text");
  duration_->set_text(dur);
  duration_->set_font_size(text_length(dur) >= 5 ? 28 : 30);
  duration_->set_tooltip_text(get_string(duration, "tooltip"));

  size_t i = 0;
  for (const Value& m : array_ref(recipe, "materials")) {
    // The row holds five materials; any beyond that are left off.
    if (i == 5) break;
    // i rises by one per turn and so is never past the end of the list, which makes equality
    // enough to tell that one more item is needed. The signal is connected only here, at creation;
    // connecting on each render would open the sources several times over.
    if (i == material_items_.size()) {
      auto* item = materials_->add_child(std::make_unique<WorkshopMaterialItem>());
      item->set_name(fmt("MaterialSlot%d", int64_t(i + 1)));
      item->set_custom_minimum_size({96, 0});
      item->source_requested.connect(this, [this](const Value& mat) { open_material_sources(mat); });
      material_items_.push_back(item);
    }
    // A copy, so the display flag does not find its way into view_.
    Value row = m;
    row["compact"] = true;
    WorkshopMaterialItem* item = material_items_[i];
    item->setup(row);
    item->set_amount_font_size(28);
    // Read after setup(), so that the dimming follows the amounts of the recipe now shown and not
    // those the item held before.
    item->icon()->set_dimmed(item->is_short());
    item->show();
    ++i;
  }

  output_->set_text(output_text(recipe));
  // Status and reason come from the recipe list, not from the shown recipe. With no matching row
  // the recipe counts as craftable and its success rate is shown.
  std::string row_status = "craftable", row_text;
  for (const Value& r : array_ref(view_, "recipes"))
    if (get_string(r, "id") == selected_) {
      row_status = get_string(r, "status", "craftable");
      row_text = get_string(r, "status_text");
    }
  // The line has two uses. A recipe that cannot be made gives its reason here, red for missing
  // materials and grey otherwise. In the remaining cases a success text such as "85%" becomes "成功率
  // 85%", and an empty one leaves the line blank.
  if (row_status != "craftable" && !row_text.empty()) {
    output_status_->set_text(row_text);
    output_status_->set_tooltip_text(row_text);
    output_status_->set_color(row_status == "insufficient" ? UIStyle::COLOR_STAMP_RED
                                                           : UIStyle::COLOR_DISABLED);
  } else {
    const std::string success = get_string(recipe, "success_text");
    output_status_->set_text(success.empty() ? "" : "成功率 " + success);
    output_status_->set_tooltip_text("");
    output_status_->set_color(UIStyle::COLOR_LIFE_GREEN);
  }
}

// The finishing ad is offered only while the view contains a "rush" action, so its presence is
// decided by the view model and not by the queue's contents here.
void WorkshopScreen::render_queue() {
  queue_row_->show(array_ref(view_, "queue"));
  rush_entry_->set_visible(view_action("rush") != nullptr);
}

void WorkshopScreen::render_craftsmen() {
  // Showing the strip also yields the craftsman in charge, as an empty value when there is none,
  // so the efficiency card follows from the same list.
  const Value in_charge = craftsman_strip_->show(array_ref(view_, "craftsmen"));
  if (!in_charge.empty()) {
    // The view carries this as text, so the wording is stripped and the number read back: "效率
    // +15%" becomes "15" and is shown as "+15%". Text that does not start with a number after
    // stripping gives 0.
    std::string eff =
        replace_all(replace_all(get_string(in_charge, "efficiency_text"), "效率 +", ""), "%", "");
    efficiency_value_->set_text(fmt("+%d%%", int64_t(std::atoll(trim(eff).c_str()))));
    efficiency_line_->set_text(fmt("%s掌炉", get_string(in_charge, "name")));
  } else {
    efficiency_value_->set_text("+0%");
    efficiency_line_->set_text("尚未指派掌炉工匠");
  }
}

// Building the workshop comes before crafting, so when a view offers both, the button builds. With
// neither action it is hidden.
void WorkshopScreen::render_craft_button() {
  const Value* action = view_action("build_workshop");
  if (action == nullptr) action = view_action("craft");
  craft_->set_visible(action != nullptr);
  if (action == nullptr) return;
  // Copied because a display flag is added that does not belong in view_.
  Value card = *action;
  card["suppress_native_content"] = true;
  craft_->setup(card);
  const bool build = get_string(card, "id") == "build_workshop";
  craft_label_->set_text(get_string(card, "title", "开始制作"));
  craft_label_->set_font_size(text_size(build ? 38 : 40));
  // A shut button is only recoloured. It can still be tapped, and the tap brings up the reason
  // through handle_action().
  const bool disabled = get_string(card, "type") == "disabled" || get_string(card, "state") == "locked";
  craft_->set_self_modulate(disabled ? UIStyle::COLOR_WORKSHOP_CRAFT_SHUT
                                     : UIStyle::COLOR_WORKSHOP_CRAFT_OPEN);
  craft_label_->set_modulate(disabled ? UIStyle::COLOR_WORKSHOP_CRAFT_SHUT_TEXT
                                      : UIStyle::COLOR_WORKSHOP_CRAFT_OPEN);
}

// The pointer leads into view_ and holds only until the next bind_view(), so callers that go on to
// act copy the value first. Null means that the view does not offer this action.
const Value* WorkshopScreen::view_action(const std::string& id) const {
  for (const Value& a : array_ref(view_, "bottom_actions"))
    if (get_string(a, "id") == id) return &a;
  return nullptr;
}

// ============================================================================
// Actions
// ============================================================================

void WorkshopScreen::assign_next_craftsman() {
  // Rotates the post among the unlocked craftsmen. chief is the holder's position in this filtered
  // list, not in the view's, and size_t(-1) stands for nobody. With A, B and C unlocked and B in
  // charge C follows, after C comes A, and with nobody in charge A begins.
  std::vector<const Value*> unlocked;
  size_t chief = size_t(-1);
  for (const Value& c : array_ref(view_, "craftsmen")) {
    if (get_bool(c, "is_locked")) continue;
    if (chief == size_t(-1) && get_string(c, "state") == "主事") chief = unlocked.size();
    unlocked.push_back(&c);
  }
  // With nobody to assign, the button offers training instead if the view has that action, and
  // otherwise explains itself with a toast.
  if (unlocked.empty()) {
    if (const Value* train = view_action("train_craftsman")) {
      const Value copy = *train;
      handle_action(copy);
    } else {
      toast("庄上还没有可培养的工匠");
    }
    return;
  }
  const size_t next = chief == size_t(-1) ? 0 : (chief + 1) % unlocked.size();
  // Id and name are copied out before the dispatch, because its refresh replaces view_ and leaves
  // the pointers in unlocked dangling.
  const std::string id = get_string(*unlocked[next], "id");
  std::string name = get_string(*unlocked[next], "name");
  dispatch(Value{{"type", "workshop.assign_craftsman"}, {"craftsman_id", id}});
  // Checks the refreshed view before announcing anything, so an assignment the module did not
  // carry out brings no false message.
  for (const Value& c : array_ref(view_, "craftsmen"))
    if (get_string(c, "id") == id && get_string(c, "state") == "主事")
      toast(fmt("%s 开始掌炉", name.empty() ? std::string("工匠") : name));
}

// The order of the tests sets the priority: a blocked action only explains itself, an ad action
// asks for confirmation, one with a route leaves the page, and what remains is sent as a workshop
// command. A blocked ad action therefore does not open the ad popup.
void WorkshopScreen::handle_action(const Value& action) {
  if (BlockedFeedbackHelper::is_blocked(action)) {
    BlockedFeedbackHelper::show_blocked_feedback(this, hub_, action);
    return;
  }
  if (get_bool(action, "ad_rewarded")) {
    request_reward(get_string(action, "placement_kind", COMPLETE_KIND));
    return;
  }
  if (const std::string route = get_string(action, "target_route"); !route.empty()) {
    const Value& command = dict_ref(action, "command");
    // Sent straight to the hub without a refresh, since the page is about to be left anyway.
    if (hub_ != nullptr && !command.empty()) hub_->dispatch(command);
    navigate(route, get_dict(action, "params"));
    return;
  }
  // Scaling works from the pivot; placing it at the centre makes the button shrink evenly instead
  // of towards its corner. It dips to 0.96 in 0.08 seconds and returns in 0.14.
  craft_->set_pivot_offset(craft_->size() / 2.f);
  auto tween = craft_->create_tween();
  tween->tween_property(craft_, gfx::ControlProperty::Scale, gfx::Vec2{0.96f, 0.96f}, 0.08);
  tween->tween_property(craft_, gfx::ControlProperty::Scale, gfx::Vec2{1.f, 1.f}, 0.14);
  // The action goes out on the bus and comes back to on_bus_event(), which takes out its "command"
  // and dispatches it. An action without a command gives the animation and nothing more.
  WorkshopEventBus::emit_event(Value{{"event", "workshop.action"}, {"action", action}});
}

void WorkshopScreen::navigate(const std::string& route, const Value& params) {
  if (AppRouter* router = AppRouter::find(this)) router->navigate_to(route, params, true);
}

// Undoes one layer per press: the material popup, then the efficiency popup, then the page itself.
// It reports the press as handled in each case, so the caller has nothing left to do.
bool WorkshopScreen::handle_system_back() {
  if (material_popup_ != nullptr) {
    close_material_popup();
    return true;
  }
  if (efficiency_popup_->is_shown()) {
    efficiency_popup_->hide_popup();
    return true;
  }
  // Leaving also runs over the bus; on_bus_event() then asks the router to go back, with the
  // village overview as the default.
  WorkshopEventBus::emit_event(Value{{"event", "workshop.back_to_village"}});
  return true;
}

// ============================================================================
// Rewarded ads
// ============================================================================

void WorkshopScreen::request_reward(const std::string& kind) {
  // Remembered until the popup is confirmed, since that handler sends this value. A second request
  // before then replaces the first, along with the popup's text.
  pending_kind_ = kind;
  // Only two wordings exist, so any kind other than the queue slot is presented as finishing the
  // current job.
  const bool slot = kind == QUEUE_SLOT_KIND;
  ad_confirm_->show_action(Value{{"badge", "工坊"},
                                 {"title", slot ? "看广告加开工位？" : "看广告立刻落成？"},
                                 {"body", slot ? "看一段广告，炉边加开一个临时工位，1 小时内可以多打造一件。"
                                               : "看一段广告，炉上这件器物当场落成，且这一批必成。"},
                                 {"confirm_text", slot ? "看广告加开" : "看广告落成"},
                                 {"action_id", slot ? QUEUE_SLOT_KIND : COMPLETE_KIND}});
}

// The page offers a signal for workshop rewards alone; null tells the caller that other families
// cannot be requested here.
Signal<const std::string&>* WorkshopScreen::reward_request_signal(RewardFamily family) {
  return family == RewardFamily::Workshop ? &rewarded_workshop_requested : nullptr;
}

// Passes the outcome on together with the family this page serves and its three handlers for
// completed, failed and closed ads.
void WorkshopScreen::on_reward_outcome(RewardFamily family, RewardOutcome outcome, const Value& result) {
  route_reward_outcome(
      this, RewardFamily::Workshop, family, outcome, result, &WorkshopScreen::on_rewarded_workshop_completed,
      &WorkshopScreen::on_rewarded_workshop_failed, &WorkshopScreen::on_rewarded_workshop_closed);
}

// The refresh comes before the toast, so the reward is already on the page when the message
// appears. A page that has left the tree does neither. The result's own text is preferred over the
// built-in wording for success and refusal alike.
void WorkshopScreen::on_rewarded_workshop_completed(const Value& result) {
  if (!is_inside_tree()) return;
  refresh();
  const std::string body = get_string(result, "body");
  if (get_bool(result, "success"))
    toast(body.empty() ? "广告奖励已到账" : body);
  else
    toast(body.empty() ? "广告奖励未满足条件。" : body);
}

// Redraws even though the ad failed, so the page shows the hub's present state beside the message.
void WorkshopScreen::on_rewarded_workshop_failed(const Value& result) {
  if (!is_inside_tree()) return;
  refresh();
  const std::string message = get_string(result, "message");
  toast(message.empty() ? "广告暂时无法播放，请稍后再试" : message);
}

// Closing the ad early grants nothing, so there is no new state to fetch and a message is enough.
void WorkshopScreen::on_rewarded_workshop_closed() {
  if (!is_inside_tree()) return;
  toast("广告未完成，本次没有发放奖励。");
}

// ============================================================================
// Popups and toasts
// ============================================================================

void WorkshopScreen::open_material_sources(const Value& material) {
  // Any earlier popup goes first, so at most one is open and material_popup_ refers to that one.
  close_material_popup();
  auto popup = std::make_unique<ConstructionMaterialPopup>();
  popup->set_name("MaterialSourcePopup");
  popup->set_z_index(100);
  material_popup_ = add_child(std::move(popup));
  // The popup receives a copy of the material with the recipe's name added, and with "item_id"
  // filled from "id" where the row has none.
  Value m = material;
  m["recipe_name"] = get_string(shown_recipe(), "name", "当前配方");
  if (!has(m, "item_id")) m["item_id"] = get_string(m, "id");
  material_popup_->closed.connect(this, [this] { close_material_popup(); });
  material_popup_->route_requested.connect(this, [this](const std::string& route, const Value& params) {
    // Closed before navigating, so the popup is not found standing open when the player returns to
    // this page.
    close_material_popup();
    navigate(route, params);
  });
  material_popup_->setup(m);
}

void WorkshopScreen::close_material_popup() {
  if (material_popup_ == nullptr) return;
  material_popup_->hide();
  // Freed later rather than deleted on the spot, because this method is called from handlers of
  // the popup's own signals. Clearing the pointer makes a second call harmless and tells
  // handle_system_back() that nothing is open.
  material_popup_->queue_free();
  material_popup_ = nullptr;
}

// Lists the unlocked craftsmen with their bonus, one per line, marking the one in charge:
// "甲（掌炉中）：效率 +15%". With nobody unlocked, the text says that the workshop runs at its base rate.
void WorkshopScreen::open_efficiency_popup() {
  if (efficiency_popup_->is_shown()) return;
  std::vector<std::string> lines;
  for (const Value& c : array_ref(view_, "craftsmen")) {
    if (get_bool(c, "is_locked")) continue;
    const bool chief = get_string(c, "state") == "主事";
    lines.push_back(
        fmt("%s%s：%s", get_string(c, "name"), chief ? "（掌炉中）" : "", get_string(c, "efficiency_text")));
  }
  const std::string body = lines.empty() ? "尚无工匠，工坊按基础效率运转。"
                                         : "掌炉工匠的效率加成作用于当前工单：\n" + join(lines, "\n");
  efficiency_popup_->show_action(Value{{"badge", "工坊"},
                                       {"title", "工坊效率"},
                                       {"body", body},
                                       {"confirm_text", "知道了"},
                                       {"action_id", ""}});
}

GlobalToastLayer* WorkshopScreen::toast_layer() { return GlobalToastLayer::find_or_add(*this, own_toasts_); }

void WorkshopScreen::toast(const std::string& body) {
  toast_layer()->show_titled_message("工坊提示", body, "info");
}

// Uses the same toast layer as toast(), but with a title and style of its own, so a condition that
// is not met stands out from ordinary news.
void WorkshopScreen::_show_blocked_fallback(const std::string& text) {
  toast_layer()->show_titled_message("条件提醒", text, "warning");
}

}  // namespace tv::ui
