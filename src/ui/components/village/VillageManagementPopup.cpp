/*
 * Builds the village popup in two modes, population with labour and recruiting, or risks. A fixed
 * shell of header, scroll area and footer is made once on entering the tree; each setup then
 * refills the scroll area and footer from the view data. Presses change no game data here: they
 * leave as signals, and new numbers come with the next setup. While open, the popup also holds the
 * guide's MAINLINE_ACTION entry on one of its own buttons and hands it back on leaving the tree.
 * Each render replaces the buttons, so the focus and guide steps have to run after it has built
 * them.
 */
#include "ui/components/village/VillageManagementPopup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/GridContainer.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/ScrollContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/kit/KitText.h"
#include "ui/components/kit/PaperPanel.h"
#include "ui/components/village/VillageArt.h"
#include "ui/guide_targets/GuideTargetIds.h"
#include "ui/guide_targets/GuideTargetRegistry.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"
#include "ui/view_models/village/VillageViewModel.h"

namespace tv::ui {

using gfx::Color;
using gfx::Vec2;
using R = ViewReads;

namespace {

constexpr Color SHADE = UIStyle::COLOR_VILLAGE_POPUP_SHADE;
constexpr Color HELP_SHADE = UIStyle::COLOR_VILLAGE_HELP_SHADE;

// The root and the file name are joined with no separator, so ASSET_ROOT itself has to end in one.
std::string icon(const char* file) { return std::string(VillageManagementPopup::ASSET_ROOT) + file; }

// A framed panel keeps the asset's card style but has its border replaced by a 2-wide one; an
// unframed panel uses the asset's style as it comes.
gfx::PanelContainer* paper(gfx::Control* parent, const char* name, bool framed, float margin) {
  auto* p = parent->add_child(std::make_unique<gfx::PanelContainer>(name));
  gfx::StyleBox box = UIStyle::asset_v2_card_style(framed, margin);
  if (framed) box = PaperPanel::reshaped(box, {.border = UIStyle::COLOR_MUD_WALL, .border_width = 2});
  p->set_style(box);
  return p;
}

// Width 0 is only the minimum: the expand flag makes buttons that sit in one row share its width.
// The caller scales h itself, while the font stays at 26 at any scale.
gfx::Button* footer_button(gfx::Control* parent, const char* name, const char* text, bool primary, float h) {
  gfx::Button* b = VillageArt::button(parent, name, text, primary ? "red" : "yellow", {0, h});
  b->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  b->set_font(UIStyle::sans_bold_font(), 26);
  return b;
}

// Shared by the main page and the help, so both show a number the same way. The sizes are plain
// units that do not pass through px and stay the same at each ui scale.
void value_row(gfx::Control* parent, const char* title, const std::string& value, const char* file) {
  auto* row = parent->add_child(std::make_unique<gfx::HBoxContainer>("ValueRow"));
  row->set_custom_minimum_size({0, 36});
  row->set_separation(10);
  VillageArt::picture(row, "RowIcon", icon(file), title, 30, UIStyle::COLOR_MUD_WALL)
      ->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  gfx::Label* t = KitText::add(row, TextRole::Tag, title, "RowTitle")->sized(19);
  // The title takes the spare width, which pushes the value column to the right edge; its minimum
  // width and right alignment make the numbers of stacked rows end on one line.
  t->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  gfx::Label* v = KitText::add(row, TextRole::Tag, value, "RowValue")->sized(23);
  v->set_custom_minimum_size({76, 0});
  v->set_h_align(gfx::HAlign::Right);
}

// Matches the exact occupation name from the view and returns a bare file name, which the caller
// passes through icon(). A name not listed here, including the fallback 村民, gets the last picture.
const char* occupation_icon(const std::string& name) {
  if (name == "家人" || name == "劳工") return "icon_labor_assignment_duo.png";
  if (name == "流民") return "icon_recruit_villagers.png";
  if (name == "工匠") return "icon_construction_scaffold_tools.png";
  if (name == "管事") return "icon_village_affairs_scroll.png";
  if (name == "护卫") return "badge_defense_shield.png";
  if (name == "病患") return "asset2.0_026.png";
  return "asset2.0_048.png";
}

// Everything in the scroll area but its buttons lets the drag through to it.
void drag_through(tv::Node* n) {
  for (tv::Node* child : n->get_children()) {
    // The continue skips the button's whole subtree too, so its inner parts keep their own
    // filters. A node that is not a Control is still walked, because Controls may sit below it.
    if (dynamic_cast<gfx::Button*>(child) != nullptr) continue;
    if (auto* c = dynamic_cast<gfx::Control*>(child)) c->set_mouse_filter(gfx::MouseFilter::Ignore);
    drag_through(child);
  }
}

}  // namespace

// A width of 720 is design size. For example 900 gives 1.25 and 1080 gives 1.5; narrower windows
// stay at 1.0 and wider ones at 1.5.
float VillageManagementPopup::ui_scale_for(float w) { return std::clamp(w / 720.f, 1.0f, 1.5f); }

// Matches whole words only: 中 and 较高 give the warning colour, 高 and 严重 the red one. Anything else,
// an empty or unknown word included, comes out green like 低.
Color VillageManagementPopup::severity_color(const std::string& w) {
  if (w == "中" || w == "较高") return UIStyle::COLOR_STATUS_WARNING;
  if (w == "高" || w == "严重") return UIStyle::COLOR_FAMINE_RED;
  return UIStyle::COLOR_LIFE_GREEN;
}

VillageManagementPopup::VillageManagementPopup()
    : HubVillageManagementPopupBase("VillageManagementPopup", SHADE, "Shade") {
  // The back key closes the help first (it is the top popup), then this one.
  dismissed.connect(this, [this] { close(); });
}

// Scales a design size and rounds halves away from zero: at scale 1.5, 58 becomes 87 and 15
// becomes 22.5, then 23.
int VillageManagementPopup::px(float design) const { return int(round_half_away(double(design * scale_))); }

void VillageManagementPopup::_enter_tree() {
  // Entering the tree a second time must not build a second shell or connect the resize handler
  // twice.
  if (built_) return;
  built_ = true;
  // The scale has to be known before build_shell and render, since both size their parts through
  // px.
  if (viewport() != nullptr) scale_ = ui_scale_for(viewport()->size().x);
  build_shell();
  render();
  // A resize only places the frame again. scale_ and the sizes derived from it stay as they were
  // on first entry.
  if (viewport() != nullptr) viewport()->size_changed.connect(this, [this](Vec2) { layout_frame(); });
}

void VillageManagementPopup::build_shell() {
  frame_ = add_child(std::make_unique<gfx::Control>("DialogFrame"));
  frame_->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = frame_->add_child(std::make_unique<gfx::PanelContainer>("DialogPanel"));
  panel->set_full_rect();
  panel->set_style(
      PaperPanel::picture_or("assets/images/transparent/29_v3ui/UI_bg.png", 44, 44, 22,
                             PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 22)));
  panel->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* col = panel->add_child(std::make_unique<gfx::VBoxContainer>("Column"));
  col->set_separation(px(12));
  col->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* header = col->add_child(std::make_unique<gfx::HBoxContainer>("Header"));
  header->set_separation(px(8));
  header->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* titles = header->add_child(std::make_unique<gfx::VBoxContainer>("Titles"));
  titles->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  titles->set_mouse_filter(gfx::MouseFilter::Ignore);
  title_ = KitText::add(titles, TextRole::Tag, "", "TitleLabel")->sized(px(38));
  title_->set_h_align(gfx::HAlign::Center);
  subtitle_ = KitText::add(titles, TextRole::Body, "", "SubtitleLabel")
                  ->sized(px(18))
                  ->tinted(UIStyle::COLOR_MUD_WALL)
                  ->wrapping();
  subtitle_->set_h_align(gfx::HAlign::Center);
  help_button_ = VillageArt::button(header, "HelpButton", "?", "yellow", {float(px(58)), float(px(58))});
  help_button_->set_font(UIStyle::sans_bold_font(), px(32));
  help_button_->set_tooltip_text("查看人口与劳力说明");
  help_button_->pressed.connect(this, [this] { open_help(); });
  gfx::Button* x = VillageArt::button(header, "CloseButton", "×", "yellow", {float(px(58)), float(px(58))});
  x->set_font(UIStyle::sans_bold_font(), px(34));
  x->set_tooltip_text("关闭");
  x->pressed.connect(this, [this] { close(); });
  scroll_ = col->add_child(std::make_unique<gfx::ScrollContainer>("Scroll"));
  scroll_->set_horizontal_enabled(false);
  // Only the scroll area expands in height, so a long page scrolls inside it while the header and
  // footer keep their places.
  scroll_->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  content_ = scroll_->add_child(std::make_unique<gfx::VBoxContainer>("Content"));
  content_->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  content_->set_separation(px(12));
  footer_ = col->add_child(std::make_unique<gfx::HBoxContainer>("Footer"));
  footer_->set_separation(px(12));
  footer_->set_mouse_filter(gfx::MouseFilter::Ignore);
}

