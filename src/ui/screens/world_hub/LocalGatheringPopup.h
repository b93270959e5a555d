#pragma once
// LocalGatheringPopup: the home hub's labour ledger, "今日劳作账" — the
// optional labour the household can do today outside the story, one card per
// labour action with what it yields, what it costs, how often it may be done,
// why it is blocked and one button. Everything comes ready-made from the
// labour overview; the popup decides nothing about the game, never
// dispatches, navigates or frees itself: it emits, and its host acts.
//
// Invariants:
//  - Every setup rebuilds the whole list; a setup before ready is kept as a
//    copy and rendered once ready.
//  - Cards are sorted: focused first, then by labour order, then by title in
//    code-point order.
//  - An unavailable action's button is disabled and emits nothing; an
//    available one emits route_requested when it has a route, else
//    action_requested with its command as given, else nothing.
//  - Only the card buttons and the two close buttons take the pointer; a drag
//    anywhere over the list scrolls it.
// Nodes by name: SafeMargin/CardPanel/CardVBox/ScrollArea, TitleLabel,
// SummaryLabel, SourceList, CloseButton, CloseXButton, UrgentNoticeCard
// (UrgentNoticeTitle, UrgentNoticeBody), DayEnergyInfoCard (DayEnergyLabel),
// LaborCard_<id> (LaborIllustration, LaborTitle, LaborYield, LaborDetail,
// LaborSubText, LaborActionButton).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Value.h"
#include "engine/gfx/Control.h"
#include "ui/components/kit/KitWidget.h"
#include "ui/components/kit/PopupShell.h"

namespace tv::gfx {
class Button;
class Label;
class MarginContainer;
class PanelContainer;
class ScrollContainer;
class VBoxContainer;
}  // namespace tv::gfx

namespace tv::ui {

class LocalGatheringPopup : public KitWidget<PopupShell> {
 public:
  static constexpr const char* NODE_NAME = "LocalGatheringPopup";
  static constexpr const char* DEFAULT_TITLE = "今日劳作账";
  static constexpr const char* SUMMARY_TEXT = "安排剧情外的可选劳作，所得直接入仓";
  static constexpr const char* URGENT_ICON =
      "assets/images/transparent/23_assetV2/badge_warning_triangle.png";
  static constexpr const char* URGENT_TITLE = "紧急任务不在本账内";
  static constexpr const char* URGENT_BODY =
      "紧急任务关乎剧情推进，必须完成。本账仅列剧情外的可选劳作，与主线进度无关。";
  static constexpr const char* CLOSE_TEXT = "收起劳作账";
  static constexpr float COMPACT_VIEWPORT_HEIGHT = 1400.f;

  // --- the card rules (pure) ---------------------------------------------------
  static int labor_order(const std::string& id);
  static std::string thumb_path(const std::string& id);
  /// The actions of an overview, deep-copied (non-dictionaries dropped) and sorted.
  static Value sorted_actions(const Value& overview, const std::string& focus_id);
  static bool is_focused(const Value& action, const std::string& focus_id);
  static std::string yield_line(const Value& action);
  static std::string cost_and_limit_text(const Value& action);
  static std::string combined_bonus_text(const Value& action);
  static std::string sub_line(const Value& action);
  /// A labour whose times today are spent (it is open again tomorrow).
  static bool used_up_today(const Value& action);
  static constexpr const char* USED_UP_BUTTON = "今日已满";
  static constexpr const char* USED_UP_BODY = "今日次数已用完，明日再来。";
  /// Whether the sub line is drawn in alert red.
  static bool sub_line_alert(const Value& action);
  static std::string button_text(const Value& action);
  static std::string info_text(const Value& overview);

  LocalGatheringPopup();
  ~LocalGatheringPopup() override;

  void setup(const Value& overview, const std::string& focus_id = "");
  const std::string& focus_id() const { return focus_; }

  Signal<> closed;  ///< the close buttons and the back key
  Signal<const Value&> action_requested;
  Signal<const std::string&, const Value&> route_requested;

 protected:
  void _on_ready() override;
  void _exit_tree() override;
  void apply_view(const Value& view) override;

 private:
  void render();
  void point_guide();
  void add_urgent_notice_card();
  void add_info_bar_card(const Value& overview);
  void add_action_card(const Value& action, bool compact);
  void on_card_pressed(const Value& action);

  Value overview_ = Value::object();
  std::string focus_;
  gfx::MarginContainer* safe_margin_ = nullptr;
  gfx::PanelContainer* card_panel_ = nullptr;
  gfx::Label* title_ = nullptr;
  gfx::Label* summary_ = nullptr;
  gfx::ScrollContainer* scroll_ = nullptr;
  gfx::VBoxContainer* list_ = nullptr;
  gfx::Button* close_ = nullptr;
  gfx::Button* close_x_ = nullptr;
  // The buttons of the cards that can be done now, in shown order, each with whether it is focused.
  std::vector<std::pair<bool, gfx::Control*>> open_buttons_;
  gfx::Control* guide_pick_ = nullptr;
  Node* taken_over_ = nullptr;
  std::weak_ptr<void> taken_over_life_;
};

}  // namespace tv::ui
