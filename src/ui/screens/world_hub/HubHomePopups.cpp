#include "ui/screens/world_hub/HubHomePopups.h"

#include "engine/core/Text.h"
#include "engine/gfx/Button.h"
#include "engine/gfx/ColorRect.h"
#include "engine/gfx/HBoxContainer.h"
#include "engine/gfx/InputEvent.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/MarginContainer.h"
#include "engine/gfx/PanelContainer.h"
#include "engine/gfx/VBoxContainer.h"
#include "engine/gfx/Viewport.h"
#include "ui/components/popups/HomePopupStyle.h"
#include "ui/components/world_hub/HubIcon.h"
#include "ui/guide/GuideTargetIds.h"
#include "ui/guide/GuideTargetRegistry.h"
#include "ui/tokens/UIStyle.h"
#include "ui/view_models/ViewReads.h"

namespace tv::ui {
namespace {

using gfx::Color;
using R = ViewReads;

gfx::Label* text(gfx::Control* parent, const char* node, const std::string& t, gfx::FontRole font, int size,
                 Color color) {
  auto* l = parent->make_child<gfx::Label>(t, node);
  l->set_font(font, size);
  l->set_color(color);
  l->set_autowrap(true);
  l->set_mouse_filter(gfx::MouseFilter::Ignore);
  return l;
}

// The dialog of both popups: the dim, the margins by the viewport, the frame,
// the title row with the close cross. Returns the content column.
gfx::VBoxContainer* dialog(gfx::Control* popup, const char* title, gfx::Label** title_out,
                           std::function<void()> on_close) {
  popup->set_full_rect();
  popup->set_mouse_filter(gfx::MouseFilter::Stop);
  auto* dim = popup->make_child<gfx::ColorRect>(Color{0.05f, 0.035f, 0.02f, 0.62f}, "Dim");
  dim->set_full_rect();
  dim->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* margin = popup->make_child<gfx::MarginContainer>("CenterMargin");
  margin->set_full_rect();
  margin->set_mouse_filter(gfx::MouseFilter::Ignore);
  auto* panel = margin->make_child<gfx::PanelContainer>("DialogPanel");
  panel->set_style(HomePopupStyle::dialog_panel(28));
  panel->set_v_size_flags(gfx::SIZE_SHRINK_CENTER);
  auto* column = panel->make_child<gfx::VBoxContainer>("DialogColumn");
  column->set_separation(16);
  auto* header = column->make_child<gfx::HBoxContainer>("HeaderRow");
  auto* t = text(header, "TitleLabel", title, UIStyle::brush_title_font(), 56, UIStyle::COLOR_INK);
  t->set_outline(2, UIStyle::COLOR_INK);
  t->set_autowrap(false);
  t->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
  if (title_out != nullptr) *title_out = t;
  auto* x = header->make_child<gfx::Button>("×", "CloseXButton");
  HomePopupStyle::apply_close_button(x);
  x->pressed.connect(popup, std::move(on_close));
  return column;
}

void place_margins(gfx::Control* popup) {
  auto* margin = popup->get_node_as<gfx::MarginContainer>("CenterMargin");
  if (margin == nullptr || popup->viewport() == nullptr) return;
  const gfx::Vec2 vp = popup->viewport()->viewport_size();
  const float side = vp.x <= 720 ? 32 : 86;
  margin->set_margin(gfx::Side::Left, side);
  margin->set_margin(gfx::Side::Right, side);
  margin->set_margin(gfx::Side::Top, vp.y <= 1400 ? 32 : vp.y <= 2000 ? 240 : 280);
  margin->set_margin(gfx::Side::Bottom, vp.y <= 1400 ? 32 : vp.y <= 2000 ? 160 : 220);
}

gfx::PanelContainer* card(gfx::Control* parent, const char* node) {
  auto* c = parent->make_child<gfx::PanelContainer>(node);
  c->set_style(HomePopupStyle::inner_card(false));
  return c;
}

Color status_color(const std::string& status) {
  if (status == "positive") return UIStyle::COLOR_LIFE_GREEN;
  if (status == "warning") return UIStyle::COLOR_STATUS_WARNING;
  return UIStyle::COLOR_FAMINE_RED;
}

}  // namespace

// ============================================================================
// Rest
// ============================================================================

Value HubRestPanel::rest_command() {
  return Value{
      {"type", "survival.execute_action"}, {"action_id", "rest_conserve"}, {"feedback_mode", "page_custom"}};
}

std::string HubRestPanel::confirm_text(bool monthly, bool warning) {
  if (monthly) return warning ? "仍要推进一旬" : "推进一旬";
  return warning ? "仍要歇息" : "确认歇息";
}

HubRestPanel::HubRestPanel() : HubRestPopupBase("HomeRestPopup") {
  content_ = dialog(this, "歇息一下", &title_, [this] { finish(false); });
}

void HubRestPanel::_ready() {
  place_margins(this);
  apply(pending_);
}

void HubRestPanel::setup(const Value& view) {
  pending_ = view.is_object() ? view : Value::object();
  if (is_node_ready()) apply(pending_);
}

void HubRestPanel::apply(const Value& view) {
  // Everything below the title row is rebuilt from the view.
  while (content_->get_child_count() > 1) content_->remove_child(content_->get_child(-1));
  const bool monthly = R::flag(view, "monthly_advance");
  const bool warning = R::flag(view, "starvation_warning_visible");
  if (!R::text(view, "monthly_target_beat").empty()) title_->set_text("推进一旬");
  const int64_t energy = R::whole(view, "current_energy", 2);
  const int64_t next = R::whole(view, "next_energy", energy);
  auto* energy_card = card(content_, "EnergyCard");
  auto* energy_col = energy_card->make_child<gfx::VBoxContainer>("EnergyColumn");
  text(energy_col, "EnergyCurrentLabel", fmt("当前 %d/100", energy), UIStyle::sans_bold_font(), 28,
       UIStyle::COLOR_INK);
  text(energy_col, "EnergyNextLabel", fmt("%s %d/100（+%d）", monthly ? "旬后" : "次日", next, next - energy),
       UIStyle::sans_bold_font(), 28, UIStyle::COLOR_LIFE_GREEN);

  auto* results = card(content_, "OverdayResultsCard");
  auto* col = results->make_child<gfx::VBoxContainer>("ResultsColumn");
  col->set_separation(8);
  text(col, "YayaTitle", "家人健康", UIStyle::brush_title_font(), 32, UIStyle::COLOR_INK);
  const int64_t change = R::whole(view, "household_health_change", 0);
  const int64_t projected =
      R::whole(view, "projected_household_health", R::whole(view, "current_household_health", 100));
  text(col, "YayaSatietyChange", fmt("健康 %s%d", change >= 0 ? "+" : "", change), UIStyle::sans_bold_font(),
       26, change < 0 ? UIStyle::COLOR_FAMINE_RED : UIStyle::COLOR_LIFE_GREEN);
  text(col, "YayaSatietyValue", fmt("跨%s后 %d/100", monthly ? "旬" : "日", projected),
       UIStyle::sans_bold_font(), 26, UIStyle::COLOR_MUD_WALL);
  const int64_t relation = R::whole(view, "gu_relation_change", 0);
  text(col, "GuRelationChange",
       relation == 0 ? std::string("关系不变") : fmt("关系 %s%d", relation > 0 ? "+" : "", relation),
       UIStyle::sans_bold_font(), 26,
       relation == 0  ? UIStyle::COLOR_STORY_MUTED
       : relation > 0 ? UIStyle::COLOR_LIFE_GREEN
                      : UIStyle::COLOR_FAMINE_RED);
  text(col, "GuRelationValue", fmt("关系值 %d", R::whole(view, "gu_next_relation", 0)),
       UIStyle::sans_bold_font(), 26, UIStyle::COLOR_MUD_WALL);
  const std::string note = R::text(view, "well_supply_note");
  text(col, "ConsumeNote",
       note.empty() ? std::string("口粮、饮水与压力照常结算") : note + "｜口粮与压力照常结算",
       UIStyle::serif_regular_font(), 24, UIStyle::COLOR_OLD_WOOD);

  auto* warn = content_->make_child<gfx::PanelContainer>("WarningCard");
  warn->set_style(HomePopupStyle::warning_card());
  auto* warn_col = warn->make_child<gfx::VBoxContainer>("WarnColumn");
  text(warn_col, "WarnTitle", R::text(view, "starvation_warning_title", "确认前请注意"),
       UIStyle::sans_bold_font(), 28, UIStyle::COLOR_FAMINE_RED);
  text(warn_col, "WarnBody",
       R::text(view, "starvation_warning_body",
               "歇息会立即跨日结算，家庭消耗与家人状态会变化；vuz关系按实际行动结算。"),
       UIStyle::serif_regular_font(), 24, UIStyle::COLOR_MUD_WALL);

  auto* buttons = content_->make_child<gfx::HBoxContainer>("ButtonRow");
  buttons->set_separation(24);
  buttons->set_alignment(gfx::BoxAlignment::Center);
  auto* cancel = buttons->make_child<gfx::Button>("再想想", "CancelButton");
  HomePopupStyle::apply_stamp_button(cancel, false);
  cancel->set_custom_minimum_size({260, 88});
  cancel->pressed.connect(this, [this] { finish(false); });
  confirm_ = buttons->make_child<gfx::Button>(confirm_text(monthly, warning), "ConfirmButton");
  HomePopupStyle::apply_stamp_button(confirm_, true);
  confirm_->set_custom_minimum_size({300, 88});
  confirm_->pressed.connect(this, [this] { finish(true); });
  GuideTargetRegistry::widgets().register_target(guide_ids::CONFIRM_CARD, confirm_);
}

void HubRestPanel::_unhandled_input(const gfx::InputEvent& e) {
  if (!e.is_action_pressed(gfx::kActionCancel) || !is_visible_in_tree()) return;
  accept_event();
  finish(false);
}

void HubRestPanel::finish(bool confirmed) {
  if (done_) return;
  done_ = true;
  if (confirmed) {
    rest_confirmed.emit(rest_command());
  } else {
    closed.emit();
  }
  hide();
  queue_free();
}

// ============================================================================
// Family status
// ============================================================================

std::string HubFamilyStatusPanel::affection_marks(int64_t affection) {
  const int filled = affection <= -50 ? 0
                     : affection <= 0 ? 1
                     : affection < 30 ? 2
                     : affection < 50 ? 3
                     : affection < 70 ? 4
                                      : 5;
  std::vector<std::string> marks;
  for (int i = 0; i < 5; ++i) marks.push_back(i < filled ? "◆" : "◇");
  return join(marks, " ");
}

HubFamilyStatusPanel::HubFamilyStatusPanel() : HubFamilyStatusPopupBase("HomeFamilyStatusPopup") {
  content_ = dialog(this, "家人近况", nullptr, [this] { close(); });
}

void HubFamilyStatusPanel::_ready() {
  place_margins(this);
  apply(pending_);
}

void HubFamilyStatusPanel::setup(const Value& view) {
  pending_ = view.is_object() ? view : Value::object();
  if (is_node_ready()) apply(pending_);
}

void HubFamilyStatusPanel::apply(const Value& view) {
  while (content_->get_child_count() > 1) content_->remove_child(content_->get_child(-1));
  auto* summary = card(content_, "SummaryCard");
  const int64_t stage = R::whole(view, "illness_stage", 0);
  text(summary, "SummaryLabel",
       fmt("家人健康 %d/100　　%s", R::whole(view, "household_health", 100),
           stage > 0 ? fmt("病症%d级", stage) : fmt("肠胃风险 %d/100", R::whole(view, "gut_risk", 0))),
       UIStyle::sans_bold_font(), 28, UIStyle::COLOR_INK);
  struct Person {
    const char* node;
    const char* key;
    const char* name;
    const char* badge;
    const char* status;
    const char* desc;
  };
  const Person people[] = {
      {"PlayerCard", "player", "zu（你）", "力竭", "danger", "当前多数劳作会因体力不足而无法执行。"},
      {"YayaCard", "yaya", "doz", "极饿", "danger", "饱腹、饮水与健康均归家人。"},
      {"GuCard", "gu", "vuz", "松动", "warning", "部分生存行动与歇息结果会改变关系值。"},
  };
  for (const Person& p : people) {
    const Value& who = R::section(view, p.key);
    auto* c = card(content_, p.node);
    auto* row = c->make_child<gfx::HBoxContainer>("PersonRow");
    row->set_separation(16);
    const std::string name = R::text(who, "name", p.name);
    auto* avatar = row->make_child<HubIcon>("Avatar", text_left(name, 1));
    avatar->set_custom_minimum_size({96, 96});
    avatar->set_picture(R::text(who, "avatar"), text_left(name, 1));
    auto* col = row->make_child<gfx::VBoxContainer>("PersonColumn");
    col->set_h_size_flags(gfx::SIZE_EXPAND_FILL);
    const std::string status = R::text(who, "badge_status", p.status);
    std::string value;
    if (std::string_view(p.key) == "player") value = fmt("体力 %d/100", R::whole(who, "energy", 2));
    if (std::string_view(p.key) == "yaya") value = fmt("饱腹 %d/100", R::whole(who, "satiety", 18));
    if (std::string_view(p.key) == "gu") {
      const int64_t affection = R::whole(who, "affection", 5);
      value = fmt("%d  %s", affection, affection_marks(affection));
    }
    text(col, "NameLabel", fmt("%s · %s", name, R::text(who, "badge", p.badge)), UIStyle::sans_bold_font(),
         28, status_color(status));
    text(col, "ValueLabel", value, UIStyle::sans_bold_font(), 26, UIStyle::COLOR_INK);
    text(col, "DescLabel", R::text(who, "desc", p.desc), UIStyle::serif_regular_font(), 24,
         UIStyle::COLOR_MUD_WALL);
  }
  auto* close_button = content_->make_child<gfx::Button>("收起", "BottomCloseButton");
  HomePopupStyle::apply_stamp_button(close_button, true);
  close_button->set_custom_minimum_size({330, 80});
  close_button->set_h_size_flags(gfx::SIZE_SHRINK_CENTER);
  close_button->pressed.connect(this, [this] { close(); });
}

void HubFamilyStatusPanel::_unhandled_input(const gfx::InputEvent& e) {
  if (!e.is_action_pressed(gfx::kActionCancel) || !is_visible_in_tree()) return;
  accept_event();
  close();
}

void HubFamilyStatusPanel::close() {
  if (done_) return;
  done_ = true;
  closed.emit();
  hide();
  queue_free();
}

}  // namespace tv::ui