void VillageManagementPopup::setup(const std::string& mode, const Value& view) {
  // Any mode other than MODE_RISK falls back to the population page. A view that is not an object
  // becomes an empty one, and the page is then drawn from the fallback values.
  mode_ = mode == MODE_RISK ? MODE_RISK : MODE_POPULATION;
  data_ = view.is_object() ? view : Value::object();
  // Handed the game's snapshot rather than the village view, it shows the view of that snapshot.
  if (!data_.empty() && !data_.contains("labor_allocation") && !data_.contains("risks"))
    data_ = VillageViewModel::build_village_view(data_);
  // Before the first entry there is no shell to fill, so setup only stores the mode and data, and
  // _enter_tree does the first render.
  if (built_) render();
}

void VillageManagementPopup::render() {
  // An open help shows numbers copied from the previous data, so it is closed rather than left out
  // of date.
  close_help();
  VillageArt::clear(content_);
  VillageArt::clear(footer_);
  // The buttons went with the cleared rows. On the risk page recruit_ and go_build_ stay null, and
  // apply_focus and point_guide rely on that to know they are not there.
  recruit_ = nullptr;
  go_build_ = close_ = nullptr;
  const bool risk = mode_ == MODE_RISK;
  title_->set_text(risk ? "村情风险" : "人口与劳力");
  subtitle_->set_text(risk ? "村庄风险集中查看，及时关注有助于提前应对" : "庄中人口增长，带来更多可用劳力");
  help_button_->set_visible(!risk);
  if (risk)
    render_risk();
  else
    render_population();
  layout_frame();
  // Has to follow the page's rendering, as it only reaches controls that already exist.
  drag_through(content_);
  if (focus_recruit_) apply_focus();
  // Comes last because it registers one of the buttons just made; the one registered before
  // belonged to the cleared page.
  point_guide(false);
}

