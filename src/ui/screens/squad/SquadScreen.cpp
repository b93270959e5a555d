/*
 * Shows the people the player knows as a book with three tabs, a detail card for one chosen
 * person, a list of the others and a popup for short texts. The widgets are built once and then
 * filled by refresh, which turns a snapshot from the hub into view_, picks the entry for the card
 * and rebuilds tabs, card and list from it. Taps change tab_ or selected_, or dispatch a job
 * command, and then go through refresh again. Pointers into view_ therefore last only until the
 * next refresh. The hub has to be set and the widgets built before anything can be shown.
 */
#include "ui/screens/squad/SquadScreen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/CenterContainer.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/FlowContainer.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/TextureRect.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/audio/AudioManagerClass.h"
#include "ui/components/common/BaseFontSize.h"
#include "ui/components/common/GlyphDisc.h"
#include "ui/components/kit/ButtonLook.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/kit/PopupShell.h"
#include "ui/components/kit/StandInIcons.h"
#include "ui/gameplay/core/GameDataCenter.h"
#include "ui/routing/AppRouter.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/roster/RoleBookViewModel.h"

namespace tv::ui {
namespace {

using R = ViewReads;
using gfx::Color;
using gfx::Vec2;

// The ids are also the keys of the lists in view_, the values setup accepts as active_tab and the
// scopes select compares with. TAB_NAMES runs parallel to them by position, so both must keep the
// same order and length.
constexpr const char* TAB_IDS[] = {"family", "companion", "network"};
constexpr const char* TAB_NAMES[] = {"家人", "同伴", "人脉"};
constexpr const char* TAB_ACTIVE = "assets/images/transparent/23_assetV2/asset2.0_040.png";
constexpr const char* TAB_IDLE = "assets/images/transparent/23_assetV2/asset2.0_038.png";
constexpr const char* FRAME_ART = "assets/images/transparent/29_v3ui/UI_bg.png";
constexpr const char* NO_JOB_TITLE = "差事未定";
constexpr const char* NO_JOB_TEXT = "这份岗位还没写入庄中账页，先让人待命。";
// Has three placeholders, which open_talent fills with the description, the name and the status,
// in that order. A change here needs the same change in that call.
constexpr const char* TALENT_TEXT =
    "【人物羁绊】\n%s\n\n【世态当下】\n%s "
    "目前对你持「%s」态度。\n\n名望反转非一日之功，稳健经营、照看好家人，"
    "便是打破荒岁成见的无上心法。";

// The parent takes ownership and the caller gets a bare pointer, good only while the button stays
// in its parent. The font size passes through readable_font_size first, and that adjusted size,
// not the requested one, is what BaseFontSize records.
gfx::Button* button(gfx::Control* parent, const std::string& text, const std::string& name,
                    gfx::StyleBox normal, gfx::StyleBox pressed, Color ink, int size = UIStyle::FONT_BUTTON) {
  auto* b = parent->add_child(std::make_unique<gfx::Button>(text, name));
  const int readable = UIStyle::readable_font_size(size);
  b->set_font(UIStyle::sans_bold_font(), readable);
  BaseFontSize::set(b, readable);
  ButtonLook::of(std::move(normal))
      .pressed(std::move(pressed))
      .disabled(UIStyle::button_style("disabled"))
      .text(ink)
      .disabled_text(UIStyle::COLOR_DISABLED)
      .apply(b);
  return b;
}

gfx::Button* plain_button(gfx::Control* parent, const std::string& text, const std::string& name,
                          int size = 30) {
  return button(parent, text, name, UIStyle::button_style("secondary"), UIStyle::button_style("primary"),
                UIStyle::COLOR_INK, size);
}

// Empties a container before it is filled again. Pointers to its former children must not be used
// afterwards.
void clear(gfx::Control* c) {
  for (Node* n : c->get_children()) c->remove_child(n);
}

// Works down through the children that exist at the time of the call, so it has to run after a row
// has been filled; anything added later would take taps away from the button beneath.
void ignore_pointer(gfx::Control* c) {
  c->set_mouse_filter(gfx::MouseFilter::Ignore);
  for (Node* n : c->get_children())
    if (auto* child = dynamic_cast<gfx::Control*>(n)) ignore_pointer(child);
}

std::string safe_name(const std::string& name) { return replace_all(name, " ", "_"); }

// An action without a state counts as available. The choice of a person in choose_entry and the
// buttons in build_job_actions both rely on this test, so they agree on which jobs are open.
bool job_disabled(const Value& action) {
  const std::string state = R::text(action, "state", "available");
  return state == "locked" || state == "disabled" || R::text(action, "type") == "disabled";
}

// The person's drawn bust: the one for their roster id, else for the picture their entry names, else a
// look worked out from their name (a name is never drawn, only what it stands for).
std::string bust_of(const Value& entry) {
  const std::string member = R::text(entry, "member_id");
  if (!member.empty()) return StandInIcons::key("portrait", member);
  // The full-body picture is tried before the small one. A key counts only if it starts with
  // "portrait/", so a path that stands for some other kind of icon is passed over and the search
  // goes on to the name.
  for (const char* art : {"body_avatar", "avatar"})
    if (std::string k = StandInIcons::key_for_picture(R::text(entry, art)); starts_with(k, "portrait/"))
      return k;
  return StandInIcons::key("portrait", R::text(entry, "name"));
}

// A picture, else the person's drawn bust.
gfx::Control* picture(gfx::Control* parent, const std::string& path, const Value& entry, Vec2 size,
                      const char* node_name = "Portrait") {
  // An empty path and a picture that fails to load end the same way, with the drawn bust at the
  // same size, so the caller's layout does not depend on which one it gets.
  if (gfx::TextureRef tex = path.empty() ? nullptr : UIStyle::load_texture(path)) {
    auto* t = parent->add_child(std::make_unique<gfx::TextureRect>(tex, node_name));
    t->set_expand(true);
    t->set_stretch_mode(gfx::StretchMode::KeepAspectCovered);
    t->set_custom_minimum_size(size);
    return t;
  }
  auto* bust = parent->add_child(std::make_unique<StandInIcon>(bust_of(entry), node_name));
  bust->set_custom_minimum_size(size);
  return bust;
}

// The relation tag: its picture, else a small seal with the tag's word.
gfx::Control* tag_picture(gfx::Control* parent, const std::string& text) {
  std::string word = text;
  // The card passes the tag with this lead-in and the list passes the bare word. Stripping it lets
  // both look up the same picture: "当前关系：信任" and "信任" each become "信任".
  if (starts_with(word, "当前关系：")) word = word.substr(std::string("当前关系：").size());
  if (gfx::TextureRef tex = UIStyle::load_texture(RoleBookViewModel::tag_asset_for(word))) {
    auto* t = parent->add_child(std::make_unique<gfx::TextureRect>(tex, "TagPicture"));
    t->set_expand(true);
    t->set_stretch_mode(gfx::StretchMode::KeepAspectCentered);
    t->set_custom_minimum_size({128, 54});
    return t;
  }
  auto* seal = parent->add_child(std::make_unique<gfx::PanelContainer>("TagPicture"));
  seal->set_style(PaperPanel::board({.fill = UIStyle::COLOR_STAMP_RED,
                                     .border = UIStyle::COLOR_FAMINE_RED,
                                     .border_width = 2,
                                     .radius = 8,
                                     .margin = 6}));
  // The seal widens with its word but never falls below the picture's width of 128. A length of 2
  // gives 92, raised to 128; a length of 4 gives 160.
  seal->set_custom_minimum_size({std::max(128.f, 34.f * static_cast<float>(text_length(word)) + 24.f), 54});
  auto* l =
      KitText::add(seal, TextRole::Heading, word, "TagWord")->sized(28)->tinted(UIStyle::COLOR_CARD_PAPER);
  l->set_h_align(gfx::HAlign::Center);
  l->set_v_align(gfx::VAlign::Center);
  seal->set_mouse_filter(gfx::MouseFilter::Ignore);
  return seal;
}

gfx::Control* chip(gfx::Control* parent, const std::string& text) {
  // The colours follow from the wording alone, so a chip's text has to be one that chip_colors
  // knows, or it gets the general pair.
  auto [bg, ink] = SquadScreen::chip_colors(text);
  auto* p = parent->add_child(std::make_unique<gfx::PanelContainer>("Chip"));
  p->set_style(PaperPanel::board({.fill = bg, .radius = 6, .margin = 8}));
  // Room for the text at the largest font preset, whatever was measured first.
  p->set_custom_minimum_size({std::max(126.f, 34.f * static_cast<float>(text_length(text)) + 28.f), 50});
  auto* l = KitText::add(p, TextRole::Heading, text, "ChipText")->sized(28)->tinted(ink);
  l->set_h_align(gfx::HAlign::Center);
  l->set_v_align(gfx::VAlign::Center);
  p->set_mouse_filter(gfx::MouseFilter::Ignore);
  return p;
}

}  // namespace

// Returns the fill first and the ink second. Whole words are compared before the two lead-ins for
// status and job, which must match the text build_detail puts together. So "状态：怀疑" gets the doubt
// colours, "岗位：待命" the job colours, and unknown text the pair at the end.
std::pair<Color, Color> SquadScreen::chip_colors(const std::string& text) {
  const Color white = UIStyle::COLOR_PEOPLE_WHITE;
  if (text == "同行中") return {UIStyle::COLOR_ROLE_CHIP_WITH_US, white};
  if (text == "可同行") return {UIStyle::COLOR_ROLE_CHIP_CAN_COME, white};
  if (text == "庄中人手") return {UIStyle::COLOR_ROLE_CHIP_HAND, white};
  if (text == "暂不可同行" || text == "待结识")
    return {UIStyle::COLOR_ROLE_CHIP_UNMET, UIStyle::COLOR_ROLE_CHIP_UNMET_TEXT};
  if (text == "待扩队") return {UIStyle::COLOR_ROLE_CHIP_WAITING, UIStyle::COLOR_ROLE_CHIP_WAITING_TEXT};
  if (starts_with(text, "状态：")) {
    const std::string s = text.substr(std::string("状态：").size());
    if (s == "信任" || s == "友好" || s == "挚友") return {UIStyle::COLOR_ROLE_CHIP_CAN_COME, white};
    if (s == "怀疑") return {UIStyle::COLOR_ROLE_CHIP_DOUBT, UIStyle::COLOR_ROLE_CHIP_DOUBT_TEXT};
    if (s == "敌对") return {UIStyle::COLOR_ROLE_CHIP_HOSTILE, UIStyle::COLOR_ROLE_CHIP_HOSTILE_TEXT};
    if (s == "虚弱") return {UIStyle::COLOR_ROLE_CHIP_WEAK, UIStyle::COLOR_ROLE_CHIP_WEAK_TEXT};
    // A status word not listed above still gets the general status colours rather than those for
    // unknown text.
    return {UIStyle::COLOR_ROLE_CHIP_STATUS, UIStyle::COLOR_ROLE_CHIP_STATUS_TEXT};
  }
  if (starts_with(text, "岗位：")) return {UIStyle::COLOR_ROLE_CHIP_JOB, white};
  return {UIStyle::COLOR_ROLE_CHIP_OTHER, UIStyle::COLOR_ROLE_CHIP_WAITING_TEXT};
}

// ============================================================================
// Set-up
// ============================================================================

SquadScreen::SquadScreen() : gfx::Control("SquadScreen") {
  set_full_rect();
  set_meta(OWNS_PAGE_BACK_META, true);
}

SquadScreen::~SquadScreen() { end_lifetime(); }

// Can run before or after _ready. Before it, only the tab and the focus request are stored, and
// _ready makes the first refresh; afterwards the page is refreshed at once. An unknown tab name
// leaves the current tab as it is.
void SquadScreen::setup(const Value& params) {
  const std::string tab = R::text(params, "active_tab");
  if (tab == "family" || tab == "companion" || tab == "network") tab_ = tab;
  // This comes after active_tab and so overrides it. The selection has to be cleared as well,
  // because choose_entry looks at the pending focus only when nobody is selected.
  if (R::text(params, "focus_id") == "roster_jobs") {
    tab_ = "companion";
    selected_.clear();
    jobs_focus_pending_ = true;
  }
  if (hub_ == nullptr) {
    log::warning("[SquadScreen] GameDataCenter not injected, view may be empty");
    return;
  }
  // Before build has run, the labels and containers that refresh writes to are still null.
  if (built_) refresh();
}

// The order matters: apply_layout needs the widgets from build, and the first refresh needs the
// layout, because build_detail derives the portrait's size from the frame's minimum size.
void SquadScreen::_ready() {
  build();
  built_ = true;
  apply_layout();
  if (hub_ != nullptr) refresh();
}

void SquadScreen::_resized() {
  // A resize can arrive before the widgets exist; _ready applies the layout itself once they do.
  if (built_) apply_layout();
}

// Makes the fixed skeleton with empty labels and containers; the build_ methods called by refresh
// fill it. The members set here are bare pointers owned by the widget tree, so these widgets must
// stay in it as long as the page lives.
void SquadScreen::build() {
  auto* status = add_child(std::make_unique<gfx::Control>("TopStatusBar"));
  status->hide();  // the journal shows its own header

  auto* frame = add_child(std::make_unique<gfx::PanelContainer>("RoleBookFrame"));
  frame->set_full_rect();
  frame->set_style(UIStyle::texture_stylebox(FRAME_ART, 56, 6));
  auto* margin = frame->add_child(std::make_unique<gfx::MarginContainer>("FrameMargin"));
  for (auto side : {gfx::Side::Left, gfx::Side::Right}) margin->set_margin(side, 36);
  margin->set_margin(gfx::Side::Top, 30);
  margin->set_margin(gfx::Side::Bottom, 24);
  auto* column = margin->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  column->set_separation(16);

  auto* header = column->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  header->set_separation(20);
  auto* back = plain_button(header, "‹ 返回", "BackButton");
  back->pressed.connect(this, [this] { go_back(); });
  auto* title = KitText::add(header, TextRole::Title, "人物名册", "TitleLabel");
  title->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  title->set_v_align(gfx::VAlign::Center);
  summary_ = KitText::add(column, TextRole::Heading, "", "SummaryLabel")
                 ->sized(30)
                 ->tinted(UIStyle::COLOR_STAMP_RED);

  tabs_ = column->add_child(std::make_unique<gfx::HBoxContainer>("TabButtonsHBox"));
  tabs_->set_separation(12);

  // Only the card and the list scroll. The header and the tabs above and the buttons below are
  // siblings of the scroll area, so they stay on screen, and the area takes whatever height they
  // leave.
  scroll_ = column->add_child(std::make_unique<gfx::ScrollContainer>("Scroll"));
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  scroll_->set_horizontal_enabled(false);
  auto* content = scroll_->add_child(std::make_unique<gfx::VBoxContainer>("ScrollContent"));
  content->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content->set_separation(16);

  // The detail card.
  card_ = content->add_child(std::make_unique<gfx::PanelContainer>("SelectedCharCard"));
  card_->set_style(UIStyle::asset_v2_card_style(true, 16));
  // apply_layout finds CardMargin and CardHBox by these names. Renaming one raises no error there;
  // its spacing just stops following the page size.
  auto* card_margin = card_->add_child(std::make_unique<gfx::MarginContainer>("CardMargin"));
  auto* card_column = card_margin->add_child(std::make_unique<gfx::VBoxContainer>("CardColumn"));
  card_column->set_separation(10);
  auto* card_row = card_column->add_child(std::make_unique<gfx::HBoxContainer>("CardHBox"));
  left_ = card_row->add_child(std::make_unique<gfx::VBoxContainer>("LeftPortraitVBox"));
  portrait_frame_ = left_->add_child(std::make_unique<gfx::CenterContainer>("PortraitFrame"));
  auto* right = card_row->add_child(std::make_unique<gfx::VBoxContainer>("RightVBox"));
  right->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  right->set_separation(10);
  name_ = KitText::add(right, TextRole::Subtitle, "", "NameLabel")->sized(44)->tinted(UIStyle::COLOR_INK);
  identity_ = KitText::add(right, TextRole::Body, "", "IdentityLabel")->tinted(UIStyle::COLOR_MUD_WALL);
  auto* relation_row = right->add_child(std::make_unique<gfx::HBoxContainer>("RelationRow"));
  relation_row->set_separation(12);
  KitText::add(relation_row, TextRole::Heading, "羁绊", "RelationTitle")
      ->sized(28)
      ->tinted(UIStyle::COLOR_INK);
  hearts_ = KitText::add(relation_row, TextRole::Body, "", "RelationHearts")
                ->sized(30)
                ->tinted(UIStyle::COLOR_STAMP_RED);
  value_ = KitText::add(right, TextRole::Heading, "", "RelationValue")->sized(28);
  bio_ = KitText::add(right, TextRole::Body, "", "BioLabel");
  bio_->set_autowrap(true);
  // Tags wrap onto a second line rather than widen the card.
  tags_ = right->add_child(std::make_unique<gfx::FlowContainer>("TagsHBox"));
  tags_->set_h_separation(10);
  tags_->set_v_separation(10);
  next_stage_ = KitText::add(right, TextRole::Heading, "", "NextStageLabel")
                    ->sized(28)
                    ->tinted(UIStyle::COLOR_LIFE_GREEN);
  stage_effect_ =
      KitText::add(right, TextRole::Body, "", "StageEffectLabel")->tinted(UIStyle::COLOR_MUD_WALL);
  stage_effect_->set_autowrap(true);
  conditions_ = right->add_child(std::make_unique<gfx::VBoxContainer>("UnlockConditionsVBox"));
  conditions_->set_separation(8);
  // The jobs span the card's whole width: in the column beside the portrait their grid made the
  // card so tall that the list below it left the page.
  jobs_ = card_column->add_child(std::make_unique<gfx::VBoxContainer>("RosterJobsVBox"));
  jobs_->set_separation(8);

  list_header_ = KitText::add(content, TextRole::Heading, "结识之人", "ListHeaderLabel")
                     ->sized(32)
                     ->tinted(UIStyle::COLOR_INK);
  list_ = content->add_child(std::make_unique<gfx::VBoxContainer>("RelationsList"));
  list_->set_separation(14);

  // Room under the list, so a row cut at its edge never reads into the buttons.
  column->add_child(std::make_unique<gfx::Control>("ListGap"))->set_custom_minimum_size({0, 36});
  auto* bar = column->add_child(std::make_unique<gfx::HBoxContainer>("BottomActionsBar"));
  bar->set_alignment(gfx::BoxAlignment::Center);
  bar->set_separation(40);
  auto* talent = button(bar, "人物志", "BtnRoleTalent", UIStyle::stamp_btn_style("normal"),
                        UIStyle::stamp_btn_style("pressed"), UIStyle::COLOR_INK);
  talent->set_custom_minimum_size({228, 78});
  talent->pressed.connect(this, [this] { open_talent(); });
  auto* squad = button(bar, "编队", "BtnEnterSquadFormation", UIStyle::stamp_btn_style("build_upgrade"),
                       UIStyle::stamp_btn_style("build_upgrade_pressed"), UIStyle::COLOR_CARD_PAPER);
  squad->set_custom_minimum_size({228, 78});
  squad->pressed.connect(this, [this] { open_formation(); });

  popup_ = add_child(std::make_unique<PopupShell>("DetailPopupOverlay", UIStyle::COLOR_PEOPLE_POPUP_DIM));
  popup_->dismissed.connect(this, [this] { popup_->hide(); });
  auto* center = popup_->add_child(std::make_unique<gfx::CenterContainer>("Center"));
  center->set_full_rect();
  popup_card_ = center->add_child(std::make_unique<gfx::PanelContainer>("PopupCard"));
  popup_card_->set_style(UIStyle::asset_v2_card_style(true, 36));
  auto* box = popup_card_->add_child(std::make_unique<gfx::VBoxContainer>("PopupBox"));
  box->set_separation(20);
  popup_title_ =
      KitText::add(box, TextRole::Subtitle, "", "PopupTitle")->sized(40)->tinted(UIStyle::COLOR_INK);
  popup_title_->set_h_align(gfx::HAlign::Center);
  popup_text_ = KitText::add(box, TextRole::Body, "", "PopupText")->sized(30);
  popup_text_->set_autowrap(true);
  auto* close = plain_button(box, "收起", "CloseBtn");
  popup_->bind_close(close);
  // The page must start with the popup hidden, because select ignores taps on people while
  // popup_open is true.
  popup_->hide();
}

// Scales the card to the page. At 1080 by 1920 the scale is 1, the card is 710 high and the
// portrait frame 280 by 420. At 720 by 1280 the scale is held at 0.667, the card is 474 high and
// the frame 187 by 280.
void SquadScreen::apply_layout() {
  Vec2 size = viewport() != nullptr ? viewport()->size() : Vec2{1080, 1920};
  // A viewport without a real size yet would shrink everything to the lower limits, so the design
  // size of 1080 by 1920 stands in for it.
  if (size.x <= 1 || size.y <= 1) size = {1080, 1920};
  const float s = std::clamp(size.x / 1080.f, 0.667f, 1.0f);
  // The lower limit is at most 680, since s does not exceed 1, and so stays below 900 as
  // std::clamp requires.
  const float k = std::clamp(0.37f * size.y, 680.f * s, 900.f);
  card_->set_custom_minimum_size({0, std::round(k)});
  // The portrait takes at most 60% of the card's height, which leaves room below it for the jobs
  // that share the card.
  const float pw = std::round(280 * s), ph = std::round(std::min(420 * s, 0.6f * k));
  left_->set_custom_minimum_size({pw, 0});
  portrait_frame_->set_custom_minimum_size({pw, ph});
  if (auto* row = dynamic_cast<gfx::HBoxContainer*>(card_->find_child("CardHBox", true)))
    row->set_separation(std::round(std::max(12.f, 20 * s)));
  if (auto* m = dynamic_cast<gfx::MarginContainer*>(card_->find_child("CardMargin", true)))
    for (auto side : {gfx::Side::Left, gfx::Side::Right, gfx::Side::Top, gfx::Side::Bottom})
      m->set_margin(side, std::round(std::max(8.f, 16 * s)));
}

// ============================================================================
// Refresh
// ============================================================================

const Value& SquadScreen::tab_list() const { return R::list(view_, tab_); }

// Finds the entry for the card and brings selected_ in line with it, which is why it is not const.
// It returns null only for an empty tab. The pointer leads into view_ and is valid until the next
// refresh.
const Value* SquadScreen::choose_entry() {
  const Value& list = tab_list();
  if (list.empty()) return nullptr;
  if (selected_.empty()) {
    const Value* pick = &list[0];
    if (jobs_focus_pending_ && tab_ == "companion") {
      // The request is spent as soon as it is looked at, whether or not somebody suitable is
      // found, so later visits to this tab start with the first person again.
      jobs_focus_pending_ = false;
      for (const Value& e : list) {
        if (R::flag(e, "story_locked") || !R::flag(e, "roster_member")) continue;
        const Value& actions = R::list(e, "job_actions");
        // Takes the first unlocked roster member with at least one open job. If there is none,
        // pick remains the first entry of the list.
        if (std::any_of(actions.begin(), actions.end(), [](const Value& a) { return !job_disabled(a); })) {
          pick = &e;
          break;
        }
      }
    }
    selected_ = R::text(*pick, "name");
    return pick;
  }
  for (const Value& e : list)
    if (R::text(e, "name") == selected_) return &e;
  // The selected name is not in this tab, for example because the person is gone from the new
  // view. The first entry takes over, so the card is not left showing someone who is not listed.
  selected_ = R::text(list[0], "name");
  return &list[0];
}

// choose_entry and the card's visibility come before build_list, because the list leaves out the
// selected person when the card is showing.
void SquadScreen::refresh() {
  if (hub_ == nullptr) return;
  // The whole view is replaced here, so entries and references taken from the old one must not be
  // used past this line.
  view_ = RoleBookViewModel::build_role_book_view(*hub_->snapshot());
  summary_->set_text(R::text(view_, "character_summary"));
  build_tabs();
  const Value* entry = choose_entry();
  card_->set_visible(entry != nullptr);
  if (entry != nullptr) build_detail(*entry);
  build_list();
}

// The tabs are made anew on each refresh because the active look is fixed when a button is
// created.
void SquadScreen::build_tabs() {
  clear(tabs_);
  for (int i = 0; i < 3; ++i) {
    const bool on = tab_ == TAB_IDS[i];
    gfx::StyleBox style = UIStyle::texture_stylebox(on ? TAB_ACTIVE : TAB_IDLE, 24, 8);
    // If the tab picture cannot be loaded, a drawn style takes its place, so the active tab still
    // stands out.
    if (!UIStyle::load_texture(on ? TAB_ACTIVE : TAB_IDLE)) style = UIStyle::red_tab_style(on);
    // The same style is passed for both states, so a pressed tab does not change its background
    // before the rebuild.
    auto* tab = button(tabs_, TAB_NAMES[i], std::string("Tab_") + TAB_IDS[i], style, style,
                       on ? UIStyle::COLOR_CARD_PAPER : UIStyle::COLOR_INK, 32);
    tab->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    tab->set_custom_minimum_size({0, 82});
    tab->set_meta("ui_sound", "switch");
    const std::string id = TAB_IDS[i];
    tab->pressed.connect(this, [this, id] {
      tab_ = id;
      // Without this the old name would be searched for in the new tab, and a pending job focus
      // would not be considered.
      selected_.clear();
      refresh();
    });
  }
}

// Rewrites every part of the card for one entry, with a fallback text for fields that may be
// missing, so nothing of the person shown before remains. The entry must come from the current
// view_.
void SquadScreen::build_detail(const Value& e) {
  name_->set_text(R::text(e, "name"));
  identity_->set_text(fmt("%s · %s", R::text(e, "relation"), R::text(e, "scope_label", "人物")));
  hearts_->set_text(R::text(e, "hearts", "♡♡♡♡♡"));
  std::string value = R::text(e, "affection_value_text");
  if (value.empty()) value = R::text(e, "affection_text");
  value_->set_text("好感 " + value);
  bio_->set_text(R::text(e, "desc"));
  next_stage_->set_text("下一阶段：" + R::text(e, "next_stage", "待记录"));
  stage_effect_->set_text("还需：" + R::text(e, "next_need_text", "继续推进人物事件。"));

  // The portrait is made anew for every person, so a missing picture never
  // leaves the last person's face on the card.
  clear(portrait_frame_);
  std::string art = R::text(e, "body_avatar");
  // The portrait has three chances: the full-body picture, then the small avatar, then the bust
  // that picture draws when neither can be loaded.
  if (art.empty() || !UIStyle::load_texture(art)) art = R::text(e, "avatar");
  const Vec2 frame = portrait_frame_->custom_minimum_size();
  // The picture stays 20 smaller than its frame each way, with a floor of 120. A frame of 280 by
  // 420 gives a picture of 260 by 400.
  picture(portrait_frame_, art, e, {std::max(120.f, frame.x - 20), std::max(120.f, frame.y - 20)});

  clear(tags_);
  std::string relation = R::text(e, "relationship_label");
  if (relation.empty()) relation = R::text(e, "tag", "信任");
  tag_picture(tags_, "当前关系：" + relation);
  std::string status = R::text(e, "short_status");
  if (status.empty()) status = R::text(e, "tag", "信任");
  chip(tags_, "状态：" + status);
  if (R::flag(e, "can_accompany")) chip(tags_, "可同行");
  if (R::flag(e, "roster_member")) {
    std::string job = "岗位：" + R::text(e, "current_job_text", "待命");
    const std::string effect = R::text(e, "current_job_effect_text");
    // This one effect text says the person is of no use in the job at present, so it is left off
    // the chip. Any other effect is added after a dot, as in "岗位：待命·" followed by the effect.
    if (!effect.empty() && effect != "眼下使不上力") job += "·" + effect;
    chip(tags_, job);
  }

  clear(conditions_);
  // The jobs are cleared here and not in build_job_actions, which returns early for people without
  // any. Otherwise the jobs of the person shown before would remain on the card.
  clear(jobs_);
  KitText::add(conditions_, TextRole::Heading, "解锁条件", "ConditionsCaption")
      ->sized(28)
      ->tinted(UIStyle::COLOR_INK);
  // A copy, so that the placeholder for an empty list can be put in without changing view_.
  Value conditions = R::list(e, "unlock_conditions");
  if (conditions.empty())
    conditions = Value::array({Value{{"text", "等待主线人物事件"}, {"completed", false}}});
  for (const Value& c : conditions) {
    auto* row = conditions_->add_child(std::make_unique<gfx::HBoxContainer>("Condition"));
    row->set_separation(10);
    const bool done = R::flag(c, "completed");
    KitText::add(row, TextRole::Body, done ? "✓" : "○", "Mark")
        ->tinted(done ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_OLD_WOOD);
    auto* text = KitText::add(row, TextRole::Body, R::text(c, "text"), "Text")
                     ->tinted(done ? UIStyle::COLOR_LIFE_GREEN : UIStyle::COLOR_INK);
    text->set_autowrap(true);
    text->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  }
  build_job_actions(e);
}

// Adds one cell per action, a button with a line of text under it, three to a row. People outside
// the roster and people without actions get nothing, not even the caption.
void SquadScreen::build_job_actions(const Value& e) {
  const Value& actions = R::list(e, "job_actions");
  if (!R::flag(e, "roster_member") || actions.empty()) return;
  auto* divider = jobs_->add_child(std::make_unique<gfx::ColorRect>(
      UIStyle::lightened(UIStyle::COLOR_CRACKED_EARTH, 0.25f), "JobDivider"));
  divider->set_custom_minimum_size({0, 2});
  KitText::add(jobs_, TextRole::Heading, "庄中岗位", "JobCaption")->sized(28)->tinted(UIStyle::COLOR_INK);
  auto* grid = jobs_->add_child(std::make_unique<gfx::GridContainer>("RosterJobActions"));
  grid->set_columns(3);
  grid->set_h_separation(12);
  grid->set_v_separation(10);
  for (const Value& action : actions) {
    const std::string id = R::text(action, "id", "job");
    auto* cell = grid->add_child(std::make_unique<gfx::VBoxContainer>("RosterJobCell_" + id));
    cell->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    const bool disabled = job_disabled(action);
    auto* b = plain_button(cell, R::text(action, "title", "差事"), "BtnRosterJob_" + id, 28);
    b->set_tooltip_text(R::text(action, "description", "安排岗位"));
    b->set_disabled(disabled);
    const std::string tag = R::text(action, "block_tag");
    // A blocked job shows its short block tag in place of the effect. Without a tag the effect
    // text stays, but in red like any other blocked job.
    const std::string line = disabled && !tag.empty() ? tag : R::text(action, "effect_text");
    auto* l = KitText::add(cell, TextRole::Body, line, "JobEffect")
                  ->tinted(disabled ? UIStyle::COLOR_STAMP_RED : UIStyle::COLOR_LIFE_GREEN);
    l->set_max_lines(1);
    l->set_ellipsis(true);
    l->set_h_align(gfx::HAlign::Center);
    // The line is cut to a single row, so the tooltip carries the full effect, or for a blocked
    // job the reason.
    l->set_tooltip_text(disabled ? R::text(action, "disabled_reason", "条件未齐") : line);
    // The handler keeps its own copy because the entry inside view_ is replaced by the next
    // refresh, while the button may be pressed at any time before that.
    const Value copy = action;
    b->pressed.connect(this, [this, copy] { on_job(copy); });
  }
}

// Lists the people of the current tab other than the one on the card. It relies on refresh having
// set selected_ and the card's visibility first.
void SquadScreen::build_list() {
  clear(list_);
  const Value& list = tab_list();
  list_header_->show();
  if (list.empty()) {
    auto* empty = KitText::add(list_, TextRole::Body, "此分类下尚无结识之人。", "EmptyLabel")
                      ->sized(30)
                      ->tinted(UIStyle::COLOR_MUD_WALL);
    empty->set_h_align(gfx::HAlign::Center);
    return;
  }
  const float vw = viewport() != nullptr ? viewport()->size().x : 1080.f;
  // The person on the card above is not listed again under it: the list holds the others.
  int others = 0;
  for (const Value& e : list) {
    // The name serves as the person's key: select, choose_entry and open_talent all compare it, so
    // it has to be unique within a tab.
    const std::string name = R::text(e, "name");
    const bool locked = R::flag(e, "story_locked");
    const bool chosen = name == selected_;
    if (chosen && card_->is_visible()) continue;
    ++others;
    gfx::StyleBox paper = UIStyle::asset_v2_card_style(chosen, 18);
    auto* row = button(list_, "", "BtnRelation_" + safe_name(name), paper, paper, UIStyle::COLOR_INK, 28);
    // Narrow pages get taller rows because the status and need lines wrap sooner there: 410 up to
    // a width of 720, 340 above it.
    row->set_custom_minimum_size({0, vw <= 720 ? 410.f : 340.f});
    // A locked person's row is tinted but still takes taps; select is what turns them away.
    if (locked) row->set_modulate(UIStyle::COLOR_ROLE_LOCKED_ROW_TINT);
    row->set_meta("character_name", name);
    auto* box = row->add_child(std::make_unique<gfx::VBoxContainer>("RowBox"));
    box->set_full_rect(26);
    box->set_separation(10);
    auto* first = box->add_child(std::make_unique<gfx::HBoxContainer>("FirstLine"));
    first->set_separation(16);
    picture(first, R::text(e, "avatar"), e, {112, 112}, "Avatar");
    if (locked) {
      auto* lock = first->add_child(std::make_unique<GlyphDisc>("锁", "StoryLockIcon"));
      lock->set_font(UIStyle::serif_bold_font(), 28);
      lock->set_disc_color(UIStyle::COLOR_DISABLED);
      lock->set_color(UIStyle::COLOR_CARD_PAPER);
      lock->set_custom_minimum_size({52, 52});
    }
    auto* names = first->add_child(std::make_unique<gfx::VBoxContainer>("NameColumn"));
    names->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    KitText::add(names, TextRole::Heading, name, "Name")->tinted(UIStyle::COLOR_INK);
    KitText::add(names, TextRole::Body,
                 fmt("%s · %s", R::text(e, "scope_label", "人物"), R::text(e, "relation")), "Relation")
        ->tinted(UIStyle::COLOR_MUD_WALL);
    KitText::add(names, TextRole::Body, R::text(e, "hearts", "♡♡♡♡♡"), "Hearts")
        ->tinted(UIStyle::COLOR_FAMINE_RED);
    auto* tags = first->add_child(std::make_unique<gfx::VBoxContainer>("TagColumn"));
    tags->set_separation(8);
    std::string relation = R::text(e, "relationship_label");
    if (relation.empty()) relation = R::text(e, "tag", "信任");
    tag_picture(tags, relation);
    const bool can = R::flag(e, "can_accompany");
    // Being in the squad counts only together with can_accompany. Someone who cannot come along
    // gets their own label, even if is_in_squad is set.
    chip(tags, can && R::flag(e, "is_in_squad") ? std::string("同行中")
               : can                            ? std::string("可同行")
                                                : R::text(e, "accompany_label", "待结识"));
    auto* status = KitText::add(box, TextRole::Body,
                                fmt("好感 %s｜%s｜下阶段 %s", R::text(e, "affection_value_text"),
                                    R::text(e, "short_status"), R::text(e, "next_stage", "待记录")),
                                "StatusLine")
                       ->tinted(UIStyle::COLOR_OLD_WOOD);
    status->set_autowrap(true);
    std::string need = R::text(e, "next_need_text");
    if (need.empty()) need = R::text(e, "desc");
    auto* need_line = KitText::add(box, TextRole::Body, need, "NeedLine")->tinted(UIStyle::COLOR_MUD_WALL);
    need_line->set_autowrap(true);
    // Called once the row is complete, so that every picture, tag and label in it lets the tap
    // through to the row's button.
    ignore_pointer(box);
    row->pressed.connect(this, [this, name] { select(name); });
  }
  // If the tab's only person is already on the card, the list is empty and its heading would stand
  // over nothing. An empty tab returns earlier and keeps the heading above its message.
  list_header_->set_visible(others > 0);
}

// ============================================================================
// Taps
// ============================================================================

bool SquadScreen::popup_open() const { return popup_ != nullptr && popup_->is_visible(); }

// Moves a person from the list to the card. Taps are ignored while the popup is open, for the
// person already shown and for story-locked people.
void SquadScreen::select(const std::string& name) {
  if (popup_open() || name.empty() || name == selected_) return;
  const Value* entry = nullptr;
  for (const Value& e : tab_list())
    if (R::text(e, "name") == name) entry = &e;
  if (entry == nullptr || R::flag(*entry, "story_locked")) return;
  // Voice and scope are copied now because refresh replaces view_, which leaves entry pointing at
  // nothing valid.
  const std::string voice = R::text(*entry, "representative_voice");
  const std::string scope = R::text(*entry, "scope");
  // The tab follows the person's scope, so that choose_entry finds the name in the list it
  // searches. An unknown scope leaves the tab alone.
  if (scope == "family" || scope == "companion" || scope == "network") tab_ = scope;
  selected_ = name;
  refresh();
  if (AudioManagerClass* audio = AudioManagerClass::find(this)) {
    if (!voice.empty())
      audio->play_voice(voice);
    else
      audio->stop_voice();
  }
}

// Carries out the command that the view attached to the action. An action without one changes
// nothing in the game and only gets the notice that the post is not settled yet.
void SquadScreen::on_job(const Value& action) {
  const Value& command = R::section(action, "command");
  if (command.empty()) return show_popup(NO_JOB_TITLE, NO_JOB_TEXT);
  if (hub_ == nullptr) return;
  const Value result = hub_->dispatch(command);
  // The result's own words are shown, for success and refusal alike. If it brings no body, the
  // action's disabled_reason stands in.
  show_popup(R::text(result, "title", "岗位落账"),
             R::text(result, "body", R::text(action, "disabled_reason")));
  // This comes last because it removes the job buttons, and action is the copy held by the pressed
  // button's handler. Nothing may read it after this call.
  refresh();
}

void SquadScreen::show_popup(const std::string& title, const std::string& text) {
  popup_title_->set_text(title);
  popup_text_->set_text(text);
  // The width is 70% of what a 9:16 page of this height would have, and leaves at least 64 of the
  // real width free. At 1080 by 1920 the card is 756 wide and its text 666; a wide, low window
  // therefore does not stretch it.
  Vec2 size = viewport() != nullptr ? viewport()->size() : Vec2{1080, 1920};
  // As tall as its text: a fixed height stood half empty under a short note.
  const float width = std::min(0.7f * size.y * 9.f / 16.f, size.x - 64);
  popup_card_->set_custom_minimum_size({width, 0});
  popup_text_->set_custom_minimum_size({width - 90, 0});
  popup_->show();
}

// Shows the text for the person on the card. With an empty tab nobody matches and the press does
// nothing.
void SquadScreen::open_talent() {
  const Value* entry = nullptr;
  for (const Value& e : tab_list())
    if (!selected_.empty() && R::text(e, "name") == selected_) entry = &e;
  if (entry == nullptr) return;
  const std::string name = R::text(*entry, "name");
  show_popup(fmt("%s · 人物志", name),
             fmt(TALENT_TEXT, R::text(*entry, "desc"), name, R::text(*entry, "status")));
}

void SquadScreen::open_formation() {
  // Without a router the press has no effect and the page stays as it is.
  if (AppRouter* router = AppRouter::find(this))
    router->navigate_to("squad_formation", Value::object(), true);
}

void SquadScreen::go_back() {
  if (AppRouter* router = AppRouter::find(this)) router->go_back_or_default(BACK_ROUTE);
}

}  // namespace tv::ui