void VillageManagementPopup::layout_frame() {
  if (frame_ == nullptr) return;
  const Vec2 vp = viewport() != nullptr ? viewport()->size() : Vec2{1080, 1920};
  const float w = 0.89f * vp.x;
  // The height follows the width by mode but is capped at 86% of the window. At 1080 × 1920 the
  // width is 961.2: the population page would want 1710.9 and is cut to 1651.2, while the risk
  // page fits at 1557.1.
  const float h = std::min(w * (mode_ == MODE_RISK ? 1.62f : 1.78f), 0.86f * vp.y);
  // The left offset is half of what the width leaves over: 0.055 + 0.89 + 0.055 = 1. The height is
  // centred the same way.
  frame_->set_position({0.055f * vp.x, (vp.y - h) / 2});
  frame_->set_size({w, h});
}

void VillageManagementPopup::render_population() {
  const Value& labor = R::section(data_, "labor_allocation");
  const int64_t total = R::whole(labor, "total_pop", 0);
  const int64_t available = R::whole(labor, "available", 0);
  auto* grid = content_->add_child(std::make_unique<gfx::GridContainer>("MetricGrid"));
  grid->set_columns(2);
  grid->set_h_separation(px(10));
  grid->set_v_separation(px(10));
  struct Metric {
    const char* title;
    std::string value;
    const char* caption;
    const char* file;
  };
  // A missing capacity or max falls back to the current number, so 12 people without a capacity
  // read 12 / 12 and not 12 / 0.
  const Metric metrics[] = {
      {"总人口", fmt("%d / %d", total, R::whole(labor, "capacity", total)), "当前人口 / 安置上限",
       "icon_labor_assignment_duo.png"},
      {"可工作人口", fmt("%d人", R::whole(labor, "work_pop", 0)), "健康人口可参与劳作", "asset2.0_048.png"},
      {"可用劳力", fmt("%d / %d点", available, R::whole(labor, "max", available)), "随人口增长提升",
       "asset2.0_029.png"},
      {"病患", fmt("%d人", R::whole(labor, "sick", 0)), "无法提供劳力", "asset2.0_026.png"},
  };
  for (const Metric& m : metrics) {
    gfx::PanelContainer* card = paper(grid, "MetricCard", false, 10);
    card->set_custom_minimum_size({250 * scale_, 88 * scale_});
    card->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    auto* row = card->add_child(std::make_unique<gfx::HBoxContainer>("MetricRow"));
    row->set_separation(px(8));
    VillageArt::picture(row, "MetricIcon", icon(m.file), m.title, float(px(58)), UIStyle::COLOR_MUD_WALL)
        ->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    auto* col = row->add_child(std::make_unique<gfx::VBoxContainer>("MetricTexts"));
    col->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    KitText::add(col, TextRole::Tag, m.title, "MetricTitle")->sized(px(18))->tinted(UIStyle::COLOR_OLD_WOOD);
    KitText::add(col, TextRole::Tag, m.value, "MetricValue")->sized(px(25));
    KitText::add(col, TextRole::Body, m.caption, "MetricCaption")
        ->sized(px(14))
        ->tinted(UIStyle::COLOR_MUD_WALL)
        ->wrapping();
  }

  gfx::PanelContainer* use = paper(content_, "LaborUsePanel", true, 18);
  auto* uc = use->add_child(std::make_unique<gfx::VBoxContainer>("LaborUseColumn"));
  uc->set_separation(px(10));
  value_row(uc, "空闲劳力", fmt("%d点", R::whole(labor, "idle", 0)), "asset2.0_029.png");
  value_row(uc, "营建占用", fmt("%d点", R::whole(labor, "allocated", 0)),
            "icon_construction_scaffold_tools.png");
  const Value& preview = R::section(labor, "recruit_preview");
  // The cost line and the button's fallback text share this number, so without a preview they
  // agree: -200文 above, 招募劳力 · 200文 on the button. A button_text in the preview replaces only the
  // button's wording.
  const int64_t silver = R::whole(preview, "silver_cost", 200);
  const double food = R::real(preview, "daily_food_increase", 1.2);
  auto* cost = uc->add_child(std::make_unique<gfx::HBoxContainer>("CostLine"));
  cost->set_alignment(gfx::BoxAlignment::Center);
  cost->set_separation(px(6));
  KitText::add(cost, TextRole::Tag, fmt("-%d文", silver), "SilverCost")
      ->sized(px(20))
      ->tinted(UIStyle::COLOR_FAMINE_RED);
  KitText::add(cost, TextRole::Body, "｜", "CostSeparator")->sized(px(18))->tinted(UIStyle::COLOR_MUD_WALL);
  KitText::add(cost, TextRole::Tag, fmt("+%.1f口粮/日", food), "FoodCost")->sized(px(20));
  // The c_str() pointer comes from a string that lives until this statement ends, which covers the
  // footer_button call; it must not be kept beyond that.
  recruit_ = footer_button(uc, "RecruitWorkerButton",
                           R::text(preview, "button_text", fmt("招募劳力 · %d文", silver)).c_str(), true,
                           float(px(72)));
  recruit_->pressed.connect(this, [this] {
    // Set before the signal goes out, because a listener may call setup at once, and the
    // point_guide in that render must already see that the hire was pressed.
    recruit_pressed_ = true;
    action_requested.emit(Value{{"type", "chapter1.recruit_worker"}});
  });

  close_ = footer_button(footer_, "CloseFooterButton", "关闭", false, float(px(72)));
  close_->pressed.connect(this, [this] { close(); });
  go_build_ = footer_button(footer_, "GoBuildButton", "前往营建  →", true, float(px(72)));
  // Only asks for the page change and does not close the popup. If the hub leaves it open behind
  // the other page, _visibility_changed deals with the return.
  go_build_->pressed.connect(this, [this] { navigate_requested.emit("village_build", Value::object()); });
}

void VillageManagementPopup::render_risk() {
  const Value& summary = R::section(data_, "risk_summary");
  gfx::PanelContainer* judge = paper(content_, "JudgementPanel", true, 12);
  auto* jr = judge->add_child(std::make_unique<gfx::HBoxContainer>("JudgementRow"));
  jr->set_separation(px(12));
  VillageArt::picture(jr, "ShieldIcon", icon("badge_defense_shield.png"), "盾", float(px(92)),
                      UIStyle::COLOR_OLD_WOOD);
  auto* jc = jr->add_child(std::make_unique<gfx::VBoxContainer>("JudgementTexts"));
  jc->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  jc->set_alignment(gfx::BoxAlignment::Center);
  KitText::add(jc, TextRole::Tag, "当前判断：" + R::text(summary, "judgement", "村庄整体稳定"), "Judgement")
      ->sized(px(26))
      ->wrapping();
  KitText::add(jc, TextRole::Body, "最需注意：" + R::text(summary, "attention", "暂无重大风险"), "Attention")
      ->sized(px(20))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  static const char* const ICONS[] = {"resource_grain_sack.png", "icon_labor_assignment_duo.png",
                                      "badge_combat_swords.png", "building_watchtower_defense.png"};
  size_t position = 0;
  for (const Value& r : R::list(data_, "risks")) {
    // Counted before the skip, so an entry that is not an object still uses up its position and
    // the risks after it keep their own icons.
    const size_t at = position++;
    if (!r.is_object()) continue;
    gfx::PanelContainer* row = paper(content_, "RiskRow", true, 10);
    row->set_custom_minimum_size({0, 102 * scale_});
    auto* h = row->add_child(std::make_unique<gfx::HBoxContainer>("RiskLine"));
    h->set_separation(px(10));
    const std::string title = R::text(r, "title", "村情风险");
    // Icons go by place in the list, not by the kind of risk. The fourth and later entries share
    // the last icon: at = 5 is held to 3.
    VillageArt::picture(h, "RiskIcon", icon(ICONS[std::min<size_t>(at, 3)]), title, float(px(74)),
                        UIStyle::COLOR_MUD_WALL)
        ->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
    auto* tc = h->add_child(std::make_unique<gfx::VBoxContainer>("RiskTexts"));
    tc->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    tc->set_alignment(gfx::BoxAlignment::Center);
    KitText::add(tc, TextRole::Tag, title, "RiskTitle")->sized(px(22));
    // The text is taken from detail, then desc, then a fixed sentence, so the row is not left
    // without an explanation when detail is empty.
    std::string detail = R::text(r, "detail");
    if (detail.empty()) detail = R::text(r, "desc", "持续关注当前变化。");
    KitText::add(tc, TextRole::Body, detail, "RiskDetail")
        ->sized(px(15))
        ->tinted(UIStyle::COLOR_MUD_WALL)
        ->wrapping();
    // One word drives both the badge text and the colour of value and badge. It comes from level,
    // then desc, then 低; a level of 较高 gives the warning colour.
    std::string word = R::text(r, "level");
    if (word.empty()) word = R::text(r, "desc", "低");
    const Color sev = severity_color(word);
    auto* vc = h->add_child(std::make_unique<gfx::VBoxContainer>("RiskValueColumn"));
    vc->set_custom_minimum_size({90 * scale_, 0});
    vc->set_alignment(gfx::BoxAlignment::Center);
    gfx::Label* v =
        KitText::add(vc, TextRole::Tag, R::text(r, "value", "0%"), "RiskValue")->sized(px(29))->tinted(sev);
    v->set_h_align(gfx::HAlign::Center);
    auto* badge = vc->add_child(std::make_unique<gfx::PanelContainer>("SeverityBadge"));
    // The border is the fill darkened to 78% per channel with the same alpha, so a channel of 0.5
    // becomes 0.39 and the edge follows whichever severity colour was picked.
    badge->set_style(PaperPanel::board({.fill = sev,
                                        .border = Color{sev.r * 0.78f, sev.g * 0.78f, sev.b * 0.78f, sev.a},
                                        .border_width = 2,
                                        .radius = 6,
                                        .margin = 4}));
    KitText::add(badge, TextRole::Tag, word, "SeverityWord")
        ->sized(px(20))
        ->tinted(UIStyle::COLOR_WHITE)
        ->set_h_align(gfx::HAlign::Center);
  }
  close_ = footer_button(footer_, "CloseFooterButton", "关闭", false, float(px(72)));
  close_->pressed.connect(this, [this] { close(); });
}

void VillageManagementPopup::focus_recruit_worker() {
  // The wish is remembered, so it may be made before the popup enters the tree. The flag is not
  // cleared here, and each later render of the population page focuses the new button again.
  focus_recruit_ = true;
  if (built_) apply_focus();
}

void VillageManagementPopup::apply_focus() {
  if (recruit_ == nullptr) return;
  gfx::Button* b = recruit_;
  call_deferred([this, b] {
    // The call runs later, and a render in between may have replaced the button. The comparison
    // comes before any use of b, so a button that is no longer current is left alone.
    if (recruit_ != b) return;
    scroll_->ensure_control_visible(b);
    b->grab_focus();
    // The glow is set at once and then fades back to no tint over 0.7 seconds, which draws the eye
    // without leaving the button coloured.
    b->set_modulate(UIStyle::COLOR_VILLAGE_FOCUS_GLOW);
    b->create_tween()->tween_property(b, gfx::ControlProperty::Modulate, UIStyle::COLOR_NO_TINT, 0.7);
  });
}

void VillageManagementPopup::open_help() {
  // A second press while the help exists brings the same dialog forward instead of stacking
  // another on it.
  if (help_ != nullptr) {
    help_->show();
    return;
  }
  const Value& labor = R::section(data_, "labor_allocation");
  auto* help = add_child(std::make_unique<PopupShell>("HelpDialog", HELP_SHADE, "HelpShade"));
  help_ = help;
  help->set_dim_dismisses(true);
  // Both a press on the shade and the shell's own dismissal end in close_help, so help_ is reset
  // whichever way the dialog goes.
  help->dismissed.connect(this, [this] { close_help(); });
  const Vec2 vp = viewport() != nullptr ? viewport()->size() : Vec2{1080, 1920};
  auto* frame = help_->add_child(std::make_unique<gfx::PanelContainer>("HelpFrame"));
  frame->set_position({0.055f * vp.x, 0.08f * vp.y});
  frame->set_size({0.89f * vp.x, 0.84f * vp.y});
  frame->set_custom_minimum_size({0.89f * vp.x, 0.84f * vp.y});
  frame->set_style(PaperPanel::parchment(UIStyle::COLOR_MUD_WALL, UIStyle::COLOR_CARD_PAPER, 20));
  // Stops presses on the paper here; the shade around it is what dismisses the help.
  frame->set_mouse_filter(gfx::MouseFilter::Stop);
  auto* col = frame->add_child(std::make_unique<gfx::VBoxContainer>("HelpColumn"));
  col->set_separation(px(10));
  auto* header = col->add_child(std::make_unique<gfx::HBoxContainer>("HelpHeader"));
  auto* titles = header->add_child(std::make_unique<gfx::VBoxContainer>("HelpTitles"));
  titles->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  KitText::add(titles, TextRole::Tag, "人口与劳力说明", "HelpTitle")
      ->sized(px(34))
      ->set_h_align(gfx::HAlign::Center);
  KitText::add(titles, TextRole::Body, "村庄人口构成与劳力运转规则", "HelpSubtitle")
      ->sized(px(16))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->set_h_align(gfx::HAlign::Center);
  gfx::Button* x =
      VillageArt::button(header, "HelpCloseButton", "×", "yellow", {float(px(58)), float(px(58))});
  x->set_tooltip_text("关闭");
  // Deferred because the button sits inside the dialog being closed: its press is handled to the
  // end before the dialog is hidden and queued for freeing.
  x->pressed.connect(this, [this] { call_deferred([this] { close_help(); }); });
  auto* scroll = col->add_child(std::make_unique<gfx::ScrollContainer>("HelpScroll"));
  scroll->set_horizontal_enabled(false);
  scroll->set_v_size_flags(gfx::SIZE_EXPAND_FILL);
  auto* body = scroll->add_child(std::make_unique<gfx::VBoxContainer>("HelpContent"));
  body->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  body->set_separation(px(10));

  KitText::add(body, TextRole::Tag, "A  人口构成", "SectionA")->sized(px(22));
  gfx::PanelContainer* a = paper(body, "SectionACard", true, 18);
  auto* ac = a->add_child(std::make_unique<gfx::VBoxContainer>("SectionAColumn"));
  KitText::add(ac, TextRole::Body, "健康人口可参与村庄劳作并提供劳力，病患无法提供劳力。", "SectionALine")
      ->sized(px(14))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  auto* chips = ac->add_child(std::make_unique<gfx::GridContainer>("OccupationChips"));
  // The limit of 1.05 equals a window width of 756. At 800 the scale is about 1.11 and the chips
  // stand four to a row; at 750 it is about 1.04 and they stand two to a row.
  chips->set_columns(scale_ > 1.05f ? 4 : 2);
  chips->set_h_separation(px(8));
  chips->set_v_separation(px(8));
  for (const Value& o : R::list(labor, "occupations")) {
    if (!o.is_object()) continue;
    auto* chip = chips->add_child(std::make_unique<gfx::PanelContainer>("OccupationChip"));
    chip->set_style(PaperPanel::board({.fill = UIStyle::COLOR_VILLAGE_OCCUPATION_CHIP,
                                       .border = UIStyle::COLOR_CRACKED_EARTH,
                                       .border_width = 1,
                                       .radius = 6,
                                       .margin = 4}));
    chip->set_custom_minimum_size({100 * scale_, 42 * scale_});
    chip->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    auto* cr = chip->add_child(std::make_unique<gfx::HBoxContainer>("ChipRow"));
    cr->set_alignment(gfx::BoxAlignment::Center);
    const std::string name = R::text(o, "name", "村民");
    VillageArt::picture(cr, "ChipIcon", icon(occupation_icon(name)), name, float(px(28)),
                        UIStyle::COLOR_MUD_WALL);
    KitText::add(cr, TextRole::Tag, fmt("%s %d人", name, R::whole(o, "count", 0)), "ChipText")->sized(px(14));
  }

  KitText::add(body, TextRole::Tag, "B  劳力关系", "SectionB")->sized(px(22));
  gfx::PanelContainer* b = paper(body, "SectionBCard", true, 18);
  auto* bc = b->add_child(std::make_unique<gfx::VBoxContainer>("SectionBColumn"));
  auto* flow = bc->add_child(std::make_unique<gfx::HBoxContainer>("LaborFlow"));
  flow->set_alignment(gfx::BoxAlignment::Center);
  // The same limit as for the chips: below it the three steps use short labels, so that they and
  // the arrows fit on one line.
  const bool wide = scale_ > 1.05f;
  const char* steps[3][2] = {{wide ? "人口增长" : "人口", "icon_labor_assignment_duo.png"},
                             {wide ? "可工作人口增加" : "可工作", "asset2.0_048.png"},
                             {wide ? "可用劳力提升" : "劳力", "asset2.0_029.png"}};
  for (int i = 0; i < 3; ++i) {
    if (i > 0)
      KitText::add(flow, TextRole::Tag, "→", "FlowArrow")->sized(px(26))->tinted(UIStyle::COLOR_FAMINE_RED);
    auto* s = flow->add_child(std::make_unique<gfx::VBoxContainer>("FlowStep"));
    s->set_custom_minimum_size({110 * scale_, 46 * scale_});
    VillageArt::picture(s, "FlowIcon", icon(steps[i][1]), steps[i][0], float(px(28)), UIStyle::COLOR_MUD_WALL)
        ->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
    KitText::add(s, TextRole::Tag, steps[i][0], "FlowText")->sized(px(13))->set_h_align(gfx::HAlign::Center);
  }
  KitText::add(bc, TextRole::Tag,
               fmt("%d名可工作人口  →  当前可用劳力 %d点", R::whole(labor, "work_pop", 0),
                   R::whole(labor, "available", 0)),
               "FlowEquation")
      ->sized(px(17))
      ->wrapping()
      ->set_h_align(gfx::HAlign::Center);
  KitText::add(bc, TextRole::Body, "人口越多，可参与劳作的人越多，村庄可调动的劳力也越充足。", "FlowNote")
      ->sized(px(13))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping()
      ->set_h_align(gfx::HAlign::Center);

  KitText::add(body, TextRole::Tag, "C  劳力用途", "SectionC")->sized(px(22));
  gfx::PanelContainer* c = paper(body, "SectionCCard", true, 18);
  auto* cc = c->add_child(std::make_unique<gfx::VBoxContainer>("SectionCColumn"));
  value_row(cc, "空闲劳力", fmt("%d点", R::whole(labor, "idle", 0)), "asset2.0_029.png");
  KitText::add(cc, TextRole::Body, "空闲劳力是村庄当前随时可调动支配的富余劳动力。", "IdleNote")
      ->sized(px(13))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  value_row(cc, "营建占用", fmt("%d点", R::whole(labor, "allocated", 0)),
            "icon_construction_scaffold_tools.png");
  KitText::add(cc, TextRole::Body, "建造工程会消耗劳力，工程完成后恢复。", "BuildNote")
      ->sized(px(13))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  KitText::add(cc, TextRole::Body, "招募劳力：消耗银钱与每日口粮招募新劳工，增加村庄可用劳力。",
               "RecruitNote")
      ->sized(px(13))
      ->tinted(UIStyle::COLOR_MUD_WALL)
      ->wrapping();
  // Runs on the scroll body once all sections are in. The confirm button is added to the outer
  // column and is not affected.
  drag_through(body);
  gfx::Button* ok = footer_button(col, "HelpConfirmButton", "我知道了", false, float(px(64)));
  ok->pressed.connect(this, [this] { call_deferred([this] { close_help(); }); });
}

void VillageManagementPopup::close_help() {
  // Makes repeated calls harmless: render calls this with no help open, and a deferred close may
  // arrive after a render has already closed it.
  if (help_ == nullptr) return;
  help_->hide();
  help_->queue_free();
  // queue_free removes the dialog later, so the pointer is dropped now; a press on the help button
  // before then builds a new dialog instead of showing the dying one.
  help_ = nullptr;
}

void VillageManagementPopup::close() {
  if (closing_) return;
  // Set before the signal and hide(), so a listener that calls close again returns at once, and
  // the visibility change from hide() is not taken for the hub leaving the page.
  closing_ = true;
  closed.emit();
  hide();
  queue_free();
}

// Picks the button the guide should point at: the hire button first, then the building button,
// else the close button. On the risk page the first two are null, so it is the close button there.
void VillageManagementPopup::point_guide(bool shown_again) {
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  const Value& call = R::section(data_, "mainline_call");
  // Any one of the three fields is enough to mark the current call as a hire.
  const bool hire_called = R::text(call, "action_id") == "recruit_worker" ||
                           R::text(call, "focus_id") == "recruit_worker" ||
                           R::text(call, "command_type") == "chapter1.recruit_worker";
  gfx::Control* pick = close_;
  if (shown_again) {
    pick = close_;  // its view is from before the player left: put it away first
  } else if (recruit_ != nullptr && ((focus_recruit_ && !recruit_pressed_) || hire_called)) {
    pick = recruit_;
  } else if (go_build_ != nullptr && R::text(call, "target_route") == "village_build") {
    pick = go_build_;
  }
  if (pick == nullptr) return;
  // The earlier holder is saved only on the first takeover. On later renders the registry would
  // return this popup's own button, and saving that would lose the holder to restore.
  if (guide_pick_ == nullptr) {
    // While this popup covers the hub, its card cannot be pressed; it gets the entry back after.
    taken_over_ = guide.get_registered_target(guide_ids::MAINLINE_ACTION);
    // The weak pointer does not keep the earlier target alive; it only lets _exit_tree tell
    // whether the raw pointer may still be used.
    taken_over_life_ = taken_over_ != nullptr ? taken_over_->lifetime() : std::weak_ptr<void>{};
  }
  guide.register_target(guide_ids::MAINLINE_ACTION, pick);
  guide_pick_ = pick;
}

void VillageManagementPopup::_visibility_changed() {
  if (closing_) return;
  if (!is_visible_in_tree()) {
    hidden_ = true;  // the hub went to another page and left this popup open
    return;
  }
  // Becoming visible counts as a return only after a recorded hide, so the first showing leaves
  // the pick made by render alone.
  if (!hidden_) return;
  hidden_ = false;
  // After the hub has set itself up again on its return.
  call_deferred([this] {
    // Checked again because the popup may have been hidden or closed between the request and this
    // call.
    if (is_visible_in_tree() && !closing_) point_guide(true);
  });
}

void VillageManagementPopup::_exit_tree() {
  // Null means the entry was never taken, so there is nothing to give back.
  if (guide_pick_ == nullptr) return;
  GuideTargetRegistry& guide = GuideTargetRegistry::widgets();
  guide.unregister_target(guide_ids::MAINLINE_ACTION, guide_pick_);
  // Gives the entry back only if the earlier target still lives and nobody has registered another
  // in the meantime; a newer holder keeps its place. The lifetime has to be tested before
  // taken_over_ is used.
  if (!taken_over_life_.expired() && guide.get_registered_target(guide_ids::MAINLINE_ACTION) == nullptr)
    guide.register_target(guide_ids::MAINLINE_ACTION, taken_over_);
  // Clearing the pick lets a later point_guide save the current holder afresh if the popup is put
  // back into a tree.
  guide_pick_ = nullptr;
  taken_over_ = nullptr;
}

}  // namespace tv::ui
